#include "NFCe.h"

#include "IntegradorAplicacao.h"

#include <ConfigArquivo.h>
#include <Projeto.h>
#include <Utilitarios.h>

#include <Abortar.h>
#include <Arquivos.h>
#include <PastaPrograma.h>

#include <mutex>
#include <utility>

namespace {

AjusteNFCe& ajusteInstalado()
{
    static AjusteNFCe a;
    return a;
}

QString arquivoConfig()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

// The settings this component reads, all from one copy of the settings file taken at its set-up:
// the settings layer parses the file again only when it changed, and the keys are then looked up in
// memory, without looking at the file again for each of them.
class LeitorConfig {
public:
    LeitorConfig() : m_conf(arquivoConfig()) { m_conf.carregar(); }

    QString texto(const char* chave, const QString& padrao = QString()) const { return m_conf.texto(nome(chave), padrao); }
    int inteiro(const char* chave, int padrao) const { return m_conf.inteiro(nome(chave), padrao); }
    // Kept protected by the settings form; a clear value of an older file is read as it is.
    QString segredo(const char* chave) const { return m_conf.segredo(nome(chave)); }
    bool logico(const char* chave, bool padrao = false) const { return m_conf.logico(nome(chave), padrao); }

    // A number kept as text: blank takes the default; anything but digits stops the set-up.
    int numeroTexto(const char* chave, const char* padrao) const
    {
        QString valor = texto(chave).trimmed();
        if (valor.isEmpty())
            valor = QString::fromLatin1(padrao);
        bool ok = false;
        const int n = valor.toInt(&ok);
        if (!ok || n < 0)
            throw plat::Erro(QStringLiteral("\"%1\" não é um número válido em %2.").arg(valor, QString::fromLatin1(chave)));
        return n;
    }

    // A folder setting: an absolute path as it is, a relative one under the program folder.
    QString pastaConfigurada(const char* chave, const char* padrao) const;

private:
    // The settings accessors' keys are upper case.
    static QString nome(const char* chave) { return QString::fromLatin1(chave).toUpper(); }

    TConfigMemoria m_conf;
};

// Below 1000 the number is seconds.
int milissegundos(int n)
{
    return n < 1000 ? n * 1000 : n;
}

QString LeitorConfig::pastaConfigurada(const char* chave, const char* padrao) const
{
    QString valor = texto(chave).trimmed();
    if (valor.isEmpty())
        valor = QString::fromLatin1(padrao);
    valor.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!valor.startsWith(QLatin1Char('/')))
        valor = plat::CaminhoPrograma(valor);
    return IncluirBarraFinal(valor);
}

// The component's folders, made when missing. They are all there while the base folder keeps the
// state it had once they were seen: removing, renaming or replacing one of them changes the base
// folder's times, and they are looked at (and made) again.
void garantirPastas()
{
    static std::mutex trava;
    static QString base;
    static plat::EstadoArquivo marcaBase;
    static bool vistas = false;
    const QString pasta = TNFCe::PastaBase();
    {
        const plat::EstadoArquivo agora = plat::EstadoDe(pasta);
        const std::lock_guard guarda(trava);
        if (vistas && agora.existe && pasta == base && agora == marcaBase)
            return;
    }
    for (const QString& p : {TNFCe::PastaVenda(), TNFCe::PastaInutilizacao(), TNFCe::PastaEvento(), TNFCe::PastaLogs(),
                             TNFCe::PastaCancelamento(), TNFCe::PastaContingencia()})
        ForcarDiretorio(p);
    // Taken after they were made, which moved the base folder's times; a change made meanwhile is
    // in it, and a state too young to vouch for the folders is looked at again next time.
    const plat::EstadoArquivo depois = plat::EstadoDe(pasta);
    const qint64 agora = plat::AgoraNs();
    const std::lock_guard guarda(trava);
    base = pasta;
    marcaBase = depois;
    vistas = depois.confiavel(agora);
}

}  // namespace

AjusteNFCe DefinirAjusteNFCe(AjusteNFCe ajuste)
{
    return std::exchange(ajusteInstalado(), std::move(ajuste));
}

