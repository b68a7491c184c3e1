// Opening a table or tab sale and the table map's entry checks: the exact sale row and the table's
// reset, what blocks an opening, terminals opening at once, and the refusals of the checks.
#include "AberturaVenda.h"
#include "FixtureNucleo.h"
#include "Terminais.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Formatos.h>

#include <QSet>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

using testsupport::EmTerminais;
using testsupport::Largada;

// Signs in as the cashier of company 1. The second company exists so that tests can give it rows
// with the same keys and show that they neither block nor change the first one's.
class Abertura : public TesteNucleo {
protected:
    void SetUp() override
    {
        TesteNucleo::SetUp();
        inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        // The right to sell at tables and the cash desk are stored before the sign-in below.
        banco->executar(QStringLiteral("update usuarios set b_acesso_venda_mesa = true where usu_001 = 1;"
                                       "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values "
                                       "(1, 1, 4, 'T1')"));
        entrarComoCaixa();
    }

    // A std::string compares directly with the literals in the tests, and gtest prints it readably
    // on failure.
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }
};

TEST_F(Abertura, GravaAVendaEZeraAMesa)
{
    // Table 12 is reserved in both companies, and company 2 already has a sale of status 8 on its
    // own. Opening table 12 in company 1 must succeed all the same, which shows that the search
    // for an active sale stays within the company.
    banco->executar(QStringLiteral(
        "insert into mesa (emp_001, mes_001, mes_003, sit_001, nome_reserva, telefone_reserva, data_reserva, "
        "hora_reserva) values (1, 12, 5, 19, 'ANA', '1234', current_date, '21:00'), (1, 13, 6, 4, null, null, "
        "null, null), (2, 12, 5, 19, 'OUTRA', null, null, null);"
        "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001) values "
        "(1, 1, 'M', 13, null, 8), (1, 2, 'C', null, 5, 21), (1, 3, 'M', 14, null, 1), (2, 9, 'M', 12, null, 8)"));

    // The tab number is ignored for a table.
    int id = 0;
    ASSERT_TRUE(AbrirVenda(QStringLiteral("M"), 77, 12, 2, id));
    // The largest key in company 1 is 3, so the next is 4. Counting company 2's sale 9 would have
    // given 10.
    EXPECT_EQ(id, 4);
    // concat_ws skips nulls, so the tab number is turned into -1 to keep its place in the text.
    // That -1 also shows that the 77 passed in was dropped. The 2 after the status is the waiter,
    // and the later 4 is ven_029, equal to the key.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ven_001, ven_002, ven_025, coalesce(ven_026, -1), cli_001, "
                               "sit_001, usu_001_1, ven_024, ven_029, ven_023, id_caixa_abertura, terminal_abertura, "
                               "dat_001_1 is not null, ven_004 is not null) from venda where emp_001 = 1 and "
                               "ven_001 = 4")),
              "4|0|12|-1|0|8|2|M|4|N|1|" + NomeComputador().toStdString() + "|t|t");
    // The reservation is wiped with the opening: status 19 becomes 4, and name, phone, date and
    // hour become null, shown here as "-".
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, coalesce(nome_reserva, '-'), coalesce(telefone_reserva, "
                               "'-'), coalesce(data_reserva::text, '-'), coalesce(hora_reserva::text, '-')) from mesa "
                               "where emp_001 = 1 and mes_001 = 12")),
              "4|-|-|-|-");
    // Table 12 of the other company keeps its status and its reservation, so the reset filters by
    // company too.
    EXPECT_EQ(v(QStringLiteral("select sit_001 || nome_reserva from mesa where emp_001 = 2")), "19OUTRA");

    // Table 13 and tab 5 have active sales; the closed sale of table 14 does not block it.
    struct Caso {
        const char* tipo;
        QVariant comanda;
        QVariant mesa;
        bool abre;
    };
    const Caso casos[] = {
        {"M", QVariant(), 13, false},
        {"C", 5, QVariant(), false},
        {"C", 13, 5, true},  // a tab numbered like the occupied table
        {"M", 5, 14, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.mesa.toString().toStdString() + c.comanda.toString().toStdString());
        // The -1 is a marker: a refused opening must leave the caller's variable as it was.
        int novo = -1;
        const int antes = contar(QStringLiteral("venda"));
        EXPECT_EQ(AbrirVenda(QString::fromLatin1(c.tipo), c.comanda, c.mesa, 0, novo), c.abre);
        if (c.abre) {
            EXPECT_GT(novo, 0);
            EXPECT_EQ(contar(QStringLiteral("venda")), antes + 1);
        } else {
            EXPECT_EQ(novo, -1);
            EXPECT_EQ(contar(QStringLiteral("venda")), antes);
        }
    }
    // Sale 5 is the third case, so the two refusals before it used up no key. The table 5 passed
    // along with the tab was not stored, just as the tab number is dropped for a table.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', ven_024, coalesce(ven_025, -1), coalesce(ven_026, -1), "
                               "usu_001_1) from venda where emp_001 = 1 and ven_001 = 5")),
              "C|-1|13|0");
}

