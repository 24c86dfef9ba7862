/*
 * Carries out the operator's add, edit, delete, result reset and sheet preview on the candidate
 * selected in studentView, mapping the proxy selection to rows of the source student model. The
 * open methods check the selection, keep the candidate's id in m_editId, m_removeId or m_resetId,
 * and open a dialog that closes with a result code. A caller reads that code through
 * addDialogRequest or confirmDialogRequest and then calls the matching Contestant method. That
 * method takes the kept id and clears it, finds the row again by id, and asks the business
 * controller. Each outcome shows a notice in the shared CustomerBox, and a success emits
 * candidatesChanged or roomGridChanged.
 */
#include "ui/mainwindow/candidateactions.h"

#include "connection/mysqlconnection.h"
#include "models/proxystudentinfomodel.h"
#include "models/studentmodel.h"
#include "records/course.h"
#include "records/crudstudentinfo.h"
#include "records/reportinfo.h"
#include "records/sqlresultinfo.h"
#include "reports/print/printdialog.h"
#include "server/business/businesscontroller.h"
#include "ui/addstudentdialog.h"
#include "ui/confirmdialog.h"
#include "ui/customerbox.h"
#include "ui/inforesetdialog.h"

#include "ui_mainwindow.h"

#include <QDate>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QStringList>

namespace {
// The codes the add and confirm dialogs close with.
const int ADD_CODE = 5;
// addDialogRequest and confirmDialogRequest compare the dialogs' result() with these values, so
// each code maps to exactly one request.
const int EDIT_CODE = 4;
const int REMOVE_CODE = 3;
} // namespace

// The print dialog has no parent and is owned by the unique_ptr. The other three dialogs are
// children of window, so the default destructor deletes only the print dialog.
CandidateActions::CandidateActions(QWidget *window, Ui::MainWindow *ui, BusinessController *businessController,
                                   const ProxyStudentInfoModel *proxyModel, CustomerBox &notice)
    : m_window(window), ui(ui), m_businessController(businessController), m_proxyModel(proxyModel),
      m_notice(notice), m_printDialog(new PrintDialog())
{
    m_confirmDialog = new ConfirmDialog(window);
    m_infoResetDialog = new InfoResetDialog(window);
    m_addStudentDialog = new AddStudentDialog(window);
}

CandidateActions::~CandidateActions() = default;

void CandidateActions::showNotice(const QString &title, const QString &content)
{
    m_notice.setTitle(title);
    m_notice.setContent(content);
    m_notice.setModal(true);
    m_notice.show();
}

bool CandidateActions::hasCurrentCandidate()
{
    // This tests the current index, not the selection; a current index can exist with nothing
    // selected, which is why the callers also check selectedModelRow or selectedId.
    if (ui->studentView->currentIndex().row() != -1)
        return true;
    showNotice("Thông tin", "Bạn chưa lựa chọn học viên");
    return false;
}

int CandidateActions::selectedModelRow() const
{
    // With several rows selected, the row of the first mapped cell is taken.
    const QItemSelection selection = m_proxyModel->mapSelectionToSource(ui->studentView->selectionModel()->selection());
    const QModelIndexList cells = selection.indexes();
    return cells.isEmpty() ? -1 : cells.first().row();
}

int CandidateActions::selectedId() const
{
    const int row = selectedModelRow();
    if (row < 0)
        return -1;
    return cell(row, StudentModel::ColumnId).toInt();
}

int CandidateActions::modelRowOf(int id) const
{
    // A linear scan by id over the source model. It returns -1 when a reload has dropped the
    // entry.
    const QAbstractItemModel *model = m_proxyModel->sourceModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, StudentModel::ColumnId)).toInt() == id)
            return row;
    }
    return -1;
}

QVariant CandidateActions::cell(int row, int column, int role) const
{
    const QAbstractItemModel *model = m_proxyModel->sourceModel();
    return model->data(model->index(row, column), role);
}

