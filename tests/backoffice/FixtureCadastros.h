#pragma once
// The catalogue registers' start: companies 1 and 2, the manager logged in to company 1 with every
// right, a unit, a category and two stock sectors of each company, and the product register's
// helpers (typing into a field, reading a row).
#include "FixtureApp.h"
#include "frmDetalheProduto.h"

#include <DecimalTeste.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

class TesteCadastros : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        inserirUsuario(1, QStringLiteral("GERENTE"), QStringLiteral("G1"));
        inserirUsuario(2, QStringLiteral("SUPERVISOR"), QStringLiteral("S2"));
        banco->executar(QStringLiteral(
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

    QString valor(const QString& sql) { return banco->valor(sql); }

    // A product row written directly (type, code, cost, price), active.
    void produto(int id, const QString& codigo, const char* custo = "0", const char* preco = "0", int empresa = 1,
                 const char* tipo = "P")
    {
        plat::Consulta q(&banco->conexao());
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

    // Types into a product field and leaves it, as the user does.
    static void digitar(TfrmDetalheProduto& f, const char* coluna, const QString& texto)
    {
        QLineEdit* e = f.Edit(QString::fromLatin1(coluna));
        ASSERT_NE(e, nullptr) << coluna;
        e->setText(texto);
        emit e->editingFinished();
    }
    // Chooses the entry of a product list whose value is `dado`.
    static void escolher(TfrmDetalheProduto& f, const char* coluna, const QVariant& dado)
    {
        QComboBox* cb = f.Combo(QString::fromLatin1(coluna));
        ASSERT_NE(cb, nullptr) << coluna;
        const int i = cb->findData(dado);
        ASSERT_GE(i, 0) << coluna;
        cb->setCurrentIndex(i);
        emit cb->activated(i);
    }
    // A new product with everything the checks ask for.
    static void preencher(TfrmDetalheProduto& f, const QString& descricao = QStringLiteral("SUCO DE LARANJA"))
    {
        digitar(f, "mat_003", descricao);
        escolher(f, "cat_001", 1);
        escolher(f, "uni_001", 1);
        escolher(f, "id_setor", 1);
        digitar(f, "mat_008", QStringLiteral("8,50"));
    }
};
