#pragma once

#include <QWidget>

class QuelboFeedbackAttachment;
class QAbstractButton;
class QToolButton;

// One attachment in the composer's strip: its symbol, name and size (press
// to preview) and a remove button, on a rounded tinted plate.
class QuelboFeedbackAttachmentChip : public QWidget {
    Q_OBJECT
public:
    QuelboFeedbackAttachmentChip(const QuelboFeedbackAttachment &attachment, QWidget *parent = nullptr);

    QAbstractButton *previewButton() const { return previewButton_; }
    QToolButton *removeButton() const { return removeButton_; }

Q_SIGNALS:
    void previewRequested();
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyAppearance();

    QAbstractButton *previewButton_;
    QToolButton *removeButton_;
};
