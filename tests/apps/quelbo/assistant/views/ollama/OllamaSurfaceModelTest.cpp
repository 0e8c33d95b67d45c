// The Ollama manager's state over a scripted server whose answers the test
// gives one at a time, so every order of events can be played.
#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceContent.h"
#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceModel.h"

#include "libs/platform/QuelboSettingsStore.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Models = QList<QuelboOllamaModel>;
using Error = QuelboAssistantProviderError;
namespace Content = QuelboOllamaSurfaceContent;

// QPromise can only be moved, so a shared pointer lets the script's list and the test hold the
// same one. It also keeps an unanswered promise alive; destroying it would cancel the future the
// manager waits on.
template <class T>
using Pending = std::shared_ptr<QPromise<QuelboAssistantResult<T>>>;

// Appends a new unanswered promise to the list and hands its future to the manager. The test later
// finds the promise there by index or with last().
template <class T>
QFuture<QuelboAssistantResult<T>> started(QList<Pending<T>> &into)
{
    auto promise = std::make_shared<QPromise<QuelboAssistantResult<T>>>();
    // The future has to be reported as started before it is handed out, because QFuture's state
    // functions rely on it.
    promise->start();
    into.append(promise);
    return promise->future();
}

// The result goes in before finish(), since a finished promise takes no more results. On a
// cancelled promise Qt drops the result and only the end is recorded, which the late answer in the
// cancel test relies on.
template <class T>
void answer(const Pending<T> &promise, QuelboAssistantResult<T> result)
{
    promise->addResult(std::move(result));
    promise->finish();
}

// Lets the queued continuations run.
void settle()
{
    // Several rounds, so that work posted while one round runs still gets its turn before the test
    // looks at the state.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Digest and details are absent unless given, so a case spells out only the fields it is about.
QuelboOllamaModel model(const QString &name, std::optional<QString> digest = std::nullopt,
                        std::optional<QuelboOllamaModel::Details> details = std::nullopt, qint64 size = 1)
{
    QuelboOllamaModel m;
    m.name = name;
    m.digest = std::move(digest);
    m.details = std::move(details);
    m.size = size;
    return m;
}

// Keeps the order of the models, so comparing with a list of names checks the order as well.
QStringList names(const Models &models)
{
    QStringList list;
    for (const auto &m : models)
        list << m.name;
    return list;
}

// Every call of the manager becomes a pending answer the test fulfils.
struct ScriptedOllama {
    // One download as the manager asked for it. The progress handler is kept after a cancel too,
    // so a test can call it late.
    struct Pull {
        QString name;
        QuelboOllamaClient::ProgressHandler progress;
        Pending<void> promise;
    };
    // These lists only grow: size() counts the questions asked so far, and last() belongs to the
    // newest refresh.
    QList<Pending<QString>> versions;
    QList<Pending<Models>> installed;
    QList<Pending<Models>> catalogs;
    QList<Pull> pulls;

    // The four functions stand in the order version, installed models, catalogue, pull. They
    // capture this, so the script has to outlive any manager built on them.
    QuelboOllamaSurfaceModel::Server server()
    {
        return {
            [this] { return started(versions); },
            [this] { return started(installed); },
            [this] { return started(catalogs); },
            [this](const QString &name, QuelboOllamaClient::ProgressHandler progress) {
                // started() appends to a plain list of promises, while a Pull also carries the
                // name and the handler. The throwaway list catches the promise so it can be stored
                // together with them.
                QList<Pending<void>> one;
                auto future = started(one);
                pulls.append({name, std::move(progress), one.first()});
                return future;
            },
        };
    }

    // Answers the last refresh's three questions.
    void connect(const QString &version, const Models &models, const QuelboAssistantResult<Models> &catalog)
    {
        // The version and the list are answered and settled first because the catalogue is asked
        // only after both have succeeded. Without that settle(), catalogs.last() would be an
        // earlier refresh's promise, or there would be none at all.
        answer(versions.last(), QuelboAssistantResult<QString>(version));
        answer(installed.last(), QuelboAssistantResult<Models>(models));
        settle();
        answer(catalogs.last(), catalog);
        settle();
    }
};

// Gives each test a fresh script and a manager wired to it, with connect() as the short way to a
// finished refresh.
class OllamaSurfaceModelTest : public ::testing::Test {
protected:
    // Declared before the manager, whose initialiser calls server(). Members are destroyed in
    // reverse, so the manager also goes before the script its functions point to.
    ScriptedOllama ollama;
    QuelboOllamaSurfaceModel manager{ollama.server()};

    void connect(const Models &installed, const Models &catalog)
    {
        manager.refresh();
        ollama.connect(QStringLiteral("0.5.7"), installed, catalog);
        // A fatal assertion in a helper leaves only the helper. The test that called connect()
        // goes on, with the failure recorded.
        ASSERT_FALSE(manager.isRefreshing());
    }
};

// Two different failures, so a test can check which of several questions the shown message came
// from.
const QuelboAssistantFailure notRunning = Error::unavailable(QStringLiteral("Ollama"));
const QuelboAssistantFailure invalid = Error::invalidResponse(QStringLiteral("Ollama"));

} // namespace

