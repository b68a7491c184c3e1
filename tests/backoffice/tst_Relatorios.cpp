// The reports' forms and printouts on the month of fixture sales of core/FixtureRelatorios.h: the
// fiscal sales report and the PDFs, the forms without data, the charts, the ABC curves and the house
// summary, the customers' reports, the price adjustment and the product labels.
#include "FixtureBackoffice.h"
#include "core/FixtureRelatorios.h"
#include "RelatoriosEstoque.h"
#include "RelatoriosVendas.h"
#include "GraficosVendas.h"
#include "frmGraficoVendas.h"
#include "RelatoriosABC.h"
#include "_frmResumoCasa.h"
#include "frmRelatorioABC.h"
#include "RelatoriosClientes.h"
#include "ReajustePreco.h"
#include "frmProdutoReajustePreco.h"
#include "EtiquetaProduto.h"
#include "frmEtiquetaProduto.h"
#include "frmRelatorioEstoque.h"
#include <RelatorioControles.h>
#include <QCheckBox>
#include "frmRelatorioHistoricoVendasCliente.h"
#include <DialogoArquivo.h>
#include <Relogio.h>
#include <QLabel>
#include "frmRelatorioVendas.h"

#include <Modal.h>
#include <RelatorioPdf.h>
#include <RelatorioPreview.h>
#include <Sql.h>

#include <QComboBox>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QSpinBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using relatorios::TFiltroRelatorioVendas;
using Relatorios = TesteRelatoriosSobre<TesteApp>;

// Takes the fiscal report through the form and two sales reports straight from their query, and
// reads each PDF back as text with textoPdf. The checks therefore cover what lands on the page,
// not only the rows behind it.
TEST_F(Relatorios, GeraRelatorioCFeEPdfs)
{
    QTemporaryDir pasta;
    TfrmRelatorioVendas form(nullptr, 0);
    const QString vazio = pasta.filePath(QStringLiteral("fev/NFCE.pdf"));
    // No sale of the fixture falls in February for this report, so the call returns false. The
    // target is given inside a folder that does not exist yet, so that the checks after it can see
    // whether anything was created on disk.
    EXPECT_FALSE(form.GeraRelatorioCFe(8, QDate(2026, 2, 1), QDate(2026, 2, 28), QStringLiteral("nfce"), true, vazio,
                                       QStringLiteral("0")));
    EXPECT_FALSE(QFile::exists(vazio));
    // The folder must not appear either: creating it before knowing that there are rows would
    // leave an empty "fev" behind for each month without sales.
    EXPECT_FALSE(QDir(pasta.filePath(QStringLiteral("fev"))).exists());
    const QString cfe = pasta.filePath(QStringLiteral("mar/NFCE_emitidos.pdf"));
    // An ASSERT, because the text is read from this file next. The "mar" folder does not exist
    // before the call, so a report with rows has to create it by itself.
    ASSERT_TRUE(form.GeraRelatorioCFe(8, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("nfce"), true, cfe,
                                      QStringLiteral("0")));
    const QString t8 = textoPdf(cfe);
    EXPECT_TRUE(t8.contains(QStringLiteral("RELATÓRIO DE CFe EMITIDOS (NFCE)"))) << t8.toStdString();
    EXPECT_TRUE(t8.contains(QStringLiteral("CLIENTE X")));
    EXPECT_TRUE(t8.contains(QStringLiteral("55,00")));

    const QString nfe = pasta.filePath(QStringLiteral("mar/NFe.pdf"));
    // The same method with 15 and "NFe" gives another title and a status line. The "mar" folder is
    // already there this time, which must not count as a failure.
    ASSERT_TRUE(form.GeraRelatorioCFe(15, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("NFe"), true, nfe,
                                      QStringLiteral("0")));
    const QString t15 = textoPdf(nfe);
    EXPECT_TRUE(t15.contains(QStringLiteral("RELATÓRIO DE NOTA FISCAL DE SAÍDA")));
    EXPECT_TRUE(t15.contains(QStringLiteral("SITUAÇÃO: Autorizadas")));
    EXPECT_TRUE(t15.contains(QStringLiteral("PERÍODO: 01/03/2026 a 31/03/2026")));
    EXPECT_TRUE(t15.contains(QStringLiteral("100,00")));
    // Read with the count below it: 100,00 is in, 70,00 is out and the quantity is 1, so a single
    // note passed the period and the status.
    EXPECT_FALSE(t15.contains(QStringLiteral("70,00")));
    EXPECT_TRUE(t15.contains(QStringLiteral("QUANTIDADE 1"))) << t15.toStdString();
    EXPECT_TRUE(t15.contains(QStringLiteral("TOTAL")));

    // Reports 0 and 19 are rendered without the form: build the query, open it, lay it out, save
    // it. The two have nothing in common on the page, hence the separate checks by index.
    for (int indice : {0, 19}) {
        plat::Consulta q;
        relatorios::MontarConsultaVendas(indice, filtro(), q);
        q.abrir();
        const QString arq = pasta.filePath(QStringLiteral("r%1.pdf").arg(indice));
        // The layout gets the same index and filter as the query above. They have to agree, since
        // the layout for one index reads the columns that the query for that index selects.
        plat::SalvarRelatorioPdf(relatorios::RelatorioVendas(indice, filtro(), false, q), arq);
        const QString t = textoPdf(arq);
        if (indice == 0) {
            EXPECT_TRUE(t.contains(QStringLiteral("RELATÓRIO DE VENDA DE PRODUTOS")));
            EXPECT_TRUE(t.contains(QStringLiteral("REFRIGERANTE")));
            EXPECT_TRUE(t.contains(QStringLiteral("Total:")));
            EXPECT_TRUE(t.contains(QStringLiteral("60,00"))) << t.toStdString();
        } else {
            // The three amounts hang together: 95,00 received less 30,00 spent leaves 65,00 as the
            // last running balance.
            EXPECT_TRUE(t.contains(QStringLiteral("RESUMO FINANCEIRO")));
            EXPECT_TRUE(t.contains(QStringLiteral("95,00"))) << t.toStdString();  // receipts
            EXPECT_TRUE(t.contains(QStringLiteral("30,00")));                    // expenses
            EXPECT_TRUE(t.contains(QStringLiteral("65,00")));                    // last running balance
        }
    }
}

