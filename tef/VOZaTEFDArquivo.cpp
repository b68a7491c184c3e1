/*
 * Turns text made of lines such as "009-000 = value" into a list kept sorted without regard to
 * case, and turns that list back into ANSI text with CR LF endings. Names in drive-letter form are
 * first mapped to a local folder, and error numbers from the reads and writes become exceptions
 * carrying the name the caller gave. LeArquivo fills the list, the GravaInformacao overloads
 * change it by key and GravarArquivo writes it out. The binary searches depend on the sorted
 * order. Lookups by key or index parse the line found into one line object that the list owns.
 */
#include "VOZaTEFDArquivo.h"

#include "VOZaTEFDErros.h"

#include <Arquivos.h>
#include <ConfigArquivo.h>
#include <PastaPrograma.h>
#include <TextoAnsi.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

namespace {

const QString kSeparador = QStringLiteral(" = ");

// The one ordering for the list: insertion and every binary search must use it, or the searches
// would miss lines that are there.
bool menor(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Text that is no number, or lies outside -32768 to 32767, gives 0; "40000" therefore reads as 0.
qint16 inteiro16(const QString& texto)
{
    bool ok = false;
    const short v = texto.toShort(&ok);
    return ok ? qint16(v) : qint16(0);
}

bool temCoringa(const QString& nome)
{
    return nome.contains(QLatin1Char('*')) || nome.contains(QLatin1Char('?'));
}

// Builds the exception without throwing it, so that reading and writing refuse a link with the
// same text.
EVOZaTEFDArquivoLink linkRecusado(const QString& ANome)
{
    return EVOZaTEFDArquivoLink(QStringLiteral("Link simbólico recusado no lugar do arquivo:\r\n") + ANome);
}

// The file at the local path; the errors name it by the manager's name.
QByteArray lerLocal(const QString& caminho, const QString& ANome, qint64 AMaximo, const QString& AExcessivo)
{
    QByteArray bytes;
    // An empty path stands for a wildcard that matched nothing, and takes the not-found route
    // without touching the disk.
    const int erro = caminho.isEmpty() ? ENOENT : plat::LerSemSeguirLink(caminho, AMaximo, bytes);
    if (erro == ELOOP)
        throw linkRecusado(ANome);
    if (erro == EFBIG)
        throw EVOZaTEFDArquivoExcessivo(AExcessivo + ANome);
    if (erro != 0)
        throw EVOZaTEFDArquivo(QStringLiteral("Arquivo: \r\n") + ANome + QStringLiteral("\r\nnão encontrado"));
    return bytes;
}

}  // namespace

// Only an ASCII letter and a colon, followed by a slash, a backslash or the end, count as a drive.
// "C:\TEF\REQ" becomes the folder set for C plus "TEF/REQ"; any other name, "C:x" included, only
// has its backslashes turned.
QString VOZaTEFDCaminhoLocal(const QString& ANome)
{
    QString nome = ANome;
    if (nome.size() >= 2 && nome.at(1) == QLatin1Char(':') && nome.at(0).isLetter() && nome.at(0).unicode() < 128
        && (nome.size() == 2 || nome.at(2) == QLatin1Char('\\') || nome.at(2) == QLatin1Char('/'))) {
        const QString letra = nome.left(1).toUpper();
        // Each letter has its own key, CAMINHOUNIDADEC for C, and falls back to "unidades/C/"
        // under the program folder.
        QString pasta = LerConfigTexto(QStringLiteral("CAMINHOUNIDADE") + letra,
                                       plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")),
                                       plat::PastaPrograma() + QStringLiteral("unidades/") + letra + QLatin1Char('/'))
                            .trimmed();
        pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!pasta.endsWith(QLatin1Char('/')))
            pasta += QLatin1Char('/');
        QString resto = nome.mid(2);
        resto.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The folder already ends in a slash, so the leading ones of the remainder go; "C:" alone
        // yields just the folder.
        while (resto.startsWith(QLatin1Char('/')))
            resto.remove(0, 1);
        return pasta + resto;
    }
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return nome;
}

void VOZaTEFDGravarArquivo(const QString& ANome, const QByteArray& ABytes, bool ASincronizar)
{
    const int erro = plat::GravarAtomicamente(VOZaTEFDCaminhoLocal(ANome), ABytes, ASincronizar);
    if (erro == ELOOP)
        throw linkRecusado(ANome);
    if (erro != 0)
        throw EVOZaTEFDArquivo(QStringLiteral("Erro ao gravar o arquivo:\r\n") + ANome + QStringLiteral("\r\n") +
                               plat::TextoErrno(erro));
}

QByteArray VOZaTEFDLerArquivo(const QString& ANome, qint64 AMaximo, const QString& AExcessivo)
{
    return lerLocal(VOZaTEFDCaminhoLocal(ANome), ANome, AMaximo, AExcessivo);
}

