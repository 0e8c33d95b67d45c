/*
 * Exercises widget helpers that place a view by layout rules, along with visibility, animation
 * removal, controller nesting and running work on the main thread. A rule is an object belonging
 * to the placed widget; it acts when made and again when the parent, the widget or the one it
 * refers to changes size or position. The tests therefore read geometry straight after each
 * change, without running the event loop.
 */
#include "libs/utilities/QuelboMainThread.h"
#include "libs/utilities/QuelboViewBase.h"
#include "libs/utilities/QuelboViewExtensions.h"
#include "libs/utilities/QuelboViewActions.h"

#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

class ZoViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected numbers below build on this 400 by 300 parent. It owns the view, which is
        // deleted with it.
        root.resize(400, 300);
        view = new QWidget(&root);
        view->setGeometry(10, 10, 50, 40);
        root.show(); // hidden widgets hold their move and resize events back until shown
    }
    QWidget root;
    QWidget *view = nullptr;
};

TEST_F(ZoViewTest, SubviewsInPreOrder)
{
    QWidget parent;
    auto *a = new QWidget(&parent);
    auto *a1 = new QWidget(a);
    auto *b = new QWidget(&parent);
    auto *a2 = new QWidget(a);
    // a2 was created after b but is listed before it, because each child's own subtree comes
    // first. The starting widget is left out.
    EXPECT_EQ(all_sub_views(&parent), (QList<QWidget *>{a, a1, a2, b}));
    EXPECT_TRUE(all_sub_views(b).isEmpty());
}

TEST_F(ZoViewTest, HideAndShowFollowTheArgument)
{
    hide_view(view);
    EXPECT_TRUE(view->isHidden());
    show_view(view);
    EXPECT_FALSE(view->isHidden());
    // Passing false does the opposite instead of nothing: hide_view shows and show_view hides.
    hide_view(view, false);
    EXPECT_FALSE(view->isHidden());
    show_view(view, false);
    EXPECT_TRUE(view->isHidden());
    hide_view(view, false); // shows a hidden view
    EXPECT_FALSE(view->isHidden());
}

TEST_F(ZoViewTest, EdgeInsetsHoldWhenTheParentResizes)
{
    EXPECT_NE(util_align_right_anchor(view, 8), nullptr);
    EXPECT_NE(util_align_left_anchor(view, 8), nullptr);
    util_align_top_anchor(view, 5);
    util_align_bottom_anchor(view, 5);
    EXPECT_FALSE(zo_translatesAutoresizingMaskIntoConstraints(view));
    // Insets of 8 left and right leave a width of 384; insets of 5 above and below leave a height
    // of 290.
    EXPECT_EQ(view->geometry(), QRect(8, 5, 400 - 16, 300 - 10));

    root.resize(600, 200);
    EXPECT_EQ(view->geometry(), QRect(8, 5, 600 - 16, 200 - 10));
}

TEST_F(ZoViewTest, FillSuperviewAndItsEdgeForm)
{
    util_fill_superview(view);
    EXPECT_EQ(view->geometry(), root.rect());
    root.resize(320, 240);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 320, 240));

    auto *other = new QWidget(&root);
    other->setGeometry(5, 5, 5, 5);
    util_fill_superview_to_edges(other);
    EXPECT_EQ(other->geometry(), QRect(0, 0, 320, 240));
    // One rule per edge, each a child of the widget it places.
    EXPECT_EQ(other->findChildren<ZoLayoutConstraint *>().size(), 4);
}

TEST_F(ZoViewTest, WithoutAParentNothingChanges)
{
    QWidget lonely;
    lonely.setGeometry(1, 2, 30, 40);
    util_fill_superview(&lonely);
    // These rules are measured against the parent. Without one the helpers return null and leave
    // the flag and the geometry alone.
    EXPECT_EQ(util_align_top_anchor(&lonely, 3), nullptr);
    EXPECT_EQ(util_fill_width_anchor(&lonely), nullptr);
    EXPECT_TRUE(zo_translatesAutoresizingMaskIntoConstraints(&lonely));
    EXPECT_EQ(lonely.geometry(), QRect(1, 2, 30, 40));
    EXPECT_TRUE(lonely.findChildren<ZoLayoutConstraint *>().isEmpty());
}

