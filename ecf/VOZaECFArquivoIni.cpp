/*
 * Keeps a driver's state as INI sections in memory and moves it to and from disk as one block of
 * bytes. Carregar fills the memory, the Read and Write methods work only on that copy, and Gravar
 * sends it all out, so changes not yet saved are lost on a new Carregar. Decimals and dates pass
 * through as text, converted here. The writer set by DefinirGravador is shared by all stores.
 */
#include "VOZaECFArquivoIni.h"

#include "VOZaECFTipos.h"

#include <Arquivos.h>

#include <QFileInfo>

#include <cerrno>

namespace {

// Not owned: whoever installs a writer must keep it alive until another one, or nullptr, takes its
// place.
IVOZaECFGravadorArquivo* gravadorInstalado = nullptr;

// The largest state file read: a receipt of a thousand items is far below it.
constexpr qint64 tamanhoMaximo = 64LL * 1024 * 1024;

// Used for both reading and writing, so the two agree. In Qt the capital MM is the month; mm would
// be minutes.
const QString formatoData = QStringLiteral("dd/MM/yyyy");

}  // namespace

TVOZaECFArquivoIni::TVOZaECFArquivoIni(const QString& Arquivo) : fsArquivo(Arquivo) {}

IVOZaECFGravadorArquivo* TVOZaECFArquivoIni::DefinirGravador(IVOZaECFGravadorArquivo* Gravador)
{
    IVOZaECFGravadorArquivo* anterior = gravadorInstalado;
    gravadorInstalado = Gravador;
    return anterior;
}

void TVOZaECFArquivoIni::Carregar()
{
    QByteArray dados;
    const int erro = plat::LerSemSeguirLink(fsArquivo, tamanhoMaximo, dados);
    if (erro == ENOENT) {
        fsIni.Clear();
        fsExiste = false;
        return;
    }
    // Raised before the memory is touched, so the keys and fsExiste stay as they were.
    if (erro != 0)
        throw EVOZaECFErro(QStringLiteral("Erro ao ler o arquivo: %1 (%2)").arg(fsArquivo, plat::TextoErrno(erro)));
    fsIni.SetTextoAnsi(dados);
    fsExiste = true;
}

void TVOZaECFArquivoIni::Gravar()
{
    const QByteArray dados = fsIni.TextoAnsi();
    const int erro = gravadorInstalado ? gravadorInstalado->gravar(fsArquivo, dados)
                                       : plat::GravarAtomicamente(fsArquivo, dados, true);
    if (erro == 0) {
        fsExiste = true;
        return;
    }
    // The memory goes back to what the file holds, so the next save does not carry keys of an
    // operation that did not happen; when even that read fails, the memory is kept as it is.
    try {
        // If there is no file yet, this empties the store. The error raised below is still the one
        // from the write, since erro was taken before this call.
        Carregar();
    } catch (const EVOZaECFErro&) {
    }
    throw EVOZaECFErro(QStringLiteral("Erro ao gravar o arquivo: %1 (%2)").arg(fsArquivo, plat::TextoErrno(erro)));
}

QString TVOZaECFArquivoIni::ReadString(const QString& Secao, const QString& Chave, const QString& Padrao) const
{
    return fsIni.ReadString(Secao, Chave, Padrao);
}

int TVOZaECFArquivoIni::ReadInteger(const QString& Secao, const QString& Chave, int Padrao) const
{
    return fsIni.ReadInteger(Secao, Chave, Padrao);
}

bool TVOZaECFArquivoIni::ReadBool(const QString& Secao, const QString& Chave, bool Padrao) const
{
    return fsIni.ReadBool(Secao, Chave, Padrao);
}

std::optional<plat::Decimal> TVOZaECFArquivoIni::LerDecimal(const QString& Texto)
{
    QString t = Texto.trimmed();
    // "1.234,5" is refused instead of guessing which mark is the decimal one. A lone point is
    // always decimal: "1.234" is a little over one, not a thousand.
    if (t.contains(QLatin1Char(',')) && t.contains(QLatin1Char('.')))
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTexto(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

plat::Decimal TVOZaECFArquivoIni::ReadDecimal(const QString& Secao, const QString& Chave,
                                              const plat::Decimal& Padrao) const
{
    QString texto;
    if (!fsIni.ReadValue(Secao, Chave, texto))
        return Padrao;
    // A stored "0" is a valid number and is returned as zero; only unreadable text falls back to
    // Padrao.
    return LerDecimal(texto).value_or(Padrao);
}

QDate TVOZaECFArquivoIni::ReadDate(const QString& Secao, const QString& Chave, const QDate& Padrao) const
{
    QString texto;
    if (!fsIni.ReadValue(Secao, Chave, texto))
        return Padrao;
    const QDate d = QDate::fromString(texto.trimmed(), formatoData);
    // An impossible day such as "31/02/2026" also gives Padrao.
    return d.isValid() ? d : Padrao;
}

void TVOZaECFArquivoIni::WriteString(const QString& Secao, const QString& Chave, const QString& Valor)
{
    fsIni.WriteString(Secao, Chave, Valor);
}

void TVOZaECFArquivoIni::WriteInteger(const QString& Secao, const QString& Chave, int Valor)
{
    fsIni.WriteInteger(Secao, Chave, Valor);
}

void TVOZaECFArquivoIni::WriteBool(const QString& Secao, const QString& Chave, bool Valor)
{
    fsIni.WriteBool(Secao, Chave, Valor);
}

QString TVOZaECFArquivoIni::TextoDecimal(const plat::Decimal& Valor)
{
    return Valor.paraTextoCurto().replace(QLatin1Char('.'), QLatin1Char(','));
}

void TVOZaECFArquivoIni::WriteDecimal(const QString& Secao, const QString& Chave, const plat::Decimal& Valor)
{
    fsIni.WriteString(Secao, Chave, TextoDecimal(Valor));
}

void TVOZaECFArquivoIni::WriteDate(const QString& Secao, const QString& Chave, const QDate& Valor)
{
    // An invalid QDate becomes empty text, which ReadDate later answers with its default.
    fsIni.WriteString(Secao, Chave, Valor.toString(formatoData));
}
