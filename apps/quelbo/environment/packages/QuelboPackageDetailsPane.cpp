/*
 * Builds and refreshes a pane with three stacked pages: a spinner with a status line, an empty
 * state, and the details of one package. The constructor makes the fixed widgets and then listens
 * to the two models. From there refresh() picks the page from their state, showHeader() sets the
 * action control, and showBody() refills the scrolled part only when its content or the colours
 * differ from what was last shown. User actions go back to the packages controller or out through
 * openURL, and the resulting state change comes round again as a refresh.
 */
#include "QuelboPackageDetailsPane.h"

#include "QuelboPackageMenu.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace content = QuelboPackageDetailsContent;
using MenuItem = content::MenuItem;

namespace {

using QuelboChromePainting::setTextColour;

// The green of an installed package.
QColor installedGreen(const QuelboChromeColors &ink) { return ink.colour(QuelboColourRole::success); }

// Names, summaries and metadata come from the package index: always plain
// text, so markup in them is shown as typed and never rendered or followed.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent, bool selectable = false)
{
    auto *label = new QLabel(parent);
    // QLabel defaults to Qt::AutoText, which renders text that looks like HTML. The format stays
    // with the label, so it also covers the later setText() calls made when the header and body
    // are filled.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTextColour(label, colour);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Right-clicking anywhere in the details opens the pane's own menu.
    label->setContextMenuPolicy(Qt::NoContextMenu);
    return label;
}

QLabel *wrappingLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    QLabel *label = plainLabel(text, font, colour, parent, true);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Long unbroken text (a path in pip's output, an address) must not widen
    // the pane; the height still follows the width the pane gives.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A newly constructed policy does not tie height to width, and assigning it drops the flag
    // that word wrap had set on the label. Without setting it again, layouts would not ask how
    // tall the wrapped text is at the given width.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    label->setMinimumWidth(QuelboLine::hairline);
    return label;
}

QLabel *heading(const QString &text, const QColor &colour, QWidget *parent)
{
    return plainLabel(text, QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold), colour, parent);
}

// Colour and device pixel ratio are read once, when the pixmap is made, so the icon follows
// neither later. Whoever uses it has to make a new one when the colours change, as showBody() does
// for links.
QLabel *iconLabel(const QString &symbol, const QColor &colour, int points, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(QuelboIcons::pixmap(symbol, colour, points, parent->devicePixelRatioF()));
    label->setFixedSize(points, points);
    return label;
}

// A web link: its title and an arrow in the accent, no bezel, the full
// address as its tooltip. Clicking it, or Return or Space once focused,
// opens the address.
class QuelboDetailsLink final : public QWidget {
public:
    // Title and arrow get their colours here and nowhere else, so a link is replaced, not
    // recoloured, when the colours change.
    QuelboDetailsLink(const content::Link &link, const QuelboChromeColors &ink, std::function<void()> open, QWidget *parent)
        : QWidget(parent)
        , open_(std::move(open))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(QuelboSpacing::narrow);
        QLabel *title = plainLabel(link.title, QuelboStyle::font(QuelboTextSize::body), ink.colour(QuelboColourRole::accent), this);
        // The two child labels let mouse events through, so a click on the text or the arrow
        // reaches this widget's own handlers.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(title);
        QLabel *arrow = iconLabel(QuelboIcon("arrow.up.right.square"), ink.colour(QuelboColourRole::accent), 10, this);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(arrow, 0, Qt::AlignVCenter);
        row->addStretch(1);
        setToolTip(link.url.toString());
        setAccessibleName(link.title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // With this policy Qt passes a right-click on to the parent widgets, so it ends up in the
        // pane's contextMenuEvent().
        setContextMenuPolicy(Qt::NoContextMenu);
        // Maximum stops the layout from stretching the link beyond its content, so empty space in
        // the row does not act as part of the link.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The link opens on release, and only if the pointer is still inside. Pressing, dragging
        // off and letting go therefore cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_)
            open_();
        QWidget::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Key_Enter is the keypad key. A handled key returns without the base call, because
        // QWidget::keyPressEvent() ignores the event and it would travel on to the parents.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && open_) {
            open_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // May be empty, which is why both handlers test it before calling.
    std::function<void()> open_;
};
} // namespace

