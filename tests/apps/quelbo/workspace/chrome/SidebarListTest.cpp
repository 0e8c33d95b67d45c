/*
 * Renders a three-row list in a window and reads single pixels back from a grab of its viewport,
 * to check how the selected row is painted, along with the row height and the room the padding
 * leaves.
 */
#include "apps/quelbo/workspace/chrome/QuelboSidebarList.h"

#include "PaintedControls.h"

#include <QCoreApplication>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace PaintedControls;

TEST(SidebarListTest, SelectedRowIsATileInTheHighlightAndRowsHaveRoomAround)
{
    QuelboSidebarList list;
    QPalette colours = list.palette();
    colours.setColor(QPalette::Highlight, kFill);
    colours.setColor(QPalette::HighlightedText, Qt::white);
    list.setPalette(colours);
    list.setHoverColour(kRule);
    list.setPadding({10, 8, 10, 8});
    for (const char *title : {"General", "Editor", "AI Assistant"})
        list.addItem(QString::fromLatin1(title));
    list.resize(200, 200);
    list.show();
    QCoreApplication::processEvents();
    // The height for the same text comes from a plain QListWidget, so the expectation follows the
    // font in use instead of fixing a pixel count.
    QListWidget plain;
    plain.addItem(QStringLiteral("General"));
    const int plainHeight = plain.sizeHintForRow(0);
    EXPECT_EQ(list.sizeHintForRow(0), plainHeight + 8) << "four above and below the text";
    list.setCurrentRow(1);
    const QRect row = list.visualItemRect(list.item(1));
    EXPECT_EQ(list.viewport()->geometry().topLeft(), QPoint(10, 8));
    const QImage image = list.viewport()->grab().toImage();
    EXPECT_TRUE(near(image.pixelColor(row.left() + 2, row.center().y()), kFill));
    // Same row, but the corner pixel, which the fill must leave out.
    EXPECT_NE(image.pixelColor(row.topLeft()), kFill) << "its corners are rounded";
    const QRect first = list.visualItemRect(list.item(0));
    EXPECT_NE(image.pixelColor(first.left() + 2, first.center().y()), kFill);
}
