#pragma once
// The base of every NF-e and NFC-e printout (the A4 DANFE, the NFC-e receipt): the two-way link with
// the NF-e component, the printing operations the component and the issuing code call (each refused
// until a concrete printout implements it), and the rules that turn the model's fields into the
// texts of item lines and of the additional-data box, so that every printout writes them alike.
#include "VOZaDFeReport.h"

#include <VOZaNFe.h>
#include <vovNFe.h>

class TVOZaDFe;

// Where the approximate-tax line of the NFC-e receipt goes.
enum TvovTributos { trbNenhum, trbNormal, trbSeparadamente };
// Where an item's additional information goes: nowhere, after its description, or a line of its own.
enum TinfAdcProd { infNenhum, infDescricao, infSeparadamente };

class TVOZaDFeDANFeReport : public TVOZaDFeReport, public TVOZaNFeDANFEBase {
    Q_OBJECT
public:
    // The line break of the printed texts.
    static QString QuebraLinha() { return QStringLiteral("\r\n"); }

    explicit TVOZaDFeDANFeReport(QObject* AOwner = nullptr);
    ~TVOZaDFeDANFeReport() override;

    TVOZaNFe* VOZaNFe() const;
    // Links the component both ways (the old one lets go of this printout); null unlinks. Any
    // component but an NF-e one is refused and the old link stays.
    void SetVOZaNFe(TVOZaDFe* Value);

    virtual void SetTipoDANFE(TvovTipoImpressao Value);

    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = true;
    TvovTributos ImprimeTributos = trbNormal;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;

    // Given by the caller: a protocol text printed instead of the document's, the cancelled mark
    // (on only while ImprimirDANFECancelado runs) and the approximate taxes of the receipt's line.
    QString Protocolo;
    bool Cancelada = false;
    plat::Decimal vTribFed;
    plat::Decimal vTribEst;
    plat::Decimal vTribMun;

    // One printout: both bases have the folder; the component reads it through its interface.
    QString PathPDF() const override { return TVOZaDFeReport::PathPDF(); }
    void SetPathPDF(const QString& Value) { TVOZaDFeReport::SetPathPDF(Value); }

    // Each raises "<operation> não implementado em: <class>" until a printout implements it. No note
    // means every note loaded in the linked component.
    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    // ImprimirDANFE with Cancelada on.
    void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr) override;

    // The sub-folders of the NF-e file settings, from the first loaded note.
    QString CalcularSeparadorPathPDF(const QString& APath) const override;

    // A line break, or " - " with QuebraLinhaEmDetalhamentos off.
    virtual QString SeparadorDetalhamentos() const;
    virtual QString ManterCodigo(const QString& scEAN, const QString& scProd) const;
    virtual QString ManterNomeImpresso(const QString& sXNome, const QString& sXFant) const;
    virtual QString ManterUnidades(const QString& sUCom, const QString& sUTrib) const;
    virtual QString ManterQuantidades(const plat::Decimal& dQCom, const plat::Decimal& dQTrib) const;
    virtual QString ManterValoresUnitarios(double dVCom, double dVTrib) const;
    virtual QString ManterInfAdFisco(const TNFe& ANFe) const;
    virtual QString TrataDocumento(const QString& sCNPJCPF) const;
    virtual QString ManterinfAdProd(const TNFe& aNFE, int inItem) const;
    virtual QString ManterInfCompl(const TNFe& ANFe) const;
    virtual QString ManterInfContr(const TNFe& ANFe) const;
    virtual QString ManterObsFisco(const TNFe& ANFe) const;
    virtual QString ManterProcreferenciado(const TNFe& ANFe) const;
    virtual QString ManterVprod(const plat::Decimal& dVProd, const plat::Decimal& dvDesc) const;
    virtual QString ManterCst(TvovCRT dCRT, TvovCSOSNIcms dCSOSN, TvovCSTIcms dCST) const;
    virtual QString ManterdvTotTrib(const plat::Decimal& dvTotTrib) const;

    // The description with the additional information as this printout writes it.
    QString ManterXProd(const TNFe& aNFE, int inItem) const;

    // The object's class name, without namespaces ("TVOZaNFeDANFCeFortes").
    QString NomeDaClasse() const;

protected:
    [[noreturn]] void NaoImplementado(const char* operacao) const;
    static bool ItemValido(const TNFe& aNFE, int inItem) { return inItem >= 0 && inItem < aNFE.Det.Count(); }
};
