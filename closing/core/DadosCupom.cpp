/*
 * Fills one TDadosCupom with everything a closing receipt prints. The items are built from lines
 * the caller already read, while receivables and customer come from two queries opened here; after
 * that the dataset wrappers are attached to those members. Last, the sale in memory becomes a
 * one-record header and its payment lines are added. The wrappers refer to members of the same
 * struct, so it has to stay in place while they are in use.
 */
#include "DadosCupom.h"

#include "Projeto.h"

using plat::Decimal;

namespace fechamento {

void AbrirDadosCupom(TDadosCupom& d, const TVendaMesa& v, const QList<venda::TItemVenda>& itens,
                     const QList<TParcelaPagamento>& linhas, const TOpcoesDadosCupom& opcoes)
{
    d.itens = ItensCupomFechamento(itens, opcoes.agrupar, opcoes.taxa, opcoes.delivery, v.data_abertura);
    // Installments falling due on the same day are ordered by id_creceber, so they come out in the
    // same order at each printing.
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
    // A sale without a customer binds 0 instead of null, so the query still opens with an ordinary
    // integer.
    d.cliente.parametro(QStringLiteral("cli"), v.cli_001.isNull() ? 0 : v.cli_001.toInt());
    d.cliente.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    d.cliente.abrir();

    // The wrappers come after the items are built and both queries are open, since they are made
    // over those very members.
    d.dsItens = &d.itens.itens;
    d.dsFracionados = &d.itens.fracionados;
    d.dsCreceber = std::make_unique<TConjuntoConsulta>(d.creceber);
    d.dsCliente = std::make_unique<TConjuntoConsulta>(d.cliente);
    // Ties add-ons to items through id_vendaitem and nro_item: the item numbered 3 goes with the
    // add-ons whose id_vendaitem is 3. Split items get the same pairing below.
    d.dsOpcionais = std::make_unique<TConjuntoDetalhe>(d.itens.opcionais, d.itens.itens,
                                                       QStringList{QStringLiteral("id_vendaitem")},
                                                       QStringList{QStringLiteral("nro_item")});
    d.dsOpcionaisFracionados = std::make_unique<TConjuntoDetalhe>(
        d.itens.opcionaisFracionados, d.itens.fracionados, QStringList{QStringLiteral("id_vendaitem")},
        QStringList{QStringLiteral("nro_item")});

    auto dec = [](const Decimal& x) { return QVariant::fromValue(x); };
    QStringList campos = {QStringLiteral("id_venda"), QStringLiteral("nro_venda"), QStringLiteral("tipo_venda"),
                          QStringLiteral("descricao_mesa"), QStringLiteral("data_abertura"), QStringLiteral("data_atual"),
                          QStringLiteral("numero_cupom"), QStringLiteral("nome_cliente"), QStringLiteral("nome_vendedor"),
                          QStringLiteral("usu_002"), QStringLiteral("nro_itens"), QStringLiteral("nro_pessoas"),
                          QStringLiteral("total_itens"), QStringLiteral("valor_venda"), QStringLiteral("valor_desconto_itens"),
                          QStringLiteral("desconto"), QStringLiteral("valor_tx"), QStringLiteral("total_couvert"),
                          QStringLiteral("valor_total_venda"), QStringLiteral("valor_pessoa"), QStringLiteral("valor_troco")};
    // Names and values pair up by position alone, 21 of each, so a field added to or moved in one
    // list needs the same change in the other.
    QVariantList valores = {v.id_venda, v.nro_venda, v.tipo_venda, v.descricao_mesa, v.data_abertura, v.data_atual,
                            v.numero_cupom, v.nome_cliente, v.nome_vendedor, v.usu_002, v.nro_itens, v.nro_pessoas,
                            dec(v.valor_venda), dec(v.valor_venda), dec(v.valor_desconto_itens), dec(v.desconto),
                            dec(v.valor_tx), dec(v.total_couvert), dec(v.valor_total_venda), dec(v.valor_pessoa_total),
                            dec(v.valor_troco)};
    // Extra fields go to the end of both lists, which keeps the pairing intact.
    for (const auto& [campo, valor] : opcoes.cabecalhoExtra) {
        campos << campo;
        valores << valor;
    }
    d.cabecalho = TConjuntoMemoria(campos);
    d.cabecalho.adicionar(valores);
    // Lines are appended, not replaced: filling the same struct twice would list each payment
    // twice.
    for (const fechamento::TParcelaPagamento& p : linhas)
        d.parcelas.linhas.append(p);
}

}  // namespace fechamento
