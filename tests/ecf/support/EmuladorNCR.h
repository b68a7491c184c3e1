#pragma once
// An NCR 7167/7197 fiscal printer at the far end of a pseudo-terminal.
//
// The link: SYN (22) is answered SYN and the sequence of the last command taken (0 before any). A
// command packet is SOH (1), its sequence, its command byte, the length N of its parameter block, the
// block (each parameter ended by "\"), and a check byte (the sum of the bytes from the sequence to the
// end of the block, modulo 256). A whole packet with a right check is answered ACK (6) and run; a
// wrong check is answered NAK (21) and nothing runs; a packet that repeats the last one taken (same
// sequence, same bytes: the driver sending again after a lost ACK) is acknowledged and not run
// again. ENQ (5) asks for the reply to the last command: a data reply SOH, sequence, command, length
// (two bytes, low first), the data and its check byte (the sum of every byte between SOH and it), the
// fields cut to the widths of the printer's table; or a refusal CAN (24), the sequence and command,
// error group and code. Bytes before an SOH, SYN or ENQ are skipped; a packet left half sent for
// 300 ms is forgotten.
//
// The harness's faults of "the next reply" (EmuladorECF) fall on the replies to ENQ; the control
// bytes (ACK, NAK, DC1, the SYN answer) go out apart. Of the harness's printer conditions: a script
// (roteirizar) is matched on the command byte followed by its parameter block as it came (each
// parameter ended by "\"), takes effect when the packet is taken and answers at the ENQ; the busy
// polls (ocupar) are ENQs answered DC1; the paper low is field 0 of command 66, out of paper refuses
// every command that prints with 21/64; off line answers nothing. This printer's own faults: a DC1
// storm (DC1 in place of the next n answers of any kind, to SYN and packets too, or every answer
// until freed), and scripted faults on a chosen command's packet (silence, NAK, DC1, another byte,
// an ACK lost after the command ran, a refusal) or on its ENQ (silence, DC1, NAK, another byte, the
// reply with a wrong check byte).
//
// The fiscal state is EstadoFiscalEmulado, saved after every command that changes it: counters, the
// day's totals by rate, gross sales, grand total, the days of the movement and of the last Z, the
// rates and payment methods; what only this printer keeps goes under "NCR." in the same file: the
// last sequence, the open document with its items and payments, the grand total at the start of the
// day, the day's first COO, the summer-time flag, the last cheque printed ("NCR.Cheque") and the last
// fiscal-memory reading ("NCR.LeituraMF": the command and its two limits). A day whose movement is open takes documents until
// 02:00 of the next one, after which the Z is due; a day closed by its Z takes none until the X
// reading that opens the next (command 18), allowed from 02:00 of the day after.
#include "EmuladorECF.h"

#include <Decimal.h>

#include <QList>
#include <QMap>

#include <functional>
#include <optional>
#include <vector>

namespace ecfteste {

struct FalhaNCR {
    enum class Tipo {
        Silencio,    // nothing answered (to the packet: the command is not taken)
        NAK,         // to the packet only
        DC1,         // busy: the packet is not taken, or the reply is kept for the next ENQ
        Byte,        // this byte in place of the answer
        ACKPerdido,  // to the packet: the command runs, its ACK never leaves
        Recusa,      // to the packet: ACK, the command does not run, the reply is CAN grupo/codigo
        Corrompida,  // to ENQ: the reply with its check byte wrong
    };
    Tipo tipo = Tipo::Silencio;
    quint8 byte = 0;
    quint8 grupo = 0, codigo = 0;

    static FalhaNCR silencio() { return {}; }
    static FalhaNCR nak() { return {Tipo::NAK}; }
    static FalhaNCR dc1() { return {Tipo::DC1}; }
    static FalhaNCR outroByte(quint8 b) { return {Tipo::Byte, b}; }
    static FalhaNCR ackPerdido() { return {Tipo::ACKPerdido}; }
    static FalhaNCR recusa(quint8 grupo, quint8 codigo) { return {Tipo::Recusa, 0, grupo, codigo}; }
    static FalhaNCR corrompida() { return {Tipo::Corrompida}; }
};

class EmuladorNCR : public EmuladorECF {
public:
    explicit EmuladorNCR(int numeroCOM = 9, const QString& arquivoEstado = QString());
    ~EmuladorNCR() override;

