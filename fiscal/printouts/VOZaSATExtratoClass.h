#pragma once
// The base of every CF-e receipt (the POS-printer one and the report-engine one): the receipt's
// options, the two-way link with the SAT component, the choice of the documents to print (the ones
// given, else the linked component's current ones) and the text of the receipt's QR code.
#include "VOZaDFeReport.h"

#include <VOZaSAT.h>
#include <vovCFe.h>
#include <vovCFeCanc.h>

#include <Decimal.h>

#include <QDateTime>
#include <QImage>
#include <QString>

// The output filter of the report-engine receipt; scoped, since the NFC-e receipt's filter has the
// same value names.
enum class TVOZaSATExtratoFiltro { fiNenhum, fiPDF, fiHTML };
// Which of the three receipts is being written.
enum TVOZaSATExtratoLayOut { lCompleto, lResumido, lCancelamento };

class TVOZaSATExtratoClass : public TVOZaDFeReport, public TVOZaSATExtratoBase {
    Q_OBJECT
public:
    // The text printed with the QR code unless the program sets its own.
    static QString MsgAppQRCodePadrao();

    explicit TVOZaSATExtratoClass(QObject* AOwner = nullptr);
    // The interface's destructor lets the linked component go.
    ~TVOZaSATExtratoClass() override;

    TVOZaSAT* VOZaSAT() const { return VOZaSATLigado(); }
    // Links the component both ways (the old one lets go of this receipt, the new one of its old
    // receipt); null unlinks. Anything but a SAT component is refused and the old link stays.
    void SetVOZaSAT(QObject* Value);

    bool ImprimeQRCode = true;
    bool ImprimeMsgOlhoNoImposto = true;
    bool ImprimeCPFNaoInformado = true;

    const QImage& PictureLogo() const { return m_pictureLogo; }
    // The receipt keeps its own copy.
    void SetPictureLogo(const QImage& Value) { m_pictureLogo = Value; }

    TVOZaSATExtratoFiltro Filtro = TVOZaSATExtratoFiltro::fiNenhum;
    QString MsgAppQRCode;
    bool ImprimeEmUmaLinha = true;
    bool ImprimeDescAcrescItem = true;
    bool ImprimeCodigoEan = false;
    bool ImprimeQRCodeLateral = true;
    bool ImprimeLogoLateral = true;

    // The documents being printed (never owned) and the receipt being written.
    vovCFe::TCFe* CFe() const { return m_cfe; }
    vovCFeCanc::TCFeCanc* CFeCanc() const { return m_cfeCanc; }
    TVOZaSATExtratoLayOut LayOut() const { return m_layOut; }

    // The base only selects the documents and the layout; the receipts call it first and then
    // write. With no document given the linked component's current one is taken; without a linked
    // component "Componente VOZaSAT não atribuído" is raised and nothing changes.
    void ImprimirExtrato(vovCFe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoResumido(vovCFe::TCFe* ACFe = nullptr) override;
    void ImprimirExtratoCancelamento(vovCFe::TCFe* ACFe = nullptr, vovCFeCanc::TCFeCanc* ACFeCanc = nullptr) override;

    // The receipts' PDFs go to the "SAT" folder below APath.
    QString CalcularSeparadorPathPDF(const QString& APath) const override;

    // key|yyyymmddhhmmss|total with two decimals and a full stop, no grouping|document|signature.
    static QString CalcularConteudoQRCode(const QString& ID, const QDateTime& dEmi_hEmi, const plat::Decimal& Valor,
                                          const QString& CNPJCPF, const QString& assinaturaQRCODE);

protected:
    vovCFe::TCFe* m_cfe = nullptr;
    vovCFeCanc::TCFeCanc* m_cfeCanc = nullptr;
    TVOZaSATExtratoLayOut m_layOut = lCompleto;

    // The sale to print: the one given, else the linked component's.
    vovCFe::TCFe* EscolherCFe(vovCFe::TCFe* ACFe) const;
    vovCFeCanc::TCFeCanc* EscolherCFeCanc(vovCFeCanc::TCFeCanc* ACFeCanc) const;

private:
    QImage m_pictureLogo;
};
