#include "QuelboProjectOverviewWindow.h"

#include "QuelboProjectOverviewView.h"

#include "apps/quelbo/project/status/views/QuelboProjectStatusStripView.h"

#include <QFrame>
#include <QVBoxLayout>

QuelboProjectOverviewWindow::QuelboProjectOverviewWindow(const QuelboProjectStatusCallbacks &callbacks, QWidget *projectWindow)
    : QWidget(projectWindow, Qt::Tool)
    , strip_(new QuelboProjectStatusStripView(callbacks, this))
    , overview_(new QuelboProjectOverviewView(this))
{
    auto *column = new QVBoxLayout(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title());
    setMinimumSize(minimumWindowSize());
    resize(760, 680);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip_);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setFixedHeight(1);
    QPalette line = rule->palette();
    QColor ink = line.color(QPalette::WindowText);
    ink.setAlphaF(0.15f);
    line.setColor(QPalette::WindowText, ink);
    rule->setPalette(line);
    column->addWidget(rule);
    column->addWidget(overview_, 1);
}

void QuelboProjectOverviewWindow::setContent(const QuelboProjectOverviewValue &value)
{
    strip_->setContent(value.snapshot, value.activity);
    overview_->setValue(value);
}
