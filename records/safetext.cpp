#include "records/safetext.h"

#include <QTextBoundaryFinder>

namespace {

int utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20;
}

} // namespace

QString SafeText::cleaned(const QString &name)
{
    static const QString unsafe = QStringLiteral("/\\<>:\"|?*");
    QString result = name;
    for (QChar &c : result) {
        if (unsafe.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return result;
}

QString SafeText::cut(const QString &text, int bytes)
{
    if (bytes <= 0)
        return QString();
    if (utf8Size(text) <= bytes)
        return text;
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
    const QString whole = cleaned(name) + safeTail;
    if (utf8Size(whole) <= MAX_FILE_NAME_BYTES)
        return whole;
    QString kept = safeTail;
    if (!code.isEmpty())
        kept = QLatin1Char('_') + cut(cleaned(code), MAX_FILE_NAME_BYTES - utf8Size(safeTail) - 1) + safeTail;
    return cut(cleaned(name), MAX_FILE_NAME_BYTES - utf8Size(kept)) + kept;
}

QString SafeText::withoutControls(const QString &text)
{
    if (!hasControls(text))
        return text;
    QString result = text;
    for (QChar &c : result) {
        if (isControl(c))
            c = QLatin1Char(' ');
    }
    return result;
}

bool SafeText::hasControls(const QString &text)
{
    for (const QChar c : text) {
        if (isControl(c))
            return true;
    }
    return false;
}

QString SafeText::logText(const QString &text)
{
    const int shown = qMin(text.size(), LOG_TEXT_CHARS);
    QString line;
    line.reserve(shown + 16);
    line += QLatin1Char('"');
    for (int i = 0; i < shown; ++i) {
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
        // A lone surrogate half too: it would not survive the log's UTF-8.
        const bool paired = c.isHighSurrogate() ? i + 1 < shown && text.at(i + 1).isLowSurrogate()
                                                : c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate();
        if (category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || (c.isSurrogate() && !paired))
            line += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            line += c;
    }
    line += QLatin1Char('"');
    if (shown < text.size())
        line += QStringLiteral("... (%1 characters)").arg(text.size());
    return line;
}
