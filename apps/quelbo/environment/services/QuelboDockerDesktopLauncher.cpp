#include "QuelboDockerDesktopLauncher.h"

#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace QuelboDockerDesktopLauncher {

void launch(QObject *context, std::function<void(bool accepted)> done)
{
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (systemctl.isEmpty()) {
        QMetaObject::invokeMethod(context, [done] { done(false); }, Qt::QueuedConnection);
        return;
    }
    auto *process = new QProcess(context);
    auto answered = std::make_shared<bool>(false);
    const auto answer = [process, answered, done](bool accepted) {
        if (*answered)
            return;
        *answered = true;
        process->deleteLater();
        done(accepted);
    };
    QObject::connect(process, &QProcess::finished, context, [answer](int code, QProcess::ExitStatus status) {
        answer(status == QProcess::NormalExit && code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(false);
    });
    // "--no-block" queues the start and returns: Docker Desktop takes its
    // time to come up, and the section checks again a few seconds later.
    // A systemd that does not answer at all counts as a refusal.
    QTimer::singleShot(10000, process, [process, answer] {
        process->kill();
        answer(false);
    });
    process->start(systemctl, {QStringLiteral("--user"), QStringLiteral("start"), QStringLiteral("--no-block"),
                               QStringLiteral("docker-desktop")});
}

} // namespace QuelboDockerDesktopLauncher
