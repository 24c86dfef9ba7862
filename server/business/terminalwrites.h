#ifndef SERVER_BUSINESS_TERMINALWRITES_H
#define SERVER_BUSINESS_TERMINALWRITES_H

#include "connection/mysqlconnectionclient.h"
#include "connection/sqlquery.h"
#include "server/business/terminaljournal.h"
#include "server/business/terminaljournalreplay.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class DatabaseStatus;

// The terminals' writes, the start of a test and a result with its answers,
// from the moment their bytes arrive until the database holds them.
//
// Each is kept in the journal as it arrives, on the terminal's receive
// thread, with its arrival time as its stored time, and the arrival's token
// goes with the message's handler through the queue. Handed back just before
// that handler runs, the token names the record the handler stores: the
// message is read once, at its arrival. Whatever holds the queue, and also
// if the handler never runs (its connection closed, the server stopped or
// was killed), the replay stores the record; the journal lets only one of
// them try it.
//
// The write rules: a start only into an entry not started, a result only
// into the sitting it belongs to, each guarded by the entry's state; a
// result's checksum over the entry as read just before it. The order things
// happened decides, never the clock, which only stamps: every start, result
// and reset made here has its number in the journal, and what came before a
// reset (one the entry's history holds: a reset that failed voids nothing)
// goes into no sitting after it. A result belongs to a sitting its own
// connection began (see TerminalJournal::Record::sittings); from a
// connection that began none (a terminal that reconnected), only to a
// sitting begun from the same network address, after it arrived. A start
// refused because the entry was in the examination already begins no
// sitting, and changes nothing for its connection's results. Resets made
// elsewhere, and sittings begun before this process, are known only by the
// times the database holds.
//
// While the database is away (DatabaseStatus::isAway) no write is tried:
// each waits in the journal for the replay.
//
// What it was told at the admission and whether results print are its
// caller's: the one passed in with each write, the other decided on
// resultStored.
class TerminalWrites : public QObject
{
    Q_OBJECT

public:
    using Outcome = TerminalJournalReplay::Outcome;
    using Connection = std::shared_ptr<MySqlConnectionClient>;
    using Record = TerminalJournal::Record;

    // What the database did with one write, and for a result stored the
    // course as the database holds it.
    struct Written
    {
        Written() = default;
        Written(Outcome outcome, QString courseCode) : outcome(outcome), courseCode(std::move(courseCode)) {}

        Outcome outcome = Outcome::Refused;
        QString courseCode;
        // A start refused because the entry was in the examination already.
        bool repeated = false;
        // The end time stored when it is not the arrival time.
        QString endTime;
    };
    // Tries one write on `db`.
    using Store = std::function<Written(MySqlConnectionClient *db, const Record &record)>;

    // What a terminal told of an entry at its admission: the course code as
    // typed and as stored, the order number. Empty when it told nothing.
    struct Admission
    {
        QString courseCode;
        QString storedCourseCode;
        QString orderNumber;
    };

    // A result as its terminal sent it.
    struct Result
    {
        int entryId = 0;
        int score = 0;
        int passMark = 0;
        bool passed = false;
        QString courseCode;
        QString answers;
    };

    // The client id of writes stored by the replay: no terminal has it, so
    // their result sheets are read through the main connection.
    static constexpr quint64 NO_TERMINAL = ~quint64(0);
    // The replay tries the writes kept in the journal again this often.
    static constexpr int REPLAY_MS = TerminalJournalReplay::INTERVAL_MS;
    // The starts of an entry a connection's results may still belong to
    // are at most this many: the latest.
    static constexpr int MAX_SITTINGS = 16;
    // The answers column (TEXT) holds this many bytes of UTF-8.
    static constexpr int MAX_ANSWERS_BYTES = 65535;

