#pragma once
// The A4 portrait DANFE: the receipt stub, the issuer, DANFE and key boxes, the recipient, pick-up and
// delivery places, invoice and instalments, tax totals, carrier and volumes, the item grid and the
// additional data. Built and filled from the note and the printout's settings when the report starts;
// the band handlers then decide page by page what prints (the stub and footers on page 1 only, the
// item header retitled on later pages).
#include "VOZaNFeDANFeRL.h"

class TfrlDANFeRLRetrato : public TfrlDANFeRL {
public:
    TfrlDANFeRLRetrato();

    int FNumItem = 0;
    QString FRecebemoDe;

private:
    void RLNFeBeforePrint();
    void Montar();
    void MontarCanhoto();
    void MontarEmitente();
    void MontarDestinatario();
    void MontarLocal(const QString& banda, const QString& titulo, bool entrega);
    void MontarFaturaReal();
    void MontarFatura();
    void MontarImposto();
    void MontarISSQN();
    void MontarTransp();
    void MontarAvisos();
    void MontarItens();
    void MontarDadosAdicionais();
    void DefinirColunas();
    void DefinirCabecalhoItens();
    void Status();
    void Fontes();
    void DividirDadosAdicionais();
    void PosicionarCanhoto();
    void LogoEmCima();
    void PreencherItem(plat::TBandaControles& banda);

    plat::TBandaControles& NovaBanda(const QString& nome, plat::TTipoBandaControles tipo, double altura);
    double A() const;
    bool m_totalLiquido = false;
    bool m_comDesconto = true;
};
