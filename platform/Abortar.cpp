/*
 * Decides what becomes of an exception: a quiet end, or a log line followed by a box.
 * ExecutarComando sorts what an action throws: EAbort stops there, other std::exception objects go
 * to RelatarErro, and the rest to RelatarErroDesconhecido. Both log through registrar before
 * showing the box, so the line is written while the box is still to be answered.
 */
#include "Abortar.h"

#include "Mensagens.h"
#include "PastaPrograma.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace plat {

void Abort()
{
    throw EAbort();
}

Erro::Erro(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}

namespace {
QString nomeClasse(const std::exception& e)
{
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free as the deleter. A nonzero status falls
    // back to the raw typeid name.
    std::unique_ptr<char, void (*)(void*)> nome(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && nome ? nome.get() : typeid(e).name());
}

void registrar(const QString& classe, const QString& mensagem)
{
    const QString pasta = PastaPrograma() + QStringLiteral("Log");
    QDir().mkpath(pasta);
    QFile f(pasta + QStringLiteral("/erros.log"));
    // A log that cannot be opened is skipped, so the user still gets the box.
    if (f.open(QIODevice::Append | QIODevice::Text)) {
        QTextStream s(&f);
        s << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << "  " << classe << ": "
          << mensagem << "\n";
    }
}
}  // namespace

void RelatarErro(const std::exception& e)
{
    const QString classe = nomeClasse(e);
    const QString mensagem = QString::fromUtf8(e.what());
    registrar(classe, mensagem);
    // The user reads the message; the class is for the log (and stands in for an empty message).
    MostrarMensagem(QStringLiteral("Erro"), mensagem.trimmed().isEmpty() ? classe : mensagem, Icone::Erro);
}

void RegistrarErro(const QString& origem, const QString& mensagem)
{
    registrar(origem, mensagem);
}

void RelatarErroDesconhecido()
{
    registrar(QStringLiteral("?"), QStringLiteral("erro desconhecido"));
    MostrarMensagem(QStringLiteral("Erro"), QStringLiteral("Erro desconhecido."), Icone::Erro);
}

bool ExecutarComando(const std::function<void()>& acao)
{
    // EAbort derives from std::exception, so its handler has to come first.
    try {
        acao();
        return true;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        RelatarErro(e);
    } catch (...) {
        RelatarErroDesconhecido();
    }
    return false;
}

}  // namespace plat