// ---- TVOZaTEFDLinha ---------------------------------------------------------------------------------

TVOZaTEFDLinha::TVOZaTEFDLinha() : m_informacao(std::make_unique<TVOZaInformacao>()) {}

TVOZaTEFDLinha::~TVOZaTEFDLinha() = default;

// Pads both parts to three digits: 9 and 0 give "009-000". An identifier of four digits or more is
// kept whole, while a longer sequence is cut to its first three. The padding is what makes text
// order follow numeric order within one identifier.
QString TVOZaTEFDLinha::FormatarChave(int AIdentificacao, int ASequencia)
{
    QString id = QString::number(AIdentificacao);
    if (id.size() < 4)
        id = id.rightJustified(3, QLatin1Char('0'));
    QString seq = QString::number(ASequencia).trimmed();
    seq = seq.size() > 3 ? seq.left(3) : seq.rightJustified(3, QLatin1Char('0'));
    return id + QLatin1Char('-') + seq;
}

QString TVOZaTEFDLinha::GetLinha() const
{
    // A line that was set as text comes back exactly as it was written; the fields compose one
    // only when there is no text. Identifier 0 counts as unset and gives an empty line.
    if (!m_linha.isEmpty())
        return m_linha;
    if (m_identificacao != 0)
        return FormatarChave(m_identificacao, m_sequencia) + kSeparador + m_informacao->AsString();
    return QString();
}

QString TVOZaTEFDLinha::Chave() const
{
    if (!m_linha.isEmpty()) {
        const int p = (m_linha + QLatin1Char(' ')).indexOf(kSeparador);
        return p < 0 ? QString() : m_linha.left(p);
    }
    if (m_identificacao != 0)
        return FormatarChave(m_identificacao, m_sequencia);
    return QString();
}

void TVOZaTEFDLinha::SetLinha(const QString& AValue)
{
    if (AValue == m_linha)
        return;
    m_linha = AValue;
    // One blank appended: "009-000 =" with nothing after still is a key with an empty value.
    const int p = (m_linha + QLatin1Char(' ')).indexOf(kSeparador);
    // Text without the separator is still kept as the line, but it has no key: identifier and
    // sequence become 0 and the value empty.
    if (p < 0) {
        m_identificacao = 0;
        m_sequencia = 0;
        m_informacao->SetAsString(QString());
        return;
    }
    const QString chave = m_linha.left(p);
    int b = chave.indexOf(QLatin1Char('-')) + 1;  // 1-based, 0 when absent
    // The identifier takes at least three characters. In "009-000" b is 4, giving "009" and "000";
    // in "1234-001" b is 5, giving "1234" and "001". A key with no dash is cut as if one stood in
    // the fourth position.
    if (b < 5)
        b = 4;
    m_identificacao = inteiro16(chave.left(b - 1));
    m_sequencia = inteiro16(chave.mid(b, 3));
    m_informacao->SetAsString(m_linha.mid(p + 3));
}

// ---- TVOZaTEFDArquivo -------------------------------------------------------------------------------

TVOZaTEFDArquivo::TVOZaTEFDArquivo() : m_linha(std::make_unique<TVOZaTEFDLinha>()) {}

TVOZaTEFDArquivo::~TVOZaTEFDArquivo() = default;

// Only a whole line equal to another, ignoring case, is dropped, and the first spelling stays. Two
// lines with the same key and different values both remain.
void TVOZaTEFDArquivo::AdicionarLinha(const QString& ALinha)
{
    const auto pos = std::lower_bound(m_conteudo.begin(), m_conteudo.end(), ALinha, menor);
    if (pos != m_conteudo.end() && QString::compare(*pos, ALinha, Qt::CaseInsensitive) == 0)
        return;
    m_conteudo.insert(pos, ALinha);
}

QString TVOZaTEFDArquivo::Texto() const
{
    QString r;
    for (const QString& l : m_conteudo)
        r += l + QStringLiteral("\r\n");
    return r;
}

int TVOZaTEFDArquivo::IndiceChave(const QString& AChave) const
{
    // The lines are sorted (every line goes in through AdicionarLinha, and a new value keeps its
    // key's place), and the lines that begin with one prefix lie together from where the prefix
    // itself would go: a key absent from there is absent from the list, whatever form the file
    // wrote it in, so a new field costs a search and not a pass over every line.
    const QString prefixo = AChave + kSeparador;
    const auto pos = std::lower_bound(m_conteudo.begin(), m_conteudo.end(), prefixo, menor);
    // The walk ignores case because the order does, yet the key returned must match in case too.
    // If several lines carry the key, the first in the order is found.
    for (auto i = pos; i != m_conteudo.end() &&
                       QStringView(*i).left(prefixo.size()).compare(prefixo, Qt::CaseInsensitive) == 0;
         ++i)
        if (i->startsWith(prefixo, Qt::CaseSensitive))
            return int(i - m_conteudo.begin());
    return -1;
}

