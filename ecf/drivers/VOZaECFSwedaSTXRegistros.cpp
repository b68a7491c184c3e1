// The Sweda STX registers: identity, clock, counters and day totals cut out of the information
// registers at their fixed places, and the data of the last Z reduction from its record.
//
// A field is taken from a register in one of three ways, and they differ when the data begins with
// blanks: raw (cut, then trimmed), trimmed (the whole data trimmed, then cut) and cleaned (NUL bytes
// made blanks and the text cut before a later block's ETX, then cut and left as it is).
#include "VOZaECFSwedaSTX.h"

#include "VOZaECFSwedaSTXTexto.h"

#include <VOZaECFDadosRZ.h>
#include <VOZaECFTipos.h>

#include <QDate>
#include <QTime>

namespace swedastx {

QByteArray Bruto(const QByteArray& r, int Posicao, int Tamanho)
{
    return r.mid(Posicao - 1, Tamanho).trimmed();
}

QByteArray Aparado(const QByteArray& r, int Posicao, int Tamanho)
{
    return r.trimmed().mid(Posicao - 1, Tamanho);
}

QByteArray Limpo(const QByteArray& r, int Posicao, int Tamanho)
{
    return TVOZaECFSwedaSTX::LimpaRetornoInfo(r).mid(Posicao - 1, Tamanho);
}

[[noreturn]] void RespostaInvalida(const QByteArray& Campo)
{
    throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: SWEDA\r\n\r\nResposta inválida: ") +
                              QString::fromLatin1(Campo));
}

// A part of a date or time that must be a number: the printer's answer is not used otherwise.
int Parte(const QByteArray& Campo, const QByteArray& Texto, int Posicao, int Tamanho)
{
    const QByteArray p = Texto.mid(Posicao - 1, Tamanho);
    if (p.size() != Tamanho || !SoDigitos(p))
        RespostaInvalida(Campo);
    return p.toInt();
}

// "dd/mm/yyyy" at its place; a date that does not exist is refused as one that does not read.
QDate LeData(const QByteArray& Campo, const QByteArray& Texto, int Dia, int Mes, int Ano)
{
    const QDate d(Parte(Campo, Texto, Ano, 4), Parte(Campo, Texto, Mes, 2), Parte(Campo, Texto, Dia, 2));
    if (!d.isValid())
        RespostaInvalida(Campo);
    return d;
}

// "dd/mm/yyyy hh:nn:ss", its first character at Inicio.
QDateTime LeDataHora(const QByteArray& Texto, int Inicio)
{
    const QByteArray campo = Texto.mid(Inicio - 1, 19);
    const QDate d = LeData(campo, campo, 1, 4, 7);
    const QTime t(Parte(campo, campo, 12, 2), Parte(campo, campo, 15, 2), Parte(campo, campo, 18, 2));
    if (!t.isValid())
        RespostaInvalida(campo);
    return QDateTime(d, t);
}

