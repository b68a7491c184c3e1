#pragma once
// An ICash fiscal printer at the far end of a pseudo-terminal.
//
// The link: a command frame is STX (2), the command text, ETX (3) and two check bytes, the sum of
// every byte from STX to ETX, high byte first. Bytes before an STX are skipped; a frame left half
// sent for 300 ms is forgotten. A frame whose check is wrong is answered NAK (21) and nothing runs;
// a whole frame is answered ACK (6) at once, run, and answered: ST1 (the printer's state), ST2 (its
// error, blank when none), then for a command with data STX, two bytes (the command's first two
// characters), the data, ETX and the two check bytes of STX to ETX. A command without data, and
// every refusal, is answered ST1 and ST2 alone. The driver answers the reply: ACK takes it, NAK asks
// for it again (sent once more as it was; with the faults of "the next reply" that are due).
//
// Commands: "10" state; "200" open; "2C" consumer (in a fiscal or a non-fiscal receipt); "21" item
// (its number in the data); "26" item discount or surcharge; "25" item cancelled; "27" subtotal
// adjustment; "22" payment; "23" message block; "17" close; "29" cancel the open receipt, "2A" the
// last one; "2E" subtotal and amount paid; "0A" payment method and "09" voucher programmed.
// Documents: "5601" managerial report, "570" + its line, "58" its end; "47" + payment + "01" + value
// + COO the linked receipt of the last receipt's payment, "420" + its line, "43" its end; "30" the
// non-fiscal receipt, "31" + value + voucher its item, "37" its adjustment, "32" its payment, "33"
// its message block, "18" its close, "38" its cancellation while open, "39" the last one's; "41" +
// voucher + payment + value (+ a message block) a withdrawal or supply; "45" the drawer; "44" + nn
// paper feed. Readings: "510" X printed, "650" X as text; "72" + clock correction the Z ("1" + s: the
// clock set s seconds back, "0" + s forward, on the state file's standing clock); "54" + four + four
// digits + "1"/"0" and "55" + ddmmyyyy twice + "1"/"0" the fiscal memory printed, "660" as text (the
// whole memory: the printer takes no range); "71" summer time in or out; "70" + ten characters the
// operator. "650" and "660" answer in the serial data layout: ST1, ST2, STX, two bytes, the text, form
// feed, ST1 and ST2, and no ACK is awaited. "67" + nnn a register, 000 to 095: 000 CRO, 001 CRZ, 002
// the day's first COO and the COO, 003 GNF, 004 CCF, 005 GRG, 008 CDC, 009 grand total, 010 gross
// sales, 011 cancellations, 012 discounts, 013 surcharges, 019-035 the rates, 036-041 substituted,
// exempt and non-taxed (ICMS then ISS, laid out as a rate), 045-064 the vouchers, 065-074 the payment
// methods, 081 the clock (ddmmyyyyhhmmss), 082 the flags (drawer, paper, summer time), 083 the
// movement's day, 085 store, 086 printer number, 089 the firmware version, 090 the operator, 091 the
// serial number, 094 CNPJ, 095 IE; the others blank. Any other text is refused with "$".
//
// Each Z raises CRZ and COO, takes the day's totals, gross sales, discounts, cancellations and the
// vouchers' and payments' totals to zero, keeps the grand total (which every receipt already raised),
// and writes the day into the fiscal memory: "ICash.MF.nnnn=dd/mm/yyyy;gross;grand total" in the
// state file, which "54", "55" and "660" read.
//
// Of the harness's printer conditions: a script (roteirizar) is matched on the command text; the
// paper low shows in the flags' second character ("0"), out of paper refuses every printing command
// with "O"; off line answers nothing, not even ACK. This printer keeps no busy state to poll. Its
// own faults: the next n frames answered with another byte instead of ACK (0: silence; the command
// does not run), and the next n replies sent with a wrong low check byte (NAK'd replies included).
//
// The fiscal state is EstadoFiscalEmulado, saved after every command that changes it; what only this
// printer keeps goes under "ICash." in the same file: ST1, the open receipt (its items, payments,
// adjustment, whether the consumer came), the last receipt's worth for its cancellation.
#include "EmuladorECF.h"

