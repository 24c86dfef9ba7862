// The journal of the terminals' writes as the file a restart finds: what it
// still holds, in order and under the numbers it had, whatever a killed
// process left at its end; one sync for a batch of records; the file
// compacted under traffic, never renumbered; what it does when the file
// cannot be written, replaced, opened or read; and one connection's share.

#include "server/business/terminaljournal.h"
#include "tests/support/testmain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using Record = TerminalJournal::Record;

// The process may write no file past `bytes` while it lives (EFBIG, as a
// full disk gives ENOSPC; permission bits do not stop root).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
};

Record start(int entryId)
{
    Record record;
    record.entryId = entryId;
    record.time = "2026-01-02 08:00:00";
    return record;
}

// A result whose answers are `bytes` long and begin with its entry.
Record result(int entryId, int bytes, quint64 connection = TerminalJournal::NO_CONNECTION,
              const QString &address = QString())
{
    Record record;
    record.kind = Record::Result;
    record.entryId = entryId;
    record.courseCode = "C1";
    record.time = "2026-01-02 08:20:00";
    record.answers = QString::number(entryId).leftJustified(bytes, 'A');
    record.connection = connection;
    record.address = address;
    return record;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), qint64(bytes.size()));
}

// The numbers of the file's record lines.
QSet<qint64> recordNumbers(const QByteArray &file)
{
    QSet<qint64> numbers;
    for (const QByteArray &line : file.split('\n')) {
        if (!line.isEmpty() && !line.endsWith("\tDONE"))
            numbers.insert(line.left(line.indexOf('\t')).toLongLong());
    }
    return numbers;
}

} // namespace

class TestTerminalJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void reopened_data();
    void reopened();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void laterWriteOfAnEntryWaits();
    void keptForItsHandler();
    void oneSyncForABatch();
    void compactedKeepingNumbers();
    void failedCompactionKeepsTheFile();
    void renumberedOnlyIntoAFileWritten();
    void failedAppendLeavesNothingBehind_data();
    void failedAppendLeavesNothingBehind();
    void keptOutAtStart_data();
    void keptOutAtStart();
    void unreadableFileSetAside();
    void onlyTheTemporaryRemoved();
    void connectionShareBounded();
    void addressShareBounded();
    void claimsAddressesInTurn();
    void concurrentTraffic();

private:
    // "number:S|R:entry" of each record still to be stored, claiming them.
    static QString pendingOf(TerminalJournal &journal);
};

void TestTerminalJournal::initTestCase()
{
    // This process is the program here: a file-size limit fails the write.
    std::signal(SIGXFSZ, SIG_IGN);
}

QString TestTerminalJournal::pendingOf(TerminalJournal &journal)
{
    QStringList shown;
    for (const Record &record : journal.claimPending())
        shown << QString("%1:%2:%3")
                     .arg(record.number)
                     .arg(record.kind == Record::Start ? "S" : record.kind == Record::Result ? "R" : "X")
                     .arg(record.entryId);
    return shown.join(' ');
}

