/*
 * Gives fiscal-document components their common services: lazily built settings, endpoint lookup,
 * schema search, XML saving and e-mail. Configuracoes builds the settings on first use and copies
 * them to the SSL facade, so SSL goes through it first. Endpoint lookups load the service table
 * with CarregarParams, then search by section, service and version, following links between
 * sections until a URL appears. The parsed table and the schema folder listings are shared by the
 * whole process under mutexes, while each component keeps its own reference or copy. Failures in
 * saving pass through GerarException, where the log handler may absorb them.
 */
#include "VOZaDFe.h"

#include "VOZaDFeException.h"

#include <Arquivos.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <mutex>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Two decimals, always with a point: 3.1 becomes "3.10". Table keys and schema file names are both
// searched in this form.
QString VersaoNaChave(double versao) { return QString::number(versao, 'f', 2); }

bool TemQuebra(const QString& s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

// The schema files of a folder, sorted. Every fiscal operation makes its own component, and the
// folder holds some hundred files: its list is kept for the process while the folder's modification
// time (which a file added, removed or renamed changes) stays the same.
QStringList SchemasDaPasta(const QString& pasta)
{
    struct Lista {
        plat::EstadoArquivo marca;
        QStringList nomes;
    };
    static std::mutex mutex;
    static QHash<QString, Lista> listas;
    // Taken before the folder is listed. If a file arrives between the two steps, the stored mark
    // is already out of date and the next call lists the folder again.
    const plat::EstadoArquivo marca = plat::EstadoDe(pasta);
    // A folder that does not exist is neither looked up nor stored, so an empty result is not
    // remembered for it.
    const bool marcada = marca.existe;
    if (marcada) {
        std::lock_guard<std::mutex> g(mutex);
        const auto it = listas.constFind(pasta);
        if (it != listas.constEnd() && it->marca == marca)
            return it->nomes;
    }
    // The lock is not held while the disk is read. Two threads may list the same folder at once,
    // and the later insert simply replaces the earlier one.
    QStringList lista;
    const QStringList nomes = QDir(pasta).entryList(QDir::Files);
    for (const QString& n : nomes)
        if (n.endsWith(QStringLiteral(".xsd"), Qt::CaseInsensitive))
            lista << n;
    std::sort(lista.begin(), lista.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    if (marcada) {
        std::lock_guard<std::mutex> g(mutex);
        listas.insert(pasta, {marca, lista});
    }
    return lista;
}

}  // namespace

QString ComAspas(const QString& nome) { return QLatin1Char('"') + nome + QLatin1Char('"'); }

TVOZaDFe::TVOZaDFe(QObject* AOwner) : TVOZaComponent(AOwner), m_ssl(std::make_unique<TDFeSSL>()) {}

TVOZaDFe::~TVOZaDFe() = default;

std::unique_ptr<TConfiguracoes> TVOZaDFe::CriarConfiguracoes() { return std::make_unique<TConfiguracoes>(this); }

TConfiguracoes& TVOZaDFe::Configuracoes()
{
    if (!m_configuracoes) {
        // The pointer is set before Criar and the virtual GetNameSpaceURI run, so a call back into
        // Configuracoes from either finds the object and does not start building again.
        m_configuracoes = CriarConfiguracoes();
        m_configuracoes->Criar();
        TConfiguracoes& c = *m_configuracoes;
        // This copy runs on the first call only; a setting changed later has to reach the facade
        // some other way.
        m_ssl->SetNameSpaceURI(GetNameSpaceURI());
        m_ssl->SetProxyHost(c.WebServices().ProxyHost());
        m_ssl->SetProxyPass(c.WebServices().ProxyPass());
        m_ssl->SetProxyPort(c.WebServices().ProxyPort());
        m_ssl->SetProxyUser(c.WebServices().ProxyUser());
        m_ssl->SetTimeOut(c.WebServices().TimeOut());
        m_ssl->SetTimeOutPorThread(c.WebServices().TimeOutPorThread());
        m_ssl->SetTamanhoMaximoResposta(c.WebServices().TamanhoMaximoResposta());
        m_ssl->SetSSLType(c.WebServices().SSLType());
        m_ssl->SetArquivoCAServidor(c.WebServices().ArquivoCA());
        m_ssl->SetSSLCryptLib(c.Geral().SSLCryptLib());
        m_ssl->SetSSLHttpLib(c.Geral().SSLHttpLib());
        m_ssl->SetSSLXmlSignLib(c.Geral().SSLXmlSignLib());
        // Fixes the default name of the table file once.
        c.Arquivos().IniServicos();
    }
    return *m_configuracoes;
}

TDFeSSL& TVOZaDFe::SSL()
{
    Configuracoes();
    return *m_ssl;
}

void TVOZaDFe::CarregarParams(bool somenteSeNecessario)
{
    if (somenteSeNecessario && m_paramsCarregados)
        return;
    TWebServicesConf& ws = Configuracoes().WebServices();
    // The lines are loaded only when there are none, so lines a caller has put in Params take the
    // place of the file or resource.
    if (ws.Params().isEmpty())
        ws.LerParams();
    // Parsed once per process for the same lines (every component of a run reads the same table).
    static std::mutex trava;
    static QStringList linhas;
    // One table is remembered, not one per set of lines: components with different lines that take
    // turns make it parse again each time.
    static std::shared_ptr<const TMemIniFile> tabela;
    {
        const std::lock_guard guarda(trava);
        if (!tabela || linhas != ws.Params()) {
            // A new table is built and then swapped in, and the old one is not edited. Components
            // still holding the old pointer go on reading a consistent table.
            auto nova = std::make_shared<TMemIniFile>();
            nova->SetStrings(ws.Params());
            linhas = ws.Params();
            tabela = std::move(nova);
        }
        // Copied under the lock, since another thread may be replacing the shared pointer.
        m_params = tabela;
    }
    m_paramsCarregados = true;
}

// An empty schema name here makes LerServicoDeParams skip its schema step, so a family that wants
// that step must override this.
QString TVOZaDFe::SchemaDoServico(const QString&) const { return {}; }
QString TVOZaDFe::GetNomeModeloDFe() const { return {}; }
QString TVOZaDFe::GetNameSpaceURI() const { return {}; }

// For "nfe_v4.00.xsd" the mark is at 3, the version starts at 5 and the extension at 9, which
// leaves "4.00".
QString TVOZaDFe::VersaoDoArquivoSchema(const QString& nomeArquivo) const
{
    const qsizetype p = nomeArquivo.indexOf(QStringLiteral("_v"));
    if (p < 0)
        return {};
    const qsizetype inicio = p + 2;
    const qsizetype fim = nomeArquivo.indexOf(QStringLiteral(".xsd"), inicio);
    if (fim < 0)
        return nomeArquivo.mid(inicio, nomeArquivo.size() - 1 - inicio);
    return nomeArquivo.mid(inicio, fim - inicio);
}

QString TVOZaDFe::FormatarVersao(double versao) const { return versao <= 0 ? QString() : VersaoNaChave(versao); }

double TVOZaDFe::LerVersao(const QString& texto) const
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

QString TVOZaDFe::LocalizarArquivoSchema(const QString& nomeSchema, double& versao)
{
    const QString pasta = Configuracoes().Arquivos().PathSchemas();
    // The component's own list is dropped only when the folder path changes. Once filled, it does
    // not see files added later to the same folder.
    if (pasta != m_pastaSchemas) {
        m_listaSchemas.clear();
        m_pastaSchemas = pasta;
    }
    if (m_listaSchemas.isEmpty()) {
        m_listaSchemas = SchemasDaPasta(pasta);
        if (m_listaSchemas.isEmpty())
            throw EVOZaDFeException(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: ") + kCRLF + pasta);
    }
    const QString prefixo = nomeSchema + QStringLiteral("_v");
    // The exact name is tried first: version 4 of "nfe" looks for "nfe_v4.00.xsd", and version 0
    // looks for "nfe.xsd" with no second attempt.
    const QString procurado = versao > 0 ? prefixo + FormatarVersao(versao) + QStringLiteral(".xsd")
                                         : nomeSchema + QStringLiteral(".xsd");
    QString achado;
    double versaoAchada = 0;
    for (const QString& n : m_listaSchemas)
        if (n.compare(procurado, Qt::CaseInsensitive) == 0) {
            achado = n;
            versaoAchada = versao;
            break;
        }
    // Falls back to the highest version not above the one asked for. With files for 3.10 and 4.00,
    // asking for 3.5 finds 3.10, and asking for 3 finds nothing.
    if (achado.isEmpty() && versao > 0) {
        for (const QString& n : m_listaSchemas) {
            if (!n.startsWith(prefixo))
                continue;
            const double v = LerVersao(VersaoDoArquivoSchema(n));
            if (v > versaoAchada && v <= versao) {
                versaoAchada = v;
                achado = n;
            }
        }
    }
    // An unversioned file that was found also reports 0, so only the returned path tells it from a
    // failed search.
    versao = versaoAchada;
    // Joined without a separator, so PathSchemas must end with one.
    return achado.isEmpty() ? QString() : pasta + achado;
}

void TVOZaDFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                           const QStringList& sCC, const QStringList& Anexos, const QByteArray* StreamNFe,
                           const QString& NomeArq, const QStringList& sReplyTo)
{
    if (!MAIL)
        throw EVOZaDFeException(QStringLiteral("Componente VOZaMail não associado"));
    if (TemQuebra(sPara) || TemQuebra(sAssunto) || std::any_of(sCC.begin(), sCC.end(), TemQuebra)
        || std::any_of(sReplyTo.begin(), sReplyTo.end(), TemQuebra))
        throw EVOZaDFeException(QStringLiteral(
            "Destinatário, cópia, resposta ou assunto do e-mail com quebra de linha: o e-mail não foi enviado"));
    // The sender is reused between messages, so what the last one left is cleared before the new
    // recipient is added.
    MAIL->Clear();
    MAIL->AddAddress(sPara);
    MAIL->SetSubject(sAssunto);
    MAIL->SetBody(sMensagem);
    static const QRegularExpression kTag(QStringLiteral("<[^>]*>"));
    // The plain-text alternative is the body without its tags: "<b>Nota</b> 12" becomes "Nota 12".
    // The lines are joined first so that a tag split across two of them is removed too.
    MAIL->SetAltBody(sMensagem.join(kCRLF).remove(kTag));
    MAIL->ClearAttachments();
    // NomeArq matters only together with this stream; the files in Anexos are added by path.
    if (StreamNFe)
        MAIL->AddAttachment(*StreamNFe, NomeArq);
    for (const QString& a : Anexos)
        MAIL->AddAttachmentFile(a);
    for (const QString& c : sCC)
        MAIL->AddCC(c);
    for (const QString& r : sReplyTo)
        MAIL->AddReplyTo(r);
    MAIL->Send();
}

QByteArray TVOZaDFe::ConteudoParaGravar(const QString& conteudoXML, bool conteudoEhUTF8)
{
    QString texto = conteudoXML;
    texto.remove(QStringLiteral("<-><->"));
    // Text already in UTF-8 carries its bytes one per character; anything wider was never bytes.
    const bool bytesUtf8 = conteudoEhUTF8
                           && std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.unicode() < 256; });
    // With the flag set, "é" arrives as the two characters C3 and A9, and toLatin1 puts back those
    // two bytes; toUtf8 would encode them a second time into four. Without the flag it is one
    // character, which toUtf8 turns into the same two bytes.
    QByteArray bytes = bytesUtf8 ? texto.toLatin1() : texto.toUtf8();
    if (!TemDeclaracaoUTF8(texto))
        bytes.prepend(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return bytes;
}

