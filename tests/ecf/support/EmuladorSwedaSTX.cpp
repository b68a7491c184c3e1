/*
 * Plays the fiscal printer's end of a framed, checksummed serial dialogue so that tests can drive
 * a printer driver and inject line faults. Received bytes are cut into frames, checked and
 * acknowledged, and the command then runs against the emulated fiscal state. Its result becomes a
 * queue of reply blocks that leave one at a time, the next only after the driver acknowledges the
 * one before. Faults armed by the setters wait in shared state until a frame or command uses them
 * up. The setters, the readers and the receiving path all take the same mutex, and some take it
 * while already holding it, so it has to be recursive.
 */
#include "EmuladorSwedaSTX.h"

#include <QDate>

namespace ecfteste {

// The emulator's own frame pieces, apart from every other emulator's.
namespace stxemu {

constexpr char STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15, ESC = 0x1B;

// Adds all bytes modulo 256. Callers pass the frame from STX through ETX: sequence 43 with the
// text "34" gives 2 + 43 + 51 + 52 + 3 = 151, so the last byte is 0x97.
char soma(const QByteArray& b)
{
    quint32 s = 0;
    for (const char c : b)
        s += quint8(c);
    return char(s & 0xFF);
}

// Pads with zeros on the left but does not cut: a number wider than largura goes out whole and
// shifts the fields after it.
QByteArray digitos(qint64 n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

// Sends an amount as whole cents without a decimal point: 12.50 becomes "0000000001250" in the
// usual 13 digits, and a rate of 18.00 with largura 4 becomes "1800".
QByteArray centavos(const plat::Decimal& v, int largura = 13)
{
    return digitos((v * plat::Decimal(100)).arredondado(0).parteInteira(), largura);
}

QByteArray codigo4(int c)
{
    return digitos(c, 4);
}

// Runs of four or more of one character as the character, ESC and the run's length + 30.
QByteArray compactar(const QByteArray& d)
{
    // Seven zeros become "0", ESC and the byte 37. Shorter runs are copied as they are, because
    // the coded form takes three bytes itself. A run stops at 225 so that 225 + 30 = 255 still
    // fits in one byte; 230 equal characters become a run of 225 and a run of 5.
    QByteArray r;
    for (qsizetype i = 0; i < d.size();) {
        qsizetype n = 1;
        while (i + n < d.size() && d.at(i + n) == d.at(i) && n < 225)
            ++n;
        if (n >= 4) {
            r += d.at(i);
            r += ESC;
            r += char(n + 30);
        } else {
            r += d.mid(i, n);
        }
        i += n;
    }
    return r;
}

plat::Decimal valorBrasil(const QByteArray& t, bool* ok)
{
    return plat::Decimal::deTextoBrasil(QString::fromLatin1(t), ok);
}

}  // namespace stxemu

EmuladorSwedaSTX::EmuladorSwedaSTX(int numeroCOM, const QString& arquivoEstado) : EmuladorECF(numeroCOM, arquivoEstado)
{
    // Each table is filled only when it is empty, so tables already in the state are kept. Entry 3
    // is the only ISS rate here, which makes it number 1 of its own kind wherever rates are
    // numbered.
    EstadoFiscalEmulado& e = estado();
    // A printer fresh from the factory has these tables.
    if (e.aliquotas.isEmpty()) {
        e.aliquotas[1] = {plat::Decimal::deMantissa(1800, 2), false};
        e.aliquotas[2] = {plat::Decimal::deMantissa(1200, 2), false};
        e.aliquotas[3] = {plat::Decimal::deMantissa(500, 2), true};
    }
    if (e.formasPagamento.isEmpty()) {
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), {}, false};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), {}, true};
    }
    if (e.relatorios.isEmpty())
        e.relatorios[1] = {QStringLiteral("Geral"), 0};
    if (e.naoFiscais.isEmpty()) {
        e.naoFiscais[1] = {QStringLiteral("SANGRIA"), {}, 0};
        e.naoFiscais[2] = {QStringLiteral("SUPRIMENTO"), {}, 0};
    }
    // Comes last, so that the tables are filled before the line can bring a command that reads
    // them.
    iniciar();
}

EmuladorSwedaSTX::~EmuladorSwedaSTX()
{
    // Has to happen in this destructor: by the time the base destructor runs, this class's members
    // are gone and aoReceber no longer reaches this override.
    parar();
}

void EmuladorSwedaSTX::protocolo(char letra)
{
    std::lock_guard trava(m_mutex);
    m_protocolo = letra;
}

// Data given here wins over whatever registro would work out. A name of the form "65|9999"
// replaces the whole answer of registroZ for that argument in the same way.
void EmuladorSwedaSTX::registrador(const QByteArray& nome, const QByteArray& dados)
{
    std::lock_guard trava(m_mutex);
    m_registros[nome] = dados;
}

// The price decimals leave in register H2 as two letters, the first "S" from 2 upwards and the
// second "S" for an odd number: 2 gives "SN" and 3 gives "SS". The quantity decimals are the first
// character of U2.
void EmuladorSwedaSTX::decimais(int qtd, int preco)
{
    std::lock_guard trava(m_mutex);
    m_casasQtd = qtd;
    m_casasPreco = preco;
}

// Counts frames, not commands: each resend of an unanswered command uses up one more. aoReceber
// holds the mutex for a whole arrival, so a call from another thread takes effect between arrivals
// and not halfway through one.
void EmuladorSwedaSTX::semAck(int quadros)
{
    std::lock_guard trava(m_mutex);
    m_f.semAck = quadros;
}

void EmuladorSwedaSTX::nak(int quadros)
{
    std::lock_guard trava(m_mutex);
    m_f.nak = quadros;
}

void EmuladorSwedaSTX::outroAck(char byte, int quadros)
{
    std::lock_guard trava(m_mutex);
    m_f.outro = quadros;
    m_f.byteOutro = byte;
}

