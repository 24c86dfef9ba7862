// Names and codes made file names (cleaned, safe from Windows' device names
// and from leading or trailing dots, cut to 255 bytes of UTF-8 on a
// character boundary with the tail and, when cut, the code kept; or written
// one to one), and texts as the operator may type them, as XML holds them,
// as the sheets show them and as the log quotes them, whole or, for what a
// terminal sent, cut.

#include "records/safetext.h"
#include "tests/support/testmain.h"

// Each data function fills a table whose rows the matching test function runs one by one under the
// row's name; quoted has no table and checks a single text.
class TestSafeText : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void escapedFileName_data();
    void escapedFileName();
    void withoutControls_data();
    void withoutControls();
    void logText_data();
    void logText();
    void xmlAndShownText_data();
    void xmlAndShownText();
    void quoted();
};

// Columns: the name to clean, a code put in only when the name must be cut, the tail added after
// the name unchanged, and the whole file name expected.
void TestSafeText::fileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("expected");

    const QString a250(250, QLatin1Char('a'));
    QTest::newRow("short, as it is") << "Khóa 12" << "K12" << "_7.pdf" << "Khóa 12_7.pdf";
    QTest::newRow("code as the name") << "K02/2026" << "" << "_BaoCaoTongHop.xlsx" << "K02_2026_BaoCaoTongHop.xlsx";
    // Each of the seven signs : * ? " < > | becomes one underscore, & and ' stay, and U+0001 gives
    // the eighth underscore.
    QTest::newRow("reserved and control") << "K03:*?\"<>|&'\x01" << "" << ".xml" << "K03_______&'_.xml";
    QTest::newRow("line separators, noncharacters")
        << QString("K") + QChar(0x85) + QChar(0x2028) + QChar(0x2029) + QChar(0xfdd0) + QChar(0xffff) + "1"
        << "" << ".xml" << "K_____1.xml";
    // U+1FFFF takes two UTF-16 units yet yields one underscore, and the unpaired U+D800 yields
    // another, so replacement goes by code point: K, two underscores, 1.
    QTest::newRow("a noncharacter beyond the BMP, half a pair")
        << QString("K") + QString::fromUcs4(U"\U0001FFFF") + QChar(0xd800) + "1" << "" << ".xml" << "K__1.xml";
    QTest::newRow("a dot in the code") << "K12.2026" << "" << ".xml" << "K12.2026.xml";
    // Windows keeps these base names for its devices, whatever follows.
    QTest::newRow("CON") << "CON" << "" << ".xml" << "CON_.xml";
    QTest::newRow("nul, lower case") << "nul" << "" << "_KQSHMP.xml" << "nul_KQSHMP.xml";
    // The match is on the part before the first dot: "nul" is a device name there, so the
    // underscore goes in before ".2026".
    QTest::newRow("nul before a dot") << "nul.2026" << "" << ".xml" << "nul_.2026.xml";
    QTest::newRow("COM1") << "COM1" << "" << ".xml" << "COM1_.xml";
    // The space after LPT9 is kept because the tail follows it; only the device name gets an
    // underscore.
    QTest::newRow("LPT9 and a space") << "LPT9 " << "" << ".xml" << "LPT9_ .xml";
    // COM0 is left as it is, like CONSOLE, which only begins with CON.
    QTest::newRow("COM0 is no device") << "COM0" << "" << ".xml" << "COM0.xml";
    QTest::newRow("CONSOLE is no device") << "CONSOLE" << "" << ".xml" << "CONSOLE.xml";
    // Each dot of a name made only of dots becomes an underscore, so ".." cannot name a parent
    // folder.
    QTest::newRow("only dots") << ".." << "" << ".xml" << "__.xml";
    QTest::newRow("leading dot: no hidden file") << ".K12" << "" << ".xml" << "_K12.xml";
    QTest::newRow("leading spaces") << "  K12" << "" << ".xml" << "__K12.xml";
    // With no tail, the trailing dot, space and dot end the file name, and each becomes an
    // underscore: "K12. ." gives "K12___".
    QTest::newRow("trailing dots and spaces, no tail") << "K12. ." << "" << "" << "K12___";
    // An empty name still yields one underscore, so the file name never begins with the tail's
    // dot.
    QTest::newRow("empty name before a dot") << "" << "" << ".xml" << "_.xml";
    // 250 + 5 = 255 bytes is exactly the limit, so nothing is cut and the code K1 is not added.
    QTest::newRow("255 bytes fit") << a250 << "K1" << "_.pdf" << a250 + "_.pdf";
    // 251 + 5 = 256 bytes is one too many. The code, cleaned to "K_1" and put after "_", takes 4
    // bytes and the tail 5, leaving 246 for the name: 246 + 4 + 5 = 255.
    QTest::newRow("256 bytes: cut, code kept")
        << a250 + "b" << "K/1" << "_.pdf" << QString(246, QLatin1Char('a')) + "_K_1_.pdf";
    // With an empty code nothing is inserted; the name alone loses its last byte, "b".
    QTest::newRow("no code: cut only") << a250 + "b" << "" << "_.pdf" << a250 + "_.pdf";
    // "ế" written as e, a circumflex and an acute (5 bytes): never split.
    const QString decomposed = QString::fromUtf8("e\xcc\x82\xcc\x81");
    // 243 + 5 + 3 + 6 = 257 bytes. "_K1" and "_1.pdf" leave 246 bytes, room for "e" and one mark
    // (243 + 1 + 2), yet the letter goes whole with both its marks.
    QTest::newRow("letter with its marks") << QString(243, QLatin1Char('a')) + decomposed + "zzz" << "K1"
                                           << "_1.pdf" << QString(243, QLatin1Char('a')) + "_K1_1.pdf";
    // The 4-byte character would end at byte 248, past the 246 left by "_K1" and "_1.pdf", so it
    // is dropped whole rather than split.
    QTest::newRow("letter outside the BMP")
        << QString(244, QLatin1Char('a')) + QString::fromUtf8("\xf0\x9f\x9a\x97") + "zzz" << "K1" << "_1.pdf"
        << QString(244, QLatin1Char('a')) + "_K1_1.pdf";
    // A code too long itself: cut too, the tail whole.
    QTest::newRow("long code") << a250 + "b" << QString(300, QLatin1Char('c'))
                               << "_1.pdf" << "_" + QString(248, QLatin1Char('c')) + "_1.pdf";
}

