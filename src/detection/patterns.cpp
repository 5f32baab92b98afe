#include "detection/patterns.h"

#include "detection/detectionlist.h"
#include "platform/files.h"

namespace detection {

QStringView threatNameOf(QStringView fileName)
{
    for (const ThreatNameRow &row : ThreatNames)
        if (fileName.compare(row.fileName, Qt::CaseInsensitive) == 0)
            return row.threatName;
    return {};
}

QString folderPattern(const QString &folderText, const QString &name)
{
    // The folder text goes to the search as typed: no trimming, no checks.
    QString pattern = folderText;
    if (!pattern.isEmpty() && !pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    return pattern + name;
}

QString drivePattern(QChar letter, const QString &name)
{
    QString pattern;
    if (!letter.isNull())
        pattern += letter;
    return pattern + QStringLiteral(":\\") + name;
}

QString patternText(const PatternRow &row, const QString &folderText)
{
    const QString text = row.text.toString();
    return row.kind == PatternRow::InFolder ? folderPattern(folderText, text) : text;
}

void probeSet(DetectionList &list, PatternSet rows, const QString &folderText)
{
    const platform::LookupScope scope;
    for (const PatternRow &row : rows)
        probe(list, patternText(row, folderText));
}

void probe(DetectionList &list, const QString &pattern)
{
    platform::TSearchRec rec;
    // The search is closed however the probe ends.
    struct Closer {
        platform::TSearchRec &rec;
        ~Closer() { platform::FindClose(rec); }
    } closer{rec};

    // Filter 0: hidden, system, volume-label and folder entries are not
    // detections; read-only and archived files are.
    if (platform::FindFirst(pattern, 0, rec) != 0)
        return;
    // The search says where it found each name, so that a later command
    // acts on that very file, whatever the folder edit, the drive chooser or
    // the current folder say by then.
    do
        list.append(rec.Name, rec.FoundAt);
    while (platform::FindNext(rec) == 0);
}

} // namespace detection
