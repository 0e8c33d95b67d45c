// Every text the application shows names the Linux places, programs and
// mechanisms a user has here: no macOS words in labels, menus, alerts,
// tooltips, the guide or the lessons. The texts are the string literals of
// the application's sources (adjacent literals joined, comments and include
// lines skipped) and the shipped guide and lesson files.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One run of adjacent literals with its escapes decoded. The line counts from 1 and is where the
// first literal of the run starts, which is what a failure message points to.
struct Text {
    QString text;
    int line = 0;
};

// The string literals of one C++ source, each run of adjacent literals as one
// text, so a sentence split over lines is read whole.
QList<Text> literals(const QString &source)
{
    // One pass over the source with i as the position. Spaces, line ends and comments leave a run
    // open, while other code closes it: in f("a", "b") the comma separates two texts, but "stored
    // in the " followed on the next line by "system keyring" stays one.
    QList<Text> found;
    QString current;
    int currentLine = 0;
    bool open = false; // a run of adjacent literals is being collected
    int line = 1;
    const qsizetype n = source.size();
    // The flag, not the length of the text, tells whether there is a run, so an empty literal is
    // added as an empty text.
    auto close = [&] {
        if (open)
            found.append({current, currentLine});
        current.clear();
        open = false;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Stops at the line end without consuming it, so the branch above counts that line.
        if (source.mid(i, 2) == u"//") {
            while (i < n && source[i] != u'\n')
                ++i;
            continue;
        }
        // The jump passes over line ends inside the comment, so they are counted here. A comment
        // that isn't closed reaches to the end of the source.
        if (source.mid(i, 2) == u"/*") {
            const qsizetype end = source.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += source.mid(i, stop - i).count(u'\n');
            i = stop;
            continue;
        }
        // A quoted header name would otherwise be read as a text, and a name such as
        // QuelboFinder.h would be reported.
        if (c == u'#' && source.mid(i, 8) == u"#include") {
            close();
            while (i < n && source[i] != u'\n')
                ++i;
            continue;
        }
        // A raw literal ends at its own delimiter and has no escapes, so quotes inside it are
        // text. For R"x(a)x" the delimiter built here is )x" and the text is a. The look at the
        // character before R keeps an identifier that ends in R from counting as the prefix.
        if (c == u'R' && i + 1 < n && source[i + 1] == u'"' && (i == 0 || !source[i - 1].isLetterOrNumber())) {
            const qsizetype paren = source.indexOf(u'(', i + 2);
            const QString delimiter = u')' + source.mid(i + 2, paren - i - 2) + u'"';
            const qsizetype end = source.indexOf(delimiter, paren + 1);
            const qsizetype stop = end < 0 ? n : end;
            if (!open)
                currentLine = line;
            open = true;
            current += source.mid(paren + 1, stop - paren - 1);
            // Comes after currentLine is set, so a run that begins with a raw literal of several
            // lines still reports its first line.
            line += source.mid(i, stop - i).count(u'\n');
            i = end < 0 ? n : end + delimiter.size();
            continue;
        }
        if (c == u'"') {
            if (!open)
                currentLine = line;
            open = true;
            ++i;
            while (i < n && source[i] != u'"' && source[i] != u'\n') {
                if (source[i] == u'\\' && i + 1 < n) {
                    const QChar escaped = source[i + 1];
                    // Escapes are decoded because the allowed texts are compared as the compiler
                    // made them: the keymap header there holds real line ends, not a backslash and
                    // an n. Apart from \n and \t the escaped character stands for itself, so \"
                    // gives a quote.
                    current += escaped == u'n' ? QChar(u'\n') : escaped == u't' ? QChar(u'\t') : escaped;
                    i += 2;
                    continue;
                }
                current += source[i++];
            }
            ++i;
            continue;
        }
        // Character literals are stepped over so that '"' doesn't open a string. A backslash moves
        // two places, or '\'' would seem to end at its escaped quote.
        if (c == u'\'') {
            close();
            ++i;
            while (i < n && source[i] != u'\'' && source[i] != u'\n')
                i += source[i] == u'\\' ? 2 : 1;
            ++i;
            continue;
        }
        close();
        ++i;
    }
    // A source can end right after a literal, and that last run still has to be added.
    close();
    return found;
}

