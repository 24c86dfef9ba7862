// A terminal sits candidates' tests against the server built in a working
// folder of its own, over loopback, with the real database: admission in
// every state, the start, the result with its checksum, the review, the
// course list, the result sheet, and a terminal that goes away.
// Run mode: automatic printing switched per case, theory check and photo
// import off.

#include "common/checksumkeys.h"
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
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

using namespace EndToEnd;

namespace {

// Column indices into the operator's student model. modelField finds the row whose ColumnId cell
// equals the entry id and then reads one of these columns, so they must follow the model's column
// order or every model check reads the wrong cell.
const int ColumnId = 0;
const int ColumnStart = 6;
const int ColumnScore = 8;
const int ColumnResult = 10;
const int ColumnState = 13;

} // namespace

// The cases share one work folder, one admin database handle and one terminal, which is connected
// once in initTestCase. QtTest runs the slots in declaration order, and later cases depend on
// earlier ones: contestNames moves every running course out of state 2, and C1 must still be
// running for the cases declared before it.
class TestTerminalSession : public QObject
{
    Q_OBJECT

private slots:
    // Seeds the database, loads C1 into the operator's model and records print signals. It
    // connects m_terminal only once the listener is up; a failure here ends the whole run.
    void initTestCase();
    void cleanupTestCase();

    void contestEnter_data();
    void contestEnter();
    void sitTest_data();
    void sitTest();
    void startOfFinishedEntryIsRefused();
    void resultThatIsNotStored();
    void terminalGone();
    void lostConnectionsReopened();
    void connectionRetriedOnce_data();
    void connectionRetriedOnce();
    void contestNames();

private:
    // Connects a terminal, answers the handshake and returns the id the
    // server gave it.
    bool connectTerminal(TestTerminal &terminal, quint64 *id);
    // Reads one column of the khoathi_thisinh row with this ID directly through m_db, so it shows
    // what the server stored, not what it answered.
    QVariant entryField(int id, const QString &column);
    // Returns the cell for entry id from the server's student model, or an invalid QVariant when
    // no row carries that id.
    QVariant modelField(int id, int column);
    // Checks the stored result of entry `id` against its checksum,
    // recomputed here from the stored fields.
    void verifyStoredChecksum(int id);
    void sitUntilStored(TestTerminal &terminal, int id, int score, int passMark, bool passed,
                        const QByteArray &answers);

    // Owns the temporary server folder and is reset last in cleanupTestCase.
    std::unique_ptr<WorkFolder> m_folder;
    QSqlDatabase m_db;
    TestTerminal m_terminal;
    // Id the server gave m_terminal. It is compared with the client field of print signals and
    // passed to getReportInfo.
    quint64 m_clientId = 0;
    // One record {client, entry id, course} per notifyUpdateReport signal. The cases that check
    // printing clear it first.
    QList<QList<QVariant>> m_printed;
};

bool TestTerminalSession::connectTerminal(TestTerminal &terminal, quint64 *id)
{
    return TerminalSteps::connectTerminal(terminal, m_folder->port(), id);
}

