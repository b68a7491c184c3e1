// The Daruma emulator's commands of state, counters and tables (installed after the built-in ones,
// so a handler here replaces one of the same bytes).
//
// The printers with a detail memory answer from their registers (EmuladorDaruma.cpp); here are the
// totals they give by table entry (FS R 0xC9), the legacy printers' status replies, and the
// programming of every table. Replies are laid out at the positions the legacy printers use, filled
// with "0" where the printer keeps nothing the driver reads:
//  - FS-2000: ESC 0xEB (document 7: "0" none, "1" sale, "2" report, "7" payment; COO 8..13; last
//    item 14..16; subtotal 29..40; grand total 41..58), ESC 0xED (initial COO 7..12, GNF 19..24, CRO
//    49..54, CRZ 55..60, payment totals from 163, 14 each), ESC 0xE9 (serial number 17..24, ECF
//    number 29..32), ESC 0xEC (grand total at the start of the day 7..24), ESC 0xEA (vouchers from 33,
//    payment methods from 721, 22 each), ESC 0xE7 (rates as 4 digits and a type letter);
//  - FS-345 family: ESC 0xF0 (":" ESC 0xF0; the day's start grand total 4..21, discounts 22..35,
//    cancellations 36..49, exempt 50..63, not taxed 64..77, substitution 78..91, the rates' totals
//    from 92, 14 each, additions 316..329), ESC 0xF4 (":" ESC 0xF4; initial COO 4..9, GNF 16..21, CRO
//    38..41, CRZ 42..45, payment totals from 50, change 274..287, vouchers' totals and counters from
//    288 and the linked ones' from 618, 18 each), ESC 0xEE (vouchers from 22, 22 each; linked ones from
//    374, 21 each; payment methods from 710, 18 each, a never-programmed one named "PAGAMENTO TIPO" +
//    its letter), ESC 0xE7 (rates as a letter, lower case for a service, and 4 digits), ESC 0xEC (":V"
//    and the serial number), ESC 0xFB (user records: "00" the CNPJ 7..24, IE 30..44 and IM 56..70;
//    "01".. the users, "??" after the last), ESC 0xE8 (cliché), ESC 0xFA (the movement's day);
//  - all legacy: ESC 0xE5 (summer time at 9 on the FS-2000 and 7 on the others, rounding at 6: the
//    "Daruma.HorarioVerao" and "Daruma.Arredonda" lines of the state file, "1" when on),
//    ESC 0xE6 (the clock) and ESC 0xDD (the software base), ddmmyyhhnnss before the CR.
// The FS-2000 reads characters 3..4 of every reply as its error field: its replies hold "00" there.
// Table entries are positions 1.. (letters "A".. on the legacy printers). The FS-345 family keeps its
// linked-receipt vouchers apart, in "Daruma.Vinculado.<n>" lines of the state file. The FS-2000
// answers the FS-345's state read and status query of an activation's first contact with no data.
#include "EmuladorDaruma.h"

