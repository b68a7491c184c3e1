// The Sweda driver's files made by the maker's library CONVECF (with its companion Swmfd): the
// detail-tape mirror, the detail-tape file in the official layout and the binary fiscal-memory dump.
// The library opens the serial port itself, so the driver lets it go for the calls and takes it
// back afterwards, also when a call fails.
//
// The intermediate fiscal-memory file the library reads back is made in a private folder of this
// system, never beside the requested file: nothing in the user's folder is removed but the
// requested file itself, which is made again.
#include "VOZaECFSweda.h"

#include "VOZaECFBibliotecaFabricante.h"

#include <VOZaErros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace swedabiblioteca {
namespace {

using FuncaoSemArgumentos = int (*)();
using FuncaoDownloadMFD = int (*)(const char*, const char*, const char*, const char*, const char*);
using FuncaoDownloadMF = int (*)(const char*);
using FuncaoReproduzir = int (*)(const char*, const char*, const char*, const char*, const char*);

const QString kConvecf = QStringLiteral("CONVECF.DLL");
const QString kAuxiliar = QStringLiteral("Swmfd.dll");

// Pads with zeros on the left and never cuts: 42 at width 6 gives "000042", while 1234567 at width
// 6 stays seven digits long.
QByteArray digitos(qint64 n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

// The time of day is dropped and the year keeps two digits: 5 March 2024 at 14:30 becomes
// "05/03/24". An invalid QDateTime gives an empty text.
QByteArray dataBarras(const QDateTime& d)
{
    return d.toString(QStringLiteral("dd/MM/yy")).toLatin1();
}

// File names travel through this unit as bytes, the form the library's C functions take; they are
// decoded here only for Qt's file classes and for messages.
QString local(const QByteArray& nome)
{
    return QFile::decodeName(nome);
}

// The last check of the public operations ends here: the library's calls returned 1, yet the
// requested file is not on disk.
[[noreturn]] void naoGerado(const QString& funcao, const QByteArray& NomeArquivo)
{
    throw EVOZaECFErro(QStringLiteral("Erro na execução de ") + funcao + QStringLiteral(".\r\nArquivo: \"") +
                       local(NomeArquivo) + QStringLiteral("\" não gerado"));
}

// The requested file is made anew: an old one left there would pass for the new one.
void removeAnterior(const QByteArray& NomeArquivo)
{
    const QString f = local(NomeArquivo);
    // An absent name or a folder is not a regular file, so it passes without an error. A file that
    // cannot be removed stops the operation before the driver is switched off.
    if (QFileInfo(f).isFile() && !QFile::remove(f))
        throw EVOZaECFErro(QStringLiteral("Não foi possível substituir o arquivo: \"") + f + QLatin1Char('"'));
}

}  // namespace
}  // namespace swedabiblioteca

using namespace swedabiblioteca;

// ExecutaNaBiblioteca runs this before Desativar, so a missing companion raises its error while
// the driver is still as the caller left it.
void TVOZaECFSweda::CarregaFuncoesDLL()
{
    if (!fsBiblioteca)
        fsBiblioteca = std::make_shared<TVOZaECFBibliotecaFabricante>(this, kConvecf);
    const QString caminho = TVOZaECFBibliotecaFabricante::CaminhoBiblioteca(PathDLL(), kConvecf);
    const QString pasta = QFileInfo(caminho).absolutePath();
    if (!QFileInfo::exists(TVOZaECFBibliotecaFabricante::CaminhoBiblioteca(PathDLL(), kAuxiliar)))
        throw EVOZaECFErro(QStringLiteral("Não foi encontrada a dll auxiliar Swmfd.dll."));
    // The library's own settings of a former run; only under this exact name.
    const QString ini = pasta + QStringLiteral("/SWC.INI");
    if (QFileInfo(ini).isFile())
        QFile::remove(ini);
    // The pointers are kept without their real signature, and each call casts back to one of the
    // Funcao aliases. An entry point bound here and the alias used at its call must change
    // together, since the compiler cannot check the match.
    fsBiblioteca->Vincular(xECF_AbrePortaSerial, "ECF_AbrePortaSerial");
    fsBiblioteca->Vincular(xECF_DownloadMFD, "ECF_DownloadMFD");
    fsBiblioteca->Vincular(xECF_ReproduzirMemoriaFiscalMFD, "ECF_ReproduzirMemoriaFiscalMFD");
    fsBiblioteca->Vincular(xECF_FechaPortaSerial, "ECF_FechaPortaSerial");
    fsBiblioteca->Vincular(xECF_DownloadMF, "ECF_DownloadMF");
}

