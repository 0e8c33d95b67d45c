#pragma once

#include <QString>

#include <expected>

// The outside coding agents that can register Quelbo's MCP server.
enum class QuelboCodingAgent { codex, claude };

// The command that registers the MCP program at path with an agent, for the
// user to paste into a shell. The path is quoted for a POSIX shell, so no
// character of it can end the word or start a substitution; a path holding a
// control character (a line break would end the command) gets the reason
// it was refused instead.
std::expected<QString, QString> quelboMCPRegistrationCommand(QuelboCodingAgent agent, const QString &path);

// text as one POSIX shell word: in single quotes, each ' written as '\''.
QString quelboShellSingleQuoted(const QString &text);

// "Codex command copied" and the like.
QString quelboMCPCommandCopiedText(QuelboCodingAgent agent);
