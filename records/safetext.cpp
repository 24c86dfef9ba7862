/*
 * Prepares names and texts to leave the program as file names, XML text, shown text and log lines.
 * forEachCodePoint reads UTF-16 into code points, flagging a lone surrogate, and the character
 * tests nest: forbiddenInXml inside notShown inside notInFileName. replaced swaps each picked
 * character for one fixed string, while escapedFileName writes it as a %-escape, escaping "%"
 * itself so different names stay different. fileName and fileNameWithCode run cleaned, then cut to
 * MAX_FILE_NAME_BYTES of UTF-8 on grapheme boundaries, then finished.
 */
#include "records/safetext.h"

#include <QTextBoundaryFinder>

#include <cstring>

namespace {

// One character of a text: its code point, where it starts and how many
// UTF-16 units it takes. Half a surrogate pair stands alone.
struct CodePoint
{
    uint value;
    int at;
    int size;
    bool lone;
};

template <typename Visit>
void forEachCodePoint(const QString &text, Visit visit)
{
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is one code point of size 2; any other surrogate
        // is visited alone with lone set.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            visit(CodePoint{QChar::surrogateToUcs4(c, text.at(i + 1)), i, 2, false});
            i += 2;
        } else {
            visit(CodePoint{c.unicode(), i, 1, c.isSurrogate()});
            ++i;
        }
    }
}

bool isControl(const CodePoint &c)
{
    return c.value < 0x20;
}

bool forbiddenInXml(const CodePoint &c)
{
    return c.lone || c.value < 0x20 || c.value == 0xFFFE || c.value == 0xFFFF;
}

bool isNoncharacter(uint value)
{
    // (value & 0xFFFE) == 0xFFFE matches the last two code points of every plane, e.g. U+FFFE,
    // U+1FFFF and U+10FFFE.
    return (value >= 0xFDD0 && value <= 0xFDEF) || (value & 0xFFFE) == 0xFFFE;
}

bool notShown(const CodePoint &c)
{
    return forbiddenInXml(c) || (c.value >= 0x7F && c.value <= 0x9F) || c.value == 0x2028 || c.value == 0x2029
        || isNoncharacter(c.value);
}

bool notInFileName(const CodePoint &c)
{
    // The value < 0x80 bound matters: strchr converts its argument to char, so U+012F would
    // otherwise match '/'; U+0000, which would match the terminator, is already caught by
    // notShown.
    return notShown(c) || (c.value < 0x80 && std::strchr("/\\<>:\"|?*", int(c.value)));
}

// The text with each character `rule` picks written as `by`.
QString replaced(const QString &text, bool (*rule)(const CodePoint &), const QString &by)
{
    bool any = false;
    forEachCodePoint(text, [&](const CodePoint &c) { any = any || rule(c); });
    if (!any)
        return text;
    QString result;
    result.reserve(text.size());
    forEachCodePoint(text, [&](const CodePoint &c) {
        if (rule(c))
            result += by;
        else
            result += text.midRef(c.at, c.size);
    });
    return result;
}

int utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

bool isDotOrSpace(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(' ');
}

// The length of the device name `name` starts with, as Windows reads it
// (the part before the first dot, spaces after it aside, any case); 0 when
// it names none.
int deviceNameLength(const QString &name)
{
    int end = name.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = name.size();
    // Spaces before the dot are skipped: "con .txt" gives base "CON" and length 3.
    while (end > 0 && name.at(end - 1) == QLatin1Char(' '))
        --end;
    const QString base = name.left(end).toUpper();
    if (base == QLatin1String("CON") || base == QLatin1String("PRN") || base == QLatin1String("AUX")
        || base == QLatin1String("NUL"))
        return end;
    const bool numbered = base.size() == 4
        && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))
        && base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
    return numbered ? end : 0;
}

// Dots and spaces leading a name (a hidden file, "..") as "_".
QString withoutLeadingDots(QString name)
{
    for (QChar &c : name) {
        if (!isDotOrSpace(c))
            break;
        c = QLatin1Char('_');
    }
    return name;
}

// What fileName does to a name once its parts are joined: a name that
// would start with a dot (an empty one before the tail) or end in dots or
// spaces, or a device name.
QString finished(QString name)
{
    // An empty name before a tail such as ".xml" would be a hidden file; it becomes "_.xml".
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    for (int i = name.size() - 1; i >= 0 && isDotOrSpace(name.at(i)); --i)
        name[i] = QLatin1Char('_');
    const int device = deviceNameLength(name);
    // The "_" goes right after the device name: "CON.xml" becomes "CON_.xml", "nul" becomes
    // "nul_".
    if (device > 0)
        name.insert(device, QLatin1Char('_'));
    return name;
}

