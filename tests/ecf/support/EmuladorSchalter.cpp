/*
 * Plays a fiscal printer on a serial line: it cuts incoming bytes into commands, runs them against
 * a receipt and the fiscal state, and answers with a status byte or a data block. aoReceber() and
 * aoOcioso() feed extrairQuadros(), which hands each command to atender(); that calls executar()
 * unless a busy poll, a script, a bad sum or missing paper settles the matter first. A sale runs
 * through abrir(), items, pagar() and fechar(), and its totals are posted by lancar() only at the
 * close. m_mutex guards the shared state, which gravarSchalter() writes into estado().outros so
 * that a later instance can resume.
 */
#include "EmuladorSchalter.h"

namespace ecfteste {

// The names carry the printer's, so they meet no other emulator's in a unity build.
namespace {

using plat::Decimal;

constexpr char schalterESC = 27;

// Adds the bytes as unsigned values, since a plain char may be signed, and keeps the low eight
// bits. A whole frame, check byte included, is good when this gives 0.
quint8 schalterSoma(const QByteArray& b)
{
    quint32 s = 0;
    for (const char c : b)
        s += quint8(c);
    return quint8(s & 0xFF);
}

// A framed data reply: the check byte brings the whole sum to a multiple of 256.
QByteArray schalterQuadro(const QByteArray& semSoma)
{
    // If the bytes sum to 0x45 the check byte is 0xBB, and together they make 0x100. A sum of 0
    // gives 256, which wraps to a check byte of 0.
    return semSoma + char(quint8(256 - schalterSoma(semSoma)) & 0xFF);
}

// Zero-padded to a fixed width; a longer number loses its leading digits, so 1234567 in six places
// becomes "234567" and the fields after it stay in position.
QByteArray schalterNum(long long n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0').right(largura);
}

// Money as the printer writes it: "1.234,56", right-aligned.
QByteArray schalterDinheiro(const Decimal& v, int largura)
{
    // The final true cuts text that is too long at the right end, so a field never exceeds its
    // width and cannot push its neighbours.
    return v.paraTextoBrasil(2, true).toLatin1().rightJustified(largura, ' ', true);
}

// Reads digits as cents: "1050" is 10.50. Anything but digits gives zero with ok false, so callers
// must test ok to tell a bad field from a real zero.
Decimal schalterCentavos(const QByteArray& d, bool* ok = nullptr)
{
    bool bom = SoDigitos(d);
    if (ok)
        *ok = bom;
    return bom ? Decimal::deMantissa(d.toLongLong(), 2) : Decimal();
}

QByteArray schalterTexto(const QString& t, int largura)
{
    return t.toLatin1().leftJustified(largura, ' ', true);
}

}  // namespace

Decimal EmuladorSchalter::Cupom::total() const
{
    Decimal t = ajuste;
    for (const Item& i : itens)
        if (!i.cancelado)
            t += i.total - i.desconto;
    return t;
}

// Sums what was handed over, so it may exceed total(); fechar() refuses only a sum below it.
Decimal EmuladorSchalter::Cupom::pago() const
{
    Decimal t;
    for (const auto& p : pagos)
        t += p.second;
    return t;
}

EmuladorSchalter::EmuladorSchalter(int numeroCOM, const QString& arquivoEstado, const QByteArray& firmware)
    : EmuladorECF(numeroCOM, arquivoEstado), m_firmware(firmware)
{
    // Loaded before iniciar(), so the first command meets the restored state. A firmware saved
    // there replaces the one passed to the constructor.
    carregarSchalter();
    iniciar();
}

EmuladorSchalter::~EmuladorSchalter()
{
    // Called here because by the time the base destructor runs, this class's members and overrides
    // no longer exist.
    parar();
}

// Takes effect with the next command, as novo() reads the firmware afresh each time. It reaches
// estado().outros only when gravarSchalter() next runs.
void EmuladorSchalter::definirFirmware(const QByteArray& firmware)
{
    std::lock_guard trava(m_mutex);
    m_firmware = firmware;
}

QByteArray EmuladorSchalter::firmware() const
{
    std::lock_guard trava(m_mutex);
    return m_firmware;
}

// Tells the two command dialects apart by the first character of the firmware: "3" or more sells
// with 0xD0 and has the special rates at 16 to 18, less sells with 0xD6 and has them at 12 to 14.
// firmware() locks m_mutex, and vender() gets here with that lock already held, so the mutex must
// allow the same thread to lock it again.
bool EmuladorSchalter::novo() const
{
    return firmware().left(1).toInt() >= 3;
}

void EmuladorSchalter::pollsImpressao(int n)
{
    std::lock_guard trava(m_mutex);
    m_pollsImpressao = n;
}

QList<QByteArray> EmuladorSchalter::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

// Filters the log down to commands that act, dropping the status poll, the X reading's data and
// the queries 0xE0 to 0xE8. It works on the copy comandos() returns, so the lock is not held
// during the loop. at(0) needs no length test because extrairQuadros() passes on no empty command.
QList<QByteArray> EmuladorSchalter::executados() const
{
    QList<QByteArray> r;
    for (const QByteArray& c : comandos()) {
        const quint8 b = quint8(c.at(0));
        if (b != 0xDF && b != 0x12 && (b < 0xE0 || b > 0xE8))
            r << c;
    }
    return r;
}

void EmuladorSchalter::limparComandos()
{
    std::lock_guard trava(m_mutex);
    m_comandos.clear();
}

EmuladorSchalter::Cupom EmuladorSchalter::cupom() const
{
    std::lock_guard trava(m_mutex);
    return m_cupom;
}

// --- the line ------------------------------------------------------------------------------------

int EmuladorSchalter::tamanhoCampos(const QByteArray& c)
{
    // Gives the number of bytes after the command byte, check byte excluded, or -1 for a command
    // not listed. extrairQuadros() finds the end of a frame with it and executar() verifies the
    // length again, so a new command must be entered here before either can handle it.
    switch (quint8(c.at(0))) {
    case 0xDF: case 0xE0: case 0xE4: case 0xE5: case 0xE1: case 0xE2: case 0xE3: case 0xE7: case 0xE8:
    case 0xFA:
        return 2;
    case 0xEC:
        return 3;
    case 0x12: case 0x01: case 0xD1: case 0xDD:
        return 1;
    case 0x05:
        return 31;
    case 0xD0:
        return 111;
    case 0xD6:
        return 89;
    case 0xD3:
        return 77;
    case 0xD4:
        return 34;
    case 0xD9:
        return 37;
    case 0xD5:
        return 25;
    case 0x06: case 0xC7:
        return 10;
    case 0x07:
        return 14;
    case 0x10: case 0x13: case 0x14:
        return 8;
    case 0xDE:
        return 17;
    case 0x16:
        return 13;
    case 0x15:
        return 21;
    case '"':
        return 7;
    case '$':
        return 22;
    case '#':
        return 49;
    default:
        return -1;
    }
}

// Bytes may arrive in pieces of any size; they gather in m_entrada until a frame is complete. The
// time of the last arrival lets aoOcioso() recognise a frame that will not be finished.
void EmuladorSchalter::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    m_entrada += bytes;
    m_ultimoByte = agoraMs();
    extrairQuadros(false);
}

