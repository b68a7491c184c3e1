#pragma once
// The A4 DANFE on the report layer: prints the DANFE of one note or of every note loaded in the
// linked NF-e component (in one print job, each note numbered from page 1), saves DANFEs as PDF files
// named after their keys, and hands events and number voidings to their printout forms. It draws
// nothing itself: the form chosen by TipoDANFE does.
#include "VOZaNFeDANFEClass.h"

#include <QObject>
#include <functional>
#include <memory>

class TfrlDANFeEventoRL;
class TfrlDANFeRL;
class TfrmNFeDAInutRL;
class TInfEventoCollectionItem;

enum TNomeFonte { nfTimesNewRoman, nfCourierNew, nfArial };

// The fonts of the A4 forms.
class TFonte : public QObject {
    Q_OBJECT
public:
    explicit TFonte(QObject* AOwner = nullptr);
    TNomeFonte Nome = nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8;
    int TamanhoFonteEndereco = 0;  // 0 keeps the designed size
    int TamanhoFonteDemaisCampos = 8;
    // The designed face the Nome stands for ("Times New Roman", "Courier New", "Arial").
    QString NomeDaFace() const;
};

class TVOZaNFeDANFeRL : public TVOZaNFeDANFEClass {
    Q_OBJECT
public:
    explicit TVOZaNFeDANFeRL(QObject* AOwner = nullptr);

    QString MarcadAgua;
    int LarguraCodProd = 54;
    TFonte& Fonte() const { return *m_fonte; }
    bool ExibeEAN() const { return m_exibeEAN; }
    // Stays off while TipoDANFE is tiRetrato.
    void SetExibeEAN(bool Value);
    int AltLinhaComun = 30;
    bool AlternaCoresProdutos = false;
    bool LogoemCima = false;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;

    // tiRetrato switches ExibeEAN off.
    void SetTipoDANFE(TvovTipoImpressao Value) override;

    // The event and voiding printout forms, the A4 portrait ones unless changed. Emptied, the event
    // and voiding operations refuse as the printout base does.
    std::function<std::unique_ptr<TfrlDANFeEventoRL>()> FormularioEvento;
    std::function<std::unique_ptr<TfrmNFeDAInutRL>()> FormularioInutilizacao;

    void ImprimirDANFE(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFECancelado(const TNFe* ANFe = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTO(const TNFe* ANFe = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAO(const TNFe* ANFe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(const TNFe* ANFe = nullptr) override;

private:
    // The linked component; "Componente VOZaNFe não atribuído" without one.
    TVOZaNFe& Componente() const;
    void AcrescentarArquivoPDF(const QString& arquivo);
    QList<const TNFe*> Notas(const TNFe* ANFe) const;
    // The note an event belongs to: the one given, else the first loaded note with its key's digits.
    const TNFe* NotaDoEvento(const TInfEventoCollectionItem& evento, const TNFe* ANFe) const;
    // The DANFE form of TipoDANFE: the simplified or landscape one, else the portrait.
    std::function<std::unique_ptr<TfrlDANFeRL>()> Formulario() const;

    TFonte* m_fonte;
    bool m_exibeEAN = false;
};
