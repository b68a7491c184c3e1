/*
 * Plays the device for one call at a time, working on a state handed in by the caller. Executar is
 * the way in: it logs the call, takes a pending fault if one matches, lets Comandar check
 * activation and lock and run the command, stores the answer by session and finally spoils it if
 * the fault says so. Commands change the state directly and build their answers with Resposta and
 * Recusa, whose codes derive from the command's group in the table. Answers are composed in UTF-8
 * and converted to the device's code page as a whole.
 */
#include "DispositivoSATFalso.h"

#include "DocumentoSATFalso.h"

#include <cstring>

namespace satfalso {

namespace {

struct TComando {
    const char* nome;
    int grupo;  // code group: 6 for 06000 and its refusals
    const char* sucesso;
};

// The names must equal those the entry points pass to Args, since lookup is by exact text.
const TComando kComandos[] = {
    {"AssociarAssinatura", 13, "Assinatura do AC Registrada"},
    {"AtivarSAT", 4, "Ativado corretamente"},
    {"AtualizarSoftwareSAT", 14, "Software Atualizado com Sucesso"},
    {"BloquearSAT", 16, "Equipamento SAT bloqueado com sucesso."},
    {"CancelarUltimaVenda", 7, "Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado."},
    {"ComunicarCertificadoICPBRASIL", 5, "Certificado transmitido com sucesso"},
    {"ConfigurarInterfaceDeRede", 12, "Rede Configurada com Sucesso"},
    {"ConsultarNumeroSessao", 11, "Resposta com Sucesso."},
    {"ConsultarSAT", 8, "SAT em operação"},
    {"ConsultarStatusOperacional", 10, "Resposta com Sucesso."},
    {"DesbloquearSAT", 17, "Equipamento SAT desbloqueado com sucesso."},
    {"EnviarDadosVenda", 6, "Emitido com sucesso + conteúdo notas."},
    {"ExtrairLogs", 15, "Transferência completa"},
    {"TesteFimAFim", 9, "Emitido com sucesso"},
    {"TrocarCodigoDeAtivacao", 18, "Código de ativação alterado com sucesso."},
};

// Never fails: an unknown name gets a placeholder of group 99, so its codes come out as 99000 and
// up. It is static because a reference to it is returned.
const TComando& Comando(const std::string& nome)
{
    for (const TComando& c : kComandos)
        if (nome == c.nome)
            return c;
    static const TComando desconhecido{"", 99, ""};
    return desconhecido;
}

// Group times 1000 plus the number, padded to five digits: group 6 with 10 gives 6010, then
// "06010"; group 13 with 0 gives "13000".
std::string Codigo(int grupo, int n)
{
    const int v = grupo * 1000 + n;
    std::string s = std::to_string(v);
    return std::string(s.size() < 5 ? 5 - s.size() : 0, '0') + s;
}

// The answers of these two commands have an extra error field after the code, which moves every
// later field one place; PosicaoBase64 relies on the same two.
bool ComCodigoDeErro(const std::string& funcao) { return funcao == "EnviarDadosVenda" || funcao == "CancelarUltimaVenda"; }

// The commands a locked device refuses. The others, such as status and unlocking, go on working
// under a lock.
bool DeVenda(const std::string& funcao)
{
    return funcao == "EnviarDadosVenda" || funcao == "CancelarUltimaVenda" || funcao == "TesteFimAFim";
}

// A null argument is read as an empty text, because building a std::string from null is undefined.
std::string Texto(const char* p) { return p ? std::string(p) : std::string(); }

// The four-digit error code: the one given, else "0000" for a success and the code's last four
// digits for a refusal.
std::string ErroDoCodigo(const std::string& codigo, const std::string& codigoErro)
{
    if (!codigoErro.empty())
        return codigoErro;
    // "06000" ends in 000 and gives "0000"; "06010" gives "6010".
    if (codigo.size() < 4 || codigo.compare(codigo.size() - 3, 3, "000") == 0)
        return "0000";
    return codigo.substr(codigo.size() - 4);
}

// session|code|[error|]message|SEFAZ code|SEFAZ message[|data...]
std::string Resposta(const TArgumentosSAT& a, const std::string& codigo, const std::string& mensagem,
                     const std::string& mensagemSEFAZ = std::string(), const std::vector<std::string>& dados = {},
                     const std::string& codigoErro = std::string())
{
    // A refused sale of session 123 reads "123|06010|6010|message|0000|reason". Data fields follow
    // the SEFAZ message, so that field is written even when empty to keep their positions.
    std::string r = std::to_string(a.sessao) + "|" + codigo + "|";
    if (ComCodigoDeErro(a.funcao))
        r += ErroDoCodigo(codigo, codigoErro) + "|";
    r += mensagem + "|0000|" + mensagemSEFAZ;
    for (const std::string& d : dados)
        r += "|" + d;
    return r;
}

// The same number gives each command its own code: 2 is "07002" for a cancellation and "18002" for
// a change of activation code.
std::string Recusa(const TArgumentosSAT& a, int n, const std::string& mensagem, const std::string& mensagemSEFAZ = {})
{
    return Resposta(a, Codigo(Comando(a.funcao).grupo, n), mensagem, mensagemSEFAZ);
}

// The refusal of a locked device, by lock state; empty when not locked.
std::string Bloqueio(const TArgumentosSAT& a, const std::string& estadoOperacao)
{
    // The state may be held as a name or as its number, with the same numbering as
    // OrdinalDoEstado.
    if (estadoOperacao == "BLOQUEIO_CONTRIBUINTE" || estadoOperacao == "2")
        return Recusa(a, 6, "SAT bloqueado pelo contribuinte.");
    if (estadoOperacao == "BLOQUEIO_SEFAZ" || estadoOperacao == "1")
        return Recusa(a, 7, "SAT bloqueado pela SEFAZ.");
    if (estadoOperacao == "BLOQUEIO_AUTONOMO" || estadoOperacao == "3")
        return Recusa(a, 8, "SAT bloqueado por falta de comunicação.");
    if (estadoOperacao == "BLOQUEIO_DESATIVACAO" || estadoOperacao == "4")
        return Recusa(a, 9, "SAT em processo de desativação.");
    return {};
}

int OrdinalDoEstado(const std::string& e)
{
    const char* nomes[] = {"DESBLOQUEADO", "BLOQUEIO_SEFAZ", "BLOQUEIO_CONTRIBUINTE", "BLOQUEIO_AUTONOMO", "BLOQUEIO_DESATIVACAO"};
    for (int i = 0; i < 5; ++i)
        if (e == nomes[i])
            return i;
    // Accepts a single digit from 0 to 4 as it stands; any other text counts as 0, unlocked.
    return e.size() == 1 && e[0] >= '0' && e[0] <= '4' ? e[0] - '0' : 0;
}

// Called for sales and cancellations alike, as both use up a number. The caller must have used
// proximoCFe for the document before this moves it on.
void RegistrarEmissao(TEstadoSATFalso& e, const TDocumentoEmitido& d)
{
    // Six digits at most: after 999999 the numbering starts again at 1.
    e.proximoCFe = e.proximoCFe >= 999999 ? 1 : e.proximoCFe + 1;
    // Set once, at the first document, and reported as the start of the list in the status.
    if (e.primeiroCFe.empty())
        e.primeiroCFe = d.chave;
    e.ultimoCFe = d.chave;
    e.dhUltimoCFe = e.relogio;
}

std::string EnviarDadosVenda(TEstadoSATFalso& e, const TArgumentosSAT& a)
{
    // On a rejection the function returns before the counter and the last sale are touched, so the
    // next attempt gets the same number.
    const TResultadoDocumento r = TDocumentoSATFalso::AutorizarVenda(Texto(a.textos.at(0)), e, e.proximoCFe, a.sessao);
    if (!r.ok)
        return Recusa(a, 10, "Erro de validação do conteúdo.", r.rejeicao);
    const TDocumentoEmitido& d = r.documento;
    RegistrarEmissao(e, d);
    // The key and XML are what a later cancellation is checked against, and the flag is reset
    // because this is a new sale.
    e.ultimaVendaChave = d.chave;
    e.ultimaVendaXml = d.xml;
    e.ultimaVendaCancelada = false;
    return Resposta(a, "06000", Comando(a.funcao).sucesso, {},
                    {TDocumentoSATFalso::Base64(d.xml), e.relogio, "CFe" + d.chave, d.vCFe, d.cpfcnpj, d.assinaturaQRCODE});
}

// Seconds since 1/1/2000 of a "YYYYMMDDHHNNSS" moment (days counted on the proleptic Gregorian
// calendar); -1 for a text that is not one.
long long Segundos(const std::string& m)
{
    if (m.size() < 14)
        return -1;
    for (std::size_t i = 0; i < 14; ++i)
        if (m[i] < '0' || m[i] > '9')
            return -1;
    // Both offsets count from zero: year at 0, month at 4, day at 6, then hour, minute and second
    // at 8, 10 and 12.
    const auto n = [&m](std::size_t de, std::size_t tamanho) { return std::stoll(m.substr(de, tamanho)); };
    long long ano = n(0, 4);
    const long long mes = n(4, 2), dia = n(6, 2);
    // January and February count as the end of the year before, so that the leap day falls at the
    // very end of the counting year.
    ano -= mes <= 2 ? 1 : 0;
    const long long era = (ano >= 0 ? ano : ano - 399) / 400;
    const long long anoDaEra = ano - era * 400;
    // With March as month 0, this formula gives the days before each month: 1 January is (153 * 10
    // + 2) / 5 = 306.
    const long long diaDoAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    const long long diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    // An era is 400 years, or 146097 days. For 1/1/2000 the year becomes 1999, era 4, year 399 of
    // it, day 146037, and 4 * 146097 + 146037 - 730425 = 0.
    const long long dias = era * 146097 + diaDaEra - 730425;
    return ((dias * 24 + n(8, 2)) * 60 + n(10, 2)) * 60 + n(12, 2);
}

std::string CancelarUltimaVenda(TEstadoSATFalso& e, const TArgumentosSAT& a)
{
    // The key is accepted with or without the "CFe" prefix, while the state holds it without.
    std::string chave = Texto(a.textos.at(0));
    if (chave.rfind("CFe", 0) == 0)
        chave.erase(0, 3);
    // Cancelling reaches the most recent sale only, and only once; these three checks come before
    // the XML is looked at.
    if (e.ultimaVendaChave.empty())
        return Recusa(a, 2, "Cupom inválido.", "Rejeição: não há venda a cancelar");
    if (chave != e.ultimaVendaChave)
        return Recusa(a, 2, "Cupom inválido.", "Rejeição: a chave não é a da última venda");
    if (e.ultimaVendaCancelada)
        return Recusa(a, 2, "Cupom inválido.", "Rejeição: a última venda já foi cancelada");
    // A sale is cancelled within 30 minutes of its issue, by the device's clock, or never.
    const std::string emitida = TDocumentoSATFalso::Elemento(e.ultimaVendaXml, "dEmi")
        + TDocumentoSATFalso::Elemento(e.ultimaVendaXml, "hEmi");
    const long long desde = Segundos(emitida), agora = Segundos(e.relogio);
    // The limit is 1800 seconds, inclusive: a sale of 15:20:35 can still be cancelled at 15:50:35
    // but not at 15:50:36. If either moment can't be read, the limit is not applied.
    if (desde >= 0 && agora >= 0 && agora - desde > 30 * 60)
        return Recusa(a, 10, "Erro de validação do conteúdo.", "Rejeição: prazo de cancelamento esgotado");
    const TResultadoDocumento r = TDocumentoSATFalso::Cancelar(Texto(a.textos.at(1)), e.ultimaVendaXml, e, e.proximoCFe, a.sessao);
    if (!r.ok)
        return Recusa(a, 10, "Erro de validação do conteúdo.", r.rejeicao);
    const TDocumentoEmitido& d = r.documento;
    // The cancellation is a document with a number and key of its own, so it becomes the last
    // CF-e, while ultimaVendaChave still names the sale.
    RegistrarEmissao(e, d);
    e.ultimaVendaCancelada = true;
    return Resposta(a, "07000", Comando(a.funcao).sucesso, {},
                    {TDocumentoSATFalso::Base64(d.xml), e.relogio, "CFe" + d.chave, d.vCFe, d.cpfcnpj, d.assinaturaQRCODE});
}

std::string TesteFimAFim(TEstadoSATFalso& e, const TArgumentosSAT& a)
{
    // Number 0 and no RegistrarEmissao: a test takes no number from the sequence and does not
    // replace the sale that can be cancelled.
    const TResultadoDocumento r = TDocumentoSATFalso::AutorizarVenda(Texto(a.textos.at(0)), e, 0, a.sessao);
    if (!r.ok)
        return Recusa(a, 10, "Erro de validação do conteúdo.", r.rejeicao);
    const TDocumentoEmitido& d = r.documento;
    return Resposta(a, "09000", Comando(a.funcao).sucesso, {},
                    {TDocumentoSATFalso::Base64(d.xml), e.relogio, "000000", "CFe" + d.chave});
}

std::string Status(const TEstadoSATFalso& e, const TArgumentosSAT& a)
{
    // A value in the status map wins over the device's own, which is how a network configuration
    // or a test shows up in this answer.
    const auto valor = [&e](const char* nome, const std::string& proprio) {
        const auto it = e.status.find(nome);
        return it != e.status.end() ? it->second : proprio;
    };
    // The order is the contract, as the fields go out without names and are read by position.
    std::vector<std::string> campos = {
        valor("NSERIE", e.serie),
        valor("TIPO_LAN", "DHCP"),
        valor("LAN_IP", "192.168.0.50"),
        valor("LAN_MAC", "00:11:22:AA:BB:CC"),
        valor("LAN_MASK", "255.255.255.0"),
        valor("LAN_GW", "192.168.0.1"),
        valor("LAN_DNS1", "8.8.8.8"),
        valor("LAN_DNS2", "8.8.4.4"),
        valor("STATUS_LAN", "CONECTADO"),
        valor("NIVEL_BATERIA", "ALTO"),
        valor("MT_TOTAL", "4 GB"),
        valor("MT_USADA", "1 MB"),
        valor("DH_ATUAL", e.relogio),
        valor("VER_SB", e.verSB),
        valor("VER_LAYOUT", e.versaoLayout),
        valor("ULTIMO_CFe", e.ultimoCFe),
        valor("LISTA_INICIAL", e.primeiroCFe),
    };
    // The 22 fields built here plus the five before them make 27; LISTA_FINAL makes 28. It goes
    // before DH_CFe, so it moves the fields after it.
    if (e.camposStatus >= 28)
        campos.push_back(valor("LISTA_FINAL", e.ultimoCFe));
    campos.push_back(valor("DH_CFe", e.dhUltimoCFe));
    campos.push_back(valor("DH_ULTIMA", e.relogio));
    campos.push_back(valor("CERT_EMISSAO", "20240101000000"));
    campos.push_back(valor("CERT_VENCIMENTO", "20290101000000"));
    campos.push_back(valor("ESTADO_OPERACAO", e.estadoComoNumero ? std::to_string(OrdinalDoEstado(e.estadoOperacao))
                                                                 : e.estadoOperacao));
    return Resposta(a, "10000", Comando(a.funcao).sucesso, {}, campos);
}

std::string ExtrairLogs(const TEstadoSATFalso& e, const TArgumentosSAT& a)
{
    std::string log;
    // Executar logs a call before running it, so the request for the logs is itself the last line.
    // All lines carry the current clock, as the calls keep no time.
    for (const TChamada& c : e.chamadas)
        log += e.relogio + "|SAT|info|" + c.funcao + " sessao " + std::to_string(c.sessao) + "\r\n";
    return Resposta(a, "15000", Comando(a.funcao).sucesso, {}, {TDocumentoSATFalso::Base64(log)});
}

std::string ConfigurarInterfaceDeRede(TEstadoSATFalso& e, const TArgumentosSAT& a)
{
    const std::string dados = Texto(a.textos.at(0));
    // Pairs each tag of the configuration XML with the name that Status looks up; the two sides
    // must agree for the change to be reported.
    const std::pair<const char*, const char*> campos[] = {
        {"tipoLan", "TIPO_LAN"}, {"lanIP", "LAN_IP"},     {"lanMask", "LAN_MASK"},
        {"lanGW", "LAN_GW"},     {"lanDNS1", "LAN_DNS1"}, {"lanDNS2", "LAN_DNS2"},
    };
    for (const auto& [tag, nome] : campos) {
        const std::string v = TDocumentoSATFalso::Elemento(dados, tag);
        // An empty element leaves the earlier value in place.
        if (!v.empty())
            e.status[nome] = v;
    }
    return Resposta(a, "12000", Comando(a.funcao).sucesso);
}

// The command itself, once the call passed the device's checks.
std::string Comandar(TEstadoSATFalso& e, const TArgumentosSAT& a)
{
    const std::string& f = a.funcao;
    const TComando& c = Comando(f);
    const std::string sucesso = Codigo(c.grupo, 0);

    // Stands before the general checks, which would refuse a device not yet activated. The first
    // activation adopts the code it is given; later ones succeed only with that same code.
    if (f == "AtivarSAT") {
        if (!e.ativado) {
            e.codigoAtivacao = Texto(a.ativacao);
            e.ativado = true;
        } else if (Texto(a.ativacao) != e.codigoAtivacao) {
            return Recusa(a, 1, "Código de ativação inválido.");
        }
        return Resposta(a, sucesso, c.sucesso);
    }
    // Checks its code itself, since option 2 compares with the emergency code and the general
    // check knows only the activation code.
    if (f == "TrocarCodigoDeAtivacao") {
        if (!e.ativado)
            return Recusa(a, 2, "SAT ainda não ativado.");
        const int opcao = a.inteiros.empty() ? 1 : a.inteiros[0];
        const std::string& esperado = opcao == 2 ? e.codigoEmergencia : e.codigoAtivacao;
        if (Texto(a.ativacao) != esperado)
            return Recusa(a, 1, "Código de ativação inválido.");
        // The confirmation is compared before anything is stored, so a mismatch leaves the old
        // code in force.
        if (Texto(a.textos.at(0)) != Texto(a.textos.at(1)))
            return Recusa(a, 2, "Código de ativação novo e confirmação não conferem.");
        e.codigoAtivacao = Texto(a.textos.at(0));
        return Resposta(a, sucesso, c.sucesso);
    }
    // From here on the order decides which refusal is seen: not activated, then wrong code, then
    // lock, then the command's own reasons.
    if (a.temAtivacao) {
        if (!e.ativado)
            return Recusa(a, 2, "SAT ainda não ativado.");
        if (Texto(a.ativacao) != e.codigoAtivacao)
            return Recusa(a, 1, "Código de ativação inválido.");
    }
    if (DeVenda(f)) {
        const std::string bloqueio = Bloqueio(a, e.estadoOperacao);
        if (!bloqueio.empty())
            return bloqueio;
    }

    if (f == "EnviarDadosVenda")
        return EnviarDadosVenda(e, a);
    if (f == "CancelarUltimaVenda")
        return CancelarUltimaVenda(e, a);
    if (f == "TesteFimAFim")
        return TesteFimAFim(e, a);
    if (f == "ConsultarStatusOperacional")
        return Status(e, a);
    if (f == "ExtrairLogs")
        return ExtrairLogs(e, a);
    if (f == "ConfigurarInterfaceDeRede")
        return ConfigurarInterfaceDeRede(e, a);
    if (f == "ConsultarNumeroSessao") {
        const int consultada = a.inteiros.empty() ? 0 : a.inteiros[0];
        // The stored answer starts with the session it was given for, not with the session of this
        // query.
        if (const std::optional<std::string> guardada = e.Resposta(consultada))
            return *guardada;
        return Resposta(a, "11003", "Sessão não existe");
    }
    if (f == "BloquearSAT") {
        // Sets the taxpayer's lock on an unlocked device only; a lock of another kind stays as it
        // is, with the same success answer.
        if (e.estadoOperacao == "DESBLOQUEADO")
            e.estadoOperacao = "BLOQUEIO_CONTRIBUINTE";
        return Resposta(a, sucesso, c.sucesso);
    }
    if (f == "DesbloquearSAT") {
        // Lifts only the lock that BloquearSAT sets. Under a SEFAZ lock the answer is the refusal
        // "17007".
        if (e.estadoOperacao == "BLOQUEIO_CONTRIBUINTE")
            e.estadoOperacao = "DESBLOQUEADO";
        else if (e.estadoOperacao != "DESBLOQUEADO")
            return Bloqueio(a, e.estadoOperacao);
        return Resposta(a, sucesso, c.sucesso);
    }
    // Commands with no effect on the state, such as ConsultarSAT, simply succeed.
    return Resposta(a, sucesso, c.sucesso);
}

// Position of the Base64 document in an answer of this code; 0 when it has none.
std::size_t PosicaoBase64(const std::string& codigo)
{
    if (codigo == "06000" || codigo == "07000")
        return 6;
    if (codigo == "09000" || codigo == "15000")
        return 5;
    return 0;
}

// Keeps empty fields, also at the end, so Unir restores the same text. There is at least one field
// even for an empty text, which makes campos[0] valid in Estragar.
std::vector<std::string> Separar(const std::string& s)
{
    std::vector<std::string> campos;
    std::size_t p = 0;
    for (;;) {
        const std::size_t q = s.find('|', p);
        campos.push_back(s.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos)
            return campos;
        p = q + 1;
    }
}

std::string Unir(const std::vector<std::string>& campos)
{
    std::string s;
    for (std::size_t i = 0; i < campos.size(); ++i)
        s += (i ? "|" : "") + campos[i];
    return s;
}

// What the fault makes of the true answer on its way back.
std::optional<std::string> Estragar(const TEstadoSATFalso& e, const TArgumentosSAT& a, const TFalha& f, const std::string& r)
{
    std::vector<std::string> campos = Separar(r);
    switch (f.tipo) {
    case TTipoFalha::SemResposta: return std::nullopt;
    case TTipoFalha::RespostaVazia: return std::string();
    case TTipoFalha::OutraSessao: {
        // Without a session in the fault, the next number is taken. An answer stored for that
        // session is given whole; otherwise only the number in the true answer is changed.
        const int outra = f.sessao ? f.sessao : a.sessao + 1;
        if (const std::optional<std::string> guardada = e.Resposta(outra))
            return guardada;
        campos[0] = std::to_string(outra);
        return Unir(campos);
    }
    case TTipoFalha::SemSeparador:
        return f.mensagem.empty() ? std::string("Falha de comunicação com o equipamento SAT") : f.mensagem;
    case TTipoFalha::CodigoNaoNumerico:
        if (campos.size() > 1)
            campos[1] = f.codigo.empty() ? std::string("ERRO") : f.codigo;
        return Unir(campos);
    case TTipoFalha::Base64Cortado: {
        const std::size_t pos = campos.size() > 1 ? PosicaoBase64(campos[1]) : 0;
        // An answer without a document is cut in half instead.
        if (pos == 0 || pos >= campos.size())
            return r.substr(0, r.size() / 2);
        // A length no Base64 text has, so the cut cannot pass for a shorter document.
        std::size_t corte = campos[pos].size() / 2 / 4 * 4 + 1;
        if (corte >= campos[pos].size())
            corte = campos[pos].size() > 1 ? campos[pos].size() - 1 : 0;
        campos[pos].resize(corte);
        // The fields after the document are dropped too, as in a transmission that stopped there.
        campos.resize(pos + 1);
        return Unir(campos);
    }
    // Executar answers this fault itself and doesn't send it here; the case keeps the switch
    // complete.
    case TTipoFalha::Recusa: break;
    }
    return r;
}

// Page 65001 leaves the UTF-8 text alone; any other value means conversion to Windows-1252.
std::string NaPagina(const TEstadoSATFalso& e, const std::string& texto)
{
    return e.paginaDeCodigo == 65001 ? texto : Utf8Para1252(texto);
}

}  // namespace

// Decodes UTF-8 one character at a time and writes one byte for each. The table holds the
// characters that Windows-1252 places between 0x80 and 0x9F, where it departs from Latin-1; what
// has no place in the page becomes a question mark.
std::string Utf8Para1252(const std::string& texto)
{
    static const struct {
        unsigned cp;
        unsigned char b;
    } kAltos[] = {{0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
                  {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
                  {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
                  {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
                  {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const unsigned char c = static_cast<unsigned char>(texto[i]);
        unsigned cp = 0;
        std::size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < texto.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(texto[i + 1]) & 0x3Fu);
            n = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < texto.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(texto[i + 1]) & 0x3Fu) << 6)
                | (static_cast<unsigned char>(texto[i + 2]) & 0x3Fu);
            n = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < texto.size()) {
            // One past the last Unicode code point, so it matches nothing in the table and gives
            // "?". A four-byte character is consumed whole and gives a single one.
            cp = 0x110000;
            n = 4;
        } else {
            // A byte that starts no complete sequence is skipped alone, so the loop always moves
            // on.
            cp = 0x110000;
        }
        i += n;
        // ASCII and 0xA0 to 0xFF have the same value in both: the bytes C3 A3 decode to 0xE3,
        // which is written as that one byte.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            r += static_cast<char>(cp);
            continue;
        }
        char b = '?';
        for (const auto& a : kAltos)
            if (a.cp == cp)
                b = static_cast<char>(a.b);
        r += b;
    }
    return r;
}

std::optional<std::string> TDispositivoSATFalso::Executar(TEstadoSATFalso& e, const TArgumentosSAT& a)
{
    // The log entry is made before any fault is applied, so calls whose answer gets lost are on
    // record as well.
    TChamada chamada;
    chamada.funcao = a.funcao;
    chamada.sessao = a.sessao;
    // Only lengths are logged, with -1 to tell a null argument from an empty one.
    for (const char* t : a.textos)
        chamada.tamanhos.push_back(t ? long(std::strlen(t)) : -1L);
    for (int n : a.inteiros)
        chamada.inteiros.push_back(n);
    if (a.temAtivacao) {
        const std::string& esperado =
            a.funcao == "TrocarCodigoDeAtivacao" && !a.inteiros.empty() && a.inteiros[0] == 2 ? e.codigoEmergencia : e.codigoAtivacao;
        // Judged against the state before the command runs, and logged as a verdict instead of the
        // code. A null code counts as wrong.
        chamada.ativacao = a.ativacao && esperado == a.ativacao ? "ok" : "errado";
    }
    e.chamadas.push_back(chamada);
    // Drops the oldest entries so that the log stays within kMaxChamadas.
    if (e.chamadas.size() > kMaxChamadas)
        e.chamadas.erase(e.chamadas.begin(), e.chamadas.begin() + std::ptrdiff_t(e.chamadas.size() - kMaxChamadas));

    std::optional<TFalha> falha;
    // The first match in list order is taken, with "*" matching every command. A fault that isn't
    // persistent is used up by this call.
    for (auto it = e.falhas.begin(); it != e.falhas.end(); ++it) {
        if (it->comando == "*" || it->comando == a.funcao) {
            // Copied before the erase, which would leave a reference to it dangling; the break is
            // needed as the iterator is no longer valid either.
            falha = *it;
            if (!it->persistente)
                e.falhas.erase(it);
            break;
        }
    }

    // Without processar the command never runs, as if the call had not reached the device. With
    // it, the sale is issued and its answer stored, and only the reply is lost, so the caller can
    // recover it with ConsultarNumeroSessao.
    if (falha && (falha->tipo == TTipoFalha::SemResposta || falha->tipo == TTipoFalha::RespostaVazia) && !falha->processar)
        return falha->tipo == TTipoFalha::SemResposta ? std::nullopt : std::optional<std::string>(std::string());

    std::string resposta;
    // A forced refusal replaces the command, so Comandar doesn't run and no sale is issued. The
    // default code is number 99 of the group, such as "06099".
    if (falha && falha->tipo == TTipoFalha::Recusa) {
        const std::string codigo = falha->codigo.empty() ? Codigo(Comando(a.funcao).grupo, 99) : falha->codigo;
        resposta = NaPagina(e, Resposta(a, codigo, falha->mensagem.empty() ? std::string("Erro desconhecido") : falha->mensagem,
                                        {}, {}, falha->codigoErro));
    } else {
        resposta = NaPagina(e, Comandar(e, a));
    }
    // Queries are not stored, so asking for an old session adds no answer of its own.
    if (a.funcao != "ConsultarNumeroSessao") {
        e.GuardarResposta(a.sessao, resposta, a.funcao);
        // GuardarResposta must have put the new answer at the end of respostasNovas. It counts as
        // delivered when the caller gets it as stored; a forced refusal does, a spoiled answer
        // does not.
        e.respostasNovas.back().entregue = !falha || falha->tipo == TTipoFalha::Recusa;
    }

    if (!falha || falha->tipo == TTipoFalha::Recusa)
        return resposta;
    // The true answer is stored by now, so the spoiling affects only what this caller receives.
    std::optional<std::string> estragada = Estragar(e, a, *falha, resposta);
    // This fault brings a new UTF-8 message in place of the answer, which had been through
    // NaPagina already.
    if (estragada && falha->tipo == TTipoFalha::SemSeparador)
        estragada = NaPagina(e, *estragada);
    return estragada;
}

}  // namespace satfalso
