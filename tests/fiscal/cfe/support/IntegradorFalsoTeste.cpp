/*
 * Plays the other end of an exchange of XML files between two folders. Passo takes request files
 * from the input folder, parses them with LerPedido, pairs each with a script that sets delay,
 * text and layout, and writes the due answers through GravarResposta. It is driven either by the
 * thread that Iniciar starts, in real time, or by RelogioIntegradorTeste, which calls it whenever
 * the code under test waits. The request lists, the script position and the pending answers are
 * guarded by one mutex.
 */
#include "IntegradorFalsoTeste.h"

#include <EscapeXML.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <chrono>

namespace {

QString DesfazerEscapes(QString v)
{
    // The ampersand goes last: "&amp;lt;" must end as "&lt;", and undoing it first would leave
    // "<".
    v.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return v;
}

QString Escapar(const QString& v)
{
    return plat::EscaparXML(v, plat::EscapeXML::Texto);
}

QString Ansi(const QByteArray& bytes)
{
    // Whether this decoder exists depends on how Qt was built; Latin-1 is the fallback and differs
    // only for bytes 0x80 to 0x9F.
    auto d = QStringDecoder("windows-1252");
    return d.isValid() ? d.decode(bytes) : QString::fromLatin1(bytes);
}

}  // namespace

QString TPedidoIntegradorTeste::Parametro(const QString& nome) const
{
    for (const auto& p : parametros)
        if (p.first == nome)
            return p.second;
    return QString();
}

QStringList TPedidoIntegradorTeste::Nomes() const
{
    QStringList r;
    for (const auto& p : parametros)
        r << p.first;
    return r;
}

TPedidoIntegradorTeste TIntegradorFalsoTeste::LerPedido(const QString& arquivo, const QByteArray& bytes)
{
    TPedidoIntegradorTeste p;
    p.arquivo = arquivo;
    p.bytes = bytes;
    p.texto = Ansi(bytes);
    static const QRegularExpression id(QStringLiteral("<Identificador>\\s*<Valor>(\\d+)</Valor>"));
    static const QRegularExpression componente(QStringLiteral("<Componente Nome=\"([^\"]*)\">"));
    static const QRegularExpression metodo(QStringLiteral("<Metodo Nome=\"([^\"]*)\">"));
    // The lazy groups stop at the nearest closing tag that fits, and dots match line breaks, so a
    // value of several lines is read whole. An empty Valor element leaves group 2 empty.
    static const QRegularExpression parametro(
        QStringLiteral("<Parametro>\\s*<Nome>(.*?)</Nome>\\s*(?:<Valor>(.*?)</Valor>|<Valor/>)\\s*</Parametro>"),
        QRegularExpression::DotMatchesEverythingOption);
    p.identificador = id.match(p.texto).captured(1).toInt();
    p.componente = DesfazerEscapes(componente.match(p.texto).captured(1));
    p.metodo = DesfazerEscapes(metodo.match(p.texto).captured(1));
    // The Construtor's parameter (VFP-e) is read as one more parameter.
    QRegularExpressionMatchIterator it = parametro.globalMatch(p.texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString valor = m.captured(2);
        if (valor.startsWith(QLatin1String("<![CDATA[")) && valor.endsWith(QLatin1String("]]>"))) {
            // The opening mark is 9 characters and the closing one 3, hence 12: a section around
            // "abc" is 15 long, and mid(9, 3) gives "abc". Text from a section is literal, so it
            // is not unescaped.
            valor = valor.mid(9, valor.size() - 12);
            if (valor.endsWith(QLatin1String("|||")))
                valor.chop(3);
        } else {
            valor = DesfazerEscapes(valor);
        }
        p.parametros << qMakePair(DesfazerEscapes(m.captured(1)), valor);
    }
    return p;
}

