// The size choice: the five sizes under the company's names with the product's prices, the default
// size current on showing, confirming by button, Enter and double click, cancelling, and the refusal
// of a product without sizes.
#include "../app/FixtureApp.h"
#include "frmVendaSelecaoTamanho.h"

#include <Abortar.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

namespace {

// Delivers one key press straight to the widget. sendEvent is synchronous, so the handlers have
// finished when this returns and the caller can check the form at once.
void tecla(QWidget* w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Seeds two companies with their size names and three products. The tests set Projeto.iEmp, build
// the form, run executarFormShow and then drive it by key, signal or direct call.
class VendaSelecaoTamanho : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("PIZZARIA"));
        inserirEmpresa(2, QStringLiteral("LANCHONETE"));
        Projeto.iEmp = 1;
        // The nulls and odd values are deliberate cases: product 1 has no GG price and a
        // four-digit G price, product 2 has no default size, product 3 lacks the last two prices.
        // For company 1 the plain price 99.00 differs from every size price, so showing it in the
        // list would fail the test.
        banco->executar(QStringLiteral(
            "insert into desc_tamanho_material values (1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família'),"
            "(2, 'Pequeno', 'Médio', 'Grande', 'Super', 'Extra');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, sit_001, disponivel, mat_008, "
            "  b_venda_tamanho, tamanho_padrao, valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg, valor_tam_extra) values "
            "(1, 1, 'PORTUGUESA', '201', 4, true, 99.00, true, 'G', 25.00, 35.50, 1045.00, null, 60.00),"
            "(1, 2, 'FRANGO', '202', 4, true, 99.00, true, null, 28.00, 38.00, 48.00, 58.00, 68.00),"
            "(2, 3, 'X-TUDO', '300', 4, true, 19.00, true, 'M', 15.00, 19.00, 23.00, null, null);"));
    }

    // Builds the form without showing it. The constructor already loads the sizes for Projeto.iEmp
    // and raises EAbort when there are none, so the company must be set before this call.
    static std::unique_ptr<TfrmVendaSelecaoTamanho> abrir(int id_material)
    {
        return std::make_unique<TfrmVendaSelecaoTamanho>(nullptr, id_material);
    }

    // Needs an item in every cell, as item() gives null for a cell that was never filled. A
    // missing price must therefore be an empty item.
    static QStringList coluna(const TfrmVendaSelecaoTamanho& f, int c)
    {
        QStringList r;
        for (int i = 0; i < f.grdTamanhos->rowCount(); ++i)
            r << f.grdTamanhos->item(i, c)->text();
        return r;
    }
};

TEST_F(VendaSelecaoTamanho, TamanhosComNomesDaEmpresaEPrecos)
{
    // A null price is expected as empty text and a null default size falls back to "P". 1045.00 is
    // expected as "1.045,00".
    const struct {
        int empresa;
        int material;
        const char* produto;
        QStringList nomes;
        QStringList valores;
        const char* padrao;
    } casos[] = {
        {1, 1, "PORTUGUESA", {"Broto", "Média", "Grande", "Gigante", "Família"}, {"25,00", "35,50", "1.045,00", "", "60,00"}, "G"},
        {1, 2, "FRANGO", {"Broto", "Média", "Grande", "Gigante", "Família"}, {"28,00", "38,00", "48,00", "58,00", "68,00"}, "P"},
        {2, 3, "X-TUDO", {"Pequeno", "Médio", "Grande", "Super", "Extra"}, {"15,00", "19,00", "23,00", "", ""}, "M"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.produto);
        Projeto.iEmp = c.empresa;
        auto f = abrir(c.material);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Seleção de Tamanho"));
        EXPECT_EQ(f->lbProduto->text(), QString::fromLatin1(c.produto));
        EXPECT_EQ(coluna(*f, 0), c.nomes);
        EXPECT_EQ(coluna(*f, 1), c.valores);
        EXPECT_EQ(f->grdTamanhos->horizontalHeaderItem(0)->text(), QStringLiteral("Tamanho"));
        EXPECT_EQ(f->grdTamanhos->horizontalHeaderItem(1)->text(), QStringLiteral("Valor"));
        QStringList codigos;
        // The codes follow the row order, so row 3 is GG and row 4 is E. The other tests choose
        // sizes by these row numbers.
        for (const auto& t : f->qrTamanhoMaterial)
            codigos << t.tamanho;
        EXPECT_EQ(codigos, (QStringList{"P", "M", "G", "GG", "E"}));
        f->executarFormShow();
        EXPECT_EQ(f->qrTamanhoMaterial.at(f->LinhaAtual()).tamanho, QString::fromLatin1(c.padrao));
        EXPECT_EQ(f->focusWidget(), f->grdTamanhos);
        // Confirming at once returns the default size.
        f->btConfirmarClick();
        EXPECT_EQ(f->Tag, 1);
        EXPECT_EQ(f->tamanho, QString::fromLatin1(c.padrao));
    }
}

