// The non-fiscal emulator's core: activation in an empty folder (the legal notice, the state file
// key by key, the buffer file, the printer's reset), the notice refused or switched off, the lock
// on the state file, files the driver refuses, the state made again after the file is deleted, the
// line formatting, and the print path on a file port and on a serial POS printer (a byte collector
// at the far end of a pseudo-terminal): off line, a line that breaks in a write, a crash between
// the save and the paper, a save that fails. After every failure the state file holds what memory
// holds, and the next activation prints no line twice and loses none.
#include "ColetorBytes.h"
#include "DonoECFTeste.h"
#include "FalhaECF.h"
#include "GravadorEstadoTeste.h"
#include "PortasCOMIsoladas.h"

#include <RespondedorTeste.h>

#include <Arquivos.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaDevice.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFNaoFiscal.h>
#include <vovIni.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using ecfteste::ColetorBytes;
using ecfteste::DonoECFTeste;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;

namespace {

using D = plat::Decimal;

// Decimals are built from text, so a value such as 2.345 is exact. A binary floating-point literal
// would already be off before the rounding tests use it.
D d(const char16_t* t)
{
    return D::deTexto(t);
}

// The error expected whenever the printer does not report itself ready, at activation or between
// two lines of a document.
const QString erroPronta = QStringLiteral("Impressora: NaoFiscal não está pronta.");

// The driver with its working parts in reach of the tests.
class NucleoExposto : public TVOZaECFNaoFiscal {
public:
    using TVOZaECFNaoFiscal::TVOZaECFNaoFiscal;
    using TVOZaECFNaoFiscal::ColunasExpandido;
    using TVOZaECFNaoFiscal::EnviaTexto;
    using TVOZaECFNaoFiscal::fsAliquotas;
    using TVOZaECFNaoFiscal::fsBuffer;
    using TVOZaECFNaoFiscal::fsFormasPagamento;
    using TVOZaECFNaoFiscal::fsGrandeTotal;
    using TVOZaECFNaoFiscal::fsItensCupom;
    using TVOZaECFNaoFiscal::fsNumCupom;
    using TVOZaECFNaoFiscal::fsNumECF;
    using TVOZaECFNaoFiscal::fsNumSerie;
    using TVOZaECFNaoFiscal::GravaArqBuffer;
    using TVOZaECFNaoFiscal::GravaArqINI;
    using TVOZaECFNaoFiscal::GuardaVariaveis;
    using TVOZaECFNaoFiscal::ImprimeBuffer;
    using TVOZaECFNaoFiscal::ImprimeLinhas;
    using TVOZaECFNaoFiscal::RestauraVariaveis;
    using TVOZaECFNaoFiscal::ZeraBuffer;

    // Reads the field as it is. GetEstado applies the day rules and may save, which would disturb
    // the tests that count saves or compare files.
    TVOZaECFEstado estado() const { return fpEstado; }
    // Sets the width without activating, for the tests of the line arithmetic.
    void colunas(int c) { fpColunas = c; }

