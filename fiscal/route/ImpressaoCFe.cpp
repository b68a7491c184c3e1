/*
 * Chooses and sets up the receipt that the SAT component prints through. The program installs its
 * POS printer interface in one global pointer, which is not owned here, and the set-up functions
 * reach the printer through it. PrepararImpressaoCFe reads the till's print mode from the
 * configuration file at each call, so a changed setting counts from the next receipt.
 */
#include "ImpressaoCFe.h"

#include <ConfigArquivo.h>
#include <Projeto.h>

#include <Abortar.h>
#include <PastaPrograma.h>

#include <VOZaPosPrinter.h>
#include <VOZaDevice.h>
#include <VOZaSAT.h>
#include <VOZaSATExtratoESCPOS.h>
#include <VOZaSATExtratoFortes.h>

namespace {

IImpressoraPOSPrograma* g_impressora = nullptr;

QString ArquivoConfiguracao()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

}  // namespace

IImpressoraPOSPrograma* ImpressoraPOSPrograma()
{
    return g_impressora;
}

IImpressoraPOSPrograma* DefinirImpressoraPOSPrograma(IImpressoraPOSPrograma* impressora)
{
    // The former pointer is handed back so that a caller can restore it after a temporary
    // replacement.
    IImpressoraPOSPrograma* anterior = g_impressora;
    g_impressora = impressora;
    return anterior;
}

int ModoImpressaoCaixa()
{
    return LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), ArquivoConfiguracao(), 0);
}

QString ImpressoraCaixa()
{
    return LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), ArquivoConfiguracao(), QString());
}

QString MsgAppQRCodeCFe()
{
    return QStringLiteral("Consulte o QR Code pelo aplicativo  \"De olho na nota\" disponível na AppStore (Apple) e "
                          "PlayStore (Android)");
}

void ConfigurarExtratoFortesCFe(TVOZaSATExtratoFortes& e)
{
    e.LarguraBobina = 280;
    e.MargemSuperior = 2;
    e.MargemInferior = 20;
    e.MargemEsquerda = 0;
    e.MargemDireita = 2;
    e.MostraPreview = false;
    e.MostraSetup = false;
    e.ImprimeQRCode = true;
    e.MsgAppQRCode = MsgAppQRCodeCFe();
    e.Site = Projeto.sSiteDevSistema;
    e.Sistema = Projeto.sInfoDevSistema1;
}

void LigarExtratoPOS(TVOZaSATExtratoESCPOS& extratoPOS)
{
    // A missing interface and a missing printer both end as null, which is still passed to the
    // receipt; only the device set-up is skipped.
    TVOZaPosPrinter* impressora = g_impressora ? g_impressora->VOZaPosPrinter1() : nullptr;
    extratoPOS.SetPosPrinter(impressora);
    if (impressora)
        impressora->Device()->SetParamsString(QString());
}

void PrepararImpressaoCFe(TVOZaSAT& sat, TVOZaSATExtratoFortes& extrato, TVOZaSATExtratoESCPOS& extratoPOS,
                          const QString& falhaImpressora)
{
    // Mode 1 alone takes the POS receipt; any other value, unknown ones included, falls through to
    // the report receipt.
    if (ModoImpressaoCaixa() == 1) {
        sat.SetExtrato(&extratoPOS);
        // The printer is configured for its role before it is linked, and the null test comes
        // first because no interface may be installed.
        if (!g_impressora || !g_impressora->ConfiguraImpressoraPOS(QStringLiteral("CAIXA")))
            throw plat::Erro(falhaImpressora);
        extratoPOS.SetPosPrinter(g_impressora->VOZaPosPrinter1());
        extratoPOS.ImprimeQRCode = true;
        extratoPOS.ImprimeEmUmaLinha = true;
        return;
    }
    sat.SetExtrato(&extrato);
    ConfigurarExtratoFortesCFe(extrato);
    extrato.Impressora = ImpressoraCaixa();
}