// Follows one click on print through its outcomes: stopped by a bad supplier, stopped by an empty
// result, and shown in the preview. The form starts on report 3 and the month is set by hand.
TEST_F(Relatorios, FormularioMostraSemDadosEFornecedorInvalido)
{
    // Collects the texts of the message boxes. In this test esperar() is called before each click
    // that shows one, and textos() returns them in the order shown.
    testsupport::RespondedorTeste resp;
    TfrmRelatorioVendas form(nullptr, 3);
    form.edInicio->setDate(QDate(2026, 3, 1));
    form.edFim->setDate(QDate(2026, 3, 31));
    // Not a number, so the click must end at the supplier check, before a query is run for it.
    form.edFornecedor->setText(QStringLiteral("abc"));
    resp.esperar();
    form.btImprimirClick();
    form.edFornecedor->setText(QString());
    resp.esperar();
    form.btImprimirClick();
    // The whole list is compared, so it also proves that the first click stopped at its own
    // warning: had it gone on to the query, "Sem dados para exibir!" would be in the list twice.
    EXPECT_EQ(resp.textos(), (QStringList{QStringLiteral("Fornecedor inválido, Por favor informe um fornecedor válido"),
                                          QStringLiteral("Sem dados para exibir!")}));
    QList<plat::TRelatorio> vistos;
    // Takes the place of the user in the preview, found by the dialog's class name. It copies the
    // report out of the dialog, because the dialog does not outlive the call, and returns Rejected
    // to close it at once.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&vistos](QDialog* d) {
        vistos.append(static_cast<TfrmPreviewRelatorio*>(d)->relatorio());
        return int(QDialog::Rejected);
    });
    form.cbRelatorio->setCurrentIndex(0);
    form.cbFiltrarPor->setCurrentIndex(1);  // Mesa
    form.btImprimirClick();
    // An ASSERT, since at(0) on an empty list would abort the whole run instead of failing this
    // test.
    ASSERT_EQ(vistos.size(), 1);
    EXPECT_EQ(vistos.at(0).registros.size(), 2);
    // "Mesa" does not filter report 3.
    form.cbRelatorio->setCurrentIndex(3);
    form.edFornecedor->setText(QStringLiteral("1"));
    form.btImprimirClick();
    // Two by now, as the handler appends: the report of the first click is still at index 0 and
    // the new one is at index 1.
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos.at(1).registros.size(), 1);
    // The handler holds a reference to the local list, so it is taken out before the list goes out
    // of scope. Left registered, a later preview would write to a dead object.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), nullptr);
}


// The stock form opened on report 7: which filters that report leaves usable, the message for an
// empty period, and a supplier code that is not found.
TEST_F(Relatorios, FormularioEstoqueSemDados)
{
    testsupport::RespondedorTeste resp;
    TfrmRelatorioEstoque form(nullptr, 7);
    // The report chosen in the constructor already decides which filters can be used: the date
    // group stays enabled, while category and kind of movement are greyed out with no further
    // call.
    EXPECT_FALSE(form.gbCategoria->isEnabled());
    EXPECT_TRUE(form.gbData->isEnabled());
    EXPECT_FALSE(form.cbTipoMovimento->isEnabled());
    // January 2025 lies over a year before the fixture's month, so the query comes back empty.
    form.edInicio->setDate(QDate(2025, 1, 1));
    form.edFim->setDate(QDate(2025, 1, 31));
    resp.esperar();
    form.btImprimirClick();
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("Sem dados para os critérios selecionados!")});
    // An unknown supplier clears the filter with the lookup's warning.
    form.edFornecedor->setText(QStringLiteral("77"));
    // Drops the "Sem dados" text read above; otherwise the count of 1 below would include it and
    // the lookup's warning could not be told apart.
    resp.limpar();
    resp.esperar();
    form.edFornecedorExit();
    // 0 stands for no supplier here. The code that was typed must not stay behind as a filter when
    // the lookup fails.
    EXPECT_EQ(form.cod_fornecedor, 0);
    EXPECT_EQ(resp.textos().size(), 1);
}