    // One document part in the order every document of the emulator follows: the lines into the
    // buffer and its file, the new state saved, the lines printed; on a failure the state before.
    void documento(const QStringList& linhas)
    {
        // Empties buffer and buffer file first, so that no line of an earlier document is printed
        // with this one.
        ZeraBuffer();
        fsBuffer = linhas;
        // The copy is taken before the number and the state change. Taken later, it would bring
        // back the very values that a failure has to undo.
        GuardaVariaveis();
        fsNumCupom += 1;
        fpEstado = estVenda;
        try {
            // The buffer file is written before the state. If the program dies after the state is
            // saved, the lines that belong to it are already on disk for the next activation to
            // print.
            GravaArqBuffer();
            GravaArqINI();
            ImprimeBuffer();
        } catch (...) {
            // Brings back the number and state of before, saves them and empties the buffer, so
            // the file agrees with memory again. The error then goes on to the caller.
            RestauraVariaveis();
            throw;
        }
    }
    // The same stopped where a killed program stops: saved, not printed.
    void documentoInterrompido(const QStringList& linhas)
    {
        // No copy of the old state is taken here, because a killed program has nobody left to
        // restore it.
        ZeraBuffer();
        fsBuffer = linhas;
        fsNumCupom += 1;
        GravaArqBuffer();
        GravaArqINI();
    }
};

// A missing file and an empty one both give an empty array, so a test that needs the file to be
// there asks QFile::exists as well.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test an empty program folder, a clock that stands still and scripted answers to the
// driver's questions. Owner and driver are made by criar(), not by SetUp, because many tests build
// them several times over the same state file.
class NaoFiscalNucleo : public ::testing::Test {
protected:
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir pasta;
    testsupport::RespondedorTeste respostas;
    // The time that shows up in the serial number, 141226103000, and in the movement day of a new
    // file.
    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0))};
    ecfteste::GravadorEstadoTeste gravador;
    // Declared before the driver, which is built on a pointer to it. Members are destroyed in
    // reverse order, so the driver goes first.
    std::unique_ptr<DonoECFTeste> dono;
    std::unique_ptr<NucleoExposto> ecf;

    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // Without a name from the host the driver puts its state and buffer files in the program
        // folder, so each test gets its own.
        plat::DefinirPastaPrograma(pasta.path());
        plat::DefinirRelogio(&relogio);
    }
    void TearDown() override
    {
        // The driver goes before its owner, and both before the clock and the folder are put back,
        // since closing down may still use them.
        ecf.reset();
        dono.reset();
        // The clock installed is a member of this fixture. Left in place, it would be a dangling
        // pointer for whatever asks the time next.
        plat::DefinirRelogio(nullptr);
        plat::DefinirPastaPrograma(QString());
    }

    QString caminho(const QString& nome) const { return pasta.filePath(nome); }
    QString saida() const { return caminho(QStringLiteral("impressora.txt")); }
    QString ini() const { return caminho(QStringLiteral("VOZaECF001.INI")); }

    // A driver on the file port (or on the port given).
    NucleoExposto& criar(const QString& porta = QString())
    {
        // The old driver goes first: it still points to the owner replaced on the next line, and
        // while it lives it may hold the lock on the state file.
        ecf.reset();
        dono = std::make_unique<DonoECFTeste>(porta.isEmpty() ? saida() : porta);
        ecf = std::make_unique<NucleoExposto>(dono.get());
        // Owner and driver know each other, so the link back is set once the driver exists.
        dono->driver = ecf.get();
        return *ecf;
    }
    // Activated, the notice answered Yes when the file asks for it.
    void ativar(bool aviso = true)
    {
        // The answer is queued before the question is asked. A test whose file switches the notice
        // off passes false, so that no unused answer is left for a later question.
        if (aviso)
            respostas.responderProxima(plat::Resposta::Sim);
        ecf->Ativar();
    }
    TMemIniFile estado(const QString& arquivo = QString()) const
    {
        // Parses the file on disk, so a test sees what was really saved and not what the driver
        // holds in memory.
        TMemIniFile f;
        f.SetTextoAnsi(lerArquivo(arquivo.isEmpty() ? ini() : arquivo));
        return f;
    }
    // A state file laid down by the test: the driver's own first file with some keys changed.
    void prepararEstado(const std::function<void(TMemIniFile&)>& mudar)
    {
        // Starting from a file written by the driver keeps every key the test does not care about
        // valid. The driver is deactivated before the edit, so that it neither holds the file nor
        // saves over the change.
        criar();
        ativar();
        ecf->Desativar();
        TMemIniFile f = estado();
        mudar(f);
        // Written as bytes past the driver's own save, and closed when the function ends. The
        // caller then makes a new driver, which has to read the file.
        QFile arq(ini());
        ASSERT_TRUE(arq.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arq.write(f.TextoAnsi());
    }
};

