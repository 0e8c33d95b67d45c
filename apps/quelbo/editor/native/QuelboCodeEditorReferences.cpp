// The native editor's coordinator: the references list of "Find References".
#include "QuelboCodeEditorController.h"

#include "QuelboCodeEditorView.h"
#include "apps/quelbo/editor/common/QuelboReferencesPopup.h"

#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

// Shows the references in a popup at the caret, or a message when there are none. An older popup
// is closed first, and the new one is kept in languagePopup so that the next call can close it in
// turn.
void QuelboCodeEditorController::showReferences(const QList<QuelboHelperWire::LanguageDefinition> &references)
{
    if (references.isEmpty()) {
        showLanguageMessage(QStringLiteral("No references found."));
        return;
    }
    if (!textView)
        return;
    if (languagePopup)
        languagePopup->close();
    lastLanguageMessage.clear();
    const QPointer<QuelboCodeEditorController> self(this);
    // The click handler needs the list's widget, which exists only once present() returns. Both
    // share this holder, filled right after the call.
    auto popover = std::make_shared<QPointer<QWidget>>();
    auto *shown = QuelboReferencesPopup::present(
        textView, caretAnchor(), references, [self, popover](const QUrl &fileURL, qint64 line, qint64 column) {
            // The list closes first; the file opens only while this editor lives.
            if (*popover)
                (*popover)->close();
            if (self && self->workspace)
                self->workspace->tabs.openFileSelecting(fileURL, std::max<qint64>(1, line), column, 0);
        });
    *popover = shown;
    languagePopup = shown;
}
