#pragma once
// The EAD signature of the PAF files: every text file the fiscal menu writes ends with a line "EAD"
// + 256 upper-case hexadecimal digits, the RSA signature (PKCS #1 v1.5 over MD5) of everything before
// it, made with the software house's 1024-bit key. The component also digests and signs any content,
// verifies signatures and EAD lines (the makers' raw-RSA form too), generates key pairs, reads the
// key of a PKCS#12 file and turns a public key into the tax authority checker's XML, the OpenSSH line
// and back. All of it on the process's one OpenSSL set-up (fiscal/base/ssl/VOZaDFeProvedores.h);
// OpenSSL's own headers stay in the source.
//
// Keys travel as 8-bit texts (PEM, or the XML form when the text holds "<modulo>"). The private key
// is asked of OnGetChavePrivada for each operation that needs it and wiped from memory when the
// operation ends; the component holds no key of its own between operations.
#include "Abortar.h"
#include "VOZaComponent.h"
#include "VOZaDFeUtil.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
struct evp_md_st;
struct evp_pkey_st;

class EVOZaEADException : public plat::Erro {
public:
    using plat::Erro::Erro;
};

// The digests by the names the library knows them: md4 and rmd160 come from the legacy provider;
// md2 and "sha" (SHA-0) exist in no provider of OpenSSL 3 and fail with "Erro ao carregar Digest: ".
using TVOZaEADDgst = TSSLDgst;
// outHexa: upper-case, two digits a byte; outBase64: one line; outBinary: the raw bytes.
using TVOZaEADDgstOutput = TSSLHashOutput;

using TVOZaEADGetChave = std::function<void(QByteArray& Chave)>;
using TVOZaEADOnProgress = std::function<void(qint64 PosByte, qint64 TotalSize)>;

// Which form an EAD verified in: the standard signature, or the makers' libraries' form (the MD5
// found inside the raw RSA of the signature). The ECF log records it.
enum class TVOZaEADFormaVerificada { Nenhuma, PKCS1, Fabricante };

class TVOZaEAD : public TVOZaComponent {
    Q_OBJECT
public:
    explicit TVOZaEAD(QObject* AOwner = nullptr);
    ~TVOZaEAD() override;

    // Blocks in which streams are read while digesting: never below 1024 bytes.
    int BufferSize() const { return FBufferSize; }
    void SetBufferSize(int valor);

    TVOZaEADGetChave OnGetChavePrivada;
    TVOZaEADGetChave OnGetChavePublica;
    TVOZaEADOnProgress OnProgress;

    // The library's version word ("3.0.19").
    QString OpenSSL_Version() const;

    // Digests. A string is taken as its bytes; a list as it saves itself (each line in the program's
    // single-byte code page followed by CR LF); a stream whole, from its start.
    QByteArray CalcularHashArquivo(const QString& NomeArquivo, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType);
    QByteArray CalcularHash(const QByteArray& AString, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType);
    QByteArray CalcularHash(const QStringList& AStringList, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType);
    QByteArray CalcularHash(QIODevice& AStream, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType);
    // MD5 as 32 upper-case hexadecimal digits.
    QString MD5FromFile(const QString& APathArquivo);
    QString MD5FromString(const QByteArray& AString);

    // RSA signatures with the private key (PKCS #1 v1.5 over the digest's DigestInfo).
    QByteArray CalcularAssinaturaArquivo(const QString& NomeArquivo, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType);
    QByteArray CalcularAssinatura(const QByteArray& AString, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType);
    QByteArray CalcularAssinatura(const QStringList& AStringList, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType);
    QByteArray CalcularAssinatura(QIODevice& AStream, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType);
    // Whether the raw signature bytes verify with the public key.
    bool VerificarAssinatura(const QByteArray& AString, const QByteArray& Assinatura, TVOZaEADDgst Digest);
    bool VerificarAssinatura(const QStringList& AStringList, const QByteArray& Assinatura, TVOZaEADDgst Digest);
    bool VerificarAssinatura(QIODevice& AStream, const QByteArray& Assinatura, TVOZaEADDgst Digest);

    // The EAD of the whole content: 256 hexadecimal digits, no "EAD" in front.
    QString CalcularEADArquivo(const QString& NomeArquivo);
    QString CalcularEAD(const QByteArray& AString);
    QString CalcularEAD(const QStringList& AStringList);
    QString CalcularEAD(QIODevice& AStream);

