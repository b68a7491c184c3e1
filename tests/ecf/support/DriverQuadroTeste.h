#pragma once
// A driver for a protocol of the tests only, which the driver base's own tests run on: a command goes
// as STX, its length (one byte), the data and the 8-bit sum of the data; the reply comes back in the
// same frame, its first data byte the status ("A" done, "P" done with little paper, "S" out of
// paper, "E" refused, the printer's text after it). A strict reader: bytes before or after the
// frame, or a wrong sum, refuse the reply. It clears the line before each command, so whatever a
// bad reply left does not reach the next one.
#include <VOZaECFClass.h>

namespace quadroteste {

class TVOZaECFQuadroTeste : public TVOZaECFClass {
public:
    explicit TVOZaECFQuadroTeste(QObject* AOwner);

    // Raise DTR and RTS before each send and drop them after the reply, as some printers want.
    bool LinhasAoEnviar = false;

    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;

    // "C": the receipt's number.
    QString GetNumCupom() override;
    // "O": opens a receipt.
    void AbreCupom() override;
    // "X": prints the X reading, which the printer goes on printing after it answers.
    void LeituraX() override;
};

}  // namespace quadroteste
