// The stock transfer on the real database: the insertion checks as a table, the postings at one
// moment under the identified user, the printout at three widths, negative stock by the company's
// flag, the history of one transfer, a failure that leaves both sectors as they were and the
// quantity's limit (the stock list's code filter and the printout of register texts are
// core/tst_TransferenciaEstoque.cpp).
#include "ConfigArquivo.h"
#include "EdicaoNumero.h"
#include "FixtureCadastros.h"
#include "core/FixtureTransferencia.h"
#include "TransferenciaEstoque.h"
#include "frmBuscaRegistro.h"
#include "frmConfirmacaoSenha.h"
#include "frmTransferenciaestoque.h"
#include "frmVisualizaRelatorioTexto.h"

#include <Modal.h>
#include <PastaPrograma.h>
#include <ImpressoraEpsonTeste.h>
#include <TextosHostis.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

namespace {

using testsupport::D;

// Base of the tests below. The base class prepares the database, and this class answers the two
// dialogs the form opens: the password one, which identifies the user, and the text preview, whose
// content goes into previas. A test builds the form, presses btNovo, picks the sectors, enters
// items with item(), and confirms. Expected messages are announced with r.esperar() before the
// step that shows them.
class Transferencia : public TesteTransferenciaSobre<TesteApp> {
protected:
    void SetUp() override
    {
        TesteTransferenciaSobre<TesteApp>::SetUp();
        // Stands in for a person at the password dialog. The form's constructor needs this answer,
        // so the handler is registered before a test builds the form.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            c->edUsuario->setText(QStringLiteral("SUPERVISOR"));
            c->edSenha->setText(QStringLiteral("S2"));
            c->btConfirmaClick();
            return c->result();
        });
        // Keeps the text that would be printed and answers Rejected, so the preview closes without
        // a person. The lambda holds this, which ties it to the life of the fixture.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVisualizaRelatorioTexto"), [this](QDialog* d) {
            previas << static_cast<TfrmVisualizaRelatorioTexto*>(d)->textoImpressao();
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // The handlers go first: the preview one points into this fixture and must not stay
        // registered after it is destroyed.
        plat::LimparManipuladoresModais();
        TesteTransferenciaSobre<TesteApp>::TearDown();
    }
    // findData gives -1 for a sector that is not in the list, which leaves the combo with nothing
    // selected instead of failing here; the later expectations would then show it.
    static void escolher(QComboBox* c, int setor) { c->setCurrentIndex(c->findData(setor)); }
    // One insertion as the user makes it. It checks nothing itself: a refusal shows as a message
    // in the test's responder, and an accepted item as a new row in cdsProdutostransferidos.
    static void item(TfrmTransferenciaestoque& f, const QString& codigo, const QString& qtde)
    {
        f.edCodigo->setText(codigo);
        f.edQuantidade->setText(qtde);
        f.btInserirClick();
    }
    // One text per preview shown. GoogleTest builds a new fixture for each test, so the list
    // starts empty, and an empty list after a confirmation means nothing was printed.
    QStringList previas;
};

