/*
 * Walks a Python source once and maps 1-based line numbers to test identifiers. The only state
 * carried from line to line is the latest class whose name starts with "Test", along with its
 * indentation. Functions found while that class is open get its name in their identifier.
 */
#include "QuelboRunnableTests.h"

#include "QuelboEditorText.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace QuelboRunnableTests {

namespace {

QString relativePath(const QUrl &fileUrl, const QUrl &projectRoot)
{
    const QString file = QDir::cleanPath(fileUrl.path());
    // Only a whole folder name counts: "/a/p2" is not under "/a/p".
    const auto relative = QuelboPathContainment::relativePathAsWritten(file, QDir::cleanPath(projectRoot.path()));
    // The bare file name stands in when there is no relative path or an empty one, so the
    // identifier never starts with "::".
    return relative && !relative->isEmpty() ? *relative : QFileInfo(file).fileName();
}

// The name after a keyword, up to white space or any of the stop characters.
QString nameAfter(QStringView t, qsizetype keywordLength, QStringView stops)
{
    const QStringView rest = t.mid(keywordLength);
    qsizetype end = 0;
    while (end < rest.size() && !rest[end].isSpace() && !stops.contains(rest[end]))
        ++end;
    return rest.left(end).toString();
}

} // namespace

QMap<int, QString> runnableTestIDs(const QString &text, const QUrl &fileUrl, const QUrl &projectRoot)
{
    QMap<int, QString> result;
    // Other file types give an empty map; the suffix is compared without regard to case.
    if (QFileInfo(fileUrl.path()).suffix().toLower() != u"py")
        return result;
    const QString path = relativePath(fileUrl, projectRoot);

    struct Context
    {
        QString name;
        int indentation;
    };
    std::optional<Context> context;
    const QList<QStringView> lines = QuelboEditorText::splitLines(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int number = int(index) + 1;
        QStringView t = QuelboEditorText::trimmedHorizontal(lines[index]);
        const int indentation = QuelboEditorText::indentationWidth(lines[index]);

        // Blank lines, comments and decorators leave the class open whatever their indentation.
        // Other lines close it once they are indented no deeper than its class line.
        if (context && !t.isEmpty() && !t.startsWith(u'#') && !t.startsWith(u'@') && indentation <= context->indentation
            && !t.startsWith(QStringLiteral("class ") + context->name)) {
            context.reset();
        }
        if (t.startsWith(u"class ")) {
            const QString name = nameAfter(t, 6, u"(:");
            if (name.startsWith(u"Test")) {
                result.insert(number, path + QStringLiteral("::") + name);
                context = Context{name, indentation};
                continue;
            }
        }
        // Dropping the six characters of "async " lets both forms share the branch below; the
        // indentation was already measured on the full line.
        if (t.startsWith(u"async def "))
            t = t.mid(6);
        if (t.startsWith(u"def ")) {
            const QString name = nameAfter(t, 4, u"(");
            if (name.startsWith(u"test_")) {
                // In tests/a.py, an indented "def test_x" under "class TestA:" gives
                // tests/a.py::TestA::test_x. A later unindented "def test_y" closes the class
                // first and gives tests/a.py::test_y.
                if (context && context->indentation < indentation)
                    result.insert(number, path + QStringLiteral("::") + context->name + QStringLiteral("::") + name);
                else
                    result.insert(number, path + QStringLiteral("::") + name);
            }
        }
    }
    return result;
}

} // namespace QuelboRunnableTests
