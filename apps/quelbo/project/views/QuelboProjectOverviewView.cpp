/*
 * Lays out the project overview and spreads one value over its header, sections and footer. Data
 * flows down through setValue, which stores the value and then hands each part what it shows.
 * Control flows up through lambdas that look up the action in the stored value at the moment of a
 * click. Actions can therefore be exchanged with a new value, without reconnecting a button.
 */
#include "QuelboProjectOverviewView.h"

#include "QuelboProjectHealthOverviewView.h"
#include "QuelboProjectInterpreterOverviewView.h"
#include "QuelboProjectOverviewContent.h"
#include "QuelboProjectOverviewFooter.h"
#include "QuelboProjectOverviewHeader.h"
#include "QuelboProjectProblemsOverviewView.h"
#include "QuelboProjectRunOverviewView.h"
#include "QuelboProjectSummaryOverviewView.h"
#include "QuelboProjectTaskOverviewView.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

// Makes a one-line separator in the palette's Mid colour, used under the header and above the
// footer.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A copy is called, so that a host answering with a new value from inside
// the action does not replace the function while it runs.
template <typename Function, typename... Arguments>
void call(const Function &function, Arguments &&...arguments)
{
    const Function copy = function;
    // A value may leave actions unset. Testing first makes such a click do nothing, where calling
    // an empty std::function would throw std::bad_function_call.
    if (copy)
        copy(std::forward<Arguments>(arguments)...);
}

} // namespace

// Builds all parts once; later values only update them. Header and footer sit outside the scroll
// view, so they stay visible while the sections scroll.
QuelboProjectOverviewView::QuelboProjectOverviewView(QWidget *parent)
    : QWidget(parent)
    , header_(new QuelboProjectOverviewHeader(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(divider(this));

    auto *content = new QWidget;
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section);
    sections->setSpacing(QuelboSpacing::broad);
    summary_ = new QuelboProjectSummaryOverviewView(content);
    // The lambdas capture this and not the function, since value_ is still empty here and is
    // replaced by each setValue.
    health_ = new QuelboProjectHealthOverviewView([this] { call(value_.onStartHelper); }, content);
    interpreter_ = new QuelboProjectInterpreterOverviewView(content);
    run_ = new QuelboProjectRunOverviewView([this] { call(value_.onRunConfiguration); }, [this] { call(value_.onStopRunConfiguration); },
                                            content);
    tasks_ = new QuelboProjectTaskOverviewView([this](QuelboProjectTask task) { call(value_.onRunProjectTask, task); },
                                               [this] { call(value_.onStopProjectTask); }, content);
    problems_ = new QuelboProjectProblemsOverviewView(
        [this](const QuelboProjectDiagnostic &diagnostic) { call(value_.onOpenDiagnostic, diagnostic); }, content);
    // The order of this list is the order on screen. The element type is spelled out because the
    // sections are pointers to different classes, from which no common type would be deduced.
    for (QWidget *section : std::initializer_list<QWidget *>{summary_, health_, interpreter_, run_, tasks_, problems_})
        sections->addWidget(section);
    // Takes up the spare height below the last section, so short content stays at the top instead
    // of being spread out.
    sections->addStretch(1);
    scroll_ = new QuelboThemedScrollView(Qt::Vertical, content, this);
    column->addWidget(scroll_, 1);

    column->addWidget(divider(this));
    using Item = QuelboProjectOverviewContent::FooterItem;
    footer_ = new QuelboProjectOverviewFooter(
        [this](Item item) {
            // Each footer item maps to one action of the value. A new item needs a case here, or
            // its button does nothing.
            switch (item) {
            case Item::openProject:
                return call(value_.onOpenProject);
            case Item::refresh:
                return call(value_.onRefreshStatus);
            case Item::getHelper:
                return call(value_.onOpenHelperDownload);
            case Item::revealVirtualEnvironment:
                return call(value_.onRevealVirtualEnvironment);
            case Item::createVirtualEnvironment:
                return call(value_.onCreateVirtualEnvironment);
            case Item::installDependencies:
                return call(value_.onInstallProjectDependencies);
            case Item::settings:
                return call(value_.onOpenSettings);
            }
        },
        this);
    column->addWidget(footer_);

    // Puts each part into its loading state. It must stay last, because setValue uses the header,
    // all six sections and the footer.
    setValue({});
}

QuelboProjectOverviewView::~QuelboProjectOverviewView() = default;

void QuelboProjectOverviewView::setValue(const QuelboProjectOverviewValue &value)
{
    // Stored before anything is updated: the parts below are filled from value_, and their
    // callbacks read the actions from it, so what is shown and what a click does belong to the
    // same value.
    value_ = value;
    const auto &snapshot = value_.snapshot;
    const auto &activity = value_.activity;
    header_->setContent(QuelboProjectOverviewContent::headerProjectName(snapshot), activity.isBusy());
    summary_->setSnapshot(snapshot);
    health_->setSnapshot(snapshot, value_.helperStart);
    interpreter_->setSnapshot(snapshot);
    run_->setValue(snapshot, activity, value_.needs);
    tasks_->setValue(snapshot, activity, value_.needs);
    problems_->setSnapshot(snapshot);
    footer_->setButtons(QuelboProjectOverviewContent::footerButtons(snapshot, activity));
}

QSize QuelboProjectOverviewView::sizeHint() const
{
    return {620, 520};
}

