#include "QuelboStructurePanel.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboNavigationPaletteItem.h"
#include "QuelboPanelListView.h"
#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStackedLayout>
#include <QStringDecoder>

namespace {
constexpr int rowHeight = 22; // 21 and the 1-point gap
}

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

QuelboStructurePanel::QuelboStructurePanel(QuelboDocumentsModel &documents, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , documents_(documents)
{
    refreshOn(documents_, &QuelboDocumentsModel::changed);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    list_ = new QuelboPanelListView(rowHeight, [this](QPainter &p, const QRect &r, int row, bool hovered) { paintRow(p, r, row, hovered); },
                                    this);
    list_->setVerticalPadding(3);
    list_->setTooltips([this](int row, const QPoint &) -> QString {
        if (row < 0 || row >= symbols_.size())
            return {};
        return symbols_[row].detail + QStringLiteral(" \u2014 line ") + QString::number(symbols_[row].line);
    });
    connect(list_, &QuelboPanelListView::rowClicked, this, [this](int row, const QPoint &) {
        if (row >= 0 && row < symbols_.size())
            select(symbols_[row]);
    });
    stack_->addWidget(list_);
    refreshNow();
}

void QuelboStructurePanel::refresh()
{
    const auto &file = documents_.state().selectedFileURL;
    if (file != shownFile_) {
        shownFile_ = file;
        selected_.reset();
    }
    message_.reset();
    if (!file) {
        stamp_.reset();
        symbols_.clear();
        message_ = QStringLiteral("Open a source file to inspect its structure.");
    } else {
        const QString name = file->fileName();
        switch (documents_.documentKind(*file)) {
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
        list_->setRowCount(int(symbols_.size()));
        list_->viewport()->update();
        stack_->setCurrentWidget(list_);
        return;
    }
    listedStamp_.reset();
    list_->setRowCount(0);
    if (!empty_ || emptyMessage_ != *message_) {
        if (empty_) {
            stack_->removeWidget(empty_);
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
    const Stamp stamp{path, QuelboDocumentsModel::FileStamp::of(path)};
    const QuelboEditorLanguage language = QuelboEditorLanguage::fromFileUrl(file);
    if (stamp_ != stamp) {
        stamp_ = stamp;
        symbols_.clear();
        readFailed_ = false;
        tooLarge_ = stamp.file && stamp.file->size > sizeLimit;
        if (!tooLarge_) {
            const auto source = QuelboRegularFile::readAll(path);
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text;
            if (source)
                text = decoder.decode(*source);
            readFailed_ = !source || decoder.hasError();
            if (!readFailed_)
                symbols_ = QuelboOutlineSymbol::symbols(text, language);
            ++outlinesRead_;
        }
    }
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
    list_->viewport()->update();
    if (const auto file = documents_.state().selectedFileURL)
        documents_.openFile(*file, symbol.line);
}

void QuelboStructurePanel::paintRow(QPainter &painter, const QRect &rect, int row, bool hovered) const
{
    if (row < 0 || row >= symbols_.size())
        return;
    using namespace QuelboPanelRowPainting;
    const QuelboChromeColors &ink = this->ink();
    const QuelboOutlineSymbol &symbol = symbols_[row];
    const bool selected = selected_ == symbol.id;
    const QRectF box = QRectF(rect).adjusted(5, 0, -5, -1);
    if (selected)
        paintSelection(painter, box, ink);
    else if (hovered)
        QuelboChromePainting::fillRounded(painter, box, 5, ink.hoverFill());
    const qreal x = box.left() + symbol.depth * 18 + 6;
    paintSymbol(painter, list_->viewport(), QRectF(x, box.center().y() - 6.5, 13, 13),
                QuelboNavigationPaletteItem::outlineSymbolName(symbol.kind),
                selected ? ink.palette.gold : QuelboChromeColors::withOpacity(ink.palette.gold, 0.8), 11);
    paintText(painter, QRectF(x + 18, box.top(), box.right() - 6 - x - 18, box.height()), symbol.detail, QuelboStyle::font(QuelboTextSize::body),
              selected ? strongText(ink) : ink.primaryText());
}
