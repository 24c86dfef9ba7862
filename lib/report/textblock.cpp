#include "lib/report/textblock.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace LimeReport {

namespace {

const QString ELLIPSIS = QStringLiteral("\u2026");

// Lengths measured on two devices, or in millimetres turned into pixels,
// differ in their last bits: a line that fits to within this fits.
const qreal FIT_TOLERANCE = 1e-3;

QString withoutTrailingSpaces(QString text)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// The longest start of `text` (ending between two letters, a letter's marks
// kept with it) that, followed by "…", is at most `width` wide.
QString elided(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    QString kept = withoutTrailingSpaces(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, kept);
    finder.toEnd();
    while (!kept.isEmpty() && metrics.horizontalAdvance(kept + ELLIPSIS) > width + FIT_TOLERANCE) {
        const int previous = finder.toPreviousBoundary();
        kept.truncate(qMax(previous, 0));
        kept = withoutTrailingSpaces(kept);
        finder = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, kept);
        finder.toEnd();
    }
    return kept + ELLIPSIS;
}

} // namespace

TextBlock::TextBlock(const QString &text, const QFont &font, QPaintDevice *device, const QRectF &box,
                     int alignment, bool wrap)
    : m_font(font)
{
    const QFontMetricsF metrics(font, device);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);

    // What fits: each line's text, width and height, top to bottom.
    struct Fitted
    {
        QString text;
        qreal width;
        qreal height;
        qreal ascent;
    };
    QVector<Fitted> fitted;
    qreal used = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font, device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(box.width());
            if (used + line.height() > box.height() + FIT_TOLERANCE) {
                m_cut = true;
                break;
            }
            fitted.append({paragraph.mid(line.textStart(), line.textLength()), line.naturalTextWidth(),
                           line.height(), line.ascent()});
            used += line.height();
        }
        layout.endLayout();
        if (m_cut)
            break;
    }

    qreal top = box.top();
    if (alignment & Qt::AlignVCenter)
        top += (box.height() - used) / 2;
    else if (alignment & Qt::AlignBottom)
        top += box.height() - used;
    for (int i = 0; i < fitted.size(); ++i) {
        QString shown = withoutTrailingSpaces(fitted.at(i).text);
        // A line that does not wrap may be wider than the box.
        const bool tooWide = fitted.at(i).width > box.width() + FIT_TOLERANCE;
        if (tooWide || (m_cut && i == fitted.size() - 1)) {
            shown = elided(shown, metrics, box.width());
            m_cut = true;
        }
        const qreal width = metrics.horizontalAdvance(shown);
        qreal left = box.left();
        if (alignment & Qt::AlignHCenter)
            left += (box.width() - width) / 2;
        else if (alignment & Qt::AlignRight)
            left += box.width() - width;
        Line line;
        line.text = shown;
        line.rect = QRectF(left, top, width, fitted.at(i).height);
        line.baseline = top + fitted.at(i).ascent;
        m_lines.append(line);
        top += fitted.at(i).height;
    }
}

void TextBlock::draw(QPainter *painter) const
{
    painter->setFont(m_font);
    for (const Line &line : m_lines)
        painter->drawText(QPointF(line.rect.left(), line.baseline), line.text);
}

} // namespace LimeReport