// Models holds references, so both models must outlive the pane. The pages, header and body are
// all made before the first refresh, because refresh() uses their widgets without null checks.
QuelboPackageDetailsPane::QuelboPackageDetailsPane(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
{
    setMinimumWidth(QuelboExtent::wide);
    auto *column = new QVBoxLayout(this);
    // Room for the one-point line along the leading edge.
    column->setContentsMargins(QuelboSpacing::hairline, 0, 0, 0);
    column->setSpacing(0);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);

    loadingPage_ = new QWidget(pages_);
    auto *loadingColumn = new QVBoxLayout(loadingPage_);
    auto *loadingRow = new QHBoxLayout;
    loadingRow->setSpacing(QuelboSpacing::regular);
    loadingRow->addStretch(1);
    loadingRow->addWidget(new QuelboSpinner(14, loadingPage_));
    loadingText_ = plainLabel({}, QuelboStyle::font(QuelboTextSize::body), ink().colour(QuelboColourRole::muted), loadingPage_);
    loadingRow->addWidget(loadingText_);
    loadingRow->addStretch(1);
    loadingColumn->addStretch(1);
    loadingColumn->addLayout(loadingRow);
    loadingColumn->addStretch(1);
    pages_->addWidget(loadingPage_);

    // The page starts with a bare layout. refresh() puts the empty state into it the first time
    // there is nothing to show, since its message is known only then.
    emptyPage_ = new QWidget(pages_);
    emptyLayout_ = new QVBoxLayout(emptyPage_);
    emptyLayout_->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(emptyPage_);

    detailsPage_ = new QWidget(pages_);
    auto *detailsColumn = new QVBoxLayout(detailsPage_);
    detailsColumn->setContentsMargins(0, 0, 0, 0);
    detailsColumn->setSpacing(0);
    detailsColumn->addWidget(makeHeader());
    headerLine_ = new QWidget(detailsPage_);
    headerLine_->setFixedHeight(QuelboLine::hairline);
    headerLine_->setAttribute(Qt::WA_StyledBackground);
    detailsColumn->addWidget(headerLine_);
    // The scrolled content holds one body at a time, made afresh for each
    // record shown.
    auto *content = new QWidget;
    auto *holder = new QVBoxLayout(content);
    holder->setContentsMargins(0, 0, 0, 0);
    body_ = new QWidget(content);
    // This is the only call of makeBody(). body_ and its labels live as long as the pane and are
    // refilled by showBody(); of the widgets in it, only the link items are ever thrown away and
    // made again.
    makeBody(body_);
    holder->addWidget(body_);
    scroll_ = new QuelboThemedScrollView(Qt::Vertical, content, detailsPage_);
    scroll_->setWidgetResizable(true);
    detailsColumn->addWidget(scroll_, 1);
    pages_->addWidget(detailsPage_);

    // Set during construction, so a replacement has to be assigned afterwards. Links and menu read
    // the member at the moment of use, so a replacement also applies to links already on screen.
    openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    // Both models are needed: the record, its status, pip's progress and failures come from the
    // packages controller, while the installed packages that decide between install, update and
    // installed come from the helper status.
    refreshOn(packages(), &QuelboPackagesController::changed);
    refreshOn(models_.helperStatus, &QuelboHelperStatusModel::changed);
    refreshNow();
}


