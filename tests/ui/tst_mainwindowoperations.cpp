// The operator's actions on the candidates of the chosen course, through
// the main window's real buttons, context menu and dialogs, against the
// private MariaDB: add, edit, delete with confirmation (naming a candidate
// whose stored result goes with it, and logging that result whole), reset
// with a reason, and the remembered candidate when the table is reloaded
// while a dialog is open. One window per process; the cases run in order on
// one course.

#include "models/studentmodel.h"
#include "server/business/businesscontroller.h"
#include "tests/support/dialogprobe.h"
#include "tests/support/imagefile.h"
#include "tests/support/modalanswer.h"
#include "tests/support/provinceunitrows.h"
#include "tests/support/testdb.h"
#include "tests/support/testmain.h"
#include "tests/support/desktopmain.h"
#include "tests/support/typetext.h"
#include "tests/support/workfolder.h"
#include "ui/addstudentdialog.h"
#include "ui/confirmdialog.h"
#include "ui/inforesetdialog.h"
#include "ui/mainwindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>

#include <memory>

namespace {

// Builds the portrait stored for entry 101 as a 30 by 40 image filled with dark cyan, using
// ImageFile::filled. The edit case compares the stored bytes with this value after an edit, so the
// same bytes must be kept in m_photo.
QByteArray pngPhoto()
{
    return ImageFile::filled(30, 40, Qt::darkCyan);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and every case shares one window
// and course K1. Later cases therefore depend on what earlier ones did: 103 deleted, 105 reset,
// 106 renamed, 107 deleted, 108 reset, and order number 30 added.
class TestMainWindowOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Each row presses one action with nothing chosen in the table: "btnEdit", "btnDelete", or
    // "reset", which has no button here and is invoked as the slot on_resetAccount.
    void noCandidateChosen_data();
    void noCandidateChosen();
    void editRefusedWhenResultSet();
    void editKeepsLeadingZerosAndPhoto();
    void cancelledConfirmationDeletesNothing();
    void afterADeletionTheRightCandidateChanges();
    void contextMenu();
    void printFromTheTable();
    void reloadWhileADialogIsOpen_data();
    void reloadWhileADialogIsOpen();
    void candidateGoneWhileADialogIsOpen_data();
    void candidateGoneWhileADialogIsOpen();
    void add_data();
    void add();
    void addWithoutCourse();
    void deletingAStoredResultNamesIt_data();
    void deletingAStoredResultNamesIt();

private:
    // Finds a child of the window by object name, or the first child of type T when no name is
    // given. The unnamed form assumes the window holds only one AddStudentDialog and one
    // InfoResetDialog.
    template <typename T>
    T *widget(const char *name = nullptr) const
    {
        // findChild searches recursively, so dialogs parented to the window are found as well as
        // its own widgets.
        return name ? m_window->findChild<T *>(name) : m_window->findChild<T *>();
    }
    QTableView *table() const { return widget<QTableView>("studentView"); }
    // Runs a statement on the admin connection of the private database. On failure it reports the
    // first 100 characters of the statement.
    void sql(const QString &statement)
    {
        QVERIFY2(TestDb::exec(m_folder->mainAdmin(), statement), qPrintable(statement.left(100)));
    }
    QVariant scalar(const QString &statement);
    // Reads one column of the course entry with primary key `id`. Passing "COUNT(*)" as the column
    // returns 1 while the entry exists and 0 after it is deleted.
    QVariant entry(int id, const QString &column)
    {
        return scalar(QString("SELECT %1 FROM khoathi_thisinh WHERE ID = %2").arg(column).arg(id));
    }
    // Reads a column of the person behind course entry `id`, joining khoathi_thisinh.IDThiSinh to
    // thisinh. The setup gives each person the same ID as their entry.
    QVariant person(int id, const QString &column)
    {
        return scalar(QString("SELECT t.%1 FROM thisinh t JOIN khoathi_thisinh k ON k.IDThiSinh = t.IDThiSinh"
                              " WHERE k.ID = %2")
                          .arg(column)
                          .arg(id));
    }
    // The six counters of "Thống kê" as shown, and as counted in the
    // database (total, not sat, sitting, sat, passed, failed).
    QStringList shownCounters() const;
    // Builds the same six numbers from SQL over course K1, in the same order as the labels, so the
    // two lists can be compared directly.
    QStringList countedCounters();
    // Proxy row showing entry `id`, -1 when none.
    int shownRow(int id) const;
    // Looks the entry up by id rather than by row, so it still works after rows move because of a
    // deletion or reload.
    QVariant shownCell(int id, int column) const;
    void selectEntry(int id);
    // "title / text" of the window's message box, which is then closed;
    // empty when none is up.
    QString takeMessage();
    // What a theory refresh does: the course's rows read again, the view's
    // selection gone with the old rows.
    void reload() { BusinessController::getInstance()->loadStudentsOfCourse("K1"); }
    // Selects the entry and presses "btnEdit", then expects the add/edit dialog to be open.
    // Entries that already have a result are refused before the dialog opens.
    void openEditFor(int id);
    // Replaces the name in the open dialog by typing it and confirms. Only leName changes, so
    // every other field keeps what the dialog loaded.
    void confirmEdit(const QString &newName);
    void openResetFor(int id);
    // The dialog of `action` ("edit", "delete" or "reset") for the entry.
    void openDialogFor(const QString &action, int id);

    // Owns the temporary work folder and its private MariaDB. Every SQL helper goes through its
    // mainAdmin() connection.
    std::unique_ptr<WorkFolder> m_folder;
    // One window for the whole process, built in initTestCase and destroyed in cleanupTestCase.
    std::unique_ptr<MainWindow> m_window;
    // The expected portrait bytes, which are stored base64-encoded in entry 101.
    QByteArray m_photo;
};

// Returns the first column of the first row, or an invalid QVariant when the statement fails or
// returns no row. An invalid QVariant reads as 0 through toInt and as an empty string through
// toString.
QVariant TestMainWindowOperations::scalar(const QString &statement)
{
    QSqlQuery q(m_folder->mainAdmin());
    if (!q.exec(statement) || !q.next())
        return QVariant();
    return q.value(0);
}

// Collects the label texts in the order total, not sat, sitting, sat, passed, failed, matching
// countedCounters.
QStringList TestMainWindowOperations::shownCounters() const
{
    QStringList texts;
    for (const char *name : {"lbTotal", "lbNotContest", "lbContest", "lbContested", "lbPass", "lbNotPass"})
        texts << m_window->findChild<QLabel *>(name)->text();
    return texts;
}

// Each condition produces one count for course K1. With the initial eleven entries this gives 11,
// 7, 0, 4, 2, 2: seven entries have state 0, none has state 1, four have state 2, two are DAT
// (102, 108) and two are KHONG DAT (105, 111).
QStringList TestMainWindowOperations::countedCounters()
{
    QStringList counts;
    // IFNULL counts a missing state as "not sat", and "TRUE" makes the first count the course
    // total.
    for (const char *condition : {"TRUE", "IFNULL(TrangThai, 0) = 0", "TrangThai = 1", "TrangThai = 2",
                                  "KetQuaMoPhong = 'DAT'", "KetQuaMoPhong = 'KHONG DAT'"}) {
        counts << scalar(QString("SELECT COUNT(*) FROM khoathi_thisinh WHERE IDKhoaHoc = 'K1' AND %1")
                             .arg(condition))
                      .toString();
    }
    return counts;
}

// Scans the view's model, not the source model, so the row returned is the one the view displays
// and can select.
int TestMainWindowOperations::shownRow(int id) const
{
    const QAbstractItemModel *model = table()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // The id column carries the entry's primary key, which is what every other helper uses to
        // identify a candidate.
        if (model->index(row, StudentModel::ColumnId).data().toInt() == id)
            return row;
    }
    return -1;
}

