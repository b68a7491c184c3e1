#include "VOZaDFeUtil.h"

#include "VOZaDFeException.h"
#include "vovAuxiliar.h"

#include <PastaPrograma.h>
#include <TextoAnsi.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdint>

namespace {

// The digits of a number with zeros in front to the width; a longer one keeps its leftmost digits.
QString Campo(const QString& digitos, int largura)
{
    return digitos.size() >= largura ? digitos.left(largura) : QString(largura - digitos.size(), QLatin1Char('0')) + digitos;
}

QString Campo(long long valor, int largura) { return Campo(SoDigitos(QString::number(valor)), largura); }

int AnoCorrente2() { return QDate::currentDate().year() % 100; }

bool Entre(int v, int de, int ate) { return v >= de && v <= ate; }

int Digito(QChar c) { return c.unicode() - '0'; }

QString ArquivoMunicipios(const QString& uf, const QString& pasta)
{
    const QString base = pasta.trimmed().isEmpty() ? plat::PastaPrograma() + QStringLiteral("MunIBGE") : pasta.trimmed();
    return QDir(base).filePath(QStringLiteral("MunIBGE-UF%1.txt").arg(UFToCodigoUF(uf)));
}

// The file's lines; UTF-8, or the ANSI code page (Windows-1252) the older files were written in.
QStringList LinhasMunicipios(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray dados = f.readAll();
    auto decodificador = QStringDecoder(QStringDecoder::Utf8);
    QString texto = decodificador.decode(dados);
    if (decodificador.hasError())
        texto = plat::AnsiParaTexto(dados);
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return texto.split(QLatin1Char('\n'));
}

}  // namespace

int DigitoModulo11DFe(const QString& digitos, int multIni, int multFim)
{
    int soma = 0;
    int peso = multIni;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += Digito(digitos.at(i)) * peso;
        peso = peso >= multFim ? multIni : peso + 1;
    }
    const int resto = soma % 11;
    return resto > 1 ? 11 - resto : 0;
}

QString GerarChaveAcesso(int codigoUF, const QString& CNPJCPF, int serie, int modelo, int codigo, int tipoEmissao,
                         int numero, const QDateTime& emissao)
{
    if (codigo == 0)
        codigo = SortearCodigoNumerico(numero);
    else if (codigo < 0)
        codigo = 0;
    const QString corpo = Campo(codigoUF, 2) + emissao.toString(QStringLiteral("yyMM")) + Campo(SoDigitos(CNPJCPF.trimmed()), 14)
                          + Campo(modelo, 2) + Campo(serie, 3) + Campo(numero, 9) + Campo(tipoEmissao, 1) + Campo(codigo, 8);
    return corpo + QString::number(DigitoModulo11DFe(corpo, 2, 9));
}

int SortearCodigoNumerico(int numero)
{
    // Rejection sampling keeps every code equally likely: the largest multiple of the range that
    // fits 32 bits bounds the accepted draws.
    constexpr std::uint32_t faixa = 99999999;
    constexpr std::uint32_t limite = (UINT32_MAX / faixa) * faixa;
    for (;;) {
        std::uint32_t sorteio = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&sorteio), sizeof sorteio) != 1)
            throw EVOZaDFeException(QStringLiteral("Falha do gerador de números aleatórios ao sortear o código numérico"));
        if (sorteio >= limite)
            continue;
        const int codigo = int(sorteio % faixa);
        if (ValidarCodigoNumerico(codigo, numero))
            return codigo;
    }
}