QString TIntegradorFalsoTeste::TextoResposta(int identificador, const QString& texto, const TRoteiroIntegradorTeste& roteiro)
{
    using Local = TRoteiroIntegradorTeste::Local;
    // Retorno and Resposta use this escaped text; Erro and Xml insert theirs as it stands, so it
    // must already be well formed for the reply to parse.
    const QString conteudo = Escapar((roteiro.barraAspas ? QStringLiteral("\\\"") : QString()) + texto);
    QString corpo;
    switch (roteiro.local) {
    case Local::Retorno:
        corpo = QStringLiteral("<Resposta><retorno>") + conteudo + QStringLiteral("</retorno></Resposta>");
        break;
    case Local::Resposta:
        corpo = QStringLiteral("<Resposta>") + conteudo + QStringLiteral("</Resposta>");
        break;
    case Local::Erro:
        corpo = QStringLiteral("<Erro>") + roteiro.erro + QStringLiteral("</Erro>");
        break;
    case Local::Xml:
        corpo = QStringLiteral("<Resposta>") + texto + QStringLiteral("</Resposta>");
        break;
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Integrador>\n  <Identificador>\n    <Valor>")
           + QString::number(identificador) + QStringLiteral("</Valor>\n  </Identificador>\n  <IntegradorResposta>\n    <Codigo>")
           + Escapar(roteiro.codigo) + QStringLiteral("</Codigo>\n    <Valor>") + Escapar(roteiro.valor)
           + QStringLiteral("</Valor>\n  </IntegradorResposta>\n  ") + corpo + QStringLiteral("\n</Integrador>\n");
}

QString TValidadorVFPeTeste::Responder(const TPedidoIntegradorTeste& pedido) const
{
    const auto campo = [](const char* tag, const QString& valor) {
        const QString t = QString::fromLatin1(tag);
        return QLatin1Char('<') + t + QLatin1Char('>') + Escapar(valor) + QStringLiteral("</") + t + QLatin1Char('>');
    };
    if (pedido.metodo == QLatin1String("EnviarPagamento"))
        return campo("IdPagamento", QString::number(IDPagamento)) + campo("Mensagem", Mensagem) +
               campo("StatusPagamento", StatusPagamento);
    if (pedido.metodo == QLatin1String("VerificarStatusValidador"))
        return campo("CodigoAutorizacao", CodigoAutorizacao) + campo("Bin", Bin) + campo("DonoCartao", DonoCartao) +
               campo("DataExpiracao", DataExpiracao) + campo("InstituicaoFinanceira", InstituicaoFinanceira) +
               campo("Parcelas", QString::number(Parcelas)) +
               (ComCodigoPagamento ? campo("CodigoPagamento", CodigoPagamento) : QString()) +
               campo("UltimosQuatroDigitos", QString::number(UltimosQuatroDigitos)) +
               campo("ValorPagamento", ValorPagamento) + campo("IdFila", pedido.Parametro(QStringLiteral("idFila"))) +
               campo("Tipo", Tipo);
    if (pedido.metodo == QLatin1String("EnviarStatusPagamento"))
        return campo("retorno", RetornoStatus);
    if (pedido.metodo == QLatin1String("RespostaFiscal"))
        return campo("retorno", IdRespostaFiscal);
    return QString();
}

TIntegradorFalsoTeste::TIntegradorFalsoTeste(const QString& pastaInput, const QString& pastaOutput)
    : m_input(pastaInput), m_output(pastaOutput)
{
    QDir().mkpath(m_input);
    QDir().mkpath(m_output);
}

TIntegradorFalsoTeste::~TIntegradorFalsoTeste() { Parar(); }

void TIntegradorFalsoTeste::GravarResposta(const QString& nomeArquivo, int identificador, const QString& texto,
                                           const TRoteiroIntegradorTeste& roteiro)
{
    // Written aside and renamed, as a careful Integrador does: never seen half written.
    const QString destino = QDir(m_output).filePath(nomeArquivo);
    const QString tmp = destino + QStringLiteral(".parcial");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(TextoResposta(identificador, texto, roteiro).toUtf8());
    f.close();
    // QFile::rename refuses to replace an existing file, so an earlier answer of the same name
    // goes first.
    QFile::remove(destino);
    QFile::rename(tmp, destino);
}

// Takes the requests that are due, in name order, then writes the answers whose time has come. The
// time comes from the caller, so the same code serves the thread and a simulated clock. m_mutex
// stays locked throughout and is not recursive: Dispositivo, called from here, must not call
// Pedidos, ArquivosVistos or Passo on this object.
void TIntegradorFalsoTeste::Passo(const QDateTime& agora)
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    const QStringList arquivos = QDir(m_input).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (!arquivos.isEmpty() && !m_inicioEspera.isValid())
        m_inicioEspera = agora;
    for (const QString& nome : arquivos) {
        if (!m_vistos.contains(nome))
            m_vistos << nome;
        // The index moves on only when a request is taken, so scripts are used in the order of
        // taking; Padrao serves once they run out.
        const TRoteiroIntegradorTeste roteiro = m_proximoRoteiro < Roteiros.size() ? Roteiros.at(m_proximoRoteiro) : Padrao;
        // The wait counts from the first request file the Integrador saw since it last took one.
        if (roteiro.tomarAposMs > 0 && m_inicioEspera.msecsTo(agora) < roteiro.tomarAposMs)
            continue;
        const QString caminho = QDir(m_input).filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        f.close();
        QFile::remove(caminho);
        ++m_proximoRoteiro;
        // From an invalid time msecsTo gives 0, so a further file whose script has tomarAposMs
        // above 0 is held back in this pass; its wait starts at the next Passo.
        m_inicioEspera = QDateTime();
        TPedidoIntegradorTeste pedido = LerPedido(nome, bytes);
        pedido.tomadoEm = agora;
        m_pedidos << pedido;
        // With nunca set the request stays on record in m_pedidos but gets no answer. With
        // atrasoMs 0 the answer goes out in this same call.
        if (!roteiro.nunca)
            m_pendentes << Pendente{pedido, roteiro, agora.addMSecs(roteiro.atrasoMs)};
    }
    // i moves on only past entries that stay, since removeAt shifts the next one into its place.
    for (qsizetype i = 0; i < m_pendentes.size();) {
        const Pendente p = m_pendentes.at(i);
        if (p.quando > agora) {
            ++i;
            continue;
        }
        m_pendentes.removeAt(i);
        for (int outra : p.roteiro.outrasSessoes)
            GravarResposta(QStringLiteral("resposta-%1.xml").arg(outra), outra, QStringLiteral("%1|08000|outra sessao").arg(outra),
                           TRoteiroIntegradorTeste());
        QString texto = !p.roteiro.texto.isEmpty() ? p.roteiro.texto : (Dispositivo ? Dispositivo(p.pedido) : QString());
        TRoteiroIntegradorTeste roteiro = p.roteiro;
        if (p.roteiro.texto.isEmpty() && p.pedido.componente == QLatin1String("VFP-e")) {
            texto = Validador.Responder(p.pedido);
            // The validator's answer is made of tagged fields with their values already escaped;
            // Retorno would escape the tags too and turn them into plain text.
            if (roteiro.local == TRoteiroIntegradorTeste::Local::Retorno)
                roteiro.local = TRoteiroIntegradorTeste::Local::Xml;
        }
        // 0 stands for the request's own identifier; another value changes both the file name and
        // the identifier inside.
        const int identificador = p.roteiro.identificadorResposta != 0 ? p.roteiro.identificadorResposta : p.pedido.identificador;
        GravarResposta(QStringLiteral("resposta-%1.xml").arg(identificador), identificador, texto, roteiro);
    }
}

