#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace QuelboHelperWire {

// The application's own interpreter as a separate process starts it: the
// executable, the folder it takes as its home (PYTHONHOME) and the import
// path the application's embedded runs have.
struct BundledRuntime {
    QString pythonExecutable;
    QString home;
    QStringList importPath;

    bool operator==(const BundledRuntime &) const = default;
};

// Which interpreter the user chose for a project, carried by every request
// about the project so that the Helper runs what the window names. A request
// without "interpreterMode" leaves the choice to the Helper (its custom
// interpreter, else a trusted .venv, else the system's Python).
struct InterpreterChoice {
    // "embedded", "helperVirtualEnvironment" or "custom"
    QString mode;
    // With "embedded": the runtime to start.
    std::optional<BundledRuntime> bundledRuntime;

    // Nothing when the body names no mode; a body's mode that is none of
    // the three is kept as it came, for the Helper to refuse.
    static std::optional<InterpreterChoice> fromBody(const QJsonObject &body);
    // Adds "interpreterMode" (and "bundledRuntime") to a body.
    void insertInto(QJsonObject &body) const;

    bool operator==(const InterpreterChoice &) const = default;
};

} // namespace QuelboHelperWire