TEST_F(NaoFiscalNucleo, PrimeiraAtivacaoNumaPastaVaziaFazOArquivoDeEstadoDeUmaImpressoraNova)
{
    criar();
    ativar();

    ASSERT_EQ(respostas.mensagens().size(), 1);
    const plat::Mensagem& aviso = respostas.mensagens().first();
    // The question can be cancelled, so there are three answers. No and Cancel are both tried in
    // the next test.
    EXPECT_TRUE(aviso.pergunta);
    EXPECT_TRUE(aviso.cancelar);
    EXPECT_EQ(aviso.icone, plat::Icone::Aviso);
    EXPECT_EQ(ecfteste::s(aviso.texto),
              "Este Emulador destina-se EXCLUSIVAMENTE para auxiliar no desenvolvimento de aplicativos para as "
              "impressoras fiscais. \r\n\r\nUsar o emulador para fins comerciais sem a devida impressão do Cupom "
              "Fiscal ou Nota Fiscal pode caracterizar crime de Sonegação Fiscal.\r\n\r\nContinua com o uso do "
              "Emulador ?");

    EXPECT_TRUE(ecf->Ativo());
    // The reset commands as they reach the printer: #27,#64 and then #15 for condensed print, the
    // same codes found in the Impressora section below.
    EXPECT_EQ(lerArquivo(saida()), QByteArray("\x1B\x40\x0F"));
    // Asked separately, because reading a file that does not exist would also give an empty array.
    ASSERT_TRUE(QFile::exists(caminho(QStringLiteral("VOZaECF001.BUF"))));
    EXPECT_EQ(lerArquivo(caminho(QStringLiteral("VOZaECF001.BUF"))), QByteArray());

    const TMemIniFile f = estado();
    const QString serie = f.ReadString(QStringLiteral("Variaveis"), QStringLiteral("NumSerie"), QString());
    // The number is pinned here. In the table below it is compared with the value just read, which
    // by itself would prove nothing.
    EXPECT_EQ(ecfteste::s(serie), "VOZA01NF141226103000 ");
    // The list gives the expected values and also the expected order of the keys, hence a vector
    // and not a map.
    const std::vector<std::pair<QString, QString>> variaveis = {
        {"Estado", "1"},       {"Aviso_Legal", "SIM"},
        {"NumECF", "001"},     {"IE", "012.345.678.90"},
        {"CNPJ", "01.234.567/0001-22"}, {"PAF", "ZEDiVuririz"},
        {"IM", "1234-0"},      {"NumSerie", serie},
        {"CRO", "1"},          {"NumCupom", "0"},
        {"NumGNF", "0"},       {"NumGRG", "0"},
        {"NumCDC", "0"},       {"NumCER", "0"},
        {"GrandeTotal", "0"},  {"VendaBruta", "0"},
        {"NumCCF", "0"},       {"DiaMovimento", "14/12/2026"},
        {"HorarioVerao", "0"}, {"ReducoesZ", "0"},
        {"LeiturasX", "0"},    {"COOInicial", "0"},
        {"COOFinal", "0"},     {"SubTotal", "0"},
        {"TotalPago", "0"},    {"CuponsCancelados", "0"},
        {"CuponsCanceladosTotal", "0"}, {"Operador", ""},
    };
    QStringList chaves;
    for (const auto& [chave, valor] : variaveis) {
        chaves << chave;
        // The default "<absent>" tells a key that is missing from one that is there and empty,
        // such as Operador.
        EXPECT_EQ(ecfteste::s(f.ReadString(QStringLiteral("Variaveis"), chave, QStringLiteral("<absent>"))),
                  ecfteste::s(valor))
            << ecfteste::s(chave);
    }
    // Same keys, same order and none besides, so a key added to the state file has to be added
    // here as well.
    EXPECT_EQ(f.ReadSection(QStringLiteral("Variaveis")), chaves);

    EXPECT_EQ(f.ReadSection(QStringLiteral("Cabecalho")),
              QStringList({"LIN000", "LIN001", "LIN002", "LIN003"}));
    EXPECT_EQ(ecfteste::s(f.ReadString("Cabecalho", "LIN003", {})), "CNPJ: 01.234.567/0001-22    IE: 012.345.678.90");
    EXPECT_EQ(f.ReadSection(QStringLiteral("Cabecalho_Item")),
              QStringList({"LIN000", "LIN001", "LIN002", "MascaraItem"}));
    EXPECT_EQ(f.ReadString("Cabecalho_Item", "LIN002", {}), QString(48, QLatin1Char('-')));
    EXPECT_EQ(f.ReadString("Cabecalho_Item", "MascaraItem", {}).size(), 95);
    // Commands are kept as readable decimal codes parted by commas. The drawer and paper cut
    // commands are empty, but their keys are written all the same.
    const std::vector<std::pair<QString, QString>> impressora = {
        {"Colunas", "48"},
        {"Comando_Abrir_Gaveta", ""},
        {"Comando_Corta_Papel_Completo", ""},
        {"Comando_Corta_Papel_Parcial", ""},
        {"Comando_Incializacao", "#27,#64"},
        {"Comando_Ativar_Condensado", "#15"},
        {"Comando_Expandido_uma_Linha", "#14"},
        {"Comando_Fim_Expandido", "#20"},
    };
    for (const auto& [chave, valor] : impressora)
        EXPECT_EQ(ecfteste::s(f.ReadString(QStringLiteral("Impressora"), chave, QStringLiteral("<absent>"))),
                  ecfteste::s(valor))
            << ecfteste::s(chave);

    // The form in section 00 has index "01": sections count from zero, indexes from one.
    EXPECT_EQ(ecfteste::s(f.ReadString("Forma_Pagamento00", "Indice", {})), "01");
    EXPECT_EQ(ecfteste::s(f.ReadString("Forma_Pagamento00", "Descricao", {})), "DINHEIRO");
    EXPECT_EQ(ecfteste::s(f.ReadString("Forma_Pagamento00", "TotalDia", {})), "0");
    for (const auto& [n, descricao] : std::vector<std::pair<QString, QString>>{{"00", "FF"}, {"01", "NN"}, {"02", "II"}}) {
        const QString s = QStringLiteral("Aliquota") + n;
        EXPECT_EQ(f.ReadSection(s), QStringList({"Descricao", "Aliquota", "ISS", "TotalDia"})) << ecfteste::s(s);
        EXPECT_EQ(f.ReadString(s, QStringLiteral("Descricao"), {}), descricao);
        EXPECT_EQ(f.ReadString(s, QStringLiteral("ISS"), {}), QStringLiteral("0"));
    }
    // A new printer has no item, payment or receipt sections; those appear with the documents.
    QStringList secoes = f.ReadSections();
    EXPECT_EQ(secoes, QStringList({"Variaveis", "Cabecalho", "Cabecalho_Item", "Impressora", "Forma_Pagamento00",
                                   "Aliquota00", "Aliquota01", "Aliquota02"}));
}

TEST_F(NaoFiscalNucleo, AvisoRecusadoDeixaODriverInativoENadaGravado)
{
    for (const plat::Resposta r : {plat::Resposta::Nao, plat::Resposta::Cancelar}) {
        criar();
        // Queued by hand, because ativar() would answer Yes.
        respostas.responderProxima(r);
        EXPECT_EQ(falhaDe([&] { ecf->Ativar(); }), (FalhaECF{"EVOZaECFErro", "Uso indevido do emulador"}));
        EXPECT_FALSE(ecf->Ativo());
        // The question comes before the first save, so a refusal leaves the folder as it was.
        EXPECT_FALSE(QFile::exists(ini()));
    }
    // The lock went with the refused activation.
    criar();
    ativar();
    // An activation that left its lock behind would make this one fail with the file in use.
    EXPECT_TRUE(ecf->Ativo());
}

TEST_F(NaoFiscalNucleo, OTagDoDispositivoDaONumeroDoECFEONomeDoArquivo)
{
    criar();
    // Set before the activation, which turns 7 into "007" and uses it for the file names and for
    // the number saved.
    dono->device()->Tag = 7;
    ativar();
    EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("VOZaECF007.INI"))));
    EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("VOZaECF007.BUF"))));
    EXPECT_EQ(ecf->NomeArqINI(), caminho(QStringLiteral("VOZaECF007.INI")));
    EXPECT_EQ(estado(caminho(QStringLiteral("VOZaECF007.INI"))).ReadString("Variaveis", "NumECF", {}), "007");
}

