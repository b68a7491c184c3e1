/*
 * Keeps settings as rows of an XML table, one row per key with a column for each kind of value.
 * Reads go through ler and writes through gravar; both load the file on each call, so nothing is
 * cached between calls, and a write saves the whole table. The free functions upper-case the key
 * first, while TArquivoConfig passes it as given. The two groups also differ in which values
 * delete a row instead of being stored.
 */
#include "ConfigArquivo.h"

#include <Abortar.h>

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <cmath>

using plat::TDataSetXML;

namespace {

constexpr QLatin1String cNome("NOME");
constexpr QLatin1String cNumero("NUMERO");
constexpr QLatin1String cTexto("TEXTO");
constexpr QLatin1String cLogico("LOGICO");
constexpr QLatin1String cData("DATA");
// Both the width of the NOME column and the limit of verificarChave: a key of 50 characters
// passes, one of 51 throws.
constexpr int cLarguraNome = 50;

// A longer key would be cut by the NOME column when stored and then never be found again: every
// write would append another row and every read give the default.
void verificarChave(const QString& chave)
{
    if (chave.size() > cLarguraNome) {
        throw plat::Erro(QStringLiteral("O nome de configuração \"%1\" tem mais de %2 caracteres.")
                             .arg(chave)
                             .arg(cLarguraNome));
    }
}

// Throws instead of returning a negative index, so callers can use the result without a test.
int exigirColuna(const TDataSetXML& t, const QString& coluna, const QString& arquivo)
{
    const int i = t.indiceCampo(coluna);
    if (i < 0)
        throw plat::Erro(QStringLiteral("O arquivo \"%1\" não tem a coluna %2.").arg(arquivo, coluna));
    return i;
}

struct Leitura {
    bool achou = false;
    QVariant valor;  // invalid when the column is null
};

// Without a file or a row for the key, achou stays false and the caller gives its default. A row
// whose column is null counts as found, so the caller gives an empty text, 0 or false instead of
// the default.
Leitura ler(const QString& arquivo, const QString& chave, const QString& coluna)
{
    verificarChave(chave);
    TDataSetXML t;
    if (!t.carregar(arquivo))
        return {};
    // The index is not needed; the call makes a table without NOME fail with a clear message
    // before the search.
    exigirColuna(t, cNome, arquivo);
    const int col = exigirColuna(t, coluna, arquivo);
    const int linha = t.localizar(cNome, chave);
    if (linha < 0)
        return {};
    return {true, t.valor(linha, col)};
}

enum class Acao { Gravar, Excluir };

// Opens (or creates) the file, sets or deletes the key's row and saves the whole file.
void gravar(const QString& arquivo, const QString& chave, const QString& coluna, Acao acao,
            const QVariant& valor, bool substituirIlegivel = false)
{
    verificarChave(chave);
    TDataSetXML t;
    bool alterado = false;
    bool existia = false;
    try {
        existia = t.carregar(arquivo);
    } catch (const plat::Erro&) {
        // gravaString alone asks for the replacement, which drops every key of the unreadable
        // file; for the other writers the error goes up and the file stays as it was.
        if (!substituirIlegivel)
            throw;
        alterado = true;  // the unreadable file gives way to a new table
    }
    if (!existia)
        t.definirCampos(CamposConfig());
    const int colNome = exigirColuna(t, cNome, arquivo);
    const int col = exigirColuna(t, coluna, arquivo);
    int linha = t.localizar(cNome, chave);
    if (acao == Acao::Excluir) {
        if (linha >= 0) {
            // The whole row goes, including what its other columns hold for this key.
            t.excluirLinha(linha);
            alterado = true;
        }
        // Deleting an absent key ends here, so it creates neither folder nor file. After an
        // unreadable file alterado is already true and the new table is saved.
        if (!alterado)
            return;
    } else {
        if (linha < 0) {
            linha = t.adicionarLinha();
            t.definirValor(linha, colNome, chave);
        }
        t.definirValor(linha, col, valor);
    }
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (!QDir().mkpath(pasta))
        throw plat::Erro(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
    t.salvar(arquivo);
}

QString comoTexto(const QVariant& v)
{
    return v.isValid() ? v.toString() : QString();
}

// A float field read as an integer rounds to the nearest value, halves to even.
int comoInteiro(const QVariant& v)
{
    if (!v.isValid())
        return 0;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double d = std::nearbyint(v.toDouble());
    // The limits are compared as doubles because converting an out-of-range double to int is
    // undefined; 3000000000 gives INT_MAX.
    if (d >= double(INT_MAX))
        return INT_MAX;
    if (d <= double(INT_MIN))
        return INT_MIN;
    return int(d);
}

double comoReal(const QVariant& v)
{
    return v.isValid() ? v.toDouble() : 0.0;
}

bool comoLogico(const QVariant& v)
{
    return v.isValid() && v.toBool();
}

}  // namespace

QList<TDataSetXML::TCampo> CamposConfig()
{
    using T = TDataSetXML::TipoCampo;
    return {
        {cNome, T::Texto, cLarguraNome}, {cNumero, T::Real, 0}, {cTexto, T::Texto, 500},
        {cLogico, T::Logico, 0},         {cData, T::DataHora, 0},
    };
}

QString LerConfigTexto(const QString& chave, const QString& arquivo, const QString& padrao)
{
    const Leitura l = ler(arquivo, chave.toUpper(), cTexto);
    return l.achou ? comoTexto(l.valor) : padrao;
}

int LerConfigInteiro(const QString& chave, const QString& arquivo, int padrao)
{
    const Leitura l = ler(arquivo, chave.toUpper(), cNumero);
    return l.achou ? comoInteiro(l.valor) : padrao;
}

double LerConfigReal(const QString& chave, const QString& arquivo, double padrao)
{
    const Leitura l = ler(arquivo, chave.toUpper(), cNumero);
    return l.achou ? comoReal(l.valor) : padrao;
}

bool LerConfigLogico(const QString& chave, const QString& arquivo, bool padrao)
{
    const Leitura l = ler(arquivo, chave.toUpper(), cLogico);
    return l.achou ? comoLogico(l.valor) : padrao;
}

void GravarConfigTexto(const QString& chave, const QString& valor, const QString& arquivo)
{
    // Text of spaces alone deletes the row like an empty one; other text is stored untrimmed,
    // outer spaces included.
    gravar(arquivo, chave.toUpper(), cTexto, valor.trimmed().isEmpty() ? Acao::Excluir : Acao::Gravar, valor);
}

void GravarConfigInteiro(const QString& chave, int valor, const QString& arquivo)
{
    // Zero is stored here, unlike in gravaInteger. NUMERO is a real column, and a double holds
    // every 32-bit integer exactly.
    gravar(arquivo, chave.toUpper(), cNumero, Acao::Gravar, double(valor));
}

void GravarConfigLogico(const QString& chave, bool valor, const QString& arquivo)
{
    gravar(arquivo, chave.toUpper(), cLogico, Acao::Gravar, valor);
}

QString TArquivoConfig::lerString(const QString& nome, const QString& padrao) const
{
    const Leitura l = ler(m_caminho, nome, cTexto);
    return l.achou ? comoTexto(l.valor) : padrao;
}

bool TArquivoConfig::lerBoolean(const QString& nome, bool padrao) const
{
    const Leitura l = ler(m_caminho, nome, cLogico);
    return l.achou ? comoLogico(l.valor) : padrao;
}

int TArquivoConfig::lerInteger(const QString& nome, int padrao) const
{
    const Leitura l = ler(m_caminho, nome, cNumero);
    return l.achou ? comoInteiro(l.valor) : padrao;
}

double TArquivoConfig::lerFloat(const QString& nome, double padrao) const
{
    const Leitura l = ler(m_caminho, nome, cNumero);
    return l.achou ? comoReal(l.valor) : padrao;
}

QDateTime TArquivoConfig::lerDateTime(const QString& nome, bool padraoAgora) const
{
    const Leitura l = ler(m_caminho, nome, cData);
    // padraoAgora matters only when the key has no row; a row with a null date gives an invalid
    // QDateTime, not the current time.
    if (!l.achou)
        return padraoAgora ? QDateTime::currentDateTime() : QDateTime();
    return l.valor.isValid() ? l.valor.toDateTime() : QDateTime();
}

void TArquivoConfig::gravaString(const QString& nome, const QString& valor) const
{
    // Only a truly empty text deletes the row; spaces alone are stored, unlike in
    // GravarConfigTexto.
    gravar(m_caminho, nome, cTexto, valor.isEmpty() ? Acao::Excluir : Acao::Gravar, valor, true);
}

void TArquivoConfig::gravaInteger(const QString& nome, int valor) const
{
    // Zero is kept as the absence of a row, so a later lerInteger gives the default of its caller:
    // 0 with a default of 0, 5 with a default of 5. gravaFloat does the same.
    gravar(m_caminho, nome, cNumero, valor == 0 ? Acao::Excluir : Acao::Gravar, double(valor));
}

void TArquivoConfig::gravaFloat(const QString& nome, double valor) const
{
    gravar(m_caminho, nome, cNumero, valor == 0.0 ? Acao::Excluir : Acao::Gravar, valor);
}

void TArquivoConfig::gravaBoolean(const QString& nome, bool valor) const
{
    // False is stored as a row, so it stays distinct from a key never written and overrides a
    // default of true.
    gravar(m_caminho, nome, cLogico, Acao::Gravar, valor);
}

void TArquivoConfig::gravaDateTime(const QString& nome, const QDateTime& valor) const
{
    gravar(m_caminho, nome, cData, Acao::Gravar, valor);
}

bool TArquivoConfig::CriarPrincipal(const QString& caminho, const QString& versao)
{
    const QFileInfo info(caminho);
    if (!QDir().mkpath(info.absolutePath()))
        throw plat::Erro(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(info.absolutePath()));
    // An existing file is left untouched, its VERSAO included; true tells the caller that the file
    // was created now.
    if (info.exists())
        return false;
    TDataSetXML t(CamposConfig());
    const int linha = t.adicionarLinha();
    t.definirValor(linha, cNome, QStringLiteral("VERSAO"));
    t.definirValor(linha, cTexto, versao);
    t.salvar(caminho);
    return true;
}
