#include "libs/helper_protocol/QuelboHelperTerminalTypes.h"

#include "libs/helper_protocol/QuelboHelperWireFormats.h"
#include "libs/utilities/QuelboJson.h"

namespace QuelboHelperWire {

const auto terminalSessionFields = [](auto &m, auto &v) {
    m.required("sessionID", v.id);
    m.required("shell", v.shell);
    m.required("workingDirectory", v.workingDirectory);
};

std::expected<TerminalSession, QString> TerminalSession::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<TerminalSession>(object, terminalSessionFields);
}

QJsonObject TerminalSession::toJson() const
{
    return QuelboJson::write(*this, terminalSessionFields);
}

// A loose reply still reads: exit code and truncation only count when they
// are of their kind.
const auto terminalOutputFields = [](auto &m, auto &v) {
    m.required("output", v.data, Base64Bytes{});
    m.required("cursor", v.cursor);
    m.required("running", v.running);
    m.lenient("exitCode", v.exitCode, ClampedInt32{});
    m.lenient("truncated", v.truncated, false);
};

std::expected<TerminalOutput, QString> TerminalOutput::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<TerminalOutput>(object, terminalOutputFields);
}

QJsonObject TerminalOutput::toJson() const
{
    return QuelboJson::write(*this, terminalOutputFields);
}

} // namespace QuelboHelperWire