void TestTerminalSession::initTestCase()
{
    WorkFolder::Options options;
    // Printing starts off; sitTest, resultThatIsNotStored and terminalGone switch it per case
    // through onUpdateConfig.
    options.autoPrint = 0;
    m_folder.reset(new WorkFolder("e2esession", options));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
    m_db = m_folder->mainAdmin();

    // Entry 11's portrait is a 300 × 200 image in base64, so the admission of order 1 in C1
    // returns a scaled photo.
    const QString photo = QString::fromLatin1(imageFile(300, 200).toBase64());
    QVERIFY(ProvinceUnitRows::insert(m_db, {{"T1", "Hà Nội"}}, {{"D1", "T1", "Trung tâm Một"}}));
    // C1 and C2 are seeded with TrangThai 2 and C3 with 1; contestNames expects only the first two
    // to be listed. Entries 11–16 cover the admission cases: states 0, 1 and 2, NoiDungSH '7',
    // state 9 and a NULL state. Entries 21–26 are fresh ones whose SoBaoDanh equals their ID, one
    // for each case that sits a test. Entry 31 belongs to C3.
    const QStringList seed = {
        "INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, TrungTam, TrangThai) VALUES "
        "('C1', 'Khóa một', 'D1', CURDATE(), 'Trung tâm Một', 2), "
        "('C2', 'Khóa hai', 'D1', CURDATE(), 'Trung tâm Một', 2), "
        "('C3', 'Khóa ba', 'D1', CURDATE(), 'Trung tâm Một', 1)",
        "INSERT INTO thisinh (IDThiSinh, HoTen, NgaySinh, SoCMT) VALUES "
        "(1, 'Nguyễn Văn A', '1990-05-17', '0123'), "
        "(2, 'Trần Thị Bình', '1985-01-02', '001234567890'), "
        "(3, 'Lê Văn Cường', '1970-03-04', '0012345678901')",
        QString("INSERT INTO khoathi_thisinh (ID, IDKhoaHoc, IDThiSinh, SoBaoDanh, TrangThai, NoiDungSH, "
                "LoaiBang, AnhChanDung, TraLoiMoPhong, ChiTietThi) VALUES "
                "(11, 'C1', 1, '1', 0, '1', 'B2', '%1', NULL, NULL), "
                "(12, 'C1', 2, '2', 1, '1', 'B2', NULL, NULL, NULL), "
                "(13, 'C1', 2, '3', 2, '1', 'C', NULL, '1A;2B', 1), "
                "(14, 'C1', 1, '4', 0, '7', 'B2', NULL, NULL, NULL), "
                "(15, 'C1', 2, '5', 9, '1', 'B2', NULL, NULL, NULL), "
                "(16, 'C1', 3, '6', NULL, '1', 'B2', NULL, NULL, NULL), "
                "(21, 'C1', 1, '21', 0, '1', 'B2', NULL, NULL, 2), "
                "(22, 'C1', 2, '22', 0, '1', 'B2', NULL, NULL, NULL), "
                "(23, 'C1', 3, '23', 0, '1', 'B2', NULL, NULL, NULL), "
                "(24, 'C1', 3, '24', 0, '1', 'B2', NULL, NULL, NULL), "
                "(25, 'C1', 1, '25', 0, '1', 'B2', NULL, NULL, NULL), "
                "(26, 'C1', 2, '26', 0, '1', 'B2', NULL, NULL, NULL), "
                "(31, 'C3', 1, '1', 0, '1', 'B2', NULL, NULL, NULL)")
            .arg(photo),
    };
    // A failing statement is reported by its first 80 characters.
    for (const QString &statement : seed)
        QVERIFY2(TestDb::exec(m_db, statement), qPrintable(statement.left(80)));

    BusinessController *controller = BusinessController::getInstance();
    // Zero means the controller reached the database.
    QCOMPARE(controller->isDbConnectionFailed(), 0);
    // Fills the student model that modelField scans; without it every model check sees no rows.
    QVERIFY(controller->loadStudentsOfCourse("C1") != nullptr);
    connect(BusinessControllerClient::getInstance(), &BusinessControllerClient::notifyUpdateReport, this,
            [this](qulonglong client, int id, QString course) {
                m_printed.append({client, id, course});
            });

    // The listener binds on a thread of its own: connect once it listens.
    QTRY_COMPARE(IOController::getInstance()->getStatus(), IOController::STATUS_LISTENING);
    // This connection and m_clientId serve every case that uses m_terminal.
    QVERIFY2(connectTerminal(m_terminal, &m_clientId), qPrintable(m_terminal.errorString()));
}

void TestTerminalSession::cleanupTestCase()
{
    // The terminal is closed before the listener and its connections are torn down.
    m_terminal.close();
    // Joins the listener, the handler queue and every connection.
    IOController::destroyInstance();
    // The database handle is released before the work folder that supplied it is destroyed.
    m_db = QSqlDatabase();
    m_folder.reset();
}

QVariant TestTerminalSession::entryField(int id, const QString &column)
{
    // Column and id are pasted into the SQL text; only fixed column names from this file are
    // passed.
    return scalar(m_db, QString("SELECT %1 FROM khoathi_thisinh WHERE ID = %2").arg(column).arg(id));
}

