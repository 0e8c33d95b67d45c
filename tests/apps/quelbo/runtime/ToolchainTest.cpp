// The toolchain manifest's acceptance rules and the capability checks, on
// fixture folders made per test, and on the toolchain the build assembles.
#include "apps/quelbo/runtime/QuelboToolchain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The accepted baseline that the tests vary. Three entries are deliberately out of line: format
// names the arm64 matrix, debug names a matrix that isn't defined, and imports, refactor and
// typeCheck are left out. A test that needs one of these to work must first change the manifest.
QJsonObject validManifest()
{
    return QJsonDocument::fromJson(R"({
      "schemaVersion": 2,
      "embeddedPython": {"abi": "cp311"},
      "selectionPolicy": {"fallbackFromProjectToBundled": false, "compileAtRuntime": false, "missingCompatibility": "unavailable"},
      "compatibilityMatrices": {
        "main": {"pythonABIs": ["cp311"], "architectures": ["x86_64"]},
        "arm": {"pythonABIs": ["cp311"], "architectures": ["arm64"]}
      },
      "capabilities": {
        "compile": {"bundledArtifacts": [], "bundledMatrix": "main"},
        "test": {"bundledArtifacts": ["python/pytest"], "bundledMatrix": "main"},
        "coverage": {"bundledArtifacts": [], "bundledMatrix": "main"},
        "format": {"bundledArtifacts": [], "bundledMatrix": "arm"},
        "lint": {"bundledArtifacts": [], "bundledMatrix": "main"},
        "analyze": {"bundledArtifacts": [], "bundledMatrix": "main"},
        "debug": {"bundledArtifacts": [], "bundledMatrix": "nowhere"}
      }
    })").object();
}

// A temporary toolchain root holding a manifest and whatever artifacts a test adds. The folder
// goes when the fixture does, so a toolchain built on root() should be declared after it.
class Fixture {
public:
    explicit Fixture(const QJsonObject &manifest) : Fixture(QJsonDocument(manifest).toJson()) {}
    // Takes raw bytes so that a malformed manifest can be written too; the object constructor
    // serialises and delegates here. The file closes when the body ends, so the manifest is
    // complete on disk before a test opens the folder.
    explicit Fixture(const QByteArray &manifestBytes)
    {
        QFile file(root() + "/Toolchain.lock.json");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(manifestBytes);
    }
    QString root() const { return dir_.path(); }
    void makeFolder(const QString &relative) { QDir().mkpath(root() + '/' + relative); }
    // Creates missing parent folders first, because opening a file for writing doesn't. The
    // content is a placeholder, so checks on it can rest only on its path and permissions.
    void makeFile(const QString &relative, bool executable)
    {
        QDir().mkpath(QFileInfo(root() + '/' + relative).path());
        QFile file(root() + '/' + relative);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            perms |= QFile::ExeOwner;
        // Replaces the whole permission set, so a file made with executable false has no execute
        // bit, whatever the process's default mode is.
        file.setPermissions(perms);
    }

private:
    QTemporaryDir dir_;
};

// Returns a copy of the object with the value at a dotted path replaced. For
// "capabilities.debug.bundledMatrix" it recurses into "capabilities" with "debug.bundledMatrix",
// then into "debug" with "bundledMatrix", and puts each changed child back into its parent on the
// way out. A missing parent reads as an empty object and is created. A key that itself contains a
// dot can't be reached.
QJsonObject with(QJsonObject object, const QString &path, const QJsonValue &value)
{
    const int dot = path.indexOf('.');
    if (dot < 0) {
        object.insert(path, value);
        return object;
    }
    const QString head = path.left(dot);
    object.insert(head, with(object.value(head).toObject(), path.mid(dot + 1), value));
    return object;
}

} // namespace

