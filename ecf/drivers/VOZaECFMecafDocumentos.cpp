// The Mecaf documents besides the sale: the non-fiscal receipt (supplies and withdrawals go through
// it), the linked receipt, the managerial report, X and Z, the drawer, summer time and rounding, the
// cheque and the fiscal-memory readings, printed or returned as text.
#include "VOZaECFMecaf.h"

#include "VOZaECFMecafTexto.h"

#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaECFRotinas.h>

#include <QStringList>

#include <cstdlib>

namespace mecaf {

QByteArray TrocaNulosPorEspaco(QByteArray Texto)
{
    Texto.replace('\0', ' ');
    return Texto;
}

QByteArray LayoutCheque()
{
    return QByteArray("$KH\n$\n$$($$K");
}

// A text that goes inside a command: no byte that would end the frame or move the paper.
QByteArray TextoCampo(const QString& Texto, int Largura)
{
    return Ajusta(plat::TextoParaAnsi(SemBytesDeControle(Texto)), Largura);
}

}  // namespace mecaf

// --- the non-fiscal receipt ------------------------------------------------------------------------

void TVOZaECFMecaf::AbreNaoFiscal(const QString&, const QString&, const QString&)
{
    EnviaComando("22", 10);
}

void TVOZaECFMecaf::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    EnviaComando("23" + CodCNF.toLatin1() + mecaf::Escalado(Valor, 2, 15) + "&" + QByteArray(15, '0'), 5);
    if (!Obs.trimmed().isEmpty())
        LinhaRelatorioGerencial(Obs.left(2 * fpColunas), 0);
}

void TVOZaECFMecaf::SubtotalizaNaoFiscal(const plat::Decimal&, const QByteArray&)
{
}

void TVOZaECFMecaf::FechaNaoFiscal(const QByteArray&, int)
{
    EnviaComando("21", 12);
}

void TVOZaECFMecaf::CancelaNaoFiscal()
{
    EnviaComando("25", 10);
}

// --- linked receipt and managerial report --------------------------------------------------------------

void TVOZaECFMecaf::AbreCupomVinculado(const QString&, const QString&, const QString&, const plat::Decimal&)
{
    // The printer ties the linked receipt to the payment of the last receipt that asked for it.
    EnviaComando("20", 8);
}

void TVOZaECFMecaf::LinhaCupomVinculado(const QByteArray& Linha)
{
    LinhaRelatorioGerencial(Linha, 0);
}

void TVOZaECFMecaf::AbreRelatorioGerencial(int)
{
    EnviaComando("151", 40);
}

void TVOZaECFMecaf::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    ImprimeTextoEmLinhas(mecaf::TextoPlano(Linha), "260");
}

void TVOZaECFMecaf::LeituraX()
{
    EnviaComando("150", 40);
}

void TVOZaECFMecaf::ReducaoZ(const QDateTime&)
{
    // The printer closes the day by its own clock.
    EnviaComando("160", 40);
}

// --- drawer, summer time and rounding ------------------------------------------------------------------

void TVOZaECFMecaf::AbreGaveta()
{
    plat::Esperar(300);
    EnviaComando(QByteArray("240") + char(0x14) + "P");
}

void TVOZaECFMecaf::MudaHorarioVerao()
{
    MudaHorarioVerao(!GetHorarioVerao());
}

void TVOZaECFMecaf::MudaHorarioVerao(bool EHorarioVerao)
{
    EnviaComando(EHorarioVerao ? "27+" : "27-", 3);
}

void TVOZaECFMecaf::MudaArredondamento(bool Arredondar)
{
    EnviaComando(Arredondar ? "501" : "500");
    // The mark kept from register 84 is now stale: the next question reads the printer again.
    fsArredonda = QLatin1Char(' ');
}

// --- the cheque ----------------------------------------------------------------------------------------

void TVOZaECFMecaf::ImprimeCheque(const QString&, const plat::Decimal& Valor, const QString& Favorecido,
                                  const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    const QByteArray favorecido = mecaf::TextoCampo(Favorecido, 80);
    const QByteArray cidade = mecaf::TextoCampo(Cidade, 20);
    const QByteArray obs = mecaf::TextoPlano(Observacao.left(160));
    const QDate d = Data.date();
    const QByteArray data = mecaf::ZeroEsquerda(d.day(), 2) + mecaf::ZeroEsquerda(d.month(), 2) +
                            mecaf::ZeroEsquerda(d.year(), 4).right(2);
    EnviaComando("011");
    EnviaComando("02" + mecaf::LayoutCheque() + mecaf::Escalado(Valor, 2, 15) + favorecido + cidade + "1" + data + obs,
                 10);
}

void TVOZaECFMecaf::CancelaImpressaoCheque()
{
    EnviaComando("04");
}

// --- fiscal-memory readings ------------------------------------------------------------------------------

namespace mecaf {

QByteArray DataLeitura(const QDateTime& Data)
{
    return Data.date().toString(QStringLiteral("ddMMyy")).toLatin1();
}

int DiasEntre(const QDateTime& Inicial, const QDateTime& Final)
{
    return int(std::abs(Inicial.date().daysTo(Final.date())));
}

}  // namespace mecaf

void TVOZaECFMecaf::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool)
{
    EnviaComando("18" + mecaf::ZeroEsquerda(ReducaoInicial, 4) + mecaf::ZeroEsquerda(ReducaoFinal, 4),
                 ReducaoFinal - ReducaoInicial + 400);
}

void TVOZaECFMecaf::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool)
{
    EnviaComando("17" + mecaf::DataLeitura(DataInicial) + mecaf::DataLeitura(DataFinal),
                 mecaf::DiasEntre(DataInicial, DataFinal) + 400);
}

void TVOZaECFMecaf::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas, bool)
{
    Linhas.clear();
    LinhasLeitura(EnviaComando("37" + mecaf::ZeroEsquerda(ReducaoInicial, 4) + mecaf::ZeroEsquerda(ReducaoFinal, 4),
                               ReducaoFinal - ReducaoInicial + 60),
                  Linhas);
}

void TVOZaECFMecaf::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                               QStringList& Linhas, bool)
{
    Linhas.clear();
    LinhasLeitura(EnviaComando("36" + mecaf::DataLeitura(DataInicial) + mecaf::DataLeitura(DataFinal),
                               mecaf::DiasEntre(DataInicial, DataFinal) + 60),
                  Linhas);
}

void TVOZaECFMecaf::LinhasLeitura(const QByteArray& Resultado, QStringList& Linhas)
{
    QString texto = plat::AnsiParaTexto(mecaf::TrocaNulosPorEspaco(Resultado));
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A final line break ends the last line; it opens no other.
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    Linhas = texto.split(QLatin1Char('\n'));
}
