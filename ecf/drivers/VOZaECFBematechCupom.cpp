// The Bematech driver on the road of a sale: opening, selling, adjusting, totalling, paying, closing
// and cancelling a receipt (and the passenger ticket), the readings and the Z, the data of the last
// Z, and the queries of state, counters, totals, identity and clock.
//
// Money goes out in cents and quantities in thousandths, in fixed fields of digits. A value that does
// not fit its field is refused before anything is sent: cutting it would print another price.
//
// The texts the component has already put into the printer's code page (an item's description, the
// consumer's name and address, the observations given as bytes) arrive one character per byte and go
// out as those bytes; only the texts it leaves alone (codes, units, the operator) are encoded here.
// Blanks are trimmed off the bytes: a trimmed text would lose a last letter whose byte reads as a
// blank in the program's page ("á" is 0xA0 in page 850).
#include "VOZaECFBematech.h"
#include "VOZaECFBematechCampos.h"

#include <VOZaECFDadosRZ.h>
#include <VOZaECFDono.h>
#include <VOZaECFTabelas.h>

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QScopeGuard>

namespace BematechCupom {

using plat::Decimal;

// An integer (already rounded) in n digits, zeros on the left.
QByteArray Z(long long x, int n)
{
    // Z(1250, 8) gives "00001250", while Z(12345, 4) throws. Unlike P, nothing is cut here,
    // because a lost digit would change an amount.
    const QByteArray d = QByteArray::number(x);
    if (x < 0 || d.size() > n)
        throw EVOZaECFCMDInvalido(QStringLiteral("Valor excede o tamanho do campo (%1 dígitos).").arg(n));
    return d.rightJustified(n, '0');
}

// Rounded to the integer, halves to even.
long long R(const Decimal& x)
{
    return x.arredondado(0).parteInteira();
}

// A value times 10^casas, rounded, in n digits.
QByteArray ZR(const Decimal& x, int casas, int n)
{
    // The scaling comes before the rounding, so only what lies beyond the kept decimals is lost.
    // ZR(12.345, 3, 7) gives "0012345", and ZR(1.005, 2, 8) scales to 100.5 and goes to the even
    // 100, "00000100".
    Decimal escala(1);
    for (int i = 0; i < casas; ++i)
        escala *= Decimal(10);
    return Z(R(x * escala), n);
}

// A text left-aligned in n characters, blanks after it or cut.
QByteArray P(const QByteArray& t, int n)
{
    // The last argument makes leftJustified cut a long text as well as pad a short one. The result
    // has exactly n bytes, which keeps the fields after it at their positions.
    return t.leftJustified(n, ' ', true);
}

// Packed BCD as its decimal digits, high nibble first.
QByteArray DigitosBCD(const QByteArray& bcd)
{
    // A nibble above 9 becomes a letter. Inteiro then finds no number in the text and gives 0
    // instead of a wrong count.
    static const char hex[] = "0123456789ABCDEF";
    QByteArray r;
    r.reserve(bcd.size() * 2);
    for (const char c : bcd) {
        const auto b = static_cast<unsigned char>(c);
        r += hex[b >> 4];
        r += hex[b & 0x0F];
    }
    return r;
}

// Digits at a 1-based position, as many as asked (fewer when the text ends first).
QByteArray Trecho(const QByteArray& t, int posicao, int tamanho)
{
    // Positions count digits, not bytes, once the BCD is unpacked: position 3 is the first digit
    // of the second byte. Past the end the result is empty, which the number readers turn into 0.
    return t.mid(posicao - 1, tamanho);
}

// Unreadable digits and a true zero give the same result. A caller that must tell them apart has
// to parse for itself, as GetTotalPago does.
Decimal Numero(const QByteArray& digitos)
{
    bool ok = false;
    const Decimal v = Decimal::deTexto(QString::fromLatin1(digitos.trimmed()), &ok);
    return ok ? v : Decimal(0);
}

// Centavos("1234") is 12.34, and with casas = 4 the same digits are 0.1234. The header declares
// the function without a default, so only this unit may leave out casas.
Decimal Centavos(const QByteArray& digitos, int casas = 2)
{
    Decimal divisor(1);
    for (int i = 0; i < casas; ++i)
        divisor *= Decimal(10);
    return Numero(digitos).dividido(divisor, casas);
}

// The base is ten, so leading zeros do no harm: "000123" is 123.
int Inteiro(const QByteArray& digitos)
{
    bool ok = false;
    const int n = digitos.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// "ddmmyy" or "ddmmyyhhnnss" as the printer keeps its dates; two-digit years are of this century.
// Null when the digits make no date.
QDateTime DataDigitos(const QByteArray& d)
{
    // Six to eleven digits give the day at midnight, and from twelve on the time is read too.
    // "150324" is 15 March 2024 and "150324101530" adds 10:15:30.
    if (d.size() < 6)
        return {};
    const QDate dia(2000 + d.mid(4, 2).toInt(), d.mid(2, 2).toInt(), d.mid(0, 2).toInt());
    QTime hora(0, 0);
    if (d.size() >= 12)
        hora = QTime(d.mid(6, 2).toInt(), d.mid(8, 2).toInt(), d.mid(10, 2).toInt());
    // Digits that do not convert count as 0, so a damaged day or month makes an invalid date and
    // ends here as null.
    if (!dia.isValid() || !hora.isValid())
        return {};
    return QDateTime(dia, hora);
}

// True for 2 and 2.000, false for 2.5. VendeItem uses it to choose between the two quantity widths
// of the older layout.
bool Inteira(const Decimal& v)
{
    return v.arredondado(0, Decimal::Arredondamento::Truncar) == v;
}

// An empty text still gives one blank, so the field keeps its width.
QByteArray PrimeiroCaractere(const QString& t)
{
    return P(t.left(1).toLatin1(), 1);
}

}  // namespace BematechCupom

using namespace BematechCupom;

// --- the exchange of this unit -------------------------------------------------------------------------

QByteArray TVOZaECFBematech::EnviaComandoBematech(const QByteArray& cmd, int BytesResp, int lTimeOut, bool Aguardar)
{
    // The reply size and the wait flag travel as members, since EnviaComando takes only the
    // command and a timeout. They have to be set before the call. Aguardar only raises the flag:
    // false leaves it as it stands.
    fsBytesResp = BytesResp;
    if (Aguardar)
        fsAguardaImpressao = true;
    // With a timeout of zero or less the overload without one is used, which leaves the choice to
    // EnviaComando.
    return lTimeOut > 0 ? EnviaComando(cmd, lTimeOut) : EnviaComando(cmd);
}

// A reply that is no whole number reads as 0, but a failed exchange still throws.
qint64 TVOZaECFBematech::InfoNumero(int Registrador)
{
    bool ok = false;
    const qint64 n = RetornaInfoECF(QString::number(Registrador)).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// The register answers in text digits, unlike the totals that come as packed BCD and go through
// DigitosBCD first.
Decimal TVOZaECFBematech::InfoCentavos(int Registrador)
{
    return Centavos(RetornaInfoECF(QString::number(Registrador)));
}

// Bit mask of the fiscal state: GetEstado tests 0x01, 0x02 and 0x08, GetHorarioVerao 0x04, and
// CancelaCupom 0x20 and 0x01. An empty reply is padded to a zero byte, so at(0) is valid and no
// flag is set. The unsigned cast keeps a byte above 127 from turning negative.
int TVOZaECFBematech::FlagsFiscais()
{
    return static_cast<unsigned char>(RetornaInfoECF(QStringLiteral("17")).left(1).leftJustified(1, '\0').at(0));
}

// Bit mask of the open document, read like FlagsFiscais but from another register. Callers that
// can do without it catch the failure themselves.
int TVOZaECFBematech::FlagsDocumento()
{
    return static_cast<unsigned char>(RetornaInfoECF(QStringLiteral("65")).left(1).leftJustified(1, '\0').at(0));
}

// A version that is not a plain number gives 0, so VendeItem treats the printer as older than 300.
int TVOZaECFBematech::VersaoNumero()
{
    return GetNumVersao().trimmed().toInt();
}

// --- partial totalizers ------------------------------------------------------------------------------

QByteArray TVOZaECFBematech::TotalizadoresParciais()
{
    // One long reply serves all the partial totals. The calls that sell, adjust the subtotal or
    // cancel the receipt clear it, and the next total asks again. Any new operation that moves
    // these totals has to clear it too.
    if (fsTotalizadoresParciais.isEmpty()) {
        if (fpMFD || fs25MFD)
            fsTotalizadoresParciais = EnviaComandoBematech(QByteArray(1, char(87)), 436, 5);
        else
            // The code of this command is the ESC prefix itself: the frame carries the prefix and
            // then the code, ESC ESC. To be confirmed on a real printer of the old protocol.
            fsTotalizadoresParciais = EnviaComandoBematech(QByteArray("\x1B\x1B", 2), 219, 15);
    }
    return fsTotalizadoresParciais;
}

// Posicao is the 1-based byte of a seven-byte BCD field, that is fourteen digits with two
// decimals. Bytes 00 00 00 00 12 34 56 become "00000000123456" and then 1234.56.
Decimal TVOZaECFBematech::TotalizadorParcial(int Posicao)
{
    return Centavos(DigitosBCD(TotalizadoresParciais().mid(Posicao - 1, 7)));
}

// The positions of these getters are byte offsets in the reply and go in steps of seven within a
// group: 113, 120 and 127, then 134, 141 and 148.
Decimal TVOZaECFBematech::GetTotalSubstituicaoTributaria() { return TotalizadorParcial(127); }
Decimal TVOZaECFBematech::GetTotalNaoTributado() { return TotalizadorParcial(120); }
Decimal TVOZaECFBematech::GetTotalIsencao() { return TotalizadorParcial(113); }
Decimal TVOZaECFBematech::GetTotalAcrescimosISSQN() { return TotalizadorParcial(183); }
Decimal TVOZaECFBematech::GetTotalCancelamentosISSQN() { return TotalizadorParcial(190); }
Decimal TVOZaECFBematech::GetTotalDescontosISSQN() { return TotalizadorParcial(176); }
Decimal TVOZaECFBematech::GetTotalIsencaoISSQN() { return TotalizadorParcial(134); }
Decimal TVOZaECFBematech::GetTotalNaoTributadoISSQN() { return TotalizadorParcial(141); }
Decimal TVOZaECFBematech::GetTotalSubstituicaoTributariaISSQN() { return TotalizadorParcial(148); }
// These three fields lie beyond the 219 bytes of the older reply. There the slice is empty and the
// total reads 0.
Decimal TVOZaECFBematech::GetTotalAcrescimosOPNF() { return TotalizadorParcial(414); }
Decimal TVOZaECFBematech::GetTotalCancelamentosOPNF() { return TotalizadorParcial(421); }
Decimal TVOZaECFBematech::GetTotalDescontosOPNF() { return TotalizadorParcial(407); }

// --- queries -----------------------------------------------------------------------------------------

QDateTime TVOZaECFBematech::GetDataHora()
{
    return DataDigitos(RetornaInfoECF(QStringLiteral("23")));
}

QString TVOZaECFBematech::GetNumCupom()
{
    // Three BCD bytes make six digits and the leading zeros stay: 00 01 23 is "000123". Code that
    // needs the number passes it through Inteiro.
    return QString::fromLatin1(DigitosBCD(EnviaComandoBematech(QByteArray(1, char(30)), 3)).trimmed());
}

QString TVOZaECFBematech::GetNumECF()
{
    // Asked once and then kept. An empty reply is not kept, so the next call asks again; the shop
    // number and the CRO below work the same way.
    if (fsNumECF.isEmpty())
        fsNumECF = QString::fromLatin1(RetornaInfoECF(QStringLiteral("14")));
    return fsNumECF;
}

QString TVOZaECFBematech::GetNumLoja()
{
    if (fsNumLoja.isEmpty())
        fsNumLoja = QString::fromLatin1(RetornaInfoECF(QStringLiteral("15")));
    return fsNumLoja;
}

QString TVOZaECFBematech::GetNumCRO()
{
    if (fsNumCRO.isEmpty())
        fsNumCRO = QString::fromLatin1(RetornaInfoECF(QStringLiteral("10")));
    return fsNumCRO;
}

QString TVOZaECFBematech::GetNumSerie()
{
    // Register 40 is tried first with fsRetentar off, and the scope guard puts the old setting
    // back however the block is left. A failure falls through to register 0.
    if (fs25MFD) {
        const bool retentar = fsRetentar;
        fsRetentar = false;
        const auto volta = qScopeGuard([&] { fsRetentar = retentar; });
        try {
            return QString::fromLatin1(RetornaInfoECF(QStringLiteral("40")).trimmed());
        } catch (const std::exception&) {
        }
    }
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("0")).trimmed());
}

