#include "ConfigArquivo.h"

#include <Abortar.h>
#include <Arquivos.h>
#include <Segredos.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>

using plat::TDataSetXML;

namespace {

constexpr QLatin1String cNome("NOME");
constexpr QLatin1String cNumero("NUMERO");
constexpr QLatin1String cTexto("TEXTO");
constexpr QLatin1String cLogico("LOGICO");
constexpr QLatin1String cData("DATA");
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

int exigirColuna(const TDataSetXML& t, const QString& coluna, const QString& arquivo)
{
    const int i = t.indiceCampo(coluna);
    if (i < 0)
        throw plat::Erro(QStringLiteral("O arquivo \"%1\" não tem a coluna %2.").arg(arquivo, coluna));
    return i;
}

// One parsed copy of a settings file. The writers of these files replace them whole (a new file
// renamed over the old one), which gives a new inode even when the size and the clock's second stay
// the same; a version too young to vouch for itself (EstadoArquivo::confiavel) is checked against the
// file's bytes on every read.
struct Copia {
    QByteArray nomeLocal;     // the path as the system takes it
    plat::EstadoArquivo assinatura;
    bool confiavel = false;   // the state alone vouches for the bytes
    QByteArray bytes;         // the file as read or written, to tell a rewrite from no change
    TDataSetXML tabela;
    QHash<QString, int> linhas;  // first row of each NOME: lookups take the first match
    bool indexada = false;       // false when NOME is no text column (the table is searched then)

    void indexar()
    {
        linhas.clear();
        const int col = tabela.indiceCampo(cNome);
        indexada = col >= 0 && tabela.campos().at(col).tipo == TDataSetXML::TipoCampo::Texto;
        if (!indexada)
            return;
        linhas.reserve(tabela.quantidade());
        for (int i = 0; i < tabela.quantidade(); ++i) {
            const QVariant v = tabela.valor(i, col);
            if (v.isValid() && !linhas.contains(v.toString()))
                linhas.insert(v.toString(), i);
        }
    }

