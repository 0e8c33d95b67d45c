#pragma once

#include <QString>
#include <QUrl>

// A whole-file replacement that the assistant proposes and the user reviews
// before anything is written.
struct QuelboAssistantEditProposal {
    QUrl projectURL;            // the project folder, standardized
    QUrl fileURL;               // the file to replace, standardized, inside the project
    QString originalContent;    // the text the replacement was computed against; empty for a new file
    QString replacementContent; // the complete new text

    bool operator==(const QuelboAssistantEditProposal &) const = default;
};

// Why a proposal cannot be applied.
enum class QuelboAssistantEditError {
    invalidTarget,
    differentProject,
    differentFile,
    staleContent,
    unchangedContent,
    editorUnavailable,
};

QString quelboAssistantEditErrorMessage(QuelboAssistantEditError error);

// A file URL with "." and ".." and repeated separators removed.
QUrl quelboAssistantStandardizedURL(const QUrl &url);
