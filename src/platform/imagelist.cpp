/*
 * Keeps pictures and their sources in two parallel lists that grow together; a null source means
 * the picture is ready. Pending sources run on first read through image(), which strip() uses too.
 */
#include "platform/imagelist.h"

#include <QPainter>

namespace platform {

ImageList::ImageList(QSize imageSize, QObject *parent) : QObject(parent), m_size(imageSize) {}

QImage ImageList::fitted(const QImage &image) const
{
    const QImage sized =
        image.size() == m_size ? image : image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return sized.convertToFormat(QImage::Format_ARGB32);
}

void ImageList::add(const QImage &image)
{
    m_images << fitted(image);
    m_sources << nullptr;
}

void ImageList::add(std::function<QImage()> source)
{
    m_images << QImage();
    m_sources << std::move(source);
}

QImage ImageList::image(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // The result is cached before the source is dropped, so a source that throws stays pending and
    // runs again on the next read.
    if (m_sources[index]) {
        m_images[index] = fitted(m_sources[index]());
        m_sources[index] = nullptr;
    }
    return m_images.at(index);
}

QImage ImageList::strip() const
{
    // An empty list still yields one transparent cell. Three 16x16 pictures give 48x16, the last
    // drawn at x = 32.
    QImage out(m_size.width() * std::max(1, count()), m_size.height(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    for (int i = 0; i < count(); ++i)
        painter.drawImage(i * m_size.width(), 0, image(i));
    return out;
}

} // namespace platform
