/*
 * Drives a SAT fiscal device through a replaceable driver, sending commands and reading the
 * pipe-separated answers into the documents it holds. A command runs through Executar, which opens
 * a session with IniciaComando, takes the answer from an event or else the driver, and closes with
 * FinalizaComando. On a session mismatch that last step can query the device through
 * ConsultarNumeroSessao, which re-enters the same frame. The answer stays in m_resposta, from
 * which the decoders fill m_cfe or m_cfeCanc and save XML files. A model must be set and
 * Inicializar called before any command.
 */
#include "VOZaSAT.h"

#include "SessoesRecentes.h"
#include "VOZaIntegrador.h"
#include "VOZaSATDinamico.h"

#include <QElapsedTimer>
#include <Relogio.h>
#include <TextoAnsi.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <iconv.h>

namespace {

// The answer an answering event gives in place of the device (empty when there is no event or it
// leaves the answer to the device).
std::function<QString()> RespostaDoEvento(const TVOZaSAT::TOnComando& evento)
{
    // The event is captured by reference, so the closure must not outlive the component's event
    // member; Executar calls it at once and keeps no copy.
    return [&evento] {
        QString r;
        if (evento)
            evento(r);
        return r;
    };
}

std::function<QString()> RespostaDoEvento(const TVOZaSAT::TOnComandoDados& evento, const QString& dados)
{
    // The data is captured by value because callers pass a temporary, which is gone before
    // Executar runs the closure.
    return [&evento, dados] {
        QString r;
        if (evento)
            evento(dados, r);
        return r;
    };
}

const QString kDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Keeps the ASCII digits and drops the rest, so "12.3/4-5" gives "12345". The explicit range
// leaves out digits of other scripts, which QChar::isDigit would accept.
QString Digitos(const QString& s)
{
    QString d;
    for (const QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d += c;
    }
    return d;
}

bool DeclaraUTF8(const QString& dados)
{
    // The search is limited to the first 50 characters, so the words "encoding" and "utf-8"
    // further down in the document do not count. The usual declaration is 38 characters long, with
    // "encoding" at position 20 and "utf-8" at 30. The second search starts at the first hit, and
    // its -1 for "not found" also fails the comparison.
    const QString inicio = dados.left(50).toLower();
    const qsizetype encoding = inicio.indexOf(QLatin1String("encoding"));
    return encoding >= 0 && inicio.indexOf(QLatin1String("utf-8"), encoding) > encoding;
}

bool TemQuebra(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// A code page through the system's converter. Bytes it cannot read become U+FFFD; a page it does not
// know reads as Windows-1252, the page the devices fall back to.
QString DeIconv(const QByteArray& bytes, int pagina)
{
    // The iconv name is built from the page number, so page 850 opens "CP850".
    const QByteArray nome = "CP" + QByteArray::number(pagina);
    iconv_t cd = iconv_open("UTF-8", nome.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return plat::AnsiParaTexto(bytes);
    QByteArray saida;
    saida.reserve(bytes.size() * 2 + 4);
    // iconv takes a non-const pointer and moves it forward, so it works on a copy of the input.
    QByteArray entrada = bytes;
    char* in = entrada.data();
    size_t inRestante = size_t(entrada.size());
    char buffer[1024];
    while (inRestante > 0) {
        char* out = buffer;
        size_t outRestante = sizeof buffer;
        const size_t r = iconv(cd, &in, &inRestante, &out, &outRestante);
        // What was converted is kept before the error is looked at: iconv may fill part of the
        // buffer and then stop, and that part belongs to the text.
        saida.append(buffer, qsizetype(sizeof buffer - outRestante));
        if (r == size_t(-1)) {
            // A full buffer is no error in the text. iconv has already moved the input pointer
            // past what it converted, so the loop goes on with an empty buffer.
            if (errno == E2BIG)
                continue;
            // An invalid or cut sequence: one replacement character, then the next byte.
            saida.append("\xEF\xBF\xBD");
            // Stepping over one byte guarantees progress; without it the same byte would fail
            // again and the loop would not end.
            ++in;
            --inRestante;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(saida);
}

QByteArray ParaIconv(const QString& texto, int pagina)
{
    // With "//TRANSLIT" the converter may write a similar character where the page lacks the exact
    // one; what it still refuses becomes "?" below.
    const QByteArray nome = "CP" + QByteArray::number(pagina) + "//TRANSLIT";
    iconv_t cd = iconv_open(nome.constData(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return plat::TextoParaAnsi(texto);
    QByteArray entrada = texto.toUtf8();
    QByteArray saida;
    char* in = entrada.data();
    size_t inRestante = size_t(entrada.size());
    char buffer[1024];
    while (inRestante > 0) {
        char* out = buffer;
        size_t outRestante = sizeof buffer;
        const size_t r = iconv(cd, &in, &inRestante, &out, &outRestante);
        saida.append(buffer, qsizetype(sizeof buffer - outRestante));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            saida.append('?');
            // Skip the whole UTF-8 sequence the page cannot hold.
            do {
                // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 tests. A refused
                // E2 82 AC therefore costs one "?" and not three, since 82 and AC both give 80
                // under the mask.
                ++in;
                --inRestante;
            } while (inRestante > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        }
    }
    iconv_close(cd);
    return saida;
}

// The contents of the named elements, for a log line: the secret itself never reaches the log.
// The expression that finds an element's content, compiled once per element name for the process:
// every command's log line goes through it.
const QRegularExpression& ConteudoDoElemento(const QString& elemento)
{
    // The lock covers both search and insertion, as components in different threads share the map.
    // The returned reference stays valid after the lock is released, because std::map does not
    // move its entries on insertion and none is erased here.
    static std::mutex trava;
    static std::map<QString, QRegularExpression> expressoes;
    const std::lock_guard<std::mutex> guarda(trava);
    auto it = expressoes.find(elemento);
    if (it == expressoes.end()) {
        // Group 1 is the opening tag, with attributes if it has them, and group 3 the closing tag.
        // The lazy middle group stops at the nearest closing tag, so two elements of the same name
        // are masked separately. The name enters the pattern unescaped and must therefore be a
        // plain element name.
        QRegularExpression re(QStringLiteral("(<%1(?:\\s[^>]*)?>)(.*?)(</%1\\s*>)").arg(elemento),
                              QRegularExpression::DotMatchesEverythingOption);
        re.optimize();
        it = expressoes.emplace(elemento, std::move(re)).first;
    }
    return it->second;
}

// Puts the mask between the tags, which are kept through groups 1 and 3: with "***",
// "<signAC>abc</signAC>" becomes "<signAC>***</signAC>". The text is taken by value, so the
// caller's document, which still has to be sent, is not altered.
QString SemConteudo(QString texto, const QStringList& elementos, const QString& mascara)
{
    for (const QString& e : elementos)
        texto.replace(ConteudoDoElemento(e), QStringLiteral("\\1") + mascara + QStringLiteral("\\3"));
    return texto;
}

QString MascararDocumento(const QString& dados)
{
    return SemConteudo(dados, {QStringLiteral("signAC"), QStringLiteral("assinaturaCNPJs")}, QStringLiteral("***"));
}

QString TextoBase64(const QString& campo)
{
    return QStringLiteral("[Base64 com %1 caracteres]").arg(campo.size());
}

bool PareceBase64(const QString& campo)
{
    // The minimum of 64 characters keeps short fields readable in the log: a 44-digit access key,
    // or its 47 characters with the "CFe" prefix, does not match.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9+/\\r\\n]{64,}={0,2}$"));
    return re.match(campo).hasMatch();
}

bool ChaveValida(const QString& chave)
{
    // Takes the bare 44 digits; a key that still carries its "CFe" prefix does not pass.
    static const QRegularExpression re(QStringLiteral("^[0-9]{44}$"));
    return re.match(chave).hasMatch();
}

QDateTime DataDoDocumento(const vovCFe::TDataHoraCFe& emissao)
{
    // The zero of the documents stands for "now" in the folder levels.
    if (emissao.dEmi() == vovCFe::TDataHoraCFe::DataZero())
        return QDateTime();
    return emissao.dhEmi();
}

}  // namespace

// ------------------------------------------------------------------------------------------------

TVOZaSATExtratoBase::~TVOZaSATExtratoBase()
{
    // Going through SetExtrato clears the pointer on both sides, so the component is not left
    // pointing at a destroyed printer.
    if (FVOZaSAT)
        FVOZaSAT->SetExtrato(nullptr);
}

// The configuration receives the raw m_ssl pointer and the file settings the raw m_config pointer.
// Members are initialised in the order of their declaration in the class, so that order must keep
// m_ssl before m_config and m_config before m_configArquivos. The starting driver is the plain
// base class, matching a component without a model.
TVOZaSAT::TVOZaSAT(QObject* AOwner)
    : TVOZaComponent(AOwner), m_ssl(std::make_unique<TDFeSSL>()),
      m_config(std::make_unique<TVOZaSATConfig>(m_ssl.get())),
      m_configArquivos(std::make_unique<TVOZaSATConfigArquivos>(m_config.get())),
      m_rede(std::make_unique<vovRede::TRede>()), m_cfe(std::make_unique<vovCFe::TCFe>()),
      m_cfeCanc(std::make_unique<vovCFeCanc::TCFeCanc>()), m_resposta(std::make_unique<TVOZaSATResposta>()),
      m_status(std::make_unique<TVOZaSATStatus>()), m_sat(std::make_unique<TVOZaSATClass>(this))
{
}

TVOZaSAT::~TVOZaSAT()
{
    // Both links are undone first, so the printer no longer points back here and the Integrador's
    // destroyed signal is disconnected.
    SetExtrato(nullptr);
    SetIntegrador(nullptr);
    // The driver goes first: it releases the library while its owner is whole.
    m_sat.reset();
}

// Keeps the link two-way and one-to-one: the printer knows its component and the component its
// printer. Neither owns the other.
void TVOZaSAT::SetExtrato(TVOZaSATExtratoBase* valor)
{
    if (valor == m_extrato)
        return;
    if (m_extrato)
        m_extrato->FVOZaSAT = nullptr;
    m_extrato = nullptr;
    if (valor) {
        // A printer still tied to another component is taken from it first; otherwise that
        // component would keep a pointer to a printer that no longer points back.
        if (valor->FVOZaSAT)
            valor->FVOZaSAT->SetExtrato(nullptr);
        valor->FVOZaSAT = this;
        m_extrato = valor;
    }
}

void TVOZaSAT::SetIntegrador(TVOZaIntegrador* valor)
{
    if (valor == m_integrador)
        return;
    // The former Integrador's signal must be cut before the change, or its later destruction would
    // clear the pointer to the new one.
    QObject::disconnect(m_integradorDestruido);
    m_integrador = valor;
    // The Integrador is not owned here and may be destroyed first; the signal then resets the
    // pointer, and SetModelo's test for a missing one keeps working.
    if (valor)
        m_integradorDestruido = connect(valor, &QObject::destroyed, this, [this] { m_integrador = nullptr; });
}

// ------------------------------------------------------------------------------------------------
// Set-up

std::unique_ptr<TVOZaSATClass> TVOZaSAT::CriarDriver(TVOZaSATModelo modelo)
{
    // A factory registered for the model takes precedence over the built-in drivers. The MF-e
    // model has no built-in driver, so without a registered factory it ends in the exception
    // below.
    if (modelo != satNenhum) {
        if (const TVOZaSATFabricaDriver fabrica = FabricaDriverSAT(modelo))
            return fabrica(this);
    }
    switch (modelo) {
    case satNenhum:
        return std::make_unique<TVOZaSATClass>(this);
    case satDinamico_cdecl:
        return std::make_unique<TVOZaSATDinamico_cdecl>(this);
    case satDinamico_stdcall:
        return std::make_unique<TVOZaSATDinamico_stdcall>(this);
    case mfe_Integrador_XML:
        break;
    }
    throw EVOZaSATErro(QStringLiteral("Driver do modelo de SAT não disponível nesta versão: MFe_Integrador_XML"));
}

void TVOZaSAT::SetModelo(TVOZaSATModelo valor)
{
    if (valor == m_modelo)
        return;
    if (m_inicializado)
        throw EVOZaSATErro(QStringLiteral("Não é possível mudar o Modelo com o SAT Inicializado"));
    if (valor == mfe_Integrador_XML && !m_integrador)
        throw EVOZaSATErro(QStringLiteral("Componente VOZaIntegrador não atribuido a VOZaSAT"));
    // The new driver is created before the old one is released. If creation throws, the component
    // keeps its working driver and m_modelo still matches it.
    std::unique_ptr<TVOZaSATClass> novo = CriarDriver(valor);
    m_sat = std::move(novo);
    m_modelo = valor;
}

// Normalises the library path to forward slashes and completes a bare folder with the default file
// name. An empty value gives "SAT.DLL", "C:\SAT\" gives "C:/SAT/SAT.DLL" and "/" gives "/SAT.DLL".
void TVOZaSAT::SetNomeDLL(const QString& valor)
{
    if (valor == m_nomeDLL)
        return;
    QString nome = valor.trimmed();
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nome.isEmpty() || nome.endsWith(QLatin1Char('/'))) {
        // Repeated closing slashes are reduced, but a lone "/" is kept, since it means the root
        // folder.
        while (nome.endsWith(QLatin1Char('/')) && nome.size() > 1)
            nome.chop(1);
        nome = nome.isEmpty() ? QStringLiteral("SAT.DLL")
                              : (nome == QLatin1String("/") ? nome : nome + QLatin1Char('/')) + QStringLiteral("SAT.DLL");
    }
    m_nomeDLL = nome;
}

void TVOZaSAT::SetInicializado(bool valor)
{
    if (valor)
        Inicializar();
    else
        DesInicializar();
}

void TVOZaSAT::Inicializar()
{
    if (m_inicializado)
        return;
    if (m_modelo == satNenhum)
        throw EVOZaSATErro(QStringLiteral("Modelo de SAT não definido"));
    m_sat->Inicializar();
    DoLog(QStringLiteral("VOZaSAT.Inicializado"));
    // The flag has to be set before the version query below, because that query is itself a
    // command and IniciaComando refuses commands while the flag is off.
    m_inicializado = true;
    SetAguardandoResposta(false, false);
    m_prefixoCFe = QStringLiteral("CFe");
    // A layout version that was not configured (0 or less) is asked of the device; a configured
    // one is kept and costs no command.
    if (m_config->infCFe_versaoDadosEnt <= 0)
        m_config->infCFe_versaoDadosEnt = VerificarVersaoSAT(0);
}

void TVOZaSAT::DesInicializar()
{
    if (!m_inicializado)
        return;
    // The driver is closed while the component still counts as initialised. If that throws, the
    // flag and the last answer stay as they were.
    m_sat->DesInicializar();
    DoLog(QStringLiteral("VOZaSAT.Desinicializado"));
    m_inicializado = false;
    m_status->Clear();
    m_resposta->Clear();
    m_rede->Clear();
}

// The code is fetched from the program's event at each call and not kept in a member; without an
// event it is empty.
QByteArray TVOZaSAT::codigoDeAtivacao() const
{
    QByteArray chave;
    if (OnGetcodigoDeAtivacao)
        OnGetcodigoDeAtivacao(chave);
    return chave;
}

// Works like codigoDeAtivacao: asked of the event each time, empty when there is none.
QByteArray TVOZaSAT::signAC() const
{
    QByteArray chave;
    if (OnGetsignAC)
        OnGetsignAC(chave);
    return chave;
}

// Exchanges the document in memory without copying it. After the swap the parameter holds the
// former document, which goes back to the caller as its owner. A null document is refused, because
// m_cfe is dereferenced throughout without a test.
std::unique_ptr<vovCFe::TCFe> TVOZaSAT::TrocarCFe(std::unique_ptr<vovCFe::TCFe> documento)
{
    if (!documento)
        throw EVOZaSATErro(QStringLiteral("Documento CF-e não informado"));
    m_cfe.swap(documento);
    return documento;
}

// Prepares a sale document from the configuration: the one given, or m_cfe when the pointer is
// null. Everything already in the document is lost, so items and payments must be filled in
// afterwards.
void TVOZaSAT::InicializaCFe(vovCFe::TCFe* ACFe)
{
    vovCFe::TCFe& c = ACFe ? *ACFe : *m_cfe;
    c.Clear();
    c.ide.CNPJ = m_config->ide_CNPJ;
    c.ide.tpAmb = m_config->ide_tpAmb;
    c.ide.numeroCaixa = m_config->ide_numeroCaixa;
    c.ide.signAC = QString::fromLatin1(signAC());
    c.ide.modelo = 59;
    c.Emit.CNPJ = m_config->emit_CNPJ;
    c.Emit.IE = m_config->emit_IE;
    c.Emit.IM = m_config->emit_IM;
    c.Emit.cRegTrib = m_config->emit_cRegTrib;
    c.Emit.cRegTribISSQN = m_config->emit_cRegTribISSQN;
    c.Emit.indRatISSQN = m_config->emit_indRatISSQN;
    // The configured version is a double; rounding to four decimals removes its binary tail before
    // it becomes part of the document.
    c.infCFe.versaoDadosEnt =
        TvovMoeda(plat::Decimal::deVariant(QVariant(m_config->infCFe_versaoDadosEnt)).arredondado(4));
}

// ------------------------------------------------------------------------------------------------
// Code pages and secrets

QString TVOZaSAT::DecodificarResposta(const QByteArray& resposta) const
{
    // Page 65001 is UTF-8, while 0 (not configured) and 1252 go through the platform's ANSI
    // conversion. Any other page goes through iconv. CodificarArgumento makes the same choice in
    // the other direction, so the two must be changed together.
    const int pagina = m_config->PaginaDeCodigo;
    if (pagina == 65001)
        return QString::fromUtf8(resposta);
    if (pagina == 0 || pagina == 1252)
        return plat::AnsiParaTexto(resposta);
    return DeIconv(resposta, pagina);
}

QByteArray TVOZaSAT::CodificarArgumento(const QString& s) const
{
    const int pagina = m_config->PaginaDeCodigo;
    if (pagina == 65001)
        return s.toUtf8();
    if (pagina == 0 || pagina == 1252)
        return plat::TextoParaAnsi(s);
    return ParaIconv(s, pagina);
}

// Gives the XML as UTF-8 bytes whatever page is configured, adding the declaration when the text
// does not bring one, so the bytes and the declared encoding agree.
QByteArray TVOZaSAT::ParaUTF8ComDeclaracao(const QString& dados)
{
    if (DeclaraUTF8(dados))
        return dados.toUtf8();
    return (kDeclaracaoUTF8 + dados).toUtf8();
}

QString TVOZaSAT::TextoRespostaParaLog(const QString& resposta) const
{
    // The documents inside an answer carry the application's signature: the log gets their size.
    QStringList campos = resposta.split(QLatin1Char('|'));
    // Without a second field there is no return code to go by, and the text is logged as it came.
    if (campos.size() < 2)
        return resposta;
    bool ok = false;
    const int codigo = campos.at(1).trimmed().toInt(&ok);
    int posicao = -1;
    // Codes 6000 and 7000 carry their document in field 6, codes 9000 and 15000 in field 5,
    // counted from 0: the same positions the decoders read. When another code is given a document,
    // its position belongs here too.
    if (ok && (codigo == 6000 || codigo == 7000))
        posicao = 6;
    else if (ok && (codigo == 9000 || codigo == 15000))
        posicao = 5;
    // Fields 0 and 1, the session and the code, are left readable. The others are also tested by
    // their look, which covers long Base64 text under codes not listed above.
    for (int i = 2; i < campos.size(); ++i) {
        if (i == posicao || PareceBase64(campos.at(i)))
            campos[i] = TextoBase64(campos.at(i));
    }
    return campos.join(QLatin1Char('|'));
}

// The event sees the line first and can keep it from the file by setting tratado. The file is
// opened and closed for each line, and one that cannot be opened is passed over silently, so a log
// problem does not stop a fiscal command.
void TVOZaSAT::DoLog(const QString& AString)
{
    bool tratado = false;
    if (OnGravarLog)
        OnGravarLog(AString, tratado);
    if (tratado || ArqLOG.isEmpty())
        return;
    QFile f(ArqLOG);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QString linha = plat::Agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")) + QStringLiteral(" - ")
                          + AString + QLatin1Char('\n');
    f.write(linha.toUtf8());
}

// ------------------------------------------------------------------------------------------------
// The command frame

void TVOZaSAT::SetAguardandoResposta(bool valor, bool comEvento)
{
    // The event reports changes, so setting the state it already has raises none.
    if (valor == m_aguardandoResposta)
        return;
    m_aguardandoResposta = valor;
    if (comEvento && OnAguardandoRespostaChange)
        OnAguardandoRespostaChange(this);
}

int TVOZaSAT::GerarnumeroSessao()
{
    // Never 0 (what an empty or broken answer reads as) nor one of this terminal's last numbers,
    // whose answers the device may still hold.
    // The program's number, when it gives one, takes the drawn one's place in the same write.
    if (OnGetNumeroSessao)
        return TSessoesRecentes().Sortear(OnGetNumeroSessao);
    return SortearNumeroSessao();
}

// Both checks come before any state is touched, so a refused call leaves the pending command's
// session and answer intact. m_errosSessaoCount is deliberately not reset here: the recovery query
// passes through this method too, and a reset would let it repeat without limit.
void TVOZaSAT::IniciaComando()
{
    if (!m_inicializado)
        throw EVOZaSATErro(QStringLiteral("VOZaSAT não foi inicializado corretamente"));
    if (m_aguardandoResposta)
        throw EVOZaSATErro(QStringLiteral("SAT ocupado!") + QLatin1Char('\n')
                           + QStringLiteral("Aguardando resposta da sessão %1").arg(m_numeroSessao));
    m_sessaoAVerificar = 0;
    m_recuperou = false;
    m_numeroSessao = GerarnumeroSessao();
    m_respostaComando.clear();
    QString linha = QStringLiteral("NumeroSessao: %1").arg(m_numeroSessao);
    if (!m_comandoLog.isEmpty())
        linha += QStringLiteral(" - Comando: ") + m_comandoLog;
    DoLog(linha);
    SetAguardandoResposta(true);
}

// Requires at least two fields, the first two purely numeric apart from surrounding spaces. It
// reads m_resposta, so SetRetornoStr must have been called with the answer first.
bool TVOZaSAT::RespostaBemFormada() const
{
    static const QRegularExpression numero(QStringLiteral("^\\s*[0-9]+\\s*$"));
    const QStringList& campos = m_resposta->RetornoLst();
    return campos.size() >= 2 && numero.match(campos.at(0)).hasMatch() && numero.match(campos.at(1)).hasMatch();
}

// Closes a command, checks whose answer arrived and recovers a lost one. Example: session 100 gets
// an answer marked 57, so ConsultarNumeroSessao(100) runs as session 101. If the device then
// answers with session 100, that equals m_sessaoAVerificar and is accepted, although it differs
// from 101.
QString TVOZaSAT::FinalizaComando(const QString& AResult)
{
    m_respostaComando = AResult;
    // The waiting state must end before the recovery further down, because the nested query would
    // otherwise be refused by IniciaComando as "SAT ocupado".
    SetAguardandoResposta(false);
    m_comandoLog.clear();
    QString linha = QStringLiteral("NumeroSessao: %1").arg(m_numeroSessao);
    if (!AResult.isEmpty())
        linha += QStringLiteral(" - Resposta:") + TextoRespostaParaLog(AResult);
    DoLog(linha);

    m_resposta->SetRetornoStr(AResult);
    // An answer without a readable session and code is nobody's: it reads as session 0.
    const int sessao = RespostaBemFormada() ? m_resposta->numeroSessao() : 0;
    // A count left over from a command that raised would cut the next recovery short.
    const auto falhar = [this](const QString& mensagem) {
        m_errosSessaoCount = 0;
        throw EVOZaSATErro(mensagem);
    };

    if (sessao != m_numeroSessao) {
        // Session 0 is never drawn: an empty or broken answer belongs to no session at all.
        if (sessao != m_sessaoAVerificar || sessao == 0) {
            // If the answer to a recovery query is wrong as well, the session to ask for is still
            // the original one, not the number of the failed query.
            const int aConsultar = m_sessaoAVerificar != 0 ? m_sessaoAVerificar : m_numeroSessao;
            const QString erro = QStringLiteral("ERRO: Sessao retornada pelo SAT [%1], diferente da enviada [%2].")
                                     .arg(sessao)
                                     .arg(m_numeroSessao);
            DoLog(QStringLiteral("   ") + erro);
            if (ValidarNumeroSessaoResposta) {
                // With a limit of 2, the first and second mismatches each start a query and the
                // third raises the error.
                ++m_errosSessaoCount;
                if (m_errosSessaoCount > NumeroTentativasValidarSessao)
                    falhar(erro);
                DoLog(QStringLiteral("   Consultando Sessao [%1], tentativa: %2").arg(aConsultar).arg(m_errosSessaoCount));
                try {
                    // This re-enters Executar and FinalizaComando and replaces m_numeroSessao,
                    // m_resposta and m_respostaComando with those of the query. The query also
                    // decodes the document it recovered.
                    ConsultarNumeroSessao(aConsultar);
                } catch (...) {
                    m_errosSessaoCount = 0;
                    throw;
                }
                // Set after the nested call, since IniciaComando clears it there. It makes the
                // outer Executar return false, so the caller does not decode and save the same
                // document a second time.
                m_recuperou = true;
                return m_respostaComando;
            }
            // Another session's document is not this command's: a sale, cancellation or test
            // must never take it as its own.
            if (m_comando != TComando::Outro)
                falhar(erro);
        } else if (m_sessaoAVerificar > 0) {
            DoLog(QStringLiteral("   Sessao [%1] recuperada com sucesso").arg(m_sessaoAVerificar));
        }
    }

    // Here the device answered the query itself, under the query's own number, with code 11003.
    // The count above 0 tells an automatic recovery from a query made by the program, which simply
    // gets the 11003 as its answer.
    if (sessao == m_numeroSessao && m_resposta->codigoDeRetorno() == 11003 && m_sessaoAVerificar > 0
        && m_errosSessaoCount > 0)
        falhar(QStringLiteral("ERRO: SAT nao respondeu a sessao [%1]").arg(m_sessaoAVerificar));

    m_errosSessaoCount = 0;

    // A recovered command has returned before this point, so the message is raised by the nested
    // query alone and not twice.
    if (OnMensagemSEFAZ && (m_resposta->codigoSEFAZ() > 0 || !m_resposta->mensagemSEFAZ().isEmpty()))
        OnMensagemSEFAZ(m_resposta->codigoSEFAZ(), m_resposta->mensagemSEFAZ());
    return m_respostaComando;
}

// Runs one command from start to end. The steps antes, evento and depois may be empty; driver is
// called when the event gives no text. Returns false when the answer came through a recovery
// query, which has already decoded it; callers decode on true only.
bool TVOZaSAT::Executar(TComando tipo, const QString& textoLog, const std::function<void()>& antes,
                        const std::function<QString()>& evento, const std::function<QByteArray()>& driver,
                        const std::function<void()>& depois)
{
    // Set before IniciaComando, which writes this text into the log line of the new session.
    m_comandoLog = textoLog;
    IniciaComando();
    m_comando = tipo;
    QString resposta;
    try {
        // This step must follow IniciaComando: the session number used in file names exists only
        // from then on, and a session to verify that was set earlier would be cleared.
        if (antes)
            antes();
        if (evento)
            resposta = evento();
        if (resposta.isEmpty())
            resposta = DecodificarResposta(driver());
        if (depois)
            depois();
    } catch (...) {
        // The device's failure reaches the caller; the frame is closed first with what came.
        m_respostaComando = resposta;
        // Without this the component would stay in the waiting state after a driver failure and
        // refuse every later command.
        SetAguardandoResposta(false);
        m_comandoLog.clear();
        DoLog(QStringLiteral("NumeroSessao: %1").arg(m_numeroSessao)
              + (resposta.isEmpty() ? QString() : QStringLiteral(" - Resposta:") + TextoRespostaParaLog(resposta)));
        m_resposta->SetRetornoStr(resposta);
        m_errosSessaoCount = 0;
        throw;
    }
    // Kept outside the try block: errors raised by the session check come after the frame is
    // closed and must not close and log it again.
    FinalizaComando(resposta);
    return !m_recuperou;
}

// ------------------------------------------------------------------------------------------------
// Device commands

QString TVOZaSAT::AssociarAssinatura(const QString& CNPJvalue, const QString& assinaturaCNPJs)
{
    // The device gets the CNPJ digits without punctuation. The log line shows asterisks in place
    // of the signature.
    const QString cnpj = Digitos(CNPJvalue);
    Executar(TComando::Outro, QStringLiteral("AssociarAssinatura( ") + cnpj + QStringLiteral(", *** )"), {}, {},
             [&] { return m_sat->AssociarAssinatura(CodificarArgumento(cnpj), CodificarArgumento(assinaturaCNPJs)); });
    return m_respostaComando;
}

QString TVOZaSAT::AtivarSAT(int subComando, const QString& CNPJ, int cUF)
{
    const QString cnpj = Digitos(CNPJ);
    Executar(TComando::Outro, QStringLiteral("AtivarSAT( %1, %2, %3 )").arg(subComando).arg(cnpj).arg(cUF), {}, {},
             [&] { return m_sat->AtivarSAT(subComando, CodificarArgumento(cnpj), cUF); });
    return m_respostaComando;
}

QString TVOZaSAT::AtualizarSoftwareSAT()
{
    Executar(TComando::Outro, QStringLiteral("AtualizarSoftwareSAT"), {}, {}, [&] { return m_sat->AtualizarSoftwareSAT(); });
    return m_respostaComando;
}

QString TVOZaSAT::BloquearSAT()
{
    Executar(TComando::Outro, QStringLiteral("BloquearSAT"), {}, {}, [&] { return m_sat->BloquearSAT(); });
    return m_respostaComando;
}

// Sends a cancellation given as text. Both parameters are checked before a session is opened, so a
// missing one costs no session number.
QString TVOZaSAT::CancelarUltimaVenda(const QString& chave, const QString& dadosCancelamento)
{
    const QString chaveLimpa = chave.trimmed();
    const QString dados = dadosCancelamento.trimmed();
    const QString textoLog =
        QStringLiteral("CancelarUltimaVenda( ") + chaveLimpa + QStringLiteral(", ") + MascararDocumento(dados) + QStringLiteral(" )");
    m_comandoLog = textoLog;
    if (chaveLimpa.isEmpty())
        throw EVOZaSATErro(QStringLiteral("Parâmetro: \"chave\" não informado"));
    if (dados.isEmpty())
        throw EVOZaSATErro(QStringLiteral("Parâmetro: \"dadosCancelamento\" não informado"));
    const QByteArray envio = ParaUTF8ComDeclaracao(dados);

    // The request is saved before the session opens, since its name comes from the key and not
    // from the session number. An invalid key therefore raises before the device is called.
    if (m_configArquivos->SalvarEnvio) {
        const QString nome = PastaDoArquivo(m_configArquivos->PastaEnvio(), m_cfeCanc->Emit.CNPJ,
                                            DataDoDocumento(m_cfeCanc->ide.Emissao))
                             + m_configArquivos->PrefixoArqCFeCanc + IdCancParaNome(chaveLimpa) + QStringLiteral("-env.xml");
        GravarPrivado(nome, envio);
        DoLog(QStringLiteral("  Gravando XML Cancelamento enviado: ") + nome);
    }

    const bool decodificar = Executar(
        TComando::Cancelamento, textoLog, {},
        // The event answers for the device: it gets the data as the device would.
        RespostaDoEvento(OnCancelarUltimaVenda, QString::fromUtf8(envio)),
        [&] { return m_sat->CancelarUltimaVenda(CodificarArgumento(chaveLimpa), envio); });
    if (decodificar)
        DecodificaRetorno7000();
    return m_respostaComando;
}

// Builds the cancellation from the sale in m_cfe, which must still be the one to cancel. The key
// is read after CFe2CFeCanc has filled it in.
QString TVOZaSAT::CancelarUltimaVenda()
{
    CFe2CFeCanc();
    const QByteArray xml = m_cfeCanc->GerarXML(true);
    return CancelarUltimaVenda(m_cfeCanc->infCFe.chCanc, QString::fromUtf8(xml));
}

QString TVOZaSAT::ComunicarCertificadoICPBRASIL(const QString& certificado)
{
    Executar(TComando::Outro, QStringLiteral("ComunicarCertificadoICPBRASIL( ") + certificado + QStringLiteral(" )"), {},
             {}, [&] { return m_sat->ComunicarCertificadoICPBRASIL(CodificarArgumento(certificado)); });
    return m_respostaComando;
}

QString TVOZaSAT::ConfigurarInterfaceDeRede(const QString& dadosConfiguracao)
{
    QByteArray dados;
    // Given text is loaded into m_rede, so the object matches what is sent; blank text sends what
    // m_rede already holds. Either way the XML goes out as UTF-8, not in the configured code page.
    if (!dadosConfiguracao.trimmed().isEmpty()) {
        dados = dadosConfiguracao.toUtf8();
        m_rede->SetXMLString(dados);
    } else {
        dados = m_rede->AsXMLString();
    }
    // The three secret elements are emptied for the log line only; dados itself goes to the driver
    // complete.
    const QString paraLog = SemConteudo(QString::fromUtf8(dados),
                                        {QStringLiteral("codigo"), QStringLiteral("senha"), QStringLiteral("proxy_senha")},
                                        QString());
    Executar(TComando::Outro, QStringLiteral("ConfigurarInterfaceDeRede( ") + paraLog + QStringLiteral(" )"), {}, {},
             [&] { return m_sat->ConfigurarInterfaceDeRede(dados); });
    return m_respostaComando;
}

QString TVOZaSAT::ConsultarNumeroSessao(int cNumeroDeSessao)
{
    // The session to verify is set in the first step of the frame, after IniciaComando has cleared
    // it. FinalizaComando then accepts an answer that carries the number asked for instead of the
    // query's own.
    const bool decodificar = Executar(
        TComando::ConsultaSessao, QStringLiteral("ConsultarNumeroSessao( %1 )").arg(cNumeroDeSessao),
        [&] { m_sessaoAVerificar = cNumeroDeSessao; },
        RespostaDoEvento(OnConsultarNumeroSessao, QString::number(cNumeroDeSessao)),
        [&] { return m_sat->ConsultarNumeroSessao(cNumeroDeSessao); });
    if (decodificar) {
        // The session asked for may have been a sale or a cancellation. Each decoder returns at
        // once unless the code is its own, so at most one of them acts.
        DecodificaRetorno6000();
        DecodificaRetorno7000();
    }
    return m_respostaComando;
}

QString TVOZaSAT::ConsultarSAT()
{
    Executar(
        TComando::Outro, QStringLiteral("ConsultarSAT"), {},
        RespostaDoEvento(OnConsultarSAT),
        [&] { return m_sat->ConsultarSAT(); });
    return m_respostaComando;
}

QString TVOZaSAT::ConsultarStatusOperacional()
{
    Executar(
        TComando::Outro, QStringLiteral("ConsultarStatusOperacional"), {},
        RespostaDoEvento(OnConsultaStatusOperacional),
        [&] { return m_sat->ConsultarStatusOperacional(); });
    // On any other code m_status and m_rede keep their former content, so callers must look at the
    // return code before using them, as VerificarVersaoSAT does.
    if (m_resposta->codigoDeRetorno() == 10000)
        m_status->LerRetorno(m_resposta->RetornoLst(), *m_rede);
    return m_respostaComando;
}

QString TVOZaSAT::DesbloquearSAT()
{
    Executar(TComando::Outro, QStringLiteral("DesbloquearSAT"), {}, {}, [&] { return m_sat->DesbloquearSAT(); });
    return m_respostaComando;
}

// Sends a sale given as text. An event that answers for the device gets the same XML, declaration
// included.
QString TVOZaSAT::EnviarDadosVenda(const QString& dadosVenda)
{
    const QString dados = dadosVenda.trimmed();
    const QString textoLog = QStringLiteral("EnviarDadosVenda( ") + MascararDocumento(dados) + QStringLiteral(" )");
    m_comandoLog = textoLog;
    if (dados.isEmpty())
        throw EVOZaSATErro(QStringLiteral("Parâmetro: \"dadosVenda\" não informado"));
    const QByteArray envio = ParaUTF8ComDeclaracao(dados);

    QElapsedTimer tempo;
    const bool decodificar = Executar(
        TComando::Venda, textoLog,
        [&] {
            // Saving happens inside the frame because the file name contains the session number,
            // which IniciaComando has just drawn.
            if (m_configArquivos->SalvarEnvio) {
                const QString nome =
                    PastaDoArquivo(m_configArquivos->PastaEnvio(), m_cfe->Emit.CNPJ, DataDoDocumento(m_cfe->ide.Emissao))
                    + m_configArquivos->NomeArqEnvio(plat::Agora(), m_numeroSessao);
                GravarPrivado(nome, envio);
                DoLog(QStringLiteral("  Gravando XML Venda enviado: ") + nome);
            }
            DoLog(QStringLiteral("  Inicio do Envio"));
            // Started last, so the measured time covers the event or driver and the decoding of
            // the answer, but not the saving of the request.
            tempo.start();
        },
        RespostaDoEvento(OnEnviarDadosVenda, QString::fromUtf8(envio)),
        [&] { return m_sat->EnviarDadosVenda(envio); },
        [&] {
            const double segundos = double(tempo.nsecsElapsed()) / 1e9;
            DoLog(QStringLiteral("  Tempo de Processamento: ") + QString::number(segundos, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','))
                  + QStringLiteral(" segundos"));
        });
    if (decodificar)
        DecodificaRetorno6000();
    return m_respostaComando;
}

QString TVOZaSAT::EnviarDadosVenda()
{
    return EnviarDadosVenda(QString::fromUtf8(m_cfe->GerarXML(true)));
}

QString TVOZaSAT::ExtrairLogs(QIODevice& AStream)
{
    Executar(
        TComando::Outro, QStringLiteral("ExtrairLogs"), {},
        RespostaDoEvento(OnExtrairLogs),
        [&] { return m_sat->ExtrairLogs(); });
    if (m_resposta->RetornoLst().size() > 5 && m_resposta->codigoDeRetorno() == 15000) {
        // The log is decoded before the stream is touched, so an invalid answer raises and leaves
        // the stream's former content. An empty log is accepted here, unlike an empty document.
        const QByteArray log = DecodificarBase64(5, true);
        // Files and buffers are emptied first, since a log shorter than the old content would
        // otherwise leave its tail behind. Other devices are just written from the start.
        if (auto* arquivo = qobject_cast<QFileDevice*>(&AStream))
            arquivo->resize(0);
        else if (auto* buffer = qobject_cast<QBuffer*>(&AStream))
            buffer->buffer().clear();
        if (!AStream.isOpen())
            AStream.open(QIODevice::WriteOnly);
        AStream.seek(0);
        AStream.write(log);
    }
    return m_respostaComando;
}

void TVOZaSAT::ExtrairLogs(QStringList& AStringList)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ExtrairLogs(buffer);
    // The log's bytes are in the device's code page, so they are decoded like any other answer.
    const QString texto = DecodificarResposta(buffer.data());
    // The pair "\r\n" comes first in the pattern, so it counts as one break and not two. A closing
    // break leaves an empty last entry, which is removed: "a\nb\n" gives two lines, and an empty
    // log gives none.
    AStringList = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!AStringList.isEmpty() && AStringList.last().isEmpty())
        AStringList.removeLast();
}

void TVOZaSAT::ExtrairLogs(const QString& NomeArquivo)
{
    if (NomeArquivo.trimmed().isEmpty())
        throw EVOZaSATErro(QStringLiteral("Nome para Arquivo de Log não especificado"));
    QStringList linhas;
    ExtrairLogs(linhas);
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile f(NomeArquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw EVOZaSATErro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(NomeArquivo, f.errorString()));
    for (const QString& l : linhas)
        f.write((l + QLatin1Char('\n')).toUtf8());
    if (!f.commit())
        throw EVOZaSATErro(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(NomeArquivo, f.errorString()));
}

QString TVOZaSAT::TesteFimAFim(const QString& dadosVenda)
{
    // Text that declares UTF-8 is sent as UTF-8; other text goes in the configured page. No
    // declaration is added here, in contrast to a sale.
    const QByteArray envio = DeclaraUTF8(dadosVenda) ? dadosVenda.toUtf8() : CodificarArgumento(dadosVenda);
    const bool decodificar = Executar(
        TComando::Teste, QStringLiteral("TesteFimAFim(") + MascararDocumento(dadosVenda) + QStringLiteral(" )"),
        [&] {
            if (m_configArquivos->SalvarEnvio) {
                const QString nome =
                    PastaDoArquivo(m_configArquivos->PastaEnvio(), m_cfe->Emit.CNPJ, DataDoDocumento(m_cfe->ide.Emissao))
                    + m_configArquivos->NomeArqEnvio(plat::Agora(), m_numeroSessao, true);
                GravarPrivado(nome, envio);
                DoLog(QStringLiteral("  Gravando XML TesteFimAFim enviado: ") + nome);
            }
        },
        {}, [&] { return m_sat->TesteFimAFim(envio); });
    // A test answer carries its document in field 5, not 6. Reading it replaces the sale in m_cfe,
    // and the saved copy gets "-teste" in its name to stay apart from real sales.
    if (decodificar && m_resposta->codigoDeRetorno() == 9000) {
        const QByteArray xml = DecodificarBase64(5);
        LerDocumento(xml, [this](const QByteArray& x) { m_cfe->SetXMLString(x); }, [this] { m_cfe->Clear(); },
                     [this] { return !m_cfe->infCFe.ID.isEmpty(); });
        if (m_configArquivos->SalvarCFe) {
            const QString nome = PastaDoArquivo(m_configArquivos->PastaCFeVenda(), m_cfe->Emit.CNPJ,
                                                DataDoDocumento(m_cfe->ide.Emissao))
                                 + m_configArquivos->PrefixoArqCFe + ChaveParaNome(m_cfe->infCFe.ID) + QStringLiteral("-teste.xml");
            GravarPrivado(nome, m_cfe->AsXMLString());
            DoLog(QStringLiteral("  Gravando XML TesteFimAFim recebido: ") + nome);
        }
    }
    return m_respostaComando;
}

QString TVOZaSAT::TrocarCodigoDeAtivacao(const QString& codigoDeAtivacaoOuEmergencia, int opcao, const QString& novoCodigo)
{
    // Just the option is logged; neither the current nor the new code appears in the line.
    Executar(TComando::Outro, QStringLiteral("TrocarCodigoDeAtivacao(%1 )").arg(opcao), {}, {}, [&] {
        return m_sat->TrocarCodigoDeAtivacao(CodificarArgumento(codigoDeAtivacaoOuEmergencia), opcao,
                                             CodificarArgumento(novoCodigo));
    });
    return m_respostaComando;
}

// ------------------------------------------------------------------------------------------------
// Decodings and files

QByteArray TVOZaSAT::DecodificarBase64(int campo, bool vazioValido) const
{
    // Reads one field of the last answer as strict Base64. A missing field, a broken text or an
    // empty result raises, except that vazioValido lets an empty result through.
    const QStringList& campos = m_resposta->RetornoLst();
    if (campo >= campos.size())
        DocumentoInvalido();
    QByteArray texto = campos.at(campo).trimmed().toLatin1();
    // Line breaks inside the field are removed first, because strict decoding would stop at them
    // and the length test would count them.
    texto.replace("\r", "").replace("\n", "");
    // No Base64 text, padded or not, has a length of 4n+1: that one was cut on the way.
    if (texto.size() % 4 == 1)
        DocumentoInvalido();
    // By default Qt skips characters that are not Base64, which would turn a damaged answer into
    // wrong bytes; this option reports them instead.
    const auto r = QByteArray::fromBase64Encoding(texto, QByteArray::AbortOnBase64DecodingErrors);
    if (!r || (r.decoded.isEmpty() && !vazioValido))
        DocumentoInvalido();
    return r.decoded;
}

void TVOZaSAT::DocumentoInvalido() const
{
    throw EVOZaSATErro(QStringLiteral("Documento inválido na resposta do SAT (sessão %1, código %2)")
                           .arg(m_resposta->numeroSessao())
                           .arg(m_resposta->codigoDeRetorno()));
}

// Checks the key before it becomes part of a file name. It expects the digits alone, so a key with
// the "CFe" prefix raises here.
QString TVOZaSAT::ChaveParaNome(const QString& chave)
{
    if (!ChaveValida(chave))
        throw EVOZaSATErro(QStringLiteral("Chave de acesso inválida: ") + chave);
    return chave;
}

// Chooses the key that names a cancellation file: the cancellation's own ID, else the key of the
// sale it cancels, else the one the caller gives. The last two must carry the "CFe" prefix, which
// mid(3) removes, leaving 44 of the 47 characters.
QString TVOZaSAT::IdCancParaNome(const QString& chCancReserva) const
{
    const QString& id = m_cfeCanc->infCFe.ID;
    if (!id.isEmpty())
        return ChaveParaNome(id);
    QString ch = m_cfeCanc->infCFe.chCanc.isEmpty() ? chCancReserva : m_cfeCanc->infCFe.chCanc;
    static const QRegularExpression re(QStringLiteral("^CFe[0-9]{44}$"));
    if (!re.match(ch).hasMatch())
        throw EVOZaSATErro(QStringLiteral("Chave de acesso inválida: ") + ch);
    return ch.mid(3);
}

// Creates the folder as well as calculating it, so the CalcCFe...NomeArq methods also leave it on
// disk. Callers append the file name directly, which relies on CalcPath ending its result with a
// separator.
QString TVOZaSAT::PastaDoArquivo(const QString& base, const QString& CNPJ, const QDateTime& data)
{
    const QString pasta = m_configArquivos->CalcPath(base, CNPJ, data);
    QDir().mkpath(pasta);
    return pasta;
}

void TVOZaSAT::GravarPrivado(const QString& arquivo, const QByteArray& conteudo)
{
    vovCFe::GravarArquivoDocumento(arquivo, conteudo, true);
}

void TVOZaSAT::LerDocumento(const QByteArray& xml, const std::function<void(const QByteArray&)>& ler,
                            const std::function<void()>& limpar, const std::function<bool()>& lido) const
{
    // Something that is no CF-e at all leaves the model in memory as it was; a document that starts
    // reading and then fails leaves no half of itself behind.
    if (!xml.contains("<infCFe"))
        DocumentoInvalido();
    try {
        ler(xml);
    } catch (const std::exception&) {
        limpar();
        DocumentoInvalido();
    }
    // XML can be read without an exception and still lack the data that identifies the document;
    // such a result is cleared and refused too.
    if (!lido()) {
        limpar();
        DocumentoInvalido();
    }
}

// Loads the authorised sale from the last answer into m_cfe and saves it if configured. Other
// codes return at once, so it can be called after any answer.
void TVOZaSAT::DecodificaRetorno6000()
{
    if (m_resposta->codigoDeRetorno() != 6000)
        return;
    QByteArray xml = DecodificarBase64(6);
    static const QRegularExpression declaracao(QStringLiteral("<\\?.*\\?>"), QRegularExpression::DotMatchesEverythingOption);
    // The declaration is looked for in the first 200 bytes and added when absent. Latin-1 maps
    // each byte to one character, so the cut cannot fall inside a sequence.
    if (!declaracao.match(QString::fromLatin1(xml.left(200))).hasMatch())
        xml.prepend(kDeclaracaoUTF8.toLatin1());
    LerDocumento(xml, [this](const QByteArray& x) { m_cfe->SetXMLString(x); }, [this] { m_cfe->Clear(); },
                 [this] { return !m_cfe->infCFe.ID.isEmpty(); });
    // Saving has to follow the reading, because folder and file name come from the document just
    // read: its CNPJ, its date and its key.
    if (m_configArquivos->SalvarCFe) {
        const QString nome =
            PastaDoArquivo(m_configArquivos->PastaCFeVenda(), m_cfe->Emit.CNPJ, DataDoDocumento(m_cfe->ide.Emissao))
            + m_configArquivos->PrefixoArqCFe + ChaveParaNome(m_cfe->infCFe.ID) + QStringLiteral(".xml");
        GravarPrivado(nome, m_cfe->AsXMLString());
        DoLog(QStringLiteral("  Gravando XML Venda recebido: ") + nome);
    }
}

void TVOZaSAT::DecodificaRetorno7000()
{
    if (m_resposta->codigoDeRetorno() != 7000)
        return;
    const QByteArray xml = DecodificarBase64(6);
    // Either the ID or the cancelled key is enough to accept the document, as IdCancParaNome can
    // name the file from either.
    LerDocumento(xml, [this](const QByteArray& x) { m_cfeCanc->SetXMLString(x); }, [this] { m_cfeCanc->Clear(); },
                 [this] { return !m_cfeCanc->infCFe.ID.isEmpty() || !m_cfeCanc->infCFe.chCanc.isEmpty(); });
    if (m_configArquivos->SalvarCFeCanc) {
        const QString nome = PastaDoArquivo(m_configArquivos->PastaCFeCancelamento(), m_cfeCanc->Emit.CNPJ,
                                            DataDoDocumento(m_cfeCanc->ide.Emissao))
                             + m_configArquivos->PrefixoArqCFeCanc + IdCancParaNome() + QStringLiteral(".xml");
        GravarPrivado(nome, m_cfeCanc->AsXMLString());
        DoLog(QStringLiteral("  Gravando XML Cancelamento recebido: ") + nome);
    }
}

QString TVOZaSAT::CalcCFeNomeArq(const QString& Pasta, const QString& NomeArquivo, const QString& Sufixo,
                                 const QString& Extensao)
{
    // The key is checked only when it supplies the name. The extension must bring its own dot:
    // "venda1" with "-copia" and ".xml" gives "venda1-copia.xml".
    const QString nome = NomeArquivo.isEmpty() ? m_configArquivos->PrefixoArqCFe + ChaveParaNome(m_cfe->infCFe.ID) : NomeArquivo;
    const QString base = Pasta.isEmpty() ? m_configArquivos->PastaCFeVenda() : Pasta;
    return PastaDoArquivo(base, m_cfe->Emit.CNPJ, DataDoDocumento(m_cfe->ide.Emissao)) + nome + Sufixo + Extensao;
}

QString TVOZaSAT::CalcCFeCancNomeArq(const QString& Pasta, const QString& NomeArquivo, const QString& Sufixo,
                                     const QString& Extensao)
{
    const QString nome = NomeArquivo.isEmpty() ? m_configArquivos->PrefixoArqCFeCanc + IdCancParaNome() : NomeArquivo;
    const QString base = Pasta.isEmpty() ? m_configArquivos->PastaCFeCancelamento() : Pasta;
    return PastaDoArquivo(base, m_cfeCanc->Emit.CNPJ, DataDoDocumento(m_cfeCanc->ide.Emissao)) + nome + Sufixo + Extensao;
}

// ------------------------------------------------------------------------------------------------
// Other operations

void TVOZaSAT::CFe2CFeCanc()
{
    // Cleared first, so nothing of an earlier cancellation, its ID above all, remains to name or
    // identify the new one.
    m_cfeCanc->Clear();
    m_cfeCanc->infCFe.versao = m_cfe->infCFe.versao.paraDouble();
    // The sale's ID is bare digits, while the cancellation refers to it with the prefix that
    // Inicializar sets. IdCancParaNome expects this form.
    m_cfeCanc->infCFe.chCanc = m_prefixoCFe + m_cfe->infCFe.ID;
    m_cfeCanc->infCFe.SetdEmi(m_cfe->ide.dEmi());
    m_cfeCanc->infCFe.SethEmi(m_cfe->ide.hEmi());
    m_cfeCanc->ide.CNPJ = m_cfe->ide.CNPJ;
    m_cfeCanc->ide.signAC = m_cfe->ide.signAC;
    m_cfeCanc->ide.numeroCaixa = m_cfe->ide.numeroCaixa;
    m_cfeCanc->Dest.CNPJCPF = m_cfe->Dest.CNPJCPF;
}

// Checks the XML against the configured schema without using the device. A missing schema or text
// raises; an invalid document returns false, with the reason in msgErro.
bool TVOZaSAT::ValidarDadosVenda(const QString& dadosVenda, QString& msgErro)
{
    if (m_config->ArqSchema.isEmpty())
        throw EVOZaSATErro(QStringLiteral("Config.ArqSchema não informado"));
    if (dadosVenda.trimmed().isEmpty())
        throw EVOZaSATErro(QStringLiteral("Parâmetro: \"dadosVenda\" não informado"));
    // The configured XML library is applied at each call, so a change in the configuration takes
    // effect in the validation that follows.
    m_ssl->SetSSLXmlSignLib(m_config->XmlSignLib());
    return m_ssl->Validar(dadosVenda, m_config->ArqSchema, msgErro);
}

// Asks the device for its layout version and, when VersaoLayout is above 0, requires at least that
// one. It sends a command, so the component must already be initialised. Inicializar passes 0,
// which sets no minimum.
double TVOZaSAT::VerificarVersaoSAT(double VersaoLayout)
{
    ConsultarStatusOperacional();
    if (m_resposta->codigoDeRetorno() != 10000)
        throw EVOZaSATErro(QStringLiteral("VerificarVersaoSAT: Erro ao ConsultarStatusOperacional"));
    QString texto = m_status->VER_LAYOUT.trimmed();
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double versao = texto.toDouble(&ok);
    if (!ok)
        versao = -1;
    if (versao <= 0)
        throw EVOZaSATErro(QStringLiteral("VerificarVersaoSAT: Falha ao ler versão do SAT"));
    // A device with version 0.08 passes when 0.07 is asked for; one with 0.07 raises when 0.08 is
    // asked for, and the message shows "0,08".
    if (VersaoLayout > 0 && versao < VersaoLayout)
        throw EVOZaSATErro(QStringLiteral("VerificarVersaoSAT: SAT não suporta a versão [%1]")
                               .arg(QString::number(VersaoLayout, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))));
    return versao;
}

void TVOZaSAT::ImprimirExtrato()
{
    if (!m_extrato)
        throw EVOZaSATErro(QStringLiteral("Nenhum componente \"VOZaSATExtrato\" associado"));
    if (m_cfe->infCFe.ID.isEmpty())
        throw EVOZaSATErro(QStringLiteral("Nenhum CFe carregado na memória"));
    m_extrato->ImprimirExtrato();
}

void TVOZaSAT::ImprimirExtratoResumido()
{
    if (!m_extrato)
        throw EVOZaSATErro(QStringLiteral("Nenhum componente \"VOZaSATExtrato\" associado"));
    if (m_cfe->infCFe.ID.isEmpty())
        throw EVOZaSATErro(QStringLiteral("Nenhum CFe carregado na memória"));
    m_extrato->ImprimirExtratoResumido();
}

void TVOZaSAT::ImprimirExtratoCancelamento()
{
    if (!m_extrato)
        throw EVOZaSATErro(QStringLiteral("Nenhum componente \"VOZaSATExtrato\" associado"));
    // Either document will do here: a loaded sale is accepted even when no cancellation has been
    // read.
    if (m_cfeCanc->infCFe.ID.isEmpty() && m_cfe->infCFe.ID.isEmpty())
        throw EVOZaSATErro(QStringLiteral("Nenhum CFeCanc ou CFe carregado na memória"));
    m_extrato->ImprimirExtratoCancelamento();
}

void TVOZaSAT::EnviarEmail(const QString& sPara, const QString& sAssunto, const QString& NomeArq,
                           const QStringList& sMensagem, const QStringList& sCC, const QStringList& Anexos,
                           const QByteArray& StreamCFe)
{
    if (!m_mail)
        throw EVOZaSATErro(QStringLiteral("Componente VOZaMail não associado"));
    // These values end up in the message's header lines, where a line break would begin a new
    // header. The check precedes Clear, so a refused call leaves the mail component as it was.
    if (TemQuebra(sPara) || TemQuebra(sAssunto) || std::any_of(sCC.begin(), sCC.end(), TemQuebra))
        throw EVOZaSATErro(
            QStringLiteral("Destinatário, cópia ou assunto do e-mail com quebra de linha: o e-mail não foi enviado"));
    m_mail->Clear();
    m_mail->AddAddress(sPara);
    m_mail->SetSubject(sAssunto);
    m_mail->SetBody(sMensagem);
    static const QRegularExpression marca(QStringLiteral("<[^>]*>"));
    // The plain-text alternative is the same message with everything between "<" and ">" removed,
    // for readers that do not show HTML.
    m_mail->SetAltBody(sMensagem.join(QStringLiteral("\r\n")).remove(marca));
    m_mail->AddAttachment(StreamCFe, NomeArq);
    for (const QString& a : Anexos)
        m_mail->AddAttachmentFile(a);
    for (const QString& c : sCC)
        m_mail->AddCC(c);
    m_mail->Send();
}

void TVOZaSAT::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                           const QStringList& sCC, const QStringList& Anexos)
{
    // Sends the sale in m_cfe as an attachment named "AD", its key and ".xml".
    const QByteArray xml = m_cfe->AsXMLString();
    EnviarEmail(sPara, sAssunto, QStringLiteral("AD") + m_cfe->infCFe.ID + QStringLiteral(".xml"), sMensagem, sCC, Anexos,
                xml);
}
