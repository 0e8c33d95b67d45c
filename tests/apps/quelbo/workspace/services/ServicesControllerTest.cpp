#include "ServicesFixture.h"

#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

class ServicesControllerTest : public ServicesTest {};

// A change of one concern is announced by that concern's controller alone:
// neither its siblings nor the window model's catch-all signal fire, so only
// the views that show it refresh.
TEST_F(ServicesControllerTest, EachChangeIsAnnouncedOnlyByItsOwnController)
{
    auto &services = openServices(false);
    struct Case {
        const char *name;
        QuelboHelperBackedController *owner;
        std::function<void()> change;
    };
    const QList<Case> cases = {
        {"package search text", &services.packages(),
         [&] { services.packages().setPackageSearchText(QStringLiteral("requests")); }},
        {"package source", &services.packages(),
         [&] { services.packages().addPackageRepository(QStringLiteral("https://idx.example.com/simple")); }},
        {"working tree status", &services.workingTree(),
         [&] { services.workingTree().applyGitStatus({{QStringLiteral(" M"), QStringLiteral("a.py"), std::nullopt}}); }},
        {"branch prompt", &services.git(), [&] { services.git().setNewGitBranchName(QStringLiteral("feature")); }},
        {"docker selection", &services.cloud(), [&] { services.cloud().selectDockerContainer(QStringLiteral("c1")); }},
    };
    const QList<QuelboHelperBackedController *> controllers = {&services.packages(), &services.workingTree(),
                                                               &services.git(), &services.cloud()};
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (auto *controller : controllers)
            spies.push_back(std::make_unique<QSignalSpy>(controller, &QuelboHelperBackedController::changed));
        entry.change();
        for (qsizetype i = 0; i < controllers.size(); ++i)
            EXPECT_EQ(spies[i]->isEmpty(), controllers[i] != entry.owner) << controllers[i]->metaObject()->className();
    }
}

} // namespace
