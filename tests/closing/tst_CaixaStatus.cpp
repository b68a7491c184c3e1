// The cash-register status: the figures of a register's list row on a fixture of every kind of
// movement (a cancelled sale counting nothing), the payment-form totals the closing reads, the
// summary at 32, 42 and 48 columns and the detailed printout with every section (golden files), the
// conference rule of both company switches, amounts wider than their field printed whole, the date
// range and its newest register, the list reports and their messages, the summary PDF, and the
// screen refused without the user's right.
#include <CaminhosTeste.h>
#include <Dourado.h>
#include "ApoioFechamento.h"
#include "CaixaStatus.h"
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "frmCaixaStatus.h"
#include "frmMenu.h"
#include "frmVisualizaRelatorioTexto.h"

#include <TamanhoTela.h>
#include <DecimalTeste.h>
#include <RelatorioPdf.h>
#include <RelatorioPreview.h>
#include <Relogio.h>

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

using plat::Decimal;
using testsupport::D;

// Tests share one register, opened and closed on 12 March 2024 with five sales, a supply and a
// withdrawal. Tests read it through TCaixaStatus directly, through the form, or through the object
// from CriarRelatoriosCaixa, and add registers of their own where they need others. The expected
// figures are sums over the rows inserted in SetUp, so changing an amount there moves many
// expectations and the golden files at once.
class CaixaStatus : public TesteAppMenu {
protected:
    // The base SetUp comes first because the database used below belongs to it. The rows go in
    // before the menu opens, and the printer setting goes in after, since its file path is asked
    // of the menu.
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        // The clock stands still at 09:00 on 20 March 2024, so the default date range of the list
        // can be tested against fixed dates.
        relogio = std::make_unique<plat::RelogioManual>(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
        // Only a raw pointer is handed over; the fixture keeps ownership and must withdraw it
        // before the clock is destroyed.
        plat::DefinirRelogio(relogio.get());
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("ANA"), QStringLiteral("a2"));
        inserirUsuario(3, QStringLiteral("BETO"), QStringLiteral("b3"));
        // Sale 1 adds up as 60.00 + 38.00 for its two live items, less 5.00 discount, plus 9.80
        // service: 102.80, paid as 52.80 cash and 50.00 debit. Its cancelled item of 20.00 stays
        // out. Over the register the entries make 381.80 (100.00 opening, 231.80 sale payments
        // including the cancelled 12.00, 50.00 supply) and the exits 62.00 (12.00 reversal, 50.00
        // withdrawal), which leaves the balance of 319.80. Keep sale, payment and movement rows in
        // step when editing one of them.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_caixa = true where usu_001 = 1;"
            "update empresas set b_produtos_vendidos = true, b_auditoria = true where emp_001 = 1;"
            "insert into categoria (emp_001, cat_001, cat_002) values (1, 1, 'BEBIDAS'), (1, 2, 'PORCOES');"
            "insert into materiais (emp_001, mat_001, mat_003, cat_001, mat_012, mat_006) values "
            "(1, 1, 'CHOPP PILSEN', 1, 4.00, 0), (1, 2, 'PORCAO FRITAS', 2, 10.00, 2.00), (1, 3, 'CALDO VERDE', 2, 0, 0), "
            "(1, 4, 'PORCAO CALABRESA', 2, 8.00, 0);"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 15, 'MESA 05', 5, 4);"
            "insert into clientes (emp_001, cli_001, cli_002) values (1, 1, 'JOAO DA SILVA');"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado) values "
            "(1, 1, 'DINHEIRO', 1, false), (1, 2, 'VISA DEBITO', 4, false), (1, 3, 'MASTER CREDITO', 3, false), "
            "(1, 4, 'PIX', 17, false), (1, 5, 'FIADO', 5, true), (1, 6, 'ELO CREDITO DIGITAL', 3, false);"
            // Register 1: opened and closed on the 12th, every kind of movement.
            "insert into caixa (id_empresa, id_caixa, data_abertura, hora_abertura, data_fechamento, hora_fechamento, "
            "  valor_inicial, id_usuario, id_usuario_fechamento, terminal, id_situacao, valor_informado_dinheiro, "
            "  valor_informado_cartao, valor_informado_cheque, valor_informado_outros, valor_informado_mastercredito, "
            "  valor_informado_visadebito, observacao) values "
            "(1, 1, '2024-03-12 08:00:00', '08:00:00', '2024-03-12 22:30:00', '22:30:00', 100.00, 1, 3, 'CX1', 1, "
            "  300.00, 95.00, 0, 20.00, 50.00, 45.00, 'TURNO NOITE');"
            // Sale 1, table: two items, one with a discount, one cancelled; service and a sale discount.
            "insert into venda (emp_001, ven_001, ven_004, ven_024, ven_025, ven_029, ven_007, ven_008, ven_009, sit_001, "
            "  nro_pessoas, id_caixa_abertura) values "
            "(1, 1, '2024-03-12 19:30:00', 'M', 15, 101, 5.00, 9.80, 102.80, 1, 2, 1);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, gar_001, sit_001, "
            "  id_usuario_cancelamento, justificativa_cancelamento) values "
            "(1, 1, 1, 1, 5, 12.00, 60.00, 0, 2, 4, null, null), (1, 1, 2, 2, 1, 40.00, 38.00, 2.00, 2, 4, null, null), "
            "(1, 1, 3, 3, 1, 20.00, 20.00, 0, 2, 2, 1, 'CLIENTE DESISTIU');"
            "insert into encerravenda (emp_001, enc_001, ven_001, sit_001) values (1, 1, 1, 1);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values "
            "(1, 1, 1, 52.80, 1), (1, 1, 2, 50.00, 2);"
            // Sale 2, counter, paid by two credit cards (one of them no exact brand name).
            "insert into venda (emp_001, ven_001, ven_004, ven_024, ven_029, ven_009, sit_001) values "
            "(1, 2, '2024-03-12 12:10:00', 'B', 102, 24.00, 1);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, gar_001, sit_001) values "
            "(1, 2, 1, 1, 2, 12.00, 24.00, 0, 1, 4);"
            "insert into encerravenda (emp_001, enc_001, ven_001, sit_001) values (1, 2, 2, 1);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values "
            "(1, 2, 1, 14.00, 3), (1, 2, 2, 10.00, 6);"
            // Sale 3, delivery on account, with its fee and courier.
            "insert into venda (emp_001, ven_001, ven_004, ven_024, ven_029, ven_008, ven_009, sit_001, b_taxa_entrega, "
            "  id_entregador, cli_001, dat_001_1) values "
            "(1, 3, '2024-03-12 20:00:00', 'D', 103, 8.00, 48.00, 1, true, 2, 1, '2024-03-12 20:00:00');"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, gar_001, sit_001) values "
            "(1, 3, 1, 2, 1, 40.00, 40.00, 0, 1, 4);"
            "insert into encerravenda (emp_001, enc_001, ven_001, sit_001) values (1, 3, 3, 1);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values (1, 3, 1, 48.00, 5);"
            // Sale 4, PDV, cancelled after its payment: the entry and its reversal.
            "insert into venda (emp_001, ven_001, ven_004, ven_024, ven_029, ven_009, sit_001) values "
            "(1, 4, '2024-03-12 13:00:00', 'P', 104, 12.00, 2);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, gar_001, sit_001) values "
            "(1, 4, 1, 1, 1, 12.00, 12.00, 0, 1, 2);"
            "insert into encerravenda (emp_001, enc_001, ven_001, sit_001) values (1, 4, 4, 2);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values (1, 4, 1, 12.00, 1);"
            // Sale 5, tab with the cover charge, paid by PIX.
            "insert into venda (emp_001, ven_001, ven_004, ven_024, ven_026, ven_029, ven_008, ven_009, valor_couvert_m, "
            "  nro_couvert_m, sit_001) values "
            "(1, 5, '2024-03-12 21:00:00', 'C', 12, 105, 15.00, 45.00, 15.00, 1, 1);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, gar_001, sit_001) values "
            "(1, 5, 1, 4, 1, 30.00, 30.00, 0, 2, 4);"
            "insert into encerravenda (emp_001, enc_001, ven_001, sit_001) values (1, 5, 5, 1);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values (1, 5, 1, 45.00, 4);"
            "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, data, "
            "  observacao, id_venda, id_encerravenda, item_encerravenda, antecipado) values "
            "(1, 1, 1, 'E', null, 100.00, null, '2024-03-12 08:00:00', 'ABERTURA', null, null, null, false), "
            "(1, 1, 2, 'E', 'V', 52.80, 1, '2024-03-12 21:40:00', null, 1, 1, 1, false), "
            "(1, 1, 3, 'E', 'V', 50.00, 2, '2024-03-12 21:40:00', null, 1, 1, 2, false), "
            "(1, 1, 4, 'E', 'V', 14.00, 3, '2024-03-12 12:20:00', null, 2, 2, 1, false), "
            "(1, 1, 5, 'E', 'V', 10.00, 6, '2024-03-12 12:20:00', null, 2, 2, 2, false), "
            "(1, 1, 6, 'E', 'V', 48.00, 5, '2024-03-12 20:30:00', null, 3, 3, 1, false), "
            "(1, 1, 7, 'E', 'V', 12.00, 1, '2024-03-12 13:05:00', null, 4, 4, 1, false), "
            "(1, 1, 8, 'S', 'E', 12.00, 1, '2024-03-12 13:10:00', 'Estorno do movimento 7', 4, 4, 1, false), "
            "(1, 1, 9, 'E', 'V', 45.00, 4, '2024-03-12 22:00:00', null, 5, 5, 1, false), "
            "(1, 1, 10, 'E', 'S', 50.00, 1, '2024-03-12 10:15:00', 'TROCO EXTRA', null, null, null, false), "
            "(1, 1, 11, 'S', 'R', 50.00, 1, '2024-03-12 16:40:00', 'PAGAMENTO DO GELO', null, null, null, false);"
            "insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor) values (1, 1, 2, 1, 5.00);"));
        // The menu has to exist before the next line, which dereferences it, and before the tests
        // that build the form on it.
        abrirMenuComoCaixa();
        // This is the printer name that the report previews are checked against; one test blanks
        // it to provoke the warning.
        GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA-HP"), menu->arquivoCFG());
    }

    // The modal handlers go first, as one of them holds a reference to a local of its test. The
    // clock pointer is cleared while the object is still alive, since the fixture's members are
    // destroyed only after TearDown.
    void TearDown() override
    {
        plat::LimparManipuladoresModais();
        plat::DefinirRelogio(nullptr);
        TesteAppMenu::TearDown();
    }

    // Register 2, opened later: a supply and a closed sale whose amounts are wider than their fields.
    void caixaDeValoresAltos()
    {
        // The opening is 0, so the balance is 123456.78 from the sale plus 123456.78 from the
        // supply, 246913.56. The sale's whole total is also its service amount, which puts the
        // same wide number on the service line. No counted amounts are given, and the register has
        // no closing date.
        banco->executar(QStringLiteral(
            "insert into caixa (id_empresa, id_caixa, data_abertura, hora_abertura, valor_inicial, id_usuario, terminal, "
            "  id_situacao) values (1, 2, '2024-03-15 09:00:00', '09:00:00', 0, 1, 'CX2', 4);"
            "insert into venda (emp_001, ven_001, ven_004, ven_024, ven_025, ven_029, ven_008, ven_009, sit_001) values "
            "(1, 7, '2024-03-15 10:00:00', 'M', 15, 107, 123456.78, 123456.78, 1);"
            "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, data, "
            "  observacao, id_venda, antecipado) values "
            "(1, 2, 1, 'E', null, 0, null, '2024-03-15 09:00:00', 'ABERTURA', null, false), "
            "(1, 2, 2, 'E', 'V', 123456.78, 1, '2024-03-15 11:00:00', null, 7, false), "
            "(1, 2, 3, 'E', 'S', 123456.78, 1, '2024-03-15 11:30:00', 'COFRE', null, false);"));
    }

    // The tagged-text previews shown, by their text.
    void capturarPrevias()
    {
        // The list is shared with the handler, so it stays alive for as long as either the fixture
        // or the registered handler holds it. A second call starts a new empty list, which lets a
        // loop count its previews from zero each time.
        auto textos = std::make_shared<QStringList>();
        m_previas = textos;
        // Handlers are chosen by the dialog's class name, and the static cast below relies on that
        // name matching the real type.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVisualizaRelatorioTexto"), [textos](QDialog* d) {
            auto* p = static_cast<TfrmVisualizaRelatorioTexto*>(d);
            EXPECT_EQ(p->impressora(), QStringLiteral("CAIXA"));
            textos->append(p->textoImpressao());
            return int(QDialog::Rejected);
        });
    }
    // Returns a copy of the texts, in the order shown, and an empty list when nothing has been
    // captured yet.
    QStringList previas() const { return m_previas ? *m_previas : QStringList(); }

    // Owns the clock that the platform points to, so it must not be reset while it is still
    // installed.
    std::unique_ptr<plat::RelogioManual> relogio;

