// The readings through the component: lines decoded from a page-850 printer, the file variants
// written in the ANSI page under their own label, the detail-memory refusal before anything is sent,
// and the period as the binary download takes it.
#include <Arquivos.h>
#include <TextoAnsi.h>
#include <VOZaECF.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// "MÉDIA" as a page-850 printer sends it (É is 0x90).
const QByteArray media850("M\x90" "DIA 10,00");

// Stands in for a printer: the overrides send nothing and add one entry per call to chamadas.
// Those that return lines also hand back the same two fixed ones, so a test can check both what
// reached the driver and what the caller got.
class DriverLeituras : public TVOZaECFClass {
public:
    explicit DriverLeituras(QObject* dono) : TVOZaECFClass(dono)
    {
        // This name comes back in the refusal text, "ECF Leituras não é MFD", so the two must
        // change together.
        fpModeloStr = QStringLiteral("Leituras");
        // The component has to decode by this page: linhas() passes the printer's bytes on read as
        // ANSI, and "MÉDIA" is expected at the caller.
        fpPaginaDeCodigo = 850;
        ultimo = this;
    }
    ~DriverLeituras() override
    {
        // Cleared only while it still points here, so a driver built before the old one is
        // destroyed keeps its place in the pointer.
        if (ultimo == this)
            ultimo = nullptr;
    }
    static inline DriverLeituras* ultimo = nullptr;
    // Opens the protected flag to the tests. It starts off, and the second test relies on that for
    // its refusals.
    void SetMFD(bool v) { fpMFD = v; }

    QStringList chamadas;
    // The command log is read at the moment of the call, so the component must have set it before
    // calling the driver. An X reading gives "X [LeituraXSerial( Linhas )]".
    void registra(const QString& s) { chamadas << s + " [" + QString::fromUtf8(ComandoLOG()) + "]"; }
    void linhas(QStringList& l) { l = QStringList{QStringLiteral("LEITURA"), plat::AnsiParaTexto(media850)}; }

    void LeituraXSerial(QStringList& l) override
    {
        registra(QStringLiteral("X"));
        linhas(l);
    }
    void LeituraMemoriaFiscal(int a, int b, bool s) override
    {
        registra(QStringLiteral("MF %1 %2 ").arg(a).arg(b) + (s ? "true" : "false"));
    }
    void LeituraMemoriaFiscal(const QDateTime& a, const QDateTime& b, bool s) override
    {
        registra(QStringLiteral("MF ") + a.date().toString(Qt::ISODate) + " " + b.date().toString(Qt::ISODate) +
                 (s ? " true" : " false"));
    }
    void LeituraMemoriaFiscalSerial(int a, int b, QStringList& l, bool) override
    {
        registra(QStringLiteral("MFSerial %1 %2").arg(a).arg(b));
        linhas(l);
    }
    void LeituraMFDSerial(int a, int b, QStringList& l, TVOZaECFTipoDocumentoSet) override
    {
        registra(QStringLiteral("MFDSerial %1 %2").arg(a).arg(b));
        linhas(l);
    }
    void LeituraMFDSerial(const QDateTime&, const QDateTime&, QStringList& l, TVOZaECFTipoDocumentoSet) override
    {
        registra(QStringLiteral("MFDSerial datas"));
        linhas(l);
    }
    void EspelhoMFD_DLL(int, int, const QByteArray& f, TVOZaECFTipoDocumentoSet) override
    {
        registra(QStringLiteral("Espelho ") + f);
    }
    void ArquivoMFD_DLL(const QDateTime&, const QDateTime&, const QByteArray& f, TVOZaECFTipoDocumentoSet,
                        TVOZaECFFinalizaArqMFD) override
    {
        registra(QStringLiteral("ArquivoMFD ") + f);
    }
    void ArquivoMF_Binario_DLL(const QByteArray& f) override { registra(QStringLiteral("MFBin ") + f); }
    void ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD t, const QByteArray& f, const QByteArray& i,
                                const QByteArray& fim) override
    {
        // The quotes keep an absent limit visible: a download without a period is recorded as
        // "MFDBin 0 mfd.bin '' ''".
        registra(QStringLiteral("MFDBin %1 ").arg(int(t)) + f + " '" + i + "' '" + fim + "'");
    }
};

