// The maker's library of the Bematech driver (Bemafi32) and the cheques.
//
// The library opens the printer's port by itself, so each export closes the driver's port first and
// takes it back at the end, whatever happened in between: a driver that was active is activated
// again, one that was not stays closed. The library is loaded for one export and unloaded at its
// end. The library's settings file lies beside it and is written readable by its owner only (it
// names the port and the folder the library writes in).
#include "VOZaECFBematech.h"
#include "VOZaECFBematechCampos.h"

#include <VOZaCHQClass.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFTipos.h>

#include <Arquivos.h>
#include <Relogio.h>
#include <Segredos.h>
#include <vovIni.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace bematechbib {
namespace {

const char* const kVersaoMinima = "6.1.1.6";
const QString kCRLF = QStringLiteral("\r\n");

// The library takes dates as text, day first, so 5 March 2024 goes as "05/03/2024"; the time of
// day is dropped. The cheque uses its own format, without the slashes.
QByteArray Data(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
}

// The absolute name of a file asked for, as the library takes it, and its folder (with a final "/").
QByteArray Absoluto(const QByteArray& NomeArquivo)
{
    // The file need not exist yet. A relative name is resolved here against the program's working
    // folder, so the driver's own removal and existence checks and the library all work on the
    // same full path.
    return QFile::encodeName(QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath());
}
QString PastaDe(const QByteArray& arquivo)
{
    // absolutePath() ends without a separator, so one is added: "/dados/mfd/espelho.txt" gives
    // "/dados/mfd/". This is the value that reaches the "Path" key of the settings file.
    return QFileInfo(QFile::decodeName(arquivo)).absolutePath() + QLatin1Char('/');
}

QString NaoGerado(const char* funcao, const QByteArray& arquivo)
{
    // Only the first literal goes through arg(); the file name is joined on afterwards, so a "%1"
    // inside a name stays as it is.
    return QStringLiteral("Erro na execução de %1.").arg(QString::fromLatin1(funcao)) + kCRLF +
           QStringLiteral("Arquivo: \"") + QFile::decodeName(arquivo) + QStringLiteral("\" não gerado");
}

void ExigeArquivo(const char* funcao, const QByteArray& arquivo)
{
    // This proves something only because the callers remove any older file of that name before the
    // export; otherwise a file left by an earlier run would pass for the new one.
    if (!QFile::exists(QFile::decodeName(arquivo)))
        throw EVOZaECFErro(NaoGerado(funcao, arquivo));
}

void Refusa(TVOZaECFFinalizaArqMFD Finalidade)
{
    // Both ArquivoMFD_DLL versions call this as their first step, so a refused purpose leaves an
    // existing file of the requested name in place and the driver's port untouched.
    if (Finalidade == finSintegra || Finalidade == finSPED)
        throw EVOZaECFErro(QStringLiteral("Sintegra/SPED pela biblioteca Bematech não disponível: "
                                          "dados da empresa não informados."));
}

}  // namespace
}  // namespace bematechbib

// --- the library and its settings ------------------------------------------------------------------

QString TVOZaECFBematech::MensagemErroDLL(int Codigo)
{
    // The table has gaps (nothing for -9 to -17 or -27), which is why it is searched by code and
    // not indexed. The texts are UTF-8 in the source, hence the fromUtf8 when one is used.
    static const struct {
        int codigo;
        const char* texto;
    } textos[] = {
        {0, "Erro de Comunicação !"},
        {-1, "Erro de Execução na Função. Verifique!"},
        {-2, "Parâmetro Inválido !"},
        {-3, "Alíquota não programada !"},
        {-4, "Arquivo BemaFI32.INI não encontrado. Verifique!"},
        {-5, "Erro ao Abrir a Porta de Comunicação"},
        {-6, "Impressora Desligada ou Desconectada"},
        {-7, "Banco Não Cadastrado no Arquivo BemaFI32.ini"},
        {-8, "Erro ao Criar ou Gravar no Arquivo Retorno.txt ou Status.txt"},
        {-18, "Não foi possível abrir arquivo INTPOS.001 !"},
        {-19, "Parâmetro diferentes !"},
        {-20, "Transação cancelada pelo Operador !"},
        {-21, "A Transação não foi aprovada !"},
        {-22, "Não foi possível terminal a Impressão !"},
        {-23, "Não foi possível terminal a Operação !"},
        {-24, "Forma de pagamento não programada."},
        {-25, "Totalizador não fiscal não programado."},
        {-26, "Transação já Efetuada !"},
        {-28, "Não há Informações para serem Impressas !"},
    };
    QString r = QStringLiteral("Cod.: ") + QString::number(Codigo);
    // For -6 the result is "Cod.: -6 - Impressora Desligada ou Desconectada"; for -9, which has no
    // entry, the loop finds nothing and only "Cod.: -9" is returned.
    for (const auto& t : textos)
        if (t.codigo == Codigo)
            return r + QStringLiteral(" - ") + QString::fromUtf8(t.texto);
    return r;
}

