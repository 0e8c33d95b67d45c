#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QuelboAppInfo;

// The link to the product's feedback form on the outside web-form service,
// carrying the application's name, version, build and the machine's model.
class QuelboFeedbackFormLink {
public:
    // The machine's model: the DMI product name, else the uname machine field.
    static std::optional<QString> getMacModel();
    // The machine field of uname (the processor architecture).
    static QString getiOSDeviceModel();
    // https://<host>/<form id>?appName=<name - V:version (B:build) - model>;
    // absent when no link can be formed (no form configured).
    static std::optional<QUrl> feedbackUrl();
    // The same link for the given bundle and model (the operation above uses
    // the main bundle and getMacModel()).
    static std::optional<QUrl> feedbackUrl(const QuelboAppInfo &bundle, const std::optional<QString> &model);

    // The form's host and numeric identifier are deployment values, built in
    // from the build configuration; a host may set them at start-up.
    static QString formHost();
    static QString formIdentifier();
    static void setForm(const QString &host, const QString &identifier);

    // Where the DMI product name is read (tests point it elsewhere).
    static void setProductNamePath(const QString &path);
};
