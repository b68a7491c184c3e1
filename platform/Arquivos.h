#ifndef KESTRUNOVA_PLATFORM_ARQUIVOS_H
#define KESTRUNOVA_PLATFORM_ARQUIVOS_H
// File steps that Qt does not offer: a move that never replaces an existing file, and the flush of a
// file or folder to the disk.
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

}  // namespace plat

#endif  // KESTRUNOVA_PLATFORM_ARQUIVOS_H
