// Small forgiving readers of manifest texts and the file lookups they share.
#include "apps/quelbo/project/QuelboProjectStructure.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString trimQuotes(const QString &s)
{
    qsizetype b = 0, e = s.size();
    auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    while (b < e && isQuote(s[b]))
        ++b;
    while (e > b && isQuote(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString beforeFirst(const QString &s, QChar c)
{
    const qsizetype i = s.indexOf(c);
    return i < 0 ? s : s.left(i);
}

std::optional<QString> nonEmpty(const QString &s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// Where `wanted` first occurs outside double- and single-quoted strings, or
// -1. Only double-quoted strings know the backslash escape.
qsizetype firstOutsideStrings(const QString &text, QChar wanted)
{
    bool inDouble = false, inSingle = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inDouble) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inDouble = false;
        } else if (inSingle) {
            if (c == QLatin1Char('\''))
                inSingle = false;
        } else if (c == QLatin1Char('"')) {
            inDouble = true;
        } else if (c == QLatin1Char('\'')) {
            inSingle = true;
        } else if (c == wanted) {
            return i;
        }
    }
    return -1;
}

} // namespace

using PS = QuelboProjectStructure;

QStringList PS::lines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i]))
            continue;
        out << text.mid(start, i - start);
        // CR LF is one break: an empty piece between them would end every
        // continued list of a Windows-written manifest.
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    out << text.mid(start);
    return out;
}

QString PS::withoutComment(const QString &line)
{
    const qsizetype hash = firstOutsideStrings(line, QLatin1Char('#'));
    return hash < 0 ? line : line.left(hash);
}

QString PS::withoutComments(const QString &text)
{
    QStringList kept = lines(text);
    for (QString &line : kept)
        line = withoutComment(line);
    return kept.join(QLatin1Char('\n'));
}

PS::ArrayText PS::arrayValueText(const QStringList &lines, qsizetype &index)
{
    const QString &line = lines[index];
    ArrayText array{withoutComment(line.mid(line.indexOf(QLatin1Char('=')) + 1)), true};
    if (!array.text.contains(QLatin1Char('[')) || closesArray(array.text))
        return array;
    while (++index < lines.size()) {
        const QString element = withoutComment(lines[index]);
        array.text += QLatin1Char('\n') + element;
        if (closesArray(element))
            return array;
    }
    array.closed = false;
    return array;
}

std::optional<QString> PS::tableHeaderName(const QString &line)
{
    const QString t = beforeFirst(line, QLatin1Char('#')).trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))
        || t.startsWith(QStringLiteral("[[")))
        return std::nullopt;
    return t.mid(1, t.size() - 2).trimmed();
}

std::optional<QString> PS::keyName(const QString &line)
{
    const QString t = beforeFirst(line, QLatin1Char('#'));
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return nonEmpty(trimQuotes(t.left(eq).trimmed()));
}

std::optional<QString> PS::scalarValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QChar first = t[0];
    if (first == QLatin1Char('"') || first == QLatin1Char('\'')) {
        QString value;
        const bool escapes = first == QLatin1Char('"');
        for (qsizetype i = 1; i < t.size(); ++i) {
            const QChar c = t[i];
            if (escapes && c == QLatin1Char('\\') && i + 1 < t.size()) {
                value += t[++i];
                continue;
            }
            if (c == first)
                break;
            value += c;
        }
        return nonEmpty(value.trimmed());
    }
    return nonEmpty(beforeFirst(t, QLatin1Char('#')).trimmed());
}

std::optional<QString> PS::tableValue(const QString &key, const QString &table, const QString &text)
{
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            continue;
        }
        if (current != table || !line.contains(QLatin1Char('=')))
            continue;
        if (keyName(line) == key)
            return scalarValue(line.mid(line.indexOf(QLatin1Char('=')) + 1));
    }
    return std::nullopt;
}

QStringList PS::uniqueTableKeys(const QString &text, const QString &table)
{
    QStringList keys;
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            continue;
        }
        if (current != table)
            continue;
        if (auto key = keyName(line); key && !keys.contains(*key))
            keys << *key;
    }
    return keys;
}

bool PS::textDeclaresTable(const QString &name, const QString &text, bool allowingSubtables)
{
    const QString pattern = QStringLiteral("(?m)^\\s*\\[\\s*") + QRegularExpression::escape(name)
        + (allowingSubtables ? QStringLiteral("(?:\\s*\\]|[.-])") : QStringLiteral("\\s*\\]"));
    const QRegularExpression re(pattern);
    return re.isValid() && re.match(text).hasMatch();
}

