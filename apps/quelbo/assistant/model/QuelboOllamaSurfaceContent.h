#pragma once

#include "apps/quelbo/assistant/core/QuelboOllamaModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QuelboOllamaSurfaceModel;

// What the Ollama surface shows, decided from the manager's state without
// any widget: texts, counts, the progress bar's value and the details.
namespace QuelboOllamaSurfaceContent {

struct StatusLine {
    QString text;
    bool isError = false;
    bool operator==(const StatusLine &) const = default;
};
// The line under the "Ollama" title.
StatusLine statusLine(const QuelboOllamaSurfaceModel &model);

// "shown/all" of the catalogue header, or none while the catalogue has not
// answered yet (the header shows a spinner instead).
std::optional<QString> catalogCountText(const QuelboOllamaSurfaceModel &model);
// The no-match message shows under an empty list only for a real query.
bool showsNoCatalogMatch(const QuelboOllamaSurfaceModel &model);

// The determinate bar's value, 0 to 1, or none for the indeterminate spinner.
std::optional<double> progressFraction(const std::optional<QuelboOllamaPullProgress> &progress);
// The line under the bar: with counts, the percent and the bytes so far of
// the whole, then the server's status.
QString progressStatus(const std::optional<QuelboOllamaPullProgress> &progress);

// A model's size in decimal units ("4.7 GB").
QString byteCountText(qint64 bytes);

struct DetailRow {
    QString label;
    QString value;
    bool operator==(const DetailRow &) const = default;
};
// Format, Family, Parameters, Quantization and Digest; a missing value is an em dash.
QList<DetailRow> detailRows(const QuelboOllamaModel &model);

// The folders systemd looks in for user units, this user's first.
QStringList userServiceFolders();
// Whether one of `folders` holds an "ollama.service" unit.
bool hasUserService(const QStringList &folders);
// The command that starts the server here: the user service when there is
// one, the server in a terminal otherwise.
QString startCommand(bool userService);

QUrl downloadPageURL();
QUrl libraryPageURL();

} // namespace QuelboOllamaSurfaceContent
