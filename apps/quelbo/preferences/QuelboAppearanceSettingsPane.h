#pragma once

#include "apps/quelbo/preferences/QuelboAppearancePaneContent.h"
#include "apps/quelbo/workspace/chrome/QuelboVerticalScrollArea.h"

#include <QAbstractButton>
#include <QHash>

#include <functional>
#include <optional>

class QuelboEditorSettingsStore;
class QuelboThemeManager;
struct QuelboEditorTheme;

// One theme's card: a preview of the sample in the theme's editor colours
// (two placeholder chips until the preview is built), its name, description
// and, when selected, a checkmark and a highlighted edge.
class QuelboThemeCard final : public QAbstractButton {
    Q_OBJECT
public:
    QuelboThemeCard(const QuelboAppearancePaneContent::Card &card, QWidget *parent = nullptr);

    const QuelboAppearancePaneContent::Card &card() const { return card_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The coloured sample for a number of columns, and the editor colours;
    // no colours: the placeholder.
    void setPreview(std::function<QString(int columns)> sampleHtml, const std::optional<QuelboEditorTheme> &colours);
    bool hasPreview() const { return bool(sampleHtml_); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QuelboAppearancePaneContent::Card card_;
    bool selected_ = false;
    std::function<QString(int columns)> sampleHtml_;
    // The sample as last fitted, and for how many columns.
    mutable QString fittedHtml_;
    mutable int fittedColumns_ = -1;
    QColor editorBackground_;
    QColor gutterBackground_;
};

// The Appearance pane: the application themes as a grid of cards. A click
// applies a theme everywhere through the theme manager; the previews always
// show each theme's dark editor colours and are built again when the user's
// light or dark editor theme changes (Midnight takes the dark one).
class QuelboAppearanceSettingsPane final : public QuelboVerticalScrollArea {
    Q_OBJECT
public:
    QuelboAppearanceSettingsPane(QuelboThemeManager &themes, QuelboEditorSettingsStore &settings, QWidget *parent = nullptr);

    QuelboThemeCard *card(QuelboAppTheme theme) const { return cards_.value(theme); }
    // How many times the previews were built.
    int previewBuilds() const { return previewBuilds_; }

private:
    void refreshSelection();
    void schedulePreviews();
    void buildPreviews();

    QuelboThemeManager &themes_;
    QuelboEditorSettingsStore &settings_;
    QHash<QuelboAppTheme, QuelboThemeCard *> cards_;
    QString previewedThemeIdentity_;
    bool previewScheduled_ = false;
    int previewBuilds_ = 0;
};
