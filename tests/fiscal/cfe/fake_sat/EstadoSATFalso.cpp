/*
 * Turns the device state into text and back, and does the file work around it: a lock, a whole
 * rewrite of the state and an appended log. A caller opens a TArquivoEstado, changes the state
 * that Abrir hands back, lets GuardarResposta queue the answers and calls Gravar, which sends the
 * queue to the log and then the state to its file. Serializar and Interpretar are tied by the line
 * names and by the field order of the list entries, so a change to one needs its match in the
 * other. Escaping keeps each value on one line, which both files rely on to find entries by line
 * break and fields by tab.
 */
#include "EstadoSATFalso.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace satfalso {

namespace {

struct TNomeFalha {
    TTipoFalha tipo;
    const char* nome;
};

// These names are what the state file stores. A type with no row here would be written with an
// empty name, and Interpretar would then drop that fault on reading.
const TNomeFalha kNomesFalha[] = {
    {TTipoFalha::SemResposta, "SemResposta"},       {TTipoFalha::RespostaVazia, "RespostaVazia"},
    {TTipoFalha::OutraSessao, "OutraSessao"},       {TTipoFalha::SemSeparador, "SemSeparador"},
    {TTipoFalha::CodigoNaoNumerico, "CodigoNaoNumerico"}, {TTipoFalha::Base64Cortado, "Base64Cortado"},
    {TTipoFalha::Recusa, "Recusa"},
};

// Splits at the raw tabs first and unescapes each field afterwards, so a tab inside a field,
// stored as a backslash and a "t", does not split it. There is at least one field in the result:
// an empty text gives one empty field, and "a", tab, "b", tab gives three, the last empty.
std::vector<std::string> Campos(const std::string& valor)
{
    std::vector<std::string> campos;
    std::size_t p = 0;
    for (;;) {
        const std::size_t q = valor.find('\t', p);
        campos.push_back(Desescapar(valor.substr(p, q == std::string::npos ? std::string::npos : q - p)));
        if (q == std::string::npos)
            return campos;
        p = q + 1;
    }
}

// The inverse of Campos. The result is already escaped and holds raw tabs, so it goes out through
// LinhaBruta; Linha would escape it a second time and turn the separators into text.
std::string Juntar(const std::vector<std::string>& campos)
{
    std::string s;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (i)
            s += '\t';
        s += Escapar(campos[i]);
    }
    return s;
}

// The whole text must be a number in range: "12" gives 12, while "12x" and a value too large for
// long give padrao.
long Numero(const std::string& s, long padrao)
{
    if (s.empty())
        return padrao;
    char* fim = nullptr;
    // strtol reports overflow only through errno and does not reset it on success, so an old error
    // has to be cleared first.
    errno = 0;
    const long n = std::strtol(s.c_str(), &fim, 10);
    return (errno == 0 && fim && *fim == '\0') ? n : padrao;
}

// Sizes and integers share one tab field, so they are joined by commas: 12, -1 and 40 give
// "12,-1,40". An empty list gives an empty field, which LerLista reads back as an empty list.
std::string Lista(const std::vector<long>& v)
{
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i)
            s += ',';
        s += std::to_string(v[i]);
    }
    return s;
}

std::vector<long> LerLista(const std::string& s)
{
    std::vector<long> v;
    std::size_t p = 0;
    while (p < s.size()) {
        std::size_t q = s.find(',', p);
        if (q == std::string::npos)
            q = s.size();
        // An entry that is not a number becomes 0 instead of being skipped, so the later ones keep
        // their positions: "3,,5" gives 3, 0, 5.
        v.push_back(Numero(s.substr(p, q - p), 0));
        p = q + 1;
    }
    return v;
}

void Linha(std::string& saida, const char* nome, const std::string& valor)
{
    saida += nome;
    saida += '=';
    saida += Escapar(valor);
    saida += '\n';
}

