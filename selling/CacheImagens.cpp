#include "CacheImagens.h"

#include <QFileInfo>
#include <QImageReader>

QImage LerImagemArquivo(const QString& caminho)
{
    if (caminho.trimmed().isEmpty())
        return {};
    QImageReader leitor(caminho);
    leitor.setAutoTransform(true);
    // A failed read gives a null image: the panel is painted without a picture.
    return leitor.read();
}

QImage TCacheImagens::Imagem(const QString& caminho)
{
    if (caminho.trimmed().isEmpty())
        return {};
    const QFileInfo info(caminho);
    if (!info.isFile()) {
        m_entradas.remove(caminho);
        return {};
    }
    const QDateTime modificado = info.lastModified();
    const qint64 tamanho = info.size();
    auto it = m_entradas.find(caminho);
    if (it != m_entradas.end() && it->modificado == modificado && it->tamanho == tamanho)
        return it->imagem;
    if (it == m_entradas.end() && m_entradas.size() >= Limite)
        m_entradas.clear();
    ++m_decodificacoes;
    // An undecodable file is kept too, as an empty picture: it is not read again until it changes.
    TEntrada e{modificado, tamanho, LerImagemArquivo(caminho)};
    m_entradas.insert(caminho, e);
    return e.imagem;
}

void TCacheImagens::Limpar()
{
    m_entradas.clear();
}

TCacheImagens& TCacheImagens::Global()
{
    static TCacheImagens cache;
    return cache;
}
