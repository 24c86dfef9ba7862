// The terminals' writes without a network or a database: a start and a
// result kept as they arrive are stored once each, by the handler their
// token goes with or, when that handler does not store it, by the replay,
// and told once each; while the database is away they wait for the replay.

#include "connection/databasestatus.h"
#include "connection/mysqlconnectionclient.h"
#include "server/business/terminalwrites.h"
#include "tests/support/testmain.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

using Connection = TerminalWrites::Connection;
using Outcome = TerminalWrites::Outcome;
using Record = TerminalWrites::Record;

const quint64 TERMINAL = 7;
const int ENTRY = 31;
// Room for the sanitizer builds on a loaded machine.
const int WAIT_MS = 15000;

// The database as the writes see it: each try of a record, on which
// connection, answered Unreachable while it is down.
class FakeDatabase
{
public:
    struct Try
    {
        Record record;
        MySqlConnectionClient *db;
        Outcome outcome;
    };

    TerminalWrites::Store store()
    {
        return [this](MySqlConnectionClient *db, const Record &record) {
            const Outcome outcome = m_down ? Outcome::Unreachable : Outcome::Stored;
            const std::lock_guard<std::mutex> locker(m_lock);
            m_tries.append(Try{record, db, outcome});
            return TerminalWrites::Written{outcome, QStringLiteral("STORED-") + record.courseCode};
        };
    }
    void setDown(bool down) { m_down = down; }
    QList<Try> tries() const
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        return m_tries;
    }
    // The tries that stored something.
    QList<Try> stored() const
    {
        QList<Try> stored;
        for (const Try &attempt : tries()) {
            if (attempt.outcome == Outcome::Stored)
                stored << attempt;
        }
        return stored;
    }

private:
    std::atomic_bool m_down{false};
    mutable std::mutex m_lock;
    QList<Try> m_tries;
};

// What the writes told, from whichever thread told it.
class Told : public QObject
{
public:
    explicit Told(TerminalWrites &writes)
    {
        connect(&writes, &TerminalWrites::startStored, this, [this](int entryId, const QString &) {
            add(QStringLiteral("start %1").arg(entryId));
        }, Qt::DirectConnection);
        connect(&writes, &TerminalWrites::resultStored, this,
                [this](quint64 clientId, int entryId, int score, int, bool, const QString &,
                       const QString &course) {
                    add(QStringLiteral("result %1 score %2 course %3 for %4")
                            .arg(entryId)
                            .arg(score)
                            .arg(course, clientId == TerminalWrites::NO_TERMINAL ? QStringLiteral("the replay")
                                                                               : QString::number(clientId)));
                }, Qt::DirectConnection);
        connect(&writes, &TerminalWrites::writeKept, this, [this]() { add(QStringLiteral("kept")); },
                Qt::DirectConnection);
    }
    QStringList lines() const
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        return m_lines;
    }

private:
    void add(const QString &line)
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_lines << line;
    }

    mutable std::mutex m_lock;
    QStringList m_lines;
};

TerminalWrites::Admission admitted()
{
    return TerminalWrites::Admission{QStringLiteral("k1"), QStringLiteral("K1"), QStringLiteral("12")};
}

TerminalWrites::Result sent(int score)
{
    return TerminalWrites::Result{ENTRY, score, 35, true, QStringLiteral("k1"), QStringLiteral("1A;2B")};
}

} // namespace

class TestTerminalWrites : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storedOnce_data();
    void storedOnce();
    void keptWhileTheDatabaseIsAway();
    void seventeenStartsKeepTheSittingTaken();
    void resetTakesItsPlace_data();
    void resetTakesItsPlace();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTerminalWrites::init()
{
    DatabaseStatus::instance()->reportFound();
    m_dir.reset(new QTemporaryDir);
}

void TestTerminalWrites::storedOnce_data()
{
    QTest::addColumn<bool>("arrived");
    QTest::addColumn<bool>("handlersRun");
    QTest::addColumn<bool>("session");
    QTest::addColumn<bool>("byReplay");
    QTest::newRow("its handlers store what arrived") << true << true << true << false;
    QTest::newRow("closed before its handlers ran") << true << false << true << true;
    QTest::newRow("handlers without a session") << true << true << false << true;
    QTest::newRow("handlers of messages that did not arrive") << false << true << true << false;
}

