#pragma once

#include <QString>

#include <optional>

// The checks of the paths typed into the project settings: a custom Python
// executable and the working directories of runs and of the terminal.

enum class QuelboExecutablePathStatus { empty, notAbsolute, missing, directory, found };

struct QuelboExecutablePathCheck {
    QString path; // trimmed
    QuelboExecutablePathStatus status = QuelboExecutablePathStatus::empty;
    bool operator==(const QuelboExecutablePathCheck &) const = default;
};

// Only `found` lets the path be used; whether the file is executable is
// the language server's concern, not this check's.
QuelboExecutablePathCheck validatedExecutablePath(const QString &text);

enum class QuelboWorkingDirectoryStatus { usesProjectFolder, valid, noProjectFolder, missing, notDirectory };

struct QuelboWorkingDirectoryCheck {
    QString entry; // trimmed, as typed
    // The folder the entry names: an absolute entry cleaned, a relative one
    // taken inside the project folder; empty when it names none.
    QString resolvedPath;
    QuelboWorkingDirectoryStatus status = QuelboWorkingDirectoryStatus::usesProjectFolder;
    bool isAcceptable() const
    {
        return status == QuelboWorkingDirectoryStatus::usesProjectFolder || status == QuelboWorkingDirectoryStatus::valid;
    }
    bool operator==(const QuelboWorkingDirectoryCheck &) const = default;
};

// The project root counts only when it is an absolute path. A relative entry
// is read inside the project folder, never against the program's own
// working directory; without a project folder it names nothing.
QuelboWorkingDirectoryCheck validatedWorkingDirectory(const QString &text, const std::optional<QString> &projectRoot);

// The path a typed file or folder entry names: trimmed, absolute entries
// cleaned, relative ones joined to the project root; none when the entry is
// empty, or relative without a project root.
std::optional<QString> resolvedProjectEntry(const QString &text, const std::optional<QString> &projectRoot);
// The root when it is an absolute path, cleaned; none otherwise.
std::optional<QString> usableProjectRoot(const std::optional<QString> &projectRoot);

// A module `python -m` can run: dotted Python identifiers ("flask",
// "package.module"), so nothing typed can become an option of python itself.
bool isPythonModuleName(const QString &text);
