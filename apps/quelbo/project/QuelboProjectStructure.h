#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The detected layout of a project folder, filled only by scan(). The scan
// only reads: manifests are read line by line with small forgiving readers
// (never as full TOML, INI or YAML), whatever cannot be read counts as absent,
// and the walk is bounded. It keeps no state and touches no Qt object with
// thread affinity, so it may run on any thread.
struct QuelboProjectStructure {
    std::optional<QString> pyprojectPath;
    std::optional<QString> requirementsPath;
    QStringList requirementFilePaths;
    std::optional<QString> setupPath;
    std::optional<QString> pixiPath;
    std::optional<QString> lockfilePath;
    QString dependencyToolName;
    std::optional<QString> dependencyToolSource;
    QString buildBackendName;
    std::optional<QString> buildBackendSource;
    std::optional<QString> testsPath;
    std::optional<QString> sourcePath;
    std::optional<QString> gitPath;
    std::optional<QString> gitBranchName;
    std::optional<QString> entryPointPath;
    QStringList manifestScriptNames;
    QStringList packageNames;
    QStringList frameworkNames;
    QStringList localVirtualEnvironmentPaths;
    QStringList environmentFilePaths;
    QStringList taskRunnerNames;
    QStringList taskRunnerPaths;
    std::optional<QString> pytestConfigPath;
    std::optional<QString> ruffConfigPath;
    std::optional<QString> mypyConfigPath;
    std::optional<QString> blackConfigPath;
    std::optional<QString> isortConfigPath;
    std::optional<QString> pyrightConfigPath;
    std::optional<QString> coverageConfigPath;
    std::optional<QString> preCommitConfigPath;
    int topLevelPythonFileCount = 0;
    int pythonFileCount = 0;
    int testFileCount = 0;
    int notebookFileCount = 0;
    QStringList testFrameworkNames;
    bool fileScanLimitReached = false;
    QStringList declaredDependencies;
    QStringList dependencyGroupNames;
    QStringList dependencyGroupDependencies;
    std::optional<QString> requiredPythonVersion;
    std::optional<QString> pythonVersionHint;
    std::optional<QString> pythonVersionHintSource;

    bool operator==(const QuelboProjectStructure &) const = default;
    // Every field under its own name; absent optionals left out.
    QJsonObject toJson() const;

    // ---- The scan -------------------------------------------------------
    static QuelboProjectStructure scan(const QString &root);

    static constexpr int fileScanLimit = 2000;
    static constexpr int testImportFileLimit = 50;

    static std::optional<QString> detectLockFile(const QString &root);
    static bool isNamedPylockFile(const QString &name);
    static std::pair<QString, std::optional<QString>> detectBuildBackend(const std::optional<QString> &pyprojectPath);
    static QString buildBackendDisplayName(const QString &value);
    static bool isPythonSourceFile(const QString &path);
    static std::optional<QString> detectRequiredPythonVersion(const std::optional<QString> &pyprojectPath,
                                                              const std::optional<QString> &setupCfgPath,
                                                              const std::optional<QString> &setupPyPath,
                                                              const std::optional<QString> &pipfilePath);

    // ---- Manifest reading ------------------------------------------------
    // Split at every line or paragraph separator; CR LF is one break.
    static QStringList lines(const QString &text);
    // The line up to its first "#" outside quoted strings.
    static QString withoutComment(const QString &line);
    // Every line without its comment, joined by line feeds.
    static QString withoutComments(const QString &text);
    // The array a key line's value opens, each line without its comment: the
    // value alone when it holds no "[" or closes on its own line, else the
    // value and the following lines through the one that closes it (`index`
    // moves there). Element lines are never read as keys or headers.
    struct ArrayText {
        QString text;
        bool closed = true;  // false: the text ended first
    };
    static ArrayText arrayValueText(const QStringList &lines, qsizetype &index);
    static std::optional<QString> tableHeaderName(const QString &line);
    static std::optional<QString> keyName(const QString &line);
    static std::optional<QString> scalarValue(const QString &text);
    static std::optional<QString> tableValue(const QString &key, const QString &table, const QString &text);
    static QStringList uniqueTableKeys(const QString &text, const QString &table);
    static std::optional<QString> fileDeclaringTable(const QString &name, const std::optional<QString> &path,
                                                     bool allowingSubtables);
    static bool textDeclaresTable(const QString &name, const QString &text, bool allowingSubtables);
    static bool closesArray(const QString &text);
    static QStringList quotedStrings(const QString &text);
    static QStringList inlineTableKeys(const QString &text);
    static std::optional<QString> requirementName(const QString &specifier);
    static std::optional<QString> nameBeforeSpecifier(const QString &text);
    static std::optional<QString> dependencyName(const QString &specifier);
    static QString normalizedName(const QString &name);
    static std::optional<QList<int>> versionComponents(const QString &text);
    static QList<int> caretUpperBound(const QList<int> &components);
    static QList<int> tildeUpperBound(const QList<int> &components);
    static QString poetryConstraintSpecifier(const QString &value);