void EmuladorSchalter::aoOcioso()
{
    std::lock_guard trava(m_mutex);
    // More than 50 ms of quiet means the rest is not coming, so what is left is handled as it
    // stands instead of blocking the commands after it.
    if (!m_entrada.isEmpty() && agoraMs() - m_ultimoByte > 50)
        extrairQuadros(true);
}

// Takes complete frames off the front of m_entrada until none is left. With ocioso false an
// unfinished frame waits for more bytes; with ocioso true it is either dropped or handed on as it
// is, so the buffer ends up empty.
void EmuladorSchalter::extrairQuadros(bool ocioso)
{
    for (;;) {
        const qsizetype inicio = m_entrada.indexOf(schalterESC);
        if (inicio < 0) {
            m_entrada.clear();
            return;
        }
        // Bytes before the ESC are noise and go unanswered; from here on the frame starts at index
        // 0.
        m_entrada.remove(0, inicio);
        if (m_entrada.size() < 2) {
            if (ocioso)
                m_entrada.clear();
            return;
        }
        // A text line has neither a fixed length nor a check byte: it ends at the carriage return,
        // and so counts as having a good sum. For ESC n A B CR the return is at 4 and the command
        // becomes "nAB".
        if (m_entrada.at(1) == 'n') {
            const qsizetype cr = m_entrada.indexOf('\r');
            if (cr < 0) {
                if (ocioso)
                    m_entrada.clear();
                return;
            }
            const QByteArray linha = m_entrada.mid(1, cr - 1);
            m_entrada.remove(0, cr + 1);
            atender(linha, true);
            continue;
        }
        if (m_entrada.at(1) != 'f') {
            // Only this ESC is dropped, not the byte after it, because that byte may itself be the
            // ESC of a real frame.
            m_entrada.remove(0, 1);
            continue;
        }
        // The shortest frame is ESC, "f", the command and a check byte. A shorter remainder is
        // discarded without a reply once the line is quiet.
        if (m_entrada.size() < 4) {
            if (ocioso)
                m_entrada.clear();
            return;
        }
        const int campos = tamanhoCampos(m_entrada.mid(2, 1));
        // ESC and "f", the command byte, its fields and the check byte: the status poll 0xDF with
        // two field bytes takes 2 + 1 + 2 + 1 = 6.
        qsizetype total = campos < 0 ? -1 : 2 + 1 + campos + 1;
        if (total < 0 || m_entrada.size() < total) {
            // An unknown command, or one cut short: whatever came before the quiet is the frame.
            if (!ocioso)
                return;
            total = m_entrada.size();
        }
        const QByteArray quadro = m_entrada.left(total);
        m_entrada.remove(0, total);
        // The command text loses ESC, "f" and the last byte, which is taken for the check byte
        // even in a frame cut short. The sum covers the whole frame, and a wrong one is still
        // passed on because the printer answers it.
        atender(quadro.mid(2, quadro.size() - 3), schalterSoma(quadro) == 0);
    }
}

// Decides which commands need paper and leave busy polls behind them. Queries, programming and the
// clock do not, so they still run with the paper out.
bool EmuladorSchalter::imprime(const QByteArray& c)
{
    switch (quint8(c.at(0))) {
    case 0x01: case 0x05: case 0xD0: case 0xD6: case 0xD3: case 0xD4: case 0xD1: case 0xD9: case 0xD5: case 0x06:
    case 0x07: case 0xC7: case 0xEC: case 0x10: case 0x13: case 0x14: case 'n': case 0xDD: case 0xDE:
        return true;
    // Only kinds 1 and 2 of the memory reading go to paper; the others come back over the line.
    // The length is tested because a cut frame gets here before executar() has checked it.
    case 0x15:
        return c.size() > 1 && (c.at(1) == 1 || c.at(1) == 2);
    default:
        return false;
    }
}

// Settles one command in a fixed order: busy, script, checksum, paper, then execution. Callers
// must hold m_mutex.
void EmuladorSchalter::atender(const QByteArray& comando, bool somaBoa)
{
    // Logged before anything can return, so unanswered polls and badly summed commands show up in
    // comandos() too.
    m_comandos << comando;
    const bool poll = comando == "\xDF  ";
    // A busy printer shows it by silence: the poll gets no reply at all, and the host has to ask
    // again.
    if (poll && ocupado())
        return;
    // Any command other than the poll ends the busy period at once, so polls left over from one
    // document do not delay the next.
    if (!poll)
        ocupar(0);
    const auto roteiro = roteiroPara(comando);
    // A script that replaces the command answers in its stead: nothing is executed and nothing is
    // saved.
    if (roteiro && roteiro->substitui()) {
        responderComando(roteiro, {});
        return;
    }
    QByteArray r;
    const bool imprimindo = imprime(comando);
    // With a bad sum, or with paper out for a printing command, executar() is not called, so the
    // receipt and the counters stay as they were and the host may send the same command again.
    if (!somaBoa) {
        r = QByteArray(1, char(79));
    } else if (imprimindo && papel() == Papel::Acabou) {
        r = QByteArray(1, char(81));
    } else {
        r = executar(comando);
        // Success is a single zero byte. With paper low the command has already run although the
        // reply is 81, the same code as for paper out, where it has not. Otherwise the busy polls
        // start, unless the script brings its own number.
        if (imprimindo && r == QByteArray(1, '\0')) {
            if (papel() == Papel::Pouco)
                r = QByteArray(1, char(81));
            else if (!(roteiro && roteiro->ocupado > 0))
                ocupar(m_pollsImpressao);
        }
    }
    // gravarSchalter() only fills estado().outros, so it has to come before gravarEstado(). Both
    // run after a refusal as well.
    gravarSchalter();
    gravarEstado();
    responderComando(roteiro, r);
}