void TestTerminalJournal::reopened_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<qint64>("next");
    const QByteArray start = "1\tSTART\t7\t2026-01-02 08:00:00\n";
    const QByteArray result = "2\tRESULT\t7\tC1\t2026-01-02 08:20:00\t40\t35\t1\t1A;2B\n";
    QTest::newRow("both kept") << start + result << "1:S:7 2:R:7" << qint64(3);
    QTest::newRow("start done") << start + result + "1\tDONE\n" << "2:R:7" << qint64(3);
    QTest::newRow("all done") << start + result + "2\tDONE\n1\tDONE\n" << "" << qint64(3);
    QTest::newRow("numbers with gaps") << QByteArray("5\tSTART\t7\tt\n9\tSTART\t8\tt\n5\tDONE\n12\tSTART\t9\tt\n")
                                       << "9:S:8 12:S:9" << qint64(13);
    // A process killed while writing leaves a line without its end.
    QTest::newRow("torn last line") << start + result.left(20) << "1:S:7" << qint64(2);
    QTest::newRow("torn done") << start + "1\tDO" << "1:S:7" << qint64(2);
    QTest::newRow("not a record") << start + "garbage\n" + result << "1:S:7 2:R:7" << qint64(3);
    QTest::newRow("result short of a field") << start + "2\tRESULT\t7\tC1\t2026-01-02 08:20:00\t40\t35\t1\n"
                                             << "1:S:7" << qint64(2);
    QTest::newRow("result with a field too many")
        << start + "2\tRESULT\t7\tC1\t2026-01-02 08:20:00\t40\t35\t1\t1A\ts\t127.0.0.2\tx\n" << "1:S:7"
        << qint64(2);
    // Its terminal's address after the start's time, and after a result's
    // sittings ("-": its connection began none); a reset with its stamp.
    QTest::newRow("addresses and a reset")
        << QByteArray("1\tSTART\t7\t2026-01-02 08:00:00\t127.0.0.2\n"
                      "2\tRESET\t7\t02/01/2026 08:10:00\n"
                      "3\tRESULT\t7\tC1\t2026-01-02 08:20:00\t40\t35\t1\t1A\t-\t127.0.0.2\n")
        << "1:S:7 2:X:7 3:R:7" << qint64(4);
    QTest::newRow("reset with a field too many") << start + "2\tRESET\t7\t02/01/2026 08:10:00\tx\n" << "1:S:7"
                                                 << qint64(2);
    QByteArray crlf = start + result + "1\tDONE\n";
    crlf.replace("\n", "\r\n");
    QTest::newRow("CR LF lines") << crlf << "2:R:7" << qint64(3);
    // The next numbers would pass 2^63 and wrap negative.
    QTest::newRow("numbered near 2^63") << start + "9223372036854775806\tSTART\t8\tt\n" + result << "1:S:7 2:R:7"
                                        << qint64(3);
    QTest::newRow("done near 2^63") << start + "9223372036854775807\tDONE\n" << "1:S:7" << qint64(2);
    QTest::newRow("past 2^63") << start + "9223372036854775808\tSTART\t8\tt\n" << "1:S:7" << qint64(2);
    // Read, but the numbers to come would soon pass what is read back: the
    // records are numbered anew, in order.
    QTest::newRow("largest number") << QByteArray("1000000000000000\tSTART\t8\tt\n999999999999999\tSTART\t9\tt\n"
                                                  "1000000000000001\tSTART\t10\tt\n")
                                    << "1:S:9 2:S:8" << qint64(3);
    QTest::newRow("zero and negative") << QByteArray("0\tSTART\t8\tt\n-3\tSTART\t9\tt\n") + start << "1:S:7"
                                       << qint64(2);
    QTest::newRow("empty") << QByteArray() << "" << qint64(1);
    const QByteArray longLine(JournalFile::MAX_LINE_BYTES + 10, '9');
    QTest::newRow("line longer than any record") << start + longLine + "\n" + result << "1:S:7 2:R:7" << qint64(3);
    QTest::newRow("torn line longer than any record") << start + longLine << "1:S:7" << qint64(2);
}

void TestTerminalJournal::reopened()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, pending);
    QFETCH(qint64, next);
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    writeFile(path, file);

    {
        TerminalJournal journal;
        QVERIFY(journal.open(path));
        QCOMPARE(pendingOf(journal), pending);
    }
    // Whole lines only are left: the next record starts a line.
    const QByteArray kept = readFile(path);
    QVERIFY(kept.isEmpty() || kept.endsWith('\n'));

    TerminalJournal again;
    QVERIFY(again.open(path));
    QCOMPARE(pendingOf(again), pending);
    Record record = start(99);
    QCOMPARE(again.append(record, false).number, next);
}

void TestTerminalJournal::textsRoundTrip_data()
{
    QTest::addColumn<bool>("ownStarts");
    QTest::addColumn<QStringList>("sittings");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("fields");
    // The form an older version writes and reads.
    QTest::newRow("no start of its connection") << false << QStringList() << QString() << 9;
    QTest::newRow("one sitting") << true << QStringList{"2026-01-02 08:00:05"} << QString() << 10;
    // Sent twice while the database was away: which one it took is known
    // only when they are stored.
    QTest::newRow("two sittings") << true << QStringList{"2026-01-02 08:00:05", "2026-01-02 08:00:09"} << QString()
                                  << 10;
    // Its connection's starts were all refused.
    QTest::newRow("no sitting left") << true << QStringList() << QString() << 10;
    // With the address its terminal sent from.
    QTest::newRow("reconnected, with its address") << false << QStringList() << "127.0.0.2" << 11;
    QTest::newRow("no sitting left, with its address") << true << QStringList() << "::1" << 11;
    QTest::newRow("one sitting, with its address") << true << QStringList{"2026-01-02 08:00:05"} << "10.0.0.7" << 11;
}

