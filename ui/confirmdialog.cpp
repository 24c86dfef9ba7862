/*
 * Implements the confirmation dialog with an optional detail line under its question. The
 * constructor keeps the form's designed size. setDetail and clearDetail change the line, and each
 * then calls fitContent so the dialog grows to the line or shrinks back.
 */
#include "ui/confirmdialog.h"

#include "ui_confirmdialog.h"

#include <QFontMetrics>
#include <QLayout>

ConfirmDialog::ConfirmDialog(QWidget *parent) : QDialog(parent), ui(new Ui::ConfirmDialog)
{
    ui->setupUi(this);
    // This is the designed size, taken before any detail line exists, and fitContent never goes
    // below it.
    m_formSize = size();
    ui->lbDetail->hide();
}

ConfirmDialog::~ConfirmDialog()
{
    delete ui;
}

void ConfirmDialog::setResultCode(int code)
{
    m_resultCode = code;
}

void ConfirmDialog::setDetail(const QString &before, const QString &name, const QString &after)
{
    const QFontMetrics metrics(ui->lbDetail->font());
    // This is the room left for the name once `before` and `after` are measured: if they take 300
    // px, 460 remain. A negative room is clamped to 0 on the next line.
    const int room = DETAIL_WIDTH - metrics.horizontalAdvance(before + after);
    ui->lbDetail->setText(before + metrics.elidedText(name, Qt::ElideMiddle, qMax(room, 0)) + after);
    ui->lbDetail->show();
    fitContent();
}

void ConfirmDialog::clearDetail()
{
    ui->lbDetail->clear();
    ui->lbDetail->hide();
    fitContent();
}

void ConfirmDialog::fitContent()
{
    // Wide enough for the line, never narrower than the form (the button
    // row's spacers would ask for more than it needs).
    layout()->invalidate();
    // Invalidating and then activating the layout puts the label's new visibility and text into
    // the size hints that are read below.
    layout()->activate();
    const QMargins margins = layout()->contentsMargins();
    const int lineWidth = ui->lbDetail->isVisible()
        ? ui->lbDetail->sizeHint().width() + margins.left() + margins.right() + 2 * margins.left()
        : 0;
    resize(qMax(m_formSize.width(), lineWidth), qMax(m_formSize.height(), sizeHint().height()));
}

void ConfirmDialog::on_btnConfirm_clicked()
{
    // The dialog finishes with the code last given to setResultCode, or 0 if none was given, and
    // finished carries that code.
    done(m_resultCode);
}

void ConfirmDialog::on_btnCancel_clicked()
{
    hide();
}
