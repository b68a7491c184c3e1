// The kitchen-print chooser driven headless: what it proposes for each line, the tick rule, what its
// write stores for ticked and unticked lines (and what it leaves to a dispatch that printed a line
// meanwhile), its single transaction, and the copy back into a working list.
#include "FixtureApp.h"
#include "frmControleMesaImpressaoCozinha.h"
#include "frmLancamentosProdutos.h"

#include <DecimalTeste.h>
#include <Sql.h>

#include <memory>

namespace {

using testsupport::D;

class ImpressaoCozinha : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        entrarComoCaixa();
        // Lines of sale 1: 1 sent and not printed, 2 printed with 2 still to print, 3 printed (nothing
        // owed), 4 cancelled, 5 deleted, 6 not sent yet, sold by size; sale 2 is another table's.
        banco->executar(QStringLiteral(
            "insert into materiais (emp_001, mat_001, mat_003) values (1, 1, 'CHOPP'), (1, 2, 'PIZZA'), (1, 3, 'SUCO');"
            "insert into desc_tamanho_material (id_empresa, tamanho_g) values (1, 'Grande');"
            "insert into venda (emp_001, ven_001, ven_024, sit_001) values (1, 1, 'M', 8), (1, 2, 'M', 8);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_006, ite_008, ite_011, ite_013, "
            "  quantidade_impressao, sit_001, b_venda_tamanho, tamanho, b_producao, b_entregue) values "
            "(1, 1, 1, 1, 3, 'GELADO', 'N', 'S', 3, 0, 4, false, null, true, false), "
            "(1, 1, 2, 2, 4, '', 'S', 'N', 2, 2, 4, false, null, false, true), "
            "(1, 1, 3, 1, 1, '', 'S', 'N', 3, 0, 4, false, null, false, true), "
            "(1, 1, 4, 1, 1, '', 'N', 'N', 3, 0, 2, false, null, true, false), "
            "(1, 1, 5, 1, 1, '', 'N', 'N', 3, 0, 3, false, null, true, false), "
            "(1, 1, 6, 3, 2, '', 'N', 'N', 3, 0, 4, true, 'G', true, false), "
            "(1, 2, 1, 1, 1, '', 'N', 'N', 3, 0, 4, false, null, true, false)"));
    }

    QString linha(int item, int venda = 1)
    {
        return banco->valor(QStringLiteral(
                                "select concat_ws('|', ite_006, ite_013, quantidade_impressao, ite_011, ite_008, "
                                "b_producao, b_entregue) from vendaitem where emp_001 = 1 and ven_001 = %1 and ite_001 = %2")
                                .arg(venda)
                                .arg(item));
    }
    QString versao(int item) { return banco->valor(QStringLiteral("select xmin::text from vendaitem where emp_001 = 1 "
                                                                  "and ven_001 = 1 and ite_001 = %1").arg(item)); }

    static int indice(const TfrmControleMesaImpressaoCozinha& f, int item)
    {
        for (int i = 0; i < f.cdsVendaItem.size(); ++i)
            if (f.cdsVendaItem.at(i).nro_item == item)
                return i;
        ADD_FAILURE() << "no line " << item;
        return -1;
    }
};

TEST_F(ImpressaoCozinha, PropostasDoBanco)
{
    TfrmControleMesaImpressaoCozinha f(nullptr, 1, false);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Controle Mesa - Impressão à Cozinha"));
    struct Caso {
        int item;
        const char* descricao;
        const char* imprimir;  // proposed ite_011
        const char* quantidade;
    };
    const Caso casos[] = {
        {1, "CHOPP", "S", "3"},           // not printed: to print, the quantity sold (none stored)
        {2, "PIZZA", "N", "2"},           // printed: not proposed; the quantity still owed
        {3, "CHOPP", "N", "1"},           // printed, nothing owed: the quantity sold
        {6, "SUCO (Grande)", "S", "2"},   // the size's name of the company
    };
    ASSERT_EQ(f.cdsVendaItem.size(), 4);  // cancelled and deleted lines, and other sales', are not listed
    for (int i = 0; i < 4; ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.item);
        const TLinhaImpressaoCozinha& l = f.cdsVendaItem.at(i);
        EXPECT_EQ(l.nro_item, c.item);
        EXPECT_EQ(l.ordem_item, i + 1);
        EXPECT_EQ(l.descricao_item, QString::fromLatin1(c.descricao));
        EXPECT_EQ(l.ite_011, QString::fromLatin1(c.imprimir));
        EXPECT_EQ(l.quantidade_impressao, D(c.quantidade));
        EXPECT_TRUE(l.b_producao);
        EXPECT_FALSE(l.b_entregue);
    }
}

