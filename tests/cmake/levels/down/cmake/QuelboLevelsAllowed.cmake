set(QUELBO_SAME_LEVEL_EDGES
  "quelbo_run -> quelbo_model: runs act on the model"
)
