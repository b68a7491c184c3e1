#include "VOZaBALFilizola.h"

namespace {
constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char CR = '\r';
}  // namespace

TVOZaBALFilizola::TVOZaBALFilizola(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Filizola");
}

plat::Decimal TVOZaBALFilizola::LePeso(int MillisecTimeOut)
{
    return AguardarRespostaPeso(MillisecTimeOut, true);
}

plat::Decimal TVOZaBALFilizola::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    QByteArray texto = aResposta;
    if (texto.startsWith(STX))
        texto.remove(0, 1);
    qsizetype fim = texto.indexOf(ETX);
    if (fim < 0)
        fim = texto.indexOf(CR);
    if (fim >= 0)
        texto.truncate(fim);
    if (texto.isEmpty())
        return balPesoNenhum;

    texto = NormalizarSeparadores(texto);
    // Long frames carry more fields after the weight, which is their first six characters. Those
    // are grams like a short reply's digits, and kilograms when written with a separator (dividing
    // "01.250" by 1000 as well would make 1.25 kg into 1.25 g).
    plat::Decimal peso;
    if (LerNumeroPeso(texto.size() < 11 ? texto : texto.left(6), 1000, peso))
        return PesoOuNegativo(peso);
    return StatusDoTexto(texto);
}
