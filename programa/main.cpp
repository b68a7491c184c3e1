// Program entry: builds the application, the main window and the forms that live for the whole run,
// installs the screens the modules reach through their interfaces, wires the ribbon to the modules
// and runs the message loop.
#include "ComandosRibbon.h"
#include "ListasCadastro.h"
#include "SATPrograma.h"
#include "Telas.h"
#include "frmAtualizadorBanco.h"
#include "frmMenu.h"

#include <Aplicacao.h>
#include <ConfigSAT.h>
#include <Formatos.h>
#include <FusoHorario.h>
#include <IniciarCurl.h>
#include <VOZaECFDrivers.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    // Before the application starts any thread.
    plat::FixarFusoHorarioDoProcesso();
    plat::TAplicacao app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrunova"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrunova"));
    plat::AplicarConvencoesBrasileiras();
    plat::IniciarCurl();
    // Every printer model's driver, in the fiscal-printer component's table of models.
    RegistrarDriversECF();

    auto* menu = new TfrmMenu;
    // The SAT settings, read before the main window is shown and before any SAT command. Read once
    // the main window has made the settings file of a first run, which then gives no warning.
    IniciarConfiguracaoSAT();
    programa::IniciarSATPrograma();
    auto telas = programa::InstalarTelas(menu);
    auto ligacoes = std::make_unique<programa::TProgramaLigado>(menu);
    // Created at entry, not shown, released at exit.
    TfrmAtualizadorBanco atualizador;
    // The list reads its table at once, before the login and before the schema updater may have
    // made the table: nobody uses this instance, so a database that cannot answer yet costs nothing.
    std::unique_ptr<programa::TfrmConsGrupoCliente> consGrupoCliente;
    if (!menu->programaEncerrado()) {
        try {
            consGrupoCliente = std::make_unique<programa::TfrmConsGrupoCliente>();
        } catch (const std::exception&) {
        }
    }

    // Without a window manager a maximise request is ignored: take the whole screen then.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        menu->setGeometry(tela->availableGeometry());
    menu->showMaximized();
    const int resultado = QApplication::exec();
    consGrupoCliente.reset();
    delete menu;
    ligacoes.reset();
    telas.reset();
    FinalizarConfiguracaoSAT();
    return resultado;
}
