// The rooms of the tables: the range checks and their messages, the rooms the tables get, the names
// saved with them, and a failure that leaves both as they were.
#include "FixtureApp.h"
#include "frmVinculacaomesaeambiente.h"

#include <QLineEdit>
#include <QSpinBox>

namespace {

using testsupport::RespondedorTeste;

class Ambientes : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        // Tables 1 to 25 of company 1 free in room 1 but table 12 (occupied, room 3); table 5 of the
        // other company.
        banco->executar(QStringLiteral(
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, ambiente) "
            "  select 1, n, 'MESA ' || n, n, case when n = 12 then 8 else 4 end, case when n = 12 then 3 else 1 end "
            "    from generate_series(1, 25) n;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, ambiente) values (2, 5, 'MESA 5', 5, 4, 1);"));
    }

    void faixas(TfrmVinculacaomesaeambiente& f, std::initializer_list<std::pair<int, int>> valores)
    {
        int i = 0;
        for (const auto& [de, a] : valores) {
            f.edMesaInicial[i]->setValue(de);
            f.edMesaFinal[i]->setValue(a);
            ++i;
        }
    }

    std::string ambientes(int empresa = 1)
    {
        return banco
            ->valor(QStringLiteral("select string_agg(mes_003 || ':' || ambiente, ' ' order by mes_003) from mesa "
                                   "where emp_001 = %1")
                        .arg(empresa))
            .toStdString();
    }
};

TEST_F(Ambientes, FaixasConferidasAntesDeGravar)
{
    const QString sobreposicao = QStringLiteral(
        "Faixas de mesas inválidas! O número da mesa não deve repetir em outro ambiente, verifique se não houve "
        "sobreposição!");
    const struct {
        const char* caso;
        std::initializer_list<std::pair<int, int>> faixas;
        QString mensagem;  // empty: accepted
    } casos[] = {
        {"two rooms, two unused", {{1, 10}, {11, 20}, {0, 0}, {0, 0}}, {}},
        {"all four", {{1, 5}, {6, 10}, {11, 15}, {16, 25}}, {}},
        {"overlap on one table", {{1, 10}, {10, 20}, {0, 0}, {0, 0}}, sobreposicao},
        {"later room before an earlier one", {{20, 30}, {1, 10}, {0, 0}, {0, 0}}, sobreposicao},
        {"room 4 inside room 2", {{1, 5}, {6, 20}, {0, 0}, {8, 9}}, sobreposicao},
        {"room 3 reversed", {{1, 5}, {6, 10}, {20, 11}, {0, 0}},
         QStringLiteral("Faixa de mesa inválida para o ambiente 3!")},
        {"room 1 reversed", {{10, 1}, {0, 0}, {0, 0}, {0, 0}},
         QStringLiteral("Faixa de mesa inválida para o ambiente 1!")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        banco->executar(QStringLiteral("update mesa set ambiente = 1 where emp_001 = 1; delete from ambiente"));
        RespondedorTeste r;
        if (!c.mensagem.isEmpty())
            r.esperar();
        TfrmVinculacaomesaeambiente f(nullptr, 1);
        faixas(f, c.faixas);
        f.btSalvarClick();
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_TRUE(r.mensagens().isEmpty());
        } else {
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens().at(0).texto, c.mensagem);
            EXPECT_NE(f.result(), QDialog::Accepted);
            // Nothing written.
            EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from mesa where ambiente <> 1")), QStringLiteral("0"));
            EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from ambiente")), QStringLiteral("0"));
        }
    }
}

