#pragma once

#include "QuelboDiffPaneLayout.h"

#include "apps/quelbo/vcs/QuelboGitWorkingTreeDiffState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;
class QuelboDiffTable;
class QuelboElidedLabel;
class QuelboToolIcon;
class QuelboWindowIconButton;
class QuelboRuledBar;

// Draws one state of a comparison pane: a status while the diff loads or
// after it failed, nothing while hidden, and for a loaded diff the original
// and working versions side by side, scrolling together, with line numbers,
// the changed lines shaded and a divider the user drags. The optional header
// names the comparison, counts its changes and offers a close button, whose
// press is the view's only action.
class QuelboGitWorkingTreeDiffView : public QWidget {
    Q_OBJECT
public:
    struct Titles {
        QString title;
        QString originalTitle;
        QString workingTitle;
    };

    QuelboGitWorkingTreeDiffView(const QuelboGitWorkingTreeDiffState &state, const QuelboChromeColors &ink, std::function<void()> close,
                                 const Titles &titles, bool showsHeader, QWidget *parent = nullptr);

    void setState(const QuelboGitWorkingTreeDiffState &state);
    const QuelboGitWorkingTreeDiffState &state() const { return state_; }
    void setColors(const QuelboChromeColors &ink);

    // The width the user gave the left pane; until the user drags the
    // divider (or a width is set) the panes split evenly at every width.
    double leftPaneWidth() const { return leftPaneWidth_; }
    void setLeftPaneWidth(double width);
    // The panes as laid out now, or none unless a loaded diff is shown.
    std::optional<QuelboDiffPaneLayout> paneLayout() const;
    // The panes of a loaded diff, which take the keyboard; none otherwise.
    QWidget *panes() const;
    // The row the keyboard stands on and the first row in sight; -1 for none.
    int keyboardRow() const;
    int firstShownRow() const;

    // The standard colours of changed lines.
    static QColor removedColour(const QuelboChromeColors &ink);
    static QColor addedColour(const QuelboChromeColors &ink);
    // The green of the added count in the header.
    static QColor addedCountColour(const QuelboChromeColors &ink);
    // "−3" and "+5" as the header shows them.
    static QString removedCountText(qint64 count);
    static QString addedCountText(qint64 count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class QuelboDiffTable;
    void rebuildHeader();
    void rebuildContent();

    QuelboGitWorkingTreeDiffState state_;
    QuelboChromeColors ink_;
    std::function<void()> close_;
    Titles titles_;
    bool showsHeader_;
    double leftPaneWidth_ = 0;
    bool widthChosen_ = false;

    QVBoxLayout *column_;
    QuelboRuledBar *header_ = nullptr;
    QuelboToolIcon *headerIcon_ = nullptr;
    QLabel *headerTitle_ = nullptr;
    QuelboElidedLabel *headerPath_ = nullptr;
    QLabel *removedCount_ = nullptr;
    QLabel *addedCount_ = nullptr;
    QuelboWindowIconButton *closeButton_ = nullptr;
    QPointer<QWidget> content_;
    QuelboDiffTable *table_ = nullptr;
};
