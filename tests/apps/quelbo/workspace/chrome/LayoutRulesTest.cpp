#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboFlowLayout.h"
#include "apps/quelbo/workspace/chrome/model/QuelboFlowRows.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Each row as "first+count", for short comparisons.
QStringList described(const QList<QuelboFlowRows::Row> &rows)
{
    QStringList result;
    for (const auto &row : rows)
        result.append(QStringLiteral("%1+%2").arg(row.first).arg(row.count));
    return result;
}

} // namespace

TEST(FlowRowsTest, ItemsMoveOntoTheNextRowWhenTheyDoNotFit)
{
    struct Case {
        QList<int> widths;
        int available;
        QStringList rows;
    };
    const QList<Case> cases{
        {{}, 200, {}},
        {{80, 60, 70}, 300, {"0+3"}},
        {{80, 60, 70}, 226, {"0+3"}},      // exactly 80 + 8 + 60 + 8 + 70
        {{80, 60, 70}, 225, {"0+2", "2+1"}}, // one pixel short
        {{80, 60, 70}, 130, {"0+1", "1+1", "2+1"}},
        {{80, 60, 70}, 147, {"0+1", "1+2"}},
        {{300, 20}, 100, {"0+1", "1+1"}}, // wider than the room: a row of its own, never merged
        {{20, 300, 20}, 100, {"0+1", "1+1", "2+1"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(described(QuelboFlowRows::rows(c.widths, c.available, 8)), c.rows) << c.available;
}

TEST(FlowRowsTest, HeightCountsTheTallestItemOfEachRowAndTheGapsBetweenRows)
{
    const QList<int> widths{50, 50, 50};
    const QList<int> heights{20, 30, 24};
    EXPECT_EQ(QuelboFlowRows::height(QuelboFlowRows::rows(widths, 200, 6), heights, 6), 30);
    EXPECT_EQ(QuelboFlowRows::height(QuelboFlowRows::rows(widths, 110, 6), heights, 6), 30 + 6 + 24);
    EXPECT_EQ(QuelboFlowRows::height(QuelboFlowRows::rows(widths, 50, 6), heights, 6), 20 + 30 + 24 + 12);
    EXPECT_EQ(QuelboFlowRows::height({}, {}, 6), 0);
}

TEST(FlowLayoutTest, ButtonsInANarrowHostWrapWholeAndStayInside)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto *flow = new QuelboFlowLayout(Qt::AlignRight);
    column->addLayout(flow);
    QList<QPushButton *> buttons;
    for (const QString &title : {QStringLiteral("Abort Rebase"), QStringLiteral("Skip Commit"), QStringLiteral("Continue Rebase")}) {
        buttons.append(new QPushButton(title, &host));
        flow->addWidget(buttons.last());
    }
    int widest = 0;
    int together = 0;
    for (QPushButton *button : buttons) {
        widest = std::max(widest, button->sizeHint().width());
        together += button->sizeHint().width();
    }
    // The host can be no narrower than its widest button.
    EXPECT_EQ(host.minimumSizeHint().width(), widest);

    for (const int width : {together + 40, widest + 10, widest}) {
        host.resize(width, host.heightForWidth(width));
        host.show();
        column->activate();
        for (QPushButton *button : buttons) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString() << " at " << width;
            EXPECT_TRUE(host.rect().contains(button->geometry())) << button->text().toStdString() << " at " << width;
        }
        // Right-aligned: the last button ends at the right edge.
        EXPECT_EQ(buttons.last()->geometry().right(), host.rect().right()) << width;
    }
    // At the widest button's width each button has a row of its own.
    EXPECT_LT(buttons[0]->geometry().bottom(), buttons[1]->geometry().top());
    EXPECT_LT(buttons[1]->geometry().bottom(), buttons[2]->geometry().top());

    // A hidden button takes no room.
    buttons[1]->hide();
    host.resize(together + 40, host.heightForWidth(together + 40));
    column->activate();
    EXPECT_EQ(buttons[0]->geometry().top(), buttons[2]->geometry().top());
    EXPECT_EQ(buttons[2]->geometry().left() - buttons[0]->geometry().right() - 1, flow->spacing());
}

TEST(ElidedLabelTest, ACutTextHasItsWholeTextAsTooltipAndName)
{
    QuelboElidedLabel label(Qt::ElideRight);
    const QString text = QStringLiteral("Cannot connect to the Docker daemon at unix:///var/run/docker.sock");
    label.setText(text);
    label.resize(label.sizeHint());
    label.show();
    EXPECT_FALSE(label.isElided());
    EXPECT_TRUE(label.toolTip().isEmpty());
    EXPECT_EQ(label.accessibleName(), text);

    label.resize(label.sizeHint().width() / 3, label.height());
    EXPECT_TRUE(label.isElided());
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.toolTip(), text);
    EXPECT_EQ(label.accessibleName(), text);

    // Room again: the tooltip that only repeated the text goes.
    label.resize(label.sizeHint());
    EXPECT_TRUE(label.toolTip().isEmpty());

    // A tooltip of the owner's stays whatever the width.
    label.setToolTip(QStringLiteral("Docker engine status"));
    label.resize(10, label.height());
    EXPECT_EQ(label.toolTip(), QStringLiteral("Docker engine status"));
}
