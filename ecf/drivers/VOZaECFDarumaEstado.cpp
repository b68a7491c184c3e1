// The Daruma driver's state, flags, identity, counters and totals per generation, the printer's
// tables (rates, non-taxed totalizers, payment methods, vouchers, managerial reports) and their
// programming, and the Z data of register 140.
//
// Each answer has its own source per generation: on a printer with a detail memory a numbered
// information register (RetornaInfoECF, already trimmed), on the FS-2000 and the FS-345 family fixed
// positions of a few status replies. Positions are counted from the reply's leading colon, which is
// position 1. Amounts are digit strings in cents; a text that is no number reads as 0, and a field
// the reply is too short to hold reads as empty, never out of the reply.
//
// A table's entry is found in a register or block by its own position (its index), not by its
// place in the list: the printer leaves unprogrammed positions in between, which the list skips.
#include "VOZaECFDaruma.h"

#include <VOZaECFDadosRZ.h>
#include <VOZaECFDono.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>

#include <Relogio.h>

#include <algorithm>

namespace {

constexpr char ESC = '\x1B';
// ESC opens the commands built with Esc(); FS opens the numbered-table commands of the printers
// with a detail memory, in LerTotaisFormaPagamento and ProgramaTabelaMFD.
constexpr char FS = '\x1C';
// An unprogrammed entry of a printer table has this byte second.
constexpr char NaoProgramado = '\xFF';

QByteArray Esc(char c)
{
    return QByteArray(1, ESC) + c;
}

// The status queries: GS ENQ on the FS-2000, GS 0xFF on every other printer, GS ACK (which the
// frame gives a check byte) on the printers with a detail memory for their fiscal state.
const QByteArray GsEnq("\x1D\x05", 2);
const QByteArray GsFF("\x1D\xFF", 2);
const QByteArray GsAck("\x1D\x06", 2);

// Characters pos..pos+len-1 (1-based); what lies past the end is not there.
QByteArray Campo(const QByteArray& r, int pos, int len)
{
    // mid() clips at the end by itself: Campo(":123", 3, 5) gives "23", shorter than asked, and a
    // position past the end gives an empty array. The test for pos below 1 is there because mid()
    // would not refuse a negative start.
    return pos < 1 ? QByteArray() : r.mid(pos - 1, len);
}

char Caractere(const QByteArray& r, int pos)
{
    // The '\0' for a missing position matches none of the characters the callers compare with, so
    // a short reply falls into their last branch instead of a wrong one.
    return pos >= 1 && pos <= r.size() ? r.at(pos - 1) : '\0';
}

// A character that is no hexadecimal digit has no bit set.
bool Bit(const QByteArray& r, int pos, int bit)
{
    const int h = TVOZaECFDaruma::DigitoHexa(r, pos);
    // One character carries four flags, bit 0 being the lowest: '6' has bits 1 and 2 set, bits 0
    // and 3 clear. A negative digit gives false, so a negated test such as !Bit(s, 5, 1) comes out
    // true on an unreadable reply.
    return h >= 0 && ((h >> bit) & 1) != 0;
}

bool SoDigitos(const QByteArray& t)
{
    // The empty test is needed because all_of is true for an empty range, and an empty field must
    // not pass for a number.
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits in cents as money.
plat::Decimal Centavos(const QByteArray& digitos)
{
    // The digits are checked before deTexto sees them, so "12.50" is refused rather than read as a
    // value already in units. One leading minus is accepted, but not on its own.
    const QByteArray t = digitos.trimmed();
    if (!SoDigitos(t) && !(t.size() > 1 && t.at(0) == '-' && SoDigitos(t.mid(1))))
        return plat::Decimal();
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTexto(QString::fromLatin1(t), &ok);
    // "0012345" becomes 12345 and, divided by 100 with two places, 123.45.
    return ok ? v.dividido(plat::Decimal(100), 2) : plat::Decimal();
}

// A counter or any whole number; 0 when it is none.
qint64 Numero(const QByteArray& t)
{
    bool ok = false;
    const qint64 n = t.trimmed().toLongLong(&ok);
    // Text that does not parse, or does not fit 64 bits, gives 0, so a caller cannot tell a
    // counter at zero from an unreadable one.
    return ok ? n : 0;
}

// A rate of 4 digits in hundredths; ok false when it is no number.
plat::Decimal Taxa(const QByteArray& digitos, bool* ok)
{
    *ok = SoDigitos(digitos.trimmed());
    // "1800" becomes mantissa 1800 with two decimals, 18.00. The caller has to look at ok, since a
    // failed read and a programmed rate of zero both return zero.
    return *ok ? plat::Decimal::deMantissa(digitos.trimmed().toLongLong(), 2) : plat::Decimal();
}

QString Texto(const QByteArray& t)
{
    return QString::fromLatin1(t);
}

QString Dois(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// A value in n digits; one that does not fit would shift every field after it, so nothing is sent.
QByteArray Digitos(qint64 valor, int n)
{
    // With n = 4, 700 gives "0700" and 10000 throws. A negative value is refused as well, because
    // its sign would take the place of a digit.
    const QByteArray t = QByteArray::number(valor);
    if (valor < 0 || t.size() > n)
        throw EVOZaECFCMDInvalido(QStringLiteral("Valor excede o tamanho do campo (%1 dígitos).").arg(n));
    return t.rightJustified(n, '0');
}

// A description as the printer keeps it: in its page (the component has encoded it, one character
// per byte), without the bytes it could take for a command, padded or cut to its field.
QByteArray DescricaoNoCampo(const QString& descricao, int n)
{
    // Cleaning comes before padding, so the field still has exactly n bytes whatever the cleaning
    // took out; the fields after it depend on that.
    return SemBytesDeControle(descricao).toLatin1().leftJustified(n, ' ', true);
}

// ddmmyyyyhhnnss, or ddmmyyhhnnss with the century of the computer's year; null when no date.
QDateTime DataHora(const QByteArray& t)
{
    const bool quatro = t.size() >= 14;
    // Two forms, told apart by length: "25122024103000" has the year at offset 4 in four digits
    // and the time at offset 8, "251224103000" has two year digits and the time at offset 6.
    // Numero gives 0 for a bad part, so reading ahead of the digit check does no harm.
    const int ano = quatro ? int(Numero(t.mid(4, 4))) : plat::Agora().date().year() / 100 * 100 + int(Numero(t.mid(4, 2)));
    const int h = quatro ? 8 : 6;
    // Characters beyond the expected length are ignored. A text that is too short passes this
    // check, but its missing parts read as 0, and a day or month of 0 makes the date invalid
    // below, which also returns null.
    if (!SoDigitos(t.left(h + 6)))
        return {};
    const QDate d(ano, int(Numero(t.mid(2, 2))), int(Numero(t.left(2))));
    const QTime hora(int(Numero(t.mid(h, 2))), int(Numero(t.mid(h + 2, 2))), int(Numero(t.mid(h + 4, 2))));
    if (!d.isValid() || !hora.isValid())
        return {};
    return QDateTime(d, hora);
}

// The 12 characters before a reply's final CR, as ddmmyyhhnnss.
QDateTime DataHoraAntesDoCR(const QByteArray& r)
{
    QByteArray t = r;
    if (t.endsWith('\r'))
        t.chop(1);
    // The field is counted from the end, so the length of the reply's header does not matter. A
    // reply shorter than 12 characters comes back whole, and its leading colon makes DataHora
    // answer null.
    return DataHora(t.right(12));
}

// The entry's position in its register or block: its index when that is a number within the
// table, else its place in the list (1-based).
int Posicao(const QString& indice, int lugar, int maximo)
{
    bool ok = false;
    const int n = indice.toInt(&ok);
    // With maximo 20, "07" gives 7, while "F1" and "25" give `lugar`. The caller has to advance
    // `lugar` for every entry it passes, numbered or not, or the fallback drifts.
    return ok && n >= 1 && n <= maximo ? n : lugar;
}

QChar Letra(int i)
{
    // Counted from 0: 0 is "A" and 15 is "P". Tables numbered from 1 therefore pass i - 1.
    return QChar(QLatin1Char(char('A' + i)));
}

const QString MsgTiposCNF = QStringLiteral("Os Tipos válidos para Daruma são:\r\n"
                                           "V  Comprovante Vinculado\r\n"
                                           "+  Entrada de Recursos\r\n"
                                           "-  Saida de Recursos");

}  // namespace

namespace {

QByteArray Registro(TVOZaECFDaruma& d, int n)
{
    return d.RetornaInfoECF(QString::number(n));
}

// A legacy status reply; one that does not begin as expected is taken as empty.
QByteArray Consulta(TVOZaECFDaruma& d, const QByteArray& cmd, const QByteArray& inicio = QByteArray(":"))
{
    const QByteArray r = d.EnviaComando(cmd);
    // Dropping a reply with the wrong start keeps positions from being read out of some other
    // answer. The callers need no check of their own: fields of an empty reply are empty, and
    // amounts and numbers are 0.
    return r.startsWith(inicio) ? r : QByteArray();
}

QByteArray RespostaEF(TVOZaECFDaruma& d)
{
    // The reply must repeat the command after the colon. Those three bytes fill positions 1 to 3,
    // which is why the first field read from it starts at 4.
    return Consulta(d, Esc('\xEF'), QByteArray(":") + Esc('\xEF'));
}

// The FS-345 family's newer replies (CNPJ, users, cliché, totals by kind) begin at version 345; the
// FS-315 has none of them.
bool Desde345(TVOZaECFDaruma& d)
{
    return d.EhFS345() && d.NumVersaoInt() > 344;
}

plat::Decimal TotalF0(TVOZaECFDaruma& d, int pos)
{
    // An older printer is not sent the command; zero is returned straight away. On a newer one
    // each total asks again, as this reply is not kept the way LeRet244 keeps its own.
    if (!Desde345(d))
        return plat::Decimal();
    return Centavos(Campo(Consulta(d, Esc('\xF0')), pos, 14));
}

plat::Decimal TotalRegistro(TVOZaECFDaruma& d, int n)
{
    return Centavos(Registro(d, n));
}

QString Contador(TVOZaECFDaruma& d, int n)
{
    return Texto(Registro(d, n));
}

}  // namespace

// --- state and flags -------------------------------------------------------------------------------------

TVOZaECFEstado TVOZaECFDaruma::GetEstado()
{
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // Set before the queries, so that if one of them throws, or answers a value no branch knows,
    // the state left behind is unknown and not the previous one.
    fpEstado = estDesconhecido;
    if (fpMFD) {
        // Register 56 picks the branch. With 1 the phase in register 57 decides, and a phase
        // outside 1 to 4 leaves the state unknown. An unreadable register 56 counts as 0 and goes
        // to the default branch, where the status byte is consulted.
        switch (Numero(Registro(*this, 56))) {
        case 1: {
            const qint64 fase = Numero(Registro(*this, 57));
            if (fase == 1)
                fpEstado = estVenda;
            else if (fase >= 2 && fase <= 4)
                fpEstado = estPagamento;
            break;
        }
        case 2:
            fpEstado = estNaoFiscal;
            break;
        case 3:
        case 4:
            fpEstado = estRelatorio;
            break;
        default: {
            fpEstado = estLivre;
            // A status byte that came garbled is asked again; the last answer decides.
            int status = 255;
            for (int tentativa = 1; tentativa <= 3; ++tentativa) {
                status = DigitoHexa(EnviaComando(GsAck, 1), 5);
                if (status >= 0)
                    break;
                // 255 has bits 2 and 3 set, so after three unreadable answers the state becomes
                // estBloqueada and not estLivre. The pause separates the tries and is left out
                // after the third.
                status = 255;
                if (tentativa < 3)
                    plat::Esperar(200);
            }
            // Bit 3 is tested before bit 2, so a printer with both set, as in the digit 'C' (12),
            // is reported as blocked and not as waiting for a Z.
            if (status & 8)
                fpEstado = estBloqueada;
            else if (status & 4)
                fpEstado = estRequerZ;
        }
        }
    } else if (EhFS2000()) {
        // While the driver's own payment flag is on, the answer comes from it and no command is
        // sent.
        if (fsEmPagamento)
            return fpEstado = estPagamento;
        // A '6', an unlisted character or a missing reply leaves estDesconhecido here, and then
        // the flags below are not asked, since they refine only a free printer.
        const char c = Caractere(Consulta(*this, Esc('\xEB')), 7);
        if (c == '0')
            fpEstado = estLivre;
        else if (c == '1')
            fpEstado = estVenda;
        else if (c >= '2' && c <= '5')
            fpEstado = estRelatorio;
        else if (c >= '7' && c <= '9')
            fpEstado = estPagamento;
        if (fpEstado == estLivre) {
            const QByteArray s = EnviaComando(GsEnq);
            if (Bit(s, 5, 2))
                fpEstado = estBloqueada;
            else if (!Bit(s, 5, 1))
                fpEstado = estRequerX;
        }
    } else {
        // Also the first contact of an activation, before the printer is known.
        if (fsEmPagamento)
            return fpEstado = estPagamento;
        // Unlike on the FS-2000, whatever is not listed here, a missing reply included, counts as
        // free for the moment and is settled by the flags of the second query.
        const char c = Caractere(RespostaEF(*this), 8);
        if (c == '1')
            fpEstado = estVenda;
        else if (c == '0' || c == '3')
            fpEstado = estRelatorio;
        else
            fpEstado = estLivre;
        if (fpEstado == estLivre) {
            const QByteArray s = EnviaComando(GsFF);
            // The order of the tests sets the priority: an open sale hides a blocked printer, a
            // blocked one hides a pending Z, and the X is asked for only when none of the three
            // holds. Reordering them changes the answer when several flags are set.
            if (Bit(s, 5, 2))
                fpEstado = estVenda;
            else if (Bit(s, 7, 1))
                fpEstado = estBloqueada;
            else if (Bit(s, 3, 1))
                fpEstado = estRequerZ;
            else if (!Bit(s, 7, 2))
                fpEstado = estRequerX;
        }
    }
    return fpEstado;
}

bool TVOZaECFDaruma::GetGavetaAberta()
{
    return Bit(EnviaComando(EhFS2000() ? GsEnq : GsFF), 2, 3);
}

bool TVOZaECFDaruma::GetPoucoPapel()
{
    if (EhFS2000()) {
        // Both flags are taken from a single reply, so they describe the same moment and cost one
        // exchange. Either one is enough.
        const QByteArray s = EnviaComando(GsEnq);
        return Bit(s, 3, 0) || Bit(s, 3, 1);
    }
    const QByteArray s = EnviaComando(GsFF);
    return Bit(s, 3, 0) || Bit(s, 2, 0);
}

bool TVOZaECFDaruma::GetHorarioVerao()
{
    if (fpMFD)
        return Registro(*this, 108) == "1";
    // The same command on both generations, but the flag sits two positions further on the
    // FS-2000.
    return Caractere(EnviaComando(Esc('\xE5')), EhFS2000() ? 9 : 7) == '1';
}

bool TVOZaECFDaruma::GetArredonda()
{
    // A blank means not yet asked. The answer is then kept as 'S' or 'N', so the printer is not
    // queried again until the field goes back to blank. A printer with a detail memory and the
    // FS-2000 get 'N' without a query.
    if (fsArredonda == QLatin1Char(' ')) {
        if (fpMFD || EhFS2000())
            fsArredonda = QLatin1Char('N');
        else
            fsArredonda = Caractere(EnviaComando(Esc('\xE5')), 6) == '1' ? QLatin1Char('S') : QLatin1Char('N');
    }
    return fsArredonda == QLatin1Char('S');
}

bool TVOZaECFDaruma::GetParamDescontoISSQN()
{
    return fpMFD && Registro(*this, 109) == "1";
}

// --- identity and counters -------------------------------------------------------------------------------

QDateTime TVOZaECFDaruma::GetDataHora()
{
    if (fpMFD)
        return DataHora(Registro(*this, 66));
    return DataHoraAntesDoCR(EnviaComando(Esc('\xE6')));
}

QDateTime TVOZaECFDaruma::GetDataHoraSB()
{
    if (fpMFD)
        return DataHora(Registro(*this, 85));
    return DataHoraAntesDoCR(EnviaComando(Esc('\xDD')));
}

QDateTime TVOZaECFDaruma::GetDataMovimento()
{
    if (fpMFD) {
        const QByteArray data = Registro(*this, 70);
        // The printer's "no day open".
        if (data == "01012000")
            return {};
        // The register gives ddmmyyyy; midnight is added to reach the 14 characters by which
        // DataHora knows a four-digit year. "05032024" becomes 5 March 2024, 00:00.
        return DataHora(data.left(8) + "000000");
    }
    if (!Desde345(*this))
        return {};
    // Here the date is ddmmyy, and the added zeros make the 12-character form. If the reply was
    // rejected only the zeros remain, day and month read as 0, and the result is null.
    return DataHora(Campo(Consulta(*this, Esc('\xFA')), 2, 6) + "000000");
}

QDateTime TVOZaECFDaruma::GetDataHoraUltimaReducaoZ()
{
    return fpMFD ? DataHora(Registro(*this, 154)) : QDateTime();
}

QString TVOZaECFDaruma::GetNumCupom()
{
    if (fpMFD) {
        // A number the driver already holds goes before register 26, which is read only when that
        // field is blank.
        const QString coo = fsNumCupom.trimmed();
        return coo.isEmpty() ? Contador(*this, 26) : coo;
    }
    if (EhFS2000()) {
        if (!fsNumCupom.isEmpty())
            return fsNumCupom;
        return Texto(Campo(Consulta(*this, Esc('\xEB')), 8, 6));
    }
    const QByteArray r = RespostaEF(*this);
    // "2": the receipt being closed already counts the next number.
    const qint64 coo = Numero(Campo(r, 9, 6)) - (Caractere(r, 8) == '2' ? 1 : 0);
    // The number goes back to 6 digits: "000124" with state '2' gives "000123". The floor of 0
    // matters when the field reads as 0 while that state is on, which would otherwise give a
    // negative number.
    return QString::number(std::max<qint64>(coo, 0)).rightJustified(6, QLatin1Char('0'));
}

QString TVOZaECFDaruma::GetNumCCF()
{
    if (fpMFD)
        return fsNumCCF.isEmpty() ? Contador(*this, 30) : fsNumCCF;
    // The printers without a detail memory give no separate CCF here, so the receipt number
    // answers for it.
    return GetNumCupom();
}

QString TVOZaECFDaruma::GetNumECF()
{
    // Kept after the first successful read. An empty reply leaves the field empty, so the next
    // call asks the printer again.
    if (fsNumECF.isEmpty()) {
        if (fpMFD)
            fsNumECF = Contador(*this, 107);
        else if (EhFS2000())
            fsNumECF = Texto(Campo(EnviaComando(Esc('\xE9')), 29, 4));
        else
            fsNumECF = Texto(Campo(RespostaEF(*this), 4, 4));
    }
    return fsNumECF;
}

QString TVOZaECFDaruma::GetNumLoja()
{
    if (fsNumLoja.isEmpty())
        fsNumLoja = fpMFD ? Contador(*this, 129) : TVOZaECFClass::GetNumLoja();
    return fsNumLoja;
}

QString TVOZaECFDaruma::GetNumCRO()
{
    if (fpMFD)
        return Contador(*this, 23);
    if (EhFS2000()) {
        // Kept once read, whereas GetNumCRZ sends the same command on each call.
        if (fsNumCRO.isEmpty())
            fsNumCRO = Texto(Campo(Consulta(*this, Esc('\xED')), 49, 6));
        return fsNumCRO;
    }
    return Texto(Campo(LeRet244(), 38, 4));
}

QString TVOZaECFDaruma::GetNumCRZ()
{
    if (fpMFD)
        return Contador(*this, 24);
    if (EhFS2000())
        return Texto(Campo(Consulta(*this, Esc('\xED')), 55, 6));
    return Texto(Campo(LeRet244(), 42, 4));
}

QString TVOZaECFDaruma::GetNumGNF()
{
    if (fpMFD)
        return Contador(*this, 28);
    if (EhFS2000())
        return Texto(Campo(Consulta(*this, Esc('\xED')), 19, 6));
    return Texto(Campo(LeRet244(), 16, 6));
}

QString TVOZaECFDaruma::GetNumCOOInicial()
{
    if (fpMFD) {
        // The register holds the last COO of the day before.
        const QByteArray anterior = Registro(*this, 27);
        // One is added and the register's own width kept: "000099" becomes "000100". An empty
        // register gives "1".
        return QString::number(Numero(anterior) + 1).rightJustified(int(anterior.size()), QLatin1Char('0'));
    }
    if (EhFS2000())
        return Texto(Campo(Consulta(*this, Esc('\xED')), 7, 6));
    return Texto(Campo(LeRet244(), 4, 6));
}

QString TVOZaECFDaruma::GetNumGRG()
{
    return fpMFD ? Contador(*this, 33) : QStringLiteral("0");
}

QString TVOZaECFDaruma::GetNumCDC()
{
    return fpMFD ? Contador(*this, 45) : QStringLiteral("0");
}

QString TVOZaECFDaruma::GetNumCFC()
{
    return fpMFD ? Contador(*this, 39) : QStringLiteral("0");
}

QString TVOZaECFDaruma::GetNumReducoesZRestantes()
{
    // Empty and not "0" without a detail memory, so that an unknown count is not taken for no
    // reductions left.
    return fpMFD ? Contador(*this, 25) : QString();
}

QString TVOZaECFDaruma::GetNumSerie()
{
    if (fpMFD)
        return Contador(*this, 78);
    if (EhFS2000())
        return Texto(Campo(EnviaComando(Esc('\xE9')), 17, 8));
    const QByteArray r = Consulta(*this, Esc('\xEC'), ":V");
    // The serial number follows the ":V" that the reply must begin with, 8 characters from version
    // 345 on and 6 before it.
    return Texto(Campo(r, 3, NumVersaoInt() > 344 ? 8 : 6));
}

QString TVOZaECFDaruma::GetNumSerieMFD()
{
    return fpMFD ? Contador(*this, 77) : QString();
}

QString TVOZaECFDaruma::GetSubModeloECF()
{
    if (fsSubModeloECF.isEmpty())
        fsSubModeloECF = Contador(*this, 81);
    return fsSubModeloECF;
}

QString TVOZaECFDaruma::GetPAF()
{
    return fpMFD ? Contador(*this, 131) : QString();
}

namespace {

// CNPJ, IE and IM of the FS-345 family's user record 00.
QString CampoUsuario00(TVOZaECFDaruma& d, int pos, int len)
{
    if (!Desde345(d))
        return {};
    // A single reply holds all three fields, told apart by position: CNPJ at 7, IE at 30, IM at
    // 56. It is not kept, so each getter sends the query again.
    return Texto(Campo(Consulta(d, Esc('\xFB') + "00"), pos, len));
}

}  // namespace

QString TVOZaECFDaruma::GetCNPJ()
{
    return fpMFD ? Contador(*this, 90) : CampoUsuario00(*this, 7, 18);
}

QString TVOZaECFDaruma::GetIE()
{
    return fpMFD ? Contador(*this, 91) : CampoUsuario00(*this, 30, 15);
}

QString TVOZaECFDaruma::GetIM()
{
    return fpMFD ? Texto(Campo(Registro(*this, 92), 6, 20)) : CampoUsuario00(*this, 56, 15);
}

QByteArray TVOZaECFDaruma::GetCliche()
{
    if (fpMFD)
        return Registro(*this, 132);
    if (!Desde345(*this))
        return {};
    return Campo(Consulta(*this, Esc('\xE8')), 2, 144);
}

QString TVOZaECFDaruma::GetUsuarioAtual()
{
    if (fpMFD) {
        // With a detail memory the register is read on each call and the field only mirrors it; on
        // the FS-345 family the field is a real cache, because finding the user takes a search.
        fsUsuarioAtual = Contador(*this, 94);
        return fsUsuarioAtual;
    }
    if (fsUsuarioAtual.isEmpty() && Desde345(*this)) {
        // The users' records fill from 01: the first one unwritten ("??") follows the current user.
        for (int n = 1; n <= 50; ++n) {
            if (Campo(Consulta(*this, Esc('\xFB') + Dois(n).toLatin1()), 2, 2) == "??") {
                fsUsuarioAtual = Dois(n - 1);
                break;
            }
        }
    }
    return fsUsuarioAtual;
}

int TVOZaECFDaruma::GetNumUltItem()
{
    // The driver's own item count goes first, and zero there means unknown. The FS-345 family
    // gives no count here, hence the 0 at the end.
    if (fpMFD)
        return fsNumUltimoItem > 0 ? fsNumUltimoItem : int(Numero(Registro(*this, 58)));
    if (EhFS2000())
        return int(Numero(Campo(Consulta(*this, Esc('\xEB')), 14, 3)));
    return 0;
}

// --- money totals ----------------------------------------------------------------------------------------

plat::Decimal TVOZaECFDaruma::GetSubtotal()
{
    // A running subtotal above zero is used without asking the printer. Zero means none is held,
    // and then register 47 answers.
    if (fpMFD)
        return fsSubTotal > plat::Decimal() ? fsSubTotal.arredondado(2) : TotalRegistro(*this, 47);
    if (EhFS2000())
        return Centavos(Campo(Consulta(*this, Esc('\xEB')), 29, 12));
    const QByteArray r = RespostaEF(*this);
    // The field moved and changed width with version 345: 21 characters from 31 before it, 14 from
    // 29 since.
    return NumVersaoInt() < 345 ? Centavos(Campo(r, 31, 21)) : Centavos(Campo(r, 29, 14));
}

plat::Decimal TVOZaECFDaruma::GetTotalPago()
{
    if (fpMFD)
        return TotalRegistro(*this, 48);
    // Without a detail memory the printer is not asked for the amount paid: it is the current
    // subtotal less the value the driver holds, and zero while it holds none.
    if (!fsTotalAPagar)
        return plat::Decimal();
    return (GetSubtotal() - *fsTotalAPagar).arredondado(2);
}

plat::Decimal TVOZaECFDaruma::GetGrandeTotal()
{
    if (fpMFD)
        return TotalRegistro(*this, 1);
    if (EhFS2000())
        return Centavos(Campo(Consulta(*this, Esc('\xEB')), 41, 18));
    return Centavos(Campo(RespostaEF(*this), 43, 18));
}

plat::Decimal TVOZaECFDaruma::GetVendaBruta()
{
    const plat::Decimal gt = GetGrandeTotal();
    plat::Decimal inicioDoDia;
    if (fpMFD)
        inicioDoDia = TotalRegistro(*this, 2);
    else if (EhFS2000())
        inicioDoDia = Centavos(Campo(Consulta(*this, Esc('\xEC')), 7, 18));
    else
        inicioDoDia = Centavos(Campo(Consulta(*this, Esc('\xF0'), QByteArray(":") + Esc('\xF0')), 4, 18));
    // The day's gross sales are the grand total now less the grand total when the day began:
    // 15000.00 less 14200.50 gives 799.50. Both are cumulative, so neither is the day's figure by
    // itself.
    return (gt - inicioDoDia).arredondado(2);
}

plat::Decimal TVOZaECFDaruma::GetTotalDescontos()
{
    // The reply to 0xF0 is one run of fields: 18 characters from 4 with the day's opening grand
    // total, then 14 each for discounts at 22, cancellations at 36 and the non-taxed kinds at 50,
    // 64 and 78. The 16 rate totals run from 92 to 315 and the surcharges follow at 316.
    return fpMFD ? TotalRegistro(*this, 11) : TotalF0(*this, 22);
}

plat::Decimal TVOZaECFDaruma::GetTotalCancelamentos()
{
    return fpMFD ? TotalRegistro(*this, 13) : TotalF0(*this, 36);
}

plat::Decimal TVOZaECFDaruma::GetTotalIsencao()
{
    if (!fpMFD)
        return TotalF0(*this, 50);
    // The read has to come before the sum: SomaTotalizadorNaoTributadoIndice works on the totals
    // held in the list, and this call refreshes them from register 3. The other non-taxed getters
    // follow the same order.
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice(QStringLiteral("I"));
}

plat::Decimal TVOZaECFDaruma::GetTotalNaoTributado()
{
    if (!fpMFD)
        return TotalF0(*this, 64);
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice(QStringLiteral("N"));
}

plat::Decimal TVOZaECFDaruma::GetTotalSubstituicaoTributaria()
{
    if (!fpMFD)
        return TotalF0(*this, 78);
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice(QStringLiteral("F"));
}

plat::Decimal TVOZaECFDaruma::GetTotalAcrescimos()
{
    return fpMFD ? TotalRegistro(*this, 12) : TotalF0(*this, 316);
}

plat::Decimal TVOZaECFDaruma::GetTotalTroco()
{
    // In the legacy block the change comes right after the 16 payment totals of 14 characters that
    // start at 50: 50 + 14 * 16 = 274.
    return fpMFD ? TotalRegistro(*this, 7) : Centavos(Campo(LeRet244(), 274, 14));
}

plat::Decimal TVOZaECFDaruma::GetTotalDescontosISSQN()
{
    // Registers 14 to 16 hold the discounts, surcharges and cancellations of ISSQN, and 17 to 19
    // the same three for OPNF. The other printers answer zero without a query.
    return fpMFD ? TotalRegistro(*this, 14) : plat::Decimal();
}

plat::Decimal TVOZaECFDaruma::GetTotalAcrescimosISSQN()
{
    return fpMFD ? TotalRegistro(*this, 15) : plat::Decimal();
}

plat::Decimal TVOZaECFDaruma::GetTotalCancelamentosISSQN()
{
    return fpMFD ? TotalRegistro(*this, 16) : plat::Decimal();
}

plat::Decimal TVOZaECFDaruma::GetTotalDescontosOPNF()
{
    return fpMFD ? TotalRegistro(*this, 17) : plat::Decimal();
}

plat::Decimal TVOZaECFDaruma::GetTotalAcrescimosOPNF()
{
    return fpMFD ? TotalRegistro(*this, 18) : plat::Decimal();
}

plat::Decimal TVOZaECFDaruma::GetTotalCancelamentosOPNF()
{
    return fpMFD ? TotalRegistro(*this, 19) : plat::Decimal();
}

plat::Decimal TVOZaECFDaruma::GetTotalSubstituicaoTributariaISSQN()
{
    if (!fpMFD)
        return plat::Decimal();
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice(QStringLiteral("FS"));
}

plat::Decimal TVOZaECFDaruma::GetTotalIsencaoISSQN()
{
    if (!fpMFD)
        return plat::Decimal();
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice(QStringLiteral("IS"));
}

plat::Decimal TVOZaECFDaruma::GetTotalNaoTributadoISSQN()
{
    if (!fpMFD)
        return plat::Decimal();
    LerTotaisTotalizadoresNaoTributados();
    return SomaTotalizadorNaoTributadoIndice(QStringLiteral("NS"));
}

plat::Decimal TVOZaECFDaruma::GetTotalNaoFiscal()
{
    LerTotaisComprovanteNaoFiscal();
    plat::Decimal soma;
    // Each list adds only its own kind: unlinked vouchers from the component's list here, linked
    // ones from the driver's list below. The flag is tested in both loops so that a voucher in the
    // wrong list is not added to the sum. Both take the totals just read above.
    for (const auto& c : *ComprovantesNaoFiscais())
        if (!c->PermiteVinculado)
            soma += c->Total.arredondado(2);
    if (TVOZaECFComprovantesNaoFiscais* vinculados = GetComprovantesNaoFiscaisVinculado())
        for (const auto& c : *vinculados)
            if (c->PermiteVinculado)
                soma += c->Total.arredondado(2);
    return soma;
}

// --- the legacy counters block ---------------------------------------------------------------------------

QByteArray TVOZaECFDaruma::LeRet244()
{
    // One reply serves the counters, the change and the payment and voucher totals of the FS-345
    // family, so they all stay as old as that read until fsRet244 is emptied. A rejected reply
    // leaves it empty and the next call asks again.
    if (fsRet244.isEmpty())
        fsRet244 = Consulta(*this, Esc('\xF4'), QByteArray(":") + Esc('\xF4'));
    return fsRet244;
}

// --- tax rates -------------------------------------------------------------------------------------------

namespace {

// A programmed entry of a table field: not blank, and not marked unprogrammed.
bool Programado(const QByteArray& campo)
{
    return !campo.trimmed().isEmpty() && Caractere(campo, 2) != NaoProgramado;
}

// An entry's position in its table: a numbered index is its own position, a letter "A".."P" its
// place in the alphabet; anything else its place in the list (1-based).
int PosicaoNaTabela(const QString& indice, int lugar, int maximo)
{
    // "C" gives 3 and "07" gives 7. A two-letter index such as "TA" fits neither form and uses the
    // place in the list.
    if (indice.size() == 1 && indice.at(0) >= QLatin1Char('A') && indice.at(0) <= QLatin1Char('Z')) {
        const int n = indice.at(0).unicode() - 'A' + 1;
        return n <= maximo ? n : lugar;
    }
    return Posicao(indice, lugar, maximo);
}

}  // namespace

void TVOZaECFDaruma::CarregaAliquotas()
{
    // The base goes first because the loader below adds straight into fpAliquotas.
    TVOZaECFClass::CarregaAliquotas();
    CarregaOuDescarta(fpAliquotas, [this] {
        if (fpMFD) {
            // 16 fields of 5: the type ("0" ICMS) and the rate in hundredths.
            const QByteArray r = Registro(*this, 125);
            // Field i starts at 5 * (i - 1) + 1: the third takes 11 to 15, with its type at 11 and
            // its rate at 12 to 15.
            const auto campo = [&](int i) { return Campo(r, 5 * (i - 1) + 1, 5); };
            int ultima = 16;
            // Searching from the end finds the last rate above zero, so the zero fields after it
            // are not listed while those before it keep their index. With "01800", "00000",
            // "10500" and then zeros, `ultima` is 3 and index 02 stays in the list at zero. If no
            // rate is above zero, all 16 fields are considered.
            for (int i = 16; i >= 1; --i) {
                bool ok = false;
                if (Programado(campo(i)) && Taxa(Campo(campo(i), 2, 4), &ok) > plat::Decimal()) {
                    ultima = i;
                    break;
                }
            }
            for (int i = 1; i <= ultima; ++i) {
                const QByteArray c = campo(i);
                if (!Programado(c))
                    continue;
                bool ok = false;
                auto a = std::make_unique<TVOZaECFAliquota>();
                a->Indice = Dois(i);
                a->Aliquota = Taxa(Campo(c, 2, 4), &ok);
                a->SetTipo(c.at(0) == '0' ? QLatin1Char('T') : QLatin1Char('S'));
                fpAliquotas->Add(std::move(a));
            }
            return;
        }
        // The first two characters and the tail are not part of the groups: three characters are
        // cut from the end on the FS-2000, one on the others.
        QByteArray r = EnviaComando(Esc('\xE7')).mid(2);
        r.chop(EhFS2000() ? 3 : 1);
        for (int i = 0; i < r.size(); i += 5) {
            const QByteArray grupo = r.mid(i, 5);
            bool ok = false;
            const QByteArray digitos = EhFS2000() ? grupo.left(4) : grupo.mid(1, 4);
            // On the FS-345 family "A1800" gives index "TA" at 18.00 for ICMS, and "b0500" gives
            // "TB" at 5.00 for ISSQN. A group cut short or with other characters in its digits
            // leaves ok false and is skipped.
            const plat::Decimal taxa = digitos.size() == 4 ? Taxa(digitos, &ok) : plat::Decimal();
            if (!ok)
                continue;
            // The group's letter names the rate; a small one is an ISSQN rate.
            const QChar letra = QLatin1Char(grupo.at(0));
            auto a = std::make_unique<TVOZaECFAliquota>();
            a->Indice = QStringLiteral("T") + letra.toUpper();
            a->Aliquota = taxa;
            a->SetTipo(letra >= QLatin1Char('a') && letra <= QLatin1Char('z') ? QLatin1Char('S') : QLatin1Char('T'));
            fpAliquotas->Add(std::move(a));
        }
    });
}

void TVOZaECFDaruma::LerTotaisAliquota()
{
    CarregaAliquotas();
    if (fpMFD) {
        const QByteArray r = Registro(*this, 3);
        int lugar = 0;
        for (const auto& a : *fpAliquotas) {
            // The 16 rate totals lie 13 characters apart from the start of register 3, so index 03
            // reads 27 to 39 even if 02 is absent from the list.
            const int p = Posicao(a->Indice, ++lugar, 16);
            a->Total = Centavos(Campo(r, 13 * (p - 1) + 1, 13));
        }
    } else if (Desde345(*this)) {
        const QByteArray r = Consulta(*this, Esc('\xF0'));
        int k = 0;
        for (const auto& a : *fpAliquotas)
            a->Total = Centavos(Campo(r, 92 + 14 * k++, 14));
    }
}

TVOZaECFAliquota* TVOZaECFDaruma::AchaICMSAliquota(QString& AliquotaICMS)
{
    // The base drops one "T": a legacy index ("TA") keeps its own, an MFD one becomes two digits.
    if (AliquotaICMS.startsWith(QLatin1Char('T'), Qt::CaseInsensitive)) {
        // The text is rewritten so that it survives the base's cut: "TA" becomes "TTA" and comes
        // out as "TA"; "T5" becomes "T05" and comes out as "05". A lone "T" counts as position
        // "00".
        const QChar segundo = AliquotaICMS.size() > 1 ? AliquotaICMS.at(1) : QChar();
        if (segundo.isLetter())
            AliquotaICMS = QStringLiteral("T") + AliquotaICMS.left(2);
        else
            AliquotaICMS = QStringLiteral("T") + AliquotaICMS.mid(1, 2).rightJustified(2, QLatin1Char('0'));
    }
    TVOZaECFAliquota* achada = TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);

    // The non-taxed totalizers as the printer names them.
    if (!fpMFD) {
        // Only the first letter matters on these printers: "F1" and "FS1" both become "F" and a
        // blank. The parameter is a reference, so the caller gets back the code to send.
        const QChar c = AliquotaICMS.isEmpty() ? QChar() : AliquotaICMS.at(0);
        if (c == QLatin1Char('F') || c == QLatin1Char('I') || c == QLatin1Char('N'))
            AliquotaICMS = QString(c) + QLatin1Char(' ');
    } else {
        // The codes go on from the 16 rates, 17 to 28, in the same order as
        // CarregaTotalizadoresNaoTributados builds its list. A text that is not in this table goes
        // back as it stands after the base's search.
        static const char* const totalizadores[][2] = {
            {"F1", "17"},  {"F2", "18"},  {"I1", "19"},  {"I2", "20"},  {"N1", "21"},  {"N2", "22"},
            {"FS1", "23"}, {"FS2", "24"}, {"IS1", "25"}, {"IS2", "26"}, {"NS1", "27"}, {"NS2", "28"},
        };
        for (const auto& t : totalizadores)
            if (AliquotaICMS == QLatin1String(t[0])) {
                AliquotaICMS = QLatin1String(t[1]);
                break;
            }
    }
    return achada;
}

void TVOZaECFDaruma::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    if (EhFS2000())
        throw EVOZaECFErro(QStringLiteral("ProgramaAliquota ainda não implemenado na FS2000"));
    const bool issqn = Tipo.toUpper() == QLatin1Char('S');
    const plat::Decimal taxa = Aliquota.arredondado(2);
    if (fpMFD) {
        // Read afresh, so the comparison is with what the printer holds now. A rate is a duplicate
        // only within its own tax: 5.00 may exist once for ICMS and once for ISSQN.
        CarregaAliquotas();
        for (const auto& a : *fpAliquotas)
            if (a->Aliquota.arredondado(2) == taxa && (a->Tipo() == QLatin1Char('S')) == issqn)
                throw EVOZaECFErro(QStringLiteral("Aliquota (") + taxa.paraTextoBrasil(2) + QStringLiteral(") já existe."));
        bool ok = false;
        const int pos = Posicao.trimmed().toInt(&ok);
        if (!ok || pos < 1 || pos > 16) {
            // The search only proves that there is room; the index it finds is not sent. A valid
            // position from the caller skips this check.
            int livre = 1;
            while (livre <= 16 && AchaICMSIndice(Dois(livre)))
                ++livre;
            if (livre > 16)
                throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas !"));
        }
    }
    // The printer picks the position.
    const qint64 centesimos = (taxa * plat::Decimal(100)).parteInteira();
    // 18.00 for ICMS goes out as "1800" and 5.00 for ISSQN as "S0500". A rate of 100.00 would need
    // five digits, so Digitos throws and nothing is sent.
    EnviaComando(Esc('\xDC') + (issqn ? QByteArray("S") : QByteArray()) + Digitos(centesimos, 4));
    // The list is loaded again to learn the position the printer chose.
    CarregaAliquotas();
}

