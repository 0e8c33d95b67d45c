#pragma once

#include "apps/quelbo/project/QuelboProjectToolStatus.h"

#include <QWidget>

// One coloured status text of the strip: a single line in the small font,
// cut in the middle (start and end stay visible) when it does not fit,
// with its tooltip.
class QuelboProjectStatusLabel final : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectStatusLabel(QWidget *parent = nullptr);

    // The colour a status colour takes on this palette: secondary is the
    // text at reduced strength; the named colours take a deeper shade on a
    // light window so the words stay legible.
    static QColor colorFor(QuelboProjectStatusColor color, const QPalette &palette);

    void setContent(const QString &value, QuelboProjectStatusColor color, const QString &help);
    QString value() const { return value_; }
    QuelboProjectStatusColor color() const { return color_; }
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString value_;
    QuelboProjectStatusColor color_ = QuelboProjectStatusColor::secondary;
};