// The charts: labels cut to 25 and 20 characters, the order, the cut to N, one row per person, a
// negative profit in the legend only, and the legend's check box hiding its slice.
TEST_F(Relatorios, GraficosRotulosOrdemECorte)
{
    // Sets up the edge cases: a product name and a customer name longer than their labels allow,
    // people on sale 2, and a cost of 50 for product 2, which sells for 40.00 and so makes a loss.
    banco->executar(QStringLiteral(
        "update materiais set mat_003 = 'REFRIGERANTE DE COLA LATA 350 ML' where emp_001 = 1 and mat_001 = 1;"
        "update clientes set cli_002 = 'CLIENTE COM NOME MUITO COMPRIDO' where emp_001 = 1 and cli_001 = 1;"
        "update venda set ven_008 = 2, id_entregador = 10 where emp_001 = 1 and ven_001 = 2;"
        "update materiais set mat_012 = 50 where emp_001 = 1 and mat_001 = 2;"));
    // One filter is shared by the cases below and changed step by step, so their order matters:
    // porValor and registros keep the value given last.
    relatorios::TFiltroGrafico f;
    f.empresa = 1;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    // Turns each slice into "label=value" with three decimals, so that one list comparison covers
    // the labels, the values and the order together.
    const auto texto = [](const QList<relatorios::TFatiaGrafico>& l) {
        QStringList r;
        for (const auto& x : l)
            r << x.descricao + QLatin1Char('=') + x.valor.arredondado(3).paraTexto();
        return r;
    };
    // Charts 0 and 1 hold the same two products in opposite order: 4 then 1, and 1 then 4. The
    // long name ends at "LATA", its 25th character.
    EXPECT_EQ(texto(relatorios::DadosGrafico(0, f)),
              (QStringList{QStringLiteral("REFRIGERANTE DE COLA LATA=4.000"), QStringLiteral("FILE=1.000")}));
    EXPECT_EQ(texto(relatorios::DadosGrafico(1, f)),
              (QStringList{QStringLiteral("FILE=1.000"), QStringLiteral("REFRIGERANTE DE COLA LATA=4.000")}));
    f.porValor = true;
    // The 20 characters include the customer's code in front: "1 " takes two of them and leaves 18
    // for the name, which ends at the "M" of "MUITO".
    EXPECT_EQ(texto(relatorios::DadosGrafico(2, f)), QStringList{QStringLiteral("1 CLIENTE COM NOME M=55.000")});
    // One row for the waiter over his sales, not one row per sale. The same chart gives 7.500 by
    // value here and 2.000 by quantity below.
    EXPECT_EQ(texto(relatorios::DadosGrafico(4, f)), QStringList{QStringLiteral("GARCOM A=7.500")});
    f.porValor = false;
    EXPECT_EQ(texto(relatorios::DadosGrafico(4, f)), QStringList{QStringLiteral("GARCOM A=2.000")});
    // The cut must come after the ordering: with one row left, chart 0 keeps the 4.000 and chart 1
    // the 1.000. Cutting first would leave the same product in both.
    f.registros = 1;
    EXPECT_EQ(texto(relatorios::DadosGrafico(0, f)), QStringList{QStringLiteral("REFRIGERANTE DE COLA LATA=4.000")});
    EXPECT_EQ(texto(relatorios::DadosGrafico(1, f)), QStringList{QStringLiteral("FILE=1.000")});
    // Profit: 20.00 - 2.00 x 4 and 40.00 - 50.00 x 1.
    EXPECT_EQ(texto(relatorios::DadosGrafico(3, f)), QStringList{QStringLiteral("REFRIGERANTE DE COLA LATA=12.000")});
    // Money gets the currency sign, two decimals and a thousands separator. A quantity gets no
    // separator and loses its trailing zeros, so 1234.500 is shown as 1234,5 and 4.000 as 4.
    EXPECT_EQ(relatorios::TextoValorGrafico(plat::Decimal::deTexto(u"1234.5"), true), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(relatorios::TextoValorGrafico(plat::Decimal::deTexto(u"1234.500"), false), QStringLiteral("1234,5"));
    EXPECT_EQ(relatorios::TextoValorGrafico(plat::Decimal::deTexto(u"4.000"), false), QStringLiteral("4"));

    testsupport::RespondedorTeste resp;
    // Opened on the profit chart, which exists in money only: "Valor" is checked and "Quantidade"
    // is disabled.
    TfrmGraficoVendas form(nullptr, 3);
    EXPECT_TRUE(form.rbValor->isChecked());
    EXPECT_FALSE(form.rbQuantidade->isEnabled());
    form.edInicio->setDate(f.inicio);
    form.edFim->setDate(f.fim);
    form.Abrir();
    // Two legend rows but one slice: a pie cannot draw the loss of 40.00 - 50.00 = -10.00, so it
    // is told in the legend alone.
    ASSERT_EQ(form.lvLegenda->count(), 2);
    EXPECT_EQ(form.serie->count(), 1);
    // The list of slices runs parallel to the legend, with a null pointer for a row that has no
    // slice. Code that goes from a legend row to its slice has to check for it.
    EXPECT_EQ(form.fatias.at(1), nullptr);
    EXPECT_EQ(form.lvLegenda->item(1)->text(), QStringLiteral("FILE - R$ -10,00"));
    // Switching to chart 0 keeps "Valor".
    form.cbGrafico->setCurrentIndex(0);
    EXPECT_TRUE(form.rbValor->isChecked());
    // Possible again under chart 0, which has quantities. Changing the option is followed by
    // Abrir(), which reloads the data.
    form.rbQuantidade->setChecked(true);
    form.Abrir();
    ASSERT_EQ(form.serie->count(), 2);
    EXPECT_EQ(form.lvLegenda->item(0)->text(), QStringLiteral("REFRIGERANTE DE COLA LATA - 4"));
    // Unchecking sets the slice to 0 instead of removing it, so the positions of legend and slices
    // stay matched and the slice can be given its value back.
    form.lvLegenda->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form.fatias.at(0)->value(), 0.0);
    form.rbRotuloPorcentagem->setChecked(true);
    // Percentages are taken over the slices still checked: with the 4 hidden, FILE is 1 of 1 and
    // reads 100 %. With it back, FILE is 1 of 5 and reads 20 %.
    EXPECT_EQ(form.lvLegenda->item(1)->text(), QStringLiteral("FILE - 100 %"));
    form.lvLegenda->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(form.fatias.at(0)->value(), 4.0);
    EXPECT_EQ(form.lvLegenda->item(1)->text(), QStringLiteral("FILE - 20 %"));
    // No rows: the message, and the chart stays empty.
    form.edInicio->setDate(QDate(2025, 1, 1));
    form.edFim->setDate(QDate(2025, 1, 2));
    resp.esperar();
    form.Abrir();
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("Sem dados para exibir com estes critérios de pesquisa!")});
    // An empty result leaves no series at all rather than one without slices, so this pointer may
    // be null after Abrir().
    EXPECT_EQ(form.serie, nullptr);
}

