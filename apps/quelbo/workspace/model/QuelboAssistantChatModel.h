#pragma once

#include <QObject>
#include <QString>

// The assistant column's chat model as the project window holds it: one per
// window, made with no arguments the first time the window asks for it. The
// assistant's own library gives it its conversation; the window only reads
// and sets the connection status line.
class QuelboAssistantChatModel : public QObject {
    Q_OBJECT
public:
    QuelboAssistantChatModel() = default;

    QString status() const { return status_; }
    void setStatus(const QString &status)
    {
        if (status_ == status)
            return;
        status_ = status;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QString status_;
};