QVariant TestMainWindowOperations::shownCell(int id, int column) const
{
    const int row = shownRow(id);
    return row < 0 ? QVariant() : table()->model()->index(row, column).data();
}

// Selecting a whole row by its shown index is how the operator chooses a candidate. The check
// reports which id was missing when the row is not found.
void TestMainWindowOperations::selectEntry(int id)
{
    const int row = shownRow(id);
    QVERIFY2(row >= 0, qPrintable(QString("entry %1 not shown").arg(id)));
    table()->selectRow(row);
}

// Finds the window's message box by its class name among visible top-level widgets, reads its
// title and the lbContent label, and hides the box. Hiding it means the next case starts with no
// box up.
QString TestMainWindowOperations::takeMessage()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("CustomerBox") && w->isVisible()) {
            const QLabel *content = w->findChild<QLabel *>("lbContent");
            // Produces the "title / text" form that every expected message in the cases is written
            // in.
            const QString message = w->windowTitle() + " / " + (content ? content->text() : QString());
            w->hide();
            return message;
        }
    }
    return QString();
}

// Builds the fixture in a fixed order: work folder and database, province and unit, course K1,
// eleven candidates, then the window. The window is created last, so its first load of K1 sees
// every row.
void TestMainWindowOperations::initTestCase()
{
    m_folder.reset(new WorkFolder("mwops"));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->error()));
    m_photo = pngPhoto();

    // Course K1 refers to unit U1, so the province and unit rows are inserted first.
    QVERIFY(ProvinceUnitRows::insert(m_folder->mainAdmin(), {{"T1", "Hà Nội"}}, {{"U1", "T1", "Trung tâm Một"}}));
    sql("INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, TrangThai, TrungTam) VALUES"
        " ('K1', 'Khóa Một', 'U1', CURDATE(), 2, 'Sân Một')");
    // One candidate of the fixture. State 0 goes with score -1 and a NULL result; state 2 goes
    // with a score and a quoted result.
    struct Entry
    {
        int id;
        const char *name;
        // Kept as text so that "007" keeps its leading zeros in SoBaoDanh.
        const char *orderNumber;
        int state;
        int score;
        // Written as SQL literal text ("NULL" or "'DAT'") and inserted into the statement as it
        // stands.
        const char *result;
    };
    // Ids 102 and 108 (scores 40 and 41) are DAT and 105 and 111 (scores 20 and 30) are KHONG DAT,
    // against a mark of 35. The other seven are waiting.
    const Entry entries[] = {
        {101, "Nguyễn Văn Bảy", "007", 0, -1, "NULL"}, {102, "Trần Thị Tám", "8", 2, 40, "'DAT'"},
        {103, "Lê Văn Chín", "9", 0, -1, "NULL"},      {104, "Phạm Thị Mười", "10", 0, -1, "NULL"},
        {105, "Hoàng Văn Mười Một", "11", 2, 20, "'KHONG DAT'"},
        {106, "Đỗ Thị Mười Hai", "12", 0, -1, "NULL"}, {107, "Vũ Văn Mười Ba", "13", 0, -1, "NULL"},
        {108, "Bùi Thị Mười Bốn", "14", 2, 41, "'DAT'"}, {109, "Ngô Văn Mười Lăm", "15", 0, -1, "NULL"},
        {110, "Dương Thị Mười Sáu", "16", 0, -1, "NULL"}, {111, "Lý Văn Mười Bảy", "17", 2, 30, "'KHONG DAT'"},
    };
    for (const Entry &e : entries) {
        // The identity number is "0010000" followed by the id, so entry 111 gets "0010000111",
        // which the logged line in the deletion case repeats.
        sql(QString("INSERT INTO thisinh (IDThiSinh, HoTen, GioiTinh, NgaySinh, SoCMT) VALUES (%1, '%2', 'F',"
                    " '1990-03-04', '0010000%1')")
                .arg(e.id)
                .arg(QString::fromUtf8(e.name)));
        // Entry, person and course row share the id. Only entry 101 gets a portrait, which the
        // edit case checks survives an edit.
        sql(QString("INSERT INTO khoathi_thisinh (ID, IDKhoaHoc, IDThiSinh, SoBaoDanh, LoaiBang, DiemMoPhong,"
                    " DiemChuanMoPhong, TrangThai, KetQuaMoPhong, NoiDungSH, AnhChanDung) VALUES"
                    " (%1, 'K1', %1, '%2', 'B2', %3, 35, %4, %5, '1', %6)")
                .arg(e.id)
                .arg(e.orderNumber)
                .arg(e.score)
                .arg(e.state)
                .arg(QString::fromUtf8(e.result))
                .arg(e.id == 101 ? "'" + QString::fromLatin1(m_photo.toBase64()) + "'" : QString("NULL")));
    }

    // initModel must come before showMainWindow, and the window must be exposed before any case
    // clicks on it.
    m_window.reset(new MainWindow());
    m_window->initModel();
    m_window->showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QComboBox *combo = widget<QComboBox>("cmbCourse");
    // Choosing K1 in the course combo loads the table. The count of 11 shows that every inserted
    // candidate is shown.
    combo->setCurrentIndex(combo->findData("K1"));
    QCOMPARE(table()->model()->rowCount(), 11);
}