    // `open` makes the replay's own connection (null when it cannot). The
    // writes go by the rules onto the database, or through `store` when
    // one is given.
    TerminalWrites(DatabaseStatus &status, TerminalJournalReplay::Open open, Store store = Store());
    // Joins the replay.
    ~TerminalWrites() override;
    // The arrival times ("yyyy-MM-dd hh:mm:ss") the writes are stamped
    // with; the local time by default. Set before the first write.
    using Clock = std::function<QString()>;
    void setClock(Clock clock);

    TerminalWrites(const TerminalWrites &) = delete;
    TerminalWrites &operator=(const TerminalWrites &) = delete;

    // Keeps the writes in the journal at `path` (what it still holds is
    // stored once the replay starts). Without it they are kept in memory
    // until they are stored.
    bool openJournal(const QString &path);
    // Starts the replay: it stores what the journal holds, now and every
    // REPLAY_MS, and at once when a statement succeeds again after an
    // outage; on a database connection of its own. Does not wait for any of
    // it.
    void startReplay();
    // Joins the replay; what is still kept stays in the journal.
    void stopReplay();
    // Ends the journal's writer once what is queued is synced: after the
    // terminals and the replay.
    void closeJournal();
    // The journal's records still to be stored.
    int pendingWrites() const;

    // On the terminal's receive thread, as its start or result arrives:
    // keeps it for the handler of its message. Returns the token that
    // hands it to that handler; 0 when the journal refuses it (the
    // connection holds its share of what is kept already, and is to end).
    quint64 startArrived(quint64 clientId, int entryId, const Admission &admission);
    quint64 resultArrived(quint64 clientId, const Result &result, const Admission &admission);
    // On the handler queue, just before each handler runs: the token its
    // message got at its arrival, 0 when none.
    void handlerStarting(quint64 clientId, quint64 token);
    // The handler's turn: stores, on the terminal's session `db`, the
    // record its message kept; one that did not come through the receive
    // side is kept now, from what the handler read. Without a session, or
    // behind an earlier write of its entry, the replay stores it.
    void storeStart(const Connection &db, quint64 clientId, int entryId, const Admission &admission);
    void storeResult(const Connection &db, quint64 clientId, const Result &result, const Admission &admission);
    // The operator resets the entry: kept in the journal, in its place among
    // the writes, before the database is changed, with the stamp the
    // entry's history takes (MySqlConnectionBase::RESET_TIME_FORMAT).
    // Returns its number, 0 when it could not be kept; resetDone once the
    // database was tried, whatever it did.
    qint64 resetMade(int entryId, const QString &stamp);
    void resetDone(qint64 number);
    // As the connection is accepted, before anything it sends arrives: the
    // network address its records carry.
    void connectionOpened(quint64 clientId, const QString &address);
    // Once the connection is removed (its last handler run or dropped):
    // what its handlers that never ran kept is the replay's, and its
    // sittings are over.
    void connectionGone(quint64 clientId);

signals:
    // The database now holds the start of the exam of the entry.
    void startStored(int entryId, QString startTime);
    // The database now holds this result; `clientId` is its terminal's, or
    // NO_TERMINAL when the replay stored it.
    void resultStored(quint64 clientId, int entryId, int score, int passMark, bool passed, QString endTime,
                      QString courseCode);
    // A write could not reach the database and is kept for later.
    void writeKept();
    // The journal's file could not be written: the writes are kept in
    // memory only until they are stored. Once each time it stops taking
    // them.
    void journalUnwritable();

private:
    // The record its token names, handed to the handler running now.
    struct Handed
    {
        quint64 clientId = 0;
        qint64 number = 0;
    };

