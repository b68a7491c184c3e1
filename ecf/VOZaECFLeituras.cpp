// The component's readings brought to the computer (the X reading, the fiscal memory and the detail
// memory, as lines or into a file) and the detail-memory files the makers' libraries write.
#include "VOZaECF.h"

#include <Arquivos.h>
#include <TextoAnsi.h>

#include <cstring>

namespace {

// Only the calendar day goes into the label, written day first: 2024-03-05 14:30 gives 05/03/2024.
// The time of day is dropped.
QByteArray dataNoRotulo(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("dd/MM/yyyy")).toUtf8();
}

QByteArray n(int v)
{
    return QByteArray::number(v);
}

// A list as a text file of the ANSI page, every line ended by CR LF.
void gravarLinhas(const QStringList& Linhas, const QString& NomeArquivo)
{
    // The whole text is built in memory first, so the file is written by a single call. An empty
    // list still reaches that call, with no bytes.
    QByteArray dados;
    // Two lines A and B become A CR LF B CR LF, so the last line is ended like the others.
    for (const QString& l : Linhas)
        dados += plat::TextoParaAnsi(l) + "\r\n";
    // Zero means success. Any other value is an errno code, and strerror turns it into the reason
    // shown between brackets in the exception.
    const int erro = plat::GravarAtomicamente(NomeArquivo, dados, false);
    if (erro != 0)
        throw EVOZaECFErro(QStringLiteral("Erro ao gravar o arquivo: ") + NomeArquivo + QStringLiteral(" (") +
                           QString::fromLocal8Bit(std::strerror(erro)) + QLatin1Char(')'));
}

}  // namespace

// Each line goes back to its ANSI bytes and is then decoded by the driver, which knows the code
// page of its model. The list is changed in place and must pass through here once only, since a
// second pass would decode text that is already decoded. That is why the file overloads leave this
// step to the list overloads they call.
void TVOZaECF::DecodificarLinhas(QStringList& Linhas)
{
    for (QString& l : Linhas)
        l = fsECF->DecodificarPaginaDeCodigoECF(plat::TextoParaAnsi(l));
}

// Guards the detail-memory methods below. It throws before the driver is called, and the message
// names the model through ModeloStr().
void TVOZaECF::ExigeMFD()
{
    if (!MFD())
        throw EVOZaECFErro(QStringLiteral("ECF %1 não é MFD").arg(ModeloStr()));
}

// --- the X reading -----------------------------------------------------------------------------------

void TVOZaECF::LeituraXSerial(QStringList& Linhas)
{
    Rotulo("LeituraXSerial( Linhas )");
    // The driver fills the list first and the decoding follows. If the driver throws, nothing is
    // decoded and the exception goes on to the caller.
    fsECF->LeituraXSerial(Linhas);
    DecodificarLinhas(Linhas);
}

void TVOZaECF::LeituraXSerial(const QString& NomeArquivo)
{
    Rotulo("LeituraXSerial( " + NomeArquivo.toUtf8() + " )");
    // A fresh list is read and decoded before the file is touched. A failed reading throws past
    // gravarLinhas, so a file already there under that name is left as it was.
    QStringList linhas;
    LeituraXSerial(linhas);
    gravarLinhas(linhas, NomeArquivo);
}

// --- the fiscal memory -------------------------------------------------------------------------------

void TVOZaECF::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    Rotulo("LeituraMemoriaFiscal( " + n(ReducaoInicial) + " , " + n(ReducaoFinal) + " ," + FlagNoRotuloECF(Simplificada) +
           " )");
    // This overload takes no list and no file name: the driver gets the range and the flag, and
    // nothing comes back to be decoded.
    fsECF->LeituraMemoriaFiscal(ReducaoInicial, ReducaoFinal, Simplificada);
}

void TVOZaECF::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    Rotulo("LeituraMemoriaFiscal( " + dataNoRotulo(DataInicial) + " , " + dataNoRotulo(DataFinal) + " ," +
           FlagNoRotuloECF(Simplificada) + " )");
    // The driver receives the full date and time values; only the label above is cut down to the
    // day.
    fsECF->LeituraMemoriaFiscal(DataInicial, DataFinal, Simplificada);
}

void TVOZaECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                          bool Simplificada)
{
    // The file overload calls Rotulo with its own text, file name included, before it comes
    // through here. This call can therefore run with a label already given, which is the case
    // RotuloSeVazio is there for.
    RotuloSeVazio("LeituraMemoriaFiscalSerial( " + n(ReducaoInicial) + " , " + n(ReducaoFinal) + " , Linhas ," +
                  FlagNoRotuloECF(Simplificada) + " )");
    fsECF->LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, Linhas, Simplificada);
    DecodificarLinhas(Linhas);
}

void TVOZaECF::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                          QStringList& Linhas, bool Simplificada)
{
    RotuloSeVazio("LeituraMemoriaFiscalSerial( " + dataNoRotulo(DataInicial) + " , " + dataNoRotulo(DataFinal) +
                  " , Linhas ," + FlagNoRotuloECF(Simplificada) + " )");
    fsECF->LeituraMemoriaFiscalSerial(DataInicial, DataFinal, Linhas, Simplificada);
    // The decoding runs over every entry of Linhas, not just those of this reading, so the file
    // overload passes a list of its own that starts empty.
    DecodificarLinhas(Linhas);
}

void TVOZaECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, const QString& NomeArquivo,
                                          bool Simplificada)
{
    Rotulo("LeituraMemoriaFiscalSerial( " + n(ReducaoInicial) + " , " + n(ReducaoFinal) + " , " +
           NomeArquivo.toUtf8() + " ," + FlagNoRotuloECF(Simplificada) + " )");
    QStringList linhas;
    // Overload resolution picks the list version by the type of the third argument, a QStringList
    // here and a QString for the file version. The decoding happens in there and must not be
    // repeated before the lines are written.
    LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, linhas, Simplificada);
    gravarLinhas(linhas, NomeArquivo);
}

void TVOZaECF::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                          const QString& NomeArquivo, bool Simplificada)
{
    Rotulo("LeituraMemoriaFiscalSerial( " + dataNoRotulo(DataInicial) + " , " + dataNoRotulo(DataFinal) + " , " +
           NomeArquivo.toUtf8() + " ," + FlagNoRotuloECF(Simplificada) + " )");
    QStringList linhas;
    LeituraMemoriaFiscalSerial(DataInicial, DataFinal, linhas, Simplificada);
    gravarLinhas(linhas, NomeArquivo);
}

// --- the detail memory -------------------------------------------------------------------------------

void TVOZaECF::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                TVOZaECFTipoDocumentoSet Documentos)
{
    // The label names the range but not the document set, which goes to the driver only.
    RotuloSeVazio("LeituraMFDSerial( " + dataNoRotulo(DataInicial) + " , " + dataNoRotulo(DataFinal) + " , Linhas) ");
    // The order is label, check, driver. A model without detail memory is refused after the label
    // is set and before any command is sent through fsECF.
    ExigeMFD();
    fsECF->LeituraMFDSerial(DataInicial, DataFinal, Linhas, Documentos);
    DecodificarLinhas(Linhas);
}

void TVOZaECF::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos)
{
    RotuloSeVazio("LeituraMFDSerial( " + n(COOInicial) + " , " + n(COOFinal) + " , Linhas) ");
    ExigeMFD();
    fsECF->LeituraMFDSerial(COOInicial, COOFinal, Linhas, Documentos);
    DecodificarLinhas(Linhas);
}

void TVOZaECF::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& NomeArquivo,
                                TVOZaECFTipoDocumentoSet Documentos)
{
    Rotulo("LeituraMFDSerial( " + dataNoRotulo(DataInicial) + " , " + dataNoRotulo(DataFinal) + " , " +
           NomeArquivo.toUtf8() + " ) ");
    // Checked here and again in the list overload. A refusal at this point comes before any list
    // or file is made.
    ExigeMFD();
    QStringList linhas;
    LeituraMFDSerial(DataInicial, DataFinal, linhas, Documentos);
    gravarLinhas(linhas, NomeArquivo);
}

void TVOZaECF::LeituraMFDSerial(int COOInicial, int COOFinal, const QString& NomeArquivo,
                                TVOZaECFTipoDocumentoSet Documentos)
{
    Rotulo("LeituraMFDSerial( " + n(COOInicial) + " , " + n(COOFinal) + " , " + NomeArquivo.toUtf8() + " ) ");
    ExigeMFD();
    QStringList linhas;
    LeituraMFDSerial(COOInicial, COOFinal, linhas, Documentos);
    gravarLinhas(linhas, NomeArquivo);
}

