#pragma once
// The terminal's settings files (CONF/CONFIGURACAO.XML, the printer files, the forms' own files):
// one key per row of a five-column data packet. The process keeps one parsed copy of each file: a
// read looks at the file's signature on disk (inode, size, nanosecond times) and parses the file
// again only when it changed (a file changed in the last two seconds is also compared byte for byte,
// file times advancing in ticks), so a value written anywhere, by this program or another, is seen
// by the next read without a restart. A write saves the whole file and becomes the copy.
#include <DataSetXML.h>
#include <Decimal.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The columns, in this order: NOME string 50, NUMERO r8, TEXTO string 500, LOGICO boolean,
// DATA dateTime.
QList<plat::TDataSetXML::TCampo> CamposConfig();

// How many times this process has parsed a settings file; for the tests of the parsed copies.
quint64 ContagemAnalisesConfig();

// File-path accessors. The key is upper-cased and then matched exactly (case-sensitively) on NOME;
// a missing file or key gives the default, a key kept in another column reads as the type's empty
// value (empty text, 0, false). A file that cannot be parsed throws plat::Erro. Keys longer than the
// NOME column (50) cannot be stored and throw plat::Erro.
QString LerConfigTexto(const QString& chave, const QString& arquivo, const QString& padrao = QString());
// NUMERO rounded to the nearest integer (halves to even).
int LerConfigInteiro(const QString& chave, const QString& arquivo, int padrao = 0);
double LerConfigReal(const QString& chave, const QString& arquivo, double padrao = 0);
// NUMERO as money: to the cent (halves to even), 0 when missing.
plat::Decimal LerConfigDinheiro(const QString& chave, const QString& arquivo);
bool LerConfigLogico(const QString& chave, const QString& arquivo, bool padrao = false);
// Stores the value as given; a value that is empty after trimming deletes the key instead. A
// missing file is created with the five columns (and its folder when missing).
void GravarConfigTexto(const QString& chave, const QString& valor, const QString& arquivo);
// Always write: 0 and false are stored, not deleted.
void GravarConfigInteiro(const QString& chave, int valor, const QString& arquivo);
void GravarConfigLogico(const QString& chave, bool valor, const QString& arquivo);

// The one reader and writer of the secrets kept in a settings file (certificate and proxy passwords,
// tokens, SAT codes, the mail password). The writer stores the value protected (plat::ProtegerSegredo);
// the reader opens a protected value and gives a clear one of older files as it is. A protected
// value that does not open here (another machine's key, damaged text) reads as empty, so the user
// types it again; the secret itself never reaches a message or the log. A protected value longer
// than the text column (500) goes on in the rows chave + "#2", "#3"…, written with it in one save.
QString LerConfigSegredo(const QString& chave, const QString& arquivo);
void GravarConfigSegredo(const QString& chave, const QString& valor, const QString& arquivo);

// A whole settings file read once and written once, for a form that loads all its keys when shown
// and stores them all when confirmed: one parse, one save, whatever the number of keys. Reads and
// writes behave as the accessors above (exact upper-case keys, a key kept in another column reads
// as the type's empty value, an empty text deletes its row); the rows of other owners ride along
// untouched.
class TConfigMemoria {
public:
    explicit TConfigMemoria(const QString& arquivo) : m_arquivo(arquivo) {}
    const QString& arquivo() const { return m_arquivo; }

    // Takes the file as it is now (a missing file is an empty table). Throws plat::Erro when it
    // cannot be read or parsed; the writers and salvar then refuse (plat::Erro), so that the keys of
    // other owners are not lost.
    void carregar();
    bool carregado() const { return m_carregado; }

    bool contem(const QString& chave) const;
    QString texto(const QString& chave, const QString& padrao = QString()) const;
    int inteiro(const QString& chave, int padrao = 0) const;
    double real(const QString& chave, double padrao = 0) const;
    bool logico(const QString& chave, bool padrao = false) const;
    // As LerConfigSegredo: a protected value opened, a clear older value as it is, one that does not
    // open as empty.
    QString segredo(const QString& chave) const;

    void gravarTexto(const QString& chave, const QString& valor);
    void gravarSegredo(const QString& chave, const QString& valor);
    // 0 and false are stored, not deleted.
    void gravarInteiro(const QString& chave, int valor);
    void gravarReal(const QString& chave, double valor);
    void gravarLogico(const QString& chave, bool valor);

    // Saves the whole table (mode 0600) and makes it the process's copy of the file.
    void salvar() const;

private:
    QVariant ler(const QString& chave, const QString& coluna, bool* achou) const;
    void definir(const QString& chave, const QString& coluna, const QVariant& valor);
    void excluir(const QString& chave);
    void indexar();
    void exigirCarregado() const;

    QString m_arquivo;
    plat::TDataSetXML m_tabela;
    QHash<QString, int> m_linhas;
    bool m_carregado = false;
};

// The accessors of the main window and of the settings base form on one file. Keys are used exactly
// as given (callers pass upper-case keys). Readers give the default on a missing file or key and
// throw plat::Erro on a file that cannot be parsed.
class TArquivoConfig {
public:
    explicit TArquivoConfig(const QString& caminho) : m_caminho(caminho) {}
    const QString& caminho() const { return m_caminho; }

    QString lerString(const QString& nome, const QString& padrao = QString()) const;
    bool lerBoolean(const QString& nome, bool padrao = false) const;
    int lerInteger(const QString& nome, int padrao = 0) const;
    double lerFloat(const QString& nome, double padrao = 0) const;
    // A missing key gives the current date and time with padraoAgora, otherwise the null
    // QDateTime(), which is this program's zero date-time (a key without DATA reads as it too).
    QDateTime lerDateTime(const QString& nome, bool padraoAgora) const;

    // An empty value deletes the key. A file that cannot be parsed is replaced by a new table
    // holding just this key.
    void gravaString(const QString& nome, const QString& valor) const;
    // 0 deletes the key.
    void gravaInteger(const QString& nome, int valor) const;
    void gravaFloat(const QString& nome, double valor) const;
    // Always write; a null date-time leaves DATA empty.
    void gravaBoolean(const QString& nome, bool valor) const;
    void gravaDateTime(const QString& nome, const QDateTime& valor) const;

    // The main file at start-up: creates the folder when missing and, when the file does not exist,
    // writes the five-column table with the single row NOME "VERSAO", TEXTO = versao. True when it
    // created the file; an existing file is left untouched.
    static bool CriarPrincipal(const QString& caminho, const QString& versao);

private:
    QString m_caminho;
};
