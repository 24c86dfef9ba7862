// The main window's imports against the private MariaDB and a theory-test
// database fixture read through a read-only account: the theory-test course
// list and its import, candidate-list files (the dialog opening on the
// course the window shows), the theory-result menu, and the course, council
// and unit lists the imports feed.

#include "records/course.h"
#include "server/business/businesscontroller.h"
#include "tests/support/dialogprobe.h"
#include "tests/support/modalanswer.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/testdb.h"
#include "tests/support/testmain.h"
#include "tests/support/desktopmain.h"
#include "tests/support/workfolder.h"
#include "ui/exportstudentsdialog.h"
#include "ui/importinfosdialog.h"
#include "ui/importxmldialog.h"
#include "ui/mainwindow.h"
#include "models/studentmodel.h"
#include "ui/managecoursedialog.h"
#include "ui/manageprovincedialog.h"
#include "ui/manageunitdialog.h"
#include "models/studentmodel.h"

#include <QAction>
#include <QComboBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {
// Item texts in list order, placeholders included.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Reads the first QTableView under the dialog through its model, so rows not yet drawn are counted
// too.
QStringList columnOf(const QDialog *dialog, int column)
{
    const QTableView *view = dialog->findChild<QTableView *>();
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

// A candidate list of two people in KY-X with the two MA_DK values given; its header counts two
// records.
QByteArray candidateList(const QString &firstCode, const QString &secondCode)
{
    // arg with two strings fills %1 and %2 in one pass, so a code containing a % marker is not
    // expanded again.
    return QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<BAO_CAO1>
    <HEADER>
        <TONG_SO_BAN_GHI>2</TONG_SO_BAN_GHI>
    </HEADER>
    <DATA>
        <KY_SH>KY-X</KY_SH>
        <NGUOI_LXS>
            <NGUOI_LX>
                <SO_TT>1</SO_TT>
                <MA_DK>%1</MA_DK>
                <HO_VA_TEN>Trần Văn Một</HO_VA_TEN>
                <SO_CMT>001090000011</SO_CMT>
                <HO_SO>
                    <MA_KY_SH>KY-X</MA_KY_SH>
                    <SO_BAO_DANH>21</SO_BAO_DANH>
                    <HANG_GPLX>B2</HANG_GPLX>
                </HO_SO>
            </NGUOI_LX>
            <NGUOI_LX>
                <SO_TT>2</SO_TT>
                <MA_DK>%2</MA_DK>
                <HO_VA_TEN>Lê Thị Hai</HO_VA_TEN>
                <SO_CMT>001090000012</SO_CMT>
                <HO_SO>
                    <MA_KY_SH>KY-X</MA_KY_SH>
                    <SO_BAO_DANH>22</SO_BAO_DANH>
                    <HANG_GPLX>B2</HANG_GPLX>
                </HO_SO>
            </NGUOI_LX>
        </NGUOI_LXS>
    </DATA>
</BAO_CAO1>
)")
        .arg(firstCode, secondCode)
        .toUtf8();
}
} // namespace

// Slots run in declaration order against one window and the same two databases. Later cases see
// what earlier imports added: AK1 after theoryTestImport, and new K5 entries after
// candidateListFile.
class TestMainWindowImports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    // Runs before any import, while AK1 exists only in the theory-test database.
    void theoryTestCourseList();
    void theoryTestImport_data();
    void theoryTestImport();
    void candidateListFile_data();
    void candidateListFile();
    void theoryResultMenu();
    // Changes the window's course, which later cases set again for themselves.
    void importsOpenOnTheCourseShown();
    // Last: the imports above find the managers never opened.
    void listsFromTheMenus_data();
    void listsFromTheMenus();

private:
    // The second helper does the same against the theory-test database as its admin; a failure
    // returns only from the helper.
    void mainSql(const QString &s) { QVERIFY2(TestDb::exec(m_folder->mainAdmin(), s), qPrintable(s)); }
    void auxSql(const QString &s) { QVERIFY2(TestDb::exec(m_folder->auxAdmin(), s), qPrintable(s)); }
    // Used for before-and-after counts of main-database rows.
    int mainCount(const QString &sql) { return TestDb::count(m_folder->mainAdmin(), sql); }
    // Looks the action up by object name under the window on every call.
    void trigger(const char *action) { m_window->findChild<QAction *>(action)->trigger(); }

    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<MainWindow> m_window;
    BusinessController *m_controller = nullptr;
};

