/*
 * Shows a notebook file as a column of read-only cells and reads it again when it changes on disk.
 * reloadNotebook reads on a thread pool; the result sets either document_ or errorMessage_,
 * empties the render cache and leads to the cells or the failure page. rebuild makes a fresh page
 * with its header, and buildCellsThrough appends cells in order as scrolling or resizing comes
 * near them. makeCell builds the widgets of one cell, with highlighted code and images taken from
 * the cache. loading_ lets one read run at a time, and poll runs again after it.
 */
#include "QuelboNotebookPreviewView.h"

#include "apps/quelbo/editor/common/QuelboEditorTheme.h"

#include "apps/quelbo/editor/core/QuelboPythonHighlighter.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QFont monospaced(qreal points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    return font;
}

// Plain text is the default on purpose: QLabel's own default guesses the format, and notebook text
// that looks like HTML would then be shown as markup. Callers that want Markdown or rich text ask
// for it.
QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent, Qt::TextFormat format = Qt::PlainText)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(format);
    l->setText(text);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    l->setPalette(p);
    return l;
}

QColor faded(const QuelboChromeColors &ink, qreal opacity)
{
    return QuelboStyle::textTone(opacity, ink.isDark);
}

// The cell box: panel background, rounded, a hairline border and a bar of
// the cell type's colour along the leading edge.
class CellBox : public QFrame {
public:
    CellBox(const QColor &panel, const QColor &border, const QColor &bar, QWidget *parent)
        : QFrame(parent), panel_(panel), border_(border), bar_(bar)
    {
        setContentsMargins(QuelboSpacing::tight, 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // The half-pixel inset puts the middle of the 1-wide border on pixel centres, so the
        // straight edges are drawn sharp and stay inside the widget.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::card, QuelboRadius::card);
        painter.fillPath(outline, panel_);
        // The clip makes the square bar follow the rounded corners. It is undone before the border
        // is drawn, since it would otherwise cut off the outer half of that line.
        painter.save();
        painter.setClipPath(outline);
        painter.fillRect(QRectF(0, 0, 3, height()), bar_);
        painter.restore();
        painter.setPen(QPen(border_, 1));
        painter.drawPath(outline);
    }

private:
    QColor panel_, border_, bar_;
};

} // namespace

