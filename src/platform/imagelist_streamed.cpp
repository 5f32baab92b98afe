/*
 * Describes ImageList to the streaming code as a table of properties, each read from the live list
 * through a lambda.
 */
#include "platform/imagelist.h"
#include "platform/streaming.h"
#include "platform/streamedproperties.h"

#include <QBuffer>

namespace platform::streamed {

ComponentClass imageListStreamed()
{
    std::vector<Property> p;
    p.push_back(intProperty<ImageList>("Width", 1, 256, 16,
                                       [](const ImageList &l) { return qint64(l.imageSize().width()); }, {}));
    p.push_back(intProperty<ImageList>("Height", 1, 256, 16,
                                       [](const ImageList &l) { return qint64(l.imageSize().height()); }, {}));
    p.push_back(intProperty<ImageList>("Count", 0, 65535, 0, [](const ImageList &l) { return qint64(l.count()); }, {}));
    // Reading this runs every source still pending, since strip() draws all pictures. An empty
    // list also encodes as one transparent cell, so only Count tells it from a single blank
    // picture.
    p.push_back(bytesProperty<ImageList>("Bitmap", MaxStreamSize, [](const ImageList &l) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        l.strip().save(&buffer, "PNG");
        return png;
    }));
    return {&ImageList::staticMetaObject, std::move(p), {}};
}

} // namespace platform::streamed
