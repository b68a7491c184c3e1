#pragma once
// Small shared routines without a screen: texts and columns, arrays and lists, files and folders, the
// terminal's name and address, questions and document check digits. The routines that work on
// windows and edits are in UtilitariosJanelas.h.
#include <Abortar.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <initializer_list>

namespace plat {
class Consulta;
class TDataSetXML;
}  // namespace plat

// ---- Terminal, network and program files ----

// The computer's name, used as the terminal's name (empty on failure).
void NomeComputador(QString& nome);
QString NomeComputador();
// Several terminals of one computer (the load run's processes) each give the name they stand for;
// an empty name goes back to the computer's.
void DefinirNomeComputador(const QString& nome);

// The first IPv4 address of a host as "%d.%d.%d.%d"; for exactly "localhost" the address of this
// computer's own name. Empty when the name does not resolve.
void ResolverEnderecoIP(const QString& host, QString& endereco);
[[nodiscard]] QString ResolverEnderecoIP(const QString& host);

// The version text a file carries in its version record ("FileVersion"), trimmed; empty when the file
// has none. The program's own files carry the build's version.
void VersaoArquivo(const QString& caminho, QString& versao);
QString VersaoArquivo(const QString& caminho);
// The program file's version text.
QString VersaoArquivoPrograma();

// ---- Datasets ----

// Empties the table, then appends every row of the source from the first, copying each source field
// into the table's column of the same name (names compared without case). A source field the table
// lacks, or a value its column cannot take, throws plat::Erro and leaves the table as it was. The
// query is left on its first row.
void CopiarDataSet(plat::Consulta& origem, plat::TDataSetXML& tabela);
void CopiarDataSet(const plat::TDataSetXML& origem, plat::TDataSetXML& tabela);

// ---- Texts ----

// The pieces between the separators, trimmed; empty pieces are dropped.
QStringList SepararTexto(const QString& texto, QChar separador);

// Lays a long text out in lines of `largura` characters beside fixed columns. The text is broken
// between words (a word longer than a line is cut), each piece padded to `largura`. First line: with
// textoPrimeiro the first piece, then the first column, then the last column; otherwise the first
// column, the piece, the last column. Every further piece makes a line "\r\n" + blanks as long as the
// first column + the piece + blanks as long as the last column. A width below 1 keeps the whole text
// on one line.
void QuebrarTextoColunas(const QString& texto, int largura, const QString& primeiraColuna, QString& resultado,
                         bool textoPrimeiro, const QString& ultimaColuna);
[[nodiscard]] QString QuebrarTextoColunas(const QString& texto, int largura, const QString& primeiraColuna,
                                          bool textoPrimeiro, const QString& ultimaColuna);

// A device answer made readable: each printable character (blank, "!", "#" to "&", "(" to "_",
// "a" to "~") followed by a blank; any other as "#", its decimal code and a blank.
void TraduzirNaoImprimiveis(const QString& texto, QString& resultado);
[[nodiscard]] QString TraduzirNaoImprimiveis(const QString& texto);

// The numbers joined with the separator, trimmed.
void JuntarInteiros(const QList<int>& numeros, const QString& separador, QString& resultado);
[[nodiscard]] QString JuntarInteiros(const QList<int>& numeros, const QString& separador);
// The numbers as a PostgreSQL array literal ("{1,2,3}"), so a whole list binds as one text parameter.
[[nodiscard]] QString ArraySqlInteiros(const QList<int>& numeros);

// The items joined with "\r\n" when quebrasLinha, else with the separator; trimmed.
void JuntarLinhas(const QStringList& linhas, bool quebrasLinha, const QString& separador, QString& resultado);
[[nodiscard]] QString JuntarLinhas(const QStringList& linhas, bool quebrasLinha, const QString& separador);

// The characters "0" to "9" of the text, in order (two names for the same routine).
void SomenteNumeros(const QString& texto, QString& resultado);
[[nodiscard]] QString SomenteNumeros(const QString& texto);
void ApenasDigitos(const QString& texto, QString& resultado);
[[nodiscard]] QString ApenasDigitos(const QString& texto);

// True when the text is empty after trimming.
bool TextoVazio(const QString& texto);

// "E" left-aligned, "D" right-aligned, "C" centred (the odd fill character goes to the right), any
// other alignment leaves the text as it is; the padding is the first character of the fill text (a
// blank when it is empty). The result is then cut to `largura` characters.
void AlinharTexto(const QString& texto, const QString& alinhamento, int largura, QString& resultado,
                  const QString& preenchimento);
