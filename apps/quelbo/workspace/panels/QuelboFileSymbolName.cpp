/*
 * Chooses a file's symbol by extension, with a plain document for those not listed.
 */
#include "QuelboFileSymbolName.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"

#include <QFileInfo>

QString fileSymbolName(const QUrl &fileURL)
{
    // Only the part after the last dot counts, in any case: "notes.v2.MD" gives "md". A name
    // without a dot gives an empty extension and so the plain document.
    const QString extension = QFileInfo(fileURL.path()).suffix().toLower();
    if (extension == QStringLiteral("py"))
        return QuelboIcon("chevron.left.forwardslash.chevron.right");
    if (extension == QStringLiteral("md"))
        return QuelboIcon("doc.richtext");
    if (extension == QStringLiteral("html") || extension == QStringLiteral("htm"))
        return QuelboIcon("globe");
    if (extension == QStringLiteral("json") || extension == QStringLiteral("toml") || extension == QStringLiteral("yaml")
        || extension == QStringLiteral("yml"))
        return QuelboIcon("curlybraces");
    return QuelboIcon("doc.text");
}