TEST_F(Ambientes, MesasGanhamOAmbienteDaFaixaEOsNomesSaoGravados)
{
    banco->executar(QStringLiteral("update mesa set ambiente = 2 where emp_001 = 1 and mes_003 = 25"));
    {
        TfrmVinculacaomesaeambiente f(nullptr, 1);
        // Only free tables tell the ranges: table 12 (occupied, room 3) does not.
        EXPECT_EQ(f.edMesaInicial[0]->value(), 1);
        EXPECT_EQ(f.edMesaFinal[0]->value(), 24);
        EXPECT_EQ(f.edMesaInicial[1]->value(), 25);
        EXPECT_EQ(f.edMesaFinal[1]->value(), 25);
        EXPECT_EQ(f.edMesaInicial[2]->value(), 0);
        f.edAmbiente[0]->setText(QStringLiteral("SALÃO"));
        f.edAmbiente[1]->setText(QStringLiteral("VARANDA"));
        f.edAmbiente[3]->setText(QStringLiteral("JARDIM"));
        faixas(f, {{1, 10}, {11, 20}, {21, 22}, {0, 0}});
        f.btNaoUtilizarClick(3);
        EXPECT_EQ(f.edMesaInicial[2]->value(), 0);
        EXPECT_EQ(f.edMesaFinal[2]->value(), 0);
        f.btSalvarClick();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    // Tables outside every range keep their room; the other company's tables are not touched.
    EXPECT_EQ(ambientes(),
              "1:1 2:1 3:1 4:1 5:1 6:1 7:1 8:1 9:1 10:1 11:2 12:2 13:2 14:2 15:2 16:2 17:2 18:2 19:2 20:2 "
              "21:1 22:1 23:1 24:1 25:2");
    EXPECT_EQ(ambientes(2), "5:1");
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', ambiente1, ambiente2, coalesce(ambiente3, '-'), ambiente4) "
                                          "from ambiente where id_empresa = 1")),
              QStringLiteral("SALÃO|VARANDA|-|JARDIM"));

    // A second save updates the same row: the names read back and rewritten.
    {
        TfrmVinculacaomesaeambiente f(nullptr, 1);
        EXPECT_EQ(f.edAmbiente[1]->text(), QStringLiteral("VARANDA"));
        f.edAmbiente[1]->setText(QStringLiteral("TERRAÇO"));
        // Room 1 is bound even with 0 to 0, which matches no table.
        faixas(f, {{0, 0}, {1, 5}, {0, 0}, {0, 0}});
        f.btSalvarClick();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from ambiente")), QStringLiteral("1"));
    EXPECT_EQ(banco->valor(QStringLiteral("select ambiente2 from ambiente where id_empresa = 1")), QStringLiteral("TERRAÇO"));
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(mes_003::text, ',' order by mes_003) from mesa "
                                          "where emp_001 = 1 and ambiente = 2")),
              QStringLiteral("1,2,3,4,5,11,12,13,14,15,16,17,18,19,20,25"));
}

TEST_F(Ambientes, FalhaNoMeioDeixaAmbientesENomesComoEstavam)
{
    banco->executar(QStringLiteral(
        "insert into ambiente (id_empresa, ambiente1) values (1, 'ANTIGO');"
        "create function fn_recusar_ambiente() returns trigger language plpgsql as "
        "$$ begin raise exception 'ambiente recusado'; end $$;"
        "create trigger tg_recusar_ambiente before update on ambiente for each row execute function fn_recusar_ambiente();"));
    const std::string antes = ambientes();
    RespondedorTeste r;
    r.esperar();
    TfrmVinculacaomesaeambiente f(nullptr, 1);
    f.edAmbiente[0]->setText(QStringLiteral("NOVO"));
    faixas(f, {{1, 10}, {11, 20}, {21, 25}, {0, 0}});
    f.btSalvarClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("ambiente recusado")));
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(ambientes(), antes);
    EXPECT_EQ(banco->valor(QStringLiteral("select ambiente1 from ambiente where id_empresa = 1")), QStringLiteral("ANTIGO"));
}

TEST_F(Ambientes, DoisTerminaisGravandoOsNomesDaPrimeiraVez)
{
    // Both dialogs opened before either saved: neither found a row, and both saves succeed.
    TfrmVinculacaomesaeambiente a(nullptr, 1);
    TfrmVinculacaomesaeambiente b(nullptr, 1);
    a.edAmbiente[0]->setText(QStringLiteral("A"));
    b.edAmbiente[0]->setText(QStringLiteral("B"));
    a.btSalvarClick();
    b.btSalvarClick();
    EXPECT_EQ(a.result(), QDialog::Accepted);
    EXPECT_EQ(b.result(), QDialog::Accepted);
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(ambiente1, ',') from ambiente")), QStringLiteral("B"));
}

}  // namespace
