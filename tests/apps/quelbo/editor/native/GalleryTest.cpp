// Pictures of the native editor and the notebook preview in their states,
// light and dark, written only when QUELBO_GALLERY_DIR names a folder.
#include "CodeEditorFixture.h"

#include "apps/quelbo/editor/native/QuelboNotebookPreviewView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorFindBar.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Taken from a Fusion style of its own, not from QApplication::palette(): each loop below runs its
// dark pass first, so the light pass has to set a palette rather than rely on the current one.
QPalette lightPalette() { return QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette(); }

class GalleryTest : public NativeEditorTest {
protected:
    void SetUp() override
    {
        // Read before the base SetUp. GTEST_SKIP returns from this function, so without a folder
        // NativeEditorTest::SetUp is not reached and the test body does not run; GoogleTest still
        // calls TearDown.
        folder = qEnvironmentVariable("QUELBO_GALLERY_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "set QUELBO_GALLERY_DIR to write the pictures";
        NativeEditorTest::SetUp();
    }
    // Lets pending work settle, waits 80 ms more for late repaints, then renders the widget into
    // folder/name.png. A grab holds the widget and its children, not popups that are windows of
    // their own, so those pictures are composed by hand below. The folder has to exist already,
    // since saving creates no directories.
    void shoot(QWidget &widget, const QString &name)
    {
        settle();
        QTest::qWait(80);
        widget.grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }
    QString folder;
};

TEST_F(GalleryTest, EditorAndNotebookStates)
{
    write(QStringLiteral("test_shapes.py"), QByteArray(R"py(import math
from dataclasses import dataclass


@dataclass
class Circle:
    radius: float

    def area(self) -> float:
        # The area of the circle.
        return math.pi * self.radius ** 2


def test_area():
    circle = Circle(2.0)
    assert round(circle.area(), 2) == 12.57
    print("done", [1, 2, {3: 'x'}])
)py"));
    for (const bool dark : {true, false}) {
        if (dark)
            QuelboThemeManager::applyDarkAppearance();
        else
            QApplication::setPalette(lightPalette());
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        model = makeSession(); // each picture starts from a fresh window
        workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
        makeEditor();
        editor->resize(820, 440);
        select(QStringLiteral("test_shapes.py"));
        workspaceParts(*model).toolResults.setDiagnostics({{QStringLiteral("1"), file(QStringLiteral("test_shapes.py")), std::nullopt, 16,
                                                12, QStringLiteral("warning"), QStringLiteral("unused"), {}}});
        // Breakpoints outlive the window: the second picture has it already.
        if (!workspaceParts(*model).bookmarksModel.breakpointLines(url(QStringLiteral("test_shapes.py"))).contains(11))
            workspaceParts(*model).bookmarksModel.toggleBreakpoint(url(QStringLiteral("test_shapes.py")), 11);
        workspaceParts(*model).runModel.setDebugLocation(QuelboDebugLocation{url(QStringLiteral("test_shapes.py")), 16});
        workspaceParts(*model).toolResults.setShowCoverageInEditor(true);
        view().setFocus();
        // Two ranges of length 0 make two carets, one before "circle =" and one before "assert".
        view().applySelections({{view().text().indexOf(QStringLiteral("circle =")), 0},
                                {view().text().indexOf(QStringLiteral("assert")), 0}});
        shoot(*editor, QStringLiteral("editor") + suffix);

        // The completion list after one move: the entry is in the text.
        const QString original = view().text();
        // The text ends in a newline, so size - 1 is the place right after the print line. Return
        // opens a new line there, and "ci" becomes the word to complete.
        view().setSelectedRange({original.size() - 1, 0});
        QTest::keyClick(&view(), Qt::Key_Return);
        QTest::keyClicks(&view(), QStringLiteral("ci"));
        view().complete();
        // Without an open popup the completion picture is left out and the pass goes on.
        if (QWidget *list = QApplication::activePopupWidget()) {
            QTest::keyClick(list, Qt::Key_Down);
            settle();
            // The list is a window of its own: drawn where it stands, on a
            // picture tall enough to hold it.
            const QPoint at = editor->mapFromGlobal(list->mapToGlobal(QPoint(0, 0)));
            // The height grows with the list: in an editor 440 high, a list 200 high at y = 400
            // gives a picture of 600. The width stays the editor's.
            QImage picture(editor->width(), std::max(editor->height(), at.y() + list->height()), QImage::Format_ARGB32);
            // A new QImage has undefined pixels, and the strip beside a list that hangs below the
            // editor is never painted.
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.drawPixmap(0, 0, editor->grab());
            painter.drawPixmap(at, list->grab());
            // The painter has to let go of the image before it is saved.
            painter.end();
            picture.save(folder + QStringLiteral("/editor-completion") + suffix + QStringLiteral(".png"));
        }
        // The typing above may be several undo steps, so undo is repeated until the first text is
        // back. The check for available undo ends the loop if the steps run out before that.
        view().cancelCompletion();
        while (view().text() != original && view().document()->isUndoAvailable())
            view().undo();

        coordinator().toggleFold(6);
        view().setSelectedRange({view().text().indexOf(QStringLiteral("[1, 2")), 0});
        coordinator().performEditorCommand(QStringLiteral("replace"));
        editor->findBar()->searchField()->setText(QStringLiteral("circle"));
        shoot(*editor, QStringLiteral("editor-folded-find") + suffix);
        // The editor goes before the session it was made on, so it does not outlive its model when
        // the next pass assigns a new one.
        editor.reset();
        model.reset();
    }

    // The sources come in both shapes, a list of lines and a single string. In the raw literal
    // each \n stays a JSON escape instead of breaking a string in two.
    write(QStringLiteral("n.ipynb"), R"nb({"nbformat": 4, "cells": [
 {"cell_type": "markdown", "source": ["# Shapes\n", "A notebook with **one** code cell and a raw cell."]},
 {"cell_type": "code", "execution_count": 3, "source": ["import math\n", "print(math.pi)\n", "1 / 0"],
  "outputs": [{"output_type": "stream", "name": "stdout", "text": "3.141592653589793\n"},
              {"output_type": "error", "ename": "ZeroDivisionError", "evalue": "division by zero",
               "traceback": ["ZeroDivisionError: division by zero"]}]},
 {"cell_type": "raw", "source": "raw cell text"}]})nb");
    for (const bool dark : {true, false}) {
        QApplication::setPalette(dark ? QApplication::palette() : lightPalette());
        if (dark)
            QuelboThemeManager::applyDarkAppearance();
        // Built after the palette is set, because the colours are computed here from the palettes
        // as they are now.
        QuelboNotebookPreviewView preview(url(QStringLiteral("n.ipynb")),
                                         QuelboChromeColors::make(QuelboThemeManager::shared().palette(), QApplication::palette()));
        preview.resize(820, 520);
        preview.show();
        // A picture taken before this state is reached would not show the finished notebook.
        QTRY_COMPARE(preview.state(), QuelboNotebookPreviewView::State::shown);
        shoot(preview, QStringLiteral("notebook") + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
    // No such file was written, so loading has to fail. One picture is taken, with the application
    // palette the light pass left.
    QuelboNotebookPreviewView failed(url(QStringLiteral("missing.ipynb")), QuelboChromeColors::fromPalette(QuelboThemeManager::shared().palette()));
    failed.resize(620, 360);
    failed.show();
    QTRY_COMPARE(failed.state(), QuelboNotebookPreviewView::State::failed);
    shoot(failed, QStringLiteral("notebook-failed"));
}

// Quick Documentation in a module too large for the language server: the
// reason beside the caret.
TEST_F(GalleryTest, LanguageRequestRefusedForALargeModule)
{
    QByteArray table = "# Generated: one reading a line.\nREADINGS = [\n";
    // Grows the table just past 3 MiB. The row for i = 1203 reads ("station-206", 0.3), from 1203
    // % 997 = 206 and 1203 % 400 / 10.0 = 0.3.
    for (int i = 0; table.size() <= 3 * 1024 * 1024; ++i)
        table += "    (\"station-" + QByteArray::number(i % 997) + "\", " + QByteArray::number(i % 400 / 10.0) + "),\n";
    table += "]\n";
    write(QStringLiteral("readings_table.py"), table);
    for (const bool dark : {true, false}) {
        if (dark)
            QuelboThemeManager::applyDarkAppearance();
        else
            QApplication::setPalette(lightPalette());
        model = makeSession();
        workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
        makeEditor();
        editor->resize(820, 440);
        select(QStringLiteral("readings_table.py"));
        // Characters in the view can be compared with bytes in the table because the table is
        // plain ASCII.
        QTRY_VERIFY_WITH_TIMEOUT(!coordinator().isLoading && view().text().size() == table.size(), 60000);
        view().setFocus();
        // The search minds case, so "reading" in the first line does not match. Adding 4 puts the
        // caret inside the name, after "READ".
        view().setSelectedRange({view().text().indexOf(QStringLiteral("READINGS")) + 4, 0});
        coordinator().performEditorCommand(QStringLiteral("projectQuickDocumentation"));
        QTRY_VERIFY(coordinator().languagePopup && coordinator().languagePopup->isVisible());
        settle();
        QWidget *notice = coordinator().languagePopup;
        const QPoint at = editor->mapFromGlobal(notice->mapToGlobal(QPoint(0, 0)));
        // Needs no fill, unlike the completion picture: the editor's grab covers the whole image.
        // A part of the notice beyond the editor would be cut off.
        QImage picture(editor->size(), QImage::Format_ARGB32);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, editor->grab());
        painter.drawPixmap(at, notice->grab());
        painter.end();
        picture.save(folder + QStringLiteral("/editor-language-too-large") + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"))
                     + QStringLiteral(".png"));
        editor.reset();
        model.reset();
    }
}

} // namespace
