/*
 * Takes a clone from the typed address to the opened project. Changes of input, and the start and
 * failure of a clone, go through updateState(), which derives the widgets from cloning_,
 * errorMessage_ and the address text. startClone() checks the address, hands the blocking request
 * to a thread pool and returns. A future watcher brings the result back to the dialog's thread,
 * where a failure is shown and the fields are freed, or the project is noted, the dialog accepted
 * and the open callback run.
 */
#include "QuelboCloneRepositoryDialog.h"
#include "QuelboDialogHeader.h"

#include "apps/quelbo/foundation/QuelboGitRepositoryFiles.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperGitClient.h"
#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "libs/helper_protocol/QuelboHelperGitRefs.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtConcurrent>

std::optional<QString> QuelboCloneRepositoryDialog::repositoryName(const QString &remoteURL)
{
    const QString trimmed = remoteURL.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // For example "host:owner/tool.git/" gives "host", "owner" and "tool.git", and so the name
    // "tool"; the empty piece after the last slash is dropped.
    const QStringList pieces = trimmed.split(QRegularExpression(QStringLiteral("[/:]")), Qt::SkipEmptyParts);
    QString name = pieces.isEmpty() ? QString() : pieces.last();
    // The suffix goes before the test below, so ".git" alone becomes empty and is refused there.
    if (name.endsWith(QLatin1String(".git")))
        name.chop(4);
    // As a folder name, "." would make the destination the chosen folder itself and ".." its
    // parent, instead of a new folder inside it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return name;
}

bool QuelboCloneRepositoryDialog::isAllowedAddress(const QString &remoteURL)
{
    return QuelboHelperGitRefs::isCloneableAddress(remoteURL);
}

// The client is kept as a plain pointer and must outlive the dialog and a clone it started,
// because the pool work uses it too.
QuelboCloneRepositoryDialog::QuelboCloneRepositoryDialog(const std::optional<QUrl> &contextProjectURL, const QUrl &destinationParentURL,
                                                       const QuelboChromeColors &ink, std::function<void(const QUrl &)> openProject,
                                                       QuelboHelperClient &client, QWidget *parent)
    : QDialog(parent)
    , contextProjectURL_(contextProjectURL)
    , destinationParentURL_(destinationParentURL)
    , ink_(ink)
    , openProject_(std::move(openProject))
    , client_(&client)
{
    setWindowTitle(QStringLiteral("Clone Repository"));
    setFixedSize(QuelboExtent::broad, QuelboExtent::dialogHeight);
    QuelboChromePainting::useDialogColours(this, ink);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section);
    column->setSpacing(QuelboSpacing::broad);

    column->addLayout(QuelboDialogHeader::make(this, "square.and.arrow.down", QStringLiteral("Clone Repository"),
                                              QStringLiteral("Clone with Quelbo Helper, then open the new project."), ink));
    QPalette dim = palette();
    dim.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::muted));

    auto *addressBox = new QVBoxLayout;
    addressBox->setSpacing(QuelboSpacing::small);
    auto *addressLabel = new QLabel(QStringLiteral("Repository URL"), this);
    addressLabel->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold));
    addressBox->addWidget(addressLabel);
    address_ = new QLineEdit(this);
    address_->setPlaceholderText(QStringLiteral("https://github.com/owner/repository.git"));
    addressBox->addWidget(address_);
    column->addLayout(addressBox);

    auto *locationBox = new QVBoxLayout;
    locationBox->setSpacing(QuelboSpacing::small);
    auto *locationLabel = new QLabel(QStringLiteral("Save in"), this);
    locationLabel->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold));
    locationBox->addWidget(locationLabel);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("cloneLocationBox"));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular);
    location_ = new QLabel(box);
    location_->setPalette(dim);
    // With an ignored width hint a long path cannot push the Choose button out of the row; the
    // label takes just the space that is left.
    location_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    boxRow->addWidget(location_, 1);
    choose_ = new QPushButton(QStringLiteral("Choose\u2026"), box);
    boxRow->addWidget(choose_);
    locationBox->addWidget(box);
    column->addLayout(locationBox);

    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = error_->palette();
    red.setColor(QPalette::WindowText, ink_.colour(QuelboColourRole::error));
    error_->setPalette(red);
    error_->hide();
    column->addWidget(error_);
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    progress_ = new QWidget(this);
    auto *progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new QProgressBar(progress_);
    // An equal minimum and maximum of 0 makes the bar a busy indicator, as the clone reports no
    // progress here.
    spinner->setRange(0, 0);
    spinner->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
    spinner->setTextVisible(false);
    progressRow->addWidget(spinner);
    auto *cloningText = new QLabel(QStringLiteral("Cloning repository\u2026"), progress_);
    cloningText->setPalette(dim);
    progressRow->addWidget(cloningText);
    progress_->hide();
    buttons->addWidget(progress_);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    clone_ = new QPushButton(QStringLiteral("Clone"), this);
    clone_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(clone_);
    column->addLayout(buttons);

    connect(address_, &QLineEdit::textChanged, this, &QuelboCloneRepositoryDialog::updateState);
    connect(choose_, &QPushButton::clicked, this, &QuelboCloneRepositoryDialog::chooseLocation);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(clone_, &QPushButton::clicked, this, &QuelboCloneRepositoryDialog::startClone);
    // Has to come last: it writes to location_ and calls updateState(), which touches the fields,
    // buttons, progress row and error label, so they must exist by now. It also replaces the
    // folder stored by the initializer with its cleaned form.
    setDestinationParentURL(destinationParentURL);
}