QVariant TestTerminalSession::modelField(int id, int column)
{
    // Linear scan of all rows; the model holds only C1's entries.
    const QAbstractItemModel *model = BusinessController::getInstance()->getStudentModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, ColumnId)).toInt() == id)
            return model->data(model->index(row, column));
    }
    return QVariant();
}

// Each row gives a course and order number (SoBaoDanh) and the expected status, rank index, entry
// id, identity number, name and whether a portrait is returned.
void TestTerminalSession::contestEnter_data()
{
    QTest::addColumn<QByteArray>("course");
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("soCmt");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("portrait");

    // Empty identity number for rows whose reply carries none.
    const QByteArray none;
    // The 4-digit '0123' is padded with 8 spaces to 12 characters, while the 13-digit number in
    // the next row comes back as is. Admitted entries answer with status 0 and rank 2.
    QTest::newRow("admitted, identity number padded")
        << QByteArray("C1") << QByteArray("1") << 0 << 2 << 11 << QByteArray("0123        ")
        << QString("Nguyễn Văn A") << true;
    QTest::newRow("admitted without state or photo, long number kept")
        << QByteArray("C1") << QByteArray("6") << 0 << 2 << 16 << QByteArray("0012345678901")
        << QString("Lê Văn Cường") << false;
    // Entry 13 is in state 2, so it answers with status 2, rank 3 and its details for the review.
    QTest::newRow("result stored: details for the review")
        << QByteArray("C1") << QByteArray("3") << 2 << 3 << 13 << QByteArray("001234567890")
        << QString("Trần Thị Bình") << false;
    // Order 2 is entry 12 in state 1; it answers with status 3 and no identity fields.
    QTest::newRow("in the examination") << QByteArray("C1") << QByteArray("2") << 3 << 0 << 0 << none
                                        << QString() << false;
    QTest::newRow("no such order number") << QByteArray("C1") << QByteArray("99") << 1 << 0 << 0 << none
                                          << QString() << false;
    // A course with TrangThai 1 and a course that does not exist both answer with status 4.
    QTest::newRow("course not running") << QByteArray("C3") << QByteArray("1") << 4 << 0 << 0 << none
                                        << QString() << false;
    QTest::newRow("unknown course") << QByteArray("C9") << QByteArray("1") << 4 << 0 << 0 << none
                                    << QString() << false;
    // Entry 14 has NoiDungSH '7'. It answers with status 6 although its state is 0.
    QTest::newRow("no simulation test, whatever the state")
        << QByteArray("C1") << QByteArray("4") << 6 << 0 << 0 << none << QString() << false;
    // Entry 15 in state 9 answers with status 1, the same as an order number that is not found.
    QTest::newRow("unexpected state") << QByteArray("C1") << QByteArray("5") << 1 << 0 << 0 << none
                                      << QString() << false;
}

void TestTerminalSession::contestEnter()
{
    QFETCH(QByteArray, course);
    QFETCH(QByteArray, order);
    QFETCH(bool, portrait);

    Messages::EnterResponseFields reply;
    QString error;
    // enter sends the request and waits for the reply; it fails only when no valid reply arrives.
    QVERIFY2(enter(m_terminal, course, order, &reply, &error), qPrintable(error));
    QTEST(int(reply.status), "status");
    QTEST(int(reply.rankIndex), "rank");
    QTEST(int(reply.entryId), "id");
    QTEST(reply.soCmt, "soCmt");
    QTEST(QString::fromUtf8(reply.name), "name");
    if (!portrait) {
        QVERIFY(reply.portrait.isEmpty());
        return;
    }
    const QByteArray jpeg = QByteArray::fromBase64(reply.portrait);
    // A JPEG stream starts with bytes FF D8. The size keeps the aspect ratio: min(114/300,
    // 152/200) = 0.38, so 300 × 0.38 = 114 and 200 × 0.38 = 76.
    QVERIFY(jpeg.startsWith("\xff\xd8"));
    // 300 × 200 fitted into 114 × 152.
    QCOMPARE(QImage::fromData(jpeg, "JPG").size(), QSize(114, 76));
    // Admission alone changes nothing.
    QCOMPARE(entryField(reply.entryId, "TrangThai").toInt(), 0);
}

