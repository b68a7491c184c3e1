/*
 * Opens and closes cash registers and prepares the figures and refusals that go with a closing. In
 * caixa, id_situacao 4 marks an open register and 1 a closed one. Opening and closing follow the
 * same order: begin a transaction, lock, check again, write, and confirm last, so a refusal
 * returns before anything is confirmed. Rows from MovimentosForma are summed by SomarContados into
 * the totals that FecharCaixa writes, where the brand amounts and ColunasBandeiras are matched by
 * position alone.
 */
#include "CaixaOperacoes.h"

#include <TiposVenda.h>

#include "ConfigArquivo.h"
#include "PostagensVenda.h"
#include "RotinasBanco.h"
#include "TiposTrava.h"

#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QStringList>
#include <QVariant>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace caixa {

namespace {

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

// The list of unfinished sales names no PDV sale.
QString tipoVenda(const QString& tipo)
{
    return tipovenda::NomeNaLista(tipo.trimmed().toUpper(), tipovenda::kNomeadosSemPDV);
}

}  // namespace

TRegrasFechamento LerRegrasFechamento(Conexao& c, int id_empresa)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "select b_permite_fechamento_caixa_venda_aberta, b_permite_fechamento_caixa_outro_usuario, "
        "b_permite_fechamento_caixa_venda_pag_antecipado, b_buscar_valores_fechamento_caixa, "
        "b_fechamento_imprimir_detalhado from empresas where emp_001 = :emp"));
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.abrir();
    TRegrasFechamento r;
    // A company without a row keeps the defaults, all false, so open sales block its closing.
    if (q.vazia())
        return r;
    r.permite_venda_aberta = q.logico(QStringLiteral("b_permite_fechamento_caixa_venda_aberta"));
    r.permite_outro_usuario = q.logico(QStringLiteral("b_permite_fechamento_caixa_outro_usuario"));
    r.permite_pag_antecipado = q.logico(QStringLiteral("b_permite_fechamento_caixa_venda_pag_antecipado"));
    r.buscar_valores = q.logico(QStringLiteral("b_buscar_valores_fechamento_caixa"));
    r.imprimir_detalhado = q.logico(QStringLiteral("b_fechamento_imprimir_detalhado"));
    return r;
}

// A sale whose sit_001 is null is not listed: "not in" then yields null, which "is true" turns
// into false. The coalesce around the subquery gives 0 for a sale with no advance payment, so
// callers can compare the amount directly.
QString SqlVendasEmAberto()
{
    // The condition on sit_001 is the index's leading expression as written, and tested with "is
    // true" so that the planner counts its rows by that expression's statistics (a few) instead of
    // multiplying one guess per status (a twentieth of the table, which would make it plan and
    // compile a statement for thousands of rows).
    return QStringLiteral(
        "select v.ven_001, coalesce(u.usu_002, '') as responsavel, v.ven_024, coalesce(v.ven_009, 0) as valor, "
        "  coalesce((select sum(p.valor) from venda_pag_antecipado p "
        "             where p.id_empresa = v.emp_001 and p.id_venda = v.ven_001 and p.id_situacao = 4), 0) as antecipado "
        "  from venda v left join usuarios u on u.usu_001 = v.usu_001_1 "
        " where v.emp_001 = :emp and (v.sit_001 not in (0, 1, 2, 3)) is true "
        " order by v.ven_001");
}

QList<TVendaEmAberto> VendasEmAberto(Conexao& c, int id_empresa)
{
    Consulta q(&c);
    q.definirSQL(SqlVendasEmAberto());
    q.parametro(QStringLiteral("emp"), id_empresa);
    q.abrir();
    QList<TVendaEmAberto> r;
    for (q.primeiro(); !q.fim(); q.proximo())
        r.append({q.inteiro(QStringLiteral("ven_001")), q.texto(QStringLiteral("responsavel")),
                  tipoVenda(q.texto(QStringLiteral("ven_024"))), q.decimal(QStringLiteral("valor")),
                  q.decimal(QStringLiteral("antecipado"))});
    return r;
}

