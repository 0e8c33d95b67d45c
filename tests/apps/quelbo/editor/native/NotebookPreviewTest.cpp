// Notebook records and the preview over real files.
#include "apps/quelbo/editor/native/QuelboNotebookPreviewView.h"

#include "support/TempHome.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// Checks how notebook JSON decodes into cells and outputs, and how the preview view shows, reloads
// and lazily builds those cells from a real file on disk. The decoding tests hand bytes straight
// to fromJson, while the preview tests write a file first and then open a view on its path.
// Loading finishes through the event loop, so each preview test waits for the shown state before
// it looks at labels or caches. For reloads, loadCount is read before the new save and the test
// then waits for it to rise; reading it afterwards could miss the reload.
QByteArray pngBase64Lines()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray base64 = bytes.toBase64();
    // Split over several lines as notebooks store long values.
    return base64.left(20) + "\n" + base64.mid(20, 20) + "\r\n" + base64.mid(40);
}

const QByteArray sample = R"nb({
 "nbformat": 4, "nbformat_minor": 5, "metadata": {},
 "cells": [
  {"cell_type": "markdown", "source": ["# Title\n", "Some *text*"], "metadata": {}},
  {"cell_type": "code", "execution_count": null, "source": "x = 1", "outputs": []},
  {"cell_type": "code", "execution_count": 12, "source": ["print(x)\n", "raise ValueError('no')"],
   "outputs": [
    {"output_type": "stream", "name": "stdout", "text": ["1\n"]},
    {"output_type": "error", "ename": "ValueError", "evalue": "no",
     "traceback": ["\u001b[0;31mTraceback\u001b[0m", "ValueError: no"]},
    {"output_type": "error", "ename": "KeyError"},
    {"output_type": "display_data", "data": {"image/png": "PNG", "text/plain": ["<Figure>"]}},
    {"output_type": "execute_result", "data": {"application/json": {"a": 1}, "text/plain": "{'a': 1}"}},
    {"output_type": "stream", "name": "stderr", "text": ""}
   ]},
  {"cell_type": "raw", "source": "raw text"}
 ]
})nb";

QByteArray sampleWithImage()
{
    QByteArray bytes = sample;
    QByteArray escaped = pngBase64Lines();
    // A JSON string may not hold raw line breaks, so they are written as two-character escapes;
    // after parsing, the decoder meets the real breaks again.
    escaped.replace("\r", "\\r").replace("\n", "\\n");
    // The quotes belong to the search text, so the "image/png" key is left alone.
    bytes.replace("\"PNG\"", "\"" + escaped + "\"");
    return bytes;
}

TEST(NotebookDocumentTest, DecodesSourcesCountsOutputsAndRichData)
{
    const auto document = QuelboNotebookDocument::fromJson(sampleWithImage());
    ASSERT_TRUE(document) << qPrintable(document.error());
    ASSERT_EQ(document->cells.size(), 4);
    EXPECT_EQ(document->notebookFormat, 4);
    // Source pieces are joined with nothing between them, as each carries its own line break.
    // Traceback entries carry none and are joined with one, as checked below.
    EXPECT_EQ(document->cells[0].source.text, QStringLiteral("# Title\nSome *text*"));
    EXPECT_FALSE(document->cells[1].executionCount);
    EXPECT_EQ(document->cells[2].executionCount, 12);
    const auto &outputs = *document->cells[2].outputs;
    EXPECT_EQ(outputs[0].displayText(), QStringLiteral("1\n"));
    EXPECT_EQ(outputs[1].displayText(), QStringLiteral("\u001b[0;31mTraceback\u001b[0m\nValueError: no"));
    // With neither traceback nor evalue, the error's name stands alone, without a trailing colon.
    EXPECT_EQ(outputs[2].displayText(), QStringLiteral("KeyError"));
    // Plain text is the display text even though the same output also holds an image.
    EXPECT_EQ(outputs[3].displayText(), QStringLiteral("<Figure>"));
    // The 4 by 3 size proves that the base64 decoded whole despite the LF and CR LF inside it.
    const auto image = QuelboNotebookPreviewView::decodeImage(outputs[3]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(4, 3));
    // A JSON object under "data" is kept as its JSON text, not a failure.
    EXPECT_TRUE(outputs[4].data->value(QStringLiteral("application/json")).text.contains(QStringLiteral("\"a\": 1")));
    // An empty stream gives no display text at all rather than an empty string.
    EXPECT_FALSE(outputs[5].displayText());
    EXPECT_EQ(document->cells[3].cellType, QStringLiteral("raw"));
}

