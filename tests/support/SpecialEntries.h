#pragma once

// Entries that look like files in a listing but are not: a named pipe (a
// reader that opens it waits for a writer), a listening Unix socket and a
// 1 GB sparse file. Tests put them in a project to show that nothing hangs
// on them.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

class SpecialEntries {
public:
    // Makes "pipe.py", "socket.py" and "huge.py" in `folder`.
    explicit SpecialEntries(const QString &folder)
        : pipe_(folder + QStringLiteral("/pipe.py"))
    {
        const QByteArray pipe = QFile::encodeName(pipe_);
        made_ = ::mkfifo(pipe.constData(), 0644) == 0;
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(folder + QStringLiteral("/socket.py"));
        made_ = made_ && socket_ >= 0 && size_t(socketPath.size()) < sizeof address.sun_path;
        if (made_) {
            std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
            made_ = ::bind(socket_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 && ::listen(socket_, 1) == 0;
        }
        QFile huge(folder + QStringLiteral("/huge.py"));
        made_ = made_ && huge.open(QIODevice::WriteOnly) && huge.resize(qint64(1) << 30);
    }
    ~SpecialEntries()
    {
        release();
        if (socket_ >= 0)
            ::close(socket_);
    }
    bool made() const { return made_; }
    // Lets a reader stuck on the pipe go on (it reads an empty file), so a
    // failing test ends instead of hanging.
    void release()
    {
        const int fd = ::open(QFile::encodeName(pipe_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }

private:
    QString pipe_;
    int socket_ = -1;
    bool made_ = false;
};