// For values made by Juntar, whose fields are escaped one by one.
void LinhaBruta(std::string& saida, const char* nome, const std::string& valor)
{
    saida += nome;
    saida += '=';
    saida += valor;
    saida += '\n';
}

}  // namespace

const char* NomeTipoFalha(TTipoFalha t)
{
    for (const TNomeFalha& n : kNomesFalha)
        if (n.tipo == t)
            return n.nome;
    return "";
}

std::optional<TTipoFalha> TipoFalhaDoNome(const std::string& nome)
{
    for (const TNomeFalha& n : kNomesFalha)
        if (nome == n.nome)
            return n.tipo;
    return std::nullopt;
}

// Answers and documents run to megabytes and rarely hold a character to escape: the text is copied
// in runs between them.
std::string Escapar(const std::string& s)
{
    static const char kEspeciais[] = "\\\n\r\t";
    std::size_t p = s.find_first_of(kEspeciais);
    if (p == std::string::npos)
        return s;
    // In this loop `de` is the start of the text not yet copied and `p` the next character to
    // escape. For "ab", line break, "c" the run "ab" is copied, then a backslash and "n", and the
    // last append adds "c".
    std::string r;
    r.reserve(s.size() + 16);
    std::size_t de = 0;
    for (; p != std::string::npos; p = s.find_first_of(kEspeciais, de)) {
        r.append(s, de, p - de);
        switch (s[p]) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        default: r += "\\t"; break;
        }
        de = p + 1;
    }
    r.append(s, de, std::string::npos);
    return r;
}

// Undoes Escapar, and also accepts text Escapar would not write: a backslash before an unknown
// character is dropped and the character kept, and a lone backslash at the end stays as it is.
std::string Desescapar(const std::string& s)
{
    std::size_t p = s.find('\\');
    if (p == std::string::npos)
        return s;
    std::string r;
    r.reserve(s.size());
    std::size_t de = 0;
    for (; p != std::string::npos; p = s.find('\\', de)) {
        r.append(s, de, p - de);
        if (p + 1 == s.size()) {
            r += '\\';
            de = p + 1;
            break;
        }
        switch (s[p + 1]) {
        case 'n': r += '\n'; break;
        case 'r': r += '\r'; break;
        case 't': r += '\t'; break;
        default: r += s[p + 1]; break;
        }
        // Skips both characters of the pair, so the second backslash of an escaped backslash is
        // not taken for the start of another escape: two backslashes and "n" give one backslash
        // and "n", not a line break.
        de = p + 2;
    }
    if (de < s.size())
        r.append(s, de, std::string::npos);
    return r;
}

std::optional<std::string> TEstadoSATFalso::Resposta(int sessao) const
{
    // Searches from the newest, so if a state file lists a session twice the later entry wins.
    for (auto it = respostas.rbegin(); it != respostas.rend(); ++it)
        if (it->first == sessao)
            return it->second;
    return std::nullopt;
}

void TEstadoSATFalso::GuardarResposta(int sessao, const std::string& resposta, const std::string& funcao)
{
    // Every answer is queued for the log, including one that replaces an earlier answer of its
    // session or is soon dropped from the kept ones. The count is raised first, so the first
    // answer gets number 1. The entry starts out as delivered.
    respostasNovas.push_back({++respostasDadas, sessao, funcao, etiqueta, true, resposta});
    // The old answer is removed, not overwritten in place, so that the session moves to the newest
    // end and is not dropped early for its former age.
    for (auto it = respostas.begin(); it != respostas.end(); ++it) {
        if (it->first == sessao) {
            respostas.erase(it);
            break;
        }
    }
    respostas.emplace_back(sessao, resposta);
    std::size_t bytes = 0;
    for (const auto& r : respostas)
        bytes += r.second.size();
    // Both limits may be reached but not passed: 100 answers stay, and the 101st pushes out the
    // oldest. Two answers of 5 MiB exceed the 8 MiB, so the first goes; a single one of 9 MiB
    // stays, because the last entry is not removed.
    while (respostas.size() > 1 && (respostas.size() > kMaxRespostasGuardadas || bytes > kMaxBytesRespostasGuardadas)) {
        bytes -= respostas.front().second.size();
        respostas.erase(respostas.begin());
    }
}