QList<TPedidoIntegradorTeste> TIntegradorFalsoTeste::Pedidos() const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    return m_pedidos;
}

QStringList TIntegradorFalsoTeste::ArquivosVistos() const
{
    std::lock_guard<std::mutex> guarda(m_mutex);
    return m_vistos;
}

void TIntegradorFalsoTeste::Iniciar()
{
    if (m_rodando)
        return;
    m_rodando = true;
    m_thread = std::thread([this] {
        for (;;) {
            {
                // The lock must end before Passo, which takes the same mutex.
                std::lock_guard<std::mutex> guarda(m_mutex);
                if (!m_rodando)
                    return;
            }
            Passo(QDateTime::currentDateTime());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

void TIntegradorFalsoTeste::Parar()
{
    {
        std::lock_guard<std::mutex> guarda(m_mutex);
        m_rodando = false;
    }
    // Joined with the mutex free, because the thread needs it to see m_rodando turn false. A
    // second call finds nothing to join.
    if (m_thread.joinable())
        m_thread.join();
}

RelogioIntegradorTeste::RelogioIntegradorTeste(const QDateTime& inicio, TIntegradorFalsoTeste& integrador)
    : m_base(inicio), m_integrador(integrador)
{
    // The clock in use is kept and put back by the destructor, so nested clocks must end in
    // reverse order.
    m_anterior = plat::DefinirRelogio(this);
}

RelogioIntegradorTeste::~RelogioIntegradorTeste() { plat::DefinirRelogio(m_anterior); }

// Moves the simulated time instead of sleeping, then runs one step at the new time. With atrasoMs
// 500 and waits of 200, a request already in the folder is taken at 200, due at 700 and answered
// by the fourth wait, at 800. A wait of 0 or less leaves the time alone but still runs a step.
void RelogioIntegradorTeste::esperar(int milissegundos)
{
    if (milissegundos > 0) {
        m_esperado += milissegundos;
        m_base.avancar(milissegundos);
    }
    m_integrador.Passo(m_base.agora());
}
