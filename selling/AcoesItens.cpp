/*
 * Carries out the item actions of the table map and of its item-entry window, from quantity and
 * discount to transfers and split items. LigarMapa and LigarJanela connect the actions to
 * ExecutarAcao, which finds the sale on the map's current row and whether an in-memory working
 * list applies. If that list has active lines, the dialog edits a copy and the confirmed result is
 * copied back; otherwise the dialog works on the stored sale and the screens are read again.
 * Transfers and split items branch off to functions of their own. The returned TFim tells the
 * entry window whether to close.
 */
#include "AcoesItens.h"

#include "AcoesMesa.h"
#include "frmControleMesa.h"
#include "frmControleMesaItensAcoes.h"
#include "frmMenu.h"
#include "frmTransferenciaitem.h"
#include "frmVendaItemFracionado.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Situacoes.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QTableView>

using lancamento::TItemLancamento;
using lancamento::TObsOpcionalLanc;
using lancamento::TOpcionalLanc;
using plat::Decimal;

namespace acoesitens {

namespace {

// The sale an action applies to. The pointers lead into lists owned by the window or the map, so a
// change through them takes effect there at once; they are set together or all stay null. An
// id_venda of 0 means there is no sale to act on.
struct TAlvo {
    int id_venda = 0;
    QString tipo_venda;
    int usu_001_1 = 0;  // the sale's opener
    // The working list the action works on, when it holds unsent lines (temporary mode); null otherwise.
    QList<TItemLancamento>* lista = nullptr;
    QList<lancamento::TOpcionalLanc>* opcionais = nullptr;
    QList<TObsOpcionalLanc>* obs = nullptr;
};

// Takes the sale from the map's current row even when the action comes from the entry window.
// Without a row, or with one that has no sale, the result keeps id_venda 0 and ExecutarAcao stops
// there.
TAlvo AlvoDaAcao(TfrmControleMesa& m, TfrmLancamentosProdutos* janela)
{
    TAlvo a;
    const TLinhaMapa* l = m.Atual();
    if (!l || l->id_venda <= 0)
        return a;
    a.id_venda = l->id_venda;
    a.tipo_venda = l->tipo_venda;
    a.usu_001_1 = l->usu_001_1;
    const bool mesa = l->tipo_venda == QLatin1String("M");
    // An open window decides alone: if it has no working list, the map's is not used in its place.
    // Without a window, the map's list counts only if the setting for this kind of sale is on,
    // entry is under way and the list was loaded for this very sale.
    if (janela) {
        if (janela->ModoTemporario() && janela->bLancandoItens) {
            a.lista = &janela->cdsVendaItemLanc;
            a.opcionais = &janela->cdsVendaItemOpcionalLanc;
            a.obs = &janela->cdsVendaItemOpcionalObsLanc;
        }
    } else if ((mesa ? m.bExigeGarconLancarItemMesa : m.bExigeGarconLancarItemComanda) && m.bLancandoItens
               && m.vendaListaTrabalho == l->id_venda) {
        a.lista = &m.cdsVendaItemLanc;
        a.opcionais = &m.cdsVendaItemOpcionalLanc;
        a.obs = &m.cdsVendaItemOpcionalObsLanc;
    }
    return a;
}

// A list whose lines are all cancelled counts as empty, which sends ExecutarAcao down the path for
// stored items.
bool TemAtivos(const QList<TItemLancamento>& itens)
{
    for (const TItemLancamento& i : itens)
        if (i.cod_status == situacao::Ativa)
            return true;
    return false;
}

// Starts from the logged-in user and hands the variable to the password check, so the caller
// passes on to the dialog whoever it holds afterwards. Without a main form the answer is no.
bool Autorizar(const QString& direito, int& usuario)
{
    usuario = Projeto.iUsuario;
    return frmMenu && frmMenu->ConfirmacaoSenha(direito, usuario);
}

void SemItens()
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Esta venda não possui itens!"),
                          plat::Icone::Informacao);
}

// After a direct change: the sale's total from its lines, and the map as the database has it now.
void AtualizarDireto(TfrmControleMesa& m, int id_venda)
{
    // The total is stored first, because the map refresh after it shows what the database holds.
    acoesmesa::AtualizaTotalMesa(id_venda);
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
}

// Without a window this dereferences the working list unchecked, so it may be called only once
// a.lista is known to be set, as in the last part of ExecutarAcao.
void Recalcular(TfrmControleMesa& m, TfrmLancamentosProdutos* janela, const TAlvo& a)
{
    if (janela) {
        janela->AtualizaValorescdsVendaItemLanc();
    } else {
        lancamento::AtualizarValores(*a.lista, *a.opcionais);
        m.MostrarItens();
    }
}

