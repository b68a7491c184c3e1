/*
 * Emulates a fiscal receipt printer on a serial line that speaks text frames of the form
 * {sequence;command;parameters;length}. Received bytes gather in a buffer until aoReceber() can
 * cut whole frames; atenderQuadro() parses each one, applies scripted failures, has executar()
 * look the command up in m_tratadores, and responderA() frames the reply. The fiscal state lives
 * in estado(): counters and day totals are fields, while the open receipt is kept as text entries
 * in its outros map, all under the prefix "FiscNET.". The "Documento" entry there decides which
 * document commands are accepted. The instalar methods fill the handler table, and later ones wrap
 * handlers put there by earlier ones, so their order matters.
 */
#include "EmuladorFiscNET.h"

#include <QScopeGuard>

#include <chrono>

namespace ecfteste {

namespace {

using D = plat::Decimal;

// A frame left half-sent longer than this is answered as a frame of a wrong length.
constexpr qint64 EsperaQuadroMs = 300;

// The steady clock never jumps when the system time is changed, so the idle wait stays right. The
// values mean something only as differences from one another.
qint64 relogioMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Adds the prefix under which this printer's entries sit in estado().outros. Direct writes to
// outros need it; outro() adds the same prefix itself, so it takes the bare name.
QString chave(const char* nome)
{
    return QStringLiteral("FiscNET.") + QLatin1String(nome);
}

// The value of one hex digit in either case, or -1, which desescapar() takes as "this is not an
// escape" and then leaves the bytes alone.
int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A quoted text's escapes back into bytes: \\, \" and \xHH; anything else stays as it came.
QByteArray desescapar(const QByteArray& t)
{
    QByteArray r;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char c = t.at(i);
        // A backslash as the very last byte has nothing to escape and is copied as it is.
        if (c == '\\' && i + 1 < t.size()) {
            const char n = t.at(i + 1);
            if (n == '\\' || n == '"') {
                r += n;
                ++i;
                continue;
            }
            // Both digits must exist and be hex before any are consumed: \x41 becomes the one byte
            // "A", while \x4 at the end of the text or \xZZ passes through unchanged.
            if (n == 'x' && i + 3 < t.size() && hex(t.at(i + 2)) >= 0 && hex(t.at(i + 3)) >= 0) {
                r += char(hex(t.at(i + 2)) * 16 + hex(t.at(i + 3)));
                i += 3;
                continue;
            }
        }
        r += c;
    }
    return r;
}

// A reply's text value: the quote and the bytes outside printable ASCII as \xHH, the backslash
// doubled.
QByteArray escapar(const QByteArray& t)
{
    QByteArray r;
    for (const char c : t) {
        // char may be signed, in which case bytes from 0x80 up would be negative and pass for
        // values below 0x20; the cast makes both range tests work. A Latin-1 0xE9 goes out as \xE9
        // and a quote as \x22.
        const quint8 b = quint8(c);
        if (c == '"' || b < 0x20 || b >= 0x80)
            r += "\\x" + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else if (c == '\\')
            r += "\\\\";
        else
            r += c;
    }
    return r;
}

// "name=value name2="text with blanks" name3=#01/02/2026#": the values unescaped.
bool lerParametros(const QByteArray& t, PedidoFiscNET& p)
{
    qsizetype i = 0;
    while (i < t.size()) {
        while (i < t.size() && t.at(i) == ' ')
            ++i;
        if (i >= t.size())
            break;
        // The name is everything up to the next "=", so a stray word before a pair ends up inside
        // the name and is refused below because of the blank it brings.
        const qsizetype igual = t.indexOf('=', i);
        if (igual < 0)
            return false;
        const QByteArray nome = t.mid(i, igual - i);
        qsizetype j = igual + 1;
        QByteArray valor;
        if (j < t.size() && t.at(j) == '"') {
            qsizetype k = j + 1;
            // An escaped byte is stepped over together with its backslash, so \" does not end the
            // value. A backslash just before the end carries k past the size, and the value then
            // counts as unterminated.
            while (k < t.size() && t.at(k) != '"')
                k += t.at(k) == '\\' ? 2 : 1;
            if (k >= t.size())
                return false;
            valor = desescapar(t.mid(j + 1, k - j - 1));
            i = k + 1;
        } else if (j < t.size() && t.at(j) == '#') {
            const qsizetype k = t.indexOf('#', j + 1);
            if (k < 0)
                return false;
            valor = t.mid(j + 1, k - j - 1);
            i = k + 1;
        } else {
            // A bare value runs to the next blank or to the end of the text, and it may be empty:
            // "a= b=1" gives a an empty value.
            qsizetype k = t.indexOf(' ', j);
            if (k < 0)
                k = t.size();
            valor = t.mid(j, k - j);
            i = k;
        }
        if (nome.isEmpty() || nome.contains(' '))
            return false;
        // Pairs read before a syntax error stay in p, and atenderQuadro() still logs that partly
        // filled request.
        p.params.insert(nome, valor);
        p.ordem << nome;
    }
    return true;
}

// Accepts a decimal comma or a point: "12,50" is parsed as 12.50. Handlers that must refuse bad
// numbers pass ok and test it.
D numero(const QByteArray& t, bool* ok = nullptr)
{
    QByteArray n = t;
    n.replace(',', '.');
    return D::deTexto(QString::fromLatin1(n), ok);
}

ValorFiscNET bare(const char* nome, const QByteArray& v)
{
    return {nome, v, ValorFiscNET::Forma::Bare};
}
ValorFiscNET textoV(const char* nome, const QByteArray& v)
{
    return {nome, v, ValorFiscNET::Forma::Texto};
}

// Success is a default-built reply with no values; the EncerraDocumento wrapper tells it from an
// error by its code being 0.
RespostaFiscNET ok()
{
    return {};
}

// The totalizer of a sale's tax code: a programmed rate by its index, the fixed codes by name.
QString totalizador(int codigo)
{
    switch (codigo) {
    case -2:
        return QStringLiteral("F1");
    case -3:
        return QStringLiteral("I1");
    case -4:
        return QStringLiteral("N1");
    case -11:
        return QStringLiteral("FS1");
    case -12:
        return QStringLiteral("IS1");
    case -13:
        return QStringLiteral("NS1");
    default:
        // Two digits with a leading zero, so code 5 becomes "05". The TotalDiaValorAliquota
        // register builds its key in the same way, and the two must stay alike for the lookup to
        // find what the sales added.
        return QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0'));
    }
}

}  // namespace

// An error travels as an ordinary reply with a code other than 0 and two quoted texts, first the
// circumstance and then the error name.
RespostaFiscNET ErroFiscNET(int codigo, const QByteArray& nome, const QByteArray& circunstancia)
{
    RespostaFiscNET r;
    r.codigo = codigo;
    r.valores << textoV("Circunstancia", circunstancia) << textoV("NomeErro", nome);
    return r;
}

// The order matters: instalarTabelas() wraps LeMoeda and LeInteiro from instalar(), and
// instalarDocumentos() wraps EncerraDocumento from instalarCupom(). iniciar() comes last, when the
// handler table is complete.
EmuladorFiscNET::EmuladorFiscNET(int numeroCOM, const QString& arquivoEstado) : EmuladorECF(numeroCOM, arquivoEstado)
{
    instalar();
    instalarCupom();
    instalarTabelas();
    instalarDocumentos();
    instalarLeituras();
    iniciar();
}

// parar() is called here because this class's members are still alive; by the time the base
// destructor runs, the buffers and the handler table are already destroyed.
EmuladorFiscNET::~EmuladorFiscNET()
{
    parar();
}

