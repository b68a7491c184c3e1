/*
 * Runs the life of a counter sale for the screens derived from it: opening, items, customer,
 * closing, cancelling, parking and leaving. The sale row and its lines are held as copies of the
 * database, so the handlers write through the balcao functions and then reload. A refusal shows
 * its message and aborts, which ends the command at that point; whatever must be refreshed is
 * therefore refreshed before refusing. Replacing a finished sale goes through trocarVenda, usually
 * followed by NovoRegistro.
 */
#include "TelaBalcao.h"

#include "AcoesItemBalcao.h"
#include "AvisoProducao.h"
#include "FechamentoVenda.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"
#include "frmControleMesaItensAcoes.h"
#include "frmMenu.h"
#include "frmPDVCliente.h"
#include "frmPesquisavendabalcao1.h"
#include "frmVendaItemFracionado.h"
#include "frmVendaSelecaoPreco.h"

#include <VOZaBAL.h>

#include <Abortar.h>
#include <Mensagens.h>

#include <QAction>
#include <QKeyEvent>

namespace {

const QString cAtencao = QStringLiteral("Atenção");

}  // namespace

namespace telabalcao {

void Recusar(const QString& texto, QWidget* foco)
{
    plat::MostrarMensagem(cAtencao, texto, plat::Icone::Informacao);
    // The focus moves after the message is closed, and a disabled widget is skipped because it
    // cannot take it. The abort comes last, since nothing after it runs.
    if (foco && foco->isEnabled())
        foco->setFocus();
    plat::Abort();
}

void PerguntarCliente(QWidget* dono, int id_venda, int id_cliente, const QString& cpf, const QString& nome)
{
    TfrmPDVCliente dlg(dono, id_cliente, cpf, nome);
    // Both the accepted result and Tag 1 are needed; otherwise the sale keeps the customer it had.
    if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
        balcao::GravarCliente(Projeto.iEmp, id_venda, dlg.id_cliente, dlg.cpf, dlg.nome_cliente);
}

bool AbrirFechamento(QWidget* dono, int id_venda, int nro_venda)
{
    IFechamentoVenda* tela = FechamentoVenda();
    if (!tela)
        return false;
    // An abort while the closing screen opens is turned into false here, so the caller goes on and
    // reloads its sale instead of being ended too.
    try {
        return tela->AbrirBalcao(dono, id_venda, nro_venda, true);
    } catch (const plat::EAbort&) {
        return false;
    }
}

// The action is a child of the screen and is destroyed with it. The function is captured by copy,
// because the reference received may be gone by the time the action is triggered.
QAction* CriarAcao(QWidget* tela, const char* nome, const QString& legenda, const QKeySequence& tecla,
                   const std::function<void()>& executar)
{
    auto* a = new QAction(legenda, tela);
    a->setObjectName(QString::fromLatin1(nome));
    if (!tecla.isEmpty()) {
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    tela->addAction(a);
    if (executar)
        QObject::connect(a, &QAction::triggered, tela, [executar] { plat::ExecutarComando(executar); });
    return a;
}

void AbrirGaveta(bool utiliza_gaveta)
{
    if (utiliza_gaveta)
        frmMenu->AbrirGaveta(false);
}

}  // namespace telabalcao

// The order matters: the main window supplies the settings file and both checks, so it is tested
// first, and the scale is set up last, from the settings already read. A check that aborts leaves
// the constructor, and the screen is never created.
TTelaBalcao::TTelaBalcao(QWidget* Sender) : plat::TDialogo(Sender)
{
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("A venda balcão precisa da janela principal."));
    cfg = balcao::TConfigBalcao::Ler(frmMenu->arquivoCFG());
    bAlteraValorUnitarioItemUsuario = DireitoUsuarioLogado(QStringLiteral("b_alteracao_precou_venda"));
    frmMenu->VerificaPermissaoAcesso(DireitoUsuarioLogado(QStringLiteral("b_acesso_venda_balcao")));
    frmMenu->VerificaCaixaAberto();
    if (cfg.bUtilizaBalanca)
        VOZaBAL1 = balcao::ConfigurarBalanca(frmMenu->arquivoCFG(), nullptr);
}

