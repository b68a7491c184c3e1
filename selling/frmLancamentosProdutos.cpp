/*
 * Adds products to a table or tab sale and sends them to the kitchen, through database routines in
 * the lancamento namespace and the window that drives them. The window has no sale of its own and
 * works on the map's current row. An item takes one of two paths, chosen by ModoTemporario:
 * written at once in its own transaction, or kept in the working list until EnviarPedido writes
 * the whole list in one transaction. The writing routines first lock the sale row and check that
 * it is still open, then write lines, recalculate the total and commit. The product found by the
 * lookup stays in busca->qrBuscaItem between leaving the code edit and pressing Inserir, and both
 * steps depend on it.
 */
#include "frmLancamentosProdutos.h"

#include "AberturaVenda.h"
#include "AcoesMesa.h"
#include "ApoioFormularios.h"
#include "AvisoProducao.h"
#include "ConfigArquivo.h"
#include "ItensVenda.h"
#include "frmControleMesa.h"
#include "frmControleMesaRelatorios.h"
#include "frmMenu.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "Situacoes.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <Formatos.h>

using plat::Consulta;
using plat::Conexao;
using plat::Decimal;

namespace lancamento {

namespace {

// QVariant has no constructor for Decimal, so amounts are wrapped with fromValue before they are
// bound as parameters.
QVariant Dec(const Decimal& d) { return QVariant::fromValue(d); }

}  // namespace

namespace {

// Holds the sale row, the lock of its item numbers that every writer of a sale's lines takes, and
// tells whether the sale is still open (8) under it.
bool TravarVendaAberta(Conexao* c, int emp, int id_venda)
{
    // The row lock lasts until the transaction ends, so this must be called after the caller has
    // opened its Transacao. If another terminal holds the row, the select waits for it and then
    // sees the status that terminal left.
    Consulta trava(c);
    trava.definirSQL(QStringLiteral(
        "select sit_001 from venda where emp_001=:emp and ven_001=:id_venda for update"));
    trava.parametro(QStringLiteral("emp"), emp);
    trava.parametro(QStringLiteral("id_venda"), id_venda);
    trava.abrir();
    // A sale that does not exist gives the same answer as a closed one, and the emptiness test
    // comes first so that no column is read from an empty result.
    return !trava.vazia() && trava.inteiro(QStringLiteral("sit_001")) == 8;
}

// Read under the sale row's lock. Every line counts, cancelled ones included: a number is never reused.
int MaiorDaVenda(Conexao* c, int emp, int id_venda, const char* coluna)
{
    // The column name goes into the SQL text because a column cannot be bound as a parameter, so
    // pass only a fixed name from the code, as the callers do with ite_001 and item_fracionado. A
    // sale without lines gives 0 through the coalesce, which makes the first number 1.
    Consulta q(c);
    q.definirSQL(QStringLiteral("select coalesce(max(%1),0) as maior from vendaitem where emp_001=:emp and ven_001=:id_venda")
                     .arg(QLatin1String(coluna)));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    return q.inteiro(QStringLiteral("maior"));
}

// A line entered directly, under the given number (and split number, 0 for a whole item).
void InserirDireto(Conexao* c, const TNovoItem& item, int numero, int item_fracionado)
{
    // The helper takes the number, the product and the amounts; what the entry adds to them is set
    // field by field below. The note is cut to TamanhoObservacaoItem, and an empty size leaves the
    // field as the helper gave it.
    venda::TNovaLinha l = venda::LinhaDoProduto(numero, item.id_material, item.quantidade, item.valor_unit, item.valor_total);
    l.observacao = item.observacao.left(TamanhoObservacaoItem);
    l.id_garcom = item.id_garcom;
    l.cod_impressora = item.cod_impressora;
    if (!item.tamanho.isEmpty())
        l.tamanho = item.tamanho;
    l.b_venda_tamanho = item.b_venda_tamanho;
    // The split number is optional in the new line: it stays unset for a whole item instead of
    // being stored as 0, which would look like a group of its own.
    if (item_fracionado > 0)
        l.item_fracionado = item_fracionado;
    l.desconto = item.desconto;
    l.b_70pc_valor_unit = item.b_70pc_valor_unit;
    l.computador = item.computador;
    venda::InserirItemVenda(*c, item.emp, item.id_venda, l);
}

// Runs the database function on the sale's lines and ignores the value it returns. Callers run it
// after their last line is written and before they confirm, so the recalculation belongs to the
// same transaction as the lines.
void RecalcularTotal(Conexao* c, int emp, int id_venda)
{
    Consulta total(c);
    total.definirSQL(QStringLiteral("select fn_calcula_total_venda(:idvenda,:idempresa);"));
    total.parametro(QStringLiteral("idvenda"), id_venda);
    total.parametro(QStringLiteral("idempresa"), emp);
    total.abrir();
}

}  // namespace

// Stores one item in a transaction of its own. With grouping on and no discount it first tries to
// add to an equal active line, and inserts a new line only when that update touched nothing. If
// the sale is no longer open it returns before any write, and AdvGlowButton5Click then refreshes
// the map and refuses the item.
TGravacao GravarItemDireto(const TNovoItem& item, bool agrupar, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    TGravacao g;
    plat::Transacao t(c);

    // The status is read again under the lock, since the map's row the window started from may be half
    // a minute old.
    if (!TravarVendaAberta(c, item.emp, item.id_venda))
        return g;

    // A discounted item gets its own line. The stored line must be without discount as well, so a
    // discount granted on one quantity does not end up spread over another.
    if (agrupar && item.desconto.ehZero()) {
        // Increments, so that what another terminal or a kitchen print changed on the line stays.
        Consulta up(c);
        // The subquery picks the lowest matching line, so at most one row changes. With no match
        // it yields null, the comparison holds for no row and nothing is returned. Adding 1 at
        // 5.00 to a stored 2 at 5.00 takes the quantity from 2 to 3 and the total from 10.00 to
        // 15.00. Setting ite_008 and ite_011 to 'N' makes the line eligible again for the marking
        // in EnviarPedido.
        up.definirSQL(QStringLiteral(
            "update vendaitem set ite_002=ite_002+:quantidade, "
            " quantidade_impressao=coalesce(quantidade_impressao,0)+:quantidade, "
            " ite_005=coalesce(ite_005,0)+:valor_total, ite_011='N', ite_008='N' "
            " where emp_001=:emp and ven_001=:id_venda and ite_001=( "
            "  select min(ite_001) from vendaitem where emp_001=:emp and ven_001=:id_venda "
            "  and sit_001=4 and mat_001=:id_material and ite_003=:valor_unit "
            "  and coalesce(desconto,0)=0 and coalesce(tamanho,'')=:tamanho) "
            " returning ite_001"));
        up.parametro(QStringLiteral("quantidade"), Dec(item.quantidade));
        up.parametro(QStringLiteral("valor_total"), Dec(item.valor_total));
        up.parametro(QStringLiteral("emp"), item.emp);
        up.parametro(QStringLiteral("id_venda"), item.id_venda);
        up.parametro(QStringLiteral("id_material"), item.id_material);
        up.parametro(QStringLiteral("valor_unit"), Dec(item.valor_unit));
        up.parametro(QStringLiteral("tamanho"), item.tamanho);
        up.abrir();
        // The returning clause tells both whether a line was found and which one. An empty result
        // leaves resultado as it was, and the insert below takes over.
        if (!up.vazia()) {
            g.resultado = TResultado::Agrupado;
            g.nro_item = up.inteiro(QStringLiteral("ite_001"));
        }
    }

    if (g.resultado != TResultado::Agrupado) {
        g.nro_item = MaiorDaVenda(c, item.emp, item.id_venda, "ite_001") + 1;
        InserirDireto(c, item, g.nro_item, 0);
        g.resultado = TResultado::Inserido;
    }

    RecalcularTotal(c, item.emp, item.id_venda);
    t.confirmar();
    return g;
}

TGravacaoFracionado GravarFracionadoDireto(int emp, int id_venda, const QList<TNovoItem>& partes, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    TGravacaoFracionado g;
    plat::Transacao t(c);
    if (!TravarVendaAberta(c, emp, id_venda))
        return g;
    // Both numbers under the lock: two terminals never share a number or a split number.
    const int base = MaiorDaVenda(c, emp, id_venda, "ite_001");
    g.item_fracionado = MaiorDaVenda(c, emp, id_venda, "item_fracionado") + 1;
    for (int k = 0; k < partes.size(); ++k) {
        // Works on a copy whose company and sale are overwritten, so each part goes to the sale
        // that was locked above, whatever the caller left in those fields.
        TNovoItem p = partes.at(k);
        p.emp = emp;
        p.id_venda = id_venda;
        InserirDireto(c, p, base + k + 1, g.item_fracionado);
        g.itens.append(base + k + 1);
    }
    RecalcularTotal(c, emp, id_venda);
    t.confirmar();
    // Set after the commit, so the result does not report an insertion that could still fail.
    g.resultado = TResultado::Inserido;
    return g;
}

// Loads the sale's active lines (status 4) as the working list. Each line also gets a frozen copy
// of itself, against which AtualizarItem later works out what changed. Cancelled lines are not
// loaded, so a gap in nro_item is normal and the position in the list is not the line number.
QList<TItemLancamento> CarregarItens(int emp, int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        "select vi.ite_001, vi.mat_001, m.mat_003, vi.ite_002, vi.ite_003, vi.desconto, vi.acrescimo, vi.ite_005, "
        " vi.ite_006, vi.sit_001, vi.ite_008, vi.ite_011, vi.ite_012, vi.ite_013, vi.gar_001, u.usu_002, "
        " vi.tamanho, vi.b_venda_tamanho, vi.quantidade_impressao, vi.b_70pc_valor_unit, vi.data_hora_lancamento, "
        " vi.item_fracionado, vi.justificativa_cancelamento, vi.ite_comp, "
        " case vi.tamanho when 'P' then dtm.tamanho_p when 'M' then dtm.tamanho_m when 'G' then dtm.tamanho_g "
        "  when 'GG' then dtm.tamanho_gg when 'E' then dtm.tamanho_extra end as desc_tamanho "
        " from vendaitem vi "
        " left join materiais m on m.mat_001=vi.mat_001 and m.emp_001=vi.emp_001 "
        " left join desc_tamanho_material dtm on dtm.id_empresa=vi.emp_001 "
        " left join usuarios u on u.usu_001=vi.gar_001 "
        " where vi.emp_001=:emp and vi.ven_001=:id_venda and vi.sit_001=4 "
        " order by vi.ite_001"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    QList<TItemLancamento> itens;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemLancamento i;
        i.nro_item = q.inteiro(QStringLiteral("ite_001"));
        i.id_material = q.inteiro(QStringLiteral("mat_001"));
        i.b_venda_tamanho = q.logico(QStringLiteral("b_venda_tamanho"));
        i.desc_tamanho = q.texto(QStringLiteral("desc_tamanho"));
        i.descricao_item = q.texto(QStringLiteral("mat_003"));
        // The size text is added only for a product sold by size that has a text for it: a
        // description "Suco" with the size text "Grande" becomes "Suco (Grande)".
        if (i.b_venda_tamanho && !i.desc_tamanho.isEmpty())
            i.descricao_item += QStringLiteral(" (") + i.desc_tamanho + QStringLiteral(")");
        i.qtdevenda = q.decimal(QStringLiteral("ite_002"));
        i.vlrvenda = q.decimal(QStringLiteral("ite_003"));
        i.desconto = q.decimal(QStringLiteral("desconto"));
        i.acrescimo = q.decimal(QStringLiteral("acrescimo"));
        i.valor_total = q.decimal(QStringLiteral("ite_005"));
        i.observacao = q.texto(QStringLiteral("ite_006"));
        i.cod_status = q.inteiro(QStringLiteral("sit_001"));
        i.ite_008 = q.texto(QStringLiteral("ite_008"));
        i.ite_011 = q.texto(QStringLiteral("ite_011"));
        i.ite_012 = q.texto(QStringLiteral("ite_012"));
        i.ite_013 = q.inteiro(QStringLiteral("ite_013"));
        i.gar_001 = q.inteiro(QStringLiteral("gar_001"));
        i.nome_garcom = q.texto(QStringLiteral("usu_002"));
        i.tamanho = q.texto(QStringLiteral("tamanho"));
        i.quantidade_impressao = q.decimal(QStringLiteral("quantidade_impressao"));
        i.b_70pc_valor_unit = q.logico(QStringLiteral("b_70pc_valor_unit"));
        i.data_hora_lancamento = q.dataHora(QStringLiteral("data_hora_lancamento"));
        i.item_fracionado = q.inteiro(QStringLiteral("item_fracionado"));
        i.justificativa_cancelamento = q.texto(QStringLiteral("justificativa_cancelamento"));
        i.ite_comp = q.texto(QStringLiteral("ite_comp"));
        // Must stay the last step before the append: a field filled after it would differ from the
        // copy and be written as a change at the next send. The copy is made before the pointer is
        // assigned, so it does not hold a further copy.
        i.carregado = std::make_shared<const TItemLancamento>(i);
        itens.append(i);
    }
    return itens;
}

