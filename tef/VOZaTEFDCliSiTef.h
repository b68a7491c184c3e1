#pragma once
// The client of the CliSiTef manager: no exchange files, the vendor library loaded at run time. A
// transaction is a dialogue: after a function starts, the library is called over and over and says at
// each step what to do (store a field, show a message or a menu, ask for a field, wait); the client
// answers through its two events and the component's message services. The fields it hands over are
// kept in a TVOZaTEFDRespCliSiTef.
#include "VOZaTEFDClass.h"
#include "VOZaTEFDCliSiTefBiblioteca.h"

#include <BibliotecaDinamica.h>

#include <QSet>
#include <QStringList>
#include <exception>
#include <functional>

enum class TVOZaTEFDCliSiTefOperacaoCampo { tcString, tcDouble, tcCMC7, tcBarCode, tcStringMask };

using TVOZaTEFDCliSiTefExibeMenu =
    std::function<void(const QString& Titulo, const QStringList& Opcoes, int& ItemSelecionado, bool& VoltarMenu)>;
using TVOZaTEFDCliSiTefObtemCampo =
    std::function<void(const QString& Titulo, int TamanhoMinimo, int TamanhoMaximo, int TipoCampo,
                       TVOZaTEFDCliSiTefOperacaoCampo Operacao, QString& Resposta, bool& Digitado, bool& VoltarMenu)>;

// The fields of the dialogue as lines of the response: field type, sequence (repeated fields form a
// list from 1), the text with every byte outside 32-127 written as "\xHH".
class TVOZaTEFDRespCliSiTef : public TVOZaTEFDResp {
public:
    TVOZaTEFDRespCliSiTef();
    void ConteudoToProperty() override;
    void GravaInformacao(int AIdentificacao, const QString& AInformacao);
    // The stored text with its "\xHH" escapes read back.
    static QString Desescapar(const QString& AValor);
};

class TVOZaTEFDCliSiTef : public TVOZaTEFDClass {
    Q_OBJECT
public:
    explicit TVOZaTEFDCliSiTef(QObject* AOwner);
    ~TVOZaTEFDCliSiTef() override;

    void SetNumVias(int AValue) override;
    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override;
    void CopiarResposta(QString& AArqBackup) override;
    void ProcessarResposta() override;
    bool ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor) override;
    void VerificarRequisicaoIniciada() override;
    void ATV() override;
    bool ADM() override;
    bool CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado = QString(),
             int AMoeda = 0) override;
    bool CDP(const QString& AEntidadeCliente, QString& AResposta) override;
    bool CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado,
             const QString& ACMC7, QChar ATipoPessoa, const QString& ADocumentoPessoa, const QDate& ADataCheque,
             const QString& ABanco, const QString& AAgencia, const QString& AAgenciaDC, const QString& AConta,
             const QString& AContaDC, const QString& ACheque, const QString& AChequeDC,
             const QString& ACompensacao) override;
    void NCN() override;
    void NCN(const QString& ARede, const QString& ANSU, const QString& AFinalizacao, const plat::Decimal& AValor,
             const QString& ADocumentoVinculado) override;
    void CNF() override;
    void CNF(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
             const QString& ADocumentoVinculado) override;
    bool CNC() override;
    bool CNC(const QString& ARede, const QString& ANSU, const QDateTime& ADataHoraTransacao,
             const plat::Decimal& AValor) override;
    bool PRE(const plat::Decimal& AValor, const QString& ADocumentoVinculado = QString(), int AMoeda = 0) override;

    // Confirms (or undoes) the transaction of the document in the library, once per document.
    void FinalizarTransacao(bool Confirma, const QString& DocumentoVinculado, const QString& ParamAdic = QString());
    // The message of a failed operation's result; empty for -5 and 0.
    static QString MensagemRetorno(int ACodigo);

    // The direct functions: one entry point each.
    int DefineMensagemPermanentePinPad(const QString& Mensagem);
    int ObtemQuantidadeTransacoesPendentes(const QDate& Data, const QString& CupomFiscal);
    int ValidaCampoCodigoEmBarras(const QString& Dados, int& Tipo);
    bool VerificaPresencaPinPad();
    int EnviaRecebeSiTefDireto(int RedeDestino, int FuncaoSiTef, int OffsetCartao, const QString& DadosTx,
                               QString& DadosRx, int& CodigoResposta, int TempoEsperaRx, const QString& CuponFiscal,
                               bool Confirmar);
    QString ObtemDadoPinPadDiretoEx(int Tipo_Doc, const QString& ChaveAcesso, const QString& Identificador);

    // Starts a function and runs its dialogue; the results as the library gives them. A dialogue whose
    // fields are refused by the response mapping (a count beyond its field) raises that
    // EVOZaTEFDForaDoLimite with the response cleared, the library's transaction undone when it had
    // ended well.
    int IniciarFuncaoSiTef(int Funcao, const QString& Header, const plat::Decimal& Valor,
                           const QString& Documento = QString(), const QString& Restricoes = QString());
    int ContinuarFuncaoSiTef();

    // The configuration text handed to the library at Inicializar (it sets PortaPinPad's line).
    QString TextoConfiguracao();
    // Whether the host can adjust the amount (software house set, subtotal event, no automatic payment).
    bool PodeAjustarValor() const;
    // The texts of the library's configuration results that are errors; empty for success.
    static QString MensagemConfiguracao(int AResultado);

    QString EnderecoIP, CodigoLoja, NumeroTerminal, CNPJEstabelecimento, CNPJSoftwareHouse, Operador, Restricoes;
    int PortaPinPad = 0;
    QStringList ParametrosAdicionais;
    QStringList Respostas;
    int OperacaoATV = 111, OperacaoADM = 110, OperacaoCRT = 0, OperacaoCHQ = 1, OperacaoCNC = 200, OperacaoPRE = 115;
    bool ExibirErroRetorno = false;
    bool UsaUTF8 = false;
    TVOZaTEFDCliSiTefExibeMenu OnExibeMenu;
    TVOZaTEFDCliSiTefObtemCampo OnObtemCampo;

    QString DocumentoFiscal() const;
    void SetDocumentoFiscal(const QString& v) { m_documentoFiscal = v; }
    QDateTime DataHoraFiscal() const;
    void SetDataHoraFiscal(const QDateTime& v) { m_dataHoraFiscal = v; }
    // The library's folder; empty for the loader's search path. A set folder must be absolute.
    QString PathDLL() const { return m_pathDLL; }
    void SetPathDLL(const QString& v) { m_pathDLL = v; }
    TVOZaTEFDRespCliSiTef* RespCliSiTef() const;
    bool Reimpressao() const { return m_reimpressao; }
    bool Cancelamento() const { return m_cancelamento; }
    bool IniciouRequisicao() const { return m_iniciouRequisicao; }
    bool Vinculada() const { return m_fn.configura != nullptr; }

