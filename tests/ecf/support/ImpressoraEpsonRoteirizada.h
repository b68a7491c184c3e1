#pragma once
// An Epson printer that answers from a script, for the tests of the driver's link and of what it
// makes of status words no fiscal state would give: each command frame or NAK it receives takes the
// next scripted answer (a function of the frame's sequence, so a reply can carry it; an empty answer
// is silence); an ACK takes none. It records the frames and the acknowledgement bytes the driver
// sent. Frames are recognised by their unescaped ETX and the four digits after it; nothing is
// checked or run — that is EmuladorEpson's work.
#include "EmuladorEpson.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ecfteste {

class ImpressoraEpsonRoteirizada : public EmuladorECF {
public:
    using Resposta = std::function<QByteArray(quint8 seq)>;

    explicit ImpressoraEpsonRoteirizada(int com) : EmuladorECF(com) { iniciar(); }
    ~ImpressoraEpsonRoteirizada() override { parar(); }

    // These bytes as they are.
    static Resposta bytes(const QByteArray& b)
    {
        return [b](quint8) { return b; };
    }
    // ACK and a reply to the frame's own sequence.
    static Resposta ok(quint16 impressora, quint16 fiscal, quint16 retorno = 0, const QList<QByteArray>& dados = {})
    {
        return [=](quint8 seq) {
            return QByteArray(1, '\x06') + EmuladorEpson::quadroResposta(seq, impressora, fiscal, retorno, dados);
        };
    }
    static Resposta ok(const QList<QByteArray>& dados) { return ok(0, 0xC000, 0, dados); }

    void roteiro(std::initializer_list<Resposta> respostas)
    {
        std::lock_guard t(m_mutex);
        for (const Resposta& r : respostas)
            m_roteiro.push_back(r);
    }
    std::vector<QByteArray> quadros() const
    {
        std::lock_guard t(m_mutex);
        return m_quadros;
    }
    // The bytes outside frames: the driver's ACK (06) and NAK (15). The last one may still be on its
    // way when the command returns: up to a second for the n expected.
    QByteArray confirmacoes(int n = 0) const
    {
        for (int i = 0; i < 100; ++i) {
            {
                std::lock_guard t(m_mutex);
                if (m_confirmacoes.size() >= n)
                    return m_confirmacoes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard t(m_mutex);
        return m_confirmacoes;
    }
    // The command codes of the frames received, as four hexadecimal digits ("0905").
    QStringList codigos() const
    {
        std::lock_guard t(m_mutex);
        QStringList r;
        for (const QByteArray& q : m_quadros) {
            QByteArray codigo;
            for (qsizetype i = 2; i < q.size() && codigo.size() < 2; ++i) {
                if (q.at(i) == '\x1B')
                    ++i;
                codigo += q.at(i);
            }
            r << QString::fromLatin1(codigo.toHex().toUpper());
        }
        return r;
    }

protected:
    void aoReceber(const QByteArray& recebidos) override
    {
        std::lock_guard t(m_mutex);
        m_buffer += recebidos;
        while (!m_buffer.isEmpty()) {
            if (m_buffer.at(0) != '\x02') {
                const char c = m_buffer.at(0);
                m_buffer.remove(0, 1);
                m_confirmacoes += c;
                if (c == '\x15')
                    proxima(0);
                continue;
            }
            qsizetype i = 1;
            while (i < m_buffer.size() && m_buffer.at(i) != '\x03')
                i += m_buffer.at(i) == '\x1B' ? 2 : 1;
            if (i >= m_buffer.size() || m_buffer.size() < i + 5)
                return;
            const QByteArray quadro = m_buffer.left(i + 5);
            m_buffer.remove(0, i + 5);
            m_quadros.push_back(quadro);
            m_ultimaSeq = quint8(quadro.at(1));
            proxima(m_ultimaSeq);
        }
    }

private:
    void proxima(quint8 seq)
    {
        if (m_roteiro.empty())
            return;
        const Resposta r = m_roteiro.front();
        m_roteiro.pop_front();
        const QByteArray b = r(seq ? seq : m_ultimaSeq);
        if (!b.isEmpty())
            responder(b);
    }
    QByteArray m_buffer;
    std::deque<Resposta> m_roteiro;
    std::vector<QByteArray> m_quadros;
    QByteArray m_confirmacoes;
    quint8 m_ultimaSeq = 0;
};

}  // namespace ecfteste
