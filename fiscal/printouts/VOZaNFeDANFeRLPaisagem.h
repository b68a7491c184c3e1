#pragma once
// The A4 DANFE on a landscape sheet: the receipt stub as a vertical strip beside the bands (left, or
// right with PosCanhoto prRodape) on page 1 only, box titles turned a quarter and read bottom to top in
// a column at the left of each frame, the item grid in two panels. Once page 1's footer prints, the
// strip goes and the header and item grid take its width for the following pages.
#include "VOZaNFeDANFeRL.h"

class TfrlDANFeRLPaisagem : public TfrlDANFeRL {
public:
    TfrlDANFeRLPaisagem();

    int fNumItem = 0;
    QString fRecebemoDe;
    int fTamanhoBandInf = 0;

private:
    void RLNFeBeforePrint();
    void MontarEmitente();
    void MontarAviso();
    void MontarDestinatario();
    void MontarLocal(const QString& banda, const QString& titulo2, bool entrega);
    void MontarFaturaReal();
    void MontarFatura();
    void MontarImposto();
    void MontarTransp();
    void MontarItens();
    void MontarISSQN();
    void MontarDadosAdicionais();
    // The footer memo's text that has no room goes to the continuation, or the footer grows to it.
    void DividirDadosAdicionais();
    void PreencherItem(plat::TBandaControles& b);
    void Fontes();
    // Page 1's footer is printing: the strip goes and the header and grid widen (once).
    void TirarCanhoto();

    plat::TBandaControles& NovaBanda(const QString& nome, plat::TTipoBandaControles tipo, double altura);
    double A() const;
    double m_x0 = 73;  // where the bands start while the strip is on the page
    bool m_canhotoRetirado = false;
    bool m_comDesconto = true;   // the discount column shown
    bool m_totalLiquido = false;  // the total column holds the discount, the discount column the net value
};
