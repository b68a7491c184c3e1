// A stand-in for the Epson fiscal printers' library: its eight entry points, each call appended as
// one line to the file named by KESTRUNOVA_EPSON_REGISTRO (the function's name and its arguments,
// split by tabs). Each function returns what KESTRUNOVA_EPSON_<function> says (0 when unset).
//
// EPSON_Send_From_FileEXX answers from the script named by KESTRUNOVA_EPSON_ROTEIRO, one line an
// answer: "<command prefix>\t<result>\t<status>\t<data>". The first line whose prefix begins the
// command line ("*" begins every one) answers and is removed; a prefix written with a leading "!"
// answers every time and stays. Without a line the answer is result 0, the status of an idle
// printer and no data. The status is copied as given (a short one stays short), at most 20
// characters; the data at most 4096. Its log line also tells whether the two buffers came empty.
//
// The exports write the files their callers look for: prefix + "_ESP.txt" for a mirror (both kinds
// 0), prefix + "_CTP.txt" otherwise, the binary files by their names; with KESTRUNOVA_EPSON_SEM_ARQUIVOS
// set they write nothing. The export's line ends with the mode of the prefix's folder.
//
// EPSON_Send_From_FileEX (the ESC/ECF printers' line) answers from the same script, the third column
// being the whole answer, its fields split by "|" (at most 65,536 characters); without a line it is
// five zero fields.
//
// Built twice: the second build lacks EPSON_Config_Habilita_EAD.
#include "RegistroFalsa.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using falsa::ambiente;
using falsa::campos;
using falsa::texto;

void registrar(const std::string& linha)
{
    falsa::registrar("KESTRUNOVA_EPSON_REGISTRO", linha);
}

int resultado(const char* funcao)
{
    return falsa::resultado("KESTRUNOVA_EPSON_", funcao, 0);
}

bool gerarArquivos()
{
    return ambiente("KESTRUNOVA_EPSON_SEM_ARQUIVOS").empty();
}

void gravar(const std::string& arquivo, const std::string& conteudo)
{
    if (!gerarArquivos())
        return;
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

std::string modoPasta(const std::string& prefixo)
{
    const std::string::size_type barra = prefixo.rfind('/');
    return falsa::modoPasta(barra == std::string::npos ? std::string(".") : prefixo.substr(0, barra));
}

struct Resposta {
    int resultado = 0;
    std::string status;
    std::string dados;
};

std::vector<std::string> partes(const std::string& linha)
{
    std::vector<std::string> r;
    std::string::size_type inicio = 0;
    for (;;) {
        const std::string::size_type tab = linha.find('\t', inicio);
        r.push_back(linha.substr(inicio, tab == std::string::npos ? std::string::npos : tab - inicio));
        if (tab == std::string::npos)
            return r;
        inicio = tab + 1;
    }
}

// The script's answer to one command line; a used line that does not stay is taken out of the file.
Resposta responder(const std::string& comando, const std::string& statusOcioso)
{
    Resposta r;
    r.status = statusOcioso;
    const std::string arquivo = ambiente("KESTRUNOVA_EPSON_ROTEIRO");
    if (arquivo.empty())
        return r;
    std::ifstream entrada(arquivo, std::ios::binary);
    std::vector<std::string> linhas;
    for (std::string l; std::getline(entrada, l);)
        linhas.push_back(l);
    entrada.close();
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const std::vector<std::string> p = partes(linhas[i]);
        if (p.size() < 3)
            continue;
        const bool fica = !p[0].empty() && p[0][0] == '!';
        const std::string prefixo = fica ? p[0].substr(1) : p[0];
        if (prefixo != "*" && comando.compare(0, prefixo.size(), prefixo) != 0)
            continue;
        r.resultado = std::atoi(p[1].c_str());
        r.status = p[2];
        r.dados = p.size() > 3 ? p[3] : std::string();
        if (!fica) {
            linhas.erase(linhas.begin() + long(i));
            std::ofstream saida(arquivo, std::ios::binary | std::ios::trunc);
            for (const std::string& l : linhas)
                saida << l << '\n';
        }
        break;
    }
    return r;
}

}  // namespace

EXPORTA int EPSON_Serial_Abrir_Porta(int velocidade, int porta)
{
    registrar(campos("EPSON_Serial_Abrir_Porta", std::to_string(velocidade), std::to_string(porta)));
    return resultado("EPSON_Serial_Abrir_Porta");
}

