/*
 * Decides what the Docker section, its tree, menus and detail pane show, working each answer out
 * from the state, lists or text passed in. Nothing is remembered between calls except constant
 * strings and patterns. The row() overloads give every record a selection made of a kind and an
 * identifier, and detailFor() finds the record again from that pair, so both sides must use the
 * same key for a kind. Container state text is reduced to a ContainerState first, and
 * containerOperations() then serves both the resource menu and the container buttons, which keeps
 * the two offering the same actions.
 */
#include "QuelboDockerRules.h"

#include <QRegularExpression>

namespace QuelboDockerRules {

namespace {
// Docker prints this in place of a missing repository or tag; imageTitle() tests both fields for
// it.
const QString kNone = QStringLiteral("<none>");

// A separator is simply a default-constructed MenuItem, so changing that type's defaults changes
// what menus receive here.
MenuItem separator() { return {}; }

// Shared by the root, group and resource menus, so Refresh is disabled under the same condition in
// each of them.
MenuItem refreshItem(bool busy)
{
    return {MenuItem::Action::refresh, QStringLiteral("Refresh Docker"), QStringLiteral("arrow.clockwise"), !busy};
}

// Linear search that returns a copy, so the result does not depend on the list staying alive. When
// two records share a key the earlier one wins.
template <class Record, class Key>
std::optional<Record> firstMatching(const QList<Record> &records, const QString &identifier, Key key)
{
    for (const Record &record : records)
        if (key(record) == identifier)
            return record;
    return std::nullopt;
}
} // namespace

// ---- The Docker section ---------------------------------------------------------------

bool hasNoResources(const Lists &lists)
{
    return lists.containers.isEmpty() && lists.images.isEmpty() && lists.networks.isEmpty() && lists.volumes.isEmpty();
}

// Connecting and failure take over only while nothing is listed; with resources at hand, a refresh
// or an error leaves the detail in place. Refreshing is tested first, so a retry after a failure
// shows connecting and not the old error. An engine that answers with empty lists falls through to
// detail.
Body body(bool refreshing, bool hasError, bool noResources)
{
    if (refreshing && noResources)
        return Body::connecting;
    if (hasError && noResources)
        return Body::failure;
    return Body::detail;
}

// Works from the wording of the message alone. The message is lower-cased before the search, so a
// phrase added to the list must be written in lower case or it will never match.
bool isDockerMissing(const QString &message)
{
    const QString lower = message.toLower();
    for (const char *needle : {"docker cli was not found", "install docker desktop", "docker desktop is not installed"})
        if (lower.contains(QLatin1String(needle)))
            return true;
    return false;
}

// The exact opposite of isBusy(); a new kind of running work has to be taken into account in both.
bool canRefresh(const QuelboCloudController::DockerState &docker)
{
    return !docker.refreshing && !docker.extra.operationContainerID;
}

bool canLaunch(bool launching, bool refreshing, bool connected) { return !launching && !refreshing && !connected; }

// Both tests are needed: a status held together with an error does not count as connected.
bool isConnected(const QuelboCloudController::DockerState &docker) { return docker.status.has_value() && !docker.error; }

// Gives advice only for a message saying that the daemon cannot be reached; any other error
// returns nothing. The advice depends on the address in the message: a system socket, a per-user
// socket, or some other engine for which no start command can be named.
std::optional<QString> engineStartHint(const QString &message)
{
    const QString lower = message.toLower();
    if (!lower.contains(QLatin1String("cannot connect to the docker daemon")) && !lower.contains(QLatin1String("is the docker daemon running")))
        return std::nullopt;
    // The client names the address it tried; the hint is for that engine.
    static const QRegularExpression address(QStringLiteral("daemon at ((?:unix|tcp|ssh|npipe)://\\S+?)\\.?(?:\\s|$)"));
    const QString endpoint = address.match(message).captured(1);
    static const QRegularExpression rootless(QStringLiteral("^unix:///run/user/\\d+/docker\\.sock$"));
    const auto hint = [](const QString &command) {
        return QStringLiteral("The Docker engine is not running. Start it with \u201C") + command
            + QStringLiteral("\u201D in a terminal, then choose Check Again.");
    };
    // A message that names no address is treated like the default system socket.
    if (endpoint.isEmpty() || endpoint == QLatin1String("unix:///var/run/docker.sock") || endpoint == QLatin1String("unix:///run/docker.sock"))
        return hint(QStringLiteral("sudo systemctl start docker"));
    if (rootless.match(endpoint).hasMatch())
        return hint(QStringLiteral("systemctl --user start docker"));
    // A tcp, ssh or unusual socket address can belong to an engine on another machine or under
    // another manager, so the text names the address instead of a command.
    return QStringLiteral("No Docker engine answers at ") + endpoint
        + QStringLiteral(", the address DOCKER_HOST or the current context names. Start the engine that serves it, "
                         "or point DOCKER_HOST at one that runs, then choose Check Again.");
}

QString nothingToLaunchText() { return QStringLiteral("Docker Desktop is not installed, so there is nothing to launch."); }

QString contextText(const QuelboCloudController::DockerState &docker)
{
    if (docker.status && !docker.status->context.isEmpty())
        return QStringLiteral("Context: ") + docker.status->context
            + (docker.status->endpoint.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + docker.status->endpoint);
    return QStringLiteral("Docker context unavailable");
}

// Looks at the status alone and not at the error, unlike isConnected(), so a version can still be
// shown beside an error.
std::optional<QString> engineText(const QuelboCloudController::DockerState &docker)
{
    if (!docker.status)
        return std::nullopt;
    return QStringLiteral("Engine ") + docker.status->serverVersion;
}

QString dockerDesktopDownloadAddress() { return QStringLiteral("https://www.docker.com/products/docker-desktop/"); }
QString dockerDesktopStartingText() { return QStringLiteral("Docker Desktop is starting\u2026"); }
QString dockerDesktopMissingText() { return QStringLiteral("Docker Desktop is not installed."); }

// ---- The Docker tree -------------------------------------------------------------------

QList<QuelboDockerGroup> allGroups()
{
    // dashboardCounts() takes its order from this list.
    return {QuelboDockerGroup::containers, QuelboDockerGroup::images, QuelboDockerGroup::networks, QuelboDockerGroup::volumes};
}

QString groupTitle(QuelboDockerGroup group)
{
    switch (group) {
    case QuelboDockerGroup::containers:
        return QStringLiteral("Containers");
    case QuelboDockerGroup::images:
        return QStringLiteral("Images");
    case QuelboDockerGroup::networks:
        return QStringLiteral("Networks");
    case QuelboDockerGroup::volumes:
        return QStringLiteral("Volumes");
    }
    // Reached only by a value outside the enumerators. The group switches have no default case,
    // which lets the compiler warn when a new group is not handled.
    return {};
}

QString groupSymbol(QuelboDockerGroup group)
{
    switch (group) {
    case QuelboDockerGroup::containers:
        return QStringLiteral("square.grid.2x2");
    case QuelboDockerGroup::images:
        return QStringLiteral("circle.grid.2x2");
    case QuelboDockerGroup::networks:
        return QStringLiteral("point.3.connected.trianglepath.dotted");
    case QuelboDockerGroup::volumes:
        return QStringLiteral("cylinder");
    }
    return {};
}

qsizetype groupCount(QuelboDockerGroup group, const Lists &lists)
{
    switch (group) {
    case QuelboDockerGroup::containers:
        return lists.containers.size();
    case QuelboDockerGroup::images:
        return lists.images.size();
    case QuelboDockerGroup::networks:
        return lists.networks.size();
    case QuelboDockerGroup::volumes:
        return lists.volumes.size();
    }
    return 0;
}

bool isRunning(const QString &state) { return state.compare(QLatin1String("running"), Qt::CaseInsensitive) == 0; }

// Whatever is neither running nor paused counts as stopped: "exited", "created", an empty string
// or an unfamiliar word all lead to Start as the one operation.
ContainerState containerState(const QString &state)
{
    if (isRunning(state))
        return ContainerState::running;
    if (state.compare(QLatin1String("paused"), Qt::CaseInsensitive) == 0)
        return ContainerState::paused;
    return ContainerState::stopped;
}

// The order of this list is the order in which resourceMenu() adds its items. A paused container
// gets Unpause in place of Start, since Docker does not start a paused container.
QList<Operation> containerOperations(ContainerState state)
{
    switch (state) {
    case ContainerState::running:
        return {Operation::stop, Operation::restart};
    case ContainerState::paused:
        return {Operation::unpause, Operation::stop};
    case ContainerState::stopped:
        break;
    }
    return {Operation::start};
}

// "nginx" with tag "latest" gives "nginx:latest". Without a repository the title is the first 12
// characters of the ID after its "sha256:" prefix, and without a tag the colon is left out too.
QString imageTitle(const DockerImage &image)
{
    QString base = image.repository;
    if (image.repository == kNone) {
        // remove() edits the string in place, so it works on a copy of the ID.
        QString identifier = image.imageID;
        base = identifier.remove(QStringLiteral("sha256:")).left(12);
    }
    return image.tag == kNone ? base : base + u':' + image.tag;
}

// The row overloads fill Row by position, so reordering its fields affects all four. Only this one
// passes a ContainerState; the others leave that field at its default.
Row row(const DockerContainer &container)
{
    using K = QuelboDockerSelection::Kind;
    return {QStringLiteral("shippingbox"), container.name, container.image, isRunning(container.state),
            {K::container, container.id}, container.id, containerState(container.state)};
}

// The selection uses identity() while the last value is the plain image ID, because several tags
// can share one image ID and would otherwise select the same record.
Row row(const DockerImage &image)
{
    using K = QuelboDockerSelection::Kind;
    return {QStringLiteral("circle"), imageTitle(image), image.size, false, {K::image, image.identity()}, image.imageID};
}

Row row(const DockerNetwork &network)
{
    using K = QuelboDockerSelection::Kind;
    return {QStringLiteral("point.3.connected.trianglepath.dotted"), network.name, network.driver, false,
            {K::network, network.networkID}, network.networkID};
}

// Docker identifies a volume by its name, so the name is title, selection key and last value at
// once.
Row row(const DockerVolume &volume)
{
    using K = QuelboDockerSelection::Kind;
    return {QStringLiteral("cylinder"), volume.name, volume.driver, false, {K::volume, volume.name}, volume.name};
}

QList<Row> rows(QuelboDockerGroup group, const Lists &lists)
{
    QList<Row> out;
    // The record type picks the matching row() overload, so a new kind of record needs its own
    // overload before it can be added here.
    const auto add = [&out](const auto &records) {
        for (const auto &record : records)
            out.append(row(record));
    };
    switch (group) {
    case QuelboDockerGroup::containers:
        add(lists.containers);
        break;
    case QuelboDockerGroup::images:
        add(lists.images);
        break;
    case QuelboDockerGroup::networks:
        add(lists.networks);
        break;
    case QuelboDockerGroup::volumes:
        add(lists.volumes);
        break;
    }
    return out;
}

// An action on one container makes the whole engine busy, so the buttons of every other container
// are disabled until it ends.
bool isBusy(const QuelboCloudController::DockerState &docker)
{
    return docker.refreshing || docker.extra.operationContainerID.has_value();
}

QList<MenuItem> rootMenu(bool launching, bool busy, bool connected)
{
    return {{MenuItem::Action::openDockerDesktop, QStringLiteral("Open Docker Desktop"), QStringLiteral("shippingbox.fill"),
             !launching && !connected},
            refreshItem(busy)};
}

// The group is unnamed because the menu is the same for all groups. Expanding stays enabled while
// busy, as it only changes the view.
QList<MenuItem> groupMenu(QuelboDockerGroup, bool expanded, bool busy)
{
    return {{MenuItem::Action::toggleGroup, expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"),
             expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), true},
            refreshItem(busy)};
}

