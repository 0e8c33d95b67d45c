#pragma once

class QMessageBox;

// Message boxes of the project window. Qt wraps an informative text at any
// width, so a short title over a sentence makes a box narrower than its own
// title; a floor on the width keeps the question and its title readable.
namespace QuelboAlertLayout {

constexpr int minimumWidth = 380;

void giveRoom(QMessageBox &box);

// Return never answers with a destructive button: a box that names no
// default of its own answers Return with its cancel button, even while the
// destructive button has the keyboard focus.
void keepReturnOffDestructive(QMessageBox &box);

} // namespace QuelboAlertLayout