void TestTerminalJournal::textsRoundTrip()
{
    QFETCH(bool, ownStarts);
    QFETCH(QStringList, sittings);
    QFETCH(QString, address);
    QFETCH(int, fields);
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    Record record;
    record.kind = Record::Result;
    record.entryId = 3;
    record.courseCode = "K 1\tà";
    record.time = "2026-01-02 08:20:00";
    record.score = -1;
    record.passMark = 35;
    record.answers = "1A;2B\n3%C\r";
    record.ownStarts = ownStarts;
    record.sittings = sittings;
    record.address = address;
    {
        TerminalJournal journal;
        QVERIFY(journal.open(path));
        const TerminalJournal::Appended appended = journal.append(record, true);
        QCOMPARE(appended.number, qint64(1));
        QVERIFY(appended.claimed);
        QVERIFY(appended.onDisk);
        QVERIFY(!appended.becameUnwritable);
        QVERIFY(!appended.refused);
    }
    const QByteArray line = readFile(path);
    // One line, readable.
    QCOMPARE(line.count('\n'), 1);
    QCOMPARE(line.split('\t').size(), fields);
    TerminalJournal journal;
    QVERIFY(journal.open(path));
    const QList<Record> pending = journal.claimPending();
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending[0].courseCode, record.courseCode);
    QCOMPARE(pending[0].answers, record.answers);
    QCOMPARE(pending[0].time, record.time);
    QCOMPARE(pending[0].score, -1);
    QCOMPARE(pending[0].passMark, 35);
    QCOMPARE(pending[0].passed, false);
    QCOMPARE(pending[0].ownStarts, ownStarts);
    QCOMPARE(pending[0].sittings, sittings);
    QCOMPARE(pending[0].address, address);
}

void TestTerminalJournal::laterWriteOfAnEntryWaits()
{
    QTemporaryDir dir;
    TerminalJournal journal;
    QVERIFY(journal.open(dir.filePath("terminal_journal.txt")));
    Record first = start(5);
    const TerminalJournal::Appended held = journal.append(first, true);
    QVERIFY(held.claimed);
    Record later = start(5);
    later.kind = Record::Result;
    // Its start is still being tried: the result waits for it.
    QVERIFY(!journal.append(later, true).claimed);
    Record other = start(6);
    QVERIFY(journal.append(other, true).claimed);
    // Nor do the retries take it while the start is held elsewhere.
    QCOMPARE(journal.claimPending().size(), 0);
    journal.release(held.number);
    QCOMPARE(pendingOf(journal), QString("1:S:5 2:R:5"));
}

// What arrived waits for its handler: the retries leave it, and what came
// after it for its entry, until the handler claims it or will never come.
void TestTerminalJournal::keptForItsHandler()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    TerminalJournal journal;
    QVERIFY(journal.open(path));
    Record first = start(5);
    const qint64 started = journal.appendForHandler(first).number;
    Record finished = start(5);
    finished.kind = Record::Result;
    const qint64 resulted = journal.appendForHandler(finished).number;
    Record other = start(6);
    journal.append(other, false);
    Record dropped = start(7);
    const qint64 orphan = journal.appendForHandler(dropped).number;
    // On disk from the start: a kill loses none of them.
    QCOMPARE(readFile(path).count('\n'), 4);

    QCOMPARE(pendingOf(journal), QString("3:S:6"));
    journal.finish(3);
    QVERIFY(journal.claimForHandler(started));
    QCOMPARE(journal.record(started).entryId, 5);
    // Behind its entry's start, still being stored: the retries' in turn.
    QVERIFY(!journal.claimForHandler(resulted));
    // The connection of the third closed before its handler ran.
    journal.dropHandler(orphan);
    QCOMPARE(pendingOf(journal), QString("4:S:7"));
    journal.finish(orphan);
    journal.finish(started);
    QCOMPARE(pendingOf(journal), QString("2:R:5"));
    // Claimed once: a handler never takes what is done or taken.
    QVERIFY(!journal.claimForHandler(resulted));
    journal.release(resulted);
    journal.stop();

    // Read back, nothing waits for a handler of the process that wrote it.
    TerminalJournal again;
    QVERIFY(again.open(path));
    QCOMPARE(pendingOf(again), QString("2:R:5"));
}

