/*
 * Ties each ribbon caption to the form or operation it runs, through one table, and connects that
 * table to the main window. Small factories build the rows that share a shape, and the list is
 * built once. LigarComandosRibbon hands the ribbon the rows that run something; a click then calls
 * the row's function with the window and the row itself, which is how shared functions find their
 * own arguments. TProgramaLigado does this binding at start and owns the helper objects behind it.
 * The checks in the rows are data: nothing here evaluates them before a command runs.
 */
#include "ComandosRibbon.h"

#include "Backup.h"
#include "CadastrosMesaPOS.h"
#include "ConfiguracaoPrograma.h"
#include "frmAtualizadorBanco.h"
#include "ControleDelivery.h"
#include "frmCaixaAberturaFechamento.h"
#include "frmCaixaLancaMovimento.h"
#include "frmCaixaStatus.h"
#include "frmConsultaorcamento.h"
#include "frmControleContasPagar.h"
#include "frmControleContasReceberFiado.h"
#include "frmConcilicaoBancaria.h"
#include "frmControleNotaFiscalEntrada.h"
#include "frmControleDevolucaoConsultaVenda.h"
#include "frmOrcamento.h"
#include "frmControleNotaFiscalSaida.h"
#include "frmControleDelivery.h"
#include "LigacaoCadastros.h"
#include "frmControleMesaRelatorios.h"
#include "LigacaoProdutos.h"
#include "ListasCadastro.h"
#include "Projeto.h"
#include "Ribbon.h"
#include "SuporteRemoto.h"
#include "UtilitariosFiscaisPrograma.h"
#include "Utilitarios.h"
#include "UtilitariosJanelas.h"
#include "frmControleMesa.h"
#include "frmJuncaoefechamentocomanda.h"
#include "frmMenu.h"
#include "frmMonitorpreparo.h"
#include "frmMovimentoEstoque.h"
#include "frmPDV.h"
#include "frmGraficoVendas.h"
#include "frmRelatorioABC.h"
#include "frmRelatorioABCPagamentos.h"
#include "frmRelatorioPorcentagensCartoes.h"
#include "_frmResumoCasa.h"
#include "frmEnvioCFe.h"
#include "frmProdutoReajustePreco.h"
#include "frmRelatorioAniversariantes.h"
#include "frmRelatorioHistoricoVendasCliente.h"
#include "frmRelatorioMovimentoContaCliente.h"
#include "frmRelatorioEstoque.h"
#include "frmRelatorioVendas.h"
#include "frmVendaBalcao.h"
#include "frmVendaTouch.h"
#include "frmAjusteestoque.h"
#include "frmTransferenciaestoque.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace programa {