void QuelboCloneRepositoryDialog::setDestinationParentURL(const QUrl &url)
{
    // Cleaning drops redundant parts, so "/work/./src/" is shown and used as "/work/src".
    destinationParentURL_ = QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
    location_->setText(destinationParentURL_.toLocalFile());
    location_->setToolTip(destinationParentURL_.toLocalFile());
    updateState();
}

void QuelboCloneRepositoryDialog::updateState()
{
    address_->setEnabled(!cloning_);
    choose_->setEnabled(!cloning_);
    cancel_->setEnabled(!cloning_);
    // The button asks only for a usable folder name. Whether the address may be cloned is decided
    // in startClone(), so an enabled button can still lead to a refusal.
    clone_->setEnabled(!cloning_ && repositoryName(address_->text()).has_value());
    progress_->setVisible(cloning_);
    // Typing does not clear a message: it stays until startClone() accepts an address and resets
    // it.
    error_->setVisible(errorMessage_.has_value());
    error_->setText(errorMessage_.value_or(QString()));
}

void QuelboCloneRepositoryDialog::chooseLocation()
{
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Choose Clone Location"),
                                                             destinationParentURL_.toLocalFile());
    // Cancelling the folder dialog returns an empty string, which keeps the previous folder.
    if (!chosen.isEmpty())
        setDestinationParentURL(QUrl::fromLocalFile(chosen));
}

void QuelboCloneRepositoryDialog::startClone()
{
    // The method is public and can be called without the button, so it repeats the button's
    // conditions. Returning here emits no signal.
    const auto name = repositoryName(address_->text());
    if (!name || cloning_)
        return;
    // A refusal is reported like a failed clone, but cloning_ was never set, so the fields stay
    // editable.
    if (!isAllowedAddress(address_->text())) {
        errorMessage_ = QStringLiteral("Enter a valid repository URL.");
        updateState();
        Q_EMIT cloneFinished(false);
        return;
    }
    // The folder "/work/src" and the name "tool" give "/work/src/tool".
    const QUrl destination = QUrl::fromLocalFile(QDir(destinationParentURL_.toLocalFile()).filePath(*name));
    cloning_ = true;
    errorMessage_.reset();
    updateState();
    // Without a project to act for, the folder that will hold the clone serves as the request's
    // context.
    const QUrl context = contextProjectURL_.value_or(destinationParentURL_);
    // The worker runs on another thread, so it gets copies of its input and never reads the
    // widgets or members.
    const QString address = address_->text();
    QuelboHelperClient *client = client_;
    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    // Connected before setFuture() so that a quick result cannot be missed. With the dialog as
    // context the handler runs on its thread, and not at all once the dialog is gone.
    connect(watcher, &QFutureWatcher<std::optional<QString>>::finished, this, [this, watcher, destination] {
        const std::optional<QString> failure = watcher->result();
        watcher->deleteLater();
        // The future carries a failure text; an empty optional means success.
        if (failure) {
            errorMessage_ = *failure;
            // Cleared before updateState(), which would otherwise leave the fields disabled. The
            // success path leaves it set, as the dialog is being closed.
            cloning_ = false;
            updateState();
            Q_EMIT cloneFinished(false);
            return;
        }
        QuelboRecentProjectStore::shared().noteOpened(destination.toLocalFile());
        // The callback is copied first and called last, so the dialog has been accepted and the
        // signal sent before the project opens.
        const auto open = openProject_;
        accept();
        Q_EMIT cloneFinished(true);
        if (open)
            open(destination);
    });
    // The Helper request blocks until the clone is done; the sheet stays live.
    watcher->setFuture(QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::versionControl), [client, context, address, destination]() -> std::optional<QString> {
        auto result = client->git().clone(context, address, destination);
        // A token typed into the address is never shown back.
        if (!result)
            return QuelboGitRepositoryFiles::displayableRemoteText(quelboExternalHelperErrorMessage(result.error()));
        return std::nullopt;
    }));
}

void QuelboCloneRepositoryDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The box is a direct child of the dialog, so its geometry is already in the painter's
    // coordinates. Children paint after their parent, which puts the fill beneath the label and
    // button. The box is found by the object name set in the constructor, and the two must match.
    if (auto *box = findChild<QWidget *>(QStringLiteral("cloneLocationBox"))) {
        painter.setRenderHint(QPainter::Antialiasing);
        QuelboChromePainting::fillRounded(painter, QRectF(box->geometry()), QuelboRadius::card, ink_.colour(QuelboColourRole::panel));
    }
}
