#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <expected>

// Lists of the workspace's records as JSON arrays: every element must be an
// object that decodes, or the whole list fails.
namespace QuelboWorkspaceJson {

template <class T>
std::expected<QList<T>, QString> decodeList(const QJsonArray &array)
{
    QList<T> values;
    values.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QJsonValue element = array.at(index);
        if (!element.isObject())
            return std::unexpected(QStringLiteral("[%1]: not an object").arg(index));
        auto value = T::fromJson(element.toObject());
        if (!value)
            return std::unexpected(QStringLiteral("[%1]: %2").arg(index).arg(value.error()));
        values.append(std::move(*value));
    }
    return values;
}

template <class T>
QJsonArray encodeList(const QList<T> &values)
{
    QJsonArray array;
    for (const T &value : values)
        array.append(value.toJson());
    return array;
}

} // namespace QuelboWorkspaceJson