namespace {

using V = TVerificacao;
using C = TComandoRibbon;

// Shared by several rows: ATENDIMENTOS and TOUCH list both names together, FECHAMENTO DE CONTAS
// uses kComanda alone.
const QString kMesa = QStringLiteral("b_acesso_venda_mesa");
const QString kComanda = QStringLiteral("b_acesso_venda_comanda");

// Opens a form the standard way: created with the main window as owner, shown modally, released.
template <class F, class... A>
void abrirModal(TfrmMenu* menu, A&&... argumentos)
{
    // The forwarded arguments follow the window, so abrirModal<TfrmGraficoVendas>(menu, 2) builds
    // f(menu, 2). The form is destroyed when ExecModal returns, and an exception from its
    // constructor leaves before ExecModal is reached.
    F f(menu, std::forward<A>(argumentos)...);
    plat::ExecModal(&f);
}

// The outgoing notes' list, opened for the user who confirms the access to the NF-e: the notes he
// creates are his.
C notaFiscalSaida()
{
    return {QStringLiteral(" &NFE"), QStringLiteral("btNfeClick"), QStringLiteral("TfrmControleNotaFiscalSaida"), {},
            {V::Autorizacao(QStringLiteral("b_acesso_nfe"))}, false, [](TfrmMenu* menu, const C&) {
                int id_usuario = 0;
                // Asked before the form is built, so a refused confirmation opens nothing. The
                // same variable then goes to the form's constructor, which is why this command
                // needs its own function instead of a plain abrirModal.
                if (!TfrmMenu::ConfirmacaoSenha(QStringLiteral("b_acesso_nfe"), id_usuario))
                    return;
                abrirModal<TfrmControleNotaFiscalSaida>(menu, id_usuario);
            }};
}

// The form's name is more than a label here: the shared function reads c.formulario from its row
// and passes it to AbrirListaCadastro. Since it is plain text, the compiler cannot notice a
// misspelled one.
C lista(const char* legenda, const char* manipulador, const char* formulario)
{
    return {QString::fromUtf8(legenda), QString::fromUtf8(manipulador), QString::fromUtf8(formulario), {}, {}, false,
            [](TfrmMenu* menu, const C& c) { AbrirListaCadastro(menu, c.formulario); }};
}

// The index is stored once, in argumentos, and read back at the click: RESUMO FINANCEIRO stores 19
// and so calls AbreFormRelatoriosVendas(menu, 19). QList::value returns an empty QVariant when the
// position does not exist, so a row without arguments would read as index 0.
C relatorioVendas(const char* legenda, const char* manipulador, int indice)
{
    return {QString::fromUtf8(legenda), QString::fromUtf8(manipulador), QStringLiteral("TfrmRelatorioVendas"), {indice},
            {}, false, [](TfrmMenu* menu, const C& c) { AbreFormRelatoriosVendas(menu, c.argumentos.value(0).toInt()); }};
}

// Works as relatorioVendas does, but the index goes to another form, so the two numberings are
// independent: 0 is ESTOQUE ATUAL here and PRODUTOS MAIS VENDIDOS there.
C relatorioEstoque(const char* legenda, const char* manipulador, int indice)
{
    return {QString::fromUtf8(legenda), QString::fromUtf8(manipulador), QStringLiteral("TfrmRelatorioEstoque"), {indice},
            {}, false, [](TfrmMenu* menu, const C& c) { AbreFormRelatoriosEstoque(menu, c.argumentos.value(0).toInt()); }};
}

// Takes the index from the row too, but builds the form directly through abrirModal. The rows
// below use 0 to 3, one for each chart.
C graficoVendas(const char* legenda, const char* manipulador, int indice)
{
    return {QString::fromUtf8(legenda), QString::fromUtf8(manipulador), QStringLiteral("TfrmGraficoVendas"), {indice}, {},
            false, [](TfrmMenu* menu, const C& c) { abrirModal<TfrmGraficoVendas>(menu, c.argumentos.value(0).toInt()); }};
}

// A report form made with the main window as owner and shown modally.
template <class F>
C modulo(const char* legenda, const char* manipulador, const char* formulario)
{
    // The template argument decides what opens, while the formulario text only describes it. Both
    // have to change together, or the table would name one form and open another.
    return {QString::fromUtf8(legenda), QString::fromUtf8(manipulador), QString::fromUtf8(formulario), {}, {}, false,
            [](TfrmMenu* menu, const C&) { abrirModal<F>(menu); }};
}

// Leaves executar empty, which is the mark LigarComandosRibbon looks for to skip the row. The
// caption still has its place in the table, so ComandoRibbon finds it.
C semAcao(const char* legenda)
{
    return {QString::fromUtf8(legenda), {}, {}, {}, {}, false, {}};
}

// The settings form: every page but the ECF page, or the ECF page alone.
C configuracao(const char* legenda, const char* manipulador, bool AVisivel)
{
    // Of the three arguments only the last is read back, as value(2), so its position must not
    // move: the ECF row stores true there and CONFIGURAÇÃO PRINCIPAL stores false. The checks are
    // worked out from the same AVisivel when the table is built, not at the click.
    return {QString::fromUtf8(legenda), QString::fromUtf8(manipulador), QStringLiteral("TfrmConfiguracao"),
            {false, -1, AVisivel}, VerificacoesConfiguracao(false, AVisivel), false,
            [](TfrmMenu* menu, const C& c) { AbrirConfiguracao(menu, c.argumentos.value(2).toBool()); }};
}

// Builds the whole table. The factories and the rows written out in full both fill TComandoRibbon
// by position: caption, handler name, form, arguments, checks, provisorio, function. A new field
// in the middle of that struct would shift the values in all of them.
QList<C> montarComandos()
{
    // One check reused by the rows that need it, where it comes last, after the check on the user.
    const V caixa = V::Caixa();
    // Wraps a single name in the list that V::Direito takes. Rows that name two, such as
    // ATENDIMENTOS, call V::Direito themselves.
    const auto direito = [](const char* coluna) { return V::Direito({QString::fromLatin1(coluna)}); };
    const auto autorizacao = [](const char* coluna) { return V::Autorizacao(QString::fromLatin1(coluna)); };
    // Some functions read their argument from c.argumentos, others repeat it: MONITOR DE PREPARO
    // stores 1 and also calls ExecutarMonitorPreparo(menu, 1), and MOVIMENTAÇÃO DE ESTOQUE repeats
    // both 0 and "M". In rows of the second kind the stored value and the one in the call must
    // change together, or the table no longer describes what runs. Captions are the key for
    // binding, so their leading, doubled and trailing blanks count.
    return {
        // 1 - VENDAS
        {QStringLiteral(" &ATENDIMENTOS"), QStringLiteral("btMesaClick"), QStringLiteral("TfrmControleMesa"),
         {QStringLiteral("M")}, {V::Direito({kMesa, kComanda}), caixa}, false,
         [](TfrmMenu* menu, const C&) { ExecutarMapaMesas(menu); }},
        {QStringLiteral(" &DELIVERY"), QStringLiteral("btDeliveryClick"), QStringLiteral("TfrmControleDelivery"),
         {QStringLiteral("D")}, {direito("b_acesso_venda_delivery"), caixa}, false,
         [](TfrmMenu* menu, const C& c) {
             // The delivery screen is reached through an interface looked up at each click. While
             // ControleDelivery() gives null, the click does nothing.
             if (IControleDelivery* d = ControleDelivery())
                 d->Abrir(menu, c.argumentos.value(0).toString());
         }},
        {QStringLiteral(" &ENCOMENDA"), QStringLiteral("btEncomendaClick"), QStringLiteral("TfrmControleDelivery"),
         {QStringLiteral("E")}, {direito("b_acesso_venda_delivery"), caixa}, false,
         [](TfrmMenu* menu, const C& c) {
             // The same call as for DELIVERY; only the stored letter, "E" instead of "D", makes
             // the two commands differ in what they run.
             if (IControleDelivery* d = ControleDelivery())
                 d->Abrir(menu, c.argumentos.value(0).toString());
         }},
        // The touch or the keyboard counter, by the setting read at each click.
        {QStringLiteral(" &BALCÃO"), QStringLiteral("btBalcaoClick"), QStringLiteral("TfrmVendaBalcao"), {},
         {direito("b_acesso_venda_balcao"), caixa}, false, [](TfrmMenu* menu, const C&) { ExecutarVendaBalcao(menu); }},
        {QStringLiteral(" &PDV"), QStringLiteral("btPdvClick"), QStringLiteral("TfrmPDV"), {},
         {direito("b_acesso_venda_pdv"), caixa}, false, [](TfrmMenu* menu, const C&) { abrirModal<TfrmPDV>(menu); }},
        {QStringLiteral(" &TOUCH"), QStringLiteral("btTouchClick"), QStringLiteral("TfrmVendaTouch"), {},
         {V::Direitos({{QStringLiteral("b_acesso_venda_touch")}, {kMesa, kComanda}}), caixa}, false,
         [](TfrmMenu* menu, const C&) { abrirModal<TfrmVendaTouch>(menu); }},
        notaFiscalSaida(),
        {QStringLiteral(" &ORÇAMENTO"), QStringLiteral("dxBarLargeButton29Click"), QStringLiteral("TfrmOrcamento"), {0},
         {autorizacao("b_permite_acesso_orcamento")}, false,
         [](TfrmMenu* menu, const C& c) { ExecutarOrcamento(menu, c.argumentos.value(0).toInt()); }},
        {QStringLiteral("FECHAMENTO DE CONTAS"), QStringLiteral("dxBarLargeButton90Click"),
         QStringLiteral("TfrmJuncaoefechamentocomanda"), {}, {V::Direito({kComanda}), caixa}, false,
         [](TfrmMenu* menu, const C&) { abrirModal<TfrmJuncaoefechamentocomanda>(menu); }},
        {QStringLiteral("MONITOR DE PREPARO"), QStringLiteral("dxBarLargeButton95Click"),
         QStringLiteral("TfrmMonitorpreparo"), {1}, {}, false,
         [](TfrmMenu* menu, const C&) { ExecutarMonitorPreparo(menu, 1); }},
        {QStringLiteral("MONITOR DE ENTREGA"), QStringLiteral("dxBarLargeButton96Click"),
         QStringLiteral("TfrmMonitorpreparo"), {2}, {}, false,
         [](TfrmMenu* menu, const C&) { ExecutarMonitorPreparo(menu, 2); }},
        modulo<T_frmResumoCasa>("RESUMO DA CASA", "dxBarLargeButton101Click", "T_frmResumoCasa"),
        {QStringLiteral("CANCELAR CUPOM"), QStringLiteral("dxBarLargeButton50Click"), QStringLiteral("TfrmReimpressaoCupom"),
         {QStringLiteral("C")}, {}, false, [](TfrmMenu* menu, const C& c) { AbrirReimpressaoCupom(menu, c.argumentos.value(0).toString()); }},
        {QStringLiteral("REIMPRIMIR CUPOM"), QStringLiteral("dxBarLargeButton64Click"), QStringLiteral("TfrmReimpressaoCupom"),
         {QStringLiteral("I")}, {}, false, [](TfrmMenu* menu, const C& c) { AbrirReimpressaoCupom(menu, c.argumentos.value(0).toString()); }},
        {QStringLiteral("SAT EMITIDOS"), QStringLiteral("dxBarLargeButton51Click"), QStringLiteral("TfrmConsVendaSAT"), {}, {},
         false, [](TfrmMenu* menu, const C&) { AbrirConsVendaSAT(menu); }},
        {QStringLiteral("DEVOLUÇÃO DE VENDA"), QStringLiteral("dxBarLargeButton76Click"),
         QStringLiteral("TfrmControleDevolucaoConsultaVenda"), {false}, {autorizacao("b_acesso_devolucao")}, false,
         [](TfrmMenu* menu, const C& c) { ExecutarControleDevolucaoConsultaVenda(menu, c.argumentos.value(0).toBool()); }},
        {QStringLiteral(" SUPORTE REMOTO"), QStringLiteral("dxBarLargeButton77Click"), {}, {}, {}, false,
         [](TfrmMenu*, const C&) { SuporteRemoto(); }},
        {QStringLiteral(" SAIR DO SISTEMA"), QStringLiteral("dxBarLargeButton49Click"), {}, {}, {}, false,
         [](TfrmMenu* menu, const C&) { menu->close(); }},
        // 2 - CADASTROS
        {QStringLiteral(" PRODUTOS"), QStringLiteral("dxBarLargeButton12Click"), QStringLiteral("TfrmConsProduto"), {}, {},
         false, [](TfrmMenu* menu, const C&) { AbrirListaProdutos(menu); }},
        lista(" CATEGORIA", "dxBarLargeButton68Click", "TfrmConsCategoria"),
        lista(" INGREDIENTES ", "dxBarLargeButton14Click", "TfrmConsComposicao"),
        lista(" OPCIONAIS", "dxBarLargeButton63Click", "TfrmConsOpcionais"),
        {QStringLiteral(" MESAS"), QStringLiteral("dxBarLargeButton21Click"), QStringLiteral("TfrmDetalhemesa"), {}, {},
         false, [](TfrmMenu* menu, const C&) { ExecutarDetalheMesa(menu); }},
        lista(" UNIDADES", "dxBarLargeButton23Click", "TfrmConsUnidade"),
        lista(" FORMAS DE PAGAMENTO", "dxBarLargeButton24Click", "TfrmConsFormaPgto"),
        lista("PLANO DE CONTAS", "dxBarLargeButton65Click", "TfrmConsConta"),
        lista(" CONTA CORRENTE", "dxBarLargeButton66Click", "TfrmConsContaCorrente"),
        lista(" CONDIÇÕES DE PAGAMENTO", "dxBarLargeButton67Click", "TfrmConsCondicaoPagamento"),
        lista(" CLIENTES ", "dxBarLargeButton13Click", "TfrmConsCliente"),
        lista(" FORNECEDORES", "dxBarLargeButton15Click", "TfrmConsFornecedor"),
        lista(" BAIRRO", "dxBarLargeButton62Click", "TfrmConsBairro"),
        {QStringLiteral(" USUÁRIOS"), QStringLiteral("dxBarLargeButton20Click"), QStringLiteral("TfrmConsUsuarios"), {}, {},
         false, [](TfrmMenu* menu, const C&) { AbrirUsuarios(menu); }},
        lista("CIDADES", "dxBarLargeButton27Click", "TfrmConsCidade"),
        {QStringLiteral("NCM"), QStringLiteral("dxBarLargeButton88Click"), QStringLiteral("TfrmDetalhencm"), {}, {}, false,
         [](TfrmMenu* menu, const C&) { AbrirCadastroNcm(menu); }},
        lista("SETOR DE ESTOQUE", "dxBarLargeButton89Click", "TfrmConsSetor"),
        lista("GRUPO CLIENTE", "dxBarLargeButton103Click", "TfrmConsGrupoCliente"),
        // 3 - ESTOQUE
        relatorioEstoque("ESTOQUE ATUAL", "dxBarLargeButton3Click", 0),
        {QStringLiteral("MOVIMENTAÇÃO DE ESTOQUE   "), QStringLiteral("dxBarLargeButton8Click"),
         QStringLiteral("TfrmMovimentoEstoque"), {0, QStringLiteral("M")}, {direito("b_alteracao_estoque")}, false,
         [](TfrmMenu* menu, const C&) { AbrirMovimentoEstoque(menu, 0, QStringLiteral("M")); }},
        semAcao(" PRODUTOS MAIS VENDIDOS"),
        relatorioEstoque("ESTOQUE MINIMO", "dxBarLargeButton10Click", 6),
        modulo<TfrmProdutoReajustePreco>("REAJUSTE DE PREÇOS", "dxBarLargeButton70Click", "TfrmProdutoReajustePreco"),
        {QStringLiteral("NFE ENTRADA"), QStringLiteral("dxBarLargeButton28Click"), QStringLiteral("TfrmControleNotaFiscalEntrada"),
         {}, {autorizacao("b_acesso_nfe")}, false, [](TfrmMenu* menu, const C&) { ExecutarControleNotaFiscalEntrada(menu); }},
        {QStringLiteral("TRANSFERÊNCIA DE ESTOQUE"), QStringLiteral("dxBarLargeButton91Click"),
         QStringLiteral("TfrmTransferenciaestoque"), {}, {autorizacao("b_permite_transferencia_estoque")}, false,
         [](TfrmMenu* menu, const C&) { abrirModal<TfrmTransferenciaestoque>(menu); }},
        {QStringLiteral("AJUSTE ESTOQUE"), QStringLiteral("dxBarLargeButton94Click"), QStringLiteral("TfrmAjusteestoque"),
         {}, {autorizacao("b_permite_transferencia_estoque")}, false,
         [](TfrmMenu* menu, const C&) { abrirModal<TfrmAjusteestoque>(menu); }},
        // 4 - CAIXA ATUAL and the cash register's forms, which make their own checks.
        {QStringLiteral("CAIXA ATUAL"), QStringLiteral("dxBarLargeButton16Click"), QStringLiteral("TfrmCaixaStatus"), {},
         {direito("b_acesso_caixa")}, false, [](TfrmMenu* menu, const C&) { ExecutarCaixaStatus(menu); }},
        {QStringLiteral("ABERTURA DE CAIXA"), QStringLiteral("dxBarLargeButton17Click"),
         QStringLiteral("TfrmCaixaAberturaFechamento"), {QStringLiteral("A")}, {autorizacao("b_acesso_abertura_caixa")}, false,
         [](TfrmMenu* menu, const C& c) { ExecutarCaixaAberturaFechamento(menu, c.argumentos.value(0).toString()); }},
        {QStringLiteral("FECHAMENTO DE CAIXA"), QStringLiteral("dxBarLargeButton18Click"),
         QStringLiteral("TfrmCaixaAberturaFechamento"), {QStringLiteral("F")},
         {autorizacao("b_acesso_abertura_caixa"), caixa}, false,
         [](TfrmMenu* menu, const C& c) { ExecutarCaixaAberturaFechamento(menu, c.argumentos.value(0).toString()); }},
        {QStringLiteral("ENTRADA  (SUPRIMENTO)"), QStringLiteral("dxBarLargeButton30Click"),
         QStringLiteral("TfrmCaixaLancaMovimento"), {QStringLiteral("E")}, {autorizacao("b_acesso_mov_caixa"), caixa}, false,
         [](TfrmMenu* menu, const C& c) { ExecutarCaixaLancaMovimento(menu, c.argumentos.value(0).toString()); }},
        {QStringLiteral("SANGRIA  (SAÍDA)"), QStringLiteral("dxBarLargeButton31Click"),
         QStringLiteral("TfrmCaixaLancaMovimento"), {QStringLiteral("S")}, {autorizacao("b_acesso_mov_caixa"), caixa}, false,
         [](TfrmMenu* menu, const C& c) { ExecutarCaixaLancaMovimento(menu, c.argumentos.value(0).toString()); }},
        // 5 - FINANCEIRO
        {QStringLiteral("CONTAS A PAGAR"), QStringLiteral("dxBarLargeButton53Click"), QStringLiteral("TfrmControleContasPagar"),
         {}, {autorizacao("b_acesso_cpagar_creceber")}, false, [](TfrmMenu* menu, const C&) { ExecutarControleContasPagar(menu); }},
        {QStringLiteral("CONTAS A RECEBER"), QStringLiteral("dxBarLargeButton54Click"),
         QStringLiteral("TfrmControleContasReceberFiado"), {}, {autorizacao("b_acesso_cpagar_creceber")}, false,
         [](TfrmMenu* menu, const C&) { ExecutarControleContasReceberFiado(menu); }},
        {QStringLiteral("CONCILIAÇÃO BANCÁRIA"), QStringLiteral("dxBarLargeButton99Click"), QStringLiteral("TfrmConcilicaoBancaria"),
         {}, {}, false, [](TfrmMenu* menu, const C&) { ExecutarConciliacaoBancaria(menu); }},
        {QStringLiteral("RELATÓRIO DE CONTAS A PAGAR"), QStringLiteral("dxBarLargeButton87Click"),
         QStringLiteral("TfrmControleContasPagar"), {}, {autorizacao("b_acesso_cpagar_creceber")}, false,
         [](TfrmMenu* menu, const C&) { ExecutarControleContasPagar(menu); }},
        // 6 - RELATÓRIOS
        relatorioVendas("RESUMO FINANCEIRO", "dxBarLargeButton34Click", 19),
        relatorioVendas("RESUMO DE VENDAS", "dxBarLargeButton35Click", 1),
        relatorioVendas("SANGRIA E SUPRIMENTO", "dxBarLargeButton36Click", 21),
        relatorioVendas("PRODUTOS MAIS VENDIDOS", "dxBarLargeButton37Click", 0),
        relatorioVendas("PRODUTOS CANCELADOS", "dxBarLargeButton38Click", 2),
        relatorioVendas("CUPOM FISCAL EMITIDOS", "dxBarLargeButton52Click", 7),
        modulo<TfrmRelatorioHistoricoVendasCliente>("HISTÓRICO DE PEDIDOS", "dxBarLargeButton42Click", "TfrmRelatorioHistoricoVendasCliente"),
        modulo<TfrmRelatorioMovimentoContaCliente>("MOVIMENTAÇÃO DE CREDITO DE CLIENTE", "dxBarLargeButton71Click", "TfrmRelatorioMovimentoContaCliente"),
        semAcao("RANKING DE ATENDIMENTO"),
        relatorioVendas("TAXA E SERVIÇO", "dxBarLargeButton44Click", 4),
        relatorioVendas("CAIXINHA DOS GARÇONS", "dxBarLargeButton80Click", 12),
        relatorioVendas("COMISSÃO DOS VENDEDORES", "dxBarLargeButton81Click", 13),
        modulo<TfrmRelatorioABCPagamentos>("CURVA ABC PAGAMENTOS", "dxBarLargeButton83Click", "TfrmRelatorioABCPagamentos"),
        modulo<TfrmRelatorioABC>("CURVA ABC", "dxBarLargeButton82Click", "TfrmRelatorioABC"),
        modulo<TfrmRelatorioPorcentagensCartoes>("PORCENTAGENS DOS CARTÕES", "dxBarButton18Click", "TfrmRelatorioPorcentagensCartoes"),
        modulo<TfrmRelatorioAniversariantes>(" ANIVERSARIANTES ", "dxBarLargeButton72Click", "TfrmRelatorioAniversariantes"),
        // 7 - GRÁFICO
        semAcao("FINANCEIRO ACUMULADO"),
        semAcao(" FINANCEIRO POR DIA"),
        semAcao(" FINANCEIRO POR PERIODO"),
        graficoVendas("20 PRODUTOS MAIS VENDIDOS", "dxBarLargeButton59Click", 0),
        graficoVendas("20 PRODUTOS MENOS VENDIDOS", "dxBarLargeButton60Click", 1),
        graficoVendas("20 MELHORES CLIENTES", "dxBarLargeButton61Click", 2),
        graficoVendas("LUCRO DE PRODUTOS VENDIDOS", "dxBarLargeButton73Click", 3),
        // 8 - CONFIGURAÇÃO DO SISTEMA
        configuracao("CONFIGURAÇÃO PRINCIPAL", "dxBarLargeButton45Click", false),
        {QStringLiteral("EQUIPAMENTO POS"), QStringLiteral("dxBarLargeButton97Click"), QStringLiteral("TfrmCadastroPOS"),
         {}, {}, false, [](TfrmMenu* menu, const C&) { ExecutarCadastroPOS(menu); }},
        lista(" PROMOÇÕES DE VENDA", "dxBarLargeButton46Click", "TfrmConsPromocao"),
        {QStringLiteral("Toledo MGV6"), QStringLiteral("btExportarArquivoBalancaMGV6Click"),
         QStringLiteral("ExportaArquivoBalanca"), {QStringLiteral("T")}, {}, false,
         [](TfrmMenu* menu, const C& c) { menu->ExportaArquivoBalanca(c.argumentos.value(0).toString()); }},
        {QStringLiteral("Filizola Smart"), QStringLiteral("btExportarArquivoBalancaSmartClick"),
         QStringLiteral("ExportaArquivoBalanca"), {QStringLiteral("F")}, {}, false,
         [](TfrmMenu* menu, const C& c) { menu->ExportaArquivoBalanca(c.argumentos.value(0).toString()); }},
        {QStringLiteral(" BACKUP"), QStringLiteral("dxBarLargeButton48Click"), QStringLiteral("ExecutaBackup"), {true},
         {}, false,
         [](TfrmMenu* menu, const C& c) {
             // A "no" ends the command with nothing run. The connection is taken from the window
             // after the answer, not when the table is built, when no window is known yet.
             if (plat::PerguntarSimNao(QStringLiteral("Atenção"), QStringLiteral("Confirma a execução da rotina de backup?"),
                                       plat::Icone::Pergunta))
                 ExecutaBackup(menu->conexao, c.argumentos.value(0).toBool());
         }},
        modulo<TfrmEnvioCFe>("ENVIO DE DOCUMENTOS FISCAIS", "dxBarLargeButton74Click", "TfrmEnvioCFe"),
        {QStringLiteral("ATUALIZAR TABELA IBPT"), QStringLiteral("dxBarLargeButton98Click"),
         QStringLiteral("ImportacaoTabelaIBPT"), {}, {}, false,
         [](TfrmMenu* menu, const C&) { menu->dxBarLargeButton98Click(); }},
        configuracao("ECF", "dxBarLargeButton100Click", true),
        {QStringLiteral("Atualizar Banco de Dados"), QStringLiteral("dxBarLargeButton102Click"),
         QStringLiteral("TfrmAtualizadorBanco"), {}, {}, false,
         [](TfrmMenu* menu, const C&) { abrirModal<TfrmAtualizadorBanco>(menu); }},
    };
}

// A QPointer becomes null by itself when Qt destroys the form, so no stale address is left here
// after the list has been closed and deleted. It lives at namespace scope because it must outlast
// each trigger of act_FormaPgto.
QPointer<TfrmConsFormaPgto> g_frmConsFormaPgto;

// Creates an action that the window owns and that can be found by its object name. Names are read
// as Latin-1 because they are plain ASCII, captions and categories as UTF-8 because they carry
// accents.
QAction* novaAcao(TfrmMenu* menu, const char* nome, const char* legenda, const char* categoria,
                  std::function<void()> executar)
{
    auto* a = new QAction(QString::fromUtf8(legenda), menu);
    a->setObjectName(QString::fromLatin1(nome));
    a->setProperty("categoria", QString::fromUtf8(categoria));
    menu->addAction(a);
    // The work goes through plat::ExecutarComando instead of being called directly. With menu as
    // the context object, the connection ends when the window is destroyed, so functions that
    // captured menu are not called after that.
    QObject::connect(a, &QAction::triggered, menu, [executar = std::move(executar)] { plat::ExecutarComando(executar); });
    return a;
}

}  // namespace

