#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantProviderID.h"

#include <QString>

#include <optional>

// Where the chat panel stands with its provider and its reply.
struct QuelboAssistantPanelConnection {
    enum class Kind {
        unavailable, // the provider could not be reached or its key not read; message says why
        failed,      // the last request failed or was refused before sending; message says why
        checking,    // the provider check is running
        needsAPIKey, // a cloud provider without a stored key
        noModels,    // the provider listed no models
        ready,       // models are listed and no reply runs
        streaming,   // a reply runs
    };

    Kind kind = Kind::checking;
    QString message; // only for unavailable and failed

    static QuelboAssistantPanelConnection unavailable(QString text) { return {Kind::unavailable, std::move(text)}; }
    static QuelboAssistantPanelConnection failed(QString text) { return {Kind::failed, std::move(text)}; }
    static QuelboAssistantPanelConnection of(Kind kind) { return {kind, {}}; }

    bool operator==(const QuelboAssistantPanelConnection &) const = default;
};

// Everything the panel's controls show, derived from its state in one place
// so that no control can disagree with another.
struct QuelboAssistantPanelControls {
    enum class Tint { orange, red, green, blue };

    QString statusText;
    Tint statusTint = Tint::orange;
    bool providerPickerEnabled = false; // the provider menu, Check and the set-up button
    bool modelPickerEnabled = false;    // the model menu and the composer
    bool newChatEnabled = false;
    QString setupButtonTitle;
    bool setupButtonVisible = true;
    QString requestsTooltip; // where requests go, on the whole panel
    QString sendTitle;
    QString sendTooltip;
    bool sendEnabled = false;
    std::optional<QString> errorText; // the error line above the composer
    bool retryVisible = false;

    bool operator==(const QuelboAssistantPanelControls &) const = default;
};

// The panel state the controls depend on.
struct QuelboAssistantPanelSnapshot {
    QuelboAssistantProviderID provider = QuelboAssistantProviderID::ollama;
    QuelboAssistantPanelConnection connection;
    bool hasModels = false;
    bool preparing = false; // fresh context is being asked for before a send
    bool hasMessages = false;
    QString composerText;
    bool hasPendingAttachments = false;
    std::optional<QString> attachmentError;
    bool hasStoredAPIKey = false; // a key could be read for the provider
    bool hasSubmittedPrompt = false;
};

QuelboAssistantPanelControls quelboAssistantPanelControls(const QuelboAssistantPanelSnapshot &state);

// "Get Ollama", "Apple Intelligence…", "API Key…" or "Set API Key…".
QString quelboAssistantPanelSetupButtonTitle(QuelboAssistantProviderID provider, bool hasStoredAPIKey);

// A credential-store error that only says this build may not use the secure
// store is replaced by advice the user can act on; other texts pass as they are.
QString quelboAssistantCredentialErrorDisplayText(const QString &text);