QString escapeOf(const CodePoint &c, const QString &text)
{
    // Below U+0100 two hex digits, so "%" gives "%25"; above, or for a lone surrogate, four per
    // UTF-16 unit, so U+1F600 gives "%uD83D%uDE00".
    if (!c.lone && c.value < 0x100)
        return QStringLiteral("%") + QString::number(c.value, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    QString units;
    for (int i = 0; i < c.size; ++i)
        units += QStringLiteral("%u")
            + QString::number(text.at(c.at + i).unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper();
    return units;
}

} // namespace

QString SafeText::cleaned(const QString &name)
{
    return replaced(name, notInFileName, QStringLiteral("_"));
}

QString SafeText::cut(const QString &text, int bytes)
{
    if (bytes <= 0)
        return QString();
    if (utf8Size(text) <= bytes)
        return text;
    // Grapheme boundaries are tried in order and the last whose prefix fits is kept, so a letter
    // never loses its marks; if the first grapheme alone is too long the result is empty.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    for (int next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        if (utf8Size(text.left(next)) > bytes)
            break;
        end = next;
    }
    return text.left(end);
}

QString SafeText::fileName(const QString &name, const QString &code, const QString &tail)
{
    const QString safeTail = cleaned(tail);
    const QString safeName = withoutLeadingDots(cleaned(name));
    const QString whole = safeName + safeTail;
    // A name that fits keeps no code; the code is added only when name and tail pass 255 bytes.
    if (utf8Size(whole) <= MAX_FILE_NAME_BYTES)
        return finished(whole);
    QString kept = safeTail;
    if (!code.isEmpty())
        kept = QLatin1Char('_') + cut(cleaned(code), MAX_FILE_NAME_BYTES - utf8Size(safeTail) - 1) + safeTail;
    return finished(cut(safeName, MAX_FILE_NAME_BYTES - utf8Size(kept)) + kept);
}

QString SafeText::fileNameWithCode(const QString &name, const QString &code, const QString &tail)
{
    const QString safeTail = cleaned(tail);
    // With no tail, escapedFileName escapes the code's dots and spaces at both ends instead of
    // leaving them to finished.
    const QString kept = QLatin1Char('_')
        + cut(escapedFileName(code, QString()), MAX_FILE_NAME_BYTES - utf8Size(safeTail) - 1) + safeTail;
    return finished(cut(withoutLeadingDots(cleaned(name)), MAX_FILE_NAME_BYTES - utf8Size(kept)) + kept);
}

QString SafeText::escapedFileName(const QString &name, const QString &tail)
{
    int leading = 0;
    while (leading < name.size() && isDotOrSpace(name.at(leading)))
        ++leading;
    // Without a tail the name ends the file name.
    int trailing = name.size();
    while (tail.isEmpty() && trailing > leading && isDotOrSpace(name.at(trailing - 1)))
        --trailing;
    QString escaped;
    forEachCodePoint(name, [&](const CodePoint &c) {
        // Leading dots and spaces, and trailing ones when no tail follows, are escaped, so "..a"
        // gives "%2E%2Ea" and stays apart from "__a".
        if (notInFileName(c) || c.value == '%' || c.at < leading || c.at >= trailing)
            escaped += escapeOf(c, name);
        else
            escaped += name.midRef(c.at, c.size);
    });
    const QString safeTail = cleaned(tail);
    // A result that would start with a device name gets its first character escaped: "CON" with
    // ".xml" gives "%43ON.xml".
    if (deviceNameLength(escaped + safeTail) > 0)
        escaped.replace(0, 1, escapeOf(CodePoint{escaped.at(0).unicode(), 0, 1, false}, escaped));
    // An empty name before ".xml" would give a hidden file ".xml".
    if (escaped.isEmpty() && safeTail.startsWith(QLatin1Char('.')))
        escaped = QStringLiteral("%"); // which no name escapes to
    return cut(escaped, MAX_FILE_NAME_BYTES - utf8Size(safeTail)) + safeTail;
}

QString SafeText::withoutControls(const QString &text)
{
    return replaced(text, isControl, QStringLiteral(" "));
}

bool SafeText::hasControls(const QString &text)
{
    bool any = false;
    forEachCodePoint(text, [&](const CodePoint &c) { any = any || isControl(c); });
    return any;
}

QString SafeText::xmlText(const QString &text)
{
    return replaced(text, forbiddenInXml, QStringLiteral(" "));
}

QString SafeText::shownText(const QString &text)
{
    return replaced(text, notShown, QStringLiteral(" "));
}

QString SafeText::quoted(const QString &text)
{
    QString line;
    line.reserve(text.size() + 2);
    line += QLatin1Char('"');
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '"':
            line += QLatin1String("\\\"");
            continue;
        case '\\':
            line += QLatin1String("\\\\");
            continue;
        case '\n':
            line += QLatin1String("\\n");
            continue;
        case '\r':
            line += QLatin1String("\\r");
            continue;
        case '\t':
            line += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        const QChar::Category category = c.category();
        // Half a surrogate pair too: it would not survive the log's UTF-8.
        const bool paired = c.isHighSurrogate() ? i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                                                : c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate();
        if (category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || (c.isSurrogate() && !paired))
            line += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    line += QLatin1Char('"');
    return line;
}

QString SafeText::logText(const QString &text)
{
    // The limit counts UTF-16 units: a 500-unit text gives its first 200 quoted, then "... (500
    // characters)"; a pair split by left() leaves a lone half that quoted escapes.
    if (text.size() <= LOG_TEXT_CHARS)
        return quoted(text);
    return quoted(text.left(LOG_TEXT_CHARS)) + QStringLiteral("... (%1 characters)").arg(text.size());
}
