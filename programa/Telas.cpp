#include "Telas.h"

#include "GerarECFPrograma.h"
#include "NotaFiscalPagamentoPrograma.h"
#include "RotaFiscalPrograma.h"
#include "SATPrograma.h"
#include "UtilitariosFiscaisPrograma.h"

#include <ConsultaSAT.h>
#include <ControleDelivery.h>
#include <DetalheCliente.h>
#include <FechamentoMapa.h>
#include <FechamentoVenda.h>
#include <FormulariosPDV.h>
#include <ImportacaoNotaEntrada.h>
#include <NFCeContingencia.h>
#include <PagamentoAntecipado.h>
#include <PagamentoVFPe.h>
#include <VerificacoesVenda.h>
#include <VOZaHTTP.h>
#include <frmCaixaLancaMovimento.h>
#include <frmConsVendaSAT.h>
#include <frmConsultaorcamento.h>
#include <frmControleContasReceberFiado.h>
#include <frmControleDelivery.h>
#include <frmControleDeliveryFechamento.h>
#include <frmControleDevolucaoConsultaVenda.h>
#include <frmControleMesaPagamentoAntecipado.h>
#include <frmControleMesaUtilitarios.h>
#include <frmControleNotaFiscalEntradaImportacao.h>
#include <frmDetalheCliente.h>
#include <frmMemo.h>
#include <frmMsgAguardeECF.h>
#include <frmPDVMenuFiscalECF.h>
#include <frmPagamentoVFPe.h>
#include <frmSelecionarCertificado.h>

#include <Abortar.h>
#include <ImpressaoRelatorio.h>
#include <ImpressaoRelatorioTela.h>
#include <Modal.h>

#include <QApplication>

#include <functional>
#include <utility>
#include <vector>

namespace programa {

namespace {

// The utilities menu's doors: the cash register's movement form and the fiscal screens.
struct TFormulariosUtilitariosLigados : IFormulariosUtilitarios {
    void MovimentoCaixa(QWidget* owner, const QString& tipomovimento) override
    {
        TfrmCaixaLancaMovimento f(owner, tipomovimento);
        plat::ExecModal(&f);
    }
    void ConsultaVendaSAT(QWidget* owner) override { AbrirConsVendaSAT(owner); }
    void MenuFiscalECF(QWidget* owner) override { ExecutarPDVMenuFiscalECF(owner); }
    void ReimpressaoCupom(QWidget* owner, const QString& Modo) override { AbrirReimpressaoCupom(owner, Modo); }
};

// The PDV's shortcuts to the fiscal sales list and the reprint-and-cancel list.
struct TConsVendaSATPDV : pdv::IConsVendaSAT {
    void Abrir(QWidget* owner) override { AbrirConsVendaSAT(owner); }
};

// The PDV's fiscal-printer menu (Ctrl+F), the same form as the utilities'.
struct TPDVMenuFiscalECF : pdv::IPDVMenuFiscalECF {
    void Abrir(QWidget* owner) override { ExecutarPDVMenuFiscalECF(owner); }
};

struct TReimpressaoCupomPDV : pdv::IReimpressaoCupom {
    void Abrir(QWidget* owner, const QString& Modo) override { AbrirReimpressaoCupom(owner, Modo); }
};

// The resend of the NFC-e issued in contingency, behind the cash closing.
struct TContingenciaFechamento : caixa::IEnvioNFCeContingencia {
    bool EnviaNFCeContingencia(QWidget*, const QList<caixa::TVendaContingencia>& dsVendas, int& qtde_notas) override
    {
        QList<TNotaContingencia> lista;
        for (const caixa::TVendaContingencia& v : dsVendas)
            lista.append({v.id_venda, v.chave_acesso, v.status_envio_sefaz, v.sat_cancelado});
        return TfrmConsVendaSAT::EnviaNFCeContingencia(lista, qtde_notas);
    }
};

// The supplier NF-e import lives with the invoices; the stock movement calls it through its
// interface.
struct TImportacaoNotaEntradaPrograma : IImportacaoNotaEntrada {
    void Abrir(QWidget* sender, int id_usuario) override
    {
        plat::ExecutarComando([&] {
            TfrmControleNotaFiscalEntradaImportacao f(sender, id_usuario);
            plat::ExecModal(&f);
        });
    }
};

}  // namespace

struct TTelasInstaladas::Telas {
    // The table map's doors into the closing screens.
    delivery::TControleDeliveryModulo delivery;
    fechamento::TPagamentoAntecipadoMapa pagamentoAntecipado;
    fechamento::TFechamentoMapa fechamentoMapa;
    TFormulariosUtilitariosLigados utilitarios;
    // The PDV's.
    TControleContasReceberFiadoPDV contasReceber;
    TConsultaOrcamentoPDV consultaOrcamento;
    TControleDevolucaoConsultaVendaPDV devolucao;
    TConsVendaSATPDV consultaSAT;
    TReimpressaoCupomPDV reimpressao;
    TPDVMenuFiscalECF menuFiscalECF;
    // The closing's fiscal route and the cash closing's contingency resend.
    TRotaFiscalPrograma rotaFiscal;
    TContingenciaFechamento contingencia;
    // The list of fiscal sales' cancellation of a fiscal-printer receipt.
    TCancelamentoECFPrograma cancelamentoECF;
    // The registers.
    TDetalheClienteCadastro cliente;
    TImportacaoNotaEntradaPrograma importacao;
    // The shell's services for the libraries without widgets.
    TImpressoraPOSMenu impressoraPOS;
    plat::TImpressaoRelatorioTela impressaoRelatorio;

