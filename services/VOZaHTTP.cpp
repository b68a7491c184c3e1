/*
 * Sends HTTP requests through libcurl and turns each reply into lines of text. TVOZaHTTPSend makes
 * one exchange on a curl handle that it keeps, reading Headers and Document as the request and
 * then overwriting both with the reply. TVOZaHTTP::HTTPMethod drives it: it calls the URL hook,
 * hands over the time-outs, follows redirects, decodes the body into m_resp and raises an error
 * for a final code other than 200. Because request and reply share the same fields, they must be
 * cleared or refilled between two requests.
 */
#include "VOZaHTTP.h"

#include <IniciarCurl.h>
#include <TextoAnsi.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

namespace {

// Created on first use, so it is ready whichever static object asks for it first. The whole
// program shares this one callback.
TVOZaCursorOcupado& cursorOcupado()
{
    static TVOZaCursorOcupado c;
    return c;
}

// Restores the cursor however the request ends.
struct CursorOcupado {
    // Calling an empty std::function throws, hence the test. The destructor looks the callback up
    // again, so one exchanged in the middle of a request would receive the "false" without its
    // "true".
    CursorOcupado()
    {
        if (cursorOcupado())
            cursorOcupado()(true);
    }
    ~CursorOcupado()
    {
        if (cursorOcupado())
            cursorOcupado()(false);
    }
};

// curl delivers the body in pieces, so each is appended. Returning a count other than the one
// received would make curl abort the transfer.
size_t receberCorpo(char* dados, size_t tamanho, size_t n, void* destino)
{
    static_cast<QByteArray*>(destino)->append(dados, qsizetype(tamanho * n));
    return tamanho * n;
}

// curl calls this once per header line, the status line and the closing blank line included. After
// the transfer the first entry is therefore the status line of the last answer, which HTTPMethod
// takes off the list.
size_t receberCabecalho(char* dados, size_t tamanho, size_t n, void* destino)
{
    auto* linhas = static_cast<QStringList*>(destino);
    const QString linha = QString::fromLatin1(dados, qsizetype(tamanho * n)).trimmed();
    // Each answer's headers replace those of an interim one (100 Continue, a proxy's CONNECT).
    if (linha.startsWith(QLatin1String("HTTP/")))
        linhas->clear();
    if (!linha.isEmpty())
        linhas->append(linha);
    return tamanho * n;
}

// Milliseconds as the whole seconds curl's low-speed check counts, never 0 (that switches it off).
long segundos(int ms)
{
    // Rounded up: 1500 ms gives 2 seconds and 1 ms gives 1.
    return long(qMax(1, (ms + 999) / 1000));
}

QString esquemaDe(const QString& url)
{
    // A text without "://", or with nothing before it, has no scheme and gives an empty string.
    const qsizetype p = url.indexOf(QLatin1String("://"));
    return p > 0 ? url.left(p).toLower() : QString();
}

// "scheme://authority" of an absolute URL.
QString origemDe(const QString& url)
{
    const qsizetype p = url.indexOf(QLatin1String("://"));
    if (p < 0)
        return QString();
    qsizetype fim = url.size();
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype i = url.indexOf(c, p + 3);
        if (i >= 0 && i < fim)
            fim = i;
    }
    return url.left(fim);
}

bool comecaComEsquema(const QString& valor, const char* esquema)
{
    // With "://" included in the comparison, "http" does not also match an "https" address.
    return valor.startsWith(QLatin1String(esquema) + QLatin1String("://"), Qt::CaseInsensitive);
}

// The first header line that begins with `inicio`, without it and trimmed; empty when none does.
QString valorCabecalho(const QStringList& cabecalhos, const QString& inicio, Qt::CaseSensitivity caixa)
{
    // This compares a bare prefix, so callers pass the name with its colon; without it the colon
    // would stay in the value. Of repeated headers the first one counts.
    for (const QString& h : cabecalhos)
        if (h.startsWith(inicio, caixa))
            return h.mid(inicio.size()).trimmed();
    return QString();
}

}  // namespace

TVOZaCursorOcupado DefinirCursorOcupadoHTTP(TVOZaCursorOcupado ACursor)
{
    // The old callback is handed back so that the caller can install it again later. The
    // moved-from object has no defined content until the next line fills it.
    TVOZaCursorOcupado anterior = std::move(cursorOcupado());
    cursorOcupado() = std::move(ACursor);
    return anterior;
}