TEST_F(ZoViewTest, CentringKeepsTheFrameFlagAndSizeRulesCap)
{
    ZoLayoutConstraint *centre = util_align_center_x_anchor(view, 10);
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(zo_translatesAutoresizingMaskIntoConstraints(view));
    // QRect::center() rounds down: x 185 and width 50 end at pixel 234, giving 209, so 1 is added
    // to reach 210.
    EXPECT_EQ(view->geometry().center().x() + 1, 200 + 10 - 25 + 25); // centre at 210 for a width of 50
    // A new constant moves the view at once, to 200 - 20 - 25 = 155.
    centre->setConstant(-20);
    EXPECT_EQ(view->x(), 200 - 20 - 25);

    // Centring left the frame flag on; a size rule turns it off.
    util_height_anchor_less_than(view, 300);
    EXPECT_FALSE(zo_translatesAutoresizingMaskIntoConstraints(view));
    view->resize(50, 120);
    EXPECT_EQ(view->height(), 120); // anything up to 300 is allowed
    view->resize(50, 500);
    EXPECT_EQ(view->height(), 300);

    // Changing the width makes the centring rule run again, which moves x from 155 to 145.
    util_width_anchor(view, 70);
    EXPECT_EQ(view->width(), 70);
    EXPECT_EQ(view->x(), 200 - 20 - 35); // re-centred for the new width
}

TEST_F(ZoViewTest, RulesAgainstAnotherWidgetFollowIt)
{
    auto *header = new QWidget(&root);
    header->setGeometry(0, 0, 400, 30);
    // A child added after its parent was shown stays hidden until shown itself, and its moves
    // would not reach the rules that follow it.
    header->show();
    // The header ends at 30, so the top lands on 34. The negative offset puts the left edge at 400
    // - 100 = 300, inside the header, and the bottom offset counts upwards from 300 to 290.
    ZoLayoutConstraint *below = util_align_top_anchor_to_bottom_of_view(view, header, 4);
    util_align_left_anchor_to_right_of_view(view, header, -100);
    util_align_bottom_anchor_to_bottom_of_view(view, &root, 10);
    EXPECT_EQ(view->geometry().top(), 34);
    EXPECT_EQ(view->geometry().left(), 300);
    EXPECT_EQ(view->geometry().top() + view->height(), 290);

    header->setGeometry(0, 0, 350, 60);
    EXPECT_EQ(view->geometry().top(), 64);
    EXPECT_EQ(view->geometry().left(), 250);

    // Still active, the rule would pull the top to 10 + 4 = 14.
    below->setActive(false);
    header->setGeometry(0, 0, 350, 10);
    EXPECT_EQ(view->geometry().top(), 64); // an inactive rule no longer applies

    auto *right = new QWidget(&root);
    right->show();
    util_width_anchor(right, 20);
    util_align_right_anchor_to_left_of_view(right, view, 5);
    EXPECT_EQ(right->x() + right->width(), view->x() - 5);
    util_align_center_y_anchor_to_center_y_of_view(right, view);
    EXPECT_EQ(right->y() + right->height() / 2, view->y() + view->height() / 2);
}

