#pragma once
// The cancellation event of one authorised NFC-e, sent from its stored document. A registered event
// (135, or 155 when registered after the deadline) is printed and its processed file moved to the
// cancellation folder of its registration month.
#include "NFCe.h"

#include <QString>
#include <memory>

class CancelarNFCe {
public:
    CancelarNFCe();
    ~CancelarNFCe();
    CancelarNFCe(const CancelarNFCe&) = delete;
    CancelarNFCe& operator=(const CancelarNFCe&) = delete;

    // True when the authority registered the cancellation; Chave then holds its protocol. The event
    // service's failures raise.
    bool transmitir(const QString& path_xml, const QString& justificativa, int& codigoRetorno, QString& Mensagem,
                    QString& Chave);

    std::unique_ptr<TNFCe> FVOZaNFe;
};
