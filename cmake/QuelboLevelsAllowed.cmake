# The includes across one level that cmake/QuelboLevels.cmake lets stand,
# one line each: "quelbo_from -> quelbo_to: why". Each is an edge between two
# libraries that share a level today because a model or a shared piece sits
# in the wrong folder; the line goes when the piece moves to its own level.
set(QUELBO_SAME_LEVEL_EDGES
  "quelbo_assistant_views -> quelbo_vcs_views: the review dialog shows an edit's diff with the working-tree diff view"
  "quelbo_editor_native -> quelbo_editor_common: the editor theme, marker colours, references popup and rename plan shared by both editors"
  "quelbo_editor_web -> quelbo_editor_common: the editor theme, references popup and rename plan shared by both editors"
  "quelbo_editor_web -> quelbo_view_helpers: the web editor hosts its page in the shared view host"
  "quelbo_environment_services_model -> quelbo_environment_packages_model: the services controller makes and owns the packages controller"
  "quelbo_environment_services_model -> quelbo_vcs_model: the services controller makes and owns the window's Git controllers"
  "quelbo_foundation_widgets -> quelbo_foundation: the theme and icons share the foundation's folder, and their icon names are the foundation's"
  "quelbo_project_views -> quelbo_helper_setup_views: the project overview opens the Helper onboarding dialog"
  "quelbo_vcs_views -> quelbo_workspace_dock: the version-control views take the dock's style"
  "quelbo_vcs_views -> quelbo_workspace_panels: the change and commit rows are drawn with the panels' row painting and file symbols"
  "quelbo_workspace_chrome -> quelbo_workspace_chrome_model: the chrome controls show the project needs and results surfaces of their own folder's model"
  "quelbo_workspace_model -> quelbo_vcs_model: the window owns its Git model, which its tabs and saving follow"
  "quelbo_workspace_model -> quelbo_editor_core: the structure and navigation lists hold the editor's outline symbols"
  "quelbo_workspace_model -> quelbo_workspace_chrome_model: the workspace keeps the window's panel, surface and layout identifiers and stores"
  "quelbo_workspace_run -> quelbo_project_status: project tasks start by one rule that weighs the status snapshot's task blockers with the run side's project needs"
  "quelbo_workspace_run -> quelbo_workspace_chrome_model: runs open their results surfaces and name the project needs"
  "quelbo_workspace_run -> quelbo_workspace_model: the run orchestration drives the workspace model's documents and results"
  "quelbo_workspace_session -> quelbo_workspace_model: the session owns the window's workspace model"
  "quelbo_workspace_session -> quelbo_workspace_run: the session owns the window's run controller"
  "quelbo_workspace_session -> quelbo_environment_services_model: the session owns the window's services controllers"
  "quelbo_workspace_session -> quelbo_assistant_model: the session owns the window's assistant chat"
  "quelbo_workspace_viewkit -> quelbo_editor_native: the surface factories build the native editor views"
  "quelbo_workspace_viewkit -> quelbo_editor_web: the surface factories build the web editor and preview views"
)

# Libraries at a model level that link Qt Widgets all the same: "quelbo_x: why".
set(QUELBO_WIDGETS_AT_MODEL_LEVEL
  "quelbo_foundation_widgets: the theme, icons and small shared views sit in the foundation's folder until they move to the view helpers"
  "quelbo_foundation_web: the page-script helpers run scripts in web views and sit in the foundation's folder until they move to the view helpers"
  "quelbo_workspace_chrome: the shared chrome controls sit beside their model in a model-level folder until they move to the view level"
)