// Builds a working-list row for an item that is not in the database yet. Its carregado is left
// unset, as there are no stored values to compare with, and EnviarPedido inserts such a line
// instead of updating it.
TItemLancamento LinhaNaoEnviada(const TNovoItem& n, int nro_item, const QString& descricao,
                                const QString& nome_garcom, const QDateTime& lancamento)
{
    TItemLancamento i;
    i.nro_item = nro_item;
    i.id_material = n.id_material;
    i.descricao_item = descricao;
    i.qtdevenda = n.quantidade;
    i.vlrvenda = n.valor_unit;
    i.desconto = n.desconto;
    i.valor_total = n.valor_total;
    i.observacao = n.observacao;
    // Active, the same status CarregarItens filters on, so unsent and loaded lines appear together
    // in the grid.
    i.cod_status = 4;
    i.ite_008 = QStringLiteral("N");
    i.ite_011 = QStringLiteral("N");
    i.ite_012 = QStringLiteral("N");
    i.ite_013 = n.cod_impressora;
    i.gar_001 = n.id_garcom;
    i.nome_garcom = n.id_garcom ? nome_garcom : QString();
    i.tamanho = n.tamanho;
    i.b_venda_tamanho = n.b_venda_tamanho;
    // Nothing of this line has been printed yet, so the whole quantity is still to print.
    i.quantidade_impressao = n.quantidade;
    i.b_70pc_valor_unit = n.b_70pc_valor_unit;
    i.data_hora_lancamento = lancamento;
    i.ite_comp = n.computador;
    return i;
}

// Gives 0 for an empty list, so a caller that adds one starts at 1. It looks at lines of every
// status, because a cancelled line in the list still holds its number.
int MaiorItem(const QList<TItemLancamento>& itens)
{
    int maior = 0;
    for (const TItemLancamento& i : itens)
        maior = std::max(maior, i.nro_item);
    return maior;
}

// Loads the add-ons of all the sale's lines, ordered by line and add-on. Description and price
// come from the opcional table rather than from the sale's own row, so a price changed there shows
// up at the next load.
QList<TOpcionalLanc> CarregarOpcionais(int emp, int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        " select vio.id_venda, vio.id_empresa, vio.id_vendaitem, vio.id_opcional, op.descricao, op.valor "
        " from vendaitemopcional vio "
        " join opcional op on op.id_opcional=vio.id_opcional and vio.id_empresa = op.id_empresa "
        " where vio.id_venda=:id_venda and vio.id_empresa=:emp "
        " order by vio.id_vendaitem, vio.id_opcional"));
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("emp"), emp);
    q.abrir();
    QList<TOpcionalLanc> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TOpcionalLanc o;
        o.id_venda = q.inteiro(QStringLiteral("id_venda"));
        o.id_empresa = q.inteiro(QStringLiteral("id_empresa"));
        o.id_vendaitem = q.inteiro(QStringLiteral("id_vendaitem"));
        o.id_opcional = q.inteiro(QStringLiteral("id_opcional"));
        o.descricao = q.texto(QStringLiteral("descricao"));
        o.valor = q.decimal(QStringLiteral("valor"));
        r.append(o);
    }
    return r;
}

// The entry is filled by position, so the order of the fields in TObsOpcionalLanc matters here.
// The id 0 marks a note, which mostrarObsOpcionais shows without a price, and the final 0 sorts it
// ahead of the line's add-ons.
TObsOpcionalLanc ObsDoItem(int emp, int id_venda, int nro_item, const QString& observacao)
{
    return {id_venda, emp, nro_item, 0, QStringLiteral("Obs: ") + observacao, Decimal(), 0};
}

// The final 1 places add-ons after the note of the same line.
TObsOpcionalLanc OpcionalDoItem(int emp, int id_venda, int nro_item, int id_opcional, const QString& descricao,
                                const Decimal& valor)
{
    return {id_venda, emp, nro_item, id_opcional, QStringLiteral("Opc: ") + descricao, valor, 1};
}

// Merges notes and add-ons into one list for the pane under the grid. Notes come from active lines
// whose text is not blank; add-ons are taken as given, and the pane later picks out those of the
// selected line.
QList<TObsOpcionalLanc> MontarObsOpcionais(int emp, int id_venda, const QList<TItemLancamento>& itens,
                                           const QList<TOpcionalLanc>& opcionais)
{
    QList<TObsOpcionalLanc> r;
    for (const TItemLancamento& i : itens)
        if (i.cod_status == situacao::Ativa && !i.observacao.trimmed().isEmpty())
            r.append(ObsDoItem(emp, id_venda, i.nro_item, i.observacao));
    for (const TOpcionalLanc& o : opcionais)
        r.append(OpcionalDoItem(o.id_empresa, o.id_venda, o.id_vendaitem, o.id_opcional, o.descricao, o.valor));
    std::stable_sort(r.begin(), r.end(), [](const TObsOpcionalLanc& a, const TObsOpcionalLanc& b) {
        return a.nro_item != b.nro_item ? a.nro_item < b.nro_item : a.ord < b.ord;
    });
    return r;
}

// Recomputes the add-on sum and the total of each active line from the pending add-ons. An add-on
// counts once per line, whatever the quantity: 2 at 10.00 less 1.00 discount plus 1.50 of add-ons
// gives 20.50. Running it again without a change gives the same amounts.
void AtualizarValores(QList<TItemLancamento>& itens, const QList<TOpcionalLanc>& opcionais)
{
    for (TItemLancamento& i : itens) {
        if (i.cod_status != situacao::Ativa)
            continue;
        Decimal acrescimo;
        for (const TOpcionalLanc& o : opcionais)
            if (o.id_vendaitem == i.nro_item)
                acrescimo = acrescimo + o.valor;
        if (i.item_fracionado > 0) {
            // A part's charge is its share of the split item's price (the last part takes the rounding
            // left over), not its fraction times its price: only the add-ons move it.
            i.valor_total = i.valor_total + (acrescimo - i.acrescimo);
            // Set after the total, because the line above needs the old add-on sum. A part charged
            // 6.67 that gains an add-on of 2.00 goes to 8.67, and a second run adds a difference
            // of zero.
            i.acrescimo = acrescimo;
            continue;
        }
        i.acrescimo = acrescimo;
        // Quantities have three decimals, so the product is rounded to cents only at the end:
        // 0.333 at 29.90 is 9.9567 and is charged as 9.96.
        i.valor_total = (i.qtdevenda * i.vlrvenda - i.desconto + acrescimo).arredondado(2);
    }
}

