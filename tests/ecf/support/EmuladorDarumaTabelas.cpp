// The Daruma emulator's commands of state and tables: the MFD printer's totals of payment methods
// and vouchers (FS R 0xC9) and its programming (FS C 0xCB, 0xCC, 0xCD, ESC 0xDC), the settings
// (FS C 0xC8 summer time, ESC 0xE4), and the legacy printers' status replies, each field at the
// position the driver reads it:
//  - FS-2000: ESC 0xEB (the document at 7: "0" none, "1" sale, "2" report, "3" linked receipt, "7"
//    payment; COO 8..13, last item 14..16, subtotal 29..40, grand total 41..58), ESC 0xED (initial
//    COO 7..12, GNF 19..24, CRO 49..54, CRZ 55..60, payment totals of 14 from 163), ESC 0xE9 (serial
//    number 17..24, ECF number 29..32), ESC 0xEC (the grand total at the day's start 7..24), ESC 0xEA
//    (16 vouchers of 22 from 33, 32 payment methods of 22 from 721); every reply keeps "00" at 3..4,
//    which that printer's replies hold for their error;
//  - FS-345 family: ESC 0xEC (":V" and the serial number), ESC 0xF0 (":" ESC 0xF0, the grand total
//    at the day's start 4..21, discounts, cancellations, exempt, not taxed and substitution in 14
//    each from 22, the rates' totals of 14 from 92, additions 316..329), ESC 0xF4 (":" ESC 0xF4,
//    initial COO 4..9, GNF 16..21, CRO 38..41, CRZ 42..45, payment totals of 14 from 50, change
//    274..287, vouchers and linked-receipt vouchers as total 14 + counter 4 from 288 and 618), ESC
//    0xEE (vouchers of 22 from 22, linked-receipt vouchers of 21 from 374, payment methods of 18 from
//    710, a method never programmed keeping the name "PAGAMENTO TIPO " + its letter), ESC 0xFB "00"
//    (CNPJ 7..24, IE 30..44, IM 56..70) and + a user number (the number at 2..3, "??" past the last),
//    ESC 0xE8 (cliché from 2), ESC 0xFA (the fiscal day, ddmmyy at 2..7);
//  - both: ESC 0xE5 (summer time at 9 on the FS-2000, 7 on the FS-345 family; rounding at 6), ESC
//    0xE6 and ESC 0xDD (date and time as ddmmyyhhnnss before the CR), ESC 0xE7 (a group of 5 per
//    rate: the FS-345 family the index letter, small for ISSQN, then the rate × 100 in 4; the FS-2000
//    the rate then the letter; the FS-2000's reply ends with two more characters before the CR).
// The legacy tables are by letter: position 1 of EstadoFiscalEmulado's tables is "A".
#include "EmuladorDaruma.h"

