#pragma once
// A Yanco fiscal printer at the far end of a pseudo-terminal.
//
// The line: a command is STX (2), a four-digit sequence, the command text, ETX (3) and the 16-bit
// sum of every byte from STX to ETX, high byte first. A whole frame with a right sum is answered DC4
// (20) and run; a wrong sum or a sequence that is not four digits is answered NAK (21) and nothing
// runs. A frame that repeats the last one taken (same sequence, same bytes) is answered DC4 and its
// reply sent again without running it twice. Bytes before an STX are skipped; a frame left half sent
// for 300 ms is forgotten. The reply: STX, the command's sequence, the first two characters of the
// command, the data, ETX and the sum. A command with nothing to tell answers the status "00"; a
// refusal answers its two-digit code; no data of two characters is ever anything but a status code.
//
// Commands: "1FVOZa" (the echo, "VOZA"), "25" (status, below), "34" + nnn (registers: 001 grand
// total, 003 gross sales, 004/005 surcharges, 006/007 discounts, 008 cancellations after three
// characters, 054 + k the k-th programmed rate's day total, 067 tax substitution, 068 exempt, 069
// not taxed, 070 "hh:mm" (+ "V" in summer time), 071 "dd/mm/yy", 072 the open receipt's subtotal,
// 073 CNPJ, 074 IE, each after two characters, 076 ECF number, 077 COO; money in cents), "2D0"
// (serial at 8-17, version at 18-19), "2E" (the configuration block: 13 rates × 100 in 4 digits from
// position 2 every 5, 30 payment names of 15 from 98, CRO at 750, CRZ at 755), "130" opens a receipt
// (COO up), "14" sells, "18" discounts or surcharges the last item, "1B" the subtotal, "15" pays,
// "1600" closes a receipt paid in full, "1D" cancels the open receipt, "1E" the last one closed, "35"
// cancels an item, "221" + operator (13) the Z reduction (CRZ and COO up, the day's totals into the
// grand total, a line of the fiscal memory under "Yanco.MF." + CRZ: date, COO, gross sales, grand
// total). The other documents: "121" the X that opens the day, "120" the same leaving a managerial
// report open, "241"/"240" + operator (13) the same in an open day, "2A0" + 46 a report line (a linked
// receipt takes it too, the paper fed between its copies), "132" the linked receipt of the receipt
// just closed (once, paid by a method that allows it), "2B0" + 46 its line, "2C" closes the report
// or linked receipt; "26" opens the drawer, "080"/"081" summer
// time off/on, "11" + 13 the operator, "28" the fiscal-memory reading (dates ddmmyy × 2 or twelve
// "0", reductions 4 + 4 or eight "0", kind "1" by reductions, "0" by dates), "2F" the fiscal memory
// as data, a heading and a line per reduction, CR LF each. Refusals: "10" out of paper, "31" after
// the subtotal, "32" close before the payment is complete, "34" a tax code not programmed, "35" a
// numeric field that is not one, "37" a text of the wrong length, "40" unknown command, "41" without
// a receipt, "42" no report or linked receipt open for its line or close, "43" a document already
// open, "44" an open-day X before the day is opened, "47" the opening X of an open day, "49" a day
// closed by its Z, "50" a Z pending from an earlier day, "51" a reading's dates wrong or reversed,
// "53" nothing to cancel or to link, "55" a report line without a report, "70" an item that cannot
// be cancelled.
//
// "25" (50 characters): position 3 the day ("2" free, "3" the day to be opened — never by itself,
// a test presets it with "Yanco.Dia=3"; the opening X clears it —, "4" closed by a Z today), 7 the
// drawer ("0" open), 9 the paper ("1" low), 11 the document ("0" none, "1" a receipt closed and
// cancellable, "2" a receipt with items, "4" in payment, and this emulator's own "5" a managerial
// report, "6" a linked receipt), 45-50 the movement date ddmmyy.
//
// Of the harness's conditions: the scripts (roteirizar) are matched on the command text and answer
// at the reply (a scripted reply is sent as it is); paper low and out; off line. This printer's own:
// answers in place of the next DC4 (NAK, silence or another byte: the command is not taken), a
// reply of another sequence, and a scripted data part framed as the printer frames it.
//
// The fiscal memory is the state file: EstadoFiscalEmulado's lines, and under "Yanco." the open
// receipt (document byte, items, subtotal adjustment, payments), the last receipt closed, the day byte, summer time, the operator and the fiscal memory's reductions; saved
// after every command.
#include "EmuladorECF.h"

#include <Decimal.h>

#include <QList>
#include <QMap>
#include <QPair>

#include <optional>

namespace ecfteste {

class EmuladorYanco : public EmuladorECF {
public:
    explicit EmuladorYanco(int numeroCOM = 14, const QString& arquivoEstado = QString());
    ~EmuladorYanco() override;

    // Whole frames with a right sum, as they came (STX to the sum), and their command texts.
    QList<QByteArray> quadros() const;
    QList<QByteArray> comandos() const;
    void limparQuadros();

    // The next n frames get this byte in place of DC4 (0: nothing at all) and are not taken.
    void trocarDC4(int quadros, quint8 byte);
    // The next reply carries the sequence after the command's.
    void outraSequencia() { m_outraSequencia = true; }
    // The next command that begins with `comando` runs and answers `dados` in the printer's frame.
    void responderDados(const QByteArray& comando, const QByteArray& dados);

    // The open receipt, for a test that reads what was sold.
    struct Item {
        QString aliquota;
        plat::Decimal total, ajuste;
        bool cancelado = false;
    };
    struct Cupom {
        QList<Item> itens;
        plat::Decimal ajuste;
        QList<QPair<QString, plat::Decimal>> pagos;
        plat::Decimal total() const;
        plat::Decimal pago() const;
    };
    Cupom cupom() const;
    char documento() const;
    // The drawer opens at "26" and stays open until the test shuts it.
    bool gavetaAberta() const { return m_gaveta; }
    void fecharGaveta() { m_gaveta = false; }

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    void tratarQuadro(const QByteArray& quadro);
    QByteArray executar(const QByteArray& c);
    // The reports, linked receipts, X, drawer, summer time, operator and fiscal-memory readings.
    QByteArray documentos(const QByteArray& c, bool documento);
    QByteArray leituraMemoria(const QByteArray& c, bool documento);
    QByteArray memoriaSerial() const;
    void reducaoZ();
    QByteArray status() const;
    QByteArray registrador(int n) const;
    QByteArray configuracao() const;
    QByteArray enquadrar(const QByteArray& seq, const QByteArray& cmd, const QByteArray& dados) const;
    bool imprime(const QByteArray& c) const;
    QDate hoje() const;
    void lancar(const Cupom& c, int sinal);
    void carregarYanco();
    void gravarYanco();

    QByteArray m_entrada;
    qint64 m_inicioQuadro = 0;
    QList<QByteArray> m_quadros;
    QByteArray m_ultimoQuadro, m_ultimaResposta;
    int m_trocarDC4 = 0;
    quint8 m_byteDC4 = 0;
    bool m_outraSequencia = false;
    QList<QPair<QByteArray, QByteArray>> m_dados;

    char m_doc = '0';
    std::atomic<bool> m_gaveta{false};
    Cupom m_cupom, m_ultimo;
};

}  // namespace ecfteste