TEST_F(Abertura, MapaRecusaSemDireitoOuSemCaixa)
{
    testsupport::RespondedorTeste r;
    struct Caso {
        bool mesa;
        bool comanda;
        int caixa;
        const char* mensagem;
    };
    // Either right is enough to enter, but a cash desk is needed as well. No row lacks both, so
    // the order of the two refusals is not settled here.
    const Caso casos[] = {
        {false, false, 1, "Acesso negado para o usuário Usuário CAIXA!"},
        {true, false, 0, "Não existe caixa aberto para o usuário Usuário CAIXA!"},
        {false, true, 1, nullptr},
        {true, false, 1, nullptr},
        {true, true, 1, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem ? c.mensagem : "aceita");
        // One responder serves all the cases, so the texts of the case before must be cleared.
        r.limpar();
        banco->executar(QStringLiteral("update usuarios set b_acesso_venda_mesa = %1, b_acesso_venda_comanda = %2 "
                                       "where usu_001 = 1")
                            .arg(c.mesa ? QStringLiteral("true") : QStringLiteral("false"),
                                 c.comanda ? QStringLiteral("true") : QStringLiteral("false")));
        // The desk is taken from this shared field: the caixa row stays unchanged throughout, and
        // setting 0 here is enough to be refused.
        Projeto.iIDCaixa = c.caixa;
        if (c.mensagem) {
            r.esperar(1);
            EXPECT_THROW(VerificarAcessoMapa(), plat::EAbort);
            EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        } else {
            TDireitosMapa d;
            // The rights were changed in the database after the sign-in, so matching flags show
            // that the check reads them again instead of relying on what was loaded then.
            EXPECT_NO_THROW(d = VerificarAcessoMapa());
            EXPECT_EQ(d.mesa, c.mesa);
            EXPECT_EQ(d.comanda, c.comanda);
        }
    }
}

TEST_F(Abertura, DoisTerminaisAbrindoAMesmaMesaAbremUmaVenda)
{
    banco->executar(QStringLiteral("insert into mesa (emp_001, mes_001, sit_001) values (1, 12, 4)"));
    constexpr int terminais = 6;
    // Atomic, because the callbacks of several terminals add to it.
    std::atomic<int> abertas{0};
    const int erros = EmTerminais(*banco, terminais, QStringLiteral("terminal_mesa"),
                                  [&](int, plat::Conexao& c, Largada&) {
                                      // Each terminal has its own id and passes its own
                                      // connection; sharing one would not test separate sessions
                                      // against each other.
                                      int id = 0;
                                      if (AbrirVenda(QStringLiteral("M"), QVariant(), 12, 0, id, &c))
                                          ++abertas;
                                  });
    // The five terminals that lose must get a plain false, not an exception.
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(abertas.load(), 1);
    // The stored rows are counted as well as the successes, since a second sale could have been
    // written by a call that returned false.
    EXPECT_EQ(contar(QStringLiteral("venda where ven_025 = 12")), 1);
}

TEST_F(Abertura, DoisTerminaisAbrindoMesasDiferentesAbremAsDuas)
{
    // Sale 7 has no table and status 1, so it blocks nothing; it only raises the largest key,
    // which makes the next two 8 and 9.
    banco->executar(QStringLiteral("insert into mesa (emp_001, mes_001, mes_003, sit_001) values (1, 12, 1, 4), "
                                   "(1, 13, 2, 4); insert into venda (emp_001, ven_001, ven_024, sit_001, ven_029) "
                                   "values (1, 7, 'B', 1, 7)"));
    // QSet is not safe for writing from several threads at once, so each insert is made under this
    // lock.
    std::mutex guarda;
    QSet<int> chaves;
    const int erros = EmTerminais(*banco, 2, QStringLiteral("terminal_mesas"), [&](int n, plat::Conexao& c, Largada&) {
        int id = 0;
        // Terminal 0 opens table 12 and terminal 1 opens table 13.
        if (AbrirVenda(QStringLiteral("M"), QVariant(), 12 + n, 0, id, &c)) {
            std::lock_guard<std::mutex> g(guarda);
            chaves.insert(id);
        }
    });
    EXPECT_EQ(erros, 0);
    // Compared as a set because either terminal may get 8 first. Two openings that took the same
    // key would leave fewer than two entries.
    EXPECT_EQ(chaves, (QSet<int>{8, 9}));
    // One sale per table, each showing its own key as its number.
    EXPECT_EQ(v(QStringLiteral("select string_agg(ven_025::text, ',' order by ven_025) from venda where sit_001 = 8")),
              "12,13");
    EXPECT_EQ(contar(QStringLiteral("venda where sit_001 = 8 and ven_029 = ven_001")), 2);
}

}  // namespace
