/*
 * Shared helpers with no screen of their own turn texts, numbers, datasets, paths and host names
 * into the forms that callers print, store or compare. Many routines come as a pair: one overload
 * writes into an output parameter and does the work, the other wraps it and returns the value, so
 * a change of behaviour belongs in the first. The check-digit and mask routines all start from
 * SomenteNumeros, and the dataset copies share one column lookup. The terminal name set through
 * DefinirNomeComputador is the one piece of state kept between calls; the rest work from their
 * arguments, the system or the disk.
 */
#include "Utilitarios.h"

#include <DataSetXML.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QSysInfo>

namespace {

// The version record of the program's files: a marker, the key "FileVersion" and the version text.
// It is kept in the binary so the version can be read from the file itself, without running it.
#define KS_TEXTO(x) #x
// The version macros must pass through this outer macro: its arguments are expanded before
// KS_TEXTO applies #, which by itself would turn the macro names into text instead of their
// values.
#define KS_VERSAO(a, b, c, d) KS_TEXTO(a) "." KS_TEXTO(b) "." KS_TEXTO(c) "." KS_TEXTO(d)
__attribute__((used)) const char kRegistroVersao[] =
    "KSVERINFO\0FileVersion\0" KS_VERSAO(KESTRUNOVA_VERSION_MAJOR, KESTRUNOVA_VERSION_MINOR,
                                         KESTRUNOVA_VERSION_PATCH, KESTRUNOVA_VERSION_TWEAK);

// Must match the start of kRegistroVersao byte for byte, both zero bytes included, or
// VersaoArquivo finds no record.
QByteArray marcaVersao()
{
    // Built at run time so the search text itself is not a second record in the binary.
    QByteArray m("KSVER");
    m += "INFO";
    // Appended as a single character because a zero byte inside a string literal would end the
    // text there.
    m += '\0';
    m += "FileVersion";
    m += '\0';
    return m;
}

}  // namespace

namespace {
// Holds the name shared by DefinirNomeComputador and NomeComputador. A static inside a function is
// built on first use, so it also exists for callers that run during static initialisation.
QString& nomeDefinido()
{
    static QString nome;
    return nome;
}
}  // namespace

void NomeComputador(QString& nome)
{
    // An empty defined name means none was set, so the machine's host name is used. Both sources
    // are limited to 256 characters, here and in DefinirNomeComputador.
    nome = nomeDefinido().isEmpty() ? QSysInfo::machineHostName().left(256) : nomeDefinido();
}

void DefinirNomeComputador(const QString& nome)
{
    nomeDefinido() = nome.left(256);
}

QString NomeComputador()
{
    QString n;
    NomeComputador(n);
    return n;
}

// The result is cleared first, so every path that finds no IPv4 address leaves it empty; host and
// endereco must therefore be different strings.
void ResolverEnderecoIP(const QString& host, QString& endereco)
{
    endereco.clear();
    const QString nome = host == QLatin1String("localhost") ? QHostInfo::localHostName() : host;
    QHostAddress literal;
    // A host already written as an IPv4 address is returned without a name lookup. An IPv6 literal
    // does not pass this test and goes on to the lookup, where addresses other than IPv4 are
    // skipped.
    if (literal.setAddress(nome) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        endereco = literal.toString();
        return;
    }
    // fromName blocks the calling thread until the lookup ends. On failure its address list is
    // empty and the loop does nothing.
    const QHostInfo info = QHostInfo::fromName(nome);
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            // The address comes as one number with the first octet in the highest byte: 0xC0A8000A
            // gives 192, 168, 0 and 10 through the shifts and masks.
            const quint32 ip = a.toIPv4Address();
            endereco = QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xff).arg((ip >> 8) & 0xff).arg(ip & 0xff);
            return;
        }
}