namespace {

// The add-on ids of one line, in order, to tell whether they changed.
QList<int> OpcionaisDoItem(const QList<TOpcionalLanc>& opcionais, int nro_item)
{
    QList<int> r;
    for (const TOpcionalLanc& o : opcionais)
        if (o.id_vendaitem == nro_item)
            r.append(o.id_opcional);
    // Sorted so that two lists compare equal whatever order the add-ons were picked in. Repeated
    // ids are kept, so the same add-on chosen twice counts as a change from once.
    std::sort(r.begin(), r.end());
    return r;
}

// The null carries its type, int here and text below, so the parameter is bound as a null of that
// kind. A waiter or split number of 0 in memory means none and is stored as null.
QVariant NuloSeZero(int v) { return v ? QVariant(v) : QVariant(QMetaType::fromType<int>()); }
QVariant NuloSeVazio(const QString& v) { return v.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v); }

// A line of the working list, as the list holds it.
void InserirItem(Conexao* c, int emp, int id_venda, int numero, int item_fracionado, const TItemLancamento& i)
{
    // A flag left blank in the list is stored as 'N', so that later tests such as ite_008='N' also
    // find the line.
    auto marca = [](const QString& m) { return m.isEmpty() ? QStringLiteral("N") : m; };
    auto seNaoZero = [](int v) { return v ? std::optional<int>(v) : std::nullopt; };
    auto seNaoVazio = [](const QString& v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); };
    // The line takes the number given by the caller, not i.nro_item, which is provisional until
    // the send. Amounts, status and flags are written as the list holds them, so AtualizarValores
    // must already have run after a change of add-ons.
    venda::TNovaLinha l;
    l.nro_item = numero;
    l.id_material = i.id_material;
    l.quantidade = i.qtdevenda;
    l.valor_unit = i.vlrvenda;
    l.valor_total = i.valor_total;
    l.observacao = i.observacao.left(TamanhoObservacaoItem);
    l.impresso = marca(i.ite_008);
    if (i.data_hora_lancamento.isValid())
        l.data_hora_lancamento = i.data_hora_lancamento;
    l.situacao = i.cod_status;
    l.a_imprimir = marca(i.ite_011);
    l.pago = marca(i.ite_012);
    l.cod_impressora = i.ite_013;
    l.id_garcom = seNaoZero(i.gar_001);
    l.desconto = i.desconto;
    l.tamanho = seNaoVazio(i.tamanho);
    l.b_venda_tamanho = i.b_venda_tamanho;
    l.item_fracionado = seNaoZero(item_fracionado);
    l.quantidade_impressao = i.quantidade_impressao;
    l.acrescimo = i.acrescimo;
    l.b_70pc_valor_unit = i.b_70pc_valor_unit;
    l.justificativa_cancelamento = seNaoVazio(i.justificativa_cancelamento);
    l.computador = seNaoVazio(i.ite_comp);
    venda::InserirItemVenda(*c, emp, id_venda, l);
}

// A loaded line: only the columns that differ from the values loaded; the quantities and the total as
// increments, so that a kitchen print or another terminal's change in between is kept. A line whose
// quantity grew owes a print of the added quantity.
void AtualizarItem(Conexao* c, int emp, int id_venda, const TItemLancamento& i)
{
    // Dereferences the loaded copy without a test, so the line must be one that CarregarItens
    // produced. EnviarPedido ensures this by calling here only for lines that are not new.
    const TItemLancamento& a = *i.carregado;
    QStringList sets;
    QList<QPair<QString, QVariant>> valores;
    // Each changed column adds an assignment and a value under the same name, the column name
    // serving as the parameter name. Do not register a column twice, nor one called emp, id_venda
    // or item, since those names are bound again for the where clause.
    auto valor = [&](const char* coluna, const QVariant& v) {
        const QString nome = QString::fromLatin1(coluna);
        sets << nome + QStringLiteral("=:") + nome;
        valores.append({nome, v});
    };
    // Writes a difference instead of a value, and a stored null counts as 0. The arg call replaces
    // each %1, so one name fills the column, the coalesce and the parameter.
    auto incremento = [&](const char* coluna, const Decimal& d) {
        const QString nome = QString::fromLatin1(coluna);
        sets << QStringLiteral("%1=coalesce(%1,0)+:%1").arg(nome);
        valores.append({nome, Dec(d)});
    };
    // Loaded as 2 and raised to 5 here while another terminal made it 3: the update adds 3 and
    // stores 6. Writing the value 5 would have lost the other terminal's unit.
    if (i.qtdevenda != a.qtdevenda)
        incremento("ite_002", i.qtdevenda - a.qtdevenda);
    if (i.valor_total != a.valor_total)
        incremento("ite_005", i.valor_total - a.valor_total);
    if (i.quantidade_impressao != a.quantidade_impressao)
        incremento("quantidade_impressao", i.quantidade_impressao - a.quantidade_impressao);
    // Even when the flag in the list is already equal to the loaded one, a grown quantity writes
    // 'N', because the stored flag may have changed since the load. A flag changed in the list
    // takes precedence over that default.
    const bool cresceu = i.qtdevenda > a.qtdevenda;
    if (i.ite_008 != a.ite_008 || cresceu)
        valor("ite_008", i.ite_008 != a.ite_008 ? i.ite_008 : QStringLiteral("N"));
    if (i.ite_011 != a.ite_011 || cresceu)
        valor("ite_011", i.ite_011 != a.ite_011 ? i.ite_011 : QStringLiteral("N"));
    if (i.id_material != a.id_material)
        valor("mat_001", i.id_material);
    if (i.vlrvenda != a.vlrvenda)
        valor("ite_003", Dec(i.vlrvenda));
    if (i.observacao != a.observacao)
        valor("ite_006", i.observacao.left(TamanhoObservacaoItem));
    if (i.data_hora_lancamento != a.data_hora_lancamento)
        valor("data_hora_lancamento", i.data_hora_lancamento);
    if (i.cod_status != a.cod_status)
        valor("sit_001", i.cod_status);
    if (i.ite_012 != a.ite_012)
        valor("ite_012", i.ite_012);
    if (i.ite_013 != a.ite_013)
        valor("ite_013", i.ite_013);
    if (i.gar_001 != a.gar_001)
        valor("gar_001", NuloSeZero(i.gar_001));
    if (i.desconto != a.desconto)
        valor("desconto", Dec(i.desconto));
    if (i.tamanho != a.tamanho)
        valor("tamanho", NuloSeVazio(i.tamanho));
    if (i.b_venda_tamanho != a.b_venda_tamanho)
        valor("b_venda_tamanho", i.b_venda_tamanho);
    if (i.item_fracionado != a.item_fracionado)
        valor("item_fracionado", NuloSeZero(i.item_fracionado));
    if (i.acrescimo != a.acrescimo)
        valor("acrescimo", Dec(i.acrescimo));
    if (i.b_70pc_valor_unit != a.b_70pc_valor_unit)
        valor("b_70pc_valor_unit", i.b_70pc_valor_unit);
    if (i.justificativa_cancelamento != a.justificativa_cancelamento)
        valor("justificativa_cancelamento", NuloSeVazio(i.justificativa_cancelamento));
    if (i.ite_comp != a.ite_comp)
        valor("ite_comp", NuloSeVazio(i.ite_comp));
    // An untouched line sends no statement; without this exit the update would have an empty set
    // clause, which is not valid SQL.
    if (sets.isEmpty())
        return;
    // The column names are this function's own; every value is bound.
    Consulta q(c);
    q.definirSQL(QStringLiteral("update vendaitem set ") + sets.join(QStringLiteral(", "))
                 + QStringLiteral(" where emp_001=:emp and ven_001=:id_venda and ite_001=:item"));
    for (const auto& v : std::as_const(valores))
        q.parametro(v.first, v.second);
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    // A loaded line keeps its stored number in the list, so nro_item can serve as the key here;
    // for a new line it could not.
    q.parametro(QStringLiteral("item"), i.nro_item);
    q.executar();
}

}  // namespace

