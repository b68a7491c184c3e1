/*
 * Plays the printer's end of a serial line: received bytes are cut into checksummed frames, each
 * good frame is acknowledged, its command is run against the emulated fiscal state and a framed
 * answer goes back. The letter in m_doc decides which commands are accepted: '2' selling, '4'
 * totalled or paying, '1' receipt just closed, '5' managerial report, '6' linked receipt, '0' none
 * of these. Refusals are two-digit codes returned before any state changes, and "00" is success.
 * The test's calls and the line handlers share the fields under m_mutex. The state is saved after
 * each newly handled command and loaded before the line starts.
 */
#include "EmuladorYanco.h"

#include <QDateTime>
#include <QStringList>

namespace ecfteste {

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char DC4 = 0x14;
constexpr char NAK = 0x15;

// Sum of the bytes modulo 65536. The quint8 cast keeps bytes above 0x7F positive; a signed char
// would subtract from the sum.
quint16 soma16(const QByteArray& t)
{
    unsigned s = 0;
    for (const char c : t)
        s += quint8(c);
    return quint16(s & 0xFFFF);
}

// Digits in thousandths (or hundredths) as a value; nullopt when they are not all digits.
std::optional<plat::Decimal> milesimos(const QByteArray& t, int casas = 3)
{
    // Checked first because toLongLong gives 0 for bad text, which would pass as a real zero
    // value. With the default three places "000000012500" is 12.500; with casas 2, "1000" is
    // 10.00.
    if (!SoDigitos(t))
        return std::nullopt;
    return plat::Decimal::deMantissa(t.toLongLong(), casas);
}

// The value in cents, zero-filled on the left: 12.5 gives "000000001250". A number longer than
// largura is not cut, so the field grows instead of losing digits.
QByteArray centavos(const plat::Decimal& v, int largura = 12)
{
    return QByteArray::number((long long)(v.arredondado(2).mantissa())).rightJustified(largura, '0');
}

QByteArray ok()
{
    return "00";
}

}  // namespace

// The receipt's own adjustment plus each live item with its adjustment. Adjustments carry their
// sign: items of 20.00 and 5.00, with -2.00 on the first and -1.00 on the receipt, total 22.00.
// Cancelled items stay in the list but count for nothing.
plat::Decimal EmuladorYanco::Cupom::total() const
{
    plat::Decimal t = ajuste;
    for (const Item& i : itens)
        if (!i.cancelado)
            t += i.total + i.ajuste;
    return t;
}

plat::Decimal EmuladorYanco::Cupom::pago() const
{
    plat::Decimal t;
    for (const auto& p : pagos)
        t += p.second;
    return t;
}

// The default rates (18.00, 12.00 and 7.00) and payment methods are filled in only when their
// table is empty, so tables already in the state are kept. The open receipt is restored before
// iniciar(), so that the first command finds it in place.
EmuladorYanco::EmuladorYanco(int numeroCOM, const QString& arquivoEstado) : EmuladorECF(numeroCOM, arquivoEstado)
{
    EstadoFiscalEmulado& e = estado();
    if (e.aliquotas.isEmpty()) {
        e.aliquotas.insert(1, {plat::Decimal::deMantissa(1800, 2), false});
        e.aliquotas.insert(2, {plat::Decimal::deMantissa(1200, 2), false});
        e.aliquotas.insert(3, {plat::Decimal::deMantissa(700, 2), false});
    }
    if (e.formasPagamento.isEmpty()) {
        e.formasPagamento.insert(1, {QStringLiteral("Dinheiro"), {}, false});
        e.formasPagamento.insert(2, {QStringLiteral("Cartao"), {}, true});
    }
    carregarYanco();
    iniciar();
}

// Stops the line here, while this class's handlers and fields still exist; by the time the base
// destructor runs they are gone.
EmuladorYanco::~EmuladorYanco()
{
    parar();
}

QList<QByteArray> EmuladorYanco::quadros() const
{
    std::lock_guard t(m_mutex);
    return m_quadros;
}

// The command alone, cut from each logged frame: 5 bytes go in front (STX and four sequence
// digits) and 3 behind (ETX and the two sum bytes), hence size - 8. The lock is taken inside
// quadros().
QList<QByteArray> EmuladorYanco::comandos() const
{
    QList<QByteArray> r;
    for (const QByteArray& q : quadros())
        r << q.mid(5, q.size() - 8);
    return r;
}

