#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Whether the Helper's features may be used at all, whatever the Helper
// answers: a required Helper update the user set aside after its download
// failed keeps them off in every window until the update is installed.
// One for the process, on the main thread.
class QuelboHelperFeatureGate : public QObject {
    Q_OBJECT
public:
    static QuelboHelperFeatureGate &shared();

    // Why the features are off; none while they may be used.
    const std::optional<QString> &heldOffReason() const { return reason_; }
    void holdOff(const QString &reason);
    void release();

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> reason_;
};
