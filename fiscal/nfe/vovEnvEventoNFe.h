#pragma once
// The event batch the NF-e component sends (envEvento), its file names, and the events read from
// an INI text or from a stored event file. The writer never raises: a breach of the layout is an
// alert, and the batch is written all the same.
#include "vovEventoNFe.h"

#include <VOZaDFeException.h>
#include <vovGerador.h>

class EventoException : public EVOZaDFeException {
public:
    using EVOZaDFeException::EVOZaDFeException;
};

class TEventoNFe {
public:
    TGerador Gerador;
    int idLote = 0;
    // Assigning another list copies its events.
    TInfEventoCollection Evento;
    QString Versao;

    // The batch into Gerador.ArquivoFormatoXML (the alert list is not cleared first); each event's id
    // is set. True when the alert list is empty afterwards.
    bool GerarXML();
    // Throws EventoException for a type without a file name.
    QString ObterNomeArquivo(TvovTpEvento tpEvento) const;
    // Replaces the events by those of an INI text or file; the loader's and the date parser's
    // exceptions go through.
    bool LerFromIni(const QString& AIniString, bool CCe = false);
    // Append the event of a stored event file (or text), even when it cannot be read.
    bool LerXML(const QString& CaminhoArquivo);
    bool LerXMLFromString(const QString& AXML);

private:
    void GerarEvento(TInfEventoCollectionItem& item);
    void GerarAutor(const TInfEvento& ev);
    void GerarEPEC(const TInfEvento& ev, const QString& modelo);
    QString DataHoraComFuso(const QDateTime& dh, int codigoUF) const;
};
