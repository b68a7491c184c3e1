// The Daruma emulator's document commands: the fiscal receipt (open, sell, adjust, cancel items,
// subtotal, pay, close, cancel), non-fiscal receipts and cash, managerial reports and linked
// receipts with their text blocks, the X and Z readings (the Z leaves its data in register 140),
// the serial readings, summer time and rounding, and the small commands that only need taking.
//
// The fiscal rules kept: a receipt opens only with no document open, no Z pending and the day not
// closed by its Z; an item's total (quantity × price, rounded when the sale asked it, else
// truncated) goes to its rate's day total and to the gross sales at once, and leaves the rate's
// total (not the gross sales) when the item or the receipt is cancelled; the receipt closes only once paid in full (the change is kept for register 7); the
// last receipt can be cancelled until another document is issued. Refusals carry the driver table's
// nearest code with the extended error that names the case (78 a receipt open, 82 none open, 88 a
// Z pending, 89 the day closed, 119 not in payment, 120 not paid in full, 122 nothing to cancel).
//
// Reply data (from position 10): open receipt COO (6) and CCF (6); sale the item (3), a blank, its
// net value (11); item cancel the item (3) and the value (11); subtotal the subtotal (12); payment
// the sign ("+" still to pay, "-" the change) and the amount (12); close COO (6) and the net total
// (12); receipt cancel COO (6), CCF (6) and the value cancelled (12).
#include "EmuladorDaruma.h"