QString TVOZaECFBematech::GetNumSerieMFD()
{
    return fpMFD ? QString::fromLatin1(RetornaInfoECF(QStringLiteral("58"))) : QString();
}

// Besides the version, the first call finds out what the printer can do: it sets fs25MFD, fpMFD,
// fpTermica and the submodel. Methods that branch on these flags depend on it having run. Later
// calls return the kept text and leave the flags alone.
QString TVOZaECFBematech::GetNumVersao()
{
    if (!fsNumVersao.isEmpty())
        return fsNumVersao;
    // The registers asked here may be refused by an older printer, and that refusal is an answer
    // in itself. fsRetentar is therefore off for the probe and restored by the guard, also when
    // the last query throws.
    const bool retentar = fsRetentar;
    fsRetentar = false;
    const auto volta = qScopeGuard([&] { fsRetentar = retentar; });
    try {
        fsNumVersao = QString::fromLatin1(RetornaInfoECF(QStringLiteral("41")).trimmed());
        fs25MFD = true;
        // The inner try keeps a failure of register 60 away from the outer catch. The version
        // already read and fs25MFD = true stay valid, and only the model remains unknown.
        try {
            const QByteArray r = RetornaInfoECF(QStringLiteral("60"));
            // The submodel is cut from the untrimmed reply, because trimming blanks at the front
            // would shift its offset.
            fsSubModeloECF = QString::fromLatin1(r.mid(15, 20));
            const QByteArray t = r.trimmed();
            fpMFD = fpTermica = t.contains("TH ") || t.contains("VIRTUAL ");
        } catch (const std::exception&) {
        }
    } catch (const std::exception&) {
        // Register 41 failed, so the printer is taken as one without a detail memory and the
        // version comes from register 1. If that fails too, the exception reaches the caller and
        // nothing is kept.
        fpMFD = false;
        fsNumVersao = QString::fromLatin1(RetornaInfoECF(QStringLiteral("1")).trimmed());
    }
    return fsNumVersao;
}

