// The product register on the real database: a new product's id and code, the save checks in their
// order, a save beside another terminal's stock posting, the delete that becomes an inactivation, the
// composition page end to end and the NCM and CEST lookups (two terminals saving at once is
// core/tst_CadastroProduto.cpp).
#include "CadastroProduto.h"
#include "Estoque.h"
#include "FixtureCadastros.h"
#include "frmBuscaRegistro.h"

#include <DadosBase.h>
#include <Legendas.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <tuple>

namespace {

using testsupport::D;

// Adds nothing to the shared fixture. The product table starts empty, so every row that a test
// counts or numbers from is one that it put there itself.
class DetalheProduto : public TesteCadastros {};

TEST_F(DetalheProduto, SemDireitoOFormularioNaoECriado)
{
    // The right is taken away in the database before the form is built, since the constructor is
    // what refuses.
    banco->executar(QStringLiteral("update usuarios set b_acesso_produtos = false where usu_001 = 1"));
    testsupport::RespondedorTeste r;
    r.esperar();
    // The form lives and dies inside the lambda. ExecutarComando answers false when the command is
    // aborted, so the false result together with the one message shows that the constructor did
    // not finish.
    EXPECT_FALSE(plat::ExecutarComando([] { TfrmDetalheProduto f(nullptr, 0); }));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Acesso negado para o usuário Usuário GERENTE!"));
}

TEST_F(DetalheProduto, PrimeiroProdutoDaEmpresaTemIdECodigoUm)
{
    // The last argument is the company. Numbering across companies would propose 6 here instead of
    // 1.
    produto(5, QStringLiteral("5"), "0", "0", 2);  // another company's products do not count
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 0);
    EXPECT_EQ(f.Estado(), TfrmDetalheProduto::TEstado::Inserindo);
    EXPECT_EQ(f.Edit(QStringLiteral("mat_001"))->text(), QStringLiteral("1"));
    EXPECT_EQ(f.Edit(QStringLiteral("mat_004"))->text(), QStringLiteral("1"));
    EXPECT_EQ(f.ckSituacao->text(), QStringLiteral("Produto Ativo"));
    EXPECT_TRUE(f.ckSituacao->isChecked());
    preencher(f);
    f.btSalvarClick();
    EXPECT_EQ(f.Estado(), TfrmDetalheProduto::TEstado::Navegando);
    // In SQL a null joined with || makes the whole text null, so this one comparison also proves
    // that none of the twelve columns was left null. The filter on emp_001 keeps company 2's
    // product out of the result.
    EXPECT_EQ(valor(QStringLiteral(
                  "select mat_001 || '|' || mat_004 || '|' || mat_003 || '|' || mat_008 || '|' || sit_001 || '|' || "
                  "tamanho_padrao || '|' || rendimento || '|' || mtp_001 || '|' || tipo_producao || '|' || usu_001_1 || '|' "
                  "|| tipo || '|' || b_venda_tamanho from materiais where emp_001 = 1")),
              QStringLiteral("1|1|SUCO DE LARANJA|8.50|4|M|100.00|1|P|1|P|false"));
    // The next one proposes 2; typed over, the code is kept.
    f.btNovoClick();
    EXPECT_EQ(f.Edit(QStringLiteral("mat_001"))->text(), QStringLiteral("2"));
    // Typed in lower case on purpose: the row read back below holds ABC-1. The later call to
    // preencher leaves this code alone.
    digitar(f, "mat_004", QStringLiteral("abc-1"));
    // The blanks around the name and its lower case both disappear on the way to the database,
    // which gets AGUA.
    preencher(f, QStringLiteral("  agua  "));
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select mat_004 || '|' || mat_003 from materiais where emp_001 = 1 and mat_001 = 2")),
              QStringLiteral("ABC-1|AGUA"));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