void TestMainWindowImports::initTestCase()
{
    m_folder.reset(new WorkFolder("uiimports"));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
    QVERIFY(ProvinceUnitRows::insert(m_folder->mainAdmin(), {{"T1", "Hà Nội"}}, {{"U1", "T1", "Trung tâm Một"}}));
    // AK0 has the same name here as in the theory-test database. AK2 shares only its code there,
    // under another name. K5 exists only here and is the course candidate lists go into.
    mainSql("INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, TrangThai) VALUES"
            " ('AK0', 'Khóa Đã Nhập', 'U1', '2024-05-03', 1),"
            " ('AK2', 'Tên Khác', 'U1', '2024-05-02', 1),"
            " ('K5', 'Khóa Danh Sách', 'U1', '2024-05-01', 1)");
    // DK-IN already has a K5 entry, so a list whose first MA_DK is DK-IN meets an existing
    // candidate.
    mainSql("INSERT INTO thisinh (IDThiSinh, Ma_Dang_Ky, Ma_Ky_SH, HoTen) VALUES"
            " (50, 'DK-IN', 'KY-X', 'Người Đã Có')");
    mainSql("INSERT INTO khoathi_thisinh (IDKhoaHoc, IDThiSinh, SoBaoDanh) VALUES ('K5', 50, '1')");

    // The theory-test database gets its own province AT1 and unit AU1; importing AK1 is what
    // brings them into the main lists.
    QVERIFY(ProvinceUnitRows::insert(m_folder->auxAdmin(), {{"AT1", "Tỉnh Nhập"}}, {{"AU1", "AT1", "Trung tâm Nhập"}}));
    // Dated today, yesterday and the day before, which gives the theory-test list's order AK1,
    // AK0, AK2.
    auxSql("INSERT INTO khoahoc (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, NamHoc, Thi, HoiDong, TrungTam,"
           " TrangThai) VALUES"
           " ('AK1', 'Khóa Nhập', 'AU1', CURDATE(), 2024, 1, 'Hội đồng', 'Trung tâm Nhập', 1),"
           " ('AK0', 'Khóa Đã Nhập', 'AU1', CURDATE() - INTERVAL 1 DAY, 2024, 1, 'Hội đồng', 'Sân', 1),"
           " ('AK2', 'Khóa Hai', 'AU1', CURDATE() - INTERVAL 2 DAY, 2024, 1, 'Hội đồng', 'Sân', 1)");
    // Three people with IDs 1 to 3, all in AK1, born 1990-01-01 to 1990-01-03.
    for (int n = 1; n <= 3; ++n) {
        auxSql(QString("INSERT INTO thisinh (IDThiSinh, IDKhoaHoc, Ma_Dang_Ky, Ma_Ky_SH, HoTen, NgaySinh,"
                       " SoCMT, noidungSH) VALUES (%1, 'AK1', 'DK%1', 'KY1', 'Thí Sinh %1', '1990-01-0%1',"
                       " '10000000000%1', '1')")
                   .arg(n));
        // Each entry's SoBaoDanh equals the person's ID, and Diem_Chuan is 21 for all three.
        auxSql(QString("INSERT INTO khoahoc_thisinh (IDKhoaHoc, IDThiSinh, SoBaoDanh, LoaiBang, Diem_Chuan)"
                       " VALUES ('AK1', %1, '%1', 'B2', 21)")
                   .arg(n));
    }

    // Built only after both databases are seeded, so its first reads see them.
    m_window.reset(new MainWindow);
    m_controller = BusinessController::getInstance();
    // Every case depends on this connection.
    QCOMPARE(m_controller->isDbConnectionFailed(), 0);
    // As the start-up controller does before showing it.
    m_window->initModel();
    m_window->show();
}

void TestMainWindowImports::cleanupTestCase()
{
    // Destroyed before its work folder is removed.
    m_window.reset();
    m_folder.reset();
}

void TestMainWindowImports::init()
{
    DialogProbe::hideBoxes();
}

void TestMainWindowImports::listsFromTheMenus_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("courses") << "actionCourseList" << "ManageCourseDialog";
    QTest::newRow("councils") << "actionProvince" << "ManageProvinceDialog";
    QTest::newRow("units") << "actionUnit" << "ManageUnitDialog";
    QTest::newRow("candidate-list file") << "actionImport_XML" << "ImportXmlDialog";
}

void TestMainWindowImports::listsFromTheMenus()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    // Each action must open its own modal dialog, found by class name under the window.
    trigger(qPrintable(action));
    auto *shown = m_window->findChild<QDialog *>(dialog);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QVERIFY(shown->isModal());
    shown->reject();
}

