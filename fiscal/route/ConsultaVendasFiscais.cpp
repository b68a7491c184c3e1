/*
 * Builds and runs the two queries behind the fiscal utilities' lists, and maps a sale's type or
 * document to its status text, its cancellation right and the path of its stored XML.
 * SQLVendasFiscais composes the text with named parameters and ConsultarVendasFiscais binds the
 * same filter to it, so the two must agree on which optional conditions are present.
 * ConsultarVendasReimpressao composes, binds and reads in one function. Nothing is kept between
 * calls: the rows are copied into plain structs in the order the query gives them.
 */
#include "ConsultaVendasFiscais.h"

#include <TiposVenda.h>

#include <PastaPrograma.h>
#include <Sql.h>

namespace {

// Gives the SQL expression that turns the sale's type letter into a name. The letter is
// upper-cased first, so a stored 'm' is named like 'M'. The flag picks the list of names with or
// without PDV: the reprint list asks for it, the fiscal list does not.
QString colunaTipoVenda(bool comPDV)
{
    return tipovenda::SqlNome(QStringLiteral("upper(v.ven_024)"), comPDV ? tipovenda::kNomeados : tipovenda::kNomeadosSemPDV);
}

QString filtroTipoVenda(TTipoVendaFiltro t)
{
    switch (t) {
    case TTipoVendaFiltro::Mesa: return QStringLiteral(" and v.Ven_024 = 'M' ");
    case TTipoVendaFiltro::Delivery: return QStringLiteral(" and v.Ven_024 = 'D' ");
    case TTipoVendaFiltro::Balcao: return QStringLiteral(" and v.Ven_024 = 'B' ");
    case TTipoVendaFiltro::Comanda: return QStringLiteral(" and v.Ven_024 = 'C' ");
    case TTipoVendaFiltro::PDV: return QStringLiteral(" and v.Ven_024 = 'P' ");
    case TTipoVendaFiltro::Todos: break;
    }
    return QString();
}

}  // namespace

// An unlisted value, seNenhum included, gives an empty text, so a row whose state the query could
// not place shows nothing.
QString TextoStatusEnvio(int status)
{
    switch (status) {
    case seCancelada: return QStringLiteral("CANCELADA");
    case seNaoSeAplica: return QStringLiteral("NÃO SE APLICA");
    case seEnviada: return QStringLiteral("ENVIADA");
    case seNaoEnviada: return QStringLiteral("NÃO ENVIADA");
    case sePrazoVencido: return QStringLiteral("PRAZO VENCIDO");
    default: return QString();
    }
}

// The order of the CASE branches decides the status: sit_001 = 2 is tested first, so a cancelled
// NFC-e is 5 even if it was sent. An NFC-e outside contingency, or already sent, is 2; one still
// waiting is 3 at 23.5 hours and 4 at 24.5 hours. These numbers must match TStatusEnvioSefaz. The
// distinct is needed because a sale joined to several caixaitem rows of one register would
// otherwise be listed once for each.
QString SQLVendasFiscais(const TFiltroVendasFiscais& f)
{
    // The hours since issue are the database's, so every terminal agrees on the 24-hour limit.
    QString sql = QStringLiteral(R"(select distinct v.ven_001 as id_venda, v.emp_001 as id_empresa, v.ven_037 as emissao,
       v.numero_cupom as nro_cupom, v.ven_009 as valor, ((v.ven_034 is not null) or (v.sit_001 = 2)) as sat_cancelado,
       %1 as tipo_venda, cl.cli_002 as nome_cliente, v.ven_038 as chave_acesso, v.ven_034 as chave_cancelamento,
       v.ven_024, cx.id_situacao as situacao_caixa, v.tipofiscal,
       case when v.sit_001 = 2 then 5
            when v.tipofiscal = 'ECF' then 1
            when v.tipofiscal in ('SAT', 'MFE') or (v.tipofiscal = 'NFCE' and (not v.nfce_contingencia or v.nfce_contingencia_enviada)) then 2
            when v.tipofiscal = 'NFCE' and extract(epoch from (localtimestamp - v.ven_037)) / 3600 < 24.0 then 3
            when v.tipofiscal = 'NFCE' and extract(epoch from (localtimestamp - v.ven_037)) / 3600 > 24.0 then 4
            else 0 end as status_envio_sefaz,
       v.nfce_contingencia, v.nfce_contingencia_enviada
  from venda v
  join caixaitem ci on ci.id_venda = v.ven_001 and ci.id_empresa = v.emp_001
  join caixa cx on cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa
  left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001
 where v.Ven_038 is not null and Ven_037>=:data1 and Ven_037<=:data2 and v.emp_001=:id_empresa
)")
                      .arg(colunaTipoVenda(false));
    const QString cupom = f.cupom.trimmed();
    const QString cliente = f.cliente.trimmed();
    // The placeholder is added under the same trimmed test that ConsultarVendasFiscais uses to
    // bind the value; changing one test without the other would leave a parameter with no value or
    // a value with no parameter.
    if (!cupom.isEmpty())
        sql += QStringLiteral(" and v.numero_cupom = :cupom ");
    if (!cliente.isEmpty())
        sql += QStringLiteral(" and cl.cli_002 like :cliente ");
    // Emitidas is decided by the cancellation key, null or empty, while Canceladas is decided by
    // sit_001. Contingencia keeps the documents issued that way whether or not they were sent
    // since.
    switch (f.situacao) {
    case TSituacaoFiltro::Emitidas: sql += QStringLiteral(" and (v.Ven_034 is null or v.Ven_034='') "); break;
    case TSituacaoFiltro::Canceladas: sql += QStringLiteral(" and v.sit_001=2 "); break;
    case TSituacaoFiltro::Contingencia: sql += QStringLiteral(" and v.nfce_contingencia "); break;
    case TSituacaoFiltro::Todas: break;
    }
    sql += filtroTipoVenda(f.tipoVenda);
    // Each value adds a condition, so unlike the other filters this one has no "all" choice and a
    // list holds one kind of document at a time.
    switch (f.tipoFiscal) {
    case TTipoFiscalFiltro::SAT: sql += QStringLiteral(" and v.tipofiscal = 'SAT' "); break;
    case TTipoFiscalFiltro::NFCe: sql += QStringLiteral(" and v.tipofiscal = 'NFCE' "); break;
    case TTipoFiscalFiltro::ECF: sql += QStringLiteral(" and v.tipofiscal = 'ECF' "); break;
    case TTipoFiscalFiltro::MFE: sql += QStringLiteral(" and v.tipofiscal = 'MFE' "); break;
    }
    sql += QStringLiteral(" order by v.Ven_037 ");
    return sql;
}

