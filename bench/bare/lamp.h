#pragma once
// The lamp both peer programs repaint: a disc that turns from red to green
// and back, as Orvex's lamps do.

#include <QPainter>
#include <QWidget>

class Lamp : public QWidget {
public:
    explicit Lamp(int size) { setFixedSize(size, size); }
    void toggle()
    {
        m_lit = !m_lit;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(m_lit ? Qt::green : Qt::red);
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }

private:
    bool m_lit = false;
};
