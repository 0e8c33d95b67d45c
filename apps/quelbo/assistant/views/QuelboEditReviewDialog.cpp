/*
 * Builds a modal sheet that compares the current and proposed text of each proposed edit and
 * reports the decision through signals. present creates the dialog, ties accepted to the approve
 * callback and rejectedByUser to discard, and opens it. The constructor makes one diff view per
 * proposal, adds up their line counts, and adds a file list when there is more than one proposal.
 * Proposals, diffs_, stack pages and list rows share one index, which showFile and the row handler
 * rely on.
 */
#include "QuelboEditReviewDialog.h"

#include "apps/quelbo/assistant/core/QuelboAssistantDiff.h"
#include "apps/quelbo/assistant/core/QuelboAssistantPathPolicy.h"
#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/vcs/QuelboGitWorkingTreeDiff.h"
#include "apps/quelbo/vcs/views/QuelboGitWorkingTreeDiffView.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The comparison area of one file.
constexpr QSize diffArea(760, 420);
constexpr int fileListWidth = 210;

QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

// Two files outside the project may come out with the same name; the review tells them apart by
// index, not by name.
QString QuelboEditReviewDialog::fileName(const QuelboAssistantEditProposal &proposal)
{
    return assistantRelativePath(proposal.fileURL, proposal.projectURL).value_or(QFileInfo(proposal.fileURL.path()).fileName());
}

QuelboEditReviewDialog *QuelboEditReviewDialog::present(const QList<QuelboAssistantEditProposal> &proposals, QWidget *window,
                                                        std::function<void()> approve, std::function<void()> discard)
{
    if (proposals.isEmpty())
        return nullptr;
    auto *dialog = new QuelboEditReviewDialog(proposals, QuelboChromeColors::current(window), window);
    // The dialog deletes itself when closed, so a caller must not use the returned pointer beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // The callbacks are moved into the connections because they run after this function has
    // returned. An empty one is skipped, as calling an empty std::function throws.
    connect(dialog, &QDialog::accepted, dialog, [approve = std::move(approve)] {
        if (approve)
            approve();
    });
    // QDialog::rejected is not used, since Escape emits it as well and discard would then run for
    // a decision merely put off.
    connect(dialog, &QuelboEditReviewDialog::rejectedByUser, dialog, [discard = std::move(discard)] {
        if (discard)
            discard();
    });
    dialog->open();
    return dialog;
}

