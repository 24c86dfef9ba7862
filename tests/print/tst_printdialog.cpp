// The printing dialog: template checks, refusals, the sheet's contents
// (read back from its PDF with poppler) and its QR code (decoded from the
// rendered page), for the interactive and the automatic sheet.
#include "common/constants.h"
#include "lib/report/reportengine.h"
#include "lib/report/reporttemplate.h"
#include "records/reportinfo.h"
#include "reports/print/printdialog.h"
#include "reports/print/sheetintegrity.h"
#include "tests/support/imagefile.h"
#include "tests/support/jp2file.h"
#include "tests/support/modalanswer.h"
#include "tests/support/sheetfolder.h"
#include "tests/support/sheettools.h"
#include "tests/support/testmain.h"

#include <FreeImage.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

namespace {

const QByteArray KEY = "6d0f3a8c5e2b71d94f0a6c3e8b5d27f1a9";

// Base64 of a 120×160 JPEG filled with one colour, in the form ReportInfo::setAvatar takes;
// portrait_data expects the sheet's Avatar image back at exactly this size.
QString jpegPortrait()
{
    return QString::fromLatin1(ImageFile::filled(120, 160, QColor(90, 130, 190), "JPG").toBase64());
}

// A JPEG 2000 file, as some centres' cameras store portraits.
QString jp2Portrait()
{
    // On an allocation failure this returns a null string, and the avatar is then treated as no
    // picture.
    FIBITMAP *bitmap = FreeImage_Allocate(60, 80, 24);
    if (!bitmap)
        return QString();
    // FreeImage's RGBQUAD lists blue, green, red and then a reserved byte, so the fill is blue
    // 200, green 120 and red 60.
    RGBQUAD blue = {200, 120, 60, 0};
    FreeImage_FillBackground(bitmap, &blue);
    const QByteArray bytes = jp2File(bitmap);
    // The bytes are already encoded by jp2File, so the bitmap is freed here before they are
    // returned.
    FreeImage_Unload(bitmap);
    return QString::fromLatin1(bytes.toBase64());
}

// A complete candidate whose result text follows the score with a pass mark of 35: 42 gives "DAT",
// while 20 and -1 give "KHONG DAT". resultValid is stored as given, so rows can pair a valid score
// with a changed result or a missing exam with an accepted one.
ReportInfo candidate(int score = 42, bool resultValid = true)
{
    ReportInfo info;
    info.setProvinceName(QString::fromUtf8("SỞ GIAO THÔNG VẬN TẢI ĐỒNG NAI"));
    info.setName(QString::fromUtf8("Phạm Thị Ngọc Hường"));
    info.setDateOfBirth("01.02.1990");
    info.setId("079090001234");
    info.setRank("B2");
    info.setOrderNumber("17");
    info.setScore(score);
    info.setResult(score >= 35 ? "DAT" : "KHONG DAT");
    info.setCourse("K05");
    info.setContestDate("10.12.2026");
    info.setPlace(QString::fromUtf8("Trung tâm sát hạch Quyết Thắng"));
    // Ten fields before the bar and a second part after it; answerCells and automaticVariables
    // replace this string to test how the sheet splits it.
    info.setAnswers("5;4;5;3;5;4;5;5;4;2|1;2");
    info.setResultValid(resultValid);
    info.setAttemptCount(1);
    return info;
}

// A course or candidate name of `count` characters, as centres write them.
QString longName(int count)
{
    // The phrase repeats until `count` characters are reached and is then cut. For 43 the result
    // is the phrase's first 43 characters with the last one set to 'x'. `count` must be at least
    // 1, because the last index is written.
    const QString words = QString::fromUtf8("Khóa sát hạch lái xe ô tô hạng B2 tại Trung tâm sát hạch Quyết Thắng "
                                            "ngày mười tháng mười hai năm hai nghìn không trăm hai mươi sáu đợt ");
    QString name;
    while (name.size() < count)
        name += words;
    name.truncate(count);
    // No space at the end: it would not be part of a stored name.
    name[count - 1] = QLatin1Char('x');
    return name;
}

QString withoutSpaces(QString text)
{
    // Every whitespace character is dropped, so a name can be found in the PDF text however the
    // sheet broke it across lines.
    return text.remove(QRegularExpression("\\s"));
}

// Finds the button by its objectName, such as "pbToPdf", "pbPrint" or "pbClose".
QPushButton *button(PrintDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(name);
}

// Answers the next modal window for as long as it lives and writes down what
// it was: "box: <title> / <text>" for a message box (answered Ok), "file
// dialog" for a file dialog (given `saveAs`, or cancelled when that is
// empty), else the window's class name (cancelled).
std::unique_ptr<ModalAnswer> answerNext(QString *seen, const QString &saveAs = QString())
{
    // With NoTimeout, every modal window that opens while the returned object lives is answered;
    // callers keep it in a block with `seen`, so each click gets a fresh answer and `seen`
    // outlives it.
    return ModalAnswer::of<QWidget>(
        [seen, saveAs](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                *seen = "box: " + box->windowTitle() + " / " + box->text();
                // Pressing Ok ends the box's event loop, so the click that raised it returns and
                // the test can go on.
                ModalAnswer::press(QMessageBox::Ok)(box);
            } else if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                *seen = "file dialog";
                if (saveAs.isEmpty()) {
                    // A rejected file dialog writes no PDF, so exportPdf returns a null string.
                    files->reject();
                } else {
                    // The chosen path is selected before accepting, so the dialog writes the PDF
                    // to `path`.
                    files->selectFile(saveAs);
                    static_cast<QDialog *>(files)->accept(); // QFileDialog::accept is protected
                }
            } else {
                *seen = modal->metaObject()->className();
                // Any other modal, such as the QPrintDialog in validity, is rejected so nothing
                // reaches a printer; a window that is no dialog is closed instead.
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        },
        ModalAnswer::NoTimeout);
}

} // namespace

