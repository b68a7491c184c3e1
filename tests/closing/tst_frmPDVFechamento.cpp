// The receipt engine on real sales: the receipt and the order ticket printed on a POS printer's file
// port and on a loopback printer (golden texts), the graphic route rendered to PDF, the add-on
// line, the reprint's amounts, the totals and the refusals.
#include <CaminhosTeste.h>
#include <Dourado.h>
#include "ApoioFechamento.h"
#include "FixtureApp.h"
#include "ConfigArquivo.h"
#include "Utilitarios.h"
#include "frmMenu.h"
#include "frmPDVFechamento.h"
#include "frmReimpressaoCupom.h"

#include <VOZaPosPrinter.h>

#include <Abortar.h>
#include <DecimalTeste.h>
#include <ImpressoraTCP.h>
#include <PastaPrograma.h>
#include <Relatorio.h>
#include <RelatorioPdf.h>
#include <Relogio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <memory>

namespace {

using plat::Decimal;
using testsupport::D;
using testsupport::ImpressoraTCP;

// Each test runs on a freshly filled database with four sales (501 to 504), an open cash register
// and a main menu that owns the POS printer component. A test writes the printer settings, opens
// the closing form on one sale, prints, and then reads either the file the POS printer wrote or
// the jobs captured from the graphic route. Settings have to be written before the form is opened,
// because tests check form fields filled from them straight after opening.
class PDVFechamento : public TesteApp {
protected:
    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Login; }
    void SetUp() override
    {
        TesteApp::SetUp();
        // The clock is replaced before the menu and the forms exist, so the time printed on a
        // receipt is the fixed one. The pointer goes to a fixture member, which is why TearDown
        // has to take it back.
        plat::DefinirRelogio(&relogio);
        inserirEmpresa(1, QStringLiteral("BAR"));
        // These columns come back on the receipts: street and number print together as "RUA DAS
        // FLORES 1200", and the phone as "Fone.: (11) 3333-4444". The header tests look for these
        // very texts.
        banco->executar(QStringLiteral(
            "update empresas set emp_003 = 'BAR DO PORTO', cep_004 = 'RUA DAS FLORES', emp_007 = '1200', "
            "cep_003 = 'CENTRO', emp_013 = '(11) 3333-4444' where emp_001 = 1"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("VENDEDORA"), QStringLiteral("V1"));
        banco->executar(QStringLiteral(
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, sit_001) values "
            "(1, 1, 'DINHEIRO', 1, 4), (1, 2, 'CARTAO CREDITO', 3, 4);"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, sit_001) values "
            "(1, 1, 'X-BURGUER', '101', 4), (1, 2, 'REFRIGERANTE LATA', '205', 4), (1, 3, 'PIZZA CALABRESA', '301', 4),"
            "(1, 4, 'PIZZA MARGUERITA', '302', 4), (1, 5, 'SUCO', '401', 4);"
            "insert into desc_tamanho_material values (1, 'Pequeno', 'Médio', 'Grande', 'Gigante', 'Família');"
            "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
            "(1, 1, 'BACON EXTRA', 5.50, 4), (1, 2, 'BORDA RECHEADA', 8.00, 4), (1, 3, 'QUEIJO', 1234.50, 4);"
            // A PDV sale: an item with a note and an add-on, a cancelled line, a split item, a size.
            "insert into venda (emp_001, ven_001, ven_029, ven_024, sit_001, dat_001_1, id_vendedor, ven_009, cli_001) values "
            "(1, 501, 1234, 'P', 0, '2027-02-10 12:30:00', 2, 138.30, null),"
            "(1, 502, 77, 'B', 0, '2027-02-10 12:35:00', 2, 6.00, null),"
            "(1, 503, 1240, 'P', 1, '2027-02-10 12:40:00', 2, 42.00, null),"
            "(1, 504, 1241, 'P', 0, '2027-02-10 12:45:00', 2, 0.00, null);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, ite_006, sit_001, item_fracionado, "
            "  b_venda_tamanho, tamanho, desconto) values "
            "(1, 501, 1, 1, 2, 28.90, 68.80, 'SEM CEBOLA', 4, 0, false, null, 0),"
            "(1, 501, 2, 2, 1, 6.00, 6.00, null, 4, null, false, null, 0),"
            "(1, 501, 3, 3, 0.5, 45.00, 26.50, null, 4, 1, false, null, 0),"
            "(1, 501, 4, 4, 0.5, 48.00, 28.00, null, 4, 1, false, null, 0),"
            "(1, 501, 5, 2, 1, 6.00, 6.00, null, 2, 0, false, null, 0),"
            "(1, 501, 6, 5, 1, 9.00, 9.00, null, 4, 0, true, 'G', 0),"
            "(1, 502, 1, 2, 1, 6.00, 6.00, null, 4, 0, false, null, 0),"
            "(1, 503, 1, 2, 7, 6.00, 42.00, null, 4, 0, false, null, 0),"
            "(1, 504, 1, 2, 1, 6.00, 6.00, null, 2, 0, false, null, 0);"
            "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values "
            "(1, 501, 1, 1), (1, 501, 3, 2), (1, 501, 4, 2);"
            // The closed sale: 50.00 handed over in cash for 42.00; an earlier closing, cancelled.
            "insert into encerravenda (emp_001, enc_001, ven_001, enc_003, for_001, sit_001) values "
            "(1, 1, 503, 42.00, 2, 2), (1, 2, 503, 42.00, 1, 1);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, ite_003, id_formapgto, troco_dinheiro) values "
            "(1, 1, 1, 1, 42.00, 2, null), (1, 2, 1, 1, 42.00, 1, 8.00);"));
        // Opening the closing form without an open register is refused with EAbort, as the last
        // case of Recusas shows, so this has to be in place before any test calls abrir.
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        menu = iniciarMenu();
        // No login runs here, so the session values are set by hand. The user name is printed as
        // the operator and quoted in the closed-register message, and sInfoDevSistema2 is where
        // the "Talvora" text in the footer comes from.
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário CAIXA");
        Projeto.sEmpFantasia = QStringLiteral("BAR DO PORTO");
        Projeto.sInfoDevSistema2 = QStringLiteral("Desenvolvido por Talvora Fones: (11) 4000-0000");
        // The query runs on the menu's own connection and is stored in the menu, so both go away
        // together. It is opened after the company row was updated; opened earlier it would hold
        // the old name and address.
        menu->qrEmpresa = std::make_unique<plat::Consulta>(&menu->conexao);
        menu->qrEmpresa->definirSQL(QStringLiteral("select emp_003, cep_004, emp_007, cep_003, emp_013 from empresas where emp_001 = 1"));
        menu->qrEmpresa->abrir();
    }

    void TearDown() override
    {
        // The menu goes first because it holds a connection and an open query on the test
        // database, which the base class cleans up afterwards.
        menu.reset();
        // The clock is a member of this fixture and dies with it, so the program must not keep
        // pointing at it when the next test starts.
        plat::DefinirRelogio(nullptr);
        TesteApp::TearDown();
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    // Receipts on the POS printer of the role CAIXA, a plain-text printer on the port given.
    void impressoraPOS(const QString& porta, int colunas = 42)
    {
        // This switch goes to the general configuration and selects the POS route;
        // RotaGraficaEmPdf leaves it out and finds impressora_modo_pos false. The remaining
        // settings go to the printer's own file, named after the role.
        GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg());
        // The role's file is separate from the general one. PainelSenhaNaImpressoraPOS deletes
        // just this file to get a printer that is selected but has no set-up.
        const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
        GravarConfigTexto(QStringLiteral("PORTA"), porta, arquivo);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), colunas, arquivo);
        GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
        GravarConfigLogico(QStringLiteral("CONTROLEPORTA"), true, arquivo);
        GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);
    }

    // What a file port received, as text (the printer's code page is Latin for these characters),
    // with the program's version named so the golden texts outlive it.
    QString impresso(const QString& arquivo)
    {
        // The port is closed before the file is read, so that the whole job has been written out.
        // Tests that print several times to one path also count on each job replacing the previous
        // content: ComandaNoRodape would otherwise still find the first sale's number in the
        // second text.
        if (menu->VOZaPosPrinter1->Ativo())
            menu->VOZaPosPrinter1->Desativar();
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll()).replace(VersaoArquivoPrograma(), QStringLiteral("<versao>"));
    }

    // PDFs of the graphic route, one per print job, with the queue and copies asked for.
    using Trabalho = testsupport::TrabalhoRelatorio;
    void capturarRelatorios(TfrmPDVFechamento& f)
    {
        // The hook belongs to one form, so it has to be set after opening and before the first
        // print. Jobs are added to the fixture's list in print order, and the tests address them
        // by that position.
        f.aoImprimirRelatorio = testsupport::capturarEmPdf(trabalhos, pasta());
    }

    std::unique_ptr<TfrmPDVFechamento> abrir(int id_venda)
    {
        // The constructor itself loads the sale and checks that it can be closed, so a refused
        // sale throws EAbort from this call and no form is returned.
        return std::make_unique<TfrmPDVFechamento>(nullptr, id_venda, false, Decimal());
    }

    // The time differs from the sales' own times (12:30 to 12:45), so "Data: 10/02/2027 13:05" on
    // a receipt proves that the print time was used and not the sale's.
    plat::RelogioManual relogio{QDateTime(QDate(2027, 2, 10), QTime(13, 5))};
    // Held by pointer so that it can be built after the base set-up has made the database and
    // destroyed before the base tear-down.
    std::unique_ptr<TfrmMenu> menu;
    QList<Trabalho> trabalhos;
};