// Empties the log only. The last frame and its answer are kept apart, so a resend is still
// recognised after this.
void EmuladorYanco::limparQuadros()
{
    std::lock_guard t(m_mutex);
    m_quadros.clear();
}

// The next `quadros` well-formed frames get this byte in place of DC4, or silence when it is 0.
// They are neither logged nor carried out, so the driver's retry is the one that counts.
void EmuladorYanco::trocarDC4(int quadros, quint8 byte)
{
    std::lock_guard t(m_mutex);
    m_trocarDC4 = quadros;
    m_byteDC4 = byte;
}

// Queues data for one later command that starts with `comando`. Entries are tried in the order
// they were added, and each is used once.
void EmuladorYanco::responderDados(const QByteArray& comando, const QByteArray& dados)
{
    std::lock_guard t(m_mutex);
    m_dados.append({comando, dados});
}

EmuladorYanco::Cupom EmuladorYanco::cupom() const
{
    std::lock_guard t(m_mutex);
    return m_cupom;
}

char EmuladorYanco::documento() const
{
    std::lock_guard t(m_mutex);
    return m_doc;
}

// --- the line ----------------------------------------------------------------------------------------------

void EmuladorYanco::aoReceber(const QByteArray& bytes)
{
    // Held while the frames are handled too, so tratarQuadro and what it calls touch the fields
    // without locking again.
    std::lock_guard t(m_mutex);
    if (m_entrada.isEmpty())
        m_inicioQuadro = agoraMs();
    m_entrada += bytes;
    // One read may bring part of a frame or several frames, so the loop goes on until no complete
    // one is left. Bytes ahead of an STX are dropped as noise.
    for (;;) {
        const qsizetype stx = m_entrada.indexOf(STX);
        if (stx < 0) {
            m_entrada.clear();
            return;
        }
        m_entrada.remove(0, stx);
        // The search starts after STX and the four sequence bytes. The two sum bytes follow ETX
        // and may have any value, even that of STX or ETX, so they are taken by position.
        const qsizetype etx = m_entrada.indexOf(ETX, 5);
        if (etx < 0 || m_entrada.size() < etx + 3)
            return;
        const QByteArray quadro = m_entrada.left(etx + 3);
        m_entrada.remove(0, etx + 3);
        // Whatever is left belongs to the next frame, whose time limit starts now.
        m_inicioQuadro = agoraMs();
        tratarQuadro(quadro);
    }
}

// Drops a frame still incomplete more than 300 ms after its start, counted from the first byte and
// not the last. Otherwise a cut frame would stay in front and swallow the beginning of the next
// one.
void EmuladorYanco::aoOcioso()
{
    std::lock_guard t(m_mutex);
    if (!m_entrada.isEmpty() && agoraMs() - m_inicioQuadro > 300)
        m_entrada.clear();
}

void EmuladorYanco::tratarQuadro(const QByteArray& q)
{
    if (foraDeLinha())
        return;
    const qsizetype n = q.size();
    // The sum travels high byte first and covers everything before it, STX and ETX included.
    const quint16 s = (quint16(quint8(q.at(n - 2))) << 8) | quint8(q.at(n - 1));
    const QByteArray seq = q.mid(1, 4);
    // A damaged frame gets NAK and leaves no trace: it is not logged, and it does not use up a DC4
    // replacement.
    if (soma16(q.left(n - 2)) != s || !SoDigitos(seq)) {
        enviar(QByteArray(1, NAK));
        return;
    }
    if (m_trocarDC4 > 0) {
        --m_trocarDC4;
        if (m_byteDC4)
            enviar(QByteArray(1, char(m_byteDC4)));
        return;
    }
    m_quadros << q;
    enviar(QByteArray(1, DC4));
    // The same frame again, sequence included, is a resend: the stored answer goes out and the
    // command is not run twice, or a repeated sale would add a second item. The same command under
    // a new sequence is a new command.
    if (q == m_ultimoQuadro && !m_ultimaResposta.isEmpty()) {
        responder(m_ultimaResposta);
        return;
    }
    const QByteArray c = q.mid(5, n - 8);
    const std::optional<RespostaRoteiro> roteiro = roteiroPara(c);
    QByteArray dados;
    std::optional<QByteArray> scriptados;
    // Only the first entry that matches is taken, and it is used up even when a script replaces
    // the printer's answer.
    for (qsizetype i = 0; i < m_dados.size(); ++i)
        if (c.startsWith(m_dados[i].first)) {
            scriptados = m_dados[i].second;
            m_dados.removeAt(i);
            break;
        }
    // A substituting script keeps the command from being carried out. Data queued with
    // responderDados does not: the command runs and changes the state, and only the data it
    // returns is replaced.
    if (!(roteiro && roteiro->substitui()))
        dados = executar(c);
    if (scriptados)
        dados = *scriptados;
    QByteArray seqResposta = seq;
    if (m_outraSequencia) {
        m_outraSequencia = false;
        // A valid but wrong sequence for one answer, wrapping within four digits: 0007 becomes
        // 0008 and 9999 becomes 0001.
        seqResposta = QByteArray::number(seq.toInt() % 9999 + 1).rightJustified(4, '0');
    }
    const QByteArray resposta = enquadrar(seqResposta, c, dados);
    m_ultimoQuadro = q;
    m_ultimaResposta = resposta;
    // Saved before the answer leaves, so a test that stops on receiving it finds the command's
    // effect in the state.
    gravarYanco();
    responderComando(roteiro, resposta);
}

