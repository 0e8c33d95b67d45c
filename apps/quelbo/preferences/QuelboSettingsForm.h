#pragma once

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QLabel>
#include "apps/quelbo/workspace/chrome/QuelboVerticalScrollArea.h"
#include <QString>

class QVBoxLayout;
class QHBoxLayout;

// A symbol of the icon table drawn in the text colour (or the secondary
// one), redrawn when the palette changes.
class QuelboSettingsIcon final : public QLabel {
    Q_OBJECT
public:
    QuelboSettingsIcon(const QString &symbol, int points, bool secondary = false, QWidget *parent = nullptr);
    void setSymbol(const QString &symbol);
    void setColour(const QColor &colour); // an invalid colour: the palette's again
    QString symbol() const { return symbol_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void redraw();
    QString symbol_;
    int points_;
    bool secondary_;
    QColor colour_;
};

// One titled group of rows in a settings form: the title above, the rows
// inside one rounded box, a hairline between rows.
class QuelboSettingsFormSection final : public QWidget {
    Q_OBJECT
public:
    explicit QuelboSettingsFormSection(const QString &title, QWidget *parent = nullptr);

    QString title() const { return title_; }
    void addRow(QWidget *row);
    // An icon and a label on the leading side, the control on the trailing side.
    QWidget *addControlRow(const QString &symbol, const QString &label, QWidget *control);
    // A caption under the previous row (secondary colour, small).
    QLabel *addCaption(const QString &text);
    QList<QWidget *> rows() const { return rows_; }

    // A text in the caption font and the secondary colour.
    static QLabel *caption(const QString &text, QWidget *parent, qreal points = QuelboTextSize::body);
    // An icon and a text side by side.
    static QWidget *iconLabel(const QString &symbol, const QString &text, QWidget *parent, bool secondary = false,
                              qreal points = QuelboTextSize::title);

private:
    QString title_;
    QWidget *box_ = nullptr;
    QVBoxLayout *boxLayout_ = nullptr;
    QList<QWidget *> rows_;
};

// The grouped form the settings panes are built as: titled sections one
// under another in a vertically scrolling column, no Apply or Cancel.
class QuelboSettingsForm : public QuelboVerticalScrollArea {
    Q_OBJECT
public:
    explicit QuelboSettingsForm(QWidget *parent = nullptr);

    // An empty title: a section without header.
    QuelboSettingsFormSection *addSection(const QString &title);
    QList<QuelboSettingsFormSection *> sections() const;
    // The section of a title, or none.
    QuelboSettingsFormSection *section(const QString &title) const;

private:
    QWidget *content_ = nullptr;
    QVBoxLayout *column_ = nullptr;
};
