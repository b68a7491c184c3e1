// The outgoing notes' list: the company's notes with their status, "Novo" and "Abrir" opening the
// note's editor for the user the list was opened for.
#include "FixtureNotas.h"
#include "frmControleNotaFiscalSaida.h"
#include "frmDetalheNotaSaida.h"

#include <Modal.h>

#include <QLineEdit>

namespace {

class ListaNotas : public TesteNotas {};

TEST_F(ListaNotas, NovoEAbrirAbremANotaParaOUsuarioDaLista)
{
    const int id = nota(42);
    banco->executar(QStringLiteral("update nota_saida set valor_total = 12.5 where id_nota_saida = %1;"
                                   "insert into clientes (emp_001, cli_001, cli_002, sit_001) values (2, 1, 'OUTRA', 4);"
                                   "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, modelo_especie) "
                                   "values (2, 1, 1, 99, 6)")
                        .arg(id));
    QList<std::pair<int, QString>> abertas;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheNotaSaida"), [&](QDialog* d) {
        auto* f = static_cast<TfrmDetalheNotaSaida*>(d);
        abertas.append({f->id_usuario_nota, f->edNumero->text()});
        return int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;
    TfrmControleNotaFiscalSaida l(nullptr, 7);
    ASSERT_EQ(l.Registros(), 1);  // only the company's
    EXPECT_EQ(l.ValorCampo(QStringLiteral("situacao")).toString(), QStringLiteral("EM DIGITAÇÃO"));
    EXPECT_EQ(l.ValorCampo(QStringLiteral("cli_002")).toString(), QStringLiteral("ANA"));
    l.btAbrirRegistroClick();
    l.btNovoClick();
    ASSERT_EQ(abertas.size(), 2);
    EXPECT_EQ(abertas.at(0), std::make_pair(7, QStringLiteral("42")));
    EXPECT_EQ(abertas.at(1), std::make_pair(7, QStringLiteral("42")));  // counter 41 + 1
}

}  // namespace
