#pragma once

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QColor>
#include <QLabel>
#include <QString>

class QBoxLayout;
class QuelboSettingsFormSection;

// Adds a row made of a layout to a settings form section.
QWidget *quelboAddLayoutRow(QuelboSettingsFormSection *section, QBoxLayout *row);

// A one-line status: a symbol in the tone's colour beside wrapping text.
class QuelboStatusLine final : public QWidget {
    Q_OBJECT

public:
    enum class Tone { secondary, success, warning, failure, plain };

    explicit QuelboStatusLine(QWidget *parent = nullptr, qreal points = QuelboTextSize::body);
    void showText(const QString &text, const QString &symbol, Tone tone);
    QString text() const;
    QString symbol() const { return symbol_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void repaintIcon();

    QLabel *icon_ = nullptr;
    QLabel *label_ = nullptr;
    QString symbol_;
    Tone tone_ = Tone::secondary;
    qreal points_;
};

namespace QuelboPaneStyle {
QColor toneColor(QuelboStatusLine::Tone tone);
// A label in the given size and weight; secondary text takes the palette's
// reduced strength.
QLabel *label(const QString &text, qreal points, QFont::Weight weight = QFont::Normal, bool secondary = false,
              QWidget *parent = nullptr);
// A symbol as a fixed-size label.
QLabel *symbol(const QString &name, const QColor &color, int points, QWidget *parent = nullptr);
void setSymbol(QLabel *label, const QString &name, const QColor &color, int points);
} // namespace QuelboPaneStyle
