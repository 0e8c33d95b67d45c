#pragma once

#include "apps/widgets/QuelboWidgetProvider.h"

#include <QUrl>
#include <QWidget>

// The two sizes a widget comes in.
enum class QuelboWidgetFamily { small, medium };

// What both widgets share: a fixed-size card drawn on the window background
// colour with the default padding, showing one entry. A click anywhere opens
// "quelbo://welcome" through the desktop, which hands it to the running
// application; a drag moves the frameless window instead.
class QuelboWidgetView : public QWidget {
    Q_OBJECT
public:
    static QUrl widgetUrl();
    static QSize sizeFor(QuelboWidgetFamily family);
    static constexpr int padding = 16;
    static constexpr int spacing = 10;

    QuelboWidgetFamily family() const { return family_; }
    const QuelboWidgetEntry &entry() const { return entry_; }
    void setEntry(const QuelboWidgetEntry &entry);

protected:
    QuelboWidgetView(QuelboWidgetFamily family, QWidget *parent);
    // The content box inside the padding.
    QRect contentRect() const;
    QColor secondaryColor() const;
    bool isDark() const;

    void paintEvent(QPaintEvent *event) override;
    virtual void paintContent(QPainter &painter) = 0;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QuelboWidgetFamily family_;
    QuelboWidgetEntry entry_;
    QPoint pressPosition_;
    bool pressed_ = false;
    bool moving_ = false;
};

// The quick-start widget: the code icon, "Quelbo" and an invitation back to
// the project opened last.
class QuelboQuickStartWidgetView final : public QuelboWidgetView {
    Q_OBJECT
public:
    explicit QuelboQuickStartWidgetView(QuelboWidgetFamily family, QWidget *parent = nullptr);
    static QString subtitle(const std::optional<QString> &projectName, QuelboWidgetFamily family);

protected:
    void paintContent(QPainter &painter) override;
};

// The Python tip widget: one of seven tips, a different one each day.
class QuelboPythonTipWidgetView final : public QuelboWidgetView {
    Q_OBJECT
public:
    explicit QuelboPythonTipWidgetView(QuelboWidgetFamily family, QWidget *parent = nullptr);
    // The tip for an index: its row modulo 7.
    static QString tip(qint64 tipIndex);

protected:
    void paintContent(QPainter &painter) override;
};
