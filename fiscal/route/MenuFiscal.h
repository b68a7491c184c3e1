#pragma once
// The choice of a closed sale's fiscal route ("Menu fiscal"): which routes are offered by the
// terminal's switches, how large the dialog is, and what each key chooses. The dialog (ui/) shows
// it; the values of the settings store are the caller's to read.
#include <QString>

// The settings the choice depends on: CKUTILIZASAT, CKUTILIZANFE, CKUTILIZAECF and RGTIPOSISSAT.
struct TConfigMenuFiscal {
    bool UtilizaSAT = false;
    bool UtilizaNFE = false;
    bool UtilizaECF = false;
    // 1: MF-e through the Integrador.
    int TipoSisSAT = 0;
};

class TMenuFiscal {
public:
    static constexpr int LarguraPainel = 319;
    static constexpr int AlturaPainel = 305;

    explicit TMenuFiscal(const TConfigMenuFiscal& config);

    // The panels shown. With SAT or MF-e in use the printer route is not offered on screen (its key
    // still chooses it).
    bool ImpressoraVisivel = true;
    bool SATVisivel = false;
    bool NFCEVisivel = false;
    bool ECFVisivel = false;
    int PaineisVisiveis() const;
    // One cell for one route, a row of two for two, a 2 x 2 grid for three or four.
    int Largura = 0;
    int Altura = 0;

    // "SAT FISCAL (3)", or "MFE FISCAL (3)" with the MF-e picture; the code stays "SAT".
    QString RotuloSAT;
    bool ImagemMFE = false;

    // The route a key chooses (Qt key code; the main row and the keypad give the same code): "IMP"
    // for 2 always, "SAT", "NFCE", "ECF" for 3, 4, 5 when their panel is shown; empty otherwise.
    QString FormaPorTecla(int tecla) const;
    // Esc closes the dialog without a choice.
    static bool FechaSemEscolha(int tecla);
};
