#include "libs/utilities/QuelboErrorPresentation.h"
#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

class QuelboErrorPresentationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::processEvents();
        ALog().setObserver([this](const QuelboLogEntry &entry) { logged.append(entry.message); });
    }
    void TearDown() override { ALog().setObserver(std::nullopt); }
    QStringList logged;
    const QuelboError failure = QuelboPlatformError{"QFileDevice", 5, "The file could not be read."};
};

TEST_F(QuelboErrorPresentationTest, NoErrorChangesNothingAndLogsNothing)
{
    QuelboErrorPresentation model;
    int changes = 0;
    QObject::connect(&model, &QuelboErrorPresentation::changed, [&] { ++changes; });
    model.handleError(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_FALSE(model.showErrorAlert());
    EXPECT_EQ(model.errorMessage(), "An unknown error occurred \n ");
}

TEST_F(QuelboErrorPresentationTest, AnErrorIsShownOnceTheMainThreadRuns)
{
    QuelboErrorPresentation model;
    int willChange = 0;
    QObject::connect(&model, &QuelboErrorPresentation::objectWillChange, [&] {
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

TEST_F(QuelboErrorPresentationTest, ClearBeforeThePendingUpdateIsUndoneByIt)
{
    QuelboErrorPresentation model;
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

TEST_F(QuelboErrorPresentationTest, FromAnotherThreadAndAfterTheModelIsGone)
{
    auto *model = new QuelboErrorPresentation;
    std::thread worker([&] { model->handleError(QuelboGenericError::errorWithMessage("late")); });
    worker.join();
    EXPECT_FALSE(model->showErrorAlert());
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->showErrorAlert());

    model->handleError(QuelboJsonCodingError::urlMissing);
    delete model;
    QCoreApplication::processEvents(); // must not touch the deleted model
    EXPECT_EQ(logged.last(), "handleError url_missing");
}

TEST(QuelboSystemError, CodeDomainAndDescriptions)
{
    struct Case {
        QuelboError error;
        int code;
        QString domain;
        QString description;
    };
    const Case cases[] = {
        {QuelboJsonCodingError::urlMissing, 0, "QuelboUtilities.QuelboJsonCodingError", "url_missing"},
        {QuelboJsonCodingError::jsonSerialize, 1, "QuelboUtilities.QuelboJsonCodingError", "json_serialize"},
        {QuelboGenericError::errorWithMessage("missing url"), 0, "QuelboUtilities.QuelboGenericError", R"(errorWithMessage("missing url"))"},
        {QuelboGenericError::errorWithMessageAndCode("bad", 7), 1, "QuelboUtilities.QuelboGenericError", R"(errorWithMessageAndCode("bad", 7))"},
        {QuelboGenericError::fromPlatformError({"D", 3, "x"}), 2, "QuelboUtilities.QuelboGenericError", R"(fromPlatformError(Error Domain=D Code=3 "x"))"},
        {QuelboPlatformError{"NSCocoaErrorDomain", 260, "missing"}, 260, "NSCocoaErrorDomain", R"(Error Domain=NSCocoaErrorDomain Code=260 "missing")"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(errorCode(c.error), c.code);
        EXPECT_EQ(errorDomain(c.error), c.domain);
        EXPECT_EQ(errorDescription(c.error), c.description);
    }
    EXPECT_EQ(localizedErrorDescription(QuelboGenericError::errorWithMessage("hidden")),
              QString::fromUtf8("The operation couldn\u2019t be completed. (QuelboUtilities.QuelboGenericError error 0.)"));
    EXPECT_EQ(localizedErrorDescription(QuelboPlatformError{"D", 1, "readable"}), "readable");
}

} // namespace
