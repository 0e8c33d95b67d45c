#pragma once

#include "apps/quelbo/assistant/core/QuelboOllamaModel.h"
#include "apps/quelbo/assistant/core/QuelboOllamaModelsListModel.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QuelboElidedLabel;
class QuelboOllamaSurfaceModel;
class QuelboSpinner;
class QuelboThemedListView;
class QuelboThemedScrollView;
class QuelboUnderlineTabButton;
class QuelboWorkspaceSession;
class QuelboAssistantChatModel;
class QuelboLayoutModel;
class QuelboOllamaCatalogModelDelegate;
class QuelboSettingsStore;
class QuelboWorkspaceSurfaceFactories;
enum class QuelboOllamaModelListTab;

// The Ollama model manager of a project window: whether the local server
// runs (and how to start it when it does not), its installed models with
// their details, the catalogue's models with download and cancel. The
// window shows it in the results dock (panes side by side) and in the right
// column (panes stacked); each place has its own manager, so the two never
// share a selection or a download, and the manager outlives the view, so a
// view built again (a theme change rebuilds it) shows the running download.
class QuelboOllamaSurface : public QWidget {
    Q_OBJECT
public:
    // What the assistant hand-off acts on: where the choice is remembered,
    // the window's assistant and its layout. Left empty, the choice is
    // remembered in the standard store and only announced.
    struct Window {
        QuelboSettingsStore *defaults = nullptr;
        QuelboAssistantChatModel *assistant = nullptr;
        QuelboLayoutModel *layout = nullptr;
    };

    // The hand-off of a project window.
    static Window windowOf(QuelboWorkspaceSession &session);

    // The manager of one place of a project window, made on first use (by
    // `make`, given the owner; none: one for the server on this machine) and
    // kept with the window's assistant.
    static QuelboOllamaSurfaceModel *managerOf(QuelboWorkspaceSession &session, QuelboToolSurfaceLayout layout,
                                               const std::function<QuelboOllamaSurfaceModel *(QObject *owner)> &make = {});

    // `model` may be given (tests point it at another server); the surface
    // takes it over unless it has an owner. Without one it manages the
    // server on this machine.
    QuelboOllamaSurface(Window window, const QuelboChromeColors &ink, QuelboToolSurfaceLayout layout,
                        QuelboOllamaSurfaceModel *model = nullptr, QWidget *parent = nullptr);

    // "Use in AI Assistant": the window's assistant switches to Ollama and
    // this model (remembered, and announced to every assistant), and the
    // right column shows the assistant.
    void handOffToAssistant(const QuelboOllamaModel &model);

    QuelboOllamaSurfaceModel &model() const { return *model_; }
    QuelboToolSurfaceLayout surfaceLayout() const { return layout_; }

    // What a user sees and presses, for tests.
    QuelboElidedLabel *statusLabel() const { return status_; }
    QToolButton *refreshButton() const { return refreshButton_; }
    QuelboSpinner *refreshSpinner() const { return refreshSpinner_; }
    bool showsSetupCard() const;
    QLabel *startCommandLabel() const { return startCommand_; }
    QPushButton *checkAgainButton() const { return checkAgain_; }
    QSplitter *splitter() const { return split_; }
    QuelboUnderlineTabButton *tabButton(QuelboOllamaModelListTab tab) const;
    QWidget *installedEmptyState() const { return installedEmpty_; }
    // The installed models, in list order; the current row is the chosen model.
    QuelboThemedListView *installedList() const { return installedList_; }
    const QuelboOllamaModelsListModel &installedModels() const { return installedModels_; }
    QLabel *catalogCountLabel() const { return catalogCount_; }
    QuelboSpinner *catalogSpinner() const { return catalogSpinner_; }
    QLineEdit *catalogSearchField() const { return catalogSearch_; }
    QLabel *catalogErrorLabel() const { return catalogError_; }
    QWidget *noCatalogMatch() const { return noMatch_; }
    // The catalogue's models not installed, narrowed by the search; each
    // row's "Download" button, Return or Space downloads it.
    QuelboThemedListView *catalogList() const { return catalogList_; }
    const QuelboOllamaModelsListModel &catalogModels() const { return catalogModels_; }
    QuelboOllamaCatalogModelDelegate *catalogDelegate() const { return catalogDelegate_; }
    QLineEdit *modelNameField() const { return modelName_; }
    QPushButton *downloadButton() const { return download_; }
    bool showsProgress() const;
    QLabel *progressTitle() const { return progressTitle_; }
    QProgressBar *progressBar() const { return progressBar_; }
    QuelboSpinner *progressSpinner() const { return progressSpinner_; }
    QLabel *progressStatusLabel() const { return progressStatus_; }
    // How the last download ended, under the download field.
    QLabel *pullOutcomeLabel() const { return pullOutcome_; }
    QPushButton *cancelButton() const { return cancel_; }
    // The details pane: the selected model's name and its five values, or
    // the placeholder.
    bool showsDetails() const;
    QLabel *detailsName() const { return detailsName_; }
    QList<QLabel *> detailValues() const { return detailValues_; }
    QPushButton *useInAssistantButton() const { return useInAssistant_; }
    // The details header stands in one row (else the button goes below).
    bool detailsHeaderIsWide() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSetupCard();
    QWidget *buildListPane();
    QWidget *buildInstalledSection();
    QWidget *buildCatalogSection();
    QWidget *buildDownloadSection();
    QWidget *buildDetailsPane();

