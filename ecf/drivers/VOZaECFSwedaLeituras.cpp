// The Sweda driver's counters, totals and registers (each one reading and a fixed slice of its
// reply), the daily X reading and Z reduction, the management reports, linked and non-fiscal
// receipts, the drawer, the cheque unit, the clock settings and the fiscal-memory readings, printed
// or returned as text lines.
#include "VOZaECFSweda.h"
#include "VOZaECFLeituraEmBlocos.h"

#include <VOZaECFDono.h>
#include <VOZaECFTabelas.h>
#include <VOZaErros.h>

#include <Mensagens.h>
#include <Relogio.h>
#include <TextoAnsi.h>

#include <QScopeGuard>

namespace swedaleituras {
namespace {

// The digits of a slice as a number, 0 when unreadable.
qint64 numero(const QByteArray& campo)
{
    bool ok = false;
    // A field of 17 digits, the widest amount read in this part of the driver, still fits in 64
    // bits.
    const qint64 n = campo.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// A slice of digits written back zero-filled to the width (a longer number is not cut).
QString zeros(const QByteArray& campo, int largura)
{
    // The width is made uniform whatever the printer's own: "0042" becomes "000042" at six. A
    // blank or unreadable field becomes all zeros, not an empty string, which matters to
    // comTentativas.
    return QString::number(numero(campo)).rightJustified(largura, QLatin1Char('0'));
}

// Integer cents as money.
plat::Decimal centavos(const QByteArray& campo)
{
    // The digits are taken as a mantissa with two places, so "000000012345" is 123.45 with no
    // division or rounding.
    return plat::Decimal::deMantissa(numero(campo), 2);
}

plat::Decimal positivo(const plat::Decimal& v)
{
    // Amounts below zero are reported as zero.
    return v.sinal() > 0 ? v : plat::Decimal();
}

QByteArray digitos(qint64 n, int largura)
{
    // A longer number is not cut, so callers must keep their values within the field: 7 in four
    // digits is "0007", but 12345 stays at five and would shift what follows.
    return QByteArray::number(n).rightJustified(largura, '0');
}

QByteArray ddmmyy(const QDateTime& d)
{
    return d.toString(QStringLiteral("ddMMyy")).toLatin1();
}

// Day, month and two-digit year (a year 50 or more ahead of today is of the last century), hour
// and minute; an invalid moment when the date does not read.
QDateTime dataDe(const QByteArray& dia, const QByteArray& mes, const QByteArray& ano, const QByteArray& hora = "00",
                 const QByteArray& minuto = "00")
{
    bool okd = false, okm = false, oka = false, okh = false, okn = false;
    const int d = dia.toInt(&okd), m = mes.toInt(&okm), a = ano.toInt(&oka);
    const int h = hora.toInt(&okh), n = minuto.toInt(&okn);
    if (!okd || !okm || !oka)
        return {};
    // If the current year were 2020, a year "70" would read as 2070, reach the limit and become
    // 1970, while "69" would stay 2069.
    int y = 2000 + a;
    if (y >= plat::Agora().date().year() + 50)
        y -= 100;
    // The calendar check also rejects zero days or months and dates such as 31 February, so a
    // field of zeros gives an invalid moment.
    const QDate data(y, m, d);
    if (!data.isValid())
        return {};
    // An unreadable hour or minute counts as zero and keeps the date; only the date itself can
    // make the result invalid.
    return QDateTime(data, QTime(okh ? h : 0, okn ? n : 0));
}

}  // namespace
}  // namespace swedaleituras

using namespace swedaleituras;

// --- counters ----------------------------------------------------------------------------------------

namespace {

// A counter of "27H" (detail memory) or "271": tried three times while empty, 100 ms after each
// empty answer.
template <class F>
QString comTentativas(F ler)
{
    // An empty string is the sole sign of failure here. A result of "000000" from an unreadable
    // field counts as an answer and ends the tries; after three empty ones the caller gets the
    // empty string.
    QString r;
    for (int tentativa = 1; tentativa <= 3 && r.isEmpty(); ++tentativa) {
        r = ler();
        if (r.isEmpty())
            plat::Esperar(100);
    }
    return r;
}

}  // namespace

QString TVOZaECFSweda::GetNumCCF()
{
    return comTentativas([this] {
        fpComandoLOG = "GetNumCCF";
        const QByteArray r = SemFecho(EnviaComando(fpMFD ? "27H" : "271"));
        // With a detail memory the counter has six digits, otherwise four, and both leave here as
        // six. A reply that does not begin with ".+C" gives the empty string that makes
        // comTentativas ask again.
        return r.startsWith(".+C") ? zeros(Trecho(r, fpMFD ? 61 : 121, fpMFD ? 6 : 4), 6) : QString();
    });
}

QString TVOZaECFSweda::GetNumGNF()
{
    return comTentativas([this] {
        fpComandoLOG = "GetNumGNF";
        const QByteArray r = SemFecho(EnviaComando(fpMFD ? "27H" : "271"));
        // Same pair of commands as GetNumCCF, with the counter at its own position in each reply.
        return r.startsWith(".+C") ? zeros(Trecho(r, fpMFD ? 49 : 117, fpMFD ? 6 : 4), 6) : QString();
    });
}

QString TVOZaECFSweda::GetNumGRG()
{
    return comTentativas([this] {
        // Without a detail memory there is no command for this counter. The result is the empty
        // string, after the three waits of comTentativas.
        if (!fpMFD)
            return QString();
        fpComandoLOG = "GetNumGRG";
        const QByteArray r = SemFecho(EnviaComando("27H"));
        return r.startsWith(".+C") ? zeros(Trecho(r, 55, 6), 6) : QString();
    });
}

QString TVOZaECFSweda::GetNumCDC()
{
    return comTentativas([this] {
        if (!fpMFD)
            return QString();
        fpComandoLOG = "GetNumCDC";
        const QByteArray r = SemFecho(EnviaComando("27H"));
        // This counter has four digits and is returned as four, unlike the six of the others read
        // from "27H".
        return r.startsWith(".+C") ? zeros(Trecho(r, 79, 4), 4) : QString();
    });
}

QString TVOZaECFSweda::GetNumCRO()
{
    // The value is kept after the first good reading. A refused reply leaves the field empty, so
    // the next call asks the printer again.
    if (!fsNumCRO.isEmpty())
        return fsNumCRO;
    fpComandoLOG = "GetNumCRO";
    const bool g = fsVersaoSweda > swdA;
    const QByteArray r = SemFecho(EnviaComando(g ? "27G" : "279"));
    // Command and position go together: "27G" has the counter at 16, and "279", for swdA, at 116.
    // Changing one without the other would read another field.
    if (r.startsWith(".+C"))
        fsNumCRO = zeros(Trecho(r, g ? 16 : 116, 4), 4);
    return fsNumCRO;
}

QString TVOZaECFSweda::GetNumECF()
{
    if (!fsNumECF.isEmpty())
        return fsNumECF;
    fpComandoLOG = "GetNumECF";
    const QByteArray r = SemFecho(EnviaComando("27F"));
    // The printer gives three digits and the driver four, so "001" becomes "0001". As with the
    // CRO, the first good reading is kept for later calls.
    if (r.startsWith(".+C"))
        fsNumECF = zeros(Trecho(r, 4, 3), 4);
    return fsNumECF;
}

QString TVOZaECFSweda::GetNumCRZ()
{
    fpComandoLOG = "GetNumCRZ";
    const QByteArray r = SemFecho(EnviaComando("271"));
    // The four characters are returned as they came, without zero filling or a new try.
    // GetNumReducoesZRestantes therefore checks by itself that they form a number.
    return r.startsWith(".+C") ? QString::fromLatin1(Trecho(r, 41, 4)) : QString();
}

QString TVOZaECFSweda::GetNumCOOInicial()
{
    fpComandoLOG = "GetNumCOOInicial";
    QByteArray cmd = "27H";
    // These starting values, "27H" with six digits at 49, serve the versions that neither branch
    // below changes. The older ones have four digits in another reply.
    int de = 49, tamanho = 6;
    if (fsVersaoSweda == swdA) {
        cmd = "271";
        de = 14;
        tamanho = 4;
    } else if (fsVersaoSweda >= swdB && fsVersaoSweda <= swdD) {
        cmd = "27G";
        de = 8;
        tamanho = 4;
    }
    const QByteArray r = SemFecho(EnviaComando(cmd));
    return r.startsWith(".+C") ? QString::fromLatin1(Trecho(r, de, tamanho)) : QString();
}

QString TVOZaECFSweda::GetNumReducoesZRestantes()
{
    bool ok = false;
    const int crz = GetNumCRZ().trimmed().toInt(&ok);
    // A counter at "0120" leaves 3693 - 120 = 3573. When the counter cannot be read it counts as
    // zero, and the result is the full "3693".
    return QString::number(3693 - (ok ? crz : 0)).rightJustified(4, QLatin1Char('0'));
}

// --- totals ------------------------------------------------------------------------------------------

namespace {

// A piece of a reply in the terms Trecho uses: where it starts and how many bytes it has.
struct Fatia {
    int de;
    int tamanho;
};

}  // namespace

static plat::Decimal totalDe(const QByteArray& reply, std::initializer_list<Fatia> fatias)
{
    // A reply of the wrong kind gives zero, so a caller cannot tell a failed reading from a total
    // that is really zero.
    plat::Decimal soma;
    if (!reply.startsWith(".+C"))
        return soma;
    for (const Fatia& f : fatias)
        soma += centavos(TVOZaECFSweda::Trecho(reply, f.de, f.tamanho));
    return soma;
}

// One reading and the sum of its slices, with the method's own name as the log text. The slices
// come in as variable arguments because braces do not protect commas from the preprocessor, which
// would split {20, 17} in two.
#define SWEDA_TOTAL(Nome, Cmd, ...)                                  \
    plat::Decimal TVOZaECFSweda::Nome()                              \
    {                                                                \
        fpComandoLOG = #Nome;                                        \
        return totalDe(SemFecho(EnviaComando(Cmd)), {__VA_ARGS__}); \
    }

// Most totals are one slice. GetTotalCancelamentos adds two from the same reply, so 10.00 in the
// first and 2.50 in the second give 12.50.
SWEDA_TOTAL(GetGrandeTotal, "271", {20, 17})
SWEDA_TOTAL(GetVendaBruta, "271", {45, 12})
SWEDA_TOTAL(GetTotalCancelamentos, "271", {61, 12}, {77, 12})
SWEDA_TOTAL(GetTotalDescontos, "271", {93, 12})
SWEDA_TOTAL(GetTotalCancelamentosISSQN, "272", {28, 12})
SWEDA_TOTAL(GetTotalDescontosISSQN, "272", {44, 12})
SWEDA_TOTAL(GetTotalTroco, "277", {56, 12})
SWEDA_TOTAL(GetTotalAcrescimos, "27F", {12, 12})
SWEDA_TOTAL(GetTotalAcrescimosISSQN, "27F", {44, 12})
SWEDA_TOTAL(GetTotalSubstituicaoTributariaISSQN, "27J", {8, 12})
SWEDA_TOTAL(GetTotalNaoTributadoISSQN, "27J", {44, 12})
SWEDA_TOTAL(GetTotalIsencaoISSQN, "27J", {80, 12})

#undef SWEDA_TOTAL

plat::Decimal TVOZaECFSweda::GetTotalIsencao()
{
    fpComandoLOG = "GetTotalIsencao";
    // The three totals from "273" stand side by side, 12 digits each from 22, 34 and 46, and each
    // method makes its own reading. These three never return less than zero.
    return positivo(totalDe(SemFecho(EnviaComando("273")), {{22, 12}}));
}

plat::Decimal TVOZaECFSweda::GetTotalNaoTributado()
{
    fpComandoLOG = "GetTotalNaoTributado";
    return positivo(totalDe(SemFecho(EnviaComando("273")), {{34, 12}}));
}

plat::Decimal TVOZaECFSweda::GetTotalSubstituicaoTributaria()
{
    fpComandoLOG = "GetTotalSubstituicaoTributaria";
    return positivo(totalDe(SemFecho(EnviaComando("273")), {{46, 12}}));
}

// --- registers ---------------------------------------------------------------------------------------

namespace {

// The order matters: GetUsuarioAtual turns a letter's place in this list into the user's number.
const char kUsuarios[] = "HIJKL";

}  // namespace

// The user registers "29H" to "29L": the field of the last one that is filled.
static QByteArray registroUsuario(TVOZaECFSweda* ecf, const std::function<QByteArray(const QByteArray&)>& ler, int de,
                                  int tamanho, char* letra = nullptr)
{
    Q_UNUSED(ecf);
    // Stays empty when no register answers with a filled field, and the callers return that as an
    // empty text.
    QByteArray achado;
    // The list is walked as a QByteArray because the plain array would also yield its terminating
    // zero and send a sixth, meaningless command.
    for (const char l : QByteArray(kUsuarios)) {
        const QByteArray r = ler(QByteArray("29") + l);
        if (!r.startsWith(".+T"))
            continue;
        const QByteArray campo = TVOZaECFSweda::Trecho(r, de, tamanho);
        if (campo.trimmed().isEmpty())
            continue;
        // The search does not stop at the first match, so a later filled register replaces an
        // earlier one: with H and J filled, the field of J is returned. All five commands are
        // therefore sent on every call.
        achado = campo;
        // The letter is taken from the reply and not from the command. It is written only along
        // with a filled field, so the caller's starting value survives when nothing is found.
        if (letra)
            *letra = TVOZaECFSweda::Trecho(r, 7, 1).at(0);
    }
    return achado;
}

QString TVOZaECFSweda::GetCNPJ()
{
    fpComandoLOG = "GetCNPJ";
    // The three identifications follow one another in the register: 22 bytes from 8, 21 from 30
    // and 16 from 51. They come back with the printer's padding, as nothing is trimmed here.
    return QString::fromLatin1(
        registroUsuario(this, [this](const QByteArray& c) { return SemFecho(EnviaComando(c)); }, 8, 22));
}

QString TVOZaECFSweda::GetIE()
{
    fpComandoLOG = "GetIE";
    // Each field is searched on its own, so this is the last register with the IE filled,
    // whichever one supplied the CNPJ.
    return QString::fromLatin1(
        registroUsuario(this, [this](const QByteArray& c) { return SemFecho(EnviaComando(c)); }, 30, 21));
}

QString TVOZaECFSweda::GetIM()
{
    fpComandoLOG = "GetIM";
    return QString::fromLatin1(
        registroUsuario(this, [this](const QByteArray& c) { return SemFecho(EnviaComando(c)); }, 51, 16));
}

QString TVOZaECFSweda::GetUsuarioAtual()
{
    fpComandoLOG = "GetUsuarioAtual";
    // A blank is not in the list of registers, so when none is filled the search below fails and
    // the result is an empty string.
    char letra = ' ';
    // A register counts when its CNPJ is filled, as for the CNPJ itself.
    registroUsuario(this, [this](const QByteArray& c) { return SemFecho(EnviaComando(c)); }, 8, 22, &letra);
    // Positions count from 0 and users from 1: the register "J" is at 2 and gives "0003".
    const int i = QByteArray(kUsuarios).indexOf(letra);
    return i < 0 ? QString() : QString::number(i + 1).rightJustified(4, QLatin1Char('0'));
}

QByteArray TVOZaECFSweda::GetCliche()
{
    fpComandoLOG = "GetCliche";
    QByteArray c;
    // The heading has five lines of 40 bytes spread over three registers, two in each of the first
    // two and one in the last. The first register starts its text three places later than the
    // others, and one byte separates the two lines of a pair.
    QByteArray r = SemFecho(EnviaComando("291"));
    if (r.startsWith(".+T"))
        c += Trecho(r, 12, 40) + "\r\n" + Trecho(r, 53, 40) + "\r\n";
    // A register that does not answer leaves its lines out altogether, so the lines after it move
    // up; no blank lines stand in for them.
    r = SemFecho(EnviaComando("292"));
    if (r.startsWith(".+T"))
        c += Trecho(r, 9, 40) + "\r\n" + Trecho(r, 50, 40) + "\r\n";
    r = SemFecho(EnviaComando("293"));
    if (r.startsWith(".+T"))
        c += Trecho(r, 9, 40);
    return c;
}

// --- dates and flags ---------------------------------------------------------------------------------

QDateTime TVOZaECFSweda::GetDataHora()
{
    fpComandoLOG = "GetDataHora";
    const Status28 s = LeStatus28(EnviaComando("28"));
    if (!s.Valido())
        return {};
    // Day, month, year, hour and minute follow the "!" as pairs of digits. Seconds are not read,
    // so the moment is exact to the minute only.
    return dataDe(s.Campo(s.p + 1, 2), s.Campo(s.p + 3, 2), s.Campo(s.p + 5, 2), s.Campo(s.p + 7, 2),
                  s.Campo(s.p + 9, 2));
}

QDateTime TVOZaECFSweda::GetDataMovimento()
{
    fpComandoLOG = "GetDataMovimento";
    const QByteArray r = SemFecho(EnviaComando("271"));
    if (r.startsWith(".+C")) {
        // When the reply or its date cannot be read, the result is today at midnight on the
        // computer's clock. Callers always get a valid moment here, unlike from GetDataHora.
        const QDateTime d = dataDe(Trecho(r, 8, 2), Trecho(r, 10, 2), Trecho(r, 12, 2));
        if (d.isValid())
            return d;
    }
    return QDateTime(plat::Agora().date(), QTime(0, 0));
}

QDateTime TVOZaECFSweda::GetDataHoraSB()
{
    fpComandoLOG = "GetDataHoraSB";
    const QByteArray r = SemFecho(EnviaComando("29H"));
    if (!r.contains('H'))
        return {};
    // The date starts four places later on printers with a detail memory; the five pairs that
    // follow have the same order in both.
    const int p = fpMFD ? 71 : 67;
    return dataDe(Trecho(r, p, 2), Trecho(r, p + 2, 2), Trecho(r, p + 4, 2), Trecho(r, p + 6, 2), Trecho(r, p + 8, 2));
}

bool TVOZaECFSweda::GetGavetaAberta()
{
    fpComandoLOG = "GetGavetaAberta";
    // Model B has its own command for the drawer sensor, but the same answer, ".+G000", means open
    // for every model.
    return EnviaComando(fsModeloSweda == 'B' ? "22" : "43").startsWith(".+G000");
}

bool TVOZaECFSweda::GetPoucoPapel()
{
    fpComandoLOG = "GetPoucoPapel";
    // With the last tag forgotten, a "5" in this very reply is the end of the paper, not its warning.
    fsOldSeq.clear();
    return Trecho(EnviaComando("23"), 6, 1) == "5";
}

bool TVOZaECFSweda::GetChequePronto()
{
    fpComandoLOG = "GetChequePronto";
    // ImprimeCheque uses this twice: before printing, to see that a cheque is in place, and
    // afterwards, to see whether it is still there.
    return Trecho(EnviaComando("23"), 5, 1) == "0";
}

bool TVOZaECFSweda::GetHorarioVerao()
{
    fpComandoLOG = "GetHorarioVerao";
    const Status28 s = LeStatus28(EnviaComando("28"));
    // The flag stands right after the minutes that GetDataHora reads. An invalid status counts as
    // no summer time.
    return s.Valido() && s.Campo(s.p + 11, 1) == "S";
}

// --- X and Z -----------------------------------------------------------------------------------------

void TVOZaECFSweda::LeituraX()
{
    fsAguardaImpressao = true;
    fpComandoLOG = "LeituraX";
    // Versions other than swdST are given six times as long to finish the printing.
    EnviaComando("13N", fsVersaoSweda == swdST ? 20 : 120);
}

void TVOZaECFSweda::ReducaoZ(const QDateTime& DataHora)
{
    QByteArray cmd = "14";
    if (fsVersaoSweda > swdA)
        cmd += 'N';
    // The date is optional: an invalid moment or one at zero milliseconds means that none was
    // given, and the command goes without it.
    if (DataHora.isValid() && DataHora.toMSecsSinceEpoch() != 0)
        cmd += ddmmyy(DataHora);
    fsAguardaImpressao = true;
    // The first generations answer the Z at once and print for long: the status poll starts later.
    if (fsVersaoSweda <= swdD)
        fsEsperaMinima = plat::Agora().addMSecs(30000);
    fpComandoLOG = "ReducaoZ";
    EnviaComando(cmd, 180);
    // After a Z the printer may be free or may ask at once for an X reading, so either state ends
    // the wait.
    AguardaEstado({estLivre, estRequerX}, 5000);
}

// --- management reports and linked receipts ----------------------------------------------------------

void TVOZaECFSweda::AbreRelatorioGerencial(int Indice)
{
    // An index of zero or less opens the report with "S" alone. For the others the description is
    // looked up in the table, and a missing entry is refused before anything is sent.
    QByteArray parametro = "S";
    if (Indice > 0) {
        TVOZaECFRelatorioGerencial* rg = AchaRGIndice(QString::number(Indice).rightJustified(2, QLatin1Char('0')));
        if (!rg)
            throw EVOZaECFErro(QStringLiteral("Relatório Gerencial: ") + QString::number(Indice) +
                               QStringLiteral(" não foi cadastrado."));
        // The description is cut or filled to 15 bytes after the unsafe ones have been replaced.
        parametro = "S" + TextoSeguro(plat::TextoParaAnsi(rg->Descricao)).leftJustified(15, ' ', true);
    }
    fsAguardaImpressao = true;
    // Up to swdD the status poll starts late here too, with the same delay as in ReducaoZ.
    if (fsVersaoSweda <= swdD)
        fsEsperaMinima = plat::Agora().addMSecs(30000);
    fpComandoLOG = "AbreRelatorioGerencial";
    EnviaComando("13" + parametro, fsVersaoSweda == swdST ? 10 : 50);
}

void TVOZaECFSweda::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    // Line breaks stay (they make the lines); "}" and other control bytes would cut the frame.
    QByteArray texto = Linha;
    // The cast to an unsigned byte is needed: where char is signed, accented letters are negative
    // and would pass the test below 32, so they would all be turned into blanks.
    for (char& c : texto) {
        if (c == '}')
            c = ')';
        else if (quint8(c) < 32 && c != '\n' && c != '\r')
            c = ' ';
    }
    ImprimeTextoEmLinhas(texto, "080");
}

