// The services side's life and its package operations: the environment
// refresh (shared with the run orchestration), updates, search and details,
// installs, the environment set-up and the project's package sources.
#include "QuelboServicesController.h"
#include "QuelboServicesRequest.h"
#include "QuelboServicesRules.h"

#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboExecutionController.h"
#include "libs/platform/QuelboSettingsStore.h"

#include <QCoreApplication>
#include <QTimer>

QuelboServicesController::QuelboServicesController(QuelboWorkspaceModel &model, QuelboExecutionController &execution)
    : QObject(&model)
    , model_(model)
    , execution_(execution)
{
    // Registers this side with the model, which from then on reaches the Git status load, the
    // branch list and the package refresh through the operations interface.
    model_.setEnvironmentOperations(this);
}

QuelboHelperClient &QuelboServicesController::client() const { return model_.helperClient(); }
QUrl QuelboServicesController::projectURL() const { return model_.projectURL(); }

// Called while a request is being built, so the store is read on the main thread and the worker
// only receives the resulting value.
std::optional<QString> QuelboServicesController::customInterpreterPath() const
{
    return model_.projectStore().validatedCustomInterpreterPath();
}

void QuelboServicesController::publish() { model_.publish(); }

// The returned handler may be called from a worker thread. It touches nothing of the controller
// there: it only posts the text to the application's event loop, and the pointer is tested and
// used on the main thread.
QuelboHelperEnvironmentClient::ProgressHandler QuelboServicesController::environmentProgress()
{
    const QPointer<QuelboServicesController> self(this);
    return [self](const QString &text) {
        // The context is the application object rather than this controller, because the
        // controller may already be gone when a worker reports. Queued delivery also keeps the
        // progress lines in the order in which one worker sent them.
        QMetaObject::invokeMethod(
            qApp, [self, text] {
                if (self)
                    self->setEnvironmentStatus(text);
            },
            Qt::QueuedConnection);
    };
}

// The environment line belongs to the model's helper status, not to packages_, so
// environmentStatus() reads it back from the model.
void QuelboServicesController::setEnvironmentStatus(const QString &status)
{
    model_.helperStatus().setEnvironmentStatus(status);
}

// ---- Package environment -----------------------------------------------------------

QString QuelboServicesController::environmentStatus() const { return model_.helper().environmentStatus; }

// Drops the future on purpose: callers that must act after the refresh use
// refreshPackageEnvironment() and wait on it.
void QuelboServicesController::refreshPackages() { (void)refreshPackageEnvironment(); }

QFuture<void> QuelboServicesController::refreshPackageEnvironment()
{
    // One refresh serves the run orchestration and this side.
    return execution_.refreshPackageEnvironment();
}

void QuelboServicesController::updatePackage(const PythonPackage &package)
{
    // The versions are compared as text, without ordering: 1.2.0 with latest 1.2.0 stops here,
    // while 1.2.0 with latest 1.3.0 goes on. An unknown latest version also stops, as does an
    // install or update that is still running.
    if (!package.latestVersion || *package.latestVersion == package.version || packages_.updatingPackage)
        return;
    // The callbacks outlive this call, so they carry a copy of the name instead of the caller's
    // reference.
    const QString name = package.name;
    // The same field guards runPackageInstall(), so an update and an install exclude each other
    // until the answer arrives.
    packages_.updatingPackage = name;
    model_.helperStatus().setEnvironmentStatus(QStringLiteral("Updating ") + name + QStringLiteral("\u2026"));
    // The captures are evaluated here, on the main thread. The worker therefore sees the project,
    // interpreter and indexes as they were when the update was asked for, even if the project
    // changes meanwhile.
    request([name, project = projectURL(), custom = customInterpreterPath(),
             indexes = packageRepositories()](QuelboHelperClient &helper) {
        return helper.packages().upgradePackage(name, project, custom, indexes);
    }, [this, name](const QuelboHelperClient::Result<QString> &result) {
        // Released on success and failure alike, and before the refresh, so that a failed update
        // does not block the next one.
        packages_.updatingPackage.reset();
        setEnvironmentStatus(result ? name + QStringLiteral(" updated. Refreshing packages\u2026") : describe(result.error()));
        if (result)
            refreshPackages();
    });
}

