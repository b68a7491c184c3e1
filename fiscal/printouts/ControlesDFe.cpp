/*
 * Builds the bands and controls of the fiscal forms and formats their dates. A band goes into the
 * form first and labels are then added to it, each handed back by reference for further changes,
 * while the barcode is returned by value for the caller to place.
 */
#include "ControlesDFe.h"

#include "VOZaSATExtratoFortesBarras.h"

namespace controlesdfe {

plat::TBandaControles& NovaBanda(plat::TFormularioRelatorio& f, const QString& nome, plat::TTipoBandaControles tipo, double altura)
{
    plat::TBandaControles b;
    b.nome = nome;
    b.tipo = tipo;
    b.altura = altura;
    f.bandas.append(b);
    return f.bandas.last();
}

plat::TControle& Rotulo(plat::TBandaControles& b, const QString& nome, double x, double y, double w, const QString& texto, double pontos,
                        int tag, bool negrito, plat::TAlinhamento a)
{
    // The height starts at 0 because the line height is measured from the control once its font is
    // set.
    plat::TControle c = plat::TControle::Rotulo(nome, x, y, w, 0, texto, pontos, negrito, a);
    c.tag = tag;
    c.altura = plat::AlturaLinhaUnidades(c);
    return b.adicionar(c);
}

plat::TControle& Texto(plat::TBandaControles& b, const QString& familia, const QString& nome, double x, double y, double w,
                       const QString& texto, double px, bool negrito, plat::TAlinhamento a)
{
    // At 96 dpi a pixel is 0.75 point, so 16 px becomes 12 points.
    plat::TControle c = plat::TControle::Rotulo(nome, x, y, w, 0, texto, px * 0.75, negrito, a);
    c.familia = familia;
    c.altura = plat::AlturaLinhaUnidades(c);
    return b.adicionar(c);
}

plat::TControle CodigoDeBarras(const QString& nome, double x, double y, double w, double h, const QString& digitos)
{
    plat::TControle c = plat::TControle::Quadro(nome, x, y, w, h);
    c.tipo = plat::TTipoControle::Imagem;
    c.modo = plat::TModoImagem::Esticar;
    c.moduloMm = 0.25;
    c.imagem = PintarCode128C(digitos, qMax(1, qRound(h)));
    c.visivel = !c.imagem.isNull();
    return c;
}

void EncolherAteCaber(plat::TControle& c, double largura)
{
    // At one point the loop ends even if the text is still too wide.
    while (c.pontos > 1 && plat::LarguraTextoUnidades(c, c.texto) > largura)
        c.pontos -= 1;
    c.altura = plat::AlturaLinhaUnidades(c);
}

bool DividirMemo(plat::TControle& memo, QString& resto)
{
    const QString texto = memo.texto;
    const double linha = plat::AlturaLinhaUnidades(memo);
    // Measures a copy, so the memo stays untouched until the cut is chosen.
    auto cabe = [&](const QString& t) {
        plat::TControle m = memo;
        m.texto = t;
        return plat::LinhasMemo(m) * linha <= memo.altura;
    };
    if (cabe(texto))
        return false;
    QList<int> brancos;
    for (int i = 0; i < texto.size(); ++i)
        if (texto.at(i) == QLatin1Char(' '))
            brancos.append(i);
    // Binary search for the last blank whose preceding text fits, relying on longer starts never
    // needing fewer lines. With blanks at 3, 7 and 12 and room up to 7, index 1 fits, index 2
    // fails, and the cut is at 7.
    int lo = 0, hi = int(brancos.size()) - 1, melhor = -1;
    while (lo <= hi) {
        const int meio = (lo + hi) / 2;
        if (cabe(texto.left(brancos.at(meio)))) {
            melhor = meio;
            lo = meio + 1;
        } else {
            hi = meio - 1;
        }
    }
    if (melhor < 0) {
        memo.texto.clear();
        resto = texto;
        return true;
    }
    memo.texto = texto.left(brancos.at(melhor));
    // The blank at the cut is dropped from both parts.
    resto = texto.mid(brancos.at(melhor) + 1);
    return true;
}

// Shared by both formats: 31/12/1900 prints empty, 01/01/1901 prints.
static bool ComData(const QDateTime& d)
{
    return d.isValid() && d.date().year() > 1900;
}

QString Data(const QDateTime& d)
{
    return ComData(d) ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString DataHora(const QDateTime& d)
{
    return ComData(d) ? d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

}  // namespace controlesdfe