void TestMainWindowImports::theoryTestCourseList()
{
    trigger("actionAuxDb");
    auto *dialog = m_window->findChild<ImportInfosDialog *>();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    // A course already in the main database under its name is marked; one
    // whose code is taken by another course is not.
    QCOMPARE(itemsOf(dialog->findChild<QComboBox *>("cmbCourse")),
             QStringList({"AK1 – Khóa Nhập", "AK0 – Khóa Đã Nhập [Đã import]", "AK2 – Khóa Hai"}));
    dialog->reject();
}

void TestMainWindowImports::theoryTestImport_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("notice");
    // Index 1 is AK0 and index 2 is AK2; both are refused because the code already exists in the
    // main database, whatever the name.
    QTest::newRow("imported under the same name")
        << 1 << "Lỗi|Không thể import. Khoá thi AK0 đã tồn tại trong CSDL mô phỏng";
    QTest::newRow("code taken by another course")
        << 2 << "Lỗi|Không thể import. Khoá thi AK2 đã tồn tại trong CSDL mô phỏng";
    // 3 is past the three-item list and -1 is an empty choice: no box is shown and nothing is
    // imported.
    QTest::newRow("past the list") << 3 << "";
    QTest::newRow("empty choice") << -1 << "";
    // Last, so the refusals above run before AK1 exists in the main database. It imports all three
    // candidates.
    QTest::newRow("new course") << 0 << "Thông tin|Đã nhập thành công 3/3 học viên của khóa thi AK1";
}

void TestMainWindowImports::theoryTestImport()
{
    QFETCH(int, index);
    QFETCH(QString, notice);
    trigger("actionAuxDb");
    auto *dialog = m_window->findChild<ImportInfosDialog *>();
    // Counted with the dialog already open, so the comparison covers only the confirmation.
    const int courses = mainCount("SELECT COUNT(*) FROM khoathi");
    const int entries = mainCount("SELECT COUNT(*) FROM khoathi_thisinh");
    // A course is shown in the main table before the import.
    auto *shownCourse = m_window->findChild<QComboBox *>("cmbCourse");
    // K5 is set in the window before the import, to see whether a successful import moves it.
    shownCourse->setCurrentIndex(shownCourse->findData("K5"));
    // findData gives -1 when K5 is absent, which fails here along with landing on the first entry.
    QVERIFY(shownCourse->currentIndex() > 0);
    auto *box = dialog->findChild<QComboBox *>("cmbCourse");
    // Indexes the list holds go through the OK button; the others cannot be chosen there and are
    // emitted directly.
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
        dialog->findChild<QPushButton *>("btnOk")->click();
    } else {
        // What a stale or empty list hands back.
        emit dialog->notifyImportCourse(index);
        dialog->reject();
    }
    // An empty notice means no box at all.
    QCOMPARE(DialogProbe::shownBoxes(), notice);
    // Only the success notice has this title; errors and silent refusals leave imported false.
    const bool imported = notice.startsWith("Thông tin");
    // A successful import adds exactly one course and one entry for each of AK1's three
    // candidates.
    QCOMPARE(mainCount("SELECT COUNT(*) FROM khoathi"), courses + (imported ? 1 : 0));
    QCOMPARE(mainCount("SELECT COUNT(*) FROM khoathi_thisinh"), entries + (imported ? 3 : 0));
    if (!imported) {
        // A refused or empty import leaves the window on K5.
        QCOMPARE(shownCourse->currentText(), QString("K5 – Khóa Danh Sách"));
        return;
    }
    // The course choice is refilled from the list read again and stands on
    // its placeholder; the export dialog lists the same courses.
    QCOMPARE(shownCourse->currentIndex(), 0);
    // One item per course plus the placeholder.
    QCOMPARE(shownCourse->count(), m_controller->getAllCourses()->size() + 1);
    QVERIFY(shownCourse->findText("AK1 – Khóa Nhập") > 0);
    auto *exportChoice = m_window->findChild<ExportStudentsDialog *>()->findChild<QComboBox *>("cmbCourse");
    QStringList exportable;
    // The export list has no placeholder: its items match the courses one for one, code and name
    // joined by an en dash.
    for (const Course *course : *m_controller->getAllCourses())
        exportable << course->getIDKhoaHoc() + " – " + course->getTenKhoaHoc();
    QCOMPARE(itemsOf(exportChoice), exportable);

    // The managers were never opened: each shows every record once, and no
    // blank row.
    QStringList courseIds = columnOf(m_window->findChild<ManageCourseDialog *>(), 1);
    // Sorted because the manager's row order is not what is checked.
    courseIds.sort();
    QCOMPARE(courseIds, QStringList({"AK0", "AK1", "AK2", "K5"}));
    // Province and unit managers list the main database's entries first, then those the import
    // brought.
    QCOMPARE(columnOf(m_window->findChild<ManageProvinceDialog *>(), 0), QStringList({"T1", "AT1"}));
    QCOMPARE(columnOf(m_window->findChild<ManageUnitDialog *>(), 0), QStringList({"U1", "AU1"}));
    // Opening it later reads nothing again.
    trigger("actionCourseList");
    auto *manager = m_window->findChild<ManageCourseDialog *>();
    // AK1 still appears once after opening, so opening did not add a second read on top of the
    // import's.
    QCOMPARE(columnOf(manager, 1).count("AK1"), 1);
    manager->reject();
}