// Single values go through Linha, which escapes them, and list entries through Juntar and
// LinhaBruta. The queue respostasNovas is left out, as Gravar sends it to the log.
std::string TEstadoSATFalso::Serializar() const
{
    std::string s = "# Estado do SAT falso dos testes\nformato=1\n";
    Linha(s, "serie", serie);
    Linha(s, "cUF", std::to_string(cUF));
    Linha(s, "tpAmb", tpAmb);
    Linha(s, "codigoAtivacao", codigoAtivacao);
    Linha(s, "codigoEmergencia", codigoEmergencia);
    Linha(s, "ativado", ativado ? "1" : "0");
    Linha(s, "relogio", relogio);
    Linha(s, "estadoOperacao", estadoOperacao);
    Linha(s, "estadoComoNumero", estadoComoNumero ? "1" : "0");
    Linha(s, "camposStatus", std::to_string(camposStatus));
    Linha(s, "paginaDeCodigo", std::to_string(paginaDeCodigo));
    Linha(s, "versaoLayout", versaoLayout);
    Linha(s, "versaoSB", versaoSB);
    Linha(s, "verSB", verSB);
    for (const auto& [nome, valor] : status)
        LinhaBruta(s, "status", Juntar({nome, valor}));
    Linha(s, "emit.xNome", emitXNome);
    Linha(s, "emit.xFant", emitXFant);
    Linha(s, "emit.xLgr", emitXLgr);
    Linha(s, "emit.nro", emitNro);
    Linha(s, "emit.xCpl", emitXCpl);
    Linha(s, "emit.xBairro", emitXBairro);
    Linha(s, "emit.xMun", emitXMun);
    Linha(s, "emit.CEP", emitCEP);
    Linha(s, "emit.cRegTrib", emitCRegTrib);
    Linha(s, "proximoCFe", std::to_string(proximoCFe));
    Linha(s, "primeiroCFe", primeiroCFe);
    Linha(s, "ultimoCFe", ultimoCFe);
    Linha(s, "dhUltimoCFe", dhUltimoCFe);
    Linha(s, "ultimaVenda.chave", ultimaVendaChave);
    Linha(s, "ultimaVenda.cancelada", ultimaVendaCancelada ? "1" : "0");
    Linha(s, "ultimaVenda.xml", ultimaVendaXml);
    Linha(s, "etiqueta", etiqueta);
    Linha(s, "respostasDadas", std::to_string(respostasDadas));
    // Eight fields, which Interpretar reads back by position and requires in full: a new one
    // belongs at the end, and the minimum count there decides whether entries without it are still
    // accepted.
    for (const TFalha& f : falhas)
        LinhaBruta(s, "falha",
                   Juntar({f.comando, NomeTipoFalha(f.tipo), f.persistente ? "1" : "0", f.processar ? "1" : "0",
                           std::to_string(f.sessao), f.codigo, f.codigoErro, f.mensagem}));
    for (const TChamada& c : chamadas)
        LinhaBruta(s, "chamada", Juntar({c.funcao, std::to_string(c.sessao), Lista(c.tamanhos), Lista(c.inteiros), c.ativacao}));
    // Written oldest first, the order in which Interpretar appends them and on which the dropping
    // in GuardarResposta depends.
    for (const auto& [sessao, texto] : respostas)
        LinhaBruta(s, "resposta", Juntar({std::to_string(sessao), texto}));
    return s;
}

