#pragma once

#include "QuelboRunSettingsStatus.h"

#include <QWidget>

#include <optional>

class QLabel;
class QHBoxLayout;
class QuelboCompactLocationView;

// The colour of a settings tone in a widget's palette.
QColor quelboSettingsToneColor(QuelboSettingsTone tone, const QPalette &palette);

// A read-only value of the settings form at 12 points: an absolute path shown
// compactly relative to a base folder, or plain text of at most two lines,
// cut in the middle, whose tooltip is the help (or the value when there is none).
class QuelboProjectSettingsValueRow : public QWidget {
    Q_OBJECT
public:
    explicit QuelboProjectSettingsValueRow(QWidget *parent = nullptr);

    void setStatus(const QuelboRunSettingsStatus &status, const std::optional<QString> &pathRoot = std::nullopt,
              bool revealsInFinder = false);
    void setPlain(const QString &value, QuelboSettingsTone tone, const std::optional<QString> &help);

    QString value() const { return value_; }
    QuelboSettingsTone tone() const { return tone_; }
    // The text shown, after cutting.
    QString shownText() const;
    bool showsLocation() const { return location_ != nullptr; }
    QuelboCompactLocationView *location() const { return location_; }
    QLabel *label() const { return label_; }

    // A text that fits `lines` lines of `width` pixels, cut in the middle.
    static QString fittedText(const QString &text, const QFontMetrics &metrics, int width, int lines);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    void applyColour();

    QHBoxLayout *layout_;
    QLabel *label_;
    QuelboCompactLocationView *location_ = nullptr;
    QString value_;
    QuelboSettingsTone tone_ = QuelboSettingsTone::primary;
};