void TestMainWindowImports::candidateListFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("added");
    // DK-IN is already in K5, so the whole list is refused and DK-NEW is not added either.
    QTest::newRow("first candidate already in the course")
        << candidateList("DK-IN", "DK-NEW") << "Cảnh báo|Dữ liệu đã có trong khóa học." << 0;
    // An unclosed DATA element; the expected notice is built below from the parser's own line and
    // message.
    QTest::newRow("not XML") << QByteArray("<BAO_CAO1>\n  <DATA>\n</BAO_CAO1>\n") << "malformed" << 0;
    // No file is written, so the path does not exist and no box is shown.
    QTest::newRow("no file") << QByteArray() << "" << 0;
    // Two new codes, both added to K5.
    QTest::newRow("new candidates") << candidateList("DK-A", "DK-B")
                                    << "Thông tin|Đã nhập thành công 2/2 học viên của khóa thi K5" << 2;
}

void TestMainWindowImports::candidateListFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, notice);
    QFETCH(int, added);
    const QString path = m_folder->filePath("danhsach.xml");
    // Removed first, so the "no file" row does not find the file an earlier row wrote.
    QFile::remove(path);
    if (!bytes.isEmpty())
        QVERIFY(m_folder->writeFile("danhsach.xml", bytes));
    // Parses the same bytes with QDomDocument to get the line and message the program's notice
    // quotes.
    if (notice == "malformed") {
        QDomDocument probe;
        QString message;
        int line = 0;
        QVERIFY(!probe.setContent(bytes, &message, &line));
        notice = QString("Cảnh báo|Tập tin XML không hợp lệ (dòng %1): %2").arg(line).arg(message);
    }
    // Counts K5's entries only, since the import goes into the course chosen in the dialog.
    const int entries = mainCount("SELECT COUNT(*) FROM khoathi_thisinh WHERE IDKhoaHoc = 'K5'");
    auto *shownCourse = m_window->findChild<QComboBox *>("cmbCourse");
    shownCourse->setCurrentIndex(shownCourse->findData("K5"));
    QVERIFY(shownCourse->currentIndex() > 0);

    // The dialog's course list is named cbCourse, not cmbCourse. Choosing K5 by text and typing
    // the path avoids any file dialog.
    trigger("actionImport_XML");
    auto *dialog = m_window->findChild<ImportXmlDialog *>();
    auto *courses = dialog->findChild<QComboBox *>("cbCourse");
    courses->setCurrentIndex(courses->findText("K5 – Khóa Danh Sách"));
    dialog->findChild<QLineEdit *>("leXmlPath")->setText(path);
    dialog->findChild<QPushButton *>("btnImport")->click();
    // The dialog closes after the import, whether it succeeded or not.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(DialogProbe::shownBoxes(), notice);
    QCOMPARE(mainCount("SELECT COUNT(*) FROM khoathi_thisinh WHERE IDKhoaHoc = 'K5'"), entries + added);
    // The window falls back to its placeholder exactly when candidates were added.
    QCOMPARE(shownCourse->currentIndex() == 0, added > 0);
}

