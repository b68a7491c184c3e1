// The FiscNET printers' memory files, made by their makers' libraries: the detail-memory mirror,
// the legal MF, MFD and TDM files and the binary copies of both memories. The protocol does not
// deliver them; the make chooses the libraries: DataRegis and TermoPrinter ship the G2 generator,
// Elgin its own library (told the port in ELGIN.ini), every other make Leitura with ATO17. Each
// library opens the serial port itself: the driver lets the port go for the calls and takes it
// back afterwards, also when a call fails.
//
// The libraries' working files (Elgin's download ".mfd", the memory images "Memoria.tdm" and
// "VOZa.TDM", the binary copies "VOZaMF.MF" and "VOZaMFD.MFD") and the files they make are kept
// in a private working folder; what was asked for is then copied onto the requested name. Nothing
// in the user's folder is removed but the requested file itself, which is made again.
#include "VOZaECFFiscNET.h"

#include "VOZaECFBibliotecaFabricante.h"

#include <PastaPrograma.h>
#include <TextoAnsi.h>
#include <VOZaDevice.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFDono.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTipos.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace fiscnetbib {

// An empty text travels as a null pointer.
const char* Texto(const QByteArray& t)
{
    // The pointer belongs to t, so it is good only while that array lives: callers pass named
    // arrays, or temporaries that last until the end of the call expression.
    return t.isEmpty() ? nullptr : t.constData();
}

// Pads on the left to six digits, so 123 becomes "000123". A number with more than six digits is
// not cut.
QByteArray Contador6(qint64 n)
{
    return QByteArray::number(n).rightJustified(6, '0');
}

// An invalid date formats to an empty text, which Texto then passes to the library as a null
// pointer.
QByteArray Data(const QDateTime& d, const char* formato)
{
    return d.toString(QLatin1String(formato)).toLatin1();
}

QString Aspas(const QString& t)
{
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString Numero(int r)
{
    return QString::number(r);
}

// "Cod.: " + the result + " - " + its meaning (empty for a code the libraries do not describe).
QString CodigoG2(int r)
{
    // Serves the G2 and Leitura calls, whose failures are described by the same table. Elgin's
    // failures show the bare number, because its results are not looked up there.
    return QStringLiteral("Cod.: ") + Numero(r) + QStringLiteral(" - ") + TVOZaECFFiscNET::DescricaoErroDLL(r);
}

// Called once a library has returned its success code: a result that claims success without
// leaving a file stops the work here, before anything is copied to the requested name.
void Exige(const QString& Arquivo, const QString& Mensagem)
{
    if (!QFileInfo::exists(Arquivo))
        throw EVOZaECFErro(Mensagem);
}

QString NaoGerado(const QString& Funcao, const QString& Arquivo)
{
    return QStringLiteral("Erro na execução de ") + Funcao + QStringLiteral(".\r\nArquivo: ") + Aspas(Arquivo) +
           QStringLiteral(" não gerado");
}

QString BinarioNaoGerado(const QString& Funcao)
{
    return QStringLiteral("Erro na execução de ") + Funcao + QStringLiteral(".\r\nArquivo binário não gerado!");
}

// The requested file is made anew: an old one left there would pass for the new one.
void RemoveAnterior(const QString& Arquivo)
{
    // A missing file or a folder passes untouched. An existing file that cannot be removed stops
    // the request before any library is called.
    if (QFileInfo(Arquivo).isFile() && !QFile::remove(Arquivo))
        throw EVOZaECFErro(QStringLiteral("Não foi possível substituir o arquivo: ") + Aspas(Arquivo));
}

// A name that ends at its folder ("C:\\PAF\\", "/var/paf/", an existing folder) has no file part.
bool SoPasta(const QString& Nome)
{
    // A trailing slash is enough even when the folder does not exist yet. Without one, only a
    // folder already on disk counts, so a new name without an extension is taken as a file.
    return Nome.endsWith(QLatin1Char('/')) || Nome.endsWith(QLatin1Char('\\')) || QFileInfo(Nome).isDir();
}

// Only the letters and digits of a serial number go into a file name: what the printer answers is
// no path.
QString LetrasEDigitos(const QString& Texto)
{
    // For example "AB-12/3" becomes "AB123": separators, dots and accented letters all drop out,
    // so the serial number cannot lead the name into another folder.
    QString r;
    for (const QChar c : Texto)
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            r += c;
    return r;
}

// absolutePath gives the folder without a closing slash, and the slash is added because the result
// is handed on as a folder path.
QString PastaDe(const QString& Arquivo)
{
    return QFileInfo(Arquivo).absolutePath() + QLatin1Char('/');
}

// Converts to the byte encoding the system uses for file names, unlike the other texts, which go
// through TextoParaAnsi.
QByteArray Local(const QString& Arquivo)
{
    return QFile::encodeName(Arquivo);
}

// Elgin's image of both memories into Trabalho.
void LeMemoriasElgin(TVOZaECFFiscNET::FuncaoElginLeMemorias f, const QString& Trabalho, const QByteArray& Serie)
{
    // Elgin's functions report success with 1, while the G2 and Leitura functions report it with
    // 0. Keep the two tests apart when adding a call.
    const int r = f(Local(Trabalho).constData(), Texto(Serie), 1);
    if (r != 1)
        throw EVOZaECFErro(QStringLiteral("Erro ao executar Elgin_LeMemoriasBinario.\r\nCod.: ") + Numero(r));
    Exige(Trabalho, BinarioNaoGerado(QStringLiteral("Elgin_LeMemoriasBinario")));
}

// Leitura's image of both memories into Trabalho.
void LeMemoriasLeitura(TVOZaECFFiscNET::FuncaoReadLeMemorias f, const QByteArray& Porta, const QString& Trabalho,
                       const QByteArray& Serie)
{
    // Here 0 is the success result. Any other value goes through CodigoG2, which adds the
    // description when the table has one.
    const int r = f(Texto(Porta), Local(Trabalho).constData(), Texto(Serie), "1");
    if (r != 0)
        throw EVOZaECFErro(QStringLiteral("Erro ao executar DLLReadLeMemorias.\r\n") + CodigoG2(r));
    Exige(Trabalho, BinarioNaoGerado(QStringLiteral("DLLReadLeMemorias")));
}

}  // namespace fiscnetbib