// --- non-taxed totalizers --------------------------------------------------------------------------------

void TVOZaECFDaruma::CarregaTotalizadoresNaoTributados()
{
    if (!fpMFD) {
        TVOZaECFClass::CarregaTotalizadoresNaoTributados();
        return;
    }
    // Two of each kind, ICMS first, in the order of their totals in register 3.
    auto lista = std::make_unique<TVOZaECFTotalizadoresNaoTributados>();
    for (const char* indice : {"F1", "F2", "I1", "I2", "N1", "N2", "FS1", "FS2", "IS1", "IS2", "NS1", "NS2"}) {
        TVOZaECFTotalizadorNaoTributado* t = lista->New();
        t->Indice = QLatin1String(indice);
        if (t->Indice.size() == 3)
            t->SetTipo(QLatin1Char('S'));
    }
    // The list is built apart and moved in at the end, so a failure on the way leaves the earlier
    // one in place.
    fpTotalizadoresNaoTributados = std::move(lista);
}

void TVOZaECFDaruma::LerTotaisTotalizadoresNaoTributados()
{
    if (!fpMFD) {
        TVOZaECFClass::LerTotaisTotalizadoresNaoTributados();
        return;
    }
    TVOZaECFTotalizadoresNaoTributados* lista = TotalizadoresNaoTributados();
    const QByteArray r = Registro(*this, 3);
    // The non-taxed totals start where the 16 rates of 13 characters end: 16 * 13 + 1 = 209. They
    // are matched by order alone, so F1 reads at 209 and FS1, the seventh, at 287; changing the
    // order of the list would mix up the totals.
    int k = 0;
    for (const auto& t : *lista)
        t->Total = Centavos(Campo(r, 209 + 13 * k++, 13));
}