private:
    // The list filled by the most recently registered handler; null until capturarPrevias is
    // called.
    std::shared_ptr<QStringList> m_previas;
};

// Checks the columns computed for a list row one by one. The cancelled sale 4 leaves the PDV total
// at 0 but still counts as one PDV sale.
TEST_F(CaixaStatus, FigurasDoCaixaSomamCadaMovimentoEUmaVendaCanceladaNaoConta)
{
    TCaixaStatus s;
    s.AbrirCaixa(1, 1);
    ASSERT_EQ(s.quantidade(), 1);
    // The derived rows can be recomputed from the others. Counted: 300.00 cash + 95.00 cards + 0
    // cheque + 20.00 others = 415.00; the separate 50.00 and 45.00 per card brand are already
    // inside the 95.00 and are not added again. Difference: 415.00 - 319.80 = 95.20. Credit: 14.00
    // + 10.00 = 24.00, so both credit forms fall in one group.
    const struct {
        const char* coluna;
        const char* valor;
    } casos[] = {
        {"valor_inicial", "100.00"},
        {"total_mesa", "102.80"},
        {"total_balcao", "24.00"},
        {"total_delivery", "48.00"},
        {"total_comanda", "45.00"},
        {"total_pdv", "0"},  // its closing was cancelled
        {"qtde_vendas_mesa", "1"},
        {"qtde_vendas_pdv", "1"},  // counted with no closing condition
        {"total_desconto_item", "2.00"},
        {"total_desconto_venda", "5.00"},
        {"total_descontos", "7.00"},
        {"nro_pessoas", "2"},
        {"acrescimo_venda", "17.80"},  // service 9,80 and the delivery fee 8,00; the cover apart
        {"valor_couvert", "15.00"},
        {"total_suprimento", "50.00"},
        {"total_retirada", "50.00"},
        {"total_outros_creditos", "0"},
        {"total_outros_debitos", "0"},
        {"total_estorno", "12.00"},
        {"total_pagamento_dinheiro", "52.80"},  // the cancelled sale's entry and reversal cancel out
        {"total_pagamento_debito", "50.00"},
        {"total_pagamento_credito", "24.00"},
        {"total_pagamento_cheque", "0"},
        {"total_pagamento_outra", "45.00"},
        {"total_pagamento_fiado", "48.00"},
        {"saldo", "319.80"},
        {"total_informado", "415.00"},
        {"diferenca", "95.20"},
    };
    // Values are compared as decimals, not as text, and the column name is added to the failure
    // message because the loop hides which row failed.
    for (const auto& c : casos)
        EXPECT_EQ(s.valor(QLatin1String(c.coluna)), D(c.valor)) << c.coluna;
    // These three are texts taken from the user who opened, the user who closed and the situation
    // of the register, so they are read with texto and not valor.
    EXPECT_EQ(s.texto(QStringLiteral("nome_usuario")), QStringLiteral("Usuário CAIXA"));
    EXPECT_EQ(s.texto(QStringLiteral("nome_usuario_fechamento")), QStringLiteral("Usuário BETO"));
    EXPECT_EQ(s.texto(QStringLiteral("desc_status")), QStringLiteral("CONCLUÍDO"));
}

