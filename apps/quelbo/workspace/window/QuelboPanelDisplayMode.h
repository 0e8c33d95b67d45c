#pragma once

// Where a panel view is shown: inside the project window, or in a window of its own.
enum class QuelboPanelDisplayMode { docked, detached };