// The folder comes from nomeArquivo if it has one, then from aPath, then from PathSalvar. Errors
// raised inside are caught here and reissued under "Erro ao salvar.", so false is returned only
// when the log handler took the error as handled.
bool TVOZaDFe::Gravar(const QString& nomeArquivo, const QString& conteudoXML, const QString& aPath,
                      bool conteudoEhUTF8, bool privado)
{
    try {
        const QFileInfo info(nomeArquivo);
        if (info.fileName().isEmpty())
            throw EVOZaDFeException(QStringLiteral("Nome de arquivo não informado"));
        // The slash is tested because QFileInfo gives "." as the path of a bare name, which would
        // send the file to the current directory and hide aPath.
        QString pasta = nomeArquivo.contains(QLatin1Char('/')) ? info.path() : QString();
        if (pasta.isEmpty())
            pasta = aPath;
        if (pasta.isEmpty())
            pasta = Configuracoes().Arquivos().PathSalvar();
        pasta = CaminhoComBarra(pasta);
        if (!QDir().mkpath(pasta))
            throw EVOZaDFeException(QStringLiteral("Não foi possível criar a pasta ") + pasta);
        // Nothing takes the place of an existing file until commit, so a failure before that
        // leaves the old one whole.
        QSaveFile f(pasta + info.fileName());
        if (!f.open(QIODevice::WriteOnly))
            throw EVOZaDFeException(f.errorString());
        // Set before the content is written, so the data is not exposed under wider permissions
        // meanwhile.
        if (privado)
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray bytes = ConteudoParaGravar(conteudoXML, conteudoEhUTF8);
        if (f.write(bytes) != bytes.size() || !f.commit())
            throw EVOZaDFeException(f.errorString());
        return true;
    } catch (const std::exception& e) {
        GerarException(QStringLiteral("Erro ao salvar."), &e);
        return false;
    }
}

