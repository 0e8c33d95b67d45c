/*
 * Builds the dialog's widgets once and then redraws them from the model. A changed() from the
 * model leads to refresh(), which gets plain values from Content::make(), sets the header and
 * footer from them, and passes the steps, banners and ready tile on as keyed rows that makeRow()
 * turns into widgets. Clicks go the other way, into the model, and its next change brings the
 * result back. The explanatory sections above the rows are made once and take no part in this.
 */
#include "QuelboHelperOnboardingDialog.h"

#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"
#include "apps/quelbo/helper_setup/QuelboHelperOnboardingContent.h"
#include "apps/quelbo/helper_setup/QuelboHelperOnboardingModel.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboKeyedWidgetRows.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

using Content = QuelboHelperOnboardingContent;

// A column on a rounded, faintly tinted tile.
class Tile final : public QWidget {
public:
    Tile(const QColor &fill, qreal radius, QWidget *parent) : QWidget(parent), fill_(fill), radius_(radius) {}

protected:
    // Fills the rounded shape alone, so the corners and, with a translucent fill, the whole tile
    // let the parent's background through.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.fillPath(path, fill_);
    }

private:
    QColor fill_;
    qreal radius_;
};

// The colour goes in through the label's own palette, so it is fixed when the label is made.
// Labels inside the keyed rows get a new colour by being made again.
QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent, bool wraps = false)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(wraps);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

// The secondary tone leaves the switch and ends at the muted colour. That one comes from the
// colours passed in, so a row's text matches the rest of the row.
QColor toneColour(Content::Tone tone, const QuelboChromeColors &ink)
{
    switch (tone) {
    case Content::Tone::green:
        return QuelboStyle::colour(QuelboColourRole::success);
    case Content::Tone::orange:
        return QuelboStyle::colour(QuelboColourRole::warning);
    case Content::Tone::secondary:
        break;
    }
    return ink.colour(QuelboColourRole::muted);
}

// The step's number in a circle, or a check mark once it is done.
class StepBadge final : public QWidget {
public:
    // Takes a copy of the colours because painting happens later, when the caller's object may be
    // gone.
    StepBadge(int number, bool done, const QuelboChromeColors &ink, QWidget *parent)
        : QWidget(parent), number_(number), done_(done), ink_(ink)
    {
        setFixedSize(QuelboControlSize::tile, QuelboControlSize::tile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(done_ ? QuelboStyle::colour(QuelboColourRole::success) : QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::muted), 0.32));
        painter.drawEllipse(rect());
        // A finished step returns here, so its number is never drawn under the check mark.
        if (done_) {
            const QPixmap mark = QuelboIcons::pixmap(QStringLiteral("checkmark"), QuelboStyle::colour(QuelboColourRole::onAccent), 12, this->devicePixelRatioF(), true);
            // Centres the 12-pixel mark by halving what is left: in a badge 24 pixels wide it
            // would start at (24 - 12) / 2 = 6. Dividing by 2.0 keeps the half pixel of an odd
            // size.
            painter.drawPixmap(QPointF((width() - 12) / 2.0, (height() - 12) / 2.0), mark);
            return;
        }
        painter.setPen(ink_.colour(QuelboColourRole::muted));
        painter.setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    bool done_;
    QuelboChromeColors ink_;
};

