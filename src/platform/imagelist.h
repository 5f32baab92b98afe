#pragma once
// An image list: pictures of one size, referred to by index.

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

namespace platform {

class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QSize imageSize, QObject *parent = nullptr);
    QSize imageSize() const { return m_size; }
    int count() const { return int(m_images.size()); }
    // Scaled to the list's size when it differs.
    void add(const QImage &image);
    QImage image(int index) const { return m_images.value(index); }
    // All pictures side by side, in index order.
    QImage strip() const;

private:
    QSize m_size;
    QList<QImage> m_images;
};

} // namespace platform
