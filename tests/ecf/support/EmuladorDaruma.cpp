/*
 * Plays a Daruma fiscal printer on an emulated serial port: bytes gather until the line goes
 * quiet, then atenderQuadro() checks the frame, executar() runs the command and montar() shapes
 * the reply. Commands are found by prefix in a table of handlers that the constructor fills, and
 * tests may add handlers, fix a register's value or script faults ahead of them. What the printer
 * remembers sits in the emulated fiscal state, with this printer's own values under keys that
 * start with "Daruma.". Public calls and port callbacks share one mutex, which handlers take again
 * through helpers such as documento(), so it has to be recursive.
 */
#include "EmuladorDaruma.h"

#include <chrono>

namespace ecfteste {

namespace {

// FS frames end in a check byte, ESC frames in CR. GS frames end in CR too, except GS ACK, which
// has a fixed last byte.
constexpr char ESC = 0x1B, FS = 0x1C, GS = 0x1D, CR = 0x0D;
// Separates the fields of a command, ends a Serial reply before its CR, and fills table positions
// that were never programmed.
constexpr char SEP = char(0xFF);
// The refusal of a frame the printer cannot take: "Erro de sintaxe no comando".
constexpr int ErroSintaxe = 16;
// Its extended errors: the check byte, a command the printer does not know.
constexpr int EstendidoVerificador = 24, EstendidoNaoSuportado = 14;
// Information registers run 1..578.
constexpr int MaiorRegistrador = 578;

// Taken from the steady clock, so a change of the system's time cannot cut a frame short or hold
// it back.
qint64 relogioMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Used by both extrairComando() and quadroDe(): the two must agree on which check bytes take a
// 0x00 after them.
bool ehFinalEscapado(char c)
{
    return c == ESC || c == FS || c == GS;
}

QString chave(const char* nome)
{
    return QStringLiteral("Daruma.") + QLatin1String(nome);
}

// Register 7 is kept under "Daruma.Registrador.007".
QString chaveRegistrador(int n)
{
    return QStringLiteral("Daruma.Registrador.%1").arg(n, 3, 10, QLatin1Char('0'));
}

// A nibble of the status replies as its upper-case hexadecimal digit.
char hex(int v)
{
    return "0123456789ABCDEF"[v & 15];
}

}  // namespace

// One separator at the very end closes the last field and does not open another: "a" FF "b" FF
// gives two fields. Empty fields elsewhere are kept, so positions hold, and "a" FF FF gives "a"
// and an empty field.
QList<QByteArray> PedidoDaruma::campos(qsizetype n) const
{
    QList<QByteArray> r = apos(n).split(SEP);
    if (!r.isEmpty() && r.constLast().isEmpty() && apos(n).endsWith(SEP))
        r.removeLast();
    return r;
}

// The model is settled first, because instalarBasicos() chooses its commands by it. iniciar()
// comes last, when the handlers are already in the table.
EmuladorDaruma::EmuladorDaruma(int numeroCOM, Modelo modelo, const QString& arquivoEstado)
    : EmuladorECF(numeroCOM, arquivoEstado), m_modelo(modelo)
{
    // The older models answer registers 81 to 83 from these fields too, so the model code and
    // version are emptied and only the name is set.
    if (modelo != Modelo::MFD) {
        identidade.codigoModelo.clear();
        identidade.versao.clear();
        identidade.nomeModelo = modelo == Modelo::FS2000 ? "FS-2000" : modelo == Modelo::FS345 ? "FS-345" : "FS-315";
    }
    instalarBasicos();
    instalarDocumentos();
    instalarEstado();
    instalarCupom();
    iniciar();
}

// Stops here and not in the base destructor, which runs when this class's members and overrides
// are already gone.
EmuladorDaruma::~EmuladorDaruma()
{
    parar();
}

// --- frames --------------------------------------------------------------------------------------

void EmuladorDaruma::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    m_ultimoByte = relogioMs();
    m_pendente += bytes;
}

// The protocol is cut by silence, not by length: a frame is complete once nothing has arrived for
// Gap milliseconds. Two commands sent closer together than that are therefore handled as one
// frame.
void EmuladorDaruma::aoOcioso()
{
    std::lock_guard trava(m_mutex);
    if (m_pendente.isEmpty() || relogioMs() - m_ultimoByte < Gap)
        return;
    // Copied and cleared before it is handled, so the next bytes start a new frame.
    const QByteArray quadro = m_pendente;
    m_pendente.clear();
    atenderQuadro(quadro);
}