using namespace fiscnetbib;

// What the libraries need to know about the printer, gathered by ValoresDLL while the driver still
// holds the port. NumSerie keeps the serial number as text for file names, and Serie is the same
// value in ANSI for the calls.
struct TVOZaECFFiscNET::TValoresDLL {
    QByteArray Porta;
    QByteArray Modelo;
    QString NumSerie;
    QByteArray Serie;
    QByteArray Usuario;
};

// Decides which libraries are loaded, which slot runs the calls and which branch each operation
// takes, so all of them must ask here. The make is searched for inside the list, not the other way
// round, and an empty text would be found in any list; hence the first test. The comparison is in
// lower case.
TVOZaECFFiscNET::TGrupoBiblioteca TVOZaECFFiscNET::GrupoBiblioteca() const
{
    // A substring test, as the makes have always been told apart; an empty make is none of them.
    if (!fsMarcaECF.isEmpty() && QStringLiteral("dataregis|termoprinter").contains(fsMarcaECF))
        return gbG2;
    if (fsMarcaECF == QLatin1String("elgin"))
        return gbElgin;
    return gbLeitura;
}

// The codes are negative and count down from -1, so the index is -Codigo - 1: -1 gives entry 0 and
// -7 gives entry 6, the invalid date. Zero, positive codes and codes below -17 fall outside the
// table and give an empty text. The order of the entries is therefore part of the contract.
QString TVOZaECFFiscNET::DescricaoErroDLL(int Codigo)
{
    static const char* const textos[] = {
        "Erro ao executar comando EmiteLeituraX.",
        "Erro ao executar comando EmiteLeituraMF.",
        "Erro ao executar comando EmiteLeituraFitaDetalhe.",
        "Comando Inexistente.",
        "Erro ao obter dados de impressão.",
        "Erro ao acessar o arquivo.",
        "Erro ao executar comando.Data inválida.",
        "Não existe redução executada na data informada.",
        "Modelo não permitido.",
        "Comando inválido.",
        "Biblioteca não foi encontrada.",
        "Sem Sinal de CTS.",
        "Nome do arquivo inválido",
        "Intervalo de data não permitido",
        "Caminho de origem não permitido.",
        "Caminho de destino não permitido.",
        "Erro Desconhecido.",
    };
    const int i = -Codigo - 1;
    if (i < 0 || i >= int(std::size(textos)))
        return QString();
    // The table holds accented letters as UTF-8 bytes, so a Latin-1 conversion would garble them.
    return QString::fromUtf8(textos[i]);
}