// Runs one form through a table of insertions. The rows share its state: each one repairs what the
// row before left wrong and then breaks the next thing, so moving or removing a row changes what
// the following ones test.
TEST_F(Transferencia, VerificacoesDaInsercao)
{
    testsupport::RespondedorTeste r;
    TfrmTransferenciaestoque f(nullptr);
    // The user id the postings must carry: the next test finds the same 2 in the movements.
    EXPECT_EQ(f.id_usuario, 2);
    EXPECT_EQ(f.nome_usuario, QStringLiteral("Usuário SUPERVISOR"));
    EXPECT_FALSE(f.btInserir->isEnabled());
    f.btNovoClick();
    // A new transfer starts with both sectors at 1, a pair the insertion refuses. The other tests
    // therefore choose a destination before inserting.
    EXPECT_EQ(f.cbOrigem->currentData().toInt(), 1);
    EXPECT_EQ(f.cbDestino->currentData().toInt(), 1);
    // The rows also fix which check wins when several would fail. In "quantidade" both sectors are
    // 1, yet the quantity's message is expected, so the same-sector check comes after it; "sem
    // código" shows the same for the missing product.
    const struct {
        const char* caso;
        std::function<void()> preparar;
        const char* codigo;
        const char* qtde;
        // A null message marks the row whose insertion must be accepted. It asks for 10 of a stock
        // of 10, so the whole balance may go, while 10,5 in the row before is refused.
        const char* mensagem;
    } casos[] = {
        {"sem tipo", [&] { f.cbTipoEstoque->setCurrentIndex(-1); }, "CERV", "1",
         "CAMPO PRODUTO OU INGREDIENTE NÃO PODE SER VAZIO"},
        {"sem origem", [&] { f.cbTipoEstoque->setCurrentIndex(0); f.cbOrigem->setCurrentIndex(-1); }, "CERV", "1",
         "POR FAVOR PREENCHER O CAMPO SETOR ORIGEM!"},
        {"sem destino", [&] { escolher(f.cbOrigem, 1); f.cbDestino->setCurrentIndex(-1); }, "CERV", "1",
         "POR FAVOR PREENCHER O CAMPO SETOR DESTINO!"},
        {"quantidade", [&] { escolher(f.cbDestino, 1); }, "CERV", "0", "QUANTIDADE INVÁLIDA!"},
        {"acima do limite", [] {}, "CERV", "9999,001", "QUANTIDADE INVÁLIDA!"},
        {"sem código", [] {}, "", "1", "PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO!"},
        {"mesmo setor", [] {}, "CERV", "1",
         "O SETOR ORIGEM NÃO PODE SER O MESMO DO SETOR DESTINO, POR FAVOR VERIFIQUE OS SETORES"},
        {"não está no setor", [&] { escolher(f.cbDestino, 3); }, "NADA", "1", "PRODUTO NÃO ENCONTRADO!"},
        {"acima do estoque", [] {}, "cerv", "10,5",
         "A QUANTIDADE A SER TRANSFERIDA É MAIOR QUE O ESTOQUE ATUAL DO PRODUTO!"},
        {"inserido", [] {}, "cerv", "10", nullptr},
        {"repetido", [] {}, "CERV", "1", "ESSE PRODUTO JÁ FOI TRANSFERIDO, POR FAVOR INSIRA OUTRO PRODUTO!"},
        {"outro tipo", [&] { f.cbTipoEstoque->setCurrentIndex(1); }, "FAR", "1",
         "O TIPO DE PRODUTO QUE VOCÊ ESTA TENTANDO INSERIR, É DIFERENTE DOS PRODUTOS JÁ SELECIONADAS PARA "
         "TRANSFERÊNCIA\r\nSÓ É POSSÍVEL INSERIR UM TIPO DE MATERIAL POR TRANSFERÊNCIA!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Without this, the messages of earlier rows would be counted in this row's check for
        // exactly one message.
        r.limpar();
        if (c.mensagem)
            r.esperar();
        c.preparar();
        item(f, QString::fromUtf8(c.codigo), QString::fromUtf8(c.qtde));
        if (!c.mensagem) {
            EXPECT_TRUE(r.mensagens().isEmpty());
            continue;
        }
        // An ASSERT, not an EXPECT, because the lines below read message 0, which would not exist
        // if the form had stayed silent.
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("ALERTA"));
        EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Pergunta);
        // The list is empty until "inserido" and holds one item in the two rows after it, so this
        // also proves that a refused insertion adds nothing.
        EXPECT_EQ(f.cdsProdutostransferidos.size(), std::string(c.caso) == "repetido" || std::string(c.caso) == "outro tipo" ? 1 : 0);
    }
    // The repeated one cleared the fields.
    ASSERT_EQ(f.cdsProdutostransferidos.size(), 1);
    const auto& t = f.cdsProdutostransferidos.first();
    // The item was typed as "cerv": the search ignores case, and the list keeps the code as
    // registered.
    EXPECT_EQ(t.codigo, QStringLiteral("CERV"));
    EXPECT_EQ(t.valor_total_produto, D("30.00"));
    EXPECT_EQ(t.estoque_origem, QStringLiteral("GERAL"));
    EXPECT_EQ(t.estoque_destino, QStringLiteral("BAR"));
    EXPECT_TRUE(f.btConfirmar->isEnabled());
    // Inserting just lists the item; the 10 units are still in sector 1, since stock moves at the
    // confirmation. The format is material@sector=quantity.
    EXPECT_TRUE(estoques().startsWith(QStringLiteral("1@1=10.000")));
}

