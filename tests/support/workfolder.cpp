/*
 * Sets up a per-suite temporary folder holding config/ and videos/, two freshly recreated
 * databases and config files that point at them, then makes that folder the current directory.
 * prepare() runs the steps in order and stops at the first failure, leaving its message in
 * m_error; later steps, including the change of directory, are then skipped. The admin connections
 * are opened lazily through TestDb, and the destructor closes and removes them. freePort()
 * supplies both the server's listening port and, when the main database must be unreachable, a
 * port nobody listens on.
 */
#include "tests/support/workfolder.h"

#include "tests/support/testdb.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

WorkFolder::WorkFolder(const QString &suite) : WorkFolder(suite, Options()) {}

// m_previousDir is read before prepare() changes the current directory. m_dir is declared first,
// so the temporary folder already exists when prepare() runs.
WorkFolder::WorkFolder(const QString &suite, const Options &options)
    : m_previousDir(QDir::currentPath()), m_suite(suite), m_mainDb("orv_" + suite),
      m_auxDb("aux_" + suite), m_mainConnection("workfolder-main-" + suite),
      m_auxConnection("workfolder-aux-" + suite)
{
    prepare(options);
}

WorkFolder::~WorkFolder()
{
    // The previous directory is restored before members are destroyed, so the process is no longer
    // inside the folder when QTemporaryDir removes it.
    QDir::setCurrent(m_previousDir);
    for (const QString &name : {m_mainConnection, m_auxConnection}) {
        if (QSqlDatabase::contains(name)) {
            // database(name, false) fetches the connection without opening it. Closing it first
            // means no open handle remains when the name is removed.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

void WorkFolder::prepare(const Options &options)
{
    // Every failure below sets m_error and returns, so isValid() is false and the current
    // directory stays where it was.
    if (!m_dir.isValid()) {
        m_error = "cannot create a temporary folder: " + m_dir.errorString();
        return;
    }
    const QDir root(m_dir.path());
    if (!root.mkpath("config") || !root.mkpath("videos")) {
        m_error = "cannot create config/ and videos/ in " + m_dir.path();
        return;
    }

    const TestDb::Server server = TestDb::server();
    QString error;
    if (options.mainReachable) {
        if (!TestDb::recreateMain(m_mainDb, &error)) {
            m_error = error;
            return;
        }
    }
    if (!TestDb::recreate(m_auxDb, {TestDb::sourcePath("tests/fixtures/aux_schema.sql")}, &error)) {
        m_error = error;
        return;
    }
    QString auxUser = server.user;
    QString auxPassword = server.password;
    if (options.auxReadOnly) {
        // The account name keeps at most 60 characters of the suite; the password uses the whole
        // suite.
        auxUser = "ro_" + m_suite.left(60);
        auxPassword = "ro-" + m_suite;
        if (!TestDb::createReadOnlyUser(auxUser, auxPassword, m_auxDb)) {
            m_error = "cannot create the read-only account " + auxUser;
            return;
        }
    }

    m_port = freePort();
    // Without a reachable main database, a second free port is written instead, so connecting
    // fails. No main database is created in that case.
    const int mainPort = options.mainReachable ? server.port : freePort();
    // With autoPrint 2 and the other options at their defaults, this gives
    // "AUTO_PRINT:2\nAUTO_UPDATE_RESULT_OF_FRIEND_DB:120\nCHECK_PASSING_THEORY:0\n".
    const QByteArray runMode = "AUTO_PRINT:" + QByteArray::number(options.autoPrint)
        + "\nAUTO_UPDATE_RESULT_OF_FRIEND_DB:" + QByteArray::number(options.timeUpdateTheoryResult)
        + "\nCHECK_PASSING_THEORY:" + QByteArray(options.checkPassingTheory ? "1" : "0") + "\n";

    QFile ndsh(TestDb::sourcePath("workdir/config/NDSH.json"));
    QByteArray ndshBytes;
    // The source tree's NDSH.json is copied when it can be read; otherwise this built-in content
    // is written.
    if (ndsh.open(QIODevice::ReadOnly))
        ndshBytes = ndsh.readAll();
    else
        ndshBytes = "{\n    \"NOT_TEST_SIMULATION\": [5, 6, 7, 8],\n"
                    "    \"NOT_TEST_THEORY_RESULT\": [3],\n"
                    "    \"CONTEST_CONTENT_LIST\": [1, 2, 3, 4, 5, 6, 7, 8]\n}\n";

    // The && chain stops at the first file that cannot be written, and the files after it are not
    // created.
    const bool written =
        writeFile("config/connection_mysql.csv",
                  mysqlConfig(m_mainDb, mainPort, server.user, server.password))
        && writeFile("config/aux_connection_mysql.csv",
                     mysqlConfig(m_auxDb, server.port, auxUser, auxPassword))
        && writeFile("config/connection_tcp.csv", "SERVER:" + QByteArray::number(m_port))
        && writeFile("config/run_mode.csv", runMode)
        && writeFile("config/avatar_config.csv",
                     "IMPORT_AVATAR_FOLDER_ON:" + QByteArray::number(options.importAvatarFolderOn))
        && writeFile("config/NDSH.json", ndshBytes);
    if (!written) {
        m_error = "cannot write the config files in " + m_dir.path();
        return;
    }
    if (!QDir::setCurrent(m_dir.path()))
        m_error = "cannot enter " + m_dir.path();
}

QByteArray WorkFolder::mysqlConfig(const QString &dbName, int port, const QString &user,
                                   const QString &password)
{
    // An empty host in the test server's settings becomes loopback.
    const QString host = TestDb::server().host.isEmpty() ? "127.0.0.1" : TestDb::server().host;
    return QString("HOST_NAME:%1\nPORT_NUMBER:%2\nMYSQL_DB_NAME:%3\nMYSQL_USERNAME:%4\nMYSQL_PASS:%5\n")
        .arg(host)
        .arg(port)
        .arg(dbName, user, password)
        .toUtf8();
}

QString WorkFolder::path() const
{
    return m_dir.path();
}

QString WorkFolder::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QSqlDatabase WorkFolder::mainAdmin()
{
    return TestDb::open(m_mainConnection, m_mainDb);
}

QSqlDatabase WorkFolder::auxAdmin()
{
    return TestDb::open(m_auxConnection, m_auxDb);
}

bool WorkFolder::writeFile(const QString &relative, const QByteArray &bytes) const
{
    QFile file(m_dir.filePath(relative));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // close() flushes the buffer, and error() is checked after it, so a failed flush also counts
    // as a failure.
    const bool whole = file.write(bytes) == bytes.size();
    file.close();
    return whole && file.error() == QFileDevice::NoError;
}

QByteArray WorkFolder::readFile(const QString &relative) const
{
    QFile file(m_dir.filePath(relative));
    // An unreadable file and an empty one both return an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

quint16 WorkFolder::freePort()
{
    // Below the range the system takes ports from for outgoing connections
    // (32768 and up on Linux): a port it handed out for a probe could be
    // taken by any client's connection (a terminal's, a database session's)
    // before the server binds it, and the many suites and benches running
    // beside each other open thousands. Picked at random, so that suites
    // started together do not try the same ones.
    const int first = 20000;
    const int last = 32767;
    // The function makes up to 200 random tries. Listening on Any rejects a port held on any
    // interface. The probe closes at the end of each iteration, so the port is free again but not
    // reserved.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const quint16 port = quint16(QRandomGenerator::global()->bounded(first, last + 1));
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    // As a last resort the system picks the port, which may fall in the outgoing range. The result
    // is 0 if even that fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
