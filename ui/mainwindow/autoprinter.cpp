/*
 * Prints or writes to PDF the result sheets that a PrintDialog holds, one slot at a time by index,
 * and warns the operator about failures. The constructor builds the dialog with the print period.
 * start() runs the dialog's notify thread only when the controller's auto-print setting is
 * positive. printReport either writes the sheet under PDF_FOLDER or sends it to a printer,
 * depending on that setting, and then releases the slot. tell shows one notice per kind of failure
 * until a success clears both flags.
 */
#include "ui/mainwindow/autoprinter.h"

#include "common/constants.h"
#include "lib/report/reportengine.h"
#include "records/reportinfo.h"
#include "reports/print/printdialog.h"
#include "server/business/businesscontroller.h"
#include "server/business/businesscontrollerclient.h"
#include "ui/autopdffilename.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
// The run mode that writes the sheets to PDF_FOLDER instead of printing.
const int PDF_MODE = 2;
} // namespace

// The dialog gets no parent widget; printPeriodMs is passed straight to it.
AutoPrinter::AutoPrinter(BusinessController *businessController,
                         BusinessControllerClient *businessControllerClient, int printPeriodMs)
    : m_businessController(businessController), m_businessControllerClient(businessControllerClient),
      m_dialog(new PrintDialog(nullptr, printPeriodMs))
{
}

AutoPrinter::~AutoPrinter() = default;

void AutoPrinter::start()
{
    // Any positive setting, PDF_MODE included, starts the thread; zero or a negative value leaves
    // automatic output off.
    if (m_businessController->getAutoPrint() > 0)
        m_dialog->startPrintNotifyThread();
}

void AutoPrinter::clearPdfFolder()
{
    const QDir folder(PDF_FOLDER);
    if (!folder.exists())
        return;
    // The pattern "*.*" with QDir::Files matches only plain files in the folder itself whose names
    // contain a dot; subfolders are left alone, and a failed removal is ignored.
    const QStringList files = folder.entryList({"*.*"}, QDir::Files, QDir::NoSort);
    for (const QString &name : files)
        QFile::remove(PDF_FOLDER + "/" + name);
}

void AutoPrinter::updateReport(quint64 idClient, int id, const QString &contestCode)
{
    // The unique_ptr deletes the fetched report when this method returns; a null result leaves the
    // dialog as it was.
    std::unique_ptr<ReportInfo> report(m_businessControllerClient->getReportInfo(idClient, id, contestCode));
    if (report)
        m_dialog->setDetail2(report.get());
}

bool AutoPrinter::printReport(int index)
{
    // An index out of range or a slot holding null returns false without telling or releasing
    // anything.
    const QList<LimeReport::ReportEngine *> reports = m_dialog->getReportList();
    // A released sheet's slot stays, empty.
    LimeReport::ReportEngine *report = index >= 0 && index < reports.size() ? reports.at(index) : nullptr;
    if (!report)
        return false;
    // The warnings keep the wording the logs have always had.
    Failure failure = NoFailure;
    QString content;
    // Only the setting equal to PDF_MODE writes files; every other value prints.
    if (m_businessController->getAutoPrint() == PDF_MODE) {
        if (!QDir(PDF_FOLDER).exists())
            QDir().mkpath(PDF_FOLDER);
        bool converted = false;
        // When OrderNumber does not convert (for example an empty variable), no file is written
        // and failure stays NoFailure, so the sheet is released and the told flags are reset as on
        // success. "007" converts to 7.
        const int orderNumber = report->dataManager()->variable("OrderNumber").toInt(&converted);
        const QString course = report->dataManager()->variable("Course").toString();
        const QString courseCode = report->dataManager()->variable("CourseCode").toString();
        if (converted) {
            const QString fileName =
                autoPdfFileName(m_businessController->getCourseFileNames(), course, courseCode, orderNumber);
            if (!report->printToPDF(fileName)) {
                qWarning() << "MainWindow::onPrintReport: the result sheet could not be written to" << fileName;
                failure = FileFailure;
                // The notice shows the absolute path with the platform's separators, so the
                // operator can find the file.
                content = QStringLiteral("Không ghi được phiếu kết quả vào tệp %1.")
                              .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
            }
        }
    } else {
        QPrinter printer{QPrinterInfo()};
        if (!report->printReport(&printer)) {
            const QString name = printer.printerName();
            qWarning() << "MainWindow::onPrintReport: the result sheet could not be printed on the printer"
                       << (name.isEmpty() ? QString("(no default printer)") : name);
            failure = PrinterFailure;
            content = name.isEmpty() ? QStringLiteral("Không in được phiếu kết quả: máy này không có máy in mặc định.")
                                     : QStringLiteral("Không in được phiếu kết quả trên máy in %1.").arg(name);
        }
    }
    // Called on every outcome so that a success resets both told flags.
    tell(failure, content);
    // Announced once only: the sheet is not needed any more.
    m_dialog->releaseReport(index);
    // True whenever the slot held a sheet, whether or not the output succeeded.
    return true;
}

void AutoPrinter::tell(Failure failure, const QString &content)
{
    if (failure == NoFailure) {
        m_toldFile = false;
        m_toldPrinter = false;
        return;
    }
    // The reference picks which flag to test and set. Two file failures in a row show one notice;
    // a success in between makes the second show too. File and printer flags are independent.
    bool &toldBefore = failure == FileFailure ? m_toldFile : m_toldPrinter;
    if (toldBefore)
        return;
    toldBefore = true;
    m_failureNotice.setTitle(QStringLiteral("Cảnh báo"));
    m_failureNotice.setContent(content + QStringLiteral(" Phiếu vẫn in được bằng \"In kết quả\" trong bảng thí sinh."));
    m_failureNotice.show();
}
