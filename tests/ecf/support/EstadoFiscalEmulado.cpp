#include "EstadoFiscalEmulado.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace ecfteste {

void EstadoFiscalEmulado::reducaoZ(const QDate& hoje)
{
    ++CRZ;
    ++COO;
    for (const plat::Decimal& v : totais)
        grandeTotal += v;
    totais.clear();
    vendaBruta = plat::Decimal();
    diaMovimento = QDate();
    diaUltimaZ = hoje;
    estado = estLivre;
}

void EstadoFiscalEmulado::carregar(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    *this = EstadoFiscalEmulado();
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString l = in.readLine();
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        if (igual <= 0)
            continue;
        const QString nome = l.left(igual);
        const QString valor = l.mid(igual + 1);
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
            vendaBruta = plat::Decimal::deTexto(valor);
        else if (nome == QLatin1String("GrandeTotal"))
            grandeTotal = plat::Decimal::deTexto(valor);
        else if (nome == QLatin1String("DiaMovimento"))
            diaMovimento = QDate::fromString(valor, Qt::ISODate);
        else if (nome == QLatin1String("DiaUltimaZ"))
            diaUltimaZ = QDate::fromString(valor, Qt::ISODate);
        else if (nome.startsWith(QLatin1String("Total.")))
            totais.insert(nome.mid(6), plat::Decimal::deTexto(valor));
    }
}

void EstadoFiscalEmulado::gravar(const QString& arquivo) const
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&f);
    out << "Estado=" << int(estado) << '\n'
        << "COO=" << COO << '\n'
        << "CCF=" << CCF << '\n'
        << "GNF=" << GNF << '\n'
        << "CRZ=" << CRZ << '\n'
        << "CRO=" << CRO << '\n'
        << "VendaBruta=" << vendaBruta.paraTexto() << '\n'
        << "GrandeTotal=" << grandeTotal.paraTexto() << '\n'
        << "DiaMovimento=" << diaMovimento.toString(Qt::ISODate) << '\n'
        << "DiaUltimaZ=" << diaUltimaZ.toString(Qt::ISODate) << '\n';
    for (auto it = totais.constBegin(); it != totais.constEnd(); ++it)
        out << "Total." << it.key() << '=' << it.value().paraTexto() << '\n';
    out.flush();
    f.commit();
}

}  // namespace ecfteste
