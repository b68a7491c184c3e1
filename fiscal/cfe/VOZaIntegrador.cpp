/*
 * Exchanges requests and answers with the Integrador through files in an input and an output
 * folder. Enviar draws a session number, builds the XML from the "name=value" lines with TMetodo
 * and TParametro, and passes it to EnviaComando. That method writes the request file, looks
 * through the output folder until an answer carries the same session number, and picks the result
 * text out of it. The file's name plays no part in the match. The names and parameters must be set
 * before Enviar, and the state of the running exchange is kept in the command object, so one
 * object serves one exchange at a time.
 */
#include "VOZaIntegrador.h"

#include "SessoesRecentes.h"
#include "VOZaSATMFe_integrador_XML.h"

#include <EscapeXML.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <TextoAnsi.h>
#include <vovAuxiliar.h>
#include <vovGerador.h>
#include <vovLeitor.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Wherever the Integrador is part of the program, the SAT component can drive an MF-e through it.
[[maybe_unused]] const bool g_driverMFe = (RegistrarDriverMFeIntegrador(), true);

// The same eight characters for any secret, so the log shows neither its text nor its length.
const QString kMascara = QStringLiteral("********");

// Trimmed, "\" read as "/", exactly one closing "/"; a relative folder lies under the program folder.
QString NormalizarPasta(const QString& valor)
{
    QString p = valor.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Stops at one character, so "/" stays the root instead of turning empty, which the setters
    // would read as a request for the default folder.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    // Empty is passed on before the program folder is put in front, so that SetPastaInput and
    // SetPastaOutput can tell that no folder was given.
    if (p.isEmpty())
        return p;
    if (!QDir::isAbsolutePath(p))
        p = plat::CaminhoPrograma(p);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// Drops signs, blanks and line breaks as well: " -12 " gives "12". Text without digits gives an
// empty string, for which toInt returns 0 and reports failure.
QString Digitos(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c.isDigit())
            d += c;
    return d;
}

// Written whole through a temporary file, readable by the program's user only.
bool GravarPrivado(const QString& arquivo, const QByteArray& dados)
{
    const QByteArray destino = QFile::encodeName(arquivo);
    // In the same folder as the target, hence on the same file system, which the rename below
    // needs to replace the target in one step.
    const QByteArray temporario = destino + ".gravando";
    const int fd = ::open(temporario.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open counts only when the file is created. A temporary file left by an
    // earlier run would keep its old permissions without this.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype escrito = 0;
    // One write may take only part of the data, so the loop goes on from what was written. An
    // interrupted call is repeated; a result of 0 counts as failure, so the loop cannot spin
    // without progress.
    while (ok && escrito < dados.size()) {
        const ssize_t n = ::write(fd, dados.constData() + escrito, size_t(dados.size() - escrito));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            escrito += n;
    }
    // close stands first so that the descriptor is released even when a write has failed, and its
    // own error, which may report a late write failure, also stops the rename.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temporario.constData(), destino.constData()) == 0;
    if (!ok)
        ::unlink(temporario.constData());
    return ok;
}

// A name given by a caller never leaves its folder.
QString NomeDeArquivo(QString nome)
{
    nome.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return nome;
}

}  // namespace

// --- TIntegradorResposta ---------------------------------------------------------------------------

void TIntegradorResposta::Clear()
{
    Identificador = 0;
    Codigo.clear();
    Valor.clear();
}

// Starts from cleared fields, so text without an "Integrador" block leaves 0 and empty strings,
// not the values of the previous answer. Each rExtrai chooses the block that the rCampo after it
// reads, so the pairs must stay together.
void TIntegradorResposta::LerResposta(const QString& XML)
{
    Clear();
    TLeitor leitor;
    leitor.Arquivo = XML;
    if (leitor.rExtrai(1, QStringLiteral("Integrador")).isEmpty())
        return;
    if (!leitor.rExtrai(2, QStringLiteral("Identificador")).isEmpty())
        Identificador = Digitos(leitor.rCampo(tcEsp, QStringLiteral("valor")).toString()).toInt();
    if (!leitor.rExtrai(2, QStringLiteral("IntegradorResposta")).isEmpty()) {
        Codigo = leitor.rCampo(tcStr, QStringLiteral("Codigo")).toString();
        Valor = leitor.rCampo(tcStr, QStringLiteral("Valor")).toString();
    }
}

