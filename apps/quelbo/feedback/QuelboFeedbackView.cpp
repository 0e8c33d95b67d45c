/*
 * Builds the feedback composer's screen and keeps it in step with the composer model, which holds
 * the text, attachments, state and preview path. User actions go to the model, and its changed
 * signal runs refresh(), which sets the widgets from the model again. build() has to come before
 * refresh() and applyAppearance(), since both use the widgets it makes. While the model is busy
 * the screen refuses to close; the first sent state dismisses it, once. Hiding the screen ends any
 * preview.
 */
#include "QuelboFeedbackView.h"

#include "QuelboFeedbackAttachmentChip.h"
#include "QuelboFeedbackImagePreview.h"
#include "QuelboFeedbackTextEdit.h"
#include "QuelboFeedbackViewRules.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "libs/analytics/QuelboFeedbackClipboard.h"
#include "libs/analytics/QuelboAnalytics.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QFont scaled(const QFont &base, qreal factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

QColor failureRed(bool isDark) { return QuelboAppThemes::statusColours(isDark).error; }

QPixmap symbolPixmap(const QString &symbol, const QColor &color, int size, const QWidget *widget)
{
    // Size 15 at a scale of 1.25 is rendered at 15 * 2 = 30 pixels and marked with ratio 2, so it
    // still takes up 15 units.
    const int dpr = int(std::ceil(widget->devicePixelRatioF()));
    QImage image = QuelboIcons::render(symbol, color, size * dpr);
    image.setDevicePixelRatio(dpr);
    return QPixmap::fromImage(image);
}

// Once set on a widget, these roles no longer follow its parent's palette, so applyAppearance()
// has to set them again after each change.
void setColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// A line of symbol and text, as the account row and the failure line are.
QWidget *symbolLine(QLabel *&icon, QLabel *&text, int spacing, QWidget *parent)
{
    // The line owns both labels; the reference parameters hand them to the caller for later
    // changes of text and colour.
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    icon = new QLabel(line);
    text = new QLabel(line);
    // The account name and failure messages are shown here, so anything in them that looks like
    // markup appears as plain characters.
    text->setTextFormat(Qt::PlainText);
    // Keeps the symbol beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return line;
}
} // namespace

