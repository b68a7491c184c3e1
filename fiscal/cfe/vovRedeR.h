#pragma once
// The SAT network-configuration reader: clears the model and reads every element present, whatever
// the interface, address or proxy mode. It never fails and loads nothing outside the text.
#include "vovRede.h"

#include <vovLeitor.h>

namespace vovRedeR {

class TRedeR {
public:
    explicit TRedeR(vovRede::TRede& AOwner);
    TRedeR(const TRedeR&) = delete;
    TRedeR& operator=(const TRedeR&) = delete;

    // The caller puts the XML text into Leitor.Arquivo.
    TLeitor Leitor;
    bool LerXml();

private:
    vovRede::TRede& m_rede;
};

}  // namespace vovRedeR