// ---- Search and details ---------------------------------------------------------------

void QuelboServicesController::setPackageSearchText(const QString &text)
{
    // Only stores and shows the text; the search itself starts with searchPackages().
    packages_.packageSearchText = text;
    publish();
}

void QuelboServicesController::searchPackages()
{
    // The trimmed copy is what gets searched: " numpy " becomes "numpy", and a text of blanks
    // alone starts nothing. While a search runs, further calls are ignored rather than queued.
    const QString query = packages_.packageSearchText.trimmed();
    if (query.isEmpty() || packages_.searchingPackages)
        return;
    packages_.searchingPackages = true;
    packages_.packageSearchResults.clear();
    packages_.packageSearchResult.reset();
    // With the details gone, selectPackage() below does not take its early return when the first
    // hit is the package that was selected before.
    packages_.packageDetails.reset();
    // Without a selected name, finishPackageDetails() drops a details answer that is still on its
    // way from before the search.
    packages_.selectedPackageName.reset();
    packages_.packageSearchStatus = QStringLiteral("Searching PyPI\u2026");
    publish();
    // Read here because the work below runs on a pool thread and must not touch the model.
    const bool lookUp = model_.helper().helperAvailable;
    request([query, lookUp, project = projectURL(), custom = customInterpreterPath(),
             indexes = packageRepositories()](QuelboHelperClient &helper)
                -> QuelboHelperClient::Result<QList<PythonPackageSearchResult>> {
        auto found = helper.packages().searchPythonPackages(query, 30);
        // Only a successful but empty answer leads to the exact lookup; a failed search keeps its
        // error. If the lookup fails too, its error is not reported and the list stays empty,
        // which ends as "No PyPI packages found".
        if (found && found->isEmpty() && lookUp) {
            // The prefix index may lack a name the package index has.
            if (auto exact = helper.packages().lookUpPyPIPackage(query, project, custom, indexes))
                found->append(*exact);
        }
        return found;
    }, [this, query](const QuelboHelperClient::Result<QList<PythonPackageSearchResult>> &found) {
        if (!found) {
            // Both the result list and the details area show the error, as neither has anything
            // else to display.
            packages_.packageSearchStatus = describe(found.error());
            packages_.packageDetailsStatus = packages_.packageSearchStatus;
        } else {
            packages_.packageSearchResults = *found;
            if (!found->isEmpty()) {
                packages_.packageSearchResult = found->first();
                packages_.packageSearchStatus = QuelboServicesRules::packagesFoundStatus(found->size());
                // Cleared before selectPackage(), because that call publishes and the return skips
                // the publish at the end. Otherwise observers would still see a running search.
                packages_.searchingPackages = false;
                selectPackage(found->first().name, false);
                return;
            }
            // An empty answer is no error: the first line names the query that was used, the
            // second gives a hint in the details area.
            packages_.packageSearchResult.reset();
            packages_.packageSearchStatus = QStringLiteral("No PyPI packages found for ") + query + u'.';
            packages_.packageDetailsStatus = QStringLiteral("Try a different package name or prefix.");
        }
        packages_.searchingPackages = false;
        publish();
    });
}

