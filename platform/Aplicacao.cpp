/*
 * Delivers Qt events through ExecutarComando; when a handler throws, notify returns false and the
 * event loop goes on.
 */
#include "Aplicacao.h"

#include "Abortar.h"

namespace plat {

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacao::notify(QObject* receptor, QEvent* evento)
{
    bool resultado = false;
    ExecutarComando([&] { resultado = QApplication::notify(receptor, evento); });
    return resultado;
}

}  // namespace plat
