// The report engine's core without widgets: templates, variables, copied
// tables, painting and PDF (read back with poppler's pdftotext), and text
// that does not fit its box: whole lines only, the last ending in "…".
#include "lib/report/reportengine.h"
#include "lib/report/textblock.h"
#include "tests/support/testmain.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

// Variables and a table in text items, an image bound to a variable, lines
// and boxes.
const char *SMALL =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<report version=\"1\" name=\"small\">\n"
    " <page width=\"100\" height=\"60\" margin-left=\"5\" margin-top=\"5\">\n"
    "  <box x=\"0\" y=\"0\" width=\"90\" height=\"50\" border=\"0.3\"/>\n"
    "  <text x=\"2\" y=\"2\" width=\"86\" height=\"8\">Họ tên: [$V{Name}] điểm [$V{Score}]</text>\n"
    "  <text x=\"2\" y=\"10\" width=\"86\" height=\"8\">Ô: [$D{result.1}] [$D{result.Hai}] [$D{result.9}] "
    "[$D{nothing.1}] [$V{Picture}]</text>\n"
    "  <line x1=\"0\" y1=\"20\" x2=\"90\" y2=\"20\" width=\"0.5\"/>\n"
    "  <image x=\"60\" y=\"25\" width=\"20\" height=\"20\" variable=\"Picture\"/>\n"
    " </page>\n"
    "</report>\n";