// The state matters only for a container. A running one, for example, gives Stop, Restart,
// separator, Show Details, Copy Container ID, separator, Refresh.
QList<MenuItem> resourceMenu(QuelboDockerSelection::Kind kind, ContainerState state, bool busy)
{
    using A = MenuItem::Action;
    using K = QuelboDockerSelection::Kind;
    QList<MenuItem> items;
    QString copyTitle;
    switch (kind) {
    case K::container:
        for (Operation operation : containerOperations(state)) {
            switch (operation) {
            case Operation::start:
                items << MenuItem{A::start, QStringLiteral("Start Container"), QStringLiteral("play.fill"), !busy};
                break;
            case Operation::stop:
                items << MenuItem{A::stop, QStringLiteral("Stop Container"), QStringLiteral("stop.fill"), !busy};
                break;
            case Operation::restart:
                items << MenuItem{A::restart, QStringLiteral("Restart Container"), QStringLiteral("arrow.clockwise"), !busy};
                break;
            case Operation::unpause:
                items << MenuItem{A::unpause, QStringLiteral("Unpause Container"), QStringLiteral("play.fill"), !busy};
                break;
            }
        }
        // Added only for containers, so the menus of other kinds do not begin with a separator.
        items << separator();
        copyTitle = QStringLiteral("Copy Container ID");
        break;
    case K::image:
        copyTitle = QStringLiteral("Copy Image ID");
        break;
    case K::network:
        copyTitle = QStringLiteral("Copy Network ID");
        break;
    case K::volume:
        copyTitle = QStringLiteral("Copy Volume Name");
        break;
    case K::overview:
        // Returns early because the overview has no single resource to show or copy.
        return {refreshItem(busy)};
    }
    // Details and copying stay enabled while busy, since neither acts on the engine; Refresh still
    // follows the busy flag.
    items << MenuItem{A::showDetails, QStringLiteral("Show Details"), QStringLiteral("info.circle"), true}
          << MenuItem{A::copy, copyTitle, QStringLiteral("doc.on.doc"), true} << separator() << refreshItem(busy);
    return items;
}

