#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class QuelboThemeManager;

// The small square symbol button face of rails, launchers and panels: a
// rounded square in the theme's colours, the symbol on top, a gold dot when active.
class QuelboIconTile : public QWidget {
    Q_OBJECT
public:
    QuelboIconTile(QuelboThemeManager *themeManager, const QString &symbol, bool isActive, bool isHovered, qreal size,
                QWidget *parent = nullptr);

    QString symbol() const { return symbol_; }
    bool isActive() const { return isActive_; }
    bool isHovered() const { return isHovered_; }
    qreal glyphSize() const { return size_; }
    // The scale the face is drawn at: 1.04 while hovered and not active.
    qreal targetScale() const;
    qreal currentScale() const { return scale_; }

    void setSymbol(const QString &symbol);
    void setActive(bool active);
    void setHovered(bool hovered);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QuelboThemeManager> theme_;
    QString symbol_;
    bool isActive_ = false;
    bool isHovered_ = false;
    qreal size_ = 28;
    qreal scale_ = 1.0;
    QVariantAnimation *hoverAnimation_ = nullptr;
};
