/*
 * Turns the console's JSON reports into variable records, and derives from a record its row key
 * and whether it names a class or module.
 */
#include "QuelboConsoleVariable.h"

#include "libs/utilities/QuelboJson.h"

QString QuelboConsoleVariable::id() const
{
    return scope.value_or(QStringLiteral("global")) + u':' + name;
}

bool QuelboConsoleVariable::isClassOrModule() const
{
    // Another category does not settle the answer: with category "data" and type "module" the
    // variable still counts, through the type test below.
    if (category && (*category == u"class" || *category == u"module"))
        return true;
    return type == u"type" || type == u"module";
}

std::expected<QuelboConsoleVariable, QString> QuelboConsoleVariable::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboConsoleVariable>(object, [](auto &m, auto &v) {
        m.required("name", v.name);
        m.required("type", v.type);
        m.required("value", v.value);
        m.optional("scope", v.scope);
        m.optional("category", v.category);
        m.optional("summary", v.summary);
        m.optional("editable", v.editable);
    });
}

std::expected<QList<QuelboConsoleVariable>, QString> QuelboConsoleVariable::listFromJson(const QJsonArray &array)
{
    return QuelboJson::decodeList<QuelboConsoleVariable>(array);
}