    Record startRecord(quint64 clientId, int entryId);
    Record resultRecord(quint64 clientId, const Result &result, const Admission &admission);
    // Keeps the record in the journal (for its handler when `forHandler`,
    // else claimed for the caller when `claimNow` and nothing earlier of its
    // entry waits) and says so where the journal cannot hold it.
    TerminalJournal::Appended keep(Record &record, const Admission &admission, bool forHandler, bool claimNow);
    // The journal number of the record handed to this terminal's handler,
    // or 0.
    qint64 takeHanded(quint64 clientId);
    void storeHanded(const Connection &db, quint64 clientId, qint64 number);
    // Stores the kept record on the terminal's session unless an earlier
    // write of its entry is still waiting or the database is known to be
    // away: then the replay stores it.
    void storeKept(const Connection &db, quint64 clientId, const Record &record, bool claimed);
    // Tries the write and tells what the database now holds.
    Outcome store(MySqlConnectionClient *db, quint64 clientId, const Record &record);
    // The replay's try of a kept record.
    Outcome replayed(MySqlConnectionClient *db, const Record &record);
    // The connection's starts of the entry once the database took or
    // refused one of them; `repeated` when the entry was in the examination
    // already.
    void startTaken(const Record &record);
    void startRefused(const Record &record, bool repeated);
    // Hands the records to the replay: their handlers will not store them.
    void dropToReplay(const QList<qint64> &numbers);

    // The write rules, on the database.
    Written storeOnDatabase(MySqlConnectionClient *db, const Record &record);
    Written storeStartOnDatabase(MySqlConnectionClient *db, const Record &record);
    Written storeResultOnDatabase(MySqlConnectionClient *db, const Record &record);
    // A result found in an entry that holds a result already.
    Written storeOnStored(MySqlConnectionClient *db, const Record &record,
                          const MySqlConnectionClient::ResultBasis &basis);
    // Whether the result belongs to the sitting the entry is in: logs why
    // when it does not.
    bool inItsSitting(const Record &record, const MySqlConnectionClient::ResultBasis &basis);
    // Where the entry's reset stamped `stamp` stands to the record.
    MySqlConnectionClient::ResetOrder resetOrder(const Record &record, const QString &stamp) const;
    // Whether the record's own try may have reached the database without
    // its reply coming back: one tried here that failed, and one read back
    // at start.
    bool possiblyTried(const Record &record) const;
    void markTried(const Record &record);
    // What a statement that failed with `failure` means for the record.
    static Outcome failed(SqlQuery::Failure failure, const Record &record);
    // The warning that names the write refused and the rule that refused it.
    static void warnRefused(const Record &record, const QString &course, const QString &orderNumber,
                            const QString &rule);
    // The answers as the database can hold them: without NUL, cut on a
    // character to MAX_ANSWERS_BYTES; a warning names the entry when they
    // change.
    static QString storableAnswers(int entryId, const QString &answers);
    static void warnKept(const Record &record);
    static void warnKeptInMemory(const Record &record, const Admission &admission);

    DatabaseStatus &m_status;
    const Store m_store;

    mutable std::mutex m_lock;
    // By connection and entry: the start times of the sittings the
    // connection's results of the entry may belong to. An entry is there
    // once the connection sent a start of it.
    QHash<quint64, QHash<int, QStringList>> m_starts;
    // By connection, in arrival order: the journal numbers of the records
    // kept for handlers that have not started yet.
    QHash<quint64, QList<qint64>> m_waiting;
    // By connection: the terminal's network address.
    QHash<quint64, QString> m_addresses;
    Handed m_handed;
    // The sitting of an entry as a start stored here began it.
    struct Sitting
    {
        QString startTime;
        qint64 number = 0;
        QString address;
    };
    // By entry: the last sitting a start stored here began.
    QHash<int, Sitting> m_sittings;
    // By entry: the start times of starts refused because the entry was in
    // the examination already; they began no sitting.
    QHash<int, QSet<QString>> m_repeatedStarts;
    // By entry: the resets made here, number and stamp, in order.
    QHash<int, QList<QPair<qint64, QString>>> m_resets;
    // The records whose try failed after it may have reached the database.
    QSet<qint64> m_tried;
    Clock m_clock;

    TerminalJournal m_journal;
    // Last: its thread uses all of the above.
    TerminalJournalReplay m_replay;
};

#endif // SERVER_BUSINESS_TERMINALWRITES_H
