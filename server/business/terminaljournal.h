#ifndef SERVER_BUSINESS_TERMINALJOURNAL_H
#define SERVER_BUSINESS_TERMINALJOURNAL_H

#include "platform/thread.h"
#include "server/business/journalfile.h"
#include "server/network/addresswarnings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// The terminals' writes (the start of a test, a result with its answers),
// kept on disk before they are tried, so that a database that cannot be
// reached, or a server that is killed, loses none of them. Plain text, one
// record a line:
//
//   <number> START <entry> <arrival time> [<address>]
//   <number> RESULT <entry> <course> <arrival time> <score> <pass mark> <passed 0/1> <answers> [<sittings>
//            [<address>]]
//   <number> RESET <entry> <stamp>
//   <number> DONE
//
// fields separated by a tab, texts percent-encoded (printable ASCII but '%'
// kept as it is, every other byte escaped, so no text holds a tab or a line
// end); the sittings are start times separated by commas, the field present
// (also empty) only when the result's connection sent a start of its entry,
// else "-" when the address follows. The address is the terminal's network
// address, written when known (an older version wrote none). A reset the operator made, with the stamp its entry's
// history takes, has its place in the order of the records: those of its
// entry numbered before it came before it. It is kept while an earlier
// record of its entry is, and done once the records before it are.
// A last line without its line end (a torn write) is ignored, and so is a
// line's trailing CR. Numbers run from 1 to MAX_NUMBER in arrival order and
// a record keeps its number for good: when the file is compacted (the
// records done dropped), and when it is read again at the next start (but
// for a file numbered past RENUMBER_ABOVE, numbered anew in the same order).
//
// One writer thread owns the file. A thread that keeps a record queues it
// and waits for the batch that holds it: the writer writes the batch and
// syncs it with no lock held, so a hundred terminals' records cost one sync,
// not a hundred. DONE marks (written, not synced), the records kept in
// memory, opening the file and compacting it all run on the writer, so every
// mark lands in the file that holds its record.
//
// A record that cannot reach the file (none could be opened, the disk is
// full, the file cannot be written) is kept in memory with the others and
// written to the file as soon as it takes writes again: the writer tries
// again every RETRY_MS. A compaction that fails leaves the file in use.
//
// Thread-safe. A record is claimed by the one thread that tries it, so the
// handler queue and the replay never store the same record at once.
class TerminalJournal
{
public:
    // The file is compacted once it passes this size and twice the bytes of
    // the records still to be stored.
    static constexpr qint64 COMPACT_BYTES = 1024 * 1024;
    static constexpr qint64 MAX_NUMBER = 1000000000000000LL;
    // A file read at start whose numbers pass this is numbered from 1 again,
    // in the same order: nothing holds a number yet, and the numbers to
    // come stay far below MAX_NUMBER.
    static constexpr qint64 RENUMBER_ABOVE = MAX_NUMBER / 2;
    // While a file that was there could not be read, the records to come are
    // numbered from here: above those it holds, which it keeps when it is
    // read and merged later.
    static constexpr qint64 UNREAD_FILE_NUMBERS = MAX_NUMBER / 4;
    // What one connection may have still to be stored, in bytes of its
    // records' lines: hundreds of times what a terminal keeps.
    static constexpr qint64 MAX_CONNECTION_BYTES = 4 * 1024 * 1024;
    // What the connections from one terminal address may have still to be
    // stored together; records without an address are not bounded by it.
    static constexpr qint64 MAX_ADDRESS_BYTES = 16 * 1024 * 1024;
    // The writer tries a file it cannot open or write again this often.
    static constexpr int RETRY_MS = 1000;
    // The connection of a record read back from the file.
    static constexpr quint64 NO_CONNECTION = ~quint64(0);

    using Sync = JournalFile::Sync;

    struct Record
    {
        enum Kind { Start, Result, Reset };
        qint64 number = 0;
        Kind kind = Start;
        int entryId = 0;
        QString courseCode;
        // The arrival time; a reset's stamp.
        QString time;
        int score = 0;
        int passMark = 0;
        bool passed = false;
        QString answers;
        // Whether the result's connection sent a start of its entry before
        // it. Then `sittings` holds the start times ("yyyy-MM-dd hh:mm:ss")
        // of the sittings it may belong to: the last of those starts the
        // database took and those sent after it, less any the database
        // refused; the one the entry is in when it is stored is its
        // sitting. False for a terminal that reconnected, and for a result
        // kept by an older version without the field.
        bool ownStarts = false;
        QStringList sittings;
        // The terminal connection the record came from, known in this
        // process only (not written to the file).
        quint64 connection = NO_CONNECTION;
        // The network address of the terminal that sent it; empty when
        // not known (a result read back from the file, a start an older
        // version kept).
        QString address;
    };

