#include "windows/pictures.h"

#include "platform/deferredicon.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pictures {

namespace {

enum class Shape { Circle, Square, Folder, Page, Triangle, Bars, Stop, Cross, Drive, Screen, Gear, Shield, Down, Lens };

struct Picture {
    Shape shape;
    QRgb colour;
    const char *glyph; // drawn on top of the shape, may be empty
};

// Index = the number the menus, toolbar and side bars refer to.
const Picture table[Count] = {
    {Shape::Page, 0xff3a7bd5, "A"},    // 0 rename
    {Shape::Lens, 0xff2e8b57, ""},     // 1 scan
    {Shape::Screen, 0xff4169e1, ""},   // 2 my computer
    {Shape::Drive, 0xff708090, ""},    // 3 disks
    {Shape::Drive, 0xffcd853f, ""},    // 4
    {Shape::Square, 0xffb22222, ""},   // 5 file, exit
    {Shape::Square, 0xff1e6fd0, "S"},  // 6 save report
    {Shape::Folder, 0xffe0b040, ""},   // 7 folders, Windows, critical areas
    {Shape::Circle, 0xff1e90ff, "i"},  // 8 about
    {Shape::Circle, 0xff4682b4, "i"},  // 9
    {Shape::Page, 0xff6a5acd, ""},     // 10
    {Shape::Stop, 0xffc03030, ""},     // 11 stop
    {Shape::Folder, 0xfff0c040, ""},   // 12 choose folder
    {Shape::Bars, 0xff3060c0, ""},     // 13 pause
    {Shape::Triangle, 0xff20a040, ""}, // 14 resume
    {Shape::Page, 0xffc04040, "≡"},    // 15 detection list
    {Shape::Gear, 0xff607080, ""},     // 16 settings
    {Shape::Screen, 0xff20a0a0, ""},   // 17 desktop
    {Shape::Cross, 0xffd02020, ""},    // 18 delete
    {Shape::Square, 0xffa0522d, "Q"},  // 19 quarantine
    {Shape::Square, 0xff808080, ""},   // 20
    {Shape::Lens, 0xff2f4f4f, ""},     // 21
    {Shape::Circle, 0xff1e90ff, "i"},  // 22 information
    {Shape::Gear, 0xffd2691e, ""},     // 23 actions
    {Shape::Circle, 0xff3cb371, ""},   // 24
    {Shape::Shield, 0xff2eae4e, "+"},  // 25 cure
    {Shape::Page, 0xff5070a0, "≡"},    // 26 report
    {Shape::Lens, 0xffe08020, ""},     // 27 quick scan
    {Shape::Shield, 0xff2060c0, ""},   // 28 monitor
    {Shape::Cross, 0xffa02020, ""},    // 29 exit
    {Shape::Screen, 0xff3070d0, ""},   // 30 open
    {Shape::Gear, 0xff7b68ee, ""},     // 31 settings submenu
    {Shape::Down, 0xff2070c0, ""},     // 32 to the tray
};

// A closed outline through the given points, in the current pen and brush.
void drawOutline(QPainter &p, std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.moveTo(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        path.lineTo(*it);
    path.closeSubpath();
    p.drawPath(path);
}

void drawGear(QPainter &p)
{
    p.save();
    p.translate(8, 8);
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.5, -7, 3, 4));
        p.rotate(45);
    }
    p.restore();
    p.drawEllipse(QRectF(3, 3, 10, 10));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

// The letter or sign over the shape, if the picture has one.
void drawGlyph(QPainter &p, const Picture &pic, const QColor &c)
{
    if (!*pic.glyph)
        return;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(pic.shape == Shape::Page ? c.darker(130) : QColor(Qt::white));
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(pic.glyph));
}

void drawShape(QPainter &p, const Picture &pic)
{
    const QColor c(pic.colour);
    const QColor dark = c.darker(150);
    p.setPen(QPen(dark, 1));
    p.setBrush(c);
    switch (pic.shape) {
    case Shape::Circle:
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        break;
    case Shape::Square:
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        break;
    case Shape::Folder:
        drawOutline(p, {{1.5, 4.5}, {6, 4.5}, {7.5, 6}, {14.5, 6}, {14.5, 13.5}, {1.5, 13.5}});
        break;
    case Shape::Page: {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(c, 1));
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(5, y, 11, y);
        break;
    }
    case Shape::Triangle:
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 8), QPointF(4, 14)}));
        break;
    case Shape::Bars:
        p.drawRect(QRectF(3.5, 2.5, 3, 11));
        p.drawRect(QRectF(9.5, 2.5, 3, 11));
        break;
    case Shape::Stop:
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case Shape::Cross:
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    case Shape::Drive:
        p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1);
        p.setBrush(QColor(0x40, 0xff, 0x40));
        p.drawEllipse(QRectF(11, 7.5, 2, 2));
        break;
    case Shape::Screen:
        p.setBrush(QColor(0xe8, 0xf0, 0xff));
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        p.setBrush(c);
        p.drawRect(QRectF(2.5, 3.5, 11, 7));
        p.drawLine(8, 12, 8, 13);
        p.drawLine(5, 14, 11, 14);
        break;
    case Shape::Gear:
        drawGear(p);
        break;
    case Shape::Shield:
        drawOutline(p, {{8, 1.5}, {14, 3.5}, {13, 10}, {8, 14.5}, {3, 10}, {2, 3.5}});
        break;
    case Shape::Down:
        p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(14, 5), QPointF(8, 12)}));
        p.drawLine(2, 14, 14, 14);
        break;
    case Shape::Lens: // a magnifying glass: the scans
        p.setPen(QPen(dark, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14, 14));
        p.setPen(QPen(c, 2));
        p.setBrush(QColor(0xe8, 0xf4, 0xff));
        p.drawEllipse(QRectF(2, 2, 9, 9));
        break;
    }
    drawGlyph(p, pic, c);
}

QPixmap render(const Picture &pic, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    drawShape(p, pic);
    return pm;
}

// Our drawing for the index, made once.
QIcon resolved(int index)
{
    // The windows ask for most pictures several times over while they are
    // built; each is drawn once.
    static QIcon *made = nullptr;
    if (!made) {
        made = new QIcon[Count];
        // Icons hold pixmaps, which must not outlive the application.
        qAddPostRoutine([] {
            delete[] made;
            made = nullptr;
        });
    }
    QIcon &icon = made[index];
    if (icon.isNull())
        for (int size : {16, 32})
            icon.addPixmap(render(table[index], size));
    return icon;
}

} // namespace

QIcon picture(int index)
{
    if (index < 0 || index >= Count)
        return {};
    // Most are set on menus and hidden pages and not painted at start.
    return platform::deferredIcon([index] { return resolved(index); });
}

QIcon applicationIcon()
{
    // Drawn beforehand from resources/orvex.svg at the sizes a window's icon
    // is handed to the window manager in, so that no SVG code is loaded or
    // run at start. Read as nothing but PNG: a reader left to recognise the
    // file loads every image plugin (the SVG one among them) to ask it.
    // Read once: the window and the tray icon share the pixmaps.
    static QIcon *icon = nullptr;
    if (!icon) {
        icon = new QIcon;
        qAddPostRoutine([] {
            delete icon;
            icon = nullptr;
        });
        for (int size : {16, 32, 64, 128}) {
            QImageReader reader(QStringLiteral(":/orvex/orvex-%1.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            icon->addPixmap(QPixmap::fromImage(reader.read()));
        }
    }
    return *icon;
}

} // namespace pictures
