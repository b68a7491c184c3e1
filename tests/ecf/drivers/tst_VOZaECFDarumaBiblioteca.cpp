// The Daruma driver on the fake DarumaFrameWork library: the loading texts, the library's settings in
// their order and a failing one's text, the port handed to the library and given back exactly as
// it was (also when the library fails), the arguments each operation passes, the files placed under
// the requested names with nothing else in the user's folder touched, the off-line readings' inputs,
// the refusals made before anything is loaded, and the identification that never fails. The fake
// records every call in a file the test reads; the driver's port is a pseudo-terminal, and the
// test's driver writes its own closing and opening of it into the same record.
#include "CaminhosTeste.h"
#include "DonoECFTeste.h"
#include "EmuladorDaruma.h"
#include "EmuladorQuadroTeste.h"
#include "PortasCOMIsoladas.h"
#include "RegistroFalsaTeste.h"
#include "RespondedorTeste.h"

#include <PastaPrograma.h>
#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFDaruma.h>
#include <VOZaECFTipos.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using ecfteste::DonoECFTeste;

namespace {

// UTF-8 text, so accented messages compare against the narrow literals of the cases and print
// readably when a comparison fails.
std::string s(const QString& t)
{
    return t.toStdString();
}

// A file that cannot be opened reads as "(ausente)", which keeps a missing file distinct from an
// empty one and lets a plain comparison report it.
QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(ausente)");
}

