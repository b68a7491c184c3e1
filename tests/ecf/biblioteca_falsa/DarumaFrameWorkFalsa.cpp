// A stand-in for the Daruma printers' library: its nine entry points, each call appended as one
// line to the file named by KESTRUNOVA_DARUMA_REGISTRO (the function's name and its arguments,
// split by tabs). Each function returns what KESTRUNOVA_DARUMA_<function> says (1 when unset);
// KESTRUNOVA_DARUMA_FALHA_CHAVE = "<key>=<code>" makes regAlterarValor_Daruma of that key alone
// answer the code.
//
// Its settings live while it is loaded: "START\LocalArquivos" is the folder it writes in. The
// report functions write the files their callers look for there ("Espelho_MFD.txt", "ATO_…",
// "SINTEGRA.TXT", "SPED_DRM.TXT", the downloads by their names); for NFP and NFPTDM it also writes
// a file of its own name ("NFP_" + start + ".TXT"). With KESTRUNOVA_DARUMA_SEM_ARQUIVOS set it
// writes nothing. The lines of the file-writing functions end with the mode of that folder; the
// off-line reading's line also tells what each of its three input files holds.
//
// Built twice: the second build lacks eDefinirProduto.
#include "RegistroFalsa.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

using falsa::ambiente;
using falsa::campos;
using falsa::texto;

std::string localArquivos;

void registrar(const std::string& linha)
{
    falsa::registrar("KESTRUNOVA_DARUMA_REGISTRO", linha);
}

int resultado(const char* funcao)
{
    return falsa::resultado("KESTRUNOVA_DARUMA_", funcao, 1);
}

std::string modoPasta()
{
    return falsa::modoPasta(localArquivos);
}

void gravar(const std::string& nome, const std::string& conteudo)
{
    if (!ambiente("KESTRUNOVA_DARUMA_SEM_ARQUIVOS").empty())
        return;
    std::string pasta = localArquivos;
    if (!pasta.empty() && pasta.back() != '/')
        pasta += '/';
    const std::string arquivo = !nome.empty() && nome[0] == '/' ? nome : pasta + nome;
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

std::string conteudo(const char* arquivo)
{
    std::ifstream f(texto(arquivo), std::ios::binary);
    if (!f)
        return "ausente";
    std::ostringstream r;
    r << f.rdbuf();
    return r.str();
}

std::string nomeRelatorio(const std::string& tipo, const std::string& faixa)
{
    if (faixa != "DATAM")
        return "ATO_" + tipo + "_" + faixa + ".TXT";
    if (tipo == "SINTEGRA")
        return "SINTEGRA.TXT";
    if (tipo == "SPED")
        return "SPED_DRM.TXT";
    return "ATO_" + tipo + "_DATA.TXT";
}

int relatorio(const std::string& tipo, const std::string& faixa, const std::string& inicio, const std::string& fim,
              const char* funcao)
{
    const int r = resultado(funcao);
    if (r == 1) {
        gravar(nomeRelatorio(tipo, faixa), campos(tipo, faixa, inicio, fim) + "\r\n");
        if (tipo == "NFP" || tipo == "NFPTDM")
            gravar("NFP_" + inicio + ".TXT", "NFP\r\n");
    }
    return r;
}

}  // namespace

EXPORTA int eDefinirModoRegistro_Daruma(const char* modo)
{
    registrar(campos("eDefinirModoRegistro_Daruma", texto(modo)));
    return resultado("eDefinirModoRegistro_Daruma");
}

#ifndef DARUMA_FALSA_SEM_DEFINIR_PRODUTO
EXPORTA int eDefinirProduto()
{
    registrar("eDefinirProduto");
    return resultado("eDefinirProduto");
}
#endif

EXPORTA int regAlterarValor_Daruma(const char* chave, const char* valor)
{
    const std::string c = texto(chave);
    registrar(campos("regAlterarValor_Daruma", c, texto(valor)));
    const std::string falha = ambiente("KESTRUNOVA_DARUMA_FALHA_CHAVE");
    const std::string::size_type igual = falha.rfind('=');
    if (igual != std::string::npos && falha.substr(0, igual) == c)
        return std::atoi(falha.c_str() + igual + 1);
    if (c == "START\\LocalArquivos")
        localArquivos = texto(valor);
    return resultado("regAlterarValor_Daruma");
}

EXPORTA int rGerarEspelhoMFD_ECF_Daruma(const char* faixa, const char* inicio, const char* fim)
{
    registrar(campos("rGerarEspelhoMFD_ECF_Daruma", texto(faixa), texto(inicio), texto(fim), modoPasta()));
    const int r = resultado("rGerarEspelhoMFD_ECF_Daruma");
    if (r == 1)
        gravar("Espelho_MFD.txt", campos("ESPELHO", texto(faixa), texto(inicio), texto(fim)) + "\r\n");
    return r;
}

EXPORTA int rGerarRelatorio_ECF_Daruma(const char* tipo, const char* faixa, const char* inicio, const char* fim)
{
    registrar(campos("rGerarRelatorio_ECF_Daruma", texto(tipo), texto(faixa), texto(inicio), texto(fim), modoPasta()));
    return relatorio(texto(tipo), texto(faixa), texto(inicio), texto(fim), "rGerarRelatorio_ECF_Daruma");
}

EXPORTA int rGerarRelatorioOffline_ECF_Daruma(const char* tipo, const char* faixa, const char* inicio, const char* fim,
                                              const char* mf, const char* mfd, const char* inf)
{
    registrar(campos("rGerarRelatorioOffline_ECF_Daruma", texto(tipo), texto(faixa), texto(inicio), texto(fim),
                     texto(mf), texto(mfd), texto(inf), modoPasta(), conteudo(mf), conteudo(mfd), conteudo(inf)));
    return relatorio(texto(tipo), texto(faixa), texto(inicio), texto(fim), "rGerarRelatorioOffline_ECF_Daruma");
}

EXPORTA int rEfetuarDownloadMF_ECF_Daruma(const char* arquivo)
{
    registrar(campos("rEfetuarDownloadMF_ECF_Daruma", texto(arquivo), modoPasta()));
    const int r = resultado("rEfetuarDownloadMF_ECF_Daruma");
    if (r == 1)
        gravar(texto(arquivo), "MF");
    return r;
}

EXPORTA int rEfetuarDownloadMFD_ECF_Daruma(const char* faixa, const char* inicio, const char* fim, const char* arquivo)
{
    registrar(campos("rEfetuarDownloadMFD_ECF_Daruma", texto(faixa), texto(inicio), texto(fim), texto(arquivo),
                     modoPasta()));
    const int r = resultado("rEfetuarDownloadMFD_ECF_Daruma");
    if (r == 1)
        gravar(texto(arquivo), "MFD");
    return r;
}

EXPORTA int eCarregarBitmapPromocional_ECF_Daruma(const char* imagem, const char* posicao, const char* alinhamento)
{
    registrar(campos("eCarregarBitmapPromocional_ECF_Daruma", texto(imagem), texto(posicao), texto(alinhamento)));
    return resultado("eCarregarBitmapPromocional_ECF_Daruma");
}
