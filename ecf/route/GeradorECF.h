#pragma once
// A closed sale made a fiscal receipt ("cupom fiscal") on the terminal's ECF printer: the sale read
// back from the database, every rate and payment index checked against the printer's own tables
// before anything is printed, the receipt opened, sold, subtotalled, paid (cards through TEF, whose
// component drives the printer through the handlers below) and closed, and its COO written back to
// the sale. Also the sale's receipt cancelled while it is still the printer's last document. One
// object per operation: the caller creates it, calls once and frees it.
#include <VOZaECF.h>
#include <VOZaTEFD.h>

#include <Decimal.h>

#include <QString>
#include <chrono>
#include <memory>
#include <vector>

// The terminal settings of the printer makers' libraries: the folder they are taken from, and the
// two keys the Bematech library asks for with the detail memory's files (protected settings, read
// with LerConfigSegredo, never logged or shown).
extern const QString kPastaBibliotecasECF;
extern const QString kChaveBematech1;
extern const QString kChaveBematech2;

namespace plat {
class Conexao;
class Consulta;
}

// The settings file the route reads (the program's CONF/CONFIGURACAO.XML).
QString ArquivoConfiguracaoECF();

// The wall time, in milliseconds, of each stage of this process's last Emitir that printed, for the
// benchmark: the lock, the marks and the sale's loading; the printer's receipt; the write-back.
struct TTemposECF {
    double carga = 0, impressora = 0, gravacao = 0;
};
TTemposECF& TemposECF();

// The printer component set up from the terminal's settings, and activated: a printer that does not
// answer makes the constructor raise.
class TECF : public TVOZaECF {
    Q_OBJECT
public:
    // An empty arquivoConfig reads the program's settings file.
    explicit TECF(const QString& arquivoConfig = QString(), QObject* AOwner = nullptr);

    // Payment-form indexes go to the printer with two digits ("01") instead of none ("1").
    bool forma_pag_duas_casas = false;
};

// The card-payment component set up from the terminal's settings, with the payment manager chosen.
class TTEF : public TVOZaTEFD {
    Q_OBJECT
public:
    explicit TTEF(const QString& arquivoConfig = QString(), QObject* AOwner = nullptr);

    // The payment manager of the sale route.
    TVOZaTEFDTipo tipo_tef = TVOZaTEFDTipo::gpTefDial;
};

class GerarECF {
public:
    // One sold item of the receipt.
    struct Produto {
        QString codigo;
        QString descricao;
        QString unidade;
        plat::Decimal quantidade;
        // The query's unit price, to 3 decimals.
        plat::Decimal unitario;
        // The sale's own item total (ITE_005): what the receipt must charge for the item.
        plat::Decimal total;
        QString ICMS_CSTCSOSN;
        plat::Decimal ICMS_Perc;
    };
    // One payment line of the receipt.
    struct FormaPagto {
        // What goes to the printer: the amount tendered, change included.
        plat::Decimal valor;
        QString codigoECF;
        QString descricao;
        bool usa_tef = false;
        int numero_pag = 0;
    };
    // One card payment of the receipt: its payment line and its order among the receipt's TEF
    // transactions (0-based), which is its position in the component's pending list.
    struct TransacaoTEF {
        int npagto = 0;
        int indice_tef = 0;
    };

    // On the connection given, else the program's main one; the settings from arquivoConfig, else
    // the program's settings file. Creates and activates the printer and sets up the TEF component
    // with its handlers; when that raises, mensagem is not kept (no object results) and the
    // exception reaches the caller.
    explicit GerarECF(plat::Conexao* conexao = nullptr, const QString& arquivoConfig = QString());
    ~GerarECF();
    GerarECF(const GerarECF&) = delete;
    GerarECF& operator=(const GerarECF&) = delete;

    // Issues the receipt of one closed sale: true when the sale has its receipt (printed now, or
    // before); a receipt printed whose write-back failed is true too, with mensagem saying so (the
    // sale's mark stays for the next call to write it back). False with mensagem otherwise, the
    // sale row untouched. Database errors raise.
    bool Emitir(int id_venda, int id_empresa);
    // Drives the printer for the loaded sale; Mensagem is cleared first and holds the failure text
    // on false. codigoRetorno is not written.
    bool EmitirECF(int& codigoRetorno, QString& Mensagem);
    // Cancels the sale's receipt when it is the last document of the printer that issued it.
    bool Cancelar(int id_venda, int id_empresa);

    bool addProduto(const QString& codigo, const QString& descricao, const QString& unidade,
                    const plat::Decimal& quantidade, const plat::Decimal& unitario, const plat::Decimal& total,
                    const QString& ICMS_CSTCSOSN, const plat::Decimal& ICMS_Perc);
    bool addFormasPagto(const plat::Decimal& valor, const QString& codigoECF, const QString& descricao,
                        bool usa_tef, int numero_pag);
    // Every rate of the items that need one, and every payment index, looked up in the printer's
    // tables; false with one line per missing entry, in order.
    bool VerificaAliquotasCadastradas(QString& mensagem);
    bool VerificaFormasPagamentoCadastradas(QString& mensagem);
    // The sale's header, items and payments, opened on the route's connection.
    void CarregarDadosVenda(plat::Consulta& cabecalho, plat::Consulta& itens, plat::Consulta& pagamentos);

