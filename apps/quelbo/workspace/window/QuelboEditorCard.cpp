/*
 * Stacks the tab bar, a notice line and one content widget, and swaps that widget when the decided
 * content calls for another. Each refresh collects the inputs from the models, has the content
 * decided, and then either keeps the view or sets the code editor aside and builds anew. The
 * members content_ and editorWidget_ describe what is on show, so they must keep their old values
 * until the outgoing editor is parked. Keyboard focus follows later, from a zero timer.
 */
#include "QuelboEditorCard.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "QuelboImageView.h"
#include "QuelboEditorTabBar.h"
#include "QuelboWelcomeView.h"
#include "QuelboWorkspaceCard.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "QuelboWorkspaceWindowSurfaces.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A centred symbol, headline and explanation.
QWidget *notice(const QString &symbol, const QString &headline, const QString &detail, const QuelboChromeColors &ink, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page);
    column->setSpacing(QuelboSpacing::medium);
    column->addStretch(1);
    auto *image = new QLabel(box);
    const qreal ratio = box->devicePixelRatioF();
    // Rendered at device size, then scaled back by the ratio: at 1.5 the image has 48 pixels for
    // 32 points.
    QPixmap pixmap = QPixmap::fromImage(QuelboIcons::render(symbol, ink.colour(QuelboColourRole::muted), int(32 * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    image->setPixmap(pixmap);
    image->setAlignment(Qt::AlignCenter);
    column->addWidget(image);
    auto *title = new QLabel(headline, box);
    title->setObjectName(QStringLiteral("noticeHeadline"));
    title->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    QPalette colours = title->palette();
    colours.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::text));
    title->setPalette(colours);
    column->addWidget(title);
    auto *text = new QLabel(detail, box);
    text->setObjectName(QStringLiteral("noticeDetail"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    colours.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::muted));
    text->setPalette(colours);
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

} // namespace

QWidget *QuelboEditorCard::binaryNotice(const QUrl &fileURL, const QuelboChromeColors &ink, QWidget *parent)
{
    QString name = QFileInfo(fileURL.path()).fileName();
    // A path that is empty or ends in a slash has no file name; editorPane passes an empty URL
    // when the content carries none.
    if (name.isEmpty())
        name = QStringLiteral("This file");
    return notice(QuelboIcon("doc.badge.gearshape"), QStringLiteral("Not a text file"),
                  name + QStringLiteral(" is not UTF-8 text, so Quelbo opens it read-only."), ink, parent);
}

QWidget *QuelboEditorCard::previewUnavailable(const QuelboChromeColors &ink, QWidget *parent)
{
    return notice(QuelboIcon("doc.richtext"), QStringLiteral("Preview unavailable"),
                  QStringLiteral("Open a Markdown, HTML, SVG, or Jupyter notebook file."), ink, parent);
}

QuelboEditorCard::QuelboEditorCard(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , tabs_(models.tabs)
    , documents_(models.documents)
    , editor_(models.editor)
    , git_(models.git)
    , createPythonFile_(std::move(models.createPythonFile))
    , surfaces_(models.surfaces)
{
    refreshesWhile(tabs_);
    refreshOn(tabs_, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(tabs_, &QuelboEditorTabsModel::tabsChanged);
    refreshOn(tabs_, &QuelboEditorTabsModel::viewModeChanged);
    refreshOn(documents_, &QuelboDocumentStateModel::readOnlyReasonChanged);
    refreshOn(editor_, &QuelboActiveEditor::engineChanged);
    refreshOn(git_, &QuelboGitModel::changed);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline);
    column_->setSpacing(0);
    tabBar_ = new QuelboEditorTabBar({tabs_, documents_, git_, models.workingTree, models.projectURL,
                                      surfaces_.factories()}, this);
    column_->addWidget(tabBar_);
    documentNotice_ = new QLabel(this);
    documentNotice_->setObjectName(QStringLiteral("documentNotice"));
    documentNotice_->setWordWrap(true);
    documentNotice_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::narrow, QuelboSpacing::medium, QuelboSpacing::narrow);
    documentNotice_->hide();
    column_->addWidget(documentNotice_);
    // The first refresh fills the column and sets the notice label, so it has to wait until both
    // exist.
    refreshNow();
}

