#include "apps/quelbo/helper_client/QuelboPackageEntry.h"

namespace {

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// The text after position at, when its first character is a number.
bool numberFollows(const QString &text, qsizetype at)
{
    if (at < 0 || at + 1 >= text.size())
        return false;
    const char32_t next = QStringView(text).mid(at + 1).toUcs4().value(0);
    return QChar::isNumber(next);
}

} // namespace

QuelboPackageEntry QuelboPackageEntry::fromLine(const QString &line)
{
    QuelboPackageEntry entry;
    entry.id = line;
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isHorizontalSpace(line.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(line.at(end - 1)))
        --end;
    const QString text = line.mid(begin, end - begin);

    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (numberFollows(text, space)) {
        entry.name = text.left(space);
        entry.installedVersion = text.mid(space + 1);
        return entry;
    }
    const qsizetype hyphen = text.lastIndexOf(QLatin1Char('-'));
    if (numberFollows(text, hyphen)) {
        entry.name = text.left(hyphen);
        entry.installedVersion = text.mid(hyphen + 1);
        return entry;
    }
    entry.name = text;
    return entry;
}

QuelboPackageEntry QuelboPackageEntry::fromPackage(const QuelboHelperWire::PythonPackage &package)
{
    QuelboPackageEntry made;
    made.id = package.name.toLower();
    made.name = package.name;
    made.installedVersion = package.version;
    made.latestVersion = package.latestVersion.value_or(package.version);
    return made;
}

QList<QuelboPackageEntry> QuelboPackageEntry::listed(const QList<QuelboHelperWire::PythonPackage> &pythonPackages,
                                                     const QStringList &installedPackages)
{
    QList<QuelboPackageEntry> entries;
    if (!pythonPackages.isEmpty()) {
        entries.reserve(pythonPackages.size());
        for (const auto &package : pythonPackages)
            entries.append(fromPackage(package));
        return entries;
    }
    entries.reserve(installedPackages.size());
    for (const QString &line : installedPackages)
        entries.append(fromLine(line));
    return entries;
}
