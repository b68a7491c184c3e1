#pragma once
// Routines several fiscal documents share: the 44-digit access key, the numbers of import
// declarations, export registrations, drawback acts, RECOPI and NVE codes, the empty signature
// element and the Id of the signed element, the municipality files and the technician's hash.
#include <QDateTime>
#include <QString>

// Digest of the XML signature (chosen in the security configuration).
enum TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
// How a digest or signature is handed back: upper-case hexadecimal, Base64 on one line, the raw bytes.
// Beside the digests because the ECF's EAD signature takes both and none of the security facade.
enum TSSLHashOutput { outHexa, outBase64, outBinary };

// The modulo-11 check digit: weights from the rightmost digit, from multIni rising by one up to
// multFim and starting again; 11 minus the sum modulo 11, or 0 when the remainder is 0 or 1.
int DigitoModulo11DFe(const QString& digitos, int multIni = 2, int multFim = 9);

// The 44 digits: state, YYMM, issuer CNPJ (or CPF with zeros in front), model, series, number,
// emission type, numeric code, check digit. A code of 0 is drawn at random for the number; -1 and any
// code below it are written as 00000000. Numbers longer than their width keep their leftmost digits.
QString GerarChaveAcesso(int codigoUF, const QString& CNPJCPF, int serie, int modelo, int codigo,
                         int tipoEmissao, int numero, const QDateTime& emissao);
// A random code from 0 to 99999998 that ValidarCodigoNumerico accepts for the number, from the
// cryptographic generator (a guessable code would let others query the document). Throws
// EVOZaDFeException when the generator fails.
int SortearCodigoNumerico(int numero);
// The digits in groups of four, single blanks between.
QString FormatarChaveAcesso(const QString& chave);

bool ValidarNumeroDIComDigito(const QString& numero);
bool ValidarNumeroDI(const QString& numero);
bool ValidarNumeroRE(const QString& numero);
bool ValidarNumeroDrawback(const QString& numero);
bool ValidarNumeroRECOPI(const QString& numero);
bool ValidarNVE(const QString& nve);

bool XmlEstaAssinado(const QString& xml);
// Whether texto.toLower() contains `minusculas`, without making the lower-case copy. `minusculas` is
// ASCII in lower case, with no 'k' and no 'i' at its end: the only characters whose lower case holds
// ASCII are U+212A (k) and U+0130 (i followed by a combining dot), so a match comes from ASCII
// letters of texto in either case.
bool ContemEmMinusculas(QStringView texto, QLatin1StringView minusculas);
// The empty Signature element the signer fills (digest and signature values, the certificate).
QString MontarSignatureTemplate(const QString& URI, bool addX509Data, const QString& idSignature = QString(),
                                TSSLDgst digest = dgstSHA1);
// The id value of the element to be signed (attribute "Id" when none is named); empty when the
// element or the attribute is missing. Throws EVOZaDFeException when a quote is missing.
QString ExtrairURI(const QString& xml, const QString& elemento = QString(), const QString& atributo = QString());

// The municipality files "MunIBGE-UF<state code>.txt" of `pasta` (by default "MunIBGE" under the
// program folder): "<7-digit code> <name>" per line. Empty or 0 when the file or the line is missing.
QString ObterNomeMunicipio(const QString& uf, int codigo, const QString& pasta = QString());
// The first municipality whose name, without accents and in upper case, begins with the given one.
int ObterCodigoMunicipio(const QString& nome, const QString& uf, const QString& pasta = QString());

// SHA-1 of the CSRT followed by the key, in Base64 (28 characters).
QString CalcularHashCSRT(const QString& CSRT, const QString& chave);
