#include "VOZaECFDadosRZ.h"

void TVOZaECFDadosRZ::Clear()
{
    ICMS.clear();
    ISSQN.clear();
    TodasAliquotas.Clear();
    TotalizadoresNaoFiscais.Clear();
    RelatorioGerencial.Clear();
    MeiosDePagamento.Clear();
    for (int* c : {&COO, &CRZ, &CRO, &GNF, &CCF, &CFD, &CDC, &GRG, &GNFC, &CFC, &NCN, &CCDC})
        *c = -1;
    for (plat::Decimal* v :
         {&ValorVendaBruta, &VendaLiquida, &ValorGrandeTotal, &DescontoICMS, &CancelamentoICMS, &AcrescimoICMS,
          &DescontoISSQN, &CancelamentoISSQN, &AcrescimoISSQN, &TotalOperacaoNaoFiscal, &DescontoOPNF,
          &CancelamentoOPNF, &AcrescimoOPNF, &TotalTroco, &TotalICMS, &TotalISSQN, &SubstituicaoTributariaICMS,
          &NaoTributadoICMS, &IsentoICMS, &SubstituicaoTributariaISSQN, &NaoTributadoISSQN, &IsentoISSQN})
        *v = plat::Decimal(-1);
    DataDaImpressora = QDateTime();
    m_dataDoMovimento = QDateTime();
    DataHoraEmissao = QDateTime();
    for (QByteArray* t : {&NumeroDeSerie, &NumeroDeSerieMFD, &NumeroDoECF, &NumeroDaLoja, &NumeroCOOInicial})
        t->clear();
}

void TVOZaECFDadosRZ::SetDataDoMovimento(const QDateTime& AValue)
{
    m_dataDoMovimento = AValue.isValid() ? AValue.date().startOfDay() : QDateTime();
}

void TVOZaECFRodape::Clear()
{
    Dav.clear();
    DavFarm.clear();
    DavOs.clear();
    PreVenda.clear();
    NF.clear();
    Restaurante.Imprimir = false;
    Restaurante.ECF = Restaurante.CER = Restaurante.COO = 0;
    NotaLegalDF.ValorICMS = NotaLegalDF.ValorISS = plat::Decimal();
    Imposto.ValorAproximado = Imposto.ValorAproximadoFederal = Imposto.ValorAproximadoEstadual =
        Imposto.ValorAproximadoMunicipal = plat::Decimal();
    Imposto.Fonte.clear();
    Imposto.Chave.clear();
    Imposto.ModoCompacto = false;
}
