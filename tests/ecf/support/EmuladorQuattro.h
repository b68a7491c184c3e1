#pragma once
// A Quattro fiscal printer at the far end of a pseudo-terminal.
//
// The line: a command is ESC (27), ".", the command text and "}", with no length, sum or sequence;
// bytes before an ESC "." are noise and go unanswered, and a frame left without its "}" for more
// than 300 ms is forgotten. Every reply ends with "}":
//   ".+" + a four-digit tag (positions 3-6)   accepted; the tag moves with every acceptance;
//   ".+C" + page + data                        a counter page "27x", data from position 8;
//   ".+T" + page + data                        a table page "29x", data from position 8;
//   ".+" + register (2) + value                a register "56nn", its value from position 5;
//   ".-" + tag + text + code (3)               refused: the code in the three characters before "}";
//   ".-P005" + "00" + tag (positions 9-12)     paper: out (the command did not run, the tag of the
//                                              last acceptance) or low (it ran, a new tag).
// "28" is the status register: the last item number (3-6), "!" at 7, the clock ddmmyyhhnn (8-17),
// the day letter at 18 ("F" a Z reduction pending, "S" blocked, else "N"), the subtotal in cents
// (19-30), summer time at 54, what is still to pay (100-111), "N" at 124 when an X reading is due.
// "23" is the end-of-printing poll: character 6 "0" idle, "1" printing, "5" paper low; a printing
// command leaves pollsImpressao() busy polls behind it (and any the harness scripts).
//
// Commands: "17" opens a receipt (COO and CCF up), "01" sells (the printer works the item's total
// out as its rounding letter says), "02" discounts the last item, "04" cancels an item, "03"
// discounts and "11" surcharges the subtotal (the payment phase), "10" pays, "12" closes a receipt
// paid in full (or a linked receipt), "05" cancels the open receipt (refused 59 once totalled) or
// the last one, "08" closes a managerial report, "13S" opens one, "13N" is the X reading, "14N" the
// Z reduction, "080" a report line, "089" a paper feed, "1900" a linked receipt, "21" the drawer,
// "33", "37" and "38N" program a rate, a payment method and a non-fiscal voucher, "36" summer time,
// "5701" the rounding, "35" the clock (hhnnssddmmyy), "19" a non-fiscal receipt with "07" its items,
// "15" + two reductions (4 digits each) or "16" + two dates (ddmmyy) the printed fiscal-memory
// reading, and the same with "|" or "13|" (the X reading) sent over the line: the first ".+" block
// answers the command, each "++" the next, a block ".+" + tag + ".]}" ends it and "41" ends it
// early; "5901" to "5908" the cheque's fields and "5909" + bank + "S" + layout prints it (92 a zero
// amount, 93 a layout that is not 14 digits). Refusals: 1 unknown command, 0 a field the printer
// will not read (their own texts), 10 a rate not programmed, 17 a receipt open, 28 no receipt open,
// 44 a Z reduction due, 43 an X reading due, 55 a payment method not active, 59 totalled, 83 no such
// item, 33 a full table, 38 a reduction range that is not valid, 63 a date that is not valid, 45 a
// second Z on one day. A Z
// raises CRZ, moves the day's totals (rates, methods, vouchers) into the grand total and zeroes
// them, and writes its record (CRZ, day, grand total, gross sales) to the fiscal memory.
//
// The fiscal memory is the state file: EstadoFiscalEmulado's lines, and under "Quattro." the tag,
// the open receipt and the last one, the open document, the rounding letter, summer time and the
// X reading due, the cheque last printed and the fiscal memory ("Quattro.MF.<CRZ>=day;GT;gross");
// saved after every command.
#include "EmuladorECF.h"

#include <QList>
#include <QMap>
#include <QPair>

namespace ecfteste {

class EmuladorQuattro : public EmuladorECF {
public:
    explicit EmuladorQuattro(int numeroCOM = 5, const QString& arquivoEstado = QString());
    ~EmuladorQuattro() override;

    // The polls answered busy after each printing command (1 unless told).
    void pollsImpressao(int n);
    // "S" rounds item totals, any other letter truncates.
    void definirArredonda(char letra);
    // The day must begin with an X reading.
    void exigirLeituraX(bool exigir);
    // The command texts as they came (between ESC "." and "}"), polls among them.
    QList<QByteArray> comandos() const;
    void limparComandos();

    struct Item {
        QString aliquota;
        plat::Decimal total, desconto;
        bool cancelado = false;
    };
    struct Cupom {
        bool aberto = false, totalizado = false;
        QList<Item> itens;
        plat::Decimal ajuste;
        QList<QPair<int, plat::Decimal>> pagos;
        plat::Decimal total() const;
        plat::Decimal pago() const;
    };
    Cupom cupom() const;
    Cupom ultimo() const;
    // n more lines "LINHA nnnnnn" in every transfer, each a block of its own.
    void linhasExtrasLeitura(int n);
    // The fields of the last cheque printed, "5901" to "5909" as they came.
    QList<QByteArray> ultimoCheque() const;
    // The fiscal memory's records, by CRZ: "day;GT;gross".
    QMap<int, QString> memoriaFiscal();

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    enum class Doc { Nenhum, Venda, Gerencial, Vinculado, NaoFiscal };

    void atender(const QByteArray& comando);
    QByteArray executar(const QByteArray& c);
    static bool imprime(const QByteArray& c);

    QByteArray aceito();
    QByteArray recusa(int codigo, const QByteArray& texto) const;
    QByteArray pagina(char tipo, char codigo, const QList<QPair<int, QByteArray>>& campos, int comprimento = 127);
    QByteArray registro(const QByteArray& numero);
    QByteArray status28();
    QByteArray contadores(char codigo);
    QByteArray tabelas(char codigo);

    QByteArray vender(const QByteArray& c);
    QByteArray pagar(const QByteArray& c);
    QByteArray fechar();
    QByteArray cancelar();
    QByteArray programar(const QByteArray& c);
    QByteArray bloqueio(bool abrindo);
    QByteArray leituraMemoria(const QByteArray& c);
    QByteArray proximoBloco();
    QByteArray cheque(const QByteArray& c);
    void reducaoZ();

    void lancar(const Cupom& c, int sinal);
    QDate hoje();
    void carregar();
    void gravar();

    int m_etiqueta = 0;
    QByteArray m_ultimaEtiqueta = "0000";
    int m_pollsImpressao = 1;
    char m_arredonda = 'S';
    bool m_verao = false, m_requerX = false;
    Doc m_doc = Doc::Nenhum;
    plat::Decimal m_naoFiscal;
    Cupom m_cupom, m_ultimo;
    bool m_ultimoCancelavel = false;

    QList<QByteArray> m_blocos;
    bool m_lendo = false;
    int m_linhasExtras = 0;
    QMap<QByteArray, QByteArray> m_cheque;
    QList<QByteArray> m_ultimoCheque;

    QuadrosEscPonto m_quadros;
    QList<QByteArray> m_comandos;
};

}  // namespace ecfteste
