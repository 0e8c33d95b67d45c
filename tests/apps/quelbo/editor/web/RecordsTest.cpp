// Payload records, the mode catalogue, appearance and key routing: pure rules.
#include "apps/quelbo/editor/web/QuelboAceDocumentPayload.h"
#include "apps/quelbo/workspace/model/QuelboEditorCaretStatus.h"
#include "apps/quelbo/editor/web/QuelboAceDiagnosticsPayload.h"
#include "apps/quelbo/editor/web/QuelboAceCompletionsPayload.h"
#include "apps/quelbo/editor/web/QuelboAceLanguageFeaturesPayload.h"
#include "apps/quelbo/editor/web/QuelboAceModeCatalog.h"
#include "apps/quelbo/editor/web/QuelboPreviewContent.h"
#include "apps/quelbo/editor/web/QuelboACEAppearance.h"
#include "apps/quelbo/editor/web/QuelboACEKeyRoutingWebView.h"
#include "apps/quelbo/editor/web/QuelboACEPageText.h"
#include "apps/quelbo/foundation/QuelboJsonText.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "libs/platform/QuelboResources.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parses a JSON literal for the tests below. Text that does not parse gives a null document, whose
// object() is an empty QJsonObject, so a typo in a literal looks like missing keys. Keep the
// literals of rejected cases well formed, or they are rejected for the wrong reason.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }

