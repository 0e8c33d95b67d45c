/*
 * Tells whether a bundled tool can be used and where its files are. A folder object reads its lock
 * file once, on first need, and keeps it only when it decodes strictly and carries the expected
 * policy. Availability then takes a manifest entry, a matching compatibility matrix and the files
 * on disk, while the path lookups need just the accepted manifest and the file itself. The free
 * functions at the end forward to one shared folder under the application's resources.
 */
#include "QuelboToolchain.h"

#include "libs/platform/QuelboResources.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <map>
#include <vector>

namespace {
// Used twice: as the name a matrix must list and as the subfolder of bin that holds the
// executables, so the two have to agree.
const QString kArchitecture = QStringLiteral("x86_64");
}

// These texts are the keys looked up in the manifest's capabilities. Changing one here alone
// detaches the tool from its entry, and it then reads as unavailable.
QString quelboToolchainCapabilityRaw(QuelboToolchainCapability capability)
{
    switch (capability) {
    case QuelboToolchainCapability::compile: return QStringLiteral("compile");
    case QuelboToolchainCapability::test: return QStringLiteral("test");
    case QuelboToolchainCapability::coverage: return QStringLiteral("coverage");
    case QuelboToolchainCapability::format: return QStringLiteral("format");
    case QuelboToolchainCapability::imports: return QStringLiteral("imports");
    case QuelboToolchainCapability::refactor: return QStringLiteral("refactor");
    case QuelboToolchainCapability::typeCheck: return QStringLiteral("typeCheck");
    case QuelboToolchainCapability::lint: return QStringLiteral("lint");
    case QuelboToolchainCapability::debug: return QStringLiteral("debug");
    case QuelboToolchainCapability::packageBuild: return QStringLiteral("packageBuild");
    case QuelboToolchainCapability::analyze: return QStringLiteral("analyze");
    }
    return {};
}

// Inverts quelboToolchainCapabilityRaw by trying each listed capability, so the texts are kept in
// one place. The match is case-sensitive: "typeCheck" is found, "typecheck" gives nothing.
std::optional<QuelboToolchainCapability> quelboToolchainCapabilityFromRaw(const QString &raw)
{
    for (auto capability : allQuelboToolchainCapabilities)
        if (quelboToolchainCapabilityRaw(capability) == raw)
            return capability;
    return std::nullopt;
}

// The decoded lock file. decode checks its shape and accepted() its values, so a well-formed
// manifest with another policy decodes and is still refused.
struct QuelboToolchainFolder::Manifest {
    struct EmbeddedPython {
        QString abi;
    };
    struct SelectionPolicy {
        bool fallbackFromProjectToBundled = false;
        bool compileAtRuntime = false;
        QString missingCompatibility;
    };
    // The two lists are tested independently: two ABIs and two architectures admit all four pairs.
    struct CompatibilityMatrix {
        QStringList pythonABIs;
        QStringList architectures;
    };
    struct Capability {
        QStringList bundledArtifacts;
        // A key into compatibilityMatrices. decode does not check that the matrix exists;
        // isAvailable answers false when it does not.
        QString bundledMatrix;
    };

    int schemaVersion = 0;
    EmbeddedPython embeddedPython;
    SelectionPolicy selectionPolicy;
    std::map<QString, CompatibilityMatrix> compatibilityMatrices;
    std::map<QString, Capability> capabilities;

    // Strict decoding: a missing member or a member of the wrong type fails
    // the whole manifest, as a typed decoder would.
    static std::optional<Manifest> decode(const QByteArray &bytes)
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return std::nullopt;
        const QJsonObject root = doc.object();

        Manifest m;
        const QJsonValue version = root.value(QStringLiteral("schemaVersion"));
        // JSON numbers arrive as doubles, so the floor comparison stands in for an integer type: 2
        // and 2.0 pass, 2.5 fails the manifest.
        if (!version.isDouble() || std::floor(version.toDouble()) != version.toDouble())
            return std::nullopt;
        m.schemaVersion = version.toInt();

        const QJsonValue python = root.value(QStringLiteral("embeddedPython"));
        // Indexing an object by a missing key gives an undefined value, which fails the type test
        // too, so one test covers both a missing and a mistyped member. The checks below rely on
        // the same.
        if (!python.isObject() || !python[QStringLiteral("abi")].isString())
            return std::nullopt;
        m.embeddedPython.abi = python[QStringLiteral("abi")].toString();

        const QJsonValue policy = root.value(QStringLiteral("selectionPolicy"));
        if (!policy.isObject() || !policy[QStringLiteral("fallbackFromProjectToBundled")].isBool()
            || !policy[QStringLiteral("compileAtRuntime")].isBool()
            || !policy[QStringLiteral("missingCompatibility")].isString())
            return std::nullopt;
        m.selectionPolicy.fallbackFromProjectToBundled = policy[QStringLiteral("fallbackFromProjectToBundled")].toBool();
        m.selectionPolicy.compileAtRuntime = policy[QStringLiteral("compileAtRuntime")].toBool();
        m.selectionPolicy.missingCompatibility = policy[QStringLiteral("missingCompatibility")].toString();