// --- transport -------------------------------------------------------------------------------------

struct TVOZaHTTPSend::Curl {
    // Stays null until the first request creates the handle, so a component that was never used
    // has nothing to release.
    CURL* c = nullptr;
    ~Curl()
    {
        if (c)
            curl_easy_cleanup(c);
    }
};

TVOZaHTTPSend::TVOZaHTTPSend() : m_curl(std::make_unique<Curl>()) {}

// Defaulted here because unique_ptr needs the complete Curl type to delete it, and the header only
// declares that type.
TVOZaHTTPSend::~TVOZaHTTPSend() = default;

// Proxy, time-outs and CA file are settings and survive. The socket error fields also stay, but
// each HTTPMethod rewrites them.
void TVOZaHTTPSend::Clear()
{
    Headers.clear();
    Document.clear();
    ResultCode = 0;
    ResultString.clear();
}

bool TVOZaHTTPSend::HTTPMethod(const QString& AMethod, const QString& AURL)
{
    plat::IniciarCurl();
    // The handle is kept between calls, so curl can use an open connection again for the next
    // request to the same server.
    if (!m_curl->c)
        m_curl->c = curl_easy_init();
    CURL* c = m_curl->c;
    if (!c)
        throw EVOZaHTTPError(QStringLiteral("Não foi possível iniciar o cliente HTTP"));
    // Drops the options of the previous request but keeps its open connections. Without it a
    // HEAD's "no body" or a PUT's custom method would carry over to the next request.
    curl_easy_reset(c);

    char textoErro[CURL_ERROR_SIZE] = {};
    const QByteArray url = AURL.toUtf8();
    const QByteArray metodo = AMethod.toUpper().toLatin1();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Addresses with another scheme, such as file: or ftp:, fail instead of being opened, whatever
    // the URL hook put there.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which matters in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, textoErro);
    // The component follows redirects itself, with its own rules.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // The first option checks the certificate chain, the second that the certificate belongs to
    // the host in the URL. Both are needed to know who answers.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = QFile::encodeName(ArquivoCA);
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());

    // curl has one limit for the whole connection phase, proxy and TLS handshake included, so the
    // longest of the three is used. With 0 curl keeps its own.
    const int conexao = qMax(ConnectTimeout, qMax(SocksTimeout, HTTPTunnelTimeout));
    if (conexao > 0)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(conexao));
    // The request and send time-outs are of silence on the line, not of the whole transfer: a
    // large table that keeps arriving is not cut.
    const int silencio = qMax(Timeout, SendTimeout);
    // The transfer ends when it stays below 1 byte per second for this long: 90000 ms gives 90
    // seconds. InterPacketTimeOut must be false for the check to be set at all.
    if (silencio > 0 && !InterPacketTimeOut) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, segundos(silencio));
    }

    // Only the component's proxy: an empty one also keeps curl from taking the environment's.
    QByteArray proxy;
    if (!ProxyHost.trimmed().isEmpty()) {
        proxy = ProxyHost.trimmed().toUtf8();
        if (!ProxyPort.trimmed().isEmpty())
            proxy += ':' + ProxyPort.trimmed().toUtf8();
    }
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
    const QByteArray proxyUser = ProxyUser.toUtf8();
    const QByteArray proxyPass = ProxyPass.toUtf8();
    if (!proxy.isEmpty() && !proxyUser.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPass.constData());
    }

    // An entry with a line break inside would reach the server as more than one header, so it is
    // left out. curl_slist_append copies the text, which is why a temporary is enough.
    curl_slist* cabecalhos = nullptr;
    for (const QString& h : std::as_const(Headers))
        if (!h.contains(QLatin1Char('\r')) && !h.contains(QLatin1Char('\n')))
            cabecalhos = curl_slist_append(cabecalhos, h.toUtf8().constData());
    // A name with nothing after the colon removes the header curl would add itself. Otherwise curl
    // may hold back a larger body while it waits for a "100 Continue".
    cabecalhos = curl_slist_append(cabecalhos, "Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos);

    // curl does not copy POSTFIELDS, so this copy has to live until curl_easy_perform returns.
    const QByteArray corpo = Document;
    if (metodo == "GET" && corpo.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (metodo == "HEAD") {
        // Tells curl that no body follows the headers; with HEAD only as a custom method it would
        // wait for one.
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        // PUT, other methods and a GET with a body travel as a POST whose method name is replaced.
        // The explicit size lets the body contain zero bytes and lets an empty one be sent as
        // length 0.
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
        if (metodo != "POST")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.constData());
    }

    QByteArray resposta;
    QStringList respostaCabecalhos;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, receberCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, receberCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &respostaCabecalhos);

    const CURLcode r = curl_easy_perform(c);
    // curl reads the list during the transfer, so it can be freed only now.
    curl_slist_free_all(cabecalhos);

    // Stays 0 when no HTTP answer came, which TVOZaHTTP then treats like any code other than 200.
    long codigo = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
    ResultCode = int(codigo);
    ResultString.clear();
    if (!respostaCabecalhos.isEmpty() && respostaCabecalhos.first().startsWith(QLatin1String("HTTP/"))) {
        // "HTTP/1.1 404 Not Found" splits at the spaces and the parts from the third on give "Not
        // Found". HTTP/2 sends no such text, so ResultString is then empty.
        const QStringList partes = respostaCabecalhos.takeFirst().split(QLatin1Char(' '));
        ResultString = partes.mid(2).join(QLatin1Char(' '));
    }
    // From here on both fields hold the reply, even when the transfer broke off halfway.
    Headers = respostaCabecalhos;
    Document = resposta;
    SockErrorCode = r == CURLE_OK ? 0 : int(r);
    // The error buffer has the detail of this request; when curl left it empty, the general text
    // of the code is used.
    SockErrorDesc = r == CURLE_OK ? QString()
                                  : QString::fromUtf8(textoErro[0] ? textoErro : curl_easy_strerror(r)).trimmed();
    return r == CURLE_OK;
}