// Advance payments are weighed before the rule on open sales. Take one open sale of 50 with 20
// paid in advance: with permite_venda_aberta alone the closing is refused, because pago_parcial
// stays true; with permite_pag_antecipado as well the flag is cleared and the result is empty.
// With permite_pag_antecipado alone the sale still blocks, as an ordinary open sale.
QString MensagemVendasEmAberto(const QList<TVendaEmAberto>& vendas, const TRegrasFechamento& regras)
{
    if (vendas.isEmpty())
        return {};
    bool pago_parcial = false;
    QStringList linhas;
    for (const TVendaEmAberto& v : vendas) {
        if (v.antecipado > Decimal(0))
            pago_parcial = true;
        // All four values go into a single arg call, so a "%1" inside a user's name is printed as
        // it is and not replaced by a later value.
        linhas << QStringLiteral("Venda: %1 | Resp.: %2 | Tipo: %3 | Valor: R$ %4 ")
                      .arg(QString::number(v.id_venda), v.responsavel, v.tipo, v.valor.paraTextoBrasil(2, false));
    }
    // Clearing the flag also removes the words about partial payment from the message, not just
    // the stricter refusal.
    if (regras.permite_pag_antecipado)
        pago_parcial = false;
    if (regras.permite_venda_aberta && !pago_parcial)
        return {};
    QString texto = QStringLiteral("Não é possivel fechar este caixa pois existem vendas em aberto ")
                    + (pago_parcial ? QStringLiteral("que já receberam pagamento (pagamento parcial)") : QString())
                    + QStringLiteral(":") + QStringLiteral("\r\n") + linhas.join(QStringLiteral("\r\n"));
    // Each sale's line ends in a space; only the end of the whole text is trimmed, and the breaks
    // between sales stay.
    while (!texto.isEmpty() && texto.back().isSpace())
        texto.chop(1);
    return texto;
}

// Returns one row per payment form, with the same signed sum in two columns. A supply of 100, a
// sale entry of 50 and a withdrawal of 30 in one form give total_forma_db 120; total_forma is that
// sum times the flag, so 120 with 1 and 0 with 0.
QList<TMovimentoForma> MovimentosForma(Conexao& c, int flag_mostrar_pagamentos, int id_caixa, int id_empresa)
{
    // Supplies and other credits add, withdrawals and other debits subtract; sale entries count
    // unless their sale was cancelled. An entry that is both (a credit of a sale) counts once.
    Consulta q(&c);
    // The two halves of the union exclude each other by classificacao: 'C' and 'S' entries belong
    // to the first, the other entries to the second, where coalesce keeps those with a null
    // classification. The second half needs a matching sale, so an unclassified entry without one
    // is left out, as is an 'S' movement classified other than 'R' or 'D'. The join with formapgto
    // drops items that have no payment form.
    q.definirSQL(QStringLiteral(
        "select x.id_caixa, x.id_empresa, f.for_002 as desc_forma, f.sfi_codigo, f.for_001 as id_formapagamento, "
        "       sum(x.valor) * :flag_mostrar_pagamentos as total_forma, sum(x.valor) as total_forma_db "
        "  from (select ci.id_caixa, ci.id_empresa, ci.id_formapgto, "
        "               case when ci.tipo_movimento = 'S' then -ci.valor else ci.valor end as valor "
        "          from caixaitem ci "
        "         where ci.id_caixa = :id_caixa and ci.id_empresa = :id_empresa "
        "           and ((ci.tipo_movimento = 'E' and ci.classificacao in ('C', 'S')) "
        "             or (ci.tipo_movimento = 'S' and ci.classificacao in ('R', 'D'))) "
        "        union all "
        "        select ci.id_caixa, ci.id_empresa, ci.id_formapgto, ci.valor "
        "          from caixaitem ci "
        "          join venda v on v.ven_001 = ci.id_venda and v.emp_001 = ci.id_empresa "
        "         where ci.id_caixa = :id_caixa and ci.id_empresa = :id_empresa and ci.tipo_movimento = 'E' "
        "           and coalesce(ci.classificacao, '') not in ('C', 'S') "
        "           and coalesce(v.sit_001, 0) <> 2) x "
        "  join formapgto f on f.emp_001 = x.id_empresa and f.for_001 = x.id_formapgto "
        " group by x.id_caixa, x.id_empresa, f.for_002, f.sfi_codigo, f.for_001 "
        " order by x.id_caixa, x.id_empresa, f.for_002"));
    q.parametro(QStringLiteral("flag_mostrar_pagamentos"), flag_mostrar_pagamentos);
    q.parametro(QStringLiteral("id_caixa"), id_caixa);
    q.parametro(QStringLiteral("id_empresa"), id_empresa);
    q.abrir();
    QList<TMovimentoForma> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TMovimentoForma m;
        m.total_forma = q.decimal(QStringLiteral("total_forma"));
        m.total_forma_db = q.decimal(QStringLiteral("total_forma_db"));
        m.id_caixa = q.inteiro(QStringLiteral("id_caixa"));
        m.id_empresa = q.inteiro(QStringLiteral("id_empresa"));
        m.desc_forma = q.texto(QStringLiteral("desc_forma"));
        m.sfi_codigo = q.inteiro(QStringLiteral("sfi_codigo"));
        m.ID_FormaPagamento = q.inteiro(QStringLiteral("id_formapagamento"));
        r.append(m);
    }
    return r;
}

