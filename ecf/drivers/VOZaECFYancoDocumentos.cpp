// The Yanco driver's documents besides the receipt: the managerial report and the linked receipt
// with their lines and their close, the X reading and the Z reduction, the drawer, summer time, the
// operator and the fiscal-memory readings.
#include "VOZaECFYanco.h"

#include <VOZaECFTabelas.h>

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QDate>

// Named, not anonymous: the combined build puts this unit beside other drivers' own helpers.
namespace yancodoc {

// The printer's report line.
constexpr int kColunas = 46;
// The documents that print a whole page wait this long for their reply.
constexpr int kTimeOutDocumento = 40;

QByteArray Digitos(int Valor, int Largura)
{
    return QByteArray::number(Valor).rightJustified(Largura, '0');
}

QByteArray DDMMAA(const QDateTime& Data)
{
    return Data.date().toString(QStringLiteral("ddMMyy")).toLatin1();
}

}  // namespace yancodoc

namespace yanco {

QList<QByteArray> Linhas(QByteArray Texto, int Colunas)
{
    Texto.replace("\r\n", "\n");
    Texto.replace('\r', '\n');
    if (Texto.endsWith('\n'))
        Texto.chop(1);
    QList<QByteArray> r;
    for (const QByteArray& linha : Texto.split('\n')) {
        if (Colunas <= 0 || linha.size() <= Colunas) {
            r << linha;
            continue;
        }
        for (qsizetype i = 0; i < linha.size(); i += Colunas)
            r << linha.mid(i, Colunas);
    }
    return r;
}

}  // namespace yanco

QByteArray TVOZaECFYanco::OperadorYanco() const
{
    return yanco::Texto(plat::TextoParaAnsi(Operador()), 13);
}

void TVOZaECFYanco::EnviaLinhas(const QByteArray& Codigo, const QByteArray& Linha)
{
    for (const QByteArray& l : yanco::Linhas(Linha, yancodoc::kColunas))
        EnviaComando(Codigo + yanco::Texto(l, yancodoc::kColunas));
}

// --- reports and linked receipts -----------------------------------------------------------------------

void TVOZaECFYanco::AbreRelatorioGerencial(int)
{
    // A day not opened yet opens with the X reading that heads the report.
    const QByteArray s = Status();
    if (s.size() >= 3 && s.at(2) == '3')
        EnviaComando("120", yancodoc::kTimeOutDocumento);
    else
        EnviaComando("240" + QByteArray(13, ' '), yancodoc::kTimeOutDocumento);
}

void TVOZaECFYanco::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    EnviaLinhas("2A0", Linha);
}

void TVOZaECFYanco::AbreCupomVinculado(const QString&, const QString& CodFormaPagto, const QString&,
                                       const plat::Decimal&)
{
    if (!AchaFPGIndice(CodFormaPagto))
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: ") + CodFormaPagto + QStringLiteral(" não foi cadastrada."));
    EnviaComando("132", yancodoc::kTimeOutDocumento);
}

void TVOZaECFYanco::LinhaCupomVinculado(const QByteArray& Linha)
{
    EnviaLinhas("2B0", Linha);
}

void TVOZaECFYanco::FechaRelatorio()
{
    // A receipt with items still open is closed as a receipt, with no message.
    const QByteArray s = Status();
    if (s.size() >= 11 && s.at(10) == '2')
        EnviaComando("1600" + QByteArray(168, ' '), yancodoc::kTimeOutDocumento);
    else
        EnviaComando("2C", yancodoc::kTimeOutDocumento);
}

void TVOZaECFYanco::CancelaImpressaoCheque() {}

// --- X and Z -----------------------------------------------------------------------------------------------

void TVOZaECFYanco::LeituraX()
{
    const QByteArray s = Status();
    if (s.size() >= 3 && s.at(2) == '3')
        EnviaComando("121", yancodoc::kTimeOutDocumento);
    else
        EnviaComando("241" + OperadorYanco(), yancodoc::kTimeOutDocumento);
}

void TVOZaECFYanco::ReducaoZ(const QDateTime&)
{
    EnviaComando("221" + OperadorYanco(), yancodoc::kTimeOutDocumento);
}

// --- drawer, summer time, operator -------------------------------------------------------------------

void TVOZaECFYanco::AbreGaveta()
{
    EnviaComando("26");
    plat::Esperar(100);
}

void TVOZaECFYanco::MudaHorarioVerao()
{
    EnviaComando(GetHorarioVerao() ? "080" : "081");
}

void TVOZaECFYanco::MudaHorarioVerao(bool EHorarioVerao)
{
    if (EHorarioVerao != GetHorarioVerao())
        MudaHorarioVerao();
}

void TVOZaECFYanco::IdentificaOperador(const QString& Nome)
{
    EnviaComando("11" + yanco::Texto(plat::TextoParaAnsi(Nome), 13));
}

// --- fiscal-memory readings --------------------------------------------------------------------------

void TVOZaECFYanco::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool)
{
    const int dias = int(qAbs(DataInicial.date().daysTo(DataFinal.date())));
    EnviaComando("28" + yancodoc::DDMMAA(DataInicial) + yancodoc::DDMMAA(DataFinal) + "00000000" + "0", dias + 10);
}

void TVOZaECFYanco::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool)
{
    EnviaComando("28" + QByteArray(12, '0') + yancodoc::Digitos(ReducaoInicial, 4) + yancodoc::Digitos(ReducaoFinal, 4) + "1",
                 ReducaoFinal - ReducaoInicial + 10);
}

void TVOZaECFYanco::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas, bool)
{
    Linhas.clear();
    GravaLog(QStringLiteral("   LeituraMemoriaFiscalSerial: a faixa pedida (reduções %1 a %2) não foi enviada; "
                            "o comando \"2F\" lê a memória fiscal inteira")
                 .arg(ReducaoInicial)
                 .arg(ReducaoFinal)
                 .toUtf8());
    const QByteArray dados = EnviaComando("2F", TimeOut() + (ReducaoFinal - ReducaoInicial) / 5);
    if (dados.isEmpty())
        return;
    for (const QByteArray& l : yanco::Linhas(dados, 0))
        Linhas << plat::AnsiParaTexto(l);
}