    // ---- Declared dependencies ---------------------------------------------
    // The manifests the declared dependencies come from, as the scan's file
    // lookups find them.
    struct DependencyManifests {
        std::optional<QString> pyprojectPath;
        std::optional<QString> requirementsPath;
        QStringList requirementFilePaths;
        std::optional<QString> setupPyPath;
        std::optional<QString> setupCfgPath;
        std::optional<QString> pipfilePath;
        std::optional<QString> pixiPath;
        std::optional<QString> condaPath;
        static DependencyManifests lookUp(const QString &root);
    };
    // The first source, in the scan's order, that declares at least one
    // dependency; a manifest that declares none passes on to the next.
    static QStringList detectDeclaredDependencies(const DependencyManifests &manifests);
    // The same for a folder: only those manifests are read, no walk.
    static QStringList detectDeclaredDependencies(const QString &root);
    static QStringList requirementsFileEntries(const QString &text);
    static std::optional<QString> editableRequirementName(const QString &line);
    static QStringList pyprojectDependencies(const QString &text);
    static QStringList projectDependencies(const QString &text);
    static QStringList poetryDependencyNames(const QString &text);
    static QStringList pixiDependencies(const QString &text, const std::optional<QString> &prefix);
    static QStringList inlineDependencyNames(const QString &line);
    static void appendDependencyName(const QString &specifier, QStringList &list);
    static QStringList setupCfgInstallRequires(const QString &text);
    static QStringList setupPyInstallRequires(const QString &text);
    static QStringList condaEnvironmentDependencies(const QString &text);
    static int indentWidth(const QString &line);
    static std::optional<QString> condaPackageName(const QString &item);
    static void appendRequirementLine(const QString &text, QStringList &list);

    // ---- Dependency groups and extras ------------------------------------
    static QStringList detectDependencyGroupNames(const std::optional<QString> &pyprojectPath,
                                                  const std::optional<QString> &setupCfgPath,
                                                  const std::optional<QString> &setupPyPath,
                                                  const std::optional<QString> &pipfilePath,
                                                  const std::optional<QString> &pixiPath);
    static QStringList detectDependencyGroupDependencies(const std::optional<QString> &pyprojectPath,
                                                         const std::optional<QString> &setupCfgPath,
                                                         const std::optional<QString> &setupPyPath,
                                                         const std::optional<QString> &pipfilePath,
                                                         const std::optional<QString> &pixiPath);
    static QStringList pyprojectGroupNames(const QString &text);
    static QStringList pyprojectGroupDependencies(const QString &text);
    static QStringList pixiFeatureNames(const QString &text, const std::optional<QString> &prefix);
    static QStringList pixiFeatureDependencies(const QString &text, const std::optional<QString> &prefix);
    static std::pair<QStringList, QStringList> setupCfgExtras(const QString &text);
    static std::pair<QStringList, QStringList> setupPyExtras(const QString &text);
    static void appendGroupName(const QString &name, QStringList &list);
    static void appendUnique(const QString &text, QStringList &list);
    static void appendArrayEntries(const QString &text, QStringList &list);
    static std::optional<QString> poetryGroupName(const QString &table);

    // ---- Frameworks and entry points -------------------------------------
    static const QStringList &entryPointFileNames();
    static std::optional<QString> detectEntryPoint(const QString &root, const std::optional<QString> &sourcePath,
                                                   int topLevelPythonFileCount);
    static QStringList detectManifestScripts(const std::optional<QString> &pyprojectPath,
                                             const std::optional<QString> &setupCfgPath,
                                             const std::optional<QString> &setupPyPath);
    static QStringList detectPackageNames(const QString &root, const std::optional<QString> &sourcePath);
    static QStringList detectFrameworks(const QString &root, const std::optional<QString> &sourcePath,
                                        const QStringList &dependencies, const QStringList &groupDependencies);
    static std::optional<QString> entryPointCandidate(const QString &folder);
    static std::optional<QString> mainModulePath(const QString &folder);
    static std::optional<QString> packageEntryPoint(const QString &folder);
    static QStringList packageDirectories(const QString &folder);
    static QStringList frameworkProbeFiles(const QStringList &names, const QString &root,
                                           const std::optional<QString> &sourcePath);
    static bool fileContainsMarker(const QString &name, const QString &folder, const QStringList &markers);
    static QStringList tableKeys(const QString &table, const QString &text);
    static QStringList setupCfgScriptNames(const QString &text);
    static QStringList setupPyScriptNames(const QString &text);
    static QSet<QString> normalizedDependencyNames(const QStringList &specifiers);