// Gives the command without its check byte or CR, or nothing when the ending is wrong. For
// register 1 the frame is FS R C8 "001" B7, where B7 is the XOR of the six bytes before it.
std::optional<QByteArray> EmuladorDaruma::extrairComando(const QByteArray& q) const
{
    const qsizetype n = q.size();
    if (q.startsWith(FS)) {
        // The check byte that is itself an FS, ESC or GS comes with a 0x00, so it never reads as
        // the start of a command; one without it is a broken frame.
        if (n >= 3 && q.at(n - 1) == '\0' && ehFinalEscapado(q.at(n - 2)) && xorBytes(q.left(n - 2)) == quint8(q.at(n - 2)))
            return q.left(n - 2);
        // Must come after the escaped form. A command XORed with its own check byte gives 0, so an
        // escaped frame with its final 0x00 would pass this test as well and come back one byte
        // too long.
        if (n >= 2 && !ehFinalEscapado(q.at(n - 1)) && xorBytes(q.left(n - 1)) == quint8(q.at(n - 1)))
            return q.left(n - 1);
        return std::nullopt;
    }
    // GS ACK carries a check byte where the other GS commands carry a CR: 1D XOR 06 is 1B.
    // Although that is an ESC, no 0x00 follows it here.
    if (q.startsWith(QByteArray("\x1D\x06", 2))) {
        if (q == QByteArray("\x1D\x06\x1B", 3))
            return q.left(2);
        return std::nullopt;
    }
    // A lone CR is no command, hence at least two bytes.
    if (n >= 2 && q.endsWith(CR))
        return q.left(n - 1);
    return std::nullopt;
}

// Has the same layout as the refusals of montar(), for frames that never become a request. A wrong
// check byte on an MFD gives ":16024000" and CR; the other cases give ":E16" and CR.
QByteArray EmuladorDaruma::recusaQuadro(bool fs, int estendido) const
{
    if (fs && mfd())
        return ':' + digitos(ErroSintaxe, 2) + digitos(estendido, 3) + "00" + '0' + CR;
    return ":E" + digitos(ErroSintaxe, 2) + CR;
}

void EmuladorDaruma::atenderQuadro(const QByteArray& quadro)
{
    // Recorded before any test, so quadros() also shows noise and broken frames, while comandos()
    // has only the commands that reached a handler.
    m_quadros << quadro;
    qsizetype inicio = 0;
    // Bytes before the first FS, ESC or GS are skipped, and the check byte is computed without
    // them. The request still carries the frame as it came.
    while (inicio < quadro.size() && quadro.at(inicio) != FS && quadro.at(inicio) != ESC && quadro.at(inicio) != GS)
        ++inicio;
    // Noise alone: nothing to answer.
    if (inicio == quadro.size())
        return;
    const QByteArray q = quadro.mid(inicio);
    // Tested before the check byte: an older model refuses any FS frame as unknown, or stays
    // silent when its identity says so.
    if (q.startsWith(FS) && !mfd()) {
        if (!identidade.fsSemResposta)
            responder(recusaQuadro(true, EstendidoNaoSuportado));
        return;
    }
    const std::optional<QByteArray> comando = extrairComando(q);
    if (!comando) {
        responder(recusaQuadro(q.startsWith(FS), EstendidoVerificador));
        return;
    }
    executar(PedidoDaruma{*comando, quadro});
}

// The longest matching prefix wins, whatever the order of installation, so a handler for FS R C8
// is preferred to one for FS R. Null when no prefix matches.
const EmuladorDaruma::Tratador* EmuladorDaruma::achar(const QByteArray& comando) const
{
    const Tratador* melhor = nullptr;
    qsizetype tamanho = -1;
    for (const auto& [inicio, tratador] : m_tratadores)
        if (comando.startsWith(inicio) && inicio.size() > tamanho) {
            melhor = &tratador;
            tamanho = inicio.size();
        }
    return melhor;
}

