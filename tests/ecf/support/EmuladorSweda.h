#pragma once
// A Sweda fiscal printer of the escape-framed text protocol (the 7000 and 9000 families and the ST
// line) at the far end of a pseudo-terminal, of the model letter and firmware a test chooses.
//
// The line: a command is ESC (27), ".", the command text and "}", with no length, sum or sequence;
// bytes before an ESC "." are noise and go unanswered, and a frame left without its "}" for more
// than 300 ms is forgotten. A "}" inside the text ends the frame there. Every reply ends with "}":
//   ".+" + a four-digit tag                 accepted;
//   ".+C" / ".+T" + tag (3) + code + data   a counter ("27x") or table ("29x") reading, its code at
//                                           position 7 and its data from position 8;
//   ".+0" + tag (3) + …                     the status "28" (below);
//   ".-" + four digits + text               refused (the texts are listed below);
//   ".-P" + three status digits + "00" + a four-character tag (positions 9-12)
//                                           the status of the line: "23", the end-of-printing poll
//                                           (also "271" on the oldest generation while it prints),
//                                           and the paper signs.
// The tag of an accepted reply (positions 3-6) moves with every one. While a printing command
// prints, the polls answer the third digit "6" (busy) for pollsImpressao() polls (and for any busy
// polls the harness scripts); then "0", or the reading "271" on the oldest generation. Paper low: a
// printing command runs and is answered ".-P005" with the tag of the last accepted reply; paper out:
// it does not run and is answered ".-P005" with a blank tag.
//
// The generation follows the letter and the firmware as the printers have them: letters "A" to "E"
// by the firmware read as tenths (below 10 the first generation, which rounds item totals; 10 and 11
// the second, which rounds on 1.0 only, "1.A" read as 1.0; above that the third), "F" the fourth, "G"
// to "J" the ST line with a detail-tape memory. No firmware (empty) leaves "27G" unanswered. Each
// generation answers the command forms of its own (the subtotal discount, the item discount, the
// surcharge, the linked receipt) and refuses another's with "^PARAMETRO INVALIDO".
//
// "28": ".+0", the tag, the number of the last item (positions 7-9; not on the oldest generation),
// the document letter (position 7 on the oldest generation, else 10: "C" after a close, "E" after a
// cancellation, "V" selling, "P" in the payment phase, "N" a non-fiscal document or report), the
// document name in 8 ("VENDAS", "N.FISCAL"), its code in 2 ("08" once a receipt is paid in full),
// and around the first "!" at position p (42, 45, 47, 49 and 53 by generation): p-24 to p-13 the
// subtotal in cents, p+1 to p+10 ddmmyyhhnn, p+11 "N" (no summer time), p+52 to p+63 what is still
// due, p+64 to p+75 the amount of the open non-fiscal document, p+76 "N", p+77 "S" blocked, "F" a Z
// reduction pending, else "N".
//
// The readings and tables sit at the positions the driver reads them from: "271" (movement day,
// COO, grand total, CRZ, gross sales, cancellations, discounts, GNF, CCF, the model letter at 125),
// "27G" (first COO, CRO, firmware at 28-30), "27H" on the ST line (serial, the 12-character version
// at 28-39, GNF, GRG, CCF, COO, CDC), "273"-"275" rate totals, "276", "277", "27L" payment totals and
// the change, "277"-"27E" the non-fiscal totals, "27K" report counters, "293"-"295" rates, "295",
// "296", "29Q", "29R" payment forms, "29M"-"29P" reports, "297"-"29D" non-fiscal receipts; any other
// "27x" answers zeros and any other "29x" blanks.
//
// Commands: "17" opens a receipt (COO and CCF up), "01" sells (the printer works the item's total out
// itself, rounding or truncating as its generation does, and refuses a total that differs), "02"
// discounts the last item, "04" cancels an item, "03" discounts and "11" surcharges the subtotal,
// "630" cancels that, "10" alone enters the payment phase, "10" + form + amount pays, "12" closes
// (a receipt only once paid in full), "05" cancels the open receipt or the last one (a new COO;
// on the ST line refused "^ESTORNAR CCD" while a linked receipt of it was printed and not reversed),
// "53" reverses that linked receipt, "1900" opens a linked receipt for a form paid in the last
// receipt, "13S" a management report, "080" prints a line of either, "13N" the X reading, "14" the
// Z reduction, "08" closes an X reading; "33", "39", "32" and "38N" program the rates, payment
// forms, reports and non-fiscal receipts. The day's totals go to EstadoFiscalEmulado: each item's
// total less its discount by rate code ("T01", "S02", "F", "I", "N", "FS1" …), the item totals as
// gross sales and into the grand total, the discounts, surcharges and cancellations apart, the
// payments by form; a cancelled receipt takes its rates and forms back and adds to the cancellations.
//
// Refusals: "^COMANDO INEXISTENTE" (0001), "^PARAMETRO INVALIDO" (0002), "^CUPOM ABERTO" (0010),
// "^CUPOM NAO ABERTO" (0011), "^ITEM" (0012), "^FORMA DE PAGAMENTO" (0014), "^PAGAMENTO INSUFICIENTE"
// (0015), "^CANCELAMENTO" (0016), "^REDUCAO Z PENDENTE" (0020), "^TABELA" (0021), "^ESTORNAR CCD"
// (0037).
//
// Also: "19" + a receipt's index ("A ", "B ", then "01" for the table's third) opens a non-fiscal receipt and "07" + index + amount (12) + 40
// blanks (above the oldest generation) registers its item, "10" pays it and "12" closes it (its
// total into the receipt's line of the tables and its counter up); "21" and "42" open the drawer,
// "43" ("22" on the letter "B") reads it ".+G000" (open) or ".+G001"; "36S"/"36N" set the summer time
// that "28" shows at p+11; "35" + hhnnssddmmyy sets the clock; "44" + texts and "24" + bank, amount
// and date print a cheque, "25" cancels it, and "23" shows the cheque in place (position 5 "0") while
// one is in the slot (inserirCheque); "492" on the ST line reads the CMC-7 line ".{" + line +
// "}"; "57" identifies the application. The readings "15"/"16" (+ "|"), "55"/"56" (+ "#", ST line)
// and "13|" (ST line) answer their first ".+" block and each "++" the next, then ".]}"; "41" ends
// a reading early. Without "|" "15" and "16" print the reading.
//
// The fiscal memory is the state file: EstadoFiscalEmulado's lines, and under "Sweda." the model
// letter, firmware and ST version, the tag, the open receipt and the last one (items, adjustment,
// payments, its linked receipt), the open document and its amount; saved after every command.
#include "EmuladorECF.h"

