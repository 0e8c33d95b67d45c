#include "libs/helper_protocol/QuelboHelperGCloudTypes.h"

#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace QuelboHelperWire {

namespace {


// Shown for a zone, machine type or region that the output lacks. It is ordinary text to callers,
// so it also ends up inside identity() of a service or compute instance.
const QString emDash = QStringLiteral("\u2014");

// The rows of the tool's output; only the keys the lists use.
struct RunCondition {
    // Both are optional, so a condition lacking one of them still decodes; it just cannot count as
    // "Ready" in parseGCloudRunServices.
    std::optional<QString> type;
    std::optional<QString> status;
    static std::expected<RunCondition, QString> fromJson(const QJsonObject &o)
    {
        return QuelboJson::read<RunCondition>(o, [](auto &m, auto &v) {
            m.optional("type", v.type);
            m.optional("status", v.status);
        });
    }
};
struct RunMetadata {
    // Optional here, unlike the name of a compute or SQL row: a service without a name is skipped
    // by its parser instead of failing the list.
    std::optional<QString> name;
    std::optional<QMap<QString, QString>> labels;
    static std::expected<RunMetadata, QString> fromJson(const QJsonObject &o)
    {
        return QuelboJson::read<RunMetadata>(o, [](auto &m, auto &v) {
            m.optional("name", v.name);
            m.optional("labels", v.labels);
        });
    }
};
struct RunStatus {
    std::optional<QString> url;
    std::optional<QList<RunCondition>> conditions;
    static std::expected<RunStatus, QString> fromJson(const QJsonObject &o)
    {
        return QuelboJson::read<RunStatus>(o, [](auto &m, auto &v) {
            m.optional("url", v.url);
            m.optional("conditions", v.conditions);
        });
    }
};
// The nested row types have to stand above this one, since std::optional stores its value in place
// and needs the complete type.
struct GCloudRunRow {
    std::optional<RunMetadata> metadata;
    std::optional<RunStatus> status;
    static std::expected<GCloudRunRow, QString> fromJson(const QJsonObject &o)
    {
        return QuelboJson::read<GCloudRunRow>(o, [](auto &m, auto &v) {
            m.optional("metadata", v.metadata);
            m.optional("status", v.status);
        });
    }
};

struct AccessConfig {
    std::optional<QString> natIP;
    static std::expected<AccessConfig, QString> fromJson(const QJsonObject &o)
    {
        return QuelboJson::read<AccessConfig>(o, [](auto &m, auto &v) {
            m.optional("natIP", v.natIP);
        });
    }
};
struct NetworkInterface {
    std::optional<QString> networkIP;
    std::optional<QList<AccessConfig>> accessConfigs;
    static std::expected<NetworkInterface, QString> fromJson(const QJsonObject &o)
    {
        return QuelboJson::read<NetworkInterface>(o, [](auto &m, auto &v) {
            m.optional("networkIP", v.networkIP);
            m.optional("accessConfigs", v.accessConfigs);
        });
    }
};
struct GCloudComputeRow {
    // Required: parseGCloudComputeInstances copies it without a check, and the sort and identity()
    // rest on it.
    QString name;
    std::optional<QString> zone;
    std::optional<QString> machineType;
    std::optional<QString> status;
    std::optional<QList<NetworkInterface>> networkInterfaces;
    static std::expected<GCloudComputeRow, QString> fromJson(const QJsonObject &o)
    {
        return QuelboJson::read<GCloudComputeRow>(o, [](auto &m, auto &v) {
            m.required("name", v.name);
            m.optional("zone", v.zone);
            m.optional("machineType", v.machineType);
            m.optional("status", v.status);
            m.optional("networkInterfaces", v.networkInterfaces);
        });
    }
};

struct SQLSettings {
    std::optional<QString> tier;
    static std::expected<SQLSettings, QString> fromJson(const QJsonObject &o)
    {
        return QuelboJson::read<SQLSettings>(o, [](auto &m, auto &v) {
            m.optional("tier", v.tier);
        });
    }
};
struct GCloudSQLRow {
    QString name;
    std::optional<QString> databaseVersion;
    std::optional<QString> region;
    std::optional<QString> state;
    std::optional<QString> connectionName;
    std::optional<SQLSettings> settings;
    static std::expected<GCloudSQLRow, QString> fromJson(const QJsonObject &o)
    {
        return QuelboJson::read<GCloudSQLRow>(o, [](auto &m, auto &v) {
            m.required("name", v.name);
            m.optional("databaseVersion", v.databaseVersion);
            m.optional("region", v.region);
            m.optional("state", v.state);
            m.optional("connectionName", v.connectionName);
            m.optional("settings", v.settings);
        });
    }
};

// Row may be any type with a static fromJson(QJsonObject) that returns std::expected. The result
// is all or nothing: the first bad element ends the loop and the rows read so far are dropped. An
// empty array gives an empty list, not an error.
template <typename Row>
std::expected<QList<Row>, QString> decodeArray(const QByteArray &output)
{
    auto array = QuelboJson::parseArray(output);
    if (!array)
        return std::unexpected(array.error());
    QList<Row> rows;
    qsizetype index = 0;
    for (const QJsonValue &value : *array) {
        // toObject() gives an empty object for a value of another kind, and a row with only
        // optional fields could take that for a real one, so the kind is tested first. The index
        // counts from 0: a bad third element is reported as "element 2".
        if (!value.isObject())
            return std::unexpected(QStringLiteral("element %1 is not an object").arg(index));
        auto row = Row::fromJson(value.toObject());
        if (!row)
            return std::unexpected(QStringLiteral("element %1: %2").arg(index).arg(row.error()));
        rows.append(*row);
        ++index;
    }
    return rows;
}

// Works on any type with a name member. The sort is stable, so entries whose names compare equal,
// such as instances of one name in two zones, keep the order the tool gave them.
template <typename T>
void sortByName(QList<T> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const T &a, const T &b) {
        return QuelboHelperText::compareLocalizedStandard(a.name, b.name) < 0;
    });
}