TEST_F(VendaSelecaoTamanho, ProdutoSemTamanhosNaEmpresa)
{
    // Product 3 belongs to company 2, 99 is not seeded, and SetUp inserts nothing for company 3.
    // All three end in the same message and the same abort.
    const struct {
        const char* nome;
        int empresa;
        int material;
    } casos[] = {
        {"produto de outra empresa", 1, 3},
        {"produto inexistente", 1, 99},
        {"empresa sem nomes de tamanho", 3, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Projeto.iEmp = c.empresa;
        testsupport::RespondedorTeste r;
        r.esperar();
        bool abortou = false;
        try {
            auto f = abrir(c.material);
        } catch (const plat::EAbort&) {
            abortou = true;
        }
        EXPECT_TRUE(abortou);
        // Stops here on a wrong count, because the next checks index the first message.
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens()[0].texto, QStringLiteral("Produto não encontrado!"));
        EXPECT_EQ(r.mensagens()[0].legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Informacao);
    }
    // The caller's action ends quietly.
    Projeto.iEmp = 3;
    testsupport::RespondedorTeste r;
    r.esperar();
    QString tamanho = QStringLiteral("antes");
    // ExecutarComando absorbs the abort and returns false, and the caller's string keeps its
    // earlier value.
    EXPECT_FALSE(plat::ExecutarComando([&] { SelecionarTamanho(nullptr, 1, tamanho); }));
    EXPECT_EQ(tamanho, QStringLiteral("antes"));
}

TEST_F(VendaSelecaoTamanho, ConfirmarPorEnterDuploCliqueOuBotao)
{
    {
        // Enter on the list confirms the current row, even a size without a price.
        auto f = abrir(1);
        f->executarFormShow();
        f->DefinirLinhaAtual(3);
        tecla(f->grdTamanhos, Qt::Key_Return);
        EXPECT_EQ(f->Tag, 1);
        EXPECT_EQ(f->result(), int(QDialog::Accepted));
        EXPECT_EQ(f->tamanho, QStringLiteral("GG"));
    }
    {
        auto f = abrir(1);
        f->executarFormShow();
        f->DefinirLinhaAtual(4);
        // The signal is emitted by hand, so the row is made current first, as a real double click
        // would do.
        emit f->grdTamanhos->cellDoubleClicked(4, 0);
        EXPECT_EQ(f->Tag, 1);
        EXPECT_EQ(f->tamanho, QStringLiteral("E"));
    }
    {
        // Enter elsewhere only moves on.
        auto f = abrir(1);
        f->executarFormShow();
        f->btCancelar->setFocus();
        tecla(f->btCancelar, Qt::Key_Return);
        EXPECT_EQ(f->Tag, 0);
        EXPECT_NE(f->focusWidget(), f->btCancelar);
        EXPECT_TRUE(f->tamanho.isEmpty());
    }
}

TEST_F(VendaSelecaoTamanho, CancelarPorEscOuBotao)
{
    for (bool porEsc : {true, false}) {
        SCOPED_TRACE(porEsc);
        auto f = abrir(2);
        f->executarFormShow();
        // Set to 1 beforehand, so the check for 0 shows that cancelling resets it and not merely
        // that it was never set.
        f->Tag = 1;
        if (porEsc)
            tecla(f->grdTamanhos, Qt::Key_Escape);
        else
            f->btCancelar->click();
        EXPECT_EQ(f->Tag, 0);
        EXPECT_EQ(f->result(), int(QDialog::Rejected));
        EXPECT_TRUE(f->tamanho.isEmpty());
    }
}

TEST_F(VendaSelecaoTamanho, PeloSeletorModal)
{
    // The handler plays the user inside SelecionarTamanho: it gets the dialog by class name and
    // its return value becomes the modal result. Row 1 gives "M", which differs from this
    // product's default "P".
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoTamanho"), [](QDialog* d) {
        auto* f = static_cast<TfrmVendaSelecaoTamanho*>(d);
        f->DefinirLinhaAtual(1);
        f->btConfirmarClick();
        return f->result();
    });
    QString tamanho;
    EXPECT_TRUE(SelecionarTamanho(nullptr, 2, tamanho));
    EXPECT_EQ(tamanho, QStringLiteral("M"));

    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaSelecaoTamanho"), [](QDialog* d) {
        static_cast<TfrmVendaSelecaoTamanho*>(d)->btCancelarClick();
        return int(QDialog::Rejected);
    });
    // Filled in beforehand to show that a cancelled choice leaves the caller's value alone.
    tamanho = QStringLiteral("M");
    EXPECT_FALSE(SelecionarTamanho(nullptr, 2, tamanho));
    EXPECT_EQ(tamanho, QStringLiteral("M"));
}

}  // namespace
