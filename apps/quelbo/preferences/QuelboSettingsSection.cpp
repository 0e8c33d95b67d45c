/*
 * Keeps the raw value, title and icon name of each section in one table, which the lookups in both
 * directions walk. The sidebar's rows and the redirect to Editing are written out separately, so a
 * new section needs a table entry and, to be listed, a place in sidebar() too.
 */
#include "QuelboSettingsSection.h"

namespace {
struct SectionFacts {
    QuelboSettingsSection section;
    const char *raw;
    const char *title;
    const char *icon;
};

// The order counts: allCases() returns the sections in it, and the first entry is the fallback of
// factsOf.
constexpr SectionFacts facts[] = {
    {QuelboSettingsSection::general, "general", "General", "gear"},
    {QuelboSettingsSection::appearance, "appearance", "Appearance", "paintpalette.fill"},
    {QuelboSettingsSection::editor, "editor", "Editing", "doc.richtext.fill"},
    {QuelboSettingsSection::shortcuts, "shortcuts", "Shortcuts", "keyboard"},
    {QuelboSettingsSection::files, "files", "Files & Saving", "square.and.arrow.down"},
    {QuelboSettingsSection::workspace, "workspace", "Tool Windows", "rectangle.3.group"},
    {QuelboSettingsSection::aiProviders, "aiProviders", "AI Providers", "sparkles"},
    {QuelboSettingsSection::helper, "helper", "Helper", "externaldrive.badge.checkmark"},
    {QuelboSettingsSection::mcp, "mcp", "MCP & Coding Agents", "point.3.connected.trianglepath.dotted"},
    {QuelboSettingsSection::versionControl, "versionControl", "Source Accounts", "person.2.badge.gearshape"},
    {QuelboSettingsSection::support, "support", "Feedback & Support", "questionmark.circle"},
};

// A section without an entry gets the facts of General instead of an error. The returned reference
// stays valid because the table has static lifetime.
const SectionFacts &factsOf(QuelboSettingsSection section)
{
    for (const SectionFacts &f : facts)
        if (f.section == section)
            return f;
    return facts[0];
}
} // namespace

QString QuelboSettingsSections::rawValue(QuelboSettingsSection section) { return QLatin1String(factsOf(section).raw); }

// Searches the same table rawValue reads, so the two undo each other: "mcp" gives mcp, while "MCP"
// matches no entry and gives nullopt.
std::optional<QuelboSettingsSection> QuelboSettingsSections::fromRawValue(const QString &raw)
{
    for (const SectionFacts &f : facts)
        if (raw == QLatin1String(f.raw))
            return f.section;
    return std::nullopt;
}

QList<QuelboSettingsSection> QuelboSettingsSections::allCases()
{
    QList<QuelboSettingsSection> sections;
    for (const SectionFacts &f : facts)
        sections.append(f.section);
    return sections;
}

// Titles are decoded as UTF-8, so one may hold characters outside Latin-1; raw values and icon
// names are decoded as Latin-1.
QString QuelboSettingsSections::title(QuelboSettingsSection section) { return QString::fromUtf8(factsOf(section).title); }

QString QuelboSettingsSections::iconName(QuelboSettingsSection section) { return QLatin1String(factsOf(section).icon); }

// Leaves out exactly the two sections that shownFor redirects, so each row listed here shows its
// own pane; the two functions must agree.
QList<QuelboSettingsSection> QuelboSettingsSections::sidebar()
{
    using S = QuelboSettingsSection;
    return {S::general, S::appearance, S::editor, S::workspace, S::aiProviders, S::helper, S::mcp, S::versionControl, S::support};
}

// Mapping twice is harmless, since editor maps to itself.
QuelboSettingsSection QuelboSettingsSections::shownFor(QuelboSettingsSection section)
{
    if (section == QuelboSettingsSection::shortcuts || section == QuelboSettingsSection::files)
        return QuelboSettingsSection::editor;
    return section;
}
