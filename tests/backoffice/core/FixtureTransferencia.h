#pragma once
// The stock transfer's rows: three products, the manager's transfer right, a third sector, stock of
// each product in the sectors and an ingredient with its stock. On the core's start for the
// transfer's rules (tests/backoffice/core), on the shell's for its form.
#include "FixtureCadastrosNucleo.h"

template <class Base>
class TesteTransferenciaSobre : public TesteCadastrosSobre<Base> {
protected:
    void SetUp() override
    {
        TesteCadastrosSobre<Base>::SetUp();
        this->produto(1, QStringLiteral("CERV"), "3.00", "6.00");
        this->produto(2, QStringLiteral("REF"), "2.00", "5.00");
        this->produto(3, QStringLiteral("AGUA"), "1.00", "3.00");
        this->banco->executar(QStringLiteral(
            "update materiais set mat_003 = 'CERVEJA PILSEN LATA 350ML COM NOME MUITO COMPRIDO' where mat_001 = 1;"
            "update usuarios set b_permite_transferencia_estoque = true where usu_001 = 2;"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (3, 1, 'BAR');"
            "insert into setor_estoque_material values (1, 1, 1, 10), (2, 1, 1, 5), (3, 1, 1, 8), (1, 2, 1, 1);"
            "insert into composicao (id_empresa, id_composicao, codigo_ref, descricao, id_unidade, id_setor, valor_custo, "
            "id_situacao) values (1, 7, 'far', 'FARINHA', 2, 1, 4.50, 4);"
            "insert into setor_estoque_composicao values (7, 1, 1, 20);"));
    }
};
