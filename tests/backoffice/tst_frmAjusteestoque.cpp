// The stock adjustment on the real database: direction and sector per line, an exit in a sector
// without stock, one product listed once, an empty save, and a failure that writes nothing.
#include "EdicaoNumero.h"
#include "FixtureCadastros.h"
#include "frmAjusteestoque.h"
#include "frmConfirmacaoSenha.h"

#include <Modal.h>

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

namespace {

using testsupport::D;

// Fixture for the adjustment form: SetUp seeds products and stock and answers the password dialog,
// and linha drives the widgets to enter one line. The tests then compare messages, the in-memory
// list and the database rows.
class Ajuste : public TesteCadastros {
protected:
    void SetUp() override
    {
        TesteCadastros::SetUp();
        produto(1, QStringLiteral("CERV"), "3.00", "6.00");
        produto(2, QStringLiteral("REF"), "2.00", "5.00");
        produto(3, QStringLiteral("VELHO"));
        // Both starting balances are in sector 1: 10 of product 1 and 5 of product 2. Product 2
        // must have no row in sector 2, because the first test relies on an exit creating it.
        banco->executar(QStringLiteral(
            "update materiais set sit_001 = 3 where mat_001 = 3;"
            "update usuarios set b_permite_transferencia_estoque = true where usu_001 = 2;"
            "insert into setor_estoque_material values (1, 1, 1, 10), (2, 1, 1, 5);"));
        // The handler fills in and confirms the password dialog in place of a person. It is
        // registered before any form exists, since the first test expects id_usuario to be 2
        // straight after construction.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            c->edUsuario->setText(QStringLiteral("SUPERVISOR"));
            c->edSenha->setText(QStringLiteral("S2"));
            c->btConfirmaClick();
            return c->result();
        });
    }
    void TearDown() override
    {
        // Handlers are registered through a free function, not on the fixture object, so they need
        // explicit removal to keep them from reaching later tests.
        plat::LimparManipuladoresModais();
        TesteCadastros::TearDown();
    }
    static void linha(TfrmAjusteestoque& f, const QString& codigo, const QString& qtde, bool saida, int setor)
    {
        (saida ? f.rbSaida : f.rbEntrada)->setChecked(true);
        // findData gives -1 for an unknown sector, which would leave the combo with no selection.
        f.cbSetor->setCurrentIndex(f.cbSetor->findData(setor));
        f.edCodigo->setText(codigo);
        // setText does not emit editingFinished, so the signal is raised by hand to run the
        // product lookup.
        emit f.edCodigo->editingFinished();
        f.edQuantidade->setText(qtde);
        f.btInserirClick();
    }
};

