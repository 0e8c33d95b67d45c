#pragma once

#include <QHashFunctions>

// How an open file is shown: only text documents are edited and saved.
enum class QuelboDocumentKind { text, image, binary };

inline size_t qHash(QuelboDocumentKind kind, size_t seed = 0) { return qHash(int(kind), seed); }
