/*
 * Shows the outline of the selected file, or a message when there is nothing to list. refresh()
 * works out one of the two: outline() fills symbols_ and leaves message_ unset, or sets message_
 * to say why there is no list. A stamp of path and file state guards the reading, so a refresh
 * with an equal stamp reuses the symbols and flags of the last read. A second copy of the stamp,
 * with the ink, records what the list currently shows.
 */
#include "QuelboStructurePanel.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboOutlineSymbolDelegate.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboOutlineListModel.h"

#include <QFile>
#include <QFileInfo>
#include <QStackedLayout>
#include <QStringDecoder>

QString QuelboStructurePanel::languageDisplayName(QuelboEditorLanguage language)
{
    switch (language) {
    case QuelboEditorLanguage::python: return QStringLiteral("Python");
    case QuelboEditorLanguage::html: return QStringLiteral("HTML");
    case QuelboEditorLanguage::css: return QStringLiteral("CSS");
    case QuelboEditorLanguage::javascript: return QStringLiteral("JavaScript");
    case QuelboEditorLanguage::json: return QStringLiteral("JSON");
    case QuelboEditorLanguage::markdown: return QStringLiteral("Markdown");
    case QuelboEditorLanguage::plainText: break;
    }
    return QStringLiteral("Text");
}

QuelboStructurePanel::QuelboStructurePanel(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
{
    refreshOn(models_.tabs, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(models_.saving, &QuelboDocumentSavingModel::saved);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    outlineModel_ = new QuelboOutlineListModel(this);
    list_ = new QuelboThemedListView(this);
    list_->setVerticalPadding(3);
    list_->setUniformItemSizes(true);
    list_->setAccessibleName(QStringLiteral("Structure"));
    delegate_ = new QuelboOutlineSymbolDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(outlineModel_);
    // A click, Return or Space opens the file at the symbol's line.
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &) {
        if (index.isValid())
            select(outlineModel_->symbolAt(index.row()));
    });
    stack_->addWidget(list_);
    // Has to come last, because refresh() uses the stack, the list, its model and the delegate.
    refreshNow();
}

void QuelboStructurePanel::refresh()
{
    const auto &file = models_.tabs.selectedFileURL();
    // Only a change of file drops the selection; a refresh after saving the same file keeps it.
    if (file != shownFile_) {
        shownFile_ = file;
        selected_.reset();
        list_->clearSelection();
        list_->setCurrentIndex({});
    }
    // Unset from here on means "show the list", so the message of the previous refresh must not
    // linger.
    message_.reset();
    if (!file) {
        // Forgetting the stamp makes the next text file be read anew, even if it is the one shown
        // before.
        stamp_.reset();
        symbols_.clear();
        message_ = QStringLiteral("Open a source file to inspect its structure.");
    } else {
        const QString name = file->fileName();
        switch (models_.documents.documentKind(*file)) {
        case QuelboDocumentKind::image: message_ = name + QStringLiteral(" is an image. Structure describes source files."); break;
        case QuelboDocumentKind::binary: message_ = name + QStringLiteral(" is not a text file. Structure describes source files."); break;
        case QuelboDocumentKind::text: outline(*file); break;
        }
    }
    if (!message_) {
        // The same outline in the same colours: nothing to lay out or redraw.
        if (stack_->currentWidget() == list_ && listedStamp_ == stamp_ && listedInk_ == ink())
            return;
        listedStamp_ = stamp_;
        listedInk_ = ink();
        delegate_->setInk(ink());
        // Only the symbols that differ come and go: the list keeps its place.
        outlineModel_->setSymbols(symbols_);
        list_->viewport()->update();
        stack_->setCurrentWidget(list_);
        return;
    }
    // The model is emptied below, so it no longer matches any stamp; the next outline has to be
    // set again, even for an unchanged file.
    listedStamp_.reset();
    outlineModel_->setSymbols({});
    // A refresh that ends in the same message keeps the widget already in the stack.
    if (!empty_ || emptyMessage_ != *message_) {
        if (empty_) {
            stack_->removeWidget(empty_);
            // Deletion waits for the event loop, so the old widget still exists while the new one
            // takes its place.
            empty_->deleteLater();
        }
        empty_ = new QuelboActionEmptyState(ink(), *message_, {}, std::nullopt, this);
        emptyMessage_ = *message_;
        stack_->addWidget(empty_);
    }
    stack_->setCurrentWidget(empty_);
}

void QuelboStructurePanel::outline(const QUrl &file)
{
    const QString path = QuelboTextUtil::standardizedPath(file);
    const QString name = file.fileName();
    // Taken before the read: if the file changes meanwhile, the older stamp is kept, and a later
    // refresh that finds a different one reads again.
    const Stamp stamp{path, QuelboDocumentStateModel::FileStamp::of(path)};
    const QuelboEditorLanguage language = QuelboEditorLanguage::fromFileUrl(file);
    if (stamp_ != stamp) {
        stamp_ = stamp;
        // Cleared before the size check and the read, so a file that fails either does not keep
        // the symbols of the previous one.
        symbols_.clear();
        readFailed_ = false;
        // A file of exactly sizeLimit is still read. Without a file stamp the size is unknown, and
        // the read decides.
        tooLarge_ = stamp.file && stamp.file->size > sizeLimit;
        if (!tooLarge_) {
            const auto source = QuelboRegularFile::readAll(path);
            // Stateless makes a sequence cut off at the end of the file an error, instead of being
            // held back for a next chunk that would not come.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text;
            if (source)
                text = decoder.decode(*source);
            // Must follow the assignment to text: decode() works lazily, and the conversion to
            // QString is what runs it and sets the error. Invalid UTF-8 thus counts as unreadable,
            // while an empty file does not.
            readFailed_ = !source || decoder.hasError();
            if (!readFailed_)
                symbols_ = QuelboOutlineSymbol::symbols(text, language);
            ++outlinesRead_;
        }
    }
    // Runs on every call, also when the read was skipped, because refresh() has cleared message_;
    // the kept flags and symbols give the same text again. A Python file a.py without symbols
    // gives "No Python symbols in a.py."
    if (tooLarge_)
        message_ = name + QStringLiteral(" is too large to outline.");
    else if (readFailed_)
        message_ = QStringLiteral("Unable to read ") + name + u'.';
    else if (symbols_.isEmpty())
        message_ = language == QuelboEditorLanguage::plainText
                       ? QStringLiteral("Structure is unavailable for ") + name + u'.'
                       : QStringLiteral("No ") + languageDisplayName(language) + QStringLiteral(" symbols in ") + name + u'.';
}

void QuelboStructurePanel::select(const QuelboOutlineSymbol &symbol)
{
    selected_ = symbol.id;
    // The symbol may have no row in the model; the list then keeps its current row, and the file
    // is still opened at the line.
    if (const auto row = outlineModel_->rowOfSymbol(symbol.id))
        list_->setCurrentRow(*row);
    if (const auto file = models_.tabs.selectedFileURL())
        models_.tabs.openFile(*file, symbol.line);
}
