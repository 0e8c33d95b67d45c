#pragma once

#include "QuelboFileStamp.h"

#include <QString>

// One version of a Python interpreter file: the file as named (a venv's
// bin/python is a link), what it leads to, and the pyvenv.cfg beside its
// bin folder. A venv made again in place keeps its path and the system
// interpreter it links to, but its link and its pyvenv.cfg are new, so the
// stamps differ.
struct QuelboInterpreterStamp {
    QuelboFileStamp named;
    QuelboFileStamp target;
    QuelboFileStamp configuration;

    static QuelboInterpreterStamp of(const QString &pythonPath);

    bool operator==(const QuelboInterpreterStamp &) const = default;
};
