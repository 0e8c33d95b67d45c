#pragma once

#include "apps/quelbo/learn/QuelboLearnContent.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QAbstractButton>

// The green of a completed lesson.
QColor learnCompletionGreen();

// A section's header line: symbol, title, a count at the trailing end and
// the disclosure chevron; a click anywhere toggles the section.
class QuelboLearnSectionHeader : public QAbstractButton {
    Q_OBJECT
public:
    QuelboLearnSectionHeader(const QString &symbol, const QString &title, const QString &trailing, bool expanded,
                             const QuelboChromeColors &ink, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString symbol_;
    QString trailing_;
    bool expanded_;
    QuelboChromeColors ink_;
};

// The row of one lesson or example script.
class QuelboLearnLessonRow : public QAbstractButton {
    Q_OBJECT
public:
    QuelboLearnLessonRow(const QuelboLearnLesson &lesson, bool isCurrent, bool isComplete, bool showsProgress,
                         const QuelboChromeColors &ink, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool isCurrent() const { return current_; }
    bool isComplete() const { return complete_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QuelboLearnLesson lesson_;
    bool current_;
    bool complete_;
    bool showsProgress_;
    bool hovering_ = false;
    QuelboChromeColors ink_;
};