std::optional<QString> PS::fileDeclaringTable(const QString &name, const std::optional<QString> &path,
                                              bool allowingSubtables)
{
    const auto text = readText(path);
    if (!text || !textDeclaresTable(name, *text, allowingSubtables))
        return std::nullopt;
    return path;
}

bool PS::closesArray(const QString &text)
{
    return firstOutsideStrings(text, QLatin1Char(']')) >= 0;
}

QStringList PS::quotedStrings(const QString &text)
{
    QStringList out;
    // A quoted string never spans lines: a stray quote in one line must not
    // pair with a quote on a later one.
    static const QRegularExpression re(
        QStringLiteral("\"([^\"\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]+)\"|'([^'\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]+)'"));
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        for (int g = 1; g <= 2; ++g) {
            if (m.capturedStart(g) >= 0 && !m.captured(g).trimmed().isEmpty()) {
                out << m.captured(g);
                break;
            }
        }
    }
    return out;
}

QStringList PS::inlineTableKeys(const QString &text)
{
    QStringList keys;
    int depth = 0;
    bool capturing = false, inDouble = false, inSingle = false, escaped = false;
    QString buffer;
    for (const QChar c : text) {
        if (inDouble) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inDouble = false;
            if (capturing)
                buffer += c;
            continue;
        }
        if (inSingle) {
            if (c == QLatin1Char('\''))
                inSingle = false;
            if (capturing)
                buffer += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            (c == QLatin1Char('"') ? inDouble : inSingle) = true;
            if (capturing)
                buffer += c;
            continue;
        }
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
            if (depth == 1) {
                capturing = true;
                buffer.clear();
            }
            continue;
        }
        if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (depth == 1) {
                capturing = false;
                buffer.clear();
            }
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth != 1)
            continue;
        if (c == QLatin1Char(',')) {
            capturing = true;
            buffer.clear();
        } else if (c == QLatin1Char('=')) {
            if (capturing) {
                const QString key = trimQuotes(buffer.trimmed());
                if (!key.isEmpty() && !keys.contains(key))
                    keys << key;
            }
            capturing = false;
            buffer.clear();
        } else if (capturing) {
            buffer += c;
        }
    }
    return keys;
}

std::optional<QString> PS::nameBeforeSpecifier(const QString &text)
{
    static const QString separators = QStringLiteral("[<>=!~ ");
    qsizetype end = 0;
    while (end < text.size() && !separators.contains(text[end]))
        ++end;
    return nonEmpty(text.left(end).trimmed());
}

std::optional<QString> PS::requirementName(const QString &specifier)
{
    const QString t = beforeFirst(beforeFirst(specifier, QLatin1Char('#')), QLatin1Char(';')).trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')))
        return std::nullopt;
    const qsizetype at = t.indexOf(QStringLiteral(" @ "));
    if (at >= 0) {
        if (auto name = nameBeforeSpecifier(t.left(at).trimmed()))
            return name;
    }
    if (t.contains(QStringLiteral("://")))
        return std::nullopt;
    return nameBeforeSpecifier(t);
}

QString PS::normalizedName(const QString &name)
{
    QString n = name.toLower();
    n.replace(QLatin1Char('_'), QLatin1Char('-'));
    n.replace(QLatin1Char('.'), QLatin1Char('-'));
    return n;
}

std::optional<QString> PS::dependencyName(const QString &specifier)
{
    auto name = requirementName(specifier);
    if (!name)
        return std::nullopt;
    static const QStringList dropped = {QStringLiteral("python"), QStringLiteral("pip"), QStringLiteral("setuptools"),
                                        QStringLiteral("wheel")};
    if (dropped.contains(normalizedName(*name)))
        return std::nullopt;
    return name;
}

