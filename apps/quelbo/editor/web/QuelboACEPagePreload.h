#pragma once

#include <optional>

class QuelboACEKeyRoutingWebView;
class QuelboScriptMessageChannel;

// The editor page of the window a start opens, loading while that window is
// still being built: its renderer process starts and runs the editor's
// scripts while the main thread makes the window's models and views, rather
// than only once they are made. The window's web editor takes it as its own;
// one nobody takes is let go. Main thread only.
namespace QuelboACEPagePreload {

struct Page {
    QuelboACEKeyRoutingWebView *view = nullptr; // parentless and hidden until taken
    QuelboScriptMessageChannel *messages = nullptr; // the page's handlers, owned by the view's page
};

// Starts loading the page in the theme of the appearance `dark` names; does
// nothing while one waits to be taken or when the editor folder is unknown.
void start(bool dark);
// The waiting page, handed over once; none when nothing was started.
std::optional<Page> take();
// Lets go of a page nobody took.
void discard();

} // namespace QuelboACEPagePreload
