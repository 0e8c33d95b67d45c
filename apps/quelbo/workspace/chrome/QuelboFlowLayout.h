#pragma once

#include <QLayout>
#include <QList>

// A row of controls (the buttons of a banner or a card) that wraps onto
// further rows when its room is narrower than the controls side by side.
// Every control keeps its preferred width, so no button is cut; the layout
// is never narrower than its widest control. Each row is aligned as the
// layout's alignment says (left, centred or right).
class QuelboFlowLayout : public QLayout {
public:
    explicit QuelboFlowLayout(Qt::Alignment alignment = Qt::AlignRight, QWidget *parent = nullptr);
    ~QuelboFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the visible items out in `rect`, placing them when `place` is set;
    // gives the height used.
    int arrange(const QRect &rect, bool place) const;
    QList<QLayoutItem *> visibleItems() const;

    QList<QLayoutItem *> items_;
};
