/*
 * Seeds a database for tests of incoming notes and gives them short helpers to write a note and
 * read back the result. SetUp puts the registers in place, nota() writes a header and returns its
 * generated id, linha() hangs items on that id, and rateio() reads the freight and insurance of
 * those items as one string. The header's product total comes from the caller and is not summed
 * from the items.
 */
#pragma once
// The incoming invoices on the back office's registers: a supplier, a product and the manager, with a
// note and its lines written directly. On the core's start for the note's rules
// (tests/invoices/core), on the shell's for its editors (tests/invoices).
#include "FixtureBackofficeNucleo.h"

template <class Base>
class TesteNotaEntradaSobre : public TesteBackofficeSobre<Base> {
protected:
    void SetUp() override
    {
        TesteBackofficeSobre<Base>::SetUp();
        this->inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        // The base SetUp has to run first: the update matches nothing unless company 1 already
        // exists. Product 1 has sit_001 4 and product 2 has 3, so tests have one of each
        // situation.
        this->banco->executar(QStringLiteral(
            "update empresas set crt_codigo = 3 where emp_001 = 1;"
            "insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, cnpj, endereco_logradouro, "
            "endereco_numero, endereco_cidade, inscricao_estadual, id_situacao) values "
            "(1, 1, 'DISTRIBUIDORA LTDA', 'DISTRIBUIDORA', '11222333000181', 'RUA A', '10', 'SAO PAULO', '123', 4), "
            "(1, 2, 'TRANSPORTES SA', 'TRANSPORTES', '44555666000199', null, null, null, '456', 4);"
            "insert into cfop (cfop_codigo, cfop_descricao) values ('1102', 'COMPRA PARA COMERCIALIZACAO');"
            "insert into cst_icms (icm_codigo, icm_descricao) values (0, 'TRIBUTADA INTEGRALMENTE'), (20, 'COM REDUCAO');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_008, mat_012, id_setor, uni_001, cst_consumidor, "
            "icms, sit_001) values (1, 1, 'CERVEJA', 'CERV1', 8.50, 4.00, 1, 1, 0, 18, 4), "
            "(1, 2, 'VELHO', 'V2', 1.00, 1.00, 1, 1, 0, 0, 3);"
            "insert into composicao (id_empresa, id_composicao, descricao, valor_custo, id_unidade, id_setor, id_situacao) "
            "values (1, 5, 'FARINHA', 3.20, 1, 1, 4);"));
    }

    int nota(const char* produtos = "0", const char* emissao = "2026-12-10", int numero = 100)
    {
        // The chained arg() calls fill the lowest marker left: numero takes %1, then the pair
        // takes %2 and %3 in one pass.
        return this->banco
            ->valor(QStringLiteral("insert into nota_entrada (id_empresa, id_fornecedor, id_usuario, numero, data_emissao, cfop, "
                                   "valor_produtos) values (1, 1, 1, %1, '%2', '1102', %3) returning id_nota_entrada")
                        .arg(numero)
                        .arg(QString::fromLatin1(emissao), QString::fromLatin1(produtos)))
            .toInt();
    }

    void linha(int id, int item, const char* total, const char* peso = "0", int situacao = 4)
    {
        // The quantity is fixed at 1, so %3 can serve as both unit price and total.
        this->banco->executar(QStringLiteral("insert into nota_entrada_item (id_nota_entrada, id_empresa, item, id_material, unidade, "
                                       "quantidade, valor_unitario, valor_total, peso_unitario_bruto, id_situacao) values "
                                       "(%1, 1, %2, 1, 'UN', 1, %3, %3, %4, %5)")
                            .arg(id)
                            .arg(item)
                            .arg(QString::fromLatin1(total), QString::fromLatin1(peso))
                            .arg(situacao));
    }

    QString rateio(int id)
    {
        // Items 1 and 2 with freight 6 and 4 and no insurance read like "1:6/0 2:4/0", with the
        // decimals of the columns. A null freight or insurance makes its item's text null, and
        // string_agg leaves that item out.
        return this->banco->valor(QStringLiteral("select string_agg(item || ':' || valor_frete || '/' || valor_seguro, ' ' order by item) "
                                           "from nota_entrada_item where id_nota_entrada = %1")
                                .arg(id));
    }
};
