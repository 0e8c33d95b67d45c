#pragma once

#include "QuelboPackagesSurfaceContent.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What the details pane of the packages tool shows for the package in
// focus, decided from the packages state alone: which of its three states
// it is in, the action at the end of its header, the information rows, the
// links and which of them may be opened, the pip failure it repeats and its
// context menu. No widgets here.
namespace QuelboPackageDetailsContent {
using PythonPackage = QuelboHelperWire::PythonPackage;
using PythonPackageSearchResult = QuelboHelperWire::PythonPackageSearchResult;
using MenuItem = QuelboPackagesSurfaceContent::MenuItem;

// A running fetch wins over a record still held from before.
enum class PaneState { loading, empty, details };
PaneState paneState(bool loadingDetails, bool hasDetails);

// The control at the trailing end of the header, decided from the installed
// record of the shown name (any letter case) and its own two versions.
struct HeaderAction {
    enum class Kind {
        install,   // not installed
        update,    // installed with a newer version reported
        installed, // installed and current: a label, not a button
        working,   // pip is installing or updating this very package
    };
    Kind kind;
    QString title;
    bool enabled = true;
    std::optional<PythonPackage> package; // update: the installed record to update

    bool operator==(const HeaderAction &) const = default;
};
HeaderAction headerAction(const QString &name, const QList<PythonPackage> &pythonPackages,
                          const std::optional<QString> &updatingPackage);

QString latestLine(const PythonPackageSearchResult &details);
bool showsSummary(const PythonPackageSearchResult &details);
// The description is left out when it only repeats the summary.
bool showsDescription(const PythonPackageSearchResult &details);

// One line of "Package information": present values show even when empty.
struct InfoRow {
    QString label;
    QString value;

    bool operator==(const InfoRow &) const = default;
};
QList<InfoRow> infoRows(const PythonPackageSearchResult &details);

// The package's page on the index first, then the record's own links in
// order. Only web addresses are opened; anything else is shown as text.
struct Link {
    QString title;
    QUrl url;
    bool openable = false;

    bool operator==(const Link &) const = default;
};
QList<Link> links(const PythonPackageSearchResult &details);
bool isOpenable(const QUrl &url);

// pip's reason when the last install or update of this package failed.
struct Failure {
    QString heading;
    QString reason;
    // All pip said, when it said more than the reason.
    QString output;

    bool operator==(const Failure &) const = default;
};
std::optional<Failure> failure(const QString &name, const std::optional<QString> &failedName, const QString &reason,
                               bool wasUpdate, const QString &output = {});

// The menu of the details: install or update (never changing the
// selection), then open on the index and copy the name.
QList<MenuItem> menu(const PythonPackageSearchResult &details, const QList<PythonPackage> &pythonPackages,
                     const std::optional<QString> &updatingPackage);
} // namespace QuelboPackageDetailsContent