// Sends the order in one transaction: stores the working list if there is one, then its add-ons,
// runs the caller's extra write, marks lines for printing, recalculates the total and commits. If
// the sale is no longer open it returns before writing, with enviado not set, and the caller keeps
// its list for the user.
TResultadoEnvio EnviarPedido(const TEnvioPedido& envio, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    TResultadoEnvio r;
    plat::Transacao t(c);

    if (!TravarVendaAberta(c, envio.emp, envio.id_venda))
        return r;

    // Without a list the lines are already stored, as in the direct path, and only the extra write
    // and the marking below may apply.
    if (envio.itens) {
        // The lines added here take their numbers now, under the lock, after whatever other terminals
        // stored meanwhile; so do their split items, or another waiter's split item sent meanwhile from
        // the same working numbers would share one, and cancelling a part of it would cancel both.
        int proximo = MaiorDaVenda(c, envio.emp, envio.id_venda, "ite_001");
        int grupo = MaiorDaVenda(c, envio.emp, envio.id_venda, "item_fracionado");
        // Maps a working split number to the stored one. The first part met takes the next free
        // number and the others reuse it: with 4 as the largest stored, three parts sharing
        // working number 2 all get 5, and the next composition gets 6.
        QMap<int, int> grupos;
        for (const TItemLancamento& i : *envio.itens) {
            if (i.novo()) {
                // Keeps the pair of provisional and stored number: the add-ons below are still
                // tied to the provisional one, and the caller gets the mapping in the result.
                r.numeros.insert(i.nro_item, ++proximo);
                int item_fracionado = 0;
                if (i.item_fracionado > 0) {
                    auto g = grupos.constFind(i.item_fracionado);
                    if (g == grupos.cend())
                        g = grupos.insert(i.item_fracionado, ++grupo);
                    item_fracionado = *g;
                }
                InserirItem(c, envio.emp, envio.id_venda, proximo, item_fracionado, i);
            } else {
                AtualizarItem(c, envio.emp, envio.id_venda, i);
            }
        }

        // Add-ons: only the lines whose add-ons changed here, an emptied one included; the others stay
        // as they are stored.
        const QList<TOpcionalLanc> vazia;
        const QList<TOpcionalLanc>& pendentes = envio.opcionais ? *envio.opcionais : vazia;
        const QList<TOpcionalLanc>& carregados = envio.opcionaisCarregados ? *envio.opcionaisCarregados : vazia;
        // A second pass, run once each line has its stored number. Add-ons are looked up by the
        // working number and written under the stored one, which differ for a new line.
        for (const TItemLancamento& i : *envio.itens) {
            const QList<int> agora = OpcionaisDoItem(pendentes, i.nro_item);
            const int numero = i.novo() ? r.numeros.value(i.nro_item) : i.nro_item;
            if (!i.novo()) {
                // Compares with the add-ons as loaded, not with the table, so a line left alone
                // here keeps what another terminal may have stored for it.
                if (agora == OpcionaisDoItem(carregados, i.nro_item))
                    continue;
                Consulta del(c);
                del.definirSQL(QStringLiteral(
                    "delete from vendaitemopcional where id_venda=:id_venda and id_empresa=:emp and id_vendaitem=:item"));
                del.parametro(QStringLiteral("id_venda"), envio.id_venda);
                del.parametro(QStringLiteral("emp"), envio.emp);
                del.parametro(QStringLiteral("item"), numero);
                del.executar();
            }
            // The stored set was deleted above and is written again in full. An empty list leaves
            // the line without add-ons, which is how a removal is saved; a new line had nothing to
            // delete.
            for (const int id_opcional : agora) {
                Consulta ins(c);
                ins.definirSQL(QStringLiteral(
                    " insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                    " values (:id_venda, :id_empresa, :id_vendaietem, :id_opcional)"));
                ins.parametro(QStringLiteral("id_venda"), envio.id_venda);
                ins.parametro(QStringLiteral("id_empresa"), envio.emp);
                ins.parametro(QStringLiteral("id_vendaietem"), numero);
                ins.parametro(QStringLiteral("id_opcional"), id_opcional);
                ins.executar();
            }
        }
    }

    // The callback gets this connection so that its writes commit or fail together with the order.
    // It runs after the lines are stored and before they are marked for printing.
    if (envio.gravarEscolha)
        envio.gravarEscolha(c);

    // Must follow the inserts and updates, since it works on the stored rows: each line of the
    // sale with ite_008 'N' is marked, including those added a moment ago in this transaction.
    if (envio.marcar) {
        Consulta m(c);
        m.definirSQL(QStringLiteral(
            " UPDATE VENDAITEM SET ITE_011 = 'S' where VEN_001=:id_venda and emp_001=:emp and ite_008= 'N' "));
        m.parametro(QStringLiteral("id_venda"), envio.id_venda);
        m.parametro(QStringLiteral("emp"), envio.emp);
        m.executar();
    }

    if (envio.itens)
        RecalcularTotal(c, envio.emp, envio.id_venda);
    t.confirmar();
    // Set once the commit has gone through, so the caller does not clear its flags for an order
    // that failed to commit.
    r.enviado = true;
    return r;
}

}  // namespace lancamento

namespace {

const QString kLegenda = QStringLiteral("Lançamentos de Produtos");


// A message of the insertion, then the action ends.
[[noreturn]] void Recusar(const QString& texto, QWidget* foco = nullptr)
{
    // The field gets the focus after the message is closed, otherwise the message would take it
    // back. A disabled field is skipped. The function does not return, so code after a call can
    // rely on the condition that was checked.
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto, plat::Icone::Informacao);
    if (foco && foco->isEnabled())
        foco->setFocus();
    plat::Abort();
}

}  // namespace

// The order of the steps matters. The widgets come before the actions, which connect to
// btEnviarPedidos; the settings come before the mode and the scale that depend on them; the scale
// comes before the lookup that receives it. Items and totals are loaded last, when the grid's
// model exists.
TfrmLancamentosProdutos::TfrmLancamentosProdutos(TfrmControleMesa* mapa, const QString& tipo)
    : plat::TDialogo(mapa), m_mapa(mapa)
{
    Q_UNUSED(tipo);
    setObjectName(QStringLiteral("frmLancamentosProdutos"));
    setWindowTitle(kLegenda);
    const TDireitosMapa direitos = VerificarAcessoMapa();
    acesso_mesa_usuario = direitos.mesa;
    acesso_comanda_usuario = direitos.comanda;
    montarTela();
    criarAcoes();
    frmControleMesaRelatorios = new TfrmControleMesaRelatorios(this);
    frmControleMesaRelatorios->hide();

    CarregaParametrosConfig();
    // The window has no sale of its own: the header is the map's current sale.
    const std::optional<venda::TVenda> v = m_mapa->VendaAtual();
    // Decided once here for the waiter edits and the lookup's hooks, while the methods below ask
    // ModoTemporario again at each use. Without a current sale the waiter edits stay disabled.
    const bool temporario = v && ModoTemporario();
    if (v) {
        const bool mesa = v->tipo_venda == QLatin1String("M");
        Label16->setText((mesa ? QStringLiteral("Mesa ") : QStringLiteral("Comanda ")) + QString::number(v->nro_mesa));
        sModoRetorno = mesa ? QStringLiteral("Mesa") : QStringLiteral("Comanda");
    } else {
        sModoRetorno = m_mapa->rbMesa->isChecked() ? QStringLiteral("Mesa") : QStringLiteral("Comanda");
    }
    identificacao = std::make_unique<TIdentificacaoGarcom>(this, edCodGarcom, edSenhaGarcom, temporario);
    // Once the waiter is accepted, the id is copied to the window, where the opening of a sale and
    // the lookup read it, and quantity and price start from 0.
    identificacao->aposIdentificacao = [this] {
        id_usuario_retorno_garcom = identificacao->id_usuario_retorno_garcom;
        edQuantidade->setText(QStringLiteral("0"));
        edValorUnitario->setText(QStringLiteral("0"));
    };
    // Not for a window that is closing or not shown: the waiter search would open on the way out.
    connect(edCodGarcom, &QLineEdit::editingFinished, this, [this] {
        if (!m_fechando && isVisible())
            plat::ExecutarComando([this] { identificacao->edCodGarcomExit(); });
    });
    connect(edSenhaGarcom, &QLineEdit::editingFinished, this, [this] {
        if (!m_fechando && isVisible())
            plat::ExecutarComando([this] { identificacao->edSenhaExit(); });
    });
    edCodGarcom->setEnabled(temporario);
    edSenhaGarcom->setEnabled(temporario);
    edValorUnitario->setEnabled(false);
    edSenhaGarcom->clear();
    bInsereItem1 = true;
    if (bUtilizaBalanca)
        VOZaBAL1 = CriarBalancaDoTerminal(this);

    // Without a current sale the lookup is set up as for a table.
    const QString tipo_venda = v ? v->tipo_venda : QStringLiteral("M");
    TBuscaProdutoLancamento::TConfiguracao cfg =
        TBuscaProdutoLancamento::ConfiguracaoDoMapa(*m_mapa, tipo_venda, kLegenda);
    cfg.utiliza_balanca = bUtilizaBalanca;
    cfg.timeout_balanca = iTimeOutBalanca;
    cfg.balanca = VOZaBAL1;
    busca = std::make_unique<TBuscaProdutoLancamento>(this, cfg);
    // Sale and status are read from the map at each call instead of being captured, so the lookup
    // follows the map when it refreshes. Without a row both give 0.
    busca->id_venda = [this] {
        const TLinhaMapa* a = m_mapa->Atual();
        return a ? a->id_venda : 0;
    };
    busca->status_venda = [this] {
        const TLinhaMapa* a = m_mapa->Atual();
        return a ? a->status : 0;
    };
    busca->enviarPedido = [this] { acEnviarCozinhaExecute(this, true); };
    // This window's opening: its waiter opens the sale.
    busca->abrirVenda = [this] { acAberturaDeMesa->trigger(); };
    // These hooks are set only while lines are held back: the lookup then needs the identified
    // waiter, and the largest number in the working list, which the table does not know before the
    // send.
    if (temporario) {
        busca->garcomIdentificado = [this] { return id_usuario_retorno_garcom; };
        busca->maiorItemLista = [this] { return lancamento::MaiorItem(cdsVendaItemLanc); };
    }

    CarregarItens();
    AtualizarTotais();
}

