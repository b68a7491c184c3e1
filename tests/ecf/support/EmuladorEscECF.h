#pragma once
// An ESC/ECF fiscal printer at the far end of a pseudo-terminal, of the maker a test chooses.
//
// The line: SYN (22) alone is answered SYN and the sequence of the last command the printer ran (the
// driver goes on from the next one). A command frame is SOH (1), SEQ, CMD, EXT, TBC (two bytes, low
// first), BRC (TBC bytes: each parameter followed by "|") and CHK, the sum of every byte from SEQ to
// the end of BRC modulo 256. A good frame is answered ACK (6) and runs at once; its reply waits for
// the driver's status request ENQ (5) + SPR, the number of the block wanted (0 the first): a full
// reply SOH, SEQ, CMD, EXT, CAT, RET (reason or ECF byte, Fisco, SPR, Fabricante), TBR (low first),
// BRS and CHK (from SEQ to the end of BRS). With CAT 0, bit 0 of the ECF byte marks the last block;
// a long reply comes in blocks of at most tamanhoBloco() bytes, each holding whole fields, so the
// driver asks for ENQ 1, 2 … until the last one. A command whose handler says it is busy answers
// DC1 (17) + CAT + RET (six bytes, all zero) to that many polls before its reply.
//
// Refusals: a frame with a wrong CHK is answered by the short status NAK (21), CAT 15, reason 2;
// bytes that begin no frame (noise, garbage before a frame) are answered, once the line falls quiet,
// by NAK, CAT 15, reason 1, which asks the driver to synchronise again; a frame left half-sent for
// more than 300 ms is forgotten. A frame of the same SEQ as the last one that ran (the driver sent it
// again after missing its reply) is acknowledged and answered again without running twice, and the
// sequence does not move. A command with no handler is refused CAT 1 / 1; a register nobody answers,
// CAT 2 / 1.
//
// The base's faults of the next reply (EmuladorECF) apply to the answers to ENQ and SYN and to the
// short NAKs, never to the ACK.
//
// The maker is field 1 of information register "15|0" (command 26), chosen per emulator: "BEMATECH",
// "DARUMA", "EPSON" or any other name. A Daruma printer reports a blocked printer in bit 4 and a
// pending Z reduction in bit 5 of the Fabricante byte of every reply; each maker answers its own
// registers ("99|…" of Bematech and Epson, "200|129" and "130" of Daruma) with the identity below.
// Register "16|5" gives the document in progress: 0 none, 10 a receipt, 11 its payment phase, 20 a
// non-fiscal receipt, 30 a report; a test overrides any register with definirRegistrador().
//
// Commands are answered by handlers, one per command number (255 per extension); registers by
// number ("16", the handler gets the index) or by their whole text ("99|21"), the text winning. The
// fiscal state is EstadoFiscalEmulado, saved in its file after every command that ran; the printer's
// own keeping (its sequence, the payment phase, what the documents and the Z data add) goes in the
// `outros` lines under "EscECF.". The register, document and Z handlers beyond these live in
// EmuladorEscECFEstado.cpp, EmuladorEscECFCupom.cpp and EmuladorEscECFReducaoZ.cpp, installed by the
// constructor in that order after the built-in ones.
//
// Scripted faults on a chosen command (by number, from its n-th frame on, for k frames): silence to
// the polls after the ACK, busy for k polls, busy before the ACK (the frame answered DC1 and not run),
// a short NAK of a chosen CAT and reason (the frame not run), a reply of another SEQ before the right
// one, a CAT and reason in the full reply (the command not run).
#include "EmuladorECF.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ecfteste {

// A command as it came: its numbers, the parameter block and its parameters.
struct PedidoEscECF {
    quint8 seq = 0, cmd = 0, ext = 0;
    QByteArray brc;
    // BRC split at each "|" (the last "|" closes the last parameter).
    QList<QByteArray> params;
    QByteArray param(qsizetype i) const { return i < params.size() ? params.at(i) : QByteArray(); }
    // BRC without its closing "|": an information register's name ("15|0") whole.
    QByteArray texto() const { return brc.endsWith('|') ? brc.left(brc.size() - 1) : brc; }
};