void TestSafeText::fileName()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, tail);
    QFETCH(QString, expected);
    const QString file = SafeText::fileName(name, code, tail);
    QCOMPARE(file, expected);
    // Every row, cut or not, must also keep within the byte limit, counted in UTF-8.
    QVERIFY(file.toUtf8().size() <= SafeText::MAX_FILE_NAME_BYTES);
}

// Every escape starts with "%", so a literal "%" is escaped as well; that keeps the mapping one to
// one.
void TestSafeText::escapedFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing to escape") << "K02_2026" << "_BaoCaoTongHop.xlsx" << "K02_2026_BaoCaoTongHop.xlsx";
    QTest::newRow("slash") << "K02/2026" << ".xml" << "K02%2F2026.xml";
    QTest::newRow("percent itself") << "K02%2F2026" << ".xml" << "K02%252F2026.xml";
    // U+000A gives %0A and U+0085 gives %85, with two hex digits, while U+2028 takes "%u" and
    // four.
    QTest::newRow("control, C1, line separator") << QString("A\n") + QChar(0x85) + QChar(0x2028) << ".xml"
                                                 << "A%0A%85%u2028.xml";
    QTest::newRow("half a pair") << QString("A") + QChar(0xdc00) << ".xml" << "A%uDC00.xml";
    // Only the first letter is escaped, C as %43, which is enough to stop the name matching the
    // device CON.
    QTest::newRow("device") << "CON" << ".xml" << "%43ON.xml";
    // Every leading dot is escaped, not only the first: "..K" gives "%2E%2EK".
    QTest::newRow("leading dots") << "..K" << ".xml" << "%2E%2EK.xml";
    // A trailing dot is escaped only when it ends the file name; before ".xml" in the next row it
    // stays, giving "K..xml".
    QTest::newRow("trailing dot, no tail") << "K." << "" << "K%2E";
    QTest::newRow("trailing dot before a tail") << "K." << ".xml" << "K..xml";
}

void TestSafeText::escapedFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, tail);
    QFETCH(QString, expected);
    QCOMPARE(SafeText::escapedFileName(name, tail), expected);
}

void TestSafeText::withoutControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Nguyễn Văn A" << "Nguyễn Văn A";
    QTest::newRow("U+0001") << QString("Nguyễn\x01Văn") << "Nguyễn Văn";
    // Each control becomes one space, so "\r\n" turns into two spaces and the text keeps its
    // length.
    QTest::newRow("line breaks and tab") << "A\nB\r\nC\tD" << "A B  C D";
    QTest::newRow("U+0000 and U+001F") << QString("A") + QChar(0) + QChar(0x1f) + "B" << "A  B";
    // Only U+0000 to U+001F are replaced; U+007F passes through.
    QTest::newRow("U+007F is no C0 control") << QString("A") + QChar(0x7f) << QString("A") + QChar(0x7f);
}