TEST_F(DetalheProduto, VerificacoesDaGravacaoNaOrdem)
{
    // The only product that exists beforehand. Its code 77 and second code X2 are what the new
    // product collides with further down.
    produto(7, QStringLiteral("77"));
    banco->executar(QStringLiteral("update materiais set mat_002 = 'X2' where mat_001 = 7"));
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 0);
    f.show();
    preencher(f);
    // One stop of the save. preparar changes the record left by the previous step, mensagem is the
    // text that must appear, and foco is the object name of the editor that must receive the
    // focus.
    struct Passo {
        const char* descricao;
        std::function<void()> preparar;
        const char* mensagem;
        const char* foco;
    };
    // The steps build on each other: each one repairs the field that the step before it broke and
    // then breaks the next one. At every stop the earlier checks pass, so the message that appears
    // gives the order of the checks. Moving or removing a step changes what the following ones
    // test.
    const std::vector<Passo> passos = {
        {"empty code", [&] { digitar(f, "mat_004", QStringLiteral("   ")); }, "Favor informar um código de referência.",
         "ed_mat_004"},
        {"empty description", [&] {
             digitar(f, "mat_004", QStringLiteral("A1"));
             digitar(f, "mat_003", QString());
         }, "Favor informar a Descrição.", "ed_mat_003"},
        {"another product's second code", [&] {
             digitar(f, "mat_003", QStringLiteral("PRODUTO"));
             // Set on the record itself instead of through an editor. X2 belongs to product 7, and
             // the next step replaces it with the free X3.
             f.qrDetalhe->definir(QStringLiteral("mat_002"), QStringLiteral("X2"));
         }, "Esse Material já foi cadastrado.", "ed_mat_001"},
        {"empty price", [&] {
             f.qrDetalhe->definir(QStringLiteral("mat_002"), QStringLiteral("X3"));
             digitar(f, "mat_008", QString());
         }, "Favor informar um Valor Unitário.", "ed_mat_008"},
        {"no category", [&] {
             digitar(f, "mat_008", QStringLiteral("0"));  // a price of 0 passes
             // An invalid QVariant is how the record gets a null here, as if nothing had been
             // chosen in the list.
             f.qrDetalhe->definir(QStringLiteral("cat_001"), QVariant());
         }, "Favor informar a categoria.", "cb_cat_001"},
        {"no unit", [&] {
             escolher(f, "cat_001", 2);
             f.qrDetalhe->definir(QStringLiteral("uni_001"), QVariant());
         }, "Favor informar uma Unidade.", "cb_uni_001"},
        {"no sector", [&] {
             escolher(f, "uni_001", 2);
             f.qrDetalhe->definir(QStringLiteral("id_setor"), QVariant());
         }, "Favor informar o setor.", "cb_id_setor"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.descricao);
        p.preparar();
        // The messages of the previous step are dropped, so index 0 below is the message of this
        // step.
        r.limpar();
        r.esperar();
        // A failed check has to abort the whole command and not just show its message, which is
        // why false is expected.
        EXPECT_FALSE(plat::ExecutarComando([&] { f.btSalvarClick(); }));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().at(0).texto, QString::fromUtf8(p.mensagem));
        EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);
        // focusWidget() of the form gives the child that last asked for the focus, even when the
        // window is not the active one. It is null when no child asked, so it is tested before it
        // is dereferenced.
        ASSERT_NE(f.focusWidget(), nullptr);
        EXPECT_EQ(f.focusWidget()->objectName(), QString::fromLatin1(p.foco));
        // The form stays in insertion after a refused save, and the next step depends on it: the
        // same record is corrected and saved again.
        EXPECT_EQ(f.Estado(), TfrmDetalheProduto::TEstado::Inserindo);
    }
    // Six refused saves have written nothing; the one row is product 7.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from materiais")), QStringLiteral("1"));

    // A new product whose code another product holds loses it, then the empty code stops the save.
    escolher(f, "id_setor", 2);
    r.limpar();
    // One click gives two messages: the duplicate code is reported and the editor emptied, then
    // the save finds no code and stops.
    r.esperar(2);
    // setText does not emit editingFinished, so the duplicate has not been looked for when the
    // button is clicked. The save has to apply the editor's pending text, with its rules, before
    // its own checks.
    f.Edit(QStringLiteral("mat_004"))->setText(QStringLiteral("77"));  // typed, not yet left
    EXPECT_FALSE(plat::ExecutarComando([&] { f.btSalvarClick(); }));
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Este código já foi cadastrado para o produto: \r\n7 - PRODUTO 7"),
                                       QStringLiteral("Favor informar um código de referência.")}));
    EXPECT_EQ(f.Edit(QStringLiteral("mat_004"))->text(), QString());
    digitar(f, "mat_004", QStringLiteral("78"));
    f.btSalvarClick();
    // The id is 8 because 7 is the highest in use. The 2s, the price of zero and X3 are what the
    // steps above left in the record, so the refused saves lost none of it.
    EXPECT_EQ(valor(QStringLiteral("select mat_001 || '|' || mat_004 || '|' || cat_001 || '|' || uni_001 || '|' || "
                                   "id_setor || '|' || mat_008 || '|' || mat_002 from materiais where mat_004 = '78'")),
              QStringLiteral("8|78|2|2|2|0.00|X3"));

    // An existing product keeps its code and stops at the message.
    f.btEditarClick();
    r.limpar();
    r.esperar();
    // The same duplicate as before, but on a product that is already stored: here the text is kept
    // after the message, where a new product has it emptied.
    digitar(f, "mat_004", QStringLiteral("77"));  // the message, and the code stays for the save to refuse
    EXPECT_EQ(f.Edit(QStringLiteral("mat_004"))->text(), QStringLiteral("77"));
    r.limpar();
    r.esperar();
    EXPECT_FALSE(plat::ExecutarComando([&] { f.btSalvarClick(); }));
    // A single message this time. The code is not empty, so the save stops at the duplicate and
    // does not reach the empty-code check.
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Este código já foi cadastrado para o produto: \r\n7 - PRODUTO 7")});
    EXPECT_EQ(f.Estado(), TfrmDetalheProduto::TEstado::Editando);
    // The refused 77 exists only in the form; the stored row still has the code of its last good
    // save.
    EXPECT_EQ(valor(QStringLiteral("select mat_004 from materiais where mat_001 = 8")), QStringLiteral("78"));
}

