#ifndef SERVER_BUSINESS_JOURNALFILE_H
#define SERVER_BUSINESS_JOURNALFILE_H

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// One file of the terminals' journal, open for reading its lines back at
// their offsets and, when it may be written, for appending whole lines at
// its end. Shared: whoever took a line's offset while this was the journal
// reads the line through it, also after a compacted file took its place.
//
// Written by one thread at a time (the journal's writer); read() from any.
class JournalFile
{
public:
    // Syncs the file's data to disk: 0, or the errno of the failure.
    using Sync = std::function<int(int fd)>;
    // Given each whole line read: its offset and length in the file (line
    // end included) and its bytes without the line end.
    using LineFound = std::function<void(qint64 offset, int length, const QByteArray &line)>;

    // Longer than any line the journal writes: a record holds the texts of
    // one frame (at most 65,535 bytes), each byte at worst an invalid one
    // read as U+FFFD and written as three percent escapes (nine bytes).
    static constexpr int MAX_LINE_BYTES = 1024 * 1024;

    enum class Found {
        // No file of that name: the journal starts empty.
        Nothing,
        // Read to its end.
        Read,
        // There, but not a file that can be read now (a folder of that name,
        // no permission): tried again later.
        KeptOut,
        // A read failed part way: the lines before the failure were given.
        Unreadable,
    };
    struct Scanned
    {
        Found found = Found::Nothing;
        // The errno of a file kept out or unreadable.
        int error = 0;
        // Read (or unreadable): the file, its size the end of its last whole
        // line; writable when it could be opened for writing and what
        // follows that line (a torn write) was cut off.
        std::shared_ptr<JournalFile> file;
    };

    // Reads the file at `path` line by line, never whole into memory. A
    // line longer than MAX_LINE_BYTES is skipped unread, and a last line
    // without its line end (a torn write) ignored, each with a warning.
    static Scanned scan(const QString &path, const LineFound &lineFound);
    // A new empty file at `path` (one there is replaced), for writing; null
    // with `error` set when it cannot be made.
    static std::shared_ptr<JournalFile> create(const QString &path, int *error);
    // Puts the file at `from` in the place of `to` and syncs the folder, so
    // that the rename outlives a power cut: 0 or errno.
    static int replace(const QString &from, const QString &to);

    ~JournalFile();
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;

    // Writes whole lines at the end, synced by `sync` when it is given:
    // 0, or the errno of the failure, and then nothing of them is left in
    // the file. Once what part of them was written cannot be cut off again,
    // the file takes no more writes.
    int append(const QByteArray &lines, const Sync *sync);
    // The `length` bytes at `offset`; empty when they cannot be read.
    QByteArray read(qint64 offset, int length) const;
    qint64 size() const { return m_size; }
    bool isWritable() const { return m_writable; }

private:
    JournalFile(int fd, qint64 size, bool writable);

    const int m_fd;
    // The end of the last whole line.
    std::atomic<qint64> m_size;
    std::atomic<bool> m_writable;
};

#endif // SERVER_BUSINESS_JOURNALFILE_H
