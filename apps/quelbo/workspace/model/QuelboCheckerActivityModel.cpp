#include "QuelboCheckerActivityModel.h"

#include "apps/quelbo/runtime/QuelboCheckerStatusText.h"
#include "libs/language_server/QuelboLanguageServerPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

QuelboCheckerActivityModel::QuelboCheckerActivityModel(const QString &projectPath, QObject *parent)
    : QObject(parent)
    , projectPath_(QDir::cleanPath(projectPath))
{
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &QuelboCheckerActivityModel::changed);
    // The pool tells on its own thread; the model takes it in on its own.
    const QPointer<QuelboCheckerActivityModel> self(this);
    watch_ = QuelboLanguageServerPool::shared().watchActivity([self, project = projectPath_](const QString &changed) {
        if (changed != project)
            return;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self)
                self->take();
        }, Qt::QueuedConnection);
    });
    take();
}

QuelboCheckerActivityModel::~QuelboCheckerActivityModel()
{
    QuelboLanguageServerPool::shared().stopWatchingActivity(watch_);
}

std::optional<QString> QuelboCheckerActivityModel::statusText() const
{
    if (!analysingSince_)
        return std::nullopt;
    using namespace std::chrono;
    return QuelboCheckerStatusText::analysing(duration_cast<milliseconds>(steady_clock::now() - *analysingSince_));
}

void QuelboCheckerActivityModel::take()
{
    const auto since = QuelboLanguageServerPool::shared().activity(projectPath_).analysingSince;
    if (since == analysingSince_)
        return;
    analysingSince_ = since;
    if (since)
        tick_.start();
    else
        tick_.stop();
    Q_EMIT changed();
}
