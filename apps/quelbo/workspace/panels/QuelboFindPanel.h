#pragma once

#include "apps/quelbo/workspace/model/QuelboFindResultsModel.h"

#include "apps/quelbo/workspace/model/QuelboProjectReplace.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceViewBase.h"

#include <QFutureWatcher>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <optional>

class QuelboActiveEditor;
class QuelboEditorTabsModel;
class QuelboProjectReplaceModel;
class QuelboProjectTree;

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QuelboActionEmptyState;
class QuelboFindFileDelegate;
class QuelboFindMatchDelegate;
class QuelboFindNoteDelegate;
class QuelboThemedListView;
class QuelboWindowIconButton;

// Project-wide find and replace: edits the window's shared search text,
// searches the project 220 ms after the last edit, lists the matches by
// file, opens one in the editor, and replaces the selected match or, after
// a confirmation, every match of the report.
class QuelboFindPanel : public QuelboWorkspaceViewBase {
    Q_OBJECT
public:
    enum class State { idle, searching, results, noMatches };
    static constexpr int debounceMilliseconds = 220;

    struct Models {
        // The folder searched.
        QUrl projectURL;
        // The window's shared search text, and the folders it lists.
        QuelboProjectTree &tree;
        // The selected file, and where a chosen match opens.
        QuelboEditorTabsModel &tabs;
        // The editor Find Usages asks.
        QuelboActiveEditor &editor;
        // Writes the replacements, all files or none.
        QuelboProjectReplaceModel &replace;
        // The window's error alert.
        std::function<void(const QString &)> showError;
    };
    explicit QuelboFindPanel(Models models, QWidget *parent = nullptr);
    ~QuelboFindPanel() override;

    QString trimmedQuery() const;
    const QuelboFindReport &report() const { return report_; }
    bool searching() const { return searching_; }
    State state() const;
    std::optional<QString> selectedMatch() const { return selectedMatch_; }
    // The selected file and match, when the selection is still in the report.
    std::optional<std::pair<QuelboFindFile, QuelboFindMatch>> selectedFileMatch() const;
    const QSet<QString> &collapsed() const { return results_->collapsed(); }
    bool replaceVisible() const { return replaceVisible_; }
    bool replacing() const { return replacing_; }
    std::optional<QString> replaceStatus() const { return replaceStatus_; }
    int searchesStarted() const { return searchesStarted_; }

    void scheduleSearch();
    // Puts the keyboard in the search field, now or as soon as the panel shows.
    void focusSearchField();
    void toggleReplace();
    void setReplacement(const QString &text);
    void replaceSelectedMatch();
    // Counts every match the replace would change, over the whole project
    // and not only the listed ones, then asks; replaceAllMatches() writes
    // exactly that when the user confirms.
    void confirmReplaceAll();
    // The confirmed replace, or without one every match in the listed files.
    void replaceAllMatches();
    void findUsages();
    void toggleCollapsed(const QuelboFindFile &file);
    void openMatch(const QuelboFindMatch &match, const QuelboFindFile &file);

    QLineEdit *searchField() const { return searchField_; }
    QLineEdit *replacementField() const { return replacementField_; }
    QPushButton *replaceButton() const { return replaceButton_; }
    QPushButton *replaceAllButton() const { return replaceAllButton_; }
    QuelboThemedListView *list() const { return list_; }
    QMessageBox *confirmation() const { return confirmation_; }
    QList<QWidget *> actionCards() const { return cards_; }
    QuelboActionEmptyState *noMatchesState() const { return noMatches_; }

    // The rows of the results list.
    using Row = QuelboFindRow;
    const QList<Row> &rows() const { return results_->rows(); }
    void clickRow(int row);

protected:
    void refresh() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The row the keyboard goes to from the query: the current row (a match,
    // or also a file's header unless `matchOnly`), else the first match;
    // none while no results are listed.
    std::optional<int> keyboardRow(bool matchOnly) const;
    void buildCards();
    void cancelSearch();
    void rebuildRows();
    void showState();
    void finishReplace(const std::optional<QString> &status, bool succeeded);
    void askToApplyPlan(bool listCapped);

    Models models_;
    QuelboFindReport report_ = QuelboFindReport::empty();
    bool searching_ = false;
    bool interrupted_ = false;
    std::optional<QString> selectedMatch_;
    bool replaceVisible_ = false;
    QString replacement_;
    bool replacing_ = false;
    std::optional<QString> replaceStatus_;
    QString lastSearchText_;
    int searchesStarted_ = 0;

    QTimer debounce_;
    QString pendingQuery_;
    QFutureWatcher<QuelboFindReport> *searchWatcher_ = nullptr;

    QuelboFindResultsModel *results_;
    QuelboFindNoteDelegate *noteDelegate_;
    QuelboFindFileDelegate *fileDelegate_;
    QuelboFindMatchDelegate *matchDelegate_;
    QLineEdit *searchField_;
    bool focusWhenShown_ = false;
    QuelboWindowIconButton *clearButton_;
    QuelboWindowIconButton *replaceToggle_;
    QWidget *replaceBar_;
    QLineEdit *replacementField_;
    QPushButton *replaceButton_;
    QPushButton *replaceAllButton_;
    QWidget *statusRow_;
    QLabel *statusText_;
    QStackedWidget *pages_;
    QWidget *idle_;
    QLabel *idleHeader_;
    QLabel *usagesFootnote_;
    QList<QWidget *> cards_;
    QWidget *searchingRow_;
    QLabel *searchingText_;
    QuelboThemedListView *list_;
    QuelboActionEmptyState *noMatches_ = nullptr;
    QString noMatchesQuery_;
    QPointer<QMessageBox> confirmation_;
    std::optional<QuelboProjectReplace::Plan> plannedReplace_;
};
