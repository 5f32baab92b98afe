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

namespace {

// Released on every way out, a raised error included.
int runRequest(QWidget *owner, int operation, const QStringList &sources, const QString &destination,
               bool renameOnCollision, std::vector<HostPath> fromPaths = {}, std::vector<HostPath> toPaths = {})
{
    TBuffer from, to;
    BuildNameBuffer(sources, from);
    BuildNameBuffer({destination}, to);
    ShellFileRequest request;
    request.owner = owner;
    request.operation = operation;
    request.from = from.data();
    request.to = to.data();
    request.flags = renameOnCollision ? kShellRenameOnCollision : 0;
    request.anyOperationsAborted = false;
    request.fromPaths = std::move(fromPaths);
    request.toPaths = std::move(toPaths);
    return shellFileOperation(request);
}

QStringList keptTexts(const std::vector<HostPath> &paths)
{
    QStringList texts;
    for (const HostPath &path : paths)
        texts.append(path.keptText());
    return texts;
}

} // namespace

int ShellRename(QWidget *owner, const QString &source, const QString &target, bool renameOnCollision)
{
    return runRequest(owner, kShellRename, {source}, target, renameOnCollision);
}

int ShellCopyMove(QWidget *owner, const QStringList &sources, const QString &destination, bool move,
                  bool renameOnCollision)
{
    return runRequest(owner, move ? kShellMove : kShellCopy, sources, destination, renameOnCollision);
}

int ShellRename(QWidget *owner, const HostPath &source, const HostPath &target, bool renameOnCollision)
{
    return runRequest(owner, kShellRename, {source.keptText()}, target.keptText(), renameOnCollision, {source},
                      {target});
}

int ShellCopyMove(QWidget *owner, const std::vector<HostPath> &sources, const QString &destination, bool move,
                  bool renameOnCollision)
{
    return runRequest(owner, move ? kShellMove : kShellCopy, keptTexts(sources), destination, renameOnCollision,
                      sources);
}

void treatment::Treatments::renameSelected()
{
    // The file where the scan found it, renamed in its own folder.
    const HostPath found = selectedFoundAt();
    if (found.isEmpty())
        return;
    // The request names it by its exact bytes.
    ShellRename(m_view->owner(), found, HostPath::fromBytes(found.bytes() + ".renvir"), false);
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
    const HostPath second = HostPath::fromKept(n.left(255) + QLatin1Char('2'));
    std::vector<HostPath> sources{found, second};
    if (entryKindOf(second) != EntryKind::Missing)
        sources = {found};
    ShellCopyMove(m_view->owner(), sources, QStringLiteral("Viruses\\Ar1\\File1.vir"), true, true);
}
