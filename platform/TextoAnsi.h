#pragma once
// The program's text codec: Windows-1252 (the "ANSI" code page of the files, the wire formats and
// the printers) to and from Unicode, and the other single-byte code pages of the POS printers,
// each decoded byte by byte. No device or screen here: the services and fiscal documents use it.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>

namespace plat {

// One single-byte code page as Unicode: the character of each byte and the byte of each character
// (the first byte of the page that gives it).
struct TPaginaCodigo {
    std::array<char32_t, 256> paraUnicode{};
    QHash<char32_t, char> deUnicode;
};

// The pages known: 437, 850, 852, 860, 1252 and 28591 (Latin-1). nullptr for any other; built once, shared by the
// threads.
const TPaginaCodigo* PaginaCodigo(int APagina);

// Unicode text in Windows-1252; characters the page lacks become "?".
QByteArray TextoParaAnsi(const QString& ATexto);
// Windows-1252 bytes as Unicode (the five bytes the page leaves undefined keep their C1 control).
QString AnsiParaTexto(const QByteArray& AAnsi);

// The text with each C0 control character (tabs and line breaks among them) and DEL made one blank:
// a text from outside that goes into a register or a record then breaks no line and carries no
// device's command. Its length stays the same.
[[nodiscard]] QString SemCaracteresControle(const QString& texto);
// A text as a field of a fixed-width record in a single-byte file: SemCaracteresControle, and each
// character beyond the 16-bit range (an emoji), which counts two in a QString and is one "?" in the
// page, made that "?" already, so the field's width in characters is its width in bytes.
[[nodiscard]] QString CampoLarguraFixa(const QString& texto);

}  // namespace plat
