// The emulated Epson printer's documents: the fiscal receipt, the non-fiscal receipt, the linked
// receipts and the managerial reports (EmuladorEpson.h). Installed after every other handler, so a
// handler here replaces a built-in one of the same code.
//
// The open document keeps its figures in the state file's "Epson.Cupom." lines (total, paid, the
// number of items and each item's value and rate, the consumer, the closing text and the PAF lines as
// they came, each parameter after a "|"), so a test reads back what the printer would have printed.
// An item's value goes into the day's totals at the receipt's closing; a cancelled receipt goes into
// the day's cancellations instead. The receipt last closed stays cancellable until the next receipt
// or the Z; its linked receipts ("Epson.CCDAbertos") must be reversed first (0A15).
#include "EmuladorEpson.h"

namespace ecfteste {

namespace {

using D = plat::Decimal;

QString chave(const char* nome)
{
    return QStringLiteral("Epson.") + QLatin1String(nome);
}

D valorOutros(const EstadoFiscalEmulado& e, const char* nome)
{
    return D::deTexto(e.outros.value(chave(nome)));
}

void definirValor(EstadoFiscalEmulado& e, const char* nome, const D& v)
{
    e.outros.insert(chave(nome), v.paraTexto());
}

// A quantity or price of `casas` decimals, as the printer takes them (digits only).
D comCasas(const QByteArray& t, int casas)
{
    bool ok = false;
    const qint64 n = t.trimmed().toLongLong(&ok);
    return ok ? D::deMantissa(n, casas) : D();
}

int inteiro(const QByteArray& t)
{
    return t.trimmed().toInt();
}

QString juntar(const QList<QByteArray>& params)
{
    QString r;
    for (const QByteArray& p : params)
        r += QLatin1Char('|') + QString::fromLatin1(p);
    return r;
}

RespostaEpson comDados(std::initializer_list<QByteArray> dados)
{
    RespostaEpson r;
    r.dados = dados;
    return r;
}

}  // namespace

void EmuladorEpson::instalarCupom()
{
    const auto documentoAberto = [this](int bits) { return documento() == bits; };
    const auto subtotal = [](const EstadoFiscalEmulado& e) { return valorOutros(e, "Cupom.Total"); };
    const auto somarAoTotal = [](EstadoFiscalEmulado& e, const D& v) {
        definirValor(e, "Cupom.Total", valorOutros(e, "Cupom.Total") + v);
    };
    const auto limparCupom = [](EstadoFiscalEmulado& e) {
        for (auto it = e.outros.begin(); it != e.outros.end();)
            it = it.key().startsWith(chave("Cupom.")) ? e.outros.erase(it) : std::next(it);
    };

    // --- the fiscal receipt ---

    // The consumer: at the opening (0001) or at the end (0002).
    tratarComando(QStringLiteral("0A20"), [](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        e.outros.insert(chave("Cupom.Consumidor"), juntar(p.params));
        return RespostaEpson();
    });
    tratarComando(QStringLiteral("0A01"), [this, limparCupom](const PedidoEpson&, EstadoFiscalEmulado& e) {
        if (e.estado != estLivre)
            return RecusaEpson(0x0101);
        if (e.zPendente(e.agora().date()))
            return RecusaEpson(0x0804);
        const QString consumidor = e.outros.value(chave("Cupom.Consumidor"));
        limparCupom(e);
        if (!consumidor.isEmpty())
            e.outros.insert(chave("Cupom.Consumidor"), consumidor);
        // a new receipt: the one before can no longer be cancelled
        e.outros.remove(chave("UltimoCupom"));
        novoDocumento(e);
        ++e.CCF;
        abrirDocumento(1);
        e.outros.insert(chave("UltimoDocumento"), QStringLiteral("1"));
        return RespostaEpson();
    });
    // An item: 0A02 on the older printers, 0A12 (its decimals and rounding given) on the FBIII.
    const auto vender = [this, somarAoTotal](const PedidoEpson& p, EstadoFiscalEmulado& e, bool fbiii) {
        if (e.estado != estVenda)
            return RecusaEpson(emPagamento() ? 0x0A02 : 0x0102);
        const int casasQtd = fbiii ? inteiro(p.param(6)) : identidade.casasQtd;
        const int casasPreco = fbiii ? inteiro(p.param(7)) : identidade.casasPreco;
        const bool arredonda = fbiii && p.param(8) == "S";
        const D qtd = comCasas(p.param(2), casasQtd);
        const D preco = comCasas(p.param(4), casasPreco);
        if (p.param(1).trimmed().isEmpty())
            return RecusaEpson(0x0A04);
        if (qtd.ehZero())
            return RecusaEpson(0x0A05);
        if (p.param(5).isEmpty())
            return RecusaEpson(0x0520);
        const D total = (qtd * preco).arredondado(2, arredonda ? D::Arredondamento::MeioParaCima : D::Arredondamento::Truncar);
        const int n = e.outros.value(chave("Cupom.Itens")).toInt() + 1;
        e.outros.insert(chave("Cupom.Itens"), QString::number(n));
        e.outros.insert(chave("Cupom.Item.") + QString::number(n),
                        total.paraTexto() + QLatin1Char(';') + QString::fromLatin1(p.param(5)) +
                            juntar(p.params));
        somarAoTotal(e, total);
        return comDados({QByteArray::number(n)});
    };
    tratarComando(QStringLiteral("0A02"),
                  [vender](const PedidoEpson& p, EstadoFiscalEmulado& e) { return vender(p, e, false); });
    tratarComando(QStringLiteral("0A12"),
                  [vender](const PedidoEpson& p, EstadoFiscalEmulado& e) { return vender(p, e, true); });
    // The open receipt's subtotal (P0), fiscal (0A03) or non-fiscal (0E03); no such document open: 0102.
    const auto subtotalDe = [documentoAberto, subtotal](int bits) {
        return [documentoAberto, subtotal, bits](const PedidoEpson&, EstadoFiscalEmulado& e) {
            if (!documentoAberto(bits))
                return RecusaEpson(0x0102);
            return comDados({EmuladorEpson::dinheiro(subtotal(e))});
        };
    };
    tratarComando(QStringLiteral("0A03"), subtotalDe(1));
    tratarComando(QStringLiteral("0E03"), subtotalDe(8));

    // An adjustment of an item (its number, 0 the last) or of the subtotal; a percentage in hundredths.
    const auto ajustar = [subtotal, somarAoTotal](EstadoFiscalEmulado& e, int item, bool percentual,
                                                        bool desconto, const QByteArray& valor) {
        if (e.estado != estVenda)
            return RecusaEpson(0x0A02);
        const int n = item > 0 ? item : e.outros.value(chave("Cupom.Itens")).toInt();
        const QString k = chave("Cupom.Item.") + QString::number(n);
        if (!e.outros.contains(k))
            return RecusaEpson(0x0907);
        const D base = D::deTexto(e.outros.value(k).section(QLatin1Char(';'), 0, 0));
        D v = EmuladorEpson::deDinheiro(valor);
        if (percentual)
            v = (base * v).dividido(D(10000), 2, D::Arredondamento::Truncar);
        if (v.ehZero())
            return RecusaEpson(0x0A20);
        if (desconto && v >= base)
            return RecusaEpson(0x0A0C);
        somarAoTotal(e, desconto ? -v : v);
        (desconto ? e.descontos : e.acrescimos) += v;
        return comDados({EmuladorEpson::dinheiro(subtotal(e))});
    };
    tratarComando(QStringLiteral("0A04"), [ajustar, subtotal, somarAoTotal](const PedidoEpson& p,
                                                                                  EstadoFiscalEmulado& e) {
        const quint16 x = p.extensao;
        if (x == 0x0006 || x == 0x0007) {
            if (e.estado != estVenda)
                return RecusaEpson(0x0A01);
            const D v = EmuladorEpson::deDinheiro(p.param(0));
            if (v.ehZero() || (x == 0x0006 && v >= subtotal(e)))
                return RecusaEpson(0x0A0C);
            somarAoTotal(e, x == 0x0006 ? -v : v);
            (x == 0x0006 ? e.descontos : e.acrescimos) += v;
            e.estado = estPagamento;
            e.outros.insert(chave("Pagamento"), QStringLiteral("1"));
            return comDados({EmuladorEpson::dinheiro(subtotal(e))});
        }
        if (x != 0x0000 && x != 0x0001 && x != 0x0004 && x != 0x0005)
            return RecusaEpson(0x0211);
        return ajustar(e, 0, x < 0x0004, x == 0x0000 || x == 0x0004, p.param(0));
    });
    tratarComando(QStringLiteral("0A07"), [ajustar](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        const quint16 x = p.extensao;
        if (x != 0x0000 && x != 0x0001 && x != 0x0010 && x != 0x0011)
            return RecusaEpson(0x0211);
        return ajustar(e, inteiro(p.param(0)), x < 0x0010, (x & 0x0001) == 0, p.param(1));
    });
    // A payment: the method's index, the value, two lines of observation. P0 what is left to pay, P1
    // the change.
    tratarComando(QStringLiteral("0A05"), [subtotal](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda && e.estado != estPagamento)
            return RecusaEpson(0x0102);
        const int forma = inteiro(p.param(0));
        if (!e.formasPagamento.contains(forma))
            return RecusaEpson(0x0908);
        const D v = EmuladorEpson::deDinheiro(p.param(1));
        if (v.ehZero())
            return RecusaEpson(0x0A0E);
        const D pago = valorOutros(e, "Cupom.Pago") + v;
        definirValor(e, "Cupom.Pago", pago);
        e.formasPagamento[forma].total += v;
        const int n = e.outros.value(chave("Cupom.Pagamentos")).toInt() + 1;
        e.outros.insert(chave("Cupom.Pagamentos"), QString::number(n));
        e.outros.insert(chave("Cupom.Pagamento.") + QString::number(n), QString::number(forma) + juntar(p.params));
        e.estado = estPagamento;
        e.outros.insert(chave("Pagamento"), QStringLiteral("1"));
        const D falta = subtotal(e) - pago;
        return comDados({EmuladorEpson::dinheiro(falta > D() ? falta : D()),
                         EmuladorEpson::dinheiro(falta < D() ? -falta : D())});
    });
    // The closing text, one line per parameter as it came, and the PAF lines.
    tratarComando(QStringLiteral("0A22"), [](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        if (e.estado == estLivre)
            return RecusaEpson(0x0102);
        if (p.params.size() > 8)
            return RecusaEpson(0x0203);
        e.outros.insert(chave("Cupom.Observacao"), juntar(p.params));
        return RespostaEpson();
    });
    tratarComando(QStringLiteral("0A23"), [](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        if (e.estado == estLivre)
            return RecusaEpson(0x0102);
        e.outros.insert(chave("Cupom.PAF"), juntar(p.params));
        return RespostaEpson();
    });
    // The closing: P0 the CCF, P1 the paid total, P2 the change.
    tratarComando(QStringLiteral("0A06"), [this, subtotal](const PedidoEpson&, EstadoFiscalEmulado& e) {
        if (e.estado != estPagamento)
            return RecusaEpson(e.estado == estVenda ? 0x0A08 : 0x0102);
        const D total = subtotal(e), pago = valorOutros(e, "Cupom.Pago");
        if (pago < total)
            return RecusaEpson(0x0A09);
        const int itens = e.outros.value(chave("Cupom.Itens")).toInt();
        for (int i = 1; i <= itens; ++i) {
            const QString item = e.outros.value(chave("Cupom.Item.") + QString::number(i));
            if (item.endsWith(QLatin1String(";cancelado")))
                continue;
            const D v = D::deTexto(item.section(QLatin1Char(';'), 0, 0));
            const QString aliquota = item.section(QLatin1Char(';'), 1).section(QLatin1Char('|'), 0, 0);
            e.totais[aliquota] += v;
            e.vendaBruta += v;
        }
        definirValor(e, "Troco", valorOutros(e, "Troco") + (pago - total));
        // the receipt can be cancelled until the next one; linked receipts come after its COO
        e.outros.insert(chave("UltimoCupom"), QString::number(e.COO));
        definirValor(e, "UltimoCupom.Total", total);
        definirContador("UltimoCCD", e.COO);
        abrirDocumento(0);
        return comDados({QByteArray::number(e.CCF), EmuladorEpson::dinheiro(pago), EmuladorEpson::dinheiro(pago - total)});
    });
    // Cancellations: 0008 the receipt (open, or the last one closed), 0004 an item, 0000 / 0001 an
    // item's discount or addition (not kept apart here: refused).
    tratarComando(QStringLiteral("0A18"), [this, subtotal, limparCupom](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        if (p.extensao == 0x0004) {
            if (e.estado != estVenda)
                return RecusaEpson(0x0A02);
            const QString k = chave("Cupom.Item.") + QString::fromLatin1(p.param(0).trimmed());
            if (!e.outros.contains(k) || e.outros.value(k).endsWith(QLatin1String(";cancelado")))
                return RecusaEpson(0x0A1D);
            const D v = D::deTexto(e.outros.value(k).section(QLatin1Char(';'), 0, 0));
            definirValor(e, "Cupom.Total", subtotal(e) - v);
            e.outros[k] += QStringLiteral(";cancelado");
            e.cancelamentos += v;
            return comDados({EmuladorEpson::dinheiro(subtotal(e)), EmuladorEpson::dinheiro(v)});
        }
        if (p.extensao != 0x0008)
            return RecusaEpson(0x0A1C);
        D cancelado;
        if (e.estado == estVenda || e.estado == estPagamento) {
            cancelado = subtotal(e);
            // what was paid goes back out of its methods
            const int pagamentos = e.outros.value(chave("Cupom.Pagamentos")).toInt();
            for (int i = 1; i <= pagamentos; ++i) {
                const QStringList pg = e.outros.value(chave("Cupom.Pagamento.") + QString::number(i)).split(QLatin1Char('|'));
                e.formasPagamento[pg.value(0).toInt()].total -= EmuladorEpson::deDinheiro(pg.value(2).toLatin1());
            }
            abrirDocumento(0);
        } else if (e.estado == estLivre && e.outros.contains(chave("UltimoCupom"))) {
            if (contador("CCDAbertos") > 0)
                return RecusaEpson(0x0A15);
            cancelado = valorOutros(e, "UltimoCupom.Total");
            e.outros.remove(chave("UltimoCupom"));
            novoDocumento(e);
        } else {
            return RecusaEpson(e.estado == estLivre ? 0x0A13 : 0x0102);
        }
        e.cancelamentos += cancelado;
        limparCupom(e);
        e.outros.insert(chave("UltimoDocumento"), QStringLiteral("23"));
        return comDados({"0", EmuladorEpson::dinheiro(cancelado)});
    });

