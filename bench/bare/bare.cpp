// A bare Qt program to measure Orvex beside: one window with a lamp
// repainted every 300 ms and a label whose text is set every second, the
// least that a program showing a live state does. With --hidden the window
// is never shown and the timers run all the same; with --status-lamp a
// second lamp blinks every 550 ms, as a status lamp showing that a watch is
// on does. The benchmark watches it
// through the library it preloads into both programs (preload.cpp).

#include "lamp.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

namespace {

} // namespace

int main(int argc, char **argv)
{
    const bool hidden = argc > 1 && std::strcmp(argv[1], "--hidden") == 0;
    const bool statusLamp = argc > 1 && std::strcmp(argv[1], "--status-lamp") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    auto *layout = new QVBoxLayout(&window);
    auto *lamp = new Lamp(16);
    auto *label = new QLabel;
    layout->addWidget(lamp);
    layout->addWidget(label);
    window.resize(640, 480);

    QTimer blink;
    QObject::connect(&blink, &QTimer::timeout, lamp, &Lamp::toggle);
    blink.start(300);
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, label,
                     [label] { label->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    clock.start(1000);
    QTimer statusBlink;
    if (statusLamp) {
        auto *status = new Lamp(16);
        layout->insertWidget(1, status);
        QObject::connect(&statusBlink, &QTimer::timeout, status, &Lamp::toggle);
        statusBlink.start(550);
    }

    if (!hidden)
        window.show();
    return app.exec();
}
