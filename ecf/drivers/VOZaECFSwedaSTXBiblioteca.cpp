// The Sweda STX files made by the maker's library CONVECF: the detail-tape mirror, the files of the
// fiscal memory and the detail tape for their purposes, the binary copies and the CAT52 records.
// The library opens its own connection to the printer, described to it in SWC.INI in the program
// folder: the driver lets the serial port go for the calls and takes it back afterwards, also when
// a call fails.
//
// The intermediate binary files ("MF.BIN", "VOZa.MF", "TMP.MF") are made in a private working
// folder, never beside the requested file: nothing in the user's folder is removed but the
// requested file itself, which is made again.
#include "VOZaECFSwedaSTX.h"

#include "VOZaECFBibliotecaFabricante.h"

#include <PastaPrograma.h>
#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFTipos.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace swedastx {

using FuncaoSemArgumentos = int (*)();
using FuncaoAbreConnect = int (*)(int, const char*);
using FuncaoDownloadMFD = int (*)(const char*, const char*, const char*, const char*, const char*);
using FuncaoDownloadMF = int (*)(const char*);
using FuncaoReproduzir = int (*)(const char*, const char*, const char*, const char*, const char*);
using FuncaoCAT52 = int (*)(const char*, const char*);

// Pads with zeros on the left to the width the library call needs, so 123 at width 6 becomes
// "000123". Nothing is ever cut: a number with more digits than the width goes out whole.
QByteArray DigitosLib(qint64 n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

QByteArray DataLib(const QDateTime& d)
{
    // Two-digit year, so 5 March 2024 becomes "05/03/24". PafMF_GerarCAT52 does not use this
    // helper, because its library call is given a four-digit year.
    return d.toString(QStringLiteral("dd/MM/yy")).toLatin1();
}

// File names reach the driver as bytes in the file system's encoding. Qt's file classes need them
// decoded, while the library is handed the bytes themselves.
QString Local(const QByteArray& nome)
{
    return QFile::decodeName(nome);
}

// The requested file is made anew: an old one left there would pass for the new one.
void RemoveAnteriorSTX(const QByteArray& NomeArquivo)
{
    const QString f = Local(NomeArquivo);
    // A missing file or a directory of that name passes without error. A file that cannot be
    // removed stops the job here, before the driver has let the serial port go.
    if (QFileInfo(f).isFile() && !QFile::remove(f))
        throw EVOZaECFErro(QStringLiteral("Não foi possível substituir o arquivo: \"") + f + QLatin1Char('"'));
}

void ExigeArquivo(const QString& Funcao, const QByteArray& NomeArquivo)
{
    // A successful result from the library does not prove that the file is where the caller asked
    // for it, so its presence is checked separately, after the driver has the port back.
    if (!QFileInfo::exists(Local(NomeArquivo)))
        throw EVOZaECFErro(QStringLiteral("Erro na execução de ") + Funcao + QStringLiteral(".\r\nArquivo: \"") +
                           Local(NomeArquivo) + QStringLiteral("\" não gerado"));
}

// Only letters and digits go into a folder name: a serial number the printer answers is no path.
QString SerieEmPasta(const QString& Serie)
{
    QString r;
    // The ranges are plain ASCII on purpose: QChar::isLetterOrNumber would also let accented
    // letters through. Separators, dots and blanks are dropped, so "AB 12/3" becomes "AB123".
    for (const QChar c : Serie)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            r += c;
    return r;
}

}  // namespace swedastx

using namespace swedastx;

// The callers take 1 as the only success, so 0 is an error here like the negative codes. For
// example -2 gives "Cod.: -2 - Parâmetro inválido na função.", while a code without an entry, such
// as 5, gives just "Cod.: 5".
QString TVOZaECFSwedaSTX::DescricaoErroDLL(int Codigo)
{
    QString d;
    switch (Codigo) {
    case 0: d = QStringLiteral("Erro de comunicação."); break;
    case -1: d = QStringLiteral("Falta movimento em um dos arquivos binários."); break;
    case -2: d = QStringLiteral("Parâmetro inválido na função."); break;
    case -3: d = QStringLiteral("Não existe movimento"); break;
    case -27: d = QStringLiteral("Status do ECF diferente de 6,0,0,0 (Ack,St1,St2,St3)."); break;
    case -30: d = QStringLiteral("Não implementado no modelo conectado."); break;
    default: break;
    }
    const QString r = QStringLiteral("Cod.: ") + QString::number(Codigo);
    return d.isEmpty() ? r : r + QStringLiteral(" - ") + d;
}