int TVOZaECFBematech::CodigoFinalidade(TVOZaECFFinalizaArqMFD Finalidade)
{
    switch (Finalidade) {
    case finMF: return 0;
    case finMFD: return 1;
    case finTDM: return 2;
    case finRZ: return 3;
    case finRFD: return 4;
    default: return 2;
    }
}

int TVOZaECFBematech::ComparaVersao(const QString& A, const QString& B)
{
    const QStringList a = A.split(QLatin1Char('.'));
    const QStringList b = B.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        // A missing or unreadable part counts as 0.
        const qlonglong x = a.value(i).trimmed().toLongLong();
        const qlonglong y = b.value(i).trimmed().toLongLong();
        // The first part that differs decides and the later ones no longer count: "6.2" against
        // "6.1.9" gives 1 at the second part.
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString TVOZaECFBematech::ArquivoIniDLL() const
{
    // The folder is derived from the library's own path, so a change of PathDLL moves the place of
    // both. Windows ignores case in the name, other file systems may not, so the spelling used
    // here is the one every caller must get from this method.
    const QString biblioteca =
        TVOZaECFBibliotecaFabricante::CaminhoBiblioteca(PathDLL(), QStringLiteral("Bemafi32.dll"));
    return QFileInfo(biblioteca).absolutePath() + QStringLiteral("/BemaFi32.ini");
}

void TVOZaECFBematech::SetChavesBiblioteca(const QString& Chave1, const QString& Chave2)
{
    // The old keys are handed over for erasing before the assignments below, because an assignment
    // only lets go of the old buffer and leaves its bytes in memory, out of reach.
    plat::ApagarSegredo(fsChaveBematech1);
    plat::ApagarSegredo(fsChaveBematech2);
    fsChaveBematech1 = Chave1.toLatin1();
    fsChaveBematech2 = Chave2.toLatin1();
}

void TVOZaECFBematech::CarregaFuncoesDLL()
{
    // The version is looked at only while this pointer is null. LiberaFuncoesDLL clears it after
    // each export, so each new loading of the library is checked again.
    if (!xBematech_FI_VersaoDll) {
        fsBibliotecaBematech.Vincular(xBematech_FI_VersaoDll, "Bematech_FI_VersaoDll");
        // The library writes its version over ten blanks; the zeros after them leave room for a
        // longer text than it should write, and the last one always ends it.
        char buffer[64];
        std::memset(buffer, 0, sizeof buffer);
        std::memset(buffer, ' ', 10);
        if (xBematech_FI_VersaoDll(buffer) == 1) {
            buffer[sizeof buffer - 1] = 0;
            const QString versao = QString::fromLatin1(buffer).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
            if (ComparaVersao(versao, QString::fromLatin1(bematechbib::kVersaoMinima)) < 0) {
                // The pointer is dropped before the throw: if it stayed bound, the test at the top
                // would skip the version check on the next call and let the refused library
                // through.
                xBematech_FI_VersaoDll = nullptr;
                throw EVOZaECFErro(QStringLiteral("A versão de Bemafi32.dll é: ") + versao + bematechbib::kCRLF +
                                   QStringLiteral("Você deve atualizar para no mímimo: ") +
                                   QString::fromLatin1(bematechbib::kVersaoMinima));
            }
        }
    }
    fsBibliotecaBematech.Vincular(xBematech_FI_ReloadINIFile, "Bematech_FI_ReloadINIFile");
    fsBibliotecaBematech.Vincular(xBematech_FI_AbrePortaSerial, "Bematech_FI_AbrePortaSerial");
    fsBibliotecaBematech.Vincular(xBematech_FI_FechaPortaSerial, "Bematech_FI_FechaPortaSerial");
    fsBibliotecaBematech.Vincular(xBematech_FI_ArquivoMFDPath, "Bematech_FI_ArquivoMFDPath");
    fsBibliotecaBematech.Vincular(xBematech_FI_EspelhoMFD, "Bematech_FI_EspelhoMFD");
    fsBibliotecaBematech.Vincular(xBematech_FI_GeraRegistrosCAT52MFD, "Bematech_FI_GeraRegistrosCAT52MFD");
    fsBibliotecaBematech.Vincular(xBematech_FI_DownloadMFD, "Bematech_FI_DownloadMFD");
    fsBibliotecaBematech.Vincular(xBematech_FI_DownloadMF, "Bematech_FI_DownloadMF");
    fsBibliotecaBematech.Vincular(xBematech_FI_RelatorioSintegraMFD, "Bematech_FI_RelatorioSintegraMFD");
    fsBibliotecaBematech.Vincular(xBematech_FI_GeraRegistrosSpedCompleto, "Bematech_FI_GeraRegistrosSpedCompleto");
}

void TVOZaECFBematech::LiberaFuncoesDLL()
{
    // The pointers are cleared together with the unloading, as they would otherwise lead into code
    // that is no longer in memory. Two of them are also read as state: a null version pointer
    // makes CarregaFuncoesDLL check again, and a null close pointer tells FechaPortaDLL there is
    // no port to close. A newly added entry point must be cleared here too.
    xBematech_FI_VersaoDll = nullptr;
    xBematech_FI_ReloadINIFile = nullptr;
    xBematech_FI_AbrePortaSerial = nullptr;
    xBematech_FI_FechaPortaSerial = nullptr;
    xBematech_FI_ArquivoMFDPath = nullptr;
    xBematech_FI_EspelhoMFD = nullptr;
    xBematech_FI_GeraRegistrosCAT52MFD = nullptr;
    xBematech_FI_DownloadMFD = nullptr;
    xBematech_FI_DownloadMF = nullptr;
    xBematech_FI_RelatorioSintegraMFD = nullptr;
    xBematech_FI_GeraRegistrosSpedCompleto = nullptr;
    fsBibliotecaBematech.Liberar();
}

void TVOZaECFBematech::GravaIniDLL(const QString& APorta, const QString& APath)
{
    const QString arquivo = ArquivoIniDLL();
    GravaLog(QStringLiteral("   Verificando arquivo: %1, Porta:%2, Path:%3").arg(arquivo, APorta, APath).toUtf8());
    TMemIniFile ini;
    // An unreadable file stops the export instead of counting as empty: the file is written back
    // whole below, so going on would wipe out the keys the driver does not manage.
    if (QFile::exists(arquivo) && !ini.CarregarArquivo(arquivo))
        throw EVOZaECFErro(QStringLiteral("Erro ao ler o arquivo: ") + arquivo);
    const QString sistema = QStringLiteral("Sistema");
    ini.WriteString(sistema, QStringLiteral("Porta"), APorta);
    ini.WriteString(sistema, QStringLiteral("ControlePorta"), QStringLiteral("1"));
    // With no path given, a "Path" already in the file stays in force.
    if (!APath.isEmpty())
        ini.WriteString(sistema, QStringLiteral("Path"), APath);
    // The owner is known only as a general object. If it is of another class the cast gives null,
    // and the key is written as 0, as for any model other than ecfEscECF.
    const auto* componente = dynamic_cast<const TVOZaECF*>(fpOwner);
    ini.WriteInteger(sistema, QStringLiteral("ProtocoloUnico"),
                     componente && componente->Modelo() == ecfEscECF ? 1 : 0);
    // The result is a system error number, 0 meaning success; a failure must stop here, because
    // the library would otherwise open the port with the old settings.
    const int e = plat::GravarAtomicamente(arquivo, ini.Texto().toLatin1(), false);
    if (e != 0)
        throw EVOZaECFErro(QStringLiteral("Erro ao gravar o arquivo: ") + arquivo + QStringLiteral(" (") +
                           plat::TextoErrno(e) + QLatin1Char(')'));
}

void TVOZaECFBematech::VerificaRetornoDLL(int Retorno, const QString& Erro)
{
    // Success is exactly 1. Zero is an error like the negative codes ("Erro de Comunicação !"), so
    // a test for zero or for a negative number would be wrong here.
    if (Retorno != 1)
        throw EVOZaECFErro(Erro + bematechbib::kCRLF + MensagemErroDLL(Retorno));
}

QByteArray TVOZaECFBematech::UsuarioDLL()
{
    return Prop().toLatin1();
}

void TVOZaECFBematech::AbrePortaDLL(const QString& APath)
{
    // Without a device the port name is empty, and it is written to the settings file that way.
    const QString porta = fpDevice ? fpDevice->Porta() : QString();
    GravaLog("   Desativando VOZaECF");
    Desativar();
    // The printer takes a moment to free the line before another program opens it.
    plat::Esperar(300);

    // A file that exists is brought up to date before the library is loaded. A missing one is not
    // created at this point: the open call then reports -4 and the branch below creates it.
    if (QFile::exists(ArquivoIniDLL()))
        GravaIniDLL(porta, APath);
    CarregaFuncoesDLL();
    // The library is told to read its settings again before the port is opened, so that it uses
    // the port and folder just written.
    xBematech_FI_ReloadINIFile();

    GravaLog("   xBematech_FI_AbrePortaSerial");
    int r = xBematech_FI_AbrePortaSerial();
    // Only -4 earns a second try, and only one. If the second call fails as well, even with -4
    // again, its code is the one VerificaRetornoDLL raises below.
    if (r == -4) {
        // The library found no settings file: it is created and the port asked for once more.
        GravaLog("      Erro = -4");
        GravaIniDLL(porta, APath);
        GravaLog("   xBematech_FI_AbrePortaSerial");
        r = xBematech_FI_AbrePortaSerial();
    }
    VerificaRetornoDLL(r, QStringLiteral("Erro em Bematech_FI_AbrePortaSerial"));
}

void TVOZaECFBematech::FechaPortaDLL(bool ReAtivar)
{
    GravaLog("   xBematech_FI_FechaPortaSerial");
    // A library that did not load has no port to close; the driver's port comes back all the same.
    if (xBematech_FI_FechaPortaSerial)
        xBematech_FI_FechaPortaSerial();
    // The library is released before the driver is activated, so the port is asked for only once
    // the library has closed it and is gone.
    LiberaFuncoesDLL();
    GravaLog(QByteArray("   Ativar VOZa: ") + (ReAtivar ? "SIM" : "NAO"));
    if (ReAtivar)
        Ativar();
}

void TVOZaECFBematech::ExportaBematech(const QString& APath, const std::function<void()>& Chamada)
{
    // Taken before AbrePortaDLL deactivates the driver; read any later, it would no longer tell
    // whether the caller had the driver active.
    const bool estavaAtivo = fpAtivo;
    fsBibliotecaBematech.Executa(
        [&] {
            // The handover is inside the guarded step, not ahead of it: if it fails halfway, for
            // instance on an old library version or a refused port, the driver is already
            // deactivated and FechaPortaDLL still has to bring it back.
            AbrePortaDLL(APath);
            Chamada();
        },
        [&] { FechaPortaDLL(estavaAtivo); });
}

// --- the exports ------------------------------------------------------------------------------------

void TVOZaECFBematech::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                      const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos)
{
    Q_UNUSED(Documentos);
    const QByteArray arquivo = bematechbib::Absoluto(NomeArquivo);
    const QByteArray usuario = UsuarioDLL();
    // Removed so that ExigeArquivo, after the call, can find only a file written by this export.
    // It comes after the user number is read, so a failure there costs no existing file.
    QFile::remove(QFile::decodeName(arquivo));
    ExportaBematech(bematechbib::PastaDe(arquivo), [&] {
        GravaLog("   xBematech_FI_EspelhoMFD");
        // The temporaries made by Data() live until the end of this whole statement, so their
        // pointers hold during the library call. Kept in a char pointer on a line of its own, they
        // would dangle. The "D" says that the two limits are dates.
        VerificaRetornoDLL(xBematech_FI_EspelhoMFD(arquivo.constData(), bematechbib::Data(DataInicial).constData(),
                                                   bematechbib::Data(DataFinal).constData(), "D", usuario.constData(),
                                                   fsChaveBematech1.constData(), fsChaveBematech2.constData()),
                           QStringLiteral("Erro ao executar Bematech_FI_EspelhoMFD."));
        bematechbib::ExigeArquivo("Bematech_FI_EspelhoMFD", arquivo);
    });
}