// Looks through the scripted faults in the order they were added and uses up the first one that is
// due. An entry still skipping occurrences counts this command and lets the later entries be
// tried.
std::optional<FalhaDaruma> EmuladorDaruma::falhaPara(const QByteArray& comando)
{
    for (auto it = m_roteiro.begin(); it != m_roteiro.end(); ++it) {
        if (!comando.startsWith(it->inicio))
            continue;
        if (it->pular > 0) {
            --it->pular;
            continue;
        }
        // Copied first, since the entry may be erased before the return.
        const FalhaDaruma f = it->falha;
        if (--it->vezes <= 0)
            m_roteiro.erase(it);
        return f;
    }
    return std::nullopt;
}

// Scripted faults come before the handler. Silence, error and wrong register end the command
// there, so the state does not change and comandos() does not show it; a warning lets the command
// run and is only joined to its reply.
void EmuladorDaruma::executar(const PedidoDaruma& pedido)
{
    const QByteArray& c = pedido.comando;
    // GS queries and register reads do not save the state. An ESC command that only reads still
    // counts as a write here.
    const bool leitura = c.startsWith(GS) || c.startsWith(QByteArray("\x1CR", 2));
    const std::optional<FalhaDaruma> falha = falhaPara(c);
    int avisoExtra = 0;
    if (falha) {
        switch (falha->tipo) {
        case FalhaDaruma::Tipo::Silencio:
            return;
        case FalhaDaruma::Tipo::Erro: {
            RespostaDaruma r = RecusaDaruma(falha->erro, falha->estendido);
            r.aviso = falha->aviso;
            responder(montar(pedido, r));
            return;
        }
        // The reply is well formed but carries another register's number and value, as if it
        // answered a different question.
        case FalhaDaruma::Tipo::OutroRegistrador: {
            const int n = falha->registrador;
            responder(':' + QByteArray(1, char(0xC8)) + digitos(n, 3) + valorRegistrador(n) + CR);
            return;
        }
        case FalhaDaruma::Tipo::Aviso:
            avisoExtra = falha->aviso;
            break;
        }
    }
    const Tratador* tratador = achar(c);
    if (!tratador) {
        RespostaDaruma r = RecusaDaruma(ErroSintaxe, EstendidoNaoSuportado);
        r.aviso = avisoExtra;
        responder(montar(pedido, r));
        return;
    }
    // Recorded even if the handler then refuses it.
    m_comandos << pedido;
    RespostaDaruma r = (*tratador)(pedido, estado());
    r.aviso |= avisoExtra;
    // Saved before the reply goes out, so the state is already written when the host reads the
    // answer.
    if (!leitura)
        gravarEstado();
    responder(montar(pedido, r));
}

// An FS reply is ":", error in 2 digits, extended error in 3, warning in 2, a "0" and the data:
// success gives ":00000000", or ":00000010" with the paper low. Register reads, ESC and GS have no
// such header, so there an error is just ":E16" and the extended error and warning are not sent.
QByteArray EmuladorDaruma::montar(const PedidoDaruma& pedido, const RespostaDaruma& r) const
{
    // Raw data already has its own colon and ending.
    if (r.forma == RespostaDaruma::Forma::Crua)
        return r.dados;
    const QByteArray fim = r.forma == RespostaDaruma::Forma::Serial ? QByteArray(1, SEP) + CR : QByteArray(1, CR);
    const bool registro = pedido.comando.startsWith(QByteArray("\x1CR", 2));
    if (pedido.fs() && !registro) {
        // Bit 0 of the warning: the paper is near its end.
        const int aviso = r.aviso | (poucoPapel ? 1 : 0);
        return ':' + digitos(r.erro, 2) + digitos(r.estendido, 3) + digitos(aviso, 2) + '0' + r.dados + fim;
    }
    if (r.erro != 0)
        return ":E" + digitos(r.erro, 2) + CR;
    return ':' + r.dados + fim;
}

// --- handlers, registers, faults -------------------------------------------------------------------

void EmuladorDaruma::tratarComando(const QByteArray& inicio, Tratador tratador)
{
    std::lock_guard trava(m_mutex);
    // The same prefix replaces the earlier handler, including a built-in one.
    m_tratadores[inicio] = std::move(tratador);
}

// Such a handler takes precedence over a value set by definirRegistrador() and over the built-in
// answer.
void EmuladorDaruma::tratarRegistrador(int n, TratadorRegistrador tratador)
{
    std::lock_guard trava(m_mutex);
    m_registradores[n] = std::move(tratador);
}

