#pragma once
// The driver of a plain printer emulating an ECF: so far its constructor's settings (the line, the model text, the
// printer's widths and flags); its protocol and operations replace the base's as they are built.
//
// PreencheMascaraItem, the routine that fills one letter of the item-line mask, lives in this unit because the
// driver builds its item lines with it. The component's journal copy builds its item lines with the same
// routine, and the component's library never links the drivers: the routine is therefore written here, in
// the header, whole, so both include it and neither links the other.
#include <VOZaECFClass.h>

#include <QString>

class TVOZaECFNaoFiscal : public TVOZaECFClass {
public:
    explicit TVOZaECFNaoFiscal(QObject* AOwner);
};

// The result is as long as Mascara. Each position of Mascara holding Letra takes the next character of Valor
// (from the first position and first character, or with DaDireita from the last position and the last
// character backwards), a blank once Valor is used up; every other position keeps Base's character there, a
// blank past Base's end. What Valor has beyond the letter's positions is dropped (at its right, or with
// DaDireita at its left).
inline QString PreencheMascaraItem(const QString& Base, const QString& Mascara, QChar Letra, bool DaDireita,
                                   const QString& Valor)
{
    const qsizetype n = Mascara.size();
    QString r(n, QLatin1Char(' '));
    qsizetype usados = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = DaDireita ? n - 1 - k : k;
        if (Mascara[i] == Letra) {
            if (usados < Valor.size())
                r[i] = DaDireita ? Valor[Valor.size() - 1 - usados] : Valor[usados];
            ++usados;
        } else if (i < Base.size()) {
            r[i] = Base[i];
        }
    }
    return r;
}
