// Delete: the selected detection's file goes, then its entry.

#include "treatment/treatment.h"

#include "platform/files.h"
#include "platform/services.h"
#include "platform/widgets/components.h"
#include "windows/globals.h"
#include "windows/mainwindow.h"

#include <sys/stat.h>

using namespace platform;

bool DeleteFolderTree(const QString &path)
{
    // Each call has a search of its own, so a nested call leaves ours alone.
    TSearchRec rec;
    if (FindFirst(path + QStringLiteral("\\*.*"), faAnyFile, rec) == 0) {
        do {
            const QString full = path + QLatin1Char('\\') + rec.Name;
            if (rec.Name == QLatin1String(".") || rec.Name == QLatin1String(".."))
                continue;
            // Equality, not a bit test: a folder with any further attribute,
            // and a link (reparse point), are taken as files.
            if (rec.Attr == faDirectory) {
                DeleteFolderTree(full);
            } else {
                if (rec.Attr != faArchive)
                    FileSetAttr(full, faArchive);
                if (!DeleteFile(full))
                    dialogs().showMessage(Form1, QStringLiteral("Could NOT delete ") + shownText(full));
            }
        } while (FindNext(rec) == 0);
    }
    FindClose(rec);
    RemoveDir(path);

    const std::optional<QString> host = hostPathOf(path);
    if (!host)
        return true;
    struct stat left;
    return !(::lstat(hostBytes(*host).constData(), &left) == 0 && S_ISDIR(left.st_mode));
}

namespace treatment {

QString selectedFoundAt(const PlayListBox &list)
{
    const int row = list.selectedIndex();
    if (row < 0 || row >= list.count())
        return {};
    return list.foundAt(row);
}

bool deleteFoundFile(const QString &hostPath)
{
    if (hostPath.isEmpty())
        return false;
    // By its exact bytes: a decoded copy of the name may name another file.
    const QByteArray host = hostBytes(hostPath);
    struct stat st;
    if (::lstat(host.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return DeleteFile(hostPath) && !(::lstat(host.constData(), &st) == 0 && S_ISLNK(st.st_mode));
    if (S_ISDIR(st.st_mode))
        return DeleteFolderTree(windowsPathOf(hostPath));
    const int before = FileGetAttr(hostPath);
    if (before != faArchive)
        FileSetAttr(hostPath, faArchive);
    if (DeleteFile(hostPath))
        return true;
    // It stays: then as it was found.
    if (before >= 0 && before != faArchive)
        FileSetAttr(hostPath, before);
    return false;
}

} // namespace treatment

void TForm1::JvXPBar2Items2Click(QObject *)
{
    const int row = Viruses1->selectedIndex();
    if (row < 0 || row >= Viruses1->count())
        return;
    // Taken before anything is shown: while a message is open the timers
    // run, and a monitor round may rebuild the list.
    const QString name = Viruses1->items().at(row);
    const QString foundAt = Viruses1->foundAt(row);

    if (!treatment::deleteFoundFile(foundAt)) {
        dialogs().showMessage(this, QStringLiteral("Не удалось удалить Файл"));
        return;
    }
    // The entry of the file that went; the list may have changed meanwhile.
    int entry = -1;
    if (row < Viruses1->count() && Viruses1->items().at(row) == name && Viruses1->foundAt(row) == foundAt)
        entry = row;
    for (int i = 0; entry < 0 && i < Viruses1->count(); ++i)
        if (Viruses1->items().at(i) == name && Viruses1->foundAt(i) == foundAt)
            entry = i;
    if (entry >= 0)
        Viruses1->deleteItem(entry);
    dialogs().showMessage(this, QStringLiteral("Зараженный файл: ") + shownText(name) + QStringLiteral(" удален!"));
}