void TVOZaECFSwedaSTX::LoadDLLFunctions()
{
    // The library object is created at the first job and kept by the driver for the later ones.
    if (!fsBiblioteca)
        fsBiblioteca = std::make_shared<TVOZaECFBibliotecaFabricante>(this, QStringLiteral("CONVECF.DLL"));
    // The pointers are stored without their signatures. Each call casts its pointer to the
    // matching alias at the top, so an alias must agree exactly with the library's parameters: the
    // compiler cannot check it.
    fsBiblioteca->Vincular(xECF_AbreConnectC, "ECF_AbreConnectC");
    fsBiblioteca->Vincular(xECF_FechaPortaSerial, "ECF_FechaPortaSerial");
    fsBiblioteca->Vincular(xECF_DownloadMFD, "ECF_DownloadMFD");
    fsBiblioteca->Vincular(xECF_DownloadMF, "ECF_DownloadMF");
    fsBiblioteca->Vincular(xECF_ReproduzirMemoriaFiscalMFD, "ECF_ReproduzirMemoriaFiscalMFD");
    fsBiblioteca->Vincular(xECF_GeraRegistrosCAT52MFD, "ECF_GeraRegistrosCAT52MFD");
}

void TVOZaECFSwedaSTX::AbrePortaDLL()
{
    // The library wants the port as a number, so the digits are collected from the port name:
    // "COM3" gives 3. A name without digits, or no device at all, gives 0.
    const QString porta = fpDevice ? fpDevice->Porta() : QString();
    QString digitos;
    for (const QChar c : porta)
        if (c.isDigit())
            digitos += c;
    const int numero = digitos.toInt();
    const int velocidade = fpDevice ? fpDevice->Baud() : 0;
    // The library opens the same serial port itself, so the driver has to release it first. The
    // caller must have noted before this point whether the driver was active.
    SetAtivo(false);
    plat::Esperar(500);

    const QString pasta = plat::PastaPrograma();
    // The folder is joined to the file name without a separator, so PastaPrograma() must end in
    // one. PastaCopiasBinarias relies on the same thing.
    const QString arquivo = pasta + QStringLiteral("SWC.INI");
    TVOZaECFArquivoIni ini(arquivo);
    ini.Carregar();
    const QString secao = QStringLiteral("COMUNICAÇÃO");
    ini.WriteString(secao, QStringLiteral("PORTA"), QString::number(numero));
    ini.WriteString(secao, QStringLiteral("VELOCIDADE"), QString::number(velocidade));
    ini.WriteString(secao, QStringLiteral("LOG"), pasta + QStringLiteral("LogDLLSweda.txt"));
    ini.WriteString(QStringLiteral("SWEDA"), QStringLiteral("DIRETORIO"), pasta);
    // The settings have to be on disk before the connection is opened below, since the library is
    // told only the folder and not the values.
    ini.Gravar();
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QByteArray p = QFile::encodeName(pasta);
    // Any result but 1 throws. ExecutaNaBiblioteca sets up its closing guard only after this
    // method returns, so a connection that did not open is not closed either.
    const int r = reinterpret_cast<FuncaoAbreConnect>(xECF_AbreConnectC)(0, p.constData());
    if (r != 1)
        throw EVOZaECFErro(QStringLiteral("Erro: ") + QString::number(r) +
                           QStringLiteral(" ao abrir a Porta com:\r\nECF_AbrePortaSerial"));
}