// A date of the Z record: "-" or "/" between its parts; what does not read is no date.
QDateTime DataRZ(const QByteArray& Texto, bool ComHora)
{
    QByteArray t = Texto;
    t.replace('-', '/');
    const QString s = QString::fromLatin1(t);
    return ComHora ? QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                   : QDateTime(QDate::fromString(s, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
}

int InteiroRZ(const QByteArray& r, int Posicao, int Tamanho)
{
    return int(Numero(r.mid(Posicao - 1, Tamanho)));
}

}  // namespace swedastx

using namespace swedastx;

// --- identity and clock ----------------------------------------------------------------------------

QDateTime TVOZaECFSwedaSTX::GetDataHora()
{
    return LeDataHora(Registro(QStringLiteral("I8")).trimmed(), 1);
}

bool TVOZaECFSwedaSTX::GetHorarioVerao()
{
    return Aparado(Registro(QStringLiteral("I8")), 20, 1).toUpper() == "V";
}

QString TVOZaECFSwedaSTX::GetNumECF()
{
    return QString::fromLatin1(Bruto(Registro(QStringLiteral("H2")), 6, 4));
}

QString TVOZaECFSwedaSTX::GetNumLoja()
{
    return QString::fromLatin1(Bruto(Registro(QStringLiteral("H2")), 1, 5));
}

bool TVOZaECFSwedaSTX::GetParamDescontoISSQN()
{
    return Registro(QStringLiteral("H2")).mid(12, 1) == "S";
}

QString TVOZaECFSwedaSTX::GetNumSerieMFD()
{
    if (!fpMFD)
        return {};
    return QString::fromLatin1(Bruto(Registro(QStringLiteral("I32")), 3, 21));
}

QString TVOZaECFSwedaSTX::GetUsuarioAtual()
{
    return QString::fromLatin1(Limpo(Registro(QStringLiteral("I32")), 1, 2));
}

QString TVOZaECFSwedaSTX::GetNumVersao()
{
    return QString::fromLatin1(Bruto(Registro(QStringLiteral("I1")), 73, 9));
}

QString TVOZaECFSwedaSTX::GetSubModeloECF()
{
    // Asked once per activation: the model does not change while the printer is on.
    if (fsSubModelo.isEmpty())
        fsSubModelo = QString::fromLatin1(Bruto(Registro(QStringLiteral("I1")), 22, 21));
    return fsSubModelo;
}

QDateTime TVOZaECFSwedaSTX::GetDataHoraSB()
{
    return LeDataHora(Registro(QStringLiteral("J1")).trimmed(), 10);
}

QString TVOZaECFSwedaSTX::GetCNPJ()
{
    return QString::fromLatin1(Limpo(Registro(QStringLiteral("G64")), 3, 21));
}

QString TVOZaECFSwedaSTX::GetIE()
{
    return QString::fromLatin1(Limpo(Registro(QStringLiteral("G64")), 21, 21));
}

QString TVOZaECFSwedaSTX::GetIM()
{
    return QString::fromLatin1(Limpo(Registro(QStringLiteral("G64")), 42, 21));
}

QByteArray TVOZaECFSwedaSTX::GetCliche()
{
    return LimpaRetornoInfo(Registro(QStringLiteral("H4")));
}

QString TVOZaECFSwedaSTX::GetPAF()
{
    return QString::fromLatin1(LimpaRetornoInfo(Registro(QStringLiteral("N2"))));
}

bool TVOZaECFSwedaSTX::GetChequePronto()
{
    return true;
}

// --- dates of the day and of the last Z --------------------------------------------------------------

QDateTime TVOZaECFSwedaSTX::GetDataMovimento()
{
    const QByteArray a2 = Registro(QStringLiteral("A2")).trimmed();
    const QByteArray campo = a2.mid(21, 10);
    return QDateTime(LeData(campo, campo, 1, 4, 7), QTime(0, 0));
}

QDateTime TVOZaECFSwedaSTX::GetDataHoraUltimaReducaoZ()
{
    return LeDataHora(Registro(QStringLiteral("A2")).trimmed(), 1);
}

// --- counters ------------------------------------------------------------------------------------------

QString TVOZaECFSwedaSTX::ContadorA4(int Posicao, int Tamanho)
{
    return QString::fromLatin1(Bruto(Registro(QStringLiteral("A4")), Posicao, Tamanho));
}

QString TVOZaECFSwedaSTX::GetNumCRO() { return ContadorA4(1, 4); }
QString TVOZaECFSwedaSTX::GetNumCRZ() { return ContadorA4(5, 4); }
QString TVOZaECFSwedaSTX::GetNumGNF() { return ContadorA4(9, 6); }
QString TVOZaECFSwedaSTX::GetNumGRG() { return ContadorA4(15, 6); }
QString TVOZaECFSwedaSTX::GetNumCCF() { return ContadorA4(21, 6); }
QString TVOZaECFSwedaSTX::GetNumCFD() { return ContadorA4(27, 6); }
QString TVOZaECFSwedaSTX::GetNumCDC() { return ContadorA4(39, 4); }
QString TVOZaECFSwedaSTX::GetNumNCN() { return ContadorA4(43, 4); }
QString TVOZaECFSwedaSTX::GetNumGNFC() { return ContadorA4(47, 4); }
QString TVOZaECFSwedaSTX::GetNumCFC() { return ContadorA4(51, 4); }

QString TVOZaECFSwedaSTX::GetNumReducoesZRestantes()
{
    // The fiscal memory holds 3693 reductions.
    const qint64 crz = Numero(GetNumCRZ().toLatin1());
    return QString::number(3693 - crz).rightJustified(4, QLatin1Char('0'));
}

int TVOZaECFSwedaSTX::GetNumUltItem()
{
    return int(Numero(Aparado(Registro(QStringLiteral("L2")), 1, 4)));
}

// --- totals --------------------------------------------------------------------------------------------

plat::Decimal TVOZaECFSwedaSTX::GetTotalPago()
{
    return Centesimos(Registro(QStringLiteral("L1")).mid(51, 13));
}

plat::Decimal TVOZaECFSwedaSTX::GetGrandeTotal()
{
    return Centesimos(Aparado(Registro(QStringLiteral("A1")), 1, 18));
}

plat::Decimal TVOZaECFSwedaSTX::GetVendaBruta()
{
    return Centesimos(Aparado(Registro(QStringLiteral("A1")), 33, 14));
}

plat::Decimal TVOZaECFSwedaSTX::GetTotalTroco()
{
    return Centesimos(Aparado(Registro(QStringLiteral("B1")), 1, 14));
}

// C1 (non-fiscal operations), D1 (ICMS) and E1 (ISSQN): surcharges at 1-13, discounts at 14-26,
// cancellations at 27-39.
plat::Decimal TVOZaECFSwedaSTX::TotalOperacoes(const char* Registrador, int Posicao)
{
    return Centesimos(Aparado(Registro(QLatin1String(Registrador)), Posicao, 13));
}

plat::Decimal TVOZaECFSwedaSTX::GetTotalAcrescimos() { return TotalOperacoes("D1", 1); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalDescontos() { return TotalOperacoes("D1", 14); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalCancelamentos() { return TotalOperacoes("D1", 27); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalAcrescimosISSQN() { return TotalOperacoes("E1", 1); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalDescontosISSQN() { return TotalOperacoes("E1", 14); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalCancelamentosISSQN() { return TotalOperacoes("E1", 27); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalAcrescimosOPNF() { return TotalOperacoes("C1", 1); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalDescontosOPNF() { return TotalOperacoes("C1", 14); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalCancelamentosOPNF() { return TotalOperacoes("C1", 27); }

plat::Decimal TVOZaECFSwedaSTX::TotalNaoTributado(const char* Indice)
{
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice(QLatin1String(Indice));
}

plat::Decimal TVOZaECFSwedaSTX::GetTotalSubstituicaoTributaria() { return TotalNaoTributado("F"); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalNaoTributado() { return TotalNaoTributado("N"); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalIsencao() { return TotalNaoTributado("I"); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalSubstituicaoTributariaISSQN() { return TotalNaoTributado("FS"); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalNaoTributadoISSQN() { return TotalNaoTributado("NS"); }
plat::Decimal TVOZaECFSwedaSTX::GetTotalIsencaoISSQN() { return TotalNaoTributado("IS"); }

// --- the Z record --------------------------------------------------------------------------------------

QByteArray TVOZaECFSwedaSTX::RegistroRZ(const QByteArray& Comando)
{
    // The block header and the first seven data characters come before the record.
    return LimpaRetornoInfo(EnviaComando(Comando)).mid(16);
}

plat::Decimal TVOZaECFSwedaSTX::LerValorRZ(const QByteArray& Registro, const QString& Nome)
{
    const QByteArray chave = Nome.toLatin1().leftJustified(5, ' ', true);
    const qsizetype p = Registro.indexOf(chave);
    if (p < 0)
        return {};
    return Centesimos(Registro.mid(p + 5, 18).trimmed()).arredondado(2);
}

QString TVOZaECFSwedaSTX::GetNumCOOInicial()
{
    return QString::fromLatin1(RegistroRZ("65|0000").mid(209, 6));
}

QString TVOZaECFSwedaSTX::GetDadosUltimaReducaoZ()
{
    PreencheCabecalhoDadosRZ();
    TVOZaECFDadosRZ& z = *fpDadosReducaoZClass;
    if (!fpAliquotas)
        LerTotaisAliquota();

    const QByteArray r = RegistroRZ("65|9999");
    z.NumeroDeSerie = r.mid(50, 22);
    z.NumeroDoECF = r.mid(72, 3);
    z.NumeroDeSerieMFD = r.mid(75, 21);
    z.CRZ = InteiroRZ(r, 168, 4);
    z.DataHoraEmissao = DataRZ(r.mid(171, 10) + ' ' + r.mid(182, 8), true);
    z.COO = InteiroRZ(r, 193, 6);
    z.SetDataDoMovimento(DataRZ(r.mid(198, 10), false));
    z.NumeroCOOInicial = r.mid(209, 6);
    z.CRO = InteiroRZ(r, 216, 4);
    z.VendaLiquida = Centesimos(r.mid(271, 18)).arredondado(2);
    z.TotalOperacaoNaoFiscal = Centesimos(r.mid(343, 18)).arredondado(2);

    // Each rate's total is named by its type and its rate in hundredths: 18 % of type T is T1800.
    for (const auto& a : *fpAliquotas) {
        auto copia = std::make_unique<TVOZaECFAliquota>();
        copia->Assign(*a);
        const plat::Decimal centesimos = (a->Aliquota * plat::Decimal(100)).arredondado(0);
        const QString nome = QString(a->Tipo()) + QString::number(centesimos.parteInteira()).rightJustified(4, QLatin1Char('0'));
        copia->Total = LerValorRZ(r, nome);
        z.AdicionaAliquota(std::move(copia));
    }

    const auto v = [&](const char* nome) { return LerValorRZ(r, QString::fromLatin1(nome)); };
    const auto soma = [&](const char* nome) {
        const QString n = QString::fromLatin1(nome);
        return LerValorRZ(r, n + QLatin1Char('1')) + LerValorRZ(r, n + QLatin1Char('2')) +
               LerValorRZ(r, n + QLatin1Char('3'));
    };
    z.ValorGrandeTotal = v("GT");
    z.ValorVendaBruta = v("VB");
    z.DescontoICMS = v("DT");
    z.DescontoISSQN = v("DS");
    z.AcrescimoICMS = v("AT");
    z.AcrescimoISSQN = v("AS");
    z.CancelamentoICMS = v("CT");
    z.CancelamentoISSQN = v("CS");
    z.SubstituicaoTributariaICMS = soma("F");
    z.NaoTributadoICMS = soma("N");
    z.IsentoICMS = soma("I");
    z.SubstituicaoTributariaISSQN = soma("FS");
    z.NaoTributadoISSQN = soma("NS");
    z.IsentoISSQN = soma("IS");

    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}