void TVOZaECFBematech::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                                      TVOZaECFTipoDocumentoSet Documentos)
{
    Q_UNUSED(Documentos);
    const QByteArray arquivo = bematechbib::Absoluto(NomeArquivo);
    // Both limits are built before the old file is removed and the port changes hands, so an error
    // in building them leaves everything as it was.
    const QByteArray inicial = BematechCupom::Z(COOInicial, 6);
    const QByteArray final = BematechCupom::Z(COOFinal, 6);
    const QByteArray usuario = UsuarioDLL();
    QFile::remove(QFile::decodeName(arquivo));
    ExportaBematech(bematechbib::PastaDe(arquivo), [&] {
        GravaLog("   xBematech_FI_EspelhoMFD");
        // The same library function as for the dates; the "C" tells it to read the two limits as
        // COO numbers.
        VerificaRetornoDLL(xBematech_FI_EspelhoMFD(arquivo.constData(), inicial.constData(), final.constData(), "C",
                                                   usuario.constData(), fsChaveBematech1.constData(),
                                                   fsChaveBematech2.constData()),
                           QStringLiteral("Erro ao executar Bematech_FI_EspelhoMFD."));
        bematechbib::ExigeArquivo("Bematech_FI_EspelhoMFD", arquivo);
    });
}

