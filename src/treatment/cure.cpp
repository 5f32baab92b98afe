// Cure, information and the warning on picking a detection.

#include "treatment/treatment.h"
#include "treatment/treatments.h"

#include "platform/aside.h"
#include "platform/bytefilter.h"
#include "platform/files.h"
#include "platform/files/heldoldfile.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/services.h"

#include <algorithm>
#include <memory>

using namespace platform;

TByteSet CureKeptSet()
{
    TByteSet kept;
    kept.set(10);
    kept.set(13);
    for (std::size_t b = 32; b < 256; ++b)
        kept.set(b);
    return kept;
}

namespace {

// Paths as program paths or as exact host paths, each opened as it is.
template <class Path>
void filterCopy(const Path &source, const Path &destination, const TByteSet &kept)
{
    using namespace treatment;
    const auto raise = [](FileError error) { throw Error(error.ioText()); };

    // The blocks go through the system a batch at a time, each still read,
    // filtered and written as a block of its own: a thirty-second of the
    // calls, and no byte copied once more for it.
    constexpr std::size_t Batch = 32 * CopyBlock;
    // Both batches taken once, and given back on every way out.
    const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[Batch]);
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[Batch]);
    const KeepTable table(kept);

    BlockReader reader;
    if (const FileError error = reader.open(source))
        raise(error);
    // The destination is touched only once the source is open.
    ReplacingWriter writer;
    if (const FileError error = writer.open(destination))
        raise(error);
    // The copy is never larger than its source: room for it at once, rather
    // than block by block as the writes come.
    writer.reserve(reader.size());

    qint64 m = 0;
    do {
        m = reader.read(reinterpret_cast<char *>(in.get()), qint64(Batch));
        if (m < 0)
            raise(reader.lastError());
        std::size_t filled = 0;
        for (qint64 at = 0; at < m; at += qint64(CopyBlock))
            filled +=
                filterBlock(in.get() + at, std::size_t(std::min(m - at, qint64(CopyBlock))), out.get() + filled, table);
        if (filled > 0)
            if (const FileError error = writer.write(reinterpret_cast<const char *>(out.get()), qint64(filled)))
                raise(error);
    } while (m == qint64(Batch));

    if (const FileError error = reader.close())
        raise(error);
    // The previous copy, once replaced, is given back bit by bit after the
    // click rather than all at once inside it.
    const platform::HeldOldFile previous(writer.target());
    // The cured copy is a fresh result the user looks at, not state to
    // survive a power cut: not worth waiting for the disk.
    if (const FileError error = writer.commit(ReplacingWriter::NoFlush))
        raise(error);
}

} // namespace

void FilterCopyFile(const QString &source, const QString &destination, const TByteSet &kept)
{
    filterCopy(source, destination, kept);
}

void FilterCopyFile(const HostPath &source, const HostPath &destination, const TByteSet &kept)
{
    filterCopy(source, destination, kept);
}

void treatment::Treatments::cureSelected()
{
    // Exactly the folder made here, never one that differs in letter case.
    const HostPath cureds = programFolderPath().child("Cureds");
    CreateOwnDir(cureds);
    // The file where the scan found it, read and never changed.
    const HostPath source = selectedFoundAt();
    if (m_view->selectedRow() < 0)
        return;
    // A file of some GiB takes seconds: the window goes on answering meanwhile.
    runAside([&] { FilterCopyFile(source, cureds.child("NEW.novir"), CureKeptSet()); });
}

void treatment::Treatments::tellInformation()
{
    dialogs().showMessage(m_view->owner(), QStringLiteral("Вирус: Нет данных"));
}

void treatment::Treatments::warnOnPick()
{
    if (m_view->threatNameShown())
        dialogs().showMessage(m_view->owner(), QStringLiteral("Внимание! Обнаружен ВИРУС!"));
}
