#pragma once

#include <QDialog>
#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QuelboHelperInstallerDownload;
class QuelboHelperUpdateCoordinator;

// Offers a newer Quelbo Helper, or demands it when the release is required:
// the installed and the available version, the download's progress and the
// buttons that start it, cancel it or put the update off. It keeps nothing
// of its own and is drawn anew whenever the coordinator or the download
// changes. dismiss closes whatever hosts it.
class QuelboHelperUpdatePanel final : public QWidget {
    Q_OBJECT

public:
    QuelboHelperUpdatePanel(QuelboHelperUpdateCoordinator &updates, QuelboHelperInstallerDownload &download,
                            std::function<void()> dismiss, QWidget *parent = nullptr);

    QPushButton *primaryButton() const { return primary_; }
    QPushButton *secondaryButton() const { return secondary_; }
    // Shown once an install has run: asks the Helper again and closes the
    // panel when the installed Helper is current.
    QPushButton *checkAgainButton() const { return checkAgain_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *subtitleLabel() const { return subtitle_; }
    QLabel *statusLabel() const { return statusText_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applicationBecameActive();
    void checkAgain();

    QuelboHelperUpdateCoordinator &updates_;
    QuelboHelperInstallerDownload &download_;
    std::function<void()> dismiss_;
    QLabel *symbol_;
    QLabel *title_;
    QLabel *subtitle_;
    QWidget *grid_;
    QGridLayout *gridLayout_;
    // The label and value of each row shown, kept and written again on
    // every refresh; the grid grows or shrinks at its end.
    QList<std::pair<QLabel *, QLabel *>> gridRows_;
    QWidget *statusRow_;
    QLabel *statusIcon_;
    QLabel *statusText_;
    QProgressBar *progress_;
    QLabel *caption_;
    QPushButton *secondary_;
    QPushButton *checkAgain_;
    QPushButton *primary_;
};

// The coordinator's window for the panel: a small top-level window without
// a close button that blocks the application while the update is required.
class QuelboHelperUpdatePanelWindow final : public QDialog {
    Q_OBJECT

public:
    QuelboHelperUpdatePanelWindow(QuelboHelperUpdateCoordinator &updates, QuelboHelperInstallerDownload &download);

    // Makes the coordinator show and hide its panel in a window of this kind.
    static void hostPanelsOf(QuelboHelperUpdateCoordinator &updates, QuelboHelperInstallerDownload &download);

    QuelboHelperUpdatePanel *panel() const { return panel_; }

    // Escape puts an optional update off, never a required one.
    void reject() override;

private:
    QuelboHelperUpdateCoordinator &updates_;
    QuelboHelperUpdatePanel *panel_;
};