void TVOZaECFBematech::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                      const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos,
                                      TVOZaECFFinalizaArqMFD Finalidade)
{
    Q_UNUSED(Documentos);
    bematechbib::Refusa(Finalidade);
    const QByteArray arquivo = bematechbib::Absoluto(NomeArquivo);
    const QByteArray usuario = UsuarioDLL();
    QFile::remove(QFile::decodeName(arquivo));
    ExportaBematech(bematechbib::PastaDe(arquivo), [&] {
        // The NFP files are none of this library's.
        if (Finalidade == finNFP || Finalidade == finNFPTDM)
            return;
        GravaLog("   xBematech_FI_ArquivoMFDPath");
        // Here the limits are dates ("D"), and the purpose goes as its number: finRZ, for example,
        // is sent as 3.
        VerificaRetornoDLL(xBematech_FI_ArquivoMFDPath(nullptr, arquivo.constData(),
                                                       bematechbib::Data(DataInicial).constData(),
                                                       bematechbib::Data(DataFinal).constData(), "D",
                                                       usuario.constData(), CodigoFinalidade(Finalidade),
                                                       fsChaveBematech1.constData(), fsChaveBematech2.constData(), 1),
                           QStringLiteral("Erro ao executar xBematech_FI_ArquivoMFDPath."));
        bematechbib::ExigeArquivo("xBematech_FI_ArquivoMFDPath", arquivo);
    });
}

