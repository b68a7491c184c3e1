// Changing lines already entered on a table sale, from the map and from the item-entry window: what a
// waiter's unsent list gets back from the item-actions dialog, what each action asks, who is recorded
// as the canceller, and when the window closes.
#include "AcoesItens.h"
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "RespondedorTeste.h"
#include "frmConfirmacaoSenha.h"
#include "frmControleMesa.h"
#include "frmControleMesaItensAcoes.h"
#include "frmLancamentosProdutos.h"
#include "frmTransferenciaitem.h"
#include "frmVendaItemFracionado.h"
#include "Terminais.h"

#include <DecimalTeste.h>
#include <Modal.h>
#include <PastaPrograma.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {

using testsupport::D;
using testsupport::EmTerminais;
using testsupport::Largada;
using testsupport::RespondedorTeste;

// Drives the real map and item-entry windows over a seeded database, with registered handlers
// answering the modal dialogs they open. A test opens the map or the window, registers the
// answers, and then runs an action, because a handler has to be in place before its dialog is
// asked for. The handlers note what was asked in the fields at the end of the class, and the tests
// compare those notes with the stored rows and with the lists the windows hold in memory. Without
// the waiter key an action writes to the database directly; with it, changes wait in the window's
// list until they are sent.
class AcoesItens : public TesteAppMenu {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the inserts below already use the database it
        // provides.
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("g2"));
        inserirUsuario(3, QStringLiteral("MARIA"), QStringLiteral("SENHA3"));
        // Sale 1 is open (status 8) on table 3, was opened by user 2 and starts with a total of 0.
        // Code 101 is product 1 at 5.00 and code 201 is product 2 at 8.00; the totals expected
        // throughout the tests derive from these prices.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true where usu_001 = 1;"
            "update usuarios set b_funcao_garcom = true where usu_001 in (2, 3);"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            "insert into desc_tamanho_material values (1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, sit_001, disponivel, mat_008, "
            "  mat_021, b_venda_tamanho, b_peso_balanca, tara_balanca, b_exige_alterar_preco_venda, "
            "  b_exige_70pc_valor_unit) values "
            "(1, 1, 'AGUA', '101', 1, 3, 4, true, 5.00, 2, false, false, 0, false, false),"
            "(1, 2, 'SUCO', '201', 1, 3, 4, true, 8.00, 2, false, false, 0, false, false);"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_015, ven_009, ven_029, "
            "  dat_001_1, nro_pessoas, usu_001_1) values (1, 1, 'M', 11, null, 8, 0, 0, 1, localtimestamp, 2, 2)"));
        abrirMenuComoCaixa();
    }

    // The window was built with the map's pointer and wired to it, so it is destroyed before the
    // map. The modal handlers go first of all, since their lambdas capture this fixture.
    void TearDown() override
    {
        plat::LimparManipuladoresModais();
        janela.reset();
        mapa.reset();
        sMesaRetorno.clear();
        sModoRetorno.clear();
        TesteAppMenu::TearDown();
    }

    // Tests write their keys to this file before opening the map, and reopen the map when they
    // change a key halfway through.
    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    // Gives a std::string so that a failed comparison prints readable text and the expected value
    // can be a plain literal.
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }

    // A stored, printed line of sale 1.
    void item(int nro, int material, const char* quantidade, const char* valor)
    {
        // The line total is worked out by the database as quantity times price, so "2" and "5.00"
        // store 10.00. Both texts go into the statement unquoted and must be numeric literals. The
        // sale's own total is not touched: a test that needs it to agree with the lines sets it
        // itself.
        banco->executar(QStringLiteral(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, acrescimo, "
            " sit_001, ite_008, ite_011, ite_012, ite_013, quantidade_impressao, gar_001, b_venda_tamanho, "
            " data_hora_lancamento) values (1, 1, %1, %2, %3, %4, %3 * %4, 0, 0, 4, 'S', 'N', 'N', 2, 0, 2, false, "
            " localtimestamp)")
                            .arg(nro)
                            .arg(material)
                            .arg(QString::fromUtf8(quantidade), QString::fromUtf8(valor)));
    }

    // Loads the map without a modal loop by calling its show routine, then moves to the row of
    // table 3 and calls the click handler by hand, which makes its sale the current one. Assigning
    // mapa destroys the previous map, so a test that reopens it resets janela beforehand.
    void abrirMapa()
    {
        mapa = std::make_unique<TfrmControleMesa>(nullptr, QStringLiteral("M"));
        mapa->executarFormShow();
        const int linha = mapa->qrVendaMesa->localizar(3, QStringLiteral("M"));
        ASSERT_GE(linha, 0);
        mapa->IrPara(linha);
        mapa->DBCtrlGrid1Click();
    }

    // The window on table 3, wired by the map as the map opens it; `fechou` tells whether it closed.
    void abrirJanela()
    {
        // The map has to exist first: the window takes its pointer and the wiring below needs
        // both.
        abrirMapa();
        janela = std::make_unique<TfrmLancamentosProdutos>(mapa.get(), QStringLiteral("M"));
        acoesitens::LigarJanela(*mapa, *janela);
        // QDialog::finished comes when the dialog is closed with a result, not when it is
        // destroyed, so resetting janela leaves fechou alone. Nothing here sets fechou back to
        // false; a test that opens several windows does so between them.
        QObject::connect(janela.get(), &QDialog::finished, janela.get(), [this] { fechou = true; });
    }

    // Identifies user 3, one of the two seeded waiters. The password is typed in lower case
    // although it is stored in upper case, and the lines entered afterwards are still expected
    // under waiter 3. The exit handler is called directly because no focus moves in the test.
    void identificarGarcom()
    {
        janela->edCodGarcom->setText(QStringLiteral("3"));
        janela->edSenhaGarcom->setText(QStringLiteral("senha3"));
        janela->identificacao->edSenhaExit();
    }

    // Follows the order of a user at the window: the code, the exit handler that looks the product
    // up, the quantity, and then the button that enters the line. Setting the text of a field does
    // not run its exit handler, hence the explicit call.
    void lancar(const QString& codigo, const QString& quantidade)
    {
        janela->edCodProduto->setText(codigo);
        janela->edCodProdutoExit();
        janela->edQuantidade->setText(quantidade);
        janela->AdvGlowButton5Click();
    }

    // Searches all descendants by object name, so renaming an action in a window breaks the tests
    // that fetch it. The result is null when the window has no action of that name.
    static QAction* acao(QWidget& tela, const char* nome)
    {
        return tela.findChild<QAction*>(QString::fromLatin1(nome));
    }

    // The supervisor prompt: records the right asked and answers with user 2, or refuses.
    void responderSenha(bool confirma)
    {
        // The rights are appended in the order asked, so a test can check both which prompts came
        // and that no other did. User 2 is returned even on a refusal; the refusal itself is
        // carried by Tag 0 and the rejected result. The cast relies on the registered name being
        // the dialog's class.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [this, confirma](QDialog* d) {
            auto* s = static_cast<TfrmConfirmacaoSenha*>(d);
            direitosPedidos << s->campo_permissao;
            s->id_usuario_retorno = 2;
            s->Tag = confirma ? 1 : 0;
            return confirma ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    // The item-actions dialog: `editar` on its first line, then confirms.
    void responderDialogo(std::function<void(TfrmControleMesaItensAcoes&)> editar)
    {
        // User and mode are noted before anything is edited. The first line is selected before
        // `editar` runs, so an editor may still move to another line, as the cancellation of a
        // second line does. The dialog's own result is returned, so a confirmation it refuses is
        // not reported as accepted. The handler stays registered until the handlers are cleared,
        // which also removes the password answer.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaItensAcoes"), [this, editar](QDialog* d) {
            auto* f = static_cast<TfrmControleMesaItensAcoes*>(d);
            usuariosDialogo << f->id_usuario_acao;
            modosDialogo << f->gModoTela;
            f->SelecionarItem(0);
            editar(*f);
            f->btConfirmaClick();
            return f->result();
        });
    }

    // The split-item composer: confirms the parts (product, fraction, unit price, charge, note), counting
    // its openings.
    struct TParte {
        // One part as the composer would deliver it. Amounts are texts turned into decimals by D,
        // which avoids binary rounding. The charge is given apart from the unit price because it
        // need not be their product: a third of 10.00 is 3.33 for two parts and 3.34 for the last.
        int material;
        const char* quantidade;
        const char* valor_unit;
        const char* valor_fracionado;
        QString observacao;
    };
    void responderFracionado(const QList<TParte>& partes)
    {
        // Replaces whatever the composer loaded with the given parts and skips its own confirm
        // routine, so the test controls the exact numbers that reach the caller.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaItemFracionado"), [this, partes](QDialog* d) {
            ++composicoes;
            auto* f = static_cast<TfrmVendaItemFracionado*>(d);
            f->cdsItens.clear();
            for (const TParte& p : partes) {
                TItemFracionado i;
                // The size is read before the append, which numbers the parts 1, 2, 3 within the
                // split item; these are not the line numbers of the sale.
                i.nro_item = int(f->cdsItens.size()) + 1;
                i.id_material = p.material;
                // Covers the two seeded products: 1 is AGUA and any other number is named SUCO.
                i.descricao = p.material == 1 ? QStringLiteral("AGUA") : QStringLiteral("SUCO");
                i.id_categoria = 3;
                i.quantidade = D(p.quantidade);
                i.valor_unit = D(p.valor_unit);
                i.valor_fracionado = D(p.valor_fracionado);
                i.observacao = p.observacao;
                i.cod_impressora = 2;
                f->cdsItens.append(i);
            }
            // Tag is set by hand together with the accepted result, since the composer's confirm
            // routine does not run here.
            f->Tag = 1;
            return int(QDialog::Accepted);
        });
    }
    // Half of 5.00 and half of 8.00 add 2.50 + 4.00 = 6.50 to a sale for each split item. The note
    // goes on the first part alone, so a test can see that it does not spread to the second.
    static QList<TParte> DuasMetades(const QString& nota = QString())
    {
        return {{1, "0.5", "5.00", "2.50", nota}, {2, "0.5", "8.00", "4.00", QString()}};
    }

    // The item-actions dialog in its add-on mode: on the first line, removes what it holds and adds the
    // company's add-ons at the given positions.
    void responderOpcionais(QList<int> escolhidos)
    {
        // Leaves the line with exactly the chosen add-ons whatever it held before, so calling it
        // again replaces the earlier choice instead of adding to it.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaItensAcoes"), [this, escolhidos](QDialog* d) {
            auto* f = static_cast<TfrmControleMesaItensAcoes*>(d);
            modosDialogo << f->gModoTela;
            f->SelecionarItem(0);
            // Position 0 is removed each time because the rest move up after a removal; the loop
            // ends when the line holds none.
            while (!f->OpcionaisDoItemAtual().isEmpty()) {
                f->SelecionarOpcionalDoItem(0);
                f->btRemoverClick();
            }
            // An empty filter brings back the whole list, so the given positions count over all
            // the company's add-ons.
            f->FiltrarOpcionais(QString());
            for (int e : escolhidos) {
                f->SelecionarOpcional(e);
                f->btAdicionarClick();
            }
            f->btConfirmaClick();
            return f->result();
        });
    }

    // The lines of sale 1 as "number:group:total:status:length of the note".
    std::string linhas()
    {
        return v(QStringLiteral("select string_agg(concat_ws(':', ite_001, coalesce(item_fracionado::text, '-'), ite_005, "
                                "sit_001, length(coalesce(ite_006, ''))), ',' order by ite_001) from vendaitem "
                                "where ven_001 = 1"));
    }

    // What the window's notes-and-add-ons lines say, in order.
    static QStringList TextosObs(const QList<lancamento::TObsOpcionalLanc>& obs)
    {
        // Prefixes each text with its line number, so one comparison checks the order, the owner
        // and the wording together.
        QStringList r;
        for (const lancamento::TObsOpcionalLanc& o : obs)
            r << QStringLiteral("%1 %2").arg(o.nro_item).arg(o.descricao);
        return r;
    }

    // Declared before janela: members are destroyed in reverse order, so the window also goes
    // before the map if TearDown did not reset them.
    std::unique_ptr<TfrmControleMesa> mapa;
    std::unique_ptr<TfrmLancamentosProdutos> janela;
    bool fechou = false;
    // Openings of the split-item composer, counted even when the insertion that follows is
    // refused.
    int composicoes = 0;
    // These three lists grow with each prompt or dialog. A test that runs several cases clears the
    // ones it compares, or compares the whole accumulated sequence at its end.
    QStringList direitosPedidos;
    QList<int> usuariosDialogo;
    QList<int> modosDialogo;
};

