// The fake SAT device library: the fifteen entry points of a SAT device library, by name and
// argument order, each giving a null-terminated 8-bit answer that stays valid until the next call.
// Each call reads the state file named by KESTRUNOVA_SAT_FALSO, carries the command out and writes
// the state back before answering (without the variable the state lives in this process only).
// Built twice: with every entry point, and without ExtrairLogs (SAT_FALSO_SEM_EXTRAIR_LOGS), for a
// library that lacks one.
#include "DispositivoSATFalso.h"
#include "EstadoSATFalso.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

// C linkage keeps the names unmangled so that a program can look them up by name, and default
// visibility exports them even in a build that hides symbols.
#define SAT_FALSO_EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

// Held for the whole of Chamar, as the answer buffer and the state without a file are shared by
// all entry points.
std::mutex trava;
std::string resposta;  // the last answer, owned here
// Starts with the defaults of its type and keeps its changes from call to call while the library
// stays loaded.
satfalso::TEstadoSATFalso estadoSemArquivo;

// The one path behind every entry point: choose the state, run the command, keep the answer in the
// shared buffer and hand out a pointer to it. The caller doesn't own that pointer and must copy
// the text before calling again.
const char* Chamar(satfalso::TArgumentosSAT a)
{
    const std::lock_guard<std::mutex> guarda(trava);
    try {
        std::optional<std::string> r;
        // Looked up on every call, so a test can point to another state file between two calls. An
        // empty value counts as not set.
        const char* caminho = std::getenv("KESTRUNOVA_SAT_FALSO");
        if (caminho && *caminho) {
            // Open, execute and save go in this order; if Executar throws, Gravar is not reached
            // and the error answer below is given.
            satfalso::TArquivoEstado arquivo(caminho);
            satfalso::TEstadoSATFalso& estado = arquivo.Abrir();
            r = satfalso::TDispositivoSATFalso::Executar(estado, a);
            arquivo.Gravar();
        } else {
            r = satfalso::TDispositivoSATFalso::Executar(estadoSemArquivo, a);
            estadoSemArquivo.respostasNovas.clear();  // no file, no log
        }
        // No answer at all, as a fault can ask for, becomes a null pointer. An empty answer is
        // different: it gives a pointer to an empty string.
        if (!r)
            return nullptr;
        resposta = *r;
    } catch (const std::exception& e) {
        // An exception must not cross the C boundary into the caller, so it becomes an answer in
        // the usual layout, with the session and code 99999. A missing text argument, which at()
        // reports by throwing, ends up here too.
        std::fprintf(stderr, "SAT falso: %s\n", e.what());
        resposta = std::to_string(a.sessao) + "|99999|Erro interno do SAT falso|0000|";
    }
    return resposta.c_str();
}

// Gathers the arguments of any entry point in one shape, texts and integers each in the order the
// commands index them. The texts are kept as the caller's pointers, null included, which is enough
// because Chamar finishes before the entry point returns.
satfalso::TArgumentosSAT Args(const char* funcao, int sessao, const char* ativacao, std::vector<const char*> textos,
                              std::vector<int> inteiros = {})
{
    satfalso::TArgumentosSAT a;
    a.funcao = funcao;
    a.sessao = sessao;
    a.temAtivacao = true;
    a.ativacao = ativacao;
    a.textos = std::move(textos);
    a.inteiros = std::move(inteiros);
    return a;
}

}  // namespace

SAT_FALSO_EXPORTA const char* AssociarAssinatura(std::int32_t numeroSessao, const char* codigoDeAtivacao,
                                                 const char* CNPJvalue, const char* assinaturaCNPJs)
{
    return Chamar(Args("AssociarAssinatura", numeroSessao, codigoDeAtivacao, {CNPJvalue, assinaturaCNPJs}));
}

// The subcommand comes before the activation code in the signature, but travels in the integers
// ahead of cUF.
SAT_FALSO_EXPORTA const char* AtivarSAT(std::int32_t numeroSessao, std::int32_t subComando, const char* codigoDeAtivacao,
                                        const char* CNPJ, std::int32_t cUF)
{
    return Chamar(Args("AtivarSAT", numeroSessao, codigoDeAtivacao, {CNPJ}, {subComando, cUF}));
}

SAT_FALSO_EXPORTA const char* AtualizarSoftwareSAT(std::int32_t numeroSessao, const char* codigoDeAtivacao)
{
    return Chamar(Args("AtualizarSoftwareSAT", numeroSessao, codigoDeAtivacao, {}));
}

