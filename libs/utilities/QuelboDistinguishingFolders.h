#pragma once

#include <QList>
#include <QString>

// Which folder to show beside a file's name where names clash: nine
// "__init__.py" in one list, two "termui.py" tabs. Each path gets the
// shortest run of its last folders that no other path of the same name
// shares ("core" for "src/core/__init__.py" beside "src/ui/__init__.py",
// "a/b" for "a/b/x.py" beside "c/b/x.py"); a name that occurs once gets
// nothing. Paths use "/"; a trailing "/" (a folder) is ignored.
namespace QuelboDistinguishingFolders {

// One entry for each path, in their order: empty for a unique name and for
// a file at the top beside deeper ones of its name; the whole folder where
// no shorter run tells it apart ("a" of "a/x.py" beside "b/a/x.py").
QList<QString> folders(const QList<QString> &paths);

} // namespace QuelboDistinguishingFolders
