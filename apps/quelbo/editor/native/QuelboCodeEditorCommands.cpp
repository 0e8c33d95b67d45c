// The native editor's coordinator: named editor commands and the language
// features (completion, definition, documentation, references, rename).
#include "QuelboCodeEditorController.h"

#include "apps/quelbo/editor/core/QuelboEditEngine.h"

#include "QuelboCodeEditorView.h"
#include "QuelboCodeEditorFindBar.h"

#include "apps/quelbo/editor/common/QuelboRenamePlan.h"
#include "apps/quelbo/editor/native/QuelboCaretNoticePlace.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Files are compared through this key rather than as raw URLs, both for the currency checks on
// answers and for the refusal told once per file.
QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

using LanguageFeatureResult = QuelboHelperWire::LanguageFeatureResult;

} // namespace

// Maps a command name to the view, the find bar or a language request. Names match exactly, case
// included ("findnext" but "extendSelection"), and an unknown name falls through without effect.
void QuelboCodeEditorController::performEditorCommand(const QString &name)
{
    if (!textView)
        return;
    QuelboCodeEditorView *view = textView;
    if (name == QLatin1String("find") || name == QLatin1String("replace")) {
        if (findBar)
            findBar->present(name == QLatin1String("replace"));
    } else if (name == QLatin1String("findnext") || name == QLatin1String("findprevious")) {
        if (findBar)
            findBar->findNext(name == QLatin1String("findprevious"));
    } else if (name == QLatin1String("togglecomment") || name == QLatin1String("duplicateSelection")
               || name == QLatin1String("movelinesup") || name == QLatin1String("movelinesdown")
               || name == QLatin1String("joinlines") || name == QLatin1String("togglecase")) {
        // The plain mode types as plain text, but a line comment still takes
        // the marker of the file's language.
        const bool fileComment = plainMode_ && loadedURL && name == QLatin1String("togglecomment");
        // The view's language is swapped just for the length of this call and put back right after
        // it. Without the restore, typing in the plain mode would start to follow the rules of the
        // file's language. When nothing was swapped, the restore writes back the same value.
        const QuelboEditorLanguage typing = view->language;
        if (fileComment)
            view->language = QuelboEditorLanguage::fromFileUrl(*loadedURL);
        view->performLineCommand(name);
        view->language = typing;
    } else if (name == QLatin1String("extendSelection")) {
        view->extendSelection();
    } else if (name == QLatin1String("shrinkSelection")) {
        view->shrinkSelection();
    } else if (name == QLatin1String("startAutocomplete")) {
        startLanguageCompletion();
    } else if (name == QLatin1String("selectNextOccurrence")) {
        view->selectNextOccurrence();
    } else if (name == QLatin1String("selectAllOccurrences")) {
        view->selectAllOccurrences();
    } else if (name == QLatin1String("projectGoToDefinition")) {
        runLanguageFeature(QStringLiteral("definition"));
    } else if (name == QLatin1String("projectQuickDocumentation")) {
        runLanguageFeature(QStringLiteral("hover"));
    } else if (name == QLatin1String("projectFindReferences")) {
        runLanguageFeature(QStringLiteral("references"));
    } else if (name == QLatin1String("projectRenameSymbol")) {
        promptRenameSymbol();
    } else if (name == QLatin1String("toggleFold")) {
        // The line comes from the last status written by updateEditorStatus(), which counts the
        // file's lines from 1 and leaves out the plain mode's cuts.
        if (workspace)
            toggleFold(workspace->documents.editorStatus().line);
    } else if (name == QLatin1String("unfoldAll")) {
        // The emptied set is stored before the folds are applied, so the old folds do not come
        // back from the tabs model when the file is shown again.
        foldedRegionKeys.clear();
        saveFoldKeys();
        applyFolds();
    }
}

// ---- Requests ---------------------------------------------------------------------------------

bool QuelboCodeEditorController::languageServerEnabled() const
{
    // The plain mode's positions are not the file's, and a file of
    // megabytes on a line is no source to analyse.
    return workspace && workspace->projectStore.project.languageServerEnabled && !plainMode_;
}

