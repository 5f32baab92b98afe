/*
 * Paints small state displays by hand and keeps them known to screen readers. The setters for
 * values and colours follow one path: drop a value that changes nothing, store it, ask for a
 * repaint and, where the state is spoken, announce it. The two round lights share one cache of
 * drawn pixmaps, and the three progress bars share the fraction their base computes. Blinking is
 * driven by a timer made on first activation and enabled only while the light is active and the
 * application is not minimised.
 */
#include "platform/widgets/indicators.h"

#include "platform/widgets/accessibility.h"
#include "platform/widgets/panels.h"

#include "platform/services.h"
#include "platform/timers.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Widgets without a caption are known to screen readers by their hint.
void nameAfterHint(QWidget *w, QEvent *e)
{
    if (e->type() != QEvent::ToolTipChange)
        return;
    static const char *const key = "orvexNameFromHint";
    // The hint last used as a name is remembered in a property of the widget. A name equal to it
    // came from here and follows the hint; any other name was set elsewhere and stays. So a name
    // taken from the hint "A" becomes "B" with the hint, but a name "C" set in between is kept.
    const QString given = w->property(key).toString();
    if (w->accessibleName().isEmpty() || w->accessibleName() == given) {
        w->setAccessibleName(w->toolTip());
        w->setProperty(key, w->toolTip());
    }
}

void renderLamp(QPainter &p, const QRectF &bounds, const QColor &colour)
{
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel less than the shorter side keeps the outline inside, since half of the pen's width
    // falls outside the ellipse: in 17x17 the ellipse runs from 0.5 to 16.5 and its outline from 0
    // to 17.
    const qreal side = std::min(bounds.width(), bounds.height()) - 1;
    const QRectF r(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    // The gradient's centre lies up and left of the lamp's own, which puts the highlight there.
    QRadialGradient g(r.left() + side * 0.35, r.top() + side * 0.35, side * 0.7);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(0.45, colour);
    g.setColorAt(1, colour.darker(170));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

// A blinking LED repaints a few times a second for the program's whole
// life: draw each look once and copy it after that. There are only a few
// looks (two colours, a size or two).
void drawLamp(QPainter &p, const QRectF &bounds, const QColor &colour)
{
    struct Look {
        QSize size;
        QRgb colour;
        qreal ratio;
        QPixmap pixmap;
    };
    // Never freed: a pixmap must not be destroyed after the application.
    static auto &looks = *new std::vector<Look>;
    // The device's pixel ratio is part of the key, so a window on a screen of another scale gets
    // its own sharp pixmap instead of a stretched one.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize size = bounds.size().toSize();
    auto look = std::find_if(looks.begin(), looks.end(), [&](const Look &l) {
        return l.size == size && l.colour == colour.rgba() && l.ratio == ratio;
    });
    if (look == looks.end()) {
        // The pixmap is sized in device pixels but painted in logical ones: 17x17 at ratio 2 makes
        // a 34x34 pixmap, while renderLamp() still works with 17x17.
        QPixmap pixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderLamp(painter, QRectF(QPointF(0, 0), bounds.size()), colour);
        // Painting ends before the pixmap is copied into the cache, because Qt shares a pixmap's
        // data only when no painter is active on it.
        painter.end();
        // At 16 looks the one added first makes room, so changing sizes or colours cannot grow the
        // cache without end. Erasing and adding both invalidate iterators, hence the look is taken
        // anew from the end.
        if (looks.size() >= 16)
            looks.erase(looks.begin());
        looks.push_back({size, colour.rgba(), ratio, pixmap});
        look = looks.end() - 1;
    }
    p.drawPixmap(bounds.topLeft(), look->pixmap);
}

} // namespace

// ---------------------------------------------------------------- Led

Led::Led(QWidget *parent) : QWidget(parent)
{
    installAccessibility();
    // The attribute promises Qt that paintEvent() fills every pixel, which holds only on a
    // gradient panel, where the LED paints the background itself. On any other parent the corners
    // around the round lamp would keep stale pixels. event() checks again when the parent changes
    // and before the first show.
    setAttribute(Qt::WA_OpaquePaintEvent, qobject_cast<GradientPanel *>(parent) != nullptr);
}

// Defined here because the header only declares TTimer, and the unique_ptr needs the full type to
// delete it.
Led::~Led() = default;

void Led::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    announceDescription(this);
    // The timer is made once and kept: switching off only disables it and leaves the LED in the
    // state it last showed.
    if (on && !m_timer) {
        m_timer = std::make_unique<TTimer>(&timers(), m_interval, false);
        m_timer->setQuiet(true);
        m_timer->setOnTimer([this] { blink(); });
    }
    // An LED activated while the application is minimised stays still until
    // applicationMinimisedChanged() starts the timer.
    if (m_timer)
        m_timer->setEnabled(on && !applicationMinimised());
}