// The value is returned as given, with no padding to the register's width. An empty one removes
// the setting, and the built-in answer comes back.
void EmuladorDaruma::definirRegistrador(int n, const QByteArray& valor)
{
    std::lock_guard trava(m_mutex);
    if (valor.isEmpty())
        estado().outros.remove(chaveRegistrador(n));
    else
        estado().outros.insert(chaveRegistrador(n), QString::fromLatin1(valor));
}

QByteArray EmuladorDaruma::registrador(int n) const
{
    std::lock_guard trava(m_mutex);
    return valorRegistrador(n);
}

void EmuladorDaruma::falharComando(const QByteArray& inicio, const FalhaDaruma& falha, int ocorrencia, int vezes)
{
    std::lock_guard trava(m_mutex);
    // The occurrence counts from 1, and lower values are taken as 1. With occurrence 3 and 2
    // times, two matching commands pass, the third and fourth fail, and then the entry is gone.
    m_roteiro.push_back({inicio, falha, qMax(0, ocorrencia - 1), qMax(1, vezes)});
}

QList<QByteArray> EmuladorDaruma::quadros() const
{
    std::lock_guard trava(m_mutex);
    return m_quadros;
}

QList<PedidoDaruma> EmuladorDaruma::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

QList<QByteArray> EmuladorDaruma::comandosCom(const QByteArray& inicio) const
{
    std::lock_guard trava(m_mutex);
    QList<QByteArray> r;
    for (const PedidoDaruma& p : m_comandos)
        if (p.comando.startsWith(inicio))
            r << p.comando;
    return r;
}

// Clears only the records; scripted faults and bytes not yet handled stay.
void EmuladorDaruma::limparQuadros()
{
    std::lock_guard trava(m_mutex);
    m_quadros.clear();
    m_comandos.clear();
}

// --- the printer's own state ---------------------------------------------------------------------

QString EmuladorDaruma::valor(const QString& nome) const
{
    std::lock_guard trava(m_mutex);
    // The cast is there because estado() is not const; nothing is changed.
    return const_cast<EmuladorDaruma*>(this)->estado().outros.value(QStringLiteral("Daruma.") + nome);
}

// An empty value removes the key, which later reads as an empty text or as 0 in a counter.
void EmuladorDaruma::definirValor(const QString& nome, const QString& v)
{
    std::lock_guard trava(m_mutex);
    if (v.isEmpty())
        estado().outros.remove(QStringLiteral("Daruma.") + nome);
    else
        estado().outros.insert(QStringLiteral("Daruma.") + nome, v);
}

plat::Decimal EmuladorDaruma::valorDecimal(const QString& nome) const
{
    return plat::Decimal::deTexto(valor(nome));
}

int EmuladorDaruma::contador(const char* nome) const
{
    return valor(QLatin1String(nome)).toInt();
}

void EmuladorDaruma::definirContador(const char* nome, int v)
{
    definirValor(QLatin1String(nome), QString::number(v));
}

int EmuladorDaruma::documento() const
{
    return valor(QStringLiteral("Documento")).toInt();
}

int EmuladorDaruma::fase() const
{
    return valor(QStringLiteral("Fase")).toInt();
}

// Keeps the document, its phase and the general state in step; setting one alone would make the
// registers and status replies disagree. Document 0 is none, 1 a fiscal receipt, 2 a non-fiscal
// one, and other numbers are reports. Only a fiscal receipt has a phase: 1 is still selling, 2 or
// more is payment.
void EmuladorDaruma::abrirDocumento(int doc, int f)
{
    std::lock_guard trava(m_mutex);
    definirValor(QStringLiteral("Documento"), doc == 0 ? QString() : QString::number(doc));
    definirValor(QStringLiteral("Fase"), doc == 1 ? QString::number(f) : QString());
    EstadoFiscalEmulado& e = estado();
    switch (doc) {
    case 0: e.estado = estLivre; break;
    case 1: e.estado = f >= 2 ? estPagamento : estVenda; break;
    case 2: e.estado = estNaoFiscal; break;
    default: e.estado = estRelatorio; break;
    }
}

void EmuladorDaruma::novoDocumento(EstadoFiscalEmulado& e)
{
    ++e.COO;
    // The first document opens the movement day. Later ones leave it alone, even after midnight,
    // until something else clears it.
    if (!e.diaMovimento.isValid())
        e.diaMovimento = e.agora().date();
}

// --- wire fields ---------------------------------------------------------------------------------

