#include "VOZaBALToledo.h"

namespace {
constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char CR = '\r';
}  // namespace

TVOZaBALToledo::TVOZaBALToledo(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Toledo");
    fpProtocolo = QStringLiteral("Não Definido").toUtf8();
}

QByteArray TVOZaBALToledo::ComplementoLogResultado() const
{
    return " - Protocolo: " + fpProtocolo;
}

// Positions below are 1-based, as the protocol descriptions count them; s is the last STX (0 when
// there is none).
plat::Decimal TVOZaBALToledo::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const int s = int(aResposta.lastIndexOf(STX)) + 1;
    QByteArray peso;

    if (Copiar(aResposta, s + 1, 2) == "02" && CaracterEm(aResposta, s + 60) == ETX) {
        // Ethernet frame: only the frame is kept as the reply.
        peso = Aparar(Copiar(aResposta, s + 6, 6));
        const qsizetype inicio = qMax(s - 1, 0);
        const qsizetype etx = aResposta.indexOf(ETX, inicio + 1);
        fpUltimaResposta = etx >= 0 ? aResposta.mid(inicio, etx - inicio + 1) : aResposta.mid(inicio);
        if (etx >= 0)
            fpProtocolo = "Protocolo Eth";
    } else if (CaracterEm(aResposta, s + 21) == CR) {
        fpProtocolo = "Protocolo A";
        // Status byte: bit 3 says the weight has two decimals; it holds for the scale's life.
        if (quint8(CaracterEm(aResposta, 9)) & 0x08)
            fpDecimais = 100;
        peso = Aparar(Copiar(aResposta, s + 2, 6));
    } else if (const qsizetype etx = aResposta.indexOf(ETX, s); etx >= 0) {
        peso = Aparar(aResposta.mid(s, etx - s));
        fpProtocolo = "Protocolo B";
    } else {
        const qsizetype cr = aResposta.indexOf(CR, s);
        peso = Aparar(cr >= 0 ? aResposta.mid(s, cr - s) : aResposta.mid(s));
        if (cr >= 0)
            fpProtocolo = "Protocolo C";
    }

    if (peso.isEmpty())
        return balPesoNenhum;
    return TextoParaPeso(peso, fpDecimais);
}