// Takes a snapshot of the caret, the text and the settings at this moment. It gives nothing
// without a view, a workspace or a loaded file. The generation is left for the caller to stamp,
// because completion and the other features count theirs separately.
std::optional<QuelboCodeEditorController::Request>
QuelboCodeEditorController::makeRequest(const QString &feature, const std::optional<QString> &newName)
{
    if (!textView || !workspace || !loadedURL)
        return std::nullopt;
    Request request;
    request.feature = feature;
    request.projectURL = workspace->projectURL;
    request.fileURL = *loadedURL;
    // Both numbers count from 0: in "ab\ncd" with the caret at offset 4, one line break lies
    // before it, so the line is 1 and the column is 4 - 3 = 1. The CR that fileText() puts back in
    // a CR LF file stands after a line's last column, so it shifts neither number.
    const auto [line, column] = cursorLineAndColumn(textView->text(), textView->selectedRange().location);
    request.line = line;
    request.column = column;
    request.content = fileText();
    request.newName = newName;
    request.customInterpreterPath = workspace->projectStore.validatedCustomInterpreterPath();
    request.useHelper = workspace->helperStatus.state().helperAvailable;
    // documentRevision goes up with each edit and each finished load. An answer whose request
    // carries an older number speaks of a text that is gone.
    request.revision = documentRevision;
    return request;
}

// Ends in one of three ways: the view completes by itself when the server is off, it completes and
// a reason is told when the document is refused, or a request goes out and the list opens with the
// answer.
void QuelboCodeEditorController::startLanguageCompletion()
{
    if (!textView)
        return;
    if (!languageServerEnabled() || !loadedURL) {
        textView->complete();
        return;
    }
    auto request = makeRequest(QStringLiteral("completion"), std::nullopt);
    if (!request)
        return;
    // Raising the generation in this branch makes an answer still on its way stale, so it cannot
    // reopen the list over the words shown here.
    if (const auto refused = QuelboLanguageService::refusal(*request)) {
        // The file's own words still complete. Completion is asked for as
        // the user types, so the reason is told once for the file.
        ++completionGeneration;
        textView->complete();
        // One key is remembered, that of the last file told about. Going to another refused file
        // and back tells the reason again.
        if (completionRefusalToldFor != keyOf(request->fileURL)) {
            completionRefusalToldFor = keyOf(request->fileURL);
            showLanguageMessage(*refused);
        }
        // Nothing was sent, yet the signal still marks the end, as it does for requests that got
        // an answer.
        Q_EMIT languageRequestFinished();
        return;
    }
    // The new number makes earlier completion requests stale: after 4 and 5 are sent, an answer to
    // 4 fails completionStillCurrent().
    request->generation = ++completionGeneration;
    runCompletionFlow(*request);
}

// Checks what can be checked without a server, then stamps the request and hands it to
// runFeatureFlow(). The answer arrives later, in applyLanguageFeatureResult() or
// reportLanguageFeatureFailure().
void QuelboCodeEditorController::runLanguageFeature(const QString &feature, const std::optional<QString> &newName)
{
    if (!textView)
        return;
    // The plain mode also ends here, since languageServerEnabled() is false in it whatever the
    // project's setting.
    if (!languageServerEnabled() || !loadedURL) {
        showLanguageMessage(QStringLiteral("Enable the project language server to use language intelligence."));
        return;
    }
    // References belong to a name: the caret elsewhere asks no server.
    if (feature == QLatin1String("references")) {
        const QString &all = textView->text();
        const qsizetype caret = std::min(textView->selectedRange().location, all.size());
        // A caret right behind a name still counts as on it: in "foo(" with the caret at 3,
        // position 2 is tried when position 3 yields no name.
        QuelboTextRange name = QuelboEditEngine::identifierRange(caret, all);
        if (name.isEmpty() && caret > 0)
            name = QuelboEditEngine::identifierRange(caret - 1, all);
        // A run that starts with a digit, such as 42, is a number and no name. The empty test has
        // to come first, as it keeps at() within the text.
        if (name.isEmpty() || all.at(name.location).isDigit()) {
            showLanguageMessage(QStringLiteral("Place the caret on a name to find its references."));
            return;
        }
    }
    auto request = makeRequest(feature, newName);
    if (!request)
        return;
    // This counter is separate from the completion one, so completing while typing does not cancel
    // a pending definition or hover.
    request->generation = ++languageFeatureGeneration;
    runFeatureFlow(*request);
}

