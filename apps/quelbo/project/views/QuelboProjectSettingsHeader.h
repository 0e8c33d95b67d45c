#pragma once

#include "QuelboRunSettingsStatus.h"

#include "apps/quelbo/project/QuelboProjectAccessPresentation.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The dialog's header: its title, the project's name and folder, how the
// folder is reached, and a way to open another folder when access is weak.
class QuelboProjectSettingsHeader : public QWidget {
    Q_OBJECT
public:
    struct Badge {
        QString symbol;
        QuelboSettingsTone tone;
        bool operator==(const Badge &) const = default;
    };
    static Badge badge(QuelboProjectAccessStatus status);

    QuelboProjectSettingsHeader(std::function<void()> onOpenProject, QWidget *parent = nullptr);

    // `projectPath` as shown: the folder, or a sentence when there is none.
    void setContent(const QString &title, const QString &projectName, const QString &projectPath, QuelboProjectAccessStatus status);

    QLabel *titleLabel() const { return title_; }
    QLabel *pathLabel() const { return path_; }
    QLabel *badgeLabel() const { return badgeText_; }
    QPushButton *openProjectButton() const { return openProject_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintBadge();
    void fitPath();

    QLabel *title_;
    QLabel *name_;
    QLabel *path_;
    QLabel *badgeIcon_;
    QLabel *badgeText_;
    QPushButton *openProject_;
    QString fullPath_;
    Badge badge_{QStringLiteral("folder"), QuelboSettingsTone::secondary};
};
