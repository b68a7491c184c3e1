// The addresses' look-ups without a screen: a city by its name (case and accents aside, with its
// state when the name has several), the list typed into, the postal code by its digits, and a new
// postal code kept once however many terminals save it at once.
#include "FixtureBackofficeNucleo.h"

#include <Enderecos.h>
#include <Terminais.h>

#include <QSet>

namespace {

using cadastro::TCidadePorNome;
using R = TCidadePorNome::Resultado;

class Enderecos : public TesteBackofficeNucleo {
protected:
    void SetUp() override
    {
        TesteBackofficeNucleo::SetUp();
        // Beside the fixture's SAO PAULO (SP) and BELO HORIZONTE (MG): names with accents and an
        // apostrophe, and one name in two states.
        banco->executar(QStringLiteral(
            "insert into cidades values (300, 'São Gonçalo', '3304904', 19), (301, 'Bom Jesus', '3300704', 19),"
            " (302, 'Bom Jesus', '3107802', 11), (303, 'Santa Bárbara d''Oeste', '3545803', 26),"
            " (304, 'Embu-Guaçu', '3515103', 26)"));
    }
};

TEST_F(Enderecos, CidadePeloNomeSemCaixaNemAcentos)
{
    const struct {
        const char* digitado;
        R resultado;
        int id;
    } casos[] = {
        {"são gonçalo", R::Uma, 300},
        {"SAO GONCALO", R::Uma, 300},
        {"  sao   paulo ", R::Uma, 200},
        {"São Paulo", R::Uma, 200},
        {"santa barbara d'oeste", R::Uma, 303},
        {"embu-guacu", R::Uma, 304},
        // One name in two states: the state decides, written in any of the three ways.
        {"Bom Jesus", R::Varias, 0},
        {"bom jesus - rj", R::Uma, 301},
        {"Bom Jesus/MG", R::Uma, 302},
        {"Bom Jesus (RJ)", R::Uma, 301},
        {"Bom Jesus - SP", R::Nenhuma, 0},
        // Part of a name is no name.
        {"Gonçalo", R::Nenhuma, 0},
        {"", R::Nenhuma, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        const TCidadePorNome r = cadastro::CidadePorNome(QString::fromUtf8(c.digitado));
        EXPECT_EQ(int(r.resultado), int(c.resultado));
        EXPECT_EQ(r.cidade.id, c.id);
    }
    const TCidadePorNome sg = cadastro::CidadePorNome(QStringLiteral("sao goncalo"));
    EXPECT_EQ(sg.cidade.rotulo(), QStringLiteral("São Gonçalo - RJ"));
    EXPECT_EQ(sg.cidade.ibge, QStringLiteral("3304904"));
}

TEST_F(Enderecos, ListaDoQueFoiDigitado)
{
    const auto rotulos = [](const char* termo) {
        QStringList r;
        for (const cadastro::TCidadeEncontrada& c : cadastro::ProcurarCidades(QString::fromUtf8(termo)))
            r << c.rotulo();
        return r;
    };
    // The names that begin with the text before those that only hold it, each by name and state.
    EXPECT_EQ(rotulos("sao"), (QStringList{QStringLiteral("São Gonçalo - RJ"), QStringLiteral("SAO PAULO - SP")}));
    EXPECT_EQ(rotulos("gonc"), QStringList{QStringLiteral("São Gonçalo - RJ")});
    EXPECT_EQ(rotulos("BOM JE"), (QStringList{QStringLiteral("Bom Jesus - MG"), QStringLiteral("Bom Jesus - RJ")}));
    EXPECT_EQ(rotulos("o"), QStringList());
    // The typed text is a text, never a pattern.
    EXPECT_EQ(rotulos("%o%"), QStringList());
    EXPECT_EQ(rotulos("s_o"), QStringList());
    EXPECT_EQ(cadastro::ProcurarCidades(QStringLiteral("bo"), 1).size(), 1);
}

TEST_F(Enderecos, CEPPelosDigitosEOsQueNaoSeGuardam)
{
    EXPECT_EQ(cadastro::FormatarCEP(QStringLiteral(" 30110000 ")), QStringLiteral("30110-000"));
    EXPECT_EQ(cadastro::FormatarCEP(QStringLiteral("3011-00")), QStringLiteral("3011-00"));
    for (const char* cep : {"30110-000", "30110000", "30.110-000", " 30110 000 "}) {
        const cadastro::TEnderecoCEP e = cadastro::BuscarCEP(QString::fromLatin1(cep));
        EXPECT_TRUE(e.achado) << cep;
        EXPECT_EQ(e.logradouro, QStringLiteral("AVENIDA AFONSO PENA")) << cep;
        EXPECT_EQ(e.uf, QStringLiteral("MG")) << cep;
    }
    EXPECT_FALSE(cadastro::BuscarCEP(QStringLiteral("30110")).achado);

    plat::Conexao& c = banco->conexao();
    const struct {
        const char* descricao;
        cadastro::TNovoCEP novo;
    } recusados[] = {
        {"already there, typed without its hyphen", {QStringLiteral("30110000"), QStringLiteral("OUTRA RUA"), {}, 100}},
        {"seven digits", {QStringLiteral("0100100"), QStringLiteral("RUA A"), {}, 200}},
        {"no street", {QStringLiteral("01001-000"), QStringLiteral("  "), QStringLiteral("SE"), 200}},
        {"no city", {QStringLiteral("01001-000"), QStringLiteral("RUA A"), QStringLiteral("SE"), 0}},
    };
    for (const auto& r : recusados) {
        plat::Transacao t(&c);
        EXPECT_FALSE(cadastro::GuardarCEP(c, r.novo)) << r.descricao;
        t.confirmar();
    }
    EXPECT_EQ(valor(QStringLiteral("select string_agg(cep_002 || ' ' || cep_004, ', ') from ceps")),
              QStringLiteral("30110-000 AVENIDA AFONSO PENA"));
    // Outside the transaction of the save it belongs to, the key is not drawn.
    EXPECT_THROW(cadastro::GuardarCEP(c, {QStringLiteral("01001-000"), QStringLiteral("RUA A"), {}, 200}), plat::Erro);
}

// Terminals saving addresses at once, the same new code typed in each one's own way and a code of
// its own each: every code is kept once, under keys of its own.
TEST_F(Enderecos, NovoCEPGuardadoUmaVezEntreTerminais)
{
    const QStringList formas = {QStringLiteral("01001-000"), QStringLiteral("01001000"), QStringLiteral("01.001-000"),
                                QStringLiteral(" 01001 000")};
    std::atomic<int> guardados{0};
    const int erros = testsupport::EmTerminais(*banco, int(formas.size()), QStringLiteral("terminal"),
                                               [&](int n, plat::Conexao& c, testsupport::Largada& largada) {
                                                   largada.arrive_and_wait();
                                                   for (const QString& cep : {formas.at(n), QStringLiteral("0200%1-000").arg(n)}) {
                                                       plat::Transacao t(&c);
                                                       if (cadastro::GuardarCEP(c, {cep, QStringLiteral("PRAÇA DA SÉ %1").arg(n),
                                                                                    QStringLiteral("SÉ"), 200}))
                                                           ++guardados;
                                                       t.confirmar();
                                                   }
                                               });
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(guardados.load(), 1 + int(formas.size()));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from ceps where cep_002 = '01001-000'")), QStringLiteral("1"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) || '/' || count(distinct cep_001) || '/' || count(distinct cep_002) "
                                   "from ceps")),
              QStringLiteral("6/6/6"));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from ceps where cep_002 !~ '^[0-9]{5}-[0-9]{3}$'")), QStringLiteral("0"));
}

}  // namespace