// Truncates what was there. The assertion ends this function and not the calling test, which goes
// on after a failed opening with the failure already recorded. The content is flushed when f
// closes on return.
void gravarArquivo(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

// The driver with the library's fields reachable. Its activation only opens the port (the
// printer's identification is not what most of these tests are about) unless `real` is set, and
// both it and the deactivation write a line into the fake's record, so the record shows the port's
// state between the calls.
class DarumaTeste : public TVOZaECFDaruma {
public:
    using TVOZaECFDaruma::fpAtivo;
    using TVOZaECFDaruma::fpMFD;
    using TVOZaECFDaruma::fsBiblioteca;
    using TVOZaECFDaruma::TVOZaECFDaruma;
    using TVOZaECFDaruma::xregAlterarValor_Daruma;

    // Path of the record, the same file the fake writes to. Bancada must set it before the first
    // activation, since marca writes nothing when it cannot open the file.
    QString registro;
    // Chooses between the driver's own activation, which talks to the printer, and the base
    // class's. It has to be set before Ativar.
    bool real = false;
    void Ativar() override
    {
        // Either way the mark is written after the base call, so it shows the port's state once
        // activation is over. An activation that raises leaves no line.
        if (real)
            TVOZaECFDaruma::Ativar();
        else
            TVOZaECFClass::Ativar();
        marca("ATIVAR");
    }
    void Desativar() override
    {
        // The port is closed first and marked afterwards. The mark is written on every call, also
        // when the driver was already inactive, and the tests with an inactive driver count on
        // that line.
        TVOZaECFDaruma::Desativar();
        marca("DESATIVAR");
    }

private:
    // Appends one line in the shape of the fake's own: fields split by a tab, so "DESATIVAR" and
    // "porta aberta" or "porta fechada" come back as two fields. Opening and closing the file on
    // each mark keeps the order between the driver's lines and the library's.
    void marca(const char* o)
    {
        QFile f(registro);
        if (f.open(QIODevice::Append))
            f.write(QByteArray(o) + (fpDevice->Ativo() ? "\tporta aberta\n" : "\tporta fechada\n"));
    }
};

// The environment variables that steer the fake. Bancada's destructor clears these, so a test that
// starts using another one must add it here or its setting leaks into the tests that follow in the
// same process.
const char* const variaveis[] = {
    "KESTRUNOVA_DARUMA_REGISTRO", "KESTRUNOVA_DARUMA_SEM_ARQUIVOS", "KESTRUNOVA_DARUMA_FALHA_CHAVE",
    "KESTRUNOVA_DARUMA_eDefinirModoRegistro_Daruma", "KESTRUNOVA_DARUMA_rGerarEspelhoMFD_ECF_Daruma",
    "KESTRUNOVA_DARUMA_rGerarRelatorio_ECF_Daruma", "KESTRUNOVA_DARUMA_rEfetuarDownloadMF_ECF_Daruma",
    "KESTRUNOVA_DARUMA_rGerarRelatorioOffline_ECF_Daruma",
};

// The fake library in a folder of the driver's PathDLL. The far end of the port is a silent
// line on the program's clock (the 300 ms after each unloading pass at once), or, `emulada`, a
// Daruma MFD printer the driver really identifies, on the machine's clock.
struct Bancada {
    // Declared first and so destroyed last: the record, the fake library and the folders below it
    // outlive the driver and the port.
    QTemporaryDir pasta;
    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 20), QTime(9, 0))};
    // The clock to put back at the end. It stays null, and unused, when the emulated printer runs
    // on the machine's clock.
    plat::IRelogio* relogioAnterior = nullptr;
    ecfteste::PortasCOMIsoladas isoladas;
    testsupport::RespondedorTeste respondedor;
    // Must stay declared before dono, whose constructor takes this printer's port. Members are
    // initialised in declaration order, whatever the order in the constructor's list.
    std::unique_ptr<ecfteste::EmuladorECF> impressora;
    DonoECFTeste dono;
    // Holds the address of dono, so it is declared after it and destroyed before it.
    DarumaTeste ecf{&dono};
    // The lines the driver logs, caught by the OnGravarLog handler, for errors that are logged and
    // not raised.
    QStringList log;
    QByteArray tmpAnterior;

    // The first argument names the fake to install, either the complete one or one lacking an
    // entry point. The second swaps the silent line for the emulated printer and, with it, the
    // clock and the kind of activation.
    explicit Bancada(const char* falsa = "KESTRUNOVA_DARUMA_FALSA", bool emulada = false)
        : impressora(emulada ? std::unique_ptr<ecfteste::EmuladorECF>(std::make_unique<ecfteste::EmuladorDaruma>(9))
                             : std::make_unique<ecfteste::EmuladorQuadroTeste>(7)),
          dono(impressora->porta())
    {
        if (!emulada)
            relogioAnterior = plat::DefinirRelogio(&relogio);
        // Also tells the destructor whether the clock was replaced, so a test must not change it
        // afterwards.
        ecf.real = emulada;
        // Nothing answers on the silent line, so a short time-out without retries keeps an
        // unanswered command from holding the test up.
        ecf.SetTimeOut(1);
        ecf.SetRetentar(false);
        dono.device()->LinhasModemAtivas = true;
        dono.driver = &ecf;
        dono.modelo = ecfDaruma;
        // The speed ConfiguracaoEmOrdem expects to find again under ECF\Velocidade.
        dono.device()->SetBaud(115200);
        // The program's folder becomes the temporary one, so the operations that hand the library
        // the program's folder write here and not beside the test's executable.
        plat::DefinirPastaPrograma(pasta.path());
        // "daruma" holds the library and "usuario" receives the requested files. Keeping them
        // apart lets a test list the user's folder and find nothing but what the operation placed
        // there.
        QDir().mkpath(caminho("daruma"));
        QDir().mkpath(caminho("usuario"));
        // The library's private folders are made here, where the test can see them go.
        QDir().mkpath(caminho("tmp"));
        // Kept for the destructor. Qt takes its temporary folder from TMPDIR on Unix, so from here
        // on the driver's private folders appear under "tmp".
        tmpAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(caminho("tmp")));
        const QString bib = caminho("daruma/DarumaFrameWork.so");
        // A non-fatal check, because GoogleTest's fatal assertions cannot be used in a
        // constructor. If the installation fails, the test still runs and fails further on as
        // well.
        EXPECT_TRUE(ecfteste::InstalarFalsa(falsa, bib));
        ecf.SetPathDLL(caminho("daruma"));
        // Set by hand because the short activation does not identify the printer. With false,
        // ProgramarBitmapPromocional would return without calling the library.
        ecf.fpMFD = true;
        ecf.registro = caminho("registro.txt");
        // The same path goes to the driver's marks and to the fake, which is what merges both into
        // one sequence.
        qputenv("KESTRUNOVA_DARUMA_REGISTRO", QFile::encodeName(ecf.registro));
        // Setting tratado reports the line as handled. The handler captures this, so the bench
        // must stay where it was built.
        ecf.OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
    }
    ~Bancada()
    {
        // Done first, while the port, the clock and the record still exist.
        ecf.Desativar();
        plat::DefinirPastaPrograma(QString());
        // The program holds a plain pointer to the relogio member, so the earlier clock has to be
        // back before that member is destroyed.
        if (!ecf.real)
            plat::DefinirRelogio(relogioAnterior);
        // qgetenv gives an empty array both for an unset variable and for an empty one, and both
        // end up unset here.
        if (tmpAnterior.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAnterior);
        for (const char* v : variaveis)
            qunsetenv(v);
    }

    // Full path of a name relative to the bench's temporary folder. It creates nothing.
    QString caminho(const QString& nome) const { return pasta.path() + QLatin1Char('/') + nome; }
    // The path in the file system's encoding, the form in which the driver's operations take their
    // destination.
    QByteArray usuario(const char* nome) const { return QFile::encodeName(caminho(QStringLiteral("usuario/")) + nome); }

    // The record's lines (the library's calls and the driver's port), read once, then forgotten.
    QList<QStringList> chamadas() { return ecfteste::LerRegistroFalsa(ecf.registro); }
    // The record from the port's closing on: the call and what came after.
    QStringList depoisDaConfiguracao()
    {
        // Once the first DESATIVAR is seen, that line and the later ones are kept. For an active
        // driver the result is the closing, the library's call and the reopening, at 0, 1 and 2.
        // Without a closing the list is empty. It reads through chamadas, so the record is used
        // up.
        QStringList r;
        bool depois = false;
        for (const QStringList& c : chamadas()) {
            depois = depois || c.value(0) == QLatin1String("DESATIVAR");
            if (depois)
                r << c.join(QLatin1Char(' '));
        }
        return r;
    }
    // The library's private folder, as the set-up gave it.
    static QString pastaDaBiblioteca(const QList<QStringList>& lista)
    {
        // Takes the first setting of that key. value() yields an empty string for a line with
        // fewer fields, such as a call without arguments, so short lines are passed over without
        // an index error.
        for (const QStringList& c : lista)
            if (c.value(1) == QLatin1String("START\\LocalArquivos"))
                return c.value(2);
        return QString();
    }
};

template <class F>
QString erroDe(F&& f)
{
    // Catches the driver's own error type and nothing else: any other exception leaves the helper
    // and fails the test. The text for no error differs from an empty message, so an error raised
    // without text would still show.
    try {
        f();
    } catch (const EVOZaECFErro& e) {
        return e.mensagem();
    }
    return QStringLiteral("(sem erro)");
}

// Day and month differ in both dates, so a swapped order would show: dia1 is 011226 with a
// two-digit year and 01122026 with four.
const QDateTime dia1(QDate(2026, 12, 1), QTime(0, 0));
const QDateTime dia15(QDate(2026, 12, 15), QTime(0, 0));