// The totals are grouped by payment form, movement type and sale type. Besides the cancelled sale,
// the supply and the withdrawal stay out although both are recorded in cash: DINHEIRO shows just
// the 52.80 of sale 1 and has no exit row.
TEST_F(CaixaStatus, TotaisPorFormaDePagamentoDeixamDeForaAVendaCancelada)
{
    TCaixaStatus s;
    const QList<caixa::TTotalFormaPagamento> totais = s.TotaisFormaPagamento(1, 1);
    QStringList obtido;
    // Each total is flattened to one string so that a single comparison covers the fields, the
    // number of rows and their order, which is alphabetical by form.
    for (const caixa::TTotalFormaPagamento& t : totais)
        obtido << QStringLiteral("%1|%2|%3|%4").arg(t.forma, t.tipo_movimento, t.tipo_venda, t.valor.paraTexto());
    EXPECT_EQ(obtido, (QStringList{QStringLiteral("DINHEIRO|E|Mesa|52.80"), QStringLiteral("ELO CREDITO DIGITAL|E|Balcão|10.00"),
                                   QStringLiteral("FIADO|E|Delivery|48.00"), QStringLiteral("MASTER CREDITO|E|Balcão|14.00"),
                                   QStringLiteral("PIX|E|Comanda|45.00"), QStringLiteral("VISA DEBITO|E|Mesa|50.00")}));
    // The closing's engine is this one.
    EXPECT_EQ(caixa::CriarRelatoriosCaixa(nullptr)->TotaisFormaPagamento(1, 1).size(), totais.size());
}