// The last non-empty "/" component, the whole text when there is none, "—"
// for an absent or empty text.
QString lastComponent(const std::optional<QString> &text)
{
    // "projects/p/zones/us-east1-b" gives "us-east1-b", and "a/b/" gives "b" because empty parts
    // are skipped. A text of slashes alone leaves no parts and is returned unchanged, which also
    // keeps last() from being called on an empty list.
    if (!text || text->isEmpty())
        return emDash;
    const QList<QString> parts = text->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? *text : parts.last();
}

} // namespace

// One list of keys serves both reading and writing, so the two directions cannot drift apart. It
// is a generic lambda because v is a value to fill when reading and a const one when writing. A
// new member of GCloudStatus has to be added here to travel at all.
const auto gcloudStatusFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("installed", v.installed);
    m.optional("version", v.version);
    m.optional("activeAccount", v.activeAccount);
    m.optional("activeProject", v.activeProject);
    m.optional("activeConfiguration", v.activeConfiguration);
    m.optional("message", v.message);
};

std::expected<GCloudStatus, QString> GCloudStatus::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<GCloudStatus>(object, gcloudStatusFields);
}

QJsonObject GCloudStatus::toJson() const
{
    return QuelboJson::write(*this, gcloudStatusFields);
}

// The same keys read the tool's own output in parseGCloudProjects, so renaming one changes both
// the wire format and what is accepted from the tool. The JSON key is "projectId" while the member
// is projectID.
const auto gcloudProjectFields = [](auto &m, auto &v) {
    m.required("projectId", v.projectID);
    m.required("name", v.name);
    m.required("lifecycleState", v.lifecycleState);
};

std::expected<GCloudProject, QString> GCloudProject::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<GCloudProject>(object, gcloudProjectFields);
}

QJsonObject GCloudProject::toJson() const
{
    return QuelboJson::write(*this, gcloudProjectFields);
}

// Decodes straight into the public type, so a single project without one of its three required
// keys fails the whole list. An error passes through untouched; only a decoded list is sorted.
std::expected<QList<GCloudProject>, QString> parseGCloudProjects(const QByteArray &output)
{
    auto projects = decodeArray<GCloudProject>(output);
    if (projects)
        sortByName(*projects);
    return projects;
}