// Runs discount, quantity and cancellation on two unsent lines. Each must reach the window's list
// without writing a row or closing the window, and the sending at the end stores their combined
// result.
TEST_F(AcoesItens, ListaDoGarcomRecebeDescontoQuantidadeECancelamentoEAJanelaFica)
{
    // The key is written before the window opens, so that the window and its map start in the
    // waiter's mode, where entered lines are held back until sent.
    GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true, cfg());
    abrirJanela();
    identificarGarcom();
    RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    lancar(QStringLiteral("201"), QStringLiteral("1"));
    ASSERT_EQ(janela->ItensVisiveis().size(), 2);
    responderSenha(true);

    // A discount of 1,00 on 2 × 5,00.
    responderDialogo([](TfrmControleMesaItensAcoes& f) { f.DefinirDescontoValor(D("1")); });
    TfrmControleMesa::Executar(acao(*janela, "acDescontoItem"));
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 2);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).desconto, D("1"));
    // The percentage is derived from the amount: 1.00 on a gross 2 × 5.00 = 10.00 is 10 %, which
    // leaves 9.00.
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).desconto_perc, D("10"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).valor_total, D("9"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(1).desconto, D("0"));
    EXPECT_FALSE(fechou);

    // The quantity from 2 to 3 (the dialog keeps the discount's 10 %).
    plat::LimparManipuladoresModais();
    // Clearing the handlers also dropped the password answer, so it is registered again before the
    // quantity action asks for its right.
    responderSenha(true);
    responderDialogo([](TfrmControleMesaItensAcoes& f) { f.DefinirQuantidade(D("3")); });
    TfrmControleMesa::Executar(acao(*janela, "acAlterarQuantidadeItem"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).qtdevenda, D("3"));
    // The quantity to print follows the new quantity in full, since none of this line has been
    // sent yet.
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).quantidade_impressao, D("3"));
    EXPECT_FALSE(fechou);

    // The second line cancelled: it leaves the grid, the first stays.
    plat::LimparManipuladoresModais();
    // No password answer is registered this time, because cancelling does not prompt while its key
    // is off. The editor moves from the first line, selected by default, to the second and gives
    // the reason.
    responderDialogo([](TfrmControleMesaItensAcoes& f) {
        f.SelecionarItem(1);
        f.DefinirJustificativa(QStringLiteral("ERRO"));
    });
    TfrmControleMesa::Executar(acao(*janela, "acCancelaItem"));
    EXPECT_FALSE(fechou);
    // ItensVisiveis leaves the cancelled line out, but it is still held in the list: the sending
    // below stores it with status 2.
    ASSERT_EQ(janela->ItensVisiveis().size(), 1);
    EXPECT_EQ(janela->ItensVisiveis().at(0).id_material, 1);
    // Quantity and discount always ask; the cancellation key is off.
    EXPECT_EQ(direitosPedidos, (QStringList{QStringLiteral("b_permite_desconto_item_mesa_comanda"),
                                            QStringLiteral("b_permite_quantidade_mesa_comanda")}));
    // Up to here all three actions have lived in memory alone.
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem")), "0");

    // Sent, the changed line prints 3, and the cancelled one is stored as such.
    janela->acEnviarCozinhaExecute(nullptr, true);
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', ite_001, ite_002, desconto, ite_005, sit_001, "
                               "quantidade_impressao, ite_011, coalesce(justificativa_cancelamento, '-')), ',' "
                               "order by ite_001) from vendaitem where ven_001 = 1")),
              "1:3.000:1.50:13.50:4:3.000:S:-,2:1.000:0.00:8.00:2:1.000:S:ERRO");
}

