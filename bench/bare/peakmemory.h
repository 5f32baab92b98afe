#pragma once
// The process's peak resident memory so far (VmHWM), in KiB; -1 when the
// system does not say. Shared by the benchmark and the library it preloads
// into the programs it measures.

#include <QByteArray>
#include <QFile>

inline long long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
