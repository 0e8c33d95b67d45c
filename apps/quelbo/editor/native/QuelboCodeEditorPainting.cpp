// The native editor's coordinator: appearance, syntax colours, folds, the
// bracket mark and the workspace decorations.
#include "QuelboCodeEditorController.h"

#include "QuelboLineNumberRulerView.h"
#include "QuelboCodeEditorView.h"
#include "apps/quelbo/editor/common/QuelboEditorTheme.h"
#include "apps/quelbo/editor/common/QuelboMarkerColors.h"

#include "apps/quelbo/editor/core/QuelboFolding.h"
#include "apps/quelbo/editor/core/QuelboPythonHighlighter.h"
#include "apps/quelbo/editor/core/QuelboRunnableTests.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboCheckerStatusText.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

namespace Colors = QuelboMarkerColors;
using Range = QuelboTextRange;

// Two URLs count as the same file when their standardized paths are equal, so the file comparisons
// below go through this key.
QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

// A fraction of 0 gives color and 1 gives toward: a red of 0.2 going toward 0.7 by 0.28 becomes
// 0.34. The alpha stays that of color.
QColor blended(const QColor &color, const QColor &toward, qreal fraction)
{
    const QColor a = color.toRgb(), b = toward.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * fraction),
                            float(a.greenF() + (b.greenF() - a.greenF()) * fraction),
                            float(a.blueF() + (b.blueF() - a.blueF()) * fraction), a.alphaF());
}

