/*
 * Plays the printer's end of the line: it gathers incoming bytes, runs whole command frames and
 * holds each reply until the driver polls for it. aoReceber() cuts the input into SYN, ENQ and SOH
 * units; atenderQuadro() checks a frame, applies a scripted fault or calls a handler, and leaves
 * the result in m_pendente, which atenderConsulta() hands out block by block. Handlers and
 * registers sit in maps that the constructor fills and a test may overwrite, the last one set for
 * a key winning. The inherited m_mutex guards this shared state and is locked again in nested
 * calls on the same thread, so it has to be recursive.
 */
#include "EmuladorEscECF.h"

#include <chrono>

namespace ecfteste {

namespace {

constexpr char SOH = 1, ENQ = 5, ACK = 6, DC1 = 17, NAK = 21, SYN = 22;
// A frame left half-sent longer than this is forgotten.
constexpr int EsperaQuadroMs = 300;
// Noise is answered once the line has been quiet this long.
constexpr int SilencioRuidoMs = 50;
// The information registers' command.
constexpr int ComandoRegistrador = 26;

// A steady clock, since only differences between two readings matter and a change of the system
// time must not make a frame look old.
qint64 relogioMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString chaveOutros(const QString& nome)
{
    return QStringLiteral("EscECF.") + nome;
}

// Field numbers start at 1, as on the wire: with 20 fields, 1 gives the first, and 0 or 21 gives
// an empty field instead of reading out of range.
QByteArray campo(const QList<QByteArray>& campos, int n)
{
    return n >= 1 && n <= campos.size() ? campos.at(n - 1) : QByteArray();
}

}  // namespace

EmuladorEscECF::EmuladorEscECF(int numeroCOM, const QString& arquivoEstado, const QByteArray& marca)
    : EmuladorECF(numeroCOM, arquivoEstado)
{
    identidade.marca = marca;
    // The order matters: a later installer that uses the same command or register key replaces the
    // earlier handler. iniciar() comes last so that the tables are already filled when it is
    // called.
    instalarBasicos();
    instalarEstado();
    instalarCupom();
    instalarReducaoZ();
    iniciar();
}

EmuladorEscECF::~EmuladorEscECF()
{
    // Called here and not left to the base: once the base destructor runs, this class's maps and
    // buffers are gone and virtual calls no longer reach its overrides.
    parar();
}

QList<QByteArray> EmuladorEscECF::camposIdentificacao() const
{
    std::lock_guard trava(m_mutex);
    const Identidade& i = identidade;
    // The position in this list is the field number a driver asks for, so inserting an entry
    // renumbers those after it. casasPreco, for example, is the 12th and is read as "15|12".
    return {i.marca,
            i.modelo,
            i.tipo,
            i.numSerie,
            i.numECF,
            i.numSerieMFD,
            i.usuario,
            i.cnpj,
            i.ie,
            i.im,
            i.moeda,
            QByteArray::number(i.casasPreco),
            QByteArray::number(i.casasQtd),
            i.versao,
            i.cliche[0],
            i.cliche[1],
            i.cliche[2],
            i.dataSB,
            i.horaSB,
            i.versaoEscECF};
}

void EmuladorEscECF::tamanhoBloco(int bytes)
{
    std::lock_guard trava(m_mutex);
    m_tamanhoBloco = qMax(0, bytes);
}

void EmuladorEscECF::tratarComando(int cmd, Tratador tratador, int ext)
{
    std::lock_guard trava(m_mutex);
    // Extensions of 255 get keys past the one-byte command numbers: extension 3 is stored under
    // 255 * 256 + 3 = 65283. With ext -1 the key is plain 255, which achar() uses when the
    // extension has no handler of its own. For other commands ext is ignored.
    m_tratadores[cmd == 255 && ext >= 0 ? 255 * 256 + ext : cmd] = std::move(tratador);
}

void EmuladorEscECF::tratarRegistrador(const QString& nome, Registrador registrador)
{
    std::lock_guard trava(m_mutex);
    m_registradores[nome] = std::move(registrador);
}

void EmuladorEscECF::definirRegistrador(const QString& nome, const QList<QByteArray>& campos)
{
    // The fields are copied into the handler, so the caller's list may change or go away. Setting
    // "15|3" this way overrides that text alone; "15|4" still reaches the handler of "15".
    tratarRegistrador(nome, [campos](const QString&, EstadoFiscalEmulado&) { return std::optional(campos); });
}

void EmuladorEscECF::falharComando(int cmd, const FalhaEscECF& falha, int ocorrencia, int quadros)
{
    std::lock_guard trava(m_mutex);
    // The occurrence becomes a number of frames to let pass: 1 skips none, 3 skips two. At least
    // one frame is kept because falhaPara() lowers the count before comparing it with zero.
    m_roteiro.push_back({cmd, falha, qMax(0, ocorrencia - 1), qMax(1, quadros)});
}

QList<QByteArray> EmuladorEscECF::quadros() const
{
    std::lock_guard trava(m_mutex);
    return m_quadros;
}

QList<PedidoEscECF> EmuladorEscECF::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

QList<int> EmuladorEscECF::numerosComandos() const
{
    std::lock_guard trava(m_mutex);
    QList<int> r;
    for (const PedidoEscECF& p : m_comandos)
        r << p.cmd;
    return r;
}

QList<int> EmuladorEscECF::consultas() const
{
    std::lock_guard trava(m_mutex);
    return m_consultas;
}

int EmuladorEscECF::sincronismos() const
{
    std::lock_guard trava(m_mutex);
    return m_sincronismos;
}

void EmuladorEscECF::limparQuadros()
{
    // Only the records are emptied. The waiting reply, the scripted faults and the sequence stay,
    // so a test can clear in the middle of a conversation.
    std::lock_guard trava(m_mutex);
    m_quadros.clear();
    m_comandos.clear();
    m_consultas.clear();
    m_sincronismos = 0;
}

// --- the printer's own state ----------------------------------------------------------------------

QString EmuladorEscECF::outro(const QString& nome) const
{
    std::lock_guard trava(m_mutex);
    return const_cast<EmuladorEscECF*>(this)->estado().outros.value(chaveOutros(nome));
}

void EmuladorEscECF::definirOutro(const QString& nome, const QString& valor)
{
    std::lock_guard trava(m_mutex);
    // An empty value removes the line, and outro() then reads it back as empty.
    // definirPagamento(false) relies on this to end the payment phase.
    if (valor.isEmpty())
        estado().outros.remove(chaveOutros(nome));
    else
        estado().outros.insert(chaveOutros(nome), valor);
}

quint8 EmuladorEscECF::sequencia() const
{
    // With no "SEQ" line yet the text is empty and converts to 0, so a new state answers SYN with
    // sequence 0.
    return quint8(outro(QStringLiteral("SEQ")).toInt());
}

void EmuladorEscECF::definirSequencia(quint8 seq)
{
    definirOutro(QStringLiteral("SEQ"), QString::number(seq));
}

void EmuladorEscECF::definirPagamento(bool emPagamento)
{
    definirOutro(QStringLiteral("Pagamento"), emPagamento ? QStringLiteral("1") : QString());
}

int EmuladorEscECF::estadoDocumento() const
{
    std::lock_guard trava(m_mutex);
    switch (const_cast<EmuladorEscECF*>(this)->estado().estado) {
    // A sale counts as payment as soon as the "Pagamento" mark is set, even though the fiscal
    // state still says estVenda. outro() locks the mutex a second time here.
    case estVenda: return outro(QStringLiteral("Pagamento")) == QLatin1String("1") ? 11 : 10;
    case estPagamento: return 11;
    case estNaoFiscal: return 20;
    case estRelatorio: return 30;
    default: return 0;
    }
}

quint8 EmuladorEscECF::flagsFabricante() const
{
    std::lock_guard trava(m_mutex);
    if (!isDaruma())
        return 0;
    const EstadoFiscalEmulado& e = const_cast<EmuladorEscECF*>(this)->estado();
    // A blocked printer is tested first, so bits 4 and 5 are not reported together.
    if (e.estado == estBloqueada)
        return 0x10;
    if (e.estado == estRequerZ || e.zPendente(e.agora().date()))
        return 0x20;
    return 0;
}

// --- the fields of the wire -----------------------------------------------------------------------

QByteArray EmuladorEscECF::dinheiro(const plat::Decimal& v)
{
    // The mantissa is taken as hundredths, which relies on arredondado(2) leaving two decimals:
    // 12.34 becomes "1234".
    return QByteArray::number(static_cast<qint64>(v.arredondado(2).mantissa()));
}

quint8 EmuladorEscECF::soma(const QByteArray& bytes)
{
    unsigned s = 0;
    for (const char c : bytes)
        s += static_cast<unsigned char>(c);
    // Only the low byte counts: 200 + 100 = 300 gives 44. Wrapping of the unsigned total would not
    // change it, as its range is a multiple of 256.
    return quint8(s & 0xFF);
}

QByteArray EmuladorEscECF::quadroResposta(quint8 seq, quint8 cmd, quint8 ext, quint8 cat, const QByteArray& ret,
                                          const QByteArray& brs)
{
    QByteArray q;
    q.append(char(seq)).append(char(cmd)).append(char(ext)).append(char(cat));
    // RET is cut or padded with zeros to four bytes, so that TBR and BRS start at fixed places
    // whatever the caller passes.
    q.append(ret.left(4).leftJustified(4, '\0'));
    // The low byte goes first: a BRS of 300 bytes is sent as 44, 1. Two bytes can express at most
    // 65535.
    q.append(char(brs.size() & 0xFF)).append(char((brs.size() >> 8) & 0xFF));
    q.append(brs);
    // The sum is taken before SOH is put in front, which keeps SOH out of it.
    q.append(char(soma(q)));
    return SOH + q;
}

QByteArray EmuladorEscECF::statusCurto(char primeiro, quint8 cat, quint8 motivo, quint8 fabricante)
{
    QByteArray r;
    r.append(primeiro).append(char(cat)).append(char(motivo)).append('\0').append('\0').append(char(fabricante));
    return r;
}

// --- the line -------------------------------------------------------------------------------------

void EmuladorEscECF::aoReceber(const QByteArray& bytes)
{
    // Held for the whole pass. atenderQuadro(), atenderConsulta(), falhaPara(), achar() and
    // registrador() take no lock themselves and count on this one.
    std::lock_guard trava(m_mutex);
    const qint64 agora = relogioMs();
    // What a sender gave up on long ago is no part of what comes now.
    if (!m_entrada.isEmpty() && agora - m_ultimoByte > EsperaQuadroMs)
        m_entrada.clear();
    m_ultimoByte = agora;
    m_entrada += bytes;
    while (!m_entrada.isEmpty()) {
        const char c = m_entrada.at(0);
        if (c == SYN) {
            m_entrada.remove(0, 1);
            ++m_sincronismos;
            responder(QByteArray(1, SYN) + char(sequencia()));
        } else if (c == ENQ) {
            // The SPR byte may arrive in a later call. The ENQ stays in m_entrada and is looked at
            // again then.
            if (m_entrada.size() < 2)
                return;
            const quint8 spr = quint8(m_entrada.at(1));
            m_entrada.remove(0, 2);
            atenderConsulta(spr);
        } else if (c == SOH) {
            // Noise before a frame is skipped: the frame is what the sender meant.
            m_ruido = false;
            // Six bytes are needed before TBC can be read. A shorter start waits in m_entrada for
            // the next bytes.
            if (m_entrada.size() < 6)
                return;
            // Low byte first: 4 and 1 give 4 + 256 = 260. The casts keep bytes above 127 from
            // turning negative.
            const int tbc = quint8(m_entrada.at(4)) | (quint8(m_entrada.at(5)) << 8);
            if (m_entrada.size() < 7 + tbc)
                return;
            // Six bytes of header, the BRC and one byte of CHK: with a TBC of 5 the frame takes 12
            // bytes, and what follows belongs to the next unit.
            const QByteArray quadro = m_entrada.left(7 + tbc);
            m_entrada.remove(0, 7 + tbc);
            atenderQuadro(quadro);
        } else {
            m_entrada.remove(0, 1);
            // Noise is only noted here. The answer is left to aoOcioso(), so a burst of stray
            // bytes gets one NAK and not one per byte.
            m_ruido = true;
        }
    }
}

void EmuladorEscECF::aoOcioso()
{
    std::lock_guard trava(m_mutex);
    const qint64 quieto = relogioMs() - m_ultimoByte;
    if (!m_entrada.isEmpty() && quieto > EsperaQuadroMs)
        m_entrada.clear();
    // A non-empty buffer holds the answer back: after noise, a lone ENQ waiting for its SPR delays
    // the NAK until the ENQ itself is dropped by the longer wait above.
    if (m_ruido && m_entrada.isEmpty() && quieto > SilencioRuidoMs) {
        // A byte that begins nothing the printer knows: a bad control character.
        m_ruido = false;
        responder(statusCurto(NAK, 15, 1));
    }
}

void EmuladorEscECF::atenderQuadro(const QByteArray& quadro)
{
    m_quadros << quadro;
    // The sum covers what lies between SOH and CHK, hence two bytes fewer than the frame. The
    // frame is recorded before this check, so quadros() shows bad ones too.
    if (soma(quadro.mid(1, quadro.size() - 2)) != quint8(quadro.back())) {
        responder(statusCurto(NAK, 15, 2));
        return;
    }
    PedidoEscECF pedido;
    pedido.seq = quint8(quadro.at(1));
    pedido.cmd = quint8(quadro.at(2));
    pedido.ext = quint8(quadro.at(3));
    // Without the six header bytes and CHK: a 12-byte frame has 5 bytes of BRC.
    pedido.brc = quadro.mid(6, quadro.size() - 7);
    // Splitting an empty text would give one empty parameter; this keeps params empty. A BRC of
    // "15|0|" becomes "15" and "0".
    if (!pedido.brc.isEmpty()) {
        pedido.params = pedido.texto().split('|');
    }
    // The same sequence again: the sender missed the reply; it gets it again, nothing run twice.
    if (m_pendente && m_pendente->seq == pedido.seq && m_pendente->cmd == pedido.cmd) {
        // The waiting reply is left as it is, with its remaining silent or busy polls, and the
        // fault script is not consulted. enviar() rather than responder() keeps the base's reply
        // faults off the ACK.
        enviar(QByteArray(1, ACK));
        return;
    }
    // Asked once per new frame, because each call uses up counts in the script. Frames with a bad
    // sum or sent again have already returned and do not count.
    const std::optional<FalhaEscECF> falha = falhaPara(pedido.cmd);
    using T = FalhaEscECF::Tipo;
    if (falha && falha->tipo == T::OcupadoAntesACK) {
        // This fault and the NAK below return before the sequence and m_pendente change, so the
        // same frame sent again is taken as new and can run.
        responder(statusCurto(DC1, 0, 0));
        return;
    }
    if (falha && falha->tipo == T::NAK) {
        responder(statusCurto(NAK, falha->cat, falha->motivo));
        return;
    }
    Pendente p;
    p.seq = pedido.seq;
    p.cmd = pedido.cmd;
    p.ext = pedido.ext;
    // Moved before the handler is called, and also for commands that end in a refusal: the driver
    // must go on from this number either way.
    definirSequencia(pedido.seq);
    if (falha && falha->tipo == T::Erro) {
        // The handler is not called and the command is not listed in comandos(), yet the frame is
        // acknowledged and the refusal waits for a poll like any other reply.
        p.resposta = RecusaEscECF(falha->cat, falha->motivo);
        p.resposta.spr = falha->spr;
        p.resposta.fabricante = falha->fabricante;
    } else if (const Tratador* t = achar(pedido)) {
        m_comandos << pedido;
        p.resposta = (*t)(pedido, estado());
    } else {
        p.resposta = RecusaEscECF(1, 1);
    }
    // Saved after refusals as well, since the sequence in the state has changed.
    gravarEstado();
    // The handler's own busy answers and the scripted ones add up: 2 and 3 give five DC1 before
    // the reply.
    p.ocupado = p.resposta.ocupado + (falha && falha->tipo == T::Ocupado ? falha->vezes : 0);
    p.silencio = falha && falha->tipo == T::SilencioAposACK ? falha->vezes : 0;
    p.seqErrada = falha && falha->tipo == T::SeqErrada;
    // The fields in blocks of whole fields, none over the block size (a longer field alone).
    QByteArray atual;
    // A refusal carries no fields, even if the handler filled some in.
    if (p.resposta.cat == 0) {
        for (const QByteArray& c : p.resposta.campos) {
            const QByteArray f = c + '|';
            // With a limit of 10, the fields "abcd", "efgh" and "ij" take 5, 5 and 3 bytes with
            // their "|": the first two fill one block exactly and the third opens another.
            if (m_tamanhoBloco > 0 && !atual.isEmpty() && atual.size() + f.size() > m_tamanhoBloco) {
                p.blocos << atual;
                atual.clear();
            }
            atual += f;
        }
    }
    // Added even when empty, so there is at least one block and bloco() has something to send for
    // a reply without fields.
    p.blocos << atual;
    m_pendente = p;
    enviar(QByteArray(1, ACK));
}

void EmuladorEscECF::atenderConsulta(quint8 spr)
{
    m_consultas << spr;
    // No command has been accepted since the start. Later m_pendente is kept after being read, so
    // the same block can be polled again.
    if (!m_pendente) {
        responder(statusCurto(NAK, 15, 1));
        return;
    }
    Pendente& p = *m_pendente;
    // Silent polls are used up before busy ones, and neither kind touches the wrong-sequence mark
    // below.
    if (p.silencio > 0) {
        --p.silencio;
        return;
    }
    if (p.ocupado > 0) {
        --p.ocupado;
        responder(statusCurto(DC1, 0, 0, flagsFabricante()));
        return;
    }
    // A block number past the end gets the last block: SPR 7 on a reply of three blocks gives
    // block 2.
    const int n = qMin<int>(spr, int(p.blocos.size()) - 1);
    const bool errada = p.seqErrada;
    // Cleared in the waiting reply itself, so only one poll sees the wrong sequence and the next
    // gets the right one.
    p.seqErrada = false;
    responder(bloco(p, n, errada));
}

QByteArray EmuladorEscECF::bloco(const Pendente& p, int n, bool seqErrada) const
{
    const RespostaEscECF& r = p.resposta;
    const bool ultimo = n == p.blocos.size() - 1;
    QByteArray ret;
    // One byte with two uses: the reason when refused, otherwise 1 on the last block and 0 on
    // those before it.
    ret.append(char(r.cat ? r.motivo : (ultimo ? 1 : 0)));
    // The maker's flags are read at each poll, not when the command ran, and the reply's own bits
    // are added to them.
    ret.append(char(r.fisco)).append(char(r.spr)).append(char(flagsFabricante() | r.fabricante));
    // The wrong sequence is the next one, wrapping in a byte: 255 becomes 0.
    return quadroResposta(seqErrada ? quint8(p.seq + 1) : p.seq, p.cmd, p.ext, r.cat, ret, p.blocos.at(n));
}

// Every scripted fault counts the frames of its own command; the first one due applies.
std::optional<FalhaEscECF> EmuladorEscECF::falhaPara(int cmd)
{
    std::optional<FalhaEscECF> f;
    for (auto it = m_roteiro.begin(); it != m_roteiro.end();) {
        if (it->cmd >= 0 && it->cmd != cmd) {
            ++it;
        } else if (it->pular > 0) {
            // Entries still waiting count this frame even when another fault applies to it. Faults
            // set for occurrences 1 and 2 therefore hit the first and second frames.
            --it->pular;
            ++it;
        } else if (!f) {
            f = it->falha;
            // Used up, the entry is erased and the loop goes on from the iterator erase() returns,
            // as the old one is no longer valid.
            it = --it->vezes == 0 ? m_roteiro.erase(it) : it + 1;
        } else {
            // Another fault already due keeps its count and applies to a later matching frame.
            ++it;
        }
    }
    return f;
}

const EmuladorEscECF::Tratador* EmuladorEscECF::achar(const PedidoEscECF& pedido) const
{
    // For 255 the handler of the exact extension is preferred, then the general one under 255. The
    // pointer returned refers into the map and is null when nothing matches.
    auto it = pedido.cmd == 255 ? m_tratadores.find(255 * 256 + pedido.ext) : m_tratadores.end();
    if (it == m_tratadores.end())
        it = m_tratadores.find(pedido.cmd);
    return it == m_tratadores.end() ? nullptr : &it->second;
}

// --- the information registers --------------------------------------------------------------------

RespostaEscECF EmuladorEscECF::registrador(const PedidoEscECF& pedido)
{
    const QString nome = QString::fromLatin1(pedido.texto());
    const qsizetype barra = nome.indexOf(QLatin1Char('|'));
    const QString numero = barra < 0 ? nome : nome.left(barra);
    // "15|3" gives number "15" and index "3"; "130" alone gives index "0".
    const QString indice = barra < 0 ? QStringLiteral("0") : nome.mid(barra + 1);
    // The whole text first, then the number with its index ("130|0" reaches "130" with index 0).
    for (const QString& chave : {nome, numero}) {
        const auto it = m_registradores.find(chave);
        if (it == m_registradores.end())
            continue;
        // A handler that gives no fields lets the search go on to the plain number. For a name
        // without "|" both keys are the same, so such a handler is called twice before the
        // refusal.
        if (const auto campos = it->second(indice, estado())) {
            RespostaEscECF r;
            r.campos = *campos;
            return r;
        }
    }
    return RecusaEscECF(2, 1);
}

void EmuladorEscECF::instalarBasicos()
{
    tratarComando(ComandoRegistrador, [this](const PedidoEscECF& p, EstadoFiscalEmulado&) { return registrador(p); });

    using Campos = std::optional<QList<QByteArray>>;
    // The identification: field n of "15|0" is register "15|n".
    tratarRegistrador(QStringLiteral("15"), [this](const QString& indice, EstadoFiscalEmulado&) -> Campos {
        // Built anew at each reading, so changes a test makes to identidade after construction
        // show up.
        const QList<QByteArray> campos = camposIdentificacao();
        if (indice == QLatin1String("0"))
            return campos;
        bool ok = false;
        const int n = indice.toInt(&ok);
        if (!ok || n < 1 || n > campos.size())
            return std::nullopt;
        return QList<QByteArray>{campo(campos, n)};
    });
    tratarRegistrador(QStringLiteral("16"), [this](const QString& indice, EstadoFiscalEmulado&) -> Campos {
        if (indice == QLatin1String("5"))
            return QList<QByteArray>{QByteArray::number(estadoDocumento())};
        return std::nullopt;
    });

    // Each maker's own registers, answered only by its printers.
    auto daMarca = [this](bool (EmuladorEscECF::*marca)() const, std::function<QList<QByteArray>()> campos) {
        return [this, marca, campos](const QString&, EstadoFiscalEmulado&) -> Campos {
            // The maker is checked at each reading, not at installation, so changing
            // identidade.marca also changes which registers answer.
            if (!(this->*marca)())
                return std::nullopt;
            return campos();
        };
    };
    const auto bematechLoja = daMarca(&EmuladorEscECF::isBematech, [this] {
        return QList<QByteArray>{"5", identidade.numLoja, identidade.operador};
    });
    // Registers are matched as text, so "99|5" and "99|05" are different keys and both need the
    // handler.
    tratarRegistrador(QStringLiteral("99|5"), bematechLoja);
    tratarRegistrador(QStringLiteral("99|05"), bematechLoja);
    // Bit 3: the printer blocked.
    tratarRegistrador(QStringLiteral("99|10"), daMarca(&EmuladorEscECF::isBematech, [this] {
                          return QList<QByteArray>{estado().estado == estBloqueada ? "8" : "0"};
                      }));
    tratarRegistrador(QStringLiteral("99|15"), daMarca(&EmuladorEscECF::isEpson, [this] {
                          // Nine empty fields put the store number in field 10.
                          QList<QByteArray> c(9, QByteArray());
                          c << identidade.numLoja;
                          return c;
                      }));
    tratarRegistrador(QStringLiteral("99|17"),
                      daMarca(&EmuladorEscECF::isEpson, [this] { return QList<QByteArray>{identidade.operador}; }));
    // Field 12: a Z reduction required.
    tratarRegistrador(QStringLiteral("99|21"), daMarca(&EmuladorEscECF::isEpson, [this] {
                          const EstadoFiscalEmulado& e = estado();
                          // Eleven fillers, so that the flag lands in field 12.
                          QList<QByteArray> c(11, QByteArray("0"));
                          c << (e.estado == estRequerZ || e.zPendente(e.agora().date()) ? "S" : "N");
                          return c;
                      }));
    tratarRegistrador(QStringLiteral("99|09"), daMarca(&EmuladorEscECF::isEpson, [this] {
                          const QString t = outro(QStringLiteral("UltimoDocumento"));
                          // Until a document has been noted in the state the answer is "0", not an
                          // empty field.
                          return QList<QByteArray>{t.isEmpty() ? "0" : t.toLatin1()};
                      }));
    tratarRegistrador(QStringLiteral("99|03"), daMarca(&EmuladorEscECF::isEpson, [this] {
                          const QString t = outro(QStringLiteral("UltimoItem"));
                          return QList<QByteArray>{t.isEmpty() ? "0" : t.toLatin1()};
                      }));
    tratarRegistrador(QStringLiteral("200|129"),
                      daMarca(&EmuladorEscECF::isDaruma, [this] { return QList<QByteArray>{identidade.numLoja}; }));
    // Registered by number alone, and the index is not looked at: "130" and "130|0" give the same
    // operator.
    tratarRegistrador(QStringLiteral("130"),
                      daMarca(&EmuladorEscECF::isDaruma, [this] { return QList<QByteArray>{identidade.operador}; }));
}

}  // namespace ecfteste