// Finds the lowest sequence from 1 up that has no line or only a blank value; with no lines for
// the identifier the answer is 1. Sequence 000 sorts before the starting point and takes no part.
int TVOZaTEFDArquivo::SequenciaLivre(int AIdentificacao) const
{
    // The identifier's lines lie together, their zero-padded sequences ascending.
    const QString primeira = TVOZaTEFDLinha::FormatarChave(AIdentificacao, 1);
    const QString raiz = primeira.left(primeira.size() - 3);
    const qsizetype valor = primeira.size() + kSeparador.size();
    const auto inicio = std::lower_bound(m_conteudo.begin(), m_conteudo.end(), primeira, menor);
    // The colon is the character right after "9", so "009-:" falls behind every "009-" line whose
    // sequence is digits and closes the range.
    const auto fim = std::lower_bound(inicio, m_conteudo.end(), raiz + QLatin1Char(':'), menor);
    const auto vazio = [valor](const QString& linha) {
        return QStringView(linha).mid(std::min(valor, linha.size())).trimmed().isEmpty();
    };
    // Sequences 1 to n all there (the usual list): the first blank one, else n + 1.
    const int n = int(fim - inicio);
    bool ok = false;
    // With one line per sequence, n lines of which the last is numbered n leave no gap, so only
    // blank values need looking for.
    if (n > 0 && QStringView(*(fim - 1)).mid(raiz.size(), 3).toInt(&ok) == n && ok) {
        for (auto i = inicio; i != fim; ++i)
            if (vazio(*i))
                return int(i - inicio) + 1;
        return n + 1;
    }
    int livre = 1;
    for (auto i = inicio; i != fim; ++i) {
        const int sequencia = QStringView(*i).mid(raiz.size(), 3).toInt(&ok);
        // Repeated sequences and unreadable ones are passed over. With 001 and 003 filled, livre
        // goes from 1 to 2, then 3 is greater than 2 and the loop stops with 2 as the answer.
        if (!ok || sequencia < livre)
            continue;
        if (sequencia > livre || vazio(*i))
            break;
        ++livre;
    }
    return livre;
}

// An empty value deletes the key's line, or does nothing if there is none, so the list is never
// given a key without a value from here. The other overloads all end in this one.
void TVOZaTEFDArquivo::GravaInformacao(const QString& AChave, const QString& AInformacao)
{
    const int i = IndiceChave(AChave);
    // Keys differ within themselves, so a key's new value keeps its line's place in the order.
    if (i >= 0 && !AInformacao.isEmpty()) {
        m_conteudo[i] = AChave + kSeparador + AInformacao;
        return;
    }
    if (i >= 0)
        m_conteudo.removeAt(i);
    if (!AInformacao.isEmpty())
        AdicionarLinha(AChave + kSeparador + AInformacao);
}

void TVOZaTEFDArquivo::GravaInformacao(int AIdentificacao, int ASequencia, const QString& AInformacao)
{
    GravaInformacao(TVOZaTEFDLinha::FormatarChave(AIdentificacao, ASequencia), AInformacao);
}

void TVOZaTEFDArquivo::GravaInformacao(const QString& AChave, const TVOZaInformacao& AInformacao)
{
    GravaInformacao(AChave, AInformacao.AsString());
}

void TVOZaTEFDArquivo::GravaInformacao(int AIdentificacao, int ASequencia, const TVOZaInformacao& AInformacao)
{
    GravaInformacao(AIdentificacao, ASequencia, AInformacao.AsString());
}

// The object returned is refilled by the next LeLinha, LeInformacao or Linha, so a caller
// comparing two fields must copy the first value before asking for the second. A missing key does
// not yield null: it is parsed from a made-up line holding that key and a blank value.
TVOZaTEFDLinha* TVOZaTEFDArquivo::LeLinha(int AIdentificacao, int ASequencia)
{
    const QString chave = TVOZaTEFDLinha::FormatarChave(AIdentificacao, ASequencia);
    const int i = IndiceChave(chave);
    m_linha->SetLinha(i >= 0 ? m_conteudo.at(i) : chave + QStringLiteral(" =  "));
    return m_linha.get();
}

TVOZaInformacao* TVOZaTEFDArquivo::LeInformacao(int AIdentificacao, int ASequencia)
{
    return LeLinha(AIdentificacao, ASequencia)->Informacao();
}

TVOZaTEFDLinha* TVOZaTEFDArquivo::Linha(int AIndex)
{
    // An index outside the list reads as an empty line instead of failing.
    m_linha->SetLinha(m_conteudo.value(AIndex));
    return m_linha.get();
}