void TVOZaECFSweda::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                       const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    Q_UNUSED(CodComprovanteNaoFiscal);
    Q_UNUSED(Valor);
    bool ok = false;
    const int coo = COO.trimmed().toInt(&ok);
    // An unreadable COO goes as four blanks, which keeps the payment code in its place. The text
    // is kept in the object because ImprimeViasCupomVinculado opens the further copies with it.
    fsCMDVinculado = (ok ? digitos(coo, 4) : QByteArray(4, ' ')) + TextoSeguro(CodFormaPagto.toLatin1());
    // swdB, swdD and swdST expect 20 more blanks and "01" at the end of the opening.
    const QByteArray extra =
        fsVersaoSweda == swdB || fsVersaoSweda == swdD || fsVersaoSweda == swdST ? QByteArray(20, ' ') + "01" : QByteArray();
    fsAguardaImpressao = true;
    fpComandoLOG = "AbreCupomVinculado";
    EnviaComando("1900" + fsCMDVinculado + extra, fsVersaoSweda == swdST ? 5 : 10);
    AguardaEstado({estNaoFiscal}, 2000);
    // Set only once the opening has been accepted and the wait has returned. FechaRelatorio reads
    // and clears it for the swdB firmware that needs its page fed.
    fsEmVinculado = true;
}

