// The Yanco driver's receipt, its state, clock, counters and totals, the amount paid kept in its
// state file, and the rate and payment tables of the printer's configuration block.
#include "VOZaECFYanco.h"

#include <VOZaECFArquivoIni.h>
#include <VOZaECFTabelas.h>

#include <TextoAnsi.h>

#include <QDate>
#include <QTime>

#include <memory>

using plat::Decimal;

namespace {

// Converted before any cut or fill, so that one character takes one byte of a fixed-width field.
QByteArray Ansi(const QString& t)
{
    return plat::TextoParaAnsi(t);
}

// Day, month and two-digit year, each two digits, as a date of this century.
QDate DataDDMMAA(const QByteArray& dd, const QByteArray& mm, const QByteArray& aa)
{
    // All three parts must be exactly two digits long. A date that does not exist, such as 31/02,
    // comes back invalid too, so callers need only test isValid().
    bool okD = false, okM = false, okA = false;
    const int d = dd.toInt(&okD), m = mm.toInt(&okM), a = aa.toInt(&okA);
    if (dd.size() != 2 || mm.size() != 2 || aa.size() != 2 || !okD || !okM || !okA)
        return {};
    return QDate(2000 + a, m, d);
}

}  // namespace

// --- state file --------------------------------------------------------------------------------------

void TVOZaECFYanco::GravaTotalPago(const Decimal& Valor)
{
    // The file is loaded first and the member changes last: if loading or writing throws,
    // fsTotalPago keeps the former amount.
    TVOZaECFArquivoIni ini(fsININame);
    ini.Carregar();
    ini.WriteDecimal(QStringLiteral("Variaveis"), QStringLiteral("TotalPago"), Valor);
    ini.Gravar();
    fsTotalPago = Valor;
}

// --- readings ------------------------------------------------------------------------------------------

QByteArray TVOZaECFYanco::Status()
{
    return EnviaComando("25");
}

Decimal TVOZaECFYanco::Centavos(const QByteArray& cmd)
{
    return yanco::DeCentavos(EnviaComando(cmd));
}

// Works from general to specific: the day's state first, then the open document over it, then the
// driver's own payment flag over both. Each call on an active driver sends a status command.
TVOZaECFEstado TVOZaECFYanco::GetEstado()
{
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const QByteArray s = Status();
    fpEstado = estDesconhecido;
    // A reply too short to hold the position reads as a blank, which matches no case and leaves
    // the state unknown.
    const char dia = s.size() >= 3 ? s.at(2) : ' ';
    if (dia == '3')
        fpEstado = estRequerX;
    else if (dia == '4')
        fpEstado = estBloqueada;
    else if (dia == '2')
        fpEstado = estLivre;
    // An open sale or payment replaces the day's state: day '2' alone is free, but with document
    // '2' the result is estVenda.
    const char doc = s.size() >= 11 ? s.at(10) : ' ';
    if (doc == '2')
        fpEstado = estVenda;
    else if (doc == '4')
        fpEstado = estPagamento;
    // The flag set by SubtotalizaCupom and EfetuaPagamento wins over the printer's answer, so a
    // flag left set would report payment for any receipt; FechaCupom and CancelaCupom clear it.
    if (fsEmPagamento)
        fpEstado = estPagamento;
    return fpEstado;
}

// Here '0' means open, while the paper flag below uses '1' for low. A short reply counts as
// closed.
bool TVOZaECFYanco::GetGavetaAberta()
{
    const QByteArray s = Status();
    return s.size() >= 7 && s.at(6) == '0';
}

bool TVOZaECFYanco::GetPoucoPapel()
{
    const QByteArray s = Status();
    return s.size() >= 9 && s.at(8) == '1';
}

QDateTime TVOZaECFYanco::GetDataMovimento()
{
    // The date stands as six digits without separators from position 44: "150324" is 15 March
    // 2024.
    const QByteArray s = Status();
    const QDate d = DataDDMMAA(s.mid(44, 2), s.mid(46, 2), s.mid(48, 2));
    if (!d.isValid())
        ErroRespostaInvalida(s.mid(44, 6));
    return QDateTime(d, QTime(0, 0));
}

