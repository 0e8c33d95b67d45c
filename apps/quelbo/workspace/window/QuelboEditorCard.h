#pragma once

#include "QuelboEditorAreaContent.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QuelboActiveEditor;
class QuelboDocumentStateModel;
class QuelboEditorTabsModel;
class QuelboGitModel;
class QuelboGitWorkingTreeController;
class QuelboWorkspaceWindowSurfaces;

class QLabel;
class QVBoxLayout;
class QuelboEditorTabBar;

// The card in the middle of the window: the tab bar over what the selected
// tab shows (the welcome view, a comparison pane, the editor, the preview
// or both side by side). The content is rebuilt only when the decision
// changes. Both code editors keep their view across text files, and outlive
// an image, a binary file or a preview shown in their place (the editor
// waits hidden), so every file's editing session in it stays. With the web
// engine, a file in the plain mode shows in the native editor: then both
// editors are kept, each waiting hidden while the other shows its file.
class QuelboEditorCard : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    struct Models {
        // The tabs and the selected file, and what each file is.
        QuelboEditorTabsModel &tabs;
        QuelboDocumentStateModel &documents;
        // Which editor engine shows text.
        QuelboActiveEditor &editor;
        // The comparison and local-history panes the card shows.
        QuelboGitModel &git;
        QuelboGitWorkingTreeController &workingTree;
        QUrl projectURL;
        // The welcome view's new Python file.
        std::function<void()> createPythonFile;
        QuelboWorkspaceWindowSurfaces &surfaces;
    };

    explicit QuelboEditorCard(Models models, QWidget *parent = nullptr);

    QuelboEditorTabBar *tabBar() const { return tabBar_; }
    const QuelboEditorAreaContent &content() const { return content_; }
    QWidget *contentWidget() const { return contentWidget_; }
    // The line over the editor that says why the file is read-only; hidden
    // for a file the window writes as usual.
    QLabel *documentNotice() const { return documentNotice_; }

    QuelboEditorAreaContent::Inputs inputs() const;
    // The notices shown when a pane has nothing to show.
    static QWidget *binaryNotice(const QUrl &fileURL, const QuelboChromeColors &ink, QWidget *parent);
    static QWidget *previewUnavailable(const QuelboChromeColors &ink, QWidget *parent);

Q_SIGNALS:
    void contentReplaced();

protected:
    void refresh() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *build(const QuelboEditorAreaContent &content);
    QWidget *editorPane(const QuelboEditorAreaContent &content);
    QWidget *previewPane(const QuelboEditorAreaContent &content);
    bool keepsView(const QuelboEditorAreaContent &next) const;
    void parkEditor();
    // The kept editor when it is the one `pane` shows, handed back (once).
    QWidget *takeParkedEditor(QuelboEditorAreaContent::EditorPane pane);
    // A kept editor the window can no longer show goes: the web editor once
    // the window edits natively, the native one once the window edits in
    // the web editor and no open file is in the plain mode.
    void dropUnusedParkedEditors();
    // The editor takes the keyboard once the event that changed the card has
    // run: after the user opened a file, or when the replaced content held it.
    void focusEditorSoon();
    void focusEditor();

    void refreshDocumentNotice();

    QuelboEditorTabsModel &tabs_;
    QuelboDocumentStateModel &documents_;
    QuelboActiveEditor &editor_;
    QuelboGitModel &git_;
    std::function<void()> createPythonFile_;
    QuelboWorkspaceWindowSurfaces &surfaces_;
    QuelboEditorTabBar *tabBar_;
    QLabel *documentNotice_;
    QVBoxLayout *column_;
    QuelboEditorAreaContent content_;
    bool built_ = false;
    QPointer<QWidget> contentWidget_;
    QPointer<QWidget> editorWidget_; // the editor inside the content, if any
    // Each code editor while the content does not show it: hidden, kept for
    // the next content that shows it again.
    QPointer<QWidget> parkedWebEditor_;
    QPointer<QWidget> parkedNativeEditor_;
    std::optional<QUrl> shownFile_;  // the selected file the content was last made for
    QuelboChromeColors paintedInk_; // the card is repainted only when its colours change
};