// Takes each action through a granted and a refused prompt, and cancellation also without one. A
// refusal must keep the dialog from opening, and the dialog must receive the right acting user.
TEST_F(AcoesItens, DireitosDeCadaAcaoEQuemCancela)
{
    item(1, 1, "2", "5.00");
    // `chaveCancelamento` turns on the password for cancelling items, and `confirma` is the answer
    // to the prompt. Where `direito` is empty no prompt comes, so `confirma` has no effect in that
    // row.
    const struct {
        const char* acao;
        bool chaveCancelamento;
        bool confirma;
        QString direito;  // empty: no prompt
        bool abreDialogo;
    } casos[] = {
        {"acAlterarQuantidadeItem", false, true, QStringLiteral("b_permite_quantidade_mesa_comanda"), true},
        {"acAlterarQuantidadeItem", false, false, QStringLiteral("b_permite_quantidade_mesa_comanda"), false},
        {"acDescontoItem", false, true, QStringLiteral("b_permite_desconto_item_mesa_comanda"), true},
        {"acDescontoItem", false, false, QStringLiteral("b_permite_desconto_item_mesa_comanda"), false},
        {"acCancelaItem", false, true, QString(), true},
        {"acCancelaItem", true, false, QStringLiteral("b_cancelamento_mesa"), false},
        {"acCancelaItem", true, true, QStringLiteral("b_cancelamento_mesa"), true},
        {"acTransferenciaItem", false, false, QStringLiteral("b_permite_transferencia_item"), false},
        {"acTransferenciaItem", false, true, QStringLiteral("b_permite_transferencia_item"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.acao) + (c.chaveCancelamento ? " chave" : "") + (c.confirma ? " sim" : " não"));
        GravarConfigLogico(QStringLiteral("CKEXIGIRSENHACANCELAMENTOITENS"), c.chaveCancelamento, cfg());
        // A new map is opened in each round, after the key has been written, so the round does not
        // depend on a value the previous map may have read.
        abrirMapa();
        direitosPedidos.clear();
        usuariosDialogo.clear();
        plat::LimparManipuladoresModais();
        responderSenha(c.confirma);
        int transferencias = 0;
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmTransferenciaitem"), [&](QDialog*) {
            ++transferencias;
            return int(QDialog::Rejected);
        });
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaItensAcoes"), [&](QDialog* d) {
            usuariosDialogo << static_cast<TfrmControleMesaItensAcoes*>(d)->id_usuario_acao;
            return int(QDialog::Rejected);
        });
        TfrmControleMesa::Executar(acao(*mapa, c.acao));
        EXPECT_EQ(direitosPedidos, c.direito.isEmpty() ? QStringList() : QStringList{c.direito});
        const bool transferencia = QByteArray(c.acao) == "acTransferenciaItem";
        // Transfers have a window of their own, so the counter checked depends on the action; the
        // other actions are counted by the users their dialog received.
        EXPECT_EQ(transferencia ? transferencias : int(usuariosDialogo.size()), c.abreDialogo ? 1 : 0);
        if (!transferencia && c.abreDialogo) {
            // Without a prompt the dialog acts for user 1, the cashier of the session; after one
            // it acts for user 2, whom the prompt returned. value(0) yields 0 for an empty list,
            // so a dialog that did not open fails the comparison instead of reading out of range.
            EXPECT_EQ(usuariosDialogo.value(0), c.direito.isEmpty() ? 1 : 2);
        }
        mapa.reset();
    }

    // The user who confirmed is recorded as the canceller.
    GravarConfigLogico(QStringLiteral("CKEXIGIRSENHACANCELAMENTOITENS"), true, cfg());
    abrirMapa();
    plat::LimparManipuladoresModais();
    responderSenha(true);
    responderDialogo([](TfrmControleMesaItensAcoes& f) { f.DefinirJustificativa(QStringLiteral("DESISTIU")); });
    TfrmControleMesa::Executar(acao(*mapa, "acCancelaItem"));
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, id_usuario_cancelamento, justificativa_cancelamento) "
                               "from vendaitem where ven_001 = 1 and ite_001 = 1")),
              "2|2|DESISTIU");
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "0.00");
}

