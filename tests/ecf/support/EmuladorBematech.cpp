/*
 * Plays the printer's side of the Bematech protocol for tests. Received bytes enter at aoReceber,
 * which cuts them into frames; atenderQuadro checks the sum and the scripted faults, executar runs
 * the handler with the longest matching code, and montarResposta lays out the reply. The handlers,
 * registered by the three instalar methods before the line starts, change the fiscal state and the
 * receipt held in m_cupom. A mutex guards the handlers, the fault script and the frame logs, which
 * tests use while the line is being served.
 */
#include "EmuladorBematech.h"

#include <chrono>

namespace ecfteste {

namespace {

// STX opens a frame and ETX closes a text reply. ACK and NAK are the one-byte answers that start
// or replace a reply, and ESC and FS are the two prefixes a command may carry; FS asks for the
// longer status with ST3.
constexpr char STX = 2, ETX = 3, ACK = 6, NAK = 21, ESC = 27, FS = 28;
// The longest command the printer takes (a report block of 620 characters and its code, with room).
constexpr int MaiorComando = 2048;
// A frame left half-sent longer than this is forgotten.
constexpr int EsperaQuadroMs = 300;

// A steady clock, so changing the system's date or time neither stretches nor cuts the waits. The
// values serve for differences between two readings and have no relation to the fiscal date, which
// comes from e.agora().
qint64 relogioMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The cast keeps bytes above 127 from being added as negative numbers. The frame carries the low
// 16 bits of the result, low byte first: the command 1B 13 sums to 2E and travels as 2E 00.
unsigned soma(const QByteArray& b)
{
    unsigned s = 0;
    for (const char c : b)
        s += static_cast<unsigned char>(c);
    return s;
}

}  // namespace

// Fills the three status fields and leaves the data empty; the handlers use it for refusals that
// need particular ST1 or ST2 bits.
RespostaBematech RecusaBematech(quint8 st1, quint8 st2, quint16 st3)
{
    RespostaBematech r;
    r.st1 = st1;
    r.st2 = st2;
    r.st3 = st3;
    return r;
}

// The subtotal's adjustment is signed, so a discount is held as a negative amount: items worth
// 10.00 with an adjustment of -2.00 give 8.00.
plat::Decimal EmuladorBematech::Cupom::total() const
{
    plat::Decimal t = ajusteSubtotal;
    for (const Item& i : itens)
        t += i.liquido();
    return t;
}

// The handlers go in before iniciar(), so a command that arrives as soon as the line runs finds
// its entry instead of being answered as unknown. A new group of commands has to be installed
// above that call too.
EmuladorBematech::EmuladorBematech(int numeroCOM, Protocolo protocolo, const QString& arquivoEstado)
    : EmuladorECF(numeroCOM, arquivoEstado), m_protocolo(protocolo)
{
    instalarProtocolo();
    instalarCupom();
    instalarTabelas();
    iniciar();
}

// Stops the line while the handlers, logs and buffers of this class still exist. Members of a
// derived class are destroyed before the base's destructor runs, so stopping there would come too
// late.
EmuladorBematech::~EmuladorBematech()
{
    parar();
}

// The code is written without its ESC or FS prefix. Registering a code again replaces the earlier
// handler, which lets a test put its own in place. bytesResposta is the exact number of data bytes
// the reply carries; a negative number marks a text reply ended by ETX.
void EmuladorBematech::tratarComando(const QByteArray& codigo, Tratador tratador, int bytesResposta)
{
    std::lock_guard trava(m_mutex);
    m_tratadores[codigo] = {std::move(tratador), bytesResposta};
}

void EmuladorBematech::tratarComando(quint8 codigo, Tratador tratador, int bytesResposta)
{
    // Wraps the byte and leaves the locking to the other overload.
    tratarComando(QByteArray(1, char(codigo)), std::move(tratador), bytesResposta);
}

void EmuladorBematech::falharComando(const QByteArray& codigo, const FalhaBematech& falha, int ocorrencia, int vezes)
{
    std::lock_guard trava(m_mutex);
    // The occurrence is counted from 1 by the caller and kept as the number of matching frames to
    // let pass: 3 becomes 2. Zero or less means the next one, and the fault applies at least once.
    m_roteiro.push_back({codigo, falha, qMax(0, ocorrencia - 1), qMax(1, vezes)});
}

void EmuladorBematech::falharComando(quint8 codigo, const FalhaBematech& falha, int ocorrencia, int vezes)
{
    falharComando(QByteArray(1, char(codigo)), falha, ocorrencia, vezes);
}

void EmuladorBematech::impressaoLonga(int ms)
{
    std::lock_guard trava(m_mutex);
    // Kept until the next command that is not a status request, which uses it up in atenderQuadro;
    // it does not apply to later commands.
    m_impressaoMs = ms;
}

// Returns a copy taken under the lock, so the caller can go through it while new frames arrive.
// The log holds whole frames as received, including those answered with NAK for a bad sum or
// length.
QList<QByteArray> EmuladorBematech::quadros() const
{
    std::lock_guard trava(m_mutex);
    return m_quadros;
}

// Holds the commands whose sum was right, with their prefix but without length and sum. Commands
// silenced or refused by a scripted fault are here too, because they are logged before the script
// is consulted.
QList<QByteArray> EmuladorBematech::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

// Empties both logs together so that they keep describing the same stretch of traffic. The fault
// script and a half-received frame stay as they are.
void EmuladorBematech::limparQuadros()
{
    std::lock_guard trava(m_mutex);
    m_quadros.clear();
    m_comandos.clear();
}

// Takes the bytes in whatever pieces the line delivers. A partial frame waits in m_pendente for
// the next call, and several frames in one piece are served one after the other by the loop. The
// lock is held throughout, so a whole command is served before a test can read the logs or change
// the script.
void EmuladorBematech::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    const qint64 agora = relogioMs();
    // What a sender gave up on long ago is no part of what comes now.
    if (!m_pendente.isEmpty() && agora - m_ultimoByte > EsperaQuadroMs)
        m_pendente.clear();
    // Renewed on each arrival, so the allowed wait runs from the last byte received and a long
    // frame that keeps coming is not cut.
    m_ultimoByte = agora;
    m_pendente += bytes;
    for (;;) {
        // Bytes ahead of an STX are dropped without an answer, and so is everything when there is
        // no STX at all.
        const qsizetype inicio = m_pendente.indexOf(STX);
        if (inicio < 0) {
            m_pendente.clear();
            return;
        }
        m_pendente.remove(0, inicio);
        if (m_pendente.size() < 3)
            return;
        // The length is little-endian and counts the command and its two sum bytes. In 02 04 00 1B
        // 13 2E 00 it is 4, and the whole frame takes 3 + 4 = 7 bytes.
        const int n = static_cast<unsigned char>(m_pendente.at(1)) + 256 * static_cast<unsigned char>(m_pendente.at(2));
        // The smallest valid length is one command byte and two of sum, which is what lets
        // atenderQuadro read the first command byte without checking. With a wrong length the end
        // of the frame is unknown, so everything waiting is logged, dropped and answered with one
        // NAK.
        if (n < 3 || n > MaiorComando + 2) {
            m_quadros << m_pendente;
            m_pendente.clear();
            responder(QByteArray(1, NAK));
            return;
        }
        if (m_pendente.size() < 3 + n)
            return;
        const QByteArray quadro = m_pendente.left(3 + n);
        m_pendente.remove(0, 3 + n);
        atenderQuadro(quadro);
    }
}

// Runs with m_mutex already held by aoReceber. The order of the steps matters: a bad sum is
// refused before the command is logged, the log comes before the scripted faults, and the faults
// come before the prefix is judged and the handler runs.
void EmuladorBematech::atenderQuadro(const QByteArray& quadro)
{
    m_quadros << quadro;
    const qsizetype n = quadro.size() - 3;
    const QByteArray comando = quadro.mid(3, n - 2);
    const unsigned s = soma(comando);
    // The sum covers the command with its prefix. Both halves are compared, low byte first.
    const bool somaCerta = static_cast<unsigned char>(quadro.at(3 + n - 2)) == (s & 0xFF) &&
                           static_cast<unsigned char>(quadro.at(3 + n - 1)) == ((s >> 8) & 0xFF);
    const char prefixo = comando.at(0);
    // An old printer does not know the FS prefix at all.
    if (!somaCerta || (prefixo == FS && !mfd())) {
        responder(QByteArray(1, NAK));
        return;
    }
    m_comandos << comando;
    const QByteArray semPrefixo = comando.mid(1);
    // The script is matched without the prefix, so one entry catches a command sent with ESC as
    // well as with FS.
    const std::optional<FalhaBematech> falha = falhaPara(semPrefixo);
    if (falha && falha->tipo == FalhaBematech::Tipo::Silencio)
        return;
    if (falha && falha->tipo == FalhaBematech::Tipo::NAK) {
        responder(QByteArray(1, NAK));
        return;
    }
    // Sends the scripted byte alone. The handler does not run and no status follows, so the host
    // is left waiting for the rest of the reply.
    if (falha && falha->tipo == FalhaBematech::Tipo::ACK) {
        responder(QByteArray(1, char(falha->ack)));
        return;
    }
    // The reply is 06 08 00. The third status value does not travel, because the short status form
    // is asked for here.
    if (prefixo != ESC && prefixo != FS) {
        responder(QByteArray(1, ACK) + montarResposta(RecusaBematech(0x08, 0, 141), 0, false));
        return;
    }
    // The command must be this single byte; with anything after it, it is treated as an ordinary
    // command.
    const bool statusPedido = semPrefixo == QByteArray(1, '\x13');
    const QByteArray resposta = executar(semPrefixo, prefixo == FS, falha);
    const qint64 agora = relogioMs();
    // The request has already been executed here; what changes is the timing of its answer. With
    // more than 1500 ms of printing left the host gets a lone ACK and must ask again. With 900 ms
    // left, for example, the ACK goes at once and the status bytes follow 900 ms later.
    if (statusPedido && agora < m_fimImpressao) {
        const qint64 resta = m_fimImpressao - agora;
        if (resta > 1500) {
            responder(QByteArray(1, ACK));
            return;
        }
        // The ACK now, the status bytes when the print ends.
        pausarApos(1, int(resta));
    } else if (!statusPedido && m_impressaoMs > 0) {
        // The command that starts the long print is itself answered at once; the status requests
        // after it feel the delay. Zeroing the setting makes it count once.
        m_fimImpressao = agora + m_impressaoMs;
        m_impressaoMs = 0;
    }
    responder(QByteArray(1, ACK) + resposta);
}