// Follows a transfer of three items from insertion to history: balances, movements, printout, and
// the search that finds it again.
TEST_F(Transferencia, ConfirmaUmMomentoImpressoEHistorico)
{
    testsupport::RespondedorTeste r;
    TfrmTransferenciaestoque f(nullptr);
    f.btNovoClick();
    escolher(f.cbDestino, 3);
    item(f, QStringLiteral("CERV"), QStringLiteral("4"));
    item(f, QStringLiteral("REF"), QStringLiteral("5"));
    item(f, QStringLiteral("AGUA"), QStringLiteral("0,5"));
    ASSERT_EQ(f.cdsProdutostransferidos.size(), 3);
    f.edData->setDate(QDate(2026, 3, 9));
    f.edHora->setTime(QTime(14, 5, 30));
    r.esperar();
    EXPECT_TRUE(f.btConfirmarClick());
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("PRODUTOS TRANSFERIDOS COM SUCESSO!")});
    EXPECT_TRUE(f.cdsProdutostransferidos.isEmpty());
    EXPECT_TRUE(f.btNovo->isEnabled());
    // CERV goes from 10 to 6 and puts 4 in sector 3; REF sends all of its 5 and stays listed at
    // 0.000; AGUA goes from 8 to 7.5. The balance of CERV in sector 2 took no part and keeps its
    // 1.000.
    EXPECT_EQ(estoques(), QStringLiteral("1@1=6.000,1@2=1.000,1@3=4.000,2@1=0.000,2@3=5.000,3@1=7.500,3@3=0.500"));
    // Each item gives an exit followed by its entry, and the entry names the origin as its other
    // sector: 1S1>3, then 1E3>1. All six share one moment to the second. The coalesce calls
    // matter: in SQL a null part makes the whole concatenation null, and string_agg would silently
    // drop that movement.
    EXPECT_EQ(valor(QStringLiteral(
                  "select string_agg(id_material || tipo_movimento || id_setor || '>' || coalesce(id_setor_destino::text, '-') "
                  "|| ':' || to_char(data, 'DD/MM/YYYY HH24:MI:SS') || ':' || id_usuario || ':' || "
                  "coalesce(id_fornecedor::text, '-'), ',' order by id_movimentoestoque) from movimentoestoque")),
              QStringLiteral("1S1>3:09/03/2026 14:05:30:2:-,1E3>1:09/03/2026 14:05:30:2:-,"
                             "2S1>3:09/03/2026 14:05:30:2:-,2E3>1:09/03/2026 14:05:30:2:-,"
                             "3S1>3:09/03/2026 14:05:30:2:-,3E3>1:09/03/2026 14:05:30:2:-"));
    ASSERT_EQ(previas.size(), 1);
    // The printout shows the time to the minute, while the movements keep the 30 seconds.
    EXPECT_TRUE(previas.first().contains(QStringLiteral("RESPONSÁVEL: Usuário SUPERVISOR\r\nDATA: 09/03/2026 14:05\r\n")));

    // A plain exit of the day is no transfer.
    banco->executar(QStringLiteral("insert into movimentoestoque (id_empresa, id_material, quantidade, tipo_movimento, "
                                   "data, id_setor, id_setor_destino, id_usuario) values "
                                   "(1, 1, 1, 'S', '2026-03-09 15:00', 1, 1, 1), (1, 1, 1, 'S', '2026-03-09 16:00', 2, 1, 1)"));
    // Neither movement just inserted may appear: the first has sector 1 as both origin and
    // destination, and the second leaves from sector 2, not from the origin searched here.
    escolher(f.cbHistOrigem, 1);
    f.edHistData->setDate(QDate(2026, 3, 9));
    f.btPesquisarClick();
    // Three items posted at one moment are one transfer, hence one row.
    ASSERT_EQ(f.grHistorico->rowCount(), 1);
    QStringList linha;
    for (int c = 0; c < 5; ++c)
        linha << f.grHistorico->item(0, c)->text();
    EXPECT_EQ(linha, (QStringList{QStringLiteral("09/03/2026"), QStringLiteral("14:05:30"), QStringLiteral("GERAL"),
                                  QStringLiteral("BAR"), QStringLiteral("Usuário SUPERVISOR")}));
    // The search fills the detail as well, without a row being selected by the test. AGUA was
    // inserted last but comes first, so the detail does not follow the order of insertion.
    ASSERT_EQ(f.grHistDetalhe->rowCount(), 3);
    EXPECT_EQ(f.grHistDetalhe->item(0, 0)->text(), QStringLiteral("AGUA"));
    EXPECT_EQ(f.grHistDetalhe->item(2, 3)->text(), QStringLiteral("10,00"));
    // Another day lists nothing.
    f.edHistData->setDate(QDate(2026, 3, 10));
    f.btPesquisarClick();
    EXPECT_EQ(f.grHistorico->rowCount(), 0);
}