// Every job of the library runs through here. The order is: bind the functions, release the port,
// open the library's connection, run Chamadas, close that connection, and activate the driver
// again. Chamadas therefore runs with the driver inactive and must not ask the printer for
// registers; what it needs from them has to be read beforehand.
void TVOZaECFSwedaSTX::ExecutaNaBiblioteca(const std::function<void()>& Chamadas, bool IgnoraErroAoVoltar)
{
    LoadDLLFunctions();
    // Read before AbrePortaDLL, which deactivates the driver; afterwards the earlier state could
    // no longer be told.
    const bool ativo = fpAtivo;
    fsBiblioteca->Executa(
        [&] {
            AbrePortaDLL();
            // Closes the library's connection on a normal end and on an exception alike, so the
            // port is free again before the driver tries to take it back.
            const auto fecha = qScopeGuard([this] { reinterpret_cast<FuncaoSemArgumentos>(xECF_FechaPortaSerial)(); });
            Chamadas();
        },
        [&] {
            // A driver that was inactive before the job stays inactive.
            if (!ativo)
                return;
            try {
                SetAtivo(true);
            } catch (const std::exception& e) {
                // With IgnoraErroAoVoltar a failed reactivation is only logged and the driver may
                // stay inactive after the job; otherwise the exception goes on to the caller. The
                // binary copies and the CAT52 records use the tolerant form.
                if (!IgnoraErroAoVoltar)
                    throw;
                GravaLog(QByteArray("   Ativar: ") + e.what());
            }
        });
}

// Tipo tells the library how to read the two limits: "1" goes with dates and "2" with COO numbers.
// The limits are passed as they come, so the caller formats them to suit the type.
void TVOZaECFSwedaSTX::ChamaDownloadMFD(const QByteArray& Arquivo, const char* Tipo, const QByteArray& Inicio,
                                        const QByteArray& Fim)
{
    GravaLog("   xECF_DownloadMFD");
    const int r = reinterpret_cast<FuncaoDownloadMFD>(xECF_DownloadMFD)(Arquivo.constData(), Tipo, Inicio.constData(),
                                                                       Fim.constData(), "0");
    if (r != 1)
        throw EVOZaECFErro(QStringLiteral("Erro ao executar ECF_DownloadMFD.\r\n") + DescricaoErroDLL(r));
}

void TVOZaECFSwedaSTX::ChamaDownloadMF(const QByteArray& Arquivo)
{
    GravaLog("   xECF_DownloadMF");
    const int r = reinterpret_cast<FuncaoDownloadMF>(xECF_DownloadMF)(Arquivo.constData());
    if (r != 1)
        throw EVOZaECFErro(QStringLiteral("Erro ao executar ECF_DownloadMF.\r\n") + DescricaoErroDLL(r));
}

void TVOZaECFSwedaSTX::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                                      TVOZaECFTipoDocumentoSet)
{
    RemoveAnteriorSTX(NomeArquivo);
    // COO limits are six digits wide here, so 1 to 250 is asked for as "000001" to "000250". The
    // set of document types is not passed to the library.
    ExecutaNaBiblioteca([&] { ChamaDownloadMFD(NomeArquivo, "2", DigitosLib(COOInicial, 6), DigitosLib(COOFinal, 6)); });
    ExigeArquivo(QStringLiteral("ECF_DownloadMFD"), NomeArquivo);
}

void TVOZaECFSwedaSTX::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                      const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet)
{
    RemoveAnteriorSTX(NomeArquivo);
    ExecutaNaBiblioteca([&] { ChamaDownloadMFD(NomeArquivo, "1", DataLib(DataInicial), DataLib(DataFinal)); });
    ExigeArquivo(QStringLiteral("ECF_DownloadMFD"), NomeArquivo);
}

