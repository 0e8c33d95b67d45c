/*
 * Checks small text, JSON and enum helpers against literal tables, then the tracker that decides
 * whether a document differs from its saved text. The tracker tests record a saved text for a file
 * and ask isDirty, either with the text alone or with a change report as well. ReportingEditor
 * makes those reports, and its revision numbers chain one to the next. Answers given from reports
 * are held against a whole comparison, by a fresh tracker or by normalizing both texts.
 */
#include "apps/quelbo/foundation/QuelboEditorPageEnums.h"
#include "apps/quelbo/foundation/QuelboJsonText.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboDocumentDirtyTracker.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <tuple>

namespace {

TEST(TextOpsTest, Base64OfUtf8Bytes)
{
    // The expected strings follow from the UTF-8 bytes: the single byte 0x61 gives YQ==. The last
    // row is a surrogate pair in QString but the four bytes F0 9F 90 8D in UTF-8.
    const struct {
        QString text;
        QString encoded;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"file:///tmp/a b/", "ZmlsZTovLy90bXAvYSBiLw=="},
        {QString::fromUtf8("Zoë"), "Wm/Dqw=="}, // "ë" as its two UTF-8 bytes, not one UTF-16 unit
        {QString::fromUtf8("\xF0\x9F\x90\x8D"), "8J+QjQ=="},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboTextUtil::base64EncodedUTF8(c.text), c.encoded) << c.text.toStdString();
}

TEST(TextOpsTest, EncodingDetection)
{
    using E = QStringConverter::Encoding;
    // The rows with zero bytes pass their length, 6 and 8, because a QByteArray made from a bare
    // literal stops at the first zero. The Latin-1 row ends in a lone 0xE9, which is not valid
    // UTF-8. The binary row must give no encoding at all, although Latin-1 could map its bytes.
    const struct {
        const char *name;
        QByteArray data;
        std::optional<E> encoding;
    } cases[] = {
        {"ascii", "print('x')\n", E::Utf8},
        {"utf-8", "caf\xc3\xa9", E::Utf8},
        {"utf-16 with mark", QByteArray("\xff\xfeh\0i\0", 6), E::Utf16LE},
        {"utf-8 with mark", "\xef\xbb\xbfx", E::Utf8},
        {"latin-1", "caf\xe9", E::Latin1},
        {"binary", QByteArray("\x89PNG\0\0\x01\xff", 8), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboTextUtil::stringEncoding(c.data), c.encoding) << c.name;
}

TEST(TextOpsTest, TrimmedOrFallbackKeepsTheFallbackAsItStands)
{
    EXPECT_EQ(QuelboTextUtil::trimmedOrFallback(QStringLiteral(" \n\t "), QStringLiteral("done")), QStringLiteral("done"));
    EXPECT_EQ(QuelboTextUtil::trimmedOrFallback(QStringLiteral("  word \n"), QStringLiteral("done")), QStringLiteral("word"));
    // Trimming applies to the text and not to the fallback, which comes back with both of its
    // spaces.
    EXPECT_EQ(QuelboTextUtil::trimmedOrFallback(QString(), QStringLiteral(" keep ")), QStringLiteral(" keep "));
}

TEST(TextOpsTest, ImageTest)
{
    // The suffix decides, whatever its case, so photo.JPG counts. SVG is left out, and a folder
    // called images must not pass because of its name, with or without the closing slash.
    const struct {
        const char *path;
        bool image;
    } cases[] = {
        {"/p/photo.png", true},      {"/p/photo.JPG", true},   {"/p/icon.svg", false}, {"/p/images", false},
        {"/p/images/", false},       {"/p/data.qqzzunknown", false}, {"/p/main.py", false}, {"/p/anim.gif", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboTextUtil::isImage(QUrl::fromLocalFile(c.path)), c.image) << c.path;
    EXPECT_EQ(QuelboTextUtil::uniformType(QUrl::fromLocalFile("/p/images"))->name(), "inode/directory");
    EXPECT_FALSE(QuelboTextUtil::uniformType(QUrl::fromLocalFile("/p/x.qqzzunknown")).has_value());
}

// JSON has no NaN, and Qt's writer puts null in its place without reporting an error. The value
// has to be caught, or the ratio would silently become null.
struct BrokenModel {
    QJsonValue toJson() const { return QJsonObject{{"ratio", std::numeric_limits<double>::quiet_NaN()}}; }
};
struct PlainModel {
    QJsonValue toJson() const { return QJsonObject{{"b", 1}, {"a", QJsonArray{"x/y"}}}; }
};

TEST(QuelboJsonTextTest, DescriptionIsTheJsonOrNotConvertible)
{
    EXPECT_EQ(description(BrokenModel{}), "not convertible");
    EXPECT_FALSE(prettyJsonText(BrokenModel{}).has_value());
    const QString text = description(PlainModel{});
    EXPECT_TRUE(text.contains("\n")) << "pretty-printed";
    // Parsing the text back and comparing objects leaves key order, indentation and escaping out
    // of the test.
    EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()).object(), PlainModel{}.toJson().toObject());
    // Scalars describe as their bare JSON.
    EXPECT_EQ(description(QuelboEditorPageEnums::AppAppearance{QuelboEditorPageEnums::AppAppearance::LightMode}), "2");
    EXPECT_EQ(description(*QuelboEditorPageEnums::AceTheme::fromRaw(39)), "39");
}