// Transfer and split items do not reach this, since ExecutarAcao branches off before. A new action
// needs a case of its own, or it would open the dialog in cancellation mode.
int ModoDialogo(TAcao acao)
{
    switch (acao) {
    case TAcao::Quantidade: return TfrmControleMesaItensAcoes::ModoQuantidade;
    case TAcao::Desconto: return TfrmControleMesaItensAcoes::ModoDesconto;
    case TAcao::Observacao: return TfrmControleMesaItensAcoes::ModoObservacao;
    case TAcao::Opcionais: return TfrmControleMesaItensAcoes::ModoOpcionais;
    default: return TfrmControleMesaItensAcoes::ModoCancelamento;
    }
}

// Moves stored items to another sale through the transfer dialog. A refused password leaves the
// window open; after the dialog, confirmed or not, the window closes unless it has a working list.
TFim Transferir(TfrmControleMesa& m, TfrmLancamentosProdutos* janela, const TAlvo& a)
{
    // Lines not sent yet stay where they are: the dialog lists the stored ones.
    if (m.qrVendaItem->itens().isEmpty()) {
        SemItens();
        return a.lista ? TFim::Ficar : TFim::Encerrar;
    }
    // Asked before the password and the dialog, since a Cancel here aborts the whole action with
    // nothing changed yet.
    acoesmesa::PerguntarItensNaoLancados(m);
    int usuario = 0;
    if (!Autorizar(DireitoDaAcao(TAcao::Transferencia), usuario))
        return TFim::Ficar;
    // Stays 0 unless the dialog is accepted with Tag 1; the totals are then left alone, though the
    // map is still refreshed.
    int destino = 0;
    {
        TfrmTransferenciaitem dlg(janela ? static_cast<QWidget*>(janela) : &m, a.id_venda);
        if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
            destino = dlg.id_venda_destino;
    }
    if (destino > 0) {
        // Items left one sale and entered the other, so both totals need working out.
        acoesmesa::AtualizaTotalMesa(a.id_venda);
        acoesmesa::AtualizaTotalMesa(destino);
    }
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
    if (janela && a.lista) {
        // The window's unsent lines stay on its list; its stored ones are read again.
        QList<TItemLancamento> novos;
        for (const TItemLancamento& i : std::as_const(janela->cdsVendaItemLanc))
            if (i.novo())
                novos.append(i);
        // Copied before the window's add-ons are loaded again, so that those of unsent lines can
        // be put back afterwards.
        const QList<lancamento::TOpcionalLanc> opcionais = janela->cdsVendaItemOpcionalLanc;
        janela->cdsVendaItemLanc = lancamento::CarregarItens(Projeto.iEmp, a.id_venda);
        janela->cdsVendaItemLanc += novos;
        janela->CarregaCDSOpcionais();
        for (const lancamento::TOpcionalLanc& o : opcionais)
            for (const TItemLancamento& n : std::as_const(novos))
                if (o.id_vendaitem == n.nro_item)
                    janela->cdsVendaItemOpcionalLanc.append(o);
        // Built last, because it takes the merged lines and the merged add-ons as its input.
        janela->cdsVendaItemOpcionalObsLanc = lancamento::MontarObsOpcionais(
            Projeto.iEmp, a.id_venda, janela->cdsVendaItemLanc, janela->cdsVendaItemOpcionalLanc);
        // Keeps AlvoDaAcao choosing the window's list for the next action, as the unsent lines are
        // still there.
        janela->bLancandoItens = true;
        janela->AtualizaValorescdsVendaItemLanc();
    }
    return a.lista ? TFim::Ficar : TFim::Encerrar;
}

// The map's working list after a change the dialog stored itself, when it has nothing unsent.
void RecarregarListaDoMapa(TfrmControleMesa& m, int id_venda)
{
    if (m.vendaListaTrabalho == id_venda && !m.bLancandoItens)
        m.CarregarListaTrabalho(id_venda);
}

// Scope guard around the map's timer. The destructor restarts it even when the dialog throws, and
// a timer that was already stopped stays stopped.
struct TPausaMapa {
    // The map's refresh waits while a split item is being composed, as it does for a working list.
    explicit TPausaMapa(TfrmControleMesa& m) : mapa(m), ativo(m.Timer1.isActive()) { mapa.Timer1.stop(); }
    ~TPausaMapa()
    {
        if (ativo)
            mapa.Timer1.start();
    }
    TfrmControleMesa& mapa;
    bool ativo;
};

