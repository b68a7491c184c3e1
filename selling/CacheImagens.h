#pragma once
// The pictures of the touch screens' panels. A panel is painted many times a minute and a picture file
// changes seldom: each file is decoded once and kept under its path, its modification time and its
// size, so a changed file is read anew at its next paint. A missing file, one that cannot be read and
// one that does not decode all give an empty picture; nothing here raises.
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

// Decodes the file now (the screens did this on every paint); an empty picture when it cannot.
QImage LerImagemArquivo(const QString& caminho);

class TCacheImagens {
public:
    // Pictures kept at most; past it the cache starts over (a shop has far fewer panels).
    static constexpr int Limite = 1024;

    // The picture of the file, decoded once per version of the file.
    QImage Imagem(const QString& caminho);
    // How many times a file was decoded (for tests and the benchmark).
    int Decodificacoes() const { return m_decodificacoes; }
    void Limpar();

    // The one cache of the program's screens.
    static TCacheImagens& Global();

private:
    struct TEntrada {
        QDateTime modificado;
        qint64 tamanho = -1;
        QImage imagem;
    };
    QHash<QString, TEntrada> m_entradas;
    int m_decodificacoes = 0;
};
