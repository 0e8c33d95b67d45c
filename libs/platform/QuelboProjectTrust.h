#pragma once

#include <QString>

#include <expected>

// Which project folders may run the programs they bring along (their .venv
// interpreter, the tools installed in it, the language server started with
// that interpreter). A cloned or downloaded folder can hold any program
// under those names, so nothing of it runs until the user has trusted the
// folder; until then the bundled interpreter and toolchain stand in.
//
// Trust is kept per canonical folder path in one owner-only file in the
// application's data folder, read by the application and by the Helper
// alike. Only the user's answer in the application writes it; a link or an
// intent never does.
namespace QuelboProjectTrust {

// ~/.local/share/Quelbo/trusted-folders.json
QString storePath();

// The folder's canonical path (links resolved); empty when it does not exist.
QString canonicalFolder(const QString &folderPath);

bool isTrusted(const QString &folderPath);

// Remembers the folder as trusted; the error text when the file could not
// be written.
std::expected<void, QString> trust(const QString &folderPath);

// The interpreter of the folder's own environment (<folder>/.venv/bin/python)
// when it is there; empty otherwise. Whether it may run is isTrusted's.
QString environmentInterpreter(const QString &folderPath);

} // namespace QuelboProjectTrust