// The protocol's money form: rounded to two places, with a comma as the decimal separator.
QByteArray EmuladorFiscNET::dinheiro(const plat::Decimal& v)
{
    return v.arredondado(2).paraTexto().replace(QLatin1Char('.'), QLatin1Char(',')).toLatin1();
}

// Builds {sequence;code;values;L}, where L counts everything from "{" up to, but not including,
// the ";" in front of L. For sequence 7, code 0 and no values the body is "{7;0;", five bytes, so
// the frame is "{7;0;;5}". aoReceber() checks incoming frames by the same rule.
QByteArray EmuladorFiscNET::quadroResposta(const QByteArray& seq, const RespostaFiscNET& r)
{
    QByteArray valores;
    for (const ValorFiscNET& v : r.valores) {
        if (!valores.isEmpty())
            valores += ' ';
        valores += v.nome + '=';
        // The form decides the delimiters: quotes with escaping for text, # for dates and times,
        // nothing for numbers. Only the text form is escaped, so the other values must not contain
        // blanks or delimiters of their own.
        switch (v.forma) {
        case ValorFiscNET::Forma::Texto:
            valores += '"' + escapar(v.valor) + '"';
            break;
        case ValorFiscNET::Forma::Data:
            valores += '#' + v.valor + '#';
            break;
        case ValorFiscNET::Forma::Bare:
            valores += v.valor;
            break;
        }
    }
    const QByteArray corpo = '{' + seq + ';' + QByteArray::number(r.codigo) + ';' + valores;
    return corpo + ';' + QByteArray::number(corpo.size()) + '}';
}

// Fixes a register's value for the test: it replaces the live one until changed or removed.
// Defining a name also takes it off the removed list, which the register readers consult first;
// std::erase drops repeated entries too.
void EmuladorFiscNET::definirRegistrador(const QByteArray& nome, const QByteArray& valor)
{
    std::lock_guard trava(m_mutex);
    m_definidos[nome] = valor;
    std::erase(m_removidos, nome);
}

// Makes the register readers answer "inexistente" for this name, and drops any value defined for
// it, so that a name is either defined or removed, not both.
void EmuladorFiscNET::removerRegistrador(const QByteArray& nome)
{
    std::lock_guard trava(m_mutex);
    m_definidos.erase(nome);
    m_removidos.push_back(nome);
}

// Queues a scripted failure that atenderQuadro() looks up for each command it reaches. An empty
// name matches any command.
void EmuladorFiscNET::falharComando(const QByteArray& nome, const FalhaFiscNET& falha, int pular, int vezes)
{
    std::lock_guard trava(m_mutex);
    m_roteiro.push_back({nome, falha, pular, vezes});
}

// A copy taken under the lock, since the log grows as frames arrive. It holds requests with a
// valid header, including those whose parameters failed to parse; frames with a broken header
// appear only in quadros().
QList<PedidoFiscNET> EmuladorFiscNET::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

QList<QByteArray> EmuladorFiscNET::nomes() const
{
    std::lock_guard trava(m_mutex);
    QList<QByteArray> r;
    for (const PedidoFiscNET& p : m_comandos)
        r << p.nome;
    return r;
}

// The raw frames as they came, including malformed ones and leftovers that timed out in
// aoOcioso().
QList<QByteArray> EmuladorFiscNET::quadros() const
{
    std::lock_guard trava(m_mutex);
    return m_quadros;
}

// Clears both logs but leaves the fiscal state, defined registers and scripted failures as they
// are.
void EmuladorFiscNET::limparComandos()
{
    std::lock_guard trava(m_mutex);
    m_comandos.clear();
    m_quadros.clear();
}

// Puts the printer in the state it would have after a closed receipt and its linked receipts,
// without running the commands. CancelaCupom, AbreCreditoDebito and EstornaCreditoDebito then work
// from these entries.
void EmuladorFiscNET::definirUltimoCupom(int coo, const plat::Decimal& total, const QList<int>& vinculados)
{
    std::lock_guard trava(m_mutex);
    definirInteiroOutro("UltimoCupom", coo);
    definirDec("UltimoTotal", total);
    QStringList l;
    for (int v : vinculados)
        l << QString::number(v);
    estado().outros.insert(chave("Vinculados"), l.join(QLatin1Char(',')));
    // The document counter must stand at the last document issued: receipt 100 with linked
    // receipts 101 and 102 leaves COO at 102, so the next document gets 103.
    estado().COO = vinculados.isEmpty() ? coo : vinculados.last();
    gravarEstado();
}

QList<int> EmuladorFiscNET::vinculados() const
{
    std::lock_guard trava(m_mutex);
    QList<int> r;
    const QString l = outro(QStringLiteral("Vinculados"));
    for (const QString& v : l.split(QLatin1Char(','), Qt::SkipEmptyParts))
        r << v.toInt();
    return r;
}

// Locks m_mutex although callers such as vinculados() already hold it, so the mutex has to be a
// recursive one. An entry that was never written comes back as an empty string, and reading does
// not create it.
QString EmuladorFiscNET::outro(const QString& nome) const
{
    std::lock_guard trava(m_mutex);
    // estado() is not const, and the cast lets the const readers use it; nothing is changed
    // through the reference here.
    auto& e = const_cast<EmuladorFiscNET*>(this)->estado();
    return e.outros.value(QStringLiteral("FiscNET.") + nome);
}

D EmuladorFiscNET::dec(const char* nome) const
{
    return D::deTexto(outro(QLatin1String(nome)));
}

void EmuladorFiscNET::definirDec(const char* nome, const plat::Decimal& v)
{
    estado().outros.insert(chave(nome), v.paraTexto());
}

// A missing or empty entry reads as 0, which is why no counter or flag needs to be set up before
// its first use.
int EmuladorFiscNET::inteiroOutro(const char* nome) const
{
    return outro(QLatin1String(nome)).toInt();
}

void EmuladorFiscNET::definirInteiroOutro(const char* nome, int v)
{
    estado().outros.insert(chave(nome), QString::number(v));
}

// What the customer owes: gross items plus signed adjustments. Items of 100.00 with -5.00 on one
// item and -10.00 on the subtotal give 85.00.
plat::Decimal EmuladorFiscNET::totalCupom() const
{
    return dec("Cupom.Bruto") + dec("Cupom.AjusteItens") + dec("Cupom.AjusteSubtotal");
}

// Maps the stored document to the state the host sees. Nothing stored or 0 is reported as 1, free;
// 2 is a receipt taking items, 4 a receipt past its subtotal or first payment, 32 an open report
// and 64 an open linked receipt or reversal.
int EmuladorFiscNET::estadoFiscal() const
{
    const int doc = inteiroOutro("Documento");
    return doc == 0 ? 1 : doc;
}

// Checked for every chunk received; bytes arriving under any other setting never enter the buffer,
// so they get no reply, not even a length error.
bool EmuladorFiscNET::linhaCerta() const
{
    const LinhaSerial l = linha();
    return l.baud == 115200 && l.rtsCts;
}

// --- the line ------------------------------------------------------------------------------------------

