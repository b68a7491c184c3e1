#pragma once
// An emulated Mecaf printer, on the harness of EmuladorECF.h. It takes frames STX, ESC, "$", the
// command text, ETX (no sum, no sequence) and answers STX, the result, ETX: the result begins "+"
// (done) or "-" (refused), then four characters "0000", then the two-digit code ("00"; "01" on a
// printing command while the paper runs low). The information commands answer in place of the
// code: the status "32" (bytes A, F, B and C in hexadecimal at 6-7 and 10-15), the clock "33"
// ("dd/mm/yy hh:mm:ss" from 6), the registers "34M" + two digits (the value from 6), the rate
// table "30" and the reading "31". A command is answered only once it is carried out, printing
// included.
//
// The other documents: the non-fiscal receipt "22" / "23" / payments "07" / "21" or "25", the report
// "151" and linked receipt "20" with lines "260" closed by "21", X "150" and Z "160" (CRZ + 1, day
// totals zero, grand total kept), the drawer, summer time "27+"/"27-" (refused 26/27 when already
// so), rounding "50", the cheque "011" / "02" / "04", and the fiscal-memory readings "18"/"17"
// printed and "37"/"36" returned as text (set with leituraMemoriaFiscal).
//
// Its fiscal memory (counters, the day's totals, grand total, tables, state, and the receipt in
// progress with its items and payments) is the state file, saved after every command that changes
// it. Rates, payment methods and vouchers sit at the printer's own positions: rates 0-15, payment
// methods 0-15, vouchers 16-31.
//
// The harness's shared conditions as this printer shows them: the paper (definirPapel) low is the
// flag byte's bit 6 and the code "01" of a printing command; out of paper a printing command is
// refused with code 33. Off line nothing is answered. A command scripted with roteirizar meets its
// script by its text ("11" for every item). Busy polls do not exist on this line: the printer keeps
// its answer until it is done.
#include "EmuladorECF.h"

#include <Decimal.h>

#include <QByteArray>
#include <QString>

#include <vector>

namespace ecfteste {

class EmuladorMecaf : public EmuladorECF {
public:
    // `versao`: register 47 (seven characters); the newer family holds "201", "301", "400" or "302".
    explicit EmuladorMecaf(int numeroCOM, const QString& arquivoEstado = QString(),
                           const QByteArray& versao = "0301000");
    ~EmuladorMecaf() override;

    // A register's value (what follows "+0000") as given, instead of the one made from the state.
    void registrador(int numero, const QByteArray& valor);
    // The status reply's four bytes as given (hex text of A, F, B, C), until cleared with "".
    void status(const QByteArray& a, const QByteArray& f = "00", const QByteArray& b = "00",
                const QByteArray& c = "00");

    // The text of every frame received, in order, and of the ones carried out (readings included).
    std::vector<QByteArray> comandos() const;
    void limparComandos();
    // The text the fiscal-memory readings "37" and "36" return (NUL bytes and line breaks as given).
    void leituraMemoriaFiscal(const QByteArray& texto);

    // The receipt in progress as the printer keeps it: items not cancelled plus the adjustment.
    plat::Decimal totalCupom() const;
    plat::Decimal pagoCupom() const;
    bool familiaNova() const;

protected:
    void aoReceber(const QByteArray& bytes) override;

private:
    struct Item {
        QString aliquota;
        plat::Decimal total;
        bool cancelado = false;
    };
    // What one command gives: refused with a code, or done with the data after the code.
    struct Resultado {
        bool aceito = true;
        int codigo = 0;
        QByteArray dados;
        bool leitura = false;  // the data replace the code (readings)
    };
    void quadro(const QByteArray& texto);
    Resultado executar(const QByteArray& t);
    Resultado item(const QByteArray& t);
    Resultado fecha();
    Resultado cancela();
    QByteArray registro(int n) const;
    QByteArray statusBytes() const;
    void carregarCupom();
    void gravar();
    const EstadoFiscalEmulado& estadoLido() const { return const_cast<EmuladorMecaf*>(this)->estado(); }

    QByteArray m_pendente;
    QByteArray m_versao;
    std::vector<std::pair<int, QByteArray>> m_registros;
    QByteArray m_status;
    std::vector<QByteArray> m_comandos;
    std::vector<Item> m_itens;
    plat::Decimal m_ajuste, m_pago;
    std::vector<std::pair<int, plat::Decimal>> m_pagamentos;
    std::vector<std::pair<int, plat::Decimal>> m_naoFiscais;
    QByteArray m_leitura;
    bool m_cheque = false;  // "011" taken, the cheque in place
    int m_documento = 0;  // 84's bits: 1 report, 2 linked receipt, 4 non-fiscal receipt
};

}  // namespace ecfteste