// --- component ---------------------------------------------------------------------------------------

TVOZaHTTP::TVOZaHTTP(QObject* AOwner) : TVOZaComponent(AOwner), m_send(std::make_unique<TVOZaHTTPSend>()) {}

TVOZaHTTP::~TVOZaHTTP() = default;

void TVOZaHTTP::HTTPGet(const QString& AURL)
{
    // This also drops headers that the caller has added; calling HTTPMethod with "GET" directly
    // keeps them.
    m_send->Clear();
    HTTPMethod(QStringLiteral("GET"), AURL);
}

void TVOZaHTTP::HTTPPost(const QString& AURL)
{
    // Sends whatever HTTPSend() holds as headers and body. After an earlier request that is its
    // reply, so clear and fill it first.
    HTTPMethod(QStringLiteral("POST"), AURL);
}

void TVOZaHTTP::HTTPPost(const QString& AURL, const QByteArray& APostData)
{
    m_send->Clear();
    m_send->Document = APostData;
    HTTPPost(AURL);
}

void TVOZaHTTP::HTTPPut(const QString& AURL)
{
    // Like the HTTPPost without data, this takes the body from HTTPSend()->Document.
    HTTPMethod(QStringLiteral("PUT"), AURL);
}

QString TVOZaHTTP::ResolverRedirecionamento(const QString& ACurrent, const QString& ALocation)
{
    QString local = ALocation;
    const qsizetype pv = local.indexOf(QLatin1Char(';'));
    if (pv >= 0)
        local.truncate(pv);
    local = local.trimmed();
    if (local.isEmpty())
        return QString();

    // The order of the tests matters: "//host/x" also begins with "/" and would otherwise be taken
    // for a path on the current server.
    const QString esquemaAtual = esquemaDe(ACurrent);
    QString destino;
    if (local.startsWith(QLatin1String("//")))
        destino = esquemaAtual + QLatin1Char(':') + local;
    else if (local.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        destino = esquemaAtual + QLatin1String("://") + local;
    else if (comecaComEsquema(local, "http") || comecaComEsquema(local, "https"))
        destino = local;
    else if (comecaComEsquema(local, "ftp"))
        return QString();
    else if (local.startsWith(QLatin1Char('/')))
        // An absolute path replaces the current one.
        destino = origemDe(ACurrent) + local;
    else {
        // A relative path goes beside the current document: the query never counts for its folder.
        const QString origem = origemDe(ACurrent);
        QString caminho = ACurrent.mid(origem.size());
        const qsizetype q = caminho.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (q >= 0)
            caminho.truncate(q);
        const qsizetype barra = caminho.lastIndexOf(QLatin1Char('/'));
        caminho = barra >= 0 ? caminho.left(barra + 1) : QStringLiteral("/");
        destino = origem + caminho + local;
    }

    // Tested on the finished address, so a current URL without a scheme, which yields a target
    // without one, also ends as not followed.
    const QString esquema = esquemaDe(destino);
    if (esquema != QLatin1String("http") && esquema != QLatin1String("https"))
        return QString();
    // The web queries carry the user's token: never down to a plain line.
    if (esquemaAtual == QLatin1String("https") && esquema == QLatin1String("http"))
        return QString();
    return destino;
}

QString TVOZaHTTP::MascararURL(const QString& AURL)
{
    QString r = AURL;
    // "?token=abc&uf=SP" becomes "?token=****&uf=SP": the value runs up to the next "&" or "#".
    static const QRegularExpression token(QStringLiteral("([?&]token=)[^&#]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    r.replace(token, QStringLiteral("\\1****"));
    static const QRegularExpression senha(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/:@]*:)[^/@]*@"));
    r.replace(senha, QStringLiteral("\\1****@"));
    return r;
}

QString TVOZaHTTP::SubstituirEntidades(const QString& ATexto)
{
    static const QHash<QString, QString> nomes = [] {
        QHash<QString, QString> h;
        h.insert(QStringLiteral("amp"), QStringLiteral("&"));
        h.insert(QStringLiteral("lt"), QStringLiteral("<"));
        h.insert(QStringLiteral("gt"), QStringLiteral(">"));
        h.insert(QStringLiteral("quot"), QStringLiteral("\""));
        h.insert(QStringLiteral("apos"), QStringLiteral("'"));
        h.insert(QStringLiteral("nbsp"), QString(QChar(0xA0)));
        const struct {
            const char* nome;
            char16_t minuscula;
        } letras[] = {{"aacute", u'á'}, {"eacute", u'é'}, {"iacute", u'í'}, {"oacute", u'ó'}, {"uacute", u'ú'},
                      {"agrave", u'à'}, {"acirc", u'â'},  {"ecirc", u'ê'},  {"ocirc", u'ô'},  {"atilde", u'ã'},
                      {"otilde", u'õ'}, {"ccedil", u'ç'}, {"uuml", u'ü'}};
        // Each letter goes in twice, "aacute" for "á" and "Aacute" for "Á", as the lookup
        // distinguishes capitals.
        for (const auto& l : letras) {
            const QString nome = QString::fromLatin1(l.nome);
            h.insert(nome, QString(QChar(l.minuscula)));
            h.insert(nome.left(1).toUpper() + nome.mid(1), QString(QChar(l.minuscula)).toUpper());
        }
        return h;
    }();
    // Decimal codes and names only; a hexadecimal form such as "&#xE1;" does not match and stays
    // as written.
    static const QRegularExpression entidade(QStringLiteral("&(#[0-9]{1,6}|[A-Za-z]{2,8});"));
    QString r;
    qsizetype ultimo = 0;
    auto it = entidade.globalMatch(ATexto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString nome = m.captured(1);
        QString troca;
        if (nome.startsWith(QLatin1Char('#'))) {
            const uint codigo = nome.mid(1).toUInt();
            if (codigo > 0 && codigo <= 0x10FFFF)
                troca = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codigo), 1);
        } else {
            troca = nomes.value(nome);
        }
        // An unknown name or code 0 stays in the text: "ultimo" does not move, so the next copied
        // stretch includes it.
        if (troca.isEmpty())
            continue;
        r += QStringView(ATexto).mid(ultimo, m.capturedStart() - ultimo);
        r += troca;
        ultimo = m.capturedEnd();
    }
    // The rest after the last replacement, or the whole text when there was none. Replaced text is
    // not scanned again: "&amp;lt;" gives "&lt;", not "<".
    r += QStringView(ATexto).mid(ultimo);
    return r;
}

