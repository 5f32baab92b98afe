#pragma once
// An image list: pictures of one size, referred to by index.

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

#include <functional>

namespace platform {

class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QSize imageSize, QObject *parent = nullptr);
    QSize imageSize() const { return m_size; }
    int count() const { return int(m_images.size()); }
    // Scaled to the list's size when it differs.
    void add(const QImage &image);
    // A picture drawn only when something first reads it: most are never
    // read while the program starts.
    void add(std::function<QImage()> source);
    QImage image(int index) const;
    // All pictures side by side, in index order.
    QImage strip() const;

private:
    QImage fitted(const QImage &image) const;

    QSize m_size;
    // An entry without its image yet has its source.
    mutable QList<QImage> m_images;
    mutable QList<std::function<QImage()>> m_sources;
};

} // namespace platform
