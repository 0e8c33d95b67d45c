#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"

#include <functional>
#include <optional>

// A small icon-and-label command of a local bar, optionally tinted.
class QuelboLocalCommand : public QuelboChromeButton {
    Q_OBJECT
public:
    QuelboLocalCommand(const QString &title, const QString &symbol, const QuelboChromeColors &ink, bool enabled,
                       const std::optional<QColor> &tint, std::function<void()> action, QWidget *parent = nullptr);

    // Enabled: the tint, else the primary tone; disabled: the tertiary tone.
    static QColor labelColour(const QuelboChromeColors &ink, bool enabled, const std::optional<QColor> &tint);

    void setTint(const std::optional<QColor> &tint);
    QString symbol() const { return symbol_; }
    // The title as drawn at the command's present width.
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString symbol_;
    std::optional<QColor> tint_;
};