// Scans the raw bytes of the file, so it works on any file that carries the record, whether or not
// it can run here. The whole file is read into memory. A file that cannot be opened gives an empty
// version.
void VersaoArquivo(const QString& caminho, QString& versao)
{
    versao.clear();
    Q_UNUSED(kRegistroVersao);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray dados = f.readAll();
    const QByteArray marca = marcaVersao();
    // A marker without a usable version after it does not end the search; it resumes one byte
    // further on.
    for (qsizetype i = dados.indexOf(marca); i >= 0; i = dados.indexOf(marca, i + 1)) {
        const qsizetype inicio = i + marca.size();
        const qsizetype fim = dados.indexOf('\0', inicio);
        // When no zero byte follows, fim is -1 and the first test fails. The limit of 64 bytes
        // keeps a chance match from taking a long run of binary data as a version.
        if (fim > inicio && fim - inicio <= 64) {
            versao = QString::fromLatin1(dados.mid(inicio, fim - inicio)).trimmed();
            if (!versao.isEmpty())
                return;
        }
    }
}

QString VersaoArquivo(const QString& caminho)
{
    QString v;
    VersaoArquivo(caminho, v);
    return v;
}

QString VersaoArquivoPrograma()
{
    return VersaoArquivo(QCoreApplication::applicationFilePath());
}

QString ResolverEnderecoIP(const QString& host)
{
    QString e;
    ResolverEnderecoIP(host, e);
    return e;
}

// ---- Datasets ----

namespace {

// The table's column for each source field, by name without case; a missing one is refused before
// anything is changed.
QList<int> colunasDestino(const QStringList& nomes, const plat::TDataSetXML& tabela)
{
    // Entry i is the table column for source field i: source fields "id", "nome" over a table with
    // "NOME", "ID" give {1, 0}. The first column with a matching name wins.
    QList<int> r;
    for (const QString& nome : nomes) {
        int achada = -1;
        for (int c = 0; c < tabela.campos().size(); ++c)
            if (tabela.campos().at(c).nome.compare(nome, Qt::CaseInsensitive) == 0) {
                achada = c;
                break;
            }
        if (achada < 0)
            throw plat::Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(nome));
        r << achada;
    }
    return r;
}

}  // namespace

void CopiarDataSet(plat::Consulta& origem, plat::TDataSetXML& tabela)
{
    QStringList nomes;
    for (int i = 0; i < origem.campos(); ++i)
        nomes << origem.nomeCampo(i);
    const QList<int> destino = colunasDestino(nomes, tabela);
    // Filled apart and swapped in, so a value that does not convert leaves the table untouched.
    plat::TDataSetXML nova = tabela;
    // The copy keeps the table's columns while its rows are dropped, so the indexes found in
    // tabela hold for nova too.
    nova.limpar();
    for (origem.primeiro(); !origem.fim(); origem.proximo()) {
        const int linha = nova.adicionarLinha();
        for (int i = 0; i < destino.size(); ++i)
            nova.definirValor(linha, destino.at(i), origem.valor(i));
    }
    // Rewinds the query after the loop has run it to its end, so the caller can read it again from
    // the start.
    origem.primeiro();
    tabela = std::move(nova);
}

// Same steps as the query overload, but the source is read by row index, so it has no cursor to
// rewind.
void CopiarDataSet(const plat::TDataSetXML& origem, plat::TDataSetXML& tabela)
{
    QStringList nomes;
    for (const auto& c : origem.campos())
        nomes << c.nome;
    const QList<int> destino = colunasDestino(nomes, tabela);
    plat::TDataSetXML nova = tabela;
    nova.limpar();
    for (int l = 0; l < origem.quantidade(); ++l) {
        const int linha = nova.adicionarLinha();
        for (int i = 0; i < destino.size(); ++i)
            nova.definirValor(linha, destino.at(i), origem.valor(l, i));
    }
    tabela = std::move(nova);
}

// ---- Texts ----

QStringList SepararTexto(const QString& texto, QChar separador)
{
    QStringList r;
    // With ";" the text " a ;; b " gives "a" and "b". Positions are not kept, so a piece's index
    // does not tell which field it came from.
    for (const QString& parte : texto.split(separador)) {
        const QString t = parte.trimmed();
        if (!t.isEmpty())
            r << t;
    }
    return r;
}