// --- payment methods and vouchers ------------------------------------------------------------------------

namespace {

// Each of `quantas` fixed entries of `largura` characters from position `inicio`, with its number.
template <class F>
void CadaEntrada(const QByteArray& r, int inicio, int largura, int quantas, F&& f)
{
    // The callback also runs for entries beyond the end of a short reply, which arrive empty; it
    // is the callback that filters them. Entry 3 of width 15 from position 1 covers 31 to 45.
    for (int i = 1; i <= quantas; ++i)
        f(i, Campo(r, inicio + largura * (i - 1), largura));
}

// A payment method or a voucher into its list.
template <class Lista>
void Adiciona(Lista& lista, const QString& indice, const QString& descricao, bool vinculado)
{
    auto* e = lista.New();
    e->Indice = indice;
    e->Descricao = descricao;
    e->PermiteVinculado = vinculado;
}

}  // namespace

// Both tables and the linked-receipt vouchers come from the same reply: each loads all three.
void TVOZaECFDaruma::CarregaFormasPagamento()
{
    // The base loaders are called by their full name because this class's
    // CarregaComprovantesNaoFiscais comes back to this method; calling that one here would recurse
    // without end.
    TVOZaECFClass::CarregaFormasPagamento();
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    // The old list goes away with its entries, so a pointer obtained earlier from
    // AchaCNFVincDescricao or AchaCNFVincIndice is invalid after a load. Only the FS-345 family
    // fills the new one; on the others it stays empty.
    fsCNFVinc = std::make_unique<TVOZaECFComprovantesNaoFiscais>();
    TVOZaECFFormasPagamento& pagamentos = *fpFormasPagamentos;
    TVOZaECFComprovantesNaoFiscais& comprovantes = *fpComprovantesNaoFiscais;
    try {
        if (fpMFD) {
            // Method 01 (cash) never has a linked receipt.
            CadaEntrada(Registro(*this, 126), 1, 15, 20, [&](int i, const QByteArray& e) {
                if (Programado(e))
                    Adiciona(pagamentos, Dois(i), Texto(e.trimmed()), i != 1);
            });
            CadaEntrada(Registro(*this, 127), 1, 15, 20, [&](int i, const QByteArray& e) {
                if (Programado(e))
                    Adiciona(comprovantes, Dois(i), Texto(e.trimmed()), false);
            });
        } else if (EhFS2000()) {
            const QByteArray r = EnviaComando(Esc('\xEA'));
            // The methods after the sixteenth are numbered from 51.
            CadaEntrada(r, 721, 22, 32, [&](int i, const QByteArray& e) {
                // An entry is a flag character, 'V' when a linked receipt is allowed, followed by
                // the description; the rest of its 22 characters is not used.
                const QByteArray descricao = Campo(e, 2, 17).trimmed();
                if (!descricao.isEmpty() && Caractere(e, 2) != NaoProgramado)
                    Adiciona(pagamentos, Dois(i <= 16 ? i : i + 34), Texto(descricao), Caractere(e, 1) == 'V');
            });
            CadaEntrada(r, 33, 22, 16, [&](int i, const QByteArray& e) {
                if (Programado(e))
                    Adiciona(comprovantes, QString(Letra(i - 1)), Texto(e.trimmed()), true);
            });
        } else {
            // The three tables follow each other in this reply: vouchers from 22 (16 of 22),
            // linked-receipt vouchers from 374 (16 of 21) and payment methods from 710 (16 of 18).
            // A change in one width moves the start of those after it.
            const QByteArray r = EnviaComando(Esc('\xEE'));
            CadaEntrada(r, 710, 18, 16, [&](int i, const QByteArray& e) {
                const QString descricao = Texto(Campo(e, 2, 17).trimmed());
                // An entry never programmed keeps the printer's own name for its letter.
                const QString padrao = QStringLiteral("PAGAMENTO TIPO ") + Letra(i - 1);
                if (!descricao.isEmpty() && Caractere(e, 2) != NaoProgramado && MaiusculasECF(descricao) != padrao)
                    Adiciona(pagamentos, QString(Letra(i - 1)), descricao, Caractere(e, 1) == 'V');
            });
            CadaEntrada(r, 22, 22, 16, [&](int i, const QByteArray& e) {
                const QByteArray descricao = Campo(e, 2, 21).trimmed();
                if (!descricao.isEmpty() && Caractere(e, 2) != NaoProgramado)
                    Adiciona(comprovantes, QString(Letra(i - 1)), Texto(descricao), false);
            });
            CadaEntrada(r, 374, 21, 16, [&](int i, const QByteArray& e) {
                if (Programado(e))
                    Adiciona(*fsCNFVinc, QString(Letra(i - 1)), Texto(e.trimmed()), true);
            });
        }
    } catch (...) {
        // A failure halfway drops all three lists together, so a partly filled table is not taken
        // for the printer's whole one.
        fpFormasPagamentos.reset();
        fpComprovantesNaoFiscais.reset();
        fsCNFVinc.reset();
        throw;
    }
}

