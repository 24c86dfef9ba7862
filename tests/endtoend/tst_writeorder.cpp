// Which sitting a terminal's result goes into is read from the order things
// happened and the address the terminal sent from, never from the clock: a
// terminal that reconnects after the operator reset its entry cannot put its
// old result into the sitting another terminal began; a clock stepped back
// neither refuses the sitting after a reset nor stores an end before its
// start; the same result sent again within the second is announced once.
// The whole server in a working folder of its own, over loopback (the test
// terminals leave from several 127/8 addresses), with the real database and
// the arrival times from a clock of the suite's own.

#include "connection/mysqlconnectionbase.h"
#include "server/business/businesscontroller.h"
#include "server/business/businesscontrollerclient.h"
#include "server/network/iocontroller.h"
#include "tests/endtoend/endtoendfixture.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/testmain.h"
#include "tests/support/workfolder.h"
#include "models/studentmodel.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QSignalSpy>

#include <memory>
#include <mutex>

using namespace EndToEnd;

namespace {

// The arrival times the server stamps: the local time moved by a step, or
// frozen.
class SuiteClock
{
public:
    static SuiteClock &instance()
    {
        static SuiteClock clock;
        return clock;
    }
    QString now() const
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        const QDateTime at = m_frozen.isValid() ? m_frozen : QDateTime::currentDateTime().addSecs(m_offset);
        return at.toString("yyyy-MM-dd hh:mm:ss");
    }
    void stepBy(int seconds)
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_offset += seconds;
    }
    void freeze(bool frozen)
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_frozen = frozen ? QDateTime::currentDateTime().addSecs(m_offset) : QDateTime();
    }
    void reset()
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_offset = 0;
        m_frozen = QDateTime();
    }

private:
    mutable std::mutex m_lock;
    int m_offset = 0;
    QDateTime m_frozen;
};

// The warnings and info lines the server logged, from whichever thread.
class Warnings
{
public:
    static Warnings &instance()
    {
        static Warnings warnings;
        return warnings;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg || type == QtInfoMsg) {
            const std::lock_guard<std::mutex> locker(instance().m_lock);
            instance().m_lines << text;
        }
        instance().m_previous(type, context, text);
    }
    void install() { m_previous = qInstallMessageHandler(&Warnings::handler); }
    // The lines logged since the last clear() that hold every part.
    QStringList matching(const QStringList &parts) const
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        QStringList found;
        for (const QString &line : m_lines) {
            bool all = true;
            for (const QString &part : parts)
                all = all && line.contains(part);
            if (all)
                found << line;
        }
        return found;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_lines.clear();
    }

private:
    mutable std::mutex m_lock;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestWriteOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void oldResultOfAReconnectedTerminalAfterAReset();
    void clockSteppedBack();
    void sameResultWithinTheSecondAnnouncedOnce();

private:
    // Connects from `address`, has entry `id` admitted when `admitted`.
    void connectFrom(TestTerminal &terminal, const QString &address, int id, bool admitted);
    void start(TestTerminal &terminal, int id);
    void sendResult(TestTerminal &terminal, int id, int score, const QByteArray &answers = "1A;2B");
    // Every earlier message of the terminal was handled.
    void sync(TestTerminal &terminal);
    void resetEntry(int id);
    QVariant entryField(int id, const QString &column);
    // The stored result's checksum, as the result sheet checks it.
    bool sheetValid(int id);

    std::unique_ptr<WorkFolder> m_folder;
    QSqlDatabase m_db;
};