QString TNFCe::PastaBase() { return IncluirBarraFinal(plat::CaminhoPrograma(QStringLiteral("NFCe"))); }
QString TNFCe::PastaSchemas() { return PastaBase() + QStringLiteral("Schemas/"); }
QString TNFCe::PastaVenda() { return PastaBase() + QStringLiteral("NFCeVenda/"); }
QString TNFCe::PastaInutilizacao() { return PastaBase() + QStringLiteral("NFCeInutilizacao/"); }
QString TNFCe::PastaEvento() { return PastaBase() + QStringLiteral("NFCeEvento/"); }
QString TNFCe::PastaLogs() { return PastaBase() + QStringLiteral("NFCeLogs/"); }
QString TNFCe::PastaCancelamento() { return PastaBase() + QStringLiteral("NFCeCancelamento/"); }
QString TNFCe::PastaContingencia() { return PastaBase() + QStringLiteral("NFCeContingencia/"); }

QString TNFCe::ArquivoDocumento(const QString& pasta, const QDateTime& emissao, const QString& chave)
{
    return IncluirBarraFinal(pasta) + emissao.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/') + chave
           + QStringLiteral("-nfe.xml");
}

TNFCe::TNFCe() : TVOZaNFe(nullptr)
{
    // 1. Folders (the schemas' is only read).
    garantirPastas();
    const LeitorConfig config;

    // 2. The receipt.
    m_recibo = std::make_unique<TVOZaNFeDANFCeFortes>();
    SetDANFE(m_recibo.get());
    // Never saved: the NFC-e receipt and the layout the authorities take (4.00), as the settings form
    // proposes; a terminal that chose keeps its choice.
    const int tipoDanfe = config.inteiro("CBNFCETIPODANFE", tiNFCe);
    if (tipoDanfe >= tiSemGeracao && tipoDanfe <= tiMsgEletronica)
        m_recibo->TipoDANFE = static_cast<TvovTipoImpressao>(tipoDanfe);
    m_recibo->Impressora = config.texto("CAMIMPCAIXA");
    m_recibo->MostraPreview = false;
    m_recibo->Site = Projeto.sSiteDevSistema;
    m_recibo->Sistema = Projeto.sInfoDevSistema1;

    TConfiguracoesNFe& conf = Configuracoes();

    // 3. Certificate. The password is handed on and kept nowhere else.
    conf.Certificados().SetArquivoPFX(config.texto("EDNFCECAMINHOCERTIFICADO"));
    conf.Certificados().SetSenha(config.segredo("EDNFCESENHACERTIFICADO").toLocal8Bit());
    conf.Certificados().SetNumeroSerie(config.texto("EDNFCENUMSERIECERTIFICADO"));

    // 4. The MF-e Integrador of Ceará, shared by the whole run.
    const QString uf = config.texto("CBNFCEUF");
    if (uf == QLatin1String("CE")) {
        TIntegradorAplicacao& i = IntegradorAplicacao();
        i.PastaInput = config.pastaConfigurada("EDMFEINPUT", "Integrador/Input/");
        i.PastaOutput = config.pastaConfigurada("EDMFEOUTPUT", "Integrador/Output/");
        i.TimeOutSegundos = 30;
        Integrador = i.Integrador();
    }

    // 5. General.
    TGeralConfNFe& geral = conf.Geral();
    geral.ExibirErroSchema = config.logico("CKNFCEEXIBIRERROSCHEMA");
    geral.RetirarAcentos = config.logico("CKNFCERETIRARACENTOS");
    geral.SetFormatoAlerta(config.texto("EDNFCEFORMATOALERTA"));
    geral.SetFormaEmissao(teNormal);
    geral.SetModeloDF(moNFCe);
    const int versao = config.inteiro("CBNFCEVERSAODF", ve400);
    if (versao >= ve200 && versao <= ve400)
        geral.SetVersaoDF(static_cast<TvovVersaoDF>(versao));
    geral.SetIdCSC(config.texto("EDNFCEIDTOKEN"));
    geral.SetCSC(config.segredo("EDNFCETOKEN"));
    geral.Salvar = config.logico("CKNFCESALVAR");
    geral.VersaoQRCode = veqr200;

    // 6. Libraries: the preset first, then each single choice over it.
    const int preset = config.inteiro("CBNFCETIPOEMISSAOSSLLIB", libOpenSSL);
    if (preset >= libNone && preset <= libCustom)
        geral.SetSSLLib(static_cast<TSSLLib>(preset));
    const int cripto = config.inteiro("CBNFCECRYPTLIB", cryOpenSSL);
    if (cripto >= cryNone && cripto <= cryWinCrypt)
        geral.SetSSLCryptLib(static_cast<TSSLCryptLib>(cripto));
    const int http = config.inteiro("CBNFCEHTTPLIB", httpOpenSSL);
    if (http >= httpNone && http <= httpIndy)
        geral.SetSSLHttpLib(static_cast<TSSLHttpLib>(http));
    const int assinatura = config.inteiro("CBNFCEXMLSIGNLIB", xsLibXml2);
    if (assinatura >= xsNone && assinatura <= xsLibXml2)
        geral.SetSSLXmlSignLib(static_cast<TSSLXmlSignLib>(assinatura));
    conf.AjustarCryptLibAoCertificado();

    // 7. Web services.
    TWebServicesConf& ws = conf.WebServices();
    ws.SetUF(uf);
    // Never saved: homologation, as the settings form proposes; a terminal that chose keeps its choice.
    iAmbiente = config.inteiro("RGNFCETIPOAMB", 1);
    if (iAmbiente != 0 && iAmbiente != 1)
        throw plat::Erro(QStringLiteral("Ambiente da NFC-e inválido (RGNFCETIPOAMB = %1): use 0 (produção) ou 1 (homologação).")
                             .arg(iAmbiente));
    ws.SetAmbiente(iAmbiente == 0 ? taProducao : taHomologacao);
    ws.Visualizar = config.logico("CKNCFEVISUALIZAR");
    ws.Salvar = config.logico("CKNCFESALVARSOAP");
    ws.AjustaAguardaConsultaRet = config.logico("CKNCFEAJUSTARAUT");
    ws.SetProxyHost(config.texto("EDNFCEPROXYHOST"));
    ws.SetProxyPort(config.texto("EDNFCEPROXYPORTA"));
    ws.SetProxyUser(config.texto("EDNFCEPROXYUSER"));
    ws.SetProxyPass(config.segredo("EDNFCEPROXYSENHA"));

    // 8. Waits and the time-out.
    ws.AguardarConsultaRet = static_cast<unsigned>(milissegundos(config.numeroTexto("EDNFCEAGUARDAR", "1000")));
    ws.SetTentativas(config.numeroTexto("EDNFCETENTATIVAS", "5"));
    ws.SetIntervaloTentativas(static_cast<unsigned>(milissegundos(config.numeroTexto("EDNFCEINTERVALO", "1000"))));
    ws.SetTimeOut(milissegundos(config.numeroTexto("EDNFCETIMEOUT", "20000")));
    // Megabytes; the authorisation's answers are a few kilobytes.
    ws.SetTamanhoMaximoResposta(qint64(qMax(1, config.inteiro("EDNFCERESPOSTAMAXIMAMB", 8))) * 1024 * 1024);

    // 9. Files.
    conf.Arquivos().DefinirPastasPorMes(PastaSchemas(), PastaVenda(), PastaInutilizacao(), PastaEvento(), PastaLogs());

    // 10-12.
    path_cancelamento = PastaCancelamento();
    path_contingencia = PastaContingencia();
    justificativa_contingencia = config.texto("EDNFCEJUSTIFICATIVACONTINGENCIA");
    if (justificativa_contingencia.size() < 15)
        justificativa_contingencia = QStringLiteral("Problemas com a conexão de internet");
    numero_vias_impressao = config.inteiro("EDNFCENUMEROVIAS", 1);
    if (numero_vias_impressao <= 0)
        numero_vias_impressao = 1;

    if (ajusteInstalado())
        ajusteInstalado()(*this);
}

TNFCe::~TNFCe()
{
    SetDANFE(nullptr);
    Integrador = nullptr;
}