void TVOZaHTTP::HTTPMethod(const QString& Method, const QString& AURL)
{
    // Lives to the end of the method, so the exception at the bottom also restores the cursor.
    const CursorOcupado cursor;

    // Emptied first, so a request that fails does not leave the lines of the previous one.
    m_resp.clear();
    m_url = AURL;
    m_send->Headers.append(QStringLiteral("Accept-Charset: utf-8;q=*;q=0.7"));
    // Runs once, on the first address; redirect targets do not pass through it.
    if (OnAntesAbrirHTTP)
        OnAntesAbrirHTTP(m_url);

    // Replaces the limits set directly on HTTPSend(); with TimeOut at 0 or less those stay. The
    // last assignment switches the silence check on.
    if (TimeOut > 0) {
        m_send->Timeout = TimeOut;
        m_send->ConnectTimeout = TimeOut;
        m_send->SendTimeout = TimeOut;
        m_send->SocksTimeout = TimeOut;
        m_send->HTTPTunnelTimeout = TimeOut;
        m_send->InterPacketTimeOut = false;
    }

    QString metodo = Method;
    m_send->HTTPMethod(metodo, m_url);
    // Follows up to 11 redirects after the first request. If the last answer still redirects, its
    // code is not 200 and it ends as an error, as does a target that was refused.
    for (int seguidos = 0; seguidos < 11; ++seguidos) {
        const int codigo = m_send->ResultCode;
        if (codigo != 301 && codigo != 302 && codigo != 303 && codigo != 307)
            break;
        // Header names are not case-sensitive, and over HTTP/2, which curl speaks to most https
        // servers, they always arrive in small letters: "location:".
        const QString destino = ResolverRedirecionamento(
            m_url, valorCabecalho(m_send->Headers, QStringLiteral("Location:"), Qt::CaseInsensitive));
        if (destino.isEmpty())
            break;
        m_url = destino;
        // 303 asks for a GET whatever came before; 301 and 302 change only a POST, and 307 keeps
        // the method.
        if (codigo == 303 || ((codigo == 301 || codigo == 302) && metodo.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0))
            metodo = QStringLiteral("GET");
        // Headers now holds the redirect's own reply; without this those lines would go out as
        // request headers.
        m_send->Clear();
        m_send->HTTPMethod(metodo, m_url);
    }

    // Other success codes, such as 201 or 204, count as errors too. The body is still decoded
    // first, because the report quotes it.
    const bool ok = m_send->ResultCode == 200;

    const QByteArray corpo = m_send->Document;
    // The sources are tried in order: the IsUTF8 setting, the Content-Type header, then the XML
    // declaration or the HTML head. With no sign of UTF-8 the body is read as ANSI.
    bool utf8 = IsUTF8;
    if (!utf8) {
        const QString tipo =
            valorCabecalho(m_send->Headers, QStringLiteral("Content-Type:"), Qt::CaseInsensitive).toLower();
        if (tipo.contains(QLatin1String("utf-8"))) {
            utf8 = true;
        } else if (tipo.contains(QLatin1String("xhtml+xml"))) {
            // Latin-1 turns each byte into one character, so the search works before the real
            // character set is known.
            const QString inicio = QString::fromLatin1(corpo.left(50)).toLower();
            const qsizetype enc = inicio.indexOf(QLatin1String("encoding"));
            utf8 = enc >= 0 && inicio.indexOf(QLatin1String("utf-8"), enc) >= 0;
        } else if (tipo.contains(QLatin1String("html"))) {
            const QString texto = QString::fromLatin1(corpo).toLower();
            const qsizetype ini = texto.indexOf(QLatin1String("<head>"));
            const qsizetype fim = ini >= 0 ? texto.indexOf(QLatin1String("</head>"), ini) : -1;
            utf8 = fim > ini && QStringView(texto).mid(ini, fim - ini).contains(QLatin1String("charset=\"utf-8\""));
        }
    }

    QString texto;
    if (utf8) {
        // Bytes that are not valid UTF-8 overrule the declaration, and the whole body is read
        // again as ANSI.
        QStringDecoder decodificador(QStringDecoder::Utf8);
        texto = decodificador.decode(corpo);
        if (decodificador.hasError())
            texto = plat::AnsiParaTexto(corpo);
    } else {
        texto = plat::AnsiParaTexto(corpo);
    }
    // Done before the split, so a "&#10;" in the reply starts a new line.
    if (ParseText)
        texto = SubstituirEntidades(texto);
    // The pair goes first; replacing "\r" first would turn each "\r\n" into two line ends.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one final line end is removed, so further blank lines at the end are kept.
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    m_resp = texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));

    if (!ok) {
        QStringList pedacos;
        for (const QString& linha : std::as_const(m_resp)) {
            // The report quotes at most 20 pieces of 80 characters: a line of 200 gives 80, 80 and
            // 40. The loop adds nothing for a blank line, so that case is handled below.
            for (qsizetype i = 0; i < linha.size() && pedacos.size() < 20; i += 80)
                pedacos << linha.mid(i, 80);
            if (linha.isEmpty() && pedacos.size() < 20)
                pedacos << QString();
            if (pedacos.size() >= 20)
                break;
        }
        // The last three texts go in with a single arg call, so a "%1" in the URL or in the reply
        // is not taken for a place to fill.
        const QString mensagem = QStringLiteral("Erro HTTP: %1 %2\r\nSocket Error: %3 %4\r\nURL: %5\r\n\r\nResposta HTTP:\r\n%6")
                                     .arg(m_send->ResultCode)
                                     .arg(m_send->ResultString)
                                     .arg(m_send->SockErrorCode)
                                     .arg(m_send->SockErrorDesc, MascararURL(AURL), pedacos.join(QLatin1String("\r\n")));
        throw EVOZaHTTPError(mensagem);
    }
}

