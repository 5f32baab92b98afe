#include "platform/imagelist.h"

#include <QPainter>

namespace platform {

ImageList::ImageList(QSize imageSize, QObject *parent) : QObject(parent), m_size(imageSize) {}

void ImageList::add(const QImage &image)
{
    QImage fitted = image.size() == m_size ? image : image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images << fitted.convertToFormat(QImage::Format_ARGB32);
}

QImage ImageList::strip() const
{
    QImage out(m_size.width() * std::max(1, count()), m_size.height(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    for (int i = 0; i < count(); ++i)
        painter.drawImage(i * m_size.width(), 0, m_images.at(i));
    return out;
}

} // namespace platform
