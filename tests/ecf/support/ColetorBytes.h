#pragma once
// A plain serial POS printer at the far end of a pseudo-terminal: it reads every byte the driver
// writes and answers nothing. The driver opens "COMn" (mapped to the terminal's other end) as an
// ordinary serial port; a pseudo-terminal has no modem lines, so the driver's device needs
// LinhasModemAtivas on to see the printer on line under a hardware handshake (and is off line with
// it off). fechar() closes the collector's end, so the driver's next write fails.
#include <ParPty.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace ecfteste {

class ColetorBytes {
public:
    explicit ColetorBytes(int numeroCOM);
    ~ColetorBytes();
    ColetorBytes(const ColetorBytes&) = delete;
    ColetorBytes& operator=(const ColetorBytes&) = delete;

    QString porta() const { return QStringLiteral("COM%1").arg(m_numeroCOM); }

    // What came in so far, once the bytes still in the terminal have been read (2 s at most).
    QByteArray recebido();
    void limpar();
    // Closes the printer's end of the line.
    void fechar();

private:
    void ler();

    testsupport::ParPty m_par;
    int m_numeroCOM;
    std::mutex m_mutex;
    QByteArray m_recebido;
    std::atomic<bool> m_parar{false};
    std::thread m_laco;
};

}  // namespace ecfteste