TEST(QuelboEditorPageEnumsTest, RawValuesAreTheStoredFormat)
{
    using namespace QuelboEditorPageEnums;
    // Raw values run from 1 to 39, so 0 and 40 are the nearest ones that must be refused.
    // Renumbering a theme would make a stored setting load a different one.
    EXPECT_EQ(AceTheme::fromRaw(1)->value, AceTheme::chrome);
    EXPECT_EQ(AceTheme::fromRaw(39)->value, AceTheme::vibrantInk);
    EXPECT_FALSE(AceTheme::fromRaw(0));
    EXPECT_FALSE(AceTheme::fromRaw(40));
    EXPECT_EQ(AceTheme{AceTheme::matrix}.themePath(), "ace/theme/gob");
    EXPECT_EQ(AceTheme{AceTheme::tomorrowNight80s}.themePath(), "ace/theme/tomorrow_night_eighties");
    EXPECT_EQ(AceTheme{AceTheme::vibrantInk}.displayName(), "Vibrant InK");
    const auto all = AceTheme::allCases();
    ASSERT_EQ(all.size(), 39);
    QSet<QString> paths;
    for (const auto &theme : all)
        paths.insert(theme.themePath());
    EXPECT_EQ(paths.size(), 39) << "every theme loads its own module";

    // The value has to be a whole JSON number in range: 3 is past the end, 1.5 must not be cut
    // down to 1, and the text "1" is not converted.
    EXPECT_EQ(AppAppearance::fromJson(QJsonValue(2))->value, AppAppearance::LightMode);
    EXPECT_FALSE(AppAppearance::fromJson(QJsonValue(3)));
    EXPECT_FALSE(AppAppearance::fromJson(QJsonValue(1.5)));
    EXPECT_FALSE(AppAppearance::fromJson(QJsonValue("1")));

    EXPECT_EQ(EditorFileType::fromRaw("js")->value, EditorFileType::js);
    EXPECT_FALSE(EditorFileType::fromRaw("JS"));
    EXPECT_FALSE(EditorFileType::fromRaw("jsx"));
    EXPECT_EQ(EditorFileType::forPath("/p/INDEX.HTML").value, EditorFileType::txt);
    EXPECT_EQ(EditorFileType::forPath("/p/main.py").value, EditorFileType::txt);
    EXPECT_EQ(EditorFileType::forPath("/p/site.scss").value, EditorFileType::scss);

    EXPECT_FALSE(QuelboKeyBinding::fromRaw("vim"));
    EXPECT_EQ(QuelboKeyBinding::fromRaw("Vim")->id(), "ace/keyboard/vim");
    EXPECT_EQ(QuelboKeyBinding{QuelboKeyBinding::Ace}.id(), "");
    EXPECT_EQ(QuelboKeyBinding::allCases().last().rawValue(), "VSCode");
}

TEST(QuelboEditorPageEnumsTest, ErrorDescriptions)
{
    using E = QuelboEditorPageEnums::EditorLayerError;
    // The braces hold a comma, which the preprocessor would take as the end of a macro argument,
    // so the expression needs parentheses of its own.
    EXPECT_EQ((E{E::invalidCharacterFound, '#'}).errorDescription(), "Your username can't contain the character '#'");
    EXPECT_EQ(E{E::noMultipleSession}.errorDescription(), "We cannot save the no_multiple_session.");
    // The cast walks the values between these two enumerators. An error placed outside that range
    // is not covered until the bounds move. The 'x' fills the character that a description may
    // quote.
    for (int i = E::invalidCharacterFound; i <= E::noCompactEditor; ++i)
        EXPECT_FALSE((E{E::Value(i), 'x'}).errorDescription().isEmpty()) << i;
}