private:
    struct EntradasBiblioteca {
        clisitef::Configura configura = nullptr;
        clisitef::Inicia inicia = nullptr;
        clisitef::Continua continua = nullptr;
        clisitef::Finaliza finaliza = nullptr;
        clisitef::MensagemPinPad mensagemPinPad = nullptr;
        clisitef::QuantidadePendentes quantidadePendentes = nullptr;
        clisitef::ValidaCodigoBarras validaCodigoBarras = nullptr;
        clisitef::EnviaRecebeDireto enviaRecebeDireto = nullptr;
        clisitef::PresencaPinPad presencaPinPad = nullptr;
        clisitef::DadoPinPad dadoPinPad = nullptr;
    };
    void CarregarBiblioteca();
    void DescarregarBiblioteca();
    QString ArquivoBiblioteca() const;
    // One operation: start, dialogue, then the success step or the failure message.
    bool Executar(int AFuncao, const QString& AHeader, const plat::Decimal& AValor, const QString& ADocumento,
                  const QString& ARestricoes, const std::function<bool()>& ASucesso);
    void TratarRetornoSiTef(int ACodigo);
    QString TextoRecebido(const char* AArea, int ATamanho) const;
    // One command of the dialogue (see the source).
    void ExecutarComando(int AComando, int ATipoCampo, int AMinimo, int AMaximo, const QString& ATexto,
                         QString& AResposta, bool& ADigitado, bool& AVoltarMenu, bool& AInterromper,
                         bool& ARespostaSigilosa);

    // After the loop, also when an exception leaves it: backup gone, input unlocked, response mapped.
    // The mapping's refusal of the fields, when it refused them.
    std::exception_ptr TerminarDialogo();

    plat::BibliotecaDinamica m_biblioteca;
    QString m_titulo;
    EntradasBiblioteca m_fn;
    QString m_pathDLL;
    QString m_documentoFiscal;
    QDateTime m_dataHoraFiscal;
    bool m_iniciouRequisicao = false;
    bool m_reimpressao = false;
    bool m_cancelamento = false;
    QString m_documentosProcessados;
    QString m_arqBackUp;
    // The fields the operator typed in this dialogue: the response dump masks them.
    QSet<int> m_camposDigitados;
};
