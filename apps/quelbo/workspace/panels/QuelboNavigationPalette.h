#pragma once

#include "apps/quelbo/workspace/model/QuelboNavigationPaletteItem.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/model/QuelboNavigationPaletteMode.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QuelboActiveEditor;
class QuelboEditorTabsModel;
class QuelboNavigationListModel;
class QuelboNavigationModel;
class QuelboThemedListView;

// The floating search box over a project window: go to a project file, a
// recent file or a symbol of the current file. Its rows are read when it
// opens (every file of the project, listed and ranked off the window's
// thread; while that walk goes on, the files found so far are searched and
// the palette says how far it has come) and filtered by a fixed score on
// every keystroke, a long list off the window's thread too; Up and Down move
// the highlight, Return opens it (once the filter has caught up with the
// typing), Escape closes the palette.
class QuelboNavigationPalette : public QWidget {
    Q_OBJECT
public:
    // Lists the project's files: each batch to `found` as it is reached,
    // then all of them, sorted. By default the project's walk.
    using FileLister = std::function<QList<QUrl>(const QUrl &root, const std::function<void(const QList<QUrl> &)> &found,
                                                 const std::function<bool()> &cancelled)>;
    struct Models {
        // The project whose files the palette lists.
        QUrl projectURL;
        // The recent files, and the palette's mode, which closes it.
        QuelboNavigationModel &navigation;
        // The selected file, and where a chosen row opens.
        QuelboEditorTabsModel &tabs;
        // The text the selected file's symbols are read from.
        QuelboActiveEditor &editor;
    };
    QuelboNavigationPalette(Models models, QuelboNavigationPaletteMode mode, const QuelboChromeColors &ink,
                            QWidget *parent = nullptr, FileLister lister = {});
    ~QuelboNavigationPalette() override;

    QuelboNavigationPaletteMode mode() const { return mode_; }
    QString query() const;
    void setQuery(const QString &query);
    const QList<QuelboNavigationPaletteItem> &items() const { return items_; }
    const QList<QuelboNavigationPaletteItem> &filteredItems() const { return filteredItems_; }
    bool loading() const { return loading_; }
    // The project files found so far while the file list is built.
    qint64 indexedCount() const { return indexedCount_; }
    // What the header says beside the search field.
    QString countText() const;
    // Whether the rows still follow an earlier query (a long list is filtered in the background).
    bool filtering() const { return filterGeneration_ != shownGeneration_; }
    // Lists from this many rows on are filtered off the window's thread.
    static constexpr qsizetype backgroundFilterRows = 20000;
    int selectedIndex() const { return selectedIndex_; }
    QString emptyMessage() const;
    QLineEdit *field() const { return field_; }
    QuelboThemedListView *list() const { return list_; }

    void openSelected();
    void open(const QuelboNavigationPaletteItem &item);
    // Up (-1) or Down (+1), a page of rows, clamped to the rows.
    void moveSelection(int step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void loadItems();
    void itemsLoaded(QList<QuelboNavigationPaletteItem> items, bool ranked = false);
    // Files the walk reached: searched at once, ranked when the walk ends.
    struct FileBatch {
        QList<QuelboNavigationPaletteItem> items;
        qint64 indexed = 0;
        bool complete = false;
    };
    void batchArrived(FileBatch batch);
    void startBackgroundFilter(quint64 generation);
    void filterResult(QList<QuelboNavigationPaletteItem> filtered, quint64 generation);
    void refilter();
    void showRows();
    void showSelection();

    QUrl projectURL_;
    QPointer<QuelboNavigationModel> navigation_;
    QPointer<QuelboEditorTabsModel> tabs_;
    QPointer<QuelboActiveEditor> editor_;
    QuelboNavigationPaletteMode mode_;
    QuelboChromeColors ink_;
    QList<QuelboNavigationPaletteItem> items_;
    QList<QuelboNavigationPaletteItem> filteredItems_;
    bool loading_ = false;
    int selectedIndex_ = 0;
    FileLister lister_;
    QFuture<FileBatch> listing_;
    QFutureWatcher<FileBatch> *listingWatcher_ = nullptr;
    qint64 indexedCount_ = 0;
    bool backgroundFilterRunning_ = false;
    quint64 filterGeneration_ = 0;
    quint64 shownGeneration_ = 0;
    bool openWhenFiltered_ = false;
    // The control that had the keyboard before the palette: it takes it back
    // when the palette closes with nothing new to show (Escape, or the file
    // already shown), so the next keys are not lost.
    QPointer<QWidget> returnFocus_;
    QLineEdit *field_;
    QLabel *count_;
    QProgressBar *busy_;
    QuelboNavigationListModel *rows_;
    QuelboThemedListView *list_;
    QLabel *empty_;
};
