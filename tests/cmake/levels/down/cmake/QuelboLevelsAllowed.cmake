set(QUELBO_SAME_LEVEL_EDGES
  "quelbo_model_store -> quelbo_model: the store keeps the model's records"
)
