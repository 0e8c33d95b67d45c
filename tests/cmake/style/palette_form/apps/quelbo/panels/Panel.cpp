// Defines build() with an empty body, so calling it does nothing.
void build() {}
