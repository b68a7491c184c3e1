// Program entry: builds the application, the main window and the forms that live for the whole run,
// wires the ribbon to the modules and runs the message loop.
#include "ControleDelivery.h"
#include "DetalheCliente.h"
#include "FechamentoMapa.h"
#include "Ribbon.h"
#include "RotaFiscal.h"
#include "frmAtualizadorBanco.h"
#include "frmConsGrupoCliente.h"
#include "frmControleMesa.h"
#include "frmControleMesaPagamentoAntecipado.h"
#include "frmControleMesaRelatorios.h"
#include "frmDetalheGrupoCliente.h"
#include "frmMenu.h"
#include "frmMonitorpreparo.h"
#include "frmVendaBalcao.h"

#include <Abortar.h>
#include <Aplicacao.h>
#include <Formatos.h>
#include <IniciarCurl.h>

#include <QGuiApplication>
#include <QScreen>
#include <memory>

int main(int argc, char** argv)
{
    plat::TAplicacao app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrunova"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrunova"));
    plat::AplicarConvencoesBrasileiras();
    plat::IniciarCurl();

    auto* menu = new TfrmMenu;
    TControleDeliveryProvisorio delivery;
    DefinirControleDelivery(&delivery);
    fechamento::TPagamentoAntecipadoMapa pagamentoAntecipado;
    DefinirPagamentoAntecipado(&pagamentoAntecipado);
    // The bills mobile devices ask for, printed by the selling library's bill form.
    menu->aoImprimirPrefechamento = [menu](int id_venda) {
        TfrmControleMesaRelatorios relatorios(menu);
        return relatorios.ImprimeVenda(id_venda, false, false, false, QString(), true);
    };
    fechamento::TFechamentoMapa fechamentoMapa;
    DefinirFechamentoVenda(&fechamentoMapa);
    TDetalheClienteProvisorio detalheCliente;
    DefinirDetalheCliente(&detalheCliente);
    // No fiscal route is built yet: the closing's chooser offers the non-fiscal receipt only.
    fechamento::TRotaSomenteNaoFiscal rotaFiscal;
    fechamento::DefinirRotaFiscal(&rotaFiscal);
    menu->dxRibbon1->aoExecutar(QStringLiteral(" &ATENDIMENTOS"), [menu] { ExecutarMapaMesas(menu); });
    menu->dxRibbon1->aoExecutar(QStringLiteral(" &BALCÃO"), [menu] { ExecutarVendaBalcao(menu); });
    menu->dxRibbon1->aoExecutar(QStringLiteral("MONITOR DE PREPARO"), [menu] { ExecutarMonitorPreparo(menu, 1); });
    menu->dxRibbon1->aoExecutar(QStringLiteral("MONITOR DE ENTREGA"), [menu] { ExecutarMonitorPreparo(menu, 2); });
    // Created at entry, not shown, released at exit.
    TfrmAtualizadorBanco atualizador;
    TfrmConsGrupoCliente consGrupoCliente;
    TfrmDetalheGrupoCliente detalheGrupoCliente;

    // Without a window manager a maximise request is ignored: take the whole screen then.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        menu->setGeometry(tela->availableGeometry());
    menu->showMaximized();
    const int resultado = QApplication::exec();
    delete menu;
    DefinirControleDelivery(nullptr);
    DefinirPagamentoAntecipado(nullptr);
    DefinirFechamentoVenda(nullptr);
    DefinirDetalheCliente(nullptr);
    fechamento::DefinirRotaFiscal(nullptr);
    return resultado;
}
