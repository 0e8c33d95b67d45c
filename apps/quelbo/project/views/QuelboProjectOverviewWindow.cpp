/*
 * Stacks the status strip, a hairline and the project overview in one tool window. The strip is
 * wired directly to the callbacks given at construction, while the overview takes its actions from
 * each value. A call to setContent updates both from one value, so they show the same state.
 */
#include "QuelboProjectOverviewWindow.h"

#include "QuelboProjectOverviewView.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusActionSection.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusStripView.h"
#include "apps/quelbo/project/status/views/QuelboProjectStatusTaskButtons.h"
#include "apps/quelbo/workspace/run/QuelboProjectTaskAvailability.h"

#include <QFrame>
#include <QVBoxLayout>

QuelboProjectOverviewWindow::QuelboProjectOverviewWindow(const QuelboProjectStatusCallbacks &callbacks, QWidget *projectWindow)
    : QWidget(projectWindow, Qt::Tool)
    , strip_(new QuelboProjectStatusStripView(callbacks, this))
    , overview_(new QuelboProjectOverviewView(this))
{
    auto *column = new QVBoxLayout(this);
    // Closing destroys the window, so it has to be created with new, and a pointer kept by its
    // owner is invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title());
    // As small as its header, the footer's buttons and a little of the
    // scrolled body need (the layout says so), and first at a roomy size.
    resize(760, 680);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip_);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setFixedHeight(QuelboLine::hairline);
    // Works on a copy of the palette and sets it back, which limits the faint line colour to this
    // frame. An alpha of 0.15 leaves the text colour at 15 percent opacity.
    QPalette line = rule->palette();
    QColor ink = line.color(QPalette::WindowText);
    ink.setAlphaF(0.15f);
    line.setColor(QPalette::WindowText, ink);
    rule->setPalette(line);
    column->addWidget(rule);
    // The stretch of 1 gives extra height to the overview; the strip and the line get none of it.
    column->addWidget(overview_, 1);
}

void QuelboProjectOverviewWindow::setContent(const QuelboProjectOverviewValue &value)
{
    strip_->setContent(value.snapshot, value.activity);
    // The strip's task menu offers what the overview's buttons offer, by the same rule.
    const QuelboProjectTaskAvailability::Inputs availability{value.snapshot, value.activity, QuelboToolchainFacts::application(),
                                                             value.needs};
    // Refusals and reason lines are both worked out for this one list.
    const QList<QuelboProjectTask> offered = QuelboProjectStatusTaskMenu::offeredTasks();
    // Without a snapshot the refusals are still handed over, but the reason lines are empty: while
    // the status loads there is nothing to explain yet.
    strip_->actionSection()->taskButtons()->setRefusals(
        QuelboProjectTaskAvailability::refusals(offered, availability),
        value.snapshot ? QuelboProjectTaskAvailability::reasonLines(offered, availability) : QStringList());
    overview_->setValue(value);
}
