#pragma once

#include <QByteArray>
#include <QString>

// Copies a document that this version cannot read aside before it is
// overwritten: to "<file>.bak", or "<file>.bak.2", ".bak.3"… when earlier
// copies exist, so no unreadable version is ever lost. Returns the copy's path
// (empty when nothing was copied).
QString quelboBackUpDocument(const QString &filePath);

// Writes bytes atomically, creating the folder first. False on failure.
bool quelboWriteFileAtomically(const QString &filePath, const QByteArray &bytes);