    void updateConnection();
    void updateTabs();
    void rebuildInstalledRows();
    void updateSelection();
    void rebuildCatalog();
    void updateDownload();
    void updateDetails();
    void arrangeSetupCard();
    void arrangeDetailsHeader();

    QuelboSettingsStore *defaults_;
    QPointer<QuelboAssistantChatModel> assistant_;
    QPointer<QuelboLayoutModel> layoutModel_;
    QuelboChromeColors ink_;
    QuelboToolSurfaceLayout layout_;
    QuelboOllamaSurfaceModel *model_;

    QLabel *headerIcon_ = nullptr;
    QuelboElidedLabel *status_ = nullptr;
    QuelboSpinner *refreshSpinner_ = nullptr;
    QToolButton *refreshButton_ = nullptr;
    QStackedWidget *content_ = nullptr;
    QWidget *setupCard_ = nullptr;
    QLabel *explanation_ = nullptr; // a label wrapped at the card's width
    QLabel *startCommand_ = nullptr;
    QBoxLayout *setupButtons_ = nullptr;
    QPushButton *downloadOllama_ = nullptr;
    QPushButton *checkAgain_ = nullptr;
    QSplitter *split_ = nullptr;
    QuelboUnderlineTabButton *installedTab_ = nullptr;
    QuelboUnderlineTabButton *availableTab_ = nullptr;
    QStackedWidget *listStack_ = nullptr;
    QLabel *installedCount_ = nullptr;
    QStackedWidget *installedStack_ = nullptr;
    QWidget *installedEmpty_ = nullptr;
    QuelboOllamaModelsListModel installedModels_;
    QuelboThemedListView *installedList_ = nullptr;
    QLabel *catalogCount_ = nullptr;
    QuelboSpinner *catalogSpinner_ = nullptr;
    QLineEdit *catalogSearch_ = nullptr;
    QLabel *catalogError_ = nullptr;
    QuelboOllamaModelsListModel catalogModels_;
    QuelboThemedListView *catalogList_ = nullptr;
    QuelboOllamaCatalogModelDelegate *catalogDelegate_ = nullptr;
    QWidget *noMatch_ = nullptr;
    QStackedWidget *downloadStack_ = nullptr;
    QLineEdit *modelName_ = nullptr;
    QPushButton *download_ = nullptr;
    QLabel *progressTitle_ = nullptr;
    QProgressBar *progressBar_ = nullptr;
    QuelboSpinner *progressSpinner_ = nullptr;
    QLabel *progressStatus_ = nullptr;
    QLabel *pullOutcome_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QStackedWidget *detailsStack_ = nullptr;
    QLabel *detailsName_ = nullptr;
    QLabel *detailsSize_ = nullptr;
    QWidget *detailsIdentity_ = nullptr;
    QBoxLayout *detailsHeader_ = nullptr;
    QPushButton *useInAssistant_ = nullptr;
    QList<QLabel *> detailValues_;
};

// Puts the Ollama surface in the window's results dock and right column.
void registerOllamaSurface(QuelboWorkspaceSurfaceFactories &factories);
