#pragma once
// An emulated Sweda printer of the STX protocol, on the harness of EmuladorECF.h. It takes frames
// STX, sequence, text, ETX, sum; answers ACK (NAK for a bad sum) and then its reply blocks STX,
// sequence, task, type, four-digit code, data, ETX, sum, one at a time: each waits for the driver's
// ACK, and a NAK has it sent again. Register data goes out with runs of one character compressed
// (character, ESC, count + 30). It serves the information registers a sale and the tables read, the
// "34" status (state letters and flag bytes), and the sale's commands; its fiscal memory (counters,
// state, tables, the day's totals by rate and by payment method) is the state file, saved after
// every command that changes it, so a test started again reads what a sale left behind.
//
// A frame sent again with the sequence of the last one carried out is not carried out again: its
// reply is sent once more.
//
// The harness's shared conditions hold as this protocol says: a busy poll (ocupar) is a status
// reply whose sub-state shows the printer still printing; the paper (definirPapel) is in the status
// flags, and out of paper a receipt's commands are refused with code 0125; off line nothing is
// answered. A command scripted with roteirizar is acknowledged and then meets its script: the
// test's reply sent as given, or silence, in place of its blocks (the command is not carried out),
// or the script's garbage before its first block.
#include "EmuladorECF.h"

#include <Decimal.h>

#include <QByteArray>
#include <QMap>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace ecfteste {

class EmuladorSwedaSTX : public EmuladorECF {
public:
    explicit EmuladorSwedaSTX(int numeroCOM, const QString& arquivoEstado = QString());
    ~EmuladorSwedaSTX() override;

    // The protocol letter at character 82 of register I1 (' ': none, so the driver refuses it).
    void protocolo(char letra);
    // A register's data as given, instead of the one made from the state (also "65|9999" and
    // "65|0000", the Z record after the block's first seven data characters included).
    void registrador(const QByteArray& nome, const QByteArray& dados);
    // The quantity and price decimals of registers U2 and H2.
    void decimais(int qtd, int preco);

    // --- faults ----------------------------------------------------------------------------------
    // The next n frames get no acknowledgement / a NAK / this other byte, and are not carried out.
    void semAck(int quadros = 1);
    void nak(int quadros = 1);
    void outroAck(char byte, int quadros = 1);
    // The next n blocks sent (a block sent again counts again) with a wrong sum.
    void somaErrada(int blocos = 1);
    // The next reply begins with a copy of its final block under another sequence.
    void outraSequencia();
    // "!" notifications before the next reply's final block.
    void progresso(const std::vector<int>& codigos);
    // The next command is answered with a final "!" block of that code instead (124: lid open).
    void notificacaoFinal(int codigo);
    // The next command is answered "-" with this code text (any four bytes, digits or not), and not
    // carried out.
    void erro(const QByteArray& codigo);
    // The next command is carried out and answered "+" with this code text.
    void codigoFinal(const QByteArray& codigo);
    // The next reply's blocks under this task instead of the command's.
    void tarefa(const QByteArray& t);
    // The status replies' data (state letters and flag bytes) as given, until cleared with an empty
    // text.
    void statusDados(const QByteArray& dados);
    // Runs `armar` (which sets faults) once, when the first frame whose text begins with `prefixo`
    // arrives, before it is acknowledged: a fault for one command of a sale.
    void quandoChegar(const QByteArray& prefixo, std::function<void()> armar);
    // The drawer open in the status flags.
    void gavetaAberta(bool sim);
    // The credit or debit receipts of the last sale not yet reversed (register L8).
    void ccds(int n);
    // The magnetic line the cheque reader gives to "24|" (after the block's first seven data
    // characters; one more character comes before the ETX).
    void cmc7(const QByteArray& linha);
    // The text the readings sent back as text ("|TXT|" commands, "15|TXT|CPWIN") answer, one
    // reading block for every `porBloco` characters.
    void leitura(const QByteArray& texto, int porBloco = 200);
    // The text printed by the reports and linked receipts ("25|" texts and "10|" bar codes, one
    // entry a command) since the last call.
    std::vector<QByteArray> textosRelatorio();

    // --- what came in ----------------------------------------------------------------------------
    // The text of every frame with a good sum, in order (resent frames and status polls included).
    std::vector<QByteArray> comandos() const;
    // Their sequence bytes.
    std::vector<int> sequencias() const;
    // The frames carried out (not the status polls nor the repeated ones).
    std::vector<QByteArray> executados() const;
    int naksRecebidos() const;
    void limparComandos();

    // The receipt in progress as the printer keeps it.
    plat::Decimal totalCupom() const;

protected:
    void aoReceber(const QByteArray& bytes) override;

private:
    struct Item {
        QString chave;
        plat::Decimal total;
        bool cancelado = false;
    };
    struct Falhas {
        int semAck = 0, nak = 0, outro = 0, somaErrada = 0;
        char byteOutro = 0;
        bool outraSequencia = false;
        int notificacao = -1;
        QByteArray erro, codigoFinal, tarefa;
        std::vector<int> progresso;
    };

    void quadro(const QByteArray& f);
    void enviarBloco();
    QByteArray bloco(quint8 seq, const QByteArray& tarefa, char tipo, const QByteArray& codigo,
                     const QByteArray& dados, bool compactar) const;
    void executar(quint8 seq, const QByteArray& texto, const QByteArray& lixo);
    // The reply's final block: type, code, data.
    struct Final {
        char tipo = '+';
        QByteArray codigo = "0000";
        QByteArray dados;
        bool compactar = false;
        // The data of a "!" block of code 110 sent after the final one (the cheque reader's line).
        QByteArray depois;
        // Reading blocks (type ">") sent before the final one, their text compressed.
        std::vector<QByteArray> leitura;
    };
    Final comando(const QByteArray& texto);
    Final registro(const QByteArray& nome);
    // "65|9999" (the last Z) and "65|0000" (the day in progress); a record given with registrador
    // under "65|9999" or "65|0000" is answered as given.
    Final registroZ(const QByteArray& qual);
    QByteArray status();
    void gravar();

    QByteArray m_pendente;
    std::deque<QByteArray> m_fila;
    bool m_aguardaAck = false;
    int m_ultimaSeq = -1;
    QByteArray m_ultimoTexto;
    std::deque<QByteArray> m_ultimaResposta;
    Falhas m_f;
    char m_protocolo = 'F';
    int m_casasQtd = 3, m_casasPreco = 2;
    bool m_gaveta = false;
    QMap<QByteArray, QByteArray> m_registros;
    QByteArray m_statusDados;
    std::vector<std::pair<QByteArray, std::function<void()>>> m_gatilhos;
    std::vector<QByteArray> m_comandos, m_executados;
    std::vector<int> m_sequencias;
    int m_naks = 0;
    // The receipt in progress.
    std::vector<Item> m_itens;
    plat::Decimal m_ajusteSubtotal, m_pago;
    std::vector<std::pair<int, plat::Decimal>> m_pagamentos;
    plat::Decimal m_ultimoTotal;
    int m_ccd = 0;
    bool m_estornoAberto = false;
    QByteArray m_cmc7 = "<00100010<0010000015>000000000001";
    std::vector<QByteArray> m_textos;
    QByteArray m_leitura = "LEITURA\r\n";
    int m_porBloco = 200;
};

}  // namespace ecfteste
