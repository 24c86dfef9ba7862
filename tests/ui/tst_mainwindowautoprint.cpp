// Automatic printing end to end: the real main window, the server it brings
// up and a test terminal over loopback sitting candidates of a course whose
// name holds a "/" and is 255 characters long (past the file system's 255
// bytes in UTF-8), and of a second course whose name shares its first 200.
// In PDF mode every result becomes a PDF in ./pdf, one per notifier period,
// in arrival order, each sheet released once written, the two courses'
// files apart; a sheet that cannot be written is told on the screen. In
// printer mode a sheet sent to a missing printer is logged and told on the
// screen, once until a sheet goes through. The run mode is read once per
// process: ORV_AUTO_PRINT (2 or 1) picks the scenario.

#include "records/reportinfo.h"
#include "reports/print/printdialog.h"
#include "reports/print/sheetintegrity.h"
#include "server/business/businesscontroller.h"
#include "server/business/businesscontrollerclient.h"
#include "server/network/iocontroller.h"
#include "tests/support/automaticdialog.h"
#include "tests/support/dialogprobe.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/sheettools.h"
#include "tests/support/terminalsteps.h"
#include "tests/support/testdb.h"
#include "tests/support/testmain.h"
#include "tests/support/desktopmain.h"
#include "tests/support/testterminal.h"
#include "tests/support/testterminalmessages.h"
#include "tests/support/workfolder.h"
#include "ui/autopdffilename.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>

#include <memory>

namespace {

using Messages = TestTerminalMessages;
using TerminalSteps::clientIds;

const int PRINT_PERIOD_MS = 1000;
// The signing key of the sheets' QR codes, as the printing dialog holds it.
const QByteArray QR_KEY = "6d0f3a8c5e2b71d94f0a6c3e8b5d27f1a9";
// 255 characters, about 320 bytes in UTF-8; the two differ past the 250th.
QString longCourseName(const QString &end)
{
    QString name = QStringLiteral("Khóa 12/2026");
    while (name.size() < 255 - end.size())
        name += QStringLiteral(" khóa đào tạo lái xe hạng B2");
    return name.left(255 - end.size()) + end;
}
const QString COURSE_NAME = longCourseName(QStringLiteral(" một"));
const QString OTHER_COURSE_NAME = longCourseName(QStringLiteral(" hai"));

struct Candidate
{
    int id;
    QByteArray orderNumber;
    QString name;
    int score;
    bool passed;
    QByteArray course = "C1";
};

const Candidate FIRST = {31, "7", "Nguyễn Văn Bảy", 42, true};
const Candidate SECOND = {32, "8", "Trần Thị Tám", 20, false};
const Candidate THIRD = {33, "9", "Lê Văn Chín", 38, true};
const Candidate FOURTH = {34, "10", "Đỗ Thị Mười", 40, true, "C2"};

// The candidate's sheet in ./pdf, found by what must end its name: the
// course code and the order number. Empty when there is none.
QString pdfOf(const QString &folder, const Candidate &c)
{
    const QString end = "_" + QString::fromLatin1(c.course) + "_" + QString::fromLatin1(c.orderNumber) + ".pdf";
    for (const QString &name : QDir(folder + "/pdf").entryList({"*.pdf"}, QDir::Files)) {
        if (name.endsWith(end))
            return folder + "/pdf/" + name;
    }
    return QString();
}

} // namespace

class TestMainWindowAutoPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pdfMode();
    void printerMode();

private:
    void sql(const QString &statement)
    {
        QVERIFY2(TestDb::exec(m_folder->mainAdmin(), statement), qPrintable(statement.left(100)));
    }
    // Admits and starts the candidate on the terminal.
    void start(const Candidate &c);
    void finish(const Candidate &c);

    int m_mode = 0;
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    TestTerminal m_terminal;
    quint64 m_clientId = 0;
};