// Needs detailsPage_ to exist, as it is the parent. Button, spinner, icon and text share one row
// at the end, all of them made up front; showHeader() then shows the ones that fit the current
// action.
QWidget *QuelboPackageDetailsPane::makeHeader()
{
    auto *header = new QWidget(detailsPage_);
    header->setMinimumHeight(QuelboControlSize::toolbar);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::small, QuelboSpacing::wider, QuelboSpacing::small);
    row->setSpacing(QuelboSpacing::regular);
    icon_ = new QLabel(header);
    icon_->setFixedSize(QuelboControlSize::smallButton, QuelboControlSize::smallButton);
    row->addWidget(icon_);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(QuelboSpacing::hairline);
    name_ = plainLabel({}, QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold), ink().colour(QuelboColourRole::text), header, true);
    // Ignored keeps a long name from widening the pane. The label may then be cut off, so
    // showHeader() also puts the full name in its tooltip.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    latest_ = plainLabel({}, QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true), ink().colour(QuelboColourRole::muted), header, true);
    latest_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(name_);
    titles->addWidget(latest_);
    row->addLayout(titles, 1);
    row->addSpacing(QuelboSpacing::medium);

    actionButton_ = new QPushButton(header);
    actionButton_->setDefault(true);
    actionButton_->setFont(QuelboStyle::font(QuelboTextSize::body));
    // Measured after setFont(), since the metrics depend on the font. If "Install" were 40 wide
    // and the page spacing 20, the button would be at least 80 wide, whatever shorter title it
    // carries.
    actionButton_->setMinimumWidth(actionButton_->fontMetrics().horizontalAdvance(QStringLiteral("Install")) + 2 * QuelboSpacing::page);
    // action_ is read at the time of the click, so this one connection serves each action the
    // button takes on. An update needs the installed record and does nothing without it; the
    // installed and working kinds have no button to click.
    connect(actionButton_, &QPushButton::clicked, this, [this] {
        auto &controller = packages();
        if (action_.kind == content::HeaderAction::Kind::install)
            controller.installSelectedPackage();
        else if (action_.kind == content::HeaderAction::Kind::update && action_.package)
            controller.updatePackage(*action_.package);
    });
    actionSpinner_ = new QuelboSpinner(12, header);
    actionIcon_ = new QLabel(header);
    actionIcon_->setFixedSize(QuelboControlSize::captionGlyph, QuelboControlSize::captionGlyph);
    actionText_ = plainLabel({}, QuelboStyle::font(QuelboTextSize::body, QFont::Medium), ink().colour(QuelboColourRole::muted), header);
    auto *actionRow = new QHBoxLayout;
    actionRow->setSpacing(QuelboSpacing::narrow);
    actionRow->addWidget(actionSpinner_, 0, Qt::AlignVCenter);
    actionRow->addWidget(actionIcon_, 0, Qt::AlignVCenter);
    actionRow->addWidget(actionText_, 0, Qt::AlignVCenter);
    actionRow->addWidget(actionButton_, 0, Qt::AlignVCenter);
    row->addLayout(actionRow);
    return header;
}

// Read back from the labels themselves, so the result is what is displayed and not a second
// computation. infoRows_ holds just the rows in use, without the spare hidden pairs of infoPool_.
QList<content::InfoRow> QuelboPackageDetailsPane::shownInfoRows() const
{
    QList<content::InfoRow> rows;
    for (const auto &[label, value] : infoRows_)
        rows.append(content::InfoRow{label->text(), value->text()});
    return rows;
}