Decimal TVOZaECFBematech::GetSubtotal()
{
    // While bit 0x01 of the document flags is set, which GetEstado reads as a non-fiscal document,
    // the subtotal comes from register 66. Otherwise command 29 gives it as seven BCD bytes.
    if (fpMFD && (FlagsDocumento() & 0x01))
        return InfoCentavos(66);
    return Centavos(DigitosBCD(EnviaComandoBematech(QByteArray(1, char(29)), 7)));
}

Decimal TVOZaECFBematech::GetTotalPago()
{
    // Parsed here and not by InfoCentavos, because an unreadable reply must not pass for 0. In
    // that case the sum kept by EfetuaPagamento answers instead.
    bool ok = false;
    const Decimal v = Decimal::deTexto(QString::fromLatin1(RetornaInfoECF(QStringLiteral("22")).trimmed()), &ok);
    return ok ? v.dividido(Decimal(100), 2) : fsTotalPago;
}

QString TVOZaECFBematech::GetNumReducoesZRestantes()
{
    return fpMFD ? QString::fromLatin1(RetornaInfoECF(QStringLiteral("59"))) : QString();
}

QString TVOZaECFBematech::GetCNPJ()
{
    if (fs25MFD)
        return QString::fromLatin1(RetornaInfoECF(QStringLiteral("42")).trimmed());
    // On older printers register 2 holds three texts of 18 characters in a row: CNPJ at 0, IE at
    // 18 and IM at 36. The offsets count from the trimmed reply.
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("2")).trimmed().mid(0, 18).trimmed());
}

QString TVOZaECFBematech::GetIE()
{
    if (fs25MFD)
        return QString::fromLatin1(RetornaInfoECF(QStringLiteral("43")).trimmed());
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("2")).trimmed().mid(18, 18).trimmed());
}

QString TVOZaECFBematech::GetIM()
{
    if (fs25MFD)
        return QString::fromLatin1(RetornaInfoECF(QStringLiteral("44")).trimmed());
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("2")).trimmed().mid(36, 18).trimmed());
}

QByteArray TVOZaECFBematech::GetCliche()
{
    return RetornaInfoECF(QStringLiteral("13"));
}

QString TVOZaECFBematech::GetUsuarioAtual()
{
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("11")));
}

QDateTime TVOZaECFBematech::GetDataHoraSB()
{
    // The base class is asked only while the printer is free. In any other state the date is null,
    // so a caller has to check it.
    return GetEstado() == estLivre ? TVOZaECFClass::GetDataHoraSB() : QDateTime();
}

QString TVOZaECFBematech::GetSubModeloECF()
{
    if (fs25MFD && fsSubModeloECF.isEmpty())
        fsSubModeloECF = QString::fromLatin1(RetornaInfoECF(QStringLiteral("60")).trimmed());
    return fsSubModeloECF;
}

QString TVOZaECFBematech::GetPAF()
{
    return fsPAF;
}

QDateTime TVOZaECFBematech::GetDataMovimento()
{
    // Zeros mean that no movement is open, and the result is null. GetEstado relies on this to
    // skip its check for a pending Z.
    const QByteArray d = RetornaInfoECF(QStringLiteral("27"));
    if (d.startsWith("000000"))
        return {};
    return DataDigitos(d.left(6));
}

QDateTime TVOZaECFBematech::GetDataHoraUltimaReducaoZ()
{
    const QByteArray d = RetornaInfoECF(QStringLiteral("26"));
    if (d.startsWith("000000"))
        return {};
    return DataDigitos(d);
}

Decimal TVOZaECFBematech::GetGrandeTotal()
{
    return InfoCentavos(3);
}

// The counters that only a printer with a detail memory keeps; one that fails to read is unknown.
namespace BematechCupom {
// The reader runs only when mfd is true, so no command goes to a printer without these counters.
// An empty text stands both for "no such counter" and for "could not be read".
template <class F>
QString ContadorMFD(bool mfd, F&& ler)
{
    if (!mfd)
        return {};
    try {
        return QString::fromLatin1(ler());
    } catch (const std::exception&) {
        return {};
    }
}
}  // namespace BematechCupom

QString TVOZaECFBematech::GetNumCCF()
{
    return ContadorMFD(fpMFD, [this] { return RetornaInfoECF(QStringLiteral("55")); });
}

QString TVOZaECFBematech::GetNumGRG()
{
    return ContadorMFD(fpMFD, [this] { return RetornaInfoECF(QStringLiteral("54")); });
}

QString TVOZaECFBematech::GetNumCDC()
{
    return ContadorMFD(fpMFD, [this] { return RetornaInfoECF(QStringLiteral("52")); });
}

// From here on the counters have no guard: a failed reading throws, while those read through
// ContadorMFD come back empty.
QString TVOZaECFBematech::GetNumGNF() { return QString::fromLatin1(RetornaInfoECF(QStringLiteral("7"))); }
QString TVOZaECFBematech::GetNumCFC() { return QString::fromLatin1(RetornaInfoECF(QStringLiteral("8"))); }
QString TVOZaECFBematech::GetNumGNFC() { return QString::fromLatin1(RetornaInfoECF(QStringLiteral("53"))); }
QString TVOZaECFBematech::GetNumCRZ() { return QString::fromLatin1(RetornaInfoECF(QStringLiteral("9"))); }
QString TVOZaECFBematech::GetNumCFD() { return QString::fromLatin1(RetornaInfoECF(QStringLiteral("56"))); }
QString TVOZaECFBematech::GetNumNCN() { return QString::fromLatin1(RetornaInfoECF(QStringLiteral("57"))); }
QString TVOZaECFBematech::GetNumCCDC() { return QStringLiteral("0000"); }

Decimal TVOZaECFBematech::GetVendaBruta()
{
    // Stays 0 when the data of the last Z cannot be read, and the result is then the whole grand
    // total.
    Decimal gtUltimaZ(0);
    try {
        const QByteArray d = DigitosBCD(EnviaComandoBematech(QByteArray(">7"), 308, 5));
        gtUltimaZ = Centavos(Trecho(d, 3, 18));
        // The first document after the Z carries the number after the Z's own: 000150 gives "151",
        // without padding.
        fsNumCOOInicial = QString::number(Inteiro(Trecho(d, 569, 6)) + 1);
    } catch (const std::exception&) {
    }
    return (GetGrandeTotal() - gtUltimaZ).arredondado(2);
}

