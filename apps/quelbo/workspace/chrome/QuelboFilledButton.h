#pragma once

#include "QuelboBoxLook.h"

#include <QPushButton>

#include <array>
#include <optional>

// What a filled button shows in one of its states: its box and its text's
// (and icon's) colour.
struct QuelboButtonLook {
    QuelboBoxLook box;
    QColor text;
    bool operator==(const QuelboButtonLook &) const = default;
};

// The states a filled button can be drawn in. A button in several shows the
// first of disabled, pressed, checked and hover that it has a look for, and
// its normal look when it has none of them.
enum class QuelboButtonState { normal, hover, checked, pressed, disabled };

// A push button drawn as a rounded fill with its own look per state (an
// accent button, a faint tile with a rule, a segment of a picker). Its text
// and icon keep the room of the padding and the outline from each edge, in
// every state, so nothing moves when the look changes; that room is the
// button's contents margins.
class QuelboFilledButton : public QPushButton {
    Q_OBJECT
public:
    explicit QuelboFilledButton(const QString &text = QString(), QWidget *parent = nullptr);

    // The normal look also gives the outline's width, and so the room, of every state.
    void setLook(QuelboButtonState state, const QuelboButtonLook &look);
    // The outline drawn instead of the state's while the button has the keyboard.
    void setFocusOutline(const QColor &colour, int width);
    void setPadding(const QMargins &padding);
    // The least height of the text's line (a short font still gets a button of this height).
    void setMinimumContentHeight(int height);

    // The look drawn in the button's present state.
    QuelboButtonLook shownLook() const;

    // Which state's look a button shows, given the looks it has.
    struct Flags {
        bool enabled = true;
        bool pressed = false;
        bool checked = false;
        bool hovered = false;
    };
    static QuelboButtonState shownState(const Flags &flags, const std::array<bool, 5> &hasLook);
    // The button's size around its content (the text and icon), its padding and outline.
    static QSize sizeAround(QSize content, const QMargins &padding, int borderWidth, int minimumContentHeight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The room of the padding and the normal look's outline, as the contents margins.
    void keepRoom();
    QSize contentSize() const;

    std::array<std::optional<QuelboButtonLook>, 5> looks_;
    std::optional<std::pair<QColor, int>> focusOutline_;
    QMargins padding_;
    int minimumContentHeight_ = 0;
};