// Runs for changes in either model, many of which leave this package untouched. The header is
// therefore cheap to set again each time, while showBody() compares first and may return at once.
void QuelboPackageDetailsPane::refresh()
{
    const auto &state = packages().state();
    state_ = content::paneState(state.loadingPackageDetails, state.packageDetails.has_value());
    switch (state_) {
    case content::PaneState::loading:
        loadingText_->setText(state.packageDetailsStatus);
        setTextColour(loadingText_, ink().colour(QuelboColourRole::muted));
        pages_->setCurrentWidget(loadingPage_);
        break;
    case content::PaneState::empty:
        // The first empty refresh creates the widget. A later one with the same status only
        // recolours it, and one with a different status replaces it.
        if (!empty_ || emptyMessage_ != state.packageDetailsStatus) {
            // The empty state shows one message for its life: another message, another one.
            if (empty_) {
                // deleteLater() destroys the old widget only once control is back in the event
                // loop. Until then it would still take up room beside its successor, so it leaves
                // the layout and is hidden right away.
                emptyLayout_->removeWidget(empty_);
                empty_->hide();
                empty_->deleteLater();
            }
            emptyMessage_ = state.packageDetailsStatus;
            empty_ = new QuelboActionEmptyState(ink(), emptyMessage_, {},
                                                QStringLiteral("Select an installed package or search for its exact name on PyPI."),
                                                emptyPage_);
            emptyLayout_->addWidget(empty_);
        }
        empty_->setColors(ink());
        pages_->setCurrentWidget(emptyPage_);
        break;
    case content::PaneState::details: {
        // Dereferencing relies on paneState() answering details only when has_value(), passed in
        // above, was true.
        const auto &details = *state.packageDetails;
        const auto failed = state.packageFailure;
        showHeader(details);
        // The failure's own package name goes in beside the shown one, so failure() can decide
        // whether it belongs to this package. With no failure recorded it receives nullopt, an
        // empty reason and false.
        showBody(details, content::failure(details.name, failed ? std::optional<QString>(failed->name) : std::nullopt,
                                           failed ? failed->reason : QString(), failed && failed->update,
                                           failed ? failed->output : QString()));
        pages_->setCurrentWidget(detailsPage_);
        break;
    }
    }
    applyColors();
    // The line along the edge is drawn by paintEvent() and not by a child widget, so it needs a
    // repaint to pick up new colours.
    update();
}

void QuelboPackageDetailsPane::showHeader(const content::PythonPackageSearchResult &details)
{
    name_->setText(details.name);
    name_->setToolTip(details.name);
    latest_->setText(content::latestLine(details));
    // Stored before the button is updated, because the click handler acts on this member and not
    // on the button's title.
    action_ = content::headerAction(details.name, models_.helperStatus.state().pythonPackages, packages().state().updatingPackage);
    using Kind = content::HeaderAction::Kind;
    // Install and update show the button alone, installed shows the green check mark with its
    // text, and working shows the spinner with its text. Text and button are never shown together.
    const bool button = action_.kind == Kind::install || action_.kind == Kind::update;
    actionButton_->setVisible(button);
    actionButton_->setText(action_.title);
    actionButton_->setEnabled(action_.enabled);
    actionSpinner_->setVisible(action_.kind == Kind::working);
    actionIcon_->setVisible(action_.kind == Kind::installed);
    actionText_->setVisible(!button);
    actionText_->setText(button ? QString() : action_.title);
    setTextColour(actionText_, action_.kind == Kind::installed ? installedGreen(ink()) : ink().colour(QuelboColourRole::muted));
    actionIcon_->setPixmap(QuelboIcons::pixmap(QuelboIcon("checkmark.circle.fill"), installedGreen(ink()), 11, devicePixelRatioF()));
}