QList<TVendaFiscal> ConsultarVendasFiscais(plat::Conexao& c, const TFiltroVendasFiscais& f)
{
    const QString cupom = f.cupom.trimmed();
    const QString cliente = f.cliente.trimmed();
    plat::Consulta q(&c);
    q.definirSQL(SQLVendasFiscais(f));
    q.parametro(QStringLiteral("data1"), QDateTime(f.data1, QTime(0, 0)));
    // The upper bound is midnight after the last day, so the whole of data2 is covered: for data2
    // = 10 March the parameter is 11 March 00:00.
    q.parametro(QStringLiteral("data2"), QDateTime(f.data2.addDays(1), QTime(0, 0)));
    q.parametro(QStringLiteral("id_empresa"), f.id_empresa);
    if (!cupom.isEmpty())
        q.parametro(QStringLiteral("cupom"), cupom.toLongLong());
    if (!cliente.isEmpty()) {
        // The typed text is matched as it is: its own "%" and "_" are no wildcards.
        QString literal = cliente;
        // The backslash is doubled first; done last, it would also double the ones just added
        // before "%" and "_". Typing 5%_a gives 5\%\_a, which is then wrapped in "%" on both sides
        // to match anywhere in the name.
        literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        q.parametro(QStringLiteral("cliente"), QLatin1Char('%') + literal + QLatin1Char('%'));
    }
    q.abrir();
    QList<TVendaFiscal> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TVendaFiscal v;
        v.id_venda = q.inteiro(QStringLiteral("id_venda"));
        v.id_empresa = q.inteiro(QStringLiteral("id_empresa"));
        v.emissao = q.valor(QStringLiteral("emissao")).toDateTime();
        v.nro_cupom = q.inteiro(QStringLiteral("nro_cupom"));
        v.valor = q.decimal(QStringLiteral("valor"));
        v.sat_cancelado = q.valor(QStringLiteral("sat_cancelado")).toBool();
        v.tipo_venda = q.texto(QStringLiteral("tipo_venda"));
        v.nome_cliente = q.texto(QStringLiteral("nome_cliente"));
        // Keys and the fiscal type are trimmed because they are compared and put into file names
        // later, where padding blanks would make a difference.
        v.chave_acesso = q.texto(QStringLiteral("chave_acesso")).trimmed();
        v.chave_cancelamento = q.texto(QStringLiteral("chave_cancelamento")).trimmed();
        v.ven_024 = q.texto(QStringLiteral("ven_024"));
        v.situacao_caixa = q.inteiro(QStringLiteral("situacao_caixa"));
        v.tipofiscal = q.texto(QStringLiteral("tipofiscal")).trimmed();
        v.status_envio_sefaz = q.inteiro(QStringLiteral("status_envio_sefaz"));
        v.nfce_contingencia = q.valor(QStringLiteral("nfce_contingencia")).toBool();
        v.nfce_contingencia_enviada = q.valor(QStringLiteral("nfce_contingencia_enviada")).toBool();
        r.append(v);
    }
    return r;
}