// Creates the library object at first use and keeps it in the slot, so later calls get the same
// one. The name counts only at that first use.
TVOZaECFBibliotecaFabricante& TVOZaECFFiscNET::Biblioteca(TBiblioteca& Slot, const char* Nome)
{
    if (!Slot)
        Slot = std::make_shared<TVOZaECFBibliotecaFabricante>(this, QString::fromLatin1(Nome));
    return *Slot;
}

// Ties the function pointers of the current make's group to its library and fills the slot that
// ExecutaNaBiblioteca dereferences. It must therefore run before ExecutaNaBiblioteca and before
// any call through those pointers. The pointers of the other groups are left as they were.
void TVOZaECFFiscNET::LoadDLLFunctions()
{
    switch (GrupoBiblioteca()) {
    case gbG2: {
        TVOZaECFBibliotecaFabricante& b = Biblioteca(fsBibliotecaG2, "DLLG2_Gerador.dll");
        b.Vincular(xGera_AtoCotepe1704_Periodo_MFD, "Gera_AtoCotepe1704_Periodo_MFD");
        b.Vincular(xGera_AtoCotepe1704_Periodo_MF, "Gera_AtoCotepe1704_Periodo_MF");
        b.Vincular(xGera_PAF, "Gera_PAF");
        break;
    }
    case gbElgin: {
        TVOZaECFBibliotecaFabricante& b = Biblioteca(fsBibliotecaElgin, "Elgin.dll");
        b.Vincular(xElgin_AbrePortaSerial, "Elgin_AbrePortaSerial");
        b.Vincular(XElgin_FechaPortaSerial, "Elgin_FechaPortaSerial");
        b.Vincular(xElgin_DownloadMFD, "Elgin_DownloadMFD");
        b.Vincular(xElgin_FormatoDadosMFD, "Elgin_FormatoDadosMFD");
        b.Vincular(xElgin_LeMemoriasBinario, "Elgin_LeMemoriasBinario");
        b.Vincular(xElgin_GeraArquivoATO17Binario, "Elgin_GeraArquivoATO17Binario");
        break;
    }
    // This group needs two libraries: one reads the memories into an image, the other turns that
    // image into the legal file. Each has its own slot.
    case gbLeitura:
        Biblioteca(fsBibliotecaLeitura, "Leitura.dll").Vincular(xDLLReadLeMemorias, "DLLReadLeMemorias");
        Biblioteca(fsBibliotecaATO17, "ATO17.dll").Vincular(xDLLATO17GeraArquivo, "DLLATO17GeraArquivo");
        break;
    }
}

// Does nothing outside the Elgin group. The open is tried with the settings already in place
// first; only results -4 and -5 lead to rewriting ELGIN.ini and one second attempt. Whoever calls
// this must close the port through XElgin_FechaPortaSerial, which the callers do with a scope
// guard set right after it returns.
void TVOZaECFFiscNET::AbrePortaSerialDLL(const QString& Porta, const QString& Pasta)
{
    if (GrupoBiblioteca() != gbElgin)
        return;
    LoadDLLFunctions();
    GravaLog("   xElgin_AbrePortaSerial");
    int r = xElgin_AbrePortaSerial();
    if (r == -4 || r == -5) {
        // The library reads its port and folders from ELGIN.ini in the program folder.
        const QString arquivo = plat::PastaPrograma() + QStringLiteral("ELGIN.ini");
        // The file is loaded before the four keys are set, so the writing starts from what it
        // already holds.
        TVOZaECFArquivoIni ini(arquivo);
        ini.Carregar();
        const QString secao = QStringLiteral("Sistema");
        ini.WriteString(secao, QStringLiteral("Porta"), Porta);
        ini.WriteString(secao, QStringLiteral("Path"), Pasta);
        ini.WriteString(secao, QStringLiteral("PathRFD"), Pasta);
        ini.WriteString(secao, QStringLiteral("Gera_RFD_REDZ"), QStringLiteral("1"));
        ini.Gravar();
        // Leaves the file readable and writable by its owner only.
        QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        GravaLog("   xElgin_AbrePortaSerial");
        r = xElgin_AbrePortaSerial();
    }
    // Judges the last attempt, whether first or second. Any result but 1 throws, so a normal
    // return means that the port is open.
    if (r != 1)
        throw EVOZaECFErro(QStringLiteral("Erro: ") + Numero(r) +
                           QStringLiteral(" ao abrir a Porta com:\r\nElgin_AbrePortaSerial()"));
}

