#pragma once
// The CF-e cancellation writer: the request the device takes (the cancellation key, the software
// house and the application's signature, the cash desk) or the whole authorised document. Bad data
// never stops it: alerts are collected and the document is written.
#include "vovCFeCanc.h"
#include "vovCFeW.h"

#include <vovGerador.h>

namespace vovCFeCancW {

// The same option set as the CF-e writer's; only AjustarTagNro and GerarTagAssinatura change a
// cancellation.
using TGeradorOpcoes = vovCFeW::TGeradorOpcoes;

class TCFeCancW {
public:
    explicit TCFeCancW(vovCFeCanc::TCFeCanc& AOwner);
    TCFeCancW(const TCFeCancW&) = delete;
    TCFeCancW& operator=(const TCFeCancW&) = delete;

    TGerador Gerador;
    TGeradorOpcoes Opcoes;
    vovCFeCanc::TCFeCanc& CFeCanc() const { return m_canc; }

    // The document, declaration first, into Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool GerarXml(bool ApenasTagsAplicacao);
    // The digits of the key followed by "-can-cfe.xml".
    QString ObterNomeArquivo() const;

private:
    vovCFeCanc::TCFeCanc& m_canc;
};

}  // namespace vovCFeCancW
