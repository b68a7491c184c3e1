#pragma once
// The CF-e cancellation reader: clears the model and fills it from the groups present, on
// libxml2's tree where that reads what the text reads (TLeitorResposta). It never fails on missing
// data and loads nothing outside the text.
#include "vovCFeCanc.h"

#include <vovLeitor.h>
#include <vovLeitorResposta.h>

namespace vovCFeCancR {

class TCFeCancR {
public:
    explicit TCFeCancR(vovCFeCanc::TCFeCanc& AOwner);
    TCFeCancR(const TCFeCancR&) = delete;
    TCFeCancR& operator=(const TCFeCancR&) = delete;

    // The caller puts the XML text into Leitor.Arquivo.
    TLeitor Leitor;
    // False reads with Leitor's substring rules even where libxml2's tree would do.
    bool UsarArvore = true;
    // Whether the last reading stood on the tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
    bool LerXml();

private:
    vovCFeCanc::TCFeCanc& m_canc;
    bool m_lidoNaArvore = false;
    bool Ler(TLeitorResposta& l);
};

}  // namespace vovCFeCancR