// Every scripted fault counts the frames of its own command; the first one due applies.
std::optional<FalhaBematech> EmuladorBematech::falhaPara(const QByteArray& comando)
{
    // A match on the beginning is enough, so a script for ">" also counts the frames of ">I" and
    // ">_C".
    return ProximaFalhaRoteiro(m_roteiro, [&](const Roteiro& r) { return comando.startsWith(r.codigo); });
}

// Codes have one or more bytes and one may begin another, so the longest one that fits wins: ">I"
// is preferred to a handler registered for ">" alone, whatever the order of the map. The result is
// cend() when no code fits.
std::map<QByteArray, EmuladorBematech::Entrada>::const_iterator EmuladorBematech::achar(const QByteArray& comando) const
{
    auto melhor = m_tratadores.cend();
    for (auto it = m_tratadores.cbegin(); it != m_tratadores.cend(); ++it)
        if (!it->first.isEmpty() && comando.startsWith(it->first) &&
            (melhor == m_tratadores.cend() || it->first.size() > melhor->first.size()))
            melhor = it;
    return melhor;
}

// Turns a command without its prefix into a complete reply: it finds the handler, passes it the
// bytes after the code, saves the state, mixes in a scripted status and settles the length of the
// data.
QByteArray EmuladorBematech::executar(const QByteArray& comando, bool comST3, const std::optional<FalhaBematech>& falha)
{
    m_comST3 = comST3;
    const auto it = achar(comando);
    if (it == m_tratadores.cend())
        return montarResposta(comandoInexistente(), 0, comST3);
    const QByteArray parametros = comando.mid(it->first.size());
    const bool registro = it->first == QByteArray("#");
    // A register's reply length depends on the register asked for, so it comes from
    // tamanhoRegistrador instead of the entry. A malformed request keeps the entry's own length.
    const int bytes = registro && parametros.size() == 1 ? tamanhoRegistrador(static_cast<unsigned char>(parametros.at(0)))
                                                          : it->second.bytes;
    const bool falhaStatus = falha && falha->tipo == FalhaBematech::Tipo::Status;
    RespostaBematech r;
    // A scripted status normally replaces the execution and leaves the fiscal state alone. With
    // executa set the command takes effect and the reply still reports the fault, the case where a
    // host must find out whether its command was done.
    if (!falhaStatus || falha->executa) {
        r = it->second.tratador(parametros, estado());
        // Register reads and status requests change nothing, so the state is not written for them.
        // Other commands save it after their handler has run, refused ones included.
        if (!registro && comando != QByteArray(1, '\x13'))
            gravarEstado();
    }
    if (falhaStatus) {
        // The fault's bits are added to the handler's, so a bit such as 02 for an open receipt
        // survives. ST3 holds a code and not bits, so a nonzero one takes the place of the
        // handler's.
        r.st1 |= falha->st1;
        r.st2 |= falha->st2;
        if (falha->st3)
            r.st3 = falha->st3;
    }
    // A refused command sends no data of its own.
    if (r.recusada())
        r.dados.clear();
    return montarResposta(r, bytes, comST3);
}

// Builds the two reply layouts. Fixed replies are data followed by status; text replies are
// status, text and ETX, or the status alone when refused. ST3 travels low byte first, so 141 goes
// as 8D 00.
QByteArray EmuladorBematech::montarResposta(const RespostaBematech& r, int bytes, bool comST3) const
{
    QByteArray status;
    status.append(char(r.st1));
    status.append(char(r.st2));
    if (comST3) {
        status.append(char(r.st3 & 0xFF));
        status.append(char(r.st3 >> 8));
    }
    if (bytes < 0 || r.texto)
        return r.recusada() ? status : status + r.dados + ETX;
    // The data is cut or filled with NULs to exactly the announced size, because the host finds
    // the status by counting bytes. This holds for a refused command as well: one with three data
    // bytes answers three NULs and then the status.
    QByteArray dados = r.dados.left(bytes);
    dados.append(QByteArray(bytes - dados.size(), '\0'));
    return dados + status;
}

// --- the fields of the wire -----------------------------------------------------------------------

QByteArray EmuladorBematech::bcd(const QByteArray& digitos, int bytes)
{
    QByteArray d = digitos.right(2 * bytes).rightJustified(2 * bytes, '0');
    QByteArray r(bytes, '\0');
    for (int i = 0; i < bytes; ++i) {
        const int alto = d.at(2 * i) - '0', baixo = d.at(2 * i + 1) - '0';
        r[i] = char(((alto & 0x0F) << 4) | (baixo & 0x0F));
    }
    return r;
}

// The reverse of bcd(): each byte gives two characters, so 00 05 comes back as "0005" with its
// leading zeros.
QByteArray EmuladorBematech::digitosBCD(const QByteArray& b)
{
    QByteArray r;
    for (const char c : b) {
        const unsigned char u = static_cast<unsigned char>(c);
        r.append(char('0' + (u >> 4)));
        r.append(char('0' + (u & 0x0F)));
    }
    return r;
}

// A number field of exactly n digits. The sign is dropped and digits that do not fit are lost on
// the left: -12 in four digits is "0012" and 12345 is "2345".
QByteArray EmuladorBematech::zn(qint64 x, int n)
{
    return QByteArray::number(qAbs(x)).right(n).rightJustified(n, '0');
}

// The decimal point is implied: 12.5 with two decimals in six digits is "001250". Rounding to
// casas first brings the mantissa to the scale the field expects. As in the integer form, the sign
// is dropped.
QByteArray EmuladorBematech::zn(const plat::Decimal& v, int casas, int n)
{
    const plat::Decimal r = v.arredondado(casas);
    return QByteArray::number(qAbs(static_cast<qint64>(r.mantissa()))).right(n).rightJustified(n, '0');
}

// A text field of exactly n characters, cut on the right or filled with spaces.
QByteArray EmuladorBematech::pn(const QByteArray& t, int n)
{
    return t.left(n).leftJustified(n, ' ');
}

// Reads a field with an implied point: "1250" with two decimals is 12.50. Signs and spaces are
// ruled out by hand because toLongLong would accept them. Unreadable input gives zero, so callers
// that must tell a bad field from a zero one check the digits beforehand.
plat::Decimal EmuladorBematech::valor(const QByteArray& digitos, int casas)
{
    bool ok = false;
    const qint64 v = digitos.toLongLong(&ok);
    if (!ok || digitos.isEmpty() || digitos.contains('-') || digitos.contains('+') || digitos.contains(' '))
        return plat::Decimal();
    return plat::Decimal::deMantissa(v, casas);
}

// Size in bytes of each register's data, used by registrador() to build the value and by
// executar() to cut or fill the reply. A packed register holds twice as many digits as bytes.
// Registers 9, 10, 11, 12, 14, 15 and 52 rely on the default of 2.
int EmuladorBematech::tamanhoRegistrador(int n)
{
    switch (n) {
    case 0: return 15;
    case 2: return 33;
    case 3: case 68: return 9;
    case 4: case 5: case 22: case 30: case 66: case 77: case 78: case 79: case 80: case 81: case 82: return 7;
    case 6: case 7: case 27: case 31: case 41: case 54: case 55: case 56: case 67: case 253: return 3;
    case 13: return 186;
    case 16: case 29: case 70: return 2;
    case 17: case 20: case 21: case 28: case 65: case 74: case 75: case 76: case 254: return 1;
    case 23: case 26: case 64: case 72: return 6;
    case 24: case 73: return 18;
    case 25: return 171;
    case 32: return 1925;
    case 33: return 1550;
    case 34: return 600;
    case 40: case 42: case 43: case 44: case 58: return 20;
    case 47: return 60;
    case 48: case 51: return 570;
    case 49: return 620;
    case 50: return 780;
    case 60: return 42;
    case 61: return 6;
    case 62: case 63: return 10;
    default: return 2;
    }
}

namespace {

// Twelve digits with a two-digit year: 5 March 2024 at 14:30:00 is "050324143000", which fills six
// packed bytes.
QByteArray dataHora(const QDateTime& d)
{
    return d.toString(QStringLiteral("ddMMyyHHmmss")).toLatin1();
}

}  // namespace

