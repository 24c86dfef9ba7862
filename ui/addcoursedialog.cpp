/*
 * A dialog that creates or edits one course record. showForCreate or showForEdit sets m_mode,
 * fills the fields, reloads the unit list and opens the dialog application-modal without blocking.
 * Choosing a unit puts that unit's province name into the council label. The update button copies
 * the fields into the dialog-owned m_course, checks them, and calls createCourse or updateCourse
 * by mode. It ends the dialog with CreatedCode or UpdatedCode only on success. On a failed check
 * or a failed store it only shows a message and stays open.
 */
#include "ui/addcoursedialog.h"

#include "common/constants.h"
#include "records/course.h"
#include "records/province.h"
#include "records/safetext.h"
#include "records/unit.h"
#include "server/business/businesscontroller.h"
#include "ui_addcoursedialog.h"

#include <QDate>
#include <QComboBox>
#include <QFileDialog>

namespace {
// Years offered in cbYear, both ends included: 1991 to 2090 gives 100 items, added once in the
// constructor.
const int FIRST_YEAR = 1991;
const int LAST_YEAR = 2090;
// m_mode picks create or update on saving, and whether the course code is checked for control
// characters.
const int MODE_CREATE = 0;
const int MODE_UPDATE = 1;

// Whole text, any letter case; without such an item the selection stays.
void selectItemByText(QComboBox *box, const QString &text)
{
    // Qt::MatchFixedString compares the whole item text without regard to letter case.
    const int index = box->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
}
} // namespace

AddCourseDialog::AddCourseDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::AddCourseDialog), m_box(nullptr)
{
    ui->setupUi(this);
    ui->dateContest->setDate(QDate::currentDate());
    // Items are the year as text; showForCreate and showForEdit select among them by that text,
    // never by position.
    for (int year = FIRST_YEAR; year <= LAST_YEAR; ++year)
        ui->cbYear->addItem(QString::number(year));
    ui->cbStatus->addItems(COURSE_STATE_LIST);
    // Owned by the dialog and deleted in the destructor; every save overwrites all its fields, so
    // one record serves each create and update.
    m_course = new Course;
    // QOverload picks the int overload of currentIndexChanged. fillUnits' clear and refill emit it
    // too, and index -1 is turned away by unitOfItem.
    connect(ui->cbUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AddCourseDialog::onChangedUnit);
    // The avatar-folder controls show only when the business controller's setting is on; saving
    // copies the path label into GhiChu either way.
    const bool avatarFolder = BusinessController::getInstance()->getImportAvatarFolderOn();
    ui->lbAvatarLabel->setVisible(avatarFolder);
    ui->lbAvatarFolderPath->setVisible(avatarFolder);
    ui->btnBrowseAvatarFolder->setVisible(avatarFolder);
}

AddCourseDialog::~AddCourseDialog()
{
    delete m_course;
    delete ui;
}

void AddCourseDialog::fillUnits()
{
    // Replaced on each show. Item text is "code - name" and item data is the unit code, which
    // unitOfItem and the reselection below match on.
    m_units = BusinessController::getInstance()->getAllUnits();
    // The unit shown before stays chosen when it is still listed.
    const QVariant previous = ui->cbUnit->currentData();
    ui->cbUnit->clear();
    for (const Unit *unit : qAsConst(*m_units))
        ui->cbUnit->addItem(unit->getIDDonVi() + " - " + unit->getTenDonVi(), unit->getIDDonVi());
    // Example: "DV01" chosen before and now at item 3 gives again = 3 and is reselected; if it is
    // gone, the selection left by the refill stays.
    const int again = previous.isValid() ? ui->cbUnit->findData(previous) : -1;
    if (again >= 0)
        ui->cbUnit->setCurrentIndex(again);
}

Unit *AddCourseDialog::unitOfItem(int index) const
{
    // Null list, index -1 from an empty or cleared box, or an index past the end gives no unit.
    if (!m_units || index < 0 || index >= ui->cbUnit->count())
        return nullptr;
    // Looked up by code rather than position, so the box and m_units need not share an order; with
    // duplicate codes the first listed wins.
    const QString code = ui->cbUnit->itemData(index).toString();
    for (Unit *unit : qAsConst(*m_units)) {
        if (unit->getIDDonVi() == code)
            return unit;
    }
    return nullptr;
}

void AddCourseDialog::onChangedUnit(int index)
{
    const Unit *unit = unitOfItem(index);
    // Index -1, or a code no longer in m_units, leaves the label as it was.
    if (!unit)
        return;
    const Province *province = unit->getProvince();
    ui->lbProvinceName->setText(province ? province->getTenTinh() : QString());
}

void AddCourseDialog::showForCreate()
{
    m_mode = MODE_CREATE;
    ui->leCourseCode->setReadOnly(false);
    // Cleared before fillUnits, so the selection changes the refill makes can set it afresh
    // through onChangedUnit.
    ui->lbProvinceName->clear();
    fillUnits();
    ui->cbUnit->setCurrentIndex(0);
    ui->cbStatus->setCurrentIndex(0);
    ui->cbYear->setCurrentIndex(0);
    ui->leCourseCode->clear();
    ui->leCourseName->clear();
    ui->dateContest->setDate(QDate::currentDate());
    // With the current year outside 1991 to 2090, findText gives -1 and the year box is left with
    // no selection.
    const int yearItem = ui->cbYear->findText(QString::number(QDate::currentDate().year()),
                                              Qt::MatchFixedString);
    ui->cbYear->setCurrentIndex(yearItem);
    ui->lbAvatarFolderPath->clear();
    setWindowModality(Qt::ApplicationModal);
    open();
}

