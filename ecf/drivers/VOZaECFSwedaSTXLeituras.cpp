// The Sweda STX readings of the fiscal memory and of the detail tape over the printer's own
// protocol: printed on paper, or sent back as text in reading blocks.
#include "VOZaECFSwedaSTX.h"

#include <QStringList>

namespace {

QByteArray Modo(bool Simplificada)
{
    return Simplificada ? "S" : "C";
}

// Only the day is sent; the time of day is dropped.
QByteArray Data(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
}

// A long reading takes about one second for every two reductions, documents or days.
int TempoLeitura(qint64 Quantos)
{
    // A range given backwards counts as zero and still gets the 30 seconds of base time; 100
    // reductions get 100 / 2 + 30 = 80 seconds.
    return int(std::max<qint64>(Quantos, 0) / 2 + 30);
}

}  // namespace

// Sends a reading command and splits the returned text into lines. Linhas is replaced only after
// the answer has arrived, so an exception from the command leaves the caller's list as it was.
void TVOZaECFSwedaSTX::LeituraTexto(const QByteArray& Comando, int TempoLimite, QStringList& Linhas)
{
    QByteArray texto = ExtraiRetornoLeitura(EnviaComando(Comando, TempoLimite));
    // The pairs go first: if single carriage returns were changed before them, each pair would
    // become two line feeds and add an empty line.
    texto.replace("\r\n", "\n");
    texto.replace('\r', '\n');
    // Only one final line feed is dropped, so that the split does not end in an empty line; blank
    // lines before it remain.
    if (texto.endsWith('\n'))
        texto.chop(1);
    Linhas.clear();
    // Splitting an empty text would give a list with one empty line instead of an empty list.
    if (!texto.isEmpty())
        Linhas = DecodificarPaginaDeCodigoECF(texto).split(QLatin1Char('\n'));
}

void TVOZaECFSwedaSTX::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    EnviaComando("17|" + QByteArray::number(ReducaoInicial) + '|' + QByteArray::number(ReducaoFinal) + '|' +
                 Modo(Simplificada));
}

void TVOZaECFSwedaSTX::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    // Set before the command is sent, as in LeituraX, because it concerns the wait for that
    // command's answer.
    fsAguardaImpressao = true;
    EnviaComando("18|" + Data(DataInicial) + '|' + Data(DataFinal) + '|' + Modo(Simplificada));
}

void TVOZaECFSwedaSTX::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                                  bool Simplificada)
{
    // The subtraction is done in 64 bits so that extreme limits cannot overflow an int.
    LeituraTexto("17|" + QByteArray::number(ReducaoInicial) + '|' + QByteArray::number(ReducaoFinal) + '|' +
                     Modo(Simplificada) + "|TXT|CPWIN",
                 TempoLeitura(qint64(ReducaoFinal) - ReducaoInicial), Linhas);
}

void TVOZaECFSwedaSTX::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                                  QStringList& Linhas, bool Simplificada)
{
    // From the 1st to the 31st of a month daysTo gives 30, so the limit is 45 seconds.
    LeituraTexto("18|" + Data(DataInicial) + '|' + Data(DataFinal) + '|' + Modo(Simplificada) + "|TXT||CPWIN",
                 TempoLeitura(DataInicial.date().daysTo(DataFinal.date())), Linhas);
}

void TVOZaECFSwedaSTX::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet)
{
    LeituraTexto("44|" + QByteArray::number(COOInicial) + '|' + QByteArray::number(COOFinal) + "||TXT|CPWIN",
                 TempoLeitura(qint64(COOFinal) - COOInicial), Linhas);
}

void TVOZaECFSwedaSTX::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                        TVOZaECFTipoDocumentoSet)
{
    LeituraTexto("45|" + Data(DataInicial) + '|' + Data(DataFinal) + "|TXT|CPWIN",
                 TempoLeitura(DataInicial.date().daysTo(DataFinal.date())), Linhas);
}

void TVOZaECFSwedaSTX::LeituraXSerial(QStringList& Linhas)
{
    // There is no range to estimate the time from, so the driver's current time-out serves as the
    // limit.
    LeituraTexto("15|TXT|CPWIN", TimeOut(), Linhas);
}
