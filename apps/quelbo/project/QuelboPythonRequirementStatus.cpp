/*
 * Decides whether a Python version meets a requirement such as ">=3.10,<4" and words the result
 * for display. make takes the requirement from the project structure, reduces the version text to
 * integers and hands both to matches, which splits the requirement into clauses and tests them one
 * by one. The outcome has three states, true, false and undecided, and the two text methods read
 * the stored result without computing it again.
 */
#include "apps/quelbo/project/QuelboPythonRequirementStatus.h"

#include "apps/quelbo/project/QuelboProjectStructure.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QList<qint64> readIntegers(const QStringList &parts)
{
    QList<qint64> values;
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 v = part.toLongLong(&ok);
        if (ok && v >= 0)
            values << v;
    }
    return values;
}

} // namespace

// Takes the first run of digits found anywhere in the text, with up to two more dotted parts.
// "Python 3.12.1" gives [3, 12, 1], "3.13.0rc1" gives [3, 13, 0], and a text without digits gives
// nothing.
std::optional<QList<qint64>> QuelboPythonRequirementStatus::versionComponents(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\d+(?:\\.\\d+){0,2}"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    auto values = readIntegers(match.captured(0).split(QLatin1Char('.')));
    if (values.isEmpty())
        return std::nullopt;
    return values;
}

// An empty list and an absent result mean different things here: "*" gives an empty list, which
// fits every version, while "3.12" gives nothing because it is no wildcard. "3.12.*" gives [3,
// 12].
std::optional<QList<qint64>> QuelboPythonRequirementStatus::wildcardComponents(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QStringLiteral("*"))
        return QList<qint64>{};
    if (!t.endsWith(QStringLiteral(".*")))
        return std::nullopt;
    const QString rest = t.chopped(2);
    if (rest.isEmpty())
        return QList<qint64>{};
    auto values = readIntegers(rest.split(QLatin1Char('.'), Qt::SkipEmptyParts));
    if (values.isEmpty())
        return std::nullopt;
    return values;
}

