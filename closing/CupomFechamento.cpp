// The closing receipt of the sale closing screen: on the POS printer of the role CAIXA in the tag
// markup, or through the graphic template on the printer named by CAMIMPCAIXA.
#include "frmControleMesaFechamento.h"

#include "BandasCupom.h"
#include "CupomNaoFiscal.h"
#include "DadosCupom.h"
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

// Both output paths take their options from here, so the POS text and the graphic report start
// from the same choices.
static TOpcoesDadosCupom opcoesCupom(const TfrmControleMesaFechamento& f)
{
    TOpcoesDadosCupom o;
    o.agrupar = f.agrupa_itens_cupom;
    // The charge option is on only when the flag is set and the box is unchecked: flag true with
    // the box checked gives false, and a false flag gives false whatever the box says.
    o.taxa = f.b_taxa_adicional && !f.ckNaoCobrarTaxa->isChecked();
    return o;
}

// Builds the graphic receipt in memory and prints nothing. Bands are appended in reading order, so
// moving a statement moves its lines on the paper. The figures are read from cdsVendaMesa as they
// stand, which is why ImprimeCupom calls cdsVendaMesaCalcFields first.
plat::TRelatorio TfrmControleMesaFechamento::RelatorioCupom()
{
    TDadosCupom d;
    // Must come before the first use of d: the datasets dereferenced below are filled by this
    // call.
    AbrirDadosCupom(d, cdsVendaMesa, linhasVenda(), cdsParcelasPagamentos->linhas(), opcoesCupom(*this));
    const TVendaMesa& v = cdsVendaMesa;
    auto moeda = [](const Decimal& x) { return x.paraTextoBrasil(2); };
    auto linha = [](const QString& t, TAlinhamento a = TAlinhamento::Esquerda) { return TBanda{TCelula(t, 0, a)}; };

    plat::TRelatorio r;
    r.nome = QStringLiteral("CUPOM PARA SIMPLES CONFERENCIA");
    r.pagina = plat::TPaginaRelatorio::Bobina(80);
    r.tamanhoFonte = 8;
    // These two texts are printed through plat::Campo, by name: the couvert message labels a
    // summary line and the service message goes in the page footer. A name changed here must
    // change there too.
    r.variaveis.insert(QStringLiteral("sMensagemTxServico"), sMensagemTxServico);
    r.variaveis.insert(QStringLiteral("sMensagemCouvert"), sMensagemCouvert);

    r.titulo << linha(QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA *** "), TAlinhamento::Centro).comNegrito()
             << linha(QStringLiteral("*** NAO E DOCUMENTO FISCAL ***"), TAlinhamento::Centro).comNegrito();
    AdicionarEmpresaCupom(r);
    // The member call binds tighter than <<, so the bold applies to the table description alone
    // and the two date lines stay plain.
    r.titulo << linha(v.descricao_mesa).comNegrito()
             << linha(QStringLiteral("Abertura: ") + v.data_abertura.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
             << linha(QStringLiteral("Fechamento: ") + v.data_atual.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    AdicionarClienteCupom(r, *d.dsCliente);
    r.cabecalhoColunas << TBanda{TCelula(QStringLiteral("Descrição")), TCelula(QStringLiteral("Valor"), 14, TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Qtde."), 12, TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Total"), 14, TAlinhamento::Direita)}
                              .comNegrito()
                              .comLinhaAbaixo();
    // The widths 14, 12 and 14 repeat those of the column heading so that amounts stay under their
    // titles; change both together.
    r.detalhe << TBanda{TCelula(plat::Campo(QStringLiteral("descricao"))),
                        TCelula(plat::Campo(QStringLiteral("valor")), 14, TAlinhamento::Direita),
                        TCelula(plat::Campo(QStringLiteral("qtde")), 12, TAlinhamento::Direita),
                        TCelula(plat::Campo(QStringLiteral("total")), 14, TAlinhamento::Direita)};
    PrepararGruposItens(r, QStringLiteral("- - - - - - - - - - - - - - Item Fracionado - - - - - - - - - - - - - -"));
    // The last argument separates the two sets: false for the ordinary items, true for the
    // fractioned ones, each passed with its own optionals.
    AdicionarItensCupom(r, *d.dsItens, *d.dsOpcionais, false);
    AdicionarItensCupom(r, *d.dsFracionados, *d.dsOpcionaisFracionados, true);

    auto valorLinha = [](const QString& rotulo, const QString& x) {
        return TBanda{TCelula(rotulo), TCelula(x, 24, TAlinhamento::Direita)};
    };
    // Every line here is added without a test, so a zero discount still prints its row. Only the
    // total is bold and in size 11, against the report's 8.
    r.resumo << TBanda::Linha() << valorLinha(QStringLiteral("Sub Total:"), moeda(v.valor_venda))
             << valorLinha(QStringLiteral("Desconto nos itens:"), moeda(v.valor_desconto_itens))
             << valorLinha(QStringLiteral("Desconto (-):"), moeda(v.desconto))
             << valorLinha(QStringLiteral("Taxa de Serviço (+):"), moeda(v.valor_tx + v.total_couvert))
             << valorLinha(plat::Campo(QStringLiteral("sMensagemCouvert")), moeda(v.total_couvert))
             << valorLinha(QStringLiteral("Total:"), moeda(v.valor_total_venda)).comNegrito().comFonte(11)
             << valorLinha(QStringLiteral("Qtde. de itens:"), QString::number(v.nro_itens))
             << valorLinha(QStringLiteral("Qtde. de Pessoas:"), QString::number(v.nro_pessoas))
             << valorLinha(QStringLiteral("Total por pessoa:"), moeda(v.valor_pessoa))
             << valorLinha(QStringLiteral("Garcom:"), v.usu_002);
    // One line per payment, labelled with its description; with no payments the change line
    // follows the summary directly.
    for (const fechamento::TParcelaPagamento& p : cdsParcelasPagamentos->linhas())
        r.resumo << valorLinha(p.desc_formapag, moeda(p.valor));
    r.resumo << valorLinha(QStringLiteral("Troco"), moeda(v.valor_troco));
    AdicionarReceberCupom(r, *d.dsCreceber);
    r.rodapePagina << linha(plat::Campo(QStringLiteral("sMensagemTxServico")), TAlinhamento::Centro).comNegrito()
                   << linha(QStringLiteral("Sistema desenvolvido por ") + SoftwareHouse::Nome, TAlinhamento::Centro);
    return r;
}

// Prints through the POS text or the graphic report, depending on impressora_modo_pos. Only errors
// from the graphic printing call are turned into a message; those from the query, the data
// loading, the report building or the POS branch reach the caller.
void TfrmControleMesaFechamento::ImprimeCupom(int numero_vias)
{
    // These values hold when the company has no row; a null column also becomes false, through the
    // coalesce. Only the POS branch uses the two switches.
    bool suprimir = false, pre_visualizar = false;
    {
        plat::Consulta q(plat::Conexao::principal());
        q.definirSQL(QStringLiteral("select coalesce(b_suprimir_cabecalhorodape, false) as suprimir, "
                                    "coalesce(b_pre_visualizacao_cupom, false) as pre_visualizar from empresas where emp_001=:emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        if (!q.vazia()) {
            suprimir = q.logico(QStringLiteral("suprimir"));
            pre_visualizar = q.logico(QStringLiteral("pre_visualizar"));
        }
    }
    cdsVendaMesaCalcFields();
    if (impressora_modo_pos) {
        // Checked before any receipt data is opened, because the POS printout is a method of the
        // main window.
        if (!frmMenu)
            throw plat::Erro(QStringLiteral("A janela principal não está aberta."));
        TDadosCupom d;
        AbrirDadosCupom(d, cdsVendaMesa, linhasVenda(), cdsParcelasPagamentos->linhas(), opcoesCupom(*this));
        // The customer and receivables datasets go as pointers, while the item and optional
        // datasets are dereferenced and so must exist by now. d owns its data until the call
        // returns.
        frmMenu->ImprimeCupomPOS(d.cabecalho, d.dsCliente.get(), *d.dsItens, *d.dsOpcionais, *d.dsFracionados,
                                 *d.dsOpcionaisFracionados, d.parcelas, d.dsCreceber.get(), 1, sMensagemCouvert,
                                 sMensagemTxServico, QString(), suprimir, QString(), QStringLiteral("CAIXA"), numero_vias,
                                 false, pre_visualizar, true, /*couvert_no_total=*/true);
        return;
    }
    // Zero or negative copies leave before the report is built, so no receipt data is loaded for
    // them.
    if (numero_vias < 1)
        return;
    const plat::TRelatorio r = RelatorioCupom();
    // The sale is closed by now: a printer that fails is told, and the closing goes on.
    try {
        // When set, this callback takes the place of the real printing and gets the same report,
        // printer name and number of copies.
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
