/*
 * Checks the rules behind the Docker view: what the body shows, how rows are titled, what menus
 * and buttons offer, which detail belongs to a selection, and how texts and layouts adapt to the
 * width. The inputs are plain records and state structs built here, so no Helper or event loop
 * takes part and each result can be compared at once. A container's state text decides its row
 * state, which resourceMenu takes, and also its buttons. Selections made by rows go back into
 * detailFor, so both sides have to agree on how a key is built.
 */
#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"

#include <gtest/gtest.h>

namespace Docker = QuelboDockerRules;
using Body = QuelboDockerRules::Body;
using Item = QuelboDockerRules::MenuItem;
using Kind = QuelboDockerSelection::Kind;

namespace {

// Fields not set here keep their defaults, and later checks rely on that: the empty creation date
// and the missing ports come from it. Containers share one ID unless a test passes another.
QuelboHelperWire::DockerContainer container(const QString &state, const QString &id = QStringLiteral("3f4e5d6c7b8a"))
{
    QuelboHelperWire::DockerContainer c;
    c.id = id;
    c.name = QStringLiteral("web");
    c.image = QStringLiteral("postgres:16");
    c.state = state;
    return c;
}

QuelboHelperWire::DockerImage image(const QString &id, const QString &repository, const QString &tag)
{
    QuelboHelperWire::DockerImage i;
    i.imageID = id;
    i.repository = repository;
    i.tag = tag;
    return i;
}

// Separators become "--", so a comparison covers the grouping and order of a menu as well as its
// words. Disabled entries are included.
QStringList titles(const QList<Item> &items)
{
    QStringList out;
    for (const auto &item : items)
        out.append(item.action == Item::Action::separator ? QStringLiteral("--") : item.title);
    return out;
}

// Separators and disabled entries are dropped, so what remains is what a user could click.
QStringList enabledTitles(const QList<Item> &items)
{
    QStringList out;
    for (const auto &item : items)
        if (item.action != Item::Action::separator && item.enabled)
            out.append(item.title);
    return out;
}

} // namespace

TEST(DockerRulesTest, TheBodyShowsLoadedListsWheneverThereAreAnyAndConnectingBeatsFailure)
{
    // Loaded lists win over both flags. With empty lists, refreshing is looked at before the
    // error, so a retry after a failure shows connecting: {true, true, true} gives connecting,
    // {false, true, true} gives failure.
    struct Case {
        bool refreshing;
        bool error;
        bool empty;
        Body body;
    };
    const QList<Case> cases = {
        {false, false, true, Body::detail}, // never checked: the dashboard with zeros
        {true, false, true, Body::connecting},
        {true, false, false, Body::detail},
        {false, true, true, Body::failure},
        {false, true, false, Body::detail}, // a failed action over loaded lists
        {true, true, true, Body::connecting},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Docker::body(c.refreshing, c.error, c.empty), c.body) << c.refreshing << c.error << c.empty;

    Docker::Lists lists;
    EXPECT_TRUE(Docker::hasNoResources(lists));
    // One default-made volume is enough: the rule looks at whether the lists have entries, not at
    // what the entries hold.
    lists.volumes.append(QuelboHelperWire::DockerVolume{});
    EXPECT_FALSE(Docker::hasNoResources(lists));
}

TEST(DockerRulesTest, OnlyTextsSayingDockerIsMissingOfferTheDownload)
{
    // The match ignores case, as the capitals in the first text show. A daemon that cannot be
    // reached is not a missing Docker, so the download is not offered for it.
    const QList<QPair<QString, bool>> cases = {
        {QStringLiteral("The Docker CLI Was Not Found on PATH."), true},
        {QStringLiteral("Please install Docker Desktop first."), true},
        {QStringLiteral("Docker Desktop is not installed."), true},
        {QStringLiteral("Docker is not installed: the Docker CLI was not found on PATH. Install Docker Desktop or Docker Engine, "
                        "then click Check Again."),
         true},
        {QStringLiteral("Docker could not list its containers."), false},
        {QStringLiteral("Cannot connect to the Docker daemon at unix:///var/run/docker.sock."), false},
    };
    for (const auto &[text, missing] : cases)
        EXPECT_EQ(Docker::isDockerMissing(text), missing) << text.toStdString();
}