// Finds one value for a service in a section and may change versao. A missing section leaves
// versao as it was, with an empty URL; an exact version key also leaves it alone.
void TVOZaDFe::LerServicoChaveDeParams(const QString& nomeSessao, const QString& nomeServico, double& versao,
                                       QString& URL)
{
    URL.clear();
    CarregarParams(true);
    if (!m_params->SectionExists(nomeSessao))
        return;
    const QString prefixo = nomeServico.toUpper() + QLatin1Char('_');
    const QString primeira = m_params->ReadString(nomeSessao, prefixo + VersaoNaChave(versao), QString());
    if (!primeira.isEmpty()) {
        URL = primeira;
        return;
    }
    double achada = 0;
    QString chaveAchada;
    // No exact key, so the highest version not above the request is taken. Asked for 4 with keys
    // ending in _2.00 and _3.10, it picks the second and sets versao to 3.1.
    for (const QString& chave : m_params->ReadSection(nomeSessao)) {
        const QString maiuscula = chave.toUpper();
        if (!maiuscula.startsWith(prefixo))
            continue;
        const double v = LerVersao(maiuscula.mid(prefixo.size()));
        if (v > achada && v <= versao) {
            achada = v;
            chaveAchada = chave;
        }
    }
    // Becomes 0 when no versioned key fits, and the plain service name is then read. Callers that
    // still need the version they asked for must keep a copy.
    versao = achada;
    URL = m_params->ReadString(nomeSessao, achada > 0 ? chaveAchada : nomeServico, QString());
}

