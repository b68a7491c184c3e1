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
// Commands: "10" state; "200" open; "2C" consumer; "21" item (its number in the data); "26" item
// discount or surcharge; "25" item cancelled; "27" subtotal adjustment; "22" payment; "23" message
// block; "17" close; "29" cancel the open receipt, "2A" the last one; "2E" subtotal and amount paid;
// "0A" payment method and "09" voucher programmed; "67" + nnn a register: 000 CRO, 001 CRZ, 002 the
// day's first COO and the COO, 004 CCF, 009 grand total, 010 gross sales, 019-035 the rates, 045-064
// the vouchers, 065-074 the payment methods, 082 the flags (drawer, paper, summer time), 089 the
// firmware version, 091 the serial number. Any other text is refused with "$".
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

    // The receipt open now (ST1 "1" to "5").
    bool cupomAberto() const;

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
};

}  // namespace ecfteste
