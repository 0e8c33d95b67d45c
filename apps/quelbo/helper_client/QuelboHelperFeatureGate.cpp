/*
 * Holds one process-wide reason and emits changed only when it differs.
 */
#include "QuelboHelperFeatureGate.h"

QuelboHelperFeatureGate &QuelboHelperFeatureGate::shared()
{
    // Never deleted, so no destructor runs at exit.
    static auto *gate = new QuelboHelperFeatureGate;
    return *gate;
}

void QuelboHelperFeatureGate::holdOff(const QString &reason)
{
    if (reason_ == reason)
        return;
    reason_ = reason;
    Q_EMIT changed();
}

void QuelboHelperFeatureGate::release()
{
    if (!reason_)
        return;
    reason_.reset();
    Q_EMIT changed();
}
