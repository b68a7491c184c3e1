/*
 * Fills the NF-e component from the terminal's settings file, in the order folders, DANFE,
 * certificate, general options, libraries, web services and files. The values pass through
 * TLeitorConfig, and those that select an enumeration entry are range-checked by escolha. An
 * installed adjustment runs last and can override any of it. A failure on the way is shown to the
 * user and reported as ok false; after a success the certificate's expiry is looked at, which can
 * warn but does not change the result.
 */
#include "ConfiguracaoNFeSaida.h"

#include <ConfigArquivo.h>
#include <Projeto.h>
#include <Utilitarios.h>
#include <VOZaDFeSSL.h>
#include <VOZaNFe.h>
#include <VOZaNFeDANFEClass.h>

#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QFileInfo>
#include <exception>
#include <utility>

namespace notasaida {

// The closing "/" added here is what lets the folders below be built by plain concatenation.
QString PastaNFe() { return IncluirBarraFinal(plat::CaminhoPrograma(QStringLiteral("NFe"))); }
QString PastaSchemas() { return PastaNFe() + QStringLiteral("Schemas/"); }
QString PastaVenda() { return PastaNFe() + QStringLiteral("NFeVenda/"); }
QString PastaInutilizacao() { return PastaNFe() + QStringLiteral("NFeInutilizacao/"); }
QString PastaEvento() { return PastaNFe() + QStringLiteral("NFeEvento/"); }
QString PastaLogs() { return PastaNFe() + QStringLiteral("NFeLogs/"); }
QString PastaCancelamento() { return PastaNFe() + QStringLiteral("NFeCancelamento/"); }
QString PastaCorrecao() { return PastaNFe() + QStringLiteral("NFeCorrecao/"); }
QString ArquivoLogoDANFE() { return plat::CaminhoPrograma(QStringLiteral("Imagens/logodanfe.png")); }

}  // namespace notasaida

namespace {

// Ties the reads to one settings file and fixes the fallback for an absent key: empty text, false,
// or the default the caller gives. The keys are plain ASCII literals, so fromLatin1 is enough.
class TLeitorConfig {
public:
    explicit TLeitorConfig(const QString& arquivo) : m_arquivo(arquivo) {}
    QString texto(const char* chave) const { return LerConfigTexto(QString::fromLatin1(chave), m_arquivo, QString()); }
    int inteiro(const char* chave, int padrao) const
    {
        return LerConfigInteiro(QString::fromLatin1(chave), m_arquivo, padrao);
    }
    bool logico(const char* chave) const { return LerConfigLogico(QString::fromLatin1(chave), m_arquivo, false); }
    // Kept protected by the settings form; never logged nor put into a message.
    QString segredo(const char* chave) const { return LerConfigSegredo(QString::fromLatin1(chave), m_arquivo); }
    // A number kept as text: blank takes the default, anything else must be a whole number.
    int numeroTexto(const char* chave, const char* padrao) const
    {
        QString valor = texto(chave).trimmed();
        if (valor.isEmpty())
            valor = QString::fromLatin1(padrao);
        // Without the flag a text such as "10s" would come back as 0 and pass for a setting; here
        // it is refused with the key's name in the message.
        bool ok = false;
        const int n = valor.toInt(&ok);
        if (!ok)
            throw plat::Erro(QStringLiteral("\"%1\" não é um valor inteiro válido (%2).").arg(valor, QString::fromLatin1(chave)));
        return n;
    }

private:
    QString m_arquivo;
};

// Below 1000 the number is seconds.
int milissegundos(int n)
{
    // For example 20 becomes 20000 and 999 becomes 999000, while 1000 stays 1000. A value meant as
    // less than one second therefore cannot be given.
    return n < 1000 ? n * 1000 : n;
}

// A library choice is the ordinal of its enumeration; one outside it is refused.
template <class E>
E escolha(int valor, E primeiro, E ultimo, const char* chave)
{
    // Tested before the cast, so a stray number in the file ends in a message naming the key and
    // not in an enumeration value outside the given bounds.
    if (valor < int(primeiro) || valor > int(ultimo))
        throw plat::Erro(QStringLiteral("Valor %1 inválido para %2.").arg(valor).arg(QString::fromLatin1(chave)));
    return static_cast<E>(valor);
}

// Warns only: neither an expired certificate nor one about to expire stops the configuration.
void verificarCertificado(TVOZaNFe& nfe)
{
    QDateTime vencimento;
    try {
        vencimento = nfe.SSL().CertDataVenc();
    } catch (const std::exception&) {
        // A certificate that cannot be read here (or a back-end that cannot take a serial) is told
        // when the component signs.
        return;
    }
    // No date to compare with, so there is nothing to warn about.
    if (!vencimento.isValid())
        return;
    const QDateTime agora = plat::Agora();
    if (agora > vencimento) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("O certificado da empresa expirou!"),
                              plat::Icone::Aviso);
        return;
    }
    // Whole days, rounded down: 36 hours left give 1, and 12 hours give 0 and the text "0 dia(s)".
    // With 10 days and 23 hours left the result is 10 and the warning appears; with 11 full days
    // it does not.
    const qint64 dias = agora.secsTo(vencimento) / 86400;
    if (dias <= 10)
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("O certificado expira em %1 dia(s)!").arg(dias),
                              plat::Icone::Aviso);
}

}  // namespace

