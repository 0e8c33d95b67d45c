#include "ShellFixture.h"
#include "tests/support/OfflineHelperClient.h"

#include "apps/quelbo/shell/QuelboProjectLauncherModel.h"
#include "apps/quelbo/shell/QuelboProjectLauncherView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTest>

namespace {

class LauncherViewTest : public ShellTest {
protected:
    void open(const QStringList &names)
    {
        for (const QString &name : names)
            recent->noteOpened(makeFolder("code/" + name));
    }
    void makeView()
    {
        model = std::make_unique<QuelboProjectLauncherModel>([this](const QString &folder) { opened.append(folder); },
                                                             [this](const QString &id) { recent->remove(id); },
                                                             [this] { ++chooseCalls; }, *recent);
        view = std::make_unique<QuelboProjectLauncherView>(*model, offlineHelperClient());
        view->resize(840, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    QString folder(const QString &name) const { return QDir::cleanPath(home.path() + "/code/" + name); }

    std::unique_ptr<QuelboProjectLauncherModel> model;
    std::unique_ptr<QuelboProjectLauncherView> view;
    QStringList opened;
    int chooseCalls = 0;
};

} // namespace

TEST_F(LauncherViewTest, ShowsTheRecentProjectsWithTheFirstSelectedAndSearchFocused)
{
    open({"one", "two", "three"});
    makeView();
    EXPECT_EQ(view->sectionTitleText(), "RECENTLY OPENED");
    EXPECT_EQ(view->countText(), "3 available");
    EXPECT_EQ(view->rowWidgets().size(), 3);
    EXPECT_EQ(view->selectedIndex(), 0);
    QTRY_VERIFY(view->searchField()->hasFocus());
    // Return opens the selected row, the most recently opened project.
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{folder("three")});
}

TEST_F(LauncherViewTest, ArrowsMoveTheSelectionWithinTheRowsAndTypingFilters)
{
    open({"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"});
    makeView();
    EXPECT_EQ(view->rowWidgets().size(), 6);
    EXPECT_EQ(view->countText(), "6 of 8 · type to search all");
    QTest::keyClick(view->searchField(), Qt::Key_Up);
    EXPECT_EQ(view->selectedIndex(), 0);
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(view->searchField(), Qt::Key_Down);
    EXPECT_EQ(view->selectedIndex(), 5);

    QTest::keyClicks(view->searchField(), "eta");
    EXPECT_EQ(view->sectionTitleText(), "RESULTS");
    EXPECT_EQ(view->countText(), "4 of 8");
    EXPECT_EQ(view->selectedIndex(), 0);
    QTest::keyClick(view->searchField(), Qt::Key_Down);
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{folder("eta")});
}

TEST_F(LauncherViewTest, ClickingARowOpensItsProjectWhateverIsSelected)
{
    open({"left", "right"});
    makeView();
    QWidget *second = view->rowWidgets().at(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_EQ(opened, QStringList{folder("left")});
}

TEST_F(LauncherViewTest, EmptyStatesForNoProjectsAndNoMatches)
{
    makeView();
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->countText(), "0 available");
    recent->noteOpened(makeFolder("code/solo"));
    // The store's change notice reloads the launcher.
    QTRY_COMPARE(view->rowWidgets().size(), 1);
    EXPECT_FALSE(view->showsEmptyState());
    QTest::keyClicks(view->searchField(), "zzz");
    EXPECT_TRUE(view->showsEmptyState());
    view->clearSearch();
    EXPECT_EQ(view->searchField()->text(), "");
    EXPECT_EQ(view->rowWidgets().size(), 1);
    // Return with nothing selectable opens nothing.
    QTest::keyClicks(view->searchField(), "zzz");
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_TRUE(opened.isEmpty());
}