// Starts from a default state and overwrites what the text names, so the order of the lines
// matters only inside a list; a single value that is repeated takes its last line. Damaged entries
// are skipped without an error.
TEstadoSATFalso TEstadoSATFalso::Interpretar(const std::string& texto)
{
    TEstadoSATFalso e;
    std::size_t p = 0;
    while (p < texto.size()) {
        std::size_t fim = texto.find('\n', p);
        if (fim == std::string::npos)
            fim = texto.size();
        const std::string linha = texto.substr(p, fim - p);
        p = fim + 1;
        if (linha.empty() || linha[0] == '#')
            continue;
        // Only the first "=" separates, so a value may hold more of them, as the attributes of a
        // stored XML document do.
        const std::size_t igual = linha.find('=');
        if (igual == std::string::npos)
            continue;
        const std::string nome = linha.substr(0, igual);
        const std::string bruto = linha.substr(igual + 1);
        // The list entries are handled before the general unescaping below. They must reach Campos
        // still escaped, or tabs inside their fields would become separators.
        if (nome == "falha") {
            const std::vector<std::string> c = Campos(bruto);
            if (c.size() < 8)
                continue;
            const std::optional<TTipoFalha> tipo = TipoFalhaDoNome(c[1]);
            if (!tipo)
                continue;
            TFalha f;
            f.comando = c[0];
            f.tipo = *tipo;
            f.persistente = c[2] == "1";
            f.processar = c[3] == "1";
            f.sessao = int(Numero(c[4], 0));
            f.codigo = c[5];
            f.codigoErro = c[6];
            f.mensagem = c[7];
            e.falhas.push_back(f);
            continue;
        }
        if (nome == "chamada") {
            const std::vector<std::string> c = Campos(bruto);
            if (c.size() < 5)
                continue;
            TChamada ch;
            ch.funcao = c[0];
            ch.sessao = int(Numero(c[1], 0));
            ch.tamanhos = LerLista(c[2]);
            ch.inteiros = LerLista(c[3]);
            ch.ativacao = c[4];
            e.chamadas.push_back(ch);
            continue;
        }
        if (nome == "resposta") {
            const std::vector<std::string> c = Campos(bruto);
            if (c.size() >= 2)
                e.respostas.emplace_back(int(Numero(c[0], 0)), c[1]);
            continue;
        }
        if (nome == "status") {
            const std::vector<std::string> c = Campos(bruto);
            if (c.size() >= 2)
                e.status[c[0]] = c[1];
            continue;
        }
        const std::string v = Desescapar(bruto);
        if (nome == "serie") e.serie = v;
        else if (nome == "cUF") e.cUF = int(Numero(v, e.cUF));
        else if (nome == "tpAmb") e.tpAmb = v;
        else if (nome == "codigoAtivacao") e.codigoAtivacao = v;
        else if (nome == "codigoEmergencia") e.codigoEmergencia = v;
        else if (nome == "ativado") e.ativado = v == "1";
        else if (nome == "relogio") e.relogio = v;
        else if (nome == "estadoOperacao") e.estadoOperacao = v;
        else if (nome == "estadoComoNumero") e.estadoComoNumero = v == "1";
        else if (nome == "camposStatus") e.camposStatus = int(Numero(v, e.camposStatus));
        else if (nome == "paginaDeCodigo") e.paginaDeCodigo = int(Numero(v, e.paginaDeCodigo));
        else if (nome == "versaoLayout") e.versaoLayout = v;
        else if (nome == "versaoSB") e.versaoSB = v;
        else if (nome == "verSB") e.verSB = v;
        else if (nome == "emit.xNome") e.emitXNome = v;
        else if (nome == "emit.xFant") e.emitXFant = v;
        else if (nome == "emit.xLgr") e.emitXLgr = v;
        else if (nome == "emit.nro") e.emitNro = v;
        else if (nome == "emit.xCpl") e.emitXCpl = v;
        else if (nome == "emit.xBairro") e.emitXBairro = v;
        else if (nome == "emit.xMun") e.emitXMun = v;
        else if (nome == "emit.CEP") e.emitCEP = v;
        else if (nome == "emit.cRegTrib") e.emitCRegTrib = v;
        else if (nome == "proximoCFe") e.proximoCFe = int(Numero(v, e.proximoCFe));
        else if (nome == "primeiroCFe") e.primeiroCFe = v;
        else if (nome == "ultimoCFe") e.ultimoCFe = v;
        else if (nome == "dhUltimoCFe") e.dhUltimoCFe = v;
        else if (nome == "ultimaVenda.chave") e.ultimaVendaChave = v;
        else if (nome == "ultimaVenda.cancelada") e.ultimaVendaCancelada = v == "1";
        else if (nome == "ultimaVenda.xml") e.ultimaVendaXml = v;
        else if (nome == "etiqueta") e.etiqueta = v;
        else if (nome == "respostasDadas") e.respostasDadas = Numero(v, 0);
    }
    return e;
}

