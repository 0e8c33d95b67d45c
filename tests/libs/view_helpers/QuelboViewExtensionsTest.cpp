#include "libs/utilities/QuelboMainThread.h"
#include "libs/view_helpers/QuelboViewBase.h"
#include "libs/view_helpers/QuelboViewExtensions.h"
#include "libs/view_helpers/QuelboViewActions.h"

#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

class QuelboViewExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.resize(400, 300);
        view = new QWidget(&root);
        view->setGeometry(10, 10, 50, 40);
        root.show(); // hidden widgets hold their move and resize events back until shown
    }
    QWidget root;
    QWidget *view = nullptr;
};

TEST_F(QuelboViewExtensionsTest, SubviewsInPreOrder)
{
    QWidget parent;
    auto *a = new QWidget(&parent);
    auto *a1 = new QWidget(a);
    auto *b = new QWidget(&parent);
    auto *a2 = new QWidget(a);
    EXPECT_EQ(allChildWidgets(&parent), (QList<QWidget *>{a, a1, a2, b}));
    EXPECT_TRUE(allChildWidgets(b).isEmpty());
}

TEST_F(QuelboViewExtensionsTest, HideAndShowFollowTheArgument)
{
    hideView(view);
    EXPECT_TRUE(view->isHidden());
    showView(view);
    EXPECT_FALSE(view->isHidden());
    hideView(view, false);
    EXPECT_FALSE(view->isHidden());
    showView(view, false);
    EXPECT_TRUE(view->isHidden());
    hideView(view, false); // shows a hidden view
    EXPECT_FALSE(view->isHidden());
}

TEST_F(QuelboViewExtensionsTest, EdgeInsetsHoldWhenTheParentResizes)
{
    EXPECT_NE(alignRightAnchor(view, 8), nullptr);
    EXPECT_NE(alignLeftAnchor(view, 8), nullptr);
    alignTopAnchor(view, 5);
    alignBottomAnchor(view, 5);
    EXPECT_FALSE(usesLayoutConstraints(view));
    EXPECT_EQ(view->geometry(), QRect(8, 5, 400 - 16, 300 - 10));

    root.resize(600, 200);
    EXPECT_EQ(view->geometry(), QRect(8, 5, 600 - 16, 200 - 10));
}

TEST_F(QuelboViewExtensionsTest, FillSuperviewAndItsEdgeForm)
{
    fillParent(view);
    EXPECT_EQ(view->geometry(), root.rect());
    root.resize(320, 240);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 320, 240));

    auto *other = new QWidget(&root);
    other->setGeometry(5, 5, 5, 5);
    fillParentToEdges(other);
    EXPECT_EQ(other->geometry(), QRect(0, 0, 320, 240));
    EXPECT_EQ(other->findChildren<QuelboLayoutConstraint *>().size(), 4);
}

TEST_F(QuelboViewExtensionsTest, WithoutAParentNothingChanges)
{
    QWidget lonely;
    lonely.setGeometry(1, 2, 30, 40);
    fillParent(&lonely);
    EXPECT_EQ(alignTopAnchor(&lonely, 3), nullptr);
    EXPECT_EQ(fillWidthAnchor(&lonely), nullptr);
    EXPECT_TRUE(usesLayoutConstraints(&lonely));
    EXPECT_EQ(lonely.geometry(), QRect(1, 2, 30, 40));
    EXPECT_TRUE(lonely.findChildren<QuelboLayoutConstraint *>().isEmpty());
}

TEST_F(QuelboViewExtensionsTest, CentringKeepsTheFrameFlagAndSizeRulesCap)
{
    QuelboLayoutConstraint *centre = alignCenterXAnchor(view, 10);
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(usesLayoutConstraints(view));
    EXPECT_EQ(view->geometry().center().x() + 1, 200 + 10 - 25 + 25); // centre at 210 for a width of 50
    centre->setConstant(-20);
    EXPECT_EQ(view->x(), 200 - 20 - 25);

    heightAnchorLessThan(view, 300);
    EXPECT_FALSE(usesLayoutConstraints(view));
    view->resize(50, 120);
    EXPECT_EQ(view->height(), 120); // anything up to 300 is allowed
    view->resize(50, 500);
    EXPECT_EQ(view->height(), 300);

    widthAnchor(view, 70);
    EXPECT_EQ(view->width(), 70);
    EXPECT_EQ(view->x(), 200 - 20 - 35); // re-centred for the new width
}

