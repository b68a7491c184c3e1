#pragma once
// A Daruma fiscal printer at the far end of a pseudo-terminal, of one of three generations: a printer
// with a detail memory (MFD) of a chosen model code, an FS-2000, or an FS-345 (or FS-315).
//
// Frames carry no length: the printer takes what came until the line is quiet for a short gap
// (Gap ms) as one command. Bytes before the first FS (0x1C), ESC (0x1B) or GS (0x1D) are noise and
// skipped. An FS command ends with its check byte, the XOR of every byte before it, and a check byte
// of 0x1B, 0x1C or 0x1D is followed by 0x00; GS ACK (1D 06) ends with its check byte 0x1B alone;
// every other ESC or GS command ends with CR (0x0D). A frame that breaks these rules does not run:
// an FS command is answered error 16 with extended error 24 (the check) in the MFD layout, anything
// else ":E16" CR. The legacy printers do not know FS commands: they answer them ":E16" CR as well,
// or nothing at all when `identidade.fsSemResposta` is set (a slower driver test of the legacy probe).
//
// Replies begin with ":" and end with CR:
//  - an FS command (not FS R): ":" + error (2 digits) + extended error (3) + warning (2) + a reserved
//    digit "0" (position 9) + the command's data from position 10 + CR;
//  - FS R 0xC8 + register number (3 digits): ":" 0xC8 + the number + the register's value + CR, with
//    no error fields; FS R 0xC9 + a 3-digit sub-command: ":" 0xC9 + the sub-command + data + CR;
//  - ESC and GS commands, in every generation: ":" + data + CR, or ":E" + the error in 2 digits + CR;
//  - a serial reading: the reply of its kind with 0xFF before the final CR.
// Positions are 1-based from that ":", as the driver counts them.
//
// Commands are answered by handlers, registered by the bytes the command begins with (FS F 0xC8 is
// "\x1C" "F" "\xC8"); the longest that begins the command wins. The built-in ones: the registers
// (FS R 0xC8, values computed from the fiscal state, or fixed with definirRegistrador(), or by a
// handler of one register given with tratarRegistrador()), the legacy probe ESC 0xC3, the status
// queries (GS ACK, GS ENQ, GS 0xFF), going on line (GS BS) and the legacy state read ESC 0xEF, which
// activation sends first whatever the printer (an MFD printer answers it in the FS-345 layout). The
// documents come next (instalarDocumentos, EmuladorDarumaDocumentos.cpp: receipts, non-fiscal
// receipts, reports, readings, the Z), then the state, counters and tables (instalarEstado,
// EmuladorDarumaEstado.cpp) and the documents' further handlers last (instalarCupom,
// EmuladorDarumaCupom.cpp), so each may replace one installed before it; a test adds or replaces
// one with tratarComando(). A command without a handler is refused:
// error 16 with extended error 14 ("Comando não suportado") on FS, ":E16" otherwise.
//
// The fiscal state is EstadoFiscalEmulado, saved in its file after every command that is not a
// status query or a register read; what only this printer keeps (the counters GRG, CDC, CFC, CCDC
// and GNFC, the open document and its phase, the receipt's subtotal, payments and last item, the
// rounding and summer-time flags, the fixed register values) goes in its `outros` lines under
// "Daruma.". The open receipt's items live in memory only.
//
// Scripted faults on a chosen command (by the bytes it begins with, from its n-th frame on, for k
// frames): silence, an error with extended error and warning (the command does not run) such as the
// busy answer, a warning only (the command runs), or the reply of another register. The base's faults
// (EmuladorECF: a reply cut short, garbage before it, bytes after it, a byte changed) apply to the
// reply as framed here.
#include "EmuladorECF.h"

#include <Decimal.h>

#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ecfteste {

// A command as it came: its bytes without the check byte (and its 0x00) or the CR, and the frame.
struct PedidoDaruma {
    QByteArray comando;
    QByteArray quadro;