TEST(NotebookDocumentTest, MissingOrMistypedKeysFailTheNotebook)
{
    // In turn: no cells, no nbformat, a cell without cell_type, a number as source, and bytes that
    // are not JSON. One bad cell fails the whole notebook.
    for (const QByteArray &bad : {QByteArray(R"({"nbformat": 4})"), QByteArray(R"({"cells": []})"),
                                  QByteArray(R"({"nbformat": 4, "cells": [{"source": "x"}]})"),
                                  QByteArray(R"({"nbformat": 4, "cells": [{"cell_type": "code", "source": 3}]})"),
                                  QByteArray("not json")}) {
        EXPECT_FALSE(QuelboNotebookDocument::fromJson(bad)) << bad.constData();
    }
    // An unfamiliar format number is accepted, and so is an empty cell list.
    EXPECT_TRUE(QuelboNotebookDocument::fromJson(R"({"nbformat": 99, "cells": []})"));
}

class NotebookPreviewTest : public TempHomeTest {
protected:
    QString path() const { return home.path() + QStringLiteral("/n.ipynb"); }
    // Opening for writing truncates, so each call replaces the whole notebook. The file closes on
    // return, which puts the bytes on disk before a view reads them.
    void write(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Saved again by someone else: new bytes and a later modification time
    // (the clock need not have moved on since the last save), into the
    // notebook or into a file that then replaces it.
    void writeLater(const QByteArray &bytes, const QString &into = {}) const
    {
        // Read before the file is opened, because truncating it would already change the time. It
        // is the notebook's time even when the bytes go into another file, so a replacement is
        // later than what it replaces.
        const QDateTime before = QFileInfo(path()).lastModified();
        QFile file(into.isEmpty() ? path() : into);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Bytes still buffered would be written after the time is set and would move it again.
        file.flush();
        // If the last save was stamped 12:00:07 and the clock says 12:00:06, the new stamp is
        // 12:00:09.
        ASSERT_TRUE(file.setFileTime(std::max(before, QDateTime::currentDateTime()).addSecs(2), QFileDevice::FileModificationTime));
    }
    QuelboChromeColors ink = QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight));
};

TEST_F(NotebookPreviewTest, TheSizeCapIsExactly20MiB)
{
    QByteArray exact = R"({"nbformat": 4, "cells": []})";
    // Trailing spaces are valid JSON, so padding the 28-byte notebook up to the limit leaves it
    // readable; one more space then fails on size alone.
    exact.append(QByteArray(QuelboNotebookLoading::maximumBytes - exact.size(), ' '));
    write(exact);
    EXPECT_TRUE(QuelboNotebookLoading::readNotebook(path()));
    write(exact + " ");
    const auto tooLarge = QuelboNotebookLoading::readNotebook(path());
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error(), QStringLiteral("Notebook preview is limited to files of 20 MB or less."));
}

TEST_F(NotebookPreviewTest, ShowsCellsAndReloadsWhenTheFileChanges)
{
    write(sampleWithImage());
    QuelboNotebookPreviewView view(QUrl::fromLocalFile(path()), ink);
    view.resize(900, 700);
    view.show();
    QTRY_COMPARE(view.state(), QuelboNotebookPreviewView::State::shown);
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("[ ]")));
    EXPECT_TRUE(texts.contains(QStringLiteral("[12]")));
    EXPECT_TRUE(texts.contains(QStringLiteral("raw text")));
    EXPECT_TRUE(texts.contains(QStringLiteral("nbformat 4")));
    EXPECT_EQ(view.renderCache().images.size(), 1);

    // Saved elsewhere: read again without passing through loading.
    const int loads = view.loadCount();
    writeLater(R"({"nbformat": 4, "cells": [{"cell_type": "code", "execution_count": 3, "source": "y = 2"}]})");
    QTRY_VERIFY_WITH_TIMEOUT(view.loadCount() > loads, 5000);
    ASSERT_TRUE(view.document());
    EXPECT_EQ(view.document()->cells.size(), 1);
    // Images of the earlier notebook must leave the cache once no cell shows them.
    EXPECT_TRUE(view.renderCache().images.isEmpty());

    QFile::remove(path());
    QTRY_COMPARE_WITH_TIMEOUT(view.state(), QuelboNotebookPreviewView::State::failed, 5000);
    EXPECT_TRUE(view.errorMessage()->contains(QStringLiteral("n.ipynb")));
}

