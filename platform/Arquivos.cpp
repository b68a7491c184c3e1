/*
 * Wraps POSIX file calls and hands failures back as errno values, flags or empty states; only
 * LerArquivoAte throws, for a file over its cap. The writers share gravarTudo, and
 * GravarAtomicamente puts a temporary file, a rename and optional flushes around it. The EstadoDe
 * functions and EstadoDoDescritor fill the same struct, which AgoraNs gives the moment to judge
 * by. TravaArquivo keeps its lock for as long as its descriptor is open.
 */
#include "Arquivos.h"

#include <QFile>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plat {

EArquivoGrandeDemais::EArquivoGrandeDemais(const QString& caminho, qint64 limite)
    : Erro(QStringLiteral("O arquivo \"%1\" tem mais de %2.").arg(caminho, TextoTamanho(limite)))
{
}

std::optional<QByteArray> LerArquivoAte(const QString& caminho, qint64 limite, QString* erro)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = f.errorString();
        return std::nullopt;
    }
    // Refuses by size before reading; a sequential device has no size to ask for, so it is judged
    // only after the read.
    if (!f.isSequential() && f.size() > limite)
        throw EArquivoGrandeDemais(caminho, limite);
    // The extra byte tells a full file from one too large: with a limit of 10, a file of 10 bytes
    // passes and one of 11 throws below.
    QByteArray dados = f.read(limite + 1);
    if (f.error() != QFileDevice::NoError) {
        if (erro)
            *erro = f.errorString();
        return std::nullopt;
    }
    if (dados.size() > limite)
        throw EArquivoGrandeDemais(caminho, limite);
    return dados;
}

QString TextoTamanho(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = 1024 * kib;
    // Only exact multiples get the larger unit: 65536 gives "64 KiB", while 1536 leaves a
    // remainder and stays "1536 bytes".
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes >= kib && bytes % kib == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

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

int gravarTudo(int fd, const QByteArray& dados)
{
    qsizetype feito = 0;
    while (feito < dados.size()) {
        // write may take fewer bytes than asked, so each turn goes on from feito.
        const ssize_t n = ::write(fd, dados.constData() + feito, size_t(dados.size() - feito));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of zero sets no errno; EIO stands for it, and the loop cannot spin without
        // progress.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        feito += n;
    }
    return 0;
}

}  // namespace

int AcrescentarArquivo(const QString& caminho, const QByteArray& dados)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const int erro = gravarTudo(fd, dados);
    ::close(fd);
    return erro;
}

int GravarAtomicamente(const QString& destino, const QByteArray& dados, bool sincronizar)
{
    const QByteArray final = QFile::encodeName(destino);
    struct stat st {};
    if (::lstat(final.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return ELOOP;
    const qsizetype barra = final.lastIndexOf('/');
    // The temporary file must share the destination's folder, as rename does not cross file
    // systems. "nota.xml" gives ".", "/nota.xml" gives "/" and "/tmp/nota.xml" gives "/tmp".
    const QByteArray pasta = barra < 0 ? QByteArray(".") : barra == 0 ? QByteArray("/") : final.left(barra);
    // A hidden name of the folder: mkostemp creates it with O_EXCL, so nothing planted under that
    // name is opened, and with mode 0600.
    QByteArray modelo = pasta + "/." + final.mid(barra + 1) + ".XXXXXX";
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int erro = gravarTudo(fd, dados);
    if (erro == 0 && ::fchmod(fd, 0600) != 0)
        erro = errno;
    // The data is flushed before the rename; otherwise a crash could leave the new name on content
    // that never reached the disk.
    if (erro == 0 && sincronizar && !SincronizarDescritor(fd))
        erro = errno;
    // close runs whatever happened before, but its errno counts only when no earlier step failed,
    // so the first cause is the one returned.
    if (::close(fd) != 0 && erro == 0)
        erro = errno;
    if (erro == 0 && ::rename(modelo.constData(), final.constData()) != 0)
        erro = errno;
    if (erro != 0) {
        ::unlink(modelo.constData());
        return erro;
    }
    // The rename is a change to the folder, so the folder needs its own flush. A failure here is
    // not reported, since the new content is already in place.
    if (sincronizar)
        SincronizarPasta(QFile::decodeName(pasta));
    return 0;
}

int LerSemSeguirLink(const QString& caminho, qint64 maximo, QByteArray& dados)
{
    dados.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Closes the descriptor on each return below. The errno being returned is copied before the
    // destructor runs, so close cannot change it.
    struct Fechar {
        int fd;
        ~Fechar() { ::close(fd); }
    } fechar{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    // The check is made on the open descriptor, so it concerns the same file that is read, even if
    // the name is replaced meanwhile.
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    QByteArray lidos;
    char bloco[16384];
    for (;;) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        // Tested before the append, and dados is assigned only after the loop, so a failure leaves
        // it empty.
        if (lidos.size() + n > maximo)
            return EFBIG;
        lidos.append(bloco, n);
    }
    dados = lidos;
    return 0;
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

namespace {
qint64 nanossegundos(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

EstadoArquivo estado(const struct stat& st)
{
    EstadoArquivo e;
    e.existe = true;
    e.dispositivo = qint64(st.st_dev);
    e.inode = qint64(st.st_ino);
    e.tamanho = qint64(st.st_size);
    e.modo = qint64(st.st_mode);
    e.modificadoNs = nanossegundos(st.st_mtim);
    e.alteradoNs = nanossegundos(st.st_ctim);
    return e;
}
}  // namespace

bool EstadoArquivo::regular() const
{
    return existe && S_ISREG(mode_t(modo));
}

bool EstadoArquivo::confiavel(qint64 tomadoEm) const
{
    // The newer of the two times counts. Taken at 12 s, a state last changed at 10 s passes and
    // one changed at 10.5 s does not; a time in the future gives a negative difference and fails
    // too.
    return existe && tomadoEm - qMax(modificadoNs, alteradoNs) >= qint64(2) * 1000000000;
}

EstadoArquivo EstadoDe(const QString& caminho)
{
    return caminho.isEmpty() ? EstadoArquivo() : EstadoDe(QFile::encodeName(caminho));
}

EstadoArquivo EstadoDe(const QByteArray& nomeLocal)
{
    struct stat st {};
    if (nomeLocal.isEmpty() || ::stat(nomeLocal.constData(), &st) != 0)
        return EstadoArquivo();
    return estado(st);
}

EstadoArquivo EstadoDoDescritor(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return EstadoArquivo();
    return estado(st);
}

TravaArquivo::TravaArquivo(const QString& arquivo, bool esperar)
{
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_falhouAoAbrir = true;
        m_erro = errno;
        return;
    }
    int r;
    // A signal can interrupt the wait, which is then resumed; other errors, such as EWOULDBLOCK
    // from LOCK_NB, end the loop.
    do
        r = ::flock(fd, LOCK_EX | (esperar ? 0 : LOCK_NB));
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        m_erro = errno;
        ::close(fd);
        return;
    }
    // Set only once the lock is held, so travada() and the destructor need no other flag.
    m_fd = fd;
}

TravaArquivo::~TravaArquivo()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 AgoraNs()
{
    timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return nanossegundos(t);
}

}  // namespace plat
