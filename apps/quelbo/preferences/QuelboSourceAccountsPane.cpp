/*
 * Shows the GitHub accounts and the git commit identity held by the model, and turns clicks and
 * typing back into calls on it. Control runs in a loop: a button or field calls the model, the
 * model emits changed, and render() reads the whole state again and sets texts, visibility and
 * enabling from it. The widgets are built once in the constructor, except the account rows, which
 * are made on demand while rendering. Leaving for a web page, downloading the helper and asking
 * for confirmation go through the injected services, so these can be replaced without touching the
 * pane.
 */
#include "QuelboSourceAccountsPane.h"

#include "apps/quelbo/preferences/model/QuelboGitHubAccountsModel.h"
#include "QuelboPaneConfirmation.h"
#include "QuelboStatusLine.h"
#include "QuelboSettingsForm.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdateCoordinator.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using Tone = QuelboStatusLine::Tone;
using HelperState = QuelboGitHubAccountsModel::HelperState;

// The model is made without a parent, so the caller owns it until a pane is constructed with the
// result. The download callback keeps a reference to updates, which therefore has to outlive each
// pane that uses these services.
QuelboSourceAccountsPane::Services QuelboSourceAccountsPane::defaultServices(QuelboHelperClient &client,
                                                                            QuelboHelperUpdates &updates)
{
    Services services;
    services.model = new QuelboGitHubAccountsModel(client);
    services.downloadHelper = [&updates] { updates.coordinator().downloadAndOpenInstaller(); };
    services.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    services.confirm = &quelboConfirmDestructiveAction;
    return services;
}

QUrl QuelboSourceAccountsPane::githubCLIURL()
{
    return QUrl(QStringLiteral("https://cli.github.com/"));
}