// ---- The detail pane -----------------------------------------------------------------

Detail detailFor(const QuelboDockerSelection &selection, const Lists &lists)
{
    using K = QuelboDockerSelection::Kind;
    const QString &id = selection.identifier;
    // Turns an optional record of whichever type into the Detail variant. An empty optional
    // becomes monostate, so a selection whose resource is gone after a refresh shows no record
    // instead of failing.
    const auto found = [](const auto &record) -> Detail {
        if (record)
            return *record;
        return std::monostate{};
    };
    switch (selection.kind) {
    case K::overview:
        return std::monostate{};
    case K::container:
        return found(firstMatching(lists.containers, id, [](const DockerContainer &c) { return c.id; }));
    // Must compare identity(), the key that row() stores for an image; comparing imageID would
    // miss the selection.
    case K::image:
        return found(firstMatching(lists.images, id, [](const DockerImage &i) { return i.identity(); }));
    case K::network:
        return found(firstMatching(lists.networks, id, [](const DockerNetwork &n) { return n.networkID; }));
    case K::volume:
        return found(firstMatching(lists.volumes, id, [](const DockerVolume &v) { return v.name; }));
    }
    return std::monostate{};
}

QList<QPair<QString, qsizetype>> dashboardCounts(const Lists &lists)
{
    QList<QPair<QString, qsizetype>> counts;
    for (QuelboDockerGroup group : allGroups())
        counts.append({groupTitle(group), groupCount(group, lists)});
    return counts;
}

