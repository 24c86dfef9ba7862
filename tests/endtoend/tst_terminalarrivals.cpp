// Who stores what a terminal sent: a start and a result are kept as they
// arrive, and stored by the handlers their messages' tokens go with through
// the queue, or, when the connection is gone before those handlers run, by
// the journal's replay; never by both. The whole server in a working folder
// of its own, over loopback, with the real database and the replay running.

#include "server/business/businesscontroller.h"
#include "server/business/businesscontrollerclient.h"
#include "server/network/iocontroller.h"
#include "tests/endtoend/endtoendfixture.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/testmain.h"
#include "tests/support/workfolder.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace EndToEnd;

namespace {

const int WAIT_MS = 20000;

// Holds the handler queue at the start of the next handler once armed, so
// that what a terminal sends meanwhile waits behind it; and knows the queue
// thread, to tell the handlers' writes from the replay's.
class QueueHold
{
public:
    static QueueHold &instance()
    {
        static QueueHold hold;
        return hold;
    }

    // The handler queue's observer: on the queue thread, before each handler.
    void handlerStarting()
    {
        std::unique_lock<std::mutex> locker(m_lock);
        m_queueThread = std::this_thread::get_id();
        if (!m_armed)
            return;
        m_armed = false;
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait_for(locker, std::chrono::milliseconds(WAIT_MS), [this]() { return !m_holding; });
        m_holding = false;
    }
    void arm()
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_armed = true;
    }
    bool waitHolding()
    {
        std::unique_lock<std::mutex> locker(m_lock);
        return m_changed.wait_for(locker, std::chrono::milliseconds(WAIT_MS), [this]() { return m_holding; });
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> locker(m_lock);
            m_armed = false;
            m_holding = false;
        }
        m_changed.notify_all();
    }
    bool onQueueThread() const
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        return std::this_thread::get_id() == m_queueThread;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_holding = false;
    std::thread::id m_queueThread;
};

} // namespace

class TestTerminalArrivals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void storedOnce_data();
    void storedOnce();

private:
    // What was stored, "start <entry>" or "result <entry>", and by whom.
    void stored(const QString &what);
    QStringList storedBy(const QString &who) const;

    std::unique_ptr<WorkFolder> m_folder;
    QSqlDatabase m_db;
    TestTerminal m_holder;
    mutable std::mutex m_storedLock;
    QStringList m_stored;
};

void TestTerminalArrivals::stored(const QString &what)
{
    const QString who = QueueHold::instance().onQueueThread() ? "handler" : "replay";
    const std::lock_guard<std::mutex> locker(m_storedLock);
    m_stored << what + " by " + who;
}

QStringList TestTerminalArrivals::storedBy(const QString &entry) const
{
    const std::lock_guard<std::mutex> locker(m_storedLock);
    QStringList lines;
    for (const QString &line : m_stored) {
        if (line.section(' ', 1, 1) == entry)
            lines << line;
    }
    return lines;
}

