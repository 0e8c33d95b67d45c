#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// The process-wide centre for named in-process notifications
// ("QuelboRecentProjectsDidChange" and the like). Posting is allowed from any
// thread; observers always receive `posted` on the main thread.
class QuelboNotificationCenter final : public QObject {
    Q_OBJECT
public:
    static QuelboNotificationCenter &shared();

    void post(const QString &name, const QVariantMap &userInfo = {});

Q_SIGNALS:
    void posted(const QString &name, const QVariantMap &userInfo);

private:
    QuelboNotificationCenter();
};