// Without the waiter key the window works on stored lines, so a completed action ends it. An empty
// sale gives a message and the same ending, while a refused prompt changes nothing.
TEST_F(AcoesItens, JanelaDiretaFechaDepoisDaAcaoEAvisaSemItens)
{
    // Without items (the status rule keeps the keys off; the routine still refuses): the word, and the
    // window's ending.
    abrirJanela();
    RespondedorTeste r;
    r.esperar();
    // The routine is called directly instead of through its action, so that its own check for an
    // empty sale is reached.
    EXPECT_EQ(acoesitens::ExecutarAcao(*mapa, janela.get(), acoesitens::TAcao::Cancelamento), acoesitens::TFim::Encerrar);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta venda não possui itens!")});
    janela.reset();
    mapa.reset();

    // A discount stored by the dialog itself, the total recomputed, the window closed.
    item(1, 1, "2", "5.00");
    // The earlier window may have set the flag, and only what happens from here on counts.
    fechou = false;
    abrirJanela();
    responderSenha(true);
    responderDialogo([](TfrmControleMesaItensAcoes& f) { f.DefinirDescontoValor(D("1")); });
    TfrmControleMesa::Executar(acao(*janela, "acDescontoItem"));
    EXPECT_TRUE(fechou);
    EXPECT_EQ(modosDialogo, QList<int>{TfrmControleMesaItensAcoes::ModoDesconto});
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', desconto, ite_005) from vendaitem where ite_001 = 1")),
              "1.00|9.00");
    // The seeded total was 0 and item() did not change it, so 9.00 shows that the action added the
    // lines up again: 2 × 5.00 less 1.00.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "9.00");
    // A refused transfer prompt leaves the window open.
    janela.reset();
    mapa.reset();
    fechou = false;
    abrirJanela();
    plat::LimparManipuladoresModais();
    // Clearing removed the other answers, so the password refusal is the one answer left; the
    // transfer window must not be reached at all.
    responderSenha(false);
    TfrmControleMesa::Executar(acao(*janela, "acTransferenciaItem"));
    EXPECT_FALSE(fechou);
}

// Checks the map's item pane with one stored line: the buttons are enabled, the context menu has
// its actions in order, and the launch-time column can be toggled.
TEST_F(AcoesItens, PainelDoMapaTemBotoesMenuEColunaDaHora)
{
    item(1, 1, "2", "5.00");
    abrirMapa();
    for (const char* nome : {"buAlterarQuant", "buCancelarItem", "buTransferenciaItem"}) {
        auto* b = mapa->findChild<QPushButton*>(QString::fromLatin1(nome));
        ASSERT_TRUE(b) << nome;
        EXPECT_TRUE(b->isEnabled()) << nome;
    }
    QStringList menu;
    // QWidget::actions returns the actions in the order they were added, so the comparison fixes
    // the order of the menu as well as its content.
    for (QAction* a : mapa->cxGridVendaItem->actions())
        menu << a->objectName();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("acCancelaItem"), QStringLiteral("acDescontoItem"),
                                 QStringLiteral("acObservacaoItem"), QStringLiteral("acMostrarDataHoraLancamento")}));
    // Column 4 holds the launch time and starts hidden. Each trigger flips it, so the second one
    // must hide it again.
    EXPECT_TRUE(mapa->cxGridVendaItem->isColumnHidden(4));
    acao(*mapa, "acMostrarDataHoraLancamento")->trigger();
    EXPECT_FALSE(mapa->cxGridVendaItem->isColumnHidden(4));
    acao(*mapa, "acMostrarDataHoraLancamento")->trigger();
    EXPECT_TRUE(mapa->cxGridVendaItem->isColumnHidden(4));
}