void EmuladorSwedaSTX::somaErrada(int blocos)
{
    std::lock_guard trava(m_mutex);
    m_f.somaErrada = blocos;
}

void EmuladorSwedaSTX::outraSequencia()
{
    std::lock_guard trava(m_mutex);
    m_f.outraSequencia = true;
}

void EmuladorSwedaSTX::progresso(const std::vector<int>& codigos)
{
    std::lock_guard trava(m_mutex);
    m_f.progresso = codigos;
}

void EmuladorSwedaSTX::notificacaoFinal(int codigo)
{
    std::lock_guard trava(m_mutex);
    m_f.notificacao = codigo;
}

void EmuladorSwedaSTX::erro(const QByteArray& codigo)
{
    std::lock_guard trava(m_mutex);
    m_f.erro = codigo;
}

void EmuladorSwedaSTX::codigoFinal(const QByteArray& codigo)
{
    std::lock_guard trava(m_mutex);
    m_f.codigoFinal = codigo;
}

void EmuladorSwedaSTX::tarefa(const QByteArray& t)
{
    std::lock_guard trava(m_mutex);
    m_f.tarefa = t;
}

void EmuladorSwedaSTX::statusDados(const QByteArray& dados)
{
    std::lock_guard trava(m_mutex);
    m_statusDados = dados;
}

// Arms a one-shot action for the first frame whose text starts with prefixo. One frame fires at
// most one trigger, the earliest registered that matches; the others stay for later frames.
void EmuladorSwedaSTX::quandoChegar(const QByteArray& prefixo, std::function<void()> armar)
{
    std::lock_guard trava(m_mutex);
    m_gatilhos.emplace_back(prefixo, std::move(armar));
}

void EmuladorSwedaSTX::gavetaAberta(bool sim)
{
    std::lock_guard trava(m_mutex);
    m_gaveta = sim;
}

void EmuladorSwedaSTX::ccds(int n)
{
    std::lock_guard trava(m_mutex);
    m_ccd = n;
}

std::vector<QByteArray> EmuladorSwedaSTX::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

std::vector<int> EmuladorSwedaSTX::sequencias() const
{
    std::lock_guard trava(m_mutex);
    return m_sequencias;
}

std::vector<QByteArray> EmuladorSwedaSTX::executados() const
{
    std::lock_guard trava(m_mutex);
    return m_executados;
}

int EmuladorSwedaSTX::naksRecebidos() const
{
    std::lock_guard trava(m_mutex);
    return m_naks;
}

// Clears the records only. Armed faults, triggers and the memory of the last command stay, so a
// repeat of that command is still recognised afterwards.
void EmuladorSwedaSTX::limparComandos()
{
    std::lock_guard trava(m_mutex);
    m_comandos.clear();
    m_sequencias.clear();
    m_executados.clear();
    m_naks = 0;
}

plat::Decimal EmuladorSwedaSTX::totalCupom() const
{
    // comando() and registro() get here with the mutex already held by aoReceber, so this lock is
    // taken a second time on the same thread. With a plain mutex the emulator would hang on the
    // first payment.
    std::lock_guard trava(m_mutex);
    plat::Decimal s;
    for (const Item& i : m_itens)
        if (!i.cancelado)
            s += i.total;
    // The adjustment is signed, negative for a discount, and applies to the receipt as a whole;
    // cancelled items have already been left out above.
    return s + m_ajusteSubtotal;
}

// --- the line --------------------------------------------------------------------------------------------

void EmuladorSwedaSTX::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    // Bytes that arrive while off line are dropped, not kept for later.
    if (foraDeLinha())
        return;
    m_pendente += bytes;
    while (!m_pendente.isEmpty()) {
        const char c = m_pendente.at(0);
        // ACK and NAK count only while a block waits for its answer; at other times they fall
        // through and are skipped as noise. m_aguardaAck is set only with a block at the front of
        // the queue, which is what makes pop_front safe to call here.
        if ((c == stxemu::ACK || c == stxemu::NAK) && m_aguardaAck) {
            m_pendente.remove(0, 1);
            m_aguardaAck = false;
            if (c == stxemu::ACK)
                m_fila.pop_front();
            else
                ++m_naks;
            // After an ACK this sends the next block, if there is one. After a NAK the front block
            // is still in the queue, so the same one goes out again.
            enviarBloco();
            continue;
        }
        if (c != stxemu::STX) {
            m_pendente.remove(0, 1);
            continue;
        }
        // The checksum is the byte after ETX and may have any value, so it is taken by position.
        // If ETX or that byte has not arrived yet, the partial frame stays in m_pendente until the
        // next bytes come.
        const qsizetype etx = m_pendente.indexOf(stxemu::ETX, 1);
        if (etx < 0 || etx == m_pendente.size() - 1)
            break;
        const QByteArray f = m_pendente.left(etx + 2);
        m_pendente.remove(0, etx + 2);
        quadro(f);
    }
}

