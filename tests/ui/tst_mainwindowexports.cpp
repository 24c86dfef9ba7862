// The main window's exports against the private MariaDB: the course chosen
// in the export dialog is the one written, the dialog opening on the course
// the window shows, the four Excel reports, the two XML result forms written
// through the save dialog (".xml" proposed, and added to a name given
// without it), course codes that are no file name as they stand
// ("K02/2026", "K12.2026", "CON"), and what the operator sees when a save is
// cancelled or cannot be written, with the reason where the program can
// tell it (a missing folder; a full or read-only disk, where the suite may
// mount one).

#include "records/course.h"
#include "server/business/businesscontroller.h"
#include "tests/support/dialogprobe.h"
#include "tests/support/modalanswer.h"
#include "tests/support/openedfiles.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/testdb.h"
#include "tests/support/testmain.h"
#include "tests/support/desktopmain.h"
#include "tests/support/workfolder.h"
#include "ui/exportstudentsdialog.h"
#include "ui/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDomDocument>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

#include <memory>

namespace {
// The course listed at position `index` of the export dialog.
QString codeAt(int index)
{
    // Positions 2, 3 and 4 carry codes that are no file name as they stand: one with a slash, one
    // with a dot, and CON, a Windows device name.
    if (index == 2)
        return "K02/2026";
    if (index == 3)
        return "K03.2026";
    if (index == 4)
        return "CON";
    // Every other position gets K and the index padded to two decimal digits, so 7 gives "K07" and
    // 12 gives "K12".
    return QString("K%1").arg(index, 2, 10, QChar('0'));
}
} // namespace

// All slots share one work folder, one window and the controller singleton, and run in declaration
// order. Files an earlier case wrote stay for the later ones, so cases compare against lists taken
// before they act. For example, unwritableReport first removes the absent report that excelReports
// wrote.
class TestMainWindowExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void excelReports_data();
    void excelReports();
    void xmlForms_data();
    void xmlForms();
    // Leaves K12.2026.xml in the work folder root once it has run.
    void addedSuffixAsksBeforeReplacing();
    void opensOnTheCourseShown();
    void cancelledSave();
    void unwritableTarget();
    void unwritableReport();
    void fullOrReadOnlyDisk_data();
    // Needs to be allowed to mount; it skips itself where it is not.
    void fullOrReadOnlyDisk();
    // Emits the dialog's export signals directly with indexes that no choice in its list can
    // produce.
    void indexOutsideTheList();

private:
    // Runs one statement as the main database's admin and fails on error, with the statement as
    // the message. QVERIFY2 returns only from this helper, so the calling slot carries on after a
    // failed statement.
    void mainSql(const QString &s) { QVERIFY2(TestDb::exec(m_folder->mainAdmin(), s), qPrintable(s)); }
    // Chooses the course at `index` in the export dialog of `action`, and
    // confirms.
    void exportFrom(const char *action, int index);
    // Sorted by name, so lists taken before and after an export compare directly.
    QStringList reportFiles() const;

    // Reset after the window in cleanupTestCase, so the window is destroyed before the folder it
    // works in.
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    // Taken from the singleton once the window exists; it is not owned here and never deleted.
    BusinessController *m_controller = nullptr;
    // Receives every file URL the program asks the desktop to open, so a case can check which path
    // an export opened without a viewer starting.
    OpenedFiles m_opened;
};

