#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QShowEvent;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QuelboHelperClient;
class QuelboHelperUpdates;
class QuelboHelperInstallerDownload;
class QuelboHelperPreferenceModel;
class QuelboSettingsForm;
class QuelboStatusLine;

// The "Helper" settings pane: whether Quelbo Helper answers and which
// version runs, install, update and reinstall through the Helper setup,
// the Helper's live diagnostics with restart, and uninstall. It shows what
// its model and the shared installer download publish and starts their
// operations; it holds no state of its own beyond the open confirmation.
class QuelboHelperPane final : public QWidget {
    Q_OBJECT

public:
    // Asks the user to confirm a destructive action; true to go ahead.
    using Confirm = std::function<bool(QWidget *parent, const QString &title, const QString &message, const QString &action)>;

    struct Services {
        QuelboHelperPreferenceModel *model = nullptr;        // the pane takes it
        QuelboHelperInstallerDownload *installerDownload = nullptr;
        std::function<void()> presentUpdatePanel;
        Confirm confirm;
    };
    static Services defaultServices(QuelboHelperClient &client, QuelboHelperUpdates &updates);

    explicit QuelboHelperPane(Services services, QWidget *parent = nullptr);
    ~QuelboHelperPane() override;

    QuelboHelperPreferenceModel &model() const { return *model_; }

    // What the buttons do, for the pane's own buttons and its tests.
    void pressDownload();
    void pressRestart();
    void pressUninstall();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    QuelboHelperPreferenceModel *model_;
    QuelboHelperInstallerDownload *download_;
    std::function<void()> presentUpdatePanel_;
    Confirm confirm_;

    QuelboSettingsForm *form_ = nullptr;
    QLabel *connectionGlyph_ = nullptr;
    QLabel *connectionTitle_ = nullptr;
    QLabel *connectionDetail_ = nullptr;
    QPushButton *refresh_ = nullptr;
    QWidget *installSection_ = nullptr;
    QLabel *installHeadline_ = nullptr;
    QLabel *installCaption_ = nullptr;
    QPushButton *downloadButton_ = nullptr;
    QProgressBar *downloadProgress_ = nullptr;
    QuelboStatusLine *installerLine_ = nullptr;
    QWidget *diagnosticsReading_ = nullptr;
    QuelboStatusLine *diagnosticsNotice_ = nullptr;
    QWidget *diagnosticsRows_ = nullptr;
    QList<QLabel *> diagnosticsValues_;
    QWidget *restartBlock_ = nullptr;
    QPushButton *restart_ = nullptr;
    QWidget *restartBusy_ = nullptr;
    QuelboStatusLine *restartResult_ = nullptr;
    QWidget *removeSection_ = nullptr;
    QPushButton *uninstall_ = nullptr;
    QWidget *uninstallBusy_ = nullptr;
    QuelboStatusLine *uninstallNote_ = nullptr;
    QuelboStatusLine *uninstallMessage_ = nullptr;
    QuelboStatusLine *uninstallError_ = nullptr;
    bool shownBefore_ = false;
};
