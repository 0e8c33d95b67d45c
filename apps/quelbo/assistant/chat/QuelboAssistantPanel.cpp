/*
 * Runs a chat with a language model in a narrow panel: it gathers context and attachments, streams
 * a reply into the transcript and offers edits or project actions found in it. A send goes from
 * sendOrStop through submit to appendDelta and ends in finishResponse, responseStopped or
 * responseFailed, which settle the history before clearReply. Answers arrive asynchronously, so
 * checkSerial_ and replySerial_ tell late ones from current ones. Changed state does not show by
 * itself: refreshControls, or refreshAttachments for the attachments, has to follow.
 */
#include "QuelboAssistantPanel.h"

#include "QuelboAssistantAPIKeyDialog.h"
#include "apps/quelbo/assistant/model/QuelboAssistantPanelAttachments.h"
#include "apps/quelbo/assistant/model/QuelboAssistantPanelSelection.h"
#include "apps/quelbo/assistant/model/QuelboAssistantProjectActionTitle.h"

#include "apps/quelbo/assistant/core/QuelboAssistantCredentialChanges.h"
#include "apps/quelbo/assistant/core/QuelboAssistantProviderFactory.h"
#include "apps/quelbo/assistant/core/QuelboAssistantText.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxFrame.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QMessageBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Kind = QuelboAssistantPanelConnection::Kind;
using Role = QuelboAssistantMessage::Role;
namespace Prompt = QuelboAssistantPanelPrompt;

// The palette is asked on each call, so a caller that keeps the colour has to ask again after a
// theme change. A value outside the four cases gives an invalid QColor.
QColor tintColor(QuelboAssistantPanelControls::Tint tint)
{
    switch (tint) {
    case QuelboAssistantPanelControls::Tint::orange:
        return QuelboStyle::colour(QuelboColourRole::warning);
    case QuelboAssistantPanelControls::Tint::red:
        return QuelboStyle::colour(QuelboColourRole::error);
    case QuelboAssistantPanelControls::Tint::green:
        return QuelboStyle::colour(QuelboColourRole::success);
    case QuelboAssistantPanelControls::Tint::blue:
        return QuelboStyle::colour(QuelboColourRole::info);
    }
    return {};
}

QFont sized(const QWidget *widget, qreal points, QFont::Weight weight = QFont::Normal)
{
    // Sizes are given as on a 72 dpi screen; a little larger reads the same on the desktop.
    QFont font = widget->font();
    // 10 points become 12 pixels; 11 points become 13.2, rounded to 13. A pixel size replaces
    // whatever point size the widget's font had.
    font.setPixelSize(qRound(points * 1.2));
    font.setWeight(weight);
    return font;
}

// The parent must not be null: its device pixel ratio decides how finely the pixmap is drawn. The
// fixed square keeps layouts from stretching the icon.
QLabel *iconLabel(const QString &symbol, const QColor &color, int points, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(QuelboIcons::pixmap(symbol, color, points, parent->devicePixelRatioF()));
    label->setFixedSize(points, points);
    return label;
}

// Each attachment with its key: its name and how many of that name come before it.
QList<std::pair<QString, QuelboAssistantAttachment>> keyedAttachments(const QList<QuelboAssistantAttachment> &attachments)
{
    // seen[...]++ starts at 0 for a new name and yields the count before this attachment. So a.py,
    // b.py, a.py get the numbers 0, 0 and 1, and two files of one name still have different keys.
    // The separator keeps name and number apart.
    QHash<QString, int> seen;
    QList<std::pair<QString, QuelboAssistantAttachment>> rows;
    rows.reserve(attachments.size());
    for (const QuelboAssistantAttachment &attachment : attachments)
        rows.append({attachment.name + QLatin1Char('\x1f') + QString::number(seen[attachment.name]++), attachment});
    return rows;
}

// Derived from the window text colour by opacity, so it suits light and dark themes alike. Labels
// keep the colour they were given, hence the repeated setLabelColour calls in the refresh methods.
QColor secondaryText(const QWidget *widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.62);
    return color;
}

QColor tertiaryText(const QWidget *widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.42);
    return color;
}

// Folds a future that ended without a result, such as a cancelled one, into an ordinary failure,
// so submit has one success path and one failure path. result() may be called only when a result
// is there.
QuelboAssistantResult<void> replyResult(const QFuture<QuelboAssistantResult<void>> &finished)
{
    if (finished.resultCount() > 0)
        return finished.result();
    return std::unexpected(QuelboAssistantFailure(
        QuelboAssistantTransportError{0, QStringLiteral("The reply ended before it was complete.")}));
}

} // namespace

QuelboAssistantPanel::QuelboAssistantPanel(QWidget *parent) : QuelboAssistantPanel(Services(), parent) {}

// defaults_ and credentialStore_ are initialised from the member services_, not from the
// moved-from parameter, so services_ has to be declared before both in the class.
QuelboAssistantPanel::QuelboAssistantPanel(Services services, QWidget *parent)
    : QWidget(parent), services_(std::move(services)),
      defaults_(services_.defaults ? services_.defaults : &QuelboSettingsStore::standard()),
      credentialStore_(services_.credentialService)
{
    // Empty hooks get working defaults here, so the rest of the panel calls openURL and
    // makeProvider without checking them.
    if (!services_.openURL)
        services_.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    if (!services_.makeProvider)
        services_.makeProvider = [](QuelboAssistantProviderID id, const QuelboAssistantCredentialStore &store) {
            return makeAssistantProvider(id, store);
        };
    // Chosen before the widgets are built, since buildHeader selects the picker's entry by
    // providerID().
    provider_ = services_.makeProvider(QuelboAssistantPanelSelection::rememberedProvider(*defaults_), credentialStore_);
    setAcceptDrops(true);
    setMinimumWidth(QuelboExtent::medium);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildHeader(root);
    buildContextBar(root);
    buildTranscript(root);
    buildComposer(root);
    // Comes after all four build methods: the refresh methods use the pickers, the composer, the
    // buttons and the attachment chips without null checks.
    refreshAttachments();
    // A key saved or removed anywhere is what the provider answers with from
    // now on; a reply that runs still carries the old one, so it finishes first.
    connect(&QuelboAssistantCredentialChanges::instance(), &QuelboAssistantCredentialChanges::apiKeyChanged, this,
            [this](const QString &service, QuelboAssistantProviderID provider) {
                // The notice is for the whole application, so changes under another keyring
                // service or for another provider are skipped.
                if (service != credentialStore_.service() || provider != providerID())
                    return;
                // The flag is picked up by checkIfAsked when the reply ends, or in sendOrStop when
                // a prepared send starts no reply.
                if (replying_ || preparing_)
                    checkAfterReply_ = true;
                else
                    checkProvider();
            });
    checkProvider();
}

// Raising the serial outdates checks that are still under way. Cancelling asks the stream to stop;
// pieces already queued find their QPointer null and do nothing.
QuelboAssistantPanel::~QuelboAssistantPanel()
{
    ++checkSerial_;
    if (replying_)
        reply_.cancel();
}

