// The journal's file as the real process (the server without its window)
// lives it: killed as it keeps a terminals' record, every record kept before
// is stored after the restart; a journal past 2^31 bytes is read, never
// emptied; a journal kept out at start takes the writes kept meanwhile once
// it can; a file-size limit is a write error, not the program's end; and a
// connection that keeps more than its share is closed, the others' records
// still kept, and so is a machine whose connections together keep more than
// theirs, whose backlog then holds no other terminal's result back.

#include "tests/support/outagefixture.h"
#include "tests/support/terminalsteps.h"
#include "tests/support/testmain.h"
#include "tests/support/testterminal.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <signal.h>
#include <sys/resource.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Messages = TestTerminalMessages;

// The entries the cases use, each its own.
const int ENTRIES = 16;
// Terminals that send at once while a fault point waits for its record.
const int ROOM = 4;

int scoreOf(int entry)
{
    return 30 + entry;
}

// A start or a result in a journal's line: its kind and entry; false for a
// mark or a line that is no record.
bool recordOf(const QByteArray &line, QByteArray *kind, int *entry)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() < 3 || (fields[1] != "START" && fields[1] != "RESULT"))
        return false;
    *kind = fields[1];
    *entry = fields[2].toInt();
    return true;
}

} // namespace

class TestJournalFile : public OutageFixture
{
    Q_OBJECT

public:
    TestJournalFile() : OutageFixture("journalfile", ENTRIES) {}

private slots:
    void killedAsARecordIsKept_data();
    void killedAsARecordIsKept();
    void journalPast2GiB();
    void journalKeptOutAtStart();
    void fileSizeLimitCrossed();
    void connectionPastItsShareClosed();
    void addressPastItsShareClosed();

private:
    // Every start and result of `journal` is in the database, a result with
    // its score and a checksum that verifies.
    void verifyStored(const QByteArray &journal);
};

void TestJournalFile::verifyStored(const QByteArray &journal)
{
    for (const QByteArray &line : journal.split('\n')) {
        QByteArray kind;
        int entry = 0;
        if (!recordOf(line, &kind, &entry))
            continue;
        if (kind == "START") {
            const QDeadlineTimer deadline(STORED_WITHIN_MS);
            while (entryField(entry, "TrangThai").toInt() == 0 && !deadline.hasExpired())
                QThread::msleep(100);
            QVERIFY2(entryField(entry, "TrangThai").toInt() != 0, qPrintable("start of entry " + QString::number(entry)));
        } else {
            QVERIFY2(waitForState(entry, 2), qPrintable("result of entry " + QString::number(entry)));
            QCOMPARE(entryField(entry, "DiemMoPhong").toInt(), scoreOf(entry));
            verifyChecksum(entry);
        }
    }
}

void TestJournalFile::killedAsARecordIsKept_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("first");
    // Nothing of the n-th record is queued yet (five came before it, a
    // result among them: its start was handled); the n-th record is synced,
    // its message not queued yet.
    QTest::newRow("killed as the 6th is queued") << "kill-before@TerminalJournal::append#6" << 1;
    QTest::newRow("killed once the 3rd is synced") << "kill-after@TerminalJournal::append#3" << 1 + ROOM;
}

// A room's terminals each send their start and result, each write followed
// by a request whose answer says it was handled: what was answered before the
// kill, and whatever the journal's file holds, is stored after the restart.
void TestJournalFile::killedAsARecordIsKept()
{
    QFETCH(QString, fault);
    QFETCH(int, first);
    endServer();
    QProcessEnvironment environment;
    environment.insert("ORV_FAULT_POINT", fault);
    QVERIFY(startServer(environment));
    std::vector<std::unique_ptr<TestTerminal>> room;
    for (int i = 0; i < ROOM; ++i) {
        room.emplace_back(new TestTerminal);
        admit(*room.back(), first + i, false);
    }

    std::mutex lock;
    // "START <entry>" and "RESULT <entry>" of the writes whose handler ran.
    QStringList handled;
    std::vector<std::thread> threads;
    for (int i = 0; i < ROOM; ++i) {
        threads.emplace_back([&, i]() {
            TestTerminal &terminal = *room[size_t(i)];
            const int entry = first + i;
            Messages::ContestNameFields names;
            QString error;
            if (!terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(false, entry, false))
                || !TerminalSteps::requestContestNames(terminal, &names, &error, 10000))
                return;
            {
                const std::lock_guard<std::mutex> locker(lock);
                handled << "START " + QString::number(entry);
            }
            if (!terminal.sendEncrypted(Messages::EncryptedContestResult,
                                        Messages::contestResult(scoreOf(entry), 35, true, entry, "C1", "1A;2B"))
                || !TerminalSteps::requestContestNames(terminal, &names, &error, 10000))
                return;
            const std::lock_guard<std::mutex> locker(lock);
            handled << "RESULT " + QString::number(entry);
        });
    }
    QVERIFY(m_server->waitForFinished(20000));
    QCOMPARE(m_server->exitStatus(), QProcess::CrashExit);
    QCOMPARE(m_server->exitCode(), int(SIGKILL));
    // Each finds its connection gone.
    for (std::thread &thread : threads)
        thread.join();
    const QByteArray kept = journal();
    QVERIFY2(kept.contains("\tSTART\t"), kept.constData());

    QVERIFY(startServer());
    verifyStored(kept);
    for (const QString &write : handled) {
        const int entry = write.section(' ', 1).toInt();
        QVERIFY2(entryField(entry, "TrangThai").toInt() >= (write.startsWith("RESULT") ? 2 : 1), qPrintable(write));
    }
    QVERIFY(waitForJournalDone());
}

