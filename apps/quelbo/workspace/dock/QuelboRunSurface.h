#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboProjectNeed.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxField.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <memory>
#include <optional>

class QuelboElidedLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class QuelboActionEmptyState;
class QuelboEditorTabsModel;
class QuelboEmptyStateSlot;
class QuelboHelperStatusModel;
class QuelboRecoveryCardModel;
class QuelboRunModel;
class QuelboDockButton;
class QuelboRunController;
class QuelboRecoveryCard;
class QuelboRunningIndicator;
class QuelboRunOutputView;

// The Run surface of the results dock: what "Run Current File" prints, as
// classified lines, with the input bar while the program waits in input(),
// the running bar with Stop, the finish line, and a recovery card when the
// run lacks something; an empty state with a Run action before any output.
// It owns no process: it reads the model's run state and calls its run
// operations.
class QuelboRunSurface : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    enum class Content { empty, output };
    enum class Bar { none, running, input };

    // What the empty state says: its message, the Run action's title (none:
    // no action) and the footnote.
    struct EmptyState {
        QString message;
        std::optional<QString> runTitle;
        std::optional<QString> footnote;
        bool operator==(const EmptyState &) const = default;
    };
    static EmptyState emptyState(bool selectedFileIsPython, bool hasSelectedFile, const QString &displayName);

    // The run it shows and the controller that drives it, the documents
    // (which file a run would run), the Helper's status (a project need
    // depends on it) and the recovery cards' link back to the window.
    struct Models {
        QuelboRunModel &run;
        QuelboEditorTabsModel &documents;
        QuelboHelperStatusModel &helper;
        QuelboRunController &execution;
        std::shared_ptr<QuelboRecoveryCardModel> recovery;
    };

    explicit QuelboRunSurface(Models models, QWidget *parent = nullptr);
    ~QuelboRunSurface() override;

    Content content() const { return content_; }
    Bar bar() const { return bar_; }
    QuelboRunOutputView *outputView() const { return output_; }
    QuelboActionEmptyState *emptyStateView() const;
    QuelboRecoveryCard *recoveryCard() const { return card_; }
    QLineEdit *inputField() const { return inputField_; }
    QuelboElidedLabel *promptLabel() const { return promptLabel_; }
    QuelboElidedLabel *runningLabel() const { return runningLabel_; }
    QuelboDockButton *stopButton() const { return bar_ == Bar::input ? inputStop_ : runningStop_; }
    QuelboDockButton *sendButton() const { return send_; }
    bool inputFocused() const { return inputFocused_; }

protected:
    void refresh() override;

private:
    void buildBars();
    void applyColors();
    void showEmptyState(const EmptyState &state);
    void refreshRecoveryCard();
    void checkOutputForNeed(const QString &output);
    void submit();

    Models models_;
    QStackedLayout *stack_;
    QuelboEmptyStateSlot *empty_;
    QWidget *outputPage_;
    QVBoxLayout *outputLayout_;
    QuelboRunOutputView *output_;
    QuelboRecoveryCard *card_ = nullptr;
    std::optional<QuelboProjectNeed> shownNeed_;
    struct NeedKey {
        const QChar *data = nullptr;
        qsizetype size = -1;
        bool helperAvailable = false;
        QString environmentStatus;
        qsizetype packages = 0;
        bool operator==(const NeedKey &) const = default;
    };
    std::optional<NeedKey> needKey_;
    std::optional<QuelboProjectNeed> need_;
    quint64 needGeneration_ = 0;

    QWidget *runningBar_;
    QuelboRunningIndicator *analyticsDetail;
    QuelboElidedLabel *runningLabel_;
    QuelboDockButton *runningStop_;
    QWidget *inputBar_;
    QuelboElidedLabel *promptLabel_;
    QuelboBoxField *inputField_;
    QuelboDockButton *send_;
    QuelboDockButton *inputStop_;

    Content content_ = Content::empty;
    Bar bar_ = Bar::none;
    bool inputFocused_ = false;
    QuelboChromeColors builtInk_;
};
