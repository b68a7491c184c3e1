#pragma once
// The catalogue registers' start: companies 1 and 2, the manager logged in to company 1 with every
// right, a unit, a category and two stock sectors of each company, and a product row written
// directly. On the core's start for the registers' rules (tests/backoffice/core), on the shell's
// for their forms (FixtureCadastros.h).
#include "FixtureNucleo.h"

#include <DecimalTeste.h>
#include <Projeto.h>
#include <Sql.h>

template <class Base>
class TesteCadastrosSobre : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        this->inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        this->inserirUsuario(1, QStringLiteral("GERENTE"), QStringLiteral("G1"));
        this->inserirUsuario(2, QStringLiteral("SUPERVISOR"), QStringLiteral("S2"));
        this->banco->executar(QStringLiteral(
            "update usuarios set b_acesso_produtos = true, b_acesso_promocao = true, b_alteracao_estoque = true;"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL'), (2, 1, 'COZINHA'), "
            "(1, 2, 'GERAL');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4), "
            "(1, 2, 'QUILO', 'KG', 4), (2, 7, 'OUTRA', 'OU', 4);"
            "insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'BEBIDAS', 4), (1, 2, 'PRATOS', 4), "
            "(2, 9, 'OUTRA', 4);"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário GERENTE");
    }

    QString valor(const QString& sql) { return this->banco->valor(sql); }

    // A product row written directly (type, code, cost, price), active.
    void produto(int id, const QString& codigo, const char* custo = "0", const char* preco = "0", int empresa = 1,
                 const char* tipo = "P")
    {
        plat::Consulta q(&this->banco->conexao());
        q.definirSQL(QStringLiteral(
            "insert into materiais (emp_001, mat_001, mat_004, mat_003, mat_012, mat_008, mat_006, mat_018, uni_001, "
            "cat_001, id_setor, sit_001, tipo, mtp_001) values (:emp, :id, :codigo, :nome, :custo, :preco, 0, 0, 1, 1, 1, "
            "4, :tipo, 1)"));
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("codigo"), codigo);
        q.parametro(QStringLiteral("nome"), QStringLiteral("PRODUTO %1").arg(id));
        q.parametro(QStringLiteral("custo"), QVariant::fromValue(testsupport::D(custo)));
        q.parametro(QStringLiteral("preco"), QVariant::fromValue(testsupport::D(preco)));
        q.parametro(QStringLiteral("tipo"), QString::fromLatin1(tipo));
        q.executar();
    }

    // The products' stock by sector, "product@sector=quantity" in order.
    QString estoques()
    {
        return valor(QStringLiteral("select string_agg(id_material || '@' || id_setor || '=' || quantidade, ',' "
                                    "order by id_material, id_setor) from setor_estoque_material"));
    }
};
