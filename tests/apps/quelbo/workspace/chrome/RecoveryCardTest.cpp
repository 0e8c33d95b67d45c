#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCardModel.h"

#include "RecoveryModelDouble.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
const QuelboChromeColors kColors = QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight));

} // namespace

using RecoveryCardTest = TempHomeTest;

TEST(ProjectNeedTest, TitlesAndMessages)
{
    struct Case {
        QuelboProjectNeed need;
        const char *title;
        const char *message;
    };
    const Case cases[] = {
        {QuelboProjectNeed::helper("the debugger"), "Quelbo Helper is required",
         "Set up the optional Quelbo Helper before using the debugger."},
        {QuelboProjectNeed::dependencies({}), "Project dependencies are missing",
         "Install the dependencies declared by this project before continuing."},
        {QuelboProjectNeed::dependencies({"numpy", "pandas"}), "Project dependencies are missing",
         "Install the project dependencies: numpy, pandas."},
        {QuelboProjectNeed::dependencies({"a", "b", "c", "d"}), "Project dependencies are missing",
         "Install the project dependencies: a, b, c, d."},
        {QuelboProjectNeed::dependencies({"a", "b", "c", "d", "e"}), "Project dependencies are missing",
         "Install the project dependencies: a, b, c, d, and more."},
        {QuelboProjectNeed::tool("pytest", "pytest"), "pytest is required",
         "Install pytest in the active project environment before continuing."},
        {QuelboProjectNeed::environment(), "The project environment is not ready",
         "Create the project .venv, or choose a different Python interpreter in Project Settings."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.need.title(), c.title);
        EXPECT_EQ(c.need.message(), c.message);
    }
}

TEST_F(RecoveryCardTest, ButtonsDispatchOnTheNeed)
{
    struct Case {
        QuelboProjectNeed need;
        QuelboInterpreterMode mode;
        const char *primaryTitle;
        QStringList primaryCalls;
        const char *secondaryTitle;
        QStringList secondaryCalls;
    };
    const Case cases[] = {
        {QuelboProjectNeed::helper("tests"), QuelboInterpreterMode::embedded, "Set Up Helper…", {"helperSetupPresented=1"},
         "Check Again", {"helperStatusChecked=0", "refreshHelperDependentState"}},
        {QuelboProjectNeed::dependencies({"numpy"}), QuelboInterpreterMode::embedded, "Install Dependencies",
         {"installProjectDependencies"}, "Open Packages", {"dockPanel packages"}},
        {QuelboProjectNeed::tool("coverage", "Coverage.py"), QuelboInterpreterMode::embedded, "Install Coverage.py",
         {"installProjectTool coverage Coverage.py"}, "Open Packages", {"dockPanel packages"}},
        {QuelboProjectNeed::environment(), QuelboInterpreterMode::helperVirtualEnvironment, "Prepare Environment",
         {"prepareProjectEnvironment"}, "Project Settings…", {"showProjectSettings"}},
        {QuelboProjectNeed::environment(), QuelboInterpreterMode::custom, "Prepare Environment", {"showProjectSettings"},
         "Project Settings…", {"showProjectSettings"}},
    };
    for (const Case &c : cases) {
        ModelDouble model;
        model.store.project.interpreterMode = c.mode;
        QuelboRecoveryCard card(&model, kColors, c.need);
        EXPECT_EQ(card.primaryButton()->text(), c.primaryTitle);
        EXPECT_EQ(card.secondaryButton()->text(), c.secondaryTitle);
        EXPECT_EQ(card.titleLabel()->text(), c.need.title());
        QTest::mouseClick(card.primaryButton(), Qt::LeftButton);
        EXPECT_EQ(model.calls, c.primaryCalls) << c.primaryTitle;
        model.calls.clear();
        QTest::mouseClick(card.secondaryButton(), Qt::LeftButton);
        EXPECT_EQ(model.calls, c.secondaryCalls) << c.secondaryTitle;
    }
}