// Missing parts count as zero, so [3, 12] equals [3, 12, 0] and is lower than [3, 12, 1].
int QuelboPythonRequirementStatus::compare(const QList<qint64> &a, const QList<qint64> &b)
{
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// The first version that "~=" no longer accepts. With one or two parts the major number goes up,
// so 3.10 gives [4, 0]; with three the minor number does, so 3.10.2 gives [3, 11, 0].
std::optional<QList<qint64>> QuelboPythonRequirementStatus::compatibleUpperBound(const QList<qint64> &version)
{
    if (version.isEmpty())
        return std::nullopt;
    if (version.size() <= 2)
        return QList<qint64>{version[0] + 1, 0};
    return QList<qint64>{version[0], version[1] + 1, 0};
}

// Clauses are joined by "and" and tested from left to right. The first one that fails gives false,
// the first one without a readable version gives an undecided result, and later clauses are then
// not looked at.
std::optional<bool> QuelboPythonRequirementStatus::matches(const QList<qint64> &version, const QString &requirement)
{
    QStringList clauses;
    for (const QString &part : requirement.split(QLatin1Char(','))) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            clauses << t;
    }
    if (clauses.isEmpty())
        return std::nullopt;

    // Tried before the single characters, since ">=3.10" also starts with ">".
    static const QStringList twoCharacter = {QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("=="),
                                             QStringLiteral("!="), QStringLiteral("~=")};
    for (const QString &clause : clauses) {
        QString op;
        for (const QString &candidate : twoCharacter)
            if (clause.startsWith(candidate)) {
                op = candidate;
                break;
            }
        if (op.isEmpty() && (clause.startsWith(QLatin1Char('>')) || clause.startsWith(QLatin1Char('<'))))
            op = clause.left(1);
        // A bare version has no operator to cut off and is treated as "==", so "3.12" accepts
        // 3.12.0 but not 3.12.1.
        const QString versionText = op.isEmpty() ? clause : clause.mid(op.size());
        if (op.isEmpty())
            op = QStringLiteral("==");

        const auto wildcard = wildcardComponents(versionText);
        // With the other operators a wildcard falls through to the numeric comparison below, where
        // ">=3.*" is read as ">=3".
        if (wildcard && (op == QStringLiteral("==") || op == QStringLiteral("!="))) {
            bool equal = true;
            if (!wildcard->isEmpty()) {
                // Only the parts the wildcard names are compared, so 3.12.1 fits "3.12.*". Unlike
                // in compare, a shorter version is not padded with zeros: a bare 3 does not fit
                // "3.0.*".
                if (version.size() < wildcard->size())
                    equal = false;
                else
                    for (qsizetype i = 0; i < wildcard->size(); ++i)
                        if (version[i] != (*wildcard)[i])
                            equal = false;
            }
            const bool holds = op == QStringLiteral("==") ? equal : !equal;
            if (!holds)
                return false;
            continue;
        }

        const auto bound = versionComponents(versionText);
        if (!bound)
            return std::nullopt;
        const int c = compare(version, *bound);
        bool fails = false;
        if (op == QStringLiteral(">="))
            fails = c < 0;
        else if (op == QStringLiteral(">"))
            fails = c <= 0;
        else if (op == QStringLiteral("<="))
            fails = c > 0;
        else if (op == QStringLiteral("<"))
            fails = c >= 0;
        else if (op == QStringLiteral("=="))
            fails = c != 0;
        else if (op == QStringLiteral("!="))
            fails = c == 0;
        else if (op == QStringLiteral("~=")) {
            // For "~=3.10" and version 3.12.1 the lower bound holds and the upper bound is [4, 0],
            // so the clause passes; 4.0 fails because the upper bound itself is excluded.
            const auto upper = compatibleUpperBound(*bound);
            fails = c < 0 || !upper || compare(version, *upper) >= 0;
        }
        if (fails)
            return false;
    }
    return true;
}

std::optional<QuelboPythonRequirementStatus>
QuelboPythonRequirementStatus::make(const QuelboProjectStructure *structure, const QString &pythonVersion)
{
    if (!structure || !structure->requiredPythonVersion)
        return std::nullopt;
    QuelboPythonRequirementStatus status;
    status.requirement = *structure->requiredPythonVersion;
    const auto version = versionComponents(pythonVersion);
    // The requirement is still worth showing without a readable version, so the status is returned
    // with both optional fields absent.
    if (!version)
        return status;
    QStringList parts;
    for (qint64 v : *version)
        parts << QString::number(v);
    // Rebuilt from the integers, so "Python 3.12.1" is displayed as "3.12.1".
    status.currentVersion = parts.join(QLatin1Char('.'));
    status.matchesRequirement = matches(*version, status.requirement);
    return status;
}

QString QuelboPythonRequirementStatus::shortText() const
{
    if (!currentVersion)
        return QStringLiteral("Requires ") + requirement;
    if (!matchesRequirement)
        return *currentVersion + QStringLiteral(", requires ") + requirement;
    return *currentVersion + (*matchesRequirement ? QStringLiteral(" OK") : QStringLiteral(" incompatible"));
}

QStringList QuelboPythonRequirementStatus::detailLines(const QString &fallbackVersion) const
{
    // Stays in place both when the version is unknown and when the requirement could not be
    // decided.
    QString verdict = QStringLiteral("Requirement could not be fully verified.");
    if (matchesRequirement)
        verdict = *matchesRequirement ? QStringLiteral("Requirement is satisfied.") : QStringLiteral("Requirement is not satisfied.");
    return {QStringLiteral("Requires Python ") + requirement + QLatin1Char('.'),
            QStringLiteral("Current version: ") + currentVersion.value_or(fallbackVersion) + QLatin1Char('.'), verdict};
}
