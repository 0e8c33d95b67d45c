#pragma once

#include <QString>

#include <functional>

// The state files the program could not read and copied aside before
// starting over (the user defaults, the recent projects, a project's
// workspace). Each copy is told to the user once: what is recorded before
// the application can show it waits, and each notice goes to the presenter
// exactly once. Safe to call from any thread; the presenter is called on the
// thread that records (or sets it) and must hand the text on itself.
namespace QuelboSetAsideNotices {

// The text the user reads for one copy.
QString message(const QString &filePath, const QString &copyPath);

// Notes that `filePath` could not be read and was copied to `copyPath`.
void record(const QString &filePath, const QString &copyPath);

// Gives every waiting notice, and each later one, to `present`; an empty
// function makes notices wait again.
void setPresenter(std::function<void(const QString &message)> present);

} // namespace QuelboSetAsideNotices
