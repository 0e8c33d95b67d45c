#pragma once

#include <QString>
#include <QStringList>

#include <limits>

// Cuts a requirement specifier ("requests[socks]>=2.0; python_version>'3'")
// at each of "<>=!~[; ", dropping the separators: the first piece is the
// package name. At most maxSplits cuts are made (the rest stays one piece);
// empty pieces are dropped when asked, and then do not count as cuts.
QStringList splitRequirementSpecifier(const QString &requirement,
                                      qsizetype maxSplits = std::numeric_limits<qsizetype>::max(),
                                      bool omittingEmptySubsequences = true);
