/*
 * Decides which actions the selected row of the map allows, and runs those on a whole sale:
 * cancelling, reopening, releasing, paying and paying in part. The rule turns status, items and
 * screen into a table of action names, which is then applied to a window's QActions. The routines
 * ask their questions and rights first and write afterwards; the cancelling, reopening and
 * releasing writes test the status again in the database, so a change made by another terminal
 * comes back as a result instead of being overwritten. The map and the item-entry window share the
 * same routines, and in the window a TFim result says whether it closes.
 */
#include "AcoesMesa.h"

#include "DialogosMapa.h"
#include "FechamentoVenda.h"
#include "frmControleMesa.h"
#include "frmControleMesaRelatorios.h"
#include "frmControleMesaUtilitarios.h"
#include "frmFechamentoMesaComanda.h"
#include "frmMemo.h"
#include "frmMenu.h"
#include "frmPDV.h"
#include "PagamentoAntecipado.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Situacoes.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Sql.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QVariant>

#include <memory>

using plat::Conexao;
using plat::Consulta;

namespace acoesmesa {

namespace {

// One handler for the whole process; while it is empty, PerguntarItensNaoLancados does nothing.
TPerguntaItensNaoLancados g_perguntaItens;

// Name of a dynamic property: an action where it is true stays disabled whatever the rule says. An
// action that never had it reads as false and follows the rule.
const char* const kInerte = "inerte";

// The row count matters to the callers: their where clauses carry the expected status, so 0 means
// the sale was no longer in it.
int executar(Conexao* c, const QString& sql, const QVariantMap& parametros)
{
    Consulta q(c);
    q.definirSQL(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.parametro(it.key(), it.value());
    return q.executar();
}

// The SQL passed in must use both :id_venda and :emp, which are bound here without looking. Only
// the presence of a row counts, so the queries select a constant.
bool existe(Conexao* c, const QString& sql, int id_venda)
{
    Consulta q(c);
    q.definirSQL(sql);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    return !q.vazia();
}

// The final delete in ExcluirVendaSemItens tests the same id_situacao = 4; the two have to change
// together.
bool temAntecipadoAtivo(Conexao* c, int id_venda)
{
    return existe(c,
                  QStringLiteral("select 1 from venda_pag_antecipado where id_venda = :id_venda and id_situacao = 4 "
                                 "and id_empresa = :emp"),
                  id_venda);
}

// Lines of any status count, so a sale whose lines are all cancelled still has items and is
// inactivated with a justification, not deleted.
bool temItens(Conexao* c, int id_venda)
{
    return existe(c, QStringLiteral("select 1 from vendaitem where ven_001 = :id_venda and emp_001 = :emp"), id_venda);
}

// Holds the sale's row for the rest of the caller's transaction and tells whether it is still open or
// pre-closed without an active advance payment: what every cancellation needs to stay true until it
// commits. Lines and advance payments are written under the same row lock.
bool travarAbertaSemAntecipado(Conexao* c, int id_venda)
{
    // The row is locked before the advance payments are looked up. The other way round, a payment
    // could be written between the look and the lock. The lock lasts only as long as a
    // transaction, so the caller must already have one open.
    Consulta q(c);
    q.definirSQL(QStringLiteral("select sit_001 from venda where emp_001 = :emp and ven_001 = :id_venda for update"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    if (q.vazia())
        return false;
    const int situacao = q.inteiro(QStringLiteral("sit_001"));
    return (situacao == situacao::Ocupada || situacao == situacao::PreFechada) && !temAntecipadoAtivo(c, id_venda);
}

// The supervisor's prompt decides when the setting asks for it, or when the user lacks the right; the
// user who authorised in `usuario`.
bool autorizado(bool exigeSenha, bool direito, const QString& coluna, int& usuario)
{
    // The logged-in user is the answer when no prompt is needed, and the starting value when there
    // is one.
    usuario = Projeto.iUsuario;
    if (!exigeSenha && direito)
        return true;
    // Reached with the right held too, when the setting is on. Without a main menu there is no
    // prompt, and the answer is no.
    return frmMenu && frmMenu->ConfirmacaoSenha(coluna, usuario);
}

// Whatever is not "M" takes the tab's settings and wording in the routines below.
bool ehMesa(const TLinhaMapa& l)
{
    return l.tipo_venda == QLatin1String("M");
}

// Another terminal got there first: the map as it is now, then the word.
void alteradaEmOutroTerminal(TfrmControleMesa& m)
{
    m.AtualizarMapa();
    plat::MostrarMensagem(QStringLiteral("Atenção"), MensagemAlteradaOutroTerminal(), plat::Icone::Aviso);
}

// Giving up at the right or at the justification leaves the sale untouched, since
// InativarVendaAberta is called only after both.
void cancelarComItens(TfrmControleMesa& m, const TLinhaMapa& l, bool direito, bool exigeSenha)
{
    int usuario = 0;
    if (!autorizado(exigeSenha, direito, QStringLiteral("b_cancelamento_mesa"), usuario))
        return;
    // The routine would ask for it under the sale's lock; asked here, before anything is held.
    const QString justificativa = SolicitarJustificativa(QStringLiteral("Justificativa da Inativação da Venda"),
                                                         QStringLiteral("Venda"), QString::number(l.id_venda))
                                      .trimmed();
    // The text is already trimmed, so one made of blanks counts as none.
    if (justificativa.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("É necessário uma justificativa!"),
                              plat::Icone::Informacao);
        return;
    }
    switch (InativarVendaAberta(l.id_venda, usuario, justificativa)) {
    case TInativacao::Cancelada:
        // The unsent lines belonged to the cancelled sale, so the flag falls before the map is
        // drawn again.
        m.bLancandoItens = false;
        m.AtualizarMapa();
        break;
    case TInativacao::Recusada:
        break;
    case TInativacao::Alterada:
        alteradaEmOutroTerminal(m);
        break;
    }
}

// Shown modally and freed; a creation the screen refused has said why.
template <class T, class... Args>
void mostrar(Args&&... args)
{
    std::unique_ptr<T> f;
    try {
        // Only the creation sits inside the try: an abort raised while the screen is running still
        // reaches the caller, and the unique_ptr frees the screen on that way out as well.
        f = std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const plat::EAbort&) {
        return;
    }
    plat::ExecModal(f.get());
}

}  // namespace

QString MensagemAlteradaOutroTerminal()
{
    return QStringLiteral("A situação desta venda foi alterada em outro terminal!");
}

// ---- the enabled actions ---------------------------------------------------------------------------------

QHash<QString, bool> AcoesHabilitadas(const TLinhaMapa* linha, bool itens, bool lancandoItens, TTela tela)
{
    const int status = linha ? linha->status : -1;
    const bool semLinhas = !linha;
    // An unlisted status gives an empty table, and AplicarAcoes leaves actions it does not name as
    // they were, so such a row changes no button. Having no row is different: it goes on to the
    // full table and sets every action named there.
    if (!semLinhas && status != situacao::Ativa && status != situacao::Reservada && status != situacao::Ocupada && status != situacao::PreFechada && status != situacao::AguardandoLiberacao)
        return {};
    const bool livre = status == situacao::Ativa || status == situacao::Reservada;
    const bool ocupada = status == situacao::Ocupada;
    const bool fechada = status == situacao::PreFechada;
    const bool liberar = status == situacao::AguardandoLiberacao;
    const bool mesa = linha && ehMesa(*linha);
    // A pre-closed sale keeps its items but loses the item actions until it is reopened.
    const bool comItens = ocupada && itens;
    const bool mapa = tela == TTela::Mapa;

    QHash<QString, bool> r;
    const auto definir = [&r](std::initializer_list<const char*> nomes, bool ligada) {
        for (const char* n : nomes)
            r.insert(QString::fromLatin1(n), ligada);
    };
    definir({"acAberturaDeMesa"}, livre);
    definir({"acPreFechamentoImprimir", "acFecharMesa"}, livre || ocupada || fechada);
    definir({"acPagamentoAntecipado", "acJuntarMesas", "acPesquisarItem", "acAlteraPessoas", "acInsereProdutoFracionado"},
            ocupada);
    // The window may send with a free table or with no row selected, where the map needs an
    // occupied one: for a free table this is false on the map and true in the window.
    definir({"acEnviarCozinha"}, mapa ? ocupada : (semLinhas || livre || ocupada));
    definir({"acTranferenciaMesa"}, ocupada && mesa);
    definir({"acReabrirMesa"}, fechada);
    definir({"acCancelaMesa"}, ocupada || fechada);
    definir({"acReservarMesa"}, livre || ocupada);
    definir({"acAlterarTituloMesa"}, ocupada || fechada);
    definir({"acLimparMesa"}, liberar);
    definir({"acCancelaItem", "acDescontoItem", "acObservacaoItem", "acOpcionaisItem", "acAlterarQuantidadeItem"},
            comItens);
    // Tighter than the other item actions. For an occupied table with items and unsent lines,
    // acDescontoItem is on and acTransferenciaItem is off; for a tab it is off in any case.
    definir({"acTransferenciaItem"}, comItens && !lancandoItens && mesa);
    // These names enter the table only for the map. The two cancelling ones are also on for a free
    // row, unlike their namesakes without the 1; CancelarMesa looks at the status itself and
    // returns at once for such a row.
    if (mapa) {
        definir({"acPreFechamentoImprimir1", "acFecharMesa1"}, livre || ocupada || fechada);
        definir({"acCancelaMesa1"}, livre || ocupada || fechada);
        definir({"acCancelaItem1"}, livre || comItens);
    }
    return r;
}

void AplicarAcoes(QWidget& tela, const QHash<QString, bool>& regra)
{
    // findChildren goes down through all levels, so actions owned by nested widgets are reached
    // too. Those missing from the rule keep their state.
    for (QAction* a : tela.findChildren<QAction*>()) {
        const auto it = regra.constFind(a->objectName());
        if (it == regra.cend())
            continue;
        a->setEnabled(*it && !a->property(kInerte).toBool());
    }
}

// A null action is accepted, so callers can pass the result of findChild straight in. Each call
// adds a connection: linking the same action twice would run the routine twice per click.
void Ligar(QAction* acao, const std::function<void()>& rotina)
{
    if (!acao)
        return;
    acao->setProperty(kInerte, false);
    // On until the enabled-action rule, when it names the action, says otherwise.
    acao->setEnabled(true);
    // The lambda keeps its own copy of the routine, as the caller's is usually a temporary. The
    // action is the connection's context, so both end together.
    QObject::connect(acao, &QAction::triggered, acao, [rotina] { plat::ExecutarComando(rotina); });
}

// Stored items are enough by themselves; unsent lines count only when the row's sale type requires
// a waiter. With no stored items and two unsent lines on a table, the result is true if
// bExigeGarconLancarItemMesa is on and false if it is off.
bool ItensDaCelula(const TfrmControleMesa& mapa)
{
    if (!mapa.qrVendaItem->itens().isEmpty())
        return true;
    const TLinhaMapa* l = mapa.Atual();
    if (!l)
        return false;
    const bool garcom = ehMesa(*l) ? mapa.bExigeGarconLancarItemMesa : mapa.bExigeGarconLancarItemComanda;
    // bLancandoItens is set only while the working list holds unsent lines.
    return garcom && mapa.bLancandoItens;
}

// The rule keeps no state, so this has to run again whenever the selection, the items or
// bLancandoItens change.
void ValidarMapa(TfrmControleMesa& mapa)
{
    AplicarAcoes(mapa, AcoesHabilitadas(mapa.Atual(), ItensDaCelula(mapa), mapa.bLancandoItens, TTela::Mapa));
}

// The row and items are still the map's; only the buttons belong to the window.
void ValidarJanelaLancamentos(TfrmControleMesa& mapa, QWidget& janela)
{
    AplicarAcoes(janela, AcoesHabilitadas(mapa.Atual(), ItensDaCelula(mapa), mapa.bLancandoItens, TTela::Lancamentos));
}

// ---- the unsent-items question ---------------------------------------------------------------------------

TPerguntaItensNaoLancados DefinirPerguntaItensNaoLancados(TPerguntaItensNaoLancados pergunta)
{
    // The earlier handler goes back to the caller, who can install it again when done. The move
    // leaves the global in no defined state until the next line fills it.
    TPerguntaItensNaoLancados anterior = std::move(g_perguntaItens);
    g_perguntaItens = std::move(pergunta);
    return anterior;
}

// The handler may abort, which passes through here and ends the caller's action. It may also
// change what is selected, so callers read Atual() again afterwards.
void PerguntarItensNaoLancados(TfrmControleMesa& mapa)
{
    if (g_perguntaItens)
        g_perguntaItens(mapa);
}

// ---- the writes --------------------------------------------------------------------------------------------

bool ReabrirVenda(int id_venda, Conexao* conexao)
{
    // The pre-closing marks (who and when) are left as they are.
    return executar(Conexao::ouPrincipal(conexao),
                    QStringLiteral("update venda set sit_001 = 8 where emp_001 = :emp and ven_001 = :id_venda "
                                   "and sit_001 = 21"),
                    {{QStringLiteral("emp"), Projeto.iEmp}, {QStringLiteral("id_venda"), id_venda}})
           > 0;
}

// The where clause is the check: if two terminals release the same sale, the first changes a row
// and gets true, the second finds ven_015 already 0 and gets false.
bool LiberarVenda(int id_venda, Conexao* conexao)
{
    return executar(Conexao::ouPrincipal(conexao),
                    QStringLiteral("update venda set ven_015 = 0 where ven_001 = :ivenda and emp_001 = :emp "
                                   "and sit_001 = 1 and ven_015 = 1"),
                    {{QStringLiteral("emp"), Projeto.iEmp}, {QStringLiteral("ivenda"), id_venda}})
           > 0;
}

TExclusao ExcluirVendaSemItens(int id_venda, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    const QVariantMap chave = {{QStringLiteral("emp"), Projeto.iEmp}, {QStringLiteral("id_venda"), id_venda}};
    // Opened before the row lock, which would otherwise not outlast its own select. A return
    // before confirmar leaves the deletes unconfirmed.
    plat::Transacao transacao(c);
    if (!travarAbertaSemAntecipado(c, id_venda))
        return TExclusao::Alterada;
    // Looked at only under the lock, so a line entered just before is seen. The caller then takes
    // the route that asks for the right and the justification.
    if (temItens(c, id_venda))
        return TExclusao::ComItens;
    // Add-ons are in a table of their own, so finding no rows in vendaitem says nothing about
    // them. What points at the sale is cleared before the sale itself.
    executar(c, QStringLiteral("delete from vendaitemopcional where id_empresa = :emp and id_venda = :id_venda"), chave);
    // The money of a reversed advance payment came in and went out through the register: its entries
    // stay there, pointing at no sale.
    executar(c, QStringLiteral("update caixaitem set id_venda = null where id_empresa = :emp and id_venda = :id_venda"),
             chave);
    // Limited to id_situacao 2; a sale with an active payment never gets this far, because
    // travarAbertaSemAntecipado has already turned it away.
    executar(c,
             QStringLiteral("delete from venda_pag_antecipado where id_empresa = :emp and id_venda = :id_venda "
                            "and id_situacao = 2"),
             chave);
    // Status, items and active payment are tested once more in the statement itself, so the sale
    // goes only if all three still hold at that moment.
    const int excluidas = executar(
        c,
        QStringLiteral("delete from venda v where v.ven_001 = :id_venda and v.emp_001 = :emp and v.sit_001 in (8, 21) "
                       "and not exists (select 1 from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001) "
                       "and not exists (select 1 from venda_pag_antecipado p where p.id_empresa = v.emp_001 "
                       "and p.id_venda = v.ven_001 and p.id_situacao = 4)"),
        chave);
    // Returning here also gives up the three statements above, as nothing has been confirmed yet.
    if (excluidas == 0)
        return TExclusao::Alterada;
    transacao.confirmar();
    return TExclusao::Excluida;
}

TInativacao InativarVendaAberta(int id_venda, int id_usuario, const QString& justificativa, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    // Cancelled meanwhile: the routine would refuse it in words of its own.
    {
        // A plain read without a lock, there only to answer early. The binding check is the one in
        // the callback below.
        Consulta q(c);
        q.definirSQL(QStringLiteral("select sit_001 from venda where emp_001 = :emp and ven_001 = :id_venda"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("id_venda"), id_venda);
        q.abrir();
        if (q.vazia() || q.inteiro(QStringLiteral("sit_001")) == 2)
            return TInativacao::Alterada;
    }
    // InativarVenda answers only yes or no; this flag tells a sale changed elsewhere from a
    // refusal. The callback writes it through a reference, which is valid only while this call is
    // running.
    bool alterada = false;
    // No reopening of the table; the customer account, the stock and the cash are reversed. The routine
    // tells its own success once its transaction is committed.
    const bool cancelada = InativarVenda(id_venda, id_usuario, justificativa, true, true, true, QString(), c,
                                         [&alterada, id_venda](Conexao* t) {
                                             // The lock is taken on the connection handed to the
                                             // callback, not on c, so that it belongs to the work
                                             // the routine is doing there.
                                             alterada = !travarAbertaSemAntecipado(t, id_venda);
                                             return !alterada;
                                         });
    // Tested before the routine's own answer, which would otherwise report a changed sale as a
    // plain refusal.
    if (alterada)
        return TInativacao::Alterada;
    return cancelada ? TInativacao::Cancelada : TInativacao::Recusada;
}

// The value selected is not read: the query is run for what the function does in the database.
void AtualizaTotalMesa(int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select fn_calcula_total_venda(:idvenda, :idempresa)"));
    q.parametro(QStringLiteral("idvenda"), id_venda);
    q.parametro(QStringLiteral("idempresa"), Projeto.iEmp);
    q.abrir();
}

// ---- the actions ---------------------------------------------------------------------------------------------

TFim CancelarMesa(TfrmControleMesa& m)
{
    const TLinhaMapa* atual = m.Atual();
    if (!m.qrVendaMesa->ativa() || !atual || (atual->status != situacao::Ocupada && atual->status != situacao::PreFechada))
        return TFim::Encerrar;
    // A copy, because the map is refreshed further down while the sale's number and type are still
    // needed.
    const TLinhaMapa l = *atual;
    const bool direito = DireitoUsuarioLogado(QStringLiteral("b_cancelamento_mesa"));
    const bool exigeSenha = ehMesa(l) ? m.bExigeSenhaCancelamentoItemMesa : m.bExigeSenhaCancelamentoItemComanda;
    Conexao* c = Conexao::ouPrincipal(nullptr);
    // Asked before the confirmation so the user gets the reason; both cancelling routes test it
    // again under the lock. Ficar keeps the item-entry window open.
    if (temAntecipadoAtivo(c, l.id_venda)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("A venda não pode ser cancelada pois já recebeu pagamento!"),
                              plat::Icone::Aviso);
        return TFim::Ficar;
    }
    if (plat::PerguntarSimNao(QStringLiteral("Atenção"), QStringLiteral("Deseja cancelar esta mesa?"))) {
        // Not const, because it is only a first look: if another terminal enters a line before the
        // delete takes its lock, ComItens turns it to true and the cancellation goes on with right
        // and justification.
        bool comItens = temItens(c, l.id_venda);
        if (!comItens) {
            // Without items no right and no justification is asked.
            switch (ExcluirVendaSemItens(l.id_venda)) {
            case TExclusao::Excluida:
                plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Venda cancelada com sucesso!"),
                                      plat::Icone::Informacao);
                m.bLancandoItens = false;
                m.AtualizarMapa();
                break;
            case TExclusao::ComItens:
                comItens = true;
                break;
            case TExclusao::Alterada:
                alteradaEmOutroTerminal(m);
                break;
            }
        }
        if (comItens)
            cancelarComItens(m, l, direito, exigeSenha);
    }
    m.DBCtrlGrid1Click();
    return TFim::Encerrar;
}

void ReabrirMesa(TfrmControleMesa& m)
{
    const TLinhaMapa* atual = m.Atual();
    if (!atual || atual->status != situacao::PreFechada)
        return;
    const TLinhaMapa l = *atual;
    const bool mesa = ehMesa(l);
    const QString palavra = mesa ? QStringLiteral("mesa") : QStringLiteral("comanda");
    const bool direito = DireitoUsuarioLogado(QStringLiteral("b_reabrir_mesa_comanda"));
    const bool exigeSenha = mesa ? m.bExigeSenhaReaberturaMesa : m.bExigeSenhaReaberturaComanda;
    // arg fills both places of %1, so a table reads "A mesa encontra-se fechada, deseja reabrir a
    // mesa selecionada?".
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"),
                               QStringLiteral("A %1 encontra-se fechada, deseja reabrir a %1 selecionada?").arg(palavra))) {
        m.DBCtrlGrid1Click();
        return;
    }
    int usuario = 0;
    if (!autorizado(exigeSenha, direito, QStringLiteral("b_reabrir_mesa_comanda"), usuario)) {
        m.DBCtrlGrid1Click();
        return;
    }
    if (!ReabrirVenda(l.id_venda)) {
        // Closed, cancelled or reopened by another terminal: no item window on it.
        alteradaEmOutroTerminal(m);
        m.DBCtrlGrid1Click();
        return;
    }
    // Refreshed and selected again before the item window opens, so that it starts from the
    // reopened sale and not from the pre-closed row.
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
    m.AbrirLancamentos();
}

