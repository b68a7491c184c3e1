// The ESC/ECF driver's maker rules: which maker a register name means, the line feeds of texts, the
// tags and the escapes of a block in each maker's dialect, and the answer memory's file (its name,
// whether it still belongs to the printer, and how it is written).
#include "CaminhosTeste.h"
#include "DonoECFTeste.h"
#include "RegistroFalsaTeste.h"

#include <PastaPrograma.h>
#include <VOZaDevice.h>
#include <VOZaECFBematech.h>
#include <VOZaECFDaruma.h>
#include <VOZaECFEpson.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFEscECFMarca.h>
#include <VOZaECFTipos.h>
#include <VOZaInformacoes.h>

#include <Abortar.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace tst_escecf_marca {

using D = plat::Decimal;

// Turns bytes outside printable ASCII into their hexadecimal value in angle brackets, so a failed
// comparison shows where a CR, LF, ESC or NUL stands: "A\r\nB" prints as A<d><a>B.
QByteArray legivel(const QByteArray& b)
{
    QByteArray r;
    for (const char c : b) {
        // The casts keep a byte from 0x80 up positive where char is signed; without them 0xC7
        // would reach number() as a negative value and not print as <c7>.
        if (uchar(c) < 32 || uchar(c) > 126)
            r += "<" + QByteArray::number(uchar(c), 16) + ">";
        else
            r += c;
    }
    return r;
}