TEST(DockerRulesTest, AnImageIsTitledByRepositoryOrShortIDAndTagUnlessNone)
{
    // Fourteen distinct digits are padded with zeros to the 64 of a full digest. The short ID in
    // the titles is the first twelve after the prefix, so "b7" must be cut off: 4f2a9c01d3e5. An
    // ID shorter than that, such as 0a1b, is shown whole.
    const QString longID = QStringLiteral("sha256:") + QStringLiteral("4f2a9c01d3e5b7").leftJustified(64, u'0');
    struct Case {
        QuelboHelperWire::DockerImage image;
        QString title;
    };
    const QList<Case> cases = {
        {image(QStringLiteral("sha256:0a1b"), QStringLiteral("python"), QStringLiteral("3.12")), QStringLiteral("python:3.12")},
        {image(QStringLiteral("sha256:0a1b"), QStringLiteral("python"), QStringLiteral("<none>")), QStringLiteral("python")},
        {image(longID, QStringLiteral("<none>"), QStringLiteral("<none>")), QStringLiteral("4f2a9c01d3e5")},
        {image(longID, QStringLiteral("<none>"), QStringLiteral("dev")), QStringLiteral("4f2a9c01d3e5:dev")},
        {image(QStringLiteral("sha256:0a1b"), QStringLiteral("<none>"), QStringLiteral("<none>")), QStringLiteral("0a1b")},
        // Only the exact "<none>" counts.
        {image(QStringLiteral("sha256:0a1b"), QStringLiteral("<None>"), QStringLiteral("<NONE>")), QStringLiteral("<None>:<NONE>")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Docker::imageTitle(c.image), c.title);

    // The row copies the ID as stored, prefix and all, and is keyed by ID, repository and tag.
    const auto row = Docker::row(cases[2].image);
    EXPECT_EQ(row.copyValue, longID);
    EXPECT_EQ(row.selection, (QuelboDockerSelection{Kind::image, longID + QStringLiteral(":<none>:<none>")}));
}

TEST(DockerRulesTest, ContainerMenusFollowTheStateAndWaitWhileAnythingRuns)
{
    // The running state is matched without regard to case. It has to be the whole word, though:
    // "restarting" and an empty state do not count as running.
    for (const QString &state : {QStringLiteral("running"), QStringLiteral("Running"), QStringLiteral("RUNNING")})
        EXPECT_TRUE(Docker::row(container(state)).running) << state.toStdString();
    for (const QString &state : {QStringLiteral("exited"), QString(), QStringLiteral("restarting")})
        EXPECT_FALSE(Docker::row(container(state)).running) << state.toStdString();

    using State = Docker::ContainerState;
    // menu holds just the entries at the top that depend on the state; the tail shared by all
    // containers is added in the loop. buttons lists the same operations in the same order.
    struct Case {
        QString engineState;
        QStringList menu;
        QStringList buttons;
    };
    // A paused container cannot be started: the engine says "try unpause instead".
    const Case cases[] = {
        {QStringLiteral("running"), {"Stop Container", "Restart Container"}, {"stop", "restart"}},
        {QStringLiteral("exited"), {"Start Container"}, {"start"}},
        {QStringLiteral("created"), {"Start Container"}, {"start"}},
        {QStringLiteral("paused"), {"Unpause Container", "Stop Container"}, {"unpause", "stop"}},
        {QStringLiteral("Paused"), {"Unpause Container", "Stop Container"}, {"unpause", "stop"}},
    };
    // The trace names the state in every failure inside the loop, since several checks share each
    // case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engineState.toStdString());
        const auto row = Docker::row(container(c.engineState));
        EXPECT_EQ(titles(Docker::resourceMenu(Kind::container, row.state, false)),
                  c.menu + QStringList({"--", "Show Details", "Copy Container ID", "--", "Refresh Docker"}));
        // Buttons are read as operation words from the container itself, while the menu gets the
        // state from the row. Checking both per case keeps the two in step: paused gives unpause
        // and stop in each. The empty state argument means that nothing is running.
        QStringList words;
        for (auto operation : Docker::containerButtons(container(c.engineState), {}).operations)
            words << QuelboHelperWire::dockerContainerOperationText(operation);
        EXPECT_EQ(words, c.buttons);
    }
    // Images and volumes have no state to act on, so they get no operation entries, whatever state
    // is passed. A volume is copied by its name, where the others offer an ID.
    EXPECT_EQ(titles(Docker::resourceMenu(Kind::image, State::stopped, false)),
              (QStringList{"Show Details", "Copy Image ID", "--", "Refresh Docker"}));
    EXPECT_EQ(titles(Docker::resourceMenu(Kind::volume, State::stopped, false)),
              (QStringList{"Show Details", "Copy Volume Name", "--", "Refresh Docker"}));
    // Busy: only looking and copying stay.
    EXPECT_EQ(enabledTitles(Docker::resourceMenu(Kind::container, State::running, true)), (QStringList{"Show Details", "Copy Container ID"}));
    EXPECT_EQ(enabledTitles(Docker::resourceMenu(Kind::container, State::paused, true)), (QStringList{"Show Details", "Copy Container ID"}));
    EXPECT_EQ(enabledTitles(Docker::resourceMenu(Kind::network, State::stopped, true)), (QStringList{"Show Details", "Copy Network ID"}));

    // The second argument tells whether the group is open, and the first entry offers the
    // opposite.
    EXPECT_EQ(titles(Docker::groupMenu(QuelboDockerGroup::images, true, false)), (QStringList{"Collapse", "Refresh Docker"}));
    EXPECT_EQ(titles(Docker::groupMenu(QuelboDockerGroup::images, false, false)), (QStringList{"Expand", "Refresh Docker"}));
    // The first flag governs Refresh Docker and the second Open Docker Desktop: with one set and
    // the other not, just the matching entry is enabled.
    EXPECT_EQ(enabledTitles(Docker::rootMenu(true, false)), (QStringList{"Refresh Docker"}));
    EXPECT_EQ(enabledTitles(Docker::rootMenu(false, true)), (QStringList{"Open Docker Desktop"}));

    QuelboCloudController::DockerState docker;
    EXPECT_FALSE(Docker::isBusy(docker));
    // A container ID in this field is enough to count as busy, whichever container it names, and
    // it blocks refreshing too.
    docker.extra.operationContainerID = QStringLiteral("a1b2c3d4e5f6");
    EXPECT_TRUE(Docker::isBusy(docker));
    EXPECT_FALSE(Docker::canRefresh(docker));
}

