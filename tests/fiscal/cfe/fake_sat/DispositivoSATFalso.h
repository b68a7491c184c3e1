#pragma once
// The fake SAT device's behaviour: one call of an entry point on its state, giving the reply text
// (or none, for a null reply).
//
// Replies, fields separated by "|", each with the call's session and a five-digit code:
//   sale and cancellation (and their refusals) carry the four-digit error code at position 2:
//     session|06000|0000|Emitido com sucesso + conteúdo notas.|0000||<CF-e Base64>|<timestamp>|CFe<key>|<vCFe>|<CPF/CNPJ>|<assinaturaQRCODE>
//     session|07000|0000|Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.|0000||<Base64>|<timestamp>|CFe<key>|<vCFe>|<CPF/CNPJ>|<assinaturaQRCODE>
//     session|06010|6010|Erro de validação do conteúdo.|0000|Rejeição: <reason>
//   the other commands have none: session|code|message|0000|<SEFAZ message>[|data]
//     09000 TesteFimAFim: ...|<CF-e Base64 at 5>|<timestamp>|000000|CFe<key>
//     10000 ConsultarStatusOperacional: the status fields from position 5 (28, or 27 without LISTA_FINAL)
//     15000 ExtrairLogs: ...|<log Base64 at 5>
//     11003 ConsultarNumeroSessao of a session the device has no answer for (under the call's own
//           session); otherwise the kept answer of the consulted session, as it was.
//   Success codes: 04000 AtivarSAT, 05000 ComunicarCertificadoICPBRASIL, 06000, 07000, 08000
//   ConsultarSAT ("SAT em operação"), 09000, 10000, 12000 ConfigurarInterfaceDeRede, 13000
//   AssociarAssinatura, 14000 AtualizarSoftwareSAT, 15000, 16000 BloquearSAT, 17000 DesbloquearSAT,
//   18000 TrocarCodigoDeAtivacao.
//   Refusals, on the command's code group (06 for EnviarDadosVenda, 10 for the status, ...):
//     xx001 "Código de ativação inválido." (a wrong activation or emergency code)
//     xx002 "SAT ainda não ativado."
//     xx006 / xx007 / xx008 / xx009: sale, cancellation and test refused while the device is locked
//           by the taxpayer / by SEFAZ / for want of communication / for deactivation
//     06010, 07010, 09010 "Erro de validação do conteúdo." (the reason as SEFAZ message); 07010 also
//           for a cancellation more than 30 minutes after the sale's issue by the device's clock
//     07002 "Cupom inválido." (the key is not the last sale's, or it is cancelled already)
//     18002 the new activation code and its confirmation differ.
//   A state file that cannot be read or written gives "session|99999|Erro interno do SAT falso|0000|"
//   (and a line on the standard error).
//   Messages are written in the state's code page (UTF-8, or Windows-1252).
//
// Every call is recorded; every answer is kept under its session (ConsultarNumeroSessao's own are
// not), except the lost ones of a fault that did not reach the device, and logged as it is given.
#include "EstadoSATFalso.h"

#include <optional>
#include <string>
#include <vector>

namespace satfalso {

struct TArgumentosSAT {
    std::string funcao;
    int sessao = 0;
    bool temAtivacao = false;          // the entry point takes the activation code
    const char* ativacao = nullptr;    // the code sent (never recorded)
    std::vector<const char*> textos;   // the other text arguments, in order
    std::vector<int> inteiros;         // the integer arguments after the session, in order
};

class TDispositivoSATFalso {
public:
    // Carries out one call on the state. No value: the entry point returns a null pointer.
    static std::optional<std::string> Executar(TEstadoSATFalso& estado, const TArgumentosSAT& chamada);
};

// Text in UTF-8 as Windows-1252 (characters the page lacks become "?").
std::string Utf8Para1252(const std::string& texto);

}  // namespace satfalso
