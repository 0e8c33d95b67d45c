/*
 * Converts an interpreter choice to and from the keys of a request body; insertInto writes the
 * same keys that fromBody reads, so the two must change together.
 */
#include "libs/helper_protocol/QuelboHelperInterpreterChoice.h"

#include <QJsonArray>

namespace QuelboHelperWire {

std::optional<InterpreterChoice> InterpreterChoice::fromBody(const QJsonObject &body)
{
    const QJsonValue mode = body.value(QStringLiteral("interpreterMode"));
    if (!mode.isString())
        return std::nullopt;
    InterpreterChoice choice;
    choice.mode = mode.toString();
    const QJsonValue runtime = body.value(QStringLiteral("bundledRuntime"));
    // A missing, null or non-object value leaves the runtime unset. Within an object, a missing or
    // non-string path becomes an empty string instead of failing the read.
    if (runtime.isObject()) {
        const QJsonObject object = runtime.toObject();
        BundledRuntime bundled;
        bundled.pythonExecutable = object.value(QStringLiteral("pythonExecutable")).toString();
        bundled.home = object.value(QStringLiteral("home")).toString();
        // A value that is not an array gives no entries, and entries that are not strings are
        // dropped: ["/a", 3, "/b"] becomes "/a", "/b" in that order.
        for (const QJsonValue &entry : object.value(QStringLiteral("importPath")).toArray())
            if (entry.isString())
                bundled.importPath.append(entry.toString());
        choice.bundledRuntime = bundled;
    }
    return choice;
}

void InterpreterChoice::insertInto(QJsonObject &body) const
{
    body.insert(QStringLiteral("interpreterMode"), mode);
    if (bundledRuntime)
        body.insert(QStringLiteral("bundledRuntime"),
                    QJsonObject{{QStringLiteral("pythonExecutable"), bundledRuntime->pythonExecutable},
                                {QStringLiteral("home"), bundledRuntime->home},
                                {QStringLiteral("importPath"), QJsonArray::fromStringList(bundledRuntime->importPath)}});
}

} // namespace QuelboHelperWire