// The words that name a macOS place, program or mechanism.
const QList<QRegularExpression> &macWords()
{
    // The order decides which word is reported, since macWord() returns the first pattern that
    // matches: a text with "macOS Keychain" gives macOS. Matching is case-sensitive, so finder
    // passes, and the word boundaries around Mac let Machine pass. The \s+ also accepts a line end
    // between the two words of a name.
    static const QList<QRegularExpression> words{
        QRegularExpression(QStringLiteral("macOS")),
        QRegularExpression(QStringLiteral("\\bMac\\b")),
        QRegularExpression(QStringLiteral("Finder")),
        QRegularExpression(QStringLiteral("Keychain")),
        QRegularExpression(QStringLiteral("XPC")),
        QRegularExpression(QStringLiteral("LaunchAgent")),
        QRegularExpression(QStringLiteral("TextKit")),
        QRegularExpression(QStringLiteral("App\\s+Store")),
        QRegularExpression(QStringLiteral("Apple\\s+Intelligence")),
    };
    return words;
}

// Texts that hold such a word and still never change: names on disk, in the
// Secret Service and on the Helper's wire, and the keymap's record of the
// key each Linux key was translated from.
struct Allowed {
    // Compared with a whole text as literals() returns it, after joining and decoding.
    const char *text;
    const char *why;
};
// An entry needs the complete joined text, but may be split over lines here in another way than in
// the source. It also has to occur somewhere under apps, or the test of the application's sources
// fails.
const Allowed allowed[] = {
    {"com.quelbo.macOS.app", "the single-instance socket's file name in $XDG_RUNTIME_DIR"},
    {"com.quelbo.macOS.helper", "the Helper's socket file name and the service identifier the Helper reports"},
    {"com.quelbo.macOS.ai-provider", "the Secret Service attribute the stored API keys are filed under"},
    {"| where | what | Mac | Linux | heard | note |\n|---|---|---|---|---|---|\n",
     "the header of docs/keymap.md's table, whose Mac column records the key each Linux key translates"},
    {"uses the Mac's Control key: a free form chosen by hand", "a keymap note written only to docs/keymap.md"},
    {"uses the Mac's Control key; Ctrl+Alt+O is Go to Symbol", "a keymap note written only to docs/keymap.md"},
    {"uses the Mac's Control key; Ctrl+Alt+D is Debug of the configuration",
     "a keymap note written only to docs/keymap.md"},
    {"uses the Mac's Control key; the Ctrl forms of R are taken and Ctrl+Alt+Shift+R starts GNOME's screen "
     "recorder, so the usual resume key F9",
     "a keymap note written only to docs/keymap.md"},
};

// Equality, not a search: com.quelbo.macOS.helper passes, while com.quelbo.macOS.helper.extra is
// still reported as macOS.
bool isAllowed(const QString &text)
{
    for (const Allowed &a : allowed)
        if (text == QString::fromUtf8(a.text))
            return true;
    return false;
}

// The macOS word a text names, or an empty string.
QString macWord(const QString &text)
{
    if (isAllowed(text))
        return {};
    // Returns the words as the text has them, not the pattern, so App\s+Store gives "App Store".
    for (const QRegularExpression &word : macWords())
        if (const QRegularExpressionMatch m = word.match(text); m.hasMatch())
            return m.captured();
    return {};
}