// Builds the tile for one message. A kind that is neither success nor failure takes the info
// colour, and the same colour serves the icon and, at 0.10 opacity, the tile behind it.
QWidget *banner(const Content::Banner &b, const QuelboChromeColors &ink, QWidget *parent)
{
    const QColor colour = b.kind == Content::Banner::Kind::success   ? QuelboStyle::colour(QuelboColourRole::success)
                          : b.kind == Content::Banner::Kind::failure ? QuelboStyle::colour(QuelboColourRole::error)
                                                                     : QuelboStyle::colour(QuelboColourRole::info);
    auto *tile = new Tile(QuelboChromeColors::withOpacity(colour, 0.10), QuelboRadius::panel, parent);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    row->setSpacing(QuelboSpacing::regular);
    auto *icon = new QLabel(tile);
    icon->setPixmap(QuelboIcons::pixmap(b.symbol, colour, 13, tile->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *text = label(b.text, QuelboStyle::font(QuelboTextSize::callout), ink.colour(QuelboColourRole::text), tile, true);
    // Selectable, so that the text of a failure can be copied.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setObjectName(QStringLiteral("bannerText"));
    row->addWidget(text, 1);
    return tile;
}

} // namespace

// Everything one dynamic row shows, as a plain value. The defaulted comparison tells whether a row
// has changed, so whatever makeRow() draws from must be a field here; otherwise a change to it
// would not count. The kind says whether step or banner is filled in, and a ready row uses
// neither.
struct QuelboHelperOnboardingDialog::Row {
    enum class Kind { step, banner, ready };
    Kind kind = Kind::step;
    // Names the row from one refresh to the next, so it must be unique within the list and must
    // not depend on the text shown.
    QString key;
    Content::Step step;
    Content::Banner banner;
    // The colours it was drawn in: a new palette draws it again.
    QuelboChromeColors ink;

    bool operator==(const Row &) const = default;
};

// Wraps the template in a nested type, so the dialog can hold it through a pointer and the row
// type can stay in this file.
struct QuelboHelperOnboardingDialog::Rows {
    QuelboKeyedWidgetRows<Row> keyed;
};

// Defined here, after Rows, because deleting the object behind rows_ needs the complete type.
QuelboHelperOnboardingDialog::~QuelboHelperOnboardingDialog() = default;

// Makes the widgets in the order they appear and leaves their changing texts, icons and visibility
// to the refresh() at the end. That call must stay last, since it uses the header labels, the
// footer buttons and rows_.
QuelboHelperOnboardingDialog::QuelboHelperOnboardingDialog(QuelboHelperOnboardingModel *model, QWidget *parent)
    : QDialog(parent)
    , model_(model)
{
    // The dialog becomes the model's parent and deletes it with itself, so the caller must not
    // delete the model or use it after the dialog is gone.
    model_->setParent(this);
    setWindowTitle(QStringLiteral("Quelbo Helper"));
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(QuelboSpacing::section, QuelboSpacing::broad, QuelboSpacing::section, QuelboSpacing::broad);
    header->setSpacing(QuelboSpacing::wide);
    symbol_ = new QLabel(this);
    symbol_->setFixedWidth(QuelboControlSize::paneHeader);
    symbol_->setAlignment(Qt::AlignCenter);
    header->addWidget(symbol_);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(QuelboSpacing::tight);
    title_ = label({}, QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold), ink.colour(QuelboColourRole::text), this);
    subtitle_ = label({}, QuelboStyle::font(QuelboTextSize::callout), ink.colour(QuelboColourRole::muted), this, true);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    header->addLayout(texts, 1);
    busy_ = new QuelboSpinner(16, this);
    header->addWidget(busy_, 0, Qt::AlignVCenter);
    root->addLayout(header);

    // Called once for each line, because a widget can stand in a single place in a layout.
    auto divider = [this] {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, QuelboChromeColors::current(this).colour(QuelboColourRole::divider));
        line->setPalette(palette);
        return line;
    };
    root->addWidget(divider());

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read once, here: a model that has a project when the dialog is made gets 500 pixels, one
    // without gets 420. The height stays fixed afterwards, and longer content scrolls.
    scroll->setFixedHeight(model_->inputs().projectURL ? 500 : 420);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section);
    column->setSpacing(QuelboSpacing::broad);
    column->addWidget(makeStaticSections(content));
    dynamic_ = new QWidget(content);
    dynamicLayout_ = new QVBoxLayout(dynamic_);
    dynamicLayout_->setContentsMargins(0, 0, 0, 0);
    dynamicLayout_->setSpacing(QuelboSpacing::broad);
    // Needs dynamicLayout_ to exist already, since it is given the layout itself. The first
    // function gives a row's key and the second builds its widget; the second captures this, so
    // the rows must not be used after the dialog.
    rows_ = std::make_unique<Rows>(Rows{QuelboKeyedWidgetRows<Row>(
        *dynamicLayout_, 0, [](const Row &row) { return row.key; }, [this](const Row &row) { return makeRow(row); })});
    column->addWidget(dynamic_);
    column->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll);
    root->addWidget(divider());

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    footer->setSpacing(QuelboSpacing::regular);
    checkAgain_ = new QPushButton(this);
    // Push buttons in a QDialog are auto-default, which would let Return press whichever one has
    // the focus. Turning that off here and on the other two leaves Return to the primary button.
    checkAgain_->setAutoDefault(false);
    uninstall_ = new QPushButton(QStringLiteral("Uninstall Helper\u2026"), this);
    uninstall_->setAutoDefault(false);
    uninstall_->setToolTip(QStringLiteral("Stop and remove the optional Helper, its MCP executable and its local logs."));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setAutoDefault(false);
    primary_ = new QPushButton(this);
    primary_->setDefault(true);
    pending_ = label(QStringLiteral("Stable update pending"), QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold), QuelboStyle::colour(QuelboColourRole::warning), this);
    footer->addWidget(checkAgain_);
    footer->addWidget(uninstall_);
    footer->addStretch(1);
    footer->addWidget(close_);
    footer->addWidget(pending_);
    footer->addWidget(primary_);
    root->addLayout(footer);

    // The button asks the model for a new look; nothing is redrawn here, because the model's
    // changed() does that.
    connect(checkAgain_, &QPushButton::clicked, this, [this] { model_->refresh(true); });
    connect(uninstall_, &QPushButton::clicked, this, &QuelboHelperOnboardingDialog::askToUninstall);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(primary_, &QPushButton::clicked, this, [this] {
        // The footer is worked out again at the click instead of being remembered from the last
        // refresh, so the action fits the model's state at that moment. For none and pending the
        // button is hidden, and a click that still arrives does nothing.
        switch (Content::make(*model_).footer.primary) {
        case Content::Primary::installer:
            model_->runInstallerAction();
            break;
        case Content::Primary::preparation:
            model_->prepareProject();
            break;
        case Content::Primary::done:
            accept();
            break;
        case Content::Primary::none:
        case Content::Primary::pending:
            break;
        }
    });
    connect(model_, &QuelboHelperOnboardingModel::changed, this, &QuelboHelperOnboardingDialog::refresh);
    // Coming back to Quelbo from another application tells the model, which may have missed what
    // was done there. A hidden dialog leaves it alone.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            model_->applicationBecameActive();
    });
    setFixedWidth(QuelboExtent::wideDialog);
    refresh();
}

