// The Cappta client on the fake library: its file from PathDLL, the binding of the nine entry points
// once per initialisation, the release at de-initialisation, and the payments it refuses.
#include "FixtureTEF.h"

#include <VOZaTEFDCappta.h>

#include <cstdlib>

namespace {

using namespace tef_teste;

// The fake library learns from the environment variable which file to write to, so the variable
// has to be set before the first load and removed afterwards, or it would reach other tests.
class Cappta : public FixtureTEF {
protected:
    void SetUp() override
    {
        FixtureTEF::SetUp();
        registro = local(QStringLiteral("cappta.txt"));
        ::setenv("KESTRUNOVA_CAPPTA_FALSO", registro.toLocal8Bit().constData(), 1);
        cliente = tefd->TEFCappta();
    }
    void TearDown() override
    {
        ::unsetenv("KESTRUNOVA_CAPPTA_FALSO");
        FixtureTEF::TearDown();
    }
    // Counts the word the fake library writes at each load; a register that does not exist yet
    // counts 0.
    int carregamentos() const { return int(lerBytes(registro).count("carregada")); }

    QString registro;
    TVOZaTEFDCappta* cliente = nullptr;
};

TEST_F(Cappta, PastaDaBiblioteca)
{
    EXPECT_EQ(cliente->ArquivoBiblioteca(), QStringLiteral("Cappta.Gp.Api.Com.dll"));
    cliente->SetPathDLL(QStringLiteral("/opt/cappta"));
    EXPECT_EQ(cliente->ArquivoBiblioteca(), QStringLiteral("/opt/cappta/Cappta.Gp.Api.Com.dll"));
    // A relative folder is accepted by the setter and refused only when Inicializar runs.
    cliente->SetPathDLL(QStringLiteral("cappta"));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->Inicializar(); }),
              QStringLiteral("A pasta da biblioteca Cappta deve ser um caminho absoluto: cappta"));
    EXPECT_FALSE(cliente->Inicializado());
}

TEST_F(Cappta, SemReimprimirCupom)
{
    cliente->SetPathDLL(CaminhoDefinido("KESTRUNOVA_CAPPTA_SEM_REIMPRIMIR_PASTA"));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->Inicializar(); }),
              QStringLiteral("Erro ao carregar a função:ReimprimirCupom de: Cappta.Gp.Api.Com.dll"));
    EXPECT_FALSE(cliente->Inicializado());
    // The entry points are bound in order and the binding stops at the first one missing: 6 is
    // bound, 7 is not.
    EXPECT_TRUE(cliente->FuncaoCarregada(6));
    EXPECT_FALSE(cliente->FuncaoCarregada(7));
    // Called although Inicializado is false, because the library and the functions bound before
    // the failure are still held.
    cliente->DesInicializar();
}

TEST_F(Cappta, CarregaUmaVezELiberaAoDesInicializar)
{
    cliente->SetPathDLL(CaminhoDefinido("KESTRUNOVA_CAPPTA_PASTA"));
    tefd->Inicializar(TVOZaTEFDTipo::gpCappta);
    // The client is already initialised by the call through tefd, so this one must not load the
    // library again. Only a de-initialisation in between brings the count to 2.
    cliente->Inicializar();
    EXPECT_TRUE(cliente->Inicializado());
    EXPECT_EQ(carregamentos(), 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(cliente->FuncaoCarregada(i)) << i;

    cliente->DesInicializar();
    EXPECT_FALSE(cliente->FuncaoCarregada(0));
    cliente->Inicializar();
    EXPECT_EQ(carregamentos(), 2);

    const QString texto = QStringLiteral("Operação não suportada por este gerenciador");
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->CRT(plat::Decimal(10), QStringLiteral("01")); }), texto);
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->ADM(TVOZaTEFDTipo::gpCappta); }), texto);
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { cliente->AtivarGP(); }),
              QStringLiteral("Cappta não pode ser ativado localmente"));
    cliente->DesInicializar();
}

}  // namespace