void TestMainWindowAutoPrint::initTestCase()
{
    m_mode = qEnvironmentVariableIntValue("ORV_AUTO_PRINT");
    QVERIFY(m_mode == 1 || m_mode == 2);
    WorkFolder::Options options;
    options.autoPrint = m_mode;
    m_folder.reset(new WorkFolder(m_mode == 2 ? "mwautopdf" : "mwautoprinter", options));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
    QVERIFY(QDir(m_folder->path()).mkpath("reportTemplate"));
    for (const QString name : {"orv04.lrxml", "orv04_new.lrxml"}) {
        QFile source(TestDb::sourcePath("reportTemplate/" + name));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QVERIFY(m_folder->writeFile("reportTemplate/" + name, source.readAll()));
    }

    QVERIFY(ProvinceUnitRows::insert(m_folder->mainAdmin(), {{"T1", "Hà Nội"}}, {{"U1", "T1", "Trung tâm Một"}}));
    sql(QString("INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, TrangThai, TrungTam) VALUES"
                " ('C1', '%1', 'U1', CURDATE(), 2, 'Sân sát hạch Một'),"
                " ('C2', '%2', 'U1', CURDATE(), 2, 'Sân sát hạch Một')")
            .arg(COURSE_NAME, OTHER_COURSE_NAME));
    for (const Candidate &c : {FIRST, SECOND, THIRD, FOURTH}) {
        sql(QString("INSERT INTO thisinh (IDThiSinh, HoTen, GioiTinh, NgaySinh, SoCMT) VALUES (%1, '%2', 'M',"
                    " '1990-05-17', '0012345678%1')")
                .arg(c.id)
                .arg(c.name));
        sql(QString("INSERT INTO khoathi_thisinh (ID, IDKhoaHoc, IDThiSinh, SoBaoDanh, LoaiBang, TrangThai,"
                    " NoiDungSH, DiemMoPhong, DiemChuanMoPhong) VALUES (%1, '%3', %1, '%2', 'B2', 0, '1', -1, 35)")
                .arg(c.id)
                .arg(QString::fromLatin1(c.orderNumber), QString::fromLatin1(c.course)));
    }

    m_window.reset(new MainWindow(nullptr, PRINT_PERIOD_MS));
    m_window->initModel();
    m_window->showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *combo = m_window->findChild<QComboBox *>("cmbCourse");
    combo->setCurrentIndex(combo->findData("C1"));

    // The listener binds on a thread of its own: connect once it listens.
    QTRY_COMPARE(IOController::getInstance()->getStatus(), IOController::STATUS_LISTENING);
    const QSet<quint64> before = clientIds();
    QVERIFY2(m_terminal.connectTo("127.0.0.1", m_folder->port()) && m_terminal.handshake(),
             qPrintable(m_terminal.errorString()));
    const QSet<quint64> added = clientIds() - before;
    QCOMPARE(added.size(), 1);
    m_clientId = *added.begin();
}

void TestMainWindowAutoPrint::cleanupTestCase()
{
    m_terminal.close();
    m_window.reset();
    m_folder.reset();
}

void TestMainWindowAutoPrint::start(const Candidate &c)
{
    Messages::EnterResponseFields reply;
    QString error;
    QVERIFY2(TerminalSteps::enter(m_terminal, c.course, c.orderNumber, &reply, &error), qPrintable(error));
    QCOMPARE(int(reply.status), 0);
    QVERIFY(m_terminal.sendEncrypted(Messages::EncryptedInfoConfirm, Messages::infoConfirm(true, c.id, false)));
}

void TestMainWindowAutoPrint::finish(const Candidate &c)
{
    QVERIFY(m_terminal.sendEncrypted(
        Messages::EncryptedContestResult,
        Messages::contestResult(c.score, 35, c.passed, c.id, c.course, "1A;2B;3C;4D;5A;6B;7C;8D;9A;10B")));
}