void TVOZaDFe::LerDeParams(const QString& nomeSessao, const QString& nomeServico, double& versao, QString& servico)
{
    LerServicoChaveDeParams(nomeSessao, nomeServico, versao, servico);
}

void TVOZaDFe::LerServicoDeParams(const QString& modeloDFe, const QString& UF, TvovTipoAmbiente tipoAmbiente,
                                  const QString& nomeServico, double& versao, QString& URL, QString& servico,
                                  QString& soapAction)
{
    if (modeloDFe.isEmpty())
        throw EVOZaDFeException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (UF.isEmpty())
        throw EVOZaDFeException(QStringLiteral("UF não pode ser vazia"));
    CarregarParams(true);
    const QString arquivo = Configuracoes().WebServices().ResourceName;
    // For model "NFe", state "SP" and production this gives "NFe_SP_P".
    QString sessao = modeloDFe + QLatin1Char('_') + UF + QLatin1Char('_')
                     + (tipoAmbiente == taHomologacao ? QLatin1Char('H') : QLatin1Char('P'));
    double trabalho = versao;
    // Reads URL, service and SOAP action for the current section. The three share trabalho, so a
    // URL found at 3.10 makes the other two search from 3.10 down. The last two are cleared first
    // so that nothing stays from the section visited before.
    auto buscar = [&] {
        LerServicoChaveDeParams(sessao, nomeServico, trabalho, URL);
        servico.clear();
        soapAction.clear();
        const QString wsdl = m_params->ReadString(sessao, QStringLiteral("WSDL"), QString());
        if (!wsdl.isEmpty())
            LerDeParams(wsdl, nomeServico, trabalho, servico);
        const QString acao = m_params->ReadString(sessao, QStringLiteral("SoapAction"), QString());
        if (!acao.isEmpty())
            LerDeParams(acao, nomeServico, trabalho, soapAction);
    };
    buscar();
    QString visitadas;
    // A section without the URL may name another in "Usar", and the search goes on there.
    // Recording the visited names stops a loop: A pointing to B and B back to A throws on the
    // second visit to A.
    while (URL.isEmpty()) {
        if (visitadas.contains(sessao, Qt::CaseInsensitive))
            throw EVOZaDFeException(QStringLiteral("Redirecionamento circular detectado: Sessão ") + ComAspas(sessao)
                                    + QStringLiteral(" no arquivo ") + ComAspas(arquivo));
        visitadas += QLatin1Char(';') + sessao;
        if (!m_params->SectionExists(sessao))
            throw EVOZaDFeException(QStringLiteral("Sessão ") + ComAspas(sessao)
                                    + QStringLiteral(", não encontrada no arquivo ") + ComAspas(arquivo));
        const QString usar = m_params->ReadString(sessao, QStringLiteral("Usar"), QString());
        if (usar.isEmpty())
            throw EVOZaDFeException(QStringLiteral("URL para o serviço ") + ComAspas(nomeServico)
                                    + QStringLiteral(" não encontrada na sessão ") + ComAspas(sessao)
                                    + QStringLiteral(" no arquivo ") + ComAspas(arquivo));
        sessao = usar;
        // The search in the previous section may have lowered the version, so each one starts
        // again from the version the caller asked for.
        trabalho = versao;
        buscar();
    }
    const QString schema = SchemaDoServico(nomeServico);
    if (!schema.isEmpty()) {
        // The schema is searched with the version asked for, not the table's, and its version wins
        // when one is found. The path is discarded here, but an empty schema folder still throws.
        double v = versao;
        LocalizarArquivoSchema(schema, v);
        if (v > 0)
            trabalho = v;
    }
    // When neither the table nor the schemas gave a version, the caller's value stays.
    if (trabalho > 0)
        versao = trabalho;
}

