/*
 * Paints a report template onto whatever device the painter draws on. Each item's rectangle, given
 * in millimetres from the page margins, is scaled by the device's logical DPI. Items are painted
 * in template order, so later ones cover earlier ones. Text items first have their $V{name} and
 * $D{source.field} placeholders filled from the DataSourceManager, and image items take a QImage
 * from a variable. The renderer holds references to the template and the data, so both must
 * outlive it.
 */
#include "lib/report/reportrenderer.h"

#include "lib/report/datasourcemanager.h"
#include "lib/report/reporttemplate.h"
#include "lib/report/textblock.h"

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>

namespace LimeReport {

namespace {

QString textOf(const QVariant &value)
{
    // An unknown name (an invalid value), an image or a pixmap gives empty text, so the
    // placeholder simply disappears.
    if (!value.isValid() || value.userType() == QMetaType::QImage || value.userType() == QMetaType::QPixmap)
        return QString();
    return value.toString();
}

} // namespace

ReportRenderer::ReportRenderer(const ReportTemplate &reportTemplate, const DataSourceManager &data)
    : m_template(reportTemplate), m_data(data)
{
}

QString ReportRenderer::expand(const QString &text, int row) const
{
    // For example, "No. $V{ num } of $D{exam.name}" with num 7 and the row's exam.name "A" reads
    // "No. 7 of A"; the name inside the braces is trimmed.
    static const QRegularExpression field(QStringLiteral("\\$([VD])\\{([^}]*)\\}"));
    QString out;
    int last = 0;
    QRegularExpressionMatchIterator it = field.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        out += text.midRef(last, match.capturedStart() - last);
        const QString name = match.captured(2).trimmed();
        if (match.captured(1) == QLatin1String("V")) {
            out += textOf(m_data.variableValue(name));
        } else {
            // Only a name with a dot after its first character inserts a value. The first dot
            // splits it, so "a.b.c" is source "a", field "b.c".
            const int dot = name.indexOf('.');
            if (dot > 0)
                out += textOf(m_data.fieldValue(name.left(dot), name.mid(dot + 1), row));
        }
        last = match.capturedEnd();
    }
    // The text after the last placeholder; text without any placeholder comes back unchanged.
    out += text.midRef(last);
    return out;
}

void ReportRenderer::render(QPainter *painter) const
{
    QPaintDevice *device = painter->device();
    // 25.4 mm to the inch: at 300 dpi a millimetre is about 11.81 pixels, so a 10 mm box spans
    // about 118 pixels.
    const qreal dpmmX = device->logicalDpiX() / 25.4;
    const qreal dpmmY = device->logicalDpiY() / 25.4;
    const QSizeF page = m_template.pageSize();
    const QMarginsF margins = m_template.margins();
    auto toDevice = [&](const QRectF &mm) {
        return QRectF((mm.x() + margins.left()) * dpmmX, (mm.y() + margins.top()) * dpmmY, mm.width() * dpmmX,
                      mm.height() * dpmmY);
    };
    auto pointToDevice = [&](const QPointF &mm) {
        return QPointF((mm.x() + margins.left()) * dpmmX, (mm.y() + margins.top()) * dpmmY);
    };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // The white page starts at the device origin and is not shifted by the margins.
    painter->fillRect(QRectF(0, 0, page.width() * dpmmX, page.height() * dpmmY), Qt::white);

    for (const ReportItem &item : m_template.items()) {
        switch (item.type) {
        case ReportItem::Text: {
            const QString text = expand(item.text, item.row);
            // A text made only of placeholders whose values are all empty draws nothing.
            if (text.isEmpty())
                break;
            QFont font(item.fontFamily);
            font.setPointSizeF(item.fontSize);
            font.setBold(item.bold);
            font.setItalic(item.italic);
            painter->setPen(item.color);
            // Only whole lines, the last ending in "…" when text is left
            // over: a line cut through by the box's edge reads as another
            // text, or as none.
            TextBlock(text, font, device, toDevice(item.rect), item.alignment, item.wrap).draw(painter);
            break;
        }
        case ReportItem::Image: {
            const QVariant value = m_data.variableValue(item.variable);
            if (value.userType() != QMetaType::QImage)
                break;
            QImage image = value.value<QImage>();
            if (image.isNull())
                break;
            QRectF target = toDevice(item.rect);
            if (item.keepAspect) {
                // The image is scaled to fit inside the box and centred in it: a 200×100 image in
                // a 50×50 mm box becomes 50×25 mm, with equal space above and below.
                const QSizeF fitted = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                target = QRectF(target.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            }
            painter->setRenderHint(QPainter::SmoothPixmapTransform, item.smooth);
            // A crisp drawing (a code) must keep its edges: no smoothing on
            // screen, no lossy compression in a PDF.
            painter->setRenderHint(QPainter::LosslessImageRendering, !item.smooth);
            painter->drawImage(target, image);
            break;
        }
        case ReportItem::Line: {
            QPen pen(item.color);
            // The width in millimetres is converted with the horizontal density, even for a
            // vertical line.
            pen.setWidthF(item.penWidth * dpmmX);
            painter->setPen(pen);
            painter->drawLine(pointToDevice(item.line.p1()), pointToDevice(item.line.p2()));
            break;
        }
        case ReportItem::Box: {
            const QRectF target = toDevice(item.rect);
            // The fill goes down before the outline so the outline stays on top; an invalid colour
            // means no fill, and a width of zero means no outline.
            if (item.fill.isValid())
                painter->fillRect(target, item.fill);
            if (item.penWidth > 0) {
                QPen pen(item.color);
                pen.setWidthF(item.penWidth * dpmmX);
                painter->setPen(pen);
                // Without this, drawRect would also paint with whatever brush was last set.
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(target);
            }
            break;
        }
        }
    }
    painter->restore();
}

} // namespace LimeReport