void TestMainWindowExports::initTestCase()
{
    m_folder.reset(new WorkFolder("uiexports"));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
    // The Excel exports need these two templates under the work folder's reportTemplate; they are
    // copied from the source tree.
    QVERIFY(QDir(m_folder->path()).mkpath("reportTemplate"));
    for (const char *name : {"Template_BaoCaoTongHop.xlsx", "Template_BaoCaoPhanLoai.xlsx"})
        QVERIFY(QFile::copy(TestDb::sourcePath(QString("reportTemplate/") + name),
                            m_folder->filePath(QString("reportTemplate/") + name)));
    // One province T1 with one unit U1; every course seeded below refers to U1.
    QVERIFY(ProvinceUnitRows::insert(m_folder->mainAdmin(), {{"T1", "Hà Nội"}}, {{"U1", "T1", "Trung tâm Một"}}));
    // Listed newest first: K00 at position 0, K19 at position 19; the one
    // at position 2 is coded "K02/2026", at 3 "K03.2026", at 4 "CON".
    for (int i = 0; i < 20; ++i)
        mainSql(QString("INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, NamHoc, HoiDong,"
                        " TrungTam, TrangThai) VALUES ('%3', 'Khóa %1', 'U1', DATE('2024-06-30') -"
                        " INTERVAL %2 DAY, 2024, 'Hà Nội', 'Trung tâm Một', 3)")
                    .arg(i, 2, 10, QChar('0'))
                    .arg(i)
                    .arg(codeAt(i)));
    // Three people, all entered only in K12 by the next statement.
    mainSql("INSERT INTO thisinh (IDThiSinh, Ma_Dang_Ky, Ma_Ky_SH, HoTen, NgaySinh, SoCMT) VALUES"
            " (1, 'DK1', 'KY1', 'Phạm Văn Đạt', '1990-01-01', '001090000001'),"
            " (2, 'DK2', 'KY1', 'Ngô Thị Trượt', '1991-02-02', '001091000002'),"
            " (3, 'DK3', 'KY1', 'Đinh Văn Vắng', '1992-03-03', '001092000003')");
    // Candidate 1 scores 40 against 35 with DAT, candidate 2 scores 20 with KHONG DAT, and
    // candidate 3 has -1, no result and TrangThai 0. These give the reports for K12 their rows;
    // K02/2026 has none.
    mainSql("INSERT INTO khoathi_thisinh (IDKhoaHoc, IDThiSinh, SoBaoDanh, LoaiBang, DiemMoPhong,"
            " DiemChuanMoPhong, KetQuaMoPhong, TrangThai) VALUES"
            " ('K12', 1, '1', 'B2', 40, 35, 'DAT', 2), ('K12', 2, '2', 'B2', 20, 35, 'KHONG DAT', 2),"
            " ('K12', 3, '3', 'B2', -1, 35, NULL, 0)");
    // From here on, QDesktopServices::openUrl with a file URL calls m_opened's openUrl slot
    // instead of the system handler.
    QDesktopServices::setUrlHandler("file", &m_opened, "openUrl");

    m_window.reset(new MainWindow);
    m_controller = BusinessController::getInstance();
    // Every case reads and writes through this connection, so a non-zero value stops the run here.
    QCOMPARE(m_controller->isDbConnectionFailed(), 0);
    // As the start-up controller does before showing it.
    m_window->initModel();
    // Cases look dialogs and actions up under this window and check that they come up visible and
    // modal over it.
    m_window->show();
}

void TestMainWindowExports::cleanupTestCase()
{
    // Undone before m_opened goes away with the test object.
    QDesktopServices::unsetUrlHandler("file");
    // Destroyed before its work folder is removed.
    m_window.reset();
    m_folder.reset();
}

void TestMainWindowExports::init()
{
    DialogProbe::hideBoxes();
    // A case's comparison of opened paths then counts only what its own export opened.
    m_opened.paths.clear();
}

void TestMainWindowExports::exportFrom(const char *action, int index)
{
    // The window keeps one ExportStudentsDialog that each export action reuses, so findChild finds
    // the same dialog every time.
    m_window->findChild<QAction *>(action)->trigger();
    auto *dialog = m_window->findChild<ExportStudentsDialog *>();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    auto *courses = dialog->findChild<QComboBox *>("cmbCourse");
    // All twenty seeded courses are listed, so an index from 0 to 19 names the course codeAt gives
    // for it.
    QCOMPARE(courses->count(), 20);
    courses->setCurrentIndex(index);
    // OK starts the export for the chosen index. Any save dialog or message box it raises is
    // answered by the ModalAnswer the caller set up beforehand.
    dialog->findChild<QPushButton *>("btnOk")->click();
}

QStringList TestMainWindowExports::reportFiles() const
{
    // An absent reports folder gives an empty list.
    return QDir(m_folder->filePath("reports")).entryList(QDir::Files, QDir::Name);
}

