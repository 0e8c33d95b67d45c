# Two includes of a Git model by libraries at its own level: a status library
# of another folder, and a store that shares the model's folder.
set(QUELBO_LIBRARIES "quelbo_git;quelbo_git_store;quelbo_status")
set(QUELBO_LIBRARY_quelbo_git_FOLDER "apps/quelbo/vcs/model")
set(QUELBO_LIBRARY_quelbo_git_SOURCES "apps/quelbo/vcs/model/Git.h")
set(QUELBO_LIBRARY_quelbo_git_store_FOLDER "apps/quelbo/vcs/model")
set(QUELBO_LIBRARY_quelbo_git_store_SOURCES "apps/quelbo/vcs/model/Store.h")
set(QUELBO_LIBRARY_quelbo_git_store_LIBS "quelbo_git")
set(QUELBO_LIBRARY_quelbo_status_FOLDER "apps/quelbo/project/status")
set(QUELBO_LIBRARY_quelbo_status_SOURCES "apps/quelbo/project/status/Status.h")
set(QUELBO_LIBRARY_quelbo_status_LIBS "quelbo_git")