// Makes the part that does not depend on the model: the introduction, the list of what the Helper
// adds, and the folded privacy text. It stands outside the keyed rows, so a refresh neither
// rebuilds it nor folds the privacy text up again.
QWidget *QuelboHelperOnboardingDialog::makeStaticSections(QWidget *parent)
{
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(QuelboSpacing::broad);

    auto *intro = new Tile(QuelboChromeColors::withOpacity(QuelboStyle::colour(QuelboColourRole::info), 0.10), QuelboRadius::popup, holder);
    auto *introColumn = new QVBoxLayout(intro);
    introColumn->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
    introColumn->setSpacing(QuelboSpacing::medium);
    introColumn->addWidget(label(QStringLiteral("Quelbo works without the Helper"), QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold),
                                 ink.colour(QuelboColourRole::text), intro));
    introColumn->addWidget(label(QStringLiteral("You can edit and run Python with the built-in interpreter. Install the optional Helper "
                                                "only when you want a separate project environment, external Python, advanced package "
                                                "installation, or the Project Terminal."),
                                 QuelboStyle::font(QuelboTextSize::callout), ink.colour(QuelboColourRole::muted), intro, true));
    column->addWidget(intro);

    auto *adds = new QVBoxLayout;
    adds->setSpacing(QuelboSpacing::medium);
    adds->addWidget(label(QStringLiteral("What it adds"), QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold), ink.colour(QuelboColourRole::text), holder));
    // One entry for each feature shown; a new one needs nothing but a line here, because the loop
    // below builds icon, title and detail alike for all of them.
    const struct {
        const char *symbol;
        const char *title;
        const char *detail;
    } rows[] = {
        {"folder.badge.gearshape", "A separate environment for each project", "Creates and uses a .venv so project packages stay isolated."},
        {"tray.and.arrow.down", "More Python packages", "Installs packages with pip into the project's own environment."},
        {"terminal", "External Python and Project Terminal",
         "Uses a Python installation you select and provides a real terminal for the project."},
    };
    for (const auto &r : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(QuelboSpacing::medium);
        auto *icon = new QLabel(holder);
        icon->setFixedWidth(QuelboControlSize::rowButton);
        icon->setPixmap(QuelboIcons::pixmap(QString::fromLatin1(r.symbol), ink.colour(QuelboColourRole::muted), 14, holder->devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(QuelboSpacing::tight);
        texts->addWidget(label(QString::fromUtf8(r.title), QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold), ink.colour(QuelboColourRole::text), holder));
        texts->addWidget(label(QString::fromUtf8(r.detail), QuelboStyle::font(QuelboTextSize::callout), ink.colour(QuelboColourRole::muted), holder, true));
        row->addLayout(texts, 1);
        adds->addLayout(row);
    }
    column->addLayout(adds);

    auto *privacy = new Tile(QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::muted), 0.10), QuelboRadius::popup, holder);
    auto *privacyColumn = new QVBoxLayout(privacy);
    privacyColumn->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
    privacyColumn->setSpacing(QuelboSpacing::regular);
    auto *toggle = new QToolButton(privacy);
    // A single "&" in a button's text would mark a shortcut letter; the doubled one shows as "&".
    toggle->setText(QStringLiteral("Privacy && security"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
    auto *privacyText = label(QStringLiteral("The Helper is checked against its release's SHA-256 digest. It runs locally as your user, "
                                             "never uploads your code, and is installed only when you choose\u2014without an administrator "
                                             "password."),
                              QuelboStyle::font(QuelboTextSize::callout), ink.colour(QuelboColourRole::muted), privacy, true);
    // Hidden to match the unchecked button and its right arrow. The handler below changes arrow
    // and text together, so the two stay in step.
    privacyText->setVisible(false);
    connect(toggle, &QToolButton::toggled, privacyText, [toggle, privacyText](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        privacyText->setVisible(open);
    });
    privacyColumn->addWidget(toggle, 0, Qt::AlignLeft);
    privacyColumn->addWidget(privacyText);
    column->addWidget(privacy);
    return holder;
}

// Builds the widget for one row from the row's value alone, without asking the model, so equal
// rows look the same. The colours come from the row too, since they are part of what is compared.
// The tiles are made as children of dynamic_, where shownTexts() looks for their labels.
QWidget *QuelboHelperOnboardingDialog::makeRow(const Row &made)
{
    const QuelboChromeColors &ink = made.ink;
    if (made.kind == Row::Kind::banner)
        return banner(made.banner, ink, dynamic_);
    // The ready tile has fixed texts, so its row needs just the kind, the key and the colours.
    if (made.kind == Row::Kind::ready) {
        auto *tile = new Tile(QuelboChromeColors::withOpacity(QuelboStyle::colour(QuelboColourRole::success), 0.11), QuelboRadius::popup, dynamic_);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
        row->setSpacing(QuelboSpacing::medium);
        auto *icon = new QLabel(tile);
        icon->setPixmap(QuelboIcons::pixmap(QStringLiteral("checkmark.seal"), QuelboStyle::colour(QuelboColourRole::success), 22, tile->devicePixelRatioF()));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(QuelboSpacing::tight);
        auto *ready = label(QStringLiteral("Ready to Run"), QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold), ink.colour(QuelboColourRole::text), tile);
        ready->setObjectName(QStringLiteral("readyTitle"));
        texts->addWidget(ready);
        texts->addWidget(label(QStringLiteral("The project environment and all declared dependencies are ready."), QuelboStyle::font(QuelboTextSize::callout),
                               ink.colour(QuelboColourRole::muted), tile, true));
        row->addLayout(texts, 1);
        return tile;
    }
    const Content::Step &step = made.step;
    auto *tile = new Tile(QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::muted), 0.10), QuelboRadius::popup, dynamic_);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
    row->setSpacing(QuelboSpacing::wide);
    row->addWidget(new StepBadge(step.number, step.done, ink, tile), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(QuelboSpacing::narrow);
    auto *title = label(step.title, QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold), ink.colour(QuelboColourRole::text), tile);
    // The object names let a label be found by its role, whatever its text says.
    title->setObjectName(QStringLiteral("stepTitle"));
    auto *detail = label(step.detail, QuelboStyle::font(QuelboTextSize::callout), ink.colour(QuelboColourRole::muted), tile, true);
    detail->setObjectName(QStringLiteral("stepDetail"));
    texts->addWidget(title);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    row->addSpacing(QuelboSpacing::wide);
    // The right-hand side depends on what the step has to report. Each case adds its own widgets
    // to the row, and none leaves just the title and detail.
    switch (step.trailing) {
    case Content::Trailing::none:
        break;
    case Content::Trailing::text: {
        // A secondary tone is set in normal weight, while the green and orange ones are half bold
        // to stand out.
        auto *text = label(step.trailingText, QuelboStyle::font(QuelboTextSize::callout, step.trailingTone == Content::Tone::secondary ? QFont::Normal : QFont::DemiBold),
                           toneColour(step.trailingTone, ink), tile);
        text->setObjectName(QStringLiteral("stepStatus"));
        row->addWidget(text, 0, Qt::AlignTop);
        break;
    }
    case Content::Trailing::checkForUpdate: {
        auto *button = new QPushButton(step.trailingText, tile);
        button->setIcon(QIcon(QuelboIcons::pixmap(QStringLiteral("arrow.clockwise"), ink.colour(QuelboColourRole::text), 12, tile->devicePixelRatioF())));
        button->setEnabled(step.trailingEnabled);
        button->setAutoDefault(false);
        // The dialog is the receiver, but the connection also ends when the row is made again and
        // this button is deleted.
        connect(button, &QPushButton::clicked, this, [this] { model_->checkForCompatibleUpdate(); });
        row->addWidget(button, 0, Qt::AlignTop);
        break;
    }
    case Content::Trailing::progress: {
        auto *box = new QVBoxLayout;
        box->setSpacing(QuelboSpacing::narrow);
        auto *bar = new QProgressBar(tile);
        // The step's progress is a fraction, scaled to whole thousandths because the bar takes
        // integers: 0.25 becomes 250 of 1000. A range of 100 would move in coarser steps.
        bar->setRange(0, 1000);
        bar->setValue(int(step.progress * 1000));
        bar->setTextVisible(false);
        bar->setFixedSize(2 * QuelboControlSize::busyBar, QuelboControlSize::bar);
        box->addWidget(bar, 0, Qt::AlignRight);
        box->addWidget(label(step.trailingText, QuelboStyle::font(QuelboTextSize::body, QFont::Medium), ink.colour(QuelboColourRole::muted), tile), 0, Qt::AlignRight);
        row->addLayout(box);
        break;
    }
    case Content::Trailing::verifying: {
        auto *bar = new QProgressBar(tile);
        // A range from 0 to 0 makes Qt show a busy bar with no percentage, because verifying
        // reports no progress here.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
        row->addWidget(bar, 0, Qt::AlignVCenter);
        row->addWidget(label(step.trailingText, QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold), ink.colour(QuelboColourRole::text), tile), 0, Qt::AlignTop);
        break;
    }
    }
    return tile;
}

