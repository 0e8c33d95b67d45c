#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

// One frame of the stopped thread's call stack, as the debug adapter gave it.
struct QuelboDebugFrame {
    qint64 id = 0; // the adapter's frame id, also the frame's identity in lists
    QString name;
    std::optional<QString> sourcePath;
    qint64 line = 1;   // from 1
    qint64 column = 1; // from 1
    // The process whose stack it is, named while several are debugged.
    std::optional<QString> process;

    // From one stack frame of a "stackTrace" reply: "id", "name" and "line"
    // are required; without them there is no frame.
    static std::optional<QuelboDebugFrame> fromStackFrame(const QJsonObject &stackFrame);

    bool operator==(const QuelboDebugFrame &) const = default;
};

size_t qHash(const QuelboDebugFrame &frame, size_t seed = 0);
