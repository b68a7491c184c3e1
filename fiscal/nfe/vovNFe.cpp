/*
 * Holds the parts of the NF-e data classes that take more than a plain member copy: the version
 * text, the fuel description, the country defaults, the whole-document copy and the loading from
 * XML. Copying goes group by group through each group's own Assign, while loading hands this
 * document to a TNFeR, which fills it.
 */
#include "vovNFe.h"

#include "vovNFeR.h"

#include <vovAuxiliar.h>

QString TInfNFe::VersaoStr() const
{
    // A %1 without L ignores the locale, so the separator is a point everywhere; 4 gives 4.00.
    return QStringLiteral("versao=\"%1\"").arg(Versao(), 0, 'f', 2);
}

void TInfNFe::Assign(const TInfNFe& Source)
{
    ID = Source.ID;
    // Through the reading rule: a source never given a version hands on 2.0.
    m_versao = Source.Versao();
}

QString TveicProd::CombDescricao() const
{
    static const char* const textos[] = {
        "01 - ALCOOL",
        "02 - GASOLINA",
        "03 - DIESEL",
        "04 - GASOGENIO",
        "05 - GAS METANO",
        "06 - ELETRICO/FONTE INTERNA",
        "07 - ELETRICO/FONTE EXTERNA",
        "08 - GASOL/GAS NATURAL COMBUSTIVEL",
        "09 - ALCOOL/GAS NATURAL COMBUSTIVEL",
        "10 - DIESEL/GAS NATURAL COMBUSTIVEL",
        "11 - VIDE/CAMPO/OBSERVACAO",
        "12 - ALCOOL/GAS NATURAL VEICULAR",
        "13 - GASOLINA/GAS NATURAL VEICULAR",
        "14 - DIESEL/GAS NATURAL VEICULAR",
        "15 - GAS NATURAL VEICULAR",
        "16 - ALCOOL/GASOLINA",
        "17 - GASOLINA/ALCOOL/GAS NATURAL",
        "18 - GASOLINA/ELETRICO",
    };
    bool ok = false;
    const int codigo = tpComb.toInt(&ok);
    // The table starts at code 1, so 2 takes textos[1]. The range check keeps 0 and 19 from
    // indexing outside it, and text that is no number leaves ok false.
    if (ok && codigo >= 1 && codigo <= 18)
        return QString::fromLatin1(textos[codigo - 1]);
    return tpComb;
}

TNFe::TNFe()
{
    Emit.EnderEmit.cPais = 1058;
    Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    Dest.EnderDest.cPais = 1058;
    Dest.EnderDest.xPais = QStringLiteral("BRASIL");
}

// The copy constructor and assignment operator are deleted, so documents are copied through here;
// a group added to TNFe needs a line here too, or the target keeps its old contents.
void TNFe::Assign(const TNFe& Source)
{
    if (this == &Source)
        return;
    infNFe.Assign(Source.infNFe);
    Ide.Assign(Source.Ide);
    Emit.Assign(Source.Emit);
    Avulsa.Assign(Source.Avulsa);
    Dest.Assign(Source.Dest);
    Retirada.Assign(Source.Retirada);
    Entrega.Assign(Source.Entrega);
    autXML.Assign(Source.autXML);
    Det.Assign(Source.Det);
    Total.Assign(Source.Total);
    Transp.Assign(Source.Transp);
    Cobr.Assign(Source.Cobr);
    pag.Assign(Source.pag);
    InfAdic.Assign(Source.InfAdic);
    exporta.Assign(Source.exporta);
    compra.Assign(Source.compra);
    cana.Assign(Source.cana);
    infNFeSupl.Assign(Source.infNFeSupl);
    signature.Assign(Source.signature);
    procNFe.Assign(Source.procNFe);
    infRespTec.Assign(Source.infRespTec);
}

void TNFe::SetXMLString(const QByteArray& AValue)
{
    TNFeR leitor(*this);
    leitor.Leitor.Arquivo = TextoDoDocumentoXML(AValue);
    leitor.LerXml();
}