const QList<TComandoRibbon>& ComandosRibbon()
{
    // Built on the first call and not changed afterwards, so addresses of its rows stay valid.
    // ComandoRibbon returns such an address and LigarComandosRibbon captures references to the
    // rows; a table that was rebuilt or edited later would break both.
    static const QList<TComandoRibbon> comandos = montarComandos();
    return comandos;
}

// Compares the caption exactly, blanks included, and returns the first match. The blanks matter:
// "PRODUTOS MAIS VENDIDOS" is the sales report of index 0, while " PRODUTOS MAIS VENDIDOS", with a
// leading blank, is the stock tab's command that does nothing. The caller does not own the result.
const TComandoRibbon* ComandoRibbon(const QString& legenda)
{
    for (const TComandoRibbon& c : ComandosRibbon())
        if (c.legenda == legenda)
            return &c;
    return nullptr;
}

// Returns only after the report form has closed. The owner is a plain QWidget, so windows other
// than the main one can open the reports as well.
void AbreFormRelatoriosVendas(QWidget* dono, int indice)
{
    TfrmRelatorioVendas f(dono, indice);
    plat::ExecModal(&f);
}

void AbreFormRelatoriosEstoque(QWidget* dono, int indice)
{
    TfrmRelatorioEstoque f(dono, indice);
    plat::ExecModal(&f);
}