Decimal TVOZaECFBematech::GetTotalTroco()
{
    const int anterior = TimeOut();
    // The reply is long, so the timeout is raised to at least 8 for this exchange. A larger
    // setting is respected, and the guard restores the old one even when the reading throws.
    SetTimeOut(qMax(anterior, 8));
    const auto volta = qScopeGuard([&] { SetTimeOut(anterior); });
    // Ten BCD bytes, twenty digits, with four decimals instead of the usual two. The offset is
    // 0-based and counts bytes, as the slice is taken before unpacking.
    return Centavos(DigitosBCD(RetornaInfoECF(QStringLiteral("32")).mid(1343, 10)), 4);
}

Decimal TVOZaECFBematech::GetTotalAcrescimos() { return InfoCentavos(30); }
Decimal TVOZaECFBematech::GetTotalCancelamentos() { return InfoCentavos(4); }
Decimal TVOZaECFBematech::GetTotalDescontos() { return InfoCentavos(5); }

// A printer with a detail memory is asked each time, and only a number above 0 replaces the kept
// one. A failed reading, or nothing kept yet, leads to GetVendaBruta, which works the number out
// from the last Z.
QString TVOZaECFBematech::GetNumCOOInicial()
{
    bool falhou = false;
    if (fpMFD) {
        try {
            const int n = Inteiro(Trecho(RetornaInfoECF(QStringLiteral("72")), 7, 6));
            if (n > 0) {
                const int atual = Inteiro(GetNumCupom().toLatin1());
                // The number may not pass the current document. With n = 100 and the printer at
                // 150 the result is "000102", and with the printer at 101 it is "000101".
                fsNumCOOInicial = QString::number(qMin(n + 2, atual)).rightJustified(6, QLatin1Char('0'));
            }
        } catch (const std::exception&) {
            falhou = true;
        }
    }
    // Called only for its side effect on fsNumCOOInicial; the amount is dropped.
    if (falhou || fsNumCOOInicial.isEmpty())
        GetVendaBruta();
    return fsNumCOOInicial;
}

int TVOZaECFBematech::GetNumUltItem()
{
    return int(InfoNumero(12));
}

// The tests go from the most specific state to the most general, and the first match wins. An
// inactive driver answers without sending anything.
TVOZaECFEstado TVOZaECFBematech::GetEstado()
{
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // Set before the first exchange, so a reading that throws leaves the state unknown and not the
    // one from an earlier call.
    fpEstado = estDesconhecido;
    const int flags = FlagsFiscais();
    // Payment is tested before sale: with both bits set, flags 0x03, the receipt is already being
    // paid.
    if (flags & 0x02)
        fpEstado = estPagamento;
    else if (flags & 0x01)
        fpEstado = estVenda;
    else if (flags & 0x08)
        fpEstado = estBloqueada;
    else if (fpMFD && fpTermica) {
        try {
            const int doc = FlagsDocumento();
            if (doc & 0x01)
                fpEstado = estNaoFiscal;
            else if (doc & 0x06)
                fpEstado = estRelatorio;
        } catch (const std::exception&) {
            // Not known from the document flags: the rules below decide.
        }
    }
    // No flag decided, so the printer is free unless a Z is due. That takes a movement date and a
    // valid clock reading.
    if (fpEstado == estDesconhecido) {
        fpEstado = estLivre;
        const QDateTime movimento = GetDataMovimento();
        if (movimento.isValid()) {
            // Hours since the end of the movement's day: the Z of a night is due from 03:00.
            const QDateTime agora = GetDataHora();
            const QDateTime fimDoDia(movimento.date().addDays(1), QTime(0, 0));
            // The division drops the fraction. For a movement of the 10th, 02:59 on the 11th is
            // 10740 s or 2 hours and still free, while 03:00 is 10800 s or 3 hours and asks for
            // the Z.
            if (agora.isValid() && agora.date() > movimento.date() && fimDoDia.secsTo(agora) / 3600 > 2)
                fpEstado = estRequerZ;
        }
    }
    return fpEstado;
}

bool TVOZaECFBematech::GetGavetaAberta()
{
    const QByteArray r = EnviaComandoBematech(QByteArray(1, char(23)), 1);
    return !r.isEmpty() && r.at(0) != 0;
}

bool TVOZaECFBematech::GetPoucoPapel()
{
    // Sends nothing: it tests a bit of the status byte kept in fsST1, so the answer is as old as
    // that byte.
    return (fsST1 & 0x40) != 0;
}

bool TVOZaECFBematech::GetHorarioVerao()
{
    return (FlagsFiscais() & 0x04) != 0;
}

bool TVOZaECFBematech::GetArredonda()
{
    // A blank means the mode is not known yet. It is asked once and kept as S or N until
    // MudaArredondamento sets the blank again.
    if (fsArredonda == QLatin1Char(' ')) {
        const QByteArray r = RetornaInfoECF(QStringLiteral("28"));
        fsArredonda = (!r.isEmpty() && r.at(0) != 0) ? QLatin1Char('S') : QLatin1Char('N');
    }
    return fsArredonda == QLatin1Char('S');
}

bool TVOZaECFBematech::GetParamDescontoISSQN()
{
    if (!fpMFD)
        return false;
    const QByteArray r = RetornaInfoECF(QStringLiteral("76"));
    return !r.isEmpty() && (static_cast<unsigned char>(r.at(0)) & 0x10);
}

// --- the receipt ---------------------------------------------------------------------------------------

void TVOZaECFBematech::AbreCupom()
{
    // The block stays empty without a document. Its fields have fixed places, so the name goes
    // only with a document and the address only with a name. Older printers get the document
    // alone.
    QByteArray bloco;
    const TVOZaECFConsumidor& c = *fpConsumidor;
    if (!c.Documento().trimmed().isEmpty()) {
        bloco = P(CodificarPaginaDeCodigoECF(c.Documento()), 29);
        const QByteArray nome = plat::TextoParaAnsi(c.Nome());
        if (fs25MFD && !nome.trimmed().isEmpty()) {
            bloco += P(nome, 30);
            const QByteArray endereco = plat::TextoParaAnsi(c.Endereco());
            if (!endereco.trimmed().isEmpty())
                bloco += P(endereco, 80);
        }
    }
    fpUltimaMsgPoucoPapel = QDateTime();
    EnviaComandoBematech(QByteArray(1, char(0)) + bloco, 0, 10, true);
    // Marked only after the command went through. FechaCupom looks at this mark and prints the
    // consumer's data at the end when they were not sent here.
    fpConsumidor->SetEnviado(!bloco.isEmpty());
    fsTotalPago = Decimal(0);
}