// Shows the selection and its loading state at once, then asks for the details. preferInstalled
// asks for the copy in the project environment and also forces a reload of details already shown.
void QuelboServicesController::selectPackage(const QString &name, bool preferInstalled)
{
    const bool sameSelection = packages_.selectedPackageName
        && packages_.selectedPackageName->compare(name, Qt::CaseInsensitive) == 0;
    // Choosing "NumPy" while "numpy" is shown with its details does nothing. If the details are
    // missing, for example after a failed load, the same choice loads them again.
    if (!preferInstalled && sameSelection && packages_.packageDetails)
        return;
    packages_.selectedPackageName = name;
    // Stays empty when the name is not among the search results, as can happen for a package
    // chosen from the installed ones.
    packages_.packageSearchResult.reset();
    for (const auto &result : std::as_const(packages_.packageSearchResults)) {
        if (result.name.compare(name, Qt::CaseInsensitive) == 0) {
            packages_.packageSearchResult = result;
            break;
        }
    }
    packages_.packageDetails.reset();
    packages_.loadingPackageDetails = true;
    // Each selection takes a new number. If A gets 1 and B then gets 2, a late answer for A
    // arrives with 1 and is dropped, whatever order the answers come in.
    const quint64 token = ++packageDetailsRequest_;
    // This condition is narrower than the choice in loadPackageDetails(), which also reads from
    // the environment when the package turns out to be installed.
    packages_.packageDetailsStatus = preferInstalled && model_.helper().helperAvailable
        ? QStringLiteral("Reading ") + name + QStringLiteral(" from the project environment\u2026")
        : QStringLiteral("Loading ") + name + QStringLiteral(" package information\u2026");
    publish();
    loadPackageDetails(token, name, preferInstalled, false);
}

// Picks one of three sources: the project environment for an installed or preferred package, the
// Helper's index lookup for others, and plain PyPI metadata when no Helper is available. Each path
// ends in finishPackageDetails() with the token it was given.
void QuelboServicesController::loadPackageDetails(quint64 token, const QString &name, bool preferInstalled, bool retried)
{
    std::optional<PythonPackage> installed;
    for (const auto &package : model_.helper().pythonPackages) {
        if (package.name.compare(name, Qt::CaseInsensitive) == 0) {
            installed = package;
            break;
        }
    }
    const bool helperAvailable = model_.helper().helperAvailable;
    // Kept aside for finishPackageDetails(), which puts this latest version into the answer from
    // the environment.
    const std::optional<QString> installedLatest = installed ? installed->latestVersion : std::nullopt;
    // preferInstalled takes this path even if the package list does not contain the name, so a
    // list that is not yet loaded does not divert the request to the index.
    if (helperAvailable && (preferInstalled || installed)) {
        request([name, project = projectURL(), custom = customInterpreterPath()](QuelboHelperClient &helper) {
            return helper.packages().installedPackageDetails(name, project, custom);
        }, [this, token, name, preferInstalled, retried, installedLatest](
               const QuelboHelperClient::Result<PythonPackageSearchResult> &result) {
            // Only the first attempt can get here, since the repeat passes retried as true. A
            // second transient error is therefore shown like any other.
            if (!result && !retried && isTransientHelperError(result.error())) {
                // A Helper that was just starting gets one more try.
                const QPointer<QuelboServicesController> self(this);
                // The old token travels with the repeat, so a selection made during the 250 ms
                // still wins. The loading state stays on meanwhile, as nothing has been finished.
                QTimer::singleShot(250, this, [self, token, name, preferInstalled] {
                    if (self)
                        self->loadPackageDetails(token, name, preferInstalled, true);
                });
                return;
            }
            finishPackageDetails(token, result, installedLatest);
        });
        return;
    }
    // These answers come from the index itself, so no latest version from the package list is laid
    // over them.
    const auto finish = [this, token](const QuelboHelperClient::Result<PythonPackageSearchResult> &result) {
        finishPackageDetails(token, result, std::nullopt);
    };
    if (helperAvailable) {
        request([name, project = projectURL(), custom = customInterpreterPath(),
                 indexes = packageRepositories()](QuelboHelperClient &helper) {
            return helper.packages().lookUpPyPIPackage(name, project, custom, indexes);
        }, finish);
    } else {
        // Only the name is sent here: the project, its interpreter and its extra indexes play no
        // part without the Helper.
        request([name](QuelboHelperClient &helper) { return helper.packages().fetchPyPIMetadata(name); }, finish);
    }
}