        // One item that is not a string discards the whole list. An empty array is valid and gives
        // an empty list, which later matches no ABI or architecture.
        const auto stringList = [](const QJsonValue &value) -> std::optional<QStringList> {
            if (!value.isArray())
                return std::nullopt;
            QStringList out;
            for (const QJsonValue &item : value.toArray()) {
                if (!item.isString())
                    return std::nullopt;
                out.append(item.toString());
            }
            return out;
        };

        const QJsonValue matrices = root.value(QStringLiteral("compatibilityMatrices"));
        if (!matrices.isObject())
            return std::nullopt;
        const QJsonObject matricesObject = matrices.toObject();
        for (auto it = matricesObject.begin(); it != matricesObject.end(); ++it) {
            if (!it.value().isObject())
                return std::nullopt;
            auto abis = stringList(it.value()[QStringLiteral("pythonABIs")]);
            auto archs = stringList(it.value()[QStringLiteral("architectures")]);
            if (!abis || !archs)
                return std::nullopt;
            m.compatibilityMatrices[it.key()] = {*abis, *archs};
        }

        const QJsonValue capabilities = root.value(QStringLiteral("capabilities"));
        if (!capabilities.isObject())
            return std::nullopt;
        const QJsonObject capabilitiesObject = capabilities.toObject();
        // The names are not checked against the enum, so an entry for an unknown capability does
        // not fail the manifest.
        for (auto it = capabilitiesObject.begin(); it != capabilitiesObject.end(); ++it) {
            if (!it.value().isObject())
                return std::nullopt;
            auto artifacts = stringList(it.value()[QStringLiteral("bundledArtifacts")]);
            const QJsonValue matrix = it.value()[QStringLiteral("bundledMatrix")];
            if (!artifacts || !matrix.isString())
                return std::nullopt;
            m.capabilities[it.key()] = {*artifacts, matrix.toString()};
        }
        return m;
    }

    // Each value must match exactly. A manifest with schema version 3 and the right policy is
    // refused, and with it every tool becomes unavailable.
    bool accepted() const
    {
        return schemaVersion == 2 && !selectionPolicy.fallbackFromProjectToBundled && !selectionPolicy.compileAtRuntime
            && selectionPolicy.missingCompatibility == QStringLiteral("unavailable");
    }
};

// An unset root is allowed: the manifest never loads and the lookups return nothing.
QuelboToolchainFolder::QuelboToolchainFolder(std::optional<QString> root) : root_(std::move(root)) {}
// Defined here, where Manifest is a complete type, because destroying the held manifest needs its
// full definition.
QuelboToolchainFolder::~QuelboToolchainFolder() = default;

