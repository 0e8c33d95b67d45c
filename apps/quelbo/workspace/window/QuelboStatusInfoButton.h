#pragma once

#include <QAbstractButton>

#include <optional>

class QLabel;

// A status bar item that opens a small popover above the bar with a longer
// explanation; its help tag is that explanation too.
class QuelboStatusInfoButton : public QAbstractButton {
    Q_OBJECT
public:
    QuelboStatusInfoButton(const QString &title, const QString &detail, const std::optional<QString> &systemImage = std::nullopt,
                           QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &detail);
    QString title() const { return text(); }
    QString detail() const { return detail_; }
    bool presented() const;
    // The popover's text (tests read it).
    QLabel *popoverLabel() const { return popoverLabel_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle();

    QString detail_;
    std::optional<QString> systemImage_;
    QWidget *popover_;
    QLabel *popoverLabel_;
};