// The answer repeats only the first two characters of the command, blank-filled, so "130" comes
// back as "13". The sum is taken once ETX is in place, because it covers ETX too.
QByteArray EmuladorYanco::enquadrar(const QByteArray& seq, const QByteArray& cmd, const QByteArray& dados) const
{
    QByteArray r;
    r += STX;
    r += seq;
    r += cmd.left(2).leftJustified(2, ' ');
    r += dados;
    r += ETX;
    const quint16 s = soma16(r);
    r += char(s >> 8);
    r += char(s & 0xFF);
    return r;
}

// --- the commands ------------------------------------------------------------------------------------------

QDate EmuladorYanco::hoje() const
{
    // The date of the emulated printer's clock, not the computer's. The cast is there because
    // estado() is not const.
    return const_cast<EmuladorYanco*>(this)->estado().agora().date();
}

// Matches by prefix, so "16" covers "1600". A new command that prints must be added here, or it
// will be accepted with the paper out.
bool EmuladorYanco::imprime(const QByteArray& c) const
{
    static const char* const impressos[] = {"130", "14", "18", "1B", "15", "16", "1D", "1E", "35", "221",
                                            "120", "121", "240", "241", "2A0", "2B0", "132", "2C", "28"};
    for (const char* p : impressos)
        if (c.startsWith(p))
            return true;
    return false;
}

// Posts a receipt to the day's totals with sinal 1 and takes the same amounts back with -1. Gross
// sales take the item totals before adjustments, while each rate takes them after: an item of
// 20.00 with -2.00 adds 20.00 to vendaBruta, 18.00 to its rate and 2.00 to descontos.
void EmuladorYanco::lancar(const Cupom& c, int sinal)
{
    EstadoFiscalEmulado& e = estado();
    const plat::Decimal s = sinal;
    for (const Item& i : c.itens) {
        if (i.cancelado)
            continue;
        e.totais[i.aliquota] += (i.total + i.ajuste) * s;
        e.vendaBruta += i.total * s;
        if (i.ajuste.sinal() < 0)
            e.descontos -= i.ajuste * s;
        else
            e.acrescimos += i.ajuste * s;
    }
    // The receipt's adjustment goes to the discount or surcharge total alone; it is not shared out
    // among the rates.
    if (c.ajuste.sinal() < 0)
        e.descontos -= c.ajuste * s;
    else
        e.acrescimos += c.ajuste * s;
    for (const auto& p : c.pagos) {
        const int forma = p.first.toInt();
        if (e.formasPagamento.contains(forma))
            e.formasPagamento[forma].total += p.second * s;
    }
}

