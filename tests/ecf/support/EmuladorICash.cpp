/*
 * Emulates a fiscal printer at the byte level so that driver tests can run without hardware. Bytes
 * enter through aoReceber, which cuts them into checked frames for tratarQuadro; that acknowledges
 * the frame, runs the command through executar and executarDocumento, saves the state and sends
 * the reply built by montar. The status character m_st1 is the state machine that decides which
 * commands are accepted, while the day's totals live in the shared state object returned by
 * estado(). The open receipt is mirrored into that state, so it survives a restart. Public methods
 * take m_mutex; the helpers under aoReceber rely on it being held already.
 */
#include "EmuladorICash.h"

#include <QDateTime>
#include <QStringList>

namespace ecfteste {

namespace {

// STX and ETX wrap a command or a data block, while ACK and NAK travel alone as single bytes
// outside any frame.
constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ACK = '\x06';
constexpr char NAK = '\x15';
// The second status character of an accepted command. montar compares against it to decide whether
// a data block may follow, so a refusal must set something else.
constexpr char SEM_ERRO = ' ';

using D = plat::Decimal;

// Two check bytes, high first: the sum of every byte given.
QByteArray verificacao(const QByteArray& b)
{
    unsigned s = 0;
    // The cast matters where char is signed: a Latin-1 byte above 0x7F would otherwise be added as
    // a negative number.
    for (const char c : b)
        s += quint8(c);
    // Only the low 16 bits of the sum are kept. For command 10 the bytes 02 31 30 03 add up to
    // 0x66, so the check is 00 66.
    QByteArray r;
    r += char((s >> 8) & 0xFF);
    r += char(s & 0xFF);
    return r;
}

// Pads on the left with zeros but never cuts: a number with more digits than largura makes the
// field longer and shifts whatever follows it.
QByteArray zeros(long long n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

// Turns an amount into whole cents without a separator: 12.34 with a width of 13 becomes
// 0000000001234.
QByteArray centavos(const D& v, int largura)
{
    return zeros((v * D(100)).arredondado(0).parteInteira(), largura);
}

// A fixed-width digit field as a number of cents, or as a count.
bool inteiro(const QByteArray& t, long long& n)
{
    // On failure n keeps its old value, so callers initialise it to zero and test the result
    // before using it.
    if (!SoDigitos(t))
        return false;
    n = t.toLongLong();
    return true;
}

// The reverse of centavos for amounts read from a command: 1234 becomes 12.34.
D deCentavos(long long n)
{
    return D(n).dividido(D(100), 2);
}

// Exactly largura bytes come out: shorter text is padded with spaces and longer text is cut, which
// keeps the fields after it in place.
QByteArray texto(const QString& t, int largura)
{
    return t.toLatin1().leftJustified(largura, ' ', true);
}

// Two-digit slot number used in tax indexes. Sales and registrador must both build the index this
// way, or a total would be stored under one key and read under another.
QString posicao(int i)
{
    return QString::number(i).rightJustified(2, QLatin1Char('0'));
}

// Commands that print: refused without paper.
bool imprime(const QByteArray& c)
{
    // These are prefixes, not whole commands, because most commands carry their parameters right
    // after the code: "21" covers every item sale. The serial readings 650 and 660 are absent, so
    // they still answer without paper.
    static const char* const lista[] = {"200", "21", "26", "25", "27", "22", "23", "17", "29", "2A", "5601",
                                        "570", "58",  "47", "420", "43", "30", "31", "32", "33", "18", "38",
                                        "39",  "41",  "44", "510", "72", "54", "55"};
    for (const char* p : lista)
        if (c.startsWith(p))
            return true;
    return false;
}

// The fiscal receipt moves through these states: 1 opened, 2 has items, 3 adjusted as a whole, 4
// partly paid, 5 fully paid and ready to close.
bool emCupom(char st1)
{
    return st1 >= '1' && st1 <= '5';
}

// The same path for the non-fiscal receipt: 6 opened, 7 has items, 8 adjusted, 9 partly paid, A
// fully paid.
bool emNaoFiscal(char st1)
{
    return (st1 >= '6' && st1 <= '9') || st1 == 'A';
}

// The readings returned as text, in the serial data layout.
bool leituraSerial(const QByteArray& cmd)
{
    return cmd == "650" || cmd == "660";
}

}  // namespace

// The saved receipt is restored before iniciar is called, so the status and items are already in
// place when the emulator starts.
EmuladorICash::EmuladorICash(int numeroCOM, const QString& arquivoEstado) : EmuladorECF(numeroCOM, arquivoEstado)
{
    carregarCupom();
    iniciar();
}

// Stopping in this body, rather than leaving it to the base destructor, means the members of this
// class still exist while parar runs.
EmuladorICash::~EmuladorICash()
{
    parar();
}

// Holds only the commands that were acknowledged. Frames with a bad check, or consumed by
// responderAoQuadro, appear in quadros() but not here. The list is returned as a copy, so a test
// can inspect it while the link goes on.
QList<QByteArray> EmuladorICash::comandos() const
{
    std::lock_guard t(m_mutex);
    return m_comandos;
}

QList<QByteArray> EmuladorICash::quadros() const
{
    std::lock_guard t(m_mutex);
    return m_quadros;
}

int EmuladorICash::acksRecebidos() const
{
    std::lock_guard t(m_mutex);
    return m_acks;
}

int EmuladorICash::naksRecebidos() const
{
    std::lock_guard t(m_mutex);
    return m_naks;
}

// Clears the recorded traffic and counters only; the receipt, the totals and any failure still
// armed stay as they are.
void EmuladorICash::limparComandos()
{
    std::lock_guard t(m_mutex);
    m_comandos.clear();
    m_quadros.clear();
    m_acks = m_naks = 0;
}

// Arms a link failure: the next quadros valid frames whose command starts with comando get only
// this byte and are not executed. A byte of zero means silence, and an empty comando matches every
// command.
void EmuladorICash::responderAoQuadro(char byte, int quadros, const QByteArray& comando)
{
    std::lock_guard t(m_mutex);
    m_byteQuadro = byte;
    m_quadrosFalhos = quadros;
    m_quadroComando = comando;
}

// Sets how many replies go out damaged. Resends count too, so a value of 2 spoils the first reply
// and the one sent after the driver's NAK, and the third arrives intact.
void EmuladorICash::corromperRespostas(int respostas)
{
    std::lock_guard t(m_mutex);
    m_corromper = respostas;
}

bool EmuladorICash::cupomAberto() const
{
    std::lock_guard t(m_mutex);
    return emCupom(m_st1);
}

char EmuladorICash::st1() const
{
    std::lock_guard t(m_mutex);
    return m_st1;
}

// --- the link ----------------------------------------------------------------------------------------

void EmuladorICash::aoReceber(const QByteArray& bytes)
{
    std::lock_guard t(m_mutex);
    m_pendente += bytes;
    m_ultimoByteMs = QDateTime::currentMSecsSinceEpoch();
    // One call may bring part of a frame, several frames or a mix with single control bytes, so
    // the loop runs until the buffer is empty or holds an unfinished frame.
    while (!m_pendente.isEmpty()) {
        const char c = m_pendente.at(0);
        if (c == STX) {
            const qsizetype fim = m_pendente.indexOf(ETX);
            // Two check bytes follow ETX, so the frame is complete only at fim + 3 bytes. Until
            // then it stays in the buffer for the next call.
            if (fim < 0 || m_pendente.size() < fim + 3)
                return;
            const QByteArray quadro = m_pendente.left(fim + 3);
            m_pendente.remove(0, fim + 3);
            tratarQuadro(quadro);
            continue;
        }
        // Anything outside a frame is consumed one byte at a time; a byte that is not an expected
        // ACK or NAK is dropped.
        m_pendente.remove(0, 1);
        if (c == ACK && m_aguardandoACK) {
            ++m_acks;
            m_aguardandoACK = false;
        } else if (c == NAK && m_aguardandoACK) {
            // A NAK repeats the stored reply without running the command again, so a sale is not
            // registered twice. The wait stays on, and the driver may reject the repeat as well.
            ++m_naks;
            enviarResposta(m_ultimaResposta);
        }
    }
}

void EmuladorICash::aoOcioso()
{
    std::lock_guard t(m_mutex);
    // A partial frame with no new byte for more than 300 ms is abandoned; otherwise its leftover
    // bytes would be joined to the next command.
    if (!m_pendente.isEmpty() && QDateTime::currentMSecsSinceEpoch() - m_ultimoByteMs > 300)
        m_pendente.clear();
}

void EmuladorICash::enviarResposta(const QByteArray& r)
{
    m_aguardandoACK = true;
    responder(comFalhaPropria(r));
}

void EmuladorICash::tratarQuadro(const QByteArray& quadro)
{
    // Recorded before the check is verified, so tests can also see damaged frames.
    m_quadros << quadro;
    const QByteArray corpo = quadro.left(quadro.size() - 2);
    if (verificacao(corpo) != quadro.right(2)) {
        enviar(QByteArray(1, NAK));
        return;
    }
    // Strips STX and ETX, leaving the command code followed by its parameters.
    const QByteArray cmd = corpo.mid(1, corpo.size() - 2);
    // Comes after the check and before the command is recorded, so an armed failure leaves no
    // trace in m_comandos and changes no state.
    if (m_quadrosFalhos > 0 && cmd.startsWith(m_quadroComando)) {
        --m_quadrosFalhos;
        if (m_byteQuadro != 0)
            enviar(QByteArray(1, m_byteQuadro));
        return;
    }
    m_comandos << cmd;
    // The frame is acknowledged before the command runs; whether the command was accepted is told
    // later, by the status characters of the reply.
    enviar(QByteArray(1, ACK));

    const std::optional<RespostaRoteiro> roteiro = roteiroPara(cmd);
    // A script that replaces the answer also skips execution, so totals and receipt stay
    // unchanged. The scripted bytes are kept as the last reply so that a NAK repeats them; with no
    // scripted bytes that reply is empty.
    if (roteiro && roteiro->substitui()) {
        m_aguardandoACK = true;
        m_ultimaResposta = roteiro->resposta.value_or(QByteArray());
        responderComando(roteiro, QByteArray());
        return;
    }
    char st2 = SEM_ERRO;
    const QByteArray dados = executar(cmd, st2);
    const QByteArray propria = montar(cmd, dados, st2);
    // These three commands only query, so nothing needs saving after them. For the others,
    // gravarCupom must come first because it copies the receipt into the state that gravarEstado
    // then saves.
    if (!cmd.startsWith("10") && !cmd.startsWith("67") && !cmd.startsWith("2E")) {
        gravarCupom();
        gravarEstado();
    }
    // The undamaged reply is what gets stored; comFalhaPropria works on a copy, so a resend can be
    // correct.
    m_ultimaResposta = propria;
    // A serial data reading carries no check: the driver answers nothing.
    m_aguardandoACK = !leituraSerial(cmd);
    responderComando(roteiro, comFalhaPropria(propria));
}

// Flips bits in the last byte, which in a framed reply belongs to the check, so the driver sees a
// mismatch. Replies of two bytes or fewer carry only the status and have no check to break, so
// they pass without using up the counter.
QByteArray EmuladorICash::comFalhaPropria(const QByteArray& r)
{
    if (m_corromper <= 0 || r.size() <= 2)
        return r;
    --m_corromper;
    QByteArray c = r;
    c[c.size() - 1] = char(c.at(c.size() - 1) ^ 0x5A);
    return c;
}

// Builds the reply as two status characters, then STX, the two-character command code, the data,
// ETX and the check. The first item sold answers with '2', a space, and a block holding 21001.
QByteArray EmuladorICash::montar(const QByteArray& cmd, const QByteArray& dados, char st2)
{
    char st1 = m_st1;
    // The pending Z is shown only in the reply; m_st1 itself stays '0', so commands that need an
    // idle printer, the Z among them, are still accepted.
    if (st1 == '0' && estado().zPendente(estado().agora().date()))
        st1 = 'E';
    QByteArray r;
    r += st1;
    r += st2;
    // Null, not empty, marks a command without data: those replies end after the two status
    // characters. Returning an empty but non-null array would add an empty block.
    if (st2 != SEM_ERRO || dados.isNull())
        return r;
    QByteArray corpo;
    corpo += STX;
    corpo += cmd.left(2).leftJustified(2, '0');
    corpo += dados;
    // Serial readings end with a form feed and the status repeated, in place of ETX and the check.
    if (leituraSerial(cmd))
        return r + corpo + '\x0C' + st1 + st2;
    corpo += ETX;
    // The check covers STX through ETX; the two leading status characters are left out.
    return r + corpo + verificacao(corpo);
}

// --- the commands ------------------------------------------------------------------------------------

plat::Decimal EmuladorICash::subtotal() const
{
    D s = m_ajuste;
    for (const Item& i : m_itens)
        if (!i.cancelado)
            s += i.total + i.ajuste;
    return s;
}

plat::Decimal EmuladorICash::pago() const
{
    D s;
    for (const Pagamento& p : m_pagamentos)
        s += p.valor;
    return s;
}

// The receipt onto the day's totals (1) or off them (-1, its cancellation).
void EmuladorICash::lancarCupom(int sinal)
{
    EstadoFiscalEmulado& e = estado();
    const D s(sinal);
    D bruto;
    for (const Item& i : m_itens) {
        if (i.cancelado)
            continue;
        // For an item of 10.00 with a 1.00 discount, its tax total rises by 9.00, the discounts by
        // 1.00 and the gross sale by 10.00.
        e.totais[i.indice] = e.totais.value(i.indice) + s * (i.total + i.ajuste);
        bruto += i.total;
        if (i.ajuste.sinal() < 0)
            e.descontos += s * -i.ajuste;
        else
            e.acrescimos += s * i.ajuste;
    }
    if (m_ajuste.sinal() < 0)
        e.descontos += s * -m_ajuste;
    else
        e.acrescimos += s * m_ajuste;
    e.vendaBruta += s * bruto;
    e.grandeTotal += s * subtotal();
    for (const Pagamento& p : m_pagamentos)
        if (e.formasPagamento.contains(p.forma))
            e.formasPagamento[p.forma].total += s * p.valor;
}

QByteArray EmuladorICash::executar(const QByteArray& cmd, char& st2)
{
    EstadoFiscalEmulado& e = estado();
    const QDate hoje = e.agora().date();
    // Tested before anything else, so a command refused for lack of paper changes neither the
    // receipt nor the counters.
    if (papel() == Papel::Acabou && imprime(cmd)) {
        st2 = 'O';
        return {};
    }
    // Returns a null array, so montar sends the two status characters alone.
    auto recusar = [&st2](char c) {
        st2 = c;
        return QByteArray();
    };

    if (cmd == "10")
        return {};
    // Documents and readings are tried first. An engaged result, even a refusal, ends the search;
    // only nullopt lets the command reach the tests below.
    if (const std::optional<QByteArray> documento = executarDocumento(cmd, st2))
        return *documento;
    if (cmd.startsWith("67") && cmd.size() == 5) {
        long long n = 0;
        if (!inteiro(cmd.mid(2), n))
            return recusar('(');
        return registrador(int(n), st2);
    }
    if (cmd == "200") {
        if (emCupom(m_st1))
            return recusar('\'');
        if (e.zPendente(hoje))
            return recusar('D');
        // The day is closed: today's Z has been made and no movement day is open, so no further
        // sale is accepted.
        if (e.diaUltimaZ == hoje && !e.diaMovimento.isValid())
            return recusar('C');
        // The first receipt opens the movement day; later ones keep it, even after midnight.
        if (!e.diaMovimento.isValid())
            e.diaMovimento = hoje;
        // The previous receipt is discarded only here, not when it closes, because its
        // cancellation (2A) and its linked receipt (47) still read these lists.
        m_itens.clear();
        m_pagamentos.clear();
        m_ajuste = D();
        m_consumidor = false;
        m_mensagens = 0;
        m_ultimoCancelavel = false;
        m_ultimoNFCancelavel = false;
        m_st1 = '1';
        ++e.COO;
        ++e.CCF;
        return {};
    }
    if (cmd.startsWith("2C")) {
        if (!emCupom(m_st1) && !emNaoFiscal(m_st1))
            return recusar(',');
        // A short document leaves the field shorter.
        if (cmd.size() < 2 + 30 + 79 + 11 || cmd.size() > 2 + 30 + 79 + 32)
            return recusar('#');
        if (m_consumidor)
            return recusar('*');
        m_consumidor = true;
        return {};
    }
    if (cmd.startsWith("21")) {
        if (m_st1 != '1' && m_st1 != '2')
            return recusar(',');
        // Code 14, description 28, quantity 7, unit 3, price 8, decimals 1, then the tax code.
        const QByteArray c = cmd.mid(2);
        if (c.size() < 61 + 2)
            return recusar('#');
        long long qtd = 0, preco = 0, casas = 0;
        if (!inteiro(c.mid(42, 7), qtd) || !inteiro(c.mid(52, 8), preco) || !inteiro(c.mid(60, 1), casas) ||
            (casas != 2 && casas != 3) || qtd == 0)
            return recusar('(');
        const QByteArray trib = c.mid(61).trimmed();
        QString indice;
        if (trib == "F1" || trib == "I1" || trib == "N1") {
            indice = QString::fromLatin1(trib);
        } else if (trib.size() == 7 && (trib.at(0) == 'T' || trib.at(0) == 'S') && trib.endsWith('%')) {
            bool ok = false;
            const D taxa = D::deTextoBrasil(QString::fromLatin1(trib.mid(1, 5)), &ok);
            // A rate that cannot be parsed leaves ok false, the loop never runs, and the empty
            // index is refused below.
            for (auto it = e.aliquotas.constBegin(); ok && it != e.aliquotas.constEnd(); ++it)
                if (it->valor == taxa && it->iss == (trib.at(0) == 'S')) {
                    indice = QLatin1Char(trib.at(0)) + posicao(it.key());
                    break;
                }
        }
        if (indice.isEmpty())
            return recusar('-');
        // Quantity carries three decimals and price two or three, as casas says. Quantity 0001500
        // and price 00001250 with two decimals give 1.500 x 12.50 = 18.75.
        const D total = (D(qtd).dividido(D(1000), 3) * D(preco).dividido(casas == 3 ? D(1000) : D(100), 3))
                            .arredondado(2);
        m_itens << Item{indice, total, D(), false};
        m_st1 = '2';
        // The item's number is its position in the list, counted from 1; commands 25 and 26 refer
        // to it. Cancelled items stay in the list so that later numbers do not shift.
        return zeros(m_itens.size(), 3);
    }
    if (cmd.startsWith("26")) {
        // Type 1, percent 4, value 12, item 3.
        long long tipo = 0, pct = 0, valor = 0, item = 0;
        if (m_st1 != '2')
            return recusar(',');
        if (cmd.size() != 2 + 20 || !inteiro(cmd.mid(2, 1), tipo) || !inteiro(cmd.mid(3, 4), pct) ||
            !inteiro(cmd.mid(7, 12), valor) || !inteiro(cmd.mid(19, 3), item) || tipo < 1 || tipo > 4)
            return recusar('(');
        // The range is checked before the list is indexed. An item accepts one adjustment, so a
        // second on top of a non-zero one is refused.
        if (item < 1 || item > m_itens.size() || m_itens[item - 1].cancelado || !m_itens[item - 1].ajuste.ehZero())
            return recusar('-');
        Item& i = m_itens[item - 1];
        // Types 1 and 3 are percentages in hundredths, 2 and 4 are amounts: 1000 on an item of
        // 50.00 is 50.00 x 1000 / 10000 = 5.00. Types 1 and 2 are discounts and are stored as
        // negative.
        const D v = (tipo == 1 || tipo == 3) ? (i.total * D(pct)).dividido(D(10000), 2) : deCentavos(valor);
        if ((tipo == 1 || tipo == 2) && v >= i.total)
            return recusar('-');
        i.ajuste = (tipo <= 2) ? -v : v;
        return {};
    }
    if (cmd.startsWith("25")) {
        long long item = 0;
        if (m_st1 != '2')
            return recusar(',');
        if (!inteiro(cmd.mid(2), item) || cmd.size() != 5)
            return recusar('(');
        if (item < 1 || item > m_itens.size() || m_itens[item - 1].cancelado)
            return recusar('-');
        m_itens[item - 1].cancelado = true;
        // The item's net value goes to the cancellations at once. It then no longer counts in
        // subtotal, so cancelling the whole receipt later does not count it again.
        e.cancelamentos += m_itens[item - 1].total + m_itens[item - 1].ajuste;
        return {};
    }
    if (cmd.startsWith("27")) {
        long long tipo = 0, valor = 0;
        if (m_st1 != '2' || subtotal().sinal() <= 0)
            return recusar(',');
        // The whole receipt is adjusted by amount only: the percent field must be zeros, and types
        // 1 and 3 are refused.
        if (cmd.size() != 2 + 17 || !inteiro(cmd.mid(2, 1), tipo) || cmd.mid(3, 4) != "0000" ||
            !inteiro(cmd.mid(7, 12), valor) || (tipo != 2 && tipo != 4))
            return recusar('(');
        const D v = deCentavos(valor);
        if (tipo == 2 && v >= subtotal())
            return recusar('-');
        m_ajuste = tipo == 2 ? -v : v;
        // State 3 closes the item phase: selling, adjusting or cancelling an item requires an
        // earlier state.
        m_st1 = '3';
        return {};
    }
    if (cmd.startsWith("22")) {
        long long forma = 0, valor = 0;
        if ((m_st1 != '2' && m_st1 != '3' && m_st1 != '4') || subtotal().sinal() <= 0)
            return recusar(',');
        if (cmd.size() != 2 + 2 + 13 || !inteiro(cmd.mid(2, 2), forma) || !inteiro(cmd.mid(4, 13), valor) ||
            valor == 0)
            return recusar('(');
        if (!e.formasPagamento.contains(int(forma)))
            return recusar('/');
        m_pagamentos << Pagamento{int(forma), deCentavos(valor)};
        // With a subtotal of 18.75, a first payment of 10.00 gives state 4 and a second one gives
        // 20.00 and state 5, after which further payments are refused.
        m_st1 = pago() >= subtotal() ? '5' : '4';
        return {};
    }
    if (cmd.startsWith("23")) {
        if (m_st1 != '5')
            return recusar(',');
        // Each message command carries four 49-byte lines, 196 bytes in all, and a receipt takes
        // at most two such commands. The text itself is not kept.
        if (cmd.size() != 2 + 4 * 49)
            return recusar('#');
        if (m_mensagens >= 2)
            return recusar('*');
        ++m_mensagens;
        return {};
    }
    if (cmd == "17") {
        if (m_st1 != '5')
            return recusar(',');
        // The sale reaches the day's totals only now, so a receipt abandoned before this point has
        // nothing to take back from them.
        lancarCupom(1);
        m_st1 = '0';
        m_ultimoCancelavel = true;
        return {};
    }
    if (cmd == "29") {
        if (!emCupom(m_st1))
            return recusar(',');
        // The open receipt was never posted, so its value only joins the cancellations. This must
        // run before the lists are cleared, as subtotal reads them.
        e.cancelamentos += subtotal();
        m_itens.clear();
        m_pagamentos.clear();
        m_ajuste = D();
        m_st1 = '0';
        m_ultimoCancelavel = false;
        return {};
    }
    if (cmd == "2A") {
        if (m_st1 != '0' || !m_ultimoCancelavel)
            return recusar('*');
        // Reverses the posting from the lists kept since the close. The cancellation takes its own
        // COO, and clearing the flag prevents a second reversal.
        lancarCupom(-1);
        e.cancelamentos += subtotal();
        ++e.COO;
        m_ultimoCancelavel = false;
        return {};
    }
    if (cmd == "2E") {
        const D ajustes = m_ajuste;
        // Three 14-digit fields: subtotal, size of the adjustment without its sign, and amount
        // paid.
        return centavos(emCupom(m_st1) ? subtotal() : D(), 14) +
               centavos(ajustes.sinal() < 0 ? -ajustes : ajustes, 14) + centavos(emCupom(m_st1) ? pago() : D(), 14);
    }
    if (cmd.startsWith("0A")) {
        long long pos = 0;
        if (m_st1 != '0' && m_st1 != 'H')
            return recusar('\'');
        if (cmd.size() != 2 + 2 + 15 + 1 || !inteiro(cmd.mid(2, 2), pos) || pos < 1 || pos > 10 ||
            (cmd.at(19) != '0' && cmd.at(19) != '1'))
            return recusar('-');
        const QString desc = QString::fromLatin1(cmd.mid(4, 15)).trimmed();
        if (desc.isEmpty())
            return recusar('+');
        // Starts from the existing entry so that renaming a payment method keeps its accumulated
        // total.
        EstadoFiscalEmulado::FormaPagamento f = e.formasPagamento.value(int(pos));
        f.descricao = desc;
        f.vinculado = cmd.at(19) == '1';
        e.formasPagamento[int(pos)] = f;
        return {};
    }
    if (cmd.startsWith("09")) {
        long long pos = 0;
        if (m_st1 != '0' && m_st1 != 'H')
            return recusar('\'');
        // The byte at position 4 must be 1 or 2 but is not stored; only the description is.
        if (cmd.size() != 2 + 2 + 1 + 15 || !inteiro(cmd.mid(2, 2), pos) || pos < 1 || pos > 20 ||
            (cmd.at(4) != '1' && cmd.at(4) != '2'))
            return recusar('-');
        const QString desc = QString::fromLatin1(cmd.mid(5, 15)).trimmed();
        if (desc.isEmpty())
            return recusar('+');
        EstadoFiscalEmulado::NaoFiscal n = e.naoFiscais.value(int(pos));
        n.descricao = desc;
        e.naoFiscais[int(pos)] = n;
        return {};
    }
    return recusar('$');
}

QByteArray EmuladorICash::registrador(int n, char& st2)
{
    const EstadoFiscalEmulado& e = estado();
    // Register numbers map to slots by an offset: 19 to 35 are tax slots 1 to 17, 45 to 64
    // vouchers 1 to 20, and 65 to 74 payment methods 1 to 10.
    if (n >= 19 && n <= 35) {
        const int slot = n - 18;
        if (!e.aliquotas.contains(slot))
            return QByteArray(20, ' ');
        const auto& a = e.aliquotas[slot];
        const QString indice = QLatin1Char(a.iss ? 'S' : 'T') + posicao(slot);
        return QByteArray(1, a.iss ? 'S' : 'T') + a.valor.paraTextoBrasil(2, false).toLatin1().rightJustified(5, '0') +
               ' ' + centavos(e.totais.value(indice), 13);
    }
    if (n >= 45 && n <= 64) {
        const int slot = n - 44;
        const auto v = e.naoFiscais.value(slot);
        return centavos(v.total, 13) + ' ' + zeros(v.contador, 4) + texto(v.descricao, 15);
    }
    if (n >= 65 && n <= 74) {
        const int slot = n - 64;
        const auto f = e.formasPagamento.value(slot);
        return centavos(f.total, 14) + ' ' + texto(f.descricao, 15) + (f.vinculado ? '1' : '0');
    }
    if (n >= 36 && n <= 41) {
        // Substituted, exempt and not taxed, the ICMS totalizer before the ISS one.
        static const char* const nomes[] = {"F1", "FS1", "I1", "IS1", "N1", "NS1"};
        const QByteArray nome = nomes[n - 36];
        return nome.leftJustified(7, ' ') + centavos(e.totais.value(QString::fromLatin1(nome)), 13);
    }
    const auto outro = [&e](const char* nome) {
        // These counters are kept as text in the state; one that was never written converts to 0.
        return e.outros.value(QStringLiteral("ICash.") + QLatin1String(nome)).toInt();
    };
    switch (n) {
    case 0: return zeros(e.CRO, 4);
    case 1: return zeros(e.CRZ, 4);
    case 2: {
        const int primeiro = estado().outros.value(QStringLiteral("ICash.PrimeiroCOO"), QStringLiteral("1")).toInt();
        return zeros(primeiro, 6) + zeros(e.COO, 6);
    }
    case 3: return zeros(e.GNF, 6);
    case 4: return zeros(e.CCF, 6);
    case 5: return zeros(outro("GRG"), 6);
    case 8: return zeros(outro("CDC"), 4);
    case 9: return centavos(e.grandeTotal, 18);
    case 10: return centavos(e.vendaBruta, 14);
    case 11: return centavos(e.cancelamentos, 14);
    case 12: return centavos(e.descontos, 14);
    case 13: return centavos(e.acrescimos, 14);
    case 81: return e.agora().toString(QStringLiteral("ddMMyyyyHHmmss")).toLatin1();
    // With no movement day open, today's date is given instead.
    case 83: return (e.diaMovimento.isValid() ? e.diaMovimento : e.agora().date()).toString(QStringLiteral("ddMMyyyy")).toLatin1();
    case 85: return identidade.loja;
    case 86: return identidade.numECF;
    case 90: return texto(e.outros.value(QStringLiteral("ICash.Operador")), 10);
    case 94: return identidade.cnpj;
    case 95: return identidade.ie;
    case 82: {
        QByteArray f;
        f += identidade.gavetaAberta ? '1' : '0';
        // Only normal paper reports 1; any other paper condition, not just its absence, gives 0.
        f += papel() == Papel::Normal ? '1' : '0';
        f += identidade.horarioVerao ? '1' : '0';
        return f;
    }
    case 89: return identidade.versao;
    case 91: return identidade.numSerie;
    default: break;
    }
    // The registers this printer leaves unused.
    if (n >= 0 && n <= 95)
        return QByteArray(14, ' ');
    st2 = '-';
    return {};
}

// --- documents and readings --------------------------------------------------------------------------

std::optional<QByteArray> EmuladorICash::executarDocumento(const QByteArray& cmd, char& st2)
{
    EstadoFiscalEmulado& e = estado();
    auto recusar = [&st2](char c) {
        st2 = c;
        return std::optional<QByteArray>(QByteArray());
    };
    const auto nada = std::optional<QByteArray>(QByteArray());
    const bool livre = m_st1 == '0' || m_st1 == 'H';
    // Raises a counter stored as text in the shared state, so it is saved with the rest. Registers
    // 5 and 8 read GRG and CDC back.
    const auto contar = [&e](const char* nome) {
        const QString chave = QStringLiteral("ICash.") + QLatin1String(nome);
        e.outros.insert(chave, QString::number(e.outros.value(chave).toInt() + 1));
    };
    // A line of a report or a linked receipt: the printer's 48 columns.
    const auto linha = [&](char estado) {
        // The parameter hides the method estado() inside this lambda. The line's text is not
        // stored and the state does not change, so any number of lines may follow.
        if (m_st1 != estado)
            return recusar(',');
        if (cmd.size() != 3 + 48)
            return recusar('#');
        return nada;
    };

    // The managerial report and the linked receipt.
    if (cmd == "5601") {
        if (!livre)
            return recusar(',');
        if (e.zPendente(e.agora().date()))
            return recusar('D');
        m_st1 = 'B';
        ++e.COO;
        contar("GRG");
        // Another document has been issued, so the earlier receipt is no longer the last one and
        // can no longer be cancelled.
        m_ultimoCancelavel = m_ultimoNFCancelavel = false;
        return nada;
    }
    if (cmd.startsWith("570"))
        return linha('B');
    if (cmd == "58") {
        if (m_st1 != 'B')
            return recusar(',');
        m_st1 = '0';
        return nada;
    }
    if (cmd.startsWith("47")) {
        // Payment 2, "01", value 13, the receipt's COO.
        long long forma = 0, valor = 0, coo = 0;
        if (!livre)
            return recusar(',');
        // The COO is optional: when it is absent or zero, coo stays 0 and the comparison with the
        // last document is skipped.
        if (cmd.size() < 2 + 2 + 2 + 13 || cmd.mid(4, 2) != "01" || !inteiro(cmd.mid(2, 2), forma) ||
            !inteiro(cmd.mid(6, 13), valor) || (cmd.size() > 19 && !inteiro(cmd.mid(19).trimmed(), coo)))
            return recusar('(');
        // The last receipt's payment by that method, with its linked receipt allowed.
        bool pago = false;
        // Works after the receipt has closed because m_pagamentos is cleared only by the next
        // opening or by a cancellation while open.
        for (const Pagamento& p : m_pagamentos)
            pago = pago || (p.forma == forma && p.valor >= deCentavos(valor));
        if (!pago || !e.formasPagamento.value(int(forma)).vinculado || (coo != 0 && coo != e.COO))
            return recusar('/');
        m_st1 = 'F';
        ++e.COO;
        contar("CDC");
        m_ultimoCancelavel = false;
        return nada;
    }
    if (cmd.startsWith("420"))
        return linha('F');
    if (cmd == "43") {
        if (m_st1 != 'F')
            return recusar(',');
        m_st1 = '0';
        return nada;
    }

    // The non-fiscal receipt.
    if (cmd == "30") {
        if (!livre)
            return recusar(',');
        // The items and payments have lists of their own, while the buyer flag and message counter
        // are shared with the fiscal receipt and so are reset here too.
        m_itensNF.clear();
        m_pagamentosNF.clear();
        m_ajusteNF = D();
        m_consumidor = false;
        m_mensagens = 0;
        m_ultimoCancelavel = m_ultimoNFCancelavel = false;
        m_st1 = '6';
        ++e.COO;
        return nada;
    }
    // Both sums are taken before the command below acts, so they do not include an item or payment
    // that it adds.
    D totalNF = m_ajusteNF;
    for (const auto& [cnf, valor] : m_itensNF)
        totalNF += valor;
    D pagoNF;
    for (const Pagamento& p : m_pagamentosNF)
        pagoNF += p.valor;
    if (cmd.startsWith("31")) {
        long long valor = 0, cnf = 0;
        if (m_st1 != '6' && m_st1 != '7')
            return recusar(',');
        if (cmd.size() != 2 + 12 + 2 || !inteiro(cmd.mid(2, 12), valor) || !inteiro(cmd.mid(14, 2), cnf) || valor == 0)
            return recusar('(');
        if (!e.naoFiscais.contains(int(cnf)))
            return recusar('/');
        m_itensNF << std::pair{int(cnf), deCentavos(valor)};
        m_st1 = '7';
        return nada;
    }
    if (cmd.startsWith("37")) {
        long long tipo = 0, valor = 0;
        if (m_st1 != '7')
            return recusar(',');
        if (cmd.size() != 2 + 17 || !inteiro(cmd.mid(2, 1), tipo) || cmd.mid(3, 4) != "0000" ||
            !inteiro(cmd.mid(7, 12), valor) || (tipo != 2 && tipo != 4))
            return recusar('(');
        if (tipo == 2 && deCentavos(valor) >= totalNF)
            return recusar('-');
        m_ajusteNF = tipo == 2 ? -deCentavos(valor) : deCentavos(valor);
        m_st1 = '8';
        return nada;
    }
    if (cmd.startsWith("32")) {
        long long forma = 0, valor = 0;
        if (m_st1 != '7' && m_st1 != '8' && m_st1 != '9')
            return recusar(',');
        if (cmd.size() != 2 + 2 + 13 || !inteiro(cmd.mid(2, 2), forma) || !inteiro(cmd.mid(4, 13), valor) || valor == 0)
            return recusar('(');
        if (!e.formasPagamento.contains(int(forma)))
            return recusar('/');
        m_pagamentosNF << Pagamento{int(forma), deCentavos(valor)};
        // pagoNF was summed before this payment was appended, so its value is added by hand. With
        // a total of 30.00 and 20.00 already paid, 10.00 more reaches state A.
        m_st1 = pagoNF + deCentavos(valor) >= totalNF ? 'A' : '9';
        return nada;
    }
    if (cmd.startsWith("33")) {
        if (m_st1 != 'A')
            return recusar(',');
        if (cmd.size() != 2 + 4 * 49)
            return recusar('#');
        if (m_mensagens >= 2)
            return recusar('*');
        ++m_mensagens;
        return nada;
    }
    if (cmd == "18") {
        if (m_st1 != 'A')
            return recusar(',');
        lancarNaoFiscal(1);
        m_st1 = '0';
        m_ultimoNFCancelavel = true;
        return nada;
    }
    if (cmd == "38") {
        if (!emNaoFiscal(m_st1))
            return recusar(',');
        // Nothing was posted yet, so only the cancellations grow. totalNF was computed above and
        // is not affected by the clearing that follows.
        e.cancelamentos += totalNF;
        m_itensNF.clear();
        m_pagamentosNF.clear();
        m_ajusteNF = D();
        m_st1 = '0';
        return nada;
    }
    if (cmd == "39") {
        if (!livre || !m_ultimoNFCancelavel)
            return recusar('*');
        // The lists survive the close made by command 18, which lets both the reversal and totalNF
        // use the same items that were posted.
        lancarNaoFiscal(-1);
        e.cancelamentos += totalNF;
        ++e.COO;
        m_ultimoNFCancelavel = false;
        return nada;
    }

    // Withdrawal or supply: voucher 2, payment 2, value 13, then a message block or nothing.
    if (cmd.startsWith("41")) {
        long long cnf = 0, forma = 0, valor = 0;
        if (!livre)
            return recusar(',');
        // Either 19 bytes, or 215 with the message block of four 49-byte lines.
        if (cmd.size() != 2 + 2 + 2 + 13 && cmd.size() != 2 + 2 + 2 + 13 + 4 * 49)
            return recusar('#');
        if (!inteiro(cmd.mid(2, 2), cnf) || !inteiro(cmd.mid(4, 2), forma) || !inteiro(cmd.mid(6, 13), valor) ||
            valor == 0)
            return recusar('(');
        if (!e.naoFiscais.contains(int(cnf)) || !e.formasPagamento.contains(int(forma)))
            return recusar('/');
        // This document is complete in one command, so it is posted at once and the printer's
        // state does not change.
        e.naoFiscais[int(cnf)].total += deCentavos(valor);
        ++e.naoFiscais[int(cnf)].contador;
        ++e.GNF;
        ++e.COO;
        m_ultimoCancelavel = m_ultimoNFCancelavel = false;
        return nada;
    }
    if (cmd == "45") {
        identidade.gavetaAberta = true;
        return nada;
    }
    if (cmd.startsWith("44")) {
        long long n = 0;
        if (cmd.size() != 4 || !inteiro(cmd.mid(2), n))
            return recusar('(');
        return nada;
    }

    // Readings.
    if (cmd == "510" || cmd == "650") {
        if (!livre && m_st1 != 'E')
            return recusar(',');
        if (cmd == "650")
            return leituraX();
        // The printed reading is a document and takes a COO; the serial one returned above leaves
        // the counters and the cancellation flags alone.
        ++e.COO;
        m_ultimoCancelavel = m_ultimoNFCancelavel = false;
        return nada;
    }
    if (cmd.startsWith("72")) {
        if (!livre)
            return recusar(',');
        const QByteArray c = cmd.mid(2);
        // First the direction, then the seconds from 0 to 5. reducaoZ subtracts character codes
        // and depends on this check.
        if (c.size() != 2 || (c.at(0) != '0' && c.at(0) != '1') || c.at(1) < '0' || c.at(1) > '5')
            return recusar('(');
        const QDate hoje = e.agora().date();
        // A second Z on the same day is refused only when no movement has been opened since the
        // first.
        if (e.diaUltimaZ == hoje && !e.diaMovimento.isValid())
            return recusar('C');
        reducaoZ(c);
        return nada;
    }
    if (cmd.startsWith("54")) {
        long long de = 0, ate = 0;
        if (!livre)
            return recusar(',');
        if (cmd.size() != 2 + 4 + 4 + 1 || !inteiro(cmd.mid(2, 4), de) || !inteiro(cmd.mid(6, 4), ate) ||
            (cmd.at(10) != '0' && cmd.at(10) != '1'))
            return recusar('(');
        if (de < 1 || de > ate)
            return recusar('-');
        ++e.COO;
        m_ultimoCancelavel = m_ultimoNFCancelavel = false;
        return nada;
    }
    if (cmd.startsWith("55")) {
        if (!livre)
            return recusar(',');
        const QDate de = QDate::fromString(QString::fromLatin1(cmd.mid(2, 8)), QStringLiteral("ddMMyyyy"));
        const QDate ate = QDate::fromString(QString::fromLatin1(cmd.mid(10, 8)), QStringLiteral("ddMMyyyy"));
        // The dates above may be parsed from a short command, as mid tolerates it and gives an
        // invalid date; the length must still be tested before at(18) is reached.
        if (cmd.size() != 2 + 8 + 8 + 1 || (cmd.at(18) != '0' && cmd.at(18) != '1'))
            return recusar('(');
        if (!de.isValid() || !ate.isValid() || de > ate)
            return recusar(')');
        ++e.COO;
        m_ultimoCancelavel = m_ultimoNFCancelavel = false;
        return nada;
    }
    if (cmd == "660") {
        if (!livre && m_st1 != 'E')
            return recusar(',');
        return memoriaFiscal();
    }
    if (cmd == "71") {
        if (!livre)
            return recusar(',');
        // Each command flips the setting, and register 82 shows it as its third flag.
        identidade.horarioVerao = !identidade.horarioVerao;
        return nada;
    }
    if (cmd.startsWith("70")) {
        if (!livre)
            return recusar(',');
        if (cmd.size() != 2 + 10)
            return recusar('#');
        e.outros.insert(QStringLiteral("ICash.Operador"), QString::fromLatin1(cmd.mid(2)).trimmed());
        return nada;
    }
    return std::nullopt;
}

// The non-fiscal receipt onto its vouchers' and payments' totals (1) or off them (-1).
void EmuladorICash::lancarNaoFiscal(int sinal)
{
    EstadoFiscalEmulado& e = estado();
    const D s(sinal);
    for (const auto& [cnf, valor] : m_itensNF) {
        e.naoFiscais[cnf].total += s * valor;
        // The voucher's counter moves once per item, whereas GNF moves once for the whole receipt.
        e.naoFiscais[cnf].contador += sinal;
    }
    for (const Pagamento& p : m_pagamentosNF)
        if (e.formasPagamento.contains(p.forma))
            e.formasPagamento[p.forma].total += s * p.valor;
    e.GNF += sinal;
}

void EmuladorICash::reducaoZ(const QByteArray& correcao)
{
    EstadoFiscalEmulado& e = estado();
    // The clock set by the driver's few seconds, when it stands still for the test.
    if (e.relogio.isValid() && correcao.at(1) != '0') {
        const int s = correcao.at(1) - '0';
        e.relogio = e.relogio.addSecs(correcao.at(0) == '1' ? -s : s);
    }
    // Read after the correction, since a few seconds near midnight can change the day the Z
    // belongs to.
    const QDate hoje = e.agora().date();
    // Every receipt already raised the grand total: the Z keeps it as it is.
    const D grandeTotal = e.grandeTotal;
    // The gross sale and grand total are captured before e.reducaoZ changes the state, because the
    // fiscal memory record below needs the values of the day being closed.
    const D bruta = e.vendaBruta;
    e.reducaoZ(hoje);
    e.grandeTotal = grandeTotal;
    // Payment and voucher amounts start again with the new day; the vouchers' counters are left
    // running.
    for (auto& f : e.formasPagamento)
        f.total = D();
    for (auto& n : e.naoFiscais)
        n.total = D();
    // One record per Z, with day, gross sale and grand total separated by semicolons. The
    // four-digit padding makes the map's text order follow the numeric order, so memoriaFiscal
    // lists the days in sequence.
    e.outros.insert(QStringLiteral("ICash.MF.%1").arg(e.CRZ, 4, 10, QLatin1Char('0')),
                    hoje.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(';') + bruta.paraTexto() +
                        QLatin1Char(';') + grandeTotal.paraTexto());
    m_ultimoCancelavel = m_ultimoNFCancelavel = false;
    m_st1 = '0';
}

// The fiscal memory's days, one line each.
QByteArray EmuladorICash::memoriaFiscal() const
{
    // The cast is needed to call estado() from a const method; the state is only read here.
    const EstadoFiscalEmulado& e = const_cast<EmuladorICash*>(this)->estado();
    QByteArray r = "MEMORIA FISCAL\r\n";
    const QString prefixo = QStringLiteral("ICash.MF.");
    for (auto it = e.outros.constBegin(); it != e.outros.constEnd(); ++it) {
        if (!it.key().startsWith(prefixo))
            continue;
        const int crz = it.key().mid(prefixo.size()).toInt();
        const QStringList p = it.value().split(QLatin1Char(';'));
        // A record that does not have exactly three parts is skipped rather than printed with
        // gaps.
        if (p.size() != 3)
            continue;
        r += "CRZ " + zeros(crz, 4) + ' ' + p[0].toLatin1() + " VENDA BRUTA " +
             D::deTexto(p[1]).paraTextoBrasil(2, false).toLatin1() + " GT " +
             D::deTexto(p[2]).paraTextoBrasil(2, false).toLatin1() + "\r\n";
    }
    return r;
}

// Returns the text as the data of command 650; montar adds the form feed and the closing status.
QByteArray EmuladorICash::leituraX() const
{
    const EstadoFiscalEmulado& e = const_cast<EmuladorICash*>(this)->estado();
    return "LEITURA X\r\nCOO " + zeros(e.COO, 6) + "\r\nVENDA BRUTA " +
           e.vendaBruta.paraTextoBrasil(2, false).toLatin1() + "\r\nGT " +
           e.grandeTotal.paraTextoBrasil(2, false).toLatin1() + "\r\n";
}

// --- the open receipt in the state file --------------------------------------------------------------

void EmuladorICash::carregarCupom()
{
    const QMap<QString, QString>& o = estado().outros;
    const QString st1 = o.value(QStringLiteral("ICash.ST1"), QStringLiteral("0"));
    // With no saved status the printer starts idle.
    m_st1 = st1.isEmpty() ? '0' : st1.at(0).toLatin1();
    m_itens.clear();
    for (const QString& t : o.value(QStringLiteral("ICash.Itens")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = t.split(QLatin1Char(':'));
        // An item needs its four fields: index, total, adjustment and cancelled flag. Entries of
        // another shape are ignored.
        if (p.size() == 4)
            m_itens << Item{p[0], D::deTexto(p[1]), D::deTexto(p[2]), p[3] == QLatin1String("1")};
    }
    m_pagamentos.clear();
    for (const QString& t : o.value(QStringLiteral("ICash.Pagamentos")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = t.split(QLatin1Char(':'));
        if (p.size() == 2)
            m_pagamentos << Pagamento{p[0].toInt(), D::deTexto(p[1])};
    }
    m_ajuste = D::deTexto(o.value(QStringLiteral("ICash.Ajuste"), QStringLiteral("0")));
    m_consumidor = o.value(QStringLiteral("ICash.Consumidor")) == QLatin1String("1");
    m_mensagens = o.value(QStringLiteral("ICash.Mensagens")).toInt();
    m_ultimoCancelavel = o.value(QStringLiteral("ICash.UltimoCancelavel")) == QLatin1String("1");
}

// Copies the receipt into the state without saving it to disk; the caller does that next. The
// lists of a closed receipt are written too, so it can still be cancelled after a restart.
void EmuladorICash::gravarCupom()
{
    QMap<QString, QString>& o = estado().outros;
    QStringList itens, pagamentos;
    for (const Item& i : m_itens)
        itens << QStringLiteral("%1:%2:%3:%4").arg(i.indice, i.total.paraTexto(), i.ajuste.paraTexto(),
                                                   i.cancelado ? QStringLiteral("1") : QStringLiteral("0"));
    for (const Pagamento& p : m_pagamentos)
        pagamentos << QStringLiteral("%1:%2").arg(p.forma).arg(p.valor.paraTexto());
    o.insert(QStringLiteral("ICash.ST1"), QString(QLatin1Char(m_st1)));
    o.insert(QStringLiteral("ICash.Itens"), itens.join(QLatin1Char(';')));
    o.insert(QStringLiteral("ICash.Pagamentos"), pagamentos.join(QLatin1Char(';')));
    o.insert(QStringLiteral("ICash.Ajuste"), m_ajuste.paraTexto());
    o.insert(QStringLiteral("ICash.Consumidor"), m_consumidor ? QStringLiteral("1") : QStringLiteral("0"));
    o.insert(QStringLiteral("ICash.Mensagens"), QString::number(m_mensagens));
    o.insert(QStringLiteral("ICash.UltimoCancelavel"), m_ultimoCancelavel ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace ecfteste