// Plays one refresh by hand instead of through connect(), because the states between the answers
// are what is checked.
TEST_F(OllamaSurfaceModelTest, ARefreshPublishesTheServerBeforeTheCatalogueAndHidesInstalledNames)
{
    // Before anything has been asked, the line already reads as not running.
    EXPECT_EQ(Content::statusLine(manager).text, QStringLiteral("Ollama is not running on this computer."));
    manager.refresh();
    EXPECT_TRUE(manager.isRefreshing());
    EXPECT_EQ(Content::statusLine(manager).text, QStringLiteral("Connecting to 127.0.0.1:11434\u2026"));
    manager.refresh(); // ignored while one runs
    // Still one version question, so the second refresh() sent nothing.
    EXPECT_EQ(ollama.versions.size(), 1);
    // Both questions are out before either is answered.
    EXPECT_EQ(ollama.installed.size(), 1);

    answer(ollama.versions[0], QuelboAssistantResult<QString>(QStringLiteral("0.5.7")));
    answer(ollama.installed[0], QuelboAssistantResult<Models>(Models{model("llama3:8b", "d1"), model("phi3")}));
    settle();
    EXPECT_EQ(manager.version(), QStringLiteral("0.5.7"));
    EXPECT_EQ(names(manager.models()), (QStringList{"llama3:8b", "phi3"}));
    EXPECT_EQ(manager.selectedModelID(), QStringLiteral("llama3:8b"));
    // Still refreshing until the catalogue has answered.
    EXPECT_TRUE(manager.isRefreshing());
    ASSERT_EQ(ollama.catalogs.size(), 1);
    // No count at all while the catalogue is open, as distinct from "0/0", which is an answer.
    EXPECT_EQ(Content::catalogCountText(manager), std::nullopt);

    // Names are compared whole and exactly: another digest does not make a
    // different model, another letter case does.
    answer(ollama.catalogs[0],
           QuelboAssistantResult<Models>(Models{model("phi3", "other"), model("Phi3"), model("mistral"), model("llama3")}));
    // Of the four catalogue names only "phi3" is installed and drops out. "llama3" stays next to
    // the installed "llama3:8b", since the tag is part of the name.
    settle();
    EXPECT_FALSE(manager.isRefreshing());
    EXPECT_EQ(names(manager.catalogModels()), (QStringList{"Phi3", "mistral", "llama3"}));
    // Both numbers are taken after the installed names are removed, so the total is 3 and not the
    // 4 the catalogue sent.
    EXPECT_EQ(Content::catalogCountText(manager), QStringLiteral("3/3"));
    EXPECT_EQ(Content::statusLine(manager), (Content::StatusLine{QStringLiteral("Connected locally \u00B7 version 0.5.7 \u00B7 2 models"), false}));
}

