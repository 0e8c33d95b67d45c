/*
 * Converts the Helper's wire records between JSON objects and typed structs. All readers but one
 * chain Reader calls that fill a local record and end in its result; DebugOutput is read by hand,
 * with Base64 messages and fields that tolerate a wrong type. Each record's keys are spelled out
 * in both directions, so fromJson and toJson must change together. LanguageFeatureRequest is only
 * written here.
 */
#include "apps/quelbo/helper_client/QuelboHelperDebugTypes.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentTypes.h"
#include "apps/quelbo/helper_client/QuelboHelperFamilySupport.h"
#include "apps/quelbo/helper_client/QuelboHelperJson.h"
#include "apps/quelbo/helper_client/QuelboHelperLanguageTypes.h"
#include "apps/quelbo/helper_client/QuelboHelperRunTypes.h"

#include <QJsonArray>

using QuelboHelperJson::Reader;
using QuelboHelperJson::Writer;

namespace QuelboHelperWire {

// A body with just "ok" false and "stderr" is not a ProjectEnvironment, since the paths and
// "venvExists" are required whatever "ok" says. The interpreter is required even when no virtual
// environment exists.
std::expected<ProjectEnvironment, QString> ProjectEnvironment::fromJson(const QJsonObject &object)
{
    ProjectEnvironment e;
    // Each step writes straight into e, and result then gives either e or the error, so it has to
    // come last.
    return Reader(object)
        .required("ok", e.ok)
        .required("projectPath", e.projectPath)
        .optional("virtualEnvironment", e.virtualEnvironment)
        .required("pythonExecutable", e.pythonExecutable)
        .required("venvExists", e.venvExists)
        .optional("pythonVersion", e.pythonVersion)
        .optional("sitePackagesPath", e.sitePackagesPath)
        .optional("installedPackages", e.installedPackages)
        .optional("runEnvironmentVariables", e.runEnvironmentVariables)
        .result(e);
}

QJsonObject ProjectEnvironment::toJson() const
{
    return Writer()
        .set("ok", ok)
        .set("projectPath", projectPath)
        .set("virtualEnvironment", virtualEnvironment)
        .set("pythonExecutable", pythonExecutable)
        .set("venvExists", venvExists)
        .set("pythonVersion", pythonVersion)
        .set("sitePackagesPath", sitePackagesPath)
        .set("installedPackages", installedPackages)
        .set("runEnvironmentVariables", runEnvironmentVariables)
        .object();
}

// The members are called stdoutText and stderrText because stdout and stderr are macros in the C
// library; the JSON keys keep the short names. The exit code is required for a successful install
// too.
std::expected<InstallResponse, QString> InstallResponse::fromJson(const QJsonObject &object)
{
    InstallResponse r;
    return Reader(object)
        .required("ok", r.ok)
        .required("exitCode", r.exitCode)
        .required("stdout", r.stdoutText)
        .required("stderr", r.stderrText)
        .optional("pythonExecutable", r.pythonExecutable)
        .optional("virtualEnvironment", r.virtualEnvironment)
        .result(r);
}

QJsonObject InstallResponse::toJson() const
{
    return Writer()
        .set("ok", ok)
        .set("exitCode", exitCode)
        .set("stdout", stdoutText)
        .set("stderr", stderrText)
        .set("pythonExecutable", pythonExecutable)
        .set("virtualEnvironment", virtualEnvironment)
        .object();
}

// Has the keys of InstallResponse plus two optional ones, so an install reply would also read as a
// run reply. The type must be chosen by the request that was sent, not by the body.
std::expected<RunResponse, QString> RunResponse::fromJson(const QJsonObject &object)
{
    RunResponse r;
    return Reader(object)
        .required("ok", r.ok)
        .required("exitCode", r.exitCode)
        .required("stdout", r.stdoutText)
        .required("stderr", r.stderrText)
        .optional("pythonExecutable", r.pythonExecutable)
        .optional("virtualEnvironment", r.virtualEnvironment)
        .optional("environmentVariables", r.environmentVariables)
        .optional("coverageJSON", r.coverageJSON)
        .result(r);
}

QJsonObject RunResponse::toJson() const
{
    return Writer()
        .set("ok", ok)
        .set("exitCode", exitCode)
        .set("stdout", stdoutText)
        .set("stderr", stderrText)
        .set("pythonExecutable", pythonExecutable)
        .set("virtualEnvironment", virtualEnvironment)
        .set("environmentVariables", environmentVariables)
        .set("coverageJSON", coverageJSON)
        .object();
}

// "ok" and "stopped" are read separately and not checked against each other, so a caller has to
// look at both.
std::expected<StopResponse, QString> StopResponse::fromJson(const QJsonObject &object)
{
    StopResponse r;
    return Reader(object).required("ok", r.ok).required("stopped", r.stopped).required("message", r.message).result(r);
}

QJsonObject StopResponse::toJson() const
{
    return Writer().set("ok", ok).set("stopped", stopped).set("message", message).object();
}

// The record does not keep "ok": whether the session started must be judged before this is called,
// as objectReply does.
std::expected<DebugSessionStart, QString> DebugSessionStart::fromJson(const QJsonObject &object)
{
    DebugSessionStart s;
    return Reader(object)
        .required("sessionID", s.sessionID)
        .required("pythonExecutable", s.pythonExecutable)
        .required("workingDirectory", s.workingDirectory)
        .result(s);
}

QJsonObject DebugSessionStart::toJson() const
{
    return Writer()
        .set("sessionID", sessionID)
        .set("pythonExecutable", pythonExecutable)
        .set("workingDirectory", workingDirectory)
        .object();
}

// Strict about "messages", "cursor" and "running", any of which fails the whole reply when missing
// or of the wrong type. The remaining keys fall back to a neutral value instead.
std::expected<DebugOutput, QString> DebugOutput::fromJson(const QJsonObject &object)
{
    using namespace QuelboHelperFamilySupport;
    const QJsonValue messages = object.value(QLatin1String("messages"));
    if (!messages.isArray())
        return std::unexpected(QStringLiteral("\"messages\" is not a list"));
    DebugOutput out;
    for (const QJsonValue &message : messages.toArray()) {
        if (!message.isString())
            return std::unexpected(QStringLiteral("a message is not a text"));
        // One bad message rejects the reply, and the messages already decoded go with it, so a
        // caller never receives a list with a silent gap.
        auto bytes = strictBase64(message.toString());
        if (!bytes)
            return std::unexpected(QStringLiteral("a message is not Base64"));
        out.messages.append(*bytes);
    }
    // A cursor of 7 is accepted; 7.5 or the text "7" rejects the reply.
    auto cursor = integerValue(object.value(QLatin1String("cursor")));
    if (!cursor)
        return std::unexpected(QStringLiteral("\"cursor\" is not an integer"));
    const QJsonValue running = object.value(QLatin1String("running"));
    if (!running.isBool())
        return std::unexpected(QStringLiteral("\"running\" is not a Boolean"));
    out.cursor = *cursor;
    out.running = running.toBool();
    // Not checked against "running", and a missing exit code does not fail the reply.
    out.exitCode = int32Value(object.value(QLatin1String("exitCode")));
    const QJsonValue stderrValue = object.value(QLatin1String("stderr"));
    // A missing "stderr" and an empty one both read as an empty text here.
    out.stderrText = stderrValue.isString() ? stderrValue.toString() : QString();
    out.stderrCursor = integerValue(object.value(QLatin1String("stderrCursor")));
    const QJsonValue stderrTruncated = object.value(QLatin1String("stderrTruncated"));
    // Only a JSON true sets the flag, so a reply without the key counts as not truncated.
    // "truncated" follows the same rule.
    out.stderrTruncated = stderrTruncated.isBool() && stderrTruncated.toBool();
    const QJsonValue truncated = object.value(QLatin1String("truncated"));
    out.truncated = truncated.isBool() && truncated.toBool();
    return out;
}

QJsonObject DebugOutput::toJson() const
{
    // The reverse of the decoding in fromJson: the two bytes "hi" become "aGk=". Base64 is pure
    // ASCII, so the Latin-1 conversion loses nothing.
    QJsonArray encoded;
    for (const QByteArray &message : messages)
        encoded.append(QString::fromLatin1(message.toBase64()));
    return Writer()
        .set("messages", QJsonValue(encoded))
        .set("cursor", cursor)
        .set("running", running)
        .set("exitCode", exitCode)
        .set("stderr", stderrText)
        .set("stderrCursor", stderrCursor)
        .set("stderrTruncated", stderrTruncated)
        .set("truncated", truncated)
        .object();
}

// Line and column are taken over as sent; no shift between counting from 0 and from 1 happens
// here.
std::expected<LanguageDefinition, QString> LanguageDefinition::fromJson(const QJsonObject &object)
{
    LanguageDefinition d;
    return Reader(object)
        .required("filePath", d.filePath)
        .optional("relativePath", d.relativePath)
        .required("line", d.line)
        .required("column", d.column)
        .result(d);
}

QJsonObject LanguageDefinition::toJson() const
{
    return Writer()
        .set("filePath", filePath)
        .set("relativePath", relativePath)
        .set("line", line)
        .set("column", column)
        .object();
}

// Only the label is required. When "insertText" is missing, the label is not copied into it, so
// the caller sees that it was absent.
std::expected<LanguageCompletion, QString> LanguageCompletion::fromJson(const QJsonObject &object)
{
    LanguageCompletion c;
    return Reader(object)
        .required("label", c.label)
        .optional("detail", c.detail)
        .optional("kind", c.kind)
        .optional("insertText", c.insertText)
        .result(c);
}

QJsonObject LanguageCompletion::toJson() const
{
    return Writer().set("label", label).set("detail", detail).set("kind", kind).set("insertText", insertText).object();
}

// Carries the number of edits, not the edits themselves, so the new content of a file cannot be
// rebuilt from this record.
std::expected<LanguageChangedFile, QString> LanguageChangedFile::fromJson(const QJsonObject &object)
{
    LanguageChangedFile f;
    return Reader(object)
        .required("filePath", f.filePath)
        .optional("relativePath", f.relativePath)
        .required("editCount", f.editCount)
        .result(f);
}

QJsonObject LanguageChangedFile::toJson() const
{
    return Writer().set("filePath", filePath).set("relativePath", relativePath).set("editCount", editCount).object();
}

// No key is required: an empty object reads as a result with ok false, an empty feature and four
// empty lists. Successful decoding therefore says nothing about the request, and ok must be
// checked.
std::expected<LanguageFeatureResult, QString> LanguageFeatureResult::fromJson(const QJsonObject &object)
{
    LanguageFeatureResult r;
    return Reader(object)
        .withDefault("ok", r.ok, false)
        .withDefault("feature", r.feature, QString())
        .optional("hover", r.hover)
        .withDefault("definitions", r.definitions, {})
        .withDefault("references", r.references, {})
        .withDefault("completions", r.completions, {})
        .withDefault("changedFiles", r.changedFiles, {})
        .withDefault("stderr", r.stderrText, QString())
        .optional("pythonExecutable", r.pythonExecutable)
        .optional("virtualEnvironment", r.virtualEnvironment)
        .result(r);
}

QJsonObject LanguageFeatureResult::toJson() const
{
    return Writer()
        .set("ok", ok)
        .set("feature", feature)
        .set("hover", hover)
        .set("definitions", definitions)
        .set("references", references)
        .set("completions", completions)
        .set("changedFiles", changedFiles)
        .set("stderr", stderrText)
        .set("pythonExecutable", pythonExecutable)
        .set("virtualEnvironment", virtualEnvironment)
        .object();
}

QJsonObject LanguageFeatureRequest::toJson() const
{
    Writer body;
    body.set("projectPath", projectPath)
        .set("filePath", filePath)
        .set("content", content)
        .set("line", line)
        .set("column", column)
        .set("feature", feature);
    // A newName set for any other feature is left out of the body. Adding the key late does not
    // affect the result, as QJsonObject keeps its keys sorted.
    if (feature == QLatin1String("rename"))
        body.set("newName", newName);
    body.set("customInterpreterPath", customInterpreterPath);
    return body.object();
}

} // namespace QuelboHelperWire