QuelboNotebookPreviewView::QuelboNotebookPreviewView(const QUrl &fileURL, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent), fileURL_(fileURL), ink_(ink)
{
    setObjectName(QStringLiteral("Quelbo.NotebookPreview"));
    setAutoFillBackground(true);
    stack_ = new QStackedLayout(this);

    loadingPage_ = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(loadingPage_);
    loadingColumn->addStretch(1);
    auto *spinner = new QProgressBar(loadingPage_);
    // A range from 0 to 0 turns the progress bar into a busy indicator, as the time a read takes
    // is not known.
    spinner->setRange(0, 0);
    spinner->setFixedWidth(QuelboControlSize::loadingBar);
    spinner->setTextVisible(false);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *loadingText = new QLabel(QStringLiteral("Loading notebook\u2026"), loadingPage_);
    loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    stack_->addWidget(loadingPage_);

    failedPage_ = new QWidget(this);
    auto *failedColumn = new QVBoxLayout(failedPage_);
    failedColumn->setContentsMargins(QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page);
    failedColumn->setSpacing(QuelboSpacing::medium);
    failedColumn->addStretch(1);
    auto *icon = new QLabel(failedPage_);
    icon->setPixmap(QPixmap::fromImage(QuelboIcons::render(QuelboIcon("exclamationmark.triangle"), ink_.colour(QuelboColourRole::warning), 52))
                        .scaled(26, 26, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    failedColumn->addWidget(icon, 0, Qt::AlignHCenter);
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    headline.setPointSizeF(headline.pointSizeF() + 1);
    auto *title = new QLabel(QStringLiteral("Notebook preview unavailable"), failedPage_);
    title->setFont(headline);
    failedColumn->addWidget(title, 0, Qt::AlignHCenter);
    failedMessage_ = new QLabel(failedPage_);
    failedMessage_->setWordWrap(true);
    failedMessage_->setAlignment(Qt::AlignHCenter);
    failedMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failedColumn->addWidget(failedMessage_);
    failedColumn->addStretch(1);
    stack_->addWidget(failedPage_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    stack_->addWidget(scroll_);
    // value is the top of what is seen, so adding the view's height gives its bottom edge. This
    // connection is what lets the page grow while the reader scrolls.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { buildCellsThrough(value + height()); });

    // Has to come after the pages are made, since setColors changes failedMessage_. There is no
    // document yet, so it does not rebuild.
    setColors(ink);
    stack_->setCurrentWidget(loadingPage_);

    // The file system tells of changes: nothing runs while the file stays as
    // it is. Its folder is watched too, since a save that replaces the file
    // (or deletes it) ends the file's own watch.
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &QuelboNotebookPreviewView::poll);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &QuelboNotebookPreviewView::poll);
    const QFileInfo info(fileURL_.toLocalFile());
    // The folder's watch also lets a file that does not exist yet be noticed when it appears.
    watcher_->addPath(info.absolutePath());
    if (info.exists())
        watcher_->addPath(info.absoluteFilePath());
    // Taken before the read starts: a save that lands during the read gives another time, and the
    // poll after the load then reads again. Taken afterwards, it could hide that save.
    knownModification_ = info.exists() ? std::optional(info.lastModified()) : std::nullopt;
    reloadNotebook();
}

// Moving the number on makes a read that is still under way out of date, so its result is dropped.
QuelboNotebookPreviewView::~QuelboNotebookPreviewView() { ++generation_; }

QuelboNotebookPreviewView::State QuelboNotebookPreviewView::state() const
{
    // A reload keeps the old document or error until its result is in, so loading is reported just
    // for the first read. A result sets one of the two and clears the other.
    if (document_)
        return State::shown;
    return errorMessage_ ? State::failed : State::loading;
}

bool QuelboNotebookPreviewView::isDark() const { return ink_.isDark; }

void QuelboNotebookPreviewView::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    QPalette p = palette();
    p.setColor(QPalette::Window, ink.colour(QuelboColourRole::canvas));
    p.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::text));
    setPalette(p);
    // The size is derived from the view's own font and not from the label's, so repeated calls do
    // not shrink it further. The lower bound of 8 also covers a font set in pixels, for which
    // pointSizeF gives -1.
    failedMessage_->setFont([&] {
        QFont f = font();
        f.setPointSizeF(std::max(8.0, f.pointSizeF() - 1));
        return f;
    }());
    QPalette messagePalette = failedMessage_->palette();
    messagePalette.setColor(QPalette::WindowText, faded(ink, 0.5));
    failedMessage_->setPalette(messagePalette);
    // The cells have their colours in palettes and in HTML, so they are made again. The render
    // cache can stay: highlighted code is keyed by theme and appearance, and images do not depend
    // on colours.
    if (document_)
        rebuild();
}

void QuelboNotebookPreviewView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // setColors calls setPalette, which sends a change event of its own. Reacting to ThemeChange
    // alone, and then just when light and dark swap, keeps that event from starting another round.
    if (event->type() == QEvent::ThemeChange) {
        const QuelboChromeColors ink = ink_.inAppearance(QApplication::palette());
        if (ink.isDark != ink_.isDark)
            setColors(ink);
    }
}

void QuelboNotebookPreviewView::poll()
{
    const QFileInfo info(fileURL_.toLocalFile());
    // A watcher drops a file that is removed or replaced, so the path is added again once a file
    // is back. This comes before the loading test, so the watch is also restored while a read is
    // running.
    if (info.exists() && !watcher_->files().contains(info.absoluteFilePath()))
        watcher_->addPath(info.absoluteFilePath());
    // A change told of while a read is under way is looked at once it ends:
    // a save comes as several notices, and the last one must not be lost.
    if (loading_)
        return;
    const std::optional<QDateTime> now = info.exists() ? std::optional(info.lastModified()) : std::nullopt;
    // Notices come for the whole folder, so most can concern other files; an unchanged time ends
    // them here. A missing file has no time, so deleting it and bringing it back both count as
    // changes, and a deletion leads to the failure page.
    if (now == knownModification_)
        return;
    // Stored before the read begins, for the same reason as in the constructor.
    knownModification_ = now;
    reloadNotebook();
}