// Each row goes to exactly one of the four groups, so dinheiro, cheque, cartao and outros together
// equal the sum of total_forma. The brand amounts are a breakdown of cartao and must not be added
// to it again.
TTotaisContados SomarContados(const QList<TMovimentoForma>& linhas)
{
    TTotaisContados t;
    for (const TMovimentoForma& m : linhas) {
        switch (m.sfi_codigo) {
        case 1:
            t.dinheiro += m.total_forma;
            break;
        case 2:
            t.cheque += m.total_forma;
            break;
        case 3:
        case 4: {
            t.cartao += m.total_forma;
            // Key 4 gives index 0 and key 13 gives index 9. A card form with key 20 gives 16,
            // outside the array: it counts in cartao but in no brand, so the brands may add up to
            // less than cartao.
            const int i = m.ID_FormaPagamento - TTotaisContados::PrimeiraBandeira;
            if (i >= 0 && i < int(t.bandeiras.size()))
                t.bandeiras[std::size_t(i)] += m.total_forma;
            break;
        }
        // Codes other than 1 to 4, 0 included, fall here, so no counted amount is lost.
        default:
            t.outros += m.total_forma;
        }
    }
    return t;
}

// The position of a name is its index in TTotaisContados::bandeiras, so moving one would write a
// brand's amount to another brand's column. FecharCaixa puts these names straight into its
// statement, both as column and as parameter, so they must stay plain identifiers. The array is
// static because a reference to it is returned.
const std::array<const char*, 10>& ColunasBandeiras()
{
    static const std::array<const char*, 10> c = {
        "valor_informado_mastercredito", "valor_informado_visacredito", "valor_informado_masterdebito",
        "valor_informado_visadebito",    "valor_informado_elocredito",  "valor_informado_elodebito",
        "valor_informado_diners",        "valor_informado_american",    "valor_informado_hiper",
        "valor_informado_amex"};
    return c;
}

int PeriodoDaHora(int hora)
{
    if (hora >= 6 && hora <= 11)
        return 0;
    if (hora >= 12 && hora <= 18)
        return 1;
    // Hours 0 to 5 and 19 to 23 end here.
    return 2;
}

