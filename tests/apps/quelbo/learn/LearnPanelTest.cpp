// The Learn panel over a real workspace model, the shipped examples folder
// and a real settings file, used through its rows and buttons.
#include "tests/apps/quelbo/workspace/panels/PanelsFixture.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/learn/views/QuelboLearnPanel.h"
#include "apps/quelbo/learn/views/QuelboLearnRows.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"

#include <QJsonArray>
#include <QPushButton>
#include <QTest>

namespace {

class LearnPanelTest : public PanelsTest {
protected:
    template <class T>
    static QList<T *> shown(QWidget &panel)
    {
        QList<T *> widgets;
        // The rows of an earlier refresh are on their way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (T *widget : panel.findChildren<T *>())
            widgets.append(widget);
        return widgets;
    }
    static QuelboLearnSectionHeader *header(QWidget &panel, const QString &title)
    {
        for (auto *header : shown<QuelboLearnSectionHeader>(panel))
            if (header->text() == title)
                return header;
        return nullptr;
    }
    static QPushButton *button(QWidget &panel, const QString &text)
    {
        for (auto *button : shown<QPushButton>(panel))
            if (button->text() == text)
                return button;
        return nullptr;
    }
    static void settle(QuelboLearnPanel &panel)
    {
        QCoreApplication::processEvents();
        panel.refreshNow();
        QCoreApplication::processEvents();
    }
    QUrl lesson(const QString &fileName) const
    {
        return QUrl::fromLocalFile(QuelboAppFolders::examplesFolderURL->toLocalFile() + u'/' + fileName);
    }
};

} // namespace

TEST_F(LearnPanelTest, AFreshInstallationShowsTheCourseAndMarksLessonsComplete)
{
    auto model = makeListedModel();
    QuelboLearnPanel panel(model);
    panel.resize(280, 600);
    panel.show();
    settle(panel);

    ASSERT_EQ(panel.courses().size(), 1);
    ASSERT_EQ(panel.courses().first().lessons.size(), 6);
    auto rows = shown<QuelboLearnLessonRow>(panel);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(rows.first()->isCurrent()) << "with no lesson open the first one is current";
    EXPECT_FALSE(rows.first()->isComplete());
    EXPECT_EQ(rows.at(2)->accessibleName(), QStringLiteral("Loops, 0 percent complete"));
    EXPECT_EQ(rows.at(2)->toolTip(), QStringLiteral("Open L03_Loops.py"));
    EXPECT_EQ(header(panel, QStringLiteral("Python Basics"))->accessibleName(), QStringLiteral("Python Basics, 0/6"));

    QPushButton *mark = button(panel, QStringLiteral("Mark complete"));
    ASSERT_TRUE(mark);
    QTest::mouseClick(mark, Qt::LeftButton);
    settle(panel);
    EXPECT_EQ(defaults.value(QStringLiteral("Quelbo.Learn.CompletedLessons")).toArray(), QJsonArray({"L01_Output_and_Variables.py"}));
    EXPECT_TRUE(shown<QuelboLearnLessonRow>(panel).first()->isComplete());
    EXPECT_TRUE(button(panel, QStringLiteral("Mark incomplete")));
    EXPECT_EQ(header(panel, QStringLiteral("Python Basics"))->accessibleName(), QStringLiteral("Python Basics, 1/6"));

    // Clicking "Loops" opens it in the editor; it becomes the current lesson.
    QTest::mouseClick(shown<QuelboLearnLessonRow>(panel).at(2), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->editorTabs().selectedFileURL() == lesson(QStringLiteral("L03_Loops.py")); }));
    // The user's own copy opens for editing, though it lies outside the project.
    EXPECT_FALSE(model->documentState().readOnlyReason(lesson(QStringLiteral("L03_Loops.py"))).has_value());
    EXPECT_TRUE(model->documentState().acceptsEdits(lesson(QStringLiteral("L03_Loops.py"))));
    settle(panel);
    rows = shown<QuelboLearnLessonRow>(panel);
    EXPECT_TRUE(rows.at(2)->isCurrent());
    EXPECT_FALSE(rows.first()->isCurrent());
    QTest::mouseClick(button(panel, QStringLiteral("Mark complete")), Qt::LeftButton);
    settle(panel);
    EXPECT_EQ(defaults.value(QStringLiteral("Quelbo.Learn.CompletedLessons")).toArray(),
              QJsonArray({"L01_Output_and_Variables.py", "L03_Loops.py"}));

    // A new panel (another window, a later launch) reads the marks back.
    QuelboLearnPanel again(model);
    again.show();
    settle(again);
    EXPECT_EQ(again.completedLessonIDs(), (QSet<QString>{"L01_Output_and_Variables.py", "L03_Loops.py"}));
}

TEST_F(LearnPanelTest, SectionsExpandAndGuideButtonsActOnTheWindow)
{
    auto model = makeListedModel();
    QuelboLearnPanel panel(model);
    panel.resize(280, 900);
    panel.show();
    settle(panel);

    // Collapsed at first, with their counts.
    QuelboLearnSectionHeader *guides = header(panel, QStringLiteral("Using Quelbo"));
    ASSERT_TRUE(guides);
    EXPECT_EQ(guides->accessibleName(), QStringLiteral("Using Quelbo, 7 guides"));
    EXPECT_EQ(shown<QuelboLearnLessonRow>(panel).size(), 6);
    const qsizetype examples = panel.examples().size();
    EXPECT_GT(examples, 0);
    EXPECT_EQ(header(panel, QStringLiteral("Example Scripts"))->accessibleName(),
              QStringLiteral("Example Scripts, %1 examples").arg(examples));
    for (const auto &example : panel.examples())
        EXPECT_FALSE(example.fileName.startsWith(QLatin1String("L0"))) << "lessons are not examples";

    QTest::mouseClick(header(panel, QStringLiteral("Example Scripts")), Qt::LeftButton);
    settle(panel);
    EXPECT_EQ(shown<QuelboLearnLessonRow>(panel).size(), 6 + examples);

    QTest::mouseClick(header(panel, QStringLiteral("Using Quelbo")), Qt::LeftButton);
    settle(panel);
    QTest::mouseClick(header(panel, QStringLiteral("Run a Python File")), Qt::LeftButton);
    settle(panel);
    QPushButton *runOutput = button(panel, QStringLiteral("Open Run Output"));
    ASSERT_TRUE(runOutput);
    QTest::mouseClick(runOutput, Qt::LeftButton);
    EXPECT_EQ(model->layoutModel().state().resultsSurface, QuelboResultsSurface::run);

    QTest::mouseClick(header(panel, QStringLiteral("Use the Python Console")), Qt::LeftButton);
    settle(panel);
    EXPECT_TRUE(button(panel, QStringLiteral("Open Run Output"))) << "an expanded guide stays expanded";
    QTest::mouseClick(button(panel, QStringLiteral("Open Python Console")), Qt::LeftButton);
    EXPECT_EQ(model->layoutModel().state().resultsSurface, QuelboResultsSurface::console);

    // Collapsing the course hides its rows; the examples stay.
    QTest::mouseClick(header(panel, QStringLiteral("Python Basics")), Qt::LeftButton);
    settle(panel);
    EXPECT_EQ(shown<QuelboLearnLessonRow>(panel).size(), examples);
}
