/*
 * Builds the progress and status strings; the three that report a wait end their main sentence
 * with elapsed(), which supplies its own leading space or nothing at all.
 */
#include "QuelboCheckerStatusText.h"

namespace QuelboCheckerStatusText {

QString elapsed(std::chrono::milliseconds taken)
{
    using namespace std::chrono;
    // Whole seconds, rounded down: 1999 ms shows as 1 s.
    const qint64 seconds = duration_cast<std::chrono::seconds>(taken).count();
    if (seconds < 1)
        return {};
    if (seconds < 60)
        return QStringLiteral(" %1 s").arg(seconds);
    // Minutes are not folded into hours: 3725 s gives " 62 min 5 s".
    return QStringLiteral(" %1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

QString analysing(std::chrono::milliseconds taken)
{
    return QStringLiteral("Analysing project\u2026") + elapsed(taken);
}

QString waiting(const QString &feature, std::chrono::milliseconds taken, bool analysing)
{
    QString text = feature == QLatin1String("references") ? QStringLiteral("Searching for references\u2026")
                                                          : QStringLiteral("Waiting for the checker\u2026");
    text += elapsed(taken);
    // The seconds stay on the first line, however narrow the notice.
    if (analysing)
        text += QStringLiteral("\n\nThe checker is analysing the project first.");
    return text;
}

QString checking(const QString &fileName, std::chrono::milliseconds taken)
{
    // Joined with + rather than arg(), so a %1 in a file name stays as typed.
    return QStringLiteral("Checking ") + fileName + QStringLiteral("\u2026") + elapsed(taken);
}

QString checkedAtLastSave(const QString &fileName)
{
    return fileName + QStringLiteral(" \u00b7 checked at last save");
}

} // namespace QuelboCheckerStatusText
