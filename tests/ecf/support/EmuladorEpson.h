#pragma once
// An Epson fiscal printer at the far end of a pseudo-terminal.
//
// The frame it takes: STX (2), the sequence byte (0x81..0xFF), the command code and its extension
// (two bytes each, high first), each parameter after an FS (28), ETX (3), then four upper-case
// hexadecimal digits of the 16-bit sum of every byte from STX through ETX as sent. Inside the code,
// the extension and the parameters each byte 2, 3 and 26..31 comes after an ESC (27). A wrong sum,
// a sequence below 0x81, or bytes that are not hexadecimal digits in the sum are answered NAK (21)
// and nothing runs; a frame left half-sent for more than 300 ms is forgotten; bytes before an STX are
// skipped.
//
// A good frame is answered ACK (6) and the reply, in one write (so the base's faults of the next
// reply, EmuladorECF, count the ACK as byte 0): STX, the command's sequence, the printer status word,
// the fiscal status word, a third field of two bytes, the return code (group, code) and, when the
// command answers data, an empty field followed by the data fields; every field after an FS and
// escaped as above; ETX and the four-digit sum. A long command (the readings, the Z) sends the
// intermediate frame STX 0x80 ETX "0085" between the ACK and its reply. The same frame sent again
// (a driver that missed the reply retransmits the identical bytes with the same sequence) is answered
// again without running twice; an NAK from the driver after a reply has the reply sent once more.
//
// The fiscal status word keeps bits 15 and 14 set and the document in progress in bits 3..0 (0000
// none, 0001 fiscal receipt, 0010 managerial report, 0011 / 0100 linked receipt, 1000 non-fiscal
// receipt); bits 5 and 6 while a cheque is printed. The printer status word: bit 0 paper low, bits 5
// and 6 a cheque ready in the slot, bit 9 (without 10) a cheque being printed or awaited, bits 9 and
// 10 a CMC7 reading under way, bit 4 its end.
//
// Commands are answered by handlers, one per code ("0402") or per code and extension ("0902/0001",
// which wins over the code alone; a handler given later for the code alone replaces both). The built-in ones cover the status and identification commands,
// the counters, totals and dates, the tables and their programming, the readings and the cheque;
// the documents' handlers (receipts, non-fiscal receipts, reports) live in EmuladorEpsonCupom.cpp,
// installed last by the constructor (instalarCupom), so they replace any built-in one of the same
// code; a test adds or replaces one with tratarComando(). A command without a handler answers 0202
// ("Comando inválido."). The fiscal state is EstadoFiscalEmulado,
// saved in its file after every command; what only this printer keeps (the counters CDC, GNFC, GRG,
// CFC, CFD, NCN, the COO of the last linked receipt, the payment phase, the kind of report open, the
// dates and times of the movement and of the last Z, summer time, the cheque slot) goes in its
// `outros` lines under "Epson.".
//
// Speed: it answers only while the line is at its speed (38,400 baud unless told), so a driver set
// to the other one hears nothing and must try again.
//
// Scripted faults on a chosen command (by code, from its n-th frame on, for k frames): silence, NAK,
// another acknowledgement byte, a reply beginning with STX instead of ACK, a return code (the command
// does not run), a reply with a wrong sum (sent right after the driver's NAK), a reply of another
// sequence (then the right one, after the driver's ACK), the intermediate frame before the reply. The
// cheque slot can be left empty for good: a cheque that is never inserted keeps the print waiting.
#include "EmuladorECF.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ecfteste {

// A command as it came: its code and extension as numbers and as the four-digit texts handlers are
// registered by, and its parameters unescaped.
struct PedidoEpson {
    quint16 codigo = 0, extensao = 0;
    QList<QByteArray> params;
    quint8 seq = 0;

    QString nome() const;           // "0A01"
    QString nomeExtensao() const;   // "0000"
    // The i-th parameter (empty when absent).
    QByteArray param(qsizetype i) const { return i < params.size() ? params.at(i) : QByteArray(); }
};

