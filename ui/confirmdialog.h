#ifndef ORV_UI_CONFIRMDIALOG_H
#define ORV_UI_CONFIRMDIALOG_H

#include <QDialog>

namespace Ui {
class ConfirmDialog;
}

// A yes-or-no question that ends with the result code its user chose before
// showing it: "Có" finishes the dialog with that code, "Hủy bỏ" only hides
// it, so the user's finished handler runs for a confirmation only.
class ConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ConfirmDialog(QWidget *parent = nullptr);
    ~ConfirmDialog() override;

    void setResultCode(int code);
    // A second line under the question, naming what it is about:
    // `before` + `name` + `after`, the name cut in the middle with "…" so
    // that the line keeps to DETAIL_WIDTH pixels. The line is there until
    // clearDetail.
    void setDetail(const QString &before, const QString &name, const QString &after);
    void clearDetail();

    static const int DETAIL_WIDTH = 760;

private slots:
    void on_btnConfirm_clicked();
    void on_btnCancel_clicked();

private:
    void fitContent();

    Ui::ConfirmDialog *ui;
    int m_resultCode = 0;
    QSize m_formSize;
};

#endif // ORV_UI_CONFIRMDIALOG_H
