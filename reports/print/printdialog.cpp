/*
 * Shows, prints and exports to PDF one candidate's result sheet with LimeReport, and queues
 * automatic sheets for others to print. setDetail loads the manual template, compares its salted
 * digest and fills the shared variables and the answer table. It then refreshes the preview, and
 * mayPrint later allows printing or PDF export only when both the template and the result check
 * passed. setDetail2 builds a separate ReportEngine per candidate from the automatic template and
 * appends it to m_reportList under m_reportListMutex. It then starts a notifier thread that emits
 * notifyPrintReport with each new index, one per m_printPeriodMs. A receiver can read the engines
 * with getReportList and free one with releaseReport.
 */
#include "reports/print/printdialog.h"

#include "common/constants.h"
#include "lib/report/previewreportwidget.h"
#include "records/jp2image.h"
#include "records/reportinfo.h"
#include "records/safetext.h"
#include "records/utility.h"
#include "reports/print/qrimage.h"
#include "reports/print/sheetintegrity.h"
#include "ui_printdialog.h"

#include <QDebug>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QStandardItemModel>

namespace {

// Read by setDetail for the sheet shown in the preview; AUTO_TEMPLATE_PATH is read by setDetail2
// for the automatic sheets. Both are relative to the working folder.
const QString TEMPLATE_PATH = "reportTemplate/orv04.lrxml";
const QString AUTO_TEMPLATE_PATH = "reportTemplate/orv04_new.lrxml";

// The digests of the two templates shipped in reportTemplate/, worked out
// with templateDigest and this salt: any change to a template needs a new
// value here (the print suite fails until it has one).
const QString TEMPLATE_DIGEST = "d86b98dbb872d0e5d2688a4f578a35a6";
const QString AUTO_TEMPLATE_DIGEST = "5dfded4f68b5591e8deac78996a04dc3";
// Passed to templateDigest for both templates, hashed in before their bytes.
const QByteArray TEMPLATE_DIGEST_SALT =
    "4e7a1c9d0b3f6e2a8d5c1f7b3a9e0d6c2f8b4a1e7c0d5b9f1e6a3c8d5b2f9e0a9d4c7a1f6e0b3d8c0a7f2e5b8c1d6a3e3f9b0c7d5a2e8f1c7d6b4e0a1c8f3a9e";
// The key of the HMAC that signQrText appends to every sheet's QR text, manual and automatic
// alike.
const QByteArray QR_SIGNATURE_KEY = "6d0f3a8c5e2b71d94f0a6c3e8b5d27f1a9";

const QString CANCEL_IMAGE_PATH = ":/images/resources/cancel.png";
// The number of answer fields used: the columns of setDetail's table and the variables Point1 to
// Point10 in setDetail2.
const int ANSWER_COUNT = 10;

// failure: the debug line written when the bytes are no picture.
QImage portraitOf(const QString &avatar, const char *failure)
{
    // When the decoded bytes are not a picture, the image stays null, so the Avatar variable gets
    // an empty image and only the debug line records it.
    QImage image;
    if (!image.loadFromData(readablePhoto(QByteArray::fromBase64(avatar.toLatin1()))))
        qDebug() << failure;
    return image;
}

// The fields of the answer part (before the first "|"), empty ones kept.
QStringList answerFields(const QString &answers)
{
    // Example: "a;b;;c|rest" gives "a", "b", "", "c"; a text with no "|" is split whole.
    return answers.section('|', 0, 0).split(';', Qt::KeepEmptyParts);
}

// What both sheets show: the candidate, the warning over a result not sat or
// altered (the cross over an altered one), and the signed QR code.
void setCommonVariables(LimeReport::IDataSourceManager *data, const ReportInfo &info, const char *portraitFailure)
{
    // A line break in a stored name would be drawn over the next line, an
    // invisible character as an empty box.
    const auto text = [](const QString &value) { return SafeText::shownText(value); };
    data->setReportVariable("ProvinceName", text(info.getProvinceName()));
    data->setReportVariable("Rank", text(info.getRank()));
    data->setReportVariable("OrderNumber", text(info.getOrderNumber()));
    data->setReportVariable("Score", info.getScore());
    data->setReportVariable("Result", Utility::getInstance()->resultLabel(info.getResult()));
    data->setReportVariable("Name", text(info.getName()));
    data->setReportVariable("DateOfBirth", text(info.getDateOfBirth()));
    data->setReportVariable("Id", text(info.getId()));
    data->setReportVariable("Course", text(info.getCourse()));
    // Not drawn: the automatic sheet's file name keeps it when the course
    // name is cut.
    data->setReportVariable("CourseCode", info.getCourseCode());
    data->setReportVariable("ContestOfDate", text(info.getContestDate()));
    data->setReportVariable("Place", text(info.getPlace()));
    data->setReportVariable("Avatar", portraitOf(info.getAvatar(), portraitFailure));

    // A score of -1 wins over the result check: the warning is set and the Score set above is
    // blanked. The altered-result warning and the cross image are only shown for a candidate who
    // sat.
    if (info.getScore() == -1) {
        data->setReportVariable("Warning", MSG_STUDENT_NOT_EXAMINED);
        data->setReportVariable("Score", QString(""));
    } else if (!info.getResultValid()) {
        data->setReportVariable("Warning", MSG_RESULT_CHANGED);
        data->setReportVariable("Cancel", QImage(CANCEL_IMAGE_PATH));
    }
    // The QR code carries the same candidate lines as the sheet plus the signature line, so a
    // reader can check them against the printed values.
    data->setReportVariable("QRCode", makeQrImage(signQrText(resultSheetQrText(info), QR_SIGNATURE_KEY)));
}

} // namespace

