#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantMode.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The first message of every request of the window's assistant: how to
// answer, the project's name, in agent mode how to use the project tools and
// which files exist, and the current file's text.
namespace QuelboAssistantSystemPrompt {

// The current file's text is cut to this many characters.
inline constexpr qsizetype maximumFileCharacters = 24000;
// At most this many allowed files are named.
inline constexpr qsizetype maximumListedFiles = 400;

struct Input {
    QUrl projectURL;
    QuelboAssistantMode mode = QuelboAssistantMode::chat;
    std::optional<QUrl> fileURL;
    // The editor's text of the current file; none: the file is read from disk.
    std::optional<QString> editorText;
    // Agent mode: the project files the agent may name, in order.
    QStringList allowedFiles;
};

// The file enters the prompt only when the assistant's path policy admits it
// within the project, and only when its text can be had (the editor's, else
// the file's own as UTF-8); otherwise the block is left out.
QString make(const Input &input);

// The instruction of agent mode, ending with the line before the file list.
QString agentInstruction();

} // namespace QuelboAssistantSystemPrompt
