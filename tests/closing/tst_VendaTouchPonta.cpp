// The touch screen's whole road on the real closing screen: a table opened by touching it, an order
// posted and printed in the kitchen, the sale closed with cash through the program's own route
// chooser, shown waiting to be released, and released.
#include "ApoioFechamento.h"
#include "ConfigArquivo.h"
#include "FechamentoMapa.h"
#include "FixtureApp.h"
#include "RotaFiscal.h"
#include "frmControleMesaFechamento.h"
#include "frmVendaTouch.h"
#include "frmVendaTouchAbertura.h"
#include "frmVendaTouchInsercao.h"

#include <DecimalTeste.h>
#include <PastaPrograma.h>
#include <VOZaPosPrinter.h>
#include <VOZaPosPrinterTipos.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

using fechamento::TfrmControleMesaFechamento;
using testsupport::D;

// Takes one table through a touch-screen sale against the test database. SetUp seeds the company,
// users, table, product and payment method, and points the kitchen printer at a file in a
// temporary folder. The test then registers a handler for each modal dialog; a handler fills in
// the real form and clicks its buttons, so a single tap runs the opening and the order, and a
// second command runs the closing. Results are read from the database rows, the printed file and
// the touch form's current table. The handlers must be registered before the tap that opens their
// dialogs.
class VendaTouchPonta : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("G2"));
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        // User 2 is the one waiter and the product costs 20.00; both values come back in the sale
        // row the test reads. The product's sector is COZINHA, the same word that names the
        // printer's configuration file below.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_touch = true, pecentual_desconto = 100 "
            " where usu_001 = 1;"
            "update usuarios set b_funcao_garcom = true where usu_001 = 2;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 4);"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'COZINHA');"
            "insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'LANCHES', 4);"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, cat_001, sit_001, disponivel, mat_008, mat_021, "
            " id_setor) values (1, 1, 'X-BURGUER', '1001', 1, 4, true, 20.00, 2, 1);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) values "
            " (1, 3, 'DINHEIRO', 1, false, 0, null, 4);"));
        entrarComoCaixa();
        escreverServidor();
        registrarVersaoAtual();
        menu = std::make_unique<TfrmMenu>();
        menu->aoEncerrarPrograma = [] {};
        // The forms work on the same connection that banco reads from, so the checks see what the
        // forms wrote.
        plat::Conexao::definirPrincipal(&banco->conexao());
        DefinirFechamentoVenda(&fechamentoMapa);

        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing prints to an
        // invalid folder.
        ASSERT_TRUE(pastaImpressao.isValid());
        saida = pastaImpressao.filePath(QStringLiteral("cozinha.prn"));
        const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
        const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("COZINHA"));
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
        // The FILE: port sends the kitchen ticket to the path that impresso() later reads.
        GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, arquivo);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
        GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
        GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);
        GravarConfigTexto(QStringLiteral("CAMIMPCOZINHA"), QStringLiteral("Cozinha_Termica"), cfg);
        GravarConfigInteiro(QStringLiteral("CXMODOIMPCOZINHA"), 1, cfg);
        GravarConfigLogico(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true, cfg);
        GravarConfigLogico(QStringLiteral("CKLIBERACAOPOSFECHAMENTOMESA"), true, cfg);
    }

    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture, so it is withdrawn while that
        // member still exists.
        DefinirFechamentoVenda(nullptr);
        menu.reset();
        TesteApp::TearDown();
    }

    QString impresso()
    {
        // The printer lets go of its port before the file is opened here, so the read doesn't
        // compete with an output still in use.
        menu->VOZaPosPrinter1->Desativar();
        QFile f(saida);
        // With no file the result is an empty string, and the caller's contains() check fails as
        // an ordinary expectation.
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return TVOZaPosPrinter::AnsiParaTexto(f.readAll());
    }

    fechamento::TFechamentoMapa fechamentoMapa;
    std::unique_ptr<TfrmMenu> menu;
    QTemporaryDir pastaImpressao;
    QString saida;
    QList<testsupport::TrabalhoRelatorio> trabalhos;
};

