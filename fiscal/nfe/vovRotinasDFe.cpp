#include "vovRotinasDFe.h"

#include <VOZaDFeException.h>
#include <vovAuxiliar.h>

#include <Abortar.h>

#include <QFileInfo>

#include <zlib.h>

#include <array>
#include <cstring>

namespace {

// The Portuguese letters by their HTML names, as some authorities and older programs write them.
struct EntidadeNomeada {
    const char* nome;
    char16_t letra;
};
const EntidadeNomeada kEntidades[] = {
    {"&aacute;", u'á'}, {"&Aacute;", u'Á'}, {"&acirc;", u'â'}, {"&Acirc;", u'Â'}, {"&atilde;", u'ã'},
    {"&Atilde;", u'Ã'}, {"&agrave;", u'à'}, {"&Agrave;", u'À'}, {"&eacute;", u'é'}, {"&Eacute;", u'É'},
    {"&ecirc;", u'ê'},  {"&Ecirc;", u'Ê'},  {"&iacute;", u'í'}, {"&Iacute;", u'Í'}, {"&oacute;", u'ó'},
    {"&Oacute;", u'Ó'}, {"&ocirc;", u'ô'},  {"&Ocirc;", u'Ô'},  {"&otilde;", u'õ'}, {"&Otilde;", u'Õ'},
    {"&uacute;", u'ú'}, {"&Uacute;", u'Ú'}, {"&uuml;", u'ü'},   {"&Uuml;", u'Ü'},   {"&ccedil;", u'ç'},
    {"&Ccedil;", u'Ç'},
};

quint16 Le16(const QByteArray& d, qsizetype i)
{
    return quint16(quint8(d.at(i))) | quint16(quint16(quint8(d.at(i + 1))) << 8);
}

quint32 Le32(const QByteArray& d, qsizetype i)
{
    return quint32(Le16(d, i)) | (quint32(Le16(d, i + 2)) << 16);
}

// The thread's inflater, made once and reset for each document: a distribution answer unpacks up to
// fifty small documents, and a new one each time takes its state and its 32 KiB window from the heap
// and gives them back.
class Inflador {
public:
    Inflador() = default;
    Inflador(const Inflador&) = delete;
    Inflador& operator=(const Inflador&) = delete;
    ~Inflador()
    {
        if (m_iniciado)
            inflateEnd(&m_z);
    }
    // The stream ready for new data in that format; whatever the last use left is dropped.
    z_stream& Pronto(int bitsJanela)
    {
        if (!m_iniciado) {
            std::memset(&m_z, 0, sizeof m_z);
            if (inflateInit2(&m_z, bitsJanela) != Z_OK)
                throw plat::Erro(QStringLiteral("Falha ao iniciar a descompactação"));
            m_iniciado = true;
        } else if (inflateReset2(&m_z, bitsJanela) != Z_OK) {
            throw plat::Erro(QStringLiteral("Falha ao iniciar a descompactação"));
        }
        return m_z;
    }

private:
    z_stream m_z;
    bool m_iniciado = false;
};

// Inflates with the window bits given (gzip, zlib or raw), stopping as soon as the output would pass
// the limit.
QByteArray Inflar(const char* dados, qsizetype tamanho, int bitsJanela, qsizetype limite)
{
    thread_local Inflador inflador;
    z_stream& z = inflador.Pronto(bitsJanela);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados));
    z.avail_in = uInt(tamanho);
    QByteArray saida;
    char bloco[16384];
    int r = Z_OK;
    while (r != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) {
            const QString motivo = z.msg ? QString::fromLatin1(z.msg) : QStringLiteral("dados incompletos");
            throw plat::Erro(QStringLiteral("Dados compactados danificados: %1").arg(motivo));
        }
        const qsizetype produzido = qsizetype(sizeof bloco - z.avail_out);
        if (saida.size() + produzido > limite)
            throw plat::Erro(QStringLiteral("Documento descompactado maior que o limite de %1 bytes").arg(limite));
        saida.append(bloco, produzido);
        if (r == Z_OK && produzido == 0 && z.avail_in == 0)
            throw plat::Erro(QStringLiteral("Dados compactados danificados: dados incompletos"));
    }
    return saida;
}