// Fifty terminals' records at once: the first sync is held until all fifty
// wait, and then one more sync takes the rest. No appender returns before
// the sync of its own record.
void TestTerminalJournal::oneSyncForABatch()
{
    const int APPENDERS = 50;
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    std::mutex lock;
    QSet<qint64> synced;
    int syncs = 0;
    bool counting = false;
    bool allWaited = false;
    TerminalJournal *watched = nullptr;
    TerminalJournal journal([&](int fd) {
        std::unique_lock<std::mutex> locker(lock);
        if (!counting)
            return 0;
        if (syncs == 0) {
            locker.unlock();
            QDeadlineTimer deadline(60000);
            while (watched->waitingCount() < APPENDERS && !deadline.hasExpired())
                QThread::msleep(1);
            locker.lock();
            allWaited = watched->waitingCount() == APPENDERS;
        }
        const int error = ::fdatasync(fd) == 0 ? 0 : errno;
        // What the file holds now is on disk once this returns.
        synced += recordNumbers(readFile(path));
        ++syncs;
        return error;
    });
    watched = &journal;
    QVERIFY(journal.open(path));
    {
        const std::lock_guard<std::mutex> locker(lock);
        counting = true;
    }

    std::vector<std::thread> appenders;
    std::vector<TerminalJournal::Appended> appended(APPENDERS);
    std::vector<bool> syncedFirst(APPENDERS, false);
    for (int i = 0; i < APPENDERS; ++i) {
        appenders.emplace_back([&, i]() {
            Record record = result(i + 1, 40, quint64(i + 1));
            appended[size_t(i)] = journal.append(record, false);
            const std::lock_guard<std::mutex> locker(lock);
            syncedFirst[size_t(i)] = synced.contains(appended[size_t(i)].number);
        });
    }
    for (std::thread &appender : appenders)
        appender.join();
    QVERIFY(allWaited);
    QVERIFY2(syncs <= 2, qPrintable(QString::number(syncs)));
    for (int i = 0; i < APPENDERS; ++i) {
        QVERIFY(appended[size_t(i)].onDisk);
        QVERIFY2(syncedFirst[size_t(i)], qPrintable(QString("appender %1 returned before its sync").arg(i)));
    }
    QCOMPARE(recordNumbers(readFile(path)).size(), APPENDERS);
}

// Compacted while records are claimed and one waits for its handler: the
// numbers, and what each holds, stay.
void TestTerminalJournal::compactedKeepingNumbers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    const int answers = int(TerminalJournal::COMPACT_BYTES / 3);
    TerminalJournal journal;
    QVERIFY(journal.open(path));
    for (int entry = 1; entry <= 7; ++entry) {
        Record record = result(entry, answers);
        journal.append(record, false);
    }
    Record waiting = result(8, answers);
    QCOMPARE(journal.appendForHandler(waiting).number, qint64(8));
    const qint64 written = QFileInfo(path).size();
    const qint64 line = written / 8;
    QCOMPARE(journal.claimPending().size(), 7);
    for (qint64 number = 1; number <= 5; ++number)
        journal.finish(number);
    journal.writeKept();
    // At most the four records left when it was compacted, and their marks.
    QVERIFY2(QFileInfo(path).size() < 5 * line, qPrintable(QString::number(QFileInfo(path).size())));

    QVERIFY(journal.claimForHandler(8));
    QCOMPARE(journal.record(8).answers, waiting.answers);
    journal.release(6);
    journal.release(7);
    journal.release(8);
    const QList<Record> left = journal.claimPending();
    QCOMPARE(left.size(), 3);
    for (const Record &record : left)
        QCOMPARE(record.answers, result(record.entryId, answers).answers);
    Record next = start(9);
    QCOMPARE(journal.append(next, false).number, qint64(9));
    journal.stop();

    TerminalJournal again;
    QVERIFY(again.open(path));
    QCOMPARE(pendingOf(again), QString("6:R:6 7:R:7 8:R:8 9:S:9"));
}

void TestTerminalJournal::failedCompactionKeepsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    const QString kept = dir.filePath("kept");
    TerminalJournal journal;
    QVERIFY(journal.open(path));
    for (int entry = 1; entry <= 4; ++entry) {
        Record record = result(entry, int(TerminalJournal::COMPACT_BYTES / 3));
        journal.append(record, false);
    }
    // The journal's name now belongs to a folder: no new file can take its
    // place. The file in use stays reachable under another name.
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()), 0);
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir(dir.path()).mkpath("terminal_journal.txt/inside"));

    QCOMPARE(journal.claimPending().size(), 4);
    for (qint64 number = 1; number <= 3; ++number)
        journal.finish(number);
    journal.writeKept();
    // The file in use still takes the records, under their numbers.
    QVERIFY(!QFileInfo::exists(path + ".compacting"));
    journal.release(4);
    QCOMPARE(pendingOf(journal), QString("4:R:4"));
    journal.release(4);
    Record next = start(9);
    const TerminalJournal::Appended appended = journal.append(next, false);
    QCOMPARE(appended.number, qint64(5));
    QVERIFY(appended.onDisk);
    QVERIFY(!appended.becameUnwritable);
    QVERIFY(journal.isOpen());
    journal.stop();

    QVERIFY(QDir(path).removeRecursively());
    QVERIFY(QFile::rename(kept, path));
    TerminalJournal again;
    QVERIFY(again.open(path));
    QCOMPARE(pendingOf(again), QString("4:R:4 5:S:9"));
}

