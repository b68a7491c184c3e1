// The catalogue registers as the running program reaches them: the five lists open their record
// forms, " PRODUTOS" and "NCM" open theirs, the promotions ask for the supervisor, and the stock
// movement screen and the supplier register answer the product register.
#include "ComandosRibbon.h"
#include "FixtureApp.h"
#include "FormulariosProvisorios.h"
#include "ListasCadastro.h"
#include "Telas.h"
#include "frmDetalheComposicao.h"
#include "Ribbon.h"
#include "frmConfirmacaoSenha.h"
#include "frmConsProduto.h"
#include "frmMovimentoEstoque.h"

#include <Modal.h>

#include <QAction>
#include <QLineEdit>

namespace {

// Runs the product registers through a real menu object, with the screens and the ribbon commands
// installed on it. Dialogs never wait for a user: a handler registered under a class name receives
// the dialog, acts on it and returns its result. The tests then compare what the handlers recorded
// with the expected openings.
class LigacaoProdutos : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        // There is no where clause, so both users get the three rights. A test that needs a
        // refusal has to take the right away again.
        banco->executar(QStringLiteral("update usuarios set b_acesso_produtos = true, b_acesso_promocao = true, "
                                       "b_alteracao_estoque = true"));
        abrirMenuComoCaixa();
        // Both installations take the menu pointer, so the menu must be open before them.
        telas = programa::InstalarTelas(menu.get());
        ligacoes = std::make_unique<programa::TProgramaLigado>(menu.get());
        programa::LimparAberturasProvisorias();
    }
    void TearDown() override
    {
        // Released in the reverse order of creation, and before the base fixture tears down,
        // because both were built on its menu.
        ligacoes.reset();
        telas.reset();
        programa::LimparAberturasProvisorias();
        TesteAppMenu::TearDown();
    }
    void executar(const QString& legenda)
    {
        QAction* a = menu->dxRibbon1->acao(legenda);
        ASSERT_NE(a, nullptr) << legenda.toStdString();
        a->trigger();
    }
    // A dialog of that class recorded by its object name and closed.
    void registrar(const char* classe)
    {
        // The handler writes to this fixture's list and returns Rejected, so the caller goes on as
        // if the form had been closed without saving.
        plat::RegistrarManipuladorModal(QString::fromLatin1(classe), [this](QDialog* d) {
            abertos << d->objectName();
            return int(QDialog::Rejected);
        });
    }

    std::unique_ptr<programa::TTelasInstaladas> telas;
    std::unique_ptr<programa::TProgramaLigado> ligacoes;
    QStringList abertos;
};

TEST_F(LigacaoProdutos, ListasAbremSeusCadastros)
{
    // The lists opened below share this one class, so a single handler presses "Novo" in each of
    // them.
    plat::RegistrarManipuladorModal(QStringLiteral("programa::TfrmConsCadastro"), [](QDialog* d) {
        static_cast<programa::TfrmConsCadastro*>(d)->btNovoClick();
        return int(QDialog::Rejected);
    });
    for (const char* classe : {"TfrmDetalheUnidade", "TfrmDetalheCategoria", "TfrmDetalheComposicao",
                               "TfrmDetalheOpcional", "TfrmDetalhePromocao", "TfrmDetalheProduto", "TfrmDetalhencm"})
        registrar(classe);
    QStringList pedidos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [&pedidos](QDialog* d) {
        auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
        // The permission is noted before the credentials are typed, so the list shows which right
        // was asked for and how many times.
        pedidos << c->campo_permissao;
        c->edUsuario->setText(QStringLiteral("GERENTE"));
        c->edSenha->setText(QStringLiteral("G2"));
        c->btConfirmaClick();
        // The form's own result is passed on, so the promotion form opens only if the confirmation
        // accepted GERENTE and G2.
        return c->result();
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConsProduto"), [](QDialog* d) {
        static_cast<TfrmConsProduto*>(d)->btNovoClick();
        return int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;
    for (const char* lista : {"TfrmConsUnidade", "TfrmConsCategoria", "TfrmConsComposicao", "TfrmConsOpcionais",
                              "TfrmConsPromocao"})
        programa::AbrirListaCadastro(menu.get(), QString::fromLatin1(lista));
    executar(QStringLiteral(" PRODUTOS"));
    executar(QStringLiteral("NCM"));
    // The order counts: first the five lists as the loop opens them, then the two ribbon commands.
    // Object names lack the leading T of the class names.
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("frmDetalheUnidade"), QStringLiteral("frmDetalheCategoria"),
                                    QStringLiteral("frmDetalheComposicao"), QStringLiteral("frmDetalheOpcional"),
                                    QStringLiteral("frmDetalhePromocao"), QStringLiteral("frmDetalheProduto"),
                                    QStringLiteral("frmDetalhencm")}));
    // Exactly one entry: of the seven openings, just the promotion one asked for a password.
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("b_acesso_promocao")});
    // An empty record means that no opening fell back to the provisional forms.
    EXPECT_TRUE(programa::AberturasProvisorias().isEmpty());
    EXPECT_TRUE(r.mensagens().isEmpty());
}

TEST_F(LigacaoProdutos, MovimentoDosCadastrosAbreAMovimentacao)
{
    banco->executar(QStringLiteral(
        "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');"
        "insert into composicao (id_empresa, id_composicao, descricao, id_setor, valor_custo, id_situacao) values "
        "(1, 7, 'FARINHA', 1, 4.50, 4);"));
    testsupport::RespondedorTeste r;
    // Hides the fixture's list of the same name, since here each entry describes the movement
    // form's fields instead of its object name.
    QStringList abertos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmMovimentoEstoque"), [&abertos](QDialog* d) {
        auto* f = static_cast<TfrmMovimentoEstoque*>(d);
        // Ingredient 7 as a single movement gives "C 7 1": the item type, the key passed to the
        // form, and movimento_unico printed as 1.
        abertos << QStringLiteral("%1 %2 %3").arg(f->tipo_item_mov).arg(f->id_produto).arg(f->movimento_unico);
        return int(QDialog::Rejected);
    });
    // The ingredient register's "Mov. Estoque" on its record.
    TfrmDetalheComposicao composicao(menu.get(), 7);
    composicao.btMovEstoqueClick();
    EXPECT_EQ(abertos, QStringList{QStringLiteral("C 7 1")});
    EXPECT_TRUE(programa::AberturasProvisorias().isEmpty());
    // Without the right it says so and opens nothing.
    banco->executar(QStringLiteral("update usuarios set b_alteracao_estoque = false"));
    // Announces one message before the click that causes it.
    r.esperar();
    composicao.btMovEstoqueClick();
    // Still the one entry from the first click, so the refused click never reached the movement
    // form.
    EXPECT_EQ(abertos.size(), 1);
    EXPECT_TRUE(r.textos().value(0).startsWith(QStringLiteral("Acesso negado para o usuário")));
    // The handler holds a reference to the local list, so it is dropped before that list goes out
    // of scope.
    plat::LimparManipuladoresModais();
}

}  // namespace