TEST(DarumaBiblioteca, FaltaDaBibliotecaOuDeUmaFuncao)
{
    {
        Bancada b;
        // With no library at all, the error names a function just as it does for a missing entry
        // point, here the bitmap one.
        QFile::remove(b.caminho("daruma/DarumaFrameWork.so"));
        b.ecf.Ativar();
        EXPECT_EQ(s(erroDe([&] { b.ecf.EspelhoMFD_DLL(1, 2, b.usuario("e.txt"), {docTodos}); })),
                  "Erro ao carregar a função: eCarregarBitmapPromocional_ECF_Daruma de: DarumaFrameWork.dll");
        // Raised before the port was touched.
        EXPECT_EQ(b.chamadas().size(), 1);
        EXPECT_TRUE(b.ecf.fpAtivo);
    }
    {
        // The one entry point never called is still required.
        Bancada b("KESTRUNOVA_DARUMA_FALSA_SEM_PRODUTO");
        b.ecf.Ativar();
        // Throws away the activation's mark, so the empty record checked below proves that neither
        // the port nor the library was touched.
        b.chamadas();
        EXPECT_EQ(s(erroDe([&] { b.ecf.ArquivoMF_Binario_DLL(b.usuario("mf.bin")); })),
                  "Erro ao carregar a função: eDefinirProduto de: DarumaFrameWork.dll");
        EXPECT_TRUE(b.chamadas().isEmpty());
        EXPECT_TRUE(b.ecf.fpAtivo);
        // A load that stops at a missing function must not leave the library half loaded: it is
        // released and the checked pointer is null again, so no later call can go through a stale
        // address.
        EXPECT_FALSE(b.ecf.fsBiblioteca.Carregada());
        EXPECT_EQ(b.ecf.xregAlterarValor_Daruma, nullptr);
    }
}

TEST(DarumaBiblioteca, ConfiguracaoEmOrdem)
{
    // The driver is left inactive on purpose. With no activation mark in front, the settings start
    // at index 0 of the record.
    for (const TVOZaECFModelo modelo : {ecfDaruma, ecfEscECF}) {
        Bancada b;
        b.dono.modelo = modelo;
        b.ecf.EspelhoMFD_DLL(5, 123, b.usuario("espelho.txt"), {docTodos});
        const QList<QStringList> c = b.chamadas();
        // The folder's name changes from run to run, so it is taken from the record. The
        // comparison below then proves that both folder settings carry the same path, and the
        // checks after it prove where that path lies.
        const QString local = Bancada::pastaDaBiblioteca(c);
        QStringList esperado{"eDefinirModoRegistro_Daruma 2",
                             "regAlterarValor_Daruma START\\Produto ECF",
                             "regAlterarValor_Daruma ECF\\ControleAutomatico 1",
                             "regAlterarValor_Daruma ECF\\PortaSerial COM7",
                             "regAlterarValor_Daruma ECF\\Velocidade 115200",
                             "regAlterarValor_Daruma START\\LocalArquivos " + local,
                             "regAlterarValor_Daruma START\\LocalArquivosRelatorios " + local};
        // Index 4 puts the extra setting after ECF\PortaSerial, at index 3, and before
        // ECF\Velocidade, which moves to 5. The library must receive it in that place.
        if (modelo == ecfEscECF)
            esperado.insert(4, QStringLiteral("regAlterarValor_Daruma ECF\\SCU\\Habilitar 1"));
        QStringList lidas;
        // Compares the first lines, as many as expected, since the record goes on with the
        // operation itself. A record that is too short gives empty strings and fails the
        // comparison without an index error.
        for (int i = 0; i < esperado.size(); ++i)
            lidas << c.value(i).join(QLatin1Char(' '));
        EXPECT_EQ(lidas, esperado) << modelo;
        // The library's folder is a private one with its closing delimiter, not the user's.
        EXPECT_TRUE(local.endsWith(QLatin1Char('/')));
        EXPECT_TRUE(local.startsWith(b.caminho(QStringLiteral("tmp/VOZaDaruma-")))) << s(local);
    }
    // An empty folder is the program's.
    Bancada b;
    // Outside an operation the three steps are made by hand and in this order: the settings are
    // calls into the library, so it must be loaded before and released after.
    b.ecf.CarregaFuncoesDLL();
    b.ecf.ConfiguraDLL(QString());
    b.ecf.LiberaDLL();
    EXPECT_EQ(s(Bancada::pastaDaBiblioteca(b.chamadas())), s(plat::PastaPrograma()));
}