void TVOZaECFSweda::LinhaCupomVinculado(const QByteArray& Linha)
{
    // Linked receipts take their lines through the same cleaning and the same command as the
    // reports.
    LinhaRelatorioGerencial(Linha, 0);
}

namespace {

QString mensagemVia(const QString& formato, const QString& nome, int via)
{
    QString f = formato;
    // A format without both marks is returned as it is, so a text set by the user need not have
    // them. With "Cupom Vinculado" and 2, the standard format gives "Enviando Cupom Vinculado  2ª
    // Via ".
    if (!f.contains(QLatin1String("%s")) || !f.contains(QLatin1String("%d")))
        return f;
    f.replace(f.indexOf(QLatin1String("%s")), 2, nome);
    f.replace(f.indexOf(QLatin1String("%d")), 2, QString::number(via));
    return f;
}

const QString kFormatoVia = QStringLiteral("Enviando %s  %dª Via ");

}  // namespace

void TVOZaECFSweda::ImprimeViasRelatorioGerencial(const QStringList& Relatorio, int Vias, int Indice)
{
    Q_UNUSED(Indice);
    for (int via = 1; via <= Vias; ++via) {
        FormMsgPinta(mensagemVia(fsVersaoSweda < swdC ? kFormatoVia : fsMsgRelatorio,
                                 QStringLiteral("Relatório Gerencial"), via));
        // The lines go through fpDono, which is handed UTF-8. The linked copies below call the
        // driver's own method instead and convert the text themselves. The cut to the column width
        // is made on characters, before the conversion.
        for (const QString& linha : Relatorio)
            fpDono->LinhaRelatorioGerencial(linha.left(fpColunas).toUtf8(), 0);
        // Feed, cut and pause come between copies and not after the last one, which is left to the
        // closing. All copies are printed inside one open report.
        if (via < Vias) {
            fpDono->PulaLinhas(0);
            fpDono->CortaPapel(false);
            if (fsVersaoSweda >= swdC)
                PausaEntreVias(via);
        }
    }
    FormMsgPinta(fsVersaoSweda < swdC ? QStringLiteral("Imprimindo Relatório Gerencial")
                                      : QStringLiteral("Fechando Relatório Gerencial"));
    // A single closing serves for all the copies, because the report was never closed between
    // them.
    fpDono->FechaRelatorio();
}

