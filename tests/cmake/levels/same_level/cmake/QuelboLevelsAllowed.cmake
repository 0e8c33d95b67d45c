set(QUELBO_SAME_LEVEL_EDGES
  "quelbo_git_store -> quelbo_git: the store once read the Git model"
)
