#pragma once

#include "apps/helper/HelperReply.h"

// Terminal sessions: the user's shell on a pseudo-terminal (the one place
// where the Helper runs a shell, since a shell is what the user asked for).
namespace HelperTerminalService {

HelperReply start(const QJsonObject &body);
HelperReply write(const QJsonObject &body);
HelperReply read(const QJsonObject &body);
HelperReply resize(const QJsonObject &body);
HelperReply signal(const QJsonObject &body);
HelperReply close(const QJsonObject &body);

} // namespace HelperTerminalService