TEST_F(NaoFiscalNucleo, NomeArqINIDoHostUsaOCaminhoELeONumeroDoECFDoArquivo)
{
    const QString outro = caminho(QStringLiteral("loja/caixa.ini"));
    // The folder of the host's path is made by the test, so the driver finds it there.
    ASSERT_TRUE(QDir(pasta.path()).mkpath(QStringLiteral("loja")));
    criar();
    ecf->SetNomeArqINI(outro);
    ativar();
    // A new file: no number to read, none written.
    EXPECT_EQ(estado(outro).ReadString("Variaveis", "NumECF", QStringLiteral("<absent>")), QString());
    // The buffer file follows the state file: same folder and name, with the extension changed.
    EXPECT_TRUE(QFile::exists(caminho(QStringLiteral("loja/caixa.BUF"))));
    ecf->Desativar();

    TMemIniFile f = estado(outro);
    f.WriteString("Variaveis", "NumECF", "012");
    QFile arq(outro);
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arq.write(f.TextoAnsi());
    // Closed by hand, so that the bytes are on disk before the next driver reads them in this same
    // function.
    arq.close();
    criar();
    ecf->SetNomeArqINI(outro);
    ativar();
    // With a name from the host the number comes from the file, so "012" wins over anything the
    // device would give.
    EXPECT_EQ(ecf->fsNumECF, "012");
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(NaoFiscalNucleo, AvisoLegalDesligadoNoArquivoNaoMostraNadaEFicaNoLog)
{
    prepararEstado([](TMemIniFile& f) { f.WriteString("Variaveis", "Aviso_Legal", "NAO"); });
    // prepararEstado activates once and so shows the notice itself. Cleared, the list tells only
    // about the activation under test.
    respostas.limpar();
    criar();
    // Set before the activation, since that is when the line about the notice being off is logged.
    ecf->SetArqLOG(caminho(QStringLiteral("ecf.log")));
    ativar(false);
    EXPECT_TRUE(respostas.mensagens().isEmpty());
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_TRUE(lerArquivo(caminho(QStringLiteral("ecf.log"))).contains("aviso legal desligado"));
    // The key keeps its meaning and its value.
    ecf->GravaArqINI();
    EXPECT_EQ(estado().ReadString("Variaveis", "Aviso_Legal", {}), "NAO");
}

TEST_F(NaoFiscalNucleo, UmSegundoProgramaNoMesmoArquivoDeEstadoERecusadoSemLerNemGravar)
{
    criar();
    ativar();
    // Kept to show later that the refused program did not write a single byte to the file.
    const QByteArray antes = lerArquivo(ini());

    // The second driver is built by hand, because criar() would destroy the first one and free the
    // file. It prints to a port file of its own, so anything it sent would show there.
    DonoECFTeste outroDono(caminho(QStringLiteral("outra.txt")));
    NucleoExposto outro(&outroDono);
    outroDono.driver = &outro;
    // No answer was queued for this attempt and none is needed, as the lock is checked before the
    // notice.
    EXPECT_EQ(falhaDe([&] { outro.Ativar(); }),
              (FalhaECF{"EVOZaECFErro", QStringLiteral("Arquivo de estado do emulador em uso: ") + ini()}));
    EXPECT_FALSE(outro.Ativo());
    EXPECT_EQ(lerArquivo(ini()), antes);
    // Not even the reset bytes went out, so the refusal comes before anything reaches the printer.
    EXPECT_EQ(lerArquivo(caminho(QStringLiteral("outra.txt"))), QByteArray());

    // Once the first lets go, the second goes on.
    ecf->Desativar();
    // Now the activation gets as far as the notice, so it needs its answer.
    respostas.responderProxima(plat::Resposta::Sim);
    outro.Ativar();
    EXPECT_TRUE(outro.Ativo());
}

TEST_F(NaoFiscalNucleo, ArquivoDeEstadoInvalidoRecusaAAtivacaoEFicaComoEsta)
{
    struct Caso {
        const char* secao;
        const char* chave;
        const char* valor;
    };
    // Each row is a whole number that the tables in the file do not allow. There are three rates,
    // positions 0 to 2, so 3 is the first one past the end; there is one payment form, so position
    // 1 does not exist; a new file has no CNF table, so even 0 points to nothing.
    const Caso casos[] = {
        {"Variaveis", "Estado", "10"},        {"Variaveis", "Estado", "-1"},
        {"Item_Cupom000", "PosAliq", "3"},    {"Item_Cupom000", "PosAliq", "-2"},
        {"Pagamento_Cupom00", "PosFPG", "1"}, {"CNF_Cupom00", "PosCNF", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.secao) + " " + c.chave + "=" + c.valor);
        prepararEstado([&](TMemIniFile& f) {
            // An item row first gets a description and a valid rate, so that the section reads as
            // an item. The value under test is written after them and replaces the valid one.
            if (QString::fromLatin1(c.secao).startsWith(QLatin1String("Item"))) {
                f.WriteString(c.secao, "Descricao", "AGUA");
                f.WriteString(c.secao, "PosAliq", "0");
            }
            f.WriteString(c.secao, c.chave, c.valor);
        });
        const QByteArray antes = lerArquivo(ini());
        respostas.limpar();
        criar();
        EXPECT_EQ(falhaDe([&] { ecf->Ativar(); }),
                  (FalhaECF{"EVOZaECFErro", QStringLiteral("Arquivo de estado inválido: %1 [%2] %3")
                                                .arg(ini(), QString::fromLatin1(c.secao), QString::fromLatin1(c.chave))}));
        EXPECT_FALSE(ecf->Ativo());
        // The file is checked before the notice, so the user is not asked about an emulator that
        // cannot start.
        EXPECT_TRUE(respostas.mensagens().isEmpty());
        EXPECT_EQ(lerArquivo(ini()), antes);
        // The next round activates on this same path to make its starting file, and would be
        // refused by the invalid one.
        QFile::remove(ini());
        respostas.limpar();
    }
}

