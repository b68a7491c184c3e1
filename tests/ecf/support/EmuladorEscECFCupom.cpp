// The emulated ESC/ECF printer's documents: receipts and their payment phase, linked receipts and
// their reversal, managerial reports, non-fiscal receipts, cash movements, the paper cut, the X
// reading and the operator.
//
// Money travels as hundredths without separator, quantities and unit prices with the decimals their
// own parameter gives. What a document in progress needs beyond EstadoFiscalEmulado lives in its
// "EscECF." lines: the subtotal, the amount paid, the items' totals, the payments (code and value,
// for the linked receipts), the last receipt's COO and its linked receipts not yet reversed; so an
// emulator started again on the file goes on with the receipt.
#include "EmuladorEscECF.h"

namespace ecfteste {

namespace {

using D = plat::Decimal;

D deCentavos(const QByteArray& t)
{
    bool ok = false;
    const qlonglong v = t.trimmed().toLongLong(&ok);
    return ok ? D::deMantissa(v, 2) : D();
}

D comCasas(const QByteArray& valor, const QByteArray& casas)
{
    bool ok = false;
    const qlonglong v = valor.trimmed().toLongLong(&ok);
    return ok ? D::deMantissa(v, qBound(0, casas.toInt(), 3)) : D();
}

}  // namespace

void EmuladorEscECF::instalarCupom()
{
    auto valor = [this](const char* nome) { return D::deTexto(outro(QLatin1String(nome))); };
    auto guardar = [this](const char* nome, const D& v) { definirOutro(QLatin1String(nome), v.paraTexto()); };
    auto agora = [](const EstadoFiscalEmulado& e) {
        return e.agora().toString(QStringLiteral("ddMMyyyyHHmmss")).toLatin1();
    };
    // A new document: COO up, and the first one opens the day's movement.
    auto novoDocumento = [](EstadoFiscalEmulado& e) {
        ++e.COO;
        if (!e.diaMovimento.isValid())
            e.diaMovimento = e.agora().date();
    };
    auto cabecalho = [this, agora](const EstadoFiscalEmulado& e) {
        return QList<QByteArray>{QByteArray::number(e.COO), agora(e), dinheiro(e.vendaBruta), identidade.numSerie};
    };
    // Why a document cannot open now (CAT 0: it can).
    auto impedimento = [](const EstadoFiscalEmulado& e) -> std::pair<quint8, quint8> {
        switch (e.estado) {
        case estVenda:
        case estPagamento: return {5, 1};
        case estNaoFiscal: return {5, 2};
        case estRelatorio: return {5, 5};
        default: break;
        }
        if (e.estado == estRequerZ || e.zPendente(e.agora().date()))
            return {8, 1};
        return {0, 0};
    };
    auto limparDocumento = [this] {
        for (const char* n : {"SubTotal", "Pago", "Itens", "Pagamentos"})
            definirOutro(QLatin1String(n), QString());
        definirPagamento(false);
    };
    auto itens = [this] {
        const QString t = outro(QStringLiteral("Itens"));
        return t.isEmpty() ? QStringList() : t.split(QLatin1Char(';'));
    };

    // 1: the receipt opens.
    tratarComando(1, [=, this](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        if (const auto [cat, motivo] = impedimento(e); cat)
            return RecusaEscECF(cat, motivo);
        limparDocumento();
        novoDocumento(e);
        ++e.CCF;
        e.estado = estVenda;
        definirOutro(QStringLiteral("CupomAberto"), QString::number(e.COO));
        RespostaEscECF r;
        r.campos = cabecalho(e);
        return r;
    });
    // 2: an item (code, description, rate, unit, quantity, its decimals, unit price, its decimals,
    // "A" rounded or "T" truncated).
    tratarComando(2, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda || outro(QStringLiteral("Pagamento")) == QLatin1String("1"))
            return RecusaEscECF(5, 6);
        if (p.params.size() < 9)
            return RecusaEscECF(2, 2);
        const D qtd = comCasas(p.param(4), p.param(5));
        const D unitario = comCasas(p.param(6), p.param(7));
        const D total = (qtd * unitario)
                            .arredondado(2, p.param(8) == "A" ? D::Arredondamento::MeioParaCima
                                                              : D::Arredondamento::Truncar);
        QStringList lista = itens();
        lista << QString::fromLatin1(p.param(2)) + QLatin1Char('=') + total.paraTexto();
        definirOutro(QStringLiteral("Itens"), lista.join(QLatin1Char(';')));
        const QString aliquota = QString::fromLatin1(p.param(2));
        e.totais[aliquota] = e.totais.value(aliquota) + total;
        e.vendaBruta += total;
        const D subtotal = valor("SubTotal") + total;
        guardar("SubTotal", subtotal);
        RespostaEscECF r;
        r.campos = {QByteArray::number(lista.size()), dinheiro(total), dinheiro(subtotal)};
        return r;
    });
    // 27: a discount (0) or surcharge (1), as a percentage (0) or a value (1), on item n (0: the
    // last).
    tratarComando(27, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        QStringList lista = itens();
        const int n = p.param(3).toInt() == 0 ? int(lista.size()) : p.param(3).toInt();
        if (e.estado != estVenda || n < 1 || n > lista.size())
            return RecusaEscECF(2, 1);
        QString& item = lista[n - 1];
        const qsizetype igual = item.indexOf(QLatin1Char('='));
        const D total = D::deTexto(QStringView(item).mid(igual + 1));
        D ajuste = deCentavos(p.param(2));
        if (p.param(1) == "0")
            ajuste = (total * ajuste * D::deMantissa(1, 2)).arredondado(2);
        if (p.param(0) == "0") {
            ajuste = -ajuste;
            e.descontos -= ajuste;
        } else {
            e.acrescimos += ajuste;
        }
        item = item.left(igual + 1) + (total + ajuste).paraTexto();
        definirOutro(QStringLiteral("Itens"), lista.join(QLatin1Char(';')));
        const D subtotal = valor("SubTotal") + ajuste;
        guardar("SubTotal", subtotal);
        RespostaEscECF r;
        r.campos = {dinheiro(total + ajuste), dinheiro(subtotal)};
        return r;
    });
    // 29: a surcharge (1) or discount (0) on the subtotal; the payment phase begins.
    tratarComando(29, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda)
            return RecusaEscECF(5, 6);
        D ajuste = deCentavos(p.param(2));
        if (p.param(0) == "0") {
            e.descontos += ajuste;
            ajuste = -ajuste;
        } else {
            e.acrescimos += ajuste;
        }
        const D subtotal = valor("SubTotal") + ajuste;
        guardar("SubTotal", subtotal);
        definirPagamento(true);
        RespostaEscECF r;
        r.campos = {dinheiro(subtotal)};
        return r;
    });
    // 4: a payment (method, value, 1, observation, means); answers what is still to pay.
    tratarComando(4, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda && e.estado != estPagamento)
            return RecusaEscECF(5, 6);
        const int codigo = p.param(0).toInt();
        if (!e.formasPagamento.contains(codigo))
            return RecusaEscECF(2, 1);
        const D v = deCentavos(p.param(1));
        e.formasPagamento[codigo].total += v;
        e.estado = estPagamento;
        definirPagamento(true);
        const D pago = valor("Pago") + v;
        guardar("Pago", pago);
        QString pagamentos = outro(QStringLiteral("Pagamentos"));
        if (!pagamentos.isEmpty())
            pagamentos += QLatin1Char(';');
        definirOutro(QStringLiteral("Pagamentos"), pagamentos + QString::number(codigo) + QLatin1Char('=') + v.paraTexto());
        const D falta = valor("SubTotal") - pago;
        RespostaEscECF r;
        r.campos = {dinheiro(falta.sinal() > 0 ? falta : D())};
        return r;
    });
    // 5: the receipt closes once paid; the linked receipts it allows stay open to its payments.
    tratarComando(5, [=, this](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        if (e.estado != estPagamento || valor("Pago") < valor("SubTotal"))
            return RecusaEscECF(5, 11);
        e.estado = estLivre;
        definirPagamento(false);
        definirOutro(QStringLiteral("UltimoCupom"), outro(QStringLiteral("CupomAberto")));
        definirOutro(QStringLiteral("TotalUltimoCupom"), outro(QStringLiteral("SubTotal")));
        definirOutro(QStringLiteral("PagamentosUltimoCupom"), outro(QStringLiteral("Pagamentos")));
        definirOutro(QStringLiteral("CCDsPendentes"), QString());
        definirOutro(QStringLiteral("CupomAberto"), QString());
        limparDocumento();
        RespostaEscECF r;
        r.campos = cabecalho(e).mid(0, 3);
        return r;
    });
    // 31: the document open is cancelled.
    tratarComando(31, [=, this](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda && e.estado != estPagamento && e.estado != estNaoFiscal)
            return RecusaEscECF(2, 1);
        // The gross sales keep what was sold; the cancellation is a total of its own.
        e.cancelamentos += valor("SubTotal");
        e.estado = estLivre;
        limparDocumento();
        definirOutro(QStringLiteral("CupomAberto"), QString());
        novoDocumento(e);
        RespostaEscECF r;
        r.campos = cabecalho(e).mid(0, 3);
        return r;
    });
    // 7: the last receipt, by its COO, cancelled once its linked receipts are reversed.
    tratarComando(7, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (e.estado != estLivre || outro(QStringLiteral("UltimoCupom")).isEmpty() ||
            p.param(0).toInt() != outro(QStringLiteral("UltimoCupom")).toInt())
            return RecusaEscECF(2, 1);
        if (outro(QStringLiteral("CCDsPendentes")).toInt() > 0)
            return RecusaEscECF(5, 10);
        definirOutro(QStringLiteral("UltimoCupom"), QString());
        e.cancelamentos += valor("TotalUltimoCupom");
        novoDocumento(e);
        RespostaEscECF r;
        r.campos = cabecalho(e);
        return r;
    });
    // 8: a linked receipt (payment sequence, method, 1, 1, consumer) on the last receipt's payment.
    tratarComando(8, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        const QStringList pagamentos = outro(QStringLiteral("PagamentosUltimoCupom")).split(QLatin1Char(';'));
        const int seq = p.param(0).toInt();
        // The method by its number: "02" is the payment booked as 2.
        if (e.estado != estLivre || seq < 1 || seq > pagamentos.size() ||
            pagamentos.at(seq - 1).section(QLatin1Char('='), 0, 0).toInt() != p.param(1).toInt())
            return RecusaEscECF(7, 6);
        novoDocumento(e);
        ++e.GNF;
        e.estado = estRelatorio;
        definirOutro(QStringLiteral("CCDsPendentes"), QString::number(outro(QStringLiteral("CCDsPendentes")).toInt() + 1));
        definirOutro(QStringLiteral("Texto"), QString());
        RespostaEscECF r;
        r.campos = cabecalho(e) << QByteArray::number(seq) << "1" << "0";
        return r;
    });
    // 12: a managerial report opens.
    tratarComando(12, [=](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (const auto [cat, motivo] = impedimento(e); cat)
            return RecusaEscECF(cat, motivo);
        const int indice = p.param(0).toInt();
        if (!e.relatorios.contains(indice))
            return RecusaEscECF(2, 1);
        novoDocumento(e);
        ++e.relatorios[indice].contador;
        e.estado = estRelatorio;
        RespostaEscECF r;
        r.campos = cabecalho(e);
        return r;
    });
    // 9: text of the report or linked receipt open (kept, so a test reads what was printed).
    tratarComando(9, [this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (e.estado != estRelatorio)
            return RecusaEscECF(7, 14);
        definirOutro(QStringLiteral("Texto"), outro(QStringLiteral("Texto")) + QString::fromLatin1(p.param(0).toPercentEncoding()));
        return RespostaEscECF();
    });
    // 10: the report or linked receipt closes.
    tratarComando(10, [=](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        if (e.estado != estRelatorio)
            return RecusaEscECF(7, 14);
        e.estado = estLivre;
        RespostaEscECF r;
        r.campos = cabecalho(e).mid(0, 3);
        return r;
    });
    // 11: the paper cut (between the copies of a voucher too); no parameters.
    tratarComando(11, [](const PedidoEscECF& p, EstadoFiscalEmulado&) {
        return p.params.isEmpty() ? RespostaEscECF() : RecusaEscECF(2, 1);
    });
    // 13: the last linked receipt of a receipt is reversed; the reversal stays open as a report.
    tratarComando(13, [=, this](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        const int pendentes = outro(QStringLiteral("CCDsPendentes")).toInt();
        if (e.estado != estLivre || pendentes <= 0)
            return RecusaEscECF(7, 6);
        definirOutro(QStringLiteral("CCDsPendentes"), pendentes > 1 ? QString::number(pendentes - 1) : QString());
        novoDocumento(e);
        e.estado = estRelatorio;
        RespostaEscECF r;
        r.campos = cabecalho(e) << QByteArray::number(pendentes) << "1";
        return r;
    });
    // 20: the X reading printed (0) as a document of its own; down the line (1) it is not kept.
    tratarComando(20, [=](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (const auto [cat, motivo] = impedimento(e); cat)
            return RecusaEscECF(cat, motivo);
        if (p.param(0) != "0")
            return RecusaEscECF(2, 1);
        RespostaEscECF r;
        novoDocumento(e);
        ++e.GNF;
        r.campos = cabecalho(e);
        return r;
    });
    // 154: the operator (up to 20 characters) the next documents carry.
    tratarComando(154, [this](const PedidoEscECF& p, EstadoFiscalEmulado&) {
        if (p.param(0).size() > 20)
            return RecusaEscECF(2, 1);
        identidade.operador = p.param(0).trimmed();
        return RespostaEscECF();
    });
    // 16, 17, 18: a non-fiscal receipt, its items (totalizer, value) and its close.
    tratarComando(16, [=](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        if (const auto [cat, motivo] = impedimento(e); cat)
            return RecusaEscECF(cat, motivo);
        limparDocumento();
        novoDocumento(e);
        ++e.GNF;
        e.estado = estNaoFiscal;
        RespostaEscECF r;
        r.campos = cabecalho(e);
        return r;
    });
    tratarComando(17, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        const int codigo = p.param(0).toInt();
        if (e.estado != estNaoFiscal)
            return RecusaEscECF(6, 1);
        if (!e.naoFiscais.contains(codigo))
            return RecusaEscECF(2, 1);
        const D v = deCentavos(p.param(1));
        e.naoFiscais[codigo].total += v;
        ++e.naoFiscais[codigo].contador;
        QStringList lista = itens();
        lista << QString::number(codigo) + QLatin1Char('=') + v.paraTexto();
        definirOutro(QStringLiteral("Itens"), lista.join(QLatin1Char(';')));
        const D subtotal = valor("SubTotal") + v;
        guardar("SubTotal", subtotal);
        RespostaEscECF r;
        r.campos = {QByteArray::number(lista.size()), dinheiro(subtotal)};
        return r;
    });
    tratarComando(18, [=](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        if (e.estado != estNaoFiscal)
            return RecusaEscECF(6, 1);
        e.estado = estLivre;
        limparDocumento();
        RespostaEscECF r;
        r.campos = cabecalho(e).mid(0, 3);
        return r;
    });
    // 23: a supply (1) or a withdrawal (2) of cash, as a document of its own.
    tratarComando(23, [=](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (const auto [cat, motivo] = impedimento(e); cat)
            return RecusaEscECF(cat, motivo);
        if (p.param(0) != "1" && p.param(0) != "2")
            return RecusaEscECF(2, 1);
        novoDocumento(e);
        ++e.GNF;
        RespostaEscECF r;
        r.campos = cabecalho(e);
        return r;
    });
}

}  // namespace ecfteste