TEST(DarumaBiblioteca, ChamadaDeConfiguracaoQueFalha)
{
    // The texts are compared character by character, including the uneven spacing: some have a
    // space after "ao chamar:", some end in a space, and the LocalArquivos one has two before its
    // value. Tidying them in the driver breaks these cases. The mode call fails with 0 and the
    // registry ones with negative codes; -33 has no text of its own and gives "Erro desconhecido".
    const struct {
        const char* variavel;
        // For a function's variable this is the code it returns. For FALHA_CHAVE it is key=code,
        // so one setting fails while the ones before it succeed.
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"KESTRUNOVA_DARUMA_eDefinirModoRegistro_Daruma", "0",
         "Erro: 0 Erro durante a execução.\r\nao chamar: \r\nxeDefinirModoRegistro_Daruma( \"2\" )"},
        {"KESTRUNOVA_DARUMA_FALHA_CHAVE", "ECF\\ControleAutomatico=-4",
         "Erro: -4 Chave do Registry não encontrada.\r\nao chamar: \r\n"
         "xregAlterarValor_Daruma( \"ECF\\ControleAutomatico\", \"1\" ) "},
        {"KESTRUNOVA_DARUMA_FALHA_CHAVE", "ECF\\Velocidade=-90",
         "Erro: -90 Erro Configurar a Porta de Comunicação.\r\nao chamar: \r\n"
         "xregAlterarValor_Daruma( \"ECF\\Velocidade\", \"115200\" ) "},
        {"KESTRUNOVA_DARUMA_FALHA_CHAVE", "START\\LocalArquivos=-52",
         "Erro: -52 Erro ao abrir arquivo.\r\nao chamar:\r\n"
         "xregAlterarValor_Daruma( \"START\\LocalArquivos\",  \"/pasta/\" ) "},
        {"KESTRUNOVA_DARUMA_FALHA_CHAVE", "START\\LocalArquivosRelatorios=-33",
         "Erro: -33 Erro desconhecido.\r\nao chamar:\r\n"
         "xregAlterarValor_Daruma( \"START\\LocalArquivosRelatorios\", \"/pasta/\" ) "},
    };
    for (const auto& c : casos) {
        Bancada b;
        qputenv(c.variavel, c.valor);
        b.ecf.CarregaFuncoesDLL();
        // The folder need not exist, as it is just passed on and quoted in the two messages about
        // folders.
        EXPECT_EQ(s(erroDe([&] { b.ecf.ConfiguraDLL(QStringLiteral("/pasta/")); })), c.mensagem);
        // ConfiguraDLL was called directly, with no operation around it to unload the library
        // after the error.
        b.ecf.LiberaDLL();
    }
    // In an operation: the port is given back and the requested file left as it was.
    Bancada b;
    b.ecf.Ativar();
    gravarArquivo(b.caminho("usuario/ato.txt"), "antigo");
    // The port setting comes after three that succeed, so the failure falls in the middle of the
    // configuration, before the library is asked for any file.
    qputenv("KESTRUNOVA_DARUMA_FALHA_CHAVE", "ECF\\PortaSerial=-5");
    EXPECT_TRUE(erroDe([&] {
                    b.ecf.ArquivoMFD_DLL(1, 9, b.usuario("ato.txt"), {docTodos}, finMFD, tpcCOO);
                }).startsWith(QStringLiteral("Erro: -5 Erro ao Abrir a porta de Comunicação.")));
    EXPECT_TRUE(b.ecf.fpAtivo);
    EXPECT_TRUE(b.dono.device()->Ativo());
    EXPECT_EQ(s(lerArquivo(b.caminho("usuario/ato.txt"))), "antigo");
}

TEST(DarumaBiblioteca, PortaEntregueEDevolvida)
{
    // The mirror, and a legal file read on line (driver active) or from the binaries (inactive).
    auto espelho = [](TVOZaECFDaruma& e, const QByteArray& a) { e.EspelhoMFD_DLL(dia1, dia15, a, {docTodos}); };
    auto ato = [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 2, a, {docTodos}, finMF, tpcCRZ); };
    // The mirror uses the same function whether the driver is active or not, while the legal file
    // changes to the off-line function when it is inactive. The expected error for the on-line
    // report says xrGerarRelatorio, with an x that the recorded function name lacks.
    const struct {
        bool ativo;
        std::function<void(TVOZaECFDaruma&, const QByteArray&)> operacao;
        const char* funcao;
        const char* resultado;
        const char* erro;
    } casos[] = {
        {true, espelho, "rGerarEspelhoMFD_ECF_Daruma", "1", ""},
        {false, espelho, "rGerarEspelhoMFD_ECF_Daruma", "1", ""},
        {true, espelho, "rGerarEspelhoMFD_ECF_Daruma", "-6",
         "Erro ao executar rGerarEspelhoMFD_ECF_Daruma.\r\nCod.: -6 Impressora Desligada."},
        {false, espelho, "rGerarEspelhoMFD_ECF_Daruma", "-107",
         "Erro ao executar rGerarEspelhoMFD_ECF_Daruma.\r\nCod.: -107 Porta de comunicação ocupada"},
        {true, ato, "rGerarRelatorio_ECF_Daruma", "-116",
         "Erro ao executar xrGerarRelatorio_ECF_Daruma.\r\nCod.: -116 Intervalo solicitado não é válido"},
        {false, ato, "rGerarRelatorioOffline_ECF_Daruma", "-115",
         "Erro ao executar rGerarRelatorioOffline_ECF_Daruma.\r\nCod.: -115 Erro ao abrir arquivos .idx/.dat/.mf"},
    };
    for (const auto& c : casos) {
        Bancada b;
        if (c.ativo)
            b.ecf.Ativar();
        b.chamadas();
        // The fake takes a function's result from a variable named after it, so the case's
        // function name serves both to set the result and to recognise the call.
        const QByteArray variavel = QByteArray("KESTRUNOVA_DARUMA_") + c.funcao;
        qputenv(variavel.constData(), c.resultado);
        const QString erro = erroDe([&] { c.operacao(b.ecf, b.usuario("e.txt")); });
        qunsetenv(variavel.constData());
        EXPECT_EQ(s(erro), *c.erro ? c.erro : "(sem erro)");
        QStringList r = b.depoisDaConfiguracao();
        // Fatal, because r is indexed below. An active driver gives closing, call and reopening;
        // an inactive one still gives the closing mark but must not be opened afterwards, hence
        // two lines.
        ASSERT_EQ(r.size(), c.ativo ? 3 : 2) << s(r.join(QLatin1Char('|')));
        EXPECT_EQ(s(r[0]), "DESATIVAR porta fechada");
        EXPECT_TRUE(r[1].startsWith(QLatin1String(c.funcao))) << s(r[1]);
        if (c.ativo) {
            EXPECT_EQ(s(r[2]), "ATIVAR porta aberta");
        }
        EXPECT_EQ(b.ecf.fpAtivo, c.ativo);
        EXPECT_EQ(b.dono.device()->Ativo(), c.ativo);
        EXPECT_FALSE(b.ecf.fsBiblioteca.Carregada());
        // The requested file exists exactly when the library succeeded: a failed call must not
        // leave an empty or partial file under the user's name.
        EXPECT_EQ(QFile::exists(b.caminho("usuario/e.txt")), !*c.erro) << c.funcao << c.resultado;
    }
}