TEST_F(VendaTouchPonta, AbrePostaImprimeFechaELibera)
{
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaTouchAbertura"), [](QDialog* d) {
        auto* a = static_cast<TfrmVendaTouchAbertura*>(d);
        // The 2 typed here comes back as nro_pessoas in the sale row.
        a->edCouvertMasculino->setText(QStringLiteral("2"));
        plat::ExecutarComando([a] { a->btConfirmaClick(); });
        return a->result();
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaTouchInsercao"), [](QDialog* d) {
        auto* i = static_cast<TfrmVendaTouchInsercao*>(d);
        // Quantity times code: 2 units of product 1001 at 20.00 give the 40.00 expected in ven_009
        // and the 2.000 in ite_002.
        i->edCodigo->setText(QStringLiteral("2*1001"));
        plat::ExecutarComando([i] {
            i->btBuscarClick();
            i->btAdicionarClick();
            i->btConfirmarClick();
        });
        return i->result();
    });
    int fechamentos = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmControleMesaFechamento"), [&](QDialog* d) {
        ++fechamentos;
        auto* f = static_cast<TfrmControleMesaFechamento*>(d);
        f->executarFormShow();
        EXPECT_TRUE(f->modo_touch);
        f->aoImprimirRelatorio = testsupport::capturarEmPdf(trabalhos, pastaImpressao.path());
        // 44.00 is the table's valor_venda, checked before the closing. Paying just the 40.00 of
        // the items would leave a remainder.
        f->insereParcela(3, QStringLiteral("DINHEIRO"), D("44.00"), QString(), true, false, false, false);
        plat::ExecutarComando([f] { f->btConfirmaClick(); });
        return f->result();
    });
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmChamaFiscal"), [](QDialog* d) {
        auto* c = static_cast<fechamento::TfrmChamaFiscal*>(d);
        c->btNaoFiscalClick();
        return c->result();
    });

    TfrmVendaTouch t(nullptr);
    t.executarFormShow();
    ASSERT_EQ(t.tiles.size(), 1);
    // Declared before the tap, so messages from the opening, the order and the closing are all
    // collected for the check that there were none.
    testsupport::RespondedorTeste r;
    t.TocarTile(0);
    EXPECT_EQ(banco->valor(QStringLiteral("select format('%s|%s|%s|%s', sit_001, nro_pessoas, id_garcom_abertura, ven_009) "
                                          "from venda")),
              QStringLiteral("8|2|2|40.00"));
    // Posted and printed in the kitchen at once.
    EXPECT_TRUE(impresso().contains(QStringLiteral("X-BURGUER")));
    EXPECT_EQ(banco->valor(QStringLiteral("select format('%s|%s|%s', ite_002, ite_011, ite_008) from vendaitem")),
              QStringLiteral("2.000|N|S"));
    ASSERT_NE(t.Atual(), nullptr);
    EXPECT_EQ(t.Atual()->valor_venda, D("44.00"));

    TfrmVendaTouch::Executar(t.acFecharMesa);
    EXPECT_EQ(fechamentos, 1);
    // The sale is already finished with sit_001 at 1, but ven_015 stays at 1 and the table at
    // status 15 until the release sets them to 0 and 4.
    EXPECT_EQ(banco->valor(QStringLiteral("select format('%s|%s', sit_001, ven_015) from venda")), QStringLiteral("1|1"));
    ASSERT_NE(t.Atual(), nullptr);
    EXPECT_EQ(t.Atual()->status, 15);
    EXPECT_TRUE(t.acLimparMesa->isEnabled());

    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QStringLiteral(" | ")).toStdString();
    // The closing receipt of the non-fiscal route.
    ASSERT_EQ(trabalhos.size(), 1);
    r.limpar();
    // The answer is queued before the command because the question is asked while the command
    // runs.
    r.responderProxima(true);
    TfrmVendaTouch::Executar(t.acLimparMesa);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Deseja liberar esta mesa?")});
    EXPECT_EQ(banco->valor(QStringLiteral("select ven_015 from venda")), QStringLiteral("0"));
    ASSERT_NE(t.Atual(), nullptr);
    EXPECT_EQ(t.Atual()->status, 4);  // the table free again
}

}  // namespace
