/*
 * Composes a MIME message in memory and delivers it through libcurl over SMTP with TLS.
 * EnviarEmailSMTP collects the account and the message; EnviarMensagemEmail then checks host, port
 * and addresses, has MontarMensagemEmail build the complete byte array, and lets libcurl pull that
 * array through lerMensagem. A failure comes back as a TResultadoEmail whose kind depends on
 * whether observarComandos saw the sender command go out. The addresses must be checked before the
 * message is built, because they are written into its headers without escaping.
 */
#include "EmailSMTP.h"

#include "ConfigArquivo.h"
#include "Projeto.h"
#include "Utilitarios.h"

#include <IniciarCurl.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <TextoAnsi.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <curl/curl.h>
#include <cstring>
#include <exception>
#include <memory>

namespace {

constexpr long kTempoConexao = 30;   // seconds to connect and finish the TLS handshake
constexpr long kTempoResposta = 60;  // seconds to wait for each answer of the server

// ---- Message text ----

bool asciiSimples(const QString& t)
{
    // An empty text passes, so an empty header value stays plain. Tabs and line breaks count as
    // not simple.
    for (const QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Line breaks and other control characters would end a header line: they become blanks.
QString semControles(const QString& t)
{
    return plat::SemCaracteresControle(t);
}

// RFC 2047 encoded words (UTF-8, base64), cut at character boundaries so each word stays short.
QByteArray palavrasCodificadas(const QString& t)
{
    QList<QByteArray> palavras;
    QByteArray atual;
    // Whole code points are used, not UTF-16 units, so a character outside the basic plane is
    // never cut in two between words.
    const QList<uint> pontos = t.toUcs4();
    for (const uint p : pontos) {
        const QByteArray c = QString::fromUcs4(reinterpret_cast<const char32_t*>(&p), 1).toUtf8();
        // 39 bytes become 52 base64 characters, and the 12 of the frame make 64, under the 75 that
        // RFC 2047 allows for a word. With a text of two-byte letters, 19 of them fill 38 bytes
        // and the twentieth would make 40, so it opens the next word.
        if (!atual.isEmpty() && atual.size() + c.size() > 39) {
            palavras << atual;
            atual.clear();
        }
        atual += c;
    }
    if (!atual.isEmpty())
        palavras << atual;
    QByteArray r;
    for (const QByteArray& p : std::as_const(palavras)) {
        // A break followed by a blank continues the header on a new line. Readers drop the space
        // between neighbouring encoded words, so the text joins again without a gap.
        if (!r.isEmpty())
            r += "\r\n ";
        r += "=?UTF-8?B?" + p.toBase64() + "?=";
    }
    return r;
}

// A header value: printable ASCII as it is, anything else as encoded words.
QByteArray textoCabecalho(const QString& t)
{
    const QString limpo = semControles(t);
    // A plain text containing "=?" is encoded too, since a reader could take it for an encoded
    // word. The limit of 900 keeps an unfolded header line, its name included, under the 998
    // characters a mail line may have.
    if (asciiSimples(limpo) && !limpo.contains(QLatin1String("=?")) && limpo.size() <= 900)
        return limpo.toLatin1();
    return palavrasCodificadas(limpo);
}

// The sender's display name: a quoted string, or encoded words.
QByteArray nomeExibicao(const QString& nome)
{
    const QString limpo = semControles(nome).trimmed();
    if (asciiSimples(limpo) && !limpo.contains(QLatin1String("=?")) && limpo.size() <= 900) {
        QString q = limpo;
        // Backslashes are doubled before the quotes are escaped; in the other order the backslash
        // added in front of each quote would be doubled as well and the quote would end the string
        // early.
        q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return '"' + q.toLatin1() + '"';
    }
    return palavrasCodificadas(limpo);
}

// The body in ISO-8859-1 with CR LF line breaks; characters outside it become "?".
QByteArray corpoLatin1(const QString& texto)
{
    QString t = texto;
    // The pair is reduced first. If lone CRs were replaced first, each CR LF would turn into two
    // line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray r;
    r.reserve(t.size());
    // ISO-8859-1 matches the first 256 code points, so a cast is the whole conversion. Going by
    // code points gives one "?" for an emoji instead of two.
    for (const uint p : t.toUcs4()) {
        if (p == '\n')
            r += "\r\n";
        else
            r += p <= 0xff ? char(p) : '?';
    }
    return r;
}

// Encodes each line separately and joins them with CR LF, so real line breaks are never escaped. A
// byte such as 0xE9 (é in ISO-8859-1) goes out as "=E9", and "=" itself as "=3D".
QByteArray quotedPrintable(const QByteArray& texto)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray r;
    const QList<QByteArray> linhas = texto.split('\n');
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        QByteArray linha = linhas.at(n);
        if (linha.endsWith('\r'))
            linha.chop(1);
        int coluna = 0;
        for (qsizetype i = 0; i < linha.size(); ++i) {
            const auto b = static_cast<unsigned char>(linha.at(i));
            // A blank or tab at the end of a line is written as "=20" or "=09", because mail
            // servers may strip trailing white space.
            const bool ultimo = i == linha.size() - 1;
            QByteArray peca;
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !ultimo))
                peca = QByteArray(1, char(b));
            else
                peca = QByteArray{"="} + hex[b >> 4] + hex[b & 15];
            // Lines stop at 75 characters to leave room for the "=" that marks a soft break,
            // within the limit of 76. The test is on a whole piece, so an escape is never split:
            // at column 73 a three-character piece would reach 76 and moves to the next line.
            if (coluna + peca.size() > 75) {
                r += "=\r\n";
                coluna = 0;
            }
            r += peca;
            coluna += int(peca.size());
        }
        if (n + 1 < linhas.size())
            r += "\r\n";
    }
    return r;
}

