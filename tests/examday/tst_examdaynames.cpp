// An exam day of awkward names, in the real program's window: two courses of
// one name, a pair alike but for letter case, codes "K02/2026" and
// "K02_2026", a code with a dot and one Windows keeps for a device, names
// holding U+FFFF, U+2028, U+0085 and U+007F, a course name typed as spaces
// only, and a theory-test course whose name holds a line break. Every
// candidate sits at a terminal of their own; then: one PDF sheet per result,
// each QR code naming the course of its file; one report per course; both
// XML forms of every course, under the name proposed, with ".xml", read by
// xmllint and by expat without namespaces; the export dialog opening on the
// course the window shows; and a finished candidate deleted, the box naming
// them and the log keeping the whole row.

#include "app/controller.h"
#include "app/loghandler.h"
#include "records/safetext.h"
#include "reports/print/printdialog.h"
#include "tests/support/automaticdialog.h"
#include "tests/support/desktopmain.h"
#include "tests/support/dialogprobe.h"
#include "tests/support/modalanswer.h"
#include "tests/support/openedfiles.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/sheettools.h"
#include "tests/support/terminalsteps.h"
#include "tests/support/testdb.h"
#include "tests/support/testmain.h"
#include "tests/support/testterminal.h"
#include "tests/support/testterminalmessages.h"
#include "tests/support/workfolder.h"
#include "models/studentmodel.h"
#include "ui/addcoursedialog.h"
#include "ui/exportstudentsdialog.h"
#include "ui/importinfosdialog.h"
#include "ui/mainwindow.h"
#include "ui/managecoursedialog.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

using Messages = TestTerminalMessages;

// Passed to the Controller as its second constructor argument in initTestCase.
const int PRINT_PERIOD_MS = 250;
// Key for the HMAC-SHA256 that oneSheetPerResult recomputes over each QR payload. If it differs
// from the key used to sign the sheets, every signature comparison fails.
const QByteArray QR_KEY = "6d0f3a8c5e2b71d94f0a6c3e8b5d27f1a9";
// Sent with every contest result. Scores run from 31 upward in m_courses order, so the first four
// candidates (31 to 34) fail and the fifth onward (35 and up) pass.
const int PASS_MARK = 35;

// The theory-test course, and its name once imported.
const QString THEORY_CODE = "LT";
// Name as held in the auxiliary database, with a line break that the import must turn into a
// space.
const QString THEORY_NAME = QString::fromUtf8("Khóa Lý\nThuyết");
// Form the import is expected to store; the course list and the editor compare against it.
const QString THEORY_STORED = QString::fromUtf8("Khóa Lý Thuyết");

// One course with its single candidate, plus the file names the program is expected to produce for
// it. The names show the expected rules. Duplicate or case-only-different names get the code added
// to the sheet name (T1/T2, H1/H2). "/" is percent-encoded in report and XML names. "CON" gets a
// trailing underscore only in the first XML form.
struct Sitting
{
    // Course code, bound to IDKhoaHoc and used to pick the course in every dialog.
    QString code;
    // Course name as stored, bound to TenKhoaHoc; the QR line and the first XML form's namespace
    // are derived from it.
    QString name;
    // The candidate's name.
    QString candidate;
    // The sheet's file in pdf/, the summary report's in reports/, the two
    // XML forms' names as proposed.
    QString sheet;
    // File expected in reports/ after the Excel export.
    QString report;
    // Name proposed by the file dialog of actionExport_XML.
    QString firstForm;
    // Name proposed by the file dialog of actionKQSHMPXML.
    QString secondForm;
};

// Puts one UTF-16 code unit between two parts. For example, withChar("Khóa", 0x2028, "Hai") yields
// a name with a line separator in the middle.
QString withChar(const QString &before, ushort c, const QString &after)
{
    return before + QChar(c) + after;
}

