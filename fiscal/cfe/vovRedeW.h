#pragma once
// The SAT network-configuration writer. Network names and pass phrases reach the device as typed:
// accents and runs of spaces are kept (the other documents' writers strip them by default).
#include "vovRede.h"

#include <vovGerador.h>

namespace vovRedeW {

class TRedeW {
public:
    explicit TRedeW(const vovRede::TRede& AOwner);
    TRedeW(const TRedeW&) = delete;
    TRedeW& operator=(const TRedeW&) = delete;

    TGerador Gerador;
    // The writer base's options.
    TGeradorOpcoes& Opcoes() { return Gerador.Opcoes; }

    // The document, declaration first, into Gerador.ArquivoFormatoXML; true when no alert was raised.
    bool GerarXml();

private:
    const vovRede::TRede& m_rede;
};

}  // namespace vovRedeW