// The model must not be null: it is used without a check here and in the other methods. It is read
// from services before the struct is moved, because members are initialised in their declaration
// order and model_ is declared ahead of services_.
QuelboSourceAccountsPane::QuelboSourceAccountsPane(Services services, QWidget *parent)
    : QWidget(parent)
    , model_(services.model)
    , services_(std::move(services))
{
    // pressSignOut() calls confirm without testing it, and calling an empty std::function throws,
    // so a missing one gets the standard question. The other two callbacks may stay empty; their
    // callers test them first.
    if (!services_.confirm)
        services_.confirm = &quelboConfirmDestructiveAction;
    // From here the pane owns the model, and Qt deletes it together with the pane's other
    // children.
    model_->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *form = new QuelboSettingsForm(this);
    outer->addWidget(form);

    auto *accounts = form->addSection(QStringLiteral("GitHub Accounts"));
    {
        // The notice of a blocked state.
        notice_ = new QWidget;
        auto *column = new QVBoxLayout(notice_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(QuelboSpacing::small);
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(QuelboSpacing::small);
        noticeIcon_ = QuelboPaneStyle::symbol(QStringLiteral("exclamationmark.shield"), QuelboStyle::colour(QuelboColourRole::warning), 16, notice_);
        noticeTitle_ = QuelboPaneStyle::label(QString(), 13, QFont::Medium, false, notice_);
        titleRow->addWidget(noticeIcon_);
        titleRow->addWidget(noticeTitle_, 1);
        column->addLayout(titleRow);
        noticeText_ = QuelboPaneStyle::label(QString(), 11, QFont::Normal, true, notice_);
        column->addWidget(noticeText_);
        auto *buttons = new QHBoxLayout;
        noticeAction_ = new QPushButton(notice_);
        noticeRefresh_ = new QPushButton(QStringLiteral("Refresh"), notice_);
        // One button serves each blocked state, so the state is read at the click and not when the
        // button is wired. With a ready helper the notice is visible only because GitHub CLI is
        // missing, hence the web page; in the other states the helper itself is what has to be
        // fetched.
        connect(noticeAction_, &QPushButton::clicked, this, [this] {
            if (model_->state().helperState == HelperState::ready) {
                if (services_.openURL)
                    services_.openURL(githubCLIURL());
            } else if (services_.downloadHelper) {
                services_.downloadHelper();
            }
        });
        connect(noticeRefresh_, &QPushButton::clicked, this, [this] { model_->refresh(); });
        buttons->addWidget(noticeAction_);
        buttons->addWidget(noticeRefresh_);
        buttons->addStretch(1);
        column->addLayout(buttons);
        accounts->addRow(notice_);

        loading_ = new QWidget;
        auto *loadingRow = new QHBoxLayout(loading_);
        loadingRow->setContentsMargins(0, 0, 0, 0);
        loadingRow->addWidget(quelboSmallBusyIndicator(loading_));
        loadingRow->addWidget(QuelboPaneStyle::label(QStringLiteral("Checking GitHub accounts\u2026"), 12, QFont::Normal, true, loading_), 1);
        accounts->addRow(loading_);

        accountList_ = new QWidget;
        auto *listColumn = new QVBoxLayout(accountList_);
        listColumn->setContentsMargins(0, 0, 0, 0);
        listColumn->setSpacing(QuelboSpacing::medium);
        auto *rowsHolder = new QWidget(accountList_);
        auto *rows = new QVBoxLayout(rowsHolder);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(QuelboSpacing::medium);
        // The first function gives the key that identifies a row, the second builds the widget for
        // an account that needs one. The rows sit in a holder of their own, so adding and removing
        // them leaves the empty state, message and buttons below in place.
        accountRows_ = std::make_unique<QuelboKeyedWidgetRows<QuelboHelperWire::GitHubAccount>>(
            *rows, 0, [](const QuelboHelperWire::GitHubAccount &account) { return account.login; },
            [this](const QuelboHelperWire::GitHubAccount &account) { return accountRow(account); });
        listColumn->addWidget(rowsHolder);
        emptyState_ = new QWidget(accountList_);
        auto *emptyColumn = new QVBoxLayout(emptyState_);
        emptyColumn->setContentsMargins(0, 0, 0, 0);
        auto *emptyLine = new QuelboStatusLine(emptyState_, 13);
        emptyLine->showText(QStringLiteral("No GitHub account is connected"), QStringLiteral("person.crop.circle.badge.plus"), Tone::plain);
        emptyColumn->addWidget(emptyLine);
        emptyColumn->addWidget(QuelboPaneStyle::label(
            QStringLiteral("Sign in opens GitHub in your browser. GitHub CLI completes OAuth and stores the credential itself."),
            11, QFont::Normal, true, emptyState_));
        listColumn->addWidget(emptyState_);
        message_ = new QuelboStatusLine(accountList_);
        listColumn->addWidget(message_);
        auto *actions = new QHBoxLayout;
        signIn_ = new QPushButton(QStringLiteral("Sign in with GitHub"), accountList_);
        signIn_->setDefault(true);
        listRefresh_ = new QPushButton(QStringLiteral("Refresh"), accountList_);
        connect(signIn_, &QPushButton::clicked, this, [this] { model_->signIn(); });
        connect(listRefresh_, &QPushButton::clicked, this, [this] { model_->refresh(); });
        actions->addWidget(signIn_);
        actions->addWidget(listRefresh_);
        actions->addStretch(1);
        // This hint lies inside the account list, so it can be seen only while the list is, even
        // if work is under way in another state.
        working_ = new QWidget(accountList_);
        auto *workingRow = new QHBoxLayout(working_);
        workingRow->setContentsMargins(0, 0, 0, 0);
        workingRow->addWidget(quelboSmallBusyIndicator(working_));
        workingRow->addWidget(QuelboPaneStyle::label(QStringLiteral("Complete sign-in in your browser if prompted."), 11, QFont::Normal, true, working_));
        actions->addWidget(working_);
        listColumn->addLayout(actions);
        accounts->addRow(accountList_);

        // The error line is a row of its own outside the notice, the loading row and the list, so
        // a failure can be read whichever of them is showing.
        error_ = new QuelboStatusLine;
        accounts->addRow(error_);
    }

    auto *identity = form->addSection(QStringLiteral("Git Commit Identity"));
    {
        auto *fields = new QWidget;
        auto *grid = new QFormLayout(fields);
        grid->setContentsMargins(0, 0, 0, 0);
        name_ = new QLineEdit(fields);
        email_ = new QLineEdit(fields);
        grid->addRow(QStringLiteral("Name"), name_);
        grid->addRow(QStringLiteral("Email"), email_);
        identity->addRow(fields);
        // textEdited fires for the user's typing but not for setText(), so when render() writes
        // the model's value into a field it does not come back to the model as an edit. The same
        // holds for the email field.
        connect(name_, &QLineEdit::textEdited, this, [this](const QString &text) { model_->setGitUserName(text); });
        connect(email_, &QLineEdit::textEdited, this, [this](const QString &text) { model_->setGitUserEmail(text); });
        auto *row = new QHBoxLayout;
        identityCaption_ = QuelboPaneStyle::label(QString(), 11, QFont::Normal, true);
        saveIdentity_ = new QPushButton(QStringLiteral("Save Identity"));
        // The rule is checked again at the click, so saving does not depend on the button's
        // enabled state being up to date.
        connect(saveIdentity_, &QPushButton::clicked, this, [this] {
            if (canSaveIdentity())
                model_->saveIdentity();
        });
        row->addWidget(identityCaption_, 1);
        row->addWidget(saveIdentity_);
        quelboAddLayoutRow(identity, row);
    }

    // Connecting emits nothing by itself, so the first render() is called by hand to put the
    // widgets into the model's present state.
    connect(model_, &QuelboGitHubAccountsModel::changed, this, &QuelboSourceAccountsPane::render);
    render();
    // The first refresh waits until control is back in the event loop, after construction has
    // finished. With the model as context object, the call is dropped if the model is destroyed
    // before then.
    QTimer::singleShot(0, model_, &QuelboGitHubAccountsModel::refresh);
}

QuelboSourceAccountsPane::~QuelboSourceAccountsPane() = default;

// The flag is set and its former value tested in one step: the first showing finds false and skips
// the refresh, the second and later ones find true and ask the model again.
void QuelboSourceAccountsPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again (another pane was chosen meanwhile, or the window came
    // back): what it shows is read anew. The first showing has its refresh.
    if (std::exchange(shownBefore_, true))
        model_->refresh();
}

// Whether GitHub CLI is installed plays no part here: the identity stays editable while the notice
// asks for the tool, as long as the helper is ready and a status has arrived.
bool QuelboSourceAccountsPane::canEditIdentity() const
{
    return model_->state().helperState == HelperState::ready && model_->state().status;
}

// A name or email made only of spaces counts as empty. Trimming serves this test alone; the model
// keeps the text as it was passed to it.
bool QuelboSourceAccountsPane::canSaveIdentity() const
{
    const auto &s = model_->state();
    return !s.isWorking && canEditIdentity() && !s.gitUserName.trimmed().isEmpty() && !s.gitUserEmail.trimmed().isEmpty();
}

// The model is told to sign out only when confirm returns true; otherwise nothing changes. For the
// login "sample" the question speaks of @sample, while the model receives the bare login.
void QuelboSourceAccountsPane::pressSignOut(const QString &login)
{
    if (services_.confirm(this, QStringLiteral("Sign Out of GitHub?"),
                          QStringLiteral("This removes @%1 from GitHub CLI on this computer. It does not delete the GitHub account.").arg(login),
                          QStringLiteral("Sign Out")))
        model_->signOut(login);
}

// The row is returned without a parent, for the keyed rows to place. It is a picture of the
// account at this moment: nothing in it is updated later, so a changed account needs a new row.
QWidget *QuelboSourceAccountsPane::accountRow(const QuelboHelperWire::GitHubAccount &account)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(QuelboSpacing::medium);
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    layout->addWidget(account.active ? QuelboPaneStyle::symbol(QStringLiteral("person.crop.circle.fill.badge.checkmark"), accent, 20, row)
                                     : QuelboPaneStyle::symbol(QStringLiteral("person.crop.circle"), QuelboPaneStyle::toneColor(Tone::secondary), 20, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(QuelboSpacing::tight);
    auto *firstLine = new QHBoxLayout;
    firstLine->setSpacing(QuelboSpacing::small);
    firstLine->addWidget(QuelboPaneStyle::label(QStringLiteral("@") + account.login, 13, QFont::Medium, false, row));
    if (account.active) {
        auto *badge = new QuelboBoxLabel(QStringLiteral("Active"), row);
        badge->setFont(QuelboStyle::font(QuelboTextSize::caption));
        badge->setTextInteractionFlags(Qt::TextSelectableByMouse);
        badge->setPadding({QuelboSpacing::small, QuelboSpacing::tight, QuelboSpacing::small, QuelboSpacing::tight});
        badge->setLook({QuelboStyle::withOpacity(accent, 0.15), Qt::transparent, 0, QuelboRadius::panel});
        firstLine->addWidget(badge);
    }
    firstLine->addStretch(1);
    texts->addLayout(firstLine);
    // The comparison is exact, and any other state text is shown as an unverified sign-in. A
    // successful account with the protocol "https" reads "Connected · HTTPS".
    if (account.state == QLatin1String("success")) {
        texts->addWidget(QuelboPaneStyle::label(QStringLiteral("Connected \u00b7 ") + account.gitProtocol.toUpper(), 11, QFont::Normal, true, row));
    } else {
        auto *failed = QuelboPaneStyle::label(QStringLiteral("Authentication could not be verified"), 11, QFont::Normal, false, row);
        QPalette palette = failed->palette();
        palette.setColor(QPalette::WindowText, QuelboStyle::colour(QuelboColourRole::warning));
        failed->setPalette(palette);
        texts->addWidget(failed);
    }
    layout->addLayout(texts, 1);
    // The click handlers run long after the account reference has ended, so each captures its own
    // copy of the login.
    const QString login = account.login;
    // The active account gets no such button, as there is nothing to switch to. The login in the
    // object name tells the buttons of different rows apart, for example "use:sample".
    if (!account.active) {
        auto *use = new QPushButton(QStringLiteral("Use"), row);
        use->setObjectName(QStringLiteral("use:") + login);
        connect(use, &QPushButton::clicked, this, [this, login] { model_->switchAccount(login); });
        layout->addWidget(use);
    }
    auto *signOut = new QPushButton(QStringLiteral("Sign Out"), row);
    signOut->setObjectName(QStringLiteral("signOut:") + login);
    connect(signOut, &QPushButton::clicked, this, [this, login] { pressSignOut(login); });
    layout->addWidget(signOut);
    return row;
}

// Without a status the list is empty, which removes rows left from an earlier answer.
void QuelboSourceAccountsPane::renderAccounts()
{
    const auto &s = model_->state();
    accountRows_->setRows(s.status ? s.status->accounts : QList<QuelboHelperWire::GitHubAccount>());
}

// Exactly one of notice, loading row and account list is made visible. A helper that is not ready
// gives the notice; ready without a status gives the loading row; ready with a status gives the
// list if GitHub CLI is installed and the notice if not. Keep the three conditions complementary
// when adding a state. The method only reads the model, so it may run at any time and any number
// of times.
void QuelboSourceAccountsPane::render()
{
    const auto &s = model_->state();
    const bool ready = s.helperState == HelperState::ready;
    const bool cliMissing = ready && s.status && !s.status->cliInstalled;
    notice_->setVisible(!ready || cliMissing);
    // When the notice is hidden no branch applies, and the earlier texts simply stay in the hidden
    // widgets.
    if (s.helperState == HelperState::unavailable) {
        noticeTitle_->setText(QStringLiteral("Quelbo Helper is required"));
        noticeText_->setText(QStringLiteral("Quelbo runs GitHub CLI through Helper."));
        noticeAction_->setText(QStringLiteral("Download Helper"));
    } else if (s.helperState == HelperState::updateRequired) {
        noticeTitle_->setText(QStringLiteral("Update Quelbo Helper"));
        noticeText_->setText(QStringLiteral("GitHub account management requires Quelbo Helper 0.3 or later."));
        noticeAction_->setText(QStringLiteral("Get Latest Helper"));
    } else if (cliMissing) {
        noticeTitle_->setText(QStringLiteral("GitHub CLI is required"));
        noticeText_->setText(QStringLiteral("Install GitHub CLI, then return here and click Refresh."));
        noticeAction_->setText(QStringLiteral("GitHub CLI Website"));
    }
    noticeRefresh_->setEnabled(!s.isWorking);
    loading_->setVisible(ready && !s.status);

    // The later lines that look inside the status test this flag first, since it is true only when
    // a status exists.
    const bool listed = ready && s.status && s.status->cliInstalled;
    accountList_->setVisible(listed);
    renderAccounts();
    emptyState_->setVisible(listed && s.status->accounts.isEmpty());
    if (listed && s.status->message && !s.status->message->isEmpty())
        message_->showText(*s.status->message, QStringLiteral("info.circle"), Tone::secondary);
    else
        message_->setVisible(false);
    signIn_->setEnabled(!s.isWorking);
    listRefresh_->setEnabled(!s.isWorking);
    working_->setVisible(s.isWorking);

    if (s.errorMessage)
        error_->showText(*s.errorMessage, QStringLiteral("exclamationmark.triangle.fill"), Tone::failure);
    else
        error_->setVisible(false);

    // setText() moves the cursor to the end and clears the undo history, so a field is written
    // only when it differs from the model. While the model holds just what was typed, a render
    // leaves the cursor where the user has it.
    if (name_->text() != s.gitUserName)
        name_->setText(s.gitUserName);
    if (email_->text() != s.gitUserEmail)
        email_->setText(s.gitUserEmail);
    const bool editable = canEditIdentity();
    name_->setEnabled(editable);
    email_->setEnabled(editable);
    identityCaption_->setText(editable ? QStringLiteral("Used for new commits created with Git on this computer.")
                                       : QStringLiteral("Install Quelbo Helper 0.3 or later to edit the Git commit identity."));
    // The button's state is set nowhere else, so typing reaches it by way of the model's changed
    // signal.
    saveIdentity_->setEnabled(canSaveIdentity());
}