// The ABC rankings and card fees: shares that need a total, 100 % per category, a fee of 0, a zero
// total giving 0; the printout describes the last filtering; the house summary of a day.
TEST_F(Relatorios, CurvasABCCartoesEResumoDaCasa)
{
    // Adds two card forms, one with a fee of 2.50 and one with 0, and splits the payment of sale 1
    // into 30.00 and 25.00. The 500.00 on sale 3 must not be counted: CREDITO still shows 25.00
    // below.
    banco->executar(QStringLiteral(
        "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, taxa, sit_001) values"
        " (1, 2, 'CREDITO', 3, 2.50, 4), (1, 3, 'DEBITO', 4, 0, 4);"
        "insert into encerravenda (emp_001, enc_001, ven_001) values (1, 1, 1), (1, 2, 2), (1, 3, 3);"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values"
        " (1, 1, 1, 30.00, 1), (1, 1, 2, 25.00, 2), (1, 2, 1, 5.00, 3), (1, 3, 1, 500.00, 2);"));
    const relatorios::TPeriodo p{1, QDate(2026, 3, 1), QDate(2026, 3, 31)};
    // "percent" is the share in the whole ranking and "percent_cat" the share within the row's
    // category, so they add up to 100 over different sets of rows.
    const QStringList campos{QStringLiteral("cod_ref"), QStringLiteral("total_quantidade"), QStringLiteral("percent"),
                             QStringLiteral("percent_cat")};
    plat::Consulta q;
    relatorios::MontarConsultaABC(0, false, p, q);
    // 20 of 21 is 95.24 and 1 of 21 is 4.76. Each product is alone in its category, which makes
    // both category shares 100.00.
    EXPECT_EQ(linhasDaConsulta(q, campos), (QStringList{QStringLiteral("001;20.000;95.24;100.00"), QStringLiteral("002;1.000;4.76;100.00")}));
    relatorios::MontarConsultaABC(2, true, p, q);
    // With the flag true the rows carry the codes 1 and 2 instead of 001 and 002. Analysis 2 ranks
    // by another measure: the quantities are the same as above, but the shares are now 71.43 and
    // 28.57.
    EXPECT_EQ(linhasDaConsulta(q, campos), (QStringList{QStringLiteral("1;20.000;71.43;100.00"), QStringLiteral("2;1.000;28.57;100.00")}));
    // Profits that sum to 0 give shares of 0, not a division error.
    banco->executar(QStringLiteral("update materiais set mat_012 = 5 where emp_001 = 1 and mat_001 = 1;"
                                   "update materiais set mat_012 = 40 where emp_001 = 1 and mat_001 = 2;"));
    // The costs were just set to the sale prices, 5 and 40, so each product's profit is 0 and so
    // is the total the shares are divided by.
    relatorios::MontarConsultaABC(1, false, p, q);
    EXPECT_EQ(linhasDaConsulta(q, {QStringLiteral("cod_ref"), QStringLiteral("total_lucro"), QStringLiteral("percent")}),
              (QStringList{QStringLiteral("001;0.00000;0"), QStringLiteral("002;0.00000;0")}));

    relatorios::MontarConsultaABCPagamentos(p, q);
    // The shares are of 60.00 received: 30.00 is 50.00 %, 25.00 is 41.67 % and 5.00 is 8.33 %.
    // Rows run from the largest amount down.
    EXPECT_EQ(linhasDaConsulta(q, {QStringLiteral("descricao_forma"), QStringLiteral("total_valor"), QStringLiteral("percent")}),
              (QStringList{QStringLiteral("DINHEIRO;30.00;50.00"), QStringLiteral("CREDITO;25.00;41.67"),
                           QStringLiteral("DEBITO;5.00;8.33")}));
    relatorios::MontarConsultaPorcentagensCartoes(p, q);
    // 2.50 % of 25.00 is 0.625, rounded to 0.63. A card with a fee of 0 is still listed, with
    // nothing to pay, while cash is left out.
    EXPECT_EQ(linhasDaConsulta(q, {QStringLiteral("descricao_forma"), QStringLiteral("taxa"), QStringLiteral("valor_apagar")}),
              (QStringList{QStringLiteral("CREDITO;2.50;0.63"), QStringLiteral("DEBITO;0.00;0.00")}));

    // The printout names the analysis the rows were filtered with.
    testsupport::RespondedorTeste resp;
    TfrmRelatorioABC form(nullptr);
    resp.esperar();
    // Printing works on the rows of the last filtering. Nothing has been filtered yet, so there is
    // nothing to print and the message is shown.
    form.btImprimirClick();
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("Sem dados no período selecionado!")});
    form.edInicio->setDate(p.inicio);
    form.edFim->setDate(p.fim);
    form.cbAnalise->setCurrentIndex(0);
    // Filters by quantity. The two combo boxes are changed afterwards without filtering again, so
    // screen and rows disagree on purpose when the print button is clicked.
    form.btFiltrarClick();
    EXPECT_EQ(form.registros.size(), 2);
    form.cbAnalise->setCurrentIndex(1);
    form.cbAgrupar->setCurrentIndex(1);
    QList<plat::TRelatorio> vistos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&vistos](QDialog* d) {
        vistos.append(static_cast<TfrmPreviewRelatorio*>(d)->relatorio());
        return int(QDialog::Rejected);
    });
    form.btImprimirClick();
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), nullptr);
    ASSERT_EQ(vistos.size(), 1);
    // The heading must still say "Quantidade": taking the combo box at the moment of printing
    // would name an analysis that the printed numbers do not come from.
    EXPECT_EQ(vistos.at(0).titulo.at(2).celulas.at(0).texto, QStringLiteral("Análise por: Quantidade"));
    EXPECT_EQ(vistos.at(0).grupos.size(), 1);  // still the product layout, grouped by category
    EXPECT_EQ(vistos.at(0).registros.size(), 2);
    // Each category's footer names it; the closing line sums "% Total", not the shares within categories.
    const plat::TRelatorio& abc = vistos.at(0);
    // Built by hand as if the report were being drawn: the current record and the group it belongs
    // to. The end of the group is exclusive, so 0 and 1 mean the first record alone.
    plat::TContextoRelatorio ctx;
    ctx.relatorio = &abc;
    ctx.registro = 0;
    ctx.inicioGrupo = 0;
    ctx.fimGrupo = 1;
    const QString categoria = abc.registros.at(0).valores.value(QStringLiteral("descricao_categoria")).toString();
    // With an empty name the comparison below would pass on the fixed text alone.
    ASSERT_FALSE(categoria.isEmpty());
    EXPECT_EQ(abc.grupos.at(0).rodape.at(0).celulas.at(0).textoEm(ctx), QStringLiteral("TOTAL DA CATEGORIA: ") + categoria);
    EXPECT_EQ(abc.grupos.at(0).rodape.at(0).celulas.at(7).textoEm(ctx), QStringLiteral("100,00"));
    // Moves to the last record with both rows in range, which is where the closing line is worked
    // out.
    ctx.registro = 1;
    ctx.fimGrupo = 2;
    const plat::TBanda& fechamento = abc.resumo.last();
    EXPECT_EQ(fechamento.celulas.at(0).textoEm(ctx), QStringLiteral("TOTAL FINAL"));
    // Adding the category shares would give 200,00, which means nothing, so the cell stays empty.
    // The next one adds 95.24 and 4.76 to 100,00.
    EXPECT_EQ(fechamento.celulas.at(7).textoEm(ctx), QString());
    EXPECT_EQ(fechamento.celulas.at(8).textoEm(ctx), QStringLiteral("100,00"));

    // The day runs to the start of the next: the sale at 23:59:59.5 counts.
    banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_004, ven_024, sit_001, ven_009) values"
                                   " (1, 20, '2026-03-31 10:00', 'M', 8, 12.00), (1, 21, '2026-03-31 11:00', 'D', 1, 7.25)"));
    // The two sales inserted above are still open: the "M" one of 12.00 shows under atendimento at
    // index 0, and together with the 7.25 and the finished 5.00 they make the total of 24,25.
    const relatorios::TResumoCasa r = relatorios::CalcularResumoCasa(1, QDate(2026, 3, 31));
    EXPECT_EQ(r.quantidade[2], 1);
    EXPECT_EQ(r.finalizado[2].paraTexto(), QStringLiteral("5.00"));
    EXPECT_EQ(r.quantidade[1], 1);
    EXPECT_EQ(r.atendimento[0].paraTexto(), QStringLiteral("12.00"));
    EXPECT_EQ(relatorios::TextoMoeda(r.total()), QStringLiteral("R$ 24,25"));
    // No sales today: zero everywhere.
    T_frmResumoCasa casa(nullptr);
    // The labels are filled by the constructor, with no call in between. Quantities and amounts
    // have to read as zero, not stay blank.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(casa.lbQuantidade[i]->text(), QStringLiteral("0"));
        EXPECT_EQ(casa.lbValorTotal[i]->text(), QStringLiteral("R$ 0,00"));
        EXPECT_EQ(casa.lbAtendimento[i]->text(), QStringLiteral("R$ 0,00"));
    }
    EXPECT_EQ(casa.lbTotal->text(), QStringLiteral("R$ 0,00"));
}

