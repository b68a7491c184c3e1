/*
 * Closes the fiscal day in memory and carries the whole state to and from a text file of
 * "name=value" lines. Saving turns the state into a sorted map of names and texts, then writes one
 * line per entry; loading builds the same map from the lines and rebuilds the state from it. The
 * two directions mirror each other, so a name or value format changed in campos() needs the same
 * change in deCampos(). Names that neither side knows travel through `outros` untouched.
 */
#include "EstadoFiscalEmulado.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace ecfteste {

namespace {

plat::Decimal decimal(const QString& t)
{
    return plat::Decimal::deTexto(t.trimmed());
}

// Two digits keep positions 1 to 99 in numeric order when the map sorts its names as text: 2 gives
// "02", ahead of "10". toInt() reads "02" back as 2.
QString posicao(int i)
{
    return QString::number(i).rightJustified(2, QLatin1Char('0'));
}

// "a;b;resto": the first n fields split at ";", the last one whatever is left.
QStringList partes(const QString& valor, int n)
{
    // With n = 3, "N;0.00;Vale;loja" gives "N", "0.00" and "Vale;loja", so a description may hold
    // ";". Too few separators give an empty list, which the callers take as a line to skip.
    QStringList r;
    qsizetype de = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const qsizetype p = valor.indexOf(QLatin1Char(';'), de);
        if (p < 0)
            return {};
        r << valor.mid(de, p - de);
        de = p + 1;
    }
    r << valor.mid(de);
    return r;
}

}  // namespace

void EstadoFiscalEmulado::reducaoZ(const QDate& hoje)
{
    ++CRZ;
    ++COO;
    // Has to run before the totals are cleared. Totals of 10.00 under "01" and 5.00 under "F1"
    // raise the grand total by 15.00; gross sales are not what is added.
    for (const plat::Decimal& v : totais)
        grandeTotal += v;
    totais.clear();
    vendaBruta = plat::Decimal();
    descontos = acrescimos = cancelamentos = plat::Decimal();
    // A null movement day makes zPendente() false until another movement is opened.
    diaMovimento = QDate();
    diaUltimaZ = hoje;
    estado = estLivre;
}