[[nodiscard]] QString AlinharTexto(const QString& texto, const QString& alinhamento, int largura,
                                   const QString& preenchimento = QStringLiteral(" "));
// A number (an amount, a count) in a printout's field: aligned and padded as AlinharTexto does, but
// never cut: a value longer than its field keeps every character and the line grows.
[[nodiscard]] QString AlinharNumero(const QString& numero, const QString& alinhamento, int largura,
                                    const QString& preenchimento = QStringLiteral(" "));

// The first character of the text repeated `quantidade` times (empty for an empty text).
void RepetirCaractere(const QString& caractere, int quantidade, QString& resultado);
[[nodiscard]] QString RepetirCaractere(const QString& caractere, int quantidade);

// The value rebuilt from its digits and an edit mask: each "9" takes the next digit, every other
// mask character is copied, and the rebuilding stops as soon as the digits run out. Only the mask
// itself counts, not the sections after its first ";" (whether literals are saved, the blank
// character). Without a mask the value is its digits. We have no data-aware fields: the caller
// applies the result to its field while that is being edited.
[[nodiscard]] QString AplicarMascaraCampo(const QString& texto, const QString& mascara);

// ---- Documents ----

// The digits of the text are 14 with both check digits right (modulus 11). Fourteen zeros are no
// company's number and are refused.
bool CNPJValido(const QString& texto);
// The digits of the text are 11 with both check digits right and are not eleven zeros.
bool CPFValido(const QString& texto);

// ---- Arrays and lists ----

bool InteiroNoArray(int valor, const QList<int>& array);
bool InteiroNaLista(int valor, const QList<int>& lista);

void CopiarArrayInteiros(const QList<int>& origem, QList<int>& destino);
void CopiarArrayTextos(const QStringList& origem, QStringList& destino);

// Arrays built from literal lists (the column lists of the list and search forms).
QList<int> ArrayInteiros(std::initializer_list<int> valores);
QStringList ArrayTextos(std::initializer_list<QString> valores);

namespace utilitarios_detalhe {
inline QVariant comoVariant(const QVariant& v) { return v; }
inline QVariant comoVariant(const QString& v) { return v; }
inline QVariant comoVariant(const char* v) { return QString::fromUtf8(v); }
inline QVariant comoVariant(char v) { return QString(QChar::fromLatin1(v)); }
inline QVariant comoVariant(QChar v) { return QString(v); }
template <class T>
QVariant comoVariant(const T& v)
{
    return QVariant::fromValue(v);
}
}  // namespace utilitarios_detalhe

// A tagged-value array: integers, booleans, characters (as one-character texts), floats, exact
// decimals, texts and variants, e.g. ArrayVariants(1, true, 'x', "texto", plat::Decimal(5)).
template <class... T>
QVariantList ArrayVariants(const T&... valores)
{
    return QVariantList{utilitarios_detalhe::comoVariant(valores)...};
}

// ---- Files and folders ----

// Names (without folder) of the ordinary files matching the mask, e.g. "/pasta/*.xml"; the name part
// is matched without case, as masks written for the program always were. Sorted by name.
QStringList ListarArquivos(const QString& mascara);

// Creates the folder with its parents; when it still does not exist throws
// plat::Erro("Diretório \"<pasta>\" não encontrado.").
void ForcarDiretorio(const QString& pasta);

// Adds "/" when the last character is not "/" (an empty path becomes "/"). The program's folders
// are POSIX paths, so the separator is "/".
void IncluirBarraFinal(const QString& caminho, QString& resultado);
[[nodiscard]] QString IncluirBarraFinal(const QString& caminho);

// Appends a line to the folder's "ServerSAT_" + ddMMyyyy + ".log" (folder and file created when
// missing): "dd/MM/yyyy HH:mm:ss", two blanks, the event padded or cut to 30 characters, the message.
// The file is opened, appended and closed for every line. False when the line could not be written.
bool GravarLogServerSAT(const QString& pasta, const QString& evento, const QString& mensagem);

// ---- Questions ----

// A Yes/No question with the question icon; with padrao 1 the No button is the default, with 0 the
// Yes button. True on Yes. Any other padrao shows nothing and gives false.
bool Perguntar(const QString& texto, const QString& legenda, int padrao);
