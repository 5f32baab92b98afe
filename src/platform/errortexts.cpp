/*
 * Turns a failure number into words in three independent ways: the C library's message, a Russian
 * phrase for shell operations and a short English text for input/output errors. The text methods
 * of FileError each hand their stored code to one of these functions. The two tables work on errno
 * values and on the program's own negative codes, and fall back to showing the number when they
 * have no wording for it.
 */
#include "platform/errortexts.h"

#include <QString>

#include <cerrno>
#include <cstring>

namespace platform {

QString systemErrorText(int errorNumber)
{
    // The C library's message, in the language of the locale the program
    // started in (when the system has its messages), never a toolkit's text:
    // one language for every reason.
    char buffer[256];
    // This is the form of strerror_r that returns the text. The pointer may lead to a static
    // string and leave the buffer untouched, so only the returned pointer is read.
    const char *text = ::strerror_r(errorNumber, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text).trimmed();
}

QString shellReasonText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return QStringLiteral("файл не найден");
    case EACCES:
    case EPERM:
        return QStringLiteral("отказано в доступе");
    case EROFS:
        return QStringLiteral("диск защищен от записи");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("недостаточно места на диске");
    case EFBIG:
        return QStringLiteral("файл слишком велик");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EINVAL:
        return QStringLiteral("недопустимое имя файла");
    case EBUSY:
        return QStringLiteral("файл занят другой программой");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case EEXIST:
        return QStringLiteral("файл с таким именем уже существует");
    case EISDIR:
        return QStringLiteral("это папка");
    case ENOTDIR:
        return QStringLiteral("путь не найден");
    case ENOTEMPTY:
        return QStringLiteral("папка не пуста");
    case EXDEV:
        return QStringLiteral("файлы на разных дисках");
    case ELOOP:
        return QStringLiteral("это ссылка");
    // The program's own codes are negative (-100 to -102) and errno values are positive, so both
    // can share one switch without clashing.
    case kFolderAcrossDisks:
        return QStringLiteral("папку нельзя переместить на другой диск");
    case kSourceChanged:
        return QStringLiteral("файл изменился во время копирования");
    case kNotARegularFile:
        return QStringLiteral("это не файл, а устройство или канал");
    default:
        return QStringLiteral("ошибка %1").arg(errorNumber);
    }
}

// Coarser than the shell's wording: a read-only disk, a folder and a link loop all become "Access
// denied", and a file over the size limit counts as "Disk full".
QString ioErrorText(int errorNumber)
{
    switch (errorNumber) {
    case kNotARegularFile:
        return QStringLiteral("Not a file: a device or a pipe");
    case ENOENT:
        return QStringLiteral("File not found");
    case ENOTDIR:
        return QStringLiteral("Path not found");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
        return QStringLiteral("Access denied");
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("Disk full");
    default:
        return QStringLiteral("I/O error %1").arg(errorNumber);
    }
}

} // namespace platform
