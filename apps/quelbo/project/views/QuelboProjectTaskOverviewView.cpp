/*
 * Builds its widgets once and then only refills, shows or hides them. The constructor makes a
 * button for each offered task, the Stop button and two output blocks, then runs setValue()
 * without a snapshot to reach a consistent first state. Each later setValue() asks
 * QuelboProjectOverviewContent for the whole content and spreads it over these widgets. Clicks go
 * straight to the two callbacks and change nothing here; a new state shows once setValue() is
 * called again.
 */
#include "QuelboProjectTaskOverviewView.h"

#include "QuelboProjectOverviewButtonFace.h"
#include "QuelboProjectTaskOutputBlock.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"
#include "apps/quelbo/project/status/QuelboToolchainFacts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QuelboProjectTaskOverviewView::QuelboProjectTaskOverviewView(std::function<void(QuelboProjectTask)> onRunProjectTask,
                                                             std::function<void()> onStopProjectTask, QWidget *parent)
    : QuelboProjectOverviewSection(QStringLiteral("Project Tasks"), parent)
    , status_(new QuelboProjectOverviewRows(this))
    , stop_(QuelboProjectOverviewButtonFace::make(this))
    , refusals_(new QLabel(this))
    , result_(new QuelboProjectOverviewRows(this))
    , outputs_{new QuelboProjectTaskOutputBlock(this), new QuelboProjectTaskOutputBlock(this)}
{
    contentLayout()->addWidget(status_);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(QuelboSpacing::regular);
    // The buttons stand in the order of offeredTasks(), with Stop after them; the map serves only
    // to find a button by its task.
    for (const QuelboProjectTask task : QuelboProjectStatusTaskMenu::offeredTasks()) {
        QPushButton *button = QuelboProjectOverviewButtonFace::make(this);
        taskButtons_.insert(task, button);
        buttons->addWidget(button, 0, Qt::AlignVCenter);
        // Each button's handler holds its own copy of the callback and its task, so neither
        // depends on the constructor's arguments. An empty callback makes the click do nothing.
        connect(button, &QPushButton::clicked, this, [onRunProjectTask, task] {
            if (onRunProjectTask)
                onRunProjectTask(task);
        });
    }
    buttons->addWidget(stop_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    connect(stop_, &QPushButton::clicked, this, [action = std::move(onStopProjectTask)] {
        if (action)
            action();
    });
    contentLayout()->addLayout(buttons);
    refusals_->setObjectName(QStringLiteral("taskRefusals"));
    refusals_->setWordWrap(true);
    refusals_->setTextFormat(Qt::PlainText);
    refusals_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    refusals_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    refusals_->hide();
    contentLayout()->addWidget(refusals_);
    contentLayout()->addWidget(result_);
    for (QuelboProjectTaskOutputBlock *block : std::as_const(outputs_))
        contentLayout()->addWidget(block);
    // Must come last, since it writes to the buttons, labels and blocks created above.
    setValue(std::nullopt, {});
}

void QuelboProjectTaskOverviewView::setValue(const std::optional<QuelboProjectSnapshot> &snapshot,
                                             const QuelboProjectStatusActivity &activity,
                                             const std::optional<QuelboProjectNeedCheck> &needs)
{
    const auto content = QuelboProjectOverviewContent::tasks(snapshot, activity, QuelboToolchainFacts::application(), needs);
    status_->setRows({content.tools, content.taskRunners});
    // The lookup gives null for a task that had no button made in the constructor, so the tasks
    // listed here have to be among offeredTasks().
    for (const auto &[task, face] : content.taskButtons)
        QuelboProjectOverviewButtonFace::apply(taskButtons_.value(task), face);
    // Without a stop face the button keeps its former one, unseen because it is hidden just below.
    if (content.stop)
        QuelboProjectOverviewButtonFace::apply(stop_, *content.stop);
    stop_->setVisible(content.stop.has_value());
    refusals_->setText(content.refusals.join(u'\n'));
    refusals_->setVisible(!content.refusals.isEmpty());
    paintRefusals();
    result_->setRows(content.lastResult);
    // Caps the count at the two blocks that exist. With one output, the first block is filled and
    // shown, and the second is hidden with its old text, which outputBlocks() leaves out.
    shownOutputs_ = int(std::min(content.outputs.size(), outputs_.size()));
    for (int i = 0; i < outputs_.size(); ++i) {
        if (i < shownOutputs_)
            outputs_[i]->setOutput(content.outputs[i]);
        outputs_[i]->setVisible(i < shownOutputs_);
    }
}

QString QuelboProjectTaskOverviewView::refusalText() const
{
    // isHidden() reflects the explicit hide or show, so the text is reported even while the window
    // itself is not yet on screen; isVisible() would be false then.
    return refusals_->isHidden() ? QString() : refusals_->text();
}

void QuelboProjectTaskOverviewView::paintRefusals()
{
    QPalette palette = refusals_->palette();
    palette.setColor(QPalette::WindowText, QuelboStyle::colour(QuelboColourRole::muted, this));
    refusals_->setPalette(palette);
}

QList<QuelboProjectTaskOutputBlock *> QuelboProjectTaskOverviewView::outputBlocks() const
{
    return outputs_.mid(0, shownOutputs_);
}

void QuelboProjectTaskOverviewView::changeEvent(QEvent *event)
{
    QuelboProjectOverviewSection::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The icons and the refusal colour are set explicitly from the palette, so a switch
        // between light and dark has to renew them here.
        for (QPushButton *button : std::as_const(taskButtons_))
            QuelboProjectOverviewButtonFace::repaintIcon(button);
        QuelboProjectOverviewButtonFace::repaintIcon(stop_);
        paintRefusals();
    }
}