// --- replies -------------------------------------------------------------------------------------

QByteArray EmuladorSchalter::dados(char comando, int comprimento, const QList<QPair<int, QByteArray>>& campos) const
{
    // comprimento counts the check byte, and field positions count from 1 as in the protocol, with
    // ESC, "f" and the command at 1 to 3. A reply of length 8 therefore has data at 4 to 7 and its
    // check byte at 8.
    QByteArray r(comprimento - 1, ' ');
    r[0] = schalterESC;
    r[1] = 'f';
    r[2] = comando;
    for (const auto& c : campos)
        r.replace(c.first - 1, c.second.size(), c.second);
    // A field running past the end would lengthen the text; cutting it back here keeps the reply
    // at its fixed length.
    return schalterQuadro(r.left(comprimento - 1));
}

QByteArray EmuladorSchalter::status()
{
    // The first match wins: an open report or linked receipt comes before the receipt, and a
    // pending Z reduction shows only when none of them is open. Doc::Cabecalho has no letter of
    // its own and reads as "q" or "L".
    char letra = 'L';
    if (m_doc == Doc::Relatorio)
        letra = 'z';
    else if (m_doc == Doc::Vinculado)
        letra = 'Z';
    else if (m_cupom.aberto)
        letra = m_cupom.pagamento ? '{' : 'A';
    else if (estado().zPendente(estado().agora().date()))
        letra = 'q';
    // Paper low and paper out set the same flag; only the reply to a printing command shows
    // whether it ran.
    const char flags = papel() == Papel::Normal ? 0 : 2;
    return dados(char(0xDF), 8, {{4, QByteArray(1, char(1))}, {6, QByteArray(1, letra)}, {7, QByteArray(1, flags)}});
}

QByteArray EmuladorSchalter::dadosVenda()
{
    const QDateTime agora = estado().agora();
    // Selling, the open receipt's number; else (paying too) the next one.
    const int coo = m_cupom.aberto && !m_cupom.pagamento ? estado().COO : estado().COO + 1;
    // With COO at 120, an open receipt still selling reports 120; once it is being paid, or with
    // nothing open, the reply says 121. Position 8 is "0" for a non-fiscal or linked receipt and
    // "2" otherwise.
    return dados(char(0xE0), 73,
                 {{4, "0001"},
                  {8, m_cupom.naoFiscal || m_doc == Doc::Vinculado ? "0" : "2"},
                  {9, schalterNum(coo, 6)},
                  {17, agora.time().toString(QStringLiteral("hhmmss")).toLatin1()},
                  {23, agora.date().toString(QStringLiteral("dd/MM/yy")).toLatin1()},
                  {31, schalterDinheiro(m_cupom.aberto ? m_cupom.total() : Decimal(), 21)},
                  {55, schalterDinheiro(estado().grandeTotal, 18)}});
}

QByteArray EmuladorSchalter::dadosLeituraX()
{
    // Before the first sale of a period there is no movement day, so today's date stands in for
    // it.
    const QDate dia = estado().diaMovimento.isValid() ? estado().diaMovimento : estado().agora().date();
    // The special rates are kept under the letters "F", "I" and "N", which lancar() puts in place
    // of their numeric indices.
    const auto total = [this](const char* indice) { return estado().totais.value(QLatin1String(indice)); };
    return dados(char(0x12), 748,
                 {{4, schalterNum(estado().CRZ + 1, 4)},
                  {8, dia.toString(QStringLiteral("dd/MM/yy")).toLatin1()},
                  {16, schalterNum(estado().CRO, 4)},
                  {20, schalterNum(estado().outros.value(QStringLiteral("Schalter.COOInicial")).toInt(), 6)},
                  {38, schalterDinheiro(estado().cancelamentos, 21)},
                  {59, schalterDinheiro(estado().descontos, 21)},
                  {80, schalterDinheiro(estado().acrescimos, 21)},
                  {101, schalterDinheiro(estado().vendaBruta, 21)},
                  {122, schalterDinheiro(total("F"), 18)},
                  {140, schalterDinheiro(total("I"), 18)},
                  {158, schalterDinheiro(total("N"), 18)}});
}