QByteArray EmuladorBematech::registrador(int n) const
{
    // estado() is not const, hence the cast; the state is only read from here on, which is why
    // executar can skip saving it after a register read.
    const EstadoFiscalEmulado& e = const_cast<EmuladorBematech*>(this)->estado();
    const Identidade& id = identidade;
    const int tam = tamanhoRegistrador(n);
    // Packs digits to the size of the register being read. dinheiro below uses all of those digits
    // for cents, so the same amount fills 7 or 9 bytes according to the register.
    auto b = [tam](const QByteArray& digitos) { return bcd(digitos, tam); };
    auto dinheiro = [&b, tam](const plat::Decimal& v) { return b(zn(v, 2, 2 * tam)); };
    // True for a fiscal receipt alone; a non-fiscal receipt or a report does not count as open
    // here.
    const bool aberto = e.estado == estVenda || e.estado == estPagamento;
    switch (n) {
    case 0: return pn(id.numSerie, tam);
    case 1: return b(id.versao);
    case 2: return pn(pn(id.cnpj, 18) + id.ie, tam);
    // The stored grand total grows at the Z reduction, so the day's gross sales are added while
    // the day runs: 1000.00 stored and 50.00 sold read as 1050.00.
    case 3: return dinheiro(e.grandeTotal + e.vendaBruta);
    case 4: return dinheiro(e.cancelamentos);
    case 5: return dinheiro(e.descontos);
    case 30: return dinheiro(e.acrescimos);
    case 6: return b(zn(e.COO, 6));
    case 7: return b(zn(e.GNF, 6));
    case 9: return b(zn(e.CRZ, 4));
    case 10: return b(zn(e.CRO, 4));
    case 11: return b(zn(id.usuario, 4));
    // Counts the items registered in the open receipt, cancelled ones too, since cancelling marks
    // an item and keeps it in the list.
    case 12: return b(zn(aberto ? m_cupom.itens.size() : 0, 4));
    case 13: return pn(id.cliche, tam);
    case 14: return b(zn(id.numECF, 4));
    case 15: return b(zn(id.numLoja, 4));
    case 16: return "R$";
    // The bits add up: 01 for an open fiscal receipt, 02 while it takes payments, 04 for summer
    // time and 08 when the day is closed. A receipt being paid therefore reads 03, or 07 in summer
    // time.
    case 17: {
        int flags = 0;
        if (aberto)
            flags |= 0x01;
        if (e.estado == estPagamento)
            flags |= 0x02;
        if (e.outros.value(QStringLiteral("Bematech.HorarioVerao")) == QLatin1String("1"))
            flags |= 0x04;
        // The day is closed when the last Z was made today and no movement has begun since;
        // diaFechado applies the same test before a document is opened.
        if (e.diaUltimaZ.isValid() && e.diaUltimaZ == e.agora().date() && !e.diaMovimento.isValid())
            flags |= 0x08;
        return QByteArray(1, char(flags));
    }
    case 22: return dinheiro(aberto ? m_cupom.pago : plat::Decimal());
    case 23: return b(dataHora(e.agora()));
    case 26: {
        const QString ultima = e.outros.value(QStringLiteral("Bematech.UltimaZ.DataHora"));
        const QDateTime d = QDateTime::fromString(ultima, Qt::ISODate);
        return b(d.isValid() ? dataHora(d) : QByteArray("000000000000"));
    }
    case 27: return b(e.diaMovimento.isValid() ? e.diaMovimento.toString(QStringLiteral("ddMMyy")).toLatin1() : "000000");
    case 28: return QByteArray(1, char(e.outros.value(QStringLiteral("Bematech.Arredonda"), QStringLiteral("1")) == QLatin1String("1")));
    // One bit for each rate, set for a service rate, counted from the high bit down: rate 1 is 80
    // in the first byte, rate 8 is 01, and rate 9 is 80 in the second byte.
    case 29: {
        QByteArray flags(2, '\0');
        for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it)
            if (it->iss && it.key() >= 1 && it.key() <= 16) {
                const int i = it.key();
                if (i <= 8)
                    flags[0] = char(flags.at(0) | (1 << (8 - i)));
                else
                    flags[1] = char(flags.at(1) | (1 << (16 - i)));
            }
        return flags;
    }
    case 32: {
        // 50 descriptions from byte 2, their totals (4 decimals) from byte 834.
        QByteArray r(tam, '\0');
        for (int i = 1; i <= 50; ++i) {
            const auto f = e.formasPagamento.constFind(i);
            // Offsets count from 0, so method 1 starts at 1 and method 2 at 17. An unused position
            // gets sixteen spaces and its total stays NUL.
            r.replace(16 * i - 15, 16, pn(f != e.formasPagamento.constEnd() ? f->descricao.toLatin1() : QByteArray(), 16));
            if (f != e.formasPagamento.constEnd())
                r.replace(10 * i + 823, 10, bcd(zn(f->total, 4, 20), 10));
        }
        // The day's change given, from byte 1344.
        r.replace(1343, 10, bcd(zn(plat::Decimal::deTexto(e.outros.value(QStringLiteral("Bematech.Troco"))), 4, 20), 10));
        return r;
    }
    // Fifty records of 31 bytes, 1550 in all: counter (2), total with four decimals (10) and
    // description (19). Totalizer 3 starts at offset 62. Unused ones read as zeros and spaces,
    // which keeps the positions of the others.
    case 33: {
        QByteArray r;
        for (int i = 1; i <= 50; ++i) {
            const auto c = e.naoFiscais.constFind(i);
            const bool tem = c != e.naoFiscais.constEnd();
            r += bcd(zn(tem ? c->contador : 0, 4), 2) + bcd(zn(tem ? c->total : plat::Decimal(), 4, 20), 10) +
                 pn(tem ? c->descricao.toLatin1() : QByteArray(), 19);
        }
        return r;
    }
    case 40: case 58: return pn(id.numSerie, tam);
    case 41: return b(id.versaoMFD);
    case 42: return pn(id.cnpj, tam);
    case 43: return pn(id.ie, tam);
    case 44: return pn(id.im, tam);
    case 47: {
        // Built as 120 digits and packed at the end, so digit offsets 112 and 116 land on bytes 56
        // and 58.
        QByteArray d(2 * tam, '0');
        d.replace(112, 4, zn(e.outros.value(QStringLiteral("Bematech.ContadorSangria")).toInt(), 4));
        d.replace(116, 4, zn(e.outros.value(QStringLiteral("Bematech.ContadorSuprimento")).toInt(), 4));
        return b(d);
    }
    // Three tables for the first 20 methods: descriptions from offset 0, totals in cents from 320
    // (7 * 1 + 313) and the linked-receipt mark from 600 (599 + 1). Bytes 460 to 599 stay NUL.
    case 49: {
        QByteArray r(tam, '\0');
        for (int i = 1; i <= 20; ++i) {
            const auto f = e.formasPagamento.constFind(i);
            const bool tem = f != e.formasPagamento.constEnd();
            r.replace(16 * i - 16, 16, pn(tem ? f->descricao.toLatin1() : QByteArray(), 16));
            r.replace(7 * i + 313, 7, bcd(zn(tem ? f->total : plat::Decimal(), 2, 14), 7));
            r[599 + i] = tem && f->vinculado ? 'U' : ' ';
        }
        return r;
    }
    // Thirty records of 19 bytes, counter (2) and description (17), which makes the 570 bytes of
    // the register.
    case 51: {
        QByteArray r;
        for (int i = 1; i <= 30; ++i) {
            const auto g = e.relatorios.constFind(i);
            const bool tem = g != e.relatorios.constEnd();
            r += bcd(zn(tem ? g->contador : 0, 4), 2) + pn(tem ? g->descricao.toLatin1() : QByteArray(), 17);
        }
        return r;
    }
    case 52: return b(zn(e.outros.value(QStringLiteral("Bematech.CDC")).toInt(), 4));
    case 54: return b(zn(e.outros.value(QStringLiteral("Bematech.GRG")).toInt(), 6));
    case 55: return b(zn(e.CCF, 6));
    case 60: return pn(pn("BEMATECH", 15) + pn(id.subModelo, 20), tam);
    // Covers the documents that register 17 does not: 01 a non-fiscal receipt, 02 a managerial
    // report, 04 a linked receipt. The last two share one state and differ by the mark stored
    // under Bematech.Vinculado.
    case 65: {
        int flags = 0;
        if (e.estado == estNaoFiscal)
            flags |= 0x01;
        if (e.estado == estRelatorio)
            flags |= e.outros.value(QStringLiteral("Bematech.Vinculado")) == QLatin1String("1") ? 0x04 : 0x02;
        return QByteArray(1, char(flags));
    }
    case 66: return dinheiro(aberto ? m_cupom.total() : plat::Decimal());
    // Two numbers of six digits. The first is zero; the second is the COO just before the last Z's
    // own, so a Z with COO 120 gives 000119, and zero stands when there has been no Z.
    case 72: {
        const int cooZ = e.outros.value(QStringLiteral("Bematech.UltimaZ.COO")).toInt();
        return b(zn(0, 6) + zn(cooZ > 0 ? cooZ - 1 : 0, 6));
    }
    // A register without a case here reads as NULs of its own size, not as an error.
    default: return QByteArray(tam, '\0');
    }
}

// --- the status request and the information registers --------------------------------------------

void EmuladorBematech::instalarProtocolo()
{
    // Answers with status bytes alone and changes nothing. Bit 02 is raised for an open fiscal
    // receipt; a non-fiscal receipt or a report shows no bit here and is read through register 65.
    tratarComando(0x13, [](const QByteArray&, EstadoFiscalEmulado& e) {
        RespostaBematech r;
        if (e.estado == estVenda || e.estado == estPagamento)
            r.st1 = 0x02;
        return r;
    });
    // The parameter is the register's number as one binary byte, not as digits. The entry names no
    // length, as executar takes it from the register.
    tratarComando('#', [this](const QByteArray& p, EstadoFiscalEmulado&) {
        if (p.size() != 1)
            return parametrosInvalidos();
        const int numero = static_cast<unsigned char>(p.at(0));
        // The old printers know none of the detail memory's registers.
        if (!mfd() && numero >= 40 && numero < 253)
            return tipoInvalido();
        RespostaBematech r;
        r.dados = registrador(numero);
        return r;
    });
}

// --- the receipt, the readings and the Z reduction -------------------------------------------------

namespace {

using D = plat::Decimal;

bool aberto(const EstadoFiscalEmulado& e)
{
    return e.estado == estVenda || e.estado == estPagamento;
}

// The share of `parte` in `total` of an amount, to the cent.
D fatia(const D& valor, const D& parte, const D& total)
{
    // Multiplies before dividing so that the cents are lost once, at the end: -1.00 shared to
    // 30.00 out of 100.00 is -0.30. A zero total gives zero instead of a division by zero.
    return total.ehZero() ? D() : (valor * parte).dividido(total, 2);
}

// The whole state as of the last Z is kept inside outros under this prefix. Code that copies or
// renews that state must strip these keys first, as reduzir does.
const char* const Prefixo = "Bematech.UltimaZ.";

// The day total a sale's rate code goes to: "01" … "16" as they are; the printer's substitution,
// exempt and not-taxed codes (FF, II, NN, and SF, SI, SN under ISSQN) by the totalizer's name
// the fiscal state uses for every printer ("F1", "I1", "N1", "FS1", "IS1", "NS1").
QString chaveTotal(const QByteArray& codigo)
{
    static const QMap<QByteArray, QString> nomes{
        {"FF", QStringLiteral("F1")},  {"II", QStringLiteral("I1")},  {"NN", QStringLiteral("N1")},
        {"SF", QStringLiteral("FS1")}, {"SI", QStringLiteral("IS1")}, {"SN", QStringLiteral("NS1")},
    };
    // A code outside the table comes back unchanged, and vender relies on this to tell the special
    // codes from numbered rates.
    return nomes.value(codigo, QString::fromLatin1(codigo));
}

// A payment is taken once the receipt is subtotalled, fiscal or not.
bool emPagamento(const EstadoFiscalEmulado& e, const EmuladorBematech::Cupom& c)
{
    return e.estado == estPagamento || (e.estado == estNaoFiscal && c.subtotalizado);
}

QString chaveContador(const char* nome)
{
    return QStringLiteral("Bematech.") + QLatin1String(nome);
}

// Counters live in outros as text. One that is not there yet counts from 0, so the first call
// stores "1".
void contar(EstadoFiscalEmulado& e, const char* nome)
{
    e.outros.insert(chaveContador(nome), QString::number(e.outros.value(chaveContador(nome)).toInt() + 1));
}

void somar(EstadoFiscalEmulado& e, const char* nome, const D& v)
{
    e.outros.insert(chaveContador(nome), (D::deTexto(e.outros.value(chaveContador(nome))) + v).paraTexto());
}


}  // namespace

