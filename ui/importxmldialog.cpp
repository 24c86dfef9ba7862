/*
 * Implements the XML import dialog. showDialog reads the startable courses from the business
 * controller, fills the combo from them, positions it and opens the dialog application-modal.
 * Import keeps the chosen course's code and the path, then ends with ImportCode. Cancel rejects.
 */
#include "ui/importxmldialog.h"

#include "server/business/businesscontroller.h"
#include "ui_importxmldialog.h"

#include <QFileDialog>

ImportXmlDialog::ImportXmlDialog(QWidget *parent) : QDialog(parent), ui(new Ui::ImportXmlDialog)
{
    ui->setupUi(this);
}

ImportXmlDialog::~ImportXmlDialog()
{
    delete ui;
}

void ImportXmlDialog::showDialog(const QString &shownCode)
{
    // The courses are read again on every show, so m_courses and the combo keep the same positions
    // for on_btnImport_clicked.
    m_courses = BusinessController::getInstance()->getStartableCourses();
    ui->cbCourse->clear();
    for (const Course &course : qAsConst(m_courses))
        ui->cbCourse->addCourse(course.getIDKhoaHoc(), course.getTenKhoaHoc());
    // This is called after the combo is filled, because standOnCourse can only find codes that are
    // already listed.
    ui->cbCourse->standOnCourse(shownCode);
    ui->leXmlPath->clear();
    setWindowModality(Qt::ApplicationModal);
    // open returns at once, and the result reaches the main window through finished.
    open();
}

void ImportXmlDialog::forgetChosenCourse()
{
    ui->cbCourse->forgetChosenCourse();
}

void ImportXmlDialog::on_btnGetXml_clicked()
{
    // A cancelled file dialog returns an empty string, which replaces any earlier path.
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("XML (*.xml);;"));
    ui->leXmlPath->setText(path);
    // This shows the start of a long path, while the tooltip carries the whole of it.
    ui->leXmlPath->setCursorPosition(0);
    ui->leXmlPath->setToolTip(path);
}

void ImportXmlDialog::on_btnImport_clicked()
{
    // With no course to import into there is nothing to hand back: the
    // dialog stays open.
    const int index = ui->cbCourse->currentIndex();
    if (index < 0 || index >= m_courses.size())
        return;
    m_xmlPath = ui->leXmlPath->text();
    // The code is taken from m_courses at the combo's position, which matches because both were
    // filled from the same list.
    m_courseCode = m_courses.at(index).getIDKhoaHoc();
    done(ImportCode);
}

void ImportXmlDialog::on_btnCancel_clicked()
{
    reject();
}