TEST(DockerRulesTest, TheDetailFollowsTheSelectionThroughReloadsAndFallsBackToTheDashboard)
{
    Docker::Lists lists;
    QuelboHelperWire::DockerNetwork bridge;
    bridge.networkID = QStringLiteral("9a8b7c6d5e4f");
    bridge.name = QStringLiteral("bridge");
    lists.networks = {bridge};
    // Both images have the same ID and repository and differ in the tag, which is the case that a
    // key made of the ID alone would confuse.
    lists.images = {image(QStringLiteral("sha256:0a1b"), QStringLiteral("python"), QStringLiteral("3.12")),
                    image(QStringLiteral("sha256:0a1b"), QStringLiteral("python"), QStringLiteral("latest"))};
    // A network is keyed by its ID alone, so a change of name does not break the selection.
    const QuelboDockerSelection network{Kind::network, bridge.networkID};

    EXPECT_TRUE(std::holds_alternative<QuelboHelperWire::DockerNetwork>(Docker::detailFor(network, lists)));
    Docker::Lists gone = lists;
    gone.networks.clear();
    // The selection itself is left as it was when its network disappears. std::monostate stands
    // for no record, and the view then falls back to the dashboard.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Docker::detailFor(network, gone)));
    // Back with the same ID and a new name: the fresh record is shown.
    bridge.name = QStringLiteral("bridge-2");
    gone.networks = {bridge};
    // The selection holds a kind and a key, not a copy of the record, so the lookup finds the new
    // name. std::get throws if the variant holds another type, which fails the test as well.
    EXPECT_EQ(std::get<QuelboHelperWire::DockerNetwork>(Docker::detailFor(network, gone)).name, QStringLiteral("bridge-2"));

    // Two tags of one image are two rows with their own details.
    const auto latest = Docker::rows(QuelboDockerGroup::images, lists).last().selection;
    EXPECT_NE(Docker::rows(QuelboDockerGroup::images, lists).first().selection, latest);
    EXPECT_EQ(std::get<QuelboHelperWire::DockerImage>(Docker::detailFor(latest, lists)).tag, QStringLiteral("latest"));
    // The overview selection has no record by design, even while lists are loaded.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Docker::detailFor(QuelboDockerSelection::overview(), lists)));
}