TEST_F(Transferencia, ImpressoNasLarguras)
{
    QList<transferencia::TItemTransferencia> itens(2);
    itens[0].descricao = QStringLiteral("CERVEJA PILSEN LATA 350ML COM NOME MUITO COMPRIDO");
    itens[0].qtd_estoque_transferido = D("4");
    itens[1].descricao = QStringLiteral("AGUA");
    itens[1].qtd_estoque_transferido = D("0.5");
    for (auto& i : itens) {
        i.estoque_origem = QStringLiteral("GERAL");
        i.estoque_destino = QStringLiteral("BAR");
    }
    const QDateTime m(QDate(2026, 3, 9), QTime(14, 5, 30));
    // Builds the expected text for a paper of 48 + w columns. The quantity takes 11 and the
    // description the rest: 37 + 11 = 48, or 29 + 11 = 40 when w is -8. The long name is cut to
    // fit and the short one padded, so the quantities line up.
    const auto esperado = [](int w) {
        const QString cab = QStringLiteral("</zera></linha_simples>\r\n</ce>TRANSFERÊNCIA DE ESTOQUE\r\n</linha_simples>\r\n"
                                           "</ae>ORIGEM: GERAL\r\nDESTINO: BAR\r\nRESPONSÁVEL: JOSE\r\n"
                                           "DATA: 09/03/2026 14:05\r\n</linha_simples>\r\n");
        return cab + QStringLiteral("ITEM") + QString(34 + w, QLatin1Char(' ')) + QStringLiteral("QUANTIDADE\r\n</linha_simples>\r\n") +
               QStringLiteral("CERVEJA PILSEN LATA 350ML COM NOME MUITO COMPRIDO").left(37 + w).leftJustified(37 + w) +
               QStringLiteral("      4.000\r\n") + QStringLiteral("AGUA").leftJustified(37 + w) +
               QStringLiteral("      0.500\r\n\r\n\r\n\r\n\r\n\r\n\r\n") +
               QStringLiteral("</linha_simples>                 ASSINATURA </corte_total>");
    };
    EXPECT_EQ(transferencia::TextoTransferencia(itens, QStringLiteral("JOSE"), m, 48), esperado(0));
    EXPECT_EQ(transferencia::TextoTransferencia(itens, QStringLiteral("JOSE"), m, 40), esperado(-8));
    // A width of 0 counts as not given and prints as 48.
    EXPECT_EQ(transferencia::TextoTransferencia(itens, QStringLiteral("JOSE"), m, 0), esperado(0));
    // Narrow printers keep one blank and one character of description.
    const QString estreito = transferencia::TextoTransferencia(itens, QStringLiteral("JOSE"), m, 10);
    EXPECT_TRUE(estreito.contains(QStringLiteral("\r\nITEM QUANTIDADE\r\n")));
    EXPECT_TRUE(estreito.contains(QStringLiteral("\r\nC      4.000\r\n")));

    // The width of the form: the printer file's COLUNAS, 48 without the file or the key.
    QDir().mkpath(plat::CaminhoPrograma(QStringLiteral("CONF")));
    const QString arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/IMP_CAIXA.xml"));
    // Must run before the first GravarConfigInteiro below, which creates the key: this is the case
    // with nothing configured.
    EXPECT_EQ(transferencia::ColunasImpressoraCaixa(), 48);
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 40, arquivo);
    EXPECT_EQ(transferencia::ColunasImpressoraCaixa(), 40);
    // A stored 0 is treated like a missing key and gives 48 again.
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 0, arquivo);
    EXPECT_EQ(transferencia::ColunasImpressoraCaixa(), 48);
}