// Numbers past what the journal keeps are given anew only in a new file:
// while none can be written, what comes is kept in memory, never written
// after them under a number the next start would refuse.
void TestTerminalJournal::renumberedOnlyIntoAFileWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    const QByteArray old = "1000000000000000\tSTART\t8\tt\n";
    writeFile(path, old);
    TerminalJournal journal;
    {
        FileSizeLimit limit(8);
        QVERIFY(!journal.open(path));
        Record record = start(10);
        const TerminalJournal::Appended appended = journal.append(record, false);
        QCOMPARE(appended.number, qint64(2));
        QVERIFY(!appended.onDisk);
        QCOMPARE(readFile(path), old);
    }
    journal.writeKept();
    QVERIFY(journal.isOpen());
    QCOMPARE(readFile(path), QByteArray("1\tSTART\t8\tt\n2\tSTART\t10\t2026-01-02 08:00:00\n"));
    journal.stop();
    TerminalJournal again;
    QVERIFY(again.open(path));
    QCOMPARE(pendingOf(again), QString("1:S:8 2:S:10"));
}

void TestTerminalJournal::failedAppendLeavesNothingBehind_data()
{
    QTest::addColumn<int>("room");
    // The disk takes part of the line, or none of it.
    QTest::newRow("short write") << 10;
    QTest::newRow("nothing written") << 0;
}

void TestTerminalJournal::failedAppendLeavesNothingBehind()
{
    QFETCH(int, room);
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    TerminalJournal journal;
    QVERIFY(journal.open(path));
    Record first = start(1);
    QVERIFY(journal.append(first, false).onDisk);
    const QByteArray before = readFile(path);
    {
        FileSizeLimit limit(before.size() + room);
        Record second = start(2);
        TerminalJournal::Appended appended = journal.append(second, true);
        QCOMPARE(appended.number, qint64(2));
        QVERIFY(!appended.onDisk);
        QVERIFY(appended.becameUnwritable);
        QVERIFY(appended.claimed);
        // Told once for the event.
        Record third = start(3);
        appended = journal.append(third, false);
        QCOMPARE(appended.number, qint64(3));
        QVERIFY(!appended.onDisk);
        QVERIFY(!appended.becameUnwritable);
        QCOMPARE(readFile(path), before);
    }
    // Kept as any other record: the claimed one is held, the other is
    // given to the retries.
    QCOMPARE(journal.pendingCount(), 3);
    QCOMPARE(pendingOf(journal), QString("1:S:1 3:S:3"));
    journal.release(1);
    journal.release(3);
    // The file takes writes again: what memory kept reaches it, whole
    // lines only.
    journal.writeKept();
    QCOMPARE(readFile(path).count('\n'), 3);
    QVERIFY(readFile(path).endsWith('\n'));

    // The file takes records again.
    Record fourth = start(4);
    TerminalJournal::Appended appended = journal.append(fourth, false);
    QCOMPARE(appended.number, qint64(4));
    QVERIFY(appended.onDisk);
    QVERIFY(!appended.becameUnwritable);
    {
        FileSizeLimit limit(0);
        Record fifth = start(5);
        // A new event, told again.
        QVERIFY(journal.append(fifth, false).becameUnwritable);
    }
    journal.finish(5);
    journal.finish(2);
    journal.stop();

    TerminalJournal again;
    QVERIFY(again.open(path));
    QCOMPARE(pendingOf(again), QString("1:S:1 3:S:3 4:S:4"));
}

void TestTerminalJournal::keptOutAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keptOut");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<QString>("pending");
    const QString memory = QString::number(TerminalJournal::UNREAD_FILE_NUMBERS + 1);
    const QString memoryNext = QString::number(TerminalJournal::UNREAD_FILE_NUMBERS + 2);
    // Nothing was there to read: numbered from 1, in a file made later.
    QTest::newRow("no such folder") << "missing/terminal_journal.txt" << "missing folder" << qint64(1) << "2:S:2";
    // Something was there, not to be read: numbered above what it may hold.
    QTest::newRow("name taken by a folder") << "terminal_journal.txt" << "folder" << memory.toLongLong()
                                            << memoryNext + ":S:2";
    // A file there, unreadable at start, is read then and merged.
    QTest::newRow("file readable later") << "terminal_journal.txt" << "link" << memory.toLongLong()
                                         << "1:S:7 " + memoryNext + ":S:2";
}