void TestTerminalWrites::storedOnce()
{
    QFETCH(bool, arrived);
    QFETCH(bool, handlersRun);
    QFETCH(bool, session);
    QFETCH(bool, byReplay);
    const auto terminalDb = std::make_shared<MySqlConnectionClient>();
    const auto replayDb = std::make_shared<MySqlConnectionClient>();
    FakeDatabase database;
    TerminalWrites writes(*DatabaseStatus::instance(), [replayDb]() { return replayDb; }, database.store());
    Told told(writes);
    QVERIFY(writes.openJournal(m_dir->filePath("terminal_journal.txt")));
    writes.startReplay();

    quint64 startToken = 0;
    quint64 resultToken = 0;
    if (arrived) {
        startToken = writes.startArrived(TERMINAL, ENTRY, admitted());
        resultToken = writes.resultArrived(TERMINAL, sent(40), admitted());
        QVERIFY(startToken != 0 && resultToken != 0 && startToken != resultToken);
    }
    if (handlersRun) {
        // What the handlers read of the messages goes unused once they
        // arrived: the score 0 here is not the one sent.
        const Connection db = session ? terminalDb : Connection();
        writes.handlerStarting(TERMINAL, startToken);
        writes.storeStart(db, TERMINAL, ENTRY, admitted());
        writes.handlerStarting(TERMINAL, resultToken);
        writes.storeResult(db, TERMINAL, sent(arrived ? 0 : 40), admitted());
    }
    writes.connectionGone(TERMINAL);

    QTRY_COMPARE_WITH_TIMEOUT(writes.pendingWrites(), 0, WAIT_MS);
    writes.stopReplay();
    const QList<FakeDatabase::Try> tries = database.tries();
    QCOMPARE(tries.size(), 2);
    QCOMPARE(tries[0].record.kind, Record::Start);
    QCOMPARE(tries[1].record.kind, Record::Result);
    for (const FakeDatabase::Try &attempt : tries)
        QCOMPARE(attempt.db, byReplay ? replayDb.get() : terminalDb.get());
    // The result as it arrived: the course as admitted, in the sitting its
    // own start began.
    const Record &result = tries[1].record;
    QCOMPARE(result.entryId, ENTRY);
    QCOMPARE(result.score, 40);
    QCOMPARE(result.courseCode, QString("K1"));
    QCOMPARE(result.answers, QString("1A;2B"));
    QVERIFY(result.ownStarts);
    QCOMPARE(result.sittings, QStringList{tries[0].record.time});
    QCOMPARE(told.lines(), (QStringList{"start 31", QString("result 31 score 40 course STORED-K1 for %1")
                                                        .arg(byReplay ? "the replay" : "7")}));
}

// A write that meets the database away is kept and told so; the replay
// stores it, once, when the database is back.
void TestTerminalWrites::keptWhileTheDatabaseIsAway()
{
    const auto replayDb = std::make_shared<MySqlConnectionClient>();
    FakeDatabase database;
    TerminalWrites writes(*DatabaseStatus::instance(), [replayDb]() { return replayDb; }, database.store());
    Told told(writes);
    QVERIFY(writes.openJournal(m_dir->filePath("terminal_journal.txt")));
    database.setDown(true);
    DatabaseStatus::instance()->reportLost();

    // The caller tries nothing while the database is away: no session.
    const quint64 token = writes.startArrived(TERMINAL, ENTRY, admitted());
    writes.handlerStarting(TERMINAL, token);
    writes.storeStart(Connection(), TERMINAL, ENTRY, admitted());
    QCOMPARE(told.lines(), QStringList{"kept"});
    writes.startReplay();
    QTRY_VERIFY_WITH_TIMEOUT(!database.tries().isEmpty(), WAIT_MS);
    QCOMPARE(writes.pendingWrites(), 1);
    QVERIFY(DatabaseStatus::instance()->isAway());

    database.setDown(false);
    // As a statement that succeeds elsewhere: the replay is woken.
    DatabaseStatus::instance()->reportFound();
    QTRY_COMPARE_WITH_TIMEOUT(writes.pendingWrites(), 0, WAIT_MS);
    writes.stopReplay();
    QCOMPARE(database.stored().size(), 1);
    QCOMPARE(told.lines().count("start 31"), 1);
    QVERIFY(!DatabaseStatus::instance()->isAway());
}