// There is one gap fewer than there are items: widths 100, 120 and 80 with spacing 10 need 20 +
// 300 = 320, which fits in 320 but not in 319. The empty list is handled apart so that the gap
// count does not become -1.
bool fitsInRow(qreal available, const QList<qreal> &widths, qreal spacing)
{
    qreal total = widths.isEmpty() ? 0 : spacing * (widths.size() - 1);
    for (qreal width : widths)
        total += width;
    return total <= available;
}

// An empty value becomes a dash. The third field is set from the label, by a case-sensitive search
// for "ID": "Image ID" sets it, "Driver" does not. Renaming a label can therefore change how its
// row is marked.
QList<DetailRow> genericRows(const QList<QPair<QString, QString>> &pairs)
{
    QList<DetailRow> out;
    for (const auto &[label, value] : pairs)
        out.append({label, value.isEmpty() ? QStringLiteral("\u2014") : value, label.contains(QLatin1String("ID"))});
    return out;
}

ResourceCard imageCard(const DockerImage &image)
{
    return {imageTitle(image), image.createdSince, QStringLiteral("circle.grid.2x2.fill"),
            genericRows({{QStringLiteral("Image ID"), image.imageID},
                         {QStringLiteral("Repository"), image.repository},
                         {QStringLiteral("Tag"), image.tag},
                         {QStringLiteral("Digest"), image.digest},
                         {QStringLiteral("Created"), image.createdAt},
                         {QStringLiteral("Size"), image.size},
                         {QStringLiteral("Containers"), image.containers}})};
}

ResourceCard networkCard(const DockerNetwork &network)
{
    return {network.name, network.driver, QStringLiteral("point.3.connected.trianglepath.dotted"),
            genericRows({{QStringLiteral("Network ID"), network.networkID},
                         {QStringLiteral("Driver"), network.driver},
                         {QStringLiteral("Scope"), network.scope},
                         {QStringLiteral("IPv4"), network.ipv4},
                         {QStringLiteral("IPv6"), network.ipv6},
                         {QStringLiteral("Internal"), network.internalNetwork},
                         {QStringLiteral("Created"), network.createdAt}})};
}