void TVOZaECFSweda::ImprimeViasCupomVinculado(const QStringList& Relatorio, int Vias)
{
    // From swdC on the base class does the whole job; what follows is for the older versions only.
    if (fsVersaoSweda >= swdC) {
        TVOZaECFClass::ImprimeViasCupomVinculado(Relatorio, Vias);
        return;
    }
    int impressas = 0;
    for (int via = 1; via <= Vias; ++via) {
        FormMsgPinta(mensagemVia(kFormatoVia, QStringLiteral("Cupom Vinculado"), via));
        for (const QString& linha : Relatorio)
            LinhaCupomVinculado(plat::TextoParaAnsi(linha.left(fpColunas)));
        ++impressas;
        if (via < Vias) {
            PulaLinhas(0);
            fpComandoLOG = "ImprimeViasCupomVinculado: nova via";
            // Each further copy is a new linked receipt, opened with the COO and payment form kept
            // by AbreCupomVinculado. That method must therefore have run before this one.
            EnviaComando("1900" + fsCMDVinculado, 10);
        }
    }
    // Every copy was opened on its own, so there is one closing per copy. Three copies take three
    // closings, with a pause before the second and before the third.
    for (int i = 1; i <= impressas; ++i) {
        if (i > 1)
            PausaEntreVias(i - 1);
        FechaRelatorio();
    }
}

