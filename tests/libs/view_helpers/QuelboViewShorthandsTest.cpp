#include "libs/view_helpers/QuelboViewHost.h"
#include "libs/view_helpers/QuelboViewShorthands.h"
#include "support/LogCapture.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace QuelboViewShorthands;

class ViewShorthandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        super.resize(200, 100);
        child = new QWidget(&super);
        child->resize(40, 20);
        other = new QWidget(&super);
        other->setGeometry(100, 30, 50, 40);
        super.show(); // hidden widgets get their resize and move events only when shown
        QApplication::processEvents();
    }
    QWidget super;
    QWidget *child = nullptr;
    QWidget *other = nullptr;
    LogCapture log;
};

TEST_F(ViewShorthandTest, EdgesAgainstTheSuperview)
{
    auto *bottom = alignBottomAnchor(child, 8);
    ASSERT_NE(bottom, nullptr);
    EXPECT_TRUE(bottom->isActive());
    EXPECT_EQ(bottom->constant(), -8);
    EXPECT_EQ(child->geometry().bottom() + 1, 100 - 8) << "bottom 8 points above the superview's bottom";
    alignRightAnchor(child, 10);
    EXPECT_EQ(child->x() + child->width(), 190);
    // The superview grows: the view follows.
    super.resize(300, 150);
    QApplication::processEvents();
    EXPECT_EQ(child->y() + child->height(), 142);
    EXPECT_EQ(child->x() + child->width(), 290);
    EXPECT_EQ(child->size(), QSize(40, 20));
}

TEST_F(ViewShorthandTest, NoSuperviewMeansNoConstraintAndAWarning)
{
    QWidget loose;
    EXPECT_EQ(alignBottomAnchor(&loose, 8), nullptr);
    EXPECT_EQ(centerXAnchor(&loose), nullptr);
    EXPECT_EQ(alignTopAnchorAdv(&loose, 1, 10, QString("t")), nullptr);
    fillParent(&loose);
    EXPECT_EQ(log.count("missing superview"), 4);
    // Relative to another view, a constraint is always made.
    EXPECT_NE(alignRightAnchorToLeftOfView(&loose, other, 4), nullptr);
}

TEST_F(ViewShorthandTest, RelativeToAnotherView)
{
    alignRightAnchorToLeftOfView(child, other, 4);
    alignTopAnchorToTopOfView(child, other, 0);
    EXPECT_EQ(child->x() + child->width(), 100 - 4) << "right edge 4 points left of the other's left edge";
    EXPECT_EQ(child->y(), 30);
    other->move(120, 10);
    QApplication::processEvents();
    EXPECT_EQ(child->x() + child->width(), 116) << "follows the other view";
    EXPECT_EQ(child->y(), 10);
}

TEST_F(ViewShorthandTest, FillAndCentre)
{
    fillParent(child);
    EXPECT_EQ(child->geometry(), QRect(0, 0, 200, 100));
    QWidget *centred = new QWidget(&super);
    centred->resize(20, 10);
    centerXAnchor(centred);
    centerYAnchor(centred);
    EXPECT_EQ(centred->geometry(), QRect(90, 45, 20, 10));

    auto *top = alignTopAnchorAdv(other, 5, 250, QString("header-top"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(constraintPriority(top), 250);
    EXPECT_EQ(constraintIdentifier(top), "header-top");
    EXPECT_EQ(constraintPriority(alignLeftAnchor(other, 0)), 1000);
    EXPECT_EQ(other->y(), 5);
    top->setActive(false);
    other->move(0, 60);
    QApplication::processEvents();
    EXPECT_EQ(other->y(), 60) << "an inactive constraint no longer places its view";
}

TEST(ViewHelpersTest, HideAndShowOnlyWhenDifferent)
{
    QWidget parent;
    QWidget *view = new QWidget(&parent);
    view->hide();
    int changes = 0;
    struct Counter : QObject {
        int *n;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::HideToParent || e->type() == QEvent::ShowToParent)
                ++*n;
            return false;
        }
    } counter;
    counter.n = &changes;
    view->installEventFilter(&counter);
    setWidgetHidden(view, true);
    EXPECT_EQ(changes, 0) << "a hidden view is not touched";
    setWidgetShown(view, true);
    EXPECT_FALSE(view->isHidden());
    setWidgetShown(view, false);
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(changes, 2);
}

TEST(ViewHelpersTest, TintKeepsTheIconsAlpha)
{
    QImage icon(8, 8, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.fillRect(0, 0, 4, 8, QColor(0, 0, 0, 255));
    painter.fillRect(4, 0, 2, 8, QColor(0, 0, 0, 128));
    painter.end();
    const QImage red = tintedImage(icon, Qt::red);
    EXPECT_EQ(red.size(), icon.size());
    EXPECT_EQ(red.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_NEAR(red.pixelColor(4, 1).alpha(), 128, 2);
    EXPECT_EQ(red.pixelColor(4, 1).red(), 255);
    EXPECT_EQ(red.pixelColor(7, 1).alpha(), 0);
}

class Child : public QuelboViewHost {
public:
    using QuelboViewHost::QuelboViewHost;
};

TEST(QuelboViewHostTest, ChildrenInheritTheManagerReference)
{
    QuelboViewHost parent;
    auto *first = new Child;
    first->setEditorHost(new QuelboEditorHost(first)); // must be cleared by the empty parent value
    parent.addChildView(first);
    EXPECT_EQ(first->editorHost(), nullptr);
    EXPECT_EQ(first->parent(), &parent);

    QuelboEditorHost manager;
    parent.setEditorHost(&manager);
    auto *second = new Child;
    parent.addChildView(second);
    EXPECT_EQ(second->editorHost(), &manager);
    EXPECT_EQ(parent.childViews().size(), 2);

    QObject plain;
    parent.addChildView(&plain); // not a controller of this layer: only adopted
    plain.setParent(nullptr);

    EXPECT_FALSE(parent.isViewLoaded());
    QuelboViewHostWidget *root = parent.view();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isFlipped());
    EXPECT_EQ(parent.view(), root) << "made once";
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    root->setPalette(dark);
    EXPECT_TRUE(parent.isDarkAppearance());
    QPalette light;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    root->setPalette(light);
    EXPECT_FALSE(parent.isDarkAppearance());
}

} // namespace