// Passing "-" as the output sends the text to standard output. A run past 30 s or a nonzero exit
// gives a null string, so the callers' contains checks fail rather than hang.
QString pdfText(const QString &file)
{
    QProcess process;
    process.start("pdftotext", {file, "-"});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QImage redSquare()
{
    // A solid red square, so redAtPicture can tell it apart from the page's white.
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// Whether the page, drawn at 100 dpi, has red where the image item sits.
bool redAtPicture(const LimeReport::ReportEngine &engine)
{
    // At 100 dpi one millimetre is 100 / 25.4 pixels, so the centre falls at pixel 295 across (75
    // mm) and 157 down (40 mm).
    const QImage page = engine.renderPageToImage(100);
    // Item centre (5 + 70 mm, 5 + 35 mm) at 100 dpi.
    return page.pixelColor(qRound(75 / 25.4 * 100), qRound(40 / 25.4 * 100)) == QColor(Qt::red);
}

// Words of Vietnamese names, `count` characters in all.
QString words(int count)
{
    // The pool is repeated until it is long enough, then cut, so the text may end inside a word;
    // count counts QString units.
    const QString pool = QString::fromUtf8("Nguyễn Thị Ngọc Hường Trần Đặng Quốc Bảo Lê Phạm Ánh Nguyệt ");
    QString text;
    while (text.size() < count)
        text += pool;
    return text.left(count);
}

QString withoutSpaces(QString text)
{
    // Removes every whitespace character, so texts compare equal whatever line breaks wrapping
    // placed.
    return text.remove(QRegularExpression("\\s"));
}

bool allWhite(const QImage &image)
{
    // Converting first makes pixel() return plain RGB values whatever format the page was drawn
    // in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private:
    // All PDFs and template files go in this folder, which is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void variablesAndTableInPdf()
    {
        LimeReport::ReportEngine engine;
        QVERIFY(engine.loadFromByteArray(SMALL));
        QCOMPARE(engine.pageSize(), QSizeF(100, 60));
        engine.dataManager()->setReportVariable("Name", QString::fromUtf8("Đặng Thị Ánh Nguyệt"));
        engine.dataManager()->setReportVariable("Score", 47);
        {
            // addModel is told not to own the model, and the model ends with this block before
            // printing, so its cells must be copied when addModel is called.
            QStandardItemModel model(1, 2);
            model.setHorizontalHeaderLabels({"Mot", "Hai"});
            model.setItem(0, 0, new QStandardItem(QString::fromUtf8("ướt")));
            model.setItem(0, 1, new QStandardItem("b2"));
            // $D{result.1} reads the first column by its 1-based number ("ướt") and $D{result.Hai}
            // reads the second by its header ("b2").
            QVERIFY(engine.dataManager()->addModel("result", &model, false));
        }
        // The model is gone; its cells were copied.
        const QString file = m_dir.filePath("small.pdf");
        QVERIFY(engine.printToPDF(file));
        const QString text = pdfText(file);
        QVERIFY2(text.contains(QString::fromUtf8("Họ tên: [Đặng Thị Ánh Nguyệt] điểm [47]")), qPrintable(text));
        // Missing columns, sources and image variables give nothing.
        QVERIFY2(text.contains(QString::fromUtf8("Ô: [ướt] [b2] [] [] []")), qPrintable(text));
    }

    void ownedModelIsDeleted()
    {
        LimeReport::ReportEngine engine;
        QVERIFY(engine.loadFromByteArray(SMALL));
        QPointer<QStandardItemModel> model = new QStandardItemModel(1, 1);
        // With ownership passed, the engine deletes the model at once; the QPointer, cleared by
        // the deletion, proves it.
        QVERIFY(engine.dataManager()->addModel("result", model, true));
        QVERIFY(model.isNull());
        // A null model and an empty source name are both refused.
        QVERIFY(!engine.dataManager()->addModel("result", nullptr, false));
        // The model has this test object as parent, so it is freed even though the engine refuses
        // it and does not own it.
        QVERIFY(!engine.dataManager()->addModel("", new QStandardItemModel(this), false));
    }

    void unsetVariablesRenderEmpty()
    {
        LimeReport::ReportEngine engine;
        QVERIFY(engine.loadFromByteArray(SMALL));
        // A variable never set reads as an invalid QVariant and prints as empty brackets.
        QVERIFY(!engine.dataManager()->variable("Name").isValid());
        const QString file = m_dir.filePath("unset.pdf");
        QVERIFY(engine.printToPDF(file));
        QVERIFY(pdfText(file).contains(QString::fromUtf8("Họ tên: [] điểm []")));
    }

    void imageItemDrawsOnlyAnImage_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("red");
        // Only a non-null QImage draws in the image item; an integer, a null image and no variable
        // at all leave the spot without red.
        QTest::newRow("image") << QVariant(redSquare()) << true;
        QTest::newRow("integer 0") << QVariant(0) << false;
        QTest::newRow("null image") << QVariant(QImage()) << false;
        QTest::newRow("unset") << QVariant() << false;
    }
    void imageItemDrawsOnlyAnImage()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, red);
        LimeReport::ReportEngine engine;
        QVERIFY(engine.loadFromByteArray(SMALL));
        // For the unset row no variable is created at all, unlike a variable holding an empty
        // value.
        if (value.isValid())
            engine.dataManager()->setReportVariable("Picture", value);
        QCOMPARE(redAtPicture(engine), red);
    }

    // Nothing of one sheet shows on the next.
    void reloadClearsVariablesAndTables()
    {
        const QString path = m_dir.filePath("small.lrxml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(SMALL);
        file.close();

        LimeReport::ReportEngine engine;
        // Loading from a file must clear what was set, just as loading from bytes does below.
        QVERIFY(engine.loadFromFile(path, false));
        engine.dataManager()->setReportVariable("Picture", redSquare());
        engine.dataManager()->setReportVariable("Name", "first");
        QStandardItemModel model(1, 1);
        engine.dataManager()->addModel("result", &model, false);
        // This first shows the red image is drawn, so its absence after the reload means
        // something.
        QVERIFY(redAtPicture(engine));

        QVERIFY(engine.loadFromFile(path, false));
        QVERIFY(!engine.dataManager()->variable("Name").isValid());
        QVERIFY(!redAtPicture(engine));
        engine.dataManager()->setReportVariable("Picture", redSquare());
        // Loading from bytes also clears a variable set since the last load.
        QVERIFY(engine.loadFromByteArray(SMALL));
        QVERIFY(!engine.dataManager()->variable("Picture").isValid());
        const QString pdf = m_dir.filePath("reloaded.pdf");
        QVERIFY(engine.printToPDF(pdf));
        // The first three brackets, filled from the result table, are empty once the table is
        // gone.
        QVERIFY(pdfText(pdf).contains(QString::fromUtf8("Ô: [] [] []")));
    }

    void badTemplates_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not XML") << QByteArray("\x89PNG\r\n");
        QTest::newRow("unclosed") << QByteArray("<report version=\"1\"><page><text x=\"1\" y=\"1\" width=\"1\"");
        QTest::newRow("other document") << QByteArray("<html><page/></html>");
        QTest::newRow("other version") << QByteArray("<report version=\"2\"><page/></report>");
        QTest::newRow("no page") << QByteArray("<report version=\"1\"/>");
        QTest::newRow("two pages") << QByteArray("<report version=\"1\"><page/><page/></report>");
        QTest::newRow("unknown item") << QByteArray("<report version=\"1\"><page><circle/></page></report>");
        QTest::newRow("item missing its size")
            << QByteArray("<report version=\"1\"><page><text x=\"1\" y=\"1\">a</text></page></report>");
        QTest::newRow("not a number") << QByteArray(
            "<report version=\"1\"><page><box x=\"a\" y=\"1\" width=\"1\" height=\"1\"/></page></report>");
        QTest::newRow("negative length") << QByteArray(
            "<report version=\"1\"><page><box x=\"1\" y=\"1\" width=\"-1\" height=\"1\"/></page></report>");
        QTest::newRow("image without variable") << QByteArray(
            "<report version=\"1\"><page><image x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></page></report>");
        QTest::newRow("bad colour") << QByteArray("<report version=\"1\"><page><text x=\"1\" y=\"1\" width=\"1\" "
                                                  "height=\"1\" color=\"#zz\">a</text></page></report>");
        QTest::newRow("element inside text") << QByteArray("<report version=\"1\"><page><text x=\"1\" y=\"1\" "
                                                           "width=\"1\" height=\"1\">a<b/></text></page></report>");
    }
    void badTemplates()
    {
        QFETCH(QByteArray, bytes);
        LimeReport::ReportEngine engine;
        // Each row starts from a good template with a variable set, so the checks show that a
        // failed load drops the old template and its variables.
        QVERIFY(engine.loadFromByteArray(SMALL));
        engine.dataManager()->setReportVariable("Name", "left over");
        // Each failure must log a warning starting with this text; ignoreMessage also keeps it out
        // of the test output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ReportEngine: template not loaded"));
        QVERIFY(!engine.loadFromByteArray(bytes));
        QVERIFY(!engine.lastError().isEmpty());
        QVERIFY(!engine.dataManager()->variable("Name").isValid());
        // A blank A4 page, drawn and written without trouble.
        QCOMPARE(engine.pageSize(), QSizeF(210, 297));
        // Drawn at only 30 dpi to keep the pixel scan short.
        QVERIFY(allWhite(engine.renderPageToImage(30)));
        QVERIFY(engine.printToPDF(m_dir.filePath("blank.pdf")));
    }

    void missingTemplateFile()
    {
        LimeReport::ReportEngine engine;
        QVERIFY(!engine.loadFromFile(m_dir.filePath("nowhere.lrxml"), false));
        // The error names the file that could not be read.
        QVERIFY(engine.lastError().contains("nowhere.lrxml"));
        QVERIFY(allWhite(engine.renderPageToImage(30)));
    }

    void textKeepsToItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("box"); // millimetres
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        const int top = Qt::AlignLeft | Qt::AlignTop;
        const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
        QTest::newRow("fits") << words(40) << QSizeF(180, 6) << 10.0 << true << top << 96 << 1 << false;
        QTest::newRow("wraps, fits") << words(150) << QSizeF(180, 14) << 10.0 << true << centred << 96 << 2 << false;
        // The sheet's course: 255 characters in three lines' room, on
        // screen, on a printer and in a PDF.
        for (int dpi : {72, 96, 150, 300, 600, 1200})
            QTest::newRow(qPrintable(QString("255 characters, three lines at %1 dpi").arg(dpi)))
                << "Khóa thi: " + words(255) << QSizeF(180, 13) << 9.0 << true << centred << dpi << 3 << false;
        // The rest of the 255 characters does not fit in a 10 mm box, so the second line ends in
        // the ellipsis.
        QTest::newRow("cut after two lines") << words(255) << QSizeF(120, 10) << 10.0 << true << top << 96 << 2 << true;
        // The sheet's name line: one line, a name of 255 characters.
        QTest::newRow("one line of many") << words(255) << QSizeF(104, 6.5) << 11.0 << true << top << 1200 << 1 << true;
        QTest::newRow("a word longer than a line")
            << QString(120, QChar(0x1EA0)) << QSizeF(60, 10) << 10.0 << true << top << 300 << 2 << true;
        // The line breaks split the text into three lines, of which the 9 mm box holds two; the
        // second ends in the ellipsis.
        QTest::newRow("line breaks kept") << "Một\nHai\nBa" << QSizeF(60, 9) << 10.0 << true << int(Qt::AlignRight) << 96 << 2
                                          << true;
        // Without wrapping, the text stays on one line, cut at the box's width with the ellipsis.
        QTest::newRow("no wrap, too wide") << words(100) << QSizeF(60, 20) << 10.0 << false << top << 96 << 1 << true;
        // Even aligned to the bottom, the lines drawn are the start of the text, as the prefix
        // check below requires.
        QTest::newRow("bottom") << words(300) << QSizeF(80, 12) << 9.0 << true << int(Qt::AlignBottom) << 150 << 3
                                << true;
        // 10 pt is 10/72 inch, about 3.5 mm, taller than the 2 mm box, so no line is drawn and the
        // text counts as cut.
        QTest::newRow("lower than a line") << words(10) << QSizeF(60, 2) << 10.0 << true << top << 96 << 0 << true;
    }
    void textKeepsToItsBox()
    {
        QFETCH(QString, text);
        QFETCH(QSizeF, box);
        QFETCH(qreal, points);
        QFETCH(bool, wrap);
        QFETCH(int, alignment);
        QFETCH(int, dpi);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        // The image serves only to carry a resolution; nothing in this test paints on it, so its
        // 10 by 10 size does not matter.
        QImage device(10, 10, QImage::Format_RGB32);
        // dpi / 0.0254 gives dots per metre; 300 dpi, for example, becomes 11811.
        device.setDotsPerMeterX(qRound(dpi / 0.0254));
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        // Pixels per millimetre come from the logical dpi as read back from the device, so the box
        // matches what the layout sees.
        const qreal perMm = device.logicalDpiY() / 25.4;
        // The box sits 7 mm from the left and 11 mm from the top, so a layout that ignored the
        // offset would fail the containment check.
        const QRectF rect(7 * perMm, 11 * perMm, box.width() * perMm, box.height() * perMm);
        QFont font("DejaVu Sans");
        font.setPointSizeF(points);
        const LimeReport::TextBlock block(text, font, &device, rect, alignment, wrap);

        QCOMPARE(block.lines().size(), lines);
        QCOMPARE(block.isCut(), cut);
        // 0.01 pixel of slack for floating-point rounding at the edges.
        const QRectF inside = rect.adjusted(-0.01, -0.01, 0.01, 0.01);
        QString drawn;
        qreal below = rect.top();
        for (int i = 0; i < block.lines().size(); ++i) {
            const LimeReport::TextBlock::Line &line = block.lines().at(i);
            // Whole, inside the box, one under the other.
            QVERIFY2(inside.contains(line.rect), qPrintable(QString("line %1: %2").arg(i).arg(line.text)));
            // Each line must start at or below the bottom of the one before, so lines never
            // overlap.
            QVERIFY(line.rect.top() >= below - 0.01);
            below = line.rect.bottom();
            // The ellipsis U+2026 ends the last line only, and only when the text is cut.
            QCOMPARE(line.text.endsWith(QChar(0x2026)), cut && i == lines - 1);
            drawn += line.text;
        }
        // What is drawn is the text's start; all of it unless cut.
        drawn = withoutSpaces(drawn);
        // The ellipsis is removed before comparing, since it is not part of the text.
        if (cut)
            drawn.chop(1);
        QVERIFY2(withoutSpaces(text).startsWith(drawn), qPrintable(drawn));
        if (!cut)
            QCOMPARE(drawn, withoutSpaces(text));
    }

    // The engine draws through TextBlock: the cut shows in the PDF.
    void cutTextInPdf()
    {
        // The 9 mm name box takes two lines of the 255-character name, while the date box below
        // must come out whole.
        const QByteArray tight = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<report version=\"1\"><page width=\"100\" height=\"40\">"
                                 "<text x=\"5\" y=\"5\" width=\"60\" height=\"9\">$V{Name}</text>"
                                 "<text x=\"5\" y=\"20\" width=\"60\" height=\"5\">Ngày: $V{Date}</text>"
                                 "</page></report>";
        LimeReport::ReportEngine engine;
        QVERIFY(engine.loadFromByteArray(tight));
        engine.dataManager()->setReportVariable("Name", words(255));
        engine.dataManager()->setReportVariable("Date", "10.12.2026");
        const QString file = m_dir.filePath("cut.pdf");
        QVERIFY(engine.printToPDF(file));
        // Empty lines are skipped, so shown holds the name's two lines and then the date line.
        const QStringList shown = pdfText(file).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join('|')));
        QVERIFY2(shown.at(1).endsWith(QChar(0x2026)), qPrintable(shown.at(1)));
        // The first line shown must be the start of the name.
        QVERIFY(words(255).startsWith(shown.at(0)));
        QCOMPARE(shown.at(2), QString::fromUtf8("Ngày: 10.12.2026"));
    }

    void pdfToAnUnwritablePlace()
    {
        LimeReport::ReportEngine engine;
        QVERIFY(engine.loadFromByteArray(SMALL));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ReportEngine::printToPDF: cannot write"));
        QVERIFY(!engine.printToPDF(m_dir.filePath("no/such/folder/x.pdf")));
        // An empty path fails as well.
        QVERIFY(!engine.printToPDF(QString()));
    }
};

ORV_TEST_MAIN_GUI(TestReportEngine)
#include "tst_reportengine.moc"