void TVOZaECFSweda::PulaLinhas(int NumLinhas)
{
    // The command has room for one digit, so 12 becomes 9, and a negative number becomes 0 below.
    // Zero from the caller stands for the configured number of lines between receipts.
    const int n = qMin(9, NumLinhas == 0 ? fsLinhasEntreCupons : NumLinhas);
    fpComandoLOG = "PulaLinhas";
    EnviaComando((fsVersaoSweda == swdA ? "089D" : "089") + QByteArray::number(qMax(0, n)));
}

void TVOZaECFSweda::CortaPapel(bool CorteParcial)
{
    // Without a detail memory the cut is left to the base class. With one, a single command is
    // sent and the choice of a partial cut has no effect.
    if (!fpMFD) {
        TVOZaECFClass::CortaPapel(CorteParcial);
        return;
    }
    fpComandoLOG = "CortaPapel";
    EnviaComando("087");
}

// --- non-fiscal receipts -----------------------------------------------------------------------------

void TVOZaECFSweda::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    // The first item opens the receipt.
    Q_UNUSED(CPF_CNPJ);
    Q_UNUSED(Nome);
    Q_UNUSED(Endereco);
}

void TVOZaECFSweda::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    Q_UNUSED(Obs);
    // The index as the printer's table has it ("A " for the withdrawal), two characters.
    QString indice = CodCNF;
    // A failed or empty search is no error: the caller's own code is then sent as the index.
    try {
        if (TVOZaECFComprovanteNaoFiscal* cnf = AchaCNFIndice(CodCNF))
            indice = cnf->Indice;
    } catch (const std::exception&) {
    }
    const QByteArray codigo = TextoSeguro(indice.toLatin1()).leftJustified(2, ' ');
    // The printer itself is asked before every item. The first one finds no open receipt and opens
    // it; the next ones find estNaoFiscal and go straight to their "07".
    if (GetEstado() != estNaoFiscal) {
        // The receipts of one group follow the one whose description begins with "&".
        QByteArray grupo;
        try {
            // The search goes down from the entry before this one. For code "05" it looks at "04",
            // "03" and so on, and stops at the first description with "&" among its first three
            // characters. A code that is not a number skips the loop.
            for (int i = CodCNF.trimmed().toInt() - 1; i >= 1 && grupo.isEmpty(); --i) {
                TVOZaECFComprovanteNaoFiscal* cnf = AchaCNFIndice(QString::number(i).rightJustified(2, QLatin1Char('0')));
                if (!cnf)
                    break;
                if (cnf->Descricao.left(3).contains(QLatin1Char('&')))
                    grupo = cnf->Indice.toLatin1();
            }
        } catch (const std::exception&) {
        }
        // With no group above it, the receipt is opened under the item's own index.
        if (grupo.isEmpty())
            grupo = codigo;
        fsAguardaImpressao = true;
        fpComandoLOG = "RegistraItemNaoFiscal: abre";
        EnviaComando("19" + TextoSeguro(grupo), fsVersaoSweda == swdST ? 5 : 15);
        // A new document has no payments yet, so the sum goes back to its mark, as in AbreCupom.
        fsTotalPago = plat::Decimal(-1);
    }
    const plat::Decimal cents = (Valor * plat::Decimal(100)).arredondado(0);
    fpComandoLOG = "RegistraItemNaoFiscal";
    // The amount goes in cents, so 12.50 is "000000001250". After swdA the frame also has a text
    // field of 40, which is always sent blank.
    EnviaComando("07" + codigo + digitos(cents.parteInteira(), 12) +
                 (fsVersaoSweda > swdA ? QByteArray(40, ' ') : QByteArray()));
}

