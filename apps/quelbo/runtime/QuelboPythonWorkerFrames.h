#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The pipe protocol between the window and its Python worker process. Each
// frame is one kind byte, the payload's length (four bytes, little-endian)
// and the payload. Texts travel as UTF-8; records as compact JSON.
namespace QuelboPythonWorkerFrames {

enum class Kind : char {
    // window to worker
    run = 'R',    // JSON: code, scriptPath, configuration
    input = 'I',  // one typed line, without its line end
    stop = 'S',   // empty
    // worker to window
    output = 'O',         // standard output as the program wrote it
    prompt = 'P',         // JSON: prompt (trimmed), written (as the program wrote it)
    standardError = 'X',  // the finished run's standard error, sent just before its end
    end = 'E',            // JSON: the run's result
};

struct Frame {
    Kind kind = Kind::end;
    QByteArray payload;
};

QByteArray encode(Kind kind, QByteArrayView payload = {});

// Reads the whole frames in `buffer` and drops them from it; a partial frame
// stays for the next read.
QList<Frame> takeFrames(QByteArray &buffer);

} // namespace QuelboPythonWorkerFrames