// Inserts split items straight into the stored sale, from the map and from the window. The cases
// run on the same sale, so each one numbers its parts after those left by the one before.
TEST_F(AcoesItens, FracionadoDiretoTomaOsNumerosEOGrupoSeguintesSobATrava)
{
    // Five lines, 4 and 5 being split item 1.
    for (int n = 1; n <= 5; ++n)
        item(n, 1, "1", "5.00");
    // The total is set to 5 × 5.00 = 25.00 to agree with the lines, and group 1 is taken, so the
    // first new split item must become group 2.
    banco->executar(QStringLiteral("update vendaitem set item_fracionado = 1 where ite_001 in (4, 5);"
                                   "update venda set ven_009 = 25.00 where ven_001 = 1"));
    // 300 times "a" followed by 200 times "b" is 500 characters. The stored 200 must all be "a",
    // which tells a cut at the end from a cut at the start.
    const QString nota = QString(300, QLatin1Char('a')) + QString(200, QLatin1Char('b'));
    // `depois` holds just the lines a case adds, in the format of linhas(): the first adds 6 and 7
    // as group 2, the second 8 and 9 as group 3. An empty text means that nothing may be added.
    const struct {
        const char* nome;
        bool pelaJanela;
        int situacao;
        const char* depois;
        const char* mensagem;
    } casos[] = {
        {"mapa", false, 8, "6:2:2.50:4:200,7:2:4.00:4:0", ""},
        {"janela", true, 8, "8:3:2.50:4:200,9:3:4.00:4:0", ""},
        // Pre-closed by another terminal after the map read it: nothing written.
        {"pré-fechada", true, 21, "", "A venda não está aberta!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        plat::LimparManipuladoresModais();
        janela.reset();
        mapa.reset();
        fechou = false;
        const std::string antes = linhas();
        if (c.pelaJanela)
            abrirJanela();
        else
            abrirMapa();
        // Changed after the screen has loaded, so the screen still holds status 8. For the third
        // case the refusal therefore has to come from reading the status again when writing.
        banco->executar(QStringLiteral("update venda set sit_001 = %1 where ven_001 = 1").arg(c.situacao));
        responderFracionado(DuasMetades(nota));
        RespondedorTeste r;
        if (*c.mensagem)
            r.esperar();
        // The two windows are different classes, so one branch is cast to QWidget& to give the
        // conditional a common type.
        TfrmControleMesa::Executar(acao(c.pelaJanela ? static_cast<QWidget&>(*janela) : *mapa,
                                        "acInsereProdutoFracionado"));
        // One opening is expected in the refused case too: the parts are composed first, and the
        // sale's status is checked when they are written.
        EXPECT_EQ(composicoes, 1);
        composicoes = 0;
        EXPECT_EQ(r.textos(), *c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{});
        EXPECT_FALSE(fechou);
        const std::string depois = linhas();
        // Takes what follows the earlier text. The std::min keeps substr within range if the new
        // text were shorter, and the added part starts with the comma that joins it to the old
        // lines.
        EXPECT_EQ(depois.substr(std::min(antes.size(), depois.size())),
                  *c.depois ? "," + std::string(c.depois) : std::string());
        // Reopens the sale for the next case and for the checks after the loop.
        banco->executar(QStringLiteral("update venda set sit_001 = 8 where ven_001 = 1"));
    }
    // The note is stored as its first 200 characters; the waiter is the sale's opener; the total follows.
    EXPECT_EQ(v(QStringLiteral("select ite_006 from vendaitem where ite_001 = 6")), nota.left(200).toStdString());
    // DISTINCT folds the four new lines into one text, so a single value means that they agree on
    // waiter, quantity, print quantity and flags.
    EXPECT_EQ(v(QStringLiteral("select string_agg(distinct concat_ws('|', gar_001, ite_002, quantidade_impressao, "
                               "ite_011, ite_008, ite_013), ',') from vendaitem where ite_001 > 5")),
              "2|0.500|0.500|N|N|2");
    // 25.00 plus two split items of 6.50 each is 38.00; the refused third adds nothing.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "38.00");
    // On the window the new parts are listed at once.
    ASSERT_EQ(janela->ItensVisiveis().size(), 9);
    EXPECT_EQ(janela->ItensVisiveis().last().item_fracionado, 3);
}

// The parts of a split item and the sale's total form one unit: when the second part fails, the
// first must be undone as well.
TEST_F(AcoesItens, FalhaNaSegundaParteNaoDeixaNenhuma)
{
    item(1, 1, "1", "5.00");
    banco->executar(QStringLiteral(
        "update venda set ven_009 = 5.00 where ven_001 = 1;"
        "create function falha_segunda_parte() returns trigger language plpgsql as $$ begin "
        "  if new.ite_001 = 3 then raise exception 'falha forçada'; end if; return new; end $$;"
        "create trigger falha_segunda_parte before insert on vendaitem for each row "
        "  execute function falha_segunda_parte();"));
    QList<TItemFracionado> metades(2);
    for (int k = 0; k < 2; ++k) {
        metades[k].nro_item = k + 1;
        metades[k].id_material = k + 1;
        metades[k].quantidade = D("0.5");
    }
    const QList<lancamento::TNovoItem> partes =
        acoesitens::LinhasDoFracionado(metades, QStringLiteral("M"), 1, 1, 2, QStringLiteral("T1"));
    EXPECT_ANY_THROW(lancamento::GravarFracionadoDireto(1, 1, partes));
    EXPECT_EQ(linhas(), "1:-:5.00:4:0");
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "5.00");
    // The connection is usable again: without the fault both parts go in.
    banco->executar(QStringLiteral("drop trigger falha_segunda_parte on vendaitem"));
    // The numbers are 2 and 3 once more, so the failed attempt used none up.
    EXPECT_EQ(lancamento::GravarFracionadoDireto(1, 1, partes).itens, (QList<int>{2, 3}));
}

// Several connections insert split items into the same sale at once. Line numbers and groups must
// come out without a repeat or a gap, and the total must include each insertion.
TEST_F(AcoesItens, TerminaisInserindoFracionadosAoMesmoTempoNaoRepetemNumerosNemGrupos)
{
    constexpr int terminais = 3;
    constexpr int rodadas = 8;
    const int erros = EmTerminais(*banco, terminais, QStringLiteral("fracionado"),
        [&](int n, plat::Conexao& conexao, Largada& largada) {
            for (int r = 0; r < rodadas; ++r) {
                // All terminals wait here in each round, so that their writes start together and
                // compete for the same next numbers.
                largada.arrive_and_wait();
                QList<TItemFracionado> partes;
                for (int k = 1; k <= 2; ++k) {
                    TItemFracionado p;
                    p.nro_item = k;
                    p.id_material = k;
                    p.quantidade = D("0.5");
                    p.valor_unit = D("10.00");
                    p.valor_fracionado = D("5.00");
                    p.observacao = QStringLiteral("T%1 R%2").arg(n).arg(r);
                    partes << p;
                }
                QList<lancamento::TNovoItem> linhas;
                for (const TItemFracionado& p : std::as_const(partes)) {
                    lancamento::TNovoItem i;
                    i.id_material = p.id_material;
                    i.quantidade = p.quantidade;
                    i.valor_unit = p.valor_unit;
                    i.valor_total = p.valor_fracionado;
                    i.observacao = p.observacao;
                    linhas << i;
                }
                // Each terminal writes through its own connection; on a shared one the insertions
                // would not compete in the database.
                const auto g = lancamento::GravarFracionadoDireto(1, 1, linhas, &conexao);
                EXPECT_EQ(g.resultado, lancamento::TResultado::Inserido);
                EXPECT_EQ(g.itens.size(), 2);
            }
        });
    ASSERT_EQ(erros, 0);
    const int grupos = terminais * rodadas;
    // 3 terminals × 8 rounds make 24 groups and 48 lines, so the text is "48|48|48|24|24". With
    // count, distinct count and maximum equal, the line numbers run from 1 to 48 without repeats
    // or gaps; the groups likewise run from 1 to 24.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(*), count(distinct ite_001), max(ite_001), "
                               "count(distinct item_fracionado), max(item_fracionado)) from vendaitem where ven_001 = 1")),
              QStringLiteral("%1|%1|%1|%2|%2").arg(grupos * 2).arg(grupos).toStdString());
    // Each group is two consecutive lines of one terminal's round.
    EXPECT_EQ(v(QStringLiteral("select count(*) from (select item_fracionado from vendaitem where ven_001 = 1 "
                               "group by item_fracionado having count(*) = 2 and max(ite_001) = min(ite_001) + 1 "
                               "and count(distinct ite_006) = 1) g")),
              std::to_string(grupos));
    // Each group adds 2 × 5.00 = 10.00, so 24 groups give 240.00. An update lost between two
    // terminals would leave less.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), std::to_string(grupos * 10) + ".00");
}