// The courses put in the main database before the day starts, all running,
// each with one candidate.
std::vector<Sitting> mainCourses()
{
    // Twelve courses in a fixed order. Terminals take source addresses and results take scores in
    // this order, so reordering shifts which candidates pass.
    return {
        {"T1", "Khóa Trùng Tên", "Người Một", "Khóa Trùng Tên_T1_1.pdf", "T1_BaoCaoTongHop.xlsx", "T1.xml",
         "T1_KQSHMP.xml"},
        {"T2", "Khóa Trùng Tên", "Người Hai", "Khóa Trùng Tên_T2_1.pdf", "T2_BaoCaoTongHop.xlsx", "T2.xml",
         "T2_KQSHMP.xml"},
        {"H1", "Khóa Hoa", "Người Ba", "Khóa Hoa_H1_1.pdf", "H1_BaoCaoTongHop.xlsx", "H1.xml", "H1_KQSHMP.xml"},
        {"H2", "khóa hoa", "Người Bốn", "khóa hoa_H2_1.pdf", "H2_BaoCaoTongHop.xlsx", "H2.xml", "H2_KQSHMP.xml"},
        {"K02/2026", "Khóa Xiên", "Người Năm", "Khóa Xiên_1.pdf", "K02%2F2026_BaoCaoTongHop.xlsx", "K02%2F2026.xml",
         "K02%2F2026_KQSHMP.xml"},
        {"K02_2026", "Khóa Gạch", "Người Sáu", "Khóa Gạch_1.pdf", "K02_2026_BaoCaoTongHop.xlsx", "K02_2026.xml",
         "K02_2026_KQSHMP.xml"},
        {"K12.2026", "Khóa Chấm", "Người Bảy", "Khóa Chấm_1.pdf", "K12.2026_BaoCaoTongHop.xlsx", "K12.2026.xml",
         "K12.2026_KQSHMP.xml"},
        {"CON", "Khóa Thiết Bị", "Người Tám", "Khóa Thiết Bị_1.pdf", "CON_BaoCaoTongHop.xlsx", "CON_.xml",
         "CON_KQSHMP.xml"},
        {"U1", withChar("Khóa", 0xFFFF, "Một"), withChar("Người", 0xFFFF, "Chín"), "Khóa_Một_1.pdf",
         "U1_BaoCaoTongHop.xlsx", "U1.xml", "U1_KQSHMP.xml"},
        {"U2", withChar("Khóa", 0x2028, "Hai"), withChar("Người", 0x2028, "Mười"), "Khóa_Hai_1.pdf",
         "U2_BaoCaoTongHop.xlsx", "U2.xml", "U2_KQSHMP.xml"},
        {"U3", withChar("Khóa", 0x0085, "Ba"), withChar("Người", 0x0085, "Mười Một"), "Khóa_Ba_1.pdf",
         "U3_BaoCaoTongHop.xlsx", "U3.xml", "U3_KQSHMP.xml"},
        {"U4", withChar("Khóa", 0x007F, "Bốn"), withChar("Người", 0x007F, "Mười Hai"), "Khóa_Bốn_1.pdf",
         "U4_BaoCaoTongHop.xlsx", "U4.xml", "U4_KQSHMP.xml"},
    };
}

// Appended to m_courses only once theoryCourseImported has stored the course, so later slots cover
// thirteen courses.
Sitting theoryCourse()
{
    return {THEORY_CODE, THEORY_STORED, "Người Lý Thuyết", "Khóa Lý Thuyết_1.pdf", "LT_BaoCaoTongHop.xlsx",
            "LT.xml", "LT_KQSHMP.xml"};
}

// Runs a program on the files; its output when it failed, empty when not.
QString failureOf(const QString &program, const QStringList &arguments)
{
    // Merged channels let the returned text carry stderr as well as stdout.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program could not start at all, so a missing tool is reported as "did
    // not finish".
    if (!process.waitForFinished(60000))
        return program + " did not finish";
    // A crash or any non-zero exit code counts as failure; the merged output becomes the message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + ": " + QString::fromUtf8(process.readAll());
    return QString();
}

} // namespace