// A file that can't be opened reads as empty, and so adds neither literals nor words.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// QDirIterator promises no order, so the paths are sorted to keep failure lists the same from run
// to run. They begin with the folder as it was passed in, which the lookup of main.cpp below
// relies on.
QStringList files(const QString &folder, const QStringList &patterns)
{
    QStringList found;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// The build has to define QUELBO_SOURCE_DIR as a string literal. Paths are appended with a leading
// slash.
const QString sourceDir = QStringLiteral(QUELBO_SOURCE_DIR);

TEST(UserTextsTest, ReadsEachLiteralOnceAndSkipsComments)
{
    // The last case covers two skips at once: reading the include line would add a header name,
    // and reading '"' as an opening quote would swallow the code up to the next quote.
    const struct {
        const char *source;
        QStringList texts;
    } cases[] = {
        {"label(QStringLiteral(\"Show in File Manager\"));", {"Show in File Manager"}},
        {"// Reveal in Finder\nauto a = \"x\"; /* Keychain */", {"x"}},
        {"tr(\"stored in the \"\n   \"system keyring\")", {"stored in the system keyring"}},
        {"f(\"a\", \"b\")", {"a", "b"}},
        {"QStringLiteral(\"say \\\"hi\\\"\")", {"say \"hi\""}},
        {"\"one\\ntwo\\tthree\"", {"one\ntwo\tthree"}},
        {"R\"(raw \"text\")\"", {"raw \"text\""}},
        {"#include \"QuelboFinder.h\"\nchar c = '\"'; auto s = \"after\";", {"after"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        QStringList texts;
        for (const Text &t : literals(QString::fromUtf8(c.source)))
            texts << t.text;
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(UserTextsTest, NamesTheMacWordsAndLetsOtherWordsAndStoredNamesPass)
{
    // An empty word means that the text passes.
    const struct {
        const char *text;
        const char *word;
    } cases[] = {
        {"Reveal in Finder", "Finder"},
        {"Your API key is stored in macOS Keychain.", "macOS"},
        {"Try again or restart the Mac.", "Mac"},
        {"uses the Mac's Control key", "Mac"},
        {"A macOS-native editor", "macOS"},
        {"Helper XPC", "XPC"},
        {"removes its LaunchAgent", "LaunchAgent"},
        {"Native (TextKit)", "TextKit"},
        {"outside the App Store sandbox", "App Store"},
        {"Apple Intelligence…", "Apple Intelligence"},
        {"Machine learning on this computer", ""},
        {"Show in File Manager", ""},
        {"finder", ""},
        {"com.quelbo.macOS.helper", ""},
        {"com.quelbo.macOS.helper.extra", "macOS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(macWord(QString::fromUtf8(c.text)), QString::fromUtf8(c.word));
    }
}

TEST(UserTextsTest, TheApplicationsSourcesNameNoMacPlaceProgramOrMechanism)
{
    // The search covers the top-level apps folder and not tests, so the words and examples in this
    // file aren't found by it.
    const QStringList sources = files(sourceDir + QStringLiteral("/apps"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")});
    // A wrong folder would give an empty list, and the check for offending texts would then pass
    // without having read anything.
    ASSERT_TRUE(sources.contains(sourceDir + QStringLiteral("/apps/quelbo/shell/main.cpp")))
        << "the application's sources were not found under " << sourceDir.toStdString();
    QStringList offending;
    QSet<QString> allowedSeen;
    for (const QString &path : sources) {
        for (const Text &t : literals(readAll(path))) {
            // Noted separately, because macWord() answers an allowed text with an empty string,
            // just as it does a text without such a word.
            if (isAllowed(t.text))
                allowedSeen.insert(t.text);
            if (const QString word = macWord(t.text); !word.isEmpty())
                offending << QStringLiteral("%1:%2 names \"%3\": %4")
                                 .arg(QDir(sourceDir).relativeFilePath(path)).arg(t.line).arg(word, t.text);
        }
    }
    EXPECT_TRUE(offending.isEmpty()) << offending.join(u'\n').toStdString();
    // An allowed text no source holds any more leaves the list.
    for (const Allowed &a : allowed)
        EXPECT_TRUE(allowedSeen.contains(QString::fromUtf8(a.text))) << "no source holds the allowed text: " << a.text;
}

TEST(UserTextsTest, TheGuideAndTheLessonsNameNoMacPlaceProgramOrMechanism)
{
    const QString resources = sourceDir + QStringLiteral("/apps/quelbo/resources");
    QStringList shipped = files(resources + QStringLiteral("/Guide"), {QStringLiteral("*.md")});
    shipped += files(resources + QStringLiteral("/Examples"), {QStringLiteral("*.py"), QStringLiteral("*.md")});
    // With no files the loop below would have nothing to report and the test would pass.
    ASSERT_FALSE(shipped.isEmpty());
    QStringList offending;
    for (const QString &path : shipped) {
        // Guide and lessons are checked line by line and not through literals(), so comments and
        // code in a lesson count as text too.
        const QStringList lines = readAll(path).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (const QString word = macWord(lines[i]); !word.isEmpty())
                offending << QStringLiteral("%1:%2 names \"%3\": %4")
                                 .arg(QDir(sourceDir).relativeFilePath(path)).arg(i + 1).arg(word, lines[i]);
    }
    EXPECT_TRUE(offending.isEmpty()) << offending.join(u'\n').toStdString();
}

} // namespace