void QuelboServicesController::finishPackageDetails(quint64 token,
                                                         const QuelboHelperClient::Result<PythonPackageSearchResult> &result,
                                                         const std::optional<QString> &installedLatest)
{
    // The answer to a selection that has been replaced is dropped whole: it
    // neither shows nor ends the newer selection's loading state.
    if (token != packageDetailsRequest_ || !packages_.selectedPackageName)
        return;
    // The selected name, not the one in the answer, is used to find the entry in the results
    // below.
    const QString name = *packages_.selectedPackageName;
    if (result) {
        PythonPackageSearchResult details = *result;
        // If the answer lacks a latest version but the package list knows 2.1, the details show
        // 2.1. An unknown one leaves the answer's own value in place.
        if (installedLatest)
            details.latestVersion = *installedLatest;
        packages_.packageDetails = details;
        // The fuller record replaces the matching search result, so the list, the chosen result
        // and the details agree. The loop stops at the first match.
        for (auto &entry : packages_.packageSearchResults) {
            if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
                entry = details;
                packages_.packageSearchResult = details;
                break;
            }
        }
        packages_.packageDetailsStatus.clear();
    } else {
        // The details stay empty, as selectPackage() cleared them, but the search result is kept,
        // so installSelectedPackage() can still use it.
        packages_.packageDetailsStatus = describe(result.error());
    }
    packages_.loadingPackageDetails = false;
    publish();
}

// ---- Installs -------------------------------------------------------------------------------

void QuelboServicesController::runPackageInstall(const QString &displayName, PackageInstall install,
                                                      std::function<void()> succeeded)
{
    // One install or update at a time; its outcome is the search side's line.
    if (packages_.updatingPackage)
        return;
    // Checked and set on the main thread without a step in between, so two calls cannot both get
    // past the guard.
    packages_.updatingPackage = displayName;
    packages_.packageSearchStatus = QStringLiteral("Installing ") + displayName + QStringLiteral("\u2026");
    publish();
    // install runs on a pool thread and must work only with its arguments and its own copies.
    // succeeded runs later on the main thread and may use the model.
    request([install, project = projectURL(), custom = customInterpreterPath(),
             indexes = packageRepositories()](QuelboHelperClient &helper) {
        return install(helper, project, custom, indexes);
    }, [this, displayName, succeeded](const QuelboHelperClient::Result<QString> &result) {
        if (result) {
            packages_.packageSearchStatus = displayName + QStringLiteral(" installed.");
            if (succeeded)
                succeeded();
        } else {
            packages_.packageSearchStatus = describe(result.error());
        }
        // Cleared only after succeeded has run, so a callback that tried to start another install
        // would be refused. The refresh follows once the new state has been published.
        packages_.updatingPackage.reset();
        publish();
        if (result)
            refreshPackages();
    });
}

// Uses the same Helper call as updatePackage(), but reports on the search line and does not
// compare versions first. The empty callback means there is nothing to record afterwards.
void QuelboServicesController::installPackage(const QString &name)
{
    runPackageInstall(name, [name](QuelboHelperClient &helper, const QUrl &project,
                                   const std::optional<QString> &custom, const QStringList &indexes) {
        return helper.packages().upgradePackage(name, project, custom, indexes);
    }, {});
}

void QuelboServicesController::installSelectedPackage()
{
    // The loaded details come first; the search result serves while they are loading or after they
    // failed. With neither, nothing is installed.
    const auto &chosen = packages_.packageDetails ? packages_.packageDetails : packages_.packageSearchResult;
    if (chosen)
        installPackage(chosen->name);
}

