#include "QuelboLearnPanel.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentsModel.h"

#include "QuelboLearnRows.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/chrome/QuelboToolWindowID.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text, const QColor &colour, qreal points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(points);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A flat button with coloured text, optionally outlined.
QPushButton *textButton(const QString &text, const QColor &colour, bool outlined, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    button->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QPushButton { color: %1; padding: space(tight) space(medium); border: %2; border-radius: 6px; "
                                         "background: transparent; } QPushButton:hover { background: %3; }"))
                              .arg(colour.name(QColor::HexArgb),
                                   outlined ? QStringLiteral("1px solid %1").arg(colour.name(QColor::HexArgb)) : QStringLiteral("none"),
                                   QuelboChromeColors::withOpacity(colour, 0.12).name(QColor::HexArgb)));
    return button;
}

} // namespace

QuelboLearnPanel::QuelboLearnPanel(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
{
    setObjectName(QStringLiteral("QuelboLearnPanel"));
    refreshOn(model().documentsModel(), &QuelboDocumentsModel::changed);
    auto *content = new QWidget;
    holder_ = new QVBoxLayout(content);
    holder_->setContentsMargins(0, 0, 0, 0);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QuelboThemedScrollView(Qt::Vertical, content, this);
    outer->addWidget(scroll_);
    load();
    refreshNow();
}

void QuelboLearnPanel::showEvent(QShowEvent *event)
{
    QuelboWorkspaceViewBase::showEvent(event);
    // Files added to the examples folder appear the next time the panel shows.
    load();
    scheduleRefresh();
}

void QuelboLearnPanel::load()
{
    const std::optional<QUrl> folder = QuelboAppFolders::examplesFolderURL;
    courses_ = {QuelboLearnContent::loadCourse(folder)};
    examples_ = QuelboLearnContent::loadExamples(folder);
    completed_ = QuelboLearnContent::readCompletedLessons(model().defaults());
}

std::optional<QUrl> QuelboLearnPanel::currentLessonURL(const QuelboLearnCourse &course) const
{
    return QuelboLearnContent::currentLessonURL(course, model().documents().selectedFileURL);
}

void QuelboLearnPanel::toggleCompletion(const QUrl &lessonURL)
{
    completed_ = QuelboLearnContent::toggleCompletion(model().defaults(), completed_, lessonURL);
    scheduleRefresh();
}

void QuelboLearnPanel::openLessonFile(const QUrl &url)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir())
        return;
    // The documents model hides a diff or history view, lets the newest
    // request win, and settles unsaved changes before it opens.
    model().documentsModel().openFile(url);
}

void QuelboLearnPanel::perform(std::optional<QuelboProductGuideAction> action)
{
    if (!action)
        return;
    QuelboWorkspaceModel &m = model();
    switch (*action) {
    case QuelboProductGuideAction::project:
        m.layoutModel().showToolWindow(QuelboToolWindowID::project);
        break;
    case QuelboProductGuideAction::run:
        m.layoutModel().showResultsSurface(QuelboResultsSurface::run);
        break;
    case QuelboProductGuideAction::console:
        m.layoutModel().showResultsSurface(QuelboResultsSurface::console);
        break;
    case QuelboProductGuideAction::helper:
        QuelboWorkspaceOperations::presentHelperSetup(m);
        break;
    case QuelboProductGuideAction::packages:
        m.layoutModel().showResultsSurface(QuelboResultsSurface::packages);
        break;
    case QuelboProductGuideAction::settings:
        QuelboWorkspaceOperations::showProjectSettings(m);
        break;
    }
}

void QuelboLearnPanel::setCourseExpanded(const QString &id, bool expanded)
{
    expanded ? (void)expandedCourseIDs_.insert(id) : (void)expandedCourseIDs_.remove(id);
    scheduleRefresh();
}

void QuelboLearnPanel::setUsingQuelboExpanded(bool expanded)
{
    usingQuelboExpanded_ = expanded;
    scheduleRefresh();
}

void QuelboLearnPanel::setExamplesExpanded(bool expanded)
{
    examplesExpanded_ = expanded;
    scheduleRefresh();
}

void QuelboLearnPanel::setGuideExpanded(const QString &id, bool expanded)
{
    expanded ? (void)expandedGuideIDs_.insert(id) : (void)expandedGuideIDs_.remove(id);
    scheduleRefresh();
}