void TVOZaDFe::LerServicoDeParams(const QString& modeloDFe, const QString& UF, TvovTipoAmbiente tipoAmbiente,
                                  const QString& nomeServico, double& versao, QString& URL)
{
    QString servico, soapAction;
    LerServicoDeParams(modeloDFe, UF, tipoAmbiente, nomeServico, versao, URL, servico, soapAction);
}

// The by-value parameter doubles as the in and out version. The full lookup runs, so a service
// without a URL throws even though only the version is wanted.
double TVOZaDFe::LerVersaoDeParams(const QString& modeloDFe, const QString& UF, TvovTipoAmbiente tipoAmbiente,
                                   const QString& nomeServico, double versaoBase)
{
    QString URL;
    LerServicoDeParams(modeloDFe, UF, tipoAmbiente, nomeServico, versaoBase, URL);
    return versaoBase;
}

QString TVOZaDFe::LerURLDeParams(const QString& modeloDFe, const QString& UF, TvovTipoAmbiente tipoAmbiente,
                                 const QString& nomeServico, double versaoBase)
{
    QString URL;
    LerServicoDeParams(modeloDFe, UF, tipoAmbiente, nomeServico, versaoBase, URL);
    return URL;
}

// The flag is reset first, so without a handler or with an empty message the caller sees the event
// as not handled.
void TVOZaDFe::FazerLog(const QString& msg, bool& tratado)
{
    tratado = false;
    if (!msg.isEmpty() && OnGerarLog)
        OnGerarLog(msg, tratado);
}

// Can return normally when the handler marks the error as handled, so callers need a result for
// that case, as Gravar has.
void TVOZaDFe::GerarException(const QString& msg, const std::exception* e)
{
    QString texto = msg;
    if (e)
        texto += kCRLF + QString::fromUtf8(e->what());
    bool tratado = false;
    FazerLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (!tratado)
        throw EVOZaDFeException(texto);
}