void TestMainWindowExports::excelReports_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("notice");
    const struct
    {
        const char *name, *action, *file, *what;
    } reports[] = {
        {"summary", "actionExportExcel", "_BaoCaoTongHop.xlsx", "khóa học"},
        {"passed", "actionExportPassedStudents_excel", "_BaoCaoDat.xlsx", "thí sinh ĐẠT của khóa học"},
        {"failed", "actionExportFailedStudents_excel", "_BaoCaoTruot.xlsx", "thí sinh TRƯỢT của khóa học"},
        {"absent", "actionExportAbsentStudents_excel", "_BaoCaoVang.xlsx", "thí sinh VẮNG của khóa học"},
    };
    // Each report gets two rows. One is for the course at position 12, coded K12. The other is for
    // position 2, whose slash becomes an underscore in the file name, so K02/2026 gives
    // K02_2026_BaoCaoDat.xlsx for the passed report.
    for (const auto &r : reports) {
        const QString notice = "Xuất danh sách " + QString::fromUtf8(r.what) + " thành công";
        // The same success notice applies to both courses of a report.
        QTest::newRow(r.name) << r.action << 12 << "K12" + QString(r.file) << notice;
        QTest::newRow(qPrintable(QString(r.name) + ", K02/2026"))
            << r.action << 2 << "K02_2026" + QString(r.file) << notice;
    }
}

void TestMainWindowExports::excelReports()
{
    QFETCH(QString, action);
    QFETCH(int, index);
    QFETCH(QString, file);
    QFETCH(QString, notice);
    // Earlier rows' files are still in the reports folder, so the check is against what was there
    // before this export.
    const QStringList before = reportFiles();
    exportFrom(qPrintable(action), index);
    // Exactly one box was shown, its title and text joined by a bar.
    QCOMPARE(DialogProbe::shownBoxes(), "Thông tin|" + notice);
    QStringList expected = before;
    // An export over an existing file replaces it, so its name is expected only once.
    if (!expected.contains(file))
        expected << file;
    expected.sort();
    QCOMPARE(reportFiles(), expected);
    // Only the written report is opened, by absolute path.
    QCOMPARE(m_opened.paths, QStringList({QFileInfo(m_folder->filePath("reports/" + file)).absoluteFilePath()}));
}

void TestMainWindowExports::xmlForms_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("proposed");
    // The name the operator gives, and the file written.
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("secondForm");
    // Each row gives the action, the course position, the name the save dialog proposes, the name
    // typed, the name written, and whether the second form is compared.
    QTest::newRow("first form") << "actionExport_XML" << 12 << "K12.xml" << "K12-saved.xml" << "K12-saved.xml"
                                << false;
    QTest::newRow("second form") << "actionKQSHMPXML" << 12 << "K12_KQSHMP.xml" << "K12_KQSHMP-saved.xml"
                                 << "K12_KQSHMP-saved.xml" << true;
    QTest::newRow("first form, proposed name kept")
        << "actionExport_XML" << 12 << "K12.xml" << "K12.xml" << "K12.xml" << false;
    QTest::newRow("second form, proposed name kept")
        << "actionKQSHMPXML" << 12 << "K12_KQSHMP.xml" << "K12_KQSHMP.xml" << "K12_KQSHMP.xml" << true;
    // A name typed without a suffix gets .xml added: K12-given becomes K12-given.xml.
    QTest::newRow("given without a suffix") << "actionExport_XML" << 12 << "K12.xml" << "K12-given" << "K12-given.xml"
                                            << false;
    // A dot in the typed name does not count as a suffix here: K12.2026 becomes K12.2026.xml.
    QTest::newRow("given with another suffix")
        << "actionExport_XML" << 12 << "K12.xml" << "K12.2026" << "K12.2026.xml" << false;
    // An upper-case .XML is kept as it is, and nothing is added.
    QTest::newRow("given with .XML") << "actionExport_XML" << 12 << "K12.xml" << "K12-upper.XML" << "K12-upper.XML"
                                     << false;
    QTest::newRow("K02/2026, proposed name kept")
        << "actionExport_XML" << 2 << "K02_2026.xml" << "K02_2026.xml" << "K02_2026.xml" << false;
    QTest::newRow("K02/2026, second form") << "actionKQSHMPXML" << 2 << "K02_2026_KQSHMP.xml"
                                           << "K02_2026_KQSHMP.xml" << "K02_2026_KQSHMP.xml" << true;
    // A dot in the code: the dialog would add no suffix to it.
    QTest::newRow("K03.2026, proposed name kept")
        << "actionExport_XML" << 3 << "K03.2026.xml" << "K03.2026.xml" << "K03.2026.xml" << false;
    QTest::newRow("K03.2026, second form") << "actionKQSHMPXML" << 3 << "K03.2026_KQSHMP.xml"
                                           << "K03.2026_KQSHMP.xml" << "K03.2026_KQSHMP.xml" << true;
    // The device name is proposed with an underscore after it, as CON_.xml.
    QTest::newRow("CON, a device name") << "actionExport_XML" << 4 << "CON_.xml" << "CON_.xml" << "CON_.xml"
                                        << false;
}