    // Ends the file with an EAD line (CR LF first when it does not end with LF), the old one replaced
    // when RemoveEADSeExistir; returns "EAD" + the digits. The key and the new content are made before
    // the file is touched, and the result replaces the file whole: on any failure the file is as it was.
    QString AssinarArquivoComEAD(const QString& NomeArquivo, bool RemoveEADSeExistir = false);
    // The EAD line at the end, upper-cased, with the line breaks after it; empty when there is none.
    QString LeEADArquivo(const QString& NomeArquivo);
    QString LeEAD(QIODevice& AStream);
    // Cuts the EAD line and the line breaks after it off the end; returns what was cut. The stream must
    // be a file or a buffer open for writing.
    QString RemoveEADArquivo(const QString& NomeArquivo);
    QString RemoveEAD(QIODevice& AStream);
    // True when the EAD verifies with the public key; every other outcome throws. An empty EAD is taken
    // from the end of the content; the list form drops the list's last line (its EAD) from the list.
    bool VerificarEADArquivo(const QString& NomeArquivo);
    bool VerificarEAD(const QByteArray& AString);
    bool VerificarEAD(QStringList& AStringList);
    bool VerificarEAD(QIODevice& AStream, const QString& EAD = QString());
    // The form the last EAD verified in (Nenhuma before any, or after one that failed).
    TVOZaEADFormaVerificada FormaVerificada() const { return FFormaVerificada; }

    // A new 1024-bit pair, exponent 65537: the private key as "RSA PRIVATE KEY" PEM, the public one as
    // "PUBLIC KEY" PEM. The caller wipes the private text when done with it.
    void GerarChaves(QByteArray& AChavePublica, QByteArray& AChavePrivada);
    // Saves a key text as the whole new content of the file, readable and writable by its owner only
    // (mode 0600, also over an existing file of another mode), synced to the disk.
    static void GravarChaveArquivo(const QString& Arquivo, const QByteArray& Chave);
    // The pair of a PKCS#12 file, as PEM texts; its certificate is not used.
    void LerChavesArquivoPFX(const QString& AArquivoPFX, const QByteArray& Senha, QByteArray& AChavePublica,
                             QByteArray& AChavePrivada);
    void LerChavesPFX(const QByteArray& ADadosPFX, const QByteArray& Senha, QByteArray& AChavePublica,
                      QByteArray& AChavePrivada);
    void LerChavesPFX(QIODevice& AStreamPFX, const QByteArray& Senha, QByteArray& AChavePublica,
                      QByteArray& AChavePrivada);

    // The PEM public key of the private key (empty when the library cannot write it).
    QByteArray CalcularChavePublica();
    // Modulus and exponent of the public key in upper-case hexadecimal without leading zeros.
    void CalcularModuloeExpoente(QString& Modulo, QString& Expoente);
    // The public key as the tax authority's checker reads it; the second form writes it, with one more
    // CR LF, to Diretorio + NomeSwHouse + ".xml" (the folder is not created). A name that is no plain
    // file name (a path separator, "..", a NUL, nothing) is refused.
    QString GerarXMLeECFc(const QString& NomeSwHouse);
    bool GerarXMLeECFc(const QString& NomeSwHouse, const QString& Diretorio);
    QByteArray ConverteXMLeECFcParaOpenSSL(const QString& ArquivoXML);
    // "ssh-rsa " + the Base64 of the exponent and modulus blob, and back to PEM.
    QString ConverteChavePublicaParaOpenSSH();
    QByteArray ConverterChavePublicaDeOpenSSH(const QString& AChavePublicaOpenSSH);

private:
    class TOperacao;
    friend class TOperacao;

    void LiberarChave();
    void LerChavePrivada();
    void LerChavePublica();
    void LerChavePEM(QByteArray& texto, bool privada);
    void LerChaveXML(const QByteArray& texto);
    void CriarChaveRSA(const QByteArray& modulo, const QByteArray& expoente);
    QByteArray PEMPublica();
    QByteArray PEMPrivada();
    void ModuloEExpoente(QString& Modulo, QString& Expoente);
    const evp_md_st* BuscarDigest(TVOZaEADDgst digest);
    QByteArray Digerir(QIODevice& stream, qint64 tamanho, const evp_md_st* md);
    QByteArray Assinar(const QByteArray& resumo, const evp_md_st* md);
    bool Confere(const QByteArray& resumo, const QByteArray& assinatura, const evp_md_st* md);
    QByteArray Processar(QIODevice& stream, TVOZaEADDgst digest, TVOZaEADDgstOutput saida, bool assina);
    QByteArray ProcessarArquivo(const QString& arquivo, TVOZaEADDgst digest, TVOZaEADDgstOutput saida, bool assina);
    QByteArray ProcessarTexto(const QByteArray& texto, TVOZaEADDgst digest, TVOZaEADDgstOutput saida, bool assina);
    void Progresso(qint64 pos, qint64 total);

    int FBufferSize = 32768;
    evp_pkey_st* FKey = nullptr;
    TVOZaEADFormaVerificada FFormaVerificada = TVOZaEADFormaVerificada::Nenhuma;
};
