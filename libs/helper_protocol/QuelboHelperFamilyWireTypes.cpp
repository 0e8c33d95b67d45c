/*
 * Converts the environment, run, debug and language messages to and from JSON. A generic lambda
 * names the keys of one type once, and that type's fromJson and toJson pass it to QuelboJson::read
 * and QuelboJson::write. The call chosen for a key sets how strict reading is: required, optional,
 * withDefault or lenient. One list can build on another, as the run reply does with the install
 * reply. LanguageFeatureRequest stands apart: it is only written, key by key, through a Writer.
 */
#include "libs/helper_protocol/QuelboHelperDebugTypes.h"
#include "libs/helper_protocol/QuelboHelperEnvironmentTypes.h"
#include "libs/helper_protocol/QuelboHelperWireFormats.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperLanguageTypes.h"
#include "libs/helper_protocol/QuelboHelperRunTypes.h"

#include <QJsonArray>

using QuelboJson::Writer;

namespace QuelboHelperWire {

// The optional keys are exactly the std::optional members of ProjectEnvironment; a member that
// changes between plain and optional needs its line changed too.
const auto projectEnvironmentFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("projectPath", v.projectPath);
    m.optional("virtualEnvironment", v.virtualEnvironment);
    m.required("pythonExecutable", v.pythonExecutable);
    m.required("venvExists", v.venvExists);
    // Three-valued: when the key is absent the Helper did not say, which is not the same as false.
    m.optional("venvTrusted", v.venvTrusted);
    m.optional("pythonVersion", v.pythonVersion);
    m.optional("sitePackagesPath", v.sitePackagesPath);
    m.optional("installedPackages", v.installedPackages);
    m.optional("runEnvironmentVariables", v.runEnvironmentVariables);
    m.optional("bundledRuntime", v.bundledRuntime);
};

std::expected<ProjectEnvironment, QString> ProjectEnvironment::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<ProjectEnvironment>(object, projectEnvironmentFields);
}

QJsonObject ProjectEnvironment::toJson() const
{
    return QuelboJson::write(*this, projectEnvironmentFields);
}

// Also called by runResponseFields, so a key added here becomes part of the run reply too, and
// RunResponse must then have a member of the same name.
const auto installResponseFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("exitCode", v.exitCode);
    // The C library defines stdout and stderr as macros, so only the keys bear those names and the
    // members have a suffix.
    m.required("stdout", v.stdoutText);
    m.required("stderr", v.stderrText);
    m.optional("pythonExecutable", v.pythonExecutable);
    m.optional("virtualEnvironment", v.virtualEnvironment);
};

std::expected<InstallResponse, QString> InstallResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<InstallResponse>(object, installResponseFields);
}

QJsonObject InstallResponse::toJson() const
{
    return QuelboJson::write(*this, installResponseFields);
}

// A run's reply is an install's reply with the run's environment and coverage.
const auto runResponseFields = [](auto &m, auto &v) {
    // Resolved by member name for whatever type v is, so RunResponse needs the install members but
    // no common base. installResponseFields must stay declared above this list.
    installResponseFields(m, v);
    m.optional("environmentVariables", v.environmentVariables);
    m.optional("coverageJSON", v.coverageJSON);
};

std::expected<RunResponse, QString> RunResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<RunResponse>(object, runResponseFields);
}

QJsonObject RunResponse::toJson() const
{
    return QuelboJson::write(*this, runResponseFields);
}

const auto stopResponseFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("stopped", v.stopped);
    // Required here, while the AWS and Azure status replies leave their message optional.
    m.required("message", v.message);
};

std::expected<StopResponse, QString> StopResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<StopResponse>(object, stopResponseFields);
}

QJsonObject StopResponse::toJson() const
{
    return QuelboJson::write(*this, stopResponseFields);
}

const auto runStreamStartFields = [](auto &m, auto &v) {
    m.required("runID", v.runID);
    // Falls back to an empty string, so a start that does not name its interpreter still gives a
    // usable runID. An empty text here therefore means "not told".
    m.lenient("pythonExecutable", v.pythonExecutable, QString());
};

std::expected<RunStreamStart, QString> RunStreamStart::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<RunStreamStart>(object, runStreamStartFields);
}

QJsonObject RunStreamStart::toJson() const
{
    return QuelboJson::write(*this, runStreamStartFields);
}

// Nothing in a chunk is required, so a sparse one still reads: output falls back to no bytes and
// running to false. A chunk that leaves out running thus reads as a run that is not running.
const auto runStreamChunkFields = [](auto &m, auto &v) {
    m.lenient("stdoutCursor", v.stdoutCursor);
    m.lenient("stderrCursor", v.stderrCursor);
    // JSON strings hold Unicode text, but raw output can stop in the middle of a UTF-8 character;
    // as Base64 the bytes pass through unchanged, and the reader can join the chunks before
    // decoding them.
    m.lenient("stdout", v.stdoutBytes, QByteArray(), Base64Bytes{});
    m.lenient("stderr", v.stderrBytes, QByteArray(), Base64Bytes{});
    m.lenient("running", v.running, false);
    m.lenient("exitCode", v.exitCode, ClampedInt32{});
};

std::expected<RunStreamChunk, QString> RunStreamChunk::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<RunStreamChunk>(object, runStreamChunkFields);
}

