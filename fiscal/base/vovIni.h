#pragma once
// The INI texts of the fiscal layer (component configuration, service table): sections and keys
// matched without regard to case, values kept exactly as written, CRLF line ends, ";" comments.
// QSettings rewrites keys and values in its own form, which the service table and the configuration
// files shared with other programs do not accept.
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
    // The text, one "[section]" heading and its "key=value" lines after another, lines ended by CRLF.
    QString Texto() const;
    // Reads a file as UTF-8 (a text that does not decode is taken as Latin-1); false when it cannot be read.
    bool CarregarArquivo(const QString& arquivo);
    void Clear() { m_secoes.clear(); }

    bool SectionExists(const QString& secao) const;
    bool ValueExists(const QString& secao, const QString& chave) const;
    QStringList ReadSections() const;
    // The keys of a section in their written order and case.
    QStringList ReadSection(const QString& secao) const;

    QString ReadString(const QString& secao, const QString& chave, const QString& padrao) const;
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
    static const Entrada* AcharEntrada(const Secao& s, const QString& chave);

    std::vector<Secao> m_secoes;
};
