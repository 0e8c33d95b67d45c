#pragma once

#include "QuelboPackageDetailsContent.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QuelboActionEmptyState;
class QuelboHelperStatusModel;
class QuelboPackagesController;
class QuelboSpinner;
class QuelboThemedScrollView;

// The right-hand side of the packages tool: the package selected in either
// list, with its summary, information, links and description, the one
// button that installs or updates it, pip's progress and, when pip refused,
// its reason. It shows the packages controller's state and never fetches
// anything itself; its buttons and menu call the controller directly and
// leave the selection as it is.
class QuelboPackageDetailsPane : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    struct Models {
        QuelboPackagesController &packages;
        QuelboHelperStatusModel &helperStatus;
    };

    explicit QuelboPackageDetailsPane(Models models, QWidget *parent = nullptr);

    QuelboPackageDetailsContent::PaneState paneState() const { return state_; }
    // Loading: the status beside the spinner.
    QLabel *loadingLabel() const { return loadingText_; }
    // Nothing to show: the status and the hint.
    QuelboActionEmptyState *emptyState() const { return empty_; }
    QLabel *nameLabel() const { return name_; }
    QLabel *latestLabel() const { return latest_; }
    // The header's action: the Install or Update button, or the label of an
    // installed package, or pip's progress beside a spinner.
    QuelboPackageDetailsContent::HeaderAction headerAction() const { return action_; }
    QPushButton *actionButton() const { return actionButton_; }
    QLabel *actionLabel() const { return actionText_; }
    QuelboSpinner *actionSpinner() const { return actionSpinner_; }
    // The body's parts as shown; none when left out.
    QLabel *summaryLabel() const { return summary_; }
    QLabel *descriptionLabel() const { return description_; }
    QLabel *failureLabel() const { return failureReason_; }
    // Label and value of each information row, in order.
    QList<QuelboPackageDetailsContent::InfoRow> shownInfoRows() const;
    // One widget per link in order: web pages are clickable, the rest are text.
    QList<QWidget *> linkItems() const { return links_; }
    // The details' context menu.
    QMenu *makeMenu(QWidget *parent);
    void trigger(const QuelboPackageDetailsContent::MenuItem &item);

    // Hands a web address to the browser; tests replace it.
    std::function<void(const QUrl &)> openURL;

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QuelboPackagesController &packages() const { return models_.packages; }
    Models models_;
    QWidget *makeHeader();
    void showHeader(const QuelboPackageDetailsContent::PythonPackageSearchResult &details);
    // The body is rebuilt only when what it shows changed, so a selection
    // in its text and its scroll position survive the tool's other changes.
    void showBody(const QuelboPackageDetailsContent::PythonPackageSearchResult &details,
                  const std::optional<QuelboPackageDetailsContent::Failure> &failure);
    void applyColors();

    QuelboPackageDetailsContent::PaneState state_ = QuelboPackageDetailsContent::PaneState::empty;
    QStackedWidget *pages_;
    QWidget *loadingPage_;
    QLabel *loadingText_;
    QWidget *emptyPage_;
    QVBoxLayout *emptyLayout_;
    QuelboActionEmptyState *empty_ = nullptr;
    QString emptyMessage_; // the message empty_ was made with
    QWidget *detailsPage_;
    QLabel *icon_;
    QLabel *name_;
    QLabel *latest_;
    QWidget *headerLine_;
    QuelboPackageDetailsContent::HeaderAction action_{};
    QPushButton *actionButton_;
    QLabel *actionIcon_;
    QLabel *actionText_;
    QuelboSpinner *actionSpinner_;
    QuelboThemedScrollView *scroll_;
    std::optional<std::pair<QuelboPackageDetailsContent::PythonPackageSearchResult,
                            std::optional<QuelboPackageDetailsContent::Failure>>>
        bodyShown_;
    QuelboChromeColors bodyInk_;
    // The body is made once; each package fills it in and hides what it lacks.
    void makeBody(QWidget *body);
    QWidget *body_;
    QWidget *failureBlock_ = nullptr;
    QLabel *failureHeading_ = nullptr;
    QLabel *failureReasonLabel_ = nullptr;
    QPushButton *failureOutputButton_ = nullptr;
    QLabel *failureOutputLabel_ = nullptr;
    QLabel *summaryLabel_ = nullptr;
    QList<QLabel *> headings_;
    QGridLayout *infoGrid_ = nullptr;
    QList<std::pair<QLabel *, QLabel *>> infoPool_;
    QVBoxLayout *linkList_ = nullptr;
    QLabel *descriptionHeading_ = nullptr;
    QLabel *descriptionLabel_ = nullptr;
    QLabel *summary_ = nullptr;
    QLabel *description_ = nullptr;
    QLabel *failureReason_ = nullptr;
    QList<std::pair<QLabel *, QLabel *>> infoRows_;
    QList<QWidget *> links_;
};