void QuelboNotebookPreviewView::reloadNotebook()
{
    if (loading_)
        return;
    loading_ = true;
    const quint64 generation = ++generation_;
    const QString path = fileURL_.toLocalFile();
    const QPointer<QuelboNotebookPreviewView> self(this);
    // The worker gets a copy of the path and does not touch the view; everything that changes the
    // view happens in the callback.
    QuelboFuture::then(
        QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::documents), [path] { return QuelboNotebookLoading::readNotebook(path); }),
        this, [self, generation](const std::expected<QuelboNotebookDocument, QString> &result) {
            // The guarded pointer covers a view that is gone, and the number covers one whose
            // destructor has begun.
            if (!self || self->generation_ != generation)
                return;
            self->loading_ = false;
            ++self->loadCount_;
            // Cache keys hold cell and output positions but no content. The cache must therefore
            // be emptied before rebuild, or a changed cell would show the code or image that had
            // its position before.
            self->renderCache_ = {};
            if (result) {
                self->document_ = *result;
                self->errorMessage_.reset();
                self->rebuild();
            } else {
                // The old page stays in the scroll area behind the failure page, but with no
                // document it gets no further cells.
                self->document_.reset();
                self->errorMessage_ = result.error();
                self->failedMessage_->setText(result.error());
                self->stack_->setCurrentWidget(self->failedPage_);
            }
            Q_EMIT self->loadFinished();
            // A slot connected to loadFinished may delete the view, so the pointer is tested
            // again. The poll then picks up a change that came while loading_ was set.
            if (self)
                self->poll();
        });
}

void QuelboNotebookPreviewView::rebuild()
{
    if (!document_)
        return;
    // Read before the page is replaced, since a new widget in the scroll area can move the scroll
    // bar.
    const int scrollPosition = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pagePalette = page->palette();
    pagePalette.setColor(QPalette::Window, ink_.colour(QuelboColourRole::canvas));
    page->setPalette(pagePalette);
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(QuelboExtent::page);
    cellColumn_ = new QVBoxLayout(columnWidget);
    cellColumn_->setContentsMargins(QuelboSpacing::broad, QuelboSpacing::broad, QuelboSpacing::broad, QuelboSpacing::broad);
    cellColumn_->setSpacing(QuelboSpacing::wider);
    QWidget *header = makeHeader();
    cellColumn_->addWidget(header);
    cellColumn_->addStretch(1);
    // Both counters describe the new page and start again with it: no cells yet, and a height that
    // covers the header. buildCellsThrough reads them together with cellColumn_, so all three have
    // to be set before it runs.
    builtCells_ = 0;
    builtHeight_ = 18 + header->sizeHint().height();
    outer->addStretch(0);
    outer->addWidget(columnWidget, 1);
    outer->addStretch(0);
    // Cells down to where the reader was (a reload keeps the place).
    buildCellsThrough(scrollPosition + height());
    // The scroll area takes the new page over and deletes the old one with its cells. A scroll
    // signal sent during this finds cellColumn_ already pointing into the new page.
    scroll_->setWidget(page);
    stack_->setCurrentWidget(scroll_);
    // A scroll bar limits a value to its range, so the cells down to this place had to be built
    // first.
    scroll_->verticalScrollBar()->setValue(scrollPosition);
}

