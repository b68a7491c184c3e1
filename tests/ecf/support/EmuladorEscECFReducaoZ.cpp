// The emulated ESC/ECF printer's Z registers. Each Z reduction leaves a record of its day in the state
// file ("EscECF.Z.<CRZ>", the fields of register "17|" + CRZ joined by "|"), so an emulator started
// again answers the same: register "17|" + CRZ, the Epson register "99|30&" + CRZ and the
// fiscal-memory reading by reductions (command 22 to the serial line). The record holds every
// totalizer as three fields (code, rate, amount); register 17 gives them as each maker does: a Daruma
// the non-taxed ones as pairs (code, amount), an Epson none of them (they are in its register 99). A
// Bematech keeps only its last reduction in register 17 and answers any CRZ with it; the others
// answer a CRZ they never reduced empty.
#include "EmuladorEscECF.h"

#include <QStringList>

namespace ecfteste {

namespace {

constexpr int ComandoReducaoZ = 21;
constexpr int ComandoLeituraMF = 22;

QString chaveZ(int crz)
{
    return QStringLiteral("EscECF.Z.%1").arg(crz);
}

QByteArray taxa(const plat::Decimal& v)
{
    return QByteArray::number((v * 100).parteInteira()).rightJustified(4, '0');
}

// The day's fields as register 17 gives them, taken before the reduction clears the day.
QList<QByteArray> registroDoDia(const EstadoFiscalEmulado& e, const QDateTime& emissao, int coo)
{
    const QDate dia = e.diaMovimento.isValid() ? e.diaMovimento : emissao.date();
    QList<QByteArray> c{QByteArray::number(e.CRZ + 1),
                        EmuladorEscECF::data(dia),
                        EmuladorEscECF::data(emissao.date()) + EmuladorEscECF::hora(emissao.time()),
                        QByteArray::number(e.CRO),
                        e.outros.value(QStringLiteral("EscECF.COOInicial"), QString::number(coo)).toLatin1(),
                        QByteArray::number(coo),
                        "0",
                        EmuladorEscECF::dinheiro(e.vendaBruta),
                        EmuladorEscECF::dinheiro(e.descontos),
                        EmuladorEscECF::dinheiro(e.acrescimos),
                        EmuladorEscECF::dinheiro(e.cancelamentos),
                        "0",
                        "0",
                        "0"};
    for (auto it = e.aliquotas.begin(); it != e.aliquotas.end(); ++it) {
        const QString indice = QStringLiteral("%1").arg(it.key(), 2, 10, QLatin1Char('0'));
        c << QByteArray(it->iss ? "S" : "T") << taxa(it->valor) << EmuladorEscECF::dinheiro(e.totais.value(indice));
    }
    for (auto it = e.totais.begin(); it != e.totais.end(); ++it) {
        if (it.key().isEmpty() || it.key().at(0).isDigit())
            continue;
        c << it.key().toLatin1() << "0" << EmuladorEscECF::dinheiro(*it);
    }
    return c;
}

QList<QByteArray> registroGravado(const EstadoFiscalEmulado& e, int crz)
{
    const QString r = e.outros.value(chaveZ(crz));
    if (r.isEmpty())
        return {};
    QList<QByteArray> c;
    for (const QString& f : r.split(QLatin1Char('|')))
        c << f.toLatin1();
    return c;
}

bool tributado(const QByteArray& codigo)
{
    return codigo == "T" || codigo == "S";
}

QList<QByteArray> registro17(const QList<QByteArray>& z, bool daruma, bool epson)
{
    QList<QByteArray> c = z.mid(0, 14);
    for (qsizetype i = 14; i + 2 < z.size(); i += 3) {
        if (tributado(z.at(i)))
            c << z.at(i) << z.at(i + 1) << z.at(i + 2);
        else if (daruma)
            c << z.at(i) << z.at(i + 2);
        else if (!epson)
            c << z.at(i) << z.at(i + 1) << z.at(i + 2);
    }
    return c;
}

plat::Decimal centavos(const QByteArray& t)
{
    return plat::Decimal(t.toLongLong()).dividido(100, 2);
}

// The record of one reduction as the printed fiscal-memory reading lays it out.
QStringList linhasMF(const QList<QByteArray>& z)
{
    const auto valor = [](const QByteArray& t) { return centavos(t).paraTextoBrasil(2); };
    const auto metade = [](const QString& t) { return t.leftJustified(24); };
    const QString data = QString::fromLatin1(z.at(1));
    QStringList l;
    l << QString::fromLatin1(z.at(0)).rightJustified(4, QLatin1Char('0')) + QString(7, QLatin1Char(' ')) +
             QString::fromLatin1(z.at(3)).rightJustified(3, QLatin1Char('0')) + QStringLiteral("  ") +
             QString::fromLatin1(z.at(5)).rightJustified(9, QLatin1Char('0')) + QStringLiteral("  ") +
             data.left(2) + QLatin1Char('/') + data.mid(2, 2) + QLatin1Char('/') + data.mid(4, 4) +
             QStringLiteral(" 00:00:00");
    l << QString();
    l << QStringLiteral("000000 ") + valor(z.at(7));
    QStringList nomes{metade(QStringLiteral("DT=") + valor(z.at(8))), metade(QStringLiteral("AT=") + valor(z.at(9))),
                      metade(QStringLiteral("CT=") + valor(z.at(10)))};
    for (qsizetype i = 14; i + 2 < z.size(); i += 3) {
        if (tributado(z.at(i))) {
            const plat::Decimal t = centavos(z.at(i + 1));
            QString texto = t.paraTextoBrasil(2, false).rightJustified(5, QLatin1Char('0'));
            nomes << metade(QString::fromLatin1(z.at(i)) + texto + QStringLiteral("%=") + valor(z.at(i + 2)));
        } else {
            nomes << metade(QString::fromLatin1(z.at(i)) + QLatin1Char('=') + valor(z.at(i + 2)));
        }
    }
    for (qsizetype i = 0; i < nomes.size(); i += 2)
        l << nomes.at(i) + (i + 1 < nomes.size() ? nomes.at(i + 1) : QString());
    l << QString(48, QLatin1Char('-'));
    return l;
}

}  // namespace

void EmuladorEscECF::instalarReducaoZ()
{
    // The Z itself belongs to the documents; here it is only watched, to record the day it closes.
    Tratador z = m_tratadores.count(ComandoReducaoZ) ? m_tratadores[ComandoReducaoZ] : Tratador();
    tratarComando(ComandoReducaoZ, [z](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        const int crz = e.CRZ;
        const QDateTime emissao = e.agora();
        const QList<QByteArray> dia = registroDoDia(e, emissao, e.COO + 1);
        RespostaEscECF r;
        if (z)
            r = z(p, e);
        else
            e.reducaoZ(emissao.date());
        if (r.cat == 0 && e.CRZ == crz + 1) {
            e.outros.insert(chaveZ(e.CRZ), QString::fromLatin1(dia.join('|')));
            e.outros.insert(QStringLiteral("EscECF.UltimaZ"), QString::number(e.CRZ));
            e.outros.remove(QStringLiteral("EscECF.COOInicial"));
        }
        return r;
    });

    tratarRegistrador(QStringLiteral("17"), [this](const QString& indice, EstadoFiscalEmulado& e) {
        const int crz = isBematech() ? e.outros.value(QStringLiteral("EscECF.UltimaZ")).toInt() : indice.toInt();
        const QList<QByteArray> z = registroGravado(e, crz);
        return std::optional(z.isEmpty() ? z : registro17(z, isDaruma(), isEpson()));
    });

    const Registrador antes99 = m_registradores.count(QStringLiteral("99")) ? m_registradores[QStringLiteral("99")]
                                                                              : Registrador();
    tratarRegistrador(QStringLiteral("99"), [this, antes99](const QString& indice, EstadoFiscalEmulado& e)
                          -> std::optional<QList<QByteArray>> {
        if (!indice.startsWith(QLatin1String("30&")) || !isEpson())
            return antes99 ? antes99(indice, e) : std::nullopt;
        const QList<QByteArray> z = registroGravado(e, indice.mid(3).toInt());
        if (z.isEmpty())
            return QList<QByteArray>();
        // Four empty lists, the counters, the grand total, two more empty lists and the non-taxed
        // ICMS and ISSQN codes with their amounts.
        QList<QByteArray> p(11, "0");
        p << QByteArray::number(e.GNF) << "0" << "0" << QByteArray::number(e.CCF) << "0" << "0" << "0" << "0"
          << "0" << "0" << "0" << EmuladorEscECF::dinheiro(e.grandeTotal);
        while (p.size() < 41)
            p << "0";
        QList<QByteArray> icms, issqn, vIcms, vIssqn;
        for (qsizetype i = 14; i + 2 < z.size(); i += 3) {
            if (tributado(z.at(i)))
                continue;
            (z.at(i).size() > 2 ? issqn : icms) << z.at(i);
            (z.at(i).size() > 2 ? vIssqn : vIcms) << z.at(i + 2);
        }
        p << QByteArray::number(icms.size()) << icms << vIcms;
        p << QByteArray::number(issqn.size()) << issqn << vIssqn;
        return p;
    });

    // The fiscal-memory reading of a range of reductions, to the serial line; any other form of
    // command 22 is the documents'.
    Tratador mf = m_tratadores.count(ComandoLeituraMF) ? m_tratadores[ComandoLeituraMF] : Tratador();
    tratarComando(ComandoLeituraMF, [mf](const PedidoEscECF& p, EstadoFiscalEmulado& e) {
        if (p.param(0) != "1" || p.param(2) != "2")
            return mf ? mf(p, e) : RecusaEscECF(1, 1);
        QStringList l{QStringLiteral("LEITURA DA MEMORIA FISCAL"), QStringLiteral("CRZ        CRO  COO        DATA")};
        for (int crz = p.param(3).toInt(); crz <= p.param(4).toInt(); ++crz) {
            const QList<QByteArray> z = registroGravado(e, crz);
            if (z.size() >= 14)
                l << linhasMF(z);
        }
        RespostaEscECF r;
        r.campos << (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
        return r;
    });
}

}  // namespace ecfteste