// --- TMetodo, TParametro ---------------------------------------------------------------------------

void TMetodo::GerarMetodo(int Valor, const QString& Componente, const QString& Metodo)
{
    // The groups for the component and the method are left open on purpose: the caller writes the
    // content and then calls FinalizarMetodo, which closes them from the inside out.
    m_gerador.wGrupo(QStringLiteral("Integrador"));
    m_gerador.wGrupo(QStringLiteral("Identificador"));
    m_gerador.wCampo(tcStr, QString(), QStringLiteral("Valor"), 1, 99, 1, QString::number(Valor));
    m_gerador.wGrupo(QStringLiteral("/Identificador"));
    // The name sits in a quoted attribute, so a quotation mark in it has to be escaped or it would
    // end the attribute early. The closing group carries the element name alone.
    m_gerador.wGrupo(QStringLiteral("Componente Nome=\"") + plat::EscaparXML(Componente, plat::EscapeXML::Aspas) + QLatin1Char('"'));
    m_gerador.wGrupo(QStringLiteral("Metodo Nome=\"") + plat::EscaparXML(Metodo, plat::EscapeXML::Aspas) + QLatin1Char('"'));
    if (AdicionarParametros)
        m_gerador.wGrupo(QStringLiteral("Parametros"));
}

void TMetodo::FinalizarMetodo()
{
    // AdicionarParametros must have the same value here as in GerarMetodo; changed in between, the
    // group would be opened without being closed, or the reverse.
    if (AdicionarParametros)
        m_gerador.wGrupo(QStringLiteral("/Parametros"));
    m_gerador.wGrupo(QStringLiteral("/Metodo"));
    m_gerador.wGrupo(QStringLiteral("/Componente"));
    m_gerador.wGrupo(QStringLiteral("/Integrador"));
}

void TParametro::GerarParametro(const QString& Nome, const QVariant& Valor, TvovTipoCampo Tipo, bool ParseTextoXML)
{
    m_gerador.wGrupo(QStringLiteral("Parametro"));
    m_gerador.wCampo(tcStr, QString(), QStringLiteral("Nome"), 1, 99, 1, Nome);
    m_gerador.wCampo(Tipo, QString(), QStringLiteral("Valor"), 1, 99, 1, Valor, QString(), ParseTextoXML);
    m_gerador.wGrupo(QStringLiteral("/Parametro"));
}

// --- TComandoIntegrador ----------------------------------------------------------------------------

TComandoIntegrador::TComandoIntegrador(TVOZaIntegrador& AOwner) : FOwner(AOwner) {}

TComandoIntegrador::~TComandoIntegrador() = default;

QString TComandoIntegrador::PastaInputPadrao() { return plat::CaminhoPrograma(QStringLiteral("Integrador/Input/")); }

QString TComandoIntegrador::PastaOutputPadrao() { return plat::CaminhoPrograma(QStringLiteral("Integrador/Output/")); }

// An empty value brings back the default, so once the constructor has called this the folder is
// never empty and ends in "/". File names are appended to it directly.
void TComandoIntegrador::SetPastaInput(const QString& Value)
{
    const QString p = NormalizarPasta(Value);
    m_pastaInput = p.isEmpty() ? PastaInputPadrao() : p;
}

void TComandoIntegrador::SetPastaOutput(const QString& Value)
{
    const QString p = NormalizarPasta(Value);
    m_pastaOutput = p.isEmpty() ? PastaOutputPadrao() : p;
}