TTelaBalcao::~TTelaBalcao() = default;

void TTelaBalcao::recusar(const QString& texto, QWidget* foco)
{
    telabalcao::Recusar(texto, foco);
}

// Only the sale row is loaded, not its lines; with no open sale for this terminal, qrVenda is left
// as it was.
void TTelaBalcao::continuarVendaDoTerminal()
{
    const int aberta = balcao::VendaAbertaTerminal(Projeto.iEmp, NomeComputador());
    if (aberta)
        qrVenda = balcao::LerVenda(Projeto.iEmp, aberta);
}

void TTelaBalcao::lerVenda()
{
    if (qrVenda)
        qrVenda = balcao::LerVenda(Projeto.iEmp, qrVenda->id_venda);
    // Tested again after the reading: if that leaves no sale, the lines and details are emptied
    // too, so they cannot belong to a sale that is gone.
    if (qrVenda) {
        qrVendaItem = lancamento::CarregarItens(Projeto.iEmp, qrVenda->id_venda);
        qrVendaItemOpcional = balcao::CarregarDetalhes(Projeto.iEmp, qrVenda->id_venda);
    } else {
        qrVendaItem.clear();
        qrVendaItemOpcional.clear();
    }
}

void TTelaBalcao::trocarVenda(std::optional<balcao::TVenda> venda)
{
    qrVenda = std::move(venda);
    RecarregarVenda();
}

// ---- opening and entering ------------------------------------------------------------------------

void TTelaBalcao::acAberturaVendaExecute()
{
    if (qrVenda && qrVenda->aberta())
        recusar(QStringLiteral("Venda já encontra-se aberta!"));
    NovoRegistro();
}

void TTelaBalcao::NovoRegistro()
{
    int id_vendedor = 0;
    // The seller is asked for before anything is written, so giving up leaves no new sale behind.
    // When the settings do not ask for one, the sale is created with seller 0.
    if (cfg.bExigeVendedor) {
        // No seller at all: the dialog says so and the opening ends there.
        TfrmVendaSelecaoVendedor dlg(this);
        if (plat::ExecModal(&dlg) != QDialog::Accepted || dlg.Tag != 1)
            recusar(QStringLiteral("Para iniciar uma nova venda, é necessário informar o vendedor!"));
        id_vendedor = dlg.id_usuario;
    }
    const int id = balcao::NovoRegistro(id_vendedor, cfg.bNumeroVendaPorCaixa);
    qrVenda = balcao::LerVenda(Projeto.iEmp, id);
    bPedirClienteItem1 = cfg.bSolicitaCliente;
    RecarregarVenda();
}

// Needs a sale in qrVenda, as it is read without a test. When the sale was closed meanwhile, the
// reload comes before the refusal, because the refusal does not return; the stock warning is then
// not reached.
void TTelaBalcao::gravarItem(const balcao::TItem& item)
{
    if (balcao::InsereVendaItem(Projeto.iEmp, qrVenda->id_venda, item) == balcao::TResultado::VendaFechada) {
        RecarregarVenda();
        recusar(QStringLiteral("A venda não encontra-se aberta!"));
    }
    frmMenu->AvisaEsoqueMinimo(item.id_material, QStringLiteral("B"), item.quantidade);
}

void TTelaBalcao::perguntarClienteNoPrimeiroItem()
{
    if (bPedirClienteItem1) {
        // Cleared before the dialog opens, so the question is put once for each new sale, even
        // when the dialog is cancelled.
        bPedirClienteItem1 = false;
        acAbreBuscaClienteExecute();
    }
}

// ---- item actions ---------------------------------------------------------------------------------