namespace ecfteste {

namespace {

constexpr char SEP = char(0xFF);

QByteArray Esc(char c)
{
    return QByteArray(1, '\x1B') + c;
}

// A reply of n characters after its colon, "0" (or blanks) throughout, with fields written at 1-based
// positions counted from that colon.
struct Layout {
    explicit Layout(int tamanho, const QByteArray& inicio = QByteArray(), char enchimento = '0') : r(tamanho, enchimento)
    {
        por(2, inicio);
    }
    void por(int pos, const QByteArray& v) { r.replace(pos - 2, v.size(), v); }
    QByteArray r;
};

QString chaveVinculado(int i)
{
    return QStringLiteral("Daruma.Vinculado.%1").arg(i, 2, 10, QLatin1Char('0'));
}

QChar letra(int i)
{
    return QLatin1Char(char('A' + i - 1));
}

int posicaoDeLetra(char c)
{
    return c >= 'A' && c <= 'P' ? c - 'A' + 1 : 0;
}

template <class Tabela>
int primeiraLivre(const Tabela& t, int de, int ate)
{
    for (int i = de; i <= ate; ++i)
        if (!t.contains(i))
            return i;
    return 0;
}

}  // namespace

void EmuladorDaruma::instalarEstado()
{
    const bool fs2000 = m_modelo == Modelo::FS2000;

    // --- the printers with a detail memory: totals by table entry --------------------------------
    if (mfd()) {
        tratarComando(QByteArray("\x1CR\xC9", 3), [](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
            const QByteArray sub = p.apos(3).left(3);
            const int i = p.apos(6).toInt();
            QByteArray v;
            if (sub == "009")
                v = dinheiro(e.formasPagamento.value(i).total, 13);
            else if (sub == "010")
                v = dinheiro(e.naoFiscais.value(i).total, 13);
            else if (sub == "011")
                v = digitos(e.naoFiscais.value(i).contador, 4);
            else
                return RecusaDaruma(16);
            return DadosDaruma(QByteArray(1, char(0xC9)) + sub + v);
        });
        // Programming: FS C 0xCB payment method, 0xCC non-fiscal totalizer, 0xCD managerial report, each
        // with its index in 2 digits and a description of 15.
        const auto programa = [](char tabela) {
            return [tabela](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
                const int i = p.apos(3).left(2).toInt();
                const QString descricao = QString::fromLatin1(p.apos(5)).trimmed();
                if (i < 1 || i > 20 || descricao.isEmpty() || p.apos(5).size() != 15)
                    return RecusaDaruma(16, 40);
                if (tabela == '\xCB') {
                    if (e.formasPagamento.contains(i))
                        return RecusaDaruma(16, 39);
                    e.formasPagamento[i] = {descricao, plat::Decimal(), i != 1};
                } else if (tabela == '\xCC') {
                    if (e.naoFiscais.contains(i))
                        return RecusaDaruma(16, 36);
                    e.naoFiscais[i] = {descricao, plat::Decimal(), 0};
                } else {
                    if (e.relatorios.contains(i))
                        return RecusaDaruma(16, 38);
                    e.relatorios[i] = {descricao, 0};
                }
                return RespostaDaruma();
            };
        };
        for (char t : {'\xCB', '\xCC', '\xCD'})
            tratarComando(QByteArray("\x1C" "C", 2) + t, programa(t));
    }

    // --- rates: ESC 0xDC [S] + rate × 100 in 4 digits, at the first free position ---------------
    if (!fs2000)
        tratarComando(Esc('\xDC'), [](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
            QByteArray t = p.apos(2);
            const bool iss = t.startsWith('S');
            if (iss)
                t = t.mid(1);
            const int i = primeiraLivre(e.aliquotas, 1, 16);
            if (t.size() != 4 || (deDigitos(t, 2).ehZero() && t != "0000") || i == 0)
                return RecusaDaruma(16);
            e.aliquotas[i] = {deDigitos(t, 2), iss};
            return RespostaDaruma();
        });

    if (mfd())
        return;

    // --- every legacy printer ----------------------------------------------------------------------
    const auto dataHora = [](const QDateTime& t) {
        return DadosDaruma("X00" + t.toString(QStringLiteral("ddMMyyHHmmss")).toLatin1());
    };
    tratarComando(Esc('\xE6'), [dataHora](const PedidoDaruma&, EstadoFiscalEmulado& e) { return dataHora(e.agora()); });
    tratarComando(Esc('\xDD'), [this, dataHora](const PedidoDaruma&, EstadoFiscalEmulado&) {
        return dataHora(identidade.dataSB);
    });
    tratarComando(Esc('\xE5'), [this, fs2000](const PedidoDaruma&, EstadoFiscalEmulado&) {
        Layout l(12);
        const QByteArray verao = valor(QStringLiteral("HorarioVerao")) == QLatin1String("1") ? "1" : "0";
        l.por(fs2000 ? 9 : 7, verao);
        if (!fs2000)
            l.por(6, valor(QStringLiteral("Arredonda")) == QLatin1String("1") ? "1" : "0");
        return DadosDaruma(l.r);
    });
    tratarComando(Esc('\xE7'), [fs2000](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        QByteArray grupos;
        for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it) {
            const QByteArray taxa = digitos((it->valor * plat::Decimal(100)).parteInteira(), 4);
            const char l = char(it->iss ? 'a' + it.key() - 1 : 'A' + it.key() - 1);
            grupos += fs2000 ? taxa + l : l + taxa;
        }
        // The FS-2000's error field (characters 3..4, "00") opens its groups, and no rate reads from it.
        return DadosDaruma(fs2000 ? "X00--X" + grupos + "XX" : "X" + grupos);
    });