void TVOZaECFSwedaSTX::ReproduzMemoria(const char* Tipo, const QByteArray& Inicio, const QByteArray& Fim,
                                       const QByteArray& NomeArquivo, bool ComMF, const char* Contexto)
{
    // The folder object has to outlive both calls, because the second one is given the path of the
    // file that the first one wrote.
    const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaSwedaSTX"));
    // Stays empty unless ComMF is set, and the library then receives an empty name as its last
    // argument.
    QByteArray mf;
    if (ComMF) {
        mf = QFile::encodeName(pasta.arquivo(QStringLiteral("MF.BIN")));
        GravaLog("   xECF_DownloadMF");
        const int r = reinterpret_cast<FuncaoDownloadMF>(xECF_DownloadMF)(mf.constData());
        if (r != 1)
            throw EVOZaECFErro(QStringLiteral("Erro ao executar xECFDownloadMF\r\nCod.: ") + QString::number(r));
    }
    GravaLog("   xECF_ReproduzirMemoriaFiscalMFD");
    // Tipo, the limits and the output name are passed on unchanged; ArquivoMFD_DLL chooses "3" for
    // finTDM and "2" for the other purposes.
    const int r = reinterpret_cast<FuncaoReproduzir>(xECF_ReproduzirMemoriaFiscalMFD)(
        Tipo, Inicio.constData(), Fim.constData(), NomeArquivo.constData(), mf.constData());
    if (r != 1)
        throw EVOZaECFErro(QString::fromUtf8(Contexto) + QStringLiteral("\r\n") + DescricaoErroDLL(r));
}

void TVOZaECFSwedaSTX::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                                      TVOZaECFTipoDocumentoSet, TVOZaECFFinalizaArqMFD Finalidade,
                                      TVOZaECFTipoContador TipoContador)
{
    // The width follows the kind of counter: 12 becomes "0012" as a CRZ and "0000012" as any other
    // counter.
    const int largura = TipoContador == tpcCRZ ? 4 : 7;
    RemoveAnteriorSTX(NomeArquivo);
    ExecutaNaBiblioteca([&] {
        // Only finMF has the fiscal memory downloaded first in this counter form; finTDM changes
        // just the type.
        ReproduzMemoria(Finalidade == finTDM ? "3" : "2", DigitosLib(ContInicial, largura), DigitosLib(ContFinal, largura),
                        NomeArquivo, Finalidade == finMF, "Erro ao executar xECF_ReproduzirMemoriaFiscalMFD.");
    });
    ExigeArquivo(QStringLiteral("ECF_DownloadMFD"), NomeArquivo);
}

void TVOZaECFSwedaSTX::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                      const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet,
                                      TVOZaECFFinalizaArqMFD Finalidade)
{
    RemoveAnteriorSTX(NomeArquivo);
    ExecutaNaBiblioteca([&] {
        // By dates, finTDM takes a path of its own, which downloads the fiscal memory before the
        // reproduction.
        if (Finalidade == finTDM) {
            const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaSwedaSTX"));
            const QByteArray mf = QFile::encodeName(pasta.arquivo(QStringLiteral("VOZa.MF")));
            const QByteArray tmp = QFile::encodeName(pasta.arquivo(QStringLiteral("TMP.MF")));
            ChamaDownloadMF(mf);
            GravaLog("   xECF_ReproduzirMemoriaFiscalMFD");
            // The byte arrays made by DataLib are temporaries that live until the end of this full
            // expression, so their pointers stay valid throughout the call.
            const int r = reinterpret_cast<FuncaoReproduzir>(xECF_ReproduzirMemoriaFiscalMFD)(
                "3", DataLib(DataInicial).constData(), DataLib(DataFinal).constData(), NomeArquivo.constData(),
                tmp.constData());
            if (r != 1)
                throw EVOZaECFErro(QStringLiteral("Erro ao executar ECF_ReproduzirMemoriaFiscalMFD.\r\n") +
                                   DescricaoErroDLL(r));
            // Leaves only the lambda: the driver is still reactivated and the file is still
            // checked for below.
            return;
        }
        ReproduzMemoria("2", DataLib(DataInicial), DataLib(DataFinal), NomeArquivo, Finalidade == finMF,
                        "Erro ao executar ECF_ReproduzirMemoriaFiscalMFD.");
    });
    ExigeArquivo(QStringLiteral("ECF_DownloadMFD"), NomeArquivo);
}