TEST(DarumaBiblioteca, PortaNoEmuladorDaruma)
{
    // On a printer the driver identifies: closed for the library's call, and identified again
    // afterwards exactly when it had been active, also when the library fails.
    const struct {
        bool ativo;
        const char* resultado;
    } casos[] = {{true, "1"}, {true, "-27"}, {false, "1"}};
    for (const auto& c : casos) {
        Bancada b("KESTRUNOVA_DARUMA_FALSA", true);
        // The cast holds because the bench was built with emulada true, which creates an
        // EmuladorDaruma.
        const auto& emu = static_cast<const ecfteste::EmuladorDaruma&>(*b.impressora);
        if (c.ativo) {
            b.ecf.Ativar();
            ASSERT_TRUE(b.ecf.fpAtivo);
        }
        b.chamadas();
        // Counted after the first activation, so that one's frames do not hide whether the printer
        // was spoken to again.
        const qsizetype antes = emu.quadros().size();
        qputenv("KESTRUNOVA_DARUMA_rEfetuarDownloadMF_ECF_Daruma", c.resultado);
        const QString erro = erroDe([&] { b.ecf.ArquivoMF_Binario_DLL(b.usuario("mf.bin")); });
        qunsetenv("KESTRUNOVA_DARUMA_rEfetuarDownloadMF_ECF_Daruma");
        EXPECT_EQ(s(erro), QByteArrayView(c.resultado) == "1"
                               ? "(sem erro)"
                               : "Erro ao executar rEfetuarDownloadMF_ECF_Daruma.\r\nCod.: -27 Foi Detectado Erro ou "
                                 "Warning na Impressora.");
        QStringList esperado{"DESATIVAR porta fechada", "rEfetuarDownloadMF_ECF_Daruma mf.bin 0700"};
        if (c.ativo)
            esperado << QStringLiteral("ATIVAR porta aberta");
        EXPECT_EQ(b.depoisDaConfiguracao(), esperado) << c.ativo << c.resultado;
        EXPECT_EQ(b.ecf.fpAtivo, c.ativo);
        EXPECT_EQ(b.dono.device()->Ativo(), c.ativo);
        // New frames come from the identification made on reopening, also after the library's -27.
        // With an inactive driver the operation must send the printer nothing.
        EXPECT_EQ(emu.quadros().size() > antes, c.ativo) << c.ativo << c.resultado;
    }
    // The identification goes to the printer and then into the library's settings, the port kept.
    Bancada b("KESTRUNOVA_DARUMA_FALSA", true);
    b.ecf.Ativar();
    b.chamadas();
    // The two arguments are stored crosswise: the second one, the MD-5 text, goes to MensagemApl1
    // and the first, the program's name, to MensagemApl2.
    b.ecf.IdentificaPAF(QStringLiteral("Kestrunova 1.0"), QStringLiteral("MD-5:0123abcd"));
    const QList<QStringList> c = b.chamadas();
    EXPECT_TRUE(c.contains(QStringList{"regAlterarValor_Daruma", "ECF\\MensagemApl1", "MD-5:0123abcd"}));
    EXPECT_TRUE(c.contains(QStringList{"regAlterarValor_Daruma", "ECF\\MensagemApl2", "Kestrunova 1.0"}));
    EXPECT_FALSE(c.contains(QStringList{"DESATIVAR", "porta fechada"}));
    EXPECT_TRUE(b.dono.device()->Ativo());
}

