// A program that links the whole utility library and nothing else, so that
// its recorded shared libraries show what the library itself needs.
#include "libs/utilities/QuelboJson.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return QuelboJson::integer<int>(QJsonValue(0)).value_or(0);
}