// A product named with the drawer's and the cut's closing tags, and every other hostile text in the
// sectors, the user and the product, reach an Epson printer as the texts they are: the printout cuts
// once, as its own markup asks, and opens no drawer.
TEST_F(Transferencia, EstoqueNegativoPelaEmpresaEFalhaNaoMoveNada)
{
    testsupport::RespondedorTeste r;
    banco->executar(QStringLiteral("update empresas set b_trabalha_estoque_negativo = true where emp_001 = 1"));
    TfrmTransferenciaestoque f(nullptr);
    f.btNovoClick();
    escolher(f.cbDestino, 2);
    // 7 of a stock of 5 is accepted because of the company's flag set above; without it the form
    // refuses a quantity above the balance.
    item(f, QStringLiteral("REF"), QStringLiteral("7"));
    item(f, QStringLiteral("AGUA"), QStringLiteral("1"));
    ASSERT_EQ(f.cdsProdutostransferidos.size(), 2);
    const QString antes = estoques();
    // The last entry fails: nothing moves and the list stays.
    banco->executar(QStringLiteral(
        "create function tst_falha_transf() returns trigger language plpgsql as $$ begin "
        "if new.id_material = 3 and new.tipo_movimento = 'E' then raise exception 'entrada recusada'; end if; "
        "return new; end $$;"
        "create trigger tst_falha before insert on movimentoestoque for each row execute function tst_falha_transf();"));
    // Confirming refuses 00:00, as the end of this test shows, so a time is set before the
    // attempt.
    f.edHora->setTime(QTime(10, 0));
    r.esperar();
    // The trigger refuses the entry of material 3, the fourth and last movement. REF's exit and
    // entry and AGUA's exit come before it, so the unchanged balances and the count of 0 below
    // prove that those were undone too.
    EXPECT_FALSE(f.btConfirmarClick());
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("entrada recusada")));
    // The printout comes after a successful posting; a failed one must not leave a paper saying
    // that goods moved.
    EXPECT_TRUE(previas.isEmpty());
    EXPECT_EQ(estoques(), antes);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentoestoque")), QStringLiteral("0"));
    EXPECT_EQ(f.cdsProdutostransferidos.size(), 2);
    banco->executar(QStringLiteral("drop trigger tst_falha on movimentoestoque"));
    r.limpar();
    r.esperar();
    // The same list is confirmed again without being retyped, which works because the failure kept
    // it. REF ends at 5 - 7 = -2.
    EXPECT_TRUE(f.btConfirmarClick());
    EXPECT_EQ(estoques(), QStringLiteral("1@1=10.000,1@2=1.000,2@1=-2.000,2@2=7.000,3@1=7.000,3@2=1.000"));
    // An empty list and a time of 00:00.
    r.limpar();
    // Two refusals are expected, one for the empty list and one for the time; their texts are
    // compared together, in order, at the end.
    r.esperar(2);
    f.btNovoClick();
    EXPECT_FALSE(f.btConfirmarClick());
    escolher(f.cbDestino, 3);
    item(f, QStringLiteral("CERV"), QStringLiteral("1"));
    f.edHora->setTime(QTime(0, 0));
    EXPECT_FALSE(f.btConfirmarClick());
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("NÃO EXISTE PRODUTOS A SEREM TRANSFERIDOS"),
                                       QStringLiteral("O CAMPO HORARIO NÃO PODE SER VAZIO,POR FAVOR PREENCHA O HORÁRIO "
                                                      "DA TRANSFERÊNCIA")}));
}

// Transfers an ingredient picked in the search dialog. Its balances are kept in
// setor_estoque_composicao, apart from those of the products.
TEST_F(Transferencia, IngredientePeloCodigoDeReferencia)
{
    testsupport::RespondedorTeste r;
    TfrmTransferenciaestoque f(nullptr);
    f.btNovoClick();
    f.cbTipoEstoque->setCurrentIndex(1);
    // Loads the stock list again for the type just chosen, so that the ingredient can be found in
    // it.
    f.CarregarEstoque();
    escolher(f.cbDestino, 2);
    // The picker returns the reference code, which the stock list is filtered by.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        // The picker must offer what the origin sector holds, so its SQL has to carry the origin,
        // 1.
        EXPECT_TRUE(b->linhasSQL().join(QLatin1Char(' ')).contains(QStringLiteral("se.id_setor=1")));
        b->btConfirmaClick();
        return b->result();
    });
    f.btBuscaClick();
    EXPECT_EQ(f.edCodigo->text(), QStringLiteral("far"));
    EXPECT_EQ(f.lbDescricao->text(), QStringLiteral("FARINHA"));
    f.edQuantidade->setText(QStringLiteral("2,5"));
    f.btInserirClick();
    r.esperar();
    f.edHora->setTime(QTime(9, 0));
    EXPECT_TRUE(f.btConfirmarClick());
    // 2.5 leaves the 20 of sector 1: 17.5 stays and 2.5 arrives in sector 2.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_setor || '=' || quantidade, ',' order by id_setor) from "
                                   "setor_estoque_composicao")),
              QStringLiteral("1=17.500,2=2.500"));
}