void EmuladorSwedaSTX::quadro(const QByteArray& f)
{
    // The shortest frame is STX, sequence, ETX and sum, four bytes with an empty text. A bad frame
    // is answered NAK and leaves no trace in the command records.
    if (f.size() < 4 || f.back() != stxemu::soma(f.chopped(1))) {
        enviar(QByteArray(1, stxemu::NAK));
        return;
    }
    const quint8 seq = quint8(f.at(1));
    const QByteArray texto = f.mid(2, f.size() - 4);
    // Recorded before the faults below, so comandos() also lists frames that were ignored or
    // refused, and each resend of them. executados() holds only the commands that really ran.
    m_comandos.push_back(texto);
    m_sequencias.push_back(seq);
    for (auto it = m_gatilhos.begin(); it != m_gatilhos.end(); ++it) {
        if (texto.startsWith(it->first)) {
            // The action is moved out and its entry erased before the call, because the action may
            // itself register a trigger and so change m_gatilhos. It runs ahead of the fault
            // checks, so a fault it arms can already hit this very frame.
            const auto armar = std::move(it->second);
            m_gatilhos.erase(it);
            armar();
            break;
        }
    }
    // These three faults are used up in this order, one per frame, and the command does not run. A
    // resend after them is therefore executed as new, not answered as a repeat.
    if (m_f.semAck > 0) {
        --m_f.semAck;
        return;
    }
    if (m_f.nak > 0) {
        --m_f.nak;
        enviar(QByteArray(1, stxemu::NAK));
        return;
    }
    if (m_f.outro > 0) {
        --m_f.outro;
        enviar(QByteArray(1, m_f.byteOutro));
        return;
    }
    // The print wait's status polls are not commands a test scripts.
    const auto roteiro = texto == "34" ? std::nullopt : roteiroPara(texto);
    enviar(QByteArray(1, stxemu::ACK));
    // A scripted reply takes the place of the command: after the ACK comes the given answer, or
    // silence if there is none. Blocks still queued from an earlier command are dropped, and the
    // memory used to recognise repeats is left as it was.
    if (roteiro && roteiro->substitui()) {
        m_fila.clear();
        m_aguardaAck = false;
        if (roteiro->resposta)
            responder(*roteiro->resposta);
        return;
    }
    executar(seq, texto, roteiro ? roteiro->lixo : QByteArray());
}

void EmuladorSwedaSTX::enviarBloco()
{
    if (m_fila.empty())
        return;
    // Works on a copy, so a checksum spoiled below does not reach the queue: once the armed count
    // is used up, the resend after a NAK carries the right sum.
    QByteArray b = m_fila.front();
    if (m_f.somaErrada > 0) {
        --m_f.somaErrada;
        b[b.size() - 1] = char(b.back() ^ 0x55);
    }
    m_aguardaAck = true;
    responder(b);
}

QByteArray EmuladorSwedaSTX::bloco(quint8 seq, const QByteArray& tarefa, char tipo, const QByteArray& codigo,
                                   const QByteArray& dados, bool compacto) const
{
    // Layout: STX, sequence, two characters of task, one of type, four of code, the data, ETX and
    // the sum. Task and code are cut or padded to their widths, so the data starts at the same
    // offset in each block built here.
    QByteArray b;
    b += stxemu::STX;
    b += char(seq);
    b += tarefa.left(2).leftJustified(2, ' ');
    b += tipo;
    b += codigo.left(4).leftJustified(4, ' ');
    b += compacto ? stxemu::compactar(dados) : dados;
    b += stxemu::ETX;
    b += stxemu::soma(b);
    return b;
}

void EmuladorSwedaSTX::executar(quint8 seq, const QByteArray& texto, const QByteArray& lixo)
{
    m_fila.clear();
    m_aguardaAck = false;
    // The same sequence and text as the last command mean the driver is repeating itself, perhaps
    // because it missed the reply. The stored blocks are sent again and nothing runs, so a resent
    // sale does not sell the item twice.
    if (int(seq) == m_ultimaSeq && texto == m_ultimoTexto) {
        m_fila = m_ultimaResposta;
        enviarBloco();
        return;
    }
    // Only the bare "34" is a status poll. Polls leave the armed faults alone, so these wait for
    // the next real command; a register reading such as "34|A4" does use them up.
    const bool status = texto == "34";
    QByteArray tarefa = texto.left(2);
    if (!status && !m_f.tarefa.isEmpty())
        tarefa = std::exchange(m_f.tarefa, QByteArray());
    Final fim;
    std::vector<int> progresso;
    bool outra = false;
    if (!status) {
        progresso.swap(m_f.progresso);
        outra = std::exchange(m_f.outraSequencia, false);
        // An armed error comes before an armed notification, and either one answers in place of
        // the command, which does not run and changes no state.
        if (!m_f.erro.isEmpty()) {
            fim.tipo = '-';
            fim.codigo = std::exchange(m_f.erro, QByteArray());
        } else if (m_f.notificacao >= 0) {
            fim.tipo = '!';
            fim.codigo = stxemu::codigo4(std::exchange(m_f.notificacao, -1));
        } else {
            fim = comando(texto);
            m_executados.push_back(texto);
            // Replaces only the code of a command that did run, so its effects on the state stand.
            // It stays armed if an error or notification answered instead.
            if (!m_f.codigoFinal.isEmpty())
                fim.codigo = std::exchange(m_f.codigoFinal, QByteArray());
        }
    } else {
        fim.dados = status ? this->status() : QByteArray();
    }
    // A complete answer under a wrong sequence goes ahead of the real one, to see whether the
    // driver skips it. The sequence after 254 is 43, so 254 is followed by 43 and 100 by 101.
    if (outra)
        m_fila.push_back(bloco(quint8(seq == 254 ? 43 : seq + 1), tarefa, fim.tipo, fim.codigo, fim.dados, fim.compactar));
    for (const int c : progresso)
        m_fila.push_back(bloco(seq, tarefa, '!', stxemu::codigo4(c), QByteArray(), false));
    // Reading blocks have ">0" after the task instead of a type and a four-character code, so
    // bloco() cannot build them.
    for (const QByteArray& t : fim.leitura) {
        QByteArray b;
        b += stxemu::STX;
        b += char(seq);
        b += tarefa.left(2).leftJustified(2, ' ');
        b += ">0";
        b += stxemu::compactar(t);
        b += stxemu::ETX;
        b += stxemu::soma(b);
        m_fila.push_back(b);
    }
    m_fila.push_back(bloco(seq, tarefa, fim.tipo, fim.codigo, fim.dados, fim.compactar));
    // Data that follows the final answer travels in a notification block of its own, coded 0110;
    // the driver sees it only after acknowledging the final block.
    if (!fim.depois.isEmpty())
        m_fila.push_back(bloco(seq, tarefa, '!', "0110", fim.depois, false));
    m_ultimaSeq = seq;
    m_ultimoTexto = texto;
    // Copied while the queue is still whole, since each ACK removes a block from m_fila. Noise is
    // not part of the copy, so a repeated command is answered without it.
    m_ultimaResposta = m_fila;
    if (!lixo.isEmpty())
        lixoAntes(lixo);
    enviarBloco();
}