QuelboFeedbackView::QuelboFeedbackView(QuelboAnalytics &client, const QString &initialText,
                                     const QList<QuelboFeedbackAttachment> &initialAttachments,
                                     bool includeDiagnosticLogsByDefault, const std::optional<QString> &accountName,
                                     const std::optional<QuelboFeedbackContext> &context, std::function<void()> onDismiss,
                                     QWidget *parent)
    : QWidget(parent)
    , model_(new QuelboFeedbackComposerModel(client, initialText, initialAttachments, includeDiagnosticLogsByDefault,
                                            context, this))
    , accountName_(QuelboFeedbackViewRules::trimmedAccountName(accountName))
    , onDismiss_(std::move(onDismiss))
    , fileChooser_([](QWidget *parent) -> QuelboFeedbackComposerModel::ChooserResult {
        // chooseFiles() and showPreview() go through these two stored functions instead of calling
        // Qt directly. A cancelled dialog gives an empty list.
        return QFileDialog::getOpenFileNames(parent, QStringLiteral("Choose Files"), QString(),
                                             QuelboFeedbackClipboard::fileDialogNameFilters().join(QStringLiteral(";;")));
    })
    , externalViewer_([](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    // The model's signal is connected only after this, so refresh() cannot run before its widgets
    // exist.
    build();
    connect(model_, &QuelboFeedbackComposerModel::changed, this, &QuelboFeedbackView::refresh);
    // Decided once, here; refresh() does not touch this notice.
    notConfiguredNotice_->setVisible(!client.isConfigured());
    applyAppearance();
    refresh();
}

QuelboFeedbackView::~QuelboFeedbackView() = default;

void QuelboFeedbackView::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto divider = [this] {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setFixedHeight(QuelboLine::hairline);
        // Remembered because applyAppearance() colours the dividers, now and after each theme
        // change.
        dividers_.append(line);
        return line;
    };

    // Title and the send control in the trailing (confirming) place.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(QuelboSpacing::broad, QuelboSpacing::medium, QuelboSpacing::wide, QuelboSpacing::medium);
    title_ = new QLabel(QStringLiteral("New Feedback"), this);
    title_->setFont(scaled(font(), 1.15, QFont::DemiBold));
    sendButton_ = new QPushButton(QStringLiteral("Send"), this);
    sendButton_->setDefault(true);
    sendButton_->setAutoDefault(true);
    sendButton_->setFont(scaled(font(), 1.0, QFont::Bold));
    sendButton_->setMinimumWidth(sendButton_->fontMetrics().horizontalAdvance(sendButton_->text()) + 2 * QuelboSpacing::page);
    bar->addWidget(title_);
    bar->addStretch(1);
    bar->addWidget(sendButton_);
    root->addLayout(bar);
    root->addWidget(divider());

    // Everything below the title bar goes into this widget, so refresh() can disable the whole
    // form with one call, while Send stays outside and follows canSend().
    content_ = new QWidget(this);
    auto *content = new QVBoxLayout(content_);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    root->addWidget(content_, 1);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(QuelboSpacing::broad, QuelboSpacing::wide, QuelboSpacing::broad, QuelboSpacing::wide);
    header->setSpacing(QuelboSpacing::small);
    accountRow_ = symbolLine(accountIcon_, accountText_, 5, content_);
    accountText_->setFont(scaled(font(), 0.92));
    if (accountName_)
        accountText_->setText(QStringLiteral("Account: ") + *accountName_);
    // A hidden row takes no room in the layout, so without an account name the explanation moves
    // up.
    accountRow_->setVisible(accountName_.has_value());
    explanation_ = new QLabel(QStringLiteral("Describe the problem. Your account details aren't sent. Add attachments or "
                                             "logs only if you want and they are relevant."),
                              content_);
    explanation_->setWordWrap(true);
    explanation_->setFont(scaled(font(), 0.85));
    header->addWidget(accountRow_);
    header->addWidget(explanation_);
    content->addLayout(header);
    content->addWidget(divider());

    // The message with its placeholder where typed text begins.
    auto *message = new QGridLayout;
    message->setContentsMargins(QuelboSpacing::broad, 0, QuelboSpacing::broad, 0);
    editor_ = new QuelboFeedbackTextEdit(content_);
    // Filled before textChanged is connected below, so the starting text does not return to the
    // model as an edit.
    editor_->setPlainText(model_->text());
    placeholder_ = new QLabel(QStringLiteral("Describe what happened"), content_);
    placeholder_->setContentsMargins(QuelboFeedbackTextEdit::textInset());
    // Clicks on the placeholder go through to the editor beneath it.
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Editor and placeholder share one grid cell and so overlap; raise() below keeps the
    // placeholder on top.
    message->addWidget(editor_, 0, 0);
    message->addWidget(placeholder_, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    placeholder_->raise();
    content->addLayout(message, 1);
    content->addWidget(divider());
    // A refresh that follows an edit calls syncText() with the text the editor already has. That
    // changes nothing, so the caret stays put and no further textChanged comes back.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { model_->setText(editor_->toPlainText()); });
    // The model knows nothing of the focus, so this handler has to call refresh() itself for the
    // placeholder to appear or go.
    connect(editor_, &QuelboFeedbackTextEdit::focusChanged, this, [this](bool focused) {
        editorFocused_ = focused;
        refresh();
    });
    connect(editor_, &QuelboFeedbackTextEdit::pasteAttachmentRequested, this, [this] { pasteAttachment(); });

    auto *section = new QVBoxLayout;
    section->setContentsMargins(QuelboSpacing::broad, QuelboSpacing::broad, QuelboSpacing::broad, QuelboSpacing::broad);
    section->setSpacing(QuelboSpacing::wide);
    auto *row = new QHBoxLayout;
    addButton_ = new QToolButton(content_);
    addButton_->setText(QStringLiteral("Add attachment"));
    addButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no action of its own: a press opens the menu at once.
    addButton_->setPopupMode(QToolButton::InstantPopup);
    addButton_->setAutoRaise(true);
    addButton_->setIconSize(QSize(16, 16));
    auto *menu = new QMenu(addButton_);
    menu->addAction(QStringLiteral("Choose Files"), this, [this] { chooseFiles(); });
    menu->addAction(QStringLiteral("Paste Attachment"), this, [this] { pasteAttachment(); });
    addButton_->setMenu(menu);
    busy_ = new QProgressBar(content_);
    // An empty range makes the bar move without end, as there is no progress to measure.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
    busy_->setAccessibleName(QStringLiteral("Working"));
    counter_ = new QLabel(content_);
    counter_->setFont(scaled(font(), 0.85));
    row->addWidget(addButton_);
    row->addStretch(1);
    row->addWidget(busy_);
    row->addWidget(counter_);
    section->addLayout(row);

    strip_ = new QScrollArea(content_);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setWidgetResizable(true);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->viewport()->setAutoFillBackground(false);
    stripContent_ = new QWidget(strip_);
    stripContent_->setAutoFillBackground(false);
    stripLayout_ = new QHBoxLayout(stripContent_);
    stripLayout_->setContentsMargins(QuelboSpacing::hairline, 0, QuelboSpacing::hairline, 0);
    stripLayout_->setSpacing(QuelboSpacing::medium);
    // The stretch stays the last item and holds the chips to the left; rebuildChips() inserts in
    // front of it.
    stripLayout_->addStretch(1);
    strip_->setWidget(stripContent_);
    strip_->hide(); // shown with the first attachment
    section->addWidget(strip_);

    logsToggle_ = new QCheckBox(QStringLiteral("Include logs"), content_);
    // clicked comes only from the user's action. With toggled, the setChecked() in refresh() would
    // come back here as if it were a choice.
    connect(logsToggle_, &QCheckBox::clicked, this, [this](bool on) {
        model_->setIncludeDiagnosticLogs(on);
        refresh(); // a refused change puts the box back
    });
    section->addWidget(logsToggle_);

    limitWarning_ = new QLabel(QStringLiteral("A maximum of three attachments can be sent, including logs. Remove an "
                                              "attachment or turn off Include logs."),
                               content_);
    limitWarning_->setWordWrap(true);
    limitWarning_->setFont(scaled(font(), 0.92));
    section->addWidget(limitWarning_);

    failureLine_ = symbolLine(failureIcon_, failureText_, 6, content_);
    failureText_->setWordWrap(true);
    failureText_->setFont(scaled(font(), 0.92));
    section->addWidget(failureLine_);

    // Said at once when this build cannot send feedback at all.
    notConfiguredNotice_ = symbolLine(noticeIcon_, noticeText_, 6, content_);
    noticeText_->setText(QuelboAnalyticsError::notConfigured().errorDescription());
    noticeText_->setFont(scaled(font(), 0.92));
    section->addWidget(notConfiguredNotice_);
    content->addLayout(section);

    // No check is needed at this point, because refresh() disables the button when canSend() is
    // false.
    connect(sendButton_, &QPushButton::clicked, this, [this] { model_->send(); });
}

QList<QWidget *> QuelboFeedbackView::attachmentChips() const
{
    QList<QWidget *> chips;
    // The trailing stretch is an item without a widget and is passed over.
    for (int i = 0; i < stripLayout_->count(); ++i)
        if (QWidget *w = stripLayout_->itemAt(i)->widget())
            chips.append(w);
    return chips;
}

void QuelboFeedbackView::rebuildChips()
{
    // A chip list is identified by each attachment's name and the address of its bytes. The
    // address is only compared, not read through, so the check costs little even for large files,
    // and typing in the message does not rebuild the chips.
    QList<QPair<QString, const char *>> signature;
    for (const auto &a : model_->attachments())
        signature.append({a.name(), a.data().constData()});
    if (signature == chipSignature_)
        return;
    chipSignature_ = signature;
    // attachmentChips() returns a separate list, so the layout can be changed during the loop.
    for (QWidget *chip : attachmentChips()) {
        stripLayout_->removeWidget(chip);
        // The rebuild may have been started by this chip's own remove button, so the chip must
        // outlive the signal it is sending.
        chip->deleteLater();
    }
    const auto &attachments = model_->attachments();
    for (int i = 0; i < attachments.size(); ++i) {
        auto *chip = new QuelboFeedbackAttachmentChip(attachments[i], stripContent_);
        // The handler keeps its own copy, so a preview does not depend on the attachment's place
        // in the list.
        const QuelboFeedbackAttachment attachment = attachments[i];
        connect(chip, &QuelboFeedbackAttachmentChip::previewRequested, this, [this, attachment] { model_->preview(attachment); });
        // The index holds because a changed list gets new chips. If number 1 of three is removed,
        // the signature differs, and the chip that held 2 is replaced by one that holds 1.
        connect(chip, &QuelboFeedbackAttachmentChip::removeRequested, this, [this, i] { model_->removeAttachment(i); });
        stripLayout_->insertWidget(i, chip);
    }
    stripContent_->adjustSize();
    // No taller than the chips (and the scroll bar when one shows).
    const int chipHeight = attachments.isEmpty() ? 0 : stripContent_->sizeHint().height();
    // Room for the scroll bar is added whether or not it shows: chips of 40 and a bar of 14 make
    // 54. The chips are then not covered when the bar appears.
    strip_->setFixedHeight(chipHeight + strip_->horizontalScrollBar()->sizeHint().height());
    strip_->setVisible(!attachments.isEmpty());
}

// May run any number of times, also from within itself. The two steps that must not repeat,
// opening a preview and dismissing, compare with what was remembered from the last run.
void QuelboFeedbackView::refresh()
{
    namespace Rules = QuelboFeedbackViewRules;
    using Kind = QuelboFeedbackComposerState::Kind;
    const auto state = model_->state();
    const bool busy = model_->isBusy();
    const bool sent = state.kind == Kind::sent;

    editor_->syncText(model_->text());
    // The form stays disabled after a successful send too, so nothing can be edited while the
    // screen is being dismissed.
    content_->setEnabled(!busy && !sent);
    placeholder_->setVisible(Rules::placeholderVisible(model_->text(), editorFocused_));
    addButton_->setEnabled(model_->remainingAttachmentSlots() > 0);
    busy_->setVisible(busy);
    const auto counter = Rules::lengthCounterText(model_->text());
    counter_->setVisible(counter.has_value());
    if (counter) {
        counter_->setText(*counter);
        const QuelboChromeColors ink = QuelboChromeColors::current(this);
        // The colour depends on the text as well as the theme, so it is set here and not in
        // applyAppearance().
        setColor(counter_, Rules::lengthCounterIsOverLimit(model_->text()) ? failureRed(ink.isDark) : ink.colour(QuelboColourRole::muted));
    }
    rebuildChips();
    logsToggle_->setVisible(model_->hasDiagnosticLogs());
    logsToggle_->setChecked(model_->includeDiagnosticLogs());
    logsToggle_->setEnabled(Rules::logsToggleEnabled(model_->includeDiagnosticLogs(), int(model_->attachments().size())));
    limitWarning_->setVisible(model_->exceedsAttachmentLimit());
    failureLine_->setVisible(state.kind == Kind::failed);
    failureText_->setText(state.message);

    const auto title = Rules::sendTitle(state, model_->hasSubmission());
    // Some states have no title for the button, and it is hidden then.
    sendButton_->setVisible(title.has_value());
    if (title)
        sendButton_->setText(*title);
    sendButton_->setEnabled(model_->canSend());

    if (model_->previewPath() != shownPreview_) {
        // Stored before showPreview() is called, since that call may clear the model's path and
        // lead back into refresh(). A path that was cleared is noted here and opens nothing.
        shownPreview_ = model_->previewPath();
        if (shownPreview_)
            showPreview();
    }
    if (sent && !wasSent_) {
        // Set before the callback, so a refresh caused by the dismissal cannot dismiss a second
        // time.
        wasSent_ = true;
        if (onDismiss_)
            onDismiss_();
        Q_EMIT dismissRequested();
    }
}

void QuelboFeedbackView::showPreview()
{
    // Requires a path in shownPreview_, which refresh() checks first. The local copy stays valid
    // if the member is reset during the call.
    const QString path = *shownPreview_;
    if (QuelboFeedbackImagePreview::canShow(path)) {
        auto *preview = new QuelboFeedbackImagePreview(path, this);
        imagePreview_ = preview;
        // Closing the preview releases the copy.
        connect(preview, &QDialog::finished, this, [this] { model_->clearPreview(); });
        // open() returns at once, so refresh() goes on while the preview shows, and the clean-up
        // is left to the finished signal.
        preview->open();
        return;
    }
    // Another application shows it; the copy stays until the next preview
    // or until the composer closes.
    if (!externalViewer_(path))
        model_->clearPreview();
}

QFuture<void> QuelboFeedbackView::chooseFiles()
{
    // Checked before the chooser runs, so no file dialog opens during work; the caller gets a
    // future that is already finished.
    if (model_->isBusy())
        return QtFuture::makeReadyFuture();
    return model_->importAttachments(fileChooser_(this));
}

QFuture<void> QuelboFeedbackView::pasteAttachment()
{
    // The menu entry and a paste diverted by the message field both end here.
    return model_->pasteAttachments();
}

bool QuelboFeedbackView::eventFilter(QObject *watched, QEvent *event)
{
    // The composer cannot be closed while it is working.
    if (watched == watchedWindow_ && event->type() == QEvent::Close && model_->isBusy()) {
        // ignore() reports the close as refused, and returning true keeps the event from the
        // window, so its own close handling does not run.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QuelboFeedbackView::closeEvent(QCloseEvent *event)
{
    // Covers the view being a window itself, in which case showEvent() installs no filter.
    if (model_->isBusy())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void QuelboFeedbackView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The screen itself holds the focus when it opens, so the placeholder
    // shows until the message field is clicked or tabbed into.
    if (!shownOnce_) {
        // Later shows leave the focus where it is, so returning to the screen does not take the
        // user out of the message.
        shownOnce_ = true;
        setFocus(Qt::OtherFocusReason);
    }
    // The view may have been moved to another window since it was last shown. The filter then
    // moves with it, and the former window can close without asking this view.
    if (watchedWindow_ != window()) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        if (window() != this)
            window()->installEventFilter(this);
    }
}

void QuelboFeedbackView::hideEvent(QHideEvent *event)
{
    // Closing the composer removes any preview copy.
    if (imagePreview_)
        imagePreview_->close();
    // Also needed when another application shows the copy, as there is then no dialog whose
    // finished signal would release it.
    model_->clearPreview();
    QWidget::hideEvent(event);
}

void QuelboFeedbackView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        applyAppearance();
    QWidget::changeEvent(event);
}

void QuelboFeedbackView::applyAppearance()
{
    // A palette change can reach the view before the message field is made, and there is nothing
    // to colour yet.
    if (!editor_)
        return;
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    const QColor red = failureRed(ink.isDark);
    // These symbols are finished pictures with their colour drawn in, so a new theme needs new
    // ones.
    accountIcon_->setPixmap(symbolPixmap(QStringLiteral("person.crop.circle"), palette().color(QPalette::WindowText), 16, this));
    addButton_->setIcon(QIcon(symbolPixmap(QStringLiteral("paperclip"), palette().color(QPalette::ButtonText), 16, this)));
    failureIcon_->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle"), red, 15, this));
    noticeIcon_->setPixmap(symbolPixmap(QStringLiteral("info.circle"), ink.colour(QuelboColourRole::muted), 15, this));
    setColor(explanation_, ink.colour(QuelboColourRole::muted));
    setColor(placeholder_, ink.colour(QuelboColourRole::muted));
    setColor(noticeText_, ink.colour(QuelboColourRole::muted));
    setColor(limitWarning_, red);
    setColor(failureText_, red);
    for (QFrame *line : dividers_) {
        QPalette p = line->palette();
        p.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::divider));
        line->setPalette(p);
    }
    // Renews the counter's colour, which is chosen in refresh().
    refresh();
}
