#include "QuelboEditingSettingsPane.h"

#include "QuelboEditingPaneContent.h"

#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace C = QuelboEditingPaneContent;

namespace {
void fill(QComboBox *picker, const QList<C::Choice> &choices)
{
    for (const C::Choice &choice : choices)
        picker->addItem(choice.label, choice.value);
}

// Shows a stored value, or nothing when the picker does not offer it.
void showValue(QComboBox *picker, const QVariant &value)
{
    const QSignalBlocker quiet(picker);
    picker->setCurrentIndex(picker->findData(value));
}

void showValue(QCheckBox *toggle, bool on)
{
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(on);
}
} // namespace

QuelboEditingSettingsPane::QuelboEditingSettingsPane(QuelboEditorSettingsStore &settings, QuelboEditorEngineManager &engines,
                                                     QWidget *parent)
    : QuelboSettingsForm(parent), settings_(settings), engines_(engines)
{
    setObjectName(QStringLiteral("editingSettingsPane"));
    // Each change is one whole document handed back to the holder, which saves it.
    const auto edit = [this](auto change) {
        QuelboEditorSettings document = settings_.settings();
        change(document);
        settings_.setSettings(document);
    };

    QuelboSettingsFormSection *engineSection = addSection(tr("Editor Engine"));
    engine_ = new QComboBox;
    for (QuelboEditorEngine engine : C::engines())
        engine_->addItem(C::engineLabel(engine), int(engine));
    engineSection->addControlRow(QString(), tr("Editing engine:"), engine_);
    engineCaption_ = engineSection->addCaption(QString());
    switching_ = QuelboSettingsFormSection::iconLabel(QStringLiteral("arrow.triangle.2.circlepath"),
                                                      tr("Saving the current document and switching editor…"), nullptr,
                                                      true, 11);
    engineSection->addRow(switching_);
    connect(engine_, &QComboBox::activated, this, [this](int row) {
        engines_.switchEngine(QuelboEditorEngine(engine_->itemData(row).toInt()));
        // The picker shows the engine in force until the switch is done.
        refresh();
    });

    shortcuts_ = addSection(tr("Shortcuts"));
    keymap_ = pickerRow(shortcuts_, QString(), tr("Keymap:", "Picker label for selecting ACE editor key bindings"));
    fill(keymap_, C::keymaps());
    connect(keymap_, &QComboBox::activated, this, [this, edit](int row) {
        edit([&](QuelboEditorSettings &d) { d.keybindingPath = keymap_->itemData(row).toString(); });
    });
    shortcuts_->addRow(QuelboSettingsFormSection::iconLabel(
        QStringLiteral("keyboard"),
        tr("This changes ACE navigation and editing commands. Application shortcuts remain visible beside their commands in the menu bar."),
        nullptr, true, 11));

    QuelboSettingsFormSection *surface = addSection(tr("Editor Surface"));
    lineNumbers_ = toggleRow(surface, QStringLiteral("list.number"),
                             tr("Show Line Numbers", "Toggle that enables line numbers in the editor"));
    wrap_ = toggleRow(surface, QStringLiteral("text.justify"), tr("Wrap Long Lines", "Toggle that enables soft wrap in the editor"));
    invisibles_ = toggleRow(surface, QStringLiteral("textformat.abc.dottedunderline"),
                            tr("Show Invisible Characters", "Toggle that shows invisible characters"));
    connect(lineNumbers_, &QCheckBox::toggled, this, [edit](bool on) { edit([&](QuelboEditorSettings &d) { d.lineNumbers = on; }); });
    connect(wrap_, &QCheckBox::toggled, this, [edit](bool on) { edit([&](QuelboEditorSettings &d) { d.softWrap = on; }); });
    connect(invisibles_, &QCheckBox::toggled, this, [edit](bool on) { edit([&](QuelboEditorSettings &d) { d.showInvisibles = on; }); });

    QuelboSettingsFormSection *typography = addSection(tr("Typography"));
    font_ = pickerRow(typography, QStringLiteral("textformat.abc"), tr("Font Name:", "Picker label for selecting the editor font"));
    for (const QString &family : C::fontFamilies())
        font_->addItem(family, family);
    size_ = pickerRow(typography, QStringLiteral("textformat.size"), tr("Font Size:", "Picker label for selecting the editor font size"));
    for (int points : C::fontSizes())
        size_->addItem(QString::number(points), points);
    connect(font_, &QComboBox::activated, this, [this, edit](int row) {
        edit([&](QuelboEditorSettings &d) { d.fontFamily = font_->itemData(row).toString(); });
    });
    connect(size_, &QComboBox::activated, this, [this, edit](int row) {
        edit([&](QuelboEditorSettings &d) { d.fontSize = size_->itemData(row).toInt(); });
    });

    QuelboSettingsFormSection *palette = addSection(tr("Syntax Palette"));
    light_ = pickerRow(palette, QStringLiteral("paintbrush.pointed"), tr("Light Theme:", "Picker label for selecting the light theme"));
    fill(light_, C::lightThemes());
    dark_ = pickerRow(palette, QStringLiteral("paintbrush.pointed.fill"), tr("Dark Theme:", "Picker label for selecting the dark theme"));
    fill(dark_, C::darkThemes());
    connect(light_, &QComboBox::activated, this, [this, edit](int row) {
        edit([&](QuelboEditorSettings &d) { d.themePref.themeCssLight = light_->itemData(row).toString(); });
    });
    connect(dark_, &QComboBox::activated, this, [this, edit](int row) {
        edit([&](QuelboEditorSettings &d) { d.themePref.themeCssDark = dark_->itemData(row).toString(); });
    });

    QuelboSettingsFormSection *saving = addSection(tr("Document Saving"));
    autoSave_ = toggleRow(saving, QStringLiteral("square.and.arrow.down"),
                          tr("Auto Save When Switching Files", "Toggle that enables auto save on file switch"));
    autoSaveCaption_ = saving->addCaption(QString());
    autoSaveCaption_->setFont(QuelboStyle::font(QuelboTextSize::callout));
    connect(autoSave_, &QCheckBox::toggled, this, [edit](bool on) { edit([&](QuelboEditorSettings &d) { d.autoSave = on; }); });

    connect(&settings_, &QuelboEditorSettingsStore::changed, this, &QuelboEditingSettingsPane::refresh);
    connect(&engines_, &QuelboEditorEngineManager::changed, this, &QuelboEditingSettingsPane::refresh);
    refresh();
}

