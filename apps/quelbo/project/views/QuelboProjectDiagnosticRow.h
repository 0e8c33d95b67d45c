#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QAbstractButton>

class QLabel;

// One diagnostic of the problems section, clickable over its whole width:
// a severity icon, the location (a fixed column, cut in the middle) and the
// message (at most two lines, shortened at the end).
class QuelboProjectDiagnosticRow : public QAbstractButton {
    Q_OBJECT
public:
    // Room for a file name and its line and column in the system font.
    static constexpr int locationWidth = 170;

    explicit QuelboProjectDiagnosticRow(QWidget *parent = nullptr);

    void setDiagnostic(const QuelboProjectDiagnostic &diagnostic);
    const QuelboProjectDiagnostic &diagnostic() const { return diagnostic_; }

    QLabel *iconLabel() const { return icon_; }
    QLabel *locationLabel() const { return location_; }
    QLabel *messageLabel() const { return message_; }
    QString symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void fit();
    void applyColours();

    QLabel *icon_;
    QLabel *location_;
    QLabel *message_;
    QuelboProjectDiagnostic diagnostic_;
    QString symbol_;
    bool hovered_ = false;
};
