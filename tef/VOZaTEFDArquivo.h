#pragma once
// The exchange files of the payment managers: one field a line, "key = value", the key an identifier
// and a sequence ("003-000 = 1550"). A file is held as a sorted list of its lines; reads return one
// shared line object that the next read overwrites.
#include <VOZaInformacoes.h>

#include <QString>
#include <QStringList>
#include <memory>

// The local path of an exchange file named as the managers name it. "C:\TEF_DIAL\REQ\IntPos.001"
// lies under the folder of the terminal setting CAMINHOUNIDADEC (one key per drive letter; default
// the program folder + "unidades/C/"); every "\" becomes "/"; the rest of the name keeps its case.
QString VOZaTEFDCaminhoLocal(const QString& ANome);

// The bytes as the whole content of the exchange file named as the managers name it: a new owner-only
// file of its folder renamed over the name, so that the name never holds half a file. A symbolic link
// at the name raises EVOZaTEFDArquivoLink and nothing is written; any other failure EVOZaTEFDArquivo
// "Erro ao gravar o arquivo:". With ASincronizar the data and the name reach the disk first.
void VOZaTEFDGravarArquivo(const QString& ANome, const QByteArray& ABytes, bool ASincronizar);
// The bytes of the exchange file, never through a symbolic link (EVOZaTEFDArquivoLink); missing or no
// regular file: EVOZaTEFDArquivo "Arquivo: \r\n<name>\r\nnão encontrado"; above AMaximo bytes:
// EVOZaTEFDArquivoExcessivo with AExcessivo followed by the name.
QByteArray VOZaTEFDLerArquivo(const QString& ANome, qint64 AMaximo, const QString& AExcessivo);

class TVOZaTEFDLinha {
public:
    TVOZaTEFDLinha();
    virtual ~TVOZaTEFDLinha();
    TVOZaTEFDLinha(const TVOZaTEFDLinha&) = delete;
    TVOZaTEFDLinha& operator=(const TVOZaTEFDLinha&) = delete;

    // The raw text when there is one, else the key, " = " and the value when the identifier is not
    // 0, else empty.
    virtual QString GetLinha() const;
    // A text other than the current one replaces it and is parsed.
    virtual void SetLinha(const QString& AValue);

    QString Linha() const { return GetLinha(); }
    qint16 Identificacao() const { return m_identificacao; }
    qint16 Sequencia() const { return m_sequencia; }
    QString Chave() const;
    TVOZaInformacao* Informacao() const { return m_informacao.get(); }

    // "003-000": the identifier padded to 3 digits (4 or more written in full), the sequence padded
    // to 3 and cut to its first 3 when longer.
    static QString FormatarChave(int AIdentificacao, int ASequencia);

private:
    qint16 m_identificacao = 0;
    std::unique_ptr<TVOZaInformacao> m_informacao;
    QString m_linha;
    qint16 m_sequencia = 0;
};

class TVOZaTEFDArquivo {
public:
    // Above these a file is no exchange file of ours and is not loaded.
    static constexpr qint64 TamanhoMaximo = 64 * 1024;
    static constexpr int LinhasMaximas = 2000;

    TVOZaTEFDArquivo();
    ~TVOZaTEFDArquivo();
    TVOZaTEFDArquivo(const TVOZaTEFDArquivo&) = delete;
    TVOZaTEFDArquivo& operator=(const TVOZaTEFDArquivo&) = delete;

    void Clear() { m_conteudo.clear(); }
    int Count() const { return int(m_conteudo.size()); }
    // The lines in their order (compared without regard to case).
    const QStringList& Conteudo() const { return m_conteudo; }
    // Adds a raw line in its sorted place; a line equal to one held (ignoring case) is not added.
    void AdicionarLinha(const QString& ALinha);
    // The whole text, CR LF after every line.
    QString Texto() const;

    // Replaces the line of the key (the first whose text begins with key + " = "); an empty value
    // only removes it.
    void GravaInformacao(const QString& AChave, const QString& AInformacao);
    void GravaInformacao(int AIdentificacao, int ASequencia, const QString& AInformacao);
    void GravaInformacao(const QString& AChave, const TVOZaInformacao& AInformacao);
    void GravaInformacao(int AIdentificacao, int ASequencia, const TVOZaInformacao& AInformacao);

    // The shared line set to the key's line, or to key + " =  " (a value of one blank) when absent.
    TVOZaTEFDLinha* LeLinha(int AIdentificacao, int ASequencia);
    // The first sequence from 1 up whose stored value is empty after trimming (repeated fields).
    int SequenciaLivre(int AIdentificacao) const;
    TVOZaInformacao* LeInformacao(int AIdentificacao, int ASequencia);
    // The shared line set to the line at the (0-based) position.
    TVOZaTEFDLinha* Linha(int AIndex);
    TVOZaTEFDLinha* GetLinha(int AIndex) { return Linha(AIndex); }

    // Writes the lines in Windows-1252 with CR LF, creating or replacing the file (a missing folder
    // is not created): into a new owner-only file of the folder renamed over the name, so that the
    // name never holds half a file. An empty list over an existing file writes nothing. With
    // ADoFlushToDisk the data and the name go to the disk before it returns. A symbolic link at the
    // name raises EVOZaTEFDArquivoLink and nothing is written; other failures EVOZaTEFDArquivo.
    void GravarArquivo(const QString& ANomeArquivo, bool ADoFlushToDisk = false) const;
    // Clears, then loads the file: a byte-order mark selects UTF-8 or UTF-16, otherwise Windows-1252.
    // The name may hold wildcards. Missing, or no regular file: EVOZaTEFDArquivo
    // "Arquivo: \r\n<name>\r\nnão encontrado"; a symbolic link at the name: EVOZaTEFDArquivoLink (it is
    // never followed); above the limits: EVOZaTEFDArquivoExcessivo. The list stays empty on any failure.
    void LeArquivo(const QString& ANomeArquivo);

    // The count a line holds (instalments, voucher lines), taken only within 0 to AMaximo, the most
    // its field can hold: digits beyond it, or a negative number, raise EVOZaTEFDForaDoLimite naming
    // the line's key and ADescricao. Text that is no number reads 0, as any integer of the layout.
    static int Contagem(const TVOZaTEFDLinha& ALinha, int AMaximo, const QString& ADescricao);

    // Whether a file (or a wildcard pattern's match) exists; "." and ".." never count.
    static bool ArquivoExiste(const QString& ANomeArquivo);

private:
    int IndiceChave(const QString& AChave) const;

    QStringList m_conteudo;
    std::unique_ptr<TVOZaTEFDLinha> m_linha;
};