void QuelboLearnPanel::refresh()
{
    // The sections are built afresh into a new body that replaces the old
    // one whole, nested rows included.
    clearLayout(holder_);
    auto *body = new QWidget;
    sections_ = new QVBoxLayout(body);
    sections_->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::narrow, QuelboSpacing::regular, QuelboSpacing::narrow);
    sections_->setSpacing(QuelboSpacing::regular);
    holder_->addWidget(body);
    for (const QuelboLearnCourse &course : std::as_const(courses_))
        addCourse(course);
    addGuides();
    addExamples();
    sections_->addStretch(1);
    fitContentHeight();
}

void QuelboLearnPanel::resizeEvent(QResizeEvent *event)
{
    QuelboWorkspaceViewBase::resizeEvent(event);
    fitContentHeight();
}

void QuelboLearnPanel::fitContentHeight()
{
    // The wrapped captions and steps need more height the narrower the
    // sidebar is; the scroll view would otherwise squeeze them to its own
    // height instead of scrolling.
    if (!sections_)
        return;
    const int width = scroll_->viewport()->width();
    if (width <= 0)
        return;
    sections_->activate();
    const int height = sections_->hasHeightForWidth() ? sections_->totalHeightForWidth(width) : sections_->totalMinimumSize().height();
    scroll_->widget()->setMinimumHeight(height);
}

void QuelboLearnPanel::addCourse(const QuelboLearnCourse &course)
{
    QWidget *parent = sections_->parentWidget();
    const bool expanded = expandedCourseIDs_.contains(course.id);
    const QString count = QStringLiteral("%1/%2").arg(QuelboLearnContent::completedCount(course, completed_)).arg(course.lessons.size());
    auto *header = new QuelboLearnSectionHeader(course.symbolName, course.title, count, expanded, ink(), parent);
    connect(header, &QAbstractButton::clicked, this, [this, id = course.id, expanded] { setCourseExpanded(id, !expanded); });
    sections_->addWidget(header);
    if (!expanded)
        return;
    auto *box = new QVBoxLayout;
    box->setSpacing(QuelboSpacing::hairline);
    if (course.lessons.isEmpty()) {
        box->addWidget(caption(QStringLiteral("The lessons for this course are not installed in this copy of Quelbo."), ink().secondaryText(),
                               QuelboTextSize::caption, parent));
        sections_->addLayout(box);
        return;
    }
    const std::optional<QUrl> current = currentLessonURL(course);
    for (const QuelboLearnLesson &lesson : course.lessons) {
        auto *row = new QuelboLearnLessonRow(lesson, current && lesson.url == *current, completed_.contains(lesson.fileName), true, ink(), parent);
        connect(row, &QAbstractButton::clicked, this, [this, url = lesson.url] { openLessonFile(url); });
        box->addWidget(row);
    }
    box->addSpacing(QuelboSpacing::small);
    box->addWidget(caption(QStringLiteral("Opening a lesson loads its script in the editor. Mark it complete when you finish the exercises."),
                           ink().secondaryText(), QuelboTextSize::caption, parent));
    if (current) {
        box->addSpacing(QuelboSpacing::regular);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(QuelboSpacing::regular);
        auto *continueButton = textButton(QStringLiteral("Continue"), ink().palette.blue, true, parent);
        connect(continueButton, &QPushButton::clicked, this, [this, url = *current] { openLessonFile(url); });
        const bool done = completed_.contains(QFileInfo(current->toLocalFile()).fileName());
        auto *mark = textButton(done ? QStringLiteral("Mark incomplete") : QStringLiteral("Mark complete"),
                                done ? ink().secondaryText() : learnCompletionGreen(), false, parent);
        connect(mark, &QPushButton::clicked, this, [this, url = *current] { toggleCompletion(url); });
        buttons->addWidget(continueButton);
        buttons->addWidget(mark);
        buttons->addStretch(1);
        box->addLayout(buttons);
    }
    sections_->addLayout(box);
}