namespace ecfteste {

namespace {

constexpr char SEP = char(0xFF);
// Driver codes for the refusals (the driver's own table): a document being issued, none open,
// nothing to cancel, a syntax error, a Z already done today, a Z pending, the closing out of
// sequence, an unknown non-fiscal voucher, an unknown payment method.
constexpr int ErroDocumento = 10, ErroNaoAberto = 11, ErroNadaACancelar = 12, ErroSintaxe = 16, ErroZFeita = 22,
              ErroZPendente = 23, ErroSequencia = 39, ErroCNF = 30, ErroPagamento = 38;

// The printer codes of the non-taxed totalizers.
QString totalizador(const QByteArray& codigo)
{
    static const char* const nomes[] = {"F1", "F2", "I1", "I2", "N1", "N2", "FS1", "FS2", "IS1", "IS2", "NS1", "NS2"};
    const int n = codigo.toInt();
    if (n >= 17 && n <= 28)
        return QLatin1String(nomes[n - 17]);
    return QString::fromLatin1(codigo).trimmed();
}

// Quantity × price, to the cent: rounded (halves to even) or truncated.
plat::Decimal totalItem(const plat::Decimal& qtd, const plat::Decimal& preco, bool arredonda)
{
    return (qtd * preco).arredondado(2, arredonda ? plat::Decimal::Arredondamento::MeioParaPar
                                                  : plat::Decimal::Arredondamento::Truncar);
}

}  // namespace

QList<QByteArray> EmuladorDaruma::impresso() const
{
    std::lock_guard trava(m_mutex);
    return m_impresso;
}

void EmuladorDaruma::imprimir(const QByteArray& texto)
{
    for (const QByteArray& l : QByteArray(texto).replace("\r\n", "\n").split('\n'))
        m_impresso << l;
}

std::optional<RespostaDaruma> EmuladorDaruma::podeAbrir(const EstadoFiscalEmulado& e) const
{
    const QDateTime agora = e.agora();
    if (documento() != 0)
        return RecusaDaruma(ErroDocumento, documento() == 1 ? 78 : documento() == 2 ? 79 : documento() == 3 ? 80 : 81);
    if (e.zPendente(agora.date()) || e.estado == estRequerZ)
        return RecusaDaruma(ErroZPendente, 88);
    if (e.diaUltimaZ.isValid() && e.diaUltimaZ == agora.date() && !e.diaMovimento.isValid())
        return RecusaDaruma(ErroZFeita, 89);
    return std::nullopt;
}

void EmuladorDaruma::abrirCupom(EstadoFiscalEmulado& e)
{
    novoDocumento(e);
    ++e.CCF;
    m_cupom = CupomDaruma();
    definirValor(QStringLiteral("COOUltimoCF"), QString::number(e.COO));
    definirValor(QStringLiteral("Cancelavel"), QStringLiteral("1"));
    definirValor(QStringLiteral("Subtotal"), QString());
    definirValor(QStringLiteral("Pago"), QString());
    definirValor(QStringLiteral("UltimoItem"), QString());
    abrirDocumento(1, 1);
}

RespostaDaruma EmuladorDaruma::vender(EstadoFiscalEmulado& e, const QString& aliquota, const plat::Decimal& qtd,
                                      const plat::Decimal& preco, bool arredonda)
{
    if (documento() != 1)
        return RecusaDaruma(ErroNaoAberto, 82);
    if (fase() != 1)
        return RecusaDaruma(ErroSequencia, 115);
    if (aliquota.isEmpty() || qtd.ehZero() || preco.ehZero())
        return RecusaDaruma(ErroSintaxe, 93);
    // A table of rates programmed takes only its own positions.
    if (!e.aliquotas.isEmpty() && aliquota.size() == 2 && aliquota.at(0).isDigit() && aliquota.toInt() <= 16 &&
        !e.aliquotas.contains(aliquota.toInt()))
        return RecusaDaruma(18, 90);
    ItemDaruma item{aliquota, totalItem(qtd, preco, arredonda), plat::Decimal()};
    m_cupom.itens << item;
    e.totais[aliquota] += item.total;
    e.vendaBruta += item.total;
    definirValor(QStringLiteral("UltimoItem"), QString::number(m_cupom.itens.size()));
    definirValorDecimal(QStringLiteral("Subtotal"), m_cupom.liquido());
    return DadosDaruma(digitos(m_cupom.itens.size(), 3) + ' ' + dinheiro(item.total, 11));
}

plat::Decimal EmuladorDaruma::CupomDaruma::liquido() const
{
    plat::Decimal t = ajuste;
    for (const ItemDaruma& i : itens)
        if (!i.cancelado)
            t += i.total + i.ajuste;
    return t;
}

RespostaDaruma EmuladorDaruma::pagar(EstadoFiscalEmulado& e, int forma, const plat::Decimal& valor)
{
    if (documento() != 1 || fase() < 2)
        return RecusaDaruma(ErroSequencia, 119);
    if (!e.formasPagamento.isEmpty() && !e.formasPagamento.contains(forma))
        return RecusaDaruma(ErroPagamento, 118);
    const plat::Decimal pago = valorDecimal(QStringLiteral("Pago")) + valor;
    definirValorDecimal(QStringLiteral("Pago"), pago);
    e.formasPagamento[forma].total += valor;
    const plat::Decimal saldo = m_cupom.liquido() - pago;
    abrirDocumento(1, saldo.sinal() > 0 ? 3 : 4);
    if (saldo.sinal() <= 0)
        definirValorDecimal(QStringLiteral("Troco"), -saldo);
    return DadosDaruma(QByteArray(saldo.sinal() < 0 ? "-" : "+") + dinheiro(saldo, 12));
}

RespostaDaruma EmuladorDaruma::fecharCupom(EstadoFiscalEmulado& e, const QByteArray& observacao)
{
    if (documento() != 1)
        return RecusaDaruma(ErroNaoAberto, 82);
    if (fase() != 4)
        return RecusaDaruma(ErroSequencia, 120);
    imprimir(observacao);
    abrirDocumento(0);
    return DadosDaruma(digitos(e.COO, 6) + dinheiro(m_cupom.liquido(), 12));
}

RespostaDaruma EmuladorDaruma::cancelarCupom(EstadoFiscalEmulado& e)
{
    if (documento() != 1 && valor(QStringLiteral("Cancelavel")) != QLatin1String("1"))
        return RecusaDaruma(ErroNadaACancelar, 122);
    if (documento() != 0 && documento() != 1)
        return RecusaDaruma(ErroDocumento, 145);
    const plat::Decimal valor = m_cupom.liquido();
    for (const ItemDaruma& i : m_cupom.itens)
        if (!i.cancelado)
            e.totais[i.aliquota] -= i.total + i.ajuste;
    e.cancelamentos += valor;
    m_cupom = CupomDaruma();
    // The cancel is a document of its own.
    novoDocumento(e);
    contar("CFC");
    definirValor(QStringLiteral("Cancelavel"), QString());
    abrirDocumento(0);
    return DadosDaruma(digitos(e.COO, 6) + digitos(e.CCF, 6) + dinheiro(valor, 12));
}

RespostaDaruma EmuladorDaruma::reducaoZ(EstadoFiscalEmulado& e, const QDateTime& quando)
{
    if (documento() == 1)
        return RecusaDaruma(ErroDocumento, 78);
    if (documento() != 0)
        return RecusaDaruma(ErroDocumento, 145);
    const QDate hoje = e.agora().date();
    if (e.diaUltimaZ.isValid() && e.diaUltimaZ == hoje && !e.diaMovimento.isValid())
        return RecusaDaruma(ErroZFeita, 89);
    const QDate dia = e.diaMovimento.isValid() ? e.diaMovimento : hoje;
    const plat::Decimal gtInicio = e.grandeTotal, gt = e.grandeTotal + e.vendaBruta;
    const QMap<QString, plat::Decimal> totais = e.totais;
    const plat::Decimal descontos = e.descontos, acrescimos = e.acrescimos, cancelamentos = e.cancelamentos;
    e.reducaoZ(hoje);
    e.grandeTotal = gt;
    definirValor(QStringLiteral("COOUltimaZ"), QString::number(e.COO));
    definirValor(QStringLiteral("UltimaZ"), (quando.isValid() ? quando : e.agora()).toString(Qt::ISODate));
    definirValor(QStringLiteral("Cancelavel"), QString());
    definirValor(QStringLiteral("Troco"), QString());
    if (e.estado == estRequerZ || e.estado == estRequerX)
        e.estado = estLivre;

    // Register 140: the last Z's data, every field at its position.
    LeiauteDaruma z(1165);
    z.em(2, dia.toString(QStringLiteral("ddMMyyyy")).toLatin1())
        .em(10, dinheiro(gt, 18))
        .em(28, dinheiro(gtInicio, 18))
        .em(46, dinheiro(descontos, 14))
        .em(74, dinheiro(cancelamentos, 14))
        .em(102, dinheiro(acrescimos, 14));
    for (int i = 1; i <= 16; ++i)
        z.em(130 + 14 * (i - 1), dinheiro(totais.value(digitos(i, 2)), 14));
    int k = 0;
    for (const char* t : {"F1", "F2", "I1", "I2", "N1", "N2", "FS1", "FS2", "IS1", "IS2", "NS1", "NS2"})
        z.em(354 + 14 * k++, dinheiro(totais.value(QLatin1String(t)), 14));
    for (int i = 1; i <= 20; ++i) {
        z.em(522 + 14 * (i - 1), dinheiro(e.naoFiscais.value(i).total, 14));
        z.em(1006 + 4 * (i - 1), digitos(e.naoFiscais.value(i).contador, 4));
        z.em(1086 + 4 * (i - 1), digitos(e.relatorios.value(i).contador, 4));
    }
    z.em(924, digitos(e.CRO, 4))
        .em(928, digitos(e.CRZ, 4))
        .em(936, digitos(e.COO, 6))
        .em(942, digitos(e.GNF, 6))
        .em(948, digitos(e.CCF, 6))
        .em(960, digitos(contador("GRG"), 6))
        .em(986, digitos(contador("CFC"), 4))
        .em(1002, digitos(contador("CDC"), 4));
    definirValor(QStringLiteral("DadosZ"), QString::fromLatin1(z.dados()));
    // The day's tables start again from nothing.
    for (auto& f : e.formasPagamento)
        f.total = plat::Decimal();
    for (auto& n : e.naoFiscais) {
        n.total = plat::Decimal();
        n.contador = 0;
    }
    return RespostaDaruma();
}

QByteArray EmuladorDaruma::textoLeitura(const char* titulo) const
{
    // A short reading as the printer sends it, with its print controls, which the driver strips.
    const EstadoFiscalEmulado& e = const_cast<EmuladorDaruma*>(this)->estado();
    return QByteArray("\x1B" "W1", 3) + titulo + QByteArray("\x1B" "W0", 3) + "\r\n" + "COO: " + digitos(e.COO, 6) +
           "\r\n" + QByteArray("\x1B" "E\x01", 3) + "GT: " + dinheiro(e.grandeTotal + e.vendaBruta, 18) +
           QByteArray("\x1B" "E\x00", 3) + "\r\n";
}

void EmuladorDaruma::instalarDocumentos()
{
    using E = EstadoFiscalEmulado;
    const QByteArray fsF("\x1C" "F", 2), fsC("\x1C" "C", 2);
    auto ok = [](const PedidoDaruma&, E&) { return RespostaDaruma(); };

    // The small commands that only need taking: on every printer the drawer, and on MFD printers the
    // pre-sale, the item rounding, the INMETRO legend, the operator, the application, the cut and
    // the cheque steps.
    tratarComando(QByteArray("\x1B" "p000", 5), [this](const PedidoDaruma&, E&) {
        gavetaAberta = true;
        return RespostaDaruma();
    });
    for (const char* c : {"b", "c", "d", "f", "v", "t", "mE", "\xBE"})
        tratarComando(QByteArray("\x1B") + c, ok);

    // Summer time (MFD) and the settings of every printer, one character each ("X" leaves one as it
    // is): 5 the rounding, 6 summer time.
    if (mfd())
        tratarComando(fsC + '\xC8', [this](const PedidoDaruma& p, E&) {
            definirValor(QStringLiteral("HorarioVerao"), p.apos(3) == "1" ? QStringLiteral("1") : QString());
            return RespostaDaruma();
        });
    tratarComando(QByteArray("\x1B\xE4", 2), [this](const PedidoDaruma& p, E&) {
        const QByteArray a = p.apos(2);
        if (a.size() != 40)
            return RecusaDaruma(ErroSintaxe);
        if (a.at(4) != 'X')
            definirValor(QStringLiteral("Arredonda"), a.at(4) == '1' ? QStringLiteral("1") : QString());
        if (a.at(5) != 'X')
            definirValor(QStringLiteral("HorarioVerao"), a.at(5) == '1' ? QStringLiteral("1") : QString());
        return RespostaDaruma();
    });
    if (!mfd()) {
        instalarDocumentosLegados();
        return;
    }
    for (const char c : {'\xE2', '\xDB', '\xD7', '\xD1', '\xD6'})
        tratarComando(fsC + c, ok);
    tratarComando(QByteArray("\x1CN\xCA", 3), ok);

    // --- the fiscal receipt --------------------------------------------------------------------

    tratarComando(fsF + '\xC8', [this](const PedidoDaruma& p, E& e) {
        if (const auto recusa = podeAbrir(e))
            return *recusa;
        abrirCupom(e);
        m_cupom.consumidor = p.campos(3);
        return DadosDaruma(digitos(e.COO, 6) + digitos(e.CCF, 6));
    });
    // Aliquot (2), quantity (7), price (8), discount (12), "00"/"18", code (14), unit (3), [the
    // rounding "A" or "T"], description ended by 0xFF.
    auto venda = [this](bool comArredondamento) {
        return [this, comArredondamento](const PedidoDaruma& p, E& e) {
            const QByteArray a = p.apos(3);
            if (a.size() < 48 + (comArredondamento ? 1 : 0) || !a.endsWith(SEP))
                return RecusaDaruma(ErroSintaxe, 51);
            const int casasQtd = identidade.decimais.left(1).toInt(), casasPreco = identidade.decimais.mid(1, 1).toInt();
            const plat::Decimal qtd = deDigitos(a.mid(2, 7), casasQtd), preco = deDigitos(a.mid(9, 8), casasPreco);
            const bool arredonda = comArredondamento ? a.at(48) == 'A' : valor(QStringLiteral("ArredondaItem")) == QLatin1String("1");
            return vender(e, totalizador(a.left(2)), qtd, preco, arredonda);
        };
    };
    tratarComando(fsF + '\xCF', venda(true));
    tratarComando(fsF + '\xC9', venda(false));
    tratarComando(fsC + '\xDB', [this](const PedidoDaruma& p, E&) {
        definirValor(QStringLiteral("ArredondaItem"), p.apos(3) == "A" ? QStringLiteral("1") : QString());
        return RespostaDaruma();
    });
    // An item's discount or surcharge: the item (3) and the field (12).
    tratarComando(fsF + '\xCA', [this](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(3);
        const int n = a.left(3).toInt();
        if (documento() != 1 || fase() != 1)
            return RecusaDaruma(ErroNaoAberto, 82);
        if (n < 1 || n > m_cupom.itens.size() || m_cupom.itens[n - 1].cancelado)
            return RecusaDaruma(15, 94);
        ItemDaruma& item = m_cupom.itens[n - 1];
        if (!item.ajuste.ehZero())
            return RecusaDaruma(24, 96);
        const char tipo = a.size() > 3 ? a.at(3) : ' ';
        plat::Decimal v;
        if (tipo == '0' || tipo == '2')
            v = (item.total * deDigitos(a.mid(4, 4), 2)).dividido(plat::Decimal(100), 2);
        else if (tipo == '1' || tipo == '3')
            v = deDigitos(a.mid(4, 11), 2);
        else
            return RecusaDaruma(ErroSintaxe, 51);
        const bool desconto = tipo == '0' || tipo == '1';
        if (desconto && v >= item.total)
            return RecusaDaruma(24, 100);
        item.ajuste = desconto ? -v : v;
        (desconto ? e.descontos : e.acrescimos) += v;
        e.totais[item.aliquota] += item.ajuste;
        definirValorDecimal(QStringLiteral("Subtotal"), m_cupom.liquido());
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xCB', [this](const PedidoDaruma& p, E& e) {
        const int n = p.apos(3).left(3).toInt();
        if (documento() != 1 || fase() != 1)
            return RecusaDaruma(ErroNaoAberto, 82);
        if (n < 1 || n > m_cupom.itens.size() || m_cupom.itens[n - 1].cancelado)
            return RecusaDaruma(15, 94);
        ItemDaruma& item = m_cupom.itens[n - 1];
        item.cancelado = true;
        const plat::Decimal v = item.total + item.ajuste;
        e.totais[item.aliquota] -= v;
        e.cancelamentos += v;
        definirValorDecimal(QStringLiteral("Subtotal"), m_cupom.liquido());
        return DadosDaruma(digitos(n, 3) + dinheiro(v, 11));
    });
    tratarComando(fsF + '\xCD', [this](const PedidoDaruma& p, E& e) {
        const int n = p.apos(3).left(3).toInt();
        if (n < 1 || n > m_cupom.itens.size() || m_cupom.itens[n - 1].ajuste.ehZero())
            return RecusaDaruma(15, 107);
        ItemDaruma& item = m_cupom.itens[n - 1];
        e.totais[item.aliquota] -= item.ajuste;
        item.ajuste = plat::Decimal();
        definirValorDecimal(QStringLiteral("Subtotal"), m_cupom.liquido());
        return RespostaDaruma();
    });
    // The kind ("1" discount, "3" surcharge) and the amount (12).
    tratarComando(fsF + '\xCE', [this](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(3);
        if (documento() != 1)
            return RecusaDaruma(ErroNaoAberto, 82);
        if (fase() != 1)
            return RecusaDaruma(ErroSequencia, 87);
        if (a.size() != 13 || (a.at(0) != '1' && a.at(0) != '3'))
            return RecusaDaruma(ErroSintaxe, 51);
        const plat::Decimal v = deDigitos(a.mid(1), 2);
        if (a.at(0) == '1' && v >= m_cupom.liquido() && !v.ehZero())
            return RecusaDaruma(24, 117);
        m_cupom.ajuste = a.at(0) == '1' ? -v : v;
        (a.at(0) == '1' ? e.descontos : e.acrescimos) += v;
        abrirDocumento(1, 2);
        definirValorDecimal(QStringLiteral("Subtotal"), m_cupom.liquido());
        return DadosDaruma(dinheiro(m_cupom.liquido(), 12));
    });
    tratarComando(fsF + '\xD0', [this](const PedidoDaruma&, E& e) {
        if (m_cupom.ajuste.ehZero())
            return RecusaDaruma(24, 113);
        (m_cupom.ajuste.sinal() < 0 ? e.descontos : e.acrescimos) -= m_cupom.ajuste.sinal() < 0 ? -m_cupom.ajuste : m_cupom.ajuste;
        m_cupom.ajuste = plat::Decimal();
        definirValorDecimal(QStringLiteral("Subtotal"), m_cupom.liquido());
        return RespostaDaruma();
    });
    // The payment method (2), the amount (12), the observation ended by 0xFF.
    tratarComando(fsF + '\xD1', [this](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(3);
        if (a.size() < 15 || !a.endsWith(SEP))
            return RecusaDaruma(ErroSintaxe, 51);
        return pagar(e, a.left(2).toInt(), deDigitos(a.mid(2, 12), 2));
    });
    tratarComando(fsF + '\xE4', [](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(3);
        if (a.size() < 17)
            return RecusaDaruma(ErroSintaxe, 51);
        const plat::Decimal v = deDigitos(a.mid(4, 12), 2);
        e.formasPagamento[a.left(2).toInt()].total -= v;
        e.formasPagamento[a.mid(2, 2).toInt()].total += v;
        return RespostaDaruma();
    });
    // The consumer given at the end.
    tratarComando(fsF + '\xF0', [this](const PedidoDaruma& p, E&) {
        m_cupom.consumidor = p.campos(3);
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xD2', [this](const PedidoDaruma& p, E& e) { return fecharCupom(e, p.apos(4)); });
    tratarComando(fsF + '\xD3', [this](const PedidoDaruma&, E& e) { return cancelarCupom(e); });

    // --- non-fiscal receipts, cash, reports and linked receipts ---------------------------------

    tratarComando(fsF + '\xDB', [this](const PedidoDaruma&, E& e) {
        if (const auto recusa = podeAbrir(e))
            return *recusa;
        novoDocumento(e);
        ++e.GNF;
        definirValor(QStringLiteral("Cancelavel"), QString());
        abrirDocumento(2);
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xDC', [this](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(3);
        if (documento() != 2)
            return RecusaDaruma(ErroNaoAberto, 83);
        const int i = a.left(2).toInt();
        if (!e.naoFiscais.isEmpty() && !e.naoFiscais.contains(i))
            return RecusaDaruma(ErroCNF, 130);
        e.naoFiscais[i].total += deDigitos(a.mid(2, 11), 2);
        ++e.naoFiscais[i].contador;
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xDD', [this](const PedidoDaruma&, E&) {
        return documento() == 2 ? RespostaDaruma() : RecusaDaruma(ErroNaoAberto, 83);
    });
    for (const char c : {'\xDF', '\xE1'})
        tratarComando(fsF + c, [this](const PedidoDaruma&, E&) {
            return documento() == 2 ? RespostaDaruma() : RecusaDaruma(ErroNaoAberto, 83);
        });
    tratarComando(fsF + '\xE2', [this](const PedidoDaruma& p, E&) {
        if (documento() != 2)
            return RecusaDaruma(ErroNaoAberto, 83);
        imprimir(p.apos(3));
        abrirDocumento(0);
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xE5', [this](const PedidoDaruma&, E&) {
        if (documento() != 2)
            return RecusaDaruma(ErroNaoAberto, 83);
        contar("GNFC");
        abrirDocumento(0);
        return RespostaDaruma();
    });
    // Withdrawal and supply: the amount (11) and the observation.
    for (const char c : {'\xE3', '\xEC'})
        tratarComando(fsF + c, [this](const PedidoDaruma&, E& e) {
            if (const auto recusa = podeAbrir(e))
                return *recusa;
            novoDocumento(e);
            ++e.GNF;
            definirValor(QStringLiteral("Cancelavel"), QString());
            return RespostaDaruma();
        });
    tratarComando(fsF + '\xE6', [this](const PedidoDaruma& p, E& e) {
        const int i = p.apos(3).toInt();
        if (const auto recusa = podeAbrir(e))
            return *recusa;
        if (!e.relatorios.isEmpty() && !e.relatorios.contains(i))
            return RecusaDaruma(ErroSintaxe, 129);
        novoDocumento(e);
        contar("GRG");
        ++e.relatorios[i].contador;
        definirValor(QStringLiteral("Cancelavel"), QString());
        abrirDocumento(4);
        return RespostaDaruma();
    });
    // A linked receipt: the payment (2), "01", the receipt's COO (6), the amount (12), the consumer.
    tratarComando(fsF + '\xD4', [this](const PedidoDaruma& p, E& e) {
        if (documento() != 0)
            return RecusaDaruma(ErroDocumento, 81);
        if (p.apos(3).size() < 22)
            return RecusaDaruma(ErroSintaxe, 51);
        novoDocumento(e);
        contar("CDC");
        abrirDocumento(3);
        return RespostaDaruma();
    });
    // A block of text, up to 619 characters, ended by 0xFF: into the report or the linked receipt.
    auto bloco = [this](int doc) {
        return [this, doc](const PedidoDaruma& p, E&) {
            const QByteArray a = p.apos(3);
            if (documento() != doc)
                return RecusaDaruma(ErroNaoAberto, doc == 4 ? 85 : 84);
            if (!a.endsWith(SEP) || a.size() > 620)
                return RecusaDaruma(ErroSintaxe, 51);
            imprimir(a.chopped(1));
            return RespostaDaruma();
        };
    };
    tratarComando(fsF + '\xE7', bloco(4));
    tratarComando(fsF + '\xD5', bloco(3));
    auto fechar = [this](int doc) {
        return [this, doc](const PedidoDaruma&, E&) {
            if (documento() != doc)
                return RecusaDaruma(ErroNaoAberto, doc == 4 ? 85 : 84);
            abrirDocumento(0);
            return RespostaDaruma();
        };
    };
    tratarComando(fsF + '\xE8', fechar(4));
    // FS F 0xD6 closes a linked receipt, and within a cancel's reversal it only takes the step.
    tratarComando(fsF + '\xD6', [this](const PedidoDaruma&, E&) {
        if (documento() == 3)
            abrirDocumento(0);
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xDA', [this](const PedidoDaruma&, E&) {
        contar("CCDC");
        return RespostaDaruma();
    });
    for (const char c : {'\xD8', '\xD9'})
        tratarComando(fsF + c, ok);

    // --- readings --------------------------------------------------------------------------------

    tratarComando(fsF + '\xEB', [this](const PedidoDaruma& p, E& e) {
        if (documento() != 0)
            return RecusaDaruma(ErroDocumento, 145);
        if (p.apos(3) == "1") {
            RespostaDaruma r = DadosDaruma(textoLeitura("LEITURA X"));
            r.forma = RespostaDaruma::Forma::Serial;
            return r;
        }
        novoDocumento(e);
        ++e.GNF;
        if (e.estado == estRequerX)
            e.estado = estLivre;
        definirValor(QStringLiteral("Cancelavel"), QString());
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xEA', [this](const PedidoDaruma& p, E& e) {
        const QDateTime quando = QDateTime::fromString(QString::fromLatin1(p.apos(3)), QStringLiteral("ddMMyyHHmmss"));
        return reducaoZ(e, quando.isValid() ? quando.addYears(100) : QDateTime());
    });
    tratarComando(fsF + '\xE9', [this](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(3);
        if (a.startsWith('0') || a.startsWith('1')) {
            RespostaDaruma r = DadosDaruma(textoLeitura("LEITURA DA MEMORIA FISCAL"));
            r.forma = RespostaDaruma::Forma::Serial;
            return r;
        }
        novoDocumento(e);
        ++e.GNF;
        return RespostaDaruma();
    });
    tratarComando(QByteArray("\x1CR\xC9" "024", 6), [this](const PedidoDaruma&, E&) {
        RespostaDaruma r = DadosDaruma(textoLeitura("ESPELHO MFD"));
        r.forma = RespostaDaruma::Forma::Serial;
        return r;
    });
}

// The legacy printers' documents: the receipt, the reports and linked receipts line by line, the
// X and the Z. The FS-2000's sale: aliquot (2), code (18), discount (10), price (10, thousandths),
// quantity (8, thousandths), unit (2), description; the FS-345's: aliquot (2), code (13, or 16 with
// "000" after it), discount (5), price (9 or 10 in thousandths; 9 in cents on the FS-315), the
// quantity as text (5 digits of whole units on the FS-315, 8 in thousandths with 0xDF, 6 with a
// decimal comma with 0xE1), unit (2), description. Payment methods are 2 digits on the FS-2000 and
// a letter on the FS-345.
void EmuladorDaruma::instalarDocumentosLegados()
{
    using E = EstadoFiscalEmulado;
    const bool fs2000 = m_modelo == Modelo::FS2000;
    auto esc = [](char c) { return QByteArray(1, '\x1B') + c; };
    auto ok = [](const PedidoDaruma&, E&) { return RespostaDaruma(); };
    // The legacy replies to the documents carry no data.
    auto semDados = [](RespostaDaruma r) {
        r.dados.clear();
        return r;
    };

    tratarComando(esc('\xC8'), [this](const PedidoDaruma&, E& e) {
        if (const auto recusa = podeAbrir(e))
            return *recusa;
        abrirCupom(e);
        return RespostaDaruma();
    });
    if (fs2000) {
        tratarComando(esc('\xCA'), [this, semDados](const PedidoDaruma& p, E& e) {
            const QByteArray a = p.apos(2);
            if (a.size() < 51 || !a.endsWith(SEP))
                return RecusaDaruma(ErroSintaxe);
            return semDados(vender(e, QString::fromLatin1(a.left(2)).trimmed(), deDigitos(a.mid(40, 8), 3),
                                   deDigitos(a.mid(30, 10), 3), false));
        });
    } else {
        // 0xD7 (FS-315), 0xDF (quantity in thousandths), 0xE1 (quantity with a comma).
        auto venda = [this, semDados](int codigo, int preco, int casasPreco, int qtd) {
            return [this, semDados, codigo, preco, casasPreco, qtd](const PedidoDaruma& p, E& e) {
                const QByteArray a = p.apos(2);
                if (a.size() < 2 + codigo + 5 + preco + qtd + 2)
                    return RecusaDaruma(ErroSintaxe);
                const QByteArray texto = a.mid(2 + codigo + 5 + preco, qtd);
                plat::Decimal q;
                if (qtd == 8)
                    q = deDigitos(texto, 3);
                else
                    q = plat::Decimal::deTexto(QString::fromLatin1(texto).replace(QLatin1Char(','), QLatin1Char('.')));
                return semDados(vender(e, QString::fromLatin1(a.left(2)).trimmed(), q,
                                       deDigitos(a.mid(2 + codigo + 5, preco), casasPreco),
                                       valor(QStringLiteral("Arredonda")) == QLatin1String("1")));
            };
        };
        tratarComando(esc('\xD7'), venda(16, 9, 2, 5));
        tratarComando(esc('\xDF'), venda(13, 10, 3, 8));
        tratarComando(esc('\xE1'), venda(16, 9, 3, 6));
    }
    tratarComando(esc(fs2000 ? '\xCC' : '\xCD'), [this](const PedidoDaruma& p, E& e) {
        const int n = p.apos(2).toInt();
        if (documento() != 1 || n < 1 || n > m_cupom.itens.size() || m_cupom.itens[n - 1].cancelado)
            return RecusaDaruma(15);
        ItemDaruma& item = m_cupom.itens[n - 1];
        item.cancelado = true;
        e.totais[item.aliquota] -= item.total;
        e.cancelamentos += item.total;
        definirValorDecimal(QStringLiteral("Subtotal"), m_cupom.liquido());
        return RespostaDaruma();
    });
    tratarComando(esc(fs2000 ? '\xCE' : '\xF1'), [this](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(2);
        if (documento() != 1)
            return RecusaDaruma(ErroNaoAberto);
        if (a.size() != 13 || fase() != 1)
            return RecusaDaruma(ErroSequencia);
        const plat::Decimal v = deDigitos(a.mid(1), 2);
        m_cupom.ajuste = a.at(0) == '1' ? -v : v;
        (a.at(0) == '1' ? e.descontos : e.acrescimos) += v;
        abrirDocumento(1, 2);
        definirValorDecimal(QStringLiteral("Subtotal"), m_cupom.liquido());
        return RespostaDaruma();
    });
    tratarComando(esc(fs2000 ? '\xCF' : '\xF2'), [this, semDados, fs2000](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(2);
        const int n = fs2000 ? 2 : 1;
        if (a.size() < n + 13 || !a.endsWith(SEP))
            return RecusaDaruma(ErroSintaxe);
        const int forma = fs2000 ? a.left(2).toInt() : a.at(0) - 'A' + 1;
        return semDados(pagar(e, forma, deDigitos(a.mid(n, 12), 2)));
    });
    tratarComando(esc(fs2000 ? '\xD1' : '\xF3'), [this, semDados](const PedidoDaruma& p, E& e) {
        return semDados(fecharCupom(e, p.apos(2)));
    });
    tratarComando(esc(fs2000 ? '\xD3' : '\xCE'), [this, semDados](const PedidoDaruma&, E& e) {
        if (documento() == 2) {
            contar("GNFC");
            abrirDocumento(0);
            return RespostaDaruma();
        }
        return semDados(cancelarCupom(e));
    });
    // The consumer before the close: ESC 0xD0 on the FS-2000, ESC 0xC9 on the FS-345.
    tratarComando(esc(fs2000 ? '\xD0' : '\xC9'), ok);
    tratarComando(QByteArray("\x1B\xDA" "O", 3), ok);

    // Reports and linked receipts, a line a command.
    tratarComando(esc(fs2000 ? '\xD6' : '\xD3'), [this](const PedidoDaruma&, E& e) {
        if (const auto recusa = podeAbrir(e))
            return *recusa;
        novoDocumento(e);
        contar("GRG");
        definirValor(QStringLiteral("Cancelavel"), QString());
        abrirDocumento(4);
        return RespostaDaruma();
    });
    tratarComando(esc(fs2000 ? '\xD5' : '\xDB'), [this](const PedidoDaruma&, E& e) {
        if (documento() != 0)
            return RecusaDaruma(ErroDocumento);
        novoDocumento(e);
        contar("CDC");
        abrirDocumento(3);
        return RespostaDaruma();
    });
    tratarComando(esc(fs2000 ? '\xD7' : '\xD5'), [this](const PedidoDaruma& p, E&) {
        if (documento() != 3 && documento() != 4)
            return RecusaDaruma(ErroNaoAberto);
        QByteArray linha = p.apos(2);
        if (!linha.endsWith('\n'))
            return RecusaDaruma(ErroSintaxe);
        linha.chop(1);
        m_impresso << linha;
        return RespostaDaruma();
    });
    tratarComando(esc(fs2000 ? '\xD8' : '\xD4'), [this](const PedidoDaruma&, E&) {
        if (documento() != 3 && documento() != 4)
            return RecusaDaruma(ErroNaoAberto);
        abrirDocumento(0);
        return RespostaDaruma();
    });
    tratarComando(esc('\xD9'), [this](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(2);
        if (a.size() < 27)
            return RecusaDaruma(ErroSintaxe);
        if (documento() == 0) {
            novoDocumento(e);
            ++e.GNF;
            abrirDocumento(2);
        }
        const int i = a.at(0) - 'A' + 1;
        e.naoFiscais[i].total += deDigitos(a.mid(14, 12), 2);
        ++e.naoFiscais[i].contador;
        return RespostaDaruma();
    });

    tratarComando(esc(fs2000 ? '\xFA' : '\xCF'), [this](const PedidoDaruma&, E& e) {
        if (documento() != 0)
            return RecusaDaruma(ErroDocumento);
        novoDocumento(e);
        ++e.GNF;
        if (e.estado == estRequerX)
            e.estado = estLivre;
        return RespostaDaruma();
    });
    tratarComando(esc(fs2000 ? '\xFC' : '\xD0'), [this](const PedidoDaruma&, E& e) {
        RespostaDaruma r = reducaoZ(e, QDateTime());
        definirValor(QStringLiteral("DadosZ"), QString());
        return r;
    });
}

}  // namespace ecfteste
