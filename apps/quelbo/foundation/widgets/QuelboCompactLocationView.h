#pragma once

#include <QColor>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

// One short line for a file path or web address: relative to a base folder or
// to the home folder, long addresses shortened, the full text as tooltip, a
// menu to copy it, and for paths an optional button revealing the item.
class QuelboCompactLocationView : public QWidget {
    Q_OBJECT
public:
    QuelboCompactLocationView(const QString &value, const std::optional<QString> &relativeToPath, const QColor &valueColor,
                              bool revealsInFinder, QWidget *parent = nullptr);

    // The text shown for `value`; `homePath` stands for the user's home folder.
    static QString displayText(const QString &value, const std::optional<QString> &relativeToPath, const QString &homePath);

    QString value() const { return value_; }
    QString shownText() const;
    QString copyActionTitle() const;
    bool hasRevealButton() const { return revealButton_ != nullptr; }
    QToolButton *revealButton() const { return revealButton_; }
    QLabel *label() const { return label_; }

    void copyFullValue() const;
    // Opens the folder holding the item in the desktop's file manager.
    void revealInFileManager() const;
    static QUrl revealFolderUrl(const QString &value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString value_;
    QString display_;
    QLabel *label_ = nullptr;
    QToolButton *revealButton_ = nullptr;
};