QByteArray EmuladorYanco::executar(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    const bool aberto = m_doc == '2' || m_doc == '4';
    // A receipt, a managerial report or a linked receipt.
    const bool documento = aberto || m_doc == '5' || m_doc == '6';
    // Tested ahead of every command, so a refusal for lack of paper changes nothing and the same
    // command can succeed later.
    if (imprime(c) && papel() == Papel::Acabou)
        return "10";

    if (c == "1FVOZa")
        return "VOZA";
    if (c == "25")
        return status();
    if (c.size() == 5 && c.startsWith("34") && SoDigitos(c.mid(2)))
        return registrador(c.mid(2).toInt());
    if (c == "2D0")
        return QByteArray("2D0    ") + QByteArray("YA01234567") + "02" + QByteArray(31, ' ');
    if (c == "2E")
        return configuracao();

    if (c == "130") {
        if (documento)
            return "43";
        // A Z still due is reported before a Z already made today, and both before the movement
        // date or COO is touched.
        if (e.zPendente(hoje()))
            return "50";
        if (e.diaUltimaZ == hoje())
            return "49";
        if (!e.diaMovimento.isValid())
            e.diaMovimento = hoje();
        ++e.COO;
        m_cupom = Cupom();
        m_doc = '2';
        return ok();
    }
    if (c.startsWith("14")) {
        if (!aberto)
            return "41";
        if (m_doc == '4')
            return "31";
        // The fixed fields end at 73, then come two rate digits and a final '0', which makes 76
        // bytes. A longer command passes this test but is refused with "34", as its rate field is
        // no longer two characters.
        if (c.size() < 76 || !c.endsWith('0'))
            return "35";
        // Price and quantity only have to be digits. The amount sold is the total sent in the
        // command, rounded to cents; it is not worked out from the other two.
        const auto preco = milesimos(c.mid(45, 9)), qtd = milesimos(c.mid(54, 7)), total = milesimos(c.mid(61, 12));
        if (!preco || !qtd || !total)
            return "35";
        const QByteArray aliquota = c.mid(73, c.size() - 74);
        if (aliquota.size() != 2 || !SoDigitos(aliquota))
            return "34";
        const int n = aliquota.toInt();
        // Slots 1 to 13 must exist in the rate table; 14 to 16 need no entry there and are read
        // back through registers 67 to 69.
        if (!((n >= 1 && n <= 13 && e.aliquotas.contains(n)) || (n >= 14 && n <= 16)))
            return "34";
        Item i;
        i.aliquota = QString::fromLatin1(aliquota);
        i.total = total->arredondado(2);
        m_cupom.itens << i;
        return ok();
    }
    if (c.startsWith("18")) {
        if (m_doc != '2' || m_cupom.itens.isEmpty())
            return "41";
        if (c.size() != 19)
            return "35";
        const auto valor = milesimos(c.mid(2, 12)), pct = milesimos(c.mid(14, 4), 2);
        const char tipo = c.at(18);
        if (!valor || !pct || tipo < '0' || tipo > '3')
            return "35";
        Item& i = m_cupom.itens.last();
        // Types '1' and '3' are percentages, '0' and '2' amounts. On an item of 20.00, "1000" is
        // 10.00 percent, so v is 2.00, and type '1' stores -2.00. A second adjustment of the same
        // item replaces the first.
        const plat::Decimal v = (tipo == '1' || tipo == '3') ? (i.total * *pct).dividido(100, 2) : valor->arredondado(2);
        i.ajuste = (tipo == '0' || tipo == '1') ? -v : v;
        return ok();
    }
    if (c.startsWith("1B")) {
        if (m_doc != '2')
            return aberto ? "31" : "41";
        if (c.size() != 20 || c.mid(15, 4) != "0000")
            return "35";
        const auto valor = milesimos(c.mid(2, 13));
        if (!valor || (c.at(19) != '0' && c.at(19) != '2'))
            return "35";
        // '0' is a discount, '2' a surcharge. Moving to '4' ends the sale of items and also keeps
        // this from being accepted twice on one receipt.
        m_cupom.ajuste = c.at(19) == '0' ? -valor->arredondado(2) : valor->arredondado(2);
        m_doc = '4';
        return ok();
    }
    if (c.startsWith("15")) {
        if (!aberto)
            return "41";
        if (c.size() != 17)
            return "35";
        const auto valor = milesimos(c.mid(4, 13));
        const QByteArray forma = c.mid(2, 2);
        if (!valor || !SoDigitos(forma) || !e.formasPagamento.contains(forma.toInt()))
            return "35";
        // Each payment is a separate entry, so one receipt can be paid by several methods. The
        // first payment also closes the receipt to new items.
        m_cupom.pagos.append({QString::fromLatin1(forma), valor->arredondado(2)});
        m_doc = '4';
        return ok();
    }
    if (c.startsWith("1600")) {
        if (!aberto)
            return "41";
        // A total or a payment must have moved the receipt to '4', and the payments must cover it:
        // 22.00 due with 20.00 paid is "32".
        if (m_doc != '4' || m_cupom.pago() < m_cupom.total())
            return "32";
        lancar(m_cupom, 1);
        // The closed receipt is kept because both its cancellation ("1E") and its linked receipt
        // ("132") work from it.
        m_ultimo = m_cupom;
        m_cupom = Cupom();
        m_doc = '1';
        return ok();
    }
    if (c == "1D") {
        if (!aberto)
            return "41";
        // The open receipt has not been posted yet, so only the cancellation total changes;
        // nothing has to be taken out of the rates.
        e.cancelamentos += m_cupom.total();
        ++e.COO;
        m_cupom = Cupom();
        m_doc = '0';
        return ok();
    }
    if (c == "1E") {
        // Only while the receipt is the last document: an X, a Z or a linked receipt moves m_doc
        // off '1', and the receipt can no longer be cancelled.
        if (m_doc != '1')
            return "53";
        lancar(m_ultimo, -1);
        e.cancelamentos += m_ultimo.total();
        ++e.COO;
        m_ultimo = Cupom();
        m_doc = '0';
        return ok();
    }
    if (c.startsWith("35")) {
        if (m_doc != '2')
            return aberto ? "31" : "41";
        const QByteArray n = c.mid(2, 3);
        if (!SoDigitos(n))
            return "35";
        // Items are numbered from 1, so "001" is index 0. A cancelled item keeps its place, and
        // the numbers of later ones do not shift.
        const int i = n.toInt() - 1;
        if (i < 0 || i >= m_cupom.itens.size() || m_cupom.itens[i].cancelado)
            return "70";
        m_cupom.itens[i].cancelado = true;
        // Counted at once. total() skips the item from now on, so cancelling the whole receipt
        // afterwards does not count it a second time.
        e.cancelamentos += m_cupom.itens[i].total + m_cupom.itens[i].ajuste;
        return ok();
    }
    if (c.startsWith("221")) {
        if (documento)
            return "43";
        if (c.size() != 16)
            return "37";
        reducaoZ();
        m_doc = '0';
        return ok();
    }
    return documentos(c, documento);
}