// Resets what the last exchange produced. Folders and time limit are settings and stay.
void TComandoIntegrador::Clear()
{
    m_erro.clear();
    m_resposta.clear();
    m_erroTimeout = false;
    m_integradorResposta.Clear();
}

// Logs before throwing, so the failure is on record even if the caller swallows the exception. It
// never returns normally, and the callers count on that to stop.
void TComandoIntegrador::GerarErro(const QString& msg)
{
    FOwner.DoLog(QStringLiteral("EComandoIntegradorException: ") + msg);
    throw EComandoIntegradorException(msg);
}

QString TComandoIntegrador::PastaBackupDoDia() const
{
    QString p = m_pastaBackup;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    p += plat::Agora().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('/');
    // Permissions are narrowed only on a folder created here; one that exists keeps its own. A
    // failure is not reported at this point: the write of the copy then fails and is logged by the
    // caller.
    if (!QDir(p).exists() && QDir().mkpath(p))
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return p;
}

void TComandoIntegrador::CriarArquivo(const QString& base)
{
    // Written under ".tmp" and renamed at the end, so a program looking for ".xml" files does not
    // meet a half-written request.
    const QString tmp = base + QStringLiteral(".tmp");
    FOwner.DoLog(QStringLiteral("Criando arquivo: ") + tmp);
    {
        // The inner block closes the file, and so flushes it, before it is checked and renamed.
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw plat::Erro(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(tmp, f.errorString()));
        f.write(plat::TextoParaAnsi(m_textoPedido));
    }
    if (!QFile::exists(tmp))
        GerarErro(QStringLiteral("Erro ao criar o arquivo: ") + tmp);

    // The copy gets the masked text, while the request itself has to carry the real values.
    if (!m_pastaBackup.isEmpty()) {
        const QString copia = PastaBackupDoDia() + QFileInfo(base).fileName() + QStringLiteral(".xml");
        // The copy is for support: the exchange goes on without it.
        if (!GravarPrivado(copia, plat::TextoParaAnsi(TVOZaIntegrador::MascararSegredos(m_textoPedido))))
            FOwner.DoLog(QStringLiteral("Erro ao gravar a cópia: ") + copia);
    }

    const QString xml = base + QStringLiteral(".xml");
    FOwner.DoLog(QStringLiteral("Renomeando arquivo: ") + tmp + QStringLiteral(" para: ") + xml);
    // Over a request of the same name that may have been left there.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(xml).constData()) != 0)
        GerarErro(QStringLiteral("Erro ao renomear o arquivo: ") + tmp + QStringLiteral(" para: ") + xml);
    // Set only once the rename has worked. EnviaComando tests whether this file still exists to
    // learn if the request has been taken.
    m_arquivoPedido = xml;
}

// The ".xml" files of a folder (in any letter case), in the order the file system lists them, each
// with its modification time and size. Listed with the system calls: at each look the folder may hold
// many old answers, and only their names and marks are needed.
namespace {
// Marca is a template parameter because this free function needs nothing of it but the fields
// modificado and tamanho. A folder that cannot be opened gives an empty list, the same as one
// without answers.
template <class Marca>
QList<QPair<QString, Marca>> ListarXml(const QString& pasta)
{
    QList<QPair<QString, Marca>> r;
    DIR* d = ::opendir(QFile::encodeName(pasta).constData());
    if (!d)
        return r;
    const int fd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const qsizetype n = qsizetype(std::strlen(e->d_name));
        // The length test comes first: for a shorter name, the pointer to the last four characters
        // would lie before its start.
        if (n < 4 || ::strcasecmp(e->d_name + n - 4, ".xml") != 0)
            continue;
        struct stat s {};
        // Looked up relative to the open folder. A file that vanished since it was listed is
        // skipped, and so is a folder whose name ends in ".xml".
        if (::fstatat(fd, e->d_name, &s, 0) != 0 || !S_ISREG(s.st_mode))
            continue;
        Marca m;
        // Nanoseconds in 64 bits: 2 s and 5 ns give 2000000005. Finer than whole seconds, so a
        // file rewritten to the same size within a second can still be told apart.
        m.modificado = qint64(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
        m.tamanho = qint64(s.st_size);
        r << qMakePair(QFile::decodeName(e->d_name), m);
    }
    ::closedir(d);
    return r;
}
}  // namespace