SAT_FALSO_EXPORTA const char* BloquearSAT(std::int32_t numeroSessao, const char* codigoDeAtivacao)
{
    return Chamar(Args("BloquearSAT", numeroSessao, codigoDeAtivacao, {}));
}

// The order counts: CancelarUltimaVenda reads the key from text 0 and the cancellation XML from
// text 1.
SAT_FALSO_EXPORTA const char* CancelarUltimaVenda(std::int32_t numeroSessao, const char* codigoDeAtivacao, const char* chave,
                                                  const char* dadosCancelamento)
{
    return Chamar(Args("CancelarUltimaVenda", numeroSessao, codigoDeAtivacao, {chave, dadosCancelamento}));
}

SAT_FALSO_EXPORTA const char* ComunicarCertificadoICPBRASIL(std::int32_t numeroSessao, const char* codigoDeAtivacao,
                                                            const char* certificado)
{
    return Chamar(Args("ComunicarCertificadoICPBRASIL", numeroSessao, codigoDeAtivacao, {certificado}));
}

SAT_FALSO_EXPORTA const char* ConfigurarInterfaceDeRede(std::int32_t numeroSessao, const char* codigoDeAtivacao,
                                                        const char* dadosConfiguracao)
{
    return Chamar(Args("ConfigurarInterfaceDeRede", numeroSessao, codigoDeAtivacao, {dadosConfiguracao}));
}

// Integer 0 is the session asked about, while numeroSessao is the session of this query.
SAT_FALSO_EXPORTA const char* ConsultarNumeroSessao(std::int32_t numeroSessao, const char* codigoDeAtivacao,
                                                    std::int32_t cNumeroDeSessao)
{
    return Chamar(Args("ConsultarNumeroSessao", numeroSessao, codigoDeAtivacao, {}, {cNumeroDeSessao}));
}

// Takes no activation code, so the flag is cleared; Comandar then skips its activation checks and
// the command also works on a device not yet activated.
SAT_FALSO_EXPORTA const char* ConsultarSAT(std::int32_t numeroSessao)
{
    satfalso::TArgumentosSAT a = Args("ConsultarSAT", numeroSessao, nullptr, {});
    a.temAtivacao = false;
    return Chamar(a);
}

SAT_FALSO_EXPORTA const char* ConsultarStatusOperacional(std::int32_t numeroSessao, const char* codigoDeAtivacao)
{
    return Chamar(Args("ConsultarStatusOperacional", numeroSessao, codigoDeAtivacao, {}));
}

SAT_FALSO_EXPORTA const char* DesbloquearSAT(std::int32_t numeroSessao, const char* codigoDeAtivacao)
{
    return Chamar(Args("DesbloquearSAT", numeroSessao, codigoDeAtivacao, {}));
}

SAT_FALSO_EXPORTA const char* EnviarDadosVenda(std::int32_t numeroSessao, const char* codigoDeAtivacao, const char* dadosVenda)
{
    return Chamar(Args("EnviarDadosVenda", numeroSessao, codigoDeAtivacao, {dadosVenda}));
}

#ifndef SAT_FALSO_SEM_EXTRAIR_LOGS
SAT_FALSO_EXPORTA const char* ExtrairLogs(std::int32_t numeroSessao, const char* codigoDeAtivacao)
{
    return Chamar(Args("ExtrairLogs", numeroSessao, codigoDeAtivacao, {}));
}
#endif

// Same arguments as EnviarDadosVenda; the name alone makes the device test the sale instead of
// issuing it.
SAT_FALSO_EXPORTA const char* TesteFimAFim(std::int32_t numeroSessao, const char* codigoDeAtivacao, const char* dadosVenda)
{
    return Chamar(Args("TesteFimAFim", numeroSessao, codigoDeAtivacao, {dadosVenda}));
}

// The option must be integer 0: the value 2 makes both the command and the call log compare the
// code with the emergency code rather than the activation code.
SAT_FALSO_EXPORTA const char* TrocarCodigoDeAtivacao(std::int32_t numeroSessao, const char* codigoDeAtivacaoOuEmergencia,
                                                     std::int32_t opcao, const char* novoCodigo, const char* confNovoCodigo)
{
    return Chamar(Args("TrocarCodigoDeAtivacao", numeroSessao, codigoDeAtivacaoOuEmergencia, {novoCodigo, confNovoCodigo},
                       {opcao}));
}
