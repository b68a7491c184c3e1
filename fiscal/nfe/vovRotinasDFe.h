#pragma once
// Text, number, date, INI and compression routines of the service messages: the answers of the tax
// authority arrive as text in the layouts' forms, the distribution service packs its documents in
// Base64 over gzip, zlib or ZIP, and the event INI comes either as text or as a file name.
#include <vovAuxiliar.h>
#include <vovIni.h>
#include <vovRotinasIni.h>

#include <Decimal.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The decimal digits, left-padded with "0" to the width; a longer text keeps its first `largura`.
QString InteiroComZeros(long long valor, int largura);

// After the first `inicio` up to the next `fim` (both kept with `comMarcas`); empty when the start
// is missing or no end follows it.
QString TextoEntreMarcas(const QString& texto, const QString& inicio, const QString& fim, bool comMarcas = false);

// The declaration put in front when the text has none of its own.
QString ComDeclaracaoXml(const QString& xml,
                         const QString& declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

// With `decodificar` off the five XML specials become entities. With it on, a text whose characters
// are UTF-8 bytes (read byte by byte) is first decoded when `utf8` is set, then the specials,
// "&apos;" and the named entities of the Portuguese accented letters become their characters.
QString DecodificarTextoLido(const QString& texto, bool decodificar, bool utf8);

// Standard Base64 (RFC 4648, "=" padding, no line breaks).
QString CodificarBase64(const QByteArray& dados);
// Blanks around the text are ignored. Throws plat::Erro for a text that is no Base64.
QByteArray DecodificarBase64(const QString& texto);

// What a compressed block may expand to: a distributed document is tens of KiB, so anything near
// this is hostile or broken, and holding it would starve the terminal.
constexpr qsizetype kLimiteDescompactado = 20 * 1024 * 1024;

// gzip (1F 8B 08), zlib (78 9C and the other zlib headers) or the first entry of a ZIP (50 4B 03 04,
// stored or deflated). Throws plat::Erro for an unknown format, a damaged block or a result larger
// than `limite`, which it stops inflating at, so it never holds more than the limit.
QByteArray Descompactar(const QByteArray& dados, qsizetype limite = kLimiteDescompactado);