// On unless command 39 has stored "0". Sale forms 9, 56 and 63 pass its negation as the order to
// truncate; form A rounds in any case and the extended sale carries its own flag.
bool EmuladorBematech::arredonda() const
{
    return const_cast<EmuladorBematech*>(this)->estado().outros.value(QStringLiteral("Bematech.Arredonda"),
                                                                      QStringLiteral("1")) == QLatin1String("1");
}

// Numbers a new document: COO goes up for each one, CCF for a fiscal receipt and GNF for the rest.
// The first document after a Z also sets the movement's day. Since it ends the chance to cancel
// the last receipt, callers run it after their checks, so a refused command uses up no number.
void EmuladorBematech::novoDocumento(EstadoFiscalEmulado& e, bool fiscal)
{
    ++e.COO;
    if (fiscal)
        ++e.CCF;
    else
        ++e.GNF;
    if (!e.diaMovimento.isValid())
        e.diaMovimento = e.agora().date();
    m_ultimoCancelavel = false;
}

// Gives the refusal to send back, or nothing when a document may be opened: 66 when the earlier
// day still needs its Z, 63 when today's Z has been made and no movement has begun since.
std::optional<RespostaBematech> EmuladorBematech::diaFechado(const EstadoFiscalEmulado& e) const
{
    const QDateTime agora = e.agora();
    // A day's movement may run on until 03:00 of the next one.
    if (e.zPendente(agora.addSecs(-3 * 3600).date()))
        return naoExecutado(66);
    if (e.diaUltimaZ.isValid() && e.diaUltimaZ == agora.date() && !e.diaMovimento.isValid())
        return naoExecutado(63);
    return std::nullopt;
}

// Posts the item's net amount to the day's total and to the receipt's own sum for the rate, or
// takes it back with a sign of -1. To change an item, take it out, change it and post it again, as
// the amount is worked out from the item as it is at the time. Gross sales, discounts and
// additions are left to the caller.
void EmuladorBematech::lancarItem(EstadoFiscalEmulado& e, Item& item, const D& sinal)
{
    const D v = item.liquido() * sinal;
    e.totais[chaveTotal(item.aliquota)] += v;
    m_cupom.porAliquota[item.aliquota] += v;
}

// The common end of the sale forms. The checks come first and the state changes after the last of
// them, so a refused sale leaves neither an item nor an amount behind.
RespostaBematech EmuladorBematech::vender(EstadoFiscalEmulado& e, const QByteArray& aliquota, const D& qtd,
                                          const D& preco, const QByteArray& desconto, const QByteArray& acrescimo,
                                          bool truncar)
{
    if (!aberto(e))
        return naoExecutado(8);
    if (e.estado == estPagamento || m_cupom.subtotalizado)
        return naoExecutado(169);
    bool ok = false;
    const int indice = aliquota.toInt(&ok);
    // A state without any rate takes every one from 01 to 16 (a test that does not care for the table).
    const bool programada = ok && indice >= 1 && indice <= 16 && (e.aliquotas.isEmpty() || e.aliquotas.contains(indice));
    // A code that chaveTotal leaves unchanged is not one of the six special ones, so it must be a
    // rate from 01 to 16 in the table. "FF" passes without any table, while "17" is refused.
    if (chaveTotal(aliquota) == QString::fromLatin1(aliquota) && !programada)
        return RecusaBematech(0, 0x10, 14);
    Item item;
    item.aliquota = aliquota;
    // Half a cent goes to the even digit unless truncation is asked for: 0.5 x 2.27 = 1.135
    // becomes 1.14 rounded and 1.13 truncated. The gross must be settled before the adjustments
    // below, since percentages are taken on it.
    item.bruto = (qtd * preco).arredondado(2, truncar ? D::Arredondamento::Truncar : D::Arredondamento::MeioParaPar);
    if (item.bruto.ehZero())
        return naoExecutado(85);
    // A field of 4 digits is a percentage with 2 decimals, of 8 or 10 a value in cents.
    auto ajuste = [&item](const QByteArray& campo) {
        // On a gross of 50.00 the field "1000" is 10.00 % and gives 5.00, while "00001000" is the
        // amount 10.00 itself.
        const D v = valor(campo, 2);
        return campo.size() == 4 ? (item.bruto * v).dividido(D(100), 2) : v;
    };
    item.desconto = ajuste(desconto);
    item.acrescimo = ajuste(acrescimo);
    // A discount equal to the gross is refused too. An addition in the same sale does not make
    // room for a larger discount.
    if (item.desconto >= item.bruto)
        return naoExecutado(119);
    m_cupom.itens << item;
    lancarItem(e, m_cupom.itens.last(), D(1));
    // The gross goes in before the adjustments, which have day totals of their own; the rate's
    // total took the net amount through lancarItem.
    e.vendaBruta += item.bruto;
    e.descontos += item.desconto;
    e.acrescimos += item.acrescimo;
    return {};
}

// Divides a receipt's discount (negative) or addition (positive) among its rates, so that the
// day's totals by rate still add up to what the customer pays.
void EmuladorBematech::ajustarSubtotal(EstadoFiscalEmulado& e, const D& ajuste)
{
    // Spread over the receipt's rates by their share, the rounding left on the last one.
    QMap<QByteArray, D> porAliquota;
    D base;
    for (const Item& i : std::as_const(m_cupom.itens)) {
        porAliquota[i.aliquota] += i.liquido();
        base += i.liquido();
    }
    D resto = ajuste;
    for (auto it = porAliquota.begin(); it != porAliquota.end(); ++it) {
        // The last rate takes what remains instead of its own rounded share. For -1.00 over 10.00
        // at rate 01 and 20.00 at rate 02, the first gets -0.33 and the last -0.67, so the parts
        // add up exactly.
        const D parte = std::next(it) == porAliquota.end() ? resto : fatia(ajuste, it.value(), base);
        resto -= parte;
        e.totais[chaveTotal(it.key())] += parte;
        m_cupom.porAliquota[it.key()] += parte;
    }
    m_cupom.ajusteSubtotal = ajuste;
    // A discount arrives negative, so subtracting it makes the day's discounts grow.
    if (ajuste.sinal() < 0)
        e.descontos -= ajuste;
    else
        e.acrescimos += ajuste;
}

// Takes the receipt's amounts out of the rates' totals and adds them to the cancellations. The
// sums by rate already include subtotal adjustments and leave out items cancelled earlier, so
// nothing is taken back twice. The day's gross sales keep the receipt. c is emptied; the fiscal
// state's own phase is left to the caller.
void EmuladorBematech::cancelar(EstadoFiscalEmulado& e, Cupom& c)
{
    for (auto it = c.porAliquota.constBegin(); it != c.porAliquota.constEnd(); ++it) {
        e.totais[chaveTotal(it.key())] -= it.value();
        e.cancelamentos += it.value();
    }
    c = Cupom();
}

// Rebuilds the state stored at the last Z by taking the prefix off its keys in outros, so the Z
// readings can be answered long after the day's totals were cleared. Before any Z the result
// carries just the current grand total, CRO and CRZ.
EstadoFiscalEmulado EmuladorBematech::ultimaZ() const
{
    const EstadoFiscalEmulado& e = const_cast<EmuladorBematech*>(this)->estado();
    QMap<QString, QString> campos;
    for (auto it = e.outros.constBegin(); it != e.outros.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String(Prefixo)))
            campos.insert(it.key().mid(qstrlen(Prefixo)), it.value());
    EstadoFiscalEmulado z;
    if (campos.isEmpty()) {
        // No Z yet: the grand total stands where the state began.
        z.grandeTotal = e.grandeTotal;
        z.CRO = e.CRO;
        z.CRZ = e.CRZ;
        return z;
    }
    z.deCampos(campos);
    return z;
}

// Closes the day in an order that matters: cancel an open receipt, copy the state, reset the day's
// totals, then store the copy under the Z prefix. Copying later would save totals already cleared,
// and copying sooner would miss the cancellation.
void EmuladorBematech::reduzir(EstadoFiscalEmulado& e)
{
    if (aberto(e))
        cancelar(e, m_cupom);
    // The movement's day, not the clock's, is the one closed: a Z made after midnight leaves the
    // new day open.
    const QDateTime agora = e.agora();
    const QDate dia = e.diaMovimento.isValid() ? e.diaMovimento : agora.date();
    EstadoFiscalEmulado z = e;
    // The copy drops the previous Z's keys; otherwise each Z would carry the one before it inside
    // itself and the state would grow every day.
    for (auto it = z.outros.begin(); it != z.outros.end();)
        it = it.key().startsWith(QLatin1String(Prefixo)) ? z.outros.erase(it) : std::next(it);
    // The copy was made before the reduction, so the numbers of the Z document itself are added
    // here.
    ++z.COO;
    ++z.CRZ;
    z.diaMovimento = dia;
    // The grand total grows by the day's gross sales.
    z.grandeTotal = e.grandeTotal + e.vendaBruta;
    e.reducaoZ(dia);
    // Both states must end with the same grand total: 1000.00 and a day's gross of 50.00 give
    // 1050.00 in each.
    e.grandeTotal = z.grandeTotal;
    // The day's totals start again; the counters go on.
    for (EstadoFiscalEmulado::FormaPagamento& f : e.formasPagamento)
        f.total = D();
    for (EstadoFiscalEmulado::NaoFiscal& n : e.naoFiscais)
        n.total = D();
    // The amounts of the day go, while ContadorSangria and ContadorSuprimento stay, because those
    // counters run on from day to day.
    for (const char* dia : {"Bematech.Sangria", "Bematech.Suprimento", "Bematech.Troco"})
        e.outros.remove(QLatin1String(dia));
    // The old copy is removed before the new one is written, so a field that the new one lacks
    // cannot survive from the earlier Z.
    for (auto it = e.outros.begin(); it != e.outros.end();)
        it = it.key().startsWith(QLatin1String(Prefixo)) ? e.outros.erase(it) : std::next(it);
    const QMap<QString, QString> campos = z.campos();
    for (auto it = campos.constBegin(); it != campos.constEnd(); ++it)
        e.outros.insert(QLatin1String(Prefixo) + it.key(), it.value());
    // The clock's time of the reduction, read back by register 26. It may fall on a later date
    // than the movement it closed.
    e.outros.insert(QStringLiteral("Bematech.UltimaZ.DataHora"), agora.toString(Qt::ISODate));
    m_ultimoCancelavel = false;
}