void EmuladorSwedaSTX::gravar()
{
    gravarEstado();
}

// --- status and registers ------------------------------------------------------------------------

QByteArray EmuladorSwedaSTX::status()
{
    const EstadoFiscalEmulado& e = estado();
    // "C" is a day whose Z is pending, "B" a day already closed by its Z, and "A" any other. The
    // pending Z is tested first and so wins.
    char principal = 'A';
    if (e.zPendente(e.agora().date()))
        principal = 'C';
    else if (e.diaUltimaZ.isValid() && e.diaUltimaZ == e.agora().date())
        principal = 'B';
    char sub = 'A';
    quint8 f2 = 0;
    // Selling and payment share the sub-state "C" and differ in the second flag byte: 0x10 while
    // items are sold, 0x30 once payment has begun.
    if (e.estado == estVenda) {
        sub = 'C';
        f2 = 0x10;
    } else if (e.estado == estPagamento) {
        sub = 'C';
        f2 = 0x30;
    } else if (e.estado == estNaoFiscal) {
        sub = 'D';
    } else if (e.estado == estRelatorio) {
        sub = 'G';
    }
    // Still printing: a sub-state that is none of the resting ones.
    if (ocupado())
        sub = 'H';
    // Scripted bytes replace the whole answer, but only after ocupado() has been asked, so that
    // call is made on every poll either way.
    if (!m_statusDados.isEmpty())
        return m_statusDados;
    // Paper and drawer are separate bits that add up: no paper with the drawer open gives 0x40 +
    // 0x04 = 0x44.
    quint8 f1 = 0;
    if (papel() == Papel::Acabou)
        f1 |= 0x40;
    if (papel() == Papel::Pouco)
        f1 |= 0x20;
    if (m_gaveta)
        f1 |= 0x04;
    QByteArray d;
    d += principal;
    d += sub;
    d += char(f1);
    d += char(f2);
    d += QByteArray(3, '\0');
    return d;
}