QByteArray EmuladorDaruma::digitos(qint64 v, int n)
{
    // The sign is dropped and a number too long keeps its last digits, so the width always holds:
    // 7 in 3 digits is "007", 12345 in 4 is "2345".
    QByteArray t = QByteArray::number(v < 0 ? -v : v);
    if (t.size() > n)
        return t.right(n);
    return QByteArray(n - t.size(), '0') + t;
}

// The value is rounded to whole cents first: 12.34 in 13 digits is "0000000001234". Rates use it
// too, 18.00 in 4 digits being "1800".
QByteArray EmuladorDaruma::dinheiro(const plat::Decimal& v, int n)
{
    return digitos((v * plat::Decimal(100)).arredondado(0).parteInteira(), n);
}

// The reverse of dinheiro() when casas is 2: "1800" is 18.00. Text that is not all digits gives
// zero, not an error.
plat::Decimal EmuladorDaruma::deDigitos(const QByteArray& t, int casas)
{
    const QByteArray s = t.trimmed();
    if (!SoDigitos(s))
        return plat::Decimal();
    QByteArray d = s;
    // Pads until a digit is left before the point: "5" with 2 places becomes "005" and then
    // "0.05".
    while (d.size() <= casas)
        d.prepend('0');
    if (casas > 0)
        d.insert(d.size() - casas, '.');
    return plat::Decimal::deTexto(QString::fromLatin1(d));
}

// Cuts or fills with spaces on the right, as fixed-width fields need: one name of another length
// would shift all those after it.
QByteArray EmuladorDaruma::texto(const QByteArray& t, int n)
{
    return t.left(n) + QByteArray(qMax<qsizetype>(0, n - t.size()), ' ');
}

quint8 EmuladorDaruma::xorBytes(const QByteArray& b)
{
    quint8 x = 0;
    for (const char c : b)
        x ^= quint8(c);
    return x;
}

// The reverse of extrairComando(): it adds the ending that each family of commands needs, with the
// 0x00 after an FS check byte that is itself FS, ESC or GS.
QByteArray EmuladorDaruma::quadroDe(const QByteArray& comando)
{
    if (comando.startsWith(FS)) {
        const char x = char(xorBytes(comando));
        QByteArray q = comando + x;
        if (ehFinalEscapado(x))
            q += '\0';
        return q;
    }
    if (comando == QByteArray("\x1D\x06", 2))
        return comando + char(xorBytes(comando));
    return comando + CR;
}

// Positions matter, since hosts refer to entries by index. Rate 1 reads "01800" in register 125
// and rate 3, an ISS one, "10500".
void EmuladorDaruma::tabelasPadrao(EstadoFiscalEmulado& e)
{
    e.aliquotas[1] = {plat::Decimal::deTexto(u"18.00"), false};
    e.aliquotas[2] = {plat::Decimal::deTexto(u"12.00"), false};
    e.aliquotas[3] = {plat::Decimal::deTexto(u"5.00"), true};
    e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
    e.formasPagamento[2] = {QStringLiteral("Cartao"), plat::Decimal(), true};
    e.relatorios[1] = {QStringLiteral("Relatorio Geral"), 0};
    e.naoFiscais[1] = {QStringLiteral("Sangria"), plat::Decimal(), 0};
    e.naoFiscais[2] = {QStringLiteral("Suprimento"), plat::Decimal(), 0};
    e.naoFiscais[3] = {QStringLiteral("Recebimento"), plat::Decimal(), 0};
}

// --- registers -----------------------------------------------------------------------------------