// The customer reports: the history's three forms over the same sales, the items only in the
// detailed one, the quick periods, the export's unknown extension; the hand-made account movements
// only; a birthday on 29 February.
TEST_F(Relatorios, RelatoriosDeClientes)
{
    // Adds a sale of 14.00 to the customer's 55.00, a birthday on 29 February beside one on 1
    // March, and three account movements of which the last is not marked as made by hand.
    banco->executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_004, ven_024, sit_001, ven_009, cli_001, ven_029) values"
        " (1, 30, '2026-03-20 19:00', 'C', 8, 14.00, 1, 130);"
        "update clientes set data_nascimento = '1992-02-29', cli_012 = '3199' where emp_001 = 1 and cli_001 = 1;"
        "insert into clientes (emp_001, cli_001, cli_002, sit_001, data_nascimento) values (1, 2, 'OUTRO', 4, '1990-03-01');"
        "insert into movimentocontacliente (id_empresa, id_cliente, id_usuario, valor, tipo_movimento, data, lancamento_manual)"
        " values (1, 1, 1, 50.00, 'E', '2026-03-02 10:00', true), (1, 1, 1, 20.00, 'S', '2026-03-03 10:00', true),"
        " (1, 1, 1, 99.00, 'S', '2026-03-04 10:00', false);"));
    relatorios::TFiltroHistorico f;
    f.empresa = 1;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    // Takes the function that prepares the query, so that the cases differ only in the filter; it
    // opens the query and returns the number of rows.
    const auto contar = [](const auto& montar) {
        plat::Consulta q;
        montar(q);
        q.abrir();
        return q.quantidade();
    };
    EXPECT_EQ(contar([&](plat::Consulta& q) { relatorios::MontarConsultaHistorico(f, q); }), 2);
    // The customer's two sales have different statuses, so filtering by one of them leaves a
    // single sale. It is set back to 0, no filter, before the summary.
    f.situacao = 2;
    EXPECT_EQ(contar([&](plat::Consulta& q) { relatorios::MontarConsultaHistorico(f, q); }), 1);
    f.situacao = 0;
    f.modo = relatorios::hSomatoria;
    EXPECT_EQ(contar([&](plat::Consulta& q) { relatorios::MontarConsultaHistorico(f, q); }), 2);  // one per status
    // 55.00 + 14.00. The total is computed by its own function from the same filter, so it has to
    // agree with the rows that the query lists.
    EXPECT_EQ(relatorios::TotaisHistorico(f).value(QStringLiteral("total_venda")).toString(), QStringLiteral("69.00"));

    testsupport::RespondedorTeste resp;
    TfrmRelatorioHistoricoVendasCliente form(nullptr);
    form.edInicio->setDate(f.inicio);
    form.edFim->setDate(f.fim);
    QList<plat::TRelatorio> vistos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&vistos](QDialog* d) {
        vistos.append(static_cast<TfrmPreviewRelatorio*>(d)->relatorio());
        return int(QDialog::Rejected);
    });
    // Prints the plain history and then the detailed one over the same period. Each run appends
    // its report, so index 0 is the plain one and index 1 the detailed one.
    for (int modo : {0, 1}) {
        form.cbRelatorio->setCurrentIndex(modo);
        form.ImprimirRelatorio();
    }
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), nullptr);
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos.at(0).registros.size(), 2);
    EXPECT_EQ(vistos.at(1).registros.size(), 2);
    // The plain layout has no band for items at all, while the detailed one has exactly one, fed
    // by the "itens" list of each record.
    EXPECT_TRUE(vistos.at(0).subdetalhes.isEmpty());
    ASSERT_EQ(vistos.at(1).subdetalhes.size(), 1);
    EXPECT_EQ(vistos.at(1).registros.at(0).detalhes.value(QStringLiteral("itens")).size(), 2);  // the cancelled item is out
    EXPECT_EQ(form.lbNroVendas->text(), QStringLiteral("Nro. vendas: 2"));
    EXPECT_EQ(form.lbValorTotal->text(), QStringLiteral("Valor Total: 69,00"));

    // An extension of no format writes nothing.
    QTemporaryDir pasta;
    const QString doc = pasta.filePath(QStringLiteral("historico.doc"));
    // Answers the file dialog with a path of an extension that has no export format. It refers to
    // the local path, so it is replaced by an empty handler right after the export.
    plat::DefinirManipuladorArquivo([&doc](const plat::PedidoArquivo&) { return doc; });
    resp.esperar();
    form.ExportarArquivo();
    plat::DefinirManipuladorArquivo({});
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("Formato de arquivo não suportado!")});
    EXPECT_FALSE(QFile::exists(doc));

    // "Mês anterior" in January is December of the year before.
    plat::RelogioManual relogio(QDateTime(QDate(2027, 1, 15), QTime(10, 0)));
    // The quick periods count from the program's clock, so it is fixed at 15 January 2027. The
    // pointer leads to a local object and must be reset before the test ends.
    plat::DefinirRelogio(&relogio);
    form.Periodo(3);
    EXPECT_EQ(form.edInicio->date(), QDate(2026, 12, 1));
    EXPECT_EQ(form.edFim->date(), QDate(2026, 12, 31));
    // Option 1 is the day before the clock's: 14 January.
    form.Periodo(1);
    EXPECT_EQ(form.edInicio->date(), QDate(2027, 1, 14));
    plat::DefinirRelogio(nullptr);

    plat::Consulta q;
    relatorios::MontarConsultaMovimentoConta({1, f.inicio, f.fim, 0}, q);
    q.abrir();
    // The 50.00 and the 20.00 are in. The 99.00 lies in the period too, but its row has
    // lancamento_manual false.
    ASSERT_EQ(q.quantidade(), 2);
    plat::TRelatorio r = relatorios::RelatorioMovimentoConta(q);
    // Counts the grouping levels of the layout, not the groups found in the rows.
    EXPECT_EQ(r.grupos.size(), 2);

    // Month 2 must take in the birthday of 29 February whether or not the current year has that
    // day, and leave out the one on 1 March.
    relatorios::MontarConsultaAniversariantes(1, 2, q);
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_EQ(q.texto(QStringLiteral("nome")), QStringLiteral("CLIENTE X"));
    // The customer's latest sale, the one inserted above, and not the first one found.
    EXPECT_EQ(q.dataHora(QStringLiteral("data_ultima_venda")), QDateTime(QDate(2026, 3, 20), QTime(19, 0)));
}