namespace {

// `existe` tells an empty file from one that could not be opened, since both give an empty text.
std::string LerArquivo(const std::string& caminho, bool& existe)
{
    existe = false;
    std::FILE* f = std::fopen(caminho.c_str(), "rb");
    if (!f)
        return {};
    existe = true;
    std::string texto;
    char bloco[65536];
    std::size_t n = 0;
    while ((n = std::fread(bloco, 1, sizeof bloco, f)) > 0)
        texto.append(bloco, n);
    std::fclose(f);
    return texto;
}

// Writes a temporary file beside the target and renames it over. Being in the same directory keeps
// both on one file system, which rename needs, and a reader sees either the old file or the new
// one.
void EscreverAtomico(const std::string& caminho, const std::string& texto)
{
    // A name no other writer uses: another process or thread may be writing its own.
    const std::string temporario = caminho + ".tmp." + std::to_string(::getpid()) + "."
        + std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
    // Owner-only: the state holds the device's activation code.
    const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; when it fails the
    // descriptor must be closed by hand.
    std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !f)
        ::close(fd);
    if (!f)
        throw std::runtime_error("SAT falso: não foi possível gravar " + temporario + ": " + std::strerror(errno));
    const bool ok = std::fwrite(texto.data(), 1, texto.size(), f) == texto.size();
    // The close is checked too, because buffered data may only reach the file then and a full disk
    // can show up at this point. The rename must not happen unless both steps worked, or a cut
    // text would replace a good state.
    const bool fechou = std::fclose(f) == 0;
    if (!ok || !fechou || std::rename(temporario.c_str(), caminho.c_str()) != 0) {
        std::remove(temporario.c_str());
        throw std::runtime_error("SAT falso: não foi possível gravar " + caminho);
    }
}

// One write of the whole text at the end of the log, on a line of its own: a line cut short by a
// process killed while writing it is closed first, so it spoils no later one.
void Acrescentar(const std::string& caminho, std::string texto)
{
    // Read access is needed only to look at the last byte; O_APPEND puts each write at the end of
    // the file.
    const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("SAT falso: não foi possível abrir " + caminho + ": " + std::strerror(errno));
    struct stat st {};
    char ultimo = '\n';
    // If the last byte can't be read, the log is treated as ending in a line break and nothing is
    // put in front.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &ultimo, 1, st.st_size - 1) != 1)
        ultimo = '\n';
    if (ultimo != '\n')
        texto.insert(texto.begin(), '\n');
    // write may take only part of the text or be interrupted by a signal, so the loop goes on from
    // the bytes already written.
    std::size_t feito = 0;
    while (feito < texto.size()) {
        const ssize_t n = ::write(fd, texto.data() + feito, texto.size() - feito);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("SAT falso: não foi possível gravar " + caminho);
        }
        feito += std::size_t(n);
    }
    ::close(fd);
}

// Waits until the exclusive lock is free and returns the descriptor that holds it; the caller owns
// it, and closing it releases the lock. The lock is on a file of its own because EscreverAtomico
// replaces the state file, and a lock on that would stay with the replaced one.
int Travar(const std::string& caminho)
{
    const std::string nome = caminho + ".trava";
    const int fd = ::open(nome.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("SAT falso: não foi possível abrir " + nome + ": " + std::strerror(errno));
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            throw std::runtime_error("SAT falso: não foi possível travar " + nome);
        }
    }
    return fd;
}

}  // namespace

