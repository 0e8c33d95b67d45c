#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Text set in a widget's fixed box.
namespace QuelboWidgetText {

// `text` broken into lines of at most `width` pixels in `font`, at most
// `maxLines` of them; when it needs more, the last line kept ends in an
// ellipsis.
QStringList wrapped(const QString &text, const QFont &font, int width, int maxLines);

} // namespace QuelboWidgetText