// Each width has its own golden file, and the printer setting is rewritten for each pass.
TEST_F(CaixaStatus, ResumoNasTresLargurasDaImpressora)
{
    for (const int colunas : {32, 42, 48}) {
        SCOPED_TRACE(colunas);
        // The width must be stored before the form is built; the assertion after the constructor
        // shows that the form has picked it up by then.
        GravarConfigInteiro(QStringLiteral("COLUNAS"), colunas, TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA")));
        TfrmCaixaStatus form(menu.get());
        ASSERT_EQ(form.status().numero_colunas_impressora, colunas);
        // Registering again inside the loop gives this width a fresh list, so the size check
        // expects 1 and not a running count.
        capturarPrevias();
        form.acoes.value(QStringLiteral("Resumido"))->trigger();
        ASSERT_EQ(previas().size(), 1);
        EXPECT_DOURADO(previas().first(), QStringLiteral("caixa_resumo_%1.txt").arg(colunas));
        for (const QString& l : previas().first().split(QStringLiteral("\r\n"))) {
            // Lines with a closing tag are skipped because the tag characters count in the string
            // length without taking up columns on paper. Empty lines have no width to check.
            if (!l.isEmpty() && !l.contains(QLatin1String("</"))) {
                EXPECT_EQ(l.size(), colunas) << l.toStdString();
            }
        }
    }
}

// The list of controls that do not fit must be empty for both screen sizes. Joining it to text
// puts the offenders' names in the failure message.
TEST_F(CaixaStatus, CabeNasTelas)
{
    TfrmCaixaStatus form(menu.get());
    for (const QSize& tela : {testsupport::Tela1366, testsupport::Tela1024})
        EXPECT_EQ(testsupport::NaoCabe(&form, tela).join(QLatin1Char('\n')).toStdString(), "") << tela.width();
}

// The detailed text is printed twice from one form, so a total or section left over from the first
// run would show up as a difference in the second.
TEST_F(CaixaStatus, DetalhadoComTodasAsSecoes)
{
    TfrmCaixaStatus form(menu.get());
    capturarPrevias();
    form.acoes.value(QStringLiteral("Detalhado"))->trigger();
    form.acoes.value(QStringLiteral("Detalhado"))->trigger();
    ASSERT_EQ(previas().size(), 2);
    EXPECT_DOURADO(previas().first(), QStringLiteral("caixa_detalhado.txt"));
    EXPECT_EQ(previas().at(1), previas().first());  // twice the same text
}

// Prints without a form, handing over the closing moment. The register is recorded as closed on
// 12/03 at 22:30, but the text must show the given 13/03 at 00:05.
TEST_F(CaixaStatus, DetalhadoDoFechamentoUsaOMomentoDadoEZeraOsCampos)
{
    TCaixaStatus s;
    capturarPrevias();
    s.ImprimirDetalhado(QDateTime(QDate(2024, 3, 13), QTime(0, 5)), 1, 1);
    ASSERT_EQ(previas().size(), 1);
    EXPECT_TRUE(previas().first().contains(QStringLiteral("DATA FECHAMENTO:  13/03/2024  HRS:00:05\r\n")));
    // Printing clears the selection fields afterwards, so a caller that prints again from the same
    // object has to give the register and company anew.
    EXPECT_EQ(s.AIDCaixa, 0);
    EXPECT_EQ(s.AEmpresa, 0);
    EXPECT_FALSE(s.AData.isValid());
}

// The conference section, by the company's switches: with the recorded values only the cash is
// compared; without, the withdrawals leave the cash group and each form finds its counted column.
TEST_F(CaixaStatus, ConferenciaPelasDuasRegras)
{
    // With the switch on, the other forms are taken as counted at their own amount, so only cash
    // differs: 300.00 - 52.80 = 247.20. With it off, cash becomes 52.80 - 50.00 withdrawn = 2.80.
    // FIADO and PIX are both set against the same 20.00 of others, MASTER CREDITO against 50.00
    // and VISA DEBITO against 45.00. ELO CREDITO DIGITAL has no counted column and keeps its own
    // 10.00. The total difference is then 445.00 - 169.80 = 275.20.
    const struct {
        bool buscar;
        QStringList linhas;
    } casos[] = {
        {true,
         {QStringLiteral("DINHEIRO         52,80    300,00    247,20"), QStringLiteral("ELO CREDITO D    10,00     10,00      0,00"),
          QStringLiteral("FIADO            48,00     48,00      0,00"), QStringLiteral("MASTER CREDIT    14,00     14,00      0,00"),
          QStringLiteral("PIX              45,00     45,00      0,00"), QStringLiteral("VISA DEBITO      50,00     50,00      0,00"),
          QStringLiteral("TOTAL GERAL     219,80    467,00    247,20")}},
        {false,
         {QStringLiteral("DINHEIRO          2,80    300,00    297,20"), QStringLiteral("ELO CREDITO D    10,00     10,00      0,00"),
          QStringLiteral("FIADO            48,00     20,00    -28,00"), QStringLiteral("MASTER CREDIT    14,00     50,00     36,00"),
          QStringLiteral("PIX              45,00     20,00    -25,00"), QStringLiteral("VISA DEBITO      50,00     45,00     -5,00"),
          QStringLiteral("TOTAL GERAL     169,80    445,00    275,20")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.buscar);
        // The switch is changed before the status object is created, so each pass opens the
        // register under its own rule.
        banco->executar(QStringLiteral("update empresas set b_buscar_valores_fechamento_caixa = %1").arg(c.buscar ? "true" : "false"));
        TCaixaStatus s;
        s.AbrirCaixa(1, 1);
        const QString texto = s.TextoDetalhado();
        const qsizetype inicio = texto.indexOf(QStringLiteral("FORMA PAG."));
        // Stops here when the heading is absent; a position of -1 would make the slicing below
        // compare unrelated lines.
        ASSERT_GE(inicio, 0);
        const QStringList linhas = texto.mid(inicio).split(QStringLiteral("\r\n"));
        QStringList conferencia;
        // Counted from the heading at index 0, the six payment forms are at 2 to 7 and the total
        // is at 9. Another payment form in the fixture's sales would shift the total and break
        // both indexes.
        for (const QString& l : linhas.mid(2, 6))
            conferencia << l;
        conferencia << linhas.at(9);
        EXPECT_EQ(conferencia, c.linhas);
    }
}

// An amount too wide for its field must push the line out and not lose digits.
TEST_F(CaixaStatus, ValoresMaioresQueOCampoSaemInteiros)
{
    caixaDeValoresAltos();
    TCaixaStatus s;
    s.AbrirCaixa(2, 1);
    const QStringList resumo = s.TextoResumido(32).split(QStringLiteral("\r\n"));
    // The label takes 21 characters and the amount 12, so this line is 33 long on a 32-column
    // print: the padding between them shrinks to nothing and the number stays whole. The opening
    // line below is padded to exactly 32.
    EXPECT_TRUE(resumo.contains(QStringLiteral("TX. SERVIÇO / ENTREGAR$ 123456,78"))) << resumo.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(resumo.contains(QStringLiteral("CAIXA INICIAL            R$ 0,00")));  // normal amounts as before
    const QStringList detalhado = s.TextoDetalhado().split(QStringLiteral("\r\n"));
    // 246913,56 is the sale plus the supply. The counted balance is 0,00 because register 2 was
    // given no counted amounts.
    for (const char* linha : {"TOTAL ENTRADAS:  R$ 123456,78", "<n>SALDO INFORMADO:  </n>   <e>R$ 0,00</e>",
                              "<n>SALDO DO CAIXA</n>:   <e>R$ 246913,56</e>"})
        EXPECT_TRUE(detalhado.contains(QString::fromUtf8(linha))) << linha;
}

// Register 3 has no movement rows at all, not even an opening one, so the sums run over nothing
// and must come out as zero.
TEST_F(CaixaStatus, CaixaSemMovimentosImprimeZeros)
{
    banco->executar(QStringLiteral(
        "update caixa set valor_informado_outros = 7.00 where id_caixa = 1;"
        "insert into caixa (id_empresa, id_caixa, data_abertura, hora_abertura, valor_inicial, id_usuario, terminal, "
        "  id_situacao, valor_informado_outros) values (1, 3, '2024-03-16 09:00:00', '09:00:00', 0, 1, 'CX3', 4, 7.00)"));
    TCaixaStatus s;
    s.AbrirCaixa(3, 1);
    for (const char* coluna : {"total_mesa", "saldo", "total_descontos", "total_pagamento_dinheiro", "acrescimo_venda"})
        EXPECT_EQ(s.valor(QLatin1String(coluna)), Decimal()) << coluna;
    // The counted 7.00 less a balance of 0 gives 7.00: a missing movement total must act as zero
    // and not blank out the difference.
    EXPECT_EQ(s.valor(QStringLiteral("diferenca")), D("7.00"));
    const QStringList linhas = s.TextoDetalhado().split(QStringLiteral("\r\n"));
    // One line with an empty name and zero amounts, in the net sales and in the conference.
    for (const char* linha : {"                            0,00     0,00%", "TOTAL VENDA LIQUIDA:     R$ 0,00",
                              "                  0,00      0,00      0,00", "DATA FECHAMENTO:              HRS:     "})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(linha))) << linha;
    // Sections without rows drop their heading too. The audit section is missing for lack of data,
    // as the company's b_auditoria switch is on.
    EXPECT_FALSE(linhas.contains(QStringLiteral("-----------ENTRADA DE CAIXA---------------")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("               AUDITORIA                  ")));
}

