#pragma once

#include <QList>
#include <QString>

#include <optional>

class QuelboHelperOnboardingModel;

// What the Helper set-up dialog shows for one moment of its model: the
// header, the three steps, the ready row, the banners and the footer.
// Decided here, drawn by the dialog.
struct QuelboHelperOnboardingContent {
    struct Header {
        QString symbol;
        bool complete = false; // the symbol in green
        QString title;
        QString subtitle;
        bool busy = false;
    };
    enum class Trailing { none, text, checkForUpdate, progress, verifying };
    enum class Tone { secondary, green, orange };
    struct Step {
        int number = 0;
        bool done = false;
        QString title;
        QString detail;
        Trailing trailing = Trailing::none;
        QString trailingText;
        Tone trailingTone = Tone::secondary;
        bool trailingEnabled = true; // the Check for Update button
        double progress = 0;

        bool operator==(const Step &) const = default;
    };
    struct Banner {
        QString text;
        QString symbol;
        enum class Kind { success, failure, information } kind = Kind::information;

        bool operator==(const Banner &) const = default;
    };
    enum class Primary { none, installer, preparation, done, pending };
    struct Footer {
        QString checkAgainTitle;
        bool checkAgainEnabled = true;
        bool showUninstall = false;
        bool uninstallEnabled = true;
        Primary primary = Primary::none;
        QString primaryTitle;
        QString primarySymbol;
        bool primaryEnabled = false;
        QString primaryHelp;
    };

    Header header;
    QList<Step> steps; // one without a project, three with
    QList<Banner> bannersAfterFirstStep;
    bool ready = false;
    QList<Banner> operationBanners;
    Footer footer;

    static QuelboHelperOnboardingContent make(const QuelboHelperOnboardingModel &model);
    static QString installerButtonTitle(const QuelboHelperOnboardingModel &model);
};