// Empty labels are replaced with "None" before genericRows() sees them, which would otherwise put
// a dash there.
ResourceCard volumeCard(const DockerVolume &volume)
{
    return {volume.name, volume.driver, QStringLiteral("cylinder.fill"),
            genericRows({{QStringLiteral("Driver"), volume.driver},
                         {QStringLiteral("Scope"), volume.scope},
                         {QStringLiteral("Mountpoint"), volume.mountpoint},
                         {QStringLiteral("Size"), volume.size},
                         {QStringLiteral("Labels"), volume.labels.isEmpty() ? QStringLiteral("None") : volume.labels}})};
}

// Built directly and not through genericRows(), so an empty value stays empty here, apart from
// ports, and the ID mark is set by hand.
QList<DetailRow> containerRows(const DockerContainer &container)
{
    return {{QStringLiteral("Image"), container.image, false},
            {QStringLiteral("Container ID"), container.id, true},
            {QStringLiteral("State"), capitalizedWords(container.state), false},
            {QStringLiteral("Created"), container.createdAt, false},
            {QStringLiteral("Age"), container.runningFor, false},
            {QStringLiteral("Ports"), container.ports.isEmpty() ? QStringLiteral("None published") : container.ports, false}};
}

// Lower-cases everything first, so "RUNNING" becomes "Running". Only white space starts a new
// word: "not-ready yet" becomes "Not-ready Yet".
QString capitalizedWords(const QString &text)
{
    QString out = text.toLower();
    bool startOfWord = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            startOfWord = true;
        } else {
            if (startOfWord)
                c = c.toUpper();
            startOfWord = false;
        }
    }
    return out;
}

// The label column is 86 wide; a value beside it needs about 150 more.
bool stacksDetailRows(int cardWidth) { return cardWidth < 280; }

// The name, its state line and up to two buttons need about 380.
bool stacksContainerActions(int pageWidth) { return pageWidth < 380; }

// Breaks a title into at most maxLines lines, measuring text with the caller's advance function.
// Each pass takes the longest piece that fits, moves the cut back to a nearby break character if
// there is one, and continues after it. An empty title or a maxLines of zero or less gives no
// lines.
QStringList titleLines(const QString &title, qreal width, int maxLines, const std::function<qreal(const QString &)> &advance)
{
    static const QString breaks = QStringLiteral(" -_./");
    const QString ellipsis = QStringLiteral("\u2026");
    QStringList lines;
    qsizetype start = 0;
    while (start < title.size() && maxLines > 0) {
        const QString rest = title.mid(start);
        if (advance(rest) <= width) {
            lines << rest;
            break;
        }
        // This is the last line allowed and the rest does not fit, so it is shortened until it
        // fits together with the ellipsis. In a very narrow width kept can reach 0, which leaves
        // the ellipsis alone.
        if (lines.size() == maxLines - 1) {
            qsizetype kept = rest.size();
            while (kept > 0 && advance(rest.left(kept) + ellipsis) > width)
                --kept;
            lines << rest.left(kept).trimmed() + ellipsis;
            break;
        }
        // The longest part that fits, one letter at least.
        qsizetype end = start + 1;
        while (end < title.size() && advance(title.mid(start, end + 1 - start)) <= width)
            ++end;
        // Looks back for a break character only in the second half of the piece, so lines do not
        // become too short. In "web-frontend-proxy" with 14 letters fitting, the cut moves to 13
        // and gives "web-frontend-". With 10 fitting, the hyphen at index 3 is too far back and
        // the word is cut as "web-fronte".
        for (qsizetype at = end; at > start + (end - start) / 2; --at)
            if (breaks.contains(title.at(at - 1))) {
                end = at;
                break;
            }
        lines << title.mid(start, end - start).trimmed();
        start = end;
        // Skips spaces at the cut so that the next line does not begin with one and trailing
        // spaces do not produce an empty line.
        while (start < title.size() && title.at(start) == u' ')
            ++start;
    }
    return lines;
}

// The enabled flag covers the whole engine, while the next value is true only for the container
// whose action is running; an empty optional equals no ID. A failure message is passed on only to
// the container it was recorded for, and the others get an empty string.
ContainerButtons containerButtons(const DockerContainer &container, const QuelboCloudController::DockerState &docker)
{
    const auto &failure = docker.extra.actionFailure;
    return {containerOperations(containerState(container.state)), !isBusy(docker), docker.extra.operationContainerID == container.id,
            failure && failure->containerID == container.id ? failure->message : QString()};
}

} // namespace QuelboDockerRules
