#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

// Copies a document that this version cannot read aside before it is
// overwritten: to "<file>.bak", or "<file>.bak.2", ".bak.3"… when earlier
// copies exist, so no unreadable version is ever lost. Returns the copy's path
// (empty when nothing was copied).
QString quelboBackUpDocument(const QString &filePath);

// Writes bytes atomically, creating the folder first; the system's reason on failure.
std::expected<void, QString> quelboWriteFileAtomically(const QString &filePath, const QByteArray &bytes);