// What a command answers.
struct RespostaEpson {
    quint16 retorno = 0;  // 0x0304: out of paper, and so on
    QList<QByteArray> dados;
    // Bits added to the status words the printer's state gives.
    quint16 maisImpressora = 0, maisFiscal = 0;
    // The intermediate frame before this reply.
    bool longo = false;
};
// A refusal with this return code.
inline RespostaEpson RecusaEpson(quint16 retorno)
{
    RespostaEpson r;
    r.retorno = retorno;
    return r;
}

struct FalhaEpson {
    enum class Tipo { Silencio, NAK, ACK, SemACK, Retorno, ChecksumErrado, SeqErrada, Intermediario };
    Tipo tipo = Tipo::Silencio;
    quint8 ack = 0;        // ACK: the byte sent in place of the acknowledgement
    quint16 retorno = 0;   // Retorno: the code answered, the command not run

    static FalhaEpson silencio() { return {}; }
    static FalhaEpson nak() { return {Tipo::NAK}; }
    static FalhaEpson ackInvalido(quint8 byte) { return {Tipo::ACK, byte}; }
    static FalhaEpson semACK() { return {Tipo::SemACK}; }
    static FalhaEpson codigo(quint16 retorno) { return {Tipo::Retorno, 0, retorno}; }
    static FalhaEpson checksumErrado() { return {Tipo::ChecksumErrado}; }
    static FalhaEpson seqErrada() { return {Tipo::SeqErrada}; }
    static FalhaEpson intermediario() { return {Tipo::Intermediario}; }
};

class EmuladorEpson : public EmuladorECF {
public:
    explicit EmuladorEpson(int numeroCOM = 9, const QString& arquivoEstado = QString(), int baud = 38400);
    ~EmuladorEpson() override;

    // The speed the printer answers at (0: any).
    void velocidade(int baud) { exigirBaud(baud); }

    // What the printer says of itself; set before the driver's first command.
    struct Identidade {
        QByteArray numSerie = "EP031000000000012345";
        QByteArray numSerieMFD = "EP031000000000054321";
        QByteArray modelo = "TM-T81";
        // "FBIII" in it selects the newer item commands.
        QByteArray subModelo = "TM-T81 FBII";
        QByteArray versao = "01.00.02";
        QDate dataSB = QDate(2010, 3, 15);
        int colunas = 48;
        int casasQtd = 3, casasPreco = 2;
        bool cheque = false, cmc7 = false;
        // What the CMC7 reader reads off the cheque.
        QByteArray linhaCMC7 = "<23712345<0180001234>123456789012:";
        QByteArray cliche = "KESTRUNOVA LTDA";
        QByteArray cnpj = "12345678000195", ie = "123456789110", im = "";
        QByteArray numECF = "001", numLoja = "0001";
        QByteArray usuario = "1";
    };
    Identidade identidade;

    // --- handlers --------------------------------------------------------------------------------

    using Tratador = std::function<RespostaEpson(const PedidoEpson& pedido, EstadoFiscalEmulado& estado)>;
    // The handler of "CCCC" (any extension: it replaces every handler of the code, its extensions'
    // too) or "CCCC/EEEE" (this extension only, ahead of the code's own).
    void tratarComando(const QString& codigo, Tratador tratador);

    // --- faults ----------------------------------------------------------------------------------

    // The `ocorrencia`-th frame of this command ("CCCC" or "CCCC/EEEE") from now (1: the next) and
    // the `vezes` - 1 frames of it after that; an empty code is any command.
    void falharComando(const QString& codigo, const FalhaEpson& falha, int ocorrencia = 1, int vezes = 1);
    // The cheque slot stays empty whatever the driver waits for.
    void chequeNuncaInserido(bool nunca = true);

    // --- what came in ----------------------------------------------------------------------------

    // Every whole frame as it came (bad sums too), the commands of the good ones that ran (a
    // retransmission answered again is not run twice), and the bytes the driver sent outside frames
    // (its ACK and NAK of the replies).
    QList<QByteArray> quadros() const;
    QList<PedidoEpson> comandos() const;
    // The codes of comandos(), "CCCC" or "CCCC/EEEE" when the extension is not 0000.
    QStringList nomesComandos() const;
    QByteArray confirmacoes() const;
    void limparQuadros();