void TVOZaECFBematech::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                                      TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                                      TVOZaECFTipoContador TipoContador)
{
    Q_UNUSED(Documentos);
    bematechbib::Refusa(Finalidade);
    const bool crz = TipoContador == tpcCRZ;
    // The width depends on the kind of counter: 4 for a CRZ and 6 for any other kind, which is
    // treated as COO. The letter sent with them, "Z" or "C", comes from the same flag, so width
    // and letter must be changed together.
    const QByteArray inicial = BematechCupom::Z(ContInicial, crz ? 4 : 6);
    const QByteArray final = BematechCupom::Z(ContFinal, crz ? 4 : 6);
    const QByteArray arquivo = bematechbib::Absoluto(NomeArquivo);
    const QByteArray usuario = UsuarioDLL();
    QFile::remove(QFile::decodeName(arquivo));
    ExportaBematech(bematechbib::PastaDe(arquivo), [&] {
        GravaLog("   xBematech_FI_ArquivoMFDPath");
        VerificaRetornoDLL(xBematech_FI_ArquivoMFDPath(nullptr, arquivo.constData(), inicial.constData(),
                                                       final.constData(), crz ? "Z" : "C", usuario.constData(),
                                                       CodigoFinalidade(Finalidade), fsChaveBematech1.constData(),
                                                       fsChaveBematech2.constData(), 1),
                           QStringLiteral("Erro ao executar xBematech_FI_ArquivoMFDPath."));
        bematechbib::ExigeArquivo("xBematech_FI_ArquivoMFDPath", arquivo);
    });
}

