#include "vovSignature.h"

#include <EscapeXML.h>

#include <limits>

namespace {

const QString kXmlDSig = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString kC14N = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
const QString kRsaSha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
const QString kSha1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");
const QString kEnveloped = QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature");

// The values go out unescaped (Base64 and the layouts' identifiers hold none of these), but one that
// came in holding markup must not change the element's structure.
QString Escapar(const QString& texto)
{
    return plat::EscaparXML(texto, plat::EscapeXML::Aspas);
}

QString ComAlgoritmo(const QString& tag, const QString& algoritmo)
{
    return tag + QStringLiteral(" Algorithm=\"") + Escapar(algoritmo) + QStringLiteral("\"/");
}

}  // namespace

void TSignature::Clear()
{
    URI.clear();
    DigestValue.clear();
    SignatureValue.clear();
    X509Certificate.clear();
    SignatureMethod.clear();
    DigestMethod.clear();
}

void TSignature::Assign(const TSignature& origem)
{
    URI = origem.URI;
    DigestValue = origem.DigestValue;
    SignatureValue = origem.SignatureValue;
    X509Certificate = origem.X509Certificate;
    SignatureMethod = origem.SignatureMethod;
    DigestMethod = origem.DigestMethod;
}

bool TSignature::GerarXML()
{
    // Each call answers for its own element: alerts of an earlier one would make it false for ever.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ListaDeAlertas.clear();
    // Nor may the path of the groups an earlier call left open (the self-closed elements are never
    // closed): it grew by every call, and so did the time of each.
    Gerador.TagNivel.clear();
    // The self-closed elements open a level they never close; an indented element is written from
    // the same level on every call.
    const int nivelInicial = Gerador.Opcoes.NivelIdentacao;
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    Gerador.IgnorarTagIdentacao = QStringLiteral(
        "|Reference URI|SignatureMethod|Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n|/Transforms|/Reference|");

    const QString metodoAssinatura = SignatureMethod.trimmed().isEmpty() ? kRsaSha1 : SignatureMethod.trimmed();
    const QString metodoResumo = DigestMethod.trimmed().isEmpty() ? kSha1 : DigestMethod.trimmed();
    // A real certificate runs past a thousand characters; it has no layout maximum of its own.
    constexpr int kSemMaximo = std::numeric_limits<int>::max();

    Gerador.wGrupo(QStringLiteral("Signature xmlns=\"") + kXmlDSig + QLatin1Char('"'), QStringLiteral("XS01"));
    Gerador.wGrupo(QStringLiteral("SignedInfo"), QStringLiteral("XS02"));
    Gerador.wGrupo(ComAlgoritmo(QStringLiteral("CanonicalizationMethod"), kC14N), QStringLiteral("XS03"));
    Gerador.wGrupo(ComAlgoritmo(QStringLiteral("SignatureMethod"), metodoAssinatura), QStringLiteral("XS05"));
    Gerador.wGrupo(QStringLiteral("Reference URI=\"") + Escapar(URI) + QLatin1Char('"'), QStringLiteral("XS07"));
    Gerador.wGrupo(QStringLiteral("Transforms"), QStringLiteral("XS10"));
    Gerador.wGrupo(ComAlgoritmo(QStringLiteral("Transform"), kEnveloped), QStringLiteral("SX12"));
    Gerador.wGrupo(ComAlgoritmo(QStringLiteral("Transform"), kC14N), QStringLiteral("SX12"));
    Gerador.wGrupo(QStringLiteral("/Transforms"));
    Gerador.wGrupo(ComAlgoritmo(QStringLiteral("DigestMethod"), metodoResumo), QStringLiteral("XS15"));
    Gerador.wCampo(tcStr, QStringLiteral("XS17"), QStringLiteral("DigestValue"), 0, 999, 1, Escapar(DigestValue),
                   QStringLiteral("Digest Value"), false);
    Gerador.wGrupo(QStringLiteral("/Reference"));
    Gerador.wGrupo(QStringLiteral("/SignedInfo"));
    Gerador.wCampo(tcStr, QStringLiteral("XS18"), QStringLiteral("SignatureValue"), 0, 999, 1, Escapar(SignatureValue),
                   QStringLiteral("Signature Value"), false);
    Gerador.wGrupo(QStringLiteral("KeyInfo"), QStringLiteral("XS19"));
    Gerador.wGrupo(QStringLiteral("X509Data"), QStringLiteral("XS20"));
    Gerador.wCampo(tcStr, QStringLiteral("XS21"), QStringLiteral("X509Certificate"), 0, kSemMaximo, 1,
                   Escapar(X509Certificate), QStringLiteral("X509 Certificate"), false);
    Gerador.wGrupo(QStringLiteral("/X509Data"));
    Gerador.wGrupo(QStringLiteral("/KeyInfo"));
    Gerador.wGrupo(QStringLiteral("/Signature"));
    Gerador.Opcoes.NivelIdentacao = nivelInicial;

    return Gerador.ListaDeAlertas.isEmpty();
}
