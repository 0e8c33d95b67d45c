# A view library whose header includes the model its lists leave out, and
# whose lists name a dock and panels it never includes.
set(QUELBO_LIBRARIES "quelbo_model;quelbo_dock;quelbo_panels;quelbo_view")
set(QUELBO_LIBRARY_quelbo_model_FOLDER "apps/quelbo/workspace/model")
set(QUELBO_LIBRARY_quelbo_model_SOURCES "apps/quelbo/workspace/model/Model.h")
set(QUELBO_LIBRARY_quelbo_dock_FOLDER "apps/quelbo/workspace/dock")
set(QUELBO_LIBRARY_quelbo_dock_SOURCES "apps/quelbo/workspace/dock/Dock.h")
set(QUELBO_LIBRARY_quelbo_panels_FOLDER "apps/quelbo/workspace/panels")
set(QUELBO_LIBRARY_quelbo_panels_SOURCES "apps/quelbo/workspace/panels/Panels.h")
set(QUELBO_LIBRARY_quelbo_view_FOLDER "apps/quelbo/workspace/window")
set(QUELBO_LIBRARY_quelbo_view_SOURCES "apps/quelbo/workspace/window/View.h;apps/quelbo/workspace/window/View.cpp")
set(QUELBO_LIBRARY_quelbo_view_LIBS "Qt6::Widgets;quelbo_dock")
set(QUELBO_LIBRARY_quelbo_view_PRIVATE "quelbo_panels")