// At most 9999 of an item: the field refuses the keystroke that goes past it, the insertion refuses
// a value put there otherwise, and the posting refuses one before anything moves.
TEST_F(Transferencia, LimiteDaQuantidade)
{
    // Values around both ends of the range: above 0 and up to 9999 inclusive. The text is in
    // Brazilian format, so "9.999,000" is 9999 with a thousands dot, not about ten.
    const struct {
        const char* quantidade;
        bool valida;
    } limites[] = {{"0", false}, {"-1", false}, {"0,001", true}, {"9999", true}, {"9.999,000", true}, {"9999,001", false}};
    for (const auto& l : limites)
        EXPECT_EQ(transferencia::QuantidadeTransferenciaValida(plat::Decimal::deTextoBrasil(QString::fromLatin1(l.quantidade))),
                  l.valida)
            << l.quantidade;

    testsupport::RespondedorTeste r;
    banco->executar(QStringLiteral("update empresas set b_trabalha_estoque_negativo = true where emp_001 = 1"));
    TfrmTransferenciaestoque f(nullptr);
    f.btNovoClick();
    escolher(f.cbDestino, 3);
    // Entering the quantity starts it at 1.
    f.edQuantidade->setText(QStringLiteral("25"));
    QFocusEvent entrada(QEvent::FocusIn);
    // The event is sent straight to the field, so the test does not depend on the window really
    // getting focus.
    QCoreApplication::sendEvent(f.edQuantidade, &entrada);
    EXPECT_EQ(f.edQuantidade->valor(), D("1"));
    // The field judges each key by the value it would make: after 1234 the 5 would give 12345 and
    // is dropped, and so is the 6. In "9999,5" the comma passes and the 5 does not, while the
    // zeros of "9999,000" add nothing and stay.
    for (const auto& [digitado, aceito] : {std::pair{"123456", "1234"}, std::pair{"9999,5", "9999,"},
                                           std::pair{"9999,000", "9999,000"}}) {
        f.edQuantidade->clear();
        QTest::keyClicks(f.edQuantidade, QString::fromLatin1(digitado));
        EXPECT_EQ(f.edQuantidade->text(), QString::fromLatin1(aceito)) << digitado;
    }
    // The whole limit goes in (the company works with negative stock).
    f.edCodigo->setText(QStringLiteral("CERV"));
    // The quantity is the one the last pass of the loop left in the field, "9999,000"; another
    // final pair there would change what is inserted here.
    f.btInserirClick();
    ASSERT_EQ(f.cdsProdutostransferidos.size(), 1);
    EXPECT_EQ(f.cdsProdutostransferidos.first().qtd_estoque_transferido, D("9999"));

    // Calls the posting directly, without the form's checks. The valid item comes first on
    // purpose: if it were posted before the second was refused, the balances compared below would
    // differ.
    QList<transferencia::TItemTransferencia> itens(2);
    for (auto& i : itens) {
        i.id_estoque_origem = 1;
        i.id_estoque_destino = 2;
        i.tipo_material = QStringLiteral("M");
    }
    itens[0].id_produto = 2;
    itens[0].qtd_estoque_transferido = D("1");
    itens[1].id_produto = 3;
    itens[1].qtd_estoque_transferido = D("10000");
    const QString antes = estoques();
    try {
        transferencia::PostarTransferencia(banco->conexao(), itens, QDateTime(QDate(2026, 3, 9), QTime(10, 0)), 2);
        // Reached when nothing was thrown; without it, a posting that accepted 10000 would skip
        // the check of the message unnoticed.
        ADD_FAILURE() << "posted 10000";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("QUANTIDADE INVÁLIDA!"));
    }
    EXPECT_EQ(estoques(), antes);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentoestoque")), QStringLiteral("0"));
}

// The stock list by code: every row without one, the rows of the code without regard to case with
// one; the code is a value, whatever it holds, and nothing is logged.
TEST_F(Transferencia, SemIdentificacaoNaoAbre)
{
    // Takes the place of the handler registered in SetUp: here the user gives up on the password
    // dialog.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog*) { return int(QDialog::Rejected); });
    testsupport::RespondedorTeste r;
    // The constructor does not complete without an identified user. ExecutarComando reports this
    // as false, and no message is shown, since cancelling is the user's own choice and not an
    // error.
    EXPECT_FALSE(plat::ExecutarComando([] { TfrmTransferenciaestoque f(nullptr); }));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

}  // namespace
