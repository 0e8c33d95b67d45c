#pragma once

#include "libs/helper_protocol/QuelboHelperReleaseTypes.h"
#include "libs/helper_protocol/QuelboHelperStatusTypes.h"

#include <QFuture>
#include <QPromise>

// A future that has finished with value.
template <typename T>
QFuture<T> ready(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// A Helper that answers its status as running and verified.
inline QuelboHelperWire::HelperStatus running(std::optional<QString> version)
{
    QuelboHelperWire::HelperStatus s;
    s.ok = true;
    s.authenticated = true;
    s.version = std::move(version);
    return s;
}

// A stable release that passes every check before a download.
inline QuelboHelperWire::HelperRelease releaseOf(const QString &version, bool mandatory = false)
{
    QuelboHelperWire::HelperRelease r;
    r.version = version;
    r.mandatory = mandatory;
    r.size = 10;
    r.sha256 = QString(64, QLatin1Char('a'));
    r.downloadURL = QUrl(QStringLiteral("https://releases.example.com/r.tar.gz"));
    return r;
}
