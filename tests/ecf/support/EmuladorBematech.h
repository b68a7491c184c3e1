#pragma once
// A Bematech fiscal printer at the far end of a pseudo-terminal, in either of its protocols: a printer
// with a detail memory (MFD), which takes commands prefixed with FS (28) and answers them with ST1,
// ST2 and a 16-bit ST3 (low byte first), and the old printer, which takes ESC (27) only, answers with
// ST1 and ST2, and refuses an FS-framed command with NAK (an MFD printer answers an ESC-framed one in
// the old layout, without ST3).
//
// The frame: STX (2), length low and high (the prefixed command's length + 2), the prefixed command,
// the 16-bit sum of the prefixed command low byte first. A wrong sum or a length below 3 or above the
// largest command is answered NAK (21) and nothing runs; a frame left half-sent for more than 300 ms
// is forgotten; bytes before an STX are skipped. A good frame is answered ACK (6), then the reply: a
// fixed reply is its data (as many bytes as the command's table says, zeros when refused) followed by
// ST1 ST2 [ST3]; a text reply is ST1 ST2 [ST3] followed by the text and ETX (3), or the status
// bytes alone when refused. The ACK and the reply go out in one write, so the base's faults of the
// next reply (EmuladorECF) count the ACK as byte 0.
//
// Commands are answered by handlers, one per command code (a code may be several bytes: ">I" is 62
// 73); the longest code that begins the command wins. The built-in ones cover the status request,
// the information registers ("#" + number, in BCD or raw with the sizes of the printer's register
// table), the receipt, the readings and the Z reduction, and the tables; another file adds or
// replaces one with tratarComando(), and its handler reaches the open receipt and the identity
// through the emulator. The fiscal state is EstadoFiscalEmulado, saved in its file after every
// command that is not a status or register read; what only this printer keeps (the rounding flag,
// summer time, the snapshot of the last Z) goes in its `outros` lines under "Bematech.". The open
// receipt's items live in memory only: an emulator started again on a file with a receipt open knows
// the phase but not the items.
//
// The fiscal rules kept: a sale adds to its rate's day total at once (a cancellation takes it back,
// a subtotal adjustment is spread over the receipt's rates by their share); the grand total grows by
// the day's gross sales, so the grand total less the one at the last Z is the day's gross sales; the
// day whose movement is open takes documents until 03:00 of the next one, after which none opens
// until its Z, and a day closed by its Z takes none. A state without rates or payment methods takes
// any code. The non-taxed codes add to the totalizers F1, I1, N1 (ICMS) and FS1, IS1, NS1 (ISSQN).
//
// Scripted faults on a chosen command (by code, from its n-th frame on, for k frames): silence, NAK,
// another acknowledgement byte, or status bits (with or without running the command). A long print
// keeps the status request's ST1 and ST2 back, as the end-of-printing polls see it.
#include "EmuladorECF.h"

#include <QList>

#include <functional>
#include <map>
#include <optional>

namespace ecfteste {

// What a command answers: the reply's data and its status bytes.
struct RespostaBematech {
    QByteArray dados;
    quint8 st1 = 0, st2 = 0;
    quint16 st3 = 0;
    // A text reply (status, text, ETX) whatever the command's table says.
    bool texto = false;
    // Refused: any bit but paper low (ST1 bit 6).
    bool recusada() const { return (st1 & ~0x40) != 0 || st2 != 0; }
};
// A refusal with these status bits.
RespostaBematech RecusaBematech(quint8 st1, quint8 st2, quint16 st3);

struct FalhaBematech {
    enum class Tipo { Silencio, NAK, ACK, Status };
    Tipo tipo = Tipo::Silencio;
    quint8 ack = 0;           // ACK: the byte sent in place of the acknowledgement
    quint8 st1 = 0, st2 = 0;  // Status: added to the reply's status bytes
    quint16 st3 = 0;
    bool executa = false;  // Status: the command runs all the same (paper low)

