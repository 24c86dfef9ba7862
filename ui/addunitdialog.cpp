/*
 * A dialog that creates a unit record or edits one, including the province it belongs to. Each
 * show reloads the provinces into cbProvince, with "code - name" as text and the code as item
 * data, and opens the dialog application-modal without blocking. The update button resolves the
 * chosen province and copies code, name and province into the dialog-owned m_unit. It checks them
 * and calls createUnit or updateUnit by mode. Empty or control-character input keeps the dialog
 * open. A failed store shows a message and closes it with accept(); success ends it with
 * CreatedCode or UpdatedCode.
 */
#include "ui/addunitdialog.h"

#include "records/province.h"
#include "records/safetext.h"
#include "records/unit.h"
#include "server/business/businesscontroller.h"
#include "ui_addunitdialog.h"

namespace {
const int MODE_CREATE = 0;
const int MODE_UPDATE = 1;
} // namespace

AddUnitDialog::AddUnitDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::AddUnitDialog), m_box(nullptr), m_unit(new Unit)
{
    ui->setupUi(this);
}

AddUnitDialog::~AddUnitDialog()
{
    delete m_unit;
    delete ui;
}

void AddUnitDialog::fillProvinces()
{
    // Replaced on each show; the reselection below matches on the province code held as item data.
    m_provinces = BusinessController::getInstance()->getAllProvinces();
    // The province shown before stays chosen when it is still listed.
    const QVariant previous = ui->cbProvince->currentData();
    ui->cbProvince->clear();
    for (const Province *province : qAsConst(*m_provinces))
        ui->cbProvince->addItem(province->getIDTinh() + " - " + province->getTenTinh(),
                                province->getIDTinh());
    // Example: "T05" chosen before and now at item 2 is reselected; if it is gone, the selection
    // left by the refill stays.
    const int again = previous.isValid() ? ui->cbProvince->findData(previous) : -1;
    if (again >= 0)
        ui->cbProvince->setCurrentIndex(again);
}

Province *AddUnitDialog::provinceOfItem(int index) const
{
    // Null list, index -1 or an index past the end gives no province.
    if (!m_provinces || index < 0 || index >= ui->cbProvince->count())
        return nullptr;
    // Matched by code, not position; with duplicate codes the first listed wins.
    const QString code = ui->cbProvince->itemData(index).toString();
    for (Province *province : qAsConst(*m_provinces)) {
        if (province->getIDTinh() == code)
            return province;
    }
    return nullptr;
}

void AddUnitDialog::showForCreate()
{
    m_mode = MODE_CREATE;
    ui->leCode->setReadOnly(false);
    fillProvinces();
    ui->leCode->clear();
    ui->leName->clear();
    setWindowModality(Qt::ApplicationModal);
    open();
}

void AddUnitDialog::showForEdit(const QString &code, const QString &name, Province *province)
{
    m_mode = MODE_UPDATE;
    ui->leCode->setText(code);
    ui->leCode->setReadOnly(true);
    ui->leName->setText(name);
    fillProvinces();
    // A null province leaves the refill's selection as it stands.
    if (province) {
        int index = ui->cbProvince->findText(province->getIDTinh() + " - " + province->getTenTinh(),
                                             Qt::MatchFixedString);
        // A council renamed since the unit was read is still the unit's own:
        // keeping another selection would move the unit on saving.
        if (index < 0)
            index = ui->cbProvince->findData(province->getIDTinh());
        if (index >= 0)
            ui->cbProvince->setCurrentIndex(index);
    }
    setWindowModality(Qt::ApplicationModal);
    open();
}

void AddUnitDialog::on_btnUpdate_clicked()
{
    Province *province = provinceOfItem(ui->cbProvince->currentIndex());
    // No provinces listed, or the chosen one not found, closes the dialog as rejected rather than
    // leaving it open.
    if (ui->cbProvince->count() == 0 || !province) {
        showMessage(QStringLiteral("Chưa có hội đồng sát hạch"));
        reject();
        return;
    }
    m_unit->setIDDonVi(ui->leCode->text());
    m_unit->setTenDonVi(ui->leName->text());
    // m_unit keeps a pointer taken from m_provinces, the list the next fillProvinces replaces.
    m_unit->setProvince(province);
    // The dialog stays open with what was typed. Spaces alone are no name.
    if (m_unit->getIDDonVi().trimmed().isEmpty() || m_unit->getTenDonVi().trimmed().isEmpty()) {
        showMessage(QStringLiteral("Trường bắt buộc bị thiếu"));
        return;
    }
    // Kept open with what was typed, to be corrected.
    if (SafeText::hasControls(m_unit->getIDDonVi()) || SafeText::hasControls(m_unit->getTenDonVi())) {
        showMessage(QStringLiteral("Tên và mã không được chứa ký tự điều khiển (xuống dòng, tab)."));
        return;
    }
    BusinessController *controller = BusinessController::getInstance();
    if (m_mode == MODE_CREATE) {
        // Passed as a pointer to the dialog-owned record, which the next save overwrites.
        if (controller->createUnit(m_unit)) {
            showMessage(QStringLiteral("Tạo đơn vị đào tạo thành công"));
            done(CreatedCode);
        } else {
            showMessage(QStringLiteral("Tạo đơn vị đào tạo thất bại"));
            // accept() yields QDialog::Accepted, not a success code, so the caller can tell a
            // failed store from a saved one.
            accept();
        }
        return;
    }
    if (controller->updateUnit(m_unit)) {
        showMessage(QStringLiteral("Cập nhật đơn vị đào tạo thành công"));
        done(UpdatedCode);
    } else {
        showMessage(QStringLiteral("Cập nhật đơn vị đào tạo thất bại"));
        accept();
    }
}

void AddUnitDialog::on_btnCancel_clicked()
{
    reject();
}

void AddUnitDialog::showMessage(const QString &message)
{
    // The box is reused and shown without blocking; it stays up after the dialog closes.
    m_box.setTitle(tr("Thông tin"));
    m_box.setContent(message);
    m_box.setModal(true);
    m_box.show();
}
