/*
 * Prepares a database and a logged-in session for tests of outgoing notes, with helpers that write
 * notes and items straight into the tables. SetUp runs the base start, adds companies, user and
 * registers, then points the Projeto globals at company 1 and user 1. A test then calls nota() for
 * a header, passes the returned id to linha() for the items, and checks the outcome with valor()
 * or v(). The helpers bypass the application's own rules, so a test has to supply consistent
 * numbers and totals itself.
 */
#pragma once
// The outgoing notes on a fresh database: company 1 in MG (normal regime, counter 41, series 2),
// customers in MG and SP, the manager logged in, the fiscal codes the editors look up, a unit, a
// category, a stock sector and products with their fiscal presets. On the core's start for the
// rules' tests (tests/invoices/core), on the shell's for the screens' (FixtureNotas.h).
#include "FixtureNucleo.h"

#include <Abortou.h>
#include <DecimalTeste.h>
#include <Projeto.h>
#include <Sql.h>

template <class Base>
class TesteNotasSobre : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // Both companies must be inserted before the SQL below, whose update gives company 1 its
        // regime, note counter, series and city. Company 2 gets none of these and no products.
        this->inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        this->inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        this->inserirUsuario(1, QStringLiteral("GERENTE"), QStringLiteral("G1"));
        // The rows go in from parent to child: country, states, city, then the company that points
        // at city 100. Customer 5 is in the company's own state, written in lower case as 'mg',
        // and customer 6 is in SP, so tests can reach both the 5xxx and the 6xxx CFOPs. Product 1
        // has sit_001 4 and 12.5 in stock; product 2 has sit_001 3 and no stock row.
        this->banco->executar(QStringLiteral(
            "insert into paises values (1058, 'BRASIL');"
            "insert into estados values (11, 'MG', 1058), (26, 'SP', 1058);"
            "insert into cidades values (100, 'BELO HORIZONTE', '3106200', 11);"
            "update empresas set crt_codigo = 3, numero_nfe = 41, serie_nfe = 2, cid_001 = 100 where emp_001 = 1;"
            "insert into clientes (emp_001, cli_001, cli_002, cli_004, cli_005, cep_004, cli_008, cidade_desc, uf, sit_001) "
            "values (1, 5, 'ANA', '11122233344', 'MG-1', 'RUA A', '10', 'BELO HORIZONTE', 'mg', 4),"
            " (1, 6, 'BETO', '22233344455', '', 'RUA B', '20', 'SAO PAULO', 'SP', 4);"
            "insert into fornecedor (id_empresa, id_fornecedor, nome_fantasia, razao_social, tipo_pessoa, cnpj, "
            "inscricao_estadual, id_situacao) values (1, 3, 'TRANSPORTES', 'TRANSPORTES LTDA', 'J', '11222333000181', "
            "'123', 4);"
            "insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'VENDA'), ('6102', 'VENDA FORA'), "
            "('5202', 'DEVOLUCAO'), ('6202', 'DEVOLUCAO FORA'), ('5411', 'DEVOLUCAO ST'), ('6411', 'DEVOLUCAO ST FORA'), "
            "('1102', 'COMPRA'), ('1917', 'CONSIGNACAO'), ('2917', 'CONSIGNACAO FORA'), ('5949', 'OUTRA'), "
            "('6949', 'OUTRA FORA');"
            "insert into cst_icms values (0, 'TRIBUTADA'), (20, 'REDUCAO'), (40, 'ISENTA'), (60, 'ST');"
            "insert into csosn_icms values (101, 'COM CREDITO'), (102, 'SEM CREDITO'), (400, 'NAO TRIBUTADA');"
            "insert into cst_pis values (1, 'ALIQUOTA BASICA'), (49, 'OUTRAS');"
            "insert into cst_cofins values (1, 'ALIQUOTA BASICA'), (49, 'OUTRAS');"
            "insert into cst_ipi values (50, 'SAIDA TRIBUTADA'), (53, 'NAO TRIBUTADA');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4);"
            "insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'BEBIDAS', 4);"
            "insert into materiais (emp_001, mat_001, mat_004, mat_003, mat_008, uni_001, cat_001, id_setor, sit_001, "
            "disponivel, ncm, cst_consumidor, cso_codigo, pis_codigo_saida, cof_codigo_saida, icms, ipi, pis, cofins, "
            "cfop_consumidor, cfop_venda_outra_uf, cfop_devolucao, cfop_devolucao_outra_uf, cfop_garantia, "
            "cfop_garantia_outra_uf) values "
            "(1, 1, '001', 'REFRIGERANTE', 5.00, 1, 1, 1, 4, true, '22021000', 0, 101, 1, 1, 18, 0, 1.65, 7.6, "
            " '5102', '6102', '5202', '6202', '5949', '6949'),"
            "(1, 2, '002', 'CERVEJA', 8.00, 1, 1, 1, 3, true, '22030000', 0, 101, 1, 1, 18, 0, 0, 0, "
            " '5102', '6102', '5202', '6202', '5949', '6949');"
            "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (1, 1, 1, 12.5);"));
        // These globals must carry the ids inserted above, or code that reads the session would
        // look for rows of another company or user.
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário GERENTE");
    }

    QString valor(const QString& sql) { return this->banco->valor(sql); }
    // The same lookup as valor(), as a std::string, which gtest prints as readable text when a
    // comparison fails.
    std::string v(const QString& sql) { return this->banco->valor(sql).toStdString(); }

    // A note typed directly: number, CFOP, purpose, customer, freight and insurance.
    int nota(int numero, const char* cfop = "5102", int finalidade = 0, int cliente = 5, const char* frete = "0",
             const char* seguro = "0", int serie = 2)
    {
        // The number is taken as given, and the company's counter stays at 41. The default series
        // 2 and customer 5 match the rows made in SetUp.
        plat::Consulta q(&this->banco->conexao());
        q.definirSQL(QStringLiteral(
            "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, serie, modelo_especie, finalidade, cfop, "
            "valor_frete, valor_seguro) values (1, :cliente, 1, :numero, :serie, 6, :finalidade, :cfop, :frete, :seguro) "
            "returning id_nota_saida"));
        q.parametro(QStringLiteral("cliente"), cliente);
        q.parametro(QStringLiteral("numero"), numero);
        q.parametro(QStringLiteral("serie"), serie);
        q.parametro(QStringLiteral("finalidade"), finalidade);
        q.parametro(QStringLiteral("cfop"), QString::fromLatin1(cfop));
        // Amounts travel as text through testsupport::D and are bound as decimals, so a value such
        // as "0.10" is never written as a binary floating-point literal.
        q.parametro(QStringLiteral("frete"), QVariant::fromValue(testsupport::D(frete)));
        q.parametro(QStringLiteral("seguro"), QVariant::fromValue(testsupport::D(seguro)));
        // The insert is opened like a query because its returning clause yields a row, from which
        // the new id is read.
        q.abrir();
        return q.inteiro(QStringLiteral("id_nota_saida"));
    }

    // A line written directly: total (quantity 1 at that price) and unit gross weight.
    void linha(int id_nota, int item, const char* total, const char* peso = "0")
    {
        plat::Consulta q(&this->banco->conexao());
        // Product 1 is repeated here with the NCM and tax codes of its register row. The :total
        // marker appears twice and is bound once, which holds because the quantity is 1.
        q.definirSQL(QStringLiteral(
            "insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn, cst_pis, cst_cofins, "
            "ncm, unidade, quantidade, valor_unitario, valor_total, peso_unitario_bruto, id_situacao) values "
            "(:nota, 1, :item, 1, 0, 101, 1, 1, '22021000', 'UN', 1, :total, :total, :peso, 4)"));
        q.parametro(QStringLiteral("nota"), id_nota);
        q.parametro(QStringLiteral("item"), item);
        q.parametro(QStringLiteral("total"), QVariant::fromValue(testsupport::D(total)));
        q.parametro(QStringLiteral("peso"), QVariant::fromValue(testsupport::D(peso)));
        q.executar();
    }
};