void QuelboServicesController::installPackageSource(const QString &source, const QString &displayName,
                                                         const std::optional<QUrl> &)
{
    // A local file needs no access grant here: folder access is bookkeeping only.
    runPackageInstall(displayName, [source](QuelboHelperClient &helper, const QUrl &project,
                                            const std::optional<QString> &custom, const QStringList &indexes) {
        return helper.packages().installPackageSource(source, project, custom, indexes);
    }, [this, displayName] {
        // Reached only after a successful install, so a failed one leaves the recorded package as
        // it was.
        auto &store = model_.projectStore();
        const QString trimmed = displayName.trimmed();
        // A name of blanks alone is stored as no name, not as an empty string.
        store.project.packageManagerState.lastInstalledPackageName =
            trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        store.project.packageManagerState.lastUsedHelper = true;
        store.save();
    });
}

// A returned text is the reason the input was refused. No text means only that the input was
// accepted: the install is still to run, and its outcome appears on the search line.
std::optional<QString> QuelboServicesController::installPackageFromVersionControl(const QString &repositoryURL,
                                                                                      const QString &revision)
{
    const auto install = QuelboServicesRules::versionControlInstall(repositoryURL, revision);
    if (!install)
        return install.error();
    installPackageSource(install->requirement, install->displayName, std::nullopt);
    return std::nullopt;
}

// ---- Environment set-up ------------------------------------------------------------------

bool QuelboServicesController::beginEnvironmentOperation(const QString &status)
{
    // Tested before the busy flag, so a missing Helper brings up its set-up.
    if (!model_.helper().helperAvailable) {
        model_.helperStatus().presentSetup();
        return false;
    }
    if (packages_.environmentPreparing)
        return false;
    // From here the caller owns the flag: each of its outcomes, failure included, has to clear it,
    // or later environment operations would be refused.
    packages_.environmentPreparing = true;
    setEnvironmentStatus(status);
    return true;
}

void QuelboServicesController::setInterpreterModeToHelperEnvironment()
{
    auto &store = model_.projectStore();
    store.project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment;
    // The mode goes into the project, while this mark that it was set explicitly goes into the
    // defaults; both are written here together.
    model_.defaults().setValue(QuelboProjectStore::interpreterModeExplicitDefaultsKey, true);
    store.save();
}

void QuelboServicesController::prepareProjectEnvironment()
{
    if (!beginEnvironmentOperation(QStringLiteral("Creating the project .venv and installing editor tools\u2026")))
        return;
    // The custom interpreter is deliberately absent from the request: nullopt is passed, whereas
    // installProjectDependencies() hands the custom path on.
    request([project = projectURL(), progress = environmentProgress()](QuelboHelperClient &helper) {
        return helper.environment().prepareProjectEnvironment(project, std::nullopt, progress);
    }, [this](const QuelboHelperClient::Result<QuelboHelperEnvironmentClient::ProjectEnvironment> &result) {
        if (!result) {
            packages_.environmentPreparing = false;
            setEnvironmentStatus(describe(result.error()));
            return;
        }
        // The mode is switched and saved before the refresh starts, and only after success, so a
        // failed set-up leaves the previous interpreter in use.
        setInterpreterModeToHelperEnvironment();
        // The busy flag is held until the refresh has finished, so no other environment operation
        // can start in between.
        QuelboFuture::whenFinished(refreshPackageEnvironment(), this, [this](const QFuture<void> &) {
            packages_.environmentPreparing = false;
            publish();
        });
    });
}