TEST(DarumaBiblioteca, ArgumentosDeCadaOperacao)
{
    // The mirror takes type 1 with six-digit dates or type 2 with COO numbers padded to at least
    // six digits: 7 becomes 000007 and 1234567 keeps its seven. The legal files use eight-digit
    // dates under DATAM. The binary download passes its limits as given, so "10" is not padded,
    // and tdmfdTotal ignores them and asks for 000001 to 999999.
    const struct {
        const char* nome;
        std::function<void(TVOZaECFDaruma&, const QByteArray&)> operacao;
        // The recorded call with its fields joined by spaces, as depoisDaConfiguracao returns it.
        const char* chamada;
        // What the fake writes into its file. Finding it at the destination shows that the file
        // was really brought from the library's folder to the requested path.
        const char* conteudo;
    } casos[] = {
        {"espelho por datas",
         [](TVOZaECFDaruma& e, const QByteArray& a) { e.EspelhoMFD_DLL(dia1, dia15, a, {docTodos}); },
         "rGerarEspelhoMFD_ECF_Daruma 1 011226 151226 0700", "ESPELHO\t1\t011226\t151226\r\n"},
        {"espelho por COO", [](TVOZaECFDaruma& e, const QByteArray& a) { e.EspelhoMFD_DLL(7, 1234567, a, {docCF}); },
         "rGerarEspelhoMFD_ECF_Daruma 2 000007 1234567 0700", "ESPELHO\t2\t000007\t1234567\r\n"},
        {"MF por CRZ",
         [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 20, a, {docTodos}, finMF, tpcCRZ); },
         "rGerarRelatorio_ECF_Daruma MF CRZ 000001 000020 0700", "MF\tCRZ\t000001\t000020\r\n"},
        {"MFD por COO",
         [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(3, 4, a, {docTodos}, finMFD, tpcCOO); },
         "rGerarRelatorio_ECF_Daruma MFD COO 000003 000004 0700", "MFD\tCOO\t000003\t000004\r\n"},
        {"TDM por datas",
         [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {docTodos}, finTDM); },
         "rGerarRelatorio_ECF_Daruma TDM DATAM 01122026 15122026 0700", "TDM\tDATAM\t01122026\t15122026\r\n"},
        {"Sintegra",
         [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {docTodos}, finSintegra); },
         "rGerarRelatorio_ECF_Daruma SINTEGRA DATAM 01122026 15122026 0700", "SINTEGRA\tDATAM\t01122026\t15122026\r\n"},
        {"SPED", [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {docTodos}, finSPED); },
         "rGerarRelatorio_ECF_Daruma SPED DATAM 01122026 15122026 0700", "SPED\tDATAM\t01122026\t15122026\r\n"},
        {"MFD binária por datas",
         [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_Binario_DLL(tdmfdData, a, "01122026", "15122026"); },
         "rEfetuarDownloadMFD_ECF_Daruma DATAM 01122026 15122026 saida.bin 0700", "MFD"},
        {"MFD binária por COO",
         [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_Binario_DLL(tdmfdCOO, a, "10", "20"); },
         "rEfetuarDownloadMFD_ECF_Daruma COO 10 20 saida.bin 0700", "MFD"},
        {"MFD binária inteira",
         [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_Binario_DLL(tdmfdTotal, a, "10", "20"); },
         "rEfetuarDownloadMFD_ECF_Daruma COO 000001 999999 saida.bin 0700", "MFD"},
        {"MF binária", [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMF_Binario_DLL(a); },
         "rEfetuarDownloadMF_ECF_Daruma saida.bin 0700", "MF"},
    };
    for (const auto& c : casos) {
        Bancada b;
        b.ecf.Ativar();
        // One name serves every case. It appears in the recorded binary downloads, where the
        // library receives the requested name, and not in the reports, which the library writes
        // under names of its own.
        const QByteArray destino = b.usuario("saida.bin");
        c.operacao(b.ecf, destino);
        const QStringList r = b.depoisDaConfiguracao();
        EXPECT_EQ(s(r.value(1)), c.chamada) << c.nome;
        EXPECT_EQ(s(lerArquivo(QFile::decodeName(destino))), c.conteudo) << c.nome;
    }
    // The bitmap: its position in two digits, "000" centred, "001" otherwise; the program folder.
    for (const TVOZaAlinhamento alinhamento : {alCentro, alEsquerda, alDireita}) {
        Bancada b;
        const QByteArray img = QFile::encodeName(b.caminho(QStringLiteral("promo.bmp")));
        // The image has to exist and pass for a bitmap, or the driver refuses it before loading
        // the library.
        gravarArquivo(QFile::decodeName(img), "BM");
        b.ecf.ProgramarBitmapPromocional(3, img, alinhamento);
        const QList<QStringList> c = b.chamadas();
        EXPECT_EQ(s(Bancada::pastaDaBiblioteca(c)), s(plat::PastaPrograma()));
        QStringList esperado{QStringLiteral("eCarregarBitmapPromocional_ECF_Daruma"), QFile::decodeName(img),
                             QStringLiteral("03"), alinhamento == alCentro ? "000" : "001"};
        EXPECT_TRUE(c.contains(esperado)) << alinhamento;
    }
}

TEST(DarumaBiblioteca, ArquivoColocadoSemTocarNoResto)
{
    Bancada b;
    b.ecf.Ativar();
    // The user's own files of the library's names stay as they are.
    gravarArquivo(b.caminho("usuario/Espelho_MFD.txt"), "do usuário");
    // The name the library gives an MFD file by dates, which is what the second operation below
    // asks for. Moving the library's output through the user's folder would overwrite this file.
    gravarArquivo(b.caminho("usuario/ATO_MFD_DATA.TXT"), "do usuário");
    gravarArquivo(b.caminho("usuario/espelho.txt"), "antigo");
    b.ecf.EspelhoMFD_DLL(1, 2, b.usuario("espelho.txt"), {docTodos});
    b.ecf.ArquivoMFD_DLL(dia1, dia15, b.usuario("mfd.txt"), {docTodos}, finMFD);
    EXPECT_EQ(s(lerArquivo(b.caminho("usuario/espelho.txt"))), "ESPELHO\t2\t000001\t000002\r\n");
    EXPECT_EQ(s(lerArquivo(b.caminho("usuario/mfd.txt"))), "MFD\tDATAM\t01122026\t15122026\r\n");
    EXPECT_EQ(s(lerArquivo(b.caminho("usuario/Espelho_MFD.txt"))), "do usuário");
    EXPECT_EQ(s(lerArquivo(b.caminho("usuario/ATO_MFD_DATA.TXT"))), "do usuário");
    // Requested under the library's own name, the file is replaced, nothing more.
    b.ecf.ArquivoMFD_DLL(4, 5, b.usuario("ato_mfd_coo.txt"), {docTodos}, finMFD, tpcCOO);
    EXPECT_EQ(s(lerArquivo(b.caminho("usuario/ato_mfd_coo.txt"))), "MFD\tCOO\t000004\t000005\r\n");
    // The two files kept from the start, espelho.txt, mfd.txt and ato_mfd_coo.txt make five. A
    // leftover under the library's upper-case name would be a sixth.
    EXPECT_EQ(QDir(b.caminho("usuario")).entryList(QDir::Files).size(), 5);
    // The private folders are gone.
    EXPECT_TRUE(QDir(b.caminho("tmp")).isEmpty());
}

