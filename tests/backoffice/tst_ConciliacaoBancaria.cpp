// Bank reconciliation on the real database: statement rows from OFX files, the detail screen in
// payables mode (money out) and receivables mode (money in), the value condition, the date interval
// and the rows that do not open.
#include "FixtureBackoffice.h"
#include "frmConciliacaoBancariaDetalhes.h"
#include "frmConcilicaoBancaria.h"

#include <DinheiroTela.h>
#include <Relogio.h>
#include <RespondedorTeste.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// The tests address these four movements by index: row 0 is a debit of -150.00, row 1 a credit of
// 200.00, row 2 has no CHKNUM and so no document, and row 3 writes its value with a comma, 1,5,
// which the detail screen refuses. Their order and number carry the counts of 4, 8 and 9 expected
// below.
const char* const kExtrato =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX>\r\n<BANKTRANLIST>\r\n"
    "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20261210\r\n<TRNAMT>-150.00\r\n<CHKNUM>000123\r\n<MEMO>PAGTO BOLETO\r\n</STMTTRN>\r\n"
    "<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20261211\r\n<TRNAMT>200.00\r\n<CHKNUM>000124\r\n<MEMO>PIX RECEBIDO\r\n</STMTTRN>\r\n"
    "<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20261212\r\n<TRNAMT>10.00\r\n<MEMO>SEM DOCUMENTO\r\n</STMTTRN>\r\n"
    "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20261212\r\n<TRNAMT>1,5\r\n<CHKNUM>9\r\n<MEMO>VALOR ESTRANHO\r\n</STMTTRN>\r\n"
    "</BANKTRANLIST>\r\n</OFX>\r\n";

}  // namespace

class ConciliacaoBancaria : public TesteBackoffice {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the inserts below go through banco.
        TesteBackoffice::SetUp();
        plat::DefinirRelogio(&m_relogio);
        // Each payable stands for one condition of the search. Beside ABERTA 150, PAGA 150 differs
        // in situation (7 instead of 4), ABERTA 80 in value, DEPOIS DO FIM in its date, one day
        // after the test clock, and OUTRA EMPRESA in company. Receivable 1 is split into 120.00 +
        // 80.00 = 200.00, so neither instalment equals the credit by itself.
        banco->executar(QStringLiteral(
            "insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, id_situacao) values "
            "(1, 3, 'DISTRIBUIDORA LTDA', 'DISTRIBUIDORA', 4);"
            "insert into clientes (emp_001, cli_001, cli_002) values (1, 8, 'JOAO DA SILVA');"
            "insert into cpagar (id_empresa, id_fornecedor, data, nota, documento, descricao, valor, data_vencimento, id_situacao) "
            "values (1, 3, '2026-12-05', 10, '10/1', 'ABERTA 150', 150.00, '2026-12-20', 4),"
            "(1, 3, '2026-12-05', 11, '11/1', 'PAGA 150', 150.00, '2026-12-20', 7),"
            "(1, 3, '2026-12-05', 12, '12/1', 'ABERTA 80', 80.00, '2026-12-21', 4),"
            "(1, 3, '2026-12-19', 13, '13/1', 'DEPOIS DO FIM', 150.00, '2026-12-22', 4),"
            "(2, 3, '2026-12-05', 14, '14/1', 'OUTRA EMPRESA', 150.00, '2026-12-20', 4);"
            "insert into creceber (id_creceber, id_empresa, id_cliente, data, nota, documento, descricao, valor, data_vencimento, "
            "id_situacao) values (1, 1, 8, '2026-12-01', 20, 'R20', 'VENDA 200', 200.00, '2026-12-30', 4),"
            "(2, 1, 8, '2026-12-01', 21, 'R21', 'VENDA 300', 300.00, '2026-12-30', 4);"
            "insert into creceber_parcela (id_creceber, id_empresa, parcela, valor, data, id_situacao) values "
            "(1, 1, 1, 120.00, '2026-12-15', 4), (1, 1, 2, 80.00, '2027-01-15', 4), (2, 1, 1, 300.00, '2026-12-15', 4);"));
        ASSERT_TRUE(m_pasta.isValid());
    }

    void TearDown() override
    {
        // The clock was handed over by address and is a member of this fixture, so it is taken out
        // before the fixture is destroyed; a pointer left behind would dangle in the next test.
        plat::DefinirRelogio(nullptr);
        TesteBackoffice::TearDown();
    }

    QString arquivo(const QByteArray& conteudo, const QString& nome)
    {
        // The QFile closes when this method returns, which flushes the content, so the screen that
        // opens the returned path reads the complete file.
        const QString caminho = m_pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }

    static QStringList historicos(const TfrmConciliacaoBancariaDetalhes& d)
    {
        // Keeps the order of the candidates and writes the value with a decimal point, as in
        // "ABERTA 150:150.00", so one string comparison checks selection, order and value
        // together.
        QStringList s;
        for (const auto& c : d.candidatos)
            s << c.historico + QLatin1Char(':') + c.valor.paraTexto();
        return s;
    }

    plat::RelogioManual m_relogio{QDateTime(QDate(2026, 12, 18), QTime(9, 0))};
    QTemporaryDir m_pasta;
};