// One look at the output folder. resposta is filled only when true is returned, and the file it
// came from is removed then.
bool TComandoIntegrador::ProcurarResposta(int numeroSessao, QString& resposta)
{
    FOwner.DoLog(plat::Agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - AguardaArqResposta, sessao: ")
                 + QString::number(numeroSessao));
    const QString pasta = PastaOutput();
    const auto arquivos = ListarXml<Marca>(pasta);
    // The marks are taken before this pause and the files read after it. A file still being
    // written gets a moment to be finished, and if it changes later its mark no longer matches, so
    // the next look reads it again.
    plat::Esperar(50);
    for (const auto& [nome, marca] : arquivos) {
        const auto ignorado = m_ignorados.constFind(nome);
        if (ignorado != m_ignorados.cend() && ignorado.value() == marca)
            continue;
        const QString caminho = pasta + nome;
        QByteArray dados;
        // Up to six attempts with five pauses of 500 ms, so a file held by another program can
        // delay this look by about 2.5 s.
        for (int tentativa = 0;; ++tentativa) {
            QFile f(caminho);
            if (f.open(QIODevice::ReadOnly)) {
                dados = f.readAll();
                break;
            }
            // Taken by another program in the meantime: nothing to wait for.
            if (!f.exists() || tentativa == 5)
                break;
            plat::Esperar(500);
        }
        const QString texto = TextoDoDocumentoXML(dados);
        TLeitor leitor;
        leitor.Arquivo = texto;
        // Digitos drops the sign, so no file can yield -1 by itself: it marks an answer without a
        // readable number.
        int sessao = -1;
        if (!leitor.rExtrai(1, QStringLiteral("Identificador")).isEmpty()) {
            bool ok = false;
            const int n = Digitos(leitor.rCampo(tcEsp, QStringLiteral("Valor")).toString()).toInt(&ok);
            if (ok)
                sessao = n;
        }
        if (sessao == numeroSessao) {
            resposta = texto.trimmed();
            QFile::remove(caminho);
            return true;
        }
        // Another session's answer stays where it is, and is not read again unless it changes.
        m_ignorados.insert(nome, marca);
    }
    return false;
}

