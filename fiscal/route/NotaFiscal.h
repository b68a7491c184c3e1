#pragma once
// The one place where the CF-e route talks to the SAT or MF-e device. Each Transmitir lives on a
// TNotaFiscal of its own: its SAT component configured from the terminal's settings at that moment,
// started, its date read, one operation, everything released. The request and response messages
// are those of MensagensSAT.h.
#include "MensagensSAT.h"

#include <Decimal.h>

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TVOZaSAT;
class TVOZaIntegrador;
namespace vovCFe {
class TCFe;
}

// Told the session number of a sale or cancellation command once it is drawn and before the device
// gets the command (never a status or recovery query's). Raising stops the command before the device
// gets it; the failure response then carries the message.
using TObservadorSessaoSAT = std::function<void(int numeroSessao)>;
// Gives the session number of a sale or cancellation command, drawn and recorded in one step, in
// place of the program's number followed by the observer. Raising stops the command as the
// observer's raising does.
using TSorteioSessaoSAT = std::function<int()>;

class TNotaFiscal {
public:
    // Creates and starts the device component from the settings (ConfigSAT): the library, the layout
    // version ("Versão do layout do SAT inválida [...]" when it is not a number), the network, the
    // status query and the device's date, with this month's sale and cancellation folders made.
    // Raises when the device cannot be started.
    explicit TNotaFiscal(TObservadorSessaoSAT observador = {}, TSorteioSessaoSAT sorteio = {});
    ~TNotaFiscal();
    TNotaFiscal(const TNotaFiscal&) = delete;
    TNotaFiscal& operator=(const TNotaFiscal&) = delete;

    // The route's only entry: a fresh TNotaFiscal, the date check, the operation, the response.
    // Errors while creating the TNotaFiscal escape to the caller; the operations never raise.
    static TObjetoJSON Transmitir(Enum_Operacao operacao, const TObjetoJSON& dadosNota,
                                  const TObservadorSessaoSAT& observador = {});
    // The same; of a sale the device authorised (6000), `autorizado` also gets the document the
    // component read from the answer, whose XMLOriginal is the response's "XML" as bytes. A
    // `sorteio`, when given, numbers the command in place of the program's number and `observador`.
    static TObjetoJSON Transmitir(Enum_Operacao operacao, const TObjetoJSON& dadosNota, const TObservadorSessaoSAT& observador,
                                  std::unique_ptr<vovCFe::TCFe>& autorizado, const TSorteioSessaoSAT& sorteio = {});

    TObjetoJSON autorizarSAT(const TObjetoJSON& dadosNota);
    TObjetoJSON cancelarSAT(const TObjetoJSON& dadosNota);
    TObjetoJSON consultarSessaoSAT(const TObjetoJSON& dadosNota);

    // The MF-e's card payments (NotaFiscalVFPe.cpp), through FVOZaIntegrador and the main connection.
    // Announces a card payment of vTotalVenda for company nFilial and sale nNumeroVenda (0: not
    // recorded yet, the identifier then left in the last element of IdPagamentos), waits for the
    // operator on the POS and verifies it. True when confirmed and recorded; raises on the failures.
    bool EnviarPagamento(const plat::Decimal& vICMS, const plat::Decimal& vTotalVenda, int nFilial, int nNumeroVenda,
                         QList<qint64>& IdPagamentos);
    // The validator's verdict on payment IdPagamento, recorded (or typed by the operator when the
    // validator has not got the card yet). True when recorded.
    bool VerificarStatusValidador(int nFilial, const QString& cChaveAcessoValidador, const QString& IdPagamento,
                                  const QString& cCNPJ, const plat::Decimal& nValorOperacao);
    // Tells the validator which fiscal document settled each recorded card payment of a sale.
    void RespostaFiscal(int nFilial, int nNumeroVenda);

    std::unique_ptr<TVOZaSAT> FVOZaSat;
    std::unique_ptr<TVOZaIntegrador> FVOZaIntegrador;

    const QString& caminhoAut() const { return m_caminhoAut; }
    const QString& caminhoCanc() const { return m_caminhoCanc; }
    QDate dataSAT() const { return m_dataSAT; }

private:
    void ConfigurarSAT();
    void ConfigurarRede();
    TObjetoJSON MontarRetorno(bool sucesso);
    TObjetoJSON Falha(const QString& mensagem);
    // The device's serial number learnt for the run (ConfigSAT().NumeroSerieSAT) when not known yet,
    // from its status; `operacao` names the step in the route log.
    void ConhecerSerie(const QString& operacao);
    // Runs the command with the observer armed for its session number.
    void ComObservador(const std::function<void()>& comando);
    // The route's daily log, under the event "Comunicador"; the application signature masked.
    static void Log(const QString& mensagem, const QString& evento = QStringLiteral("Comunicador"));
    // The authorised sale's file for a cancellation: the month of its emission first, then the
    // device's current month; empty when in neither.
    QString LerVendaAutorizada(const QString& chCanc, const QDate& emissao) const;

    TObservadorSessaoSAT m_observador;
    TSorteioSessaoSAT m_sorteio;
    bool m_observando = false;
    QString m_mensagemErro;
    QString m_caminhoAut;
    QString m_caminhoCanc;
    QDate m_dataSAT;
    // Only for a cancellation the device accepted.
    std::optional<QString> m_xmlAut;
};