// Most slots first build a SheetFolder and check it, then a PrintDialog. Without a second argument
// the dialog takes the interactive path through setDetail and its buttons. With a period it takes
// the automatic path through setDetail2, which queues engines in getReportList.
class TestPrintDialog : public QObject
{
    Q_OBJECT

private:
    // The text of the interactive sheet, written through the Pdf button and
    // its file dialog; null when no PDF came out.
    QString exportPdf(PrintDialog &dialog, const QString &path, bool layout = false)
    {
        // The old file is removed first, so the existence check below sees only what this click
        // wrote.
        QFile::remove(path);
        QString seen;
        std::unique_ptr<ModalAnswer> answer = answerNext(&seen, path);
        button(dialog, "pbToPdf")->click();
        // The result is null when a refusal box came up instead of the file dialog (seen then
        // starts with "box: ") or when no file was written.
        if (seen != "file dialog" || !QFile::exists(path))
            return QString();
        return SheetTools::pdfText(path, layout);
    }

private slots:
    // onFill names the window expected while setDetail runs, with empty meaning none. onPdf and
    // onPrint name the windows the two buttons raise. Either the file or print dialog appears,
    // which means allowed, or a refusal box.
    void validity_data()
    {
        QTest::addColumn<QString>("templateState");
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("resultValid");
        QTest::addColumn<bool>("templateValid");
        QTest::addColumn<QString>("onFill");
        QTest::addColumn<QString>("onPdf");
        QTest::addColumn<QString>("onPrint");

        const QString templateChanged =
            QString::fromUtf8("box: Cảnh báo / Không in báo cáo do tập tin mẫu báo cáo đã bị thay đổi!!!");
        const QString resultRefused = QString::fromUtf8(
            "box: Cảnh báo / Không in báo cáo do thí sinh chưa thi hoặc kết quả thi đã bị can thiệp!!!");
        const QString allowedPdf = "file dialog";
        const QString allowedPrint = "QPrintDialog";

        QTest::newRow("valid result") << "shipped" << 42 << true << true << "" << allowedPdf << allowedPrint;
        QTest::newRow("not examined") << "shipped" << -1 << false << true << "" << resultRefused << resultRefused;
        // Against the row above, only resultValid differs; the score of -1 stays. So the
        // resultValid flag alone decides the refusal, as the "checksum changed" row with a score
        // of 42 confirms.
        QTest::newRow("not examined, caller allows it")
            << "shipped" << -1 << true << true << "" << allowedPdf << allowedPrint;
        QTest::newRow("checksum changed") << "shipped" << 42 << false << true << "" << resultRefused << resultRefused;
        QTest::newRow("template altered by one byte")
            << "altered" << 42 << true << false << "" << templateChanged << templateChanged;
        // A changed template is reported even when the result is changed too: the template check
        // wins.
        QTest::newRow("template altered, result changed too")
            << "altered" << 42 << false << false << "" << templateChanged << templateChanged;
        // A missing template raises its own box while filling; afterwards both buttons give the
        // same refusal as an altered one.
        QTest::newRow("template missing")
            << "missing" << 42 << true << false
            << QString::fromUtf8("box: Cảnh báo / Tập tin mẫu báo cáo không tồn tại") << templateChanged
            << templateChanged;
    }
    void validity()
    {
        QFETCH(QString, templateState);
        QFETCH(int, score);
        QFETCH(bool, resultValid);
        QFETCH(bool, templateValid);
        QFETCH(QString, onFill);
        QFETCH(QString, onPdf);
        QFETCH(QString, onPrint);

        SheetFolder folder;
        QVERIFY(folder.isValid());
        // The template is changed before the dialog is built, so the dialog's first load already
        // sees it.
        if (templateState == "altered")
            QVERIFY(folder.alterTemplate("orv04.lrxml"));
        else if (templateState == "missing")
            QVERIFY(folder.removeTemplate("orv04.lrxml"));

        PrintDialog dialog;
        // Right after construction the flag reads valid even for an altered or missing template.
        // The comparison after setDetail shows that filling in the sheet is what checks the
        // template.
        QVERIFY(dialog.isTemplateValid());
        {
            QString seen;
            // This answer ends with its block, so a box left over from filling cannot be taken as
            // the Pdf button's window.
            std::unique_ptr<ModalAnswer> answer = answerNext(&seen);
            dialog.setDetail(candidate(score, resultValid));
            QCOMPARE(seen, onFill);
        }
        QCOMPARE(dialog.isTemplateValid(), templateValid);
        {
            QString seen;
            std::unique_ptr<ModalAnswer> answer = answerNext(&seen);
            button(dialog, "pbToPdf")->click();
            QCOMPARE(seen, onPdf);
        }
        {
            QString seen;
            std::unique_ptr<ModalAnswer> answer = answerNext(&seen);
            // When printing is allowed, the QPrintDialog opens and is rejected by answerNext.
            button(dialog, "pbPrint")->click();
            QCOMPARE(seen, onPrint);
        }
    }

