#include "VOZaSATExtratoClass.h"

#include <VOZaDFeConfiguracoes.h>
#include <VOZaSATErro.h>

QString TVOZaSATExtratoClass::MsgAppQRCodePadrao()
{
    return QStringLiteral("Consulte o QR Code pelo aplicativo  \"De olho na nota\", "
                          "disponível na AppStore (Apple) e PlayStore (Android)");
}

TVOZaSATExtratoClass::TVOZaSATExtratoClass(QObject* AOwner)
    : TVOZaDFeReport(AOwner), MsgAppQRCode(MsgAppQRCodePadrao())
{
}

TVOZaSATExtratoClass::~TVOZaSATExtratoClass() = default;

void TVOZaSATExtratoClass::SetVOZaSAT(QObject* Value)
{
    if (Value == FVOZaSAT)
        return;
    TVOZaSAT* novo = nullptr;
    if (Value) {
        novo = qobject_cast<TVOZaSAT*>(Value);
        if (!novo)
            throw EVOZaSATErro(QStringLiteral("VOZaSATExtrato.SAT deve ser do tipo TVOZaSAT"));
    }
    // The old component lets go first, so its unlinking can't reach the new link.
    if (TVOZaSAT* antigo = FVOZaSAT) {
        if (antigo->Extrato() == this)
            antigo->SetExtrato(nullptr);
        FVOZaSAT = nullptr;
    }
    // The component keeps both sides: it takes this receipt from any other component and lets
    // its own old receipt go.
    if (novo)
        novo->SetExtrato(this);
}

vovCFe::TCFe* TVOZaSATExtratoClass::EscolherCFe(vovCFe::TCFe* ACFe) const
{
    if (ACFe)
        return ACFe;
    if (!FVOZaSAT)
        throw EVOZaSATErro(QStringLiteral("Componente VOZaSAT não atribuído"));
    return &FVOZaSAT->CFe();
}

vovCFeCanc::TCFeCanc* TVOZaSATExtratoClass::EscolherCFeCanc(vovCFeCanc::TCFeCanc* ACFeCanc) const
{
    if (ACFeCanc)
        return ACFeCanc;
    if (!FVOZaSAT)
        throw EVOZaSATErro(QStringLiteral("Componente VOZaSAT não atribuído"));
    return &FVOZaSAT->CFeCanc();
}

void TVOZaSATExtratoClass::ImprimirExtrato(vovCFe::TCFe* ACFe)
{
    m_cfe = EscolherCFe(ACFe);
    m_layOut = lCompleto;
}

void TVOZaSATExtratoClass::ImprimirExtratoResumido(vovCFe::TCFe* ACFe)
{
    m_cfe = EscolherCFe(ACFe);
    m_layOut = lResumido;
}

void TVOZaSATExtratoClass::ImprimirExtratoCancelamento(vovCFe::TCFe* ACFe, vovCFeCanc::TCFeCanc* ACFeCanc)
{
    // Both are chosen before either is kept: a failure leaves the receipt as it was.
    vovCFe::TCFe* cfe = EscolherCFe(ACFe);
    vovCFeCanc::TCFeCanc* canc = EscolherCFeCanc(ACFeCanc);
    m_cfe = cfe;
    m_cfeCanc = canc;
    m_layOut = lCancelamento;
}

QString TVOZaSATExtratoClass::CalcularSeparadorPathPDF(const QString& APath) const
{
    return CaminhoComBarra(APath) + QStringLiteral("SAT");
}

QString TVOZaSATExtratoClass::CalcularConteudoQRCode(const QString& ID, const QDateTime& dEmi_hEmi,
                                                     const plat::Decimal& Valor, const QString& CNPJCPF,
                                                     const QString& assinaturaQRCODE)
{
    // The reader of the code takes a plain number whatever the locale of the machine printing it.
    const QString valor = Valor.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima).paraTexto();
    const QChar sep = QLatin1Char('|');
    return ID + sep + dEmi_hEmi.toString(QStringLiteral("yyyyMMddHHmmss")) + sep + valor + sep + CNPJCPF.trimmed() + sep +
           assinaturaQRCODE;
}
