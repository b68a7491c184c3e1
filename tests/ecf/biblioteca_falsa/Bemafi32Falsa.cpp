// A stand-in for the Bematech fiscal printers' library (Bemafi32): its eleven entry points, each call
// appended as one line to the file named by KESTRUNOVA_BEMATECH_REGISTRO (the function's name and
// its arguments, split by tabs; a null text is "(nulo)"). Each function returns what
// KESTRUNOVA_BEMATECH_<function> says (1, success, when unset).
//
// Bematech_FI_VersaoDll records whether its buffer came as ten blanks and writes
// KESTRUNOVA_BEMATECH_VERSAO over it ("6,1,1,6" when unset). Bematech_FI_AbrePortaSerial answers -4
// while the settings file named by KESTRUNOVA_BEMATECH_INI does not exist; its line ends with that
// file's mode and its "Sistema" lines as the library would read them at that moment (joined by "|").
//
// The exports write the files their callers name; with KESTRUNOVA_BEMATECH_SEM_ARQUIVOS set they
// write nothing.
//
// Built twice: the second build lacks Bematech_FI_GeraRegistrosSpedCompleto, the last entry point
// bound.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/stat.h>

// C linkage keeps each name unmangled, so it can be looked up as plain text in the loaded library;
// default visibility keeps it exported even if the build hides symbols.
#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

// Unset and empty variables both come back as "", so the callers treat them alike.
std::string ambiente(const char* nome)
{
    const char* v = std::getenv(nome);
    return v ? v : "";
}

void registrar(const std::string& linha)
{
    const std::string arquivo = ambiente("KESTRUNOVA_BEMATECH_REGISTRO");
    if (arquivo.empty())
        return;
    // The file is opened and closed for each line, so a line is already readable when the call
    // that made it returns, and earlier lines are kept.
    if (FILE* f = std::fopen(arquivo.c_str(), "a")) {
        std::fprintf(f, "%s\n", linha.c_str());
        std::fclose(f);
    }
}

int resultado(const char* funcao)
{
    const std::string v = ambiente((std::string("KESTRUNOVA_BEMATECH_") + funcao).c_str());
    // atoi turns "-4" into -4 and text that isn't a number into 0, which the exports don't count
    // as success.
    return v.empty() ? 1 : std::atoi(v.c_str());
}

std::string texto(const char* t)
{
    return t ? t : "(nulo)";
}

std::string texto16(const char16_t* t)
{
    if (!t)
        return "(nulo)";
    std::string r;
    // Works on UTF-16 units: anything outside ASCII becomes one '?', so a character stored as a
    // surrogate pair shows as two.
    for (; *t; ++t)
        r += *t < 128 ? char(*t) : '?';
    return r;
}

// Joins the fields with tabs: "MFD", "01", "02" and "1" give "MFD\t01\t02\t1". Each argument must
// convert to std::string, which a null pointer can't do, so callers pass pointers through texto or
// texto16 first. Tabs inside a field are not escaped.
template <class... T>
std::string campos(const std::string& primeiro, const T&... resto)
{
    std::string r = primeiro;
    ((r += "\t" + std::string(resto)), ...);
    return r;
}

void gravar(const std::string& arquivo, const std::string& conteudo)
{
    // Any value that isn't empty switches writing off, even "0".
    if (!ambiente("KESTRUNOVA_BEMATECH_SEM_ARQUIVOS").empty())
        return;
    // trunc replaces an earlier file of the same name, and binary keeps the "\r\n" the callers add
    // as it is.
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

// The settings file's mode and its lines of section "Sistema".
std::string ini()
{
    const std::string arquivo = ambiente("KESTRUNOVA_BEMATECH_INI");
    struct stat st {};
    if (arquivo.empty() || ::stat(arquivo.c_str(), &st) != 0)
        return "sem-ini";
    char modo[8];
    // The mask drops the file type bits and leaves at most four octal digits, so the text fits
    // modo: a regular file with mode 0100600 gives "0600".
    std::snprintf(modo, sizeof modo, "%04o", unsigned(st.st_mode & 07777));
    std::ifstream f(arquivo, std::ios::binary);
    std::string r = modo, secao;
    for (std::string l; std::getline(f, l);) {
        // The file is read in binary, so the '\r' of a CRLF ending would otherwise stay on the
        // line and keep "[Sistema]" from matching.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        // A line starting with '[' becomes the current section and is not copied itself. The match
        // is exact, case included. A file of mode 0600 with A=1 and B=2 under [Sistema] gives
        // "0600|A=1|B=2"; lines before the first header or under another one are skipped.
        if (!l.empty() && l[0] == '[')
            secao = l;
        else if (secao == "[Sistema]" && !l.empty())
            r += "|" + l;
    }
    return r;
}

}  // namespace

EXPORTA int Bematech_FI_VersaoDll(char* versao)
{
    // strncmp stops at the terminator of a shorter text, and versao[10] is read only once the ten
    // blanks have matched, so a short buffer is not read past its end.
    const bool brancos = versao && std::strncmp(versao, "          ", 10) == 0 && versao[10] == 0;
    registrar(campos("Bematech_FI_VersaoDll", brancos ? "10 brancos" : "outro"));
    std::string v = ambiente("KESTRUNOVA_BEMATECH_VERSAO");
    if (v.empty())
        v = "6,1,1,6";
    // Copies at most ten bytes and no terminator. Over ten blanks, "6,1,1,6" fills the first seven
    // positions, three blanks stay behind it and the terminator at index 10 is kept.
    if (versao)
        std::memcpy(versao, v.c_str(), v.size() < 10 ? v.size() : 10);
    return resultado("Bematech_FI_VersaoDll");
}

