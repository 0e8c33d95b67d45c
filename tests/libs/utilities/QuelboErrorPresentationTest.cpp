#include "libs/utilities/QuelboErrorPresentation.h"
#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

class ZoErrorVMTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::processEvents();
        ALog().setObserver([this](const ZoLogEntry &entry) { logged.append(entry.message); });
    }
    void TearDown() override { ALog().setObserver(std::nullopt); }
    QStringList logged;
    const ZoError failure = ZoPlatformError{"QFileDevice", 5, "The file could not be read."};
};

TEST_F(ZoErrorVMTest, NoErrorChangesNothingAndLogsNothing)
{
    ZoErrorVM model;
    int changes = 0;
    QObject::connect(&model, &ZoErrorVM::changed, [&] { ++changes; });
    model.handleError(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_FALSE(model.showErrorAlert());
    EXPECT_EQ(model.errorMessage(), "An unknown error occurred \n ");
}

TEST_F(ZoErrorVMTest, AnErrorIsShownOnceTheMainThreadRuns)
{
    ZoErrorVM model;
    int willChange = 0;
    QObject::connect(&model, &ZoErrorVM::objectWillChange, [&] {
        ++willChange;
        EXPECT_FALSE(model.showErrorAlert()); // announced before the change
    });
    model.handleError(failure);
    EXPECT_FALSE(model.showErrorAlert());
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.showErrorAlert());
    EXPECT_EQ(model.errorMessage(), "An unknown error occurred \n The file could not be read.");
    EXPECT_EQ(logged, QStringList{R"(handleError Error Domain=QFileDevice Code=5 "The file could not be read.")"});
    EXPECT_GE(willChange, 1);
}

TEST_F(ZoErrorVMTest, ClearBeforeThePendingUpdateIsUndoneByIt)
{
    ZoErrorVM model;
    model.handleError(failure);
    model.clearError();
    EXPECT_FALSE(model.showErrorAlert());
    EXPECT_FALSE(model.currentError().has_value());
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.showErrorAlert());
    model.clearError();
    EXPECT_FALSE(model.showErrorAlert());
    EXPECT_EQ(model.errorMessage(), "An unknown error occurred \n ");
}

TEST_F(ZoErrorVMTest, FromAnotherThreadAndAfterTheModelIsGone)
{
    auto *model = new ZoErrorVM;
    std::thread worker([&] { model->handleError(ZoGenericError::errorWithMessage("late")); });
    worker.join();
    EXPECT_FALSE(model->showErrorAlert());
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->showErrorAlert());

    model->handleError(zojsonable_error::url_missing);
    delete model;
    QCoreApplication::processEvents(); // must not touch the deleted model
    EXPECT_EQ(logged.last(), "handleError url_missing");
}

TEST(ZoErrors, CodeDomainAndDescriptions)
{
    struct Case {
        ZoError error;
        int code;
        QString domain;
        QString description;
    };
    const Case cases[] = {
        {zojsonable_error::url_missing, 0, "ZoUtilities.zojsonable_error", "url_missing"},
        {zojsonable_error::json_serialize, 1, "ZoUtilities.zojsonable_error", "json_serialize"},
        {ZoGenericError::errorWithMessage("missing url"), 0, "ZoUtilities.ZoGenericError", R"(errorWithMessage("missing url"))"},
        {ZoGenericError::errorWithMessageAndCode("bad", 7), 1, "ZoUtilities.ZoGenericError", R"(errorWithMessageAndCode("bad", 7))"},
        {ZoGenericError::errorWithNSError({"D", 3, "x"}), 2, "ZoUtilities.ZoGenericError", R"(errorWithNSError(Error Domain=D Code=3 "x"))"},
        {ZoPlatformError{"NSCocoaErrorDomain", 260, "missing"}, 260, "NSCocoaErrorDomain", R"(Error Domain=NSCocoaErrorDomain Code=260 "missing")"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zo_error_code(c.error), c.code);
        EXPECT_EQ(zo_error_domain(c.error), c.domain);
        EXPECT_EQ(zo_error_description(c.error), c.description);
    }
    EXPECT_EQ(zo_error_localized_description(ZoGenericError::errorWithMessage("hidden")),
              QString::fromUtf8("The operation couldn\u2019t be completed. (ZoUtilities.ZoGenericError error 0.)"));
    EXPECT_EQ(zo_error_localized_description(ZoPlatformError{"D", 1, "readable"}), "readable");
}

} // namespace