class VOZaECFLeituras : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before SetModelo, which is what brings the driver into being; d() has nothing
        // to point to until then.
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverLeituras>(dono); });
        ecf.SetModelo(ecfBematech);
        ASSERT_TRUE(pasta.isValid());
    }
    // Runs while ecf is still alive, and takes the factory out of the registry shared with the
    // other tests.
    void TearDown() override { RegistrarDriverECF(ecfBematech, {}); }
    DriverLeituras& d() { return *DriverLeituras::ultimo; }
    QByteArray conteudo(const QString& nome)
    {
        QFile f(nome);
        // The marker tells a missing file from an empty one, which would otherwise compare alike.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }

    TVOZaECF ecf;
    QTemporaryDir pasta;
};

const QDateTime dia1(QDate(2026, 12, 1), QTime(0, 0));
// The hour differs from that of dia1 on purpose of comparison: periods and logs carry the date
// alone, so 23:59 leaves no trace in '19122026'.
const QDateTime dia19(QDate(2026, 12, 19), QTime(23, 59));

TEST_F(VOZaECFLeituras, LinhasDecodificadasEArquivosNaPaginaAnsi)
{
    const QStringList esperadas{QStringLiteral("LEITURA"), QStringLiteral("MÉDIA 10,00")};
    QStringList linhas;
    ecf.LeituraXSerial(linhas);
    EXPECT_EQ(linhas, esperadas);
    // Without the flag the next reading would be refused instead of decoded.
    d().SetMFD(true);
    ecf.SetComandoLOG(QByteArray());
    ecf.LeituraMFDSerial(10, 12, linhas, TVOZaECFTipoDocumentoSet{docTodos});
    EXPECT_EQ(linhas, esperadas);

    // the file variants: the ANSI page, CR LF after every line, each under the label of the file
    const QByteArray arquivo = plat::TextoParaAnsi(QStringLiteral("LEITURA\r\nMÉDIA 10,00\r\n"));
    const QString x = pasta.filePath(QStringLiteral("x.txt"));
    const QString mf = pasta.filePath(QStringLiteral("mf.txt"));
    const QString mfd = pasta.filePath(QStringLiteral("mfd.txt"));
    // Drops the entries of the list readings above, so the comparison below covers the file
    // variants alone.
    d().chamadas.clear();
    ecf.LeituraXSerial(x);
    ecf.LeituraMemoriaFiscalSerial(1, 5, mf, true);
    ecf.LeituraMFDSerial(dia1, dia19, mfd, TVOZaECFTipoDocumentoSet{docCF});
    EXPECT_EQ(conteudo(x), arquivo);
    EXPECT_EQ(conteudo(mf), arquivo);
    EXPECT_EQ(conteudo(mfd), arquivo);
    // The X reading is logged with "Linhas" even when it goes to a file, while the other two log
    // the path. Booleans are logged as numbers: the true given to the fiscal memory reading
    // appears as -1, and a false would be 0.
    EXPECT_EQ(d().chamadas, (QStringList{
                                QStringLiteral("X [LeituraXSerial( Linhas )]"),
                                QStringLiteral("MFSerial 1 5 [LeituraMemoriaFiscalSerial( 1 , 5 , ") + mf + " ,-1 )]",
                                QStringLiteral("MFDSerial datas [LeituraMFDSerial( 01/12/2026 , 19/12/2026 , ") + mfd +
                                    " ) ]",
                            }));

    // A file that cannot be written is an error, not a reading silently lost.
    const QString semPasta = pasta.filePath(QStringLiteral("nao/existe.txt"));
    // The folder "nao" does not exist, so the file cannot be created there and the failure has to
    // reach the caller.
    EXPECT_THROW(ecf.LeituraXSerial(semPasta), EVOZaECFErro);
    EXPECT_FALSE(QFile::exists(semPasta));
}