void LimparGradeUsuario()
{
    // The schema updater drops layout_cons; nothing is saved to forget then.
    plat::Consulta existe;
    // In PostgreSQL to_regclass gives null for a table that does not exist, where naming it in a
    // query would raise an error. The select therefore returns one row with true or false in
    // either case.
    existe.definirSQL(QStringLiteral("select to_regclass('layout_cons') is not null as existe"));
    existe.abrir();
    if (!existe.logico(QStringLiteral("existe")))
        return;
    plat::Consulta q;
    // Unquoted names are folded to lower case by PostgreSQL, so LAYOUT_CONS is the layout_cons
    // tested above. Both conditions are needed: with only one of them the delete would also reach
    // rows saved under another EMP_001 or by another user.
    q.definirSQL(QStringLiteral("DELETE FROM LAYOUT_CONS WHERE EMP_001 = :EMP AND USU_001 = :USU"));
    // Both values are read from Projeto at the time of the call, so the rows deleted are those of
    // whoever is logged in then, not of whoever was when the action was created.
    q.parametro(QStringLiteral("EMP"), Projeto.iEmp);
    q.parametro(QStringLiteral("USU"), Projeto.iUsuario);
    q.executar();
}

// Each call creates new actions without looking for existing ones, so it belongs to the start of
// the window, where LigarComandosRibbon calls it once. A second call would leave two actions under
// each object name.
void CriarAcoesMenu(TfrmMenu* menu)
{
    // Has an empty function rather than none: the action exists, can be found and can be
    // triggered, with no effect.
    novaAcao(menu, "act_Empresa", "Cadastro", "Configurações", [] {});
    novaAcao(menu, "act_Usuarios", "Usuários", "Configurações", [menu] { AbrirUsuarios(menu); });
    novaAcao(menu, "act_FormaPgto", "Forma de Pagamento", "Cadastro",
             [] { AbrirFormulario<TfrmConsFormaPgto>(g_frmConsFormaPgto, QStringLiteral("frmConsFormaPgto")); });
    novaAcao(menu, "act_LimpaGradeUsuario", "Limpar grade ", "Configurações", [] { LimparGradeUsuario(); });
}