    if (fs2000) {
        // The first contact of an activation, in the FS-345's commands.
        tratarComando(Esc('\xEF'), [](const PedidoDaruma&, EstadoFiscalEmulado&) { return RespostaDaruma(); });
        tratarComando(QByteArray("\x1D\xFF", 2), [](const PedidoDaruma&, EstadoFiscalEmulado&) {
            return DadosDaruma("00000000");
        });
        tratarComando(Esc('\xEB'), [this](const PedidoDaruma&, EstadoFiscalEmulado& e) {
            Layout l(60);
            const int doc = documento();
            l.por(7, doc == 1 ? (fase() >= 3 ? "7" : "1") : doc >= 2 ? "2" : "0");
            l.por(8, digitos(e.COO, 6));
            l.por(14, digitos(valor(QStringLiteral("UltimoItem")).toInt(), 3));
            l.por(29, dinheiro(valorDecimal(QStringLiteral("Subtotal")), 12));
            l.por(41, dinheiro(e.grandeTotal + e.vendaBruta, 18));
            return DadosDaruma(l.r);
        });
        tratarComando(Esc('\xED'), [this](const PedidoDaruma&, EstadoFiscalEmulado& e) {
            Layout l(162 + 14 * 32);
            l.por(7, digitos(valor(QStringLiteral("COOUltimaZ")).toInt() + 1, 6));
            l.por(19, digitos(e.GNF, 6));
            l.por(49, digitos(e.CRO, 6));
            l.por(55, digitos(e.CRZ, 6));
            int k = 0;
            for (const auto& f : e.formasPagamento)
                l.por(163 + 14 * k++, dinheiro(f.total, 14));
            return DadosDaruma(l.r);
        });
        tratarComando(Esc('\xE9'), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
            Layout l(32);
            l.por(17, identidade.numSerie.right(8));
            l.por(29, digitos(identidade.numECF.toInt(), 4));
            return DadosDaruma(l.r);
        });
        tratarComando(Esc('\xEC'), [](const PedidoDaruma&, EstadoFiscalEmulado& e) {
            Layout l(24);
            l.por(7, dinheiro(e.grandeTotal, 18));
            return DadosDaruma(l.r);
        });
        tratarComando(Esc('\xEA'), [](const PedidoDaruma&, EstadoFiscalEmulado& e) {
            Layout l(1423, {}, ' ');
            for (int i = 1; i <= 16; ++i) {
                const auto n = e.naoFiscais.find(i);
                l.por(33 + 22 * (i - 1), n == e.naoFiscais.end() ? QByteArray(22, SEP) : texto(n->descricao.toLatin1(), 22));
            }
            for (int i = 1; i <= 32; ++i) {
                const auto f = e.formasPagamento.find(i);
                l.por(721 + 22 * (i - 1), f == e.formasPagamento.end()
                                              ? QByteArray(22, SEP)
                                              : (f->vinculado ? "V" : " ") + texto(f->descricao.toLatin1(), 21));
            }
            return DadosDaruma(l.r);
        });
        return;
    }

    // --- the FS-345 family -------------------------------------------------------------------------
    tratarComando(Esc('\xF0'), [](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        Layout l(329, Esc('\xF0'));
        l.por(4, dinheiro(e.grandeTotal, 18));
        l.por(22, dinheiro(e.descontos, 14));
        l.por(36, dinheiro(e.cancelamentos, 14));
        l.por(50, dinheiro(e.totais.value(QStringLiteral("I1")), 14));
        l.por(64, dinheiro(e.totais.value(QStringLiteral("N1")), 14));
        l.por(78, dinheiro(e.totais.value(QStringLiteral("F1")), 14));
        int k = 0;
        for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it)
            l.por(92 + 14 * k++, dinheiro(e.totais.value(QStringLiteral("T") + letra(it.key())), 14));
        l.por(316, dinheiro(e.acrescimos, 14));
        return DadosDaruma(l.r);
    });
    tratarComando(Esc('\xF4'), [this](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        Layout l(905, Esc('\xF4'));
        l.por(4, digitos(valor(QStringLiteral("COOUltimaZ")).toInt() + 1, 6));
        l.por(16, digitos(e.GNF, 6));
        l.por(38, digitos(e.CRO, 4));
        l.por(42, digitos(e.CRZ, 4));
        for (auto it = e.formasPagamento.constBegin(); it != e.formasPagamento.constEnd(); ++it)
            if (it.key() <= 16)
                l.por(50 + 14 * (it.key() - 1), dinheiro(it->total, 14));
        l.por(274, dinheiro(valorDecimal(QStringLiteral("Troco")), 14));
        for (auto it = e.naoFiscais.constBegin(); it != e.naoFiscais.constEnd(); ++it)
            if (it.key() <= 16)
                l.por(288 + 18 * (it.key() - 1), dinheiro(it->total, 14) + digitos(it->contador, 4));
        for (int i = 1; i <= 16; ++i) {
            const QStringList v = e.outros.value(chaveVinculado(i)).split(QLatin1Char(';'));
            if (v.size() == 3)
                l.por(618 + 18 * (i - 1), dinheiro(plat::Decimal::deTexto(v.at(1)), 14) + digitos(v.at(0).toInt(), 4));
        }
        return DadosDaruma(l.r);
    });
    tratarComando(Esc('\xEE'), [](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        Layout l(996, {}, ' ');
        for (int i = 1; i <= 16; ++i) {
            const auto n = e.naoFiscais.find(i);
            l.por(22 + 22 * (i - 1), " " + (n == e.naoFiscais.end() ? QByteArray(21, SEP) : texto(n->descricao.toLatin1(), 21)));
            const QStringList v = e.outros.value(chaveVinculado(i)).split(QLatin1Char(';'));
            l.por(374 + 21 * (i - 1), v.size() == 3 ? texto(v.at(2).toLatin1(), 21) : QByteArray(21, SEP));
            const auto f = e.formasPagamento.find(i);
            l.por(710 + 18 * (i - 1), f == e.formasPagamento.end()
                                          ? " " + texto("PAGAMENTO TIPO " + QByteArray(1, char('A' + i - 1)), 17)
                                          : (f->vinculado ? "V" : " ") + texto(f->descricao.toLatin1(), 17));
        }
        return DadosDaruma(l.r);
    });
    tratarComando(Esc('\xEC'), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
        return DadosDaruma("V" + identidade.numSerie.right(8) + "0000");
    });
    tratarComando(Esc('\xFB'), [this](const PedidoDaruma& p, EstadoFiscalEmulado&) {
        const int n = p.apos(2).toInt();
        if (n == 0) {
            Layout l(69, {}, ' ');
            l.por(7, texto(identidade.cnpj, 18));
            l.por(30, texto(identidade.ie, 15));
            l.por(56, texto(identidade.im, 15));
            return DadosDaruma(l.r);
        }
        if (n > identidade.usuario.toInt())
            return DadosDaruma("??");
        return DadosDaruma(digitos(n, 2) + texto(identidade.cnpj, 18));
    });
    tratarComando(Esc('\xE8'), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
        return DadosDaruma(texto(identidade.cliche, 144));
    });
    tratarComando(Esc('\xFA'), [](const PedidoDaruma&, EstadoFiscalEmulado& e) {
        return DadosDaruma(e.diaMovimento.isValid() ? e.diaMovimento.toString(QStringLiteral("ddMMyy")).toLatin1() : "000000");
    });
    // Payment method: ESC 0xDA "PG" + "V" (linked receipts) or "X" + the letter + 17 of description.
    tratarComando(Esc('\xDA'), [](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        const QByteArray t = p.apos(2);
        const int i = posicaoDeLetra(t.size() > 3 ? t.at(3) : 0);
        if (!t.startsWith("PG") || (t.at(2) != 'V' && t.at(2) != 'X') || i == 0 || t.size() != 21)
            return RecusaDaruma(16);
        e.formasPagamento[i] = {QString::fromLatin1(t.mid(4)).trimmed(), plat::Decimal(), t.at(2) == 'V'};
        return RespostaDaruma();
    });
    // Voucher: ESC 0xE2 + "V" (linked receipt), "+" or "-" + 21 of description, at the first free one.
    tratarComando(Esc('\xE2'), [](const PedidoDaruma& p, EstadoFiscalEmulado& e) {
        const QByteArray t = p.apos(2);
        if (t.size() != 22 || !QByteArray("V+-").contains(t.at(0)))
            return RecusaDaruma(16);
        const QString descricao = QString::fromLatin1(t.mid(1)).trimmed();
        if (t.at(0) == 'V') {
            int i = 1;
            while (i <= 16 && e.outros.contains(chaveVinculado(i)))
                ++i;
            if (i > 16)
                return RecusaDaruma(16);
            e.outros.insert(chaveVinculado(i), QStringLiteral("0;0.00;") + descricao);
        } else {
            const int i = primeiraLivre(e.naoFiscais, 1, 16);
            if (i == 0)
                return RecusaDaruma(16);
            e.naoFiscais[i] = {descricao, plat::Decimal(), 0};
        }
        return RespostaDaruma();
    });
}

}  // namespace ecfteste