TEST(DockerRulesTest, DetailCardsShowValuesUnchangedWithTheirPlaceholders)
{
    // Just three fields are filled, so the IPv6 row shows what an unknown value looks like: a
    // dash, and not an empty cell.
    QuelboHelperWire::DockerNetwork network;
    network.networkID = QStringLiteral("9a8b7c6d5e4f");
    network.name = QStringLiteral("bridge");
    network.driver = QStringLiteral("bridge");
    const auto card = Docker::networkCard(network);
    EXPECT_EQ(card.title, QStringLiteral("bridge"));
    // The last value of a detail row is its monospaced flag, set here for the ID and not for the
    // driver.
    EXPECT_EQ(card.rows[0], (Docker::DetailRow{QStringLiteral("Network ID"), network.networkID, true}));
    EXPECT_EQ(card.rows[1], (Docker::DetailRow{QStringLiteral("Driver"), QStringLiteral("bridge"), false}));
    EXPECT_EQ(card.rows[4], (Docker::DetailRow{QStringLiteral("IPv6"), QStringLiteral("\u2014"), false}));

    QuelboHelperWire::DockerVolume volume;
    volume.name = QStringLiteral("pgdata");
    // Missing labels read "None", while the first row of the same card uses the dash, so the
    // placeholder depends on the row.
    EXPECT_EQ(Docker::volumeCard(volume).rows.last(), (Docker::DetailRow{QStringLiteral("Labels"), QStringLiteral("None"), false}));
    EXPECT_EQ(Docker::volumeCard(volume).rows.first().value, QStringLiteral("\u2014"));

    // The odd state text shows that each word is recased: "RUNNING up" becomes "Running Up".
    auto web = container(QStringLiteral("RUNNING up"));
    const auto rows = Docker::containerRows(web);
    QStringList labels;
    for (const auto &row : rows)
        labels.append(row.label);
    // The order of the labels is checked first because the lines below pick rows by position: 2 is
    // State, 3 is Created, 5 is Ports.
    EXPECT_EQ(labels, (QStringList{"Image", "Container ID", "State", "Created", "Age", "Ports"}));
    EXPECT_EQ(rows[2].value, QStringLiteral("Running Up"));
    EXPECT_EQ(rows[3].value, QString()); // an empty date stays blank here
    EXPECT_EQ(rows[5].value, QStringLiteral("None published"));
    for (const auto &row : rows)
        EXPECT_EQ(row.monospaced, row.label == u"Container ID") << row.label.toStdString();
}