void TVOZaECFSweda::AbrePortaSerialDLL()
{
    GravaLog("   xECF_AbrePortaSerial");
    // The library's functions report success as 1, and any other value becomes an error carrying
    // that number. A failure here comes before the closing guard exists, so a port that did not
    // open is not closed.
    const int r = reinterpret_cast<FuncaoSemArgumentos>(xECF_AbrePortaSerial)();
    if (r != 1)
        throw EVOZaECFErro(QStringLiteral("Erro: ") + QString::number(r) +
                           QStringLiteral(" ao abrir a Porta com:\r\nECF_AbrePortaSerial"));
}

void TVOZaECFSweda::ExecutaNaBiblioteca(const std::function<void()>& Chamadas, bool IgnoraErroAoVoltar)
{
    CarregaFuncoesDLL();
    // Read before Desativar, since it decides whether the driver is activated again at the end:
    // one that was off on entry stays off.
    const bool ativo = fpAtivo;
    Desativar();
    fsBiblioteca->Executa(
        [&] {
            AbrePortaSerialDLL();
            // Declared after the port is open and before the calls, so leaving this block closes
            // the port both on a normal return and when Chamadas throws. Ativar needs the serial
            // port free again.
            const auto fecha = qScopeGuard([this] {
                GravaLog("   xECF_FechaPortaSerial");
                reinterpret_cast<FuncaoSemArgumentos>(xECF_FechaPortaSerial)();
            });
            Chamadas();
        },
        [&] {
            if (!ativo)
                return;
            try {
                Ativar();
            } catch (const std::exception& e) {
                // Without the flag, a failed reactivation reaches the caller even though the calls
                // may have succeeded. With it, the text goes to the log and the driver stays off.
                if (!IgnoraErroAoVoltar)
                    throw;
                GravaLog(QByteArray("   Ativar: ") + e.what());
            }
        });
}

namespace {

// The value of tipo tells the library how to read the range: the callers pass "1" with dates and
// "2" with COO numbers, so it must agree with the form of inicio and fim.
void espelho(TVOZaECFSweda* ecf, QFunctionPointer f, const QByteArray& NomeArquivo, const char* tipo,
             const QByteArray& inicio, const QByteArray& fim)
{
    Q_UNUSED(ecf);
    const int r = reinterpret_cast<FuncaoDownloadMFD>(f)(NomeArquivo.constData(), tipo, inicio.constData(),
                                                          fim.constData(), "0");
    if (r != 1)
        throw EVOZaECFErro(QStringLiteral("Erro ao executar ECF_DownloadMFD.\r\nCod.: ") + QString::number(r));
}

}  // namespace

// The set in Documentos does not reach the library; only the date range selects what is mirrored.
void TVOZaECFSweda::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                   const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos)
{
    Q_UNUSED(Documentos);
    removeAnterior(NomeArquivo);
    ExecutaNaBiblioteca([&] {
        GravaLog("   xECF_DownloadMFD");
        // The pointer is read inside the lambda because CarregaFuncoesDLL binds it just before.
        // Taken outside, it would still be null on first use.
        espelho(this, xECF_DownloadMFD, NomeArquivo, "1", dataBarras(DataInicial), dataBarras(DataFinal));
    });
    // Checked apart from the return code, once the library is done and the driver is back.
    if (!QFileInfo::exists(local(NomeArquivo)))
        naoGerado(QStringLiteral("ECF_DownloadMFD"), NomeArquivo);
}

void TVOZaECFSweda::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                                   TVOZaECFTipoDocumentoSet Documentos)
{
    Q_UNUSED(Documentos);
    removeAnterior(NomeArquivo);
    ExecutaNaBiblioteca([&] {
        GravaLog("   xECF_DownloadMFD");
        // COO numbers go with six digits here: 123 to 4567 is sent as "000123" and "004567".
        espelho(this, xECF_DownloadMFD, NomeArquivo, "2", digitos(COOInicial, 6), digitos(COOFinal, 6));
    });
    if (!QFileInfo::exists(local(NomeArquivo)))
        naoGerado(QStringLiteral("ECF_DownloadMFD"), NomeArquivo);
}

