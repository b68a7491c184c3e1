/*
 * Collects the bytes received under m_mutex until a whole frame is there, logs its data, runs it
 * on the fiscal state and hands the framed answer to responderComando(). A test can step in at
 * three points: a reply script that replaces the answer, the aoComando handler, and the status
 * letter left by proximoStatus().
 */
#include "EmuladorQuadroTeste.h"

namespace ecfteste {

EmuladorQuadroTeste::EmuladorQuadroTeste(int numeroCOM, const QString& arquivoEstado)
    : EmuladorECF(numeroCOM, arquivoEstado)
{
    // Started here and not by the base: while the base is being built, a virtual call would not
    // reach this aoReceber().
    iniciar();
}

EmuladorQuadroTeste::~EmuladorQuadroTeste()
{
    // Comes before the members go, since aoReceber() uses the buffer and the log.
    parar();
}

void EmuladorQuadroTeste::proximoStatus(char status)
{
    std::lock_guard trava(m_mutex);
    m_status = status;
}

QList<QByteArray> EmuladorQuadroTeste::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

int EmuladorQuadroTeste::quadros() const
{
    std::lock_guard trava(m_mutex);
    return int(m_comandos.size());
}

QByteArray EmuladorQuadroTeste::montar(const QByteArray& dados)
{
    // The sum is cut to its low byte: for "ESOMA" it is 373, so 0x75 is sent.
    unsigned soma = 0;
    for (const char c : dados)
        soma += static_cast<unsigned char>(c);
    QByteArray r;
    r.append('\x02');
    r.append(char(dados.size()));
    r.append(dados);
    r.append(char(soma & 0xFF));
    return r;
}

void EmuladorQuadroTeste::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    m_pendente += bytes;
    for (;;) {
        const qsizetype inicio = m_pendente.indexOf('\x02');
        if (inicio < 0) {
            m_pendente.clear();
            return;
        }
        // Noise before the STX is dropped; a frame not yet whole stays in the buffer for the next
        // call.
        m_pendente.remove(0, inicio);
        if (m_pendente.size() < 2)
            return;
        const int n = static_cast<unsigned char>(m_pendente.at(1));
        // STX, length and sum make the 3: a length of 5 waits for 8 bytes.
        if (m_pendente.size() < n + 3)
            return;
        const QByteArray dados = m_pendente.mid(2, n);
        const bool somaCerta = montar(dados).right(1) == m_pendente.mid(2 + n, 1);
        m_pendente.remove(0, n + 3);
        m_comandos << dados;
        const auto roteiro = roteiroPara(dados);
        if (roteiro && roteiro->substitui())
            responderComando(roteiro, {});
        else
            responderComando(roteiro, montar(somaCerta ? executar(dados) : QByteArrayLiteral("ESOMA")));
    }
}

QByteArray EmuladorQuadroTeste::executar(const QByteArray& dados)
{
    if (aoComando)
        if (const std::optional<QByteArray> r = aoComando(dados))
            return *r;
    const QDate dia = hoje.isValid() ? hoje : QDate::currentDate();
    EstadoFiscalEmulado& e = estado();
    const char comando = dados.isEmpty() ? '\0' : dados.at(0);
    QByteArray r;
    if (e.zPendente(dia) && comando != 'Z' && comando != 'C') {
        r = "EREQUER Z";
    } else {
        switch (comando) {
        case 'C': r = "A" + QByteArray::number(e.COO).rightJustified(6, '0'); break;
        case 'O':
            ++e.COO;
            ++e.CCF;
            e.estado = estVenda;
            if (!e.diaMovimento.isValid())
                e.diaMovimento = dia;
            r = "A";
            break;
        case 'X':
            ++e.COO;
            r = "A";
            break;
        case 'Z':
            e.reducaoZ(dia);
            r = "A";
            break;
        default: r = "ECOMANDO DESCONHECIDO"; break;
        }
    }
    gravarEstado();
    if (m_status && r.startsWith('A'))
        r[0] = m_status;
    // Used up even by a refusal; an answer from aoComando returns earlier and leaves the letter
    // waiting.
    m_status = 0;
    return r;
}

}  // namespace ecfteste