TEST(Toolchain, RejectedManifestsMakeEverythingUnavailable)
{
    // with() can set a value but not remove one, so the abi member is dropped by replacing its
    // parent with an empty object.
    QJsonObject withoutAbi = validManifest();
    withoutAbi.insert("embeddedPython", QJsonObject{});
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"schema 1", QJsonDocument(with(validManifest(), "schemaVersion", 1)).toJson()},
        {"schema 3", QJsonDocument(with(validManifest(), "schemaVersion", 3)).toJson()},
        {"compile at run time", QJsonDocument(with(validManifest(), "selectionPolicy.compileAtRuntime", true)).toJson()},
        {"fallback allowed", QJsonDocument(with(validManifest(), "selectionPolicy.fallbackFromProjectToBundled", true)).toJson()},
        {"capitalised policy", QJsonDocument(with(validManifest(), "selectionPolicy.missingCompatibility", "Unavailable")).toJson()},
        {"schema as text", QJsonDocument(with(validManifest(), "schemaVersion", "2")).toJson()},
        {"missing member", QJsonDocument(withoutAbi).toJson()},
        {"malformed", QByteArray("{\"schemaVersion\": 2,")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture(c.bytes);
        // These artifacts would satisfy the lookups below under an accepted manifest, so the
        // rejection alone has to account for each missing path.
        fixture.makeFolder("python/pytest");
        fixture.makeFile("bin/x86_64/node", true);
        fixture.makeFile("pyright/index.js", false);
        fixture.makeFile("pyright/langserver.index.js", false);
        QuelboToolchainFolder toolchain(fixture.root());
        EXPECT_FALSE(toolchain.hasAcceptedManifest());
        for (auto capability : allQuelboToolchainCapabilities)
            EXPECT_FALSE(toolchain.isAvailable(capability)) << qPrintable(quelboToolchainCapabilityRaw(capability));
        EXPECT_EQ(toolchain.pythonPackagesPath(), std::nullopt);
        EXPECT_EQ(toolchain.executablePath("node"), std::nullopt);
        EXPECT_EQ(toolchain.pyrightIndexPath(), std::nullopt);
        // The ABI reads as unknown even where the rejected manifest names cp311, as the schema 1
        // case does: nothing is taken from a manifest that fails its checks.
        EXPECT_EQ(toolchain.unavailableMessage(QuelboToolchainCapability::test),
                  "The bundled test tool is unavailable for unknown ABI + x86_64. Runtime compilation is disabled.");
    }
}

TEST(Toolchain, CapabilitiesFollowMatrixAndArtifacts)
{
    Fixture fixture(validManifest());
    fixture.makeFolder("python/pytest");
    fixture.makeFolder("python/coverage");  // pytest present too
    fixture.makeFile("bin/x86_64/ruff", false);  // not executable
    fixture.makeFile("bin/x86_64/node", true);
    fixture.makeFile("pyright/index.js", false);  // langserver script missing
    QuelboToolchainFolder toolchain(fixture.root());
    ASSERT_TRUE(toolchain.hasAcceptedManifest());

    // Each row isolates one reason. Lint and analyze have empty bundledArtifacts and a matching
    // matrix, yet stay unavailable, so the executable and the scripts are required beyond what the
    // manifest lists.
    const struct {
        QuelboToolchainCapability capability;
        bool available;
    } cases[] = {
        {QuelboToolchainCapability::compile, true},       // no artifact needed
        {QuelboToolchainCapability::test, true},
        {QuelboToolchainCapability::coverage, true},
        {QuelboToolchainCapability::format, false},       // matrix for another architecture
        {QuelboToolchainCapability::imports, false},      // not in the manifest
        {QuelboToolchainCapability::lint, false},         // ruff not executable
        {QuelboToolchainCapability::analyze, false},      // langserver script missing
        {QuelboToolchainCapability::debug, false},        // unknown matrix
    };
    for (const auto &c : cases)
        EXPECT_EQ(toolchain.isAvailable(c.capability), c.available) << qPrintable(quelboToolchainCapabilityRaw(c.capability));

    EXPECT_EQ(toolchain.executablePath("ruff"), std::nullopt);
    // Executables are looked up under bin in a folder named for the architecture, so the expected
    // paths and messages here hold for an x86_64 run.
    EXPECT_EQ(toolchain.executablePath("node"), fixture.root() + "/bin/x86_64/node");
    EXPECT_EQ(toolchain.pythonPackagesPath(), fixture.root() + "/python");
    // Each Pyright script is looked up on its own: the index is found while the language server is
    // not, though analyze needs both.
    EXPECT_EQ(toolchain.pyrightIndexPath(), fixture.root() + "/pyright/index.js");
    EXPECT_EQ(toolchain.pyrightLanguageServerPath(), std::nullopt);

    // File checks are live; only the manifest is read once.
    fixture.makeFile("pyright/langserver.index.js", false);
    EXPECT_TRUE(toolchain.isAvailable(QuelboToolchainCapability::analyze));
    // Coverage's own folder stays, and its manifest entry lists no artifacts, so losing pytest
    // alone is what turns it off.
    QDir(fixture.root() + "/python/pytest").removeRecursively();
    EXPECT_FALSE(toolchain.isAvailable(QuelboToolchainCapability::coverage));
}