void TVOZaECFDaruma::CarregaComprovantesNaoFiscais()
{
    TVOZaECFDaruma::CarregaFormasPagamento();
}

// The totals of both tables (and of the linked-receipt vouchers) at once, as they are loaded.
void TVOZaECFDaruma::LerTotaisFormaPagamento()
{
    TVOZaECFFormasPagamento* pagamentos = FormasPagamento();
    TVOZaECFComprovantesNaoFiscais* comprovantes = ComprovantesNaoFiscais();
    if (fpMFD) {
        const auto total = [this](const char* tabela, int i) {
            // One exchange per entry: table number and position in 2 digits go out, and 13 digits
            // come back from position 6. Table 009 has the payment totals, 010 the voucher totals
            // and 011 the voucher counters, so a voucher costs two exchanges.
            const QByteArray cmd = QByteArray(1, FS) + "R\xC9" + tabela + Dois(i).toLatin1();
            return Campo(EnviaComando(cmd), 6, 13);
        };
        int lugar = 0;
        for (const auto& f : *pagamentos)
            f->Total = Centavos(total("009", Posicao(f->Indice, ++lugar, 20)));
        lugar = 0;
        for (const auto& c : *comprovantes) {
            const int i = Posicao(c->Indice, ++lugar, 20);
            c->Total = Centavos(total("010", i));
            // The counter takes the first 4 characters of the 13-character field.
            c->Contador = int(Numero(total("011", i).left(4)));
        }
    } else if (EhFS2000()) {
        const QByteArray r = Consulta(*this, Esc('\xED'));
        int k = 0;
        for (const auto& f : *pagamentos)
            f->Total = Centavos(Campo(r, 163 + 14 * k++, 14));
    } else if (Desde345(*this)) {
        const QByteArray r = LeRet244();
        // Positions come from the index because the loader leaves out unprogrammed methods: "C"
        // reads at 50 + 14 * 2 = 78 even when "B" is not in the list.
        int lugar = 0;
        for (const auto& f : *pagamentos)
            f->Total = Centavos(Campo(r, 50 + 14 * (PosicaoNaTabela(f->Indice, ++lugar, 16) - 1), 14));
        // Total in 14 and counter in 4, by position: an entry of the other kind keeps its place.
        const auto ler = [&](TVOZaECFComprovantesNaoFiscais* lista, int inicio, bool vinculados) {
            int lugar = 0;
            for (const auto& c : *lista) {
                const int p = PosicaoNaTabela(c->Indice, ++lugar, 16);
                if (c->PermiteVinculado != vinculados)
                    continue;
                // Voucher "B" in the first table covers 306 to 323: its total in 306 to 319 and
                // its counter in 320 to 323.
                const QByteArray e = Campo(r, inicio + 18 * (p - 1), 18);
                c->Total = Centavos(Campo(e, 1, 14));
                c->Contador = int(Numero(Campo(e, 15, 4)));
            }
        };
        ler(comprovantes, 288, false);
        ler(GetComprovantesNaoFiscaisVinculado(), 618, true);
    }
}

