#include "NFCe.h"

#include "IntegradorAplicacao.h"

#include <ConfigArquivo.h>
#include <Projeto.h>
#include <Utilitarios.h>

#include <Abortar.h>
#include <Arquivos.h>
#include <PastaPrograma.h>

#include <QVariant>

#include <map>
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

// The settings this component reads, kept for the next component while the settings file keeps its
// state: a sale's component would otherwise look some forty keys up in it again. A file saved
// meanwhile (or younger than its clock's tick can tell apart) is read again, key by key, through
// the settings layer; the secrets are never kept here.
class LeiturasConfig {
public:
    static LeiturasConfig& doProcesso()
    {
        static LeiturasConfig l;
        return l;
    }

    // At the start of each set-up.
    void iniciar()
    {
        const QString arquivo = arquivoConfig();
        // Taken before any value is read: a change after this is seen by the next set-up.
        const plat::EstadoArquivo marca = plat::EstadoDe(arquivo);
        const qint64 agora = plat::AgoraNs();
        const std::lock_guard trava(m_trava);
        m_arquivoAtual = arquivo;
        if (m_valida && arquivo == m_arquivo && marca == m_marca)
            return;
        m_valores.clear();
        m_arquivo = arquivo;
        m_marca = marca;
        // A file that is not there is read as the defaults every time: nothing to tell apart.
        m_valida = !marca.existe || marca.confiavel(agora);
    }

    const QString& arquivo() const { return m_arquivoAtual; }

    // The value of a key as one reader reads it with its default; `chave` is a literal of this file,
    // known by its address.
    template <typename T, typename Ler>
    T valor(char tipo, const char* chave, const QVariant& padrao, Ler ler)
    {
        const std::pair<const char*, char> nome(chave, tipo);
        {
            const std::lock_guard trava(m_trava);
            const auto it = m_valores.find(nome);
            if (it != m_valores.end() && it->second.padrao == padrao)
                return it->second.valor.value<T>();
        }
        const T lido = ler();
        const std::lock_guard trava(m_trava);
        if (m_valida)
            m_valores[nome] = {padrao, QVariant::fromValue(lido)};
        return lido;
    }

private:
    std::mutex m_trava;
    QString m_arquivoAtual;
    QString m_arquivo;
    plat::EstadoArquivo m_marca;
    bool m_valida = false;
    struct Lido {
        QVariant padrao;
        QVariant valor;
    };
    std::map<std::pair<const char*, char>, Lido> m_valores;
};

QString texto(const char* chave, const QString& padrao = QString())
{
    LeiturasConfig& l = LeiturasConfig::doProcesso();
    return l.valor<QString>('T', chave, QVariant(padrao),
                            [&] { return LerConfigTexto(QString::fromLatin1(chave), l.arquivo(), padrao); });
}

int inteiro(const char* chave, int padrao)
{
    LeiturasConfig& l = LeiturasConfig::doProcesso();
    return l.valor<int>('I', chave, QVariant(padrao),
                        [&] { return LerConfigInteiro(QString::fromLatin1(chave), l.arquivo(), padrao); });
}

// Kept protected by the settings form; a clear value of an older file is read as it is.
QString segredo(const char* chave)
{
    return LerConfigSegredo(QString::fromLatin1(chave), LeiturasConfig::doProcesso().arquivo());
}

bool logico(const char* chave, bool padrao = false)
{
    LeiturasConfig& l = LeiturasConfig::doProcesso();
    return l.valor<bool>('L', chave, QVariant(padrao),
                         [&] { return LerConfigLogico(QString::fromLatin1(chave), l.arquivo(), padrao); });
}

// A number kept as text: blank takes the default; anything but digits stops the set-up.
int numeroTexto(const char* chave, const char* padrao)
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

// Below 1000 the number is seconds.
int milissegundos(int n)
{
    return n < 1000 ? n * 1000 : n;
}