// Unlike the serial readings, no lines pass through this method. The file name goes to the driver
// as the bytes received, and neither DecodificarLinhas nor gravarLinhas takes part.
void TVOZaECF::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                              TVOZaECFTipoDocumentoSet Documentos)
{
    Rotulo("EspelhoMFD_DLL( " + dataNoRotulo(DataInicial) + " , " + dataNoRotulo(DataFinal) + " , " + NomeArquivo +
           " ) ");
    ExigeMFD();
    fsECF->EspelhoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos);
}

void TVOZaECF::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                              TVOZaECFTipoDocumentoSet Documentos)
{
    Rotulo("EspelhoMFD_DLL( " + n(COOInicial) + " , " + n(COOFinal) + " , " + NomeArquivo + " ) ");
    ExigeMFD();
    fsECF->EspelhoMFD_DLL(COOInicial, COOFinal, NomeArquivo, Documentos);
}

void TVOZaECF::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                              TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade)
{
    Rotulo("ArquivoMFD_DLL( " + dataNoRotulo(DataInicial) + " , " + dataNoRotulo(DataFinal) + " , " + NomeArquivo +
           " ) ");
    ExigeMFD();
    fsECF->ArquivoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos, Finalidade);
}

// The bounds here are counter numbers, and TipoContador tells the driver which counter they belong
// to. The date overload has no such argument.
void TVOZaECF::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                              TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                              TVOZaECFTipoContador TipoContador)
{
    Rotulo("ArquivoMFD_DLL( " + n(ContInicial) + " , " + n(ContFinal) + " , " + NomeArquivo + " ) ");
    ExigeMFD();
    fsECF->ArquivoMFD_DLL(ContInicial, ContFinal, NomeArquivo, Documentos, Finalidade, TipoContador);
}

void TVOZaECF::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    Rotulo("ArquivoMF_Binario_DLL( " + NomeArquivo + " ) ");
    // The same MFD() condition applies here as to the detail-memory files, so a model that fails
    // it is refused.
    ExigeMFD();
    fsECF->ArquivoMF_Binario_DLL(NomeArquivo);
}

void TVOZaECF::ArquivoMFD_Binario_DLL(const QByteArray& NomeArquivo)
{
    Rotulo("ArquivoMFD_Binario_DLL( " + NomeArquivo + " ) ");
    ExigeMFD();
    // The three overloads share one driver call whose first argument says how the two text bounds
    // are to be read. A total copy has no range, so both go empty.
    fsECF->ArquivoMFD_Binario_DLL(tdmfdTotal, NomeArquivo, QByteArray(), QByteArray());
}

void TVOZaECF::ArquivoMFD_Binario_DLL(const QByteArray& NomeArquivo, const QDateTime& DataInicial,
                                      const QDateTime& DataFinal)
{
    Rotulo("ArquivoMFD_Binario_DLL( " + NomeArquivo + ", " + dataNoRotulo(DataInicial) + ", " +
           dataNoRotulo(DataFinal) + " ) ");
    ExigeMFD();
    // The driver takes dates as eight digits without separators, so 5 March 2024 goes as 05032024
    // while the label shows 05/03/2024.
    const QString formato = QStringLiteral("ddMMyyyy");
    fsECF->ArquivoMFD_Binario_DLL(tdmfdData, NomeArquivo, DataInicial.date().toString(formato).toLatin1(),
                                  DataFinal.date().toString(formato).toLatin1());
}

void TVOZaECF::ArquivoMFD_Binario_DLL(const QByteArray& NomeArquivo, int COOInicial, int COOFinal)
{
    Rotulo("ArquivoMFD_Binario_DLL( " + NomeArquivo + ", " + n(COOInicial) + ", " + n(COOFinal) + " ) ");
    ExigeMFD();
    // Pads with zeros on the left to six digits: 123 becomes 000123. A longer number is not cut,
    // so 1234567 keeps its seven digits.
    const auto coo = [](int v) { return QByteArray::number(v).rightJustified(6, '0'); };
    fsECF->ArquivoMFD_Binario_DLL(tdmfdCOO, NomeArquivo, coo(COOInicial), coo(COOFinal));
}
