// Booking a table from several terminals at once: each books the table as it listed it, and one
// booking never replaces another.
#include "FixtureNucleo.h"
#include "ReservaMesa.h"
#include "Terminais.h"

#include <atomic>

namespace {

using testsupport::EmTerminais;
using testsupport::Largada;

class Reserva : public TesteNucleo {
protected:
    void SetUp() override
    {
        TesteNucleo::SetUp();
        inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        banco->executar(QStringLiteral("insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values "
                                       "(1, 16, 'MESA 06', 6, 4)"));
    }
};

TEST_F(Reserva, DoisTerminaisReservamAMesmaMesaLivre)
{
    const QList<TMesaReserva> listadas = MesasReservaveis(banco->conexao(), 1);
    ASSERT_EQ(listadas.size(), 1);
    std::atomic<int> feitas{0};
    const int terminais = 4;
    const auto reservar = [&](int n, plat::Conexao& c, Largada&) {
        TMesaReserva nova = listadas.at(0);
        nova.situacao = 19;
        nova.nome_reserva = QStringLiteral("CLIENTE %1").arg(n);
        nova.telefone_reserva = QStringLiteral("9999");
        nova.data_reserva = QDate(2026, 12, 24);
        nova.hora_reserva = QTime(21, 0);
        if (GravarReservaMesa(c, 1, listadas.at(0), nova))
            ++feitas;
    };
    EXPECT_EQ(EmTerminais(*banco, terminais, QStringLiteral("terminal_reserva"), reservar), 0);
    // One booking stands; the others were refused, not written over it.
    EXPECT_EQ(feitas.load(), 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select sit_001 || nome_reserva from mesa where mes_001 = 16")).left(10),
              QStringLiteral("19CLIENTE "));
}

}  // namespace
