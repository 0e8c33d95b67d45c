#pragma once

#include "apps/quelbo/helper_setup/QuelboHelperInstallerDownload.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QuelboHelperPreferenceModel;

// Everything the Helper pane shows, decided from the model and the shared
// installer download: texts, which sections and controls appear, and which
// are enabled. The pane only lays it out.
struct QuelboHelperPaneContent {
    enum class Tone { none, success, warning, failure, secondary };
    struct Line {
        QString text;
        QString symbol;
        Tone tone = Tone::none;
        bool operator==(const Line &) const = default;
    };

    // Connection
    bool connected = false;
    QString connectionTitle;
    QString connectionDetail;
    QString refreshTitle;
    bool refreshEnabled = true;

    // Installation
    bool showsInstallation = false;
    QString installHeadline;
    QString installCaption;
    QString downloadTitle;
    bool downloadEnabled = false;
    bool downloadOpensUpdatePanel = false;
    std::optional<double> downloadProgress; // shown as a bar while downloading
    std::optional<Line> installerLine;

    // Technical Status
    bool readingDiagnostics = false;
    std::optional<Line> diagnosticsNotice;         // instead of the rows
    QList<QPair<QString, QString>> diagnosticsRows; // label, value
    bool showsRestart = false;
    bool restartBusy = false;
    bool restartEnabled = false;
    std::optional<Line> restartResult;

    // Remove Helper
    bool showsRemove = false;
    bool uninstallBusy = false;
    bool showsUninstallButton = false;
    bool uninstallEnabled = false;
    QString uninstallHelp;
    std::optional<Line> uninstallNote;
    std::optional<Line> uninstallMessage;
    std::optional<Line> uninstallError;

    static QuelboHelperPaneContent make(const QuelboHelperPreferenceModel &model,
                                        const QuelboHelperInstallerDownload::State &download);
};

// 42s, 12m 5s, 3h 12m.
QString quelboHelperUptimeText(qint64 seconds);
// A byte count in powers of 1024 with its unit ("8 MB" for 8 MiB).
QString quelboHelperByteCountText(qint64 bytes);