std::optional<QList<int>> PS::versionComponents(const QString &text)
{
    const QRegularExpression re(QStringLiteral("^\\s*\\d+(?:\\.\\d+){0,2}"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QList<int> out;
    for (const QString &piece : m.captured(0).trimmed().split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = piece.toInt(&ok);
        if (ok)
            out << v;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QList<int> PS::caretUpperBound(const QList<int> &c)
{
    if (c.value(0) > 0)
        return {c[0] + 1, 0};
    if (c.size() >= 2 && c[1] > 0)
        return {0, c[1] + 1, 0};
    if (c.size() == 3)
        return {0, 0, c[2] + 1};
    return {0, 0, 1};
}

QList<int> PS::tildeUpperBound(const QList<int> &c)
{
    if (c.size() >= 2)
        return {c[0], c[1] + 1, 0};
    return {c.value(0) + 1, 0};
}

QString PS::poetryConstraintSpecifier(const QString &value)
{
    const QString v = value.trimmed();
    auto join = [](const QList<int> &c) {
        QStringList parts;
        for (int n : c)
            parts << QString::number(n);
        return parts.join(QLatin1Char('.'));
    };
    if (v.startsWith(QLatin1Char('^'))) {
        if (auto c = versionComponents(v.mid(1)))
            return QStringLiteral(">=") + join(*c) + QStringLiteral(",<") + join(caretUpperBound(*c));
    }
    if (!v.startsWith(QLatin1Char('~')) || v.startsWith(QStringLiteral("~=")))
        return v;
    if (auto c = versionComponents(v.mid(1)))
        return QStringLiteral(">=") + join(*c) + QStringLiteral(",<") + join(tildeUpperBound(*c));
    return v;
}

// ---- File lookups ---------------------------------------------------------

const QSet<QString> &PS::skippedFolderNames()
{
    static const QSet<QString> names = {
        QStringLiteral(".direnv"), QStringLiteral(".env"), QStringLiteral(".eggs"), QStringLiteral(".git"),
        QStringLiteral(".hatch"), QStringLiteral(".mypy_cache"), QStringLiteral(".nox"), QStringLiteral(".pixi"),
        QStringLiteral(".pytest_cache"), QStringLiteral(".ruff_cache"), QStringLiteral(".tox"), QStringLiteral(".venv"),
        QStringLiteral(".virtualenv"), QStringLiteral("__pycache__"), QStringLiteral("__pypackages__"),
        QStringLiteral("build"), QStringLiteral("dist"), QStringLiteral("env"), QStringLiteral("venv"),
        QStringLiteral("virtualenv")};
    return names;
}

const QSet<QString> &PS::packageSearchExclusions()
{
    static const QSet<QString> names = {QStringLiteral("htmlcov"), QStringLiteral("site-packages"),
                                        QStringLiteral("test"), QStringLiteral("tests")};
    return names;
}

QString PS::childPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

std::optional<QString> PS::fileLookup(const QString &folder, const QString &name)
{
    const QString path = childPath(folder, name);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> PS::firstPresentFile(const QString &folder, const QStringList &names)
{
    for (const QString &name : names)
        if (auto p = fileLookup(folder, name))
            return p;
    return std::nullopt;
}

std::optional<QString> PS::directoryLookup(const QString &folder, const QString &name)
{
    const QString path = childPath(folder, name);
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> PS::firstPresentDirectory(const QString &folder, const QStringList &names)
{
    for (const QString &name : names)
        if (auto p = directoryLookup(folder, name))
            return p;
    return std::nullopt;
}

namespace {

// The folders that reads on this thread are confined to; nothing when reads
// are not confined.
thread_local std::optional<QStringList> readFolders;

bool insideReadFolders(const QString &canonicalPath)
{
    return std::any_of(readFolders->cbegin(), readFolders->cend(), [&](const QString &folder) {
        return QuelboPathContainment::isInside(canonicalPath, folder, QuelboPathContainment::Mode::strictlyInside);
    });
}

// The bytes of a regular file of at most `limit` bytes. The file is opened
// without blocking and checked on the open descriptor, so a FIFO or a device
// under a manifest's name can neither hang nor flood the read.
std::optional<QByteArray> regularFileBytes(const QString &path, qint64 limit)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
        QByteArray bytes;
        bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype total = 0;
        bool failed = false;
        for (;;) {
            if (total == bytes.size()) {
                if (total > limit)
                    break;
                bytes.resize(std::min<qsizetype>(limit + 1, total * 2 + 4096));
            }
            const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            total += n;
        }
        // A file that grew past the limit while being read counts as unreadable.
        if (!failed && total <= limit) {
            bytes.truncate(total);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

} // namespace

PS::ReadConfinement::ReadConfinement(const QString &folder) : previous_(readFolders)
{
    readFolders = QStringList();
    allow(folder);
}

PS::ReadConfinement::~ReadConfinement()
{
    readFolders = previous_;
}

void PS::ReadConfinement::allow(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        readFolders->append(QuelboPathContainment::canonicalPath(folder));
}

std::optional<QString> PS::readText(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    QString target = *path;
    if (readFolders) {
        target = QFileInfo(*path).canonicalFilePath();
        if (target.isEmpty() || !insideReadFolders(target))
            return std::nullopt;
    }
    const auto bytes = regularFileBytes(target, readLimitBytes);
    if (!bytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> PS::sourceDirectory(const QString &packageDir, const QString &root)
{
    const QString v = packageDir.trimmed();
    if (v.isEmpty() || v == QStringLiteral("."))
        return std::nullopt;
    return directoryLookup(root, v);
}

namespace {
QFileInfoList sortedListing(const QString &folder)
{
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return entries;
}
} // namespace

QStringList PS::detectRequirementFiles(const QString &root, const std::optional<QString> &requirementsPath)
{
    QStringList out;
    auto add = [&](const QString &p) {
        if (!out.contains(p))
            out << p;
    };
    if (requirementsPath)
        add(*requirementsPath);
    if (auto in = fileLookup(root, QStringLiteral("requirements.in")))
        add(*in);
    for (const QFileInfo &e : sortedListing(root)) {
        const QString n = e.fileName();
        if (n == QStringLiteral("requirements.txt") || n == QStringLiteral("requirements.in"))
            continue;
        const bool qualifies = (n.startsWith(QStringLiteral("requirements-"))
                                && (n.endsWith(QStringLiteral(".txt")) || n.endsWith(QStringLiteral(".in"))))
            || n.endsWith(QStringLiteral("-requirements.txt")) || n.endsWith(QStringLiteral("-requirements.in"));
        if (qualifies && e.isFile() && !e.isSymLink())
            add(childPath(root, n));
    }
    const QString folder = childPath(root, QStringLiteral("requirements"));
    for (const QFileInfo &e : sortedListing(folder)) {
        const QString suffix = e.suffix();
        if (e.isFile() && !e.isSymLink() && (suffix == QStringLiteral("txt") || suffix == QStringLiteral("in")))
            add(childPath(folder, e.fileName()));
    }
    return out;
}

// ---- Python-source readers -----------------------------------------------

bool PS::isInCommentedLine(qsizetype position, const QString &text)
{
    qsizetype start = std::min(position, text.size());
    while (start > 0 && !isLineBreak(text[start - 1]))
        --start;
    return text.mid(start, position - start).trimmed().startsWith(QLatin1Char('#'));
}

std::optional<QString> PS::balancedBracketText(qsizetype position, const QString &text)
{
    if (position < 0 || position >= text.size())
        return std::nullopt;
    const QChar open = text[position];
    QChar close;
    if (open == QLatin1Char('['))
        close = QLatin1Char(']');
    else if (open == QLatin1Char('('))
        close = QLatin1Char(')');
    else if (open == QLatin1Char('{'))
        close = QLatin1Char('}');
    else
        return std::nullopt;
    int depth = 0;
    bool inDouble = false, inSingle = false, inComment = false, escaped = false;
    for (qsizetype i = position; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inComment) {
            if (isLineBreak(c))
                inComment = false;
            continue;
        }
        if (escaped) {
            escaped = false;
            continue;
        }
        const bool inString = inDouble || inSingle;
        if (inString && c == QLatin1Char('\\')) {
            escaped = true;
            continue;
        }
        if (!inString && c == QLatin1Char('#')) {
            inComment = true;
            continue;
        }
        if (c == QLatin1Char('"') && !inSingle) {
            inDouble = !inDouble;
            continue;
        }
        if (c == QLatin1Char('\'') && !inDouble) {
            inSingle = !inSingle;
            continue;
        }
        if (inString)
            continue;
        if (c == open) {
            ++depth;
        } else if (c == close) {
            --depth;
            if (depth == 0)
                return text.mid(position, i - position + 1);
        }
    }
    return std::nullopt;
}

namespace {
// The commented-line test looks at the text before the name itself: the
// character matched in front of the name may be the line break that ends a
// previous comment line, which says nothing about the assignment's own line.
qsizetype namePosition(const QRegularExpressionMatch &m)
{
    return m.capturedEnd(1);
}

qsizetype matchPosition(const QRegularExpressionMatch &m)
{
    return m.capturedStart(0);
}

// Hands each match of `pattern` whose `position` is not on a commented line to
// `visit`, in order, until it returns true.
template <typename Visit>
void forEachUncommentedMatch(const QString &pattern, const QString &text,
                             qsizetype (*position)(const QRegularExpressionMatch &), Visit visit)
{
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    if (!re.isValid())
        return;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (PS::isInCommentedLine(position(m), text))
            continue;
        if (visit(m))
            return;
    }
}

// The trimmed text of whichever of two quoted alternatives matched, unless empty.
std::optional<QString> quotedValue(const QRegularExpressionMatch &m, int doubleQuoted, int singleQuoted)
{
    for (int g : {doubleQuoted, singleQuoted}) {
        const QString v = m.captured(g).trimmed();
        if (m.capturedStart(g) >= 0 && !v.isEmpty())
            return v;
    }
    return std::nullopt;
}
} // namespace

std::optional<QString> PS::assignedCollectionText(const QString &name, const QString &text)
{
    std::optional<QString> found;
    forEachUncommentedMatch(QStringLiteral("(^|[^A-Za-z0-9_])") + QRegularExpression::escape(name)
                                + QStringLiteral("\\s*=\\s*([\\[\\(\\{])"),
                            text, namePosition, [&](const QRegularExpressionMatch &m) {
                                found = balancedBracketText(m.capturedStart(2), text);
                                return true;
                            });
    return found;
}

std::optional<QString> PS::assignedStringValue(const QString &name, const QString &text)
{
    std::optional<QString> found;
    forEachUncommentedMatch(QStringLiteral("(^|[^A-Za-z0-9_])") + QRegularExpression::escape(name)
                                + QStringLiteral("\\s*=\\s*(\"([^\"]+)\"|'([^']+)')"),
                            text, namePosition, [&](const QRegularExpressionMatch &m) {
                                found = quotedValue(m, 3, 4);
                                return found.has_value();
                            });
    return found;
}

std::optional<QString> PS::dictionaryCollectionText(const QString &key, const QString &text)
{
    std::optional<QString> found;
    forEachUncommentedMatch(QStringLiteral("[\"']") + QRegularExpression::escape(key)
                                + QStringLiteral("[\"']\\s*:\\s*([\\[\\(])"),
                            text, matchPosition, [&](const QRegularExpressionMatch &m) {
                                found = balancedBracketText(m.capturedStart(1), text);
                                return true;
                            });
    return found;
}

std::optional<QString> PS::dictionaryStringValue(const QString &key, const QString &text)
{
    std::optional<QString> found;
    forEachUncommentedMatch(QStringLiteral("[\"']") + QRegularExpression::escape(key)
                                + QStringLiteral("[\"']\\s*:\\s*(\"([^\"]+)\"|'([^']+)')"),
                            text, matchPosition, [&](const QRegularExpressionMatch &m) {
                                found = quotedValue(m, 2, 3);
                                return found.has_value();
                            });
    return found;
}

std::optional<QString> PS::firstCapture(const QString &text, const QString &pattern)
{
    const QRegularExpression re(pattern);
    if (!re.isValid())
        return std::nullopt;
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    for (int g = 1; g <= re.captureCount(); ++g) {
        const QString v = m.captured(g).trimmed();
        if (m.capturedStart(g) >= 0 && !v.isEmpty())
            return v;
    }
    return std::nullopt;
}

std::optional<QString> PS::inlineTableValue(const QString &key, const QString &table, const QString &text)
{
    std::optional<QString> current;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            current = header;
            continue;
        }
        if (current != table || !line.contains(QLatin1Char('=')))
            continue;
        if (keyName(line) != key)
            continue;
        const QString v = beforeFirst(line.mid(line.indexOf(QLatin1Char('=')) + 1), QLatin1Char('#')).trimmed();
        if (v.startsWith(QLatin1Char('{')) && v.endsWith(QLatin1Char('}')))
            return v;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> PS::packageDirTableRoot(const QString &text)
{
    bool inTable = false;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            inTable = *header == QStringLiteral("tool.setuptools.package-dir");
            continue;
        }
        if (!inTable)
            continue;
        if (auto v = firstCapture(line, QStringLiteral("(?:''|\"\")\\s*=\\s*(?:\"([^\"]+)\"|'([^']+)')")))
            return v;
    }
    return std::nullopt;
}

std::optional<QString> PS::packageDirRootValue(const QString &value)
{
    QString v = beforeFirst(value, QLatin1Char('#')).trimmed();
    if (v.startsWith(QLatin1Char('=')))
        v = v.mid(1).trimmed();
    return nonEmpty(v);
}

std::optional<QString> PS::setupCfgPackageDir(const QString &text)
{
    std::optional<QString> section;
    bool inBlock = false;
    for (const QString &line : lines(text)) {
        if (auto header = tableHeaderName(line)) {
            section = header;
            inBlock = false;
            continue;
        }
        if (section != QStringLiteral("options"))
            continue;
        if (keyName(line) == QStringLiteral("package_dir")) {
            if (auto v = packageDirRootValue(line.mid(line.indexOf(QLatin1Char('=')) + 1)))
                return v;
            inBlock = true;
            continue;
        }
        if (!inBlock)
            continue;
        if (!line.isEmpty() && line[0].isSpace()) {
            if (auto v = packageDirRootValue(line))
                return v;
        } else {
            inBlock = false;
        }
    }
    return std::nullopt;
}
