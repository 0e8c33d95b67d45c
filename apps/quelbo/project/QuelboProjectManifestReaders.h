#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Small forgiving readers of manifest texts: TOML, INI and YAML files are
// read line by line, never parsed whole, and setup.py is searched for the
// assignments and dictionary entries it hands to setup(). A reader gives
// nothing (or an empty list) for what it cannot make out. Pure functions of
// the text; safe on any thread.
namespace QuelboProjectManifestReaders {

// ---- Lines, tables and keys -------------------------------------------------

// Split at every line or paragraph separator; CR LF is one break.
QStringList lines(const QString &text);
// The line up to its first "#" outside quoted strings.
QString withoutComment(const QString &line);
// Every line without its comment, joined by line feeds.
QString withoutComments(const QString &text);
// The array a key line's value opens, each line without its comment: the
// value alone when it holds no "[" or closes on its own line, else the
// value and the following lines through the one that closes it (`index`
// moves there). Element lines are never read as keys or headers.
struct ArrayText {
    QString text;
    bool closed = true;  // false: the text ended first
};
ArrayText arrayValueText(const QStringList &lines, qsizetype &index);
std::optional<QString> tableHeaderName(const QString &line);
std::optional<QString> keyName(const QString &line);
std::optional<QString> scalarValue(const QString &text);
std::optional<QString> tableValue(const QString &key, const QString &table, const QString &text);
// The value of `key` in `table` when it is an inline table "{ ... }" on its line.
std::optional<QString> inlineTableValue(const QString &key, const QString &table, const QString &text);
// The keys of a table in order, each once.
QStringList uniqueTableKeys(const QString &text, const QString &table);
// The keys of a table in order, repeated keys kept.
QStringList tableKeys(const QString &table, const QString &text);
bool textDeclaresTable(const QString &name, const QString &text, bool allowingSubtables);
bool closesArray(const QString &text);
QStringList quotedStrings(const QString &text);
QStringList inlineTableKeys(const QString &text);
// The first non-empty capture group of the first match of `pattern`.
std::optional<QString> firstCapture(const QString &text, const QString &pattern);

// ---- setup.cfg ----------------------------------------------------------------

// Walks the options of one section of setup.cfg with the lines continuing
// them. For each line `isOption` accepts, `visit` gets the option's name (the
// text before its "=") and the text after the "="; then, for each indented
// line after it, no name and the whole line. A header, or a line that is
// neither indented nor an accepted option, ends the option. `visit` returns
// true to end the walk.
void forEachSetupCfgValue(const QString &text, const QString &section,
                          const std::function<bool(const QString &line)> &isOption,
                          const std::function<bool(const std::optional<QString> &name, const QString &value)> &visit);

// ---- Requirement specifiers -------------------------------------------------

std::optional<QString> requirementName(const QString &specifier);
// The requirement's name unless it names Python or the packaging tools.
std::optional<QString> dependencyName(const QString &specifier);
// Lower case, with "_" and "." as "-".
QString normalizedName(const QString &name);
// A Poetry "^" or "~" constraint as a version specifier; anything else as it is.
QString poetryConstraintSpecifier(const QString &value);

// ---- setup.py ---------------------------------------------------------------

// What setup.py assigns to `name` ("name = ...") or gives for the quoted key
// `key` ("'key': ..."): the bracketed collection through its closing bracket,
// or the quoted string. Matches on commented lines are skipped.
std::optional<QString> assignedCollectionText(const QString &name, const QString &text);
std::optional<QString> assignedStringValue(const QString &name, const QString &text);
std::optional<QString> dictionaryCollectionText(const QString &key, const QString &text);
std::optional<QString> dictionaryStringValue(const QString &key, const QString &text);
// The text from the bracket at `position` through the one that closes it,
// strings and comments skipped; nothing when it never closes.
std::optional<QString> balancedBracketText(qsizetype position, const QString &text);

// ---- Package folders --------------------------------------------------------

// The root folder a [tool.setuptools.package-dir] table maps "" to.
std::optional<QString> packageDirTableRoot(const QString &text);
// The root folder setup.cfg's [options] package_dir maps "" to.
std::optional<QString> setupCfgPackageDir(const QString &text);

// ---- Python version hints ---------------------------------------------------

// The first word of a hint, without a "python-" prefix.
std::optional<QString> normalizedVersionHint(const QString &text);
// The Python of a mise [tools] table, the first when it lists several.
std::optional<QString> misePythonVersion(const QString &text);
// The version a Conda environment's python dependency names.
std::optional<QString> condaPythonVersion(const QString &text);

// ---- Tasks ------------------------------------------------------------------

// Whether a pixi manifest (or the table under `tablePrefix`) declares tasks.
bool declaresPixiTasks(const QString &text, const std::optional<QString> &tablePrefix);

} // namespace QuelboProjectManifestReaders