TEST_F(NaoFiscalNucleo, NumerosIlegiveisDaoOPadraoEOsDoisSeparadoresSaoLidos)
{
    // Text that is not a number is treated differently from a number out of range: the key takes
    // its default and the activation goes on. Point and comma are both read as the decimal mark.
    prepararEstado([](TMemIniFile& f) {
        f.WriteString("Variaveis", "Estado", "livre");
        f.WriteString("Variaveis", "GrandeTotal", "1234.5");
        f.WriteString("Variaveis", "NumCupom", "sete");
        f.WriteString("Forma_Pagamento00", "TotalDia", "muito");
        f.WriteString("Aliquota00", "TotalDia", "12,25");
    });
    criar();
    ativar();
    // "livre" is no number, so the state falls back to unknown instead of being matched by name.
    EXPECT_EQ(ecf->estado(), estDesconhecido);
    EXPECT_EQ(ecf->fsGrandeTotal, d(u"1234.5"));
    EXPECT_EQ(ecf->fsNumCupom, 0);
    EXPECT_EQ(ecf->fsFormasPagamento.at(0).fsTotalDia, D());
    EXPECT_EQ(ecf->fsAliquotas.at(0).fsTotalDia, d(u"12.25"));
    // Written back in the one form.
    ecf->GravaArqINI();
    EXPECT_EQ(estado().ReadString("Variaveis", "GrandeTotal", {}), "1234,5");
}

TEST_F(NaoFiscalNucleo, ArquivoApagadoRecomecaAsTabelasSemRepetirEMantemOsContadores)
{
    criar();
    ativar();
    // A fourth rate, so that the tables in memory differ from the three a new file gets.
    TVOZaECFNaoFiscalAliquota a;
    a.fsDescricao = QStringLiteral("18");
    a.fsAliquota = d(u"18");
    ecf->fsAliquotas.push_back(a);
    ecf->fsNumCupom = 5;
    ecf->GravaArqINI();
    ecf->Desativar();
    ASSERT_TRUE(QFile::remove(ini()));

    // The same driver is activated again, without criar(), so its memory outlives the file. The
    // tables start over at three rates and one form, where appending the defaults to the old ones
    // would give seven and two. The counter goes on at 5.
    ativar();
    ASSERT_EQ(ecf->fsAliquotas.size(), 3u);
    EXPECT_EQ(ecf->fsAliquotas[2].fsDescricao, "II");
    ASSERT_EQ(ecf->fsFormasPagamento.size(), 1u);
    const TMemIniFile f = estado();
    EXPECT_EQ(f.ReadString("Variaveis", "NumCupom", {}), "5");
    // The fourth rate is gone from the new file as well, not just from memory.
    EXPECT_FALSE(f.SectionExists("Aliquota03"));
    EXPECT_FALSE(f.SectionExists("Forma_Pagamento01"));
}