void TestMainWindowImports::importsOpenOnTheCourseShown()
{
    auto *shown = m_window->findChild<QComboBox *>("cmbCourse");
    auto *dialog = m_window->findChild<ImportXmlDialog *>();
    auto *listed = dialog->findChild<QComboBox *>("cbCourse");
    // Opens the candidate-list dialog, reads the code it stands on, and closes it without
    // importing.
    const auto openedOn = [&]() {
        trigger("actionImport_XML");
        const QString code = listed->currentData().toString();
        dialog->reject();
        return code;
    };
    // AK2 is in the window's list only once the earlier import has refilled it.
    shown->setCurrentIndex(shown->findData("AK2"));
    QCOMPARE(openedOn(), QString("AK2"));
    // The operator's own choice in the dialog holds until the window shows
    // another course.
    trigger("actionImport_XML");
    // setCurrentIndex does not emit activated, so the operator's choice is marked by emitting it
    // by hand.
    listed->setCurrentIndex(listed->findData("K5"));
    // Without this signal the dialog would take the choice as programmatic, and the next opening
    // would follow the window again.
    emit listed->activated(listed->currentIndex());
    dialog->reject();
    // K5 holds although the window still shows AK2.
    QCOMPARE(openedOn(), QString("K5"));
    shown->setCurrentIndex(shown->findData("AK0"));
    // Changing the window's course replaces the operator's K5.
    QCOMPARE(openedOn(), QString("AK0"));

    // The theory-test course list too: the course shown is one already
    // imported, so a confirmation without looking imports nothing.
    trigger("actionAuxDb");
    auto *theory = m_window->findChild<ImportInfosDialog *>();
    // AK0 is in the theory-test list too, and the dialog stands on it because the window shows
    // AK0.
    QCOMPARE(theory->findChild<QComboBox *>("cmbCourse")->currentData().toString(), QString("AK0"));
    theory->reject();
}

void TestMainWindowImports::theoryResultMenu()
{
    // Answers the next message box and records its title and text.
    std::unique_ptr<ModalAnswer> answer = ModalAnswer::messageBox();
    // Before any result reaches the theory-test database, the update reports 0 candidates.
    trigger("actionCapNhatKetQuaSHLyThuyet");
    QVERIFY(answer->answered());
    QCOMPARE(answer->title(), QString("Thông báo"));
    QCOMPARE(answer->text(), QString("Có 0 học viên được cập nhật kết quả thi lý thuyết"));

    // A result reached the theory-test database for a course being examined,
    // the one whose candidates the table shows.
    mainSql("UPDATE khoathi SET TrangThai = 2 WHERE IDKhoaHoc = 'AK1'");
    // Only candidate 2 of AK1 gets a result, so exactly one row should change.
    auxSql("UPDATE khoahoc_thisinh SET KetQua = 'DAT' WHERE SoBaoDanh = '2'");
    const QList<Course *> *courses = m_controller->getAllCourses();
    int current = -1;
    // Finds AK1's position among all courses; if it is absent, current stays -1 and
    // setCurrentCourse must refuse it.
    for (int i = 0; i < courses->size(); ++i) {
        if (courses->at(i)->getIDKhoaHoc() == "AK1")
            current = i;
    }
    // The table shown must be AK1's for the refresh to reach it.
    QVERIFY(m_controller->setCurrentCourse(current));
    // The same model is read before and after the update, so the last check sees whether it was
    // refreshed in place.
    const StudentModel *table = m_controller->loadStudentsOfCourse("AK1");
    const auto theoryResults = [table]() {
        QStringList results;
        // Each row reads order number, colon, theory result; the list is sorted because row order
        // is not what is checked.
        for (int row = 0; row < table->rowCount(); ++row)
            results << table->index(row, StudentModel::ColumnOrderNumber).data().toString() + ":"
                           + table->index(row, StudentModel::ColumnTheoryResult).data().toString();
        results.sort();
        return results;
    };
    // No candidate has a theory result before the update.
    QCOMPARE(theoryResults(), QStringList({"1:", "2:", "3:"}));
    answer = ModalAnswer::messageBox();
    trigger("actionCapNhatKetQuaSHLyThuyet");
    QVERIFY(answer->answered());
    // The update counts candidate 2 only.
    QCOMPARE(answer->text(), QString("Có 1 học viên được cập nhật kết quả thi lý thuyết"));
    QCOMPARE(mainCount("SELECT COUNT(*) FROM khoathi_thisinh WHERE IDKhoaHoc = 'AK1' AND"
                       " KetQuaSHLyThuyet = 'DAT'"),
             1);
    // The table loaded before the update already shows DAT for candidate 2, without being loaded
    // again.
    QCOMPARE(theoryResults(), QStringList({"1:", "2:DAT", "3:"}));
}

ORV_TEST_MAIN_DESKTOP(TestMainWindowImports)
#include "tst_mainwindowimports.moc"
