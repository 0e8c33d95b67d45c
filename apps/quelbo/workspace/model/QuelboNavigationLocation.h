#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>

// A place in a project file: the records of the navigation history and of
// the persisted recent files.
struct QuelboNavigationLocation {
    QString relativePath;
    qint64 line = 1;
    qint64 column = 1;

    // All three keys are required.
    static std::expected<QuelboNavigationLocation, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    static std::expected<QList<QuelboNavigationLocation>, QString> listFromJson(const QJsonArray &array);
    static QJsonArray listToJson(const QList<QuelboNavigationLocation> &locations);

    bool operator==(const QuelboNavigationLocation &) const = default;
};