// Call it before ExecutaNaBiblioteca, which deactivates the driver: the serial number, model and
// user come from the driver's own getters, and the port name from its device.
TVOZaECFFiscNET::TValoresDLL TVOZaECFFiscNET::ValoresDLL()
{
    TValoresDLL v;
    v.Porta = plat::TextoParaAnsi(fpDevice->Porta());
    v.Modelo = plat::TextoParaAnsi(GetSubModeloECF());
    v.NumSerie = GetNumSerie();
    v.Serie = plat::TextoParaAnsi(v.NumSerie);
    bool ok = false;
    // Going through an integer drops spaces and leading zeros, so "0002" travels as "2". A user
    // that is not a number becomes "1".
    const int usuario = GetUsuarioAtual().trimmed().toInt(&ok);
    v.Usuario = QByteArray::number(ok ? usuario : 1);
    return v;
}

// Runs Chamadas with the driver deactivated, so that the library can open the serial port. The
// state is noted beforehand, since SetAtivo(false) changes it, and the second function given to
// Executa reactivates only a driver that was active on entry. LoadDLLFunctions must have filled
// the slot first, because it is dereferenced here without a test.
void TVOZaECFFiscNET::ExecutaNaBiblioteca(const std::function<void()>& Chamadas)
{
    const bool ativo = fpAtivo;
    TBiblioteca& b = GrupoBiblioteca() == gbG2 ? fsBibliotecaG2
                     : GrupoBiblioteca() == gbElgin ? fsBibliotecaElgin
                                                    : fsBibliotecaLeitura;
    b->Executa(
        [&] {
            GravaLog("   Desativando VOZaECF");
            SetAtivo(false);
            Chamadas();
        },
        [&] {
            if (ativo)
                SetAtivo(true);
        });
}

// --- the mirror ---------------------------------------------------------------------------------------

void TVOZaECFFiscNET::EspelhoElgin(const char* Tipo, const QByteArray& Inicial, const QByteArray& Final,
                                   const QByteArray& Usuario, const QByteArray& NomeArquivo)
{
    // The relative name is resolved and the port name read before the library work begins; the
    // calls then use only these copies.
    const QString destino = QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath();
    const QString porta = fpDevice->Porta();
    RemoveAnterior(destino);
    const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaFiscNET"));
    const QString download = pasta.arquivo(QStringLiteral(".mfd"));
    // The formatted mirror keeps the requested file name but is first written in the private
    // folder.
    const QString saida = pasta.arquivo(QFileInfo(destino).fileName());
    ExecutaNaBiblioteca([&] {
        AbrePortaSerialDLL(porta, PastaDe(destino));
        // The port is the library's until it is closed: closed also after a failure, or the
        // driver could not take it back.
        const auto fecha = qScopeGuard([this] { XElgin_FechaPortaSerial(); });
        GravaLog("   xElgin_DownloadMFD");
        // The mirror takes two steps with the same type and range: the download brings the memory
        // into the working file, then the formatting call turns that file into the text. Each step
        // is checked by its result and by its file before the next one starts.
        int r = xElgin_DownloadMFD(Local(download).constData(), Tipo, Texto(Inicial), Texto(Final), Texto(Usuario));
        if (r != 1)
            throw EVOZaECFErro(QStringLiteral("Erro ao executar Elgin_DownloadMFD.\r\nCod.: ") + Numero(r));
        Exige(download, NaoGerado(QStringLiteral("Elgin_DownloadMFD"), download));
        GravaLog("   xElgin_FormatoDadosMFD");
        r = xElgin_FormatoDadosMFD(Local(download).constData(), Local(saida).constData(), "0", Tipo, Texto(Inicial),
                                   Texto(Final), Texto(Usuario));
        if (r != 1)
            throw EVOZaECFErro(QStringLiteral("Erro ao executar Elgin_FormatoDadosMFD.\r\nCod.: ") + Numero(r));
        Exige(saida, NaoGerado(QStringLiteral("Elgin_FormatoDadosMFD"), destino));
        // Reached only when both steps succeeded, so a failure leaves no partial mirror under the
        // requested name.
        TVOZaECFBibliotecaFabricante::Copia(saida, destino);
    });
}

