set(QUELBO_SAME_LEVEL_EDGES
  "quelbo_status -> quelbo_git: the status reads the branch"
)