TEST_F(NaoFiscalNucleo, FormatacaoDasLinhas)
{
    using namespace naofiscal;
    const QString cem(100, QLatin1Char('A'));
    struct Caso {
        QString obtido, esperado;
    };
    // Justifica trims, then shares the blanks among the bars with the odd one last: "a|b|c" in 8
    // columns has 5 to share, 2 and then 3. Centraliza puts the odd blank on the right.
    // QuebraLinhas does not cut through a tag, so "abc<b>def" in 4 columns breaks after the tag,
    // and a width of 0 still moves on by one character per line.
    const Caso casos[] = {
        {AlinhaEsquerda("abc", 5), "abc  "},
        {AlinhaEsquerda("abcdef", 4), "abcd"},
        {AlinhaDireita("abc", 5), "  abc"},
        {AlinhaDireita("abcdef", 4), "abcd"},
        {AlinhaDireita("5", 2, QLatin1Char('0')), "05"},
        {Centraliza("Nome da Empresa", 48), QString(16, ' ') + "Nome da Empresa" + QString(17, ' ')},
        {Centraliza("abcdef", 3), "abc"},
        {ZeroEsquerda(7, 3), "007"},
        {ZeroEsquerda(12345, 3), "12345"},
        {Justifica("TOTAL  R$|12,50", 24), "TOTAL  R$" + QString(10, ' ') + "12,50"},
        {Justifica("sem barra", 12), "sem barra   "},
        {Justifica("  a|b|c  ", 8), "a  b   c"},
        {Justifica("|fim", 6), "   fim"},
        {Justifica("a|b", 2), "a "},
        {QuebraLinhas(cem, 48), cem.left(48) + "\n" + cem.left(48) + "\n" + cem.left(4) + "\n"},
        {QuebraLinhas("", 48), "\n"},
        {QuebraLinhas("um\r\ndois\n", 48), "um\ndois\n"},
        {QuebraLinhas("abcd", 4), "abcd\n"},
        {QuebraLinhas("abc<b>def", 4), "abc<b>\ndef\n"},
        {QuebraLinhas("ab</b>cd", 4), "ab</b>\ncd\n"},
        {QuebraLinhas("abcdef", 0), "a\nb\nc\nd\ne\nf\n"},
        {Linha(5, '-'), "-----"},
        {Linha(3, '='), "==="},
        {CodigosParaTexto(QByteArray("\x1B\x40", 2)), "#27,#64"},
        {CodigosParaTexto(QByteArray()), ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ecfteste::s(c.obtido), ecfteste::s(c.esperado));

    EXPECT_EQ(TextoParaCodigos("#27,#118,#150"), QByteArray("\x1B\x76\x96"));
    // The text is trimmed, and a part without # goes through as its own letters.
    EXPECT_EQ(TextoParaCodigos(" #27,A "), QByteArray("\x1B" "A"));
    // Codes wrap at one byte: 283 - 256 = 27, hence 0x1B.
    EXPECT_EQ(TextoParaCodigos("#283"), QByteArray("\x1B"));
    EXPECT_EQ(TextoParaCodigos("texto"), QByteArray("texto"));
    EXPECT_EQ(TextoParaCodigos(""), QByteArray());
    // An exact half goes to the even digit: 2.345 down to 2.34, 2.355 up to 2.36.
    EXPECT_EQ(Arredonda(d(u"2.345"), 2), d(u"2.34"));
    EXPECT_EQ(Arredonda(d(u"2.355"), 2), d(u"2.36"));

    criar();
    // Half the columns, with an exact half going to the even number: 47 gives 23.5 and 49 gives
    // 24.5, and both come to 24.
    for (const auto& [colunas, expandido] : std::vector<std::pair<int, int>>{{48, 24}, {47, 24}, {49, 24}, {42, 21}}) {
        ecf->colunas(colunas);
        EXPECT_EQ(ecf->ColunasExpandido(), expandido) << colunas;
    }
    // Without an expanded command the printer has no double width, so the full 42 columns of the
    // last round count.
    ecf->SetCmdImpExpandidoUmaLinha(QByteArray());
    EXPECT_EQ(ecf->ColunasExpandido(), 42);
}

TEST_F(NaoFiscalNucleo, EnviaComandoECFQuebraOTextoNasColunasEODevolve)
{
    criar();
    ativar();
    // 100 letters in 48 columns make lines of 48, 48 and 4.
    const QByteArray cem(100, 'A');
    const QByteArray esperado = cem.left(48) + "\n" + cem.left(48) + "\n" + cem.left(4) + "\n";
    EXPECT_EQ(ecf->EnviaComando(cem), esperado);
    EXPECT_EQ(ecf->ComandoEnviado(), esperado);
    // Text sent this way ends its lines with a bare line feed. The lines of a document, printed
    // from the buffer, end with a carriage return and a line feed.
    EXPECT_EQ(lerArquivo(saida()), QByteArray("\x1B\x40\x0F") + esperado);
}

TEST_F(NaoFiscalNucleo, BufferDeixadoPorUmaExecucaoInterrompidaEImpressoUmaVezNaAtivacaoSeguinte)
{
    criar();
    ativar();
    // Letters above 127 go to paper in Windows-1252, and so they are kept in the buffer file.
    ecf->documentoInterrompido({QStringLiteral("PÃO DE AÇÚCAR"), QString(), QStringLiteral("fim")});
    const QString buf = caminho(QStringLiteral("VOZaECF001.BUF"));
    // The empty line in the middle is kept as a line of its own. Dropped, the paper printed after
    // the crash would differ from the document.
    EXPECT_EQ(lerArquivo(buf), plat::TextoParaAnsi(QStringLiteral("PÃO DE AÇÚCAR\r\n\r\nfim\r\n")));
    ecf.reset();  // killed before the paper

    respostas.responderProxima(plat::Resposta::Sim);
    criar();
    ecf->Ativar();
    // The port file starts afresh at each activation, so this is the paper of the second run
    // alone: the reset, then the pending lines once.
    EXPECT_EQ(lerArquivo(saida()),
              QByteArray("\x1B\x40\x0F") + plat::TextoParaAnsi(QStringLiteral("PÃO DE AÇÚCAR\r\n\r\nfim\r\n")));
    EXPECT_EQ(lerArquivo(buf), QByteArray());
    // The number was saved before the interruption, so it agrees with the lines printed now.
    EXPECT_EQ(ecf->fsNumCupom, 1);

    // One more activation, to show that the emptied buffer gives nothing back: the reset is all
    // there is.
    ecf->Desativar();
    respostas.responderProxima(plat::Resposta::Sim);
    ecf->Ativar();
    EXPECT_EQ(lerArquivo(saida()), QByteArray("\x1B\x40\x0F"));
}

TEST_F(NaoFiscalNucleo, SaveQueFalhaLevantaEOArquivoFicaComoAMemoria)
{
    criar();
    ativar();
    const QByteArray antes = lerArquivo(ini());
    // Counted from here, since the activation has saves of its own.
    const int gravacoes = gravador.gravacoes;
    // Every save fails until this is set back to 0, so the one that should store the restored
    // state fails as well.
    gravador.falhar = EACCES;
    const FalhaECF f = falhaDe([&] { ecf->documento({QStringLiteral("linha 1")}); });
    EXPECT_EQ(f.classe, "EVOZaECFErro");
    EXPECT_TRUE(f.mensagem.startsWith(QStringLiteral("Erro ao gravar o arquivo: ") + ini())) << ecfteste::s(f.mensagem);
    // the failed save, then the restored state's
    EXPECT_EQ(gravador.gravacoes, gravacoes + 2);
    EXPECT_EQ(ecf->fsNumCupom, 0);
    EXPECT_EQ(ecf->estado(), estDesconhecido);
    // The file can still equal memory although both saves failed: a failed save leaves the old
    // contents untouched, and memory went back to them.
    EXPECT_EQ(lerArquivo(ini()), antes);
    EXPECT_EQ(lerArquivo(caminho(QStringLiteral("VOZaECF001.BUF"))), QByteArray());
    // Nothing of the document reached the paper.
    EXPECT_EQ(lerArquivo(saida()), QByteArray("\x1B\x40\x0F"));

    // The same driver carries on after the failures. The document takes number 1, so the failed
    // attempt used up none.
    gravador.falhar = 0;
    ecf->documento({QStringLiteral("linha 1")});
    EXPECT_EQ(estado().ReadString("Variaveis", "NumCupom", {}), "1");
    EXPECT_EQ(lerArquivo(saida()), QByteArray("\x1B\x40\x0F" "linha 1\r\n"));
}

// --- on a serial POS printer ------------------------------------------------------------------------

class NaoFiscalSerial : public NaoFiscalNucleo {
protected:
    // Sits at the far end of the serial line and keeps the bytes as a printer would receive them.
    ColetorBytes coletor{31};

    void ativarSerial()
    {
        criar(coletor.porta());
        // Set before the activation, because the driver asks whether the printer is ready then and
        // refuses if these lines are down.
        dono->device()->LinhasModemAtivas = true;
        ativar();
        ASSERT_EQ(coletor.recebido(), QByteArray("\x1B\x40\x0F"));
        // Drops the reset bytes, so that the tests compare the lines of their documents alone.
        coletor.limpar();
    }
    // The next activation on the same file: what it prints.
    QByteArray reativar()
    {
        // The old driver has to let go of the port and the state file first. What it sent is then
        // cleared, so the result belongs to the new activation alone.
        ecf.reset();
        coletor.limpar();
        criar(coletor.porta());
        dono->device()->LinhasModemAtivas = true;
        ativar();
        return coletor.recebido();
    }
};

TEST_F(NaoFiscalSerial, ImpressoraForaDeLinhaNaAtivacaoRecusaEDesativa)
{
    criar(coletor.porta());
    // Makes sure the driver really treats the pseudo-terminal as a serial port; on a file port the
    // test would prove nothing about the line.
    ASSERT_TRUE(dono->device()->IsSerialPort());
    respostas.responderProxima(plat::Resposta::Sim);
    EXPECT_EQ(falhaDe([&] { ecf->Ativar(); }), (FalhaECF{"EVOZaECFErro", erroPronta}));
    EXPECT_FALSE(ecf->Ativo());
    // The printer is asked before anything is sent, so not even the reset goes out.
    EXPECT_EQ(coletor.recebido(), QByteArray());
}

TEST_F(NaoFiscalSerial, DocumentoImpressoNaImpressoraSerial)
{
    ativarSerial();
    ecf->documento({QStringLiteral("linha 1"), QStringLiteral("linha 2")});
    EXPECT_EQ(coletor.recebido(), QByteArray("linha 1\r\nlinha 2\r\n"));
    EXPECT_EQ(estado().ReadString("Variaveis", "NumCupom", {}), "1");
    // Nothing but the reset, as the document was printed in full and its buffer emptied.
    EXPECT_EQ(reativar(), QByteArray("\x1B\x40\x0F"));
}

TEST_F(NaoFiscalSerial, ImpressoraQueSaiDeLinhaNoMeioDoDocumentoEsperaNoMaximoOTimeOut)
{
    // The machine's clock: the wait is the bounded one, a second.
    plat::DefinirRelogio(nullptr);
    ativarSerial();
    // The limit is measured on the machine's clock. The fixture's clock stands still by itself, so
    // a wait measured on it would not run out.
    dono->device()->SetTimeOut(1);
    ecf->SetIntervaloAposComando(10);
    // Dropped after the activation, so the fault falls inside the document and not at the start.
    dono->device()->LinhasModemAtivas = false;
    EXPECT_EQ(falhaDe([&] { ecf->documento({QStringLiteral("linha 1"), QStringLiteral("linha 2")}); }),
              (FalhaECF{"EVOZaECFErro", erroPronta}));
    // The waiting flag must come down on the failure path too, or the driver would still look busy
    // to the host.
    EXPECT_FALSE(ecf->AguardandoResposta());
    // The first line went before the printer said it was not ready; the state and the buffer are
    // those before the document.
    EXPECT_EQ(coletor.recebido(), QByteArray("linha 1\r\n"));
    EXPECT_EQ(ecf->fsNumCupom, 0);
    EXPECT_EQ(estado().ReadString("Variaveis", "NumCupom", {}), "0");
    EXPECT_EQ(estado().ReadString("Variaveis", "Estado", {}), QString::number(int(ecf->estado())));
    EXPECT_EQ(lerArquivo(caminho(QStringLiteral("VOZaECF001.BUF"))), QByteArray());
    plat::DefinirRelogio(&relogio);
    // The line that did reach the paper is not printed again: the document was given up as a whole
    // and its number stays free.
    EXPECT_EQ(reativar(), QByteArray("\x1B\x40\x0F"));
}

TEST_F(NaoFiscalSerial, LinhaFechadaDuranteUmaEscritaLevantaEONadaFicaPorImprimir)
{
    ativarSerial();
    // The far end goes away while the driver still has the port open, so the write itself fails
    // and not the question whether the printer is ready.
    coletor.fechar();
    const FalhaECF f = falhaDe([&] { ecf->documento({QStringLiteral("linha 1")}); });
    // The port's own error, as the line gave it.
    EXPECT_EQ(f.classe, "EVOZaSerial");
    EXPECT_TRUE(f.mensagem.startsWith(QStringLiteral("Erro ao escrever na porta "))) << ecfteste::s(f.mensagem);
    EXPECT_FALSE(ecf->AguardandoResposta());
    // An error raised by the port goes through the same restore as the driver's own errors.
    EXPECT_EQ(ecf->fsNumCupom, 0);
    EXPECT_EQ(estado().ReadString("Variaveis", "NumCupom", {}), "0");
    EXPECT_EQ(lerArquivo(caminho(QStringLiteral("VOZaECF001.BUF"))), QByteArray());
}

}  // namespace

