// The Daruma emulator's document commands: receipts, non-fiscal receipts, reports, linked receipts,
// readings and the Z reduction (installed last, so a handler here replaces any other of the same
// bytes). The MFD printer's commands, with their reply fields at the positions the driver reads:
// opening COO (10, 6) and CCF (16, 6); a sale the item (10, 3) and its net value (14, 11); an item
// cancelled the item and the value (13, 11); the subtotal (10, 12); a payment the balance, its sign
// at 10 and 12 digits; the closing COO (10, 6) and the net total (16, 12); the cancel COO, CCF and
// the value cancelled (22, 12).
//
// What the open receipt holds goes in the state file beside the rest ("Daruma.Item.nnn" the item's
// net value, "C" once cancelled), and goes away with the receipt; the last closing's observation is
// kept as "Daruma.Observacao" with its CR and LF written as \r and \n. The linked receipts issued
// after the last fiscal receipt and not yet reversed are "Daruma.CCDs" (their COOs, comma
// separated): while there are any, the last receipt cannot be cancelled ("Estorne CCDs").
//
// A refusal answers a printer error with the extended error that says why: 10 "Documento sendo
// emitido" for a document already open (78 a fiscal receipt, 79 a non-fiscal one), 11 "Documento não
// foi aberto" for a command out of its document or phase, 12 "Não existe documento a cancelar".
#include "EmuladorDaruma.h"

#include <QStringList>