// An open preview waits for the file system's notice of a change: nothing
// runs while the notebook stays as it is. A save that writes a new file and
// renames it over the old one (as editors and Jupyter do) is seen each time.
TEST_F(NotebookPreviewTest, ReadsAgainAtEachSaveThatReplacesTheFileAndRunsNothingMeanwhile)
{
    write(sampleWithImage());
    QuelboNotebookPreviewView view(QUrl::fromLocalFile(path()), ink);
    view.resize(900, 700);
    view.show();
    QTRY_COMPARE(view.state(), QuelboNotebookPreviewView::State::shown);
    for (const QTimer *timer : view.findChildren<QTimer *>())
        EXPECT_FALSE(timer->isActive()) << "no timer runs while the file stays as it is";

    const auto replace = [this](const QByteArray &bytes) {
        const QString fresh = path() + QStringLiteral(".saving");
        writeLater(bytes, fresh);
        // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses
        // to.
        ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path()).constData()), 0);
    };
    // Two rounds matter: a watch that ended with the replaced file would pass the first and time
    // out in the second.
    for (const int cells : {1, 2}) {
        SCOPED_TRACE(cells);
        const int loads = view.loadCount();
        QByteArray notebook = R"({"nbformat": 4, "cells": [)";
        for (int cell = 0; cell < cells; ++cell)
            notebook += QByteArray(cell ? "," : "") + R"({"cell_type": "code", "source": "y = 2"})";
        replace(notebook + "]}");
        QTRY_VERIFY_WITH_TIMEOUT(view.loadCount() > loads && view.document() && view.document()->cells.size() == cells, 5000);
    }
}

TEST_F(NotebookPreviewTest, CellsAreMadeAsScrollingComesNearThem)
{
    QJsonArray cells;
    for (int i = 0; i < 150; ++i)
        cells.append(QJsonObject{{"cell_type", "code"}, {"execution_count", i}, {"source", QStringLiteral("x = %1").arg(i)},
                                 {"outputs", QJsonArray{}}});
    write(QJsonDocument(QJsonObject{{"nbformat", 4}, {"cells", cells}}).toJson());
    QuelboNotebookPreviewView view(QUrl::fromLocalFile(path()), ink);
    view.resize(900, 700);
    view.show();
    QTRY_COMPARE(view.state(), QuelboNotebookPreviewView::State::shown);
    const int first = view.builtCellCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 150);

    auto *bar = view.findChild<QScrollArea *>()->verticalScrollBar();
    // Building cells makes the content taller, so the maximum moves and has to be read anew each
    // turn. The limit of 1000 turns ends the loop if building stalls.
    for (int i = 0; i < 1000 && view.builtCellCount() < 150; ++i) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(view.builtCellCount(), 150);
    QStringList prompts;
    for (const QLabel *label : view.findChildren<QLabel *>())
        prompts << label->text();
    EXPECT_TRUE(prompts.contains(QStringLiteral("[149]")));

    // A reload keeps the reader's place: the cells down to it are made again.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const int place = bar->value();
    const int loads = view.loadCount();
    cells.removeLast();
    writeLater(QJsonDocument(QJsonObject{{"nbformat", 4}, {"cells", cells}}).toJson());
    QTRY_VERIFY_WITH_TIMEOUT(view.loadCount() > loads, 5000);
    // Checked without waiting, so the cells must be rebuilt by the time loadCount rises.
    EXPECT_EQ(view.builtCellCount(), 149);
    // Half the old place leaves room for the removed cell and for layout still settling, yet a
    // view thrown back to the top would fail.
    QTRY_VERIFY(bar->value() > place / 2);
}

TEST_F(NotebookPreviewTest, CodeIsHighlightedPerAppearance)
{
    write(R"({"nbformat": 4, "cells": [{"cell_type": "code", "source": "def f(): return 'x'"}]})");
    QuelboNotebookPreviewView view(QUrl::fromLocalFile(path()), ink);
    QTRY_COMPARE(view.state(), QuelboNotebookPreviewView::State::shown);
    const QString dark = view.highlightedCode(QStringLiteral("def f(): return 'x'"), 0);
    EXPECT_TRUE(dark.contains(QStringLiteral("<span")));
    EXPECT_TRUE(dark.contains(QStringLiteral("&#x27;x&#x27;")) || dark.contains(QStringLiteral("'x'")));
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    // No highlightedCode call follows, so setColors itself must render the cell again; the dark
    // entry stays beside the light one.
    view.setColors(ink.inAppearance(light));
    EXPECT_EQ(view.renderCache().highlightedPython.size(), 2); // the light key is a new entry
}

} // namespace