// The inner join with encerravenda leaves out a sale that has not been closed, and the closing
// also supplies the date, since these sales have no fiscal emission. The customer, seller and
// table are left joins, so a sale lacking one of them still appears. descricao_mesa_comanda is the
// table's description for 'M', "COMANDA " plus ven_026 for 'C', and empty for the other types.
QList<TVendaReimpressao> ConsultarVendasReimpressao(plat::Conexao& c, int id_caixa, int id_empresa,
                                                    TSituacaoReimpressao situacao, TTipoVendaFiltro tipoVenda)
{
    QString sql = QStringLiteral(R"(select distinct v.ven_001 as id_venda, v.emp_001 as id_empresa, ev.enc_002 as emissao,
       v.numero_cupom, v.ven_009 as valor, (v.sit_001 = 2) as venda_cancelada, %1 as tipo_venda,
       cl.cli_002 as nome_cliente, v.ven_024, u.usu_002, cx.id_situacao as situacao_caixa, v.tipofiscal,
       cast(case upper(v.ven_024) when 'M' then m.mes_002 when 'C' then 'COMANDA ' || v.ven_026 else '' end as varchar(40))
         as descricao_mesa_comanda
  from venda v
  join caixaitem ci on ci.id_venda = v.ven_001 and ci.id_empresa = v.emp_001
  join caixa cx on cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa
  join encerravenda ev on ev.ven_001 = v.ven_001 and ev.emp_001 = v.emp_001
  left join usuarios u on u.usu_001 = v.id_vendedor
  left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001
  left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025
 where (v.Ven_038 is null or v.Ven_038='') and cx.id_caixa= :id_caixa and cx.id_empresa=:id_empresa
)")
                      .arg(colunaTipoVenda(true));
    // Here both choices look at sit_001, 1 or 2; Todas adds no condition and so also lists a sale
    // in another state.
    switch (situacao) {
    case TSituacaoReimpressao::Emitidas: sql += QStringLiteral(" and v.sit_001=1 "); break;
    case TSituacaoReimpressao::Canceladas: sql += QStringLiteral(" and v.sit_001=2 "); break;
    case TSituacaoReimpressao::Todas: break;
    }
    sql += filtroTipoVenda(tipoVenda);
    sql += QStringLiteral(" order by v.ven_001 ");
    plat::Consulta q(&c);
    q.definirSQL(sql);
    q.parametro(QStringLiteral("id_caixa"), id_caixa);
    q.parametro(QStringLiteral("id_empresa"), id_empresa);
    q.abrir();
    QList<TVendaReimpressao> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TVendaReimpressao v;
        v.id_venda = q.inteiro(QStringLiteral("id_venda"));
        v.id_empresa = q.inteiro(QStringLiteral("id_empresa"));
        v.emissao = q.valor(QStringLiteral("emissao")).toDateTime();
        v.numero_cupom = q.inteiro(QStringLiteral("numero_cupom"));
        v.valor = q.decimal(QStringLiteral("valor"));
        v.venda_cancelada = q.valor(QStringLiteral("venda_cancelada")).toBool();
        v.tipo_venda = q.texto(QStringLiteral("tipo_venda"));
        v.nome_cliente = q.texto(QStringLiteral("nome_cliente"));
        v.ven_024 = q.texto(QStringLiteral("ven_024"));
        v.usu_002 = q.texto(QStringLiteral("usu_002"));
        v.situacao_caixa = q.inteiro(QStringLiteral("situacao_caixa"));
        v.tipofiscal = q.texto(QStringLiteral("tipofiscal")).trimmed();
        v.descricao_mesa_comanda = q.texto(QStringLiteral("descricao_mesa_comanda"));
        r.append(v);
    }
    return r;
}

// Tables and tabs share one right. The letter is trimmed and upper-cased, so " d" asks for the
// delivery right.
QString PermissaoCancelamento(const QString& tipo_venda)
{
    const QString t = tipo_venda.trimmed().toUpper();
    if (t == QLatin1String("M") || t == QLatin1String("C"))
        return QStringLiteral("b_cancelamento_mesa");
    if (t == QLatin1String("D"))
        return QStringLiteral("b_cancelamento_delivery");
    if (t == QLatin1String("P"))
        return QStringLiteral("b_cancelamento_pdv");
    if (t == QLatin1String("B"))
        return QStringLiteral("b_cancelamento_balcao");
    return QString();
}

// The month is padded to two digits: an "SAT" sale of 5 March 2024 gives
// CFeVenda/2024/03/CFe<key>.xml. The type is compared exactly, so anything other than "MFE" in
// capitals goes to the CFeVenda branch. The key is expected without its "CFe" prefix, which is
// added here.
QString ArquivoCFe(const QString& tipofiscal, const QDate& emissao, const QString& chave)
{
    const QString base = tipofiscal == QLatin1String("MFE") ? QStringLiteral("MFE/MFEVenda/") : QStringLiteral("CFeVenda/");
    return plat::PastaPrograma() + base + QStringLiteral("%1/%2/CFe").arg(emissao.year()).arg(emissao.month(), 2, 10, QLatin1Char('0'))
           + chave + QStringLiteral(".xml");
}