// The line is built by a static function, so this needs neither database nor form. Values are
// rounded to two places with halves going to the even cent: 0.125 gives 0,12 while 0.135 gives
// 0,14. There is no thousands separator (2469,00), and zero and negative values are printed like
// the others.
TEST(PDVFechamentoTexto, LinhaDoOpcional)
{
    const struct {
        const char* nome;
        const char* valor;
        const char* linha;
    } casos[] = {
        {"BACON EXTRA", "11.00", "Opcional: BACON EXTRA (Valor: 11,00)"},
        {"QUEIJO", "2469.000", "Opcional: QUEIJO (Valor: 2469,00)"},
        {"MEL", "0.125", "Opcional: MEL (Valor: 0,12)"},
        {"MEL", "0.135", "Opcional: MEL (Valor: 0,14)"},
        {"TROCA", "-3", "Opcional: TROCA (Valor: -3,00)"},
        {"GRÁTIS", "0", "Opcional: GRÁTIS (Valor: 0,00)"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TfrmPDVFechamento::TextoOpcional(QString::fromUtf8(c.nome), D(c.valor)), QString::fromUtf8(c.linha));
}

// The receipt of a PDV sale on the POS printer, as the closing hands it its payments.
TEST_F(PDVFechamento, CupomNaImpressoraPOS)
{
    const QString arquivo = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    impressoraPOS(QStringLiteral("FILE:") + arquivo);
    // Written before the form is opened, since mensagem_txservico is checked right after opening
    // and must already hold it.
    GravarConfigTexto(QStringLiteral("EDMENSAGEMTXSERVICOPDV"), QStringLiteral("VOLTE SEMPRE"), cfg());
    auto f = abrir(501);
    EXPECT_TRUE(f->impressora_modo_pos);
    EXPECT_EQ(f->mensagem_txservico, QStringLiteral("VOLTE SEMPRE"));
    EXPECT_FALSE(f->utiliza_painel_senha);
    // The two payments make 100.00 + 40.00 = 140.00 against a sale of 138.30. The change of 1.70
    // set below is that difference; alter one of the three and the golden text no longer adds up.
    f->insereParcela(1, QStringLiteral("DINHEIRO"), D("100.00"), QString(), false, false, false, false);
    f->insereParcela(2, QStringLiteral("CARTAO CREDITO"), D("40.00"), QString(), false, false, false, false);
    f->cdsVendaCalcFields();
    f->cdsVenda.definir(QStringLiteral("valor_troco"), QVariant::fromValue(D("1.70")));
    // The responder must exist before printing so that it can catch a message box. No message was
    // announced to it, and the empty list confirms that the printer opened without complaint.
    testsupport::RespondedorTeste r;
    f->ImprimeCupom(false, 1);
    EXPECT_TRUE(r.mensagens().isEmpty());
    const QString texto = impresso(arquivo);
    // The add-on costs 5.50 and the item's quantity is 2, so the line shows 11,00. It is checked
    // apart from the golden text so that a wrong amount is reported by itself.
    EXPECT_TRUE(texto.contains(QStringLiteral("Opcional: BACON EXTRA (Valor: 11,00)")));
    EXPECT_DOURADO(texto, QStringLiteral("cupom_pdv_pos.txt"));
}

// The order ticket of a counter sale: its exact text, and what the loopback printer receives.
TEST_F(PDVFechamento, PainelSenhaNaImpressoraPOS)
{
    // The port comes from the loopback printer, so the set-up below has to follow its creation.
    ImpressoraTCP impressora;
    impressoraPOS(impressora.porta());
    auto f = abrir(502);
    // The number on the ticket is ven_029 (77), the order number people see, and not the sale's
    // key 502. The tags are compared before the printer translates them; the golden text further
    // down covers the translated bytes.
    EXPECT_EQ(f->TextoPainelSenha(), QStringLiteral("</zera>\r\n</linha_dupla>\r\n</fn></ce><n>BAR DO PORTO\r\n\r\n<e>COMANDA: 77"
                                                    "\r\n\r\n</n></e></ae></linha_dupla>\r\n</corte_total>"));
    testsupport::RespondedorTeste r;
    f->ImprimePainelSenha();
    EXPECT_TRUE(r.mensagens().isEmpty());
    // The connection is closed before the received jobs are read, so that the ticket has been sent
    // to its end.
    menu->VOZaPosPrinter1->Desativar();
    const QList<QByteArray> t = impressora.trabalhos(1);
    ASSERT_EQ(t.size(), 1);
    EXPECT_DOURADO(QString::fromLatin1(t.first()), QStringLiteral("painel_senha_pos.txt"));

    // Without the printer's file nothing prints, the set-up says why, and the caller goes on.
    QFile::remove(TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA")));
    // From here one message is expected. The first part left the responder's list empty, so the
    // single entry checked below can only come from the second print.
    r.esperar();
    f->ImprimePainelSenha();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens()[0].texto, QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n"
                                                     "Configuração do modo ESC/POS da impressora CAIXA não encontrada!"));
    // Still the one job from the first part: the failed set-up sent nothing to the printer.
    EXPECT_EQ(impressora.trabalhos(1).size(), 1);
}

