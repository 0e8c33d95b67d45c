#pragma once

#include "QuelboProjectStatusController.h"
#include "QuelboToolchainFacts.h"

#include "apps/quelbo/project/QuelboProjectOverviewAction.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectToolStatus.h"

#include <QList>
#include <QString>

#include <optional>

// One coloured label of the status strip.
struct QuelboProjectStatusLabelContent {
    QString value;
    QuelboProjectStatusColor color = QuelboProjectStatusColor::secondary;
    QString help;

    bool operator==(const QuelboProjectStatusLabelContent &) const = default;
};

// The labels of the strip's info section. Every layout reads the same label
// values; without a snapshot each says "Loading".
struct QuelboProjectStatusInfoLabels {
    QuelboProjectStatusLabelContent project;
    QuelboProjectStatusLabelContent health;
    QuelboProjectStatusLabelContent interpreter;
    QuelboProjectStatusLabelContent languageServer;
    QuelboProjectStatusLabelContent packages;
    QuelboProjectStatusLabelContent run;

    static QuelboProjectStatusInfoLabels make(const std::optional<QuelboProjectSnapshot> &snapshot,
                                              const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());
};

// Which labels the info section shows: the widest layout that fits.
enum class QuelboProjectStatusInfoLayout {
    full,       // Project, Health, Interpreter, LSP, Packages; 12 apart
    compact,    // Health, Interpreter, Run; 10 apart
    healthOnly, // Health
};

namespace QuelboProjectStatusStripLayout {

inline constexpr int height = 33;
inline constexpr int horizontalPadding = 10;
inline constexpr int itemSpacing = 10;
inline constexpr int minimumSpacer = 6;
inline constexpr int fullSpacing = 12;
inline constexpr int compactSpacing = 10;

// The natural width of a row of items with the spacing between them.
int rowWidth(const QList<int> &itemWidths, int spacing);
// The first layout whose natural width fits `offered`, else the Health label
// alone. Only the widths count.
QuelboProjectStatusInfoLayout chooseInfoLayout(int fullWidth, int compactWidth, int offered);
// What the info section is offered: the strip's width less its padding, the
// action section's natural width (it never gives any up), the spacer's
// minimum and the spacing around it.
int infoWidthOffered(int stripWidth, int actionSectionWidth);

} // namespace QuelboProjectStatusStripLayout

// The entries of the "More Project Actions" menu.
struct QuelboProjectStatusMenuEntry {
    QuelboProjectOverviewAction::Kind kind;
    QString title;
    QString symbol;
    bool enabled = true;

    bool operator==(const QuelboProjectStatusMenuEntry &) const = default;
};

// What the action section shows for a snapshot and the activity values.
struct QuelboProjectStatusActionContent {
    bool showsBusyIndicator = false;
    bool showsStopRun = false;
    bool stopRunEnabled = false;
    QString stopRunHelp;
    bool showsStopTask = false;
    bool stopTaskEnabled = false;
    QString stopTaskHelp;
    QList<QuelboProjectStatusMenuEntry> moreActions;

    static QuelboProjectStatusActionContent make(const std::optional<QuelboProjectSnapshot> &snapshot,
                                                 const QuelboProjectStatusActivity &activity);
};

// The project task menu: which tasks it offers, which can start now, and its
// tooltip.
namespace QuelboProjectStatusTaskMenu {

// Build, Test, Ruff, Mypy, Analyze (never Package).
QList<QuelboProjectTask> offeredTasks();
// "hammer", "checkmark.circle", ...; with the short title.
QString symbol(QuelboProjectTask task);
bool canRun(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
            QuelboProjectTask task, const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());
QString menuHelp(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                 const QuelboToolchainFacts &toolchain = QuelboToolchainFacts::application());

} // namespace QuelboProjectStatusTaskMenu