void TestWriteOrder::initTestCase()
{
    Warnings::instance().install();
    WorkFolder::Options options;
    options.autoPrint = 1;
    m_folder.reset(new WorkFolder("e2ewriteorder", options));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
    m_db = m_folder->mainAdmin();
    QVERIFY(ProvinceUnitRows::insert(m_db, {{"T1", "Hà Nội"}}, {{"D1", "T1", "Trung tâm Một"}}));
    const QStringList seed = {
        "INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, TrungTam, TrangThai) VALUES "
        "('C1', 'Khóa một', 'D1', CURDATE(), 'Trung tâm Một', 2)",
        "INSERT INTO thisinh (IDThiSinh, HoTen, NgaySinh, SoCMT) VALUES (1, 'Nguyễn Văn A', '1990-05-17', '0123')",
        "INSERT INTO khoathi_thisinh (ID, IDKhoaHoc, IDThiSinh, SoBaoDanh, TrangThai, NoiDungSH, LoaiBang) VALUES "
        "(11, 'C1', 1, '11', 0, '1', 'B2'), (12, 'C1', 1, '12', 0, '1', 'B2'), (13, 'C1', 1, '13', 0, '1', 'B2')",
    };
    for (const QString &statement : seed)
        QVERIFY2(TestDb::exec(m_db, statement), qPrintable(statement.left(80)));

    BusinessController *controller = BusinessController::getInstance();
    QCOMPARE(controller->isDbConnectionFailed(), 0);
    QCOMPARE(controller->getAllCourses()->size(), 1);
    QVERIFY(controller->setCurrentCourse(0));
    QVERIFY(controller->loadStudentsOfCourse("C1") != nullptr);
    // Before any terminal sends anything.
    BusinessControllerClient::getInstance()->writes().setClock([]() { return SuiteClock::instance().now(); });
    BusinessControllerClient::getInstance()->writes().startReplay();
    QTRY_COMPARE(IOController::getInstance()->getStatus(), IOController::STATUS_LISTENING);
}

void TestWriteOrder::init()
{
    SuiteClock::instance().reset();
    Warnings::instance().clear();
}

void TestWriteOrder::cleanupTestCase()
{
    IOController::destroyInstance();
    BusinessControllerClient::getInstance()->writes().stopReplay();
    m_db = QSqlDatabase();
    m_folder.reset();
}

void TestWriteOrder::connectFrom(TestTerminal &terminal, const QString &address, int id, bool admitted)
{
    terminal.setSourceAddress(address);
    quint64 clientId = 0;
    QVERIFY2(TerminalSteps::connectTerminal(terminal, m_folder->port(), &clientId),
             qPrintable(terminal.errorString()));
    if (!admitted)
        return;
    Messages::EnterResponseFields reply;
    QString error;
    QVERIFY2(enter(terminal, "C1", QByteArray::number(id), &reply, &error), qPrintable(error));
    QCOMPARE(int(reply.status), 0);
}

void TestWriteOrder::start(TestTerminal &terminal, int id)
{
    QVERIFY(terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(true, id, false)));
    sync(terminal);
    QCOMPARE(entryField(id, "TrangThai").toInt(), 1);
}

void TestWriteOrder::sendResult(TestTerminal &terminal, int id, int score, const QByteArray &answers)
{
    QVERIFY(terminal.sendEncrypted(Messages::EncryptedContestResult,
                                   Messages::contestResult(score, 35, score >= 35, id, "C1", answers)));
}

void TestWriteOrder::sync(TestTerminal &terminal)
{
    Messages::ContestNameFields names;
    QString error;
    QVERIFY2(requestContestNames(terminal, &names, &error), qPrintable(error));
    QCoreApplication::processEvents();
}

void TestWriteOrder::resetEntry(int id)
{
    BusinessController *controller = BusinessController::getInstance();
    const QAbstractItemModel *model = controller->getStudentModel();
    int row = -1;
    for (int at = 0; at < model->rowCount(); ++at) {
        if (model->data(model->index(at, 0)).toInt() == id)
            row = at;
    }
    QVERIFY(row >= 0);
    // Stamped by the operator's own clock, which was not stepped back.
    QVERIFY(controller->resetContestantResult(id, row, "Máy hỏng", QDateTime::currentDateTime()));
    QCOMPARE(entryField(id, "TrangThai").toInt(), 0);
}

QVariant TestWriteOrder::entryField(int id, const QString &column)
{
    return scalar(m_db, QString("SELECT %1 FROM khoathi_thisinh WHERE ID = %2").arg(column).arg(id));
}

