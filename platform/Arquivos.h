#ifndef KESTRUNOVA_PLATFORM_ARQUIVOS_H
#define KESTRUNOVA_PLATFORM_ARQUIVOS_H
// File steps that Qt does not offer: a move that never replaces an existing file, the flush of a
// file or folder to the disk, a file's state to tell one version of it from another, the system's
// lock on a file, and a file read whole up to a cap.
#include "Abortar.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace plat {

// A file refused for its size: it holds more than its reader reads. The message names the file and
// the cap: "O arquivo "/tmp/nota.xml" tem mais de 10 MiB.".
class EArquivoGrandeDemais : public Erro {
public:
    EArquivoGrandeDemais(const QString& caminho, qint64 limite);
};

// The whole file when it holds at most `limite` bytes. A file a user picks, or finds where the
// program reads outside data, is never read beyond its reader's cap: a larger one throws
// EArquivoGrandeDemais without being read (a file growing meanwhile, or a device, is read to the cap
// and one byte more at most). A file that cannot be opened or read gives nothing, with the system's
// text in `erro` when asked, so each reader keeps its own words for a missing file.
std::optional<QByteArray> LerArquivoAte(const QString& caminho, qint64 limite, QString* erro = nullptr);
// A size as the messages write it: "10 MiB", "64 KiB", "900 bytes".
QString TextoTamanho(qint64 bytes);

// Moves origem to destino only when destino does not exist (renameat2 with RENAME_NOREPLACE), so of
// two writers one gets EEXIST. 0 on success, else the errno of the failure.
int RenomearSemSubstituir(const QString& origem, const QString& destino);

// Writes the bytes as the whole new content of `destino`: into a new file of the same folder, created
// exclusively and readable by its owner only, then renamed over the name, so that a reader sees the
// old content or the whole new one. A symbolic link at `destino` is refused (ELOOP), never written
// through nor replaced; the rename itself never follows one. With `sincronizar` the data, and after
// the rename the folder's names, go to the disk. 0 on success, else the errno of the step that failed
// (the temporary file removed).
int GravarAtomicamente(const QString& destino, const QByteArray& dados, bool sincronizar);

// Appends the bytes to the end of the file (a log), creating it readable by its owner only; an
// existing file keeps its mode. 0 on success, else the errno of the step that failed.
int AcrescentarArquivo(const QString& caminho, const QByteArray& dados);

// Reads a regular file without following a symbolic link at its name and without waiting on a FIFO
// or device planted there. 0 on success; ELOOP for a symbolic link, EINVAL for anything but a
// regular file, EFBIG when it holds more than `maximo` bytes (the data left empty), else the errno of
// the step that failed (ENOENT when there is nothing).
int LerSemSeguirLink(const QString& caminho, qint64 maximo, QByteArray& dados);

// Flushes an open file's data to the disk; false when fsync fails.
bool SincronizarDescritor(int fd);
// Opens the file and flushes it to the disk; errors are ignored (they cost durability only).
void SincronizarArquivo(const QString& caminho);
// Makes the names in the folder durable (a new or renamed entry); errors are ignored.
void SincronizarPasta(const QString& pasta);

// The system's text of an errno.
QString TextoErrno(int e);

// What tells one version of a file (or folder) from another without reading it: its identity, size,
// mode and its modification and change times to the nanosecond. A file replaced whole gets a new
// inode even when its size and second stay the same; the nanosecond times catch a rewrite in place,
// and the change time a writer that puts an old modification time back.
struct EstadoArquivo {
    bool existe = false;
    qint64 dispositivo = 0;
    qint64 inode = 0;
    qint64 tamanho = 0;
    qint64 modo = 0;
    qint64 modificadoNs = 0;  // since the epoch
    qint64 alteradoNs = 0;

    bool operator==(const EstadoArquivo&) const = default;
    bool regular() const;
    // File times come from a clock that advances in ticks (a few milliseconds, a whole second on some
    // file systems), so a change made in the tick of this state can leave every field as it was. A
    // state whose times are two seconds older than the moment `tomadoEm` (AgoraNs) it was taken cannot
    // be confused with a later change; a younger one vouches for nothing.
    bool confiavel(qint64 tomadoEm) const;
};

// For tables keyed by a file's version.
inline size_t qHash(const EstadoArquivo& e, size_t semente = 0)
{
    return qHashMulti(semente, e.existe, e.dispositivo, e.inode, e.tamanho, e.modo, e.modificadoNs, e.alteradoNs);
}

// The state of the file at that path (after symbolic links); not `existe` when it cannot be examined.
EstadoArquivo EstadoDe(const QString& caminho);
// The same of a path already in the system's encoding (QFile::encodeName), for callers that look often.
EstadoArquivo EstadoDe(const QByteArray& nomeLocal);
// The same of an open file.
EstadoArquivo EstadoDoDescritor(int fd);
// The system's lock on a file opened for it (made when missing, readable by its owner only): it goes
// with the process however that ends, where a lock file that names its owner is left behind by a
// process killed while taking it. Closing lets go of it. The file itself stays: removed, it could be
// locked by one process that opened it just before while the next one locks a new file.
class TravaArquivo {
public:
    // `esperar`: until another holder lets go; otherwise a file held elsewhere is left unlocked,
    // with EWOULDBLOCK as the error.
    TravaArquivo(const QString& arquivo, bool esperar);
    ~TravaArquivo();
    TravaArquivo(const TravaArquivo&) = delete;
    TravaArquivo& operator=(const TravaArquivo&) = delete;

    bool travada() const { return m_fd >= 0; }
    // When not locked: whether the file could not even be opened, and the errno of the step that failed.
    bool falhouAoAbrir() const { return m_falhouAoAbrir; }
    int erro() const { return m_erro; }

private:
    int m_fd = -1;
    bool m_falhouAoAbrir = false;
    int m_erro = 0;
};

// The machine's real clock in nanoseconds since the epoch, the one the file times come from (not the
// program's clock, which a test may set).
qint64 AgoraNs();

}  // namespace plat

#endif  // KESTRUNOVA_PLATFORM_ARQUIVOS_H
