/*
 * Implements the export dialog. setCourses fills the combo in the given order, and the two
 * course-position calls pass straight to the combo. OK emits the signal of the mode last set, with
 * the combo's current position, and then accepts. An unknown mode emits nothing, but the dialog
 * still closes with accept.
 */
#include "ui/exportstudentsdialog.h"

#include "records/course.h"
#include "ui_exportstudentsdialog.h"

ExportStudentsDialog::ExportStudentsDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::ExportStudentsDialog)
{
    ui->setupUi(this);
}

ExportStudentsDialog::~ExportStudentsDialog()
{
    delete ui;
}

void ExportStudentsDialog::setCourses(const QList<Course *> &courses)
{
    ui->cmbCourse->clear();
    // The combo's positions match the list's, which is why the emitted index identifies a course
    // in the caller's list.
    for (const Course *course : courses)
        ui->cmbCourse->addCourse(course->getIDKhoaHoc(), course->getTenKhoaHoc());
}

void ExportStudentsDialog::setMode(int mode)
{
    m_mode = mode;
}

void ExportStudentsDialog::standOnCourse(const QString &shownCode)
{
    ui->cmbCourse->standOnCourse(shownCode);
}

void ExportStudentsDialog::forgetChosenCourse()
{
    ui->cmbCourse->forgetChosenCourse();
}

void ExportStudentsDialog::on_btnOk_clicked()
{
    // This is -1 when the list is empty, and it is emitted as it stands.
    const int index = ui->cmbCourse->currentIndex();
    switch (m_mode) {
    case ModeXml:
        emit notifyExportXml(index);
        break;
    case ModeExcel:
        emit notifyExportExcel(index);
        break;
    case ModePassedExcel:
        emit notifyExportPassedStudentsExcel(index);
        break;
    case ModeFailedExcel:
        emit notifyExportFailedStudentsExcel(index);
        break;
    case ModeAbsentExcel:
        emit notifyExportAbsentStudentsExcel(index);
        break;
    case ModeKQSHMPXml:
        emit notifyExportKQSHMPXml(index);
        break;
    default:
        break;
    }
    accept();
}

void ExportStudentsDialog::on_btnCancel_clicked()
{
    reject();
}