namespace {

AjusteNFeSaida& ajusteInstalado()
{
    // A local static is created on first use, so the hook can be installed at any moment of the
    // start-up. Returning a reference lets DefinirAjusteNFeSaida replace the very object
    // ConfiguraVOZaNFE calls.
    static AjusteNFeSaida ajuste;
    return ajuste;
}

}  // namespace

TConfiguracaoNFeSaida ConfiguraVOZaNFE(TVOZaNFe& nfe, const QString& arquivoConfig)
{
    using namespace notasaida;
    TConfiguracaoNFeSaida r;
    const TLeitorConfig cfg(arquivoConfig);
    // Anything thrown inside ends in the single message below. What was set on the component
    // before the throw stays set, so the caller has to look at ok before using it.
    try {
        // 1. Folders (the schemas' is only read).
        for (const QString& p : {PastaVenda(), PastaInutilizacao(), PastaEvento(), PastaLogs(), PastaCancelamento(),
                                 PastaCorrecao()})
            ForcarDiretorio(p);

        // 2. The DANFE.
        if (auto* danfe = dynamic_cast<TVOZaNFeDANFEClass*>(nfe.DANFE())) {
            // The file holds the ordinal of the layout; 0, the default, is the lowest one escolha
            // accepts here.
            danfe->SetTipoDANFE(escolha(cfg.inteiro("CBNFETIPODANFE", 0), tiSemGeracao, tiMsgEletronica, "CBNFETIPODANFE"));
            danfe->MostraPreview = true;
            danfe->Site = Projeto.sSiteDevSistema;
            danfe->Sistema = Projeto.sInfoDevSistema1;
            // Without the image file the logo is left empty, so the DANFE is not pointed at a path
            // that does not exist.
            danfe->Logo = QFileInfo::exists(ArquivoLogoDANFE()) ? ArquivoLogoDANFE() : QString();
            danfe->CasasDecimais().SetqCom(2);
            danfe->CasasDecimais().SetvUnCom(2);
            danfe->CasasDecimais().MaskqCom = QStringLiteral(",0.00");
            danfe->CasasDecimais().MaskvUnCom = QStringLiteral(",0.00");
            danfe->CasasDecimais().Formato = tdetInteger;
            danfe->ExibeCampoFatura = false;
        }

        TConfiguracoesNFe& conf = nfe.Configuracoes();
        // Certificate. The password is handed on and kept nowhere else.
        conf.Certificados().SetArquivoPFX(cfg.texto("EDNFCECAMINHOCERTIFICADO"));
        // The component takes the password as bytes, so the text is converted with the system's
        // local encoding.
        conf.Certificados().SetSenha(cfg.segredo("EDNFCESENHACERTIFICADO").toLocal8Bit());
        conf.Certificados().SetNumeroSerie(cfg.texto("EDNFCENUMSERIECERTIFICADO"));

        // General.
        TGeralConfNFe& geral = conf.Geral();
        geral.RetirarAcentos = cfg.logico("CKNFCERETIRARACENTOS");
        geral.SetFormatoAlerta(cfg.texto("EDNFCEFORMATOALERTA"));
        // Kept in the result as read, before escolha judges it; after a refusal it therefore still
        // holds the number found in the file.
        r.iFormaEmissao = cfg.inteiro("CBNFCEFORMAEMISSAO", 0);
        geral.SetFormaEmissao(escolha(r.iFormaEmissao, teNormal, teOffLine, "CBNFCEFORMAEMISSAO"));
        geral.SetVersaoDF(escolha(cfg.inteiro("CBNFCEVERSAODF", ve400), ve200, ve400, "CBNFCEVERSAODF"));
        geral.SetIdCSC(cfg.texto("EDNFCEIDTOKEN"));
        geral.SetCSC(cfg.segredo("EDNFCETOKEN"));
        geral.Salvar = cfg.logico("CKNFCESALVAR");
        geral.ExibirErroSchema = true;
        geral.SetModeloDF(moNFe);
        geral.VersaoQRCode = veqr200;

        // Libraries: the preset, then each choice over it.
        geral.SetSSLLib(escolha(cfg.inteiro("CBNFCETIPOEMISSAOSSLLIB", libOpenSSL), libNone, libCustom,
                                "CBNFCETIPOEMISSAOSSLLIB"));
        geral.SetSSLCryptLib(escolha(cfg.inteiro("CBNFCECRYPTLIB", cryOpenSSL), cryNone, cryWinCrypt, "CBNFCECRYPTLIB"));
        geral.SetSSLHttpLib(escolha(cfg.inteiro("CBNFCEHTTPLIB", httpOpenSSL), httpNone, httpIndy, "CBNFCEHTTPLIB"));
        geral.SetSSLXmlSignLib(escolha(cfg.inteiro("CBNFCEXMLSIGNLIB", xsLibXml2), xsNone, xsLibXml2, "CBNFCEXMLSIGNLIB"));
        conf.AjustarCryptLibAoCertificado();

        // Web services.
        TWebServicesConf& ws = conf.WebServices();
        ws.SetUF(cfg.texto("CBNFCEUF"));
        // Never saved: homologation, as the settings form proposes; a terminal that chose keeps its choice.
        r.iAmbiente = cfg.inteiro("RGNFCETIPOAMB", 1);
        // Refused here because the choice below has two branches: a 2 would otherwise pass
        // silently as homologation.
        if (r.iAmbiente != 0 && r.iAmbiente != 1)
            throw plat::Erro(QStringLiteral("Ambiente inválido (RGNFCETIPOAMB = %1).").arg(r.iAmbiente));
        ws.SetAmbiente(r.iAmbiente == 0 ? taProducao : taHomologacao);
        ws.Visualizar = cfg.logico("CKNCFEVISUALIZAR");
        ws.Salvar = cfg.logico("CKNCFESALVARSOAP");
        ws.AjustaAguardaConsultaRet = cfg.logico("CKNCFEAJUSTARAUT");
        const int aguardar = milissegundos(cfg.numeroTexto("EDNFCEAGUARDAR", "1000"));
        const int tentativas = cfg.numeroTexto("EDNFCETENTATIVAS", "5");
        const int intervalo = milissegundos(cfg.numeroTexto("EDNFCEINTERVALO", "1000"));
        const int timeout = milissegundos(cfg.numeroTexto("EDNFCETIMEOUT", "20000"));
        // The target is unsigned. A -2 in the file becomes -2000 in milissegundos and would wrap
        // to a huge wait; qMax turns it into 0. The interval below gets the same treatment.
        ws.AguardarConsultaRet = static_cast<unsigned>(qMax(0, aguardar));
        ws.SetIntervaloTentativas(static_cast<unsigned>(qMax(0, intervalo)));
        ws.SetTentativas(tentativas);
        ws.SetTimeOut(timeout);
        ws.SetProxyHost(cfg.texto("EDNFCEPROXYHOST"));
        ws.SetProxyPort(cfg.texto("EDNFCEPROXYPORTA"));
        ws.SetProxyUser(cfg.texto("EDNFCEPROXYUSER"));
        ws.SetProxyPass(cfg.segredo("EDNFCEPROXYSENHA"));

        // Files.
        conf.Arquivos().DefinirPastasPorMes(PastaSchemas(), PastaVenda(), PastaInutilizacao(), PastaEvento(), PastaLogs());

        r.path_cancelamento = PastaCancelamento();
        r.path_correcao = PastaCorrecao();
        // Last of the settings, so what it changes is not overwritten. It sits inside the try, so
        // an exception it throws is reported like any other configuration error. An empty function
        // tests false and is skipped.
        if (ajusteInstalado())
            ajusteInstalado()(nfe);
        r.ok = true;
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Erro ao carregar parâmetros da NFE! Verifique as configurações! Detalhes do "
                                             "erro:\r\n")
                                  + QString::fromUtf8(e.what()),
                              plat::Icone::Aviso);
        r.ok = false;
        return r;
    }

    // A PFX path counts only together with its password, and blanks count as nothing; a serial
    // number is enough by itself. With neither, the expiry check is skipped.
    const bool pfx = !cfg.texto("EDNFCECAMINHOCERTIFICADO").trimmed().isEmpty()
                     && !cfg.segredo("EDNFCESENHACERTIFICADO").trimmed().isEmpty();
    const bool serie = !cfg.texto("EDNFCENUMSERIECERTIFICADO").trimmed().isEmpty();
    r.certificado = pfx || serie;
    if (r.certificado)
        verificarCertificado(nfe);
    return r;
}

AjusteNFeSaida DefinirAjusteNFeSaida(AjusteNFeSaida ajuste)
{
    // Hands back the hook that was installed before, so a test can put it back when it ends.
    // Passing an empty function removes the current one.
    return std::exchange(ajusteInstalado(), std::move(ajuste));
}
