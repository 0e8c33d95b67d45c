#pragma once

#include "apps/quelbo/preferences/QuelboSettingsForm.h"

#include <QFuture>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// The Feedback & Support pane: opens the product feedback window, erases
// the usage data kept for this installation (after a confirmation), and
// links to the support website. The erasure's state belongs to the pane and
// starts again each time the pane is built.
class QuelboSupportSettingsPane final : public QuelboSettingsForm {
    Q_OBJECT
public:
    enum class RemovalState { idle, removing, succeeded, failed };

    struct Services {
        std::function<void()> openFeedback;
        // Erases the usage data; the future's value says whether it worked.
        std::function<QFuture<bool>()> removeUsageData;
        // The support website, or none when no address can be formed.
        std::function<std::optional<QUrl>()> supportWebsite;
        // Asks "Remove Usage Data?"; true for "Remove Data". Empty: the alert.
        std::function<bool(QWidget *parent)> confirmRemoval;
        // Opens a web address in the browser. Empty: the desktop's browser.
        std::function<void(const QUrl &)> openURL;
    };
    // The feedback window, the analytics library and the feedback form link.
    static Services standardServices(std::function<void()> openFeedback);

    explicit QuelboSupportSettingsPane(Services services, QWidget *parent = nullptr);

    RemovalState removalState() const { return state_; }
    QString removalMessage() const;
    QPushButton *feedbackButton() const { return feedback_; }
    QPushButton *removeButton() const { return remove_; }
    QProgressBar *removalProgress() const { return progress_; }
    QLabel *removalMessageLabel() const { return message_; }
    // The "Open Support Website" link, or none when there is no address.
    QPushButton *supportLink() const { return support_; }

    static inline const QString succeededText = QStringLiteral("Analytics and feedback data removed. Analytics is now off.");
    static inline const QString failedText = QStringLiteral("We couldn't remove your data. Please try again.");

private:
    void askToRemove();
    void startRemoval();
    void refresh();

    Services services_;
    RemovalState state_ = RemovalState::idle;
    QPushButton *feedback_ = nullptr;
    QPushButton *remove_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QLabel *message_ = nullptr;
    QPushButton *support_ = nullptr;
};