// The price adjustment: the modes as a table, the refusals, 0 %, and a failure at the second update
// that writes nothing.
TEST_F(Relatorios, ReajusteDePrecos)
{
    // R1 has no cost, R2 has a cost and a margin of 50, and R3 has an instalment price of 0.
    // Between them they reach the branches of the six modes and the refusal.
    banco->executar(QStringLiteral(
        "insert into materiais (emp_001, mat_001, mat_004, mat_003, mat_008, valor_tabela2, mat_012, mat_018, sit_001) values"
        " (1, 50, 'R1', 'AAA VENDA', 20.00, 30.00, 0, 0, 4), (1, 51, 'R2', 'AAB MARGEM', 9.00, 12.00, 8.00, 50, 4),"
        " (1, 52, 'R3', 'AAC SEM PRAZO', 10.00, 0, 4.00, 0, 4);"));
    // Lists the one product with the given code under a mode and a percentage, and joins its three
    // adjusted values as cost/sale/instalment. Values that a mode does not touch are compared as
    // well.
    const auto um = [](const QString& codigo, int modo, const char* ajuste) {
        reajuste::TFiltroReajuste f;
        f.empresa = 1;
        f.codigo = codigo;
        const auto l = reajuste::ListarReajuste(f, modo, reajuste::FatorReajuste(plat::Decimal::deTexto(QString::fromLatin1(ajuste))));
        EXPECT_EQ(l.size(), 1);
        return l.isEmpty() ? QString()
                           : l.at(0).valor_custo_reajustado.paraTexto() + QLatin1Char('/') + l.at(0).valor_venda_reajustado.paraTexto()
                                 + QLatin1Char('/') + l.at(0).valor_prazo_reajustado.paraTexto();
    };
    // Mode 0 raises the sale price (20.00 to 22.00), 1 the instalment price (30.00 to 33.00) and 2
    // the cost (8.00 to 8.80). Modes 3 and 4 set one of the two prices from the cost: 8.00 x 1.10
    // = 8.80. Mode 5 raises the cost and sets both prices from it with the margin: 8.00 x 1.25 =
    // 10.00, and 50 % on top gives 15.00.
    const struct {
        const char* codigo;
        int modo;
        const char* ajuste;
        const char* esperado;  // cost / sale / instalment
    } casos[] = {
        {"R1", 0, "10", "0.00/22.00/30.00"},
        {"R1", 1, "10", "0.00/20.00/33.00"},
        {"R2", 2, "10", "8.80/9.00/12.00"},
        {"R1", 3, "10", "0.00/20.00/30.00"},   // cost 0 keeps the price
        {"R2", 3, "10", "8.00/8.80/12.00"},
        {"R2", 4, "10", "8.00/9.00/8.80"},
        {"R2", 5, "25", "10.00/15.00/15.00"},
        {"R2", 0, "0", "8.00/9.00/12.00"},     // 0 % rewrites the values unchanged
    };
    for (const auto& c : casos)
        EXPECT_EQ(um(QString::fromLatin1(c.codigo), c.modo, c.ajuste), QString::fromLatin1(c.esperado)) << c.codigo << " " << c.modo;

    // Mode 2 refused for an instalment price of 0 even though it is not adjusted.
    reajuste::TFiltroReajuste f;
    f.empresa = 1;
    f.codigo = QStringLiteral("R3");
    auto l = reajuste::ListarReajuste(f, 2, reajuste::FatorReajuste(plat::Decimal(10)));
    // The check covers the prices as they stand, whatever the mode writes, and names the item so
    // that the user can find it.
    EXPECT_EQ(reajuste::VerificarReajuste(2, l),
              QStringLiteral("Não é possível atualizar os valores. Valor de venda a prazo zerado para o item:\nAAC SEM PRAZO"));
    // Rows that are not selected are left out of the price check, so the same list now fails for
    // having nothing selected instead of for the zero price.
    l[0].selecionado = false;
    EXPECT_EQ(reajuste::VerificarReajuste(2, l), QStringLiteral("Não foi selecionado nenhum registro!"));

    // A failure at the second update writes nothing.
    banco->executar(QStringLiteral(
        "create function falha_reajuste() returns trigger language plpgsql as $$ begin"
        " if new.mat_001 = 51 then raise exception 'falha forçada'; end if; return new; end $$;"
        "create trigger tg_falha_reajuste before update on materiais for each row execute function falha_reajuste();"));
    f.codigo.clear();
    l = reajuste::ListarReajuste(f, 0, reajuste::FatorReajuste(plat::Decimal(10)));
    // With the code cleared the list holds other products too. It is cut down to the two the
    // failure is about: 50 can be written, 51 is refused by the trigger.
    QList<reajuste::TLinhaReajuste> dois;
    for (const auto& x : l)
        if (x.mat_001 == 50 || x.mat_001 == 51)
            dois << x;
    ASSERT_EQ(dois.size(), 2);
    // The rows are written as one unit: product 50 would pass, yet it must still read 20.00 and
    // not 22.00 once 51 has failed.
    EXPECT_THROW(reajuste::GravarReajuste(1, dois), std::exception);
    EXPECT_EQ(valor(QStringLiteral("select mat_008 from materiais where emp_001 = 1 and mat_001 = 50")), QStringLiteral("20.00"));
    banco->executar(QStringLiteral("drop trigger tg_falha_reajuste on materiais"));

    // Through the form: confirm writes the checked rows and closes the list.
    testsupport::RespondedorTeste resp;
    TfrmProdutoReajustePreco form(nullptr);
    resp.esperar();
    // Confirming before any filtering finds no rows; this is the first of the two messages
    // compared further down.
    form.btConfirmaClick();
    form.edCodigo->setText(QStringLiteral("R1"));
    form.edAjuste->setValue(10);
    form.btFiltrarClick();
    ASSERT_EQ(form.linhas.size(), 1);
    resp.esperar();
    form.btConfirmaClick();
    EXPECT_EQ(resp.textos(), (QStringList{QStringLiteral("Não existem dados para atualizar!"),
                                          QStringLiteral("Valores atualizados com sucesso!")}));
    // Reads four columns as one text: only the sale price moved, from 20.00 to 22.00, so
    // confirming does not disturb the instalment price, the cost or the margin.
    EXPECT_EQ(valor(QStringLiteral("select mat_008 || '/' || valor_tabela2 || '/' || mat_012 || '/' || mat_018 from materiais"
                                   " where emp_001 = 1 and mat_001 = 50")),
              QStringLiteral("22.00/30.00/0.00/0.00"));
    EXPECT_FALSE(form.listaAberta);
}