EXPORTA int Bematech_FI_ReloadINIFile()
{
    registrar("Bematech_FI_ReloadINIFile");
    return resultado("Bematech_FI_ReloadINIFile");
}

EXPORTA int Bematech_FI_AbrePortaSerial()
{
    // The settings are read once, so the recorded line and the answer below rest on the same
    // state. A missing file gives -4 even when another result is configured.
    const std::string estado = ini();
    registrar(campos("Bematech_FI_AbrePortaSerial", estado));
    if (estado == "sem-ini")
        return -4;
    return resultado("Bematech_FI_AbrePortaSerial");
}

EXPORTA int Bematech_FI_FechaPortaSerial()
{
    registrar("Bematech_FI_FechaPortaSerial");
    return resultado("Bematech_FI_FechaPortaSerial");
}

EXPORTA int Bematech_FI_EspelhoMFD(const char* arquivo, const char* inicial, const char* final, const char* tipo,
                                   const char* usuario, const char* chave1, const char* chave2)
{
    registrar(campos("Bematech_FI_EspelhoMFD", texto(arquivo), texto(inicial), texto(final), texto(tipo),
                     texto(usuario), texto(chave1), texto(chave2)));
    const int r = resultado("Bematech_FI_EspelhoMFD");
    // Only 1 counts as success here: any other configured result leaves the output file unwritten,
    // though the call is already recorded.
    if (r == 1)
        gravar(texto(arquivo), campos("ESPELHO", texto(inicial), texto(final)) + "\r\n");
    return r;
}

EXPORTA int Bematech_FI_ArquivoMFDPath(const char* origem, const char* arquivo, const char* inicial,
                                       const char* final, const char* tipo, const char* usuario, int finalidade,
                                       const char* chave1, const char* chave2, int unico)
{
    registrar(campos("Bematech_FI_ArquivoMFDPath", texto(origem), texto(arquivo), texto(inicial), texto(final),
                     texto(tipo), texto(usuario), std::to_string(finalidade), texto(chave1), texto(chave2),
                     std::to_string(unico)));
    // The file repeats the range and finalidade, so its content tells which call made it: "01",
    // "02" and 1 give "MFD\t01\t02\t1" and a CRLF.
    const int r = resultado("Bematech_FI_ArquivoMFDPath");
    if (r == 1)
        gravar(texto(arquivo), campos("MFD", texto(inicial), texto(final), std::to_string(finalidade)) + "\r\n");
    return r;
}

EXPORTA int Bematech_FI_DownloadMFD(const char* arquivo, const char* tipo, const char* inicial, const char* final,
                                    const char* usuario)
{
    registrar(campos("Bematech_FI_DownloadMFD", texto(arquivo), texto(tipo), texto(inicial), texto(final),
                     texto(usuario)));
    const int r = resultado("Bematech_FI_DownloadMFD");
    if (r == 1)
        gravar(texto(arquivo), "MFD");
    return r;
}

EXPORTA int Bematech_FI_DownloadMF(const char* arquivo)
{
    registrar(campos("Bematech_FI_DownloadMF", texto(arquivo)));
    const int r = resultado("Bematech_FI_DownloadMF");
    if (r == 1)
        gravar(texto(arquivo), "MF");
    return r;
}

EXPORTA int Bematech_FI_GeraRegistrosCAT52MFD(const char* arquivo, const char* data)
{
    // Unlike the exports above, this one writes no file, even when it answers 1.
    registrar(campos("Bematech_FI_GeraRegistrosCAT52MFD", texto(arquivo), texto(data)));
    return resultado("Bematech_FI_GeraRegistrosCAT52MFD");
}

// The unnamed parameters are not recorded; they stay in the signature so that it takes the full
// argument list its callers pass. No file is written here either.
EXPORTA int Bematech_FI_RelatorioSintegraMFD(int registros, const char16_t* arquivo, const char16_t* mes,
                                             const char16_t* ano, const char16_t*, const char16_t*, const char16_t*,
                                             const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                             const char16_t*, const char16_t*, const char16_t*)
{
    registrar(campos("Bematech_FI_RelatorioSintegraMFD", std::to_string(registros), texto16(arquivo), texto16(mes),
                     texto16(ano)));
    return resultado("Bematech_FI_RelatorioSintegraMFD");
}

#ifndef BEMATECH_FALSA_SEM_SPED
// Defining BEMATECH_FALSA_SEM_SPED leaves this symbol out of the library, so a lookup by name
// fails for it while the other ten still succeed.
EXPORTA int Bematech_FI_GeraRegistrosSpedCompleto(const char16_t* origem, const char16_t* arquivo,
                                                  const char16_t* inicial, const char16_t* final, const char16_t*,
                                                  const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                                  const char16_t*, const char16_t*)
{
    registrar(campos("Bematech_FI_GeraRegistrosSpedCompleto", texto16(origem), texto16(arquivo), texto16(inicial),
                     texto16(final)));
    return resultado("Bematech_FI_GeraRegistrosSpedCompleto");
}
#endif
