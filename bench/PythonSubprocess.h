#pragma once

// The reference the Python benchmarks stand beside: /usr/bin/python3.11 on a
// script, its output to /dev/null, in the environment this process had
// before the embedded interpreter set its variables and with default output
// buffering (a PYTHONUNBUFFERED in the caller's shell would make the
// reference write one line at a time).
#include <QByteArray>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace PythonSubprocess {

inline std::vector<QByteArray> &baselineEnvironment()
{
    static std::vector<QByteArray> environment;
    return environment;
}

inline std::vector<char *> &baselineEnvp()
{
    static std::vector<char *> envp;
    return envp;
}

// Call before the embedded interpreter starts.
inline void captureBaselineEnvironment()
{
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        if (!text.startsWith("PYTHONUNBUFFERED="))
            baselineEnvironment().push_back(text);
    }
    for (QByteArray &text : baselineEnvironment())
        baselineEnvp().push_back(text.data());
    baselineEnvp().push_back(nullptr);
}

// Seconds from the spawn to the end of the program; -1 when it cannot start.
inline double run(const QString &script)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const QByteArray path = script.toLocal8Bit();
    char *argv[] = {const_cast<char *>("/usr/bin/python3.11"), const_cast<char *>(path.constData()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, baselineEnvp().data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace PythonSubprocess