TEST(DockerRulesTest, ContainerButtonsWaitForAnyActionOrRefreshAndShowProgressForTheirOwn)
{
    const auto web = container(QStringLiteral("running"));
    QuelboCloudController::DockerState docker;
    using Op = QuelboHelperWire::DockerContainerOperation;
    // The three values compared below are the operations, whether they can be clicked, and whether
    // this container shows progress. The operations depend on the container's state alone and stay
    // the same while the other two change.
    const QList<Op> running{Op::stop, Op::restart};
    EXPECT_EQ(Docker::containerButtons(web, docker), (Docker::ContainerButtons{running, true, false}));
    EXPECT_EQ(Docker::containerButtons(container(QStringLiteral("exited")), docker), (Docker::ContainerButtons{{Op::start}, true, false}));
    docker.extra.operationContainerID = web.id;
    // Its own action disables the buttons and shows progress. With another container's ID, below,
    // they are disabled too but show no progress.
    EXPECT_EQ(Docker::containerButtons(web, docker), (Docker::ContainerButtons{running, false, true}));
    docker.extra.operationContainerID = QStringLiteral("a1b2c3d4e5f6");
    EXPECT_EQ(Docker::containerButtons(web, docker), (Docker::ContainerButtons{running, false, false}));
    // The action has to be cleared before refreshing is set; otherwise the buttons would be
    // disabled by the action and the refresh would prove nothing.
    docker.extra.operationContainerID.reset();
    docker.refreshing = true;
    EXPECT_EQ(Docker::containerButtons(web, docker), (Docker::ContainerButtons{running, false, false}));
}

TEST(DockerRulesTest, TheContextBarNamesTheContextAndEngineOnlyWhenKnown)
{
    QuelboCloudController::DockerState docker;
    // Without a status the context line still has a text to show, while the engine text is absent
    // altogether, so its place can be left out.
    EXPECT_EQ(Docker::contextText(docker), QStringLiteral("Docker context unavailable"));
    EXPECT_FALSE(Docker::engineText(docker));
    // Context and version are given and the endpoint stays empty, so no separator dangles after
    // the context name. Once the endpoint is set below, it is joined on with a dot.
    docker.status = QuelboCloudController::DockerEngine{QStringLiteral("desktop-linux"), QStringLiteral("27.3.1")};
    EXPECT_EQ(Docker::contextText(docker), QStringLiteral("Context: desktop-linux"));
    EXPECT_EQ(Docker::engineText(docker), QStringLiteral("Engine 27.3.1"));
    docker.status->endpoint = QStringLiteral("unix:///run/user/1000/docker.sock");
    EXPECT_EQ(Docker::contextText(docker), QStringLiteral("Context: desktop-linux \u00B7 unix:///run/user/1000/docker.sock"));

    // Four items of 58 and three gaps of 18 need 232 + 54 = 286. A width of 300 holds them, and
    // 285 is one short.
    EXPECT_TRUE(Docker::fitsInRow(300, {58, 58, 58, 58}, 18));
    EXPECT_FALSE(Docker::fitsInRow(285, {58, 58, 58, 58}, 18));
}