void TVOZaECFDaruma::LerTotaisComprovanteNaoFiscal()
{
    TVOZaECFDaruma::LerTotaisFormaPagamento();
}

TVOZaECFComprovantesNaoFiscais* TVOZaECFDaruma::GetComprovantesNaoFiscaisVinculado()
{
    // Loaded on first use through the component, and that load fills fsCNFVinc as a side effect.
    // The list still belongs to the driver; the caller only borrows the pointer.
    if (!fsCNFVinc)
        fpDono->CarregaComprovantesNaoFiscais();
    return fsCNFVinc.get();
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFDaruma::AchaCNFVincDescricao(const QString& Descricao)
{
    // Case and surrounding blanks do not count, and the first match wins. AchaCNFVincIndice, by
    // contrast, wants the index exactly as stored.
    const QString procurada = MaiusculasECF(Descricao.trimmed());
    for (const auto& c : *GetComprovantesNaoFiscaisVinculado())
        if (MaiusculasECF(c->Descricao.trimmed()) == procurada)
            return c.get();
    return nullptr;
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFDaruma::AchaCNFVincIndice(const QString& Indice)
{
    for (const auto& c : *GetComprovantesNaoFiscaisVinculado())
        if (c->Indice == Indice)
            return c.get();
    return nullptr;
}

// --- managerial reports ----------------------------------------------------------------------------------

namespace {

const QString MsgRGFS2000 = QStringLiteral("ProgramaRelatorioGerencial ainda não implemenado na FS2000");
const QString MsgRGFS345 = QStringLiteral("ECF FS345 não suporta RelatorioGerencial");

// The first free index from `de` to `ate` in 2 digits; 0 when every one is taken.
template <class Tomado>
int PrimeiroLivre(int de, int ate, Tomado tomado)
{
    // With 02 and 03 taken, a search from 2 gives 4. The result 0 can mean "none" because the
    // tables here are numbered from 1.
    for (int i = de; i <= ate; ++i)
        if (!tomado(Dois(i)))
            return i;
    return 0;
}

// A position given by the caller within de..ate, or 0.
int PosicaoDada(const QString& posicao, int de, int ate)
{
    bool ok = false;
    const int n = posicao.trimmed().toInt(&ok);
    // Blank text, text that is no number and a number out of range all give 0, which sends the
    // caller to the automatic search and raises no error.
    return ok && n >= de && n <= ate ? n : 0;
}

// Where a new entry of an MFD printer's table goes: the position given within de..ate, else the
// first free one from `livreDe` to 20; none raises `semEspaco`.
template <class Tomado>
int PosicaoParaProgramar(const QString& posicao, int de, int ate, int livreDe, Tomado tomado, const QString& semEspaco)
{
    // A position given within the range is used as it is; `tomado` is consulted only by the
    // search. For a payment method, "16" lies outside 2 to 15 and so starts the search, which
    // itself may go up to 20.
    int pos = PosicaoDada(posicao, de, ate);
    if (pos == 0)
        pos = PrimeiroLivre(livreDe, 20, tomado);
    if (pos == 0)
        throw EVOZaECFErro(semEspaco);
    return pos;
}

// FS C + the table's code + the index in 2 digits + the description in 15.
QByteArray ProgramaTabelaMFD(char tabela, int pos, const QString& descricao)
{
    // The table code is 0xCB for payment methods, 0xCC for vouchers and 0xCD for managerial
    // reports. Position 5 with "CHEQUE" sends "05", the name and nine blanks.
    return QByteArray(1, FS) + 'C' + tabela + Dois(pos).toLatin1() + DescricaoNoCampo(descricao, 15);
}

}  // namespace

void TVOZaECFDaruma::CarregaRelatoriosGerenciais()
{
    TVOZaECFClass::CarregaRelatoriosGerenciais();
    CarregaOuDescarta(fpRelatoriosGerenciais, [this] {
        // The refusal is raised inside the loader, after the base has run, so it takes the same
        // path as a failed read.
        if (EhFS2000())
            throw EVOZaECFErro(MsgRGFS2000);
        if (!fpMFD)
            throw EVOZaECFErro(MsgRGFS345);
        // Names and counters come from two registers and are joined by position: report 03 has its
        // name in 31 to 45 of the first and its counter in 9 to 12 of the second. Both are read
        // before the loop, which then needs no further exchange.
        const QByteArray nomes = Registro(*this, 128);
        const QByteArray contadores = Registro(*this, 44);
        CadaEntrada(nomes, 1, 15, 20, [&](int i, const QByteArray& nome) {
            if (!Programado(nome))
                return;
            TVOZaECFRelatorioGerencial* rg = fpRelatoriosGerenciais->New();
            rg->Indice = Dois(i);
            rg->Descricao = Texto(nome.trimmed());
            rg->Contador = int(Numero(Campo(contadores, 4 * (i - 1) + 1, 4)));
        });
    });
}

void TVOZaECFDaruma::LerTotaisRelatoriosGerenciais()
{
    // The counters come with the table itself, so reading the totals is simply loading it again.
    CarregaRelatoriosGerenciais();
}

// --- programming -----------------------------------------------------------------------------------------

void TVOZaECFDaruma::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    const QString descricao = Descricao.trimmed();
    // The tables are read afresh first, so the duplicate check and the search for a free place see
    // what the printer holds now.
    CarregaFormasPagamento();
    if (AchaFPGDescricao(descricao, true, true, false))
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento já cadastrada"));
    if (EhFS2000())
        throw EVOZaECFErro(QStringLiteral("ProgramaFormaPagamento ainda não implemenado na FS2000"));
    const QString semEspaco = QStringLiteral("Não há espaço para programar novas Formas de Pagamento");
    if (fpMFD) {
        // PermiteVinculado has no part in this command: the reload marks each method but 01 as
        // able to have a linked receipt.
        const int pos = PosicaoParaProgramar(
            Posicao, 2, 15, 2, [this](const QString& i) { return AchaFPGIndice(i) != nullptr; }, semEspaco);
        EnviaComando(ProgramaTabelaMFD('\xCB', pos, descricao));
        CarregaFormasPagamento();
        return;
    }
    bool ok = false;
    // Here the position counts from 0, so "0" is letter "A" and "15" is "P". Anything else starts
    // the search: with A and B in the list it stops at 2, letter "C".
    int pos = Posicao.trimmed().toInt(&ok);
    if (!ok || pos < 0 || pos > 15) {
        pos = 0;
        while (pos < 16 && AchaFPGIndice(Letra(pos)))
            ++pos;
        if (pos >= 16)
            throw EVOZaECFErro(semEspaco);
    }
    const QChar letra = Letra(pos);
    // "V" or "X" tells whether a linked receipt is allowed, then come the letter and 17 characters
    // of description, the same width CarregaFormasPagamento reads back.
    EnviaComando(Esc('\xDA') + "PG" + (PermiteVinculado ? "V" : "X") + QByteArray(1, char(letra.unicode())) +
                 DescricaoNoCampo(descricao, 17));
    // The printer's list is not read again: the new method is added as programmed.
    TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
    f->Indice = letra;
    f->Descricao = descricao;
    f->PermiteVinculado = PermiteVinculado;
    // A method that allows a linked receipt needs a voucher of the same description, so one of
    // type "V" is programmed unless the driver's list already has it.
    if (PermiteVinculado && !AchaCNFVincDescricao(descricao)) {
        QString vinculado = descricao;
        // The copy is there because the parameter is a non-const reference. This call ends by
        // loading all three tables again, payment methods included, so f must not be used past
        // this point.
        ProgramaComprovanteNaoFiscal(vinculado, QStringLiteral("V"), QString());
    }
}

void TVOZaECFDaruma::ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao)
{
    const QString descricao = Descricao.trimmed();
    if (EhFS2000())
        throw EVOZaECFErro(MsgRGFS2000);
    if (!fpMFD)
        throw EVOZaECFErro(MsgRGFS345);
    CarregaRelatoriosGerenciais();
    if (AchaRGDescricao(descricao, true, true))
        throw EVOZaECFErro(QStringLiteral("Relatório Gerencial (") + descricao + QStringLiteral(") já existe."));
    // Position 1 is neither accepted from the caller nor offered by the search; both start at 2.
    const int pos = PosicaoParaProgramar(
        Posicao, 2, 20, 2, [this](const QString& i) { return AchaRGIndice(i) != nullptr; },
        QStringLiteral("Não há espaço para programar novos RGs"));
    EnviaComando(ProgramaTabelaMFD('\xCD', pos, descricao));
    CarregaRelatoriosGerenciais();
}

