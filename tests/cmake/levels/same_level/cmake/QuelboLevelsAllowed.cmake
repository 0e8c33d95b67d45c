set(QUELBO_SAME_LEVEL_EDGES
  "quelbo_services -> quelbo_model: the services once read the model"
)
