# A status library includes a Git model of another folder at its own level,
# and an allow-list beside the check has a line for it.
set(QUELBO_LIBRARIES "quelbo_git;quelbo_status")
set(QUELBO_LIBRARY_quelbo_git_FOLDER "apps/quelbo/vcs/model")
set(QUELBO_LIBRARY_quelbo_git_SOURCES "apps/quelbo/vcs/model/Git.h")
set(QUELBO_LIBRARY_quelbo_status_FOLDER "apps/quelbo/project/status")
set(QUELBO_LIBRARY_quelbo_status_SOURCES "apps/quelbo/project/status/Status.h")
set(QUELBO_LIBRARY_quelbo_status_LIBS "quelbo_git")