    bool fs() const { return comando.startsWith('\x1C'); }
    bool esc() const { return comando.startsWith('\x1B'); }
    bool gs() const { return comando.startsWith('\x1D'); }
    // The bytes after the first n (the command's code).
    QByteArray apos(qsizetype n) const { return comando.mid(n); }
    // Those bytes split at the field separator 0xFF (an empty last field after a final 0xFF is
    // dropped).
    QList<QByteArray> campos(qsizetype n) const;
};

// What a command answers.
struct RespostaDaruma {
    int erro = 0, estendido = 0, aviso = 0;
    // The data: from position 10 of an FS reply, from position 2 of the others.
    QByteArray dados;
    enum class Forma {
        Padrao,  // framed as its command's kind
        Serial,  // likewise, with 0xFF before the final CR
        Crua,    // `dados` is the whole reply, sent as it stands
    };
    Forma forma = Forma::Padrao;
    bool recusada() const { return erro != 0; }
};
// A refusal with this error (and extended error, on FS commands).
inline RespostaDaruma RecusaDaruma(int erro, int estendido = 0)
{
    RespostaDaruma r;
    r.erro = erro;
    r.estendido = estendido;
    return r;
}
inline RespostaDaruma DadosDaruma(const QByteArray& dados)
{
    RespostaDaruma r;
    r.dados = dados;
    return r;
}

// A reply laid out by positions, as the driver reads it: `tamanho` characters of `fundo`, the colon
// at position 1, fields put at their 1-based positions; dados() is what follows the colon.
class LeiauteDaruma {
public:
    explicit LeiauteDaruma(int tamanho, char fundo = '0') : m_r(tamanho, fundo) { m_r[0] = ':'; }
    LeiauteDaruma& em(int posicao, const QByteArray& valor)
    {
        if (m_r.size() < posicao - 1 + valor.size())
            m_r.resize(posicao - 1 + valor.size(), '0');
        m_r.replace(posicao - 1, valor.size(), valor);
        return *this;
    }
    QByteArray dados() const { return m_r.mid(1); }

private:
    QByteArray m_r;
};

struct FalhaDaruma {
    enum class Tipo { Silencio, Erro, Aviso, OutroRegistrador };
    Tipo tipo = Tipo::Silencio;
    int erro = 0, estendido = 0, aviso = 0;
    int registrador = 0;

    // No reply; the command does not run.
    static FalhaDaruma silencio() { return {}; }
    // These fields in the reply; the command does not run. Busy is error 35 or 99 (or warning 40).
    static FalhaDaruma codigo(int erro, int estendido = 0, int aviso = 0) { return {Tipo::Erro, erro, estendido, aviso}; }
    static FalhaDaruma ocupado(int erro = 35) { return codigo(erro); }
    // The command runs and its reply carries this warning (bit 0: paper low).
    static FalhaDaruma comAviso(int aviso) { return {Tipo::Aviso, 0, 0, aviso}; }
    // A register read answered with register n's number and value.
    static FalhaDaruma outroRegistrador(int n) { return {Tipo::OutroRegistrador, 0, 0, 0, n}; }
};

class EmuladorDaruma : public EmuladorECF {
public:
    enum class Modelo { MFD, FS2000, FS345, FS315 };
    // The quiet time that ends a frame.
    static constexpr int Gap = 25;

    explicit EmuladorDaruma(int numeroCOM = 9, Modelo modelo = Modelo::MFD, const QString& arquivoEstado = QString());
    ~EmuladorDaruma() override;

    Modelo modelo() const { return m_modelo; }
    bool mfd() const { return m_modelo == Modelo::MFD; }