void QuelboAssistantPanel::buildHeader(QVBoxLayout *root)
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("assistantHeader"));
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::AlternateBase);
    auto *stack = new QVBoxLayout(header);
    stack->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::regular, QuelboSpacing::medium, QuelboSpacing::regular);
    stack->setSpacing(QuelboSpacing::small);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(QuelboSpacing::regular);
    auto *icon = iconLabel(QStringLiteral("sparkles"), palette().color(QPalette::Highlight), 18, header);
    icon->setAccessibleName(QStringLiteral("AI Assistant"));
    auto *title = new QLabel(QStringLiteral("AI Assistant"), header);
    title->setFont(sized(this, QuelboTextSize::title, QFont::DemiBold));
    statusDot_ = new QLabel(header);
    statusDot_->setFixedSize(QuelboControlSize::badge, QuelboControlSize::badge);
    // Shown until the first refreshControls, which then takes the text from the connection state.
    status_ = new QLabel(QStringLiteral("Checking AI provider…"), header);
    status_->setFont(sized(this, QuelboTextSize::caption, QFont::Medium));
    newChat_ = new QToolButton(header);
    newChat_->setAutoRaise(true);
    newChat_->setIcon(QuelboIcons::pixmap(QStringLiteral("pencil"), palette().color(QPalette::ButtonText), 16,
                                          devicePixelRatioF()));
    newChat_->setAccessibleName(QStringLiteral("New Chat"));
    newChat_->setToolTip(QStringLiteral("Start a new chat"));
    connect(newChat_, &QToolButton::clicked, this, &QuelboAssistantPanel::startNewChat);
    titleRow->addWidget(icon);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(newChat_);
    stack->addLayout(titleRow);
    // The provider's state on a line of its own, wrapped: in the narrow
    // window beside the title it was cut.
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(QuelboSpacing::small);
    statusRow->addWidget(statusDot_, 0, Qt::AlignVCenter);
    statusRow->addWidget(status_, 1);
    stack->addLayout(statusRow);

    auto *pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(QuelboSpacing::small);
    providerPicker_ = new QComboBox(header);
    // The raw id is kept as item data, so entries are found with findData and do not depend on the
    // display name or the position in the list.
    for (const auto id : quelboAssistantProviderIDAllCases())
        providerPicker_->addItem(quelboAssistantProviderDisplayName(id), quelboAssistantProviderIDRaw(id));
    providerPicker_->setCurrentIndex(providerPicker_->findData(quelboAssistantProviderIDRaw(providerID())));
    providerPicker_->setAccessibleName(QStringLiteral("AI Provider"));
    modelPicker_ = new QComboBox(header);
    modelPicker_->setAccessibleName(QStringLiteral("AI Model"));
    // Sized for six characters and not for the longest entry, so a long model name cannot widen
    // the panel. Equal stretch gives both pickers the same share of the row.
    for (QComboBox *picker : {providerPicker_, modelPicker_}) {
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        picker->setMinimumContentsLength(6);
        pickerRow->addWidget(picker, 1);
    }
    // activated comes from the user's choice and not from setCurrentIndex, so switchProvider can
    // move the picker without being called again.
    connect(providerPicker_, &QComboBox::activated, this, [this](int index) {
        const auto id = quelboAssistantProviderIDFromRaw(providerPicker_->itemData(index).toString());
        // Choosing the current provider again changes nothing; a switch would empty the
        // conversation.
        if (id && *id != providerID())
            switchProvider(*id);
    });
    // For the same reason, refilling the list in rebuildModelMenu does not overwrite the
    // remembered model. The choice is stored under the current provider.
    connect(modelPicker_, &QComboBox::activated, this, [this](int index) {
        QuelboAssistantPanelSelection::rememberModel(*defaults_, providerID(), modelPicker_->itemText(index),
                                                     availableModels_);
    });
    stack->addLayout(pickerRow);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(QuelboSpacing::small);
    refresh_ = new QToolButton(header);
    refresh_->setIcon(QuelboIcons::pixmap(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText), 14,
                                          devicePixelRatioF()));
    refresh_->setAccessibleName(QStringLiteral("Check AI Provider"));
    refresh_->setToolTip(QStringLiteral("Check the selected provider and available models"));
    connect(refresh_, &QToolButton::clicked, this, &QuelboAssistantPanel::checkProvider);
    // Its title and visibility are left to refreshControls, since they depend on the provider and
    // its state.
    setup_ = new QPushButton(header);
    connect(setup_, &QPushButton::clicked, this, &QuelboAssistantPanel::openProviderSetup);
    buttonRow->addStretch(1);
    buttonRow->addWidget(refresh_);
    buttonRow->addWidget(setup_);
    stack->addLayout(buttonRow);
    root->addWidget(header);
}

void QuelboAssistantPanel::buildContextBar(QVBoxLayout *root)
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("assistantContext"));
    auto *stack = new QVBoxLayout(bar);
    stack->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::small, QuelboSpacing::medium, QuelboSpacing::small);
    stack->setSpacing(QuelboSpacing::small);
    auto *row = new QHBoxLayout;
    row->setSpacing(QuelboSpacing::small);
    auto *title = new QLabel(QStringLiteral("Context"), bar);
    title->setFont(sized(this, QuelboTextSize::footnote, QFont::DemiBold));
    QuelboChromePainting::setLabelColour(title, secondaryText(this));
    contextSummary_ = new QLabel(QStringLiteral("No context selected"), bar);
    contextSummary_->setFont(sized(this, QuelboTextSize::caption));
    QuelboChromePainting::setLabelColour(contextSummary_, tertiaryText(this));
    // With an ignored width the summary takes the room that is left and does not force the panel
    // wider; refreshContextOptions puts the full text in the tooltip.
    contextSummary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    contextDisclosure_ = new QToolButton(bar);
    contextDisclosure_->setAutoRaise(true);
    connect(contextDisclosure_, &QToolButton::clicked, this, [this] {
        // Only the flag flips here; refreshContextOptions shows or hides the rows and changes the
        // arrow and its texts.
        contextExpanded_ = !contextExpanded_;
        refreshContextOptions();
    });
    row->addWidget(title);
    row->addWidget(contextSummary_, 1);
    row->addWidget(contextDisclosure_);
    stack->addLayout(row);
    contextRows_ = new QWidget(bar);
    contextRowsLayout_ = new QVBoxLayout(contextRows_);
    contextRowsLayout_->setContentsMargins(0, 0, 0, 0);
    contextRowsLayout_->setSpacing(QuelboSpacing::small);
    // The rows are made once and follow the options in place, so the box
    // the user just toggled keeps the keyboard.
    auto *projectRow = new QWidget(contextRows_);
    auto *projectLayout = new QHBoxLayout(projectRow);
    projectLayout->setContentsMargins(0, 0, 0, 0);
    projectLayout->setSpacing(QuelboSpacing::small);
    contextProjectIcon_ = iconLabel(QStringLiteral("folder"), secondaryText(this), 13, projectRow);
    projectLayout->addWidget(contextProjectIcon_);
    contextProjectName_ = new QLabel(projectRow);
    projectLayout->addWidget(contextProjectName_, 1);
    contextRowsLayout_->addWidget(projectRow);
    // The pointer to member lets one lambda bind a box to any flag of options_. toggled also fires
    // when code changes the box, which is why refreshContextOptions blocks signals while it
    // updates them.
    const auto addOption = [this](bool Prompt::Options::*flag) {
        auto *box = new QCheckBox(contextRows_);
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            options_.*flag = on;
            refreshContextOptions();
            refreshControls();
        });
        contextRowsLayout_->addWidget(box);
        return box;
    };
    // A braced list is evaluated from left to right, so this is also the order of the rows on
    // screen. It must match the array in refreshContextOptions: 0 is the overview, 1 the current
    // file, 2 the selection.
    contextOptionBoxes_ = {addOption(&Prompt::Options::projectOverview), addOption(&Prompt::Options::currentFile),
                           addOption(&Prompt::Options::selection)};
    // Collapsed at first; after this contextExpanded_ decides, through refreshContextOptions.
    contextRows_->hide();
    stack->addWidget(contextRows_);
    root->addWidget(bar);
}

void QuelboAssistantPanel::buildTranscript(QVBoxLayout *root)
{
    transcriptScroll_ = new QScrollArea(this);
    transcriptScroll_->setWidgetResizable(true);
    transcriptScroll_->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, text that does not wrap would be cut off, so the bubbles wrap and
    // bubbleText passes their text through wrappableText.
    transcriptScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transcriptScroll_->setMinimumHeight(QuelboExtent::small);
    auto *document = new QWidget(transcriptScroll_);
    transcript_ = new QVBoxLayout(document);
    transcript_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
    transcript_->setSpacing(QuelboSpacing::wide);
    emptyTranscript_ =
        new QLabel(QStringLiteral("Start a conversation\nAsk about your code, an error, or the current project."), document);
    emptyTranscript_->setFont(sized(this, QuelboTextSize::callout, QFont::Medium));
    QuelboChromePainting::setLabelColour(emptyTranscript_, tertiaryText(this));
    emptyTranscript_->setAlignment(Qt::AlignCenter);
    emptyTranscript_->setWordWrap(true);
    emptyTranscript_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    transcript_->addWidget(emptyTranscript_);
    // This stretch must stay the last item: appendTranscriptWidget inserts just before it.
    transcript_->addStretch(1);
    transcriptScroll_->setWidget(document);
    root->addWidget(transcriptScroll_, 1);
    // A new bubble is laid out after it was added: the transcript keeps to
    // its end as the end moves, until the user scrolls away from it.
    QScrollBar *bar = transcriptScroll_->verticalScrollBar();
    // When content grows, the range changes but the value does not, so this slot does not run and
    // followsEnd_ keeps its last answer. At 300 of 300, growth to 420 leaves the flag true and the
    // slot below moves the bar to 420. Had the user scrolled to 250, the flag would be false and
    // the view would stay.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { followsEnd_ = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followsEnd_)
            bar->setValue(maximum);
    });
}

