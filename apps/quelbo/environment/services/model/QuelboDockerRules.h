#pragma once

#include "QuelboServicesSurfaceState.h"

#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "libs/helper_protocol/QuelboHelperDockerTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// The Docker views' decisions that need no widget: which body the section
// shows, the texts of its header and context bar, the rows and menus of
// the Docker tree with their enabling, and what the detail pane shows.
namespace QuelboDockerRules {

using Lists = QuelboCloudController::DockerLists;
using QuelboHelperWire::DockerContainer;
using QuelboHelperWire::DockerImage;
using QuelboHelperWire::DockerNetwork;
using QuelboHelperWire::DockerVolume;

// ---- The Docker section ---------------------------------------------------------------
enum class Body { connecting, failure, detail };
bool hasNoResources(const Lists &lists);
// A refresh over nothing shows the connecting state; an error over nothing
// the failure; anything loaded keeps the detail, errors or not.
Body body(bool refreshing, bool hasError, bool noResources);
// Whether an error text means Docker is not installed (offers the download).
bool isDockerMissing(const QString &message);
// The header's refresh: not while a refresh or a container action runs.
bool canRefresh(const QuelboCloudController::DockerState &docker);
// "Launch Docker": not while launching or refreshing, and not while the
// engine answers, when there is nothing to launch.
bool canLaunch(bool launching, bool refreshing, bool connected = false);
bool isConnected(const QuelboCloudController::DockerState &docker);
// With a client and no engine answering, how to start the engine; the
// client's own text stays as it is, above this.
std::optional<QString> engineStartHint(const QString &message);
// A launch refused where the client is there: its words before the hint.
QString nothingToLaunchText();
QString contextText(const QuelboCloudController::DockerState &docker);
std::optional<QString> engineText(const QuelboCloudController::DockerState &docker);
// Docker's public download page for Docker Desktop.
QString dockerDesktopDownloadAddress();
// The launch's two outcomes as the section reports them.
QString dockerDesktopStartingText();
QString dockerDesktopMissingText();

// ---- The Docker tree -------------------------------------------------------------------
QList<QuelboDockerGroup> allGroups();
QString groupTitle(QuelboDockerGroup group);
QString groupSymbol(QuelboDockerGroup group);
qsizetype groupCount(QuelboDockerGroup group, const Lists &lists);

// "running" in any letter case.
bool isRunning(const QString &state);
// What can be done to a container follows the engine's state: a paused
// one cannot be started, only unpaused or stopped.
enum class ContainerState { stopped, running, paused };
ContainerState containerState(const QString &state);
using Operation = QuelboHelperWire::DockerContainerOperation;
QList<Operation> containerOperations(ContainerState state);
// The repository (or the short ID for "<none>"), then ":" and the tag unless it is "<none>".
QString imageTitle(const DockerImage &image);

// One row of the tree as it is drawn and what clicking it selects.
struct Row {
    QString symbol;
    QString title;
    QString subtitle;
    bool running = false;
    QuelboDockerSelection selection;
    QString copyValue; // what its copy item writes
    ContainerState state = ContainerState::stopped;
    bool operator==(const Row &) const = default;
};
Row row(const DockerContainer &container);
Row row(const DockerImage &image);
Row row(const DockerNetwork &network);
Row row(const DockerVolume &volume);
// The rows of one group, in the model's order.
QList<Row> rows(QuelboDockerGroup group, const Lists &lists);

// One item of a context menu of the tree; a separator has no action.
struct MenuItem {
    enum class Action { separator, start, stop, restart, unpause, showDetails, copy, refresh, toggleGroup, openDockerDesktop };
    Action action = Action::separator;
    QString title;
    QString symbol;
    bool enabled = true;
    bool operator==(const MenuItem &) const = default;
};
// Container actions and "Refresh Docker" wait while an action or a refresh runs.
bool isBusy(const QuelboCloudController::DockerState &docker);
QList<MenuItem> rootMenu(bool launching, bool busy, bool connected = false);
QList<MenuItem> groupMenu(QuelboDockerGroup group, bool expanded, bool busy);
// A container's menu; the other kinds pass no container.
QList<MenuItem> resourceMenu(QuelboDockerSelection::Kind kind, ContainerState state, bool busy);

// ---- The detail pane -----------------------------------------------------------------
// The record the selection names, looked up in the lists as they are now;
// none (the dashboard) for the overview or a record that is gone.
using Detail = std::variant<std::monostate, DockerContainer, DockerImage, DockerNetwork, DockerVolume>;
Detail detailFor(const QuelboDockerSelection &selection, const Lists &lists);

// The dashboard's tiles: caption and count.
QList<QPair<QString, qsizetype>> dashboardCounts(const Lists &lists);
// Whether items of these widths fit in one row with this spacing.
bool fitsInRow(qreal available, const QList<qreal> &widths, qreal spacing);

// A detail card: a title, a subtitle, a symbol and labelled values.
struct DetailRow {
    QString label;
    QString value;
    bool monospaced = false;
    bool operator==(const DetailRow &) const = default;
};
struct ResourceCard {
    QString title;
    QString subtitle;
    QString symbol;
    QList<DetailRow> rows;
    bool operator==(const ResourceCard &) const = default;
};
// The generic card's rows: an empty value shows "—"; a label with "ID" is monospaced.
QList<DetailRow> genericRows(const QList<QPair<QString, QString>> &pairs);
ResourceCard imageCard(const DockerImage &image);
ResourceCard networkCard(const DockerNetwork &network);
ResourceCard volumeCard(const DockerVolume &volume);
// The container's information card: only its ID is monospaced, empty values stay blank.
QList<DetailRow> containerRows(const DockerContainer &container);
// The first letter of each word upper-case, the rest lower-case.
QString capitalizedWords(const QString &text);

// Narrow details (the window's side column) stack what stands side by side
// when there is room: a row's label over its value, a container's buttons
// under its name.
bool stacksDetailRows(int cardWidth);
bool stacksContainerActions(int pageWidth);

// A details title in at most `maxLines` lines no wider than `width`, as
// `advance` measures a text: each line breaks after a space, hyphen,
// underscore, dot or slash in its second half, else inside the word, so a
// long name keeps full lines instead of one word-part to a line; what still
// does not fit ends the last line with an ellipsis.
QStringList titleLines(const QString &title, qreal width, int maxLines, const std::function<qreal(const QString &)> &advance);

// The container detail's buttons.
struct ContainerButtons {
    QList<Operation> operations; // in the order they are shown; the first of start and unpause is the default
    bool enabled = true;
    bool showsProgress = false;  // an action on this container runs
    QString refusal;             // why the last action on this container failed, whole
    bool operator==(const ContainerButtons &) const = default;
};
// The buttons wait while any container action or a refresh runs, as the
// tree's menus do, so a click is never silently dropped.
ContainerButtons containerButtons(const DockerContainer &container, const QuelboCloudController::DockerState &docker);

} // namespace QuelboDockerRules