    static FalhaBematech silencio() { return {}; }
    static FalhaBematech nak() { return {Tipo::NAK}; }
    static FalhaBematech ackInvalido(quint8 byte) { return {Tipo::ACK, byte}; }
    static FalhaBematech status(quint8 st1, quint8 st2, quint16 st3 = 0, bool executa = false)
    {
        return {Tipo::Status, 0, st1, st2, st3, executa};
    }
};

class EmuladorBematech : public EmuladorECF {
public:
    enum class Protocolo { MFD, Antigo };

    explicit EmuladorBematech(int numeroCOM = 8, Protocolo protocolo = Protocolo::MFD,
                              const QString& arquivoEstado = QString());
    ~EmuladorBematech() override;

    Protocolo protocolo() const { return m_protocolo; }
    bool mfd() const { return m_protocolo == Protocolo::MFD; }
    // The command being answered came framed with FS: its reply carries ST3.
    bool respostaComST3() const { return m_comST3; }

    // What the printer says of itself; set before the driver's first command.
    struct Identidade {
        QByteArray numSerie = "BE0910101000112233";
        // Register 41 on an MFD printer (six digits), register 1 on an old one (four).
        QByteArray versaoMFD = "010100";
        QByteArray versao = "0310";
        // Characters 16-35 of register 60; "TH " in it makes the printer a thermal one.
        QByteArray subModelo = "MP-4000 TH FI";
        QByteArray cnpj = "12.345.678/0001-95", ie = "123.456.789.110", im = "";
        int numECF = 1, numLoja = 1, usuario = 1;
        QByteArray cliche = "KESTRUNOVA LTDA";
        // The decimals of the extended sale's quantity and price (the driver's settings).
        int casasQtd = 3, casasValor = 3;
    };
    Identidade identidade;

    // --- handlers --------------------------------------------------------------------------------

    using Tratador = std::function<RespostaBematech(const QByteArray& parametros, EstadoFiscalEmulado& estado)>;
    // The handler of a command code. `bytesResposta`: the data bytes of its fixed reply (the data is
    // cut or padded with zeros to them); negative: a text reply ended by ETX.
    void tratarComando(const QByteArray& codigo, Tratador tratador, int bytesResposta = 0);
    void tratarComando(quint8 codigo, Tratador tratador, int bytesResposta = 0);

    // --- faults ----------------------------------------------------------------------------------

    // The `ocorrencia`-th frame of this command from now (1: the next) and the `vezes` - 1 frames of
    // it after that; an empty code is any command.
    void falharComando(const QByteArray& codigo, const FalhaBematech& falha, int ocorrencia = 1, int vezes = 1);
    void falharComando(quint8 codigo, const FalhaBematech& falha, int ocorrencia = 1, int vezes = 1);
    // The next command that is not a status request prints for `ms`: a status request meanwhile gets
    // its ACK at once and its status bytes when the print ends, or never when that is more than 1.5 s
    // away (the poll waits its 2 s in vain and asks again).
    void impressaoLonga(int ms);

    // --- what came in ----------------------------------------------------------------------------

    // Every whole frame as it came (bad sums too), and the prefixed commands of the good ones.
    QList<QByteArray> quadros() const;
    QList<QByteArray> comandos() const;
    void limparQuadros();

    // --- the open receipt, as the handlers change it ---------------------------------------------

