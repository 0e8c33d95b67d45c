#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperPipTypes.h"

#include <QFuture>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

// The package requests of the Helper client: pip in the project environment
// (every call one Helper operation, "v1/pip/start", with its output read as
// it comes), the package index's metadata, and the name search.
class QuelboHelperPackageClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using PythonPackage = QuelboHelperWire::PythonPackage;
    using PythonPackageLink = QuelboHelperWire::PythonPackageLink;
    using PythonPackageSearchResult = QuelboHelperWire::PythonPackageSearchResult;

    // What one pip call ended with: its exit status and all it said, its
    // warnings and its answer in the order they came.
    struct PipResult {
        int exitStatus = -1;
        QByteArray output;
    };
    // Each piece of pip's output as it arrives, on the calling thread.
    using OutputHandler = std::function<void(const QString &)>;

    // How long a pip call may take before it is stopped.
    static constexpr std::chrono::milliseconds pipDeadline{60'000};
    static constexpr std::chrono::milliseconds pipInstallDeadline{1'800'000}; // a package install

    // --- pip ------------------------------------------------------------------
    // `python -m pip <arguments>` with the project's interpreter (the custom
    // one when given) in the project folder, through the Helper; blocks, so a
    // worker calls it. The arguments reach pip as they are: no shell reads them.
    Result<PipResult> runPip(const QUrl &projectURL, const std::optional<QString> &customInterpreterPath,
                             const QStringList &arguments, std::chrono::milliseconds deadline,
                             const OutputHandler &onOutput = {}) const;
    Result<QList<PythonPackage>> listInstalledPackages(const QUrl &projectURL, bool includeLatestVersions,
                                                       const std::optional<QString> &customInterpreterPath) const;
    // The newest version of each installed package the indexes offer above
    // the installed one (pip's outdated listing over the index and every
    // added source), by lower-cased name. Asks the network, so it is never
    // waited on before the installed list is shown; an index that does not
    // answer ends it within outdatedDeadline.
    static constexpr std::chrono::milliseconds outdatedDeadline{30'000};
    Result<QHash<QString, QString>> latestVersions(const QUrl &projectURL,
                                                   const std::optional<QString> &customInterpreterPath,
                                                   const QList<QString> &additionalIndexURLs) const;
    // The latest versions in an outdated listing's output (pip's warnings
    // and the JSON line merged), or why the indexes could not be asked.
    static std::expected<QHash<QString, QString>, QString> decodeOutdatedListing(const QByteArray &output, int exitStatus);
    Result<QString> upgradePackage(const QString &name, const QUrl &projectURL,
                                   const std::optional<QString> &customInterpreterPath,
                                   const QList<QString> &additionalIndexURLs) const;
    Result<QString> installPackageSource(const QString &source, const QUrl &projectURL,
                                         const std::optional<QString> &customInterpreterPath,
                                         const QList<QString> &additionalIndexURLs) const;
    Result<PythonPackageSearchResult> installedPackageDetails(const QString &name, const QUrl &projectURL,
                                                              const std::optional<QString> &customInterpreterPath) const;
    // The details in pip's "show" output; only http(s) links are kept.
    static PythonPackageSearchResult parsePipShowOutput(const QString &output, const QString &requestedName,
                                                        const QUrl &packageIndexURL);
    // The URL when pip may be given it as an extra index: plain http(s),
    // with a host and no user information.
    static std::optional<QString> extraIndexURLArgument(const QString &url);
    // "--extra-index-url", "<url>" for each acceptable URL, in order.
    static QStringList extraIndexArguments(const QList<QString> &additionalIndexURLs);

    // --- Package index ----------------------------------------------------------
    // The package index ("https://pypi.org/" unless set otherwise) and the
    // time-out of its metadata requests.
    QUrl packageIndexURL() const;
    void setPackageIndexURL(const QUrl &url, int timeoutMilliseconds = 30000);
    // The index's metadata of a package. Returns at once; the answer comes
    // through the calling thread's event loop (the main thread's).
    QFuture<Result<PythonPackageSearchResult>> fetchPyPIMetadata(const QString &name) const;
    // What pip's index knows of a package: pip's spelling of its name and
    // its latest version.
    struct PyPIPackageVersion {
        QString name;
        QString version;
    };
    // Asks pip in the project environment; blocks, so a worker calls it.
    Result<PyPIPackageVersion> lookUpPyPIVersion(const QString &name, const QUrl &projectURL,
                                                 const std::optional<QString> &customInterpreterPath,
                                                 const QList<QString> &additionalIndexURLs) const;
    // The index's metadata of a package pip found, or pip's name and version
    // alone when the index has none. Returns at once, like fetchPyPIMetadata.
    QFuture<Result<PythonPackageSearchResult>> pyPIPackageDetails(const PyPIPackageVersion &found) const;
    static PythonPackageSearchResult packageSearchResult(const QuelboHelperWire::PyPIPackageInfo &info,
                                                         const QUrl &packageIndexURL);
    // Package names beginning with the query, from the process-wide name index,
    // as placeholder results linking to each package's page.
    Result<QList<PythonPackageSearchResult>> searchPythonPackages(const QString &query, int limit) const;

private:
    // "pip <command> <name> <options>" on a package the user named; a name
    // that is no package name is refused with `refusal` before anything
    // runs. pip's output, or that output as the failure when pip failed.
    Result<QString> runPipOnPackage(const QString &name, const QString &refusal, const QUrl &projectURL,
                                    const std::optional<QString> &customInterpreterPath, const QStringList &command,
                                    const QStringList &options, std::chrono::milliseconds deadline) const;
    Result<QList<PythonPackage>> listInstalledPackagesOnce(const QUrl &projectURL, bool includeLatestVersions,
                                                           const std::optional<QString> &customInterpreterPath) const;

    mutable std::mutex packageIndexLock_;
    QUrl packageIndexURL_{QStringLiteral("https://pypi.org/")};
    int packageIndexTimeoutMilliseconds_ = 30000;
};