// Rebuilds the message: SoCMT, HoTen, NgaySinh as yyyy-MM-dd, SoBaoDanh, the two times,
// KetQuaMoPhong, TraLoiMoPhong, and DiemMoPhong and ChiTietThi as integers. The stored value must
// be a 32-character salt followed by the hex HMAC-SHA256 of that message.
void TestTerminalSession::verifyStoredChecksum(int id)
{
    QSqlQuery q(m_db);
    QVERIFY(q.exec(QString("SELECT t.SoCMT, t.HoTen, t.NgaySinh, e.SoBaoDanh, e.ThoiGianBatDauThi, "
                           "e.ThoiGianKetThucThi, e.KetQuaMoPhong, e.TraLoiMoPhong, e.DiemMoPhong, "
                           "e.ChiTietThi, e.CheckSumKQMP FROM khoathi_thisinh e JOIN thisinh t ON "
                           "t.IDThiSinh = e.IDThiSinh WHERE e.ID = %1")
                       .arg(id)));
    QVERIFY(q.next());
    // Times enter the message by their date only, followed by the letters
    // of the time pattern.
    const auto day = [](const QVariant &value) {
        // Any time within the same day gives the same text, so only the day of each time is
        // checked.
        return value.toDateTime().date().toString("yyyy-MM-dd") + " hh:mm:ss";
    };
    // A NULL ChiTietThi or DiemMoPhong enters the message as 0 through toInt.
    const QString message = q.value(0).toString() + q.value(1).toString()
                            + q.value(2).toDate().toString("yyyy-MM-dd") + q.value(3).toString()
                            + day(q.value(4)) + day(q.value(5)) + q.value(6).toString()
                            + q.value(7).toString() + QString::number(q.value(8).toInt())
                            + QString::number(q.value(9).toInt());
    const QString stored = q.value(10).toString();
    // 96 = 32 salt characters + 64 hex characters of the 32-byte SHA-256 code.
    QCOMPARE(stored.size(), 96);
    const QByteArray salt = stored.left(32).toLatin1();
    // Decoding and re-encoding returns the same text only when the salt is all lowercase hex
    // digits.
    QVERIFY(QByteArray::fromHex(salt).toHex() == salt);
    // The key is the salt's hex text itself, not its decoded bytes, followed by
    // RESULT_CHECKSUM_KEY_SUFFIX.
    const QByteArray code = QMessageAuthenticationCode::hash(message.toUtf8(),
                                                             salt + RESULT_CHECKSUM_KEY_SUFFIX,
                                                             QCryptographicHash::Sha256)
                                .toHex();
    QCOMPARE(stored.mid(32), QString::fromLatin1(code));
}

// Starts entry id on the given terminal, waits until the database shows state 1, then sends a C1
// result. It returns once the checksum column is set, so the whole result can be read directly
// afterwards.
void TestTerminalSession::sitUntilStored(TestTerminal &terminal, int id, int score, int passMark,
                                         bool passed, const QByteArray &answers)
{
    QVERIFY(terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(false, id, false)));
    // The server handles the message asynchronously, hence polling rather than a single read.
    QTRY_COMPARE(entryField(id, "TrangThai").toInt(), 1);
    QVERIFY(terminal.sendEncrypted(Messages::EncryptedContestResult,
                                   Messages::contestResult(score, passMark, passed, id, "C1", answers)));
    // The checksum is the last thing written.
    QTRY_VERIFY(!entryField(id, "CheckSumKQMP").isNull());
}

// attempts is the expected ChiTietThi after the result. Entry 21 is seeded with 2 and ends at 3;
// entry 22 is NULL and ends at 1. label is the text the operator's table shows in its result
// column.
void TestTerminalSession::sitTest_data()
{
    QTest::addColumn<int>("autoPrint");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("label");

    QTest::newRow("passed, automatic printing off")
        << 0 << 21 << 42 << true << QByteArray("1A;2B;3C") << 3 << QString("Đạt");
    QTest::newRow("failed, automatic printing on")
        << 1 << 22 << 20 << false << QByteArray("1C;2C;3C") << 1 << QString("Không đạt");
}