void QuelboAssistantPanel::buildComposer(QVBoxLayout *root)
{
    auto *composer = new QWidget(this);
    composer->setAutoFillBackground(true);
    composer->setBackgroundRole(QPalette::AlternateBase);
    auto *stack = new QVBoxLayout(composer);
    stack->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::regular, QuelboSpacing::medium, QuelboSpacing::medium);
    stack->setSpacing(QuelboSpacing::small);

    auto *errorRow = new QHBoxLayout;
    errorRow->setSpacing(QuelboSpacing::small);
    error_ = new QLabel(composer);
    error_->setFont(sized(this, QuelboTextSize::footnote));
    QuelboChromePainting::setLabelColour(error_, tintColor(QuelboAssistantPanelControls::Tint::orange));
    error_->setWordWrap(true);
    // The ignored width lets a long error wrap inside the panel and not push it wider.
    error_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    error_->hide();
    retry_ = new QPushButton(QStringLiteral("Retry"), composer);
    retry_->hide();
    connect(retry_, &QPushButton::clicked, this, &QuelboAssistantPanel::retryLastMessage);
    errorRow->addWidget(error_, 1, Qt::AlignTop);
    errorRow->addWidget(retry_, 0, Qt::AlignTop);
    stack->addLayout(errorRow);

    attachmentRow_ = new QWidget(composer);
    auto *chips = new QHBoxLayout(attachmentRow_);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(QuelboSpacing::small);
    chips->addStretch(1);
    // Rows are told apart by the key from keyedAttachments. The second function builds a chip for
    // a row and hands it the key, by which its remove button finds the attachment later.
    attachmentChips_ = std::make_unique<QuelboKeyedWidgetRows<std::pair<QString, QuelboAssistantAttachment>>>(
        *chips, 0, [](const std::pair<QString, QuelboAssistantAttachment> &row) { return row.first; },
        [this](const std::pair<QString, QuelboAssistantAttachment> &row) { return attachmentChip(row.first, row.second); });
    attachmentRow_->hide();
    stack->addWidget(attachmentRow_);

    auto *inputRow = new QHBoxLayout;
    inputRow->setSpacing(QuelboSpacing::small);
    attach_ = new QToolButton(composer);
    attach_->setIcon(QuelboIcons::pixmap(QStringLiteral("paperclip"), palette().color(QPalette::ButtonText), 16,
                                         devicePixelRatioF()));
    attach_->setAccessibleName(QStringLiteral("Attach Files"));
    attach_->setToolTip(QStringLiteral("Attach text, code, or image files"));
    connect(attach_, &QToolButton::clicked, this, &QuelboAssistantPanel::chooseAttachments);
    composer_ = new QLineEdit(composer);
    composer_->setPlaceholderText(QStringLiteral("Ask about Python or the included context"));
    // Whether Send is enabled depends on the text, so the controls follow each edit, including the
    // clear() in submit.
    connect(composer_, &QLineEdit::textChanged, this, &QuelboAssistantPanel::refreshControls);
    // Enter and the button share one slot, so both follow the same rules for sending, stopping and
    // waiting.
    connect(composer_, &QLineEdit::returnPressed, this, &QuelboAssistantPanel::sendOrStop);
    send_ = new QPushButton(QStringLiteral("Send"), composer);
    connect(send_, &QPushButton::clicked, this, &QuelboAssistantPanel::sendOrStop);
    inputRow->addWidget(attach_);
    inputRow->addWidget(composer_, 1);
    inputRow->addWidget(send_);
    stack->addLayout(inputRow);

    auto *hint = new QLabel(QStringLiteral("Drop files or images · Enter to send · Code changes open as a local diff"),
                            composer);
    hint->setFont(sized(this, QuelboTextSize::caption));
    QuelboChromePainting::setLabelColour(hint, tertiaryText(this));
    // The chat window is narrow: the hint wraps rather than running off its edge.
    hint->setWordWrap(true);
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    stack->addWidget(hint);
    root->addWidget(composer);
}

// Collects the state and leaves the decisions on texts, tints and enabled controls to
// quelboAssistantPanelControls. replying_ is not part of the snapshot: a running reply shows
// through connection_, which submit sets to streaming and the methods that end a reply set to
// something else.
QuelboAssistantPanelControls QuelboAssistantPanel::controls() const
{
    QuelboAssistantPanelSnapshot state;
    state.provider = providerID();
    state.connection = connection_;
    state.hasModels = !availableModels_.isEmpty();
    state.preparing = preparing_;
    state.hasMessages = !messages_.isEmpty();
    // composer_ is the one widget read here, and an unbuilt one counts as empty text.
    state.composerText = composer_ ? composer_->text() : QString();
    state.hasPendingAttachments = !pendingAttachments_.isEmpty();
    state.attachmentError = attachmentError_;
    state.hasStoredAPIKey = hasStoredAPIKey_;
    state.hasSubmittedPrompt = lastSubmittedPrompt_.has_value();
    return quelboAssistantPanelControls(state);
}

// Puts the whole result of controls() on the widgets, so it can be called at any time after
// construction and as often as needed. Call it after changing anything that controls() reads;
// setConnection does not do so itself.
void QuelboAssistantPanel::refreshControls()
{
    const auto c = controls();
    status_->setText(c.statusText);
    QuelboChromePainting::setLabelColour(status_, secondaryText(this));
    statusDot_->setPixmap(QuelboIcons::pixmap(QStringLiteral("circle.fill"), tintColor(c.statusTint), 8, devicePixelRatioF()));
    // Provider, refresh and setup share one flag. The casts give the list a single element type.
    for (QWidget *w : {static_cast<QWidget *>(providerPicker_), static_cast<QWidget *>(refresh_),
                       static_cast<QWidget *>(setup_)})
        w->setEnabled(c.providerPickerEnabled);
    // The composer and the attach button follow the model picker's flag, so choosing a model,
    // typing and attaching are open or closed together.
    modelPicker_->setEnabled(c.modelPickerEnabled);
    composer_->setEnabled(c.modelPickerEnabled);
    attach_->setEnabled(c.modelPickerEnabled);
    newChat_->setEnabled(c.newChatEnabled);
    setup_->setText(c.setupButtonTitle);
    setup_->setVisible(c.setupButtonVisible);
    setToolTip(c.requestsTooltip);
    send_->setText(c.sendTitle);
    send_->setToolTip(c.sendTooltip);
    send_->setEnabled(c.sendEnabled);
    // The text is emptied as well as hidden, so no old error remains in the label.
    error_->setText(c.errorText.value_or(QString()));
    error_->setVisible(c.errorText.has_value());
    retry_->setVisible(c.retryVisible);
}