// The labels: copies in order, no layout refused, malformed layouts with their reason, the page's
// texts in the PDF, a code that is no EAN-13 printed as text.
TEST_F(Relatorios, EtiquetasDeProdutos)
{
    // The last digit is a check digit. The first twelve, weighted 1 and 3 in turn, add up to 89,
    // and 1 more reaches the next multiple of ten: a final 1 is valid and a final 2 is not.
    EXPECT_TRUE(etiquetas::EhEAN13(QStringLiteral("4006381333931")));
    EXPECT_FALSE(etiquetas::EhEAN13(QStringLiteral("4006381333932")));
    EXPECT_FALSE(etiquetas::EhEAN13(QStringLiteral("001")));
    EXPECT_FALSE(etiquetas::ImagemEAN13(QStringLiteral("4006381333931")).isNull());
    // Each layout breaks one rule: not XML, an unknown element, an unknown field, labels too wide
    // for the page (2 columns of 60 on 100), no page element, and a negative size.
    const struct {
        const char* xml;
        const char* motivo;
    } ruins[] = {
        {"isto nao e xml", "Formato de etiqueta inválido: "},
        {"<etiqueta><pagina/><rotulo/><script>alert(1)</script></etiqueta>", "elemento desconhecido <script>"},
        {"<etiqueta><pagina/><rotulo/><texto campo=\"Senha\" largura=\"1\" altura=\"1\"/></etiqueta>", "campo desconhecido \"Senha\""},
        {"<etiqueta><pagina largura=\"100\"/><rotulo largura=\"60\" colunas=\"2\"/></etiqueta>", "não cabem na largura"},
        {"<etiqueta><rotulo/></etiqueta>", "faltam <pagina> e <rotulo>"},
        {"<etiqueta><pagina altura=\"-3\"/><rotulo/></etiqueta>", "valor \"-3\" de \"altura\""},
    };
    for (const auto& r : ruins) {
        try {
            etiquetas::LerLayoutTexto(QByteArray(r.xml));
            // Reached only when the layout was accepted, which is a failure too. Without it a
            // parser that refuses nothing would pass the loop.
            ADD_FAILURE() << r.xml;
        } catch (const plat::Erro& e) {
            // The general text comes first in each message and the reason follows. For the text
            // that is not XML just the general part is expected, since the rest is the XML
            // reader's own wording.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Formato de etiqueta inválido: "))) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(r.motivo))) << e.what();
        }
    }

    // Gives FILE a valid EAN-13, while REFRIGERANTE keeps "001", so a single print covers both
    // ways of showing the code.
    banco->executar(QStringLiteral("update materiais set mat_004 = '4006381333931' where emp_001 = 1 and mat_001 = 2"));
    testsupport::RespondedorTeste resp;
    TfrmEtiquetaProduto form(nullptr);
    form.ListarLayouts();
    // The folder starts with the one layout. The file written below sorts after it, which is why
    // row 1 is the bad layout and row 0 the good one.
    ASSERT_EQ(form.lvLayouts->count(), 1);
    EXPECT_EQ(form.lvLayouts->item(0)->text(), QStringLiteral("padrao.etq"));
    form.edCodigo->clear();
    form.btFiltrarClick();
    ASSERT_EQ(form.grade->rowCount(), 3);
    form.grade->item(1, 0)->setCheckState(Qt::Unchecked);  // PORCAO SERVICO, between FILE and REFRIGERANTE
    // Three copies of each of the two products left checked make six labels.
    form.edCopias->setValue(3);
    resp.esperar();
    // Nothing is selected in the layout list yet, so printing is refused before any label is
    // built.
    form.btImprimirClick();
    EXPECT_EQ(resp.textos(), QStringList{QStringLiteral("Formato de Etiqueta não selecionado!")});

    // A malformed file: its message, nothing printed, the list kept.
    const QString ruim = TfrmEtiquetaProduto::PastaEtiquetas() + QStringLiteral("ruim.etq");
    {
        // The inner block closes the file before the form reads it; while it is open the text
        // could still sit in the buffer. The root element is left unclosed on purpose.
        QFile f(ruim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<etiqueta><pagina/>");
    }
    form.ListarLayouts();
    ASSERT_EQ(form.lvLayouts->count(), 2);
    form.lvLayouts->setCurrentRow(1);
    resp.limpar();
    resp.esperar();
    form.btImprimirClick();
    ASSERT_EQ(resp.textos().size(), 1);
    EXPECT_TRUE(resp.textos().at(0).startsWith(QStringLiteral("Formato de etiqueta inválido: "))) << resp.textos().at(0).toStdString();
    // After a failed layout the products stay listed, so the user can pick another one and print
    // without filtering again.
    EXPECT_TRUE(form.listaAberta);

    form.lvLayouts->setCurrentRow(0);
    QList<plat::TRelatorio> vistos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), [&vistos](QDialog* d) {
        vistos.append(static_cast<TfrmPreviewRelatorio*>(d)->relatorio());
        return int(QDialog::Rejected);
    });
    form.btImprimirClick();
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPreviewRelatorio"), nullptr);
    // The preview opened once, on the good layout; the two refused attempts before it did not get
    // this far.
    ASSERT_EQ(vistos.size(), 1);
    QStringList ordem;
    // Holds the labels in printing order. Copies of one product stay together instead of
    // alternating, so a strip of labels can be cut per product.
    for (const auto& e : form.dbEtiqueta)
        ordem << e.Descricao + QLatin1Char('/') + e.Valor;
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("FILE/R$ 40,00"), QStringLiteral("FILE/R$ 40,00"), QStringLiteral("FILE/R$ 40,00"),
                                  QStringLiteral("REFRIGERANTE/R$ 5,00"), QStringLiteral("REFRIGERANTE/R$ 5,00"),
                                  QStringLiteral("REFRIGERANTE/R$ 5,00")}));
    EXPECT_FALSE(form.listaAberta);
    // FILE's code is an EAN-13 (a picture); REFRIGERANTE's "001" prints as text.
    ASSERT_TRUE(vistos.at(0).controles);
    // Counts the controls drawn on the page: three pictures of the bars for FILE and three plain
    // codes for REFRIGERANTE.
    EXPECT_EQ(vistos.at(0).controles->controles(QStringLiteral("codigo_barras")).size(), 3);
    EXPECT_EQ(vistos.at(0).controles->controles(QStringLiteral("codigo")).size(), 3);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("etiquetas.pdf"));
    // The preview was closed without printing, so the captured report is saved here. It must still
    // be complete after its dialog is gone.
    plat::SalvarRelatorioPdf(vistos.at(0), pdf);
    const QString t = textoPdf(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("REFRIGERANTE"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("R$ 40,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("R$ 5,00")));
}

}  // namespace