QString TVOZaHTTP::GetHeaderValue(const QString& AValue) const
{
    return valorCabecalho(m_send->Headers, AValue, Qt::CaseSensitive);
}

QString TVOZaHTTP::AjustaParam(const QString& AParam)
{
    const QString t = AParam.trimmed();
    if (t.isEmpty())
        return QString();
    // The bytes are the ANSI ones, so "São" gives "S%E3o", not the two-byte UTF-8 form.
    const QByteArray ansi = plat::TextoParaAnsi(t);
    QString r;
    r.reserve(ansi.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : ansi) {
        const quint8 b = quint8(ch);
        // "%" is on the list, so a value that is already encoded would be encoded twice. A space
        // becomes "%20", and "+" becomes "%2B" so that it is not read as a space.
        const bool codificar = b <= 0x20 || b == 0x22 || b == 0x23 || b == 0x25 || b == 0x26 || b == 0x2B ||
                               b == 0x2F || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x5E) || b == 0x60 ||
                               (b >= 0x7B && b <= 0x7D) || b >= 0x7F;
        if (codificar) {
            r += QLatin1Char('%');
            r += QLatin1Char(hex[b >> 4]);
            r += QLatin1Char(hex[b & 0x0F]);
        } else {
            r += QLatin1Char(ch);
        }
    }
    return r;
}