// An answer may touch the view only if no newer completion was started, the text is unedited since
// the request, and the same file is still loaded.
bool QuelboCodeEditorController::completionStillCurrent(const Request &request) const
{
    return textView && completionGeneration == request.generation && documentRevision == request.revision
           && loadedURL && keyOf(*loadedURL) == keyOf(request.fileURL);
}

// Asks the helper first when there is one, and the toolchain otherwise or when the helper gave
// nothing to show. The request is taken by value because the callbacks run after this call has
// returned.
void QuelboCodeEditorController::runCompletionFlow(Request request)
{
    // The callbacks hold this guarded pointer and test it before use, because the controller may
    // be destroyed while a request is under way.
    const QPointer<QuelboCodeEditorController> self(this);
    // With secondTry set, a toolchain request that fails is sent once more before the failure is
    // reported; otherwise the first failure is final.
    auto viaToolchain = [self, request](bool secondTry) {
        if (!self)
            return;
        QuelboFuture::then(self->languageService_->fetchToolchain(request), self, [self, request, secondTry](const Result &first) {
            if (!self)
                return;
            // Having a reply is enough here, even one with no completions: applyCompletionResult()
            // then opens the list without any language words.
            if (first) {
                self->applyCompletionResult(request, *first);
                return;
            }
            if (!secondTry) {
                self->reportCompletionFailure(request, first.error());
                return;
            }
            QuelboFuture::then(self->languageService_->fetchToolchain(request), self, [self, request](const Result &second) {
                if (!self)
                    return;
                if (second)
                    self->applyCompletionResult(request, *second);
                else
                    self->reportCompletionFailure(request, second.error());
            });
        });
    };
    if (!request.useHelper) {
        viaToolchain(false);
        return;
    }
    QuelboFuture::then(languageService_->fetchHelper(request), this, [self, request, viaToolchain](const Result &helper) {
        if (!self)
            return;
        // A helper that fails outright leads to a single toolchain attempt, while one that replied
        // without a usable list leads to an attempt that may be repeated.
        if (!helper) {
            viaToolchain(false);
            return;
        }
        if (helper->ok && !helper->completions.isEmpty()) {
            self->applyCompletionResult(request, *helper);
            return;
        }
        viaToolchain(true);
    });
}

// A stale answer leaves the view alone, but the finished signal goes out either way, so a listener
// waiting for the request is not left hanging.
void QuelboCodeEditorController::applyCompletionResult(const Request &request, const LanguageFeatureResult &result)
{
    if (completionStillCurrent(request)) {
        // The insert text wins over the label when it is present and not empty: label
        // "print(value)" with insert text "print" gives "print".
        QStringList words;
        for (const auto &item : result.completions)
            words.append(item.insertText && !item.insertText->isEmpty() ? *item.insertText : item.label);
        // The words are set before complete() is called, and they replace those of the previous
        // answer even when the new list is empty.
        textView->languageCompletionWords = words;
        textView->complete();
    }
    Q_EMIT languageRequestFinished();
}

// A failure still opens the list with what the view has by itself. If the user has typed on or
// switched files, the error is dropped, since a newer request may already be running.
void QuelboCodeEditorController::reportCompletionFailure(const Request &request, const QString &description)
{
    if (completionStillCurrent(request)) {
        textView->complete();
        if (workspace)
            workspace->showError(QStringLiteral("Language completion failed: ") + description);
    }
    Q_EMIT languageRequestFinished();
}