QMap<QString, QString> EstadoFiscalEmulado::campos() const
{
    // Starting from the unknown names lets the state's own fields win, since insert() replaces an
    // entry of the same name.
    QMap<QString, QString> c = outros;
    c.insert(QStringLiteral("Estado"), QString::number(int(estado)));
    c.insert(QStringLiteral("COO"), QString::number(COO));
    c.insert(QStringLiteral("CCF"), QString::number(CCF));
    c.insert(QStringLiteral("GNF"), QString::number(GNF));
    c.insert(QStringLiteral("CRZ"), QString::number(CRZ));
    c.insert(QStringLiteral("CRO"), QString::number(CRO));
    c.insert(QStringLiteral("VendaBruta"), vendaBruta.paraTexto());
    c.insert(QStringLiteral("GrandeTotal"), grandeTotal.paraTexto());
    c.insert(QStringLiteral("Descontos"), descontos.paraTexto());
    c.insert(QStringLiteral("Acrescimos"), acrescimos.paraTexto());
    c.insert(QStringLiteral("Cancelamentos"), cancelamentos.paraTexto());
    // A null date is written as empty text, which reads back as a null date.
    c.insert(QStringLiteral("DiaMovimento"), diaMovimento.toString(Qt::ISODate));
    c.insert(QStringLiteral("DiaUltimaZ"), diaUltimaZ.toString(Qt::ISODate));
    // Whole seconds only: milliseconds of a stopped clock are not kept. An empty value reads back
    // as invalid, and agora() then follows the machine's clock.
    c.insert(QStringLiteral("Relogio"), relogio.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    for (auto it = totais.constBegin(); it != totais.constEnd(); ++it)
        c.insert(QStringLiteral("Total.") + it.key(), it.value().paraTexto());
    for (auto it = aliquotas.constBegin(); it != aliquotas.constEnd(); ++it)
        c.insert(QStringLiteral("Aliquota.") + posicao(it.key()),
                 it->valor.paraTexto() + (it->iss ? QStringLiteral(" S") : QString()));
    for (auto it = formasPagamento.constBegin(); it != formasPagamento.constEnd(); ++it)
        c.insert(QStringLiteral("Pagamento.") + posicao(it.key()),
                 QString(it->vinculado ? QLatin1Char('S') : QLatin1Char('N')) + QLatin1Char(';') +
                     it->total.paraTexto() + QLatin1Char(';') + it->descricao);
    for (auto it = relatorios.constBegin(); it != relatorios.constEnd(); ++it)
        c.insert(QStringLiteral("Relatorio.") + posicao(it.key()),
                 QString::number(it->contador) + QLatin1Char(';') + it->descricao);
    for (auto it = naoFiscais.constBegin(); it != naoFiscais.constEnd(); ++it)
        c.insert(QStringLiteral("NaoFiscal.") + posicao(it.key()), QString::number(it->contador) + QLatin1Char(';') +
                                                                        it->total.paraTexto() + QLatin1Char(';') +
                                                                        it->descricao);
    return c;
}

// Everything is reset first, so a name absent from the map ends at its default (CRO at 1, for
// instance) instead of keeping its earlier value.
void EstadoFiscalEmulado::deCampos(const QMap<QString, QString>& campos)
{
    *this = EstadoFiscalEmulado();
    for (auto it = campos.constBegin(); it != campos.constEnd(); ++it) {
        const QString& nome = it.key();
        const QString& valor = it.value();
        // Only the first dot separates: "Yanco.MF.12" has the group "Yanco" and the key "MF.12",
        // matches no table and goes whole into `outros`.
        const qsizetype ponto = nome.indexOf(QLatin1Char('.'));
        const QString grupo = ponto > 0 ? nome.left(ponto) : QString();
        const QString chave = ponto > 0 ? nome.mid(ponto + 1) : QString();
        bool numero = false;
        // Tables indexed by position need a numeric key; "Aliquota.x" falls through to `outros`.
        // "Total" keys stay text, because "F1" is a valid one.
        const int pos = chave.toInt(&numero);
        if (nome == QLatin1String("Estado"))
            estado = TVOZaECFEstado(valor.toInt());
        else if (nome == QLatin1String("COO"))
            COO = valor.toInt();
        else if (nome == QLatin1String("CCF"))
            CCF = valor.toInt();
        else if (nome == QLatin1String("GNF"))
            GNF = valor.toInt();
        else if (nome == QLatin1String("CRZ"))
            CRZ = valor.toInt();
        else if (nome == QLatin1String("CRO"))
            CRO = valor.toInt();
        else if (nome == QLatin1String("VendaBruta"))
            vendaBruta = decimal(valor);
        else if (nome == QLatin1String("GrandeTotal"))
            grandeTotal = decimal(valor);
        else if (nome == QLatin1String("Descontos"))
            descontos = decimal(valor);
        else if (nome == QLatin1String("Acrescimos"))
            acrescimos = decimal(valor);
        else if (nome == QLatin1String("Cancelamentos"))
            cancelamentos = decimal(valor);
        else if (nome == QLatin1String("DiaMovimento"))
            diaMovimento = QDate::fromString(valor, Qt::ISODate);
        else if (nome == QLatin1String("DiaUltimaZ"))
            diaUltimaZ = QDate::fromString(valor, Qt::ISODate);
        else if (nome == QLatin1String("Relogio"))
            relogio = QDateTime::fromString(valor, Qt::ISODate);
        else if (grupo == QLatin1String("Total"))
            totais.insert(chave, decimal(valor));
        else if (grupo == QLatin1String("Aliquota") && numero)
            aliquotas.insert(pos, {decimal(valor.section(QLatin1Char(' '), 0, 0)),
                                   valor.trimmed().endsWith(QLatin1String(" S"))});
        else if (grupo == QLatin1String("Pagamento") && numero) {
            // The text order is flag, total, description, while the struct starts with the
            // description, hence the reversed indexes. A value with too few fields is dropped, not
            // kept in `outros`.
            const QStringList p = partes(valor, 3);
            if (!p.isEmpty())
                formasPagamento.insert(pos, {p[2], decimal(p[1]), p[0] == QLatin1String("S")});
        } else if (grupo == QLatin1String("Relatorio") && numero) {
            const QStringList p = partes(valor, 2);
            if (!p.isEmpty())
                relatorios.insert(pos, {p[1], p[0].toInt()});
        } else if (grupo == QLatin1String("NaoFiscal") && numero) {
            const QStringList p = partes(valor, 3);
            if (!p.isEmpty())
                naoFiscais.insert(pos, {p[2], decimal(p[1]), p[0].toInt()});
        } else
            outros.insert(nome, valor);
    }
}

void EstadoFiscalEmulado::carregar(const QString& arquivo)
{
    QFile f(arquivo);
    // Returning here leaves the object as it was, whereas a file that opens but is empty resets it
    // through deCampos().
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QMap<QString, QString> c;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString l = in.readLine();
        // The first "=" ends the name, so a value may contain others. Lines without one, or with
        // nothing before it, are skipped; of a repeated name the last line wins.
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        if (igual > 0)
            c.insert(l.left(igual), l.mid(igual + 1));
    }
    deCampos(c);
}

void EstadoFiscalEmulado::gravar(const QString& arquivo) const
{
    // QSaveFile writes to a temporary file and replaces the target only at commit(), so an
    // interrupted save leaves the previous state whole.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&f);
    const QMap<QString, QString> c = campos();
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        out << it.key() << '=' << it.value() << '\n';
    // The stream holds text in its own buffer; without this flush commit() could finish the file
    // before the last lines reached it.
    out.flush();
    f.commit();
}

}  // namespace ecfteste
