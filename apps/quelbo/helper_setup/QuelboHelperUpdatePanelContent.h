#pragma once

#include "QuelboHelperInstallerDownload.h"

#include "libs/helper_protocol/QuelboHelperReleaseTypes.h"

#include <QList>
#include <QString>

#include <optional>

// What the update panel shows for one moment of the coordinator and the
// installer download: decided here, drawn by the panel.
struct QuelboHelperUpdatePanelContent {
    struct Row {
        QString label;
        QString value;
        bool emphasised = false;
        bool operator==(const Row &) const = default;
    };
    enum class Status { none, installing, downloading, verifying, failure, notice };
    // setAside: a required update whose download failed is put off, with
    // the Helper's features kept off.
    enum class Secondary { none, cancel, cancelDownload, later, setAside };

    QString title;
    QString subtitle;
    QList<Row> rows;
    Status status = Status::none;
    QString statusText;
    Secondary secondary = Secondary::none;
    QString primaryTitle;
    bool primaryEnabled = false;
    // Once an install has run (started or not): asks the Helper again.
    bool checkAgain = false;

    struct Inputs {
        std::optional<QuelboHelperWire::HelperRelease> latestRelease;
        std::optional<QString> installedVersion;
        bool updateRequired = false;
        QuelboHelperInstallerDownload::State download;
    };
    static QuelboHelperUpdatePanelContent make(const Inputs &in);

    static QString secondaryTitle(Secondary secondary);
    static QString caption();
    static QString checkAgainTitle() { return QStringLiteral("Check Again"); }
};
