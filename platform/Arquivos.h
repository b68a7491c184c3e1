#ifndef KESTRUNOVA_PLATFORM_ARQUIVOS_H
#define KESTRUNOVA_PLATFORM_ARQUIVOS_H
// File steps that Qt does not offer: a move that never replaces an existing file, the flush of a
// file or folder to the disk, and a file's state to tell one version of it from another.
#include <QString>

namespace plat {

// Moves origem to destino only when destino does not exist (renameat2 with RENAME_NOREPLACE), so of
// two writers one gets EEXIST. 0 on success, else the errno of the failure.
int RenomearSemSubstituir(const QString& origem, const QString& destino);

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

// The state of the file at that path (after symbolic links); not `existe` when it cannot be examined.
EstadoArquivo EstadoDe(const QString& caminho);
// The same of a path already in the system's encoding (QFile::encodeName), for callers that look often.
EstadoArquivo EstadoDe(const QByteArray& nomeLocal);
// The same of an open file.
EstadoArquivo EstadoDoDescritor(int fd);
// The machine's real clock in nanoseconds since the epoch, the one the file times come from (not the
// program's clock, which a test may set).
qint64 AgoraNs();

}  // namespace plat

#endif  // KESTRUNOVA_PLATFORM_ARQUIVOS_H