EXPORTA int EPSON_Serial_Fechar_Porta()
{
    registrar("EPSON_Serial_Fechar_Porta");
    return resultado("EPSON_Serial_Fechar_Porta");
}

EXPORTA int EPSON_Obter_Dados_MF_MFD(const char* inicio, const char* fim, int tipoFaixa, int mascara, int cotepe,
                                     int sintegra, const char* prefixo)
{
    const std::string p = texto(prefixo);
    registrar(campos("EPSON_Obter_Dados_MF_MFD", texto(inicio), texto(fim), std::to_string(tipoFaixa),
                     std::to_string(mascara), std::to_string(cotepe), std::to_string(sintegra), p, modoPasta(p)));
    const int r = resultado("EPSON_Obter_Dados_MF_MFD");
    if (r == 0) {
        const bool espelho = cotepe == 0 && sintegra == 0;
        gravar(p + (espelho ? "_ESP.txt" : "_CTP.txt"),
               campos(espelho ? "ESPELHO" : "COTEPE", texto(inicio), texto(fim)) + "\r\n");
        // The maker's library leaves a file of its own beside the one asked for.
        gravar(p + "_LOG.txt", "log\r\n");
    }
    return r;
}

EXPORTA int EPSON_Send_From_FileEXX(const char* linha, char* status, char* dados)
{
    const bool vazios = status && dados && status[0] == 0 && dados[0] == 0;
    registrar(campos("EPSON_Send_From_FileEXX", texto(linha), vazios ? "vazios" : "usados"));
    // An idle printer: no error, printer status 0, fiscal status C000 (fiscal day known, no document).
    const Resposta r = responder(texto(linha), "00000000" "0000" "C000" "0000");
    if (status) {
        const std::size_t n = r.status.size() < 20 ? r.status.size() : 20;
        std::memcpy(status, r.status.data(), n);
        status[n] = 0;
    }
    if (dados) {
        const std::size_t n = r.dados.size() < 4096 ? r.dados.size() : 4096;
        std::memcpy(dados, r.dados.data(), n);
        dados[n] = 0;
    }
    const int especifico = resultado("EPSON_Send_From_FileEXX");
    return especifico ? especifico : r.resultado;
}

EXPORTA int EPSON_Send_From_FileEX(const char* linha, char* resposta)
{
    const bool vazia = resposta && resposta[0] == 0;
    registrar(campos("EPSON_Send_From_FileEX", texto(linha), vazia ? "vazia" : "usada"));
    const Resposta r = responder(texto(linha), "0|0|0|0|0");
    if (resposta) {
        const std::size_t n = r.status.size() < 65536 ? r.status.size() : 65536;
        std::memcpy(resposta, r.status.data(), n);
        resposta[n] = 0;
    }
    const int especifico = resultado("EPSON_Send_From_FileEX");
    return especifico ? especifico : r.resultado;
}

EXPORTA int EPSON_Obter_Arquivos_Binarios(const char* inicio, const char* fim, int tipoFaixa, const char* arquivoMF,
                                          const char* arquivoMFD)
{
    registrar(campos("EPSON_Obter_Arquivos_Binarios", texto(inicio), texto(fim), std::to_string(tipoFaixa),
                     texto(arquivoMF), texto(arquivoMFD)));
    const int r = resultado("EPSON_Obter_Arquivos_Binarios");
    if (r == 0) {
        gravar(texto(arquivoMF), "MF");
        gravar(texto(arquivoMFD), "MFD");
    }
    return r;
}

EXPORTA int EPSON_Obter_Arquivo_Binario_MF(const char* arquivo)
{
    registrar(campos("EPSON_Obter_Arquivo_Binario_MF", texto(arquivo)));
    const int r = resultado("EPSON_Obter_Arquivo_Binario_MF");
    if (r == 0)
        gravar(texto(arquivo), "MF");
    return r;
}

EXPORTA int EPSON_Obter_Arquivo_Binario_MFD(const char* arquivo)
{
    registrar(campos("EPSON_Obter_Arquivo_Binario_MFD", texto(arquivo)));
    const int r = resultado("EPSON_Obter_Arquivo_Binario_MFD");
    if (r == 0)
        gravar(texto(arquivo), "MFD");
    return r;
}

#ifndef EPSON_FALSA_SEM_HABILITA_EAD
EXPORTA int EPSON_Config_Habilita_EAD(int habilita)
{
    registrar(campos("EPSON_Config_Habilita_EAD", std::to_string(habilita)));
    return resultado("EPSON_Config_Habilita_EAD");
}
#endif