// Lays out the parts from top to bottom: failure, summary, information, links, description. Labels
// that depend on the package start blank, and the information grid and link list start empty;
// showBody() fills them in.
void QuelboPackageDetailsPane::makeBody(QWidget *body)
{
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
    bodyLayout->setSpacing(QuelboSpacing::wider);

    failureBlock_ = new QWidget(body);
    auto *block = new QVBoxLayout(failureBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(QuelboSpacing::small);
    failureHeading_ = heading({}, ink().colour(QuelboColourRole::error), failureBlock_);
    failureReasonLabel_ = wrappingLabel({}, QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true), ink().colour(QuelboColourRole::muted), failureBlock_);
    // Replaces the flags given by wrappingLabel(), which leaves selection by mouse only.
    failureReasonLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureOutputButton_ = new QPushButton(failureBlock_);
    failureOutputButton_->setObjectName(QStringLiteral("pipOutputButton"));
    failureOutputButton_->setFlat(true);
    failureOutputButton_->setCursor(Qt::PointingHandCursor);
    failureOutputLabel_ = wrappingLabel({}, QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true), ink().colour(QuelboColourRole::muted), failureBlock_);
    failureOutputLabel_->setObjectName(QStringLiteral("pipOutput"));
    failureOutputLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureOutputLabel_->hide();
    // isVisible() is true only when the parents are visible too, which holds when the user can
    // click the button. The title is chosen after the switch, so it names what the next click will
    // do.
    connect(failureOutputButton_, &QPushButton::clicked, this, [this] {
        failureOutputLabel_->setVisible(!failureOutputLabel_->isVisible());
        failureOutputButton_->setText(failureOutputLabel_->isVisible() ? QStringLiteral("Hide pip Output") : QStringLiteral("Show pip Output"));
    });
    block->addWidget(failureHeading_);
    block->addWidget(failureReasonLabel_);
    block->addWidget(failureOutputButton_, 0, Qt::AlignLeft);
    block->addWidget(failureOutputLabel_);
    bodyLayout->addWidget(failureBlock_);

    summaryLabel_ = wrappingLabel({}, QuelboStyle::font(QuelboTextSize::callout, QFont::Medium), ink().colour(QuelboColourRole::text), body);
    bodyLayout->addWidget(summaryLabel_);

    auto *information = new QVBoxLayout;
    information->setSpacing(QuelboSpacing::small);
    // Fixed section titles are collected in headings_ so that showBody() can recolour them in one
    // loop.
    headings_.append(heading(QStringLiteral("Package information"), ink().colour(QuelboColourRole::text), body));
    information->addWidget(headings_.last());
    infoGrid_ = new QGridLayout;
    infoGrid_->setHorizontalSpacing(QuelboSpacing::regular);
    infoGrid_->setVerticalSpacing(QuelboSpacing::small);
    infoGrid_->setColumnMinimumWidth(0, 92);
    // Column 0 keeps a stretch of 0, so spare width goes to the values, which wrap within it.
    infoGrid_->setColumnStretch(1, 1);
    information->addLayout(infoGrid_);
    bodyLayout->addLayout(information);

    auto *links = new QVBoxLayout;
    links->setSpacing(QuelboSpacing::small);
    headings_.append(heading(QStringLiteral("Links"), ink().colour(QuelboColourRole::text), body));
    links->addWidget(headings_.last());
    linkList_ = new QVBoxLayout;
    linkList_->setSpacing(QuelboSpacing::small);
    links->addLayout(linkList_);
    bodyLayout->addLayout(links);

    descriptionHeading_ = heading(QStringLiteral("Description"), ink().colour(QuelboColourRole::text), body);
    headings_.append(descriptionHeading_);
    bodyLayout->addWidget(descriptionHeading_);
    descriptionLabel_ = wrappingLabel({}, QuelboStyle::font(QuelboTextSize::body), ink().colour(QuelboColourRole::muted), body);
    bodyLayout->addWidget(descriptionLabel_);
    // The scroll view stretches its content to the viewport. This takes up the surplus height, so
    // a short record stays at the top instead of being spread out.
    bodyLayout->addStretch(1);
}