// The lock comes before both checks, since a check made earlier could be out of date by the time
// of the insert. A refusal returns id_caixa 0 with its message, before a key is drawn or a row
// written.
TResultadoAbertura AbrirCaixa(Conexao& c, const TAbertura& a)
{
    plat::Transacao transacao(&c);
    // The same lock the key draw takes: two openings check and insert one after the other.
    TravarNaTransacao(c, TipoTrava::SorteioChave, plat::ChaveTrava(QStringLiteral("caixa"), a.id_empresa));
    bool coletivo = false;
    {
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select b_pdv_coletivo from empresas where emp_001 = :emp"));
        q.parametro(QStringLiteral("emp"), a.id_empresa);
        q.abrir();
        coletivo = !q.vazia() && q.logico(QStringLiteral("b_pdv_coletivo"));
    }
    {
        // With coletivo true the terminal no longer matters, and an open register anywhere in the
        // company refuses the opening; with false, only one on this terminal does.
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select id_caixa from caixa where id_empresa = :emp and id_situacao = 4 "
                                    "and (cast(:coletivo as boolean) or terminal = :terminal) limit 1"));
        q.parametro(QStringLiteral("emp"), a.id_empresa);
        q.parametro(QStringLiteral("coletivo"), coletivo);
        q.parametro(QStringLiteral("terminal"), a.terminal);
        q.abrir();
        if (!q.vazia())
            return {0, QStringLiteral("O caixa já encontra-se aberto!")};
    }
    {
        // This check covers every terminal of the company, even when the registers are not shared.
        // If the user has several open, the one with the highest id_caixa names the terminal in
        // the message.
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select terminal from caixa where id_empresa = :emp and id_situacao = 4 "
                                    "and id_usuario = :id_usuario order by id_caixa desc limit 1"));
        q.parametro(QStringLiteral("emp"), a.id_empresa);
        q.parametro(QStringLiteral("id_usuario"), a.id_usuario);
        q.abrir();
        if (!q.vazia())
            return {0, QStringLiteral("O usuário já possui um caixa aberto no terminal %1 !")
                           .arg(q.texto(QStringLiteral("terminal")))};
    }
    // A register is identified by id_caixa together with id_empresa, which is why the later
    // statements filter by both.
    const int id_caixa = ProximoCodigo(c, QStringLiteral("caixa"), QStringLiteral("id_caixa"), a.id_empresa,
                                       QStringLiteral("id_empresa"));
    {
        // The date and time are taken from the database and not from the terminal's clock, while
        // the period is the one the caller passed in.
        Consulta q(&c);
        q.definirSQL(QStringLiteral(
            "insert into caixa (id_caixa, id_empresa, data_abertura, hora_abertura, valor_inicial, id_usuario, "
            "id_situacao, periodo_abertura, terminal) values (:id_caixa, :emp, localtimestamp, localtime, "
            ":valor_inicial, :id_usuario, 4, :periodo, :terminal)"));
        q.parametro(QStringLiteral("id_caixa"), id_caixa);
        q.parametro(QStringLiteral("emp"), a.id_empresa);
        q.parametro(QStringLiteral("valor_inicial"), dec(a.valor_inicial));
        q.parametro(QStringLiteral("id_usuario"), ChaveOuNula(a.id_usuario));
        q.parametro(QStringLiteral("periodo"), a.periodo);
        q.parametro(QStringLiteral("terminal"), a.terminal);
        q.executar();
    }
    {
        // The opening amount is the register's first item; it has no payment form, so the counted
        // lists never show it.
        Consulta q(&c);
        q.definirSQL(QStringLiteral(
            "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, hora, observacao) "
            "values (:id_caixa, :emp, 1, 'E', :valor, localtimestamp, localtime, :observacao)"));
        q.parametro(QStringLiteral("id_caixa"), id_caixa);
        q.parametro(QStringLiteral("emp"), a.id_empresa);
        q.parametro(QStringLiteral("valor"), dec(a.valor_inicial));
        q.parametro(QStringLiteral("observacao"), a.observacao);
        q.executar();
    }
    // The register and its opening item become permanent together, so neither exists without the
    // other.
    transacao.confirmar();
    return {id_caixa, {}};
}

QString MensagemCaixaFechadoOutroTerminal()
{
    return QStringLiteral("Este caixa já foi fechado em outro terminal!");
}