// Composes a split item in a dialog, then appends its parts to a working list or writes them
// straight to the sale. Whether the mode is temporary is worked out here from the settings and not
// from a.lista, because the first item of an entry may find no list in use yet. Every path returns
// TFim::Ficar, so the window stays open for more items.
TFim InserirFracionado(TfrmControleMesa& m, TfrmLancamentosProdutos* janela, const TAlvo& a)
{
    const bool mesa = a.tipo_venda == QLatin1String("M");
    const bool temporario =
        janela ? janela->ModoTemporario() : (mesa ? m.bExigeGarconLancarItemMesa : m.bExigeGarconLancarItemComanda);
    int garcom = 0;
    QList<TItemLancamento>* lista = nullptr;
    QList<TObsOpcionalLanc>* obs = nullptr;
    // Three cases: the window's lists, the map's lists, or neither. In the last one lista stays
    // null, which further down means a direct write.
    if (temporario && janela) {
        garcom = janela->id_usuario_retorno_garcom;
        lista = &janela->cdsVendaItemLanc;
        obs = &janela->cdsVendaItemOpcionalObsLanc;
    } else if (temporario) {
        // The waiter's password is asked for the first item of an entry; the flag is cleared after
        // the insertion, and later items reuse the stored waiter.
        if (m.bInsereItem1) {
            int id = 0;
            if (!frmMenu || !frmMenu->ConfirmacaoSenha(QStringLiteral("b_funcao_garcom"), id))
                return TFim::Ficar;
            m.id_garcom_selecionado = id;
        }
        garcom = m.id_garcom_selecionado;
        // The map's list belongs to another sale. Its unsent items are settled first, because
        // loading this sale replaces the list.
        if (m.vendaListaTrabalho != a.id_venda) {
            acoesmesa::PerguntarItensNaoLancados(m);
            m.CarregarListaTrabalho(a.id_venda);
        }
        lista = &m.cdsVendaItemLanc;
        obs = &m.cdsVendaItemOpcionalObsLanc;
    }

    QList<TItemFracionado> partes;
    {
        // The inner block ends the pause as soon as the dialog is gone, before the parts are
        // stored.
        TPausaMapa pausa(m);
        const fracionado::Regras regras =
            fracionado::RegrasDaOrigem(mesa ? fracionado::Origem::Mesa : fracionado::Origem::Comanda);
        // Changing the unit price needs both the setting for this kind of sale and the user's own
        // permission.
        const bool precos =
            (mesa ? m.bAlteraValorUnitarioItemMesa : m.bAlteraValorUnitarioItemcomanda) && m.bAlteraValorUnitarioItemUsuario;
        TfrmVendaItemFracionado dlg(janela ? static_cast<QWidget*>(janela) : &m, precos, regras.b_item_maior_valor,
                                    regras.b_70pc_categoria_diferente);
        if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
            partes = dlg.cdsItens;
    }
    // Also covers a dismissed dialog, which leaves the list empty. A split item needs at least two
    // parts.
    if (partes.size() < 2)
        return TFim::Ficar;

    // In temporary mode the parts go to the waiter found above, otherwise to the user who opened
    // the sale.
    const QList<lancamento::TNovoItem> linhas = LinhasDoFracionado(
        partes, a.tipo_venda, Projeto.iEmp, a.id_venda, temporario ? garcom : a.usu_001_1, NomeComputador());
    if (lista) {
        // After the sale's stored largest as well, as the lookup's plain items are: the pending add-ons
        // still hold those of cancelled lines, which must not attach to a new part.
        int ultimo = 0;
        RetornaValorSQLInteiro(ultimo,
                               QStringLiteral("select coalesce(max(ite_001),0) from vendaitem where emp_001=:emp and "
                                              "ven_001=:id_venda"),
                               {}, false, {Projeto.iEmp, a.id_venda});
        QString nome;
        if (garcom > 0)
            RetornaValorSQLTexto(nome, QStringLiteral("select usu_002 from usuarios where usu_001=:id_usuario"), {}, false,
                                 {garcom});
        AcrescentarFracionado(*lista, *obs, linhas, partes, std::max(ultimo, lancamento::MaiorItem(*lista)),
                              MaiorFracionado(*lista) + 1, nome);
        if (janela) {
            janela->bLancandoItens = true;
            janela->bInsereItem1 = false;
        } else {
            m.bLancandoItens = true;
            m.bInsereItem1 = false;
        }
    } else {
        const lancamento::TGravacaoFracionado g = lancamento::GravarFracionadoDireto(Projeto.iEmp, a.id_venda, linhas);
        if (g.resultado == lancamento::TResultado::VendaFechada) {
            // Closed or pre-closed by another terminal meanwhile: the map shows it as it is now.
            m.AtualizarMapa();
            m.DBCtrlGrid1Click();
            if (janela) {
                janela->AtualizarTotais();
                janela->ValidaAcoesStatusMesas();
            }
            plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("A venda não está aberta!"),
                                  plat::Icone::Informacao);
            return TFim::Ficar;
        }
        if (janela)
            janela->bInsereItem1 = false;
        else
            m.bInsereItem1 = false;
    }
    // linhas.last() is valid here: there is one line per part, and fewer than two parts have
    // already returned.
    if (frmMenu)
        frmMenu->AvisaEsoqueMinimo(linhas.last().id_material, a.tipo_venda, linhas.last().quantidade);

    if (lista) {
        // The map's rule reaches the window's copies of the actions too: the window's own comes last.
        if (janela) {
            janela->AtualizaValorescdsVendaItemLanc();
        } else {
            lancamento::AtualizarValores(*lista, m.cdsVendaItemOpcionalLanc);
            m.MostrarItens();
            m.ValidaAcoesStatusMesas();
        }
        return TFim::Ficar;
    }
    // Direct path: the parts are in the database, so the map is refreshed first and then the
    // window, or the map's list, reads them back.
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
    if (janela) {
        janela->CarregarItens();
        janela->AtualizarTotais();
        janela->ValidaAcoesStatusMesas();
    } else {
        RecarregarListaDoMapa(m, a.id_venda);
    }
    return TFim::Ficar;
}