void TVOZaECFBematech::AbreBilhetePassagem(const QString& Origem, const QString& Destino, const QString& Linha,
                                           const QString& Agencia, const QDateTime& DataHora, const QString& Poltrona,
                                           const QString& Plataforma, TVOZaECFTipoBilhete Tipo,
                                           const QString& UFDestino, const QString& PassageiroRG,
                                           const QString& PassageiroNome, const QString& PassageiroEnd)
{
    // The type goes out as a bare number inside the block, so an unknown one is stopped before
    // anything is sent.
    if (int(Tipo) < int(tbRodIntermun) || int(Tipo) > int(tbAquInternac))
        throw EVOZaECFErro(QStringLiteral("Tipo de Bilhete de passagem desconhecido!"));
    auto t = [this](const QString& s, int n) { return P(CodificarPaginaDeCodigoECF(s), n); };
    // Every field is padded to its width because the printer knows them only by position. The 80
    // blanks hold the place of a field that this method does not fill.
    const QByteArray bloco = "011" + t(Origem, 40) + t(Destino, 40) + t(Linha, 40) + QByteArray(80, ' ') +
                             t(Agencia, 40) + DataHora.toString(QStringLiteral("ddMMyyHHmmss")).toLatin1() +
                             t(Poltrona, 2) + t(Plataforma, 3) + QByteArray::number(int(Tipo)) + t(UFDestino, 2) +
                             t(PassageiroRG, 29) + t(PassageiroNome, 30) + t(PassageiroEnd, 80);
    fpUltimaMsgPoucoPapel = QDateTime();
    EnviaComandoBematech(QByteArray(1, char(37)) + bloco, 0, 10, true);
    // The passenger's data are not the consumer's. With the mark off, FechaCupom still prints a
    // consumer who has a document.
    fpConsumidor->SetEnviado(false);
    fsTotalPago = Decimal(0);
}

