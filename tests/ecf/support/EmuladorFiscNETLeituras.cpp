// The emulated FiscNET printer's readings sent over the line and handed out by "LeImpressao", the
// fixed-position summary of its last Z in both layouts, and its non-fiscal receipts (withdrawals,
// supplies) with the day's totals by payment method.
#include "EmuladorFiscNET.h"

namespace ecfteste {

namespace {

using D = plat::Decimal;

constexpr char ESC = '\x1B';

// The prefix must stay the same as the one the "EmiteReducaoZ" handler clears and refills and the
// one resumoZ reads; chaveZ("COO") gives "FiscNET.UltimaZ.COO".
QString chaveZ(const char* nome)
{
    return QStringLiteral("FiscNET.UltimaZ.") + QLatin1String(nome);
}

// An amount in hundredths, zero-filled to `tamanho` digits.
QByteArray centesimos(const D& v, int tamanho)
{
    // Rounding to whole hundredths leaves digits alone for the fixed slot: 12.34 with `tamanho` 14
    // becomes "00000000001234". The padding never shortens, so the amount has to fit `tamanho` or
    // it would run into the next field.
    const D c = (v * D(100)).arredondado(0);
    return c.paraTexto().toLatin1().rightJustified(tamanho, '0');
}

// Puts `valor` at characters `de` (from 1) on of the summary.
void por(QByteArray& t, int de, const QByteArray& valor)
{
    // Replaces as many characters as it writes, so the summary keeps its length while the field
    // ends inside it; `de` 3 starts at index 2.
    t.replace(de - 1, valor.size(), valor);
}

D numeroFiscNET(const QByteArray& t, bool* ok)
{
    // The wire's decimal comma becomes a point before parsing, "1234,56" being read as 1234.56;
    // callers must look at `ok` before using the result.
    QByteArray n = t;
    n.replace(',', '.');
    return D::deTexto(QString::fromLatin1(n), ok);
}

RespostaFiscNET valor(const char* nome, const QByteArray& v, ValorFiscNET::Forma forma)
{
    // The reply keeps its default code 0, so this is always a success carrying one value.
    RespostaFiscNET r;
    r.valores << ValorFiscNET{nome, v, forma};
    return r;
}

}  // namespace

void EmuladorFiscNET::definirLeitura(int tamanhoBloco, const QByteArray& texto)
{
    std::lock_guard trava(m_mutex);
    // At least one character a block: a size of zero would make "LeImpressao" answer an empty
    // block at once, which is its sign for the end of the text.
    m_tamanhoBloco = qMax(1, tamanhoBloco);
    // An empty `texto` brings back the text that leituraPropria makes.
    m_leituraDada = texto;
}

void EmuladorFiscNET::definirResumoZLongo(bool longo)
{
    std::lock_guard trava(m_mutex);
    m_resumoZLongo = longo;
}

QByteArray EmuladorFiscNET::leituraPropria(const PedidoFiscNET& p) const
{
    // The cast is there only to reach estado() from a const method; the state is read, not
    // changed.
    const EstadoFiscalEmulado& e = const_cast<EmuladorFiscNET*>(this)->estado();
    const QByteArray regua(48, '-');
    // Each code starts from a QByteArray because ESC + "W1" would be pointer arithmetic on the
    // literal, not a concatenation.
    const QByteArray largo = QByteArray(1, ESC) + "W1", estreito = QByteArray(1, ESC) + "W0";
    const QByteArray negrito = QByteArray(1, ESC) + "E1", normal = QByteArray(1, ESC) + "E0";
    QByteArray t;
    if (p.nome == "EmiteLeituraX") {
        t = largo + "LEITURA X" + estreito + '\n' + regua + '\n';
        t += "NUMERO DE SERIE: " + identidade.numSerie + "  MODELO: " + identidade.modelo + '\n';
        t += negrito + "VENDA BRUTA DIARIA:" + normal + ' ' + dinheiro(e.vendaBruta) + '\n';
        // Bold here uses the short pair ESC "E" and ESC "F", where the line above uses "E1" and
        // "E0", so one reading gives its receiver both forms to strip.
        t += QByteArray(1, ESC) + "E" + "GRANDE TOTAL:" + ESC + "F " + dinheiro(e.grandeTotal) + '\n';
    } else if (p.nome == "EmiteLeituraMF") {
        t = largo + "LEITURA DA MEMORIA FISCAL" + estreito + '\n' + regua + '\n';
        t += p.param("LeituraSimplificada") == "t" ? "SIMPLIFICADA\n" : "COMPLETA\n";
        // The presence of "ReducaoInicial" alone decides between a range of reductions and one of
        // dates; numbers are padded, 7 printing as "0007".
        if (p.tem("ReducaoInicial"))
            t += "REDUCOES " + p.param("ReducaoInicial").rightJustified(4, '0') + " A " +
                 p.param("ReducaoFinal").rightJustified(4, '0') + '\n';
        else
            t += "DATAS " + p.param("DataInicial") + " A " + p.param("DataFinal") + '\n';
        t += "CRZ: " + QByteArray::number(e.CRZ).rightJustified(4, '0') + '\n';
    } else {
        t = largo + "FITA DETALHE" + estreito + '\n' + regua + '\n';
        if (p.tem("COOInicial"))
            t += "COO " + p.param("COOInicial").rightJustified(6, '0') + " A " + p.param("COOFinal").rightJustified(6, '0') + '\n';
        else
            t += "DATAS " + p.param("DataInicial") + " A " + p.param("DataFinal") + '\n';
        t += "DOCUMENTOS: " + (p.tem("TipoDocumento") ? p.param("TipoDocumento") : QByteArray("TODOS")) + '\n';
    }
    return t + regua + '\n' + '\x0C';
}

QByteArray EmuladorFiscNET::resumoZ() const
{
    // Works from the "FiscNET.UltimaZ." entries saved by the "EmiteReducaoZ" handler, not from the
    // running day totals. Before any Z the date and the COO come out as zeros.
    std::lock_guard trava(m_mutex);
    const EstadoFiscalEmulado& e = const_cast<EmuladorFiscNET*>(this)->estado();
    const auto z = [&e](const char* nome) { return D::deTexto(e.outros.value(chaveZ(nome))); };
    const auto totalZ = [&e](const QString& totalizador) {
        return D::deTexto(e.outros.value(QStringLiteral("FiscNET.UltimaZ.Total.") + totalizador));
    };
    const QString data = e.outros.value(chaveZ("Data"), QStringLiteral("000000"));
    const QByteArray coo = QByteArray::number(e.outros.value(chaveZ("COO")).toInt()).rightJustified(6, '0');
    // Only the list of rates is the current one; their amounts are the saved ones. The short
    // layout fills slots by place in this list, the long one by code: with codes 0 and 5 listed in
    // that order, code 5 goes to 155 + 14 = 169 in the short and to 113 + 70 = 183 in the long.
    const QList<int> aliquotas = e.aliquotas.keys();
    QByteArray t;
    if (!m_resumoZLongo) {
        // Starting from all '0' makes each position not written below read as zero. The six-digit
        // date at 463 ends exactly on 468.
        t = QByteArray(468, '0');
        por(t, 3, centesimos(z("GT"), 18));
        por(t, 21, centesimos(z("Cancelamentos"), 14));
        por(t, 35, centesimos(z("Descontos"), 14));
        por(t, 63, centesimos(z("Acrescimos"), 14));
        por(t, 77, centesimos(z("VendaBruta"), 14));
        // the rates in the order of the printer's list
        for (int i = 0; i < aliquotas.size() && i < 16; ++i)
            por(t, 155 + 14 * i, centesimos(totalZ(QStringLiteral("%1").arg(aliquotas.at(i), 2, 10, QLatin1Char('0'))), 14));
        por(t, 395, centesimos(totalZ(QStringLiteral("F1")), 14));
        por(t, 409, centesimos(totalZ(QStringLiteral("I1")), 14));
        por(t, 423, centesimos(totalZ(QStringLiteral("N1")), 14));
        por(t, 451, coo);
        por(t, 463, data.toLatin1());
        return t;
    }
    // The sixteen rate slots run from 113 to 336, right up to the "F1" total at 337, which is why
    // codes outside 0-15 are skipped.
    t = QByteArray(603, '0');
    por(t, 3, centesimos(z("GT"), 18));
    por(t, 21, centesimos(z("Cancelamentos"), 14));
    por(t, 35, centesimos(z("Descontos"), 14));
    // a rate's slot is its code
    for (const int c : aliquotas)
        if (c >= 0 && c < 16)
            por(t, 113 + 14 * c, centesimos(totalZ(QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'))), 14));
    por(t, 337, centesimos(totalZ(QStringLiteral("F1")), 14));
    por(t, 351, centesimos(totalZ(QStringLiteral("I1")), 14));
    por(t, 365, centesimos(totalZ(QStringLiteral("N1")), 14));
    // Vouchers go by place in the list, not by code. Nine is the limit because the amounts fill
    // 407-532, the counters 533-568, and the COO starts at 569.
    const QList<int> vouchers = e.naoFiscais.keys();
    for (int i = 0; i < vouchers.size() && i < 9; ++i) {
        // The code is not padded here, unlike the rates' two digits; it must match the key written
        // when the Z is issued.
        const QString k = QStringLiteral("NaoFiscal.%1").arg(vouchers.at(i));
        por(t, 407 + 14 * i, centesimos(D::deTexto(e.outros.value(QStringLiteral("FiscNET.UltimaZ.") + k)), 14));
        por(t, 533 + 4 * i, QByteArray::number(e.naoFiscais.value(vouchers.at(i)).contador).rightJustified(4, '0'));
    }
    por(t, 569, coo);
    por(t, 583, data.toLatin1());
    por(t, 589, centesimos(z("Acrescimos"), 14));
    return t;
}

// Wraps handlers already in m_tratadores, so whatever installs "EmiteLeituraX", "EmiteReducaoZ",
// "LeTexto", "LeMoeda", "PagaCupom", "EncerraDocumento" and "CancelaCupom" has to run first.
// Looking up a missing name would store an empty function, and calling that throws.
void EmuladorFiscNET::instalarLeituras()
{
    const auto livre = [this] { return estadoFiscal() == 1; };
    const auto ocupada = [] { return ErroFiscNET(8001, "ErroCMDEstadoInvalido", "Documento aberto"); };

    // A reading sent over the line waits in the printer for "LeImpressao"; a printed one is a
    // document of its own.
    const auto leitura = [this, livre, ocupada](Tratador impressa) {
        // The helpers are captured by value because the handler outlives this method's locals.
        return [this, livre, ocupada, impressa](const PedidoFiscNET& p) {
            if (!livre())
                return ocupada();
            if (p.param("Destino") == "S") {
                // The text is made now, from the state at this command, and replaces what was left
                // of an earlier reading. This path leaves the COO alone.
                m_impressao = m_leituraDada.isEmpty() ? leituraPropria(p) : m_leituraDada;
                return RespostaFiscNET{};
            }
            return impressa(p);
        };
    };
    // The old handler is passed by value, so the wrapper holds a copy of it and does not end up
    // calling itself.
    m_tratadores["EmiteLeituraX"] = leitura(m_tratadores["EmiteLeituraX"]);
    m_tratadores["EmiteLeituraMF"] = leitura([this](const PedidoFiscNET&) {
        ++estado().COO;
        definirInteiroOutro("TipoUltimoDoc", 11);
        return RespostaFiscNET{};
    });
    m_tratadores["EmiteLeituraFitaDetalhe"] = leitura([](const PedidoFiscNET&) {
        return ErroFiscNET(8020, "ErroCMDParametroInvalido", "Fita detalhe somente pela serial");
    });
    m_tratadores["LeImpressao"] = [this](const PedidoFiscNET&) {
        // With blocks of 400, a text of 1000 characters goes out as 400, 400 and 200, then empty
        // for every further call until a new reading is stored.
        const QByteArray bloco = m_impressao.left(m_tamanhoBloco);
        m_impressao.remove(0, bloco.size());
        return valor("TextoImpressao", bloco, ValorFiscNET::Forma::Texto);
    };

    // The Z keeps what it closed for the summary: the day's totals as they stood before it.
    const Tratador reducaoComum = m_tratadores["EmiteReducaoZ"];
    m_tratadores["EmiteReducaoZ"] = [this, reducaoComum](const PedidoFiscNET& p) {
        EstadoFiscalEmulado& e = estado();
        // A full copy, not a reference: reducaoComum zeroes the day's totals in the same state
        // object that `e` refers to.
        const EstadoFiscalEmulado antes = e;
        const RespostaFiscNET r = reducaoComum(p);
        // A refused Z returns before anything is erased, so the previous summary stays whole.
        if (r.codigo != 0)
            return r;
        QMap<QString, QString>& o = e.outros;
        // Old entries go first, or a total that the new Z lacks would survive from the one before.
        // erase() already gives the next iterator, hence no increment in the loop header.
        for (auto it = o.begin(); it != o.end();)
            it = it.key().startsWith(QStringLiteral("FiscNET.UltimaZ.")) ? o.erase(it) : std::next(it);
        // The grand total, COO and CRZ are read from `e` after the Z has run; the day's amounts
        // come from `antes`.
        o.insert(chaveZ("GT"), e.grandeTotal.paraTexto());
        o.insert(chaveZ("VendaBruta"), antes.vendaBruta.paraTexto());
        o.insert(chaveZ("Descontos"), antes.descontos.paraTexto());
        o.insert(chaveZ("Acrescimos"), antes.acrescimos.paraTexto());
        o.insert(chaveZ("Cancelamentos"), antes.cancelamentos.paraTexto());
        for (auto it = antes.totais.begin(); it != antes.totais.end(); ++it)
            o.insert(QStringLiteral("FiscNET.UltimaZ.Total.") + it.key(), it.value().paraTexto());
        for (auto it = antes.naoFiscais.begin(); it != antes.naoFiscais.end(); ++it)
            o.insert(QStringLiteral("FiscNET.UltimaZ.NaoFiscal.%1").arg(it.key()), it.value().total.paraTexto());
        o.insert(chaveZ("COO"), QString::number(e.COO));
        o.insert(chaveZ("CRZ"), QString::number(e.CRZ));
        // Six digits, day first, to fit the summary's slot: 5 March 2024 is "050324".
        o.insert(chaveZ("Data"), e.agora().date().toString(QStringLiteral("ddMMyy")));
        return r;
    };
    const Tratador textoComum = m_tratadores["LeTexto"];
    m_tratadores["LeTexto"] = [this, textoComum](const PedidoFiscNET& p) {
        // A value set in m_definidos wins over the computed summary, so that case goes to the
        // earlier handler.
        if (p.param("NomeTexto") != "DadosUltimaReducaoZ" || m_definidos.count("DadosUltimaReducaoZ"))
            return textoComum(p);
        return valor("ValorTexto", resumoZ(), ValorFiscNET::Forma::Texto);
    };
    const Tratador moedaComum = m_tratadores["LeMoeda"];
    m_tratadores["LeMoeda"] = [this, moedaComum](const PedidoFiscNET& p) {
        const QByteArray nome = p.param("NomeDadoMonetario");
        if (!nome.startsWith("VendaBrutaReducao[") || m_definidos.count(nome))
            return moedaComum(p);
        const QMap<QString, QString>& o = estado().outros;
        // Compared as text with the saved, unpadded CRZ: after Z number 7 only
        // "VendaBrutaReducao[7]" gets the gross sales, and any other index is answered with zero,
        // not an error.
        const bool daUltima = nome == "VendaBrutaReducao[" + o.value(chaveZ("CRZ")).toLatin1() + ']';
        return valor("ValorMoeda", dinheiro(daUltima ? D::deTexto(o.value(chaveZ("VendaBruta"))) : D()),
                     ValorFiscNET::Forma::Bare);
    };

    // --- non-fiscal receipts: EstadoFiscal 128, closed like a receipt once paid -------------------

    const auto limparNaoFiscal = [this] {
        // Drops the items, payments, counts and sums of the non-fiscal receipt together; run on
        // opening, closing and cancelling, so none of them leaks into the next one.
        QMap<QString, QString>& o = estado().outros;
        for (auto it = o.begin(); it != o.end();)
            it = it.key().startsWith(QStringLiteral("FiscNET.CNF.")) ? o.erase(it) : std::next(it);
    };
    m_tratadores["AbreCupomNaoFiscal"] = [this, livre, ocupada, limparNaoFiscal](const PedidoFiscNET&) {
        if (!livre())
            return ocupada();
        limparNaoFiscal();
        ++estado().COO;
        // 128 is the mark by which the item, payment, closing and cancelling handlers below
        // recognise this receipt through estadoFiscal().
        definirInteiroOutro("Documento", 128);
        return RespostaFiscNET{};
    };
    m_tratadores["EmiteItemNaoFiscal"] = [this](const PedidoFiscNET& p) {
        if (estadoFiscal() != 128)
            return ErroFiscNET(8001, "ErroCMDEstadoInvalido", "Comprovante nao fiscal nao aberto");
        bool okV = false;
        const D v = numeroFiscNET(p.param("Valor"), &okV);
        const int c = p.param("CodNaoFiscal").toInt();
        // Checked here because closing indexes naoFiscais with operator[], which would create an
        // entry for an unknown code. A code that is missing or not a number reads as 0.
        if (!estado().naoFiscais.contains(c))
            return ErroFiscNET(8052, "ErroCMDNaoFiscalIndefinido", "Codigo nao programado");
        if (!okV || v.sinal() <= 0)
            return ErroFiscNET(8020, "ErroCMDParametroInvalido", "Valor invalido");
        const int n = inteiroOutro("CNF.Itens") + 1;
        definirInteiroOutro("CNF.Itens", n);
        // Stored as "code;value" and numbered from 1; "EncerraDocumento" reads it back by the same
        // number through outro("CNF.Item.n"). The day's totals are untouched until then.
        estado().outros.insert(QStringLiteral("FiscNET.CNF.Item.%1").arg(n), QString::number(c) + QLatin1Char(';') + v.paraTexto());
        definirDec("CNF.Total", dec("CNF.Total") + v);
        return RespostaFiscNET{};
    };
    const Tratador pagaComum = m_tratadores["PagaCupom"];
    m_tratadores["PagaCupom"] = [this, pagaComum](const PedidoFiscNET& p) {
        if (estadoFiscal() != 128)
            return pagaComum(p);
        bool okV = false;
        const D v = numeroFiscNET(p.param("Valor"), &okV);
        if (!okV || v.sinal() <= 0)
            return ErroFiscNET(8020, "ErroCMDParametroInvalido", "Pagamento invalido");
        // Payments add up, so several methods can share one receipt; the sum is only compared with
        // the total on closing.
        definirDec("CNF.Pago", dec("CNF.Pago") + v);
        const int n = inteiroOutro("CNF.Pagamentos") + 1;
        definirInteiroOutro("CNF.Pagamentos", n);
        estado().outros.insert(QStringLiteral("FiscNET.CNF.Pagamento.%1").arg(n),
                               QString::fromLatin1(p.param("CodMeioPagamento")) + QLatin1Char(';') + v.paraTexto());
        return RespostaFiscNET{};
    };
    // A receipt's or a voucher's payments ("code;value"), counted on their methods' day totals once
    // it closes.
    const auto pagamentos = [this](const char* prefixo, int quantos) {
        // `prefixo` is "Cupom" for a sale receipt and "CNF" for a non-fiscal one; both number
        // their payments from 1.
        QStringList r;
        for (int n = 1; n <= quantos; ++n)
            r << outro(QStringLiteral("%1.Pagamento.%2").arg(QLatin1String(prefixo)).arg(n));
        return r;
    };
    const auto somarPagamentos = [this](const QStringList& lista) {
        EstadoFiscalEmulado& e = estado();
        for (const QString& pg : lista) {
            const int codigo = pg.section(QLatin1Char(';'), 0, 0).toInt();
            // Cash is added to the table on first use since it need not be programmed; a payment
            // with any other unknown code is passed over.
            if (codigo == -2 && !e.formasPagamento.contains(-2))
                e.formasPagamento[-2] = {QStringLiteral("Dinheiro"), D(), false};
            if (e.formasPagamento.contains(codigo))
                e.formasPagamento[codigo].total += D::deTexto(pg.section(QLatin1Char(';'), 1, 1));
        }
    };
    const Tratador encerraComum = m_tratadores["EncerraDocumento"];
    m_tratadores["EncerraDocumento"] = [this, encerraComum, limparNaoFiscal, pagamentos, somarPagamentos](const PedidoFiscNET& p) {
        EstadoFiscalEmulado& e = estado();
        // Only state 4 has sale payments to count. Closing a report or a linked receipt also comes
        // through here and must not count the last receipt's payments again.
        if (estadoFiscal() != 128) {
            // the receipt's payments go with it: taken before it closes
            const QStringList pagos = estadoFiscal() == 4 ? pagamentos("Cupom", inteiroOutro("Cupom.Pagamentos")) : QStringList();
            const RespostaFiscNET r = encerraComum(p);
            // Counted only once the closing succeeded; a refused one can be tried again without
            // doubling the totals.
            if (r.codigo == 0)
                somarPagamentos(pagos);
            return r;
        }
        // Payments of 30 and 20 close a total of 50, while 30 alone is refused. The refusal
        // changes nothing, so the receipt stays open for another payment.
        if (inteiroOutro("CNF.Itens") == 0 || dec("CNF.Pago") < dec("CNF.Total"))
            return ErroFiscNET(8040, "ErroCMDPagamentoIncompleto", "Pagamento insuficiente");
        for (int n = 1; n <= inteiroOutro("CNF.Itens"); ++n) {
            const QString item = outro(QStringLiteral("CNF.Item.%1").arg(n));
            // The counter goes up per item, not per receipt: two items of one code add 2 to it,
            // while GNF below rises by 1.
            EstadoFiscalEmulado::NaoFiscal& cnf = e.naoFiscais[item.section(QLatin1Char(';'), 0, 0).toInt()];
            cnf.total += D::deTexto(item.section(QLatin1Char(';'), 1, 1));
            ++cnf.contador;
        }
        // Must come before limparNaoFiscal, which erases the payments and their count.
        somarPagamentos(pagamentos("CNF", inteiroOutro("CNF.Pagamentos")));
        ++e.GNF;
        limparNaoFiscal();
        definirInteiroOutro("Documento", 0);
        definirInteiroOutro("TipoUltimoDoc", 4);
        return RespostaFiscNET{};
    };
    const Tratador cancelaComum = m_tratadores["CancelaCupom"];
    m_tratadores["CancelaCupom"] = [this, cancelaComum, limparNaoFiscal](const PedidoFiscNET& p) {
        if (estadoFiscal() != 128)
            return cancelaComum(p);
        // There is nothing to take back from the day's totals, as they change only on closing; the
        // COO used by the opening stays used.
        limparNaoFiscal();
        definirInteiroOutro("Documento", 0);
        definirInteiroOutro("TipoUltimoDoc", 9);
        return RespostaFiscNET{};
    };
}

}  // namespace ecfteste