// A counter sale using the order panel prints "COMANDA: " and its number at the foot; a PDV sale never.
TEST_F(PDVFechamento, ComandaNoRodape)
{
    const QString arquivo = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    impressoraPOS(QStringLiteral("FILE:") + arquivo);
    GravarConfigLogico(QStringLiteral("CKUTILIZAPAINELSENHABALCAO"), true, cfg());
    // Both sales print to the same file, the counter sale first. That order matters: with 501
    // second, a "COMANDA: 77" left over from the first job would be noticed.
    for (int venda : {502, 501}) {
        SCOPED_TRACE(venda);
        auto f = abrir(venda);
        // 200.00 covers either sale, 6.00 as well as 138.30, so one payment serves both rounds.
        f->insereParcela(1, QStringLiteral("DINHEIRO"), D("200.00"), QString(), false, false, false, false);
        f->ImprimeCupom(false, 1);
        const QString texto = impresso(arquivo);
        EXPECT_EQ(texto.contains(QStringLiteral("COMANDA: 77")), venda == 502);
        EXPECT_FALSE(texto.contains(QStringLiteral("COMANDA: 1234")));
    }
}

// A company that suppresses the receipt's header and footer gets neither, on the POS route too.
TEST_F(PDVFechamento, SemCabecalhoERodapeQuandoAEmpresaPede)
{
    const QString arquivo = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    impressoraPOS(QStringLiteral("FILE:") + arquivo);
    // The full receipt comes first, which proves that the address and footer texts do appear when
    // they are wanted. Without that round, a misspelt search text would make the suppressed case
    // pass for nothing.
    for (bool suprimir : {false, true}) {
        SCOPED_TRACE(suprimir);
        // The flag is changed before the form is opened. The company query opened in SetUp does
        // not select this column, so that query cannot supply it.
        banco->executar(QStringLiteral("update empresas set b_suprimir_cabecalhorodape = %1 where emp_001 = 1")
                            .arg(suprimir ? QStringLiteral("true") : QStringLiteral("false")));
        auto f = abrir(501);
        f->ImprimeCupom(false, 1);
        const QString texto = impresso(arquivo);
        EXPECT_EQ(texto.contains(QStringLiteral("RUA DAS FLORES")), !suprimir);
        EXPECT_EQ(texto.contains(QStringLiteral("Talvora")), !suprimir);
        // The order number must print in both rounds, so an empty receipt does not count as a
        // suppressed header.
        EXPECT_TRUE(texto.contains(QStringLiteral("Pedido:1234")));
    }
}

