/*
 * Lays the Learn panel's courses, guides and examples out as one flat list of rows. The model
 * keeps the loaded content, the completions, the selected file and what is open; every change to
 * these goes through a method that then calls rebuild(), which makes the whole list anew. Rows are
 * therefore results and are not edited in place. The row keys link the two directions: the add
 * methods build them from ids, and toggle() takes the id out of them again.
 */
#include "QuelboLearnItemsModel.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Kind = QuelboLearnItem::Kind;
using Edge = QuelboLearnItem::CardEdge;

QuelboLearnItem note(const QString &key, const QString &text)
{
    QuelboLearnItem item;
    item.kind = Kind::note;
    item.key = key;
    item.title = text;
    return item;
}

QuelboLearnItem section(const QString &key, const QString &symbol, const QString &title, const QString &trailing, bool expanded)
{
    QuelboLearnItem item;
    item.kind = Kind::section;
    item.key = key;
    item.symbolName = symbol;
    item.title = title;
    item.trailing = trailing;
    item.expanded = expanded;
    return item;
}

// The row of a lesson or an example script.
QuelboLearnItem fileRow(Kind kind, const QuelboLearnLesson &file, bool isCurrent, bool isComplete)
{
    QuelboLearnItem item;
    item.kind = kind;
    // The prefix keeps a lesson and an example apart even if their file names were equal, as keys
    // must be unique in the list.
    item.key = (kind == Kind::lesson ? QStringLiteral("lesson:") : QStringLiteral("example:")) + file.fileName;
    item.title = file.title;
    item.url = file.url;
    item.fileName = file.fileName;
    item.isCurrent = isCurrent;
    item.isComplete = isComplete;
    return item;
}

// False when no file is selected.
bool sameFile(const std::optional<QUrl> &a, const QUrl &b)
{
    return a && QDir::cleanPath(a->toLocalFile()) == QDir::cleanPath(b.toLocalFile());
}

} // namespace

// The base class gets the key as the identity of a row, the same string the add methods below
// compose.
QuelboLearnItemsModel::QuelboLearnItemsModel(QuelboSettingsStore &defaults, QObject *parent)
    : QuelboRowListModel<QuelboLearnItem>([](const QuelboLearnItem &item) { return item.key; }, parent)
    , defaults_(defaults)
{
}

// Replaces content and completions but not what is open or selected, so loading again keeps the
// panel's sections as the user left them.
void QuelboLearnItemsModel::load(const std::optional<QUrl> &examplesFolder)
{
    courses_ = {QuelboLearnContent::loadCourse(examplesFolder)};
    examples_ = QuelboLearnContent::loadExamples(examplesFolder);
    completed_ = QuelboLearnContent::readCompletedLessons(defaults_);
    rebuild();
}

void QuelboLearnItemsModel::setSelectedFile(const std::optional<QUrl> &file)
{
    // Selecting the same file again costs no rebuild. The URLs are compared exactly here, without
    // cleaning the paths.
    if (selectedFile_ == file)
        return;
    selectedFile_ = file;
    rebuild();
}

std::optional<QUrl> QuelboLearnItemsModel::currentLessonURL(const QuelboLearnCourse &course) const
{
    return QuelboLearnContent::currentLessonURL(course, selectedFile_);
}

void QuelboLearnItemsModel::toggleCompletion(const QUrl &lessonURL)
{
    // The new set is stored in the settings first and then kept here. The rebuild that follows
    // updates the course count, the lesson's mark and the target of "Continue" together.
    completed_ = QuelboLearnContent::toggleCompletion(defaults_, completed_, lessonURL);
    rebuild();
}

void QuelboLearnItemsModel::setCourseExpanded(const QString &id, bool expanded)
{
    // insert and remove return different types, so both are cast to void to fit one conditional
    // expression.
    expanded ? (void)expandedCourseIDs_.insert(id) : (void)expandedCourseIDs_.remove(id);
    rebuild();
}

void QuelboLearnItemsModel::setUsingQuelboExpanded(bool expanded)
{
    usingQuelboExpanded_ = expanded;
    rebuild();
}

void QuelboLearnItemsModel::setExamplesExpanded(bool expanded)
{
    examplesExpanded_ = expanded;
    rebuild();
}

void QuelboLearnItemsModel::setGuideExpanded(const QString &id, bool expanded)
{
    expanded ? (void)expandedGuideIDs_.insert(id) : (void)expandedGuideIDs_.remove(id);
    rebuild();
}

