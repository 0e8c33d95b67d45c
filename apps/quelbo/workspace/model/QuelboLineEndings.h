#pragma once

#include <QString>

// The editors hold one kind of line break for the whole text, while a file
// on disk may mix LF, CR LF and lone CR. A save puts back the file's own
// breaks: every line the edit left alone keeps the break it had, byte for
// byte; an edited line takes the break of the line it replaced, and a new
// line that of the line before it. Whether the text ends with a break is the
// edited text's to say. A file with one kind of break throughout needs none
// of this: the editor holds it with that kind, so its text is written as it is.
namespace QuelboLineEndings {

// `edited` with the line breaks of `onDisk` wherever its lines are unchanged.
QString keepingUntouched(const QString &onDisk, const QString &edited);

// The same with the file at `path` as it is on disk now; `edited` as it is
// when there is no such file to read.
QString ofFileKept(const QString &path, const QString &edited);

} // namespace QuelboLineEndings
