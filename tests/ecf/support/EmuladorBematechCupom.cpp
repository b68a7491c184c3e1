/*
 * Registers on an emulator the handlers that carry a receipt from opening through items, subtotal
 * adjustment and payment to its closing or cancellation, together with the ones that read totals
 * and run the Z reduction. Items and payments gather in the emulator's cupom(), while counters and
 * day totals live in the EstadoFiscalEmulado passed to each call. The phase in e.estado enforces
 * the order: opening sets estVenda, the subtotal step sets estPagamento, and closing or cancelling
 * returns to estLivre. Sales update the gross, discount and addition sums at once, but e.totais
 * receives a receipt only when it closes. The reduction stores a snapshot of those totals before
 * clearing the day, and the last-Z readings answer from it.
 */
#include "EmuladorBematechCupom.h"

#include "EmuladorBematech.h"

namespace ecfteste {

namespace {

using plat::Decimal;
using E = EmuladorBematech;

// Written by the reduction and read back by "X" and ">7". The values are plain decimal digits,
// packed into BCD only when a reading is answered.
const QString kDadosZ = QStringLiteral("Bematech.UltimaZ.Dados");
const QString kDadosZAntigos = QStringLiteral("Bematech.UltimaZ.DadosAntigos");

// A receipt being paid still counts as open, so neither another opening nor a reduction can cut in
// between the subtotal and the closing.
bool aberto(const EstadoFiscalEmulado& e)
{
    return e.estado == estVenda || e.estado == estPagamento;
}

// The day total a rate code of the sale goes to: "01" … "16", or the non-taxed "F1", "I1", "N1".
QString chaveAliquota(const QByteArray& codigo, const EstadoFiscalEmulado& e, bool& ok)
{
    // The non-taxed codes return before the number test, so they are accepted whatever the rate
    // table holds. A numbered rate must lie in 1 to 16 and, unless the table is empty, be present
    // in it. The string comes back even when ok is false, so callers that validate must test ok.
    ok = true;
    if (codigo == "FF" || codigo == "II" || codigo == "NN")
        return QString(QLatin1Char(codigo.at(0))) + QLatin1Char('1');
    bool numero = false;
    const int i = codigo.toInt(&numero);
    ok = numero && i >= 1 && i <= 16 && (e.aliquotas.isEmpty() || e.aliquotas.contains(i));
    return QString::fromLatin1(codigo);
}

// Line total in cents. For 0.500 x 0.150 = 0.075, rounding half to even gives 0.08 and truncation
// gives 0.07.
Decimal produto(const Decimal& qtd, const Decimal& preco, bool arredonda)
{
    return (qtd * preco).arredondado(2, arredonda ? Decimal::Arredondamento::MeioParaPar
                                                  : Decimal::Arredondamento::Truncar);
}

// A discount or addition field: four digits a percentage (two decimals) of the item, more a value
// in cents.
Decimal ajuste(const QByteArray& campo, const Decimal& bruto)
{
    // The field's length alone selects the meaning: "0550" on an item of 20.00 is 5.50 %, giving
    // 1.10, while "00000150" is 1.50 whatever the item costs.
    if (campo.size() == 4)
        return (bruto * E::valor(campo, 2)).dividido(Decimal(100), 2);
    return E::valor(campo, 2);
}

// Positions count from 1. The field overwrites as many digits as it has, so it must fit inside the
// buffer for the total length to stay fixed.
void poe(QByteArray& d, int posicao, const QByteArray& v)
{
    d.replace(posicao - 1, v.size(), v);
}

// Adds every totalizer, the non-taxed ones included, since the grand total takes them all.
Decimal somaTotais(const EstadoFiscalEmulado& e)
{
    Decimal s;
    for (const Decimal& v : e.totais)
        s += v;
    return s;
}

// The data a Z reduction leaves, in the detail memory's layout and in the old one. `gt` is the grand
// total after it.
QByteArray dadosZ(const EstadoFiscalEmulado& e, const Decimal& gt, const QDate& movimento)
{
    // Two digits pack into one byte, so 1242 digits make the 621-byte reply of "X". Positions not
    // filled below stay "0".
    QByteArray d(1242, '0');
    poe(d, 3, E::zn(e.CRO, 4));
    // This runs before the reduction changes the state, so the reduction's own CRZ and COO are
    // anticipated by adding 1.
    poe(d, 7, E::zn(e.CRZ + 1, 4));
    poe(d, 11, E::zn(e.COO + 1, 6));
    poe(d, 17, E::zn(e.GNF, 6));
    poe(d, 23, E::zn(e.CCF, 6));
    poe(d, 301, E::zn(gt, 2, 18));
    // zn(i, 2) yields "01" to "16", the keys the closing writes; a rate without sales reads as
    // zero. Rate 16 starts at 529 and ends at 542, right before the I1 field.
    for (int i = 1; i <= 16; ++i)
        poe(d, 319 + 14 * (i - 1), E::zn(e.totais.value(E::zn(i, 2)), 2, 14));
    poe(d, 543, E::zn(e.totais.value(QStringLiteral("I1")), 2, 14));
    poe(d, 557, E::zn(e.totais.value(QStringLiteral("N1")), 2, 14));
    poe(d, 571, E::zn(e.totais.value(QStringLiteral("F1")), 2, 14));
    poe(d, 627, E::zn(e.descontos, 2, 14));
    poe(d, 655, E::zn(e.acrescimos, 2, 14));
    poe(d, 683, E::zn(e.cancelamentos, 2, 14));
    // An invalid date formats to an empty string, which replaces nothing and leaves the six zeros
    // in place.
    poe(d, 1237, movimento.toString(QStringLiteral("ddMMyy")).toLatin1());
    return d;
}

QByteArray dadosZAntigos(const EstadoFiscalEmulado& e, const Decimal& gt, const QDate& movimento, int coo)
{
    // 616 digits pack into the 308 bytes of ">7". The COO comes from the caller because the
    // reduction passes the next number, while a reading with no Z stored passes 0.
    QByteArray d(616, '0');
    poe(d, 3, E::zn(gt, 2, 18));
    poe(d, 21, E::zn(e.cancelamentos, 2, 14));
    poe(d, 35, E::zn(e.descontos, 2, 14));
    for (int i = 1; i <= 16; ++i)
        poe(d, 113 + 14 * (i - 1), E::zn(e.totais.value(E::zn(i, 2)), 2, 14));
    poe(d, 337, E::zn(e.totais.value(QStringLiteral("I1")), 2, 14));
    poe(d, 351, E::zn(e.totais.value(QStringLiteral("N1")), 2, 14));
    poe(d, 365, E::zn(e.totais.value(QStringLiteral("F1")), 2, 14));
    poe(d, 569, E::zn(coo, 6));
    poe(d, 583, movimento.toString(QStringLiteral("ddMMyy")).toLatin1());
    poe(d, 589, E::zn(e.acrescimos, 2, 14));
    return d;
}

RespostaBematech dados(const QByteArray& d)
{
    RespostaBematech r;
    r.dados = d;
    return r;
}

}  // namespace

void InstalarCupomBematech(EmuladorBematech& emu)
{
    // The handlers outlive this function, so they hold this pointer and copies of the locals. The
    // emulator must therefore stay at the same address while they are registered.
    EmuladorBematech* p = &emu;
    const RespostaBematech fechado = E::naoExecutado(8);
    const RespostaBematech semAliquota = RecusaBematech(0, 0x10, 14);

    // A sale: the item enters the open receipt and the day's gross sales.
    auto vender = [p](EstadoFiscalEmulado& e, const QByteArray& aliquota, const Decimal& bruto,
                      const Decimal& desconto, const Decimal& acrescimo) {
        EmuladorBematech::Item item;
        item.aliquota = aliquota;
        item.bruto = bruto;
        item.desconto = desconto;
        item.acrescimo = acrescimo;
        p->cupom().itens << item;
        // The gross amount goes in undiminished; discount and addition are kept in their own sums,
        // so they must not be netted here as well.
        e.vendaBruta += bruto;
        e.descontos += desconto;
        e.acrescimos += acrescimo;
        return RespostaBematech();
    };
    auto arredonda = [](const EstadoFiscalEmulado& e) {
        // A state without this entry rounds; any stored value other than "1" truncates.
        return e.outros.value(QStringLiteral("Bematech.Arredonda"), QStringLiteral("1")) == QLatin1String("1");
    };

    emu.tratarComando(quint8(0), [p](const QByteArray& consumidor, EstadoFiscalEmulado& e) {
        // Both refusals come before any change, so a refused opening uses up no COO or CCF.
        if (aberto(e))
            return E::naoExecutado(7);
        if (e.zPendente(e.agora().date()))
            return E::naoExecutado(66);
        // Only the first receipt dates the day; later ones keep that date even when the clock has
        // passed midnight.
        if (!e.diaMovimento.isValid())
            e.diaMovimento = e.agora().date();
        ++e.COO;
        ++e.CCF;
        e.estado = estVenda;
        p->cupom() = {};
        p->cupom().consumidor = consumidor;
        return RespostaBematech();
    });

    emu.tratarComando(29, [p](const QByteArray&, EstadoFiscalEmulado& e) {
        // With no receipt open the answer is zero, not a refusal. Fourteen digits of cents fill
        // the 7 bytes.
        return dados(E::bcd(E::zn(aberto(e) ? p->cupom().total() : Decimal(), 2, 14), 7));
    }, 7);
    emu.tratarComando(30, [](const QByteArray&, EstadoFiscalEmulado& e) { return dados(E::bcd(E::zn(e.COO, 6), 3)); }, 3);

    // The rounding sale: code, rate, unit, quantity and price in thousandths, then the discount,
    // the addition and the description, each ended by NUL.
    emu.tratarComando(">I", [=](const QByteArray& c, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda)
            return fechado;
        // Three fields each ended by NUL split into at least four pieces, the last possibly empty,
        // hence the minimum of 4 below.
        const QList<QByteArray> resto = c.mid(33).split('\0');
        if (c.size() < 33 || resto.size() < 4)
            return E::parametrosInvalidos();
        bool ok = false;
        chaveAliquota(c.mid(14, 2), e, ok);
        if (!ok)
            return semAliquota;
        // Always rounds, whatever the stored rounding setting says, unlike the other sales.
        const Decimal bruto = produto(E::valor(c.mid(18, 7), 3), E::valor(c.mid(25, 8), 3), true);
        return vender(e, c.mid(14, 2), bruto, ajuste(resto[0], bruto), ajuste(resto[1], bruto));
    });

