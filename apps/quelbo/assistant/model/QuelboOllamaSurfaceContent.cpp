/*
 * Turns the manager's state into the texts and numbers the Ollama surface shows, keeping no state
 * of its own. The status line and the catalogue count depend on the order of their checks, because
 * several conditions can hold at once. The progress line builds on the progress fraction, so bar
 * and text agree on when the counts are usable. For starting the server, a folder list, a search
 * for the unit in it and a choice of command fit together.
 */
#include "QuelboOllamaSurfaceContent.h"

#include "QuelboOllamaSurfaceModel.h"

#include "apps/quelbo/assistant/core/QuelboAssistantText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace QuelboOllamaSurfaceContent {

StatusLine statusLine(const QuelboOllamaSurfaceModel &model)
{
    // An error comes first: a download that fails while connected must say
    // so, not leave a red "Connected" line.
    if (model.errorMessage())
        return {*model.errorMessage(), true};
    // A known version outranks a running refresh, because refresh() keeps the old version until an
    // answer comes. A connected server therefore stays "Connected" while it is asked again.
    if (model.version()) {
        return {QStringLiteral("Connected locally \u00B7 version ") + *model.version() + QStringLiteral(" \u00B7 ")
                    + QuelboAssistantText::counted(model.models().size(), QStringLiteral("model")),
                false};
    }
    if (model.isRefreshing())
        return {QStringLiteral("Connecting to 127.0.0.1:11434\u2026"), false};
    return {QStringLiteral("Ollama is not running on this computer."), false};
}

std::optional<QString> catalogCountText(const QuelboOllamaSurfaceModel &model)
{
    // A catalogue that answered with every model installed counts "0/0";
    // only one that has not answered yet (and has not failed) spins.
    if (!model.isCatalogLoaded() && model.catalogModels().isEmpty() && !model.catalogErrorMessage())
        return std::nullopt;
    // A search that matches 3 of 40 models gives "3/40". Installed models are in neither number,
    // and a failed catalogue gives "0/0".
    return QString::number(model.filteredCatalogModels().size()) + QLatin1Char('/') + QString::number(model.catalogModels().size());
}

bool showsNoCatalogMatch(const QuelboOllamaSurfaceModel &model)
{
    // A list that is empty after a failed load is no missed search. The text is trimmed as in
    // filterCatalog(), so spaces alone are no query.
    return !model.catalogErrorMessage() && !model.catalogSearch().trimmed().isEmpty() && model.filteredCatalogModels().isEmpty();
}

std::optional<double> progressFraction(const std::optional<QuelboOllamaPullProgress> &progress)
{
    // Both counts are needed, and a total of zero or less would make the division meaningless.
    if (!progress || !progress->completed || !progress->total || *progress->total <= 0)
        return std::nullopt;
    // More bytes than the total, such as 5 of 4, give 1.0 and not 1.25.
    return std::clamp(double(*progress->completed) / double(*progress->total), 0.0, 1.0);
}

QString progressStatus(const std::optional<QuelboOllamaPullProgress> &progress)
{
    if (!progress)
        return QStringLiteral("Preparing download");
    const std::optional<double> fraction = progressFraction(progress);
    // A fraction exists only when both counts do, which is why the code below reads them without a
    // check. 999 of 1000 bytes shows as 99%.
    if (!fraction)
        return progress->status;
    // Whole percents rounded down, so 100% means done.
    const int percent = int(std::floor(*fraction * 100.0));
    // The numbers first: a narrow column cuts the end of the line.
    return QStringLiteral("%1% \u00b7 %2 of %3 \u00b7 ")
               .arg(percent)
               .arg(byteCountText(std::min(*progress->completed, *progress->total)), byteCountText(*progress->total))
           + progress->status;
}

QString byteCountText(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    // The SI format divides by 1000, not 1024, and keeps one decimal; the number is written in the
    // user's locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QList<DetailRow> detailRows(const QuelboOllamaModel &model)
{
    const auto shown = [](const std::optional<QString> &value) {
        return value && !value->isEmpty() ? *value : QStringLiteral("\u2014");
    };
    // A model without details is treated as one whose detail fields are all absent, so the same
    // five rows appear with dashes.
    const QuelboOllamaModel::Details details = model.details.value_or(QuelboOllamaModel::Details{});
    return {
        {QStringLiteral("Format"), shown(details.format)},
        {QStringLiteral("Family"), shown(details.family)},
        {QStringLiteral("Parameters"), shown(details.parameterSize)},
        {QStringLiteral("Quantization"), shown(details.quantizationLevel)},
        {QStringLiteral("Digest"), shown(model.digest)},
    };
}

QStringList userServiceFolders()
{
    // With the default locations the order is ~/.config, /etc, ~/.local/share, /usr/local/lib and
    // /usr/lib.
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user"),
                        QStringLiteral("/etc/systemd/user")};
    folders << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/systemd/user");
    folders << QStringLiteral("/usr/local/lib/systemd/user") << QStringLiteral("/usr/lib/systemd/user");
    return folders;
}

bool hasUserService(const QStringList &folders)
{
    // The search ends at the first hit. An empty list gives false, and so does a link whose target
    // is gone.
    return std::any_of(folders.begin(), folders.end(),
                       [](const QString &folder) { return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("ollama.service"))); });
}

QString startCommand(bool userService)
{
    return userService ? QStringLiteral("systemctl --user start ollama") : QStringLiteral("ollama serve");
}

QUrl downloadPageURL() { return QUrl(QStringLiteral("https://ollama.com/download/linux")); }

QUrl libraryPageURL() { return QUrl(QStringLiteral("https://ollama.com/library")); }

} // namespace QuelboOllamaSurfaceContent
