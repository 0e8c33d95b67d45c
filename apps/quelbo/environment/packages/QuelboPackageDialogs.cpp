/*
 * Builds the dialogs for installing a package from a repository URL and for editing the project's
 * package indexes. Each constructor lays out its widgets, ties its main text field to a button
 * that stays disabled while the text is blank, and shows a standing hint. Input goes to the
 * QuelboPackagesController, which answers with an optional string: no value means accepted, a
 * value is the refusal to show. The controller is held by reference and must outlive the dialog,
 * while the colours are copied. The sources list follows its model's signals, so adding or
 * removing goes through the controller and not through the list.
 */
#include "QuelboPackageDialogs.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxFrame.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "QuelboPackageSourceDelegate.h"

#include "apps/quelbo/environment/packages/model/QuelboPackageSourcesListModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The colour goes into the palette's WindowText role, the one a QLabel draws its text with; the
// other palette entries stay as they were. The label belongs to `parent`.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// `parent` must not be null, as its pixel ratio is read here. The fixed size is in logical units,
// so an icon of 22 points takes 22 units of layout whatever the ratio.
QLabel *iconLabel(const QString &symbol, const QColor &colour, int points, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(QuelboIcons::pixmap(symbol, colour, points, parent->devicePixelRatioF()));
    label->setFixedSize(points, points);
    return label;
}

// The icon, title and one-line subtitle every package dialog opens with.
QHBoxLayout *titleRow(const QString &symbol, const QString &title, const QString &subtitle, const QuelboChromeColors &ink,
                      QWidget *parent)
{
    // The row has no parent yet: the caller's addLayout takes it over, while the labels belong to
    // `parent` from the start.
    auto *row = new QHBoxLayout;
    row->setSpacing(QuelboSpacing::medium);
    row->addWidget(iconLabel(symbol, ink.colour(QuelboColourRole::highlight), 22, parent));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(QuelboSpacing::tight);
    texts->addWidget(textLabel(title, QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold), ink.colour(QuelboColourRole::text), parent));
    QLabel *subtitleLabel = textLabel(subtitle, QuelboStyle::font(QuelboTextSize::body), ink.colour(QuelboColourRole::muted), parent);
    subtitleLabel->setWordWrap(true);
    texts->addWidget(subtitleLabel);
    // Stretch 1 gives the texts the spare width, so a long subtitle wraps beside the icon, which
    // keeps its fixed size.
    row->addLayout(texts, 1);
    return row;
}
} // namespace

// ---- Install from a repository ---------------------------------------------------------------

QuelboVersionControlInstallDialog::QuelboVersionControlInstallDialog(QuelboPackagesController &packages, const QuelboChromeColors &ink,
                                                                     QWidget *parent)
    : QDialog(parent)
    , packages_(packages)
    , ink_(ink)
{
    setWindowTitle(QStringLiteral("Install from Git / VCS"));
    QuelboChromePainting::useDialogColours(this, ink);
    setFixedSize(QuelboExtent::dialog, QuelboExtent::dialogHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section);
    column->setSpacing(QuelboSpacing::broad);
    column->addLayout(titleRow(QuelboIcon("arrow.triangle.branch"), QStringLiteral("Install from Git / VCS"),
                               QStringLiteral("Install a Python package into the current project environment."), ink, this));

    // Starts a captioned column and returns it without a parent. The caller adds the field below
    // the caption and must then pass the box to `column->addLayout`, which takes ownership.
    const auto group = [this](const QString &caption) {
        auto *box = new QVBoxLayout;
        box->setSpacing(QuelboSpacing::narrow);
        box->addWidget(textLabel(caption, QuelboStyle::font(QuelboTextSize::body, QFont::Medium), ink_.colour(QuelboColourRole::text), this));
        return box;
    };
    QVBoxLayout *urlGroup = group(QStringLiteral("Repository URL"));
    repository_ = new QLineEdit(this);
    repository_->setPlaceholderText(QStringLiteral("https://github.com/owner/project.git"));
    urlGroup->addWidget(repository_);
    urlGroup->addWidget(textLabel(QStringLiteral("HTTPS, SSH, git+https or git+ssh URLs are accepted."), QuelboStyle::font(QuelboTextSize::footnote),
                                  ink.colour(QuelboColourRole::faint), this));
    column->addLayout(urlGroup);
    QVBoxLayout *revisionGroup = group(QStringLiteral("Revision (optional)"));
    revision_ = new QLineEdit(this);
    revision_->setPlaceholderText(QStringLiteral("branch, tag or commit"));
    revisionGroup->addWidget(revision_);
    column->addLayout(revisionGroup);

    auto *messageRow = new QHBoxLayout;
    messageRow->setSpacing(QuelboSpacing::small);
    messageIcon_ = new QLabel(this);
    messageIcon_->setFixedSize(QuelboControlSize::smallGlyph, QuelboControlSize::smallGlyph);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    messageRow->addWidget(messageIcon_, 0, Qt::AlignTop);
    messageRow->addWidget(message_, 1);
    column->addLayout(messageRow);
    // The dialog's size is fixed, so this stretch is the slack a long refusal wraps into; the
    // buttons stay at the bottom.
    column->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise. Turning it off here keeps
    // Install the default button when the focus moves to Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    install_ = new QPushButton(QStringLiteral("Install"), this);
    install_->setDefault(true);
    connect(install_, &QPushButton::clicked, this, &QuelboVersionControlInstallDialog::install);
    buttons->addWidget(cancel);
    buttons->addWidget(install_);
    column->addLayout(buttons);

    // Trimming only decides whether the button is on: "   " counts as blank and keeps it off. The
    // revision plays no part, as it is optional.
    const auto enable = [this] { install_->setEnabled(!repository_->text().trimmed().isEmpty()); };
    connect(repository_, &QLineEdit::textChanged, this, enable);
    // No textChanged has fired yet, so the first call is made by hand and Install starts disabled.
    // It needs both `repository_` and `install_` to exist.
    enable();
    showMessage(std::nullopt);
}