void TTelaBalcao::acaoItem(int modo)
{
    if (!qrVenda)
        return;
    // The flag tells whether the sale has lines, as last loaded. The reload below follows because
    // the action may have changed them.
    balcao::ExecutarAcaoItem(this, qrVenda->id_venda, !qrVendaItem.isEmpty(), modo, cfg,
                             [this](const QString& texto) { recusar(texto); });
    RecarregarVenda();
}

void TTelaBalcao::acCancelaItemExecute()
{
    acaoItem(TfrmControleMesaItensAcoes::ModoCancelamento);
}

void TTelaBalcao::acDescontoItemExecute()
{
    acaoItem(TfrmControleMesaItensAcoes::ModoDesconto);
}

void TTelaBalcao::acObservacaoItemExecute()
{
    acaoItem(TfrmControleMesaItensAcoes::ModoObservacao);
}

void TTelaBalcao::acOpcionaisItemExecute()
{
    acaoItem(TfrmControleMesaItensAcoes::ModoOpcionais);
}

void TTelaBalcao::acInsereProdutoFracionadoExecute()
{
    // NovoRegistro either leaves a sale on the screen or aborts, so qrVenda can be read further
    // down.
    if (!qrVenda || !qrVenda->aberta())
        NovoRegistro();
    // Prices can be changed only if both the terminal's settings and the user's right allow it.
    const bool precos = cfg.bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario;
    QList<TItemFracionado> partes;
    {
        TfrmVendaItemFracionado dlg(this, precos, cfg.bFracionadoMaiorValor, false);
        if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
            partes = dlg.cdsItens;
    }
    // With no parts, which is also the case of a cancelled dialog, the insertion is skipped and
    // the sale is only reloaded.
    if (!partes.isEmpty()
        && balcao::InsereItensFracionados(Projeto.iEmp, qrVenda->id_venda, partes) == balcao::TResultado::VendaFechada) {
        RecarregarVenda();
        recusar(QStringLiteral("A venda não encontra-se aberta!"));
    }
    RecarregarVenda();
}

// ---- customer, closing, cancelling ----------------------------------------------------------------

void TTelaBalcao::acAbreBuscaClienteExecute()
{
    if (!qrVenda || !qrVenda->aberta())
        return;
    telabalcao::PerguntarCliente(this, qrVenda->id_venda, qrVenda->id_cliente, qrVenda->cpf_cliente, qrVenda->nome_cliente);
    RecarregarVenda();
}

void TTelaBalcao::acFecharVendaExecute()
{
    if (!qrVenda || !qrVenda->aberta())
        return;
    if (qrVendaItem.isEmpty())
        recusar(QStringLiteral("Esta venda não possui itens!"));
    // Without an installed closing screen the command ends quietly, before the sale is touched.
    if (!FechamentoVenda())
        return;
    if (telabalcao::AbrirFechamento(this, qrVenda->id_venda, qrVenda->nro_venda)) {
        // The kitchen marking needs the sale's id, so it comes before trocarVenda lets the sale
        // go. avisoProducao must be set by then, as it starts null.
        if (cfg.b_imprimir_cozinha) {
            balcao::MarcarCozinha(Projeto.iEmp, qrVenda->id_venda);
            avisoProducao->atualizar();
        }
        // The closed sale leaves the screen before the new one is begun: if the seller dialog is
        // cancelled in NovoRegistro, the screen is left without a sale rather than with the closed
        // one.
        trocarVenda(std::nullopt);
        NovoRegistro();
        return;
    }
    RecarregarVenda();
}

