#pragma once
// Two data holders of the driver: the data of a Z reduction (the fiscal day's closing), in which −1
// marks a reading that was not made and a null date an unknown one, and the receipt-footer
// information that the PAF-ECF rules and the states' programmes ask below a receipt.
#include "VOZaECFTabelas.h"

#include <Decimal.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TVOZaECFDadosRZ {
public:
    TVOZaECFDadosRZ() { Clear(); }
    TVOZaECFDadosRZ(const TVOZaECFDadosRZ&) = delete;
    TVOZaECFDadosRZ& operator=(const TVOZaECFDadosRZ&) = delete;

    // Empties the lists, every counter and value −1, the dates null, the identification empty.
    void Clear();
    // Takes the rate into TodasAliquotas (which numbers it) and into ICMS or ISSQN by its type.
    void AdicionaAliquota(std::unique_ptr<TVOZaECFAliquota> AliqZ);
    // Derives the totals that were not read (still below 0) from those that were.
    void CalculaValoresVirtuais();
    // The sectioned "name = value" text of the reduction, CR LF after every line; what was not read
    // is left out. Numbers with a decimal comma and no grouping, dates "dd/mm/yy", whatever the
    // machine's locale: the callers keep this text and compare it between terminals.
    QString MontaDadosReducaoZ() const;

    QDateTime DataDaImpressora;
    // Only the date part is kept.
    QDateTime DataDoMovimento() const { return m_dataDoMovimento; }
    void SetDataDoMovimento(const QDateTime& AValue);
    QDateTime DataHoraEmissao;
    QByteArray NumeroDeSerie, NumeroDeSerieMFD, NumeroDoECF, NumeroDaLoja, NumeroCOOInicial;

    int COO = -1, CRZ = -1, CRO = -1, GNF = -1, CCF = -1, CFD = -1, CDC = -1, GRG = -1, GNFC = -1, CFC = -1, NCN = -1,
        CCDC = -1;

    plat::Decimal ValorVendaBruta, VendaLiquida, ValorGrandeTotal;
    plat::Decimal DescontoICMS, CancelamentoICMS, AcrescimoICMS;
    plat::Decimal DescontoISSQN, CancelamentoISSQN, AcrescimoISSQN;
    plat::Decimal TotalOperacaoNaoFiscal, DescontoOPNF, CancelamentoOPNF, AcrescimoOPNF;
    plat::Decimal TotalTroco;
    plat::Decimal TotalICMS, TotalISSQN;
    plat::Decimal SubstituicaoTributariaICMS, NaoTributadoICMS, IsentoICMS;
    plat::Decimal SubstituicaoTributariaISSQN, NaoTributadoISSQN, IsentoISSQN;

    // Every rate of the day; ICMS and ISSQN point into it, split by type.
    TVOZaECFAliquotas TodasAliquotas;
    std::vector<TVOZaECFAliquota*> ICMS, ISSQN;
    TVOZaECFComprovantesNaoFiscais TotalizadoresNaoFiscais;
    TVOZaECFRelatoriosGerenciais RelatorioGerencial;
    TVOZaECFFormasPagamento MeiosDePagamento;

private:
    QDateTime m_dataDoMovimento;
};

struct TVOZaECFRodapeRestaurante {
    bool Imprimir = false;
    int ECF = 0, CER = 0, COO = 0;
    QString Mesa;
    bool ContaCliente = false;
};

struct TVOZaECFRodapeNotaLegalDF {
    bool Imprimir = false, ProgramaDeCredito = false;
    plat::Decimal ValorICMS, ValorISS;
};

struct TVOZaECFRodapeImposto {
    plat::Decimal ValorAproximado, ValorAproximadoFederal, ValorAproximadoEstadual, ValorAproximadoMunicipal;
    QString Fonte, Texto, Chave;
    bool ModoCompacto = false;
};

struct TVOZaRodapeAbastecimento {
    int Bico = 0;
    plat::Decimal EI, EF, Volume;
    bool Automatico = false, Manual = false;
};

class TVOZaRodapeAbastecimentos : public TVOZaECFLista<TVOZaRodapeAbastecimento> {
public:
    bool Imprimir = false;
};

class TVOZaECFRodape {
public:
    TVOZaECFRodape() { Clear(); }
    TVOZaECFRodape(const TVOZaECFRodape&) = delete;
    TVOZaECFRodape& operator=(const TVOZaECFRodape&) = delete;

    // What one receipt filled: the documents, the restaurant's numbers, the values of the
    // programmes; the settings of the shop (MD5, plate, flags, the tax text) stay.
    void Clear();

    // A leading label ("MD-5:", "MD5:" or "MD5", in any case) is not stored; nothing else is trimmed.
    QString MD5() const { return m_md5; }
    void SetMD5(const QString& AValue);
    QString Dav, DavFarm, DavOs, PreVenda, NF;
    QString Placa, QtdeKM;
    bool CupomMania = false, MinasLegal = false, ParaibaLegal = false;
    TVOZaECFRodapeRestaurante Restaurante;
    TVOZaECFRodapeNotaLegalDF NotaLegalDF;
    TVOZaECFRodapeImposto Imposto;
    TVOZaRodapeAbastecimentos PostoCombustivel;

private:
    QString m_md5;
};
