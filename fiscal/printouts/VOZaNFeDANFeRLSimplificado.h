#pragma once
// The simplified DANFE: one narrow column on a 90 mm roll page as long as the note — the key with its
// barcode and protocol, the issuer, the general data, the recipient and the status line, the items
// on two rows each, the totals, invoice and instalments and the approximate taxes.
#include "VOZaNFeDANFeRL.h"

class TfrlDANFeRLSimplificado : public TfrlDANFeRL {
public:
    TfrlDANFeRLSimplificado();

    int FNumItem = 0;

    // The protocol text the key band prints in place of the note's own (the component's Protocolo).
    void ProtocoloNFE(const QString& sProtocolo);

    // The status line's text: the last of homologation, cancelled, denied, the authority's reason
    // and the contingency notice that applies; empty when none does.
    static QString TextoStatus(const TNFe& n, bool cancelada);
    // The key band's protocol description and text.
    static QString DescricaoProtocolo(const TNFe& n);

private:
    void RLNFeBeforePrint();
    void MontarChave();
    void MontarEmitente();
    void MontarDadosGerais();
    void MontarDestinatario();
    void MontarItens();
    void MontarTotais();
    void MontarFatura();
    void PreencherItem(plat::TBandaControles& b);
};