// Qt Test runs these slots in declaration order. Each slot relies on earlier ones: the imported
// course, the running state, the seated candidates and their stored results.
class TestExamDayNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theoryCourseImported();
    void nameOfSpacesRefused();
    void theoryCourseSetRunning();
    void everyCandidateSits();
    void oneSheetPerResult();
    void oneReportPerCourse();
    void xmlFormsOfEveryCourse();
    void exportOpensOnTheCourseShown();
    void deletingAFinishedCandidate();

private:
    // Runs one statement on the main database's admin connection with named bindings. A failed
    // exec reports the SQL text as the message.
    void mainSql(const QString &sql, const QVariantMap &values = QVariantMap());
    // Looks actions up by object name; returns null when the window has none by that name.
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(name); }
    // Returns the boxes shown so far, as "title|text" per the comparisons, and hides them so the
    // next check starts empty.
    QString notice();
    // Row ID of the candidate with that order number in that course, or -1 when there is no such
    // row or the query fails.
    int entryOf(const QString &course, int order);
    // Chooses `course` in the export dialog of `actionName`, and confirms.
    void exportFrom(const char *actionName, const QString &course);

    // Owns the work folder, its main and auxiliary databases, the port and log.txt.
    std::unique_ptr<WorkFolder> m_folder;
    // Owns the running program under test.
    std::unique_ptr<Controller> m_controller;
    // Found among top-level widgets after start; not owned here.
    MainWindow *m_window = nullptr;
    // One connection per candidate, kept open until cleanup.
    std::vector<std::unique_ptr<TestTerminal>> m_terminals;
    // Courses still expected to exist; grows by the theory course during the run.
    std::vector<Sitting> m_courses;
    // Receives file URLs the program asks the desktop to open.
    OpenedFiles m_opened;
    // Handler in place before logMessageHandler, restored in cleanup.
    QtMessageHandler m_previousHandler = nullptr;
    // Path in the current directory where log.txt is copied for after the run.
    QString m_keptLog;
};

void TestExamDayNames::mainSql(const QString &sql, const QVariantMap &values)
{
    // Uses the main admin connection, not the program's own.
    QSqlQuery query(m_folder->mainAdmin());
    // A prepare failure marks the test failed before any binding.
    QVERIFY(query.prepare(sql));
    // Keys carry their leading colon, e.g. ":code", matching the placeholders.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(it.key(), it.value());
    QVERIFY2(query.exec(), qPrintable(sql));
}

QString TestExamDayNames::notice()
{
    // Read before hiding, since hideBoxes clears what shownBoxes reports.
    const QString shown = DialogProbe::shownBoxes();
    DialogProbe::hideBoxes();
    return shown;
}

