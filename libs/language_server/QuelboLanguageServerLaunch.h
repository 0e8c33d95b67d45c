#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How to start one warm language server and whom it serves: the toolchain's
// node running the language request script in its serving mode, in the
// project folder.
struct QuelboLanguageServerLaunch {
    QString nodePath;
    QString scriptPath;
    QString projectPath;
    // The interpreter the server reads its search path from; one server per
    // project and interpreter. Empty: the script's own choice for the project.
    QString interpreter;
    // The complete environment ("NAME=value"); absent: this process's own.
    std::optional<QStringList> environment;

    // The servers' identity in the pool.
    QString key() const;
};

// The heap each node process of a language server may grow to, in MiB. A
// server that needs more ends (node stops it) and the pool starts a new one.
inline constexpr int quelboLanguageServerHeapMiB = 1536;

// The most each half of node's young generation may grow to, in MiB. Node's
// default for a heap this size (16) keeps 25-35 MB more of a server resident
// once it has analysed a large module (asyncio's base events, SQLAlchemy's
// session), less for small ones; halves of 1 or 2 MiB cost that analysis
// about a third more processor time, 4 no more than the runs vary.
inline constexpr int quelboLanguageServerSemiSpaceMiB = 4;

// The environment ("NAME=value") with NODE_OPTIONS capping the heap and the
// young generation of node and of every node it starts (the script starts
// Pyright), kept options before it. Absent: this process's own environment.
QStringList quelboLanguageServerEnvironment(const std::optional<QStringList> &environment);

// Failures of a warm request. Every one leaves the request unanswered; the
// caller answers it another way or reports it.
enum class QuelboLanguageServerFailure {
    cannotStart,  // the server did not start, or ended again after its one restart
    timedOut,     // no answer within the limit; the server was ended
    closed,       // its project was closed (or the pool shut down) first
};
