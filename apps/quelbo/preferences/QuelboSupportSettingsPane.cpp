/*
 * Builds a settings pane for sending feedback, erasing usage data and opening a support website,
 * with the outside work passed in as functions. The constructor fills in default functions for the
 * confirmation and the browser, then builds the sections. Erasing runs from the button through the
 * confirmation to an asynchronous call, whose answer sets the removal state. That one state
 * decides what is shown: each change to it is followed by refresh(), which sets the button, the
 * busy bar and the message from it.
 */
#include "QuelboSupportSettingsPane.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "libs/analytics/QuelboAnalytics.h"
#include "libs/utilities/QuelboFeedbackFormLink.h"
#include "libs/utilities/QuelboFuture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A row of the "Product Feedback" section: a large icon, a title with its
// texts under it, and the control on the trailing side, aligned to the top.
QWidget *featureRow(const QString &symbol, bool tinted, const QString &title, const QString &detail, QVBoxLayout **texts,
                    QHBoxLayout **trailing)
{
    // The row has no parent yet; the caller places it in a section. The two layouts handed back
    // already belong to the row, so widgets added to them later become its children without being
    // given a parent.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, QuelboSpacing::tight, 0, QuelboSpacing::tight);
    line->setSpacing(QuelboSpacing::wide);
    auto *icon = new QuelboSettingsIcon(symbol, 22, !tinted, row);
    icon->setFixedWidth(QuelboControlSize::tile);
    // The highlight colour is read once, while the row is built.
    if (tinted)
        icon->setColour(row->palette().color(QPalette::Highlight));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(QuelboSpacing::narrow);
    auto *heading = new QLabel(title, row);
    heading->setWordWrap(true);
    heading->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold));
    column->addWidget(heading);
    column->addWidget(QuelboSettingsFormSection::caption(detail, row));
    line->addLayout(column, 1);
    auto *controls = new QHBoxLayout;
    line->addLayout(controls);
    line->setAlignment(controls, Qt::AlignTop);
    *texts = column;
    *trailing = controls;
    return row;
}
} // namespace

QuelboSupportSettingsPane::Services QuelboSupportSettingsPane::standardServices(std::function<void()> openFeedback)
{
    Services services;
    services.openFeedback = std::move(openFeedback);
    services.removeUsageData = [] {
        // The result is narrowed to a bool: a receipt becomes true and an error becomes false, and
        // the details of both are dropped because the pane shows only one fixed text for each
        // outcome.
        return QuelboFuture::then(QuelboAnalytics::shared().removeMyData(), qApp,
                                  [](const QuelboAnalyticsResult<QuelboAnalyticsDataErasureReceipt> &result) {
                                      return result.has_value();
                                  });
    };
    services.supportWebsite = [] { return QuelboFeedbackFormLink::feedbackUrl(); };
    return services;
}