// The commands executar does not handle itself; one unknown here too is answered "40".
QByteArray EmuladorYanco::documentos(const QByteArray& c, bool documento)
{
    EstadoFiscalEmulado& e = estado();
    QMap<QString, QString>& o = e.outros;
    // True while the day still waits for its opening X. A Z made today overrides the mark, because
    // that day is over.
    const bool diaPorAbrir = o.value(QStringLiteral("Yanco.Dia")) == QLatin1String("3") && e.diaUltimaZ != hoje();

    // The X that opens the day ("12"), or one of the open day ("24" + the operator); "0" leaves a
    // managerial report open after it, "1" is the reading alone.
    if (c == "120" || c == "121" || c.startsWith("240") || c.startsWith("241")) {
        const bool abre = c.startsWith("12");
        if (!abre && c.size() != 16)
            return "37";
        if (documento)
            return "43";
        if (abre && !diaPorAbrir)
            return "47";
        if (!abre && diaPorAbrir)
            return "44";
        // Reached in practice by "24" alone: after today's Z diaPorAbrir is false, so "12" has
        // already been refused with "47".
        if (e.diaUltimaZ == hoje())
            return "49";
        o.remove(QStringLiteral("Yanco.Dia"));
        ++e.COO;
        m_doc = c.at(2) == '0' ? '5' : '0';
        return ok();
    }
    if (c.startsWith("2A0")) {
        // A report line feeds the paper of a linked receipt too (between its copies).
        if (m_doc != '5' && m_doc != '6')
            return "55";
        return c.size() == 49 ? ok() : QByteArray("37");
    }
    if (c == "132") {
        // The linked receipt of the receipt just closed, paid by a method that allows it; its close
        // leaves nothing to link again.
        if (m_doc != '1')
            return "53";
        // One linkable method among the payments is enough. A receipt paid part in "Dinheiro" and
        // part in "Cartao" qualifies with the default table.
        bool vinculavel = false;
        for (const auto& p : m_ultimo.pagos) {
            const int forma = p.first.toInt();
            vinculavel = vinculavel || (e.formasPagamento.contains(forma) && e.formasPagamento[forma].vinculado);
        }
        if (!vinculavel)
            return "53";
        ++e.COO;
        m_doc = '6';
        return ok();
    }
    if (c.startsWith("2B0")) {
        if (m_doc != '6')
            return "42";
        return c.size() == 49 ? ok() : QByteArray("37");
    }
    if (c == "2C") {
        if (m_doc != '5' && m_doc != '6')
            return "42";
        m_doc = '0';
        return ok();
    }
    if (c == "26") {
        m_gaveta = true;
        return ok();
    }
    if (c == "080" || c == "081") {
        if (documento)
            return "43";
        // Kept in the state; register 70 shows it as a "V" after the time.
        o.insert(QStringLiteral("Yanco.Verao"), c == "081" ? QStringLiteral("1") : QStringLiteral("0"));
        return ok();
    }
    if (c.startsWith("11")) {
        if (documento)
            return "43";
        if (c.size() != 15)
            return "37";
        o.insert(QStringLiteral("Yanco.Operador"), QString::fromLatin1(c.mid(2)).trimmed());
        return ok();
    }
    if (c.startsWith("28"))
        return leituraMemoria(c, documento);
    if (c == "2F")
        return memoriaSerial();
    return "40";
}

