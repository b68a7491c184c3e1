#include "DadosCupom.h"

#include "Projeto.h"

using plat::Decimal;

namespace fechamento {

namespace {

const QString kTamanho = QStringLiteral(
    "case vi.tamanho when 'P' then dt.tamanho_p when 'M' then dt.tamanho_m when 'G' then dt.tamanho_g "
    "when 'GG' then dt.tamanho_gg when 'E' then dt.tamanho_extra else '' end");

// Whole items; with the grouping switch the plain ones merge per product, size, price, note, status and
// discount (an item with add-ons stays alone), listed first.
QString sqlItens()
{
    return QStringLiteral(
               "with base as (select vi.ite_001 as nro_item, vi.ite_002 as qtdevenda, vi.ite_003 as vlrvenda, "
               "  left(trim(m.mat_003 || case when vi.b_venda_tamanho then ' (' || coalesce(%1, '') || ')' else '' end), 100) "
               "    as descricao_item, m.mat_003 as descricao_item_sem_tamanho, coalesce(%1, '') as desc_tamanho, "
               "  vi.ite_006 as observacao, vi.data_hora_lancamento, fn_situacoes(vi.sit_001) as status, "
               "  coalesce(vi.desconto, 0) as desconto, vi.ite_002 * vi.ite_003 * coalesce(vi.desconto, 0) * 0.01 as valor_desconto, "
               "  vi.ite_005 as valor_total, vi.ite_005 * 0.1 * :flag_taxa_10 as valor_taxa10, "
               "  vi.ite_005 + vi.ite_005 * 0.1 * :flag_taxa_10 as valor_total_taxa10, "
               "  row_number() over (order by vi.ite_001) as ordem_item, vi.mat_001 as id_material, m.mat_004 as id_material1, "
               "  vi.item_fracionado, not :agrupar or coalesce(vi.acrescimo, 0) > 0 as sozinho "
               "  from vendaitem vi join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001 "
               "  left join desc_tamanho_material dt on dt.id_empresa = vi.emp_001 "
               "  where vi.ven_001 = :id_venda and vi.emp_001 = :id_empresa and coalesce(vi.item_fracionado, 0) = 0 "
               "    and vi.sit_001 not in (0, 1, 2, 3)) "
               "select nro_item, qtdevenda, vlrvenda, descricao_item, descricao_item_sem_tamanho, desc_tamanho, observacao, "
               "  data_hora_lancamento, status, desconto, valor_desconto, valor_total, valor_taxa10, valor_total_taxa10, "
               "  ordem_item, id_material, id_material1, item_fracionado from base where sozinho "
               "union all "
               "select -id_material, sum(qtdevenda), vlrvenda, descricao_item, descricao_item_sem_tamanho, desc_tamanho, "
               "  observacao, cast(:abertura as timestamp), status, desconto, sum(valor_desconto), sum(valor_total), "
               "  sum(valor_taxa10), sum(valor_total_taxa10), 999, id_material, id_material1, null "
               "from base where not sozinho "
               "group by id_material, id_material1, descricao_item, descricao_item_sem_tamanho, desc_tamanho, vlrvenda, "
               "  observacao, status, desconto "
               "order by 1")
        .arg(kTamanho);
}

// The parts of split items; with :notas a part's note follows its description.
QString sqlFracionados()
{
    return QStringLiteral(
               "select vi.ite_001 as nro_item, vi.ite_002 as qtdevenda, vi.ite_003 as vlrvenda, "
               "  left(trim(m.mat_003 || case when vi.b_venda_tamanho then ' (' || coalesce(%1, '') || ')' else '' end), 100) "
               "    || case when :notas and trim(coalesce(vi.ite_006, '')) <> '' then ' (OBS.: ' || trim(vi.ite_006) || ')' "
               "       else '' end as descricao_item, vi.ite_005 as valor_total, vi.item_fracionado, "
               "  case when round(vi.ite_002, 3) = round(1.0 / 2, 3) then '1/2' "
               "  when round(vi.ite_002, 3) = round(1.0 / 3, 3) then '1/3' "
               "  when round(vi.ite_002, 3) = round(1.0 / 4, 3) then '1/4' end as qtd_fracao "
               "from vendaitem vi join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001 "
               "left join desc_tamanho_material dt on dt.id_empresa = vi.emp_001 "
               "where vi.ven_001 = :id_venda and vi.emp_001 = :id_empresa and vi.item_fracionado > 0 "
               "  and vi.sit_001 not in (0, 1, 2, 3) order by vi.ite_001")
        .arg(kTamanho);
}

// The add-ons of whole items; with :notas each item's note comes first, as a line of its own.
const QString kSqlOpcionais = QStringLiteral(
    "select id_vendaitem, descricao, valor, nota from ("
    " select vi.ite_001 as id_vendaitem, 0 as ordem, 0 as id_opcional, 'Obs: ' || trim(vi.ite_006) as descricao, "
    "  0 as valor, true as nota "
    " from vendaitem vi where vi.ven_001 = :id_venda and vi.emp_001 = :id_empresa and :notas "
    "  and coalesce(vi.item_fracionado, 0) = 0 and vi.sit_001 not in (0, 1, 2, 3) and trim(coalesce(vi.ite_006, '')) <> '' "
    " union all "
    " select vi.ite_001, 1, o.id_opcional, o.descricao, o.valor * vi.ite_002, false "
    " from vendaitemopcional vio "
    " join opcional o on o.id_opcional = vio.id_opcional and o.id_empresa = vio.id_empresa "
    " join vendaitem vi on vi.ven_001 = vio.id_venda and vi.ite_001 = vio.id_vendaitem and vi.emp_001 = vio.id_empresa "
    " where vio.id_venda = :id_venda and vio.id_empresa = :id_empresa and coalesce(vi.item_fracionado, 0) = 0 "
    "  and vi.sit_001 not in (0, 1, 2, 3)) x "
    "order by id_vendaitem, ordem, id_opcional");

const QString kSqlOpcionaisFracionados = QStringLiteral(
    "select (select max(v2.ite_001) from vendaitem v2 where v2.ven_001 = vi.ven_001 and v2.emp_001 = vi.emp_001 "
    "          and v2.item_fracionado = vi.item_fracionado and v2.sit_001 not in (0, 1, 2, 3)) as id_vendaitem, "
    "  o.descricao, sum(o.valor * vi.ite_002) as valor, false as nota "
    "from vendaitemopcional vio "
    "join opcional o on o.id_opcional = vio.id_opcional and o.id_empresa = vio.id_empresa "
    "join vendaitem vi on vi.ven_001 = vio.id_venda and vi.ite_001 = vio.id_vendaitem and vi.emp_001 = vio.id_empresa "
    "where vio.id_venda = :id_venda and vio.id_empresa = :id_empresa and vi.item_fracionado > 0 "
    "  and vi.sit_001 not in (0, 1, 2, 3) group by 1, o.descricao, o.id_opcional order by 1, o.id_opcional");

const QStringList kCamposOpcionais = {QStringLiteral("id_vendaitem"), QStringLiteral("descricao"), QStringLiteral("valor")};

TConjuntoMemoria lerOpcionais(const QString& sql, int id_venda, bool notas)
{
    plat::Consulta q;
    q.definirSQL(sql);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    if (sql.contains(QLatin1String(":notas")))
        q.parametro(QStringLiteral("notas"), notas);
    q.abrir();
    TConjuntoMemoria r(kCamposOpcionais);
    for (q.primeiro(); !q.fim(); q.proximo()) {
        const Decimal valor = q.decimal(QStringLiteral("valor"));
        const QString descricao = q.texto(QStringLiteral("descricao"));
        r.adicionar({q.inteiro(QStringLiteral("id_vendaitem")),
                     q.logico(QStringLiteral("nota")) ? descricao : TextoOpcionalCupom(descricao, valor),
                     QVariant::fromValue(valor)});
    }
    return r;
}

}  // namespace

void AbrirDadosCupom(TDadosCupom& d, const TVendaMesa& v, const QList<TParcelaPagamento>& linhas,
                     const TOpcoesDadosCupom& opcoes)
{
    d.opcionais = lerOpcionais(kSqlOpcionais, v.id_venda, opcoes.delivery);
    d.opcionaisFracionados = lerOpcionais(kSqlOpcionaisFracionados, v.id_venda, false);
    d.itens.definirSQL(sqlItens());
    d.itens.parametro(QStringLiteral("agrupar"), opcoes.agrupar);
    d.itens.parametro(QStringLiteral("abertura"), v.data_abertura);
    d.itens.parametro(QStringLiteral("flag_taxa_10"), opcoes.taxa ? 1 : 0);
    d.fracionados.definirSQL(sqlFracionados());
    d.fracionados.parametro(QStringLiteral("notas"), opcoes.delivery);
    for (plat::Consulta* q : {&d.itens, &d.fracionados}) {
        q->parametro(QStringLiteral("id_venda"), v.id_venda);
        q->parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
        q->abrir();
    }
    d.creceber.definirSQL(QStringLiteral("select documento, data_vencimento, valor from creceber where id_venda = :id_venda "
                                         "and id_empresa = :id_empresa order by data_vencimento, id_creceber"));
    d.creceber.parametro(QStringLiteral("id_venda"), v.id_venda);
    d.creceber.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    d.creceber.abrir();
    // A delivery goes to the door: the street alone, its number, complement, landmark and every telephone.
    d.cliente.definirSQL(
        opcoes.delivery
            ? QStringLiteral("select cli_002 as nome, cep_004 as endereco, cep_003 as bairro, cidade_desc, cli_012 as telefone1, "
                             "cli_004 as cpf, cli_008 as endereco_numero, cli_009 as endereco_complemento, "
                             "cli_007 as endereco_referencia, cli_013 as telefone2, celular1 "
                             "from clientes where cli_001 = :cli and emp_001 = :id_empresa")
            : QStringLiteral("select cli_002 as nome, trim(coalesce(cep_004, '') || ' ' || coalesce(cli_008, '')) as endereco, "
                             "cep_003 as bairro, cidade_desc, cli_012 as telefone1, cli_004 as cpf from clientes "
                             "where cli_001 = :cli and emp_001 = :id_empresa"));
    d.cliente.parametro(QStringLiteral("cli"), v.cli_001.isNull() ? 0 : v.cli_001.toInt());
    d.cliente.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    d.cliente.abrir();

    d.dsItens = std::make_unique<TConjuntoConsulta>(d.itens);
    d.dsFracionados = std::make_unique<TConjuntoConsulta>(d.fracionados);
    d.dsCreceber = std::make_unique<TConjuntoConsulta>(d.creceber);
    d.dsCliente = std::make_unique<TConjuntoConsulta>(d.cliente);
    d.dsOpcionais = std::make_unique<TConjuntoDetalhe>(d.opcionais, *d.dsItens, QStringList{QStringLiteral("id_vendaitem")},
                                                       QStringList{QStringLiteral("nro_item")});
    d.dsOpcionaisFracionados = std::make_unique<TConjuntoDetalhe>(
        d.opcionaisFracionados, *d.dsFracionados, QStringList{QStringLiteral("id_vendaitem")},
        QStringList{QStringLiteral("nro_item")});

    auto dec = [](const Decimal& x) { return QVariant::fromValue(x); };
    QStringList campos = {QStringLiteral("id_venda"), QStringLiteral("nro_venda"), QStringLiteral("tipo_venda"),
                          QStringLiteral("descricao_mesa"), QStringLiteral("data_abertura"), QStringLiteral("data_atual"),
                          QStringLiteral("numero_cupom"), QStringLiteral("nome_cliente"), QStringLiteral("nome_vendedor"),
                          QStringLiteral("usu_002"), QStringLiteral("nro_itens"), QStringLiteral("nro_pessoas"),
                          QStringLiteral("total_itens"), QStringLiteral("valor_venda"), QStringLiteral("valor_desconto_itens"),
                          QStringLiteral("desconto"), QStringLiteral("valor_tx"), QStringLiteral("total_couvert"),
                          QStringLiteral("valor_total_venda"), QStringLiteral("valor_pessoa"), QStringLiteral("valor_troco")};
    QVariantList valores = {v.id_venda, v.nro_venda, v.tipo_venda, v.descricao_mesa, v.data_abertura, v.data_atual,
                            v.numero_cupom, v.nome_cliente, v.nome_vendedor, v.usu_002, v.nro_itens, v.nro_pessoas,
                            dec(v.valor_venda), dec(v.valor_venda), dec(v.valor_desconto_itens), dec(v.desconto),
                            dec(v.valor_tx), dec(v.total_couvert), dec(v.valor_total_venda), dec(v.valor_pessoa_total),
                            dec(v.valor_troco)};
    for (const auto& [campo, valor] : opcoes.cabecalhoExtra) {
        campos << campo;
        valores << valor;
    }
    d.cabecalho = TConjuntoMemoria(campos);
    d.cabecalho.adicionar(valores);
    for (const fechamento::TParcelaPagamento& p : linhas)
        d.parcelas.linhas.append(p);
}

}  // namespace fechamento