void LiberarMesa(TfrmControleMesa& m)
{
    const TLinhaMapa* atual = m.Atual();
    // The status is not looked at here; LiberarVenda decides, and a row no longer waiting for
    // release ends in the message about the other terminal.
    if (!m.qrVendaMesa->ativa() || m.qrVendaMesa->linhas() == 0 || !atual)
        return;
    const TLinhaMapa l = *atual;
    const QString palavra = ehMesa(l) ? QStringLiteral("mesa") : QStringLiteral("comanda");
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"), QStringLiteral("Deseja liberar esta %1?").arg(palavra)))
        return;
    if (!LiberarVenda(l.id_venda)) {
        alteradaEmOutroTerminal(m);
        return;
    }
    m.AtualizarMapa();
}

TFim Pagamento(TfrmControleMesa& m)
{
    const TLinhaMapa* atual = m.Atual();
    if (!atual)
        return TFim::Encerrar;
    // The question can send or drop lines and refresh the map, so the pointer taken above is not
    // used after it.
    PerguntarItensNaoLancados(m);
    atual = m.Atual();
    if (!atual)
        return TFim::Encerrar;
    const TLinhaMapa l = *atual;
    // With the setting on, the prompt comes up even for a user who holds the right, unlike in
    // autorizado. A refusal aborts, which leaves the item-entry window open.
    if (ehMesa(l) ? m.bExigesenhafechamentomesa : m.bExigesenhafechamentocomanda) {
        int usuario = 0;
        if (!frmMenu || !frmMenu->ConfirmacaoSenha(QStringLiteral("b_permite_fechamento_mesa_comanda"), usuario))
            plat::Abort();
    }
    int venda = 0;
    {
        // The chooser lives only in this block: its answer is copied out before it is destroyed.
        TfrmFechamentoMesaComanda f(&m, l.nro_mesa, l.tipo_venda);
        plat::ExecModal(&f);
        venda = f.venda_retorno;
    }
    // By the type of the row selected when the chooser closes, before the chosen sale is located.
    const TLinhaMapa* selecionada = m.Atual();
    const bool contaPrimeiro = (selecionada ? ehMesa(*selecionada) : ehMesa(l)) ? m.bExigePreFechamentoMesa
                                                                                : m.bExigePreFechamentoComanda;
    if (venda <= 0)
        return TFim::Encerrar;
    // The chooser may have written the people and cover counts, and the floor may have moved meanwhile.
    m.AtualizarMapa();
    int linha = -1;
    // Searched by sale number, since the chosen sale need not be the selected row and the refresh
    // may have moved it.
    for (int i = 0; i < m.qrVendaMesa->linhas(); ++i)
        if (m.qrVendaMesa->linha(i).id_venda == venda)
            linha = i;
    // Gone from the map, or no longer occupied or pre-closed: there is nothing to pay.
    if (linha < 0 || (m.qrVendaMesa->linha(linha).status != situacao::Ocupada && m.qrVendaMesa->linha(linha).status != situacao::PreFechada))
        return TFim::Ficar;
    // The chosen sale has to be the current one before the next test, which reads the item list of
    // the selection.
    m.IrPara(linha);
    m.DBCtrlGrid1Click();
    if (m.qrVendaItem->itens().isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Esta venda não possui itens!"),
                              plat::Icone::Informacao);
        return TFim::Encerrar;
    }
    // An occupied sale is printed and pre-closed first; one already pre-closed goes straight to
    // payment. The row index is not used after this, because the refresh below may make it stale.
    if (contaPrimeiro && m.qrVendaMesa->linha(linha).status != situacao::PreFechada) {
        m.frmControleMesaRelatorios->ImprimeVenda(venda, false, false, false, QString());
        const bool preFechada = PreFecharVenda(venda);
        // Done before the result is looked at, so a failed pre-closing also leaves the map showing
        // the present state.
        m.AtualizarMapa();
        m.DBCtrlGrid1Click();
        // Closed or cancelled by another terminal meanwhile: PreFecharVenda said so.
        if (!preFechada)
            return TFim::Encerrar;
    }
    // Brought up to date just before the payment screen opens on the sale.
    AtualizaTotalMesa(venda);
    if (IFechamentoVenda* tela = FechamentoVenda())
        tela->Abrir(&m, venda);
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
    return TFim::Encerrar;
}

