#pragma once
// What only a killed process shows (an exit or a copy cut off midway): the
// test program runs itself again as a child, which does its part and is
// killed by the system in the middle of it.

#include "fixture.h"

#include <QMap>
#include <QString>

// In the child: the program's services as a test installs them (virtual
// timers, the fixed clock, scripted dialogs) over the given drive map,
// program folder and current folder, for as long as this lives.
class ChildServices {
public:
    ChildServices(const QString &driveMap, const QString &programFolder, const QString &currentFolder);
    ~ChildServices();
    ChildServices(const ChildServices &) = delete;
    ChildServices &operator=(const ChildServices &) = delete;

    platform::TimerQueue queue{platform::TimerQueue::Mode::Virtual};
    FixedClock clock;
    ScriptedDialogs dialogs;
};

// In the child: from here on, a write past `bytes` kills the process (as the
// system does, with SIGXFSZ), leaving no core file behind.
void dieOnWritesPast(qint64 bytes);

// In the parent: runs this test program again with `environment` added and
// waits for it; true when it ended killed, as the child is meant to.
bool runChildUntilKilled(const QMap<QString, QString> &environment);