// Three registers are in range: 1 on the 12th, 2 on the 15th and 4 on the 20th.
TEST_F(CaixaStatus, ListaDoMesAteHojeComOCaixaMaisNovoSelecionado)
{
    caixaDeValoresAltos();
    // These rows probe the edges of the filter: one late on the last day of February, one in the
    // last minute of the final day, and one inside the range but for company 2.
    banco->executar(QStringLiteral(
        "insert into caixa (id_empresa, id_caixa, data_abertura, hora_abertura, id_situacao) values "
        "(1, 3, '2024-02-29 23:00:00', '23:00:00', 1), (1, 4, '2024-03-20 23:59:00', '23:59:00', 4), "
        "(2, 5, '2024-03-18 10:00:00', '10:00:00', 4)"));
    TfrmCaixaStatus form(menu.get());
    EXPECT_EQ(form.dtpDataInicial->date(), QDate(2024, 3, 1));
    EXPECT_EQ(form.dtpDataFinal->date(), QDate(2024, 3, 20));
    ASSERT_EQ(form.status().quantidade(), 3);  // not February's, not the other company's
    // The clock says 09:00, yet a register opened at 23:59 that day is listed, so the final date
    // covers its whole day and not just the time up to now.
    EXPECT_EQ(form.qrCaixa().inteiro(QStringLiteral("id_caixa")), 4);  // opened at 23:59 of the final day
    EXPECT_EQ(form.figura(QStringLiteral("VENDAS MESA")), QStringLiteral("0,00"));

    // Row 0 is the oldest register, number 1, because the list runs in order of opening. Selecting
    // it must refresh the figures, which until now showed register 4.
    form.SelecionarLinha(0);
    EXPECT_EQ(form.figura(QStringLiteral("VENDAS MESA")), QStringLiteral("102,80"));
    EXPECT_EQ(form.figura(QStringLiteral("SALDO ATUAL")), QStringLiteral("319,80"));
    EXPECT_EQ(form.figura(QStringLiteral("DATA DE FECHAMENTO")), QStringLiteral("12/03/2024"));
    EXPECT_EQ(form.figura(QStringLiteral("MESA")), QStringLiteral("1"));

    // Setting the date is enough to reload the list: with the range ending on the 12th only
    // register 1 remains.
    form.dtpDataFinal->setDate(QDate(2024, 3, 12));  // refilters
    EXPECT_EQ(form.status().quantidade(), 1);
    // The start is now one day after the end; such a range gives an empty list and no error.
    form.dtpDataInicial->setDate(QDate(2024, 3, 13));
    EXPECT_EQ(form.status().quantidade(), 0);

    testsupport::RespondedorTeste r;
    // The three calls below each answer with a message when no register is selected. Printing and
    // consulting use different wording.
    r.esperar(3);
    form.ImprimeRelatorioResumidoCaixa();
    form.ImprimeRelatorioDetalhadoCaixa();
    form.AbreRelatorio(TRelatorioCaixa::Retiradas);
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Não existe caixa selecionado para imprimir!"),
                                       QStringLiteral("Não existe caixa selecionado para imprimir!"),
                                       QStringLiteral("Não existe caixa selecionado para consultar!")}));
}