void PagamentoParcial(TfrmControleMesa& m)
{
    const TLinhaMapa* atual = m.Atual();
    if (!atual || atual->id_venda <= 0)
        return;
    PerguntarItensNaoLancados(m);
    // Read again after the question, which may have left another row selected or none; 0 then
    // keeps the list from opening.
    const int venda = m.Atual() ? m.Atual()->id_venda : 0;
    if (IPagamentoAntecipado* lista = ::PagamentoAntecipado(); lista && venda > 0) {
        // An abort inside the list stops here, so the refresh below still runs. One from the
        // unsent-items question is outside the try and ends the whole action.
        try {
            lista->Abrir(&m, venda, false);
        } catch (const plat::EAbort&) {
        }
    }
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
}

void AbrirGaveta(TfrmControleMesa& m)
{
    if (m.bUtilizaGaveta && frmMenu)
        frmMenu->AbrirGaveta(false);
}

void Utilitarios(TfrmControleMesa& m)
{
    mostrar<TfrmControleMesaUtilitarios>(&m);
    m.DBCtrlGrid1Click();
}

void AbrirPdv(TfrmControleMesa& m)
{
    TfrmPDV f(&m);
    plat::ExecModal(&f);
}

// Meant to run once per map, as each run adds connections. The lambdas hold the map by reference,
// which is sound because the actions found are its own children.
void LigarMapa(TfrmControleMesa& m)
{
    const auto acao = [&m](const char* nome) { return m.findChild<QAction*>(QString::fromLatin1(nome)); };
    // The TFim is dropped: on the map there is no item-entry window to close.
    for (const char* nome : {"acCancelaMesa", "acCancelaMesa1"})
        Ligar(acao(nome), [&m] { CancelarMesa(m); });
    for (const char* nome : {"acFecharMesa", "acFecharMesa1"})
        Ligar(acao(nome), [&m] { Pagamento(m); });
    Ligar(acao("acPreFechamentoImprimir1"), [&m] { m.acPreFechamentoImprimirExecute(); });
    Ligar(acao("acReabrirMesa"), [&m] { ReabrirMesa(m); });
    Ligar(acao("acLimparMesa"), [&m] { LiberarMesa(m); });
    Ligar(acao("acPagamentoAntecipado"), [&m] { PagamentoParcial(m); });
    Ligar(acao("acAbrirGaveta"), [&m] { AbrirGaveta(m); });
    Ligar(acao("acMenu"), [&m] { Utilitarios(m); });
    Ligar(acao("acPdv"), [&m] { AbrirPdv(m); });
}

