/*
 * Turns sale type codes into display names, both in the program and as SQL text. Nome holds the
 * only table and the other functions build on it, so a query and a screen show the same names.
 */
#include "TiposVenda.h"

namespace tipovenda {

QString Nome(QChar codigo)
{
    switch (codigo.unicode()) {
    case Mesa: return QStringLiteral("Mesa");
    case Comanda: return QStringLiteral("Comanda");
    case Balcao: return QStringLiteral("Balcão");
    case PDV: return QStringLiteral("PDV");
    case Delivery: return QStringLiteral("Delivery");
    case Encomenda: return QStringLiteral("Encomenda");
    // An unknown code gives an empty name, which Nomes still adds, so its list stays in step with
    // codigos.
    default: return QString();
    }
}

QStringList Nomes(QStringView codigos)
{
    QStringList r;
    for (const QChar c : codigos)
        r << Nome(c);
    return r;
}

QString NomeNaLista(const QString& ven_024, QStringView nomeados, const QString& outro)
{
    // Only a text of exactly one character can be a code; an empty or longer one gives outro.
    if (ven_024.size() == 1 && nomeados.contains(ven_024.at(0)))
        return Nome(ven_024.at(0));
    return outro;
}

QString SqlNome(const QString& coluna, QStringView nomeados, const QString& outro, bool maiusculas)
{
    QString r = QStringLiteral("case ") + coluna;
    for (const QChar c : nomeados)
        r += QStringLiteral(" when '%1' then '%2'").arg(c, maiusculas ? Nome(c).toUpper() : Nome(c));
    return r + QStringLiteral(" else '%1' end").arg(maiusculas ? outro.toUpper() : outro);
}

}  // namespace tipovenda
