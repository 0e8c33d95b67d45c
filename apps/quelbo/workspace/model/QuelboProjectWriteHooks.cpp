/*
 * Turns the editor's future answer into one callback with either the text or an error description,
 * delivered through the given context.
 */
#include "QuelboProjectWriteHooks.h"

#include "libs/utilities/QuelboFuture.h"

void QuelboProjectWriteHooks::withEditorText(QObject *context,
                                             std::function<void(const std::expected<QString, QString> &)> then) const
{
    QuelboFuture::whenFinished(editorText(), context, [then = std::move(then)](const QFuture<QuelboEditorResult<QString>> &text) {
        // A future can finish without a value, as a cancelled one does; reading its result then
        // would be invalid, so that becomes editorUnavailable().
        const auto result = text.resultCount() ? text.result()
                                               : QuelboEditorResult<QString>(std::unexpected(QuelboEditorError::editorUnavailable()));
        if (!result)
            return then(std::unexpected(result.error().bridgeError
                                            ? QuelboEditorError::errorDescription(*result.error().bridgeError)
                                            : result.error().description));
        then(*result);
    });
}