void QuelboLearnItemsModel::toggle(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // A copy, because the setters called below rebuild the rows while the item's key and state are
    // still in use.
    const QuelboLearnItem item = rowAt(row);
    if (item.kind == Kind::guide) {
        // Cuts off the prefix that addGuides puts in front: "guide:product-run" gives
        // "product-run". The two must change together.
        setGuideExpanded(item.key.mid(int(qstrlen("guide:"))), !item.expanded);
        return;
    }
    // Other rows do not open or close, so toggling them does nothing.
    if (item.kind != Kind::section)
        return;
    // The two fixed sections are tested first; any other section is taken for a course, with its
    // id after "course:".
    if (item.key == guidesKey)
        setUsingQuelboExpanded(!item.expanded);
    else if (item.key == examplesKey)
        setExamplesExpanded(!item.expanded);
    else
        setCourseExpanded(item.key.mid(int(qstrlen("course:"))), !item.expanded);
}

// Searches only the rows now in the list, so a step of a closed guide is not found. Titles can
// repeat: two guides have the action "Open Project Browser", and the first row wins.
std::optional<int> QuelboLearnItemsModel::rowTitled(const QString &title) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (rowAt(row).title == title)
            return row;
    return std::nullopt;
}

void QuelboLearnItemsModel::rebuild()
{
    QList<QuelboLearnItem> rows;
    // The order of these calls is the order on screen: courses, guides, examples.
    for (const QuelboLearnCourse &course : std::as_const(courses_))
        addCourse(rows, course);
    addGuides(rows);
    addExamples(rows);
    setRows(std::move(rows));
}

void QuelboLearnItemsModel::addCourse(QList<QuelboLearnItem> &rows, const QuelboLearnCourse &course) const
{
    const bool expanded = expandedCourseIDs_.contains(course.id);
    // Worked out before the check for a closed course, since the header shows the count either
    // way, as in "1/6".
    const QString count = QStringLiteral("%1/%2").arg(QuelboLearnContent::completedCount(course, completed_)).arg(course.lessons.size());
    const QString key = courseKey(course.id);
    rows.append(section(key, course.symbolName, course.title, count, expanded));
    if (!expanded)
        return;
    // An open course without lessons explains itself with one note in place of the lesson rows and
    // the hint.
    if (course.lessons.isEmpty()) {
        rows.append(note(key + QStringLiteral(":missing"), QStringLiteral("The lessons for this course are not installed in this copy of Quelbo.")));
        return;
    }
    const std::optional<QUrl> current = currentLessonURL(course);
    // The current lesson's buttons stand right under it, so they are in view
    // with the lesson however long the course is.
    for (const QuelboLearnLesson &lesson : course.lessons) {
        // With six lessons, one of them current, an open course takes nine rows: header, six
        // lessons, the buttons and the hint.
        const bool isCurrent = current && lesson.url == *current;
        rows.append(fileRow(Kind::lesson, lesson, isCurrent, completed_.contains(lesson.fileName)));
        if (!isCurrent)
            continue;
        QuelboLearnItem actions;
        actions.kind = Kind::lessonActions;
        // Keyed by its lesson: another lesson's buttons are a new row, not a move.
        actions.key = key + QStringLiteral(":actions:") + lesson.fileName;
        actions.title = QStringLiteral("Continue");
        actions.url = *current;
        // current has a value here and continueLessonURL then returns one too, so value_or is only
        // a fallback. When every lesson is complete, "Continue" opens the current lesson itself.
        actions.continueURL = QuelboLearnContent::continueLessonURL(course, current, completed_).value_or(*current);
        actions.fileName = QFileInfo(current->toLocalFile()).fileName();
        // Decides whether the row offers to mark the lesson complete or incomplete.
        actions.isComplete = completed_.contains(actions.fileName);
        rows.append(actions);
    }
    rows.append(note(key + QStringLiteral(":hint"),
                     QStringLiteral("Opening a lesson loads its script in the editor. Mark it complete when you finish the exercises.")));
}