    // What the printer says of itself; set before the driver's first command.
    struct Identidade {
        QByteArray numSerie = "NC010700000000001234";
        QByteArray cnpj = "12.345.678/0001-95", ie = "123.456.789.110";
        int numLoja = 1, numECF = 1;
        QByteArray versao[3] = {"01", "02", "03"};
        int colunas = 48;
        bool cheque = false, cmc7 = false;
        // What the CMC-7 reader reads from the cheque in it.
        QByteArray linhaCMC7 = "<34191234<0012345678>123456789012:";
        bool intervencao = false;
        bool poucoPapel = false, gavetaAberta = false;
    };
    Identidade identidade;

    // --- what came in ----------------------------------------------------------------------------

    // Every whole packet with a right check, as it came (SOH to check byte), in order.
    QList<QByteArray> pacotes() const;
    // The command bytes that ran, in order (a repeated packet is not here twice).
    QList<quint8> executados() const;
    int enqs() const;
    int syns() const;
    void limparPacotes();

    // --- faults ----------------------------------------------------------------------------------

    // A DC1 storm: DC1 in place of the next n answers (to SYN, to a packet, to ENQ); -1: every answer
    // until liberar().
    void tempestadeDC1(int respostas);
    void liberar() { tempestadeDC1(0); }
    // The `ocorrencia`-th packet of this command from now (1: the next) and the `vezes` - 1 after it;
    // command 0 is any command.
    void falharPacote(quint8 comando, const FalhaNCR& falha, int ocorrencia = 1, int vezes = 1);
    // The same on the ENQs that ask for that command's reply.
    void falharConsulta(quint8 comando, const FalhaNCR& falha, int ocorrencia = 1, int vezes = 1);
    // The next reply to ENQ, or to SYN, is these bytes, as they are.
    void respostaBruta(const QByteArray& bytes);
    void respostaSYN(const QByteArray& bytes);
    // Forgets the scripted faults not yet used.
    void limparFalhas();
    // The reply's data to a command in place of the built-in one (an empty optional falls back on it);
    // a pair (grupo, codigo) in `recusa` refuses instead.
    struct Resposta {
        QList<QByteArray> campos;
        std::optional<std::pair<quint8, quint8>> recusa;
    };
    std::function<std::optional<Resposta>(quint8 comando, const QList<QByteArray>& parametros)> aoComando;

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    struct Roteiro {
        quint8 comando = 0;
        bool consulta = false;
        FalhaNCR falha;
        int pular = 0, vezes = 1;
    };
    struct Item {
        QString indice;  // "01" … or "F1", "I1", "N1"
        plat::Decimal total, desconto, acrescimo;
        bool cancelado = false;
    };
    struct Pagamento {
        QString codigo;
        plat::Decimal valor;
        int vinculado = 0;  // 0 none allowed, 1 allowed, 2 issued, 3 reversed
    };
    // The open document (tipo 15: none) and the last one, which a cancellation may take back.
    struct Documento {
        int tipo = 15;
        int fase = 0;
        QList<Item> itens;
        QList<Pagamento> pagamentos;
        plat::Decimal ajuste;
        bool ultimoCancelavel = false;
        plat::Decimal ultimoLiquido;
        // What the document put on each rate's day total, for its cancellation to take back.
        QMap<QString, plat::Decimal> porIndice;
    };

    bool faltaPacote(int& tamanho) const;
    void tratarPacote(const QByteArray& pacote);
    void tratarENQ();
    void tratarSYN();
    bool consumirOcupado();
    std::optional<FalhaNCR> falhaPara(quint8 comando, bool consulta);
    void controle(char byte);
    QByteArray executar(quint8 comando, const QList<QByteArray>& p);
    QByteArray dados(quint8 comando, const QList<QByteArray>& campos) const;
    QByteArray recusa(quint8 grupo, quint8 codigo) const;
    QByteArray montarResposta(quint8 comando, const QByteArray& dados) const;

    // The fiscal rules.
    bool diaAberto() const;
    bool zDevida() const;
    plat::Decimal subtotal() const;
    plat::Decimal pago() const;
    void lancar(const QString& indice, const plat::Decimal& valor);
    void carregarDocumento();
    void gravarDocumento();

    QByteArray m_pendente;
    qint64 m_ultimoByteMs = 0;
    QList<QByteArray> m_pacotes;
    QList<quint8> m_executados;
    QByteArray m_ultimoPacote;
    quint8 m_seq = 0, m_cmd = 0;
    QByteArray m_resposta;
    QByteArray m_bruta, m_brutaSYN;
    int m_tempestade = 0;
    // The script met by the command whose reply is pending, applied at the ENQ that sends it.
    std::optional<RespostaRoteiro> m_roteiroPendente;
    int m_iteradorPagamento = 0, m_iteradorNaoFiscal = 0;
    int m_enqs = 0, m_syns = 0;
    std::vector<Roteiro> m_roteiro;
    Documento m_doc;
};

}  // namespace ecfteste