QDateTime TVOZaECFYanco::GetDataHora()
{
    // The date is read again after the time: a pair read across midnight would put the new day's
    // first minutes on the old day. When it changed, the time is read once more with it.
    const auto lerData = [this] {
        const QByteArray r = EnviaComando("34071");
        const qsizetype barra = r.indexOf('/');
        // The date is found by its first slash, starting two characters before it, so text in
        // front does no harm: in "X 05/03/24" the slash is at 4 and the eight characters from 2
        // are taken.
        const QByteArray t = barra < 0 ? QByteArray() : r.mid(barra <= 2 ? 0 : barra - 2, 8);
        const QList<QByteArray> p = t.split('/');
        const QDate d = p.size() == 3 ? DataDDMMAA(p[0], p[1], p[2]) : QDate();
        if (!d.isValid())
            ErroRespostaInvalida(r);
        return d;
    };
    const auto lerHora = [this] {
        // Only the two digits after the colon are read as minutes, so a trailing mark such as the
        // 'V' that GetHorarioVerao looks for does not disturb the time. Seconds are set to zero.
        const QByteArray r = EnviaComando("34070");
        const qsizetype dp = r.indexOf(':');
        bool okH = false, okM = false;
        const int h = dp < 0 ? 0 : r.left(dp).trimmed().toInt(&okH);
        const int m = dp < 0 ? 0 : r.mid(dp + 1, 2).toInt(&okM);
        const QTime t(h, m, 0);
        if (!okH || !okM || !t.isValid())
            ErroRespostaInvalida(r);
        return t;
    };
    const QDate d = lerData();
    QTime t = lerHora();
    const QDate depois = lerData();
    if (depois != d)
        t = lerHora();
    // The second date goes with the last time read. If 23:59 is read on the 5th and the date then
    // shows the 6th, the time is read again and, say, 00:00 is returned with the 6th.
    return QDateTime(depois, t);
}

// Summer time is the last character of the same reply that GetDataHora takes the time from.
bool TVOZaECFYanco::GetHorarioVerao()
{
    const QByteArray r = EnviaComando("34070");
    return !r.isEmpty() && r.back() == 'V';
}

QString TVOZaECFYanco::GetNumCupom()
{
    return QString::fromLatin1(EnviaComando("34077"));
}

// Asked once and kept until Ativar clears it; an empty answer is not kept, so the next call asks
// again. GetNumVersao, GetNumCRO and GetNumCRZ work the same way.
QString TVOZaECFYanco::GetNumECF()
{
    if (fsNumECF.isEmpty())
        fsNumECF = QString::fromLatin1(EnviaComando("34076"));
    return fsNumECF;
}

QString TVOZaECFYanco::GetNumSerie()
{
    // Serial number and version share one reply: ten characters from position 7 here, the two
    // right after them in GetNumVersao.
    return QString::fromLatin1(EnviaComando("2D0").mid(7, 10));
}

QString TVOZaECFYanco::GetNumVersao()
{
    if (fsNumVersao.isEmpty())
        fsNumVersao = QString::fromLatin1(EnviaComando("2D0").mid(17, 2));
    return fsNumVersao;
}

QString TVOZaECFYanco::GetNumCRO()
{
    // The block is the same "2E" that holds the rates and payment names; this counter takes four
    // characters at 749 and the CRZ four at 754.
    if (fsNumCRO.isEmpty())
        fsNumCRO = QString::fromLatin1(EnviaComando("2E").mid(749, 4));
    return fsNumCRO;
}

QString TVOZaECFYanco::GetNumCRZ()
{
    if (fsNumCRZ.isEmpty())
        fsNumCRZ = QString::fromLatin1(EnviaComando("2E").mid(754, 4));
    return fsNumCRZ;
}

QString TVOZaECFYanco::GetCNPJ()
{
    // The first two characters left after trimming are not part of the number and are dropped; the
    // second trim removes blanks that followed them.
    return QString::fromLatin1(EnviaComando("34073").trimmed().mid(2).trimmed());
}

QString TVOZaECFYanco::GetIE()
{
    return QString::fromLatin1(EnviaComando("34074").trimmed().mid(2).trimmed());
}

Decimal TVOZaECFYanco::GetSubtotal()
{
    return Centavos("34072");
}

// Answered from the driver's own amount without a command; the constructor loads it and
// GravaTotalPago changes it.
Decimal TVOZaECFYanco::GetTotalPago()
{
    return fsTotalPago;
}

Decimal TVOZaECFYanco::GetGrandeTotal()
{
    return Centavos("34001");
}

Decimal TVOZaECFYanco::GetVendaBruta()
{
    return Centavos("34003");
}

// Two registers make up the total, so this sends two commands; if either fails, the exception
// leaves no partial sum.
Decimal TVOZaECFYanco::GetTotalAcrescimos()
{
    return Centavos("34004") + Centavos("34005");
}

Decimal TVOZaECFYanco::GetTotalDescontos()
{
    return Centavos("34006") + Centavos("34007");
}