    // What the printer says of itself; set before the driver's first command.
    struct Identidade {
        // Register 82 (the model: "010063" MACH1 … "010062" MACH3, "010053" FS-600; any other
        // code is an MFD printer the driver does not name), 83 (the firmware) and 139 (decimals of
        // quantity and of price).
        QByteArray codigoModelo = "010062";
        QByteArray versao = "010500";
        QByteArray decimais = "32";
        // Register 81.
        QByteArray nomeModelo = "MACH3";
        // The legacy probe's reply up to the CR (empty: the generation's own, ":10004" on the
        // FS-2000, ":10043" on the FS-345, ":10033" on the FS-315, followed by the firmware's date).
        QByteArray sonda;
        QByteArray numSerie = "DR0811BR000000012345";
        QByteArray numSerieMFD = "DR0811BR000000054321";
        QByteArray cnpj = "12345678000195", ie = "123456789110", im = "";
        QByteArray numECF = "001", numLoja = "0001";
        QByteArray usuario = "01";
        QByteArray cliche = "KESTRUNOVA LTDA";
        QByteArray paf;
        // The software base's date and time.
        QDateTime dataSB = QDateTime(QDate(2010, 3, 15), QTime(10, 0, 0));
        // A legacy printer keeps quiet at an FS command rather than refusing it.
        bool fsSemResposta = false;
    };
    Identidade identidade;

    // --- handlers --------------------------------------------------------------------------------

    using Tratador = std::function<RespostaDaruma(const PedidoDaruma& pedido, EstadoFiscalEmulado& estado)>;
    // The handler of the commands that begin with these bytes (replacing one given before).
    void tratarComando(const QByteArray& inicio, Tratador tratador);
    using TratadorRegistrador = std::function<QByteArray(const EstadoFiscalEmulado& estado)>;
    // The value of register n, computed at each read.
    void tratarRegistrador(int n, TratadorRegistrador tratador);
    // Register n fixed at this value (kept in the state file); an empty one computed again.
    void definirRegistrador(int n, const QByteArray& valor);
    // Register n's value now (as a read answers it after the number).
    QByteArray registrador(int n) const;

    // --- faults ----------------------------------------------------------------------------------

    // The `ocorrencia`-th frame of the command that begins with these bytes (1: the next) and the
    // `vezes` - 1 after it; empty bytes are any command.
    void falharComando(const QByteArray& inicio, const FalhaDaruma& falha, int ocorrencia = 1, int vezes = 1);

    // --- what came in ----------------------------------------------------------------------------

    // Every frame as it came (bad ones too), and the commands that ran.
    QList<QByteArray> quadros() const;
    QList<PedidoDaruma> comandos() const;
    // The commands that ran that begin with these bytes.
    QList<QByteArray> comandosCom(const QByteArray& inicio) const;
    void limparQuadros();

    // --- the printer's own state (EstadoFiscalEmulado::outros under "Daruma.") -------------------

    // A counter only this printer keeps: "GRG", "CDC", "CFC", "CCDC", "GNFC".
    int contador(const char* nome) const;
    void definirContador(const char* nome, int valor);
    void contar(const char* nome) { definirContador(nome, contador(nome) + 1); }
    // The open document as register 56 gives it: 0 none, 1 fiscal receipt, 2 non-fiscal receipt,
    // 3 linked receipt, 4 managerial report; and the receipt's phase (register 57): 1 sale,
    // 2 subtotalled, 3 in payment, 4 paid. Opening sets EstadoFiscalEmulado::estado to match.
    int documento() const;
    int fase() const;
    void abrirDocumento(int documento, int fase = 1);
    // A Daruma text value (any "Daruma.<nome>" line) and its setter.
    QString valor(const QString& nome) const;
    void definirValor(const QString& nome, const QString& v);
    plat::Decimal valorDecimal(const QString& nome) const;
    void definirValorDecimal(const QString& nome, const plat::Decimal& v) { definirValor(nome, v.paraTexto()); }
    // One more document: COO, and the first document opens the day's movement.
    void novoDocumento(EstadoFiscalEmulado& e);

    // The text printed in reports, linked receipts and observations, a line each (CR LF or LF).
    QList<QByteArray> impresso() const;

    // The status nibbles of the printer now, as the status queries answer them.
    std::atomic<bool> poucoPapel{false};
    std::atomic<bool> gavetaAberta{false};
    // Printing goes on for this many more status queries (the end-of-printing poll sees it).
    std::atomic<int> imprimindo{0};

    // --- the fields of the wire ------------------------------------------------------------------

