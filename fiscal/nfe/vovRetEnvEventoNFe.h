#pragma once
// The authority's answer to an event batch (retEnvEvento) and the stored event file (procEventoNFe:
// the signed event followed by its answer), both read by one reader that never raises.
#include "vovEventoNFe.h"

#include <vovLeitor.h>
#include <vovLeitorResposta.h>

class TRetEventoNFe {
public:
    // Its Arquivo holds the text to read.
    TLeitor Leitor;
    // False reads with Leitor's substring rules even where the tree would do.
    bool UsarArvore = true;
    // Whether the last reading stood on libxml2's tree.
    bool LidoNaArvore() const { return m_lidoNaArvore; }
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
    // LerXml of the current group of another answer's reading (a stored event inside it), on that
    // reading's tree or text; Leitor.Arquivo becomes the group's text.
    bool LerXml(TLeitorResposta& externo);

private:
    bool m_lidoNaArvore = false;
    bool Ler(TLeitorResposta& l);
    void LerEvento(TLeitorResposta& l, bool& resultado);
};