void AddCourseDialog::showForEdit(Course *course)
{
    if (!course)
        return;
    m_mode = MODE_UPDATE;
    ui->leCourseCode->setReadOnly(true);
    ui->leCourseCode->setText(course->getIDKhoaHoc());
    // A name stored with a line break (by an older import) shows, and is
    // stored again, with a space: the course can still be set running.
    ui->leCourseName->setText(SafeText::withoutControls(course->getTenKhoaHoc()));
    ui->dateContest->setDate(course->getNgayThi());
    selectItemByText(ui->cbYear, QString::number(course->getNamHoc()));
    // Status is stored from 1 and items count from 0: status 3 selects item 2; 0 or less selects
    // item 0. Saving adds the 1 back.
    ui->cbStatus->setCurrentIndex(course->getTrangThai() > 0 ? course->getTrangThai() - 1 : 0);
    fillUnits();
    // Set after fillUnits so the refill's selection changes do not overwrite the stored council
    // text. A selection change below replaces it with the unit's province name.
    ui->lbProvinceName->setText(course->getHoiDong());
    // First the exact "code - name" text as stored in the course, ignoring letter case.
    int unitItem = ui->cbUnit->findText(course->getIDDonVi() + " - " + course->getTrungTam(),
                                        Qt::MatchFixedString);
    // A unit renamed since the course was stored is still the course's own:
    // keeping another selection would move the course on saving.
    if (unitItem < 0)
        unitItem = ui->cbUnit->findData(course->getIDDonVi());
    if (unitItem >= 0)
        ui->cbUnit->setCurrentIndex(unitItem);
    // GhiChu holds the avatar folder path.
    ui->lbAvatarFolderPath->setText(course->getGhiChu());
    setWindowModality(Qt::ApplicationModal);
    open();
}

void AddCourseDialog::on_btnBrowseAvatarFolder_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Chọn thư mục ảnh"), "./",
                                                             QFileDialog::ShowDirsOnly);
    // Cancelling the folder chooser returns an empty path, which keeps the one shown.
    if (!folder.isEmpty())
        ui->lbAvatarFolderPath->setText(folder);
}

void AddCourseDialog::on_btnUpdate_clicked()
{
    const Unit *unit = unitOfItem(ui->cbUnit->currentIndex());
    // No units listed, or the chosen one not found, closes the dialog as rejected rather than
    // leaving it open.
    if (ui->cbUnit->count() == 0 || !unit) {
        showMessage(QStringLiteral("Chưa có đơn vị"));
        reject();
        return;
    }
    // Written before the checks, so a refused attempt leaves these values in m_course until the
    // next save overwrites them.
    m_course->setIDKhoaHoc(ui->leCourseCode->text());
    m_course->setTenKhoaHoc(ui->leCourseName->text());
    m_course->setNgayThi(ui->dateContest->date());
    m_course->setNamHoc(ui->cbYear->currentText().toInt());
    m_course->setTrangThai(ui->cbStatus->currentIndex() + 1);
    // The label holds the chosen unit's province or the stored text, whichever was set last.
    m_course->setHoiDong(ui->lbProvinceName->text());
    m_course->setIDDonVi(unit->getIDDonVi());
    m_course->setTrungTam(unit->getTenDonVi());
    m_course->setGhiChu(ui->lbAvatarFolderPath->text());
    // What cannot be stored is told, and the dialog stays open with what was
    // typed. Spaces alone are no name.
    if (m_course->getIDKhoaHoc().trimmed().isEmpty() || m_course->getTenKhoaHoc().trimmed().isEmpty()) {
        showMessage(QStringLiteral("Trường bắt buộc bị thiếu"));
        return;
    }
    // A line break or a tab would reach the sheets, the reports and the
    // forms written from the course. A stored code is not typed again: it is
    // the course's key, whatever it holds.
    if ((m_mode == MODE_CREATE && SafeText::hasControls(m_course->getIDKhoaHoc()))
        || SafeText::hasControls(m_course->getTenKhoaHoc())) {
        showMessage(QStringLiteral("Tên và mã không được chứa ký tự điều khiển (xuống dòng, tab)."));
        return;
    }
    BusinessController *controller = BusinessController::getInstance();
    if (m_mode == MODE_CREATE) {
        bool duplicateCode = false;
        // createCourse sets duplicateCode so the message can name the taken code.
        if (controller->createCourse(m_course, &duplicateCode)) {
            showMessage(QStringLiteral("Tạo khóa học thành công"));
            // A result code of its own lets the caller tell a created course from an updated one.
            done(CreatedCode);
        } else {
            showMessage(duplicateCode ? QStringLiteral("Tạo khóa học thất bại: mã khóa học đã tồn tại.")
                                      : QStringLiteral("Tạo khóa học thất bại"));
        }
        return;
    }
    if (controller->updateCourse(m_course)) {
        showMessage(QStringLiteral("Cập nhật khóa học thành công"));
        done(UpdatedCode);
    } else {
        showMessage(QStringLiteral("Cập nhật khóa học thất bại"));
    }
}

void AddCourseDialog::on_btnCancel_clicked()
{
    reject();
}

void AddCourseDialog::showMessage(const QString &message)
{
    // One box is reused for every message. It is shown without blocking, so a done() call right
    // after closes the dialog while the message stays up.
    m_box.setTitle(tr("Thông tin"));
    m_box.setContent(message);
    m_box.setModal(true);
    m_box.show();
}
