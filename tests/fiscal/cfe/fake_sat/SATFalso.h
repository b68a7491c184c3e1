#pragma once
// Test-side control of the fake SAT device (libfake_sat.so, and libfake_sat_sem_logs.so, the same
// device without the ExtrairLogs entry point).
//
// The device keeps all its state in one file named by the environment variable
// KESTRUNOVA_SAT_FALSO, read at each call and rewritten atomically after it; a test owns one such
// file, sets the device up through this class before the calls and reads back what the device did.
// Every method is one locked read-change-write of the file, safe against the library writing it
// from another thread or process at the same time.
//
//   satfalso::TSATFalso sat;                      // a fresh state in a new temporary file, named by
//                                                 // the environment variable (file removed at the end)
//   sat.DefinirRelogio("20260317143000");
//   sat.AgendarFalha({.comando = "EnviarDadosVenda", .tipo = satfalso::TTipoFalha::SemResposta,
//                     .processar = true});        // the sale is made and kept, the reply lost
//   ... the code under test loads satfalso::CaminhoBiblioteca() and sells ...
//   EXPECT_EQ(sat.Estado().ultimaVendaChave, ...);
//   sat.Chamadas();                               // entry point, session, argument sizes
//
// Defaults of a fresh device: activated with code "12345678" (emergency code "87654321"), serial
// "900004019", state (cUF) 35, homologation, clock 17/03/2026 14:30:00, unlocked, status answers of
// 28 fields, messages in UTF-8 (65001), layout 0.08, next CF-e number 1. The reply format, codes and
// refusals are listed in DispositivoSATFalso.h; the fields filled in the documents in
// DocumentoSATFalso.h; the state itself in EstadoSATFalso.h.
#include "DispositivoSATFalso.h"
#include "EstadoSATFalso.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace satfalso {

// The environment variable the library reads.
inline constexpr const char* kVariavelEstado = "KESTRUNOVA_SAT_FALSO";

// Full paths of the built libraries.
std::string CaminhoBiblioteca();
std::string CaminhoBibliotecaSemLogs();
// The library's bare file name ("libfake_sat.so"), which the loader finds by its search path from
// the test programs that get the libraries' folder in their run path (tst_fiscal_cfe does).
std::string NomeBiblioteca();
// The folder of both libraries.
std::string PastaBibliotecas();

class TSATFalso {
public:
    // A fresh device in a new file in the temporary folder, named by the environment variable;
    // the file (its lock and its log) is removed by the destructor, which also clears the variable
    // when it still names that file.
    TSATFalso();
    // The device of the file `arquivo` (created with a fresh state when missing, kept as it is
    // otherwise, and left in place at the end). With `exportar` the environment variable names it.
    explicit TSATFalso(std::string arquivo, bool exportar = true);
    ~TSATFalso();
    TSATFalso(const TSATFalso&) = delete;
    TSATFalso& operator=(const TSATFalso&) = delete;

    const std::string& Arquivo() const { return m_arquivo; }
    // Sets the environment variable to this device's file (for a second device in one test).
    void Exportar() const;

    // A fresh device: every setting to its default, nothing done, no faults, an empty log of answers.
    void Reiniciar();
    // The whole state as the file holds it now.
    TEstadoSATFalso Estado() const;
    // Any change at all, as one locked step.
    void Alterar(const std::function<void(TEstadoSATFalso&)>& mudanca);

    // Settings.
    void DefinirRelogio(const std::string& aaaammddhhnnss);
    void DefinirCodigoAtivacao(const std::string& codigo);
    void DefinirAtivado(bool ativado);
    // "DESBLOQUEADO", "BLOQUEIO_SEFAZ", "BLOQUEIO_CONTRIBUINTE", "BLOQUEIO_AUTONOMO",
    // "BLOQUEIO_DESATIVACAO"; `comoNumero` writes it in the status answer as its ordinal.
    void DefinirEstadoOperacao(const std::string& estado, bool comoNumero = false);
    // 28, or 27 for a status answer without LISTA_FINAL.
    void DefinirCamposStatus(int campos);
    // 65001 (UTF-8) or 1252 (Windows-1252) for the answers' messages.
    void DefinirPaginaDeCodigo(int pagina);
    void DefinirSerie(const std::string& nserieSAT);
    void DefinirProximoCFe(int numero);
    // A status field by its name (NSERIE, TIPO_LAN, LAN_IP, LAN_MAC, LAN_MASK, LAN_GW, LAN_DNS1,
    // LAN_DNS2, STATUS_LAN, NIVEL_BATERIA, MT_TOTAL, MT_USADA, DH_ATUAL, VER_SB, VER_LAYOUT,
    // ULTIMO_CFe, LISTA_INICIAL, LISTA_FINAL, DH_CFe, DH_ULTIMA, CERT_EMISSAO, CERT_VENCIMENTO,
    // ESTADO_OPERACAO), over the device's own value.
    void DefinirCampoStatus(const std::string& nome, const std::string& valor);

    // Faults, taken in the order scripted: each call uses the first one for its entry point (or "*").
    void AgendarFalha(const TFalha& falha);
    void LimparFalhas();
    std::vector<TFalha> Falhas() const;

    // What the device did.
    std::vector<TChamada> Chamadas() const;
    void LimparChamadas();
    // The answer kept under a session, as the device would give it; none when it has none.
    std::optional<std::string> RespostaGuardada(int sessao) const;
    // Keeps an answer under a session as if the device had given it.
    void GuardarResposta(int sessao, const std::string& resposta);
    // The label written with each answer from now on in the log of answers.
    void DefinirEtiqueta(const std::string& etiqueta);
    // Every answer the device gave, as the log holds them, in order (the state keeps only the last).
    std::vector<TRespostaDada> RespostasDadas() const;
    // 44 digits of the last sale; empty when none.
    std::string ChaveUltimaVenda() const;
    std::string XmlUltimaVenda() const;
    int ProximoCFe() const;
    // The state file's bytes as they are.
    std::string TextoDoArquivo() const;

    // One call carried out in this process on this device's file, exactly as the library does it
    // (for stand-ins that reach the device another way, like the Integrador). No value: a null reply.
    std::optional<std::string> Executar(const TArgumentosSAT& chamada);
    // The same by an MF-e Integrador method and its parameters by name ("numeroSessao",
    // "codigoDeAtivacao", "dadosVenda", ...; CDATA already taken off). The methods: AssociarAssinatura,
    // AtivarMFe, AtualizarSoftwareMFe, BloquearMFe, CancelarUltimaVenda, ComunicarCertificadoICPBRASIL,
    // ConfigurarInterfaceDeRedeMFE, ConsultarNumeroSessao, ConsultarMFe, ConsultarStatusOperacional,
    // DesbloquearMFe, EnviarDadosVenda, ExtrairLogs, TesteFimAFim, TrocarCodigoDeAtivacao (the
    // library's entry point names are taken too). A parameter left out is a null argument (0 for an
    // integer). An unknown method throws std::invalid_argument.
    std::optional<std::string> ExecutarMetodoMFe(const std::string& metodo,
                                                 const std::map<std::string, std::string>& parametros);

private:
    std::string m_arquivo;
    bool m_temporario = false;
};

}  // namespace satfalso