// The macOS editor fonts are not on Linux; their metric twin stands in.
QFont editorFont(const QString &family, int size)
{
    static const QStringList substituted{QStringLiteral("Menlo"), QStringLiteral("SF Mono"), QStringLiteral("Andale Mono")};
    const QString wanted = substituted.contains(family) ? QStringLiteral("DejaVu Sans Mono") : family;
    QFont font;
    if (QFontDatabase::hasFamily(wanted)) {
        font = QFont(wanted);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setStyleHint(QFont::Monospace);
    // The size setting counts one point to one pixel, as the web editor's does.
    font.setPointSizeF(QuelboStyle::qtPointSize(size));
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

QColor QuelboCodeEditorController::color(QuelboSyntaxRole role) const
{
    // A role is first mapped to a shared colour name, then to the member that applyAppearance last
    // filled in. The return after the switch serves a value outside the listed ones.
    switch (QuelboSyntaxRoles::color(role)) {
    case QuelboSyntaxColor::keyword: return keywordColor;
    case QuelboSyntaxColor::type: return typeColor;
    case QuelboSyntaxColor::function: return functionColor;
    case QuelboSyntaxColor::string: return stringColor;
    case QuelboSyntaxColor::number: return numberColor;
    case QuelboSyntaxColor::comment: return commentColor;
    case QuelboSyntaxColor::attribute: return attributeColor;
    }
    return keywordColor;
}

// ---- Appearance ---------------------------------------------------------------------------

void QuelboCodeEditorController::applyAppearance(bool isDark, const QuelboPalette &palette)
{
    if (!textView)
        return;
    const QuelboEditorSettings &settings = QuelboEditorSettingsStore::shared().settings();
    const QuelboAppTheme appTheme = QuelboThemeManager::shared().selectedTheme();
    const QString themeName = QuelboEditorTheme::aceThemeName(appTheme, isDark);
    updateTextViewSize();

    // The inputs of the look are gathered in one value, so a repeated call with the same ones
    // stops here and starts no new colouring. A further setting used below has to join this state,
    // or a change of that setting alone would have no effect.
    const AppearanceState state{isDark, settings.fontFamily, settings.fontSize, settings.showInvisibles,
                                settings.softWrap, settings.lineNumbers, themeName, palette};
    if (appearanceState && *appearanceState == state)
        return;
    appearanceState = state;
    ++appearanceApplications;

    // A size below 8 is raised to 8: 5 gives 8, while 13 stays 13.
    const int size = std::max(settings.fontSize, 8);
    const QFont font = editorFont(settings.fontFamily, size);
    const QColor defaultText = QColor::fromRgbF(isDark ? 0.9f : 0.13f, isDark ? 0.9f : 0.13f, isDark ? 0.9f : 0.13f, 1.0f);
    const std::optional<QuelboEditorTheme> theme = QuelboEditorTheme::resolve(appTheme, isDark);
    const auto themed = [&palette, isDark](QuelboColourRole role) { return QuelboStyle::colour(role, palette, isDark); };

    textView->applyEditorFont(font, theme ? theme->foreground : defaultText);
    textView->setInsertionPointColor(theme ? theme->cursor : themed(QuelboColourRole::highlight));
    QPalette colours = textView->palette();
    colours.setColor(QPalette::Base, theme ? theme->background : themed(QuelboColourRole::panel));
    colours.setColor(QPalette::Window, theme ? theme->background : themed(QuelboColourRole::panel));
    if (theme) {
        colours.setColor(QPalette::Highlight, theme->selection);
        colours.setColor(QPalette::HighlightedText, theme->foreground);
    }
    textView->setPalette(colours);
    textView->viewport()->setPalette(colours);

    // Starting from the document's present option keeps its other flags and its tab stops.
    QTextOption option = textView->document()->defaultTextOption();
    QTextOption::Flags flags = option.flags();
    flags.setFlag(QTextOption::ShowTabsAndSpaces, settings.showInvisibles);
    flags.setFlag(QTextOption::ShowLineAndParagraphSeparators, settings.showInvisibles);
    option.setFlags(flags);
    textView->document()->setDefaultTextOption(option);
    textView->setLineWrapMode(settings.softWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    textView->setHorizontalScrollBarPolicy(settings.softWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);

    if (ruler) {
        ruler->showsLineNumbers = settings.lineNumbers;
        ruler->setFixedWidth(ruler->sizeHint().width());
        ruler->isDark = isDark;
        ruler->backgroundColor = theme ? theme->gutterBackground : blended(themed(QuelboColourRole::panel), QuelboStyle::colour(QuelboColourRole::shade), 0.14);
        ruler->labelColor = theme ? theme->gutterForeground : isDark ? Colors::secondaryLabel() : Colors::tertiaryLabel();
        ruler->update();
    }

    if (theme) {
        keywordColor = theme->keyword;
        numberColor = theme->number;
        functionColor = theme->function;
        stringColor = theme->string;
        commentColor = theme->comment;
        typeColor = theme->type;
        attributeColor = theme->attribute;
    } else {
        keywordColor = themed(QuelboColourRole::accent);
        numberColor = themed(QuelboColourRole::highlight);
        functionColor = blended(themed(QuelboColourRole::accent), QuelboStyle::colour(QuelboColourRole::tint), 0.28);
        stringColor = isDark ? Colors::green : Colors::red;
        commentColor = Colors::secondaryLabel();
        // Copies functionColor, which therefore has to be assigned first.
        typeColor = functionColor;
        attributeColor = Colors::purple;
    }
    // Blocks whose colours differ from the new ones are coloured again.
    scheduleHighlight(true, true);
}

// applyAppearance calls this before it compares states, and handleBoundsChange calls it too, so
// the wrap mode follows the setting even when the rest of the look is unchanged.
void QuelboCodeEditorController::updateTextViewSize()
{
    // The plain-text view sizes its document to the viewport itself; only
    // the wrapping mode needs to follow the setting.
    if (!textView)
        return;
    const bool wrap = QuelboEditorSettingsStore::shared().settings().softWrap;
    const auto mode = wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    if (textView->lineWrapMode() != mode)
        textView->setLineWrapMode(mode);
}

// Texts up to sizeLimit are coloured whole by highlightNow, so a scroll needs no new colours
// there. For longer ones the request goes through the timer, so that a quick run of scroll events
// ends in one pass. Decorations do not depend on the scroll position and are not asked for.
void QuelboCodeEditorController::handleBoundsChange()
{
    if (ruler)
        ruler->update();
    updateTextViewSize();
    // Long texts are coloured only where they are seen: colour what scrolled in.
    if (textView && textView->textLength() > sizeLimit)
        scheduleHighlight(false, false);
}

// ---- Highlighting --------------------------------------------------------------------------

void QuelboCodeEditorController::scheduleHighlight(bool immediately, bool withDecorations)
{
    // A pending request with decorations keeps them: scrolling while typing
    // must not drop the decoration update the typing asked for.
    withDecorations = withDecorations || (highlightTimer_->isActive() && pendingHighlightDecorations_);
    // Both ways need the stop: an immediate pass takes over the work of the pending one, and a
    // delayed request starts its wait anew.
    highlightTimer_->stop();
    if (immediately) {
        highlightNow(withDecorations);
        return;
    }
    pendingHighlightDecorations_ = withDecorations;
    highlightTimer_->start();
}

// Works in three steps: choose the stretches to colour, collect the wanted formats per block, then
// write those that differ from what a block has. The formats go into the block layouts and not
// into the document's text, so colouring adds no undo step.
void QuelboCodeEditorController::highlightNow(bool withDecorations)
{
    if (!textView || tornDown_)
        return;
    ++highlightPasses;
    QTextDocument *document = textView->document();
    const QString &text = textView->text();
    // The range is what gets compared with the wanted formats, the stretches are what gets
    // tokenized. The range may be wider: a block in it that no stretch covers ends up with no
    // formats, which clears old colours.
    Range range{0, text.size()};
    // The stretches to colour: the whole text, or in a large one the visible
    // lines; a very long line is left uncoloured either way (its colours
    // would cost a pass over the whole line on every change).
    QList<Range> stretches;
    if (plainMode_) {
        // The plain mode shows no colours: only colours left from an
        // earlier text are taken away below.
        const QTextBlock first = textView->firstVisibleTextBlock();
        range = {first.position(), 0};
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            // A block's length counts its separator, so 1 is taken off: a block at 100 with length
            // 21 ends at 120. The first block that starts below the viewport is still included
            // before the walk stops.
            range.length = block.position() + block.length() - 1 - range.location;
            if (textView->blockGeometry(block).top() > textView->viewport()->height())
                break;
        }
        range.length = std::max<qsizetype>(0, std::min(range.length, text.size() - range.location));
    } else if (text.size() > sizeLimit) {
        const QTextBlock first = textView->firstVisibleTextBlock();
        QTextBlock last = first;
        const int bottom = textView->viewport()->height();
        qsizetype start = first.position();
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            last = block;
            if (block.length() > longLineLimit) {
                // The text before a long line becomes a stretch of its own, without the separator
                // in front of that line. With start 0 and a long line at 500, the stretch is 0 to
                // 499, and start moves behind the long line. Two long lines in a row leave nothing
                // between them to append.
                if (block.position() > start)
                    stretches.append({start, block.position() - 1 - start});
                start = block.position() + block.length();
            }
            if (textView->blockGeometry(block).top() > bottom)
                break;
        }
        range = {first.position(), last.position() + last.length() - 1 - first.position()};
        range.length = std::max<qsizetype>(0, std::min(range.length, text.size() - range.location));
        // When the last line was a long one, start already lies one past the range's end and no
        // stretch is left.
        if (start < range.end())
            stretches.append({start, range.end() - start});
    } else {
        stretches.append(range);
    }
    QHash<int, QList<QTextLayout::FormatRange>> formats;
    const QuelboEditorLanguage language = textView->language;
    for (const Range &stretch : std::as_const(stretches)) {
        QuelboPythonHighlighter::enumerateHighlights(language, text, stretch, [&](QuelboSyntaxRole role, Range span) {
            QTextCharFormat format;
            format.setForeground(color(role));
            for (QTextBlock block = document->findBlock(int(span.location)); block.isValid() && block.position() < span.end();
                 block = block.next()) {
                // Layout formats count from the start of their block, so a span over several lines
                // is cut up. A span from 95 to 115 over a block at 90 with length 11 and a longer
                // one at 101 gives {5, 5} in the first and {0, 14} in the second. An empty line
                // gives no piece.
                const int start = int(std::max<qsizetype>(span.location, block.position()) - block.position());
                const int end = int(std::min<qsizetype>(span.end(), block.position() + block.length() - 1) - block.position());
                if (end > start)
                    formats[block.blockNumber()].append({start, end - start, format});
            }
        });
    }
    // Only blocks whose colours changed are laid out again.
    const QTextBlock last = document->findBlock(int(range.end()));
    for (QTextBlock block = document->findBlock(int(range.location)); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        // A block without tokens gets an empty list here, so colours it had before are removed;
        // the plain mode relies on this.
        const QList<QTextLayout::FormatRange> wanted = formats.value(block.blockNumber());
        if (layout && layout->formats() != wanted) {
            layout->setFormats(wanted);
            document->markContentsDirty(block.position(), block.length());
        }
        if (block == last)
            break;
    }
    if (withDecorations)
        updateDecorations();
    // The bracket marks are tinted with numberColor, so a change of theme reaches them through
    // this call.
    updateBracketMatch();
}

// ---- Folding -----------------------------------------------------------------------------------

void QuelboCodeEditorController::scheduleFoldRecompute(bool immediately)
{
    if (!textView)
        return;
    foldTimer_->stop();
    // Each delayed request below connects a lambda of its own. Without this disconnect the earlier
    // ones would stay connected and run again on the next timeout.
    disconnect(foldTimer_, &QTimer::timeout, this, nullptr);
    // Counted up before the direct paths return as well, so a background result still on its way
    // cannot overwrite the regions they apply.
    const qint64 generation = ++foldGeneration;
    const qint64 revision = documentRevision;
    const QuelboEditorLanguage language = textView->language;
    if (plainMode_) {
        applyFoldRegions({});
        return;
    }
    if (textView->textLength() <= sizeLimit) {
        applyFoldRegions(QuelboFolding::regions(language, textView->text()));
        return;
    }
    // The text is taken when the timer fires, not now: a copy held while
    // typing goes on would make every keystroke copy the whole document.
    connect(foldTimer_, &QTimer::timeout, this, [this, language, generation, revision] {
        const QPointer<QuelboCodeEditorController> self(this);
        const QString text = textView ? textView->text() : QString();
        // The worker gets its own language and text and touches no member of the controller, which
        // may be gone by the time it ends. The numbers of the request decide about the result: one
        // asked for as generation 4 at revision 9 is dropped once either number has moved on.
        QuelboFuture::then(
            QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::documents), [language, text] { return QuelboFolding::regions(language, text); }),
            this, [self, generation, revision](const QList<QuelboFoldRegion> &regions) {
                if (!self)
                    return;
                // A newer request or any edit since makes this result stale.
                if (self->foldGeneration == generation && self->documentRevision == revision)
                    self->applyFoldRegions(regions);
                // Sent for a stale result too, so it tells that a computation ended, not that its
                // regions were taken.
                Q_EMIT self->foldRegionsApplied();
            });
    });
    // The wait restarts with each request, so while typing goes on the folds are computed after a
    // pause of 180 ms. An interval of 0 still waits for the event loop and does not run inside
    // this call.
    foldTimer_->start(immediately ? 0 : 180);
}