QString FormatarChaveAcesso(const QString& chave)
{
    const QString d = SoDigitos(chave);
    QStringList grupos;
    for (qsizetype i = 0; i < d.size(); i += 4)
        grupos << d.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

bool ValidarNumeroDIComDigito(const QString& numero)
{
    const QString d = SoDigitos(numero);
    if (d.size() != 11 && d.size() != 12)
        return false;
    if (d.at(0) != QLatin1Char('2') && d.at(0) != QLatin1Char('4'))
        return false;
    const int yy = AnoCorrente2();
    if (!Entre(d.mid(1, 2).toInt(), yy - 1, yy + 1))
        return false;
    return Digito(d.back()) == DigitoModulo11DFe(d.left(d.size() - 1), 2, 9);
}

bool ValidarNumeroDI(const QString& numero)
{
    if (numero.size() != 12 || !TextoNumerico(numero))
        return false;
    const int yy = AnoCorrente2();
    return Entre(numero.left(2).toInt(), yy - 1, yy + 1);
}

bool ValidarNumeroRE(const QString& numero)
{
    if (!ValidarNumeroDI(numero))
        return false;
    return Entre(numero.mid(9, 3).toInt(), 1, 999);
}

bool ValidarNumeroDrawback(const QString& numero)
{
    QString d = SoDigitos(numero);
    if (d.size() == 11)
        d = d.mid(2);
    if (d.size() != 9)
        return false;
    const int yy = AnoCorrente2();
    if (!Entre(d.left(2).toInt(), yy - 2, yy + 2))
        return false;
    return Digito(d.at(8)) == DigitoModulo11DFe(d.left(8), 2, 9);
}

bool ValidarNumeroRECOPI(const QString& numero)
{
    const QString d = SoDigitos(numero);
    if (d.size() != 20)
        return false;
    return Digito(d.at(18)) == DigitoModulo11DFe(d.left(18), 1, 18)
           && Digito(d.at(19)) == DigitoModulo11DFe(d.left(19), 1, 19);
}

bool ValidarNVE(const QString& nve)
{
    if (nve.size() != 6)
        return false;
    for (int i = 0; i < 2; ++i) {
        const QChar c = nve.at(i).toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    }
    return TextoNumerico(nve.mid(2));
}

bool XmlEstaAssinado(const QString& xml) { return ContemEmMinusculas(xml, QLatin1StringView("<signature")); }

bool ContemEmMinusculas(QStringView texto, QLatin1StringView minusculas)
{
    const qsizetype n = minusculas.size();
    if (n == 0)
        return true;
    if (texto.size() < n)
        return false;
    auto minuscula = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
    const char16_t primeira = char16_t(uchar(minusculas.at(0).toLatin1()));
    // Nothing lowered is a capital.
    if (primeira >= u'A' && primeira <= u'Z')
        return false;
    const char16_t primeiraMaiuscula =
        primeira >= u'a' && primeira <= u'z' ? char16_t(primeira - (u'a' - u'A')) : primeira;
    // A whole signed note is looked through several times per sale: the first character is
    // looked for on the raw code units, and only where it stands is the rest compared.
    const char16_t* const inicio = texto.utf16();
    const char16_t* const ultimo = inicio + (texto.size() - n);
    for (const char16_t* p = inicio; p <= ultimo; ++p) {
        if (*p != primeira && *p != primeiraMaiuscula)
            continue;
        qsizetype k = 1;
        while (k < n && minuscula(p[k]) == char16_t(uchar(minusculas.at(k).toLatin1())))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

QString MontarSignatureTemplate(const QString& URI, bool addX509Data, const QString& idSignature, TSSLDgst digest)
{
    QString assinatura;
    QString resumo;
    switch (digest) {
    case dgstSHA256:
        assinatura = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
        resumo = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");
        break;
    case dgstSHA512:
        assinatura = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha512");
        resumo = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha512");
        break;
    default:
        assinatura = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
        resumo = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");
    }
    const QString c14n = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    return QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"") + idSignature + QStringLiteral(">")
           + QStringLiteral("<SignedInfo>") + QStringLiteral("<CanonicalizationMethod Algorithm=\"") + c14n
           + QStringLiteral("\" />") + QStringLiteral("<SignatureMethod Algorithm=\"") + assinatura + QStringLiteral("\" />")
           + QStringLiteral("<Reference URI=\"") + (URI.isEmpty() ? QString() : QStringLiteral("#") + URI)
           + QStringLiteral("\">") + QStringLiteral("<Transforms>")
           + QStringLiteral("<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />")
           + QStringLiteral("<Transform Algorithm=\"") + c14n + QStringLiteral("\" />") + QStringLiteral("</Transforms>")
           + QStringLiteral("<DigestMethod Algorithm=\"") + resumo + QStringLiteral("\" />")
           + QStringLiteral("<DigestValue></DigestValue>") + QStringLiteral("</Reference>") + QStringLiteral("</SignedInfo>")
           + QStringLiteral("<SignatureValue></SignatureValue>") + QStringLiteral("<KeyInfo>")
           + (addX509Data ? QStringLiteral("<X509Data><X509Certificate></X509Certificate></X509Data>") : QString())
           + QStringLiteral("</KeyInfo>") + QStringLiteral("</Signature>");
}

QString ExtrairURI(const QString& xml, const QString& elemento, const QString& atributo)
{
    const QString nome = atributo.isEmpty() ? QStringLiteral("Id") : atributo;
    qsizetype i = 0;
    if (!elemento.isEmpty()) {
        i = xml.indexOf(QLatin1Char('<') + elemento);
        if (i < 0)
            return QString();
    }
    i = xml.indexOf(nome + QLatin1Char('='), i);
    if (i < 0)
        return QString();
    const qsizetype abre = xml.indexOf(QLatin1Char('"'), i + 2);
    if (abre < 0)
        throw EVOZaDFeException(QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    const qsizetype fecha = xml.indexOf(QLatin1Char('"'), abre + 1);
    if (fecha < 0)
        throw EVOZaDFeException(QStringLiteral("Não encontrei inicio do URI: aspas final"));
    return xml.mid(abre + 1, fecha - abre - 1);
}

QString ObterNomeMunicipio(const QString& uf, int codigo, const QString& pasta)
{
    const QString texto = QString::number(codigo);
    for (QString linha : LinhasMunicipios(ArquivoMunicipios(uf, pasta))) {
        const qsizetype i = linha.indexOf(texto);
        if (i >= 0)
            return linha.remove(i, texto.size()).trimmed();
    }
    return QString();
}

int ObterCodigoMunicipio(const QString& nome, const QString& uf, const QString& pasta)
{
    const QString procurado = RemoverAcentos(nome).toUpper();
    if (procurado.isEmpty())
        return 0;
    for (const QString& linha : LinhasMunicipios(ArquivoMunicipios(uf, pasta))) {
        if (RemoverAcentos(linha).toUpper().mid(8).startsWith(procurado))
            return linha.left(7).trimmed().toInt();
    }
    return 0;
}

QString CalcularHashCSRT(const QString& CSRT, const QString& chave)
{
    const QByteArray dados = (CSRT + chave).toLatin1();
    unsigned char resumo[SHA_DIGEST_LENGTH];
    unsigned int tamanho = 0;
    EVP_Digest(dados.constData(), size_t(dados.size()), resumo, &tamanho, EVP_sha1(), nullptr);
    unsigned char base64[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    const int n = EVP_EncodeBlock(base64, resumo, int(tamanho));
    return QString::fromLatin1(reinterpret_cast<const char*>(base64), n);
}