void TestMainWindowAutoPrint::pdfMode()
{
    if (m_mode != 2)
        QSKIP("PDF mode only");
    // The third sheet's file cannot be written: a folder holds its name.
    const QString thirdFile =
        autoPdfFileName(BusinessController::getInstance()->getCourseFileNames(), COURSE_NAME, "C1", 9);
    QVERIFY(QDir(m_folder->path()).mkpath(thirdFile));

    start(FIRST);
    start(SECOND);
    start(THIRD);
    // The room, live: three in it.
    auto *inRoom = m_window->findChild<QLabel *>("lbContest");
    QTRY_COMPARE(inRoom->text(), QString("3"));

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("MainWindow::onPrintReport: the result sheet could not be written to "
                                            "\".*_C1_9.pdf\""));
    finish(FIRST);
    finish(SECOND);

    // Looked for after each turn of the event loop: sheets printed at once
    // would both appear after the same turn.
    const QDeadlineTimer deadline(60000);
    int turn = 0;
    int firstAt = -1;
    int secondAt = -1;
    while (!deadline.hasExpired() && secondAt < 0) {
        QTest::qWait(10);
        ++turn;
        if (firstAt < 0 && QFileInfo(pdfOf(m_folder->path(), FIRST)).size() > 0)
            firstAt = turn;
        if (secondAt < 0 && QFileInfo(pdfOf(m_folder->path(), SECOND)).size() > 0)
            secondAt = turn;
    }
    QVERIFY2(firstAt >= 0 && secondAt >= 0, "both PDFs written");
    // In the order the results came, one announcement each: not both at
    // once. The notifier's pace is measured by its own suite.
    QVERIFY2(secondAt > firstAt, qPrintable(QString("the first after turn %1, the second after turn %2")
                                                 .arg(firstAt)
                                                 .arg(secondAt)));

    // Two done, one still in the room: the window as the operator sees it.
    QTRY_COMPARE(inRoom->text(), QString("1"));
    const QByteArray shots = qgetenv("ORV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        m_window->showNormal();
        m_window->resize(1700, 860);
        QVERIFY(m_window->grab().save(QString::fromLocal8Bit(shots) + "/main-window-live-course.png"));
        m_window->showMaximized();
    }
    DialogProbe::hideBoxes();
    finish(THIRD);

    // Each PDF is its candidate's, and its QR code carries the signed text.
    for (const Candidate &c : {FIRST, SECOND}) {
        const QString pdf = pdfOf(m_folder->path(), c);
        QVERIFY2(SheetTools::pdfText(pdf).contains(c.name), qPrintable(c.name));
        std::unique_ptr<ReportInfo> info(BusinessControllerClient::getInstance()->getReportInfo(m_clientId, c.id, "C1"));
        QVERIFY(info);
        // Rendered from a copy: the page's picture would take the sheet's
        // name, already as long as a file name may be, and more.
        const QString copy = m_folder->filePath("sheet-" + QString::fromLatin1(c.orderNumber) + ".pdf");
        QVERIFY(QFile::copy(pdf, copy));
        const QString page = SheetTools::renderPage(copy, 300);
        QVERIFY(!page.isEmpty());
        QCOMPARE(QString::fromUtf8(SheetTools::decodeQr(page)), signQrText(resultSheetQrText(*info), QR_KEY));
    }

    // The third was attempted (logged, and told on the screen with its
    // file) after one more period; every sheet is released, none is written
    // outside ./pdf.
    QTRY_VERIFY_WITH_TIMEOUT(automaticDialog() && automaticDialog()->getReportList().size() == 3
                                 && automaticDialog()->getReportList().count(nullptr) == 3,
                             10000);
    QTRY_COMPARE(DialogProbe::shownBoxes(),
                 "Cảnh báo|Không ghi được phiếu kết quả vào tệp "
                     + QDir::cleanPath(m_folder->path() + "/" + thirdFile)
                     + ". Phiếu vẫn in được bằng \"In kết quả\" trong bảng thí sinh.");
    const QStringList written = QDir(m_folder->filePath("pdf")).entryList({"*.pdf"}, QDir::Files);
    QCOMPARE(written.size(), 2);
    // The names cut to the file system's 255 bytes, their start and the
    // course code kept.
    for (const QString &name : written) {
        QVERIFY2(name.toUtf8().size() <= 255 && name.toUtf8().size() > 240, qPrintable(name));
        QVERIFY2(name.startsWith("Khóa 12_2026 khóa đào tạo lái xe hạng B2"), qPrintable(name));
    }
    QCOMPARE(QDir(m_folder->filePath("pdf")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(thirdFile).fileName()});

    // The table and the counters followed.
    QTRY_COMPARE(inRoom->text(), QString("0"));
    QCOMPARE(m_window->findChild<QLabel *>("lbContested")->text(), QString("3"));
    QCOMPARE(m_window->findChild<QLabel *>("lbPass")->text(), QString("2"));
    QCOMPARE(m_window->findChild<QLabel *>("lbNotPass")->text(), QString("1"));

    // The other course, whose name shares the first 200 characters: a file
    // of its own.
    start(FOURTH);
    finish(FOURTH);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdfOf(m_folder->path(), FOURTH)).size() > 0, 20000);
    QVERIFY(SheetTools::pdfText(pdfOf(m_folder->path(), FOURTH)).contains(FOURTH.name));
    QCOMPARE(QDir(m_folder->filePath("pdf")).entryList({"*.pdf"}, QDir::Files).size(), 3);
    QCOMPARE(COURSE_NAME.left(200), OTHER_COURSE_NAME.left(200));
}

void TestMainWindowAutoPrint::printerMode()
{
    if (m_mode != 1)
        QSKIP("printer mode only");
    // No printer on the test machine: the sheet is logged with the printer
    // it was meant for, told on the screen, released, and nothing is
    // written. The second failure of the kind is not told again.
    const QString notice = QStringLiteral("Cảnh báo|Không in được phiếu kết quả: máy này không có máy in mặc định."
                                          " Phiếu vẫn in được bằng \"In kết quả\" trong bảng thí sinh.");
    DialogProbe::hideBoxes();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be printed on the printer"));
    start(FIRST);
    finish(FIRST);
    QTRY_VERIFY_WITH_TIMEOUT(automaticDialog() && automaticDialog()->getReportList().size() == 1
                                 && automaticDialog()->getReportList().at(0) == nullptr,
                             20000);
    QTRY_COMPARE(DialogProbe::shownBoxes(), notice);
    DialogProbe::hideBoxes();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be printed on the printer"));
    start(SECOND);
    finish(SECOND);
    QTRY_VERIFY_WITH_TIMEOUT(automaticDialog()->getReportList().size() == 2
                                 && automaticDialog()->getReportList().at(1) == nullptr,
                             20000);
    QTest::qWait(200);
    QCOMPARE(DialogProbe::shownBoxes(), QString());
    QVERIFY(QDir(m_folder->filePath("pdf")).entryList(QDir::Files).isEmpty());
}

ORV_TEST_MAIN_DESKTOP(TestMainWindowAutoPrint)
#include "tst_mainwindowautoprint.moc"