// Returns the text of "retorno" or "Resposta", or the whole answer when the code is "EE" or when
// neither text nor error was found. It throws when no answer comes in time.
QString TComandoIntegrador::EnviaComando(int numeroSessao, const QString& Nome, const QString& Comando, int TimeOutComando)
{
    Clear();
    m_textoPedido = Comando;
    m_arquivoPedido.clear();
    // Extensions and retry suffixes are added to this base: "Consultar" with session 4321 gives
    // "consultar-4321.xml" in the input folder.
    const QString base = PastaInput() + NomeDeArquivo(Nome.toLower()) + QLatin1Char('-') + QString::number(numeroSessao);

    // What lies in the output folder now is no answer to this request.
    m_ignorados.clear();
    for (const auto& [nome, marca] : ListarXml<Marca>(PastaOutput()))
        m_ignorados.insert(nome, marca);

    // Must follow the listing above: a quick answer already in the folder when the list is made
    // would be marked as old and passed over.
    CriarArquivo(base);

    const QDateTime inicio = plat::Agora();
    QDateTime proximaVerificacao = inicio.addSecs(5);
    int espera = TimeOutComando > 0 ? TimeOutComando : m_timeout;
    // The limit is never under 25 s: 0 takes the object's own time limit, 10 is raised to 25 and
    // 60 stays 60.
    if (espera <= 25)
        espera = 25;
    const QDateTime limite = inicio.addSecs(espera);

    QString resposta;
    bool respondeu = ProcurarResposta(numeroSessao, resposta);
    while (!respondeu && plat::Agora() < limite) {
        plat::Esperar(100);
        respondeu = ProcurarResposta(numeroSessao, resposta);
        // The clock is read again because the look itself may have taken seconds; the next check
        // is then counted from this moment.
        const QDateTime agora = plat::Agora();
        if (!respondeu && agora > proximaVerificacao) {
            proximaVerificacao = agora.addSecs(5);
            // Not taken yet: written again under a new name, which an Integrador that missed the
            // first one may see.
            if (QFile::exists(m_arquivoPedido)) {
                FOwner.DoLog(QStringLiteral("Apagando arquivo não processado: ") + m_arquivoPedido);
                // The old file goes first, so that the same request does not lie there twice. The
                // session number inside the text is unchanged, so an answer to either file is
                // recognised.
                QFile::remove(m_arquivoPedido);
                // Built from the unchanged base, so time suffixes do not pile up over several
                // retries. The call also moves m_arquivoPedido to the new file.
                CriarArquivo(base + QLatin1Char('-') + agora.toString(QStringLiteral("HHmmss")));
            }
        }
    }

    // Done before the timeout is raised: a request left behind could still be processed after the
    // caller was told that it had failed.
    if (QFile::exists(m_arquivoPedido)) {
        FOwner.DoLog(QStringLiteral("Apagando arquivo: ") + m_arquivoPedido);
        QFile::remove(m_arquivoPedido);
    }
    m_ignorados.clear();

    if (!respondeu) {
        // Set before the throw, so whoever catches the exception can tell a missing answer from
        // other errors.
        m_erroTimeout = true;
        GerarErro(QStringLiteral("Sem Resposta do Integrador"));
    }

    if (!m_pastaBackup.isEmpty()) {
        const QString copia = PastaBackupDoDia() + NomeDeArquivo(Nome) + QStringLiteral("-resposta-")
                              + QString::number(numeroSessao) + QStringLiteral(".xml");
        if (!GravarPrivado(copia, resposta.toUtf8()))
            FOwner.DoLog(QStringLiteral("Erro ao gravar a cópia: ") + copia);
    }
    FOwner.DoLog(QStringLiteral("RespostaIntegrador: ") + TVOZaIntegrador::ResumirParaLog(resposta));
    m_resposta = resposta;
    m_integradorResposta.LerResposta(resposta);

    // With this code the caller gets the complete XML, and m_erro stays empty as Clear left it.
    if (m_integradorResposta.Codigo == QLatin1String("EE"))
        return resposta;
    TLeitor leitor;
    leitor.Arquivo = resposta;
    QString texto;
    if (!leitor.rExtrai(1, QStringLiteral("retorno")).isEmpty())
        texto = leitor.rCampo(tcStr, QStringLiteral("retorno")).toString();
    else if (!leitor.rExtrai(1, QStringLiteral("Resposta")).isEmpty())
        texto = leitor.rCampo(tcStr, QStringLiteral("Resposta")).toString();
    // An error without text makes the method return an empty string; Enviar takes that as failure
    // and raises the message kept here.
    m_erro = leitor.rExtrai(1, QStringLiteral("Erro"));
    if (texto.isEmpty() && m_erro.isEmpty())
        return resposta;
    return texto;
}

// --- TVOZaIntegrador -------------------------------------------------------------------------------

TVOZaIntegrador::TVOZaIntegrador(QObject* AOwner)
    : TVOZaComponent(AOwner), FComandoIntegrador(std::make_unique<TComandoIntegrador>(*this))
{
    // Empty values choose the default folders, so the component can be used without any setup of
    // paths.
    FComandoIntegrador->SetPastaInput(QString());
    FComandoIntegrador->SetPastaOutput(QString());
}

