#pragma once
// The two families of NF-e printouts over their common base: the A4 DANFE's settings, the detail
// texts of special items (vehicles, medicines, arms, fuel, batches, approximate taxes), the discount
// rules and the additional-data text; and the NFC-e receipt's settings and payment descriptions.
#include "VOZaDFeDANFeReport.h"

#include <bitset>
#include <initializer_list>

// A set of the members of an enumeration, each member a bit in declaration order.
template <typename E, std::size_t N>
class TvovConjunto {
public:
    TvovConjunto() = default;
    TvovConjunto(std::initializer_list<E> membros)
    {
        for (E m : membros)
            m_bits.set(std::size_t(m));
    }
    static TvovConjunto Todos()
    {
        TvovConjunto c;
        c.m_bits.set();
        return c;
    }
    bool Contem(E m) const { return m_bits.test(std::size_t(m)); }
    void Incluir(E m) { m_bits.set(std::size_t(m)); }
    void Excluir(E m) { m_bits.reset(std::size_t(m)); }
    bool Vazio() const { return m_bits.none(); }
    // The stored form: bit i for the member of ordinal i.
    unsigned long Bits() const { return m_bits.to_ulong(); }
    friend bool operator==(const TvovConjunto& a, const TvovConjunto& b) { return a.m_bits == b.m_bits; }

private:
    std::bitset<N> m_bits;
};

enum TDetVeiculo {
    dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie, dv_tpComb, dv_nMotor, dv_CMT,
    dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic, dv_espVeic, dv_VIN, dv_condVeic, dv_cMod, dv_cCorDENATRAN,
    dv_lota, dv_tpRest
};
enum TDetMedicamento { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum TDetArmamento { da_tpArma, da_nSerie, da_nCano, da_descr };
enum TDetCombustivel { dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE };
enum TDetRastro { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

using TDetVeiculos = TvovConjunto<TDetVeiculo, 24>;
using TDetMedicamentos = TvovConjunto<TDetMedicamento, 5>;
using TDetArmamentos = TvovConjunto<TDetArmamento, 4>;
using TDetCombustiveis = TvovConjunto<TDetCombustivel, 8>;
using TDetRastros = TvovConjunto<TDetRastro, 5>;

// The base of the A4 DANFE.
class TVOZaNFeDANFEClass : public TVOZaDFeDANFeReport {
    Q_OBJECT
public:
    explicit TVOZaNFeDANFEClass(QObject* AOwner = nullptr);

    bool FormularioContinuo = false;
    TImprimirUnidQtdeValor ImprimeValor = iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TvovImprimeDescAcrescItem ImprimeDescAcrescItem = idaiSempre;
    TPosRecibo PosCanhoto = prCabecalho;
    TPosReciboLayout PosCanhotoLayout = prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    TDetVeiculos DetVeiculos{dv_chassi, dv_xCor, dv_nSerie, dv_tpComb, dv_nMotor, dv_anoMod, dv_anoFab};
    TDetMedicamentos DetMedicamentos = TDetMedicamentos::Todos();
    TDetArmamentos DetArmamentos = TDetArmamentos::Todos();
    TDetCombustiveis DetCombustiveis = TDetCombustiveis::Todos();
    TDetRastros DetRastros = TDetRastros::Todos();
    bool ExpandirDadosAdicionaisAuto = false;

    TvovPercentualTributos TributosPercentual() const { return m_tributosPercentual; }
    // Any base but the custom one clears the custom percentage.
    void SetTributosPercentual(TvovPercentualTributos Value);
    double TributosPercentualPersonalizado() const { return m_tributosPercentualPersonalizado; }
    // Kept only while the base is the custom one; 0 otherwise.
    void SetTributosPercentualPersonalizado(double Value);

    // The additional information, then the approximate taxes and, when asked, the specific details.
    QString ManterinfAdProd(const TNFe& aNFE, int inItem) const override;

    virtual QString ManterVeiculos(const TNFe& aNFE, int inItem) const;
    virtual QString ManterMedicamentos(const TNFe& aNFE, int inItem) const;
    virtual QString ManterArma(const TNFe& aNFE, int inItem) const;
    virtual QString ManterCombustivel(const TNFe& aNFE, int inItem) const;
    virtual QString ManterRastro(const TNFe& aNFE, int inItem) const;
    // The discount, or with ImprimeDescPorPercentual its share of the item's value in percent.
    virtual plat::Decimal ManterVDesc(const plat::Decimal& dvDesc, double dVUnCom, const plat::Decimal& dQCom) const;
    virtual QString ManterDocreferenciados(const TNFe& aNFE) const;
    virtual QString ManterContingencia(const TNFe& aNFE) const;
    virtual plat::Decimal ManterVTribPerc(const plat::Decimal& dVTotTrib, const plat::Decimal& dVProd,
                                          const plat::Decimal& dVNF) const;
    virtual QString ManterValAprox(const TNFe& aNFE, int inItem) const;

    bool ManterColunaDesconto(const plat::Decimal& Value) const;
    QString ManterProtocolo(const TNFe& aNFE) const;
    QString ManterSuframa(const TNFe& aNFE) const;
    // The text of the additional-data box, each ";" a line break.
    QString ManterInformacoesDadosAdicionais(const TNFe& aNFE) const;

private:
    TvovPercentualTributos m_tributosPercentual = ptValorProdutos;
    double m_tributosPercentualPersonalizado = 0;
};

enum TDescricaoPagamento { icaTipo, icaBandeira, icaAutorizacao };
using TDescricaoPagamentos = TvovConjunto<TDescricaoPagamento, 3>;

// The base of the NFC-e receipt.
class TVOZaNFeDANFCEClass : public TVOZaDFeDANFeReport {
    Q_OBJECT
public:
    explicit TVOZaNFeDANFCEClass(QObject* AOwner = nullptr);

    // Report units of 1/96 inch.
    int LarguraBobina = 302;
    bool ImprimeDescAcrescItem = true;
    bool ImprimeItens = true;
    bool ImprimeQRCodeLateral = false;
    bool ImprimeLogoLateral = false;
    int EspacoFinal = 38;
    TDescricaoPagamentos DescricaoPagamentos{icaTipo, icaBandeira};

    bool ImprimeEmUmaLinha() const { return m_emUmaLinha; }
    // On turns the two-line layout off.
    void SetImprimeEmUmaLinha(bool Value);
    bool ImprimeEmDuasLinhas() const { return m_emDuasLinhas; }
    // On turns the one-line layout off.
    void SetImprimeEmDuasLinhas(bool Value);

    // The change to print, and whether this copy is the consumer's.
    plat::Decimal vTroco;
    bool ViaConsumidor = false;

    // Type, card brand and authorisation as DescricaoPagamentos asks; brand and authorisation only
    // for card payments integrated with the payment terminal.
    virtual QString ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const;

private:
    bool m_emUmaLinha = false;
    bool m_emDuasLinhas = false;
};