void EmuladorFiscNET::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    // A printer set otherwise hears only noise.
    if (!linhaCerta())
        return;
    m_entrada += bytes;
    // The idle time counts from the last chunk, not from the start of the frame, so a slow but
    // steady sender is not cut off.
    m_ociosoDesde = relogioMs();
    // One chunk may hold several frames, or the end of one and the start of another, so frames are
    // served until only an incomplete one or nothing is left.
    for (;;) {
        const qsizetype inicio = m_entrada.indexOf('{');
        if (inicio < 0) {
            m_entrada.clear();
            return;
        }
        // Bytes ahead of "{" are dropped, so what stays buffered between calls always starts with
        // "{" and offsets in the buffer are offsets in the frame. The length test below and
        // aoOcioso() both count on this.
        m_entrada.remove(0, inicio);
        // The frame ends at the first "}" whose ";L" before it counts the text up to that ";"
        // (a "}" inside a text value is not the end).
        qsizetype fim = -1;
        for (qsizetype k = m_entrada.indexOf('}'); k >= 0; k = m_entrada.indexOf('}', k + 1)) {
            const qsizetype pv = m_entrada.lastIndexOf(';', k);
            bool okL = false;
            const int L = m_entrada.mid(pv + 1, k - pv - 1).toInt(&okL);
            // Since the buffer starts at "{", the index of the last ";" equals the number of bytes
            // before it. In {12;LeHora;NomeHora="Hora";26} that ";" sits at index 26, so the frame
            // is complete.
            if (pv > 0 && okL && L == pv) {
                fim = k;
                break;
            }
        }
        // No matching end yet: the bytes stay buffered for the next chunk, or for aoOcioso() if
        // none comes.
        if (fim < 0)
            return;
        const QByteArray quadro = m_entrada.left(fim + 1);
        m_entrada.remove(0, fim + 1);
        atenderQuadro(quadro);
    }
}

// Deals with buffered bytes that never became a valid frame. They are logged and dropped once the
// line has been quiet for 300 ms; only those ending in "}" get an answer, as a frame cut short has
// nothing to be answered.
void EmuladorFiscNET::aoOcioso()
{
    std::lock_guard trava(m_mutex);
    if (m_entrada.isEmpty() || relogioMs() - m_ociosoDesde < EsperaQuadroMs)
        return;
    // A frame whose length field does not match what came.
    const QByteArray quadro = m_entrada;
    m_entrada.clear();
    m_quadros << quadro;
    if (!quadro.endsWith('}'))
        return;
    const qsizetype pv = quadro.indexOf(';');
    // The reply echoes the text between "{" and the first ";" as the sequence, or "0" when there
    // is none.
    const QByteArray seq = pv > 1 ? quadro.mid(1, pv - 1) : QByteArray("0");
    responderA(seq, ErroFiscNET(1, "ErroProtTamanho", "Tamanho do comando não confere"), nullptr);
}

// Runs one whole frame: log, parse, script, execute, save, reply. It is called with m_mutex held,
// so handlers may use the shared state freely.
void EmuladorFiscNET::atenderQuadro(const QByteArray& quadro)
{
    m_quadros << quadro;
    const QByteArray corpo = quadro.mid(1, quadro.lastIndexOf(';') - 1);
    const qsizetype p1 = corpo.indexOf(';');
    // The second ";" is required even without parameters: {7;AbreGaveta;;14} is accepted, while a
    // frame holding only a sequence and a name is answered as a syntax error.
    const qsizetype p2 = p1 < 0 ? -1 : corpo.indexOf(';', p1 + 1);
    PedidoFiscNET p;
    p.seq = p1 < 0 ? corpo : corpo.left(p1);
    if (p2 < 0 || !SoDigitos(p.seq)) {
        responderA(SoDigitos(p.seq) ? p.seq : "0", ErroFiscNET(2, "ErroProtSintaxe", "Comando mal formado"), nullptr);
        return;
    }
    p.nome = corpo.mid(p1 + 1, p2 - p1 - 1);
    if (!lerParametros(corpo.mid(p2 + 1), p)) {
        m_comandos << p;
        responderA(p.seq, ErroFiscNET(2, "ErroProtSintaxe", "Parametros mal formados"), nullptr);
        return;
    }
    m_comandos << p;

    // The harness's script first (the test's own reply, silence, garbage before the printer's), then
    // this printer's.
    m_geral = roteiroPara(p.nome);
    // Clears the script entry on every way out, so a later reply, such as the length error sent
    // from aoOcioso(), does not pick up this command's script.
    const auto limpar = qScopeGuard([this] { m_geral.reset(); });
    // A full replacement skips everything below: the command does not run and m_roteiro is not
    // consulted.
    if (m_geral && m_geral->substitui()) {
        responderComando(m_geral, QByteArray());
        return;
    }
    std::optional<FalhaFiscNET> falha =
        ProximaFalhaRoteiro(m_roteiro, [&](const Roteiro& r) { return r.nome.isEmpty() || r.nome == p.nome; });
    // These two kinds answer without running the command: an error leaves the state untouched, and
    // a false success tells the host it was done when nothing changed. The other kinds let the
    // command run and then spoil only the reply, so the state advances even though the host may
    // not learn of it.
    if (falha && falha->tipo == FalhaFiscNET::Tipo::Erro) {
        responderA(p.seq, ErroFiscNET(falha->codigo, falha->nomeErro, falha->circunstancia), nullptr);
        return;
    }
    if (falha && falha->tipo == FalhaFiscNET::Tipo::SucessoSemExecutar) {
        responderA(p.seq, ok(), nullptr);
        return;
    }
    // Out of paper, nothing that prints runs.
    static const QList<QByteArray> Imprimem{"AbreCupomFiscal", "VendeItem",    "VendaDeItem",      "AcresceItemFiscal",
                                            "CancelaItemFiscal", "AcresceSubtotal", "PagaCupom",  "ImprimeTexto",
                                            "EncerraDocumento", "CancelaCupom", "EstornaCreditoDebito", "AbreGaveta"};
    // Tested after the scripted errors, so those win over the paper error. A reply-spoiling
    // failure still applies to the 7003 answer.
    if (papel() == Papel::Acabou && Imprimem.contains(p.nome)) {
        responderA(p.seq, ErroFiscNET(7003, "ErroFimPapel", "Sem papel"), falha ? &*falha : nullptr);
        return;
    }
    const RespostaFiscNET r = executar(p);
    // The state is saved before the reply goes out, so a host that has its answer can count on the
    // saved state already including the command. This holds for refused commands too.
    gravarEstado();
    responderA(p.seq, r, falha ? &*falha : nullptr);
}

void EmuladorFiscNET::responderA(const QByteArray& seq, const RespostaFiscNET& r, const FalhaFiscNET* falha)
{
    QByteArray q = quadroResposta(seq, r);
    if (falha) {
        switch (falha->tipo) {
        // Returns before anything is sent; the command has already run by now.
        case FalhaFiscNET::Tipo::Silencio:
            return;
        case FalhaFiscNET::Tipo::LetraNaSequencia:
            // The frame is rebuilt rather than patched, so its length counts the added letter:
            // "{A7;0;;6}" is well formed and only its sequence fails to match.
            q = quadroResposta("A" + seq, r);
            break;
        case FalhaFiscNET::Tipo::CortadaAntesDoFim:
            // Drops the closing "}", so the host is left waiting for the end of the frame.
            q.chop(1);
            break;
        default:
            break;
        }
    }
    responderComando(m_geral, q);
}

// Command names are matched exactly, case included; an unknown one is answered with 1003.
RespostaFiscNET EmuladorFiscNET::executar(const PedidoFiscNET& p)
{
    const auto t = m_tratadores.find(p.nome);
    if (t == m_tratadores.end())
        return ErroFiscNET(1003, "ComandoInexistente", "Comando " + p.nome + " desconhecido");
    return t->second(p);
}

// --- registers -----------------------------------------------------------------------------------------