void QuelboServicesController::installProjectDependencies()
{
    if (!beginEnvironmentOperation(QStringLiteral("Installing declared project dependencies\u2026")))
        return;
    // Two blocking steps in one request: first the declared dependencies, then the environment
    // with its editor tools. A failure in the first returns its error and skips the second.
    request([project = projectURL(), custom = customInterpreterPath(), progress = environmentProgress()](
                QuelboHelperClient &helper) -> QuelboHelperClient::Result<void> {
        if (auto installed = helper.environment().installProjectDependencies(project, custom, progress); !installed)
            return std::unexpected(installed.error());
        if (auto prepared = helper.environment().prepareProjectEnvironment(project, custom, progress); !prepared)
            return std::unexpected(prepared.error());
        return {};
    }, [this](const QuelboHelperClient::Result<void> &result) {
        if (!result) {
            packages_.environmentPreparing = false;
            setEnvironmentStatus(describe(result.error()));
            return;
        }
        // A custom or Helper interpreter stays as chosen.
        if (model_.projectStore().project.interpreterMode == QuelboInterpreterMode::embedded)
            setInterpreterModeToHelperEnvironment();
        // The snapshot is looked at only after the refresh, not with the state from before the
        // install.
        QuelboFuture::whenFinished(refreshPackageEnvironment(), this, [this](const QFuture<void> &) {
            const auto &snapshot = model_.helper().projectNeedSnapshot;
            // The message needs proof that nothing is missing: without a snapshot or a dependency
            // status, or with one dependency still listed, it is left out and the operation ends
            // quietly.
            if (snapshot && snapshot->dependencyStatus && snapshot->dependencyStatus->missingDependencies.isEmpty()) {
                model_.runModel().showMessage(QStringLiteral("Project dependencies installed. Run the file again."));
            }
            packages_.environmentPreparing = false;
            publish();
        });
    });
}

// Unlike the two operations above, this leaves the interpreter mode as it is and installs into the
// environment of the current one. The text pair in a successful answer is not used; the refresh
// brings the new state.
void QuelboServicesController::installProjectTool(const QString &package, const QString &displayName)
{
    if (!beginEnvironmentOperation(QStringLiteral("Installing ") + displayName + QStringLiteral("\u2026")))
        return;
    request([package, project = projectURL(), custom = customInterpreterPath(), progress = environmentProgress()](
                QuelboHelperClient &helper) { return helper.environment().installPackage(package, project, custom, progress); },
            [this](const QuelboHelperClient::Result<std::pair<QString, QString>> &result) {
                if (!result) {
                    packages_.environmentPreparing = false;
                    setEnvironmentStatus(describe(result.error()));
                    return;
                }
                // As above, the operation counts as running until the refresh is over.
                QuelboFuture::whenFinished(refreshPackageEnvironment(), this, [this](const QFuture<void> &) {
                    packages_.environmentPreparing = false;
                    publish();
                });
            });
}

// ---- Package sources ------------------------------------------------------------------------

QStringList QuelboServicesController::packageRepositories() const
{
    // Returned by value, so a request keeps its own list while the project's sources are edited.
    return model_.projectStore().project.packageManagerState.additionalIndexURLs;
}

// Returns the reason for a refusal, or nothing once the source is stored.
std::optional<QString> QuelboServicesController::addPackageRepository(const QString &text)
{
    auto &store = model_.projectStore();
    // A reference into the project, so the assignment below changes the project itself.
    auto &urls = store.project.packageManagerState.additionalIndexURLs;
    // The existing list is passed along so that the rules can judge the new text against it. A
    // refusal returns before anything is changed or saved.
    const auto normalized = QuelboServicesRules::normalizedPackageRepository(text, urls);
    if (!normalized)
        return normalized.error();
    // The new address is appended in place first, then the sorted list replaces the whole, so
    // requests receive the indexes in sorted order.
    urls = QuelboServicesRules::sortedPackageRepositories(urls << *normalized);
    store.save();
    publish();
    return std::nullopt;
}

void QuelboServicesController::removePackageRepository(const QString &url)
{
    auto &store = model_.projectStore();
    // Removes entries with exactly this text, so the caller must pass the address as it is stored.
    // One that differs only in case matches nothing and the list stays as it was.
    store.project.packageManagerState.additionalIndexURLs.removeAll(url);
    store.save();
    publish();
}