void QuelboPackageDetailsPane::showBody(const content::PythonPackageSearchResult &details,
                                        const std::optional<content::Failure> &failure)
{
    // Colours count as content here, since the body's labels and links are coloured further down.
    // bodyShown_ is empty before the first record, so that one always passes.
    if (bodyShown_ && bodyShown_->first == details && bodyShown_->second == failure && bodyInk_ == ink())
        return;
    // Both comparisons must come before bodyShown_ and bodyInk_ are overwritten, or they would
    // always find a match. If a pip failure arrives for the package on show, both are true: the
    // text is refilled, but the link widgets and scroll position stay.
    const bool samePackage = bodyShown_ && bodyShown_->first.name == details.name;
    const bool sameLinks = bodyShown_ && bodyInk_ == ink() && content::links(bodyShown_->first) == content::links(details);
    bodyShown_ = std::make_pair(details, failure);
    bodyInk_ = ink();

    failureBlock_->setVisible(failure.has_value());
    failureHeading_->setText(failure ? failure->heading : QString());
    failureReasonLabel_->setText(failure ? failure->reason : QString());
    setTextColour(failureReasonLabel_, ink().colour(QuelboColourRole::muted));
    failureReason_ = failure ? failureReasonLabel_ : nullptr;
    const QString output = failure ? failure->output : QString();
    failureOutputButton_->setVisible(!output.isEmpty());
    failureOutputLabel_->setText(output);
    setTextColour(failureOutputLabel_, ink().colour(QuelboColourRole::muted));
    // Output the user has unfolded stays open when its text is replaced. If there is no output, or
    // the label is folded or not on screen, it is hidden and the button title reset, so that the
    // two keep agreeing.
    if (output.isEmpty() || !failureOutputLabel_->isVisible()) {
        failureOutputLabel_->hide();
        failureOutputButton_->setText(QStringLiteral("Show pip Output"));
    }

    const bool summary = content::showsSummary(details);
    summaryLabel_->setVisible(summary);
    summaryLabel_->setText(summary ? details.summary : QString());
    setTextColour(summaryLabel_, ink().colour(QuelboColourRole::text));
    summary_ = summary ? summaryLabel_ : nullptr;
    for (QLabel *title : std::as_const(headings_))
        setTextColour(title, ink().colour(QuelboColourRole::text));

    // The information rows reuse their labels; rows a package lacks hide.
    const auto rows = content::infoRows(details);
    // The pool grows to the longest record seen and never shrinks. Going from 3 pairs to a record
    // with 5 rows adds pairs 3 and 4; a following record with 2 rows fills pairs 0 and 1 and hides
    // the other three.
    while (infoPool_.size() < rows.size()) {
        QLabel *label = plainLabel({}, QuelboStyle::font(QuelboTextSize::body), ink().colour(QuelboColourRole::faint), body_);
        QLabel *value = wrappingLabel({}, QuelboStyle::font(QuelboTextSize::body), ink().colour(QuelboColourRole::muted), body_);
        // Taken before the append, so the pair at index i of the pool sits in grid row i and the
        // rows keep the order of infoRows().
        const int at = int(infoPool_.size());
        infoGrid_->addWidget(label, at, 0, Qt::AlignLeft | Qt::AlignTop);
        infoGrid_->addWidget(value, at, 1, Qt::AlignTop);
        infoPool_.append(std::make_pair(label, value));
    }
    infoRows_.clear();
    for (int i = 0; i < infoPool_.size(); ++i) {
        auto [label, value] = infoPool_[i];
        const bool shown = i < rows.size();
        label->setVisible(shown);
        value->setVisible(shown);
        // A hidden pair keeps its old text, so it must stay out of infoRows_, or shownInfoRows()
        // would report values of an earlier package.
        if (!shown)
            continue;
        label->setText(rows[i].label);
        value->setText(rows[i].value);
        setTextColour(label, ink().colour(QuelboColourRole::faint));
        setTextColour(value, ink().colour(QuelboColourRole::muted));
        infoRows_.append(infoPool_[i]);
    }

    // Links are few and of two kinds: they are made again only when they change.
    if (!sameLinks) {
        // Deferred deletion matters here because a refresh could come while a link's own click
        // handler is still running. Hiding the items at once keeps the old links from showing
        // beside the new ones.
        for (QWidget *item : std::as_const(links_)) {
            linkList_->removeWidget(item);
            item->hide();
            item->deleteLater();
        }
        links_.clear();
        for (const auto &link : content::links(details)) {
            QWidget *item = nullptr;
            if (link.openable) {
                // The address is copied for the lambda, because link refers into a temporary list
                // that is gone after the loop. Capturing this is fine, as the item is a descendant
                // of the pane and is destroyed with it.
                const QUrl url = link.url;
                item = new QuelboDetailsLink(link, ink(), [this, url] {
                    if (openURL)
                        openURL(url);
                }, body_);
            } else {
                // Not a web page: named and shown, never opened from here.
                QLabel *text = wrappingLabel(link.title + QStringLiteral("  ") + link.url.toString(), QuelboStyle::font(QuelboTextSize::body),
                                             ink().colour(QuelboColourRole::muted), body_);
                text->setToolTip(link.url.toString());
                item = text;
            }
            linkList_->addWidget(item);
            links_.append(item);
        }
    }

    const bool description = content::showsDescription(details);
    descriptionHeading_->setVisible(description);
    descriptionLabel_->setVisible(description);
    descriptionLabel_->setText(description ? details.description : QString());
    setTextColour(descriptionLabel_, ink().colour(QuelboColourRole::muted));
    description_ = description ? descriptionLabel_ : nullptr;

    // Another package starts at the top; the same one keeps its place.
    if (!samePackage)
        scroll_->verticalScrollBar()->setValue(0);
}