// Seventeen starts of one entry, a second apart, kept while the database is
// away, then the result: the database takes the first start and refuses the
// others (the entry is in the examination); the result still names the
// sitting the first one began, past the bound on the sittings it keeps.
void TestTerminalWrites::seventeenStartsKeepTheSittingTaken()
{
    const auto replayDb = std::make_shared<MySqlConnectionClient>();
    std::mutex lock;
    QString taken;
    QList<Record> results;
    TerminalWrites writes(*DatabaseStatus::instance(), [replayDb]() { return replayDb; },
                          [&](MySqlConnectionClient *, const Record &record) {
                              const std::lock_guard<std::mutex> locker(lock);
                              if (record.kind == Record::Result) {
                                  results << record;
                                  return TerminalWrites::Written(Outcome::Stored, record.courseCode);
                              }
                              if (taken.isEmpty()) {
                                  taken = record.time;
                                  return TerminalWrites::Written(Outcome::Stored, QString());
                              }
                              TerminalWrites::Written repeated(Outcome::Refused, QString());
                              repeated.repeated = true;
                              return repeated;
                          });
    QDateTime clock(QDate(2026, 1, 2), QTime(8, 0, 0));
    writes.setClock([&clock]() {
        clock = clock.addSecs(1);
        return clock.toString("yyyy-MM-dd hh:mm:ss");
    });
    QVERIFY(writes.openJournal(m_dir->filePath("terminal_journal.txt")));
    DatabaseStatus::instance()->reportLost();
    for (int start = 0; start < TerminalWrites::MAX_SITTINGS + 1; ++start) {
        const quint64 token = writes.startArrived(TERMINAL, ENTRY, admitted());
        writes.handlerStarting(TERMINAL, token);
        writes.storeStart(Connection(), TERMINAL, ENTRY, admitted());
    }
    const quint64 token = writes.resultArrived(TERMINAL, sent(40), admitted());
    writes.handlerStarting(TERMINAL, token);
    writes.storeResult(Connection(), TERMINAL, sent(40), admitted());

    DatabaseStatus::instance()->reportFound();
    writes.startReplay();
    QTRY_COMPARE_WITH_TIMEOUT(writes.pendingWrites(), 0, WAIT_MS);
    writes.stopReplay();
    const std::lock_guard<std::mutex> locker(lock);
    QCOMPARE(taken, QString("2026-01-02 08:00:01"));
    QCOMPARE(results.size(), 1);
    QVERIFY(results[0].ownStarts);
    QCOMPARE(results[0].sittings.size(), TerminalWrites::MAX_SITTINGS);
    QCOMPARE(results[0].sittings.first(), taken);
}

void TestTerminalWrites::resetTakesItsPlace_data()
{
    QTest::addColumn<bool>("earlierKept");
    QTest::newRow("nothing of the entry kept") << false;
    QTest::newRow("a start kept before it") << true;
}

// A reset takes its place among the writes of its entry: those after it wait
// until the database was tried for it, one kept before it goes first, and
// no store ever sees the reset.
void TestTerminalWrites::resetTakesItsPlace()
{
    QFETCH(bool, earlierKept);
    const auto terminalDb = std::make_shared<MySqlConnectionClient>();
    const auto replayDb = std::make_shared<MySqlConnectionClient>();
    FakeDatabase database;
    TerminalWrites writes(*DatabaseStatus::instance(), [replayDb]() { return replayDb; }, database.store());
    QVERIFY(writes.openJournal(m_dir->filePath("terminal_journal.txt")));
    writes.startReplay();
    if (earlierKept) {
        const quint64 token = writes.startArrived(TERMINAL, ENTRY, admitted());
        writes.handlerStarting(TERMINAL, token);
        // No session: the replay's.
        database.setDown(true);
        writes.storeStart(Connection(), TERMINAL, ENTRY, admitted());
        QTRY_VERIFY_WITH_TIMEOUT(!database.tries().isEmpty(), WAIT_MS);
    }

    const qint64 reset = writes.resetMade(ENTRY, QStringLiteral("02/01/2026 08:10:00"));
    QVERIFY(reset > 0);
    const quint64 token = writes.startArrived(TERMINAL + 1, ENTRY, admitted());
    writes.handlerStarting(TERMINAL + 1, token);
    writes.storeStart(terminalDb, TERMINAL + 1, ENTRY, admitted());
    // Behind the reset, which is still held: not tried.
    const int triedBefore = database.tries().size();
    QCOMPARE(writes.pendingWrites(), earlierKept ? 3 : 2);

    database.setDown(false);
    DatabaseStatus::instance()->reportFound();
    writes.resetDone(reset);
    QTRY_COMPARE_WITH_TIMEOUT(writes.pendingWrites(), 0, WAIT_MS);
    writes.stopReplay();
    const QList<FakeDatabase::Try> tries = database.tries();
    QCOMPARE(tries.size(), triedBefore + (earlierKept ? 2 : 1));
    for (const FakeDatabase::Try &attempt : tries)
        QCOMPARE(attempt.record.kind, Record::Start);
    // In their order: the one kept before the reset first.
    QCOMPARE(tries.last().record.connection, TERMINAL + 1);
    if (earlierKept)
        QCOMPARE(tries[tries.size() - 2].record.connection, TERMINAL);
}

ORV_TEST_MAIN_CORE(TestTerminalWrites)
#include "tst_terminalwrites.moc"