// Orders the display rows by item and then by ord. Notes are added with ord 0 and add-ons with 1,
// so an item's note stands above its add-ons; the stable sort keeps add-ons in the order they were
// entered.
void OrdenarObs(QList<TObsOpcionalLanc>& obs)
{
    std::stable_sort(obs.begin(), obs.end(), [](const TObsOpcionalLanc& x, const TObsOpcionalLanc& y) {
        return x.nro_item != y.nro_item ? x.nro_item < y.nro_item : x.ord < y.ord;
    });
}

}  // namespace

// Gives the dialog its own copy of the active lines, so that leaving it unconfirmed changes
// nothing in the working list. Cancelled lines are left out.
QList<TItemVendaAcao> ParaDialogo(const QList<TItemLancamento>& itens, int emp, int id_venda, const QString& tipo_venda)
{
    QList<TItemVendaAcao> r;
    for (const TItemLancamento& i : itens) {
        if (i.cod_status != situacao::Ativa)
            continue;
        TItemVendaAcao d;
        d.id_empresa = emp;
        d.id_venda = id_venda;
        d.nro_item = i.nro_item;
        d.qtdevenda = i.qtdevenda;
        d.qtdevenda_old = i.qtdevenda;
        d.vlrvenda = i.vlrvenda;
        d.descricao_item = i.descricao_item;
        d.observacao = i.observacao;
        d.data_hora_lancamento = i.data_hora_lancamento;
        d.cod_status = i.cod_status;
        d.desconto = i.desconto;
        // The percentage is taken on quantity times price plus surcharge: 2 x 10 + 5 gives 25, and
        // a discount of 5 is 20 percent. A base of zero or less gives 0 and avoids the division.
        const Decimal base = i.qtdevenda * i.vlrvenda + i.acrescimo;
        d.desconto_perc = base.sinal() > 0 ? (i.desconto * Decimal(100)).dividido(base, 12) : Decimal();
        d.valor_total = i.valor_total;
        d.valor_total_calc = i.valor_total;
        d.id_material = i.id_material;
        // Group numbers start at 1, so 0 means the line is not part of a split item.
        if (i.item_fracionado > 0) {
            d.item_fracionado = i.item_fracionado;
            d.fracionado = QStringLiteral("SIM");
        }
        d.acrescimo = i.acrescimo;
        d.tipo_venda = tipo_venda;
        d.justificativa_cancelamento = i.justificativa_cancelamento;
        r.append(d);
    }
    return r;
}

