#include "Arquivos.h"

#include <QFile>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace plat {

int RenomearSemSubstituir(const QString& origem, const QString& destino)
{
    const QByteArray de = QFile::encodeName(origem);
    const QByteArray para = QFile::encodeName(destino);
    if (::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, para.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
}

bool SincronizarDescritor(int fd)
{
    return ::fsync(fd) == 0;
}

namespace {
void sincronizar(const QString& caminho, int flags)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

void SincronizarArquivo(const QString& caminho)
{
    sincronizar(caminho, O_RDONLY);
}

void SincronizarPasta(const QString& pasta)
{
    sincronizar(pasta, O_RDONLY | O_DIRECTORY);
}

QString TextoErrno(int e)
{
    return QString::fromStdString(std::generic_category().message(e));
}

}  // namespace plat
