// The review of proposed project edits: what it counts, the diff of each
// file, and that only "Apply Changes" approves.
#include "apps/quelbo/assistant/views/QuelboEditReviewDialog.h"

#include "apps/quelbo/vcs/views/QuelboGitWorkingTreeDiffView.h"

#include "support/LogCapture.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Nothing is written under this path; the diffs are made from the strings in each proposal.
const QUrl project = QUrl::fromLocalFile(QStringLiteral("/home/user/shop"));

QuelboAssistantEditProposal proposal(const QString &path, const QString &original, const QString &replacement)
{
    return {project, QUrl::fromLocalFile(project.path() + QLatin1Char('/') + path), original, replacement};
}

// 3 lines removed and 5 added, then 1 removed and 2 added.
QList<QuelboAssistantEditProposal> twoFiles()
{
    // In the first file a and e stay, b to d go and 1 to 5 come in. In the second the heading
    // stays, old goes, and new and more come in.
    return {proposal(QStringLiteral("app/cart.py"), QStringLiteral("a\nb\nc\nd\ne\n"), QStringLiteral("a\n1\n2\n3\n4\n5\ne\n")),
            proposal(QStringLiteral("README.md"), QStringLiteral("# Shop\nold\n"), QStringLiteral("# Shop\nnew\nmore\n"))};
}

// Holds the parent window, the dialog and the count of approvals together. The callback captures
// this, so the object must stay in place and outlive the dialog.
struct Presented {
    QWidget window;
    QuelboEditReviewDialog *dialog = nullptr;
    int approvals = 0;

    explicit Presented(const QList<QuelboAssistantEditProposal> &proposals)
    {
        window.resize(900, 700);
        window.show();
        dialog = QuelboEditReviewDialog::present(proposals, &window, [this] { ++approvals; });
    }
};

} // namespace

TEST(EditReviewDialogTest, AnEmptyListShowsNothing)
{
    int approvals = 0;
    QWidget window;
    // With no proposals the caller gets null, no dialog is left under the window and the callback
    // isn't run, so an empty batch doesn't count as approved.
    EXPECT_EQ(QuelboEditReviewDialog::present({}, &window, [&approvals] { ++approvals; }), nullptr);
    EXPECT_TRUE(window.findChildren<QuelboEditReviewDialog *>().isEmpty());
    EXPECT_EQ(approvals, 0);
}

TEST(EditReviewDialogTest, CountsTheBatchAndShowsTheDiffOfEachFile)
{
    Presented shown(twoFiles());
    ASSERT_NE(shown.dialog, nullptr);
    QuelboEditReviewDialog &dialog = *shown.dialog;
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.title(), QStringLiteral("Review AI Project Edits"));
    // The totals cover the whole batch: 3 + 1 removed and 5 + 2 added.
    EXPECT_EQ(dialog.informativeText(), QStringLiteral("2 file(s), 4 removed and 7 added. No command will run."));
    EXPECT_EQ(dialog.applyButton()->text(), QStringLiteral("Apply Changes"));
    EXPECT_TRUE(dialog.applyButton()->isDefault());
    EXPECT_EQ(dialog.rejectButton()->text(), QStringLiteral("Reject"));

    ASSERT_EQ(dialog.fileCount(), 2);
    // The first file is shown without a call to showFile(). as() gives null when the view is in
    // another state, so the pointer is checked before use.
    const auto *first = dialog.shownDiffView()->state().as<QuelboGitWorkingTreeDiff>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path, QStringLiteral("app/cart.py"));
    EXPECT_EQ(first->removedLines, 3);
    EXPECT_EQ(first->addedLines, 5);

    dialog.showFile(1);
    // The state is fetched again after showFile(), since the earlier pointer belongs to the first
    // file's diff.
    const auto *second = dialog.shownDiffView()->state().as<QuelboGitWorkingTreeDiff>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->path, QStringLiteral("README.md"));
    EXPECT_EQ(second->removedLines, 1);
    EXPECT_EQ(second->addedLines, 2);
    dialog.reject();
}

TEST(EditReviewDialogTest, ANewFileIsReviewedAsAllAdded)
{
    // A null original stands for a file that doesn't exist yet. A single proposal also gets the
    // singular title.
    Presented shown({proposal(QStringLiteral("tools/new.py"), QString(), QStringLiteral("print(1)\nprint(2)\n"))});
    ASSERT_NE(shown.dialog, nullptr);
    EXPECT_EQ(shown.dialog->title(), QStringLiteral("Review AI Edit"));
    const auto *diff = shown.dialog->shownDiffView()->state().as<QuelboGitWorkingTreeDiff>();
    ASSERT_NE(diff, nullptr);
    EXPECT_EQ(diff->path, QStringLiteral("tools/new.py"));
    EXPECT_EQ(diff->removedLines, 0);
    // Guards the two at() calls below, which need at least two rows.
    ASSERT_GE(diff->rows.size(), 2);
    // No row may carry a line number from an original, as there was none.
    for (const QuelboGitDiffRow &row : diff->rows)
        EXPECT_FALSE(row.originalLine.has_value());
    EXPECT_EQ(diff->rows.at(0).workingText, QStringLiteral("print(1)"));
    EXPECT_EQ(diff->rows.at(1).workingText, QStringLiteral("print(2)"));
    shown.dialog->reject();
}

// Each way out gets a fresh window and dialog, so the approval counts can't mix.
TEST(EditReviewDialogTest, OnlyApplyChangesApproves)
{
    {
        Presented shown(twoFiles());
        // The dialog is destroyed after it closes, which leaves the plain pointer in shown
        // dangling. QPointer turns null instead, and qWaitFor runs the event loop until that
        // happens.
        QPointer<QuelboEditReviewDialog> dialog = shown.dialog;
        QTest::mouseClick(dialog->rejectButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000)); // closed and gone
        EXPECT_EQ(shown.approvals, 0);
    }
    {
        Presented shown(twoFiles());
        QPointer<QuelboEditReviewDialog> dialog = shown.dialog;
        // Escape must act as a rejection even though Apply Changes is the default button.
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));
        EXPECT_EQ(shown.approvals, 0);
    }
    {
        Presented shown(twoFiles());
        QPointer<QuelboEditReviewDialog> dialog = shown.dialog;
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000));
        // Exactly one approval, counted once the dialog is gone, so a second call during closing
        // would show up.
        EXPECT_EQ(shown.approvals, 1);
    }
}