// Brings quantities and discounts back from the dialog, matching active lines by number. With
// quantidade false, as for a discount, a different quantity in the dialog is ignored.
void CopiarValores(QList<TItemLancamento>& lista, const QList<TItemVendaAcao>& dialogo, bool quantidade,
                   const QString& computador)
{
    for (const TItemVendaAcao& d : dialogo) {
        for (TItemLancamento& i : lista) {
            if (i.nro_item != d.nro_item || i.cod_status != situacao::Ativa)
                continue;
            const bool quantidadeMudou = quantidade && d.qtdevenda != i.qtdevenda;
            // An untouched line is skipped whole, so it keeps the computer name it was entered
            // with.
            if (!quantidadeMudou && d.desconto == i.desconto)
                break;
            if (quantidadeMudou) {
                // The kitchen owes only the difference; a line already printed is not printed again whole.
                Decimal impressao = i.quantidade_impressao + (d.qtdevenda - i.qtdevenda);
                // A line of 3 with nothing left to print, raised to 5, owes 0 + 2 = 2; cut to 1 it
                // would owe -2, which becomes 0.
                if (impressao.sinal() < 0)
                    impressao = Decimal();
                i.quantidade_impressao = impressao;
                i.qtdevenda = d.qtdevenda;
            }
            i.desconto = d.desconto;
            i.ite_comp = computador;
            i.valor_total = d.valor_total_calc;
            // Uses the quantity assigned above, so it must come after it: 4 x 10 with a discount
            // of 5 gives 12.5 percent.
            const Decimal base = i.qtdevenda * i.vlrvenda + i.acrescimo;
            i.desconto_perc = base.sinal() > 0 ? (i.desconto * Decimal(100)).dividido(base, 2) : Decimal();
            break;
        }
    }
}

// Marks as cancelled the line the dialog chose or, with fracionado set, all active parts of the
// split item. item_exclusao is then a group number instead of a line number.
void CopiarCancelamento(QList<TItemLancamento>& lista, const QList<TItemVendaAcao>& dialogo, int item_exclusao,
                        bool fracionado)
{
    // Nothing was chosen. Without this check a group number of 0 would match every line that is
    // not part of a split item.
    if (item_exclusao <= 0)
        return;
    // The first matching dialog line with a reason that is not blank supplies it for all the lines
    // cancelled below, so one reason covers all parts of a split item.
    QString motivo;
    for (const TItemVendaAcao& d : dialogo) {
        const bool alvo = fracionado ? d.item_fracionado == item_exclusao : d.nro_item == item_exclusao;
        if (alvo && !d.justificativa_cancelamento.trimmed().isEmpty()) {
            motivo = d.justificativa_cancelamento;
            break;
        }
    }
    for (TItemLancamento& i : lista) {
        const bool alvo = fracionado ? i.item_fracionado == item_exclusao : i.nro_item == item_exclusao;
        if (!alvo || i.cod_status != situacao::Ativa)
            continue;
        // The line stays in the list with a changed status; TemAtivos and ParaDialogo pass over it
        // from now on.
        i.cod_status = 2;
        i.justificativa_cancelamento = motivo;
    }
}

// The dialog's add-ons replace the pending ones completely, which is how a removal in the dialog
// takes effect. The dialog must therefore have been filled through OpcionaisParaDialogo first, or
// existing add-ons would be lost.
void CopiarOpcionais(QList<TOpcionalLanc>& pendentes, QList<TObsOpcionalLanc>& obs, const QList<TOpcionalVendaItem>& dialogo)
{
    pendentes.clear();
    // Rows with id_opcional 0 are the items' notes and must survive; just the add-on rows are
    // rebuilt.
    obs.removeIf([](const TObsOpcionalLanc& o) { return o.id_opcional > 0; });
    for (const TOpcionalVendaItem& d : dialogo) {
        pendentes.append({d.id_venda, d.id_empresa, d.id_vendaitem, d.id_opcional, d.descricao, d.valor});
        obs.append({d.id_venda, d.id_empresa, d.id_vendaitem, d.id_opcional, QStringLiteral("Opc: ") + d.descricao, d.valor, 1});
    }
    OrdenarObs(obs);
}

// Counterpart of CopiarOpcionais. Both types are filled by position and differ in order: here the
// value comes before the description.
QList<TOpcionalVendaItem> OpcionaisParaDialogo(const QList<TOpcionalLanc>& pendentes)
{
    QList<TOpcionalVendaItem> r;
    for (const TOpcionalLanc& o : pendentes)
        r.append({o.id_venda, o.id_empresa, o.id_vendaitem, o.id_opcional, o.valor, o.descricao});
    return r;
}