// There are three command layouts: ">I" when the printer rounds items itself, "?" when an
// adjustment has to go as an amount, and the older fixed layout for the rest. A refusal of the
// first falls back to the others through a second call.
void TVOZaECFBematech::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                                 const Decimal& Qtd, const Decimal& ValorUnitario,
                                 const Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                                 const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                                 int CodDepartamento)
{
    Q_UNUSED(CodDepartamento);
    // Checked before a layout is chosen: both quantity fields, four whole digits or seven digits
    // with three decimals, can hold 9999.
    if (Qtd > Decimal(9999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    const QByteArray descricao = plat::TextoParaAnsi(Descricao).trimmed();
    const QByteArray unidade = P(CodificarPaginaDeCodigoECF(Unidade), 2);
    const QByteArray aliquota = AliquotaECF.toLatin1();
    const bool percentual = TipoDescontoAcrescimo == QLatin1String("%");
    const bool acrescimo = DescontoAcrescimo == QLatin1String("A");
    // A value adjustment in cents, a percentage in hundredths of a percent.
    auto ajusteCurto = [&] {
        // The width tells the two kinds apart: 10% goes as "1000" and 2.50 as "00000250".
        return percentual ? ZR(ValorDescontoAcrescimo, 2, 4) : ZR(ValorDescontoAcrescimo, 2, 8);
    };

    if (fpMFD && fpArredondaItemMFD) {
        const QByteArray codigo = P(CodificarPaginaDeCodigoECF(Codigo), 14);
        // Both adjustment fields are always sent and each ends in a zero byte, since their length
        // varies between four and eight digits. Four zeros mean no adjustment.
        QByteArray desconto = QByteArray("0000") + '\0';
        QByteArray campoAcrescimo = desconto;
        // The conditional picks the variable to assign, so just one of the two fields is filled
        // and the other keeps its zeros.
        if (!ValorDescontoAcrescimo.ehZero())
            (acrescimo ? campoAcrescimo : desconto) = ajusteCurto() + '\0';
        const QByteArray cmd = ">I" + codigo + aliquota + unidade + ZR(Qtd, 3, 7) + ZR(ValorUnitario, 3, 8) +
                               desconto + campoAcrescimo + descricao + '\0';
        try {
            EnviaComandoBematech(cmd);
        } catch (const std::exception&) {
            // Only this status bit allows a second attempt. After any other failure the item may
            // already be on the receipt, and sending it again could sell it twice.
            if (!(fsST1 & 0x04))
                throw;
            // A firmware without the rounding sale: the same item the older way (the padded code
            // as text, so that it is encoded once).
            fpArredondaItemMFD = false;
            // With the flag now off, the second call cannot enter this branch again, so the
            // fallback goes one level deep.
            VendeItem(Codigo.leftJustified(14, QLatin1Char(' '), true), Descricao, AliquotaECF, Qtd, ValorUnitario,
                      ValorDescontoAcrescimo, Unidade, TipoDescontoAcrescimo, DescontoAcrescimo, -1);
            // The inner call has already reset the paid total and the kept totalizers.
            return;
        }
    } else if (fs25MFD || (acrescimo && ValorDescontoAcrescimo > Decimal(0))) {
        const QByteArray codigo = CodificarPaginaDeCodigoECF(Codigo.trimmed());
        long long ajuste = 0;
        if (!percentual)
            ajuste = R(ValorDescontoAcrescimo * Decimal(100));
        else if (!ValorDescontoAcrescimo.ehZero()) {
            // The percentage times the total is already in cents, as dividing by 100 and
            // multiplying by 100 cancel out: 10% of 10.00 is 100, that is 1.00. The fraction
            // follows the printer's mode: 5% of 3.33 is 16.65, which goes as 17 when rounding and
            // 16 when truncating.
            const Decimal total = (ValorUnitario * Qtd).arredondado(2);
            ajuste = GetArredonda() ? R(ValorDescontoAcrescimo * total)
                                    : (ValorDescontoAcrescimo * total).arredondado(0, Decimal::Arredondamento::Truncar)
                                          .parteInteira();
        }
        const QByteArray zeros(10, '0');
        // Ten digits of cents. Z refuses a negative amount, so the direction must come from
        // DescontoAcrescimo and not from a sign.
        const QByteArray campo = Z(ajuste, 10);
        // The discount field comes first and the surcharge field second, with zeros in the one not
        // used. Code and description have no fixed width here and each ends in a zero byte.
        const QByteArray cmd = "?" + aliquota + ZR(ValorUnitario, 3, 9) + ZR(Qtd, 3, 7) + (acrescimo ? zeros : campo) +
                               (acrescimo ? campo : zeros) + "01" + QByteArray(20, '0') + unidade + codigo + '\0' +
                               descricao.left(200) + '\0';
        fpArredondaItemMFD = false;
        EnviaComandoBematech(cmd);
    } else {
        const QByteArray codigo = P(CodificarPaginaDeCodigoECF(Codigo), 13);
        // A whole quantity takes four digits and a fraction seven with three decimals: 2 is "0002"
        // and 1.5 is "0001500".
        const QByteArray quantidade = Inteira(Qtd) ? ZR(Qtd, 0, 4) : ZR(Qtd, 3, 7);
        // The command code tells the printer how to read the eight price digits. 1.25 goes with
        // code 9 as "00000125", and 1.255 goes with code 56 as "00001255".
        const bool centavos = ValorUnitario.arredondado(2) == ValorUnitario;
        const QByteArray preco = centavos ? ZR(ValorUnitario, 2, 8) : ZR(ValorUnitario, 3, 8);
        // This layout has one adjustment field and nothing that says which way it goes. A
        // surcharge above zero is therefore caught by the branch before, and what arrives here is
        // a discount or zero.
        const QByteArray item = QByteArray(1, centavos ? char(9) : char(56)) + codigo + P(descricao, 29) + aliquota +
                                quantidade + preco + ajusteCurto();
        fpArredondaItemMFD = false;
        // The unit and the long description have no room in the item, so they go as commands of
        // their own, and before the sale they belong to. Versions below 300 get the item alone.
        const bool versao300 = VersaoNumero() >= 300;
        if (versao300 && !Unidade.trimmed().isEmpty())
            EnviaComandoBematech(">3" + unidade);
        // From 30 bytes on the description no longer fits the 29 of the item field.
        if (fsDescricaoGrande && descricao.size() >= 30 && versao300)
            EnviaComandoBematech(">4" + descricao.left(200));
        EnviaComandoBematech(item);
    }
    // A new item makes the sum paid and the kept totalizers out of date.
    fsTotalPago = Decimal(0);
    fsTotalizadoresParciais.clear();
}

void TVOZaECFBematech::VendeItemEx(const TVOZaECFItemEx& i)
{
    if (i.Qtd > Decimal(9999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    auto t = [this](const QString& s, int n) { return P(CodificarPaginaDeCodigoECF(s), n); };
    auto v = [](const Decimal& x, int n) { return ZR(x, 2, n); };
    // The padding below does not shorten a long text, so the length is checked here. An eighth
    // digit would shift the fields that follow.
    const QByteArray ibge = i.CodigoIBGE.trimmed().toLatin1();
    if (ibge.size() > 7)
        throw EVOZaECFCMDInvalido(QStringLiteral("Valor excede o tamanho do campo (7 dígitos)."));
    // The order and widths are the format itself, as the printer gets no separators. Values have
    // two decimals, except quantity and price, which use the item's own number of decimals: 1.5 is
    // "0001500" with three and "0000150" with two.
    const QByteArray cmd =
        QByteArray(1, char(10)) + t(i.Codigo, 14) + t(i.EAN13, 13) + P(plat::TextoParaAnsi(i.Descricao), 120) +
        t(i.AliquotaICMS, 2) + t(i.Unidade, 2) + ZR(i.Qtd, i.CasasDecimaisQtde, 7) +
        ZR(i.ValorUnitario, i.CasasDecimaisValor, 8) +
        P(i.ArredondaTrunca.isNull() ? QByteArray() : QByteArray(1, i.ArredondaTrunca.toLatin1()), 1) +
        PrimeiroCaractere(i.TipoDescontoAcrescimo) + v(i.ValorDescontoAcrescimo, 8) + t(i.NCM, 8) + t(i.CFOP, 4) +
        t(i.CST_ICMS, 2) + QByteArray::number(i.OrigemProduto) + t(i.CSOSN, 3) + v(i.ValorBaseCalculoSN, 8) +
        v(i.ValorICMSRetidoSN, 8) + t(i.InformacaoAdicional, 80) + PrimeiroCaractere(i.DescontoAcrescimo) +
        ibge.rightJustified(7, '0') + QByteArray::number(i.ModalidadeBCICMS) + v(i.PercentualReducaoBCICMS, 4) +
        QByteArray::number(i.ModalidadeBCICMSST) + v(i.PercentualMargemICMSST, 4) +
        v(i.PercentualReducaoBCICMSST, 4) + v(i.ValorReducaoBCICMSST, 15) + v(i.AliquotaICMSST, 4) +
        v(i.ValorICMSST, 15) + v(i.ValorICMSDesonerado, 15) + Z(i.MotivoDesoneracaoICMS, 2) +
        v(i.AliquotaCalculoCreditoSN, 4) + v(i.ValorCreditoICMSSN, 15) + v(i.TotalDosTributos, 8) +
        t(i.CST_PIS, 2) + v(i.BaseCalculoPIS, 15) + v(i.AliquotaPIS, 4) + v(i.ValorPIS, 15) +
        v(i.QuantidadeVendidaPIS, 15) + v(i.ValorAliquotaPIS, 15) + t(i.CST_COFINS, 2) + v(i.BaseCalculoCOFINS, 15) +
        v(i.AliquotaCOFINS, 4) + v(i.ValorCOFINS, 15) + v(i.QuantidadeVendidaCOFINS, 15) +
        v(i.ValorAliquotaCOFINS, 15);
    EnviaComandoBematech(cmd);
    fsTotalPago = Decimal(0);
    fsTotalizadoresParciais.clear();

    // The CEST goes in a second command after the sale, because it names the item by the number
    // the printer has just given it. Only digits are kept: "28.038.00" goes out as "2803800".
    // Without digits the command is not sent.
    QByteArray cest;
    for (const QChar ch : i.CEST)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            cest += char(ch.unicode());
    if (!cest.isEmpty())
        EnviaComandoBematech(">_C" + Z(GetNumUltItem(), 3) + cest.rightJustified(7, '0'));
}

void TVOZaECFBematech::DescontoAcrescimoItemAnterior(const Decimal& ValorDescontoAcrescimo,
                                                     const QString& DescontoAcrescimo,
                                                     const QString& TipoDescontoAcrescimo, int NumItem)
{
    // Without fs25MFD the call returns quietly and nothing is adjusted.
    if (!fs25MFD)
        return;
    const QByteArray valor = TipoDescontoAcrescimo == QLatin1String("%") ? ZR(ValorDescontoAcrescimo, 2, 4)
                                                                         : ZR(ValorDescontoAcrescimo, 2, 8);
    // Item 0 stands for the last one sold, whose number the printer is asked for.
    const int item = NumItem == 0 ? GetNumUltItem() : NumItem;
    const char tipo = DescontoAcrescimo == QLatin1String("A") ? 'A' : 'D';
    EnviaComandoBematech("]" + QByteArray(1, tipo) + Z(item, 3) + valor);
}

void TVOZaECFBematech::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    if (!fs25MFD)
        return;
    const int item = NumItem == 0 ? GetNumUltItem() : NumItem;
    const char tipo = TipoAcrescimoDesconto == QLatin1String("A") ? 'A' : 'D';
    EnviaComandoBematech("r" + QByteArray(1, tipo) + Z(item, 3));
}

void TVOZaECFBematech::CancelaItemVendido(int NumItem)
{
    // The item number takes four digits here, against three in the adjustment commands, and 0 is
    // not replaced by the last item.
    EnviaComandoBematech(QByteArray(1, char(31)) + Z(NumItem, 4));
}

void TVOZaECFBematech::SubtotalizaCupom(const Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    Q_UNUSED(MensagemRodape);
    // The sign picks the direction and the field carries the size: -5.00 goes as "d" and
    // "00000000000500". Zero goes as a surcharge of nothing.
    const bool desconto = DescontoAcrescimo < Decimal(0);
    const Decimal valor = desconto ? -DescontoAcrescimo : DescontoAcrescimo;
    EnviaComandoBematech(" " + QByteArray(desconto ? "d" : "a") + ZR(valor, 2, 14));
    fsTotalPago = Decimal(0);
    fsTotalizadoresParciais.clear();
}

void TVOZaECFBematech::EfetuaPagamento(const QString& CodFormaPagto, const Decimal& Valor,
                                       const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    Q_UNUSED(ImprimeVinculado);
    Q_UNUSED(CodMeioPagamento);
    // The payment code is sent as given, without padding, so it must already have the width the
    // printer expects.
    EnviaComandoBematech("H" + CodFormaPagto.toLatin1() + ZR(Valor, 2, 14) + Observacao.left(80));
    // Added only after the printer took the payment, and rounded to the cents that were sent.
    // GetTotalPago falls back on this sum.
    fsTotalPago += Valor.arredondado(2);
}

void TVOZaECFBematech::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    QByteArray texto;
    const TVOZaECFConsumidor& c = *fpConsumidor;
    // Data already sent by AbreCupom are not repeated. As in the opening, the address goes only
    // with a name.
    if (!c.Enviado() && !c.Documento().isEmpty()) {
        texto = "CNPJ/CPF: " + CodificarPaginaDeCodigoECF(c.Documento()) + '\n';
        if (!c.Nome().isEmpty()) {
            texto += "Nome: " + plat::TextoParaAnsi(c.Nome()) + '\n';
            if (!c.Endereco().isEmpty())
                texto += "Endereco: " + plat::TextoParaAnsi(c.Endereco()) + '\n';
        }
    }
    texto += Observacao;
    if (!fsOperador.isEmpty()) {
        if (!texto.isEmpty())
            texto += '\n';
        texto += "Operador: " + CodificarPaginaDeCodigoECF(fsOperador);
    }
    if (!texto.endsWith('\n'))
        texto += '\n';
    // The cut is made on the whole text, so a long one loses its end, and the operator's line goes
    // before the consumer's data do.
    texto = texto.left(492);
    EnviaComandoBematech("\"" + texto, 0, 15, true);
    fsTotalPago = Decimal(0);
}

// First the receipt is brought to a state that can be cancelled, then the cancel command goes out,
// and last a report that may be open is closed. Only the middle step always runs.
void TVOZaECFBematech::CancelaCupom(int NumCOOCancelar)
{
    Q_UNUSED(NumCOOCancelar);
    const int flags = FlagsFiscais();
    if (!(flags & 0x20)) {
        if (fs25MFD) {
            // The document flags are only a help here: when they cannot be read, doc stays 0, the
            // "f" step is skipped and the cancel is still sent.
            int doc = 0;
            try {
                doc = FlagsDocumento();
            } catch (const std::exception&) {
            }
            if (doc & 0x40) {
                try {
                    EnviaComandoBematech("f", 0, 5, true);
                } catch (const std::exception&) {
                }
            }
        } else if (flags & 0x01) {
            // The old printers cancel no receipt that has no item.
            VendeItem(QStringLiteral("00000"), QStringLiteral("CUPOM SERA CANCELADO"), QStringLiteral("NN"),
                      Decimal(1), Decimal::deMantissa(1, 2), Decimal(0), QString(), QStringLiteral("%"),
                      QStringLiteral("D"), -1);
        }
    }
    EnviaComandoBematech(QByteArray(1, char(14)), 0, 15, true);
    fsTotalPago = Decimal(0);
    fsTotalizadoresParciais.clear();
    // The receipt is cancelled by now, so a failure to close a report is not passed on. Without a
    // detail memory the closing is tried each time, and otherwise only when the state says a
    // report is open.
    try {
        if (!fpMFD || GetEstado() == estRelatorio)
            FechaRelatorio();
    } catch (const std::exception&) {
    }
}

// --- drawer, readings, Z, clock ----------------------------------------------------------------------

void TVOZaECFBematech::AbreGaveta()
{
    EnviaComandoBematech(QByteArray(1, char(22)) + "d");
    plat::Esperar(100);
}

void TVOZaECFBematech::LeituraX()
{
    EnviaComandoBematech(QByteArray(1, char(6)), 0, fpMFD ? 20 : 40, true);
}

void TVOZaECFBematech::LeituraXSerial(QStringList& Linhas)
{
    Linhas.clear();
    // The length of the report is not known beforehand, so -1 goes in place of a byte count.
    const QByteArray r = EnviaComandoBematech("E", -1, 10);
    for (QByteArray l : r.split('\n')) {
        if (l.endsWith('\r'))
            l.chop(1);
        Linhas.append(DecodificarPaginaDeCodigoECF(l));
    }
    // The line break at the end of the report leaves one empty piece after the split, and only
    // that one is dropped. An empty reply gives an empty list.
    if (!Linhas.isEmpty() && Linhas.last().isEmpty())
        Linhas.removeLast();
}

void TVOZaECFBematech::ReducaoZ(const QDateTime& DataHora)
{
    QByteArray cmd(1, char(5));
    // Without a valid date the bare command goes out, with no date field at all.
    if (DataHora.isValid())
        cmd += DataHora.toString(QStringLiteral("ddMMyyHHmmss")).toLatin1();
    EnviaComandoBematech(cmd, 0, fpMFD ? 30 : 40, true);
}

void TVOZaECFBematech::MudaHorarioVerao()
{
    EnviaComandoBematech(QByteArray(1, char(18)));
}

void TVOZaECFBematech::MudaHorarioVerao(bool EHorarioVerao)
{
    // The command carries no value and only switches the mode over, so it is sent just when the
    // present state differs from the one wanted.
    if (EHorarioVerao != GetHorarioVerao())
        MudaHorarioVerao();
}

void TVOZaECFBematech::MudaArredondamento(bool Arredondar)
{
    EnviaComandoBematech("'" + QByteArray(1, Arredondar ? char(1) : char(0)));
    // The kept mode would now be the old one: the next reading asks the printer.
    fsArredonda = QLatin1Char(' ');
}

void TVOZaECFBematech::CorrigeEstadoErro(bool Reducao)
{
    // Each step stands alone: a failure of "F", of the opening or of the cancel must not keep the
    // later ones from running.
    try {
        EnviaComandoBematech("F");
    } catch (const std::exception&) {
    }
    plat::Esperar(200);
    TVOZaECFClass::CorrigeEstadoErro(Reducao);
    const TVOZaECFEstado e = GetEstado();
    if (e == estVenda || e == estPagamento) {
        try {
            AbreCupom();
        } catch (const std::exception&) {
        }
        try {
            CancelaCupom(0);
        } catch (const std::exception&) {
        }
    }
}

// --- the last Z ----------------------------------------------------------------------------------------

QString TVOZaECFBematech::GetDadosUltimaReducaoZ()
{
    // Fills the record of the last Z in three steps: header and lists, then the fields of one long
    // reply, then the derived values and the text. The layout of the reply depends on fpMFD, and
    // its positions are digits counted from 1.
    PreencheCabecalhoDadosRZ();
    TVOZaECFDadosRZ& z = *fpDadosReducaoZClass;
    TVOZaECFAliquotas* aliquotas = Aliquotas();
    TVOZaECFComprovantesNaoFiscais* cnfs = ComprovantesNaoFiscais();

    // Each rate of the printer's list with the total at its position.
    auto aliquotasDoDia = [&](const QByteArray& d, int inicio) {
        // Sixteen totals of fourteen digits follow each other, so with inicio = 319 the third rate
        // is read at 347. A rate beyond the sixteenth gets 0.
        int p = 0;
        for (const auto& a : *aliquotas) {
            auto copia = std::make_unique<TVOZaECFAliquota>();
            // The totals go into copies, which the record then owns, so the driver's own list
            // keeps its values.
            copia->Assign(*a);
            copia->Total = p < 16 ? Centavos(Trecho(d, inicio + 14 * p, 14)) : Decimal(0);
            z.AdicionaAliquota(std::move(copia));
            ++p;
        }
    };

    if (fpMFD) {
        TVOZaECFRelatoriosGerenciais* relatorios = RelatoriosGerenciais();
        z.DataHoraEmissao = fpDono->GetDataHoraUltimaReducaoZ();
        fpComandoLOG = "GetDadosUltimaReducaoZ_MFD";
        // 621 bytes unpack to 1242 digits, and the movement date at 1237 takes the last six of
        // them.
        const QByteArray d = DigitosBCD(EnviaComandoBematech("X", 621, 5));
        auto c = [&](int pos, int n) { return Inteiro(Trecho(d, pos, n)); };
        auto v = [&](int pos) { return Centavos(Trecho(d, pos, 14)); };
        z.CRO = c(3, 4);
        z.CRZ = c(7, 4);
        z.COO = c(11, 6);
        z.GNF = c(17, 6);
        z.CCF = c(23, 6);
        z.GRG = c(29, 6);
        z.CFD = c(35, 6);
        z.GNFC = c(41, 4);
        z.CFC = c(45, 4);
        z.CDC = c(289, 4);
        z.NCN = c(293, 4);
        z.CCDC = c(297, 4);
        // Eighteen digits, not fourteen: the field ends at 318 and the rates start right after it.
        z.ValorGrandeTotal = Centavos(Trecho(d, 301, 18));
        aliquotasDoDia(d, 319);
        // The rates end at 542 (319 + 16 x 14 = 543), and from here the totals go on in steps of
        // fourteen.
        z.IsentoICMS = v(543);
        z.NaoTributadoICMS = v(557);
        z.SubstituicaoTributariaICMS = v(571);
        z.IsentoISSQN = v(585);
        z.NaoTributadoISSQN = v(599);
        z.SubstituicaoTributariaISSQN = v(613);
        z.DescontoICMS = v(627);
        z.DescontoISSQN = v(641);
        z.AcrescimoICMS = v(655);
        z.AcrescimoISSQN = v(669);
        z.CancelamentoICMS = v(683);
        z.CancelamentoISSQN = v(697);
        z.DescontoOPNF = v(1131);
        z.AcrescimoOPNF = v(1145);
        z.CancelamentoOPNF = v(1159);
        z.SetDataDoMovimento(DataDigitos(Trecho(d, 1237, 6)));

        // A numbered totalizer takes its own entry; cash withdrawal and supply (not numbered) the
        // entry of their place in the list. An entry outside the blocks reads nothing.
        int p = 0;
        for (const auto& n : *cnfs) {
            auto copia = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
            copia->Assign(*n);
            bool numero = false;
            // The place comes from the index and not from the order of the list: "03" reads its
            // counter at 49 + 8 = 57 and its total at 711 + 28 = 739.
            const int indice = n->Indice.trimmed().toInt(&numero);
            copia->Total = Decimal(0);
            copia->Contador = 0;
            if (numero && indice >= 1 && indice <= 28) {
                copia->Contador = c(49 + 4 * (indice - 1), 4);
                copia->Total = v(711 + 14 * (indice - 1));
            } else if (!numero && p < 2) {
                // These two entries follow the 28 numbered ones: 49 + 28 x 4 = 161 for the
                // counters and 711 + 28 x 14 = 1103 for the totals. The place p counts the whole
                // list, so they have to stand first in it.
                copia->Contador = c(161 + 4 * p, 4);
                copia->Total = v(1103 + 14 * p);
            }
            z.TotalizadoresNaoFiscais.Add(std::move(copia));
            ++p;
        }
        p = 0;
        for (const auto& r : *relatorios) {
            auto copia = std::make_unique<TVOZaECFRelatorioGerencial>();
            copia->Assign(*r);
            // There are thirty counters of four digits from 169 to 288, and a report past them
            // gets 0.
            copia->Contador = p < 30 ? c(169 + 4 * p, 4) : 0;
            z.RelatorioGerencial.Add(std::move(copia));
            ++p;
        }
    } else {
        // In this branch both counters are asked for separately and not taken from the reply.
        z.CRZ = Inteiro(fpDono->GetNumCRZ().toLatin1());
        z.CRO = Inteiro(fpDono->GetNumCRO().toLatin1());
        fpComandoLOG = "GetDadosUltimaReducaoZ";
        const QByteArray d = DigitosBCD(EnviaComandoBematech(">7", 308, 5));
        auto v = [&](int pos) { return Centavos(Trecho(d, pos, 14)); };
        z.ValorGrandeTotal = Centavos(Trecho(d, 3, 18));
        z.CancelamentoICMS = v(21);
        z.DescontoICMS = v(35);
        aliquotasDoDia(d, 113);
        z.IsentoICMS = v(337);
        z.NaoTributadoICMS = v(351);
        z.SubstituicaoTributariaICMS = v(365);
        int p = 0;
        for (const auto& n : *cnfs) {
            auto copia = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
            copia->Assign(*n);
            // Eleven totals from 379 on. Only the total is set here, so the counter stays as
            // Assign left it.
            copia->Total = p < 11 ? v(379 + 14 * p) : Decimal(0);
            z.TotalizadoresNaoFiscais.Add(std::move(copia));
            ++p;
        }
        z.COO = Inteiro(Trecho(d, 569, 6));
        const QByteArray movimento = Trecho(d, 583, 6);
        const QDateTime dia = DataDigitos(movimento);
        // A Z without a readable movement date is refused here, and the text is not built.
        if (!dia.isValid())
            throw EVOZaECFErro(QStringLiteral("Data do movimento inválida na última Redução Z: %1")
                                   .arg(QString::fromLatin1(movimento)));
        z.SetDataDoMovimento(dia);
        z.AcrescimoICMS = v(589);
    }
    // Runs after both branches, once the fields are filled, and before the text is put together
    // from them.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}