QByteArray EmuladorFiscNET::inteiro(const QByteArray& nome, bool& achou) const
{
    achou = true;
    EstadoFiscalEmulado& e = const_cast<EmuladorFiscNET*>(this)->estado();
    const QDate hoje = e.agora().date();
    // The table is built anew at each call, so every value is current. Indicadores is a bit mask:
    // 32 when the last Z was made today, 128 when a Z is pending. CRZRestantes counts down from
    // 2000, so 150 reductions leave 1850.
    const std::map<QByteArray, int> valores{
        {"EstadoFiscal", estadoFiscal()},
        {"Indicadores", (e.diaUltimaZ == hoje ? 32 : 0) | (e.zPendente(hoje) ? 128 : 0)},
        {"COO", e.COO},
        {"CCF", e.CCF},
        {"CRZ", e.CRZ},
        {"CRO", e.CRO},
        {"GNF", e.GNF},
        {"GRG", 0},
        {"CDC", inteiroOutro("CDC")},
        {"CFC", 0},
        {"CRZRestantes", 2000 - e.CRZ},
        {"COOInicioDia", inteiroOutro("COOInicioDia")},
        {"Loja", identidade.loja},
        {"ECF", identidade.ecf},
        {"ContadorProprietarios", 1},
        {"ContadorDocUltimoItemVendido", inteiroOutro("Cupom.Itens")},
        {"Arredondamento", outro(QStringLiteral("Arredondamento")).isEmpty() ? 0 : inteiroOutro("Arredondamento")},
        {"PermiteISS", 15},
        {"TipoUltimoDocEmitido", inteiroOutro("TipoUltimoDoc")},
    };
    const auto it = valores.find(nome);
    if (it == valores.end()) {
        achou = false;
        return {};
    }
    return QByteArray::number(it->second);
}

QByteArray EmuladorFiscNET::moeda(const QByteArray& nome, bool& achou) const
{
    achou = true;
    EstadoFiscalEmulado& e = const_cast<EmuladorFiscNET*>(this)->estado();
    if (nome == "GT")
        return dinheiro(e.grandeTotal);
    // The named day totals must be tested before the general "TotalDia" prefix below, which
    // answers 0,00 for the rest. The indexed ones backed by real totals are caught earlier, by the
    // LeMoeda wrapper in instalarTabelas().
    if (nome == "TotalDiaVendaBruta")
        return dinheiro(e.vendaBruta);
    if (nome == "TotalDiaDescontos")
        return dinheiro(e.descontos);
    if (nome == "TotalDiaAcrescimos")
        return dinheiro(e.acrescimos);
    if (nome == "TotalDiaCancelamentosIcms")
        return dinheiro(e.cancelamentos);
    if (nome == "TotalDocLiquido")
        return dinheiro(totalCupom());
    if (nome == "TotalDocValorPago")
        return dinheiro(dec("Cupom.Pago"));
    if (nome.startsWith("TotalDia"))
        return "0,00";
    achou = false;
    return {};
}

QByteArray EmuladorFiscNET::texto(const QByteArray& nome, bool& achou) const
{
    achou = true;
    if (nome == "VersaoSW")
        return identidade.versao;
    if (nome == "Marca")
        return identidade.marca;
    if (nome == "Modelo")
        return identidade.modelo;
    if (nome == "NumeroSerieECF")
        return identidade.numSerie;
    if (nome == "NumeroSerieMFD")
        return identidade.numSerieMFD;
    if (nome == "CNPJ")
        return identidade.cnpj;
    if (nome == "IE")
        return identidade.ie;
    if (nome == "IM")
        return identidade.im;
    if (nome == "Cliche")
        return identidade.cliche;
    // The only text here that the host can change, through EscreveTexto; it is kept with the saved
    // state.
    if (nome == "TextoLivre")
        return outro(QStringLiteral("TextoLivre")).toLatin1();
    achou = false;
    return {};
}

void EmuladorFiscNET::instalar()
{
    // Builds the handler shared by the register commands; they differ only in the parameter naming
    // the register, the name and form of the reply value, and the live reader. A removed name is
    // refused first, then a value defined by the test is used, and only then is the live value
    // read. The lookups happen at each call, so changes made by the test take effect at once.
    const auto registrador = [this](const char* parametro, const char* valor, ValorFiscNET::Forma forma, auto ler) {
        return [this, parametro, valor, forma, ler](const PedidoFiscNET& p) {
            const QByteArray nome = p.param(parametro);
            if (std::find(m_removidos.begin(), m_removidos.end(), nome) != m_removidos.end())
                return ErroFiscNET(1008, "ErroProtNomeRegistrador", "Registrador " + nome + " inexistente");
            QByteArray v;
            bool achou = false;
            const auto def = m_definidos.find(nome);
            if (def != m_definidos.end()) {
                v = def->second;
                achou = true;
            } else {
                v = ler(nome, achou);
            }
            if (!achou)
                return ErroFiscNET(1008, "ErroProtNomeRegistrador", "Registrador " + nome + " inexistente");
            RespostaFiscNET r;
            r.valores << ValorFiscNET{valor, v, forma};
            return r;
        };
    };
    m_tratadores["LeInteiro"] = registrador("NomeInteiro", "ValorInteiro", ValorFiscNET::Forma::Bare,
                                            [this](const QByteArray& n, bool& a) { return inteiro(n, a); });
    m_tratadores["LeMoeda"] = registrador("NomeDadoMonetario", "ValorMoeda", ValorFiscNET::Forma::Bare,
                                          [this](const QByteArray& n, bool& a) { return moeda(n, a); });
    m_tratadores["LeTexto"] = registrador("NomeTexto", "ValorTexto", ValorFiscNET::Forma::Texto,
                                          [this](const QByteArray& n, bool& a) { return texto(n, a); });
    m_tratadores["LeData"] = registrador("NomeData", "ValorData", ValorFiscNET::Forma::Data,
                                         [this](const QByteArray& n, bool& a) {
                                             const EstadoFiscalEmulado& e = estado();
                                             QDate d;
                                             a = true;
                                             if (n == "Data")
                                                 d = e.agora().date();
                                             else if (n == "DataAbertura")
                                                 d = e.diaMovimento.isValid() ? e.diaMovimento : e.agora().date();
                                             else if (n.startsWith("DataReducao["))
                                                 d = e.diaUltimaZ;
                                             else
                                                 a = false;
                                             // With no reduction made yet the date is invalid and
                                             // formats as an empty string, so the reply carries
                                             // "##". Any index inside DataReducao[...] gives the
                                             // same last reduction date.
                                             return d.toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
                                         });
    // Times use the date form as well, so they travel between # marks.
    m_tratadores["LeHora"] = registrador("NomeHora", "ValorHora", ValorFiscNET::Forma::Data,
                                         [this](const QByteArray& n, bool& a) {
                                             a = true;
                                             if (n == "Hora")
                                                 return estado().agora().time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
                                             if (n.startsWith("HoraReducao[")) {
                                                 const QString h = outro(QStringLiteral("HoraReducao"));
                                                 return (h.isEmpty() ? QStringLiteral("23:59:00") : h).toLatin1();
                                             }
                                             a = false;
                                             return QByteArray();
                                         });
    m_tratadores["LeIndicador"] = [this](const PedidoFiscNET& p) {
        const QByteArray nome = p.param("NomeIndicador");
        if (std::find(m_removidos.begin(), m_removidos.end(), nome) != m_removidos.end())
            return ErroFiscNET(1008, "ErroProtNomeRegistrador", "Indicador " + nome + " inexistente");
        // Indicators follow the same precedence as registers, but reply with two values, numeric
        // and text, holding the same digits. The known sensors with no live source keep the
        // starting "0", while unknown names are refused.
        const EstadoFiscalEmulado& e = estado();
        QByteArray v = "0";
        const auto def = m_definidos.find(nome);
        if (def != m_definidos.end())
            v = def->second;
        else if (nome == "SensorPoucoPapel")
            v = papel() == Papel::Normal ? "0" : "1";
        else if (nome == "DiaAberto")
            v = e.diaMovimento.isValid() && e.diaUltimaZ != e.diaMovimento ? "1" : "0";
        else if (nome == "DiaFechado")
            v = e.diaUltimaZ.isValid() && e.diaUltimaZ == e.agora().date() ? "1" : "0";
        else if (nome != "SensorGaveta" && nome != "SensorPoucoPapel" && nome != "HorarioVerao" &&
                 nome != "SensorCheque")
            return ErroFiscNET(1008, "ErroProtNomeRegistrador", "Indicador " + nome + " inexistente");
        RespostaFiscNET r;
        r.valores << bare("ValorNumericoIndicador", v) << textoV("ValorTextoIndicador", v);
        return r;
    };
    m_tratadores["EscreveTexto"] = [this](const PedidoFiscNET& p) {
        // TextoLivre is the only writable text; LeTexto reads back what is stored here.
        if (p.param("NomeTexto") != "TextoLivre")
            return ErroFiscNET(1008, "ErroProtNomeRegistrador", "Texto " + p.param("NomeTexto") + " inexistente");
        estado().outros.insert(chave("TextoLivre"), QString::fromLatin1(p.param("ValorTexto")));
        return ok();
    };
    m_tratadores["AbreGaveta"] = [](const PedidoFiscNET&) { return ok(); };
}