    // ---- Tasks, environments, git and Python version hints ---------------
    static std::optional<QString> detectGitPath(const QString &root);
    static std::optional<QString> detectGitBranch(const std::optional<QString> &gitPath);
    static std::optional<std::pair<QString, QString>> detectPythonVersionHint(const QString &root);
    static QStringList detectLocalVirtualEnvironments(const QString &root);
    static QStringList detectEnvironmentFiles(const QString &root);
    using TaskRunnerList = QList<std::pair<QString, QString>>;
    static void appendTaskRunner(const QString &name, const std::optional<QString> &path, TaskRunnerList &list);
    static TaskRunnerList detectTaskRunners(const QString &root, const std::optional<QString> &pyprojectPath,
                                            const std::optional<QString> &pipfilePath,
                                            const std::optional<QString> &pixiPath,
                                            const std::optional<QString> &toxConfigPath);
    static std::optional<QString> detectInvokeTasks(const QString &root);
    static std::optional<QString> detectHatchScripts(const std::optional<QString> &pyprojectPath);
    static std::optional<QString> detectPixiTasks(const std::optional<QString> &pixiPath,
                                                  const std::optional<QString> &pyprojectPath);
    static bool declaresPixiTasks(const QString &text, const std::optional<QString> &tablePrefix);
    static std::optional<QString> firstMeaningfulLine(const QString &path, const std::optional<QString> &key);
    static std::optional<QString> normalizedVersionHint(const QString &text);
    static std::optional<QString> misePythonVersion(const QString &text);
    static std::optional<QString> miseToolVersion(const QString &value);
    static std::optional<QString> condaPythonVersion(const QString &text);

    // ---- File walk, tests folder and test frameworks ---------------------
    struct FileCounts {
        int pythonFiles = 0;
        int testFiles = 0;
        int notebooks = 0;
        bool limitReached = false;
    };
    static FileCounts countProjectFiles(const QString &root);
    static std::optional<QString> detectTestsDirectory(const QString &root, const std::optional<QString> &sourcePath);
    static QStringList detectTestFrameworks(const QString &root, const QStringList &dependencies,
                                            const QStringList &groupDependencies,
                                            const std::optional<QString> &pytestConfigPath,
                                            const std::optional<QString> &toxConfigPath);
    static QSet<QString> testFrameworkImports(const QString &root);

    // ---- File lookups and text readers -----------------------------------
    static const QSet<QString> &skippedFolderNames();
    static const QSet<QString> &packageSearchExclusions();
    static QString childPath(const QString &folder, const QString &name);
    static std::optional<QString> fileLookup(const QString &folder, const QString &name);
    static std::optional<QString> firstPresentFile(const QString &folder, const QStringList &names);
    static std::optional<QString> directoryLookup(const QString &folder, const QString &name);
    static std::optional<QString> firstPresentDirectory(const QString &folder, const QStringList &names);
    // A file read whole as UTF-8; nothing when missing, not a regular file
    // (a folder, a FIFO, a device), larger than readLimitBytes, unreadable or
    // not valid UTF-8. While a ReadConfinement is alive on the calling thread,
    // also nothing for a file that, links resolved, lies outside its folders.
    static std::optional<QString> readText(const std::optional<QString> &path);
    static constexpr qint64 readLimitBytes = 4 * 1024 * 1024;

    // Confines readText() on this thread to the given folders (compared on
    // canonical paths with a trailing "/") for its lifetime, so that a
    // manifest linked out of the project is never read. A folder that does
    // not exist confines to nothing.
    class ReadConfinement {
    public:
        explicit ReadConfinement(const QString &folder);
        ~ReadConfinement();
        ReadConfinement(const ReadConfinement &) = delete;
        ReadConfinement &operator=(const ReadConfinement &) = delete;
        // Also allows reads inside this folder.
        void allow(const QString &folder);

    private:
        std::optional<QStringList> previous_;
    };
    static std::optional<QString> sourceDirectory(const QString &packageDir, const QString &root);
    static QStringList detectRequirementFiles(const QString &root, const std::optional<QString> &requirementsPath);
    static std::optional<QString> assignedCollectionText(const QString &name, const QString &text);
    static std::optional<QString> assignedStringValue(const QString &name, const QString &text);
    static std::optional<QString> dictionaryCollectionText(const QString &key, const QString &text);
    static std::optional<QString> dictionaryStringValue(const QString &key, const QString &text);
    static bool isInCommentedLine(qsizetype position, const QString &text);
    static std::optional<QString> balancedBracketText(qsizetype position, const QString &text);
    static std::optional<QString> inlineTableValue(const QString &key, const QString &table, const QString &text);
    static std::optional<QString> firstCapture(const QString &text, const QString &pattern);
    static std::optional<QString> packageDirTableRoot(const QString &text);
    static std::optional<QString> setupCfgPackageDir(const QString &text);
    static std::optional<QString> packageDirRootValue(const QString &value);
};