void TVOZaECFDaruma::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    const QString descricao = Descricao.trimmed();
    if (EhFS2000())
        throw EVOZaECFErro(QStringLiteral("ProgramaComprovanteNaoFiscal ainda não implemenado na FS2000"));
    const QString existe = QStringLiteral("Comprovante não fiscal (") + descricao + QStringLiteral(") já existe.");
    if (fpMFD) {
        CarregaComprovantesNaoFiscais();
        if (AchaCNFDescricao(descricao, true, true))
            throw EVOZaECFErro(existe);
        // New vouchers start at 3. The type is not sent to this generation, so it is not validated
        // on this path either.
        const int pos = PosicaoParaProgramar(
            Posicao, 3, 20, 3, [this](const QString& i) { return AchaCNFIndice(i) != nullptr; },
            QStringLiteral("Não há espaço para programar novas CNFs"));
        EnviaComando(ProgramaTabelaMFD('\xCC', pos, descricao));
        CarregaComprovantesNaoFiscais();
        return;
    }
    // A blank type counts as "V". The check comes before the tables are loaded, so a wrong type
    // costs no exchange.
    QString tipo = Tipo.trimmed().toUpper();
    if (tipo.isEmpty())
        tipo = QStringLiteral("V");
    if (tipo != QLatin1String("V") && tipo != QLatin1String("+") && tipo != QLatin1String("-"))
        throw EVOZaECFErro(MsgTiposCNF);
    CarregaComprovantesNaoFiscais();
    // A description either table holds is refused: a linked-receipt voucher lives in the
    // driver's own list, the cash ones in the component's.
    if (AchaCNFDescricao(descricao, true, true) || AchaCNFVincDescricao(descricao))
        throw EVOZaECFErro(existe);
    // Type and 21 characters of description go out: "+" with "SUPRIMENTO" is followed by 11
    // blanks. No position is sent on this path, so the caller's is not used; the reload shows
    // where the entry went.
    EnviaComando(Esc('\xE2') + tipo.toLatin1() + DescricaoNoCampo(descricao, 21));
    CarregaComprovantesNaoFiscais();
}

