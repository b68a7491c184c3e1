#pragma once
// The authority's answer to an event batch (retEnvEvento) and the stored event file (procEventoNFe:
// the signed event followed by its answer), both read by one reader that never raises.
#include "vovEventoNFe.h"

#include <vovLeitor.h>

class TRetEventoNFe {
public:
    // Its Arquivo holds the text to read.
    TLeitor Leitor;
    QString versao;
    int idLote = 0;
    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    // The event itself, when the text carries one, with its signature values.
    TInfEvento InfEvento;
    TSignature signature;
    TRetInfEventoCollection retEvento;
    // For the caller's use; the reading does not set it.
    QByteArray XML;

    // False when the text has neither event nor answer, or the reading failed (what was read stays).
    bool LerXml();

private:
    void LerEvento(bool& resultado);
};
