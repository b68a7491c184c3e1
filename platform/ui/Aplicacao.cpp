/*
 * Sets up the application object with Qt's translations and the on-screen presenters, and passes
 * each event through ExecutarComando.
 */
#include "Aplicacao.h"

#include "CaixaEntrada.h"
#include "CaixaMensagem.h"
#include "EntradaTela.h"

#include <Abortar.h>

#include <QLibraryInfo>
#include <QTranslator>

namespace plat {

QTranslator* InstalarTraducoesQt()
{
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QStringLiteral("qt_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(t)) {
        delete t;
        return nullptr;
    }
    return t;
}

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv)
{
    InstalarTraducoesQt();
    // Only the addresses of these objects are handed over, so they are static and outlive the
    // constructor.
    static TCaixaMensagem caixas;
    definirApresentador(&caixas);
    static TCaixaEntrada entradas;
    definirApresentadorEntradas(&entradas);
    static EntradaTela entradaTela;
    DefinirEntradaUsuario(&entradaTela);
}

bool TAplicacao::notify(QObject* receptor, QEvent* evento)
{
    bool resultado = false;
    // When a handler is ended by an exception the assignment never happens, and the event counts
    // as not handled.
    ExecutarComando([&] { resultado = QApplication::notify(receptor, evento); });
    return resultado;
}

}  // namespace plat