// --- the last Z ------------------------------------------------------------------------------------------

namespace {

// A copy of each entry of a table, with the entry's position in the register.
template <class Lista, class F>
void CadaCopia(const Lista& lista, int maximo, F&& f)
{
    int lugar = 0;
    for (const auto& e : lista) {
        auto copia = std::make_unique<std::remove_cvref_t<decltype(*e)>>();
        // The Z data takes ownership of what it is given, so it gets copies, and writing the day's
        // amounts into them leaves the totals in the component's lists untouched.
        copia->Assign(*e);
        const int p = Posicao(e->Indice, ++lugar, maximo);
        f(std::move(copia), p);
    }
}

}  // namespace

QString TVOZaECFDaruma::GetDadosUltimaReducaoZ()
{
    if (!fpMFD)
        return {};
    // This has to run first: fpDadosReducaoZClass is dereferenced right after it, and the rest of
    // the method only completes that object.
    PreencheCabecalhoDadosRZ();
    TVOZaECFDadosRZ& z = *fpDadosReducaoZClass;
    // Names, rates and indexes come from the tables as they are programmed now; register 140
    // supplies only amounts and counters, matched to them by position.
    TVOZaECFAliquotas* aliquotas = Aliquotas();
    TVOZaECFComprovantesNaoFiscais* comprovantes = ComprovantesNaoFiscais();
    TVOZaECFRelatoriosGerenciais* relatorios = RelatoriosGerenciais();
    z.DataHoraEmissao = fpDono->GetDataHoraUltimaReducaoZ();

    const QByteArray r = Registro(*this, 140);
    const auto valor = [&](int pos, int len) { return Centavos(Campo(r, pos, len)); };
    // Each non-taxed kind has two totals side by side, which the Z data wants as one: the call
    // with 353 adds 353 to 366 and 367 to 380.
    const auto soma = [&](int pos) { return (valor(pos, 14) + valor(pos + 14, 14)).arredondado(2); };
    const auto contador = [&](int pos, int len) { return int(Numero(Campo(r, pos, len))); };

    // The year is taken from its last two digits, at 7 and 8, and set in the 2000s: "05032024"
    // gives 05, 03 and 24, so 5 March 2024. If the digits are missing or make no date, the
    // movement date is left as it was.
    const QByteArray dia = Campo(r, 1, 2), mes = Campo(r, 3, 2), ano = Campo(r, 7, 2);
    if (SoDigitos(dia + mes + ano)) {
        const QDate data(2000 + int(Numero(ano)), int(Numero(mes)), int(Numero(dia)));
        if (data.isValid())
            z.SetDataDoMovimento(QDateTime(data, QTime(0, 0)));
    }
    z.ValorGrandeTotal = valor(9, 18);
    // As in GetVendaBruta, gross sales are the difference between two cumulative totals, the one
    // at 9 and the one at 27.
    z.ValorVendaBruta = (z.ValorGrandeTotal - valor(27, 18)).arredondado(2);
    z.DescontoICMS = valor(45, 14);
    z.DescontoISSQN = valor(59, 14);
    z.CancelamentoICMS = valor(73, 14);
    z.CancelamentoISSQN = valor(87, 14);
    z.AcrescimoICMS = valor(101, 14);
    z.AcrescimoISSQN = valor(115, 14);

    CadaCopia(*aliquotas, 16, [&](std::unique_ptr<TVOZaECFAliquota> a, int p) {
        // Rate 02 reads 143 to 156. The 16 rates end at 352, where the non-taxed pairs begin.
        a->Total = valor(129 + 14 * (p - 1), 14);
        z.AdicionaAliquota(std::move(a));
    });
    z.SubstituicaoTributariaICMS = soma(353);
    z.IsentoICMS = soma(381);
    z.NaoTributadoICMS = soma(409);
    z.SubstituicaoTributariaISSQN = soma(437);
    z.IsentoISSQN = soma(465);
    z.NaoTributadoISSQN = soma(493);

    CadaCopia(*comprovantes, 20, [&](std::unique_ptr<TVOZaECFComprovanteNaoFiscal> c, int p) {
        // Total and counter come from separate blocks under the same position: voucher 03 has its
        // total at 549 and its counter at 1013. The 20 totals end at 800, just before the OPNF
        // amounts.
        c->Total = valor(521 + 14 * (p - 1), 14);
        c->Contador = contador(1005 + 4 * (p - 1), 4);
        z.TotalizadoresNaoFiscais.Add(std::move(c));
    });
    z.DescontoOPNF = valor(801, 14);
    z.CancelamentoOPNF = valor(815, 14);
    z.AcrescimoOPNF = valor(829, 14);

    z.CRO = contador(923, 4);
    z.CRZ = contador(927, 4);
    z.COO = contador(935, 6);
    z.GNF = contador(941, 6);
    z.CCF = contador(947, 6);
    z.GRG = contador(959, 6);
    z.CFD = contador(965, 6);
    z.CFC = contador(985, 4);
    z.NCN = contador(997, 4);
    z.CDC = contador(1001, 4);

    CadaCopia(*relatorios, 20, [&](std::unique_ptr<TVOZaECFRelatorioGerencial> g, int p) {
        // The report counters follow the 20 voucher counters of 4 characters: 1005 + 80 = 1085, so
        // report 02 reads at 1089.
        g->Contador = contador(1085 + 4 * (p - 1), 4);
        z.RelatorioGerencial.Add(std::move(g));
    });
    // Called once the fields above are filled and before the text is built, so the calculated
    // values rest on this register's amounts and reach the text.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}
