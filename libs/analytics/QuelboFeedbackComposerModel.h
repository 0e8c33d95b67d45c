#pragma once

#include "QuelboFeedbackSubmission.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <memory>

class QuelboFeedbackAttachmentFile;
class QuelboAnalytics;

struct QuelboFeedbackComposerState {
    enum class Kind { editing, sending, sent, failed };
    Kind kind = Kind::editing;
    QString message; // for failed

    static QuelboFeedbackComposerState editing() { return {}; }
    static QuelboFeedbackComposerState sending() { return {Kind::sending, {}}; }
    static QuelboFeedbackComposerState sent() { return {Kind::sent, {}}; }
    static QuelboFeedbackComposerState failed(const QString &message) { return {Kind::failed, message}; }
    bool operator==(const QuelboFeedbackComposerState &) const = default;
};

// Everything the feedback composer shows and edits, and its actions: the
// message, up to three attachments, the logs choice, sending through the
// facade, and private preview copies. Main thread only; files are read,
// copies written and feedback sent on worker threads.
class QuelboFeedbackComposerModel : public QObject {
    Q_OBJECT
public:
    using State = QuelboFeedbackComposerState;
    using Attachments = QList<QuelboFeedbackAttachment>;
    // Reads the clipboard into attachments (the system clipboard by default).
    using ClipboardReader = std::function<QFuture<QuelboAnalyticsResult<Attachments>>()>;
    // Either the chosen files or the chooser's failure message.
    using ChooserResult = std::expected<QStringList, QString>;

    static constexpr int maximumTextUnits = 8000;
    static constexpr int maximumAttachments = 3;

    // `includeDiagnosticLogsByDefault` is not read: the logs start off.
    QuelboFeedbackComposerModel(QuelboAnalytics &client, const QString &initialText, const Attachments &initialAttachments,
                               bool includeDiagnosticLogsByDefault, const std::optional<QuelboFeedbackContext> &context,
                               QObject *parent = nullptr);
    ~QuelboFeedbackComposerModel() override;

    QString text() const { return text_; }
    // The editor's writes; a change counts as an edit (contentDidChange()).
    void setText(const QString &text);
    const Attachments &attachments() const { return attachments_; }
    bool includeDiagnosticLogs() const { return includeDiagnosticLogs_; }
    State state() const { return state_; }
    bool isImporting() const { return isImporting_; }
    bool isPreparingPreview() const { return isPreparingPreview_; }
    // The preview copy's path while one is shown.
    std::optional<QString> previewPath() const { return previewPath_; }
    bool hasDiagnosticLogs() const { return hasDiagnosticLogs_; }
    bool hasSubmission() const { return submission_.has_value(); }
    const std::optional<QuelboFeedbackSubmission> &submission() const { return submission_; }

    bool isBusy() const;
    int remainingAttachmentSlots() const;
    bool exceedsAttachmentLimit() const;
    bool canSend() const;

    void contentDidChange();
    void setIncludeDiagnosticLogs(bool include);
    void removeAttachment(int position);
    QFuture<void> send();
    QFuture<void> importAttachments(const ChooserResult &chosen);
    QFuture<void> pasteAttachments();
    QuelboAnalyticsResult<void> appendAttachments(const Attachments &added);
    QFuture<void> preview(const QuelboFeedbackAttachment &attachment);
    void clearPreview();

    void setClipboardReader(ClipboardReader reader) { pasteboardReader_ = std::move(reader); }
    // Where preview folders are made (the system temporary folder by default).
    void setPreviewRoot(const QString &root) { previewRoot_ = root; }

Q_SIGNALS:
    void changed();

private:
    void setState(const State &state);
    // False (and failed) when no attachment place is free.
    bool startImporting();
    QFuture<void> loadThenAppend(QFuture<QuelboAnalyticsResult<Attachments>> loading);

    QuelboAnalytics &client_;
    QString text_;
    Attachments attachments_;
    bool includeDiagnosticLogs_ = false;
    State state_;
    bool isImporting_ = false;
    bool isPreparingPreview_ = false;
    std::optional<QString> previewPath_;
    bool hasDiagnosticLogs_ = false;
    std::optional<QuelboFeedbackContext> context_;
    std::optional<QuelboFeedbackSubmission> submission_;
    std::shared_ptr<QuelboFeedbackAttachmentFile> previewFile_;
    ClipboardReader pasteboardReader_;
    QString previewRoot_;
};