void TestMainWindowExports::xmlForms()
{
    QFETCH(QString, action);
    QFETCH(int, index);
    QFETCH(QString, proposed);
    QFETCH(QString, given);
    QFETCH(QString, written);
    QFETCH(bool, secondForm);
    const QString code = codeAt(index);
    const QString target = m_folder->filePath(written);
    QString offered;
    // Runs once the save dialog is up. It records the name field, types the row's name in the work
    // folder and accepts, as an operator would.
    std::unique_ptr<ModalAnswer> answer = ModalAnswer::of<QFileDialog>([&](QFileDialog *dialog) {
        // As the operator reads it in the name field.
        offered = dialog->findChild<QLineEdit *>("fileNameEdit")->text();
        // Given as a full path, so the file lands in the work folder whatever folder the dialog
        // opened on.
        dialog->selectFile(m_folder->filePath(given));
        static_cast<QDialog *>(dialog)->accept();
    });
    exportFrom(qPrintable(action), index);
    QVERIFY(answer->answered());
    // The proposed name is read before selectFile replaces the field's text.
    QCOMPARE(offered, proposed);
    QCOMPARE(DialogProbe::shownBoxes(), QString("Cảnh báo|Export thành công."));
    // The file opened afterwards is the one written, suffix included.
    QCOMPARE(m_opened.paths, QStringList({QFileInfo(target).absoluteFilePath()}));
    // When a suffix was added, nothing may also have been written under the typed name.
    if (given != written)
        QVERIFY(!QFileInfo::exists(m_folder->filePath(given)));

    // The file is the document the writer builds, in UTF-8 with an
    // indentation of 1; only the sending time may differ by the clock.
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QDomDocument shown;
    QVERIFY(shown.setContent(bytes));
    // The controller builds the same course's document again: exportKQSHMPXml for the second form,
    // exportXml for the first.
    QDomDocument built = secondForm ? m_controller->exportKQSHMPXml(code) : m_controller->exportXml(code);
    // NGAY_GUI in HEADER holds the sending time. It can differ between the two builds by the
    // clock, so the written value is copied into the rebuilt one before comparing.
    const QDomElement sentShown = shown.documentElement().firstChildElement("HEADER").firstChildElement("NGAY_GUI");
    QDomElement sentBuilt = built.documentElement().firstChildElement("HEADER").firstChildElement("NGAY_GUI");
    // When the rebuilt element is missing or has no child, nothing is copied and the full
    // comparison decides.
    if (!sentBuilt.isNull() && !sentBuilt.firstChild().isNull())
        sentBuilt.firstChild().setNodeValue(sentShown.text());
    // The whole text is compared, so the declaration, the encoding and an indentation of 1 must
    // match what toByteArray(1) produces.
    QCOMPARE(QString::fromUtf8(bytes), QString::fromUtf8(built.toByteArray(1)));
}

void TestMainWindowExports::addedSuffixAsksBeforeReplacing()
{
    // The dialog asked about "K12.2026"; "K12.2026.xml" is what would be
    // replaced.
    const QString target = m_folder->filePath("K12.2026.xml");
    // The existing file holds just "older", so a replacement is told apart by its XML declaration.
    QVERIFY(m_folder->writeFile("K12.2026.xml", "older"));
    // The first pass refuses the replacement and the second accepts it, so the file is still
    // "older" when the second pass begins.
    for (const QMessageBox::StandardButton reply : {QMessageBox::No, QMessageBox::Yes}) {
        DialogProbe::hideBoxes();
        m_opened.paths.clear();
        std::unique_ptr<ModalAnswer> save = ModalAnswer::of<QFileDialog>([&](QFileDialog *dialog) {
            dialog->selectFile(m_folder->filePath("K12.2026"));
            static_cast<QDialog *>(dialog)->accept();
        });
        // Answers the replacement question with this pass's reply and records its text.
        std::unique_ptr<ModalAnswer> replace = ModalAnswer::messageBox(reply, 10000);
        // On refusal the program logs a debug line naming the kept file; the expectation keeps it
        // out of the test log.
        if (reply == QMessageBox::No)
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression("^Error saving XML file\\. .*K12\\.2026\\.xml\" not replaced"));
        exportFrom("actionExport_XML", 12);
        QVERIFY(save->answered());
        QVERIFY(replace->answered());
        // The question names the file with the added suffix, not the name typed.
        QCOMPARE(replace->text(), QString::fromUtf8("K12.2026.xml đã có.\nBạn có muốn thay thế không?"));
        // Refusing ends the export quietly: the file keeps its content, and no box or opened path
        // follows.
        if (reply == QMessageBox::No) {
            QCOMPARE(m_folder->readFile("K12.2026.xml"), QByteArray("older"));
            // Refusing the replacement shows no further notice.
            QCOMPARE(DialogProbe::shownBoxes(), QString());
        } else {
            // Accepting writes the new document over the old content, then shows the same success
            // notice as a fresh save.
            QVERIFY(m_folder->readFile("K12.2026.xml").startsWith("<?xml"));
            QCOMPARE(DialogProbe::shownBoxes(), QString("Cảnh báo|Export thành công."));
            QCOMPARE(m_opened.paths, QStringList({QFileInfo(target).absoluteFilePath()}));
        }
    }
}