    // What each interface held before, put back in the reverse order.
    std::vector<std::function<void()>> desfazer;

    // Installs `valor` through `definir`, which hands back what was installed before.
    template <class T, class V>
    void instalar(T (*definir)(T), V&& valor)
    {
        T anterior = definir(T(std::forward<V>(valor)));
        desfazer.push_back([definir, anterior = std::move(anterior)]() mutable { definir(std::move(anterior)); });
    }
};

TTelasInstaladas::TTelasInstaladas(TfrmMenu* menu) : d(std::make_unique<Telas>())
{
    Telas& t = *d;
    t.impressoraPOS.menu = menu;

    t.instalar(&DefinirControleDelivery, &t.delivery);
    t.instalar(&DefinirPagamentoAntecipado, &t.pagamentoAntecipado);
    t.instalar(&DefinirFechamentoVenda, &t.fechamentoMapa);
    t.instalar(&DefinirFormulariosUtilitarios, &t.utilitarios);
    // The utilities menu's SAT query runs on the real SAT component, configured from the fiscal
    // route's settings.
    t.instalar(&DefinirFabricaVOZaSAT, [] { return std::make_unique<TVOZaSATPrograma>(); });
    t.instalar(&DefinirDetalheCliente, &t.cliente);

    t.instalar(&pdv::DefinirControleContasReceberFiado, &t.contasReceber);
    t.instalar(&pdv::DefinirConsultaOrcamento, &t.consultaOrcamento);
    t.instalar(&pdv::DefinirControleDevolucaoConsultaVenda, &t.devolucao);
    t.instalar(&pdv::DefinirConsVendaSAT, &t.consultaSAT);
    t.instalar(&pdv::DefinirReimpressaoCupom, &t.reimpressao);
    t.instalar(&pdv::DefinirPDVMenuFiscalECF, &t.menuFiscalECF);

    t.instalar(&fechamento::DefinirRotaFiscal, &t.rotaFiscal);
    // The closing's MF-e card payment on the fiscal route's TNotaFiscal, and the card-data dialog the
    // route asks through.
    t.instalar(&fechamento::DefinirFabricaNotaFiscalPagamento,
               [] { return std::unique_ptr<fechamento::INotaFiscalPagamento>(new TNotaFiscalPagamentoPrograma); });
    t.instalar(&DefinirInformarCartaoVFPe, &InformarCartaoVFPe);
    t.instalar(&caixa::DefinirEnvioNFCeContingencia, &t.contingencia);
    t.instalar(&DefinirCancelamentoECF, &t.cancelamentoECF);
    // The delivery closing's payment and receipt, for the delivery desk's detail and its core (for the
    // whole run).
    delivery::LigarFechamentoDelivery();

    t.instalar(&DefinirImportacaoNotaEntrada, &t.importacao);

    // A sale's cancellation asks its justification in the shell's dialog.
    t.instalar(&DefinirPedidoJustificativa, &SolicitarJustificativa);
    // The certificate picker of the store back-end.
    const std::shared_ptr<TDFeSeletorCertificado> seletor = TDFeSeletorCertificado::Instalado();
    TDFeSeletorCertificado::Instalar(std::make_shared<TSeletorCertificadoDialogo>());
    t.desfazer.push_back([seletor] { TDFeSeletorCertificado::Instalar(seletor); });
    // The CF-e receipts print on the main window's POS printer.
    t.instalar(&DefinirImpressoraPOSPrograma, &t.impressoraPOS);
    // The fiscal printouts, drawn without widgets, print and preview through the screen's handler.
    t.instalar(&plat::DefinirImpressaoRelatorio, &t.impressaoRelatorio);
    // The fiscal printers' drivers wait for their replies under this window (for the whole run).
    ecfui::InstalarTelasECF();
    // The HTTP client (IBPT table download and queries) shows the busy cursor while it waits.
    t.instalar(&DefinirCursorOcupadoHTTP, [](bool ocupado) {
        if (ocupado)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

TTelasInstaladas::~TTelasInstaladas()
{
    for (auto i = d->desfazer.rbegin(); i != d->desfazer.rend(); ++i)
        (*i)();
}

std::unique_ptr<TTelasInstaladas> InstalarTelas(TfrmMenu* menu)
{
    return std::make_unique<TTelasInstaladas>(menu);
}

}  // namespace programa