namespace {

// A receipt opened on the serial printer that fails at one point of its first part: the save after
// the header, or the printer going off line once the header and the save are through. Either way
// it raises, the file holds what memory holds (the COO not taken), the buffer is empty, and the
// next activation prints nothing of it again.
TEST_F(NaoFiscalSerial, CupomQueFalhaDepoisDoCabecalhoNaoTomaOCOONemVoltaAoPapel)
{
    // The two points lie on either side of the save that takes the number. The outcome must be the
    // same for both, although the paper differs.
    enum class Ponto { SaveDepoisDoCabecalho, ImpressoraDepoisDoSave };
    for (const Ponto ponto : {Ponto::SaveDepoisDoCabecalho, Ponto::ImpressoraDepoisDoSave}) {
        SCOPED_TRACE(int(ponto));
        // Each round begins with a new state file, since the previous one is removed at the end of
        // the loop.
        ativarSerial();
        ecf->SetIntervaloAposComando(0);
        // The state the route reads first, saved before the fault.
        ASSERT_EQ(ecf->GetEstado(), estLivre);
        // Counts how often the waiting flag comes down. Only the first time, at the end of the
        // header, puts the printer off line.
        int fimDeLista = 0;
        if (ponto == Ponto::SaveDepoisDoCabecalho) {
            gravador.falhar = ENOSPC;
        } else {
            // The header's lines end with the waiting flag down: from then on the printer is off line.
            ecf->OnAguardandoRespostaChange = [&](TVOZaECFClass* e) {
                // The counter moves only when the flag is down, because the second half of the
                // condition is not evaluated while it is up.
                if (!e->AguardandoResposta() && ++fimDeLista == 1)
                    dono->device()->LinhasModemAtivas = false;
            };
        }
        const FalhaECF f = falhaDe([&] { ecf->AbreCupom(); });
        // The callback refers to the local counter and would act on the reactivation below, so it
        // is taken away as soon as the call is over.
        ecf->OnAguardandoRespostaChange = nullptr;
        // The next activation has to be able to save again.
        gravador.falhar = 0;
        if (ponto == Ponto::SaveDepoisDoCabecalho)
            EXPECT_TRUE(f.mensagem.startsWith(QStringLiteral("Erro ao gravar o arquivo: "))) << ecfteste::s(f.mensagem);
        else
            EXPECT_EQ(f, (FalhaECF{"EVOZaECFErro", erroPronta}));
        const QByteArray papel = coletor.recebido();
        EXPECT_TRUE(papel.contains("Nome da Empresa")) << papel.toStdString();
        // The receipt's own lines wait in the buffer until the save went through; the first of them
        // goes out before the printer tells it is off line, and no more.
        EXPECT_EQ(papel.count("COMPROVANTE  * NAO FISCAL *"), ponto == Ponto::SaveDepoisDoCabecalho ? 0 : 1);
        EXPECT_FALSE(papel.contains("ITEM   CODIGO"));
        EXPECT_EQ(ecf->fsNumCupom, 0);
        EXPECT_EQ(estado().ReadString("Variaveis", "NumCupom", {}), "0");
        // Compared with the driver's own field, so the test holds for whichever state the restore
        // brought back.
        EXPECT_EQ(estado().ReadString("Variaveis", "Estado", {}), QString::number(int(ecf->estado())));
        EXPECT_EQ(lerArquivo(caminho(QStringLiteral("VOZaECF001.BUF"))), QByteArray());
        EXPECT_EQ(reativar(), QByteArray("\x1B\x40\x0F"));
        // The driver goes before its file is removed. Left active, it would still hold the lock
        // and could write the file again.
        ecf.reset();
        QFile::remove(ini());
        respostas.limpar();
        coletor.limpar();
    }
}

}  // namespace