void QuelboCodeEditorController::runFeatureFlow(Request request)
{
    // A document too large to serve is not sent anywhere: the user is told
    // why beside the caret.
    if (const auto refused = QuelboLanguageService::refusal(request)) {
        showLanguageMessage(*refused);
        Q_EMIT languageRequestFinished();
        return;
    }
    // Started after the refusal check, so a refused request leaves no note ticking. The paths
    // below end in the apply or the report method, and both of these end the note.
    beginWaitingNote(request);
    const QPointer<QuelboCodeEditorController> self(this);
    // Step 3: a reply of no use gets one more toolchain request.
    auto settle = [self, request](const LanguageFeatureResult &reply) {
        if (!self)
            return;
        // This judges a reply that did arrive. A request that failed without a reply is handled by
        // the callers of settle.
        if (!QuelboLanguageService::needsToolchainFallback(request.feature, reply)) {
            self->applyLanguageFeatureResult(request, reply);
            return;
        }
        QuelboFuture::then(self->languageService_->fetchToolchain(request), self, [self, request, reply](const Result &second) {
            if (!self)
                return;
            // The second reply is used only if it is better. Otherwise the first one is applied,
            // so its own error text or empty result is what the user sees.
            if (second && second->ok && !QuelboLanguageService::needsToolchainFallback(request.feature, *second))
                self->applyLanguageFeatureResult(request, *second);
            else
                self->applyLanguageFeatureResult(request, reply);
        });
    };
    // Taken when the helper failed without a reply. The toolchain's reply goes through settle, so
    // this path can make two toolchain requests in all.
    auto viaToolchain = [self, request, settle] {
        if (!self)
            return;
        QuelboFuture::then(self->languageService_->fetchToolchain(request), self, [self, request, settle](const Result &first) {
            if (!self)
                return;
            if (first)
                settle(*first);
            else
                self->reportLanguageFeatureFailure(request, first.error());
        });
    };
    // Without a helper the toolchain is the first source, and its reply is applied as it is, with
    // no repeat through settle.
    if (!request.useHelper) {
        QuelboFuture::then(languageService_->fetchToolchain(request), this, [self, request](const Result &first) {
            if (!self)
                return;
            if (first)
                self->applyLanguageFeatureResult(request, *first);
            else
                self->reportLanguageFeatureFailure(request, first.error());
        });
        return;
    }
    QuelboFuture::then(languageService_->fetchHelper(request), this, [self, settle, viaToolchain](const Result &helper) {
        if (!self)
            return;
        if (helper)
            settle(*helper);
        else
            viaToolchain();
    });
}

// Shows the answer in the way its feature asks for: a jump, a notice, a list or a rename. Each way
// out emits languageRequestFinished(), including the one for a stale answer.
void QuelboCodeEditorController::applyLanguageFeatureResult(const Request &request, const LanguageFeatureResult &result)
{
    // The waiting note must go first. Ending it closes the open notice, so doing this later would
    // close the very notice that carries the answer.
    endWaitingNote(request.generation);
    const QString &feature = request.feature;
    const bool current = languageFeatureGeneration == request.generation && documentRevision == request.revision && loadedURL
        && keyOf(*loadedURL) == keyOf(request.fileURL);
    // A rename is sorted out before the general check for stale answers, because the user has to
    // learn that nothing was changed; other stale answers vanish silently.
    if (request.renameTo) {
        // The references were found in the text of the request: after an
        // edit or a switch of file they no longer say where the name stands.
        if (!current && workspace)
            workspace->showError(QStringLiteral("Nothing was renamed: the file changed while the rename was prepared."));
        else if (!result.ok)
            showLanguageMessage(result.stderrText.isEmpty() ? QStringLiteral("No language result was returned.") : result.stderrText);
        else
            applyRename(request, result.references);
        Q_EMIT languageRequestFinished();
        return;
    }
    if (!current) {
        Q_EMIT languageRequestFinished();
        return;
    }
    if (!result.ok) {
        showLanguageMessage(result.stderrText.isEmpty() ? QStringLiteral("No language result was returned.")
                                                        : result.stderrText);
    } else if (feature == QLatin1String("definition")) {
        if (result.definitions.isEmpty())
            showLanguageMessage(QStringLiteral("No definition found."));
        else if (workspace)
            workspace->tabs.openFile(QUrl::fromLocalFile(result.definitions.first().filePath),
                                std::max<qint64>(1, result.definitions.first().line));
    } else if (feature == QLatin1String("hover")) {
        // A missing hover text and one of nothing but white space are treated alike.
        const QString hover = result.hover.value_or(QString()).trimmed();
        showLanguageMessage(hover.isEmpty() ? QStringLiteral("No documentation found.") : hover);
    } else if (feature == QLatin1String("references")) {
        showReferences(result.references);
    }
    Q_EMIT languageRequestFinished();
}

