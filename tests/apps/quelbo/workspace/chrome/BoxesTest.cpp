/*
 * Paints a QuelboBoxLook into an image and reads single pixels back to fix where fill, outline and
 * corners land. The second test turns from paint to room: first textRoom as a plain calculation,
 * then the margins a label derives from its look, padding and font, and last where a frame's
 * layout puts a child.
 */
#include "apps/quelbo/workspace/chrome/QuelboBoxFrame.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxLabel.h"

#include "PaintedControls.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace PaintedControls;

TEST(BoxLookTest, FillsInsideRoundedCornersAndRulesInsideTheEdge)
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is read and filled again.
        QPainter painter(&image);
        QuelboBoxLook{kFill, kRule, QuelboLine::hairline, QuelboRadius::popup}.paint(painter, QRectF(0, 0, 40, 30));
    }
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corner is rounded off";
    EXPECT_TRUE(near(image.pixelColor(20, 15), kFill));
    EXPECT_TRUE(near(image.pixelColor(20, 0), kRule)) << "the rule lies on the edge's first pixel, not half outside";
    EXPECT_TRUE(near(image.pixelColor(39, 15), kRule));
    EXPECT_TRUE(near(image.pixelColor(20, 1), kFill));

    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QuelboBoxLook{kFill, kRule, 0, QuelboRadius::popup}.paint(painter, QRectF(0, 0, 40, 30));
    }
    EXPECT_TRUE(near(image.pixelColor(20, 0), kFill)) << "an outline of no width is not drawn";
}

TEST(BoxLookTest, ContentKeepsClearOfTheOutlineWhateverItsColour)
{
    struct Case {
        QuelboBoxLook look;
        QMargins padding;
        int x;
        QMargins room;
    };
    // Each side gets outline, padding and half an "x", the odd pixel going right: 1 + 6 + 3 = 10
    // and 1 + 6 + 4 = 11 for an "x" of 7. A transparent outline counts, one of width 0 does not.
    const Case cases[] = {
        {{kFill, Qt::transparent, QuelboLine::hairline, QuelboRadius::panel}, {6, 2, 6, 2}, 7, {7 + 3, 3, 7 + 4, 3}},
        {{kFill, kRule, 0, QuelboRadius::panel}, {6, 2, 6, 2}, 6, {6 + 3, 2, 6 + 3, 2}},
        {{kFill, kRule, QuelboLine::hairline, QuelboRadius::small}, {}, 7, {1 + 3, 1, 1 + 4, 1}},
        {{kFill, Qt::transparent, 0, QuelboRadius::panel}, {}, 7, {}}, // a bare fill: the text fills it
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboBoxLabel::textRoom(c.look, c.padding, c.x), c.room) << c.x;

    // A later look replaces the outline's room, the padding stays; a new font its "x".
    QuelboBoxLabel label(QStringLiteral("Active"));
    label.setPadding({6, 2, 6, 2});
    label.setLook({kFill, Qt::transparent, QuelboLine::hairline, QuelboRadius::panel});
    label.setLook({kFill, kRule, 0, QuelboRadius::panel});
    QFont wide = label.font();
    // Three times the size, so that margins kept from the old font would fail below.
    wide.setPointSizeF(wide.pointSizeF() * 3);
    label.setFont(wide);
    EXPECT_EQ(label.contentsMargins(), QuelboBoxLabel::textRoom(label.look(), {6, 2, 6, 2}, label.fontMetrics().horizontalAdvance(u'x')));
    EXPECT_GT(label.contentsMargins().left(), 6 + 3);

    // A frame's layout sits inside its outline.
    QuelboBoxFrame frame;
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(0, 0, 0, 0);
    auto *child = new QWidget;
    column->addWidget(child);
    frame.setLook({kFill, kRule, QuelboLine::strong, QuelboRadius::card});
    frame.resize(100, 60);
    frame.show();
    QCoreApplication::processEvents();
    // The layout's own margins are 0, so the inset is the outline alone: 100 - 2 * 2 = 96 and 60 -
    // 2 * 2 = 56.
    EXPECT_EQ(child->geometry(), QRect(2, 2, 96, 56));
}