#include <Decimal.h>

#include <QList>

namespace ecfteste {

class EmuladorICash : public EmuladorECF {
public:
    explicit EmuladorICash(int numeroCOM = 13, const QString& arquivoEstado = QString());
    ~EmuladorICash() override;

    struct Identidade {
        QByteArray versao = "01.05.00";
        QByteArray numSerie = "IC0101000000000123";
        QByteArray loja = "0001", numECF = "001", cnpj = "12345678000195", ie = "123456789";
        bool gavetaAberta = false, horarioVerao = false;
    };
    Identidade identidade;

    // Every whole frame's command text with a right check, in order (a NAK'd frame is not here).
    QList<QByteArray> comandos() const;
    // The frames as they came, STX to the check bytes, right or wrong.
    QList<QByteArray> quadros() const;
    // ACK and NAK the driver sent after replies.
    int acksRecebidos() const;
    int naksRecebidos() const;
    void limparComandos();

    // The next n frames (of the commands that begin with `comando`, "" any) answered `byte` in place
    // of ACK (0: nothing); the command does not run.
    void responderAoQuadro(char byte, int quadros = 1, const QByteArray& comando = {});
    // The next n replies sent with their low check byte wrong.
    void corromperRespostas(int respostas);

    // The receipt open now (ST1 "1" to "5"); the state byte now.
    bool cupomAberto() const;
    char st1() const;

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    struct Item {
        QString indice;  // "T01" … or "F1", "I1", "N1"
        plat::Decimal total, ajuste;
        bool cancelado = false;
    };
    struct Pagamento {
        int forma = 0;
        plat::Decimal valor;
    };

    void tratarQuadro(const QByteArray& quadro);
    void enviarResposta(const QByteArray& r);
    // The reply with this printer's own fault applied when one is due (a wrong low check byte).
    QByteArray comFalhaPropria(const QByteArray& r);
    QByteArray executar(const QByteArray& cmd, char& st2);
    // The documents and readings of EmuladorICashDocumentos.cpp (null: not one of them, `st2` as it was).
    std::optional<QByteArray> executarDocumento(const QByteArray& cmd, char& st2);
    void reducaoZ(const QByteArray& correcao);
    QByteArray memoriaFiscal() const;
    QByteArray leituraX() const;
    void lancarNaoFiscal(int sinal);
    QByteArray registrador(int n, char& st2);
    QByteArray montar(const QByteArray& cmd, const QByteArray& dados, char st2);

    plat::Decimal subtotal() const;
    plat::Decimal pago() const;
    void lancarCupom(int sinal);
    void carregarCupom();
    void gravarCupom();

    QByteArray m_pendente;
    qint64 m_ultimoByteMs = 0;
    QList<QByteArray> m_comandos, m_quadros;
    QByteArray m_ultimaResposta;
    bool m_aguardandoACK = false;
    int m_acks = 0, m_naks = 0;
    char m_byteQuadro = 0;
    int m_quadrosFalhos = 0;
    QByteArray m_quadroComando;
    int m_corromper = 0;

    char m_st1 = '0';
    QList<Item> m_itens;
    QList<Pagamento> m_pagamentos;
    plat::Decimal m_ajuste;
    bool m_consumidor = false;
    int m_mensagens = 0;
    // The last receipt closed, while nothing came after it: what its cancellation takes back.
    bool m_ultimoCancelavel = false;
    // The non-fiscal receipt: its items (voucher, value), adjustment and payments; the last one closed
    // while nothing came after it.
    QList<std::pair<int, plat::Decimal>> m_itensNF;
    plat::Decimal m_ajusteNF;
    QList<Pagamento> m_pagamentosNF;
    bool m_ultimoNFCancelavel = false;
};

}  // namespace ecfteste