// Touches no file; the lock is first taken in Abrir.
TArquivoEstado::TArquivoEstado(std::string caminho) : m_caminho(std::move(caminho)) {}

TArquivoEstado::~TArquivoEstado()
{
    if (m_trava >= 0)
        ::close(m_trava);  // releases the lock
}

// The reference points into this object and is good only while it lives. Calling it again keeps
// the lock but reads the file anew, discarding changes not yet passed to Gravar. The lock belongs
// to one opening of the lock file, so a thread that holds it here and calls Ler, Escrever or
// LerRespostasDadas for the same path waits for itself.
TEstadoSATFalso& TArquivoEstado::Abrir()
{
    if (m_trava < 0)
        m_trava = Travar(m_caminho);
    bool existe = false;
    const std::string texto = LerArquivo(m_caminho, existe);
    m_estado = existe ? TEstadoSATFalso::Interpretar(texto) : TEstadoSATFalso();
    return m_estado;
}

// Needs Abrir first, which takes the lock and loads the state that is written back here.
void TArquivoEstado::Gravar()
{
    // The log goes first, so a count in the state file is never ahead of the lines it covers. If
    // the append throws, the state is not written and the queue stays as it was.
    if (!m_estado.respostasNovas.empty()) {
        std::string linhas;
        for (const TRespostaDada& r : m_estado.respostasNovas)
            linhas += Juntar({std::to_string(r.numero), std::to_string(r.sessao), r.funcao, r.etiqueta, r.entregue ? "1" : "0",
                              r.resposta})
                      + '\n';
        Acrescentar(CaminhoRespostas(m_caminho), linhas);
        // Emptied so that a second Gravar on the same object does not log the same answers again.
        m_estado.respostasNovas.clear();
    }
    EscreverAtomico(m_caminho, m_estado.Serializar());
}

TEstadoSATFalso TArquivoEstado::Ler(const std::string& caminho)
{
    TArquivoEstado a(caminho);
    // The state is copied into the return value before the destructor of `a` releases the lock.
    return a.Abrir();
}

void TArquivoEstado::Escrever(const std::string& caminho, const TEstadoSATFalso& estado)
{
    TArquivoEstado a(caminho);
    // Called for the lock; the state it reads is replaced on the next line. The log is not
    // emptied: the respostasDadas of `estado` decides which of its lines still count, so a fresh
    // state with 0 hides them all from LerRespostasDadas.
    a.Abrir();
    a.m_estado = estado;
    a.Gravar();
}

std::string CaminhoRespostas(const std::string& caminho) { return caminho + ".respostas"; }

std::vector<TRespostaDada> LerRespostasDadas(const std::string& caminho)
{
    TArquivoEstado a(caminho);
    const long contadas = a.Abrir().respostasDadas;
    bool existe = false;
    const std::string texto = LerArquivo(CaminhoRespostas(caminho), existe);
    std::map<long, TRespostaDada> porNumero;
    std::size_t p = 0;
    while (p < texto.size()) {
        std::size_t fim = texto.find('\n', p);
        if (fim == std::string::npos)
            fim = texto.size();
        const std::vector<std::string> c = Campos(texto.substr(p, fim - p));
        p = fim + 1;
        if (c.size() != 6)
            continue;  // a line cut short
        TRespostaDada r{Numero(c[0], 0), int(Numero(c[1], 0)), c[2], c[3], c[4] == "1", c[5]};
        // With a count of 3 and lines numbered 1, 2, 3, 3, the second 3 replaces the first; with a
        // count of 2 both are left out. A number that can't be read became 0 and is dropped here
        // as well. The map also gives the order of the result.
        if (r.numero > 0 && r.numero <= contadas)
            porNumero[r.numero] = r;
    }
    std::vector<TRespostaDada> r;
    for (const auto& [numero, resposta] : porNumero)
        r.push_back(resposta);
    return r;
}

}  // namespace satfalso