TfrmLancamentosProdutos::~TfrmLancamentosProdutos() = default;

// Creates the window's copies of the map's actions. The object names are not just labels:
// ValidaAcoesStatusMesas recognises an action by its name, so a renamed action loses its special
// case there.
void TfrmLancamentosProdutos::criarAcoes()
{
    struct Def {
        const char* nome;
        const char* legenda;
        QKeySequence atalho;
    };
    // The action is added to the window itself, so its shortcut works although no menu or toolbar
    // shows it. The captions contain accents and are therefore read as UTF-8.
    auto criar = [this](const Def& d) {
        auto* a = new QAction(QString::fromUtf8(d.legenda), this);
        a->setObjectName(QString::fromLatin1(d.nome));
        a->setShortcut(d.atalho);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    acAberturaDeMesa = criar({"acAberturaDeMesa", "Abertura [F1]", QKeySequence(Qt::Key_F1)});
    acEnviarCozinha = criar({"acEnviarCozinha", "Enviar pedidos [F7]", QKeySequence(Qt::Key_F7)});
    const Def mesa[] = {
        {"acPreFechamentoImprimir", "&Conta Parcial [F5]", QKeySequence(Qt::Key_F5)},
        {"acFecharMesa", "&Pagamento [F6]", QKeySequence(Qt::Key_F6)},
        {"acTranferenciaMesa", "Transferir mesa [F8]", QKeySequence(Qt::Key_F8)},
        {"acJuntarMesas", "Juntar Mesas [F9]", QKeySequence(Qt::Key_F9)},
        {"acPagamentoAntecipado", "&Pagamento parcial [F10]", QKeySequence(Qt::Key_F10)},
        {"acCancelaMesa", "Cancelar mesa [Ctrl+W]", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"acReservarMesa", "&Reservar mesa [Ctrl+F]", QKeySequence(Qt::CTRL | Qt::Key_F)},
    };
    const Def itens[] = {
        {"acCancelaItem", "Cancelar item [F3]", QKeySequence(Qt::Key_F3)},
        {"acAlterarQuantidadeItem", "Alterar Quant. [Ctrl+Q]", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"acDescontoItem", "Desconto no item [Ctrl+E]", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"acTransferenciaItem", "Transferência de Item [Ctrl+T]", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"acObservacaoItem", "Obs. no item [Ctrl+S]", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"acOpcionaisItem", "Opcionais [Ctrl+O]", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"acInsereProdutoFracionado", "Inserir Fracionado [F11]", QKeySequence(Qt::Key_F11)},
    };
    for (const Def& d : mesa)
        acoesMesa << criar(d);
    for (const Def& d : itens)
        acoesItens << criar(d);
    // Inert until connected: the map gives the table actions theirs (acoesmesa::LigarJanelaLancamentos)
    // and the item actions theirs (acoesitens::LigarJanela); those left unconnected stay off.
    for (QAction* a : std::as_const(acoesMesa)) {
        // The inerte property records that nothing is connected yet. ValidaAcoesStatusMesas reads
        // it so as not to enable an action that would do nothing.
        a->setProperty("inerte", true);
        a->setEnabled(false);
    }
    for (QAction* a : std::as_const(acoesItens)) {
        a->setProperty("inerte", true);
        a->setEnabled(false);
    }
    connect(acEnviarCozinha, &QAction::triggered, this,
            [this] { plat::ExecutarComando([this] { acEnviarCozinhaExecute(acEnviarCozinha, true); }); });
    connect(acAberturaDeMesa, &QAction::triggered, this, [this] {
        plat::ExecutarComando([this] {
            const TLinhaMapa* l = m_mapa->Atual();
            int id = 0;
            acAberturaDeMesaExecute(acAberturaDeMesa, QStringLiteral("M"), QVariant(), l ? l->id_mesa : QVariant(),
                                    l ? l->status : 4, id);
        });
    });
    connect(btEnviarPedidos, &QPushButton::clicked, acEnviarCozinha, &QAction::trigger);
    // The button is a separate widget, so it copies the enabled state each time the action
    // changes; otherwise it would still look available when F7 is off.
    connect(acEnviarCozinha, &QAction::changed, btEnviarPedidos,
            [this] { btEnviarPedidos->setEnabled(acEnviarCozinha->isEnabled()); });
}

void TfrmLancamentosProdutos::acAberturaDeMesaExecute(QObject* Sender, const QString& tipo_venda,
                                                      const QVariant& comanda, const QVariant& id_mesa, int status,
                                                      int& id_venda)
{
    // The window has no sale of its own: the map opens it, on its own row, with this window's waiter
    // as the opener; the window has no rename to follow.
    Q_UNUSED(Sender);
    // Cleared before the opening, so the action rules do not treat the list as holding unsent
    // lines while the new sale is being opened.
    bLancandoItens = false;
    m_mapa->AbrirVenda(tipo_venda, comanda, id_mesa, status, id_usuario_retorno_garcom, false, id_venda);
    AtualizarTotais();
}

// The shared rule runs first and sets the state from the map, then this method widens it for
// unsent lines, so the order cannot be swapped. The item transfer is left as the rule set it.
void TfrmLancamentosProdutos::ValidaAcoesStatusMesas()
{
    // The table actions' rule, for this window's copies ("Enviar pedidos [F7]" among them).
    acoesmesa::ValidarJanelaLancamentos(*m_mapa, *this);
    const TLinhaMapa* l = m_mapa->Atual();
    const int status = l ? l->status : 0;
    // The rule reads the map's lists; this window's unsent lines can be changed as well.
    if (status == situacao::Ocupada && ModoTemporario() && bLancandoItens && !ItensVisiveis().isEmpty())
        for (QAction* a : std::as_const(acoesItens))
            if (!a->property("inerte").toBool() && a->objectName() != QLatin1String("acTransferenciaItem"))
                a->setEnabled(true);
    // Opening is offered only on a table row that is active or reserved; an occupied table, a tab
    // or a map without a row turns it off.
    acAberturaDeMesa->setEnabled(l && l->tipo_venda == QLatin1String("M") && (status == situacao::Ativa || status == situacao::Reservada));
}

// Builds the widgets and their connections without reading data. It runs before busca exists, so
// the handlers connected here must not be triggered until the constructor has finished, and
// eventFilter checks the pointer for that reason.
void TfrmLancamentosProdutos::montarTela()
{
    auto* layout = new QVBoxLayout(this);
    Label16 = new QLabel(this);
    Label16->setObjectName(QStringLiteral("Label16"));
    lbMesa = Label16;
    QFont f = Label16->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    Label16->setFont(f);
    layout->addWidget(Label16);
    avisoProducao = new TAvisoProducao(this);
    layout->addWidget(avisoProducao);

    auto* grade = new QGridLayout;
    auto edicao = [this](const char* nome) { return apoio::NovoNomeado<QLineEdit>(this, nome); };
    edCodProduto = edicao("edCodProduto");
    edQuantidade = edicao("edQuantidade");
    edValorUnitario = edicao("edValorUnitario");
    edObservacao = edicao("edObservacao");
    edObservacao->setMaxLength(200);
    // Three decimals, no sign; a quantity above 999 becomes 999 as it is typed.
    edQuantidade->setValidator(new apoio::TValidadorDecimal(3, std::nullopt, edQuantidade));
    // textEdited reports typing only, not setText, so correcting the text here does not call the
    // handler again, and quantities filled in by the lookup are not cut.
    connect(edQuantidade, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString limitado = TBuscaProdutoLancamento::LimitarQuantidade(texto);
        if (limitado != texto)
            edQuantidade->setText(limitado);
    });
    // The mantissa 999999 with two decimals is 9999.99, the largest price that can be typed here.
    // The price test in AdvGlowButton5Click allows more, because a price from the lookup does not
    // come through typing.
    edValorUnitario->setValidator(new apoio::TValidadorDecimal(2, Decimal::deMantissa(999999, 2), edValorUnitario));
    // Without a found product there is nothing to give a quantity or a price to.
    edQuantidade->installEventFilter(this);
    edValorUnitario->installEventFilter(this);
    edCodGarcom = edicao("edCodGarcom");
    edSenhaGarcom = edicao("edSenhaGarcom");
    edSenhaGarcom->setEchoMode(QLineEdit::Password);
    grade->addWidget(new QLabel(QStringLiteral("Produto"), this), 0, 0);
    grade->addWidget(edCodProduto, 1, 0);
    grade->addWidget(new QLabel(QStringLiteral("Quantidade"), this), 0, 1);
    grade->addWidget(edQuantidade, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Valor Unitário"), this), 0, 2);
    grade->addWidget(edValorUnitario, 1, 2);
    auto* inserir = new QPushButton(QStringLiteral("Inserir"), this);
    inserir->setToolTip(QStringLiteral("Inserir item"));
    // Without this the dialog could press the button on Enter, which in this window moves to the
    // next field instead.
    inserir->setAutoDefault(false);
    connect(inserir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { AdvGlowButton5Click(); }); });
    grade->addWidget(inserir, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Observações"), this), 2, 0);
    grade->addWidget(edObservacao, 3, 0, 1, 4);
    // The waiter's code and password are one identification, under one caption.
    auto* lbGarcomSenha = apoio::NovoNomeado<QLabel>(this, "lbGarcomSenha");
    lbGarcomSenha->setText(QStringLiteral("Garçom/Senha"));
    lbGarcomSenha->setBuddy(edCodGarcom);
    grade->addWidget(lbGarcomSenha, 4, 0, 1, 2);
    grade->addWidget(edCodGarcom, 5, 0);
    grade->addWidget(edSenhaGarcom, 5, 1);
    layout->addLayout(grade);
    // The signal also comes when the edit loses focus as the window closes. The guard, set in
    // done, keeps a search from opening over a window that is going away.
    connect(edCodProduto, &QLineEdit::editingFinished, this, [this] {
        if (!m_fechando)
            plat::ExecutarComando([this] { edCodProdutoExit(); });
    });

    m_modelo = new QStandardItemModel(0, 6, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição do Item"),
                                         QStringLiteral("Valor da Venda"), QStringLiteral("Qtde"),
                                         QStringLiteral("Total"), QStringLiteral("Garçom")});
    cxGridVendaItem = new QTableView(this);
    cxGridVendaItem->setModel(m_modelo);
    cxGridVendaItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every caption whole; the description takes what is left.
    cxGridVendaItem->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGridVendaItem->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(cxGridVendaItem, 1);
    cxGridObsOpcionais = new QListWidget(this);
    cxGridObsOpcionais->setObjectName(QStringLiteral("cxGridObsOpcionais"));
    cxGridObsOpcionais->setFocusPolicy(Qt::NoFocus);
    cxGridObsOpcionais->setMaximumHeight(90);
    layout->addWidget(cxGridObsOpcionais);
    connect(cxGridVendaItem->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { mostrarObsOpcionais(); });
    auto* botoes = new QHBoxLayout;
    auto* excluir = new QPushButton(QStringLiteral("Excluir item"), this);
    excluir->setAutoDefault(false);
    // A button without focus policy does not take the focus when clicked, so the code edit is not
    // left and its lookup does not run before the button's own action.
    excluir->setFocusPolicy(Qt::NoFocus);
    connect(excluir, &QPushButton::clicked, this, [this] {
        plat::ExecutarComando([this] {
            cxGridVendaItemDBTableView1Column1PropertiesButtonClick(cxGridVendaItem->currentIndex().row());
        });
    });
    btEnviarPedidos = new QPushButton(QStringLiteral("Enviar pedidos e Fecha [F7]"), this);
    btEnviarPedidos->setObjectName(QStringLiteral("btEnviarPedidos"));
    btEnviarPedidos->setAutoDefault(false);
    btEnviarPedidos->setFocusPolicy(Qt::NoFocus);
    botoes->addWidget(excluir);
    botoes->addStretch();
    botoes->addWidget(btEnviarPedidos);
    layout->addLayout(botoes);

    auto* totais = new QGridLayout;
    auto valor = [this](const char* nome) {
        auto* l = new QLabel(QStringLiteral("0,00"), this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    lbValorTaxa = valor("lbValorTaxa");
    ldValorVenda = valor("ldValorVenda");
    lbPagPendente1 = valor("lbPagPendente1");
    lbDescontoItem = valor("lbDescontoItem");
    ednro_pessoas = valor("ednro_pessoas");
    dbtPagAntecipado = valor("dbtPagAntecipado");
    const QList<QPair<QString, QLabel*>> linhas = {
        {QStringLiteral("Pessoas:"), ednro_pessoas},     {QStringLiteral("Antecipado:"), dbtPagAntecipado},
        {QStringLiteral("Total da venda:"), ldValorVenda}, {QStringLiteral("Taxa Serviço:"), lbValorTaxa},
        {QStringLiteral("Desconto Itens:"), lbDescontoItem}, {QStringLiteral("TOTAL À PAGAR:"), lbPagPendente1},
    };
    for (int i = 0; i < linhas.size(); ++i) {
        // Three caption and value pairs per row: entry 4 goes to row 1, with its caption in column
        // 2 and its value in column 3.
        totais->addWidget(new QLabel(linhas.at(i).first, this), i / 3, (i % 3) * 2);
        totais->addWidget(linhas.at(i).second, i / 3, (i % 3) * 2 + 1);
    }
    layout->addLayout(totais);
    layout->addWidget(new QLabel(QStringLiteral("[Esc] volta ao mapa."), this));
    resize(900, 600);
}

// Reads the terminal's switches, each off when its key is absent. Waiter identification, grouping
// and the 70 % rule have one switch for tables and one for tabs, and users must pick by sale type.
// The constructor calls this before anything that depends on ModoTemporario.
void TfrmLancamentosProdutos::CarregaParametrosConfig()
{
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    auto b = [&cfg](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), cfg, false); };
    bTaxaAdicionalMesa = b("TAXAADICIONAL");
    bTaxaAdicionalComanda = b("TAXAADICIONALCOMANDA");
    bExigeGarconLancarItemMesa = b("CKEXIGIRGARCOMLANCARITEM");
    bExigeGarconLancarItemComanda = b("CKEXIGIRGARCOMLANCARITEMCOMANDA");
    bAgruparItensIguaisMesa = b("CKAGRUPARITENSIGUAISMESA");
    bAgruparItensIguaisComanda = b("CKAGRUPARITENSIGUAISCOMANDA");
    bExige70pcVlUnitMesa = b("CKEXIGIR70PCVALORUNITMESA");
    bExige70pcVlUnitComanda = b("CKEXIGIR70PCVALORUNITCOMANDA");
    bUtilizaBalanca = b("CKUTILIZABALANCA");
    iTimeOutBalanca = LerConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), cfg, 0);
}

