// The four Excel reports as the authority prints them: written from the
// templates with long names, a reset note and a name holding a line break,
// converted by LibreOffice (headless) to PDF, and read back with poppler.
// Every label, value and note must be there whole on A4 pages, and no two
// words may be drawn over each other (a text running into its neighbour's
// cell). ORV_SCREENSHOT_DIR, when set, receives the first page of each as
// PNG for the README.

#include "records/courseinfo.h"
#include "records/coursereportsummary.h"
#include "records/studentinfo.h"
#include "records/studentinfolist.h"
#include "reports/exports/xlsxhandler.h"
#include "tests/support/sheettools.h"
#include "tests/support/testmain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// ORV_XLSX_TEMPLATE_DIR is fixed at build time, and initTestCase copies the two templates from
// this folder into the work folder.
const QString kTemplateDir = QStringLiteral(ORV_XLSX_TEMPLATE_DIR);

const QString kProvince = QStringLiteral("Sở Giao thông Vận tải Thành phố Hồ Chí Minh");
const QString kUnit =
    QStringLiteral("Trung tâm Đào tạo và Sát hạch lái xe Công ty Cổ phần Vận tải Thành Công số Một");
// whole() expects this note in full, with the timestamp and the '#' (blanks aside), so the report
// must print the stored note unchanged.
const QString kNote = QStringLiteral("2026-06-26 11:27:22#Máy hỏng, thi lại");
const QString kLongName = QStringLiteral("Nguyễn Thị Thanh Hương Bích Ngọc Phương Anh");
const QString kAddress =
    QStringLiteral("Số 12 ngõ 345 đường Nguyễn Trãi, phường Thanh Xuân Trung, quận Thanh Xuân, Hà Nội");

// A course name of 255 characters, in words.
QString longCourseName()
{
    // It appends " khóa " and the current length until the text reaches 255 characters. It then
    // cuts at 255 and trims the ends, so the result can be a little shorter when the cut falls on
    // a blank. It gives the same text each time, which lets whole_data rebuild the value
    // makeCourse stored.
    QString name = QStringLiteral("Khóa đào tạo lái xe ô tô hạng B2 tháng sáu năm hai nghìn không trăm hai mươi sáu");
    while (name.size() < 255)
        name += QStringLiteral(" khóa ") + QString::number(name.size());
    return name.left(255).trimmed();
}

struct Row
{
    // Each field goes to the StudentInfo setter of the same name in makeCourse.
    QString soBaoDanh, hoTen, ketQua, diaChi, ghiChu;
};

// One of each list, the long texts on the rows the lists share.
const QList<Row> kRows = {
    {"1", kLongName, "DAT", kAddress, kNote},
    {"2", QStringLiteral("Tôn Nữ Hoàng\nLan"), "KHONG DAT", kAddress, kNote},
    {"3", QStringLiteral("Lê Văn Cường"), "", kAddress, kNote},
};

// Builds a course whose summary counts (3 in all, 1 not sat, 2 sat, 1 passed, 1 failed) agree with
// the rows' results "DAT", "KHONG DAT" and "". The caller wraps the result in a QScopedPointer.
CourseInfo *makeCourse()
{
    auto *info = new CourseInfo;
    CourseReportSummary summary;
    summary.setProvinceName(kProvince);
    // The '/' in the id does not reach the file names: whole_data expects every report under
    // "K02_2026_...".
    summary.setIdKhoaHoc("K02/2026");
    summary.setUnitName(kUnit);
    summary.setCourseName(longCourseName());
    summary.setContestDate(QDate(2026, 6, 26));
    summary.setTotal(3);
    summary.setNotContest(1);
    summary.setContested(2);
    summary.setPass(1);
    summary.setNotPass(1);
    info->setSummary(summary);
    // The only course of its database: its reports take the plain name.
    Course course;
    course.setIDKhoaHoc(summary.getIdKhoaHoc());
    info->setFileNames(CourseFileNames({course}));
    auto *list = new StudentInfoList;
    int id = 0;
    for (const Row &r : kRows) {
        auto *s = new StudentInfo;
        // Ids run 1, 2 and 3, in the order of kRows.
        s->setID(++id);
        s->setSoBaoDanh(r.soBaoDanh);
        s->setHoTen(r.hoTen);
        s->setNgaySinh(QDate(1990, 5, 17));
        s->setSoCMT("001090000001");
        s->setLoaiBang("B2");
        s->setKetQuaMoPhong(r.ketQua);
        s->setDiaChi(r.diaChi);
        s->setGhiChu(r.ghiChu);
        list->append(s);
    }
    info->setStudentList(list);
    return info;
}

// Drops every whitespace character, so a match does not depend on where a cell wraps. For example
// "Tôn Nữ Hoàng\nLan" and "Tôn Nữ Hoàng Lan" both become "TônNữHoàngLan".
QString squeezed(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(blanks);
}