    struct Item {
        QByteArray aliquota;
        plat::Decimal bruto, desconto, acrescimo;
        bool cancelado = false;
        plat::Decimal liquido() const { return cancelado ? plat::Decimal() : bruto - desconto + acrescimo; }
    };
    struct Cupom {
        QList<Item> itens;
        bool subtotalizado = false;
        plat::Decimal ajusteSubtotal;  // negative: a discount
        plat::Decimal pago;
        QByteArray consumidor;
        // What the receipt added to each rate's day total.
        QMap<QByteArray, plat::Decimal> porAliquota;
        plat::Decimal total() const;
    };
    Cupom& cupom() { return m_cupom; }
    // One more document: COO, then CCF (a receipt) or GNF; the first document opens the day.
    void novoDocumento(EstadoFiscalEmulado& e, bool fiscal);
    // A refusal when the day takes no document: a Z pending since an earlier day (from 03:00 of
    // the next one) or the day already closed by its Z.
    std::optional<RespostaBematech> diaFechado(const EstadoFiscalEmulado& e) const;
    // Sells an item into the open receipt (refused when no receipt takes one).
    RespostaBematech vender(EstadoFiscalEmulado& e, const QByteArray& aliquota, const plat::Decimal& qtd,
                            const plat::Decimal& preco, const QByteArray& desconto, const QByteArray& acrescimo,
                            bool truncar);
    // The state at the last Z reduction (its counters and the day's totals before they were cleared).
    EstadoFiscalEmulado ultimaZ() const;
    // The last receipt closed, while it may still be cancelled.
    Cupom& ultimoCupom() { return m_ultimo; }
    bool ultimoCancelavel() const { return m_ultimoCancelavel; }

    // --- the fields of the wire ------------------------------------------------------------------

    // Packed BCD of `bytes` bytes from decimal digits (left-padded with "0", the leftmost cut).
    static QByteArray bcd(const QByteArray& digitos, int bytes);
    // The digits of packed BCD bytes, high nibble first.
    static QByteArray digitosBCD(const QByteArray& bcd);
    // Zn: x in n digits.
    static QByteArray zn(qint64 x, int n);
    // R(v x 10^casas) in n digits; a negative value gives its magnitude.
    static QByteArray zn(const plat::Decimal& v, int casas, int n);
    // Pn: text padded with blanks or cut to n.
    static QByteArray pn(const QByteArray& t, int n);
    // Digits read as a value with `casas` decimals (a field that is not all digits gives 0).
    static plat::Decimal valor(const QByteArray& digitos, int casas);
    // The data bytes of register n, as the register table sizes them.
    static int tamanhoRegistrador(int n);
    QByteArray registrador(int n) const;

    // Refusals as the printer words them in each layout.
    static RespostaBematech comandoInexistente() { return RecusaBematech(0x04, 0, 1); }
    static RespostaBematech parametrosInvalidos() { return RecusaBematech(0x01, 0, 3); }
    static RespostaBematech tipoInvalido() { return RecusaBematech(0, 0x80, 4); }
    static RespostaBematech naoExecutado(quint16 st3) { return RecusaBematech(0, 0x01, st3); }

protected:
    void aoReceber(const QByteArray& bytes) override;

private:
    struct Entrada {
        Tratador tratador;
        int bytes = 0;
    };
    struct Roteiro {
        QByteArray codigo;
        FalhaBematech falha;
        int pular = 0;
        int vezes = 1;
    };

    void atenderQuadro(const QByteArray& quadro);
    QByteArray executar(const QByteArray& comando, bool comST3, const std::optional<FalhaBematech>& falha);
    QByteArray montarResposta(const RespostaBematech& r, int bytes, bool comST3) const;
    std::optional<FalhaBematech> falhaPara(const QByteArray& comando);
    std::map<QByteArray, Entrada>::const_iterator achar(const QByteArray& comando) const;
    void instalarProtocolo();
    void instalarCupom();
    void instalarTabelas();
    void reduzir(EstadoFiscalEmulado& e);
    void cancelar(EstadoFiscalEmulado& e, Cupom& c);
    void ajustarSubtotal(EstadoFiscalEmulado& e, const plat::Decimal& ajuste);
    void lancarItem(EstadoFiscalEmulado& e, Item& item, const plat::Decimal& sinal);
    bool arredonda() const;

    Protocolo m_protocolo;
    bool m_comST3 = false;
    std::map<QByteArray, Entrada> m_tratadores;
    std::vector<Roteiro> m_roteiro;
    QByteArray m_pendente;
    qint64 m_ultimoByte = 0;
    QList<QByteArray> m_quadros, m_comandos;
    int m_impressaoMs = 0;
    qint64 m_fimImpressao = 0;
    Cupom m_cupom, m_ultimo;
    bool m_ultimoCancelavel = false;
};

}  // namespace ecfteste