namespace ecfteste {

namespace {

constexpr char SEP = char(0xFF);
// The legacy printers' refusal when a table is full: "Não há memória disponível para esta operação".
constexpr int ErroSemMemoria = 14;
// The MFD printer's refusals of programming: a position already taken, a bad index.
constexpr int ErroSintaxe = 16;
constexpr int EstendidoIndice = 40;

QByteArray dataHoraCurta(const QDateTime& t)
{
    return t.toString(QStringLiteral("ddMMyyHHmmss")).toLatin1();
}

char letra(int posicao, bool minuscula = false)
{
    return char((minuscula ? 'a' : 'A') + posicao - 1);
}

plat::Decimal somaTotais(const EstadoFiscalEmulado& e, const QStringList& indices)
{
    plat::Decimal t;
    for (const QString& i : indices)
        t += e.totais.value(i);
    return t;
}

// The first free position of a table, up to `maior` (0: none).
template <typename Tabela>
int livre(const Tabela& tabela, int desde, int maior)
{
    for (int i = desde; i <= maior; ++i)
        if (!tabela.contains(i))
            return i;
    return 0;
}

}  // namespace

void EmuladorDaruma::instalarTabelas()
{
    using E = EstadoFiscalEmulado;
    const QByteArray fsR9("\x1CR\xC9", 3), fsC("\x1C" "C", 2);

    // --- MFD ------------------------------------------------------------------------------------

    // Totals and counters: "009" + the payment method, "010" / "011" + the voucher, in 2 digits.
    tratarComando(fsR9, [this](const PedidoDaruma& p, E& e) {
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
            return RecusaDaruma(ErroSintaxe, EstendidoIndice);
        return DadosDaruma(QByteArray(1, char(0xC9)) + sub + v);
    });
    // Programming a payment method, a voucher or a report: the index in 2 digits and the name in 15.
    auto programa = [](auto membro, int menor) {
        return [membro, menor](const PedidoDaruma& p, E& e) {
            auto& tabela = e.*membro;
            const int i = p.apos(3).left(2).toInt();
            const QString nome = QString::fromLatin1(p.apos(5)).trimmed();
            if (i < menor || i > 20 || nome.isEmpty())
                return RecusaDaruma(ErroSintaxe, EstendidoIndice);
            if (tabela.contains(i))
                return RecusaDaruma(ErroSintaxe, 39);
            tabela[i].descricao = nome;
            return RespostaDaruma();
        };
    };
    tratarComando(fsC + '\xCB', [programa](const PedidoDaruma& p, E& e) {
        RespostaDaruma r = programa(&E::formasPagamento, 2)(p, e);
        if (!r.recusada())
            e.formasPagamento[p.apos(3).left(2).toInt()].vinculado = true;
        return r;
    });
    tratarComando(fsC + '\xCC', programa(&E::naoFiscais, 3));
    tratarComando(fsC + '\xCD', programa(&E::relatorios, 2));
    // A rate: ESC 0xDC [+ "S" for ISSQN] + the rate × 100 in 4 digits, at the first free position.
    if (m_modelo != Modelo::FS2000)
        tratarComando(QByteArray("\x1B\xDC", 2), [](const PedidoDaruma& p, E& e) {
            const QByteArray a = p.apos(2);
            const bool iss = a.startsWith('S');
            const QByteArray valor = iss ? a.mid(1) : a;
            const int i = livre(e.aliquotas, 1, 16);
            if (valor.size() != 4 || i == 0)
                return RecusaDaruma(ErroSemMemoria);
            e.aliquotas[i] = {deDigitos(valor, 2), iss};
            return RespostaDaruma();
        });
    if (mfd())
        tratarComando(fsC + '\xC8', [this](const PedidoDaruma& p, E&) {
            definirValor(QStringLiteral("HorarioVerao"), p.apos(3) == "1" ? QStringLiteral("1") : QString());
            return RespostaDaruma();
        });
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

    // --- both legacy generations ---------------------------------------------------------------

    const bool fs2000 = m_modelo == Modelo::FS2000;
    tratarComando(QByteArray("\x1B\xE5", 2), [this, fs2000](const PedidoDaruma&, E&) {
        const bool verao = valor(QStringLiteral("HorarioVerao")) == QLatin1String("1");
        const bool arredonda = valor(QStringLiteral("Arredonda")) == QLatin1String("1");
        LeiauteDaruma l(12);
        l.em(6, arredonda ? "1" : "0").em(fs2000 ? 9 : 7, verao ? "1" : "0");
        return DadosDaruma(l.dados());
    });
    tratarComando(QByteArray("\x1B\xE6", 2), [](const PedidoDaruma&, E& e) {
        return DadosDaruma("000" + dataHoraCurta(e.agora()));
    });
    tratarComando(QByteArray("\x1B\xDD", 2), [this](const PedidoDaruma&, E&) {
        return DadosDaruma("000" + dataHoraCurta(identidade.dataSB));
    });
    tratarComando(QByteArray("\x1B\xE7", 2), [fs2000](const PedidoDaruma&, E& e) {
        QByteArray r = "0";
        for (auto it = e.aliquotas.cbegin(); it != e.aliquotas.cend(); ++it) {
            const char l = letra(it.key(), it->iss);
            r += fs2000 ? dinheiro(it->valor, 4) + l : l + dinheiro(it->valor, 4);
        }
        if (fs2000)
            r += "00";
        return DadosDaruma(r);
    });
    if (mfd())
        return;

    // --- FS-2000 -------------------------------------------------------------------------------

    if (fs2000) {
        tratarComando(QByteArray("\x1B\xEB", 2), [this](const PedidoDaruma&, E& e) {
            const int doc = documento();
            const char c = doc == 1 ? (fase() >= 2 ? '7' : '1') : doc == 4 ? '2' : doc == 3 ? '3' : '0';
            LeiauteDaruma l(58);
            l.em(7, QByteArray(1, c))
                .em(8, digitos(e.COO, 6))
                .em(14, digitos(valor(QStringLiteral("UltimoItem")).toInt(), 3))
                .em(29, dinheiro(valorDecimal(QStringLiteral("Subtotal")), 12))
                .em(41, dinheiro(e.grandeTotal + e.vendaBruta, 18));
            return DadosDaruma(l.dados());
        });
        tratarComando(QByteArray("\x1B\xED", 2), [this](const PedidoDaruma&, E& e) {
            LeiauteDaruma l(162 + 14 * 32);
            l.em(7, digitos(valor(QStringLiteral("COOUltimaZ")).toInt() + 1, 6))
                .em(19, digitos(e.GNF, 6))
                .em(49, digitos(e.CRO, 6))
                .em(55, digitos(e.CRZ, 6));
            int k = 0;
            for (const auto& f : e.formasPagamento)
                l.em(163 + 14 * k++, dinheiro(f.total, 14));
            return DadosDaruma(l.dados());
        });
        tratarComando(QByteArray("\x1B\xE9", 2), [this](const PedidoDaruma&, E&) {
            LeiauteDaruma l(32);
            l.em(17, texto(identidade.numSerie.right(8), 8)).em(29, digitos(identidade.numECF.toInt(), 4));
            return DadosDaruma(l.dados());
        });
        tratarComando(QByteArray("\x1B\xEC", 2), [](const PedidoDaruma&, E& e) {
            return DadosDaruma(LeiauteDaruma(24).em(7, dinheiro(e.grandeTotal, 18)).dados());
        });
        tratarComando(QByteArray("\x1B\xEA", 2), [](const PedidoDaruma&, E& e) {
            LeiauteDaruma l(1424, ' ');
            l.em(2, "0000");
            for (int i = 1; i <= 16; ++i) {
                const auto n = e.naoFiscais.find(i);
                l.em(33 + 22 * (i - 1), n == e.naoFiscais.end() ? QByteArray(22, SEP) : texto(n->descricao.toLatin1(), 22));
            }
            for (int i = 1; i <= 32; ++i) {
                const auto f = e.formasPagamento.find(i <= 16 ? i : i + 34);
                l.em(721 + 22 * (i - 1), f == e.formasPagamento.end()
                                             ? QByteArray(22, SEP)
                                             : (f->vinculado ? "V" : " ") + texto(f->descricao.toLatin1(), 21));
            }
            return DadosDaruma(l.dados());
        });
        return;
    }

    // --- FS-345 family -------------------------------------------------------------------------

    tratarComando(QByteArray("\x1B\xEC", 2), [this](const PedidoDaruma&, E&) {
        return DadosDaruma("V" + identidade.numSerie.right(8));
    });
    tratarComando(QByteArray("\x1B\xF0", 2), [](const PedidoDaruma&, E& e) {
        LeiauteDaruma l(329);
        l.em(2, QByteArray("\x1B\xF0", 2))
            .em(4, dinheiro(e.grandeTotal, 18))
            .em(22, dinheiro(e.descontos, 14))
            .em(36, dinheiro(e.cancelamentos, 14))
            .em(50, dinheiro(somaTotais(e, {QStringLiteral("I1"), QStringLiteral("I2")}), 14))
            .em(64, dinheiro(somaTotais(e, {QStringLiteral("N1"), QStringLiteral("N2")}), 14))
            .em(78, dinheiro(somaTotais(e, {QStringLiteral("F1"), QStringLiteral("F2")}), 14))
            .em(316, dinheiro(e.acrescimos, 14));
        int k = 0;
        for (auto it = e.aliquotas.cbegin(); it != e.aliquotas.cend(); ++it)
            l.em(92 + 14 * k++, dinheiro(e.totais.value(QStringLiteral("T") + QLatin1Char(letra(it.key()))), 14));
        return DadosDaruma(l.dados());
    });
    tratarComando(QByteArray("\x1B\xF4", 2), [this](const PedidoDaruma&, E& e) {
        LeiauteDaruma l(905);
        l.em(2, QByteArray("\x1B\xF4", 2))
            .em(4, digitos(valor(QStringLiteral("COOUltimaZ")).toInt() + 1, 6))
            .em(16, digitos(e.GNF, 6))
            .em(38, digitos(e.CRO, 4))
            .em(42, digitos(e.CRZ, 4))
            .em(274, dinheiro(valorDecimal(QStringLiteral("Troco")), 14));
        for (int i = 1; i <= 16; ++i) {
            l.em(50 + 14 * (i - 1), dinheiro(e.formasPagamento.value(i).total, 14));
            const auto n = e.naoFiscais.value(i);
            l.em(288 + 18 * (i - 1), dinheiro(n.total, 14) + digitos(n.contador, 4));
            const QString v = QStringLiteral("CNFV.%1").arg(i);
            l.em(618 + 18 * (i - 1), dinheiro(valorDecimal(v + QStringLiteral(".Total")), 14) +
                                         digitos(valor(v + QStringLiteral(".Contador")).toInt(), 4));
        }
        return DadosDaruma(l.dados());
    });
    tratarComando(QByteArray("\x1B\xEE", 2), [this](const PedidoDaruma&, E& e) {
        LeiauteDaruma l(997, ' ');
        l.em(2, QByteArray(20, '0'));
        for (int i = 1; i <= 16; ++i) {
            const auto n = e.naoFiscais.find(i);
            l.em(22 + 22 * (i - 1), n == e.naoFiscais.end() ? QByteArray(22, SEP) : " " + texto(n->descricao.toLatin1(), 21));
            const QString v = valor(QStringLiteral("CNFV.%1").arg(i));
            l.em(374 + 21 * (i - 1), v.isEmpty() ? QByteArray(21, SEP) : texto(v.toLatin1(), 21));
            const auto f = e.formasPagamento.find(i);
            l.em(710 + 18 * (i - 1), f == e.formasPagamento.end()
                                         ? "X" + texto("PAGAMENTO TIPO " + QByteArray(1, letra(i)), 17)
                                         : (f->vinculado ? "V" : "X") + texto(f->descricao.toLatin1(), 17));
        }
        return DadosDaruma(l.dados());
    });
    tratarComando(QByteArray("\x1B\xDA" "PG", 4), [](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(4);
        const int i = a.size() >= 2 ? a.at(1) - 'A' + 1 : 0;
        if (i < 1 || i > 16 || (a.at(0) != 'V' && a.at(0) != 'X'))
            return RecusaDaruma(ErroSintaxe);
        e.formasPagamento[i] = {QString::fromLatin1(a.mid(2)).trimmed(), plat::Decimal(), a.at(0) == 'V'};
        return RespostaDaruma();
    });
    // A voucher: "V" a linked-receipt one, "+" or "-" a non-fiscal one, at the first free letter.
    tratarComando(QByteArray("\x1B\xE2", 2), [this](const PedidoDaruma& p, E& e) {
        const QByteArray a = p.apos(2);
        const QString nome = QString::fromLatin1(a.mid(1)).trimmed();
        if (a.isEmpty() || nome.isEmpty())
            return RecusaDaruma(ErroSintaxe);
        if (a.at(0) == 'V') {
            for (int i = 1; i <= 16; ++i)
                if (valor(QStringLiteral("CNFV.%1").arg(i)).isEmpty()) {
                    definirValor(QStringLiteral("CNFV.%1").arg(i), nome);
                    return RespostaDaruma();
                }
            return RecusaDaruma(ErroSemMemoria);
        }
        const int i = livre(e.naoFiscais, 1, 16);
        if (i == 0)
            return RecusaDaruma(ErroSemMemoria);
        e.naoFiscais[i] = {nome, plat::Decimal(), 0};
        return RespostaDaruma();
    });
    // From version 345: the identity, the users, the cliché and the fiscal day.
    if (m_modelo == Modelo::FS315)
        return;
    tratarComando(QByteArray("\x1B\xFB", 2), [this](const PedidoDaruma& p, E&) {
        const int n = p.apos(2).toInt();
        if (n == 0) {
            LeiauteDaruma l(70, ' ');
            l.em(2, "00000").em(7, texto(identidade.cnpj, 18)).em(30, texto(identidade.ie, 15)).em(56, texto(identidade.im, 15));
            return DadosDaruma(l.dados());
        }
        const int usuarios = identidade.usuario.toInt();
        return DadosDaruma(n <= usuarios ? digitos(n, 2) + texto(identidade.cnpj, 18) : QByteArray("??"));
    });
    tratarComando(QByteArray("\x1B\xE8", 2), [this](const PedidoDaruma&, E&) {
        return DadosDaruma(texto(identidade.cliche, 144));
    });
    tratarComando(QByteArray("\x1B\xFA", 2), [](const PedidoDaruma&, E& e) {
        const QDate d = e.diaMovimento.isValid() ? e.diaMovimento : e.agora().date();
        return DadosDaruma(d.toString(QStringLiteral("ddMMyy")).toLatin1());
    });
}

}  // namespace ecfteste
