#pragma once
// A DataRegis fiscal printer at the far end of a pseudo-terminal, of the firmware family a test
// chooses (03, 04, 05, 06 or a later one).
//
// The line: a command is FE, a sequence byte, the command character, L (the number of parameter
// bytes) and the parameters, then a check byte, the sum of the command character, L and the
// parameters modulo 256. Bytes before an FE are noise; a frame whose check does not add up is
// dropped unanswered (counted in quadrosRecusados()), and one left half-sent for more than 300 ms is
// forgotten. Replies:
//   04 0D                    executed, no data;
//   08 + records             executed, with data: each record is FE, three header bytes (the
//                            sequence of the command, the record's number from 1, the command
//                            character as its echo), the data, a check byte, 1A on the last record,
//                            and CR. The first record follows the 08; each further one waits for an
//                            EOT (04) from the driver. Data is cut in records of 120 bytes at most;
//   06 0D                    refused or a condition to report: the next "R" carries its letter at
//                            character 6 of its data, then the condition goes back to K.
// The check byte of a record is the sum of its data modulo 256, moved off CR, SUB and FE (a CR
// there would end the record early).
//
// "R": the state letter (L free, V selling, F paying, O a Z reduction pending), "S" ("N": paper
// low), "S", "N" (drawer closed), "S", the condition letter, two blanks. While busy polls are due
// the state letter is X (printing). Paper out: a printing command does not run and reports P.
//
// Identification per family: version 03 answers "PS", 04 "PA", the others "l"; each refuses the
// other two (condition I), as a command of another family is refused. "PS"/"PA": the version at
// 1-5, the printer number at 7-9, the serial at 14-19, CNPJ 141-160, IE 161-180. "l": the printer
// number at 15-17, the serial at 32-38, the version at 39-43, CNPJ 195-213, IE 215-233.
//
// Readings where the driver cuts them: "d" (date and time "dd/mm/yy hh:mm", the COO at 16-21 on
// 03/04 and at 15-20 with the grand total at 21-36 on the others), "gSN" (CRZ, first COO, grand
// total, gross sales, cancellations, surcharges, discounts) and "GSN" (rate totals from 230, 33 a
// rate) on 03/04, "o" (CRO, CRZ, CCF, first COO; also on 04) and "V" (gross sales and the adjustments, ICMS and
// ISS apart) on the others, "C" the subtotal ("S" and what is still due, or "T" and the change).
// Tables: "Q" (03/04) and "p" rates, "f" (03/04) and "L" payment forms, "q" and "W" non-fiscal
// receipts, "m" units (05/06); "Z01", "t01", "e01", "s01" program them.
//
// The receipt: an item ("A", "a", "v", "w"; on 05/06 with a unit index) opens it, "b" cancels an
// item by its record, "S" prints the footer, "D" and "c" pay (the adjustment of "c" goes on the
// subtotal before the payment), the receipt closing by itself once paid in full; "F" cancels the
// open receipt, or the last one. Each item's total (truncated to the cent, or rounded on a
// three-decimal price) less or plus its percentage goes to its rate and the gross sales.
//
// The other documents: "GNS" (03/04) and "G" print the X reading, "HN" (03/04) and "H" the Z
// reduction (CRZ and COO up, the day's totals and the payment totals zero, the grand total kept),
// "GSN" on the newer ones returns the X reading as text. "j" (03/04) or "j00" with blanks opens
// the managerial report, "J" with a payment index (03/04) or a voucher index and blanks the linked
// receipt; further "j…"/"J…" are its lines (kept in linhasDocumento(); report lines "j…" also in a
// linked receipt, where the feed and cut between its copies come); "k" (refused on demand) or
// "K" closes it. An "A" whose code is 90-99 with quantity 001000 and 000000 at its end is an item
// of a non-fiscal receipt (the voucher of that place in "W"), paid by "D". "d" carries V at
// character 15 (03/04) or 9 while on summer time; "TA" enters it, "TD" leaves it. "O" sets the
// operator (six digits on 03/04, ten on the others), read back in "gSN" at 8-13 or "l" at 22-31.
// "IN" (dates, not on 03/04), "iN" (reductions) print the fiscal-memory reading, "IS" returns it as
// text; each is kept in leiturasMF(). "UA" prints a cheque (model 20, value 14, payee 50, city 20,
// date 6), the last one in cheque(); "N" opens the drawer.
//
// The fiscal memory is the state file: EstadoFiscalEmulado's lines, and under "DataRegis." the
// family, printer number, serial, rates, the open receipt and whether the last one may be
// cancelled; saved after every command.
#include "EmuladorECF.h"

