set(QUELBO_SAME_LEVEL_EDGES
  "quelbo_session -> quelbo_model: the session once read the model"
)