TEST(DarumaBiblioteca, BibliotecaSemArquivo)
{
    // The library reports success and writes nothing, which the driver must still turn into an
    // error. The message quotes the file the library should have written: its own name for the
    // mirror and the reports, the requested one, saida.txt, for the binary download. The report's
    // text also gives the code and whether it was read on line.
    const struct {
        bool ativo;
        std::function<void(TVOZaECFDaruma&, const QByteArray&)> operacao;
        const char* mensagem;
    } casos[] = {
        {true, [](TVOZaECFDaruma& e, const QByteArray& a) { e.EspelhoMFD_DLL(1, 2, a, {docTodos}); },
         "Erro na execução de rGerarEspelhoMFD_ECF_Daruma.\r\nArquivo: \"Espelho_MFD.txt\" não gerado"},
        {true, [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 2, a, {docTodos}, finMFD, tpcCOO); },
         "Erro na execução de xrGerarRelatorio_ECF_Daruma.\r\nCod: 1 Operação realizada com sucesso.\r\n"
         "Modo: On-Line\r\nArquivo: \"ATO_MFD_COO.TXT\" não gerado"},
        {false, [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {docTodos}, finSPED); },
         "Erro na execução de xrGerarRelatorio_ECF_Daruma.\r\nCod: 1 Operação realizada com sucesso.\r\n"
         "Modo: Off-Line\r\nArquivo: \"SPED_DRM.TXT\" não gerado"},
        {true, [](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMF_Binario_DLL(a); },
         "Erro na execução de rEfetuarDownloadMF_ECF_Daruma.\r\nArquivo: \"saida.txt\" não gerado"},
    };
    for (const auto& c : casos) {
        Bancada b;
        if (c.ativo)
            b.ecf.Ativar();
        qputenv("KESTRUNOVA_DARUMA_SEM_ARQUIVOS", "1");
        // A neighbour that must be the sole file left at the end, showing that the failure neither
        // created the requested file nor removed anything.
        gravarArquivo(b.caminho("usuario/outro.txt"), "outro");
        EXPECT_EQ(s(erroDe([&] { c.operacao(b.ecf, b.usuario("saida.txt")); })), c.mensagem);
        EXPECT_EQ(b.ecf.fpAtivo, c.ativo);
        EXPECT_EQ(QDir(b.caminho("usuario")).entryList(QDir::Files), QStringList{"outro.txt"});
    }
}

TEST(DarumaBiblioteca, ForaDeLinhaLeOsBinariosCopiados)
{
    // Off line (driver inactive, a Daruma component): the three binaries of the user's folder are
    // read from the library's own copies. On line whenever an ESC/ECF component is active.
    const struct {
        TVOZaECFModelo modelo;
        // The component's state, held by dono and separate from the driver's fpAtivo, which stays
        // false in these cases. It matters for the ESC/ECF model alone: the Daruma case is off
        // line although its component is active.
        bool componenteAtivo;
        const char* funcao;
    } casos[] = {
        {ecfDaruma, true, "rGerarRelatorioOffline_ECF_Daruma"},
        {ecfEscECF, false, "rGerarRelatorioOffline_ECF_Daruma"},
        {ecfEscECF, true, "rGerarRelatorio_ECF_Daruma"},
    };
    for (const auto& c : casos) {
        Bancada b;
        b.dono.modelo = c.modelo;
        b.dono.ativo = c.componenteAtivo;
        // Three different contents, since the fake records what it read from each path. A swapped
        // or missing copy would show in the last three fields of the call.
        gravarArquivo(b.caminho("usuario/Daruma.mf"), "mf");
        gravarArquivo(b.caminho("usuario/Daruma.mfd"), "mfd");
        gravarArquivo(b.caminho("usuario/Daruma.inf"), "inf");
        b.ecf.ArquivoMFD_DLL(1, 2, b.usuario("ato.txt"), {docTodos}, finTDM, tpcCRZ);
        const QList<QStringList> lista = b.chamadas();
        const QString local = Bancada::pastaDaBiblioteca(lista);
        QStringList chamada;
        // The settings come first in the record, so the report's call is picked out by its prefix,
        // which the on-line and off-line functions share.
        for (const QStringList& l : lista)
            if (l.value(0).startsWith(QLatin1String("rGerar")))
                chamada = l;
        ASSERT_EQ(s(chamada.value(0)), c.funcao);
        // The on-line report takes no input files, so the paths of the copies are checked for the
        // off-line one alone.
        if (chamada.value(0) == QLatin1String("rGerarRelatorioOffline_ECF_Daruma")) {
            EXPECT_EQ(chamada.mid(1), (QStringList{"TDM", "CRZ", "000001", "000002", local + "Daruma.mf",
                                                    local + "Daruma.mfd", local + "Daruma.inf", "0700", "mf", "mfd",
                                                    "inf"}));
        }
        EXPECT_EQ(s(lerArquivo(b.caminho("usuario/ato.txt"))), "TDM\tCRZ\t000001\t000002\r\n");
        EXPECT_EQ(s(lerArquivo(b.caminho("usuario/Daruma.mfd"))), "mfd");
        // The on-line reading also leaves the driver inactive: it was not active before, so it is
        // not opened after.
        EXPECT_FALSE(b.ecf.fpAtivo);
    }
}

TEST(DarumaBiblioteca, CAT52ComOsArquivosDaBiblioteca)
{
    Bancada b;
    b.ecf.Ativar();
    QDir().mkpath(b.caminho("cat52"));
    // A file already in the destination, to show that the folder is added to and not emptied.
    gravarArquivo(b.caminho("cat52/anterior.txt"), "anterior");
    b.ecf.PafMF_GerarCAT52(dia1, dia15, b.caminho("cat52/"), QStringLiteral("DR0001"));
    EXPECT_EQ(s(b.depoisDaConfiguracao().value(1)), "rGerarRelatorio_ECF_Daruma NFPTDM DATAM 01122026 15122026 0700");
    // The library's own files come over; its legal file's name does not.
    EXPECT_EQ(QDir(b.caminho("cat52")).entryList(QDir::Files),
              (QStringList{"anterior.txt", "NFP_01122026.TXT"}));
    EXPECT_EQ(s(lerArquivo(b.caminho("cat52/anterior.txt"))), "anterior");
}