// A folder setting: an absolute path as it is, a relative one under the program folder.
QString pastaConfigurada(const char* chave, const char* padrao)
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
    LeiturasConfig::doProcesso().iniciar();

    // 2. The receipt.
    m_recibo = std::make_unique<TVOZaNFeDANFCeFortes>();
    SetDANFE(m_recibo.get());
    const int tipoDanfe = inteiro("CBNFCETIPODANFE", 0);
    if (tipoDanfe >= tiSemGeracao && tipoDanfe <= tiMsgEletronica)
        m_recibo->TipoDANFE = static_cast<TvovTipoImpressao>(tipoDanfe);
    m_recibo->Impressora = texto("CAMIMPCAIXA");
    m_recibo->MostraPreview = false;
    m_recibo->Site = Projeto.sSiteDevSistema;
    m_recibo->Sistema = Projeto.sInfoDevSistema1;

    TConfiguracoesNFe& conf = Configuracoes();

    // 3. Certificate. The password is handed on and kept nowhere else.
    conf.Certificados().SetArquivoPFX(texto("EDNFCECAMINHOCERTIFICADO"));
    conf.Certificados().SetSenha(segredo("EDNFCESENHACERTIFICADO").toLocal8Bit());
    conf.Certificados().SetNumeroSerie(texto("EDNFCENUMSERIECERTIFICADO"));

    // 4. The MF-e Integrador of Ceará, shared by the whole run.
    const QString uf = texto("CBNFCEUF");
    if (uf == QLatin1String("CE")) {
        TIntegradorAplicacao& i = IntegradorAplicacao();
        i.PastaInput = pastaConfigurada("EDMFEINPUT", "Integrador/Input/");
        i.PastaOutput = pastaConfigurada("EDMFEOUTPUT", "Integrador/Output/");
        i.TimeOutSegundos = 30;
        Integrador = i.Integrador();
    }

    // 5. General.
    TGeralConfNFe& geral = conf.Geral();
    geral.ExibirErroSchema = logico("CKNFCEEXIBIRERROSCHEMA");
    geral.RetirarAcentos = logico("CKNFCERETIRARACENTOS");
    geral.SetFormatoAlerta(texto("EDNFCEFORMATOALERTA"));
    geral.SetFormaEmissao(teNormal);
    geral.SetModeloDF(moNFCe);
    const int versao = inteiro("CBNFCEVERSAODF", 0);
    if (versao >= ve200 && versao <= ve400)
        geral.SetVersaoDF(static_cast<TvovVersaoDF>(versao));
    geral.SetIdCSC(texto("EDNFCEIDTOKEN"));
    geral.SetCSC(segredo("EDNFCETOKEN"));
    geral.Salvar = logico("CKNFCESALVAR");
    geral.VersaoQRCode = veqr200;

    // 6. Libraries: the preset first, then each single choice over it.
    const int preset = inteiro("CBNFCETIPOEMISSAOSSLLIB", libOpenSSL);
    if (preset >= libNone && preset <= libCustom)
        geral.SetSSLLib(static_cast<TSSLLib>(preset));
    const int cripto = inteiro("CBNFCECRYPTLIB", cryOpenSSL);
    if (cripto >= cryNone && cripto <= cryWinCrypt)
        geral.SetSSLCryptLib(static_cast<TSSLCryptLib>(cripto));
    const int http = inteiro("CBNFCEHTTPLIB", httpOpenSSL);
    if (http >= httpNone && http <= httpIndy)
        geral.SetSSLHttpLib(static_cast<TSSLHttpLib>(http));
    const int assinatura = inteiro("CBNFCEXMLSIGNLIB", xsLibXml2);
    if (assinatura >= xsNone && assinatura <= xsLibXml2)
        geral.SetSSLXmlSignLib(static_cast<TSSLXmlSignLib>(assinatura));

    // 7. Web services.
    TWebServicesConf& ws = conf.WebServices();
    ws.SetUF(uf);
    iAmbiente = inteiro("RGNFCETIPOAMB", 0);
    if (iAmbiente != 0 && iAmbiente != 1)
        throw plat::Erro(QStringLiteral("Ambiente da NFC-e inválido (RGNFCETIPOAMB = %1): use 0 (produção) ou 1 (homologação).")
                             .arg(iAmbiente));
    ws.SetAmbiente(iAmbiente == 0 ? taProducao : taHomologacao);
    ws.Visualizar = logico("CKNCFEVISUALIZAR");
    ws.Salvar = logico("CKNCFESALVARSOAP");
    ws.AjustaAguardaConsultaRet = logico("CKNCFEAJUSTARAUT");
    ws.SetProxyHost(texto("EDNFCEPROXYHOST"));
    ws.SetProxyPort(texto("EDNFCEPROXYPORTA"));
    ws.SetProxyUser(texto("EDNFCEPROXYUSER"));
    ws.SetProxyPass(segredo("EDNFCEPROXYSENHA"));

    // 8. Waits and the time-out.
    ws.AguardarConsultaRet = static_cast<unsigned>(milissegundos(numeroTexto("EDNFCEAGUARDAR", "1000")));
    ws.SetTentativas(numeroTexto("EDNFCETENTATIVAS", "5"));
    ws.SetIntervaloTentativas(static_cast<unsigned>(milissegundos(numeroTexto("EDNFCEINTERVALO", "1000"))));
    ws.SetTimeOut(milissegundos(numeroTexto("EDNFCETIMEOUT", "20000")));
    // Megabytes; the authorisation's answers are a few kilobytes.
    ws.SetTamanhoMaximoResposta(qint64(qMax(1, inteiro("EDNFCERESPOSTAMAXIMAMB", 8))) * 1024 * 1024);

    // 9. Files.
    conf.Arquivos().DefinirPastasPorMes(PastaSchemas(), PastaVenda(), PastaInutilizacao(), PastaEvento(), PastaLogs());

    // 10-12.
    path_cancelamento = PastaCancelamento();
    path_contingencia = PastaContingencia();
    justificativa_contingencia = texto("EDNFCEJUSTIFICATIVACONTINGENCIA");
    if (justificativa_contingencia.size() < 15)
        justificativa_contingencia = QStringLiteral("Problemas com a conexão de internet");
    numero_vias_impressao = inteiro("EDNFCENUMEROVIAS", 1);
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
