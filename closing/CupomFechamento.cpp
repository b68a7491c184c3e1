// The closing receipt of the sale closing screen: on the POS printer of the role CAIXA in the tag
// markup, or through the graphic template on the printer named by CAMIMPCAIXA.
#include "frmControleMesaFechamento.h"

#include "BandasCupom.h"
#include "CupomNaoFiscal.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmMenu.h"
#include "frmPDVFechamento.h"

#include <Mensagens.h>

#include <QCheckBox>
#include <Relatorio.h>
#include <RelatorioImpressora.h>

using plat::Decimal;
using plat::TAlinhamento;
using plat::TBanda;
using plat::TCelula;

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

QString sqlFracionados()
{
    return QStringLiteral(
               "select vi.ite_001 as nro_item, vi.ite_002 as qtdevenda, vi.ite_003 as vlrvenda, "
               "  left(trim(m.mat_003 || case when vi.b_venda_tamanho then ' (' || coalesce(%1, '') || ')' else '' end), 100) "
               "    as descricao_item, vi.ite_005 as valor_total, vi.item_fracionado, "
               "  case when round(vi.ite_002, 3) = round(1.0 / 2, 3) then '1/2' "
               "  when round(vi.ite_002, 3) = round(1.0 / 3, 3) then '1/3' "
               "  when round(vi.ite_002, 3) = round(1.0 / 4, 3) then '1/4' end as qtd_fracao "
               "from vendaitem vi join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001 "
               "left join desc_tamanho_material dt on dt.id_empresa = vi.emp_001 "
               "where vi.ven_001 = :id_venda and vi.emp_001 = :id_empresa and vi.item_fracionado > 0 "
               "  and vi.sit_001 not in (0, 1, 2, 3) order by vi.ite_001")
        .arg(kTamanho);
}

const QString kSqlOpcionais = QStringLiteral(
    "select vi.ite_001 as id_vendaitem, o.descricao, o.valor * vi.ite_002 as valor "
    "from vendaitemopcional vio "
    "join opcional o on o.id_opcional = vio.id_opcional and o.id_empresa = vio.id_empresa "
    "join vendaitem vi on vi.ven_001 = vio.id_venda and vi.ite_001 = vio.id_vendaitem and vi.emp_001 = vio.id_empresa "
    "where vio.id_venda = :id_venda and vio.id_empresa = :id_empresa and coalesce(vi.item_fracionado, 0) = 0 "
    "  and vi.sit_001 not in (0, 1, 2, 3) order by 1, o.id_opcional");

const QString kSqlOpcionaisFracionados = QStringLiteral(
    "select (select max(v2.ite_001) from vendaitem v2 where v2.ven_001 = vi.ven_001 and v2.emp_001 = vi.emp_001 "
    "          and v2.item_fracionado = vi.item_fracionado and v2.sit_001 not in (0, 1, 2, 3)) as id_vendaitem, "
    "  o.descricao, sum(o.valor * vi.ite_002) as valor "
    "from vendaitemopcional vio "
    "join opcional o on o.id_opcional = vio.id_opcional and o.id_empresa = vio.id_empresa "
    "join vendaitem vi on vi.ven_001 = vio.id_venda and vi.ite_001 = vio.id_vendaitem and vi.emp_001 = vio.id_empresa "
    "where vio.id_venda = :id_venda and vio.id_empresa = :id_empresa and vi.item_fracionado > 0 "
    "  and vi.sit_001 not in (0, 1, 2, 3) group by 1, o.descricao, o.id_opcional order by 1, o.id_opcional");

const QStringList kCamposOpcionais = {QStringLiteral("id_vendaitem"), QStringLiteral("descricao"), QStringLiteral("valor")};

TConjuntoMemoria lerOpcionais(const QString& sql, int id_venda)
{
    plat::Consulta q;
    q.definirSQL(sql);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    TConjuntoMemoria r(kCamposOpcionais);
    for (q.primeiro(); !q.fim(); q.proximo()) {
        const Decimal valor = q.decimal(QStringLiteral("valor"));
        r.adicionar({q.inteiro(QStringLiteral("id_vendaitem")),
                     TfrmPDVFechamento::TextoOpcional(q.texto(QStringLiteral("descricao")), valor), QVariant::fromValue(valor)});
    }
    return r;
}

// What one receipt prints, opened for the sale as it is now.
struct TDadosCupom {
    plat::Consulta itens, fracionados, creceber, cliente;
    TConjuntoMemoria opcionais{kCamposOpcionais}, opcionaisFracionados{kCamposOpcionais};
    TConjuntoMemoria cabecalho{QStringList()};
    ::TParcelasPagamento parcelas;
    std::unique_ptr<TConjuntoConsulta> dsItens, dsFracionados, dsCreceber, dsCliente;
    std::unique_ptr<TConjuntoDetalhe> dsOpcionais, dsOpcionaisFracionados;
};

}  // namespace