QuelboEditorAreaContent::Inputs QuelboEditorCard::inputs() const
{
    QuelboEditorAreaContent::Inputs in;
    in.selectedFileURL = tabs_.selectedFileURL();
    in.diffFileURL = git_.state().gitWorkingTreeDiffState.fileURL();
    in.historyFileURL = git_.state().localHistoryState.fileURL();
    in.viewMode = tabs_.viewMode(in.selectedFileURL);
    in.documentKind = documents_.documentKind(in.selectedFileURL);
    in.engine = editor_.shownEngine();
    return in;
}

bool QuelboEditorCard::keepsView(const QuelboEditorAreaContent &next) const
{
    // The default content_ already equals the welcome decision. Without this flag, a window that
    // starts with no file would count as unchanged and never get its first widget.
    if (!built_)
        return false;
    if (next == content_)
        return true;
    // Both code editors follow the selection themselves, keeping each open
    // file's editing session.
    using Pane = QuelboEditorAreaContent::EditorPane;
    // Decisions that differ only in the file still keep the widget, as when the selection goes
    // from one text file to another in the same editor. A split does not qualify, because its
    // preview is made for one file, and neither does an image view.
    return next.kind == QuelboEditorAreaContent::Kind::editor && content_.kind == next.kind &&
           (next.editorPane == Pane::nativeEditor || next.editorPane == Pane::webEditor) && content_.editorPane == next.editorPane;
}

void QuelboEditorCard::refresh()
{
    if (!(paintedInk_ == ink())) {
        paintedInk_ = ink();
        update();
    }
    // Done before the early return below, because the reason for being read-only can change while
    // the view stays.
    refreshDocumentNotice();
    const QuelboEditorAreaContent next = QuelboEditorAreaContent::decide(inputs());
    const std::optional<QUrl> selected = tabs_.selectedFileURL();
    // True only when a file is selected and it is not the one seen by the last refresh. Closing
    // the last tab therefore does not count as opening.
    const bool opened = selected && selected != shownFile_;
    shownFile_ = selected;
    // Also needed when the view is kept: closing the last plain file while the web editor shows
    // another one must still release the hidden native editor.
    dropUnusedParkedEditors();
    if (keepsView(next)) {
        // The widget stays, but the file may be a new one, and the next comparison has to start
        // from it.
        content_ = next;
        if (opened)
            focusEditorSoon();
        return;
    }
    // The window's keyboard focus inside the content that goes (a welcome
    // button, the previous page) must not stay on a hidden widget.
    const QWidget *focused = window()->focusWidget();
    // Worked out before parkEditor, since hiding the editor would take the focus away and lose the
    // answer.
    const bool heldFocus = contentWidget_ && focused && (focused == contentWidget_ || contentWidget_->isAncestorOf(focused));
    // Parking reads content_ to choose the slot, so it must come before content_ takes the new
    // decision.
    parkEditor();
    content_ = next;
    built_ = true;
    if (contentWidget_) {
        column_->removeWidget(contentWidget_);
        contentWidget_->hide();
        // When the editor was the whole content, contentWidget_ is the parked editor itself and
        // must survive. A splitter is deleted, but by then parkEditor has moved the editor out of
        // it.
        if (contentWidget_ != parkedWebEditor_ && contentWidget_ != parkedNativeEditor_)
            contentWidget_->deleteLater();
    }
    editorWidget_.clear();
    contentWidget_ = build(next);
    column_->addWidget(contentWidget_, 1);
    // An explicit hide outlasts a change of parent or layout, so a parked editor would stay
    // invisible without this.
    if (editorWidget_ && editorWidget_->isHidden())
        editorWidget_->show(); // the kept editor, back in place
    dropUnusedParkedEditors(); // the one put aside may be of no use left
    if (heldFocus)
        setFocus(Qt::OtherFocusReason); // the card holds it until the new content can
    if (opened || heldFocus)
        focusEditorSoon();
    Q_EMIT contentReplaced();
}

