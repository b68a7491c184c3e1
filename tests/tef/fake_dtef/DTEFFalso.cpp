// The fake DTEF manager library "DPOSDRV.DLL" and the fake Cappta library "Cappta.Gp.Api.Com.dll".
// DTEF: the 21 entry points, driven by the scenario file named by KESTRUNOVA_DTEF_FALSO (read at each
// call; "name=value" lines):
//   resultado.<Funcao>=N   the call's result (0 when absent)
//   pasta=<prefix>         the client's ArqResp; terminal=<ext> its NumeroTerminal
//   recibo=<line>          a line of the receipt written as pasta + control + "." + terminal (any
//                          number of lines; recibo.criar=1 writes the file even without one)
//   ultimo=<line>          a line of pasta + "ULTIMO.PRN" (ultimo.criar=1 likewise)
//   log=<text>, logestendido=<text>   the normal and the extended log
//   cancelamento=<text>    the control number the cancellation writes (up to 7 bytes, the buffer)
// Every call is appended to <scenario>.chamadas as "Funcao|arg|arg..." with the arguments as given.
// Built also without TransacaoPreAutorizacaoCartaoCredito (DTEF_FALSO_SEM_PRE).
// Cappta (CAPPTA_FALSO): the nine names, none ever called; loading appends "carregada" to the file
// named by KESTRUNOVA_CAPPTA_FALSO. Built also without ReimprimirCupom (CAPPTA_FALSO_SEM_REIMPRIMIR).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#define FALSO_EXPORTA extern "C" __attribute__((visibility("default")))

#ifdef CAPPTA_FALSO

namespace {
__attribute__((constructor)) void Carregada()
{
    if (const char* c = std::getenv("KESTRUNOVA_CAPPTA_FALSO"); c && *c)
        std::ofstream(c, std::ios::app) << "carregada\n";
}
}  // namespace

FALSO_EXPORTA std::int32_t AutenticarPdv() { return 0; }
FALSO_EXPORTA std::int32_t CancelarPagamento() { return 0; }
FALSO_EXPORTA std::int32_t ConfirmarPagamentos() { return 0; }
FALSO_EXPORTA std::int32_t DesfazerPagamentos() { return 0; }
FALSO_EXPORTA std::int32_t EnviarParametro() { return 0; }
FALSO_EXPORTA std::int32_t IniciarMultiCartoes() { return 0; }
FALSO_EXPORTA std::int32_t PagamentoDebito() { return 0; }
#ifndef CAPPTA_FALSO_SEM_REIMPRIMIR
FALSO_EXPORTA std::int32_t ReimprimirCupom() { return 0; }
#endif
FALSO_EXPORTA std::int32_t ReimprimirUltimoCupom() { return 0; }

#else

namespace {

struct Cenario {
    std::multimap<std::string, std::string> valores;
    std::string arquivo;

    std::string valor(const std::string& k) const
    {
        const auto i = valores.find(k);
        return i == valores.end() ? std::string() : i->second;
    }
    std::vector<std::string> todos(const std::string& k) const
    {
        std::vector<std::string> r;
        for (auto [i, f] = valores.equal_range(k); i != f; ++i)
            r.push_back(i->second);
        return r;
    }
};

Cenario Ler()
{
    Cenario c;
    const char* nome = std::getenv("KESTRUNOVA_DTEF_FALSO");
    if (!nome || !*nome)
        return c;
    c.arquivo = nome;
    std::ifstream f(nome);
    std::string linha;
    while (std::getline(f, linha)) {
        const auto igual = linha.find('=');
        if (igual != std::string::npos)
            c.valores.emplace(linha.substr(0, igual), linha.substr(igual + 1));
    }
    return c;
}

std::int32_t Chamar(const char* funcao, std::vector<std::string> args)
{
    const Cenario c = Ler();
    if (!c.arquivo.empty()) {
        std::ofstream r(c.arquivo + ".chamadas", std::ios::app);
        r << funcao;
        for (const std::string& a : args)
            r << '|' << a;
        r << '\n';
    }
    const std::string v = c.valor(std::string("resultado.") + funcao);
    return v.empty() ? 0 : std::atoi(v.c_str());
}

void Gravar(const Cenario& c, const std::string& nome, const std::string& chave)
{
    const std::vector<std::string> linhas = c.todos(chave);
    if (linhas.empty() && c.valor(chave + ".criar") != "1")
        return;
    std::ofstream f(nome, std::ios::binary | std::ios::trunc);
    for (const std::string& l : linhas)
        f << l << "\r\n";
}

// The call, then (on success) the receipt of the control number.
std::int32_t ComRecibo(const char* funcao, std::vector<std::string> args, const std::string& controle)
{
    const std::int32_t r = Chamar(funcao, std::move(args));
    if (r == 0) {
        const Cenario c = Ler();
        Gravar(c, c.valor("pasta") + controle + "." + c.valor("terminal"), "recibo");
    }
    return r;
}

std::int32_t ComUltimo(const char* funcao, std::vector<std::string> args)
{
    const std::int32_t r = Chamar(funcao, std::move(args));
    if (r == 0) {
        const Cenario c = Ler();
        Gravar(c, c.valor("pasta") + "ULTIMO.PRN", "ultimo");
    }
    return r;
}

}  // namespace