// Either of the two opening questions can fail, and both must leave the same disconnected state;
// only the message differs.
TEST_F(OllamaSurfaceModelTest, AFailedRefreshDisconnectsAndKeepsTheCatalogueError)
{
    const struct {
        const char *name;
        bool versionFails;
    } cases[] = {{"version fails", true}, {"model list fails", false}};
    // Both cases use the same manager, so the second one also shows that a manager can connect
    // again after a failed refresh.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Connected, with two models, one selected, and a catalogue that failed.
        manager.refresh();
        ollama.connect(QStringLiteral("0.5.7"), {model("a"), model("b")}, QuelboAssistantResult<Models>(std::unexpected(notRunning)));
        // Chooses the second model rather than the default first one, so there is a deliberate
        // selection for the failure to clear.
        manager.select(model("b"));
        ASSERT_TRUE(manager.catalogErrorMessage());
        // Copied before the next refresh, to compare against afterwards. The count of catalogue
        // questions is noted for the same reason.
        const QString catalogError = *manager.catalogErrorMessage();
        const qsizetype catalogQuestions = ollama.catalogs.size();

        manager.refresh();
        if (c.versionFails) {
            // The list question is left unanswered here, so the version's failure alone has to end
            // the refresh.
            answer(ollama.versions.last(), QuelboAssistantResult<QString>(std::unexpected(notRunning)));
            settle();
            // The list question is dropped with it.
            EXPECT_TRUE(ollama.installed.last()->isCanceled());
        } else {
            answer(ollama.versions.last(), QuelboAssistantResult<QString>(QStringLiteral("0.5.7")));
            // The version has arrived by now, yet it is cleared below like the rest: a version
            // without a model list does not count as connected.
            answer(ollama.installed.last(), QuelboAssistantResult<Models>(std::unexpected(invalid)));
            settle();
        }
        EXPECT_FALSE(manager.isRefreshing());
        EXPECT_EQ(manager.version(), std::nullopt);
        EXPECT_TRUE(manager.models().isEmpty());
        EXPECT_TRUE(manager.catalogModels().isEmpty());
        EXPECT_EQ(manager.selectedModelID(), std::nullopt);
        // The general error comes from whichever question failed in this case, while the older
        // catalogue error stays beside it untouched.
        const QString expected = quelboAssistantFailureDescription(c.versionFails ? notRunning : invalid);
        EXPECT_EQ(manager.errorMessage(), expected);
        EXPECT_EQ(Content::statusLine(manager), (Content::StatusLine{expected, true}));
        EXPECT_EQ(manager.catalogErrorMessage(), catalogError);
        // Nothing asks the catalogue after a failure.
        EXPECT_EQ(ollama.catalogs.size(), catalogQuestions);
    }
}

// Tells three states apart: no count while waiting, "0/0" when nothing is left or the catalogue
// failed, and real numbers after a good answer.
TEST_F(OllamaSurfaceModelTest, TheCatalogueCountSpinsOnlyUntilTheCatalogueAnswers)
{
    manager.refresh();
    answer(ollama.versions[0], QuelboAssistantResult<QString>(QStringLiteral("1")));
    answer(ollama.installed[0], QuelboAssistantResult<Models>(Models{model("a"), model("b")}));
    settle();
    EXPECT_EQ(Content::catalogCountText(manager), std::nullopt);
    // Every catalogue model is installed already: nothing left, and it says so.
    answer(ollama.catalogs[0], QuelboAssistantResult<Models>(Models{model("b"), model("a")}));
    settle();
    EXPECT_EQ(Content::catalogCountText(manager), QStringLiteral("0/0"));

    // A failed catalogue keeps the connection and counts 0/0 too.
    manager.refresh();
    ollama.connect(QStringLiteral("1"), {model("a")}, QuelboAssistantResult<Models>(std::unexpected(invalid)));
    // The catalogue's failure goes to its own message. The version stays and errorMessage() stays
    // empty, so the status line is not turned into an error by it.
    EXPECT_EQ(manager.version(), QStringLiteral("1"));
    EXPECT_EQ(manager.errorMessage(), std::nullopt);
    EXPECT_EQ(manager.catalogErrorMessage(), QStringLiteral("The model catalog on ollama.com could not be loaded."));
    EXPECT_EQ(Content::catalogCountText(manager), QStringLiteral("0/0"));
    // An empty catalogue is not presented as a search without matches; no search was typed here.
    EXPECT_FALSE(Content::showsNoCatalogMatch(manager));

    // The next good answer clears the error.
    manager.refresh();
    ollama.connect(QStringLiteral("1"), {model("a")}, QuelboAssistantResult<Models>(Models{model("c")}));
    EXPECT_EQ(manager.catalogErrorMessage(), std::nullopt);
    EXPECT_EQ(Content::catalogCountText(manager), QStringLiteral("1/1"));
}