void TestMainWindowOperations::cleanupTestCase()
{
    // The window is released before the work folder and database it was started against.
    m_window.reset();
    m_folder.reset();
}

void TestMainWindowOperations::init()
{
    // Closes any message box left by the previous case, so each case's first takeMessage reads
    // only its own message.
    takeMessage();
}

void TestMainWindowOperations::noCandidateChosen_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("edit") << "btnEdit";
    QTest::newRow("delete") << "btnDelete";
    QTest::newRow("reset") << "reset";
}

// Clearing both the selection and the current index leaves no candidate chosen. Each action must
// then show the same notice and open none of its dialogs.
void TestMainWindowOperations::noCandidateChosen()
{
    QFETCH(QString, button);
    table()->clearSelection();
    table()->setCurrentIndex(QModelIndex());
    if (button == "reset")
        QMetaObject::invokeMethod(m_window.get(), "on_resetAccount");
    else
        widget<QPushButton>(qPrintable(button))->click();
    QCOMPARE(takeMessage(), QString("Thông tin / Bạn chưa lựa chọn học viên"));
    QVERIFY(!widget<AddStudentDialog>()->isVisible());
    QVERIFY(!widget<InfoResetDialog>()->isVisible());
    QVERIFY(!widget<QDialog>("ConfirmDialog")->isVisible());
}

// Entry 102 has state 2 and result DAT, so editing is refused with a message and the dialog stays
// closed.
void TestMainWindowOperations::editRefusedWhenResultSet()
{
    selectEntry(102);
    widget<QPushButton>("btnEdit")->click();
    QCOMPARE(takeMessage(), QString("Thông tin / Thí sinh đã thi, không thể sửa thông tin"));
    QVERIFY(!widget<AddStudentDialog>()->isVisible());
}

