#pragma once

#include <QFuture>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <expected>
#include <functional>
#include <optional>

class QWebEngineView;

// The error a page reported for a script.
struct QuelboPageScriptError {
    QString description;
};

// Runs a script in the page on the main thread; the script's value (none when
// it gives nothing representable), or the page's error. A view that is gone
// gives no value and a warning. Failures are logged by the command's name and
// length only, never with the document the script carried.
// A call the page has not answered within the time limit ends with an error.
QFuture<std::expected<std::optional<QVariant>, QuelboPageScriptError>> runPageScript(QWebEngineView *view, const QString &script);
// The time limit of a page script call, in milliseconds (tests shorten it).
int &pageScriptTimeLimitMs();

// Who draws the caret of a page's text fields.
enum class QuelboPageCaret {
    engine,      // the web engine, blinking at the desktop's rate
    drawnByPage, // the page itself (the code editor): the engine's caret, in
                 // the page's hidden input field, never shows and never blinks
};

// Loads a local page, allowing it to read files from its own folder only.
// False without a URL; does not wait for the page to finish loading.
// The caret choice holds for the page's life and is made at its first load.
QFuture<bool> loadLocalPage(QWebEngineView *view, const std::optional<QUrl> &fileURL,
                            QuelboPageCaret caret = QuelboPageCaret::engine);

// Calls `done` on the main thread once the page has drawn a frame that holds
// everything it did before the call: two animation frames have begun in the
// page, and the second begins only after the first was handed over. Not
// called when the view goes first, nor for a page that draws nothing (hidden)
// within two seconds: the page is then no longer asked.
void afterNextPageFrame(QWebEngineView *view, std::function<void()> done);

// The leading name of a script ("editor.setValue" of "editor.setValue(...)").
QString pageScriptCommandName(const QString &script);
