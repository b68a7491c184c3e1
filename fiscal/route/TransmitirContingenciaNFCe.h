#pragma once
// An NFC-e issued offline sent to the tax authority as it was stored (emission type and reason
// kept); the authorised document is filed in the component's document folder.
#include "NFCe.h"

#include <QString>
#include <memory>

class TransmitirContingenciaNFCe {
public:
    TransmitirContingenciaNFCe();
    ~TransmitirContingenciaNFCe();
    TransmitirContingenciaNFCe(const TransmitirContingenciaNFCe&) = delete;
    TransmitirContingenciaNFCe& operator=(const TransmitirContingenciaNFCe&) = delete;

    // True when the authority authorised it; a rejection or a failed exchange gives false with its
    // text and -1.
    bool transmitir(const QString& path_xml, int& codigoRetorno, QString& Mensagem);

    std::unique_ptr<TNFCe> FVOZaNFe;
};