// Brings all changing parts in line with the model and can be called at any time once the
// constructor has made the widgets. Header and footer are set anew on each call; the rows go
// through the keyed list, which compares them with what is there.
void QuelboHelperOnboardingDialog::refresh()
{
    const Content content = Content::make(*model_);
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    symbol_->setPixmap(QuelboIcons::pixmap(content.header.symbol, content.header.complete ? QuelboStyle::colour(QuelboColourRole::success) : QuelboStyle::colour(QuelboColourRole::info), 26, this->devicePixelRatioF()));
    title_->setText(content.header.title);
    subtitle_->setText(content.header.subtitle);
    busy_->setVisible(content.header.busy);

    // The steps, banners and ready row in their order; each is made again
    // only when what it shows changed, so a button in one the update left
    // alone keeps the keyboard.
    QList<Row> rows;
    // The key holds the step's number, such as "step 2", so a step whose title, detail or progress
    // changes is still the same row.
    const auto step = [&](const Content::Step &shown) {
        rows.append({Row::Kind::step, QStringLiteral("step %1").arg(shown.number), shown, {}, ink});
    };
    // The key is the place plus the index, such as "operation banner 0". The two places have
    // different prefixes, so the first banner of one cannot be taken for the first of the other.
    const auto banners = [&](const QList<Content::Banner> &shown, const QString &place) {
        for (qsizetype i = 0; i < shown.size(); ++i)
            rows.append({Row::Kind::banner, place + QString::number(i), {}, shown.at(i), ink});
    };
    // Taken out of the loop so that its banners can follow it directly. The list must hold at
    // least one step, because first() may not be called on an empty one.
    step(content.steps.first());
    banners(content.bannersAfterFirstStep, QStringLiteral("banner after the first step "));
    // Starts at 1, since the first step is already in the list; with a single step the loop adds
    // nothing.
    for (qsizetype i = 1; i < content.steps.size(); ++i)
        step(content.steps[i]);
    if (content.ready)
        rows.append({Row::Kind::ready, QStringLiteral("ready"), {}, {}, ink});
    banners(content.operationBanners, QStringLiteral("operation banner "));
    // The list is handed over complete and in display order, so a banner or ready tile that no
    // longer applies is taken away by being left out.
    rows_->keyed.setRows(rows);

    const Content::Footer &f = content.footer;
    checkAgain_->setText(f.checkAgainTitle);
    checkAgain_->setIcon(QIcon(QuelboIcons::pixmap(QStringLiteral("arrow.clockwise"), ink.colour(QuelboColourRole::text), 12, this->devicePixelRatioF())));
    checkAgain_->setEnabled(f.checkAgainEnabled);
    uninstall_->setVisible(f.showUninstall);
    uninstall_->setEnabled(f.uninstallEnabled);
    // The pending label stands where the primary button would be. The two conditions exclude each
    // other, so at most one of them shows, and for none neither does.
    pending_->setVisible(f.primary == Content::Primary::pending);
    const bool button = f.primary == Content::Primary::installer || f.primary == Content::Primary::preparation
                        || f.primary == Content::Primary::done;
    primary_->setVisible(button);
    // "&" in a title ("Create .venv & Install") is shown as written, not taken for a shortcut letter.
    primary_->setText(QString(f.primaryTitle).replace(u'&', QStringLiteral("&&")));
    // An empty icon is set when there is no symbol, or the one from an earlier state would stay on
    // the button.
    primary_->setIcon(f.primarySymbol.isEmpty() ? QIcon() : QIcon(QuelboIcons::pixmap(f.primarySymbol, ink.colour(QuelboColourRole::text), 12, this->devicePixelRatioF())));
    primary_->setEnabled(f.primaryEnabled);
    primary_->setToolTip(f.primaryHelp);
}