    struct Appended
    {
        qint64 number = 0;              // > 0 unless refused: the record is kept, on disk or in memory
        bool claimed = false;           // claimed for the caller
        bool onDisk = false;            // false: kept in memory only (lost if the process dies)
        bool becameUnwritable = false;  // true on the first append that could not reach the
                                        // file since the journal was last writable (once per event)
        bool refused = false;           // not kept: its connection would pass
                                        // MAX_CONNECTION_BYTES or its address
                                        // MAX_ADDRESS_BYTES, and is to be closed
    };

    // `sync` syncs the file's data (fdatasync by default); suites count
    // and hold it.
    explicit TerminalJournal(Sync sync = Sync());
    // Stops the writer.
    ~TerminalJournal();
    TerminalJournal(const TerminalJournal &) = delete;
    TerminalJournal &operator=(const TerminalJournal &) = delete;

    // Reads what the file still holds, line by line, removes the temporary
    // file a killed compaction left beside it (that name only), and starts
    // the writer. A file that cannot be read is set aside under a name of
    // its own, never emptied; one there but kept out (no permission, a
    // folder of its name) is read and merged once it can be. False (logged)
    // when the file cannot take records now: they are then kept in memory
    // until it can.
    bool open(const QString &path);
    bool isOpen() const;
    // Ends the writer once it has synced what is queued (every waiter is
    // woken). What comes later is kept in memory only. For the way out,
    // after the terminals and the replay.
    void stop();

    // Keeps the record (its number is assigned here) and returns once its
    // batch was synced, or kept in memory. When `claimNow` and no earlier
    // record of the same entry is still to be stored, the record is claimed
    // for the caller.
    Appended append(Record &record, bool claimNow);

    // Keeps the record as append does, for the one handler that will store
    // it in its turn: until that handler claims it or lets it go, the replay
    // leaves it, and the later records of its entry, alone.
    Appended appendForHandler(Record &record);
    // The handler's turn: claims the record when no earlier record of its
    // entry is still to be stored. False when it is not to be stored by the
    // caller (done already, or waiting behind an earlier one: then it is the
    // replay's).
    bool claimForHandler(qint64 number);
    // Its handler will not come (its connection closed): the replay stores it.
    void dropHandler(qint64 number);
    // The record still to be stored under `number`; number 0 when there is
    // none.
    Record record(qint64 number) const;

    // Where a caller going through what is kept a piece at a time has come
    // to: the last record looked at, by address, and the addresses whose
    // turn comes next, in order.
    struct Passed
    {
        QHash<QString, qint64> upTo;
        QStringList ring;
    };
    // Claims the records to be stored whose entry has no earlier record
    // claimed by someone else, waiting for its handler, or not claimed
    // before it here; at most `limit` of them when it is positive, and only
    // those after what `passed` says was looked at (updated). Terminal
    // addresses take turns, one record each, going on from where `passed`
    // left the ring; an address new to it joins behind, in the order of its
    // first record still to be stored. Records without an address (read
    // back from the file) share one turn; an address's records come in
    // arrival order.
    // A record whose entry waits for an earlier one of another address is
    // passed over until the next time through.
    QList<Record> claimPending(int limit = 0, Passed *passed = nullptr);
    // Has the writer write what memory keeps (and open the file, if it can)
    // now, and returns once it tried.
    void writeKept();
    // Gives a claimed record back: it stays to be stored.
    void release(qint64 number);
    // The record is stored or refused for good.
    void finish(qint64 number);

    int pendingCount() const;
    // The resets of the entry still kept, in order: number and stamp only.
    QList<Record> resets(int entryId) const;
    // The appenders waiting for their batch's sync.
    int waitingCount() const;

private:
    struct Pending
    {
        enum Where : quint8 {
            // Waiting for the writer; only its appender knows it yet.
            Queued,
            // Being written by the writer.
            Writing,
            // At `offset` in m_file.
            InFile,
            // The file did not take it: `line` is all there is.
            InMemory,
        };
        int entryId = 0;
        quint64 connection = NO_CONNECTION;
        QString address;
        qint64 offset = 0;
        // Of its line, line end included.
        int length = 0;
        // Held while the file does not hold it.
        QByteArray line;
        Where where = Queued;
        bool claimed = false;
        bool forHandler = false;
        // A reset: its stamp.
        bool reset = false;
        QString stamp;
    };
    // A record to be read back, taken under the lock.
    struct Copy
    {
        qint64 number = 0;
        quint64 connection = NO_CONNECTION;
        qint64 offset = 0;
        int length = 0;
        QByteArray line;
    };
    // A record's line found in a file read.
    struct Found
    {
        int entryId = 0;
        qint64 offset = 0;
        int length = 0;
        bool reset = false;
        QString stamp;
    };
    struct Loaded
    {
        JournalFile::Scanned scanned;
        std::map<qint64, Found> records;
        qint64 last = 0;
    };

