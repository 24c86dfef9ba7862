#ifndef LIB_REPORT_TEXTBLOCK_H
#define LIB_REPORT_TEXTBLOCK_H

#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

class QPaintDevice;
class QPainter;

namespace LimeReport {

// A text item's text laid out in its box, on a device: broken into lines
// at the box's width (between words, or inside a word longer than a line;
// at the line breaks it holds, whether it wraps or not), and of those only
// the lines that fit whole into the box's height. When text is left over,
// or a line that does not wrap is wider than the box, the last line drawn
// ends in "…". So no line is ever drawn cut through, and a cut text says
// so. Lengths are the device's pixels.
class TextBlock
{
public:
    struct Line
    {
        QString text;
        // Where the line's glyphs go: its width is the text's, its height
        // the font's line height.
        QRectF rect;
        qreal baseline = 0;
    };

    // alignment: Qt::Alignment flags, horizontal and vertical.
    TextBlock(const QString &text, const QFont &font, QPaintDevice *device, const QRectF &box, int alignment,
              bool wrap);

    const QVector<Line> &lines() const { return m_lines; }
    // Whether text was left out ("…" ends the last line).
    bool isCut() const { return m_cut; }

    // Draws the lines with the painter's pen, in the font given.
    void draw(QPainter *painter) const;

private:
    QFont m_font;
    QVector<Line> m_lines;
    bool m_cut = false;
};

} // namespace LimeReport

#endif // LIB_REPORT_TEXTBLOCK_H
