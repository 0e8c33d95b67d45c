#pragma once

#include <QScrollArea>
#include <QSizeF>

#include <optional>

// What a themed scroll view knows of its content: its size, and its
// top-left corner relative to the viewport (negative once scrolled forward).
struct QuelboScrollMetrics {
    QSizeF contentSize;
    QPointF origin;
    bool operator==(const QuelboScrollMetrics &) const = default;
};

// The scroll container of the workspace panels: no system scroll bars, thin
// capsule indicators of its own drawn over the content in the theme's tones.
// Clicks pass through the indicators; the wheel and the keyboard scroll.
class QuelboThemedScrollView : public QScrollArea {
    Q_OBJECT
public:
    // The thumb along one axis: its distance from the track's start and its length.
    struct Indicator {
        qreal offset;
        qreal length;
        bool operator==(const Indicator &) const = default;
    };
    // None when the content overflows the viewport by at most one point.
    static std::optional<Indicator> indicator(qreal viewport, qreal content, qreal origin);

    QuelboThemedScrollView(Qt::Orientations axes, QWidget *content, QWidget *parent = nullptr);

    Qt::Orientations axes() const { return axes_; }
    QuelboScrollMetrics metrics() const;
    std::optional<Indicator> verticalIndicator() const;
    std::optional<Indicator> horizontalIndicator() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Overlay;
    void placeOverlay();

    Qt::Orientations axes_;
    Overlay *overlay_;
};
