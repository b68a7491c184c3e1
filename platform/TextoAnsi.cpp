/*
 * Builds lookup tables for single-byte code pages with iconv and converts text to and from
 * Windows-1252 through them. A table is built on the first request for its page and kept in a map
 * behind a mutex, with no entry removed, so the pointer handed out stays good while the process
 * runs. The two text cleaners at the end work on the QString alone and need no table.
 */
#include "TextoAnsi.h"

#include "Abortar.h"

#include <algorithm>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>

namespace plat {

namespace {

const char* NomeIconv(int pagina)
{
    switch (pagina) {
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 852:
        return "CP852";
    case 860:
        return "CP860";
    case 1252:
        return "CP1252";
    case 28591:
        return "ISO-8859-1";
    default:
        return nullptr;
    }
}

std::unique_ptr<TPaginaCodigo> MontarPagina(int pagina)
{
    const char* nome = NomeIconv(pagina);
    if (!nome)
        return nullptr;
    iconv_t cd = iconv_open("UTF-32LE", nome);
    if (cd == iconv_t(-1))
        return nullptr;
    auto t = std::make_unique<TPaginaCodigo>();
    for (int b = 0; b < 256; ++b) {
        char entrada = char(b);
        unsigned char saida[8] = {};
        char* pe = &entrada;
        size_t le = 1;
        char* ps = reinterpret_cast<char*>(saida);
        size_t ls = sizeof saida;
        // Puts the descriptor back in its initial state, so a byte refused in one turn leaves
        // nothing behind for the next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t n = iconv(cd, &pe, &le, &ps, &ls);
        char32_t u;
        // One UTF-32 character takes 4 of the 8 bytes of saida, so ls must come back as 4. Byte
        // 0x80 of page 1252 gives AC 20 00 00, joined below as U+20AC.
        if (n == size_t(-1) || ls != 4)
            u = char32_t(b);  // undefined in the page: Windows keeps the C1 control of that value
        else
            u = char32_t(saida[0]) | char32_t(saida[1]) << 8 | char32_t(saida[2]) << 16 | char32_t(saida[3]) << 24;
        t->paraUnicode[size_t(b)] = u;
        if (!t->deUnicode.contains(u))
            t->deUnicode.insert(u, char(b));
    }
    iconv_close(cd);
    return t;
}

const TPaginaCodigo& Ansi()
{
    // Looked up once per process: a null result stays, and later calls throw again without another
    // try.
    static const TPaginaCodigo* const ansi = PaginaCodigo(1252);
    if (!ansi)
        throw Erro(QStringLiteral("Página de código %1 não suportada").arg(1252));
    return *ansi;
}

}  // namespace

const TPaginaCodigo* PaginaCodigo(int APagina)
{
    static std::mutex trava;
    static std::map<int, std::unique_ptr<TPaginaCodigo>> paginas;
    std::lock_guard<std::mutex> g(trava);
    auto it = paginas.find(APagina);
    if (it == paginas.end()) {
        auto pagina = MontarPagina(APagina);
        // A failure is not stored, so a later request for the same page tries iconv again.
        if (!pagina)
            return nullptr;
        it = paginas.emplace(APagina, std::move(pagina)).first;
    }
    return it->second.get();
}

QByteArray TextoParaAnsi(const QString& ATexto)
{
    const TPaginaCodigo& ansi = Ansi();
    QByteArray r;
    r.reserve(ATexto.size());
    // toUcs4 joins surrogate pairs first, so an emoji gives one "?" and not two.
    for (char32_t u : ATexto.toUcs4())
        r += ansi.deUnicode.value(u, '?');
    return r;
}

QString AnsiParaTexto(const QByteArray& AAnsi)
{
    const TPaginaCodigo& ansi = Ansi();
    QList<char32_t> u;
    u.reserve(AAnsi.size());
    for (char c : AAnsi)
        u.append(ansi.paraUnicode[(unsigned char)c]);
    return QString::fromUcs4(u.constData(), u.size());
}

QString SemCaracteresControle(const QString& texto)
{
    const auto controle = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
    if (std::none_of(texto.cbegin(), texto.cend(), controle))
        return texto;
    QString r = texto;
    for (QChar& c : r)
        if (controle(c))
            c = QLatin1Char(' ');
    return r;
}

QString CampoLarguraFixa(const QString& texto)
{
    const QString t = SemCaracteresControle(texto);
    if (std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isSurrogate(); }))
        return t;
    QString r;
    r.reserve(t.size());
    // After toUcs4 a character beyond 16 bits is one element, so its two QChars shrink to one "?".
    for (const char32_t u : t.toUcs4())
        r += QChar::requiresSurrogates(u) ? QChar(QLatin1Char('?')) : QChar(u);
    return r;
}

}  // namespace plat