// Here the split items travel in waiters' unsent lists, whose numbers are provisional. Sending
// must give each its final numbers without merging the groups of two waiters.
TEST_F(AcoesItens, FracionadosDeDoisGarconsEnviadosDeDoisTerminaisTemGruposDistintos)
{
    constexpr int rodadas = 6;
    const int erros = EmTerminais(*banco, 2, QStringLiteral("garcom_fracionado"),
        [&](int n, plat::Conexao& conexao, Largada& largada) {
            for (int r = 0; r < rodadas; ++r) {
                // Both lists are read before either is sent: each gives its split item the same
                // provisional numbers.
                QList<lancamento::TItemLancamento> lista = lancamento::CarregarItens(1, 1, &conexao);
                QList<lancamento::TOpcionalLanc> opcionais = lancamento::CarregarOpcionais(1, 1, &conexao);
                QList<lancamento::TObsOpcionalLanc> obs;
                // Both terminals pass this point after reading, so neither list contains what the
                // other is about to send in this round.
                largada.arrive_and_wait();
                QList<lancamento::TNovoItem> linhas;
                QList<TItemFracionado> partes;
                for (int k = 1; k <= 2; ++k) {
                    lancamento::TNovoItem i;
                    i.emp = 1;
                    i.id_venda = 1;
                    i.id_material = k;
                    i.quantidade = D("0.5");
                    i.valor_unit = D("10.00");
                    i.valor_total = D("5.00");
                    // Gives each terminal its own waiter, so a group mixing lines of two terminals
                    // shows up in the count of distinct waiters below.
                    i.id_garcom = 2 + n;
                    i.observacao = QStringLiteral("G%1 R%2").arg(n).arg(r);
                    linhas << i;
                    TItemFracionado p;
                    p.descricao = QStringLiteral("PARTE");
                    partes << p;
                }
                // Numbers the parts after the highest line and group of this terminal's own copy.
                // With the same copy on both sides the numbers collide, which is the case under
                // test.
                acoesitens::AcrescentarFracionado(lista, obs, linhas, partes, lancamento::MaiorItem(lista),
                                                  acoesitens::MaiorFracionado(lista) + 1, QString());
                lancamento::TEnvioPedido envio;
                envio.emp = 1;
                envio.id_venda = 1;
                envio.itens = &lista;
                envio.opcionais = &opcionais;
                // The same list is given as the current and as the loaded add-ons, so the sending
                // sees no change in them.
                envio.opcionaisCarregados = &opcionais;
                EXPECT_TRUE(lancamento::EnviarPedido(envio, &conexao).enviado);
                // Holds both terminals until each has sent. Without it, one could read the next
                // round's list before the other's lines were in, and the two would no longer start
                // from the same numbers.
                largada.arrive_and_wait();
            }
        });
    ASSERT_EQ(erros, 0);
    const int grupos = 2 * rodadas;
    EXPECT_EQ(v(QStringLiteral("select count(*) from (select item_fracionado from vendaitem where ven_001 = 1 "
                               "group by item_fracionado having count(*) = 2 and count(distinct gar_001) = 1 "
                               "and count(distinct ite_006) = 1) g")),
              std::to_string(grupos));
    // 2 terminals × 6 rounds make 12 groups, so 24 distinct lines and a highest group of 12 are
    // expected.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', count(distinct ite_001), max(item_fracionado)) from vendaitem")),
              QStringLiteral("%1|%2").arg(grupos * 2).arg(grupos).toStdString());

    // Cancelling the first part of group 1 on the map cancels that group and nothing else.
    abrirMapa();
    RespondedorTeste r;
    // Answers yes to the next question, the one that comes before a part of a split item is
    // cancelled with its whole group.
    r.responderProxima(true);
    responderDialogo([](TfrmControleMesaItensAcoes& f) { f.DefinirJustificativa(QStringLiteral("TROCOU")); });
    TfrmControleMesa::Executar(acao(*mapa, "acCancelaItem"));
    // Selects the cancelled lines together with all lines of group 1. The single pair "1|2" proves
    // both directions: group 1 is wholly cancelled, and no line of another group is.
    EXPECT_EQ(v(QStringLiteral("select string_agg(distinct concat_ws('|', item_fracionado, sit_001), ',') from vendaitem "
                               "where sit_001 = 2 or item_fracionado = 1")),
              "1|2");
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where sit_001 = 4")), std::to_string(grupos * 2 - 2));
}