void TestTerminalJournal::keptOutAtStart()
{
    QFETCH(QString, name);
    QFETCH(QString, keptOut);
    QFETCH(qint64, first);
    QFETCH(QString, pending);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString target = dir.filePath("elsewhere");
    if (keptOut == "folder")
        QVERIFY(QDir(dir.path()).mkpath(name + "/inside"));
    if (keptOut == "link") {
        QVERIFY(QDir(dir.path()).mkpath("elsewhere"));
        QVERIFY(QFile::link(target, path));
    }
    TerminalJournal journal;
    QVERIFY(!journal.open(path));
    QVERIFY(!journal.isOpen());
    Record record = start(1);
    TerminalJournal::Appended appended = journal.append(record, true);
    QCOMPARE(appended.number, first);
    QVERIFY(appended.claimed);
    QVERIFY(!appended.onDisk);
    QVERIFY(appended.becameUnwritable);
    Record second = start(2);
    appended = journal.append(second, false);
    QCOMPARE(appended.number, first + 1);
    QVERIFY(!appended.becameUnwritable);
    journal.finish(first);

    if (keptOut == "missing folder")
        QVERIFY(QDir(dir.path()).mkpath("missing"));
    if (keptOut == "folder")
        QVERIFY(QDir(path).removeRecursively());
    if (keptOut == "link") {
        QVERIFY(QDir(target).removeRecursively());
        writeFile(target, "1\tSTART\t7\tt\n");
    }
    // The writer's next try opens it, as its own rounds do every second.
    journal.writeKept();
    QVERIFY(journal.isOpen());
    QCOMPARE(recordNumbers(readFile(path)).contains(first + 1), true);
    QCOMPARE(pendingOf(journal), pending);
    journal.stop();

    TerminalJournal again;
    QVERIFY(again.open(path));
    QCOMPARE(pendingOf(again), pending);
}

void TestTerminalJournal::unreadableFileSetAside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    // A file whose read fails part way, as a failing disk's: this process's
    // memory, read from address 0.
    QVERIFY(QFile::link("/proc/self/mem", path));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("cannot be read whole.*set aside as"));
    TerminalJournal journal;
    QVERIFY(journal.open(path));
    const QStringList aside =
        QDir(dir.path()).entryList({"terminal_journal.txt.unreadable-*"}, QDir::Files | QDir::System);
    QCOMPARE(aside.size(), 1);
    // Kept as it was, under a name no start removes.
    QCOMPARE(QFileInfo(dir.filePath(aside[0])).symLinkTarget(), QString("/proc/self/mem"));
    QVERIFY(!QFileInfo(path).isSymLink());
    Record record = start(1);
    QVERIFY(journal.append(record, false).onDisk);
    journal.stop();
    TerminalJournal again;
    QVERIFY(again.open(path));
    QCOMPARE(pendingOf(again), QString("1:S:1"));
}

void TestTerminalJournal::onlyTheTemporaryRemoved()
{
    QTemporaryDir dir;
    // An operator's copies survive, whatever they are called.
    const QStringList others = {"terminal_journal.txt.backup", "terminal_journal.txt.bak",
                                "terminal_journal.txt.a1B2c3", "other.txt.compacting", "terminal_journal.txtx",
                                "orvserver.lock"};
    for (const QString &name : others + QStringList{"terminal_journal.txt.compacting"})
        writeFile(dir.filePath(name), "1\tSTART\t7\tt\n");
    TerminalJournal journal;
    QVERIFY(journal.open(dir.filePath("terminal_journal.txt")));
    QCOMPARE(journal.pendingCount(), 0);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList expected = others + QStringList{"terminal_journal.txt"};
    expected.sort();
    QCOMPARE(left, expected);
    for (const QString &name : others)
        QCOMPARE(readFile(dir.filePath(name)), QByteArray("1\tSTART\t7\tt\n"));
}

