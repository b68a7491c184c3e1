#include <Aplicacao.h>
int main(int argc, char** argv)
{
    plat::TAplicacao app(argc, argv);
    return 0;
}