// Runs only within ExecutaNaBiblioteca, which binds the pointers and opens the port. The first
// call dumps the fiscal memory, and the second reads that dump back to write NomeArquivo for the
// range.
void TVOZaECFSweda::ArquivoMFD(const QByteArray& Inicio, const QByteArray& Fim, const QByteArray& NomeArquivo)
{
    // Must live until the end of the method, as the second library call still reads MF.BIN from
    // this folder.
    const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaSweda"));
    const QByteArray mf = QFile::encodeName(pasta.arquivo(QStringLiteral("MF.BIN")));
    GravaLog("   xECF_DownloadMF");
    int r = reinterpret_cast<FuncaoDownloadMF>(xECF_DownloadMF)(mf.constData());
    if (r != 1)
        throw EVOZaECFErro(QStringLiteral("Erro ao executar xECFDownloadMF\r\nCod.: ") + QString::number(r));
    GravaLog("   xECF_ReproduzirMemoriaFiscalMFD");
    // The leading argument is the same for dates and counters, so only the form of Inicio and Fim
    // tells the ranges apart.
    r = reinterpret_cast<FuncaoReproduzir>(xECF_ReproduzirMemoriaFiscalMFD)("2", Inicio.constData(), Fim.constData(),
                                                                          NomeArquivo.constData(), mf.constData());
    if (r != 1)
        throw EVOZaECFErro(QStringLiteral("Erro ao executar xECF_ReproduzirMemoriaFiscalMFD.\r\nCod.: ") +
                           QString::number(r));
}

// Neither Documentos nor Finalidade influences the file.
void TVOZaECFSweda::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                   const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos,
                                   TVOZaECFFinalizaArqMFD Finalidade)
{
    Q_UNUSED(Documentos);
    Q_UNUSED(Finalidade);
    removeAnterior(NomeArquivo);
    ExecutaNaBiblioteca([&] { ArquivoMFD(dataBarras(DataInicial), dataBarras(DataFinal), NomeArquivo); });
    if (!QFileInfo::exists(local(NomeArquivo)))
        naoGerado(QStringLiteral("ECF_DownloadMFD"), NomeArquivo);
}

void TVOZaECFSweda::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                                   TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                                   TVOZaECFTipoContador TipoContador)
{
    Q_UNUSED(Documentos);
    Q_UNUSED(Finalidade);
    removeAnterior(NomeArquivo);
    // The counter type sets the width: 12 becomes "0012" as a CRZ and "0000012" as a COO, one
    // digit more than the mirror uses. Another type throws inside the calls, so the port is still
    // closed and the driver put back on the way out.
    ExecutaNaBiblioteca([&] {
        int largura = 0;
        if (TipoContador == tpcCRZ)
            largura = 4;
        else if (TipoContador == tpcCOO)
            largura = 7;
        else
            throw EVOZaECFErro(QStringLiteral("Tipo de contador desconhecido, tipos válidos: CRZ, COO"));
        ArquivoMFD(digitos(ContInicial, largura), digitos(ContFinal, largura), NomeArquivo);
    });
    if (!QFileInfo::exists(local(NomeArquivo)))
        naoGerado(QStringLiteral("ECF_DownloadMFD"), NomeArquivo);
}

void TVOZaECFSweda::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    removeAnterior(NomeArquivo);
    // The whole path: a bare name would have the library write in whatever folder the program
    // happens to run in, and the file asked for would never be there.
    const QByteArray caminho = QFile::encodeName(QFileInfo(local(NomeArquivo)).absoluteFilePath());
    // The only operation that passes true: a dump already written is not reported as failed
    // because the printer did not reactivate. The driver may therefore be inactive when this
    // returns normally.
    ExecutaNaBiblioteca([&] {
        GravaLog("   xECF_DownloadMF");
        const int r = reinterpret_cast<FuncaoDownloadMF>(xECF_DownloadMF)(caminho.constData());
        if (r != 1)
            throw EVOZaECFErro(QStringLiteral("Erro ao executar ECF_DownloadMF.\r\nCod.: ") + QString::number(r));
    }, true);
    if (!QFileInfo::exists(local(NomeArquivo)))
        naoGerado(QStringLiteral("ECF_DownloadMF"), NomeArquivo);
}