namespace {

// The text in pieces of at most `largura` characters. A piece ends at the last blank before a word
// that would not fit, and that word begins the next piece; the blanks at a break are dropped. A word
// longer than a whole line is cut.
QStringList pedacosTexto(const QString& texto, qsizetype largura)
{
    // Requires largura of at least 1, since with 0 the loop would never advance. An empty text
    // still gives one empty piece, which QuebrarTextoColunas relies on when it takes the first.
    // Example with width 5: "abc defg" has "e" at index 5, the search goes back to the blank at 3,
    // and the pieces are "abc" and "defg".
    const QChar branco = QLatin1Char(' ');
    QStringList r;
    qsizetype i = 0;
    while (texto.size() - i > largura) {
        qsizetype fim = i + largura;
        // A blank just past the width means the full piece already ends on a word, so no search
        // backwards is needed.
        if (texto.at(fim) != branco) {
            qsizetype b = fim - 1;
            while (b > i && texto.at(b) != branco)
                --b;
            // b stops at i when there is no blank to break at; fim then stays at the full width
            // and the word is cut.
            if (b > i)
                fim = b;
        }
        r << texto.mid(i, fim - i);
        i = fim;
        while (i < texto.size() && texto.at(i) == branco)
            ++i;
        // Only blanks were left, so returning here avoids an empty last line.
        if (i == texto.size())
            return r;
    }
    r << texto.mid(i);
    return r;
}

}  // namespace

void QuebrarTextoColunas(const QString& texto, int largura, const QString& primeiraColuna, QString& resultado,
                         bool textoPrimeiro, const QString& ultimaColuna)
{
    const qsizetype larguraPeca = largura < 1 ? texto.size() : largura;
    // For a width below 1 the whole text is the width, which gives a single piece; qMax keeps it
    // at 1 for an empty text, as pedacosTexto requires.
    const QStringList pedacos = pedacosTexto(texto, largura < 1 ? qMax<qsizetype>(texto.size(), 1) : largura);
    const QString primeira = pedacos.first().leftJustified(larguraPeca, QLatin1Char(' '));
    resultado = textoPrimeiro ? primeira + primeiraColuna + ultimaColuna : primeiraColuna + primeira + ultimaColuna;
    const QString recuo(primeiraColuna.size(), QLatin1Char(' '));
    const QString fim(ultimaColuna.size(), QLatin1Char(' '));
    for (qsizetype i = 1; i < pedacos.size(); ++i)
        resultado += QStringLiteral("\r\n") + recuo + pedacos.at(i).leftJustified(larguraPeca, QLatin1Char(' ')) + fim;
}

QString QuebrarTextoColunas(const QString& texto, int largura, const QString& primeiraColuna, bool textoPrimeiro,
                            const QString& ultimaColuna)
{
    QString r;
    QuebrarTextoColunas(texto, largura, primeiraColuna, r, textoPrimeiro, ultimaColuna);
    return r;
}

void TraduzirNaoImprimiveis(const QString& texto, QString& resultado)
{
    resultado.clear();
    // Goes by code points, so a character stored as a surrogate pair gives one code rather than
    // two.
    for (const char32_t c : texto.toUcs4()) {
        // The gaps in these ranges are the double quote, the apostrophe, the backquote and
        // everything outside "a" to "~" at the top. "A" and a line feed become "A #10 "; a real
        // "#" is followed by a blank, which tells it from a code.
        const bool imprimivel = c == U' ' || c == U'!' || (c >= U'#' && c <= U'&') || (c >= U'(' && c <= U'_')
                                || (c >= U'a' && c <= U'~');
        if (imprimivel)
            resultado += QChar(char16_t(c)) + QLatin1Char(' ');
        else
            resultado += QLatin1Char('#') + QString::number(quint32(c)) + QLatin1Char(' ');
    }
}

QString TraduzirNaoImprimiveis(const QString& texto)
{
    QString r;
    TraduzirNaoImprimiveis(texto, r);
    return r;
}

void JuntarInteiros(const QList<int>& numeros, const QString& separador, QString& resultado)
{
    QStringList textos;
    for (int n : numeros)
        textos << QString::number(n);
    resultado = textos.join(separador).trimmed();
}

QString JuntarInteiros(const QList<int>& numeros, const QString& separador)
{
    QString r;
    JuntarInteiros(numeros, separador, r);
    return r;
}

QString ArraySqlInteiros(const QList<int>& numeros)
{
    // An empty list gives "{}", which PostgreSQL reads as an array without elements.
    return QLatin1Char('{') + JuntarInteiros(numeros, QStringLiteral(",")) + QLatin1Char('}');
}

