#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QuelboHelperClient;

// Asks for a repository address and a folder, has Quelbo Helper clone the
// repository into a new folder there, and opens the clone as a project.
class QuelboCloneRepositoryDialog : public QDialog {
    Q_OBJECT
public:
    // The clone's folder name: the address's last non-empty piece between
    // "/" and ":", without ".git"; none when nothing usable remains.
    static std::optional<QString> repositoryName(const QString &remoteURL);
    // Addresses git may be handed: https, ssh, git and file URLs, an
    // absolute path, or user@host:path; never an option ("-…") or a
    // transport that runs commands ("ext::", "fd::").
    static bool isAllowedAddress(const QString &remoteURL);

    QuelboCloneRepositoryDialog(const std::optional<QUrl> &contextProjectURL, const QUrl &destinationParentURL, const QuelboChromeColors &ink,
                               std::function<void(const QUrl &)> openProject, QuelboHelperClient &client,
                               QWidget *parent = nullptr);

    QLineEdit *addressField() const { return address_; }
    QPushButton *cloneButton() const { return clone_; }
    QPushButton *cancelButton() const { return cancel_; }
    QUrl destinationParentURL() const { return destinationParentURL_; }
    void setDestinationParentURL(const QUrl &url);
    std::optional<QString> errorMessage() const { return errorMessage_; }
    bool isCloning() const { return cloning_; }

    void startClone();
    void chooseLocation();

Q_SIGNALS:
    void cloneFinished(bool succeeded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateState();

    std::optional<QUrl> contextProjectURL_;
    QUrl destinationParentURL_;
    QuelboChromeColors ink_;
    std::function<void(const QUrl &)> openProject_;
    QuelboHelperClient *client_;
    bool cloning_ = false;
    std::optional<QString> errorMessage_;
    QLineEdit *address_;
    QLabel *location_;
    QPushButton *choose_;
    QLabel *error_;
    QWidget *progress_;
    QPushButton *cancel_;
    QPushButton *clone_;
};