    // --- non-fiscal receipts, reports and linked receipts ---

    // 0E01 opens a non-fiscal receipt; 0E01/0004 a managerial report (by its index).
    tratarComando(QStringLiteral("0E01"), [this, limparCupom](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        if (e.estado != estLivre)
            return RecusaEpson(0x0101);
        if (p.extensao == 0x0004) {
            const int indice = inteiro(p.param(0));
            if (!e.relatorios.contains(indice))
                return RecusaEpson(0x0E17);
            ++e.relatorios[indice].contador;
            contar("GRG");
            e.outros.insert(chave("UltimoDocumento"), QStringLiteral("29"));
            novoDocumento(e);
            limparCupom(e);
            abrirDocumento(2);
            return RespostaEpson();
        }
        novoDocumento(e);
        ++e.GNF;
        limparCupom(e);
        abrirDocumento(8);
        e.outros.insert(chave("UltimoDocumento"), QStringLiteral("24"));
        return RespostaEpson();
    });
    // A line of a report or linked receipt: no wider than the printer, and at most "Epson.LimiteLinhas"
    // lines a document (none when unset).
    tratarComando(QStringLiteral("0E02"), [this, documentoAberto](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        if (!documentoAberto(2) && !documentoAberto(3) && !documentoAberto(4))
            return RecusaEpson(0x0102);
        if (p.param(0).size() > identidade.colunas)
            return RecusaEpson(0x0210);
        const int n = e.outros.value(chave("Cupom.Linhas")).toInt() + 1;
        const int limite = e.outros.value(chave("LimiteLinhas")).toInt();
        if (limite > 0 && n > limite)
            return RecusaEpson(0x0E01);
        e.outros.insert(chave("Cupom.Linhas"), QString::number(n));
        e.outros.insert(chave("Cupom.Linha.") + QString::number(n), QString::fromLatin1(p.param(0)));
        return RespostaEpson();
    });
    tratarComando(QStringLiteral("0E15"), [this, documentoAberto, somarAoTotal](const PedidoEpson& p,
                                                                                EstadoFiscalEmulado& e) {
        if (!documentoAberto(8) || emPagamento())
            return RecusaEpson(0x0102);
        const int indice = inteiro(p.param(0));
        if (!e.naoFiscais.contains(indice))
            return RecusaEpson(0x0E15);
        const D v = EmuladorEpson::deDinheiro(p.param(1));
        if (v.ehZero())
            return RecusaEpson(0x0E04);
        e.naoFiscais[indice].total += v;
        ++e.naoFiscais[indice].contador;
        somarAoTotal(e, v);
        return RespostaEpson();
    });
    tratarComando(QStringLiteral("0E16"), [documentoAberto, subtotal, somarAoTotal](const PedidoEpson& p,
                                                                                          EstadoFiscalEmulado& e) {
        if (!documentoAberto(8))
            return RecusaEpson(0x0102);
        const D v = EmuladorEpson::deDinheiro(p.param(0));
        if (p.extensao != 0x0006 && p.extensao != 0x0007)
            return RecusaEpson(0x0211);
        somarAoTotal(e, p.extensao == 0x0006 ? -v : v);
        e.outros.insert(chave("Pagamento"), QStringLiteral("1"));
        return comDados({EmuladorEpson::dinheiro(subtotal(e))});
    });
    tratarComando(QStringLiteral("0E1A"), [documentoAberto, subtotal](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        if (!documentoAberto(8))
            return RecusaEpson(0x0102);
        const int forma = inteiro(p.param(0));
        if (!e.formasPagamento.contains(forma))
            return RecusaEpson(0x0E0B);
        const D v = EmuladorEpson::deDinheiro(p.param(1));
        const D pago = valorOutros(e, "Cupom.Pago") + v;
        definirValor(e, "Cupom.Pago", pago);
        e.formasPagamento[forma].total += v;
        e.outros.insert(chave("Pagamento"), QStringLiteral("1"));
        const D falta = subtotal(e) - pago;
        return comDados({EmuladorEpson::dinheiro(falta > D() ? falta : D()),
                         EmuladorEpson::dinheiro(falta < D() ? -falta : D())});
    });
    // The end of a non-fiscal receipt (paid in full), a report or a linked receipt.
    tratarComando(QStringLiteral("0E06"), [this, documentoAberto, subtotal](const PedidoEpson&, EstadoFiscalEmulado& e) {
        if (e.estado == estLivre || documentoAberto(1))
            return RecusaEpson(0x0102);
        if (documentoAberto(8) && valorOutros(e, "Cupom.Pago") < subtotal(e))
            return RecusaEpson(0x0A09);
        abrirDocumento(0);
        return RespostaEpson();
    });
    tratarComando(QStringLiteral("0E18"), [this, documentoAberto, limparCupom](const PedidoEpson& p,
                                                                               EstadoFiscalEmulado& e) {
        if (!documentoAberto(8))
            return RecusaEpson(0x0E0A);
        if (p.extensao != 0x0008)
            return RecusaEpson(0x0E13);
        const D cancelado = valorOutros(e, "Cupom.Total");
        definirValor(e, "CancelamentosOPNF", valorOutros(e, "CancelamentosOPNF") + cancelado);
        limparCupom(e);
        abrirDocumento(0);
        e.outros.insert(chave("UltimoDocumento"), QStringLiteral("25"));
        return comDados({"0", EmuladorEpson::dinheiro(cancelado)});
    });
    // A linked receipt of the last receipt (0000: the method, the value, the installments) and the
    // reversal of one by its COO (0001).
    tratarComando(QStringLiteral("0E30"), [this](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        if (e.estado != estLivre)
            return RecusaEpson(0x0101);
        if (p.extensao == 0x0001) {
            const int coo = inteiro(p.param(3));
            if (contador("CCDAbertos") == 0 || coo <= contador("UltimoCCD") || coo > e.COO)
                return RecusaEpson(0x0E0A);
            definirContador("CCDAbertos", contador("CCDAbertos") - 1);
            novoDocumento(e);
            abrirDocumento(4);
            e.outros.insert(chave("UltimoDocumento"), QStringLiteral("28"));
            return RespostaEpson();
        }
        if (!e.outros.contains(chave("UltimoCupom")))
            return RecusaEpson(0x0A13);
        if (!e.formasPagamento.contains(inteiro(p.param(0))))
            return RecusaEpson(0x0E0B);
        novoDocumento(e);
        contar("CDC");
        contar("CCDAbertos");
        abrirDocumento(3);
        e.outros.insert(chave("UltimoDocumento"), QStringLiteral("27"));
        return RespostaEpson();
    });