void JuntarLinhas(const QStringList& linhas, bool quebrasLinha, const QString& separador, QString& resultado)
{
    // Trimming acts on the joined text, so it also removes blanks and empty lines at both ends,
    // while empty items in the middle keep their separators.
    resultado = linhas.join(quebrasLinha ? QStringLiteral("\r\n") : separador).trimmed();
}

QString JuntarLinhas(const QStringList& linhas, bool quebrasLinha, const QString& separador)
{
    QString r;
    JuntarLinhas(linhas, quebrasLinha, separador, r);
    return r;
}

void SomenteNumeros(const QString& texto, QString& resultado)
{
    resultado.clear();
    // Compared with "0" to "9" directly because QChar::isDigit also accepts the digits of other
    // scripts, which the callers do not expect.
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            resultado += c;
}

QString SomenteNumeros(const QString& texto)
{
    QString r;
    SomenteNumeros(texto, r);
    return r;
}

void ApenasDigitos(const QString& texto, QString& resultado)
{
    SomenteNumeros(texto, resultado);
}

QString ApenasDigitos(const QString& texto)
{
    return SomenteNumeros(texto);
}

bool TextoVazio(const QString& texto)
{
    return texto.trimmed().isEmpty();
}

void AlinharTexto(const QString& texto, const QString& alinhamento, int largura, QString& resultado,
                  const QString& preenchimento)
{
    const QChar c = preenchimento.isEmpty() ? QLatin1Char(' ') : preenchimento.at(0);
    // Zero when the text already fills the field. For "C" with "abc" in 8, falta is 5: 2 fill
    // characters go to the left and 3 to the right.
    const qsizetype falta = qMax<qsizetype>(0, largura - texto.size());
    if (alinhamento == QLatin1String("E"))
        resultado = texto + QString(falta, c);
    else if (alinhamento == QLatin1String("D"))
        resultado = QString(falta, c) + texto;
    else if (alinhamento == QLatin1String("C"))
        resultado = QString(falta / 2, c) + texto + QString(falta - falta / 2, c);
    else
        resultado = texto;
    // The cut falls on the right end for every alignment, "D" included: "12345" in 3 gives "123".
    // A negative width gives an empty text.
    resultado.truncate(qMax(0, largura));
}

QString AlinharTexto(const QString& texto, const QString& alinhamento, int largura, const QString& preenchimento)
{
    QString r;
    AlinharTexto(texto, alinhamento, largura, r, preenchimento);
    return r;
}

QString AlinharNumero(const QString& numero, const QString& alinhamento, int largura, const QString& preenchimento)
{
    // Returning before AlinharTexto is what keeps a long number from losing its last digits to the
    // cut.
    if (numero.size() >= largura)
        return numero;
    return AlinharTexto(numero, alinhamento, largura, preenchimento);
}

void RepetirCaractere(const QString& caractere, int quantidade, QString& resultado)
{
    resultado = caractere.isEmpty() ? QString() : QString(qMax(0, quantidade), caractere.at(0));
}

QString RepetirCaractere(const QString& caractere, int quantidade)
{
    QString r;
    RepetirCaractere(caractere, quantidade, r);
    return r;
}

// With the mask "99/99" the digits "123" give "12/3", and "12" gives "12" with no trailing slash,
// because the loop stops before copying a literal once the digits are used up. Digits beyond the
// last "9" are dropped.
QString AplicarMascaraCampo(const QString& texto, const QString& mascara)
{
    const QString digitos = SomenteNumeros(texto);
    const QString molde = mascara.section(QLatin1Char(';'), 0, 0);
    if (molde.isEmpty())
        return digitos;
    QString r;
    qsizetype d = 0;
    for (const QChar m : molde) {
        if (d >= digitos.size())
            break;
        r += m == QLatin1Char('9') ? digitos.at(d++) : m;
    }
    return r;
}

// ---- Documents ----