// The code editor leaving the card's content is kept, hidden, instead of
// going with it: it holds an editing session for every open file (caret,
// scroll, folds, undo), and a new editor would start them all afresh.
void QuelboEditorCard::parkEditor()
{
    using Pane = QuelboEditorAreaContent::EditorPane;
    // Images and notices are not worth keeping and leave with the content. The pointer is also
    // null if the editor has already been destroyed.
    if (!editorWidget_ || (content_.editorPane != Pane::webEditor && content_.editorPane != Pane::nativeEditor))
        return;
    editorWidget_->hide();
    // In a split the editor is a child of the splitter, which refresh is about to delete. Making
    // the card its parent keeps it out of that deletion.
    editorWidget_->setParent(this);
    (content_.editorPane == Pane::webEditor ? parkedWebEditor_ : parkedNativeEditor_) = editorWidget_;
    editorWidget_.clear();
}

QWidget *QuelboEditorCard::takeParkedEditor(QuelboEditorAreaContent::EditorPane pane)
{
    using Pane = QuelboEditorAreaContent::EditorPane;
    if (pane != Pane::webEditor && pane != Pane::nativeEditor)
        return nullptr;
    QPointer<QWidget> &slot = pane == Pane::webEditor ? parkedWebEditor_ : parkedNativeEditor_;
    QWidget *kept = slot.data();
    // The slot is emptied as the editor is handed out. Otherwise dropUnusedParkedEditors, which
    // runs again at the end of a refresh, could delete the editor now on show.
    slot.clear();
    return kept;
}

void QuelboEditorCard::dropUnusedParkedEditors()
{
    // This reads activeEngine, while inputs() reads shownEngine. A plain file shown natively under
    // the web engine must not cost the hidden web editor its sessions.
    const bool webEngine = editor_.activeEngine == QuelboEditorEngine::ace;
    const auto drop = [](QPointer<QWidget> &slot) {
        if (slot)
            slot->deleteLater();
        // The deletion is deferred but the slot is cleared at once, so nothing can take the editor
        // back in between.
        slot.clear();
    };
    if (!webEngine) {
        drop(parkedWebEditor_);
        return;
    }
    if (!parkedNativeEditor_)
        return;
    const auto &documents = documents_;
    const auto &open = tabs_.openFiles();
    // With no open files none_of is true, so the native editor is dropped then too.
    if (std::none_of(open.cbegin(), open.cend(), [&](const QUrl &url) { return documents.isPlainDocument(url); }))
        drop(parkedNativeEditor_);
}

void QuelboEditorCard::refreshDocumentNotice()
{
    const auto &documents = documents_;
    const auto selected = tabs_.selectedFileURL();
    const auto reason = documents.readOnlyReason(selected);
    // A read-only reason takes precedence over the plain-mode notice; with neither, the text is
    // empty and the label is hidden.
    const QString text = reason                                ? QuelboDocumentStateModel::readOnlyNotice(*reason, selected)
                         : documents.isPlainDocument(selected) ? QuelboDocumentStateModel::plainModeNotice()
                                                               : QString();
    if (documentNotice_->text() != text)
        documentNotice_->setText(text);
    // Set on every refresh, so a change of colours reaches the label even when its text stays the
    // same.
    QPalette colours = documentNotice_->palette();
    colours.setColor(QPalette::WindowText, ink().colour(QuelboColourRole::muted));
    documentNotice_->setPalette(colours);
    documentNotice_->setVisible(!text.isEmpty());
}

void QuelboEditorCard::focusEditorSoon()
{
    // With the card as context, a pending call is dropped if the card is destroyed first. The
    // editor is looked up when the timer fires, so one swapped in meanwhile gets the focus.
    QTimer::singleShot(0, this, &QuelboEditorCard::focusEditor);
}