// The window's side column is about 200 wide, the detached panel 500 or more.
TEST(DockerRulesTest, NarrowDetailsStackWhatStandsSideBySide)
{
    // The widths sit on both sides of each limit: detail rows stack below 280 and container
    // actions below 380. In between, as at 300, the rows stand side by side while the actions are
    // still stacked.
    const struct {
        int width;
        bool rows, actions;
    } cases[] = {{160, true, true}, {279, true, true}, {280, false, true}, {379, false, true}, {380, false, false}, {640, false, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(Docker::stacksDetailRows(c.width), c.rows) << c.width;
        EXPECT_EQ(Docker::stacksContainerActions(c.width), c.actions) << c.width;
    }
}

// Measured one unit a character: a long name fills its lines, breaks after
// a separator in the second half of a line and inside the word otherwise,
// and what is left over the last line ends it with an ellipsis.
TEST(DockerRulesTest, ALongTitleFillsAtMostItsLinesBreakingInsideTheWordWhenItMust)
{
    // The measuring function is passed in, so the wrapping can be checked without a font: a width
    // of 10 holds ten characters.
    const auto characters = [](const QString &text) { return qreal(text.size()); };
    // Two cases by hand, ten wide. In "ab-cdefghijklmnop" a break after the hyphen would leave a
    // line of three, so all ten places are used: "ab-cdefghi". In "abcdefg-hijklmnop" the hyphen
    // is the eighth character, so the line ends there. The ellipsis counts towards the width: with
    // sixteen characters left for the last line, nine are kept and the ellipsis is the tenth. A
    // space at a break is dropped, a hyphen stays.
    const struct {
        QString title;
        qreal width;
        int lines;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("web"), 10, 3, {QStringLiteral("web")}},
        {QStringLiteral("postgres primary"), 10, 3, {QStringLiteral("postgres"), QStringLiteral("primary")}},
        // A hyphen in the line's second half ends it; one in its first half does not.
        {QStringLiteral("ab-cdefghijklmnop"), 10, 3, {QStringLiteral("ab-cdefghi"), QStringLiteral("jklmnop")}},
        {QStringLiteral("abcdefg-hijklmnop"), 10, 3, {QStringLiteral("abcdefg-"), QStringLiteral("hijklmnop")}},
        // No separator at all: cut inside the word at the full width.
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 10, 3,
         {QStringLiteral("abcdefghij"), QStringLiteral("klmnopqrst"), QStringLiteral("uvwxyz")}},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"), 10, 3,
         {QStringLiteral("abcdefghij"), QStringLiteral("klmnopqrst"), QStringLiteral("uvwxyz012\u2026")}},
        {QStringLiteral("nightly-analytics-backfill-worker-for-the-regional-sales-dashboard-eu-west-000001"), 20, 3,
         {QStringLiteral("nightly-analytics-"), QStringLiteral("backfill-worker-for-"), QStringLiteral("the-regional-sales-\u2026")}},
        // Narrower than a letter: one letter a line still.
        {QStringLiteral("abc"), 0.5, 3, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\u2026")}},
    };
    // The title and width are printed on failure, since the lists of lines alone would not tell
    // which case broke.
    for (const auto &c : cases)
        EXPECT_EQ(Docker::titleLines(c.title, c.width, c.lines, characters), c.expected) << c.title.toStdString() << " in " << c.width;
}

// The hint names the start that fits the address the client tried.
TEST(DockerRulesTest, TheStartHintFitsTheEndpointTheClientTried)
{
    const QString tail = QStringLiteral(". Is the docker daemon running?");
    // A socket directly under /run or /var/run belongs to the system service and needs sudo, one
    // under /run/user to the user's own service. For other addresses no start command is known to
    // fit, so the hint names the address instead. The comma after 2375 in the last row shows that
    // the address was cut exactly.
    const struct {
        QString endpoint;
        QString says;
    } cases[] = {
        {QStringLiteral("unix:///var/run/docker.sock"), QStringLiteral("\u201Csudo systemctl start docker\u201D")},
        {QStringLiteral("unix:///run/docker.sock"), QStringLiteral("\u201Csudo systemctl start docker\u201D")},
        {QStringLiteral("unix:///run/user/1000/docker.sock"), QStringLiteral("\u201Csystemctl --user start docker\u201D")},
        {QStringLiteral("unix:///tmp/engine.x/docker.sock"), QStringLiteral("No Docker engine answers at unix:///tmp/engine.x/docker.sock, the address DOCKER_HOST")},
        {QStringLiteral("tcp://10.0.0.5:2375"), QStringLiteral("No Docker engine answers at tcp://10.0.0.5:2375,")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.endpoint.toStdString());
        const auto hint = Docker::engineStartHint(QStringLiteral("Cannot connect to the Docker daemon at ") + c.endpoint + tail);
        // The hint is optional, and the checks below dereference it, so a missing one has to end
        // the test here.
        ASSERT_TRUE(hint);
        EXPECT_TRUE(hint->contains(c.says)) << hint->toStdString();
        // Compared in both directions: sudo must appear for the system sockets and must stay out
        // of the other hints, where it would start the wrong engine.
        EXPECT_EQ(hint->contains(QStringLiteral("sudo")), c.says.contains(QStringLiteral("sudo")));
    }
    // Being denied access says that something is there but refuses the user, so advice on starting
    // the engine would not help and no hint is given.
    EXPECT_FALSE(Docker::engineStartHint(QStringLiteral("permission denied while trying to connect")));
}