void TestMainWindowExports::opensOnTheCourseShown()
{
    auto *shown = m_window->findChild<QComboBox *>("cmbCourse");
    auto *dialog = m_window->findChild<ExportStudentsDialog *>();
    auto *listed = dialog->findChild<QComboBox *>("cmbCourse");
    // Opens the export dialog through the given action, reads the code its list stands on, and
    // closes it without exporting.
    const auto openedOn = [&](const char *action) {
        m_window->findChild<QAction *>(action)->trigger();
        const QString code = listed->currentData().toString();
        dialog->reject();
        return code;
    };
    // The window shows K12: every export opens on it.
    shown->setCurrentIndex(shown->findData("K12"));
    // The summary report and the second XML form both open on the course the window shows.
    QCOMPARE(openedOn("actionExportExcel"), QString("K12"));
    QCOMPARE(openedOn("actionKQSHMPXML"), QString("K12"));
    // The operator chooses another in the dialog: it opens on that one
    // again, whichever export...
    m_window->findChild<QAction *>("actionExport_XML")->trigger();
    // setCurrentIndex alone does not emit activated, which QComboBox emits only on user
    // interaction. Emitting it by hand is what makes the choice the operator's own.
    listed->setCurrentIndex(listed->findData("K07"));
    emit listed->activated(listed->currentIndex());
    // Closing without exporting still keeps the choice for the next export.
    dialog->reject();
    // A different export action still opens on K07, not on the K12 the window shows.
    QCOMPARE(openedOn("actionExportPassedStudents_excel"), QString("K07"));
    // ...until the window shows another course.
    shown->setCurrentIndex(shown->findData("K15"));
    // Changing the window's course overrides the operator's earlier K07 for every export.
    QCOMPARE(openedOn("actionExportAbsentStudents_excel"), QString("K15"));
    QCOMPARE(openedOn("actionExport_XML"), QString("K15"));
    // Puts the window back on its first entry, so later cases do not start on K15.
    shown->setCurrentIndex(0);
}

void TestMainWindowExports::cancelledSave()
{
    // Files in the folder root before the export; a cancelled save must leave this list unchanged.
    const QStringList files = QDir(m_folder->path()).entryList(QDir::Files);
    std::unique_ptr<ModalAnswer> answer =
        ModalAnswer::of<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    // The exact debug line the program logs on a cancelled save, with nothing after it.
    QTest::ignoreMessage(QtDebugMsg, "Error saving XML file.");
    exportFrom("actionExport_XML", 12);
    QVERIFY(answer->answered());
    // No box is shown on a cancelled save.
    QCOMPARE(DialogProbe::shownBoxes(), QString());
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), files);
    QCOMPARE(m_opened.paths, QStringList());
}

