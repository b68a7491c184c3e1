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
    // text and -1. A resend refused as the duplicate of its own key (an earlier send whose answer was
    // lost) is true when the key's query finds it authorised: the stored document with that protocol
    // is filed as the authorised one.
    bool transmitir(const QString& path_xml, int& codigoRetorno, QString& Mensagem);

    std::unique_ptr<TNFCe> FVOZaNFe;

private:
    // The loaded note's key asked for; true when authorised (the note then holds its protocol).
    bool ConsultarAutorizada(int& codigoRetorno, QString& Mensagem);
};
