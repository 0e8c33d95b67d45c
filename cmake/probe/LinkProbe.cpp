// A program made of one whole library and what it links (see
// quelbo_add_link_probe), so that its recorded shared libraries show what
// the library itself needs.
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