// The registers' widths are this printer's: money in cents, 18 digits for the grand totals and 13
// for every other total; COO, CCF, GNF and GRG 6 digits; CRO, CRZ, CFC and CDC 4; dates and times
// as ddmmyyyy[hhnnss]. The tables: 16 rates of 5 characters (type "0" ICMS or "1" ISSQN, the rate
// × 100 in 4 digits), 20 names of 15 characters; a position never programmed is 0xFF throughout.
QByteArray EmuladorDaruma::valorRegistrador(int n) const
{
    // Three sources in order: a handler, a fixed value from the state, then the switch below.
    const auto tratador = m_registradores.find(n);
    if (tratador != m_registradores.end())
        return tratador->second(const_cast<EmuladorDaruma*>(this)->estado());
    EstadoFiscalEmulado& e = const_cast<EmuladorDaruma*>(this)->estado();
    const QString fixo = e.outros.value(chaveRegistrador(n));
    if (!fixo.isEmpty())
        return fixo.toLatin1();
    const Identidade& id = identidade;
    auto d = [&e](const char* nome) { return e.outros.value(chave(nome)); };
    auto dec = [&e](const char* nome) { return plat::Decimal::deTexto(e.outros.value(chave(nome))); };
    auto inteiro = [&e](const char* nome) { return e.outros.value(chave(nome)).toInt(); };
    auto dataHora = [](const QDateTime& t) { return t.toString(QStringLiteral("ddMMyyyyHHmmss")).toLatin1(); };
    auto nomes = [](auto tabela) {
        QByteArray r;
        for (int i = 1; i <= 20; ++i) {
            const auto it = tabela.find(i);
            r += it == tabela.end() ? QByteArray(15, SEP) : texto(it->descricao.toLatin1(), 15);
        }
        return r;
    };
    switch (n) {
    // Register 2 is the grand total without the current gross sales; this one adds them.
    case 1: return dinheiro(e.grandeTotal + e.vendaBruta, 18);
    case 2: return dinheiro(e.grandeTotal, 18);
    case 3: {
        // 28 totals of 13 digits, 364 in all: the rates under keys "01" to "16", then the named
        // totals in this fixed order.
        QByteArray r;
        for (int i = 1; i <= 16; ++i)
            r += dinheiro(e.totais.value(digitos(i, 2)), 13);
        for (const char* t : {"F1", "F2", "I1", "I2", "N1", "N2", "FS1", "FS2", "IS1", "IS2", "NS1", "NS2"})
            r += dinheiro(e.totais.value(QLatin1String(t)), 13);
        return r;
    }
    case 7: return dinheiro(dec("Troco"), 13);
    case 11: return dinheiro(e.descontos, 13);
    case 12: return dinheiro(e.acrescimos, 13);
    case 13: return dinheiro(e.cancelamentos, 13);
    case 14: case 15: case 16: case 17: case 18: case 19: return dinheiro(plat::Decimal(), 13);
    case 23: return digitos(e.CRO, 4);
    case 24: return digitos(e.CRZ, 4);
    // Kept at 0 or above because digitos() drops the sign: at CRZ 3001 the register would
    // otherwise read "0001".
    case 25: return digitos(qMax(0, 3000 - e.CRZ), 4);
    case 26: return digitos(e.COO, 6);
    case 27: return digitos(inteiro("COOUltimaZ"), 6);
    case 28: return digitos(e.GNF, 6);
    case 30: return digitos(e.CCF, 6);
    case 33: return digitos(inteiro("GRG"), 6);
    case 39: return digitos(inteiro("CFC"), 4);
    case 44: {
        QByteArray r;
        for (int i = 1; i <= 20; ++i)
            r += digitos(e.relatorios.value(i).contador, 4);
        return r;
    }
    case 45: return digitos(inteiro("CDC"), 4);
    // The last document can be cancelled: a fiscal receipt open, or the last one closed and not
    // yet cancelled.
    case 46: return d("Cancelavel") == QLatin1String("1") || inteiro("Documento") == 1 ? "1" : "0";
    case 47: return dinheiro(dec("Subtotal"), 13);
    case 48: return dinheiro(dec("Pago"), 13);
    // The COO of the last fiscal receipt (the linked receipts after it come before its cancel).
    case 50: return digitos(inteiro("COOUltimoCF"), 6);
    case 56: return QByteArray::number(inteiro("Documento"));
    case 57: return QByteArray::number(inteiro("Fase"));
    case 58: return digitos(inteiro("UltimoItem"), 3);
    case 66: return dataHora(e.agora());
    case 70: return e.diaMovimento.isValid() ? e.diaMovimento.toString(QStringLiteral("ddMMyyyy")).toLatin1() : "01012000";
    case 77: return id.numSerieMFD;
    case 78: return id.numSerie;
    case 81: return id.nomeModelo;
    case 82: return id.codigoModelo;
    case 83: return id.versao;
    case 85: return dataHora(id.dataSB);
    case 90: return texto(id.cnpj, 20);
    case 91: return texto(id.ie, 20);
    // The municipal registration after a 5-digit field of its own.
    case 92: return "00000" + texto(id.im, 20);
    case 94: return id.usuario;
    case 107: return id.numECF;
    case 108: return d("HorarioVerao") == QLatin1String("1") ? "1" : "0";
    case 109: return "0";
    case 113: return "1";
    case 125: {
        QByteArray r;
        for (int i = 1; i <= 16; ++i) {
            // A missing position and a rate of zero differ: the first is five 0xFF, the second a
            // type and "0000".
            const auto it = e.aliquotas.find(i);
            r += it == e.aliquotas.end() ? QByteArray(5, SEP)
                                         : QByteArray(it->iss ? "1" : "0") + dinheiro(it->valor, 4);
        }
        return r;
    }
    case 126: return nomes(e.formasPagamento);
    case 127: return nomes(e.naoFiscais);
    case 128: return nomes(e.relatorios);
    case 129: return id.numLoja;
    case 131: return id.paf;
    case 132: return id.cliche;
    case 139: return id.decimais;
    case 140: return d("DadosZ").toLatin1();
    case 154: {
        // The moment is stored as ISO text; with none, 14 zeros keep the width of a date and time.
        const QDateTime z = QDateTime::fromString(d("UltimaZ"), Qt::ISODate);
        return z.isValid() ? dataHora(z) : "00000000000000";
    }
    default: break;
    }
    // A valid number without a value here is not refused: its reply has 0xC8 and the number, and
    // no data.
    return QByteArray();
}