// Has to run after the window's ribbon exists, since it is reached through menu->dxRibbon1. The
// helper actions come after the table, and do not depend on it.
void LigarComandosRibbon(TfrmMenu* menu)
{
    for (const TComandoRibbon& c : ComandosRibbon()) {
        // An empty std::function would throw std::bad_function_call when called, so rows such as
        // RANKING DE ATENDIMENTO are left unbound.
        if (!c.executar)
            continue;
        // The row is captured by reference and passed back to its own function, which is how one
        // function serves many rows: for CATEGORIA it finds TfrmConsCategoria in c.formulario, for
        // BAIRRO TfrmConsBairro. This relies on the table living, unchanged, for as long as the
        // ribbon can call.
        menu->dxRibbon1->aoExecutar(c.legenda, [menu, &c] { c.executar(menu, c); });
    }
    CriarAcoesMenu(menu);
}

bool ExecutarComandoPorNome(TfrmMenu* menu, const QString& nome)
{
    QAction* a = menu->dxRibbon1->acaoPorNome(nome);
    // The null test has to come first, as the other two use the action. Hidden and disabled
    // commands are refused here, before the tab changes, so false also means that the ribbon was
    // left as it was.
    if (!a || !a->isVisible() || !a->isEnabled())
        return false;
    // The tab of its button comes to the front first, as where a click would have been made.
    TRibbon* ribbon = menu->dxRibbon1;
    // The button is looked up by the action's text; without one the current tab stays.
    // isAncestorOf looks through every level below a page, so the button is found even when it
    // sits inside a group on the tab.
    if (const QToolButton* b = ribbon->botao(a->text()))
        for (int i = 0; i < ribbon->count(); ++i)
            if (ribbon->widget(i)->isAncestorOf(b))
                ribbon->setCurrentIndex(i);
    // Only tells that the action was triggered; what the command did, or whether the operator gave
    // it up, does not show in the result.
    a->trigger();
    return true;
}