void QuelboCodeEditorController::beginWaitingNote(const Request &request)
{
    // A newer request overwrites the note of an older one. The generation serves as its number, by
    // which endWaitingNote() tells whose answer has come.
    waitingNote = QuelboLanguageWaitingNote{quint64(request.generation), request.feature, request.projectURL.toLocalFile(),
                              std::chrono::steady_clock::now(), false};
    // The timer is made on first use and kept for later requests; the controller owns it as its
    // parent.
    if (!waitingTick) {
        waitingTick = new QTimer(this);
        waitingTick->setInterval(1000);
        connect(waitingTick, &QTimer::timeout, this, &QuelboCodeEditorController::updateWaitingNote);
    }
    // Starting a running timer restarts its second. The note therefore first shows a full second
    // after the latest request, and a quicker answer shows no note at all.
    waitingTick->start();
}

void QuelboCodeEditorController::updateWaitingNote()
{
    // The timer stops itself when there is no request left to wait for or no view to show the note
    // in.
    if (!waitingNote || !textView) {
        waitingTick->stop();
        return;
    }
    const QString text = waitingNote->text();
    // The first tick opens the notice; later ticks change the text inside it.
    if (!waitingNote->shown) {
        showLanguageMessage(text);
        waitingNote->shown = true;
        return;
    }
    // Counted while it shows; a notice the user put away stays away.
    if (languagePopup && lastLanguageMessage != text)
        if (auto *body = languagePopup->findChild<QPlainTextEdit *>()) {
            // The text is replaced in place, since a call to showLanguageMessage() would close the
            // notice and build a new one every second.
            body->setPlainText(text);
            lastLanguageMessage = text;
        }
}

void QuelboCodeEditorController::endWaitingNote(qint64 generation)
{
    // A late answer must not end the note of a newer request: if 8 has replaced 7, the answer to 7
    // returns here and the note for 8 keeps counting.
    if (!waitingNote || waitingNote->number != quint64(generation))
        return;
    // The timer exists whenever a note does, because beginWaitingNote() creates both, so no null
    // check is needed here.
    waitingTick->stop();
    // The answer shows in its own way (a jump, a list, its own notice).
    if (waitingNote->shown && languagePopup)
        languagePopup->close();
    waitingNote.reset();
}

// Unlike a completion failure, this one is told even if the text has changed since: the user asked
// for the feature by name and waits for an outcome.
void QuelboCodeEditorController::reportLanguageFeatureFailure(const Request &request, const QString &description)
{
    endWaitingNote(request.generation);
    if (workspace)
        workspace->showError(QStringLiteral("Language ") + request.feature + QStringLiteral(" failed: ") + description);
    Q_EMIT languageRequestFinished();
}

// ---- Rename prompt and popovers --------------------------------------------------------------