QuelboSupportSettingsPane::QuelboSupportSettingsPane(Services services, QWidget *parent)
    : QuelboSettingsForm(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("supportSettingsPane"));
    // After these two defaults, confirmRemoval and openURL can be called without a check. The
    // other services may stay empty and are tested where they are used.
    if (!services_.confirmRemoval)
        services_.confirmRemoval = [](QWidget *over) {
            QMessageBox box(QMessageBox::Warning, tr("Remove Usage Data?"),
                            tr("Remove Usage Data?"), QMessageBox::NoButton, over);
            box.setInformativeText(tr("This removes your usage data from our service and turns off usage data sharing. "
                                      "This action cannot be undone."));
            QPushButton *cancel = box.addButton(QMessageBox::Cancel);
            QPushButton *remove = box.addButton(tr("Remove Data"), QMessageBox::DestructiveRole);
            // Return answers Cancel: nothing is erased by a stray key.
            box.setDefaultButton(cancel);
            box.exec();
            // The clicked button is compared by pointer, as the value exec() returns is not
            // meaningful for custom buttons. Escape or closing the box counts as Cancel and gives
            // false.
            return box.clickedButton() == remove;
        };
    if (!services_.openURL)
        services_.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    QuelboSettingsFormSection *product = addSection(tr("Product Feedback"));
    // Both rows below use these two pointers. The second featureRow() call overwrites them, so the
    // feedback button has to be added before it.
    QVBoxLayout *texts = nullptr;
    QHBoxLayout *trailing = nullptr;
    product->addRow(featureRow(QStringLiteral("bubble.left.and.text.bubble.right"), true, tr("Tell us what would make Quelbo better"),
                               tr("Send product feedback directly to the development team."), &texts, &trailing));
    feedback_ = new QPushButton(tr("Open Feedback…"));
    feedback_->setAutoDefault(false);
    trailing->addWidget(feedback_);
    connect(feedback_, &QPushButton::clicked, this, [this] {
        // Without this service the button stays in place and a click does nothing.
        if (services_.openFeedback)
            services_.openFeedback();
    });

    product->addRow(featureRow(QStringLiteral("trash"), false, tr("Remove My Usage Data"),
                               tr("Delete usage analytics and product feedback associated with this app."), &texts, &trailing));
    // The caption starts empty and without a parent; adding it to the text column puts it under
    // the second row's detail text.
    message_ = QuelboSettingsFormSection::caption(QString(), nullptr);
    message_->setObjectName(QStringLiteral("removalMessage"));
    texts->addWidget(message_);
    remove_ = new QPushButton(tr("Remove My Usage Data"));
    remove_->setAutoDefault(false);
    progress_ = new QProgressBar;
    // An equal minimum and maximum of zero make the bar a busy indicator without a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
    // Button and bar share the trailing place; refresh() shows exactly one of them.
    trailing->addWidget(remove_);
    trailing->addWidget(progress_);
    connect(remove_, &QPushButton::clicked, this, &QuelboSupportSettingsPane::askToRemove);

    // The address is asked for once, while the pane is built. A missing service counts the same as
    // a service that returns no address, and support_ then stays null.
    const std::optional<QUrl> website = services_.supportWebsite ? services_.supportWebsite() : std::nullopt;
    // Without an address the section would be an empty box: it is left out.
    if (website) {
        QuelboSettingsFormSection *resources = addSection(tr("Support Resources"));
        support_ = new QPushButton(tr("Open Support Website"));
        support_->setFlat(true);
        support_->setCursor(Qt::PointingHandCursor);
        support_->setIcon(QIcon(QuelboIcons::pixmap(QStringLiteral("safari"), support_->palette().color(QPalette::Highlight), 14, support_->devicePixelRatioF())));
        // The button is drawn like a link: flat, with the highlight colour as its text colour.
        QPalette link = support_->palette();
        link.setColor(QPalette::ButtonText, link.color(QPalette::Highlight));
        support_->setPalette(link);
        QuelboAppStyle::setPadding(support_, 0, QuelboSpacing::tight);
        QuelboAppStyle::setLeading(support_);
        resources->addRow(support_);
        // The address is copied into the handler because website ends with the constructor.
        connect(support_, &QPushButton::clicked, this, [this, url = *website] { services_.openURL(url); });
    }
    // Runs last because it uses the button, the bar and the message label. In the idle state it
    // shows the button and hides the other two.
    refresh();
}

QString QuelboSupportSettingsPane::removalMessage() const
{
    switch (state_) {
    case RemovalState::succeeded: return succeededText;
    case RemovalState::failed: return failedText;
    // Idle and removing have no message; refresh() hides the label when this text is empty.
    default: return {};
    }
}

void QuelboSupportSettingsPane::askToRemove()
{
    // The button is hidden during a removal, but removeButton() hands it out and click() also
    // works on a hidden button, so the state is checked as well.
    if (state_ == RemovalState::removing)
        return;
    if (services_.confirmRemoval(this))
        startRemoval();
}

void QuelboSupportSettingsPane::startRemoval()
{
    // The state changes before the service is called, so the busy bar replaces the button while
    // the answer is awaited.
    state_ = RemovalState::removing;
    refresh();
    // With no service to call, the removal ends at once as failed, and the button returns for
    // another try.
    if (!services_.removeUsageData) {
        state_ = RemovalState::failed;
        refresh();
        return;
    }
    QuelboFuture::whenFinished(services_.removeUsageData(), this, [this](const QFuture<bool> &finished) {
        // The order of the tests matters: result() is read only when the future was not cancelled
        // and holds a value. A future that finishes with no result counts as failed, just like one
        // that holds false.
        const bool removed = !finished.isCanceled() && finished.resultCount() > 0 && finished.result();
        state_ = removed ? RemovalState::succeeded : RemovalState::failed;
        refresh();
    });
}

void QuelboSupportSettingsPane::refresh()
{
    const bool removing = state_ == RemovalState::removing;
    remove_->setVisible(!removing);
    progress_->setVisible(removing);
    const QString text = removalMessage();
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
    // Starting from the label's own palette keeps its other colour roles as they are.
    QPalette colours = message_->palette();
    // A removal that went well says so in the success colour, one that failed in the error colour.
    QColor colour = state_ == RemovalState::failed      ? QuelboStyle::colour(QuelboColourRole::error, this)
                    : state_ == RemovalState::succeeded ? QuelboStyle::colour(QuelboColourRole::success, this)
                                                        : palette().color(QPalette::WindowText);
    if (state_ != RemovalState::failed && state_ != RemovalState::succeeded)
        colour.setAlphaF(0.55f);
    colours.setColor(QPalette::WindowText, colour);
    message_->setPalette(colours);
    // The label is told to draw with the role that was just coloured; with another foreground role
    // the colour would not show.
    message_->setForegroundRole(QPalette::WindowText);
}
