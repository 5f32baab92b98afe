// Rename and quarantine: requests to the shell's file operations.

#include "treatment/treatment.h"
#include "treatment/treatments.h"

#include "platform/files.h"
#include "platform/fileoperations.h"

using namespace platform;

void BuildNameBuffer(const QStringList &names, TBuffer &buffer)
{
    for (const QString &name : names) {
        // A host path keeps its exact bytes, whatever they are.
        const QByteArray bytes = hostBytes(name);
        const std::size_t at = buffer.size();
        buffer.resize(at + std::size_t(bytes.size()) + 1);
        std::copy(bytes.begin(), bytes.end(), buffer.begin() + qsizetype(at));
        buffer.back() = '\0';
    }
    buffer.push_back('\0');
}

int ShellRename(QWidget *owner, const QString &source, const QString &target, bool renameOnCollision)
{
    TBuffer from, to;
    BuildNameBuffer({source}, from);
    BuildNameBuffer({target}, to);
    ShellFileRequest request;
    request.owner = owner;
    request.operation = kShellRename;
    request.from = from.data();
    request.to = to.data();
    request.flags = renameOnCollision ? kShellRenameOnCollision : 0;
    request.anyOperationsAborted = false;
    return shellFileOperation(request);
}

int ShellCopyMove(QWidget *owner, const QStringList &sources, const QString &destination, bool move,
                  bool renameOnCollision)
{
    // Released on every way out, a raised error included.
    TBuffer buffer;
    BuildNameBuffer(sources, buffer);
    TBuffer to;
    BuildNameBuffer({destination}, to);
    ShellFileRequest request;
    request.owner = owner;
    request.operation = move ? kShellMove : kShellCopy;
    request.from = buffer.data();
    request.to = to.data();
    request.flags = renameOnCollision ? kShellRenameOnCollision : 0;
    request.anyOperationsAborted = false;
    return shellFileOperation(request);
}

void treatment::Treatments::renameSelected()
{
    // The file where the scan found it, renamed in its own folder.
    const HostPath found = selectedFoundAt();
    if (found.isEmpty())
        return;
    // The request names it by its exact bytes.
    const QString n = found.keptText();
    ShellRename(m_view->owner(), n, n + QStringLiteral(".renvir"), false);
}

void treatment::Treatments::quarantineSelected()
{
    const HostPath found = selectedFoundAt();
    if (found.isEmpty())
        return;
    const QString n = found.keptText();
    // A link planted for one of the program's own folders would send the
    // detection elsewhere, and a folder that differs in letter case is the
    // user's: each level by its exact name or nothing moves. The request's
    // "Viruses\Ar1\File1.vir" then finds these very folders.
    const HostPath viruses = currentFolderPath().child("Viruses");
    const HostPath ar1 = viruses.child("Ar1");
    makeOwnFolder(viruses);
    makeOwnFolder(ar1);
    // The last level too, while there is something to move into it: when it
    // cannot be made, the reason is told as for the two above.
    FolderHandle foundIn;
    if (!foundIn.open(found.parent()) && foundIn.kindOf(found.name()) != EntryKind::Missing)
        makeOwnFolder(ar1.child("File1.vir"));
    else
        requireOwnFolder(ar1.child("File1.vir"));
    // The second name is normally not there and the shell passes it over;
    // when something has that name, it was never found by a scan and stays.
    const QString second = n.left(255) + QLatin1Char('2');
    QStringList sources{n, second};
    if (entryKindOf(HostPath::fromKept(second)) != EntryKind::Missing)
        sources = QStringList{n};
    ShellCopyMove(m_view->owner(), sources, QStringLiteral("Viruses\\Ar1\\File1.vir"), true, true);
}