TEST_F(RecoveryCardTest, PreparingDisablesOnlyTheEnvironmentPrimaries)
{
    ModelDouble model;
    QuelboRecoveryCard dependencies(&model, kColors, QuelboProjectNeed::dependencies({"numpy"}));
    QuelboRecoveryCard tool(&model, kColors, QuelboProjectNeed::tool("mypy", "mypy"));
    QuelboRecoveryCard environment(&model, kColors, QuelboProjectNeed::environment());
    QuelboRecoveryCard helper(&model, kColors, QuelboProjectNeed::helper("tests"));
    model.setPreparing(true);
    EXPECT_FALSE(dependencies.primaryButton()->isEnabled());
    EXPECT_EQ(dependencies.primaryButton()->text().trimmed(), "Installing…");
    EXPECT_EQ(tool.primaryButton()->text().trimmed(), "Installing…") << "the busy label has no tool name";
    EXPECT_EQ(environment.primaryButton()->text().trimmed(), "Preparing…");
    EXPECT_TRUE(helper.primaryButton()->isEnabled());
    EXPECT_EQ(helper.primaryButton()->text(), "Set Up Helper…");
    EXPECT_TRUE(dependencies.secondaryButton()->isEnabled());
    QTest::mouseClick(dependencies.secondaryButton(), Qt::LeftButton);
    EXPECT_EQ(model.calls, QStringList{"dockPanel packages"}) << "Open Packages still works";
    model.setPreparing(false);
    EXPECT_TRUE(dependencies.primaryButton()->isEnabled());
    EXPECT_EQ(tool.primaryButton()->text(), "Install mypy");
}

// An install that failed says so on the card it was pressed on, with why,
// until another one starts.
TEST_F(RecoveryCardTest, AFailedInstallIsSaidOnTheCard)
{
    ModelDouble model;
    QuelboRecoveryCard card(&model, kColors, QuelboProjectNeed::dependencies({"numpy"}));
    card.resize(420, card.heightForWidth(420));
    card.show();
    EXPECT_FALSE(card.failureLabel()->isVisible());
    model.setPreparing(true);
    const QString reason = QStringLiteral("Installing the project dependencies failed: No connection to the package index "
                                          "(Name or service not known).");
    model.failure = reason;
    model.setPreparing(false);
    EXPECT_TRUE(card.failureLabel()->isVisible());
    EXPECT_EQ(card.failureLabel()->text(), reason);
    EXPECT_TRUE(card.failureLabel()->wordWrap());
    EXPECT_EQ(card.primaryButton()->text(), "Install Dependencies") << "it can be tried again";
    // The card grows to hold the reason.
    card.resize(420, card.heightForWidth(420));
    QCoreApplication::processEvents();
    EXPECT_LE(card.failureLabel()->mapTo(&card, QPoint(0, card.failureLabel()->height())).y(), card.height());
    model.setFailure(std::nullopt);
    EXPECT_FALSE(card.failureLabel()->isVisible());
}