void QuelboNotebookPreviewView::buildCellsThrough(int bottom)
{
    if (!document_ || !cellColumn_)
        return;
    // A long notebook is made as the reader comes near its cells, never all
    // at once; a viewport's height is kept ready below what is seen. The
    // scroll area fills this view (and has no size yet while hidden).
    const int viewportHeight = std::max(200, height());
    // The width the cells are measured at: a view 1200 wide gives 920 - 36 = 884, one 500 wide
    // gives 464, and a very narrow one stops at 100.
    const int width = std::max(100, std::min(920, this->width()) - 36);
    // A view 600 high scrolled to 1000 passes 1600 as bottom, so cells are made until the
    // estimated height reaches 2200.
    const int wanted = bottom + viewportHeight;
    const qsizetype count = document_->cells.size();
    // Cells are appended in order and never skipped, so builtCells_ is both the number made and
    // the index of the next. It goes up in each round, so cells without height cannot stall the
    // loop.
    while (builtCells_ < count && builtHeight_ < wanted) {
        QWidget *cell = makeCell(document_->cells[builtCells_], builtCells_);
        // Before the closing stretch.
        cellColumn_->insertWidget(cellColumn_->count() - 1, cell);
        ++builtCells_;
        // Wrapped text has a height that depends on its width, and its size hint alone could be
        // far off. The sum is an estimate made before the layout runs, and it decides when to
        // build, not where cells are placed.
        const int height = cell->hasHeightForWidth() ? cell->heightForWidth(width) : cell->sizeHint().height();
        builtHeight_ += cellColumn_->spacing() + std::max(0, height);
    }
}

void QuelboNotebookPreviewView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A taller view shows more without any scrolling, so no scroll signal would ask for the
    // missing cells. While another page is shown there is nothing to extend.
    if (stack_->currentWidget() == scroll_)
        buildCellsThrough(scroll_->verticalScrollBar()->value() + height());
}

// Reads document_ without a test of its own; rebuild calls it after making sure that there is one.
QWidget *QuelboNotebookPreviewView::makeHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(QuelboSpacing::small);
    auto *icon = new QLabel(header);
    icon->setPixmap(QPixmap::fromImage(QuelboIcons::render(QuelboIcon("book.pages"), ink_.colour(QuelboColourRole::highlight), 32))
                        .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->addWidget(icon);
    const QFont nameFont = QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold);
    row->addWidget(label(QFileInfo(fileURL_.toLocalFile()).fileName(), nameFont, ink_.colour(QuelboColourRole::text), header));
    row->addWidget(label(QStringLiteral("nbformat %1").arg(document_->notebookFormat), monospaced(QuelboTextSize::caption), faded(ink_, 0.5), header));
    row->addStretch(1);
    const QFont readOnlyFont = QuelboStyle::font(QuelboTextSize::callout, QFont::Medium);
    row->addWidget(label(QStringLiteral("Read-only"), readOnlyFont, faded(ink_, 0.5), header));
    return header;
}

