#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>

// The interpreter and environment a project's Python work runs with: the
// custom interpreter when one is given, else the project's .venv when the
// user has trusted the project folder, else the system's Python 3.11. A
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

    static QString systemPython();

    // Fails with a text for the user when the project folder or the custom
    // interpreter cannot be used.
    static std::expected<HelperPythonEnvironment, QString> resolve(const QString &projectPath,
                                                                   const QString &customInterpreterPath);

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
// short run of it (remembered until its site-packages folder changes).
// Nothing when the interpreter does not answer within the wait.
std::optional<QJsonObject> helperInterpreterFacts(const QString &python, const QStringList &environment,
                                                  std::chrono::milliseconds wait);

// The Helper's own environment minus what points an interpreter elsewhere.
QMap<QString, QString> helperBaseEnvironment();
QStringList helperEnvironmentList(const QMap<QString, QString> &variables);