// Read line by line: a hole of 2 GiB (a line far longer than any record)
// is skipped, the result after it stored; the file is compacted, never
// emptied.
void TestJournalFile::journalPast2GiB()
{
    const int entry = 9;
    TestTerminal terminal;
    admit(terminal, entry, true);
    terminal.close();
    endServer();
    const QByteArray now = QDateTime::currentDateTime().toString(TIME_FORMAT).toUtf8();
    const QByteArray result = "7\tRESULT\t" + QByteArray::number(entry) + "\tC1\t" + now + "\t"
                              + QByteArray::number(scoreOf(entry)) + "\t35\t1\t1A;2B\n";
    {
        QFile file(m_folder->filePath("terminal_journal.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("1\tSTART\t1\t2026-01-02 08:00:00\n1\tDONE\n") > 0);
        // Sparse: the hole takes no room on the disk.
        QVERIFY(file.resize((qint64(1) << 31) + 100));
        QVERIFY(file.seek(file.size()));
        QVERIFY(file.write("\n" + result) > 0);
    }
    QVERIFY(startServer());
    QVERIFY(waitForState(entry, 2));
    QCOMPARE(entryField(entry, "DiemMoPhong").toInt(), scoreOf(entry));
    verifyChecksum(entry);
    QVERIFY(waitForJournalDone());
    QVERIFY(journal().startsWith(result));
    QVERIFY2(serverLog().contains("longer than any record: it is skipped unread"), serverLog().constData());
}

// A folder of the journal's name: the writes are kept in memory, said at
// critical level; once it is gone the writer makes the journal and writes
// them, and a kill loses none.
void TestJournalFile::journalKeptOutAtStart()
{
    const int entry = 10;
    endServer();
    QVERIFY(QFile::remove(m_folder->filePath("terminal_journal.txt")));
    QVERIFY(QDir(m_folder->path()).mkpath("terminal_journal.txt/inside"));
    QVERIFY(startServer());
    QVERIFY2(serverLog().contains("cannot be read now"), serverLog().constData());
    TestTerminal terminal;
    admit(terminal, entry, true);
    stopDatabase();
    sendResult(terminal, entry, scoreOf(entry));
    sync(terminal);
    QVERIFY2(serverLog().contains("is kept in memory only"), serverLog().constData());

    QVERIFY(QDir(m_folder->filePath("terminal_journal.txt")).removeRecursively());
    const QByteArray record = "\tRESULT\t" + QByteArray::number(entry) + "\tC1\t";
    const QDeadlineTimer deadline(STORED_WITHIN_MS);
    while (!journal().contains(record) && !deadline.hasExpired())
        QThread::msleep(50);
    QVERIFY2(journal().contains(record), serverLog().constData());

    ::kill(pid_t(m_server->processId()), SIGKILL);
    QVERIFY(m_server->waitForFinished(10000));
    terminal.close();
    startDatabase();
    QVERIFY(startServer());
    QVERIFY(waitForState(entry, 2));
    QCOMPARE(entryField(entry, "DiemMoPhong").toInt(), scoreOf(entry));
    verifyChecksum(entry);
}

// A write that crosses the limit part way: the program lives (SIGXFSZ is
// its to ignore, the harness leaves it as it is), says it once, leaves no
// part of a line in the file, and stores the results once the database is
// back.
void TestJournalFile::fileSizeLimitCrossed()
{
    const int entries[] = {11, 12};
    TestTerminal terminals[2];
    for (int i = 0; i < 2; ++i)
        admit(terminals[i], entries[i], true);
    stopDatabase();
    // The starts' marks are in: nothing more is to be written.
    QVERIFY(waitForJournalDone());
    const QByteArray before = journal();
    const rlimit limit = {rlim_t(before.size() + 10), RLIM_INFINITY};
    QCOMPARE(::prlimit(pid_t(m_server->processId()), RLIMIT_FSIZE, &limit, nullptr), 0);
    for (int i = 0; i < 2; ++i) {
        sendResult(terminals[i], entries[i], scoreOf(entries[i]));
        sync(terminals[i]);
    }
    QCOMPARE(m_server->state(), QProcess::Running);
    QCOMPARE(journal(), before);
    QCOMPARE(serverLog().count("cannot be written: File too large"), 1);

    startDatabase();
    for (const int entry : entries) {
        QVERIFY(waitForState(entry, 2));
        QCOMPARE(entryField(entry, "DiemMoPhong").toInt(), scoreOf(entry));
        verifyChecksum(entry);
    }
    endServer();
    QCOMPARE(m_server->exitStatus(), QProcess::NormalExit);
}

// A peer that sends one large result after another while the database is
// away: closed once it would keep more than its share, with one warning;
// another terminal's result is kept and stored all the same.
void TestJournalFile::connectionPastItsShareClosed()
{
    const int flooding = 13;
    const int genuine = 14;
    TestTerminal peer;
    TestTerminal terminal;
    admit(peer, flooding, true);
    admit(terminal, genuine, true);
    stopDatabase();
    // Bytes that are no UTF-8: each kept as U+FFFD, three escapes in the
    // journal's line.
    const QByteArray answers(60000, '\xff');
    int sent = 0;
    while (sent < 60
           && peer.sendEncrypted(Messages::EncryptedContestResult,
                                 Messages::contestResult(scoreOf(flooding), 35, true, flooding, "C1", answers)))
        ++sent;
    QVERIFY2(peer.waitForClosed(STORED_WITHIN_MS), qPrintable(peer.errorString()));
    // The program's standard error reaches its file through a pipe.
    QVERIFY(waitForLog("connection is closed"));
    QCOMPARE(serverLog().count("connection is closed"), 1);

    sendResult(terminal, genuine, scoreOf(genuine));
    sync(terminal);
    QVERIFY(journal().contains("\tRESULT\t" + QByteArray::number(genuine) + "\tC1\t"));
    startDatabase();
    QVERIFY(waitForState(genuine, 2));
    QCOMPARE(entryField(genuine, "DiemMoPhong").toInt(), scoreOf(genuine));
    verifyChecksum(genuine);
    // The peer's first result, kept before its connection passed its share.
    QVERIFY(waitForState(flooding, 2));
    QVERIFY(waitForJournalDone());
}

// A machine that spreads large results over many connections while the
// database is away: closed once its address would keep more than its share;
// a terminal from another address whose connection closes right after its
// result (so that the journal's replay stores it) has it stored in its
// turn, while most of the machine's records still wait.
void TestJournalFile::addressPastItsShareClosed()
{
    const int genuine = 15;
    // Entries that do not exist: each of the machine's records is refused,
    // with a line naming it, when the replay comes to it.
    const int firstMissing = 9001;
    TestTerminal terminal;
    admit(terminal, genuine, true);
    stopDatabase();
    // Results of some 200 KB in the journal's line: a connection keeps 21 of
    // them, the address 85.
    const QByteArray answers(60000, '\xff');
    const int connections = 6;
    const int perConnection = 15;
    std::vector<std::unique_ptr<TestTerminal>> peer;
    for (int c = 0; c < connections; ++c) {
        peer.emplace_back(new TestTerminal);
        peer.back()->setSourceAddress("127.0.0.2");
        connectTerminal(*peer.back());
        // The last ones fail once the program has closed the connection.
        for (int i = 0; i < perConnection; ++i)
            peer.back()->sendEncrypted(Messages::EncryptedContestResult,
                                       Messages::contestResult(40, 35, true, firstMissing + c * perConnection + i,
                                                               "C1", answers));
    }
    QVERIFY(waitForLog("address 127.0.0.2 has"));
    QCOMPARE(serverLog().count("address 127.0.0.2 has"), 1);
    const int kept = journal().count("\tRESULT\t9");
    QVERIFY2(kept >= 80, qPrintable(QString::number(kept)));
    // The machine goes (its handlers dropped): the replay stores what it
    // kept. Once the terminal is answered, the program has seen it go.
    for (auto &connection : peer)
        connection->abort();
    sync(terminal);

    sendResult(terminal, genuine, scoreOf(genuine));
    QTRY_VERIFY_WITH_TIMEOUT(journal().contains("\tRESULT\t" + QByteArray::number(genuine) + "\tC1\t"),
                             STORED_WITHIN_MS);
    terminal.close();
    startDatabase();
    QVERIFY(waitForState(genuine, 2));
    QCOMPARE(entryField(genuine, "DiemMoPhong").toInt(), scoreOf(genuine));
    verifyChecksum(genuine);
    QVERIFY(waitForJournalDone());
    // From the database's return on: the machine's records refused before
    // the terminal's result was stored (the one result the database takes).
    const QByteArray log = serverLog();
    const int back = log.lastIndexOf("could not be reached");
    const int storedAt = log.indexOf("update result success", back);
    QVERIFY(back >= 0 && storedAt >= 0);
    const int refusedBefore = log.mid(back, storedAt - back).count("there is no entry 9");
    QVERIFY2(refusedBefore <= 2, qPrintable(QStringLiteral("%1 of the machine's %2 records were refused before the "
                                                           "terminal's result was stored")
                                                .arg(refusedBefore)
                                                .arg(kept)));
}

ORV_TEST_MAIN_CORE(TestJournalFile)
#include "tst_journalfile.moc"