// Case does not matter and other words may stand before or after the maker's name: "Seiko Epson"
// is an Epson. A mere part of it ("BEMA") or an empty name belongs to no maker.
TEST(EscECFMarca, OMaiusculoDoNomeDizAMarca)
{
    const struct {
        const char* nome;
        bool bematech, daruma, epson;
    } casos[] = {
        {"BEMATECH", true, false, false},     {"Bematech", true, false, false},
        {"bEmAtEcH MP-4000", true, false, false}, {"DARUMA AUTOMACAO", false, true, false},
        {"daruma", false, true, false},       {"EPSON", false, false, true},
        {"Seiko Epson", false, false, true},  {"ELGIN", false, false, false},
        {"BEMA", false, false, false},        {"", false, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString nome = QString::fromUtf8(c.nome);
        // All three questions are put to the same name, so a name that matched two makers would
        // fail here too.
        EXPECT_EQ(MarcaEscECFBematech(nome), c.bematech);
        EXPECT_EQ(MarcaEscECFDaruma(nome), c.daruma);
        EXPECT_EQ(MarcaEscECFEpson(nome), c.epson);
    }
}

// Where a maker gets CR LF, each LF gains its own CR and what stands before it is not looked at,
// so "A\r\nB" ends up with two CRs. ESC before an LF protects it from this: the Bematech text
// loses the ESC and keeps a bare LF, while the other makers' texts keep both bytes. Daruma texts
// pass unchanged on either port, and an unknown maker such as ELGIN gets CR LF on a serial line.
TEST(EscECFMarca, QuebrasDeLinhaConformeAMarcaEAPorta)
{
    const struct {
        const char* marca;
        bool biblioteca;
        QByteArray texto, esperado;
    } casos[] = {
        // Two lines of a closing observation.
        {"BEMATECH", false, "OBS 1\nOBS 2", "OBS 1\r\nOBS 2"},
        {"BEMATECH", false, "OBS 1\x1B\nOBS 2", "OBS 1\nOBS 2"},
        {"BEMATECH", false, "\nA\n\nB", "\r\nA\r\n\r\nB"},
        {"BEMATECH", false, "A\r\nB", "A\r\r\nB"},
        {"DARUMA", false, "OBS 1\nOBS 2", "OBS 1\nOBS 2"},
        {"DARUMA", true, "OBS 1\x1B\nOBS 2", "OBS 1\x1B\nOBS 2"},
        // An Epson on a serial line does its own; through the library it gets CR LF.
        {"EPSON", false, "OBS 1\nOBS 2", "OBS 1\nOBS 2"},
        {"EPSON", true, "OBS 1\nOBS 2", "OBS 1\r\nOBS 2"},
        {"EPSON", true, "OBS 1\x1B\nOBS 2", "OBS 1\x1B\nOBS 2"},
        {"ELGIN", false, "OBS 1\nOBS 2", "OBS 1\r\nOBS 2"},
        {"ELGIN", false, "OBS 1\x1B\nOBS 2", "OBS 1\x1B\nOBS 2"},
        {"", false, "", ""},
    };
    for (const auto& c : casos) {
        // Several rows share maker and port, so the text is part of the label that tells them
        // apart.
        SCOPED_TRACE(std::string(c.marca) + (c.biblioteca ? " library " : " serial ") + legivel(c.texto).toStdString());
        EXPECT_EQ(legivel(AjustarQuebrasLinhaEscECF(c.texto, QString::fromUtf8(c.marca), c.biblioteca)),
                  legivel(c.esperado));
    }
}

// The owner is declared before the driver because the driver takes its address on construction;
// members are destroyed in reverse order, so the owner also outlives it.
class EscECFTags : public ::testing::Test {
protected:
    // The link back to the driver can only be made once both objects exist.
    void SetUp() override { dono.driver = &ecf; }
    ecfteste::DonoECFTeste dono;
    TVOZaECFEscECF ecf{&dono};
};

// The expected bytes come from the makers' own routines, so this checks the choice of routine by
// name and not the escape codes themselves. A change of a maker's codes does not break it.
TEST_F(EscECFTags, CadaMarcaTraduzComAsRotinasDoSeuFabricante)
{
    for (const QByteArray& tag : {QByteArray("<n>"), QByteArray("<e>"), QByteArray("</ce>")}) {
        SCOPED_TRACE(tag.toStdString());
        EXPECT_EQ(TraduzirTagEscECF(QStringLiteral("Bematech"), tag, &ecf), TraduzirTagBematech(tag));
        EXPECT_EQ(TraduzirTagEscECF(QStringLiteral("EPSON"), tag, &ecf), TraduzirTagEpson(tag, &ecf));
        EXPECT_EQ(TraduzirTagEscECF(QStringLiteral("DARUMA"), tag, &ecf), TraduzirTagDaruma(tag));
        // A maker without a dialect yields no bytes, so the tag vanishes from the text. A null and
        // an empty QByteArray compare equal, so either passes.
        EXPECT_EQ(TraduzirTagEscECF(QStringLiteral("ELGIN"), tag, &ecf), QByteArray());
    }
}

TEST_F(EscECFTags, OBlocoEscapaNULELFMenosNaDaruma)
{
    // A tag no maker knows gives the content back, so the escapes alone show.
    const QByteArray conteudo("A\rB\nC\0D", 7);
    // The lengths are given because a NUL would end a plain literal. Epson puts an ESC before the
    // CR, the LF and the NUL, so 7 bytes grow to 10; the other two leave the CR alone and come to
    // 9.
    const struct {
        const char* marca;
        QByteArray esperado;
    } casos[] = {
        {"EPSON", QByteArray("A\x1B\rB\x1B\nC\x1B\0D", 10)},
        {"BEMATECH", QByteArray("A\rB\x1B\nC\x1B\0D", 9)},
        {"ELGIN", QByteArray("A\rB\x1B\nC\x1B\0D", 9)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca);
        const QByteArray r = TraduzirTagBlocoEscECF(QString::fromUtf8(c.marca), "<xyz>", conteudo, &ecf);
        EXPECT_EQ(legivel(r), legivel(c.esperado));
    }
    // The Epson bar code ends in a NUL for these printers; it travels escaped.
    const QByteArray barras = TraduzirTagBlocoEscECF(QStringLiteral("EPSON"), "<ean13>", "789123456789", &ecf);
    // Only the tail is checked, since the rest belongs to the Epson routine. The length of 2 keeps
    // the NUL in the expected ending.
    EXPECT_TRUE(barras.endsWith(QByteArray("\x1B\0", 2))) << legivel(barras).toStdString();
    // The Daruma block is the Daruma routine's, untouched.
    for (const QByteArray& tag : {QByteArray("<xyz>"), QByteArray("<ean13>")})
        EXPECT_EQ(TraduzirTagBlocoEscECF(QStringLiteral("DARUMA"), tag, conteudo, &ecf),
                  TraduzirTagBlocoDaruma(tag, conteudo, &ecf));
}

// Without a chosen name the file goes to the given folder, with a slash added if it lacks one, and
// carries three digits of the ECF number: " 12 " is trimmed and padded to 012, "1234" keeps its
// first three as 123, and an empty number gives 000. A chosen name is used as it stands, and
// folder and number are then ignored.
TEST(EscECFMemoria, NomeDoArquivo)
{
    const struct {
        const char *escolhido, *pasta, *numECF, *esperado;
    } casos[] = {
        {"", "/opt/pdv/", "1", "/opt/pdv/VOZaECFEscECF001.txt"},
        {"", "/opt/pdv", "1234", "/opt/pdv/VOZaECFEscECF123.txt"},
        {"", "/opt/pdv/", " 12 ", "/opt/pdv/VOZaECFEscECF012.txt"},
        {"", "/opt/pdv/", "", "/opt/pdv/VOZaECFEscECF000.txt"},
        {"/tmp/memoria.txt", "/opt/pdv/", "1", "/tmp/memoria.txt"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numECF);
        EXPECT_EQ(ArqMemoriaEscECF(QString::fromUtf8(c.escolhido), QString::fromUtf8(c.pasta),
                                   QString::fromUtf8(c.numECF)),
                  QString::fromUtf8(c.esperado));
    }
}

// The entry holds cents and the printer gives a decimal amount, so "150000" matches 1500.00 and a
// single cent of difference discards the memory. A missing entry or an unreadable printer never
// counts as a match; text that is not a number is taken as 0 and so matches a printer at zero.
TEST(EscECFMemoria, SoValeEnquantoAVendaBrutaDoECFForAMesma)
{
    const struct {
        const char* caso;
        const char* vendaBruta;  // nullptr: no entry
        std::optional<D> doECF;
        bool valida;
    } casos[] = {
        {"same gross sales", "150000", D::deTexto(u"1500.00"), true},
        {"one cent more on the printer", "150000", D::deTexto(u"1500.01"), false},
        {"printer at zero", "150000", D(0), false},
        {"no entry", nullptr, D::deTexto(u"1500.00"), false},
        {"printer unreadable", "150000", std::nullopt, false},
        {"not a number counts as 0", "abc", D(0), true},
        {"not a number against sales", "abc", D::deTexto(u"1500.00"), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TVOZaInformacoes m;
        // Another entry is there in each case, so "no entry" means a memory that lacks only its
        // gross sales, not an empty one.
        m.AddField(QStringLiteral("COO"), QStringLiteral("000123"));
        if (c.vendaBruta)
            m.AddField(QStringLiteral("VendaBruta"), QString::fromUtf8(c.vendaBruta));
        EXPECT_EQ(MemoriaEscECFValida(m, c.doECF), c.valida);
    }
}

// The amount is rounded to whole cents, with the half going up: 1500.005 is 150000.5 cents and is
// stored as 150001.
TEST(EscECFMemoria, VendaBrutaGuardadaEmCentavos)
{
    TVOZaInformacoes m;
    GuardarVendaBrutaEscECF(m, D::deTexto(u"1500.005"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("VendaBruta"))->AsString(), QStringLiteral("150001"));
    GuardarVendaBrutaEscECF(m, D(0));
    // The second call must replace the entry. A duplicate would leave the old amount beside the
    // new one, and a lookup by name could then find the wrong one.
    ASSERT_EQ(m.Count(), 1);
    EXPECT_EQ(m.FieldByName(QStringLiteral("VendaBruta"))->AsString(), QStringLiteral("0"));
    EXPECT_TRUE(MemoriaEscECFValida(m, D(0)));
}

// The same memory is written once to a new path and once over an existing file, and both must end
// with the same bytes and the same permissions.
TEST(EscECFMemoria, ArquivoSoDoDonoEInteiro)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TVOZaInformacoes m;
    m.AddField(QStringLiteral("COO"), QStringLiteral("000123"));
    m.AddField(QStringLiteral("Pagto1"), QStringLiteral("01|10,00|"));
    GuardarVendaBrutaEscECF(m, D::deTexto(u"1500.00"));
    const QString novo = pasta.filePath(QStringLiteral("novo.txt"));
    const QString antigo = pasta.filePath(QStringLiteral("antigo.txt"));
    {
        QFile f(antigo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Lixo is an entry the memory does not have, so it would show up in the result if saving
        // merged with the old contents or left part of them.
        f.write("VendaBruta=1\r\nLixo=velho\r\n");
    }
    // The old file starts out readable by everyone (0644), so finding 0600 later proves that
    // saving also narrows a file that already existed, not just one it creates.
    ASSERT_TRUE(QFile::setPermissions(antigo, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
    for (const QString& arquivo : {novo, antigo}) {
        SCOPED_TRACE(arquivo.toStdString());
        GravarArqMemoriaEscECF(m, arquivo);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(arquivo).constData(), &st), 0);
        // The mask drops the file type bits that st_mode also carries, leaving the permissions
        // alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Entries are written in the order they were added, one per line ending in CR LF.
        EXPECT_EQ(f.readAll(), QByteArray("COO=000123\r\nPagto1=01|10,00|\r\nVendaBruta=150000\r\n"));
        TVOZaInformacoes lida;
        // Reading the file back shows that the "|" and the comma in Pagto1 do no harm to the
        // entries around it and that the gross sales still match.
        lida.LoadFromFile(arquivo);
        EXPECT_TRUE(MemoriaEscECFValida(lida, D::deTexto(u"1500.00")));
    }
    // A missing folder is not created: the save fails with an error the caller can see.
    EXPECT_THROW(GravarArqMemoriaEscECF(m, pasta.filePath(QStringLiteral("falta/memoria.txt"))), plat::Erro);
}

// --- the answer memory through the driver -----------------------------------------------------------

// The gross sales and ECF number as the printer would give them; nullopt: the register cannot be read.
class EscECFMemoriaTeste : public TVOZaECFEscECF {
public:
    using TVOZaECFEscECF::TVOZaECFEscECF;
    // Empty until a test sets it, so a driver that was told nothing behaves as one whose printer
    // does not answer.
    std::optional<D> vendaBruta;
    int leituras = 0;
    QString numECF = QStringLiteral("1");
    D GetVendaBruta() override
    {
        // Counted before the throw, so failed readings count as well.
        ++leituras;
        if (!vendaBruta)
            throw EVOZaECFSemResposta(QStringLiteral("sem resposta"));
        return *vendaBruta;
    }
    QString GetNumECF() override { return numECF; }
};

// Declaration order matters: the driver needs its owner, and the temporary folder is removed last,
// after the driver that may hold a path inside it.
struct BancadaMemoria {
    QTemporaryDir pasta;
    ecfteste::DonoECFTeste dono;
    EscECFMemoriaTeste ecf{&dono};
    BancadaMemoria()
    {
        dono.driver = &ecf;
        // The program's folder is global state and the default memory file is placed there.
        // Pointing it at the temporary folder keeps the tests out of the real one, and the
        // destructor puts it back.
        plat::DefinirPastaPrograma(pasta.path());
    }
    ~BancadaMemoria() { plat::DefinirPastaPrograma(QString()); }
    // The 001 comes from the driver's numECF of "1"; a test that changes that number would need
    // another path.
    QString arquivo() const { return pasta.filePath(QStringLiteral("VOZaECFEscECF001.txt")); }
    void gravar(const QByteArray& conteudo) const
    {
        QFile f(arquivo());
        // ASSERT needs a function returning void, and on failure it leaves only this function, not
        // the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    }
};

// Loading must not fail the activation when the printer cannot be read or the file is missing; the
// answers are then simply left empty.
TEST(EscECFMemoria, CarregadaNaAtivacaoSoSeAVendaBrutaConfere)
{
    const struct {
        const char* caso;
        QByteArray arquivo;  // empty: no file
        std::optional<D> doECF;
        int entradas;
    } casos[] = {
        {"same gross sales", "COO=000123\r\nVendaBruta=150000\r\n", D::deTexto(u"1500.00"), 2},
        {"a sale since", "COO=000123\r\nVendaBruta=150000\r\n", D::deTexto(u"1500.10"), 0},
        {"no gross sales entry", "COO=000123\r\n", D::deTexto(u"1500.00"), 0},
        {"printer unreadable", "COO=000123\r\nVendaBruta=150000\r\n", std::nullopt, 0},
        {"no file", "", D::deTexto(u"1500.00"), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        BancadaMemoria b;
        if (!c.arquivo.isEmpty())
            b.gravar(c.arquivo);
        b.ecf.vendaBruta = c.doECF;
        // An entry from before the load. It must be gone in every case, so a rejected file leaves
        // an empty memory and not the previous one: 0 entries, or the file's 2.
        b.ecf.RespostasComando()->AddField(QStringLiteral("Antiga"), QStringLiteral("x"));
        b.ecf.CarregarArqMemoria();
        // The path is settled even when nothing is loaded, since the next save needs it.
        EXPECT_EQ(b.ecf.ArqMemoria(), b.arquivo());
        EXPECT_EQ(b.ecf.RespostasComando()->Count(), c.entradas);
    }
}

TEST(EscECFMemoria, ArquivoIlegivelFalhaAAtivacao)
{
    BancadaMemoria b;
    // A folder in the file's place exists but cannot be read as a file, even by root, whom
    // permission bits would not stop. Unlike a missing file, this is an error.
    ASSERT_TRUE(QDir().mkpath(b.arquivo()));
    EXPECT_THROW(b.ecf.CarregarArqMemoria(), plat::Erro);
}

TEST(EscECFMemoria, SalvaComAVendaBrutaDoECF)
{
    BancadaMemoria b;
    b.ecf.SetNomeArqMemoria(b.pasta.filePath(QStringLiteral("escolhido.txt")));
    b.ecf.vendaBruta = D::deTexto(u"1500.00");
    // Loading comes first because it settles the path. The chosen file does not exist yet, so the
    // memory starts empty.
    b.ecf.CarregarArqMemoria();
    ASSERT_EQ(b.ecf.ArqMemoria(), b.pasta.filePath(QStringLiteral("escolhido.txt")));
    TVOZaInformacoes& m = *b.ecf.RespostasComando();
    m.AddField(QStringLiteral("COO"), QStringLiteral("000124"));
    // Cleared so that readings made while loading are not counted with those of the saves.
    b.ecf.leituras = 0;
    // There is no gross sales entry yet, so even a save that is not forced has to read the printer
    // once.
    b.ecf.SalvarArqMemoria(false);
    EXPECT_EQ(b.ecf.leituras, 1);
    // With the entry there only a forced save reads the printer again; a failed read keeps it.
    b.ecf.vendaBruta = D::deTexto(u"1512.34");
    b.ecf.SalvarArqMemoria(false);
    EXPECT_EQ(b.ecf.leituras, 1);
    EXPECT_EQ(m.FieldByName(QStringLiteral("VendaBruta"))->AsString(), QStringLiteral("150000"));
    b.ecf.SalvarArqMemoria(true);
    EXPECT_EQ(m.FieldByName(QStringLiteral("VendaBruta"))->AsString(), QStringLiteral("151234"));
    b.ecf.vendaBruta = std::nullopt;
    EXPECT_NO_THROW(b.ecf.SalvarArqMemoria(true));
    QFile f(b.ecf.ArqMemoria());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("COO=000124\r\nVendaBruta=151234\r\n"));
    // After a restart with no sale since, the same memory comes back.
    EscECFMemoriaTeste outro{&b.dono};
    outro.SetNomeArqMemoria(b.ecf.NomeArqMemoria());
    outro.vendaBruta = D::deTexto(u"1512.34");
    outro.CarregarArqMemoria();
    EXPECT_EQ(outro.RespostasComando()->FieldByName(QStringLiteral("COO"))->AsString(), QStringLiteral("000124"));
}

// --- the exports delegated to the maker's driver -----------------------------------------------------

// The driver with its maker set as activation would set it, and an activation and deactivation that
// only note the device's settings at each (the export's own happen between the two).
class EscECFMarcado : public TVOZaECFEscECF {
public:
    using TVOZaECFEscECF::fpAtivo;
    using TVOZaECFEscECF::fsMarcaECF;
    using TVOZaECFEscECF::TVOZaECFEscECF;

    QStringList eventos;
    // How many of the next activations fail: with 1, the first throws and the following one works.
    int falhasAtivar = 0;
    void Ativar() override
    {
        // Noted before the possible throw, so a failed activation leaves its event too, with the
        // settings it was tried with.
        eventos << QStringLiteral("Ativar ") + fpDevice->Porta() + QLatin1Char(' ') + fpDevice->ParamsString();
        if (falhasAtivar-- > 0)
            throw EVOZaECFSemResposta(QStringLiteral("sem impressora"));
        fpAtivo = true;
    }
    void Desativar() override
    {
        // Port and speed are read at the moment of the call, which shows whether the export had
        // already changed the device when it closed the driver.
        eventos << QStringLiteral("Desativar ") + fpDevice->Porta() + QLatin1Char(' ') + QString::number(fpDevice->Baud());
        fpAtivo = false;
    }
};

// Sets up a program folder with a fake Epson library under the file name the export looks for, and
// a driver already active on COM1. The owner comes before the driver, which keeps its address.
struct BancadaExportacao {
    QTemporaryDir pasta;
    ecfteste::DonoECFTeste dono{QStringLiteral("COM1")};
    EscECFMarcado ecf{&dono};
    QString paramsAntes;

    explicit BancadaExportacao(const char* marca)
    {
        dono.driver = &ecf;
        plat::DefinirPastaPrograma(pasta.path());
        QDir().mkpath(caminho("bib"));
        const QString bib = caminho("bib/InterfaceEpson.so");
        // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor cannot
        // use it.
        EXPECT_TRUE(QFile::copy(CaminhoDefinido("KESTRUNOVA_EPSON_FALSA"), bib));
        ::chmod(QFile::encodeName(bib).constData(), 0755);
        ecf.SetPathDLL(caminho("bib"));
        // The fake library learns from the environment where to write down its calls.
        qputenv("KESTRUNOVA_EPSON_REGISTRO", QFile::encodeName(caminho("registro.txt")));
        ecf.OnGravarLog = [](const QString&, bool& tratado) { tratado = true; };
        ecf.fsMarcaECF = QString::fromUtf8(marca);
        // Set by hand instead of calling Ativar, so the list of events starts empty and holds only
        // what the export causes.
        ecf.fpAtivo = true;
        // What the user configured for this printer.
        dono.device()->SetBaud(9600);
        dono.device()->SetHandShake(hsNenhum);
        // Taken after the configuration above, as the reference for what must be restored. The
        // 9600 differs from the 115200 seen during an export, so a speed left behind would show.
        paramsAntes = dono.device()->ParamsString();
    }
    // Folder and environment belong to the whole process. The last variable is set only by the
    // test that forces a failure, and clearing it here keeps that failure out of the next bench.
    ~BancadaExportacao()
    {
        plat::DefinirPastaPrograma(QString());
        qunsetenv("KESTRUNOVA_EPSON_REGISTRO");
        qunsetenv("KESTRUNOVA_EPSON_EPSON_Obter_Dados_MF_MFD");
    }
    QString caminho(const char* nome) const { return pasta.path() + QLatin1Char('/') + QString::fromUtf8(nome); }
    QByteArray arquivo(const char* nome) const { return QFile::encodeName(caminho(nome)); }
};

// Gives the message of a driver error, or an empty text when nothing was thrown. Exceptions of
// other types pass through and fail the test.
QString erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVOZaECFErro& e) {
        return e.mensagem();
    }
    return QString();
}

const QDateTime dia1(QDate(2026, 12, 1), QTime(10, 0));
const QDateTime dia15(QDate(2026, 12, 15), QTime(18, 30));

// The order shows in the two events: the device is already on USB at 115200 when this driver
// closes, and already has the user's settings again when it reopens.
TEST(EscECFExportacao, EpsonPelaBibliotecaNaUSBEDepoisDeVoltaNaCOM1)
{
    BancadaExportacao b("EPSON");
    b.ecf.EspelhoMFD_DLL(dia1, dia15, b.arquivo("ESPELHO.TXT"), {docTodos});
    const QList<QStringList> chamadas = ecfteste::LerRegistroFalsa(b.caminho("registro.txt"));
    QStringList nomes;
    // The first field of each recorded call is the function's name.
    for (const QStringList& c : chamadas)
        nomes << c.value(0);
    EXPECT_TRUE(nomes.contains(QStringLiteral("EPSON_Obter_Dados_MF_MFD"))) << nomes.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(b.ecf.eventos, (QStringList{QStringLiteral("Desativar USB 115200"),
                                          QStringLiteral("Ativar COM1 ") + b.paramsAntes}));
    EXPECT_TRUE(b.ecf.Ativo());
    EXPECT_EQ(b.dono.device()->Porta(), QStringLiteral("COM1"));
    EXPECT_EQ(b.dono.device()->ParamsString(), b.paramsAntes);
}

TEST(EscECFExportacao, CadaMarcaDevolveAPortaTambemQuandoFalha)
{
    const struct {
        const char* marca;
        const char* durante;  // the device when this driver lends it
        const char* erro;     // in the maker driver's error
    } casos[] = {
        {"EPSON", "Desativar USB 115200", "Erro ao executar EPSON_Obter_Dados_MF_MFD."},
        {"DARUMA", "Desativar COM1 115200", " de: DarumaFrameWork.dll"},
        {"BEMATECH", "Desativar COM1", " de: Bemafi32.dll"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca);
        BancadaExportacao b(c.marca);
        // Makes the fake Epson function return -1. It is set inside the loop, after the bench is
        // built, because each bench clears it when it ends.
        qputenv("KESTRUNOVA_EPSON_EPSON_Obter_Dados_MF_MFD", "-1");
        // The Bematech and Daruma libraries are not in the folder: their export fails too.
        const QString erro = erroDe([&] { b.ecf.ArquivoMFD_DLL(dia1, dia15, b.arquivo("ATO.TXT"), {}, finMFD); });
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.erro))) << erro.toStdString();
        // ASSERT, since the two events are accessed by index right below.
        ASSERT_EQ(b.ecf.eventos.size(), 2) << b.ecf.eventos.join(QLatin1Char('|')).toStdString();
        // Only the beginning is compared: the Bematech row leaves the speed open.
        EXPECT_TRUE(b.ecf.eventos[0].startsWith(QString::fromUtf8(c.durante))) << b.ecf.eventos[0].toStdString();
        EXPECT_EQ(b.ecf.eventos[1], QStringLiteral("Ativar COM1 ") + b.paramsAntes);
        EXPECT_TRUE(b.ecf.Ativo());
        EXPECT_EQ(b.dono.device()->ParamsString(), b.paramsAntes);
    }
}

