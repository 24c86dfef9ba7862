/*
 * Drives the real server process against a private MariaDB for suites that take the database, or
 * the path to it, away while terminals send. initTestCase starts the database, exports its address
 * and seeds the work folder once. init and cleanup run around each case: init starts the server if
 * it is not running and marks the log, and cleanup restores the database, row lock, lock-wait
 * timeout and, after a failure, the server and its routing. The remaining methods are terminal
 * steps and polling checks used by the cases. They fail through QTest macros, which return from
 * the step at once.
 */
#include "tests/support/outagefixture.h"

#include "connection/mysqlconnection.h"
#include "records/contestantresultinfo.h"
#include "server/business/resultchecksum.h"
#include "tests/support/loopbackproxy.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/terminalsteps.h"
#include "tests/support/testdb.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QThread>

namespace {

using Messages = TestTerminalMessages;

// Connection name under which holdRow registers its cloned session, so that releaseRow can remove
// it again.
const char *const ROW_HOLDER = "outage fixture row holder";

} // namespace

const char *const OutageFixture::TIME_FORMAT = "yyyy-MM-dd hh:mm:ss";

OutageFixture::OutageFixture(const QString &suite, int entries, const WorkFolder::Options &options)
    : m_suite(suite), m_entries(entries), m_options(options)
{
    m_options.auxReadOnly = false;
}

OutageFixture::~OutageFixture()
{
    tearDown();
}

void OutageFixture::initTestCase()
{
    QString error;
    // QVERIFY2 returns from the function on failure, so none of the later setup runs after a
    // failed start.
    QVERIFY2(m_database.start(&error), qPrintable(error));
    m_database.exportToEnvironment();
    m_folder.reset(new WorkFolder(m_suite, m_options));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));

    // Seeds province T1 and unit D1, which course C1 refers to.
    QVERIFY(ProvinceUnitRows::insert(m_folder->mainAdmin(), {{"T1", "Hà Nội"}}, {{"D1", "T1", "Trung tâm Một"}}));
    const QStringList seed = {
        "INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, TrungTam, TrangThai) VALUES "
        "('C1', 'Khóa một', 'D1', CURDATE(), 'Trung tâm Một', 2)",
        "INSERT INTO thisinh (IDThiSinh, HoTen, NgaySinh, SoCMT) VALUES (1, 'Nguyễn Văn A', '1990-05-17', '0123')",
    };
    for (const QString &statement : seed)
        QVERIFY2(TestDb::exec(m_folder->mainAdmin(), statement), qPrintable(statement.left(80)));
    QSqlQuery entry(m_folder->mainAdmin());
    // A single prepared statement is reused for every entry. All entries belong to candidate 1,
    // and entry i gets order number i, which admit() relies on when it compares entryId with the
    // order.
    QVERIFY(entry.prepare("INSERT INTO khoathi_thisinh (ID, IDKhoaHoc, IDThiSinh, SoBaoDanh, TrangThai, NoiDungSH, "
                          "LoaiBang, KetQuaSHLyThuyet) VALUES (:ID, 'C1', 1, :SoBaoDanh, 0, '1', 'B2', 'DAT')"));
    for (int id = 1; id <= m_entries; ++id) {
        entry.bindValue(":ID", id);
        entry.bindValue(":SoBaoDanh", QString::number(id));
        QVERIFY2(entry.exec(), qPrintable(entry.lastError().text()));
    }
}

void OutageFixture::cleanupTestCase()
{
    tearDown();
}

// Runs from both cleanupTestCase and the destructor, so every step tolerates a second call. The
// server is ended first, while the database is still up, and the held row's transaction is rolled
// back before the database stops.
void OutageFixture::tearDown()
{
    // Its standard input closed, the server ends as it would by hand.
    if (m_server) {
        m_server->closeWriteChannel();
        m_server->waitForFinished(10000);
    }
    m_server.reset();
    releaseRow();
    m_folder.reset();
    m_database.stop();
}

void OutageFixture::init()
{
    if (!m_database.isRunning())
        startDatabase();
    QFile log(m_folder->filePath("server.log"));
    // Records the log's current size, so that serverLog() shows only what this case produced.
    m_logMark = log.exists() ? log.size() : 0;
    // One server process carries over between cases. A new one starts only when none exists or the
    // last one has ended.
    if (!m_server || m_server->state() == QProcess::NotRunning)
        QVERIFY(startServer());
}

void OutageFixture::cleanup()
{
    // A failed case leaves the database as the next one expects it.
    const bool wasStopped = !m_database.isRunning();
    // The database comes back first, because releaseRow and applyLockWaitSeconds both need a live
    // session.
    if (wasStopped)
        startDatabase();
    releaseRow();
    if (m_lockWaitSeconds.isValid()) {
        applyLockWaitSeconds(m_lockWaitSeconds.toInt());
        // Cleared so that the next case's first setLockWaitSeconds reads the server's value
        // afresh.
        m_lockWaitSeconds = QVariant();
    }
    if (QTest::currentTestFailed()) {
        endServer();
        // Writes the database's own port back into the connection config after a failed case, in
        // case that case had routed it through a proxy.
        routeThrough(nullptr);
    } else if (wasStopped && m_server && m_server->state() == QProcess::Running) {
        waitUntilServerReadsDatabase();
    }
}

