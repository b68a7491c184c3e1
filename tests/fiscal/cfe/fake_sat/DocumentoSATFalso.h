#pragma once
// The documents the fake SAT device gives back: the authorised CF-e made from a sale request and
// the cancellation CF-e of the last sale, written from the device's own templates with small text
// routines of their own (the fake links nothing of the system's CF-e layer, so that its documents
// test the system's reader instead of mirroring it).
//
// What the device fills in a sale: the access key (44 digits, mod-11 check digit) as "CFe" + key in
// Id, cNF, nserieSAT, nCFe, dEmi/hEmi from its clock, cDV, tpAmb, assinaturaQRCODE, the emitter's
// registration (name, address, regime), vProd (quantity × unit value, rounded half to even, or
// truncated for indRegra "T"), vItem (vProd - vDesc + vOutro), the share of the subtotal discount
// and surcharge (vRatDesc/vRatAcr, the rest on the last item), the tax values (vICMS, vPIS, vCOFINS,
// their ST values, ISSQN's vBC and vISSQN), the totals (ICMSTot over goods, ISSQNtot over services,
// vCFe) and the change (vTroco); a signature block. The rest is copied from the request as sent.
#include "EstadoSATFalso.h"

#include <cstdint>
#include <string>

namespace satfalso {

struct TDocumentoEmitido {
    std::string xml;               // the whole document, UTF-8 with its declaration
    std::string chave;             // 44 digits
    std::string vCFe;              // total, "0.00"
    std::string cpfcnpj;           // the consumer's CPF or CNPJ; empty when none
    std::string assinaturaQRCODE;  // 344 characters
    int nCFe = 0;
};

// A document, or the device's reason for refusing the request (a validation refusal).
struct TResultadoDocumento {
    bool ok = false;
    std::string rejeicao;
    TDocumentoEmitido documento;
};

class TDocumentoSATFalso {
public:
    // The authorised CF-e of a sale request (or of a test request, with number 0).
    static TResultadoDocumento AutorizarVenda(const std::string& requisicao, const TEstadoSATFalso& estado, int nCFe,
                                              int sessao);
    // The cancellation CF-e of the authorised sale `xmlVenda`, from the cancellation request.
    static TResultadoDocumento Cancelar(const std::string& requisicao, const std::string& xmlVenda,
                                        const TEstadoSATFalso& estado, int nCFe, int sessao);

    // The check digit of a 43-digit key (mod 11, weights 2 to 9 from the right; 10 and 11 give 0).
    static char DigitoVerificador(const std::string& chave43);
    static std::string Base64(const std::string& dados);
    // The content of the first <tag> element in [de, ate); empty when absent.
    static std::string Elemento(const std::string& xml, const std::string& tag, std::size_t de = 0,
                                std::size_t ate = std::string::npos);
};

}  // namespace satfalso
