/*
 * Checks that the model turns each new full list into the smallest row changes, so that attached
 * views are not reset. setConfigurations takes the whole list and the id of the one being edited;
 * signal spies then show which rows were inserted, changed or removed. The steps build on each
 * other, so each expected row number depends on the list left by the call before.
 */
#include "apps/quelbo/project/QuelboRunConfigurationListModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QuelboRunConfiguration configuration(const QString &id, const QString &name, std::optional<QString> relative = std::nullopt)
{
    QuelboRunConfiguration c;
    c.id = id;
    c.name = name;
    c.scriptRelativePath = std::move(relative);
    return c;
}

} // namespace

TEST(RunConfigurationListModelTest, ChangesReachViewsRowByRow)
{
    QuelboRunConfigurationListModel model;
    model.setConfigurations({configuration("a", "App", "app.py"), configuration("b", "Tool")}, "a");
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("App"));
    EXPECT_EQ(model.index(0).data(QuelboRunConfigurationListModel::detailRole).toString(), QStringLiteral("app.py"));
    // Without a script the row says its name again.
    EXPECT_EQ(model.index(1).data(QuelboRunConfigurationListModel::detailRole).toString(), QStringLiteral("Tool"));
    // The accessible text joins name and detail, but says the name once when the detail would only
    // repeat it.
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("App, app.py"));
    EXPECT_EQ(model.index(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Tool"));
    EXPECT_TRUE(model.index(0).data(QuelboRunConfigurationListModel::selectedRole).toBool());

    // The spies are attached after the first fill, so its signals are not counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // A new one in the middle, edited now: one insert, the two old rows change
    // only in which is edited.
    model.setConfigurations({configuration("a", "App", "app.py"), configuration("c", "New"), configuration("b", "Tool")}, "c");
    ASSERT_EQ(inserted.size(), 1);
    // Argument 0 is the parent index; 1 and 2 are the first and last new row. Equal values mean a
    // single row.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 1);
    EXPECT_FALSE(model.index(0).data(QuelboRunConfigurationListModel::selectedRole).toBool());
    EXPECT_TRUE(model.index(1).data(QuelboRunConfigurationListModel::selectedRole).toBool());

    // A rename is a change of that row alone.
    changed.clear();
    model.setConfigurations({configuration("a", "App", "app.py"), configuration("c", "Renamed"), configuration("b", "Tool")}, "c");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 1);

    model.setConfigurations({configuration("c", "Renamed"), configuration("b", "Tool")}, "c");
    ASSERT_EQ(removed.size(), 1);
    // Row 0 is where "a" stood before the removal.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    // This spy was never cleared, so it covers all three updates.
    EXPECT_TRUE(reset.isEmpty());
}
