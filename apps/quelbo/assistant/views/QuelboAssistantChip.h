#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"

class QMenu;

// The compact pop-up button of the assistant's header: a short title and a
// down chevron on a rounded tile that opens a menu of the caller's items.
// A chip that keeps its text's width is never narrowed; one that does not
// may be, and its title then loses its middle.
class QuelboAssistantChip : public QuelboChromeButton {
    Q_OBJECT
public:
    QuelboAssistantChip(const QString &title, const QuelboChromeColors &ink, const QString &help, bool sizesToText,
                        QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return title_; }
    // The caller fills it; choosing an item runs the item's own action.
    QMenu *menu() const { return menu_; }
    // The title as drawn at the current width.
    QString shownTitle() const;

    // What the tile shows in each state: the title's colour, and the
    // background (the accent only under the pointer of an enabled chip).
    static QColor titleColour(const QuelboChromeColors &ink, bool enabled);
    static QColor background(const QuelboChromeColors &ink, bool hovering, bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString title_;
    bool sizesToText_;
    QMenu *menu_;
};
