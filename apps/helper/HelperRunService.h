#pragma once

#include "apps/helper/HelperClientProcess.h"
#include "apps/helper/HelperReply.h"

// Python runs of a project's program: buffered ("v1/python/run") and
// streaming (start, read by cursor, input, close), pip in the project's
// environment streamed the same way, and the stop of anything
// that runs under a request identifier.
namespace HelperRunService {

HelperReply runBuffered(const QJsonObject &body);
HelperReply start(const QJsonObject &body);
// `python -m pip <arguments>` in the project folder with the project's
// interpreter, streamed like a run: read and closed by the run's routes.
HelperReply pipStart(const QJsonObject &body);
HelperReply read(const QJsonObject &body);
HelperReply input(const QJsonObject &body);
HelperReply close(const QJsonObject &body);
HelperReply stop(const QJsonObject &body);
void closeAll();
// Ends the streaming runs the client started.
void closeOwnedBy(HelperClientProcess::Id client);

} // namespace HelperRunService