// Asks for the serial number through a register, so it must be called while the driver still holds
// the port. A serial of "AB123" gives "SWEDA/AB123/" under the program folder.
QString TVOZaECFSwedaSTX::PastaCopiasBinarias()
{
    return plat::PastaPrograma() + QStringLiteral("SWEDA/") + SerieEmPasta(GetNumSerie()) + QLatin1Char('/');
}

void TVOZaECFSwedaSTX::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    // Worked out before ExecutaNaBiblioteca, since the serial number can no longer be read once
    // the driver is inactive.
    const QString copia = PastaCopiasBinarias() + SerieEmPasta(GetNumSerie()) + QStringLiteral(".MF");
    GravaLog("  Arquivo Binario deve estar em: " + QFile::encodeName(copia));
    RemoveAnteriorSTX(NomeArquivo);
    ExecutaNaBiblioteca(
        [&] {
            // Only the bare file name goes to the library, so "/tmp/x.mf" is passed as "x.mf". The
            // result is then fetched from the library's own folder.
            ChamaDownloadMF(QFile::encodeName(QFileInfo(Local(NomeArquivo)).fileName()));
            // An absent copy is no error at this point; the check after the job reports it if the
            // requested file is not there.
            if (QFileInfo::exists(copia))
                TVOZaECFBibliotecaFabricante::Copia(copia, Local(NomeArquivo));
        },
        true);
    ExigeArquivo(QStringLiteral("ECF_DownloadMF"), NomeArquivo);
}

void TVOZaECFSwedaSTX::ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                              const QByteArray& StrInicial, const QByteArray& StrFinal)
{
    // The folder is named after GetNumSerie but the file after GetNumSerieMFD, so both are read
    // here while the driver is active.
    const QString copia = PastaCopiasBinarias() + SerieEmPasta(GetNumSerieMFD()) + QStringLiteral(".MFD");
    GravaLog("  Arquivo Binario deve estar em: " + QFile::encodeName(copia));
    // Types other than date and COO are sent as "0". StrInicial and StrFinal pass through
    // untouched, so the caller supplies them in the form the type calls for.
    const char* tipo = Tipo == tdmfdData ? "1" : Tipo == tdmfdCOO ? "2" : "0";
    RemoveAnteriorSTX(NomeArquivo);
    ExecutaNaBiblioteca(
        [&] {
            ChamaDownloadMFD(QFile::encodeName(QFileInfo(Local(NomeArquivo)).fileName()), tipo, StrInicial, StrFinal);
            if (QFileInfo::exists(copia))
                TVOZaECFBibliotecaFabricante::Copia(copia, Local(NomeArquivo));
        },
        true);
    ExigeArquivo(QStringLiteral("ECF_DownloadMFD"), NomeArquivo);
}

void TVOZaECFSwedaSTX::PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString&,
                                        const QString&)
{
    ExecutaNaBiblioteca(
        [&] {
            const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaSwedaSTX"));
            const QByteArray mf = QFile::encodeName(pasta.arquivo(QStringLiteral("VOZa.MF")));
            // Downloaded once and used for every day of the period.
            ChamaDownloadMF(mf);
            // Both ends are included and the time of day is ignored: 1 to 3 March makes three
            // calls. An end before the start makes none.
            for (QDate dia = DataInicial.date(); dia <= DataFinal.date(); dia = dia.addDays(1)) {
                const QByteArray data = dia.toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
                const int r = reinterpret_cast<FuncaoCAT52>(xECF_GeraRegistrosCAT52MFD)(mf.constData(), data.constData());
                // The first day that fails ends the loop, and the message names it; the days
                // before it have already been processed.
                if (r != 1)
                    throw EVOZaECFErro(QStringLiteral("Erro ao executar ECF_DownloadMF.\r\n") + DescricaoErroDLL(r) +
                                       QStringLiteral("\r\nPara a data de: \"") + QString::fromLatin1(data) +
                                       QLatin1Char('"'));
            }
        },
        true);
}
