// The ten file-exchange payment managers: the clients a new component holds, in their order, with
// their names, files and programs, mapped to folders by the drive-letter setting; Auttar's program.
#include "FixtureTEF.h"

#include <VOZaTEFDTXT.h>

namespace {

using namespace tef_teste;
using Gerenciadores = FixtureTEF;

// One manager's expected values. A null exe means that the program's path depends on the
// environment and is not compared in the table test.
struct Padrao {
    TVOZaTEFDTipo tipo;
    const char* nome;
    const char* req;
    const char* resp;
    const char* sts;
    const char* tmp;
    const char* exe;
};

TEST_F(Gerenciadores, PadroesDosDezGerenciadoresDeArquivo)
{
    using T = TVOZaTEFDTipo;
    // The strings are compared exactly, letter case included: HiperTEF's temporary file starts
    // with a lower-case "c:", GoodCard keeps its four files directly in its folder, and ConvCard's
    // program lies in another folder than its files.
    const Padrao padroes[] = {
        {T::gpTefDial, "TEF_DIAL", "C:\\TEF_DIAL\\req\\intpos.001", "C:\\TEF_DIAL\\resp\\intpos.001",
         "C:\\TEF_DIAL\\resp\\intpos.sts", "C:\\TEF_DIAL\\req\\intpos.tmp", "C:\\TEF_DIAL\\tef_dial.exe"},
        {T::gpTefDisc, "TEF_Disc", "C:\\TEF_Disc\\req\\intpos.001", "C:\\TEF_Disc\\resp\\intpos.001",
         "C:\\TEF_Disc\\resp\\intpos.sts", "C:\\TEF_Disc\\req\\intpos.tmp", "C:\\TEF_Disc\\tef_Disc.exe"},
        {T::gpHiperTef, "HiperTEF", "C:\\HiperTEF\\req\\IntPos.001", "C:\\HiperTEF\\resp\\IntPos.001",
         "C:\\HiperTEF\\resp\\IntPos.sts", "c:\\HiperTEF\\req\\IntPos.tmp", "C:\\HiperTEF\\HiperTEF.exe"},
        {T::gpTefGpu, "TEF_GPU", "C:\\TEF_GPU\\req\\intpos.001", "C:\\TEF_GPU\\resp\\intpos.001",
         "C:\\TEF_GPU\\resp\\intpos.sts", "C:\\TEF_GPU\\req\\intpos.tmp", "C:\\TEF_GPU\\GPU.exe"},
        {T::gpTefAuttar, "TEFAuttar", "C:\\Auttar_TefIP\\req\\intpos.001", "C:\\Auttar_TefIP\\resp\\intpos.001",
         "C:\\Auttar_TefIP\\resp\\intpos.sts", "C:\\Auttar_TefIP\\req\\intpos.tmp", nullptr},
        {T::gpGoodCard, "GoodCard", "C:\\good\\getreq.dat", "C:\\good\\getresp.dat", "C:\\good\\getstat.dat",
         "C:\\good\\gettemp.dat", "C:\\good\\GETGoodMed.exe"},
        {T::gpFoxWin, "FwTEF", "C:\\FwTEF\\req\\intpos.001", "C:\\FwTEF\\rsp\\intpos.001", "C:\\FwTEF\\rsp\\intpos.sts",
         "C:\\FwTEF\\req\\intpos.tmp", "C:\\FwTEF\\bin\\FwTEF.exe"},
        {T::gpPetrocard, "PetroCard", "C:\\CardTech\\req\\intpos.001", "C:\\CardTech\\resp\\intpos.001",
         "C:\\CardTech\\resp\\intpos.sts", "C:\\CardTech\\req\\intpos.tmp", "C:\\CardTech\\sac.exe"},
        {T::gpCrediShop, "CrediShop", "C:\\tef_cshp\\req\\intpos.001", "C:\\tef_cshp\\resp\\intpos.001",
         "C:\\tef_cshp\\resp\\intpos.sts", "C:\\tef_cshp\\req\\intpos.tmp", "C:\\tef_cshp\\vpos_tef.exe"},
        {T::gpConvCard, "ConvCard", "C:\\ger_convenio\\tx\\crtsol.001", "C:\\ger_convenio\\rx\\crtsol.001",
         "C:\\ger_convenio\\rx\\crtsol.ok", "C:\\ger_convenio\\tx\\crtsol.tmp", "C:\\ger_convcard\\convcard.exe"},
    };
    // Nothing is set on the component before the loop, so each value compared is one that a new
    // component starts with.
    TVOZaTEFD t;
    for (const Padrao& p : padroes) {
        SCOPED_TRACE(p.nome);
        // The cast gives null when the client is not a file-exchange one; the assertion then ends
        // the test before the pointer is used.
        auto* c = qobject_cast<TVOZaTEFDClassTXT*>(t.Cliente(p.tipo));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Name(), QString::fromUtf8(p.nome));
        EXPECT_EQ(c->ArqReq(), QString::fromUtf8(p.req));
        EXPECT_EQ(c->ArqResp(), QString::fromUtf8(p.resp));
        EXPECT_EQ(c->ArqSTS(), QString::fromUtf8(p.sts));
        EXPECT_EQ(c->ArqTemp(), QString::fromUtf8(p.tmp));
        // Auttar's program is covered by the next test, which supplies the environment itself.
        if (p.exe) {
            EXPECT_EQ(c->GPExeName(), QString::fromUtf8(p.exe));
        }
        EXPECT_TRUE(c->AutoAtivarGP());
        EXPECT_EQ(c->NumVias(), 2);
        EXPECT_EQ(c->EsperaSTS(), 7);
        EXPECT_FALSE(c->Habilitado());
        EXPECT_FALSE(c->LogDebug());
        EXPECT_TRUE(c->ArqLOG().isEmpty());
        // Drive letters are folders of the terminal (by default below the program folder).
        QString resto = QString::fromUtf8(p.tmp).mid(3);
        // With the three characters of the drive cut off and the slashes turned,
        // "C:\TEF_DIAL\req\intpos.tmp" becomes "TEF_DIAL/req/intpos.tmp", to be joined to the
        // folder of drive C.
        resto.replace(QLatin1Char('\\'), QLatin1Char('/'));
        EXPECT_EQ(VOZaTEFDCaminhoLocal(c->ArqTemp()), local(QStringLiteral("unidades/C/")) + resto);
    }
    // The stored path has a lower-case drive letter, yet it maps to the folder "C": on a
    // case-sensitive file system a folder "c" would be a different one.
    EXPECT_EQ(VOZaTEFDCaminhoLocal(t.TEFHiper()->ArqTemp()), local(QStringLiteral("unidades/C/HiperTEF/req/IntPos.tmp")));
    // The setter trims the blanks and keeps the Windows form. Paths stay in that form in the
    // client and become local ones just when passed through VOZaTEFDCaminhoLocal.
    t.TEFHiper()->SetArqReq(QStringLiteral("  D:\\HiperTEF\\req\\IntPos.001 "));
    EXPECT_EQ(t.TEFHiper()->ArqReq(), QStringLiteral("D:\\HiperTEF\\req\\IntPos.001"));

