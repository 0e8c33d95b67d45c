#pragma once

#include "apps/helper/HelperClientProcess.h"
#include "apps/helper/HelperReply.h"

// Debug sessions: debugpy's adapter run with the project's interpreter, its
// Debug Adapter Protocol messages relayed through write and cursor reads.
namespace HelperDebugService {

HelperReply start(const QJsonObject &body);
HelperReply write(const QJsonObject &body);
HelperReply read(const QJsonObject &body);
HelperReply close(const QJsonObject &body);
// Connects to the port a session's adapter offered for a child process of
// the debugged program: a session of its own, closed with its parent.
HelperReply attach(const QJsonObject &body);
void closeAll();
// Ends the sessions the client started.
void closeOwnedBy(HelperClientProcess::Id client);

// Cuts complete Content-Length framed messages off the front of the buffer
// and returns their bodies; an incomplete message stays in the buffer.
QList<QByteArray> takeFramedMessages(QByteArray &buffer);

} // namespace HelperDebugService
