#pragma once

#include "apps/quelbo/editor/core/QuelboOutlineSymbol.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QList>
#include <QUrl>

#include <optional>

class QStackedLayout;
class QuelboActionEmptyState;
class QuelboOutlineListModel;
class QuelboOutlineSymbolDelegate;
class QuelboThemedListView;

// The outline of the file shown in the editor, as last saved: one row per
// symbol, indented by depth; a click opens the file at the symbol's line.
// The outline is kept while the file's path, modification time and size
// stay the same, and files too large to read at once are not outlined.
class QuelboStructurePanel : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    static constexpr qint64 sizeLimit = 4 * 1024 * 1024;
    static QString languageDisplayName(QuelboEditorLanguage language);

    // The selected file, its kind, and the saves that change its outline.
    struct Models {
        QuelboEditorTabsModel &tabs;
        QuelboDocumentStateModel &documents;
        QuelboDocumentSavingModel &saving;
    };

    explicit QuelboStructurePanel(Models models, QWidget *parent = nullptr);

    // The sentence shown instead of an outline, or none when symbols are listed.
    std::optional<QString> structureMessage() const { return message_; }
    const QList<QuelboOutlineSymbol> &symbols() const { return symbols_; }
    std::optional<QString> selected() const { return selected_; }
    int outlinesRead() const { return outlinesRead_; }
    QuelboThemedListView *list() const { return list_; }
    QuelboOutlineListModel *outlineModel() const { return outlineModel_; }
    void select(const QuelboOutlineSymbol &symbol);

protected:
    void refresh() override;

private:
    void outline(const QUrl &file);

    struct Stamp {
        QString path;
        std::optional<QuelboDocumentStateModel::FileStamp> file;
        bool operator==(const Stamp &) const = default;
    };
    Models models_;
    std::optional<Stamp> stamp_;
    std::optional<Stamp> listedStamp_; // the outline the list shows
    QuelboChromeColors listedInk_;
    bool tooLarge_ = false;
    bool readFailed_ = false;
    std::optional<QString> message_;
    QList<QuelboOutlineSymbol> symbols_;
    std::optional<QString> selected_;
    std::optional<QUrl> shownFile_;
    int outlinesRead_ = 0;
    QStackedLayout *stack_;
    QuelboOutlineListModel *outlineModel_;
    QuelboOutlineSymbolDelegate *delegate_;
    QuelboThemedListView *list_;
    QuelboActionEmptyState *empty_ = nullptr;
    QString emptyMessage_;
};
