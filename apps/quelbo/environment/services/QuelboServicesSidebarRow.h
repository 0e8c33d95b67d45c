#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

// One painted row of the services sidebar: the Docker label and group
// labels, a Docker resource, a cloud service, a linked service. A symbol
// in a fixed column, a title with an optional second line, an optional
// trailing count and status dot, on a rounded background when selected.
// Clicking anywhere runs the row's action; a row with a disclosure
// chevron toggles it from the chevron. Its context menu is built fresh
// each time it is asked for and owned by the sidebar, so a list redrawn
// while the menu is open takes nothing away from under it.
class QuelboServicesSidebarRow : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString symbol;
        QColor symbolColour;
        qreal symbolWidth = 16;
        int symbolPoints = 13;
        QString title;
        QFont titleFont;
        QColor titleColour;
        QString subtitle; // one line below the title when not empty
        QFont subtitleFont;
        QColor subtitleColour;
        Qt::TextElideMode subtitleElide = Qt::ElideRight;
        QString trailingText; // a count at the trailing edge
        QFont trailingFont;
        QColor trailingColour;
        std::optional<QColor> dot; // the status dot at the trailing edge
        QColor background = Qt::transparent;
        QColor hover = Qt::transparent;
        std::optional<bool> disclosure; // a chevron before the symbol: open or closed
        qreal leadingPadding = 7;
        qreal trailingPadding = 7;
        qreal spacing = 8;
        int height = 30;
    };

    QuelboServicesSidebarRow(const Look &look, std::function<void()> activate, QWidget *parent = nullptr);

    const Look &look() const { return look_; }
    // The chevron's own action (the row's disclosure state).
    void setDisclosureAction(std::function<void()> toggle) { toggle_ = std::move(toggle); }
    // Builds the context menu; none means the row has no menu.
    void setMenuBuilder(std::function<QMenu *(QWidget *parent)> build) { buildMenu_ = std::move(build); }
    // A trailing control of the row's own (the linked service's actions).
    void setTrailingWidget(QWidget *widget);

    // What a click at this point would do: toggle (the chevron) or activate.
    void click(const QPointF &point);
    // The context menu a right click shows, parented to `parent`.
    QMenu *makeMenu(QWidget *parent) const { return buildMenu_ ? buildMenu_(parent) : nullptr; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF chevronFrame() const;
    qreal contentStart() const;

    Look look_;
    std::function<void()> activate_;
    std::function<void()> toggle_;
    std::function<QMenu *(QWidget *)> buildMenu_;
    QWidget *trailing_ = nullptr;
    bool hovering_ = false;
};