void TVOZaECFSweda::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                                      const QByteArray& Obs, int IndiceBMP)
{
    try {
        fpDono->AbreNaoFiscal(QString(), QString(), QString());
        fpDono->RegistraItemNaoFiscal(CodCNF, Valor, QByteArray());
        // A printer may refuse the subtotal or the payment, and that does not stop the receipt:
        // the closing is tried all the same, and its result decides.
        try {
            fpDono->SubtotalizaNaoFiscal(plat::Decimal(), QByteArray());
            fpDono->EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, QByteArray(), false);
        } catch (const std::exception&) {
        }
        fpDono->FechaNaoFiscal(Obs, IndiceBMP);
    } catch (...) {
        // Any failure of the opening, the item or the closing cancels the receipt so that it is
        // not left open. A second error from the cancellation is swallowed, and the rethrow below
        // still gives the caller the first one.
        try {
            fpDono->CancelaNaoFiscal();
        } catch (const std::exception&) {
        }
        throw;
    }
}

// --- drawer, clock, cheque ---------------------------------------------------------------------------

void TVOZaECFSweda::AbreGaveta()
{
    fpComandoLOG = "AbreGaveta";
    try {
        // Models B, C, E and H take "21" and the others "42". A failure is not reported to the
        // caller; it costs a short wait instead.
        EnviaComando(QByteArray("BCEH").contains(fsModeloSweda) ? "21" : "42");
    } catch (const std::exception&) {
        plat::Esperar(300);
    }
}