// Brings the context rows in line with context_, options_ and the number of pending attachments,
// and has to run after a change to any of the three. Icons, fonts and the project name's colour
// are set again too, so they follow a palette change.
void QuelboAssistantPanel::refreshContextOptions()
{
    const auto rows = Prompt::contextOptions(context_, options_, pendingAttachments_.size(), locale());
    contextProjectIcon_->setPixmap(QuelboIcons::pixmap(QStringLiteral("folder"), secondaryText(this), 13, devicePixelRatioF()));
    contextProjectName_->setText(rows.projectName);
    contextProjectName_->setFont(sized(this, QuelboTextSize::footnote));
    QuelboChromePainting::setLabelColour(contextProjectName_, secondaryText(this));
    // Same order as contextOptionBoxes_, because box k below takes its state from entry k.
    const std::array options{&rows.overview, &rows.currentFile, &rows.selection};
    for (std::size_t k = 0; k < options.size(); ++k) {
        QCheckBox *box = contextOptionBoxes_[k];
        // Without the blocker, setChecked would emit toggled, and its handler would write the
        // shown state into options_ and call this method again.
        const QSignalBlocker quiet(box);
        box->setText(options[k]->title);
        box->setFont(sized(this, QuelboTextSize::footnote));
        box->setChecked(options[k]->checked);
        box->setEnabled(options[k]->enabled);
        box->setToolTip(options[k]->title);
    }

    contextSummary_->setText(rows.summary);
    contextSummary_->setToolTip(rows.summary);
    // The rows are updated even while hidden, so opening them shows the current state at once.
    contextRows_->setVisible(contextExpanded_);
    const bool expanded = contextExpanded_;
    contextDisclosure_->setIcon(QuelboIcons::pixmap(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                                                    palette().color(QPalette::ButtonText), 12, devicePixelRatioF()));
    contextDisclosure_->setAccessibleName(expanded ? QStringLiteral("Hide Context Options")
                                                   : QStringLiteral("Show Context Options"));
    contextDisclosure_->setToolTip(expanded ? QStringLiteral("Hide context options")
                                            : QStringLiteral("Show context options"));
}