TEST_F(ConciliacaoBancaria, ExtratoEDetalhes)
{
    TfrmConcilicaoBancaria tela;
    tela.ImportarArquivo(arquivo(kExtrato, QStringLiteral("a.ofx")));
    ASSERT_EQ(tela.extrato.size(), 4);
    EXPECT_EQ(tela.extrato[0].DOCUMENTO, QStringLiteral("000123"));
    EXPECT_EQ(tela.extrato[0].TIPO, QStringLiteral("D"));
    EXPECT_EQ(tela.extrato[0].VALOR, QStringLiteral("-150.00"));
    EXPECT_EQ(tela.extrato[1].DATA_DO_MOVIMENTO, QDate(2026, 12, 11));

    QStringList vistos;
    QList<bool> pagar;
    QStringList valores;
    std::function<void(TfrmConciliacaoBancariaDetalhes&)> extra;
    // Takes the place of the user in the detail dialog: it runs the show handler, records mode,
    // value label and candidates, and then calls whatever extra holds at that moment. extra is
    // captured by reference, so later steps change what happens inside the dialog without
    // registering again.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConciliacaoBancariaDetalhes"), [&](QDialog* dlg) {
        auto& d = *static_cast<TfrmConciliacaoBancariaDetalhes*>(dlg);
        d.executarFormShow();
        pagar << d.IsCPagar;
        valores << d.lbValor->text();
        vistos << historicos(d).join(QLatin1Char(' '));
        if (extra)
            extra(d);
        // Rejected closes the dialog without confirming, so the same statement row can be opened
        // again further down.
        return int(QDialog::Rejected);
    });
    // Money out: the open payable of 150.00 only; money in: the instalments whose receivable is 200.00.
    EXPECT_TRUE(tela.DBGrid1DblClick(0));
    EXPECT_TRUE(tela.DBGrid1DblClick(1));
    EXPECT_EQ(pagar, (QList<bool>{true, false}));
    // The detail screen shows money out in parentheses, so -150.00 reads "(150,00)", while money
    // in has no mark.
    EXPECT_EQ(valores, (QStringList{QStringLiteral("(150,00)"), QStringLiteral("200,00")}));
    // DEPOIS DO FIM is dated after the test clock and is still listed, because no interval is set
    // yet. On the receivables side the 200.00 is matched against the receivable's total: both
    // instalments of VENDA 200 appear and the single one of VENDA 300 does not.
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("ABERTA 150:150.00 DEPOIS DO FIM:150.00"),
                                   QStringLiteral("VENDA 200:120.00 VENDA 200:80.00")}));
    // "Todas" drops the value; an interval ending the day before a payable's date leaves it out.
    vistos.clear();
    // Runs after the handler has already recorded the first list, so one opening leaves four lists
    // in vistos: the initial one, "Todas", the interval ending on the 18th and the one ending on
    // the 19th.
    extra = [&](TfrmConciliacaoBancariaDetalhes& d) {
        d.cbSituacao->setCurrentIndex(cpagar::TFiltroContasPagar::Todas);
        d.btPesquisarClick();
        vistos << historicos(d).join(QLatin1Char(' '));
        // Going back to NaoPagas brings the value condition back too: ABERTA 80 is missing from
        // the two interval lists.
        d.cbSituacao->setCurrentIndex(cpagar::TFiltroContasPagar::NaoPagas);
        d.rbIntervaloDatas->setChecked(true);
        d.edInicio->setDate(QDate(2026, 12, 1));
        d.edFim->setDate(QDate(2026, 12, 18));
        d.btPesquisarClick();
        vistos << historicos(d).join(QLatin1Char(' '));
        // The end date is inclusive: the payable of 19/12 comes back once the interval ends on
        // that day.
        d.edFim->setDate(QDate(2026, 12, 19));
        d.btPesquisarClick();
        vistos << historicos(d).join(QLatin1Char(' '));
    };
    EXPECT_TRUE(tela.DBGrid1DblClick(0));
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("ABERTA 150:150.00 DEPOIS DO FIM:150.00"),
                                   QStringLiteral("ABERTA 150:150.00 PAGA 150:150.00 ABERTA 80:80.00 DEPOIS DO FIM:150.00"),
                                   QStringLiteral("ABERTA 150:150.00"), QStringLiteral("ABERTA 150:150.00 DEPOIS DO FIM:150.00")}));
    extra = nullptr;
    // A row without a document does not open; a value the screen cannot read is told.
    const int antes = int(pagar.size());
    EXPECT_FALSE(tela.DBGrid1DblClick(2));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_FALSE(tela.DBGrid1DblClick(3));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Valor inválido no extrato: 1,5")});
    }
    // The handler adds one entry per opening, so an unchanged size proves that the dialog ran for
    // neither of the two refused rows.
    EXPECT_EQ(pagar.size(), antes);
    // A second file adds its rows; a file that is no statement is told, and the list stays.
    tela.ImportarArquivo(arquivo(kExtrato, QStringLiteral("b.ofx")));
    // The second file has the same content and document numbers as the first, and its four rows
    // are added all the same: 4 + 4 = 8.
    EXPECT_EQ(tela.extrato.size(), 8);
    testsupport::RespondedorTeste r;
    r.esperar(2);
    const QString ruim = arquivo("nada aqui", QStringLiteral("c.ofx"));
    tela.ImportarArquivo(ruim);
    // The text ends inside a movement, with no closing STMTTRN. The user is told, but the movement
    // read so far still enters the list.
    const QString cortado = arquivo("<OFX>\n<STMTTRN>\n<CHKNUM>7\n<TRNAMT>-1.00", QStringLiteral("d.ofx"));
    tela.ImportarArquivo(cortado);
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Import file %1 with errors!").arg(ruim),
                                       QStringLiteral("Arquivo %1 incompleto: o último movimento termina no fim do arquivo.").arg(cortado)}));
    // 8 rows from before, none from the unreadable file and one from the cut file.
    EXPECT_EQ(tela.extrato.size(), 9);
    EXPECT_EQ(FormatoValorExtrato(plat::Decimal()), QStringLiteral("Zero"));
    EXPECT_EQ(FormatoValorExtrato(plat::Decimal::deTexto(u"-1234.5")), QStringLiteral("(1.234,50)"));
}

TEST_F(ConciliacaoBancaria, ListaMostraOValorComoDinheiro)
{
    TfrmConcilicaoBancaria tela;
    tela.ImportarArquivo(arquivo(kExtrato, QStringLiteral("a.ofx")));
    ASSERT_EQ(tela.DBGrid1->rowCount(), 4);
    // Joined into one std::string so that a failure prints the texts found instead of just a
    // count.
    EXPECT_EQ(testsupport::DinheiroComPonto(&tela).join(QLatin1Char('\n')).toStdString(), "");
    QStringList valores;
    // Column 3 holds the value; trimming leaves padding in the cell out of the comparison.
    for (int i = 0; i < tela.DBGrid1->rowCount(); ++i)
        valores << tela.DBGrid1->item(i, 3)->text().trimmed();
    // A value that is no number is shown as the statement writes it; the row keeps the statement's text.
    EXPECT_EQ(valores, (QStringList{QStringLiteral("-150,00"), QStringLiteral("200,00"), QStringLiteral("10,00"),
                                    QStringLiteral("1,5")}));
    // The grid's format does not write back: the cell reads -150,00 while the row keeps -150.00.
    EXPECT_EQ(tela.extrato[0].VALOR, QStringLiteral("-150.00"));
}
