#include "vovIni.h"

#include <QFile>
#include <QStringDecoder>

namespace {

bool Iguais(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

TMemIniFile::Secao* TMemIniFile::AcharSecao(const QString& secao)
{
    for (Secao& s : m_secoes)
        if (Iguais(s.nome, secao))
            return &s;
    return nullptr;
}

const TMemIniFile::Secao* TMemIniFile::AcharSecao(const QString& secao) const
{
    for (const Secao& s : m_secoes)
        if (Iguais(s.nome, secao))
            return &s;
    return nullptr;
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
    m_secoes.clear();
    Secao* atual = nullptr;
    for (QString linha : linhas) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        const QString aparada = linha.trimmed();
        if (aparada.isEmpty() || aparada.startsWith(QLatin1Char(';')))
            continue;
        if (aparada.startsWith(QLatin1Char('[')) && aparada.endsWith(QLatin1Char(']'))) {
            const QString nome = aparada.mid(1, aparada.size() - 2).trimmed();
            atual = AcharSecao(nome);
            if (!atual) {
                m_secoes.push_back({nome, {}});
                atual = &m_secoes.back();
            }
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (!atual || igual < 0)
            continue;
        const QString chave = linha.left(igual).trimmed();
        if (chave.isEmpty() || AcharEntrada(*atual, chave))
            continue;
        atual->entradas.push_back({chave, linha.mid(igual + 1)});
    }
}

void TMemIniFile::SetTexto(const QString& texto)
{
    SetStrings(texto.split(QLatin1Char('\n')));
}

QString TMemIniFile::Texto() const
{
    QString texto;
    for (const Secao& s : m_secoes) {
        texto += QLatin1Char('[') + s.nome + QStringLiteral("]\r\n");
        for (const Entrada& e : s.entradas)
            texto += e.chave + QLatin1Char('=') + e.valor + QStringLiteral("\r\n");
        texto += QStringLiteral("\r\n");
    }
    return texto;
}

bool TMemIniFile::CarregarArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    SetTexto(texto);
    return true;
}

bool TMemIniFile::SectionExists(const QString& secao) const { return AcharSecao(secao) != nullptr; }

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

int TMemIniFile::ReadInteger(const QString& secao, const QString& chave, int padrao) const
{
    bool ok = false;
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
    if (!s) {
        m_secoes.push_back({secao, {}});
        s = &m_secoes.back();
    }
    // A line break in a value would start a new line of the file, that is a new key or section.
    QString limpo = valor;
    limpo.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Entrada& e : s->entradas)
        if (Iguais(e.chave, chave)) {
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
    if (Secao* s = AcharSecao(secao))
        std::erase_if(s->entradas, [&](const Entrada& e) { return Iguais(e.chave, chave); });
}

void TMemIniFile::EraseSection(const QString& secao)
{
    std::erase_if(m_secoes, [&](const Secao& s) { return Iguais(s.nome, secao); });
}