void LigarComandoInicial(TfrmMenu* menu, const QString& nome)
{
    // An unset or blank name also clears an earlier command, so calling this again with an empty
    // name cancels it. Trimming serves this test only: the lookup uses the name exactly as given.
    if (nome.trimmed().isEmpty()) {
        menu->aposInicio = nullptr;
        return;
    }
    // The name is captured by value because this function has long returned when the window calls
    // aposInicio. It is copied once more into the timer's function, which outlives this one in
    // turn. The window is the timer's context object, so nothing fires once it is destroyed.
    menu->aposInicio = [menu, nome] {
        // After the start has returned to the event loop, as a click would come.
        QTimer::singleShot(0, menu, [menu, nome] {
            // The condition is what runs the command; the message is written only when it was
            // refused. A wrong name therefore does not stop the program, which goes on as if none
            // had been given.
            if (!ExecutarComandoPorNome(menu, nome))
                std::fprintf(stderr, "kestrunova: KESTRUNOVA_COMANDO_INICIAL: the ribbon has no visible command \"%s\".\n",
                             nome.toUtf8().constData());
        });
    };
}

// Kept out of the header so that its users do not need the types of the two members. The first is
// a pointer because it needs the window and is made later, in the constructor's body; produtos is
// made together with this struct.
struct TProgramaLigado::Ligacoes {
    std::unique_ptr<TLigacaoCadastros> cadastros;
    TLigacaoProdutos produtos;
};

