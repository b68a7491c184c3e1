#pragma once
// A Schalter fiscal printer at the far end of a pseudo-terminal, of firmware 3.10 (the newer command
// set) or 2.04 (the older one), as a test chooses.
//
// The line: a command is ESC (27), "f", the command byte, its fields and one check byte that brings
// the byte sum of the whole frame to a multiple of 256; a text line is ESC "n", the text and CR, with
// no check byte. Bytes before an ESC are noise and go unanswered. The printer knows how long each of
// its commands is; an unknown command ends after 50 ms of quiet. A frame whose sum is wrong is not
// carried out and is answered with the status 79.
//
// Replies: one status byte (0 accepted; the error codes of the printer's table: 65 in a sale, 68
// header printed, 69 no header, 73 payments short, 79 check byte, 81 paper near its end, 86 no
// payment, 88 nothing to cancel, 91 last document not a receipt, 92 rate not programmed, 102 item
// already discounted, 107 unknown command, 113 Z pending), or a data reply ESC "f" + the echoed
// command byte + the data + a check byte, of the lengths the printer has for each reading: 0xDF 8,
// 0xE0 73, 0xE1 42, 0xE2 48, 0xE3 124, 0xE4 53, 0xE5 268, 0xE7 67, 0xE8 8, DC2 748.
//
// After a printing command the 0xDF poll is left unanswered for pollsImpressao() polls (0 unless
// told) and for any busy polls the harness scripts; it is answered once printing is over. Paper low:
// a printing command runs and is answered 81; paper out: it does not run and is answered 81.
//
// What the driver reads, where it reads it: 0xDF the user number (position 4), the state letter
// (6: "L" free, "A" selling or a non-fiscal document, "{" paying, "z" a report, "q" Z pending) and
// the flags (7: 2 paper low); 0xE0 the ECF number (4-7), the mark "2" (fiscal) or "0" (non-fiscal)
// at 8, the COO at 9-14 (while selling items the open receipt's, else the next one), the clock, the open
// receipt's subtotal (31-51) and the grand total (55-72); 0xE4 the version (31-34) and the serial
// number (36-45); 0xE5 the store number, CNPJ and IE; DC2 the next Z number, the movement day, CRO,
// the first COO of the day and the day's cancellations, discounts, surcharges, gross sales and F, I
// and N totals; the tables 0xE1, 0xE2, 0xE3; 0xE8 the last item number at 6-8. Money as "1.234,56".
//
// Other documents: 0xDD makes the header just opened a non-fiscal receipt (0xD6 its items, by
// voucher index), 0xDE + COO + voucher + value a linked receipt ("Z" in the status) of a pending one
// (146 when the COO has none); a fiscal receipt closed with a payment that asks for a linked receipt
// leaves one pending in the lowest free of 30 slots, which 0xE7 n reports ("S" at 4, the payment at
// 5-6, the value at 8-27, the COO at 50-55) and which may still be printed after the day's Z. 0xC7
// after a linked receipt cancels it. DLE a managerial report, DC4 the X, DC3 the Z (CRZ up, the
// day's totals zero, GT kept, the Z kept in the fiscal memory), SYN the clock (checked, not moved),
// 0xFA the drawer, 0xEC the line feed. NAK + kind + 20 digits a fiscal-memory reading: kinds 1 and 2
// print, kinds 3 (dates) and 4 (Z range) answer the Zs of the range as text, lines ended by LF, the
// whole ended by EOT.
//
// The fiscal memory is the state file: EstadoFiscalEmulado's lines, and under "Schalter." the
// firmware, the open receipt (items, adjustment, payments) and whether the last document is a
// receipt that may be cancelled; saved after every command.
#include "EmuladorECF.h"

#include <QList>
#include <QMap>
#include <QPair>

namespace ecfteste {

class EmuladorSchalter : public EmuladorECF {
public:
    // A firmware in the state file wins over this one.
    explicit EmuladorSchalter(int numeroCOM = 7, const QString& arquivoEstado = QString(),
                              const QByteArray& firmware = "3.10");
    ~EmuladorSchalter() override;

    void definirFirmware(const QByteArray& firmware);
    QByteArray firmware() const;
    bool novo() const;
    void pollsImpressao(int n);

    // The command frames as they came (the command byte and fields, without ESC "f" and the check
    // byte; text lines as "n" + text), polls among them.
    QList<QByteArray> comandos() const;
    // The same without the readings (status polls, 0xE0 to 0xE8, DC2): what prints or programs.
    QList<QByteArray> executados() const;
    void limparComandos();

    struct Item {
        QString aliquota;
        plat::Decimal total, desconto;
        bool cancelado = false;
    };
    struct Pendente {
        int forma = 0;
        plat::Decimal valor;
        int coo = 0;
    };
    struct Cupom {
        bool aberto = false, pagamento = false;
        bool naoFiscal = false;
        QList<Item> itens;
        plat::Decimal ajuste;
        QList<QPair<QString, plat::Decimal>> pagos;
        plat::Decimal total() const;
        plat::Decimal pago() const;
    };
    Cupom cupom() const;
    // The pending linked receipts by slot (0-29).
    QMap<int, Pendente> pendentes() const;
    void definirPendente(int slot, const Pendente& p);

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    enum class Doc { Nenhum, Venda, Relatorio, Cabecalho, Vinculado };

    void extrairQuadros(bool ocioso);
    void atender(const QByteArray& comando, bool somaBoa);
    QByteArray executar(const QByteArray& c);
    static bool imprime(const QByteArray& c);
    static int tamanhoCampos(const QByteArray& c);

    QByteArray dados(char comando, int comprimento, const QList<QPair<int, QByteArray>>& campos) const;
    QByteArray status();
    QByteArray dadosVenda();
    QByteArray dadosLeituraX();

    QByteArray abrir();
    QByteArray vender(const QByteArray& c);
    QByteArray descontoItem(const QByteArray& c);
    QByteArray cancelarItem(const QByteArray& c);
    QByteArray ajustar(const QByteArray& c);
    QByteArray pagar(const QByteArray& c);
    QByteArray fechar();
    QByteArray cancelarAberto();
    QByteArray cancelarUltimo();
    QByteArray programar(const QByteArray& c);
    bool aliquotaValida(const QString& indice);
    QByteArray abrirNaoFiscal();
    QByteArray itemNaoFiscal(const QByteArray& f);
    QByteArray abrirVinculado(const QByteArray& f);
    QByteArray pendente(const QByteArray& f) const;
    QByteArray reducaoZ();
    QByteArray leituraMF(const QByteArray& f);
    QByteArray relogio(const QByteArray& f) const;

    void lancar(const Cupom& c, int sinal);
    void carregarSchalter();
    void gravarSchalter();

    QByteArray m_firmware;
    int m_pollsImpressao = 0;
    Doc m_doc = Doc::Nenhum;
    Cupom m_cupom, m_ultimo;
    bool m_ultimoCancelavel = false;
    bool m_ultimoVinculado = false;
    QMap<int, Pendente> m_pendentes;

    QByteArray m_entrada;
    qint64 m_ultimoByte = 0;
    QList<QByteArray> m_comandos;
};

}  // namespace ecfteste
