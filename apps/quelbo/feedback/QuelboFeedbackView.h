#pragma once

#include "libs/analytics/QuelboFeedbackComposerModel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QuelboFeedbackTextEdit;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QuelboAnalytics;

// The ready-made feedback screen: a message, up to three attachments (chosen
// files or pasted images and PDFs), optional diagnostic logs, previews, and
// sending through the facade. It owns its composer model. When the feedback
// is sent it runs `onDismiss` and asks its host to close it.
class QuelboFeedbackView : public QWidget {
    Q_OBJECT
public:
    using FileChooser = std::function<QuelboFeedbackComposerModel::ChooserResult(QWidget *parent)>;
    using ExternalViewer = std::function<bool(const QString &path)>;

    QuelboFeedbackView(QuelboAnalytics &client, const QString &initialText,
                      const QList<QuelboFeedbackAttachment> &initialAttachments, bool includeDiagnosticLogsByDefault,
                      const std::optional<QString> &accountName, const std::optional<QuelboFeedbackContext> &context,
                      std::function<void()> onDismiss, QWidget *parent = nullptr);
    ~QuelboFeedbackView() override;

    QuelboFeedbackComposerModel &model() { return *model_; }
    std::optional<QString> accountName() const { return accountName_; }

    // The file chooser and the viewer of non-image previews (the desktop's
    // file dialog and default application unless replaced).
    void setFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }
    void setExternalViewer(ExternalViewer viewer) { externalViewer_ = std::move(viewer); }

    // The parts a user acts on, for tests and accessibility checks.
    QuelboFeedbackTextEdit *editor() const { return editor_; }
    QPushButton *sendButton() const { return sendButton_; }
    QToolButton *addAttachmentButton() const { return addButton_; }
    QCheckBox *logsToggle() const { return logsToggle_; }
    QLabel *placeholder() const { return placeholder_; }
    QLabel *lengthCounter() const { return counter_; }
    QLabel *limitWarning() const { return limitWarning_; }
    QWidget *failureLine() const { return failureLine_; }
    QLabel *failureText() const { return failureText_; }
    QWidget *accountRow() const { return accountRow_; }
    QWidget *notConfiguredNotice() const { return notConfiguredNotice_; }
    QProgressBar *busyIndicator() const { return busy_; }
    QList<QWidget *> attachmentChips() const;
    QWidget *imagePreview() const { return imagePreview_; }

    QFuture<void> chooseFiles();
    QFuture<void> pasteAttachment();

Q_SIGNALS:
    // The feedback was sent: the host closes or hides the screen.
    void dismissRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void refresh();
    void rebuildChips();
    void showPreview();
    void applyAppearance();

    QuelboFeedbackComposerModel *model_;
    std::optional<QString> accountName_;
    std::function<void()> onDismiss_;
    FileChooser fileChooser_;
    ExternalViewer externalViewer_;
    bool editorFocused_ = false;
    bool wasSent_ = false;
    bool shownOnce_ = false;
    std::optional<QString> shownPreview_;
    QList<QPair<QString, const char *>> chipSignature_; // what the chips show
    QPointer<QObject> watchedWindow_;
    QPointer<QWidget> imagePreview_;

    QLabel *title_ = nullptr;
    QPushButton *sendButton_ = nullptr;
    QWidget *content_ = nullptr;
    QWidget *accountRow_ = nullptr;
    QLabel *accountIcon_ = nullptr;
    QLabel *accountText_ = nullptr;
    QLabel *explanation_ = nullptr;
    QuelboFeedbackTextEdit *editor_ = nullptr;
    QLabel *placeholder_ = nullptr;
    QToolButton *addButton_ = nullptr;
    QProgressBar *busy_ = nullptr;
    QLabel *counter_ = nullptr;
    QScrollArea *strip_ = nullptr;
    QWidget *stripContent_ = nullptr;
    QHBoxLayout *stripLayout_ = nullptr;
    QCheckBox *logsToggle_ = nullptr;
    QLabel *limitWarning_ = nullptr;
    QWidget *failureLine_ = nullptr;
    QLabel *failureIcon_ = nullptr;
    QLabel *failureText_ = nullptr;
    QWidget *notConfiguredNotice_ = nullptr;
    QLabel *noticeIcon_ = nullptr;
    QLabel *noticeText_ = nullptr;
    QList<QFrame *> dividers_;
};