void TVOZaECFBematech::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    // This call takes nothing but the file name, so neither a user number nor the keys are
    // prepared.
    const QByteArray arquivo = bematechbib::Absoluto(NomeArquivo);
    QFile::remove(QFile::decodeName(arquivo));
    ExportaBematech(bematechbib::PastaDe(arquivo), [&] {
        GravaLog("   xBematech_FI_DownloadMF");
        VerificaRetornoDLL(xBematech_FI_DownloadMF(arquivo.constData()),
                           QStringLiteral("Erro ao executar xBematech_FI_ArquivoMF."));
    });
}

void TVOZaECFBematech::ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                              const QByteArray& StrInicial, const QByteArray& StrFinal)
{
    // "1" stands for dates, "2" for COO numbers and "0" for every other type. The two limits are
    // passed on exactly as received, so the caller must write them in the form that suits the
    // type; PafMF_GerarCAT52 sends "1" with dates as dd/MM/yyyy.
    const char* tipo = Tipo == tdmfdData ? "1" : (Tipo == tdmfdCOO ? "2" : "0");
    const QByteArray arquivo = bematechbib::Absoluto(NomeArquivo);
    const QByteArray usuario = UsuarioDLL();
    QFile::remove(QFile::decodeName(arquivo));
    ExportaBematech(bematechbib::PastaDe(arquivo), [&] {
        GravaLog("   xBematech_FI_DownloadMFD");
        VerificaRetornoDLL(xBematech_FI_DownloadMFD(arquivo.constData(), tipo, StrInicial.constData(),
                                                    StrFinal.constData(), usuario.constData()),
                           QStringLiteral("Erro ao executar xBematech_FI_ArquivoMFD."));
    });
}

void TVOZaECFBematech::PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                        const QString& DirArquivos, const QString& NumeroSerie)
{
    Q_UNUSED(NumeroSerie);
    // No folder given is the working folder, never the root.
    const QString pasta =
        QDir(DirArquivos.isEmpty() ? QStringLiteral(".") : DirArquivos).absolutePath() + QLatin1Char('/');
    // The downloaded file is the source of each day's records below, so it must stay in place
    // until the loop ends. The driver does not delete it afterwards.
    const QByteArray trabalho = QFile::encodeName(pasta + QStringLiteral("download.mfd"));
    const QByteArray usuario = UsuarioDLL();
    ExportaBematech(pasta, [&] {
        GravaLog("   xBematech_FI_DownloadMFD");
        // The whole period is downloaded once; the loop then works from that file, one call per
        // day.
        VerificaRetornoDLL(xBematech_FI_DownloadMFD(trabalho.constData(), "1",
                                                    bematechbib::Data(DataInicial).constData(),
                                                    bematechbib::Data(DataFinal).constData(), usuario.constData()),
                           QStringLiteral("Erro ao executar xBematech_FI_DownloadMFD."));
        // One file of records per day, by the calendar days: the times of the two ends do not count.
        for (QDate dia = DataInicial.date(); dia <= DataFinal.date(); dia = dia.addDays(1)) {
            // Both ends are included and addDays crosses the end of a month: from 30/01 to 02/02
            // there are four calls, for 30/01, 31/01, 01/02 and 02/02. With an end before the
            // start there is no call at all.
            const QByteArray data = dia.toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
            GravaLog("   xBematech_FI_GeraRegistrosCAT52MFD " + data);
            const int r = xBematech_FI_GeraRegistrosCAT52MFD(trabalho.constData(), data.constData());
            // Not left to VerificaRetornoDLL, because the message also names the day. The first
            // day that fails ends the loop, and the driver removes nothing already written for the
            // days before it.
            if (r != 1)
                throw EVOZaECFErro(QStringLiteral("Erro ao executar xBematech_FI_GeraRegistrosCAT52MFD.") +
                                   bematechbib::kCRLF + MensagemErroDLL(r) + bematechbib::kCRLF +
                                   QStringLiteral("Para a data de: \"") + QString::fromLatin1(data) + QLatin1Char('"'));
        }
    });
}

