#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// One line of text that shortens itself with an ellipsis where it does not
// fit: in the middle for paths, at the end for a line of a file.
class QuelboVcsElidedLabel : public QWidget {
    Q_OBJECT
public:
    QuelboVcsElidedLabel(Qt::TextElideMode mode, const QFont &font, const QColor &colour, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    void setColour(const QColor &colour);
    // What is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::TextElideMode mode_;
    QString text_;
    QColor colour_;
};