TEST(DirtyTrackerTest, ComparesContentPerStandardizedFile)
{
    QuelboDocumentDirtyTracker tracker;
    const QUrl file = QUrl::fromLocalFile("/p/x.py");
    EXPECT_TRUE(tracker.isDirty("", file)) << "a file never recorded is dirty";
    tracker.recordPersistedContents("a\n", file);
    // Paths are standardized before the lookup, so the spellings with . and q/.. find the record
    // of /p/x.py. /p/y.py has no record and is dirty although its text matches.
    const struct {
        const char *url;
        QString text;
        bool dirty;
    } cases[] = {
        {"/p/x.py", "a\n", false},
        {"/p/./x.py", "a\n", false},
        {"/p/q/../x.py", "a\n", false},
        {"/p/x.py", "a", true},
        {"/p/y.py", "a\n", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tracker.isDirty(c.text, QUrl::fromLocalFile(c.url)), c.dirty) << c.url << " " << c.text.toStdString();

    // Canonically equivalent texts are equal: precomposed "é" against "e" + combining accent,
    // wherever the difference lies in a long document.
    const QString precomposed = QString::fromUtf8("\xc3\xa9"), decomposed = QString::fromUtf8("e\xcc\x81");
    const QString head = QString("x = 1\n").repeated(500), tail = QString("\ny = 2\n").repeated(500);
    // Length cannot settle these: é is one UTF-16 unit composed and two decomposed, yet the texts
    // are equal. In the row with abce the texts agree up to the e, but the saved e carries a
    // combining mark, so cutting right after the common part would split a character.
    const struct {
        QString saved, typed;
        bool dirty;
    } equivalence[] = {
        {"caf" + precomposed, "caf" + decomposed, false},
        {head + "caf" + precomposed + tail, head + "caf" + decomposed + tail, false},
        {head + "abc" + decomposed + "z" + tail, head + "abc" + precomposed + "z" + tail, false},
        {head + "abce" + QString::fromUtf8("\xcc\x81") + "z", head + "abcez", true},
        {head + precomposed + precomposed + tail, head + precomposed + decomposed + tail, false},
        {head + "caf" + precomposed + tail, head + "cafe" + tail, true},
        {head + "a" + tail, head + "b" + tail, true},
        {head + tail, head + tail + "!", true},
    };
    for (const auto &c : equivalence) {
        // Recording again for the same file replaces the earlier saved text, which lets the rows
        // share one tracker.
        tracker.recordPersistedContents(c.saved, file);
        EXPECT_EQ(tracker.isDirty(c.typed, file), c.dirty) << c.typed.right(20).toStdString();
    }
}

// An editor that reports where each edit fell, as the native editor does.
struct ReportingEditor {
    QString text;
    qint64 revision = 1000;

    // Applies the edit and describes it by what stayed in front and behind. On 10 units, edit(4,
    // 2, "abc") leaves 11, so the report gives 4 in front and 11 - 4 - 3 = 4 behind, the same 4
    // that followed the removed pair.
    QuelboDocumentTextChange edit(qsizetype position, qsizetype removed, const QString &inserted)
    {
        text.replace(position, removed, inserted);
        // The postfix step keeps the old number: the first report runs from 1000 to 1001, the next
        // from 1001 to 1002. A report follows on when it starts at the revision the tracker saw
        // last.
        const qint64 previous = revision++;
        return {previous, revision, position, text.size() - position - inserted.size()};
    }
};

TEST(DirtyTrackerTest, ReportedEditsStayExact)
{
    const QString precomposed = QString::fromUtf8("\xc3\xa9"), decomposed = QString::fromUtf8("e\xcc\x81");
    const QString saved = QString("def f(x):\n    return x\n").repeated(300) + "caf" + precomposed + "\n"
        + QString("y = 2\n").repeated(300);
    const qsizetype middle = saved.size() / 2, accent = saved.indexOf(precomposed);
    struct Step {
        qsizetype position, removed;
        QString inserted;
        bool dirty;
    };
    // Positions refer to the text as the earlier steps left it. With edits at both ends, the b
    // goes in at saved.size() + 1 because the a has shifted everything by one; once the a is gone,
    // the b sits at saved.size(). In the deleted line, 15 units come back as 7 and 8, so the text
    // is clean only after the second piece.
    const struct {
        const char *name;
        QList<Step> steps;
    } cases[] = {
        {"typed and deleted again", {{middle, 0, "x", true}, {middle, 1, "", false}}},
        {"typed at the end and deleted", {{saved.size(), 0, "z", true}, {saved.size(), 1, "", false}}},
        {"typed at the start and deleted", {{0, 0, "#", true}, {0, 1, "", false}}},
        {"a word pasted over itself", {{middle - 3, 6, saved.mid(middle - 3, 6), false}}},
        {"a word replaced, then the saved word pasted back",
         {{middle - 3, 6, "abcdef", true}, {middle - 3, 6, saved.mid(middle - 3, 6), false}}},
        {"edits at both ends, then one undone, then the other",
         {{0, 0, "a", true}, {saved.size() + 1, 0, "b", true}, {0, 1, "", true}, {saved.size(), 1, "", false}}},
        {"a line deleted and typed back in two pieces",
         {{10, 15, "", true}, {10, 0, saved.mid(10, 7), true}, {17, 0, saved.mid(17, 8), false}}},
        {"the accent written decomposed", {{accent, 1, decomposed, false}}},
        {"the accent taken off", {{accent, 1, "e", true}, {accent, 1, precomposed, false}}},
        {"a combining accent typed after a letter", {{middle, 0, QString::fromUtf8("\xcc\x81"), true}, {middle, 1, "", false}}},
    };
    const QUrl file = QUrl::fromLocalFile("/p/x.py");
    for (const auto &c : cases) {
        QuelboDocumentDirtyTracker tracker;
        tracker.recordPersistedContents(saved, file);
        ReportingEditor editor{saved};
        // The first report has no known ends to start from.
        EXPECT_FALSE(tracker.isDirty(editor.text, file, editor.edit(0, 0, "")));
        int index = 0;
        for (const Step &step : c.steps) {
            // The edit is a statement of its own, so editor.text already holds the result when
            // isDirty reads it together with the report.
            const QuelboDocumentTextChange change = editor.edit(step.position, step.removed, step.inserted);
            EXPECT_EQ(tracker.isDirty(editor.text, file, change), step.dirty) << c.name << ", step " << index;
            // This tracker has seen no reports and has only the text to go by. If it disagrees as
            // well, the table is wrong and not the handling of reports.
            QuelboDocumentDirtyTracker whole;
            whole.recordPersistedContents(saved, file);
            EXPECT_EQ(whole.isDirty(editor.text, file), step.dirty) << c.name << ", step " << index << " compared whole";
            ++index;
        }
    }
}

TEST(DirtyTrackerTest, AReportThatDoesNotFollowOnIsComparedWhole)
{
    const QUrl file = QUrl::fromLocalFile("/p/x.py");
    const QString saved = QString("line\n").repeated(200);
    QuelboDocumentDirtyTracker tracker;
    tracker.recordPersistedContents(saved, file);
    ReportingEditor editor{saved};
    EXPECT_FALSE(tracker.isDirty(editor.text, file, editor.edit(0, 0, "")));

    // An edit the tracker never heard of, then a report of the last
    // character deleted: the length is the saved one again, but the middle
    // edit is still found.
    editor.edit(100, 0, "x");
    // The text has 1001 units after the unseen insertion and 1000 after this deletion. The report
    // starts from revision 1002 while the tracker last saw 1001, and that gap shows that an edit
    // was missed.
    const QuelboDocumentTextChange late = editor.edit(editor.text.size() - 1, 1, "");
    EXPECT_TRUE(tracker.isDirty(editor.text, file, late));

    // The editor starts over (a new revision chain): compared whole, clean.
    editor = ReportingEditor{saved, editor.revision + 1};
    tracker.recordPersistedContents(saved, file);
    EXPECT_FALSE(tracker.isDirty(editor.text, file, editor.edit(0, 0, "")));
    // A new saved text of the same length: what was known of the old one no longer holds.
    tracker.recordPersistedContents(QString("LINE\n").repeated(200), file);
    // This report does follow on from the one before, so the revisions give no hint. What was
    // known has to go when the new saved text is recorded.
    EXPECT_TRUE(tracker.isDirty(editor.text, file, editor.edit(editor.text.size(), 0, "")));
    tracker.recordPersistedContents(editor.text, file); // saved as it is
    EXPECT_FALSE(tracker.isDirty(editor.text, file, editor.edit(0, 0, "")));
    EXPECT_TRUE(tracker.isDirty(editor.text, file, editor.edit(3, 0, "!")));
    EXPECT_FALSE(tracker.isDirty(editor.text, file, editor.edit(3, 1, "")));

    // An editor that reports no positions (the web editor) is compared whole.
    EXPECT_TRUE(tracker.isDirty(editor.text + "?", file, std::nullopt));
    EXPECT_FALSE(tracker.isDirty(editor.text, file, std::nullopt));
}

TEST(DirtyTrackerTest, RandomEditsAgreeWithAWholeComparison)
{
    // Short texts over a small alphabet, so edits often restore the saved
    // text, with accents both precomposed and decomposed.
    const QStringList pieces = {"a", "b", "\n", "e", QString::fromUtf8("\xc3\xa9"), QString::fromUtf8("\xcc\x81"), "ab"};
    const QString saved = "abe\nab" + QString::fromUtf8("\xc3\xa9") + "\nba" + QString::fromUtf8("e\xcc\x81") + "b\na";
    const QUrl file = QUrl::fromLocalFile("/p/r.py");
    QuelboDocumentDirtyTracker tracker;
    tracker.recordPersistedContents(saved, file);
    ReportingEditor editor{saved};
    quint32 seed = 12345;
    // A linear congruential generator that relies on quint32 wrapping at 2^32. The upper 16 bits
    // are used because the low ones repeat after short periods. The first call has bound 16, for
    // the 15 units of text, and gives 54236 % 16 = 12, just behind the decomposed é. The bound
    // must not be zero.
    auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    int clean = 0;
    std::optional<std::tuple<qsizetype, QString, qsizetype>> last; // position, removed text, inserted length
    for (int step = 0; step < 20000; ++step) {
        QuelboDocumentTextChange change;
        if (last && next(3) == 0) {
            // Undo the last edit, as an edit of its own.
            const auto [position, removedText, insertedLength] = *last;
            change = editor.edit(position, insertedLength, removedText);
            // The position holds only for the text right after that edit, so the same edit must
            // not be undone twice.
            last.reset();
        } else {
            // One more than the length, so an edit can fall at the very end and an empty text
            // still gives a bound of 1.
            const qsizetype position = next(quint32(editor.text.size() + 1));
            // Takes up to two units but stops at the end of the text. This may part a combining
            // accent from its letter.
            const qsizetype removed = std::min<qsizetype>(next(3), editor.text.size() - position);
            const QString inserted = next(3) == 0 ? QString() : pieces[next(quint32(pieces.size()))];
            last = std::tuple(position, editor.text.mid(position, removed), inserted.size());
            change = editor.edit(position, removed, inserted);
        }
        // The expected answer is worked out without the tracker, from both whole texts in composed
        // form.
        const bool expected = editor.text.normalized(QString::NormalizationForm_C) != saved.normalized(QString::NormalizationForm_C);
        ASSERT_EQ(tracker.isDirty(editor.text, file, change), expected) << "step " << step;
        clean += expected ? 0 : 1;
        // Now and then the editor starts over from the saved text.
        if (step % 64 == 63) {
            // The skipped revision makes the next report one that does not follow on, which
            // happens 312 times in the run. The remembered edit belongs to the abandoned text and
            // is dropped with it.
            editor = ReportingEditor{saved, editor.revision + 1};
            last.reset();
        }
    }
    // Without a single clean step, the loop would have tested the dirty answer alone.
    EXPECT_GT(clean, 0) << "the sequence never came back to the saved text";
}

TEST(SaveSnapshotTest, MatchesOnlyTheSameFileAndGeneration)
{
    // File and generation must both match, the file by its standardized path and the generation by
    // value. A document without a file matches nothing here, even at generation 7.
    const QuelboDocumentSaveSnapshot snapshot{QUrl::fromLocalFile("/p/x.py"), 7};
    EXPECT_TRUE(snapshot.matches(QUrl::fromLocalFile("/p/q/../x.py"), 7));
    EXPECT_FALSE(snapshot.matches(QUrl::fromLocalFile("/p/x.py"), 8)) << "typed after the save started";
    EXPECT_FALSE(snapshot.matches(QUrl::fromLocalFile("/p/other.py"), 7));
    EXPECT_FALSE(snapshot.matches(std::nullopt, 7));
}

} // namespace