void TestTerminalJournal::connectionShareBounded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    TerminalJournal journal;
    QVERIFY(journal.open(path));
    const int answers = 600 * 1000;
    Record probe = result(1, answers, 1);
    const TerminalJournal::Appended first = journal.append(probe, false);
    QVERIFY(!first.refused);
    const qint64 line = QFileInfo(path).size();
    const int fits = int(TerminalJournal::MAX_CONNECTION_BYTES / line);
    for (int i = 1; i < fits; ++i) {
        Record record = result(1 + i, answers, 1);
        QVERIFY(!journal.append(record, false).refused);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("client 1 has .* connection is closed"));
    Record over = result(100, answers, 1);
    const TerminalJournal::Appended refused = journal.append(over, true);
    QVERIFY(refused.refused);
    QCOMPARE(refused.number, qint64(0));
    QVERIFY(!refused.claimed);
    QCOMPARE(journal.pendingCount(), fits);
    QCOMPARE(QFileInfo(path).size(), fits * line);

    // Others' share is their own, and records read back belong to nobody.
    Record other = result(200, answers, 2);
    QVERIFY(!journal.append(other, false).refused);
    Record unowned = result(300, answers);
    QVERIFY(!journal.append(unowned, false).refused);
    // Stored, its records leave the connection room again.
    journal.claimPending();
    journal.finish(first.number);
    Record again = result(101, answers, 1);
    QVERIFY(!journal.append(again, false).refused);

    // A line the next start would skip is never kept.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("client 3 has 0 bytes .* connection is closed"));
    Record tooLong = result(400, JournalFile::MAX_LINE_BYTES, 3);
    QVERIFY(journal.append(tooLong, false).refused);
}

// The connections of one terminal address share a bound of their own: a
// machine that opens many connections cannot fill the journal through them,
// and another address's records, and those without one, are kept as before.
void TestTerminalJournal::addressShareBounded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    TerminalJournal journal;
    QVERIFY(journal.open(path));
    const QString peer = QStringLiteral("127.0.0.2");
    const int answers = 600 * 1000;
    Record probe = result(1, answers, 1, peer);
    QVERIFY(!journal.append(probe, false).refused);
    const qint64 line = QFileInfo(path).size();
    const int fits = int(TerminalJournal::MAX_ADDRESS_BYTES / line);
    // Each connection well within its own share.
    const int perConnection = int(TerminalJournal::MAX_CONNECTION_BYTES / line) - 1;
    for (int i = 1; i < fits; ++i) {
        Record record = result(1 + i, answers, quint64(1 + i / perConnection), peer);
        QVERIFY2(!journal.append(record, false).refused, qPrintable(QString::number(i)));
    }
    const quint64 fresh = quint64(1 + fits / perConnection + 1);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("address 127.0.0.2 has \\d+ bytes .* client %1 sent .* "
                                                           "connection is closed$")
                                                .arg(fresh)));
    Record over = result(1000, answers, fresh, peer);
    QVERIFY(journal.append(over, false).refused);
    // Once a minute for the address: the next one is not logged.
    Record again = result(1001, answers, fresh + 1, peer);
    QVERIFY(journal.append(again, false).refused);
    QCOMPARE(journal.pendingCount(), fits);

    Record other = result(2000, answers, 500, QStringLiteral("127.0.0.1"));
    QVERIFY(!journal.append(other, false).refused);
    Record unowned = result(3000, answers);
    QVERIFY(!journal.append(unowned, false).refused);
}

// The replay's claims take terminal addresses in turn, in the order of
// each one's first record, so a machine's backlog holds another's record
// back by one turn; an entry's records still come in their order.
void TestTerminalJournal::claimsAddressesInTurn()
{
    QTemporaryDir dir;
    TerminalJournal journal;
    QVERIFY(journal.open(dir.filePath("terminal_journal.txt")));
    const QString peer = QStringLiteral("127.0.0.2");
    const QString genuine = QStringLiteral("127.0.0.1");
    // entry, address; numbered 1 to 7 as kept.
    const QVector<QPair<int, QString>> kept = {{1, peer},    {2, peer},     {3, peer},    {1, genuine},
                                               {5, genuine}, {6, QString()}, {7, genuine}};
    for (const auto &one : kept) {
        Record record = result(one.first, 10, 1, one.second);
        QVERIFY(!journal.append(record, false).refused);
    }
    const auto numbers = [](const QList<Record> &records) {
        QVector<qint64> list;
        for (const Record &record : records)
            list << record.number;
        return list;
    };
    TerminalJournal::Passed passed;
    // The peer's first, then the terminal's (entry 1 after the peer's of
    // it), then those without an address.
    QCOMPARE(numbers(journal.claimPending(4, &passed)), (QVector<qint64>{1, 4, 6, 2}));
    QCOMPARE(numbers(journal.claimPending(0, &passed)), (QVector<qint64>{5, 3, 7}));
    QVERIFY(journal.claimPending(0, &passed).isEmpty());
    const QList<Record> back = [&] {
        journal.release(2);
        journal.release(3);
        TerminalJournal::Passed fresh;
        return journal.claimPending(0, &fresh);
    }();
    QCOMPARE(numbers(back), (QVector<qint64>{2, 3}));
    QCOMPARE(back.first().address, peer);

    // A record whose entry waits for another address's earlier one is
    // passed over this time through, and taken the next.
    TerminalJournal second;
    QVERIFY(second.open(dir.filePath("second.txt")));
    for (const auto &one : QVector<QPair<int, QString>>{{5, genuine}, {6, peer}, {9, peer}, {9, genuine}}) {
        Record record = result(one.first, 10, 1, one.second);
        QVERIFY(!second.append(record, false).refused);
    }
    QCOMPARE(numbers(second.claimPending()), (QVector<qint64>{1, 2, 3}));
    for (qint64 number : {1, 2, 3})
        second.finish(number);
    QCOMPARE(numbers(second.claimPending()), QVector<qint64>{4});
}