int TestExamDayNames::entryOf(const QString &course, int order)
{
    QSqlQuery q(m_folder->mainAdmin());
    // SoBaoDanh is bound as text, the way initTestCase stores it ('1').
    q.prepare("SELECT ID FROM khoathi_thisinh WHERE IDKhoaHoc = :course AND SoBaoDanh = :order");
    q.bindValue(":course", course);
    q.bindValue(":order", QString::number(order));
    // Either a failed exec or an empty result gives -1; deletingAFinishedCandidate relies on this
    // after the delete.
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

void TestExamDayNames::exportFrom(const char *actionName, const QString &course)
{
    // Opens the export dialog; the slot then reads the result through notice().
    action(actionName)->trigger();
    auto *dialog = m_window->findChild<ExportStudentsDialog *>();
    QVERIFY(dialog->isVisible());
    auto *courses = dialog->findChild<QComboBox *>("cmbCourse");
    // A code absent from the combo makes findData return -1, which clears the choice; the next
    // check then fails with the course code.
    courses->setCurrentIndex(courses->findData(course));
    QVERIFY2(courses->currentIndex() >= 0, qPrintable(course));
    dialog->findChild<QPushButton *>("btnOk")->click();
}

void TestExamDayNames::initTestCase()
{
    // The environment must ask for the same auto-print mode as options.autoPrint below.
    QCOMPARE(qEnvironmentVariableIntValue("ORV_AUTO_PRINT"), 2);
    m_keptLog = QDir::current().absoluteFilePath("log.txt");
    // QFile::copy refuses to overwrite, so a log left by an earlier run would make cleanup's copy
    // fail.
    QVERIFY(!QFile::exists(m_keptLog) || QFile::remove(m_keptLog));
    WorkFolder::Options options;
    options.autoPrint = 2;
    m_folder.reset(new WorkFolder("examnames", options));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
    QVERIFY(QDir(m_folder->path()).mkpath("reportTemplate"));
    // Both sheet layouts and both Excel report templates are copied under reportTemplate, where
    // the folder's program looks for them.
    for (const QString name : {"orv04.lrxml", "orv04_new.lrxml", "Template_BaoCaoTongHop.xlsx",
                               "Template_BaoCaoPhanLoai.xlsx"})
        QVERIFY(QFile::copy(TestDb::sourcePath("reportTemplate/" + name),
                            m_folder->filePath("reportTemplate/" + name)));

    // Province T and unit U, which every main course names through IDDonVi 'U'.
    QVERIFY(ProvinceUnitRows::insert(m_folder->mainAdmin(), {{"T", "Hà Nội"}}, {{"U", "T", "Trung tâm Một"}}));
    m_courses = mainCourses();
    // Gives candidate IDs 1 to 12 and identity numbers such as "001091001" for person 1.
    int person = 0;
    for (const Sitting &course : m_courses) {
        mainSql("INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, NamHoc, HoiDong, TrungTam,"
                " TrangThai) VALUES (:code, :name, 'U', CURDATE(), 2026, 'Hà Nội', 'Trung tâm Một', 2)",
                {{":code", course.code}, {":name", course.name}});
        ++person;
        mainSql("INSERT INTO thisinh (IDThiSinh, HoTen, GioiTinh, NgaySinh, SoCMT) VALUES (:id, :name, 'F',"
                " '1991-02-03', :number)",
                {{":id", person}, {":name", course.candidate}, {":number", QString("00109100%1").arg(person)}});
        // Each candidate starts with state 0 and a simulation score of -1; everyCandidateSits
        // waits for state 2.
        mainSql("INSERT INTO khoathi_thisinh (IDKhoaHoc, IDThiSinh, SoBaoDanh, LoaiBang, DiemMoPhong,"
                " DiemChuanMoPhong, TrangThai, NoiDungSH) VALUES (:code, :id, '1', 'B2', -1, 35, 0, '1')",
                {{":code", course.code}, {":id", person}});
    }

    // Same shape in the auxiliary database, under province AT and unit AU, for the course to
    // import.
    QVERIFY(ProvinceUnitRows::insert(m_folder->auxAdmin(), {{"AT", "Hà Nội"}}, {{"AU", "AT", "Trung tâm Hai"}}));
    QSqlQuery theory(m_folder->auxAdmin());
    theory.prepare("INSERT INTO khoahoc (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, NamHoc, Thi, HoiDong, TrungTam,"
                   " TrangThai) VALUES (:code, :name, 'AU', CURDATE(), 2026, 1, 'Hội đồng', 'Trung tâm Hai', 1)");
    theory.bindValue(":code", THEORY_CODE);
    theory.bindValue(":name", THEORY_NAME);
    // The name with a line break goes through a bound value, so the break reaches the database as
    // a character.
    QVERIFY(theory.exec());
    // Identity number and birth date reappear in the deletion log line.
    QVERIFY(TestDb::exec(m_folder->auxAdmin(),
                         "INSERT INTO thisinh (IDThiSinh, IDKhoaHoc, Ma_Dang_Ky, Ma_Ky_SH, HoTen, GioiTinh, NgaySinh,"
                         " SoCMT, noidungSH) VALUES (1, 'LT', 'DK1', 'KY', 'Người Lý Thuyết', 'M', '1990-01-01',"
                         " '001090000001', '1')"));
    QVERIFY(TestDb::exec(m_folder->auxAdmin(), "INSERT INTO khoahoc_thisinh (IDKhoaHoc, IDThiSinh, SoBaoDanh,"
                                               " LoaiBang, Diem_Chuan) VALUES ('LT', 1, '1', 'B2', 21)"));

    // File URLs go to m_opened instead of a real viewer.
    QDesktopServices::setUrlHandler("file", &m_opened, "openUrl");
    // Installed before the Controller starts, so its messages from startup onward pass through
    // logMessageHandler.
    m_previousHandler = qInstallMessageHandler(logMessageHandler);
    m_controller.reset(new Controller(nullptr, PRINT_PERIOD_MS));
    m_controller->start();
    m_window = DialogProbe::topLevel<MainWindow>();
    QVERIFY(m_window);
    // Later clicks and finds need the window shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestExamDayNames::cleanupTestCase()
{
    // Unset while m_opened still exists.
    QDesktopServices::unsetUrlHandler("file");
    // Connections close while the server side is still running.
    m_terminals.clear();
    m_controller.reset();
    qInstallMessageHandler(m_previousHandler);
    // The copy happens before m_folder is reset, since the log lives in the folder.
    const bool kept = QFile::copy(m_folder->filePath("log.txt"), m_keptLog);
    m_folder.reset();
    // Checked only after the reset, so the folder is released even when the copy failed.
    QVERIFY(kept);
}

void TestExamDayNames::theoryCourseImported()
{
    action("actionAuxDb")->trigger();
    auto *importer = m_window->findChild<ImportInfosDialog *>();
    QVERIFY(importer->isVisible());
    auto *courses = importer->findChild<QComboBox *>("cmbCourse");
    // The importer's combo is keyed by course code.
    courses->setCurrentIndex(courses->findData(THEORY_CODE));
    QVERIFY(courses->currentIndex() >= 0);
    importer->findChild<QPushButton *>("btnOk")->click();
    // Exactly one box, reporting 1 of 1 candidates imported for LT.
    QCOMPARE(notice(), QString("Thông tin|Đã nhập thành công 1/1 học viên của khóa thi LT"));
    // Stored as candidate names are: the line break as a space.
    QCOMPARE(TestDb::count(m_folder->mainAdmin(),
                           QString("SELECT COUNT(*) FROM khoathi WHERE IDKhoaHoc = 'LT' AND TenKhoaHoc = '%1'")
                               .arg(THEORY_STORED)),
             1);
    // From here on, the theory course is checked like the twelve others.
    m_courses.push_back(theoryCourse());
}

void TestExamDayNames::nameOfSpacesRefused()
{
    action("actionCourseList")->trigger();
    auto *manager = m_window->findChild<ManageCourseDialog *>();
    manager->findChild<QToolButton *>("btnAdd")->click();
    auto *editor = manager->findChild<AddCourseDialog *>();
    QVERIFY(editor->isVisible());
    editor->findChild<QLineEdit *>("leCourseCode")->setText("SP");
    // Four spaces only; the editor must refuse the name as empty.
    editor->findChild<QLineEdit *>("leCourseName")->setText("    ");
    editor->findChild<QPushButton *>("btnUpdate")->click();
    QCOMPARE(notice(), QString("Thông tin|Trường bắt buộc bị thiếu"));
    // A refused save leaves the editor open for correction.
    QVERIFY(editor->isVisible());
    editor->findChild<QPushButton *>("btnCancel")->click();
    manager->reject();
    // No course SP reached the main database.
    QCOMPARE(TestDb::count(m_folder->mainAdmin(), "SELECT COUNT(*) FROM khoathi WHERE IDKhoaHoc = 'SP'"), 0);
}

void TestExamDayNames::theoryCourseSetRunning()
{
    action("actionCourseList")->trigger();
    auto *manager = m_window->findChild<ManageCourseDialog *>();
    auto *view = manager->findChild<QTableView *>();
    int found = -1;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        // Column 1 holds the code; the last row matching LT wins.
        if (view->model()->index(row, 1).data().toString() == THEORY_CODE)
            found = row;
    }
    QVERIFY(found >= 0);
    view->setCurrentIndex(view->model()->index(found, 1));
    manager->findChild<QToolButton *>("btnEdit")->click();
    auto *editor = manager->findChild<AddCourseDialog *>();
    QVERIFY(editor->isVisible());
    // The editor shows the stored name with a space, not a line break.
    QCOMPARE(editor->findChild<QLineEdit *>("leCourseName")->text(), THEORY_STORED);
    auto *state = editor->findChild<QComboBox *>("cbStatus");
    state->setCurrentIndex(state->findText("Đang thi"));
    editor->findChild<QPushButton *>("btnUpdate")->click();
    QCOMPARE(notice(), QString("Thông tin|Cập nhật khóa học thành công"));
    manager->reject();
    // Stored with the same TrangThai value the twelve seeded courses start with.
    QCOMPARE(TestDb::count(m_folder->mainAdmin(), "SELECT COUNT(*) FROM khoathi WHERE IDKhoaHoc = 'LT' AND TrangThai = 2"),
             1);
}

void TestExamDayNames::everyCandidateSits()
{
    // Raised before each send, so the first result carries 31 and the thirteenth 43.
    int score = 30;
    for (const Sitting &course : m_courses) {
        m_terminals.emplace_back(new TestTerminal);
        TestTerminal &terminal = *m_terminals.back();
        // Addresses 0 to 12, one machine per candidate.
        terminal.setSourceAddress(TestTerminal::machineAddress(int(m_terminals.size()) - 1));
        QVERIFY2(terminal.connectTo("127.0.0.1", m_folder->port()) && terminal.handshake(),
                 qPrintable(terminal.errorString()));
        Messages::EnterResponseFields reply;
        QString error;
        // Every candidate has order number "1" in its own course.
        QVERIFY2(TerminalSteps::enter(terminal, course.code.toUtf8(), "1", &reply, &error), qPrintable(error));
        // Admitted, the theory-test course's candidate too.
        QCOMPARE(int(reply.status), 0);
        QCOMPARE(QString::fromUtf8(reply.name), course.candidate);
        // The ID sent back must be the row entryOf finds.
        QCOMPARE(reply.entryId, entryOf(course.code, 1));
        // Confirms the information before sending the result, in that order.
        QVERIFY(terminal.sendEncrypted(Messages::EncryptedInfoConfirm,
                                       Messages::infoConfirm(true, reply.entryId, false)));
        ++score;
        QVERIFY(terminal.sendEncrypted(Messages::EncryptedContestResult,
                                       Messages::contestResult(score, PASS_MARK, score >= PASS_MARK, reply.entryId,
                                                               course.code.toUtf8(),
                                                               "1A;2B;3C;4D;5A;6B;7C;8D;9A;10B")));
    }
    // Waits up to 30 s until all thirteen rows reach state 2.
    QTRY_COMPARE_WITH_TIMEOUT(TestDb::count(m_folder->mainAdmin(),
                                            "SELECT COUNT(*) FROM khoathi_thisinh WHERE TrangThai = 2"),
                              int(m_courses.size()), 30000);
}

void TestExamDayNames::oneSheetPerResult()
{
    const int sheets = int(m_courses.size());
    // Waits up to 60 s for one report per result, all entries null.
    QTRY_VERIFY_WITH_TIMEOUT(automaticDialog() && automaticDialog()->getReportList().size() == sheets
                                 && automaticDialog()->getReportList().count(nullptr) == sheets,
                             60000);
    QStringList expected;
    for (const Sitting &course : m_courses)
        expected << course.sheet;
    expected.sort();
    QStringList written = QDir(m_folder->filePath("pdf")).entryList(QDir::Files);
    written.sort();
    // pdf/ holds exactly the expected sheets: no missing files, no extra files and no duplicates.
    QCOMPARE(written, expected);

    QVERIFY(QDir(m_folder->path()).mkpath("sheets"));
    for (const Sitting &course : m_courses) {
        // Read from a copy, so that ./pdf holds only the sheets.
        const QString copy = m_folder->filePath("sheets/" + course.code.toUtf8().toHex() + ".pdf");
        QVERIFY(QFile::copy(m_folder->filePath("pdf/" + course.sheet), copy));
        // Renders the page at 200 before decoding the QR.
        const QByteArray qr = SheetTools::decodeQr(SheetTools::renderPage(copy, 200));
        QVERIFY2(!qr.isEmpty(), qPrintable(course.sheet));
        const QStringList lines = QString::fromUtf8(qr).split('\n');
        // The course of the file, its invisible characters shown as spaces,
        // and the candidate of that course.
        QCOMPARE(lines.value(4), "Khóa thi: " + SafeText::shownText(course.name));
        QCOMPARE(lines.value(0), SafeText::shownText(course.candidate));
        // Must sit after some content, hence greater than 0.
        const int signature = qr.lastIndexOf("Signature: ");
        QVERIFY(signature > 0);
        // 11 is the length of "Signature: ". The HMAC covers every byte before the marker and is
        // compared in Base64.
        QCOMPARE(qr.mid(signature + 11).trimmed(),
                 QMessageAuthenticationCode::hash(qr.left(signature), QR_KEY, QCryptographicHash::Sha256).toBase64());
    }
}

void TestExamDayNames::oneReportPerCourse()
{
    QStringList expected;
    for (const Sitting &course : m_courses) {
        // One export per course; each needs its success box.
        exportFrom("actionExportExcel", course.code);
        QCOMPARE(notice(), QString("Thông tin|Xuất danh sách khóa học thành công"));
        expected << course.report;
    }
    expected.sort();
    QStringList written = QDir(m_folder->filePath("reports")).entryList(QDir::Files);
    written.sort();
    // reports/ holds one file per course, named as listed.
    QCOMPARE(written, expected);
}

void TestExamDayNames::xmlFormsOfEveryCourse()
{
    QStringList written;
    for (const Sitting &course : m_courses) {
        // First form, then second, for each course.
        for (const bool second : {false, true}) {
            QString proposed;
            std::unique_ptr<ModalAnswer> answer = ModalAnswer::of<QFileDialog>([&](QFileDialog *dialog) {
                // Taken as proposed, in the folder the dialog opens on.
                proposed = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
                // accept() is reached through QDialog because QFileDialog declares its override
                // protected; the call still dispatches to QFileDialog.
                static_cast<QDialog *>(dialog)->accept();
            });
            exportFrom(second ? "actionKQSHMPXML" : "actionExport_XML", course.code);
            QVERIFY(answer->answered());
            // The dialog must propose the expected name with ".xml", taken unchanged.
            QCOMPARE(proposed, second ? course.secondForm : course.firstForm);
            QCOMPARE(notice(), QString("Cảnh báo|Export thành công."));
            // The proposed name is relative to the work folder.
            const QString file = m_folder->filePath(proposed);
            QVERIFY2(QFile::exists(file), qPrintable(file));
            written << file;
            const QByteArray bytes = m_folder->readFile(proposed);
            // The candidate's name appears escaped as SafeText::xmlText produces it.
            QVERIFY(bytes.contains(SafeText::xmlText(course.candidate).toUtf8()));
            // The first form's namespace is the course's name.
            if (!second)
                QVERIFY(bytes.contains("xmlns=\"" + SafeText::xmlText(course.name).toUtf8() + "\""));
        }
    }
    // All 26 files are checked in one run.
    const QString lint = failureOf("xmllint", QStringList{"--noout"} + written);
    QVERIFY2(lint.isEmpty(), qPrintable(lint));
    // A parser that knows nothing of namespaces, as many readers are.
    const QString expat = failureOf("python3", QStringList{"-c",
                                                           "import sys, xml.parsers.expat\n"
                                                           "for name in sys.argv[1:]:\n"
                                                           "    with open(name, 'rb') as f:\n"
                                                           "        xml.parsers.expat.ParserCreate().ParseFile(f)\n"}
                                                   + written);
    // Expat without namespace processing still has to accept every namespace value written.
    QVERIFY2(expat.isEmpty(), qPrintable(expat));
}

void TestExamDayNames::exportOpensOnTheCourseShown()
{
    auto *shown = m_window->findChild<QComboBox *>("cmbCourse");
    shown->setCurrentIndex(shown->findData("K12.2026"));
    // Greater than 0, so the window actually moved off its first entry.
    QVERIFY(shown->currentIndex() > 0);
    action("actionExportExcel")->trigger();
    auto *dialog = m_window->findChild<ExportStudentsDialog *>();
    QVERIFY(dialog->isVisible());
    // The export dialog's own combo starts on the course the window shows.
    QCOMPARE(dialog->findChild<QComboBox *>("cmbCourse")->currentData().toString(), QString("K12.2026"));
    dialog->reject();
}

void TestExamDayNames::deletingAFinishedCandidate()
{
    auto *shown = m_window->findChild<QComboBox *>("cmbCourse");
    shown->setCurrentIndex(shown->findData(THEORY_CODE));
    auto *table = m_window->findChild<QTableView *>("studentView");
    // LT has one candidate; waits until the table loads it.
    QTRY_COMPARE(table->model()->rowCount(), 1);
    table->selectRow(0);
    // Taken before the delete, for the log line.
    const int entry = entryOf(THEORY_CODE, 1);
    const QString score = table->model()->index(0, StudentModel::ColumnScore).data().toString();
    // The candidate has a stored score, which the box and the log repeat.
    QVERIFY(!score.isEmpty());
    m_window->findChild<QPushButton *>("btnDelete")->click();
    auto *confirm = m_window->findChild<QDialog *>("ConfirmDialog");
    QVERIFY(confirm->isVisible());
    QCOMPARE(confirm->findChild<QLabel *>("lbDetail")->text(),
             QString("Thí sinh đã có kết quả: Người Lý Thuyết, số báo danh 1, %1 điểm, Đạt.").arg(score));
    DialogProbe::screenshot(confirm, "examday-delete-finished-candidate");
    confirm->findChild<QPushButton *>("btnConfirm")->click();
    QCOMPARE(notice(), QString("Thông tin|Xóa thông tin học viên thành công"));
    // The row is gone, so entryOf falls back to -1.
    QCOMPARE(entryOf(THEORY_CODE, 1), -1);
    // The log keeps the row whole, its answers and checksum among it.
    const QString log = QString::fromUtf8(m_folder->readFile("log.txt"));
    // Matched as one literal prefix. The start time is left open and checked with the rest below.
    const QString line = QString("Candidate deleted with a stored result: entry %1, course \"LT\", order number"
                                 " \"1\", name \"Người Lý Thuyết\", identity number \"001090000001\", birth date"
                                 " 1990-01-01, score %2, result \"DAT\", answers \"1A;2B;3C;4D;5A;6B;7C;8D;9A;10B\","
                                 " start ")
                             .arg(entry)
                             .arg(score);
    const int at = log.indexOf(line);
    QVERIFY2(at >= 0, qPrintable(log.right(2000)));
    // Only the rest of that log line counts. It needs an end time, one attempt and a checksum of
    // 96 hex digits.
    QVERIFY(log.mid(at, log.indexOf('\n', at) - at).contains(QRegularExpression(
        ", end \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d, attempts 1, checksum \"[0-9a-f]{96}\"")));
}

ORV_TEST_MAIN_DESKTOP(TestExamDayNames)
#include "tst_examdaynames.moc"