QByteArray EmuladorSchalter::executar(const QByteArray& c)
{
    const QByteArray ok(1, '\0');
    const quint8 cmd = quint8(c.at(0));
    // An unlisted command gives 1 + -1 = 0, which no command's size equals, so it is refused here
    // with 107, and a known one of the wrong length with 89. The handlers index their fields at
    // fixed offsets and rely on this check. Only the text line "n" may have any length.
    if (c.size() != 1 + tamanhoCampos(c) && cmd != 'n')
        return QByteArray(1, char(tamanhoCampos(c) < 0 ? 107 : 89));
    const QByteArray f = c.mid(1);
    switch (cmd) {
    case 0xDF:
        return status();
    case 0xE0:
        return dadosVenda();
    case 0xE4:
        return dados(char(0xE4), 53, {{31, m_firmware.left(4)}, {36, "SC00012345"}});
    case 0xE5:
        return dados(char(0xE5), 268,
                     {{151, "0001"}, {161, QByteArray("12.345.678/0001-95").leftJustified(18)},
                      {180, QByteArray("123.456.789.110").leftJustified(15)}});
    case 0x12:
        return dadosLeituraX();
    case 0xE8: {
        // Eight bytes with the number at 6-8: its last digit is also the byte that completes the
        // sum, and the byte at 4 balances it.
        const QByteArray n = schalterNum(m_cupom.aberto ? int(m_cupom.itens.size()) : 0, 3);
        // For a count of "000" the bytes add up to 27 + 102 + 232 + 0 + 32 + 144 = 537, or 25
        // modulo 256, so the byte at 4 becomes 231. Cancelled items are counted too, since they
        // stay in the list.
        QByteArray r = QByteArray(1, schalterESC) + "f\xE8" + '\0' + ' ' + n;
        r[3] = char(quint8(0 - schalterSoma(r)) & 0xFF);
        return r;
    }
    case 0xE7:
        return pendente(f);
    case 0xDD:
        return abrirNaoFiscal();
    case 0xDE:
        return abrirVinculado(f);
    case 0x15:
        return leituraMF(f);
    case 0x16:
        return relogio(f);
    case 0xE1: case 0xE2: case 0xE3: {
        if (!SoDigitos(f))
            return QByteArray(1, char(89));
        const int i = f.toInt();
        if (cmd == 0xE1) {
            if (i > 15)
                return QByteArray(1, char(92));
            // value() yields a default entry for a rate not programmed, so this query answers with
            // data where those for payment methods and vouchers answer "N". The total is looked up
            // by the two-digit index, such as "05".
            const auto a = estado().aliquotas.value(i);
            const QString indice = QString::number(i).rightJustified(2, QLatin1Char('0'));
            return dados(char(0xE1), 42,
                         {{4, a.iss ? "S" : "T"}, {5, a.valor.paraTextoBrasil(2, false).toLatin1().rightJustified(5, '0')},
                          {11, schalterDinheiro(estado().totais.value(indice), 16)}});
        }
        if (i > 19)
            return QByteArray(1, char(89));
        if (cmd == 0xE2) {
            if (!estado().formasPagamento.contains(i))
                return dados(char(0xE2), 48, {{4, "N"}});
            const auto p = estado().formasPagamento.value(i);
            return dados(char(0xE2), 48,
                         {{4, "S"}, {5, p.vinculado ? "S" : "N"}, {6, schalterTexto(p.descricao, 20)},
                          {27, schalterDinheiro(p.total, 20)}});
        }
        if (!estado().naoFiscais.contains(i))
            return dados(char(0xE3), 124, {{4, "N"}});
        const auto n = estado().naoFiscais.value(i);
        // programar() stores the voucher's extras as "flags;method". If there are none, the
        // padding makes all five flags "N"; the fifth tells whether the voucher opens a linked
        // receipt.
        const QStringList extra = estado().outros.value(QStringLiteral("Schalter.CNF.%1").arg(i)).split(QLatin1Char(';'));
        const QByteArray flags = extra.value(0).toLatin1().leftJustified(5, 'N');
        return dados(char(0xE3), 124,
                     {{4, "S"}, {5, schalterTexto(n.descricao, 20)}, {30, flags.mid(4, 1) == "S" ? "S" : "N"},
                      {31, extra.value(1).toLatin1().leftJustified(2, ' ', true)}, {34, schalterNum(n.contador, 6)},
                      {48, schalterDinheiro(n.total, 18)}});
    }
    case 0x01:
        return f == "\x92" ? abrir() : QByteArray(1, char(89));
    case 0x05:
        // The fields are accepted without being kept; only an open receipt is required.
        if (!m_cupom.aberto)
            return QByteArray(1, char(69));
        return ok;
    case 0xD0: case 0xD6:
        // The same command carries a voucher once 0xDD has turned the receipt into a non-fiscal
        // one.
        if (m_cupom.naoFiscal)
            return itemNaoFiscal(f);
        return vender(c);
    case 0xD3:
        return descontoItem(f);
    case 0xD4:
        return cancelarItem(f);
    case 0xD1:
        if (!m_cupom.aberto)
            return QByteArray(1, char(69));
        // From here on vender() refuses further items and cancelarItem() refuses to cancel any.
        m_cupom.pagamento = true;
        return ok;
    case 0xD9:
        return ajustar(f);
    case 0xD5:
        return pagar(f);
    case 'n':
        return ok;
    case 0x06:
        return fechar();
    case 0x07:
        return cancelarAberto();
    case 0xC7:
        // The same command cancels whichever document closed last. For a linked receipt only COO
        // moves and no total is reversed; fechar() has already cleared m_ultimoCancelavel, so
        // repeating the command cannot reach the sale before it.
        if (m_ultimoVinculado && !m_cupom.aberto && m_doc == Doc::Nenhum) {
            m_ultimoVinculado = false;
            ++estado().COO;
            return ok;
        }
        return cancelarUltimo();
    case 0xEC: case 0xFA:
        return ok;
    case 0x10:
        if (m_cupom.aberto)
            return QByteArray(1, char(65));
        // The report stays open until fechar(). Printing another document also ends the chance to
        // cancel the last receipt, as it does for 0x14, which leaves nothing open.
        m_doc = Doc::Relatorio;
        ++estado().COO;
        m_ultimoCancelavel = false;
        return ok;
    case 0x14:
        if (m_cupom.aberto)
            return QByteArray(1, char(65));
        ++estado().COO;
        m_ultimoCancelavel = false;
        return ok;
    case 0x13:
        return reducaoZ();
    case '"': case '$': case '#':
        return programar(c);
    default:
        return QByteArray(1, char(107));
    }
}

// --- the receipt -----------------------------------------------------------------------------------

QByteArray EmuladorSchalter::abrir()
{
    if (m_cupom.aberto || m_doc != Doc::Nenhum)
        return QByteArray(1, char(68));
    const QDate hoje = estado().agora().date();
    // With the day closed or its Z reduction due no sale may start, but receipts already paid may
    // still need their linked receipts. So only a header is opened, and COO and CCF do not move
    // until abrirVinculado() turns it into a document.
    if (!m_pendentes.isEmpty() && (estado().zPendente(hoje) || estado().diaUltimaZ == hoje)) {
        // Only a pending linked receipt may follow.
        m_doc = Doc::Cabecalho;
        return QByteArray(1, '\0');
    }
    if (estado().zPendente(hoje))
        return QByteArray(1, char(113));
    if (estado().diaUltimaZ == hoje)
        return QByteArray(1, char(114));
    // The first receipt after a reduction fixes the movement day. COO has not been raised yet,
    // hence the + 1: with COO at 120 the first number recorded is 121, the one this receipt gets.
    if (!estado().diaMovimento.isValid()) {
        estado().diaMovimento = hoje;
        estado().outros.insert(QStringLiteral("Schalter.COOInicial"), QString::number(estado().COO + 1));
    }
    ++estado().COO;
    ++estado().CCF;
    m_cupom = Cupom();
    m_cupom.aberto = true;
    estado().estado = estVenda;
    return QByteArray(1, '\0');
}

// An index is two characters: either one of the three special rates, from 12 or 16 according to
// the firmware, or a programmed rate up to 15. lancar() uses the same base, so the two must change
// together.
bool EmuladorSchalter::aliquotaValida(const QString& indice)
{
    bool ok = false;
    const int i = indice.toInt(&ok);
    if (!ok || indice.size() != 2)
        return false;
    const int base = novo() ? 16 : 12;
    if (i >= base && i <= base + 2)
        return true;
    return i <= 15 && estado().aliquotas.contains(i);
}

