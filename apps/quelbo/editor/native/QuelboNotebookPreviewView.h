#pragma once

#include "QuelboNotebookDocument.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

class QFileSystemWatcher;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// Per-view caches of the preview, emptied whenever a load finishes.
struct QuelboNotebookRenderCache {
    QHash<QString, QString> highlightedPython; // rich text of code cells
    QHash<QString, QImage> images;
};

// A read-only preview of a Jupyter notebook: a header, Markdown cells
// rendered, code cells highlighted with their outputs, other cells as
// plain text. The file is read and decoded off the main thread and read
// again when the file system tells of a change of its modification date; it
// is never written and no code runs.
class QuelboNotebookPreviewView : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, shown, failed };

    QuelboNotebookPreviewView(const QUrl &fileURL, const QuelboChromeColors &ink, QWidget *parent = nullptr);
    ~QuelboNotebookPreviewView() override;

    QUrl fileURL() const { return fileURL_; }
    State state() const;
    const std::optional<QuelboNotebookDocument> &document() const { return document_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    const QuelboNotebookRenderCache &renderCache() const { return renderCache_; }
    // How often the file was read (tests wait on it).
    int loadCount() const { return loadCount_; }
    // Cells are made as scrolling comes near them; how many exist now.
    int builtCellCount() const { return builtCells_; }

    // The rich text of a code cell's source, cached by cell, theme and appearance.
    QString highlightedCode(const QString &source, int cellIndex);
    // The image of an output, cached by position; none when it has no PNG or
    // JPEG or its data does not decode.
    std::optional<QImage> outputImage(const QuelboNotebookOutput &output, int cellIndex, int outputIndex);
    static std::optional<QImage> decodeImage(const QuelboNotebookOutput &output);

    void setColors(const QuelboChromeColors &ink);

Q_SIGNALS:
    void loadFinished();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void reloadNotebook();
    // Reads the file again when its modification date changed.
    void poll();
    void rebuild();
    // Makes cells until the page reaches a viewport's height below bottom.
    void buildCellsThrough(int bottom);
    QWidget *makeHeader();
    QWidget *makeCell(const QuelboNotebookCell &cell, int index);
    bool isDark() const;

    QUrl fileURL_;
    QuelboChromeColors ink_;
    std::optional<QuelboNotebookDocument> document_;
    std::optional<QString> errorMessage_;
    QuelboNotebookRenderCache renderCache_;
    std::optional<QDateTime> knownModification_;
    bool loading_ = false;
    int loadCount_ = 0;
    quint64 generation_ = 0;
    QFileSystemWatcher *watcher_;
    QStackedLayout *stack_;
    QWidget *loadingPage_;
    QWidget *failedPage_;
    QLabel *failedMessage_;
    QScrollArea *scroll_;
    QVBoxLayout *cellColumn_ = nullptr;
    int builtCells_ = 0;
    int builtHeight_ = 0; // of the page's column as made so far
};
