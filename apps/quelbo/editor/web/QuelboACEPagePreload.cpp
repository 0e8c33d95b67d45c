/*
 * Keeps at most one editor view loading ahead of its window, in a slot that all three functions
 * share. start() fills an empty slot; take() empties it and passes the view on, while discard()
 * deletes the view.
 */
#include "QuelboACEPagePreload.h"

#include "QuelboACEEditorCoordinator.h"
#include "QuelboACEKeyRoutingWebView.h"
#include "QuelboScriptMessageChannel.h"

#include "apps/quelbo/foundation/web/QuelboPageScripts.h"

#include <QPointer>
#include <QWebEnginePage>

namespace QuelboACEPagePreload {

namespace {

struct Waiting {
    QPointer<QuelboACEKeyRoutingWebView> view;
    QPointer<QuelboScriptMessageChannel> messages;
};

Waiting &waiting()
{
    static Waiting shared;
    return shared;
}

} // namespace

void start(bool dark)
{
    Waiting &w = waiting();
    const std::optional<QUrl> url = QuelboACEEditorCoordinator::pageURL(dark);
    if (w.view || !url)
        return;
    w.view = new QuelboACEKeyRoutingWebView;
    // The handlers are in place before the page's first script runs, as the
    // view's own would be.
    w.messages = QuelboACEEditorCoordinator::makeMessageChannel(w.view->page(), w.view->page());
    loadLocalPage(w.view, url, QuelboPageCaret::drawnByPage);
}

std::optional<Page> take()
{
    Waiting &w = waiting();
    // Either pointer goes null by itself if its object was destroyed meanwhile; a half-left pair
    // is dropped, not handed over.
    if (!w.view || !w.messages) {
        discard();
        return std::nullopt;
    }
    const Page page{w.view.data(), w.messages.data()};
    // Forgets the pointers without deleting, so the caller now owns the view.
    w = {};
    return page;
}

void discard()
{
    Waiting &w = waiting();
    delete w.view.data();
    w = {};
}

} // namespace QuelboACEPagePreload
