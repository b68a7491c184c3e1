#include "ChavePAF.h"

#include "GeradorECF.h"

#include <ConfigArquivo.h>
#include <Segredos.h>
#include <VOZaEAD.h>
#include <VOZaECF.h>

const QString kChavePAFECFConfig = QStringLiteral("EDPAFCHAVERSA");

namespace {

// The EAD line holds the 128 bytes of a 1024-bit signature; the authority's checker expects no other.
constexpr int kBitsChavePAF = 1024;

int bitsDoModulo(const QString& hexa)
{
    if (hexa.isEmpty())
        return 0;
    const int primeiro = QStringView(hexa).left(1).toInt(nullptr, 16);
    int bits = 0;
    for (int d = primeiro; d > 0; d >>= 1)
        ++bits;
    return int(hexa.size() - 1) * 4 + bits;
}

}  // namespace

void LigarChavePAF(TVOZaECF& ecf, const QString& arquivoConfig)
{
    ecf.OnPAFGetKeyRSA = [arquivoConfig](QByteArray& Chave) {
        QString pem = LerConfigSegredo(kChavePAFECFConfig,
                                       arquivoConfig.isEmpty() ? ArquivoConfiguracaoECF() : arquivoConfig);
        Chave = pem.toLatin1();
        plat::ApagarSegredo(pem);
    };
}

QString VerificarChavePAF(const QByteArray& pem)
{
    const QString semChave = QStringLiteral("O arquivo não contém uma chave privada PEM.");
    const QString danificada = QStringLiteral("A chave do arquivo está danificada: a assinatura feita com ela não confere.");
    // A key under a password would be asked for at each signing, where nobody can type it.
    if (pem.contains("ENCRYPTED"))
        return QStringLiteral("A chave está protegida por senha: grave-a sem senha e importe-a de novo.");
    TVOZaEAD ead;
    ead.OnGetChavePrivada = [&pem](QByteArray& Chave) { Chave = QByteArray(pem.constData(), pem.size()); };
    QByteArray publica;
    try {
        publica = ead.CalcularChavePublica();
    } catch (const std::exception&) {
        return semChave;
    }
    if (publica.isEmpty())
        return semChave;
    ead.OnGetChavePublica = [&publica](QByteArray& Chave) { Chave = publica; };
    QString modulo, expoente;
    try {
        ead.CalcularModuloeExpoente(modulo, expoente);
    } catch (const std::exception&) {
        return QStringLiteral("A chave do PAF-ECF deve ser RSA; a chave do arquivo é de outro tipo.");
    }
    const int bits = bitsDoModulo(modulo);
    if (bits != kBitsChavePAF)
        return QStringLiteral("A chave do PAF-ECF deve ter %1 bits; a chave do arquivo tem %2 bits.").arg(kBitsChavePAF).arg(bits);
    try {
        // A line signed as the fiscal menu's files are, and verified with the key's own public part:
        // a key whose numbers were damaged still reads, but signs what nobody can verify.
        const QByteArray linha = QByteArrayLiteral("PAF-ECF\r\n");
        const QString digitos = ead.CalcularEAD(linha);
        if (digitos.size() != kBitsChavePAF / 4 || !ead.VerificarEAD(linha + "EAD" + digitos.toLatin1()))
            return danificada;
    } catch (const std::exception&) {
        return danificada;
    }
    return QString();
}