// --- the receipt ---------------------------------------------------------------------------------------

void EmuladorFiscNET::instalarCupom()
{
    const auto recusa = [](const char* circunstancia) {
        return ErroFiscNET(8001, "ErroCMDEstadoInvalido", circunstancia);
    };
    // Forgets the receipt in progress by deleting every Cupom. and Item. entry. Documento,
    // CupomAberto and the Ultimo entries do not match these prefixes and survive. Continuing from
    // the iterator that erase() returns is required, since the erased one is no longer valid.
    const auto limparCupom = [this] {
        QMap<QString, QString>& o = estado().outros;
        for (auto it = o.begin(); it != o.end();)
            it = it.key().startsWith(QStringLiteral("FiscNET.Cupom.")) || it.key().startsWith(QStringLiteral("FiscNET.Item."))
                     ? o.erase(it)
                     : std::next(it);
    };

    m_tratadores["AbreCupomFiscal"] = [this, recusa, limparCupom](const PedidoFiscNET& p) {
        if (estadoFiscal() != 1)
            return recusa("Documento aberto");
        EstadoFiscalEmulado& e = estado();
        // A receipt may not start while a day's Z is pending; the host must send EmiteReducaoZ
        // first.
        if (e.zPendente(e.agora().date()))
            return ErroFiscNET(8011, "ErroCMDReducaoZPendente", "Reducao Z pendente");
        limparCupom();
        // The receipt takes its COO when it opens, not when it closes. Documents that would
        // advance the counter are refused while it is open, so EncerraDocumento can still read
        // e.COO as this receipt's number.
        ++e.COO;
        ++e.CCF;
        // The first receipt after a day without movement opens the fiscal day; later ones keep
        // that date.
        if (!e.diaMovimento.isValid())
            e.diaMovimento = e.agora().date();
        definirInteiroOutro("Documento", 2);
        definirInteiroOutro("CupomAberto", e.COO);
        estado().outros.insert(chave("Cupom.Consumidor"), QString::fromLatin1(p.param("IdConsumidor")));
        return ok();
    };
    const auto venda = [this, recusa](const PedidoFiscNET& p) {
        if (estadoFiscal() != 2)
            return recusa("Cupom fiscal nao aberto para venda");
        bool okA = false, okP = false, okQ = false;
        const int aliquota = p.param("CodAliquota").toInt(&okA);
        const D preco = numero(p.param("PrecoUnitario"), &okP);
        const D qtd = numero(p.param("Quantidade"), &okQ);
        if (!okA || !okP || !okQ || p.param("NomeProduto").isEmpty())
            return ErroFiscNET(8020, "ErroCMDParametroInvalido", "Item invalido");
        const bool trunca = inteiroOutro("Arredondamento") == 1;
        // With Arredondamento at 1 the item total is truncated, otherwise it is rounded half up:
        // 2.345 x 3 = 7.035 becomes 7.03 or 7.04.
        const D total = (preco * qtd).arredondado(2, trunca ? D::Arredondamento::Truncar : D::Arredondamento::MeioParaCima);
        // Items are numbered from 1, and the count does not go down on a cancellation, so a number
        // is never reused within a receipt.
        const int n = inteiroOutro("Cupom.Itens") + 1;
        definirInteiroOutro("Cupom.Itens", n);
        // An item is stored as "totalizer;total", for instance "F1;7.04", and ";C" is added when
        // it is cancelled. The section() calls in the other handlers depend on this order.
        estado().outros.insert(QStringLiteral("FiscNET.Item.%1").arg(n),
                               totalizador(aliquota) + QLatin1Char(';') + total.paraTexto());
        definirDec("Cupom.Bruto", dec("Cupom.Bruto") + total);
        return ok();
    };
    m_tratadores["VendeItem"] = venda;
    m_tratadores["VendaDeItem"] = venda;
    m_tratadores["AcresceItemFiscal"] = [this, recusa](const PedidoFiscNET& p) {
        if (estadoFiscal() != 2 || inteiroOutro("Cupom.Itens") == 0)
            return recusa("Nenhum item a ajustar");
        // Without NumItem the adjustment goes to the last item sold.
        const int n = p.tem("NumItem") ? p.param("NumItem").toInt() : inteiroOutro("Cupom.Itens");
        const QString item = outro(QStringLiteral("Item.%1").arg(n));
        if (item.isEmpty())
            return ErroFiscNET(8021, "ErroCMDItemInexistente", "Item inexistente");
        const QString chaveAjuste = QStringLiteral("Item.%1.Ajuste").arg(n);
        const D anterior = D::deTexto(outro(chaveAjuste));
        D ajuste;
        // "t" withdraws the adjustment by leaving the new one at zero. Otherwise a percentage is
        // taken of the item's total, or the given amount is used as it is; a negative figure is a
        // discount.
        if (p.param("Cancelar") != "t") {
            const D valorItem = D::deTexto(item.section(QLatin1Char(';'), 1));
            ajuste = p.tem("ValorPercentual")
                         ? (valorItem * numero(p.param("ValorPercentual"))).dividido(D(100), 2)
                         : numero(p.param("ValorAcrescimo"));
        }
        estado().outros.insert(QStringLiteral("FiscNET.") + chaveAjuste, ajuste.paraTexto());
        // An item holds one adjustment, so a new one replaces the old. On a 50.00 item, -5.00
        // followed by -20 percent makes the receipt's sum go from -5.00 to -10.00, not -15.00.
        definirDec("Cupom.AjusteItens", dec("Cupom.AjusteItens") - anterior + ajuste);
        return ok();
    };
    m_tratadores["CancelaItemFiscal"] = [this, recusa](const PedidoFiscNET& p) {
        if (estadoFiscal() != 2)
            return recusa("Cupom fiscal nao aberto para venda");
        const QString k = QStringLiteral("Item.%1").arg(p.param("NumItem").toInt());
        const QString item = outro(k);
        // An item already cancelled is refused like one that does not exist, so its value cannot
        // be taken off twice. A NumItem that is not a number reads as 0, and there is no item 0.
        if (item.isEmpty() || item.endsWith(QStringLiteral(";C")))
            return ErroFiscNET(8021, "ErroCMDItemInexistente", "Item inexistente");
        const D valor = D::deTexto(item.section(QLatin1Char(';'), 1, 1)) + D::deTexto(outro(k + QStringLiteral(".Ajuste")));
        estado().outros.insert(QStringLiteral("FiscNET.") + k, item + QStringLiteral(";C"));
        // Gross and adjustment come off their own sums, so totalCupom() falls by exactly the
        // item's net value. A 50.00 item adjusted by -5.00 takes 50.00 off Bruto, removes the
        // -5.00 from AjusteItens, and adds 45.00 to the day's cancellations.
        definirDec("Cupom.Bruto", dec("Cupom.Bruto") - D::deTexto(item.section(QLatin1Char(';'), 1, 1)));
        definirDec("Cupom.AjusteItens", dec("Cupom.AjusteItens") - D::deTexto(outro(k + QStringLiteral(".Ajuste"))));
        estado().cancelamentos += valor;
        return ok();
    };
    m_tratadores["AcresceSubtotal"] = [this, recusa](const PedidoFiscNET& p) {
        if (estadoFiscal() != 2)
            return recusa("Cupom fiscal nao aberto para venda");
        definirDec("Cupom.AjusteSubtotal", p.param("Cancelar") == "t" ? D() : numero(p.param("ValorAcrescimo")));
        // From here on sales and item changes are refused, as they need state 2.
        definirInteiroOutro("Documento", 4);
        return ok();
    };
    m_tratadores["PagaCupom"] = [this, recusa](const PedidoFiscNET& p) {
        if (estadoFiscal() != 2 && estadoFiscal() != 4)
            return recusa("Cupom fiscal nao aberto");
        bool okV = false;
        const D valor = numero(p.param("Valor"), &okV);
        if (!okV || valor.sinal() <= 0 || !SoDigitos(p.param("CodMeioPagamento")))
            return ErroFiscNET(8020, "ErroCMDParametroInvalido", "Pagamento invalido");
        // A payment closes the item phase too, so a receipt without a subtotal adjustment goes
        // straight from 2 to 4.
        definirInteiroOutro("Documento", 4);
        // Payments add up over several calls, and each is also kept as "code;value" under its own
        // number until the receipt ends.
        definirDec("Cupom.Pago", dec("Cupom.Pago") + valor);
        const int n = inteiroOutro("Cupom.Pagamentos") + 1;
        definirInteiroOutro("Cupom.Pagamentos", n);
        estado().outros.insert(QStringLiteral("FiscNET.Cupom.Pagamento.%1").arg(n),
                               QString::fromLatin1(p.param("CodMeioPagamento")) + QLatin1Char(';') + valor.paraTexto());
        return ok();
    };
    m_tratadores["ImprimeTexto"] = [this](const PedidoFiscNET& p) {
        // Each call replaces the text before it, and line breaks are stored as "|". No state is
        // required, so this serves reports and linked receipts as well as fiscal receipts.
        estado().outros.insert(chave("Cupom.Texto"), QString::fromLatin1(p.param("TextoLivre")).replace(QLatin1Char('\n'), QLatin1Char('|')));
        return ok();
    };
    m_tratadores["IdentificaConsumidor"] = [this](const PedidoFiscNET& p) {
        estado().outros.insert(chave("Cupom.Consumidor"), QString::fromLatin1(p.param("IdConsumidor")));
        return ok();
    };
    m_tratadores["EncerraDocumento"] = [this, recusa, limparCupom](const PedidoFiscNET&) {
        EstadoFiscalEmulado& e = estado();
        const int doc = estadoFiscal();
        // State 64 covers linked receipts and reversals, which take their COO on closing. The type
        // 17 set here is later changed to 12 for linked receipts by the wrapper in
        // instalarDocumentos().
        if (doc == 64) {
            ++e.COO;
            definirInteiroOutro("Documento", 0);
            definirInteiroOutro("TipoUltimoDoc", 17);
            return ok();
        }
        if (doc != 4)
            return recusa("Cupom nao subtotalizado");
        const D total = totalCupom();
        // Paying more than the total is accepted; only a shortfall blocks the closing, and the
        // receipt then stays open for more payments.
        if (dec("Cupom.Pago") < total)
            return ErroFiscNET(8040, "ErroCMDPagamentoIncompleto", "Pagamento insuficiente");
        for (int n = 1; n <= inteiroOutro("Cupom.Itens"); ++n) {
            const QString item = outro(QStringLiteral("Item.%1").arg(n));
            if (item.endsWith(QStringLiteral(";C")))
                continue;
            const D valor = D::deTexto(item.section(QLatin1Char(';'), 1, 1)) +
                            D::deTexto(outro(QStringLiteral("Item.%1.Ajuste").arg(n)));
            // Totalizers receive the item net of its own adjustment, while the gross sale receives
            // it without. A 50.00 item with -5.00, plus -10.00 on the subtotal, adds 45.00 to its
            // totalizer, 50.00 to the gross sale, 15.00 to the discounts and 35.00 to the grand
            // total.
            e.totais[item.section(QLatin1Char(';'), 0, 0)] += valor;
            e.vendaBruta += D::deTexto(item.section(QLatin1Char(';'), 1, 1));
        }
        const D ajustes = dec("Cupom.AjusteItens") + dec("Cupom.AjusteSubtotal");
        // ajustes is negative here, so subtracting it makes the discount total grow.
        if (ajustes.sinal() < 0)
            e.descontos -= ajustes;
        else
            e.acrescimos += ajustes;
        e.grandeTotal += total;
        definirInteiroOutro("UltimoCupom", e.COO);
        definirDec("UltimoTotal", total);
        // A new receipt starts without linked receipts; numbers left over from the previous one
        // would block its cancellation.
        estado().outros.insert(chave("Vinculados"), QString());
        // The text and the consumer are copied before limparCupom(), which deletes the entries
        // they come from.
        estado().outros.insert(chave("UltimoTexto"), outro(QStringLiteral("Cupom.Texto")));
        estado().outros.insert(chave("UltimoConsumidor"), outro(QStringLiteral("Cupom.Consumidor")));
        limparCupom();
        definirInteiroOutro("Documento", 0);
        definirInteiroOutro("CupomAberto", 0);
        definirInteiroOutro("TipoUltimoDoc", 3);
        return ok();
    };
    m_tratadores["CancelaCupom"] = [this, recusa, limparCupom](const PedidoFiscNET&) {
        EstadoFiscalEmulado& e = estado();
        const int doc = estadoFiscal();
        if (doc == 2 || doc == 4) {
            // The open receipt: what it sold leaves the day.
            e.cancelamentos += totalCupom();
            limparCupom();
            definirInteiroOutro("Documento", 0);
            definirInteiroOutro("CupomAberto", 0);
            definirInteiroOutro("TipoUltimoDoc", 7);
            return ok();
        }
        if (doc != 1)
            return recusa("Documento aberto");
        if (inteiroOutro("UltimoCupom") == 0)
            return ErroFiscNET(8087, "ErroCMDCupomInexistente", "Nenhum cupom a cancelar");
        // Linked receipts must be reversed one by one with EstornaCreditoDebito before their
        // receipt can be cancelled.
        if (!vinculados().isEmpty())
            return ErroFiscNET(8086, "ErroCMDCancelamentoNaoPermitido", "Comprovante vinculado emitido apos o cupom");
        const D total = dec("UltimoTotal");
        e.cancelamentos += total;
        // A closed receipt is already in the grand total, so its value is taken back out. The
        // cancellation is a document of its own here and takes the next COO.
        e.grandeTotal -= total;
        ++e.COO;
        // Zero means there is no receipt to act on, so a second cancellation, or a linked receipt
        // for this one, is refused.
        definirInteiroOutro("UltimoCupom", 0);
        definirInteiroOutro("TipoUltimoDoc", 7);
        return ok();
    };
    m_tratadores["EstornaCreditoDebito"] = [this, recusa](const PedidoFiscNET& p) {
        if (estadoFiscal() != 1)
            return recusa("Documento aberto");
        QList<int> v = vinculados();
        const int coo = p.param("COO").toInt();
        if (!v.contains(coo))
            return ErroFiscNET(8088, "ErroCMDCOOInvalido", "COO nao e de comprovante vinculado");
        // Once the last number is gone from the list, CancelaCupom accepts the receipt again.
        v.removeAll(coo);
        QStringList l;
        for (int c : v)
            l << QString::number(c);
        estado().outros.insert(chave("Vinculados"), l.join(QLatin1Char(',')));
        // The reversal stays open until EncerraDocumento. CCDAberto is not set, which is how the
        // closing tells it from a linked receipt.
        definirInteiroOutro("Documento", 64);
        return ok();
    };
}