void OutageFixture::waitUntilServerReadsDatabase()
{
    TestTerminal terminal;
    connectTerminal(terminal);
    // The server looks for the database every 5 s while it takes it for
    // away.
    const QDeadlineTimer deadline(4 * STORED_WITHIN_MS);
    Messages::ContestNameFields names;
    QString error;
    do {
        QVERIFY2(TerminalSteps::requestContestNames(terminal, &names, &error), qPrintable(error));
        if (names.codes.contains("C1"))
            return;
        QThread::msleep(200);
    } while (!deadline.hasExpired());
    QFAIL("the server does not read the database again");
}

bool OutageFixture::startServer(const QProcessEnvironment &environment, qint64 fileSizeLimit)
{
    // The old process object is destroyed before the new one is made on the same log file.
    m_server.reset();
    m_server.reset(new ServerProcess(m_folder->filePath("server.log")));
    m_server->setFileSizeLimit(fileSizeLimit);
    m_server->setWorkingDirectory(m_folder->path());
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert("ORV_DB_IO_TIMEOUT_SECONDS", QString::number(IO_TIMEOUT_SECONDS));
    // The caller's variables are inserted last, so they override ORV_DB_IO_TIMEOUT_SECONDS and the
    // system environment.
    all.insert(environment);
    m_server->setProcessEnvironment(all);
    QByteArray output;
    if (!m_server->startUntilReady(ORV_HEADLESS_SERVER, &output)) {
        qWarning() << "the server did not start:" << output;
        return false;
    }
    return true;
}

void OutageFixture::endServer()
{
    if (m_server)
        m_server->endAsByHand(20000);
}

QByteArray OutageFixture::serverLog() const
{
    QFile log(m_folder->filePath("server.log"));
    if (!log.open(QIODevice::ReadOnly))
        return QByteArray();
    // Returns empty when the file is shorter than the mark.
    return log.readAll().mid(int(m_logMark));
}