// What a command answers.
struct RespostaEscECF {
    quint8 cat = 0;
    // The ECF byte: the reason of a refusal (with CAT 0 the last-block bit is the printer's own).
    quint8 motivo = 0;
    quint8 fisco = 0, spr = 0;
    // Added to the maker's flags of the state.
    quint8 fabricante = 0;
    // Each followed by "|" in BRS.
    QList<QByteArray> campos;
    // Busy (DC1) answers to the polls before the reply.
    int ocupado = 0;
};
inline RespostaEscECF RecusaEscECF(quint8 cat, quint8 motivo)
{
    RespostaEscECF r;
    r.cat = cat;
    r.motivo = motivo;
    return r;
}

struct FalhaEscECF {
    enum class Tipo { SilencioAposACK, Ocupado, OcupadoAntesACK, NAK, SeqErrada, Erro };
    Tipo tipo = Tipo::SilencioAposACK;
    // SilencioAposACK: polls left unanswered; Ocupado: busy answers.
    int vezes = 1;
    quint8 cat = 0, motivo = 0, spr = 0, fabricante = 0;

    static FalhaEscECF silencioAposACK(int polls = 1) { return {Tipo::SilencioAposACK, polls}; }
    static FalhaEscECF ocupado(int polls) { return {Tipo::Ocupado, polls}; }
    static FalhaEscECF ocupadoAntesACK() { return {Tipo::OcupadoAntesACK}; }
    static FalhaEscECF nak(quint8 cat, quint8 motivo) { return {Tipo::NAK, 1, cat, motivo}; }
    static FalhaEscECF seqErrada() { return {Tipo::SeqErrada}; }
    static FalhaEscECF erro(quint8 cat, quint8 motivo, quint8 spr = 0, quint8 fabricante = 0)
    {
        return {Tipo::Erro, 1, cat, motivo, spr, fabricante};
    }
};

class EmuladorEscECF : public EmuladorECF {
public:
    explicit EmuladorEscECF(int numeroCOM = 9, const QString& arquivoEstado = QString(),
                            const QByteArray& marca = "EPSON");
    ~EmuladorEscECF() override;

    // What the printer says of itself (register "15|n" is field n of "15|0"); set before the
    // driver's first command.
    struct Identidade {
        QByteArray marca;
        QByteArray modelo = "ECF-IF MFD";
        QByteArray tipo = "ECF-IF";
        QByteArray numSerie = "ES0310000000000012345";
        QByteArray numECF = "001";
        QByteArray numSerieMFD = "ES0310000000000054321";
        QByteArray usuario = "1";
        QByteArray cnpj = "12345678000195", ie = "123456789110", im = "";
        QByteArray moeda = "R$";
        int casasPreco = 2, casasQtd = 3;
        QByteArray versao = "01.00.02";
        QByteArray cliche[3] = {"KESTRUNOVA LTDA", "RUA DAS FLORES, 100", "SAO PAULO - SP"};
        QByteArray dataSB = "15032010", horaSB = "101500";
        QByteArray versaoEscECF = "01.00.00";
        QByteArray numLoja = "0001";
        QByteArray operador = "CAIXA";
    };
    Identidade identidade;
    // The fields of register "15|0" as the identity gives them (20).
    QList<QByteArray> camposIdentificacao() const;

    bool isBematech() const { return identidade.marca.toUpper() == "BEMATECH"; }
    bool isDaruma() const { return identidade.marca.toUpper() == "DARUMA"; }
    bool isEpson() const { return identidade.marca.toUpper() == "EPSON"; }

    // The largest BRS of one block (0: every reply in one block).
    void tamanhoBloco(int bytes);

    // --- handlers --------------------------------------------------------------------------------

    using Tratador = std::function<RespostaEscECF(const PedidoEscECF& pedido, EstadoFiscalEmulado& estado)>;
    // Command `cmd` (for 255, `ext` chooses the extension; -1 any).
    void tratarComando(int cmd, Tratador tratador, int ext = -1);
    // The fields of a register; `indice` is what follows the "|" ("0" when nothing does).
    // No fields (nullopt) refuses the register, CAT 2 / 1.
    using Registrador =
        std::function<std::optional<QList<QByteArray>>(const QString& indice, EstadoFiscalEmulado& estado)>;
    // By number ("16") or by the whole text ("99|21"; "130" also answers "130|0").
    void tratarRegistrador(const QString& nome, Registrador registrador);
    // A register answering these fields whatever the state.
    void definirRegistrador(const QString& nome, const QList<QByteArray>& campos);