void TVOZaHTTP::LerConfiguracoesProxy()
{
    QString texto = qEnvironmentVariable("http_proxy").trimmed();
    if (texto.isEmpty())
        texto = qEnvironmentVariable("HTTP_PROXY").trimmed();
    QString host, porta, usuario, senha;
    if (!texto.isEmpty()) {
        const qsizetype http = texto.indexOf(QLatin1String("http="), 0, Qt::CaseInsensitive);
        if (http >= 0) {
            texto = texto.mid(http + 5);
            const qsizetype pv = texto.indexOf(QLatin1Char(';'));
            if (pv >= 0)
                texto.truncate(pv);
        }
        const qsizetype esquema = texto.indexOf(QLatin1String("://"));
        if (esquema >= 0)
            texto = texto.mid(esquema + 3);
        const qsizetype barra = texto.indexOf(QLatin1Char('/'));
        if (barra >= 0)
            texto.truncate(barra);
        // The last "@" separates the credentials, so one inside the password does not cut the
        // host.
        const qsizetype arroba = texto.lastIndexOf(QLatin1Char('@'));
        if (arroba >= 0) {
            const QString credenciais = texto.left(arroba);
            texto = texto.mid(arroba + 1);
            const qsizetype dois = credenciais.indexOf(QLatin1Char(':'));
            usuario = QUrl::fromPercentEncoding((dois >= 0 ? credenciais.left(dois) : credenciais).toUtf8());
            senha = dois >= 0 ? QUrl::fromPercentEncoding(credenciais.mid(dois + 1).toUtf8()) : QString();
        }
        const qsizetype dois = texto.indexOf(QLatin1Char(':'));
        if (dois >= 0) {
            host = texto.left(dois);
            porta = texto.mid(dois + 1);
        } else {
            host = texto;
        }
    }
    // Set even when empty: without an environment setting, a proxy configured earlier is removed.
    SetProxyHost(host);
    SetProxyPort(porta);
    SetProxyUser(usuario);
    SetProxyPass(senha);
}