// Markdown cells and cells of other types return early with a single label. Code cells go on to a
// prompt row, the highlighted source and, if there are any, the outputs. index is the cell's place
// in the document and becomes part of the cache keys.
QWidget *QuelboNotebookPreviewView::makeCell(const QuelboNotebookCell &cell, int index)
{
    QColor bar;
    if (cell.cellType == QLatin1String("markdown"))
        bar = QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.8);
    else if (cell.cellType == QLatin1String("code"))
        bar = QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::highlight), 0.8);
    else
        bar = faded(ink_, 0.4);
    auto *box = new CellBox(ink_.colour(QuelboColourRole::panel), faded(ink_, 0.085), bar, nullptr);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(QuelboSpacing::tight, 0, 0, 0);
    column->setSpacing(0);

    if (cell.cellType == QLatin1String("markdown")) {
        auto *markdown = label(cell.source.text, font(), ink_.colour(QuelboColourRole::text), box, Qt::MarkdownText);
        markdown->setWordWrap(true);
        markdown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
        markdown->setOpenExternalLinks(true);
        markdown->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
        column->addWidget(markdown);
        return box;
    }
    // Raw cells and types not known here are shown as their plain source, so an unfamiliar cell
    // still appears.
    if (cell.cellType != QLatin1String("code")) {
        auto *plain = label(cell.source.text, monospaced(QuelboTextSize::caption), faded(ink_, 0.5), box);
        plain->setTextInteractionFlags(Qt::TextSelectableByMouse);
        plain->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
        column->addWidget(plain);
        return box;
    }

    auto *prompt = new QWidget(box);
    prompt->setFixedHeight(QuelboControlSize::header);
    prompt->setAutoFillBackground(true);
    QPalette promptPalette = prompt->palette();
    promptPalette.setColor(QPalette::Window, faded(ink_, 0.06));
    prompt->setPalette(promptPalette);
    auto *promptRow = new QHBoxLayout(prompt);
    promptRow->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, 0);
    promptRow->setSpacing(QuelboSpacing::narrow);
    const QFont promptFont = monospaced(QuelboTextSize::caption);
    promptRow->addWidget(label(QStringLiteral("In"), promptFont, faded(ink_, 0.5), prompt));
    promptRow->addWidget(label(cell.executionCount ? QStringLiteral("[%1]").arg(*cell.executionCount) : QStringLiteral("[ ]"),
                               promptFont, faded(ink_, 0.5), prompt));
    promptRow->addWidget(label(QStringLiteral(":"), promptFont, faded(ink_, 0.5), prompt));
    promptRow->addStretch(1);
    promptRow->addWidget(label(QStringLiteral("Python"), promptFont, faded(ink_, 0.5), prompt));
    column->addWidget(prompt);

    // Made without a parent, because the scroll area below takes ownership of it.
    auto *code = label(highlightedCode(cell.source.text, index), monospaced(QuelboTextSize::caption), ink_.colour(QuelboColourRole::text), nullptr, Qt::RichText);
    code->setObjectName(QStringLiteral("Quelbo.NotebookCode"));
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    code->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
    auto *codeScroll = new QScrollArea(box);
    codeScroll->setFrameShape(QFrame::NoFrame);
    codeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    codeScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setWidget turns on the label's background filling, so the calls that turn it off must come
    // after this one.
    codeScroll->setWidget(code);
    // The label keeps its own size instead of being fitted to the cell, so long code lines stay
    // unwrapped. That is why adjustSize is called below.
    codeScroll->setWidgetResizable(false);
    // The code sits on the cell's panel, not on a box of its own.
    code->setAutoFillBackground(false);
    codeScroll->setAutoFillBackground(false);
    code->adjustSize();
    // The area is as high as the whole code, so nothing is left to scroll vertically and the
    // page's own scroll bar does that work.
    codeScroll->setFixedHeight(code->sizeHint().height());
    codeScroll->viewport()->setAutoFillBackground(false);
    column->addWidget(codeScroll);

    if (cell.outputs && !cell.outputs->isEmpty()) {
        auto *divider = new QFrame(box);
        divider->setFixedHeight(QuelboLine::hairline);
        divider->setAutoFillBackground(true);
        QPalette dividerPalette = divider->palette();
        dividerPalette.setColor(QPalette::Window, faded(ink_, 0.085));
        divider->setPalette(dividerPalette);
        column->addWidget(divider);
        auto *outputs = new QWidget(box);
        auto *outputColumn = new QVBoxLayout(outputs);
        outputColumn->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
        outputColumn->setSpacing(QuelboSpacing::regular);
        for (int position = 0; position < cell.outputs->size(); ++position) {
            const QuelboNotebookOutput &output = cell.outputs->at(position);
            // An image that is absent or cannot be decoded adds nothing here, and the output's
            // text is still shown.
            if (const auto image = outputImage(output, index, position)) {
                auto *picture = new QLabel(outputs);
                picture->setAccessibleName(QStringLiteral("Notebook image output"));
                // The bounds are never larger than the image, so it can shrink but not grow. An
                // image of 1520 by 560 is fitted into 760 by 560 and becomes 760 by 280; one of
                // 300 by 200 keeps its size.
                const QSize fitted = image->size().scaled(std::min(760, image->width()), std::min(560, image->height()),
                                                          Qt::KeepAspectRatio);
                picture->setPixmap(QPixmap::fromImage(image->scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                outputColumn->addWidget(picture, 0, Qt::AlignLeft);
            }
            // Not an alternative to the image: an output with both shows the picture and, below
            // it, its text.
            if (const auto text = output.displayText()) {
                auto *shown = label(*text, monospaced(QuelboTextSize::caption), faded(ink_, 0.88), outputs);
                shown->setWordWrap(true);
                shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
                outputColumn->addWidget(shown);
            }
        }
        column->addWidget(outputs);
    }
    return box;
}

QString QuelboNotebookPreviewView::highlightedCode(const QString &source, int cellIndex)
{
    const QString themeName = QuelboEditorTheme::aceThemeName(QuelboThemeManager::shared().selectedTheme(), isDark());
    // Theme and appearance are in the key, so a change of colours gives a new entry and going back
    // finds the old one. The source is not, which is why a load empties the cache.
    const QString key = QStringLiteral("%1:%2:%3").arg(cellIndex).arg(themeName, isDark() ? QStringLiteral("dark") : QStringLiteral("light"));
    if (const auto cached = renderCache_.highlightedPython.constFind(key); cached != renderCache_.highlightedPython.constEnd())
        return *cached;
    const auto theme = QuelboEditorTheme::resolve(QuelboThemeManager::shared().selectedTheme(), isDark());
    // A cell without code still gets one line of height from the blank, and the run loop below has
    // a first character to start from.
    const QString text = source.isEmpty() ? QStringLiteral(" ") : source;
    // One colour per character, starting with the foreground. A span reported later overwrites an
    // earlier one where they overlap, and the bounds test keeps a span from writing past the text.
    QList<QColor> colours(text.size(), theme ? theme->foreground : ink_.colour(QuelboColourRole::text));
    QuelboPythonHighlighter::enumerateHighlights(
        QuelboEditorLanguage::python, text, {0, text.size()}, [&](QuelboSyntaxRole role, QuelboTextRange span) {
            const QColor colour = QuelboEditorTheme::syntaxColor(role, theme);
            for (qsizetype i = span.location; i < span.end() && i < colours.size(); ++i)
                colours[i] = colour;
        });
    QString html = QStringLiteral("<pre style=\"margin:0\">");
    qsizetype runStart = 0;
    // Goes one step past the last character so that the final run is written too. The end is
    // tested first, which keeps colours from being read out of range. Colours A, A, B give two
    // spans: characters 0 to 1, then character 2.
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (i == text.size() || colours[i] != colours[runStart]) {
            // HexArgb writes opaque red as #ffff0000; dropping the leading ff gives #ff0000, the
            // usual form in a style. The text is escaped so that a < in the code is shown and not
            // read as a tag.
            html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                        .arg(colours[runStart].name(QColor::HexArgb).replace(QLatin1String("#ff"), QLatin1String("#")),
                             text.mid(runStart, i - runStart).toHtmlEscaped());
            runStart = i;
        }
    }
    html += QStringLiteral("</pre>");
    renderCache_.highlightedPython.insert(key, html);
    return html;
}