static void abrirDadosCupom(TDadosCupom& d, const TfrmControleMesaFechamento& f)
{
    const TVendaMesa& v = f.cdsVendaMesa;
    const int taxa = f.b_taxa_adicional && !f.ckNaoCobrarTaxa->isChecked() ? 1 : 0;
    d.opcionais = lerOpcionais(kSqlOpcionais, v.id_venda);
    d.opcionaisFracionados = lerOpcionais(kSqlOpcionaisFracionados, v.id_venda);
    d.itens.definirSQL(sqlItens());
    d.itens.parametro(QStringLiteral("agrupar"), f.agrupa_itens_cupom);
    d.itens.parametro(QStringLiteral("abertura"), v.data_abertura);
    d.itens.parametro(QStringLiteral("flag_taxa_10"), taxa);
    d.fracionados.definirSQL(sqlFracionados());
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
    d.cliente.definirSQL(QStringLiteral(
        "select cli_002 as nome, trim(coalesce(cep_004, '') || ' ' || coalesce(cli_008, '')) as endereco, cep_003 as bairro, "
        "cidade_desc, cli_012 as telefone1, cli_004 as cpf from clientes where cli_001 = :cli and emp_001 = :id_empresa"));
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
    QStringList campos = {QStringLiteral("id_venda"), QStringLiteral("nro_venda"), QStringLiteral("tipo_venda"), QStringLiteral("descricao_mesa"), QStringLiteral("data_abertura"), QStringLiteral("data_atual"), QStringLiteral("numero_cupom"), QStringLiteral("nome_cliente"), QStringLiteral("nome_vendedor"), QStringLiteral("usu_002"), QStringLiteral("nro_itens"), QStringLiteral("nro_pessoas"), QStringLiteral("total_itens"), QStringLiteral("valor_venda"), QStringLiteral("valor_desconto_itens"), QStringLiteral("desconto"), QStringLiteral("valor_tx"), QStringLiteral("total_couvert"), QStringLiteral("valor_total_venda"), QStringLiteral("valor_pessoa"), QStringLiteral("valor_troco")};
    d.cabecalho = TConjuntoMemoria(campos);
    d.cabecalho.adicionar({v.id_venda, v.nro_venda, v.tipo_venda, v.descricao_mesa, v.data_abertura, v.data_atual, v.numero_cupom, v.nome_cliente, v.nome_vendedor, v.usu_002, v.nro_itens, v.nro_pessoas, dec(v.valor_venda), dec(v.valor_venda), dec(v.valor_desconto_itens), dec(v.desconto), dec(v.valor_tx), dec(v.total_couvert), dec(v.valor_total_venda), dec(v.valor_pessoa_total), dec(v.valor_troco)});
    for (const fechamento::TParcelaPagamento& p : f.cdsParcelasPagamentos->linhas())
        d.parcelas.linhas.append(p);
}