void QuelboCodeEditorController::applyFoldRegions(const QList<QuelboFoldRegion> &regions)
{
    foldRegions = regions;
    QSet<QString> keys;
    for (const QuelboFoldRegion &region : regions)
        keys.insert(region.key());
    // Folded keys whose region no longer exists are forgotten, so an empty list of regions unfolds
    // everything. Nothing is saved at this point; toggleFold does that.
    foldedRegionKeys.intersect(keys);
    if (ruler) {
        QSet<qint64> starts;
        for (const QuelboFoldRegion &region : regions)
            starts.insert(region.startLine);
        if (ruler->foldStartLines != starts) {
            ruler->foldStartLines = starts;
            ruler->update();
        }
    }
    applyFolds();
}

// A fold is remembered by its region's key and not by its line, so it survives a recomputation
// that yields the same key. A line without a region changes nothing.
void QuelboCodeEditorController::toggleFold(qint64 line)
{
    const auto region = QuelboFolding::innermostRegion(foldRegions, int(line));
    if (!region)
        return;
    const QString key = region->key();
    if (foldedRegionKeys.contains(key))
        foldedRegionKeys.remove(key);
    else
        foldedRegionKeys.insert(key);
    saveFoldKeys();
    applyFolds();
}

// The visibility of each block is worked out anew from foldRegions and foldedRegionKeys, so
// repeated calls do no harm. It also makes nested folds work: when the outer one is opened, the
// lines of an inner one that is still folded stay hidden.
void QuelboCodeEditorController::applyFolds()
{
    if (!textView)
        return;
    QList<Range> hidden;
    QSet<qint64> folded;
    for (const QuelboFoldRegion &region : std::as_const(foldRegions)) {
        if (foldedRegionKeys.contains(region.key())) {
            hidden.append(region.hiddenCharacterRange);
            folded.insert(region.startLine);
        }
    }
    // A fold hides the whole lines that start inside its hidden range.
    QTextDocument *document = textView->document();
    int dirtyFrom = -1, dirtyTo = -1;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const qsizetype position = block.position();
        bool visible = true;
        for (const Range &range : std::as_const(hidden)) {
            // With a hidden range from 40 to 100, blocks starting at 40 to 99 are hidden and one
            // at 100 is shown. The block at position 0 stays visible in every case, which gives
            // the caret search below a place to end.
            if (position >= range.location && position < range.end() && position > 0) {
                visible = false;
                break;
            }
        }
        if (block.isVisible() != visible) {
            block.setVisible(visible);
            // The scroll range of a QPlainTextEdit is built from line counts, so a hidden block
            // must count 0 lines. A block shown again gets the count of its layout, and at least 1
            // when that has no lines yet.
            block.setLineCount(visible ? std::max(1, block.layout() ? block.layout()->lineCount() : 1) : 0);
            // One stretch from the first to the last changed block is collected, so the document
            // is marked dirty once.
            if (dirtyFrom < 0)
                dirtyFrom = block.position();
            dirtyTo = block.position() + block.length();
        }
    }
    if (dirtyFrom >= 0) {
        document->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
        // The caret never stays inside hidden text.
        const QTextBlock caretBlock = textView->textCursor().block();
        if (!caretBlock.isVisible()) {
            // The nearest visible line above takes the caret, at its end: a line at 30 with length
            // 11 puts it at 40. A selection is given up by this.
            QTextBlock visibleBlock = caretBlock;
            while (visibleBlock.isValid() && !visibleBlock.isVisible())
                visibleBlock = visibleBlock.previous();
            if (visibleBlock.isValid())
                textView->setSelectedRange({visibleBlock.position() + visibleBlock.length() - 1, 0});
        }
        textView->viewport()->update();
    }
    if (ruler) {
        if (ruler->foldedLines != folded)
            ruler->foldedLines = folded;
        ruler->update();
    }
}

