#pragma once
// The back office's registers on a fresh database: company 1 with user 1 logged in, a few states,
// cities and postal codes. On the core's start for the rules' own tests (TesteBackofficeNucleo), on
// the shell's for the screens' (TesteBackoffice, FixtureBackoffice.h).
#include "FixtureNucleo.h"

#include <Projeto.h>

template <class Base>
class TesteBackofficeSobre : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário CAIXA");
        this->inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        this->inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        this->banco->executar(QStringLiteral(
            "insert into paises values (1058, 'BRASIL');"
            "insert into estados values (11, 'MG', 1058), (26, 'SP', 1058), (19, 'RJ', 1058);"
            "insert into cidades values (100, 'BELO HORIZONTE', '3106200', 11), (200, 'SAO PAULO', '3550308', 26);"
            "insert into ceps values (1, '30110-000', 'SAVASSI', 'AVENIDA AFONSO PENA', 100);"));
    }

    QString valor(const QString& sql) { return this->banco->valor(sql); }
};

using TesteBackofficeNucleo = TesteBackofficeSobre<TesteNucleo>;