// Cuts the base64 text into lines of 76 characters, each one ended by CR LF, the last included.
// 100 bytes give 136 characters, written as lines of 76 and 60; empty data gives an empty result.
QByteArray base64EmLinhas(const QByteArray& dados)
{
    const QByteArray b = dados.toBase64();
    QByteArray r;
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        r += b.mid(i, 76) + "\r\n";
    return r;
}

// The file name parameter: a plain quoted name, or encoded words plus the RFC 2231 form.
QByteArray parametroNome(const char* parametro, const QString& nome, bool forma2231)
{
    const QString limpo = semControles(nome);
    // A quote or backslash would need escaping inside the quoted value, so names with them take
    // the encoded form instead.
    if (asciiSimples(limpo) && !limpo.contains(QLatin1Char('"')) && !limpo.contains(QLatin1Char('\\'))
        && !limpo.contains(QLatin1String("=?")))
        return QByteArray(parametro) + "=\"" + limpo.toLatin1() + '"';
    // The folds between encoded words are removed so that the quoted value stays on one line.
    QByteArray r = QByteArray(parametro) + "=\"" + palavrasCodificadas(limpo).replace("\r\n ", "") + '"';
    // The second form carries the name as percent-encoded UTF-8: "ação.pdf" becomes
    // "a%C3%A7%C3%A3o.pdf".
    if (forma2231)
        r += ";\r\n " + QByteArray(parametro) + "*=UTF-8''" + limpo.toUtf8().toPercentEncoding();
    return r;
}

// Two 64-bit random numbers make a clash with the content practically impossible. The "=_" at the
// start helps as well: in quoted-printable text "=" is followed only by hexadecimal digits or a
// line break, and base64 has no underscore.
QByteArray fronteiraAleatoria()
{
    return "=_ks_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
           + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// Addresses go into SMTP commands as they are: anything that could end or bend a command is refused.
bool enderecoAceitavel(const QString& e)
{
    // Only the characters are looked at; whether the address has a valid shape or exists is left
    // for the server to answer.
    if (e.isEmpty())
        return false;
    for (const QChar c : e)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    return true;
}

// Host names and address literals only: the host becomes part of the server's address.
bool hostAceitavel(const QString& h)
{
    // The colon is let through for IPv6 literals, which EnviarMensagemEmail puts in brackets.
    // Characters such as "/", "@" or "?" would change how the URL is divided, so they are refused.
    if (h.isEmpty())
        return false;
    for (const QChar c : h)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char(':')
              || c == QLatin1Char('_')))
            return false;
    return true;
}

// ---- Transfer ----

struct Leitura {
    // The message is borrowed, not copied: it has to stay alive and unchanged until the transfer
    // ends.
    const QByteArray* dados = nullptr;
    qsizetype posicao = 0;
};

