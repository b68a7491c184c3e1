#include "ControlesDFe.h"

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
    plat::TControle c = plat::TControle::Rotulo(nome, x, y, w, 0, texto, pontos, negrito, a);
    c.tag = tag;
    c.altura = plat::AlturaLinhaUnidades(c);
    return b.adicionar(c);
}

plat::TControle& Texto(plat::TBandaControles& b, const QString& familia, const QString& nome, double x, double y, double w,
                       const QString& texto, double px, bool negrito, plat::TAlinhamento a)
{
    plat::TControle c = plat::TControle::Rotulo(nome, x, y, w, 0, texto, px * 0.75, negrito, a);
    c.familia = familia;
    c.altura = plat::AlturaLinhaUnidades(c);
    return b.adicionar(c);
}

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
