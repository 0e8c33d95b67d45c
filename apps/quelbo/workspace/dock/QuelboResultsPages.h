#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/model/QuelboProjectNeed.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QuelboActionEmptyState;
class QuelboEmptyStateSlot;
class QuelboRecoveryCard;
class QuelboRecoveryCardModel;

// The content region of the tests, coverage and profiler surfaces: one page
// shown at a time out of a progress line, the raw output (a read-only plain
// text, laid out only where it shows), an empty state with one action, the
// recovery card of a project need, and the surface's own result pages.
// Each page is rebuilt only when what it shows changed.
class QuelboResultsPages : public QWidget {
    Q_OBJECT
public:
    // `recovery` is what the recovery card's actions act on.
    QuelboResultsPages(QuelboRecoveryCardModel &recovery, const QuelboChromeColors &ink, const QString &runningText,
                       const QString &needTitle, QWidget *parent = nullptr);
    ~QuelboResultsPages() override;

    // One of the surface's own pages.
    void addPage(QWidget *page);
    void showPage(QWidget *page);
    void showRunning();
    // "No output." stands for an empty text.
    void showOutput(const QString &text);
    void showEmpty(const QString &message, const QString &actionTitle, std::function<void()> action,
                   const std::optional<QString> &footnote = std::nullopt);
    void showNeed(const QuelboProjectNeed &need);
    void applyColors(const QuelboChromeColors &ink);

    QWidget *currentPage() const;
    QWidget *runningPage() const { return runningPage_; }
    QPlainTextEdit *outputView() const { return output_; }
    QuelboActionEmptyState *emptyState() const;
    QWidget *needPage() const { return needPage_; }
    QuelboRecoveryCard *recoveryCard() const { return card_; }

private:
    QuelboRecoveryCardModel &recovery_;
    QuelboChromeColors ink_;
    QStackedLayout *stack_;
    QWidget *runningPage_;
    QLabel *runningLabel_;
    QPlainTextEdit *output_;
    QString shownOutput_;
    QuelboEmptyStateSlot *empty_;
    QScrollArea *needScroll_;
    QWidget *needPage_;
    QLabel *needTitle_;
    QVBoxLayout *needLayout_;
    QuelboRecoveryCard *card_ = nullptr;
    std::optional<QuelboProjectNeed> shownNeed_;
};
