/*
 * Routes the main window's import and export actions to the business controller and reports each
 * outcome in the one shared notice box. The dialogs are made once in the constructor and reused
 * for every later call. An XML import parses the file into m_xmlDocument, which confirmImportXml
 * later stores again, so a parse must come before any confirm. Each export turns a position in the
 * export dialog into a course code through the controller's full course list. It watches the
 * database while the report is built, and on failure adds a reason from exportFailureReason. A
 * successful import reads the course manager's list again and emits courseListChanged.
 */
#include "ui/mainwindow/importsandexports.h"

#include "connection/mysqlconnection.h"
#include "connection/sqlfailurewatch.h"
#include "records/coursefilenames.h"
#include "reports/exports/xlsxhandler.h"
#include "reports/exports/xmlutility.h"
#include "server/business/businesscontroller.h"
#include "ui/customerbox.h"
#include "ui/exportstudentsdialog.h"
#include "ui/importagaindialog.h"
#include "ui/importinfosdialog.h"
#include "ui/importxmldialog.h"
#include "ui/mainwindow/exportfailurereason.h"
#include "ui/managecoursedialog.h"
#include "ui/manageprovincedialog.h"
#include "ui/manageunitdialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextStream>
#include <QUrl>

ImportsAndExports::ImportsAndExports(QWidget *window, BusinessController *businessController, CustomerBox &notice)
    : m_window(window), m_businessController(businessController), m_notice(notice)
{
    m_exportStudentsDialog = new ExportStudentsDialog(window);
    m_importAgainDialog = new ImportAgainDialog(window);
    m_importInfosDialog = new ImportInfosDialog(window);
    m_importXmlDialog = new ImportXmlDialog(window);
    m_manageCourseDialog = new ManageCourseDialog(window);
    m_manageProvinceDialog = new ManageProvinceDialog(window);
    m_manageUnitDialog = new ManageUnitDialog(window);

    // The controller's notices of courses, councils and units read from the database go straight
    // to their manager dialogs, so those lists update without passing through this class.
    connect(m_businessController, &BusinessController::notifyImportCourseFromDb, m_manageCourseDialog,
            &ManageCourseDialog::onInsertCouserFromDB);
    connect(m_businessController, &BusinessController::notifyImportProvinceFromDb, m_manageProvinceDialog,
            &ManageProvinceDialog::onInsertProvinceFromDB);
    connect(m_businessController, &BusinessController::notifyImportUnitFromDb, m_manageUnitDialog,
            &ManageUnitDialog::onInsertUnitFromDB);
}

// The same notice box serves every message here: a new notice replaces the title and content of
// one still on screen, and it is made modal each time.
void ImportsAndExports::showNotice(const QString &title, const QString &content)
{
    m_notice.setTitle(title);
    m_notice.setContent(content);
    m_notice.setModal(true);
    m_notice.show();
}

// ------------------------------------------------ course, council and unit lists

void ImportsAndExports::showCourseManager()
{
    m_manageCourseDialog->showDialog();
}

void ImportsAndExports::showProvinceManager()
{
    m_manageProvinceDialog->showDialog();
}

void ImportsAndExports::showUnitManager()
{
    m_manageUnitDialog->showDialog();
}

// ------------------------------------------------------------------ imports

void ImportsAndExports::afterImport(const QPair<int, int> &result, const QString &courseId)
{
    // The pair is shown as stored over total, so a result of (48, 50) for course K12 reads "48/50"
    // followed by the code.
    showNotice(QStringLiteral("Thông tin"),
               QStringLiteral("Đã nhập thành công %1/%2 học viên của khóa thi ")
                       .arg(result.first)
                       .arg(result.second)
                   + courseId);
    // The course list is read again in place: the course manager's table is
    // reset around it, so no view keeps a deleted course.
    m_manageCourseDialog->refreshCourseList();
    emit courseListChanged();
}