// Hands both texts to the controller just as typed. A refusal is shown and leaves the dialog open
// with its fields unchanged, so the user can correct them and try again; otherwise the dialog
// closes as accepted.
void QuelboVersionControlInstallDialog::install()
{
    // Return reaches here through the default button only while it is enabled.
    if (!install_->isEnabled())
        return;
    const auto refusal = packages_.installPackageFromVersionControl(repository_->text(), revision_->text());
    if (refusal) {
        showMessage(refusal);
        return;
    }
    accept();
}

// Without a value this shows the standing caution in faint footnote text with a shield; with one
// it shows the refusal in the error colour, at body size, with a warning triangle. Icon, text,
// font and colour are all set on each call, so nothing of the earlier state is left over. Typing
// does not call it, so a refusal stays until the next attempt.
void QuelboVersionControlInstallDialog::showMessage(const std::optional<QString> &refusal)
{
    const QColor colour = refusal ? ink_.colour(QuelboColourRole::error) : ink_.colour(QuelboColourRole::faint);
    messageIcon_->setPixmap(QuelboIcons::pixmap(refusal ? QuelboIcon("exclamationmark.triangle.fill") : QuelboIcon("shield.lefthalf.filled"),
                                                colour, 12, devicePixelRatioF()));
    message_->setText(refusal.value_or(QStringLiteral("Only install code you trust. pip may execute the package build system.")));
    message_->setFont(QuelboStyle::font(refusal ? QuelboTextSize::body : QuelboTextSize::footnote));
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, colour);
    message_->setPalette(palette);
}

// ---- Package sources -----------------------------------------------------------------------------

