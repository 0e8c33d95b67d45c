/*
 * Lays out a fixed header, a replaceable body and a fixed footer in one column and fills them from
 * the values a provider's pane passes in. The constructor builds header and footer once;
 * showHeader and showFooter later change only their content and colours. A body goes through
 * showBody, which hands a newly built widget to placeBody, where body_, bodyFrame_ and shownBody_
 * change together. showSharedBody covers three states and returns false for the other two, which
 * the pane fills with makeSignInBlock or showConnectedBody. Clicks reach the controller as member
 * function pointers, through refreshAction or cloudAction.
 */
#include "QuelboCloudSurfaceBase.h"

#include "QuelboCloudConnectedContent.h"
#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboAlertLayout.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
} // namespace

QuelboCloudSurfaceBase::QuelboCloudSurfaceBase(QuelboServicesViewModels models, const QString &refreshToolTip, CloudAction refresh,
                                               std::optional<SignOut> signOut, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
    , refresh_(refresh)
    , signOutTexts_(std::move(signOut))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(QuelboControlSize::sectionHeader);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    headerRow->setSpacing(QuelboSpacing::regular);
    symbol_ = new QuelboCloudSymbol(header);
    title_ = new QuelboCloudSurfaceTitle(header);
    progress_ = new QuelboSpinner(10, header);
    progress_->hide();
    refreshButton_ = new QToolButton(header);
    refreshButton_->setAutoRaise(true);
    refreshButton_->setFixedSize(QuelboControlSize::field, QuelboControlSize::field);
    refreshButton_->setIconSize(QSize(13, 13));
    refreshButton_->setToolTip(refreshToolTip);
    refreshButton_->setAccessibleName(refreshToolTip);
    QuelboAppStyle::setBare(refreshButton_);
    connect(refreshButton_, &QToolButton::clicked, this, [this] { refreshAction(); });
    headerRow->addWidget(symbol_);
    headerRow->addWidget(title_, 1);
    headerRow->addSpacing(QuelboSpacing::regular);
    headerRow->addWidget(progress_);
    headerRow->addWidget(refreshButton_);
    column->addWidget(header);
    // Kept in hairlines_ together with the footer's line, so that showHeader can recolour both.
    hairlines_.append(makeCloudHairline(ink(), this));
    column->addWidget(hairlines_.last());

    // Empty until placeBody adds a frame. The stretch of 1 gives the body the height that the
    // fixed header and footer leave over.
    bodyHost_ = new QVBoxLayout;
    bodyHost_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bodyHost_, 1);

    auto *footerBar = new QWidget(this);
    footerBar->setFixedHeight(QuelboControlSize::footer);
    auto *footerColumn = new QVBoxLayout(footerBar);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(0);
    hairlines_.append(makeCloudHairline(ink(), footerBar));
    footerColumn->addWidget(hairlines_.last());
    footer_ = new QuelboCloudReadOnlyBadge(footerBar);
    footer_->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    footerColumn->addWidget(footer_, 1);
    // Tests the member, because the `signOut` argument has been moved from by now. Without texts
    // signOut_ stays null, which showFooter checks before it touches the button.
    if (signOutTexts_) {
        signOut_ = new QPushButton(QStringLiteral("Sign Out"), footer_);
        signOut_->setFlat(true);
        signOut_->setFont(QuelboStyle::font(QuelboTextSize::body));
        signOut_->setCursor(Qt::PointingHandCursor);
        QuelboAppStyle::setBare(signOut_);
        QuelboAppStyle::setPadding(signOut_, QuelboSpacing::tight, 0);
        connect(signOut_, &QPushButton::clicked, this, &QuelboCloudSurfaceBase::confirmSignOut);
        footer_->addControl(signOut_);
    }
    column->addWidget(footerBar);

    refreshOn(models_.cloud, &QuelboHelperBackedController::changed);
    refreshOn(models_.helperStatus, &QuelboHelperStatusModel::changed);
}


bool QuelboCloudSurfaceBase::helperAvailable() const { return models_.helperStatus.state().helperAvailable; }

QuelboCloudConnectedContent *QuelboCloudSurfaceBase::connectedContent() const
{
    // The cast rests on the state alone: whatever is placed as `connected` must be a
    // QuelboCloudConnectedContent, as the return type of showConnectedBody's `make` ensures.
    return shownBody_ == QuelboCloudSurfaceContent::Body::connected ? static_cast<QuelboCloudConnectedContent *>(body_) : nullptr;
}

std::function<void()> QuelboCloudSurfaceBase::cloudAction(CloudAction action)
{
    // The returned function can be kept longer than the controller lives. A QPointer turns null
    // when its object is destroyed, so a late call does nothing.
    return [controller = QPointer<QuelboCloudController>(&cloud()), action] {
        if (controller)
            (controller->*action)();
    };
}

void QuelboCloudSurfaceBase::refreshAction() { (cloud().*refresh_)(); }

void QuelboCloudSurfaceBase::showHeader(const Header &header)
{
    symbol_->setSymbol(header.symbol, header.isError ? QuelboCloudSurfaceContent::errorRed(ink()) : ink().colour(QuelboColourRole::accent), 15);
    title_->setContent(header.title, header.statusLine, header.isError, ink());
    for (QWidget *line : std::as_const(hairlines_))
        setCloudHairlineColors(line, ink());
    progress_->setVisible(header.busy);
    refreshButton_->setEnabled(!header.busy);
    // A refresh that would do nothing looks so.
    refreshButton_->setIcon(QIcon(QuelboIcons::pixmap(QuelboIcon("arrow.clockwise"), header.busy ? ink().colour(QuelboColourRole::faint) : ink().colour(QuelboColourRole::muted),
                                                      13, devicePixelRatioF())));
}