void CandidateActions::openAdd()
{
    m_addStudentDialog->showForAdd(ADD_CODE);
}

bool CandidateActions::openEdit()
{
    if (!hasCurrentCandidate())
        return false;
    const int row = selectedModelRow();
    if (row < 0)
        return false;
    // This local lambda hides the member cell and binds the selected row.
    auto cell = [this, row](int column, int role = Qt::DisplayRole) { return this->cell(row, column, role); };
    // A non-empty result means the candidate has already sat the exam.
    if (!cell(StudentModel::ColumnResult).toString().isEmpty()) {
        showNotice("Thông tin", "Thí sinh đã thi, không thể sửa thông tin");
        return false;
    }
    // The order number as the entry holds it ("007"): the shown number has
    // lost its leading zeros, and both the photo and the saved entry are
    // keyed by the text.
    const QString orderNumber = cell(StudentModel::ColumnOrderNumber, StudentModel::OrderNumberTextRole).toString();
    // Combo entry 0 is the prompt, so entry 1 is course 0. With the prompt chosen the index is -1,
    // and a null course gives an empty course code. The call also sets the controller's current
    // course.
    const Course *course = m_businessController->setCurrentCourse(ui->cmbCourse->currentIndex() - 1);
    const QString courseCode = course ? course->getIDKhoaHoc() : QString();
    const QString photo =
        m_businessController->getMySqlConnection()->getAvatarInfoForContestant(orderNumber, courseCode);

    // The id is kept before the dialog opens, so a reload while it is open cannot move the edit to
    // another candidate.
    m_editId = cell(StudentModel::ColumnId).toInt();
    m_addStudentDialog->updateStudentInfo(
        cell(StudentModel::ColumnName).toString(),
        QDate::fromString(cell(StudentModel::ColumnBirthDate).toString(), "yyyy-MM-dd"), orderNumber,
        cell(StudentModel::ColumnLicenceClass).toString(), cell(StudentModel::ColumnIdentityNumber).toString(),
        cell(StudentModel::ColumnGender).toString(), photo, cell(StudentModel::ColumnContent).toString());
    m_addStudentDialog->showForEdit(EDIT_CODE);
    return true;
}

bool CandidateActions::openRemove()
{
    if (!hasCurrentCandidate())
        return false;
    // This can be -1 if the current index has no selection behind it; removeContestant then
    // returns false, and nameStoredResult(-1) clears the detail.
    m_removeId = selectedId();
    nameStoredResult(selectedModelRow());
    m_confirmDialog->setWindowModality(Qt::ApplicationModal);
    m_confirmDialog->setResultCode(REMOVE_CODE);
    m_confirmDialog->open();
    return true;
}

void CandidateActions::nameStoredResult(int row)
{
    const QString score = row < 0 ? QString() : cell(row, StudentModel::ColumnScore).toString();
    const QString result = row < 0 ? QString() : cell(row, StudentModel::ColumnResult).toString();
    // Clearing keeps the detail of an earlier candidate from showing.
    if (score.isEmpty() && result.isEmpty()) {
        m_confirmDialog->clearDetail();
        return;
    }
    // The score and its signed checksum go with the candidate: the operator
    // sees whose.
    QStringList outcome;
    if (!score.isEmpty())
        outcome << QStringLiteral("%1 điểm").arg(score);
    if (!result.isEmpty())
        outcome << result;
    const QString orderNumber =
        cell(row, StudentModel::ColumnOrderNumber, StudentModel::OrderNumberTextRole).toString();
    m_confirmDialog->setDetail(QStringLiteral("Thí sinh đã có kết quả: "),
                               cell(row, StudentModel::ColumnName).toString(),
                               QStringLiteral(", số báo danh %1, %2.").arg(orderNumber, outcome.join(", ")));
}

