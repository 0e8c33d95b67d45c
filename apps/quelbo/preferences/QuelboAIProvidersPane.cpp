/*
 * Builds the provider settings page once and afterwards keeps it in step with a preference model.
 * Clicks and typing go to the model, whose changed signal calls render(), and render() rewrites
 * the widgets from the model's state; no handler here updates a widget directly. A provider
 * requested elsewhere waits in a shared object until takeRequest() finds the pane visible and
 * passes it to the model. The widgets have to exist before the first render(), since it writes to
 * them, and the changed signal is connected before the stored keys are first read.
 */
#include "QuelboAIProvidersPane.h"

#include "apps/quelbo/workspace/chrome/QuelboVerticalScrollArea.h"

#include "apps/quelbo/preferences/model/QuelboAIProviderSettingsRequests.h"
#include "apps/quelbo/preferences/model/QuelboAIProvidersPreferenceModel.h"
#include "QuelboPaneConfirmation.h"
#include "QuelboStatusLine.h"

#include "apps/quelbo/assistant/core/QuelboOnDeviceLanguageModel.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxFrame.h"
#include "apps/quelbo/workspace/chrome/QuelboFilledButton.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using ID = QuelboAssistantProviderID;
using Tone = QuelboStatusLine::Tone;

namespace {

QPushButton *linkButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::Link));
    button->setPalette(palette);
    return button;
}

} // namespace

// Each call makes a new model without a parent. Passing the result to the constructor hands the
// model to that pane; a caller that keeps the result to itself has to delete the model.
QuelboAIProvidersPane::Services QuelboAIProvidersPane::defaultServices()
{
    Services services;
    services.model = new QuelboAIProvidersPreferenceModel();
    services.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    // Every open project window shows it, not only the key window.
    services.openOllamaPanel = [] {
        for (QuelboWorkspaceSession *session : QuelboWorkspaceRegistry::shared().liveWorkspaces())
            session->parts().layoutModel.showRightColumn(QuelboRightColumnSurface::ollama);
    };
    return services;
}

// Ollama and the on-device provider ignore hasStoredKey. The two keyed providers leave the switch
// and share the last return. Without a default label, compilers can warn when an enumerator is
// added and not handled here.
QString QuelboAIProvidersPane::subtitle(ID provider, bool hasStoredKey)
{
    switch (provider) {
    case ID::ollama:
        return QStringLiteral("Local models served by Ollama on this computer");
    case ID::appleIntelligence:
        return QStringLiteral("Unavailable: ") + quelboNoOnDeviceModelReason();
    case ID::gemini:
    case ID::anthropic:
        break;
    }
    return hasStoredKey ? QStringLiteral("API key configured") : QStringLiteral("API key required");
}

// Anthropic leaves the switch for the final return, so every path gives a note. The texts promise
// where requests and keys go, so they have to change together with that behaviour.
QString QuelboAIProvidersPane::privacyNote(ID provider)
{
    switch (provider) {
    case ID::ollama:
        return QStringLiteral("Requests go to Ollama at 127.0.0.1. Only enabled context is included. Ollama decides where the selected model runs.");
    case ID::appleIntelligence:
        return QStringLiteral("Requests and enabled text context would stay on this computer. No API key is used.");
    case ID::gemini:
        return QStringLiteral("Requests and enabled context are sent directly to Google Gemini. Your API key is stored in the system keyring.");
    case ID::anthropic:
        break;
    }
    return QStringLiteral("Requests and enabled context are sent directly to Anthropic. Your API key is stored in the system keyring.");
}

QString QuelboAIProvidersPane::symbolName(ID provider)
{
    switch (provider) {
    case ID::ollama:
        return QStringLiteral("cpu");
    case ID::appleIntelligence:
        return QStringLiteral("sparkles");
    case ID::gemini:
    case ID::anthropic:
        break;
    }
    return QStringLiteral("key.fill");
}