void TTelaBalcao::acCancelarVendaExecute()
{
    const bool direito = DireitoUsuarioLogado(QStringLiteral("b_cancelamento_balcao"));
    // Reset on each attempt, because Sair reads it afterwards to learn whether this cancellation
    // went through.
    b_flag_venda_cancelada = false;
    if (!qrVenda)
        return;
    const int id_venda = qrVenda->id_venda;
    if (balcao::PossuiItens(Projeto.iEmp, id_venda)) {
        int id_usuario = Projeto.iUsuario;
        // A user with the right is asked for a password only when the settings demand it; a user
        // without it is always asked. A refused confirmation leaves the sale untouched.
        if ((cfg.bExigeSenhaCancelamentoVenda || !direito)
            && !frmMenu->ConfirmacaoSenha(QStringLiteral("b_cancelamento_balcao"), id_usuario))
            return;
        b_flag_venda_cancelada =
            InativarVenda(id_venda, id_usuario, justificativaCancelamento(), true, true, true, QStringLiteral("B"));
        if (b_flag_venda_cancelada) {
            trocarVenda(std::nullopt);
            NovoRegistro();
        } else {
            RecarregarVenda();
        }
        return;
    }
    // A sale without items is deleted with no password or justification, and no new sale is begun
    // after it.
    balcao::ExcluirVendaVazia(Projeto.iEmp, id_venda);
    plat::MostrarMensagem(cAtencao, QStringLiteral("Venda cancelada com sucesso!"), plat::Icone::Informacao);
    b_flag_venda_cancelada = true;
    trocarVenda(std::nullopt);
}

// ---- parking, resuming and the rest ---------------------------------------------------------------

void TTelaBalcao::estacionarVenda()
{
    const QString semVenda = QStringLiteral("Não existe venda para ser fechada!, Por favor inicie uma venda");
    if (!qrVenda) {
        plat::MostrarMensagem(cAtencao, semVenda, plat::Icone::Pergunta);
        return;
    }
    if (!plat::PerguntarSimNao(QStringLiteral("ATENÇÃO"), QStringLiteral("Deseja realmente colocar esta venda em espera?")))
        return;
    // Read again after the question, so the test below sees the current lines. A sale that has
    // vanished meanwhile also stops there, since its lines are emptied.
    RecarregarVenda();
    if (qrVendaItem.isEmpty()) {
        plat::MostrarMensagem(cAtencao, semVenda, plat::Icone::Pergunta);
        return;
    }
    balcao::Estacionar(Projeto.iEmp, qrVenda->id_venda);
    trocarVenda(std::nullopt);
    NovoRegistro();
}

void TTelaBalcao::retomarVenda()
{
    // Lines on the screen would be displaced by the resumed sale, so the command does nothing
    // while there are any.
    if (!qrVendaItem.isEmpty())
        return;
    int id_venda = 0;
    {
        TfrmPesquisavendabalcao1 dlg(this);
        if (plat::ExecModal(&dlg) != QDialog::Accepted || dlg.Tag != 1)
            return;
        id_venda = dlg.ven_001;
    }
    // The dialog took the sale back for this terminal already: it is ours to load. The empty sale that
    // was on the screen stays an open sale of the terminal.
    trocarVenda(balcao::LerVenda(Projeto.iEmp, id_venda));
}

void TTelaBalcao::acAbreGavetaExecute()
{
    telabalcao::AbrirGaveta(cfg.bUtilizaGaveta);
}

void TTelaBalcao::Sair()
{
    if (qrVenda && qrVenda->aberta()) {
        // An empty sale is deleted and the screen closes without a question. Otherwise the user
        // must agree to cancel, and the screen stays open unless the cancellation succeeded.
        if (balcao::ExcluirVendaVazia(Projeto.iEmp, qrVenda->id_venda)) {
            qrVenda.reset();
            reject();
            return;
        }
        if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("A venda atual está em aberto, gostaria de cancelar?")))
            return;
        acCancelarVendaExecute();
        if (!b_flag_venda_cancelada) {
            RecarregarVenda();
            return;
        }
    }
    reject();
}

void TTelaBalcao::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Esc is taken here because the dialog's own handling would close it without going through
        // Sair; run as a command, a refusal inside ends only the command.
        plat::ExecutarComando([this] { Sair(); });
        return;
    }
    plat::TDialogo::keyPressEvent(e);
}
