/*
 * Parses INI text into an ordered list of sections, each with an ordered list of entries, and
 * answers reads, edits and a rewrite of the text from it. The loaders turn bytes or text into
 * lines and end in SetStrings, which replaces the whole content. Lookups find the section through
 * a hash of case-folded names and then scan its entries. The hash holds positions in the section
 * list, so the two must change together.
 */
#include "vovIni.h"

#include <TextoAnsi.h>

#include <QFile>
#include <QStringDecoder>

namespace {

bool Iguais(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

TMemIniFile::Secao* TMemIniFile::AcharSecao(const QString& secao)
{
    // The pointer returned leads into m_secoes, so adding or erasing a section may leave it
    // dangling.
    const auto it = m_indice.constFind(secao.toCaseFolded());
    return it == m_indice.constEnd() ? nullptr : &m_secoes[*it];
}

const TMemIniFile::Secao* TMemIniFile::AcharSecao(const QString& secao) const
{
    const auto it = m_indice.constFind(secao.toCaseFolded());
    return it == m_indice.constEnd() ? nullptr : &m_secoes[*it];
}

TMemIniFile::Secao& TMemIniFile::NovaSecao(const QString& nome)
{
    // The size before the push is the position the new section will take, so the insert has to
    // come first. Callers look the name up beforehand, as a second insert would redirect the name
    // to the new section.
    m_indice.insert(nome.toCaseFolded(), m_secoes.size());
    m_secoes.push_back({nome, {}});
    return m_secoes.back();
}

void TMemIniFile::Reindexar()
{
    m_indice.clear();
    for (std::size_t i = 0; i < m_secoes.size(); ++i)
        m_indice.insert(m_secoes[i].nome.toCaseFolded(), i);
}

const TMemIniFile::Entrada* TMemIniFile::AcharEntrada(const Secao& s, const QString& chave)
{
    for (const Entrada& e : s.entradas)
        if (Iguais(e.chave, chave))
            return &e;
    return nullptr;
}

void TMemIniFile::SetStrings(const QStringList& linhas)
{
    Clear();
    Secao* atual = nullptr;
    for (QString linha : linhas) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        const QString aparada = linha.trimmed();
        if (aparada.isEmpty() || aparada.startsWith(QLatin1Char(';')))
            continue;
        if (aparada.startsWith(QLatin1Char('[')) && aparada.endsWith(QLatin1Char(']'))) {
            const QString nome = aparada.mid(1, aparada.size() - 2).trimmed();
            // A repeated heading, even in another case, resumes the existing section. The pointer
            // is fetched anew at each heading, so growth of m_secoes never leaves a stale one in
            // use.
            atual = AcharSecao(nome);
            if (!atual)
                atual = &NovaSecao(nome);
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // Keys before the first heading belong to no section and are dropped.
        if (!atual || igual < 0)
            continue;
        const QString chave = linha.left(igual).trimmed();
        if (chave.isEmpty() || AcharEntrada(*atual, chave))
            continue;
        // The value is cut from the untrimmed line at the first "=", so its blanks and later "="
        // signs survive: "a = b=c" gives key "a" and value " b=c".
        atual->entradas.push_back({chave, linha.mid(igual + 1)});
    }
}

void TMemIniFile::SetTexto(const QString& texto)
{
    // Any line break ends a line: CR LF, LF or a lone CR.
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    SetStrings(t.split(QLatin1Char('\n')));
}

QString TMemIniFile::Texto(bool linhaEntreSecoes) const
{
    // Sized first: the text of a large document is megabytes, grown piece by piece it is copied over and over.
    qsizetype tamanho = 0;
    for (const Secao& s : m_secoes) {
        // Four covers the brackets and CRLF; the three below covers "=" and CRLF. Section "A" with
        // k=1 and a blank line needs 1+4+2 plus 1+1+3, that is 12 characters.
        tamanho += s.nome.size() + 4 + (linhaEntreSecoes ? 2 : 0);
        for (const Entrada& e : s.entradas)
            tamanho += e.chave.size() + e.valor.size() + 3;
    }
    QString texto;
    texto.reserve(tamanho);
    const QLatin1String crlf("\r\n");
    for (const Secao& s : m_secoes) {
        texto.append(QLatin1Char('[')).append(s.nome).append(QLatin1Char(']')).append(crlf);
        for (const Entrada& e : s.entradas)
            texto.append(e.chave).append(QLatin1Char('=')).append(e.valor).append(crlf);
        if (linhaEntreSecoes)
            texto.append(crlf);
    }
    return texto;
}

bool TMemIniFile::CarregarArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    // A failed open returns before SetTexto, so the content already loaded stays.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QString texto;
    if (const auto marca = QStringConverter::encodingForData(bytes)) {
        texto = QStringDecoder(*marca).decode(bytes);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        texto = utf8.decode(bytes);
        // The decoder knows of invalid bytes only after decoding, so the test must follow it.
        if (utf8.hasError())
            texto = plat::AnsiParaTexto(bytes);
    }
    // A mark left in front would keep the first heading from starting with "[", and its keys would
    // be lost.
    if (!texto.isEmpty() && texto.front() == QChar(0xFEFF))
        texto.remove(0, 1);
    SetTexto(texto);
    return true;
}

void TMemIniFile::SetTextoAnsi(const QByteArray& bytes) { SetTexto(plat::AnsiParaTexto(bytes)); }

QByteArray TMemIniFile::TextoAnsi(bool linhaEntreSecoes) const { return plat::TextoParaAnsi(Texto(linhaEntreSecoes)); }

bool TMemIniFile::SectionExists(const QString& secao) const { return AcharSecao(secao) != nullptr; }

bool TMemIniFile::SectionHasKeys(const QString& secao) const
{
    const Secao* s = AcharSecao(secao);
    return s && !s->entradas.empty();
}

bool TMemIniFile::ValueExists(const QString& secao, const QString& chave) const
{
    const Secao* s = AcharSecao(secao);
    return s && AcharEntrada(*s, chave);
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList nomes;
    for (const Secao& s : m_secoes)
        nomes << s.nome;
    return nomes;
}

QStringList TMemIniFile::ReadSection(const QString& secao) const
{
    QStringList chaves;
    if (const Secao* s = AcharSecao(secao))
        for (const Entrada& e : s->entradas)
            chaves << e.chave;
    return chaves;
}

QString TMemIniFile::ReadString(const QString& secao, const QString& chave, const QString& padrao) const
{
    const Secao* s = AcharSecao(secao);
    const Entrada* e = s ? AcharEntrada(*s, chave) : nullptr;
    return e ? e->valor : padrao;
}

bool TMemIniFile::ReadValue(const QString& secao, const QString& chave, QString& valor) const
{
    const Secao* s = AcharSecao(secao);
    const Entrada* e = s ? AcharEntrada(*s, chave) : nullptr;
    if (!e)
        return false;
    valor = e->valor;
    return true;
}

int TMemIniFile::ReadInteger(const QString& secao, const QString& chave, int padrao) const
{
    bool ok = false;
    // An absent key reads as empty text, which fails to convert just as letters or an out-of-range
    // number do, so all of them give the default.
    const int valor = ReadString(secao, chave, QString()).trimmed().toInt(&ok);
    return ok ? valor : padrao;
}

bool TMemIniFile::ReadBool(const QString& secao, const QString& chave, bool padrao) const
{
    return ReadInteger(secao, chave, padrao ? 1 : 0) != 0;
}

void TMemIniFile::WriteString(const QString& secao, const QString& chave, const QString& valor)
{
    Secao* s = AcharSecao(secao);
    if (!s)
        s = &NovaSecao(secao);
    // A line break in a value would start a new line of the file, that is a new key or section.
    QString limpo = valor;
    // Each character is replaced by itself, so a CR LF pair becomes two spaces.
    limpo.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Entrada& e : s->entradas)
        if (Iguais(e.chave, chave)) {
            // An existing entry keeps its position and the written case of its key; only the value
            // changes.
            e.valor = limpo;
            return;
        }
    s->entradas.push_back({chave, limpo});
}

void TMemIniFile::WriteInteger(const QString& secao, const QString& chave, int valor)
{
    WriteString(secao, chave, QString::number(valor));
}

void TMemIniFile::WriteBool(const QString& secao, const QString& chave, bool valor)
{
    WriteString(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMemIniFile::DeleteKey(const QString& secao, const QString& chave)
{
    // The section stays even when its last key goes: SectionExists remains true while
    // SectionHasKeys turns false.
    if (Secao* s = AcharSecao(secao))
        std::erase_if(s->entradas, [&](const Entrada& e) { return Iguais(e.chave, chave); });
}

void TMemIniFile::EraseSection(const QString& secao)
{
    std::erase_if(m_secoes, [&](const Secao& s) { return Iguais(s.nome, secao); });
    // Erasing shifts later sections down: with the first of three gone, position 2 becomes 1, and
    // old index entries would point to the wrong section or past the end.
    Reindexar();
}