// ---- Brackets --------------------------------------------------------------------------------------

void QuelboCodeEditorController::updateBracketMatch()
{
    // While a document is being put into the view the caret moves with every
    // piece; the match is made once the load finishes.
    if (!textView || isLoading)
        return;
    delimiterRanges.clear();
    const QTextDocument *document = textView->document();
    const qsizetype length = textView->textLength();
    // With a selection, its start counts as the caret. The limit keeps the lookups below inside
    // the text.
    const qsizetype caret = std::min(textView->selectedRange().location, length);
    if (plainMode_) {
        // The plain mode matches no bracket.
        if (!textView->layerSelections(QuelboCodeEditorView::Layer::brackets).isEmpty())
            textView->setLayerSelections(QuelboCodeEditorView::Layer::brackets, {});
        return;
    }
    auto partnerOf = [](QChar c) -> std::optional<std::pair<QChar, bool>> {
        switch (c.unicode()) {
        case u'(': return std::pair{QChar(u')'), true};
        case u'[': return std::pair{QChar(u']'), true};
        case u'{': return std::pair{QChar(u'}'), true};
        case u')': return std::pair{QChar(u'('), false};
        case u']': return std::pair{QChar(u'['), false};
        case u'}': return std::pair{QChar(u'{'), false};
        default: return std::nullopt;
        }
    };
    // The two characters beside the caret come from the document itself:
    // only a bracket needs the whole text for its walk.
    std::optional<qsizetype> bracket;
    // On a very long line even marking the bracket beside the caret would
    // lay the whole line out again; such a line gets no marks.
    const bool longLine = document->findBlock(int(caret)).length() > bracketMatchReach;
    // The character after the caret wins over the one before it: in "()" with the caret at 1, the
    // closing bracket at 1 is chosen and the walk goes back to 0.
    for (const qsizetype candidate : {caret, caret - 1}) {
        if (longLine)
            break;
        if (candidate >= 0 && candidate < length && partnerOf(document->characterAt(int(candidate)))) {
            bracket = candidate;
            break;
        }
    }
    QList<QTextEdit::ExtraSelection> marks;
    auto mark = [&](qsizetype at, const QColor &colour) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = textView->cursorAt(at + 1, at);
        selection.format.setBackground(colour);
        marks.append(selection);
        delimiterRanges.append({at, 1});
    };
    if (bracket) {
        const QString &text = textView->text();
        const QChar own = text[*bracket];
        const auto [partner, opening] = *partnerOf(own);
        std::optional<qsizetype> match;
        // The depth counts brackets of the same kind that are still open. In "(a(b)c)" from 0 it
        // rises to 2 at 2, falls to 1 at 4 and reaches 0 at 6, the match. Other kinds are passed
        // over, so in "([)]" the bracket at 0 pairs with the one at 2.
        int depth = 1;
        if (opening) {
            // The walk stops a bounded distance from the caret: a partner
            // further away is not worth a stall on a huge line or file.
            const qsizetype end = std::min(text.size(), *bracket + 1 + bracketMatchReach);
            for (qsizetype i = *bracket + 1; i < end; ++i) {
                if (text[i] == own)
                    ++depth;
                else if (text[i] == partner && --depth == 0) {
                    match = i;
                    break;
                }
            }
        } else {
            const qsizetype start = std::max<qsizetype>(0, *bracket - bracketMatchReach);
            for (qsizetype i = *bracket - 1; i >= start; --i) {
                if (text[i] == own)
                    ++depth;
                else if (text[i] == partner && --depth == 0) {
                    match = i;
                    break;
                }
            }
        }
        if (match) {
            mark(*bracket, Colors::withAlpha(numberColor, 0.24));
            mark(*match, Colors::withAlpha(numberColor, 0.24));
        } else {
            // Red stands for no partner within bracketMatchReach, which includes one that lies
            // further away.
            mark(*bracket, Colors::withAlpha(Colors::red, 0.28));
        }
    }
    if (!marks.isEmpty() || !textView->layerSelections(QuelboCodeEditorView::Layer::brackets).isEmpty())
        textView->setLayerSelections(QuelboCodeEditorView::Layer::brackets, marks);
}

