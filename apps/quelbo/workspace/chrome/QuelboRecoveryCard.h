#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/model/QuelboProjectNeed.h"
#include "apps/quelbo/workspace/chrome/QuelboFilledButton.h"

#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QuelboRecoveryCardModel;
class QuelboSpinner;

// The card a window or surface shows when an action cannot go on because the
// project still needs something: what is missing, why, the action that fixes
// it, a place to look further, and optionally the owner's retry.
class QuelboRecoveryCard : public QWidget {
    Q_OBJECT
public:
    // What a need offers: its symbol, the primary button's label at rest and
    // while the environment is being prepared (none: no busy form), and the
    // secondary button's label.
    struct Presentation {
        QString symbol;
        QString primaryTitle;
        std::optional<QString> busyTitle;
        QString secondaryTitle;
    };
    static Presentation presentation(const QuelboProjectNeed &need);
    // An installed Helper that is not running is started, never set up:
    // `helperStopped` says why it is not running.
    static Presentation presentation(const QuelboProjectNeed &need, const std::optional<QString> &helperStopped);
    static QString title(const QuelboProjectNeed &need, const std::optional<QString> &helperStopped);
    static QString message(const QuelboProjectNeed &need, const std::optional<QString> &helperStopped);
    // Side by side when the header at its ideal width, the 12-point gap and
    // the buttons fit the card's inner width; else the buttons go below.
    static bool fitsWide(qreal innerWidth, qreal headerIdealWidth, qreal buttonsWidth);
    // Below the header, the buttons stay in one row while the row fits the
    // card's inner width; narrower, they stand one above the other.
    static bool stacksButtons(qreal innerWidth, qreal buttonsRowWidth) { return buttonsRowWidth > innerWidth; }

    QuelboRecoveryCard(QuelboRecoveryCardModel *model, const QuelboChromeColors &ink, const QuelboProjectNeed &requirement,
                       const std::optional<QString> &retryTitle = std::nullopt, std::function<void()> retry = {},
                       QWidget *parent = nullptr);

    void setColors(const QuelboChromeColors &ink);
    bool isWide() const { return wide_; }
    bool buttonsStacked() const { return stacked_; }
    QPushButton *retryButton() const { return retryButton_; }
    QPushButton *primaryButton() const { return primaryButton_; }
    QPushButton *secondaryButton() const { return secondaryButton_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *messageLabel() const { return message_; }
    QLabel *failureLabel() const { return failure_; }

    // Both hints carry the height the card needs at the hint's width, so a
    // host that lays it out by its hints alone (a row that tops its items)
    // shows it whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void runPrimary();
    void runSecondary();
    void arrange();
    bool wideAt(int width) const;
    bool stackedAt(int width) const;
    void applyColors();
    qreal headerIdealWidth() const;
    // The buttons' width side by side, however they stand now.
    qreal buttonsWidth() const;
    int buttonsHeight(bool stacked) const;
    // As narrow as the card goes: the widest button and the insets.
    int narrowestWidth() const;
    int hintedWidth() const;
    QList<QPushButton *> buttonList() const;

    QuelboRecoveryCardModel *model_;
    QuelboChromeColors ink_;
    QuelboProjectNeed requirement_;
    std::optional<QString> helperStopped_;
    std::function<void()> retry_;
    QWidget *symbol_;
    QLabel *title_;
    QLabel *message_;
    QLabel *failure_;
    QWidget *header_;
    QWidget *buttons_;
    QuelboFilledButton *retryButton_ = nullptr;
    QuelboFilledButton *primaryButton_;
    QuelboFilledButton *secondaryButton_;
    QuelboSpinner *spinner_;
    QBoxLayout *buttonRow_;
    QBoxLayout *arrangement_;
    QSpacerItem *gap_;
    bool wide_ = true;
    bool stacked_ = false;
    bool arranged_ = false;
};