void QuelboLearnItemsModel::addGuides(QList<QuelboLearnItem> &rows) const
{
    const auto &guides = QuelboLearnContent::productGuides();
    rows.append(section(guidesKey, QStringLiteral("macwindow"), QStringLiteral("Using Quelbo"), QStringLiteral("%1 guides").arg(guides.size()),
                        usingQuelboExpanded_));
    if (!usingQuelboExpanded_)
        return;
    rows.append(note(guidesKey + QStringLiteral(":hint"), QStringLiteral("Short guides to the essential Quelbo workflows.")));
    for (const QuelboProductGuide &guide : guides) {
        const bool expanded = expandedGuideIDs_.contains(guide.id);
        const QString key = QStringLiteral("guide:") + guide.id;
        QuelboLearnItem title;
        title.kind = Kind::guide;
        title.key = key;
        title.title = guide.title;
        title.symbolName = guide.symbolName;
        title.expanded = expanded;
        // A closed guide is a card of one row and needs both its upper and lower edge.
        title.cardEdge = expanded ? Edge::top : Edge::whole;
        rows.append(title);
        if (!expanded)
            continue;
        QuelboLearnItem summary;
        summary.kind = Kind::guideNote;
        summary.key = key + QStringLiteral(":summary");
        summary.title = guide.summary;
        summary.cardEdge = Edge::middle;
        rows.append(summary);
        for (qsizetype i = 0; i < guide.steps.size(); ++i) {
            QuelboLearnItem step;
            step.kind = Kind::guideStep;
            // The key counts from 0 and the number shown from 1: the first step of "product-run"
            // has the key "guide:product-run:step:0" and the number 1.
            step.key = key + QStringLiteral(":step:") + QString::number(i);
            step.title = guide.steps.at(i);
            step.number = int(i + 1);
            step.cardEdge = Edge::middle;
            rows.append(step);
        }
        if (guide.actionTitle) {
            QuelboLearnItem action;
            action.kind = Kind::guideAction;
            action.key = key + QStringLiteral(":action");
            action.title = *guide.actionTitle;
            action.action = guide.action;
            action.cardEdge = Edge::middle;
            rows.append(action);
        }
        // The row that ends the card depends on the guide, so rows are added as middle and the
        // last is corrected here. An open "product-run" has six rows: title, summary, three steps
        // and the action, which becomes the bottom. Without an action it would be the last step.
        rows.last().cardEdge = Edge::bottom;
    }
}

void QuelboLearnItemsModel::addExamples(QList<QuelboLearnItem> &rows) const
{
    rows.append(section(examplesKey, QStringLiteral("curlybraces.square"), QStringLiteral("Example Scripts"),
                        QStringLiteral("%1 examples").arg(examples_.size()), examplesExpanded_));
    if (!examplesExpanded_)
        return;
    if (examples_.isEmpty()) {
        rows.append(note(examplesKey + QStringLiteral(":missing"), QStringLiteral("The example scripts are not installed in this copy of Quelbo.")));
        return;
    }
    rows.append(note(examplesKey + QStringLiteral(":hint"),
                     QStringLiteral("Ready-to-run scripts included with Quelbo. Opening one loads its editable local copy.")));
    // An example is current only when it is the selected file; there is no fallback to the first
    // as with lessons. Examples have no completion, hence the fixed false.
    for (const QuelboLearnLesson &example : std::as_const(examples_))
        rows.append(fileRow(Kind::example, example, sameFile(selectedFile_, example.url), false));
}

Qt::ItemFlags QuelboLearnItemsModel::flags(const QModelIndex &index) const
{
    // An index can outlast a rebuild that shortened the list, so its row is checked against the
    // present count.
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // Help text is read, not chosen: the arrows pass over it.
    return rowAt(index.row()).isActionable() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant QuelboLearnItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboLearnItem &item = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.title;
    case kindRole:
        return int(item.kind);
    case Qt::ToolTipRole:
        // Titles leave out the file name, so the tooltip of a file row supplies it.
        if (item.kind == Kind::lesson || item.kind == Kind::example)
            return QStringLiteral("Open ") + item.fileName;
        return {};
    // Screen readers get what the row otherwise shows by drawing: a section's count, a lesson's
    // progress, a step's number.
    case Qt::AccessibleTextRole:
        switch (item.kind) {
        case Kind::section:
            return item.title + QStringLiteral(", ") + item.trailing;
        case Kind::lesson:
        case Kind::example:
            // Only lessons pass true for progress, so an example is read by its title alone.
            return QuelboLearnContent::accessibleLabel({item.fileName, item.title, item.url}, item.kind == Kind::lesson, item.isComplete);
        case Kind::lessonActions:
            // Names the change the button would make, not the present state: a completed lesson
            // offers "Mark incomplete".
            return QStringLiteral("Continue, ") + (item.isComplete ? QStringLiteral("Mark incomplete") : QStringLiteral("Mark complete"));
        case Kind::guideStep:
            return QStringLiteral("Step %1: %2").arg(item.number).arg(item.title);
        default:
            return item.title;
        }
    default:
        return {};
    }
}
