// The Daruma emulator's documents that EmuladorDarumaCupom.cpp (the MFD printer's receipts,
// reports, non-fiscal receipts, X and Z) leaves out: the legacy printers' receipt, reports and
// linked receipts line by line, X and Z; on the MFD printer a payment reversed, a non-fiscal item
// cancelled, the linked receipt's copies, the fiscal-memory and MFD serial readings; on every printer
// the Z's data kept for register 140, the drawer, the cheque's steps and the settings (rounding,
// summer time).
//
// The legacy receipt's rules: it opens only with no document open, no Z pending and the day not
// closed by its Z; an item's total (quantity × price, rounded when the printer is set to round, else
// truncated) goes to its rate's day total and to the gross sales at once, and leaves the rate's
// total (not the gross sales) when the item or the receipt is cancelled; the receipt closes only
// once paid in full (the change is kept); the last receipt can be cancelled until another document
// is issued. Its items live in memory only. Refusals carry the driver table's nearest code.
#include "EmuladorDaruma.h"

namespace ecfteste {

namespace {

constexpr char SEP = char(0xFF);
// Driver codes for the refusals (the driver's own table): a document being issued, none open,
// nothing to cancel, a syntax error, a Z already done today, a Z pending, the closing out of
// sequence, an unknown payment method.
constexpr int ErroDocumento = 10, ErroNaoAberto = 11, ErroNadaACancelar = 12, ErroSintaxe = 16, ErroZFeita = 22,
              ErroZPendente = 23, ErroSequencia = 39, ErroPagamento = 38;

// Quantity × price, to the cent: rounded (halves to even) or truncated.
plat::Decimal totalItem(const plat::Decimal& qtd, const plat::Decimal& preco, bool arredonda)
{
    return (qtd * preco).arredondado(2, arredonda ? plat::Decimal::Arredondamento::MeioParaPar
                                                  : plat::Decimal::Arredondamento::Truncar);
}

}  // namespace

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
    Q_UNUSED(observacao);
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
    registrarReducaoZ(e, quando);
    return RespostaDaruma();
}

void EmuladorDaruma::registrarReducaoZ(EstadoFiscalEmulado& e, const QDateTime& quando)
{
    const QDate hoje = e.agora().date();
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
    const QByteArray fsF("\x1C" "F", 2);
    auto ok = [](const PedidoDaruma&, E&) { return RespostaDaruma(); };

    // On every printer: the drawer, the cheque's steps (bank, city, date, payee, value, the back),
    // taken as they come.
    tratarComando(QByteArray("\x1B" "p000", 5), [this](const PedidoDaruma&, E&) {
        gavetaAberta = true;
        return RespostaDaruma();
    });
    for (const char* c : {"b", "c", "d", "f", "v", "t", "mE", "\xBE"})
        tratarComando(QByteArray("\x1B") + c, ok);

    // The settings, one character each ("X" leaves one as it is): 5 the rounding, 6 summer time.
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
    // A payment reversed into another method: the method to reverse (2), the one to apply (2), the
    // amount (12) and the observation.
    tratarComando(fsF + '\xE4', [](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(3);
        if (a.size() < 17)
            return RecusaDaruma(ErroSintaxe, 51);
        const plat::Decimal v = deDigitos(a.mid(4, 12), 2);
        e.formasPagamento[a.left(2).toInt()].total -= v;
        e.formasPagamento[a.mid(2, 2).toInt()].total += v;
        return RespostaDaruma();
    });
    tratarComando(fsF + '\xDD', [this](const PedidoDaruma&, E&) {
        return documento() == 2 ? RespostaDaruma() : RecusaDaruma(ErroNaoAberto, 83);
    });
    // The linked receipt's second copy and reprint.
    for (const char c : {'\xD8', '\xD9'})
        tratarComando(fsF + c, ok);

    // --- readings (the X and the Z are EmuladorDarumaCupom.cpp's) ---------------------------------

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
        return p.apos(2).endsWith('\n') ? RespostaDaruma() : RecusaDaruma(ErroSintaxe);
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
