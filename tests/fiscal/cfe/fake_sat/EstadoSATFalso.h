#pragma once
// The whole state of the fake SAT device, as it lives in its state file: what the device is (serial,
// activation code, clock, lock state, registration of the emitter), what it has done (numbers, last
// sale, answers kept by session, call record) and what it is scripted to do wrong next (faults).
//
// Shared by the fake device library and by the tests' control code, so both read and write the
// same file the same way. Plain C++ only: the library links nothing of the system.
//
// Beside the state file, the log of answers (the state file's name with ".respostas"): every answer
// the device kept under a session, appended at the moment it is given. The state keeps only the last
// answers; the log keeps them all, for a check that asks what the device ever issued.
//
// The file is text, one "name=value" per line; lists repeat their name. Values have "\", line
// breaks and tabs escaped ("\\", "\n", "\r", "\t"); the fields of one list entry are separated by
// tabs. Unknown lines are ignored, so an older file still reads.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace satfalso {

// What a fault does to the reply of the call it hits.
enum class TTipoFalha {
    SemResposta,        // the entry point returns a null pointer
    RespostaVazia,      // the entry point returns ""
    OutraSessao,        // the reply carries another session: that session's kept answer when there is one
    SemSeparador,       // the reply is a text with no "|"
    CodigoNaoNumerico,  // the reply's code field is not a number
    Base64Cortado,      // the reply is cut halfway through its Base64 document, at a length of 4n+1 (no
                        // whole Base64 text has it; a lenient decoder gives a document cut short), and
                        // what follows is lost; a reply without a document is cut in half
    Recusa,             // the device refuses the command with the fault's code and message
};

// Name of the fault type in the state file ("SemResposta", ...); empty for none.
const char* NomeTipoFalha(TTipoFalha t);
std::optional<TTipoFalha> TipoFalhaDoNome(const std::string& nome);

struct TFalha {
    // The entry point it hits ("EnviarDadosVenda", ...); "*" hits the next call of any.
    std::string comando = "*";
    TTipoFalha tipo = TTipoFalha::SemResposta;
    // A one-shot fault is used up by the call it hits; a persistent one stays until removed.
    bool persistente = false;
    // SemResposta / RespostaVazia only: the device still carries the command out and keeps its
    // answer under the session (the reply was lost on the way back); false: the device never got it.
    // The other reply faults always carry the command out and keep the true answer.
    bool processar = false;
    // OutraSessao: the session carried; 0 is the call's session plus one.
    int sessao = 0;
    // Recusa: the return code ("06010"; default the command's group with 099, "06099");
    // CodigoNaoNumerico: the text put in the code field (default "ERRO").
    std::string codigo{};
    // Recusa: the four-digit error code (default: the return code's last four digits).
    std::string codigoErro{};
    // Recusa: the device's message (default "Erro desconhecido"); SemSeparador: the whole reply
    // (default "Falha de comunicação com o equipamento SAT").
    std::string mensagem{};
};

// One call as the device recorded it. Texts are recorded by size only; the activation code not
// even by size, only whether it matched.
struct TChamada {
    std::string funcao{};              // entry point name
    int sessao = 0;                    // first argument
    std::vector<long> tamanhos;        // byte sizes of the other text arguments, in order; -1 for null
    std::vector<long> inteiros;        // the integer arguments after the session, in order
    std::string ativacao = "-";        // "ok", "errado" or "-" (the call carries no activation code)
};

// One answer as the device gave it, a line of the log of answers.
struct TRespostaDada {
    long numero = 0;          // its order among all the answers the device gave, from 1
    int sessao = 0;
    std::string funcao{};     // the entry point that gave it
    std::string etiqueta{};   // the test's label of the calls at the time (TEstadoSATFalso::etiqueta)
    bool entregue = true;     // false: a fault lost or changed it on the way back, after the device acted
    std::string resposta{};   // the true answer, as kept under its session
};

struct TEstadoSATFalso {
    // The device.
    std::string serie = "900004019";      // nserieSAT, nine digits
    int cUF = 35;
    std::string tpAmb = "2";
    std::string codigoAtivacao = "12345678";
    std::string codigoEmergencia = "87654321";
    bool ativado = true;
    std::string relogio = "20260317143000";  // the device clock, YYYYMMDDHHNNSS: DH_ATUAL and every emission
    std::string estadoOperacao = "DESBLOQUEADO";  // DESBLOQUEADO, BLOQUEIO_SEFAZ, BLOQUEIO_CONTRIBUINTE, ...
    bool estadoComoNumero = false;       // the status answer writes the lock state as its ordinal
    int camposStatus = 28;               // 27 leaves LISTA_FINAL out of the status answer
    int paginaDeCodigo = 65001;          // the answers' messages: 65001 UTF-8, any other Windows-1252
    std::string versaoLayout = "0.08";   // VER_LAYOUT and the documents' versao
    std::string versaoSB = "010000";     // the documents' versaoSB
    std::string verSB = "01.00.00";      // VER_SB of the status
    // Status fields by their status names (NSERIE, LAN_IP, STATUS_LAN, NIVEL_BATERIA, ...), over the
    // device's own values.
    std::map<std::string, std::string> status;

