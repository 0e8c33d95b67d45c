#pragma once

#include <QDialog>

class QLabel;

// Shows an attachment's image copy inside the application, scaled to fit.
class QuelboFeedbackImagePreview : public QDialog {
    Q_OBJECT
public:
    // False when the file is not an image this build can read.
    static bool canShow(const QString &path);
    QuelboFeedbackImagePreview(const QString &path, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescale();
    QPixmap pixmap_;
    QLabel *label_;
};