QWidget *QuelboAssistantPanel::attachmentChip(const QString &key, const QuelboAssistantAttachment &attachment)
{
    auto *chip = new QWidget(attachmentRow_);
    auto *layout = new QHBoxLayout(chip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(QuelboSpacing::narrow);
    layout->addWidget(iconLabel(attachment.isImage() ? QStringLiteral("photo") : QStringLiteral("doc.text"), secondaryText(this), 12, chip));
    auto *name = new QLabel(chip);
    name->setFont(sized(this, QuelboTextSize::caption, QFont::Medium));
    // Cut in the middle at 120 pixels, so the beginning of the name and its extension stay
    // readable. The tooltip has the full name.
    name->setText(name->fontMetrics().elidedText(attachment.name, Qt::ElideMiddle, 120));
    name->setToolTip(attachment.name);
    layout->addWidget(name);
    auto *remove = new QToolButton(chip);
    remove->setAutoRaise(true);
    remove->setIcon(QuelboIcons::pixmap(QStringLiteral("xmark"), secondaryText(this), 10, devicePixelRatioF()));
    remove->setAccessibleName(QStringLiteral("Remove Attachment"));
    remove->setToolTip(QStringLiteral("Remove ") + attachment.name);
    // The chip's place may have moved since it was made: it is found by its key.
    connect(remove, &QToolButton::clicked, this, [this, key] {
        // Keys are worked out afresh at the click. With a.py, b.py, a.py, the second a.py is found
        // at index 2, and at index 1 once b.py is gone. The lambda returns right after the
        // removal, since that refreshes the chips; a key that is no longer there removes nothing.
        const auto rows = keyedAttachments(pendingAttachments_);
        for (qsizetype index = 0; index < rows.size(); ++index)
            if (rows.at(index).first == key)
                return removeAttachment(index);
    });
    layout->addWidget(remove);
    return chip;
}

// The one refresh to call after pendingAttachments_ or attachmentError_ changed. The context
// summary is given the attachment count and the controls depend on both, so it ends with
// refreshControls and callers need not call that again.
void QuelboAssistantPanel::refreshAttachments()
{
    attachmentChips_->setRows(keyedAttachments(pendingAttachments_));
    attachmentRow_->setVisible(!pendingAttachments_.isEmpty());
    refreshContextOptions();
    refreshControls();
}

// Refills the picker from availableModels_ and selects the entry the menu names. Run it after each
// change of that list; with no models the picker has no current entry and selectedModel() gives
// nullopt.
void QuelboAssistantPanel::rebuildModelMenu()
{
    const auto menu = QuelboAssistantPanelSelection::modelMenu(*defaults_, providerID(), availableModels_);
    modelPicker_->clear();
    modelPicker_->addItems(menu.titles);
    modelPicker_->setCurrentIndex(menu.selected);
}

// Only stores the state. Callers change other things with it and then refresh once.
void QuelboAssistantPanel::setConnection(QuelboAssistantPanelConnection connection)
{
    connection_ = std::move(connection);
}

// Finds out whether the provider can be used, in up to two asynchronous steps: read the key if one
// is required, then list the models. A newer check or a provider switch raises checkSerial_, and
// answers with an older serial are dropped. If refresh is pressed twice, giving serials 5 and 6,
// the answer for 5 sees 6 and returns.
void QuelboAssistantPanel::checkProvider()
{
    const quint64 serial = ++checkSerial_;
    // A copy of the pointer, so the key step and the model step of one check work with the same
    // provider object, which stays alive between them.
    std::shared_ptr<QuelboAssistantProvider> provider = provider_;
    const auto listModels = [this, serial, provider] {
        setConnection(QuelboAssistantPanelConnection::of(Kind::checking));
        refreshControls();
        QuelboFuture::whenFinished(
            provider->availableModels(), this,
            [this, serial](const QFuture<QuelboAssistantResult<QStringList>> &finished) {
                // Compared first, before any state is touched: a late answer must not put one
                // provider's models into another's menu.
                if (serial != checkSerial_ || finished.isCanceled() || finished.resultCount() == 0)
                    return;
                const auto result = finished.result();
                if (result) {
                    availableModels_ = *result;
                    // A provider that answers with an empty list is reachable but has nothing to
                    // chat with, so it gets a state of its own and not an error.
                    setConnection(QuelboAssistantPanelConnection::of(availableModels_.isEmpty() ? Kind::noModels
                                                                                                : Kind::ready));
                } else {
                    // The old list goes too, so the picker does not offer models the provider can
                    // no longer confirm.
                    availableModels_.clear();
                    setConnection(
                        QuelboAssistantPanelConnection::unavailable(quelboAssistantFailureDescription(result.error())));
                }
                // The menu is rebuilt before the controls are refreshed, so selection and enabled
                // state come from the same list.
                rebuildModelMenu();
                refreshControls();
            });
    };
    // Such a provider goes straight to its models. The flag is reset because it may still be true
    // from a provider used before.
    if (!quelboAssistantProviderRequiresAPIKey(providerID())) {
        hasStoredAPIKey_ = false;
        listModels();
        return;
    }
    // A cloud provider is asked for models only once its key can be read.
    setConnection(QuelboAssistantPanelConnection::of(Kind::checking));
    // Shown now because the keyring may take a while to answer.
    refreshControls();
    QuelboFuture::whenFinished(
        credentialStore_.apiKey(providerID()), this,
        [this, serial, listModels](const QFuture<QuelboAssistantCredentialStore::Result<std::optional<QString>>> &finished) {
            if (serial != checkSerial_ || finished.resultCount() == 0)
                return;
            const auto key = finished.result();
            // There are three outcomes: an error when the keyring could not be read, a result
            // without a value when no key is stored, and a key. Only the last counts as stored.
            hasStoredAPIKey_ = key && key->has_value();
            if (!key || !key->has_value()) {
                availableModels_.clear();
                // No key leads to the state that asks for one; a keyring error is shown with its
                // own description, so the two are not confused.
                setConnection(key ? QuelboAssistantPanelConnection::of(Kind::needsAPIKey)
                                  : QuelboAssistantPanelConnection::unavailable(key.error().description()));
                rebuildModelMenu();
                refreshControls();
                return;
            }
            // Same serial as the key step, so a switch between the two steps drops the model list
            // as well.
            listModels();
        });
}

// Changes the provider and starts an empty conversation, since resetConversation clears history,
// attachments and transcript. The steps are in order: old work is ended or outdated first, then
// the new provider takes its place, and the check comes last.
void QuelboAssistantPanel::switchProvider(QuelboAssistantProviderID id)
{
    if (id == providerID())
        return;
    // Outdates a check of the old provider that is still waiting for an answer.
    ++checkSerial_;
    // A postponed check was meant for the old provider, and checkProvider below covers the new
    // one.
    checkAfterReply_ = false;
    // Cancelled before resetConversation, whose clearReply replaces reply_ with an empty future
    // and so gives up the handle needed to stop the stream.
    if (replying_)
        reply_.cancel();
    // The old provider is not destroyed under a running stream: the continuation in submit holds
    // its own shared pointer.
    provider_ = services_.makeProvider(id, credentialStore_);
    providerPicker_->setCurrentIndex(providerPicker_->findData(quelboAssistantProviderIDRaw(id)));
    QuelboAssistantPanelSelection::rememberProvider(*defaults_, id);
    // Emptied before the menu is rebuilt, so the old provider's models are not offered while the
    // new one is asked.
    availableModels_.clear();
    resetConversation();
    rebuildModelMenu();
    checkProvider();
}

// Gives nullopt when the picker has no current entry, which keeps "no model" apart from a model
// with an empty name.
std::optional<QString> QuelboAssistantPanel::selectedModel() const
{
    if (modelPicker_->currentIndex() < 0)
        return std::nullopt;
    return modelPicker_->currentText();
}

// One action for three states: a running reply is stopped, a send in preparation is left alone,
// and otherwise a new send is prepared. preparing_ covers the time in which the host is asked for
// context, replying_ the time from submit to the end of the reply.
void QuelboAssistantPanel::sendOrStop()
{
    if (replying_) {
        // A stopped future reports nothing more: the reply ends here.
        reply_.cancel();
        // Called directly and not left to the continuation, which ignores this reply once
        // clearReply has run.
        responseStopped();
        return;
    }
    // A second Enter while the host is still answering must not send the same text twice.
    if (preparing_)
        return;
    // Text and attachments are copied now, so the turn is made of what was there when the user
    // sent it, even if the answer with the context takes time.
    const QString text = composer_->text();
    const auto attachments = pendingAttachments_;
    preparing_ = true;
    refreshControls();
    // The host is asked after this event, so "Preparing…" shows while it answers.
    QTimer::singleShot(0, this, [this, text, attachments] {
        // Runs at once when no host is connected, otherwise when the host has answered. Without a
        // fresh context the last known context_ is used.
        const auto send = [this, text, attachments](const std::optional<QuelboAssistantContext> &fresh) {
            if (!preparing_)
                return; // a new chat or another provider came first
            if (fresh) {
                context_ = *fresh;
                refreshContextOptions();
            }
            // Cleared before submit, so that the refresh inside submit shows the streaming state
            // and no longer a preparation.
            preparing_ = false;
            submit(text, attachments);
            // Needed for a turn that submit ignores, since it returns without refreshing and the
            // controls would still show "Preparing…".
            refreshControls();
            // If no reply was started, no reply will end and call checkIfAsked, so a credential
            // change noted during the preparation is dealt with here.
            if (!replying_)
                checkIfAsked();
        };
        if (!onRequestContext) {
            send(std::nullopt);
            return;
        }
        QuelboFuture::whenFinished(onRequestContext(), this,
                                   [send](const QFuture<std::optional<QuelboAssistantContext>> &answered) {
                                       // A host that gives no result does not block the message;
                                       // it goes out with the context known so far.
                                       send(answered.resultCount() > 0 ? answered.result() : std::nullopt);
                                   });
    });
}

QString QuelboAssistantPanel::webLinkRefusal()
{
    return QStringLiteral("Web links cannot be attached. Save the file or picture on this computer, then attach it.");
}

// Asks the host for its current context without sending anything. A reply that already runs is not
// affected: submit took its own copy in activeRequestContext_.
void QuelboAssistantPanel::refreshContext()
{
    if (!onRequestContext)
        return;
    const QPointer<QuelboAssistantPanel> self(this);
    QuelboFuture::whenFinished(onRequestContext(), this, [self](const QFuture<std::optional<QuelboAssistantContext>> &answered) {
        // A send in preparation takes its own, fresher answer.
        if (!self || self->preparing_ || answered.resultCount() == 0 || !answered.result())
            return;
        // Replaced as a whole; the user's choices in options_ stay as they are.
        self->context_ = *answered.result();
        self->refreshContextOptions();
    });
}

// Sends the last prompt and its attachments again through submit, so the model, context and
// options are those of now and not those of the first try. If the first try got no text,
// dropUnansweredTurn has taken it out of the history already.
void QuelboAssistantPanel::retryLastMessage()
{
    if (lastSubmittedPrompt_)
        submit(*lastSubmittedPrompt_, lastSubmittedAttachments_);
}

// Turns a prompt into a running reply. prepareTurn decides whether to ignore, refuse or send, and
// nothing is cleared or added to the history until the turn is accepted. From then on the state,
// the placeholder bubble and the request are set up in one go, and the continuation at the end
// picks the way the reply finishes.
void QuelboAssistantPanel::submit(const QString &prompt, const QList<QuelboAssistantAttachment> &attachments)
{
    // One reply at a time: activeResponse_, its label and reply_ exist once and would be
    // overwritten.
    if (replying_)
        return;
    const auto decision = Prompt::prepareTurn(prompt, attachments, messages_, selectedModel(), availableModels_,
                                              provider_->displayName(), locale());
    using Outcome = Prompt::TurnDecision::Outcome;
    if (decision.outcome == Outcome::ignore)
        return;
    // The refusal appears in the error line through the failed state. The typed text and the
    // attachments are still there, so the user can correct and send again.
    if (decision.outcome == Outcome::refuse) {
        setConnection(QuelboAssistantPanelConnection::failed(decision.refusal));
        refreshControls();
        return;
    }
    const auto &turn = decision.turn;
    // Dereferenced without a check, so this relies on prepareTurn, which was given the same
    // selection, not accepting a turn without a model.
    const QString model = *selectedModel();
    // prepareTurn was given messages_ before this line, so turn.history comes from the earlier
    // messages, and the new text is handed to requestMessages separately.
    messages_.append(turn.historyMessage);
    lastSubmittedPrompt_ = turn.submittedText;
    lastSubmittedAttachments_ = attachments;
    appendTranscriptEntry(Role::user, turn.transcriptText);
    // Starts empty while the bubble shows a placeholder. The first piece replaces the placeholder,
    // because appendDelta sets the label from activeResponse_ as a whole.
    activeResponse_.clear();
    activeResponseLabel_ = appendTranscriptEntry(Role::assistant, QStringLiteral("Thinking…"));
    composer_->clear();
    // attachments is a reference that is still read for the request below, so a caller must not
    // pass pendingAttachments_ itself. sendOrStop passes a copy and retryLastMessage the saved
    // list.
    pendingAttachments_.clear();
    attachmentError_.reset();
    // State and flag are both set before refreshAttachments, which shows them together with the
    // emptied attachment row.
    setConnection(QuelboAssistantPanelConnection::of(Kind::streaming));
    replying_ = true;
    refreshAttachments();

    const auto request = Prompt::requestMessages(turn.text, turn.history, attachments, context_, options_);
    // Kept as it was sent: context_ can be replaced while the reply runs, but an edit in the reply
    // has to be judged against what the model was given. The flag below records likewise whether
    // that included the complete file.
    activeRequestContext_ = context_;
    activeRequestIncludedCompleteFile_ = Prompt::includesCompleteFile(context_, options_);
    QPointer<QuelboAssistantPanel> self(this);
    std::shared_ptr<QuelboAssistantProvider> provider = provider_;
    reply_ = provider->stream(request, model, [self](const QString &piece) {
        // The callback only posts the piece to the application's thread, whichever thread the
        // provider calls it on. The panel is tested and touched there, and queued delivery keeps
        // pieces posted by one thread in order.
        QMetaObject::invokeMethod(
            qApp, [self, piece] {
                if (self)
                    self->appendDelta(piece);
            },
            Qt::QueuedConnection);
    });
    // Taken before the continuation is attached, so a reply that ends at once already finds its
    // own number.
    const quint64 serial = ++replySerial_;
    // The continuation keeps the provider alive until its reply ended.
    QuelboFuture::whenFinished(reply_, this, [this, provider, serial](const QFuture<QuelboAssistantResult<void>> &finished) {
        // A stopped or reset reply was settled elsewhere. The flag alone is not enough: if reply 3
        // is stopped, clearReply raises the serial to 4 and the next submit to 5, and a late end
        // of 3 would otherwise finish reply 5.
        if (!replying_ || serial != replySerial_)
            return;
        const auto result = replyResult(finished);
        if (result)
            finishResponse();
        else
            responseFailed(result.error());
    });
}

// Pieces queued before a stop can still arrive after it; with replying_ false they are dropped and
// leave the settled bubble alone.
void QuelboAssistantPanel::appendDelta(const QString &piece)
{
    if (!replying_)
        return;
    // The raw text is collected and converted anew for each piece, since a piece may end in the
    // middle of something that plainReplyText has to see whole.
    activeResponse_ += piece;
    if (activeResponseLabel_)
        activeResponseLabel_->setText(bubbleText(Role::assistant, activeResponse_));
    scrollTranscriptToEnd();
}

// Called last by the methods that end a reply, after replying_ is false. The flag is lowered
// first, so one credential change leads to one check.
void QuelboAssistantPanel::checkIfAsked()
{
    if (!checkAfterReply_)
        return;
    checkAfterReply_ = false;
    checkProvider();
}

// Forgets the running reply without stopping it, so cancel() has to come before where the stream
// should end. It also empties activeResponse_ and the request context, so callers use those first.
// Dropping the label leaves the bubble in the transcript with its last text; raising the serial
// makes the old continuation ignore its end.
void QuelboAssistantPanel::clearReply()
{
    activeResponseLabel_.clear();
    activeResponse_.clear();
    activeRequestContext_.reset();
    activeRequestIncludedCompleteFile_ = false;
    replying_ = false;
    ++replySerial_;
    reply_ = {};
}

// For replies that ended without any text. Only the history changes: the user's bubble stays, and
// lastSubmittedPrompt_ is kept so that a retry is still possible.
void QuelboAssistantPanel::dropUnansweredTurn()
{
    // The model never said a word to it: the request leaves the history, so
    // a retry does not send it twice and no sentence of Quelbo's is sent
    // back as the model's.
    if (!messages_.isEmpty() && messages_.last().role == Role::user)
        messages_.removeLast();
}

// The normal end of a reply. One without text is explained in its bubble and its turn is dropped;
// otherwise proposals are offered, the final text is set and the raw reply joins the history.
// clearReply comes after the last use of the active fields, the refresh after the new state, and a
// postponed check last.
void QuelboAssistantPanel::finishResponse()
{
    if (activeResponse_.isEmpty()) {
        if (activeResponseLabel_)
            activeResponseLabel_->setText(bubbleText(Role::assistant, Prompt::emptyReplyText(provider_->displayName())));
        dropUnansweredTurn();
        clearReply();
        setConnection(QuelboAssistantPanelConnection::of(Kind::ready));
        refreshControls();
        checkIfAsked();
        return;
    }
    bool editOffered = false;
    if (activeRequestContext_) {
        // A copy, so that the reference handed on does not depend on activeRequestContext_, which
        // clearReply resets.
        const QuelboAssistantContext context = *activeRequestContext_;
        // Done before the final text is set, because replyDisplayText shows the reply differently
        // when an edit was offered.
        editOffered = offerEditProposal(activeResponse_, context, activeRequestIncludedCompleteFile_);
        offerProjectAction(activeResponse_, context);
    }
    if (activeResponseLabel_)
        activeResponseLabel_->setText(bubbleText(Role::assistant, Prompt::replyDisplayText(activeResponse_, editOffered)));
    // The history keeps the reply as the model wrote it, not the shortened or converted text of
    // the bubble.
    messages_.append({Role::assistant, activeResponse_, {}});
    clearReply();
    setConnection(QuelboAssistantPanelConnection::of(Kind::ready));
    refreshControls();
    // Comes after refreshControls, since a disabled widget does not take the focus. When the user
    // works in another window, the focus is left as it is.
    if (window()->isActiveWindow())
        composer_->setFocus();
    checkIfAsked();
}

// Ends a reply the user stopped. Text that already came stays in the bubble and in the history,
// both in the form stoppedReplyText gives it; without text the turn leaves the history and only
// the bubble tells of the stop. The provider counts as ready, not failed.
void QuelboAssistantPanel::responseStopped()
{
    const QString text = Prompt::stoppedReplyText(activeResponse_);
    if (activeResponseLabel_)
        activeResponseLabel_->setText(bubbleText(Role::assistant, text));
    if (activeResponse_.isEmpty())
        dropUnansweredTurn();
    else
        messages_.append({Role::assistant, text, {}});
    clearReply();
    setConnection(QuelboAssistantPanelConnection::of(Kind::ready));
    refreshControls();
    checkIfAsked();
}

// Ends a reply that broke off with an error, which is shown in the error line through the failed
// state. What came before the error is kept.
void QuelboAssistantPanel::responseFailed(const QuelboAssistantFailure &failure)
{
    const QString message = quelboAssistantFailureDescription(failure);
    if (!activeResponse_.isEmpty()) {
        // The bubble keeps what came and says under it that this is not the
        // whole reply; the model hears the same when the talk goes on.
        const auto *error = std::get_if<QuelboAssistantProviderError>(&failure);
        // A reply cut off by the provider gets the fixed mark as its notice; other errors are
        // named there by their description.
        const bool cut = error && error->kind == QuelboAssistantProviderError::Kind::cutOff;
        messages_.append({Role::assistant, QuelboAssistantProviderError::cutReplyText(activeResponse_), {}});
        appendTranscriptNotice(cut ? QuelboAssistantProviderError::cutOffMark() : message);
    } else {
        // Replaces the "Thinking…" placeholder, which would otherwise stay as if the reply were
        // still coming.
        if (activeResponseLabel_)
            activeResponseLabel_->setText(bubbleText(Role::assistant, QStringLiteral("No response received.")));
        dropUnansweredTurn();
    }
    clearReply();
    setConnection(QuelboAssistantPanelConnection::failed(message));
    refreshControls();
    checkIfAsked();
}

// The user's words are shown as typed; replies also go through plainReplyText. The text of a
// bubble goes through here both when it is made and when it changes, so the two look the same.
QString QuelboAssistantPanel::bubbleText(Role role, const QString &text)
{
    return Prompt::wrappableText(role == Role::user ? text : Prompt::plainReplyText(text));
}

// Adds a bubble and returns its body label, which submit keeps for the assistant so that the
// streamed text can replace the placeholder.
QLabel *QuelboAssistantPanel::appendTranscriptEntry(Role role, const QString &text)
{
    emptyTranscript_->hide();
    const bool isUser = role == Role::user;
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor color = isUser ? accent : secondaryText(this);

    auto *bubble = new QuelboBoxFrame;
    bubble->setObjectName(QStringLiteral("assistantBubble"));
    // The user's words on a faint fill of the accent inside a rule; the
    // reply on the panel itself.
    bubble->setLook({isUser ? QuelboStyle::withOpacity(accent, 0.16) : QColor(Qt::transparent), QuelboStyle::withOpacity(accent, 0.32),
                     isUser ? QuelboLine::hairline : 0, QuelboRadius::popup});
    auto *content = new QVBoxLayout(bubble);
    content->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::regular, QuelboSpacing::medium, QuelboSpacing::medium);
    content->setSpacing(QuelboSpacing::small);
    auto *header = new QHBoxLayout;
    header->setSpacing(QuelboSpacing::narrow);
    // The panel is passed as parent because iconLabel reads its pixel ratio and the bubble is on
    // no screen yet; the layout then moves the icon into the bubble.
    header->addWidget(iconLabel(isUser ? QStringLiteral("person.crop.circle") : QStringLiteral("sparkles"), color, 13, this));
    auto *who = new QLabel(isUser ? QStringLiteral("You") : QStringLiteral("Quelbo AI"));
    who->setFont(sized(this, QuelboTextSize::footnote, QFont::DemiBold));
    QuelboChromePainting::setLabelColour(who, color);
    header->addWidget(who);
    header->addStretch(1);
    content->addLayout(header);
    auto *body = new QLabel(bubbleText(role, text));
    // transcriptTexts finds the body by this name, so the two have to change together.
    body->setObjectName(QStringLiteral("assistantBubbleBody"));
    // Plain text, so tags and angle brackets in code are shown as written and not read as rich
    // text.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setFont(sized(this, QuelboTextSize::callout));
    body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    content->addWidget(body);

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(QuelboSpacing::wide);
    // A stretch of 1 against 11 leaves a twelfth of the row free, spacing aside: 20 of 240 pixels,
    // at the left of the user's bubbles and at the right of replies.
    if (isUser) {
        rowLayout->addStretch(1);
        rowLayout->addWidget(bubble, 11);
    } else {
        rowLayout->addWidget(bubble, 11);
        rowLayout->addStretch(1);
    }
    appendTranscriptWidget(row);
    return body;
}

