// The receipt engine below the screens: with the services a test installs in place of the main
// window it opens a sale and hands the POS receipt its items, their notes and add-ons and the split
// item's parts, from the lines it read or from those a closing gives it; with no services installed
// it refuses with the main window's message.
#include "ItensVenda.h"
#include "Projeto.h"
#include "ServicosCupom.h"
#include "frmPDVFechamento.h"

#include <Abortar.h>
#include <BancoTeste.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

using plat::Decimal;

// Each item and, under it, its detail lines, as the receipt's text walks them.
QStringList listar(TConjuntoDados& itens, TConjuntoDados& detalhes)
{
    QStringList r;
    for (itens.primeiro(); !itens.fim(); itens.proximo()) {
        r << itens.valor(QStringLiteral("descricao_item")).toString();
        for (detalhes.primeiro(); !detalhes.fim(); detalhes.proximo())
            r << QStringLiteral("  ") + detalhes.valor(QStringLiteral("descricao")).toString();
    }
    return r;
}

class ServicosTeste : public IServicosCupom {
public:
    void CarregaCaixaUsuario() override { Projeto.iIDCaixa = 1; }
    bool ImprimeCupomPOS(TConjuntoDados&, TConjuntoDados*, TConjuntoDados& itens, TConjuntoDados& opcionais,
                         TConjuntoDados& fracionados, TConjuntoDados& opcionaisFracionados, TConjuntoDados&,
                         TConjuntoDados*, int, const QString&, const QString&, const QString&, bool, const QString&,
                         const QString& impressora_, int numero_vias, bool, bool, bool, bool) override
    {
        linhas = listar(itens, opcionais) + QStringList{QStringLiteral("--")} + listar(fracionados, opcionaisFracionados);
        impressora = impressora_;
        vias = numero_vias;
        return true;
    }
    bool ImprimeTextoPOS(const QString&, const QString&) override { return true; }
    TEmpresaCupom EmpresaCupom() const override { return {}; }
    void ImprimirRelatorio(const plat::TRelatorio&, const QString&, int) override {}

    QStringList linhas;
    QString impressora;
    int vias = 0;
};

// Each test: a fresh database as the program's login role, an empty program folder, company 1 with
// a sale of six lines, the services installed.
class MotorCupom : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZerarProjeto();
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        banco = std::make_unique<testsupport::BancoTeste>(testsupport::PapelBanco::Login);
        banco->executar(QStringLiteral(
            "insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'BAR', 'BAR FANTASIA', 4);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, sit_001) values (1, 1, 'DINHEIRO', 1, 4);"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, sit_001) values "
            "(1, 1, 'X-BURGUER', '101', 4), (1, 2, 'REFRIGERANTE LATA', '205', 4), (1, 3, 'PIZZA CALABRESA', '301', 4),"
            "(1, 4, 'PIZZA MARGUERITA', '302', 4), (1, 5, 'SUCO', '401', 4);"
            "insert into desc_tamanho_material values (1, 'Pequeno', 'Médio', 'Grande', 'Gigante', 'Família');"
            "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
            "(1, 1, 'BACON EXTRA', 5.50, 4), (1, 2, 'BORDA RECHEADA', 8.00, 4);"
            "insert into venda (emp_001, ven_001, ven_029, ven_024, sit_001, dat_001_1, ven_009) values "
            "(1, 501, 1234, 'P', 0, '2027-02-10 12:30:00', 138.30);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, ite_006, sit_001, "
            "  item_fracionado, b_venda_tamanho, tamanho, desconto) values "
            "(1, 501, 1, 1, 2, 28.90, 68.80, 'SEM CEBOLA', 4, 0, false, null, 0),"
            "(1, 501, 2, 2, 1, 6.00, 6.00, null, 4, null, false, null, 0),"
            "(1, 501, 3, 3, 0.5, 45.00, 26.50, null, 4, 1, false, null, 0),"
            "(1, 501, 4, 4, 0.5, 48.00, 28.00, null, 4, 1, false, null, 0),"
            "(1, 501, 5, 2, 1, 6.00, 6.00, null, 2, 0, false, null, 0),"
            "(1, 501, 6, 5, 1, 9.00, 9.00, null, 4, 0, true, 'G', 0);"
            "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values "
            "(1, 501, 1, 1), (1, 501, 3, 2), (1, 501, 4, 2);"));
        plat::Conexao::definirPrincipal(&banco->conexao());
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        anteriores = DefinirServicosCupom(&servicos);
    }

    void TearDown() override
    {
        DefinirServicosCupom(anteriores);
        plat::Conexao::definirPrincipal(nullptr);
        banco.reset();
        plat::DefinirPastaPrograma(QString());
    }

    QTemporaryDir pasta;
    std::unique_ptr<testsupport::BancoTeste> banco;
    ServicosTeste servicos;
    IServicosCupom* anteriores = nullptr;
};

TEST_F(MotorCupom, CupomPOSComOsServicosInstaladosDasLinhasLidasOuDadas)
{
    // The cancelled line is left out; the note comes before the add-on; the split item's edge is
    // summed over its halves and printed once, under the last half.
    const QStringList esperado = {QStringLiteral("X-BURGUER"),
                                  QStringLiteral("  Obs: SEM CEBOLA"),
                                  QStringLiteral("  Opcional: BACON EXTRA (Valor: 11,00)"),
                                  QStringLiteral("REFRIGERANTE LATA"),
                                  QStringLiteral("SUCO (Grande)"),
                                  QStringLiteral("--"),
                                  QStringLiteral("PIZZA CALABRESA"),
                                  QStringLiteral("PIZZA MARGUERITA"),
                                  QStringLiteral("  Opcional: BORDA RECHEADA (Valor: 8,00)")};
    for (const bool dadas : {false, true}) {
        SCOPED_TRACE(dadas ? "the lines a closing read" : "the lines the engine reads");
        servicos.linhas.clear();
        TfrmPDVFechamento f(nullptr, 501, false, Decimal());
        if (dadas)
            f.definirLinhas(venda::LerItens(1, 501));
        f.impressora_modo_pos = true;
        f.ImprimeCupom(false, 2);
        EXPECT_EQ(servicos.linhas, esperado);
        EXPECT_EQ(servicos.impressora, QStringLiteral("CAIXA"));
        EXPECT_EQ(servicos.vias, 2);
    }
}

TEST_F(MotorCupom, SemOsServicosDaJanelaPrincipalRecusa)
{
    DefinirServicosCupom(nullptr);
    try {
        TfrmPDVFechamento f(nullptr, 501, false, Decimal());
        ADD_FAILURE() << "the engine opened without the main window's services";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A janela principal não está aberta."));
    }
}

}  // namespace