std::optional<QImage> QuelboNotebookPreviewView::decodeImage(const QuelboNotebookOutput &output)
{
    if (!output.data)
        return std::nullopt;
    // PNG is preferred when an output carries both kinds. Other image types are not looked for, so
    // such an output is left to its text.
    auto entry = output.data->constFind(QStringLiteral("image/png"));
    if (entry == output.data->constEnd())
        entry = output.data->constFind(QStringLiteral("image/jpeg"));
    if (entry == output.data->constEnd())
        return std::nullopt;
    QString compact;
    compact.reserve(entry->text.size());
    // Base64 in notebooks is often broken into lines, and the strict decoding below would fail at
    // the first line break. Whitespace is therefore removed, and any other stray character still
    // makes the decoding fail.
    for (const QChar c : entry->text) {
        if (!c.isSpace())
            compact.append(c);
    }
    const auto decoded = QByteArray::fromBase64Encoding(compact.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QImage image;
    // No format is given, so Qt recognises it from the bytes themselves; a JPEG stored under the
    // PNG key still loads.
    if (!image.loadFromData(*decoded))
        return std::nullopt;
    return image;
}

std::optional<QImage> QuelboNotebookPreviewView::outputImage(const QuelboNotebookOutput &output, int cellIndex, int outputIndex)
{
    const QString key = QStringLiteral("%1:%2").arg(cellIndex).arg(outputIndex);
    if (const auto cached = renderCache_.images.constFind(key); cached != renderCache_.images.constEnd())
        return *cached;
    const auto image = decodeImage(output);
    // Failures are not stored, so an output without a usable image is tried again at the next
    // rebuild. A stored image spares the decoding when the cells are made again for new colours.
    if (image)
        renderCache_.images.insert(key, *image);
    return image;
}