EmuladorSwedaSTX::Final EmuladorSwedaSTX::registro(const QByteArray& nome)
{
    Final r;
    r.compactar = true;
    // Looked up before the built-in registers, so a test can replace any of them or add a name
    // that would otherwise be refused.
    if (m_registros.contains(nome)) {
        r.dados = m_registros.value(nome);
        return r;
    }
    const EstadoFiscalEmulado& e = estado();
    // Lists the rates of one kind in table order, four digits each and without a separator. The
    // factory tables give "18001200" for D4 and "0500" for E4.
    const auto taxas = [&](bool iss) {
        QByteArray d;
        for (const auto& a : e.aliquotas)
            if (a.iss == iss)
                d += stxemu::centavos(a.valor, 4);
        return d;
    };
    // k numbers the rates within their own kind, so table entry 3 of the factory set is "S01", not
    // "S03". The sale command builds its keys by the same count; if one changes, the other has to
    // follow, or the totals read zero.
    const auto totaisTaxas = [&](bool iss) {
        QByteArray d;
        int k = 0;
        for (const auto& a : e.aliquotas)
            if (a.iss == iss)
                d += stxemu::centavos(e.totais.value(QString(iss ? QLatin1Char('S') : QLatin1Char('T')) +
                                                 QString::number(++k).rightJustified(2, QLatin1Char('0'))));
        return d;
    };
    // Three 13-digit fields of zeros come first, then nine totals. The letter s goes between the
    // two characters of each name: empty it gives "F1", with "S" it gives "FS1".
    const auto naoTributados = [&](const QString& s) {
        QByteArray d(39, '0');
        for (const char* n : {"F1", "F2", "F3", "N1", "N2", "N3", "I1", "I2", "I3"}) {
            const QString chave = QString(QLatin1Char(n[0])) + s + QLatin1Char(n[1]);
            d += stxemu::centavos(e.totais.value(chave));
        }
        return d;
    };
    if (nome == "I1") {
        // The maker, the sub-model at 22-42, the serial number at 51-72, the firmware at 73-81, the
        // protocol letter at 82.
        r.dados = QByteArray("SWEDA").leftJustified(21, ' ') + QByteArray("IF ST200").leftJustified(29, ' ') +
                  QByteArray("SW031300000000012345").leftJustified(22, ' ') + "01.00.05 " + m_protocolo + "    ";
    } else if (nome == "H2") {
        // Shop 1-5, ECF 6-9, the price-decimal flags at 10 and 11, the ISSQN discount at 13.
        r.dados = QByteArray("00001") + "0001" + (m_casasPreco >= 2 ? 'S' : 'N') + (m_casasPreco % 2 == 1 ? 'S' : 'N') +
                  " N";
    } else if (nome == "U2") {
        r.dados = QByteArray::number(m_casasQtd) + "0000";
    } else if (nome == "R2") {
        r.dados = QByteArray(35, '0') + "A12" + QByteArray(6, '0') + "0672";
    } else if (nome == "L8") {
        r.dados = "00" + stxemu::digitos(m_ccd, 2);
    } else if (nome == "A4") {
        // CRO, CRZ, GNF, GRG, CCF, CFD, COO, CDC, NCN, GNFC, CFC.
        const auto d = [](int n, int largura) { return stxemu::digitos(n, largura); };
        // The fields have fixed widths and no separators. Counters that the state does not keep
        // are sent as zeros, so that the ones after them stay in place.
        r.dados = d(e.CRO, 4) + d(e.CRZ, 4) + d(e.GNF, 6) + d(0, 6) + d(e.CCF, 6) + d(0, 6) + d(e.COO, 6) + d(0, 4) +
                  d(0, 4) + d(0, 4) + d(0, 4);
    } else if (nome == "L1") {
        // The receipt's subtotal at 26-38.
        r.dados = QByteArray(25, '0') + stxemu::centavos(totalCupom()) + QByteArray(13, '0') + stxemu::centavos(m_pago);
    } else if (nome == "I8") {
        r.dados = e.agora().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toLatin1() + ' ';
    } else if (nome == "A1") {
        // The grand total at 1-18, the day's gross sales at 33-46.
        r.dados = stxemu::centavos(e.grandeTotal, 18) + QByteArray(14, '0') + stxemu::centavos(e.vendaBruta, 14);
    } else if (nome == "A2") {
        // The last Z at 1-19 (at midnight of its day), the movement day at 22-31.
        const QDate z = e.diaUltimaZ.isValid() ? e.diaUltimaZ : QDate(2000, 1, 1);
        // After a Z there is no movement day until the next sale opens one; today's date stands in
        // meanwhile.
        const QDate m = e.diaMovimento.isValid() ? e.diaMovimento : e.agora().date();
        r.dados = z.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + " 00:00:00  " +
                  m.toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
    } else if (nome == "B1" || nome == "C1") {
        r.dados = QByteArray(nome == "B1" ? 14 : 39, '0');
    } else if (nome == "L2") {
        // Counts cancelled items too, since they stay in the list and keep their numbers.
        r.dados = stxemu::digitos(qint64(m_itens.size()), 4);
    } else if (nome == "I32") {
        r.dados = "01" + QByteArray("SW0313MFD0000012345").leftJustified(21, ' ');
    } else if (nome == "G64") {
        r.dados = "  " + QByteArray("11222333000181").leftJustified(18, ' ') + QByteArray("123456789").leftJustified(21, ' ') +
                  QByteArray("98765").leftJustified(21, ' ');
    } else if (nome == "H4") {
        r.dados = "LOJA EMULADA LTDA";
    } else if (nome == "J1") {
        r.dados = "010000001" "01/02/2010 10:00:00";
    } else if (nome == "N2") {
        r.dados = "KESTRUNOVA PDV";
    } else if (nome == "D4") {
        r.dados = taxas(false);
    } else if (nome == "E4") {
        r.dados = taxas(true);
    } else if (nome == "D2") {
        r.dados = totaisTaxas(false);
    } else if (nome == "E2") {
        r.dados = totaisTaxas(true);
    } else if (nome == "H8") {
        r.dados = "111000";
    } else if (nome == "D1") {
        r.dados = naoTributados(QString());
    } else if (nome == "E1") {
        r.dados = naoTributados(QStringLiteral("S"));
    } else if (nome == "B4" || nome == "B2" || nome == "B8") {
        // B4, B2 and B8 describe the same payment methods in the same order, 21 characters of
        // name, one flag or 13 digits each. No index is sent, so the reader can match them only by
        // position; long names are cut to keep the width.
        for (const auto& f : e.formasPagamento) {
            if (nome == "B4")
                r.dados += f.descricao.toLatin1().leftJustified(21, ' ', true);
            else if (nome == "B2")
                r.dados += f.vinculado ? '2' : '0';
            else
                r.dados += stxemu::centavos(f.total);
        }
    } else if (nome == "F1" || nome == "F2") {
        for (const auto& g : e.relatorios)
            r.dados += nome == "F1" ? g.descricao.toLatin1().leftJustified(26, ' ', true) : stxemu::digitos(g.contador, 4);
    } else if (nome == "C4" || nome == "C2" || nome == "C8") {
        // The three voucher registers run in parallel in the same way: 20 characters of name with
        // a leading blank, 13 digits of total, or 4 digits of counter per voucher.
        for (const auto& n : e.naoFiscais) {
            if (nome == "C4")
                r.dados += ' ' + n.descricao.toLatin1().leftJustified(19, ' ', true);
            else if (nome == "C2")
                r.dados += stxemu::centavos(n.total);
            else
                r.dados += stxemu::digitos(n.contador, 4);
        }
    } else {
        r.tipo = '-';
        r.codigo = "0023";
        r.compactar = false;
    }
    return r;
}

// --- the Z record -------------------------------------------------------------------------------

EmuladorSwedaSTX::Final EmuladorSwedaSTX::registroZ(const QByteArray& qual)
{
    Final r;
    if (m_registros.contains("65|" + qual)) {
        r.dados = m_registros.value("65|" + qual);
        return r;
    }
    // "9999" and "0000" get the same record, built from the present state; any other argument is
    // refused.
    if (qual != "9999" && qual != "0000") {
        r.tipo = '-';
        r.codigo = "0023";
        return r;
    }
    const EstadoFiscalEmulado& e = estado();
    // The day in progress, or the last Z as it closed (its totals are the state's until the next
    // sale: a Z here keeps the day's totals it printed).
    QByteArray z(361, ' ');
    // Positions count from 1, and exactly as many blanks are overwritten as t has characters, so
    // the fields around it do not move. The last fixed field starts at 344 and its 18 digits end
    // at 361, where the totals are then appended.
    const auto poe = [&](int posicao, const QByteArray& t) { z.replace(posicao - 1, t.size(), t); };
    poe(51, QByteArray("SW031300000000012345").leftJustified(22, ' '));
    poe(73, "001");
    poe(76, QByteArray("SW0313MFD0000012345").leftJustified(21, ' '));
    poe(168, stxemu::digitos(e.CRZ, 4));
    const QDate dz = e.diaUltimaZ.isValid() ? e.diaUltimaZ : QDate(2000, 1, 1);
    poe(172, dz.toString(QStringLiteral("dd/MM/yyyy")).toLatin1());
    poe(183, "23:59:00");
    poe(193, stxemu::digitos(e.COO, 6));
    // A Z clears the movement day, so right after one the record shows the day of that Z instead.
    poe(199, (e.diaMovimento.isValid() ? e.diaMovimento : dz).toString(QStringLiteral("dd/MM/yyyy")).toLatin1());
    poe(210, stxemu::digitos(1, 6));
    poe(216, stxemu::digitos(e.CRO, 4));
    poe(272, stxemu::centavos(e.vendaBruta - e.descontos - e.cancelamentos, 18));
    poe(344, stxemu::centavos(plat::Decimal(), 18));
    // Each entry is 23 characters, five of name and 18 of cents, and comes after the fixed part in
    // the order of the calls.
    const auto total = [&](const QByteArray& nome, const plat::Decimal& v) {
        z += nome.leftJustified(5, ' ') + stxemu::centavos(v, 18);
    };
    total("GT", e.grandeTotal);
    total("VB", e.vendaBruta);
    total("DT", e.descontos);
    total("AT", e.acrescimos);
    total("CT", e.cancelamentos);
    int t = 0, iss = 0;
    // The entry is named after the rate but its total is looked up by number: the factory's 18.00
    // goes out as "T1800" with the total kept under "T01". T and S are counted apart, as in
    // registro.
    for (const auto& a : e.aliquotas) {
        const QString chave = QString(a.iss ? QLatin1Char('S') : QLatin1Char('T')) +
                              QString::number(a.iss ? ++iss : ++t).rightJustified(2, QLatin1Char('0'));
        total((a.iss ? "S" : "T") + stxemu::centavos(a.valor, 4), e.totais.value(chave));
    }
    for (const char* n : {"F1", "N1", "I1"})
        total(n, e.totais.value(QString::fromLatin1(n)));
    // The block's first seven data characters come before the record.
    r.dados = "0000000" + z;
    return r;
}

