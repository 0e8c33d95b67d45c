/*
 * Builds stack frames from the debug adapter's JSON, and gives frames and variables their hashes
 * and variables their ids. The hashes leave out some fields that operator== compares, which still
 * gives equal values equal hashes.
 */
#include "QuelboDebugFrame.h"
#include "QuelboDebugVariable.h"

#include "libs/utilities/QuelboJson.h"

std::optional<QuelboDebugFrame> QuelboDebugFrame::fromStackFrame(const QJsonObject &stackFrame)
{
    const auto integer = [&stackFrame](const char *key) {
        return QuelboJson::integer<qint64>(stackFrame.value(QLatin1String(key)));
    };
    const auto id = integer("id");
    const auto line = integer("line");
    const QJsonValue name = stackFrame.value(QLatin1String("name"));
    if (!id || !line || !name.isString())
        return std::nullopt;
    QuelboDebugFrame frame;
    frame.id = *id;
    frame.name = name.toString();
    frame.line = *line;
    // Only the column has a fallback; a frame without a readable id, line or name was already
    // dropped above.
    frame.column = integer("column").value_or(1);
    const QJsonValue source = stackFrame.value(QLatin1String("source"));
    if (source.isObject()) {
        const QJsonValue path = source.toObject().value(QLatin1String("path"));
        if (path.isString())
            frame.sourcePath = path.toString();
    }
    return frame;
}

size_t qHash(const QuelboDebugFrame &frame, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, frame.id);
    seed = combine(seed, frame.name);
    // Hashing the presence first makes a frame without a path feed the hash differently from one
    // whose path is empty.
    seed = combine(seed, frame.sourcePath ? 1 : 0);
    if (frame.sourcePath)
        seed = combine(seed, *frame.sourcePath);
    seed = combine(seed, frame.line);
    return combine(seed, frame.column);
}

QString QuelboDebugVariable::id() const
{
    // A variable "items" in scope "Locals" with reference 7 gives "Locals:items:7"; its member "0"
    // with the same scope and reference 0 gives "Locals:items:7>Locals:0:0". The parent's id keeps
    // members of the same name under different variables apart.
    const QString own = scope + u':' + name + u':' + QString::number(variablesReference);
    return parent.isEmpty() ? own : parent + u'>' + own;
}

size_t qHash(const QuelboDebugVariable &variable, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, variable.scope);
    seed = combine(seed, variable.name);
    seed = combine(seed, variable.value);
    seed = combine(seed, variable.type ? 1 : 0);
    if (variable.type)
        seed = combine(seed, *variable.type);
    return combine(seed, variable.variablesReference);
}
