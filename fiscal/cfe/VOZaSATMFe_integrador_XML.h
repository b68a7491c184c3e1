#pragma once
// The MF-e driver: each device command becomes a request to the Integrador for the component "MF-e",
// sent with the session parameter first and awaited through the SAT component's linked
// TVOZaIntegrador. The answer's retorno is the same "|"-separated line a SAT library returns, so the
// component treats both kinds of device alike. While the driver lives it takes over the
// Integrador's session event (the Integrador sends under the component's session number, so the
// request's identifier, its numeroSessao and the answer's session agree) and its log (handed to the
// component's log); both handlers go back as they were when the driver goes. The driver also
// carries the Integrador's four card-payment calls inside the component's command frame.
#include "VOZaSATClass.h"

#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class TVOZaIntegrador;
class TEnviarPagamento;
class TRespostaPagamento;
class TStatusPagamento;
class TRespostaStatusPagamento;
class TVerificarStatusValidador;
class TRespostaVerificarStatusValidador;
class TRespostaFiscal;
class TRetornoRespostaFiscal;

class TVOZaSATMFe_integrador_XML : public TVOZaSATClass {
public:
    // Raises EVOZaSATErro "Componente VOZaIntegrador não atribuido a VOZaSAT" when the component
    // has no Integrador.
    explicit TVOZaSATMFe_integrador_XML(TVOZaSAT* AOwner);
    ~TVOZaSATMFe_integrador_XML() override;

    // There is no library: initialising succeeds without one.
    void LoadDLLFunctions() override {}
    void UnLoadDLLFunctions() override {}

    QByteArray AssociarAssinatura(const QByteArray& CNPJvalue, const QByteArray& assinaturaCNPJs) override;
    QByteArray AtivarSAT(int subComando, const QByteArray& CNPJ, int cUF) override;
    QByteArray AtualizarSoftwareSAT() override;
    QByteArray BloquearSAT() override;
    // Only the key's digits are sent ("CFe" + 44 digits gives the 44 digits).
    QByteArray CancelarUltimaVenda(const QByteArray& chave, const QByteArray& dadosCancelamento) override;
    QByteArray ComunicarCertificadoICPBRASIL(const QByteArray& certificado) override;
    QByteArray ConfigurarInterfaceDeRede(const QByteArray& dadosConfiguracao) override;
    QByteArray ConsultarNumeroSessao(int cNumeroDeSessao) override;
    QByteArray ConsultarSAT() override;
    QByteArray ConsultarStatusOperacional() override;
    QByteArray DesbloquearSAT() override;
    QByteArray EnviarDadosVenda(const QByteArray& dadosVenda) override;
    QByteArray ExtrairLogs() override;
    QByteArray TesteFimAFim(const QByteArray& dadosVenda) override;
    // An empty first argument sends the component's activation code.
    QByteArray TrocarCodigoDeAtivacao(const QByteArray& codigoDeAtivacaoOuEmergencia, int opcao,
                                      const QByteArray& novoCodigo) override;

    // The card-payment calls: each is a component command (busy guard, a new session number, its
    // method's name in the log), sent by the Integrador's call of the same name under that session;
    // the frame closes with the answer's whole text, read as a device answer (it carries no session,
    // which the log notes). The Integrador's errors reach the caller after the frame is closed.
    std::unique_ptr<TRespostaPagamento> EnviarPagamento(TEnviarPagamento& Pagamento);
    std::unique_ptr<TRespostaStatusPagamento> EnviarStatusPagamento(TStatusPagamento& StatusPagamento);
    std::unique_ptr<TRespostaVerificarStatusValidador> VerificarStatusValidador(
        TVerificarStatusValidador& AVerificarStatusValidador);
    std::unique_ptr<TRetornoRespostaFiscal> RespostaFiscal(TRespostaFiscal& ARespostaFiscal);

    // A document for a CDATA parameter: line breaks removed (unless it is blank), runs of blanks
    // made one, "> <" made "><".
    static QString Compactar(QString texto);

    TVOZaIntegrador* Integrador() const { return FIntegrador; }

private:
    using TParametros = QList<QPair<QString, QString>>;
    // Clears the Integrador, sets component, method and the parameters that are not empty, sends
    // with the session first and gives the answer as bytes in the component's code page.
    QByteArray Enviar(const QString& metodo, const TParametros& parametros);
    QString Texto(const QByteArray& bytes) const;
    QString CodigoDeAtivacao() const;
    template <class Resposta, class Chamada>
    std::unique_ptr<Resposta> ComandoPagamento(const QString& metodo, Chamada chamada);

    QPointer<TVOZaIntegrador> FIntegrador;
    std::function<void(int&)> FOldOnGetNumeroSessao;
    std::function<void(const QString&, bool&)> FOldOnGravarLog;
};

// Puts the MF-e driver behind the model mfe_Integrador_XML of every SAT component. Done at start in
// every program that holds the Integrador; again after a test replaced it.
void RegistrarDriverMFeIntegrador();