QuelboEditReviewDialog::QuelboEditReviewDialog(const QList<QuelboAssistantEditProposal> &proposals, const QuelboChromeColors &ink,
                                               QWidget *parent)
    : QDialog(parent, Qt::Sheet)
{
    setObjectName(QStringLiteral("editReview"));
    // An absent review becomes a default one, so the uses of its title below need no check.
    const QuelboAssistantDiff::Review review = QuelboAssistantDiff::review(proposals).value_or(QuelboAssistantDiff::Review{});
    setWindowTitle(review.title);
    QuelboChromePainting::useDialogColours(this, ink);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::section, QuelboSpacing::broad, QuelboSpacing::section, QuelboSpacing::broad);
    column->setSpacing(QuelboSpacing::wider);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(QuelboSpacing::medium);
    auto *icon = new QLabel(this);
    icon->setPixmap(QuelboIcons::pixmap(QuelboIcon("doc.badge.gearshape"), ink.colour(QuelboColourRole::highlight), 22, devicePixelRatioF()));
    icon->setFixedSize(QuelboControlSize::field, QuelboControlSize::field);
    heading->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(QuelboSpacing::tight);
    title_ = textLabel(review.title, QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold), ink.colour(QuelboColourRole::text), this);
    title_->setObjectName(QStringLiteral("reviewTitle"));
    texts->addWidget(title_);
    informative_ = textLabel(QString(), QuelboStyle::font(QuelboTextSize::body), ink.colour(QuelboColourRole::muted), this);
    informative_->setObjectName(QStringLiteral("reviewCounts"));
    informative_->setWordWrap(true);
    texts->addWidget(informative_);
    heading->addLayout(texts, 1);
    column->addLayout(heading);

    auto *body = new QHBoxLayout;
    body->setSpacing(QuelboSpacing::medium);
    stack_ = new QStackedWidget(this);
    stack_->setObjectName(QStringLiteral("reviewDiffs"));
    stack_->setFixedSize(diffArea);
    const QuelboGitWorkingTreeDiffView::Titles titles{review.title, QStringLiteral("Current"), QStringLiteral("Proposed")};
    qint64 removed = 0;
    qint64 added = 0;
    for (const QuelboAssistantEditProposal &proposal : proposals) {
        const QString name = fileName(proposal);
        const QuelboGitWorkingTreeDiff diff(proposal.fileURL, name, name, proposal.originalContent, proposal.replacementContent);
        // Two files with 3 removed and 5 added, and 1 removed and 0 added, give "2 file(s), 4
        // removed and 5 added" in the text below.
        removed += diff.removedLines;
        added += diff.addedLines;
        auto *view = new QuelboGitWorkingTreeDiffView(QuelboGitWorkingTreeDiffState::loaded(diff), ink, {}, titles, false, stack_);
        view->setObjectName(QStringLiteral("reviewDiff"));
        // Filling the stack and diffs_ in one pass keeps page n and diffs_[n] on the same
        // proposal.
        stack_->addWidget(view);
        diffs_.append(view);
    }
    // The counts are those of the diffs shown, line for line.
    informative_->setText(QStringLiteral("%1 file(s), %2 removed and %3 added. No command will run.")
                              .arg(proposals.size())
                              .arg(removed)
                              .arg(added));
    // One file needs no list; several are listed with their line counts.
    if (proposals.size() > 1) {
        files_ = new QListWidget(this);
        files_->setObjectName(QStringLiteral("reviewFiles"));
        files_->setFixedWidth(fileListWidth);
        files_->setFrameShape(QFrame::NoFrame);
        files_->setSpacing(QuelboSpacing::tight);
        files_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true));
        QPalette palette = files_->palette();
        palette.setColor(QPalette::Base, ink.colour(QuelboColourRole::panel));
        palette.setColor(QPalette::Text, ink.colour(QuelboColourRole::text));
        palette.setColor(QPalette::Highlight, QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::accent), 0.35));
        palette.setColor(QPalette::HighlightedText, ink.colour(QuelboColourRole::text));
        files_->setPalette(palette);
        for (const QuelboGitWorkingTreeDiffView *view : std::as_const(diffs_)) {
            // Every view was built from a loaded diff above, so the result is used without a null
            // check.
            const auto *diff = view->state().as<QuelboGitWorkingTreeDiff>();
            auto *item = new QListWidgetItem(diff->path, files_);
            item->setToolTip(QStringLiteral("%1  %2  %3")
                                 .arg(diff->path, QuelboGitWorkingTreeDiffView::removedCountText(diff->removedLines),
                                      QuelboGitWorkingTreeDiffView::addedCountText(diff->addedLines)));
            item->setSizeHint(QSize(fileListWidth - 6, 22));
        }
        // Connected before row 0 is chosen below, so that choice reaches the stack as well. A row
        // of -1 means no current item, and the shown page then stays.
        connect(files_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0)
                stack_->setCurrentIndex(row);
        });
        files_->setCurrentRow(0);
        body->addWidget(files_);
    }
    body->addWidget(stack_, 1);
    column->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(QuelboSpacing::regular);
    buttons->addStretch(1);
    reject_ = new QPushButton(QStringLiteral("Reject"), this);
    reject_->setObjectName(QStringLiteral("rejectEdits"));
    // Stops the button from becoming the default when it takes focus; Enter stays with "Apply
    // Changes".
    reject_->setAutoDefault(false);
    connect(reject_, &QPushButton::clicked, this, [this] {
        // The signal goes out before reject() closes the dialog, and it is what sets this button
        // apart from Escape, which calls reject() alone.
        Q_EMIT rejectedByUser();
        reject();
    });
    apply_ = new QPushButton(QStringLiteral("Apply Changes"), this);
    apply_->setObjectName(QStringLiteral("applyEdits"));
    apply_->setDefault(true);
    connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(reject_);
    buttons->addWidget(apply_);
    column->addLayout(buttons);
}

QString QuelboEditReviewDialog::title() const { return title_->text(); }
QString QuelboEditReviewDialog::informativeText() const { return informative_->text(); }

void QuelboEditReviewDialog::showFile(qsizetype index)
{
    // An index outside the list is ignored: with two files, -1 and 2 change nothing.
    if (index < 0 || index >= diffs_.size())
        return;
    // Going through the list keeps its highlighted row in step with the shown page.
    if (files_)
        files_->setCurrentRow(int(index));
    // With a list this repeats the index the row handler has set; with a single file there is no
    // list and this is the step that picks the page.
    stack_->setCurrentIndex(int(index));
}

QuelboGitWorkingTreeDiffView *QuelboEditReviewDialog::shownDiffView() const
{
    // The stack holds just the views added in the constructor, so the cast is valid. With no
    // proposals there is no current page and the result is null.
    return static_cast<QuelboGitWorkingTreeDiffView *>(stack_->currentWidget());
}