// The read callback of libcurl: copies the next piece and moves the position on. With a buffer of
// 16384 bytes, a message of 20000 is handed over as 16384 and then 3616; a further call returns 0,
// which means the end of the data.
size_t lerMensagem(char* destino, size_t tamanho, size_t quantidade, void* usuario)
{
    auto* l = static_cast<Leitura*>(usuario);
    const qsizetype resta = l->dados->size() - l->posicao;
    const qsizetype n = qMin<qsizetype>(resta, qsizetype(tamanho * quantidade));
    if (n > 0) {
        std::memcpy(destino, l->dados->constData() + l->posicao, size_t(n));
        l->posicao += n;
    }
    return size_t(n);
}

// Watches the commands going out: once the sender's address is sent, a failure is the sending's,
// not the connection's. Nothing is kept or written (the authentication lines carry the password).
int observarComandos(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* usuario)
{
    // The data has no terminating zero, so the length is tested before the ten characters of the
    // command are compared.
    if (tipo == CURLINFO_HEADER_OUT && tamanho >= 10 && std::memcmp(dados, "MAIL FROM:", 10) == 0)
        *static_cast<bool*>(usuario) = true;
    return 0;
}

// These deleters let unique_ptr release the libcurl objects on every early return and on
// exceptions.
struct LiberarCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberarLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

TResultadoEmail falha(TResultadoEmail::Falha f, const QString& erro)
{
    TResultadoEmail r;
    r.falha = f;
    r.erro = erro;
    return r;
}

// Reduces the computer's name to ASCII letters, digits, "-" and ".", so it can stand in the URL
// and in the greeting: "CAIXA_01" becomes "CAIXA01". A name with nothing left gives "localhost".
QByteArray nomeEhlo()
{
    QByteArray r;
    for (const QChar c : NomeComputador())
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            r += char(c.unicode());
        else if (c == QLatin1Char('-') || c == QLatin1Char('.'))
            r += char(c.unicode());
    return r.isEmpty() ? QByteArray("localhost") : r;
}

}  // namespace

ModoTLS ModoTLSDaPorta(int porta)
{
    return porta == 587 ? ModoTLS::STARTTLS : ModoTLS::Implicito;
}

TContaEmail ContaEmailAtual()
{
    TContaEmail c;
    c.host = Projeto.MailHost.trimmed();
    c.porta = Projeto.MailPort;
    c.usuario = Projeto.MailUsername.trimmed();
    // Unlike the host and the user, the password is not trimmed, since blanks at its ends would be
    // part of it.
    c.senha = Projeto.MailPassword;
    c.modo = ModoTLSDaPorta(c.porta);
    const QString ca = LerConfigTexto(QString::fromLatin1(kChaveCertificadoCAEmail),
                                      plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")))
                           .trimmed();
    if (!ca.isEmpty())
        c.arquivoCA = QDir::isRelativePath(ca) ? plat::CaminhoPrograma(ca) : ca;
    return c;
}

// Writes headers, a blank line, the text part, the attachments and the closing boundary, in that
// order. The addresses are inserted as they are, so the caller must have checked them.
QByteArray MontarMensagemEmail(const TMensagemEmail& m, const QString& enderecoRemetente, QString* erro)
{
    const QByteArray fronteira = fronteiraAleatoria();
    const QString dominio = enderecoRemetente.section(QLatin1Char('@'), -1);
    QByteArray r;
    r += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    r += "From: " + nomeExibicao(m.remetente) + " <" + enderecoRemetente.toUtf8() + ">\r\n";
    r += "Reply-To: " + enderecoRemetente.toUtf8() + "\r\n";
    // Each recipient after the first starts on a continuation line, so a long list does not make
    // one overlong header line.
    QByteArray para;
    for (const QString& d : m.destinatarios)
        para += (para.isEmpty() ? "" : ",\r\n ") + d.toUtf8();
    r += "To: " + para + "\r\n";
    r += "Subject: " + textoCabecalho(m.assunto) + "\r\n";
    // A random number and the time in milliseconds make the identifier unique. The part after "@"
    // is the sender's domain, or a fixed word when that domain has characters a host may not have.
    r += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '.'
         + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '@'
         + (hostAceitavel(dominio) ? dominio.toLatin1() : QByteArray("kestrunova")) + ">\r\n";
    r += "MIME-Version: 1.0\r\n";
    r += "Content-Type: multipart/mixed;\r\n boundary=\"" + fronteira + "\"\r\n";
    // The empty line ends the headers; without it the first boundary would be read as one more
    // header.
    r += "\r\n";
    r += "--" + fronteira + "\r\n";
    r += "Content-Type: text/plain; charset=iso-8859-1\r\n";
    r += "Content-Transfer-Encoding: quoted-printable\r\n";
    r += "\r\n";
    // The extra line break puts the next boundary at the start of a line, where it has to be to be
    // recognised.
    r += quotedPrintable(corpoLatin1(m.corpo)) + "\r\n";
    const QMimeDatabase tipos;
    for (const QString& caminho : m.anexos) {
        const QFileInfo info(caminho);
        if (!info.isFile())
            continue;
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) {
            if (erro)
                *erro = QStringLiteral("Não foi possível ler o anexo \"%1\": %2").arg(caminho, f.errorString());
            return {};
        }
        // After a read error readAll still returns what it got so far, so the error state has to
        // be tested or a truncated attachment would be sent.
        const QByteArray dados = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            if (erro)
                *erro = QStringLiteral("Não foi possível ler o anexo \"%1\": %2").arg(caminho, f.errorString());
            return {};
        }
        // The type comes from the file name alone, without looking at the content.
        const QString tipo = tipos.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
        r += "--" + fronteira + "\r\n";
        r += "Content-Type: " + (tipo.isEmpty() ? QByteArray("application/octet-stream") : tipo.toLatin1()) + ";\r\n "
             + parametroNome("name", info.fileName(), false) + "\r\n";
        r += "Content-Transfer-Encoding: base64\r\n";
        r += "Content-Disposition: attachment;\r\n " + parametroNome("filename", info.fileName(), true) + "\r\n";
        r += "\r\n";
        r += base64EmLinhas(dados);
    }
    // The two hyphens after the boundary mark the end of the last part.
    r += "--" + fronteira + "--\r\n";
    return r;
}