TEST(DarumaBiblioteca, RecusasAntesDeCarregar)
{
    // The list of valid purposes in the message depends on the interval: the one for counters
    // stops at NFPTDM, and the one for dates adds SINTEGRA and SPED. The bitmap cases go through
    // position, blank path, missing file and type, each with the earlier conditions met, so one
    // check answers at a time.
    const struct {
        std::function<void(TVOZaECFDaruma&, const QByteArray&)> operacao;
        const char* mensagem;
    } casos[] = {
        {[](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 2, a, {docTodos}, finSPED, tpcCOO); },
         "Finalidades SINTEGRA e SPED somente podem ser utilizadas por DATA DE MOVIMENTO"},
        {[](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 2, a, {docTodos}, finSintegra, tpcCRZ); },
         "Finalidades SINTEGRA e SPED somente podem ser utilizadas por DATA DE MOVIMENTO"},
        {[](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 2, a, {docTodos}, finRZ, tpcCOO); },
         "Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM"},
        {[](TVOZaECFDaruma& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {docTodos}, finRFD); },
         "Finalidade não reconhecida, finalidades válidas: MF, MFD, TDM, NFP, NFPTDM, SINTEGRA, SPED"},
        {[](TVOZaECFDaruma& e, const QByteArray& a) {
             // A cast to a value that is neither CRZ nor COO, to reach the refusal for an unknown
             // counter.
             e.ArquivoMFD_DLL(1, 2, a, {docTodos}, finMF, TVOZaECFTipoContador(9));
         },
         "Tipo de contador desconhecido, tipos válidos: CRZ, COO"},
        {[](TVOZaECFDaruma& e, const QByteArray&) { e.ProgramarBitmapPromocional(6, "/x.bmp", alCentro); },
         "Posição do Bitmap dever ser um número entre 1 e 5."},
        {[](TVOZaECFDaruma& e, const QByteArray&) { e.ProgramarBitmapPromocional(1, "   ", alCentro); },
         "Caminho para o arquivo de imagem não foi informado."},
        {[](TVOZaECFDaruma& e, const QByteArray&) { e.ProgramarBitmapPromocional(1, "/nao/existe.bmp", alCentro); },
         "Arquivo \"/nao/existe.bmp\", não foi encontrado."},
        {[](TVOZaECFDaruma& e, const QByteArray& a) { e.ProgramarBitmapPromocional(1, a, alCentro); },
         "Arquivo \"(a)\", deve ser um arquivo do tipo bitmap."},
    };
    for (const auto& c : casos) {
        Bancada b;
        b.ecf.Ativar();
        b.chamadas();
        // A file that does exist, so the bitmap case that receives it is refused for its type and
        // not for being absent.
        const QByteArray png = b.usuario("promo.png");
        gravarArquivo(QFile::decodeName(png), "PNG");
        const QString erro = erroDe([&] { c.operacao(b.ecf, png); });
        // The temporary path is not known when the table is written, so "(a)" stands in the
        // message for it and is replaced here.
        EXPECT_EQ(s(erro), s(QString::fromUtf8(c.mensagem).replace(QLatin1String("(a)"), QFile::decodeName(png))));
        EXPECT_TRUE(b.chamadas().isEmpty()) << c.mensagem;
        EXPECT_TRUE(b.ecf.fpAtivo);
    }
    // A legacy printer has no promotional bitmap: nothing is checked or called.
    Bancada b;
    // Position 9 and an empty path would both be refused on an MFD printer. Returning without an
    // error shows that the printer's kind is tested before the arguments.
    b.ecf.fpMFD = false;
    b.ecf.ProgramarBitmapPromocional(9, "", alCentro);
    EXPECT_TRUE(b.chamadas().isEmpty());
}

TEST(DarumaBiblioteca, IdentificacaoNaBibliotecaNuncaFalha)
{
    {
        Bancada b;
        b.ecf.Ativar();
        b.chamadas();
        b.ecf.IdentificaPAFDLL(QStringLiteral("Kestrunova 1.0"), QStringLiteral("MD-5:0123abcd"));
        QStringList ultimas;
        for (const QStringList& c : b.chamadas())
            ultimas << c.join(QLatin1Char(' '));
        // Fatal, because the last two lines are taken by position. They must be the two messages,
        // written after the whole configuration.
        ASSERT_GE(ultimas.size(), 2);
        EXPECT_EQ(ultimas.mid(ultimas.size() - 2),
                  (QStringList{"regAlterarValor_Daruma ECF\\MensagemApl1 MD-5:0123abcd",
                               "regAlterarValor_Daruma ECF\\MensagemApl2 Kestrunova 1.0"}));
        // The driver keeps its port.
        EXPECT_FALSE(ultimas.contains(QStringLiteral("DESATIVAR porta fechada")));
        EXPECT_TRUE(b.dono.device()->Ativo());
        EXPECT_FALSE(b.ecf.fsBiblioteca.Carregada());
    }
    {
        Bancada b;
        // The failing message is reported in the log with its code and call. An exception would
        // escape the test, as erroDe is deliberately not used around these calls.
        qputenv("KESTRUNOVA_DARUMA_FALHA_CHAVE", "ECF\\MensagemApl1=-2");
        b.ecf.IdentificaPAFDLL(QStringLiteral("Kestrunova 1.0"), QStringLiteral("abc"));
        EXPECT_TRUE(b.log.contains(QStringLiteral("   Erro: -2 ao chamar: \r\n"
                                                  "xregAlterarValor_Daruma( \"ECF\\MensagemApl1\",  \"abc\" )")))
            << s(b.log.join(QLatin1Char('|')));
        EXPECT_FALSE(b.ecf.fsBiblioteca.Carregada());
    }
    {
        Bancada b;
        // Even a library that cannot be loaded raises nothing here. The driver was not activated,
        // so the record has no mark of its own and must stay empty.
        QFile::remove(b.caminho("daruma/DarumaFrameWork.so"));
        b.ecf.IdentificaPAFDLL(QStringLiteral("x"), QStringLiteral("y"));
        EXPECT_TRUE(b.chamadas().isEmpty());
    }
}

}  // namespace