void TestMainWindowOperations::openEditFor(int id)
{
    selectEntry(id);
    widget<QPushButton>("btnEdit")->click();
    QVERIFY(widget<AddStudentDialog>()->isVisible());
}

void TestMainWindowOperations::confirmEdit(const QString &newName)
{
    AddStudentDialog *dialog = widget<AddStudentDialog>();
    QLineEdit *name = dialog->findChild<QLineEdit *>("leName");
    name->clear();
    typeText(name, newName);
    dialog->findChild<QPushButton *>("btnConfirm")->click();
}

// Entry 101 was inserted with order number "007" and a portrait. The table shows the number as 7,
// while the dialog and the database keep "007".
void TestMainWindowOperations::editKeepsLeadingZerosAndPhoto()
{
    QCOMPARE(shownCell(101, StudentModel::ColumnOrderNumber).toInt(), 7);
    openEditFor(101);
    AddStudentDialog *dialog = widget<AddStudentDialog>();
    QCOMPARE(dialog->findChild<QLineEdit *>("leOrderNumber")->text(), QString("007"));
    QCOMPARE(dialog->findChild<QLabel *>("labelPath")->text(), QString("Ảnh chân dung"));
    QCOMPARE(dialog->findChild<QDateEdit *>("dateEdit")->date(), QDate(1990, 3, 4));
    QCOMPARE(dialog->findChild<QComboBox *>("comboBox")->currentText(), QString("F"));
    confirmEdit("Nguyễn Văn Bảy Mới");
    QCOMPARE(takeMessage(), QString("Thông tin / Cập nhật học viên thành công"));

    QCOMPARE(entry(101, "SoBaoDanh").toString(), QString("007"));
    // The stored base64 must decode to the exact portrait bytes, so the edit must not have
    // rewritten or dropped the photo.
    QCOMPARE(QByteArray::fromBase64(entry(101, "AnhChanDung").toByteArray()), m_photo);
    QCOMPARE(person(101, "HoTen").toString(), QString("Nguyễn Văn Bảy Mới"));
    QCOMPARE(shownCell(101, StudentModel::ColumnName).toString(), QString("Nguyễn Văn Bảy Mới"));
    // Still shown as a number.
    QCOMPARE(shownCell(101, StudentModel::ColumnOrderNumber).toInt(), 7);
}

// Cancelling the confirmation must leave the row count and the shown row unchanged and show no
// message.
void TestMainWindowOperations::cancelledConfirmationDeletesNothing()
{
    const int before = scalar("SELECT COUNT(*) FROM khoathi_thisinh").toInt();
    selectEntry(103);
    widget<QPushButton>("btnDelete")->click();
    QDialog *confirm = widget<QDialog>("ConfirmDialog");
    QVERIFY(confirm->isVisible());
    confirm->findChild<QPushButton *>("btnCancel")->click();
    QVERIFY(!confirm->isVisible());
    QCOMPARE(takeMessage(), QString());
    QCOMPARE(scalar("SELECT COUNT(*) FROM khoathi_thisinh").toInt(), before);
    QVERIFY(shownRow(103) >= 0);
}

// Reset has no button here, so the slot on_resetAccount is invoked through the meta-object.
// Success means the reset dialog is visible.
void TestMainWindowOperations::openResetFor(int id)
{
    selectEntry(id);
    QMetaObject::invokeMethod(m_window.get(), "on_resetAccount");
    QVERIFY(widget<InfoResetDialog>()->isVisible());
}

// Opens the dialog of one action for an entry. "delete" leaves the confirmation dialog up without
// checking it, and any other value is treated as reset.
void TestMainWindowOperations::openDialogFor(const QString &action, int id)
{
    if (action == "edit") {
        openEditFor(id);
    } else if (action == "delete") {
        selectEntry(id);
        widget<QPushButton>("btnDelete")->click();
    } else {
        openResetFor(id);
    }
}

