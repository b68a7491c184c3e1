#pragma once
// The INI texts of the fiscal layer (component configuration, service table): sections and keys
// matched without regard to case, values kept exactly as written, CRLF line ends, ";" comments.
// QSettings rewrites keys and values in its own form, which the service table and the configuration
// files shared with other programs do not accept.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TMemIniFile {
public:
    TMemIniFile() = default;

    // Lines of an INI text; a blank line, a comment or a line without "=" outside a section heading
    // is skipped. A section named twice keeps one entry list (later keys after earlier ones), and a
    // key given twice in one section keeps its first value, as the lookups read the first.
    void SetStrings(const QStringList& linhas);
    void SetTexto(const QString& texto);
    // The text, one "[section]" heading and its "key=value" lines after another, lines ended by CRLF;
    // a blank line after each section unless told otherwise (the NF-e INI has none).
    QString Texto(bool linhaEntreSecoes = true) const;
    // Reads a file: by its byte-order mark when it has one, else as UTF-8 when it is valid UTF-8,
    // else as Windows-1252 (the ANSI code page older programs wrote in). False when it cannot be read.
    bool CarregarArquivo(const QString& arquivo);
    // The same text in Windows-1252 bytes, both ways, with no guess at the encoding: a file a
    // driver keeps in the code page of the printers reads back the same whatever its letters.
    void SetTextoAnsi(const QByteArray& bytes);
    QByteArray TextoAnsi(bool linhaEntreSecoes = true) const;
    void Clear()
    {
        m_secoes.clear();
        m_indice.clear();
    }

    // True for a heading without keys too.
    bool SectionExists(const QString& secao) const;
    // A heading with at least one key (the NF-e INI takes a section without keys as absent).
    bool SectionHasKeys(const QString& secao) const;
    bool ValueExists(const QString& secao, const QString& chave) const;
    QStringList ReadSections() const;
    // The keys of a section in their written order and case.
    QStringList ReadSection(const QString& secao) const;

    QString ReadString(const QString& secao, const QString& chave, const QString& padrao) const;
    // The value as written when the key is present (an empty value is present); false when absent.
    bool ReadValue(const QString& secao, const QString& chave, QString& valor) const;
    // The default when the key is absent or its value is not a whole number.
    int ReadInteger(const QString& secao, const QString& chave, int padrao) const;
    // "0" is false and any other whole number true; the default when absent or not a number.
    bool ReadBool(const QString& secao, const QString& chave, bool padrao) const;

    void WriteString(const QString& secao, const QString& chave, const QString& valor);
    void WriteInteger(const QString& secao, const QString& chave, int valor);
    // "1" or "0".
    void WriteBool(const QString& secao, const QString& chave, bool valor);
    void DeleteKey(const QString& secao, const QString& chave);
    void EraseSection(const QString& secao);

private:
    struct Entrada {
        QString chave;
        QString valor;
    };
    struct Secao {
        QString nome;
        std::vector<Entrada> entradas;
    };
    Secao* AcharSecao(const QString& secao);
    const Secao* AcharSecao(const QString& secao) const;
    Secao& NovaSecao(const QString& nome);
    void Reindexar();
    static const Entrada* AcharEntrada(const Secao& s, const QString& chave);

    std::vector<Secao> m_secoes;
    // Case-folded name to position in m_secoes: a note of 990 items has thousands of sections.
    QHash<QString, std::size_t> m_indice;
};
