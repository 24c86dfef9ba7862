#include "server/business/journalfile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read at start in pieces of this size, whatever the file's.
const int READ_BYTES = 1024 * 1024;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

JournalFile::JournalFile(int fd, qint64 size, bool writable) : m_fd(fd), m_size(size), m_writable(writable)
{
}

JournalFile::~JournalFile()
{
    ::close(m_fd);
}

JournalFile::Scanned JournalFile::scan(const QString &path, const LineFound &lineFound)
{
    Scanned scanned;
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a FIFO of that name would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        scanned.error = errno;
        scanned.found = scanned.error == ENOENT ? Found::Nothing : Found::KeptOut;
        return scanned;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        scanned.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        scanned.found = Found::KeptOut;
        return scanned;
    }

    const std::unique_ptr<char[]> buffer(new char[READ_BYTES]);
    // The start of the line the last piece ended in.
    QByteArray partial;
    qint64 lineStart = 0;
    qint64 position = 0;
    bool skipping = false;
    int error = 0;
    const auto skip = [&]() {
        skipping = true;
        partial.clear();
        qWarning().noquote() << "JournalFile: the line at byte" << lineStart << "of" << path << "is longer than"
                             << MAX_LINE_BYTES << "bytes, longer than any record: it is skipped unread";
    };
    for (;;) {
        // A line skipped may run through a hole of a sparse file: its zeros
        // hold no line end, and are not read.
        if (skipping) {
            const off_t data = ::lseek(fd, off_t(position), SEEK_DATA);
            // ENXIO: a hole to the end.
            if (data < 0 && errno == ENXIO)
                break;
            if (data > 0)
                position = data;
        }
        const ssize_t n = ::read(fd, buffer.get(), READ_BYTES);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        const char *const data = buffer.get();
        qint64 at = 0;
        while (at < n) {
            const void *found = std::memchr(data + at, '\n', size_t(n - at));
            const qint64 stop = found ? static_cast<const char *>(found) - data : n;
            if (!skipping && partial.size() + (stop - at) > MAX_LINE_BYTES)
                skip();
            if (!found) {
                if (!skipping)
                    partial.append(data + at, int(stop - at));
                break;
            }
            const qint64 lineEnd = position + stop + 1;
            if (!skipping) {
                partial.append(data + at, int(stop - at));
                lineFound(lineStart, int(lineEnd - lineStart), partial);
            }
            partial.clear();
            skipping = false;
            lineStart = lineEnd;
            at = stop + 1;
        }
        position += n;
    }
    if (error == 0 && position > lineStart && !skipping)
        qWarning() << "JournalFile: the torn last line of" << path << "is ignored";

    scanned.found = error == 0 ? Found::Read : Found::Unreadable;
    scanned.error = error;
    if (error == 0) {
        // A torn last line would run into the next record.
        const int writer = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (writer >= 0 && (info.st_size == lineStart || ::ftruncate(writer, off_t(lineStart)) == 0)) {
            ::close(fd);
            scanned.file.reset(new JournalFile(writer, lineStart, true));
            return scanned;
        }
        qWarning().noquote() << "JournalFile:" << path << "cannot be opened for writing:" << errnoText(errno);
        if (writer >= 0)
            ::close(writer);
    }
    scanned.file.reset(new JournalFile(fd, lineStart, false));
    return scanned;
}

std::shared_ptr<JournalFile> JournalFile::create(const QString &path, int *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                          0666);
    if (fd < 0) {
        *error = errno;
        return nullptr;
    }
    return std::shared_ptr<JournalFile>(new JournalFile(fd, 0, true));
}

int JournalFile::replace(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return errno;
    const QByteArray folder = QFile::encodeName(QFileInfo(to).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = 0;
    if (fd < 0 || ::fsync(fd) != 0)
        error = errno;
    if (fd >= 0)
        ::close(fd);
    // In place already: only a power cut could still undo the rename.
    if (error != 0)
        qWarning().noquote() << "JournalFile: the folder of" << to << "could not be synced:" << errnoText(error);
    return 0;
}

int JournalFile::append(const QByteArray &lines, const Sync *sync)
{
    if (!m_writable)
        return EBADF;
    const qint64 start = m_size;
    qint64 written = 0;
    int error = 0;
    while (written < lines.size()) {
        const ssize_t n =
            ::pwrite(m_fd, lines.constData() + written, size_t(lines.size() - written), off_t(start + written));
        if (n > 0)
            written += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else {
            // Past a file-size limit the write fails with EFBIG (SIGXFSZ
            // is ignored); a write of nothing is a full disk.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    if (error == 0 && sync != nullptr)
        error = (*sync)(m_fd);
    if (error == 0) {
        m_size = start + written;
        return 0;
    }
    // What part of the lines reached the file would be read back as a
    // record, or joined to the next one.
    if ((written > 0 || sync != nullptr) && ::ftruncate(m_fd, off_t(start)) != 0)
        m_writable = false;
    return error;
}

QByteArray JournalFile::read(qint64 offset, int length) const
{
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_fd, bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return QByteArray();
        done += n;
    }
    return bytes;
}