TVOZaIntegrador::~TVOZaIntegrador() = default;

// Belongs before the setup of each new request, since Enviar leaves names and parameters in place.
void TVOZaIntegrador::Clear()
{
    m_numeroSessao = 0;
    m_nomeMetodo.clear();
    m_nomeComponente.clear();
    m_parametros.clear();
}

void TVOZaIntegrador::SetNomeMetodo(const QString& NomeMetodo, bool Homologacao)
{
    // The test environment is chosen by the method's name alone: "Consultar" becomes "HConsultar".
    m_nomeMetodo = Homologacao ? QStringLiteral("H") + NomeMetodo : NomeMetodo;
}

int TVOZaIntegrador::GerarNumeroSessao()
{
    if (!OnGetNumeroSessao)
        return TSessoesRecentes().Sortear();
    // The number used is the one given (the SAT component's, or the program's own): the drawn one
    // takes no place among the last ones, in the same write. One of 0 or less keeps the drawn one.
    return TSessoesRecentes().Sortear([this](int& numero) {
        // The handler receives the drawn number as its starting value, so one that leaves it
        // untouched accepts it.
        const int sorteado = numero;
        OnGetNumeroSessao(numero);
        if (numero <= 0)
            numero = sorteado;
    });
}

// The handler has the first say, and the file is written only if tratado is still false. A log
// file that cannot be opened is passed over, so logging does not stop an exchange. The text is
// written as given: secrets have to be masked by the caller.
void TVOZaIntegrador::DoLog(const QString& AString)
{
    bool tratado = false;
    if (OnGravarLog)
        OnGravarLog(AString, tratado);
    if (tratado || ArqLOG.isEmpty())
        return;
    QFile f(ArqLOG);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write((plat::Agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral(" - ") + AString
             + QLatin1Char('\n'))
                .toUtf8());
}

void TVOZaIntegrador::GerarErro(const QString& msg)
{
    DoLog(QStringLiteral("EIntegradorException: ") + msg);
    throw EIntegradorException(msg);
}