void ImportsAndExports::showAuxiliaryCourses(const QString &shownCourse)
{
    const QList<Course *> courses = m_businessController->getAuxiliaryCourses();
    MySqlConnection *mainDb = m_businessController->getMySqlConnection();
    QList<const Course *> listed;
    QList<bool> imported;
    // Every course is listed, imported or not, so the dialog's positions stay those of the
    // controller's list; importAuxiliaryCourse relies on that when it indexes the cached list.
    for (const Course *course : courses) {
        // One read of the main database per auxiliary course.
        const Course stored = mainDb->getCourse(course->getIDKhoaHoc());
        // Only a course that is there counts: an absent one reads empty.
        listed << course;
        // A course stored under the same code but with another name counts as not imported.
        imported << (!stored.getIDKhoaHoc().isEmpty() && stored.getTenKhoaHoc() == course->getTenKhoaHoc());
    }
    m_importInfosDialog->setCourses(listed, imported);
    // A course the window shows is one already imported: confirming without
    // looking imports nothing rather than the list's first course.
    m_importInfosDialog->standOnCourse(shownCourse);
    m_importInfosDialog->setModal(true);
    m_importInfosDialog->show();
}

void ImportsAndExports::importAuxiliaryCourse(int index)
{
    // The list the import dialog showed; an index outside it chooses nothing.
    const QList<Course *> courses = m_businessController->getCachedAuxiliaryCourses();
    if (index < 0 || index >= courses.size())
        return;
    const QString courseId = courses.at(index)->getIDKhoaHoc();
    const QPair<int, int> result = m_businessController->importCourseFromAuxiliaryDb(courseId);
    // A first value of -1 means the course already exists; nothing is refreshed and
    // courseListChanged is not emitted.
    if (result.first == -1) {
        showNotice(QStringLiteral("Lỗi"), QStringLiteral("Không thể import. Khoá thi ") + courseId
                                              + QStringLiteral(" đã tồn tại trong CSDL mô phỏng"));
        return;
    }
    afterImport(result, courseId);
}

void ImportsAndExports::showXmlImport(const QString &shownCourse)
{
    m_importXmlDialog->showDialog(shownCourse);
}

void ImportsAndExports::forgetChosenCourses()
{
    m_importInfosDialog->forgetChosenCourse();
    m_importXmlDialog->forgetChosenCourse();
    m_exportStudentsDialog->forgetChosenCourse();
}

void ImportsAndExports::importXmlResult(int result)
{
    // Any other way of closing the dialog, such as cancelling, imports nothing.
    if (result != ImportXmlDialog::ImportCode)
        return;
    importCourseFromXml(m_importXmlDialog->getCourseCode(), m_importXmlDialog->getXmlPath());
}

void ImportsAndExports::importCourseFromXml(const QString &courseId, const QString &filePath)
{
    QFile file(filePath);
    // A file that cannot be opened ends the import silently, with no notice.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString error;
    int line = 0;
    int column = 0;
    // Cleared first, so the document holds nothing from an earlier list even if this parse stops
    // partway.
    m_xmlDocument = QDomDocument();
    const bool parsed = m_xmlDocument.setContent(&file, &error, &line, &column);
    file.close();
    if (!parsed) {
        // Nothing of a list that does not parse is imported.
        m_xmlDocument = QDomDocument();
        qDebug() << "Candidate list" << filePath << "is not valid XML: line" << line << "column"
                      << column << error;
        showNotice(QStringLiteral("Cảnh báo"),
                   QStringLiteral("Tập tin XML không hợp lệ (dòng %1): ").arg(line) + error);
        return;
    }
    // Only the first registration's codes are checked: if that candidate is already in the course,
    // the whole list is refused, and the parsed document stays in m_xmlDocument for
    // confirmImportXml.
    const QPair<QString, QString> first = XmlUtility::getInstance()->getFirstRegistrationCodes(m_xmlDocument);
    if (m_businessController->isStudentInCourse(courseId, first.first, first.second)) {
        showNotice(QStringLiteral("Cảnh báo"), QStringLiteral("Dữ liệu đã có trong khóa học."));
        return;
    }
    afterImport(m_businessController->importCandidatesXml(m_xmlDocument, courseId), courseId);
}

void ImportsAndExports::confirmImportXml()
{
    // Uses whatever m_xmlDocument holds: the list from the last parse that succeeded, or an empty
    // document after one that failed.
    const QString courseId = m_importAgainDialog->getCourseCode();
    afterImport(m_businessController->importCandidatesXml(m_xmlDocument, courseId), courseId);
}