// Builds up a waiter's unsent list with a whole item, a split item, add-ons and notes, and sends
// it at the end. Until then the one stored row is the seeded cancelled line.
TEST_F(AcoesItens, ListaDoGarcomRecebeFracionadoOpcionaisEObservacoesEAJanelaFica)
{
    GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true, cfg());
    banco->executar(QStringLiteral(
        "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
        "(1, 10, 'GELO', 2.00, 4), (1, 11, 'LIMAO', 1.50, 4);"
        // A cancelled stored line with an add-on: its number is never given to a new part.
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, desconto) "
        "values (1, 1, 1, 1, 1, 5.00, 5.00, 2, 0);"
        "insert into vendaitemopcional values (1, 1, 1, 10)"));
    abrirJanela();
    identificarGarcom();
    RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("3"));
    ASSERT_EQ(janela->ItensVisiveis().size(), 1);
    EXPECT_EQ(janela->ItensVisiveis().at(0).nro_item, 2);

    // A split item of 10,00 in three parts: provisional numbers and group, the waiter, the shares kept.
    const QString nota(500, QLatin1Char('n'));
    responderFracionado({{1, "0.333", "10.00", "3.33", nota}, {2, "0.333", "10.00", "3.33", QString()},
                         {2, "0.333", "10.00", "3.34", QString()}});
    TfrmControleMesa::Executar(acao(*janela, "acInsereProdutoFracionado"));
    EXPECT_FALSE(fechou);
    QStringList lista;
    for (const lancamento::TItemLancamento& i : janela->ItensVisiveis())
        lista << QStringLiteral("%1:%2:%3:%4").arg(i.nro_item).arg(i.item_fracionado).arg(i.valor_total.paraTexto()).arg(i.gar_001);
    EXPECT_EQ(lista.join(QLatin1Char(',')), QStringLiteral("2:0:15.00:3,3:1:3.33:3,4:1:3.33:3,5:1:3.34:3"));
    EXPECT_FALSE(janela->bInsereItem1);

    // Add-ons chosen twice on the first line (quantity 3): the second choice only, once per line.
    ASSERT_TRUE(acao(*janela, "acOpcionaisItem")->isEnabled());
    ASSERT_TRUE(acao(*janela, "acObservacaoItem")->isEnabled());
    // The first choice is GELO alone; the second opening removes it and picks GELO and LIMAO, so a
    // line that kept both choices would show GELO twice.
    responderOpcionais({0});
    TfrmControleMesa::Executar(acao(*janela, "acOpcionaisItem"));
    plat::LimparManipuladoresModais();
    responderOpcionais({0, 1});
    TfrmControleMesa::Executar(acao(*janela, "acOpcionaisItem"));
    plat::LimparManipuladoresModais();
    EXPECT_FALSE(fechou);
    // 2.00 + 1.50 = 3.50 is charged once for the line, not per unit: 3 × 5.00 + 3.50 = 18.50.
    EXPECT_EQ(janela->ItensVisiveis().at(0).acrescimo, D("3.50"));
    EXPECT_EQ(janela->ItensVisiveis().at(0).valor_total, D("18.50"));
    EXPECT_EQ(TextosObs(janela->cdsVendaItemOpcionalObsLanc),
              (QStringList{QStringLiteral("1 Opc: GELO"), QStringLiteral("2 Opc: GELO"), QStringLiteral("2 Opc: LIMAO"),
                           QStringLiteral("3 Obs: ") + nota}));
    // One add-on of 2,00 on the line of quantity 3 carries 2,00, not 6,00.
    responderOpcionais({0});
    TfrmControleMesa::Executar(acao(*janela, "acOpcionaisItem"));
    plat::LimparManipuladoresModais();
    EXPECT_EQ(janela->ItensVisiveis().at(0).acrescimo, D("2.00"));
    EXPECT_EQ(janela->ItensVisiveis().at(0).valor_total, D("17.00"));
    // The grid's detail shows the current line's note and add-ons.
    const auto detalhe = [this](int linha) {
        // Changing the current row is what refills the detail list, so the texts are read after
        // it.
        janela->cxGridVendaItem->setCurrentIndex(janela->cxGridVendaItem->model()->index(linha, 0));
        QStringList r;
        for (int i = 0; i < janela->cxGridObsOpcionais->count(); ++i)
            r << janela->cxGridObsOpcionais->item(i)->text();
        return r;
    };
    EXPECT_EQ(detalhe(0), QStringList{QStringLiteral("Opc: GELO (2,00)")});
    EXPECT_EQ(detalhe(1), QStringList{QStringLiteral("Obs: ") + nota});
    EXPECT_EQ(detalhe(2), QStringList{});

    // A note, then a blank note: its line comes and goes; the unsent lines stay in the open window.
    const struct {
        // Each note replaces the one before. The three blanks count as no note for the list of
        // texts, although the item itself keeps them.
        const char* nota;
        const char* linha;  // the line under item 2, empty: none
    } notas[] = {{"SEM GELO", "2 Obs: SEM GELO"}, {"COM GELO", "2 Obs: COM GELO"}, {"   ", ""}};
    for (const auto& n : notas) {
        SCOPED_TRACE(n.nota);
        responderDialogo([&n](TfrmControleMesaItensAcoes& f) { f.DefinirObservacao(QString::fromUtf8(n.nota)); });
        TfrmControleMesa::Executar(acao(*janela, "acObservacaoItem"));
        plat::LimparManipuladoresModais();
        EXPECT_FALSE(fechou);
        EXPECT_EQ(janela->ItensVisiveis().size(), 4);
        EXPECT_EQ(janela->ItensVisiveis().at(0).observacao, QString::fromUtf8(n.nota));
        QStringList doItem;
        for (const QString& t : TextosObs(janela->cdsVendaItemOpcionalObsLanc))
            if (t.startsWith(QStringLiteral("2 Obs")))
                doItem << t;
        EXPECT_EQ(doItem, *n.linha ? QStringList{QString::fromUtf8(n.linha)} : QStringList{});
    }
    // Three openings for add-ons (mode 4) and then three for notes (mode 1); the composer is
    // another dialog and is not in this list.
    EXPECT_EQ(modosDialogo, (QList<int>{4, 4, 4, 1, 1, 1}));
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem")), "1");
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();

    // Sent: the numbers after the cancelled line, the sale's next split number, the note cut to 200.
    banco->executar(QStringLiteral("update vendaitem set item_fracionado = 4 where ite_001 = 1"));
    janela->acEnviarCozinhaExecute(nullptr, true);
    EXPECT_EQ(linhas(), "1:4:5.00:2:0,2:-:17.00:4:3,3:5:3.33:4:200,4:5:3.33:4:0,5:5:3.34:4:0");
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', acrescimo, ite_006) from vendaitem where ite_001 = 2")), "2.00|   ");
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', id_vendaitem, id_opcional), ',' order by id_vendaitem) "
                               "from vendaitemopcional")),
              "1:10,2:10");
}

// A note on a stored line is written at once. The window closes after it, as after other direct
// actions, while the same action run from the map leaves fechou false.
TEST_F(AcoesItens, ObservacaoDiretaFechaAJanelaEOMapaFica)
{
    item(1, 1, "2", "5.00");
    const struct {
        bool pelaJanela;
        const char* nota;
        bool fecha;
    } casos[] = {{true, "SEM GELO", true}, {false, "COM LIMAO", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        plat::LimparManipuladoresModais();
        janela.reset();
        mapa.reset();
        fechou = false;
        if (c.pelaJanela)
            abrirJanela();
        else
            abrirMapa();
        responderDialogo([&c](TfrmControleMesaItensAcoes& f) { f.DefinirObservacao(QString::fromUtf8(c.nota)); });
        TfrmControleMesa::Executar(acao(c.pelaJanela ? static_cast<QWidget&>(*janela) : *mapa, "acObservacaoItem"));
        EXPECT_EQ(fechou, c.fecha);
        EXPECT_EQ(v(QStringLiteral("select ite_006 from vendaitem where ite_001 = 1")), c.nota);
        // No right is asked for notes.
        EXPECT_TRUE(direitosPedidos.isEmpty());
    }
}

// In the waiter's mode the map asks who is inserting before it opens the composer, and remembers
// the answer for the following split items.
TEST_F(AcoesItens, MapaPedeOGarcomDoFracionadoNaPrimeiraInsercao)
{
    GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true, cfg());
    // A refusal stops everything: no composer, no lines, no entry mode. A confirmation gives one
    // opening and two unsent lines.
    const struct {
        bool confirma;
        int composicoes;
        int linhas;
    } casos[] = {{false, 0, 0}, {true, 1, 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.confirma);
        plat::LimparManipuladoresModais();
        mapa.reset();
        composicoes = 0;
        direitosPedidos.clear();
        abrirMapa();
        responderSenha(c.confirma);
        responderFracionado(DuasMetades());
        TfrmControleMesa::Executar(acao(*mapa, "acInsereProdutoFracionado"));
        EXPECT_EQ(direitosPedidos, QStringList{QStringLiteral("b_funcao_garcom")});
        EXPECT_EQ(composicoes, c.composicoes);
        EXPECT_EQ(mapa->cdsVendaItemLanc.size(), c.linhas);
        EXPECT_EQ(mapa->bLancandoItens, c.confirma);
    }
    // User 2 is the one the prompt returned, and the unsent parts carry that waiter.
    EXPECT_EQ(mapa->id_garcom_selecionado, 2);
    EXPECT_EQ(mapa->cdsVendaItemLanc.at(0).gar_001, 2);
    // The second split item is not the first insertion: no prompt.
    direitosPedidos.clear();
    // The answers of the last round are still registered, so a second prompt would be recorded and
    // fail the check below.
    TfrmControleMesa::Executar(acao(*mapa, "acInsereProdutoFracionado"));
    EXPECT_TRUE(direitosPedidos.isEmpty());
    ASSERT_EQ(mapa->cdsVendaItemLanc.size(), 4);
    EXPECT_EQ(mapa->cdsVendaItemLanc.at(3).item_fracionado, 2);
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem")), "0");
    // F7 on the map sends them.
    RespondedorTeste r;
    // Sending from the map asks a question first, and this answers yes.
    r.responderProxima(plat::Resposta::Sim);
    mapa->acEnviarCozinhaExecute(nullptr, true);
    // The provisional groups 1 and 2 are kept, since the sale held no other split item when they
    // were sent.
    EXPECT_EQ(linhas(), "1:1:2.50:4:0,2:1:4.00:4:0,3:2:2.50:4:0,4:2:4.00:4:0");
}