    // --- the drawer, the paper, the operator, a document left by an error ---

    tratarComando(QStringLiteral("0707"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        e.outros.insert(chave("GavetaAberta"), QStringLiteral("1"));
        return RespostaEpson();
    });
    tratarComando(QStringLiteral("0701"), [](const PedidoEpson&, EstadoFiscalEmulado&) { return RespostaEpson(); });
    tratarComando(QStringLiteral("0702"), [](const PedidoEpson&, EstadoFiscalEmulado&) { return RespostaEpson(); });
    tratarComando(QStringLiteral("0551"), [](const PedidoEpson&, EstadoFiscalEmulado& e) {
        return comDados({e.outros.value(chave("Operador")).toLatin1()});
    });
    tratarComando(QStringLiteral("0550"), [](const PedidoEpson& p, EstadoFiscalEmulado& e) {
        if (e.estado != estLivre)
            return RecusaEpson(0x0101);
        e.outros.insert(chave("Operador"), QString::fromLatin1(p.param(0)));
        return RespostaEpson();
    });
    tratarComando(QStringLiteral("0210"), [this, limparCupom](const PedidoEpson&, EstadoFiscalEmulado& e) {
        limparCupom(e);
        abrirDocumento(0);
        return RespostaEpson();
    });
}

}  // namespace ecfteste