void Led::applicationMinimisedChanged(bool minimised)
{
    // Held still, the LED need not wake the program at all; it blinks again
    // an interval after the window comes back.
    if (m_timer)
        m_timer->setEnabled(m_active && !minimised);
}

void Led::setLit(bool on)
{
    if (on == m_lit)
        return;
    m_lit = on;
    update();
    // A blink is no news: the LED is said to blink.
    if (!m_active)
        announceDescription(this);
}

int Led::interval() const
{
    return m_interval;
}

void Led::setInterval(int ms)
{
    // Kept even without a timer, as the first activation creates the timer with this value.
    m_interval = ms;
    if (m_timer)
        m_timer->setInterval(ms);
}

void Led::blink()
{
    // A tick that still arrives while minimised leaves the LED as it is.
    if (applicationMinimised())
        return;
    setLit(!m_lit);
}

bool Led::event(QEvent *e)
{
    nameAfterHint(this, e);
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Polish)
        setAttribute(Qt::WA_OpaquePaintEvent, qobject_cast<GradientPanel *>(parentWidget()) != nullptr);
    return QWidget::event(e);
}

void Led::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // On a parent that is no gradient panel nothing is filled here; the opaque attribute is then
    // off and Qt supplies the background.
    if (auto *panel = qobject_cast<GradientPanel *>(parentWidget())) {
        // What the panel shows under the LED, so that a blink repaints the
        // LED alone and not the window down to it.
        const QRect under = panel->rect().translated(-pos());
        if (panel->colorFrom() == panel->colorTo()) {
            p.fillRect(rect(), toQColor(panel->colorFrom()));
        } else {
            // The gradient spans the whole panel, expressed in the LED's coordinates, so the piece
            // painted here joins the panel's own without a seam. For an LED at y 40 on a panel 200
            // high it runs from -40 to 159.
            QLinearGradient g(under.topLeft(), under.bottomLeft());
            g.setColorAt(0, toQColor(panel->colorFrom()));
            g.setColorAt(1, toQColor(panel->colorTo()));
            p.fillRect(rect(), g);
        }
    }
    drawLamp(p, QRectF(rect()), toQColor(m_lit ? clr::Lime : clr::Red));
}

// ---------------------------------------------------------------- ToggleSwitch

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    installAccessibility();
    // The checked state is the lever's position; being checkable lets the base class flip it on a
    // click.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Insert still causes toggled() through setChecked(), so a listener to that signal hears this key