QString TfrmLancamentosProdutos::TipoVenda() const
{
    const TLinhaMapa* l = m_mapa->Atual();
    return l ? l->tipo_venda : QString();
}

bool TfrmLancamentosProdutos::ModoTemporario() const
{
    // True means that items wait in the working list until the order is sent; false means that
    // each one is stored as it is entered. Anything that is not a table, including no current row,
    // follows the tab setting.
    return TipoVenda() == QLatin1String("M") ? bExigeGarconLancarItemMesa : bExigeGarconLancarItemComanda;
}

void TfrmLancamentosProdutos::AtualizarTotais()
{
    // The map's current sale as the sale model. The service-charge setting of tables governs the
    // amounts of both sale types.
    std::optional<venda::TVenda> v = m_mapa->VendaAtual();
    // VendaAtual gives a copy, so setting the charge here affects the amounts shown and not the
    // map's sale.
    if (v)
        v->taxa_servico = bTaxaAdicionalMesa;
    const venda::TTotaisTela t = venda::TotaisTela(v ? &*v : nullptr);
    lbValorTaxa->setText(plat::DinheiroTextoSemMilhar(t.servico));
    ldValorVenda->setText(plat::DinheiroTextoSemMilhar(t.total));
    lbPagPendente1->setText(plat::DinheiroTextoSemMilhar(t.a_pagar));
    lbDescontoItem->setText(QStringLiteral("0,00"));
    ednro_pessoas->setText(QString::number(t.pessoas));
    dbtPagAntecipado->setText(plat::DinheiroTextoSemMilhar(t.antecipado));
}

// Replaces the working list with what is stored, so lines not yet sent are lost: do not call it
// while bLancandoItens is true. The add-ons are loaded before the merged list of notes, which is
// built from both. Without a current sale the lists end up empty.
void TfrmLancamentosProdutos::CarregarItens()
{
    const TLinhaMapa* l = m_mapa->Atual();
    cdsVendaItemLanc = l && l->id_venda ? lancamento::CarregarItens(Projeto.iEmp, l->id_venda)
                                        : QList<lancamento::TItemLancamento>();
    CarregaCDSOpcionais();
    cdsVendaItemOpcionalObsLanc = lancamento::MontarObsOpcionais(Projeto.iEmp, l ? l->id_venda : 0, cdsVendaItemLanc,
                                                                 cdsVendaItemOpcionalLanc);
    bLancandoItens = false;
    mostrarItens();
}

void TfrmLancamentosProdutos::CarregaCDSOpcionais()
{
    const TLinhaMapa* l = m_mapa->Atual();
    cdsVendaItemOpcionalLanc = l && l->id_venda ? lancamento::CarregarOpcionais(Projeto.iEmp, l->id_venda)
                                                : QList<lancamento::TOpcionalLanc>();
    // The untouched copy that EnviarPedido compares with, to find the lines whose add-ons changed.
    // It must be renewed together with the working list.
    cdsVendaItemOpcionalCarregado = cdsVendaItemOpcionalLanc;
}

// To be called after add-ons or amounts change in memory: it recomputes the lines, redraws them
// and then sets the actions again. Nothing is written to the database here.
void TfrmLancamentosProdutos::AtualizaValorescdsVendaItemLanc()
{
    lancamento::AtualizarValores(cdsVendaItemLanc, cdsVendaItemOpcionalLanc);
    mostrarItens();
    ValidaAcoesStatusMesas();
}

// Uses the same filter and order as mostrarItens, so row n of the grid is element n of this list.
// If one of the two changes, the other must follow, or the row handlers would act on the wrong
// line.
QList<lancamento::TItemLancamento> TfrmLancamentosProdutos::ItensVisiveis() const
{
    QList<lancamento::TItemLancamento> r;
    for (const lancamento::TItemLancamento& i : cdsVendaItemLanc)
        if (i.cod_status == situacao::Ativa)
            r.append(i);
    return r;
}