    // The templates as shipped: the code wide enough to scan from paper, the
    // stamp drawn last, over the result.
    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("interactive") << "orv04.lrxml";
        QTest::newRow("automatic") << "orv04_new.lrxml";
    }
    void shippedTemplates()
    {
        QFETCH(QString, name);
        // The templates are read from the source tree through ORV_SOURCE_DIR, not from the
        // SheetFolder copy, so the shipped files themselves are checked.
        QFile file(QString(ORV_SOURCE_DIR) + "/reportTemplate/" + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        LimeReport::ReportTemplate sheet;
        QVERIFY2(sheet.parse(file.readAll()), qPrintable(sheet.errorString()));
        // The page is A4 in millimetres, so the 35 below means at least 35 mm for each side of the
        // code.
        QCOMPARE(sheet.pageSize(), QSizeF(210, 297));
        QRectF qr, result;
        for (const LimeReport::ReportItem &item : sheet.items()) {
            if (item.type == LimeReport::ReportItem::Image && item.variable == "QRCode")
                qr = item.rect;
            if (item.type == LimeReport::ReportItem::Text && item.text == "$V{Result}")
                result = item.rect;
        }
        // If no QRCode image item is found, qr stays an empty rectangle and this check fails.
        QVERIFY(qr.width() >= 35 && qr.height() >= 35);
        // The exam date has an item of its own, under the course's and apart
        // from it, with room for its line on any device.
        QRectF course, date;
        for (const LimeReport::ReportItem &item : sheet.items()) {
            if (item.type == LimeReport::ReportItem::Text && item.text.contains("$V{Course}"))
                course = item.rect;
            if (item.type == LimeReport::ReportItem::Text && item.text.contains("$V{ContestOfDate}")) {
                QCOMPARE(item.text, QString::fromUtf8("Ngày sát hạch: $V{ContestOfDate}"));
                date = item.rect;
            }
        }
        QVERIFY(!course.isEmpty() && !date.isEmpty());
        // The date's item must start at or below the bottom of the course's item, so their lines
        // never overlap.
        QVERIFY(course.bottom() <= date.top());
        QVERIFY(date.height() >= 4.5);
        // Items are taken in list order. The Cancel image must come last and overlap the result's
        // rectangle. If no $V{Result} item exists, `result` stays empty, intersects is false, and
        // the check fails.
        const LimeReport::ReportItem &last = sheet.items().constLast();
        QCOMPARE(last.variable, QString("Cancel"));
        QVERIFY(last.rect.intersects(result));
    }

    void answerCells_data()
    {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("row");
        // The expected row has nine values: the empty third cell vanishes after simplified(), and
        // fields past the tenth and the part after the bar are not shown.
        QTest::newRow("eleven fields, the third empty")
            << "c1;c2;;c4;c5;c6;c7;c8;c9;c10;c11|c12;c13" << "c1 c2 c4 c5 c6 c7 c8 c9 c10";
        QTest::newRow("ten fields, no bar") << "c1;c2;c3;c4;c5;c6;c7;c8;c9;c10" << "c1 c2 c3 c4 c5 c6 c7 c8 c9 c10";
        // Three fields fill the first three cells; the other seven stay blank and vanish in the
        // comparison.
        QTest::newRow("three fields fill three cells") << "c1;c2;c3|c4" << "c1 c2 c3";
        QTest::newRow("empty answers") << "" << "";
    }
    void answerCells()
    {
        QFETCH(QString, answers);
        QFETCH(QString, row);
        SheetFolder folder;
        QVERIFY(folder.isValid());
        PrintDialog dialog;
        ReportInfo info = candidate();
        info.setAnswers(answers);
        dialog.setDetail(info);
        // The layout argument is true here, so the label and its ten cells are read as one line.
        const QString text = exportPdf(dialog, folder.filePath("sheet.pdf"), true);
        QVERIFY(!text.isNull());
        // The row of points starts with its label alone in the first column.
        const QRegularExpression points(QString::fromUtf8("^\\s*Điểm(?! từng)(.*)$"),
                                        QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = points.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(match.captured(1).simplified(), row);
    }

    void validSheetAfterChangedOne()
    {
        SheetFolder folder;
        QVERIFY(folder.isValid());
        PrintDialog dialog;
        // A sheet with a changed result is filled first, so the second fill must clear its warning
        // and stamp.
        dialog.setDetail(candidate(42, false));
        dialog.setDetail(candidate(42, true));
        const QString path = folder.filePath("valid.pdf");
        const QString text = exportPdf(dialog, path);
        QVERIFY(!text.isNull());
        QVERIFY(!text.contains(MSG_RESULT_CHANGED));
        QVERIFY(text.contains(QString::fromUtf8("Đạt")));
        // The QR code and no stamp.
        QCOMPARE(SheetTools::imageCount(path), 1);
    }

    void interactivePdf()
    {
        SheetFolder folder;
        QVERIFY(folder.isValid());
        PrintDialog dialog;
        ReportInfo info = candidate(42, true);
        // With a portrait set, the PDF holds two images, as checked below.
        info.setAvatar(jpegPortrait());
        dialog.setDetail(info);
        const QString path = folder.filePath("K05_17.pdf");
        const QString text = exportPdf(dialog, path);
        QVERIFY(!text.isNull());
        for (const QString &expected : {info.getName(), info.getPlace(), info.getProvinceName(),
                                        QString("079090001234"), QString::fromUtf8("Đạt"), QString("42")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        QVERIFY(!text.contains(MSG_STUDENT_NOT_EXAMINED));
        QCOMPARE(SheetTools::imageCount(path), 2); // portrait and code
        // The code is decoded from the page rendered at 150 dpi, not from the template variable.
        const QByteArray qr = SheetTools::decodeQr(SheetTools::renderPage(path, 150));
        // The code carries the candidate's text signed with KEY.
        QCOMPARE(qr, signQrText(resultSheetQrText(info), KEY).toUtf8());
        // The code's image is kept in the working folder too.
        QCOMPARE(SheetTools::decodeQr(folder.filePath("img.png")), qr);
    }

    void closeButton()
    {
        SheetFolder folder;
        PrintDialog dialog;
        dialog.show();
        // The spy counts emissions of printClose, which the Close button must send exactly once.
        QSignalSpy closed(&dialog, &PrintDialog::printClose);
        button(dialog, "pbClose")->click();
        QCOMPARE(closed.count(), 1);
        QVERIFY(dialog.isHidden());
    }

    void automaticVariables_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("resultValid");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<QVariant>("scoreVariable");
        QTest::addColumn<QVariant>("warning");
        QTest::addColumn<bool>("stamp");

        QStringList counted;
        // `counted` is "1" to "10", one point per field, for rows that give the sheet at least ten
        // fields.
        for (int i = 1; i <= 10; ++i)
            counted << QString::number(i);
        const QString ten = "1;2;3;4;5;6;7;8;9;10";
        QTest::newRow("valid, eleven fields and a second part")
            << 42 << true << ten + ";11|12" << counted << QVariant(42) << QVariant() << false;
        QTest::newRow("ten fields") << 42 << true << ten << counted << QVariant(42) << QVariant() << false;
        // With fewer than ten fields before the bar, all ten points are "0"; with no answers, all
        // ten are empty.
        QTest::newRow("nine fields: every point 0")
            << 42 << true << "1;2;3;4;5;6;7;8;9|10;11" << QStringList(QVector<QString>(10, "0").toList())
            << QVariant(42) << QVariant() << false;
        QTest::newRow("empty answers: empty points")
            << 42 << true << "" << QStringList(QVector<QString>(10, "").toList()) << QVariant(42) << QVariant()
            << false;
        // A missing exam gives an empty Score and the not-examined warning. A changed result keeps
        // Score 42 and adds the result-changed warning and the stamp.
        QTest::newRow("not examined") << -1 << false << ten << counted << QVariant(QString(""))
                                      << QVariant(MSG_STUDENT_NOT_EXAMINED) << false;
        QTest::newRow("checksum changed")
            << 42 << false << ten << counted << QVariant(42) << QVariant(MSG_RESULT_CHANGED) << true;
    }
    void automaticVariables()
    {
        QFETCH(int, score);
        QFETCH(bool, resultValid);
        QFETCH(QString, answers);
        QFETCH(QStringList, points);
        QFETCH(QVariant, scoreVariable);
        QFETCH(QVariant, warning);
        QFETCH(bool, stamp);

        SheetFolder folder;
        QVERIFY(folder.isValid());
        // The second argument is the notifier's period in milliseconds; a minute leaves the test
        // well finished before a second announcement.
        PrintDialog dialog(nullptr, 60000);
        ReportInfo info = candidate(score, resultValid);
        info.setAnswers(answers);
        // setDetail2 takes the record by pointer and queues exactly one engine in getReportList,
        // as checked next.
        dialog.setDetail2(&info);
        QCOMPARE(dialog.getReportList().size(), 1);
        LimeReport::IDataSourceManager *data = dialog.getReportList().at(0)->dataManager();
        for (int i = 0; i < 10; ++i)
            QCOMPARE(data->variable(QString("Point%1").arg(i + 1)), QVariant(points.at(i)));
        QCOMPARE(data->variable("Score"), scoreVariable);
        QCOMPARE(data->variable("Warning"), warning);
        QCOMPARE(data->variable("Cancel").userType() == QMetaType::QImage
                     && !data->variable("Cancel").value<QImage>().isNull(),
                 stamp);
        // Without a stamp, the Cancel variable is never set: it is an invalid QVariant, not a null
        // image.
        if (!stamp)
            QVERIFY(!data->variable("Cancel").isValid());
        QCOMPARE(data->variable("OrderNumber").toInt(), 17);
        QCOMPARE(data->variable("Course").toString(), QString("K05"));
        // The interactive flags are the preview's alone.
        QVERIFY(dialog.isTemplateValid());
    }

    void automaticPdf_data()
    {
        QTest::addColumn<bool>("resultValid");
        QTest::addColumn<int>("images");
        // Two images are the portrait and the code; a changed result adds the stamp as a third.
        QTest::newRow("valid") << true << 2;
        QTest::newRow("checksum changed: warning and stamp") << false << 3;
    }
    void automaticPdf()
    {
        QFETCH(bool, resultValid);
        QFETCH(int, images);
        SheetFolder folder;
        QVERIFY(folder.isValid());
        PrintDialog dialog(nullptr, 60000);
        // A score of 20 makes the result "KHONG DAT", which the sheet prints as "Không đạt"; that
        // text must survive under the stamp.
        ReportInfo info = candidate(20, resultValid);
        info.setAvatar(jpegPortrait());
        dialog.setDetail2(&info);
        QCOMPARE(dialog.getReportList().size(), 1);
        const QString path = folder.filePath("K05_17.pdf");
        // printToPDF is called on the queued engine directly, so no file dialog is involved.
        QVERIFY(dialog.getReportList().at(0)->printToPDF(path));
        const QString text = SheetTools::pdfText(path);
        QVERIFY(text.contains(info.getName()));
        // The result stays readable under the stamp.
        QVERIFY(text.contains(QString::fromUtf8("Không đạt")));
        QCOMPARE(text.contains(MSG_RESULT_CHANGED), !resultValid);
        QCOMPARE(SheetTools::imageCount(path), images);
        const QByteArray qr = SheetTools::decodeQr(SheetTools::renderPage(path, 150));
        QCOMPARE(qr, signQrText(resultSheetQrText(info), KEY).toUtf8());
    }

    // Course names of 43, 147 and 255 characters (and a candidate's of
    // 255): the course whole on up to three lines, the exam date whole below
    // it, the name on its line cut with "…"; the QR code keeps both whole.
    void longNames_data()
    {
        QTest::addColumn<int>("courseLength");
        QTest::addColumn<int>("nameLength");
        QTest::newRow("43") << 43 << 19;
        QTest::newRow("147") << 147 << 19;
        QTest::newRow("255") << 255 << 19;
        // Not beside a course of 255: the two would pass what a QR code holds.
        QTest::newRow("a name of 255") << 43 << 255;
    }
    void longNames()
    {
        QFETCH(int, courseLength);
        QFETCH(int, nameLength);
        SheetFolder folder;
        QVERIFY(folder.isValid());
        PrintDialog dialog(nullptr, 60000);
        ReportInfo info = candidate();
        info.setAvatar(jpegPortrait());
        info.setCourse(longName(courseLength));
        if (nameLength > 19)
            info.setName(QString::fromUtf8("Phạm Thị Ngọc ") + longName(nameLength - 14));
        dialog.setDetail2(&info);
        const QString path = folder.filePath(QString("sheet-%1-%2.pdf").arg(courseLength).arg(nameLength));
        QVERIFY(dialog.getReportList().at(0)->printToPDF(path));
        const QString text = SheetTools::pdfText(path);
        const QString flat = withoutSpaces(text);
        QVERIFY2(text.contains(QString::fromUtf8("Ngày sát hạch: 10.12.2026")), qPrintable(text));
        // Three lines hold a course name of 255 characters of words.
        QVERIFY2(flat.contains(withoutSpaces(QString::fromUtf8("Khóa thi: ") + info.getCourse())), qPrintable(text));
        const QString name = withoutSpaces(info.getName());
        // Shorter names appear whole. A name of 255 characters is cut at the ellipsis (U+2026),
        // and the text from the name's first words up to that ellipsis must start the stored name.
        if (nameLength < 255) {
            QVERIFY(flat.contains(name));
        } else {
            const int cut = flat.indexOf(QChar(0x2026));
            const int start = flat.indexOf(withoutSpaces(QString::fromUtf8("Phạm Thị Ngọc")));
            QVERIFY2(start >= 0 && cut > start, qPrintable(text));
            QVERIFY(name.startsWith(flat.mid(start, cut - start)));
        }
        // A name of 255 characters makes a dense code: read as a scanner at
        // 300 dpi does.
        const QByteArray qr = SheetTools::decodeQr(SheetTools::renderPage(path, 300));
        // The code holds the full name and course, even where the sheet cut the name.
        QCOMPARE(qr, signQrText(resultSheetQrText(info), KEY).toUtf8());
        const QString screenshots = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
        // Screenshots are taken only when ORV_SCREENSHOT_DIR is set. The old PNG is removed first
        // because QFile::copy does not overwrite an existing file.
        if (!screenshots.isEmpty()) {
            const QString png = nameLength < 255
                ? QString("%1/result-sheet-course-%2.png").arg(screenshots).arg(courseLength)
                : QString("%1/result-sheet-name-%2.png").arg(screenshots).arg(nameLength);
            QFile::remove(png);
            QVERIFY(QFile::copy(SheetTools::renderPage(path, 100), png));
        }
    }

    void portrait_data()
    {
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QSize>("size");
        // A JPEG keeps its 120×160 size; a JPEG 2000 portrait is converted and comes back at
        // 60×80.
        QTest::newRow("JPEG") << jpegPortrait() << QSize(120, 160);
        QTest::newRow("JPEG 2000, converted") << jp2Portrait() << QSize(60, 80);
        // No portrait and bytes that are no picture both give a null image, whose size is 0×0.
        QTest::newRow("no portrait") << QString() << QSize(0, 0);
        QTest::newRow("not a picture") << QString::fromLatin1(QByteArray("not a picture").toBase64()) << QSize(0, 0);
    }
    void portrait()
    {
        QFETCH(QString, avatar);
        QFETCH(QSize, size);
        SheetFolder folder;
        QVERIFY(folder.isValid());
        PrintDialog dialog(nullptr, 60000);
        ReportInfo info = candidate();
        info.setAvatar(avatar);
        if (size.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, "PrintDialog::setDetail2: Can't load image file");
        dialog.setDetail2(&info);
        QCOMPARE(dialog.getReportList().size(), 1);
        const QImage portrait = dialog.getReportList().at(0)->dataManager()->variable("Avatar").value<QImage>();
        QCOMPARE(portrait.size(), size);
    }

    // The notifier's announcement, as the main window takes it.
    void announcementReachesTheGuiThread()
    {
        SheetFolder folder;
        QVERIFY(folder.isValid());
        // A period of 300 ms makes the first announcement come soon after queueing.
        PrintDialog dialog(nullptr, 300);
        QObject receiver;
        QThread *receivedOn = nullptr;
        int received = -1;
        // The receiver lives on the GUI thread, so an emission from the notifier thread reaches
        // the lambda through the event queue.
        QObject::connect(&dialog, &PrintDialog::notifyPrintReport, &receiver, [&](int index) {
            received = index;
            receivedOn = QThread::currentThread();
        });
        ReportInfo info = candidate();
        dialog.setDetail2(&info);
        // QTRY_COMPARE_WITH_TIMEOUT runs the event loop while waiting up to 20 s, which the queued
        // delivery needs; 0 is the index of the first queued sheet.
        QTRY_COMPARE_WITH_TIMEOUT(received, 0, 20000);
        QCOMPARE(receivedOn, qApp->thread());
    }

    // The automatic path runs for every result: a text too long for a code
    // must not end the server.
    void qrTextTooLong()
    {
        SheetFolder folder;
        QVERIFY(folder.isValid());
        PrintDialog dialog(nullptr, 60000);
        ReportInfo info = candidate();
        info.setAvatar(jpegPortrait());
        // 3000 copies of one character that takes three bytes in UTF-8 give about 9000 bytes, more
        // than the largest QR code holds.
        info.setName(QString(3000, QChar(0x1EA1)));
        // The expected debug message must appear, so the failed encoding is reported and not
        // silently skipped.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^makeQrImage: no QR code"));
        dialog.setDetail2(&info);
        // The sheet is still built and queued, without its code.
        QCOMPARE(dialog.getReportList().size(), 1);
        LimeReport::IDataSourceManager *data = dialog.getReportList().at(0)->dataManager();
        // The QRCode variable is left as a null image, yet the engine still writes its PDF below.
        QVERIFY(data->variable("QRCode").value<QImage>().isNull());
        QVERIFY(dialog.getReportList().at(0)->printToPDF(folder.filePath("sheet.pdf")));
    }
};

ORV_TEST_MAIN_WIDGETS(TestPrintDialog)
#include "tst_printdialog.moc"