// ---- Decorations ------------------------------------------------------------------------------------

QHash<qint64, QList<QuelboProjectDiagnostic>>
QuelboCodeEditorController::diagnosticsByLine(const QList<QuelboProjectDiagnostic> &list)
{
    QHash<qint64, QList<QuelboProjectDiagnostic>> byLine;
    for (const QuelboProjectDiagnostic &diagnostic : list)
        byLine[diagnostic.line].append(diagnostic);
    return byLine;
}

QHash<qint64, QuelboProjectDiagnosticSeverity>
QuelboCodeEditorController::diagnosticSeverityByLine(const QHash<qint64, QList<QuelboProjectDiagnostic>> &byLine)
{
    // Each line gets a single severity, the one mostSevere picks from its diagnostics; if that
    // yields none, the line has no entry.
    QHash<qint64, Severity> result;
    for (auto it = byLine.constBegin(); it != byLine.constEnd(); ++it) {
        QList<Severity> levels;
        for (const QuelboProjectDiagnostic &diagnostic : it.value())
            levels.append(diagnostic.level());
        if (const auto level = QuelboProjectDiagnosticSeverities::mostSevere(levels))
            result.insert(it.key(), *level);
    }
    return result;
}

// Gathers what the workspace knows about the loaded file into one state, compares it with the last
// one applied, and only then touches the view and the ruler. That makes it cheap to call after any
// event that might have changed something.
void QuelboCodeEditorController::updateDecorations()
{
    if (!textView || !loadedURL || !workspace || loadFailed_)
        return;
    const QString fileKey = keyOf(*loadedURL);
    WorkspaceDecorationState state;
    state.documentRevision = documentRevision;
    state.fileURL = QuelboTextUtil::standardizedFileUrl(*loadedURL);
    const QUrl project = workspace->projectURL;
    for (const QuelboProjectDiagnostic &diagnostic : workspace->results.state().diagnostics) {
        bool belongs = keyOf(QUrl::fromLocalFile(diagnostic.filePath)) == fileKey;
        // The second try is for a path that does not match as given: project "/work/app" and
        // relative path "pkg/a.py" are compared as "/work/app/pkg/a.py".
        if (!belongs && diagnostic.relativePath) {
            const QString joined = project.toLocalFile() + QStringLiteral("/") + *diagnostic.relativePath;
            belongs = keyOf(QUrl::fromLocalFile(joined)) == fileKey;
        }
        if (belongs)
            state.diagnostics.append(diagnostic);
    }
    state.diagnosticLines = diagnosticSeverityByLine(diagnosticsByLine(state.diagnostics));
    const auto breakpoints = workspace->bookmarks.breakpointLines(*loadedURL);
    state.breakpointLines = QSet<qint64>(breakpoints.begin(), breakpoints.end());
    state.breakpointConditions = workspace->bookmarks.breakpointConditions(*loadedURL);
    if (const auto &debug = workspace->run.state().debugLocation; debug && keyOf(debug->url) == fileKey)
        state.debugLine = debug->line;
    state.coverage = workspace->documents.coverageLines(*loadedURL);
    // The cached tests hold for one revision of one file. Calls for other reasons, such as a new
    // breakpoint, reuse them without another scan.
    if (!(runnableTestsRevision && *runnableTestsRevision == documentRevision && runnableTestsURL
          && keyOf(*runnableTestsURL) == fileKey)) {
        if (textView->textLength() <= sizeLimit) {
            cachedRunnableTests = QuelboRunnableTests::runnableTestIDs(textView->fileText(), *loadedURL, project);
            runnableTestsRevision = documentRevision;
            runnableTestsURL = loadedURL;
        } else if (runnableTestsPendingRevision_ != documentRevision) {
            // Long texts are scanned off the main thread, like their folds;
            // the marks follow when the scan is done for the current text.
            runnableTestsPendingRevision_ = documentRevision;
            // While the scan runs, the earlier marks of the same file stay up; those of another
            // file would be wrong here and are removed.
            if (!runnableTestsURL || keyOf(*runnableTestsURL) != fileKey)
                cachedRunnableTests.clear();
            const QPointer<QuelboCodeEditorController> self(this);
            const qint64 revision = documentRevision;
            const QUrl fileURL = *loadedURL;
            QuelboFuture::then(
                QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::documents), [text = textView->fileText(), fileURL, project] {
                    return QuelboRunnableTests::runnableTestIDs(text, fileURL, project);
                }),
                this, [self, revision, fileURL](const QMap<int, QString> &tests) {
                    // The scan belongs to the revision and file it started from, so its result is
                    // dropped when the text has changed or another file is loaded.
                    if (!self || self->documentRevision != revision || !self->loadedURL
                        || keyOf(*self->loadedURL) != keyOf(fileURL))
                        return;
                    self->cachedRunnableTests = tests;
                    self->runnableTestsRevision = revision;
                    self->runnableTestsURL = fileURL;
                    // This second run finds the cache valid, so it starts no further scan, and it
                    // changes the display if the tests differ.
                    self->updateDecorations();
                });
        }
    }
    state.runnableTests = cachedRunnableTests;
    state.checking = workspace->results.isChecking(*loadedURL);

    // The state holds the revision, so decorations are placed again after an edit even when the
    // diagnostics are the same. Whatever new input is drawn below has to be part of this state, or
    // its changes would stop here.
    if (workspaceDecorationState && *workspaceDecorationState == state)
        return;
    workspaceDecorationState = state;
    diagnosticLines = state.diagnosticLines;
    ++decorationApplications;

    // Lines and columns are the file's; the plain mode's pieces map them.
    const QString text = textView->fileText();
    const QuelboPieceMap &pieces = textView->pieceMap();
    QList<QTextEdit::ExtraSelection> marks;
    for (const QuelboProjectDiagnostic &diagnostic : std::as_const(state.diagnostics)) {
        // A diagnostic whose line has no range or no characters gets no underline, since there is
        // nothing to put it on. The ruler still receives its line below.
        const auto line = lineRange(diagnostic.line, text);
        if (!line || line->isEmpty())
            continue;
        // Columns count from 1, and 0 or 1 both mean the line's start. For a line from 200 to 210,
        // column 5 gives 204, and column 50 is held at 209, the last character.
        const qsizetype offset = diagnostic.column >= 2 ? diagnostic.column - 1 : 0;
        const qsizetype index = pieces.shownPosition(std::min(line->location + offset, line->end() - 1));
        QTextEdit::ExtraSelection selection;
        selection.cursor = textView->cursorAt(index + 1, index);
        const Severity level = diagnostic.level();
        selection.format.setUnderlineStyle(QTextCharFormat::DotLine);
        const QColor mark = level == Severity::error ? Colors::red : level == Severity::warning ? Colors::orange : Colors::blue;
        // While a check runs, the marks shown come from earlier results, so they are drawn with
        // the stale alpha until it is done.
        selection.format.setUnderlineColor(state.checking ? Colors::withAlpha(mark, Colors::staleMarkAlpha) : mark);
        marks.append(selection);
    }
    if (state.debugLine) {
        if (const auto line = lineRange(*state.debugLine, text); line && !line->isEmpty()) {
            QTextEdit::ExtraSelection selection;
            // The cursor selects nothing: FullWidthSelection extends the background over the whole
            // width of its line.
            selection.cursor = textView->cursorAt(pieces.shownPosition(line->location));
            selection.format.setBackground(Colors::withAlpha(Colors::yellow, 0.14));
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks.prepend(selection);
        }
    }
    textView->setLayerSelections(QuelboCodeEditorView::Layer::decorations, marks);
    // A save's check takes seconds on a big project: the text says it runs.
    textView->setCornerNote(state.checking ? QuelboCheckerStatusText::checking(QFileInfo(loadedURL->path()).fileName(), {}) : QString());

    if (ruler) {
        ruler->breakpointLines = state.breakpointLines;
        ruler->breakpointConditions = state.breakpointConditions;
        ruler->diagnosticLines = state.diagnosticLines;
        ruler->diagnosticsStale = state.checking;
        ruler->debugLine = state.debugLine;
        ruler->coveredLines = state.coverage.covered;
        ruler->uncoveredLines = state.coverage.uncovered;
        ruler->partiallyCoveredLines = state.coverage.partial;
        // Inserting alone would keep the mark of a test that is gone from the text, so the ruler's
        // map is emptied first.
        ruler->runnableTests.clear();
        for (auto it = state.runnableTests.constBegin(); it != state.runnableTests.constEnd(); ++it)
            ruler->runnableTests.insert(it.key(), it.value());
        ruler->update();
    }
}
