/*
 * Seeds one small database for the touch tests and opens the menu as the cashier over it. SetUp
 * writes the companies and users first, then their rights and the catalogue in one batch, and
 * opens the menu last. Tests then add sales through novaVenda and read the outcome back with the
 * two query helpers. The seeded keys, prices and codes are shared by the tests built on this
 * fixture, so changing one can alter results far from here.
 */
#pragma once
// The floor of the touch tests: a bar with two tables and a reserved one, waiters, a catalogue of
// burgers, drinks, a weighed cheese, rolls counted by the unit and pizzas of two categories, and two
// add-ons.
#include "FixtureApp.h"

#include <Sql.h>

class TesteTouch : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("G2"));
        inserirUsuario(3, QStringLiteral("GERENTE"), QStringLiteral("G3"));
        // The rows hold the edge cases. Table 12 is reserved for ANA with status 19, while the
        // other two have status 4. Product 5 has no unit, and product 20 belongs to company 2,
        // with a code and a gtin that company 1 must not confuse with its own. Add-on 3 has status
        // 2 where the others have 4. The update of empresas has no filter, so both companies get
        // tabs 1 to 200.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true, b_acesso_venda_touch = true "
            " where usu_001 = 1;"
            "update usuarios set b_funcao_garcom = true where usu_001 = 2;"
            "update usuarios set b_cancelamento_mesa = true, b_reabrir_mesa_comanda = true where usu_001 = 3;"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, nome_reserva) values "
            " (1, 11, 'MESA 03', 3, 4, null), (1, 12, 'MESA 05', 5, 19, 'ANA'), (1, 13, 'MESA 08', 8, 4, null);"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4), "
            " (1, 2, 'QUILO', 'KG', 4);"
            "insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'LANCHES', 4), (1, 2, 'PIZZAS DOCES', 4);"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, cat_001, uni_001, sit_001, disponivel, mat_008, "
            " mat_021, b_exige_70pc_valor_unit) values "
            " (1, 1, 'X-BURGER', '1001', 1, 1, 4, true, 20.00, 2, true),"
            " (1, 2, 'REFRI', '1002', 1, 1, 4, true, 5.00, 3, false),"
            " (1, 3, 'QUEIJO', '1234', 1, 2, 4, true, 40.00, 2, false),"
            " (1, 4, 'PAO', '2345', 1, 1, 4, true, 1.00, 2, false),"
            " (1, 5, 'SEM UNIDADE', '3456', 1, null, 4, true, 2.00, 2, false),"
            " (1, 10, 'PIZZA A', '10', 1, 1, 4, true, 40.00, 4, false),"
            " (1, 11, 'PIZZA B', '11', 2, 1, 4, true, 50.00, 4, false),"
            " (1, 12, 'PIZZA C', '12', 1, 1, 4, true, 30.00, 4, false),"
            " (1, 13, 'PIZZA D', '13', 1, 1, 4, true, 50.00, 4, false),"
            " (1, 14, 'PIZZA E', '14', 1, 1, 4, true, 50.00, 4, false),"
            " (1, 15, 'PIZZA F', '15', 1, 1, 4, true, 45.00, 4, false),"
            " (2, 20, 'DE OUTRA EMPRESA', '9999', null, null, 4, true, 9.00, 2, false);"
            "update materiais set gtin = '7890001' where mat_001 = 20;"
            "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
            " (1, 1, 'BACON', 2.00, 4), (1, 2, 'OVO', 3.50, 4), (1, 3, 'VELHO', 9.00, 2);"));
        // Comes after the batch, so the menu opens with the rights and the cash desk already
        // stored.
        abrirMenuComoCaixa();
    }

    // A sale opened on table 3 (mes_001 11) or on a tab, with no lines.
    int novaVenda(int id, const char* tipo = "M", int comanda = 0, int status = 8)
    {
        // %1 is used twice, so the sale's key and its ven_029 are equal. Only type "M" gets table
        // 11, and a tab number of 0 is stored as null. For example, novaVenda(7, "C", 5) stores
        // ven_025 null, ven_026 5 and status 8. The opening waiter is user 2. The caller chooses
        // the key, so it must not repeat one already used in company 1.
        banco->executar(QStringLiteral(
                            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_015, ven_029, "
                            " dat_001_1, id_garcom_abertura) values (1, %1, '%2', %3, %4, %5, 0, %1, localtimestamp, 2)")
                            .arg(id)
                            .arg(QString::fromLatin1(tipo))
                            .arg(QLatin1String(tipo) == QLatin1String("M") ? QStringLiteral("11") : QStringLiteral("null"))
                            .arg(comanda ? QString::number(comanda) : QStringLiteral("null"))
                            .arg(status));
        // Handing the key back lets a test create the sale and keep its number in one expression.
        return id;
    }

    // The text is pasted right after "from", so it may carry a where clause as well as a table
    // name.
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }
    QString v(const QString& sql) { return banco->valor(sql); }
};