// The order is fixed by the members: produtos exists as soon as d does, then the record forms'
// wiring is made, and the ribbon is bound last, when what its commands may reach is in place.
TProgramaLigado::TProgramaLigado(TfrmMenu* menu) : d(std::make_unique<Ligacoes>())
{
    // The bills mobile devices ask for, printed by the selling library's bill form.
    menu->aoImprimirPrefechamento = [menu](int id_venda) {
        // A new form for each bill, destroyed on return, so nothing is carried from one request to
        // the next. The result of ImprimeVenda goes back to the caller unchanged.
        TfrmControleMesaRelatorios relatorios(menu);
        return relatorios.ImprimeVenda(id_venda, false, false, false, QString(), true);
    };
    d->cadastros = std::make_unique<TLigacaoCadastros>(menu);
    LigarComandosRibbon(menu);
    // qEnvironmentVariable returns an empty string when the variable is not set, which
    // LigarComandoInicial takes as no command.
    LigarComandoInicial(menu, qEnvironmentVariable("KESTRUNOVA_COMANDO_INICIAL"));
}

// Defined here, not in the header, because unique_ptr needs the full definition of Ligacoes to
// delete it.
TProgramaLigado::~TProgramaLigado()
{
    // Members are destroyed in the reverse of their declaration, which would take produtos first.
    // Resetting cadastros here makes it go while produtos still exists, the exact reverse of how
    // the two were created.
    d->cadastros.reset();
}

}  // namespace programa
