/*
 * Turns the bytes of a project's own JSON settings file into a checked configuration and merges it
 * into a project record. Loading runs in a fixed order: read the bytes, parse them, fill the
 * members through shared key lists, then check the schema version and the paths. The record is
 * untouched until apply is called, which resolves each run entry's paths against the root and
 * matches entries by identifier. Paths are thus tested twice, first as text and then by where they
 * lead.
 */
#include "apps/quelbo/project/QuelboProjectConfiguration.h"
#include "libs/platform/QuelboStateFile.h"

#include "apps/quelbo/project/QuelboProject.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

using Config = QuelboProjectConfiguration;

// One key list serves both directions, because this generic lambda is handed to QuelboJson::read
// and QuelboJson::write alike. A key renamed here changes reading and writing together. The member
// is spelled requires_ because requires is a C++20 keyword.
const auto pythonSettingsFields = [](auto &m, auto &v) {
    m.optional("requires", v.requires_);
    m.required("environment", v.environment);
};

std::expected<Config::PythonSettings, QuelboJsonError> Config::PythonSettings::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<Config::PythonSettings, QuelboJsonError>(object, pythonSettingsFields);
}

QJsonObject Config::PythonSettings::toJson() const
{
    return QuelboJson::write(*this, pythonSettingsFields);
}

const auto projectMetadataFields = [](auto &m, auto &v) {
    m.required("id", v.id);
    m.required("name", v.name);
    m.required("python", v.python);
    m.required("sourceRoots", v.sourceRoots);
    m.required("testRoots", v.testRoots);
};

std::expected<Config::ProjectMetadata, QuelboJsonError> Config::ProjectMetadata::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<Config::ProjectMetadata, QuelboJsonError>(object, projectMetadataFields);
}

QJsonObject Config::ProjectMetadata::toJson() const
{
    return QuelboJson::write(*this, projectMetadataFields);
}

const auto runConfigurationFields = [](auto &m, auto &v) {
    m.required("id", v.id);
    m.required("name", v.name);
    m.optional("script", v.script);
    m.optional("module", v.module);
    m.required("workingDirectory", v.workingDirectory);
    m.required("arguments", v.arguments);
};

std::expected<Config::RunConfiguration, QuelboJsonError> Config::RunConfiguration::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<Config::RunConfiguration, QuelboJsonError>(object, runConfigurationFields);
}

QJsonObject Config::RunConfiguration::toJson() const
{
    return QuelboJson::write(*this, runConfigurationFields);
}

const auto toolSettingsFields = [](auto &m, auto &v) {
    m.required("languageServer", v.languageServer);
};

std::expected<Config::ToolSettings, QuelboJsonError> Config::ToolSettings::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<Config::ToolSettings, QuelboJsonError>(object, toolSettingsFields);
}

QJsonObject Config::ToolSettings::toJson() const
{
    return QuelboJson::write(*this, toolSettingsFields);
}

// Filling these members applies no version limit and no path rule. Those live in validate, so a
// configuration made by fromJson alone has not passed them.
const auto configFields = [](auto &m, auto &v) {
    m.required("schemaVersion", v.schemaVersion);
    m.required("project", v.project);
    m.required("runConfigurations", v.runConfigurations);
    m.required("tools", v.tools);
};

std::expected<Config, QuelboJsonError> Config::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<Config, QuelboJsonError>(object, configFields);
}

QJsonObject Config::toJson() const
{
    return QuelboJson::write(*this, configFields);
}

QString Config::filePath(const QString &root)
{
    return QDir(root).filePath(QStringLiteral(".quelbo/project.json"));
}

bool Config::exists(const QString &root)
{
    return QFileInfo::exists(filePath(root));
}

// An absent file is a success that holds an empty optional, while a file that fails to read, parse
// or check is an error. Callers have to test both layers.
std::expected<std::optional<Config>, QuelboProjectConfigurationError> Config::load(const QString &root)
{
    const QString path = filePath(root);
    if (!QFileInfo::exists(path))
        return std::optional<Config>();
    // The project's own file, which may be planted: read like a state file.
    const auto bytes = QuelboStateFile::read(path);
    if (!bytes) {
        QuelboProjectConfigurationError e;
        e.kind = QuelboProjectConfigurationError::Kind::unreadable;
        e.detail = QStringLiteral("The file \"project.json\" couldn't be read: ") + bytes.error().reason;
        return std::unexpected(e);
    }
    auto config = read(*bytes);
    if (!config)
        return std::unexpected(config.error());
    return std::optional<Config>(*config);
}

