#pragma once

#include "apps/helper/HelperReply.h"

#include <QString>

// Language features for the editors (hover, definition, references, rename,
// completion, diagnostics), answered by the application's toolchain: node
// running the language request script against the Pyright server.
namespace HelperLanguageService {

HelperReply feature(const QJsonObject &body);

// The application's resource folder: $QUELBO_RESOURCES, else share/quelbo
// beside the Helper's bin folder.
QString resourceFolder();

} // namespace HelperLanguageService