QJsonObject RunStreamChunk::toJson() const
{
    return QuelboJson::write(*this, runStreamChunkFields);
}

const auto debugSessionStartFields = [](auto &m, auto &v) {
    m.required("sessionID", v.sessionID);
    m.required("pythonExecutable", v.pythonExecutable);
    m.required("workingDirectory", v.workingDirectory);
    // The only key of a session start that may be missing; the three texts above have no fallback.
    m.lenient("attachesChildProcesses", v.attachesChildProcesses, false);
};

std::expected<DebugSessionStart, QString> DebugSessionStart::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<DebugSessionStart>(object, debugSessionStartFields);
}

QJsonObject DebugSessionStart::toJson() const
{
    return QuelboJson::write(*this, debugSessionStartFields);
}

// The adapter's messages must all decode; the error output and the flags
// only count when they are of their kind.
const auto debugOutputFields = [](auto &m, auto &v) {
    // listOf applies the Base64 conversion to each element, so the wire holds an array of texts
    // and not one text for the whole list.
    m.required("messages", v.messages, QuelboJson::listOf(Base64Bytes{}));
    // Required, unlike the cursors of a run's chunk, as is running on the next line.
    m.required("cursor", v.cursor);
    m.required("running", v.running);
    // No fallback is given: the member is a std::optional, so a missing code stays apart from an
    // exit with 0.
    m.lenient("exitCode", v.exitCode, ClampedInt32{});
    m.lenient("stderr", v.stderrText, QString());
    // Also without a fallback, so a cursor that was not sent is not mistaken for position 0.
    m.lenient("stderrCursor", v.stderrCursor);
    m.lenient("stderrTruncated", v.stderrTruncated, false);
    m.lenient("truncated", v.truncated, false);
};

std::expected<DebugOutput, QString> DebugOutput::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<DebugOutput>(object, debugOutputFields);
}

QJsonObject DebugOutput::toJson() const
{
    return QuelboJson::write(*this, debugOutputFields);
}

const auto languageDefinitionFields = [](auto &m, auto &v) {
    m.required("filePath", v.filePath);
    // May be missing, so code that needs a path at all times should use filePath.
    m.optional("relativePath", v.relativePath);
    m.required("line", v.line);
    m.required("column", v.column);
};

std::expected<LanguageDefinition, QString> LanguageDefinition::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<LanguageDefinition>(object, languageDefinitionFields);
}

QJsonObject LanguageDefinition::toJson() const
{
    return QuelboJson::write(*this, languageDefinitionFields);
}

// Only the label is certain. Code that inserts a completion must be ready for one without
// insertText.
const auto languageCompletionFields = [](auto &m, auto &v) {
    m.required("label", v.label);
    m.optional("detail", v.detail);
    m.optional("kind", v.kind);
    m.optional("insertText", v.insertText);
};

std::expected<LanguageCompletion, QString> LanguageCompletion::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<LanguageCompletion>(object, languageCompletionFields);
}

QJsonObject LanguageCompletion::toJson() const
{
    return QuelboJson::write(*this, languageCompletionFields);
}

const auto languageChangedFileFields = [](auto &m, auto &v) {
    m.required("filePath", v.filePath);
    m.optional("relativePath", v.relativePath);
    // The reply carries how many edits a file got, not the edits themselves, so a receiver that
    // shows the file has to get its new content another way.
    m.required("editCount", v.editCount);
};

std::expected<LanguageChangedFile, QString> LanguageChangedFile::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<LanguageChangedFile>(object, languageChangedFileFields);
}

QJsonObject LanguageChangedFile::toJson() const
{
    return QuelboJson::write(*this, languageChangedFileFields);
}

// One type serves the results of all features, so no key is required: an empty object reads as ok
// false, an empty feature name and four empty lists. Code must look at ok before it takes an empty
// list for an answer.
const auto languageFeatureResultFields = [](auto &m, auto &v) {
    m.withDefault("ok", v.ok, false);
    m.withDefault("feature", v.feature, QString());
    m.optional("hover", v.hover);
    // Empty braces have no type of their own; the fallback takes the type of the member, here an
    // empty list.
    m.withDefault("definitions", v.definitions, {});
    m.withDefault("references", v.references, {});
    m.withDefault("completions", v.completions, {});
    m.withDefault("changedFiles", v.changedFiles, {});
    m.withDefault("stderr", v.stderrText, QString());
    m.optional("pythonExecutable", v.pythonExecutable);
    m.optional("virtualEnvironment", v.virtualEnvironment);
};

std::expected<LanguageFeatureResult, QString> LanguageFeatureResult::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<LanguageFeatureResult>(object, languageFeatureResultFields);
}

QJsonObject LanguageFeatureResult::toJson() const
{
    return QuelboJson::write(*this, languageFeatureResultFields);
}

// Written by hand and not through a field list, because the keys sent depend on the value of
// feature.
QJsonObject LanguageFeatureRequest::toJson() const
{
    Writer body;
    body.set("projectPath", projectPath)
        .set("filePath", filePath)
        .set("content", content)
        .set("line", line)
        .set("column", column)
        .set("feature", feature);
    // For other features newName is not sent even when the member holds text, so a name left over
    // from an earlier rename does not reach the Helper.
    if (feature == QLatin1String("rename"))
        body.set("newName", newName);
    body.set("customInterpreterPath", customInterpreterPath);
    return body.object();
}

} // namespace QuelboHelperWire