void TestSafeText::withoutControls()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SafeText::withoutControls(text), expected);
    // hasControls must agree with withoutControls: true exactly when cleaning changed the text.
    QCOMPARE(SafeText::hasControls(text), text != expected);
    // A null string stays null rather than becoming an empty one.
    QVERIFY(SafeText::withoutControls(QString()).isNull());
}

void TestSafeText::logText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::newRow("plain") << "C1" << "\"C1\"";
    QTest::newRow("Vietnamese kept") << "Khóa một" << "\"Khóa một\"";
    QTest::newRow("4-byte character kept") << QString::fromUtf8("7\xF0\x9F\x98\x80") << QString::fromUtf8("\"7\xF0\x9F\x98\x80\"");
    QTest::newRow("quote and backslash") << "a\"b\\c" << "\"a\\\"b\\\\c\"";
    // Escaping the line end keeps the text on one log line, so the fake time stamp after it cannot
    // pass for a new entry.
    QTest::newRow("line ends") << "13\r\n2026-01-01 forged" << "\"13\\r\\n2026-01-01 forged\"";
    QTest::newRow("tab, NUL and escape") << QString("a\tb") + QChar(0) + QChar(0x1B) << "\"a\\tb\\u0000\\u001b\"";
    QTest::newRow("next line and line separator") << QString("a") + QChar(0x85) + QChar(0x2028) << "\"a\\u0085\\u2028\"";
    QTest::newRow("lone surrogate") << QString("a") + QChar(0xD800) << "\"a\\ud800\"";
    // Past LOG_TEXT_CHARS characters the quote closes, and "..." with the full length in
    // characters follows.
    QTest::newRow("long") << QString(65536, QChar('7'))
                          << "\"" + QString(SafeText::LOG_TEXT_CHARS, QChar('7')) + "\"... (65536 characters)";
}

void TestSafeText::logText()
{
    QFETCH(QString, text);
    QTEST(SafeText::logText(text), "logged");
}

void TestSafeText::xmlAndShownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("shown");
    const QString emoji = QString::fromUcs4(U"\U0001F697");
    QTest::newRow("plain, an emoji kept") << "Nguyễn " + emoji << "Nguyễn " + emoji << "Nguyễn " + emoji;
    QTest::newRow("C0 controls") << "A\tB\nC" << "A B C" << "A B C";
    QTest::newRow("U+FFFE, U+FFFF") << QString("A") + QChar(0xfffe) + QChar(0xffff) << "A  " << "A  ";
    // U+D83D and U+DE97 would form a pair if they stood together; with "B" between them, each is a
    // lone half and becomes a space.
    QTest::newRow("half a pair") << QString("A") + QChar(0xd83d) + "B" + QChar(0xde97) << "A B " << "A B ";
    // XML keeps DEL and the C1 controls, while the shown text replaces each with a space: three
    // spaces after A.
    QTest::newRow("DEL and C1: XML takes them") << QString("A") + QChar(0x7f) + QChar(0x85) + QChar(0x9f)
                                                << QString("A") + QChar(0x7f) + QChar(0x85) + QChar(0x9f) << "A   ";
    QTest::newRow("line and paragraph separators")
        << QString("A") + QChar(0x2028) + QChar(0x2029) << QString("A") + QChar(0x2028) + QChar(0x2029) << "A  ";
    // U+10FFFE is two UTF-16 units yet becomes one space in the shown text, so three noncharacters
    // give three spaces.
    QTest::newRow("noncharacters") << QString("A") + QChar(0xfdd0) + QChar(0xfdef) + QString::fromUcs4(U"\U0010FFFE")
                                   << QString("A") + QChar(0xfdd0) + QChar(0xfdef) + QString::fromUcs4(U"\U0010FFFE")
                                   << "A   ";
}

void TestSafeText::xmlAndShownText()
{
    QFETCH(QString, text);
    QFETCH(QString, xml);
    QFETCH(QString, shown);
    QCOMPARE(SafeText::xmlText(text), xml);
    QCOMPARE(SafeText::shownText(text), shown);
}

void TestSafeText::quoted()
{
    // Whole, however long, on one line.
    const QString text = QString(300, QLatin1Char('a')) + "\"\\\n" + QChar(0x2028) + QChar(0xd800) + "ấ";
    QCOMPARE(SafeText::quoted(text), "\"" + QString(300, QLatin1Char('a')) + "\\\"\\\\\\n\\u2028\\ud800ấ\"");
}

ORV_TEST_MAIN_CORE(TestSafeText)
#include "tst_safetext.moc"