Decimal TVOZaECFYanco::GetTotalCancelamentos()
{
    // Three characters come before the amount in this reply; left in, they would be read as part
    // of the number.
    return yanco::DeCentavos(EnviaComando("34008").mid(3));
}

Decimal TVOZaECFYanco::GetTotalSubstituicaoTributaria()
{
    return Centavos("34067");
}

Decimal TVOZaECFYanco::GetTotalIsencao()
{
    return Centavos("34068");
}

Decimal TVOZaECFYanco::GetTotalNaoTributado()
{
    return Centavos("34069");
}

bool TVOZaECFYanco::GetChequePronto()
{
    return false;
}

// --- tables ----------------------------------------------------------------------------------------------

void TVOZaECFYanco::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    const QByteArray bloco = EnviaComando("2E").left(80);
    for (int i = 1; i <= 13; ++i) {
        // Each rate takes four digits after one character that is skipped: rate 1 is at 1 to 4,
        // rate 2 at 6 to 9, rate 13 at 61 to 64.
        const QByteArray t = bloco.mid(5 * i - 4, 4);
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok || v <= 0)
            continue;
        auto a = std::make_unique<TVOZaECFAliquota>();
        // The index is the position in the printer's table, not in the list: with the second slot
        // empty, the third rate is still "03". A slot of "1800" gives the rate 18.00.
        a->Indice = QString::number(i).rightJustified(2, QLatin1Char('0'));
        a->Aliquota = Decimal(v).dividido(100, 2);
        fpAliquotas->Add(std::move(a));
    }
}

void TVOZaECFYanco::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    for (int k = 0; k < fpAliquotas->Count(); ++k)
        (*fpAliquotas)[k]->Total = Centavos("34" + QByteArray::number(54 + k).rightJustified(3, '0'));
}

