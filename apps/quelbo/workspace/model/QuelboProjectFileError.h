#pragma once

#include <QString>

// Why creating a named Python file failed.
struct QuelboProjectFileError {
    enum class Kind { invalidFileName, writeFailed };

    Kind kind = Kind::invalidFileName;
    QString reason; // writeFailed: the file system's words

    QString description() const;

    bool operator==(const QuelboProjectFileError &) const = default;
};
