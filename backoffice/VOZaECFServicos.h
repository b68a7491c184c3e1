#pragma once
// What the settings form's ECF test panel and fiscal menu use of the fiscal-printer component. The
// program hands the form one over its component, the tests a scripted fake. Failures raise
// (std::exception with the component's text).
#include <Decimal.h>

#include <QDate>
#include <QList>
#include <QString>

// The printer's states, in the component's order.
enum class TEstadoServicosECF {
    estNaoInicializada, estDesconhecido, estLivre, estVenda, estPagamento, estRelatorio, estBloqueada, estRequerZ,
    estRequerX, estNaoFiscal
};

// The line and behaviour settings of an activation, as the panel reads them from the screen.
struct TVOZaECFConfiguracao {
    QString Porta;
    int Baud = 9600, DataBits = 8, Paridade = 0, StopBits = 0, HandShake = 0;
    int Modelo = 0;  // 0 "Procurar"
    bool ReTentar = false, BloqueiaMouseTeclado = false, ExibeMensagem = false, ArredondaPorQtd = false,
         ArredondaItemMFD = false;
    int TimeOut = 3, IntervaloAposComando = 100, MaxLinhasBuffer = 0, PaginaDeCodigo = 0;
    QString MsgTrabalhando, MsgAguarde;
    // The makers' libraries' folder and the Bematech library's two keys (never shown or logged).
    QString PathDLL, ChaveBematech1, ChaveBematech2;
};

// A rate or a non-fiscal totaliser, a payment mean or a management report of a reduction.
struct TVOZaECFAliquotaRZ {
    QString Indice, Tipo;
    plat::Decimal Aliquota;  // in percent
    plat::Decimal Total;
};
struct TVOZaECFTotalizadorRZ {
    QString Indice, Descricao, FormaPagamento;
    plat::Decimal Total;
};

struct TVOZaECFDadosReducaoZ {
    QString DataImpressora, NumSerie, NumSerieMFD, NumECF, NumLoja, NumCOOInicial, DataMovimento;
    // COO, GNF, CRO, CRZ, CCF, CFD, CDC, GRG, GNFC, CFC, NCN, CCDC in this order.
    QList<QPair<QString, int>> Contadores;
    plat::Decimal GrandeTotal, VendaBruta, CancelamentoICMS, CancelamentoISSQN, CancelamentoNaoFiscal, DescontoICMS,
        DescontoISSQN, AcrescimoICMS, AcrescimoISSQN, VendaLiquida;
    QList<TVOZaECFAliquotaRZ> ICMS, ISSQN;
    plat::Decimal SubstituicaoTributariaICMS, IsentoICMS, NaoTributadoICMS;
    plat::Decimal SubstituicaoTributariaISSQN, IsentoISSQN, NaoTributadoISSQN;
    QList<TVOZaECFTotalizadorRZ> NaoFiscais, RelatoriosGerenciais, MeiosDePagamento;
    plat::Decimal TotalNaoFiscal, TotalTroco;
    QString Bruto;  // the printer's raw answer
};

class IVOZaECFServicos {
public:
    virtual ~IVOZaECFServicos() = default;

    virtual void Configurar(const TVOZaECFConfiguracao& c) = 0;
    // True when a printer answered on the port (searching the model).
    virtual bool AcharECF(bool AProcurarModelo, bool AProcurarPorta, int ATimeOut) = 0;
    virtual int Modelo() const = 0;
    virtual void Ativar() = 0;
    virtual void Desativar() = 0;
    virtual bool Ativo() const = 0;
    // Raises when the state cannot be read.
    virtual TEstadoServicosECF Estado() = 0;
    virtual QString ComandoEnviado() const = 0;
    virtual QString RespostaComando() const = 0;
    virtual TVOZaECFDadosReducaoZ DadosReducaoZ() = 0;
    virtual TVOZaECFDadosReducaoZ DadosUltimaReducaoZ() = 0;
    virtual void ReducaoZ() = 0;
    virtual void PafMF_LX_Impressao() = 0;
    virtual void PafMF_LMFC_Impressao(const QDate& AInicio, const QDate& AFim) = 0;
    virtual void PafMF_LMFC_Espelho(const QString& AArquivo, const QDate& AInicio, const QDate& AFim) = 0;
    virtual void PafMF_LMFC_Cotepe1704(const QString& AArquivo, const QDate& AInicio, const QDate& AFim) = 0;
    virtual void PafMF_LMFS_Impressao(const QDate& AInicio, const QDate& AFim) = 0;
    virtual void PafMF_LMFS_Espelho(const QString& AArquivo, const QDate& AInicio, const QDate& AFim) = 0;
    virtual void PafMF_ArqMF_Binario(const QString& AArquivo, bool AAssinar) = 0;
    // The PAF-ECF reports the component composes, each one managerial report: the DAVs issued and the
    // payment methods of an empty list under the title given, the identification of the demonstration
    // record (never written to a file), and the configuration of a requirement profile.
    virtual void PafMF_RelDAVEmitidos(const QString& ATitulo, int AIndice) = 0;
    virtual void PafMF_RelMeiosPagamento(const QString& ATitulo, int AIndice) = 0;
    virtual void PafMF_RelIdentificacaoPafECF(int AIndice) = 0;
    virtual void PafMF_RelParametrosConfiguracao(const QString& APerfilRequisitos, int AIndice) = 0;
};
