// Loaded into each program the desktop section measures (LD_PRELOAD), so
// that Orvex runs as built and installed, and both programs are watched by
// the same code at the same cost. It says on its standard output:
//   "mapped SECONDS PEAK_KIB" at the first expose of a top-level window
//     (monotonic clock, peak resident memory then), or as soon as the event
//     loop runs when the program shows no window at all;
//   "acted NAME" or "absent NAME" after it has triggered, as a user's click
//     would, the action named by ORVEX_BENCH_TRIGGER (when set), found by
//     its object name among the top-level widgets' children;
//   "tray 1" when the program's icons are shown in a notification area
//     ("0" when not, "none" when it has none), "windows N" the
//     ordinary top-level windows then shown, and "ready", a second after
//     "mapped";
//   "box TEXT" whenever a dialog comes up before "ready".
// It answers the lines read on its standard input: "mark" with
// "mark CPU_NS" (the process's processor time so far, all threads),
// "answer" with "answered N" after pressing the default button of each box
// shown, as a user dismissing them would, "window" with "window ID" (the X
// window of the first ordinary window shown), "pick VIEW ROW" with
// "picked VIEW ROW" after making that row of the item view of that object
// name the current and only selected one (or "absent VIEW"), and "act NAME"
// with "done NAME START END" once the action of that name, triggered from
// the event loop, has returned (monotonic seconds; "absent NAME" when there
// is none), saying "shown SECONDS TEXT" for each box that comes up
// meanwhile. At the end of its input it asks the program to end as a logout
// does (SIGTERM).

#include "peakmemory.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int SettleMs = 1000;

long long nanoseconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

QByteArray monotonic()
{
    return QByteArray::number(double(nanoseconds(CLOCK_MONOTONIC)) / 1e9, 'f', 6);
}

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A window a user would call the program's: not a dialog, a tooltip or the
// notification area's icon, which no window manager frames.
bool isOrdinaryWindow(const QWindow *window)
{
    return window->isTopLevel() && window->type() == Qt::Window &&
           !window->flags().testFlag(Qt::BypassWindowManagerHint);
}

QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

// "none" for a program without an icon in the notification area (asking
// after the area would make the program talk to it); else whether every
// icon is shown in an area that is there.
QByteArray trayState()
{
    QList<QSystemTrayIcon *> icons;
    for (QWidget *widget : QApplication::topLevelWidgets())
        icons += widget->findChildren<QSystemTrayIcon *>();
    if (icons.isEmpty())
        return "none";
    const bool shown = std::all_of(icons.begin(), icons.end(), [](QSystemTrayIcon *i) { return i->isVisible(); });
    return shown && QSystemTrayIcon::isSystemTrayAvailable() ? "1" : "0";
}

class Watch : public QObject {
public:
    explicit Watch(QObject *parent) : QObject(parent), m_trigger(qEnvironmentVariable("ORVEX_BENCH_TRIGGER"))
    {
        qApp->installEventFilter(this);
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, [this] { readInput(); });
        // Runs at the first turn of an event loop: by then a program that
        // shows a window has asked for it.
        QTimer::singleShot(0, this, [this] {
            const QWindowList windows = QGuiApplication::topLevelWindows();
            if (!m_mapped && std::none_of(windows.begin(), windows.end(), [](QWindow *w) { return w->isVisible(); }))
                mapped();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_mapped) {
            if (auto *window = qobject_cast<QWindow *>(watched); window && isOrdinaryWindow(window)) {
                m_mapped = true;
                // Once the expose has been handled, that is once it is painted.
                QTimer::singleShot(0, this, [this] { mapped(); });
            }
        } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow()) {
                const auto *box = qobject_cast<QMessageBox *>(dialog);
                QString text = box ? box->text() : dialog->windowTitle();
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                say((m_acting ? "shown " + monotonic() + ' ' : QByteArray("box ")) + text.toUtf8());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void mapped()
    {
        m_mapped = true;
        say(QByteArray("mapped ") + monotonic() + ' ' + QByteArray::number(qlonglong(peakKiB())));
        if (!m_trigger.isEmpty())
            act();
        QTimer::singleShot(SettleMs, this, [this] { ready(); });
    }

    QAction *actionNamed(const QString &name) const
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *action = widget->findChild<QAction *>(name))
                return action;
        return nullptr;
    }

    // From the event loop, as a click's action is, watching the boxes it
    // shows.
    void actLater(const QByteArray &name)
    {
        QTimer::singleShot(0, this, [this, name] {
            QAction *action = actionNamed(QString::fromUtf8(name));
            if (!action)
                return say("absent " + name);
            const QByteArray start = monotonic();
            m_acting = true;
            qApp->installEventFilter(this);
            action->trigger();
            qApp->removeEventFilter(this);
            m_acting = false;
            say("done " + name + ' ' + start + ' ' + monotonic());
        });
    }

    void pick(const QByteArray &view, int row)
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *list = widget->findChild<QAbstractItemView *>(QString::fromUtf8(view))) {
                const QModelIndex index = list->model()->index(row, 0);
                list->setCurrentIndex(index);
                list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
                return say("picked " + view + ' ' + QByteArray::number(row));
            }
        say("absent " + view);
    }

    void window()
    {
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && isOrdinaryWindow(w))
                return say("window " + QByteArray::number(qulonglong(w->winId())));
        say("window 0");
    }

    void act()
    {
        if (QAction *action = actionNamed(m_trigger)) {
            action->trigger();
            say("acted " + m_trigger.toUtf8());
            return;
        }
        say("absent " + m_trigger.toUtf8());
    }

    void ready()
    {
        // From here on it costs only the answers to marks.
        qApp->removeEventFilter(this);
        say("tray " + trayState());
        const QWindowList windows = QGuiApplication::topLevelWindows();
        const auto shown = std::count_if(windows.begin(), windows.end(),
                                         [](QWindow *w) { return w->isVisible() && isOrdinaryWindow(w); });
        say("windows " + QByteArray::number(qlonglong(shown)));
        say("ready");
    }

    void readInput()
    {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            m_input->setEnabled(false);
            ::kill(::getpid(), SIGTERM);
            return;
        }
        m_line.append(buffer, n);
        for (qsizetype end = m_line.indexOf('\n'); end >= 0; end = m_line.indexOf('\n')) {
            const QByteArray command = m_line.left(end).trimmed();
            m_line.remove(0, end + 1);
            if (command == "mark")
                say("mark " + QByteArray::number(nanoseconds(CLOCK_PROCESS_CPUTIME_ID)));
            else if (command == "answer")
                answer();
            else if (command == "window")
                window();
            else if (command.startsWith("act "))
                actLater(command.mid(4));
            else if (const QList<QByteArray> words = command.split(' '); words.size() == 3 && words.at(0) == "pick")
                pick(words.at(1), words.at(2).toInt());
        }
    }

    // The boxes' own loops run this too: each press ends one of them.
    void answer()
    {
        const QList<QMessageBox *> boxes = visibleBoxes();
        for (QMessageBox *box : boxes) {
            QAbstractButton *button = box->defaultButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().constFirst();
            if (button)
                QTimer::singleShot(0, button, &QAbstractButton::click);
        }
        say("answered " + QByteArray::number(boxes.size()));
    }

    QString m_trigger;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_line;
    bool m_mapped = false;
    bool m_acting = false;
};

void startWatching()
{
    new Watch(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatching)
