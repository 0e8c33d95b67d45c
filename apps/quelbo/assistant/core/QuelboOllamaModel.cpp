/*
 * Maps a model and its details to and from JSON through one field list per type, which fromJson
 * and toJson share so that reading and writing cannot drift apart.
 */
#include "QuelboOllamaModel.h"

#include "libs/utilities/QuelboJson.h"

namespace {

// Generic in s because reading fills a fresh object while toJson passes a const one.
const auto detailsFields = [](auto &m, auto &s) {
    m.optional("format", s.format);
    m.optional("family", s.family);
    m.optional("parameter_size", s.parameterSize);
    m.optional("quantization_level", s.quantizationLevel);
};

// Only name and size are required. The nested details go through Details' own fromJson and toJson.
const auto modelFields = [](auto &m, auto &s) {
    m.required("name", s.name);
    m.optional("modified_at", s.modifiedAt);
    m.required("size", s.size);
    m.optional("digest", s.digest);
    m.optional("details", s.details);
};

} // namespace

std::expected<QuelboOllamaModel::Details, QString> QuelboOllamaModel::Details::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<Details>(object, detailsFields);
}

QJsonObject QuelboOllamaModel::Details::toJson() const
{
    return QuelboJson::write(*this, detailsFields);
}

std::expected<QuelboOllamaModel, QString> QuelboOllamaModel::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboOllamaModel>(object, modelFields);
}

QJsonObject QuelboOllamaModel::toJson() const
{
    return QuelboJson::write(*this, modelFields);
}