std::expected<Config, QuelboProjectConfigurationError> Config::read(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Prepared once for the two decoding failures below, which differ only in detail. A failure
    // from validate is returned as its own error, so its kind and path survive.
    QuelboProjectConfigurationError e;
    e.kind = QuelboProjectConfigurationError::Kind::undecodable;
    // Well-formed JSON is not enough: a top-level array such as [1] parses without error but is
    // refused, as the members are filled from an object.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        e.detail = QStringLiteral("The data couldn't be read because it isn't in the correct format.");
        return std::unexpected(e);
    }
    auto config = fromJson(doc.object());
    if (!config) {
        e.detail = QStringLiteral("The data couldn't be read because it is missing or has a wrong value: ")
            + config.error().message;
        return std::unexpected(e);
    }
    if (auto valid = config->validate(); !valid)
        return std::unexpected(valid.error());
    return *config;
}

std::expected<void, QuelboProjectConfigurationError> Config::validate() const
{
    if (schemaVersion > 1)
        return std::unexpected(QuelboProjectConfigurationError::unsupportedSchema(schemaVersion));
    // The paths go into one list and are checked in that order, so the error names the first bad
    // one.
    QStringList paths = project.sourceRoots + project.testRoots;
    paths << project.python.environment;
    for (const auto &run : runConfigurations) {
        if (run.script)
            paths << *run.script;
        paths << run.workingDirectory;
    }
    for (const auto &p : paths)
        if (auto ok = validateRelativePath(p); !ok)
            return ok;
    return {};
}

// Looks at the text only, never at the disk. Splitting on "/" compares whole components, so
// "src/../lib" is refused while "a..b/lib" passes. "src//lib" passes too, and cleanPath collapses
// the double slash on resolving.
std::expected<void, QuelboProjectConfigurationError> Config::validateRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('~'))
        || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return std::unexpected(QuelboProjectConfigurationError::invalidRelativePath(path));
    return {};
}


std::expected<QString, QuelboProjectConfigurationError> Config::resolveConfigurationPath(const QString &path,
                                                                                         const QString &root)
{
    // Repeated here because this function is public and can be given a path that validate has not
    // seen.
    if (auto ok = validateRelativePath(path); !ok)
        return std::unexpected(ok.error());
    // Standardising removes "." components only; ".." never gets this far.
    const QString standardRoot = QDir::cleanPath(root);
    // The root has to be accepted before the containment test, which would refuse it for not being
    // strictly inside itself.
    if (path == QStringLiteral("."))
        return standardRoot;
    // With root "/work/app/" and path "src/./main.py", standardRoot is "/work/app" and the result
    // is "/work/app/src/main.py".
    const QString resolved = QDir::cleanPath(standardRoot + QLatin1Char('/') + path);
    // Strictly inside the root: neither a sibling such as "<root>2" nor a
    // link out of the project passes.
    if (!QuelboPathContainment::isInside(resolved, standardRoot, QuelboPathContainment::Mode::strictlyInside))
        return std::unexpected(QuelboProjectConfigurationError::invalidRelativePath(path));
    return resolved;
}

std::expected<QuelboRunConfiguration, QuelboProjectConfigurationError>
Config::runConfiguration(const RunConfiguration &entry, const std::optional<QuelboRunConfiguration> &existing,
                         const QString &root)
{
    // Returned only after both paths resolve, so a failure never yields a half-filled
    // configuration. If the script and the working directory are both bad, the script's error is
    // the one reported.
    QuelboRunConfiguration out;
    if (entry.script) {
        auto script = resolveConfigurationPath(*entry.script, root);
        if (!script)
            return std::unexpected(script.error());
        out.scriptPath = *script;
    }
    auto workingDirectory = resolveConfigurationPath(entry.workingDirectory, root);
    if (!workingDirectory)
        return std::unexpected(workingDirectory.error());
    out.id = entry.id;
    out.name = entry.name;
    out.scriptRelativePath = entry.script;
    out.moduleName = entry.module;
    out.workingDirectoryPath = *workingDirectory;
    out.arguments = entry.arguments;
    // An entry carries no environment variables of its own, so without this copy, replacing a
    // stored configuration would lose them.
    if (existing)
        out.environmentVariables = existing->environmentVariables;
    return out;
}

std::expected<void, QuelboProjectConfigurationError> Config::apply(QuelboProject &project, const QString &root) const
{
    // Set before the loop, so it changes even when a later entry fails.
    project.languageServerEnabled = tools.languageServer;
    for (const RunConfiguration &entry : runConfigurations) {
        auto &stored = project.runConfigurations;
        // Searched afresh for each entry, because an append can reallocate the list and invalidate
        // earlier iterators. If two entries share an identifier, the second finds what the first
        // stored and replaces it.
        const auto found = std::find_if(stored.begin(), stored.end(),
                                        [&](const QuelboRunConfiguration &c) { return c.id == entry.id; });
        const std::optional<QuelboRunConfiguration> existing =
            found == stored.end() ? std::nullopt : std::optional<QuelboRunConfiguration>(*found);
        // A path that passed validate can still fail here, because only now is it tested against
        // the root.
        auto converted = runConfiguration(entry, existing, root);
        if (!converted)
            return std::unexpected(converted.error());
        if (found != stored.end())
            *found = *converted;
        else
            stored.append(*converted);
    }
    return {};
}
