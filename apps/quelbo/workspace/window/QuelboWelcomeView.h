#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// What the editor area shows while no file is selected: the greeting, the
// two ways to start (a new file, another folder) and what the embedded
// Python offers.
class QuelboWelcomeView : public QWidget {
    Q_OBJECT
public:
    QuelboWelcomeView(std::function<void()> createFile, std::function<void()> selectFolder, QWidget *parent = nullptr);

    QPushButton *createFileButton() const { return createFile_; }
    QPushButton *selectFolderButton() const { return selectFolder_; }

private:
    QPushButton *createFile_;
    QPushButton *selectFolder_;
};