    int localizar(const QString& chave) const
    {
        return indexada ? linhas.value(chave, -1) : tabela.localizar(cNome, chave);
    }
};

// One copy per file path, shared by every reader and writer of the process. The accessors run on
// the main thread; the lock only keeps a stray caller on another thread from corrupting the map.
std::mutex g_trava;
QHash<QString, Copia> g_copias;
std::atomic<quint64> g_analises{0};

// The copy of the file as it is now on disk, parsed again only when the file changed; nullptr when
// the file does not exist. Throws plat::Erro when it cannot be read or parsed (and forgets it).
// Call with g_trava held.
const Copia* copiaAtual(const QString& arquivo)
{
    auto it = g_copias.find(arquivo);
    const QByteArray nomeLocal = it != g_copias.end() ? it->nomeLocal : QFile::encodeName(arquivo);
    const plat::EstadoArquivo atual = plat::EstadoDe(nomeLocal);
    if (!atual.existe) {
        // As QFileInfo::exists: a path that cannot be examined is no file.
        if (it != g_copias.end())
            g_copias.erase(it);
        return nullptr;
    }
    if (it != g_copias.end() && it->confiavel && it->assinatura == atual)
        return &*it;

    const qint64 lidoEm = plat::AgoraNs();
    QFile f(arquivo);
    const auto falhaLeitura = [&]() {
        g_copias.remove(arquivo);
        return plat::Erro(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    };
    if (!f.open(QIODevice::ReadOnly))
        throw falhaLeitura();
    // Taken on the open file before reading it: a change made while reading moves it on disk, and
    // the next read sees that.
    const plat::EstadoArquivo examinado = plat::EstadoDoDescritor(f.handle());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw falhaLeitura();

    if (it == g_copias.end() || it->bytes != bytes) {
        Copia nova;
        nova.nomeLocal = nomeLocal;
        nova.bytes = bytes;
        try {
            ++g_analises;
            nova.tabela.carregarDados(bytes, arquivo);
        } catch (...) {
            g_copias.remove(arquivo);
            throw;
        }
        nova.indexar();
        it = g_copias.insert(arquivo, std::move(nova));
    }
    it->assinatura = examinado;
    it->confiavel = examinado.confiavel(lidoEm);
    return &*it;
}

// After the program's own save: the table written becomes the copy, to be checked against the file
// on the next read (its times are of now, so the signature alone does not vouch for it yet).
void lembrarGravacao(const QString& arquivo, const TDataSetXML& tabela)
{
    Copia nova;
    nova.nomeLocal = QFile::encodeName(arquivo);
    nova.bytes = tabela.dadosXML();
    nova.tabela = tabela;
    nova.indexar();
    g_copias[arquivo] = std::move(nova);
}

struct Leitura {
    bool achou = false;
    QVariant valor;  // invalid when the column is null
};

Leitura ler(const QString& arquivo, const QString& chave, const QString& coluna)
{
    verificarChave(chave);
    const std::lock_guard trava(g_trava);
    const Copia* c = copiaAtual(arquivo);
    if (!c)
        return {};
    exigirColuna(c->tabela, cNome, arquivo);
    const int col = exigirColuna(c->tabela, coluna, arquivo);
    const int linha = c->localizar(chave);
    if (linha < 0)
        return {};
    return {true, c->tabela.valor(linha, col)};
}

enum class Acao { Gravar, Excluir };

// Takes the file's current table (or a new one), sets or deletes the key's row and saves the whole
// file.
void gravar(const QString& arquivo, const QString& chave, const QString& coluna, Acao acao,
            const QVariant& valor, bool substituirIlegivel = false)
{
    verificarChave(chave);
    const std::lock_guard trava(g_trava);
    TDataSetXML t;
    bool alterado = false;
    bool existia = false;
    try {
        if (const Copia* c = copiaAtual(arquivo)) {
            t = c->tabela;
            existia = true;
        }
    } catch (const plat::Erro&) {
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
            t.excluirLinha(linha);
            alterado = true;
        }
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
    lembrarGravacao(arquivo, t);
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
    const double d = std::nearbyint(v.toDouble());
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

// A protected value longer than the text column (the PAF's signing key, the SAT's software-house
// signature once protected) goes on in continuation rows chave + "#2", "#3"…: cut at the column's
// width it would no longer open.
constexpr int kMaxPedacosSegredo = 16;

QString chavePedaco(const QString& chave, int n)
{
    return chave + QLatin1Char('#') + QString::number(n);
}

}  // namespace

quint64 ContagemAnalisesConfig()
{
    return g_analises.load();
}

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

plat::Decimal LerConfigDinheiro(const QString& chave, const QString& arquivo)
{
    return plat::Decimal::deVariant(QVariant(LerConfigReal(chave, arquivo, 0))).arredondado(2);
}

bool LerConfigLogico(const QString& chave, const QString& arquivo, bool padrao)
{
    const Leitura l = ler(arquivo, chave.toUpper(), cLogico);
    return l.achou ? comoLogico(l.valor) : padrao;
}

void GravarConfigTexto(const QString& chave, const QString& valor, const QString& arquivo)
{
    gravar(arquivo, chave.toUpper(), cTexto, valor.trimmed().isEmpty() ? Acao::Excluir : Acao::Gravar, valor);
}

QString LerConfigSegredo(const QString& chave, const QString& arquivo)
{
    TConfigMemoria m(arquivo);
    m.carregar();
    return m.segredo(chave.toUpper());
}

void GravarConfigSegredo(const QString& chave, const QString& valor, const QString& arquivo)
{
    const QString k = chave.toUpper();
    TConfigMemoria m(arquivo);
    m.carregar();
    // Clearing a secret the file does not hold writes nothing (nor creates the file).
    if (valor.trimmed().isEmpty() && !m.contem(k))
        return;
    m.gravarSegredo(k, valor);
    m.salvar();
}

void GravarConfigInteiro(const QString& chave, int valor, const QString& arquivo)
{
    gravar(arquivo, chave.toUpper(), cNumero, Acao::Gravar, double(valor));
}

void GravarConfigLogico(const QString& chave, bool valor, const QString& arquivo)
{
    gravar(arquivo, chave.toUpper(), cLogico, Acao::Gravar, valor);
}

void TConfigMemoria::carregar()
{
    m_carregado = false;
    m_tabela = TDataSetXML();
    m_linhas.clear();
    bool indexada = false;
    {
        const std::lock_guard trava(g_trava);
        if (const Copia* c = copiaAtual(m_arquivo)) {
            m_tabela = c->tabela;
            // The copy's index of a text NOME column is the one indexar would build.
            if (c->indexada) {
                m_linhas = c->linhas;
                indexada = true;
            }
        } else {
            m_tabela.definirCampos(CamposConfig());
        }
    }
    for (const QString& coluna : {QString(cNome), QString(cNumero), QString(cTexto), QString(cLogico)})
        exigirColuna(m_tabela, coluna, m_arquivo);
    if (!indexada)
        indexar();
    m_carregado = true;
}

void TConfigMemoria::indexar()
{
    m_linhas.clear();
    const int col = m_tabela.indiceCampo(cNome);
    for (int i = 0; i < m_tabela.quantidade(); ++i) {
        const QVariant v = m_tabela.valor(i, col);
        if (v.isValid() && !m_linhas.contains(v.toString()))
            m_linhas.insert(v.toString(), i);
    }
}

QVariant TConfigMemoria::ler(const QString& chave, const QString& coluna, bool* achou) const
{
    verificarChave(chave);
    const int linha = m_linhas.value(chave, -1);
    *achou = linha >= 0;
    if (linha < 0)
        return {};
    return m_tabela.valor(linha, m_tabela.indiceCampo(coluna));
}

bool TConfigMemoria::contem(const QString& chave) const
{
    return m_linhas.contains(chave);
}

QString TConfigMemoria::texto(const QString& chave, const QString& padrao) const
{
    bool achou = false;
    const QVariant v = ler(chave, cTexto, &achou);
    return achou ? comoTexto(v) : padrao;
}

int TConfigMemoria::inteiro(const QString& chave, int padrao) const
{
    bool achou = false;
    const QVariant v = ler(chave, cNumero, &achou);
    return achou ? comoInteiro(v) : padrao;
}

double TConfigMemoria::real(const QString& chave, double padrao) const
{
    bool achou = false;
    const QVariant v = ler(chave, cNumero, &achou);
    return achou ? comoReal(v) : padrao;
}

bool TConfigMemoria::logico(const QString& chave, bool padrao) const
{
    bool achou = false;
    const QVariant v = ler(chave, cLogico, &achou);
    return achou ? comoLogico(v) : padrao;
}

QString TConfigMemoria::segredo(const QString& chave) const
{
    QString guardado = texto(chave);
    if (plat::EhSegredoProtegido(guardado))
        for (int n = 2; n <= kMaxPedacosSegredo && contem(chavePedaco(chave, n)); ++n)
            guardado += texto(chavePedaco(chave, n));
    try {
        return plat::DesprotegerSegredo(guardado);
    } catch (const plat::Erro&) {
        return QString();
    }
}

void TConfigMemoria::exigirCarregado() const
{
    if (!m_carregado)
        throw plat::Erro(QStringLiteral("O arquivo \"%1\" não foi lido; nada foi gravado.").arg(m_arquivo));
}

void TConfigMemoria::definir(const QString& chave, const QString& coluna, const QVariant& valor)
{
    exigirCarregado();
    verificarChave(chave);
    int linha = m_linhas.value(chave, -1);
    if (linha < 0) {
        linha = m_tabela.adicionarLinha();
        m_tabela.definirValor(linha, cNome, chave);
        m_linhas.insert(chave, linha);
    }
    m_tabela.definirValor(linha, coluna, valor);
}

void TConfigMemoria::excluir(const QString& chave)
{
    exigirCarregado();
    verificarChave(chave);
    const int linha = m_linhas.value(chave, -1);
    if (linha < 0)
        return;
    m_tabela.excluirLinha(linha);
    indexar();
}

void TConfigMemoria::gravarTexto(const QString& chave, const QString& valor)
{
    if (valor.trimmed().isEmpty())
        excluir(chave);
    else
        definir(chave, cTexto, valor);
}

void TConfigMemoria::gravarSegredo(const QString& chave, const QString& valor)
{
    exigirCarregado();
    const QString protegido = valor.trimmed().isEmpty() ? QString() : plat::ProtegerSegredo(valor);
    const int largura = m_tabela.campos().at(m_tabela.indiceCampo(cTexto)).largura;
    QStringList pedacos;
    for (qsizetype i = 0; i < protegido.size(); i += largura > 0 ? largura : protegido.size())
        pedacos << protegido.mid(i, largura > 0 ? largura : -1);
    if (pedacos.size() > kMaxPedacosSegredo)
        throw plat::Erro(QStringLiteral("O valor protegido de \"%1\" é longo demais para o arquivo de configurações.").arg(chave));
    gravarTexto(chave, pedacos.value(0));
    for (int n = 2; n <= kMaxPedacosSegredo; ++n) {
        if (n <= pedacos.size())
            gravarTexto(chavePedaco(chave, n), pedacos.at(n - 1));
        else if (contem(chavePedaco(chave, n)))
            excluir(chavePedaco(chave, n));
        else
            break;
    }
}

void TConfigMemoria::gravarInteiro(const QString& chave, int valor)
{
    definir(chave, cNumero, double(valor));
}

void TConfigMemoria::gravarReal(const QString& chave, double valor)
{
    definir(chave, cNumero, valor);
}

void TConfigMemoria::gravarLogico(const QString& chave, bool valor)
{
    definir(chave, cLogico, valor);
}

void TConfigMemoria::salvar() const
{
    exigirCarregado();
    const std::lock_guard trava(g_trava);
    const QString pasta = QFileInfo(m_arquivo).absolutePath();
    if (!QDir().mkpath(pasta))
        throw plat::Erro(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
    m_tabela.salvar(m_arquivo);
    lembrarGravacao(m_arquivo, m_tabela);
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
    if (!l.achou)
        return padraoAgora ? QDateTime::currentDateTime() : QDateTime();
    return l.valor.isValid() ? l.valor.toDateTime() : QDateTime();
}

void TArquivoConfig::gravaString(const QString& nome, const QString& valor) const
{
    gravar(m_caminho, nome, cTexto, valor.isEmpty() ? Acao::Excluir : Acao::Gravar, valor, true);
}

void TArquivoConfig::gravaInteger(const QString& nome, int valor) const
{
    gravar(m_caminho, nome, cNumero, valor == 0 ? Acao::Excluir : Acao::Gravar, double(valor));
}

void TArquivoConfig::gravaFloat(const QString& nome, double valor) const
{
    gravar(m_caminho, nome, cNumero, valor == 0.0 ? Acao::Excluir : Acao::Gravar, valor);
}

void TArquivoConfig::gravaBoolean(const QString& nome, bool valor) const
{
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
    if (info.exists())
        return false;
    TDataSetXML t(CamposConfig());
    const int linha = t.adicionarLinha();
    t.definirValor(linha, cNome, QStringLiteral("VERSAO"));
    t.definirValor(linha, cTexto, versao);
    t.salvar(caminho);
    return true;
}