// --- status --------------------------------------------------------------------------------------

// The status queries answer ":" and hexadecimal digits, one nibble each: GS ACK (MFD) character 5
// bit 3 blocked, bit 2 a Z pending, character 7 bit 0 still printing; GS 0xFF (MFD and FS-345)
// character 2 bit 3 drawer open, bit 0 and character 3 bit 0 paper near its end, character 3 bit 1
// a Z pending, character 5 bit 2 a receipt open, character 7 bit 1 blocked and bit 2 the day's X
// done, character 9 bit 0 still printing; GS ENQ (FS-2000) character 2 bit 3 drawer, character 3
// bit 0 paper near its end, character 5 bit 2 blocked and bit 1 the day's X done, character 6 bit 0
// printing ended.
QByteArray EmuladorDaruma::statusGS(char consulta) const
{
    EstadoFiscalEmulado& e = const_cast<EmuladorDaruma*>(this)->estado();
    const QDate hoje = e.agora().date();
    // A pending Z excludes the second way of being blocked below: a Z already done today with no
    // new movement day open.
    const bool zPendente = e.estado == estRequerZ || e.zPendente(hoje);
    const bool bloqueada = e.estado == estBloqueada || (!zPendente && e.diaUltimaZ.isValid() && e.diaUltimaZ == hoje && !e.diaMovimento.isValid());
    const bool xFeito = e.estado != estRequerX;
    const bool aImprimir = imprimindo > 0;
    QByteArray s(9, '0');  // positions 1..9, the colon first
    s[0] = ':';
    // Positions count the colon as 1. Each call overwrites the whole digit, so all the bits of one
    // position must go in a single call: 8 and 4 together give "C".
    auto pos = [&s](int p, int bits) { s[p - 1] = hex(bits); };
    if (consulta == 0x06) {
        pos(5, (bloqueada ? 8 : 0) | (zPendente ? 4 : 0));
        pos(7, aImprimir ? 1 : 0);
    } else if (consulta == 0x05) {
        pos(2, gavetaAberta ? 8 : 0);
        pos(3, poucoPapel ? 1 : 0);
        pos(5, (bloqueada ? 4 : 0) | (xFeito ? 2 : 0));
        pos(6, aImprimir ? 0 : 1);
    } else {
        const bool cupom = documento() == 1;
        pos(2, (gavetaAberta ? 8 : 0) | (poucoPapel ? 1 : 0));
        pos(3, (poucoPapel ? 1 : 0) | (zPendente ? 2 : 0));
        pos(5, cupom ? 4 : 0);
        pos(7, (bloqueada ? 2 : 0) | (xFeito ? 4 : 0));
        pos(9, aImprimir ? 1 : 0);
    }
    // The colon only served the numbering; montar() adds the real one.
    return s.mid(1);
}