    // --- the printer's own state (in EstadoFiscalEmulado::outros) --------------------------------

    // The counters only this printer keeps: "CDC", "GNFC", "GRG", "CFC", "CFD", "NCN", "UltimoCCD".
    int contador(const char* nome) const;
    void definirContador(const char* nome, int valor);
    void contar(const char* nome) { definirContador(nome, contador(nome) + 1); }
    // The document in progress as bits 3..0 of the fiscal word; setting it sets the state as well.
    int documento() const;
    void abrirDocumento(int bits);
    // The receipt's payment phase began (it was subtotalled).
    bool emPagamento() const;
    // One more document: COO, and the first document opens the day's movement.
    void novoDocumento(EstadoFiscalEmulado& e);
    // The moments of the movement's start and of the last Z (invalid: none yet).
    QDateTime inicioMovimento() const;
    QDateTime ultimaZ() const;

    // A cheque put in the slot (printer status bits 5 and 6) or taken out.
    void inserirCheque(bool inserido = true);

    // The rate index the printer gives position `posicao`: "T01" (ICMS) or "S02" (ISSQN); the day
    // totals of EstadoFiscalEmulado are kept under it.
    static QString indiceAliquota(int posicao, bool iss);

    // The status words the printer's state gives now.
    quint16 statusImpressora() const;
    quint16 statusFiscal() const;

    // --- the fields of the wire ------------------------------------------------------------------

    // Money as hundredths, without separator ("1234" for 12,34; a negative value keeps its sign).
    static QByteArray dinheiro(const plat::Decimal& v);
    // Hundredths read back as money (digits only; anything else gives 0).
    static plat::Decimal deDinheiro(const QByteArray& t);
    static QByteArray data(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")).toLatin1(); }
    static QByteArray hora(const QTime& t) { return t.toString(QStringLiteral("HHmmss")).toLatin1(); }
    // The sum of a frame as its four upper-case hexadecimal digits.
    static QByteArray soma(const QByteArray& bytes);
    // A field escaped for the wire.
    static QByteArray escapar(const QByteArray& campo);
    // A reply frame with its sum, to the sequence `seq`.
    static QByteArray quadroResposta(quint8 seq, quint16 impressora, quint16 fiscal, quint16 retorno,
                                     const QList<QByteArray>& dados);

protected:
    void aoReceber(const QByteArray& bytes) override;

private:
    struct Roteiro {
        QString codigo;
        FalhaEpson falha;
        int pular = 0;
        int vezes = 1;
    };

    void atenderQuadro(const QByteArray& quadro);
    void executar(const QByteArray& quadro, const PedidoEpson& pedido);
    std::optional<FalhaEpson> falhaPara(const PedidoEpson& pedido);
    const Tratador* achar(const PedidoEpson& pedido) const;
    void instalarEstado();
    void instalarTabelas();
    void instalarLeituras();
    void instalarCheque();
    // The documents' commands (EmuladorEpsonCupom.cpp).
    void instalarCupom();

    std::map<QString, Tratador> m_tratadores;
    std::vector<Roteiro> m_roteiro;
    QByteArray m_pendente;
    qint64 m_ultimoByte = 0;
    QList<QByteArray> m_quadros;
    QList<PedidoEpson> m_comandos;
    QByteArray m_confirmacoes;
    // The last frame that ran and its reply, for a retransmission and for the driver's NAK.
    QByteArray m_ultimoQuadro, m_ultimaResposta;
    // Sent when the driver acknowledges the reply in flight (the right one after a wrong sequence).
    QByteArray m_aposACK;
    // The reply to send whole after the driver's NAK of a damaged one.
    QByteArray m_aposNAK;
    bool m_chequeNunca = false;
    // A reading returned through the port, in blocks: its lines and the next one to send.
    QList<QByteArray> m_leitura;
    qsizetype m_proximaLinha = 0;
};

}  // namespace ecfteste
