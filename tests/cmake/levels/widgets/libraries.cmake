# A model library that links Qt Widgets.
set(QUELBO_LIBRARIES "quelbo_model")
set(QUELBO_LIBRARY_quelbo_model_FOLDER "apps/quelbo/workspace/model")
set(QUELBO_LIBRARY_quelbo_model_SOURCES "apps/quelbo/workspace/model/Model.h")
set(QUELBO_LIBRARY_quelbo_model_LIBS "Qt6::Core;Qt6::Widgets")
