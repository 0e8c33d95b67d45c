// A program made of the whole workspace model and what it links, so that its
// recorded shared libraries show what the model needs.
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