namespace ecfteste {

namespace {

using plat::Decimal;

constexpr int DocumentoSendoEmitido = 10, DocumentoNaoAberto = 11, NadaACancelar = 12;

QString chaveDaruma(const QString& nome)
{
    return QStringLiteral("Daruma.") + nome;
}

QString ler(const EstadoFiscalEmulado& e, const QString& nome)
{
    return e.outros.value(chaveDaruma(nome));
}

void gravar(EstadoFiscalEmulado& e, const QString& nome, const QString& v)
{
    if (v.isEmpty())
        e.outros.remove(chaveDaruma(nome));
    else
        e.outros.insert(chaveDaruma(nome), v);
}

Decimal lerDecimal(const EstadoFiscalEmulado& e, const QString& nome)
{
    return Decimal::deTexto(ler(e, nome));
}

void gravarDecimal(EstadoFiscalEmulado& e, const QString& nome, const Decimal& v)
{
    gravar(e, nome, v.ehZero() ? QString() : v.paraTexto());
}

void somar(EstadoFiscalEmulado& e, const QString& nome, const Decimal& v)
{
    gravarDecimal(e, nome, lerDecimal(e, nome) + v);
}

QString chaveItem(int n)
{
    return QStringLiteral("Item.%1").arg(n, 3, 10, QLatin1Char('0'));
}

void limparReceita(EstadoFiscalEmulado& e)
{
    for (const QString& k : e.outros.keys())
        if (k.startsWith(QLatin1String("Daruma.Item.")))
            e.outros.remove(k);
    for (const char* n : {"Subtotal", "Pago", "UltimoItem"})
        gravar(e, QLatin1String(n), QString());
}

QStringList ccds(const EstadoFiscalEmulado& e)
{
    return ler(e, QStringLiteral("CCDs")).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The value rounded ("A") or truncated ("T") to the cent, as the sale's flag asks.
Decimal aoCentavo(const Decimal& v, bool arredonda)
{
    return v.arredondado(2, arredonda ? Decimal::Arredondamento::MeioParaPar : Decimal::Arredondamento::Truncar);
}

QByteArray escaparQuebras(QByteArray t)
{
    t.replace('\r', "\\r");
    t.replace('\n', "\\n");
    return t;
}

}  // namespace

void EmuladorDaruma::instalarCupom()
{
    if (!mfd())
        return;
    const QByteArray F("\x1C" "F", 2), C("\x1C" "C", 2);
    auto cmd = [](const QByteArray& grupo, quint8 codigo) { return grupo + char(codigo); };
    auto ok = [](const PedidoDaruma&, EstadoFiscalEmulado&) { return RespostaDaruma(); };
    // the decimals the printer gives in register 139: quantity, then price
    const int casasQtd = identidade.decimais.left(1).toInt();
    const int casasPreco = identidade.decimais.mid(1, 1).toInt();

    // --- the fiscal receipt ---

    tratarComando(cmd(F, 0xC8), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        if (documento() != 0)
            return RecusaDaruma(DocumentoSendoEmitido, documento() == 1 ? 78 : 79);
        novoDocumento(e);
        ++e.CCF;
        limparReceita(e);
        gravar(e, QStringLiteral("Troco"), QString());
        abrirDocumento(1, 1);
        gravar(e, QStringLiteral("Consumidor"), QString::fromLatin1(p.campos(3).join('|')));
        gravar(e, QStringLiteral("Cancelavel"), QStringLiteral("1"));
        return DadosDaruma(digitos(e.COO, 6) + digitos(e.CCF, 6));
    });
    tratarComando(cmd(C, 0xE2), ok);
    tratarComando(cmd(C, 0xDB), [](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        gravar(e, QStringLiteral("ArredondaItem"), QString::fromLatin1(p.apos(3)));
        return RespostaDaruma();
    });
    auto venda = [this, casasQtd, casasPreco](bool comFlag) {
        return [this, casasQtd, casasPreco, comFlag](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
            if (documento() != 1 || fase() != 1)
                return RecusaDaruma(DocumentoNaoAberto, 82);
            const QByteArray c = p.apos(3);
            const QString aliquota = QString::fromLatin1(c.mid(0, 2));
            const Decimal qtd = deDigitos(c.mid(2, 7), casasQtd);
            const Decimal preco = deDigitos(c.mid(9, 8), casasPreco);
            const bool arredonda = comFlag ? c.mid(48, 1) == "A" : ler(e, QStringLiteral("ArredondaItem")) == QLatin1String("A");
            if (qtd.ehZero() || preco.ehZero())
                return RecusaDaruma(DocumentoNaoAberto, 93);
            const Decimal total = aoCentavo(qtd * preco, arredonda);
            const int item = ler(e, QStringLiteral("UltimoItem")).toInt() + 1;
            gravar(e, QStringLiteral("UltimoItem"), QString::number(item));
            gravarDecimal(e, chaveItem(item), total);
            somar(e, QStringLiteral("Subtotal"), total);
            e.totais[aliquota] += total;
            e.vendaBruta += total;
            return DadosDaruma(digitos(item, 3) + "0" + dinheiro(total, 11));
        };
    };
    tratarComando(cmd(F, 0xCF), venda(true));
    tratarComando(cmd(F, 0xC9), venda(false));
    // An item's adjustment: "0" a percentage off, "1" a value off, "2" and "3" the same added.
    tratarComando(cmd(F, 0xCA), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        const QByteArray c = p.apos(3);
        const int item = c.left(3).toInt();
        const QString atual = ler(e, chaveItem(item));
        if (documento() != 1 || atual.isEmpty() || atual == QLatin1String("C"))
            return RecusaDaruma(DocumentoNaoAberto, 94);
        const Decimal total = Decimal::deTexto(atual);
        const char tipo = c.at(3);
        const Decimal valor = tipo == '0' || tipo == '2'
                                  ? (total * deDigitos(c.mid(4, 4), 2)).dividido(Decimal(100), 2)
                                  : deDigitos(c.mid(4, 11), 2);
        const bool desconto = tipo == '0' || tipo == '1';
        gravarDecimal(e, chaveItem(item), desconto ? total - valor : total + valor);
        somar(e, QStringLiteral("Subtotal"), desconto ? -valor : valor);
        (desconto ? e.descontos : e.acrescimos) += valor;
        return RespostaDaruma();
    });
    tratarComando(cmd(F, 0xCB), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        const int item = p.apos(3).toInt();
        const QString atual = ler(e, chaveItem(item));
        if (documento() != 1 || atual.isEmpty() || atual == QLatin1String("C"))
            return RecusaDaruma(15, 94);
        const Decimal valor = Decimal::deTexto(atual);
        gravar(e, chaveItem(item), QStringLiteral("C"));
        somar(e, QStringLiteral("Subtotal"), -valor);
        e.cancelamentos += valor;
        return DadosDaruma(digitos(item, 3) + dinheiro(valor, 11));
    });
    // The subtotal: "1" a value off, "3" a value added.
    tratarComando(cmd(F, 0xCE), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        if (documento() != 1)
            return RecusaDaruma(DocumentoNaoAberto, 82);
        const QByteArray c = p.apos(3);
        const Decimal valor = deDigitos(c.mid(1, 12), 2);
        const bool desconto = c.startsWith('1') || c.startsWith('0');
        somar(e, QStringLiteral("Subtotal"), desconto ? -valor : valor);
        (desconto ? e.descontos : e.acrescimos) += valor;
        abrirDocumento(1, 2);
        return DadosDaruma(dinheiro(lerDecimal(e, QStringLiteral("Subtotal")), 12));
    });
    tratarComando(cmd(F, 0xD1), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        if (documento() != 1)
            return RecusaDaruma(DocumentoNaoAberto, 82);
        const QByteArray c = p.apos(3);
        const int forma = c.left(2).toInt();
        if (!e.formasPagamento.contains(forma))
            return RecusaDaruma(DocumentoNaoAberto, 118);
        const Decimal valor = deDigitos(c.mid(2, 12), 2);
        somar(e, QStringLiteral("Pago"), valor);
        e.formasPagamento[forma].total += valor;
        const Decimal saldo = lerDecimal(e, QStringLiteral("Subtotal")) - lerDecimal(e, QStringLiteral("Pago"));
        gravarDecimal(e, QStringLiteral("Troco"), saldo < Decimal(0) ? -saldo : Decimal(0));
        abrirDocumento(1, saldo > Decimal(0) ? 3 : 4);
        return DadosDaruma(QByteArray(saldo < Decimal(0) ? "-" : "+") + dinheiro(saldo, 12));
    });
    tratarComando(cmd(F, 0xF0), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        if (documento() != 1)
            return RecusaDaruma(DocumentoNaoAberto, 82);
        gravar(e, QStringLiteral("Consumidor"), QString::fromLatin1(p.campos(3).join('|')));
        return RespostaDaruma();
    });
    tratarComando(cmd(F, 0xD2), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        if (documento() != 1 || fase() != 4)
            return RecusaDaruma(DocumentoNaoAberto, 120);
        QByteArray obs = p.apos(4);
        if (obs.endsWith(char(0xFF)))
            obs.chop(1);
        gravar(e, QStringLiteral("Observacao"), QString::fromLatin1(escaparQuebras(obs)));
        const Decimal total = lerDecimal(e, QStringLiteral("Subtotal"));
        gravarDecimal(e, QStringLiteral("TotalUltimoCF"), total);
        gravar(e, QStringLiteral("COOUltimoCF"), QString::number(e.COO));
        gravar(e, QStringLiteral("CCDs"), QString());
        limparReceita(e);
        abrirDocumento(0);
        return DadosDaruma(digitos(e.COO, 6) + dinheiro(total, 12));
    });
    // The cancel of the receipt open, or of the last one closed (a document of its own).
    tratarComando(cmd(F, 0xD3), [this](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        const bool aberto = documento() == 1;
        if (!aberto && ler(e, QStringLiteral("Cancelavel")) != QLatin1String("1"))
            return RecusaDaruma(NadaACancelar, 126);
        if (!aberto && !ccds(e).isEmpty())
            return RecusaDaruma(NadaACancelar, 123);
        const Decimal valor = lerDecimal(e, aberto ? QStringLiteral("Subtotal") : QStringLiteral("TotalUltimoCF"));
        if (!aberto)
            novoDocumento(e);
        e.cancelamentos += valor;
        gravar(e, QStringLiteral("Cancelavel"), QString());
        gravar(e, QStringLiteral("TotalUltimoCF"), QString());
        limparReceita(e);
        abrirDocumento(0);
        return DadosDaruma(digitos(e.COO, 6) + digitos(e.CCF, 6) + dinheiro(valor, 12));
    });

    // --- linked receipts and their reversal ---

    tratarComando(cmd(F, 0xD4), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        if (documento() != 0)
            return RecusaDaruma(DocumentoSendoEmitido, 80);
        const int forma = p.apos(3).left(2).toInt();
        if (!e.formasPagamento.value(forma).vinculado)
            return RecusaDaruma(DocumentoNaoAberto, 139);
        novoDocumento(e);
        contar("CDC");
        gravar(e, QStringLiteral("CCDs"), (ccds(e) << QString::number(e.COO)).join(QLatin1Char(',')));
        abrirDocumento(3);
        return RespostaDaruma();
    });
    // Closes the linked receipt (or its reversal) open; nothing open, nothing to do.
    tratarComando(cmd(F, 0xD6), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
        if (documento() == 3)
            abrirDocumento(0);
        return RespostaDaruma();
    });
    // The reversal of the linked receipt of this COO.
    tratarComando(cmd(F, 0xDA), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        QStringList lista = ccds(e);
        const QString coo = QString::number(p.apos(3).left(6).toInt());
        if (documento() != 0 || !lista.contains(coo))
            return RecusaDaruma(DocumentoNaoAberto, 137);
        lista.removeAll(coo);
        gravar(e, QStringLiteral("CCDs"), lista.join(QLatin1Char(',')));
        novoDocumento(e);
        abrirDocumento(3);
        return RespostaDaruma();
    });
    tratarComando(cmd(F, 0xD5), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
        return documento() == 3 ? RespostaDaruma() : RecusaDaruma(DocumentoNaoAberto, 84);
    });

    // --- managerial reports ---

    tratarComando(cmd(F, 0xE6), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        if (documento() != 0)
            return RecusaDaruma(DocumentoSendoEmitido, 81);
        const int indice = p.apos(3).toInt();
        if (!e.relatorios.contains(indice))
            return RecusaDaruma(DocumentoNaoAberto, 129);
        novoDocumento(e);
        contar("GRG");
        ++e.relatorios[indice].contador;
        abrirDocumento(4);
        return RespostaDaruma();
    });
    tratarComando(cmd(F, 0xE7), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
        return documento() == 4 ? RespostaDaruma() : RecusaDaruma(DocumentoNaoAberto, 85);
    });
    tratarComando(cmd(F, 0xE8), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
        if (documento() != 4)
            return RecusaDaruma(DocumentoNaoAberto, 85);
        abrirDocumento(0);
        return RespostaDaruma();
    });

    // --- non-fiscal receipts and cash ---

    tratarComando(cmd(F, 0xDB), [this](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        if (documento() != 0)
            return RecusaDaruma(DocumentoSendoEmitido, documento() == 1 ? 78 : 79);
        novoDocumento(e);
        ++e.GNF;
        limparReceita(e);
        abrirDocumento(2);
        return RespostaDaruma();
    });
    tratarComando(cmd(F, 0xDC), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        const QByteArray c = p.apos(3);
        const int indice = c.left(2).toInt();
        if (documento() != 2 || !e.naoFiscais.contains(indice))
            return RecusaDaruma(DocumentoNaoAberto, documento() != 2 ? 83 : 130);
        const Decimal valor = deDigitos(c.mid(2, 11), 2);
        e.naoFiscais[indice].total += valor;
        ++e.naoFiscais[indice].contador;
        somar(e, QStringLiteral("Subtotal"), valor);
        return RespostaDaruma();
    });
    tratarComando(cmd(F, 0xDF), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
        return documento() == 2 ? RespostaDaruma() : RecusaDaruma(DocumentoNaoAberto, 83);
    });
    tratarComando(cmd(F, 0xE1), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        const QByteArray c = p.apos(3);
        const int forma = c.left(2).toInt();
        if (documento() != 2 || !e.formasPagamento.contains(forma))
            return RecusaDaruma(DocumentoNaoAberto, documento() != 2 ? 83 : 118);
        const Decimal valor = deDigitos(c.mid(2, 12), 2);
        somar(e, QStringLiteral("Pago"), valor);
        e.formasPagamento[forma].total += valor;
        return RespostaDaruma();
    });
    tratarComando(cmd(F, 0xE2), [this](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        if (documento() != 2)
            return RecusaDaruma(DocumentoNaoAberto, 83);
        limparReceita(e);
        abrirDocumento(0);
        return RespostaDaruma();
    });
    tratarComando(cmd(F, 0xE5), [this](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        if (documento() != 2)
            return RecusaDaruma(NadaACancelar, 83);
        limparReceita(e);
        abrirDocumento(0);
        return RespostaDaruma();
    });
    auto caixa = [this](const char* nome) {
        return [this, nome](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
            if (documento() != 0)
                return RecusaDaruma(DocumentoSendoEmitido, 79);
            const Decimal valor = deDigitos(p.apos(3).left(11), 2);
            novoDocumento(e);
            ++e.GNF;
            for (auto it = e.naoFiscais.begin(); it != e.naoFiscais.end(); ++it)
                if (it->descricao == QLatin1String(nome)) {
                    it->total += valor;
                    ++it->contador;
                }
            return RespostaDaruma();
        };
    };
    tratarComando(cmd(F, 0xE3), caixa("Sangria"));
    tratarComando(cmd(F, 0xEC), caixa("Suprimento"));

    // --- readings and the Z ---

    tratarComando(cmd(F, 0xEB), [this](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        if (documento() != 0)
            return RecusaDaruma(DocumentoSendoEmitido, 78);
        novoDocumento(e);
        RespostaDaruma r;
        if (p.apos(3) == "1") {
            r.forma = RespostaDaruma::Forma::Serial;
            r.dados = "\x1B" "E\x01" "LEITURA X" "\x1B" "E" + QByteArray(1, '\0') + "\r\nCOO:" + digitos(e.COO, 6) + "\r\n";
        }
        return r;
    });
    tratarComando(cmd(F, 0xEA), [this](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        if (documento() == 1)
            return RecusaDaruma(DocumentoSendoEmitido, 78);
        if (documento() != 0)
            return RecusaDaruma(DocumentoSendoEmitido, 79);
        e.reducaoZ(e.agora().date());
        gravar(e, QStringLiteral("Cancelavel"), QString());
        gravar(e, QStringLiteral("CCDs"), QString());
        return RespostaDaruma();
    });

    // --- the small commands ---

    tratarComando(cmd(C, 0xD1), ok);
    tratarComando(cmd(C, 0xD6), ok);
    tratarComando(cmd(C, 0xD7), ok);
    tratarComando(QByteArray("\x1C" "N\xCA", 3), ok);
    tratarComando(cmd(C, 0xC8), [](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        gravar(e, QStringLiteral("HorarioVerao"), p.apos(3) == "1" ? QStringLiteral("1") : QString());
        return RespostaDaruma();
    });
}

}  // namespace ecfteste
