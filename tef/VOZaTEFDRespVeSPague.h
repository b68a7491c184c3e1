#pragma once
// The V&SPague manager's answer as a TEF response: its parameters are kept under their names (values
// with bytes outside 32..127 as "\xHH") beside the numbered request lines, and mapped onto the
// common fields.
#include "VOZaTEFDResp.h"

#include <QString>

class TVOZaTEFDRespVeSPague : public TVOZaTEFDResp {
public:
    TVOZaTEFDRespVeSPague();
    bool GetTransacaoAprovada() const override { return true; }
    void ConteudoToProperty() override;
    void GravaInformacao(const QString& APalavraChave, const QString& AInformacao);
};