// The activation that follows the export throws, and its message is the one the caller gets. The
// device must have its port and settings back by then, so that a later attempt starts from the
// user's configuration.
TEST(EscECFExportacao, UmaReativacaoQueFalhaEOErroQueSeOuve)
{
    BancadaExportacao b("EPSON");
    b.ecf.falhasAtivar = 1;
    EXPECT_EQ(erroDe([&] { b.ecf.ArquivoMF_Binario_DLL(b.arquivo("MF.BIN")); }), QStringLiteral("sem impressora"));
    EXPECT_EQ(b.dono.device()->Porta(), QStringLiteral("COM1"));
    EXPECT_EQ(b.dono.device()->ParamsString(), b.paramsAntes);
}

// A maker without an export is refused before anything is touched: the driver is not closed, the
// library is not called and the device keeps its settings.
TEST(EscECFExportacao, OutraMarcaNaoTemExportacao)
{
    BancadaExportacao b("ELGIN");
    const QString erro = erroDe([&] { b.ecf.EspelhoMFD_DLL(1, 2, b.arquivo("E.TXT"), {docTodos}); });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Procedure: EspelhoMFD_DLL"))) << erro.toStdString();
    EXPECT_TRUE(b.ecf.eventos.isEmpty());
    EXPECT_TRUE(ecfteste::LerRegistroFalsa(b.caminho("registro.txt")).isEmpty());
    EXPECT_EQ(b.dono.device()->ParamsString(), b.paramsAntes);
}

}  // namespace tst_escecf_marca