// Checks the request and answers with a status alone; no reading is returned. For example, "28" +
// "010324" + "310324" + "00000000" + "0" asks for 1 to 31 March 2024, two-digit years counting
// from 2000.
QByteArray EmuladorYanco::leituraMemoria(const QByteArray& c, bool documento)
{
    // "28", two dates ddmmyy (zeros by reductions), two reductions of four digits (zeros by dates),
    // the kind ("1" by reductions, "0" by dates).
    if (documento)
        return "43";
    if (c.size() != 23 || !SoDigitos(c.mid(2)) || (c.at(22) != '0' && c.at(22) != '1'))
        return "35";
    if (c.at(22) == '1') {
        // The range not in use must be all zeros, and the reductions must be in order. A fault
        // here is "35", while a fault in the dates is "51".
        if (c.mid(2, 12) != QByteArray(12, '0') || c.mid(14, 4).toInt() > c.mid(18, 4).toInt())
            return "35";
        return ok();
    }
    const auto data = [](const QByteArray& t) {
        return QDate(2000 + t.mid(4, 2).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    };
    const QDate de = data(c.mid(2, 6)), ate = data(c.mid(8, 6));
    if (c.mid(14, 8) != "00000000" || !de.isValid() || !ate.isValid() || de > ate)
        return "51";
    return ok();
}

QByteArray EmuladorYanco::memoriaSerial() const
{
    // The whole fiscal memory, a line per reduction, after a heading.
    const QMap<QString, QString>& o = const_cast<EmuladorYanco*>(this)->estado().outros;
    QByteArray r = "LEITURA DA MEMORIA FISCAL\r\n";
    // The map is sorted by key, and the CRZ in the key has four zero-filled digits, so the lines
    // come out in order of reduction up to 9999.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("Yanco.MF.")))
            r += "Z " + it.key().mid(9).toLatin1() + " " + it.value().toLatin1() + "\r\n";
    return r;
}

void EmuladorYanco::reducaoZ()
{
    // The day into the fiscal memory: its date, COO, gross sales and grand total, under its CRZ.
    EstadoFiscalEmulado& e = estado();
    // Read before the reduction, which closes the day; the CRZ, COO and grand total in the line
    // are read after it, as the reduction leaves them.
    const plat::Decimal vendaBruta = e.vendaBruta;
    e.reducaoZ(hoje());
    e.outros.insert(QStringLiteral("Yanco.MF.") + QString::number(e.CRZ).rightJustified(4, QLatin1Char('0')),
                    hoje().toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" COO ") +
                        QString::number(e.COO).rightJustified(6, QLatin1Char('0')) + QStringLiteral(" VB ") +
                        QString::fromLatin1(centavos(vendaBruta)) + QStringLiteral(" GT ") +
                        QString::fromLatin1(centavos(e.grandeTotal, 18)));
}

