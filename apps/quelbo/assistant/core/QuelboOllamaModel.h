#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

// One model of an Ollama model list (installed or the public catalogue).
struct QuelboOllamaModel {
    struct Details {
        std::optional<QString> format;
        std::optional<QString> family;
        std::optional<QString> parameterSize;
        std::optional<QString> quantizationLevel;

        static std::expected<Details, QString> fromJson(const QJsonObject &object);
        QJsonObject toJson() const;
        bool operator==(const Details &) const = default;
    };

    QString name;
    std::optional<QString> modifiedAt; // kept as text
    qint64 size = 0;                   // bytes
    std::optional<QString> digest;
    std::optional<Details> details;

    // The digest when present (even empty), otherwise the name.
    QString identity() const { return digest ? *digest : name; }

    static std::expected<QuelboOllamaModel, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const QuelboOllamaModel &) const = default;
};

// The progress of a pull as its caller sees it.
struct QuelboOllamaPullProgress {
    QString status;
    std::optional<qint64> completed;
    std::optional<qint64> total;

    bool operator==(const QuelboOllamaPullProgress &) const = default;
};
