#pragma once
// A FiscNET fiscal printer at the far end of a pseudo-terminal: a text protocol of named commands
// with named parameters.
//
// The line: the printer listens at 115200 baud with RTS/CTS only (read back from the terminal; the
// parity a pseudo-terminal cannot keep) and says nothing on any other setting. A command is
// "{" seq ";" name ";" parameters ";" L "}", where L is the length of everything from the "{" up to
// the last parameter; a frame whose L does not match is answered with error 1 "ErroProtTamanho".
// Parameters are separated by blanks: name=value, the value a text in double quotes (inside it \\,
// \" and \xHH stand for a backslash, a quote and a byte), a date or time between "#", or a bare
// number (decimal comma), integer or Boolean (t/f).
//
// A reply is "{" seq ";" code ";" values ";" len "}": code 0 for success, above 0 an error whose
// values carry NomeErro and Circunstancia; the values in the same forms (texts quoted and escaped,
// dates and times between "#", numbers bare). Registers are read with LeInteiro, LeMoeda, LeTexto,
// LeIndicador, LeData and LeHora; an unknown register is error 1008 "ErroProtNomeRegistrador". An
// unknown command is error 1003 "ComandoInexistente".
//
// The sale commands keep their state rules: a receipt opens only when the printer is free, items
// only while selling, payment after the subtotal, "EncerraDocumento" once the receipt is paid;
// "CancelaCupom" cancels the open receipt or the last one, refused with 8086 while a linked receipt
// issued after it stands ("EstornaCreditoDebito" reverses one); a cancelled receipt's total leaves
// the grand total for the day's cancellations. EstadoFiscal: 1 free, 2 selling,
// 4 paying, 64 a linked receipt or reversal open. The fiscal memory (counters, GT, day totals, the
// open receipt, the linked receipts, the text register "TextoLivre") lives in the state file, under
// "FiscNET." for what only this printer keeps, saved after every command.
//
// The tables by the printer's own codes (the state's keys): rates 0-15, payment methods 0-14 with
// the cash method -2 always present, vouchers 0-14, reports 0-19; a code not programmed is answered
// with the table's error name, "Define*" programs the code asked for or the first free one and
// answers it. The indexed day totals ("TotalDiaMeioPagamento[NN]", "TotalDiaNaoFiscal[NN]",
// "CON[NN]") start at index 1, the programmed entries in code order; index 0 is answered 11017.
// Reports ("AbreGerencial", EstadoFiscal 32) and linked receipts ("AbreCreditoDebito" on the last
// receipt's COO) close with "EncerraDocumento"; "EmiteLeituraX" and "EmiteReducaoZ" run on a free
// printer, the Z with CRZ and COO up, the day totals to zero and the grand total kept.
//
// Scripted answers on a chosen command: an error code with its name and circumstance (the command
// not run), success without running, silence, a letter in the sequence field, the reply cut before
// its "}". The harness's own script (roteirizar, by command name), its paper (out: every printing
// command refused with 7003; low or out: "SensorPoucoPapel" 1) and off line hold here too.
#include "EmuladorECF.h"

