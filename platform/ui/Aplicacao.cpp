#include "Aplicacao.h"

#include "CaixaEntrada.h"
#include "CaixaMensagem.h"

#include <Abortar.h>

namespace plat {

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv)
{
    static TCaixaMensagem caixas;
    definirApresentador(&caixas);
    static TCaixaEntrada entradas;
    definirApresentadorEntradas(&entradas);
}

bool TAplicacao::notify(QObject* receptor, QEvent* evento)
{
    bool resultado = false;
    ExecutarComando([&] { resultado = QApplication::notify(receptor, evento); });
    return resultado;
}

}  // namespace plat