// call_once lets concurrent const callers share a single load. A failure sticks as well: a lock
// file that is missing, malformed or refused at the first call is not read again by this object.
// The returned pointer is null in those cases and otherwise belongs to the folder, so it must not
// outlive it.
const QuelboToolchainFolder::Manifest *QuelboToolchainFolder::manifest() const
{
    std::call_once(loaded_, [this] {
        if (!root_)
            return;
        QFile file(*root_ + QStringLiteral("/Toolchain.lock.json"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        auto decoded = Manifest::decode(file.readAll());
        if (decoded && decoded->accepted())
            manifest_ = std::make_unique<Manifest>(std::move(*decoded));
    });
    return manifest_.get();
}

bool QuelboToolchainFolder::hasAcceptedManifest() const { return manifest() != nullptr; }

// Accepts files and folders alike and does not consult the manifest; the public path lookups test
// that themselves before calling it.
std::optional<QString> QuelboToolchainFolder::existing(const QString &relative) const
{
    if (!root_)
        return std::nullopt;
    const QString path = *root_ + QLatin1Char('/') + relative;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

// Checks the disk only, apart from lint and analyze, whose executablePath calls also need an
// accepted manifest. compile needs no files beyond a set root. Coverage with python/coverage
// present but python/pytest missing is false, since each listed path must exist.
bool QuelboToolchainFolder::artifactsAvailable(QuelboToolchainCapability capability) const
{
    if (!root_)
        return false;
    const auto all = [this](std::initializer_list<const char *> paths) {
        for (const char *p : paths)
            if (!existing(QString::fromLatin1(p)))
                return false;
        return true;
    };
    switch (capability) {
    case QuelboToolchainCapability::compile: return true;
    case QuelboToolchainCapability::test: return all({"python/pytest"});
    case QuelboToolchainCapability::coverage: return all({"python/coverage", "python/pytest"});
    case QuelboToolchainCapability::format: return all({"python/black"});
    case QuelboToolchainCapability::imports: return all({"python/isort"});
    case QuelboToolchainCapability::refactor: return all({"python/rope", "python/pytoolconfig"});
    case QuelboToolchainCapability::typeCheck: return all({"python/mypy"});
    case QuelboToolchainCapability::lint: return executablePath(QStringLiteral("ruff")).has_value();
    case QuelboToolchainCapability::debug:
        // The adapter's debuggee imports pydevd through debugpy's links, and pydevd needs bytecode.
        return all({"python/debugpy", "python/debugpy/_vendored/pydevd/pydevd.py", "python/bytecode"});
    case QuelboToolchainCapability::packageBuild: return all({"python/build"});
    case QuelboToolchainCapability::analyze:
        return executablePath(QStringLiteral("node")).has_value()
            && all({"pyright/index.js", "pyright/langserver.index.js"});
    }
    return false;
}

// Goes from the manifest to the disk and stops at the first gap. If lint names a matrix that lists
// only "arm64", the answer is false before any tool file is looked for.
bool QuelboToolchainFolder::isAvailable(QuelboToolchainCapability capability) const
{
    const Manifest *m = manifest();
    if (!m)
        return false;
    const auto entry = m->capabilities.find(quelboToolchainCapabilityRaw(capability));
    if (entry == m->capabilities.end())
        return false;
    const auto matrix = m->compatibilityMatrices.find(entry->second.bundledMatrix);
    if (matrix == m->compatibilityMatrices.end())
        return false;
    if (!matrix->second.pythonABIs.contains(m->embeddedPython.abi) || !matrix->second.architectures.contains(kArchitecture))
        return false;
    return artifactsAvailable(capability);
}

// Only builds the text and does not test availability, so it is meant for use after isAvailable
// returned false. Without an accepted manifest the middle part reads "unknown ABI + x86_64".
QString QuelboToolchainFolder::unavailableMessage(QuelboToolchainCapability capability) const
{
    const Manifest *m = manifest();
    return QStringLiteral("The bundled ") + quelboToolchainCapabilityRaw(capability) + QStringLiteral(" tool is unavailable for ")
        + (m ? m->embeddedPython.abi : QStringLiteral("unknown ABI")) + QStringLiteral(" + ") + kArchitecture
        + QStringLiteral(". Runtime compilation is disabled.");
}

// "ruff" becomes bin/x86_64/ruff under the root. A folder of that name or a file without execute
// permission gives nothing. The matrices are not consulted here, so a path can come back for a
// tool that isAvailable rejects.
std::optional<QString> QuelboToolchainFolder::executablePath(const QString &name) const
{
    if (!manifest() || !root_)
        return std::nullopt;
    const QString path = *root_ + QStringLiteral("/bin/") + kArchitecture + QLatin1Char('/') + name;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;
    return path;
}

// Nothing is returned both for a refused manifest and for a missing folder; a caller that must
// tell them apart can ask hasAcceptedManifest.
std::optional<QString> QuelboToolchainFolder::pythonPackagesPath() const
{
    return manifest() ? existing(QStringLiteral("python")) : std::nullopt;
}

// Looks for this one file only. The analyze capability also needs pyright/index.js and the node
// executable, so a path here does not mean that analyze is available.
std::optional<QString> QuelboToolchainFolder::pyrightLanguageServerPath() const
{
    return manifest() ? existing(QStringLiteral("pyright/langserver.index.js")) : std::nullopt;
}

std::optional<QString> QuelboToolchainFolder::pyrightIndexPath() const
{
    return manifest() ? existing(QStringLiteral("pyright/index.js")) : std::nullopt;
}

namespace QuelboToolchain {

// Built on the first call, which the language makes thread-safe for a local static. The root is
// read at that moment and kept, so a later change of the resources root has no effect here.
static const QuelboToolchainFolder &shared()
{
    static const QuelboToolchainFolder folder(toolchainRootURL());
    return folder;
}

// Gives a plain file path, not a URL, and does not check that the folder exists. With an empty
// resources root there is no path, and each tool then reads as unavailable.
std::optional<QString> toolchainRootURL()
{
    const QString root = QuelboResources::root();
    if (root.isEmpty())
        return std::nullopt;
    return root + QStringLiteral("/IDE-Toolchain");
}

bool isAvailable(QuelboToolchainCapability capability) { return shared().isAvailable(capability); }
QString unavailableMessage(QuelboToolchainCapability capability) { return shared().unavailableMessage(capability); }
std::optional<QString> executablePath(const QString &name) { return shared().executablePath(name); }
std::optional<QString> pythonPackagesPath() { return shared().pythonPackagesPath(); }
std::optional<QString> pyrightLanguageServerPath() { return shared().pyrightLanguageServerPath(); }
std::optional<QString> pyrightIndexPath() { return shared().pyrightIndexPath(); }

} // namespace QuelboToolchain