// Writes the dialog's notes to the active lines and keeps the display rows in step. A dialog line
// without an active match is passed over.
void CopiarObservacoes(QList<TItemLancamento>& lista, QList<TObsOpcionalLanc>& obs, const QList<TItemVendaAcao>& dialogo,
                       int emp, int id_venda)
{
    for (const TItemVendaAcao& d : dialogo) {
        auto linha = std::find_if(lista.begin(), lista.end(),
                                  [&d](const TItemLancamento& i) { return i.nro_item == d.nro_item && i.cod_status == situacao::Ativa; });
        if (linha == lista.end())
            continue;
        linha->observacao = d.observacao;
        // The item's note row, told from its add-on rows by id_opcional 0.
        auto nota = std::find_if(obs.begin(), obs.end(), [&d](const TObsOpcionalLanc& o) {
            return o.nro_item == d.nro_item && o.id_opcional == 0;
        });
        // A blank note removes its row, a changed one rewrites it, and a new one is appended, so
        // editing a note again does not add a second row.
        if (d.observacao.trimmed().isEmpty()) {
            if (nota != obs.end())
                obs.erase(nota);
        } else if (nota != obs.end()) {
            nota->descricao = QStringLiteral("Obs: ") + d.observacao;
        } else {
            obs.append({id_venda, emp, d.nro_item, 0, QStringLiteral("Obs: ") + d.observacao, Decimal(), 0});
        }
    }
    OrdenarObs(obs);
}

// Turns the composed parts into lines to insert, one per part and in the same order;
// AcrescentarFracionado depends on that to pair them by index.
QList<lancamento::TNovoItem> LinhasDoFracionado(const QList<TItemFracionado>& partes, const QString& tipo_venda, int emp,
                                                int id_venda, int id_garcom, const QString& computador)
{
    QList<lancamento::TNovoItem> r;
    for (const TItemFracionado& p : partes) {
        lancamento::TNovoItem n;
        n.emp = emp;
        n.id_venda = id_venda;
        n.id_material = p.id_material;
        n.quantidade = p.quantidade;
        n.valor_unit = p.valor_unit;
        n.valor_total = p.valor_fracionado;
        Decimal percentual;
        // A promotion for the part's category or product sets the discount and replaces the total,
        // worked out again from unit price and quantity. Without one the part's valor_fracionado
        // stands.
        if (BuscarDescontoPromocao(tipo_venda, p.id_categoria, p.id_material, percentual)) {
            const DescontoItem d = CalcularDescontoItem(p.valor_unit, p.quantidade, Decimal(), percentual);
            n.desconto = d.desconto;
            n.valor_total = d.total;
        }
        n.observacao = p.observacao;
        n.id_garcom = id_garcom;
        n.cod_impressora = p.cod_impressora;
        n.tamanho = p.tamanho;
        n.b_venda_tamanho = !p.tamanho.isEmpty();
        n.b_70pc_valor_unit = p.b_70pc_valor_unit;
        n.computador = computador;
        r.append(n);
    }
    return r;
}

void AcrescentarFracionado(QList<TItemLancamento>& lista, QList<TObsOpcionalLanc>& obs,
                           const QList<lancamento::TNovoItem>& linhas, const QList<TItemFracionado>& partes, int base,
                           int grupo, const QString& nome_garcom)
{
    const QDateTime agora = QDateTime::currentDateTime();
    for (int k = 0; k < linhas.size(); ++k) {
        const lancamento::TNovoItem& n = linhas.at(k);
        TItemLancamento i = lancamento::LinhaNaoEnviada(
            n, base + k + 1, k < partes.size() ? partes.at(k).descricao : QString(), nome_garcom, agora);
        i.item_fracionado = grupo;
        lista.append(i);
        if (!i.observacao.trimmed().isEmpty())
            obs.append({n.id_venda, n.emp, i.nro_item, 0, QStringLiteral("Obs: ") + i.observacao, Decimal(), 0});
    }
    OrdenarObs(obs);
}

// Gives 0 for a list without split items, so the first group is 1. Cancelled lines count too,
// which keeps their group number from being used again.
int MaiorFracionado(const QList<TItemLancamento>& lista)
{
    int maior = 0;
    for (const TItemLancamento& i : lista)
        maior = std::max(maior, i.item_fracionado);
    return maior;
}

// The permission an action asks for; an empty result means no password. For a cancellation,
// ExecutarAcao also looks at the settings before asking.
QString DireitoDaAcao(TAcao acao)
{
    switch (acao) {
    case TAcao::Quantidade: return QStringLiteral("b_permite_quantidade_mesa_comanda");
    case TAcao::Desconto: return QStringLiteral("b_permite_desconto_item_mesa_comanda");
    case TAcao::Cancelamento: return QStringLiteral("b_cancelamento_mesa");
    case TAcao::Transferencia: return QStringLiteral("b_permite_transferencia_item");
    case TAcao::Observacao:
    case TAcao::Opcionais:
    case TAcao::Fracionado: return {};
    }
    return {};
}

