// The fake CliSiTef library: the manager library's ten entry points, driven by a scenario file named
// by CLISITEF_FALSO_CENARIO and recording every call, with its arguments and the buffers it read, in
// the file named by CLISITEF_FALSO_REGISTRO (one line a call, fields split by "|"). The scenario is
// read again at each start of a function or configuration. Its lines:
//   configura=<result>            inicia=<result>             final=<result of the last Continua>
//   passo=<command>|<field type>|<min>|<max>|<text>   one dialogue step (the text "@SEMZERO" fills the
//                                                     whole area without a terminating zero; "~"
//                                                     stands for a line feed)
//   pinpad=<result>|<text>        "@CHEIO" as text fills the whole output area, no zero
//   direto=<result>|<text>|<response code>           presenca=<result>
//   pendentes=<count>             valida=<result>|<type>
// Built twice: the second build lacks ObtemDadoPinPadDiretoEx.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

struct Passo {
    int comando = 0, tipo = 0, minimo = 0, maximo = 0;
    std::string texto;
};

struct Cenario {
    int configura = 0, inicia = 10000, final_ = 0, presenca = 1, pendentes = 0;
    int pinpad = 0, direto = 0, codigoDireto = 0, valida = 0, tipoValida = 0;
    std::string textoPinpad, textoDireto;
    std::vector<Passo> passos;
};

Cenario g_cenario;
size_t g_proximo = 0;

std::vector<std::string> Partes(const std::string& s, size_t maximo)
{
    std::vector<std::string> r;
    size_t inicio = 0;
    while (r.size() + 1 < maximo) {
        const size_t p = s.find('|', inicio);
        if (p == std::string::npos)
            break;
        r.push_back(s.substr(inicio, p - inicio));
        inicio = p + 1;
    }
    r.push_back(s.substr(inicio));
    return r;
}

int Numero(const std::vector<std::string>& v, size_t i)
{
    return i < v.size() ? std::atoi(v[i].c_str()) : 0;
}

void LerCenario()
{
    g_cenario = Cenario();
    g_proximo = 0;
    const char* nome = std::getenv("CLISITEF_FALSO_CENARIO");
    if (!nome)
        return;
    std::ifstream f(nome);
    std::string linha;
    while (std::getline(f, linha)) {
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        const size_t igual = linha.find('=');
        if (igual == std::string::npos)
            continue;
        const std::string chave = linha.substr(0, igual), valor = linha.substr(igual + 1);
        if (chave == "configura") g_cenario.configura = std::atoi(valor.c_str());
        else if (chave == "inicia") g_cenario.inicia = std::atoi(valor.c_str());
        else if (chave == "final") g_cenario.final_ = std::atoi(valor.c_str());
        else if (chave == "presenca") g_cenario.presenca = std::atoi(valor.c_str());
        else if (chave == "pendentes") g_cenario.pendentes = std::atoi(valor.c_str());
        else if (chave == "passo") {
            const auto p = Partes(valor, 5);
            std::string texto = p.size() > 4 ? p[4] : "";
            std::replace(texto.begin(), texto.end(), '~', '\n');
            g_cenario.passos.push_back({Numero(p, 0), Numero(p, 1), Numero(p, 2), Numero(p, 3), texto});
        } else if (chave == "pinpad") {
            const auto p = Partes(valor, 2);
            g_cenario.pinpad = Numero(p, 0);
            g_cenario.textoPinpad = p.size() > 1 ? p[1] : "";
        } else if (chave == "direto") {
            const auto p = Partes(valor, 3);
            g_cenario.direto = Numero(p, 0);
            g_cenario.textoDireto = p.size() > 1 ? p[1] : "";
            g_cenario.codigoDireto = Numero(p, 2);
        } else if (chave == "valida") {
            const auto p = Partes(valor, 2);
            g_cenario.valida = Numero(p, 0);
            g_cenario.tipoValida = Numero(p, 1);
        }
    }
}

// The text of an area up to its first zero, never past its declared size.
std::string Ler(const char* area, int tamanho)
{
    if (!area)
        return "(nulo)";
    const void* zero = std::memchr(area, 0, tamanho > 0 ? size_t(tamanho) : 0);
    return std::string(area, zero ? static_cast<const char*>(zero) - area : tamanho);
}

std::string T(const char* s)
{
    return s ? std::string(s) : std::string("(nulo)");
}

void Registrar(const std::vector<std::string>& campos)
{
    const char* nome = std::getenv("CLISITEF_FALSO_REGISTRO");
    if (!nome)
        return;
    std::ofstream f(nome, std::ios::app | std::ios::binary);
    for (size_t i = 0; i < campos.size(); ++i)
        f << (i ? "|" : "") << campos[i];
    f << "\n";
}