TEST_F(QuelboViewExtensionsTest, RulesAgainstAnotherWidgetFollowIt)
{
    auto *header = new QWidget(&root);
    header->setGeometry(0, 0, 400, 30);
    header->show();
    QuelboLayoutConstraint *below = alignTopAnchorToBottomOfView(view, header, 4);
    alignLeftAnchorToRightOfView(view, header, -100);
    alignBottomAnchorToBottomOfView(view, &root, 10);
    EXPECT_EQ(view->geometry().top(), 34);
    EXPECT_EQ(view->geometry().left(), 300);
    EXPECT_EQ(view->geometry().top() + view->height(), 290);

    header->setGeometry(0, 0, 350, 60);
    EXPECT_EQ(view->geometry().top(), 64);
    EXPECT_EQ(view->geometry().left(), 250);

    below->setActive(false);
    header->setGeometry(0, 0, 350, 10);
    EXPECT_EQ(view->geometry().top(), 64); // an inactive rule no longer applies

    auto *right = new QWidget(&root);
    right->show();
    widthAnchor(right, 20);
    alignRightAnchorToLeftOfView(right, view, 5);
    EXPECT_EQ(right->x() + right->width(), view->x() - 5);
    alignCenterYAnchorToCenterYOfView(right, view);
    EXPECT_EQ(right->y() + right->height() / 2, view->y() + view->height() / 2);
}

TEST_F(QuelboViewExtensionsTest, OperationsAreCallableByName)
{
    QuelboViewActions runtime(view);
    QuelboLayoutConstraint *made = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(&runtime, "alignLeftAnchorWithPixel", Q_RETURN_ARG(QuelboLayoutConstraint *, made),
                                          Q_ARG(qreal, 12)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(view->x(), 12);
    auto *other = new QWidget(&root);
    other->setGeometry(0, 100, 10, 10);
    ASSERT_TRUE(QMetaObject::invokeMethod(&runtime, "alignTopAnchorToBottomOfViewWithView",
                                          Q_RETURN_ARG(QuelboLayoutConstraint *, made), Q_ARG(QWidget *, other), Q_ARG(qreal, 2)));
    EXPECT_EQ(view->y(), 112);
    ASSERT_TRUE(QMetaObject::invokeMethod(&runtime, "fillHeightAnchor", Q_RETURN_ARG(QuelboLayoutConstraint *, made)));
    EXPECT_EQ(view->height(), 300);
}

TEST_F(QuelboViewExtensionsTest, AnimationsOfTheTreeAreStoppedAndRemoved)
{
    auto *child = new QWidget(view);
    auto *own = new QPropertyAnimation(view, "pos", view);
    auto *childs = new QPropertyAnimation(child, "size", child);
    own->setDuration(100000);
    own->setEndValue(QPoint(100, 100));
    childs->setDuration(100000);
    childs->setEndValue(QSize(10, 10));
    own->start();
    childs->start();
    QPointer<QPropertyAnimation> a(own), b(childs);
    removeLayerAnimationsRecursively(view);
    EXPECT_TRUE(view->findChildren<QAbstractAnimation *>().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}

TEST(QuelboViewBase, AddAndRemoveChild)
{
    QuelboViewBase parent(new QWidget);
    parent.view()->resize(200, 100);
    auto *below = new QWidget(parent.view());
    auto *child = new QuelboViewBase(new QWidget);
    parent.add_child(child, QRect(5, 6, 70, 80));
    EXPECT_EQ(parent.childControllers(), QList<QuelboViewBase *>{child});
    EXPECT_EQ(child->parentController(), &parent);
    EXPECT_EQ(child->view()->parentWidget(), parent.view());
    EXPECT_EQ(child->view()->geometry(), QRect(5, 6, 70, 80));
    EXPECT_EQ(parent.view()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).last(), child->view()); // on top
    EXPECT_EQ(parent.view()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).first(), below);

    child->removeChild();
    EXPECT_EQ(child->view()->parentWidget(), nullptr);
    EXPECT_EQ(child->parentController(), nullptr);
    EXPECT_TRUE(parent.childControllers().isEmpty());
    delete child; // owns its widget again
}

TEST(QuelboMainThread, RunsAtOnceOnTheMainThreadAndInOrderFromOthers)
{
    bool ran = false;
    QuelboMainThread::post([&] { ran = true; });
    EXPECT_TRUE(ran);

    QList<int> order;
    QList<bool> onMain;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            QuelboMainThread::post([&order, &onMain, i] {
                order.append(i);
                onMain.append(QThread::currentThread() == QCoreApplication::instance()->thread());
            });
    });
    worker.join();
    EXPECT_TRUE(order.isEmpty()); // queued, not run on the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(onMain, QList<bool>(5, true));
}

TEST(QuelboColorUtil, RandomColoursAreOpaqueAndVary)
{
    QSet<QRgb> seen;
    for (int i = 0; i < 20; ++i) {
        const QColor color = randomColor();
        EXPECT_TRUE(color.isValid());
        EXPECT_EQ(color.alphaF(), 1.0f);
        for (const float component : {color.redF(), color.greenF(), color.blueF()}) {
            EXPECT_GE(component, 0.0f);
            EXPECT_LE(component, 1.0f);
        }
        seen.insert(color.rgba());
    }
    EXPECT_GT(seen.size(), 10);
}

} // namespace
