#pragma once

#include <QFuture>
#include <QString>

#include <functional>

class QuelboHelperStatusModel;
class QuelboWindowProject;

// What the packages controller of a project window sees of it: its project
// and Helper status, where it reports (the error alert, the status line,
// the Run surface), the folder-trust question the console and Project
// Settings ask through it, and the run side's package refresh, which both
// share.
struct QuelboPackagesWindow {
    QuelboWindowProject &project;
    QuelboHelperStatusModel &helper;
    std::function<void(const QString &message)> showError;
    std::function<void(const QString &status)> showStatus;
    std::function<void(const QString &message)> showRunMessage;
    // Hands the console the question it asks before a session would run
    // the folder's own environment.
    std::function<void(std::function<void()> ask)> setConsoleTrustQuestion;
    // Hands Project Settings the question it asks before it loads an
    // environment; it goes on once `answered` hears true.
    std::function<void(std::function<void(std::function<void(bool)> answered)> ask)> setSettingsTrustQuestion;
    // The console hears the answer.
    std::function<void()> folderTrusted;
    std::function<void()> folderTrustRefused;
    std::function<QFuture<void>()> refreshPackageEnvironment;
};