// Terminals' receive threads keep records while the handler claims them in
// turn and the replay stores and gives back others, the file compacted
// again and again meanwhile: every record read back is the one kept under
// its number, and what is left is exactly what was not done.
void TestTerminalJournal::concurrentTraffic()
{
    const int APPENDERS = 4;
    const int EACH = 150;
    const int ANSWERS = 16 * 1024;
    const int KEPT_EVERY = 13;
    QTemporaryDir dir;
    const QString path = dir.filePath("terminal_journal.txt");
    // The order of things is under test here, not the disk.
    TerminalJournal journal([](int) { return 0; });
    QVERIFY(journal.open(path));

    std::mutex queueLock;
    std::condition_variable queued;
    std::deque<qint64> handlerQueue;
    std::atomic<int> appendersLeft{APPENDERS};
    std::atomic<bool> replayStops{false};
    std::atomic<int> wrong{0};
    const auto handle = [&](qint64 number) {
        // Kept for good every so often; done otherwise.
        if (number % KEPT_EVERY == 0)
            journal.release(number);
        else
            journal.finish(number);
    };
    const auto check = [&](const Record &record) {
        if (record.number == 0 || record.answers != result(record.entryId, ANSWERS).answers)
            ++wrong;
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < APPENDERS; ++t) {
        threads.emplace_back([&, t]() {
            for (int i = 0; i < EACH; ++i) {
                Record record = result(t * EACH + i + 1, ANSWERS, quint64(t));
                const qint64 number = journal.appendForHandler(record).number;
                {
                    const std::lock_guard<std::mutex> locker(queueLock);
                    handlerQueue.push_back(number);
                }
                queued.notify_one();
            }
            --appendersLeft;
            queued.notify_one();
        });
    }
    std::thread handler([&]() {
        for (;;) {
            qint64 number = 0;
            {
                std::unique_lock<std::mutex> locker(queueLock);
                queued.wait(locker, [&]() { return !handlerQueue.empty() || appendersLeft == 0; });
                if (handlerQueue.empty())
                    return;
                number = handlerQueue.front();
                handlerQueue.pop_front();
            }
            // Some connections close before their handler runs.
            if (number % 5 == 0) {
                journal.dropHandler(number);
                continue;
            }
            check(journal.record(number));
            if (journal.claimForHandler(number))
                handle(number);
        }
    });
    std::thread replay([&]() {
        while (!replayStops) {
            // As the replay's rounds go, a piece at a time.
            TerminalJournal::Passed passed;
            QList<Record> claimed;
            while (!(claimed = journal.claimPending(16, &passed)).isEmpty()) {
                for (const Record &record : claimed) {
                    check(record);
                    handle(record.number);
                }
            }
            QThread::msleep(2);
        }
    });
    for (std::thread &thread : threads)
        thread.join();
    handler.join();
    const int total = APPENDERS * EACH;
    const int kept = total / KEPT_EVERY;
    QDeadlineTimer deadline(120000);
    while (journal.pendingCount() > kept && !deadline.hasExpired())
        QThread::msleep(10);
    replayStops = true;
    replay.join();
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(journal.pendingCount(), kept);
    journal.stop();
    // Compacted under way: far less than the 9.6 MB written.
    QVERIFY2(QFileInfo(path).size() < 4 * TerminalJournal::COMPACT_BYTES,
             qPrintable(QString::number(QFileInfo(path).size())));

    TerminalJournal again;
    QVERIFY(again.open(path));
    QSet<qint64> left;
    for (const Record &record : again.claimPending()) {
        left.insert(record.number);
        check(record);
    }
    QSet<qint64> expected;
    for (qint64 number = KEPT_EVERY; number <= total; number += KEPT_EVERY)
        expected.insert(number);
    QCOMPARE(left, expected);
    QCOMPARE(wrong.load(), 0);
}

ORV_TEST_MAIN_CORE(TestTerminalJournal)
#include "tst_terminaljournal.moc"