// Only Elgin's library makes the mirror here. For the other makes the request goes back to the
// owner component's serial reading, which also honours Documentos; Elgin's path does not use that
// set.
void TVOZaECFFiscNET::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                     const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos)
{
    if (GrupoBiblioteca() != gbElgin) {
        fpDono->LeituraMFDSerial(DataInicial, DataFinal, QFile::decodeName(NomeArquivo), Documentos);
        return;
    }
    LoadDLLFunctions();
    // Type "1" is the range by date, written as day, month and two-digit year: 5 March 2024
    // travels as "050324". The empty user reaches the library as a null pointer.
    EspelhoElgin("1", Data(DataInicial, "ddMMyy"), Data(DataFinal, "ddMMyy"), QByteArray(), NomeArquivo);
}

void TVOZaECFFiscNET::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                                     TVOZaECFTipoDocumentoSet Documentos)
{
    if (GrupoBiblioteca() != gbElgin) {
        fpDono->LeituraMFDSerial(COOInicial, COOFinal, QFile::decodeName(NomeArquivo), Documentos);
        return;
    }
    LoadDLLFunctions();
    // Type "2" is the range by COO, with six-digit counters, and this one carries the user.
    // ValoresDLL is evaluated as an argument, so it has finished before EspelhoElgin lets the port
    // go.
    EspelhoElgin("2", Contador6(COOInicial), Contador6(COOFinal), ValoresDLL().Usuario, NomeArquivo);
}

// --- the legal files ----------------------------------------------------------------------------------

