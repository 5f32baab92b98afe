#pragma once
// How the benchmark talks to a program it measures on an X server: the
// program writes "mapped SECONDS PEAK_KIB" once its window is on screen (or,
// hidden, once it has settled), then "ready"; for every "mark" line read on
// its standard input it answers "mark CPU_NS", its processor time so far.
// The mark costs both programs alike: one wake-up per measured round.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace childprotocol {

inline long long cpuNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Says "mapped" at the window's first expose (or at once when no window is
// to be shown), then "ready" after the settling time, and answers marks.
class Child : public QObject {
public:
    Child(QWidget *window, int settleMs) : m_settleMs(settleMs)
    {
        m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_stdin, &QSocketNotifier::activated, this, [this] { readCommand(); });
        if (window && window->isVisible())
            window->windowHandle()->installEventFilter(this);
        else
            QTimer::singleShot(0, this, [this] { mapped(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_mapped) {
            m_mapped = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { mapped(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void mapped()
    {
        std::printf("mapped %.6f %ld\n", monotonicSeconds(), peakKiB());
        std::fflush(stdout);
        QTimer::singleShot(m_settleMs, this, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }

    void readCommand()
    {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            m_stdin->setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\n') {
                std::printf("mark %lld\n", cpuNanoseconds());
                std::fflush(stdout);
            }
    }

    int m_settleMs;
    bool m_mapped = false;
    QSocketNotifier *m_stdin;
};

} // namespace childprotocol