// The status, the open sales and the rules are all read again inside the transaction, because they
// may have changed since the screen showed them. Each refusal returns fechado false before the
// confirmation.
TResultadoFechamento FecharCaixa(Conexao& c, const TFechamento& f)
{
    plat::Transacao transacao(&c);
    // Cash items are drawn under this lock: one posted before it is counted in the total, one after
    // it finds the register closed.
    TravarItensCaixa(c, f.id_empresa, f.id_caixa);
    {
        // "for update" keeps the row locked until the transaction ends, so the status read here
        // still holds when the update runs. A register that does not exist gets the same message
        // as one already closed.
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select id_situacao from caixa where id_empresa = :emp and id_caixa = :id_caixa "
                                    "for update"));
        q.parametro(QStringLiteral("emp"), f.id_empresa);
        q.parametro(QStringLiteral("id_caixa"), f.id_caixa);
        q.abrir();
        if (q.vazia() || q.inteiro(QStringLiteral("id_situacao")) != 4)
            return {false, MensagemCaixaFechadoOutroTerminal()};
    }
    const QString vendas = MensagemVendasEmAberto(VendasEmAberto(c, f.id_empresa), LerRegrasFechamento(c, f.id_empresa));
    if (!vendas.isEmpty())
        return {false, vendas};
    Consulta q(&c);
    // valor_total is worked out in the database by fn_saldo_caixa, while the valor_informado
    // columns take what the cashier counted, so the two may differ.
    QString sql = QStringLiteral(
        "update caixa set id_situacao = 1, valor_total = fn_saldo_caixa(id_caixa, id_empresa), "
        "data_fechamento = localtimestamp, hora_fechamento = localtime, "
        "valor_informado_dinheiro = :valor_dinheiro, valor_informado_cartao = :valor_cartao, "
        "valor_informado_cheque = :valor_cheque, valor_informado_outros = :valor_outros, "
        "periodo_fechamento = :periodo, id_usuario_fechamento = :id_usuario_fechamento");
    // One arg call replaces both places of "%1", giving for example "valor_informado_diners =
    // :valor_informado_diners".
    for (const char* coluna : ColunasBandeiras())
        sql += QStringLiteral(", %1 = :%1").arg(QString::fromLatin1(coluna));
    sql += QStringLiteral(" where id_caixa = :id_caixa and id_empresa = :id_empresa and id_situacao = 4");
    q.definirSQL(sql);
    // The values are bound by position and must follow the order in which the parameters appear in
    // the statement: six here, then ten brands, then the two keys, 18 in all. A new column needs
    // its value at the matching place.
    QVariantList valores = {dec(f.contados.dinheiro), dec(f.contados.cartao), dec(f.contados.cheque),
                            dec(f.contados.outros),   f.periodo,              ChaveOuNula(f.id_usuario_fechamento)};
    for (const Decimal& b : f.contados.bandeiras)
        valores << dec(b);
    valores << f.id_caixa << f.id_empresa;
    // This compares counts only, so it stops a missing or extra value; the right order rests on
    // the lists above.
    if (q.parametros().size() != valores.size())
        throw plat::Erro(QStringLiteral("O fechamento do caixa tem %1 parâmetros.").arg(q.parametros().size()));
    for (int i = 0; i < valores.size(); ++i)
        q.parametro(i, valores.at(i));
    // The statement asks for status 4 once more, so a register that is no longer open updates no
    // row and nothing is confirmed.
    if (q.executar() != 1)
        return {false, MensagemCaixaFechadoOutroTerminal()};
    transacao.confirmar();
    return {true, {}};
}

QString AvisoImpressoraCaixa(const QString& arquivoConfig, const QString& arquivoImpressora)
{
    if (LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), arquivoConfig, 0) == 1) {
        bool configurada = false;
        // Only errors from reading the printer file are caught, leaving configurada false; a
        // plat::Erro raised while reading arquivoConfig goes on to the caller.
        try {
            configurada = !LerConfigTexto(QStringLiteral("PORTA"), arquivoImpressora).trimmed().isEmpty();
        } catch (const plat::Erro&) {
        }
        return configurada ? QString()
                           : QStringLiteral("A impressora do caixa está no modo ESC/POS, mas não foi configurada: use "
                                            "\"Configurar impressora ESC/POS\" no quadro Caixa da aba Impressão das "
                                            "configurações e clique em \"Ativar\"!");
    }
    return LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), arquivoConfig).trimmed().isEmpty()
               ? QStringLiteral("O caminho da impressora do caixa não está definido!")
               : QString();
}

void AvisarImpressoraCaixa(const QString& arquivoConfig)
{
    const QString aviso = AvisoImpressoraCaixa(arquivoConfig, plat::CaminhoPrograma(QStringLiteral("CONF/IMP_CAIXA.xml")));
    if (!aviso.isEmpty())
        plat::MostrarMensagem(QStringLiteral("Atenção"), aviso, plat::Icone::Aviso);
}

}  // namespace caixa
