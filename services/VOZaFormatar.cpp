// Display layouts of document numbers and telephone numbers. Printouts and screens call them with
// whatever was stored, so none of them fails: a number of another length is padded or cut.
#include "VOZaValidador.h"

#include "VOZaValidadorUtil.h"

using namespace vozaval;

namespace {

// The mask's places, "9" for one character each, filled from the padded text.
QString encaixar(const QString& texto, const QString& mascara)
{
    // A place with no character left for it becomes a space, and text beyond the last "9" is
    // dropped: "12345678909" in the CPF mask gives "123.456.789-09".
    QString r;
    qsizetype i = 0;
    for (const QChar c : mascara) {
        if (c == u'9')
            r += i < texto.size() ? texto.at(i++) : QChar(u' ');
        else
            r += c;
    }
    return r;
}

}  // namespace

QString FormatarCPF(const QString& AValue)
{
    return encaixar(completarEsquerda(somenteNumeros(AValue), 11, u'0'), QStringLiteral("999.999.999-99"));
}

QString FormatarCNPJ(const QString& AValue)
{
    return encaixar(completarEsquerda(somenteNumeros(AValue), 14, u'0'), QStringLiteral("99.999.999/9999-99"));
}

QString FormatarCAEPF(const QString& AValue)
{
    return encaixar(completarEsquerda(somenteNumeros(AValue), 14, u'0'), QStringLiteral("999.999.999/999-99"));
}

// Exactly 14 digits choose the CNPJ layout and other lengths take the CPF one. Text without a
// digit gives an empty string here, not a mask full of zeros.
QString FormatarCNPJouCPF(const QString& AValue)
{
    const QString numeros = somenteNumeros(AValue);
    if (numeros.isEmpty())
        return {};
    return numeros.size() == 14 ? FormatarCNPJ(numeros) : FormatarCPF(numeros);
}

QString FormatarPIS(const QString& AValue)
{
    return encaixar(completarEsquerda(AValue.trimmed(), 11, u'0'), QStringLiteral("99.99999.999.9"));
}

// Only trimmed, not reduced to digits; the seventh character goes after the dash: "1234" gives
// "000123-4".
QString FormatarCheque(const QString& AValue)
{
    return encaixar(completarEsquerda(AValue.trimmed(), 7, u'0'), QStringLiteral("999999-9"));
}

QString FormatarCEP(const QString& AValue)
{
    QString numeros = somenteNumeros(AValue);
    if (numeros.size() < 5)
        numeros = completarEsquerda(numeros, 5, u'0');
    // Five digits are a city's prefix: the district part is zeros.
    if (numeros.size() == 5)
        numeros += QStringLiteral("000");
    else
        numeros = completarEsquerda(numeros, 8, u'0');
    return encaixar(numeros, QStringLiteral("99999-999"));
}

// An integer has lost its leading zeros and the padding puts them back: 1310100 gives "01310-100"
// and 1310 gives "01310-000".
QString FormatarCEPInteiro(int AValue)
{
    return FormatarCEP(QString::number(AValue));
}

QString FormatarSUFRAMA(const QString& AValue)
{
    return AValue;
}

QString FormatarPlaca(const QString& AValue)
{
    // The split is by position, so the plate is expected without a dash: "abc1d23" gives
    // "ABC-1D23".
    const QString placa = AValue.trimmed().toUpper();
    return placa.left(3) + u'-' + placa.mid(3, 4);
}

QString AplicarMascara(const QString& AValue, const QString& Mascara)
{
    const QString valor = AValue.trimmed();
    QString r(Mascara.size(), QChar());
    // Filled from right to left, so a short value gets zeros on its left and a long one loses its
    // first characters: "123" in "**-**" gives "01-23".
    qsizetype v = valor.size() - 1;
    for (qsizetype m = Mascara.size() - 1; m >= 0; --m) {
        if (Mascara.at(m) == u'*')
            r[m] = v >= 0 ? valor.at(v--) : QChar(u'0');
        else
            r[m] = Mascara.at(m);
    }
    return r;
}

QString FormatarFone(const QString& AValue, const QString& DDDPadrao)
{
    QString numeros = somenteNumeros(AValue);
    // Noted before the zeros are removed, because the toll number test below needs it.
    const bool comecaComZero = numeros.startsWith(u'0');
    qsizetype zeros = 0;
    while (zeros < numeros.size() && numeros.at(zeros) == u'0')
        ++zeros;
    numeros.remove(0, zeros);
    if (numeros.isEmpty())
        return {};

    // Nine digits or fewer carry no area code: "33334444" with "11" becomes "1133334444" and shows
    // as "(11)3333-4444".
    if (numeros.size() <= 9 && !DDDPadrao.isEmpty())
        numeros = DDDPadrao.left(2) + numeros;

    if (numeros.size() > 12) {
        // A country code, then an area code written with its trunk zero.
        QString resto = numeros.mid(2);
        // "5501133334444" splits into "55" and "01133334444" and becomes "551133334444", shown as
        // "+55(11)3333-4444".
        qsizetype z = 0;
        while (z < resto.size() && resto.at(z) == u'0')
            ++z;
        numeros = numeros.left(2) + resto.mid(z);
    }

    QString mascara;
    // "08001234567" gets here as "8001234567"; its mask has 11 places, so AplicarMascara pads the
    // lost zero back: "0800-123-4567".
    switch (numeros.size()) {
    case 9: mascara = QStringLiteral("*****-****"); break;
    case 10:
        // 0800, 0300 ...: a toll number, not an area code.
        mascara = comecaComZero && numeros.mid(1, 2) == QStringLiteral("00") ? QStringLiteral("****-***-****")
                                                                              : QStringLiteral("(**)****-****");
        break;
    case 11: mascara = QStringLiteral("(**)*****-****"); break;
    case 12: mascara = QStringLiteral("+**(**)****-****"); break;
    default:
        // Eight digits or fewer take the short mask, padded with zeros; of more than 13 digits the
        // first ones are lost.
        mascara = numeros.size() > 12 ? QStringLiteral("+**(**)*****-****") : QStringLiteral("****-****");
        break;
    }
    return AplicarMascara(numeros, mascara);
}