QuelboPackageSourcesDialog::QuelboPackageSourcesDialog(QuelboPackagesController &packages, const QuelboChromeColors &ink, QWidget *parent)
    : QDialog(parent)
    , packages_(packages)
    , ink_(ink)
{
    setWindowTitle(QStringLiteral("Package Sources"));
    QuelboChromePainting::useDialogColours(this, ink);
    setMinimumSize(QuelboExtent::wideDialog, QuelboExtent::wider);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section);
    column->setSpacing(QuelboSpacing::wider);
    column->addLayout(titleRow(QuelboIcon("server.rack"), QStringLiteral("Package Sources"),
                               QStringLiteral("Sources are stored with this project and passed to pip as additional indexes."), ink,
                               this));

    // The member is a plain QWidget pointer, so the typed local is kept for setLook.
    auto *listBox = new QuelboBoxFrame(this);
    listBox_ = listBox;
    listBox_->setObjectName(QStringLiteral("packageSourceList"));
    listBox->setLook({QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::panel), 0.55), ink.colour(QuelboColourRole::hairline),
                      QuelboLine::hairline, QuelboRadius::card});
    auto *boxLayout = new QVBoxLayout(listBox_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    sources_ = new QuelboPackageSourcesListModel(packages_, this);
    list_ = new QuelboThemedListView(listBox_);
    list_->setAccessibleName(QStringLiteral("Package sources"));
    list_->setModel(sources_);
    // setItemDelegate does not take ownership; making the list the parent is what deletes the
    // delegate with it.
    list_->setItemDelegate(new QuelboPackageSourceDelegate(ink, list_));
    // Tells the list whether a point in a row lies on its remove button. The delegate makes the
    // decision from the row's rectangle in the view, so the clickable area is defined in one
    // place.
    list_->isRowControl = [this](const QModelIndex &index, const QPoint &at) {
        return QuelboPackageSourceDelegate::isOnRemove(index, list_->visualRect(index), at);
    };
    connect(list_, &QuelboThemedListView::rowControlClicked, this, [this](const QModelIndex &index) { removeSource(index); });
    // From the keyboard, Delete or Backspace removes the current source.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}) {
        // WidgetShortcut limits the key to when the list itself has the focus, so Backspace and
        // Delete still edit text in the field below. With no current row the index is invalid and
        // removeSource ignores it.
        auto *remove = new QShortcut(keys, list_, nullptr, nullptr, Qt::WidgetShortcut);
        connect(remove, &QShortcut::activated, this, [this] { removeSource(list_->currentIndex()); });
    }
    // The list is as tall as its rows, as the dialog grows with them.
    const auto fit = [this] {
        // Counts the frame twice, for the top and bottom edges, then adds each row's hint. A frame
        // of 1 and three rows of 30 give 2 + 90 = 92; with no rows only the frame is left. The
        // hints come from the delegate, so model and delegate have to be set before the first
        // call.
        int height = 2 * list_->frameWidth();
        for (int row = 0; row < sources_->rowCount(); ++row)
            height += list_->sizeHintForRow(row);
        list_->setFixedHeight(height);
    };
    connect(sources_, &QAbstractItemModel::rowsInserted, this, fit);
    connect(sources_, &QAbstractItemModel::rowsRemoved, this, fit);
    connect(sources_, &QAbstractItemModel::modelReset, this, fit);
    // Rows already in the model send no signal to the connections just made, so the first height
    // is set here.
    fit();
    boxLayout->addWidget(list_);
    column->addWidget(listBox_);

    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(QuelboSpacing::small);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("https://packages.example.com/simple"));
    // Return goes straight to addSource without looking at the Add button, so it also submits when
    // the field is blank and the button disabled.
    connect(field_, &QLineEdit::returnPressed, this, &QuelboPackageSourcesDialog::addSource);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    // Return in the field also travels on to the dialog, which would click an auto-default button.
    // With Add left as one the same text would be submitted twice, and with Done as one the dialog
    // would close.
    add_->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &QuelboPackageSourcesDialog::addSource);
    const auto enable = [this] { add_->setEnabled(!field_->text().trimmed().isEmpty()); };
    connect(field_, &QLineEdit::textChanged, this, enable);
    enable();
    addRow->addWidget(field_, 1);
    addRow->addWidget(add_);
    column->addLayout(addRow);

    message_ = textLabel({}, QuelboStyle::font(QuelboTextSize::footnote), ink.colour(QuelboColourRole::faint), this);
    message_->setWordWrap(true);
    column->addWidget(message_);
    column->addStretch(1);

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    column->addLayout(footer);

    // Keep this wording equal to the fallback in addSource, or the hint will change after the
    // first accepted source.
    message_->setText(QStringLiteral("Credentials are not stored in repository URLs. Configure authenticated indexes in pip instead."));
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::faint));
    message_->setPalette(palette);
}

// Reads the model's rows in order, so the result matches the list and not the text still waiting
// in the field.
QStringList QuelboPackageSourcesDialog::shownSources() const
{
    QStringList shown;
    for (const QuelboPackageSource &source : sources_->rows())
        shown.append(source.url);
    return shown;
}

void QuelboPackageSourcesDialog::removeSource(const QModelIndex &index)
{
    // Validity is tested first because rowAt needs a real row; the keyboard shortcuts can pass an
    // invalid index. The default source is refused here, so it stays even when Delete is pressed
    // on it.
    if (!index.isValid() || sources_->rowAt(index.row()).isDefault)
        return;
    packages_.removePackageRepository(sources_->rowAt(index.row()).url);
}

// An accepted address empties the field, which also disables Add through textChanged. A refused
// one stays in place to be corrected, with the reason shown below.
void QuelboPackageSourcesDialog::addSource()
{
    const auto refusal = packages_.addPackageRepository(field_->text());
    if (!refusal)
        field_->clear();
    message_->setText(refusal.value_or(
        QStringLiteral("Credentials are not stored in repository URLs. Configure authenticated indexes in pip instead.")));
    // The colour is set on every call, so an accepted source after a refused one turns the message
    // from the error colour back to faint.
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, refusal ? ink_.colour(QuelboColourRole::error) : ink_.colour(QuelboColourRole::faint));
    message_->setPalette(palette);
}

