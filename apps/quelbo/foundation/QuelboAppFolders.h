#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

enum class QuelboAppFoldersErrorKind { createFolderFailed, removeFailed, listFailed, copyFailed, writeFailed, readFailed };

// A file-system failure of the layout: what failed, where, and the system's words.
struct QuelboAppFoldersError {
    QuelboAppFoldersErrorKind kind;
    QString path;
    QString reason;
};

QString appFoldersErrorMessage(const QuelboAppFoldersError &error);

// The application's on-disk layout under Application Support and the user's
// Documents folder, the project package folder and the MCP state file. Never
// instantiated; the URL fields are written on the main thread at launch (and,
// for the project package folder, at project activation) and only read after.
class QuelboAppFolders {
public:
    QuelboAppFolders() = delete;

    static inline const QString appSupportFolderName = QStringLiteral("ZeveroRode");

    static std::optional<QUrl> appSupportFolderURL;
    static std::optional<QUrl> aceFolderURL;
    static std::optional<QUrl> bookmarkFolderURL;
    static std::optional<QUrl> projectsFolderURL;
    static std::optional<QUrl> mcpStateFileURL;
    static std::optional<QUrl> userSitePackagesURL;
    static std::optional<QUrl> examplesFolderURL;
    static std::optional<QUrl> projectPackageFolderURL;
    static std::optional<QUrl> projectSitePackagesURL;
    // The starter project folders the last set-up installed or found in place.
    static QList<QUrl> starterProjectURLs;

    // Application Support layout.
    static std::expected<void, QuelboAppFoldersError> setupAppSupportFolders();
    static std::expected<void, QuelboAppFoldersError> mergeResourceExamples(const QUrl &source, const QUrl &destination);
    static std::optional<QUrl> newDocumentResourceURL();
    static std::optional<QUrl> documentsFolderURL();
    // "Quelbo Projects" in the user's documents: the starter projects and the
    // place proposed for new ones, where a file manager and backups find them
    // (never inside the application's own state). None without documents.
    static std::optional<QUrl> userProjectsFolderURL();
    static std::expected<void, QuelboAppFoldersError> installStarterProjects();
    static std::expected<void, QuelboAppFoldersError> installMissingStarterTests(const QUrl &project, const QUrl &userCopy);
    static std::expected<void, QuelboAppFoldersError> copyMissingItems(const QUrl &source, const QUrl &destination);
    static std::optional<QUrl> sampleFileURL();
    static std::optional<QUrl> appSupportFileURL(const QString &name);

    // Project package folder and site-packages lookup.
    static std::expected<QUrl, QuelboAppFoldersError> setProjectPackageFolder(const QUrl &folder);
    static std::optional<QUrl> sitePackagesURL(bool includingProject);
    static std::optional<QUrl> projectVenvSitePackagesURL();
    static void configureProjectPackageFolder();
    static std::expected<QUrl, QuelboAppFoldersError> activateProjectPackageFolder(const QUrl &folder);
    // <folder>/.quelbo-packages/site-packages, where packages installed for
    // the project go; made only when a package is installed there.
    static QString projectSitePackagesPath(const QString &folder);

    // MCP state file; the single writer.
    static void writeMCPState(const std::optional<QUrl> &projectURL, const std::optional<QUrl> &selectedFileURL);

    // Clears every URL field, as at a fresh launch.
    static void resetState();

    // Recursive copy of a file or a whole folder (hidden items included).
    static std::expected<void, QuelboAppFoldersError> copyItem(const QString &source, const QString &destination);

    // The reference text an unmodified "06_AI_Neural_Network" manifest still holds.
    static QString neuralNetworkReferenceManifest();

private:
    static std::expected<QList<QUrl>, QuelboAppFoldersError> resourceStarterProjects(const QUrl &folder);
    static std::expected<void, QuelboAppFoldersError> refreshStarterManifest(const QUrl &project, const QUrl &userCopy);
};