// Covers the parts whose colours neither showHeader() nor showBody() sets. It runs at the end of
// each refresh whatever page is shown, so the header is already in the right colours when it next
// appears.
void QuelboPackageDetailsPane::applyColors()
{
    QuelboChromePainting::setFill(headerLine_, ink().colour(QuelboColourRole::hairline));
    icon_->setPixmap(QuelboIcons::pixmap(QuelboIcon("shippingbox.fill"), ink().colour(QuelboColourRole::highlight), 18, devicePixelRatioF()));
    setTextColour(name_, ink().colour(QuelboColourRole::text));
    setTextColour(latest_, ink().colour(QuelboColourRole::muted));
}

void QuelboPackageDetailsPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The leading edge is on the right in right-to-left layouts: with a width of 320 the line is
    // drawn at x = 319 instead of 0.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
    painter.fillRect(QRect(x, 0, 1, height()), ink().colour(QuelboColourRole::hairline));
}

// Returns null when there is no record, so callers have to check.
QMenu *QuelboPackageDetailsPane::makeMenu(QWidget *parent)
{
    const auto &state = packages().state();
    if (!state.packageDetails)
        return nullptr;
    // The parent is the caller's choice, so the menu may outlive the pane. The QPointer turns null
    // when the pane is destroyed, and a late choice then does nothing.
    return QuelboPackageMenu::make(content::menu(*state.packageDetails, models_.helperStatus.state().pythonPackages, state.updatingPackage), ink(),
                                   parent, [self = QPointer(this)](const MenuItem &item) {
                                       if (self)
                                           self->trigger(item);
                                   });
}

// Update and open carry their target in the item. Install and copy take the name from the
// controller's state at the moment of the choice, so they do nothing if the record has gone while
// the menu was open.
void QuelboPackageDetailsPane::trigger(const MenuItem &item)
{
    auto &controller = packages();
    const auto &details = controller.state().packageDetails;
    switch (item.kind) {
    case MenuItem::Kind::update:
        if (item.package)
            controller.updatePackage(*item.package);
        break;
    case MenuItem::Kind::install:
        if (details)
            controller.installPackage(details->name);
        break;
    case MenuItem::Kind::openProjectPage:
        if (item.url && openURL)
            openURL(*item.url);
        break;
    case MenuItem::Kind::copyName:
        if (details) {
            auto *data = new QMimeData;
            data->setText(details->name);
            // The clipboard takes ownership of the data, so it is not deleted here.
            QGuiApplication::clipboard()->setMimeData(data);
        }
        break;
    // MenuItem is shared with the packages surface, and kinds that have no meaning for this pane
    // are ignored.
    default:
        break;
    }
}

void QuelboPackageDetailsPane::contextMenuEvent(QContextMenuEvent *event)
{
    // Checks the displayed state and not just the record: while a fetch runs, the controller may
    // still hold the previous package, and makeMenu() would offer a menu for it over the loading
    // page.
    if (state_ != content::PaneState::details)
        return;
    if (QMenu *menu = makeMenu(this)) {
        // popup() returns immediately while the menu is still open, so it cannot be deleted here.
        // The attribute makes it delete itself on closing, or each right-click would leave a menu
        // behind as a child of the pane.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
}