// --- the tables ----------------------------------------------------------------------------------------

namespace {

// "TotalDiaNaoFiscal[05]" -> 5 for the register "TotalDiaNaoFiscal"; -1 for any other name.
int indiceDe(const QByteArray& nome, const char* registro)
{
    // The bracket is part of the prefix, so a longer register name that merely starts the same way
    // does not match.
    const QByteArray prefixo = QByteArray(registro) + '[';
    if (!nome.startsWith(prefixo) || !nome.endsWith(']'))
        return -1;
    bool okI = false;
    const int i = nome.mid(prefixo.size(), nome.size() - prefixo.size() - 1).toInt(&okI);
    return okI ? i : -1;
}

// The code a "Define*" asks for, or the first free one when it asks none (or -1).
template <typename M>
int codigoLivre(const PedidoFiscNET& p, const char* parametro, const M& tabela, int ultimo)
{
    // A requested code is used as given, even if it is taken, in which case the caller overwrites
    // that entry. A negative code counts as no request: with 0, 1 and 3 taken, the result is 2.
    if (p.tem(parametro) && p.param(parametro).toInt() >= 0)
        return p.param(parametro).toInt();
    // ultimo is included in the search, so 15 allows sixteen automatic codes, 0 to 15.
    for (int c = 0; c <= ultimo; ++c)
        if (!tabela.contains(c))
            return c;
    return -1;
}

QByteArray textoDe(const QString& t)
{
    return t.toLatin1();
}

}  // namespace