void TVOZaECFSweda::MudaHorarioVerao()
{
    // Without an argument the setting is reversed, which takes a status reading first.
    MudaHorarioVerao(!GetHorarioVerao());
}

void TVOZaECFSweda::MudaHorarioVerao(bool EHorarioVerao)
{
    fpComandoLOG = "MudaHorarioVerao";
    EnviaComando(EHorarioVerao ? "36S" : "36N", 3);
}

void TVOZaECFSweda::CorrigeEstadoErro(bool Reducao)
{
    TVOZaECFClass::CorrigeEstadoErro(Reducao);
    try {
        fpComandoLOG = "CorrigeEstadoErro: relógio";
        // The clock is set only after the base class has done its own recovery. A printer that
        // refuses the new time is left with the old one, and the recovery still counts as done.
        EnviaComando("35" + plat::Agora().toString(QStringLiteral("HHmmssddMMyy")).toLatin1());
    } catch (const std::exception&) {
    }
}

void TVOZaECFSweda::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                                  const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    if (!GetChequePronto())
        throw EVOZaECFErro(QStringLiteral("Cheque não está posicionado"));
    bool ok = false;
    int banco = Banco.trimmed().toInt(&ok);
    // A bank code that is not a number is replaced by 1, so the field below always has its three
    // digits.
    if (!ok)
        banco = 1;
    const QByteArray favorecido = TextoSeguro(plat::TextoParaAnsi(Favorecido)).leftJustified(80, ' ', true);
    const QByteArray cidade = TextoSeguro(plat::TextoParaAnsi(Cidade)).leftJustified(30, ' ', true);
    fpComandoLOG = "ImprimeCheque: textos";
    // The texts go first, in fixed fields of 80, 30, 20 and 20 bytes, and the "24" command that
    // follows prints the cheque with them. The order cannot be changed.
    EnviaComando("44" + favorecido + cidade + QByteArray("Real").leftJustified(20, ' ') +
                 QByteArray("Reais").leftJustified(20, ' '));
    plat::Esperar(300);

    const QByteArray nota = TextoSeguro(plat::TextoParaAnsi(Observacao)).leftJustified(120, ' ', true);
    const QDate d = Data.date();
    const QByteArray data = digitos(d.day(), 2) + digitos(d.month(), 2) + digitos(d.year(), 4);
    const plat::Decimal cents = (Valor * plat::Decimal(100)).arredondado(0);
    // After the bank come 12 digits of cents, a blank, the note in 120 bytes, a "4" and the date
    // with a four-digit year.
    const QByteArray cmd = "24" + digitos(banco, 3) + digitos(cents.parteInteira(), 12) + " " + nota + "4" + data;

    const bool retentar = fsRetentar;
    fsRetentar = false;
    // fsRetentar is off from here to the end of the method, during the wait for the paper as well.
    // The guard restores the caller's setting on every way out, exceptions included.
    const auto volta = qScopeGuard([this, retentar] { fsRetentar = retentar; });
    QDateTime t0 = plat::Agora();
    fsAguardaImpressao = true;
    fpComandoLOG = "ImprimeCheque";
    EnviaComando(cmd, 25);
    // On swdB the same command is sent a second time, and the time allowed for removing the cheque
    // is counted from that second sending.
    if (fsVersaoSweda == swdB) {
        t0 = plat::Agora();
        fsAguardaImpressao = true;
        EnviaComando(cmd, 25);
    }

    // The limit counts from before the command was sent, so the printing time is part of these 25
    // seconds.
    int limite = 25;
    for (;;) {
        bool presente = true;
        while (presente && plat::Agora() < t0.addSecs(limite)) {
            try {
                presente = GetChequePronto();
            } catch (const std::exception&) {
                // A reading that fails says nothing about the paper, so the cheque is taken to be
                // still there and the wait goes on.
                presente = true;
            }
            if (presente)
                plat::Esperar(100);
        }
        if (!presente)
            return;
        // The user is asked only when the time has run out. A yes gives 5 more seconds and then
        // the question again; a no ends the wait with the cheque still in place.
        if (!plat::PerguntarSimNao(QStringLiteral("Atenção"), QStringLiteral("Favor remover o cheque e pressionar OK")))
            return;
        t0 = plat::Agora();
        limite = 5;
    }
}

void TVOZaECFSweda::CancelaImpressaoCheque()
{
    fpComandoLOG = "CancelaImpressaoCheque";
    EnviaComando("25");
}