// as well as a click. The other keys go to the base class, where Space presses the button.
void ToggleSwitch::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Insert) {
        // Moves the lever only: the switch's click handler does not run.
        setChecked(!isChecked());
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

bool ToggleSwitch::event(QEvent *e)
{
    nameAfterHint(this, e);
    return QAbstractButton::event(e);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The two pixels left around the plate are where the focus frame goes.
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);

    // Base plate, lit from the upper left.
    const qreal plateW = std::min<qreal>(28, area.width());
    const QRectF plate(area.center().x() - plateW / 2, area.top(), plateW, area.height());
    QLinearGradient plateFill(plate.topLeft(), plate.topRight());
    const QColor face = isEnabled() ? QColor(0xD8, 0xD8, 0xD8) : QColor(0xB8, 0xB8, 0xB8);
    plateFill.setColorAt(0, face.lighter(115));
    plateFill.setColorAt(1, face.darker(135));
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(plateFill);
    p.drawRoundedRect(plate, 4, 4);

    // Screws at the ends of the plate.
    p.setBrush(face.darker(150));
    p.setPen(Qt::NoPen);
    for (qreal y : {plate.top() + 4.5, plate.bottom() - 4.5})
        p.drawEllipse(QPointF(plate.center().x(), y), 1.8, 1.8);

    // Slot the lever runs in.
    const QRectF slot(plate.center().x() - 4, plate.top() + 10, 8, plate.height() - 20);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(slot, 3, 3);

    // Lever: up when on, down when off.
    const qreal leverH = std::min<qreal>(16, slot.height() / 2);
    const qreal leverW = plateW - 6;
    // The lever overshoots the slot by 2 pixels at either end. At a height of 60 the slot runs
    // from 12 to 48 and the lever is 16 high, so it starts at 10 when on and at 34 when off.
    const qreal y = isChecked() ? slot.top() - 2 : slot.bottom() - leverH + 2;
    const QRectF lever(plate.center().x() - leverW / 2, y, leverW, leverH);
    QLinearGradient leverFill(lever.topLeft(), lever.bottomLeft());
    QColor metal = isDown() ? QColor(0xA0, 0xA0, 0xA0) : QColor(0xC8, 0xC8, 0xC8);
    leverFill.setColorAt(0, metal.lighter(130));
    leverFill.setColorAt(0.5, metal);
    leverFill.setColorAt(1, metal.darker(150));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(leverFill);
    p.drawRoundedRect(lever, 2, 2);
    p.setPen(QPen(metal.darker(170), 1));
    for (int i = -1; i <= 1; ++i) {
        const qreal gy = lever.center().y() + i * 3;
        p.drawLine(QPointF(lever.left() + 4, gy), QPointF(lever.right() - 4, gy));
    }

    // A small pilot light beside the slot shows the position at a glance.
    const QColor pilot = toQColor(isChecked() ? clr::Lime : clr::Green).darker(isEnabled() ? 100 : 160);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(pilot);
    // Six pixels right of the plate, but held inside the area on a narrow widget: at a width of 50
    // the limit of 44 applies instead of 45.
    const qreal px = std::min(area.right() - 4, plate.right() + 6);
    p.drawEllipse(QPointF(px, plate.top() + 6), 3, 3);

    if (hasFocus()) {
        // Without antialiasing the thin lines of the focus frame stay crisp.
        p.setRenderHint(QPainter::Antialiasing, false);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = plate.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(rect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

// ---------------------------------------------------------------- BarIndicator

BarIndicator::BarIndicator(QWidget *parent) : QWidget(parent)
{
    installAccessibility();
}

void BarIndicator::setValue(int v)
{
    // Clamped before the comparison, so setting 150 twice repaints and announces 100 once at most.
    v = std::clamp(v, 0, 100);
    if (v == m_value)
        return;
    m_value = v;
    update();
    announceValue(this, m_value);
}

bool BarIndicator::event(QEvent *e)
{
    nameAfterHint(this, e);
    return QWidget::event(e);
}

void BarIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(clr::Black));
    const int margin = 3;
    const int gap = 1;
    const int segment = 4;
    const int avail = height() - 2 * margin;
    // The last segment needs no gap after it, so one gap is added before dividing. A height of 60
    // leaves 54, and 55 / 5 gives 11 segments; a widget too low for one still gets one.
    const int count = std::max(1, (avail + gap) / (segment + gap));
    // Rounded to the nearest segment: with 11 segments a value of 50 gives 5.5 and lights 6.
    const int lit = int(std::lround(m_value * count / 100.0));
    const int used = count * (segment + gap) - gap;
    // Height left over by whole segments is split between top and bottom. Segments are counted
    // upwards from here, so the lit ones fill from below.
    const int bottom = margin + (avail - used) / 2 + used;
    const QColor on = toQColor(clr::Lime);
    const QColor off = QColor(0, 0x40, 0);
    for (int i = 0; i < count; ++i) {
        const QRect r(margin, bottom - (i + 1) * (segment + gap) + gap, width() - 2 * margin, segment);
        p.fillRect(r, i < lit ? on : off);
    }
}

// ---------------------------------------------------------------- Lamp

Lamp::Lamp(QWidget *parent) : QWidget(parent)
{
    installAccessibility();
}

void Lamp::setLit(bool on)
{
    if (on == m_lit)
        return;
    m_lit = on;
    update();
    // Every change is announced here, unlike the LED, which keeps silent about its blinks.
    announceDescription(this);
}

void Lamp::setColors(TColor litColor, TColor unlitColor)
{
    if (litColor == m_litColor && unlitColor == m_unlitColor)
        return;
    m_litColor = litColor;
    m_unlitColor = unlitColor;
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawLamp(p, QRectF(rect()), toQColor(m_lit ? m_litColor : m_unlitColor));
}

// ---------------------------------------------------------------- progress controls

ProgressControl::ProgressControl(QWidget *parent) : QWidget(parent)
{
    installAccessibility();
}

void ProgressControl::setPosition(int p)
{
    // The stored position is always within the range, which keeps fraction() between 0 and 1. A
    // request beyond an end already reached changes nothing and is not announced.
    p = std::clamp(p, m_min, m_max);
    if (p == m_position)
        return;
    m_position = p;
    update();
    announceValue(this, m_position);
}

double ProgressControl::fraction() const
{
    // An empty range counts as no progress, which also avoids a division by zero.
    if (m_max <= m_min)
        return 0;
    return double(m_position - m_min) / double(m_max - m_min);
}

void XPProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel pen on pixel centres; on whole coordinates antialiasing
    // would smear the frame over two pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0x68, 0x68, 0x68), 1));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRoundedRect(frame, 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);

    const QRect inner = rect().adjusted(3, 3, -3, -3);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    const int block = 6;
    const int step = block + 2;
    // The two pixels added below stand for the gap the last block does not need: with 47 pixels
    // filled, 49 / 8 gives 6 blocks, which cover 46.
    const int filled = int(std::lround(inner.width() * fraction()));
    // Whole blocks only, as the desktop's bar draws them; a full bar reaches the end.
    int blocks = (filled + 2) / step;
    // A full bar rounds up instead. An inner width of 100 has room for 12 whole blocks, but 107 /
    // 8 gives 13, and the last, starting at 96, is cut to 4 pixels by the clip.
    if (filled >= inner.width())
        blocks = (inner.width() + step - 1) / step;
    QLinearGradient g(inner.topLeft(), inner.bottomLeft());
    g.setColorAt(0, QColor(0xB8, 0xF0, 0xB0));
    g.setColorAt(0.5, QColor(0x2C, 0xC8, 0x2C));
    g.setColorAt(1, QColor(0x18, 0x90, 0x18));
    p.setClipRect(inner);
    for (int i = 0; i < blocks; ++i)
        p.fillRect(QRect(inner.left() + i * step, inner.top(), block, inner.height()), g);
}

