#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"

#include <functional>

// A 32-point square tool button of the window's rails.
class QuelboRailButton : public QuelboChromeButton {
    Q_OBJECT
public:
    enum class IconColour { white, gold, blue, primaryText, secondaryText };
    enum class Background { activeLook, blue, blueTint, hoverFill, clear };
    struct Look {
        IconColour glyph;
        Background background;
        bool operator==(const Look &) const = default;
    };
    // alwaysBlue before isActive before isOpen before hovering for the glyph;
    // an active button always has the active look behind it.
    static Look look(bool alwaysBlue, bool isActive, bool isOpen, bool hovered);

    QuelboRailButton(const QString &symbol, const QString &title, const QuelboChromeColors &ink, bool isOpen, bool isActive,
                     bool alwaysBlue, std::function<void()> action, QWidget *parent = nullptr);

    void setOpen(bool open);
    void setActive(bool active);
    void setAlwaysBlue(bool alwaysBlue);
    bool isOpen() const { return isOpen_; }
    bool isActive() const { return isActive_; }
    Look currentLook() const { return look(alwaysBlue_, isActive_, isOpen_, hovering()); }

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString symbol_;
    bool isOpen_;
    bool isActive_;
    bool alwaysBlue_;
};