plat::TRelatorio TfrmControleMesaFechamento::RelatorioCupom()
{
    TDadosCupom d;
    abrirDadosCupom(d, *this);
    const TVendaMesa& v = cdsVendaMesa;
    auto moeda = [](const Decimal& x) { return x.paraTextoBrasil(2); };
    auto linha = [](const QString& t, TAlinhamento a = TAlinhamento::Esquerda) { return TBanda{TCelula(t, 0, a)}; };

    plat::TRelatorio r;
    r.nome = QStringLiteral("CUPOM PARA SIMPLES CONFERENCIA");
    r.pagina = plat::TPaginaRelatorio::Bobina(80);
    r.tamanhoFonte = 8;
    r.variaveis.insert(QStringLiteral("sMensagemTxServico"), sMensagemTxServico);
    r.variaveis.insert(QStringLiteral("sMensagemCouvert"), sMensagemCouvert);

    QString fantasia, numero, rua, bairro, telefone;
    if (frmMenu && frmMenu->qrEmpresa && frmMenu->qrEmpresa->ativa() && !frmMenu->qrEmpresa->vazia()) {
        plat::Consulta& e = *frmMenu->qrEmpresa;
        e.primeiro();
        fantasia = e.texto(QStringLiteral("emp_003"));
        numero = e.texto(QStringLiteral("emp_007"));
        rua = e.texto(QStringLiteral("cep_004"));
        bairro = e.texto(QStringLiteral("cep_003"));
        telefone = e.texto(QStringLiteral("emp_013"));
    }
    r.titulo << linha(QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA *** "), TAlinhamento::Centro).comNegrito()
             << linha(QStringLiteral("*** NAO E DOCUMENTO FISCAL ***"), TAlinhamento::Centro).comNegrito()
             << linha((fantasia + QLatin1Char(' ') + numero).trimmed()) << linha(rua) << linha(bairro)
             << linha(QStringLiteral("Fone.: ") + telefone) << linha(v.descricao_mesa).comNegrito()
             << linha(QStringLiteral("Abertura: ") + v.data_abertura.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
             << linha(QStringLiteral("Fechamento: ") + v.data_atual.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    AdicionarClienteCupom(r, *d.dsCliente);
    r.cabecalhoColunas << TBanda{TCelula(QStringLiteral("Descrição")), TCelula(QStringLiteral("Valor"), 14, TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Qtde."), 12, TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Total"), 14, TAlinhamento::Direita)}
                              .comNegrito()
                              .comLinhaAbaixo();
    r.detalhe << TBanda{TCelula(plat::Campo(QStringLiteral("descricao"))),
                        TCelula(plat::Campo(QStringLiteral("valor")), 14, TAlinhamento::Direita),
                        TCelula(plat::Campo(QStringLiteral("qtde")), 12, TAlinhamento::Direita),
                        TCelula(plat::Campo(QStringLiteral("total")), 14, TAlinhamento::Direita)};
    PrepararGruposItens(r, QStringLiteral("- - - - - - - - - - - - - - Item Fracionado - - - - - - - - - - - - - -"));
    AdicionarItensCupom(r, *d.dsItens, *d.dsOpcionais, false);
    AdicionarItensCupom(r, *d.dsFracionados, *d.dsOpcionaisFracionados, true);

    auto valorLinha = [](const QString& rotulo, const QString& x) {
        return TBanda{TCelula(rotulo), TCelula(x, 24, TAlinhamento::Direita)};
    };
    r.resumo << TBanda::Linha() << valorLinha(QStringLiteral("Sub Total:"), moeda(v.valor_venda))
             << valorLinha(QStringLiteral("Desconto nos itens:"), moeda(v.valor_desconto_itens))
             << valorLinha(QStringLiteral("Desconto (-):"), moeda(v.desconto))
             << valorLinha(QStringLiteral("Taxa de Serviço (+):"), moeda(v.valor_tx + v.total_couvert))
             << valorLinha(plat::Campo(QStringLiteral("sMensagemCouvert")), moeda(v.total_couvert))
             << valorLinha(QStringLiteral("Total:"), moeda(v.valor_total_venda)).comNegrito().comFonte(11)
             << valorLinha(QStringLiteral("Qtde. de itens:"), QString::number(v.nro_itens))
             << valorLinha(QStringLiteral("Qtde. de Pessoas:"), QString::number(v.nro_pessoas))
             << valorLinha(QStringLiteral("Total por pessoa:"), moeda(v.valor_pessoa_total))
             << valorLinha(QStringLiteral("Garcom:"), v.usu_002);
    for (const fechamento::TParcelaPagamento& p : cdsParcelasPagamentos->linhas())
        r.resumo << valorLinha(p.desc_formapag, moeda(p.valor));
    r.resumo << valorLinha(QStringLiteral("Troco"), moeda(v.valor_troco));
    AdicionarReceberCupom(r, *d.dsCreceber);
    r.rodapePagina << linha(plat::Campo(QStringLiteral("sMensagemTxServico")), TAlinhamento::Centro).comNegrito()
                   << linha(QStringLiteral("Sistema desenvolvido por ") + SoftwareHouse::Nome, TAlinhamento::Centro);
    return r;
}

void TfrmControleMesaFechamento::ImprimeCupom(int numero_vias)
{
    bool suprimir = false, pre_visualizar = false;
    RetornaValorSQLLogico(suprimir, QStringLiteral("select coalesce(b_suprimir_cabecalhorodape, false) from empresas where emp_001=:emp"),
                          QString(), false, {Projeto.iEmp});
    RetornaValorSQLLogico(pre_visualizar,
                          QStringLiteral("select coalesce(b_pre_visualizacao_cupom, false) from empresas where emp_001=:emp"),
                          QString(), false, {Projeto.iEmp});
    cdsVendaMesaCalcFields();
    if (impressora_modo_pos) {
        if (!frmMenu)
            throw plat::Erro(QStringLiteral("A janela principal não está aberta."));
        TDadosCupom d;
        abrirDadosCupom(d, *this);
        frmMenu->ImprimeCupomPOS(d.cabecalho, d.dsCliente.get(), *d.dsItens, *d.dsOpcionais, *d.dsFracionados,
                                 *d.dsOpcionaisFracionados, d.parcelas, d.dsCreceber.get(), 1, sMensagemCouvert,
                                 sMensagemTxServico, QString(), suprimir, QString(), QStringLiteral("CAIXA"), numero_vias,
                                 false, pre_visualizar, true);
        return;
    }
    if (numero_vias < 1)
        return;
    const plat::TRelatorio r = RelatorioCupom();
    // The sale is closed by now: a printer that fails is told, and the closing goes on.
    try {
        if (aoImprimirRelatorio)
            aoImprimirRelatorio(r, sCamImpCaixa, numero_vias);
        else
            plat::ImprimirRelatorio(r, sCamImpCaixa, numero_vias);
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Erro ao imprimir o cupom! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
    }
}

}  // namespace fechamento