TEST_F(ImpressaoCozinha, RegraDoImprimir)
{
    struct Caso {
        int item;
        bool marcar;
        const char* ite_011;
        const char* ite_008;
    };
    const Caso casos[] = {
        {2, true, "S", "N"},   // a printed line ticked: printed again
        {1, false, "N", "N"},  // unticking changes nothing else
        {3, false, "N", "S"},
        {6, true, "S", "N"},
    };
    TfrmControleMesaImpressaoCozinha f(nullptr, 1, false);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        const int i = indice(f, c.item);
        f.MarcarImprimir(i, c.marcar);
        EXPECT_EQ(f.cdsVendaItem.at(i).ite_011, QString::fromLatin1(c.ite_011));
        EXPECT_EQ(f.cdsVendaItem.at(i).ite_008, QString::fromLatin1(c.ite_008));
    }
    f.MarcarImprimir(99, true);  // out of range: nothing
}

// Ticked lines write every column; unticked ones only what the user changed, and nothing when he
// changed nothing (the quantity proposed for a printed line is not owed again).
TEST_F(ImpressaoCozinha, ColunasGravadasPorLinha)
{
    TfrmControleMesaImpressaoCozinha f(nullptr, 1, false);
    f.DefinirObservacao(indice(f, 1), QStringLiteral("SEM GELO"));
    f.DefinirQuantidadeImpressao(indice(f, 1), D("2"));
    f.DefinirImpressora(indice(f, 1), 5);
    f.DefinirObservacao(indice(f, 2), QStringLiteral("BEM PASSADA"));  // unticked, note only
    f.MarcarImprimir(indice(f, 6), false);                             // unticked by the user
    const QString v3 = versao(3);
    f.btConfirmaClick();
    EXPECT_EQ(f.Tag, 1);
    f.GravarAlteracoes();

    struct Caso {
        int item;
        const char* gravado;  // note|printer|quantity|to print|printed|in production|delivered
    };
    const Caso casos[] = {
        {1, "SEM GELO|5|2.000|S|N|t|f"},
        {2, "BEM PASSADA|2|2.000|N|S|t|f"},
        {3, "|3|0.000|N|S|f|t"},  // untouched
        {6, "|3|0.000|N|N|t|f"},  // the user's "no": not to print
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(linha(c.item), QString::fromLatin1(c.gravado));
    }
    EXPECT_EQ(versao(3), v3);  // not even rewritten
    EXPECT_EQ(linha(1, 2), QStringLiteral("|3|0.000|N|N|t|f"));

    // A printed line ticked again prints again with the chosen quantity.
    TfrmControleMesaImpressaoCozinha g(nullptr, 1, false);
    g.MarcarImprimir(indice(g, 3), true);
    g.GravarAlteracoes();
    EXPECT_EQ(linha(3), QStringLiteral("|3|1.000|S|N|t|f"));
}

// A line the dispatch printed (or claimed) while the dialog was open is not sent again: its flags and
// quantity stay as the dispatch left them; the note is still written.
TEST_F(ImpressaoCozinha, LinhaImpressaPorOutroTerminalNaoVoltaAImprimir)
{
    TfrmControleMesaImpressaoCozinha f(nullptr, 1, false);
    f.DefinirObservacao(indice(f, 1), QStringLiteral("SEM GELO"));
    f.DefinirQuantidadeImpressao(indice(f, 6), D("1"));
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    {
        plat::Consulta q(outro.get());
        q.definirSQL(QStringLiteral("update vendaitem set ite_008 = 'S', ite_011 = 'N' where emp_001 = 1 and ven_001 = 1 "
                                    "and ite_001 = 1; "));
        q.executar();
        q.definirSQL(QStringLiteral("update vendaitem set ite_008 = 'S', ite_011 = 'S', reserva_producao = 7 "
                                    "where emp_001 = 1 and ven_001 = 1 and ite_001 = 6"));
        q.executar();
    }
    f.GravarAlteracoes();
    EXPECT_EQ(linha(1), QStringLiteral("SEM GELO|3|0.000|N|S|t|f"));
    EXPECT_EQ(linha(6), QStringLiteral("|3|0.000|S|S|t|f"));  // the claim stands
}