// The map's item pane: the stored lines with the selected one's note and add-ons; in the waiter's mode
// the working list, unsent split parts included, while the rules still count the stored lines.
TEST_F(AcoesItens, PainelDoMapaMostraDetalhesEAListaDoGarcom)
{
    item(1, 1, "2", "5.00");
    banco->executar(QStringLiteral(
        "update vendaitem set ite_006 = 'SEM GELO' where ite_001 = 1;"
        "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values (1, 7, 'LIMAO', 1.50, 4);"
        "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, 1, 1, 7)"));
    // Selects a row of the pane and returns what the detail list then shows, one text for the note
    // and one for each add-on.
    const auto detalhes = [this](int linha) {
        mapa->cxGridVendaItem->setCurrentIndex(mapa->qrVendaItem->index(linha, 0));
        QStringList r;
        for (int i = 0; i < mapa->cxGridObsOpcionais->count(); ++i)
            r << mapa->cxGridObsOpcionais->item(i)->text();
        return r;
    };
    const QStringList doItem1{QStringLiteral("Obs: SEM GELO"), QStringLiteral("Opc: LIMAO (1,50)")};
    abrirMapa();
    ASSERT_EQ(mapa->qrVendaItem->rowCount(), 1);
    EXPECT_EQ(detalhes(0), doItem1);

    GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true, cfg());
    // The map is closed and opened again so that it starts with the waiter key on.
    mapa.reset();
    abrirMapa();
    EXPECT_EQ(detalhes(0), doItem1);
    responderSenha(true);
    responderFracionado(DuasMetades(QStringLiteral("SEM SAL")));
    TfrmControleMesa::Executar(acao(*mapa, "acInsereProdutoFracionado"));
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem")), "1");
    // The pane shows 1 stored line and 2 unsent parts, 3 rows, while itens() still holds the
    // stored one alone. Code that needs the stored lines must therefore not go by the row count.
    ASSERT_EQ(mapa->qrVendaItem->rowCount(), 3);
    EXPECT_EQ(mapa->qrVendaItem->itens().size(), 1);
    EXPECT_EQ(mapa->qrVendaItem->index(1, 0).data().toString(), QStringLiteral("AGUA"));
    EXPECT_EQ(mapa->qrVendaItem->index(2, 3).data().toString(), QStringLiteral("4,00"));
    EXPECT_EQ(detalhes(1), QStringList{QStringLiteral("Obs: SEM SAL")});
    EXPECT_EQ(detalhes(0), doItem1);
    // Sent, the pane shows the stored lines, now three.
    RespondedorTeste r;
    r.responderProxima(plat::Resposta::Sim);
    mapa->acEnviarCozinhaExecute(nullptr, true);
    // After the sending both counts are 3: the parts are now stored lines and nothing is listed
    // twice.
    EXPECT_EQ(mapa->qrVendaItem->itens().size(), 3);
    EXPECT_EQ(mapa->qrVendaItem->rowCount(), 3);
    EXPECT_EQ(detalhes(1), QStringList{QStringLiteral("Obs: SEM SAL")});
}

}  // namespace

namespace {

// Tests the copying of a cancellation from the dialog's rows back to the waiter's list on plain
// lists, without windows or a database.
TEST(CopiaDasAcoesItens, CancelarUmaParteCancelaSoOSeuGrupoComOMotivo)
{
    // Lines 1-2 are one split item (group 1), 3-4 another (group 2), 5 a whole item.
    QList<lancamento::TItemLancamento> lista;
    const int grupos[] = {1, 1, 2, 2, 0};
    for (int n = 1; n <= 5; ++n) {
        lancamento::TItemLancamento i;
        i.nro_item = n;
        i.cod_status = 4;
        i.item_fracionado = grupos[n - 1];
        lista << i;
    }
    const QList<TItemVendaAcao> dialogo = acoesitens::ParaDialogo(lista, 1, 1, QStringLiteral("M"));
    ASSERT_EQ(dialogo.size(), 5);
    EXPECT_FALSE(dialogo.at(4).item_fracionado.has_value());
    QList<TItemVendaAcao> comMotivo = dialogo;
    comMotivo[3].justificativa_cancelamento = QStringLiteral("TROCOU");

    const struct {
        int exclusao;
        bool fracionado;
        const char* situacoes;
    } casos[] = {
        {2, true, "4|4|2|2|4"},
        {5, false, "4|4|4|4|2"},
        {3, false, "4|4|2|4|4"},  // a line number, not a group: only that line
        {0, false, "4|4|4|4|4"},
    };
    for (const auto& c : casos) {
        // Each case starts from a fresh copy, so the cancellations of one do not carry over to the
        // next.
        QList<lancamento::TItemLancamento> copia = lista;
        acoesitens::CopiarCancelamento(copia, comMotivo, c.exclusao, c.fracionado);
        QStringList situacoes;
        for (const lancamento::TItemLancamento& i : copia) {
            situacoes << QString::number(i.cod_status);
            if (i.cod_status == 2 && c.fracionado) {
                EXPECT_EQ(i.justificativa_cancelamento, QStringLiteral("TROCOU"));
            }
        }
        EXPECT_EQ(situacoes.join(QLatin1Char('|')).toStdString(), c.situacoes) << c.exclusao;
    }
}

}  // namespace