// The label is put into the transcript without a bubble, so transcriptTexts recognises it by its
// type. It is not part of messages_, and the model does not get it.
void QuelboAssistantPanel::appendTranscriptNotice(const QString &text)
{
    auto *notice = new QLabel(text);
    notice->setObjectName(QStringLiteral("assistantNotice"));
    notice->setWordWrap(true);
    notice->setFont(sized(this, QuelboTextSize::footnote, QFont::Medium));
    QuelboChromePainting::setLabelColour(notice, tintColor(QuelboAssistantPanelControls::Tint::orange));
    notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    appendTranscriptWidget(notice);
}

// Takes widgets without a parent; inserting them makes them children of the transcript's document.
// In an empty transcript the placeholder and the stretch make a count of 2, so the first widget
// goes in at 1.
void QuelboAssistantPanel::appendTranscriptWidget(QWidget *widget)
{
    // Before the stretch that keeps short transcripts at the top.
    transcript_->insertWidget(transcript_->count() - 1, widget);
    scrollTranscriptToEnd();
}

// Reads the transcript from top to bottom as shown, not as kept in messages_. The stretch has no
// widget and is skipped like the placeholder. Button texts come back as set, so the edit button's
// has its doubled ampersand.
QStringList QuelboAssistantPanel::transcriptTexts() const
{
    QStringList texts;
    for (int i = 0; i < transcript_->count(); ++i) {
        QWidget *widget = transcript_->itemAt(i)->widget();
        if (!widget || widget == emptyTranscript_)
            continue;
        // Asked first, because a bubble's row is a plain QWidget; notices and buttons are the
        // transcript widgets themselves.
        if (auto *body = widget->findChild<QLabel *>(QStringLiteral("assistantBubbleBody")))
            texts.append(body->text());
        else if (auto *label = qobject_cast<QLabel *>(widget))
            texts.append(label->text());
        else if (auto *button = qobject_cast<QPushButton *>(widget))
            texts.append(button->text());
    }
    return texts;
}

