#pragma once
// The printer of the tests' plain-frame protocol (DriverQuadroTeste.h), written apart from the
// driver. It takes STX, length, data, 8-bit sum; a wrong sum is answered "E" "SOMA". Its commands,
// on the fiscal state: "C" the receipt's number (COO, six digits), "O" opens a receipt, "X" the X
// reading, "Z" the Z reduction; while a Z of an earlier day is pending only "C" and "Z" are taken,
// the rest refused with "E" "REQUER Z". Anything else: "E" "COMANDO DESCONHECIDO". A test can
// answer a command itself (aoComando) or give the next reply's status letter; a reply scripted for a
// command (roteirizar) goes on the wire as the test wrote it, unframed.
#include "EmuladorECF.h"

#include <QDate>

#include <functional>
#include <optional>

namespace ecfteste {

class EmuladorQuadroTeste : public EmuladorECF {
public:
    explicit EmuladorQuadroTeste(int numeroCOM = 7, const QString& arquivoEstado = QString());
    ~EmuladorQuadroTeste() override;

    // The reply's data (status letter first) to a command, in place of the built-in ones; an empty
    // optional falls back on them.
    std::function<std::optional<QByteArray>(const QByteArray& dados)> aoComando;
    // The status letter of the next reply ("P", "S" …) in place of "A".
    void proximoStatus(char status);
    // The printer's day (the machine's date when null).
    QDate hoje;

    // The data of every whole frame received, in order.
    QList<QByteArray> comandos() const;
    int quadros() const;

protected:
    void aoReceber(const QByteArray& bytes) override;

private:
    QByteArray executar(const QByteArray& dados);
    static QByteArray montar(const QByteArray& dados);

    QByteArray m_pendente;
    QList<QByteArray> m_comandos;
    char m_status = 0;
};

}  // namespace ecfteste
