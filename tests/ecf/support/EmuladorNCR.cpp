/*
 * Plays the printer's end of a serial link and keeps its fiscal state. Incoming bytes are cut into
 * packets and single control bytes; a good packet is acknowledged, carried out against the fiscal
 * state and the open document, and its reply is kept until an ENQ fetches it, while a SYN asks for
 * the last sequence taken. Scripted faults and raw replies can step in at each of these points.
 * Commands that change something put the open document among the state's free entries and save the
 * state, from which the constructor restores it. The link handlers run under the mutex that the
 * public logs and fault setters also take.
 */
#include "EmuladorNCR.h"

#include <QDateTime>

#include <iterator>
#include <map>

namespace ecfteste {

namespace {

// SOH opens packets and data replies, CAN opens a refusal, ENQ asks for the kept reply, SYN for
// the last sequence, and DC1 answers that the printer is busy.
constexpr char SOH = '\x01';
constexpr char ENQ = '\x05';
constexpr char ACK = '\x06';
constexpr char DC1 = '\x11';
constexpr char NAK = '\x15';
constexpr char SYN = '\x16';
constexpr char CAN = '\x18';

// The widths of each reply's fields, by command code; a code not here answers no data.
const std::map<int, std::vector<int>>& larguras()
{
    // The field order here must match the order of the values given to ok() in executar. For
    // example 65 has widths 1 and 6, so its reply carries seven data bytes: the day's state and
    // its date.
    static const std::map<int, std::vector<int>> t{
        {1, {20, 1, 20, 7, 20, 19, 6, 6, 1}},
        {3, {3, 20, 20, 20, 18, 6, 6, 1}},
        {7, {3}},
        {12, {6, 6, 1}},
        {15, {4}},
        {60, {1, 6, 6, 6, 1, 4, 6, 3, 18, 6}},
        {63, {1}},
        {64, {2, 2, 4, 1, 1}},
        {65, {1, 6}},
        {66, {1, 1, 1}},
        {67, {1}},
        {68, {1}},
        {69, {18}},
        {70, {18}},
        {71, {18}},
        {72, {18, 18}},
        {74, {18, 4, 4, 4, 4}},
        {76, {6, 18}},
        {160, {2}},
        {161, {4, 6, 6, 1}},
        {162, {15, 6, 6, 1}},
        {163, {2}},
        {165, {2}},
        {166, {1, 15, 6, 6, 1}},
        {167, {2}},
        {169, {2}},
        {187, {3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 2, 4}},
        {189, {2, 2, 2, 6, 6, 1}},
        {220, {6}},
        {221, {6}},
        {224, {4, 4, 4}},
        {225, {2, 2, 1, 2, 18}},
        {226, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    return t;
}

// Commands that only read: the state file is not written after them.
bool soLeitura(quint8 c)
{
    // tratarPacote skips both saving steps for these. A command that starts to change the state
    // must leave this list, or its change stays in memory only. 164 and 168 belong here because
    // the iterators they rewind are not saved.
    switch (c) {
    case 1: case 3: case 7: case 12: case 15: case 60: case 63: case 64: case 65: case 66: case 67: case 68:
    case 69: case 70: case 71: case 72: case 74: case 76: case 160: case 161: case 162: case 163: case 164:
    case 165: case 166: case 167: case 168: case 169: case 187: case 216: case 189: case 220: case 221: case 224: case 225:
        return true;
    default:
        return false;
    }
}

// Commands that print: refused without paper.
bool imprime(quint8 c)
{
    // Checked in executar before any rule of the command itself, so a refusal for paper takes no
    // COO and changes no total. 20 is absent, so an open document can still be closed without
    // paper.
    switch (c) {
    case 17: case 18: case 19: case 21: case 22: case 23: case 24: case 25: case 26: case 28: case 30: case 31:
    case 33: case 35: case 36: case 37: case 38: case 40: case 42: case 201: case 204: case 205: case 207: case 210:
    case 211: case 232: case 233:
        return true;
    default:
        return false;
    }
}

// Adds the bytes from `de` up to but not including `ate`, modulo 256. Callers start at 1, which
// leaves SOH out: sequence 05, command 41 and length 00 (hex) give 46.
quint8 soma(const QByteArray& b, qsizetype de, qsizetype ate)
{
    unsigned s = 0;
    for (qsizetype i = de; i < ate; ++i)
        s += quint8(b.at(i));
    return quint8(s & 0xFF);
}

// The amount without a decimal mark, 12.34 as "1234"; dados adds the leading zeros. Rates go
// through it too, so 18.00 becomes "1800".
QByteArray centavos(const plat::Decimal& v)
{
    return QByteArray::number((v * plat::Decimal(100)).arredondado(0).parteInteira());
}

QByteArray numero(int n)
{
    return QByteArray::number(n);
}

// An absent date still fills its six digits, as zeros, so the fields after it keep their places.
QByteArray dia(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("ddMMyy")).toLatin1() : QByteArray("000000");
}

// Callers must look at `ok`: they refuse the command when it is false instead of using the number.
plat::Decimal valor(const QByteArray& t, bool* ok = nullptr)
{
    return plat::Decimal::deTextoBrasil(QString::fromLatin1(t), ok);
}

// The two-digit key under which a rate's total is kept: position 3 is "03". Vouchers use the same
// form after "NF", and cancelling reads the number back from it.
QString posicao(int i)
{
    return QString::number(i).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

EmuladorNCR::EmuladorNCR(int numeroCOM, const QString& arquivoEstado) : EmuladorECF(numeroCOM, arquivoEstado)
{
    EstadoFiscalEmulado& e = estado();
    // A printer that never closed a day has its first one open.
    if (!e.diaMovimento.isValid() && !e.diaUltimaZ.isValid())
        e.diaMovimento = e.agora().date();
    // Restored before iniciar, so the first packet already meets the saved sequence and open
    // document.
    carregarDocumento();
    iniciar();
}

EmuladorNCR::~EmuladorNCR()
{
    // Stopped here and not left to the base class: once this destructor ends, the members and
    // overrides that handle incoming bytes are gone.
    parar();
}

// Packets as they arrived, including those answered busy, those with a wrong sum and repeats. The
// copy is made under the lock.
QList<QByteArray> EmuladorNCR::pacotes() const
{
    std::lock_guard t(m_mutex);
    return m_pacotes;
}

// Command codes that reached executar. Repeats, wrong sums and scripted replacements are absent,
// but commands that executar itself refused are present.
QList<quint8> EmuladorNCR::executados() const
{
    std::lock_guard t(m_mutex);
    return m_executados;
}

// Counts ENQs as received, whatever was answered, so polls met with DC1 are included.
int EmuladorNCR::enqs() const
{
    std::lock_guard t(m_mutex);
    return m_enqs;
}

int EmuladorNCR::syns() const
{
    std::lock_guard t(m_mutex);
    return m_syns;
}

// Clears only the logs. The last packet and sequence stay, so a repeat of that packet is still
// recognised.
void EmuladorNCR::limparPacotes()
{
    std::lock_guard t(m_mutex);
    m_pacotes.clear();
    m_executados.clear();
    m_enqs = m_syns = 0;
}

// The count is shared by packets, ENQs and SYNs: with 3, the next three of them in whatever mix
// get DC1. A negative number does not run down and lasts until limparFalhas or another call; 0
// turns it off.
void EmuladorNCR::tempestadeDC1(int respostas)
{
    std::lock_guard t(m_mutex);
    m_tempestade = respostas;
}

// `ocorrencia` counts from 1 and is stored from 0. Command 0 matches any command. The `false` ties
// the fault to the arrival of the packet; falharConsulta ties it to the ENQ that follows.
void EmuladorNCR::falharPacote(quint8 comando, const FalhaNCR& falha, int ocorrencia, int vezes)
{
    std::lock_guard t(m_mutex);
    m_roteiro.push_back({comando, false, falha, ocorrencia - 1, vezes});
}

void EmuladorNCR::falharConsulta(quint8 comando, const FalhaNCR& falha, int ocorrencia, int vezes)
{
    std::lock_guard t(m_mutex);
    m_roteiro.push_back({comando, true, falha, ocorrencia - 1, vezes});
}

// Served once, at the next ENQ, ahead of busy answers and faults. The real reply is not lost: the
// ENQ after that one can still fetch it.
void EmuladorNCR::respostaBruta(const QByteArray& bytes)
{
    std::lock_guard t(m_mutex);
    m_bruta = bytes;
}

void EmuladorNCR::respostaSYN(const QByteArray& bytes)
{
    std::lock_guard t(m_mutex);
    m_brutaSYN = bytes;
}

// Also drops the script waiting for the next ENQ, but not the reply already kept in m_resposta.
void EmuladorNCR::limparFalhas()
{
    std::lock_guard t(m_mutex);
    m_roteiro.clear();
    m_tempestade = 0;
    m_roteiroPendente.reset();
    m_bruta.clear();
    m_brutaSYN.clear();
}

// The `consulta` flag keeps packet faults and ENQ faults apart within the one list, so a fault
// meant for the reply is not spent on the packet.
std::optional<FalhaNCR> EmuladorNCR::falhaPara(quint8 comando, bool consulta)
{
    return ProximaFalhaRoteiro(m_roteiro, [&](const Roteiro& r) {
        return r.consulta == consulta && (r.comando == 0 || r.comando == comando);
    });
}

// On true the DC1 has already been sent, so the caller must return without answering again.
bool EmuladorNCR::consumirOcupado()
{
    if (m_tempestade == 0)
        return false;
    if (m_tempestade > 0)
        --m_tempestade;
    controle(DC1);
    return true;
}

void EmuladorNCR::controle(char byte)
{
    enviar(QByteArray(1, byte));
}

// --- the link ----------------------------------------------------------------------------------------

void EmuladorNCR::aoReceber(const QByteArray& bytes)
{
    // Held while the bytes are handled, so the handlers called from here do not lock. The
    // aoComando hook runs inside it too.
    std::lock_guard t(m_mutex);
    m_pendente += bytes;
    m_ultimoByteMs = QDateTime::currentMSecsSinceEpoch();
    while (!m_pendente.isEmpty()) {
        const char c = m_pendente.at(0);
        // Control bytes count only at the head of the buffer. Inside a packet they are passed over
        // by its length, so a data byte equal to SYN or ENQ is not taken for a request.
        if (c == SYN) {
            m_pendente.remove(0, 1);
            tratarSYN();
        } else if (c == ENQ) {
            m_pendente.remove(0, 1);
            tratarENQ();
        } else if (c == SOH) {
            // The length sits at index 3, so four bytes must be in before it can be read. A whole
            // packet is n + 5 bytes: SOH, sequence, command, length, n of data and the sum. With n
            // = 2 that is 7; until then the bytes wait for the next call.
            if (m_pendente.size() < 4)
                return;
            const int n = quint8(m_pendente.at(3));
            if (m_pendente.size() < n + 5)
                return;
            const QByteArray pacote = m_pendente.left(n + 5);
            m_pendente.remove(0, n + 5);
            tratarPacote(pacote);
        } else {
            // A byte that opens nothing is dropped one at a time, until the head is again a byte
            // known here.
            m_pendente.remove(0, 1);
        }
    }
}

void EmuladorNCR::aoOcioso()
{
    std::lock_guard t(m_mutex);
    // An unfinished packet is given up after more than 300 ms without a byte. Otherwise the next
    // packet would be read as the missing end of this one.
    if (!m_pendente.isEmpty() && QDateTime::currentMSecsSinceEpoch() - m_ultimoByteMs > 300)
        m_pendente.clear();
}

void EmuladorNCR::tratarSYN()
{
    ++m_syns;
    if (!m_brutaSYN.isEmpty()) {
        enviar(m_brutaSYN);
        m_brutaSYN.clear();
        return;
    }
    if (consumirOcupado())
        return;
    // The sequence of the last packet taken. One answered NAK or DC1 does not move it, so the
    // other side can tell whether its packet got through.
    enviar(QByteArray(1, SYN) + char(m_seq));
}

void EmuladorNCR::tratarPacote(const QByteArray& pacote)
{
    m_pacotes << pacote;
    // Before the sum and before m_ultimoPacote is set: a packet answered busy is not taken, and
    // sending it again carries it out.
    if (consumirOcupado())
        return;
    const int n = quint8(pacote.at(3));
    // The sum covers sequence, command, length and data, indexes 1 to 3 + n, and is itself at 4 +
    // n.
    if (soma(pacote, 1, 4 + n) != quint8(pacote.at(4 + n))) {
        controle(NAK);
        return;
    }
    // The same packet byte for byte, sequence included, is a resend: it is acknowledged but not
    // carried out again, else one item would be sold twice. The earlier reply still waits for the
    // ENQ. Two equal commands in a row therefore need different sequences.
    if (pacote == m_ultimoPacote) {
        controle(ACK);
        return;
    }
    const quint8 seq = quint8(pacote.at(1));
    const quint8 cmd = quint8(pacote.at(2));
    // Asked after the repeat check, so a resend uses up no fault. The cases that return with no
    // answer, NAK, DC1 or a byte leave m_ultimoPacote alone, and the resend then counts as new.
    const std::optional<FalhaNCR> f = falhaPara(cmd, false);
    if (f) {
        switch (f->tipo) {
        case FalhaNCR::Tipo::Silencio: return;
        case FalhaNCR::Tipo::NAK: controle(NAK); return;
        case FalhaNCR::Tipo::DC1: controle(DC1); return;
        case FalhaNCR::Tipo::Byte: controle(char(f->byte)); return;
        // The packet is taken and acknowledged, and the refusal waits for the ENQ. Sequence and
        // command must be set before recusa, which copies both into its reply. The command is not
        // carried out and nothing is saved.
        case FalhaNCR::Tipo::Recusa:
            m_ultimoPacote = pacote;
            m_seq = seq;
            m_cmd = cmd;
            m_resposta = recusa(f->grupo, f->codigo);
            controle(ACK);
            return;
        // Neither stops the command: the first only withholds the ACK below, and the second has
        // its effect at the ENQ.
        case FalhaNCR::Tipo::ACKPerdido:
        case FalhaNCR::Tipo::Corrompida: break;
        }
    }
    // Set before executar, since the replies built there carry m_seq and refusals also m_cmd.
    m_ultimoPacote = pacote;
    m_seq = seq;
    m_cmd = cmd;
    QList<QByteArray> params;
    QByteArray bloco = pacote.mid(4, n);
    // Parameters are split at backslashes. A closing one adds no empty parameter, while two in a
    // row give an empty one between them: "1\\5\" is "1", "" and "5".
    while (!bloco.isEmpty()) {
        const qsizetype barra = bloco.indexOf('\\');
        if (barra < 0) {
            params << bloco;
            break;
        }
        params << bloco.left(barra);
        bloco.remove(0, barra + 1);
    }
    // With the ACK lost the command is still carried out, so the resend meets the repeat check
    // above and gets its ACK without a second execution.
    if (!(f && f->tipo == FalhaNCR::Tipo::ACKPerdido))
        controle(ACK);
    // A script is matched against the command byte followed by the raw data, separators included.
    m_roteiroPendente = roteiroPara(QByteArray(1, char(cmd)) + pacote.mid(4, n));
    // A replacing script skips executar, the log of executed commands and the saving.
    if (m_roteiroPendente && m_roteiroPendente->substitui()) {
        m_resposta = m_roteiroPendente->resposta.value_or(QByteArray());
        return;
    }
    m_executados << cmd;
    m_resposta = executar(cmd, params);
    // Put into the state for a later start, but it reaches the file only with the next saving
    // command.
    estado().outros.insert(QStringLiteral("NCR.Sequencia"), QString::number(m_seq));
    // The document must be written into the state's entries before the state is saved, or the file
    // would hold the previous one. A refused command of this kind saves as well.
    if (!soLeitura(cmd)) {
        gravarDocumento();
        gravarEstado();
    }
}

void EmuladorNCR::tratarENQ()
{
    ++m_enqs;
    // Cleared before responding, so it serves one ENQ, and it goes out even while the printer is
    // busy.
    if (!m_bruta.isEmpty()) {
        const QByteArray b = m_bruta;
        m_bruta.clear();
        responder(b);
        return;
    }
    if (consumirOcupado())
        return;
    if (ocupado()) {
        controle(DC1);
        return;
    }
    // Matched against the last command taken, since an ENQ names none.
    if (const std::optional<FalhaNCR> f = falhaPara(m_cmd, true)) {
        switch (f->tipo) {
        case FalhaNCR::Tipo::Silencio: return;
        case FalhaNCR::Tipo::DC1: controle(DC1); return;
        case FalhaNCR::Tipo::NAK: controle(NAK); return;
        case FalhaNCR::Tipo::Byte: controle(char(f->byte)); return;
        case FalhaNCR::Tipo::Corrompida:
            if (!m_resposta.isEmpty()) {
                QByteArray r = m_resposta;
                // Flipping bits of the last byte, which in a data reply is the sum, makes that sum
                // wrong: 46 becomes 1C (hex). Only the copy is spoilt, so the next ENQ can get the
                // intact reply.
                r[r.size() - 1] = char(r.at(r.size() - 1) ^ 0x5A);
                responder(r);
                return;
            }
            break;
        default: break;
        }
    }
    if (m_roteiroPendente) {
        const std::optional<RespostaRoteiro> r = m_roteiroPendente;
        // Copied and cleared first, so the script shapes one answer; a further ENQ gets m_resposta
        // plainly.
        m_roteiroPendente.reset();
        responderComando(r, m_resposta);
        return;
    }
    // No reply is kept, as after a start, when no command has come in yet. A kept reply is not
    // removed once sent, so a repeated ENQ reads it again.
    if (m_resposta.isEmpty()) {
        controle(NAK);
        return;
    }
    responder(m_resposta);
}

// A reply's length takes two bytes, low one first, unlike the single byte of a packet: 300 bytes
// of data are 2C 01 (hex). The sum is added last, over what follows SOH.
QByteArray EmuladorNCR::montarResposta(quint8 comando, const QByteArray& d) const
{
    QByteArray r;
    r += SOH;
    r += char(m_seq);
    r += char(comando);
    r += char(d.size() & 0xFF);
    r += char((d.size() >> 8) & 0xFF);
    r += d;
    r += char(soma(r, 1, r.size()));
    return r;
}

// Digits are right-aligned with zeros, texts left-aligned with blanks, each cut to its width.
QByteArray EmuladorNCR::dados(quint8 comando, const QList<QByteArray>& campos) const
{
    const auto it = larguras().find(comando);
    if (it == larguras().end())
        return {};
    QByteArray d;
    for (std::size_t i = 0; i < it->second.size(); ++i) {
        const int w = it->second[i];
        // Fields the caller did not give count as empty and are still filled to their width, so
        // the data's length depends on the command alone. "42" in a width of 6 becomes "000042",
        // and "NCR" in 20 gets 17 blanks after it.
        const QByteArray v = i < std::size_t(campos.size()) ? campos[qsizetype(i)] : QByteArray();
        d += (SoDigitos(v) ? v.rightJustified(w, '0') : v.leftJustified(w, ' ')).left(w);
    }
    return d;
}

// Five bytes with neither length nor sum; the leading CAN tells it from a data reply. `grupo` and
// `codigo` together say what was refused.
QByteArray EmuladorNCR::recusa(quint8 grupo, quint8 codigo) const
{
    QByteArray r;
    r += CAN;
    r += char(m_seq);
    r += char(m_cmd);
    r += char(grupo);
    r += char(codigo);
    return r;
}

// --- the fiscal rules --------------------------------------------------------------------------------

bool EmuladorNCR::diaAberto() const
{
    // An open day is a valid movement date; there is no separate flag. The cast is there because
    // estado() is not const, and nothing is changed through it.
    return const_cast<EmuladorNCR*>(this)->estado().diaMovimento.isValid();
}

bool EmuladorNCR::zDevida() const
{
    EstadoFiscalEmulado& e = const_cast<EmuladorNCR*>(this)->estado();
    // The day may run until 02:00 of the following date, that moment included. A day opened on the
    // 10th is overdue from just after 02:00 on the 11th.
    return e.diaMovimento.isValid() && e.agora() > QDateTime(e.diaMovimento.addDays(1), QTime(2, 0));
}

plat::Decimal EmuladorNCR::subtotal() const
{
    // `ajuste` is signed, a discount on the receipt being negative. An item of 10.00 with 1.00
    // off, a cancelled one of 5.00 and an adjustment of -0.50 give 8.50.
    plat::Decimal s = m_doc.ajuste;
    for (const Item& i : m_doc.itens)
        if (!i.cancelado)
            s += i.total - i.desconto + i.acrescimo;
    return s;
}

// Counts payments kept from the last receipt too, since closing does not clear them.
plat::Decimal EmuladorNCR::pago() const
{
    plat::Decimal s;
    for (const Pagamento& p : m_doc.pagamentos)
        s += p.valor;
    return s;
}

// The index gets its entry on first use. Reversals and discounts pass a negative value.
void EmuladorNCR::lancar(const QString& indice, const plat::Decimal& v)
{
    estado().totais[indice] += v;
}

QByteArray EmuladorNCR::executar(quint8 c, const QList<QByteArray>& p)
{
    // A parameter that was not sent reads as empty, so the checks below meet an empty text and not
    // an index out of range.
    const auto par = [&p](int i) { return i < p.size() ? p[i] : QByteArray(); };
    const auto ok = [this, c](const QList<QByteArray>& campos = {}) { return montarResposta(c, dados(c, campos)); };
    // The hook comes before the paper check and the fiscal rules. When it returns an answer, the
    // command's own effects are skipped; with none, the command goes on as usual.
    if (aoComando)
        if (const std::optional<Resposta> r = aoComando(c, p))
            return r->recusa ? recusa(r->recusa->first, r->recusa->second) : ok(r->campos);

    if (papel() == Papel::Acabou && imprime(c))
        return recusa(21, 64);

    EstadoFiscalEmulado& e = estado();
    const QDateTime agora = e.agora();
    Documento& d = m_doc;
    // Opening any document: the day must be open and not overdue, nothing else open.
    const auto podeAbrir = [&]() -> std::optional<QByteArray> {
        if (zDevida())
            return recusa(9, 253);
        if (!diaAberto())
            return recusa(9, 1);
        // 15 means no document open; 4 is a sale receipt, 7 a non-fiscal one, 14 a report and 9 a
        // document linked to a payment. A refusal's code tells which one is in the way.
        switch (d.tipo) {
        case 15: return std::nullopt;
        case 4: return recusa(12, 4);
        case 7: return recusa(12, 7);
        case 14: return recusa(12, 14);
        default: return recusa(12, 9);
        }
    };
    // Payments and porIndice are left alone on purpose: 210 and 211 open a document that depends
    // on the closed receipt's payments, and 224 and 225 list them. Command 21 clears both itself.
    const auto novoDocumento = [&](int tipo) {
        ++e.COO;
        d.tipo = tipo;
        // The phase goes 1 open, 2 items, 3 totalling, 4 partly paid, 5 paid, and back to 0 when
        // closed. From 3 on, no item is sold.
        d.fase = 1;
        d.itens.clear();
        d.ajuste = plat::Decimal();
    };

    switch (c) {
    case 1: return ok({identidade.numSerie, "1", "NCR", "7197", "", "", "0", "0", "0"});
    case 3: return ok({numero(identidade.numLoja), identidade.cnpj, identidade.ie, "", "0", "0", "0", "0"});
    case 7: return ok({numero(identidade.numECF)});
    case 11: {
        // Asking for the setting already in force is refused, with 3 when it is on and 2 when it
        // is off. A state without the entry counts as off.
        const QString atual = e.outros.value(QStringLiteral("NCR.HorarioVerao"), QStringLiteral("0"));
        if (QString::fromLatin1(par(0)) == atual)
            return recusa(16, atual == QLatin1String("1") ? 3 : 2);
        e.outros.insert(QStringLiteral("NCR.HorarioVerao"), QString::fromLatin1(par(0)));
        return ok();
    }
    case 12:
        return ok({agora.toString(QStringLiteral("ddMMyy")).toLatin1(), agora.toString(QStringLiteral("HHmmss")).toLatin1(),
                   e.outros.value(QStringLiteral("NCR.HorarioVerao"), QStringLiteral("0")).toLatin1()});
    case 17: {
        if (d.tipo != 15)
            return recusa(12, 4);
        if (!diaAberto())
            return recusa(9, 255);
        const QDate movimento = e.diaMovimento;
        // This printer puts each sale on the grand total as it goes: the Z keeps it as it stands.
        const plat::Decimal gt = e.grandeTotal;
        e.reducaoZ(movimento);
        e.grandeTotal = gt;
        // After the Z, 37 can no longer cancel the last receipt, and with its payments gone no
        // linked document can be opened for it.
        d.ultimoCancelavel = false;
        d.pagamentos.clear();
        // Taken after the grand total is put back, since 71 returns it as the total the next day
        // starts from.
        e.outros.insert(QStringLiteral("NCR.GTInicioDia"), e.grandeTotal.paraTexto());
        return ok();
    }
    case 18:
    case 19:
        if (d.tipo != 15)
            return recusa(12, 4);
        // Only 18 opens a day and is held back by an overdue Z; 19 does neither.
        if (c == 18 && zDevida())
            return recusa(9, 0);
        if (c == 18 && !diaAberto()) {
            // A date already closed by a Z is not opened again until its 02:00 limit has passed.
            // With the last Z for the 10th, 18 is refused up to 02:00 on the 11th and opens a new
            // day after that.
            if (e.diaUltimaZ.isValid() && agora <= QDateTime(e.diaUltimaZ.addDays(1), QTime(2, 0)))
                return recusa(9, 255);
            e.diaMovimento = agora.date();
            // Set before COO goes up below, so it names this very document: with COO at 120 the
            // day starts at 121.
            e.outros.insert(QStringLiteral("NCR.COOInicial"), QString::number(e.COO + 1));
            e.outros.insert(QStringLiteral("NCR.GTInicioDia"), e.grandeTotal.paraTexto());
        }
        ++e.COO;
        d.ultimoCancelavel = false;
        return ok();
    case 21:
        if (const auto r = podeAbrir())
            return *r;
        novoDocumento(par(0) == "07" ? 7 : 4);
        d.pagamentos.clear();
        d.ultimoCancelavel = false;
        d.porIndice.clear();
        if (d.tipo == 4) {
            // CCF counts sale receipts alone, while COO went up in novoDocumento for both kinds.
            ++e.CCF;
            e.estado = estVenda;
        }
        // Fills in the first COO only where none was ever recorded, as with a day the constructor
        // opened. COO already counts this receipt here.
        if (!e.outros.contains(QStringLiteral("NCR.COOInicial")))
            e.outros.insert(QStringLiteral("NCR.COOInicial"), QString::number(e.COO));
        return ok();
    case 22:
        switch (d.tipo) {
        case 15: return recusa(12, 15);
        case 4:
        case 7:
            // A receipt closes only when paid in full: 4 says there is no payment, 5 that they
            // fall short. Paying more than the subtotal is accepted.
            if (d.pagamentos.isEmpty())
                return recusa(13, 4);
            if (pago() < subtotal())
                return recusa(13, 5);
            // Only a sale can be cancelled once closed. Its net value is kept now because opening
            // another document clears the items it is worked out from.
            d.ultimoCancelavel = d.tipo == 4;
            d.ultimoLiquido = subtotal();
            break;
        default: break;
        }
        d.tipo = 15;
        d.fase = 0;
        e.estado = estLivre;
        e.outros.remove(QStringLiteral("NCR.Consumidor"));
        e.outros.remove(QStringLiteral("NCR.Mensagem"));
        return ok();
    case 28:
        if (const auto r = podeAbrir())
            return *r;
        novoDocumento(14);
        e.estado = estRelatorio;
        return ok();
    case 30: {
        if (d.tipo != 4)
            return recusa(12, 15);
        if (d.fase >= 3)
            return recusa(13, 6);
        // Names the first parameter missing: with five sent the code is 6.
        if (p.size() < 8)
            return recusa(4, quint8(p.size() + 1));
        bool okQ = false, okP = false, okT = false;
        const plat::Decimal qtd = valor(p[2], &okQ), unitario = valor(p[4], &okP), total = valor(p[5], &okT);
        if (!okQ || qtd.sinal() <= 0)
            return recusa(3, 3);
        if (!okP)
            return recusa(3, 5);
        // The total must be quantity times price cut, not rounded, to two places. 0.333 x 9.99 is
        // 3.32667, so 3.32 passes and 3.33 is refused.
        if (!okT || (qtd * unitario).arredondado(2, plat::Decimal::Arredondamento::Truncar) != total)
            return recusa(18, 27);
        QString indice;
        // A taxed item names its rate by value, and the position is looked up. If two positions
        // hold the same rate, the last one is used.
        if (p[6] == "1") {
            bool okA = false;
            const plat::Decimal aliquota = valor(p[7], &okA);
            for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it)
                if (okA && it->valor == aliquota)
                    indice = posicao(it.key());
            if (indice.isEmpty())
                return recusa(3, 8);
        } else if (p[6] == "2") {
            indice = QStringLiteral("I1");
        } else if (p[6] == "3") {
            indice = QStringLiteral("F1");
        } else if (p[6] == "4") {
            indice = QStringLiteral("N1");
        } else {
            return recusa(3, 7);
        }
        d.itens << Item{indice, total, {}, {}, false};
        // What this receipt put on each index is kept beside the day's totals so that 37 can take
        // it back. A change to an item or to the receipt must go to both.
        d.porIndice[indice] += total;
        lancar(indice, total);
        e.vendaBruta += total;
        // Gross sales and the grand total grow here with the item's full value; later discounts
        // and cancellations lower the index totals but not these two.
        e.grandeTotal += total;
        d.fase = 2;
        return ok();
    }
    case 31:
    case 33: {
        if (d.tipo != 4)
            return recusa(12, 15);
        // The adjustment goes to the last item only, so that item must exist, not be cancelled,
        // and totalling must not have begun.
        if (d.itens.isEmpty() || d.itens.last().cancelado || d.fase >= 3)
            return recusa(13, 1);
        bool okV = false;
        const plat::Decimal v = valor(par(1), &okV);
        if (!okV)
            return recusa(3, 2);
        Item& item = d.itens.last();
        if (c == 31) {
            if (v.ehZero())
                return recusa(18, 3);
            // The discount must stay below what is left of the item. With 10.00 and 2.00 already
            // off, 7.99 is the most accepted.
            if (v >= item.total - item.desconto + item.acrescimo)
                return recusa(18, 2);
            item.desconto += v;
            e.descontos += v;
            d.porIndice[item.indice] -= v;
            lancar(item.indice, -v);
        } else {
            if (v.ehZero())
                return recusa(18, 20);
            item.acrescimo += v;
            e.acrescimos += v;
            d.porIndice[item.indice] += v;
            lancar(item.indice, v);
        }
        return ok();
    }
    case 35: {
        if (d.tipo != 4)
            return recusa(12, 15);
        bool okN = false;
        const int n = QString::fromLatin1(par(0)).toInt(&okN);
        // Items are numbered from 1 as sold. Cancelled ones keep their place, so the later numbers
        // do not shift, and the same item cannot be cancelled twice.
        if (!okN || n < 1 || n > d.itens.size() || d.itens[n - 1].cancelado)
            return recusa(3, 1);
        Item& item = d.itens[n - 1];
        // What is taken back is the net value: 10.00 with 1.00 off removes 9.00, since the
        // discount already left the index total when it was given.
        const plat::Decimal liquido = item.total - item.desconto + item.acrescimo;
        item.cancelado = true;
        e.cancelamentos += liquido;
        d.porIndice[item.indice] -= liquido;
        lancar(item.indice, -liquido);
        return ok();
    }
    case 36:
        if (d.tipo != 4 && d.tipo != 7)
            return recusa(12, 15);
        // qMax keeps the phase from going back when payments have already begun.
        d.fase = qMax(d.fase, 3);
        return ok();
    case 37: {
        // Takes back, index by index, the amounts porIndice gathered, adjustments included.
        const auto estornar = [&](const QMap<QString, plat::Decimal>& lancado) {
            for (auto it = lancado.constBegin(); it != lancado.constEnd(); ++it)
                lancar(it.key(), -it.value());
        };
        if (d.tipo == 4) {
            e.cancelamentos += subtotal();
            estornar(d.porIndice);
        } else if (d.tipo == 7) {
            // The vouchers' totals and counters take back what this receipt put on them.
            for (const Item& i : d.itens)
                if (i.indice.startsWith(QLatin1String("NF")) && !i.cancelado) {
                    // The index is "NF" and the voucher's number, so "NF03" leads back to entry 3.
                    EstadoFiscalEmulado::NaoFiscal& nf = e.naoFiscais[i.indice.mid(2).toInt()];
                    nf.total -= i.total;
                    --nf.contador;
                }
        } else if (d.tipo == 15 && d.ultimoCancelavel) {
            // Cancelling a closed sale is a document of its own and takes a new COO; cancelling an
            // open one does not. Closing left porIndice in place, so the amounts to take back are
            // still known.
            ++e.COO;
            e.cancelamentos += d.ultimoLiquido;
            estornar(d.porIndice);
        } else if (d.tipo == 15) {
            return recusa(12, 253);
        } else {
            return recusa(12, 255);
        }
        // Emptied once reversed, so the same amounts cannot be taken back a second time.
        d.porIndice.clear();
        d.tipo = 15;
        d.fase = 0;
        d.ultimoCancelavel = false;
        e.estado = estLivre;
        return ok();
    }
    case 38:
    case 40: {
        if (d.tipo != 4 && d.tipo != 7)
            return recusa(12, 15);
        bool okV = false;
        const plat::Decimal v = valor(par(0), &okV);
        if (!okV)
            return recusa(3, 1);
        if (v.ehZero())
            return recusa(18, c == 38 ? 3 : 20);
        if (c == 38 && v >= subtotal())
            return recusa(18, 2);
        // The adjustment falls on the first item's rate.
        QString indice = QStringLiteral("N1");
        for (const Item& i : d.itens)
            if (!i.cancelado) {
                indice = i.indice;
                break;
            }
        // Discounts enter the adjustment and the index total as negatives, while e.descontos and
        // e.acrescimos both grow by the plain value. 2.00 off gives -2.00 in the first two and
        // +2.00 in e.descontos.
        const plat::Decimal assinado = c == 38 ? -v : v;
        d.ajuste += assinado;
        (c == 38 ? e.descontos : e.acrescimos) += v;
        d.porIndice[indice] += assinado;
        lancar(indice, assinado);
        d.fase = qMax(d.fase, 3);
        return ok();
    }
    case 42: {
        if (d.tipo != 4 && d.tipo != 7)
            return recusa(12, 15);
        if (d.fase >= 5)
            return recusa(13, 6);
        bool okC = false, okV = false;
        const int codigo = QString::fromLatin1(par(0)).toInt(&okC);
        const plat::Decimal v = valor(par(2), &okV);
        // With no payment methods in the table any number is accepted; once it has entries, the
        // number must be one of them.
        if (!okC || (!e.formasPagamento.isEmpty() && !e.formasPagamento.contains(codigo)))
            return recusa(3, 1);
        if (!okV || v.sinal() <= 0)
            return recusa(3, 3);
        const bool vinculado = e.formasPagamento.value(codigo).vinculado;
        // `vinculado` starts at 1 when the method allows a linked document and at 0 when not; 210
        // and 211 move it on from 1.
        d.pagamentos << Pagamento{posicao(codigo), v, vinculado ? 1 : 0};
        if (e.formasPagamento.contains(codigo))
            e.formasPagamento[codigo].total += v;
        // On a subtotal of 20.00, a payment of 15.00 leaves phase 4 and one more of 5.00 gives 5,
        // after which further payments are refused.
        d.fase = pago() >= subtotal() ? 5 : 4;
        e.estado = estPagamento;
        return ok();
    }
    case 60: return ok({"0", dia(e.diaUltimaZ), dia(e.diaUltimaZ), numero(e.CRZ), "0", "0", numero(e.COO), "0", "0", "0"});
    case 63: return ok({identidade.intervencao ? "1" : "0"});
    case 64:
        return ok({numero(d.tipo).rightJustified(2, '0'), numero(d.fase).rightJustified(2, '0'), "0", "0", "0"});
    // An overdue day is also an open one, so zDevida must be asked first: "9" overdue, "0" open,
    // "1" closed.
    case 65: return ok({zDevida() ? "9" : diaAberto() ? "0" : "1", dia(e.diaMovimento)});
    case 66: return ok({identidade.poucoPapel || papel() != Papel::Normal ? "1" : "0", "0", "0"});
    case 67: return ok({identidade.gavetaAberta ? "1" : "0"});
    // The same conditions under which 37 accepts a cancellation; the two must change together.
    case 68: return ok({d.tipo == 4 || d.tipo == 7 || (d.tipo == 15 && d.ultimoCancelavel) ? "1" : "0"});
    case 69: {
        const QByteArray q = par(0);
        plat::Decimal v;
        if (q == "10")
            v = e.grandeTotal;
        else if (q == "08")
            v = e.acrescimos;
        else if (q == "09")
            v = e.cancelamentos;
        else if (q == "07")
            v = e.descontos;
        else if (q == "02")
            v = e.totais.value(QStringLiteral("F1"));
        else if (q == "01")
            v = e.totais.value(QStringLiteral("I1"));
        else if (q == "03")
            v = e.totais.value(QStringLiteral("N1"));
        else
            return recusa(3, 1);
        return ok({centavos(v)});
    }
    case 70:
        if (d.tipo == 15)
            return recusa(12, 15);
        if (par(0) == "95")
            return ok({centavos(subtotal())});
        if (par(0) == "98")
            return ok({centavos(pago())});
        return recusa(3, 1);
    case 71:
        return ok({centavos(plat::Decimal::deTexto(e.outros.value(QStringLiteral("NCR.GTInicioDia"), QStringLiteral("0"))))});
    case 72: {
        bool okA = false;
        const plat::Decimal aliquota = valor(par(1), &okA);
        // The rate is found by its value and its day's total read under the position's key. The
        // text is filled to 18 here, so dados has no width left to add.
        for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it)
            if (okA && it->valor == aliquota)
                return ok({"0", e.totais.value(posicao(it.key())).paraTextoBrasil(2, false).toLatin1().rightJustified(18, '0')});
        return recusa(3, 2);
    }
    case 74: {
        const int i = QString::fromLatin1(par(0)).toInt();
        if (!e.formasPagamento.contains(i))
            return recusa(3, 1);
        return ok({centavos(e.formasPagamento.value(i).total), "0", "0", "0", "0"});
    }
    case 76: {
        const int i = QString::fromLatin1(par(0)).toInt();
        if (!e.naoFiscais.contains(i))
            return recusa(3, 1);
        return ok({numero(e.naoFiscais.value(i).contador), centavos(e.naoFiscais.value(i).total)});
    }
    case 100: {
        bool okA = false;
        const plat::Decimal v = valor(par(1), &okA);
        if (!okA || v.sinal() < 0 || (par(0) != "0" && par(0) != "1"))
            return recusa(3, 1);
        if (e.aliquotas.size() >= 16)
            return recusa(17, 1);
        // The next number follows the highest in use, starting at 1, so a new rate never replaces
        // one already there.
        const int i = e.aliquotas.isEmpty() ? 1 : e.aliquotas.lastKey() + 1;
        e.aliquotas[i] = {v, par(0) == "0"};
        return ok();
    }
    case 104:
    case 109: {
        bool okI = false;
        const int i = QString::fromLatin1(par(0)).toInt(&okI);
        // The description is the second parameter of 104 and the third of 109; neither may be
        // empty.
        if (!okI || i < 1 || i > 20 || par(c == 104 ? 1 : 2).isEmpty())
            return recusa(3, 1);
        if (c == 104) {
            // Setting a voucher again starts its total and counter from zero, whereas setting a
            // payment method changes only its description and link flag.
            e.naoFiscais[i] = {QString::fromLatin1(par(1)), plat::Decimal(), 0};
        } else {
            EstadoFiscalEmulado::FormaPagamento& f = e.formasPagamento[i];
            f.descricao = QString::fromLatin1(par(2));
            f.vinculado = par(1) == "1";
        }
        return ok();
    }
    case 162: {
        const int i = QString::fromLatin1(par(0)).toInt();
        if (!e.naoFiscais.contains(i))
            return recusa(3, 1);
        return ok({e.naoFiscais.value(i).descricao.toLatin1(), "0", "0", "0"});
    }
    case 163: return ok({numero(int(e.naoFiscais.size()))});
    case 164:
        // 164 goes back to the start and each 165 then gives the next position, until 17/10 marks
        // the end. Payment methods have the same pair in 168 and 169, with an iterator of their
        // own.
        m_iteradorNaoFiscal = 0;
        return ok();
    case 165: {
        const QList<int> chaves = e.naoFiscais.keys();
        if (m_iteradorNaoFiscal >= chaves.size())
            return recusa(17, 10);
        return ok({posicao(chaves[m_iteradorNaoFiscal++]).toLatin1()});
    }
    case 201: {
        if (d.tipo != 7)
            return recusa(12, 15);
        bool okV = false;
        const int i = QString::fromLatin1(par(0)).toInt();
        const plat::Decimal v = valor(par(2), &okV);
        if (!e.naoFiscais.contains(i))
            return recusa(3, 1);
        if (!okV || v.sinal() <= 0)
            return recusa(3, 3);
        // The index ties the item to its voucher so that 37 can undo the total and counter raised
        // here at once, before any payment.
        d.itens << Item{QStringLiteral("NF") + posicao(i), v, {}, {}, false};
        e.naoFiscais[i].total += v;
        ++e.naoFiscais[i].contador;
        d.fase = qMax(d.fase, 2);
        return ok();
    }
    // Unlike 22 it checks no payment, and it is accepted with nothing open.
    case 20:
        // Whatever was open is closed as it stands.
        d.tipo = 15;
        d.fase = 0;
        e.estado = estLivre;
        return ok();
    case 23:
    case 24:
    case 25:
    case 26: {
        if (d.tipo != 15)
            return recusa(12, 4);
        bool ok1 = true, ok2 = true;
        // 23 and 25 take two dates, 24 and 26 two numbers from 1 up. The code of the refusal is
        // the first parameter that is wrong.
        if (c == 23 || c == 25) {
            ok1 = QDate::fromString(QString::fromLatin1(par(0)), QStringLiteral("ddMMyy")).isValid();
            ok2 = QDate::fromString(QString::fromLatin1(par(1)), QStringLiteral("ddMMyy")).isValid();
        } else {
            // toInt writes the flag before the && reads it, so a text that is no number fails just
            // as 0 does.
            ok1 = QString::fromLatin1(par(0)).toInt(&ok1) > 0 && ok1;
            ok2 = QString::fromLatin1(par(1)).toInt(&ok2) > 0 && ok2;
        }
        if (!ok1 || !ok2)
            return recusa(3, ok1 ? 2 : 1);
        ++e.COO;
        // The request is kept as text in the state, "24;1;12" for numbers 1 to 12, with the
        // command first to tell the four apart.
        e.outros.insert(QStringLiteral("NCR.LeituraMF"), QString::fromLatin1(numero(c) + ";" + par(0) + ";" + par(1)));
        return ok();
    }
    case 216:
        if (!identidade.cmc7)
            return recusa(10, 0);
        // No field table: the reply's data is the line read.
        return montarResposta(c, identidade.linhaCMC7);
    case 232: {
        if (!identidade.cheque)
            return recusa(10, 0);
        bool okV = false;
        const plat::Decimal v = valor(par(0), &okV);
        if (!okV || v.sinal() <= 0)
            return recusa(31, 12);
        // Texts that are too long are refused, not cut, and each has its own code.
        if (par(1).size() > 40)
            return recusa(31, 13);
        if (par(2).size() > 30)
            return recusa(31, 14);
        e.outros.insert(QStringLiteral("NCR.Cheque"), QString::fromLatin1(par(0) + ";" + par(1) + ";" + par(2) + ";" + par(3)));
        return ok();
    }
    case 160: return ok({numero(int(e.aliquotas.size()))});
    case 161: {
        const int i = QString::fromLatin1(par(1)).toInt();
        if (!e.aliquotas.contains(i))
            return recusa(3, 2);
        return ok({centavos(e.aliquotas.value(i).valor), "0", "0", "0"});
    }
    case 166: {
        const int i = QString::fromLatin1(par(0)).toInt();
        if (!e.formasPagamento.contains(i))
            return recusa(3, 1);
        const auto& f = e.formasPagamento.value(i);
        return ok({f.vinculado ? "1" : "0", f.descricao.toLatin1(), "0", "0", "0"});
    }
    case 167: return ok({numero(int(e.formasPagamento.size()))});
    case 168:
        m_iteradorPagamento = 0;
        return ok();
    case 169: {
        const QList<int> chaves = e.formasPagamento.keys();
        if (m_iteradorPagamento >= chaves.size())
            return recusa(17, 10);
        return ok({posicao(chaves[m_iteradorPagamento++]).toLatin1()});
    }
    case 187:
        return ok({"0", "0", identidade.cheque ? "1" : "0", "0", "0", identidade.cmc7 ? "1" : "0", "0", "0", "0", "0",
                   "0", numero(identidade.colunas), "0"});
    case 189: return ok({identidade.versao[0], identidade.versao[1], identidade.versao[2], "0", "0", "0"});
    case 204:
        // Lines are taken only within a report or a linked document.
        if (d.tipo != 14 && d.tipo != 9)
            return recusa(10, 1);
        return ok();
    case 205:
    // Both are accepted with no effect on the state, but 205 counts as printing and so needs
    // paper.
    case 206: return ok();
    case 207:
        if (d.tipo != 4 && d.tipo != 7)
            return recusa(12, 15);
        // Kept only while the receipt lasts: 22 removes this and the message of 233 when it
        // closes.
        e.outros.insert(QStringLiteral("NCR.Consumidor"), QString::fromLatin1(par(0) + ";" + par(1)));
        return ok();
    case 233:
        if (d.tipo != 4 && d.tipo != 7)
            return recusa(12, 15);
        e.outros.insert(QStringLiteral("NCR.Mensagem"), QString::fromLatin1(par(0) + "|" + par(1)));
        return ok();
    case 210:
    case 211: {
        if (d.tipo != 15)
            return recusa(12, 4);
        // Counts from 1 in the payments of the last receipt, which stay listed after it is closed.
        const int seq = QString::fromLatin1(par(0)).toInt();
        if (seq < 1 || seq > d.pagamentos.size())
            return recusa(3, 1);
        Pagamento& pg = d.pagamentos[seq - 1];
        // 210 needs the payment at 1 and 211 needs it at 2, so each is issued once and in that
        // order. A payment at 0 is refused by both.
        if (pg.vinculado != (c == 210 ? 1 : 2))
            return recusa(12, c == 210 ? 227 : 228);
        pg.vinculado = c == 210 ? 2 : 3;
        novoDocumento(9);
        e.estado = estNaoFiscal;
        return ok();
    }
    case 220: {
        const QByteArray q = par(0);
        if (q == "01")
            return ok({numero(e.CRO)});
        if (q == "02")
            return ok({numero(e.COO)});
        if (q == "03")
            return ok({numero(e.CRZ)});
        if (q == "05")
            return ok({numero(e.CCF)});
        return recusa(3, 1);
    }
    case 221: return ok({e.outros.value(QStringLiteral("NCR.COOInicial"), QStringLiteral("0")).toLatin1()});
    case 224: {
        // Counts payments with at least one linked document issued: flags 1, 2 and 3 give 2.
        int vinculados = 0;
        for (const Pagamento& pg : d.pagamentos)
            vinculados += pg.vinculado >= 2 ? 1 : 0;
        const QByteArray n = numero(int(d.pagamentos.size()));
        return ok({n, numero(vinculados), n});
    }
    case 225: {
        const int i = QString::fromLatin1(par(0)).toInt();
        if (i < 1 || i > d.pagamentos.size())
            return recusa(3, 1);
        const Pagamento& pg = d.pagamentos[i - 1];
        return ok({posicao(i).toLatin1(), "01", numero(pg.vinculado), pg.codigo.toLatin1(), centavos(pg.valor)});
    }
    // An unknown command has still been acknowledged; the refusal is what the ENQ brings.
    default: return recusa(10, 0);
    }
}

// --- the open document in the state file -------------------------------------------------------------

void EmuladorNCR::gravarDocumento()
{
    QMap<QString, QString>& o = estado().outros;
    // The previous entries go first. A receipt with two items written over one with five would
    // otherwise come back with three old ones. erase gives the next position, so the loop must not
    // advance by itself.
    for (auto it = o.begin(); it != o.end();)
        it = it.key().startsWith(QLatin1String("NCR.Item.")) || it.key().startsWith(QLatin1String("NCR.Pagto.")) ||
                     it.key().startsWith(QLatin1String("NCR.Lancado."))
                 ? o.erase(it)
                 : std::next(it);
    const Documento& d = m_doc;
    // carregarDocumento accepts exactly these five fields in this order, so both sides must change
    // together. The same holds for the five of an item and the three of a payment.
    o.insert(QStringLiteral("NCR.Documento"), QStringLiteral("%1;%2;%3;%4;%5")
                                                  .arg(d.tipo)
                                                  .arg(d.fase)
                                                  .arg(d.ajuste.paraTexto())
                                                  .arg(d.ultimoCancelavel ? 1 : 0)
                                                  .arg(d.ultimoLiquido.paraTexto()));
    for (qsizetype i = 0; i < d.itens.size(); ++i) {
        const Item& it = d.itens[i];
        // The map is ordered by text, and the zeros make that order the items' own: "002" comes
        // before "010", whereas "10" would come before "2". 35 relies on these positions after a
        // restart.
        o.insert(QStringLiteral("NCR.Item.%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                 QStringLiteral("%1;%2;%3;%4;%5")
                     .arg(it.indice, it.total.paraTexto(), it.desconto.paraTexto(), it.acrescimo.paraTexto())
                     .arg(it.cancelado ? 1 : 0));
    }
    for (qsizetype i = 0; i < d.pagamentos.size(); ++i) {
        const Pagamento& pg = d.pagamentos[i];
        o.insert(QStringLiteral("NCR.Pagto.%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                 QStringLiteral("%1;%2;%3").arg(pg.codigo, pg.valor.paraTexto()).arg(pg.vinculado));
    }
    for (auto it = d.porIndice.constBegin(); it != d.porIndice.constEnd(); ++it)
        o.insert(QStringLiteral("NCR.Lancado.") + it.key(), it.value().paraTexto());
}

void EmuladorNCR::carregarDocumento()
{
    const QMap<QString, QString>& o = estado().outros;
    // Without a saved sequence the text is empty and the number is 0.
    m_seq = quint8(o.value(QStringLiteral("NCR.Sequencia")).toInt());
    const auto dec = [](const QString& t) { return plat::Decimal::deTexto(t); };
    const QStringList doc = o.value(QStringLiteral("NCR.Documento")).split(QLatin1Char(';'));
    // With nothing saved the split gives a single empty field, and m_doc keeps its initial values.
    if (doc.size() == 5) {
        m_doc.tipo = doc[0].toInt();
        m_doc.fase = doc[1].toInt();
        m_doc.ajuste = dec(doc[2]);
        m_doc.ultimoCancelavel = doc[3] == QLatin1String("1");
        m_doc.ultimoLiquido = dec(doc[4]);
    }
    // Walks the entries in key order, which puts items and payments back in their original
    // sequence. Items and payments with another number of fields are skipped.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QStringList v = it.value().split(QLatin1Char(';'));
        if (it.key().startsWith(QLatin1String("NCR.Item.")) && v.size() == 5)
            m_doc.itens << Item{v[0], dec(v[1]), dec(v[2]), dec(v[3]), v[4] == QLatin1String("1")};
        else if (it.key().startsWith(QLatin1String("NCR.Pagto.")) && v.size() == 3)
            m_doc.pagamentos << Pagamento{v[0], dec(v[1]), v[2].toInt()};
        else if (it.key().startsWith(QLatin1String("NCR.Lancado.")))
            m_doc.porIndice.insert(it.key().mid(12), dec(it.value()));
    }
}

}  // namespace ecfteste