// The argument is rewritten in place, so a null result with one of these letters is not a failed
// search. "T5" becomes "05", an index and not a rate. The letters are matched in capitals only.
TVOZaECFAliquota* TVOZaECFYanco::AchaICMSAliquota(QString& AliquotaICMS)
{
    const QString c = AliquotaICMS.left(1);
    if (c == QLatin1String("F")) {
        AliquotaICMS = QStringLiteral("14");
        return nullptr;
    }
    if (c == QLatin1String("I")) {
        AliquotaICMS = QStringLiteral("15");
        return nullptr;
    }
    if (c == QLatin1String("N")) {
        AliquotaICMS = QStringLiteral("16");
        return nullptr;
    }
    if (c == QLatin1String("T")) {
        AliquotaICMS = AliquotaICMS.mid(1, 2).rightJustified(2, QLatin1Char('0'));
        return nullptr;
    }
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TVOZaECFYanco::CarregaFormasPagamento()
{
    // The block is read before the base is called, so a failed read leaves the method before the
    // table is touched.
    const QByteArray bloco = EnviaComando("2E");
    TVOZaECFClass::CarregaFormasPagamento();
    const QByteArray nomes = bloco.mid(97);
    for (int j = 1; j <= 30; ++j) {
        // Names are 15 characters each: the first at 97 of the block, the second at 112. Empty
        // slots and "---" are skipped, but the index keeps counting them, because EfetuaPagamento
        // sends it to the printer as the code.
        const QByteArray nome = nomes.mid(15 * j - 15, 15).trimmed();
        if (nome.isEmpty() || nome == "---")
            continue;
        auto f = std::make_unique<TVOZaECFFormaPagamento>();
        f->Indice = QString::number(j).rightJustified(2, QLatin1Char('0'));
        f->Descricao = plat::AnsiParaTexto(nome);
        fpFormasPagamentos->Add(std::move(f));
    }
}

// --- the receipt ---------------------------------------------------------------------------------------

void TVOZaECFYanco::AbreCupom()
{
    // The item count and the sale flag change only after the command returns, so a refused opening
    // leaves them as they were.
    EnviaComando("130", 40);
    fsNumItem = 1;
    fsEmVenda = true;
}

void TVOZaECFYanco::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                              const Decimal& Qtd, const Decimal& ValorUnitario, const Decimal& ValorDescontoAcrescimo,
                              const QString&, const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                              int)
{
    // The quantity field has seven digits with three decimals, so 9999 goes out as "9999000".
    // Numero does not cut a longer number, which would push every later field out of place.
    if (Qtd > Decimal(9999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    if (!fsEmVenda)
        fsNumItem = 1;

    // The item number is printed in front of the description, three digits and a blank, which
    // leaves 26 of the 30 characters for the text.
    const QByteArray descricao =
        QByteArray::number(fsNumItem).rightJustified(3, '0') + ' ' + Ansi(Descricao).left(26);
    QByteArray cmd = "14";
    cmd += yanco::Texto(Ansi(Codigo), 13);
    cmd += yanco::Texto(descricao, 30);
    cmd += yanco::Numero(ValorUnitario, 3, 9);
    cmd += yanco::Numero(Qtd, 3, 7);
    cmd += yanco::Numero(ValorUnitario * Qtd, 3, 12);
    cmd += Ansi(AliquotaECF);
    cmd += '0';
    EnviaComando(cmd, 12);
    // Counted only after the printer took the item: a refused one throws above, and its number
    // goes to the next item.
    ++fsNumItem;
    fsEmVenda = true;

    // The discount or surcharge is a second command on the item just sold. The last digit tells
    // the kind: 0 and 2 are discount and surcharge by value, 1 and 3 by percentage. A 10% discount
    // sends twelve zeros, "1000" and "1".
    if (ValorDescontoAcrescimo.sinal() > 0) {
        const bool desconto = DescontoAcrescimo == QLatin1String("D");
        QByteArray d = "18";
        if (TipoDescontoAcrescimo == QLatin1String("%"))
            d += QByteArray(12, '0') + yanco::Numero(ValorDescontoAcrescimo, 2, 4) + (desconto ? "1" : "3");
        else
            d += yanco::Numero(ValorDescontoAcrescimo, 3, 12) + "0000" + (desconto ? "0" : "2");
        EnviaComando(d);
    }
}

void TVOZaECFYanco::SubtotalizaCupom(const Decimal& DescontoAcrescimo, const QByteArray&)
{
    // A second subtotal in the same receipt does nothing; otherwise it would apply the discount
    // again and reset the amount already paid.
    if (fsEmPagamento)
        return;
    // Numero drops the sign, so the last digit carries it: -5.00 goes out as "0000000005000",
    // "0000" and "0", and a surcharge ends in "2".
    if (!DescontoAcrescimo.ehZero())
        EnviaComando("1B" + yanco::Numero(DescontoAcrescimo, 3, 13) + "0000" +
                     (DescontoAcrescimo.sinal() < 0 ? "0" : "2"));
    fsEmPagamento = true;
    GravaTotalPago(Decimal());
}

void TVOZaECFYanco::EfetuaPagamento(const QString& CodFormaPagto, const Decimal& Valor, const QByteArray&, bool, int)
{
    // The amount is added only after the printer accepts the payment. Paying 20.00 and then 5.50
    // leaves 25.50 in the state file.
    EnviaComando("15" + Ansi(CodFormaPagto) + yanco::Numero(Valor, 3, 13), 10);
    fsEmPagamento = true;
    GravaTotalPago(fsTotalPago + Valor);
}

// Line feeds are removed from the message, which is then filled or cut to 168 characters. If the
// command throws, the flags and the amount paid stay, so the close can be tried again.
void TVOZaECFYanco::FechaCupom(const QByteArray& Observacao, int)
{
    QByteArray obs = Observacao;
    obs.replace('\n', QByteArray());
    EnviaComando("1600" + yanco::Texto(obs, 168), 40);
    fsEmVenda = false;
    fsEmPagamento = false;
    GravaTotalPago(Decimal());
    SerialPurge();
}

void TVOZaECFYanco::CancelaCupom(int)
{
    // The status is read first because the command depends on it: "1E" when the document position
    // holds '1', "1D" in any other case, a short reply included.
    const QByteArray s = Status();
    EnviaComando(s.size() >= 11 && s.at(10) == '1' ? "1E" : "1D", 40);
    // The cancelled receipt's payment phase ended with it; what the printer still shows decides
    // below. Kept, it would hold every later receipt in "payment" and skip its subtotal.
    fsEmPagamento = false;
    fsEmVenda = GetEstado() == estVenda;
    // A subtotal still above zero after the cancel puts the receipt back in payment, and the
    // amount paid is then kept instead of being reset.
    if (GetSubtotal().sinal() > 0)
        fsEmPagamento = true;
    if (!fsEmPagamento)
        GravaTotalPago(Decimal());
}

void TVOZaECFYanco::CancelaItemVendido(int NumItem)
{
    // The number is the one VendeItem printed before the description: item 7 goes out as "007".
    // The driver's own count does not go back, so later items keep their numbering.
    EnviaComando("35" + QByteArray::number(NumItem).rightJustified(3, '0') + QByteArray(20, ' '));
}