// Deleting 103 moves every later row up by one in the table. The following edit and reset check
// that the window acts on 104 and 105 by identity, not on a stale row index.
void TestMainWindowOperations::afterADeletionTheRightCandidateChanges()
{
    selectEntry(103);
    widget<QPushButton>("btnDelete")->click();
    widget<QDialog>("ConfirmDialog")->findChild<QPushButton *>("btnConfirm")->click();
    QCOMPARE(takeMessage(), QString("Thông tin / Xóa thông tin học viên thành công"));
    // COUNT(*) for id 103 returns 0 once the row is gone.
    QCOMPARE(entry(103, "COUNT(*)").toInt(), 0);
    QCOMPARE(shownRow(103), -1);

    // The rows after it moved up by one.
    openEditFor(104);
    confirmEdit("Phạm Thị Mười Mới");
    QCOMPARE(takeMessage(), QString("Thông tin / Cập nhật học viên thành công"));
    QCOMPARE(person(104, "HoTen").toString(), QString("Phạm Thị Mười Mới"));
    QCOMPARE(shownCell(104, StudentModel::ColumnName).toString(), QString("Phạm Thị Mười Mới"));
    // If the edit had reached the row below, 105's name would have changed, so it is checked
    // unchanged.
    QCOMPARE(person(105, "HoTen").toString(), QString("Hoàng Văn Mười Một"));

    // The counters are compared with the database both before and after the reset, so a change in
    // the labels must match a real change in the data.
    const QStringList countersBefore = shownCounters();
    QCOMPARE(countersBefore, countedCounters());
    openResetFor(105);
    InfoResetDialog *reset = widget<InfoResetDialog>();
    typeText(reset->findChild<QLineEdit *>("leComment"), "Máy hỏng");
    reset->findChild<QPushButton *>("startButton")->click();
    QCOMPARE(takeMessage(), QString("Thông tin / Thiết lập lại thông tin thành công"));
    // A finished and failed candidate is waiting again, counted at once.
    QCOMPARE(shownCounters(), countedCounters());
    QVERIFY(shownCounters() != countersBefore);
    QCOMPARE(entry(105, "DiemMoPhong").toInt(), -1);
    QVERIFY(entry(105, "KetQuaMoPhong").toString().isEmpty());
    // The reason typed in the dialog is appended to GhiChu after "#"; only the end of the note is
    // checked.
    QVERIFY(entry(105, "GhiChu").toString().endsWith("#Máy hỏng"));
    QCOMPARE(shownCell(105, StudentModel::ColumnResult).toString(), QString());
    QCOMPARE(shownCell(105, StudentModel::ColumnScore).toString(), QString());
    // The neighbours kept their results.
    QCOMPARE(entry(102, "KetQuaMoPhong").toString(), QString("DAT"));
    QCOMPARE(entry(108, "KetQuaMoPhong").toString(), QString("DAT"));
}

// ModalAnswer::popup answers the next menu that pops up: it records the action texts, makes the
// second action active and presses Return. Emitting the view's customContextMenuRequested at the
// centre of the current cell stands in for a right click.
void TestMainWindowOperations::contextMenu()
{
    selectEntry(111);
    QStringList texts;
    auto menu = ModalAnswer::popup<QMenu>([&texts](QMenu *m) {
        for (QAction *a : m->actions())
            texts << a->text();
        m->setActiveAction(m->actions().value(1));
        QTest::keyClick(m, Qt::Key_Return);
    });
    emit table()->customContextMenuRequested(table()->visualRect(table()->currentIndex()).center());
    QVERIFY(menu->answered());
    QCOMPARE(texts, (QStringList{"In kết quả", "Thiết lập lại"}));
    // The second action opens the reset dialog. Cancelling it must keep 111's KHONG DAT result.
    QVERIFY(widget<InfoResetDialog>()->isVisible());
    widget<InfoResetDialog>()->findChild<QPushButton *>("btnCancel")->click();
    QCOMPARE(entry(111, "KetQuaMoPhong").toString(), QString("KHONG DAT"));

    // "In kết quả" asks for the sheet of the selected candidate: with none
    // selected it says so.
    table()->clearSelection();
    // With the selection cleared, choosing the first action must produce the same "no candidate"
    // notice as the buttons.
    auto first = ModalAnswer::popup<QMenu>([](QMenu *m) {
        m->setActiveAction(m->actions().value(0));
        QTest::keyClick(m, Qt::Key_Return);
    });
    emit table()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(first->answered());
    QCOMPARE(takeMessage(), QString("Thông tin / Bạn chưa lựa chọn học viên"));
    // The menu is built for each request and discarded.
    const auto menus = m_window->findChildren<QMenu *>();
    for (const QMenu *m : menus)
        QVERIFY(m->title() != "Context menu");
}

void TestMainWindowOperations::printFromTheTable()
{
    // (The menu's "In kết quả" is this slot: see contextMenu.)
    selectEntry(102);

    // The template is read from the source tree and written into the work folder's reportTemplate
    // directory.
    QFile source(TestDb::sourcePath("reportTemplate/orv04.lrxml"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray shipped = source.readAll();
    QVERIFY(QDir(m_folder->path()).mkpath("reportTemplate"));

    // An altered template: the sheet is refused.
    QByteArray altered = shipped;
    // Flipping the lowest bit of the middle byte alters the content while keeping the same size.
    altered[altered.size() / 2] = altered.at(altered.size() / 2) ^ 1;
    QVERIFY(m_folder->writeFile("reportTemplate/orv04.lrxml", altered));
    {
        // The modal warning is answered by ModalAnswer::messageBox, so onPrintProcess can return,
        // and its title and text are then checked.
        auto box = ModalAnswer::messageBox();
        QMetaObject::invokeMethod(m_window.get(), "onPrintProcess");
        QVERIFY(box->answered());
        QCOMPARE(box->title(), QString("Cảnh báo"));
        QCOMPARE(box->text(), QString("Không in báo cáo do tập tin mẫu báo cáo đã bị thay đổi!!!"));
    }

    // With the shipped template the sheet is shown, modal.
    QVERIFY(m_folder->writeFile("reportTemplate/orv04.lrxml", shipped));
    // With the shipped bytes written back, the print dialog must come up as a visible modal
    // top-level widget. It is hidden afterwards, and no message box may be left.
    QMetaObject::invokeMethod(m_window.get(), "onPrintProcess");
    QWidget *sheet = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("PrintDialog") && w->isVisible())
            sheet = w;
    }
    QVERIFY(sheet);
    QVERIFY(sheet->isModal());
    sheet->hide();
    QCOMPARE(takeMessage(), QString());
}