    // --- faults ----------------------------------------------------------------------------------

    // The `ocorrencia`-th new frame of command `cmd` from now (1: the next; -1 any command) and the
    // `quadros` - 1 frames of it after that; a frame answered again (the same SEQ) keeps the fault of
    // its first sending (silence or busy polls still due).
    void falharComando(int cmd, const FalhaEscECF& falha, int ocorrencia = 1, int quadros = 1);

    // --- what came in ----------------------------------------------------------------------------

    // Every whole frame as it came (bad sums too); the commands that ran (once each); the SPR byte
    // of every status request; how many SYN came.
    QList<QByteArray> quadros() const;
    QList<PedidoEscECF> comandos() const;
    QList<int> numerosComandos() const;
    QList<int> consultas() const;
    int sincronismos() const;
    void limparQuadros();

    // --- the printer's own state -----------------------------------------------------------------

    // The sequence of the last command that ran (what SYN answers).
    quint8 sequencia() const;
    void definirSequencia(quint8 seq);
    // The value of register "16|5" the state gives.
    int estadoDocumento() const;
    // The receipt was subtotalled: register "16|5" says 11.
    void definirPagamento(bool emPagamento);
    // The maker's flags of the Fabricante byte the state gives (Daruma: bits 4 and 5).
    quint8 flagsFabricante() const;
    // An "EscECF." line of the state file.
    QString outro(const QString& nome) const;
    void definirOutro(const QString& nome, const QString& valor);

    // --- the fields of the wire ------------------------------------------------------------------

    // Money as hundredths without separator ("1234" for 12,34).
    static QByteArray dinheiro(const plat::Decimal& v);
    static QByteArray data(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")).toLatin1(); }
    static QByteArray hora(const QTime& t) { return t.toString(QStringLiteral("HHmmss")).toLatin1(); }
    // The sum of the bytes modulo 256.
    static quint8 soma(const QByteArray& bytes);
    // A full reply (one block) with its sum.
    static QByteArray quadroResposta(quint8 seq, quint8 cmd, quint8 ext, quint8 cat, const QByteArray& ret,
                                     const QByteArray& brs);
    // A short status reply: DC1 or NAK, CAT and the four bytes of RET.
    static QByteArray statusCurto(char primeiro, quint8 cat, quint8 motivo, quint8 fabricante = 0);

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    struct Roteiro {
        int cmd = -1;
        FalhaEscECF falha;
        int pular = 0;
        int vezes = 1;
    };
    // The reply in waiting for the polls, in blocks.
    struct Pendente {
        quint8 seq = 0, cmd = 0, ext = 0;
        QList<QByteArray> blocos;
        RespostaEscECF resposta;
        int ocupado = 0, silencio = 0;
        bool seqErrada = false;
    };

    void atenderQuadro(const QByteArray& quadro);
    void executar(const PedidoEscECF& pedido);
    void atenderConsulta(quint8 spr);
    std::optional<FalhaEscECF> falhaPara(int cmd);
    const Tratador* achar(const PedidoEscECF& pedido) const;
    RespostaEscECF registrador(const PedidoEscECF& pedido);
    QByteArray bloco(const Pendente& p, int n, bool seqErrada) const;
    void instalarBasicos();
    // The registers of the state and the tables (EmuladorEscECFEstado.cpp).
    void instalarEstado();
    // The documents (EmuladorEscECFCupom.cpp).
    void instalarCupom();
    // The Z registers (EmuladorEscECFReducaoZ.cpp).
    void instalarReducaoZ();

    std::map<int, Tratador> m_tratadores;
    std::map<QString, Registrador> m_registradores;
    std::vector<Roteiro> m_roteiro;
    int m_tamanhoBloco = 0;
    QByteArray m_entrada;
    qint64 m_ultimoByte = 0;
    bool m_ruido = false;
    QList<QByteArray> m_quadros;
    QList<PedidoEscECF> m_comandos;
    QList<int> m_consultas;
    int m_sincronismos = 0;
    std::optional<Pendente> m_pendente;
};

}  // namespace ecfteste
