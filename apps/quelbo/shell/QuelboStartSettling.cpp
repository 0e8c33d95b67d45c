#include "QuelboStartSettling.h"

#include "apps/quelbo/foundation/QuelboAfterStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <algorithm>


namespace {

// Long enough for the first editor to show its document on a busy machine.
constexpr int afterFirstPaintMs = 2000;
constexpr int withoutPaintMs = 4000;

// Watches the application's events for the first paint of a window.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher()
    {
        QCoreApplication::instance()->installEventFilter(this);
        settling_.setSingleShot(true);
        connect(&settling_, &QTimer::timeout, this, [this] {
            QuelboAfterStart::settle();
            deleteLater();
        });
        settling_.start(withoutPaintMs);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow()) {
                QCoreApplication::instance()->removeEventFilter(this);
                settling_.start(afterFirstPaintMs);
            }
        }
        return false;
    }

private:
    QTimer settling_;
};

// Watches the application's events for the user's first act.
class FirstUseWatcher : public QObject {
public:
    FirstUseWatcher() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: // comes before a shortcut runs its command
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
            QuelboAfterStart::used();
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

namespace QuelboStartSettling {

void begin()
{
    QuelboAfterStart::begin();
    new FirstPaintWatcher;
    new FirstUseWatcher;
}

qint64 processTreeTicks(const QList<qint64> &roots)
{
    // Only the tree is read: each process's own times and, from each of its
    // threads, the children it started; the whole of /proc would cost the
    // quiet it measures.
    qint64 total = 0;
    std::vector<qint64> pending(roots.begin(), roots.end());
    std::vector<qint64> counted;
    while (!pending.empty()) {
        const qint64 pid = pending.back();
        pending.pop_back();
        if (pid <= 0 || std::find(counted.begin(), counted.end(), pid) != counted.end())
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        counted.push_back(pid);
        // After the command's closing parenthesis: utime, stime, cutime and
        // cstime are fields 14 to 17.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() >= 15)
            total += fields[11].toLongLong() + fields[12].toLongLong() + fields[13].toLongLong() + fields[14].toLongLong();
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &child : children.readAll().split(' '))
                if (const qint64 number = child.trimmed().toLongLong(); number > 0)
                    pending.push_back(number);
        }
    }
    return total;
}

std::optional<qint64> quietSince(const std::vector<CpuSample> &samples, qint64 windowMs, qint64 allowedTicks,
                                 qint64 notBeforeMs)
{
    // For each sample, the latest one at least a window before it.
    qsizetype start = 0;
    for (qsizetype end = 0; end < qsizetype(samples.size()); ++end) {
        while (start + 1 <= end && samples[size_t(end)].atMs - samples[size_t(start + 1)].atMs >= windowMs)
            ++start;
        const CpuSample &from = samples[size_t(start)];
        const CpuSample &to = samples[size_t(end)];
        if (to.atMs - from.atMs < windowMs || from.atMs < notBeforeMs)
            continue;
        if (to.ticks - from.ticks <= allowedTicks)
            return from.atMs;
    }
    return std::nullopt;
}

} // namespace QuelboStartSettling
