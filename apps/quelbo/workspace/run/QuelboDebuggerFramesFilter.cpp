/*
 * Drops the debugger's entries from traceback text that arrives in pieces. take() gathers text in
 * pending_ and judges whole lines, carrying skipping_ across calls so an entry's indented lines
 * share its header's fate. flush() ends the output and resets both.
 */
#include "QuelboDebuggerFramesFilter.h"

#include <QRegularExpression>

bool QuelboDebuggerFramesFilter::isDebuggerFile(const QString &path)
{
    // Backslashes become slashes first, so Windows paths meet the same patterns.
    const QString file = QString(path).replace(u'\\', u'/');
    return file.endsWith(QLatin1String("/runpy.py")) || file == QLatin1String("<frozen runpy>") || file.contains(QLatin1String("/debugpy/"))
           || file.contains(QLatin1String("/pydevd")) || file.contains(QLatin1String("/_pydevd_bundle/"))
           || file.contains(QLatin1String("/_pydev_"));
}

QString QuelboDebuggerFramesFilter::take(const QString &text)
{
    static const QRegularExpression entry(QStringLiteral("^  File \"(.+)\", line \\d+"));
    pending_ += text;
    QString shown;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = pending_.indexOf(u'\n', start);
        if (end < 0)
            break;
        const QStringView line = QStringView(pending_).mid(start, end + 1 - start);
        if (const auto match = entry.match(line.toString()); match.hasMatch())
            skipping_ = isDebuggerFile(match.captured(1));
        else if (!line.startsWith(QLatin1String("    ")))
            skipping_ = false; // the entry's source and caret lines are indented deeper
        if (!skipping_)
            shown += line;
        start = end + 1;
    }
    pending_.remove(0, start);
    // A partial line that cannot start an entry need not wait.
    if (!pending_.isEmpty() && !QStringLiteral("  File \"").startsWith(pending_.left(8)) && !skipping_) {
        // A prompt such as "Name? " shows at once without its newline, while "  Fi" could still
        // become an entry header and waits.
        shown += pending_;
        pending_.clear();
    }
    return shown;
}

QString QuelboDebuggerFramesFilter::flush()
{
    // A held line inside a skipped entry is dropped.
    QString rest = skipping_ ? QString() : pending_;
    reset();
    return rest;
}

void QuelboDebuggerFramesFilter::reset()
{
    pending_.clear();
    skipping_ = false;
}