void EmuladorFiscNET::instalarTabelas()
{
    const auto naoProgramado = [](int codigo, const char* nome) {
        return ErroFiscNET(codigo, nome, "Codigo nao programado");
    };
    m_tratadores["LeAliquota"] = [this, naoProgramado](const PedidoFiscNET& p) {
        const int c = p.param("CodAliquotaProgramavel").toInt();
        if (!estado().aliquotas.contains(c))
            return naoProgramado(8050, "ErroCMDAliquotaNaoCarregada");
        const EstadoFiscalEmulado::Aliquota& a = estado().aliquotas[c];
        RespostaFiscNET r;
        r.valores << bare("CodAliquotaProgramavel", QByteArray::number(c)) << bare("PercentualAliquota", dinheiro(a.valor))
                  << bare("AliquotaICMS", a.iss ? "f" : "t");
        // The protocol's flag says "is ICMS" while the state keeps "is ISS", so it is inverted
        // here and in DefineAliquota alike.
        return r;
    };
    m_tratadores["LeMeioPagamento"] = [this, naoProgramado](const PedidoFiscNET& p) {
        const int c = p.param("CodMeioPagamentoProgram").toInt();
        // -2, the cash method, is always there
        if (c != -2 && !estado().formasPagamento.contains(c))
            return naoProgramado(8051, "ErroCMDFormaPagamentoIndefinida");
        // A -2 entry present in the table wins; the built-in "Dinheiro" is only the fallback.
        const EstadoFiscalEmulado::FormaPagamento f = estado().formasPagamento.value(c, {QStringLiteral("Dinheiro"), {}, false});
        RespostaFiscNET r;
        r.valores << bare("CodMeioPagamentoProgram", QByteArray::number(c)) << textoV("NomeMeioPagamento", textoDe(f.descricao))
                  << bare("PermiteVinculado", f.vinculado ? "t" : "f");
        return r;
    };
    m_tratadores["LeNaoFiscal"] = [this, naoProgramado](const PedidoFiscNET& p) {
        const int c = p.param("CodNaoFiscal").toInt();
        if (!estado().naoFiscais.contains(c))
            return naoProgramado(8052, "ErroCMDNaoFiscalIndefinido");
        RespostaFiscNET r;
        r.valores << bare("CodNaoFiscal", QByteArray::number(c))
                  << textoV("NomeNaoFiscal", textoDe(estado().naoFiscais[c].descricao));
        return r;
    };
    m_tratadores["LeGerencial"] = [this, naoProgramado](const PedidoFiscNET& p) {
        const int c = p.param("CodGerencial").toInt();
        if (!estado().relatorios.contains(c))
            return naoProgramado(8053, "ErroCMDGerencialNaoDefinido");
        RespostaFiscNET r;
        r.valores << bare("CodGerencial", QByteArray::number(c)) << textoV("NomeGerencial", textoDe(estado().relatorios[c].descricao));
        return r;
    };

    const auto cheia = [] { return ErroFiscNET(8054, "ErroCMDTabelaCheia", "Nao ha codigo livre"); };
    m_tratadores["DefineAliquota"] = [this, cheia](const PedidoFiscNET& p) {
        const int c = codigoLivre(p, "CodAliquotaProgramavel", estado().aliquotas, 15);
        bool okV = false;
        const D valor = numero(p.param("PercentualAliquota"), &okV);
        if (!okV)
            return ErroFiscNET(8020, "ErroCMDParametroInvalido", "Percentual invalido");
        if (c < 0)
            return cheia();
        // Replaces the whole entry; the reply returns the code used, which the host needs when it
        // left the choice to the printer.
        estado().aliquotas[c] = {valor, p.param("AliquotaICMS") == "f"};
        RespostaFiscNET r;
        r.valores << bare("CodAliquotaProgramavel", QByteArray::number(c));
        return r;
    };
    m_tratadores["DefineMeioPagamento"] = [this, cheia](const PedidoFiscNET& p) {
        const int c = codigoLivre(p, "CodMeioPagamentoProgram", estado().formasPagamento, 14);
        if (c < 0)
            return cheia();
        estado().formasPagamento[c] = {QString::fromLatin1(p.param("NomeMeioPagamento")), {}, p.param("PermiteVinculado") == "t"};
        RespostaFiscNET r;
        r.valores << bare("CodMeioPagamentoProgram", QByteArray::number(c));
        return r;
    };
    m_tratadores["DefineNaoFiscal"] = [this, cheia](const PedidoFiscNET& p) {
        const int c = codigoLivre(p, "CodNaoFiscal", estado().naoFiscais, 14);
        if (c < 0)
            return cheia();
        estado().naoFiscais[c] = {QString::fromLatin1(p.param("NomeNaoFiscal")), {}, 0};
        estado().outros.insert(chave("NaoFiscal.Tipo.") + QString::number(c), QString::fromLatin1(p.param("TipoNaoFiscal")));
        RespostaFiscNET r;
        r.valores << bare("CodNaoFiscal", QByteArray::number(c));
        return r;
    };
    m_tratadores["DefineGerencial"] = [this, cheia](const PedidoFiscNET& p) {
        const int c = codigoLivre(p, "CodGerencial", estado().relatorios, 19);
        if (c < 0)
            return cheia();
        estado().relatorios[c] = {QString::fromLatin1(p.param("NomeGerencial")), 0};
        RespostaFiscNET r;
        r.valores << bare("CodGerencial", QByteArray::number(c));
        return r;
    };

    // The indexed day totals start at index 1 on this firmware: index 0 is answered 11017.
    const Tratador moedaComum = m_tratadores["LeMoeda"];
    m_tratadores["LeMoeda"] = [this, moedaComum](const PedidoFiscNET& p) {
        const QByteArray nome = p.param("NomeDadoMonetario");
        const int iPagamento = indiceDe(nome, "TotalDiaMeioPagamento");
        const int iNaoFiscal = indiceDe(nome, "TotalDiaNaoFiscal");
        // A name matches at most one of the two registers and the other gives -1, so the larger
        // value is the index, or -1 when neither matches.
        const int i = qMax(iPagamento, iNaoFiscal);
        // Values defined by the test still win over the live indexed totals, since the common
        // handler looks them up.
        if (m_definidos.count(nome) || (i < 0 && nome != "TotalDiaDinheiro" && !nome.startsWith("TotalDiaValorAliquota[")))
            return moedaComum(p);
        const EstadoFiscalEmulado& e = estado();
        D total;
        if (nome == "TotalDiaDinheiro") {
            total = e.formasPagamento.value(-2).total;
        } else if (i < 0) {
            total = e.totais.value(QStringLiteral("%1").arg(indiceDe(nome, "TotalDiaValorAliquota"), 2, 10, QLatin1Char('0')));
        } else if (i < m_baseTotais) {
            return ErroFiscNET(11017, "ErroCMDIndiceInvalido", "Indice " + QByteArray::number(i) + " inexistente");
        } else if (iPagamento >= 0) {
            // The index is a position in the list of programmed codes, not a code. With a base of
            // 1 and codes 0, 2 and 5, index 2 reads code 2. Cash (-2) is left out because it has
            // its own register, TotalDiaDinheiro, and a position past the end reads as zero.
            QList<int> codigos = e.formasPagamento.keys();
            codigos.removeAll(-2);
            const int k = i - m_baseTotais;
            total = k < codigos.size() ? e.formasPagamento.value(codigos.at(k)).total : D();
        } else {
            const QList<int> codigos = e.naoFiscais.keys();
            const int k = i - m_baseTotais;
            total = k < codigos.size() ? e.naoFiscais.value(codigos.at(k)).total : D();
        }
        RespostaFiscNET r;
        r.valores << bare("ValorMoeda", dinheiro(total));
        return r;
    };
    // Wrapped in the same way as LeMoeda, to add the indexed counters.
    const Tratador inteiroComum = m_tratadores["LeInteiro"];
    m_tratadores["LeInteiro"] = [this, inteiroComum](const PedidoFiscNET& p) {
        const QByteArray nome = p.param("NomeInteiro");
        const int con = indiceDe(nome, "CON");
        const int cer = indiceDe(nome, "CER");
        if (m_definidos.count(nome) || (con < 0 && cer < 0))
            return inteiroComum(p);
        const EstadoFiscalEmulado& e = estado();
        int v = 0;
        // CER is looked up by the report's code itself, whereas CON goes by position among the
        // non-fiscal codes, shifted by the same base as the totals. Both give 0 for an entry that
        // does not exist.
        if (cer >= 0) {
            v = e.relatorios.value(cer).contador;
        } else {
            const QList<int> codigos = e.naoFiscais.keys();
            const int k = con - m_baseTotais;
            v = k >= 0 && k < codigos.size() ? e.naoFiscais.value(codigos.at(k)).contador : 0;
        }
        RespostaFiscNET r;
        r.valores << bare("ValorInteiro", QByteArray::number(v));
        return r;
    };
}

