// Delete: the selected detection's file goes, then its entry.

#include "treatment/treatment.h"
#include "treatment/treatments.h"

#include "platform/aside.h"
#include "platform/files.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "detection/detectionlist.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

using namespace platform;

namespace {

void tellNotDeleted(const QString &full)
{
    dialogs().showMessage(Form1, QStringLiteral("Could NOT delete ") + full);
}

// A file, a link, or a folder with a further mark, which goes as a file
// would. What stays keeps the marks it had.
void deleteAsFile(const FolderHandle &folder, const FolderEntry &rec, const QString &full)
{
    // A file with other names shares its marks with them: removing one name
    // here depends on the folder alone, so they stay.
    EntryMarks marks;
    if (rec.attributes != faArchive && folder.linkCountOf(rec.name) == 1) {
        marks = folder.marksOf(rec.name);
        folder.setAttributes(rec.name, faArchive);
    }
    if (!folder.deleteFile(rec.name))
        return;
    folder.restoreMarks(rec.name, marks);
    tellNotDeleted(full);
}

// The walk through a folder held open: every entry by its stored bytes, each
// examined and removed through the handle of the folder that holds it, a
// subfolder entered through that handle, never through a link, and never
// into another mount: what is mounted there is not this folder's to delete.
// `path` is the folder's path as messages name it.
void deleteWithin(const FolderHandle &folder, const QString &path)
{
    // The search "path\*.*" for any attribute: every name, none left out.
    const int excluded = ~faAnyFile & (faHidden | faSysFile | faVolumeID | faDirectory);
    for (const FolderEntry &rec : folder.entries()) {
        if (rec.attributes & excluded)
            continue;
        const QString full = path + QLatin1Char('\\') + shownText(hostText(rec.name));
        if (folder.isMountPoint(rec.name)) {
            tellNotDeleted(full);
            continue;
        }
        // Equality, not a bit test: a folder with any further attribute,
        // and a link (reparse point), are taken as files.
        if (rec.attributes != faDirectory) {
            deleteAsFile(folder, rec, full);
            continue;
        }
        FolderHandle sub;
        if (!folder.openChild(rec.name, sub)) {
            deleteWithin(sub, full);
            sub = FolderHandle();
            folder.removeFolder(rec.name);
        } else {
            tellNotDeleted(full);
        }
    }
}

} // namespace

bool DeleteFolderTree(const HostPath &folder)
{
    const HostPath parent = folder.parent();
    FolderHandle above;
    if (above.open(parent))
        return entryKindOf(folder) != EntryKind::Folder;
    if (above.isMountPoint(folder.name())) {
        tellNotDeleted(folder.windowsText());
        return false;
    }
    FolderHandle own;
    if (!above.openChild(folder.name(), own)) {
        deleteWithin(own, folder.windowsText());
        own = FolderHandle();
        // The folder itself goes last.
        above.removeFolder(folder.name());
    }
    return above.kindOf(folder.name()) != EntryKind::Folder;
}

bool DeleteFolderTree(const QString &path)
{
    const std::optional<HostPath> host = hostPathOf(path);
    if (!host)
        return true;
    return DeleteFolderTree(*host);
}

namespace treatment {

bool deleteFoundFile(const HostPath &found)
{
    if (found.isEmpty())
        return false;
    // By its exact bytes, through the folder that holds it: a name resolved
    // again may name another file.
    FolderHandle folder;
    if (folder.open(found.parent()))
        return false;
    const QByteArray name = found.name();
    switch (folder.kindOf(name)) {
    case EntryKind::Missing:
        return false;
    case EntryKind::Folder:
        return DeleteFolderTree(found);
    case EntryKind::Link:
    case EntryKind::Special:
        // A link goes, never what it leads to.
        return !folder.deleteFile(name) && folder.kindOf(name) == EntryKind::Missing;
    case EntryKind::File:
        break;
    }
    // A file with other names keeps its marks: they are theirs too. One
    // mounted here from elsewhere is not this folder's.
    if (folder.isMountPoint(name))
        return false;
    if (folder.linkCountOf(name) > 1)
        return !folder.deleteFile(name);
    EntryMarks marks;
    if (folder.attributesOf(name) != faArchive) {
        marks = folder.marksOf(name);
        folder.setAttributes(name, faArchive);
    }
    if (!folder.deleteFile(name))
        return true;
    // It stays: then as it was found.
    folder.restoreMarks(name, marks);
    return false;
}

} // namespace treatment

void treatment::Treatments::deleteSelected()
{
    detection::DetectionList &detections = m_view->detections();
    const int row = m_view->selectedRow();
    if (row < 0 || row >= detections.count())
        return;
    // Taken before anything is shown: while a message is open the timers
    // run, and a monitor round may rebuild the list.
    const QString name = detections.names().at(row);
    const HostPath foundAt = detections.foundAt(row);

    // A big folder takes seconds: the window goes on answering meanwhile.
    bool gone = false;
    runAside([&] { gone = treatment::deleteFoundFile(foundAt); });
    if (!gone) {
        dialogs().showMessage(m_view->owner(), QStringLiteral("Не удалось удалить Файл"));
        return;
    }
    // The entry of the file that went; the list may have changed meanwhile.
    int entry = -1;
    if (row < detections.count() && detections.names().at(row) == name && detections.foundAt(row) == foundAt)
        entry = row;
    for (int i = 0; entry < 0 && i < detections.count(); ++i)
        if (detections.names().at(i) == name && detections.foundAt(i) == foundAt)
            entry = i;
    if (entry >= 0)
        detections.remove(entry);
    dialogs().showMessage(m_view->owner(),
                          QStringLiteral("Зараженный файл: ") + shownText(name) + QStringLiteral(" удален!"));
}
