/*
 * Works out the dialog's panels, size and SAT label once, from the terminal's switches, in the
 * constructor; the key lookup later reads the same panel flags, so changing them afterwards
 * changes the keys too.
 */
#include "MenuFiscal.h"

#include <Qt>

TMenuFiscal::TMenuFiscal(const TConfigMenuFiscal& config)
    : SATVisivel(config.UtilizaSAT), NFCEVisivel(config.UtilizaNFE), ECFVisivel(config.UtilizaECF)
{
    ImpressoraVisivel = !SATVisivel;
    const int n = PaineisVisiveis();
    // The printer or the SAT panel is shown, so n is at least 1. SAT with NFC-e gives n = 2: 648
    // wide, 315 high.
    Largura = n < 2 ? LarguraPainel + 10 : 2 * LarguraPainel + 10;
    Altura = n < 3 ? AlturaPainel + 10 : 2 * AlturaPainel + 10;
    ImagemMFE = config.TipoSisSAT == 1;
    RotuloSAT = ImagemMFE ? QStringLiteral("MFE FISCAL (3)") : QStringLiteral("SAT FISCAL (3)");
}

int TMenuFiscal::PaineisVisiveis() const
{
    return int(ImpressoraVisivel) + int(SATVisivel) + int(NFCEVisivel) + int(ECFVisivel);
}

QString TMenuFiscal::FormaPorTecla(int tecla) const
{
    switch (tecla) {
    case Qt::Key_2:
        return QStringLiteral("IMP");
    case Qt::Key_3:
        return SATVisivel ? QStringLiteral("SAT") : QString();
    case Qt::Key_4:
        return NFCEVisivel ? QStringLiteral("NFCE") : QString();
    case Qt::Key_5:
        return ECFVisivel ? QStringLiteral("ECF") : QString();
    default:
        return QString();
    }
}

bool TMenuFiscal::FechaSemEscolha(int tecla)
{
    return tecla == Qt::Key_Escape;
}