TEST_F(DetalheProduto, NomesDosTamanhosDaEmpresa)
{
    testsupport::RespondedorTeste r;
    // A size without a name is null in the table and is shown as a dash, since a null would turn
    // the whole joined text into null.
    const auto nomes = [this] {
        return valor(QStringLiteral("select coalesce(tamanho_p, '-') || '|' || coalesce(tamanho_m, '-') || '|' || "
                                    "coalesce(tamanho_g, '-') from desc_tamanho_material where id_empresa = 1"));
    };
    // Nothing typed: the company gets no row.
    {
        // The form has its own block so that it is gone before the next two open. Its product
        // takes id and code 1.
        TfrmDetalheProduto f(nullptr, 0);
        preencher(f);
        f.btSalvarClick();
    }
    EXPECT_EQ(valor(QStringLiteral("select count(*) from desc_tamanho_material")), QStringLiteral("0"));
    // Two registers opened before either saved both start the row: the second writes into the first's.
    TfrmDetalheProduto a(nullptr, 0);
    TfrmDetalheProduto b(nullptr, 0);
    // Each form names a different size: a fills position 0 and b position 2. A save that wrote all
    // the names would put b's empty first name over PEQUENO.
    for (auto [f, i, nome] : {std::tuple{&a, 0, "PEQUENO"}, std::tuple{&b, 2, "GRANDE"}}) {
        preencher(*f);
        f->edNomesTamanho.at(i)->setText(QString::fromLatin1(nome));
        // Emitted by hand because setText does not do it, and a name counts as typed once its
        // editor is finished.
        emit f->edNomesTamanho.at(i)->editingFinished();
    }
    a.btSalvarClick();
    EXPECT_EQ(nomes(), QStringLiteral("PEQUENO|-|-"));
    b.btSalvarClick();  // both proposed id and code 2: the second takes 3 for both, without a message
    EXPECT_EQ(nomes(), QStringLiteral("PEQUENO|-|GRANDE"));
    // The first row is the product saved without names, then come those of a and b. The order
    // inside string_agg makes the text independent of the order in which the rows are read.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(mat_001 || '=' || mat_004, ',' order by mat_001) from materiais")),
              QStringLiteral("1=1,2=2,3=3"));
    // The default-size list shows the names, the codes where none was given.
    QStringList itens;
    for (int i = 0; i < b.Combo(QStringLiteral("tamanho_padrao"))->count(); ++i)
        itens << b.Combo(QStringLiteral("tamanho_padrao"))->itemText(i);
    // b was opened before a saved, so PEQUENO in b's list shows that the names are read again from
    // the database. M, GG and E have no name and appear as their codes.
    EXPECT_EQ(itens, (QStringList{QStringLiteral("PEQUENO"), QStringLiteral("M"), QStringLiteral("GRANDE"),
                                  QStringLiteral("GG"), QStringLiteral("E")}));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

TEST_F(DetalheProduto, SituacaoDoProduto)
{
    produto(1, QStringLiteral("1"));
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    EXPECT_FALSE(f.ckSituacao->isEnabled());  // browsing
    f.btEditarClick();
    const QString pergunta = QStringLiteral("Deseja realmente inativar o produto? Se inativar não será possível fazer "
                                            "venda nesse produto.");
    // Declined: still active.
    r.responderProxima(false);
    // click() switches the box before the form can ask, so a declined question means putting the
    // mark back, text included.
    f.ckSituacao->click();
    EXPECT_TRUE(f.ckSituacao->isChecked());
    EXPECT_EQ(f.ckSituacao->text(), QStringLiteral("Produto Ativo"));
    // Accepted: inactive, then a click makes it active again without a question.
    r.responderProxima(true);
    f.ckSituacao->click();
    EXPECT_FALSE(f.ckSituacao->isChecked());
    EXPECT_EQ(f.ckSituacao->text(), QStringLiteral("Produto Inativo"));
    // One question for each of the two clicks that switched the product off.
    EXPECT_EQ(r.textos(), (QStringList{pergunta, pergunta}));
    f.btSalvarClick();
    // In sit_001 an inactive product is 3 and an active one is 4. The change reaches the table
    // with the save, not with the click.
    EXPECT_EQ(valor(QStringLiteral("select sit_001 from materiais where mat_001 = 1")), QStringLiteral("3"));
    f.btEditarClick();
    f.ckSituacao->click();
    EXPECT_TRUE(f.ckSituacao->isChecked());
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select sit_001 from materiais where mat_001 = 1")), QStringLiteral("4"));
    // Still the two questions from before: making the product active again added none, and neither
    // did the saves.
    EXPECT_EQ(r.mensagens().size(), 2);
}

TEST_F(DetalheProduto, GravarNaoDesfazOCustoPostadoPorOutraEstacao)
{
    produto(1, QStringLiteral("1"), "5.00", "10.00");
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    f.btEditarClick();
    // The name is the only field the user changes; the cost stays in the form as loaded, 5.00.
    digitar(f, "mat_003", QStringLiteral("NOME NOVO"));
    // A second connection plays the other terminal, so the posting takes place behind the open
    // form's back.
    auto outro = banco->novaConexao(QStringLiteral("estoque"));
    // Receives 2 units at a cost of 7.50 while the form is still editing. From here on the cost in
    // the table and the one in the form differ.
    MovimentarEstoque(1, QStringLiteral("E"), QStringLiteral("compra"), D("2"), 1, 0, 0, QStringLiteral("M"), false, 0,
                      D("7.50"), D("0"), QDateTime(), false, 1, 0, outro.get());
    f.btSalvarClick();
    // The name comes from the form and the cost from the posting. Writing back every loaded column
    // would return mat_012 to 5.00, undoing the other terminal's work without any message.
    EXPECT_EQ(valor(QStringLiteral("select mat_003 || '|' || mat_012 || '|' || mat_008 || '|' || usu_001_2 || '|' || "
                                   "(dat_001_2 is not null) from materiais where mat_001 = 1")),
              QStringLiteral("NOME NOVO|7.50|10.00|1|true"));
    EXPECT_EQ(f.Edit(QStringLiteral("mat_012"))->text(), QStringLiteral("7,50"));  // read back after the save
    // The product started without stock, so the 2 units are the posting's, and the label was
    // refreshed by the save along with the editors.
    EXPECT_EQ(f.lbEstoque->text(), QStringLiteral("2,000"));
}

