#pragma once
// Controls that show a state: LEDs and lamps, the toggle switch, the bar
// indicator and the three progress controls. Colours are TColor values (see
// colors.h); every indicator repaints when one of its colours changes.

#include "platform/colors.h"
#include "platform/widgets/application.h"

#include <QAbstractButton>
#include <QWidget>
#include <memory>

namespace platform {

class TTimer;

// A round LED: lime when lit, red when unlit. An active LED toggles every
// interval while the application is not minimised; an inactive one holds.
class Led : public QWidget, private MinimisedFollower {
    Q_OBJECT
public:
    explicit Led(QWidget *parent = nullptr);
    ~Led() override;
    bool active() const { return m_active; }
    void setActive(bool on);
    bool lit() const { return m_lit; }
    void setLit(bool on);
    int interval() const;
    void setInterval(int ms);
    QSize sizeHint() const override { return {17, 17}; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *) override;

private:
    void blink();
    void applicationMinimisedChanged(bool minimised) override;
    bool m_active = false;
    bool m_lit = false;
    int m_interval = 1000;
    // Made on first activation, on the queue installed at that moment.
    std::unique_ptr<TTimer> m_timer;
};

// A two-position toggle switch. A click moves it and emits clicked(); the
// Insert key moves it without emitting clicked().
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {50, 60}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool event(QEvent *) override;
};

// A bar-graph indicator of a value 0..100.
class BarIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BarIndicator(QWidget *parent = nullptr);
    int value() const { return m_value; }
    void setValue(int v); // clamped to 0..100

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *) override;

private:
    int m_value = 0;
};

// A round lamp, lit or unlit.
class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget *parent = nullptr);
    bool lit() const { return m_lit; }
    void setLit(bool on);
    void setColors(TColor litColor, TColor unlitColor);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_lit = false;
    TColor m_litColor = clr::Lime;
    TColor m_unlitColor = clr::Red;
};

// Base of the three progress controls: a position clamped to min..max.
class ProgressControl : public QWidget {
    Q_OBJECT
public:
    explicit ProgressControl(QWidget *parent = nullptr);
    int position() const { return m_position; }
    void setPosition(int p); // clamped
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

protected:
    double fraction() const;

private:
    int m_position = 0;
    int m_min = 0;
    int m_max = 100;
};

// The XP-style progress bar: a row of blocks.
class XPProgressBar : public ProgressControl {
    Q_OBJECT
public:
    using ProgressControl::ProgressControl;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The percentage gauge: a bar in its fore colour with the percentage as text.
class PercentGauge : public ProgressControl {
    Q_OBJECT
public:
    using ProgressControl::ProgressControl;
    void setForeColor(TColor c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TColor m_fore = clr::Blue;
};

// The gradient progress bar: filled with a gradient from start to end colour.
class GradientProgressBar : public ProgressControl {
    Q_OBJECT
public:
    using ProgressControl::ProgressControl;
    void setColors(TColor start, TColor end);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TColor m_start = clr::Red;
    TColor m_end = clr::Lime;
};

} // namespace platform
