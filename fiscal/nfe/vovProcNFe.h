#pragma once
// The authorised document (nfeProc): the signed note wrapped together with the tax authority's
// protocol, which is what makes the note a legal document and what the program stores. It also
// holds the protocol of one note, which every document model keeps.
#include <vovGerador.h>

#include <QDateTime>
#include <QString>

class TProcNFe {
public:
    TProcNFe() = default;
    TProcNFe(const TProcNFe&) = delete;
    TProcNFe& operator=(const TProcNFe&) = delete;

    // The output is in Gerador.ArquivoFormatoXML, the problems in Gerador.ListaDeAlertas.
    TGerador Gerador;

    // The file route, used only when neither text below is given: the signed note, and the
    // batch-receipt or the situation-query answer that holds its protocol.
    QString PathNFe;
    QString PathRetConsReciNFe;
    QString PathRetConsSitNFe;

    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    // Written on nfeProc and protNFe: the version of the service that answered ("4.00").
    QString Versao;
    int cMsg = 0;
    QString xMsg;

    // The signed note (its declaration and any wrapper are dropped) and the whole protNFe element.
    QString XML_NFe;
    QString XML_prot;

    // Every value above but the writer.
    void Assign(const TProcNFe& Source);

    // The nfeProc text into Gerador.ArquivoFormatoXML; true when nothing was missing. On false the
    // output is empty, so a caller that stores it regardless never stores a half document or the
    // one a previous call made.
    bool GerarXML();

private:
    QString ProtocoloDasPropriedades() const;
};

// The NFe element of a note, a processed note (nfeProc) or a batch, found by name and namespace,
// whole and declaring its namespace even where it inherits it; a text that is itself the note comes
// back as it is (without its declaration). Empty when the text holds none.
QString ElementoNFe(const QString& xml);