void TVOZaECFFiscNET::GeraArquivoDLL(bool PorData, const QDateTime& DataInicial, const QDateTime& DataFinal,
                                     int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                                     TVOZaECFFinalizaArqMFD Finalidade)
{
    // Both forms of ArquivoMFD_DLL end here. The order matters: printer values first, then the
    // library functions, the destination and the private folder, and only then the calls with the
    // driver deactivated.
    const TValoresDLL v = ValoresDLL();
    // Fills both ends of the range, as dates in the format the library expects or as six-digit
    // counters. The format is ignored when the range is by counter.
    const auto faixa = [&](const char* formatoData, QByteArray& inicial, QByteArray& final) {
        inicial = PorData ? Data(DataInicial, formatoData) : Contador6(ContInicial);
        final = PorData ? Data(DataFinal, formatoData) : Contador6(ContFinal);
    };
    LoadDLLFunctions();
    const TGrupoBiblioteca grupo = GrupoBiblioteca();

    // The type for Elgin and Leitura; the G2 branch chooses a function instead. finNFPTDM gives
    // "TDM" only for a range by date: by counter it stays "MFD".
    const char* tipo = "MFD";
    if (Finalidade == finMF)
        tipo = "MF";
    else if (Finalidade == finTDM || (PorData && Finalidade == finNFPTDM))
        tipo = "TDM";

    QString nome = QFile::decodeName(NomeArquivo);
    // A folder alone gets the day's PAF file name.
    if (PorData && Finalidade == finNFPTDM && SoPasta(nome)) {
        if (!nome.endsWith(QLatin1Char('/')) && !nome.endsWith(QLatin1Char('\\')))
            nome += QLatin1Char('/');
        nome += NomeArquivoCAT52(fpRFDID, LetrasEDigitos(v.NumSerie), DataInicial.date());
    }
    // Backslashes become slashes before the path is resolved, so that a Windows-style name is
    // split into folder and file on every platform.
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString destino = QFileInfo(nome).absoluteFilePath();
    RemoveAnterior(destino);
    const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaFiscNET"));
    const QString saida = pasta.arquivo(QFileInfo(destino).fileName());
    const QByteArray saidaLocal = Local(saida);

    ExecutaNaBiblioteca([&] {
        QByteArray inicial, final;
        switch (grupo) {
        case gbG2: {
            faixa("dd/MM/yyyy", inicial, final);
            // By counter, G2 always uses Gera_PAF, whatever Finalidade says. By date, finMF picks
            // the MF function and every other purpose the MFD one.
            const QString funcao = PorData ? QStringLiteral("Gera_AtoCotepe1704_Periodo_MFD") : QStringLiteral("Gera_PAF");
            FuncaoG2 f = xGera_PAF;
            if (PorData)
                f = Finalidade == finMF ? xGera_AtoCotepe1704_Periodo_MF : xGera_AtoCotepe1704_Periodo_MFD;
            GravaLog("   x" + funcao.toLatin1());
            const int r = f(Texto(v.Porta), Texto(v.Modelo), saidaLocal.constData(), Texto(inicial), Texto(final));
            if (r != 0)
                throw EVOZaECFErro(QStringLiteral("Erro ao executar ") + funcao + QStringLiteral(".\r\n") + CodigoG2(r));
            if (PorData)
                Exige(saida, NaoGerado(funcao, destino));
            else
                Exige(saida, QStringLiteral("Erro na execução de Gera_PAF.\r\n: ") + Aspas(destino) +
                                 QStringLiteral(" não gerado"));
            break;
        }
        case gbElgin: {
            faixa("yyyyMMdd", inicial, final);
            // The library's port is opened inside the calls, after the driver has let go of it,
            // and the guard below closes it before the driver is reactivated.
            AbrePortaSerialDLL(QString::fromLatin1(v.Porta), PastaDe(destino));
            const auto fecha = qScopeGuard([this] { XElgin_FechaPortaSerial(); });
            const QString memoria = pasta.arquivo(QStringLiteral("Memoria.tdm"));
            GravaLog("   xElgin_LeMemoriasBinario");
            LeMemoriasElgin(xElgin_LeMemoriasBinario, memoria, v.Serie);
            GravaLog("   xElgin_GeraArquivoATO17Binario");
            // Works from the image just read, not from the printer. "D" marks a range by date and
            // "C" one by counter; dates travel as yyyyMMdd, so 5 March 2024 is "20240305".
            const int r = xElgin_GeraArquivoATO17Binario(Local(memoria).constData(), saidaLocal.constData(),
                                                         Texto(inicial), Texto(final), PorData ? "D" : "C",
                                                         Texto(v.Usuario), tipo);
            if (r != 1)
                throw EVOZaECFErro(QStringLiteral("Erro ao executar Elgin_GeraArquivoATO17Binario.\r\nCod.: ") +
                                   Numero(r));
            Exige(saida, NaoGerado(QStringLiteral("Elgin_GeraArquivoATO17Binario"), destino));
            break;
        }
        case gbLeitura: {
            faixa("yyyyMMdd", inicial, final);
            const QString memoria = pasta.arquivo(QStringLiteral("VOZa.TDM"));
            GravaLog("   xDLLReadLeMemorias");
            LeMemoriasLeitura(xDLLReadLeMemorias, v.Porta, memoria, v.Serie);
            GravaLog("   xDLLATO17GeraArquivo");
            // The range marker differs from Elgin's: here "M" goes with dates and "C" with
            // counters. Success is 0.
            const int r = xDLLATO17GeraArquivo(Local(memoria).constData(), saidaLocal.constData(), Texto(inicial),
                                               Texto(final), PorData ? "M" : "C", "1", tipo);
            if (r != 0)
                throw EVOZaECFErro(QStringLiteral("Erro ao executar DLLATO17GeraArquivo.\r\n") + CodigoG2(r));
            Exige(saida, NaoGerado(QStringLiteral("DLLATO17GeraArquivo"), destino));
            break;
        }
        }
        // Shared by the three branches, which throw on failure and so never get here without a
        // finished file.
        TVOZaECFBibliotecaFabricante::Copia(saida, destino);
    });
}