TEST_F(VOZaECFLeituras, MemoriaDeFitaDetalheExigidaAntesDeEnviarEPeriodosDoArquivoBinario)
{
    QStringList linhas;
    // Held as callables so that one loop can put every form through the same check: number and
    // date ranges, list and file targets, and the downloads.
    const std::function<void()> operacoesMFD[] = {
        [&] { ecf.LeituraMFDSerial(1, 2, linhas, TVOZaECFTipoDocumentoSet{docTodos}); },
        [&] { ecf.LeituraMFDSerial(dia1, dia19, linhas, TVOZaECFTipoDocumentoSet{docTodos}); },
        [&] { ecf.LeituraMFDSerial(1, 2, pasta.filePath(QStringLiteral("a.txt")), TVOZaECFTipoDocumentoSet{docTodos}); },
        [&] { ecf.EspelhoMFD_DLL(1, 2, "e.txt", TVOZaECFTipoDocumentoSet{docTodos}); },
        [&] { ecf.ArquivoMFD_DLL(dia1, dia19, "a.txt", TVOZaECFTipoDocumentoSet{docTodos}, finMFD); },
        [&] { ecf.ArquivoMF_Binario_DLL("mf.bin"); },
        [&] { ecf.ArquivoMFD_Binario_DLL("mfd.bin"); },
        [&] { ecf.ArquivoMFD_Binario_DLL("mfd.bin", dia1, dia19); },
        [&] { ecf.ArquivoMFD_Binario_DLL("mfd.bin", 7, 1234); },
    };
    for (const auto& op : operacoesMFD) {
        try {
            op();
            // Reached only when no exception came. The failure is not fatal, so the remaining
            // operations are still tried.
            ADD_FAILURE() << "sem MFD a operação seguiu";
        } catch (const EVOZaECFErro& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("ECF Leituras não é MFD"));
        }
    }
    // The refusal must come before the driver is called; an entry here would mean that something
    // had already been sent.
    EXPECT_TRUE(d().chamadas.isEmpty()) << d().chamadas.join(u'\n').toStdString();
    // The file variant must not leave an empty file behind when it is refused.
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("a.txt"))));

    // The same driver goes on from here, and its list is known to be empty, so the entries below
    // belong to these calls alone.
    d().SetMFD(true);
    ecf.EspelhoMFD_DLL(1, 2, "e.txt", TVOZaECFTipoDocumentoSet{docTodos});
    ecf.ArquivoMF_Binario_DLL("mf.bin");
    ecf.ArquivoMFD_Binario_DLL("mfd.bin");
    ecf.ArquivoMFD_Binario_DLL("mfd.bin", dia1, dia19);
    ecf.ArquivoMFD_Binario_DLL("mfd.bin", 7, 1234);
    ecf.LeituraMemoriaFiscal(3, 9, false);
    ecf.LeituraMemoriaFiscal(dia1, dia19, true);
    // The period reaches the driver as text: dates as day, month and year without separators,
    // 01/12/2026 becoming '01122026', and numbers filled with zeros to six digits, 7 becoming
    // '000007'. The log keeps the readable form, and the leading number tells the kind of period:
    // 0 none, 1 dates, 2 numbers.
    EXPECT_EQ(d().chamadas, (QStringList{
                                QStringLiteral("Espelho e.txt [EspelhoMFD_DLL( 1 , 2 , e.txt ) ]"),
                                QStringLiteral("MFBin mf.bin [ArquivoMF_Binario_DLL( mf.bin ) ]"),
                                QStringLiteral("MFDBin 0 mfd.bin '' '' [ArquivoMFD_Binario_DLL( mfd.bin ) ]"),
                                QStringLiteral("MFDBin 1 mfd.bin '01122026' '19122026' "
                                               "[ArquivoMFD_Binario_DLL( mfd.bin, 01/12/2026, 19/12/2026 ) ]"),
                                QStringLiteral("MFDBin 2 mfd.bin '000007' '001234' "
                                               "[ArquivoMFD_Binario_DLL( mfd.bin, 7, 1234 ) ]"),
                                QStringLiteral("MF 3 9 false [LeituraMemoriaFiscal( 3 , 9 ,0 )]"),
                                QStringLiteral("MF 2026-12-01 2026-12-19 true "
                                               "[LeituraMemoriaFiscal( 01/12/2026 , 19/12/2026 ,-1 )]"),
                            }));
}

}  // namespace