// The FS-345's state read, which activation sends first to any Daruma printer: ":" ESC 0xEF, the
// ECF number (4, positions 4..7), the document (8: "1" a receipt open, "0" a report or linked
// receipt, "4" a non-fiscal receipt, "2" none, the COO then being the next document's), the COO
// (9..14), the subtotal (14 digits at 29..42; 21 at 31..51 on the FS-315) and the grand total (18
// at 43..60).
QByteArray EmuladorDaruma::leituraEstadoLegado() const
{
    EstadoFiscalEmulado& e = const_cast<EmuladorDaruma*>(this)->estado();
    QByteArray r(60, '0');
    // Replaces as many bytes as it writes, so the other positions never move.
    auto por = [&r](int p, const QByteArray& v) { r.replace(p - 1, v.size(), v); };
    por(1, QByteArray(":\x1B\xEF", 3));
    por(4, digitos(identidade.numECF.toInt(), 4));
    const int doc = documento();
    const char c = doc == 1 ? '1' : doc == 3 || doc == 4 ? '0' : doc == 2 ? '4' : '2';
    por(8, QByteArray(1, c));
    // With COO 41 and no document open the reply says 000042; with one open it says 000041.
    por(9, digitos(c == '2' ? e.COO + 1 : e.COO, 6));
    por(43, dinheiro(e.grandeTotal + e.vendaBruta, 18));
    const plat::Decimal subtotal = plat::Decimal::deTexto(e.outros.value(chave("Subtotal")));
    // Written after the grand total on purpose of layout: the 21 digits of the FS-315 reach
    // position 51, so they take 43..51 and the total keeps only its last nine digits.
    if (m_modelo == Modelo::FS315)
        por(31, dinheiro(subtotal, 21));
    else
        por(29, dinheiro(subtotal, 14));
    return r.mid(1);
}

// --- built-in commands ---------------------------------------------------------------------------

void EmuladorDaruma::instalarBasicos()
{
    // The registers: FS R 0xC8 + the number in 3 digits.
    tratarComando(QByteArray("\x1CR\xC8", 3), [this](const PedidoDaruma& p, EstadoFiscalEmulado&) {
        const QByteArray num = p.apos(3);
        const int n = num.toInt();
        // The number must be exactly three digits: "001" is accepted, "1" is refused.
        if (num.size() != 3 || !SoDigitos(num) || n < 1 || n > MaiorRegistrador)
            return RecusaDaruma(ErroSintaxe);
        return DadosDaruma(QByteArray(1, char(0xC8)) + num + valorRegistrador(n));
    });
    // The legacy identification: the generation's code and the firmware's date.
    if (!mfd())
        tratarComando(QByteArray("\x1B\xC3", 2), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
            // A test can set the whole answer in the identity. It must include the colon, because
            // the reply goes out raw with only a CR added.
            QByteArray s = identidade.sonda;
            if (s.isEmpty())
                s = (m_modelo == Modelo::FS2000 ? QByteArray(":10004") : m_modelo == Modelo::FS345 ? QByteArray(":10043") : QByteArray(":10033")) + "150310";
            RespostaDaruma r;
            r.forma = RespostaDaruma::Forma::Crua;
            r.dados = s + CR;
            return r;
        });
    auto status = [this](char consulta) {
        return [this, consulta](const PedidoDaruma&, EstadoFiscalEmulado&) {
            RespostaDaruma r = DadosDaruma(statusGS(consulta));
            // Counted down after the reply is built: with imprimindo at 2, two queries answer that
            // it is still printing and the third that it has ended.
            if (imprimindo > 0)
                --imprimindo;
            return r;
        };
    };
    if (mfd())
        tratarComando(QByteArray("\x1D\x06", 2), status(0x06));
    // The FS-2000 has a status query of its own, and answers the FS-345's as well: activation
    // reads the state the FS-345's way before it knows the printer.
    if (m_modelo == Modelo::FS2000)
        tratarComando(QByteArray("\x1D\x05", 2), status(0x05));
    // Installed for every model, as is the ESC 0xEF read below.
    tratarComando(QByteArray("\x1D\xFF", 2), status(char(0xFF)));
    // On line again (MFD).
    if (mfd())
        tratarComando(QByteArray("\x1D\x08", 2), [](const PedidoDaruma&, EstadoFiscalEmulado&) { return RespostaDaruma(); });
    tratarComando(QByteArray("\x1B\xEF", 2), [this](const PedidoDaruma&, EstadoFiscalEmulado&) {
        return DadosDaruma(leituraEstadoLegado());
    });
}

}  // namespace ecfteste