TEST_F(DetalheProduto, ExclusaoDeProdutoUsadoViraInativacao)
{
    produto(1, QStringLiteral("1"));
    produto(2, QStringLiteral("2"));
    // A sale item pointing at product 1 is what makes it used. Product 2 has none and can really
    // be deleted.
    banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001) values (1, 1, 1, 1)"));
    const QString confirma = QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita");
    const QString inativa = QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha "
                                           "sido usado no sistema. Gostaria de inativar o item?");
    // One run of the delete button. perguntas is 1 when the first question settles the matter and
    // 2 when the database refuses the delete and the inactivation is offered.
    struct Caso {
        const char* descricao;
        int id;
        bool confirmar;
        bool inativar;
        const char* situacao;  // "" when the row is gone
        int perguntas;
    };
    // The order matters because the rows are shared by the cases. Declining first leaves product 1
    // active for the case that inactivates it, and not confirming leaves product 2 in place for
    // the case that deletes it.
    const Caso casos[] = {
        {"used, declined", 1, true, false, "4", 2},
        {"used, accepted", 1, true, true, "3", 2},
        {"not confirmed", 2, false, false, "4", 1},
        {"unused, deleted", 2, true, false, "", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        testsupport::RespondedorTeste r;
        TfrmDetalheProduto f(nullptr, c.id);
        // Answers are used in the order they are queued: the confirmation first, then the offer to
        // inactivate.
        r.responderProxima(c.confirmar);
        // The second answer is queued only where a second question is due, so no answer is left
        // over in the other cases.
        if (c.perguntas == 2)
            r.responderProxima(c.inativar);
        f.btExcluirClick();
        // Stops the test here when the count is wrong, as at(0) and at(1) below need that many
        // messages.
        ASSERT_EQ(r.mensagens().size(), c.perguntas);
        EXPECT_EQ(r.mensagens().at(0).texto, confirma);
        if (c.perguntas == 2) {
            EXPECT_EQ(r.mensagens().at(1).texto, inativa);
            EXPECT_EQ(r.mensagens().at(1).icone, plat::Icone::Erro);
        }
        // The deleted product gives no row, which valor returns as an empty text and which matches
        // the empty situacao.
        EXPECT_EQ(valor(QStringLiteral("select sit_001 from materiais where mat_001 = %1").arg(c.id)),
                  QString::fromLatin1(c.situacao));
        // Whatever the answers, the product is closed and only "Novo" is left.
        EXPECT_EQ(f.Estado(), TfrmDetalheProduto::TEstado::Fechado);
        EXPECT_TRUE(f.btNovo->isEnabled());
        // The state and the buttons are looked at separately, because a closed form with a live
        // button would still let the user act on a product that is no longer loaded.
        for (QPushButton* b : {f.btEditar, f.btExcluir, f.btSalvar, f.btCancelar, f.btMovEstoque})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
}

TEST_F(DetalheProduto, PrecosNaPaginaDaComposicaoEEnterNoProximoCampo)
{
    produto(1, QStringLiteral("1"), "0", "0", 1, "F");
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    f.show();
    f.btEditarClick();
    // The composition page's price group edits the same columns as the first page's.
    auto* custo = f.findChild<QLineEdit*>(QStringLiteral("ed_mat_012_composicao"));
    auto* margem = f.findChild<QLineEdit*>(QStringLiteral("ed_mat_018_composicao"));
    auto* preco = f.findChild<QLineEdit*>(QStringLiteral("ed_mat_008_composicao"));
    // The editors are found by object name, so a renamed one gives a null pointer. It is caught
    // here before it is used.
    ASSERT_TRUE(custo && margem && preco);
    custo->setText(QStringLiteral("10,00"));
    emit custo->editingFinished();
    margem->setText(QStringLiteral("50"));
    emit margem->editingFinished();
    // A cost of 10,00 with a margin of 50 percent gives 10,00 x 1,50 = 15,00. The price is
    // calculated when the margin is finished, without the price editor being touched.
    EXPECT_EQ(preco->text(), QStringLiteral("15,00"));
    // The first page follows at once, since both sets of editors show one record. If they held
    // separate values, the save could write whichever was stale.
    EXPECT_EQ(f.Edit(QStringLiteral("mat_008"))->text(), QStringLiteral("15,00"));
    EXPECT_EQ(f.Edit(QStringLiteral("mat_012"))->text(), QStringLiteral("10,00"));
    f.btSalvarClick();
    // The database gives decimals with a point and the form shows them with a comma, so the same
    // 15 appears in two spellings.
    EXPECT_EQ(valor(QStringLiteral("select mat_012 || '|' || mat_018 || '|' || mat_008 from materiais where mat_001 = 1")),
              QStringLiteral("10.00|50.00|15.00"));
    // Enter leaves a field for the next one.
    f.btEditarClick();
    f.Edit(QStringLiteral("mat_004"))->setFocus();
    // A real key event is sent, because the move to the next field is a reaction to the key and a
    // direct call would not exercise it.
    QTest::keyClick(f.Edit(QStringLiteral("mat_004")), Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.Edit(QStringLiteral("mat_003")));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

// Freed while shown with a typed price still focused: the focus leaving the editor as the form goes
// must not run the field's rules on the record the form already let go.
TEST_F(DetalheProduto, FecharComPrecoEmFocoNaoQuebra)
{
    produto(1, QStringLiteral("1"), "4.00", "10.00");
    testsupport::RespondedorTeste r;
    // Three price editors are tried: the two on the first page and the second editor of mat_008 on
    // the composition page.
    for (const char* coluna : {"mat_008", "mat_012", "mat_008_composicao"}) {
        SCOPED_TRACE(coluna);
        // Created with new so that the test picks the moment of destruction, with the form still
        // visible and in edition.
        auto* f = new TfrmDetalheProduto(nullptr, 1);
        f->show();
        // A widget gets the application's focus only inside the active window. Without this call
        // the editor would merely be marked to receive it later.
        QApplication::setActiveWindow(f);
        f->btEditarClick();
        auto* preco = f->findChild<QLineEdit*>(QStringLiteral("ed_") + QString::fromLatin1(coluna));
        ASSERT_TRUE(preco);
        preco->setFocus();
        // Typed by key so that the editor holds a change that has not been passed on when the form
        // is destroyed.
        QTest::keyClicks(preco, QStringLiteral("5"));
        // The condition that the case depends on. Without the real focus in the editor nothing
        // would lose it during the delete, and the test would pass without proving anything.
        ASSERT_EQ(QApplication::focusWidget(), preco);
        delete f;
    }
    EXPECT_TRUE(r.mensagens().isEmpty());
    // The digit typed in each round is dropped with the form; neither the cost nor the price
    // reaches the table.
    EXPECT_EQ(valor(QStringLiteral("select mat_012 || '|' || mat_008 from materiais where mat_001 = 1")),
              QStringLiteral("4.00|10.00"));
}

// Products and ingredients for the composition page. The costs of the two registers differ on
// purpose, 1.50 against 2.00 for code 20 and 0.80 against 0.50 for code 30, so a result tells
// which register it was calculated from.
class ComposicaoProduto : public TesteCadastros {
protected:
    void SetUp() override
    {
        // Must come first: the inserts below need the database that the base fixture prepares.
        TesteCadastros::SetUp();
        // Product 1 (code 10) is made of others; product 2 (code 20) is a component whose ingredient
        // row (composicao 20, the component's code) gives the composition cost.
        produto(1, QStringLiteral("10"), "4.00", "10.00", 1, "F");
        produto(2, QStringLiteral("20"), "1.50", "3.00");
        produto(3, QStringLiteral("30"), "0.80", "2.00");
        // The ids 20 and 30 are the codes of products 2 and 3, not their ids. A component is
        // linked to its ingredient row through that code.
        banco->executar(QStringLiteral(
            "insert into composicao (id_empresa, id_composicao, descricao, valor_custo, id_setor, id_situacao) "
            "values (1, 20, 'COMPONENTE 20', 2.00, 1, 4), (1, 30, 'COMPONENTE 30', 0.50, 1, 4)"));
    }
    // Follows the user's order. Finishing the code loads the component, and only then can the
    // button insert it with the quantity. The text goes in exactly as given, so invalid quantities
    // can be passed too.
    void inserir(TfrmDetalheProduto& f, const char* codigo, const char* quantidade)
    {
        f.edCodigoItem->setText(QString::fromLatin1(codigo));
        emit f.edCodigoItem->editingFinished();
        f.edQuantidade->setText(QString::fromLatin1(quantidade));
        f.btInserirItemClick();
    }
    // Gives each line of product 1 as component code, component product id and quantity.
    // 20:2:3.000 is code 20, product 2, three units.
    QString linhas()
    {
        return valor(QStringLiteral("select string_agg(id_composicao || ':' || codigo_sistema || ':' || quantidade, ',' "
                                    "order by id_composicao) from materiais_composicao where id_material = 1"));
    }
};

TEST_F(ComposicaoProduto, IncluirDuasVezesDeixaUmaLinhaComAUltimaQuantidade)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    EXPECT_FALSE(f.btInserirItem->isEnabled());  // browsing
    f.btEditarClick();
    EXPECT_TRUE(f.btInserirItem->isEnabled());
    // The line is in the table right after the button, without btSalvarClick: composition lines
    // are stored one by one while the product is still being edited.
    inserir(f, "20", "2");
    EXPECT_EQ(linhas(), QStringLiteral("20:2:2.000"));
    // The second quantity replaces the first. Adding them up would give 5.000, and a plain second
    // insert would give two lines.
    inserir(f, "20", "3");
    EXPECT_EQ(linhas(), QStringLiteral("20:2:3.000"));
    ASSERT_EQ(f.grComposicao->rowCount(), 1);
    // The grid values the line at the component product's cost; the composition cost comes from the
    // ingredient register.
    EXPECT_EQ(f.grComposicao->item(0, 4)->text(), QStringLiteral("1,50"));
    // Three units at the product cost of 1,50 make 4,50, while mat_006 below takes the ingredient
    // cost of 2,00 and reaches 6,00.
    EXPECT_EQ(f.grComposicao->item(0, 5)->text(), QStringLiteral("4,50"));
    EXPECT_EQ(f.Edit(QStringLiteral("mat_006"))->text(), QStringLiteral("6,00"));
    // The code is cleared after an insertion, so the next component has to be entered afresh.
    EXPECT_EQ(f.edCodigoItem->text(), QString());

    // The limits of the quantity.
    inserir(f, "30", "999999");
    EXPECT_EQ(linhas(), QStringLiteral("20:2:3.000,30:3:999999.000"));
    for (const char* quantidade : {"999999,001", "0", "", "-1", "abc"}) {
        SCOPED_TRACE(quantidade);
        r.limpar();
        r.esperar();
        // The component is found each time, so the quantity is the sole reason for the refusal.
        // The line of code 30 already exists and has to keep its 999999.
        EXPECT_FALSE(plat::ExecutarComando([&] { inserir(f, "30", quantidade); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Quantidade inválida!")});
        EXPECT_EQ(linhas(), QStringLiteral("20:2:3.000,30:3:999999.000"));
    }
    // An unknown code, and nothing loaded.
    r.limpar();
    // One message comes from leaving the code editor and the other from the insert button.
    r.esperar(2);
    f.edCodigoItem->setText(QStringLiteral("99"));
    // Called outside ExecutarComando, because an unknown code only shows its message and aborts
    // nothing; the insertion further down does abort.
    emit f.edCodigoItem->editingFinished();
    // clear() does not emit editingFinished, so no second search runs and the button meets an
    // empty code with no component loaded.
    f.edCodigoItem->clear();
    EXPECT_FALSE(plat::ExecutarComando([&] { f.btInserirItemClick(); }));
    EXPECT_EQ(r.textos(), (QStringList{QStringLiteral("Item não encontrado!"),
                                       QStringLiteral("Não foi informado nenhum item a adicionar!")}));
    EXPECT_EQ(linhas(), QStringLiteral("20:2:3.000,30:3:999999.000"));
}

TEST_F(ComposicaoProduto, ExcluirLinhaRecalculaOCustoDaComposicao)
{
    // The lines go straight into the table before the form opens, so the form has to load them
    // itself.
    banco->executar(QStringLiteral("insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao, "
                                   "codigo_sistema) values (1, 1, 2, 20, 2), (1, 1, 4, 30, 3)"));
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    f.btEditarClick();
    ASSERT_EQ(f.grComposicao->rowCount(), 2);
    // The row of component 20 is searched for, so the test does not depend on the order in which
    // the grid lists the lines.
    const int linha20 = f.grComposicao->item(0, 0)->text() == QLatin1String("20") ? 0 : 1;
    r.responderProxima(false);
    // Declined: both lines remain, and the row index stays valid for the second call.
    f.ExcluirItemComposicao(linha20);
    EXPECT_EQ(linhas(), QStringLiteral("20:2:2.000,30:3:4.000"));
    r.responderProxima(true);
    // The deletion reaches the table at once, as the insertion does, ahead of the product's own
    // save.
    f.ExcluirItemComposicao(linha20);
    EXPECT_EQ(r.mensagens().last().texto, QStringLiteral("Deseja excluir o registro? Esta ação não pode ser desfeita!"));
    EXPECT_EQ(linhas(), QStringLiteral("30:3:4.000"));
    // "C": the composition cost 4 x 0.50, then the price from cost 4.00 + 2.00 and the margin.
    EXPECT_EQ(f.Edit(QStringLiteral("mat_006"))->text(), QStringLiteral("2,00"));
    // The line is already gone from the table, but the recalculated cost is part of the product
    // record and needs this save.
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select mat_006 from materiais where mat_001 = 1")), QStringLiteral("2.00"));
}

TEST_F(ComposicaoProduto, FalhaEntreExclusaoEInclusaoMantemALinhaAntiga)
{
    // The old line is inserted before the trigger exists, so it gets in. The trigger then refuses
    // inserts but not deletes, which places the failure exactly between the two halves of a
    // replacement.
    banco->executar(QStringLiteral(
        "insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao, codigo_sistema) "
        "values (1, 1, 2, 20, 2);"
        "create function tst_recusa() returns trigger language plpgsql as $$ begin "
        "raise exception 'recusado'; end $$;"
        "create trigger tst_recusa before insert on materiais_composicao for each row execute function tst_recusa();"));
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    f.btEditarClick();
    r.esperar();
    EXPECT_FALSE(plat::ExecutarComando([&] { inserir(f, "20", "5"); }));
    // The old quantity of 2 is back although its delete had already run. Delete and insert
    // therefore share one transaction, and the failure undoes both.
    EXPECT_EQ(linhas(), QStringLiteral("20:2:2.000"));
    // The transaction must also be finished. PostgreSQL refuses further commands in a failed
    // transaction until it is rolled back, so leaving it open would block the form's next action.
    EXPECT_FALSE(banco->conexao().emTransacao());
}

class FiscalProduto : public TesteCadastros {
protected:
    void SetUp() override
    {
        TesteCadastros::SetUp();
        produto(1, QStringLiteral("1"));
        // Two NCMs are registered, one with a CEST and one without, and the product starts with
        // the complete pair. Any other NCM is unknown.
        banco->executar(QStringLiteral(
            "insert into ibpt (ncm, descricao) values ('22021000', 'AGUAS'), ('11111111', 'SEM CEST');"
            "insert into cest (cest_codigo, cest_descricao, ncm_codigo) values ('0300100', 'AGUA MINERAL', '22021000');"
            "update materiais set ncm = '22021000', cest = '0300100' where mat_001 = 1"));
    }
};

TEST_F(FiscalProduto, NcmECest)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    f.btEditarClick();
    // Without a CEST the old one stays, with the lookup's message.
    r.esperar();
    digitar(f, "ncm", QStringLiteral("11111111"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("CEST para o NCM informado não encontrada(o)!")});
    // The product now holds an NCM and a CEST that are not linked in the table; the lookup reports
    // it and leaves the choice to the user.
    EXPECT_EQ(f.Edit(QStringLiteral("cest"))->text(), QStringLiteral("0300100"));
    // Not in the tax-rate table: the NCM is emptied.
    r.limpar();
    r.esperar();
    digitar(f, "ncm", QStringLiteral("99999999"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("NCM não encontrado!")});
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Aviso);
    EXPECT_EQ(f.Edit(QStringLiteral("ncm"))->text(), QString());
    // Found with its CEST.
    r.limpar();
    // Emptied first so that the value found below can only come from the lookup and not from what
    // the product already had.
    digitar(f, "cest", QString());
    digitar(f, "ncm", QStringLiteral("22021000"));
    EXPECT_EQ(f.Edit(QStringLiteral("cest"))->text(), QStringLiteral("0300100"));
    // A preset sets exactly its six columns.
    f.btST->click();
    f.btSalvarClick();
    // The first two columns are the lookup's result and show that the preset left them alone; the
    // other six are the preset's.
    EXPECT_EQ(valor(QStringLiteral("select ncm || '|' || cest || '|' || orm_codigo || '|' || cfop_consumidor || '|' || "
                                   "cst_consumidor || '|' || cso_codigo || '|' || pis_codigo_saida || '|' || cof_codigo_saida "
                                   "from materiais where mat_001 = 1")),
              QStringLiteral("22021000|0300100|0|5405|60|500|49|49"));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

// The three rates in percent under one caption inside the ICMS group, beside its base reduction.
TEST_F(FiscalProduto, AliquotasSobUmaLegenda)
{
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    // Each pair is an object name and the caption expected for it. An empty result means that no
    // caption differs, and otherwise the failure prints the ones that do.
    EXPECT_EQ(testsupport::LegendasDiferentes(&f, {
                  {"gbAliquotas", "ICMS / "},
                  {"ed_icms", "Alíquotas (%) / ICMS"},
                  {"ed_pis", "Alíquotas (%) / PIS"},
                  {"ed_cofins", "Alíquotas (%) / COFINS"},
                  {"ed_redbasecalcicms", "ICMS / Red. Base de Calculo"},
              }),
              "");
    EXPECT_TRUE(r.mensagens().isEmpty());
}

// On the program's base data the fiscal lists hold the published codes, each as the notes print it,
// and the presets choose real entries of them.
TEST_F(FiscalProduto, ListasFiscaisDosDadosDeBase)
{
    // Loaded before the form is created, because the lists are read right after construction and
    // must already hold these codes.
    testsupport::CarregarDadosBase(*banco);
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    // Reads what the user sees in the list, not the stored code, so a code without an entry in the
    // list would be noticed.
    const auto mostrado = [&f](const char* coluna) { return f.Combo(QString::fromLatin1(coluna))->currentText(); };
    QComboBox* cst = f.Combo(QStringLiteral("cst_consumidor"));
    // Eleven codes plus the entry for none at index 0, which puts the last code at index 11.
    ASSERT_EQ(cst->count(), 12);
    EXPECT_EQ(cst->itemText(0), QStringLiteral("(Nenhum)"));
    EXPECT_EQ(cst->itemText(1), QStringLiteral("00 - Tributada integralmente"));
    EXPECT_EQ(cst->itemText(11), QStringLiteral("90 - Outras"));
    EXPECT_EQ(f.Combo(QStringLiteral("cfop_consumidor"))->count(), 462);

    f.btEditarClick();
    f.btTributado->click();
    EXPECT_EQ(mostrado("orm_codigo"), QStringLiteral("0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8"));
    EXPECT_EQ(mostrado("cfop_consumidor"), QStringLiteral("5102 - Venda de mercadoria adquirida ou recebida de terceiros"));
    EXPECT_EQ(mostrado("cst_consumidor"), QStringLiteral("00 - Tributada integralmente"));
    EXPECT_EQ(mostrado("cso_codigo"), QStringLiteral("102 - Tributada pelo Simples Nacional sem permissão de crédito"));
    EXPECT_EQ(mostrado("pis_codigo_saida"), QStringLiteral("49 - Outras Operações de Saída"));
    EXPECT_EQ(mostrado("cof_codigo_saida"), QStringLiteral("49 - Outras Operações de Saída"));
    // The second preset is applied over the first. The row saved below has the new CST and CSO
    // codes beside the same values in the other four columns.
    f.btIsento->click();
    EXPECT_EQ(mostrado("cst_consumidor"), QStringLiteral("40 - Isenta"));
    EXPECT_EQ(mostrado("cso_codigo"), QStringLiteral("400 - Não tributada pelo Simples Nacional"));
    f.btSalvarClick();
    // What is stored is the bare code: 40 for the entry shown as 40 - Isenta.
    EXPECT_EQ(valor(QStringLiteral("select orm_codigo || '|' || cfop_consumidor || '|' || cst_consumidor || '|' || "
                                   "cso_codigo || '|' || pis_codigo_saida || '|' || cof_codigo_saida from materiais "
                                   "where mat_001 = 1")),
              QStringLiteral("0|5102|40|400|49|49"));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

// The register's searches: what each lists, and the chosen row written into its field.
TEST_F(FiscalProduto, BuscasDeNcmFornecedorEComponente)
{
    // One supplier for each reason to be listed or not: 3 is active in company 1, 4 is inactive
    // there, and 5 is active in another company. The search may offer only 3.
    banco->executar(QStringLiteral(
        "insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, id_situacao) values "
        "(1, 3, 'DISTRIBUIDORA LTDA', 'DISTRIBUIDORA', 4), (1, 4, 'INATIVA LTDA', 'INATIVA', 3), "
        "(2, 5, 'OUTRA LTDA', 'OUTRA', 4);"
        "update materiais set tipo = 'F' where mat_001 = 1"));
    produto(2, QStringLiteral("20"), "1.25");
    QStringList vistos;
    QVariant escolha;
    // Stands in for the user whenever the search dialog would open. It notes the captions and the
    // first column of the rows in vistos, then returns escolha as the chosen row. Both variables
    // are captured by reference, so they are declared outside it and the choice can change between
    // clicks.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&](QDialog* d) {
        // The static_cast is valid because the handler is registered under this class's name.
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        QStringList primeiros;
        for (int i = 0; i < b->dsBusca->linhas(); ++i)
            primeiros << plat::VariantTexto(b->dsBusca->valor(i, 0)).trimmed();
        vistos << b->caption_campos.join(QLatin1Char(',')) + QStringLiteral(": ") + primeiros.join(QLatin1Char(','));
        // A choice consists of the returned value, the Tag and the accepted result together.
        b->valor_retorno = escolha;
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    f.btEditarClick();
    // The choice has to be set before the click, since the dialog is answered while the click is
    // still running.
    escolha = QStringLiteral("11111111");
    r.esperar();  // that NCM has no CEST
    f.btBuscaNcm->click();
    // The chosen NCM goes through the same rules as a typed one, which is why the CEST message is
    // expected here too.
    EXPECT_EQ(f.Edit(QStringLiteral("ncm"))->text(), QStringLiteral("11111111"));
    escolha = 3;
    f.btBuscaFornecedor->click();
    EXPECT_EQ(f.Edit(QStringLiteral("id_fornecedor"))->text(), QStringLiteral("3"));
    EXPECT_EQ(f.lbFornecedor->text(), QStringLiteral("DISTRIBUIDORA"));
    escolha = QStringLiteral("20");
    f.btBuscaItem->click();
    // The component is optional and is dereferenced on the next line, so the test stops here if
    // the search loaded none.
    ASSERT_TRUE(f.ComponenteCarregado().has_value());
    // The search returned the code 20, and what was loaded is the product behind it, whose id is
    // 2.
    EXPECT_EQ(f.ComponenteCarregado()->idMaterial, 2);
    EXPECT_EQ(f.lbCustoItem->text(), QStringLiteral("1,25"));
    ASSERT_EQ(vistos.size(), 3);
    EXPECT_TRUE(vistos.at(0).startsWith(QStringLiteral("NCM,Descrição: "))) << vistos.at(0).toStdString();
    // Tested by presence, so the order of the rows does not matter.
    EXPECT_TRUE(vistos.at(0).contains(QStringLiteral("11111111")) && vistos.at(0).contains(QStringLiteral("22021000")));
    EXPECT_EQ(vistos.at(1), QStringLiteral("Código ,Nome Fantasia,Razão Social: 3"));
    EXPECT_TRUE(vistos.at(2).startsWith(QStringLiteral("Código,Item,Unidade,Valor Custo,Estoque Min.,Tipo: ")));
    // A supplier id typed that is not an active one of the company: the message, and the id is cleared.
    r.limpar();
    r.esperar();
    // Supplier 4 belongs to the company but is inactive. Typing its id must not get round the
    // filter that the search applies.
    digitar(f, "id_fornecedor", QStringLiteral("4"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Fornecedor não encontrada(o)!")});
    EXPECT_EQ(f.Edit(QStringLiteral("id_fornecedor"))->text(), QString());
}

TEST_F(FiscalProduto, ImagemInvalidaNaoMudaOArquivo)
{
    const QString boa = pasta() + QStringLiteral("/boa.png");
    QImage imagem(4, 4, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(boa));
    const QString ruim = pasta() + QStringLiteral("/ruim.png");
    {
        // The inner block closes the file, so its text is on disk before the form tries to read
        // it.
        QFile arquivo(ruim);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("isto não é uma imagem");
    }
    // A picture above 10 MB is refused before it is read (a sparse file that starts as the good one).
    const QString grande = pasta() + QStringLiteral("/grande.png");
    ASSERT_TRUE(QFile::copy(boa, grande));
    {
        QFile arquivo(grande);
        // The limit plus one byte, 10485761 in all. The file still starts with the good picture's
        // data, so the size is the reason it can be refused for.
        ASSERT_TRUE(arquivo.resize(10 * 1024 * 1024 + 1));
    }
    testsupport::RespondedorTeste r;
    TfrmDetalheProduto f(nullptr, 1);
    f.btEditarClick();
    // A good picture is set first, so each refusal below has a value that it could wrongly
    // replace.
    f.DefinirImagem(boa);
    // Three different failures, content that is no picture, a file that is too big and a missing
    // file, lead to the same message.
    for (const QString& arquivo : {ruim, grande, pasta() + QStringLiteral("/nao_existe.png")}) {
        SCOPED_TRACE(arquivo.toStdString());
        r.limpar();
        r.esperar();
        EXPECT_FALSE(plat::ExecutarComando([&] { f.DefinirImagem(arquivo); }));
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Arquivo de imagem inválido!")});
    }
    f.btSalvarClick();
    // The column holds the path of the picture. After three refusals it is still the first one,
    // and the save itself is not held back by them.
    EXPECT_EQ(valor(QStringLiteral("select arquivo_img from materiais where mat_001 = 1")), boa);
}

}  // namespace
