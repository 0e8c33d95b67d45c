/*
 * Sorts search files by a kind read from the lower-cased name and, within one kind, by the
 * localized order of their paths.
 */
#include "QuelboFindFileOrder.h"

#include "QuelboWorkspaceOrder.h"

#include <QSet>

namespace QuelboFindFileOrder {

Kind kindOf(const QString &fileName)
{
    static const QSet<QString> sources{QStringLiteral("py"), QStringLiteral("pyi"), QStringLiteral("pyw"), QStringLiteral("pyx"),
                                       QStringLiteral("pxd")};
    static const QSet<QString> assets{QStringLiteral("svg"), QStringLiteral("lock"), QStringLiteral("map"), QStringLiteral("csv"),
                                      QStringLiteral("tsv")};
    const QString name = fileName.toLower();
    const qsizetype dot = name.lastIndexOf(u'.');
    // -1 means no dot and 0 a leading one; neither leaves an extension to look up.
    if (dot <= 0) // "AUTHORS", "Makefile", ".env"
        return Kind::text;
    // The last dot counts: "app.min.js" yields "js", which neither set holds, hence the suffix
    // tests further down.
    const QString extension = name.mid(dot + 1);
    if (sources.contains(extension))
        return Kind::source;
    // Minified code is one long generated line: as little use as a picture.
    if (assets.contains(extension) || name.endsWith(QStringLiteral(".min.js")) || name.endsWith(QStringLiteral(".min.css")))
        return Kind::asset;
    return Kind::text;
}

bool before(const QString &relativePathA, const QString &relativePathB)
{
    const auto nameOf = [](const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); };
    const Kind a = kindOf(nameOf(relativePathA));
    const Kind b = kindOf(nameOf(relativePathB));
    // Relies on the order of the enumerators: "z/run.py" is a source and so precedes "a/logo.svg",
    // an asset.
    if (a != b)
        return a < b;
    return QuelboWorkspaceOrder::localizedCompare(relativePathA, relativePathB) < 0;
}

} // namespace QuelboFindFileOrder