// --- reports, linked receipts, X and Z ------------------------------------------------------------------

void EmuladorFiscNET::instalarDocumentos()
{
    // Evaluated when a command runs, not when it is installed: a report, linked receipt, X or Z
    // can start only with no document open.
    const auto livre = [this] { return estadoFiscal() == 1; };
    const auto ocupada = [] { return ErroFiscNET(8001, "ErroCMDEstadoInvalido", "Documento aberto"); };
    m_tratadores["AbreGerencial"] = [this, livre, ocupada](const PedidoFiscNET& p) {
        if (!livre())
            return ocupada();
        const int c = p.param("CodGerencial").toInt();
        if (!estado().relatorios.contains(c))
            return ErroFiscNET(8053, "ErroCMDGerencialNaoDefinido", "Relatorio nao definido");
        // The report's own counter goes up on opening, while COO and GNF wait for
        // EncerraDocumento.
        ++estado().relatorios[c].contador;
        definirInteiroOutro("Documento", 32);
        estado().outros.insert(chave("Cupom.Texto"), QString());
        return ok();
    };
    m_tratadores["AbreCreditoDebito"] = [this, livre, ocupada](const PedidoFiscNET& p) {
        if (!livre())
            return ocupada();
        // Only the last closed receipt can be linked. After a cancellation UltimoCupom is 0, and
        // the first test keeps a COO of 0 from matching it.
        if (inteiroOutro("UltimoCupom") == 0 || p.param("COO").toInt() != inteiroOutro("UltimoCupom"))
            return ErroFiscNET(8088, "ErroCMDCOOInvalido", "COO nao e do ultimo cupom");
        QString v = outro(QStringLiteral("Vinculados"));
        // The number is recorded ahead of time, as the counter moves only on closing. After
        // receipt 100 the first linked receipt is listed as 101, closing brings COO to 101, and
        // the next is listed as 102.
        v += (v.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(estado().COO + 1);
        estado().outros.insert(chave("Vinculados"), v);
        definirInteiroOutro("Documento", 64);
        definirInteiroOutro("CCDAberto", 1);
        return ok();
    };
    // A report closes here; a linked receipt closes as the receipt's own closing does, then counts
    // as a linked receipt (12) rather than a reversal.
    const Tratador encerraComum = m_tratadores["EncerraDocumento"];
    m_tratadores["EncerraDocumento"] = [this, encerraComum](const PedidoFiscNET& p) {
        if (estadoFiscal() == 32) {
            ++estado().COO;
            ++estado().GNF;
            definirInteiroOutro("Documento", 0);
            definirInteiroOutro("TipoUltimoDoc", 15);
            return ok();
        }
        // Read before the common closing, which sets Documento back to 0 and would make this test
        // false.
        const bool ccd = estadoFiscal() == 64 && inteiroOutro("CCDAberto") == 1;
        const RespostaFiscNET r = encerraComum(p);
        // The type is corrected after a successful close, because the common handler has just
        // written 17.
        if (ccd && r.codigo == 0) {
            definirInteiroOutro("CCDAberto", 0);
            definirInteiroOutro("TipoUltimoDoc", 12);
        }
        return r;
    };
    m_tratadores["EmiteLeituraX"] = [this, livre, ocupada](const PedidoFiscNET&) {
        if (!livre())
            return ocupada();
        ++estado().COO;
        definirInteiroOutro("TipoUltimoDoc", 1);
        return ok();
    };
    m_tratadores["EmiteReducaoZ"] = [this, livre, ocupada](const PedidoFiscNET&) {
        if (!livre())
            return ocupada();
        EstadoFiscalEmulado& e = estado();
        // The grand total already holds every closed receipt: the Z keeps it as it stands.
        const D gt = e.grandeTotal;
        // The day's figures close under the printer's current date. The per-method and non-fiscal
        // totals are zeroed separately below, so their registers start the next day at zero.
        e.reducaoZ(e.agora().date());
        e.grandeTotal = gt;
        for (auto& f : e.formasPagamento)
            f.total = D();
        for (auto& n : e.naoFiscais)
            n.total = D();
        definirInteiroOutro("TipoUltimoDoc", 2);
        return ok();
    };
}

}  // namespace ecfteste