void QuelboEditorCard::focusEditor()
{
    // There is no editor behind a welcome view, an image or a preview. Visibility is asked
    // relative to the window, so a window not yet on screen does not count against the editor.
    if (!editorWidget_ || !editorWidget_->isVisibleTo(window()))
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // Typing under way in a text field elsewhere in the window (the
    // assistant, the terminal, a search field) keeps the keyboard, and so
    // does a list or tree the user is moving through (a click on a project
    // row opens its file and leaves the arrows to the tree).
    const QWidget *focused = window()->focusWidget();
    // Focus on the card itself does not block, since refresh parks it there during a swap. Neither
    // does a hidden widget, or a visible one such as a plain button that takes no text input and
    // is no item view.
    if (focused && focused->isVisible() && focused != this && !isAncestorOf(focused)
        && (focused->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<const QAbstractItemView *>(focused)))
        return;
    editorWidget_->setFocus(Qt::OtherFocusReason);
}

QWidget *QuelboEditorCard::build(const QuelboEditorAreaContent &content)
{
    using Kind = QuelboEditorAreaContent::Kind;
    QWidget *made = nullptr;
    switch (content.kind) {
    case Kind::welcome: {
        made = new QuelboWelcomeView(
            [create = createPythonFile_] {
                // Calling an empty std::function throws, so without a callback the action does
                // nothing.
                if (create)
                    create();
            },
            [surfaces = &surfaces_] { surfaces->openProjectPanel(); },
            this);
        break;
    }
    case Kind::diff:
        made = surfaces_.workingTreeDiff(ink(), this);
        break;
    case Kind::localHistory:
        made = surfaces_.localHistory(ink(), this);
        break;
    case Kind::editor:
        made = editorPane(content);
        break;
    case Kind::preview:
        made = previewPane(content);
        break;
    case Kind::split: {
        auto *split = new QSplitter(Qt::Horizontal, this);
        split->setChildrenCollapsible(false);
        split->setHandleWidth(1);
        QWidget *editor = editorPane(content);
        QWidget *preview = previewPane(content);
        // Both panes fall back to an empty widget, so neither pointer is null here. As children
        // cannot collapse, these widths are also where the splitter handle stops.
        editor->setMinimumWidth(QuelboExtent::medium);
        preview->setMinimumWidth(QuelboExtent::regular);
        split->addWidget(editor);
        split->addWidget(preview);
        made = split;
        break;
    }
    }
    // An empty place until the part that fills it is there.
    return made ? made : new QWidget(this);
}

QWidget *QuelboEditorCard::editorPane(const QuelboEditorAreaContent &content)
{
    using Pane = QuelboEditorAreaContent::EditorPane;
    QWidget *made = nullptr;
    switch (content.editorPane) {
    case Pane::webEditor:
        made = takeParkedEditor(Pane::webEditor);
        if (!made)
            made = surfaces_.webEditor(ink(), this);
        // Recorded so that parking and focusing find the editor even inside a splitter. If the
        // surface gives no editor this stays null, and an empty widget fills the place.
        editorWidget_ = made;
        break;
    case Pane::nativeEditor:
        made = takeParkedEditor(Pane::nativeEditor);
        if (!made)
            made = surfaces_.nativeEditor(ink(), this);
        editorWidget_ = made;
        break;
    case Pane::image:
        // The URL can be dereferenced because decide() stores it before it chooses any pane.
        made = new QuelboImageView(*content.fileURL, ink(), this);
        break;
    case Pane::binaryNotice:
        made = binaryNotice(content.fileURL.value_or(QUrl()), ink(), this);
        break;
    case Pane::none:
        break;
    }
    return made ? made : new QWidget(this);
}

QWidget *QuelboEditorCard::previewPane(const QuelboEditorAreaContent &content)
{
    using Pane = QuelboEditorAreaContent::PreviewPane;
    QWidget *made = nullptr;
    switch (content.previewPane) {
    case Pane::htmlPreview:
        // previewFor returns this pane and the notebook one only for a URL that is present, so
        // both dereferences hold a value.
        made = surfaces_.htmlPreview(ink(), *content.fileURL, this);
        break;
    case Pane::notebookPreview:
        made = surfaces_.notebookPreview(ink(), *content.fileURL, this);
        break;
    case Pane::unavailable:
        made = previewUnavailable(ink(), this);
        break;
    case Pane::none:
        break;
    }
    return made ? made : new QWidget(this);
}

void QuelboEditorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboWorkspaceCard::paintCard(painter, rect(), ink());
}