// Each case optionally selects a model, refreshes once against a given list and checks which name
// is selected afterwards.
TEST_F(OllamaSurfaceModelTest, TheSelectionFollowsWhatTheServerStillLists)
{
    const struct {
        const char *name;
        // Without a value, select() is not called at all, which leaves the manager to choose by
        // itself.
        std::optional<QuelboOllamaModel> selected;
        Models listed;
        std::optional<QString> expected;
    } cases[] = {
        {"none picks the first", std::nullopt, {model("a", "da"), model("b")}, QStringLiteral("a")},
        {"kept while listed", model("b"), {model("a", "da"), model("b")}, QStringLiteral("b")},
        {"an alias with the same digest is its own model", model("llama3:8b", "d"), {model("llama3:latest", "d"), model("llama3:8b", "d")},
         QStringLiteral("llama3:8b")},
        {"gone moves to the first", model("x"), {model("a"), model("b")}, QStringLiteral("a")},
        {"an empty list clears it", model("a"), {}, std::nullopt},
    };
    // In the alias case both entries carry digest "d". Matching by digest would find
    // "llama3:latest" first, so keeping "llama3:8b" shows that the name decides.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case keeps one selection from leaking into the next. The script
        // is shared, which works because its connect() answers only the latest questions.
        QuelboOllamaSurfaceModel fresh(ollama.server());
        // Selecting before the first refresh is allowed, even for a model no list has shown yet.
        // The refresh then keeps or replaces it.
        if (c.selected)
            fresh.select(*c.selected);
        fresh.refresh();
        ollama.connect(QStringLiteral("1"), c.listed, QuelboAssistantResult<Models>(Models{}));
        EXPECT_EQ(fresh.selectedModelID(), c.expected);
        // The id and the model must agree: neither may be set while the other is empty.
        EXPECT_EQ(fresh.selectedModel().has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(fresh.selectedModel()->name, *c.expected);
        }
    }
}