// Invalid input is answered before any connection is made: a bad host or port as
// ConexaoAutenticacao, bad addresses or an unreadable attachment as Envio.
TResultadoEmail EnviarMensagemEmail(const TContaEmail& conta, const TMensagemEmail& m)
{
    using Falha = TResultadoEmail::Falha;
    try {
        if (!hostAceitavel(conta.host))
            return falha(Falha::ConexaoAutenticacao, QStringLiteral("Servidor de e-mail inválido: \"%1\".").arg(conta.host));
        if (conta.porta < 1 || conta.porta > 65535)
            return falha(Falha::ConexaoAutenticacao, QStringLiteral("Porta do servidor de e-mail inválida: %1.").arg(conta.porta));
        if (!enderecoAceitavel(conta.usuario))
            return falha(Falha::Envio, QStringLiteral("Endereço do remetente inválido: \"%1\".").arg(conta.usuario));
        if (m.destinatarios.isEmpty())
            return falha(Falha::Envio, QStringLiteral("Nenhum destinatário informado."));
        for (const QString& d : m.destinatarios)
            if (!enderecoAceitavel(d))
                return falha(Falha::Envio, QStringLiteral("Endereço de destinatário inválido: \"%1\".").arg(semControles(d)));

        QString erroMontagem;
        const QByteArray mensagem = MontarMensagemEmail(m, conta.usuario, &erroMontagem);
        // A message that was built has at least its headers, so an empty array can only mean
        // failure.
        if (mensagem.isEmpty())
            return falha(Falha::Envio, erroMontagem);

        plat::IniciarCurl();
        std::unique_ptr<CURL, LiberarCurl> curl(curl_easy_init());
        if (!curl)
            return falha(Falha::ConexaoAutenticacao, QStringLiteral("Não foi possível iniciar o cliente de e-mail."));
        CURL* c = curl.get();

        std::unique_ptr<curl_slist, LiberarLista> destinos;
        for (const QString& d : m.destinatarios) {
            curl_slist* l = curl_slist_append(destinos.get(), ('<' + d.toUtf8() + '>').constData());
            if (!l)
                return falha(Falha::Envio, QStringLiteral("Memória insuficiente."));
            // Appending to a non-empty list returns the same head. Without release, reset would
            // free the very list it had just been given. When the append fails, the list so far is
            // still owned and gets freed.
            destinos.release();
            destinos.reset(l);
        }

        // An IPv6 literal needs brackets, otherwise its colons could not be told from the one
        // before the port.
        const QString host = conta.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + conta.host + QLatin1Char(']')
                                                                    : conta.host;
        // libcurl takes the path of an SMTP URL as the name to announce in EHLO.
        const QByteArray url = (conta.modo == ModoTLS::Implicito ? QByteArray("smtps://") : QByteArray("smtp://"))
                               + host.toUtf8() + ':' + QByteArray::number(conta.porta) + '/' + nomeEhlo();
        const QByteArray usuario = conta.usuario.toUtf8();
        const QByteArray senha = conta.senha.toUtf8();
        const QByteArray remetente = '<' + usuario + '>';
        const QByteArray arquivoCA = QFile::encodeName(conta.arquivoCA);
        // libcurl holds pointers to these three and uses them during curl_easy_perform, so they
        // must not move or go out of scope before it returns.
        char textoErro[CURL_ERROR_SIZE] = {};
        bool remetenteEnviado = false;
        Leitura leitura{&mensagem, 0};

        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // Keeps libcurl from using signals for its timeouts, which would not suit a call from a
        // secondary thread.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, textoErro);
        // TLS from the start (smtps) or by STARTTLS before anything else; a server that does not
        // offer STARTTLS is refused, so the login never goes in clear.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        // TLS 1.2 is the lowest version accepted; the highest is left to the library.
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_DEFAULT));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        // With 2 the certificate must also carry the name of the host, not just be signed by a
        // known authority.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!arquivoCA.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, arquivoCA.constData());
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.constData());
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinos.get());
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, lerMensagem);
        curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
        // The option functions take variable arguments, so the type has to be exactly the one
        // libcurl expects; hence this cast and the ones to long.
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(mensagem.size()));
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kTempoConexao);
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kTempoResposta);
        // The trace goes only to observarComandos, which writes nothing.
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, observarComandos);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &remetenteEnviado);
        // libcurl calls the debug function only in verbose mode, so without this line
        // remetenteEnviado would stay false.
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

        const CURLcode codigo = curl_easy_perform(c);
        if (codigo == CURLE_OK)
            return {};
        // The buffer holds the more detailed text; the general description of the code is used
        // only when it is empty.
        QString texto = QString::fromUtf8(textoErro).trimmed();
        if (texto.isEmpty())
            texto = QString::fromUtf8(curl_easy_strerror(codigo));
        // A refused login comes before the sender command and gives ConexaoAutenticacao; a refused
        // recipient comes after it and gives Envio.
        return falha(remetenteEnviado ? Falha::Envio : Falha::ConexaoAutenticacao, texto);
    } catch (const std::exception& e) {
        return falha(Falha::ConexaoAutenticacao, QString::fromUtf8(e.what()));
    } catch (...) {
        return falha(Falha::ConexaoAutenticacao, QStringLiteral("Erro desconhecido."));
    }
}

