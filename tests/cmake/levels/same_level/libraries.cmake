# A run library includes the model beside it without a line in the
# allow-list, and the allow-list keeps a line for an include that is gone.
set(QUELBO_LIBRARIES "quelbo_model;quelbo_run;quelbo_session")
set(QUELBO_LIBRARY_quelbo_model_FOLDER "apps/quelbo/workspace/model")
set(QUELBO_LIBRARY_quelbo_model_SOURCES "apps/quelbo/workspace/model/Model.h")
set(QUELBO_LIBRARY_quelbo_run_FOLDER "apps/quelbo/workspace/run")
set(QUELBO_LIBRARY_quelbo_run_SOURCES "apps/quelbo/workspace/run/Run.h")
set(QUELBO_LIBRARY_quelbo_run_LIBS "quelbo_model")
set(QUELBO_LIBRARY_quelbo_session_FOLDER "apps/quelbo/workspace/session")
set(QUELBO_LIBRARY_quelbo_session_SOURCES "apps/quelbo/workspace/session/Session.h")