void TfrmLancamentosProdutos::mostrarItens()
{
    // Setting the row count to 0 removes the rows but keeps the column captions, which a clear of
    // the model would drop too.
    m_modelo->setRowCount(0);
    for (const lancamento::TItemLancamento& i : cdsVendaItemLanc) {
        if (i.cod_status != situacao::Ativa)
            continue;
        QList<QStandardItem*> linha{
            new QStandardItem(QString::number(i.id_material)), new QStandardItem(i.descricao_item),
            new QStandardItem(plat::DinheiroTextoSemMilhar(i.vlrvenda)),           new QStandardItem(i.qtdevenda.paraTextoBrasil(3, false)),
            new QStandardItem(plat::DinheiroTextoSemMilhar(i.valor_total)),        new QStandardItem(i.nome_garcom),
        };
        m_modelo->appendRow(linha);
    }
    mostrarObsOpcionais();
}

void TfrmLancamentosProdutos::mostrarObsOpcionais()
{
    cxGridObsOpcionais->clear();
    const QList<lancamento::TItemLancamento> visiveis = ItensVisiveis();
    // Without a selection the row is -1, and after a redraw it may no longer match a line, so both
    // ends are tested and the pane stays empty in those cases.
    const int linha = cxGridVendaItem->currentIndex().row();
    if (linha < 0 || linha >= visiveis.size())
        return;
    // An add-on shows its price after its text, for instance "Opc: Bacon (3,50)"; a note has id 0
    // and shows its text alone.
    for (const lancamento::TObsOpcionalLanc& o : std::as_const(cdsVendaItemOpcionalObsLanc))
        if (o.nro_item == visiveis.at(linha).nro_item)
            cxGridObsOpcionais->addItem(o.id_opcional > 0 ? o.descricao + QStringLiteral(" (") + plat::DinheiroTextoSemMilhar(o.valor)
                                                                + QStringLiteral(")")
                                                          : o.descricao);
}

// Removes an unsent line from the working list after a confirmation. For a part of a split item it
// removes the whole composition, since the remaining parts would no longer add up to one product.
// No database write is needed, as these lines were never stored.
void TfrmLancamentosProdutos::cxGridVendaItemDBTableView1Column1PropertiesButtonClick(int linha)
{
    const QList<lancamento::TItemLancamento> visiveis = ItensVisiveis();
    if (linha < 0 || linha >= visiveis.size())
        return;
    const lancamento::TItemLancamento alvo = visiveis.at(linha);
    // A stored line is cancelled by the item actions, with their reason and rights, never here.
    if (!alvo.novo())
        return;
    const bool fracionado = alvo.item_fracionado != 0;
    const QString pergunta =
        fracionado ? QStringLiteral("Este item faz parte de uma composição (item fracionado), todos os itens serão "
                                    "removidos. Deseja continuar?")
                   : QStringLiteral("Deseja exluir o registro?");
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"), pergunta))
        return;
    QList<int> removidos;
    for (auto it = cdsVendaItemLanc.begin(); it != cdsVendaItemLanc.end();) {
        const bool mesmo = fracionado ? it->novo() && it->item_fracionado == alvo.item_fracionado
                                      : it->nro_item == alvo.nro_item && it->novo();
        if (mesmo) {
            removidos << it->nro_item;
            it = cdsVendaItemLanc.erase(it);
        } else {
            ++it;
        }
    }
    // Their pending add-ons go with them.
    cdsVendaItemOpcionalLanc.removeIf(
        [&removidos](const lancamento::TOpcionalLanc& o) { return removidos.contains(o.id_vendaitem); });
    cdsVendaItemOpcionalObsLanc.removeIf(
        [&removidos](const lancamento::TObsOpcionalLanc& o) { return removidos.contains(o.nro_item); });
    mostrarItens();
}

void TfrmLancamentosProdutos::edCodProdutoExit()
{
    // The search or the message that this opens takes the focus from the code edit, which would
    // report leaving it again and open a second one over the first.
    if (m_saindoDoCodigo)
        return;
    // The flag returns to its old value however the method is left, also when the lookup aborts;
    // otherwise the code edit would stop responding after the first refused product.
    const QScopedValueRollback<bool> saindo(m_saindoDoCodigo, true);
    QString codigo = edCodProduto->text();
    const TBuscaProdutoLancamento::Fim fim = busca->edCodProdutoExit(codigo, AKey);
    edCodProduto->setText(codigo);
    // This window is closed before the map's action runs, so the reopening works on the map alone,
    // and the return skips the edits below.
    if (fim == TBuscaProdutoLancamento::Fim::Reabrir) {
        // The pre-closed sale is reopened on the map, which keeps its row.
        reject();
        TfrmControleMesa::Executar(m_mapa->acReabrirMesa);
        return;
    }
    // Shows what the lookup found. A product without a price leaves the edit empty, and
    // AdvGlowButton5Click refuses the item unless a price is typed.
    if (busca->qrBuscaItem) {
        edQuantidade->setText(busca->qrBuscaItem->quantidade.paraTextoBrasil(3, false));
        edValorUnitario->setText(busca->qrBuscaItem->valor_unit ? busca->qrBuscaItem->valor_unit->paraTextoBrasil(2, false)
                                                                 : QString());
    }
    edQuantidade->setEnabled(busca->quantidadeHabilitada || busca->qrBuscaItem.has_value());
    edValorUnitario->setEnabled(busca->valorHabilitado);
}

// Checks the sale and the typed values, builds the item, then stores it directly or adds it to the
// working list. Each refusal comes before the edits are cleared, so the user can correct the entry
// and press again. The map's refresh timer is stopped first, so the current row does not change
// under the entry; sending the order starts it again.
void TfrmLancamentosProdutos::AdvGlowButton5Click()
{
    m_mapa->Timer1.stop();
    const TLinhaMapa* l = m_mapa->Atual();
    if (!m_mapa->qrVendaMesa->ativa() || !l)
        plat::Abort();
    if (l->status != situacao::Ocupada)
        Recusar(QStringLiteral("A venda não está aberta!"));
    const QString tipo_venda = l->tipo_venda;
    const bool mesa = tipo_venda == QLatin1String("M");
    const bool temporario = ModoTemporario();
    const bool agrupar = mesa ? bAgruparItensIguaisMesa : bAgruparItensIguaisComanda;
    const bool regra70 = mesa ? bExige70pcVlUnitMesa : bExige70pcVlUnitComanda;

    if (!busca->qrBuscaItem)
        Recusar(QStringLiteral("Não foi informado nenhum item a adicionar!"), edCodProduto);
    // A reference, not a copy: the typed price is written into the lookup's own item, and the
    // values recalculated by qrBuscaItemquantidadeChange are seen here through p.
    buscaproduto::TProdutoBusca& p = *busca->qrBuscaItem;
    // What is in the edits is what goes in: a typed quantity or price replaces the lookup's.
    // A typed price first: a quantity under the 70 % rule then prices the item from the product's price.
    // A price that is no number is told after the quantity, which is checked first.
    bool ok = true;
    bool precoLegivel = true;
    // A disabled or empty price edit is ignored and the lookup's price stands.
    if (edValorUnitario->isEnabled() && !edValorUnitario->text().trimmed().isEmpty()) {
        const Decimal v = Decimal::deTextoBrasil(edValorUnitario->text().trimmed(), &precoLegivel);
        if (precoLegivel)
            p.valor_unit = v;
    }
    if (edQuantidade->text().trimmed().isEmpty())
        Recusar(QStringLiteral("Quantidade inválida!"), edQuantidade);
    const Decimal q = Decimal::deTextoBrasil(edQuantidade->text().trimmed(), &ok);
    if (!ok)
        Recusar(QStringLiteral("Quantidade inválida!"), edQuantidade);
    // Called only for a different quantity, so confirming the proposed quantity does not price the
    // item again over a price typed by the user.
    if (q != p.quantidade)
        busca->qrBuscaItemquantidadeChange(q);
    // Both limits are accepted: 0.001 is the smallest step with three decimals, and the upper
    // limit stops amounts that reached the item by a way other than typing.
    if (p.quantidade < Decimal::deTexto(u"0.001") || p.quantidade > Decimal(999999))
        Recusar(QStringLiteral("Quantidade inválida!"), edQuantidade);
    if (!precoLegivel || !p.valor_unit || *p.valor_unit <= Decimal() || *p.valor_unit > Decimal(99999999))
        Recusar(QStringLiteral("Valor unitário inválido!"), edValorUnitario);

    lancamento::TNovoItem item;
    item.emp = Projeto.iEmp;
    item.id_venda = l->id_venda;
    item.id_material = p.id_material;
    item.quantidade = p.quantidade;
    item.valor_unit = *p.valor_unit;
    item.valor_total = p.valor_total();
    Decimal percentual;
    // A promotion replaces the plain total with the discounted one. An item that gets a discount
    // here is then kept on its own line, since grouping requires a zero discount on both sides.
    if (BuscarDescontoPromocao(tipo_venda, p.id_categoria, p.id_material, percentual)) {
        const DescontoItem d = CalcularDescontoItem(item.valor_unit, item.quantidade, Decimal(), percentual);
        item.desconto = d.desconto;
        item.valor_total = d.total;
    }
    item.observacao = edObservacao->text();
    // While lines are held back, the waiter is the one the lookup attached to this product, so one
    // order may hold lines of several waiters; otherwise it is the waiter on the map's row.
    item.id_garcom = temporario ? p.id_garcom : l->usu_001_1;
    item.cod_impressora = p.cod_impressora;
    item.tamanho = p.tamanho_padrao;
    item.b_venda_tamanho = p.b_venda_tamanho;
    // Needs the setting, the product's own mark and a quantity strictly below 0.7: a portion of
    // 0.5 is flagged, one of exactly 0.7 is not.
    item.b_70pc_valor_unit = regra70 && p.b_exige_70pc_valor_unit && p.quantidade < Decimal::deTexto(u"0.7");
    item.computador = NomeComputador();

    if (temporario) {
        // Nothing is written yet, but a waiter keying an order onto a sale another terminal has just
        // closed is told now rather than at the send.
        Consulta situacao(Conexao::ouPrincipal(nullptr));
        // Reads without a lock, so the sale can still close afterwards; the check that decides is
        // the one EnviarPedido makes under the lock.
        situacao.definirSQL(QStringLiteral("select sit_001 from venda where emp_001=:emp and ven_001=:id_venda"));
        situacao.parametro(QStringLiteral("emp"), item.emp);
        situacao.parametro(QStringLiteral("id_venda"), item.id_venda);
        situacao.abrir();
        if (situacao.vazia() || situacao.inteiro(QStringLiteral("sit_001")) != 8) {
            m_mapa->AtualizarMapa();
            AtualizarTotais();
            Recusar(QStringLiteral("A venda não está aberta!"));
        }
        inserirNaLista(item, agrupar, p.descricao, p.nome_garcom);
        if (frmMenu)
            frmMenu->AvisaEsoqueMinimo(item.id_material, tipo_venda, item.quantidade);
        // Must come after inserirNaLista, which sets bLancandoItens: the rule looks at that flag
        // and at the visible lines to enable the item actions.
        ValidaAcoesStatusMesas();
        mostrarItens();
        AtualizarTotais();
        limparEdicao();
        return;
    }

    const lancamento::TGravacao g = lancamento::GravarItemDireto(item, agrupar);
    if (g.resultado == lancamento::TResultado::VendaFechada) {
        // Another terminal closed or pre-closed the sale: the map shows it as it is now.
        m_mapa->AtualizarMapa();
        AtualizarTotais();
        Recusar(QStringLiteral("A venda não está aberta!"));
    }

    if (frmMenu)
        frmMenu->AvisaEsoqueMinimo(item.id_material, tipo_venda, item.quantidade);
    // The map is refreshed first because the reload takes the sale from its current row and the
    // totals are computed from the map's sale. The reload is acceptable here, since in this mode
    // there are no unsent lines to lose.
    m_mapa->AtualizarMapa();
    CarregarItens();
    AtualizarTotais();
    limparEdicao();
}