    Appended keep(Record &record, bool claimNow, bool forHandler);
    // Claimed, waiting for its handler, or not on disk yet: it holds back
    // the later records of its entry.
    static bool isHeld(const Pending &pending);
    static QByteArray encode(const Record &record);
    static bool decode(QByteArray line, Record *record, qint64 *done);
    // Whether decode() takes the line, without making its texts.
    static bool isRecord(const QByteArray &line, int *entryId, qint64 *number, bool *done, bool *reset);
    static Loaded load(const QString &path);
    // Takes what `loaded` read into the records kept; false when it cannot
    // be (a file that could not be read and could not be set aside either).
    bool merge(Loaded &loaded, bool atStart);
    void insert(qint64 number, Pending pending);
    // The bytes a pending record holds of its connection's and address's
    // shares change by `change`.
    void hold(const Pending &pending, qint64 change);
    void erase(std::map<qint64, Pending>::iterator it);
    // The file renamed to a name of its own; empty (errno set) when it
    // cannot be.
    QString setAside() const;
    void removeTemporary() const;
    QString temporaryPath() const;
    Record readBack(const Copy &copy, const std::shared_ptr<JournalFile> &file) const;

    void runWriter();
    // One round of the writer: the file opened or compacted when it must
    // be, the records kept in memory and those queued written and synced,
    // the marks written. Called and returns with `locker` held.
    void writeRound(std::unique_lock<std::mutex> &locker, bool retry);
    bool compact(std::unique_lock<std::mutex> &locker);
    bool mustRetry() const;
    // The file takes records as it is.
    bool takesWrites() const;
    // Tells a write's outcome once per event.
    void wroteOrFailed(int error);
    bool tooLarge() const;

    Sync m_sync;
    mutable std::mutex m_lock;
    // The writer waits for work on it, the appenders for their batch.
    std::condition_variable m_writerWake;
    std::condition_variable m_written;
    Thread m_writer;
    bool m_writerRunning = false;
    bool m_stopping = false;

    QString m_path;
    // The file whose offsets InFile records hold; null when none.
    std::shared_ptr<JournalFile> m_file;
    // The file at m_path was read (or there was none).
    bool m_read = false;
    // The records must go to a new file before anything is appended: the
    // one read was numbered again, set aside, or cannot be written.
    bool m_mustCompact = false;
    // m_file was set aside: a record it cannot give back any more is kept
    // there for the operator.
    bool m_fileSetAside = false;
    // A compaction that failed is tried again once the file passed this.
    qint64 m_compactAgainAt = 0;
    qint64 m_next = 1;

    // The records still to be stored, by number (arrival order).
    std::map<qint64, Pending> m_pending;
    // Their numbers by entry.
    QHash<int, std::set<qint64>> m_byEntry;
    // The bytes of their lines by connection and by terminal address.
    QHash<quint64, qint64> m_heldBytes;
    QHash<QString, qint64> m_addressBytes;
    // Their numbers by terminal address ("" for those without one).
    QHash<QString, std::set<qint64>> m_byAddress;
    AddressWarnings m_warnings;
    qint64 m_pendingBytes = 0;
    std::set<qint64> m_inMemory;
    std::vector<qint64> m_queue;
    QByteArray m_marks;
    // Batches: the last one queued and the last one written.
    quint64 m_queuedBatch = 0;
    quint64 m_writtenBatch = 0;
    int m_waiting = 0;
    // Rounds of the writer begun and ended; writeKept() waits for one.
    quint64 m_roundsBegun = 0;
    quint64 m_roundsEnded = 0;
    bool m_roundWanted = false;
    // The file failed a write since it last took one; an appender was told.
    bool m_unwritable = false;
    bool m_unwritableTold = false;
};

#endif // SERVER_BUSINESS_TERMINALJOURNAL_H