#include <QList>

namespace ecfteste {

class EmuladorDataRegis : public EmuladorECF {
public:
    enum class Familia { V03, V04, V05, V06, Outra };

    // A family in the state file wins over this one.
    explicit EmuladorDataRegis(int numeroCOM = 5, const QString& arquivoEstado = QString(),
                               Familia familia = Familia::V05);
    ~EmuladorDataRegis() override;

    void definirFamilia(Familia f);
    Familia familia() const;
    // The five characters the printer reports ("01.03" …).
    QByteArray versao() const;
    void definirIdentidade(const QByteArray& numECF, const QByteArray& serie);

    // The next n replies with data carry a wrong echo byte (the third header byte).
    void trocarEco(int respostas = 1);
    // The polls answered busy after each printing command (0 unless told).
    void pollsImpressao(int n);
    // Every reply and every further record from now on goes `ms` late (0: at once), as from a
    // printer busy elsewhere: the driver's reads find nothing for a while between two records.
    void atrasarRespostas(int ms);
    // The commands as they came (the command character and its parameters), "R" among them.
    QList<QByteArray> comandos() const;
    void limparComandos();
    int quadrosRecusados() const;

    struct Item {
        QByteArray registro;
        QByteArray aliquota;
        plat::Decimal total;
        bool cancelado = false;
    };
    struct Cupom {
        bool aberto = false;
        QList<Item> itens;
        plat::Decimal ajuste, pago;
        plat::Decimal total() const;
    };
    Cupom cupom() const;

    // "k" refused (condition I) while set.
    void recusarK(bool recusar);
    // The lines of the report or linked receipt open or last closed, as sent (prefix cut).
    QList<QByteArray> linhasDocumento() const;
    // The fiscal-memory readings and the last cheque, as the commands came.
    QList<QByteArray> leiturasMF() const;
    QByteArray cheque() const;
    bool horarioVerao() const;
    void definirHorarioVerao(bool verao);
    QByteArray operador() const;

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    struct Taxa {
        char letra;
        plat::Decimal valor;
    };

    void atender(quint8 seq, const QByteArray& comando);
    QByteArray executar(const QByteArray& c, bool& dados);
    static bool imprime(const QByteArray& c);
    bool antiga() const { return m_familia == Familia::V03 || m_familia == Familia::V04; }
    bool comUnidade() const { return m_familia == Familia::V05 || m_familia == Familia::V06; }
    void proximoRegistro();
    void esperarAtraso() const;

    QByteArray status();
    QByteArray identificacao();
    QByteArray data();
    QByteArray contadores(const QByteArray& c);
    QByteArray totaisTaxas();
    QByteArray taxas();
    QByteArray formas();
    QByteArray subtotal();
    QByteArray vender(const QByteArray& c);
    QByteArray cancelarItem(const QByteArray& c);
    QByteArray pagar(const QByteArray& c);
    QByteArray cancelar();
    QByteArray documento(const QByteArray& c);
    QByteArray itemNaoFiscal(const QByteArray& c);
    QByteArray leituraMF(const QByteArray& c, bool& dados);
    QByteArray reducao();

    void lancar(const Cupom& c, int sinal);
    void carregar();
    void gravar();

    Familia m_familia = Familia::V05;
    QByteArray m_numECF = "001", m_serie = "DR12345";
    QList<Taxa> m_taxas;
    QList<QByteArray> m_unidades;
    Cupom m_cupom, m_ultimo;
    // The non-fiscal receipt open: its total; what is paid.
    bool m_nfAberto = false;
    plat::Decimal m_nfTotal, m_nfPago;
    // 0 none, 'j' a managerial report, 'J' a linked receipt open.
    char m_documento = 0;
    QList<QByteArray> m_linhasDocumento;
    bool m_recusarK = false;
    bool m_verao = false;
    QByteArray m_operador = "0";
    QList<QByteArray> m_leiturasMF;
    QByteArray m_cheque;
    bool m_ultimoCancelavel = false;
    char m_condicao = 'K';
    int m_trocarEco = 0;
    int m_pollsImpressao = 0;
    std::atomic<int> m_atraso{0};
    int m_recusados = 0;

    // The records of the reply still to send, one per EOT.
    QList<QByteArray> m_pendentes;
    QByteArray m_entrada;
    qint64 m_inicioQuadro = 0;
    QList<QByteArray> m_comandos;
};

}  // namespace ecfteste