QByteArray TVOZaECFSweda::LeituraCMC7()
{
    QByteArray r;
    if (fpMFD && fsVersaoSweda == swdST) {
        fpComandoLOG = "LeituraCMC7";
        const QByteArray resposta = EnviaComando("492", 13);
        // The two opening bytes and the closing one are taken off: ".{12345}" has 8 bytes and
        // gives the 5 in the middle. Any other reply, or another printer, leaves the result empty.
        if (resposta.startsWith(".{") && resposta.size() >= 3)
            r = resposta.mid(2, resposta.size() - 3);
    }
    plat::Esperar(100);
    return r;
}

void TVOZaECFSweda::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    fpComandoLOG = "IdentificaPAF";
    // The MD5 goes before the name, the reverse of the parameters' order. Each has 42 bytes, and a
    // longer text is cut.
    EnviaComando("57" + TextoSeguro(plat::TextoParaAnsi(MD5)).leftJustified(42, ' ', true) +
                 TextoSeguro(plat::TextoParaAnsi(NomeVersao)).leftJustified(42, ' ', true));
}

// --- fiscal-memory readings --------------------------------------------------------------------------

namespace {

int baseLeituraMF(TVOZaECFSwedaVersao v)
{
    // The base time limit for a printed reading, to which the callers add one for each reduction
    // or day asked for.
    return v == swdST ? 40 : v == swdB ? 400 : 180;
}

}  // namespace

void TVOZaECFSweda::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    // Only swdST knows the simplified reading; on the others the request is ignored and the full
    // one is printed.
    const QByteArray sufixo = fsVersaoSweda == swdST && Simplificada ? "NS" : "";
    fsAguardaImpressao = true;
    fpComandoLOG = "LeituraMemoriaFiscal";
    // The limit grows with the range: reductions 10 to 60 on swdST give 40 + 50 = 90. A range
    // given backwards adds nothing and does not shorten the base.
    EnviaComando("15" + digitos(ReducaoInicial, 4) + digitos(ReducaoFinal, 4) + sufixo,
                 baseLeituraMF(fsVersaoSweda) + qMax(0, ReducaoFinal - ReducaoInicial));
}

void TVOZaECFSweda::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    const QByteArray sufixo = fsVersaoSweda == swdST && Simplificada ? "NS" : "";
    fsAguardaImpressao = true;
    fpComandoLOG = "LeituraMemoriaFiscal";
    // Same rule as for the reductions, counted in days between the two dates.
    EnviaComando("16" + ddmmyy(DataInicial) + ddmmyy(DataFinal) + sufixo,
                 baseLeituraMF(fsVersaoSweda) + int(qMax<qint64>(0, DataInicial.date().daysTo(DataFinal.date()))));
}

void TVOZaECFSweda::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                               bool Simplificada)
{
    // The range is built as for the printed reading, but a "|" follows it, and the simplified form
    // adds just "S" after that mark.
    CapturaLeituraSerial("15" + digitos(ReducaoInicial, 4) + digitos(ReducaoFinal, 4) + "|" +
                             (fsVersaoSweda == swdST && Simplificada ? "S" : ""),
                         Linhas);
}

void TVOZaECFSweda::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                               QStringList& Linhas, bool Simplificada)
{
    CapturaLeituraSerial("16" + ddmmyy(DataInicial) + ddmmyy(DataFinal) + "|" +
                             (fsVersaoSweda == swdST && Simplificada ? "S" : ""),
                         Linhas);
}

void TVOZaECFSweda::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas,
                                     TVOZaECFTipoDocumentoSet Documentos)
{
    Q_UNUSED(Documentos);
    // Only swdST has this reading. On the others no command is sent, and Linhas keeps whatever the
    // caller had in it.
    if (fsVersaoSweda == swdST)
        CapturaLeituraSerial("55" + digitos(COOInicial, 6) + digitos(COOFinal, 6) + "#", Linhas);
    plat::Esperar(300);
}

void TVOZaECFSweda::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                     TVOZaECFTipoDocumentoSet Documentos)
{
    Q_UNUSED(Documentos);
    if (fsVersaoSweda == swdST)
        CapturaLeituraSerial("56" + ddmmyy(DataInicial) + ddmmyy(DataFinal) + "#", Linhas);
    plat::Esperar(300);
}

void TVOZaECFSweda::LeituraXSerial(QStringList& Linhas)
{
    // The list is emptied first, so versions without this reading return no lines, not old ones.
    Linhas.clear();
    if (fsVersaoSweda == swdST)
        CapturaLeituraSerial("13|", Linhas);
}

QStringList TVOZaECFSweda::LinhasDaLeitura(const QByteArray& Buffer)
{
    return ecfblocos::LinhasDaLeitura(Buffer);
}

void TVOZaECFSweda::CapturaLeituraSerial(const QByteArray& Comando, QStringList& Linhas)
{
    // The block reader decides what to send and when; the function given to it only passes each
    // command on to the printer. The log tells the first command apart from the "++" ones the
    // reader sends during the transfer.
    ecfblocos::LeituraEmBlocos(*this, Comando, Linhas, [this](const QByteArray& cmd, int lTimeOut) {
        fpComandoLOG = cmd == "++" ? QByteArray("CapturaLeituraSerial: ++") : QByteArray("CapturaLeituraSerial");
        // A time limit of zero or less means that the reader asks for none of its own, so
        // EnviaComando is called with its default.
        return lTimeOut > 0 ? EnviaComando(cmd, lTimeOut) : EnviaComando(cmd);
    });
}
