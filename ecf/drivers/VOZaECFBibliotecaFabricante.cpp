/*
 * Turns a maker's DLL name into a path, vets that file and its folder, loads it and hands out its
 * functions by name. Funcao drives this: its first call runs Carregar, which resolves the path,
 * follows the links, checks permissions and only then loads; later calls go straight to the symbol
 * lookup. Executa pairs an operation with its clean-up, Copia brings a result file out, and the
 * private folder class gives the library a place to work. Failures leave as EVOZaECFErro, and
 * pointers already handed out die with Liberar.
 */
#include "VOZaECFBibliotecaFabricante.h"

#include <VOZaECFClass.h>
#include <VOZaECFTipos.h>

#include <PastaPrograma.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writable only by its owner, and that owner root or the user the program runs as.
bool Seguro(const QString& caminho)
{
    struct stat st {};
    // A file that cannot be examined counts as unsafe, so a failed stat refuses it instead of
    // letting it through.
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0)
        return false;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return false;
    return st.st_uid == 0 || st.st_uid == ::geteuid();
}

EVOZaECFErro ErroCarga(const QString& inicio, const char* nome, const QString& arquivo)
{
    return EVOZaECFErro(inicio + QString::fromLatin1(nome) + QStringLiteral(" de: ") + arquivo);
}

}  // namespace

TVOZaECFBibliotecaFabricante::TVOZaECFBibliotecaFabricante(TVOZaECFClass* ADriver, const QString& ANomeArquivo,
                                                           const QString& AInicioErroCarga)
    : m_driver(ADriver), m_nomeArquivo(ANomeArquivo), m_inicioErroCarga(AInicioErroCarga)
{
}

QString TVOZaECFBibliotecaFabricante::CaminhoBiblioteca(const QString& APathDLL, const QString& ANomeArquivo)
{
    QString nome = ANomeArquivo;
    // The test ignores case: "InterfaceEpson.DLL" loses its last four characters and becomes
    // "InterfaceEpson.so", while a name with another ending is kept whole.
    if (nome.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        nome = nome.left(nome.size() - 4) + QStringLiteral(".so");
    QString pasta = APathDLL.trimmed();
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (pasta.isEmpty())
        pasta = plat::PastaPrograma();
    else if (QDir::isRelativePath(pasta))
        pasta = plat::PastaPrograma() + pasta;
    // cleanPath folds the doubled separator left when the folder already ends in "/".
    return QDir::cleanPath(pasta + QLatin1Char('/') + nome);
}

QString TVOZaECFBibliotecaFabricante::CaminhoInseguro(const QString& ACaminho)
{
    // canonicalFilePath is empty for a missing file or a broken link; the given path then comes
    // back as the unsafe one, since an empty result would mean approval.
    const QString real = QFileInfo(ACaminho).canonicalFilePath();
    if (real.isEmpty())
        return ACaminho;
    if (!Seguro(real))
        return real;
    const QString pasta = QFileInfo(real).absolutePath();
    if (!Seguro(pasta))
        return pasta;
    return QString();
}

void TVOZaECFBibliotecaFabricante::Carregar(const char* ANome)
{
    // Without a driver the folder is empty, which CaminhoBiblioteca reads as the program folder.
    const QString caminho = CaminhoBiblioteca(m_driver ? m_driver->PathDLL() : QString(), m_nomeArquivo);
    const QFileInfo info(caminho);
    if (!info.exists()) {
        if (m_driver)
            m_driver->GravaLog("   Biblioteca não encontrada: " + QFile::encodeName(caminho));
        throw ErroCarga(m_inicioErroCarga, ANome, m_nomeArquivo);
    }
    // What is checked is what is opened: the file at the end of its links.
    const QString real = info.canonicalFilePath();
    const QString inseguro = CaminhoInseguro(real);
    if (!inseguro.isEmpty())
        throw EVOZaECFErro(QStringLiteral("Biblioteca recusada (permissões inseguras): ") + inseguro);
    if (m_driver)
        m_driver->GravaLog("   Biblioteca: " + QFile::encodeName(real));
    if (!m_biblioteca.Carregar(real)) {
        if (m_driver)
            m_driver->GravaLog("   " + m_biblioteca.Erro().toUtf8());
        throw ErroCarga(m_inicioErroCarga, ANome, m_nomeArquivo);
    }
}

void* TVOZaECFBibliotecaFabricante::Funcao(const char* ANome)
{
    if (!m_biblioteca.Carregada())
        Carregar(ANome);
    void* f = m_biblioteca.Procurar(ANome);
    if (!f)
        throw ErroCarga(m_inicioErroCarga, ANome, m_nomeArquivo);
    return f;
}

void TVOZaECFBibliotecaFabricante::Executa(const std::function<void()>& AOperacao,
                                           const std::function<void()>& ADevolve)
{
    try {
        AOperacao();
    } catch (...) {
        try {
            ADevolve();
        } catch (const std::exception& e) {
            m_driver->GravaLog(QByteArray("   ") + e.what());
        }
        throw;
    }
    // Outside the try on purpose: after a successful operation, a failure of ADevolve reaches the
    // caller.
    ADevolve();
}

void TVOZaECFBibliotecaFabricante::Copia(const QString& AOrigem, const QString& ADestino, const QString& ANomeMostrado)
{
    QFile de(AOrigem);
    QSaveFile para(ADestino);
    // The chain stops at the first failure. QSaveFile writes to a temporary file and replaces the
    // destination only in commit, so an earlier failure leaves the old destination as it was.
    const bool copiou = de.open(QIODevice::ReadOnly) && para.open(QIODevice::WriteOnly) &&
                        para.write(de.readAll()) >= 0 && para.commit();
    if (!copiou)
        throw EVOZaECFErro(QStringLiteral("Erro ao copiar: \r\n") + AOrigem + QStringLiteral("\r\npara\r\n") +
                           (ANomeMostrado.isEmpty() ? ADestino : ANomeMostrado));
}

TVOZaECFPastaPrivada::TVOZaECFPastaPrivada(const QString& APrefixo)
    : m_pasta(QDir::tempPath() + QLatin1Char('/') + APrefixo + QStringLiteral("-XXXXXX"))
{
    if (!m_pasta.isValid())
        throw EVOZaECFErro(QStringLiteral("Erro ao criar a pasta temporária: ") + m_pasta.errorString());
    QFile::setPermissions(m_pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
