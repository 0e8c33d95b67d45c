#pragma once

#include <QByteArray>
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <optional>


// The rendered view of an HTML, SVG or Markdown file beside or instead of its
// text. The file's own scripts never run: an HTML or SVG page has scripts
// off, and a Markdown page runs only our converter (a content policy with a
// fresh nonce per page). No page opens a connection of any kind (files, web
// addresses, WebSockets) beyond the preview's own schemes; a Markdown page
// shows the images it names by a path inside the project (and nothing else
// of the disk), served by the preview's own scheme. Links open in the
// browser. Renders follow the file, the editor revision and the light or
// dark appearance of the view's palette, gathered for a short moment so
// typing does not reload on every key.
class QuelboHTMLPreviewWebView : public QWebEngineView {
    Q_OBJECT
public:
    struct RenderKey {
        QUrl fileURL;
        qint64 revision = 0;
        bool isDark = false;
        bool operator==(const RenderKey &) const = default;
    };

    static constexpr int kDebounceMilliseconds = 150;
    // Pages above this size are served by the preview's own scheme.
    static constexpr qsizetype kInlinePageLimit = 2 * 1024 * 1024;

    QuelboHTMLPreviewWebView(QuelboEditorModelsRef models, const QUrl &fileURL, QWidget *parent = nullptr);
    ~QuelboHTMLPreviewWebView() override;

    std::optional<RenderKey> renderedKey;
    qint64 renderGeneration = 0;

    // Takes the current key; schedules a render when it changed.
    void updateFromWorkspace(bool isDark);
    bool isDarkAppearance() const;

    // --- page building (pure) --------------------------------------------------
    static QString pageHTML(const QString &text, const QUrl &fileURL, bool isDark, const QString &nonce);
    // With `projectImages`, the page may show images of the preview's image scheme.
    static QString markdownPageHTML(const QString &text, bool isDark, const QString &nonce, bool projectImages = false);
    static QString previewCSS(bool isDark);
    // The content policy of Markdown and SVG pages; with `projectImages`, images
    // may also come from the preview's scheme.
    static QString contentPolicy(const QString &nonce, bool projectImages = false);
    static bool isMarkdown(const QUrl &fileURL);

Q_SIGNALS:
    // A page was handed to the engine (after its load finished).
    void rendered(qint64 generation);

protected:
    void changeEvent(QEvent *event) override;

private:
    void render(qint64 generation, bool isDark);
    void loadPage(const QString &html, const QUrl &baseURL, qint64 generation);
    // The image scheme's address of the file's folder; empty when the view
    // shows no images.
    QString imageBase() const;

    QuelboEditorModelsRef model_;
    QUrl fileURL_;
    // The name under which the preview's scheme serves this view the
    // images of its folder tree (the project, or the file's own folder).
    QString imageToken_;
    QTimer debounce_;
    bool pendingDark_ = false;
};