// One transaction: a failure on the second line leaves the first unwritten; within the caller's
// transaction the write is the caller's to commit or undo.
TEST_F(ImpressaoCozinha, UmaTransacao)
{
    const QString antes1 = linha(1);
    {
        TfrmControleMesaImpressaoCozinha f(nullptr, 1, false);
        f.DefinirObservacao(indice(f, 1), QStringLiteral("SEM GELO"));
        f.cdsVendaItem[indice(f, 2)].observacao = QString(201, QLatin1Char('x'));  // longer than the column
        EXPECT_THROW(f.GravarAlteracoes(), plat::ErroBanco);
        EXPECT_EQ(linha(1), antes1);
        EXPECT_FALSE(banco->conexao().emTransacao());
    }
    for (bool confirmar : {false, true}) {
        SCOPED_TRACE(confirmar);
        TfrmControleMesaImpressaoCozinha f(nullptr, 1, false);
        f.DefinirObservacao(indice(f, 1), QStringLiteral("SEM GELO"));
        {
            plat::Transacao tr(&banco->conexao());
            f.GravarAlteracoes(&banco->conexao());
            EXPECT_TRUE(banco->conexao().emTransacao());
            if (confirmar)
                tr.confirmar();
        }
        EXPECT_EQ(linha(1), confirmar ? QStringLiteral("SEM GELO|3|3.000|S|N|t|f") : antes1);
    }
}

// The working list of lines not stored yet: numbered in its order, a quantity to print of 0 or less
// replaced by the quantity sold, and the edits copied back by item number.
TEST_F(ImpressaoCozinha, ListaTemporaria)
{
    QList<lancamento::TItemLancamento> itens;
    const auto item = [](int nro, const char* descricao, const char* qtd, const char* imprimir, const char* qtdImp) {
        lancamento::TItemLancamento i;
        i.nro_item = nro;
        i.descricao_item = QString::fromLatin1(descricao);
        i.qtdevenda = D(qtd);
        i.ite_011 = QString::fromLatin1(imprimir);
        i.ite_008 = QStringLiteral("N");
        i.ite_013 = 2;
        i.quantidade_impressao = D(qtdImp);
        return i;
    };
    itens << item(7, "X-BURGUER", "2", "S", "0") << item(3, "BATATA", "1", "N", "-1") << item(5, "SUCO", "3", "S", "1");
    TfrmControleMesaImpressaoCozinha f(nullptr, 0, true, &itens);
    ASSERT_EQ(f.cdsVendaItem.size(), 3);
    EXPECT_EQ(f.cdsVendaItem.at(0).ordem_item, 1);
    EXPECT_EQ(f.cdsVendaItem.at(1).nro_item, 3);
    EXPECT_EQ(f.cdsVendaItem.at(0).quantidade_impressao, D("2"));
    EXPECT_EQ(f.cdsVendaItem.at(1).quantidade_impressao, D("1"));
    EXPECT_EQ(f.cdsVendaItem.at(2).quantidade_impressao, D("1"));

    f.MarcarImprimir(1, true);
    f.DefinirObservacao(2, QStringLiteral("SEM ACUCAR"));
    f.DefinirImpressora(0, 4);
    f.DefinirQuantidadeImpressao(0, D("1"));
    f.btConfirmaClick();
    ASSERT_EQ(f.Tag, 1);
    f.CopiarParaLista(itens);
    EXPECT_EQ(itens.at(0).ite_013, 4);
    EXPECT_EQ(itens.at(0).quantidade_impressao, D("1"));
    EXPECT_EQ(itens.at(1).ite_011, QStringLiteral("S"));
    EXPECT_EQ(itens.at(1).quantidade_impressao, D("1"));
    EXPECT_EQ(itens.at(2).observacao, QStringLiteral("SEM ACUCAR"));
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from vendaitem where ite_006 = 'SEM ACUCAR'")),
              QStringLiteral("0"));

    TfrmControleMesaImpressaoCozinha g(nullptr, 0, true, &itens);
    g.btCancelaClick();
    EXPECT_EQ(g.Tag, 0);
}

}  // namespace