    // The sale with unit and addition: rate, price (thousandths, 9), quantity (7), discount and
    // addition (cents, 10), department, twenty zeros, unit, code and description.
    emu.tratarComando("?", [=](const QByteArray& c, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda)
            return fechado;
        // The fixed part is 2 + 9 + 7 + 10 + 10 + 2 + 20 + 2 = 62 bytes; code and description
        // follow it and are not examined.
        if (c.size() < 62 || c.mid(38, 2) != "01")
            return E::parametrosInvalidos();
        bool ok = false;
        chaveAliquota(c.left(2), e, ok);
        if (!ok)
            return semAliquota;
        const Decimal bruto = produto(E::valor(c.mid(11, 7), 3), E::valor(c.mid(2, 9), 3), arredonda(e));
        return vender(e, c.left(2), bruto, E::valor(c.mid(18, 10), 2), E::valor(c.mid(28, 10), 2));
    });

    // The old sale: code (13), description (29), rate, then quantity (4 whole or 7 in thousandths),
    // price (8: cents, or thousandths under "8") and discount (4: a percentage, 8: cents).
    for (const char codigo : {char(9), '8'}) {
        const int casasPreco = codigo == '8' ? 3 : 2;
        emu.tratarComando(quint8(codigo), [=](const QByteArray& c, EstadoFiscalEmulado& e) {
            if (e.estado != estVenda)
                return fechado;
            // Code, description and rate take 13 + 29 + 2 = 44 bytes. What remains is 4 or 7 of
            // quantity, 8 of price and 4 or 8 of discount, so the four possible lengths 16, 19, 20
            // and 23 each identify one combination.
            const QByteArray campos = c.mid(44);
            const int resto = int(campos.size());
            if (resto != 16 && resto != 19 && resto != 20 && resto != 23)
                return E::parametrosInvalidos();
            bool ok = false;
            chaveAliquota(c.mid(42, 2), e, ok);
            if (!ok)
                return semAliquota;
            const int q = (resto == 16 || resto == 20) ? 4 : 7;
            const Decimal qtd = E::valor(campos.left(q), q == 4 ? 0 : 3);
            const Decimal bruto = produto(qtd, E::valor(campos.mid(q, 8), casasPreco), arredonda(e));
            return vender(e, c.mid(42, 2), bruto, ajuste(campos.mid(q + 8), bruto), Decimal());
        });
    }

    emu.tratarComando(" ", [p](const QByteArray& c, EstadoFiscalEmulado& e) {
        // After a subtotal the receipt is in payment, so a repeated subtotal gets its own code,
        // distinct from having no receipt at all.
        if (e.estado != estVenda)
            return p->cupom().subtotalizado ? E::naoExecutado(169) : E::naoExecutado(8);
        if (p->cupom().itens.isEmpty())
            return E::naoExecutado(17);
        if (c.size() != 15 || (c.at(0) != 'a' && c.at(0) != 'd'))
            return E::parametrosInvalidos();
        const Decimal v = E::valor(c.mid(1), 2);
        // The receipt keeps a signed adjustment, negative for a discount, while the day's sums
        // take the magnitude.
        p->cupom().ajusteSubtotal = c.at(0) == 'd' ? -v : v;
        (c.at(0) == 'd' ? e.descontos : e.acrescimos) += v;
        p->cupom().subtotalizado = true;
        // From here sales are refused, because they require estVenda.
        e.estado = estPagamento;
        return RespostaBematech();
    });

    emu.tratarComando("H", [p](const QByteArray& c, EstadoFiscalEmulado& e) {
        if (e.estado != estPagamento)
            return E::naoExecutado(23);
        if (c.size() < 16)
            return E::parametrosInvalidos();
        const int indice = c.left(2).toInt();
        // An empty payment table accepts any index.
        if (!e.formasPagamento.isEmpty() && !e.formasPagamento.contains(indice))
            return E::naoExecutado(20);
        const Decimal v = E::valor(c.mid(2, 14), 2);
        p->cupom().pago += v;
        // The test keeps operator[] from creating an entry for an index accepted only because the
        // table is empty.
        if (e.formasPagamento.contains(indice))
            e.formasPagamento[indice].total += v;
        return RespostaBematech();
    });

    // The closing: the day's rates take the receipt's items, the subtotal's adjustment spread over
    // them in proportion (the last rate takes the odd cent).
    emu.tratarComando("\"", [p](const QByteArray&, EstadoFiscalEmulado& e) {
        EmuladorBematech::Cupom& cupom = p->cupom();
        if (e.estado != estPagamento)
            return E::naoExecutado(23);
        // Several payments may add up to the total, and paying more than it is accepted.
        if (cupom.pago < cupom.total())
            return E::naoExecutado(38);
        QMap<QByteArray, Decimal> liquido;
        Decimal soma;
        for (const EmuladorBematech::Item& i : cupom.itens) {
            // Grouping by rate first means each rate gets one share of the adjustment; cancelled
            // items contribute zero.
            liquido[i.aliquota] += i.liquido();
            soma += i.liquido();
        }
        Decimal repartido;
        int n = 0;
        for (auto it = liquido.begin(); it != liquido.end(); ++it) {
            // An addition of 1.00 over three rates of 10.00 each gives 0.33, 0.33 and then 1.00 -
            // 0.66 = 0.34, so the shares sum exactly to the adjustment. A single rate takes all of
            // it without dividing. The last rate is the highest code, as the map is sorted.
            Decimal parte = ++n == liquido.size() ? cupom.ajusteSubtotal - repartido
                                                  : (cupom.ajusteSubtotal * it.value()).dividido(soma, 2);
            repartido += parte;
            bool ok = false;
            const QString chave = chaveAliquota(it.key(), e, ok);
            e.totais[chave] += it.value() + parte;
            cupom.porAliquota[it.key()] = it.value() + parte;
        }
        // The copy must follow the loop, which fills porAliquota, and precede the clearing of the
        // open receipt.
        p->ultimoCupom() = cupom;
        cupom = {};
        e.estado = estLivre;
        return RespostaBematech();
    });

    emu.tratarComando(14, [p](const QByteArray&, EstadoFiscalEmulado& e) {
        if (!aberto(e))
            return E::naoExecutado(26);
        if (!p->mfd() && p->cupom().itens.isEmpty())
            return RecusaBematech(0, 0x04, 25);
        // e.totais needs no reversal here, since an open receipt has not been posted to it yet.
        for (const EmuladorBematech::Item& i : p->cupom().itens)
            e.cancelamentos += i.liquido();
        p->cupom() = {};
        e.estado = estLivre;
        return RespostaBematech();
    });

    // The partial totalizers: the day's rates in packed BCD from byte 1, the non-taxed ones after.
    auto parciais = [](int bytes) {
        return [bytes](const QByteArray&, EstadoFiscalEmulado& e) {
            QByteArray r(bytes, '\0');
            // Offsets count from 0 here, unlike those of poe(). Sixteen rates of 7 bytes end at
            // 112, where the non-taxed ones begin; the rest of the reply stays zero.
            for (int i = 1; i <= 16; ++i)
                r.replace(7 * (i - 1), 7, E::bcd(E::zn(e.totais.value(E::zn(i, 2)), 2, 14), 7));
            r.replace(112, 7, E::bcd(E::zn(e.totais.value(QStringLiteral("I1")), 2, 14), 7));
            r.replace(119, 7, E::bcd(E::zn(e.totais.value(QStringLiteral("N1")), 2, 14), 7));
            r.replace(126, 7, E::bcd(E::zn(e.totais.value(QStringLiteral("F1")), 2, 14), 7));
            return dados(r);
        };
    };
    emu.tratarComando("W", parciais(436), 436);
    emu.tratarComando(27, parciais(219), 219);

    emu.tratarComando(5, [](const QByteArray& c, EstadoFiscalEmulado& e) {
        if (aberto(e))
            return E::naoExecutado(7);
        if (!c.isEmpty() && c.size() != 12)
            return E::parametrosInvalidos();
        // Read once, so the movement date, the reduction and the stored time all agree.
        const QDateTime agora = e.agora();
        const QDate movimento = e.diaMovimento.isValid() ? e.diaMovimento : agora.date();
        // The grand total and both snapshots must be taken before reducaoZ(), while e.totais still
        // holds the day. With 1000.00 accumulated and 50.00 in the day, the snapshots carry
        // 1050.00.
        const Decimal gt = e.grandeTotal + somaTotais(e);
        e.outros[kDadosZ] = QString::fromLatin1(dadosZ(e, gt, movimento));
        e.outros[kDadosZAntigos] = QString::fromLatin1(dadosZAntigos(e, gt, movimento, e.COO + 1));
        // the day's totals go into the grand total here
        e.reducaoZ(agora.date());
        // Read after the reduction, so it is the counter as the reduction left it.
        e.outros[QStringLiteral("Bematech.UltimaZ.COO")] = QString::number(e.COO);
        e.outros[QStringLiteral("Bematech.UltimaZ.DataHora")] = agora.toString(Qt::ISODate);
        return RespostaBematech();
    });

    // The last Z's data; before any, a reduction with nothing in it at the present grand total.
    emu.tratarComando("X", [](const QByteArray&, EstadoFiscalEmulado& e) {
        const QString d = e.outros.value(kDadosZ);
        return dados(E::bcd(d.isEmpty() ? dadosZ(e, e.grandeTotal, QDate()) : d.toLatin1(), 621));
    }, 621);
    emu.tratarComando(">7", [](const QByteArray&, EstadoFiscalEmulado& e) {
        const QString d = e.outros.value(kDadosZAntigos);
        return dados(E::bcd(d.isEmpty() ? dadosZAntigos(e, e.grandeTotal, QDate(), 0) : d.toLatin1(), 308));
    }, 308);
}

}  // namespace ecfteste