// Looks for a file edit in the reply and returns whether one was offered, which finishResponse
// needs for the display text. One edit is live at a time: the button acts on pendingEdit_ and not
// on an edit of its own, so an older button left enabled would open the newer edit.
bool QuelboAssistantPanel::offerEditProposal(const QString &reply, const QuelboAssistantContext &context,
                                             bool includedCompleteFile)
{
    const auto proposal = parseChatModeEdit(reply, context, includedCompleteFile);
    if (!proposal)
        return false;
    if (editButton_) {
        editButton_->setEnabled(false);
        editButton_->setText(QStringLiteral("Edit Superseded"));
    }
    pendingEdit_ = proposal;
    // "&&" shows one ampersand instead of marking a mnemonic.
    auto *button = new QPushButton(QStringLiteral("Review && Apply Change"));
    button->setToolTip(QStringLiteral("Review a local diff before deciding whether to write this file"));
    button->setAccessibleName(QStringLiteral("Review and Apply Change"));
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, &QuelboAssistantPanel::reviewSuggestedEdit);
    appendTranscriptWidget(button);
    editButton_ = button;
    // The review opens at once, and the button lets the user come back to it later.
    if (onReviewEdit)
        onReviewEdit(*proposal);
    return true;
}

// Offers a project task from a marked block. Unlike an edit it is not opened by itself: the host
// hears of it only when the user presses the button.
void QuelboAssistantPanel::offerProjectAction(const QString &reply, const QuelboAssistantContext &context)
{
    // A reply without the marker is an ordinary answer and must not lead to the notice below.
    if (!reply.contains(QStringLiteral("```quelbo-action")))
        return;
    const auto proposal = parseProjectAction(reply, context.projectURL);
    // A marked block that does not parse is reported, so the user learns why no button appears. An
    // earlier action stays as it was, since it is replaced only further down.
    if (!proposal) {
        appendTranscriptNotice(QStringLiteral(
            "Unsafe or unsupported project action ignored. Quelbo accepts only one standard project task, the active "
            "run configuration, or the project's declared dependencies, without model-provided commands, packages, "
            "paths, or arguments."));
        return;
    }
    // Edits and actions are replaced separately, so a new action leaves the edit button usable.
    if (actionButton_) {
        actionButton_->setEnabled(false);
        actionButton_->setText(QStringLiteral("Action Superseded"));
    }
    pendingAction_ = proposal;
    const QString title = QStringLiteral("Review ") + quelboAssistantProjectActionTitle(proposal->action);
    auto *button = new QPushButton(title);
    button->setToolTip(QStringLiteral("Review the project action before deciding whether to approve it"));
    button->setAccessibleName(title);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, &QuelboAssistantPanel::reviewSuggestedProjectAction);
    appendTranscriptWidget(button);
    actionButton_ = button;
}

// pendingEdit_ is kept, so the same edit can be reviewed more than once, until a newer one or a
// new chat replaces it.
void QuelboAssistantPanel::reviewSuggestedEdit()
{
    if (pendingEdit_ && onReviewEdit)
        onReviewEdit(*pendingEdit_);
}

void QuelboAssistantPanel::reviewSuggestedProjectAction()
{
    if (pendingAction_ && onReviewProjectAction)
        onReviewProjectAction(*pendingAction_);
}

// Does nothing while a reply runs; it has to be stopped first. During a preparation it goes ahead,
// and the cleared preparing_ makes the waiting send give up. The connection and the model list
// stay valid, so there is no new check.
void QuelboAssistantPanel::startNewChat()
{
    if (replying_)
        return;
    resetConversation();
    refreshControls();
    composer_->setFocus();
}

// Empties all that belongs to one conversation, for a new chat and for a provider switch. The
// context, its options and the provider are left alone. The pointers into the transcript are
// dropped before their widgets are deleted.
void QuelboAssistantPanel::resetConversation()
{
    preparing_ = false;
    messages_.clear();
    lastSubmittedPrompt_.reset();
    lastSubmittedAttachments_.clear();
    pendingAttachments_.clear();
    attachmentError_.reset();
    pendingEdit_.reset();
    pendingAction_.reset();
    editButton_.clear();
    actionButton_.clear();
    clearReply();
    // Backwards, since each removal shifts the items after it: with placeholder, two rows and
    // stretch, 2 and then 1 are removed and no index is skipped. The placeholder is spared because
    // it is shown again below.
    for (int i = transcript_->count() - 1; i >= 0; --i) {
        QWidget *widget = transcript_->itemAt(i)->widget();
        if (widget && widget != emptyTranscript_) {
            transcript_->removeWidget(widget);
            // Deleted at once and not later, so this must not run from a signal of one of the
            // transcript's own widgets.
            delete widget;
        }
    }
    emptyTranscript_->show();
    refreshAttachments();
}

// The result brings both the new list and the error, so files that were taken stay even if others
// were refused, and a successful call also removes an earlier error.
void QuelboAssistantPanel::addAttachments(const QStringList &paths, const QList<QImage> &images)
{
    auto result = QuelboAssistantPanelAttachments::add(pendingAttachments_, paths, images);
    pendingAttachments_ = std::move(result.pending);
    attachmentError_ = std::move(result.error);
    refreshAttachments();
}