// A reprint rebuilds the payments from the closing: the cash handed over and the change.
TEST_F(PDVFechamento, ReimpressaoComTroco)
{
    const QString arquivo = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    impressoraPOS(QStringLiteral("FILE:") + arquivo);
    auto f = abrir(503);
    // This one call both rebuilds the payments and prints, so no payment is inserted beforehand
    // and ImprimeCupom is not called.
    f->ReimpressaoCupom();
    // Sale 503 has two closings, and the cancelled one was paid by card. A single line here means
    // that only the valid closing was read.
    ASSERT_EQ(f->cdsParcelasPagamentos.linhas.size(), 1);
    EXPECT_EQ(f->cdsParcelasPagamentos.linhas[0].desc_formapag, QStringLiteral("DINHEIRO"));
    // The closing stores the net amount and the change separately, 42.00 and 8.00. The receipt
    // shows what the customer handed over, 42.00 + 8.00 = 50.00, and the sale's total stays 42.00.
    EXPECT_EQ(f->cdsParcelasPagamentos.linhas[0].valor, D("50.00"));
    EXPECT_EQ(f->cdsVenda.decimal(QStringLiteral("valor_troco")), D("8.00"));
    EXPECT_EQ(f->cdsVenda.decimal(QStringLiteral("valor_total_venda")), D("42.00"));
    const QString texto = impresso(arquivo);
    // The run of blanks is part of the check: it fixes the alignment of the amount for the 42
    // columns set in impressoraPOS. Another column count would need other texts here.
    EXPECT_TRUE(texto.contains(QStringLiteral("DINHEIRO                           50,00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TROCO           8,00"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("CARTAO")));
    EXPECT_EQ(texto.count(QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA ***")), 1);
}

// A table sale reprinted by the engine: its people as the sale has them, none when it never had a count.
TEST_F(PDVFechamento, ReimpressaoDeMesaComAsPessoasDaVenda)
{
    const QString arquivo = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    impressoraPOS(QStringLiteral("FILE:") + arquivo);
    // The sale is turned into a table sale so that its receipt has the line with the number of
    // people.
    banco->executar(QStringLiteral("update venda set ven_024 = 'M' where ven_001 = 503"));
    for (const char* pessoas : {"null", "0", "2"}) {
        SCOPED_TRACE(pessoas);
        banco->executar(QStringLiteral("update venda set nro_pessoas = %1 where ven_001 = 503").arg(QString::fromLatin1(pessoas)));
        auto f = abrir(503);
        f->ReimpressaoCupom();
        // A starting text that no receipt contains keeps a missing line apart from a line with an
        // empty count, which is what null must give. Zero is a count of its own and prints as "
        // 0".
        QString linha = QStringLiteral("(sem a linha)");
        for (const QString& l : impresso(arquivo).split(QLatin1Char('\n')))
            if (l.startsWith(QStringLiteral("Qtde. de pessoas:")))
                linha = l.trimmed();
        EXPECT_EQ(linha, QStringLiteral("Qtde. de pessoas:") + (QString::fromLatin1(pessoas) == QLatin1String("null")
                                                                    ? QString()
                                                                    : QStringLiteral(" ") + QString::fromLatin1(pessoas)));
    }
}

// The cash register's reprint list reprints a sale through a hidden closing form: the same receipt.
TEST_F(PDVFechamento, ReimpressaoPelaListaDoCaixa)
{
    const QString arquivo = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    impressoraPOS(QStringLiteral("FILE:") + arquivo);
    // The sale is given a closing time and an entry in register 1, and iIDCaixa below names the
    // same register. The list is then expected to hold this one sale.
    banco->executar(QStringLiteral("update encerravenda set enc_002 = '2027-02-10 12:50:00' where ven_001 = 503;"
                                   "insert into caixaitem (id_empresa, id_caixa, item, id_venda) values (1, 1, 90, 503)"));
    Projeto.iIDCaixa = 1;
    TfrmReimpressaoCupom lista(nullptr, QStringLiteral("I"));
    ASSERT_EQ(lista.qrVendas().size(), 1);
    // Nothing is selected by hand: the button prints the list's one sale. The amounts checked
    // below match those of ReimpressaoComTroco, so both ways of reprinting have to agree.
    lista.btnImprimirClick();
    const QString texto = impresso(arquivo);
    EXPECT_TRUE(texto.contains(QStringLiteral("DINHEIRO                           50,00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TROCO           8,00")));
    EXPECT_EQ(texto.count(QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA ***")), 1);
}

// The graphic route: the report layer's PDF, the copies asked for, and the order ticket.
TEST_F(PDVFechamento, RotaGraficaEmPdf)
{
    // With no POS switch written, the form takes the graphic route and passes this queue name on
    // to the print job.
    GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA_LASER"), cfg());
    auto f = abrir(501);
    EXPECT_FALSE(f->impressora_modo_pos);
    EXPECT_EQ(f->impressora_caixa, QStringLiteral("CAIXA_LASER"));
    capturarRelatorios(*f);
    f->insereParcela(1, QStringLiteral("DINHEIRO"), D("140.00"), QString(), false, false, false, false);
    f->cdsVendaCalcFields();
    f->cdsVenda.definir(QStringLiteral("valor_troco"), QVariant::fromValue(D("1.70")));

    // Zero copies means no job at all, not a job with zero copies.
    f->ImprimeCupom(false, 0);
    EXPECT_TRUE(trabalhos.isEmpty());
    // Two copies make one job that carries the count 2. With true as first argument the receipt
    // uses the second layout, and its job has one copy although 3 were asked for. The order ticket
    // is the third job, also with one copy.
    f->ImprimeCupom(false, 2);
    f->ImprimeCupom(true, 3);
    f->ImprimePainelSenha();
    ASSERT_EQ(trabalhos.size(), 3);
    EXPECT_EQ(trabalhos[0].impressora, QStringLiteral("CAIXA_LASER"));
    EXPECT_EQ(trabalhos[0].copias, 2);
    EXPECT_EQ(trabalhos[1].copias, 1);
    EXPECT_EQ(trabalhos[2].copias, 1);

    const QString cupom = trabalhos[0].texto;
    // Some fragments are worked out from the data: size 'G' becomes "SUCO (Grande)", each half of
    // the split item prints as 1/2, and the stuffed crust, charged 4.00 on each half, prints as
    // 8,00.
    for (const char* trecho : {"*** CUPOM PARA SIMPLES CONFERENCIA ***", "*** NAO É DOCUMENTO FISCAL ***", "BAR DO PORTO",
                               "RUA DAS FLORES 1200", "Fone.: (11) 3333-4444", "Venda: 1234", "Operador: Usuário CAIXA",
                               "Data: 10/02/2027 13:05", "Vendedor: Usuário VENDEDORA", "X-BURGUER", "28,90", "2,000",
                               "68,80", "Obs: SEM CEBOLA", "Opcional: BACON EXTRA (Valor: 11,00)", "SUCO (Grande)",
                               "- - - - - - - - - - - - - - Item Fracionado - - - - - - - - - - - - - -", "1/2", "Opcional: BORDA RECHEADA (Valor: 8,00)", "138,30", "DINHEIRO",
                               "140,00", "Troco", "1,70", "Sistema desenvolvido por Talvora"}) {
        EXPECT_TRUE(cupom.contains(QString::fromUtf8(trecho))) << trecho << "\n" << cupom.toStdString();
    }
    // The note comes before the add-on; the split item's add-ons once, summed, under its last part.
    EXPECT_LT(cupom.indexOf(QStringLiteral("Obs: SEM CEBOLA")), cupom.indexOf(QStringLiteral("Opcional: BACON EXTRA")));
    EXPECT_EQ(cupom.count(QStringLiteral("BORDA RECHEADA")), 1);
    EXPECT_GT(cupom.indexOf(QStringLiteral("BORDA RECHEADA")), cupom.indexOf(QStringLiteral("PIZZA MARGUERITA")));
    EXPECT_EQ(cupom.count(QStringLiteral("REFRIGERANTE LATA")), 1);  // the cancelled line is left out
    EXPECT_FALSE(cupom.contains(QStringLiteral("Cliente:")));
    EXPECT_FALSE(cupom.contains(QStringLiteral("Assinatura do Cliente")));
    // The second variation leads with the quantity.
    EXPECT_TRUE(trabalhos[1].texto.contains(QRegularExpression(QStringLiteral("Qtde\\.\\s+Descrição"))));
    // Called directly, the order ticket prints for a PDV sale too, with its number 1234. The rule
    // tested in ComandaNoRodape concerns the foot of the receipt, not this ticket.
    EXPECT_TRUE(trabalhos[2].texto.contains(QStringLiteral("COMANDA: 1234")));
    EXPECT_TRUE(trabalhos[2].texto.contains(QStringLiteral("BAR DO PORTO")));
}

// A customer and receivables print their blocks on the graphic receipt.
TEST_F(PDVFechamento, ClienteEParcelasNoGrafico)
{
    // The two receivables are 69.15 each, together the sale's 138.30. The rows and the customer
    // are stored before the form is opened, because opening loads the sale; no payment line is
    // inserted, so the instalments must come from the database.
    banco->executar(QStringLiteral(
        "insert into clientes (emp_001, cli_001, cli_002, cep_004, cep_003, cidade_desc, cli_012, cli_004) values "
        "(1, 9, 'MARIA CLIENTE', 'RUA A', 'VILA B', 'SANTOS', '(13) 9999-0000', '123.456.789-09');"
        "update venda set cli_001 = 9 where ven_001 = 501;"
        "insert into creceber (id_empresa, id_venda, id_cliente, documento, data_vencimento, valor, id_situacao) values "
        "(1, 501, 9, '1234-1', '2027-03-12', 69.15, 4), (1, 501, 9, '1234-2', '2027-04-11', 69.15, 4);"));
    auto f = abrir(501);
    capturarRelatorios(*f);
    f->ImprimeCupom(false, 1);
    ASSERT_EQ(trabalhos.size(), 1);
    const QString t = trabalhos[0].texto;
    for (const char* trecho : {"Cliente: MARIA CLIENTE", "Endereço: RUA A", "Bairro: VILA B", "Cidade: SANTOS",
                               "Telefone: (13) 9999-0000", "CPF: 123.456.789-09", "1234-1", "12/03/2027", "69,15", "1234-2",
                               "Assinatura do Cliente"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(trecho))) << trecho;
}

TEST_F(PDVFechamento, Totais)
{
    // The total is the items' 138.30 less the discount plus the surcharge, so with both stored it
    // is 138.30 - 8.30 + 1.70 = 131.70. A percentage is first turned into a rounded amount and
    // then applied: 138.30 - 3.46 = 134.84, and 138.30 + 0.35 = 138.65.
    const struct {
        const char* nome;
        const char* desconto;  // stored on the sale
        const char* acrescimo;
        const char* modo;      // replaced after loading, when given
        const char* valor;
        const char* total;
        const char* descontoCalculado;
        const char* acrescimoCalculado;
    } casos[] = {
        {"nada", "0", "0", nullptr, nullptr, "138.30", "0.00", "0.00"},
        {"desconto gravado", "8.30", "0", nullptr, nullptr, "130.00", "8.30", "0.00"},
        {"acréscimo gravado", "0", "1.70", nullptr, nullptr, "140.00", "0.00", "1.70"},
        {"desconto e acréscimo gravados", "8.30", "1.70", nullptr, nullptr, "131.70", "8.30", "1.70"},
        // 138.30 x 2.5 % = 3.4575 and 138.30 x 0.25 % = 0.34575: halves to even at the cent.
        {"desconto percentual", "0", "0", "Desconto - %", "2.5", "134.84", "3.46", "0.00"},
        {"acréscimo percentual", "0", "0", "Acréscimo - %", "0.25", "138.65", "0.00", "0.35"},
        {"acréscimo em valor", "0", "0", "Acréscimo - R$", "10", "148.30", "0.00", "10.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both columns are written for every case, zeros included, so nothing stays behind from
        // the case before. The form loads them on opening, hence the order.
        banco->executar(QStringLiteral("update venda set ven_007 = %1, ven_008 = %2 where ven_001 = 501")
                            .arg(QLatin1String(c.desconto), QLatin1String(c.acrescimo)));
        auto f = abrir(501);
        // These fields replace what was loaded, so they are set after opening and before the
        // recalculation. A null mode leaves the stored values to work.
        if (c.modo) {
            f->modo_desconto = QString::fromUtf8(c.modo);
            f->desconto_acrescimo = D(c.valor);
        }
        f->CalculaValorPago(false);
        EXPECT_EQ(f->cdsVenda.decimal(QStringLiteral("valor_total_venda")), D(c.total));
        EXPECT_EQ(f->cdsVenda.decimal(QStringLiteral("desconto")), D(c.descontoCalculado));
        EXPECT_EQ(f->cdsVenda.decimal(QStringLiteral("acrescimo")), D(c.acrescimoCalculado));
        // No payment has been entered, so the whole total remains to be paid and there is no
        // change.
        EXPECT_EQ(f->cdsVenda.decimal(QStringLiteral("valor_restante")), D(c.total));
        EXPECT_EQ(f->cdsVenda.decimal(QStringLiteral("valor_troco")), D("0"));
        EXPECT_TRUE(f->b_calcular);
    }
}

TEST_F(PDVFechamento, Recusas)
{
    {
        // A value of zero or less adds no line.
        auto f = abrir(501);
        testsupport::RespondedorTeste r;
        // Two messages are announced for three calls: zero and a negative value are refused, while
        // 0.01, the smallest valid amount, goes in without a word.
        r.esperar(2);
        f->insereParcela(1, QStringLiteral("DINHEIRO"), D("0.00"), QString(), false, false, false, false);
        f->insereParcela(1, QStringLiteral("DINHEIRO"), D("-5.00"), QString(), false, false, false, false);
        f->insereParcela(1, QStringLiteral("DINHEIRO"), D("0.01"), QString(), false, false, false, false);
        ASSERT_EQ(r.mensagens().size(), 2);
        EXPECT_EQ(r.mensagens()[0].texto, QStringLiteral("Valor inválido!"));
        EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Informacao);
        ASSERT_EQ(f->cdsParcelasPagamentos.linhas.size(), 1);
        EXPECT_EQ(f->cdsParcelasPagamentos.total_pagamento(), D("0.01"));
    }
    // The closed-register case has to stay last, because its update is not undone and later cases
    // would find the register closed as well. Sale 504 exists but has no active item and 999 does
    // not exist; both get the same message.
    const struct {
        const char* nome;
        int venda;
        std::function<void(testsupport::BancoTeste&)> preparar;
        const char* mensagem;
    } casos[] = {
        {"sem itens ativos", 504, {}, "Não é possível encerrar esta venda!"},
        {"venda inexistente", 999, {}, "Não é possível encerrar esta venda!"},
        {"caixa fechado", 501, [](testsupport::BancoTeste& b) { b.executar(QStringLiteral("update caixa set id_situacao = 1")); },
         "Não existe caixa aberto para o usuário Usuário CAIXA!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.preparar)
            c.preparar(*banco);
        testsupport::RespondedorTeste r;
        r.esperar();
        // The message is shown first and EAbort then leaves the constructor, so a caller never
        // gets a half-loaded form. EAbort carries no further text to show; the responder holds the
        // one message.
        EXPECT_THROW(abrir(c.venda), plat::EAbort);
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Atenção"));
    }
}

}  // namespace
