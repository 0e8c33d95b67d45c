# The includes within one level that cmake/QuelboLevels.cmake lets stand,
# one line each: "quelbo_from -> quelbo_to: why". Each is an edge between two
# libraries of one folder, which therefore share its level; the line goes
# when one of them moves to a folder of its own. Libraries of two folders
# are never joined by a line: the including folder takes a level above.
set(QUELBO_SAME_LEVEL_EDGES
  "quelbo_foundation_widgets -> quelbo_foundation: the theme and icons share the foundation's folder, and their icon names are the foundation's"
  "quelbo_workspace_chrome -> quelbo_workspace_chrome_model: the chrome controls show the project needs and results surfaces of their own folder's model"
)

# Libraries at a model level that link Qt Widgets all the same: "quelbo_x: why".
set(QUELBO_WIDGETS_AT_MODEL_LEVEL
  "quelbo_foundation_widgets: the theme, icons and small shared views sit in the foundation's folder until they move to the view helpers"
  "quelbo_foundation_web: the page-script helpers run scripts in web views and sit in the foundation's folder until they move to the view helpers"
  "quelbo_workspace_chrome: the shared chrome controls sit beside their model in a model-level folder until they move to the view level"
)
