#pragma once
// The DTEF manager's response: the lines the client builds from the library's receipt and log,
// mapped into the common response. Every DTEF response counts as approved (a refusal never gets
// this far: the library's call fails first).
#include "VOZaTEFDResp.h"

class TVOZaTEFDRespCliDTEF : public TVOZaTEFDResp {
public:
    bool GetTransacaoAprovada() const override { return true; }
    void ConteudoToProperty() override;

    // The line (identificacao, sequence 0) with its text escaped.
    void GravaInformacao(int AIdentificacao, const QByteArray& AInformacao);

    // Every byte below 32 or above 127 as "\x" and two upper-case hexadecimal digits; and back.
    static QByteArray Escapar(const QByteArray& ATexto);
    static QByteArray DesEscapar(const QByteArray& ATexto);
};