void PercentGauge::setForeColor(TColor c)
{
    if (c == m_fore)
        return;
    m_fore = c;
    update();
}

void PercentGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(rect(), toQColor(clr::White));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect bar(inner.left(), inner.top(), int(std::lround(inner.width() * fraction())), inner.height());
    p.fillRect(bar, toQColor(m_fore));

    // The percentage reads in black on the empty part and in white on the bar.
    const QString text = QString::number(int(std::lround(fraction() * 100))) + QLatin1Char('%');
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // The same text is drawn twice in the same place, once for each side of the bar's edge, so a
    // digit the edge crosses changes colour at that very pixel. The second setClipRect() replaces
    // this one rather than narrowing it. Both passes must use the same rectangle and font, or the
    // halves would not meet.
    p.setClipRect(inner.adjusted(bar.width(), 0, 0, 0));
    p.setPen(toQColor(clr::Black));
    p.drawText(inner, Qt::AlignCenter, text);
    p.setClipRect(bar);
    p.setPen(toQColor(clr::White));
    p.drawText(inner, Qt::AlignCenter, text);
}

void GradientProgressBar::setColors(TColor start, TColor end)
{
    if (start == m_start && end == m_end)
        return;
    m_start = start;
    m_end = end;
    update();
}

void GradientProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(clr::BtnFace));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // The gradient spans the whole bar, so the colour reached tells the progress.
    QLinearGradient g(inner.topLeft(), inner.topRight());
    g.setColorAt(0, toQColor(m_start));
    g.setColorAt(1, toQColor(m_end));
    // Only the filled part is painted, with a gradient laid out over the full width: at a quarter
    // of a 200-pixel bar, 50 pixels are filled and the last has gone a quarter of the way to the
    // end colour.
    p.fillRect(QRect(inner.left(), inner.top(), int(std::lround(inner.width() * fraction())), inner.height()), g);
}

} // namespace platform
