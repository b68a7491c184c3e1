#pragma once
// The in-memory table saved as an XML data packet: the format of the terminal's settings and server
// files. Generic: columns, rows of values, load and atomic save; no rule of any file built on it.
#include <QList>
#include <QString>
#include <QVariant>

namespace plat {

class TDataSetXML {
public:
    enum class TipoCampo {
        Texto,     // "string", with WIDTH
        Real,      // "r8", 8-byte float
        Logico,    // "boolean"
        DataHora,  // "dateTime"
        Inteiro,   // "i4"
    };

    struct TCampo {
        QString nome;
        TipoCampo tipo = TipoCampo::Texto;
        int largura = 0;  // characters; text columns only
    };

    TDataSetXML() = default;
    explicit TDataSetXML(const QList<TCampo>& campos) { definirCampos(campos); }

    // Replaces the columns and drops every row. Names must be plain XML names, unique; text columns
    // need a width of at least 1. Throws plat::Erro otherwise.
    void definirCampos(const QList<TCampo>& campos);
    const QList<TCampo>& campos() const { return m_campos; }
    // Column index by exact name, -1 when there is none.
    int indiceCampo(const QString& nome) const;

    int quantidade() const { return int(m_linhas.size()); }
    // The stored value: QString, double, bool, QDateTime (local time) or int; an invalid QVariant
    // when the value is null.
    QVariant valor(int linha, int campo) const;
    QVariant valor(int linha, const QString& campo) const;
    // Stores a value converted to the column's type; an invalid or null QVariant makes it null.
    // Texts longer than the column's width are cut to it (the width is the column's size in the
    // file, so what is kept in memory is what is saved), and characters XML cannot carry (control
    // characters other than tab, line feed and carriage return) are dropped. Throws plat::Erro when
    // the value does not convert (a text that is no number, a non-finite float, an i4 out of range,
    // a year outside 1..9999).
    void definirValor(int linha, int campo, const QVariant& valor);
    void definirValor(int linha, const QString& campo, const QVariant& valor);
    // Appends a row of nulls and returns its index.
    int adicionarLinha();
    void excluirLinha(int linha);
    // First row whose column holds exactly the value (texts compared case-sensitively; an invalid
    // QVariant finds the first null), -1 when none.
    int localizar(const QString& campo, const QVariant& valor) const;
    // Drops every row and keeps the columns.
    void limpar() { m_linhas.clear(); }

    // Reads a data packet file, replacing columns and rows. False when the file does not exist
    // (the table is then left as it was). Throws plat::Erro when the file cannot be read or is not
    // a well-formed data packet (the table is then left as it was, too).
    bool carregar(const QString& caminho);
    // Reads a data packet from memory; throws plat::Erro as carregar does. "origem" names the
    // source in the messages.
    void carregarDados(const QByteArray& dados, const QString& origem = QString());
    // Writes the whole table atomically (temporary file in the same folder, then renamed over the
    // old one), so a failed save leaves the previous file intact. The file is readable and writable
    // by its owner only (mode 0600). Throws plat::Erro on failure.
    void salvar(const QString& caminho) const;
    // The data packet text that salvar writes (UTF-8).
    QByteArray dadosXML() const;

    // The attribute text of a value in the file ("TRUE", "20261216T13:05:07500", "0.1", ...); an
    // empty text for null. The value must already be of the column's stored type.
    static QString codificar(TipoCampo tipo, const QVariant& valor);

private:
    void verificarLinha(int linha) const;
    void verificarCampo(int campo) const;
    QVariant converter(int campo, const QVariant& valor, bool cortar) const;

    QList<TCampo> m_campos;
    QList<QList<QVariant>> m_linhas;
};

}  // namespace plat