bool OutageFixture::waitForLog(const QByteArray &part) const
{
    const QDeadlineTimer deadline(STORED_WITHIN_MS);
    while (!serverLog().contains(part)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void OutageFixture::routeThrough(const LoopbackProxy *proxy)
{
    const QString path = "config/connection_mysql.csv";
    QByteArray config = m_folder->readFile(path);
    const int at = config.indexOf("PORT_NUMBER:");
    QVERIFY(at >= 0);
    const int end = config.indexOf('\n', at);
    // Replaces the text from PORT_NUMBER: up to the end of its line. Any other lines of the config
    // stay as they were.
    config.replace(at, end - at, "PORT_NUMBER:" + QByteArray::number(proxy ? proxy->port() : m_database.port()));
    QVERIFY(m_folder->writeFile(path, config));
}

void OutageFixture::connectTerminal(TestTerminal &terminal)
{
    QVERIFY2(terminal.connectTo("127.0.0.1", m_folder->port()) && terminal.handshake(),
             qPrintable(terminal.errorString()));
}

void OutageFixture::admit(TestTerminal &terminal, int order, bool start, const QByteArray &course)
{
    connectTerminal(terminal);
    Messages::EnterResponseFields reply;
    QString error;
    // The order number is also the entry's number in the seeded data, so the reply must name entry
    // `order`.
    QVERIFY2(TerminalSteps::enter(terminal, course, QByteArray::number(order), &reply, &error), qPrintable(error));
    QCOMPARE(reply.status, 0);
    QCOMPARE(reply.entryId, order);
    if (start) {
        sendStart(terminal, order);
        sync(terminal);
        // sync() returns only after the server has handled the start message, so TrangThai can be
        // read right away.
        QCOMPARE(entryField(order, "TrangThai").toInt(), 1);
    }
}

void OutageFixture::sendStart(TestTerminal &terminal, int id)
{
    QVERIFY2(terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(false, id, false)),
             qPrintable(terminal.errorString()));
}

void OutageFixture::sendResult(TestTerminal &terminal, int id, int score, const QByteArray &course,
                               const QByteArray &answers)
{
    QVERIFY2(terminal.sendEncrypted(Messages::EncryptedContestResult,
                                    Messages::contestResult(score, 35, score >= 35, id, course, answers)),
             qPrintable(terminal.errorString()));
}

void OutageFixture::reset(int id)
{
    MySqlConnection connection;
    openMain(connection, "operator");
    QVERIFY(connection.resetContestantResult(id, "C1", "Máy hỏng"));
}

void OutageFixture::sync(TestTerminal &terminal)
{
    Messages::ContestNameFields names;
    QString error;
    QVERIFY2(TerminalSteps::requestContestNames(terminal, &names, &error), qPrintable(error));
}

void OutageFixture::stopDatabase()
{
    QVERIFY(m_database.stop());
}

void OutageFixture::startDatabase()
{
    QString error;
    QVERIFY2(m_database.start(&error), qPrintable(error));
}

void OutageFixture::openMain(MySqlConnection &connection, const QString &name)
{
    const TestDb::Server server = TestDb::server();
    const QSqlError error = connection.initDatabase(name, server.host, server.port, m_folder->mainDbName(),
                                                    server.user, server.password);
    QVERIFY2(!error.isValid(), qPrintable(error.text()));
}

QSqlDatabase OutageFixture::admin()
{
    QSqlDatabase db = m_folder->mainAdmin();
    QSqlQuery probe(db);
    // A stopped database ends the session, but the handle still reports it as open. A failed probe
    // is how a dead session is detected before the connection is reopened.
    if (!probe.exec("SELECT 1")) {
        db.close();
        db.open();
    }
    return db;
}

QVariant OutageFixture::entryField(int id, const QString &column)
{
    // Column and id are formatted straight into the query and read through admin(), so each call
    // sees the current stored value.
    return TestDb::scalar(admin(), QString("SELECT %1 FROM khoathi_thisinh WHERE ID = %2").arg(column).arg(id));
}

bool OutageFixture::waitForState(int id, int state)
{
    const QDeadlineTimer deadline(STORED_WITHIN_MS);
    while (!deadline.hasExpired()) {
        if (entryField(id, "TrangThai").toInt() == state)
            return true;
        QThread::msleep(100);
    }
    return false;
}

void OutageFixture::verifyChecksum(int id)
{
    MySqlConnection connection;
    openMain(connection, "verify");
    // The checksum follows the stored result by a statement of its own.
    QString checksum;
    const QDeadlineTimer deadline(STORED_WITHIN_MS);
    while ((checksum = entryField(id, "CheckSumKQMP").toString()).isEmpty() && !deadline.hasExpired())
        QThread::msleep(100);
    QVERIFY2(!checksum.isEmpty(), qPrintable(QString("entry %1 has no checksum").arg(id)));
    const ContestantResultInfo stored = connection.getContestantResultInfo(id);
    // The checksum is checked against the stored result with today's date at midnight.
    QVERIFY(ResultChecksum::verify(checksum, stored, QDateTime(QDate::currentDate(), QTime(0, 0))));
}

QByteArray OutageFixture::journal() const
{
    QFile file(m_folder->filePath("terminal_journal.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool OutageFixture::waitForJournalDone()
{
    const QDeadlineTimer deadline(STORED_WITHIN_MS);
    while (!deadline.hasExpired()) {
        const QByteArray lines = journal();
        // Holds when the line count is twice the number of DONE lines, that is, each record line
        // has its DONE line. For example, three records with two done give 5 against 4, so the
        // wait goes on. A missing or empty journal counts as done.
        if (lines.count('\n') == 2 * lines.count("\tDONE\n"))
            return true;
        QThread::msleep(100);
    }
    return false;
}

void OutageFixture::holdRow(int id)
{
    // A separate session on the admin connection's settings. The FOR UPDATE lock it takes lasts
    // until its transaction is rolled back.
    m_rowHolder = QSqlDatabase::cloneDatabase(admin(), ROW_HOLDER);
    QVERIFY(m_rowHolder.open());
    QVERIFY(m_rowHolder.transaction());
    QSqlQuery hold(m_rowHolder);
    QVERIFY(hold.prepare("SELECT * FROM khoathi_thisinh WHERE ID = :ID FOR UPDATE"));
    hold.bindValue(":ID", id);
    QVERIFY2(hold.exec(), qPrintable(hold.lastError().text()));
}

void OutageFixture::releaseRow()
{
    if (!m_rowHolder.isValid())
        return;
    if (m_rowHolder.isOpen()) {
        m_rowHolder.rollback();
        m_rowHolder.close();
    }
    // The handle is dropped before removeDatabase, because Qt warns and keeps the connection while
    // a QSqlDatabase still refers to it.
    m_rowHolder = QSqlDatabase();
    QSqlDatabase::removeDatabase(ROW_HOLDER);
}

bool OutageFixture::waitForLockWait(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    // A do-while, so even a waitMs of zero checks once.
    do {
        // The waiting statement's session, as the server lists it (the
        // transactions' table leaves it out while it waits).
        if (TestDb::count(admin(), "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                   "INFO LIKE 'UPDATE khoathi_thisinh %' AND STATE = 'Searching rows for update'")
            > 0)
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

void OutageFixture::setLockWaitSeconds(int seconds)
{
    // Only the first call in a case saves the value, so later calls keep the server's original for
    // cleanup() to restore.
    if (!m_lockWaitSeconds.isValid())
        m_lockWaitSeconds = TestDb::scalar(admin(), "SELECT @@GLOBAL.innodb_lock_wait_timeout");
    QVERIFY(m_lockWaitSeconds.isValid());
    applyLockWaitSeconds(seconds);
}

void OutageFixture::applyLockWaitSeconds(int seconds)
{
    QSqlQuery set(admin());
    // A GLOBAL setting, so it affects only sessions opened afterwards.
    QVERIFY(set.prepare("SET GLOBAL innodb_lock_wait_timeout = :Seconds"));
    set.bindValue(":Seconds", seconds);
    QVERIFY2(set.exec(), qPrintable(set.lastError().text()));
}