// Entry point for both the map, with janela null, and the entry window. It resolves the sale,
// hands over transfers and split items, refuses a sale without items, asks for the password and
// then opens the dialog on the stored sale or on the working list.
TFim ExecutarAcao(TfrmControleMesa& m, TfrmLancamentosProdutos* janela, TAcao acao)
{
    const TAlvo a = AlvoDaAcao(m, janela);
    if (a.id_venda <= 0)
        return TFim::Ficar;
    if (acao == TAcao::Transferencia)
        return Transferir(m, janela, a);
    if (acao == TAcao::Fracionado)
        return InserirFracionado(m, janela, a);
    // While the window keeps unsent lines it stays open whatever happens: closing it would drop them.
    // After add-ons it stays open anyway.
    const TFim fim = a.lista || acao == TAcao::Opcionais ? TFim::Ficar : TFim::Encerrar;
    const bool temporario = a.lista && TemAtivos(*a.lista);
    // Refused only when there are neither stored items nor active lines in the working list.
    if (m.qrVendaItem->itens().isEmpty() && !temporario) {
        SemItens();
        return fim;
    }
    const bool mesa = a.tipo_venda == QLatin1String("M");
    int usuario = Projeto.iUsuario;
    const QString direito = DireitoDaAcao(acao);
    // Actions with a permission ask for it each time, except cancellation, which asks only if the
    // setting for this kind of sale demands it.
    const bool pedeSenha = !direito.isEmpty()
                           && (acao != TAcao::Cancelamento
                               || (mesa ? m.bExigeSenhaCancelamentoItemMesa : m.bExigeSenhaCancelamentoItemComanda));
    if (pedeSenha && !Autorizar(direito, usuario))
        return fim;
    QWidget* dono = janela ? static_cast<QWidget*>(janela) : &m;
    if (!temporario) {
        if (acao == TAcao::Cancelamento)
            acoesmesa::PerguntarItensNaoLancados(m);
        {
            TfrmControleMesaItensAcoes dlg(dono, a.id_venda, usuario, ModoDialogo(acao), false, false);
            plat::ExecModal(&dlg);
        }
        // Confirmed or not: the dialog may have written part of it before a refusal. A note leaves the
        // total as it was.
        if (acao == TAcao::Observacao) {
            m.AtualizarMapa();
            m.DBCtrlGrid1Click();
        } else {
            AtualizarDireto(m, a.id_venda);
        }
        // A window with a working list keeps it: this point is then reached because none of its
        // lines is active.
        if (janela && !a.lista)
            janela->CarregarItens();
        if (janela)
            janela->ValidaAcoesStatusMesas();
        else
            RecarregarListaDoMapa(m, a.id_venda);
        return fim;
    }
    // The dialog works on copies from here on; the working list changes only after it ends with
    // Tag 1.
    TfrmControleMesaItensAcoes dlg(dono, a.id_venda, usuario, ModoDialogo(acao), false, true);
    dlg.VinculaCDSVendaItem(ParaDialogo(*a.lista, Projeto.iEmp, a.id_venda, a.tipo_venda));
    if (acao == TAcao::Opcionais)
        dlg.PreencheOpcionais(OpcionaisParaDialogo(*a.opcionais));
    plat::ExecModal(&dlg);
    // Not confirmed, so nothing is copied back; after add-ons the totals are still worked out
    // again.
    if (dlg.Tag != 1) {
        if (acao == TAcao::Opcionais)
            Recalcular(m, janela, a);
        return fim;
    }
    switch (acao) {
    case TAcao::Cancelamento:
        CopiarCancelamento(*a.lista, dlg.cdsVendaItem, dlg.item_exclusao, dlg.flag_exclusao_fracionado);
        break;
    case TAcao::Observacao:
        CopiarObservacoes(*a.lista, *a.obs, dlg.cdsVendaItem, Projeto.iEmp, a.id_venda);
        break;
    case TAcao::Opcionais:
        CopiarOpcionais(*a.opcionais, *a.obs, dlg.cdsVendaItemOpcional);
        break;
    default:
        // Quantity and discount share this copy; the flag lets a new quantity through for the
        // quantity action alone.
        CopiarValores(*a.lista, dlg.cdsVendaItem, acao == TAcao::Quantidade, NomeComputador());
        break;
    }
    // Comes after the copying, since a cancelled line or a changed add-on alters the totals.
    Recalcular(m, janela, a);
    return fim;
}

