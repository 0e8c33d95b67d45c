#pragma once

#include "apps/helper/HelperReply.h"

#include <QByteArray>

#include <optional>

#include <QString>

// Language features for the editors (hover, definition, references, rename,
// completion, diagnostics), answered by the application's toolchain: node
// running the language request script against the Pyright server.
namespace HelperLanguageService {

HelperReply feature(const QJsonObject &body);
// What the project's language servers do ("projectPath"): whether, and for
// how long, one analyses.
HelperReply activity(const QJsonObject &body);
// A window of the project ("projectPath") says it is in use ("inUse" true,
// again at least every few minutes) or no longer is ("inUse" false): a
// server is kept while it is, however long it idles.
HelperReply projectInUse(const QJsonObject &body);
// The refusal of a request whose document is over the limit, judged from the
// body's text before it is parsed (parsing a document of many megabytes would
// cost several times its size); absent when the body must be parsed.
std::optional<HelperReply> refusalBeforeParsing(const QByteArray &body);
// The same from the body's size alone, before it is even decoded: a body so
// large that no document within the limit could make it.
std::optional<HelperReply> refusalBySize(qsizetype bodySize);

// The application's resource folder: $QUELBO_RESOURCES, else share/quelbo
// beside the Helper's bin folder.
QString resourceFolder();

} // namespace HelperLanguageService