void ImportsAndExports::updateTheoryResults()
{
    // The count is the controller's return value; the message box blocks until the operator
    // presses OK.
    const int updated = m_businessController->updateResultOfFriendDB();
    QMessageBox::information(
        m_window, QStringLiteral("Thông báo"),
        QStringLiteral("Có %1 học viên được cập nhật kết quả thi lý thuyết").arg(updated), QMessageBox::Ok);
}

void ImportsAndExports::reloadCourse(const QString &courseId)
{
    m_businessController->loadStudentsOfCourse(courseId);
}

// ------------------------------------------------------------------ exports

void ImportsAndExports::setExportCourses(const QList<Course *> &courses)
{
    m_exportStudentsDialog->setCourses(courses);
}

void ImportsAndExports::showExportDialog(int mode, const QString &shownCourse)
{
    m_exportStudentsDialog->setMode(mode);
    m_exportStudentsDialog->standOnCourse(shownCourse);
    m_exportStudentsDialog->setModal(true);
    m_exportStudentsDialog->show();
}

QString ImportsAndExports::exportCourseIdAt(int index)
{
    const QList<Course *> *courses = m_businessController->getAllCourses();
    // A position of -1 or one past the end gives an empty code, which every caller takes to mean
    // no choice.
    if (index < 0 || index >= courses->size())
        return QString();
    return courses->at(index)->getIDKhoaHoc();
}

void ImportsAndExports::exportExcelReport(int index, bool (BusinessController::*report)(const QString &),
                                          int kind, const QString &what)
{
    // The export dialog's positions are those of the course list; one
    // outside it chooses nothing.
    const QString courseId = exportCourseIdAt(index);
    if (courseId.isEmpty())
        return;
    // Made before the report runs and read after it, so it covers the report's own queries.
    const SqlFailureWatch watch;
    const bool saved = (m_businessController->*report)(courseId);
    QString content = QStringLiteral("Xuất danh sách ") + what
        + (saved ? QStringLiteral(" thành công") : QStringLiteral(" thất bại"));
    if (!saved) {
        const bool unreachable = watch.unreachable();
        // Not asked again of a database that could not be reached.
        const CourseFileNames names = unreachable ? CourseFileNames() : m_businessController->getCourseFileNames();
        // Kind -1 names the summary file; 0, 1 and 2 name the classified file of that type, so the
        // name shown matches the one the report would have written.
        const QString file = kind == SUMMARY_REPORT ? XlsxHandler::summaryFileName(names, courseId)
                                                    : XlsxHandler::classifiedFileName(names, courseId, kind);
        // The absolute path in native separators, so the operator can find the folder named in the
        // message.
        content += QStringLiteral(": ") + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
        appendReason(&content, file, unreachable);
    }
    showNotice(QStringLiteral("Thông tin"), content);
}

void ImportsAndExports::exportCourseExcel(int index)
{
    exportExcelReport(index, &BusinessController::exportExcel, SUMMARY_REPORT, QStringLiteral("khóa học"));
}

void ImportsAndExports::exportPassedExcel(int index)
{
    exportExcelReport(index, &BusinessController::exportPassedStudentsExcel, 1,
                      QStringLiteral("thí sinh ĐẠT của khóa học"));
}

void ImportsAndExports::exportFailedExcel(int index)
{
    exportExcelReport(index, &BusinessController::exportFailedStudentsExcel, 0,
                      QStringLiteral("thí sinh TRƯỢT của khóa học"));
}

void ImportsAndExports::exportAbsentExcel(int index)
{
    exportExcelReport(index, &BusinessController::exportAbsentStudentsExcel, 2,
                      QStringLiteral("thí sinh VẮNG của khóa học"));
}

void ImportsAndExports::exportXml(int index)
{
    exportXmlForm(index, false);
}

void ImportsAndExports::exportKQSHMPXml(int index)
{
    exportXmlForm(index, true);
}

