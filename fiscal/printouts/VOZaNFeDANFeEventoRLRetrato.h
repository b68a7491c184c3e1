#pragma once
// The A4 printout of one NF-e event (cancellation, correction letter, recipient's acknowledgement,
// EPEC, cancellation by substitution): the note's key fields, the event and its registration, the
// justification or the correction with its conditions of use, and the issuer and recipient when the
// note is known. Built and filled when the report starts.
#include "VOZaNFeDANFeEventoRL.h"

class TfrlDANFeEventoRLRetrato : public TfrlDANFeEventoRL {
public:
    TfrlDANFeEventoRLRetrato();

private:
    void RLEventoBeforePrint();
    void Montar();
    void MontarCabecalho();
    void MontarNFe();
    void MontarEvento();
    void MontarPessoa(const QString& banda, const QString& titulo, bool emitente);
    void MontarCondUso();
    void Fontes();
    // Where the watermark goes: centred across, by the bottom of the band named.
    void PosicionarMarca(const QString& banda);
};