// Each action uses its own candidate, so the three rows don't disturb each other: 106 for edit,
// 107 for delete and 108 for reset.
void TestMainWindowOperations::reloadWhileADialogIsOpen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("id");
    QTest::newRow("edit") << "edit" << 106;
    QTest::newRow("delete") << "delete" << 107;
    QTest::newRow("reset") << "reset" << 108;
}

// The dialog is opened with the entry selected, then the table is reloaded, which clears the
// selection. Confirming must still act on the candidate the dialog was opened for.
void TestMainWindowOperations::reloadWhileADialogIsOpen()
{
    QFETCH(QString, action);
    QFETCH(int, id);

    openDialogFor(action, id);
    // A terminal's result or a theory refresh reloads the table: the
    // selection is gone when the operator confirms.
    reload();
    QVERIFY(!table()->selectionModel()->hasSelection());

    if (action == "edit") {
        confirmEdit("Đã Sửa");
        QCOMPARE(takeMessage(), QString("Thông tin / Cập nhật học viên thành công"));
        QCOMPARE(person(id, "HoTen").toString(), QString("Đã Sửa"));
        QCOMPARE(shownCell(id, StudentModel::ColumnName).toString(), QString("Đã Sửa"));
    } else if (action == "delete") {
        widget<QDialog>("ConfirmDialog")->findChild<QPushButton *>("btnConfirm")->click();
        QCOMPARE(takeMessage(), QString("Thông tin / Xóa thông tin học viên thành công"));
        QCOMPARE(entry(id, "COUNT(*)").toInt(), 0);
        QCOMPARE(shownRow(id), -1);
    } else {
        InfoResetDialog *reset = widget<InfoResetDialog>();
        typeText(reset->findChild<QLineEdit *>("leComment"), "Thi lại");
        reset->findChild<QPushButton *>("startButton")->click();
        QCOMPARE(takeMessage(), QString("Thông tin / Thiết lập lại thông tin thành công"));
        QCOMPARE(entry(id, "DiemMoPhong").toInt(), -1);
        QCOMPARE(shownCell(id, StudentModel::ColumnResult).toString(), QString());
    }
    // Nobody else was touched.
    QCOMPARE(person(110, "HoTen").toString(), QString("Dương Thị Mười Sáu"));
    QCOMPARE(entry(111, "KetQuaMoPhong").toString(), QString("KHONG DAT"));
}

void TestMainWindowOperations::candidateGoneWhileADialogIsOpen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("failure");
    QTest::newRow("edit") << "edit" << "Thông tin / Cập nhật học viên thất bại";
    QTest::newRow("delete") << "delete" << "Thông tin / Xóa thông tin học viên thất bại";
    QTest::newRow("reset") << "reset" << "Thông tin / Thiết lập lại thông tin thất bại";
}

// A new candidate is inserted for each row, its dialog is opened, then its entry is deleted and
// the table reloaded. Confirming must show the row's failure message and leave the row count
// alone.
void TestMainWindowOperations::candidateGoneWhileADialogIsOpen()
{
    QFETCH(QString, action);
    QFETCH(QString, failure);
    // A fresh candidate for each row, removed behind the dialog's back.
    static int next = 120;
    const int id = next++;
    sql(QString("INSERT INTO thisinh (IDThiSinh, HoTen, NgaySinh, SoCMT) VALUES (%1, 'Tạm', '1990-01-01', '%1')")
            .arg(id));
    sql(QString("INSERT INTO khoathi_thisinh (ID, IDKhoaHoc, IDThiSinh, SoBaoDanh, TrangThai, DiemMoPhong)"
                " VALUES (%1, 'K1', %1, '%1', 0, -1)")
            .arg(id));
    reload();
    openDialogFor(action, id);
    // Only the course entry is deleted; the thisinh row stays.
    sql(QString("DELETE FROM khoathi_thisinh WHERE ID = %1").arg(id));
    reload();
    const int rows = table()->model()->rowCount();

    if (action == "edit") {
        confirmEdit("Không Ai");
    } else if (action == "delete") {
        widget<QDialog>("ConfirmDialog")->findChild<QPushButton *>("btnConfirm")->click();
    } else {
        InfoResetDialog *reset = widget<InfoResetDialog>();
        typeText(reset->findChild<QLineEdit *>("leComment"), "x");
        reset->findChild<QPushButton *>("startButton")->click();
    }
    QCOMPARE(takeMessage(), failure);
    QCOMPARE(table()->model()->rowCount(), rows);
}

