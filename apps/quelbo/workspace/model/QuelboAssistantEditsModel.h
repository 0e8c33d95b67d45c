#pragma once

#include "QuelboAssistantEditOutcome.h"
#include "QuelboProjectWriteHooks.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

// The reviewed whole-file edits that the assistant of a project window
// proposes. The assistant never writes; this model checks the whole batch
// against the project and the files as they are now, writes every file or
// none, and only then tells the documents (through the hooks) and the action
// log. The local history keeps each file's text from before and after.
class QuelboAssistantEditsModel : public QObject {
    Q_OBJECT
public:
    QuelboAssistantEditsModel(const QUrl &projectURL, QuelboProjectWriteHooks hooks, QObject *parent = nullptr);
    ~QuelboAssistantEditsModel() override;

    // Writes a reviewed batch of 1 to 4 whole-file proposals all or none,
    // each checked first against the project and the file as it is now (the
    // open file with its unsaved edits); then the editor shows what was
    // written, each approval is logged in batch order and the tree refreshed.
    QFuture<QuelboAssistantEditOutcome> applyProposals(const QList<QuelboAssistantEditProposal> &proposals);

    // A batch on its way through the checks and the writes.
    struct Batch;

private:
    void recordAndWrite(const std::shared_ptr<Batch> &batch);

    QUrl projectURL_;
    QuelboProjectWriteHooks hooks_;
};