QByteArray EmuladorYanco::status() const
{
    EmuladorYanco* self = const_cast<EmuladorYanco*>(this);
    const EstadoFiscalEmulado& e = self->estado();
    // Fifty '0' characters with a few positions overwritten. The date put in at 44 is six
    // characters long, so the length stays 50.
    QByteArray s(50, '0');
    char dia = '2';
    // Today's Z comes first: '4' is a day closed, '3' a day waiting for its opening X, '2' any
    // other.
    if (e.diaUltimaZ == hoje())
        dia = '4';
    else if (e.outros.value(QStringLiteral("Yanco.Dia")) == QLatin1String("3"))
        dia = '3';
    s[2] = dia;
    s[6] = m_gaveta ? '0' : '1';
    // Low paper and no paper give the same '1' here; only a printing command tells them apart, by
    // its refusal.
    s[8] = self->papel() == Papel::Normal ? '0' : '1';
    s[10] = m_doc;
    const QDate d = e.diaMovimento.isValid() ? e.diaMovimento : hoje();
    s.replace(44, 6, d.toString(QStringLiteral("ddMMyy")).toLatin1());
    return s;
}

QByteArray EmuladorYanco::registrador(int n) const
{
    const EstadoFiscalEmulado& e = const_cast<EmuladorYanco*>(this)->estado();
    const auto total = [&e](const QString& indice) { return e.totais.value(indice); };
    plat::Decimal dia;
    for (const plat::Decimal& v : e.totais)
        dia += v;
    // The k-th programmed rate, counted over the slots whose rate is above 0.
    QList<int> posicoes;
    // Empty slots are skipped in the numbering. With rates in slots 1 and 3 and zero in slot 2,
    // register 54 reads slot 1 and register 55 reads slot 3.
    for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it)
        if (it->valor.sinal() > 0)
            posicoes << it.key();
    if (n >= 54 && n < 54 + posicoes.size())
        return centavos(total(QString::number(posicoes[n - 54]).rightJustified(2, QLatin1Char('0'))));
    const QDateTime agora = e.agora();
    switch (n) {
    // The stored grand total plus the day's totals by rate, in 18 digits where most registers have
    // 12.
    case 1: return centavos(e.grandeTotal + dia, 18);
    case 3: return centavos(e.vendaBruta);
    case 4: return centavos(e.acrescimos);
    case 5: return centavos({});
    case 6: return centavos(e.descontos);
    case 7: return centavos({});
    case 8: return "000" + centavos(e.cancelamentos);
    case 67: return centavos(total(QStringLiteral("14")));
    case 68: return centavos(total(QStringLiteral("15")));
    case 69: return centavos(total(QStringLiteral("16")));
    case 70:
        return agora.toString(QStringLiteral("hh:mm")).toLatin1() +
               (e.outros.value(QStringLiteral("Yanco.Verao")) == QLatin1String("1") ? "V" : "");
    case 71: return agora.toString(QStringLiteral("dd/MM/yy")).toLatin1();
    case 72: return centavos(m_cupom.total());
    case 73: return "  12.345.678/0001-95  ";
    case 74: return "  123.456.789.110 ";
    case 76: return "001";
    case 77: return QByteArray::number(e.COO).rightJustified(6, '0');
    default: return centavos({});
    }
}

// A fixed layout of 760 bytes, blank where nothing is written. Each replacement must be as long as
// the piece it replaces, or every later field would move.
QByteArray EmuladorYanco::configuracao() const
{
    const EstadoFiscalEmulado& e = const_cast<EmuladorYanco*>(this)->estado();
    QByteArray b(760, ' ');
    b[0] = '0';
    for (int i = 1; i <= 13; ++i) {
        const plat::Decimal v = e.aliquotas.contains(i) ? e.aliquotas[i].valor : plat::Decimal();
        // Four digits for each slot, in steps of five: slot 1 at 1, slot 13 at 61. A rate of 18.00
        // is "1800", and an empty slot "0000".
        b.replace(1 + 5 * (i - 1), 4, QByteArray::number((long long)(v.arredondado(2).mantissa())).rightJustified(4, '0'));
    }
    for (int j = 1; j <= 30; ++j) {
        const QByteArray nome = e.formasPagamento.contains(j) ? e.formasPagamento[j].descricao.toLatin1() : "---";
        // Cut as well as filled to 15, since a longer name would push the counters at 749 and 754
        // out of place.
        b.replace(97 + 15 * (j - 1), 15, nome.leftJustified(15, ' ', true));
    }
    b.replace(749, 4, QByteArray::number(e.CRO).rightJustified(4, '0'));
    b.replace(754, 4, QByteArray::number(e.CRZ).rightJustified(4, '0'));
    return b;
}