// Each firmware generation has its own sale command and refuses the other's with 107. The item is
// built and checked completely before it joins the receipt, so a refusal leaves the receipt
// untouched.
QByteArray EmuladorSchalter::vender(const QByteArray& c)
{
    if (!m_cupom.aberto)
        return QByteArray(1, char(69));
    if (m_cupom.pagamento)
        return QByteArray(1, char(87));
    Item item;
    bool ok = false;
    if (quint8(c.at(0)) == 0xD0) {
        if (!novo())
            return QByteArray(1, char(107));
        // 0xD0, 4 blanks, code 13, blank, description 62, quantity 7, "x", unit 2, 9 blanks, the
        // decimals digit, the price 9, the rate index.
        const QByteArray qtd = c.mid(81, 7);
        const QByteArray casas = c.mid(100, 1);
        const QByteArray preco = c.mid(101, 9);
        item.aliquota = QString::fromLatin1(c.mid(110));
        if (c.at(88) != 'x' || (casas != "2" && casas != "3") || !SoDigitos(preco))
            return QByteArray(1, char(136));
        const Decimal q = Decimal::deTextoBrasil(QString::fromLatin1(qtd), &ok);
        if (!ok || q.sinal() <= 0)
            return QByteArray(1, char(136));
        // The decimals digit places the point in the price: "000001234" with "3" is 1.234. A
        // quantity of 2,5 then makes 3.085, rounded half up to 3.09.
        const Decimal p = Decimal::deMantissa(preco.toLongLong(), casas.toInt());
        item.total = (q * p).arredondado(2, Decimal::Arredondamento::MeioParaCima);
    } else {
        if (novo())
            return QByteArray(1, char(107));
        // 0xD6, code 10, description 48, quantity 9 ("##,##0.00"), price 10, total 10, rate index.
        const Decimal q = Decimal::deTextoBrasil(QString::fromLatin1(c.mid(59, 9)), &ok);
        bool okp = false;
        const Decimal p = Decimal::deTextoBrasil(QString::fromLatin1(c.mid(68, 10)), &okp);
        bool okt = false;
        item.total = schalterCentavos(c.mid(78, 10), &okt);
        item.aliquota = QString::fromLatin1(c.mid(88));
        if (!ok || !okp || !okt || q.sinal() <= 0)
            return QByteArray(1, char(141));
        // Here the host sends the total and the printer checks it: 3 at 1,99 must come with
        // "0000000597". A difference of one cent is refused with 70.
        if ((q * p).arredondado(2, Decimal::Arredondamento::MeioParaCima) != item.total)
            return QByteArray(1, char(70));
    }
    if (!aliquotaValida(item.aliquota))
        return QByteArray(1, char(92));
    m_cupom.itens << item;
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::descontoItem(const QByteArray& f)
{
    if (!m_cupom.aberto || m_cupom.itens.isEmpty())
        return QByteArray(1, char(69));
    // The length is given explicitly because the prefix holds a zero byte, at which a plain
    // literal would end.
    if (!f.startsWith(QByteArray("\x03\x20\x00", 3)))
        return QByteArray(1, char(89));
    bool ok = false;
    const Decimal v = schalterCentavos(f.mid(68, 9), &ok);
    Item& item = m_cupom.itens.last();
    // The discount must stay below the item's total, and a second one on the same item is refused.
    // A discount of zero is accepted and leaves the item open to another.
    if (!ok || v >= item.total)
        return QByteArray(1, char(70));
    if (!item.desconto.ehZero())
        return QByteArray(1, char(102));
    item.desconto = v;
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::cancelarItem(const QByteArray& f)
{
    const int n = f.left(4).toInt();
    // Numbers count from 1, and text that is not a number reads as 0 and is refused. The bounds
    // are tested before the list is indexed, so the order of these conditions matters.
    if (!m_cupom.aberto || m_cupom.pagamento || n < 1 || n > m_cupom.itens.size() || m_cupom.itens[n - 1].cancelado)
        return QByteArray(1, char(88));
    // Marked, not removed, so the items after it keep their numbers.
    m_cupom.itens[n - 1].cancelado = true;
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::ajustar(const QByteArray& f)
{
    if (!m_cupom.aberto)
        return QByteArray(1, char(69));
    bool ok = false;
    const Decimal v = schalterCentavos(f.mid(27, 10), &ok);
    if (!ok || (f.at(0) != 0 && f.at(0) != 1))
        return QByteArray(1, char(89));
    // One adjustment per receipt, discount or surcharge. It also starts the payment phase, so the
    // items it was worked out on can no longer change.
    if (!m_cupom.ajuste.ehZero())
        return QByteArray(1, char(87));
    m_cupom.pagamento = true;
    m_cupom.ajuste = f.at(0) == 0 ? -v : v;
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::pagar(const QByteArray& f)
{
    if (!m_cupom.aberto)
        return QByteArray(1, char(69));
    if (m_cupom.itens.isEmpty())
        return QByteArray(1, char(126));
    bool ok = false;
    const Decimal v = schalterCentavos(f.mid(15, 10), &ok);
    if (!ok)
        return QByteArray(1, char(89));
    QString forma = QString::fromLatin1(f.mid(13, 2));
    // Older firmware names no payment method: the field must be blank and the payment goes to
    // method 00. Newer firmware requires a programmed one.
    if (!novo()) {
        if (forma != QLatin1String("  "))
            return QByteArray(1, char(89));
        forma = QStringLiteral("00");
    } else if (!estado().formasPagamento.contains(forma.toInt()) || !SoDigitos(forma.toLatin1())) {
        return QByteArray(1, char(149));
    }
    m_cupom.pagamento = true;
    // The amount is kept as handed over, and several payments may add up. With 10.00 paid on a
    // total of 8.00, the method's total later grows by 10.00.
    m_cupom.pagos << qMakePair(forma, v);
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::fechar()
{
    // Reports and linked receipts carry no payments, so they close before the receipt checks.
    // Remembering which of the two it was lets 0xC7 cancel a linked receipt.
    if (m_doc == Doc::Relatorio || m_doc == Doc::Vinculado) {
        m_ultimoVinculado = m_doc == Doc::Vinculado;
        m_ultimoCancelavel = false;
        m_doc = Doc::Nenhum;
        return QByteArray(1, '\0');
    }
    if (!m_cupom.aberto)
        return QByteArray(1, char(69));
    if (m_cupom.pagos.isEmpty())
        return QByteArray(1, char(86));
    if (m_cupom.pago() < m_cupom.total())
        return QByteArray(1, char(73));
    lancar(m_cupom, 1);
    if (!m_cupom.naoFiscal) {
        // Each payment by a method tied to a linked voucher takes the lowest free slot under this
        // receipt's COO, so two such payments take two slots. Only slots 0 to 29 exist, and past
        // them nothing is queued.
        for (const auto& p : m_cupom.pagos) {
            if (!estado().formasPagamento.value(p.first.toInt()).vinculado)
                continue;
            int slot = 0;
            while (m_pendentes.contains(slot))
                ++slot;
            if (slot < 30)
                m_pendentes.insert(slot, {p.first.toInt(), p.second, estado().COO});
        }
    }
    // The copy is what cancelarUltimo() posts back with the sign turned, so it has to be taken
    // before m_cupom is cleared. A non-fiscal receipt cannot be cancelled once closed.
    m_ultimo = m_cupom;
    m_ultimo.aberto = false;
    m_ultimoCancelavel = !m_cupom.naoFiscal;
    m_ultimoVinculado = false;
    m_cupom = Cupom();
    estado().estado = estLivre;
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::cancelarAberto()
{
    if (!m_cupom.aberto)
        return QByteArray(1, char(88));
    // Nothing was posted to the rates or methods while the receipt was open, so only the
    // cancellations grow and there is nothing to reverse.
    estado().cancelamentos += m_cupom.total();
    m_cupom = Cupom();
    m_ultimoCancelavel = false;
    estado().estado = estLivre;
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::cancelarUltimo()
{
    if (m_cupom.aberto)
        return QByteArray(1, char(90));
    if (!m_ultimoCancelavel)
        return QByteArray(1, char(91));
    // Takes the receipt back out of the rate and method totals, while gross sales, grand total and
    // discounts keep it. The cancellation has a COO of its own and can be done once.
    lancar(m_ultimo, -1);
    estado().cancelamentos += m_ultimo.total();
    ++estado().COO;
    m_ultimoCancelavel = false;
    return QByteArray(1, '\0');
}

void EmuladorSchalter::lancar(const Cupom& c, int sinal)
{
    const Decimal s(sinal);
    for (const Item& i : c.itens) {
        if (i.cancelado)
            continue;
        // In a non-fiscal receipt aliquota holds the voucher's index, so these items feed the
        // voucher's total and counter and leave sales and rates alone.
        if (c.naoFiscal) {
            auto& n = estado().naoFiscais[i.aliquota.toInt()];
            n.total += s * i.total;
            n.contador += sinal;
            continue;
        }
        QString indice = i.aliquota;
        const int base = novo() ? 16 : 12;
        const int n = indice.toInt();
        if (n == base)
            indice = QStringLiteral("F");
        else if (n == base + 1)
            indice = QStringLiteral("I");
        else if (n == base + 2)
            indice = QStringLiteral("N");
        estado().totais[indice] += s * (i.total - i.desconto);
        if (sinal > 0) {
            estado().vendaBruta += i.total;
            estado().grandeTotal += i.total;
            estado().descontos += i.desconto;
        }
    }
    if (sinal > 0) {
        if (c.ajuste.sinal() < 0)
            estado().descontos -= c.ajuste;
        else
            estado().acrescimos += c.ajuste;
    }
    for (const auto& p : c.pagos)
        estado().formasPagamento[p.first.toInt()].total += s * p.second;
}

QByteArray EmuladorSchalter::programar(const QByteArray& c)
{
    const QByteArray indice = c.mid(1, 2);
    if (!SoDigitos(indice))
        return QByteArray(1, char(89));
    const int i = indice.toInt();
    // Refused with a receipt open, so a rate or method cannot change underneath its items and
    // payments.
    if (m_cupom.aberto)
        return QByteArray(1, char(65));
    if (c.at(0) == '"') {
        if (i > 15 || (c.at(3) != 'T' && c.at(3) != 'S') || !SoDigitos(c.mid(4, 4)))
            return QByteArray(1, char(89));
        // The four digits are hundredths of a percent: "1800" is 18.00.
        estado().aliquotas[i] = {Decimal::deMantissa(c.mid(4, 4).toInt(), 2), c.at(3) == 'S'};
    } else if (c.at(0) == '$') {
        if (i > 19)
            return QByteArray(1, char(89));
        const auto anterior = estado().formasPagamento.value(i);
        // A method programmed again keeps its total but loses its link to a voucher. Programming
        // the voucher sets the link, so methods must come first.
        estado().formasPagamento[i] = {QString::fromLatin1(c.mid(3, 20)).trimmed(), anterior.total, false};
    } else {
        if (i > 19)
            return QByteArray(1, char(89));
        const QByteArray flags = c.mid(43, 5);
        const QByteArray forma = c.mid(48, 2);
        // "-1" means the voucher has no payment method; any other must already be programmed,
        // since the link is written into its entry below.
        if (forma != "-1" && (!SoDigitos(forma) || !estado().formasPagamento.contains(forma.toInt())))
            return QByteArray(1, char(149));
        estado().naoFiscais[i] = {QString::fromLatin1(c.mid(3, 20)).trimmed(), {}, 0};
        estado().outros.insert(QStringLiteral("Schalter.CNF.%1").arg(i),
                               QString::fromLatin1(flags + ';' + forma));
        if (flags.size() == 5 && flags.at(4) == 'S' && forma != "-1")
            estado().formasPagamento[forma.toInt()].vinculado = true;
    }
    return QByteArray(1, '\0');
}

// --- other documents -------------------------------------------------------------------------------

QMap<int, EmuladorSchalter::Pendente> EmuladorSchalter::pendentes() const
{
    std::lock_guard trava(m_mutex);
    return m_pendentes;
}

// Saves at once, because this is called from outside the line and no command follows to do it. A
// slot already in use is overwritten.
void EmuladorSchalter::definirPendente(int slot, const Pendente& p)
{
    std::lock_guard trava(m_mutex);
    m_pendentes.insert(slot, p);
    gravarSchalter();
    gravarEstado();
}

QByteArray EmuladorSchalter::abrirNaoFiscal()
{
    // Only a receipt just opened and still without items can change its nature. The CCF that
    // abrir() took is given back and a GNF taken instead, while the COO stays.
    if (!m_cupom.aberto || !m_cupom.itens.isEmpty() || m_cupom.naoFiscal)
        return QByteArray(1, char(69));
    m_cupom.naoFiscal = true;
    --estado().CCF;
    ++estado().GNF;
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::itemNaoFiscal(const QByteArray& f)
{
    // Text 78, value 9, voucher index 2.
    if (m_cupom.pagamento)
        return QByteArray(1, char(87));
    bool ok = false;
    const Decimal v = schalterCentavos(f.mid(78, 9), &ok);
    const QByteArray indice = f.mid(87, 2);
    if (!ok || !SoDigitos(indice))
        return QByteArray(1, char(89));
    if (!estado().naoFiscais.contains(indice.toInt()))
        return QByteArray(1, char(89));
    Item item;
    // The voucher index travels in the rate field, where lancar() looks for it when naoFiscal is
    // set.
    item.aliquota = QString::fromLatin1(indice);
    item.total = v;
    m_cupom.itens << item;
    return QByteArray(1, '\0');
}

// Turns either a header or a receipt still without items into the linked receipt of an earlier
// sale, found by its COO. All checks come before the slot is removed, so a refused request can be
// repeated.
QByteArray EmuladorSchalter::abrirVinculado(const QByteArray& f)
{
    // COO 6, voucher index 2, value 9.
    const bool cabecalho = m_doc == Doc::Cabecalho;
    if (!cabecalho && (!m_cupom.aberto || !m_cupom.itens.isEmpty() || m_cupom.naoFiscal))
        return QByteArray(1, char(69));
    if (!SoDigitos(f.left(6)) || !SoDigitos(f.mid(6, 2)) || !SoDigitos(f.mid(8, 9)))
        return QByteArray(1, char(89));
    const int coo = f.left(6).toInt();
    int slot = -1;
    // The map is ordered by slot, so with two payments under one COO the lower slot is served
    // first and a second request gets the other.
    for (auto i = m_pendentes.cbegin(); i != m_pendentes.cend(); ++i)
        if (i.value().coo == coo) {
            slot = i.key();
            break;
        }
    if (slot < 0)
        return QByteArray(1, char(146));
    m_pendentes.remove(slot);
    if (cabecalho) {
        // A header took no COO in abrir(), so it gets one now. A normal opening already has one
        // and only returns its CCF; either way the document ends up with one COO and one GNF.
        ++estado().COO;
    } else {
        // The receipt the opening began becomes the linked receipt: no sale is open any more.
        m_cupom = Cupom();
        --estado().CCF;
        estado().estado = estLivre;
    }
    ++estado().GNF;
    m_doc = Doc::Vinculado;
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::pendente(const QByteArray& f) const
{
    // Slots run from 0 to 29, the range fechar() fills. An empty one is answered with "N", not
    // with a refusal.
    if (!SoDigitos(f) || f.toInt() > 29)
        return QByteArray(1, char(89));
    if (!m_pendentes.contains(f.toInt()))
        return dados(char(0xE7), 67, {{4, "N"}});
    const Pendente p = m_pendentes.value(f.toInt());
    return dados(char(0xE7), 67,
                 {{4, "S"}, {5, schalterNum(p.forma, 2)}, {8, schalterDinheiro(p.valor, 20)},
                  {29, schalterDinheiro(Decimal(), 20)}, {50, schalterNum(p.coo, 6)}});
}

QByteArray EmuladorSchalter::reducaoZ()
{
    if (m_cupom.aberto || m_doc != Doc::Nenhum)
        return QByteArray(1, char(90));
    // Day and gross sales are read before estado().reducaoZ() closes the day, as the memory record
    // below needs the values of the day being closed.
    const QDate dia = estado().diaMovimento.isValid() ? estado().diaMovimento : estado().agora().date();
    const Decimal venda = estado().vendaBruta;
    const Decimal gt = estado().grandeTotal;
    estado().reducaoZ(estado().agora().date());
    // The grand total grows with every item, not at the reduction.
    estado().grandeTotal = gt;
    m_ultimoCancelavel = false;
    m_ultimoVinculado = false;
    QString& mf = estado().outros[QStringLiteral("Schalter.MF")];
    if (!mf.isEmpty())
        mf += QLatin1Char('|');
    // One record is "CRZ;dd/MM/yyyy;gross", with "|" between records; leituraMF() splits it in
    // just this way. CRZ is read after the reduction.
    mf += QStringList{QString::number(estado().CRZ), dia.toString(QStringLiteral("dd/MM/yyyy")), venda.paraTexto()}.join(
        QLatin1Char(';'));
    return QByteArray(1, '\0');
}

QByteArray EmuladorSchalter::leituraMF(const QByteArray& f)
{
    const char tipo = f.at(0);
    const QByteArray faixa = f.mid(1);
    if (tipo < 1 || tipo > 4 || !SoDigitos(faixa))
        return QByteArray(1, char(89));
    // Kinds 1 and 2 are printed, so the host gets only the success byte; 3 selects by date and 4
    // by CRZ, and both send the text over the line.
    if (tipo == 1 || tipo == 2)
        return QByteArray(1, '\0');
    const bool porData = tipo == 3;
    // Qt reads a two-digit year as 19yy, so a hundred years are added to land in 20yy. Without
    // that no stored day would fall in the range.
    const auto data = [](const QByteArray& d) { return QDate::fromString(QString::fromLatin1(d), QStringLiteral("ddMMyy")).addYears(100); };
    const QDate de = data(faixa.left(6)), ate = data(faixa.mid(6, 6));
    const int zDe = faixa.mid(12, 4).toInt(), zAte = faixa.mid(16, 4).toInt();
    if (porData && (!de.isValid() || !ate.isValid()))
        return QByteArray(1, char(89));
    QByteArray texto = "LEITURA DA MEMORIA FISCAL\n";
    for (const QString& z : estado().outros.value(QStringLiteral("Schalter.MF")).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList p = z.split(QLatin1Char(';'));
        const int crz = p.value(0).toInt();
        const QDate dia = QDate::fromString(p.value(1), QStringLiteral("dd/MM/yyyy"));
        // Both ends of the range are included. The request always carries dates and CRZ numbers,
        // but only the pair its kind names is used.
        if (porData ? (dia < de || dia > ate) : (crz < zDe || crz > zAte))
            continue;
        texto += "CRZ " + schalterNum(crz, 4) + " " + dia.toString(QStringLiteral("dd/MM/yy")).toLatin1() + " " +
                 schalterDinheiro(Decimal::deTexto(p.value(2)), 14) + "\n";
    }
    // The text has no length and no check byte; the byte 4 at its end tells the host that it is
    // complete.
    return texto + char(4);
}

QByteArray EmuladorSchalter::relogio(const QByteArray& f) const
{
    // Seconds, minutes, hours, a blank, "ddmmyy".
    const QTime hora(f.mid(4, 2).toInt(), f.mid(2, 2).toInt(), f.left(2).toInt());
    const QDate dia = QDate::fromString(QString::fromLatin1(f.mid(7, 6)), QStringLiteral("ddMMyy"));
    if (!SoDigitos(f.left(6)) || f.at(6) != ' ' || !SoDigitos(f.mid(7, 6)) || !hora.isValid() || !dia.isValid())
        return QByteArray(1, char(110));
    // The request is only checked; nothing is stored, and estado().agora() remains the source of
    // the time.
    return QByteArray(1, '\0');
}

// --- the fiscal memory -----------------------------------------------------------------------------

void EmuladorSchalter::carregarSchalter()
{
    std::lock_guard trava(m_mutex);
    const auto& o = estado().outros;
    if (o.contains(QStringLiteral("Schalter.Firmware")))
        m_firmware = o.value(QStringLiteral("Schalter.Firmware")).toLatin1();
    m_ultimoCancelavel = o.value(QStringLiteral("Schalter.UltimoCancelavel")) == QLatin1String("S");
    // Reads one receipt under the given prefix, "|" between records and ";" between fields, with
    // empty parts skipped so that an empty list gives no items. It appends to the lists, so the
    // receipt passed in must start empty.
    const auto ler = [&o](const QString& prefixo, Cupom& c) {
        c.aberto = o.value(prefixo + QStringLiteral("Aberto")) == QLatin1String("S");
        c.pagamento = o.value(prefixo + QStringLiteral("Pagamento")) == QLatin1String("S");
        c.naoFiscal = o.value(prefixo + QStringLiteral("NaoFiscal")) == QLatin1String("S");
        c.ajuste = Decimal::deTexto(o.value(prefixo + QStringLiteral("Ajuste"), QStringLiteral("0")));
        for (const QString& i : o.value(prefixo + QStringLiteral("Itens")).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QStringList p = i.split(QLatin1Char(';'));
            c.itens << Item{p.value(0), Decimal::deTexto(p.value(1)), Decimal::deTexto(p.value(2)),
                            p.value(3) == QLatin1String("C")};
        }
        for (const QString& i : o.value(prefixo + QStringLiteral("Pagos")).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QStringList p = i.split(QLatin1Char(';'));
            c.pagos << qMakePair(p.value(0), Decimal::deTexto(p.value(1)));
        }
    };
    ler(QStringLiteral("Schalter.Cupom."), m_cupom);
    ler(QStringLiteral("Schalter.Ultimo."), m_ultimo);
    m_doc = o.value(QStringLiteral("Schalter.Relatorio")) == QLatin1String("S") ? Doc::Relatorio : Doc::Nenhum;
    // Read after the report flag and able to override it: "V" is a linked receipt, "C" a header,
    // and with anything else the report flag decides.
    const QString documento = o.value(QStringLiteral("Schalter.Documento"));
    if (documento == QLatin1String("V"))
        m_doc = Doc::Vinculado;
    else if (documento == QLatin1String("C"))
        m_doc = Doc::Cabecalho;
    m_ultimoVinculado = o.value(QStringLiteral("Schalter.UltimoVinculado")) == QLatin1String("S");
    m_pendentes.clear();
    for (const QString& i : o.value(QStringLiteral("Schalter.Pendentes")).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList p = i.split(QLatin1Char(';'));
        m_pendentes.insert(p.value(0).toInt(), {p.value(1).toInt(), Decimal::deTexto(p.value(2)), p.value(3).toInt()});
    }
}

// Mirrors carregarSchalter() key by key, so a field added to one must be added to the other. It
// takes no lock itself, as atender() and definirPendente() call it with m_mutex held, and it
// writes only into estado().outros.
void EmuladorSchalter::gravarSchalter()
{
    auto& o = estado().outros;
    o.insert(QStringLiteral("Schalter.Firmware"), QString::fromLatin1(m_firmware));
    o.insert(QStringLiteral("Schalter.UltimoCancelavel"), m_ultimoCancelavel ? QStringLiteral("S") : QStringLiteral("N"));
    o.insert(QStringLiteral("Schalter.Relatorio"), m_doc == Doc::Relatorio ? QStringLiteral("S") : QStringLiteral("N"));
    o.insert(QStringLiteral("Schalter.Documento"), m_doc == Doc::Vinculado    ? QStringLiteral("V")
                                                  : m_doc == Doc::Cabecalho ? QStringLiteral("C")
                                                                            : QString());
    o.insert(QStringLiteral("Schalter.UltimoVinculado"), m_ultimoVinculado ? QStringLiteral("S") : QStringLiteral("N"));
    QStringList pendentes;
    for (auto i = m_pendentes.cbegin(); i != m_pendentes.cend(); ++i)
        pendentes << QStringLiteral("%1;%2;%3;%4").arg(i.key()).arg(i.value().forma).arg(i.value().valor.paraTexto()).arg(i.value().coo);
    o.insert(QStringLiteral("Schalter.Pendentes"), pendentes.join(QLatin1Char('|')));
    const auto gravar = [&o](const QString& prefixo, const Cupom& c) {
        o.insert(prefixo + QStringLiteral("Aberto"), c.aberto ? QStringLiteral("S") : QStringLiteral("N"));
        o.insert(prefixo + QStringLiteral("Pagamento"), c.pagamento ? QStringLiteral("S") : QStringLiteral("N"));
        o.insert(prefixo + QStringLiteral("NaoFiscal"), c.naoFiscal ? QStringLiteral("S") : QStringLiteral("N"));
        o.insert(prefixo + QStringLiteral("Ajuste"), c.ajuste.paraTexto());
        QStringList itens, pagos;
        for (const Item& i : c.itens)
            itens << QStringList{i.aliquota, i.total.paraTexto(), i.desconto.paraTexto(),
                                 i.cancelado ? QStringLiteral("C") : QString()}
                         .join(QLatin1Char(';'));
        for (const auto& p : c.pagos)
            pagos << p.first + QLatin1Char(';') + p.second.paraTexto();
        o.insert(prefixo + QStringLiteral("Itens"), itens.join(QLatin1Char('|')));
        o.insert(prefixo + QStringLiteral("Pagos"), pagos.join(QLatin1Char('|')));
    };
    gravar(QStringLiteral("Schalter.Cupom."), m_cupom);
    gravar(QStringLiteral("Schalter.Ultimo."), m_ultimo);
}

}  // namespace ecfteste