// filterCatalog() is static and works on a plain list, so neither a manager nor a server is
// needed.
TEST(OllamaCatalogFilterTest, MatchesNameFamilyAndParameterSizeIgnoringCase)
{
    using Details = QuelboOllamaModel::Details;
    // "llama" is also planted in mistral's format and in phi3's digest, so a search through the
    // wrong field would return extra rows. The last two models have no details and empty details,
    // which the filter has to accept as well.
    const Models catalog{
        model("llama3:8b", std::nullopt, Details{QStringLiteral("gguf"), QStringLiteral("LLAMA"), QStringLiteral("8B"), std::nullopt}),
        model("mistral", std::nullopt, Details{QStringLiteral("llama-ish"), QStringLiteral("mistral"), QStringLiteral("7B"), QStringLiteral("Q4")}),
        model("qwen2:7b"),
        model("phi3", QStringLiteral("llama"), Details{}),
    };
    const struct {
        const char *query;
        QStringList expected;
    } cases[] = {
        {"", {"llama3:8b", "mistral", "qwen2:7b", "phi3"}},
        {" \n\t ", {"llama3:8b", "mistral", "qwen2:7b", "phi3"}},
        {"llama", {"llama3:8b"}},   // not the format, not the digest
        {"7b", {"mistral", "qwen2:7b"}}, // a parameter size written 7B, and a name
        {"  MISTRAL ", {"mistral"}},
        {"q4", {}},                 // the quantisation is not searched
        {"1b", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        // The result keeps the catalogue's order. The query is trimmed at both ends first, so "
        // MISTRAL " finds mistral and pure white space lists everything.
        EXPECT_EQ(names(QuelboOllamaSurfaceModel::filterCatalog(catalog, QString::fromUtf8(c.query))), c.expected);
    }
}

// The first number follows the search and the second stays at the 2 models on offer.
TEST_F(OllamaSurfaceModelTest, TheSearchNarrowsTheAvailableCountAndSaysWhenNothingMatches)
{
    connect({model("a")}, {model("llama3"), model("phi3")});
    manager.setCatalogSearch(QStringLiteral("LLAMA"));
    EXPECT_EQ(Content::catalogCountText(manager), QStringLiteral("1/2"));
    EXPECT_FALSE(Content::showsNoCatalogMatch(manager));
    manager.setCatalogSearch(QStringLiteral("gemma"));
    EXPECT_EQ(Content::catalogCountText(manager), QStringLiteral("0/2"));
    EXPECT_TRUE(Content::showsNoCatalogMatch(manager));
    // Blanks count as no search, so the full list returns and the no-match text stays away.
    manager.setCatalogSearch(QStringLiteral("   "));
    EXPECT_EQ(Content::catalogCountText(manager), QStringLiteral("2/2"));
    EXPECT_FALSE(Content::showsNoCatalogMatch(manager));
}

// Follows one download from the typed name to the refreshed lists, including the requests that are
// refused while it runs.
TEST_F(OllamaSurfaceModelTest, APullShowsProgressThenRefreshesTheLists)
{
    connect({model("a")}, {model("llama3"), model("phi3")});
    manager.setModelToPull(QStringLiteral("  llama3 \n"));
    manager.pullTypedModel();
    // Fatal, because the next lines index pulls[0].
    ASSERT_EQ(ollama.pulls.size(), 1);
    // The blanks and the line break around the typed name are gone before the server is asked.
    EXPECT_EQ(ollama.pulls[0].name, QStringLiteral("llama3"));
    EXPECT_EQ(manager.pullingModel(), QStringLiteral("llama3"));
    // Progress exists from the first moment, with a placeholder status and no counts, before the
    // server has said anything.
    EXPECT_EQ(manager.pullProgress(), (QuelboOllamaPullProgress{QStringLiteral("Preparing download"), std::nullopt, std::nullopt}));

    // A second download, and a blank one, are ignored.
    manager.pull(QStringLiteral("phi3"));
    manager.pull(QStringLiteral(" "));
    // Neither call reached the server: the count would be 2 or 3 otherwise.
    EXPECT_EQ(ollama.pulls.size(), 1);

    const QuelboOllamaPullProgress halfway{QStringLiteral("downloading"), 50, 100};
    // The handler is called directly and its effect is checked without settle(), so progress has
    // to be applied at once. 50 of 100 gives 0.5.
    ollama.pulls[0].progress(halfway);
    EXPECT_EQ(manager.pullProgress(), halfway);
    EXPECT_EQ(Content::progressFraction(manager.pullProgress()), 0.5);

    EXPECT_EQ(manager.pullOutcome(), std::nullopt) << "nothing is said while it runs";
    answer(ollama.pulls[0].promise, QuelboAssistantResult<void>());
    settle();
    EXPECT_EQ(manager.pullingModel(), std::nullopt);
    EXPECT_EQ(manager.pullProgress(), std::nullopt);
    // Success empties the typed name; a failed download keeps it for another try.
    EXPECT_EQ(manager.modelToPull(), QString());
    EXPECT_EQ(manager.pullOutcome(), QStringLiteral("Downloaded \u201Cllama3\u201D."));
    // The manager started this refresh itself when the download ended, so the test only answers it
    // and does not call refresh().
    EXPECT_TRUE(manager.isRefreshing());
    // The catalogue still offers "llama3", but it is now installed, so only "phi3" remains
    // available.
    ollama.connect(QStringLiteral("0.5.7"), {model("llama3")}, QuelboAssistantResult<Models>(Models{model("llama3"), model("phi3")}));
    EXPECT_EQ(names(manager.models()), (QStringList{"llama3"}));
    EXPECT_EQ(names(manager.catalogModels()), QStringList{"phi3"});
    // One model takes the singular, unlike the "2 models" of the refresh test.
    EXPECT_EQ(Content::statusLine(manager), (Content::StatusLine{QStringLiteral("Connected locally \u00B7 version 0.5.7 \u00B7 1 model"), false}));

    // The next download starts without the last one's outcome.
    manager.pull(QStringLiteral("phi3"));
    EXPECT_EQ(manager.pullOutcome(), std::nullopt);
}

// A failure must undo the running state without touching the lists or the typed name.
TEST_F(OllamaSurfaceModelTest, AFailedPullShowsTheErrorKeepsTheNameAndAddsNothing)
{
    connect({model("a")}, {model("llama3")});
    manager.setModelToPull(QStringLiteral("llama3"));
    manager.pullTypedModel();
    // Some progress first, so there is a half-done value for the failure to clear.
    ollama.pulls[0].progress({QStringLiteral("downloading"), 10, 100});
    answer(ollama.pulls[0].promise, QuelboAssistantResult<void>(std::unexpected(invalid)));
    settle();

    const QString description = quelboAssistantFailureDescription(invalid);
    EXPECT_EQ(manager.errorMessage(), description);
    // Said in the header even though the server is still connected.
    EXPECT_EQ(Content::statusLine(manager), (Content::StatusLine{description, true}));
    EXPECT_EQ(manager.pullingModel(), std::nullopt);
    EXPECT_EQ(manager.pullProgress(), std::nullopt);
    EXPECT_EQ(manager.modelToPull(), QStringLiteral("llama3"));
    // No refresh follows a failure. The two lists below are therefore the ones connect()
    // delivered.
    EXPECT_FALSE(manager.isRefreshing());
    EXPECT_EQ(names(manager.models()), QStringList{"a"});
    EXPECT_EQ(names(manager.catalogModels()), QStringList{"llama3"});

    // The next download clears the error.
    manager.pullTypedModel();
    EXPECT_EQ(manager.errorMessage(), std::nullopt);
}

// Checks both halves of a cancel: the state changes inside the call, and whatever the old download
// still sends is ignored.
TEST_F(OllamaSurfaceModelTest, ACancelledPullEndsAtOnceAndItsLateEndTouchesNothing)
{
    connect({}, {model("llama3"), model("phi3")});
    manager.pull(QStringLiteral("llama3"));
    // Created after pull(), so it counts only the signals that cancelPull() sends.
    QSignalSpy pullChanges(&manager, &QuelboOllamaSurfaceModel::pullChanged);
    // There is no settle() after this call, so the checks below hold only if the cancel takes
    // effect immediately.
    manager.cancelPull();
    EXPECT_EQ(manager.pullingModel(), std::nullopt);
    EXPECT_EQ(manager.pullProgress(), std::nullopt);
    EXPECT_EQ(manager.pullOutcome(), QStringLiteral("Download of \u201Cllama3\u201D cancelled."));
    // The cancel also reaches the future, which is how the side producing the answer learns to
    // stop.
    EXPECT_TRUE(ollama.pulls[0].promise->isCanceled());
    // Name, progress and outcome change under a single signal, so a listener is told once.
    EXPECT_EQ(pullChanges.size(), 1);

    // A new download at once; the old one's progress and its end, however
    // late and whatever they say, change nothing of it.
    manager.pull(QStringLiteral("phi3"));
    // Sends 99 of 100 through the first download's handler while the second one runs. Applied by
    // mistake, it would replace the "Preparing download" status checked below.
    ollama.pulls[0].progress({QStringLiteral("downloading"), 99, 100});
    answer(ollama.pulls[0].promise, QuelboAssistantResult<void>(std::unexpected(invalid)));
    settle();
    EXPECT_EQ(manager.pullingModel(), QStringLiteral("phi3"));
    EXPECT_EQ(manager.pullProgress()->status, QStringLiteral("Preparing download"));
    EXPECT_EQ(manager.errorMessage(), std::nullopt);
    // The old end neither reports its failure nor starts a refresh.
    EXPECT_FALSE(manager.isRefreshing());

    // The new download's own handler still works, with 3 of 4 giving 0.75, so late progress is
    // told apart by download and not just switched off.
    ollama.pulls[1].progress({QStringLiteral("downloading"), 3, 4});
    EXPECT_EQ(Content::progressFraction(manager.pullProgress()), 0.75);
}

// A running download does not block a refresh, and a finished refresh does not end the download.
TEST_F(OllamaSurfaceModelTest, ARefreshAndAPullRunSideBySide)
{
    connect({model("a")}, {});
    manager.pull(QStringLiteral("phi3"));
    manager.refresh();
    EXPECT_TRUE(manager.isRefreshing());
    EXPECT_EQ(manager.pullingModel(), QStringLiteral("phi3"));
    // The refresh brings version "2" and new lists while the promise in pulls[0] is still
    // unanswered.
    ollama.connect(QStringLiteral("2"), {model("a")}, QuelboAssistantResult<Models>(Models{}));
    EXPECT_EQ(manager.pullingModel(), QStringLiteral("phi3"));
    EXPECT_EQ(manager.version(), QStringLiteral("2"));
}

// No value means the bar has nothing to measure, which differs from 0.0, an empty bar.
TEST(OllamaSurfaceContentTest, ProgressBarValue)
{
    using P = QuelboOllamaPullProgress;
    // Both counts and a total above zero are needed for a fraction, so 0 of 0 is never divided.
    // Results are held between 0 and 1: 9 of 4 gives 1.0 and -3 of 4 gives 0.0. The last row needs
    // counts wider than 32 bits.
    const struct {
        const char *name;
        std::optional<P> progress;
        std::optional<double> fraction;
    } cases[] = {
        {"no progress", std::nullopt, std::nullopt},
        {"no counts", P{QStringLiteral("pulling manifest"), std::nullopt, std::nullopt}, std::nullopt},
        {"no total", P{QStringLiteral("x"), 5, std::nullopt}, std::nullopt},
        {"no completed", P{QStringLiteral("x"), std::nullopt, 5}, std::nullopt},
        {"total zero", P{QStringLiteral("x"), 0, 0}, std::nullopt},
        {"part", P{QStringLiteral("x"), 1, 4}, 0.25},
        {"over the total is full", P{QStringLiteral("x"), 9, 4}, 1.0},
        {"below zero is empty", P{QStringLiteral("x"), -3, 4}, 0.0},
        {"large counts", P{QStringLiteral("x"), 2'000'000'000'000, 4'000'000'000'000}, 0.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compared exactly, which works because 0.25, 0.5 and 1.0 have exact binary values. A case
        // such as 1 of 3 would need a tolerance.
        EXPECT_EQ(QuelboOllamaSurfaceContent::progressFraction(c.progress), c.fraction);
    }
    EXPECT_EQ(QuelboOllamaSurfaceContent::progressStatus(std::nullopt), QStringLiteral("Preparing download"));
}

// The line under the bar gives the percent and the bytes once the server
// counts them; 100% only when every byte is there.
TEST(OllamaSurfaceContentTest, TheProgressLineSaysHowFarInPercentAndBytes)
{
    using P = QuelboOllamaPullProgress;
    // The percent is cut and not rounded: 1.2 of 4.7 is 25.5 and shows 25%, and one missing byte
    // shows 99% although the sizes already round to 4.7 GB of 4.7 GB. Sizes are decimal, so
    // 5'000'000 bytes read 5.0 MB. A total of zero leaves the bare status.
    const struct {
        P progress;
        QString line;
    } cases[] = {
        {P{QStringLiteral("pulling manifest"), std::nullopt, std::nullopt}, QStringLiteral("pulling manifest")},
        {P{QStringLiteral("downloading"), 0, 0}, QStringLiteral("downloading")},
        {P{QStringLiteral("downloading"), 1'200'000'000, 4'700'000'000},
         QStringLiteral("25% \u00b7 1.2 GB of 4.7 GB \u00b7 downloading")},
        {P{QStringLiteral("downloading"), 4'699'999'999, 4'700'000'000},
         QStringLiteral("99% \u00b7 4.7 GB of 4.7 GB \u00b7 downloading")},
        {P{QStringLiteral("verifying"), 5'000'000, 5'000'000}, QStringLiteral("100% \u00b7 5.0 MB of 5.0 MB \u00b7 verifying")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboOllamaSurfaceContent::progressStatus(c.progress), c.line) << c.progress.status.toStdString();
}

// Absent and empty values are treated alike. The first model has no details and an empty digest,
// the second has details with an empty family.
TEST(OllamaSurfaceContentTest, DetailsShowADashForWhatIsMissing)
{
    using Row = QuelboOllamaSurfaceContent::DetailRow;
    const QString dash = QStringLiteral("\u2014");
    EXPECT_EQ(QuelboOllamaSurfaceContent::detailRows(model("a", QString())),
              (QList<Row>{{"Format", dash}, {"Family", dash}, {"Parameters", dash}, {"Quantization", dash}, {"Digest", dash}}));
    const auto full = model("b", QStringLiteral("sha256:1"),
                            QuelboOllamaModel::Details{QStringLiteral("gguf"), QString(), QStringLiteral("8B"), QStringLiteral("Q4_0")});
    EXPECT_EQ(QuelboOllamaSurfaceContent::detailRows(full),
              (QList<Row>{{"Format", "gguf"}, {"Family", dash}, {"Parameters", "8B"}, {"Quantization", "Q4_0"}, {"Digest", "sha256:1"}}));
}

// Looks for the unit in temporary folders passed in by the test, so the answer does not depend on
// what this computer has installed.
TEST(OllamaSurfaceContentTest, TheStartCommandIsTheUserServiceWhenOneIsInstalled)
{
    QTemporaryDir empty;
    QTemporaryDir units;
    QFile unit(units.filePath(QStringLiteral("ollama.service")));
    // Opening for writing creates the file. It stays empty, as only its presence under that name
    // is looked for.
    ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
    unit.close();
    EXPECT_FALSE(QuelboOllamaSurfaceContent::hasUserService({empty.path()}));
    // The unit lies in the second folder, so the search must go on after a folder without one.
    EXPECT_TRUE(QuelboOllamaSurfaceContent::hasUserService({empty.path(), units.path()}));
    EXPECT_EQ(QuelboOllamaSurfaceContent::startCommand(false), QStringLiteral("ollama serve"));
    EXPECT_EQ(QuelboOllamaSurfaceContent::startCommand(true), QStringLiteral("systemctl --user start ollama"));
}

// The title shown on a tab is also the raw value read back by fromRaw(), and letter case counts.
// Changing a title would make fromRaw() refuse the old one.
TEST(OllamaModelListTabTest, RawValuesAreTheTabTitles)
{
    EXPECT_EQ(QuelboOllamaModelListTabs::allCases(),
              (QList<QuelboOllamaModelListTab>{QuelboOllamaModelListTab::installed, QuelboOllamaModelListTab::available}));
    EXPECT_EQ(QuelboOllamaModelListTabs::rawValue(QuelboOllamaModelListTab::available), QStringLiteral("Available"));
    EXPECT_EQ(QuelboOllamaModelListTabs::fromRaw(QStringLiteral("Installed")), QuelboOllamaModelListTab::installed);
    EXPECT_EQ(QuelboOllamaModelListTabs::fromRaw(QStringLiteral("installed")), std::nullopt);
}

// The order matters to listeners: one that reads the settings on hearing the signal must find the
// new choice there, not the previous one.
TEST(OllamaAssistantChoiceTest, RemembersTheChoiceBeforeAnnouncingIt)
{
    QTemporaryDir folder;
    QuelboSettingsStore store(folder.filePath(QStringLiteral("defaults.json")));
    // One received signal, with what the settings held at that very moment.
    struct Heard {
        QuelboAssistantProviderID provider;
        QString model;
        QString providerThen;
        QString modelThen;
    };
    QList<Heard> heard;
    QuelboOllamaSurfaceModel manager;
    QObject::connect(&manager, &QuelboOllamaSurfaceModel::assistantSelectionRequested, &manager,
                     [&](QuelboAssistantProviderID provider, const QString &name) {
                         // The settings are read inside the handler, which runs directly within
                         // the signal. Reading them after useInAssistant() has returned would pass
                         // even if they were written too late.
                         heard.append({provider, name, store.string(QStringLiteral("Quelbo.Assistant.SelectedProvider")),
                                       store.string(QStringLiteral("Quelbo.Assistant.SelectedModel.ollama"))});
                     });
    manager.useInAssistant(model(QStringLiteral("llama3:8b"), QStringLiteral("sha256:1")), store);

    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].provider, QuelboAssistantProviderID::ollama);
    EXPECT_EQ(heard[0].model, QStringLiteral("llama3:8b"));
    // Whoever hears it can already read the choice.
    EXPECT_EQ(heard[0].providerThen, QStringLiteral("ollama"));
    EXPECT_EQ(heard[0].modelThen, QStringLiteral("llama3:8b"));
}
