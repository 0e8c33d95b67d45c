#include "QuelboConsoleVariable.h"

#include "QuelboWorkspaceJson.h"

#include "apps/quelbo/project/QuelboJsonFields.h"

QString QuelboConsoleVariable::id() const
{
    return scope.value_or(QStringLiteral("global")) + u':' + name;
}

bool QuelboConsoleVariable::isClassOrModule() const
{
    if (category && (*category == u"class" || *category == u"module"))
        return true;
    return type == u"type" || type == u"module";
}

std::expected<QuelboConsoleVariable, QString> QuelboConsoleVariable::fromJson(const QJsonObject &object)
{
    quelbo_json::Reader reader(object);
    QuelboConsoleVariable variable;
    variable.name = reader.required<QString>(QStringLiteral("name"));
    variable.type = reader.required<QString>(QStringLiteral("type"));
    variable.value = reader.required<QString>(QStringLiteral("value"));
    variable.scope = reader.optional<QString>(QStringLiteral("scope"));
    variable.category = reader.optional<QString>(QStringLiteral("category"));
    if (!reader.ok())
        return std::unexpected(reader.error().message);
    return variable;
}

std::expected<QList<QuelboConsoleVariable>, QString> QuelboConsoleVariable::listFromJson(const QJsonArray &array)
{
    return QuelboWorkspaceJson::decodeList<QuelboConsoleVariable>(array);
}
