/*
 * Checks which lines of a Python file offer a test to run, and under which id. The results map
 * line numbers, counted from 1, to ids made of a path, an optional class and a function name
 * joined by "::". One test varies the source text with a fixed file, the other varies the file and
 * project paths with a fixed text.
 */
#include "apps/quelbo/editor/core/QuelboRunnableTests.h"

#include <gtest/gtest.h>

namespace {

QMap<int, QString> find(const QString &text, const QString &file = "/p/tests/test_math.py", const QString &root = "/p")
{
    return QuelboRunnableTests::runnableTestIDs(text, QUrl::fromLocalFile(file), QUrl::fromLocalFile(root));
}

} // namespace

TEST(RunnableTests, Table)
{
    using Ids = QMap<int, QString>;
    const QString path = "tests/test_math.py";
    // A name needs the "test_" prefix, so "testing" is skipped while a bare "test_" counts.
    // Functions in a class that is not itself a test class, like Helper, get an id without a class
    // part.
    const QList<std::pair<QString, Ids>> cases = {
        {"import x\n\ndef test_add():\n    pass", {{3, path + "::test_add"}}},
        {"class TestMath:\n    def test_add(self):\n        pass",
         {{1, path + "::TestMath"}, {2, path + "::TestMath::test_add"}}},
        {"class TestMath(unittest.TestCase):\n    def test_a(self): pass",
         {{1, path + "::TestMath"}, {2, path + "::TestMath::test_a"}}},
        {"class Helper:\n    def test_x():\n        pass", {{2, path + "::test_x"}}},
        {"class TestIO:\n    async def test_fetch():\n        pass\ndef helper():\n    pass\ndef testing():\n    pass",
         {{1, path + "::TestIO"}, {2, path + "::TestIO::test_fetch"}}},
        // Comments and decorators at column 0 do not end the class; code does.
        {"class TestA:\n# note\n@pytest.mark.slow\n    def test_1(self): pass\nx = 1\n    def test_2(): pass",
         {{1, path + "::TestA"}, {4, path + "::TestA::test_1"}, {6, path + "::test_2"}}},
        {"class TestA:\n\tdef test_tab(self): pass", {{1, path + "::TestA"}, {2, path + "::TestA::test_tab"}}},
        {"class TestA:\r\n    def test_crlf(self):\r\n        pass\r\n\r\ndef test_b(): pass",
         {{1, path + "::TestA"}, {2, path + "::TestA::test_crlf"}, {5, path + "::test_b"}}},
        // A second class line of the same name keeps the context.
        {"class TestA:\n    pass\nclass TestA:\n    def test_c(self): pass",
         {{1, path + "::TestA"}, {3, path + "::TestA"}, {4, path + "::TestA::test_c"}}},
        {"def test_(): pass\ndef test_é(): pass", {{1, path + "::test_"}, {2, path + "::test_é"}}},
        {"", {}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(find(text), expected) << text.toStdString();
}

TEST(RunnableTests, PathPartAndExtension)
{
    const QString text = "def test_a(): pass";
    // A file outside the project folder is named by its file name alone.
    EXPECT_EQ(find(text, "/elsewhere/test_x.py"), (QMap<int, QString>{{1, "test_x.py::test_a"}}));
    // The extension is matched without regard to case, but the id keeps the spelling of the path.
    EXPECT_EQ(find(text, "/p/test_x.PY"), (QMap<int, QString>{{1, "test_x.PY::test_a"}}));
    EXPECT_TRUE(find(text, "/p/test_x.pyi").isEmpty());
    // A sibling folder sharing the prefix is not inside the project.
    EXPECT_EQ(find(text, "/p2/test_x.py"), (QMap<int, QString>{{1, "test_x.py::test_a"}}));
    // Dot segments and a trailing slash on the root are resolved before the paths are compared.
    EXPECT_EQ(find(text, "/p/./sub/../test_y.py", "/p/"), (QMap<int, QString>{{1, "test_y.py::test_a"}}));
}
