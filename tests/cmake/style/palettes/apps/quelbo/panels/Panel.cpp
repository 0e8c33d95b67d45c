// Holds one function, build(), whose empty body has no effect.
void build() {}