struct Word
{
    // Counted from 1 by the "<page " tags seen so far; words are compared only with words on the
    // same page.
    int page;
    QRectF box;
    QString text;
};

// The words of the PDF with their boxes, by `pdftotext -bbox`.
QList<Word> wordsOf(const QString &pdf)
{
    QProcess process;
    // If pdftotext fails or runs past 60 s, the list comes back empty, and whole() rejects an
    // empty list.
    process.start("pdftotext", {"-bbox", pdf, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // One pattern with two alternatives, so a single pass over the output sees pages and words in
    // document order. A "<page " match only moves the page count forward.
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        // The text is kept as pdftotext wrote it, escapes included; it is used only in failure
        // messages.
        words.append({page, QRectF(topLeft, bottomRight), m.captured(5)});
    }
    return words;
}

} // namespace

class TestReportsOnPaper : public QObject
{
    Q_OBJECT

public slots:
    // Registered as the "file" URL handler, so any request to open an exported file goes nowhere.
    void ignoreUrl(const QUrl &) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void whole_data();
    void whole();

private:
    // Becomes the current directory for the whole run and is deleted with the test object.
    QTemporaryDir m_work;
    // Set in initTestCase; whole() builds each PDF path from it.
    QString m_pdfFolder;
};

void TestReportsOnPaper::initTestCase()
{
    QVERIFY(m_work.isValid());
    // The templates are copied to the relative folder "reportTemplate", and the books are looked
    // for in the relative folder "reports", so both depend on this current directory.
    QVERIFY(QDir::setCurrent(m_work.path()));
    QVERIFY(QDir().mkpath("reportTemplate"));
    for (const char *name : {"Template_BaoCaoTongHop.xlsx", "Template_BaoCaoPhanLoai.xlsx"})
        QVERIFY(QFile::copy(kTemplateDir + "/" + name, QString("reportTemplate/") + name));
    // Nothing opens the files on the test machine.
    QDesktopServices::setUrlHandler("file", this, "ignoreUrl");

    QScopedPointer<CourseInfo> info(makeCourse());
    XlsxHandler handler;
    QVERIFY(handler.exportSummaryReport(info.data()));
    // Three classified exports plus the summary report give the four books compared below.
    for (int type : {1, 0, 2})
        QVERIFY(handler.exportClassifiedReport(info.data(), type));
    const QStringList books = QDir("reports").entryList({"*.xlsx"}, QDir::Files, QDir::Name);
    QCOMPARE(books.size(), 4);

    const QString office = QStandardPaths::findExecutable("soffice");
    QVERIFY2(!office.isEmpty(), "LibreOffice (libreoffice-calc) is needed to check the printed reports");
    m_pdfFolder = m_work.filePath("pdf");
    // Gives LibreOffice a profile folder inside the work folder instead of the user's own.
    QStringList arguments{"-env:UserInstallation=file://" + m_work.filePath("office-profile"), "--headless",
                          "--convert-to", "pdf", "--outdir", m_pdfFolder};
    // A single soffice run converts all four books. Each PDF keeps its book's base name, which
    // whole() adds ".pdf" to.
    for (const QString &book : books)
        arguments << m_work.filePath("reports/" + book);
    QProcess convert;
    convert.setProcessChannelMode(QProcess::MergedChannels);
    convert.start(office, arguments);
    QVERIFY2(convert.waitForFinished(300000), "LibreOffice did not finish in 5 minutes");
    // The output channels are merged, so a failed conversion reports LibreOffice's own messages.
    QVERIFY2(convert.exitCode() == 0, convert.readAll().constData());
}

void TestReportsOnPaper::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler("file");
    // Leaves the work folder before QTemporaryDir removes it.
    QDir::setCurrent(QDir::tempPath());
}