// --- the state file ----------------------------------------------------------------------------------------

namespace {

// Items joined by '|', their four fields by ';'. The rate is two digits checked at the sale, so it
// cannot contain a separator. itensDe reads this back and must keep the same field order.
QString itensTexto(const QList<EmuladorYanco::Item>& itens)
{
    QStringList r;
    for (const auto& i : itens)
        r << i.aliquota + QLatin1Char(';') + i.total.paraTexto() + QLatin1Char(';') + i.ajuste.paraTexto() +
                 QLatin1Char(';') + (i.cancelado ? QLatin1Char('1') : QLatin1Char('0'));
    return r.join(QLatin1Char('|'));
}

QList<EmuladorYanco::Item> itensDe(const QString& t)
{
    QList<EmuladorYanco::Item> r;
    for (const QString& p : t.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = p.split(QLatin1Char(';'));
        // An entry without exactly four fields is skipped and the others are still loaded. An
        // empty text gives an empty list.
        if (f.size() != 4)
            continue;
        r << EmuladorYanco::Item{f[0], plat::Decimal::deTexto(f[1]), plat::Decimal::deTexto(f[2]), f[3] == QLatin1String("1")};
    }
    return r;
}

QString pagosTexto(const QList<QPair<QString, plat::Decimal>>& pagos)
{
    QStringList r;
    for (const auto& p : pagos)
        r << p.first + QLatin1Char(';') + p.second.paraTexto();
    return r.join(QLatin1Char('|'));
}

QList<QPair<QString, plat::Decimal>> pagosDe(const QString& t)
{
    QList<QPair<QString, plat::Decimal>> r;
    for (const QString& p : t.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList f = p.split(QLatin1Char(';'));
        if (f.size() == 2)
            r.append({f[0], plat::Decimal::deTexto(f[1])});
    }
    return r;
}

}  // namespace

// The counterpart of gravarYanco: both must use the same keys. A state without them starts with no
// document open and empty receipts.
void EmuladorYanco::carregarYanco()
{
    const QMap<QString, QString>& o = estado().outros;
    const QString doc = o.value(QStringLiteral("Yanco.Documento"), QStringLiteral("0"));
    m_doc = doc.isEmpty() ? '0' : doc.at(0).toLatin1();
    m_cupom.itens = itensDe(o.value(QStringLiteral("Yanco.Itens")));
    m_cupom.ajuste = plat::Decimal::deTexto(o.value(QStringLiteral("Yanco.Ajuste"), QStringLiteral("0")));
    m_cupom.pagos = pagosDe(o.value(QStringLiteral("Yanco.Pagos")));
    m_ultimo.itens = itensDe(o.value(QStringLiteral("Yanco.UltimoItens")));
    m_ultimo.ajuste = plat::Decimal::deTexto(o.value(QStringLiteral("Yanco.UltimoAjuste"), QStringLiteral("0")));
    m_ultimo.pagos = pagosDe(o.value(QStringLiteral("Yanco.UltimoPagos")));
}

// Keeps the document letter and both receipts, so a restarted emulator can go on with an open sale
// or cancel the last one. The frame log, the last answer and the drawer are not written.
void EmuladorYanco::gravarYanco()
{
    QMap<QString, QString>& o = estado().outros;
    o.insert(QStringLiteral("Yanco.Documento"), QString(QLatin1Char(m_doc)));
    o.insert(QStringLiteral("Yanco.Itens"), itensTexto(m_cupom.itens));
    o.insert(QStringLiteral("Yanco.Ajuste"), m_cupom.ajuste.paraTexto());
    o.insert(QStringLiteral("Yanco.Pagos"), pagosTexto(m_cupom.pagos));
    o.insert(QStringLiteral("Yanco.UltimoItens"), itensTexto(m_ultimo.itens));
    o.insert(QStringLiteral("Yanco.UltimoAjuste"), m_ultimo.ajuste.paraTexto());
    o.insert(QStringLiteral("Yanco.UltimoPagos"), pagosTexto(m_ultimo.pagos));
    gravarEstado();
}

}  // namespace ecfteste
