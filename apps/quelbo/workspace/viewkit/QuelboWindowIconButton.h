#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"

#include <QColor>
#include <QIcon>
#include <QMenu>
#include <QPointer>

#include <optional>

// A symbol button of the window's bars: a fixed frame, the symbol in one
// colour (the tertiary tone while disabled), an optional fill behind it and
// the hover tile. With a menu, a click opens the menu below the button.
class QuelboWindowIconButton : public QuelboChromeButton {
    Q_OBJECT
public:
    QuelboWindowIconButton(const QString &symbol, QSize frame, qreal points, const QuelboChromeColors &ink, std::function<void()> action,
                           QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    QString symbol() const { return symbol_; }
    void setColour(const QColor &colour);
    QColor colour() const { return colour_; }
    void setFill(const std::optional<QColor> &fill);
    std::optional<QColor> fill() const { return fill_; }
    void setHoverFill(bool hoverFill) { hoverFill_ = hoverFill; }
    void setHelp(const QString &help);
    void setMenu(QMenu *menu) { menu_ = menu; }
    QMenu *menu() const { return menu_; }
    // The colour the symbol is drawn in now.
    QColor shownColour() const;

    // A symbol as a menu item's icon, in the text colour of `context`.
    static QIcon menuIcon(const QString &symbol, const QWidget *context);

    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString symbol_;
    QSize frame_;
    qreal points_;
    QColor colour_;
    std::optional<QColor> fill_;
    bool hoverFill_ = true;
    QPointer<QMenu> menu_;
};