void TfrmLancamentosProdutos::inserirNaLista(const lancamento::TNovoItem& item, bool agrupar, const QString& descricao,
                                             const QString& nome_garcom)
{
    bLancandoItens = true;
    if (agrupar && item.desconto.ehZero()) {
        // The same match as the update in GravarItemDireto, made in memory. It may hit a loaded
        // line as well as an unsent one; a loaded line going from 2 to 3 is later sent as an
        // increment of 1.
        for (lancamento::TItemLancamento& i : cdsVendaItemLanc) {
            if (i.cod_status == situacao::Ativa && i.id_material == item.id_material && i.vlrvenda == item.valor_unit
                && i.desconto.ehZero() && i.tamanho == item.tamanho) {
                i.qtdevenda = i.qtdevenda + item.quantidade;
                i.quantidade_impressao = i.quantidade_impressao + item.quantidade;
                i.valor_total = i.valor_total + item.valor_total;
                i.ite_011 = QStringLiteral("N");
                i.ite_008 = QStringLiteral("N");
                return;
            }
        }
    }
    // A provisional number: the send gives the stored one, after the sale's largest at that moment.
    const int ultimo = busca->qrBuscaItem ? busca->qrBuscaItem->ultimo_item : 0;
    // Takes the larger of the last number known to the lookup and the largest in the list: with 7
    // and 9 the new line is 10. It only has to be unique within the list, since the add-ons and
    // the removal refer to lines by it.
    const lancamento::TItemLancamento i =
        lancamento::LinhaNaoEnviada(item, std::max(ultimo, lancamento::MaiorItem(cdsVendaItemLanc)) + 1, descricao,
                                    nome_garcom, QDateTime::currentDateTime());
    cdsVendaItemLanc.append(i);
    // Added by hand so that the pane shows the note without a reload. The new number is above
    // those in the list, so appending keeps the order by line.
    if (!i.observacao.trimmed().isEmpty())
        cdsVendaItemOpcionalObsLanc.append(
            {item.id_venda, item.emp, i.nro_item, 0, QStringLiteral("Obs: ") + i.observacao, Decimal(), 0});
}

// Resets the entry for the next product. The lookup's item is dropped, so pressing Inserir again
// is refused instead of adding the same item twice. The waiter's code and password are cleared
// too, so they have to be entered again for the next item.
void TfrmLancamentosProdutos::limparEdicao()
{
    busca->qrBuscaItem.reset();
    edObservacao->clear();
    edCodProduto->clear();
    edQuantidade->clear();
    edValorUnitario->clear();
    edValorUnitario->setEnabled(false);
    edCodGarcom->clear();
    edSenhaGarcom->clear();
    edCodProduto->setFocus();
    bInsereItem1 = false;
    edQuantidade->setEnabled(true);
    // Forgets a previous Enter; otherwise leaving the now empty code edit could be taken for the
    // Enter that sends the order.
    AKey = 0;
}

// Sends the order, starts the kitchen print and closes both this window and the map. Without a
// current sale the sending is skipped and the rest still runs. A refused send ends the action
// before the print and the closing, so the waiter keeps the working list on screen.
void TfrmLancamentosProdutos::acEnviarCozinhaExecute(QObject* Sender, bool pedir_confirmacao)
{
    // The window never asks: its answer is always Yes.
    Q_UNUSED(Sender);
    Q_UNUSED(pedir_confirmacao);
    const TLinhaMapa* l = m_mapa->Atual();
    if (l && l->id_venda > 0) {
        lancamento::TEnvioPedido envio;
        envio.emp = Projeto.iEmp;
        envio.id_venda = l->id_venda;
        // The lists are passed by pointer and read during the call. In direct mode the pointers
        // stay unset, and EnviarPedido then neither stores lines nor recalculates the total.
        if (ModoTemporario()) {
            envio.itens = &cdsVendaItemLanc;
            envio.opcionais = &cdsVendaItemOpcionalLanc;
            envio.opcionaisCarregados = &cdsVendaItemOpcionalCarregado;
        }
        const lancamento::TResultadoEnvio r = lancamento::EnviarPedido(envio);
        if (!r.enviado) {
            // Closed or pre-closed meanwhile by another terminal: the working list stays as it was.
            m_mapa->AtualizarMapa();
            AtualizarTotais();
            Recusar(QStringLiteral("A venda não está aberta!"));
        }
        if (envio.itens) {
            bInsereItem1 = true;
            bLancandoItens = false;
            m_mapa->AtualizarMapa();
        }
    }
    // After the commit: the print routine refuses to run inside a transaction.
    if (frmMenu)
        frmMenu->TmImpMobileTimer();

    // The row is fetched again because the map may have been refreshed above, which makes the
    // pointer taken at the start unreliable. Without a row, the number typed on the map is used.
    const TLinhaMapa* atual = m_mapa->Atual();
    sMesaRetorno = atual ? QString::number(atual->nro_mesa) : m_mapa->edMesa->text();
    m_mapa->Timer1.start();
    m_mapa->DBCtrlGrid1Click();
    // This window closes first and then the map. Reiniciar is set before the map's reject, so it
    // is already true when the map closes.
    accept();
    m_mapa->Reiniciar = true;
    m_mapa->reject();
}

// Leaves without sending: lines that exist only in the working list are dropped with the window,
// and no question is asked. As after a send, the table number is kept in sMesaRetorno and the map
// closes with Reiniciar set.
void TfrmLancamentosProdutos::Sair()
{
    const TLinhaMapa* l = m_mapa->Atual();
    sMesaRetorno = l ? QString::number(l->nro_mesa) : m_mapa->edMesa->text();
    m_mapa->Reiniciar = true;
    reject();
    m_mapa->reject();
}

// QDialog's accept and reject both end here. The flag is set before the base call because hiding
// the window moves the focus and makes the edits report that they were left, which would start a
// lookup or a waiter search.
void TfrmLancamentosProdutos::done(int r)
{
    m_fechando = true;
    plat::TDialogo::done(r);
}

bool TfrmLancamentosProdutos::eventFilter(QObject* objeto, QEvent* evento)
{
    // The filter is installed before busca is created, hence the test of the pointer. The focus is
    // moved by a zero timer, after the current focus change has finished, instead of from within
    // it. The event itself is still passed on.
    if (evento->type() == QEvent::FocusIn && (objeto == edQuantidade || objeto == edValorUnitario) &&
        busca && !busca->qrBuscaItem && edCodProduto->isEnabled())
        QTimer::singleShot(0, edCodProduto, [this] { edCodProduto->setFocus(); });
    return plat::TDialogo::eventFilter(objeto, evento);
}

void TfrmLancamentosProdutos::keyPressEvent(QKeyEvent* e)
{
    // The dialog's own Escape would close just this window; Sair also closes the map and records
    // the table. With a modifier held, the key goes on to the base class.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        plat::ExecutarComando([this] { Sair(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter moves on, as Tab does; it never closes the window. Leaving the empty code edit with
        // it sends the order (the lookup reads AKey).
        AKey = 13;
        focusNextChild();
        return;
    }
    // Another key that reaches the window clears the Enter mark, so a later exit from the code
    // edit is not read as made with Enter.
    AKey = 0;
    plat::TDialogo::keyPressEvent(e);
}
