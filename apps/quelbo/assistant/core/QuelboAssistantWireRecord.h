#pragma once

#include "libs/utilities/QuelboJson.h"

// A service's wire record: its one field list (`T::fields`) reads and writes it.
template <class T>
struct QuelboAssistantWireRecord {
    static std::expected<T, QString> fromJson(const QJsonObject &object) { return QuelboJson::read<T>(object, T::fields); }
    QJsonObject toJson() const { return QuelboJson::write(static_cast<const T &>(*this), T::fields); }
};
