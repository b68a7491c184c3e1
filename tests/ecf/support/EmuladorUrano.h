#pragma once
// An emulated Urano printer, on the harness of EmuladorECF.h. A command arrives as ESC "f" and its
// text, with no terminator: the text ends when the line has been quiet for a moment (the driver
// waits 300 ms before it reads). The printer answers with one status byte ("!" accepted, any other
// a refusal), followed by 21 data bytes for a register reading ("24" + register + "XXXXX", numbers
// with "." decimals); the state query "23XXXXX" is answered with its state letter alone and the paper
// query "271XXXXX" with "1" (paper low) or "0". A refused register reading is its status byte
// alone.
//
// It also takes the other documents: the non-fiscal receipt opened by its first voucher item ("41"),
// paid and closed as a sale is (its totals go to the voucher, not to the grand total); the report
// and linked-receipt blocks ("06", "4400000001XXXXX") and their close ("12"); the drawer ("19"),
// paper feed ("200"); the X ("110", COO and GNF up) and the Z ("111": CRZ and COO up, the day's
// totals by rate, payment method and voucher zeroed, the grand total kept, one line of the fiscal
// memory written); the printed fiscal-memory readings by reductions ("161") and by dates ("160"), and
// the reading returned as text ("16"), sent in pieces with pauses between them as the printer paces
// a long reading.
//
// Its fiscal memory (counters, grand total, the day's totals by rate and by payment method, the
// tables, the state and the receipt left open) is the state file, saved after every command that
// changes it, so a test started again reads what a sale left behind.
//
// The harness's shared conditions hold as this protocol allows: the paper (definirPapel) is the
// "271" answer, and out of paper a receipt's commands are refused with "W"; off line nothing is
// answered; a command scripted with roteirizar meets its script (the test's reply or silence in place
// of the printer's, the command not carried out; or garbage before the printer's own). The printer
// is never polled while it prints, so busy polls have nothing to answer here.
#include "EmuladorECF.h"

#include <Decimal.h>

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>

#include <vector>

namespace ecfteste {

class EmuladorUrano : public EmuladorECF {
public:
    explicit EmuladorUrano(int numeroCOM, const QString& arquivoEstado = QString());
    ~EmuladorUrano() override;

    // A register's 21 data bytes as given (cut or blank-filled), instead of the one made from the
    // state; an empty text takes the register back.
    void registrador(const QByteArray& numero, const QByteArray& dados);
    // The state query's answer as given, until cleared with an empty text.
    void letraEstado(const QByteArray& letra);

    // Every command text received (without ESC "f"), in order, and the ones carried out.
    std::vector<QByteArray> comandos() const;
    std::vector<QByteArray> executados() const;
    void limparComandos();

    // The reading returned as text ("16") goes in `pedacos` pieces, `pausaMs` apart (3 and 300 ms
    // unless told).
    void leituraEmPedacos(int pedacos, int pausaMs);
    // The fiscal memory as the text reading gives it, from one day to another (the lines of the
    // Z reductions in between).
    QByteArray textoMemoriaFiscal(const QDate& de, const QDate& ate);

    // The open receipt as the printer keeps it: total after adjustments, and what has been paid.
    plat::Decimal totalCupom() const;
    plat::Decimal pagoCupom() const;

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    struct Item {
        QString chave;
        plat::Decimal total;
        bool cancelado = false;
    };

    void atender(const QByteArray& texto);
    // The reply of a command the printer carries out: status byte, then its data.
    QByteArray comando(const QByteArray& texto);
    QByteArray registro(int numero);
    char letra();
    QByteArray leituraSerial(const QByteArray& texto);
    // The day's close: the open receipt's payments into their methods, change out of the last ones.
    void somarPagamentos();
    void zerarCupom();
    // A receipt opened for the day (COO up): the status of its refusal while a Z is due or after
    // the day's Z, else nothing.
    QByteArray abrirCupom(const QDate& hoje);
    void carregarCupom();
    void gravar();

    QByteArray m_entrada;
    qint64 m_ultimoByte = 0;
    QMap<int, QByteArray> m_registros;
    QByteArray m_letra;
    std::vector<QByteArray> m_comandos, m_executados;
    std::vector<Item> m_itens;
    plat::Decimal m_ajuste, m_pago;
    std::vector<std::pair<int, plat::Decimal>> m_pagamentos;
    int m_cooInicial = 0;
    // The receipt open is a non-fiscal one (its items are vouchers).
    bool m_naoFiscal = false;
    int m_pedacos = 3, m_pausaPedacos = 300;
    // The pieces of a reading still to go, with the moment each is due (agoraMs).
    std::vector<std::pair<qint64, QByteArray>> m_aEnviar, m_restoLeitura;
};

}  // namespace ecfteste