TEST_F(Ajuste, DirecaoESetorPorLinha)
{
    testsupport::RespondedorTeste r;
    TfrmAjusteestoque f(nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("AJUSTE DE ESTOQUE"));
    EXPECT_EQ(f.id_usuario, 2);
    EXPECT_FALSE(f.btSalvar->isEnabled());
    f.btNovoClick();
    EXPECT_TRUE(f.rbEntrada->isChecked());
    EXPECT_EQ(f.cbSetor->currentData().toInt(), 1);
    // Saving an empty list says nothing and stays in editing.
    EXPECT_FALSE(f.btSalvarClick());
    EXPECT_TRUE(f.btSalvar->isEnabled());
    linha(f, QStringLiteral("CERV"), QStringLiteral("2,5"), false, 1);
    // No stock of REF in COZINHA: the exit creates the row negative.
    linha(f, QStringLiteral("REF"), QStringLiteral("3"), true, 2);
    // ASSERT rather than EXPECT: with fewer rows, item(1, 3) below would be null and dereferencing
    // it would crash.
    ASSERT_EQ(f.cdsListaprodutos.size(), 2);
    EXPECT_EQ(f.grItens->item(1, 3)->text(), QStringLiteral("COZINHA"));
    EXPECT_TRUE(r.mensagens().isEmpty());
    // One product once, whatever the direction.
    r.esperar();
    linha(f, QStringLiteral("CERV"), QStringLiteral("1"), true, 2);
    EXPECT_EQ(r.textos().last(), QStringLiteral("ESSE PRODUTO JÁ FOI TRANSFERIDO, POR FAVOR INSIRA OUTRO PRODUTO!"));
    EXPECT_EQ(f.edCodigo->text(), QString());
    EXPECT_EQ(f.cdsListaprodutos.size(), 2);
    // Other refusals.
    r.limpar();
    // Three calls give four messages: VELHO is refused by the lookup, which clears the field, and
    // the insert click then complains about the empty product.
    r.esperar(4);
    linha(f, QStringLiteral("VELHO"), QStringLiteral("1"), false, 1);  // inactive: not found, the field cleared
    linha(f, QStringLiteral(""), QStringLiteral("1"), false, 1);
    // REF is already listed, yet only the quantity message is expected, so zero is refused ahead
    // of the duplicate check.
    linha(f, QStringLiteral("REF"), QStringLiteral("0"), false, 1);
    EXPECT_EQ(r.textos(),
              (QStringList{QStringLiteral("PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!"),
                           QStringLiteral("PRODUTO NÃO PODE SER VAZIO,POR FAVOR INSIRA UM PRODUTO!"),
                           QStringLiteral("PRODUTO NÃO PODE SER VAZIO,POR FAVOR INSIRA UM PRODUTO!"),
                           QStringLiteral("QUANTIDADE INVÁLIDA!")}));
    r.limpar();
    r.esperar();
    EXPECT_TRUE(f.btSalvarClick());
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("PRODUTO ATUALIZADO COM SUCESSO!")});
    // 10 + 2.5 gives 12.500 and 0 - 3 gives -3.000, while REF in sector 1 keeps its 5.
    EXPECT_EQ(estoques(), QStringLiteral("1@1=12.500,2@1=5.000,2@2=-3.000"));
    // Without coalesce, a null supplier would turn the whole concatenation null and string_agg
    // would silently skip that movement.
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_material || tipo_movimento || id_setor || ':' || id_usuario || "
                                   "':' || coalesce(id_fornecedor::text, '-') || ':' || valor_custo, ',' order by "
                                   "id_movimentoestoque) from movimentoestoque")),
              QStringLiteral("1E1:2:-:0.00,2S2:2:-:0.00"));
    EXPECT_TRUE(f.btNovo->isEnabled());
    EXPECT_FALSE(f.btSalvar->isEnabled());
}

TEST_F(Ajuste, FalhaNaoGravaNadaEMantemALista)
{
    testsupport::RespondedorTeste r;
    TfrmAjusteestoque f(nullptr);
    f.btNovoClick();
    linha(f, QStringLiteral("CERV"), QStringLiteral("1"), true, 1);
    linha(f, QStringLiteral("REF"), QStringLiteral("1"), true, 1);
    // The trigger rejects only product 2, the second line, so the save fails with product 1 ahead
    // of it in the list.
    banco->executar(QStringLiteral(
        "create function tst_falha_ajuste() returns trigger language plpgsql as $$ begin "
        "if new.id_material = 2 then raise exception 'ajuste recusado'; end if; return new; end $$;"
        "create trigger tst_falha before insert on movimentoestoque for each row execute function tst_falha_ajuste();"));
    r.esperar();
    EXPECT_FALSE(f.btSalvarClick());
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("ajuste recusado")));
    EXPECT_EQ(f.cdsListaprodutos.size(), 2);
    // CERV stays at 10 rather than 9: a failure on one line must leave the other line's stock
    // unchanged too.
    EXPECT_EQ(estoques(), QStringLiteral("1@1=10.000,2@1=5.000"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from movimentoestoque")), QStringLiteral("0"));
    // Cancel discards the list.
    f.btCancelarClick();
    EXPECT_TRUE(f.cdsListaprodutos.isEmpty());
    EXPECT_TRUE(f.btNovo->isEnabled());
}

}  // namespace
