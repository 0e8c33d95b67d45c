#pragma once

#include <QString>

// Marks an icon name in code: every name written through it must have an
// image in the icon table (a test greps the sources for this form). Qt Core
// only, so models that name icons need no image library.
inline QString QuelboIcon(const char *name) { return QString::fromLatin1(name); }
