#include "windows/patterns.h"

#include "platform/files.h"
#include "windows/mainwindow.h"

namespace scanning {

QStringView threatNameOf(QStringView fileName)
{
    for (const ThreatNameRow &row : ThreatNames)
        if (fileName.compare(row.fileName, Qt::CaseInsensitive) == 0)
            return row.threatName;
    return {};
}

QString patternText(const TForm1 &form, const PatternRow &row)
{
    const QString text = row.text.toString();
    return row.kind == PatternRow::InFolder ? form.FolderPattern(text) : text;
}

void probeSet(TForm1 &form, PatternSet rows)
{
    const platform::LookupScope scope;
    for (const PatternRow &row : rows)
        form.ProbePattern(patternText(form, row));
}

} // namespace scanning

void scanning::probe(platform::DetectionList &list, const QString &pattern)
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
        list.append(rec.Name, platform::HostPath::fromKept(rec.HostPath));
    while (platform::FindNext(rec) == 0);
}

void TForm1::ProbePattern(const QString &pattern)
{
    scanning::probe(Detections(), pattern);
}

QString TForm1::FolderPattern(const QString &name) const
{
    // The folder text goes to the search as typed: no trimming, no checks.
    QString pattern = Directory1->text();
    if (!pattern.isEmpty() && !pattern.endsWith(QLatin1Char('\\')))
        pattern += QLatin1Char('\\');
    return pattern + name;
}

QString TForm1::DrivePattern(const QString &name) const
{
    QString pattern;
    const QChar letter = SelDrive->drive();
    if (!letter.isNull())
        pattern += letter;
    return pattern + QStringLiteral(":\\") + name;
}