TEST_F(RecoveryCardTest, RetryNeedsBothATitleAndAnAction)
{
    ModelDouble model;
    int retries = 0;
    QuelboRecoveryCard titleOnly(&model, kColors, QuelboProjectNeed::environment(), QStringLiteral("Run Again"));
    EXPECT_EQ(titleOnly.retryButton(), nullptr);
    QuelboRecoveryCard actionOnly(&model, kColors, QuelboProjectNeed::environment(), std::nullopt, [&] { ++retries; });
    EXPECT_EQ(actionOnly.retryButton(), nullptr);
    QuelboRecoveryCard both(&model, kColors, QuelboProjectNeed::environment(), QStringLiteral("Run Again"), [&] { ++retries; });
    ASSERT_NE(both.retryButton(), nullptr);
    EXPECT_EQ(both.retryButton()->text(), "Run Again");
    QTest::mouseClick(both.retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST_F(RecoveryCardTest, NarrowCardsPutTheButtonsBelow)
{
    EXPECT_TRUE(QuelboRecoveryCard::fitsWide(500, 200, 200));
    EXPECT_TRUE(QuelboRecoveryCard::fitsWide(432, 200, 200));
    EXPECT_FALSE(QuelboRecoveryCard::fitsWide(431, 200, 200));

    ModelDouble model;
    QuelboRecoveryCard card(&model, kColors, QuelboProjectNeed::helper("the debugger"));
    card.resize(1400, 60);
    card.show();
    QApplication::processEvents();
    EXPECT_TRUE(card.isWide());
    EXPECT_EQ(card.primaryButton()->parentWidget()->geometry().top(), 10);
    card.resize(300, card.heightForWidth(300));
    QApplication::processEvents();
    EXPECT_FALSE(card.isWide());
    EXPECT_GT(card.primaryButton()->parentWidget()->geometry().top(), card.messageLabel()->mapTo(&card, QPoint(0, 0)).y());
    EXPECT_EQ(card.primaryButton()->parentWidget()->geometry().left(), 10);
    EXPECT_GE(card.height(), card.messageLabel()->mapTo(&card, QPoint(0, card.messageLabel()->height())).y())
        << "the message is never cut short";
    EXPECT_FALSE(card.buttonsStacked());
}

TEST_F(RecoveryCardTest, ASidePanelNarrowerThanTheButtonRowStacksTheButtonsAndWrapsTheTitle)
{
    EXPECT_FALSE(QuelboRecoveryCard::stacksButtons(200, 200));
    EXPECT_TRUE(QuelboRecoveryCard::stacksButtons(199, 200));

    ModelDouble model;
    QuelboRecoveryCard card(&model, kColors, QuelboProjectNeed::helper("Version control"));
    card.show();
    const int width = 190;
    card.resize(width, card.heightForWidth(width));
    QApplication::processEvents();
    EXPECT_FALSE(card.isWide());
    EXPECT_TRUE(card.buttonsStacked());
    EXPECT_GE(width, card.minimumSizeHint().width());
    // Each button shows its whole title inside the card, one above the other.
    for (QPushButton *button : {card.primaryButton(), card.secondaryButton()}) {
        const QRect shown(button->mapTo(&card, QPoint(0, 0)), button->size());
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        EXPECT_TRUE(card.rect().contains(shown)) << button->text().toStdString();
    }
    EXPECT_GT(card.secondaryButton()->mapTo(&card, QPoint(0, 0)).y(), card.primaryButton()->mapTo(&card, QPoint(0, 0)).y());
    // The title wraps rather than running past the card's edge.
    QLabel *title = card.titleLabel();
    EXPECT_LE(title->mapTo(&card, QPoint(title->width(), 0)).x(), width - 10);
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));
    EXPECT_GE(card.height(), card.secondaryButton()->mapTo(&card, QPoint(0, card.secondaryButton()->height())).y());
}

TEST_F(RecoveryCardTest, AHostThatGivesOnlyTheSizeHintShowsTheWholeCard)
{
    // A row that tops its cards gives each its size hint and no more: the
    // hint's height must be what the card needs at the hint's width.
    struct Case {
        QuelboProjectNeed need;
        int maximumWidth;
    };
    const Case cases[] = {
        {QuelboProjectNeed::environment(), QWIDGETSIZE_MAX},
        {QuelboProjectNeed::environment(), 330},
        {QuelboProjectNeed::tool("pytest", "pytest"), 330},
        {QuelboProjectNeed::helper("the debugger"), 260},
        {QuelboProjectNeed::dependencies({"numpy", "pandas", "requests", "rich", "httpx"}), 400},
    };
    for (const Case &c : cases) {
        ModelDouble model;
        QWidget host;
        auto *row = new QHBoxLayout(&host);
        auto *card = new QuelboRecoveryCard(&model, kColors, c.need, QStringLiteral("Run Again"), [] {});
        card->setMaximumWidth(c.maximumWidth);
        row->addWidget(card, 0, Qt::AlignTop);
        row->addStretch(1);
        host.resize(host.sizeHint());
        host.show();
        QApplication::processEvents();
        const auto bottomOf = [&](QWidget *widget) { return widget->mapTo(card, QPoint(0, widget->height())).y(); };
        const std::string name = c.need.title().toStdString() + " at most " + std::to_string(c.maximumWidth);
        EXPECT_GE(card->height(), card->heightForWidth(card->width())) << name;
        EXPECT_GE(card->height(), bottomOf(card->messageLabel()) + 10) << name;
        EXPECT_GE(card->height(), bottomOf(card->secondaryButton()) + 10) << name;
        EXPECT_GE(card->messageLabel()->height(), card->messageLabel()->heightForWidth(card->messageLabel()->width())) << name;
    }
}