// Opens the dialog without blocking and returns; the files come later through filesSelected. The
// dialog deletes itself when it closes.
void QuelboAssistantPanel::chooseAttachments()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Attach Files"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Attach"));
    // The files a user attaches are mostly the project's.
    if (context_.projectURL)
        dialog->setDirectory(context_.projectURL->toLocalFile());
    // Shown in the dialog itself, not only in its title.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters({QStringLiteral("Text, code, or image files (%1)")
                                .arg(QuelboAssistantPanelAttachments::chooserPatterns().join(QLatin1Char(' '))),
                            QStringLiteral("All files (*)")});
    // Qt's own dialog is laid out in a grid, and the message goes into a new last row across all
    // columns. If the layout were of another kind, only the message would be missing.
    if (auto *layout = qobject_cast<QGridLayout *>(dialog->layout())) {
        auto *message = new QLabel(QStringLiteral("Choose up to four text, code, or image files."), dialog);
        layout->addWidget(message, layout->rowCount(), 0, 1, layout->columnCount());
    }
    QPointer<QuelboAssistantPanel> self(this);
    connect(dialog, &QFileDialog::filesSelected, this, [self](const QStringList &files) {
        // In the order the dialog gives them; the limit of four applies when adding.
        if (self && !files.isEmpty())
            self->addAttachments(files, {});
    });
    dialog->open();
    // Emitted after open(), so a listener gets a dialog that is already shown.
    Q_EMIT attachmentDialogShown(dialog);
}

// An index out of range is ignored. The old error goes as well, since it told of a list that has
// now changed.
void QuelboAssistantPanel::removeAttachment(qsizetype index)
{
    if (index < 0 || index >= pendingAttachments_.size())
        return;
    pendingAttachments_.removeAt(index);
    attachmentError_.reset();
    refreshAttachments();
}

void QuelboAssistantPanel::scrollTranscriptToEnd()
{
    // Set before the bar moves, so that a range change from a later layout also takes the view to
    // the end. The queued jump covers the case where the layout is done by the next event.
    followsEnd_ = true;
    QPointer<QuelboAssistantPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QScrollBar *bar = self->transcriptScroll_->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

// The frame is made on first use and kept for later drags. It is in no layout, so it has to be
// sized, coloured and raised each time it is shown: the panel may have been resized or the palette
// changed since.
void QuelboAssistantPanel::setDropHighlight(bool on)
{
    // Over what the panel holds, which covers its edges; the drag passes
    // through to the panel.
    if (on && !dropOutline_) {
        dropOutline_ = new QuelboBoxFrame(this);
        dropOutline_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!dropOutline_)
        return;
    if (on) {
        dropOutline_->setLook({Qt::transparent, palette().color(QPalette::Highlight), QuelboLine::strong, 0});
        dropOutline_->setGeometry(rect());
        dropOutline_->raise();
    }
    dropOutline_->setVisible(on);
}

namespace {

// One local file is enough, so a drag that mixes files and web links counts as files; dropEvent
// then takes just the files.
bool hasFileURLs(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

} // namespace

void QuelboAssistantPanel::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (hasFileURLs(data) || data->hasImage()) {
        setDropHighlight(true);
        event->acceptProposedAction();
    } else if (data->hasUrls()) {
        // A web link cannot be attached: taken without the highlight, so the
        // drop can say why.
        event->acceptProposedAction();
    }
}

// A drag ends with either a leave or a drop, so both take the outline away.
void QuelboAssistantPanel::dragLeaveEvent(QDragLeaveEvent *)
{
    setDropHighlight(false);
}

void QuelboAssistantPanel::dropEvent(QDropEvent *event)
{
    setDropHighlight(false);
    const QMimeData *data = event->mimeData();
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // Files and a picture of one drag are never taken together: files win.
    if (!paths.isEmpty()) {
        addAttachments(paths, {});
    } else if (data->hasImage()) {
        // Raw picture data, as when an image is dragged out of another program; it has no path and
        // goes in as an image.
        addAttachments({}, {qvariant_cast<QImage>(data->imageData())});
    } else if (data->hasUrls()) {
        // Shown through the same error line as other attachment problems, and gone when files are
        // added without an error or one is removed.
        attachmentError_ = webLinkRefusal();
        refreshAttachments();
    } else {
        // Left unaccepted, so the source learns that nothing was taken.
        return;
    }
    event->acceptProposedAction();
}

// Colours worked out from the palette are stored in labels and pixmaps and have to be set again.
// The test of composer_ skips events that come before the composer is built, when the refresh
// methods would meet missing widgets.
void QuelboAssistantPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && composer_)
        refreshAttachments();
}

// A provider without a key has its setup page opened. For the others the keyring is read again,
// not hasStoredAPIKey_, which may be older than the last change there.
void QuelboAssistantPanel::openProviderSetup()
{
    const QuelboAssistantProviderID id = providerID();
    if (!quelboAssistantProviderRequiresAPIKey(id)) {
        services_.openURL(provider_->setupURL());
        return;
    }
    QuelboFuture::whenFinished(
        credentialStore_.apiKey(id), this,
        [this, id](const QFuture<QuelboAssistantCredentialStore::Result<std::optional<QString>>> &finished) {
            // The answer belongs to the provider that was current at the click; after a switch no
            // dialog appears for it.
            if (id != providerID() || finished.resultCount() == 0)
                return;
            const auto key = finished.result();
            if (!key) {
                showAPIKeyNotSaved(key.error().description());
                return;
            }
            presentAPIKeyDialog(key->has_value());
        });
}

void QuelboAssistantPanel::presentAPIKeyDialog(bool hasStoredKey)
{
    // Remembered for the callbacks below, so a key entered for one provider cannot be saved under
    // another after a switch.
    const QuelboAssistantProviderID id = providerID();
    auto *dialog = new QuelboAssistantAPIKeyDialog(provider_->displayName(), hasStoredKey, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The page is that of the provider in use at the click, and the dialog stays open behind it.
    connect(dialog, &QuelboAssistantAPIKeyDialog::setupPageRequested, this,
            [this] { services_.openURL(provider_->setupURL()); });
    // finished arrives while the dialog still exists, since WA_DeleteOnClose deletes it later, so
    // choice() and enteredKey() can be read here. What is needed after that has to be copied out.
    connect(dialog, &QDialog::finished, this, [this, dialog, id] {
        if (id != providerID())
            return;
        // Shared end of saving and removing: a failure is shown, a success leads to a new check
        // with the changed key. An empty future has no error to describe, so it gets a text of its
        // own.
        const auto checkAgain = [this, id](const QFuture<QuelboAssistantCredentialStore::Result<void>> &done, bool removed) {
            if (id != providerID())
                return;
            if (done.resultCount() == 0 || !done.result()) {
                showAPIKeyNotSaved(done.resultCount() ? done.result().error().description()
                                                      : QStringLiteral("The keyring did not answer."));
                return;
            }
            // The models are taken away at once, so they are not offered while the check finds out
            // that the key is gone.
            if (removed) {
                availableModels_.clear();
                rebuildModelMenu();
            }
            // Should the credential notice start a check as well, the serial lets the later one
            // count.
            checkProvider();
        };
        switch (dialog->choice()) {
        // Also reached by Escape or by closing the window, because choice_ starts as cancel.
        case QuelboAssistantAPIKeyDialog::Choice::cancel:
            return;
        case QuelboAssistantAPIKeyDialog::Choice::save: {
            const QString key = dialog->enteredKey();
            // True for white space alone too, since enteredKey() trims; the keyring is not touched
            // then.
            if (key.isEmpty()) {
                showAPIKeyNotSaved(QStringLiteral("Enter an API key before saving."));
                return;
            }
            QuelboFuture::whenFinished(credentialStore_.saveAPIKey(key, id), this,
                                       [checkAgain](const auto &done) { checkAgain(done, false); });
            return;
        }
        case QuelboAssistantAPIKeyDialog::Choice::remove:
            QuelboFuture::whenFinished(credentialStore_.deleteAPIKey(id), this,
                                       [checkAgain](const auto &done) { checkAgain(done, true); });
            return;
        }
    });
    dialog->open();
    Q_EMIT apiKeyDialogShown(dialog);
}

// The signal goes out before the box is made, and open() does not block, so callers continue at
// once.
void QuelboAssistantPanel::showAPIKeyNotSaved(const QString &message)
{
    Q_EMIT apiKeyNotSaved(message);
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("API Key Not Saved"), QStringLiteral("API Key Not Saved"),
                                QMessageBox::Ok, this);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}
