#pragma once

#include "apps/quelbo/workspace/chrome/QuelboSidebarList.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QWebEngineView;
class QuelboGuideChapterLoader;

// The guide page: follows no link itself. Addresses on the web go to the
// desktop's browser; anything else but the guide's own pages is refused.
class QuelboGuidePage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;
    // What opens a web address; the desktop's browser unless a test says otherwise.
    std::function<void(const QUrl &)> openExternally;

    // True for the guide's own pages; web addresses are handed on, others dropped.
    static bool isGuideAddress(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
};

// The "Learn" window: the guide's chapters on the left, the chosen chapter
// on the right, and a search field that narrows the list and marks the
// search words in the chapter. One window per process.
class QuelboGuideWindow : public QWidget {
    Q_OBJECT
public:
    QuelboGuideWindow(QuelboGuideChapterLoader &loader, const QString &pageFolder, QWidget *parent = nullptr);
    ~QuelboGuideWindow() override;

    static inline const QString frameAutosaveName = QStringLiteral("guide1");
    static constexpr QSize minimumContentSize{700, 600};
    // The user-defaults key the frame is kept under.
    static QString frameKey();

    // Shows the window and brings it to the front: centred on its first
    // opening, later where the user left it (also in an earlier run).
    void showWindow();

    // Shows the process's guide window, creating it on first use, and
    // brings it to the front.
    static QuelboGuideWindow *showShared();

    QLineEdit *searchField() const { return search_; }
    QListWidget *chapterList() const { return list_; }
    QWebEngineView *view() const { return view_; }
    QuelboGuidePage *page() const { return page_; }
    bool pageReady() const { return ready_; }
    // The index of the chapter shown, 0 while the pane is empty.
    qint64 shownChapter() const { return shown_; }
    // The chapter the user chose; shown while the search keeps it listed.
    qint64 selectedChapter() const { return selected_; }

    // The address the guide's page is served under.
    static QUrl pageAddress();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    // The page has shown a chapter and marked the search words in it
    // (index 0: the pane was emptied).
    void chapterShown(qint64 index);

private:
    void fillList();
    void followSelection();
    void chooseChapter(qint64 index);
    void showChapter(qint64 index);
    void highlightSearch();
    bool restoreFrame();
    void saveFrame();

    QuelboGuideChapterLoader &loader_;
    QLineEdit *search_;
    QuelboSidebarList *list_;
    QWebEngineView *view_;
    QuelboGuidePage *page_;
    bool ready_ = false;
    qint64 selected_ = 1;
    qint64 shown_ = 0;
    // The chapter last handed to the page, 0 for the empty pane.
    qint64 requested_ = 0;
    bool building_ = true;
    bool restoredFrame_ = false;
};

// Makes the Learn panel's book button and the General settings' "Open"
// button show the guide window.
class QuelboWorkspaceSurfaceFactories;
void registerGuideWindow(QuelboWorkspaceSurfaceFactories &factories);
