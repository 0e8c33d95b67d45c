#pragma once

#include "apps/quelbo/preferences/QuelboSettingsForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;
class QuelboEditorEngineManager;
class QuelboEditorSettingsStore;
class QuelboSettingsFormSection;

// The Editing pane: the editor engine and the editor fields of the settings
// document. Every control writes at once: a document field through the
// settings holder (one save per change), the engine through the engine
// manager. It redraws whenever either of them announces a change, so a value
// changed elsewhere shows at once.
class QuelboEditingSettingsPane final : public QuelboSettingsForm {
    Q_OBJECT
public:
    QuelboEditingSettingsPane(QuelboEditorSettingsStore &settings, QuelboEditorEngineManager &engines,
                              QWidget *parent = nullptr);

    QComboBox *enginePicker() const { return engine_; }
    QComboBox *keymapPicker() const { return keymap_; }
    QComboBox *fontPicker() const { return font_; }
    QComboBox *sizePicker() const { return size_; }
    QComboBox *lightThemePicker() const { return light_; }
    QComboBox *darkThemePicker() const { return dark_; }
    QCheckBox *lineNumbersToggle() const { return lineNumbers_; }
    QCheckBox *wrapToggle() const { return wrap_; }
    QCheckBox *invisiblesToggle() const { return invisibles_; }
    QCheckBox *autoSaveToggle() const { return autoSave_; }
    QLabel *engineCaption() const { return engineCaption_; }
    QWidget *switchingLabel() const { return switching_; }
    QLabel *autoSaveCaption() const { return autoSaveCaption_; }
    // The titles of the sections shown, in order.
    QStringList shownSectionTitles() const;

private:
    void refresh();
    QCheckBox *toggleRow(QuelboSettingsFormSection *section, const QString &symbol, const QString &label);
    QComboBox *pickerRow(QuelboSettingsFormSection *section, const QString &symbol, const QString &label);

    QuelboEditorSettingsStore &settings_;
    QuelboEditorEngineManager &engines_;
    QComboBox *engine_ = nullptr;
    QLabel *engineCaption_ = nullptr;
    QWidget *switching_ = nullptr;
    QuelboSettingsFormSection *shortcuts_ = nullptr;
    QComboBox *keymap_ = nullptr;
    QCheckBox *lineNumbers_ = nullptr;
    QCheckBox *wrap_ = nullptr;
    QCheckBox *invisibles_ = nullptr;
    QComboBox *font_ = nullptr;
    QComboBox *size_ = nullptr;
    QComboBox *light_ = nullptr;
    QComboBox *dark_ = nullptr;
    QCheckBox *autoSave_ = nullptr;
    QLabel *autoSaveCaption_ = nullptr;
};