// Ctrl+O belongs to the launcher window's File menu.
TEST_F(LauncherViewTest, CtrlKFocusesTheSearch)
{
    open({"p"});
    makeView();
    view->setFocus();
    view->rowWidgets().first()->setFocus();
    QTest::keyClick(view.get(), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(view->searchField()->hasFocus());
}

// The row that was right-clicked goes away while its own menu is still
// unwinding: the launcher must survive that and list the rest.
TEST_F(LauncherViewTest, RemoveFromProjectsDropsTheRowAndKeepsTheLauncherWorking)
{
    open({"keep", "drop"});
    makeView();
    ASSERT_EQ(view->rowWidgets().size(), 2);
    QWidget *row = view->rowWidgets().first(); // "drop", the most recent
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        EXPECT_EQ(menu->actions().first()->text(), "Remove from Projects");
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        chosen = true;
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
    QApplication::sendEvent(row, &event);
    ASSERT_TRUE(chosen);
    QTRY_COMPARE(view->rowWidgets().size(), 1);
    EXPECT_EQ(view->countText(), "1 available");
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{folder("keep")});
}

// As the launcher scene binds it, opening records the project, whose change
// notice rebuilds the rows under the click that opened it.
TEST_F(LauncherViewTest, ClickingARowThatReordersTheListKeepsTheLauncherWorking)
{
    open({"older", "newer"});
    model = std::make_unique<QuelboProjectLauncherModel>(
        [this](const QString &folder) { opened.append(folder); recent->noteOpened(folder); },
        [this](const QString &id) { recent->remove(id); }, [] {}, *recent);
    view = std::make_unique<QuelboProjectLauncherView>(*model, offlineHelperClient());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QWidget *second = view->rowWidgets().at(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_EQ(opened, QStringList{folder("older")});
    QTRY_COMPARE(view->rowWidgets().size(), 2);
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_EQ(opened, (QStringList{folder("older"), folder("older")})) << "the reopened project is first now";
}

// A folder name or path longer than the row is shortened with an ellipsis,
// never cut off in the middle of a letter at the row's edge.
TEST_F(LauncherViewTest, LongNamesAndPathsAreShortenedToTheRow)
{
    // Long enough that neither the name nor the path fits whatever the fonts
    // of the machine measure (the path loses its home to "~", the name is in
    // the larger font).
    const QString longName = QStringLiteral("A very long project name that keeps going and going \u00dc\u00f1\u00ed\u00e7 \u9879\u76ee for the title bar")
                                 .repeated(3);
    open({longName});
    makeView();
    ASSERT_EQ(view->rowWidgets().size(), 1);
    QWidget *row = view->rowWidgets().first();
    const QList<QLabel *> labels = row->findChildren<QLabel *>();
    int texts = 0;
    for (const QLabel *label : labels) {
        if (label->text().isEmpty())
            continue;
        ++texts;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
        EXPECT_TRUE(row->rect().contains(label->geometry())) << label->text().toStdString();
        EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
    }
    EXPECT_EQ(texts, 2) << "the name and the path";
    EXPECT_TRUE(row->accessibleName().startsWith(longName + ", ")) << "the whole name is still told";
}

// Tab walks from the search field over the three buttons, and the one that
// has the keyboard shows it with a ring a user can see.
TEST_F(LauncherViewTest, TabReachesTheButtonsAndTheFocusedOneShowsARing)
{
    open({"p"});
    makeView();
    QTRY_VERIFY(view->searchField()->hasFocus());
    QPushButton *clone = nullptr;
    for (QPushButton *button : view->findChildren<QPushButton *>())
        if (button->text() == "Clone Repository")
            clone = button;
    ASSERT_TRUE(clone);
    const QImage before = clone->grab().toImage();
    QStringList reached;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget()))
            reached << button->text();
    }
    EXPECT_EQ(reached, (QStringList{"New Python Project", "Clone Repository", "Open Project"}));
    clone->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(clone->hasFocus());
    const QImage focused = clone->grab().toImage();
    const QPoint edge(clone->width() / 2, 1);
    const QColor plain = before.pixelColor(edge), ring = focused.pixelColor(edge);
    EXPECT_GT(std::abs(ring.lightness() - plain.lightness()) + std::abs(ring.hue() - plain.hue()), 40)
        << plain.name().toStdString() << " → " << ring.name().toStdString();
}