// A negative period is raised to 0, so the notifier then announces new sheets without waiting
// between them.
PrintDialog::PrintDialog(QWidget *parent, int printPeriodMs)
    : QDialog(parent), ui(new Ui::PrintDialog), m_preview(nullptr), m_printPeriodMs(qMax(0, printPeriodMs))
{
    ui->setupUi(this);
    // The preview draws m_report, so every later load into m_report shows up in this widget.
    m_preview = m_report.createPreviewWidget();
    ui->verticalLayout->addWidget(m_preview);
}

PrintDialog::~PrintDialog()
{
    // The notifier reads the queue: it goes first.
    m_notifyThread.requestStop();
    m_notifyThread.join();
    // The preview draws from m_report, which is destroyed before the
    // dialog's children.
    delete m_preview;
    delete ui;
    // The dialog owns every queued engine; entries already set to nullptr by releaseReport are
    // deleted as null, which does nothing.
    std::lock_guard<std::mutex> guard(m_reportListMutex);
    qDeleteAll(m_reportList);
    m_reportList.clear();
}

void PrintDialog::setDetail(const ReportInfo &info)
{
    QFile file(TEMPLATE_PATH);
    if (!file.open(QIODevice::ReadOnly)) {
        // With the template missing, nothing is loaded or filled: the preview keeps what it
        // showed, and mayPrint refuses to print.
        m_templateValid = false;
        QMessageBox::warning(this, QString::fromUtf8("Cảnh báo"),
                             QString::fromUtf8("Tập tin mẫu báo cáo không tồn tại"), QMessageBox::Ok);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // The comparison only decides whether printing is allowed: the sheet is loaded and previewed
    // even when the digest differs.
    m_templateValid = templateDigest(TEMPLATE_DIGEST_SALT, bytes) == TEMPLATE_DIGEST;

    // From the bytes just checked, not the file again: a file swapped in
    // between cannot print under the checked digest.
    m_report.loadFromByteArray(bytes);
    LimeReport::IDataSourceManager *data = m_report.dataManager();
    // Reset for each sheet, so a sheet shown after an altered one does not keep its cross.
    // setCommonVariables sets the image again only for an altered result.
    data->setReportVariable("Cancel", 0);
    setCommonVariables(data, info, "PrintDialog::setDetail: Can't load image file");
    // Read by mayPrint: an altered or unsat result can be previewed but not printed or exported.
    m_resultValid = info.getResultValid();

    // One row of ten columns. Fewer fields leave the remaining cells empty, and extra fields are
    // dropped; "1;2;;4" fills columns 0 to 3 with "1", "2", "" and "4".
    QStandardItemModel table(1, ANSWER_COUNT);
    if (!info.getAnswers().isEmpty()) {
        const QStringList fields = answerFields(info.getAnswers());
        for (int i = 0; i < ANSWER_COUNT && i < fields.size(); ++i)
            table.setItem(0, i, new QStandardItem(fields.at(i)));
    }
    data->addModel("result", &table, false);
    // Refreshed while the table model added above still exists.
    m_preview->refreshPages();
}

bool PrintDialog::isTemplateValid()
{
    return m_templateValid;
}

void PrintDialog::setDetail2(ReportInfo *info)
{
    if (!info)
        return;
    QByteArray bytes;
    QFile file(AUTO_TEMPLATE_PATH);
    // A template that cannot be opened leaves the bytes empty; they are digested and compared like
    // any others, and the warning below names it missing or altered.
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        file.close();
    }
    m_autoTemplateValid = templateDigest(TEMPLATE_DIGEST_SALT, bytes) == AUTO_TEMPLATE_DIGEST;

    // A new engine for each call, unlike setDetail's m_report, so sheets queued earlier keep their
    // own variables.
    auto *report = new LimeReport::ReportEngine;
    report->loadFromByteArray(bytes);
    LimeReport::IDataSourceManager *data = report->dataManager();
    setCommonVariables(data, *info, "PrintDialog::setDetail2: Can't load image file");

    QStringList points;
    if (!info->getAnswers().isEmpty()) {
        const QStringList fields = answerFields(info->getAnswers());
        // All or nothing: with fewer than ten fields, all ten points are "0", not only the missing
        // ones. Seven fields give ten "0", and twelve fields give the first ten.
        for (int i = 0; i < ANSWER_COUNT; ++i)
            points << (fields.size() >= ANSWER_COUNT ? fields.at(i) : QString("0"));
    } else {
        // A candidate with no answers gets ten empty points instead of zeros.
        for (int i = 0; i < ANSWER_COUNT; ++i)
            points << QString("");
    }
    for (int i = 0; i < ANSWER_COUNT; ++i)
        data->setReportVariable(QString("Point%1").arg(i + 1), points.at(i));

    // The engine is built and filled before the check, and on a failed check it is deleted without
    // ever being queued.
    if (!m_autoTemplateValid) {
        qDebug() << "PrintDialog::setDetail2: Don't print report because template file was changed!";
        qWarning() << "PrintDialog::setDetail2: automatic result sheets are not printed: the template"
                   << AUTO_TEMPLATE_PATH << "is missing or altered";
        delete report;
        return;
    }
    {
        // Appended under the lock because the notifier thread reads the list's size concurrently.
        std::lock_guard<std::mutex> guard(m_reportListMutex);
        m_reportList.append(report);
    }
    // Only the first queued sheet starts the notifier; later ones are picked up by its loop.
    if (!m_notifyThread.isStarted())
        startPrintNotifyThread();
}