// The first entry of a ZIP, from its local header. The entry's name is skipped, never used.
QByteArray PrimeiraEntradaZip(const QByteArray& d, qsizetype limite)
{
    constexpr qsizetype kCabecalho = 30;
    if (d.size() < kCabecalho)
        throw plat::Erro(QStringLiteral("Arquivo ZIP danificado: cabeçalho incompleto"));
    const quint16 flags = Le16(d, 6);
    const quint16 metodo = Le16(d, 8);
    const quint32 compactado = Le32(d, 18);
    const quint32 original = Le32(d, 22);
    const qsizetype inicio = kCabecalho + Le16(d, 26) + Le16(d, 28);
    if (inicio > d.size())
        throw plat::Erro(QStringLiteral("Arquivo ZIP danificado: cabeçalho incompleto"));
    if (flags & 0x0001)
        throw plat::Erro(QStringLiteral("Arquivo ZIP cifrado não é suportado"));
    const bool tamanhosNoFim = (flags & 0x0008) != 0;
    const qsizetype disponivel = d.size() - inicio;
    if (metodo == 0) {
        if (tamanhosNoFim || qsizetype(compactado) > disponivel)
            throw plat::Erro(QStringLiteral("Arquivo ZIP danificado: entrada incompleta"));
        if (qsizetype(compactado) > limite)
            throw plat::Erro(QStringLiteral("Documento descompactado maior que o limite de %1 bytes").arg(limite));
        return d.mid(inicio, compactado);
    }
    if (metodo == 8) {
        const qsizetype n = (tamanhosNoFim || compactado == 0) ? disponivel : std::min<qsizetype>(compactado, disponivel);
        QByteArray r = Inflar(d.constData() + inicio, n, -MAX_WBITS, limite);
        if (!tamanhosNoFim && qsizetype(original) != r.size())
            throw plat::Erro(QStringLiteral("Arquivo ZIP danificado: tamanho da entrada não confere"));
        return r;
    }
    throw plat::Erro(QStringLiteral("Método de compressão ZIP %1 não suportado").arg(metodo));
}

// Base64 in its plain form, read straight from the text: groups of four of the 64 letters, the last
// one ending in "=" or "==" with the bits left over at zero. Any other text (empty, blanks, another
// letter, a pad elsewhere) is false and left to Qt's strict reading, which gives the same bytes for
// this form.
bool Base64Simples(QStringView t, QByteArray& bytes)
{
    static const auto kValores = [] {
        std::array<qint8, 128> v;
        v.fill(-1);
        const char* letras = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            v[size_t(letras[i])] = qint8(i);
        return v;
    }();
    const qsizetype n = t.size();
    if (n == 0 || n % 4 != 0)
        return false;
    const qsizetype pads = t.at(n - 1) == u'=' ? (t.at(n - 2) == u'=' ? 2 : 1) : 0;
    const auto valor = [&](qsizetype i) {
        const char16_t c = t.at(i).unicode();
        return c < 128 ? int(kValores[c]) : -1;
    };
    bytes.resize(n / 4 * 3 - pads);
    char* saida = bytes.data();
    const qsizetype inteiros = n - (pads > 0 ? 4 : 0);
    for (qsizetype i = 0; i < inteiros; i += 4) {
        const int a = valor(i), b = valor(i + 1), c = valor(i + 2), d = valor(i + 3);
        if ((a | b | c | d) < 0)
            return false;
        const quint32 grupo = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        *saida++ = char(grupo >> 16);
        *saida++ = char(grupo >> 8);
        *saida++ = char(grupo);
    }
    if (pads > 0) {
        const int a = valor(n - 4), b = valor(n - 3), c = pads == 1 ? valor(n - 2) : 0;
        if ((a | b | c) < 0 || (pads == 2 ? (b & 0x0F) != 0 : (c & 0x03) != 0))
            return false;
        const quint32 grupo = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6;
        *saida++ = char(grupo >> 16);
        if (pads == 1)
            *saida++ = char(grupo >> 8);
    }
    return true;
}

}  // namespace

QString InteiroComZeros(long long valor, int largura)
{
    const QString t = QString::number(valor);
    return t.size() >= largura ? t.left(largura) : t.rightJustified(largura, QLatin1Char('0'));
}