bool EnviarEmailSMTP(const QString& remetente, const QString& destinatarios, const QString& assunto,
                     const QString& corpo, const QStringList& anexos, bool mostrarMensagens)
{
    // A default result counts as sent, so the catch below has to set a failure itself.
    TResultadoEmail r;
    try {
        TMensagemEmail m;
        m.remetente = remetente;
        m.destinatarios = SepararTexto(destinatarios, QLatin1Char(','));
        m.assunto = assunto;
        m.corpo = corpo;
        m.anexos = anexos;
        r = EnviarMensagemEmail(ContaEmailAtual(), m);
    } catch (const std::exception& e) {
        // The settings file could not be read: no account to send with.
        r.falha = TResultadoEmail::Falha::ConexaoAutenticacao;
        r.erro = QString::fromUtf8(e.what());
    }
    if (mostrarMensagens) {
        try {
            switch (r.falha) {
            case TResultadoEmail::Falha::Nenhuma:
                plat::MostrarMensagem(QStringLiteral("Informação"), QStringLiteral("Mensagem enviada com sucesso!"),
                                      plat::Icone::Informacao);
                break;
            case TResultadoEmail::Falha::ConexaoAutenticacao:
                plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Erro na conexão ou autenticação: ") + r.erro,
                                      plat::Icone::Aviso);
                break;
            case TResultadoEmail::Falha::Envio:
                plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Erro ao enviar a mensagem: ") + r.erro,
                                      plat::Icone::Aviso);
                break;
            }
        } catch (...) {
            // A box that could not be shown changes nothing of the result.
        }
    }
    return r.enviado();
}
