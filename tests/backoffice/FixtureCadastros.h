#pragma once
// The catalogue registers' forms on the rows of core/FixtureCadastrosNucleo.h with the shell's start,
// and the product register's helpers (typing into a field, choosing in a list, a new product filled).
#include "FixtureApp.h"
#include "core/FixtureCadastrosNucleo.h"
#include "frmDetalheProduto.h"

#include <DecimalTeste.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

class TesteCadastros : public TesteCadastrosSobre<TesteApp> {
protected:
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
