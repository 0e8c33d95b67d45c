#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <expected>

class QLocalServer;

// Quelbo runs once per user. The first start listens on a socket in the
// runtime folder; a later start hands its arguments (folders, files,
// quelbo: links, --intent) and its working folder to it and exits. Only
// peers of our own user are heard.
class QuelboSingleInstance : public QObject {
    Q_OBJECT
public:
    // Beside the Helper's socket: $XDG_RUNTIME_DIR/com.quelbo.macOS.app.
    static QString defaultSocketPath();

    enum class Role { primary, forwarded };
    // Hands the arguments to a running instance, or becomes the running
    // instance (listening) when there is none. Serialised by a lock file,
    // so two starts at once make one primary.
    std::expected<Role, QString> start(const QString &socketPath, const QStringList &arguments,
                                       const QString &workingDirectory);

    // The wire form of a hand-over, and back.
    static QByteArray encode(const QStringList &arguments, const QString &workingDirectory);
    static bool decode(const QByteArray &line, QStringList *arguments, QString *workingDirectory);

    bool isListening() const;

Q_SIGNALS:
    void argumentsReceived(const QStringList &arguments, const QString &workingDirectory);

private:
    std::expected<bool, QString> forward(const QString &socketPath, const QByteArray &message);
    void accept();

    QLocalServer *server_ = nullptr;
};
