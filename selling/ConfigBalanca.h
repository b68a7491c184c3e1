#pragma once
// The checkout scale's line as the terminal stores it (the CBBALANCA keys) and as the settings form
// shows it before it is saved: one set-up for the selling screens' scale and the settings form's test.
#include <Decimal.h>

#include <QDate>
#include <QString>

class TVOZaBAL;

struct TConfigBalanca {
    int modelo = 0;     // CBBALANCAMODELO: TVOZaBALModelo
    int handshake = 0;  // CBBALANCAHANDSHAKING: TVOZaHandShake
    int paridade = 0;   // CBBALANCAPARITY: TVOZaSerialParity
    int stop = 0;       // CBBALANCASTOPBITS: TVOZaSerialStop
    QString dados;      // CBBALANCADATABITS, as typed
    QString baud;       // CBBALANCABAUD, as typed
    QString porta;      // CBBALANCAPORTASERIAL

    // From the terminal's settings file.
    static TConfigBalanca Ler(const QString& arquivo);

    // The model first (its driver resets the line), then the line. An empty data-bits or baud text,
    // or port, leaves the driver's own; a text that is no number, or a value the port refuses, throws
    // plat::Erro naming it. The scale must be inactive.
    void Aplicar(TVOZaBAL& balanca) const;
};

// The scale's log of the day, "Log/Balanca/Balanca_ddmmyyyy.log" under the program folder, with the
// folder created.
QString ArquivoLogBalanca(const QDate& dia);

// What a scale test shows of one reading (the settings form's device test and the table screens'
// "Testar Balança"): the weight with three decimals, nothing for a status code, which is no weight.
QString PesoTesteBalanca(const plat::Decimal& peso);
// Its message: "Leitura OK !" for a weight; else by the last reading's code, the tests' own texts for
// no weight, unstable, negative and overweight, and the weighing screens' for a scale that did not
// answer (-9) and for any other code. `quebra` breaks the two-line texts.
QString MensagemTesteBalanca(const plat::Decimal& peso, const plat::Decimal& ultimo, const QString& quebra);