// The rows run in order and share the table. "order number taken" works only because "new
// candidate" already added order number 30.
void TestMainWindowOperations::add_data()
{
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<QString>("licenceClass");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("added");
    // The table gains a column the insert gives no value: the statement
    // fails.
    QTest::addColumn<bool>("refusingTable");
    QTest::newRow("new candidate") << "30" << "B2" << "Thông tin / Thêm học viên thành công" << true << false;
    // The database's own refusal of the order number.
    QTest::newRow("order number taken") << "30" << "B2" << "Thông tin / SoBaoDanh is exist" << false << false;
    // A failed statement comes back without a message of its own.
    QTest::newRow("database error") << "31" << "B2" << "Thông tin / Thêm học viên thất bại" << false << true;
}

void TestMainWindowOperations::add()
{
    QFETCH(QString, orderNumber);
    QFETCH(QString, licenceClass);
    QFETCH(QString, message);
    QFETCH(bool, added);
    QFETCH(bool, refusingTable);
    // A NOT NULL column with no default that the add never fills, so the database refuses the
    // insert.
    if (refusingTable)
        sql("ALTER TABLE khoathi_thisinh ADD COLUMN Refused INT NOT NULL");
    // The scope guard drops the column even when a check below ends the case early, so the table
    // is back to normal for later rows and cases.
    const auto restoreTable = qScopeGuard([this, refusingTable] {
        if (refusingTable)
            sql("ALTER TABLE khoathi_thisinh DROP COLUMN Refused");
    });

    const int rows = table()->model()->rowCount();
    widget<QPushButton>("btnAdd")->click();
    AddStudentDialog *dialog = widget<AddStudentDialog>();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->findChild<QLineEdit *>("leName")->text(), QString());
    typeText(dialog->findChild<QLineEdit *>("leName"), "Cao Văn Mới");
    typeText(dialog->findChild<QLineEdit *>("leOrderNumber"), orderNumber);
    typeText(dialog->findChild<QLineEdit *>("leRank"), licenceClass);
    // The identity number is "0019" followed by the order number, for example "001930", so each
    // row's identity number differs from the fixture's.
    typeText(dialog->findChild<QLineEdit *>("leId"), "0019" + orderNumber);
    dialog->findChild<QPushButton *>("btnConfirm")->click();
    QCOMPARE(takeMessage(), message);
    // The row count grows by one only when the add succeeded; a refusal must leave it unchanged.
    QCOMPARE(table()->model()->rowCount(), rows + (added ? 1 : 0));
    if (!added) {
        // Opened again, the dialog holds what was typed, to be corrected;
        // cancelled, it forgets it.
        widget<QPushButton>("btnAdd")->click();
        QCOMPARE(dialog->findChild<QLineEdit *>("leName")->text(), QString("Cao Văn Mới"));
        QCOMPARE(dialog->findChild<QLineEdit *>("leOrderNumber")->text(), orderNumber);
        QCOMPARE(dialog->findChild<QLineEdit *>("leRank")->text(), licenceClass);
        QCOMPARE(dialog->findChild<QLineEdit *>("leId")->text(), "0019" + orderNumber);
        dialog->findChild<QPushButton *>("btnCancel")->click();
    }
    // Exactly one K1 entry may carry the new order number after a successful add.
    if (added) {
        QCOMPARE(scalar(QString("SELECT COUNT(*) FROM khoathi_thisinh WHERE IDKhoaHoc = 'K1' AND SoBaoDanh = '%1'")
                            .arg(orderNumber))
                     .toInt(),
                 1);
    }
}

