#pragma once

#include "QuelboAssistantFailure.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the on-device provider needs of the system's own language model: a
// version test, the model's availability, and one fresh conversation per
// request that streams snapshots of the whole answer so far.
class QuelboOnDeviceLanguageModel {
public:
    enum class Availability { available, deviceNotEligible, appleIntelligenceNotEnabled, modelNotReady, otherReason };
    // Receives each snapshot in order; false stops the generation.
    using SnapshotHandler = std::function<bool(const QString &)>;

    virtual ~QuelboOnDeviceLanguageModel() = default;

    virtual bool systemSupportsModel() const = 0;
    virtual Availability availability() const = 0;
    // A value when the sequence of snapshots ended; the model's own failure otherwise.
    virtual QFuture<QuelboAssistantResult<void>> streamResponse(const std::optional<QString> &instructions,
                                                                const QString &prompt, SnapshotHandler onSnapshot) = 0;
};

// The model this system offers. Linux has no on-device model, so it reports
// the machine as not eligible and never generates.
std::shared_ptr<QuelboOnDeviceLanguageModel> quelboSystemLanguageModel();

// Why the on-device provider cannot answer on this machine, in one line.
QString quelboNoOnDeviceModelReason();