// Registers the commands of fiscal receipts, the readings, the Z and the totals. The handlers that
// capture this do so for the open receipt and the printer's model, which live in the emulator; the
// fiscal state comes as a parameter.
void EmuladorBematech::instalarCupom()
{
    // Opening: none, or the consumer's document (29), name (30) and address (80); the old printers
    // take the document only.
    tratarComando(0, [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        // The sizes are running sums: 29 for the document, 59 with the name and 139 with the
        // address. Fields can be left out from the end, not from the middle.
        const QList<int> tamanhos = mfd() ? QList<int>{0, 29, 59, 139} : QList<int>{0, 29};
        if (!tamanhos.contains(int(p.size())))
            return parametrosInvalidos();
        if (aberto(e))
            return RecusaBematech(0x02, 0x01, 7);
        // An open fiscal receipt was answered above with its own status bits; what is left for
        // this line is a non-fiscal receipt or a report.
        if (e.estado != estLivre)
            return naoExecutado(18);
        if (const auto r = diaFechado(e))
            return *r;
        novoDocumento(e, true);
        m_cupom = Cupom();
        m_cupom.consumidor = p;
        e.estado = estVenda;
        return RespostaBematech();
    });
    // Form C: code (13), description (29), rate, quantity (4 whole or 7 in thousandths), price (8,
    // in cents with command 9, thousandths with 56), discount (4 percent or 8 cents).
    auto formaC = [this](int casasPreco) {
        return [this, casasPreco](const QByteArray& p, EstadoFiscalEmulado& e) {
            const int n = int(p.size());
            // Without quantity and discount the fields take 13 + 29 + 2 + 8 = 52 bytes. Adding 4
            // or 7 for the quantity and 4 or 8 for the discount gives 60, 63, 64 or 67, so the
            // size alone tells which forms were used.
            if (n != 60 && n != 63 && n != 64 && n != 67)
                return parametrosInvalidos();
            const int q = n == 63 || n == 67 ? 7 : 4;
            const QByteArray qtd = p.mid(44, q), preco = p.mid(44 + q, 8), desconto = p.mid(52 + q);
            if (!SoDigitos(qtd) || !SoDigitos(preco) || !SoDigitos(desconto))
                return tipoInvalido();
            // This form has no addition, so a field of zeros stands for it.
            return vender(e, p.mid(42, 2), valor(qtd, q == 7 ? 3 : 0), valor(preco, casasPreco), desconto, "0000",
                          !arredonda());
        };
    };
    tratarComando(9, formaC(2));
    tratarComando('8', formaC(3));
    // Form B: rate, price (9, thousandths), quantity (7, thousandths), discount and addition (10
    // each, cents), department "01", twenty zeros, unit, code NUL description NUL.
    tratarComando('?', [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        // The fixed fields take 62 bytes. Splitting the rest at NUL gives code, description and an
        // empty third piece, which proves that the closing NUL is there; a fourth piece would mean
        // a stray NUL.
        const QList<QByteArray> resto = p.mid(62).split('\0');
        if (p.size() < 64 || resto.size() != 3 || !resto.last().isEmpty() || resto.at(1).size() > 200)
            return parametrosInvalidos();
        const QByteArray preco = p.mid(2, 9), qtd = p.mid(11, 7), desconto = p.mid(18, 10), acrescimo = p.mid(28, 10);
        if (!SoDigitos(preco) || !SoDigitos(qtd) || !SoDigitos(desconto) || !SoDigitos(acrescimo) ||
            p.mid(38, 2) != "01")
            return tipoInvalido();
        return vender(e, p.left(2), valor(qtd, 3), valor(preco, 3), desconto, acrescimo, !arredonda());
    });
    // Form A: code (14), rate, unit, quantity (7) and price (8) in thousandths, then discount,
    // addition and description, each ended by NUL (4 digits a percentage, 8 a value in cents).
    tratarComando(">I", [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!mfd())
            return comandoInexistente();
        // After 33 fixed bytes come three texts each ended by NUL, hence four pieces with the last
        // one empty. The size of the first two decides between percentage and value, so just 4 or
        // 8 digits are taken.
        const QList<QByteArray> campos = p.mid(33).split('\0');
        if (p.size() < 36 || campos.size() != 4 || !campos.last().isEmpty())
            return parametrosInvalidos();
        const QByteArray qtd = p.mid(18, 7), preco = p.mid(25, 8);
        const QByteArray& desconto = campos.at(0);
        const QByteArray& acrescimo = campos.at(1);
        if (!SoDigitos(qtd) || !SoDigitos(preco) || !SoDigitos(desconto) || !SoDigitos(acrescimo) ||
            (desconto.size() != 4 && desconto.size() != 8) || (acrescimo.size() != 4 && acrescimo.size() != 8))
            return tipoInvalido();
        return vender(e, p.mid(14, 2), valor(qtd, 3), valor(preco, 3), desconto, acrescimo, false);
    });
    // The extended sale: 45 fields without separators, 522 bytes.
    tratarComando(10, [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 522)
            return parametrosInvalidos();
        const QByteArray qtd = p.mid(151, 7), preco = p.mid(158, 8), ajuste = p.mid(168, 8);
        const char tipo = p.at(167), da = p.at(290), at = p.at(166);
        if (!SoDigitos(qtd) || !SoDigitos(preco) || !SoDigitos(ajuste) || (tipo != '%' && tipo != '$') ||
            (da != 'D' && da != 'A') || (at != 'A' && at != 'T'))
            return tipoInvalido();
        // A percentage goes as 4 digits, a value as 8.
        const QByteArray campo = tipo == '%' ? ajuste.right(4) : ajuste;
        const QByteArray zero = "0000";
        // The number of decimals comes from the emulated printer's identity. The sale says for
        // itself whether to truncate ("T") or round ("A"), so the printer's rounding setting is
        // not used.
        return vender(e, p.mid(147, 2), valor(qtd, identidade.casasQtd), valor(preco, identidade.casasValor),
                      da == 'D' ? campo : zero, da == 'A' ? campo : zero, at == 'T');
    });
    // Finds an item by its printed number, counted from 1. Text that is not digits, a number out
    // of range and a cancelled item all give nullptr. The pointer goes into the receipt's list, so
    // it must be used before another item is added.
    auto itemDoCupom = [this](const QByteArray& numero) -> Item* {
        const int i = SoDigitos(numero) ? numero.toInt() : 0;
        if (i < 1 || i > m_cupom.itens.size() || m_cupom.itens.at(i - 1).cancelado)
            return nullptr;
        return &m_cupom.itens[i - 1];
    };
    // The item's CEST: item (3) and seven digits.
    tratarComando(">_C", [itemDoCupom](const QByteArray& p, EstadoFiscalEmulado&) {
        if (p.size() != 10 || !SoDigitos(p.mid(3)))
            return parametrosInvalidos();
        return itemDoCupom(p.left(3)) ? RespostaBematech() : naoExecutado(115);
    });
    // The next item's unit (2) and long description (up to 200).
    tratarComando(">3", [](const QByteArray& p, EstadoFiscalEmulado&) {
        // Just the size is checked; the unit is not stored, and neither is the long description
        // taken by the next command.
        return p.size() == 2 ? RespostaBematech() : parametrosInvalidos();
    });
    tratarComando(">4", [](const QByteArray& p, EstadoFiscalEmulado&) {
        return !p.isEmpty() && p.size() <= 200 ? RespostaBematech() : parametrosInvalidos();
    });
    // An item's discount or addition: "A"/"D", item (3), 4 digits a percentage or 8 a value.
    tratarComando(']', [this, itemDoCupom](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!mfd())
            return comandoInexistente();
        if ((p.size() != 8 && p.size() != 12) || (p.at(0) != 'A' && p.at(0) != 'D') || !SoDigitos(p.mid(4)))
            return parametrosInvalidos();
        if (e.estado != estVenda)
            return naoExecutado(8);
        Item* item = itemDoCupom(p.mid(1, 3));
        if (!item)
            return naoExecutado(115);
        const bool acrescimo = p.at(0) == 'A';
        // An item takes one discount and one addition. A second of the same kind is refused until
        // command 'r' has removed the first.
        if (!(acrescimo ? item->acrescimo : item->desconto).ehZero())
            return naoExecutado(acrescimo ? 121 : 122);
        const D v = p.size() == 8 ? (item->bruto * valor(p.mid(4), 2)).dividido(D(100), 2) : valor(p.mid(4), 2);
        if (!acrescimo && v >= item->liquido())
            return naoExecutado(119);
        // Taken out at the old net and posted again at the new one below: an item of 10.00 given a
        // discount of 1.00 leaves the rate's total by 10.00 and returns with 9.00.
        lancarItem(e, *item, D(-1));
        (acrescimo ? item->acrescimo : item->desconto) = v;
        (acrescimo ? e.acrescimos : e.descontos) += v;
        lancarItem(e, *item, D(1));
        return RespostaBematech();
    });
    tratarComando('r', [this, itemDoCupom](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!mfd())
            return comandoInexistente();
        if (p.size() != 4 || (p.at(0) != 'A' && p.at(0) != 'D'))
            return parametrosInvalidos();
        Item* item = itemDoCupom(p.mid(1, 3));
        if (e.estado != estVenda || !item)
            return naoExecutado(115);
        const bool acrescimo = p.at(0) == 'A';
        // A reference into the item, so clearing it below changes the item itself. The item is
        // taken out of the totals, and the day's amount reduced, while the old value is still
        // there.
        D& v = acrescimo ? item->acrescimo : item->desconto;
        if (v.ehZero())
            return naoExecutado(acrescimo ? 180 : 181);
        lancarItem(e, *item, D(-1));
        (acrescimo ? e.acrescimos : e.descontos) -= v;
        v = D();
        lancarItem(e, *item, D(1));
        return RespostaBematech();
    });
    // Cancelling an item: its number in 4 digits.
    tratarComando(31, [this, itemDoCupom](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 4 || !SoDigitos(p))
            return parametrosInvalidos();
        if (e.estado != estVenda)
            return naoExecutado(e.estado == estPagamento ? 169 : 8);
        Item* item = itemDoCupom(p);
        if (!item)
            return naoExecutado(115);
        // The net amount is read and taken back before the item is marked. Once marked it is no
        // longer found by itemDoCupom, so cancelling it again answers 115.
        const D v = item->liquido();
        lancarItem(e, *item, D(-1));
        item->cancelado = true;
        e.cancelamentos += v;
        return RespostaBematech();
    });
    // The subtotal starts the closing: "a"/"d" and the amount (14, cents).
    tratarComando(' ', [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 15 || (p.at(0) != 'a' && p.at(0) != 'd') || !SoDigitos(p.mid(1)))
            return parametrosInvalidos();
        if (e.estado != estVenda)
            return naoExecutado(e.estado == estPagamento ? 169 : 8);
        if (m_cupom.total().ehZero())
            return naoExecutado(17);
        const D v = valor(p.mid(1), 2);
        // A discount must leave something to pay, so one equal to the total is refused; an
        // addition has no limit here. Zero is accepted and just starts the closing.
        if (p.at(0) == 'd' && v >= m_cupom.total())
            return naoExecutado(16);
        if (!v.ehZero())
            ajustarSubtotal(e, p.at(0) == 'd' ? -v : v);
        // From here on vender refuses new items, and payments are accepted.
        m_cupom.subtotalizado = true;
        e.estado = estPagamento;
        return RespostaBematech();
    });
    // A payment: the method's index (2), the value (14, cents), a text of up to 80.
    tratarComando('H', [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() < 16 || p.size() > 96 || !SoDigitos(p.left(16)))
            return parametrosInvalidos();
        // Code 23 means a receipt is open and not yet subtotalled, 8 that there is none to pay.
        if (!emPagamento(e, m_cupom))
            return naoExecutado(e.estado == estVenda || e.estado == estNaoFiscal ? 23 : 8);
        // Likewise a state without payment methods takes any index.
        const auto forma = e.formasPagamento.find(p.left(2).toInt());
        // Once a table exists an unknown index is refused. With an empty table the payment counts
        // for the receipt and for no method.
        if (forma == e.formasPagamento.end() && !e.formasPagamento.isEmpty())
            return naoExecutado(20);
        const D v = valor(p.mid(2, 14), 2);
        if (v.ehZero())
            return naoExecutado(90);
        if (forma != e.formasPagamento.end())
            forma->total += v;
        // Payments add up over several commands and may go past the total; the excess becomes
        // change at the closing.
        m_cupom.pago += v;
        return RespostaBematech();
    });
    // Closing with its text (up to 492 characters); the payments must cover the total.
    tratarComando('"', [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() > 492)
            return parametrosInvalidos();
        if (!emPagamento(e, m_cupom))
            return naoExecutado(e.estado == estVenda || e.estado == estNaoFiscal ? 23 : 8);
        if (m_cupom.pago < m_cupom.total())
            return naoExecutado(38);
        if (e.estado == estNaoFiscal) {
            // The non-fiscal totalizers count at the closing.
            for (const Item& i : std::as_const(m_cupom.itens)) {
                // In a non-fiscal receipt the item's rate field holds the totalizer's number. 29
                // and 30 are the cash withdrawal and supply, which have their own keys in outros
                // and no entry in the totalizers' table.
                const int codigo = i.aliquota.toInt();
                if (codigo == 29 || codigo == 30) {
                    somar(e, codigo == 29 ? "Sangria" : "Suprimento", i.bruto);
                    contar(e, codigo == 29 ? "ContadorSangria" : "ContadorSuprimento");
                } else {
                    e.naoFiscais[codigo].total += i.bruto;
                    ++e.naoFiscais[codigo].contador;
                }
            }
            m_cupom = Cupom();
            e.estado = estLivre;
            return RespostaBematech();
        }
        // Change adds up over the day: 20.00 paid for 17.50 adds 2.50 to Bematech.Troco, which
        // register 32 reports and the Z clears.
        const D troco = m_cupom.pago - m_cupom.total();
        if (!troco.ehZero())
            e.outros.insert(QStringLiteral("Bematech.Troco"),
                            (D::deTexto(e.outros.value(QStringLiteral("Bematech.Troco"))) + troco).paraTexto());
        // The closed receipt is kept whole because command 14 may still cancel it. That stays
        // possible until another document is numbered or a Z is made.
        m_ultimo = m_cupom;
        m_cupom = Cupom();
        m_ultimoCancelavel = true;
        e.estado = estLivre;
        return RespostaBematech();
    });
    // Cancelling the open receipt, or the last one right after it was closed (a document of its
    // own). An old printer cancels no open receipt without an item.
    tratarComando(14, [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!p.isEmpty())
            return parametrosInvalidos();
        if (aberto(e)) {
            if (!mfd() && m_cupom.itens.isEmpty())
                return RecusaBematech(0, 0x04, 25);
            cancelar(e, m_cupom);
            e.estado = estLivre;
            return RespostaBematech();
        }
        if (!m_ultimoCancelavel)
            return RecusaBematech(0, 0x04, 26);
        // Takes back the closed receipt's amounts, then numbers the cancellation as a non-fiscal
        // document. That numbering also clears m_ultimoCancelavel, so a second cancellation
        // answers 26.
        cancelar(e, m_ultimo);
        novoDocumento(e, false);
        return RespostaBematech();
    });
    tratarComando('f', [](const QByteArray&, EstadoFiscalEmulado&) { return RespostaBematech(); });
    // The drawer: opened with a pulse, read as one byte (0: closed).
    tratarComando(22, [](const QByteArray& p, EstadoFiscalEmulado&) {
        return p.size() == 1 ? RespostaBematech() : parametrosInvalidos();
    });
    tratarComando(23, [](const QByteArray&, EstadoFiscalEmulado&) { return RespostaBematech{QByteArray(1, '\0')}; }, 1);
    // Readings: X printed, X over the line (a text reply), Z with an optional new clock.
    tratarComando(6, [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!p.isEmpty())
            return parametrosInvalidos();
        if (aberto(e))
            return RecusaBematech(0x02, 0x01, 7);
        if (const auto r = diaFechado(e))
            return *r;
        novoDocumento(e, false);
        return RespostaBematech();
    });
    // Reports the current numbers without using up a COO, unlike the printed X reading above; the
    // length of -1 selects the text layout.
    tratarComando('E', [](const QByteArray&, EstadoFiscalEmulado& e) {
        RespostaBematech r;
        r.dados = "LEITURA X\nCOO: " + zn(e.COO, 6) + "\nCRZ: " + zn(e.CRZ, 4) + "\nVENDA BRUTA: " +
                  zn(e.vendaBruta, 2, 14) + '\n';
        return r;
    }, -1);
    tratarComando(5, [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!p.isEmpty() && (p.size() != 12 || !SoDigitos(p)))
            return parametrosInvalidos();
        // Qt reads a two-digit year as 19xx, so a hundred years are added: 24 becomes 1924 and
        // then 2024. An empty parameter gives an invalid date that is not used.
        const QDateTime novo = QDateTime::fromString(QString::fromLatin1(p), QStringLiteral("ddMMyyHHmmss")).addYears(100);
        if (!p.isEmpty() && !novo.isValid())
            return tipoInvalido();
        // A pending Z is no reason to refuse here, since this command is what settles it; just a
        // second Z on a closed day is turned away.
        if (e.diaUltimaZ.isValid() && e.diaUltimaZ == e.agora().date() && !e.diaMovimento.isValid())
            return naoExecutado(63);
        reduzir(e);
        // The new time is stored after the reduction, so the Z carries the old clock's time. It
        // applies when the state runs on a clock of its own.
        if (!p.isEmpty() && e.relogio.isValid())
            e.relogio = novo;
        return RespostaBematech();
    });
    tratarComando(18, [](const QByteArray&, EstadoFiscalEmulado& e) {
        const QString chave = QStringLiteral("Bematech.HorarioVerao");
        // The command carries no value and flips the setting, so sending it twice restores the
        // earlier state.
        e.outros.insert(chave, e.outros.value(chave) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
        return RespostaBematech();
    });
    tratarComando('\'', [](const QByteArray& p, EstadoFiscalEmulado& e) {
        // The parameter is the binary value 0 or 1; the characters "0" and "1" are refused.
        if (p.size() != 1 || (p.at(0) != 0 && p.at(0) != 1))
            return parametrosInvalidos();
        e.outros.insert(QStringLiteral("Bematech.Arredonda"), p.at(0) ? QStringLiteral("1") : QStringLiteral("0"));
        return RespostaBematech();
    });
    tratarComando('F', [](const QByteArray&, EstadoFiscalEmulado&) { return RespostaBematech(); });
    // This is a receipt printer, not a passenger-ticket one.
    tratarComando('%', [](const QByteArray&, EstadoFiscalEmulado&) { return naoExecutado(95); });
    // The counters and totals read by command.
    tratarComando(30, [](const QByteArray&, EstadoFiscalEmulado& e) { return RespostaBematech{bcd(zn(e.COO, 6), 3)}; }, 3);
    tratarComando(29, [this](const QByteArray&, EstadoFiscalEmulado& e) {
        return RespostaBematech{bcd(zn(aberto(e) ? m_cupom.total() : D(), 2, 14), 7)};
    }, 7);
    // The partial totalizers: 436 bytes in the detail memory's layout, 219 in the old one.
    auto totalizadores = [this](bool novo) {
        return [this, novo](const QByteArray&, EstadoFiscalEmulado& e) {
            QByteArray r(novo ? 436 : 219, '\0');
            // Positions count bytes from 1, as the layout's tables do, and each total takes seven
            // bytes of cents. Rate 16 ends at byte 112, and the special totals follow from 113.
            auto por = [&r](int posicao, const D& v) { r.replace(posicao - 1, 7, bcd(zn(v, 2, 14), 7)); };
            for (int i = 1; i <= 16; ++i)
                por(7 * (i - 1) + 1, e.totais.value(QString::number(i).rightJustified(2, QLatin1Char('0'))));
            const struct {
                const char* codigo;
                int posicao;
            } outros[] = {{"I1", 113}, {"N1", 120}, {"F1", 127}, {"IS1", 134}, {"NS1", 141}, {"FS1", 148}};
            for (const auto& o : outros)
                por(o.posicao, e.totais.value(QLatin1String(o.codigo)));
            // The two layouts agree up to the special totals and differ in where withdrawals and
            // supplies stand.
            por(novo ? 393 : 197, D::deTexto(e.outros.value(QStringLiteral("Bematech.Sangria"))));
            por(novo ? 400 : 204, D::deTexto(e.outros.value(QStringLiteral("Bematech.Suprimento"))));
            (void)this;
            return RespostaBematech{r};
        };
    };
    tratarComando('W', [this, novos = totalizadores(true)](const QByteArray& p, EstadoFiscalEmulado& e) {
        return mfd() ? novos(p, e) : comandoInexistente();
    }, 436);
    tratarComando(27, totalizadores(false), 219);
    // The last Z in the old layout (616 digits), which also carries the grand total at it.
    tratarComando(">7", [this](const QByteArray&, EstadoFiscalEmulado&) {
        const EstadoFiscalEmulado z = ultimaZ();
        QByteArray d(616, '0');
        // Positions here count digits from 1, not bytes, because the packing comes at the end: 616
        // digits make 308 bytes. Rate 2, for example, starts at digit 127.
        auto por = [&d](int posicao, const QByteArray& v) { d.replace(posicao - 1, v.size(), v); };
        por(3, zn(z.grandeTotal, 2, 18));
        por(21, zn(z.cancelamentos, 2, 14));
        por(35, zn(z.descontos, 2, 14));
        for (int i = 1; i <= 16; ++i)
            por(113 + 14 * (i - 1), zn(z.totais.value(QString::number(i).rightJustified(2, QLatin1Char('0'))), 2, 14));
        por(337, zn(z.totais.value(QStringLiteral("I1")), 2, 14));
        por(351, zn(z.totais.value(QStringLiteral("N1")), 2, 14));
        por(365, zn(z.totais.value(QStringLiteral("F1")), 2, 14));
        for (int i = 1; i <= 11; ++i)
            por(379 + 14 * (i - 1), zn(z.naoFiscais.value(i).total, 2, 14));
        por(569, zn(z.COO, 6));
        if (z.diaMovimento.isValid())
            por(583, z.diaMovimento.toString(QStringLiteral("ddMMyy")).toLatin1());
        por(589, zn(z.acrescimos, 2, 14));
        return RespostaBematech{bcd(d, 308)};
    }, 308);
    // The last Z in the detail memory's layout (1242 digits).
    tratarComando('X', [this](const QByteArray&, EstadoFiscalEmulado&) {
        if (!mfd())
            return comandoInexistente();
        const EstadoFiscalEmulado z = ultimaZ();
        QByteArray d(1242, '0');
        auto por = [&d](int posicao, const QByteArray& v) { d.replace(posicao - 1, v.size(), v); };
        por(3, zn(z.CRO, 4));
        por(7, zn(z.CRZ, 4));
        por(11, zn(z.COO, 6));
        por(17, zn(z.GNF, 6));
        por(23, zn(z.CCF, 6));
        por(29, zn(z.outros.value(QStringLiteral("Bematech.GRG")).toInt(), 6));
        for (int i = 1; i <= 28; ++i) {
            // Counters take 4 digits and totals 14. Totalizer 28 ends at digits 160 and 1102, just
            // before the withdrawal's counter at 161 and its total at 1103.
            por(49 + 4 * (i - 1), zn(z.naoFiscais.value(i).contador, 4));
            por(711 + 14 * (i - 1), zn(z.naoFiscais.value(i).total, 2, 14));
        }
        // Reads the values saved with the Z, not today's, so a withdrawal made after the reduction
        // does not show.
        auto outro = [&z](const char* nome) { return z.outros.value(QStringLiteral("Bematech.") + QLatin1String(nome)); };
        por(161, zn(outro("ContadorSangria").toInt(), 4));
        por(165, zn(outro("ContadorSuprimento").toInt(), 4));
        por(1103, zn(D::deTexto(outro("Sangria")), 2, 14));
        por(1117, zn(D::deTexto(outro("Suprimento")), 2, 14));
        for (int i = 1; i <= 30; ++i)
            por(169 + 4 * (i - 1), zn(z.relatorios.value(i).contador, 4));
        por(289, zn(outro("CDC").toInt(), 4));
        por(301, zn(z.grandeTotal, 2, 18));
        for (int i = 1; i <= 16; ++i)
            por(319 + 14 * (i - 1), zn(z.totais.value(QString::number(i).rightJustified(2, QLatin1Char('0'))), 2, 14));
        const struct {
            const char* codigo;
            int posicao;
        } outros[] = {{"I1", 543}, {"N1", 557}, {"F1", 571}, {"IS1", 585}, {"NS1", 599}, {"FS1", 613}};
        for (const auto& o : outros)
            por(o.posicao, zn(z.totais.value(QLatin1String(o.codigo)), 2, 14));
        por(627, zn(z.descontos, 2, 14));
        por(655, zn(z.acrescimos, 2, 14));
        por(683, zn(z.cancelamentos, 2, 14));
        if (z.diaMovimento.isValid())
            por(1237, z.diaMovimento.toString(QStringLiteral("ddMMyy")).toLatin1());
        return RespostaBematech{bcd(d, 621)};
    }, 621);
}

