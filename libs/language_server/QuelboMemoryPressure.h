#pragma once

#include <QByteArray>

#include <optional>

// Whether the system runs short of memory, from the kernel's own estimate
// of what can be had without swapping ("MemAvailable" in /proc/meminfo).
namespace QuelboMemoryPressure {

// Short when less than a tenth of the memory is available. Absent when the
// text gives no total or no available figure.
std::optional<bool> fromMeminfo(const QByteArray &meminfo);

// /proc/meminfo read now; false when it cannot be read.
bool now();

} // namespace QuelboMemoryPressure