namespace {

// QString::indexOf of a mark from `desde` (0 or more): its first character found many at a time,
// then the rest compared, which on a document's long texts (Base64, a whole note) passes over far
// fewer characters one by one than a search of the whole mark.
qsizetype PosicaoDaMarca(const QString& texto, QStringView marca, qsizetype desde = 0)
{
    if (marca.size() < 2)
        return texto.indexOf(marca, desde);
    const QStringView resto = marca.sliced(1);
    for (qsizetype i = texto.indexOf(marca.front(), desde); i >= 0; i = texto.indexOf(marca.front(), i + 1)) {
        if (QStringView(texto).sliced(i + 1).startsWith(resto))
            return i;
    }
    return -1;
}

}  // namespace

QString TextoEntreMarcas(const QString& texto, const QString& inicio, const QString& fim, bool comMarcas)
{
    const qsizetype i = PosicaoDaMarca(texto, inicio);
    if (i < 0)
        return QString();
    const qsizetype corpo = i + inicio.size();
    const qsizetype f = PosicaoDaMarca(texto, fim, corpo);
    if (f < 0)
        return QString();
    return comMarcas ? texto.mid(i, f + fim.size() - i) : texto.mid(corpo, f - corpo);
}

QString ComDeclaracaoXml(const QString& xml, const QString& declaracao)
{
    // The first "<?" is the first "?" (rare in a document) that follows a "<".
    qsizetype i = xml.indexOf(u'?');
    while (i >= 0 && (i == 0 || xml.at(i - 1) != u'<'))
        i = xml.indexOf(u'?', i + 1);
    if (i >= 0)
        --i;
    const bool temDeclaracao = i >= 0 && xml.indexOf(QLatin1String("?>"), i) >= 0;
    return temDeclaracao ? xml : declaracao + xml;
}

QString DecodificarTextoLido(const QString& texto, bool decodificar, bool utf8)
{
    if (!decodificar)
        return EscaparXML(texto);
    QString t = texto;
    if (utf8) {
        bool bytes = true;
        for (const QChar c : t)
            bytes = bytes && c.unicode() <= 0xFF;
        if (bytes)
            t = DecodificarUTF8(t.toLatin1());
    }
    // Every name below starts with "&" and ends with ";": without both there is none to undo.
    if (!t.contains(u'&') || !t.contains(u';'))
        return t;
    for (const auto& e : kEntidades)
        t.replace(QString::fromLatin1(e.nome), QString(QChar(e.letra)));
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    t.replace(QLatin1String("&#39;"), QLatin1String("'"));
    t.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // Last, so that an escaped "&amp;lt;" stays "&lt;".
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t;
}

QString CodificarBase64(const QByteArray& dados)
{
    return QString::fromLatin1(dados.toBase64());
}

QByteArray DecodificarBase64(const QString& texto)
{
    QByteArray bytes;
    if (Base64Simples(QStringView(texto).trimmed(), bytes))
        return bytes;
    const QByteArray t = texto.trimmed().toLatin1();
    auto r = QByteArray::fromBase64Encoding(t, QByteArray::AbortOnBase64DecodingErrors);
    if (!r || t.size() % 4 != 0)
        throw plat::Erro(QStringLiteral("Texto Base64 inválido"));
    return *r;
}

QByteArray Descompactar(const QByteArray& dados, qsizetype limite)
{
    const auto b = [&](qsizetype i) { return i < dados.size() ? quint8(dados.at(i)) : quint8(0); };
    if (b(0) == 0x1F && b(1) == 0x8B && b(2) == 0x08)
        return Inflar(dados.constData(), dados.size(), MAX_WBITS + 16, limite);
    if ((b(0) & 0x0F) == 8 && (b(0) >> 4) <= 7 && ((b(0) << 8) | b(1)) % 31 == 0 && dados.size() >= 2)
        return Inflar(dados.constData(), dados.size(), MAX_WBITS, limite);
    if (b(0) == 0x50 && b(1) == 0x4B && b(2) == 0x03 && b(3) == 0x04)
        return PrimeiraEntradaZip(dados, limite);
    throw plat::Erro(QStringLiteral("Formato de compactação não reconhecido"));
}

