#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

// Atomic file writes shared by the foundation's stores.
namespace QuelboAtomicFile {

// Writes the bytes through a temporary file replaced into place; the error text on failure.
std::expected<void, QString> writeAtomically(const QString &path, const QByteArray &bytes);

// Read and write for the owner only (0600); the error text on failure.
std::expected<void, QString> restrictToOwner(const QString &path);

} // namespace QuelboAtomicFile