    // n digits of an integer, left-padded with "0" (cut on the left when longer).
    static QByteArray digitos(qint64 v, int n);
    // Money as n digits of hundredths ("0000000001234" for 12,34).
    static QByteArray dinheiro(const plat::Decimal& v, int n);
    // Digits read back as hundredths, thousandths … (anything not a number gives 0).
    static plat::Decimal deDigitos(const QByteArray& t, int casas);
    // Text padded with blanks (or cut) to n.
    static QByteArray texto(const QByteArray& t, int n);
    // The XOR of the bytes, the FS commands' check byte.
    static quint8 xorBytes(const QByteArray& b);
    // A command as the driver frames it (check byte, 0x00 or CR): for the tests' own frames.
    static QByteArray quadroDe(const QByteArray& comando);
    // Tables a typical shop programmed: rates 18,00 and 12,00 (ICMS) and 5,00 (ISSQN); payment
    // methods 01 "Dinheiro" and 02 "Cartao" (linked receipts); managerial report 01 "Relatorio
    // Geral"; non-fiscal totalizer 01 "Sangria", 02 "Suprimento", 03 "Recebimento".
    static void tabelasPadrao(EstadoFiscalEmulado& e);

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    struct Roteiro {
        QByteArray inicio;
        FalhaDaruma falha;
        int pular = 0;
        int vezes = 1;
    };

    void atenderQuadro(const QByteArray& quadro);
    // The command inside a frame, or nothing when the frame breaks the rules.
    std::optional<QByteArray> extrairComando(const QByteArray& quadro) const;
    void executar(const PedidoDaruma& pedido);
    std::optional<FalhaDaruma> falhaPara(const QByteArray& comando);
    const Tratador* achar(const QByteArray& comando) const;
    QByteArray montar(const PedidoDaruma& pedido, const RespostaDaruma& r) const;
    QByteArray recusaQuadro(bool fs, int estendido) const;
    QByteArray valorRegistrador(int n) const;
    QByteArray statusGS(char consulta) const;
    QByteArray leituraEstadoLegado() const;

    // The open receipt, in memory only.
    struct ItemDaruma {
        QString aliquota;
        plat::Decimal total, ajuste;
        bool cancelado = false;
    };
    struct CupomDaruma {
        QList<ItemDaruma> itens;
        plat::Decimal ajuste;
        QList<QByteArray> consumidor;
        plat::Decimal liquido() const;
    };
    std::optional<RespostaDaruma> podeAbrir(const EstadoFiscalEmulado& e) const;
    void abrirCupom(EstadoFiscalEmulado& e);
    RespostaDaruma vender(EstadoFiscalEmulado& e, const QString& aliquota, const plat::Decimal& qtd, const plat::Decimal& preco,
                          bool arredonda);
    RespostaDaruma pagar(EstadoFiscalEmulado& e, int forma, const plat::Decimal& valor);
    RespostaDaruma fecharCupom(EstadoFiscalEmulado& e, const QByteArray& observacao);
    RespostaDaruma cancelarCupom(EstadoFiscalEmulado& e);
    RespostaDaruma reducaoZ(EstadoFiscalEmulado& e, const QDateTime& quando);
    QByteArray textoLeitura(const char* titulo) const;
    void imprimir(const QByteArray& texto);
    void instalarDocumentosLegados();

    void instalarBasicos();
    // This emulator's own commands of documents (EmuladorDarumaDocumentos.cpp), installed before
    // the two files below so theirs win.
    void instalarDocumentos();
    // The state, counters and tables' commands (EmuladorDarumaEstado.cpp).
    void instalarEstado();
    // The documents' commands (EmuladorDarumaCupom.cpp).
    void instalarCupom();

    Modelo m_modelo;
    std::map<QByteArray, Tratador> m_tratadores;
    std::map<int, TratadorRegistrador> m_registradores;
    std::vector<Roteiro> m_roteiro;
    QByteArray m_pendente;
    qint64 m_ultimoByte = 0;
    QList<QByteArray> m_quadros;
    QList<PedidoDaruma> m_comandos;
    CupomDaruma m_cupom;
    QList<QByteArray> m_impresso;
};

}  // namespace ecfteste
