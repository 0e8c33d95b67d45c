/*
 * Checks that project entities mirror the recent list, and that identifiers and search texts lead
 * back to the right ones. Each test notes folders as opened in the shared recent list, then builds
 * entities from it through the fixture's sources. Order matters: entities reflect the list as it
 * stands at the call, so a folder has to be noted before it is looked up.
 */
#include "ShellFixture.h"

#include "apps/quelbo/shell/QuelboProjectEntity.h"

#include <QTest>

namespace {

class ProjectEntityTest : public ShellTest {
protected:
    // The pointers are borrowed: the fixture keeps ownership of the list and the catalog, so the
    // result must not outlive it.
    QuelboProjectEntitySources sources() { return {recent.get(), catalog.get(), nullptr}; }
    QStringList names(const QList<QuelboProjectEntity> &entities)
    {
        QStringList list;
        for (const QuelboProjectEntity &entity : entities)
            list.append(entity.name);
        return list;
    }
    // Rebuilds the entities on each call and takes the first with that name. An unknown name gives
    // an empty string, so look an identifier up while its project is still listed.
    QString idOf(const QString &name)
    {
        for (const QuelboProjectEntity &entity : QuelboProjectEntity::allEntities(sources()))
            if (entity.name == name)
                return entity.id;
        return {};
    }
};

} // namespace

TEST_F(ProjectEntityTest, WithoutRecentProjectsEveryAnswerIsEmpty)
{
    const QuelboProjectEntityQuery query{sources()};
    EXPECT_TRUE(QuelboProjectEntity::allEntities(sources()).isEmpty());
    EXPECT_TRUE(query.suggestedEntities().isEmpty());
    // Empty text matches every entity, so the result is empty here only because the list is.
    EXPECT_TRUE(query.entitiesMatching(QString()).isEmpty());
    EXPECT_TRUE(query.entities({"anything"}).isEmpty());
    EXPECT_FALSE(QuelboProjectEntity::recentProject("anything", sources()));
}

TEST_F(ProjectEntityTest, EntitiesFollowTheRecentListWithTheirInstanceIdentifiers)
{
    const QString alpha = makeFolder("code/alpha"), beta = makeFolder("code/beta"), gamma = makeFolder("code/gamma");
    for (const QString &folder : {alpha, beta, gamma})
        recent->noteOpened(folder);
    recent->noteOpened(alpha); // alpha again, so most recent

    const QList<QuelboProjectEntity> entities = QuelboProjectEntity::allEntities(sources());
    // Opened as alpha, beta, gamma, alpha: the newest comes first, and the reopened alpha moves to
    // the front instead of appearing twice.
    EXPECT_EQ(names(entities), (QStringList{"alpha", "gamma", "beta"}));
    for (const QuelboProjectEntity &entity : entities) {
        // The identifier is the one kept with the folder's bookmark, and leads back to it.
        const auto project = QuelboProjectEntity::recentProject(entity.id, sources());
        ASSERT_TRUE(project);
        EXPECT_EQ(QFileInfo(project->url).fileName(), entity.name);
        EXPECT_FALSE(entity.id.isEmpty());
        EXPECT_EQ(entity.id, entity.id.toLower());
        // Strictly later than the fallback date, so the entity carries a real opening date.
        EXPECT_GT(entity.lastOpenedAt, QuelboProjectEntity::distantPast());
    }
    // Identifiers are stable: a second build gives the same ones.
    EXPECT_EQ(QuelboProjectEntity::allEntities(sources()), entities);
    // The lookup is exact.
    EXPECT_FALSE(QuelboProjectEntity::recentProject(entities.constFirst().id.toUpper(), sources()));

    // A project that leaves the recent list is no entity any more.
    const QString gammaID = idOf("gamma");
    // The project is found by a path inside its folder. Its identifier was read beforehand,
    // because idOf finds nothing after the removal.
    recent->remove(recent->project(gamma + "/x.py")->bookmarkID);
    EXPECT_EQ(names(QuelboProjectEntity::allEntities(sources())), (QStringList{"alpha", "beta"}));
    EXPECT_FALSE(QuelboProjectEntity::recentProject(gammaID, sources()));
}

TEST_F(ProjectEntityTest, AProjectTheCatalogHasNoDateForIsDatedTheDistantPast)
{
    const QString alpha = makeFolder("code/alpha");
    recent->noteOpened(alpha);
    // Only the catalog is swapped for one without entries; the recent list still holds alpha, so
    // the entity exists but has no date to take.
    QuelboProjectCatalogStore empty(std::nullopt, QuelboProjectStorage::bookmarkAccess());
    const auto entities = QuelboProjectEntity::allEntities({recent.get(), &empty, nullptr});
    ASSERT_EQ(entities.size(), 1);
    EXPECT_EQ(entities.constFirst().lastOpenedAt, QuelboProjectEntity::distantPast());
}

TEST_F(ProjectEntityTest, QueriesKeepTheListOrderAndMatchNamesOnly)
{
    for (const char *name : {"alpha-api", "Café-app", "beta", "ALPHABET"})
        recent->noteOpened(makeFolder(QStringLiteral("code/") + name));
    const QuelboProjectEntityQuery query{sources()};
    const QStringList all = names(QuelboProjectEntity::allEntities(sources()));
    // Reverse of the opening order. The rows below use this list as their expected result, so a
    // mismatch ends the test here.
    ASSERT_EQ(all, (QStringList{"ALPHABET", "beta", "Café-app", "alpha-api"}));

    // Asked in another order, twice and with an unknown one: list order, once each.
    EXPECT_EQ(names(query.entities({idOf("alpha-api"), idOf("beta"), idOf("beta"), "unknown"})),
              (QStringList{"beta", "alpha-api"}));

    // Case and accents are ignored, but the hyphen counts: "ALPHA-A" finds "alpha-api" and not
    // "ALPHABET".
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        {"", all},
        {"alpha", {"ALPHABET", "alpha-api"}},
        {"ALPHA-A", {"alpha-api"}},
        {"cafe", {"Café-app"}},
        {"CAFÉ", {"Café-app"}},
        {"gamma", {}},
        {idOf("beta"), {}}, // identifiers are not searched
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(query.entitiesMatching(c.text)), c.expected) << c.text.toStdString();
    EXPECT_EQ(names(query.suggestedEntities()), all);
}