bool TestWriteOrder::sheetValid(int id)
{
    return BusinessController::getInstance()->getReportInfo(id).getResultValid();
}

// A terminal drops off before its result; the operator resets the entry and
// the candidate sits again on another machine; the first terminal comes
// back and sends what it held. Its result arrives after the new sitting
// began, on a connection that began none: only the address tells it apart.
void TestWriteOrder::oldResultOfAReconnectedTerminalAfterAReset()
{
    const int id = 11;
    TestTerminal first;
    connectFrom(first, "127.0.0.2", id, true);
    start(first, id);
    first.abort();

    resetEntry(id);
    TestTerminal second;
    connectFrom(second, "127.0.0.3", id, true);
    start(second, id);
    const QVariant sitting = entryField(id, "ThoiGianBatDauThi");

    TestTerminal back;
    connectFrom(back, "127.0.0.2", id, false);
    sendResult(back, id, 10);
    sync(back);
    QCOMPARE(entryField(id, "TrangThai").toInt(), 1);
    QVERIFY(entryField(id, "CheckSumKQMP").isNull());
    QVERIFY2(!Warnings::instance().matching({"the result of entry 11", "score 10", "is not stored"}).isEmpty(),
             "the refusal names the entry");

    sendResult(second, id, 41);
    sync(second);
    QCOMPARE(entryField(id, "TrangThai").toInt(), 2);
    QCOMPARE(entryField(id, "DiemMoPhong").toInt(), 41);
    QCOMPARE(entryField(id, "ThoiGianBatDauThi"), sitting);
    QVERIFY(sheetValid(id));
}

// The clock is stepped back five seconds after a reset, then five more
// within the new sitting: the sitting begun after the reset is taken, and
// its result is stored with its end not before its start.
void TestWriteOrder::clockSteppedBack()
{
    const int id = 12;
    TestTerminal terminal;
    connectFrom(terminal, "127.0.0.4", id, true);
    start(terminal, id);
    resetEntry(id);

    SuiteClock::instance().stepBy(-5);
    Messages::EnterResponseFields reply;
    QString error;
    QVERIFY2(enter(terminal, "C1", QByteArray::number(id), &reply, &error), qPrintable(error));
    QCOMPARE(int(reply.status), 0);
    start(terminal, id);

    SuiteClock::instance().stepBy(-5);
    sendResult(terminal, id, 44);
    sync(terminal);
    QCOMPARE(entryField(id, "TrangThai").toInt(), 2);
    QCOMPARE(entryField(id, "DiemMoPhong").toInt(), 44);
    QCOMPARE(entryField(id, "ThoiGianKetThucThi"), entryField(id, "ThoiGianBatDauThi"));
    QVERIFY(sheetValid(id));
    QVERIFY(!Warnings::instance().matching({"entry 12", "the clock went back"}).isEmpty());
}

// Under a frozen clock the same result comes twice on its connection and
// once more on a second one: stored, announced and printed once.
void TestWriteOrder::sameResultWithinTheSecondAnnouncedOnce()
{
    const int id = 13;
    QSignalSpy announced(BusinessControllerClient::getInstance(), &BusinessControllerClient::notifyUpdateReport);
    SuiteClock::instance().freeze(true);
    TestTerminal terminal;
    connectFrom(terminal, "127.0.0.5", id, true);
    start(terminal, id);
    sendResult(terminal, id, 42);
    sendResult(terminal, id, 42);
    sync(terminal);
    TestTerminal other;
    connectFrom(other, "127.0.0.5", id, false);
    sendResult(other, id, 42);
    sync(other);

    QCOMPARE(entryField(id, "TrangThai").toInt(), 2);
    QCOMPARE(entryField(id, "ChiTietThi").toInt(), 1);
    QVERIFY(sheetValid(id));
    QCOMPARE(announced.count(), 1);
    QCOMPARE(Warnings::instance().matching({"the result of entry 13", "repeats the one stored"}).size(), 2);
}

ORV_TEST_MAIN_GUI(TestWriteOrder)
#include "tst_writeorder.moc"