QCheckBox *QuelboEditingSettingsPane::toggleRow(QuelboSettingsFormSection *section, const QString &symbol, const QString &label)
{
    auto *toggle = new QCheckBox;
    section->addControlRow(symbol, label, toggle);
    return toggle;
}

QComboBox *QuelboEditingSettingsPane::pickerRow(QuelboSettingsFormSection *section, const QString &symbol, const QString &label)
{
    auto *picker = new QComboBox;
    picker->setMinimumWidth(QuelboStyle::textWidth(picker, 30));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    section->addControlRow(symbol, label, picker);
    return picker;
}

QStringList QuelboEditingSettingsPane::shownSectionTitles() const
{
    QStringList titles;
    for (const QuelboSettingsFormSection *section : sections())
        if (!section->isHidden())
            titles.append(section->title());
    return titles;
}

void QuelboEditingSettingsPane::refresh()
{
    const QuelboEditorSettings &d = settings_.settings();
    const QuelboEditorEngine engine = engines_.selectedEngine();
    showValue(engine_, int(engine));
    engine_->setEnabled(!engines_.isSwitching());
    engineCaption_->setText(C::engineCaption(engine));
    switching_->setVisible(engines_.isSwitching());
    shortcuts_->setVisible(engine == QuelboEditorEngine::ace);
    showValue(keymap_, d.keybindingPath);
    showValue(lineNumbers_, d.lineNumbers);
    showValue(wrap_, d.softWrap);
    showValue(invisibles_, d.showInvisibles);
    showValue(font_, d.fontFamily);
    showValue(size_, d.fontSize);
    showValue(light_, d.themePref.themeCssLight);
    showValue(dark_, d.themePref.themeCssDark);
    showValue(autoSave_, d.autoSave);
    autoSaveCaption_->setText(C::autoSaveCaption(d.autoSave));
}