// --- the tables, the non-fiscal receipts, the reports and the readings -----------------------------

void EmuladorBematech::instalarTabelas()
{
    // The rates: their count, then 16 of 4 BCD digits (hundredths of a percent).
    tratarComando(26, [](const QByteArray&, EstadoFiscalEmulado& e) {
        // Two digits for the count and 16 x 4 for the rates make 66 digits, or 33 bytes. A rate of
        // 18.00 % is "1800", and a free position reads "0000".
        QByteArray d = zn(e.aliquotas.size(), 2);
        for (int i = 1; i <= 16; ++i)
            d += zn(e.aliquotas.value(i).valor, 2, 4);
        return RespostaBematech{bcd(d, 33)};
    }, 33);
    // A new rate in the next free position: 4 digits and "1" for a service rate.
    tratarComando(7, [](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 5 || !SoDigitos(p.left(4)) || (p.at(4) != '0' && p.at(4) != '1'))
            return parametrosInvalidos();
        const D v = valor(p.left(4), 2);
        if (v.ehZero())
            return naoExecutado(194);
        // Takes the lowest free position. With all 16 in use the answer is code 5 with bit 08 in
        // ST2.
        for (int i = 1; i <= 16; ++i)
            if (!e.aliquotas.contains(i)) {
                e.aliquotas.insert(i, {v, p.at(4) == '1'});
                return RespostaBematech();
            }
        return RecusaBematech(0, 0x08, 5);
    });
    // A payment method by its description (16) [+ "1" allows a linked receipt, "2" not, on the
    // detail memory's printers]: answers its index, one digit a byte, the existing one's when the
    // description is already there.
    tratarComando('G', [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 16 && !(mfd() && p.size() == 17 && (p.at(16) == '1' || p.at(16) == '2')))
            return parametrosInvalidos();
        const QString descricao = QString::fromLatin1(p.left(16)).trimmed();
        if (descricao.isEmpty())
            return naoExecutado(111);
        // The two digits go as raw values and not as characters: index 12 is 01 02. Descriptions
        // are compared without outer spaces and without regard to case, so programming the same
        // method again returns its index and adds nothing.
        auto indice = [](int i) { return QByteArray(1, char(i / 10)) + QByteArray(1, char(i % 10)); };
        for (auto it = e.formasPagamento.constBegin(); it != e.formasPagamento.constEnd(); ++it)
            if (it->descricao.trimmed().compare(descricao, Qt::CaseInsensitive) == 0)
                return RespostaBematech{indice(it.key())};
        const int maximo = mfd() ? 20 : 50;
        for (int i = 1; i <= maximo; ++i)
            if (!e.formasPagamento.contains(i)) {
                // The short form carries no mark and allows linked receipts; in the long form just
                // "1" does.
                e.formasPagamento.insert(i, {descricao, D(), p.size() == 16 || p.at(16) == '1'});
                return RespostaBematech{indice(i)};
            }
        return naoExecutado(19);
    }, 2);
    // A managerial report: index 2-30 and its description (17).
    tratarComando('R', [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!mfd())
            return comandoInexistente();
        if (p.size() != 19 || !SoDigitos(p.left(2)))
            return parametrosInvalidos();
        const int i = p.left(2).toInt();
        const QString descricao = QString::fromLatin1(p.mid(2)).trimmed();
        // Index 1 cannot be programmed. An index already in use is refused below with 40, so a
        // report's name and counter are not overwritten.
        if (i < 2 || i > 30)
            return naoExecutado(105);
        if (descricao.isEmpty())
            return naoExecutado(111);
        if (e.relatorios.contains(i))
            return naoExecutado(40);
        e.relatorios.insert(i, {descricao, 0});
        return RespostaBematech();
    });
    // A non-fiscal totalizer: index 1-50 and its description (19).
    tratarComando('(', [](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 21 || !SoDigitos(p.left(2)))
            return parametrosInvalidos();
        const int i = p.left(2).toInt();
        const QString descricao = QString::fromLatin1(p.mid(2)).trimmed();
        if (i < 1 || i > 50)
            return naoExecutado(102);
        if (descricao.isEmpty())
            return naoExecutado(111);
        // A totalizer in use keeps its description, total and counter; the second attempt answers
        // 6.
        if (e.naoFiscais.contains(i))
            return naoExecutado(6);
        e.naoFiscais.insert(i, {descricao, D(), 0});
        return RespostaBematech();
    });
    // Looks a method up by its space-filled field, ignoring outer spaces and case. It returns an
    // iterator into the state's own table so the caller can add to the total, or end() when there
    // is none.
    auto formaPorDescricao = [](EstadoFiscalEmulado& e, const QByteArray& descricao) {
        const QString d = QString::fromLatin1(descricao).trimmed();
        for (auto it = e.formasPagamento.begin(); it != e.formasPagamento.end(); ++it)
            if (it->descricao.trimmed().compare(d, Qt::CaseInsensitive) == 0)
                return it;
        return e.formasPagamento.end();
    };
    // A whole non-fiscal receipt in one command on the old printers: totalizer (2), value (14)
    // and the payment method's description (16).
    tratarComando(25, [this, formaPorDescricao](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 32 || !SoDigitos(p.left(16)))
            return parametrosInvalidos();
        if (e.estado != estLivre)
            return RecusaBematech(0x02, 0x01, 7);
        if (const auto r = diaFechado(e))
            return *r;
        const auto cnf = e.naoFiscais.find(p.left(2).toInt());
        if (cnf == e.naoFiscais.end())
            return naoExecutado(34);
        const auto forma = formaPorDescricao(e, p.mid(16));
        if (forma == e.formasPagamento.end())
            return naoExecutado(20);
        const D v = valor(p.mid(2, 14), 2);
        if (v.ehZero())
            return naoExecutado(70);
        // Everything has been checked by now, so a refusal above uses up no COO. The document is
        // complete in this one command: its number, the totalizer and the payment method change
        // together and no receipt stays open.
        novoDocumento(e, false);
        cnf->total += v;
        ++cnf->contador;
        forma->total += v;
        return RespostaBematech();
    });
    // The non-fiscal receipt of the detail memory's printers: open (consumer as in a receipt),
    // items (totalizer, value; 29 a cash withdrawal, 30 a supply), subtotal, then the receipt's
    // payment and closing, or cancel.
    tratarComando('M', [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!mfd())
            return comandoInexistente();
        if (p.size() != 0 && p.size() != 29 && p.size() != 59 && p.size() != 139)
            return parametrosInvalidos();
        // Code 33 means a non-fiscal receipt is already open, 7 that another document is.
        if (e.estado != estLivre)
            return naoExecutado(e.estado == estNaoFiscal ? 33 : 7);
        if (const auto r = diaFechado(e))
            return *r;
        novoDocumento(e, false);
        m_cupom = Cupom();
        m_cupom.consumidor = p;
        e.estado = estNaoFiscal;
        return RespostaBematech();
    });
    tratarComando('N', [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!mfd())
            return comandoInexistente();
        if (p.size() != 16 || !SoDigitos(p))
            return parametrosInvalidos();
        if (e.estado != estNaoFiscal || m_cupom.subtotalizado)
            return naoExecutado(30);
        const int codigo = p.left(2).toInt();
        // Withdrawal (29) and supply (30) need no programming; any other number must be in the
        // totalizers' table.
        if (codigo != 29 && codigo != 30 && !e.naoFiscais.contains(codigo))
            return naoExecutado(34);
        const D v = valor(p.mid(2), 2);
        if (v.ehZero())
            return naoExecutado(70);
        Item item;
        // The totalizer's number travels in the rate field, where the closing reads it back. The
        // day's totals are not touched yet, so an abandoned receipt leaves nothing in them.
        item.aliquota = p.left(2);
        item.bruto = v;
        m_cupom.itens << item;
        return RespostaBematech();
    });
    tratarComando('O', [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!mfd())
            return comandoInexistente();
        if (p.size() != 15 || (p.at(0) != 'a' && p.at(0) != 'd') || !SoDigitos(p.mid(1)))
            return parametrosInvalidos();
        if (e.estado != estNaoFiscal || m_cupom.subtotalizado)
            return naoExecutado(30);
        if (m_cupom.itens.isEmpty())
            return naoExecutado(35);
        const D v = valor(p.mid(1), 2);
        if (p.at(0) == 'd' && v >= m_cupom.total())
            return naoExecutado(36);
        // Kept on the receipt alone, since these items were not posted to any rate. total()
        // includes it, so the payments must cover the adjusted amount.
        m_cupom.ajusteSubtotal = p.at(0) == 'd' ? -v : v;
        m_cupom.subtotalizado = true;
        return RespostaBematech();
    });
    tratarComando('Q', [this](const QByteArray&, EstadoFiscalEmulado& e) {
        if (!mfd())
            return comandoInexistente();
        if (e.estado != estNaoFiscal)
            return naoExecutado(30);
        // Dropping the receipt is enough for the totalizers, which count at the closing. The COO
        // and GNF taken at the opening are not given back.
        m_cupom = Cupom();
        e.estado = estLivre;
        return RespostaBematech();
    });
    // Managerial reports and linked receipts: open (a programmed report, or the plain one with its
    // first line), lines, close.
    auto abrirRelatorio = [this](EstadoFiscalEmulado& e, bool vinculado) -> std::optional<RespostaBematech> {
        if (aberto(e))
            return RecusaBematech(0x02, 0x01, 7);
        if (e.estado == estNaoFiscal)
            return naoExecutado(48);
        if (const auto r = diaFechado(e))
            return *r;
        novoDocumento(e, false);
        contar(e, vinculado ? "CDC" : "GRG");
        e.estado = estRelatorio;
        // Managerial reports and linked receipts share the state estRelatorio; this mark tells
        // them apart for register 65 and for the line commands 20 and 'C'.
        e.outros.insert(QStringLiteral("Bematech.Vinculado"), vinculado ? QStringLiteral("1") : QStringLiteral("0"));
        return std::nullopt;
    };
    // A const int with a constant initializer, so the lambdas below can use it without capturing
    // it.
    const int maiorLinha = 620;
    tratarComando('S', [this, abrirRelatorio](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (!mfd())
            return comandoInexistente();
        if (p.size() != 2 || !SoDigitos(p))
            return parametrosInvalidos();
        const auto rg = e.relatorios.find(p.toInt());
        if (rg == e.relatorios.end())
            return naoExecutado(41);
        if (const auto r = abrirRelatorio(e, false))
            return *r;
        // Counted after abrirRelatorio has accepted, so a refused opening leaves the counter
        // alone. That call does not change the reports' table, which keeps the iterator valid.
        ++rg->contador;
        return RespostaBematech();
    });
    tratarComando(20, [abrirRelatorio](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() > maiorLinha)
            return parametrosInvalidos();
        const bool vinculado = e.outros.value(QStringLiteral("Bematech.Vinculado")) == QLatin1String("1");
        if (e.estado == estRelatorio && vinculado)
            return naoExecutado(42);
        // The first line opens the plain managerial report by itself, taking a COO and a GNF; the
        // lines after it find the report open and just pass.
        if (e.estado != estRelatorio)
            if (const auto r = abrirRelatorio(e, false))
                return *r;
        return RespostaBematech();
    });
    // A linked receipt: the payment method's description (16) [+ value (14) and COO (6)].
    tratarComando('B', [abrirRelatorio, formaPorDescricao](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 16 && !(p.size() == 36 && SoDigitos(p.mid(16))))
            return parametrosInvalidos();
        const auto forma = formaPorDescricao(e, p.left(16));
        if (forma == e.formasPagamento.end())
            return naoExecutado(20);
        // The method must allow linked receipts, as set when it was programmed. The optional value
        // and COO are checked for being digits and not compared with any earlier receipt.
        if (!forma->vinculado)
            return naoExecutado(28);
        if (const auto r = abrirRelatorio(e, true))
            return *r;
        return RespostaBematech();
    });
    tratarComando('C', [](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() > maiorLinha)
            return parametrosInvalidos();
        // Takes lines for a linked receipt alone; an open managerial report is refused here and
        // uses command 20.
        if (e.estado != estRelatorio || e.outros.value(QStringLiteral("Bematech.Vinculado")) != QLatin1String("1"))
            return naoExecutado(18);
        return RespostaBematech();
    });
    tratarComando(21, [](const QByteArray&, EstadoFiscalEmulado& e) {
        if (e.estado != estRelatorio)
            return naoExecutado(101);
        e.estado = estLivre;
        // Closes either kind. Removing the mark keeps the next managerial report from being taken
        // for a linked receipt.
        e.outros.remove(QStringLiteral("Bematech.Vinculado"));
        return RespostaBematech();
    });
    // The needles' force, 1 to 3, on the old impact printers only.
    tratarComando('|', [this](const QByteArray& p, EstadoFiscalEmulado&) {
        if (mfd())
            return comandoInexistente();
        return p.size() == 1 && p.at(0) >= '1' && p.at(0) <= '3' ? RespostaBematech() : parametrosInvalidos();
    });
    // The fiscal memory's reading by reductions or dates: printed ("I"/"i") or over the line as a
    // text ("R"/"r").
    tratarComando(8, [this](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 13 || !SoDigitos(p.left(12)) || !QByteArray("IiRr").contains(p.at(12)))
            return parametrosInvalidos();
        if (aberto(e))
            return RecusaBematech(0x02, 0x01, 7);
        RespostaBematech r;
        if (p.at(12) == 'R' || p.at(12) == 'r') {
            // The layout is chosen reply by reply, because the same command either prints or
            // answers over the line. The text form uses up no number, while the printed one below
            // counts as a document.
            r.texto = true;
            r.dados = "LEITURA DA MEMORIA FISCAL\n" + p.left(6) + " A " + p.mid(6, 6) + "\nCRZ: " + zn(e.CRZ, 4) + '\n';
        } else {
            novoDocumento(e, false);
        }
        (void)this;
        return r;
    });
    // The detail memory over the line, by dates or by COO.
    auto espelho = [this](const char* tipo) {
        // Makes one handler for each kind of range, differing just in the word in the text. Bytes
        // after the first twelve digits are accepted and ignored.
        return [this, tipo](const QByteArray& p, EstadoFiscalEmulado&) {
            if (!mfd())
                return comandoInexistente();
            if (p.size() < 12 || !SoDigitos(p.left(12)))
                return parametrosInvalidos();
            RespostaBematech r;
            r.texto = true;
            r.dados = QByteArray("ESPELHO MFD ") + tipo + ' ' + p.left(6) + " A " + p.mid(6, 6) + '\n';
            return r;
        };
    };
    tratarComando(">ED", espelho("DATAS"));
    tratarComando(">EC", espelho("COO"));
    // The application's identification: MD5 (42) and name and version (42).
    tratarComando(">@", [](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 84)
            return parametrosInvalidos();
        // The 84 bytes are kept as they came, and executar saves the state afterwards, so a test
        // can read them back from outros.
        e.outros.insert(QStringLiteral("Bematech.PAF"), QString::fromLatin1(p));
        return RespostaBematech();
    });
}

}  // namespace ecfteste