// Connects the map's item actions, the item pane's buttons and its context menu. Actions are
// looked up by object name, so they must have been created before this runs.
void LigarMapa(TfrmControleMesa& m)
{
    const auto acao = [&m](const char* nome) { return m.findChild<QAction*>(QString::fromLatin1(nome)); };
    const struct {
        const char* nome;
        TAcao tipo;
    } ligacoes[] = {
        {"acAlterarQuantidadeItem", TAcao::Quantidade},
        {"acDescontoItem", TAcao::Desconto},
        {"acCancelaItem", TAcao::Cancelamento},
        {"acCancelaItem1", TAcao::Cancelamento},
        {"acTransferenciaItem", TAcao::Transferencia},
        {"acObservacaoItem", TAcao::Observacao},
        {"acOpcionaisItem", TAcao::Opcionais},
        {"acInsereProdutoFracionado", TAcao::Fracionado},
    };
    // With no window to close, the returned TFim is ignored.
    for (const auto& l : ligacoes)
        acoesmesa::Ligar(acao(l.nome), [&m, tipo = l.tipo] { ExecutarAcao(m, nullptr, tipo); });

    // The item pane's own buttons.
    if (auto* grade = m.findChild<QGridLayout*>(QStringLiteral("botoesItens"))) {
        const struct {
            const char* nome;
            const char* acao;
        } botoes[] = {
            {"buAlterarQuant", "acAlterarQuantidadeItem"},
            {"buCancelarItem", "acCancelaItem"},
            {"buTransferenciaItem", "acTransferenciaItem"},
        };
        // The buttons go below the rows already in the grid, two to a row, so the third starts a
        // new row.
        int linha = grade->rowCount();
        int coluna = 0;
        for (const auto& b : botoes) {
            // Used without a null check, so the three actions named above must exist in the map.
            QAction* a = acao(b.acao);
            auto* botao = new QPushButton(a->text(), grade->parentWidget());
            botao->setObjectName(QString::fromLatin1(b.nome));
            botao->setMinimumHeight(34);
            botao->setFocusPolicy(Qt::NoFocus);
            botao->setEnabled(a->isEnabled());
            QObject::connect(botao, &QPushButton::clicked, a, [a] { TfrmControleMesa::Executar(a); });
            // The button follows its action, so whatever enables or disables the action reaches
            // the button too.
            QObject::connect(a, &QAction::changed, botao, [a, botao] { botao->setEnabled(a->isEnabled()); });
            grade->addWidget(botao, linha, coluna);
            if (++coluna == 2) {
                coluna = 0;
                ++linha;
            }
        }
    }

    // The item pane's pop-up menu, with the time-of-entry column shown or hidden on demand.
    QTableView* grade = m.cxGridVendaItem;
    grade->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char* nome : {"acCancelaItem", "acDescontoItem", "acObservacaoItem"})
        if (QAction* a = acao(nome))
            grade->addAction(a);
    auto* hora = new QAction(QStringLiteral("Mostrar/Ocultar data e hora de lançamento"), &m);
    hora->setObjectName(QStringLiteral("acMostrarDataHoraLancamento"));
    // Column 4 is the time of entry; each trigger flips its present state.
    QObject::connect(hora, &QAction::triggered, grade, [grade] { grade->setColumnHidden(4, !grade->isColumnHidden(4)); });
    grade->addAction(hora);
    // Runs last, so that the connected actions take the state that suits the current sale.
    m.ValidaAcoesStatusMesas();
}

// Connects the entry window's copies of the actions. The connections end with the window, but the
// handlers hold a reference to the map, which must outlive it.
void LigarJanela(TfrmControleMesa& m, TfrmLancamentosProdutos& janela)
{
    const struct {
        const char* nome;
        TAcao tipo;
    } ligacoes[] = {
        {"acAlterarQuantidadeItem", TAcao::Quantidade},
        {"acDescontoItem", TAcao::Desconto},
        {"acCancelaItem", TAcao::Cancelamento},
        {"acTransferenciaItem", TAcao::Transferencia},
        {"acObservacaoItem", TAcao::Observacao},
        {"acOpcionaisItem", TAcao::Opcionais},
        {"acInsereProdutoFracionado", TAcao::Fracionado},
    };
    for (const auto& l : ligacoes) {
        QAction* a = janela.findChild<QAction*>(QString::fromLatin1(l.nome));
        if (!a)
            continue;
        // Lifts the inert mark and enables the action for now; the ValidaAcoesStatusMesas call at
        // the end then applies the window's own rules.
        a->setProperty("inerte", false);
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, &janela, [&m, &janela, tipo = l.tipo] {
            TFim fim = TFim::Ficar;
            // A silent abort (Cancel on the map's unsent items) ends the action there.
            if (plat::ExecutarComando([&] { fim = ExecutarAcao(m, &janela, tipo); }) && fim == TFim::Encerrar) {
                // Reached only when the command ran through and asked to close, so an aborted
                // action leaves the window open.
                janela.reject();
                m.DBCtrlGrid1Click();
            }
        });
    }
    janela.ValidaAcoesStatusMesas();
}

}  // namespace acoesitens