// Collects the label texts below dynamic_ at any depth, in the order of the child objects. Labels
// that carry just an icon have no text and are left out, and so are the step numbers, which
// StepBadge paints instead of using a label. Header, footer and the fixed sections are not
// included.
QStringList QuelboHelperOnboardingDialog::shownTexts() const
{
    QStringList texts;
    for (QLabel *l : dynamic_->findChildren<QLabel *>()) {
        if (!l->text().isEmpty())
            texts.append(l->text());
    }
    return texts;
}

// The model decides first whether the question may be asked; when its state does not say so,
// nothing opens. Otherwise the answer goes back through answerUninstall() however the question is
// closed.
void QuelboHelperOnboardingDialog::askToUninstall()
{
    model_->askToUninstall();
    if (!model_->state().showingUninstallConfirmation)
        return;
    auto *question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Uninstall Quelbo Helper?"),
                                     QStringLiteral("Advanced project environments, package installation, Terminal, Services, and MCP "
                                                    "integrations will stop working until Helper is installed again. Built-in Python "
                                                    "remains available."),
                                     QMessageBox::NoButton, this);
    // Deletion on close is deferred to the event loop, so the handler below can still ask the box
    // which button was clicked.
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *remove = question->addButton(QStringLiteral("Uninstall Helper"), QMessageBox::DestructiveRole);
    connect(question, &QMessageBox::finished, this, [this, question, remove] {
        // Just a click on the remove button counts as yes. Cancel, Escape or closing the window
        // all pass false, so the model hears of a refusal too.
        model_->answerUninstall(question->clickedButton() == remove);
    });
    // open() shows the question modal to this dialog and returns at once, so the answer arrives in
    // the handler above and nothing after this call may rely on it.
    question->open();
}

// The model is asked to refresh when the dialog is first shown, not when it is made, so one that
// is never shown asks for nothing. Later show events, such as after being minimised, do not ask
// again.
void QuelboHelperOnboardingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!refreshedOnShow_) {
        refreshedOnShow_ = true;
        model_->refresh(true);
    }
}

// A new palette gives refresh() new colours. They are a field of each row, so all rows then differ
// from the shown ones and are drawn again, and the icons of header and footer are made anew in the
// same pass.
void QuelboHelperOnboardingDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        refresh();
}