// Run once per window for the same reason as LigarMapa. The map must outlive the window, whose
// connections refer to it.
void LigarJanelaLancamentos(TfrmControleMesa& m, QDialog& janela)
{
    // Gives the routines without a result the signature the table needs. They end in Encerrar
    // whatever they did, unless an abort leaves them midway.
    const auto encerra = [](void (*rotina)(TfrmControleMesa&)) {
        return std::function<TFim(TfrmControleMesa&)>([rotina](TfrmControleMesa& mapa) {
            rotina(mapa);
            return TFim::Encerrar;
        });
    };
    const struct {
        const char* nome;
        const char* legenda;
        QKeySequence atalho;
        std::function<TFim(TfrmControleMesa&)> rotina;
    } copias[] = {
        {"acPreFechamentoImprimir", "&Conta Parcial [F5]", QKeySequence(Qt::Key_F5),
         encerra([](TfrmControleMesa& mapa) { mapa.acPreFechamentoImprimirExecute(); })},
        {"acFecharMesa", "&Pagamento [F6]", QKeySequence(Qt::Key_F6), Pagamento},
        {"acTranferenciaMesa", "Transferir mesa [F8]", QKeySequence(Qt::Key_F8),
         [&janela](TfrmControleMesa& mapa) {
             // The heading changes only when a transfer took place and its destination is found on
             // the map; otherwise destino or linha stops it and the old number stays.
             const int destino = TransferirMesa(mapa);
             const int linha = destino > 0 ? mapa.qrVendaMesa->localizarMesa(destino) : -1;
             if (auto* cabecalho = janela.findChild<QLabel*>(QStringLiteral("Label16")); cabecalho && linha >= 0)
                 cabecalho->setText(QStringLiteral("Mesa ") + QString::number(mapa.qrVendaMesa->linha(linha).nro_mesa));
             return TFim::Encerrar;
         }},
        {"acJuntarMesas", "Juntar Mesas [F9]", QKeySequence(Qt::Key_F9), encerra(JuntarMesas)},
        {"acPagamentoAntecipado", "&Pagamento parcial [F10]", QKeySequence(Qt::Key_F10), encerra(PagamentoParcial)},
        {"acCancelaMesa", "Cancelar mesa [Ctrl+W]", QKeySequence(Qt::CTRL | Qt::Key_W), CancelarMesa},
        {"acReservarMesa", "&Reservar mesa [Ctrl+F]", QKeySequence(Qt::CTRL | Qt::Key_F), encerra(ReservarMesa)},
    };
    // An action the window already has keeps its caption and shortcut; the ones in the table serve
    // only those created here.
    for (const auto& copia : copias) {
        QAction* a = janela.findChild<QAction*>(QString::fromLatin1(copia.nome));
        if (!a) {
            a = new QAction(QString::fromUtf8(copia.legenda), &janela);
            a->setObjectName(QString::fromLatin1(copia.nome));
            a->setShortcut(copia.atalho);
            // The key answers only while this window is the active one, so the map can use the
            // same keys for itself.
            a->setShortcutContext(Qt::WindowShortcut);
            // Being a child is not enough: Qt fires an action's shortcut only once the action has
            // been added to a widget.
            janela.addAction(a);
        }
        a->setProperty(kInerte, false);
        a->setEnabled(true);
        // The routine is copied into the lambda because the table is local and gone by the time
        // the action is triggered.
        QObject::connect(a, &QAction::triggered, &janela, [&m, &janela, rotina = copia.rotina] {
            // Starts as Ficar, so the window stays open if the routine aborts before giving a
            // result.
            TFim fim = TFim::Ficar;
            // A silent abort (a prompt not confirmed, Cancel on the unsent items) ends the action there.
            if (plat::ExecutarComando([&] { fim = rotina(m); }) && fim == TFim::Encerrar) {
                // The window is closed first, and the map's selection is then run again for the
                // sale as the action left it.
                janela.reject();
                m.DBCtrlGrid1Click();
            }
        });
    }
}

}  // namespace acoesmesa