FALSO_EXPORTA std::int32_t IdentificacaoAutomacaoComercial(const char* nome, const char* versao, const char* x)
{
    return Chamar("IdentificacaoAutomacaoComercial", {nome, versao, x});
}
FALSO_EXPORTA std::int32_t TransacaoResgatePremio(const char* doc, const char* ctrl)
{
    return Chamar("TransacaoResgatePremio", {doc, ctrl});
}
FALSO_EXPORTA std::int32_t TransacaoCheque(const char* v, const char* doc, const char* ctrl, const char* a,
                                           const char* b, const char* c, const char* d)
{
    return ComRecibo("TransacaoCheque", {v, doc, ctrl, a, b, c, d}, ctrl);
}
FALSO_EXPORTA std::int32_t TransacaoCartaoCredito(const char* v, const char* doc, const char* ctrl)
{
    return ComRecibo("TransacaoCartaoCredito", {v, doc, ctrl}, ctrl);
}
FALSO_EXPORTA std::int32_t ConfirmaCartaoCredito(const char* t) { return Chamar("ConfirmaCartaoCredito", {t}); }
FALSO_EXPORTA std::int32_t TransacaoCartaoDebito(const char* v, const char* doc, const char* ctrl)
{
    return ComRecibo("TransacaoCartaoDebito", {v, doc, ctrl}, ctrl);
}
FALSO_EXPORTA std::int32_t ConfirmaCartaoDebito(const char* t) { return Chamar("ConfirmaCartaoDebito", {t}); }
FALSO_EXPORTA std::int32_t TransacaoCartaoVoucher(const char* v, const char* doc, const char* ctrl)
{
    return ComRecibo("TransacaoCartaoVoucher", {v, doc, ctrl}, ctrl);
}
FALSO_EXPORTA std::int32_t ConfirmaCartaoVoucher(const char* t) { return Chamar("ConfirmaCartaoVoucher", {t}); }
FALSO_EXPORTA std::int32_t TransacaoCartaoFrota(const char* v, const char* doc, const char* ctrl)
{
    return ComRecibo("TransacaoCartaoFrota", {v, doc, ctrl}, ctrl);
}
FALSO_EXPORTA std::int32_t ConfirmaCartaoFrota(const char* t) { return Chamar("ConfirmaCartaoFrota", {t}); }
FALSO_EXPORTA std::int32_t TransacaoCancelamentoPagamento(char* buffer)
{
    const std::string dado(buffer);
    const std::int32_t r = Chamar("TransacaoCancelamentoPagamento", {dado});
    const Cenario c = Ler();
    // A library may fill the whole buffer, leaving no zero: the client reads six characters.
    const std::string escrito = c.valor("cancelamento").substr(0, 7);
    std::memcpy(buffer, escrito.data(), escrito.size());
    if (r == 0)
        Gravar(c, c.valor("pasta") + escrito.substr(0, 6) + "." + c.valor("terminal"), "recibo");
    return r;
}
#ifndef DTEF_FALSO_SEM_PRE
FALSO_EXPORTA std::int32_t TransacaoPreAutorizacaoCartaoCredito()
{
    return Chamar("TransacaoPreAutorizacaoCartaoCredito", {});
}
#endif
FALSO_EXPORTA std::int32_t TransacaoConsultaParcelas(const char* ctrl) { return ComUltimo("TransacaoConsultaParcelas", {ctrl}); }
FALSO_EXPORTA std::int32_t TransacaoResumoVendas(const char* ctrl)
{
    return ComRecibo("TransacaoResumoVendas", {ctrl}, ctrl);
}
FALSO_EXPORTA std::int32_t TransacaoReimpressaoCupom() { return ComUltimo("TransacaoReimpressaoCupom", {}); }
FALSO_EXPORTA std::int32_t ConfirmaCartao(const char* t) { return Chamar("ConfirmaCartao", {t}); }
FALSO_EXPORTA std::int32_t FinalizaTransacao() { return Chamar("FinalizaTransacao", {}); }
FALSO_EXPORTA std::int32_t ObtemLogUltimaTransacao(char* buffer)
{
    const std::string dado(buffer);
    Chamar("ObtemLogUltimaTransacao", {dado});
    const Cenario c = Ler();
    const std::string log = c.valor(dado == "LOGESTENDIDO" ? "logestendido" : "log").substr(0, 258);
    std::memset(buffer, 0, 258);
    std::memcpy(buffer, log.data(), log.size());
    return 0;
}
FALSO_EXPORTA std::int32_t InicializaDPOS() { return Chamar("InicializaDPOS", {}); }
FALSO_EXPORTA std::int32_t FinalizaDPOS() { return Chamar("FinalizaDPOS", {}); }

#endif