// Index 0 of the combo leaves no course chosen, so the add must be refused and nothing stored. The
// combo is left there, which is why the next case selects K1 again.
void TestMainWindowOperations::addWithoutCourse()
{
    widget<QComboBox>("cmbCourse")->setCurrentIndex(0);
    widget<QPushButton>("btnAdd")->click();
    AddStudentDialog *dialog = widget<AddStudentDialog>();
    typeText(dialog->findChild<QLineEdit *>("leOrderNumber"), "40");
    dialog->findChild<QPushButton *>("btnConfirm")->click();
    QCOMPARE(takeMessage(), QString("Thông tin / Thêm học viên không thành công vì chưa chọn khóa học"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM khoathi_thisinh WHERE SoBaoDanh = '40'").toInt(), 0);
}

// Each row renames the candidate, deletes them through the confirmation, and checks the second
// line of the dialog and the warning that is logged. 111 and 102 have results; 110 has none.
void TestMainWindowOperations::deletingAStoredResultNamesIt_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    // The box's second line, empty for none; "…" where the name is cut.
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("logged");
    // Ten repetitions of the same ten answers, matching the REPEAT in the UPDATE of entry 111.
    const QString answers = QString("1A;2B;3C;4D;5A;6B;7C;8D;9A;10B|").repeated(10);
    QTest::newRow("finished")
        << 111 << "Lý Văn Mười Bảy" << "Thí sinh đã có kết quả: Lý Văn Mười Bảy, số báo danh 17, 30 điểm, Không đạt."
        << "Candidate deleted with a stored result: entry 111, course \"K1\", order number \"17\", name \"Lý Văn Mười"
           " Bảy\", identity number \"0010000111\", birth date 1990-03-04, score 30, result \"KHONG DAT\", answers \""
               + answers
               + "\", start 2026-06-01 08:00:00, end 2026-06-01 08:19:30, attempts 2, checksum \"c0ffee" + QString(90, 'a')
               + "\"";
    // The length works out as 8 for "Trần Bá ", plus 27 × 9 = 243 for the repeats, minus 1 for the
    // trimmed trailing space, plus 5 for " Cuối", giving 255.
    const QString longName = ("Trần Bá " + QString("Mười Tám ").repeated(27)).trimmed() + " Cuối";
    QTest::newRow("finished, a name of 255") << 102 << longName << "…" << longName;
    QTest::newRow("not examined") << 110 << "Dương Thị Mười Sáu" << QString() << QString();
}

void TestMainWindowOperations::deletingAStoredResultNamesIt()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, detail);
    QFETCH(QString, logged);
    // Only entry 111 is given the start and end times, attempts, checksum and answers, so its
    // logged line can be compared whole.
    if (id == 111) {
        sql("UPDATE khoathi_thisinh SET ThoiGianBatDauThi = '2026-06-01 08:00:00', ThoiGianKetThucThi ="
            " '2026-06-01 08:19:30', ChiTietThi = 2, CheckSumKQMP = CONCAT('c0ffee', REPEAT('a', 90)),"
            " TraLoiMoPhong = REPEAT('1A;2B;3C;4D;5A;6B;7C;8D;9A;10B|', 10) WHERE ID = 111");
    }
    sql(QString("UPDATE thisinh SET HoTen = '%1' WHERE IDThiSinh = %2").arg(name).arg(id));
    QComboBox *course = widget<QComboBox>("cmbCourse");
    // The course is selected again because addWithoutCourse left the combo with no course; reload
    // then reads the new names.
    course->setCurrentIndex(course->findData("K1"));
    reload();
    selectEntry(id);
    widget<QPushButton>("btnDelete")->click();
    QDialog *confirm = widget<QDialog>("ConfirmDialog");
    QVERIFY(confirm->isVisible());
    // The question as it always was, then whose result it is.
    QCOMPARE(confirm->findChild<QLabel *>("title")->text(), QString("Bạn muốn thực hiện thao tác"));
    const QLabel *second = confirm->findChild<QLabel *>("lbDetail");
    // The detail line is shown only when the candidate has a result.
    QCOMPARE(second->isVisible(), !detail.isEmpty());
    // For the 255-character name, the line keeps the start of the name, its end and everything
    // after it, with "…" between. Its width must fit DETAIL_WIDTH, and the dialog must stay
    // narrower than 1366.
    if (detail == "…") {
        // Cut in the middle: its start and end, and all the rest.
        QCOMPARE(name.size(), 255);
        QVERIFY2(second->text().startsWith("Thí sinh đã có kết quả: Trần Bá Mười Tám"), qPrintable(second->text()));
        QVERIFY(second->text().endsWith(QString("Mười Tám Cuối, số báo danh 8, 40 điểm, Đạt.")));
        QVERIFY(second->text().contains("…"));
        QVERIFY(second->fontMetrics().horizontalAdvance(second->text()) <= ConfirmDialog::DETAIL_WIDTH);
        QVERIFY(confirm->width() < 1366);
    } else if (!detail.isEmpty()) {
        QCOMPARE(second->text(), detail);
    }
    if (!detail.isEmpty())
        DialogProbe::screenshot(confirm, id == 111 ? "delete-finished-candidate" : "delete-finished-candidate-long-name");
    // Each logged warning must be declared before the click. For the long name only the prefix,
    // entry 102 and the full escaped name are matched by pattern, because the other fields of that
    // line are not fixed here.
    if (!logged.isEmpty()) {
        if (detail == "…")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Candidate deleted with a stored result: entry"
                                                                  " 102, .* name \"" + QRegularExpression::escape(logged)
                                                                  + "\", "));
        else
            QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
    }
    // Every row ends the same way: success message, no row in the database and no row in the
    // table.
    confirm->findChild<QPushButton *>("btnConfirm")->click();
    QCOMPARE(takeMessage(), QString("Thông tin / Xóa thông tin học viên thành công"));
    QCOMPARE(entry(id, "COUNT(*)").toInt(), 0);
    QCOMPARE(shownRow(id), -1);
}

ORV_TEST_MAIN_DESKTOP(TestMainWindowOperations)
#include "tst_mainwindowoperations.moc"