void TestTerminalSession::sitTest()
{
    QFETCH(int, autoPrint);
    QFETCH(int, id);
    QFETCH(int, score);
    QFETCH(bool, passed);
    QFETCH(QByteArray, answers);

    // Switches automatic printing for this row; the other two arguments are the same in every call
    // in this file.
    BusinessController::getInstance()->onUpdateConfig(autoPrint, 120, false);
    m_printed.clear();

    Messages::EnterResponseFields reply;
    QString error;
    // The order number is the id itself, since entries 21–26 were seeded with SoBaoDanh equal to
    // their ID.
    QVERIFY2(enter(m_terminal, "C1", QByteArray::number(id), &reply, &error), qPrintable(error));
    QCOMPARE(int(reply.status), 0);

    // The start: in the database, then in the operator's table.
    QVERIFY(m_terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(true, id, false)));
    QTRY_COMPARE(entryField(id, "TrangThai").toInt(), 1);
    // The model follows the database on its own schedule, so it is polled separately.
    QTRY_COMPARE(modelField(id, ColumnState).toInt(), 1);
    // The table shows the stored start time to the second.
    QCOMPARE(modelField(id, ColumnStart).toString(),
             entryField(id, "ThoiGianBatDauThi").toDateTime().toString("yyyy-MM-dd hh:mm:ss"));

    // The result.
    QVERIFY(m_terminal.sendEncrypted(Messages::EncryptedContestResult,
                                     Messages::contestResult(score, 35, passed, id, "C1", answers)));
    // Waiting on the checksum, which is written last, makes the following direct reads safe.
    QTRY_VERIFY(!entryField(id, "CheckSumKQMP").isNull());
    QCOMPARE(entryField(id, "TrangThai").toInt(), 2);
    QCOMPARE(entryField(id, "DiemMoPhong").toInt(), score);
    QCOMPARE(entryField(id, "DiemChuanMoPhong").toInt(), 35);
    QCOMPARE(entryField(id, "KetQuaMoPhong").toString(), QString(passed ? "DAT" : "KHONG DAT"));
    QCOMPARE(entryField(id, "TraLoiMoPhong").toByteArray(), answers);
    QTEST(entryField(id, "ChiTietThi").toInt(), "attempts");
    QVERIFY(entryField(id, "ThoiGianKetThucThi").toDateTime().isValid());
    verifyStoredChecksum(id);
    QTRY_COMPARE(modelField(id, ColumnState).toInt(), 2);
    QCOMPARE(modelField(id, ColumnScore).toInt(), score);
    QTEST(modelField(id, ColumnResult).toString(), "label");

    // Once the terminal's next answer is in, every signal of the result has
    // been queued.
    Messages::ContestNameFields names;
    QVERIFY2(requestContestNames(m_terminal, &names, &error), qPrintable(error));
    // Delivers the queued notifyUpdateReport signals to the recording lambda before m_printed is
    // checked.
    QCoreApplication::processEvents();
    if (autoPrint == 0) {
        QVERIFY(m_printed.isEmpty());
    } else {
        QCOMPARE(m_printed.size(), 1);
        // The print request names the terminal that sent the result, the entry and its course.
        QCOMPARE(m_printed.first(), (QList<QVariant>{m_clientId, id, QString("C1")}));
    }

    // A second result for the same entry is refused and changes nothing.
    const QString checksum = entryField(id, "CheckSumKQMP").toString();
    const QVariant end = entryField(id, "ThoiGianKetThucThi");
    QVERIFY(m_terminal.sendEncrypted(Messages::EncryptedContestResult,
                                     Messages::contestResult(1, 35, !passed, id, "C1", "9Z")));
    QVERIFY2(requestContestNames(m_terminal, &names, &error), qPrintable(error));
    QCoreApplication::processEvents();
    QCOMPARE(entryField(id, "CheckSumKQMP").toString(), checksum);
    QCOMPARE(entryField(id, "DiemMoPhong").toInt(), score);
    QCOMPARE(entryField(id, "TraLoiMoPhong").toByteArray(), answers);
    QCOMPARE(entryField(id, "ThoiGianKetThucThi"), end);
    // The refused result does not count as another attempt either.
    QTEST(entryField(id, "ChiTietThi").toInt(), "attempts");
    QCOMPARE(modelField(id, ColumnScore).toInt(), score);
    QCOMPARE(m_printed.size(), autoPrint == 0 ? 0 : 1);

    // The review.
    QVERIFY(m_terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(false, id, true)));
    QByteArray payload;
    QVERIFY2(expectFrame(m_terminal, Messages::Review, &payload, &error), qPrintable(error));
    QByteArray reviewed;
    QVERIFY(Messages::parseReview(payload, &reviewed));
    QCOMPARE(reviewed, answers);

    // The result sheet, read through the terminal's connection.
    std::unique_ptr<ReportInfo> sheet(
        BusinessControllerClient::getInstance()->getReportInfo(m_clientId, id, "C1"));
    QVERIFY(sheet);
    QCOMPARE(sheet->getOrderNumber(), QString::number(id));
    QCOMPARE(sheet->getScore(), score);
    QVERIFY(sheet->getResultValid());
}