void TestTerminalArrivals::initTestCase()
{
    m_folder.reset(new WorkFolder("e2earrivals"));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
    m_db = m_folder->mainAdmin();
    QVERIFY(ProvinceUnitRows::insert(m_db, {{"T1", "Hà Nội"}}, {{"D1", "T1", "Trung tâm Một"}}));
    const QStringList seed = {
        "INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, TrungTam, TrangThai) VALUES "
        "('C1', 'Khóa một', 'D1', CURDATE(), 'Trung tâm Một', 2)",
        "INSERT INTO thisinh (IDThiSinh, HoTen, NgaySinh, SoCMT) VALUES "
        "(1, 'Nguyễn Văn A', '1990-05-17', '0123'), (2, 'Trần Thị Bình', '1985-01-02', '001234567890')",
        "INSERT INTO khoathi_thisinh (ID, IDKhoaHoc, IDThiSinh, SoBaoDanh, TrangThai, NoiDungSH, LoaiBang) VALUES "
        "(11, 'C1', 1, '1', 0, '1', 'B2'), (12, 'C1', 2, '2', 0, '1', 'B2')",
    };
    for (const QString &statement : seed)
        QVERIFY2(TestDb::exec(m_db, statement), qPrintable(statement.left(80)));

    BusinessController *controller = BusinessController::getInstance();
    QCOMPARE(controller->isDbConnectionFailed(), 0);
    // Before any terminal sends anything.
    IOController::getInstance()->setHandlerStartObserverForTesting(
        [](std::int64_t, quint64, const QString &) { QueueHold::instance().handlerStarting(); });
    BusinessControllerClient *client = BusinessControllerClient::getInstance();
    connect(client, &BusinessControllerClient::notifyContestStartStored, this,
            [this](int id, const QString &) { stored(QString("start %1").arg(id)); }, Qt::DirectConnection);
    connect(client, &BusinessControllerClient::notifyContestResultStored, this,
            [this](int id, int, int, bool, const QString &) { stored(QString("result %1").arg(id)); },
            Qt::DirectConnection);
    client->writes().startReplay();
    quint64 holderId = 0;
    QVERIFY2(TerminalSteps::connectTerminal(m_holder, m_folder->port(), &holderId),
             qPrintable(m_holder.errorString()));
}

void TestTerminalArrivals::cleanupTestCase()
{
    QueueHold::instance().release();
    m_holder.close();
    // Joins the listener, the handler queue and every connection.
    IOController::destroyInstance();
    BusinessControllerClient::getInstance()->writes().stopReplay();
    m_db = QSqlDatabase();
    m_folder.reset();
}

void TestTerminalArrivals::storedOnce_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("goneFirst");
    QTest::newRow("its handlers run") << 11 << false;
    QTest::newRow("gone before its handlers run") << 12 << true;
}

void TestTerminalArrivals::storedOnce()
{
    QFETCH(int, entry);
    QFETCH(bool, goneFirst);
    BusinessControllerClient *client = BusinessControllerClient::getInstance();
    TestTerminal terminal;
    quint64 id = 0;
    QVERIFY2(TerminalSteps::connectTerminal(terminal, m_folder->port(), &id),
             qPrintable(terminal.errorString()));
    if (goneFirst) {
        QueueHold::instance().arm();
        QVERIFY(m_holder.sendFrame(Messages::ContestName, Messages::contestNameRequest()));
        QVERIFY(QueueHold::instance().waitHolding());
    }
    QVERIFY(terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(false, entry, false)));
    QVERIFY(terminal.sendEncrypted(Messages::EncryptedContestResult,
                                   Messages::contestResult(41, 35, true, entry, "C1", "1A;2B")));
    if (goneFirst) {
        // Both kept as they arrived, their handlers queued behind the held
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(client->writes().pendingWrites(), 2, WAIT_MS);
        terminal.close();
        // Removed now, whether or not the server has read the end yet: its
        // handlers are dropped before the queue moves on.
        IOController::getInstance()->removeClient(id);
        QVERIFY(!clientIds().contains(id));
        QueueHold::instance().release();
        Messages::ContestNameFields names;
        QString error;
        QVERIFY2(TerminalSteps::readContestNames(m_holder, &names, &error, WAIT_MS), qPrintable(error));
    }
    const QString entryRow = QString(" FROM khoathi_thisinh WHERE ID = %1").arg(entry);
    QTRY_COMPARE_WITH_TIMEOUT(scalar(m_db, "SELECT TrangThai" + entryRow).toInt(), 2, WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(client->writes().pendingWrites(), 0, WAIT_MS);
    const QString by = goneFirst ? "replay" : "handler";
    QCOMPARE(storedBy(QString::number(entry)), (QStringList{QString("start %1 by %2").arg(entry).arg(by),
                                                            QString("result %1 by %2").arg(entry).arg(by)}));
    QCOMPARE(scalar(m_db, "SELECT DiemMoPhong" + entryRow).toInt(), 41);
    QCOMPARE(scalar(m_db, "SELECT ChiTietThi" + entryRow).toInt(), 1);
}

ORV_TEST_MAIN_GUI(TestTerminalArrivals)
#include "tst_terminalarrivals.moc"