void TestReportsOnPaper::whole_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts");

    // Shared by the four rows: the page heading and the course lines, with the 255-character
    // course name among them.
    const QStringList header{QStringLiteral("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM"),
                             QStringLiteral("TRUNG TÂM SÁT HẠCH LÁI XE"), QStringLiteral("Độc lập - Tự do - Hạnh phúc"),
                             kProvince, QStringLiteral("Đơn vị:"), kUnit, QStringLiteral("Khóa học:"), longCourseName(),
                             QStringLiteral("Ngày thi:"), QStringLiteral("26-06-2026")};
    const QStringList headings{QStringLiteral("STT"), QStringLiteral("Số báo danh"), QStringLiteral("Họ và tên"),
                               QStringLiteral("Ngày sinh"), QStringLiteral("Số CMT"), QStringLiteral("Hạng"),
                               QStringLiteral("Ghi chú")};
    QTest::newRow("summary") << "K02_2026_BaoCaoTongHop"
                             << header + headings
            + QStringList{QStringLiteral("BÁO CÁO TỔNG HỢP KẾT QUẢ SÁT HẠCH MÔ PHỎNG"),
                          QStringLiteral("Tổng số thí sinh:"), QStringLiteral("Đạt:"), QStringLiteral("Không đạt:"),
                          QStringLiteral("Vắng/Chưa thi:"), QStringLiteral("Kết quả"), kLongName,
                          QStringLiteral("Tôn Nữ Hoàng Lan"), QStringLiteral("Lê Văn Cường"), kNote,
                          QStringLiteral("TRUNG TÂM SÁT HẠCH"), QStringLiteral("TỔ TRƯỞNG SÁT HẠCH"),
                          QStringLiteral("CHỦ TỊCH HỘI ĐỒNG")};
    // The three classified lists share this set; each row below adds its title and the one student
    // it should list.
    const QStringList classified = header + headings
        + QStringList{QStringLiteral("Số thí sinh:"), QStringLiteral("Địa chỉ"), kAddress, kNote,
                      QStringLiteral("TỔ TRƯỞNG TỔ SÁT HẠCH"), QStringLiteral("CƠ SỞ ĐÀO TẠO")};
    QTest::newRow("passed") << "K02_2026_BaoCaoDat"
                            << classified
            + QStringList{QStringLiteral("DANH SÁCH THÍ SINH THI ĐẠT SÁT HẠCH MÔ PHỎNG"), kLongName};
    QTest::newRow("failed") << "K02_2026_BaoCaoTruot"
                            << classified
            + QStringList{QStringLiteral("DANH SÁCH THÍ SINH THI TRƯỢT SÁT HẠCH MÔ PHỎNG"),
                          QStringLiteral("Tôn Nữ Hoàng Lan")};
    QTest::newRow("absent") << "K02_2026_BaoCaoVang"
                            << classified
            + QStringList{QStringLiteral("DANH SÁCH THÍ SINH VẮNG THI SÁT HẠCH MÔ PHỎNG"),
                          QStringLiteral("Lê Văn Cường")};
}

void TestReportsOnPaper::whole()
{
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    const QString pdf = m_pdfFolder + "/" + file + ".pdf";
    QVERIFY2(QFile::exists(pdf), qPrintable(pdf));
    // The picture first, to be looked at whatever the checks find.
    const QString shots = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        const QString png = SheetTools::renderPage(pdf, 110);
        QVERIFY(!png.isEmpty());
        // QFile::copy does not overwrite an existing file, so the previous picture is removed
        // first.
        QFile::remove(shots + "/report-" + file + ".png");
        QVERIFY(QFile::copy(png, shots + "/report-" + file + ".png"));
    }

    // Whole, wherever the lines wrap: in the order the page draws them, a
    // cell's lines one after the other.
    QProcess raw;
    raw.start("pdftotext", {"-raw", pdf, "-"});
    QVERIFY(raw.waitForFinished(60000) && raw.exitCode() == 0);
    // Squeezed the same way as each expected text, so a label wrapped across lines still matches.
    const QString text = squeezed(QString::fromUtf8(raw.readAllStandardOutput()));
    QVERIFY(!text.isEmpty());
    for (const QString &expected : texts)
        QVERIFY2(text.contains(squeezed(expected)), qPrintable(file + ": " + expected));

    // A4 portrait, every word on the page and none over another.
    QProcess info;
    info.start("pdfinfo", {pdf});
    QVERIFY(info.waitForFinished(60000));
    // The pattern needs pdfinfo to report 595 before 841 points, which accepts A4 portrait only.
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Page size:\\s+595\\.\\d* x 841\\.\\d* pts \\(A4\\)")));
    const QList<Word> words = wordsOf(pdf);
    QVERIFY(!words.isEmpty());
    // A4 in points. Every word box must lie inside it.
    const QRectF page(0, 0, 595.3, 841.9);
    for (int i = 0; i < words.size(); ++i) {
        const QRectF &box = words.at(i).box;
        QVERIFY2(page.contains(box), qPrintable(words.at(i).text));
        // Starting from i + 1 tests each pair once; pairs on different pages cannot overlap on
        // paper.
        for (int j = i + 1; j < words.size(); ++j) {
            if (words.at(i).page != words.at(j).page)
                continue;
            // The lines of a wrapped cell touch by their accents; a text
            // drawn over another shares most of its height with it.
            const QRectF common = box.intersected(words.at(j).box);
            // The width test ignores boxes that merely meet at an edge. For example, two words 10
            // points high that share 3 points of height are touching lines of a wrapped cell (3 ≤
            // 5). Sharing 8 points means one word is drawn over the other.
            const bool over = common.width() > 0.5
                && common.height() > 0.5 * qMin(box.height(), words.at(j).box.height());
            QVERIFY2(!over, qPrintable(file + ": \"" + words.at(i).text + "\" over \"" + words.at(j).text + "\""));
        }
    }
}

ORV_TEST_MAIN_GUI(TestReportsOnPaper)
#include "tst_reportsonpaper.moc"
