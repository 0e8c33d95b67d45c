#pragma once

#include "libs/helper_protocol/QuelboHelperInterpreterChoice.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>

// The interpreter and environment a project's Python work runs with. When
// the request names the user's choice (QuelboHelperWire::InterpreterChoice)
// that decides: the application's bundled runtime, the project's .venv (when
// the folder is trusted; else the system's Python 3.11), or the custom
// interpreter. A request that names none gets the custom interpreter when
// one is given, else a trusted .venv, else the system's Python 3.11. A
// python3 found on PATH is never used: it may be a different build than the
// one the project was set up with.
struct HelperPythonEnvironment {
    QString projectPath;
    QString pythonExecutable;
    std::optional<QString> virtualEnvironment; // only when it is used
    QString venvPath;                          // <project>/.venv
    bool venvExists = false;
    // The folder may run its own programs (QuelboProjectTrust); an existing
    // .venv of an untrusted folder is left alone.
    bool trusted = false;
    bool custom = false;
    // Set when the application's bundled runtime runs (embedded mode).
    std::optional<QuelboHelperWire::BundledRuntime> bundledRuntime;

    static QString systemPython();

    // Fails with a text for the user when the project folder or the custom
    // interpreter cannot be used.
    static std::expected<HelperPythonEnvironment, QString> resolve(const QString &projectPath,
                                                                   const QString &customInterpreterPath);
    // The same honouring the choice the request names, when it names one.
    static std::expected<HelperPythonEnvironment, QString>
    resolve(const QString &projectPath, const QString &customInterpreterPath,
            const std::optional<QuelboHelperWire::InterpreterChoice> &choice);
    // resolve() with the body's "projectPath", "customInterpreterPath" and choice.
    static std::expected<HelperPythonEnvironment, QString> resolveForRequest(const QJsonObject &body);

    // The variables a run gets on top of the Helper's own environment.
    QMap<QString, QString> runVariables() const;
    // The complete environment of a child: the Helper's own without what
    // would redirect the interpreter (PYTHONHOME, PYTHONPATH, …), plus the
    // run variables, plus the extra ones.
    QStringList childEnvironment(const QMap<QString, QString> &extra = {}) const;

    // The description the application shows ("v1/project/environment").
    QJsonObject describe() const;
};

// Version, site-packages and distribution names of an interpreter, from one
// short run of it. What is learnt is kept for the interpreter and the
// variables that point it at its libraries, until the interpreter file (its
// inode or time, through links) or the pyvenv.cfg beside it changes: a venv
// made again in place is learnt again. Nothing when the interpreter does not
// answer within the wait.
std::optional<QJsonObject> helperInterpreterFacts(const QString &python, const QStringList &environment,
                                                  std::chrono::milliseconds wait);
// Forgets everything learnt of interpreters (the application's Refresh).
void helperForgetInterpreterFacts();

// The Helper's own environment minus what points an interpreter elsewhere.
QMap<QString, QString> helperBaseEnvironment();
QStringList helperEnvironmentList(const QMap<QString, QString> &variables);