// Entry 13 was seeded in state 2 with no start time.
void TestTerminalSession::startOfFinishedEntryIsRefused()
{
    // Entry 13 holds a result: a start must not put it back into the
    // examination, neither in the database nor in the operator's table.
    QVERIFY(m_terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(false, 13, false)));
    Messages::ContestNameFields names;
    QString error;
    // Serves as a barrier: once this reply arrives, the earlier confirm has been handled.
    QVERIFY2(requestContestNames(m_terminal, &names, &error), qPrintable(error));
    QCoreApplication::processEvents();
    QCOMPARE(entryField(13, "TrangThai").toInt(), 2);
    // The start time stays NULL, so no start was recorded.
    QVERIFY(entryField(13, "ThoiGianBatDauThi").isNull());
    QCOMPARE(modelField(13, ColumnState).toInt(), 2);
}

// Entry 24 belongs to C1 but the result names C2. The entry stays in state 1 even with printing
// on.
void TestTerminalSession::resultThatIsNotStored()
{
    // A result naming another course than the entry's finds no row to
    // update: nothing may be sealed with a checksum, shown or printed.
    BusinessController::getInstance()->onUpdateConfig(1, 120, false);
    m_printed.clear();
    QVERIFY(m_terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(false, 24, false)));
    // Waits until the start reaches the table, so a later state 1 cannot simply mean "not yet
    // shown".
    QTRY_COMPARE(modelField(24, ColumnState).toInt(), 1);
    QVERIFY(m_terminal.sendEncrypted(Messages::EncryptedContestResult,
                                     Messages::contestResult(42, 35, true, 24, "C2", "1A")));
    Messages::ContestNameFields names;
    QString error;
    QVERIFY2(requestContestNames(m_terminal, &names, &error), qPrintable(error));
    QCoreApplication::processEvents();
    QCOMPARE(entryField(24, "TrangThai").toInt(), 1);
    QVERIFY(entryField(24, "CheckSumKQMP").isNull());
    QVERIFY(entryField(24, "DiemMoPhong").isNull());
    QCOMPARE(modelField(24, ColumnState).toInt(), 1);
    QVERIFY(m_printed.isEmpty());
}