// Debug becomes available in steps on one toolchain object: a dangling link, then a resolved link
// without the bytecode folder, then both.
TEST(Toolchain, DebugNeedsPydevdBehindDebugpysLinks)
{
    // Debian's debugpy reaches pydevd through relative links; copied without
    // their targets they dangle, and the adapter's debuggee cannot start.
    Fixture fixture(with(validManifest(), "capabilities.debug.bundledMatrix", "main"));
    fixture.makeFolder("python/debugpy/_vendored/pydevd");
    // The target is relative to the link's own folder: three levels up from
    // python/debugpy/_vendored/pydevd is python, so it points at python/pydevd.py, which doesn't
    // exist until makeFile creates it below.
    ASSERT_TRUE(QFile::link("../../../pydevd.py", fixture.root() + "/python/debugpy/_vendored/pydevd/pydevd.py"));
    QuelboToolchainFolder toolchain(fixture.root());
    EXPECT_FALSE(toolchain.isAvailable(QuelboToolchainCapability::debug));
    fixture.makeFile("python/pydevd.py", false);
    EXPECT_FALSE(toolchain.isAvailable(QuelboToolchainCapability::debug)); // pydevd's bytecode is missing
    // An empty folder is enough for this check; its contents aren't needed.
    fixture.makeFolder("python/bytecode");
    EXPECT_TRUE(toolchain.isAvailable(QuelboToolchainCapability::debug));
}

TEST(Toolchain, MessageNamesTheManifestAbi)
{
    // An ABI unlike the usual one shows that the message takes its text from the manifest and not
    // from a constant.
    Fixture fixture(with(validManifest(), "embeddedPython.abi", "abc"));
    QuelboToolchainFolder toolchain(fixture.root());
    EXPECT_EQ(toolchain.unavailableMessage(QuelboToolchainCapability::format),
              "The bundled format tool is unavailable for abc + x86_64. Runtime compilation is disabled.");
    // Without a root folder even compile, which needs no artifact, is unavailable, because there
    // is no manifest to accept.
    QuelboToolchainFolder missing(std::nullopt);
    EXPECT_FALSE(missing.isAvailable(QuelboToolchainCapability::compile));
}

TEST(Toolchain, AssembledToolchainHasItsPythonToolsNodeAndPyright)
{
    QuelboToolchainFolder toolchain(QString(QUELBO_BINARY_DIR) + "/share/quelbo/IDE-Toolchain");
    ASSERT_TRUE(toolchain.hasAcceptedManifest());
    // Refactor and typeCheck are covered here only, since the fixture manifest has no entry for
    // them.
    for (auto capability : {QuelboToolchainCapability::compile, QuelboToolchainCapability::test,
                            QuelboToolchainCapability::coverage, QuelboToolchainCapability::format,
                            QuelboToolchainCapability::imports, QuelboToolchainCapability::refactor,
                            QuelboToolchainCapability::typeCheck, QuelboToolchainCapability::debug,
                            QuelboToolchainCapability::analyze})
        EXPECT_TRUE(toolchain.isAvailable(capability)) << qPrintable(quelboToolchainCapabilityRaw(capability));
    // No ruff exists for this platform's packages: it reports unavailable.
    EXPECT_FALSE(toolchain.isAvailable(QuelboToolchainCapability::lint));
    EXPECT_EQ(toolchain.unavailableMessage(QuelboToolchainCapability::lint),
              "The bundled lint tool is unavailable for cp311 + x86_64. Runtime compilation is disabled.");
}