    int id_venda = 0;
    int id_empresa = 0;
    // COO of the issued receipt.
    int numero_cupom = 0;
    std::unique_ptr<TECF> FVOZaECF;
    std::unique_ptr<TTEF> FVOZaTef;
    plat::Decimal lr_TotalEstadual, lr_TotalMunicipal, lr_TotalFederal;
    plat::Decimal totalDesconto, totalAcrescimo;
    std::vector<TransacaoTEF> cds_transacoes_tef;
    std::vector<Produto> aProdutos;
    std::vector<FormaPagto> aPagto;

    QString mensagem;
    QString emit_uf;
    QString dest_CNPJCPF, dest_Nome;
    QString logradouro, numero, bairro, municipio, estado;

    // How long to wait for another terminal issuing or cancelling the same sale.
    std::chrono::milliseconds esperaTrava{60000};

private:
    // What a pending mark of this terminal turned out to be.
    enum class Resolucao {
        Livre,     // the mark is settled and the sale may be issued (or the next mark looked at)
        Emitida,   // the call's own sale has its receipt (written back now, or with mensagem's warning)
        Recusada,  // nothing can be decided now (mensagem)
    };
    struct Marca {
        int venda = 0;
        int empresa = 0;
        int coo = 0;
        QString serie;
    };

    plat::Conexao& conexao() const;
    // The loaded sale's rows into the object's fields and arrays.
    void PrepararVenda(plat::Consulta& cabecalho, plat::Consulta& itens, plat::Consulta& pagamentos);
    void VenderItem(const Produto& p);
    void PreencherRodape();
    // The marks this terminal left, the call's own sale's first, each settled on this printer.
    Resolucao ResolverMarcas();
    Resolucao ResolverMarca(const Marca& m, bool propria);
    // The sale as its row stands: Emitida when it has its receipt (numero_cupom then holds its
    // COO), Recusada when another terminal's mark is on it.
    Resolucao SituacaoVenda();
    // The mark put before the receipt opens, and its COO once the receipt is open; each committed.
    void Marcar(const QString& serie, int coo);
    void MarcarCOO(int coo);
    // The mark of a sale that has no receipt, cleared with the serial number; tried twice, false
    // with the error.
    bool LimparMarca(int venda, int empresa, QString& erro);
    // The sale written as issued with this COO (numero_cupom, tipofiscal, ven_038, ven_037) and its
    // mark cleared, in one transaction; tried twice, false with the error.
    bool GravarRetorno(int venda, int empresa, int coo, QString& erro);
    // This printer issued the sale's receipt: the serial kept with it, else (a receipt of before the
    // serial was kept) a last fiscal receipt of the sale's total.
    bool ImpressoraDaVenda(const QString& serie, const plat::Decimal& total);
    // The printer's COO, asked up to three times; 0 when it never answered.
    int LerCOO();
    // The failure path's settling of this call's receipt and mark.
    void DesfazerCupom(TVOZaECFEstado estadoECF);
    // The open receipt cancelled for the TEF component, this call's mark cleared first; false (the
    // receipt left open) with the error when the mark cannot be cleared.
    bool CancelarCupomDaVenda(QString& erro);

    plat::Conexao* m_conexao = nullptr;
    QString m_arquivoConfig;
    // What the printer has done with this call's receipt, as its component reported it.
    bool m_cupomFechado = false;
    bool m_cupomCancelado = false;
    bool m_aberturaTentada = false;
    // The COO of this call's mark (0: none put), and the closed receipt's as read at its closing.
    int m_cooMarcado = 0;
    int m_cooFechado = 0;

    // The TEF component's handlers, assigned to FVOZaTef by LigarEventosTEF.
    void LigarEventosTEF();
    void VOZaTEFDComandaECF(TVOZaTEFDOperacaoECF Operacao, TVOZaTEFDResp* Resp, int& RetornoECF);
    void VOZaTEFDComandaECFSubtotaliza(const plat::Decimal& DescAcre, int& RetornoECF);
    void VOZaTEFDComandaECFPagamento(const QString& IndiceECF, const plat::Decimal& Valor, int& RetornoECF);
    void VOZaTEFDComandaECFAbreVinculado(const QString& COO, const QString& IndiceECF, const plat::Decimal& Valor,
                                         int& RetornoECF);
    void VOZaTEFDComandaECFImprimeVia(TVOZaTEFDTipoRelatorio TipoRelatorio, int Via,
                                      const QStringList& ImagemComprovante, int& RetornoECF);
    void VOZaTEFDInfoECF(TVOZaTEFDInfoECF Operacao, QString& RetornoECF);
    void VOZaTEFDExibeMsg(TVOZaTEFDOperacaoMensagem Operacao, const QString& Mensagem, int& AModalResult);
    void VOZaTEFDDepoisConfirmarTransacoes(TVOZaTEFDRespostasPendentes* RespostasPendentes);
    void VOZaTEFDAguardaResp(const QString& Arquivo, int SegundosTimeOut, bool& Interromper);
    void VOZaTEFDAntesCancelarTransacao(TVOZaTEFDResp* RespostaPendente);
    void VOZaTEFDAntesFinalizarRequisicao(TVOZaTEFDReq* Req);
    void VOZaTEFDBloqueiaMouseTeclado(bool Bloqueia, bool& Tratado);
    void VOZaTEFDMudaEstadoReq(TVOZaTEFDReqEstado EstadoReq);
    void VOZaTEFDMudaEstadoResp(TVOZaTEFDRespEstado EstadoResp);
    void VOZaTEFDRestauraFocoAplicacao(bool& Tratado);

    // --- TEF ---
    // --- end of TEF ---
};