void QuelboCodeEditorController::promptRenameSymbol()
{
    if (!textView)
        return;
    // The selection if there is one, otherwise the run of letters, digits and underscores around
    // the caret. It is empty when the caret touches no such run.
    const QString initial = selectedSymbol(textView->text(), textView->selectedRange()).value_or(QString());
    std::optional<QString> answer;
    // A prompt set from outside takes the place of the dialog. Either one leaves the answer unset
    // when the user cancels, which differs from an empty name.
    if (renamePrompt) {
        answer = renamePrompt(initial);
    } else {
        // The dialog lives on the stack and exec() blocks until it closes. Its widgets are its
        // children and go with it.
        QDialog dialog(textView->window());
        dialog.setWindowTitle(QStringLiteral("Rename Symbol"));
        auto *layout = new QVBoxLayout(&dialog);
        auto *title = new QLabel(QStringLiteral("Rename Symbol"), &dialog);
        QFont titleFont = title->font();
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        layout->addWidget(title);
        layout->addWidget(new QLabel(QStringLiteral("Rename the selected Python symbol across this project."), &dialog));
        auto *field = new QLineEdit(initial, &dialog);
        field->setPlaceholderText(QStringLiteral("New symbol name"));
        field->setFixedSize(QuelboStyle::textWidth(field, 52), QuelboControlSize::iconButton);
        field->selectAll();
        layout->addWidget(field);
        auto *buttons = new QDialogButtonBox(&dialog);
        QPushButton *rename = buttons->addButton(QStringLiteral("Rename"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        rename->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() == QDialog::Accepted)
            answer = field->text();
    }
    if (!answer)
        return;
    const QString name = answer->trimmed();
    // A new name that is no valid symbol, the empty one included, ends the command without a
    // message.
    if (!QuelboRenamePlan::isSymbolName(name))
        return;
    // The old name is checked after the prompt, so the user learns about a badly placed caret once
    // a valid new name was given.
    if (!QuelboRenamePlan::isSymbolName(initial)) {
        showLanguageMessage(QStringLiteral("Place the caret on a Python symbol to rename it."));
        return;
    }
    if (name != initial)
        renameSymbol(initial, name);
}

// The caret's rectangle in the coordinates of the text view. firstRect() is relative to the
// viewport, which is inset in the view, so the corner is mapped and the size kept. Without a view
// the rectangle is empty.
QRect QuelboCodeEditorController::caretAnchor() const
{
    if (!textView)
        return {};
    const QRect rect = textView->firstRect(textView->selectedRange());
    return QRect(textView->viewport()->mapTo(textView, rect.topLeft()), rect.size());
}

// Builds a new notice for each message and closes the one before, so one at most is open. An empty
// message is ignored and leaves the present notice up.
void QuelboCodeEditorController::showLanguageMessage(const QString &message)
{
    if (!textView || message.isEmpty())
        return;
    lastLanguageMessage = message;
    if (languagePopup)
        languagePopup->close();
    // A notice beside the caret that leaves the keyboard in the editor: the
    // next key goes into the text and puts the notice away, as does a click.
    auto *popover = new QFrame(textView, Qt::ToolTip | Qt::FramelessWindowHint);
    popover->setObjectName(QStringLiteral("Quelbo.LanguagePopover"));
    // Closing also deletes the notice, and with it the children made below: the text body and the
    // event filter.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // This attribute and the two focus policies work together: the notice takes focus neither when
    // it opens nor when it is clicked.
    popover->setAttribute(Qt::WA_ShowWithoutActivating);
    popover->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new QPlainTextEdit(message, popover);
    body->setReadOnly(true);
    body->setFocusPolicy(Qt::NoFocus);
    body->setFrameShape(QFrame::NoFrame);
    body->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::Normal, true));
    body->document()->setDocumentMargin(QuelboSpacing::wide);
    body->setBackgroundRole(QPalette::Window);
    layout->addWidget(body);
    // As large as the text, up to a size that leaves the code around it in view.
    const int margin = 2 * QuelboSpacing::wide + 4;
    // The text is measured wrapped to the width left inside the margin, then the margin is added
    // back and the result capped at 500 by 230. A text 400 high gives a notice 230 high, and its
    // body scrolls.
    const QRect text = QFontMetrics(body->font()).boundingRect(QRect(0, 0, 500 - margin, 10000), Qt::TextWordWrap, message);
    popover->setFixedSize(std::min(500, text.width() + margin), std::min(230, text.height() + margin));
    languagePopup = popover;
    struct PutAwayOnUse : QObject {
        using QObject::QObject;
        // Returning false lets the event go on to the editor, so the key that closes the notice is
        // also typed.
        bool eventFilter(QObject *, QEvent *event) override
        {
            const QEvent::Type type = event->type();
            if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::FocusOut || type == QEvent::Wheel)
                static_cast<QWidget *>(parent())->close();
            return false;
        }
    };
    // The notice is the filter's parent, which the cast in eventFilter() relies on. Qt drops a
    // destroyed filter from the objects it watched, so nothing has to be removed by hand.
    auto *putAway = new PutAwayOnUse(popover);
    // Both objects are watched because keys and focus changes arrive at the view itself, while
    // clicks and the wheel arrive at its viewport.
    textView->installEventFilter(putAway);
    textView->viewport()->installEventFilter(putAway);
    const QRect anchor = caretAnchor();
    const QRect caret(textView->mapToGlobal(anchor.topLeft()), anchor.size());
    const QScreen *screen = textView->screen();
    // The size must be fixed by now, as a place above the line depends on the height. With the
    // caret's line from 300 to 317, the notice goes to 320; if a list hangs there, one 60 high
    // goes to 300 - 2 - 60 = 238. Without a screen the empty rectangle skips the check for room
    // above.
    popover->move(QuelboCaretNoticePlace::topLeft(caret, popover->size(), textView->completionListGeometry(),
                                                  screen ? screen->availableGeometry() : QRect()));
    popover->show();
}
