// Where the keyboard goes in a part of the window a command has shown.
#include "apps/quelbo/workspace/window/QuelboKeyboardEntry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A panel of the given controls in Tab order, shown; `entry` names the one
// expected to take the keyboard (none: no control may).
struct Panel {
    // Owns the controls added to it as their Qt parent, so they go with the panel and the map
    // beside it holds plain pointers.
    QWidget area;
    QHash<QString, QWidget *> named;
    // Hands the control back so that a case can change its state in the same expression; the
    // static type is QWidget, hence the casts in the cases that need a subclass.
    QWidget *add(const QString &name, QWidget *control)
    {
        control->setParent(&area);
        area.layout()->addWidget(control);
        named.insert(name, control);
        return control;
    }
    // A layout built with a widget as its parent installs itself there and is owned by it; add()
    // relies on finding it.
    Panel() { new QVBoxLayout(&area); }
};

} // namespace

// Each case builds a fresh panel and compares the widget found with the one registered under the
// expected name.
TEST(KeyboardEntry, TheFirstPlaceToTypeThenAListThenAControl)
{
    using Build = std::function<void(Panel &)>;
    const auto button = [](Panel &p, const QString &name) { p.add(name, new QPushButton(name)); };
    const struct {
        const char *what;
        Build build;
        QString entry;
    } cases[] = {
        {"a header button before the list and the field: the field",
         [&](Panel &p) {
             button(p, "options");
             p.add("list", new QListView);
             p.add("field", new QLineEdit);
         },
         "field"},
        {"a read-only field is no place to type: the list",
         [&](Panel &p) {
             static_cast<QLineEdit *>(p.add("shown", new QLineEdit))->setReadOnly(true);
             p.add("list", new QListView);
         },
         "list"},
        {"a message box to type in beats a list before it",
         [&](Panel &p) {
             p.add("list", new QListView);
             p.add("message", new QPlainTextEdit);
         },
         "message"},
        {"read-only text and a bare scroll area give way to a button",
         [&](Panel &p) {
             static_cast<QPlainTextEdit *>(p.add("output", new QPlainTextEdit))->setReadOnly(true);
             p.add("scroll", new QScrollArea);
             button(p, "run");
         },
         "run"},
        {"only a scroll area: it",
         [&](Panel &p) {
             p.add("scroll", new QScrollArea);
         },
         "scroll"},
        {"hidden, disabled and click-only controls are passed over",
         [&](Panel &p) {
             p.add("hidden", new QLineEdit)->setVisible(false);
             p.add("disabled", new QLineEdit)->setEnabled(false);
             // Click focus lacks the Tab flag, so this field can be reached with the mouse but not
             // by keyboard.
             p.add("clicked", new QLineEdit)->setFocusPolicy(Qt::ClickFocus);
             p.add("box", new QCheckBox("box"));
         },
         "box"},
        {"nothing takes the keyboard",
         [&](Panel &p) {
             p.add("none", new QPushButton("none"))->setFocusPolicy(Qt::NoFocus);
         },
         ""},
    };
    for (const auto &c : cases) {
        Panel panel;
        c.build(panel);
        // Showing comes after building: the children become visible with their parent, except the
        // one hidden explicitly, which stays hidden.
        panel.area.show();
        QWidget *entry = QuelboKeyboardEntry::entryOf(&panel.area);
        // Looking up a name that was never registered gives a null pointer, so the last case
        // passes only if no control is chosen.
        EXPECT_EQ(entry, panel.named.value(c.entry)) << c.what << ": " << (entry ? panel.named.key(entry).toStdString() : "none");
    }
    // No area at all is allowed and gives no entry.
    EXPECT_EQ(QuelboKeyboardEntry::entryOf(nullptr), nullptr);
}
