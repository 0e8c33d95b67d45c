#pragma once

class QuelboHelperUpdates;
class QuelboWorkspaceSurfaceFactories;

// Makes every "Set Up Helper…" of a project window open the Helper set-up
// dialog, and every request to download the Helper go to the update
// coordinator of `updates`, which outlives the factories.
void registerHelperSetup(QuelboWorkspaceSurfaceFactories &factories, QuelboHelperUpdates &updates);

// At launch: the update panel gets its window and the coordinator starts
// its own checks.
void startHelperUpdates(QuelboHelperUpdates &updates);