void TVOZaECFFiscNET::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                     const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet,
                                     TVOZaECFFinalizaArqMFD Finalidade)
{
    // The zero counters are fillers: with PorData true only the dates are read.
    GeraArquivoDLL(true, DataInicial, DataFinal, 0, 0, NomeArquivo, Finalidade);
}

void TVOZaECFFiscNET::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                                     TVOZaECFTipoDocumentoSet, TVOZaECFFinalizaArqMFD Finalidade, TVOZaECFTipoContador)
{
    // The empty dates are fillers: with PorData false they are neither formatted nor used to build
    // a file name.
    GeraArquivoDLL(false, QDateTime(), QDateTime(), ContInicial, ContFinal, NomeArquivo, Finalidade);
}

// --- the binary copies --------------------------------------------------------------------------------

void TVOZaECFFiscNET::CopiaBinariaDLL(const QString& NomeTrabalho, const QByteArray& NomeArquivo,
                                      const QByteArray& Inicial, const QByteArray& Final)
{
    // Same order as in GeraArquivoDLL: the printer values are read while the driver is active, the
    // old file is removed, and the functions are tied before ExecutaNaBiblioteca needs the slot.
    const TValoresDLL v = ValoresDLL();
    const QString destino = QFileInfo(QFile::decodeName(NomeArquivo)).absoluteFilePath();
    RemoveAnterior(destino);
    LoadDLLFunctions();
    const TGrupoBiblioteca grupo = GrupoBiblioteca();
    const TVOZaECFPastaPrivada pasta(QStringLiteral("VOZaFiscNET"));
    const QString trabalho = pasta.arquivo(NomeTrabalho);
    ExecutaNaBiblioteca([&] {
        switch (grupo) {
        case gbG2: {
            GravaLog("   xGera_PAF");
            // Only G2 receives Inicial and Final. The Elgin and Leitura branches read an image of
            // the memories without a range.
            const int r = xGera_PAF(Texto(v.Porta), Texto(v.Modelo), Local(trabalho).constData(), Texto(Inicial),
                                    Texto(Final));
            if (r != 0)
                throw EVOZaECFErro(QStringLiteral("Erro ao executar Gera_PAF.\r\n") + CodigoG2(r));
            Exige(trabalho, QStringLiteral("Erro na execução de Gera_PAF.\r\n: ") + Aspas(destino) +
                                QStringLiteral(" não gerado"));
            break;
        }
        case gbElgin: {
            AbrePortaSerialDLL(QString::fromLatin1(v.Porta), PastaDe(destino));
            const auto fecha = qScopeGuard([this] { XElgin_FechaPortaSerial(); });
            GravaLog("   xElgin_LeMemoriasBinario");
            LeMemoriasElgin(xElgin_LeMemoriasBinario, trabalho, v.Serie);
            break;
        }
        case gbLeitura:
            GravaLog("   xDLLReadLeMemorias");
            LeMemoriasLeitura(xDLLReadLeMemorias, v.Porta, trabalho, v.Serie);
            break;
        }
        // Only a finished copy takes the requested name: a failed download leaves none there.
        TVOZaECFBibliotecaFabricante::Copia(trabalho, destino);
    });
}

void TVOZaECFFiscNET::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    // The MF copy has no range of its own, so the widest six-digit one is given; it matters only
    // to the G2 branch.
    CopiaBinariaDLL(QStringLiteral("VOZaMF.MF"), NomeArquivo, "000001", "999999");
}

void TVOZaECFFiscNET::ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD, const QByteArray& NomeArquivo,
                                             const QByteArray& StrInicial, const QByteArray& StrFinal)
{
    // The caller's limits pass through as they came, without padding or checks, and the download
    // type plays no part in the copy.
    CopiaBinariaDLL(QStringLiteral("VOZaMFD.MFD"), NomeArquivo, StrInicial, StrFinal);
}