QList<LimeReport::ReportEngine *> PrintDialog::getReportList()
{
    std::lock_guard<std::mutex> guard(m_reportListMutex);
    return m_reportList;
}

void PrintDialog::startPrintNotifyThread()
{
    if (m_notifyThread.isStarted())
        return;
    // The loop reads this dialog's members, so it is stopped and joined in the destructor before
    // anything it reads is freed.
    if (!m_notifyThread.start([this] { printNotifyLoop(); }))
        qWarning() << "PrintDialog::startPrintNotifyThread: the print notifier did not start;"
                      " automatic result sheets are not printed";
}

// The entry is set to nullptr instead of being removed, so indices the notifier already emitted or
// will emit still point at the same sheets. An index out of range is ignored.
void PrintDialog::releaseReport(int index)
{
    std::lock_guard<std::mutex> guard(m_reportListMutex);
    if (index < 0 || index >= m_reportList.size())
        return;
    delete m_reportList.at(index);
    m_reportList[index] = nullptr;
}

// i is the next index to announce. Each pass announces at most one new sheet, then waits
// m_printPeriodMs or until a stop is asked. With three sheets queued and 500 ms, indices 0, 1 and
// 2 go out about 500 ms apart, and later appends follow in order.
void PrintDialog::printNotifyLoop()
{
    int i = 0;
    while (!m_notifyThread.stopRequested()) {
        int count = 0;
        {
            std::lock_guard<std::mutex> guard(m_reportListMutex);
            count = m_reportList.size();
        }
        if (i < count) {
            // Emitted from the notifier thread; with Qt's default connection, a receiver living in
            // the GUI thread gets it queued.
            emit notifyPrintReport(i);
            ++i;
        }
        // A stop asked during the wait ends the loop at once instead of after a whole period.
        if (m_notifyThread.waitForStop(m_printPeriodMs))
            break;
    }
}

// The template check comes first, so a sheet that fails both checks shows only the template
// warning.
bool PrintDialog::mayPrint()
{
    if (!m_templateValid) {
        QMessageBox::warning(this, QString::fromUtf8("Cảnh báo"),
                             QString::fromUtf8("Không in báo cáo do tập tin mẫu báo cáo đã bị thay đổi!!!"),
                             QMessageBox::Ok);
        return false;
    }
    if (!m_resultValid) {
        QMessageBox::warning(
            this, QString::fromUtf8("Cảnh báo"),
            QString::fromUtf8("Không in báo cáo do thí sinh chưa thi hoặc kết quả thi đã bị can thiệp!!!"),
            QMessageBox::Ok);
        return false;
    }
    return true;
}

void PrintDialog::on_pbPrint_clicked()
{
    if (mayPrint())
        m_preview->print();
}

void PrintDialog::on_pbToPdf_clicked()
{
    if (mayPrint())
        m_preview->printToPDF();
}

void PrintDialog::on_pbClose_clicked()
{
    // The dialog is hidden, not closed or deleted, so the same instance and its queued sheets stay
    // in place after printClose.
    hide();
    emit printClose();
}
