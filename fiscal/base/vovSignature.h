#pragma once
// The values of the enveloped XML Signature a fiscal document carries, and the writer that puts the
// Signature element back into a regenerated document. It signs nothing: the signers fill it.
#include "vovGerador.h"

#include <QString>

class TSignature {
public:
    // Its own writer; the element is in Gerador.ArquivoFormatoXML after GerarXML.
    TGerador Gerador;

    // As they stand in the document: the URI with its leading "#", the other three in Base64.
    QString URI;
    QString DigestValue;
    QString SignatureValue;
    QString X509Certificate;
    // The algorithm identifiers the document was signed with; empty means RSA-SHA1 and SHA-1, the
    // only ones the NF-e schema accepts. Kept so that a document signed with another digest stays
    // valid when it is written again.
    QString SignatureMethod;
    QString DigestMethod;

    // Empties every value.
    void Clear();
    // Copies the values (not the writer).
    void Assign(const TSignature& origem);

    // Writes the element afresh, alerts included; true when the writer raised no alert. Never throws.
    bool GerarXML();
};
