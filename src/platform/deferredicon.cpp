/*
 * Wraps an icon factory in an icon engine. Painting, pixmap, size and name requests all go through
 * icon(), which runs the factory on the first of them and answers later ones from the stored
 * result.
 */
#include "platform/deferredicon.h"

#include <QIconEngine>
#include <QPainter>

namespace platform {

namespace {

class DeferredEngine : public QIconEngine {
public:
    explicit DeferredEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}
    QIconEngine *clone() const override { return new DeferredEngine(m_make); }
    QString key() const override { return QStringLiteral("orvex-deferred"); }
    bool isNull() override { return false; }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The ratio of 1.0 makes size count device pixels: a 16 by 16 request yields at most 16 by
        // 16 pixels.
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }

private:
    const QIcon &icon()
    {
        // A set m_make marks the icon as not yet made; clearing it afterwards also releases what
        // the factory captured.
        if (m_make) {
            m_icon = m_make();
            m_make = nullptr;
        }
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QIcon m_icon;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> make)
{
    // The QIcon owns the engine and deletes it with its last sharing copy.
    return QIcon(new DeferredEngine(std::move(make)));
}

} // namespace platform