    // The sixteen clients in their order; TEF_DIAL current.
    QList<T> ordem;
    for (TVOZaTEFDClass* c : t.Clientes())
        ordem << c->Tipo();
    // Order matters here, not just presence. The list differs from the table above: Auttar comes
    // second, and six clients that are not in the table stand between or after the file-exchange
    // ones.
    EXPECT_EQ(ordem, QList<T>({T::gpTefDial, T::gpTefAuttar, T::gpTefDisc, T::gpHiperTef, T::gpCliSiTef, T::gpVeSPague,
                               T::gpTefGpu, T::gpBanese, T::gpGoodCard, T::gpFoxWin, T::gpCliDTEF, T::gpPetrocard,
                               T::gpCrediShop, T::gpTicketCar, T::gpConvCard, T::gpCappta}));
    EXPECT_EQ(t.GPAtual(), T::gpTefDial);
    EXPECT_EQ(t.TEF(), t.TEFDial());
    EXPECT_EQ(t.ArqReq(), QStringLiteral("C:\\TEF_DIAL\\req\\intpos.001"));
    // Cappta has no request file or program, and the component's own getters then return empty
    // strings instead of failing. Callers must be ready for an empty path after the current
    // manager changes.
    t.SetGPAtual(T::gpCappta);
    EXPECT_EQ(t.TEF()->Name(), QStringLiteral("Cappta"));
    EXPECT_TRUE(t.ArqReq().isEmpty());
    EXPECT_TRUE(t.GPExeName().isEmpty());
}

TEST_F(Gerenciadores, ProgramaDoAuttarPelasVariaveisDeAmbiente)
{
    struct Caso {
        const char* x86;
        const char* pf;
        const char* programa;
    };
    // ProgramFiles(x86) is tried first, then ProgramFiles, then a fixed folder. A value of blanks
    // counts as absent, so "   " falls through to "D:\Apps", and blanks around a usable value are
    // trimmed before the rest of the path is added.
    const Caso casos[] = {
        {"C:\\Arquivos (x86)", "C:\\Arquivos", "C:\\Arquivos (x86)\\Auttar\\IntegradorTEF-IP.exe"},
        {"   ", "D:\\Apps", "D:\\Apps\\Auttar\\IntegradorTEF-IP.exe"},
        {nullptr, " E:\\Programas ", "E:\\Programas\\Auttar\\IntegradorTEF-IP.exe"},
        {nullptr, nullptr, "C:\\Program Files (x86)\\Auttar\\IntegradorTEF-IP.exe"},
        {"", "", "C:\\Program Files (x86)\\Auttar\\IntegradorTEF-IP.exe"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.programa);
        // The variables go into a separate environment object passed as an argument, so the test
        // neither reads nor changes those of its own process.
        QProcessEnvironment amb;
        // Null leaves the variable undefined, while "" defines it as empty; the last two rows show
        // that both end at the fixed folder.
        if (c.x86)
            amb.insert(QStringLiteral("ProgramFiles(x86)"), QString::fromUtf8(c.x86));
        if (c.pf)
            amb.insert(QStringLiteral("ProgramFiles"), QString::fromUtf8(c.pf));
        EXPECT_EQ(TVOZaTEFDAuttar::CaminhoPrograma(amb), QString::fromUtf8(c.programa));
    }
    // On this system the Windows folder, as a folder of the drive-letter setting.
    EXPECT_EQ(VOZaTEFDCaminhoLocal(TVOZaTEFDAuttar::CaminhoPrograma(QProcessEnvironment())),
              local(QStringLiteral("unidades/C/Program Files (x86)/Auttar/IntegradorTEF-IP.exe")));
}

}  // namespace
