#pragma once
// The CF-e cancellation reader: clears the model and fills it from the groups present. It never
// fails on missing data and loads nothing outside the text.
#include "vovCFeCanc.h"

#include <vovLeitor.h>

namespace vovCFeCancR {

class TCFeCancR {
public:
    explicit TCFeCancR(vovCFeCanc::TCFeCanc& AOwner);
    TCFeCancR(const TCFeCancR&) = delete;
    TCFeCancR& operator=(const TCFeCancR&) = delete;

    // The caller puts the XML text into Leitor.Arquivo.
    TLeitor Leitor;
    bool LerXml();

private:
    vovCFeCanc::TCFeCanc& m_canc;
};

}  // namespace vovCFeCancR
