#pragma once
// The CF-e sale request builder: the sale's values collected through its add operations, written as
// the route's sale request, handed to TNotaFiscal::Transmitir and its answer read back into plain
// values. An authorised CF-e is held by the builder's own SAT component for its receipt, which is
// printed as a step of its own (after the sale has been written back), on the POS printer or on the
// report engine as the till's print mode says.
#include "NotaFiscal.h"
#include "ObjetoJSON.h"

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class TVOZaSAT;
class TVOZaIntegrador;
class TVOZaSATExtratoFortes;
class TVOZaSATExtratoESCPOS;

// One item, in the order of the request's item object.
struct TProdutoCFe {
    QString codigo, EAN, descricao, NCM, CFOP, unidade;
    plat::Decimal quantidade, unitario;
    QString arredTrunc;
    plat::Decimal descto, outros, vTrib12741;
    QString infAdic, ICMS_Origem, ICMS_CSTCSOSN;
    plat::Decimal ICMS_Perc, ICMS_Valor;
    QString PIS_CST;
    plat::Decimal PIS_vBC, PIS_Perc, PIS_Valor, PIS_qBC, PIS_vAliqProd;
    plat::Decimal PISST_vBC, PISST_Perc, PISST_Valor, PISST_qBC, PISST_vAliqProd;
    QString COFINS_CST;
    plat::Decimal COFINS_vBC, COFINS_Perc, COFINS_Valor, COFINS_qBC, COFINS_vBCProd, COFINS_vAliqProd;
    plat::Decimal COFINSST_vBC, COFINSST_Perc, COFINSST_Valor, COFINSST_qBC, COFINSST_vAliqProd;
    QString codigo_anp;
};

struct TPagamentoCFe {
    int formaPagto = 0;
    plat::Decimal valor;
    int admCartao = 0;
};

// Refuses (plat::Erro "Chave de acesso inválida: " + the key) anything but a 44-digit key.
void ConferirChaveCFe(const QString& chave);
// Where a receipt's temporary CF-e file goes: a folder of this process's user only, named from a
// 44-digit key (anything else is refused), removed when the call ends however it ends.
QString GravarCFeTemporario(const QString& pastaPrivada, const QString& chave, const QString& xml);

class AutorizarCFe {
public:
    // Creates the SAT component, the Integrador and both receipts, and prepares the till's receipt
    // (raises when the POS printer cannot be started).
    AutorizarCFe();
    ~AutorizarCFe();
    AutorizarCFe(const AutorizarCFe&) = delete;
    AutorizarCFe& operator=(const AutorizarCFe&) = delete;

    void clear();
    bool addGeral(int numCaixa, const QString& ambiente, const QString& infAdic);
    bool addEmitente(const QString& cpfCnpj, const QString& inscEstadual, const QString& inscMunicipal, int regimeTrib);
    bool addDestinatario(const QString& cpfCnpj, const QString& nome);
    // All six, or none when logradouro, numero, bairro, municipio or estado is blank.
    bool addLocalEntrega(const QString& logradouro, const QString& numero, const QString& complemento, const QString& bairro,
                         const QString& municipio, const QString& estado);
    bool addTotais(const plat::Decimal& descSubtotal, const plat::Decimal& acrescSubtotal, const plat::Decimal& vLei12741,
                   const plat::Decimal& totalVenda);
    bool addProduto(const TProdutoCFe& produto);
    bool addFormasPagto(int formaPagto, const plat::Decimal& valor, int admCartao);

    // A new sale request from the values collected; transmitir sends it as it is unless a value was
    // added since.
    void gerarJson();
    const TObjetoJSON& Json() const { return *objJson; }

    // Sends the request and reads the answer. True for an authorised CF-e (6000), which is then held
    // for its receipt; false for any other answer (the out values tell why). Errors before the device
    // gets the command (it does not start) raise; after an authorised answer, a document, key or file
    // that cannot be taken raises too.
    bool transmitir(int& numeroSessao, int& codigoRetorno, QString& Mensagem, QString& Chave, QString& serieSAT, int& numCFe,
                    QDateTime& DataHoraEmissao, QString& XML, QString& tipo_fiscal);
    // The receipt of the CF-e held, on the till's printer; raises what the printer or receipt raises.
    void Imprimir();
    // Chooses and sets up the receipt (read from the settings at each call).
    void PrepararImpressao();

    // Told the sale command's session before the device gets the command.
    TObservadorSessaoSAT observador;
    // When given, draws and records the sale command's session in one step, in place of the
    // program's number and the observer.
    TSorteioSessaoSAT sorteio;
    QString tipo_fiscal;

    TVOZaSAT& VOZaSAT() const { return *FVozaSAT; }
    TVOZaSATExtratoFortes& Extrato() const { return *FExtrato; }
    TVOZaSATExtratoESCPOS& ExtratoPOS() const { return *FExtratoPOS; }
    const QList<TProdutoCFe>& Produtos() const { return aProdutos; }
    const QList<TPagamentoCFe>& Pagamentos() const { return aPagto; }
    const plat::Decimal& DescontoSubtotal() const { return descSubtotal; }
    const plat::Decimal& AcrescimoSubtotal() const { return acrescSubtotal; }

private:
    std::unique_ptr<TObjetoJSON> objJson;
    bool m_jsonAtual = false;
    std::unique_ptr<TVOZaSAT> FVozaSAT;
    std::unique_ptr<TVOZaIntegrador> FVOZaIntegrador;
    std::unique_ptr<TVOZaSATExtratoFortes> FExtrato;
    std::unique_ptr<TVOZaSATExtratoESCPOS> FExtratoPOS;
    int numeroCaixa = 0;
    QString ambiente = QStringLiteral("H");
    QString infAdicCFe;
    QString emit_CNPJ, emit_InscMun, emit_InscEst;
    int emit_RegTrib = 1;
    QString dest_CNPJCPF, dest_Nome;
    QString logradouro, numero, complemento, bairro, municipio, estado;
    plat::Decimal descSubtotal, acrescSubtotal, vLei12741, totalVenda;
    QList<TProdutoCFe> aProdutos;
    QList<TPagamentoCFe> aPagto;
};