std::expected<QList<GCloudRunService>, QString> parseGCloudRunServices(const QByteArray &output)
{
    auto rows = decodeArray<GCloudRunRow>(output);
    if (!rows)
        return std::unexpected(rows.error());
    QList<GCloudRunService> services;
    for (const GCloudRunRow &row : *rows) {
        // The order of the tests matters: each one makes the next dereference valid. A row without
        // a usable name is left out, and the rest of the list is still returned.
        if (!row.metadata || !row.metadata->name || row.metadata->name->isEmpty())
            continue;
        GCloudRunService service;
        service.name = *row.metadata->name;
        const QMap<QString, QString> labels = row.metadata->labels.value_or(QMap<QString, QString>());
        // The first label wins when both are present, and the second is looked at only when the
        // first is absent. The choice goes by the presence of the key, not by its value.
        if (labels.contains(QStringLiteral("cloud.googleapis.com/location")))
            service.region = labels.value(QStringLiteral("cloud.googleapis.com/location"));
        else if (labels.contains(QStringLiteral("run.googleapis.com/region")))
            service.region = labels.value(QStringLiteral("run.googleapis.com/region"));
        else
            service.region = emDash;
        if (row.status) {
            service.url = row.status->url;
            // value_or returns a temporary list, which the range-based for keeps alive until the
            // loop ends.
            for (const RunCondition &condition : row.status->conditions.value_or(QList<RunCondition>())) {
                // Comparing an empty optional with a string is simply false, so type needs no
                // check of its own; status is dereferenced and does. The value matches in any
                // case, so "True" and "true" both make the service ready, while "False" or
                // "Unknown" leave it at its default of false.
                if (condition.type == QStringLiteral("Ready") && condition.status
                    && condition.status->compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
                    service.ready = true;
                    break;
                }
            }
        }
        services.append(service);
    }
    sortByName(services);
    return services;
}

std::expected<QList<GCloudComputeInstance>, QString> parseGCloudComputeInstances(const QByteArray &output)
{
    auto rows = decodeArray<GCloudComputeRow>(output);
    if (!rows)
        return std::unexpected(rows.error());
    QList<GCloudComputeInstance> instances;
    for (const GCloudComputeRow &row : *rows) {
        GCloudComputeInstance instance;
        instance.name = row.name;
        // Zone and machine type may come as resource paths, of which the list shows only the last
        // part: ".../machineTypes/e2-small" becomes "e2-small".
        instance.zone = lastComponent(row.zone);
        instance.machineType = lastComponent(row.machineType);
        instance.status = row.status.value_or(QStringLiteral("UNKNOWN"));
        // Only the first interface and its first access configuration count; addresses on further
        // ones are not listed. Each list is tested for emptiness before first(), which must not be
        // called on an empty list. With no access configuration externalIP stays empty while
        // internalIP may still be set.
        if (row.networkInterfaces && !row.networkInterfaces->isEmpty()) {
            const NetworkInterface &first = row.networkInterfaces->first();
            instance.internalIP = first.networkIP;
            if (first.accessConfigs && !first.accessConfigs->isEmpty())
                instance.externalIP = first.accessConfigs->first().natIP;
        }
        instances.append(instance);
    }
    sortByName(instances);
    return instances;
}

std::expected<QList<GCloudSQLInstance>, QString> parseGCloudSQLInstances(const QByteArray &output)
{
    auto rows = decodeArray<GCloudSQLRow>(output);
    if (!rows)
        return std::unexpected(rows.error());
    QList<GCloudSQLInstance> instances;
    for (const GCloudSQLRow &row : *rows) {
        GCloudSQLInstance instance;
        instance.name = row.name;
        // Version, region and state always get some text, so a display needs no test for them.
        // Tier and connection name stay optional, and the caller has to handle their absence.
        instance.databaseVersion = row.databaseVersion.value_or(QStringLiteral("Unknown"));
        instance.region = row.region.value_or(emDash);
        instance.state = row.state.value_or(QStringLiteral("UNKNOWN"));
        // Settings may be missing as a whole or present without a tier; both give an empty
        // optional.
        instance.tier = row.settings ? row.settings->tier : std::nullopt;
        instance.connectionName = row.connectionName;
        instances.append(instance);
    }
    sortByName(instances);
    return instances;
}

} // namespace QuelboHelperWire