// Runs each report action on register 1 and checks its title, number of records and page count,
// then looks at the printed text of one report and the nested rows of another.
TEST_F(CaixaStatus, RelatoriosDoCaixaSelecionado)
{
    TfrmCaixaStatus form(menu.get());
    QList<plat::TRelatorio> vistos;
    // The handler keeps the report for inspection and closes the dialog with Rejected. It refers
    // to a local list, so it must not fire after this test has ended.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&vistos](QDialog* d) {
        auto* p = static_cast<TfrmPreviewRelatorio*>(d);
        EXPECT_EQ(p->impressora, QStringLiteral("CAIXA-HP"));
        vistos.append(p->relatorio());
        return int(QDialog::Rejected);
    });
    // The counts follow from the fixture. Withdrawals give 1 because the reversal, also an exit,
    // is not one of them. Products sold give 3, as the one product whose only item was cancelled
    // is left out. Cancelled products give 2: the item dropped from sale 1 and the item of
    // cancelled sale 4.
    const struct {
        const char* acao;
        const char* titulo;
        int registros;
    } casos[] = {
        {"Retiradas / Sangrias", "RELATÓRIO DE RETIRADAS", 1},
        {"Suprimentos (+)", "RELATÓRIO DE SUPRIMENTOS", 1},
        {"Detalhamento entregas Delivery e taxa de serviço", "ACRÉSCIMOS E TAXAS EM VENDAS", 3},
        {"Detalhamento de vendas/Delivery", "DETALHAMENTO DE VENDAS", 1},
        {"Taxa de Couvert", "TAXAS DE COUVERT", 3},
        {"Cancelamentos de Produtos", "PRODUTOS CANCELADOS", 2},
        {"Produtos Vendidos", "PRODUTOS VENDIDOS", 3},
        {"Desconto nos Itens", "DESCONTO NOS ITENS", 1},
        {"Desconto de Vendas/Imprime nome do Cliente", "DESCONTO EM VENDAS", 1},
        {"Lucro de Venda", "LUCRO DOS PRODUTOS VENDIDOS", 3},
        {"Totalizador p/Forma de Pagamento", "TOTALIZADOR FORMA DE PAGAMENTO", 6},
        {"Resumo de delivery e taxa de serviço", "ACRÉSCIMOS E TAXAS EM VENDAS", 3},
        {"Vendas Fiado", "VENDAS FIADO / CREDIÁRIO", 1},
    };
    form.SelecionarLinha(0);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.acao);
        // The handler appends, so the list is emptied before each action for the size check to
        // hold.
        vistos.clear();
        QAction* a = form.acoes.value(QString::fromUtf8(c.acao));
        // An unknown action text yields a null pointer, which has to stop the test before trigger
        // is called on it.
        ASSERT_TRUE(a);
        a->trigger();
        ASSERT_EQ(vistos.size(), 1);
        EXPECT_EQ(vistos.first().variaveis.value(QStringLiteral("sTituloRep")).toString(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(vistos.first().registros.size(), c.registros);
        EXPECT_GE(plat::ContarPaginas(vistos.first()), 1);
    }
    // The register's header on every report, whatever the rows' own fields are called.
    vistos.clear();
    form.acoes.value(QStringLiteral("Cancelamentos de Produtos"))->trigger();
    ASSERT_EQ(vistos.size(), 1);
    // The folder and the PDF in it are removed when this object goes out of scope, so the text is
    // read back within the test.
    QTemporaryDir pasta;
    plat::SalvarRelatorioPdf(vistos.first(), pasta.filePath(QStringLiteral("cancelados.pdf")));
    const QString texto = testsupport::textoPdf(pasta.filePath(QStringLiteral("cancelados.pdf")));
    // The total 32,00 is the cancelled 20.00 item of sale 1 plus the 12.00 item of sale 4. Sales
    // are printed by their ven_029 number, 101 and 104, and not by the key ven_001.
    for (const char* t : {"USUÁRIO: Usuário CAIXA", "STATUS: CONCLUÍDO", "DATA DE ABERTURA: 12/03/2024 08:00", "TURNO NOITE",
                          "VENDA: 101 MESA 05", "Motivo: CLIENTE DESISTIU", "VENDA: 104 PDV", "32,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();

    // The delivery detail lists the sale's items under it.
    vistos.clear();
    form.acoes.value(QStringLiteral("Detalhamento de vendas/Delivery"))->trigger();
    ASSERT_EQ(vistos.size(), 1);
    // Sale 3 is the only delivery and has a single item, which arrives as a nested detail list
    // named itens.
    EXPECT_EQ(vistos.first().registros.first().detalhes.value(QStringLiteral("itens")).size(), 1);

    testsupport::RespondedorTeste r;
    // Three reports have no rows for this register, and each must say so with a message where the
    // others open a preview.
    r.esperar(3);
    form.acoes.value(QStringLiteral("CFE (Cupom Fiscal)"))->trigger();
    form.acoes.value(QStringLiteral("Produtos Devolvidos"))->trigger();
    form.acoes.value(QStringLiteral("Detalhamento de vendas/Delivery (retirada balcão)"))->trigger();
    EXPECT_EQ(r.textos(), QStringList(3, QStringLiteral("Não existem dados para exibir neste relatório!")));
    form.acoes.value(QStringLiteral("Fechamento de vendas por operador"))->trigger();  // does nothing
}

// The summary is written straight to the given path, through the object that CriarRelatoriosCaixa
// returns and with no form. The text is read back from the PDF, so the check covers the content
// and not the layout.
TEST_F(CaixaStatus, ResumoEmPdfParaOFechamento)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("Caixa12-03-2024(cod-1).pdf"));
    caixa::CriarRelatoriosCaixa(nullptr)->ExportarResumoPdf(1, 1, arquivo);
    const QString texto = testsupport::textoPdf(arquivo);
    for (const char* t : {"RESUMO DE CAIXA", "SALDO ATUAL", "R$ 319,80", "TURNO NOITE", "QTD. VENDAS PDV"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
}

TEST_F(CaixaStatus, SemODireitoDeAcessoAoCaixaATelaNaoAbre)
{
    // The right is withdrawn after the menu was opened with it, so the refusal shows that it is
    // checked when the screen opens and not just at the start of the session.
    banco->executar(QStringLiteral("update usuarios set b_acesso_caixa = false where usu_001 = 1"));
    testsupport::RespondedorTeste r;
    // Two refusals are expected: one through ExecutarCaixaStatus and one from building the form
    // directly.
    r.esperar(2);
    ExecutarCaixaStatus(menu.get());  // no modal dialog: the strict seam would fail the test
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().first().texto, QStringLiteral("Acesso negado para o usuário Usuário CAIXA!"));
    // The constructor reports the refusal and then throws EAbort, so no half-built form is left to
    // use. ExecutarCaixaStatus above lets no exception out, which is why it needs no such guard.
    EXPECT_THROW(TfrmCaixaStatus form(menu.get()), plat::EAbort);
    EXPECT_EQ(r.mensagens().size(), 2);
}

TEST_F(CaixaStatus, AvisaQuandoAImpressoraDoCaixaNaoEstaDefinida)
{
    // Blanks the name stored by SetUp. This has to happen before the form is built, because the
    // warning comes from its constructor.
    GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QString(), menu->arquivoCFG());
    testsupport::RespondedorTeste r;
    r.esperar();
    TfrmCaixaStatus form(menu.get());
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O caminho da impressora do caixa não está definido!")});
    EXPECT_EQ(form.status().quantidade(), 1);  // the screen opens all the same
}

}  // namespace