// Counts database sessions on the main database around one terminal's life. A new terminal opens
// none until its first request, adds exactly one after sitting a test, and gives it back once it
// disconnects.
void TestTerminalSession::terminalGone()
{
    BusinessController::getInstance()->onUpdateConfig(0, 120, false);
    const int sessions = sessionsOn(m_db, m_folder->mainDbName());
    // Connections from the earlier cases, including m_terminal's, are already open.
    QVERIFY(sessions > 0);

    TestTerminal terminal;
    quint64 id = 0;
    QVERIFY2(connectTerminal(terminal, &id), qPrintable(terminal.errorString()));
    // Connected and greeted, it holds no session until it asks for something.
    QCOMPARE(BusinessControllerClient::getInstance()->sessions().find(id).get(), nullptr);
    QCOMPARE(sessionsOn(m_db, m_folder->mainDbName()), sessions);
    sitUntilStored(terminal, 23, 40, 35, true, "1B;2B");
    QVERIFY(BusinessControllerClient::getInstance()->sessions().find(id).get() != nullptr);
    QCOMPARE(sessionsOn(m_db, m_folder->mainDbName()), sessions + 1);

    terminal.close();
    // Waits until the server has dropped the closed terminal's id.
    QTRY_VERIFY(!clientIds().contains(id));
    QCOMPARE(BusinessControllerClient::getInstance()->sessions().find(id).get(), nullptr);
    QTRY_COMPARE(sessionsOn(m_db, m_folder->mainDbName()), sessions);

    // The sheet of its last result still prints, from the operator's
    // connection; an entry of another course is not taken for it.
    std::unique_ptr<ReportInfo> sheet(BusinessControllerClient::getInstance()->getReportInfo(id, 23, "C1"));
    QVERIFY(sheet);
    QCOMPARE(sheet->getContestantId(), 23);
    QCOMPARE(sheet->getScore(), 40);
    QCOMPARE(sheet->getProvinceName(), QString("Hà Nội"));
    QVERIFY(sheet->getResultValid());
    // Entry 31 belongs to C3, so asking for it under C1 returns no sheet.
    sheet.reset(BusinessControllerClient::getInstance()->getReportInfo(id, 31, "C1"));
    QVERIFY(!sheet);
}

// The database server ends every session of the server (a restart, an
// administrator, wait_timeout) between two steps of a terminal: each step
// still answers and stores, on the terminal's connection reopened.
void TestTerminalSession::lostConnectionsReopened()
{
    // Printing off, so entry 25's result requests no sheet.
    BusinessController::getInstance()->onUpdateConfig(0, 120, false);
    TestTerminal terminal;
    quint64 id = 0;
    QVERIFY2(connectTerminal(terminal, &id), qPrintable(terminal.errorString()));
    Messages::ContestNameFields names;
    QString error;
    QVERIFY2(requestContestNames(terminal, &names, &error), qPrintable(error));
    QVERIFY(BusinessControllerClient::getInstance()->sessions().find(id).get() != nullptr);

    // killSessions returns how many sessions it ended; more than zero shows the terminal's
    // connection really was cut before the next step.
    QVERIFY(TestDb::killSessions(m_db, m_folder->mainDbName()) > 0);
    Messages::EnterResponseFields reply;
    // Entry 25 still answers status 0, on a reopened connection.
    QVERIFY2(enter(terminal, "C1", "25", &reply, &error), qPrintable(error));
    QCOMPARE(int(reply.status), 0);
    QCOMPARE(int(reply.entryId), 25);

    QVERIFY(TestDb::killSessions(m_db, m_folder->mainDbName()) > 0);
    QVERIFY(terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(false, 25, false)));
    QTRY_COMPARE(entryField(25, "TrangThai").toInt(), 1);

    QVERIFY(TestDb::killSessions(m_db, m_folder->mainDbName()) > 0);
    QVERIFY(terminal.sendEncrypted(Messages::EncryptedContestResult,
                                   Messages::contestResult(38, 35, true, 25, "C1", "1A;2A")));
    QTRY_VERIFY(!entryField(25, "CheckSumKQMP").isNull());
    QCOMPARE(entryField(25, "DiemMoPhong").toInt(), 38);
    QCOMPARE(entryField(25, "TrangThai").toInt(), 2);
    verifyStoredChecksum(25);

    // A terminal that connects now is served as well.
    TestTerminal next;
    quint64 nextId = 0;
    QVERIFY2(connectTerminal(next, &nextId), qPrintable(next.errorString()));
    QVERIFY2(requestContestNames(next, &names, &error), qPrintable(error));
    QVERIFY(BusinessControllerClient::getInstance()->sessions().find(nextId).get() != nullptr);
    // Cut after the new terminal's session exists, so its next request must reopen it.
    QVERIFY(TestDb::killSessions(m_db, m_folder->mainDbName()) > 0);
    QVERIFY2(enter(next, "C1", "26", &reply, &error), qPrintable(error));
    QCOMPARE(int(reply.status), 0);
    QCOMPARE(int(reply.entryId), 26);
}