#include <Decimal.h>

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ecfteste {

// A command as it came, its parameters unescaped.
struct PedidoFiscNET {
    QByteArray seq, nome;
    QMap<QByteArray, QByteArray> params;
    // The names in the order they came.
    QList<QByteArray> ordem;
    QByteArray param(const char* n) const { return params.value(QByteArray(n)); }
    bool tem(const char* n) const { return params.contains(QByteArray(n)); }
};

// One value of a reply, in its wire form.
struct ValorFiscNET {
    enum class Forma { Texto, Data, Bare };
    QByteArray nome;
    QByteArray valor;
    Forma forma = Forma::Bare;
};

struct RespostaFiscNET {
    int codigo = 0;
    QList<ValorFiscNET> valores;
};

struct FalhaFiscNET {
    enum class Tipo { Erro, SucessoSemExecutar, Silencio, LetraNaSequencia, CortadaAntesDoFim };
    Tipo tipo = Tipo::Erro;
    int codigo = 0;
    QByteArray nomeErro, circunstancia;

    static FalhaFiscNET erro(int codigo, const QByteArray& nome, const QByteArray& circunstancia = "Comando recusado")
    {
        return {Tipo::Erro, codigo, nome, circunstancia};
    }
    static FalhaFiscNET sucesso() { return {Tipo::SucessoSemExecutar, 0, {}, {}}; }
    static FalhaFiscNET silencio() { return {Tipo::Silencio, 0, {}, {}}; }
    static FalhaFiscNET letraNaSequencia() { return {Tipo::LetraNaSequencia, 0, {}, {}}; }
    static FalhaFiscNET cortadaAntesDoFim() { return {Tipo::CortadaAntesDoFim, 0, {}, {}}; }
};

class EmuladorFiscNET : public EmuladorECF {
public:
    explicit EmuladorFiscNET(int numeroCOM = 9, const QString& arquivoEstado = QString());
    ~EmuladorFiscNET() override;

    // What the printer says of itself.
    struct Identidade {
        QByteArray marca = "ELGIN";
        QByteArray modelo = "FIT";
        QByteArray versao = "01.00.02";
        QByteArray numSerie = "EL011000000000012345";
        QByteArray numSerieMFD = "EL011000000000054321";
        QByteArray cnpj = "12345678000195", ie = "123456789110", im = "";
        QByteArray cliche = "KESTRUNOVA LTDA\nRUA DAS FLORES, 100";
        int loja = 1, ecf = 1;
    };
    Identidade identidade;

    // A register answering this value whatever the state (integer, money or text, by its kind).
    void definirRegistrador(const QByteArray& nome, const QByteArray& valor);
    // A register the printer does not know (ErroProtNomeRegistrador).
    void removerRegistrador(const QByteArray& nome);

    // Command `nome` ("" any), from its `pular`+1-th frame, `vezes` times (-1: for ever).
    void falharComando(const QByteArray& nome, const FalhaFiscNET& falha, int pular = 0, int vezes = 1);

    // The commands that arrived (run or not), in order; their names alone.
    QList<PedidoFiscNET> comandos() const;
    QList<QByteArray> nomes() const;
    // The frames as they came.
    QList<QByteArray> quadros() const;
    void limparComandos();

    // A receipt closed with COO `coo` followed by these linked receipts (for the cancellation).
    void definirUltimoCupom(int coo, const plat::Decimal& total, const QList<int>& vinculados);
    QList<int> vinculados() const;
    QString outro(const QString& nome) const;

    // --- readings, the last Z's summary and non-fiscal receipts (EmuladorFiscNETLeituras.cpp) ---
    // A reading sent over the line ("Destino" S of "EmiteLeituraX", "EmiteLeituraMF",
    // "EmiteLeituraFitaDetalhe") is handed out by "LeImpressao" in blocks of `tamanhoBloco`
    // characters (the value "TextoImpressao"), then an empty one. The text is the printer's own,
    // made of its state with the formatting codes of its print (ESC "W1"/"W0" wide, ESC "E1"/"E0"
    // and ESC "E"/"F" bold, 0x0C at the end), or `texto` when given, for the next readings.
    void definirLeitura(int tamanhoBloco, const QByteArray& texto = QByteArray());
    // "DadosUltimaReducaoZ": the summary of the last Z in 468 characters, or in the longer layout
    // (603 characters). "VendaBrutaReducao[CRZ]" answers that Z's gross sales.
    void definirResumoZLongo(bool longo);
    QByteArray resumoZ() const;

    // The wire forms of a money value ("1234,56") and of the reply as a whole.
    static QByteArray dinheiro(const plat::Decimal& v);
    static QByteArray quadroResposta(const QByteArray& seq, const RespostaFiscNET& r);

protected:
    void aoReceber(const QByteArray& bytes) override;
    void aoOcioso() override;

private:
    struct Roteiro {
        QByteArray nome;
        FalhaFiscNET falha;
        int pular = 0;
        int vezes = 1;
    };
    using Tratador = std::function<RespostaFiscNET(const PedidoFiscNET&)>;

    void atenderQuadro(const QByteArray& quadro);
    void responderA(const QByteArray& seq, const RespostaFiscNET& r, const FalhaFiscNET* falha);
    RespostaFiscNET executar(const PedidoFiscNET& p);
    void instalar();
    void instalarCupom();
    void instalarTabelas();
    void instalarDocumentos();
    void instalarLeituras();
    QByteArray leituraPropria(const PedidoFiscNET& p) const;
    QByteArray m_leituraDada;
    QByteArray m_impressao;
    int m_tamanhoBloco = 400;
    bool m_resumoZLongo = false;
    bool linhaCerta() const;

    // The registers as the state gives them; nullopt-like empty with ok false when unknown.
    QByteArray inteiro(const QByteArray& nome, bool& ok) const;
    QByteArray moeda(const QByteArray& nome, bool& ok) const;
    QByteArray texto(const QByteArray& nome, bool& ok) const;
    int estadoFiscal() const;

    // The open receipt (kept in the state file).
    plat::Decimal dec(const char* nome) const;
    void definirDec(const char* nome, const plat::Decimal& v);
    int inteiroOutro(const char* nome) const;
    void definirInteiroOutro(const char* nome, int v);
    plat::Decimal totalCupom() const;

    std::map<QByteArray, Tratador> m_tratadores;
    std::map<QByteArray, QByteArray> m_definidos;
    std::vector<QByteArray> m_removidos;
    std::vector<Roteiro> m_roteiro;
    // The harness's script of the command being answered.
    std::optional<RespostaRoteiro> m_geral;
    QByteArray m_entrada;
    qint64 m_ociosoDesde = 0;
    QList<PedidoFiscNET> m_comandos;
    QList<QByteArray> m_quadros;
    int m_baseTotais = 1;
};

// A reply's error values: NomeErro and Circunstancia.
RespostaFiscNET ErroFiscNET(int codigo, const QByteArray& nome, const QByteArray& circunstancia);

}  // namespace ecfteste
