#include "QuelboProjectOverviewWindow.h"

#include "apps/quelbo/project/status/QuelboProjectStatusStripView.h"

#include <QFrame>
#include <QVBoxLayout>

QuelboProjectOverviewWindow::QuelboProjectOverviewWindow(const QuelboProjectStatusCallbacks &callbacks, QWidget *projectWindow)
    : QWidget(projectWindow, Qt::Tool)
    , column_(new QVBoxLayout(this))
    , strip_(new QuelboProjectStatusStripView(callbacks, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title());
    setMinimumSize(minimumWindowSize());
    resize(720, 620);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(strip_);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setFixedHeight(1);
    QPalette line = rule->palette();
    QColor ink = line.color(QPalette::WindowText);
    ink.setAlphaF(0.15f);
    line.setColor(QPalette::WindowText, ink);
    rule->setPalette(line);
    column_->addWidget(rule);
    column_->addStretch(1);
}

void QuelboProjectOverviewWindow::setContent(const std::optional<QuelboProjectSnapshot> &snapshot,
                                             const QuelboProjectStatusActivity &activity)
{
    strip_->setContent(snapshot, activity);
    Q_EMIT contentChanged(snapshot, activity);
}

void QuelboProjectOverviewWindow::setOverview(QWidget *overview)
{
    delete overview_;
    overview_ = overview;
    // The overview takes the room the stretch held.
    if (QLayoutItem *stretch = column_->takeAt(column_->count() - 1))
        delete stretch;
    overview->setParent(this);
    column_->addWidget(overview, 1);
}