    // The emitter as the device was registered for it (the request carries only part of it).
    std::string emitXNome = "RESTAURANTE SABOR E ARTE LTDA";
    std::string emitXFant = "SABOR E ARTE";
    std::string emitXLgr = "RUA DAS FLORES";
    std::string emitNro = "007";
    std::string emitXCpl;
    std::string emitXBairro = "CENTRO";
    std::string emitXMun = "SAO PAULO";
    std::string emitCEP = "01001000";
    std::string emitCRegTrib = "3";

    // What it has done.
    int proximoCFe = 1;                  // number of the next CF-e (sale or cancellation)
    std::string primeiroCFe;             // key of the first CF-e issued (LISTA_INICIAL)
    std::string ultimoCFe;               // key of the last CF-e issued (ULTIMO_CFe, LISTA_FINAL)
    std::string dhUltimoCFe;             // when it was issued (DH_CFe)
    std::string ultimaVendaChave;        // 44 digits of the last sale; empty when none
    std::string ultimaVendaXml;          // its authorised document
    bool ultimaVendaCancelada = false;
    // Answers by session, oldest first; a session answered again replaces its answer.
    std::vector<std::pair<int, std::string>> respostas;
    std::vector<TFalha> falhas;
    std::vector<TChamada> chamadas;
    // The test's own name for the calls that follow (the operation of a load run that makes them),
    // written with each answer in the log.
    std::string etiqueta;
    // How many answers the device has given: the last number of the log.
    long respostasDadas = 0;
    // The answers given since the state was read, for the log; never in the state file.
    std::vector<TRespostaDada> respostasNovas;

    // The kept answer of a session; none when the device has none.
    std::optional<std::string> Resposta(int sessao) const;
    // Keeps an answer under its session, dropping the oldest beyond the device's memory, and numbers
    // it for the log.
    void GuardarResposta(int sessao, const std::string& resposta, const std::string& funcao = {});

    std::string Serializar() const;
    // Reads a state file's text; what is missing keeps its default.
    static TEstadoSATFalso Interpretar(const std::string& texto);
};

// How many answers, and how many bytes of them, the device keeps (the newest always).
constexpr std::size_t kMaxRespostasGuardadas = 100;
constexpr std::size_t kMaxBytesRespostasGuardadas = 8u * 1024u * 1024u;
// How many calls the record keeps (the newest).
constexpr std::size_t kMaxChamadas = 10000;

// The state file named by the environment variable, read, changed and written back as one step:
// the file is locked (a lock file beside it, released by the system when the process dies) and
// rewritten through a temporary file and a rename, so a process killed at any point leaves either
// the old or the new state, never half of one.
class TArquivoEstado {
public:
    explicit TArquivoEstado(std::string caminho);
    ~TArquivoEstado();
    TArquivoEstado(const TArquivoEstado&) = delete;
    TArquivoEstado& operator=(const TArquivoEstado&) = delete;

    // Takes the lock and reads the state (defaults when the file does not exist yet).
    TEstadoSATFalso& Abrir();
    // Appends the new answers to the log, then writes the state back; the lock is released by the
    // destructor.
    void Gravar();

    // Reads without changing (still under the lock, for a consistent picture).
    static TEstadoSATFalso Ler(const std::string& caminho);
    // Writes a state whole, replacing the file.
    static void Escrever(const std::string& caminho, const TEstadoSATFalso& estado);

private:
    std::string m_caminho;
    int m_trava = -1;
    TEstadoSATFalso m_estado;
};

// The log of answers of the state file `caminho`.
std::string CaminhoRespostas(const std::string& caminho);
// Every answer the device of the state file `caminho` gave, in order, read under its lock. The state
// is written after the log: a line numbered past the state's count is of a call whose state never
// reached the file (its process was killed in between), and is left out; the next answer took its
// number again, and the last line of a number is the one that stands.
std::vector<TRespostaDada> LerRespostasDadas(const std::string& caminho);

// Escaping of one value of the file.
std::string Escapar(const std::string& s);
std::string Desescapar(const std::string& s);

}  // namespace satfalso
