#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;

// A panel's 32-point header row: the title on the left (when shown), the
// panel's action controls on the right, a hairline along the bottom.
class QuelboPanelHeader : public QWidget {
    Q_OBJECT
public:
    QuelboPanelHeader(const QString &title, const QuelboChromeColors &ink, bool showsTitle, QWidget *parent = nullptr);

    // Actions are laid out right of the spacer, 8 points apart, and take the
    // tertiary tone unless they set a colour of their own.
    void addAction(QWidget *control);
    void setColors(const QuelboChromeColors &ink);
    void setTitle(const QString &title);
    QString title() const { return title_; }
    QLabel *titleLabel() const { return titleLabel_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColors();
    void elideTitle();

    QString title_;
    QuelboChromeColors ink_;
    QLabel *titleLabel_;
    QWidget *actions_;
    QHBoxLayout *actionsLayout_;
};