#include <QList>
#include <QMap>
#include <QPair>

namespace ecfteste {

class EmuladorSweda : public EmuladorECF {
public:
    enum class Geracao { A = 1, B, C, D, ST };

    // A letter and firmware in the state file win over these.
    explicit EmuladorSweda(int numeroCOM = 5, const QString& arquivoEstado = QString(), char modelo = 'C',
                           const QByteArray& firmware = "1.2");
    ~EmuladorSweda() override;

    // Set before the driver's first command; `versaoST` is the 12 characters of "27H".
    void definirModelo(char modelo, const QByteArray& firmware, const QByteArray& versaoST = "01.00.05    ");
    char modelo() const;
    QByteArray firmware() const;
    Geracao geracao() const;
    bool arredonda() const;
    // Where the "!" of "28" stands.
    int posicaoExclamacao() const;

    // The polls answered busy after each printing command (1 unless told).
    void pollsImpressao(int n);
    // The command texts as they came (between ESC "." and "}"), polls among them.
    QList<QByteArray> comandos() const;
    void limparComandos();

    // The open receipt, for a test that reads what was sold.
    struct Item {
        QString aliquota;
        plat::Decimal total, desconto;
        bool cancelado = false;
    };
    struct Cupom {
        bool aberto = false, pagamento = false;
        QList<Item> itens;
        // The subtotal's discount (negative) or surcharge.
        plat::Decimal ajuste;
        // Payments by form, in order.
        QList<QPair<int, plat::Decimal>> pagos;
        // The linked receipt of it was printed and not reversed.
        bool ccd = false;
        plat::Decimal total() const;
        plat::Decimal pago() const;
    };
    Cupom cupom() const;

    // A cheque put into the slot or taken out (GetChequePronto follows it from the first call on;
    // before, "23" always shows the slot ready).
    void inserirCheque(bool inserido);
    bool chequeInserido() const;
    // Lines added to every serial reading (a long reading for a benchmark).
    void linhasExtrasLeitura(int n);
    // The last cheque's command "24" and the summer time, for a test.
    QByteArray ultimoCheque() const;
    bool horarioVerao() const;

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    enum class Doc { Nenhum, Venda, NaoFiscal, Relatorio };

    void atender(const QByteArray& comando);
    QByteArray executar(const QByteArray& c);
    static bool imprime(const QByteArray& c);

    QByteArray aceito();
    QByteArray leitura(char tipo, char codigo, int comprimento, char enche,
                       const QList<QPair<int, QByteArray>>& campos, const QByteArray& etiqueta = {});
    static QByteArray recusa(const char* codigo, const char* texto);
    QByteArray statusLinha(char terceiro, const QByteArray& etiqueta) const;
    QByteArray status28();
    QByteArray leitura27(char codigo);
    QByteArray leitura29(char codigo);

    QByteArray abrir(const QByteArray& c);
    QByteArray vender(const QByteArray& c);
    QByteArray descontoItem(const QByteArray& c);
    QByteArray cancelarItem(const QByteArray& c);
    QByteArray ajustarSubtotal(const QByteArray& c, bool desconto);
    QByteArray pagar(const QByteArray& c);
    QByteArray fechar(const QByteArray& c);
    QByteArray cancelar();
    QByteArray vincular(const QByteArray& c);
    QByteArray programar(const QByteArray& c);
    static int posicaoNaoFiscal(const QByteArray& indice);
    QByteArray naoFiscal(const QByteArray& c);
    QByteArray itemNaoFiscal(const QByteArray& c);
    QByteArray iniciarLeitura(const QByteArray& c);
    QByteArray proximoBloco();

    void lancar(const Cupom& c, int sinal);
    QDate hoje();
    void carregarSweda();
    void gravarSweda();

    char m_modelo = 'C';
    QByteArray m_firmware, m_versaoST;
    int m_etiqueta = 0;
    QByteArray m_ultimaEtiqueta;
    int m_pollsImpressao = 1;
    Doc m_doc = Doc::Nenhum;
    char m_letra = 'C';
    plat::Decimal m_valorNaoFiscal;
    Cupom m_cupom, m_ultimo;
    bool m_ultimoCancelavel = false;
    plat::Decimal m_troco;

    // The open non-fiscal receipt ("19"): its index; 0 for a linked receipt or none.
    int m_comprovante = 0;
    bool m_verao = false;
    bool m_cheque = false, m_chequeNoTeste = false;
    QByteArray m_ultimoCheque;
    int m_linhasExtras = 0;
    // The lines of the serial reading under way still to send, one block each.
    QList<QByteArray> m_blocos;
    bool m_lendo = false;

    QByteArray m_entrada;
    qint64 m_inicioQuadro = 0;
    QList<QByteArray> m_comandos;
};

}  // namespace ecfteste