void QuelboLearnPanel::addGuides()
{
    QWidget *parent = sections_->parentWidget();
    const auto &guides = QuelboLearnContent::productGuides();
    auto *header = new QuelboLearnSectionHeader(QStringLiteral("macwindow"), QStringLiteral("Using Quelbo"),
                                                QStringLiteral("%1 guides").arg(guides.size()), usingQuelboExpanded_, ink(), parent);
    connect(header, &QAbstractButton::clicked, this, [this] { setUsingQuelboExpanded(!usingQuelboExpanded_); });
    sections_->addWidget(header);
    if (!usingQuelboExpanded_)
        return;
    auto *box = new QVBoxLayout;
    box->setSpacing(QuelboSpacing::narrow);
    box->addWidget(caption(QStringLiteral("Short guides to the essential Quelbo workflows."), ink().secondaryText(), QuelboTextSize::caption, parent));
    for (const QuelboProductGuide &guide : guides) {
        const bool expanded = expandedGuideIDs_.contains(guide.id);
        auto *card = new QFrame(parent);
        card->setObjectName(QStringLiteral("learnGuideCard"));
        card->setStyleSheet(QStringLiteral("#learnGuideCard { background: %1; border: 1px solid %2; border-radius: 7px; }")
                                .arg(QuelboChromeColors::withOpacity(ink().isDark ? Qt::white : Qt::black, 0.035).name(QColor::HexArgb),
                                     ink().hoverFill().name(QColor::HexArgb)));
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::narrow, QuelboSpacing::regular, expanded ? QuelboSpacing::regular : QuelboSpacing::narrow);
        inner->setSpacing(QuelboSpacing::regular);
        auto *title = new QuelboLearnSectionHeader(guide.symbolName, guide.title, QString(), expanded, ink(), card);
        connect(title, &QAbstractButton::clicked, this, [this, id = guide.id, expanded] { setGuideExpanded(id, !expanded); });
        inner->addWidget(title);
        if (expanded) {
            auto *details = new QVBoxLayout;
            details->setContentsMargins(QuelboSpacing::section, 0, QuelboSpacing::tight, 0);
            details->setSpacing(QuelboSpacing::regular);
            details->addWidget(caption(guide.summary, ink().secondaryText(), QuelboTextSize::caption, card));
            for (qsizetype i = 0; i < guide.steps.size(); ++i) {
                auto *line = new QHBoxLayout;
                line->setSpacing(QuelboSpacing::small);
                auto *number = caption(QString::number(i + 1), ink().secondaryText(), QuelboTextSize::caption, card);
                number->setAlignment(Qt::AlignCenter);
                number->setFixedSize(16, 16);
                number->setStyleSheet(QStringLiteral("font-weight: bold; background: %1; border-radius: 4px;")
                                          .arg(QuelboChromeColors::withOpacity(ink().isDark ? Qt::white : Qt::black, 0.07).name(QColor::HexArgb)));
                line->addWidget(number, 0, Qt::AlignTop);
                line->addWidget(caption(guide.steps.at(i), ink().primaryText(), QuelboTextSize::caption, card), 1);
                details->addLayout(line);
            }
            if (guide.actionTitle) {
                auto *button = textButton(*guide.actionTitle, ink().palette.blue, true, card);
                connect(button, &QPushButton::clicked, this, [this, action = guide.action] { perform(action); });
                auto *row = new QHBoxLayout;
                row->addWidget(button);
                row->addStretch(1);
                details->addLayout(row);
            }
            inner->addLayout(details);
        }
        box->addWidget(card);
    }
    sections_->addLayout(box);
}

void QuelboLearnPanel::addExamples()
{
    QWidget *parent = sections_->parentWidget();
    auto *header = new QuelboLearnSectionHeader(QStringLiteral("curlybraces.square"), QStringLiteral("Example Scripts"),
                                                QStringLiteral("%1 examples").arg(examples_.size()), examplesExpanded_, ink(), parent);
    connect(header, &QAbstractButton::clicked, this, [this] { setExamplesExpanded(!examplesExpanded_); });
    sections_->addWidget(header);
    if (!examplesExpanded_)
        return;
    auto *box = new QVBoxLayout;
    box->setSpacing(QuelboSpacing::hairline);
    if (examples_.isEmpty()) {
        box->addWidget(caption(QStringLiteral("The example scripts are not installed in this copy of Quelbo."), ink().secondaryText(), QuelboTextSize::caption, parent));
    } else {
        box->addWidget(caption(QStringLiteral("Ready-to-run scripts included with Quelbo. Opening one loads its editable local copy."),
                               ink().secondaryText(), QuelboTextSize::caption, parent));
        const std::optional<QUrl> &selected = model().documents().selectedFileURL;
        for (const QuelboLearnLesson &example : std::as_const(examples_)) {
            const bool current = selected && QDir::cleanPath(selected->toLocalFile()) == QDir::cleanPath(example.url.toLocalFile());
            auto *row = new QuelboLearnLessonRow(example, current, false, false, ink(), parent);
            connect(row, &QAbstractButton::clicked, this, [this, url = example.url] { openLessonFile(url); });
            box->addWidget(row);
        }
    }
    sections_->addLayout(box);
}

void registerLearnPanel(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.leftPanels[QuelboToolWindowID::learn] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &, QWidget *parent) -> QWidget * {
        return new QuelboLearnPanel(session, parent);
    };
}
