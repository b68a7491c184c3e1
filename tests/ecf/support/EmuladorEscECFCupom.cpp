// The emulated ESC/ECF printer's documents: the receipt with its items, subtotal, payment phase,
// closing and cancellation. The receipt in progress (its items, subtotal and what was paid) lives in
// the state file's "EscECF." lines, so a printer started again on the same file goes on with it.
#include "EmuladorEscECF.h"

#include <QDateTime>

namespace ecfteste {

namespace {

// Whole cents of a parameter carrying `casas` decimals.
plat::Decimal valorDe(const QByteArray& digitos, int casas)
{
    return plat::Decimal::deMantissa(digitos.toLongLong(), casas);
}

QByteArray centavos(const plat::Decimal& v)
{
    return (v * plat::Decimal(100)).arredondado(0, plat::Decimal::Arredondamento::MeioParaCima).paraTexto().toLatin1();
}

plat::Decimal decimalDe(const QString& t)
{
    return t.isEmpty() ? plat::Decimal(0) : plat::Decimal::deTexto(t);
}

}  // namespace

void EmuladorEscECF::instalarCupom()
{
    const auto documento = [this](EstadoFiscalEmulado& e) {
        return QList<QByteArray>{QByteArray::number(e.COO).rightJustified(6, '0'),
                                 e.agora().toString(QStringLiteral("ddMMyyyyhhmmss")).toLatin1(),
                                 centavos(e.vendaBruta), identidade.numSerie};
    };
    const auto subtotal = [this] { return decimalDe(outro(QStringLiteral("SubTotal"))); };
    const auto pago = [this] { return decimalDe(outro(QStringLiteral("Pago"))); };
    const auto limparCupom = [this] {
        for (const char* nome : {"Itens", "SubTotal", "Pago", "Pagamento"})
            definirOutro(QString::fromLatin1(nome), QString());
    };

    tratarComando(1, [=, this](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        if (e.estado != estLivre)
            return RecusaEscECF(5, 1);
        ++e.COO;
        ++e.CCF;
        e.estado = estVenda;
        limparCupom();
        RespostaEscECF r;
        r.campos = documento(e);
        return r;
    });
    tratarComando(2, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda || outro(QStringLiteral("Pagamento")) == QLatin1String("1"))
            return RecusaEscECF(5, 2);
        const plat::Decimal qtd = valorDe(p.param(4), p.param(5).toInt());
        const plat::Decimal preco = valorDe(p.param(6), p.param(7).toInt());
        const plat::Decimal total = (qtd * preco).arredondado(2, plat::Decimal::Arredondamento::MeioParaCima);
        const int item = outro(QStringLiteral("Itens")).toInt() + 1;
        const plat::Decimal novo = subtotal() + total;
        definirOutro(QStringLiteral("Itens"), QString::number(item));
        definirOutro(QStringLiteral("SubTotal"), novo.paraTexto());
        e.totais[QString::fromLatin1(p.param(2))] += total;
        e.vendaBruta += total;
        e.grandeTotal += total;
        RespostaEscECF r;
        r.campos = {QByteArray::number(item), centavos(total), centavos(novo)};
        return r;
    });
    tratarComando(29, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda)
            return RecusaEscECF(5, 2);
        plat::Decimal valor = valorDe(p.param(2), 2);
        if (p.param(0) == "0") {
            e.descontos += valor;
            valor = -valor;
        } else {
            e.acrescimos += valor;
        }
        const plat::Decimal novo = subtotal() + valor;
        definirOutro(QStringLiteral("SubTotal"), novo.paraTexto());
        definirOutro(QStringLiteral("Pagamento"), QStringLiteral("1"));
        RespostaEscECF r;
        r.campos = {centavos(novo)};
        return r;
    });
    tratarComando(4, [=, this](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda)
            return RecusaEscECF(5, 2);
        const plat::Decimal total = pago() + valorDe(p.param(1), 2);
        definirOutro(QStringLiteral("Pago"), total.paraTexto());
        definirOutro(QStringLiteral("Pagamento"), QStringLiteral("1"));
        const plat::Decimal falta = subtotal() - total;
        RespostaEscECF r;
        r.campos = {centavos(falta.sinal() > 0 ? falta : plat::Decimal(0))};
        return r;
    });
    tratarComando(5, [=, this](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda)
            return RecusaEscECF(5, 2);
        if (pago() < subtotal())
            return RecusaEscECF(5, 3);
        e.estado = estLivre;
        limparCupom();
        RespostaEscECF r;
        r.campos = documento(e);
        r.campos.removeLast();
        return r;
    });
    tratarComando(31, [=, this](const PedidoEscECF&, EstadoFiscalEmulado& e) {
        if (e.estado != estVenda)
            return RecusaEscECF(5, 2);
        e.cancelamentos += subtotal();
        e.estado = estLivre;
        limparCupom();
        RespostaEscECF r;
        r.campos = documento(e);
        return r;
    });
}

}  // namespace ecfteste
