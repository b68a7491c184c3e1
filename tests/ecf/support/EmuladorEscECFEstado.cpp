// The emulated ESC/ECF printer's registers of the state, the counters, the totals and the tables, and
// the commands that program its tables. Counters and totals answer "index|value" (register "1|5" is
// "5|000042"); a table's register lists its entries in the printer's order, as the driver's loads
// read them: rates "5" in groups of index, type letter, rate (4 digits) and day total; non-taxed totalizers
// "6" in pairs; payment methods "14" in triples (index, description, linked-receipt flag) with their
// totals "7" in pairs; reports "13" and their counters "2" in pairs; vouchers "12" in pairs and their
// counters and totals "3" in triples. Indexes are two digits ("01").
#include "EmuladorEscECF.h"

namespace ecfteste {

namespace {

using Campos = std::optional<QList<QByteArray>>;

QByteArray Dois(int n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}

QByteArray Seis(int n)
{
    return QByteArray::number(n).rightJustified(6, '0');
}

QByteArray Latin1(const QString& t)
{
    return t.toLatin1();
}

// A table's new entry: its position from the command (a number from 1 on), or the refusal.
std::optional<int> Posicao(const PedidoEscECF& p)
{
    bool ok = false;
    const int n = p.param(0).toInt(&ok);
    if (!ok || n < 1 || n > 99)
        return std::nullopt;
    return n;
}

}  // namespace

void EmuladorEscECF::instalarEstado()
{
    // Counters: "1|n" is n and the counter; index 0 all of them.
    tratarRegistrador(QStringLiteral("1"), [](const QString& indice, EstadoFiscalEmulado& e) -> Campos {
        const std::map<int, int> contadores = {{2, e.GNF}, {3, e.CRO}, {4, e.CRZ}, {5, e.CCF}, {15, 2000 - e.CRZ}};
        const int n = indice.toInt();
        // Field 1 "1" says the COO follows.
        if (n == 1)
            return QList<QByteArray>{"1", Seis(e.COO)};
        const auto it = contadores.find(n);
        if (it != contadores.end())
            return QList<QByteArray>{QByteArray::number(n), Seis(it->second)};
        if (n >= 6 && n <= 14)
            return QList<QByteArray>{QByteArray::number(n), Seis(0)};
        return std::nullopt;
    });
    // Totals in hundredths: 1 grand total, 2 gross sales, 3 cancellations, 4 discounts, 8 additions;
    // the ISSQN ones (5, 6, 9) are 0.
    tratarRegistrador(QStringLiteral("4"), [](const QString& indice, EstadoFiscalEmulado& e) -> Campos {
        const int n = indice.toInt();
        plat::Decimal v;
        switch (n) {
        case 1: v = e.grandeTotal; break;
        case 2: v = e.vendaBruta; break;
        case 3: v = e.cancelamentos; break;
        case 4: v = e.descontos; break;
        case 8: v = e.acrescimos; break;
        case 5: case 6: case 9: break;
        default: return std::nullopt;
        }
        return QList<QByteArray>{QByteArray::number(n), dinheiro(v)};
    });
    tratarRegistrador(QStringLiteral("5"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        QList<QByteArray> c;
        for (auto it = e.aliquotas.cbegin(); it != e.aliquotas.cend(); ++it)
            c << Dois(it.key()) << (it->iss ? "S" : "T") << dinheiro(it->valor).rightJustified(4, '0')
              << dinheiro(e.totais.value(QString::fromLatin1(Dois(it.key()))));
        return c;
    });
    tratarRegistrador(QStringLiteral("6"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        QList<QByteArray> c;
        for (const char* indice : {"F1", "I1", "N1", "FS1", "IS1", "NS1"})
            c << indice << dinheiro(e.totais.value(QString::fromLatin1(indice)));
        return c;
    });
    tratarRegistrador(QStringLiteral("14"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        QList<QByteArray> c;
        for (auto it = e.formasPagamento.cbegin(); it != e.formasPagamento.cend(); ++it)
            c << Dois(it.key()) << Latin1(it->descricao) << (it->vinculado ? "1" : "0");
        return c;
    });
    tratarRegistrador(QStringLiteral("7"), [](const QString& indice, EstadoFiscalEmulado& e) -> Campos {
        // "7|21" the change given, which the emulator keeps as an "EscECF." line.
        if (indice == QLatin1String("21"))
            return QList<QByteArray>{"21", e.outros.value(QStringLiteral("EscECF.Troco"), QStringLiteral("0")).toLatin1()};
        QList<QByteArray> c;
        for (auto it = e.formasPagamento.cbegin(); it != e.formasPagamento.cend(); ++it)
            c << Dois(it.key()) << dinheiro(it->total);
        return c;
    });
    tratarRegistrador(QStringLiteral("13"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        QList<QByteArray> c;
        for (auto it = e.relatorios.cbegin(); it != e.relatorios.cend(); ++it)
            c << Dois(it.key()) << Latin1(it->descricao);
        return c;
    });
    tratarRegistrador(QStringLiteral("2"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        QList<QByteArray> c;
        for (auto it = e.relatorios.cbegin(); it != e.relatorios.cend(); ++it)
            c << Dois(it.key()) << QByteArray::number(it->contador);
        return c;
    });
    tratarRegistrador(QStringLiteral("12"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        QList<QByteArray> c;
        for (auto it = e.naoFiscais.cbegin(); it != e.naoFiscais.cend(); ++it)
            c << Dois(it.key()) << Latin1(it->descricao);
        return c;
    });
    tratarRegistrador(QStringLiteral("3"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        QList<QByteArray> c;
        for (auto it = e.naoFiscais.cbegin(); it != e.naoFiscais.cend(); ++it)
            c << Dois(it.key()) << QByteArray::number(it->contador) << dinheiro(it->total);
        return c;
    });
    // The movement's day, the Z flag (2: a Z due, 1: a movement open, 0: none), the day's first COO and
    // the grand total (the Z read-out takes it from here).
    tratarRegistrador(QStringLiteral("8"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        const QDate hoje = e.agora().date();
        const QByteArray flag = e.estado == estRequerZ || e.zPendente(hoje) ? "2" : (e.diaMovimento.isValid() ? "1" : "0");
        return QList<QByteArray>{e.diaMovimento.isValid() ? data(e.diaMovimento) : QByteArray("00000000"), flag,
                                 Seis(e.outros.value(QStringLiteral("EscECF.COOInicial")).toInt()),
                                 dinheiro(e.grandeTotal)};
    });
    tratarRegistrador(QStringLiteral("9"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        const QDateTime agora = e.agora();
        return QList<QByteArray>{data(agora.date()) + hora(agora.time())};
    });
    // Drawer, paper and blocking: "16|1", "16|2", "16|4" (3 a blocked printer).
    tratarRegistrador(QStringLiteral("16|1"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        return QList<QByteArray>{e.outros.value(QStringLiteral("EscECF.Gaveta"), QStringLiteral("0")).toLatin1()};
    });
    tratarRegistrador(QStringLiteral("16|2"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        return QList<QByteArray>{e.outros.value(QStringLiteral("EscECF.PoucoPapel"), QStringLiteral("0")).toLatin1()};
    });
    tratarRegistrador(QStringLiteral("16|4"), [](const QString&, EstadoFiscalEmulado& e) -> Campos {
        return QList<QByteArray>{e.estado == estBloqueada ? "3" : "0"};
    });

    // Programming: 81 a rate (position, type letter, rate in 4 digits), 84 a payment method (position,
    // description, flag), 85 a voucher (position, description, kind letter), 86 a report (position,
    // description). A position already in use or out of range is refused CAT 5 / 2.
    tratarComando(81, [](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        const auto n = Posicao(p);
        bool ok = false;
        const int centesimos = p.param(2).toInt(&ok);
        if (!n || e.aliquotas.contains(*n) || !ok || p.param(2).size() != 4
            || (p.param(1) != "T" && p.param(1) != "S"))
            return RecusaEscECF(5, 2);
        e.aliquotas[*n] = {plat::Decimal::deMantissa(centesimos, 2), p.param(1) == "S"};
        return RespostaEscECF();
    });
    tratarComando(84, [](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        const auto n = Posicao(p);
        if (!n || e.formasPagamento.contains(*n) || p.param(1).isEmpty())
            return RecusaEscECF(5, 2);
        EstadoFiscalEmulado::FormaPagamento f;
        f.descricao = QString::fromLatin1(p.param(1));
        f.vinculado = p.param(2) == "1";
        e.formasPagamento[*n] = f;
        return RespostaEscECF();
    });
    tratarComando(85, [](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        const auto n = Posicao(p);
        if (!n || e.naoFiscais.contains(*n) || p.param(1).isEmpty() || (p.param(2) != "E" && p.param(2) != "S"))
            return RecusaEscECF(5, 2);
        EstadoFiscalEmulado::NaoFiscal c;
        c.descricao = QString::fromLatin1(p.param(1));
        e.naoFiscais[*n] = c;
        e.outros[QStringLiteral("EscECF.TipoNaoFiscal.") + QString::fromLatin1(Dois(*n))] = QString::fromLatin1(p.param(2));
        return RespostaEscECF();
    });
    tratarComando(86, [](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        const auto n = Posicao(p);
        if (!n || e.relatorios.contains(*n) || p.param(1).isEmpty())
            return RecusaEscECF(5, 2);
        EstadoFiscalEmulado::Relatorio r;
        r.descricao = QString::fromLatin1(p.param(1));
        e.relatorios[*n] = r;
        return RespostaEscECF();
    });
}

}  // namespace ecfteste