bool CandidateActions::openReset()
{
    if (!hasCurrentCandidate())
        return false;
    m_resetId = selectedId();
    m_infoResetDialog->setModal(true);
    m_infoResetDialog->showDialog();
    return true;
}

bool CandidateActions::openPreview()
{
    // Preview checks the selection itself rather than the current index.
    if (!ui->studentView->selectionModel()->hasSelection()) {
        showNotice("Thông tin", "Bạn chưa lựa chọn học viên");
        return false;
    }
    const int id = selectedId();
    if (id == -1)
        return false;
    m_printDialog->setDetail(m_businessController->getReportInfo(id));
    // With a changed template, only a warning is shown, yet the method still returns true.
    if (m_printDialog->isTemplateValid()) {
        m_printDialog->setModal(true);
        m_printDialog->show();
    } else {
        QMessageBox::warning(m_window, "Cảnh báo", "Không in báo cáo do tập tin mẫu báo cáo đã bị thay đổi!!!",
                             QMessageBox::Ok);
    }
    return true;
}

CandidateActions::Request CandidateActions::addDialogRequest() const
{
    // Any other close code, such as a cancel, gives NoRequest.
    const int result = m_addStudentDialog->result();
    if (result == EDIT_CODE)
        return EditRequest;
    if (result == ADD_CODE)
        return AddRequest;
    return NoRequest;
}

CandidateActions::Request CandidateActions::confirmDialogRequest() const
{
    return m_confirmDialog->result() == REMOVE_CODE ? RemoveRequest : NoRequest;
}

void CandidateActions::addContestant()
{
    const SqlResultInfo result = m_businessController->addContestantInfo(m_addStudentDialog->getStudentInfo());
    // A failed add opens again with what was typed, for correcting.
    m_addStudentDialog->setSaveOutcome(result.getSuccess());
    if (result.getSuccess()) {
        showNotice("Thông tin", "Thêm học viên thành công");
        emit candidatesChanged();
        return;
    }
    // A failed statement carries no message of its own.
    showNotice("Thông tin", result.getMessage().isEmpty() ? QString("Thêm học viên thất bại") : result.getMessage());
}

bool CandidateActions::editContestant()
{
    const int id = m_editId;
    // The id is cleared before acting, so a repeated call finds -1 and returns false.
    m_editId = -1;
    if (id == -1)
        return false;
    // The row is looked up again by id because a reload may have moved the entry; a missing row
    // counts as a failure.
    const int row = modelRowOf(id);
    if (row >= 0 && m_businessController->updateContestantInfo(id, row, m_addStudentDialog->getStudentInfo())) {
        showNotice("Thông tin", "Cập nhật học viên thành công");
        emit candidatesChanged();
        return true;
    }
    showNotice("Thông tin", "Cập nhật học viên thất bại");
    // True whenever an id was held, whether or not the update succeeded.
    return true;
}

bool CandidateActions::removeContestant()
{
    const int id = m_removeId;
    m_removeId = -1;
    if (id == -1)
        return false;
    if (m_businessController->removeContestantInfo(id)) {
        showNotice("Thông tin", "Xóa thông tin học viên thành công");
        emit candidatesChanged();
        return true;
    }
    showNotice("Thông tin", "Xóa thông tin học viên thất bại");
    return true;
}

bool CandidateActions::resetContestant(const QString &comment)
{
    const int id = m_resetId;
    m_resetId = -1;
    if (id == -1)
        return false;
    const int row = modelRowOf(id);
    // The reset is stamped with the current local time. A success emits roomGridChanged rather
    // than candidatesChanged.
    if (row >= 0 && m_businessController->resetContestantResult(id, row, comment, QDateTime::currentDateTime())) {
        showNotice("Thông tin", "Thiết lập lại thông tin thành công");
        emit roomGridChanged();
        return true;
    }
    showNotice("Thông tin", "Thiết lập lại thông tin thất bại");
    return true;
}