void QuelboCloudSurfaceBase::showFooter(const Footer &footer)
{
    footer_->setContent(footer.caption, helperAvailable(), ink());
    if (signOut_) {
        signOut_->setVisible(footer.signOutShown);
        signOut_->setEnabled(footer.signOutEnabled);
        QuelboChromePainting::setTextAndButtonColour(signOut_, ink().colour(QuelboColourRole::muted));
    }
}

bool QuelboCloudSurfaceBase::showSharedBody(QuelboCloudSurfaceContent::Body body, const std::optional<QString> &error,
                                            const SharedBodies &texts)
{
    using Body = QuelboCloudSurfaceContent::Body;
    const auto refresh = [this] { refreshAction(); };
    switch (body) {
    case Body::connecting:
        // With a constant key only a change of state or colours rebuilds this row; a different
        // message alone would not appear. showBody reads the stored key as the type of the new one
        // once the states match, so each state has to keep to one key type: int here, the optional
        // error for the failed body.
        showBody(body, 0, [&] { return new QuelboCloudConnectingRow(texts.connectingMessage, ink()); });
        return true;
    case Body::connectionFailed:
        // The error is the key: a new text builds the body again, while a redraw with the same
        // text leaves the widgets in place.
        showBody(body, error, [&] { return new QuelboCloudConnectionFailedState(error, refresh, ink(), nullptr, texts.failedTitle); });
        return true;
    case Body::cliRequired:
        showBody(body, 0, [&] {
            return new QuelboCloudMessageBlock({texts.toolSymbol, texts.toolSymbolColour}, texts.toolTitle, texts.toolMessage,
                                               new QuelboCloudRetryActions(refresh, texts.installAddress, texts.installTitle, ink()),
                                               ink());
        });
        return true;
    case Body::signIn:
    case Body::connected:
        return false;
    }
    return false;
}

QuelboCloudConnectedContent *QuelboCloudSurfaceBase::showConnectedBody(const std::optional<QString> &error,
                                                                       const std::function<QuelboCloudConnectedContent *()> &make)
{
    // The key stays 0, so new data does not rebuild the connected body and its widgets live on
    // across refreshes. That is why the error is set separately on every call, also to clear an
    // old one with nullopt.
    showBody(QuelboCloudSurfaceContent::Body::connected, 0, make);
    QuelboCloudConnectedContent *connected = connectedContent();
    connected->setError(error);
    return connected;
}

QuelboCloudMessageBlock *QuelboCloudSurfaceBase::makeSignInBlock(int inset, const QString &title, const QString &message,
                                                                 CloudAction signIn)
{
    auto *button = makeProminentCloudButton(QStringLiteral("Sign In"), ink(), nullptr);
    // The button is the connection's context as well as its sender, so nothing here depends on the
    // pane.
    connect(button, &QPushButton::clicked, button, cloudAction(signIn));
    return new QuelboCloudMessageBlock({QuelboIcon("person.crop.circle.badge.questionmark"), ink().colour(QuelboColourRole::accent), 26, inset}, title,
                                       message, button, ink());
}

void QuelboCloudSurfaceBase::placeBody(QWidget *body, QuelboCloudSurfaceContent::Body kind)
{
    if (bodyFrame_) {
        // Hiding frees the old frame's room in the layout at once. The deletion waits for the
        // event loop, so a body replaced while one of its own buttons is still handling a click is
        // not destroyed under that handler.
        bodyFrame_->hide();
        bodyFrame_->deleteLater();
    }
    body_ = body;
    shownBody_ = kind;
    // The connected body scrolls its own cards and lists. The others scroll
    // here: in a short or narrow pane their wrapped lines would otherwise be
    // squeezed under one another.
    if (kind == QuelboCloudSurfaceContent::Body::connected) {
        body_->setParent(this);
        bodyFrame_ = body_;
    } else {
        bodyFrame_ = new QuelboThemedScrollView(Qt::Vertical, body_, this);
    }
    bodyHost_->addWidget(bodyFrame_);
    // Needed because setParent leaves a widget hidden, and a child added to a pane already on
    // screen does not appear at once by itself.
    bodyFrame_->show();
}

void QuelboCloudSurfaceBase::confirmSignOut()
{
    // One confirmation at a time. The box deletes itself on closing, which resets the QPointer, so
    // the next click can open a new one.
    if (confirmation_ || !signOutTexts_)
        return;
    const QString &title = signOutTexts_->title;
    auto *box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(signOutTexts_->message);
    QPushButton *confirm = box->addButton(QStringLiteral("Sign Out"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // The box belongs to the window and may outlast the pane; with the pane as context the
    // connection ends with it.
    connect(confirm, &QPushButton::clicked, this, cloudAction(signOutTexts_->action));
    QuelboAlertLayout::giveRoom(*box);
    QuelboAlertLayout::keepReturnOffDestructive(*box);
    confirmation_ = box;
    // Returns at once, unlike exec(); the answer arrives later through the connection made above.
    box->open();
}