QString TVOZaIntegrador::MascararSegredos(const QString& XML)
{
    // Parameters by name (in any letter case): the value after the name.
    static const QRegularExpression parametro(
        QStringLiteral("(<Nome>\\s*(?:codigoDeAtivacao|novoCodigo|confNovoCodigo|chaveAcessoValidador|ChaveRequisicao|"
                       "signAC|assinaturaCNPJs)\\s*</Nome>\\s*<Valor>)(.*?)(</Valor>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Elements inside documents carried as values (the sale's signature, the network's pass
    // phrases), written plain inside CDATA or escaped.
    static const QRegularExpression elemento(
        QStringLiteral("(<(signAC|codigo|senha|proxy_senha)>)(.*?)(</\\2>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The tag name is captured and must recur in the closing tag, and the lazy match ends at the
    // first such tag, so two secrets in one document do not swallow the text between them.
    static const QRegularExpression elementoEscapado(
        QStringLiteral("(&lt;(signAC|codigo|senha|proxy_senha)&gt;)(.*?)(&lt;/\\2&gt;)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString r = XML;
    // This pattern has three groups, so the closing part is group 3. The other two also capture
    // the tag name as group 2, which moves their closing part to group 4.
    r.replace(parametro, QStringLiteral("\\1") + kMascara + QStringLiteral("\\3"));
    r.replace(elemento, QStringLiteral("\\1") + kMascara + QStringLiteral("\\4"));
    r.replace(elementoEscapado, QStringLiteral("\\1") + kMascara + QStringLiteral("\\4"));
    return r;
}

QString TVOZaIntegrador::ResumirParaLog(const QString& resposta)
{
    // Only runs of at least 100 characters are replaced, so ordinary words and access keys of 44
    // digits stay readable. A run of 2000 becomes "[Base64 de 2000 caracteres]", with any closing
    // "=" counted.
    static const QRegularExpression base64(QStringLiteral("[A-Za-z0-9+/]{100,}={0,2}"));
    QString r;
    qsizetype desde = 0;
    QRegularExpressionMatchIterator it = base64.globalMatch(resposta);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        r += resposta.mid(desde, m.capturedStart() - desde);
        r += QStringLiteral("[Base64 de %1 caracteres]").arg(m.capturedLength());
        desde = m.capturedEnd();
    }
    r += resposta.mid(desde);
    return r;
}

QString TVOZaIntegrador::Enviar(bool AdicionarNumeroSessao)
{
    m_respostas.clear();
    FComandoIntegrador->Clear();
    m_numeroSessao = GerarNumeroSessao();
    const QString sessao = QString::number(m_numeroSessao);
    // Placed first among the parameters. The line stays in m_parametros, so without a Clear the
    // next request would carry two session numbers.
    if (AdicionarNumeroSessao)
        m_parametros.prepend(QStringLiteral("numeroSessao=") + sessao);
    if (m_nomeMetodo.isEmpty())
        GerarErro(QStringLiteral("NomeMetodo não definido"));

    TGerador gerador;
    TMetodo metodo(gerador);
    TParametro parametro(gerador);
    metodo.GerarMetodo(m_numeroSessao, m_nomeComponente, m_nomeMetodo);
    for (const QString& linha : std::as_const(m_parametros)) {
        // Only the first "=" separates: "dados=a=b" gives the name "dados" and the value "a=b". A
        // line without one is a name with an empty value.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        const QString nome = igual < 0 ? linha : linha.left(igual);
        const QString valor = igual < 0 ? QString() : linha.mid(igual + 1);
        // A value with a CDATA section is written as it stands; escaping it would turn the
        // section's markers into plain text.
        parametro.GerarParametro(nome, valor, tcStr, !valor.contains(QLatin1String("<![CDATA[")));
    }
    metodo.FinalizarMetodo();
    const QString xml = gerador.ArquivoFormatoXML;

    const QString chamada = m_nomeMetodo + QLatin1Char('-') + plat::Agora().toString(QStringLiteral("yyyyMMddHHmmss"));
    DoLog(QStringLiteral("Sessão: ") + sessao + QStringLiteral(", Dados: ") + MascararSegredos(xml));
    // The 0 leaves the waiting time to the command object's own limit.
    QString resposta = FComandoIntegrador->EnviaComando(m_numeroSessao, chamada, xml, 0);
    DoLog(QStringLiteral("Sessão: ") + sessao + QStringLiteral(", Resposta: ") + ResumirParaLog(resposta));
    if (resposta.isEmpty()) {
        const QString erro = FComandoIntegrador->Erro();
        GerarErro(erro.isEmpty() ? QStringLiteral("Sem resposta do Integrador") : erro);
    }
    // Removes a leading backslash and quotation mark, which would otherwise become part of the
    // first field.
    if (resposta.startsWith(QLatin1String("\\\"")))
        resposta.remove(0, 2);
    // "4321|06000|ok" gives three fields; an answer without "|" gives one, the whole text.
    m_respostas = resposta.split(QLatin1Char('|'));
    return resposta;
}

// ANumeroSessao is the session being asked about and travels as a parameter. Enviar still draws a
// number of its own for this exchange, and false keeps it from adding a second "numeroSessao".
QString TVOZaIntegrador::ConsultarNumeroSessaoIntegrador(int ANumeroSessao)
{
    DoLog(QStringLiteral("ConsultarNumeroSessaoIntegrador( ") + QString::number(ANumeroSessao) + QStringLiteral(" )"));
    Clear();
    m_nomeComponente = QStringLiteral("ConsultaNumeroSessao");
    m_nomeMetodo = QStringLiteral("numeroSessao");
    m_parametros << QStringLiteral("numeroSessao=") + QString::number(ANumeroSessao);
    return Enviar(false);
}