void TVOZaTEFDArquivo::GravarArquivo(const QString& ANomeArquivo, bool ADoFlushToDisk) const
{
    const QString caminho = VOZaTEFDCaminhoLocal(ANomeArquivo);
    // An empty list leaves an existing file as it is, but creates an empty one where none exists.
    // A link does not stop here, so that the write decides about it.
    if (m_conteudo.isEmpty() && QFileInfo::exists(caminho) && !QFileInfo(caminho).isSymLink())
        return;
    QByteArray bytes;
    for (const QString& l : m_conteudo)
        bytes += plat::TextoParaAnsi(l) + "\r\n";
    VOZaTEFDGravarArquivo(ANomeArquivo, bytes, ADoFlushToDisk);
}

// Reads a count that must lie within 0 to AMaximo. Blank or non-numeric text counts as 0, but a
// number out of range throws: with a maximum of 100, "+5" gives 5 while "-1" and "101" are
// refused.
int TVOZaTEFDArquivo::Contagem(const TVOZaTEFDLinha& ALinha, int AMaximo, const QString& ADescricao)
{
    const QString texto = ALinha.Informacao()->AsString().trimmed();
    static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]+$"));
    if (!numero.match(texto).hasMatch())
        return 0;
    bool ok = false;
    const qlonglong n = texto.toLongLong(&ok);
    // Digits too many for any integer are beyond the field too.
    if (ok && n >= 0 && n <= AMaximo)
        return int(n);
    // The value can be as long as the line allows, so the message shows only its first 20
    // characters.
    const QString mostrado = texto.size() > 20 ? texto.left(20) + QStringLiteral("...") : texto;
    throw EVOZaTEFDForaDoLimite(ALinha.Chave(), QStringLiteral("Resposta do gerenciador recusada:\r\nCampo %1 (%2) = %3, "
                                                             "fora do limite de 0 a %4")
                                                  .arg(ALinha.Chave(), ADescricao, mostrado)
                                                  .arg(AMaximo));
}

// A plain name is also true for an existing folder, whereas a wildcard matches files only. The
// pattern applies to the last part of the path; the folder before it is taken literally.
bool TVOZaTEFDArquivo::ArquivoExiste(const QString& ANomeArquivo)
{
    const QString caminho = VOZaTEFDCaminhoLocal(ANomeArquivo);
    if (!temCoringa(caminho)) {
        const QFileInfo info(caminho);
        return info.exists() && info.fileName() != QLatin1String(".") && info.fileName() != QLatin1String("..");
    }
    const QFileInfo info(caminho);
    QDir pasta = info.dir();
    return !pasta.entryList({info.fileName()}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

void TVOZaTEFDArquivo::LeArquivo(const QString& ANomeArquivo)
{
    // Cleared before anything can fail, so after an exception the list is empty rather than
    // holding the previous file.
    Clear();
    QString caminho = VOZaTEFDCaminhoLocal(ANomeArquivo);
    if (temCoringa(caminho)) {
        const QFileInfo info(caminho);
        const QStringList achados = info.dir().entryList({info.fileName()},
                                                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                         QDir::Name);
        // When several files match, the first by name is read.
        caminho = achados.isEmpty() ? QString() : info.dir().filePath(achados.first());
    }
    const QByteArray bytes = lerLocal(caminho, ANomeArquivo, TamanhoMaximo,
                                      QStringLiteral("Arquivo acima de %1 bytes desprezado:\r\n").arg(TamanhoMaximo));
    QString texto;
    // A byte order mark selects UTF-8 or UTF-16 and is not part of the text; without one the bytes
    // are taken as ANSI.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        texto = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        texto = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        texto = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    else
        texto = plat::AnsiParaTexto(bytes);

    // Lines end in CR LF, CR or LF; the break after the last line opens no line of its own.
    QStringList linhas;
    int inicio = 0;
    // A CR LF pair is one break, so "A", CR LF, LF, "B" gives three lines, the middle one empty.
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        linhas.append(texto.mid(inicio, i - inicio));
        if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n'))
            ++i;
        inicio = i + 1;
        // Stops one line past the limit, enough to know the file is too long without splitting the
        // rest. Exactly LinhasMaximas lines are still accepted.
        if (linhas.size() > LinhasMaximas)
            break;
    }
    if (inicio < texto.size() && linhas.size() <= LinhasMaximas)
        linhas.append(texto.mid(inicio));
    if (linhas.size() > LinhasMaximas)
        throw EVOZaTEFDArquivoExcessivo(QStringLiteral("Arquivo acima de %1 linhas desprezado:\r\n").arg(LinhasMaximas)
                                        + ANomeArquivo);
    // Reached only once both limits have passed, so a refused file adds nothing. The file's own
    // order is lost here, and repeated lines, blank ones included, shrink to one.
    for (const QString& l : linhas)
        AdicionarLinha(l);
}