// services.model must not be null, as the body uses it from its first line on. model_ is declared
// ahead of services_ and members are initialised in that order, so the pointer is read before
// services is moved from.
QuelboAIProvidersPane::QuelboAIProvidersPane(Services services, QWidget *parent)
    : QWidget(parent)
    , model_(services.model)
    , services_(std::move(services))
{
    // As a child of the pane the model is deleted with it, so nothing else may own it.
    model_->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QuelboVerticalScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page);
    column->setSpacing(QuelboSpacing::broad);
    scroll->setWidget(content);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(QuelboSpacing::narrow);
    heading->addWidget(QuelboPaneStyle::label(QStringLiteral("AI Providers"), 20, QFont::DemiBold, false, content));
    heading->addWidget(QuelboPaneStyle::label(
        QStringLiteral("Choose where the AI Assistant runs and manage credentials. API keys are stored in the system keyring "
                       "and are never written to project files."),
        12, QFont::Normal, true, content));
    column->addLayout(heading);

    // The provider picker: one exclusive segment per provider.
    auto *picker = new QHBoxLayout;
    picker->setSpacing(0);
    picker->addWidget(QuelboPaneStyle::label(QStringLiteral("Provider"), 12, QFont::Normal, false, content));
    picker->addSpacing(QuelboSpacing::wide);
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(true);
    // The enum value doubles as the button id: the click handler turns it back into an ID, and
    // render() finds the segment by it.
    for (const ID id : quelboAssistantProviderIDAllCases()) {
        auto *segment = new QuelboFilledButton(quelboAssistantProviderDisplayName(id), content);
        segment->setCheckable(true);
        segment->setObjectName(quelboAssistantProviderIDRaw(id));
        segments_->addButton(segment, int(id));
        picker->addWidget(segment);
        picker->addSpacing(QuelboSpacing::narrow);
    }
    picker->addStretch(1);
    // The chosen segment in the selection colour, as a segmented control shows it.
    const QPalette palette = QApplication::palette();
    const QColor edge = QuelboStyle::withOpacity(palette.color(QPalette::WindowText), 0.25);
    const QColor chosen = palette.color(QPalette::Highlight);
    // The cast is unchecked and holds because the loop above adds nothing but QuelboFilledButton
    // to the group.
    for (QAbstractButton *button : segments_->buttons()) {
        auto *segment = static_cast<QuelboFilledButton *>(button);
        segment->setPadding({QuelboSpacing::wider, QuelboSpacing::narrow, QuelboSpacing::wider, QuelboSpacing::narrow});
        segment->setLook(QuelboButtonState::normal,
                         {{palette.color(QPalette::Button), edge, QuelboLine::hairline, QuelboRadius::control}, palette.color(QPalette::ButtonText)});
        segment->setLook(QuelboButtonState::checked,
                         {{chosen, chosen, QuelboLine::hairline, QuelboRadius::control}, palette.color(QPalette::HighlightedText)});
    }
    // idClicked comes from a click and not from setChecked(), so render() marking a segment does
    // not select the provider a second time.
    connect(segments_, &QButtonGroup::idClicked, this, [this](int id) {
        // Taken one event-loop turn later, as a request from elsewhere is.
        QTimer::singleShot(0, model_, [model = model_, id] { model->selectProvider(ID(id)); });
    });
    column->addLayout(picker);

    // The provider card.
    auto *card = new QuelboBoxFrame(content);
    card->setObjectName(QStringLiteral("providerCard"));
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    card->setLook({QuelboStyle::withOpacity(text, 0.045), QuelboStyle::withOpacity(text, 0.1), QuelboLine::hairline, QuelboRadius::popup});
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(QuelboSpacing::broad, QuelboSpacing::broad, QuelboSpacing::broad, QuelboSpacing::broad);
    cardColumn->setSpacing(QuelboSpacing::wider);
    auto *header = new QHBoxLayout;
    header->setSpacing(QuelboSpacing::medium);
    providerIcon_ = new QLabel(card);
    providerIcon_->setFixedSize(QuelboControlSize::paneHeader, QuelboControlSize::paneHeader);
    providerIcon_->setAlignment(Qt::AlignCenter);
    header->addWidget(providerIcon_);
    auto *names = new QVBoxLayout;
    names->setSpacing(QuelboSpacing::tight);
    // Name and subtitle start empty; render() fills them, as it does the save button's text and
    // the privacy note.
    providerName_ = QuelboPaneStyle::label(QString(), 13, QFont::DemiBold, false, card);
    providerSubtitle_ = QuelboPaneStyle::label(QString(), 11, QFont::Normal, true, card);
    names->addWidget(providerName_);
    names->addWidget(providerSubtitle_);
    header->addLayout(names, 1);
    cardColumn->addLayout(header);
    auto *rule = new QFrame(card);
    rule->setFixedHeight(QuelboLine::hairline);
    QuelboChromePainting::setFill(rule, QuelboStyle::withOpacity(text, 0.12));
    cardColumn->addWidget(rule);

    // The key controls and the Ollama controls sit one below the other in the card. render() shows
    // the block that suits the provider, and the layout closes the gap of a hidden one.
    keyControls_ = new QWidget(card);
    auto *keyColumn = new QVBoxLayout(keyControls_);
    keyColumn->setContentsMargins(0, 0, 0, 0);
    keyColumn->setSpacing(QuelboSpacing::regular);
    keyField_ = new QLineEdit(keyControls_);
    keyField_->setEchoMode(QLineEdit::Password);
    keyField_->setObjectName(QStringLiteral("apiKeyField"));
    // textEdited reports the user's edits only. textChanged would also fire for the setText() in
    // render() and send the model's own key back to it.
    connect(keyField_, &QLineEdit::textEdited, this, [this](const QString &key) { model_->setAPIKey(key); });
    keyColumn->addWidget(keyField_);
    auto *keyRow = new QHBoxLayout;
    keyRow->setSpacing(QuelboSpacing::regular);
    saveKey_ = new QPushButton(keyControls_);
    removeKey_ = new QPushButton(QStringLiteral("Remove Key"), keyControls_);
    connect(saveKey_, &QPushButton::clicked, this, [this] { model_->saveKey(); });
    connect(removeKey_, &QPushButton::clicked, this, [this] { model_->removeKey(); });
    auto *createKey = linkButton(QStringLiteral("Create API Key"), keyControls_);
    // The address is looked up at the click, for the provider selected then, as these controls
    // serve more than one provider. With an empty openURL the click does nothing; calling an empty
    // std::function would throw.
    connect(createKey, &QPushButton::clicked, this, [this] {
        if (services_.openURL)
            services_.openURL(quelboAssistantProviderSetupURL(model_->state().selectedProvider));
    });
    keyRow->addWidget(saveKey_);
    keyRow->addWidget(removeKey_);
    keyRow->addStretch(1);
    keyRow->addWidget(createKey);
    keyColumn->addLayout(keyRow);
    cardColumn->addWidget(keyControls_);

    ollamaControls_ = new QWidget(card);
    auto *ollamaRow = new QHBoxLayout(ollamaControls_);
    ollamaRow->setContentsMargins(0, 0, 0, 0);
    ollamaRow->setSpacing(QuelboSpacing::regular);
    auto *openPanel = new QPushButton(QStringLiteral("Open Ollama Panel"), ollamaControls_);
    openPanel->setDefault(true);
    connect(openPanel, &QPushButton::clicked, this, [this] {
        if (services_.openOllamaPanel)
            services_.openOllamaPanel();
    });
    auto *install = linkButton(QStringLiteral("Install Ollama"), ollamaControls_);
    // The provider is fixed here because render() shows this block for Ollama alone.
    connect(install, &QPushButton::clicked, this, [this] {
        if (services_.openURL)
            services_.openURL(quelboAssistantProviderSetupURL(ID::ollama));
    });
    ollamaRow->addWidget(openPanel);
    ollamaRow->addWidget(install);
    ollamaRow->addStretch(1);
    cardColumn->addWidget(ollamaControls_);

    auto *testRow = new QHBoxLayout;
    testButton_ = new QPushButton(QStringLiteral("Test Connection"), card);
    connect(testButton_, &QPushButton::clicked, this, [this] { model_->testConnection(); });
    testing_ = quelboSmallBusyIndicator(card);
    testRow->addWidget(testButton_);
    testRow->addWidget(testing_);
    testRow->addStretch(1);
    cardColumn->addLayout(testRow);
    column->addWidget(card);

    status_ = new QuelboStatusLine(content);
    column->addWidget(status_);
    privacy_ = QuelboPaneStyle::label(QString(), 11, QFont::Normal, true, content);
    column->addWidget(privacy_);
    column->addStretch(1);

    connect(model_, &QuelboAIProvidersPreferenceModel::changed, this, &QuelboAIProvidersPane::render);
    // The handler passes no provider along. The request stays in the shared object until
    // takeRequest() fetches it a turn later, so a hidden pane can leave it for its next showing.
    connect(&QuelboAIProviderSettingsRequests::shared(), &QuelboAIProviderSettingsRequests::requested, this, [this] {
        QTimer::singleShot(0, this, &QuelboAIProvidersPane::takeRequest);
    });
    render();
    model_->refreshStoredKeyState();
    // A provider asked for before this pane existed.
    QTimer::singleShot(0, this, &QuelboAIProvidersPane::takeRequest);
}