void TestMainWindowExports::unwritableTarget()
{
    // No folder on this path exists, and the export does not create them.
    const QString target = m_folder->filePath("no/such/folder/K12.xml");
    std::unique_ptr<ModalAnswer> answer = ModalAnswer::of<QFileDialog>([&](QFileDialog *dialog) {
        dialog->selectFile(target);
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error saving XML file\\. .*no/such/folder/K12\\.xml"));
    exportFrom("actionKQSHMPXML", 12);
    QVERIFY(answer->answered());
    // The reason names the missing folder in native separators, so on Windows its slashes show as
    // backslashes.
    QCOMPARE(DialogProbe::shownBoxes(), "Cảnh báo|Export thất bại.\nThư mục "
                                            + QDir::toNativeSeparators(m_folder->filePath("no/such/folder"))
                                            + " không tồn tại.");
    // Any visible top-level CustomerBox is captured under the given name; this checks nothing.
    for (QWidget *box : QApplication::topLevelWidgets()) {
        if (box->inherits("CustomerBox") && box->isVisible())
            DialogProbe::screenshot(box, "export-failed-with-reason");
    }
    // No file was created, and the folders were not created either.
    QVERIFY(!QFile::exists(target));
    QCOMPARE(m_opened.paths, QStringList());
}

void TestMainWindowExports::unwritableReport()
{
    // A folder holds the report's name: the notice names the file.
    const QString file = m_folder->filePath("reports/K12_BaoCaoVang.xlsx");
    // Removes the absent report that excelReports wrote here, so a folder can take its path.
    QFile::remove(file);
    // With a folder at the report's own path, the writer cannot open it as a file.
    QVERIFY(QDir().mkpath(file));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^XlsxHandler: could not write"));
    exportFrom("actionExportAbsentStudents_excel", 12);
    // Removed before the comparisons, so a failing comparison still leaves the path free for later
    // runs.
    QVERIFY(QDir().rmdir(file));
    // An Excel failure comes in the same information box as a success, naming the report's
    // absolute path.
    QCOMPARE(DialogProbe::shownBoxes(), "Thông tin|Xuất danh sách thí sinh VẮNG của khóa học thất bại: "
                                            + QFileInfo(file).absoluteFilePath());
    QCOMPARE(m_opened.paths, QStringList());
}

void TestMainWindowExports::fullOrReadOnlyDisk_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("reason");
    // A 64k tmpfs that the case fills before saving; %1 in the reason takes the folder.
    QTest::newRow("full") << "size=64k" << "Ổ đĩa chứa thư mục %1 đã đầy.";
    // The same size mounted read-only; nothing is filled into it.
    QTest::newRow("read-only") << "size=64k,ro" << "Không ghi được vào thư mục %1.";
}

// A small file system of its own, mounted where the suite may (as root);
// elsewhere the case is skipped.
void TestMainWindowExports::fullOrReadOnlyDisk()
{
    QFETCH(QString, options);
    QFETCH(QString, reason);
    const QString folder = m_folder->filePath("small");
    QVERIFY(QDir().mkpath(folder));
    // mount exits non-zero when the process may not mount, and the case is skipped rather than
    // failed.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", folder}) != 0)
        QSKIP("no tmpfs may be mounted here");
    // Unmounts on every exit from here on, a failed check included, so the work folder can be
    // removed.
    const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {folder}); });
    // Only the writable mount is filled; the read-only one could not take the filler.
    if (!options.endsWith(",ro")) {
        // Filled to the last block.
        QFile filler(folder + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4096-byte blocks until one is written short or a flush fails, which happens once
        // the file system has no room left.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QString target = folder + "/K12.xml";
    std::unique_ptr<ModalAnswer> answer = ModalAnswer::of<QFileDialog>([&](QFileDialog *dialog) {
        dialog->selectFile(target);
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error saving XML file\\. .*small/K12\\.xml"));
    exportFrom("actionExport_XML", 12);
    QVERIFY(answer->answered());
    // Each reason names the folder in native separators after the common failure line.
    QCOMPARE(DialogProbe::shownBoxes(),
             "Cảnh báo|Export thất bại.\n" + reason.arg(QDir::toNativeSeparators(folder)));
    // A failed save leaves no partial file behind.
    QVERIFY(!QFile::exists(target));
}

void TestMainWindowExports::indexOutsideTheList()
{
    auto *dialog = m_window->findChild<ExportStudentsDialog *>();
    const QStringList before = reportFiles();
    // No save dialog may come up; should one, it is cancelled.
    std::unique_ptr<ModalAnswer> saveDialog =
        ModalAnswer::of<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); }, 200);
    // -1 lies before the twenty courses at positions 0 to 19, and 20 lies just past them.
    emit dialog->notifyExportExcel(-1);
    emit dialog->notifyExportAbsentStudentsExcel(20);
    emit dialog->notifyExportXml(-1);
    // None of the three emits reached a save dialog, a notice, a report file or the desktop.
    QVERIFY(!saveDialog->answered());
    QCOMPARE(DialogProbe::shownBoxes(), QString());
    QCOMPARE(reportFiles(), before);
    QCOMPARE(m_opened.paths, QStringList());
}

ORV_TEST_MAIN_DESKTOP(TestMainWindowExports)
#include "tst_mainwindowexports.moc"