// failedRequests is the number of enter requests made while the settings hold a refused password.
// statuses lists the status of each request; 1 is also the answer for an order number that is not
// found.
void TestTerminalSession::connectionRetriedOnce_data()
{
    // The requests answered before the database is found again, and what
    // each request answers.
    QTest::addColumn<int>("failedRequests");
    QTest::addColumn<QList<int>>("statuses");
    QTest::newRow("found at the first request") << 0 << QList<int>{0};
    QTest::newRow("found again at the second") << 1 << QList<int>{1, 0};
    // After two failed openings the terminal stays without a session even once the settings are
    // right again, so the third request still answers 1.
    QTest::newRow("found only after the second") << 2 << QList<int>{1, 1, 1};
}

void TestTerminalSession::connectionRetriedOnce()
{
    QFETCH(int, failedRequests);
    QFETCH(QList<int>, statuses);
    // Terminals open their connection from the settings file, so a
    // password the server refuses makes the opening fail. (A server that
    // cannot be reached is an outage, which uses up no opening.)
    const QString config = "config/connection_mysql.csv";
    const QByteArray settings = m_folder->readFile(config);
    QByteArray refused = settings;
    // Prefixes the password value with "not-".
    refused.replace("MYSQL_PASS:", "MYSQL_PASS:not-");
    // Proves the settings really contain MYSQL_PASS:, so the password was in fact changed.
    QVERIFY(refused != settings);

    TestTerminal terminal;
    quint64 id = 0;
    QVERIFY2(connectTerminal(terminal, &id), qPrintable(terminal.errorString()));
    // A fresh terminal has no session before its first request.
    QCOMPARE(BusinessControllerClient::getInstance()->sessions().find(id).get(), nullptr);

    for (int request = 0; request < statuses.size(); ++request) {
        // The file is written before each request and restored before any check, so a failing
        // QVERIFY, which returns at once, cannot leave the refused password for later cases.
        QVERIFY(m_folder->writeFile(config, request < failedRequests ? refused : settings));
        Messages::EnterResponseFields reply;
        QString error;
        const bool answered = enter(terminal, "C1", "1", &reply, &error);
        QVERIFY(m_folder->writeFile(config, settings));
        QVERIFY2(answered, qPrintable(error));
        QCOMPARE(int(reply.status), statuses.at(request));
    }
    // A session exists only when at most one opening failed.
    QCOMPARE(BusinessControllerClient::getInstance()->sessions().find(id).get() != nullptr, failedRequests < 2);
}

// Runs last: it leaves every course that was running in state 3 for the rest of the database's
// life.
void TestTerminalSession::contestNames()
{
    Messages::ContestNameFields names;
    QString error;
    QVERIFY2(requestContestNames(m_terminal, &names, &error), qPrintable(error));
    QVERIFY(names.reply);
    // Codes and names pair up by position.
    const QList<QByteArray> codes = names.codes.split(';');
    const QList<QByteArray> titles = names.names.split(';');
    QCOMPARE(codes.size(), titles.size());
    QMap<QString, QString> running;
    for (int i = 0; i < codes.size(); ++i)
        running.insert(QString::fromUtf8(codes[i]), QString::fromUtf8(titles[i]));
    QCOMPARE(running, (QMap<QString, QString>{{"C1", "Khóa một"}, {"C2", "Khóa hai"}}));

    QVERIFY(TestDb::exec(m_db, "UPDATE khoathi SET TrangThai = 3 WHERE TrangThai = 2"));
    QVERIFY2(requestContestNames(m_terminal, &names, &error), qPrintable(error));
    QVERIFY(names.reply);
    // With no running course, both lists come back empty rather than as one empty element.
    QVERIFY(names.codes.isEmpty());
    QVERIFY(names.names.isEmpty());
}

ORV_TEST_MAIN_GUI(TestTerminalSession)
#include "tst_terminalsession.moc"