QuelboAIProvidersPane::~QuelboAIProvidersPane() = default;

void QuelboAIProvidersPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again: the stored keys are read anew.
    model_->refreshStoredKeyState();
    // A takeRequest() that ran while the pane was hidden left the request waiting, so each showing
    // tries again.
    QTimer::singleShot(0, this, &QuelboAIProvidersPane::takeRequest);
}

void QuelboAIProvidersPane::takeRequest()
{
    // Only a pane on screen takes the request: a pane the window builds and
    // drops again in the same turn must not use it up.
    if (!isVisible())
        return;
    // The optional is empty when nothing was asked for, and the selection then stays as it is.
    if (const auto provider = QuelboAIProviderSettingsRequests::shared().take())
        model_->selectProvider(*provider);
}

// Writes the whole state to the widgets on each call instead of tracking what changed, so it can
// be repeated freely. After construction it runs through the model's changed signal.
void QuelboAIProvidersPane::render()
{
    const auto &s = model_->state();
    const ID provider = s.selectedProvider;
    // button() returns null for an id without a segment. The group is exclusive, so checking one
    // segment unchecks the one before.
    if (QAbstractButton *segment = segments_->button(int(provider)); segment && !segment->isChecked())
        segment->setChecked(true);
    QuelboPaneStyle::setSymbol(providerIcon_, symbolName(provider), QApplication::palette().color(QPalette::WindowText), 23);
    providerName_->setText(quelboAssistantProviderDisplayName(provider));
    providerSubtitle_->setText(subtitle(provider, s.hasStoredKey));

    const bool keyed = quelboAssistantProviderRequiresAPIKey(provider);
    // A provider that needs no key and is not Ollama leaves both blocks hidden.
    keyControls_->setVisible(keyed);
    ollamaControls_->setVisible(provider == ID::ollama);
    // setText() moves the cursor to the end and clears the undo history, so equal text is left
    // alone and typing in the middle of a key is not disturbed. A key emptied in the model still
    // clears the field.
    if (keyField_->text() != s.apiKey)
        keyField_->setText(s.apiKey);
    keyField_->setPlaceholderText(s.hasStoredKey ? QStringLiteral("Enter a replacement API key") : QStringLiteral("API key"));
    saveKey_->setText(s.hasStoredKey ? QStringLiteral("Replace Key") : QStringLiteral("Save Key"));
    saveKey_->setEnabled(model_->canSaveKey());
    saveKey_->setDefault(true);
    removeKey_->setVisible(s.hasStoredKey);

    testButton_->setEnabled(model_->canTestConnection());
    testing_->setVisible(s.isTesting);
    // An empty status hides the line. Otherwise the error flag picks symbol and tone together, so
    // the two cannot disagree.
    if (s.status.isEmpty())
        status_->setVisible(false);
    else
        status_->showText(s.status, s.statusIsError ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"),
                      s.statusIsError ? Tone::failure : Tone::success);
    privacy_->setText(privacyNote(provider));
}