TEST(ACERecords, ContentModelKindsAndIdentifiers)
{
    // The kind follows the file's extension. Here .scss and .js keep a kind of their own, while
    // upper-case .HTML, a name with no extension and .py all come out as txt.
    const struct {
        const char *path;
        const char *kind;
    } cases[] = {{"/p/notes.HTML", "txt"}, {"/p/style.scss", "scss"}, {"/p/Makefile", "txt"}, {"/p/app.js", "js"}, {"/p/a.py", "txt"}};
    for (const auto &c : cases) {
        const auto model = QuelboAceDocumentPayload::forFile(QUrl::fromLocalFile(c.path), "x");
        EXPECT_EQ(model.fileType.rawValue(), c.kind) << c.path;
        EXPECT_EQ(model.path, c.path);
    }
    const QUrl url = QUrl::fromLocalFile("/p/Main.py");
    // The id comes from the URL and not from the contents: "a" and "b" under one URL share an id,
    // so editing a file does not make it a new document. The next check shows that letter case
    // counts, as Main.py and main.py are two documents.
    EXPECT_EQ(QuelboAceDocumentPayload::forFile(url, "a").id, QuelboAceDocumentPayload::forFile(url, "b").id);
    EXPECT_NE(QuelboAceDocumentPayload::forFile(url, "a").id, QuelboAceDocumentPayload::forFile(QUrl::fromLocalFile("/p/main.py"), "a").id);
    // The id is the Base64 form of the URL text, so it can be decoded back to the full file URL.
    EXPECT_EQ(QByteArray::fromBase64(QuelboAceDocumentPayload::forFile(url, "a").id.toLatin1()), "file:///p/Main.py");

    // With no URL to derive an id from, a default-built model makes one up. 36 characters is a
    // UUID without braces: 32 hex digits and 4 hyphens. With braces it would be 38.
    const QuelboAceDocumentPayload fresh;
    EXPECT_EQ(fresh.id.size(), 36) << "a fresh model holds a UUID";
    EXPECT_EQ(fresh.fileType.rawValue(), "txt");
    // A missing file_type is a failure, although a default-built model starts as txt: decoding
    // does not fall back to that default.
    EXPECT_FALSE(QuelboAceDocumentPayload::fromJson(object(R"({"id":"a","path":"b","contents":"c"})")).has_value());
    // forFile() turns a .py path into txt, but decoding does no such mapping. "py" is not an
    // accepted kind, so the whole record is refused.
    EXPECT_FALSE(QuelboAceDocumentPayload::fromJson(object(R"({"id":"a","path":"b","contents":"c","file_type":"py"})")).has_value());
    // An unknown key such as "x" is ignored, so a sender may add keys without breaking the
    // decoder.
    const auto decoded = QuelboAceDocumentPayload::fromJson(object(R"({"id":"a","path":"b","contents":"c","file_type":"css","x":1})"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->fileType.rawValue(), "css");
}

TEST(ACERecords, EditorStatusNeedsEveryKeyWithItsType)
{
    // The first row is a complete status and each later row changes one thing in it. An extra key
    // is tolerated. A fraction (3.5), a number in place of a bool (1), a missing tabSize and a
    // number sent as text ("3") each reject the whole status: nothing is rounded, converted or
    // filled in.
    const struct {
        const char *json;
        bool accepted;
    } cases[] = {
        {R"({"line":3,"column":4,"lineEnding":"LF","usesSpaces":true,"tabSize":4})", true},
        {R"({"line":3,"column":4,"lineEnding":"LF","usesSpaces":true,"tabSize":4,"extra":"x"})", true},
        {R"({"line":3.5,"column":4,"lineEnding":"LF","usesSpaces":true,"tabSize":4})", false},
        {R"({"line":3,"column":4,"lineEnding":"LF","usesSpaces":1,"tabSize":4})", false},
        {R"({"line":3,"column":4,"lineEnding":"LF","usesSpaces":true})", false},
        {R"({"line":"3","column":4,"lineEnding":"LF","usesSpaces":true,"tabSize":4})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuelboEditorCaretStatus::fromJson(object(c.json)).has_value(), c.accepted) << c.json;
}

TEST(ACERecords, PayloadsWriteOnlyPresentOptionals)
{
    QuelboProjectDiagnostic diagnostic;
    diagnostic.id = "d1";
    diagnostic.filePath = "/p/a.py";
    diagnostic.line = 2;
    diagnostic.column = 1;
    diagnostic.severity = "error";
    diagnostic.message = "bad";
    const QJsonObject diagnostics = QuelboAceDiagnosticsPayload{{diagnostic}}.toJson();
    // Six fields were set above, and six keys come out. A field left unset must be absent from the
    // object, not written as null, or this count grows.
    EXPECT_EQ(diagnostics.value("diagnostics").toArray().at(0).toObject().keys().size(), 6);

    const QuelboAceCompletionsPayload empty{"r1", {}};
    // An empty list is still written as [], unlike an unset optional. The keys stand in
    // alphabetical order because QJsonObject sorts them, so "completions" precedes "requestID"
    // whatever the order in which toJson() inserts them.
    EXPECT_EQ(QJsonDocument(empty.toJson()).toJson(QJsonDocument::Compact), R"({"completions":[],"requestID":"r1"})");
    QuelboHelperWire::LanguageCompletion label;
    label.label = "print";
    const QJsonObject one = QuelboAceCompletionsPayload{"r2", {label}}.toJson();
    // With just the label set, the entry holds that one key; the completion's other fields leave
    // no trace.
    EXPECT_EQ(one.value("completions").toArray().at(0).toObject().keys(), QStringList{"label"});

    const QuelboPreviewContent bucket;
    // A default-built preview content has nothing to write, so it gives an empty object. Reading
    // is as lenient: file_ext alone is enough for fromJson().
    EXPECT_TRUE(bucket.toJson().isEmpty());
    EXPECT_EQ(QuelboPreviewContent::fromJson(object(R"({"file_ext":"md"})")).fileExt, "md");

    const QuelboAceLanguageFeaturesPayload payload{true, "/usr/bin/python3", false, {"alpha"}};
    const auto pretty = prettyJsonText(payload);
    // prettyJsonText() returns an optional, so it is asserted before the checks below dereference
    // it.
    ASSERT_TRUE(pretty.has_value());
    EXPECT_TRUE(pretty->contains('\n')) << "indented, multi-line JSON";
    // description() must give the very same text as prettyJsonText(), so a change in the
    // indentation of one has to reach the other.
    EXPECT_EQ(description(payload), *pretty);
}

TEST(ACERecords, IntelligenceWithoutTheHelperNamesTheBundledPython)
{
    // A custom interpreter is chosen but the Helper is away. The payload then names the bundled
    // Python in place of the custom path.
    QuelboProjectSnapshot snapshot;
    snapshot.projectPath = "/p";
    snapshot.interpreterMode = QuelboInterpreterMode::custom;
    snapshot.interpreterPath = "/opt/python/bin/python3";
    snapshot.helperAvailable = false;
    snapshot.languageCompletionWords = {"np"};
    const auto payload = QuelboAceLanguageFeaturesPayload::fromSnapshot(snapshot, true, false);
    EXPECT_EQ(payload.interpreterPath, "Bundled Python 3.11");
    EXPECT_FALSE(payload.pyrightReady) << "a custom interpreter needs the Helper";
    // The completion words are passed on even with the Helper away; they do not depend on it.
    EXPECT_EQ(payload.completionWords, QStringList{"np"});
    // Just this flag changes between the two payloads, so the switch from the bundled name to
    // /opt/python/bin/python3 is due to the Helper alone.
    snapshot.helperAvailable = true;
    EXPECT_EQ(QuelboAceLanguageFeaturesPayload::fromSnapshot(snapshot, true, false).interpreterPath, "/opt/python/bin/python3");
}

TEST(ACEModeCatalogue, ParseTable)
{
    QTemporaryDir folder;
    // Writes one catalogue into the folder and loads it. It returns the catalogue together with
    // the outcome, so the table can also check what a failed load leaves behind.
    auto load = [&](const QByteArray &json) {
        // loadModes() is handed the folder and finds the file in it by this name. Truncate matters
        // because the file is reused: without it, the tail of a longer earlier case could follow a
        // shorter one.
        QFile file(folder.filePath("ace_mode.json"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(json);
        // Closing flushes the buffered bytes. Loading before that could read an empty or partial
        // file.
        file.close();
        // A new catalogue for each call keeps the extensions and modes of one case out of the
        // next.
        QuelboAceModeCatalog backend;
        auto result = backend.loadModes(QUrl::fromLocalFile(folder.path()));
        return std::pair{result.has_value(), backend};
    };
    // The extensions text is split at "|". A leading caret gives two entries, so "^Dockerfile"
    // adds itself and "Dockerfile", but the caret inside "a^b" stays as it is. An empty part is
    // kept: "x||y" gives x, the empty string and y. Case is kept too, so "c|C" gives two entries,
    // and the "c" of a second mode adds nothing to the set while the mode itself still counts. A
    // missing or wrongly typed caption fails the whole load.
    const struct {
        const char *json;
        bool ok;
        QSet<QString> extensions;
        int modes;
    } cases[] = {
        {"[]", true, {}, 0},
        {R"([{"name":"py","caption":"Python","mode":"ace/mode/python","extensions":"py|pyw"}])", true, {"py", "pyw"}, 1},
        {R"([{"name":"d","caption":"Docker","mode":"m","extensions":"^Dockerfile"}])", true, {"^Dockerfile", "Dockerfile"}, 1},
        {R"([{"name":"a","caption":"A","mode":"m","extensions":"a^b"}])", true, {"a^b"}, 1},
        {R"([{"name":"e","caption":"E","mode":"m","extensions":"x||y"}])", true, {"x", "", "y"}, 1},
        {R"([{"name":"a","caption":"A","mode":"m","extensions":"c|C"},{"name":"b","caption":"B","mode":"m","extensions":"c"}])",
         true, {"c", "C"}, 2},
        {R"([{"name":"a","mode":"m","extensions":"c"}])", false, {}, 0},
        {R"([{"name":"a","caption":1,"mode":"m","extensions":"c"}])", false, {}, 0},
        {R"({"name":"a"})", false, {}, 0},
        {"not json", false, {}, 0},
    };
    for (const auto &c : cases) {
        const auto [ok, backend] = load(c.json);
        EXPECT_EQ(ok, c.ok) << c.json;
        // For the failing rows this expects an empty set, and the next check no modes, so a failed
        // load must not leave a half-filled catalogue.
        EXPECT_EQ(backend.supportedExtension, c.extensions) << c.json;
        EXPECT_EQ(backend.modes.size(), c.modes) << c.json;
    }
    QuelboAceModeCatalog unset;
    EXPECT_TRUE(unset.loadModes(std::nullopt).has_value()) << "no folder: nothing to do";
    // No folder at all counts as success, but a folder that is named and does not exist is an
    // error.
    EXPECT_FALSE(unset.loadModes(QUrl::fromLocalFile(folder.filePath("nowhere"))).has_value());
}

TEST(ACEModeCatalogue, TheShippedCatalogueComesFromTheEditorsModeList)
{
    QuelboAceModeCatalog backend;
    // Asserted, because the checks below would say nothing about a catalogue that did not load.
    ASSERT_TRUE(backend.loadModes(QUrl::fromLocalFile(QuelboResources::path("ace"))).has_value());
    // A lower bound and not an exact number, so modes can be added to the shipped list without
    // touching this test.
    EXPECT_GT(backend.modes.size(), 100);
    EXPECT_TRUE(backend.supportedExtension.contains("py"));
    // Both forms must be there, which shows that the caret rule from the table above also holds
    // for the shipped data.
    EXPECT_TRUE(backend.supportedExtension.contains("Dockerfile"));
    EXPECT_TRUE(backend.supportedExtension.contains("^Dockerfile"));
}

TEST(ACEAppearance, FontMetricsTable)
{
    // A size of 5 is raised to 8. The line heights fit the size times 1.62, rounded: 14 gives
    // 22.68, so 23, and 12 gives 19.44, so 19; a factor of 1.6 would give 22 for 14. Menlo is
    // replaced by DejaVu Sans Mono. Quotes already around a family are not doubled, and a family
    // that is empty or just quotes and spaces yields the fallback list with no leading comma.
    const struct {
        int size;
        const char *family;
        int expectedSize;
        int lineHeight;
        QString familyText;
    } cases[] = {
        {14, "Menlo", 14, 23, "\"DejaVu Sans Mono\", " + QuelboACEAppearance::fallbackFamilies()},
        {5, "Fira Code", 8, 13, "\"Fira Code\", " + QuelboACEAppearance::fallbackFamilies()},
        {12, "\"Fira Code\"", 12, 19, "\"Fira Code\", " + QuelboACEAppearance::fallbackFamilies()},
        {20, "", 20, 32, QuelboACEAppearance::fallbackFamilies()},
        {16, " \" \" ", 16, 26, QuelboACEAppearance::fallbackFamilies()},
    };
    for (const auto &c : cases) {
        QuelboEditorSettings settings;
        settings.fontSize = c.size;
        settings.fontFamily = c.family;
        const auto metrics = QuelboACEAppearance::fontMetrics(settings);
        EXPECT_EQ(metrics.size, c.expectedSize) << c.family;
        EXPECT_EQ(metrics.lineHeight, c.lineHeight) << c.family;
        EXPECT_EQ(metrics.familyText, c.familyText) << c.family;
    }
}

TEST(ACEAppearance, ThemeKeysAndOverlay)
{
    // The midnight overlay is dark: it belongs to the dark appearance only.
    const struct {
        QuelboAppTheme theme;
        bool dark;
        // The expected key is the theme's path plus "|overlay" or "|own". The same Ace theme
        // therefore gets a different key when the overlay comes or goes, as in the two midnight
        // rows.
        const char *key;
    } cases[] = {
        {QuelboAppTheme::midnight, true, "ace/theme/chrome|overlay"},
        {QuelboAppTheme::midnight, false, "ace/theme/chrome|own"},
        {QuelboAppTheme::pythonBlue, true, "ace/theme/chrome|own"},
        {QuelboAppTheme::obsidian, false, "ace/theme/chrome|own"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QuelboACEAppearance::themeKey("ace/theme/chrome", c.theme, c.dark), c.key);
        // Read from the expected key, so one column of the table drives three checks: the key,
        // whether the overlay CSS is empty, and whether the style sheet carries the overlay's
        // background colour.
        const bool overlay = QString::fromLatin1(c.key).endsWith("|overlay");
        EXPECT_EQ(QuelboACEAppearance::overlayThemeCSS(c.theme, c.dark).isEmpty(), !overlay) << c.key;
        EXPECT_EQ(QuelboACEAppearance::styleSheet(QuelboEditorSettings{}, c.theme, c.dark).contains("#171D1F"), overlay) << c.key;
    }
    const QString overlay = QuelboACEAppearance::overlayThemeCSS(QuelboAppTheme::midnight, true);
    // The widget editor's midnight colours, written as the page's CSS (the same bytes the page always had).
    EXPECT_EQ(overlay.toStdString(),
              "html, body, .ace_editor, .ace_scroller, .ace_content {\n"
              "    background: #171D1F !important;\n"
              "}\n"
              ".ace_gutter {\n"
              "    background: #131819 !important;\n"
              "    color: rgba(255, 255, 255, .30) !important;\n"
              "}\n"
              ".ace_gutter-active-line,\n"
              ".ace_marker-layer .ace_active-line {\n"
              "    background: rgba(255, 255, 255, .04) !important;\n"
              "}\n"
              ".ace_keyword,\n"
              ".ace_storage,\n"
              ".ace_meta.ace_tag {\n"
              "    color: #6FB6FF !important;\n"
              "}\n"
              ".ace_identifier,\n"
              ".ace_variable,\n"
              ".ace_support.ace_function,\n"
              ".ace_entity.ace_name.ace_function {\n"
              "    color: #E6EDF3 !important;\n"
              "}\n"
              ".ace_constant.ace_numeric {\n"
              "    color: #D9A441 !important;\n"
              "}\n"
              ".ace_comment {\n"
              "    color: rgba(255, 255, 255, .30) !important;\n"
              "}\n"
              ".ace_cursor {\n"
              "    color: #FABA33 !important;\n"
              "}");
    // Obsidian has no overlay even on a dark page, so the sheet starts directly with the line
    // break that separates the overlay from the common rules.
    const QString sheet = QuelboACEAppearance::styleSheet(QuelboEditorSettings{}, QuelboAppTheme::obsidian, true);
    EXPECT_TRUE(sheet.startsWith("\n.ace_editor {\n")) << "the sheet begins with a line break after the (empty) overlay";
    // 23px is the line height for the default font size of 14, the same pair as in the metrics
    // table.
    EXPECT_TRUE(sheet.contains(".ace_line,\n.ace_gutter-cell {\n    height: 23px !important;"));
    EXPECT_TRUE(sheet.contains("background: rgba(255, 255, 255, .22)")) << "light scrollbar thumbs on a dark page";
    EXPECT_TRUE(QuelboACEAppearance::styleSheet(QuelboEditorSettings{}, QuelboAppTheme::obsidian, false)
                    .contains("background: rgba(0, 0, 0, .22)"))
        << "dark scrollbar thumbs on a light page";

    QuelboEditorSettings shared;
    // settingsForPage() returns a changed copy. The argument must stay as it was, which the isDark
    // check on the shared object confirms.
    const QuelboEditorSettings copy = QuelboACEAppearance::settingsForPage(shared, true, "ace/theme/dracula");
    EXPECT_TRUE(copy.isDark);
    EXPECT_EQ(copy.themeCss, "ace/theme/dracula");
    EXPECT_FALSE(shared.isDark);
    // Parsing into a QJsonObject loses the order of the keys, so the loop can test only that they
    // are present. The names are compared letter for letter, odd endings included.
    const QJsonObject sent = QJsonDocument::fromJson(copy.toOrderedJson()).object();
    for (const char *key : {"gutter_visible", "auto_suggest_enabled", "fontSize", "fontFamily", "lineNumbersx", "autoSave", "links",
                            "showInvisibles", "is_dark", "keybinding_path", "theme_pref", "theme_css", "soft_wrapx",
                            "soft_wrap_custom_value", "appearancex"})
        EXPECT_TRUE(sent.contains(key)) << key;
    // The order is checked on the raw text. A plain QJsonObject would sort the keys and put
    // "appearancex" first, so toOrderedJson() has to write them in its own order.
    EXPECT_TRUE(copy.toOrderedJson().startsWith(R"({"gutter_visible":true,"auto_suggest_enabled":true,"fontSize":14,)"));
}

TEST(ACEKeyRouting, RouteTable)
{
    // Modifiers decide the route: Ctrl+D and Ctrl+Shift+D are offered to the menu, while adding
    // Alt to the latter sends it to the page. The keypad flag does not count, so F2 routes the
    // same with or without it. Ctrl+Alt with 1, 2 or 3 is held back, yet Ctrl+2 goes to the page.
    const struct {
        QKeyCombination key;
        QuelboACEKeyRoute route;
    } cases[] = {
        {Qt::CTRL | Qt::Key_D, QuelboACEKeyRoute::offerToMenu},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_D, QuelboACEKeyRoute::offerToMenu}, // Debug Current File on Linux
        {Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_D, QuelboACEKeyRoute::page},
        {QKeyCombination(Qt::Key_F2), QuelboACEKeyRoute::offerToMenu},
        {Qt::SHIFT | Qt::Key_F2, QuelboACEKeyRoute::offerToMenu},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_F2), QuelboACEKeyRoute::offerToMenu},
        {Qt::CTRL | Qt::ALT | Qt::Key_F, QuelboACEKeyRoute::offerToMenu},
        {Qt::CTRL | Qt::ALT | Qt::Key_1, QuelboACEKeyRoute::holdBack},
        {Qt::CTRL | Qt::ALT | Qt::Key_2, QuelboACEKeyRoute::holdBack},
        {Qt::CTRL | Qt::ALT | Qt::Key_3, QuelboACEKeyRoute::holdBack},
        {Qt::CTRL | Qt::Key_2, QuelboACEKeyRoute::page},
        {QKeyCombination(Qt::Key_A), QuelboACEKeyRoute::page},
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(QuelboACEKeyRoutingWebView::route(c.key)), int(c.route)) << QKeySequence(c.key).toString().toStdString();
    // These two sizes pin the key lists. Adding or removing a shortcut has to be matched here, and
    // usually by a row in the table above.
    EXPECT_EQ(QuelboACEKeyRoutingWebView::routedKeyEquivalents().size(), 7);
    EXPECT_EQ(QuelboACEKeyRoutingWebView::passThroughKeyEquivalents().size(), 3);
}

TEST(ACEPageText, StrictDecoding)
{
    // "w6k=" holds the bytes C3 A9, which are é in UTF-8. Reading them as Latin-1 would give two
    // characters.
    EXPECT_EQ(QuelboACEPageText::decodeBase64Text("w6k="), QString("é"));
    // Characters outside the Base64 alphabet make the decoding fail. Qt's default decoding would
    // skip them and return an empty text, which could pass for an empty document.
    EXPECT_FALSE(QuelboACEPageText::decodeBase64Text("***").has_value());
    EXPECT_FALSE(QuelboACEPageText::decodeBase64Text("/w==").has_value()) << "0xFF is not UTF-8";
    // The value is valid Base64 but stands under the wrong key, so there is no content. An invalid
    // QVariant, as in the next check, ends the same way.
    EXPECT_FALSE(QuelboACEPageText::contentFromReply(QVariant(QVariantMap{{"other", "w6k="}})).has_value());
    EXPECT_FALSE(QuelboACEPageText::contentFromReply(QVariant()).has_value());
    EXPECT_EQ(QuelboACEPageText::contentFromReply(QVariant(QVariantMap{{"content", "w6k="}})), QString("é"));
    // The location is text and not a number. It is not converted, and one bad field discards the
    // whole selection.
    EXPECT_FALSE(QuelboACEPageText::selectionFromReply(QVariant(QVariantMap{{"location", "1"}, {"length", 2}})).has_value());
}

} // namespace
