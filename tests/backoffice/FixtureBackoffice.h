#pragma once
// The back office's registers on a fresh database: company 1 with user 1 logged in, a few states,
// cities and postal codes.
#include "FixtureApp.h"

#include <Abortou.h>

#include <QTest>
#include <QWidget>

// Types the text into the widget key by key, as a keyboard would, letters with accents too.
inline void Digitar(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class TesteBackoffice : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário CAIXA");
        inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        banco->executar(QStringLiteral(
            "insert into paises values (1058, 'BRASIL');"
            "insert into estados values (11, 'MG', 1058), (26, 'SP', 1058), (19, 'RJ', 1058);"
            "insert into cidades values (100, 'BELO HORIZONTE', '3106200', 11), (200, 'SAO PAULO', '3550308', 26);"
            "insert into ceps values (1, '30110-000', 'SAVASSI', 'AVENIDA AFONSO PENA', 100);"));
    }

    QString valor(const QString& sql) { return banco->valor(sql); }
};
