/*
 * Plays a fiscal receipt printer on a serial line: it cuts the incoming bytes into checked frames,
 * carries out each command against a kept fiscal state and replies with an acknowledgement or with
 * data records. aoReceber() finds the frames and passes them to atender(), which has executar()
 * choose the handler, then saves the state and answers. The later records of a long reply wait in
 * m_pendentes and leave one per EOT. A handler refuses by putting a letter in m_condicao, which
 * the next status request reports. The receipt being sold is m_cupom and the last one paid is
 * m_ultimo, while counters and day totals live in estado(); m_mutex guards them between the line
 * and the test's calls.
 */
#include "EmuladorDataRegis.h"

#include <QStringList>

#include <chrono>

namespace ecfteste {

// The names carry the printer's, so they meet no other emulator's in a unity build.
namespace {

using plat::Decimal;

constexpr char DrFE = '\xFE';
constexpr char DrEOT = '\x04';
// Longest run of data in one reply record, without the framing bytes around it.
constexpr int DrTamanhoRegistro = 120;

// The sign is dropped and the value is scaled by ten per decimal place, rounded to a whole number
// and padded with zeros: 12.34 with 2 places in 14 digits gives "00000000001234". A number wider
// than the field is not cut, so it pushes what follows to the right.
QByteArray drDigitos(const Decimal& v, int casas, int largura)
{
    Decimal escalado = v.sinal() < 0 ? -v : v;
    for (int i = 0; i < casas; ++i)
        escalado = escalado * Decimal(10);
    return QByteArray::number(escalado.arredondado(0).parteInteira()).rightJustified(largura, '0');
}

QByteArray drCentavos(const Decimal& v, int largura = 14)
{
    return drDigitos(v, 2, largura);
}

// Unlike drDigitos(), the width holds here: too long a number keeps its last digits, so 12345 in 4
// gives "2345".
QByteArray drNum(int n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0').right(largura);
}

// A fixed layout: blanks with each field at its position (from 1).
QByteArray drCampos(int comprimento, const QList<QPair<int, QByteArray>>& campos)
{
    QByteArray r(comprimento, ' ');
    // Fields are written in list order, so a later one overwrites an earlier one where they
    // overlap. A field that reaches past the end makes the reply longer.
    for (const auto& [posicao, valor] : campos) {
        if (r.size() < posicao - 1 + valor.size())
            r = r.leftJustified(posicao - 1 + valor.size(), ' ');
        r.replace(posicao - 1, valor.size(), valor);
    }
    return r;
}

// The prefix keeps these entries apart from others in the shared map estado().outros.
QString drChave(const char* nome)
{
    return QStringLiteral("DataRegis.") + QLatin1String(nome);
}

}  // namespace

// The adjustment is signed, negative for a discount, and cancelled items stay in the list without
// counting. A receipt with no items and no adjustment totals zero.
Decimal EmuladorDataRegis::Cupom::total() const
{
    Decimal t = ajuste;
    for (const Item& i : itens)
        if (!i.cancelado)
            t += i.total;
    return t;
}

EmuladorDataRegis::EmuladorDataRegis(int numeroCOM, const QString& arquivoEstado, Familia familia)
    : EmuladorECF(numeroCOM, arquivoEstado), m_familia(familia)
{
    // The saved tables and receipts have to be in place before the line starts to be served.
    carregar();
    iniciar();
}

EmuladorDataRegis::~EmuladorDataRegis()
{
    // Stopping belongs here, while the members that aoReceber() and aoOcioso() use still exist; by
    // the time the base destructor runs they are gone.
    parar();
}

void EmuladorDataRegis::definirFamilia(Familia f)
{
    // gravar() locks the same mutex again, so this one has to be recursive.
    std::lock_guard trava(m_mutex);
    m_familia = f;
    // The antiga() families have a serial number field of 6 characters in identificacao(), so a
    // longer number keeps its last 6.
    if (antiga() && m_serie.size() > 6)
        m_serie = m_serie.right(6);
    gravar();
}

EmuladorDataRegis::Familia EmuladorDataRegis::familia() const
{
    std::lock_guard trava(m_mutex);
    return m_familia;
}

QByteArray EmuladorDataRegis::versao() const
{
    std::lock_guard trava(m_mutex);
    switch (m_familia) {
    case Familia::V03: return "01.03";
    case Familia::V04: return "01.04";
    case Familia::V05: return "01.05";
    case Familia::V06: return "01.06";
    case Familia::Outra: return "01.07";
    }
    // Reached only with a value outside the enumeration, since the switch covers its named
    // families.
    return "01.05";
}

void EmuladorDataRegis::definirIdentidade(const QByteArray& numECF, const QByteArray& serie)
{
    std::lock_guard trava(m_mutex);
    m_numECF = numECF;
    m_serie = serie;
    gravar();
}

// Sets how many of the next data replies carry a wrong echo of the command letter. atender()
// counts them down, one per reply whatever its number of records; plain acknowledgements do not
// use them up.
void EmuladorDataRegis::trocarEco(int respostas)
{
    std::lock_guard trava(m_mutex);
    m_trocarEco = respostas;
}

void EmuladorDataRegis::pollsImpressao(int n)
{
    std::lock_guard trava(m_mutex);
    m_pollsImpressao = qMax(n, 0);
}

// The delay applies before a command is carried out and again before each record sent on an EOT. A
// negative value means none.
void EmuladorDataRegis::atrasarRespostas(int ms)
{
    m_atraso = qMax(ms, 0);
}

void EmuladorDataRegis::esperarAtraso() const
{
    // The callers hold m_mutex while this sleeps, so a test call that needs the mutex waits too.
    if (const int ms = m_atraso; ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Each entry is the command letter followed by its data, without sequence, length or checksum.
// Status polls ("R") are recorded as well.
QList<QByteArray> EmuladorDataRegis::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

void EmuladorDataRegis::limparComandos()
{
    std::lock_guard trava(m_mutex);
    m_comandos.clear();
}

int EmuladorDataRegis::quadrosRecusados() const
{
    std::lock_guard trava(m_mutex);
    return m_recusados;
}

// Once a receipt is paid in full this returns an empty one, because pagar() has moved it to
// m_ultimo.
EmuladorDataRegis::Cupom EmuladorDataRegis::cupom() const
{
    std::lock_guard trava(m_mutex);
    return m_cupom;
}

// Makes documento() refuse "k" with 'I' while a document is open; "K" still closes it.
void EmuladorDataRegis::recusarK(bool recusar)
{
    std::lock_guard trava(m_mutex);
    m_recusarK = recusar;
}

// The lines stay readable after the document closes; opening the next one clears them.
QList<QByteArray> EmuladorDataRegis::linhasDocumento() const
{
    std::lock_guard trava(m_mutex);
    return m_linhasDocumento;
}

QList<QByteArray> EmuladorDataRegis::leiturasMF() const
{
    std::lock_guard trava(m_mutex);
    return m_leiturasMF;
}

QByteArray EmuladorDataRegis::cheque() const
{
    std::lock_guard trava(m_mutex);
    return m_cheque;
}

bool EmuladorDataRegis::horarioVerao() const
{
    std::lock_guard trava(m_mutex);
    return m_verao;
}

void EmuladorDataRegis::definirHorarioVerao(bool verao)
{
    std::lock_guard trava(m_mutex);
    m_verao = verao;
    gravar();
}

QByteArray EmuladorDataRegis::operador() const
{
    std::lock_guard trava(m_mutex);
    return m_operador;
}

// --- the line ------------------------------------------------------------------------------------

void EmuladorDataRegis::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    // An incomplete frame is dropped once 300 ms have passed since its start, so that its remains
    // do not swallow the next command. The time runs from the first byte, not from the latest.
    if (!m_entrada.isEmpty() && agoraMs() - m_inicioQuadro > 300)
        m_entrada.clear();
    if (m_entrada.isEmpty())
        m_inicioQuadro = agoraMs();
    m_entrada += bytes;
    for (;;) {
        // Outside a frame an EOT asks for the next record; anything else is noise.
        while (!m_entrada.isEmpty() && m_entrada.at(0) != DrFE) {
            // Only an EOT outside a frame asks for a record; inside one the value 04 is ordinary
            // content, a length of 4 for example.
            if (m_entrada.at(0) == DrEOT)
                proximoRegistro();
            m_entrada.remove(0, 1);
        }
        // The length is the fourth byte, so nothing can be decided before four have arrived.
        if (m_entrada.size() < 4)
            return;
        // Read as unsigned, since a plain char could turn a length above 127 negative. The whole
        // frame takes 5 + l bytes: FE, sequence, command letter, length, l data bytes and
        // checksum.
        const int l = quint8(m_entrada.at(3));
        if (m_entrada.size() < 5 + l)
            return;
        // The letter and the data are joined and the length between them left out, so the
        // command's size is l + 1.
        const QByteArray comando = m_entrada.mid(2, 1) + m_entrada.mid(4, l);
        // The checksum covers the length, the letter and the data, but neither FE nor the
        // sequence. An "R" without data has length 0 and letter 52 hex, so its checksum is 52 hex.
        int soma = l;
        for (const char b : comando)
            soma += quint8(b);
        const quint8 seq = quint8(m_entrada.at(1));
        const bool confere = quint8(m_entrada.at(4 + l)) == quint8(soma % 256);
        if (!confere) {
            // Not a frame after all: its FE goes, and what follows is read again.
            ++m_recusados;
            m_entrada.remove(0, 1);
            continue;
        }
        m_entrada.remove(0, 5 + l);
        // Bytes already waiting behind this frame get a fresh 300 ms; otherwise time spent on this
        // command could make them expire.
        m_inicioQuadro = agoraMs();
        // A new command abandons what was left of the previous reply. This comes before atender(),
        // which fills the list again.
        m_pendentes.clear();
        atender(seq, comando);
    }
}

// Applies the same time limit without waiting for new bytes to arrive.
void EmuladorDataRegis::aoOcioso()
{
    std::lock_guard trava(m_mutex);
    if (!m_entrada.isEmpty() && agoraMs() - m_inicioQuadro > 300)
        m_entrada.clear();
}

void EmuladorDataRegis::proximoRegistro()
{
    // With no record waiting, an EOT gets no answer at all.
    if (m_pendentes.isEmpty())
        return;
    esperarAtraso();
    responder(m_pendentes.takeFirst());
}

// Tells which commands need paper. atender() uses it both to refuse them when the paper is out and
// to mark the printer busy afterwards.
bool EmuladorDataRegis::imprime(const QByteArray& c)
{
    static const char imprimem[] = "AavwbSDcFjJ";
    if (c.isEmpty())
        return false;
    // These must match whole: "G" prints, but "GSN" returns data and has to work without paper. In
    // the same way "IN" is listed below and "IS" is not.
    for (const char* x : {"GNS", "G", "HN", "H", "k", "K", "TA", "TD"})
        if (c == x)
            return true;
    return QByteArray(imprimem).contains(c.at(0)) || c.startsWith("IN") || c.startsWith("iN") || c.startsWith("UA");
}

void EmuladorDataRegis::atender(quint8 seq, const QByteArray& comando)
{
    m_comandos << comando;
    esperarAtraso();
    // A status poll has to see the busy state left by the last printing command, so only the other
    // commands clear it.
    const bool poll = comando == "R";
    if (!poll)
        ocupar(0);
    const auto roteiro = roteiroPara(comando);
    // A scripted answer that replaces the normal one leaves the fiscal state untouched: executar()
    // is not called.
    if (roteiro && roteiro->substitui()) {
        responderComando(roteiro, {});
        return;
    }
    // Tells an acknowledgement from a data reply. The contents of r cannot, since a table reply
    // may be empty, such as "m" with no units programmed.
    bool dados = false;
    QByteArray r;
    if (imprime(comando) && papel() == Papel::Acabou) {
        // Without paper the command is not carried out, so no counter or total moves, and the next
        // status shows 'P'.
        m_condicao = 'P';
    } else {
        r = executar(comando, dados);
        // A script that sets its own busy count keeps it; otherwise the count given to
        // pollsImpressao() applies.
        if (!dados && r.isEmpty() && imprime(comando) && !(roteiro && roteiro->ocupado > 0))
            ocupar(m_pollsImpressao);
    }
    // gravar() copies the members into estado().outros, so it has to come before gravarEstado().
    gravar();
    gravarEstado();
    if (!dados) {
        responderComando(roteiro, m_condicao == 'K' ? QByteArray("\x04\r") : QByteArray("\x06\r"));
        return;
    }
    // The records, the first one now and one per EOT after it.
    QList<QByteArray> registros;
    // The test for i == 0 gives an empty reply one empty record. A reply of 180 bytes makes two
    // records, of 120 and 60.
    for (qsizetype i = 0; i == 0 || i < r.size(); i += DrTamanhoRegistro)
        registros << r.mid(i, DrTamanhoRegistro);
    // Flipping bit 20 hex changes the letter's case, so a "d" is echoed as "D".
    const char eco = m_trocarEco > 0 ? char(comando.at(0) ^ 0x20) : comando.at(0);
    if (m_trocarEco > 0)
        --m_trocarEco;
    QList<QByteArray> quadros;
    for (int n = 0; n < registros.size(); ++n) {
        int soma = 0;
        for (const char b : registros[n])
            soma += quint8(b);
        char check = char(soma % 256);
        // CR, 1A and FE have a meaning in the framing, so a checksum that falls on one has bit 40
        // hex flipped: 0D is sent as 4D, 1A as 5A, FE as BE.
        if (check == '\r' || check == '\x1A' || check == DrFE)
            check = char(check ^ 0x40);
        // FE, the sequence of the command being answered, the record number from 1, the echo, the
        // data and the checksum. The last record adds 1A before the closing CR.
        QByteArray q = QByteArray(1, DrFE) + char(seq) + char(n + 1) + eco + registros[n] + check;
        if (n + 1 == registros.size())
            q += '\x1A';
        quadros << q + '\r';
    }
    m_pendentes = quadros.mid(1);
    // Only the first record has the 08 in front; the others go out bare from proximoRegistro().
    responderComando(roteiro, "\x08" + quadros.first());
}

// --- the commands -------------------------------------------------------------------------------

QByteArray EmuladorDataRegis::executar(const QByteArray& c, bool& dados)
{
    // Returning empty with `dados` still false makes atender() send the refusal, while the letter
    // stays for the next status.
    const auto recusa = [this](char letra) {
        m_condicao = letra;
        return QByteArray();
    };
    // Marks the result as data, even when it is empty.
    const auto com = [&dados](const QByteArray& r) {
        dados = true;
        return r;
    };
    const bool nova = !antiga();
    const char cmd = c.at(0);
    // The status request reports the last condition; every other command starts a new one.
    if (c == "R")
        return com(status());
    // Success is assumed from here on, and a handler changes the letter only to refuse. It comes
    // after "R", which would otherwise lose the condition it has to report.
    m_condicao = 'K';
    if (c == "PS")
        return m_familia == Familia::V03 ? com(identificacao()) : recusa('I');
    if (c == "PA")
        return m_familia == Familia::V04 ? com(identificacao()) : recusa('I');
    if (c == "l")
        return nova ? com(identificacao()) : recusa('I');
    if (c == "d")
        return com(data());
    // The comparison picks the name by family: the first is valid when antiga() is true, the
    // second when it is false, and the wrong one gets 'I'. The same pattern serves the other pairs
    // below.
    if (c == "gSN" || c == "V")
        return (c == "gSN") == antiga() ? com(contadores(c)) : recusa('I');
    // Version 04 has the counters of the newer ones too.
    if (c == "o")
        return m_familia != Familia::V03 ? com(contadores(c)) : recusa('I');
    if (c == "GSN") {
        if (antiga())
            return com(totaisTaxas());
        const EstadoFiscalEmulado& e = estado();
        return com("LEITURA X\n" "CRZ " + drNum(e.CRZ, 4) + "\n" "COO " + drNum(e.COO, 6) + "\n" "GT " +
                   drCentavos(e.grandeTotal, 16) + "\n");
    }
    if (c == "GNS" || c == "G")
        return (c == "GNS") == antiga() ? QByteArray() : recusa('I');
    if (c == "HN" || c == "H")
        return (c == "HN") == antiga() ? reducao() : recusa('I');
    if (c == "N")
        return {};
    if (c == "TA" || c == "TD") {
        // Asking for the state already in force is refused: "TA" with summer time on, or "TD" with
        // it off.
        if ((c == "TA") == m_verao)
            return recusa('I');
        m_verao = c == "TA";
        return {};
    }
    if (cmd == 'O') {
        // The letter and 6 digits for the antiga() families, 10 digits for the others.
        if (c.size() != (antiga() ? 7 : 11) || !SoDigitos(c.mid(1)))
            return recusa('i');
        m_operador = c.mid(1);
        return {};
    }
    if (c.startsWith("IN") || c.startsWith("IS") || c.startsWith("iN"))
        return leituraMF(c, dados);
    if (c.startsWith("UA")) {
        if (c.size() != 112 || !SoDigitos(c.mid(2, 34)) || !SoDigitos(c.right(6)))
            return recusa('i');
        m_cheque = c;
        return {};
    }
    if (cmd == 'j' || cmd == 'J' || cmd == 'k' || cmd == 'K')
        return documento(c);
    if (c == "Q" || c == "p")
        return (c == "Q") == antiga() ? com(taxas()) : recusa('I');
    if (c == "f" || c == "L")
        return (c == "f") == antiga() ? com(formas()) : recusa('I');
    if (c == "C")
        return com(subtotal());
    if (c == "q" || c == "W") {
        if (!nova)
            return recusa('I');
        QByteArray r;
        // Each voucher takes 24 bytes for "q" (name of 20) and 30 for "W" (name of 12 and total of
        // 14). Longer names are cut so that the next entry stays in place.
        for (auto it = estado().naoFiscais.cbegin(); it != estado().naoFiscais.cend(); ++it)
            r += c == "q" ? it->descricao.toLatin1().leftJustified(20, ' ', true) + "0000"
                          : it->descricao.toLatin1().leftJustified(12, ' ', true) + drCentavos(it->total) + "0000";
        return com(r);
    }
    if (c == "m") {
        if (!comUnidade())
            return recusa('I');
        QByteArray r;
        for (int i = 0; i < m_unidades.size(); ++i)
            r += drNum(i + 1, 2) + m_unidades[i];
        return com(r);
    }
    if (c.startsWith("Z01") && c.size() == 8 && (c.at(3) == 'T' || c.at(3) == 'S') && SoDigitos(c.mid(4))) {
        // "Z01T1800" adds a rate of 18.00 with letter T. The position in this list, from 0, is the
        // tax code that vender() reads, so new entries go only at the end.
        m_taxas << Taxa{c.at(3), Decimal::deMantissa(c.mid(4).toInt(), 2)};
        return {};
    }
    if (c.startsWith("t01") && c.size() >= 18) {
        // The antiga() families send the name right after "t01". The others put a flag first,
        // where 'T' marks the method as linked.
        const QByteArray desc = antiga() ? c.mid(3, 14) : c.mid(4, 14);
        // Keys start at 1 and grow from the highest one, while pagar() receives the key minus one.
        const int n = estado().formasPagamento.isEmpty() ? 1 : estado().formasPagamento.lastKey() + 1;
        estado().formasPagamento.insert(n, {QString::fromLatin1(desc).trimmed(), Decimal(), !antiga() && c.at(3) == 'T'});
        return {};
    }
    if (c.startsWith("e01") && c.size() == 25 && nova) {
        const int n = estado().naoFiscais.isEmpty() ? 1 : estado().naoFiscais.lastKey() + 1;
        estado().naoFiscais.insert(n, {QString::fromLatin1(c.mid(3, 20)).trimmed(), Decimal(), 0});
        return {};
    }
    if (c.startsWith("s01") && c.size() == 5) {
        if (!comUnidade())
            return recusa('I');
        m_unidades << c.mid(3, 2);
        return {};
    }
    // Sales, payments and cancellations wait for the pending reduction. The check stands after the
    // readings, the tables and above all reducao(), which has to get through to clear it.
    if (estado().zPendente(estado().agora().date()) && QByteArray("AavwDcF").contains(cmd))
        return recusa('R');
    switch (cmd) {
    case 'A':
        if (c.size() == 60 || c.size() == 100) {
            // The letter 'A' also sells a voucher, told apart by its last 23 characters: a code
            // from 90 up, quantity 001000, a value of 9 digits and six zeros. "90" "001000"
            // "000001234" "000000" is 12.34 on the first voucher.
            const QByteArray cauda = c.right(23);
            if (SoDigitos(cauda.left(2)) && cauda.left(2).toInt() >= 90 && cauda.mid(2, 6) == "001000" &&
                cauda.right(6) == "000000")
                return itemNaoFiscal(c);
        }
        return vender(c);
    case 'a':
    case 'v':
    case 'w': return vender(c);
    case 'b': return cancelarItem(c);
    case 'S': return c.size() > 6 ? QByteArray() : recusa('i');
    case 'D':
    case 'c': return pagar(c);
    case 'F': return cancelar();
    default: return recusa('I');
    }
}

QByteArray EmuladorDataRegis::status()
{
    // The first state that applies wins. Busy hides the rest, and an open receipt shows 'V' before
    // any payment and 'F' once payment has begun.
    char letra = 'L';
    if (ocupado())
        letra = 'X';
    else if (m_cupom.aberto)
        letra = m_cupom.pago.ehZero() ? 'V' : 'F';
    else if (m_documento)
        letra = 'R';
    else if (m_nfAberto)
        letra = 'I';
    else if (estado().zPendente(estado().agora().date()))
        letra = 'O';
    QByteArray r = QByteArray(1, letra) + (papel() == Papel::Normal ? 'S' : 'N') + "SNS" + m_condicao + "  ";
    // A condition is reported once; a second poll gets 'K' unless another command was refused in
    // between.
    m_condicao = 'K';
    return r;
}

QByteArray EmuladorDataRegis::identificacao()
{
    const QByteArray cnpj = "12.345.678/0001-95", ie = "123.456.789.110";
    if (antiga())
        return drCampos(180, {{1, versao()}, {7, m_numECF.leftJustified(3, ' ', true)},
                              {14, m_serie.leftJustified(6, ' ', true)}, {141, cnpj}, {161, ie}});
    return drCampos(233, {{15, m_numECF.leftJustified(3, ' ', true)}, {22, m_operador.rightJustified(10, '0')}, {32, m_serie.leftJustified(7, ' ', true)},
                          {39, versao()}, {195, cnpj}, {215, ie}});
}

QByteArray EmuladorDataRegis::data()
{
    EstadoFiscalEmulado& e = estado();
    const QByteArray momento = e.agora().toString(QStringLiteral("dd/MM/yy HH:mm")).toLatin1();
    if (antiga())
        return momento + (m_verao ? "V" : " ") + drNum(e.COO, 6);
    QByteArray r = momento + drNum(e.COO, 6) + drCentavos(e.grandeTotal, 16);
    // Offset 8 is the blank between date and time, so the mark does not lengthen the reply. The
    // antiga() layout has a character of its own for it after the time.
    if (m_verao)
        r[8] = 'V';
    return r;
}

QByteArray EmuladorDataRegis::contadores(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    // The receipt number here, as in "o", is the next one to be issued, hence COO + 1.
    if (c == "gSN")
        return drCampos(205, {{8, m_operador.rightJustified(6, '0')}, {88, drNum(e.CRZ, 6)}, {94, drNum(e.COO + 1, 6)}, {118, drCentavos(e.grandeTotal, 16)},
                              {150, drCentavos(e.vendaBruta)}, {164, drCentavos(e.cancelamentos)},
                              {178, drCentavos(e.acrescimos)}, {192, drCentavos(e.descontos)}});
    if (c == "o")
        return drCampos(43, {{1, drNum(e.CRO, 3)}, {4, drNum(e.CRZ, 4)}, {8, drNum(e.CCF, 6)}, {38, drNum(e.COO + 1, 6)}});
    // ICMS and ISS apart: the emulator keeps them together, all on the first.
    return drCampos(132, {{33, drCentavos(e.vendaBruta, 16)}, {49, drCentavos(e.cancelamentos)},
                          {63, drCentavos(e.acrescimos)}, {77, drCentavos(e.descontos)}, {91, drCentavos(Decimal())},
                          {105, drCentavos(Decimal())}, {119, drCentavos(Decimal())}});
}

QByteArray EmuladorDataRegis::totaisTaxas()
{
    QByteArray r(229, '0');
    // Each rate takes 33 bytes after a header of 229. The total is looked up by the rate's
    // position in two digits, "00" for the first, which is the key vender() writes.
    for (int i = 0; i < m_taxas.size(); ++i)
        r += QByteArray(1, m_taxas[i].letra) + drDigitos(m_taxas[i].valor, 2, 4) +
             drCentavos(estado().totais.value(QString::fromLatin1(drNum(i, 2)))) + QByteArray(14, '0');
    return r;
}

QByteArray EmuladorDataRegis::taxas()
{
    QByteArray r;
    if (antiga()) {
        // The number of rates, then 5 characters each: a new printer's table begins
        // "06T1800T1200S0500".
        r = drNum(int(m_taxas.size()), 2);
        for (const Taxa& t : m_taxas)
            r += QByteArray(1, t.letra) + drDigitos(t.valor, 2, 4);
        return r;
    }
    for (int i = 0; i < m_taxas.size(); ++i)
        r += QByteArray(1, m_taxas[i].letra) + drDigitos(m_taxas[i].valor, 2, 4) +
             drCentavos(estado().totais.value(QString::fromLatin1(drNum(i, 2))));
    return r + QByteArray(14, '0');
}

QByteArray EmuladorDataRegis::formas()
{
    const auto& f = estado().formasPagamento;
    QByteArray r;
    if (antiga()) {
        // Always 32 places of 30 bytes, blank where nothing is programmed, with a line break after
        // every eighth. The number shown is the key, from 1, not the code from 0 that pagar()
        // takes.
        for (int i = 1; i <= 32; ++i) {
            const auto it = f.find(i);
            r += it == f.end() ? QByteArray(30, ' ')
                               : drNum(i, 2) + it->descricao.toLatin1().leftJustified(14, ' ', true) + " " +
                                     drCentavos(it->total, 13);
            if (i % 8 == 0)
                r += '\n';
        }
        return r;
    }
    for (auto it = f.cbegin(); it != f.cend(); ++it)
        r += it->descricao.toLatin1().leftJustified(14, ' ', true) + (it->vinculado ? 'T' : 'N') + drCentavos(it->total);
    return r;
}

QByteArray EmuladorDataRegis::subtotal()
{
    // After full payment m_cupom is empty again, so the answer is then "S" and zeros.
    const Decimal total = m_cupom.aberto ? m_cupom.total() : Decimal();
    const Decimal falta = total - m_cupom.pago;
    return falta.sinal() < 0 ? "T" + drCentavos(-falta) : "S" + drCentavos(falta);
}

QByteArray EmuladorDataRegis::vender(const QByteArray& c)
{
    // Once a payment has been made the receipt takes no more items.
    if (m_cupom.aberto && !m_cupom.pago.ehZero()) {
        m_condicao = 'N';
        return {};
    }
    const char cmd = c.at(0);
    // 'a' and 'w' bring the price with three decimals and must end in 'A'; 'A' and 'v' bring it
    // with two. Separately, 'v' and 'w' make the percentage a surcharge, the other two a discount.
    const bool tresCasas = cmd == 'a' || cmd == 'w';
    QByteArray r = c.mid(1);
    if (tresCasas) {
        if (!r.endsWith('A')) {
            m_condicao = 'i';
            return {};
        }
        r.chop(1);
    }
    // An item is cancelled by its record as sent, the unit's index with it.
    const QByteArray registro = r;
    QByteArray unidade;
    if (comUnidade()) {
        unidade = r.right(2);
        r.chop(2);
        // The unit's index counts from 1, unlike the tax code below, which counts from 0.
        if (!SoDigitos(unidade) || unidade.toInt() < 1 || unidade.toInt() > m_unidades.size()) {
            m_condicao = 'U';
            return {};
        }
    }
    // From the end: tax code (2), quantity (6), price (9), percentage (4); the description before.
    if (r.size() < 36 + 21) {
        m_condicao = 'i';
        return {};
    }
    const QByteArray aliq = r.mid(r.size() - 21, 2), qtd = r.mid(r.size() - 19, 6), preco = r.mid(r.size() - 13, 9),
                     pct = r.right(4);
    if (!SoDigitos(qtd) || !SoDigitos(preco) || !SoDigitos(pct)) {
        m_condicao = 'i';
        return {};
    }
    if (!SoDigitos(aliq) || aliq.toInt() >= m_taxas.size()) {
        m_condicao = 'T';
        return {};
    }
    const Decimal bruto = Decimal::deMantissa(qtd.toLongLong(), 3) * Decimal::deMantissa(preco.toLongLong(), tresCasas ? 3 : 2);
    // Prices with two decimals are truncated and those with three are rounded. 1.500 × 3.33 =
    // 4.995 gives 4.99, and 1.500 × 0.333 = 0.4995 gives 0.50.
    const Decimal itemTotal = tresCasas ? bruto.arredondado(2) : bruto.arredondado(2, Decimal::Arredondamento::Truncar);
    // The percentage has four digits with two decimals, so "1000" is 10%, a factor of 0.1000.
    const Decimal ajuste = (itemTotal * Decimal::deMantissa(pct.toLongLong(), 4)).arredondado(2);
    const bool acrescimo = cmd == 'v' || cmd == 'w';
    Item item{registro, aliq, acrescimo ? itemTotal + ajuste : itemTotal - ajuste, false};
    // The first item opens the receipt and uses up a COO and a CCF. This comes after the checks,
    // so a refused item opens nothing.
    if (!m_cupom.aberto) {
        m_cupom = Cupom{};
        m_cupom.aberto = true;
        estado().COO += 1;
        estado().CCF += 1;
        if (!estado().diaMovimento.isValid())
            estado().diaMovimento = estado().agora().date();
    }
    m_cupom.itens << item;
    // The item's own figures into the day at once; a cancellation takes them back.
    estado().vendaBruta += itemTotal;
    // The gross sale and the grand total take the item before its discount or surcharge; the total
    // per tax code below takes it after.
    estado().grandeTotal += itemTotal;
    (acrescimo ? estado().acrescimos : estado().descontos) += ajuste;
    estado().totais[QString::fromLatin1(aliq)] += item.total;
    return {};
}

QByteArray EmuladorDataRegis::cancelarItem(const QByteArray& c)
{
    if (!m_cupom.aberto || !m_cupom.pago.ehZero()) {
        m_condicao = 'N';
        return {};
    }
    const QByteArray registro = c.mid(1);
    // Of two identical items not yet cancelled, the earlier goes first, and a second "b" with the
    // same record cancels the other. The item stays in the list, only marked.
    for (Item& i : m_cupom.itens) {
        if (!i.cancelado && i.registro == registro) {
            i.cancelado = true;
            estado().cancelamentos += i.total;
            estado().totais[QString::fromLatin1(i.aliquota)] -= i.total;
            return {};
        }
    }
    m_condicao = 'b';
    return {};
}

QByteArray EmuladorDataRegis::pagar(const QByteArray& c)
{
    // 'D' pays a non-fiscal receipt when no sale is open. The adjusted form 'c' needs an open
    // sale.
    const bool naoFiscal = !m_cupom.aberto && m_nfAberto && c.at(0) == 'D';
    if (!m_cupom.aberto && !naoFiscal) {
        m_condicao = 'N';
        return {};
    }
    // The antiga() families have 18 more characters between the method and the value. The full
    // size is therefore 17 for 'D' and 32 for 'c', or 35 and 50 with them.
    const int obs = antiga() ? 18 : 0;
    const bool ajustado = c.at(0) == 'c';
    const int esperado = 1 + 2 + obs + 14 + (ajustado ? 15 : 0);
    const QByteArray forma = c.mid(1, 2), valor = c.mid(3 + obs, 14);
    if (c.size() != esperado || !SoDigitos(forma) || !SoDigitos(valor)) {
        m_condicao = 'i';
        return {};
    }
    if (!estado().formasPagamento.contains(forma.toInt() + 1)) {
        m_condicao = 'n';
        return {};
    }
    if (ajustado) {
        // An adjustment changes the total to pay, so it is taken only with the first payment.
        if (!m_cupom.pago.ehZero() || !SoDigitos(c.mid(17 + obs, 14)) || (c.back() != 'A' && c.back() != 'D')) {
            m_condicao = 'i';
            return {};
        }
        const Decimal a = Decimal::deMantissa(c.mid(17 + obs, 14).toLongLong(), 2);
        m_cupom.ajuste = c.back() == 'A' ? a : -a;
        (c.back() == 'A' ? estado().acrescimos : estado().descontos) += a;
    }
    const Decimal v = Decimal::deMantissa(valor.toLongLong(), 2);
    estado().formasPagamento[forma.toInt() + 1].total += v;
    if (naoFiscal) {
        m_nfPago += v;
        // Several payments may add up; the one that reaches the total closes the non-fiscal
        // receipt.
        if (m_nfPago >= m_nfTotal)
            m_nfAberto = false;
        return {};
    }
    m_cupom.pago += v;
    if (m_cupom.total() <= m_cupom.pago) {
        // Paid in full: the printer closes the receipt itself.
        m_ultimo = m_cupom;
        m_ultimoCancelavel = true;
        m_cupom = Cupom{};
    }
    return {};
}

QByteArray EmuladorDataRegis::cancelar()
{
    if (m_cupom.aberto) {
        // An open receipt is cancelled under its own COO; cancelling one already closed, further
        // down, takes a new number.
        lancar(m_cupom, -1);
        m_cupom = Cupom{};
        m_ultimoCancelavel = false;
        return {};
    }
    if (!m_ultimoCancelavel) {
        m_condicao = 'N';
        return {};
    }
    lancar(m_ultimo, -1);
    estado().COO += 1;
    // Stops a second "F" from taking the same receipt back twice.
    m_ultimoCancelavel = false;
    return {};
}

// "j"/"J" open a report or linked receipt, or carry its next line; "k"/"K" close it.
QByteArray EmuladorDataRegis::documento(const QByteArray& c)
{
    const char tipo = c.at(0);
    if (tipo == 'k' || tipo == 'K') {
        // Either letter closes either kind of document. With none open the refusal is 'N', and 'I'
        // is the one recusarK() asks for.
        if (!m_documento || (tipo == 'k' && m_recusarK)) {
            m_condicao = m_documento ? 'I' : 'N';
            return {};
        }
        m_documento = 0;
        return {};
    }
    const int prefixo = antiga() ? 1 : 3;
    // Outside the antiga() families the letter is followed by "00". The opening "J" is exempt
    // because it has the payment index in that place.
    if (!antiga() && !c.startsWith(QByteArray(1, tipo) + "00") && (m_documento || tipo == 'j')) {
        m_condicao = 'i';
        return {};
    }
    if (m_documento) {
        // The feed and the cut between a linked receipt's copies come as report lines ("j"): they
        // are printed in the receipt. A linked receipt's line is no report's.
        if (m_documento != tipo && !(tipo == 'j' && m_documento == 'J')) {
            m_condicao = 'N';
            return {};
        }
        m_linhasDocumento << c.mid(prefixo);
        return {};
    }
    if (m_cupom.aberto || m_nfAberto) {
        m_condicao = 'N';
        return {};
    }
    // The opening: blanks after the prefix, a linked receipt's index of two digits with them.
    const int indice = tipo == 'J' ? 2 : 0;
    // An opening has nothing but blanks after its prefix. For "J" their number is fixed, 38 or 40
    // by family.
    const QByteArray brancos = c.mid(tipo == 'J' ? 1 + indice : prefixo);
    if (brancos.isEmpty() || brancos.count(' ') != brancos.size() ||
        (tipo == 'J' && (!SoDigitos(c.mid(1, 2)) || brancos.size() != (antiga() ? 38 : 40)))) {
        m_condicao = 'i';
        return {};
    }
    if (tipo == 'J' && antiga() && !estado().formasPagamento.contains(c.mid(1, 2).toInt() + 1)) {
        m_condicao = 'n';
        return {};
    }
    // Holds the letter that opened the document, and 0 means none, so later lines can be checked
    // against it.
    m_documento = tipo;
    m_linhasDocumento.clear();
    estado().COO += 1;
    return {};
}

QByteArray EmuladorDataRegis::itemNaoFiscal(const QByteArray& c)
{
    if (m_cupom.aberto || m_documento || (m_nfAberto && !m_nfPago.ehZero())) {
        m_condicao = 'N';
        return {};
    }
    const QByteArray cauda = c.right(23);
    // The code counts the programmed vouchers in key order, not the keys themselves: 90 is the
    // first one even if its key is not 1. With an empty table, any code is refused.
    const QList<int> posicoes = estado().naoFiscais.keys();
    const int n = cauda.left(2).toInt() - 90;
    if (n >= posicoes.size() || !SoDigitos(cauda.mid(8, 9))) {
        m_condicao = 'n';
        return {};
    }
    // The first item opens the receipt and takes a COO and a GNF. More items may follow until a
    // payment is made, and m_nfTotal gathers what pagar() has to reach.
    if (!m_nfAberto) {
        m_nfAberto = true;
        m_nfTotal = m_nfPago = Decimal();
        estado().COO += 1;
        estado().GNF += 1;
    }
    const Decimal v = Decimal::deMantissa(cauda.mid(8, 9).toLongLong(), 2);
    m_nfTotal += v;
    auto& nf = estado().naoFiscais[posicoes[n]];
    nf.total += v;
    nf.contador += 1;
    return {};
}

// "IN" and "IS" by dates (ddmmyy twice), "iN" by reductions (four digits twice).
QByteArray EmuladorDataRegis::leituraMF(const QByteArray& c, bool& dados)
{
    const bool reducoes = c.startsWith("iN");
    // Only the reading by reductions exists in the antiga() families.
    if (!reducoes && antiga()) {
        m_condicao = 'I';
        return {};
    }
    if (c.size() != (reducoes ? 10 : 14) || !SoDigitos(c.mid(2))) {
        m_condicao = 'i';
        return {};
    }
    // Recorded once the format is accepted, whether the reading is printed or sent back.
    m_leiturasMF << c;
    if (!c.startsWith("IS"))
        return {};
    // "IS" sends the reading back as data; the two printing forms return empty and are just
    // acknowledged.
    dados = true;
    return "LEITURA DA MEMORIA FISCAL\n" "DE " + c.mid(2, 6) + " A " + c.mid(8, 6) + "\n" "CRZ " + drNum(estado().CRZ, 4) + "\n";
}

// The day closed: its totals and the payment and voucher totals zero, CRZ and COO up, the grand
// total as it stands (each item went into it when sold).
QByteArray EmuladorDataRegis::reducao()
{
    EstadoFiscalEmulado& e = estado();
    e.totais.clear();
    for (auto& f : e.formasPagamento)
        f.total = Decimal();
    for (auto& nf : e.naoFiscais)
        nf.total = Decimal();
    e.reducaoZ(e.agora().date());
    // Whatever was open is dropped without being posted. The last receipt can no longer be
    // cancelled either, since its figures would be taken from totals already cleared.
    m_cupom = Cupom{};
    m_ultimoCancelavel = false;
    m_nfAberto = false;
    m_documento = 0;
    return {};
}

// A receipt's figures taken back from the day (sinal -1), into the cancellations.
void EmuladorDataRegis::lancar(const Cupom& c, int sinal)
{
    for (const Item& i : c.itens) {
        // cancelarItem() has already taken this item back; doing it again would count it twice.
        if (i.cancelado)
            continue;
        estado().totais[QString::fromLatin1(i.aliquota)] += sinal < 0 ? -i.total : i.total;
        if (sinal < 0)
            estado().cancelamentos += i.total;
    }
}

// --- the state file -----------------------------------------------------------------------------

void EmuladorDataRegis::carregar()
{
    std::lock_guard trava(m_mutex);
    const QMap<QString, QString>& o = estado().outros;
    // The number is kept within 0 to 4 so that a bad entry cannot yield a family outside the
    // enumeration.
    if (o.contains(drChave("Familia")))
        m_familia = Familia(qBound(0, o.value(drChave("Familia")).toInt(), 4));
    if (o.contains(drChave("NumECF"))) {
        m_numECF = o.value(drChave("NumECF")).toLatin1();
        m_serie = o.value(drChave("Serie")).toLatin1();
    } else if (antiga()) {
        m_serie = "DR1234";
    }
    // The presence of this key, not its contents, tells a saved printer from a new one, so a rate
    // table saved empty stays empty.
    if (o.contains(drChave("Taxas"))) {
        for (const QString& t : o.value(drChave("Taxas")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_taxas << Taxa{t.at(0).toLatin1(), Decimal::deTexto(t.mid(1))};
        m_unidades.clear();
        for (const QString& u : o.value(drChave("Unidades")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_unidades << u.toLatin1().leftJustified(2, ' ', true);
    } else {
        // A new printer comes with a few entries in its tables.
        m_taxas = {{'T', Decimal(18)}, {'T', Decimal(12)}, {'S', Decimal(5)},
                   {'F', Decimal()},   {'I', Decimal()},   {'N', Decimal()}};
        m_unidades = {"UN", "KG"};
        // Methods already in the state are kept. The default keys 1 and 2 answer to the payment
        // codes "00" and "01".
        if (estado().formasPagamento.isEmpty())
            estado().formasPagamento = {{1, {QStringLiteral("Dinheiro"), Decimal(), false}},
                                        {2, {QStringLiteral("Cartao"), Decimal(), true}}};
    }
    const auto lerCupom = [&o](const char* nome) {
        Cupom c;
        const QString base = drChave(nome);
        c.aberto = o.value(base + QStringLiteral(".Aberto")) == QLatin1String("1");
        c.ajuste = Decimal::deTexto(o.value(base + QStringLiteral(".Ajuste"), QStringLiteral("0")));
        c.pago = Decimal::deTexto(o.value(base + QStringLiteral(".Pago"), QStringLiteral("0")));
        // Items are numbered from 0 without gaps, and the first number missing ends the list.
        for (int n = 0; o.contains(base + QStringLiteral(".Item%1").arg(n)); ++n) {
            // cancelled;rate;total;record (the record last: it may hold any character but a break)
            const QString v = o.value(base + QStringLiteral(".Item%1").arg(n));
            const QStringList p = v.split(QLatin1Char(';'));
            if (p.size() < 4)
                continue;
            // section() takes everything from the fourth field on, so a semicolon inside the
            // record survives where the split pieces would cut it.
            c.itens << Item{v.section(QLatin1Char(';'), 3).toLatin1(), p[1].toLatin1(), Decimal::deTexto(p[2]),
                            p[0] == QLatin1String("1")};
        }
        return c;
    };
    m_cupom = lerCupom("Cupom");
    m_ultimo = lerCupom("Ultimo");
    m_ultimoCancelavel = o.value(drChave("UltimoCancelavel")) == QLatin1String("1");
    m_verao = o.value(drChave("HorarioVerao")) == QLatin1String("1");
    m_operador = o.value(drChave("Operador"), QStringLiteral("0")).toLatin1();
    // Puts the defaults just chosen into the map, so a new printer has its entries from the start.
    gravar();
}

void EmuladorDataRegis::gravar()
{
    std::lock_guard trava(m_mutex);
    QMap<QString, QString>& o = estado().outros;
    o.insert(drChave("Familia"), QString::number(int(m_familia)));
    o.insert(drChave("NumECF"), QString::fromLatin1(m_numECF));
    o.insert(drChave("Serie"), QString::fromLatin1(m_serie));
    QStringList taxas, unidades;
    for (const Taxa& t : m_taxas)
        taxas << QLatin1Char(t.letra) + t.valor.paraTexto();
    for (const QByteArray& u : m_unidades)
        unidades << QString::fromLatin1(u);
    o.insert(drChave("Taxas"), taxas.join(QLatin1Char(',')));
    o.insert(drChave("Unidades"), unidades.join(QLatin1Char(',')));
    o.insert(drChave("UltimoCancelavel"), m_ultimoCancelavel ? QStringLiteral("1") : QStringLiteral("0"));
    o.insert(drChave("HorarioVerao"), m_verao ? QStringLiteral("1") : QStringLiteral("0"));
    o.insert(drChave("Operador"), QString::fromLatin1(m_operador));
    const auto gravarCupom = [&o](const char* nome, const Cupom& c) {
        const QString base = drChave(nome);
        // The old items go first: when a receipt of five items gives way to one of two, numbers 2
        // to 4 would remain and lerCupom() would read them as part of it.
        for (auto it = o.begin(); it != o.end();)
            it = it.key().startsWith(base + QStringLiteral(".Item")) ? o.erase(it) : std::next(it);
        o.insert(base + QStringLiteral(".Aberto"), c.aberto ? QStringLiteral("1") : QStringLiteral("0"));
        o.insert(base + QStringLiteral(".Ajuste"), c.ajuste.paraTexto());
        o.insert(base + QStringLiteral(".Pago"), c.pago.paraTexto());
        for (int n = 0; n < c.itens.size(); ++n) {
            const Item& i = c.itens[n];
            // The three texts are filled in by a single arg() call, so a "%1" or similar inside
            // the record is not taken for a placeholder.
            o.insert(base + QStringLiteral(".Item%1").arg(n),
                     QStringLiteral("%1;%2;%3;%4")
                         .arg(i.cancelado ? 1 : 0)
                         .arg(QString::fromLatin1(i.aliquota), i.total.paraTexto(), QString::fromLatin1(i.registro)));
        }
    };
    gravarCupom("Cupom", m_cupom);
    gravarCupom("Ultimo", m_ultimo);
}

}  // namespace ecfteste