void Escrever(char* area, int tamanho, const std::string& texto)
{
    if (texto == "@SEMZERO") {
        std::memset(area, 'X', size_t(tamanho));
        return;
    }
    // The size declared is that of the text; the zero goes after it, as the library's callers leave
    // one byte more for it.
    const size_t n = std::min(texto.size(), size_t(tamanho));
    std::memcpy(area, texto.data(), n);
    area[n] = 0;
}

}  // namespace

EXPORTA int ConfiguraIntSiTefInterativoEx(const char* ip, const char* loja, const char* terminal, int reservado,
                                          const char* parametros)
{
    LerCenario();
    Registrar({"Configura", T(ip), T(loja), T(terminal), std::to_string(reservado), T(parametros)});
    return g_cenario.configura;
}

EXPORTA int IniciaFuncaoSiTefInterativo(int funcao, const char* valor, const char* documento, const char* data,
                                        const char* hora, const char* operador, const char* restricoes)
{
    LerCenario();
    Registrar({"Inicia", std::to_string(funcao), T(valor), T(documento), T(data), T(hora), T(operador), T(restricoes)});
    return g_cenario.inicia;
}

EXPORTA int ContinuaFuncaoSiTefInterativo(int16_t* comando, int* tipo, int16_t* minimo, int16_t* maximo, char* buffer,
                                          int tamanho, int continuacao)
{
    Registrar({"Continua", std::to_string(continuacao), Ler(buffer, tamanho), std::to_string(tamanho)});
    if (g_proximo >= g_cenario.passos.size())
        return g_cenario.final_;
    const Passo& p = g_cenario.passos[g_proximo++];
    *comando = int16_t(p.comando);
    *tipo = p.tipo;
    *minimo = int16_t(p.minimo);
    *maximo = int16_t(p.maximo);
    Escrever(buffer, tamanho, p.texto);
    return 10000;
}

EXPORTA int FinalizaFuncaoSiTefInterativo(int16_t confirma, const char* documento, const char* data, const char* hora,
                                          const char* parametros)
{
    Registrar({"Finaliza", std::to_string(confirma), T(documento), T(data), T(hora), T(parametros)});
    return 0;
}

EXPORTA int EscreveMensagemPermanentePinPad(const char* mensagem)
{
    Registrar({"MensagemPinPad", T(mensagem)});
    return 0;
}

EXPORTA int ObtemQuantidadeTransacoesPendentes(const char* data, const char* documento)
{
    LerCenario();
    Registrar({"Pendentes", T(data), T(documento)});
    return g_cenario.pendentes;
}

EXPORTA int ValidaCampoCodigoEmBarras(const char* dados, int16_t* tipo)
{
    LerCenario();
    Registrar({"Valida", T(dados)});
    *tipo = int16_t(g_cenario.tipoValida);
    return g_cenario.valida;
}

EXPORTA int EnviaRecebeSiTefDireto(int16_t rede, int16_t funcao, int16_t offset, const char* dadosTx, int tamanhoTx,
                                   char* dadosRx, int tamanhoRx, int16_t* codigo, int16_t tempo, const char* documento,
                                   const char* data, const char* hora, const char* operador, int confirmar)
{
    LerCenario();
    Registrar({"Direto", std::to_string(rede), std::to_string(funcao), std::to_string(offset), T(dadosTx),
               std::to_string(tamanhoTx), std::to_string(tamanhoRx), std::to_string(tempo), T(documento), T(data),
               T(hora), T(operador), std::to_string(confirmar)});
    Escrever(dadosRx, tamanhoRx, g_cenario.textoDireto);
    *codigo = int16_t(g_cenario.codigoDireto);
    return g_cenario.direto;
}

EXPORTA int VerificaPresencaPinPad()
{
    LerCenario();
    Registrar({"Presenca"});
    return g_cenario.presenca;
}

#ifndef CLISITEF_FALSO_SEM_PINPAD_DIRETO
EXPORTA int ObtemDadoPinPadDiretoEx(const char* chave, const char* identificador, const char* entrada, char* saida,
                                    int tamanho)
{
    LerCenario();
    Registrar({"DadoPinPad", T(chave), T(identificador), T(entrada), std::to_string(tamanho)});
    // The answer runs to one byte past the size given (a CPF's 4 + 11 bytes in a size of 14), into the
    // byte its callers keep for the zero; "@CHEIO" fills all of that without a zero.
    const std::string texto = g_cenario.textoPinpad == "@CHEIO" ? std::string("01234567890123456789").substr(0, size_t(tamanho) + 1)
                                                                : g_cenario.textoPinpad;
    const size_t n = std::min(texto.size(), size_t(tamanho) + 1);
    std::memcpy(saida, texto.data(), n);
    if (n < size_t(tamanho) + 1)
        saida[n] = 0;
    return g_cenario.pinpad;
}
#endif