void ImportsAndExports::exportXmlForm(int index, bool secondForm)
{
    const QString courseId = exportCourseIdAt(index);
    if (courseId.isEmpty())
        return;
    const QString xmlSuffix = QStringLiteral(".xml");
    // The code as a file name of its own, whole with its suffix: a dot in
    // the code ("K12.2026") would keep the dialog from adding one.
    const QString proposed = m_businessController->getCourseFileNames().byCode(
        courseId, (secondForm ? QStringLiteral("_KQSHMP") : QString()) + xmlSuffix);
    QFileDialog dialog(nullptr, QStringLiteral("Save Xml"), proposed, QStringLiteral("Xml files (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name given without a suffix gets ".xml", before the dialog asks
    // about replacing a file of that name.
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    QString path;
    // A cancelled dialog leaves the path empty; that is only logged, and no notice is shown.
    if (dialog.exec() == QDialog::Accepted)
        path = dialog.selectedFiles().value(0);
    if (path.isEmpty()) {
        qDebug() << "Error saving XML file.";
        return;
    }
    // A name with a suffix of its own ("K12.2026"), or whatever the
    // platform's dialog did with the default one: the dialog asked about
    // replacing another name than the one written.
    if (!path.endsWith(xmlSuffix, Qt::CaseInsensitive)) {
        // For example, "K12.2026" is written as "K12.2026.xml", and only that name is the subject
        // of the replace question.
        path += xmlSuffix;
        if (QFileInfo::exists(path) && !mayReplace(path)) {
            qDebug() << "Error saving XML file." << path << "not replaced";
            return;
        }
    }
    // A course that cannot be read gives no form: an existing file stays as
    // it was rather than become a form without candidates.
    const SqlFailureWatch watch;
    bool failed = false;
    // The controller sets failed when the course cannot be read; the watch then tells whether the
    // database itself was unreachable.
    const QDomDocument document = secondForm ? m_businessController->exportKQSHMPXml(courseId, &failed)
                                             : m_businessController->exportXml(courseId, &failed);
    if (failed) {
        qWarning() << "Error saving XML file." << path << "the course could not be read";
        showXmlFailure(path, watch.unreachable());
        return;
    }
    // Written beside the target and put in its place whole, so a failed
    // write leaves no half file and never replaces an older one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug() << "Error saving XML file." << path << file.errorString();
        // Passed false because the database was already read; the reason comes only from the
        // folder and the disk.
        showXmlFailure(path, false);
        return;
    }
    QTextStream stream(&file);
    // The XML is written as UTF-8 whatever the platform's locale.
    stream.setCodec("utf-8");
    // Indented one space per nesting level.
    document.save(stream, 1);
    stream.flush();
    // Taken before the commit, for the log and for opening the file afterwards.
    const QString written = QFileInfo(path).absoluteFilePath();
    // A stream error skips the commit; an uncommitted QSaveFile discards its temporary file, so
    // the target keeps its old content.
    if (stream.status() != QTextStream::Ok || !file.commit()) {
        qDebug() << "Error saving XML file." << written << file.errorString();
        showXmlFailure(path, false);
        return;
    }
    showNotice(QStringLiteral("Cảnh báo"), QStringLiteral("Export thành công."));
    // Opens the written form in the desktop's default application for XML files.
    QDesktopServices::openUrl(QUrl::fromLocalFile(written));
}

bool ImportsAndExports::mayReplace(const QString &path)
{
    // The question the save dialog asks, in its words.
    const QString question =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(QFileInfo(path).fileName());
    // No is the default button, so pressing Enter keeps the existing file.
    return QMessageBox::warning(m_window, QStringLiteral("Save Xml"), question, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No)
        == QMessageBox::Yes;
}

void ImportsAndExports::appendReason(QString *content, const QString &path, bool databaseUnreachable)
{
    const QString reason = exportFailureReason(path, databaseUnreachable);
    // When no cause can be found the message stays as it was, with no empty line added.
    if (!reason.isEmpty())
        *content += QLatin1Char('\n') + reason;
}

void ImportsAndExports::showXmlFailure(const QString &path, bool databaseUnreachable)
{
    // The base message; a reason, when one is known, follows on its own line.
    QString content = QStringLiteral("Export thất bại.");
    appendReason(&content, path, databaseUnreachable);
    showNotice(QStringLiteral("Cảnh báo"), content);
}