// --- the commands ------------------------------------------------------------------------------------

EmuladorSwedaSTX::Final EmuladorSwedaSTX::comando(const QByteArray& texto)
{
    EstadoFiscalEmulado& e = estado();
    const QList<QByteArray> c = texto.split('|');
    // value() gives an empty text for a part that did not come, so short commands reach the checks
    // below instead of reading past the list.
    const QByteArray n = c.value(0);
    const auto falha = [](const char* codigo) {
        Final f;
        f.tipo = '-';
        f.codigo = codigo;
        return f;
    };
    const bool aberto = e.estado == estVenda || e.estado == estPagamento;
    const QDate hoje = e.agora().date();

    if (n == "34")
        return registro(c.value(1));
    if (n == "65")
        return registroZ(c.value(1));
    // Stands after the register and Z readings, so those are still answered without paper.
    if (papel() == Papel::Acabou && QByteArrayView("01 02 06 07 08 52").contains(n))
        return falha("0125");
    if (n == "01") {
        if (aberto)
            return falha("0041");
        // The refusals come before any counter moves, so a refused opening uses up no COO or CCF.
        if (e.zPendente(hoje))
            return falha("0060");
        ++e.COO;
        ++e.CCF;
        e.estado = estVenda;
        if (!e.diaMovimento.isValid())
            e.diaMovimento = hoje;
        // Closing clears the items and payments but leaves the adjustment and the amount paid;
        // without this reset they would count towards the new receipt.
        m_itens.clear();
        m_ajusteSubtotal = plat::Decimal();
        m_pago = plat::Decimal();
        m_pagamentos.clear();
        gravar();
        return {};
    }
    // Accepted without any effect on the state; all but "11" need at least one parameter.
    if (n == "12" || n == "56" || n == "39" || n == "11")
        return c.size() < 2 && n != "11" ? falha("0023") : Final{};
    if (n == "02") {
        // Only the selling state takes items: once "64" or the first payment has moved the receipt
        // to payment, another sale is refused.
        if (e.estado != estVenda)
            return falha("0058");
        if (c.size() < 7)
            return falha("0023");
        bool okQ = false, okP = false;
        const plat::Decimal qtd = stxemu::valorBrasil(c.at(1), &okQ), preco = stxemu::valorBrasil(c.at(3), &okP);
        if (!okQ || !okP || qtd <= plat::Decimal())
            return falha("0008");
        const QByteArray aliq = c.at(5);
        QString chave;
        // For "S5,00%" the letter and the percent sign are taken off, and 5,00 is looked for among
        // the ISS rates only. It is the first of them in the factory tables, so the item is booked
        // under "S01". A rate that is not in the table is refused.
        if (aliq.endsWith('%') && (aliq.startsWith('T') || aliq.startsWith('S'))) {
            bool ok = false;
            const plat::Decimal taxa = stxemu::valorBrasil(aliq.mid(1, aliq.size() - 2), &ok);
            const bool iss = aliq.startsWith('S');
            int k = 0;
            for (const auto& a : e.aliquotas) {
                if (a.iss != iss)
                    continue;
                ++k;
                if (ok && a.valor == taxa) {
                    chave = QString(QLatin1Char(aliq.at(0))) + QString::number(k).rightJustified(2, QLatin1Char('0'));
                    break;
                }
            }
            if (chave.isEmpty())
                return falha("0021");
        } else if (!aliq.isEmpty() && QByteArrayView("FIN").contains(aliq.at(0))) {
            chave = QString::fromLatin1(aliq);
        } else {
            return falha("0021");
        }
        // Part 7 chooses how the total gets its two decimals: 1.5 at 0.33 is 0.495, which becomes
        // 0.50 with "A" and 0.49 with anything else or nothing.
        const auto modo = c.value(7) == "A" ? plat::Decimal::Arredondamento::MeioParaCima
                                            : plat::Decimal::Arredondamento::Truncar;
        m_itens.push_back({chave, (qtd * preco).arredondado(2, modo)});
        return {};
    }
    if (n == "03" || n == "04") {
        if (e.estado != estVenda || m_itens.empty())
            return falha("0058");
        const QByteArray v = c.value(1);
        const bool pct = v.endsWith('%');
        bool ok = false;
        const plat::Decimal valor = stxemu::valorBrasil(pct ? v.chopped(1) : v, &ok);
        // Without a number the last item is meant. Numbers start at 1 and count cancelled items as
        // well.
        const int num = c.size() > 2 ? c.at(2).toInt() : int(m_itens.size());
        if (!ok || num < 1 || num > int(m_itens.size()))
            return falha("0006");
        Item& it = m_itens[size_t(num - 1)];
        // A percentage is taken of the item's total as it stands, earlier adjustments included:
        // 10% of 25.50 is 2.55.
        plat::Decimal ajuste = pct ? (it.total * valor * plat::Decimal::deMantissa(1, 2)).arredondado(2) : valor;
        if (n == "04") {
            if (ajuste > it.total)
                return falha("0011");
            // Turned negative so that the one addition below serves both commands; the day's
            // discounts take the amount as a positive number. A discount equal to the item's total
            // is still accepted.
            ajuste = -ajuste;
            e.descontos += -ajuste;
        } else {
            e.acrescimos += ajuste;
        }
        it.total += ajuste;
        return {};
    }
    if (n == "05") {
        const int num = c.value(1).toInt();
        if (!aberto || num < 1 || num > int(m_itens.size()))
            return falha("0006");
        if (m_itens[size_t(num - 1)].cancelado)
            return falha("0007");
        // The item is marked, not removed, so the numbers of the items after it stay valid.
        // totalCupom() skips it, and closing books it as a cancellation.
        m_itens[size_t(num - 1)].cancelado = true;
        return {};
    }
    if (n == "54" || n == "55") {
        bool ok = false;
        const plat::Decimal v = stxemu::valorBrasil(c.value(1), &ok);
        if (e.estado != estVenda || !ok)
            return falha("0023");
        // The receipt keeps the signed adjustment, while the day's surcharges or discounts each
        // take the positive amount.
        m_ajusteSubtotal += n == "54" ? v : -v;
        (n == "54" ? e.acrescimos : e.descontos) += v;
        return {};
    }
    if (n == "64") {
        if (!aberto)
            return falha("0058");
        // The receipt is totalled: no more items, its payments come next, and the status says so.
        e.estado = estPagamento;
        return {};
    }
    if (n == "06") {
        bool ok = false;
        const plat::Decimal v = stxemu::valorBrasil(c.value(2), &ok);
        const int forma = c.value(1).toInt();
        if (!aberto)
            return falha("0042");
        if (!e.formasPagamento.contains(forma))
            return falha("0019");
        if (!ok || v <= plat::Decimal())
            return falha("0023");
        // Payments are refused once the total is covered, so only the last one can exceed it: on a
        // total of 10.00 with 6.00 paid, another 10.00 is accepted and the next is refused. A
        // receipt with a total of zero takes none.
        if (m_pago >= totalCupom())
            return falha("0003");
        m_pago += v;
        m_pagamentos.push_back({forma, v});
        e.estado = estPagamento;
        return {};
    }
    if (n == "07") {
        // Has to be tested first: a reversal opened by "52" is also in the non-fiscal state, and
        // the next case would close it without lowering m_ccd.
        if (m_estornoAberto) {
            m_estornoAberto = false;
            --m_ccd;
            e.estado = estLivre;
            gravar();
            return {};
        }
        // A report, or a non-fiscal document without items, has nothing to book and only returns
        // the printer to rest.
        if (e.estado == estRelatorio || (e.estado == estNaoFiscal && m_itens.empty())) {
            e.estado = estLivre;
            gravar();
            return {};
        }
        if (e.estado == estNaoFiscal) {
            // Vouchers are no sales: neither the day's sales nor the grand total take them; each
            // voucher's own totalizer and counter do.
            for (const Item& i : m_itens)
                for (auto& cnf : e.naoFiscais)
                    if (cnf.descricao.trimmed().compare(i.chave.trimmed(), Qt::CaseInsensitive) == 0) {
                        cnf.total += i.total;
                        ++cnf.contador;
                        break;
                    }
            m_itens.clear();
            m_pagamentos.clear();
            e.estado = estLivre;
            gravar();
            return {};
        }
        if (!aberto)
            return falha("0042");
        const plat::Decimal total = totalCupom();
        if (m_pago < total)
            return falha("0004");
        // A cancelled item goes to the cancellations and nowhere else; the others add to their
        // rate and to the gross sales.
        for (const Item& i : m_itens) {
            if (i.cancelado) {
                e.cancelamentos += i.total;
                continue;
            }
            e.totais[i.chave] += i.total;
            e.vendaBruta += i.total;
        }
        plat::Decimal restante = total;
        for (const auto& [forma, v] : m_pagamentos)
            e.formasPagamento[forma].total += v;
        // The grand total takes the receipt's total with the subtotal adjustment, which the rates
        // and gross sales do not see: items of 10.00 and 5.00 less 1.00 on the subtotal add 15.00
        // to the gross sales and 14.00 here.
        e.grandeTotal += restante;
        // Kept for "08", which may cancel this receipt after its items are gone.
        m_ultimoTotal = total;
        e.estado = estLivre;
        m_itens.clear();
        m_pagamentos.clear();
        gravar();
        return {};
    }
    // Only opens the reversal; the count falls when "07" closes it. With two linked receipts
    // standing, "52" and "07" are needed twice before "08" is accepted.
    if (n == "52") {
        if (m_ccd <= 0 || aberto)
            return falha("0095");
        ++e.COO;
        m_estornoAberto = true;
        e.estado = estNaoFiscal;
        gravar();
        return {};
    }
    if (n == "08") {
        if (m_ccd > 0)
            return falha("0096");
        // An open receipt is cancelled at its running total under the number it already has. A
        // closed one takes a new COO, and its amount comes from m_ultimoTotal.
        if (aberto) {
            e.cancelamentos += totalCupom();
            m_itens.clear();
            m_pagamentos.clear();
        } else {
            if (e.COO == 0)
                return falha("0092");
            ++e.COO;
            e.cancelamentos += m_ultimoTotal;
        }
        e.estado = estLivre;
        gravar();
        return {};
    }
    // The first character gives the kind and the rest is the rate. New entries go after the last
    // key; the test for an empty table is needed because lastKey() must not be called on one.
    // Without a long enough parameter, this and the next three commands end at the final refusal.
    if (n == "32" && c.size() > 1 && c.at(1).size() > 1) {
        bool ok = false;
        const plat::Decimal v = stxemu::valorBrasil(c.at(1).mid(1), &ok);
        if (!ok)
            return falha("0023");
        e.aliquotas[e.aliquotas.isEmpty() ? 1 : e.aliquotas.lastKey() + 1] = {v, c.at(1).at(0) == 'S'};
        gravar();
        return {};
    }
    if (n == "36" && c.size() > 2) {
        e.formasPagamento[e.formasPagamento.isEmpty() ? 1 : e.formasPagamento.lastKey() + 1] = {
            QString::fromLatin1(c.at(2)), {}, c.at(1) == "2"};
        gravar();
        return {};
    }
    if (n == "42" && c.size() > 1) {
        e.relatorios[e.relatorios.isEmpty() ? 1 : e.relatorios.lastKey() + 1] = {QString::fromLatin1(c.at(1)), 0};
        gravar();
        return {};
    }
    if (n == "37" && c.size() > 1) {
        e.naoFiscais[e.naoFiscais.isEmpty() ? 1 : e.naoFiscais.lastKey() + 1] = {
            QString::fromLatin1(c.at(1).mid(1)), {}, 0};
        gravar();
        return {};
    }
    if (n == "20" || n == "43" || n == "50") {
        if (aberto || e.estado == estNaoFiscal || e.estado == estRelatorio)
            return falha("0041");
        if (e.zPendente(hoje))
            return falha("0060");
        if (n == "43" && c.value(1).isEmpty())
            return falha("0023");
        // All three take a COO, but only the voucher "20" also raises GNF. The texts of the other
        // two are kept for textosRelatorio().
        ++e.COO;
        if (n == "20")
            ++e.GNF;
        e.estado = n == "20" ? estNaoFiscal : estRelatorio;
        if (n != "20")
            m_textos.push_back(texto);
        gravar();
        return {};
    }
    if (n == "21") {
        bool ok = false;
        const plat::Decimal v = stxemu::valorBrasil(c.value(2), &ok);
        if (e.estado != estNaoFiscal)
            return falha("0058");
        if (!ok || c.value(1).isEmpty())
            return falha("0023");
        // The voucher's name goes where a sale has its rate key; "07" later matches it against the
        // table by that name.
        m_itens.push_back({QString::fromLatin1(c.at(1)), v});
        return {};
    }
    if (n == "25" || n == "10") {
        if (e.estado != estRelatorio)
            return falha("0058");
        m_textos.push_back(texto);
        return {};
    }
    // Tested ahead of "15" and "16" because a request with "|TXT|" may start with the same number:
    // "15|TXT|CPWIN" would otherwise count as a printed reading and raise COO.
    if (texto.contains("|TXT|") || texto == "15|TXT|CPWIN") {
        Final f;
        // A reading of 250 characters at 100 per block gives 100, 100 and 50. An empty reading
        // gives no blocks, only the final answer.
        for (qsizetype i = 0; i < m_leitura.size(); i += m_porBloco)
            f.leitura.push_back(m_leitura.mid(i, m_porBloco));
        return f;
    }
    if (n == "17" || n == "18")
        return {};
    if (n == "15") {
        if (aberto || e.estado == estRelatorio)
            return falha("0058");
        if (e.zPendente(hoje))
            return falha("0060");
        ++e.COO;
        gravar();
        return {};
    }
    if (n == "16") {
        if (aberto || e.estado == estNaoFiscal || e.estado == estRelatorio)
            return falha("0058");
        // One Z a day. A pending Z is no reason to refuse here, since this is the command that
        // settles it.
        if (e.diaUltimaZ.isValid() && e.diaUltimaZ == hoje)
            return falha("0059");
        ++e.COO;
        ++e.CRZ;
        // Totals of the day start from zero, while the grand total and the counters go on.
        e.totais.clear();
        e.vendaBruta = plat::Decimal();
        e.descontos = e.acrescimos = e.cancelamentos = plat::Decimal();
        // The day's totals by payment method and by voucher start again; the counters go on.
        for (auto& f : e.formasPagamento)
            f.total = plat::Decimal();
        for (auto& cnf : e.naoFiscais)
            cnf.total = plat::Decimal();
        // From here the status shows "B" for the rest of the day, and the next "01" sets a new
        // movement day.
        e.diaUltimaZ = hoje;
        e.diaMovimento = QDate();
        m_textos.push_back(texto);
        gravar();
        return {};
    }
    if (n == "23") {
        m_textos.push_back(texto);
        return {};
    }
    if (n == "24") {
        Final f;
        // The cheque line does not come in the answer itself but in the block after it, between
        // seven zeros and one more.
        f.depois = "0000000" + m_cmc7 + '0';
        return f;
    }
    if (n == "14" || n == "47" || n == "35" || n == "62")
        return {};
    return falha("0029");
}

void EmuladorSwedaSTX::leitura(const QByteArray& texto, int porBloco)
{
    std::lock_guard trava(m_mutex);
    // A block size below 1 is raised to 1, because the loop that cuts the reading advances by it
    // and would never end at 0.
    m_leitura = texto;
    m_porBloco = std::max(porBloco, 1);
}

void EmuladorSwedaSTX::cmc7(const QByteArray& linha)
{
    std::lock_guard trava(m_mutex);
    m_cmc7 = linha;
}

std::vector<QByteArray> EmuladorSwedaSTX::textosRelatorio()
{
    std::lock_guard trava(m_mutex);
    // Hands the texts over and leaves the list empty, so each call gives only what was added since
    // the last one.
    return std::exchange(m_textos, {});
}

}  // namespace ecfteste