// --- cheques ----------------------------------------------------------------------------------------

void TVOZaECFBematech::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                                     const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    const QString codigo = Banco.trimmed();
    // An empty code starts as refused, since the loop would find no wrong character in it. The
    // comparison admits the plain digits 0 to 9 only, so a sign, a point or a digit of another
    // script is refused too.
    bool numero = !codigo.isEmpty();
    for (const QChar c : codigo)
        numero = numero && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!numero)
        throw EVOZaECFCMDInvalido(QStringLiteral("Banco inválido: ") + Banco);
    // Turning the code into a number first removes extra zeros on the left: "1" becomes "001", and
    // "00341" becomes "341" instead of being cut to "003".
    const QString banco = QString::number(codigo.toLongLong()).rightJustified(3, QLatin1Char('0')).left(3);

    // The amount goes without a sign: -150.00 is printed as 150.00.
    const QByteArray valor = BematechCupom::ZR(Valor.sinal() < 0 ? -Valor : Valor, 2, 14);
    const QByteArray favorecido = BematechCupom::P(CodificarPaginaDeCodigoECF(Favorecido), 45);
    // The text is converted before it is fitted, as the width is counted in the bytes the printer
    // receives. The city stands at the right of its 27 bytes: "Campinas" gets 19 blanks before it,
    // and a longer name is cut after 27.
    const QByteArray cidade = CodificarPaginaDeCodigoECF(Cidade.trimmed()).rightJustified(27, ' ', true);
    // The only text that is cut but not filled up, so its length varies; that works because it is
    // the last part of the command. Anything placed after it would have no fixed position.
    const QByteArray observacao = CodificarPaginaDeCodigoECF(Observacao).left(120);
    // Eight digits without separators: 5 March 2024 goes as "05032024".
    const QByteArray data = Data.date().toString(QStringLiteral("ddMMyyyy")).toLatin1();

    const TVOZaCHQModelo* modelo = fsModelosCheque->AchaModeloBanco(banco);
    if (!modelo)
        throw EVOZaECFErro(QStringLiteral("Modelo de cheque do Banco: ") + banco + QStringLiteral(" não encontrado"));
    // Each position of the layout travels as one raw byte and not as digits: a position of 20 is
    // the single byte 0x14. The values must therefore fit in a byte, and their order is that of
    // the model.
    QByteArray posicoes;
    for (const int p : modelo->Posicoes())
        posicoes += char(p);

    // The character "9" is byte 57, the number of the command. The order of the parts is the order
    // in which the printer reads them, so the fields cannot be swapped.
    EnviaComandoBematech(QByteArray("9") + valor + favorecido + cidade + data + posicoes + observacao);
}

void TVOZaECFBematech::CancelaImpressaoCheque()
{
    // Commands beginning with ">" (byte 62) deal with the cheque, and the character after it picks
    // the action: "1" cancels the printing, "0" in GetChequePronto asks for the state.
    EnviaComandoBematech(QByteArray(">1"));
}

bool TVOZaECFBematech::GetChequePronto()
{
    const QByteArray r = EnviaComandoBematech(QByteArray(">0"), 1);
    // The bit 0x20 set means the cheque is not ready: a reply of 0x20 gives false and one of 0x00
    // gives true. An empty reply counts as not ready, and testing for it first keeps at(0) from
    // reading beyond the data.
    return !r.isEmpty() && !(quint8(r.at(0)) & 0x20);
}