TEST_F(ZoViewTest, OperationsAreCallableByName)
{
    ZoViewRuntime runtime(view);
    ZoLayoutConstraint *made = nullptr;
    // invokeMethod finds the method by its text name and argument types and returns false when
    // nothing matches, so renaming a method or changing a parameter type shows up here and not at
    // compile time.
    ASSERT_TRUE(QMetaObject::invokeMethod(&runtime, "util_align_left_anchorWithPixel", Q_RETURN_ARG(ZoLayoutConstraint *, made),
                                          Q_ARG(qreal, 12)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(view->x(), 12);
    auto *other = new QWidget(&root);
    other->setGeometry(0, 100, 10, 10);
    ASSERT_TRUE(QMetaObject::invokeMethod(&runtime, "util_align_top_anchor_to_bottom_of_viewWithView",
                                          Q_RETURN_ARG(ZoLayoutConstraint *, made), Q_ARG(QWidget *, other), Q_ARG(qreal, 2)));
    // The other widget ends at 110, plus the gap of 2.
    EXPECT_EQ(view->y(), 112);
    ASSERT_TRUE(QMetaObject::invokeMethod(&runtime, "util_fill_height_anchor", Q_RETURN_ARG(ZoLayoutConstraint *, made)));
    // The height matches the whole parent, not the space left below the top at 112.
    EXPECT_EQ(view->height(), 300);
}

TEST_F(ZoViewTest, AnimationsOfTheTreeAreStoppedAndRemoved)
{
    auto *child = new QWidget(view);
    auto *own = new QPropertyAnimation(view, "pos", view);
    auto *childs = new QPropertyAnimation(child, "size", child);
    // At 100 seconds, both animations are still running when they are removed.
    own->setDuration(100000);
    own->setEndValue(QPoint(100, 100));
    childs->setDuration(100000);
    childs->setEndValue(QSize(10, 10));
    own->start();
    childs->start();
    QPointer<QPropertyAnimation> a(own), b(childs);
    removeLayerAnimationsRecursively(view);
    EXPECT_TRUE(view->findChildren<QAbstractAnimation *>().isEmpty());
    // The animations have already left the tree, but deletion is deferred. No event loop is
    // running here, so the pending deletes are delivered by hand before the guarded pointers are
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}

TEST(ZoViewController, AddAndRemoveChild)
{
    ZoViewController parent(new QWidget);
    parent.view()->resize(200, 100);
    auto *below = new QWidget(parent.view());
    auto *child = new ZoViewController(new QWidget);
    parent.add_child(child, QRect(5, 6, 70, 80));
    EXPECT_EQ(parent.childControllers(), QList<ZoViewController *>{child});
    EXPECT_EQ(child->parentController(), &parent);
    EXPECT_EQ(child->view()->parentWidget(), parent.view());
    EXPECT_EQ(child->view()->geometry(), QRect(5, 6, 70, 80));
    // Qt lists direct children from bottom to top, so the last one is drawn above the widget that
    // was there before.
    EXPECT_EQ(parent.view()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last(), child->view()); // on top
    EXPECT_EQ(parent.view()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).first(), below);

    // Removal undoes both links, between the views and between the controllers, but deletes
    // neither the child nor its view.
    child->remove_child();
    EXPECT_EQ(child->view()->parentWidget(), nullptr);
    EXPECT_EQ(child->parentController(), nullptr);
    EXPECT_TRUE(parent.childControllers().isEmpty());
    delete child; // owns its widget again
}

TEST(ZoQueueUtil, RunsAtOnceOnTheMainThreadAndInOrderFromOthers)
{
    bool ran = false;
    ZoQueueUtil::zo_mt([&] { ran = true; });
    EXPECT_TRUE(ran);

    QList<int> order;
    QList<bool> onMain;
    std::thread worker([&] {
        // Copies i, since the callbacks run after the loop has ended; order and onMain outlive
        // them and are taken by reference.
        for (int i = 0; i < 5; ++i)
            ZoQueueUtil::zo_mt([&order, &onMain, i] {
                order.append(i);
                onMain.append(QThread::currentThread() == QCoreApplication::instance()->thread());
            });
    });
    // The main thread is blocked here, so join could not return if zo_mt waited for its work to
    // run.
    worker.join();
    EXPECT_TRUE(order.isEmpty()); // queued, not run on the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(onMain, QList<bool>(5, true));
}

} // namespace