namespace {

// Modulus 11 over the digits with the weights: a remainder below 2 gives 0, else 11 minus it.
int digitoModulo11(const QString& digitos, std::initializer_list<int> pesos)
{
    // The number of weights decides how many leading digits count, so the text must have at least
    // that many. For 123456789 with weights 10 down to 2 the sum is 210, the remainder 1 and the
    // digit 0; with that 0 added and weights 11 down to 2 the sum is 255, the remainder 2 and the
    // digit 9.
    int soma = 0;
    qsizetype i = 0;
    for (int peso : pesos)
        soma += digitos.at(i++).digitValue() * peso;
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

bool CNPJValido(const QString& texto)
{
    const QString d = SomenteNumeros(texto);
    // Zeros need their own test: their sum is 0, so both computed digits would be 0 and match. The
    // length test also guards the fixed positions read below.
    if (d.size() != 14 || d == QString(14, QLatin1Char('0')))
        return false;
    // The first digit is computed from 12 digits, the second from 13, the first check digit among
    // them.
    return digitoModulo11(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d.at(12).digitValue()
           && digitoModulo11(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d.at(13).digitValue();
}

bool CPFValido(const QString& texto)
{
    const QString d = SomenteNumeros(texto);
    if (d.size() != 11 || d == QString(11, QLatin1Char('0')))
        return false;
    // Same scheme as the CNPJ, over 9 and then 10 digits; punctuation in the text has no effect,
    // as only digits were kept.
    return digitoModulo11(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}) == d.at(9).digitValue()
           && digitoModulo11(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == d.at(10).digitValue();
}

// ---- Arrays and lists ----

bool InteiroNoArray(int valor, const QList<int>& array)
{
    return array.contains(valor);
}

bool InteiroNaLista(int valor, const QList<int>& lista)
{
    return lista.contains(valor);
}

void CopiarArrayInteiros(const QList<int>& origem, QList<int>& destino)
{
    destino = origem;
}

void CopiarArrayTextos(const QStringList& origem, QStringList& destino)
{
    destino = origem;
}

QList<int> ArrayInteiros(std::initializer_list<int> valores)
{
    return QList<int>(valores);
}

QStringList ArrayTextos(std::initializer_list<QString> valores)
{
    return QStringList(valores);
}

// ---- Files and folders ----

QStringList ListarArquivos(const QString& mascara)
{
    // A mask without a folder, such as "*.xml", has the path "." and so lists the current
    // directory.
    const QFileInfo info(mascara);
    QDir pasta(info.path());
    pasta.setNameFilters({info.fileName()});
    // Without QDir::CaseSensitive the names are matched without case.
    pasta.setFilter(QDir::Files | QDir::Hidden);
    QStringList r;
    // NoFilter here means the filter set on pasta above, not the absence of one.
    for (const QFileInfo& f : pasta.entryInfoList(QDir::NoFilter, QDir::Name))
        if (f.isFile())
            r << f.fileName();
    return r;
}

void ForcarDiretorio(const QString& pasta)
{
    // The result of mkpath is not used; the check below decides, and it also refuses a path that
    // exists as an ordinary file.
    QDir().mkpath(pasta);
    if (!QFileInfo(pasta).isDir())
        throw plat::Erro(QStringLiteral("Diretório \"%1\" não encontrado.").arg(pasta));
}

void IncluirBarraFinal(const QString& caminho, QString& resultado)
{
    resultado = caminho.endsWith(QLatin1Char('/')) ? caminho : caminho + QLatin1Char('/');
}

QString IncluirBarraFinal(const QString& caminho)
{
    QString r;
    IncluirBarraFinal(caminho, r);
    return r;
}

bool GravarLogServerSAT(const QString& pasta, const QString& evento, const QString& mensagem)
{
    // The clock is read once, so the date in the file name and the time in the line agree even
    // around midnight.
    const QDateTime agora = plat::Agora();
    const QString dir = IncluirBarraFinal(pasta);
    QFile f(dir + QStringLiteral("ServerSAT_") + agora.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".log"));
    // The folder is made only when the file cannot be opened (a sale writes several lines).
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QDir().mkpath(dir);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
    }
    const QString linha = agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("  ")
                          + evento.left(30).leftJustified(30, QLatin1Char(' ')) + mensagem + QLatin1Char('\n');
    // Converted before writing because write counts bytes, and an accented letter takes more than
    // one in UTF-8.
    const QByteArray dados = linha.toUtf8();
    return f.write(dados) == dados.size();
}

// ---- Questions ----

bool Perguntar(const QString& texto, const QString& legenda, int padrao)
{
    if (padrao != 0 && padrao != 1)
        return false;
    // The title goes first here, the reverse of this function's own parameter order.
    return plat::PerguntarSimNao(legenda, texto, plat::Icone::Pergunta, padrao == 1);
}
