/*
 * Base behaviour of the SAT drivers, plus the process-wide registry of driver factories. The base
 * commands raise a "not implemented" error, so a derived driver overrides what its device can do.
 * Inicializar and DesInicializar go through the virtual load and unload methods. BindDLLFunction
 * resolves entry points for derived drivers and keeps the libraries they came from in
 * m_bibliotecas, until unloading or destruction.
 */
#include "VOZaSATClass.h"

#include "VOZaSAT.h"
#include "VOZaSATErro.h"

#include <BibliotecaDinamica.h>

#include <QFileInfo>
#include <map>
#include <mutex>
#include <vector>

// Libraries the driver loaded, by the name each was loaded with. The owner's NomeDLL may change
// between two bindings (a failed start, a new name, a second start): the entry points already
// bound stay valid, because the library they came from is released only by UnLoadDLLFunctions.
struct TVOZaSATClass::Bibliotecas {
    // Held by unique_ptr so that a library keeps its address when the vector grows: a pointer
    // returned by Procurar stays good until the list is cleared.
    std::vector<std::unique_ptr<plat::BibliotecaDinamica>> carregadas;

    plat::BibliotecaDinamica* Procurar(const QString& nome)
    {
        for (auto& b : carregadas) {
            if (b->Arquivo() == nome)
                return b.get();
        }
        return nullptr;
    }
};

namespace {

std::mutex& MutexFabricas()
{
    // A function-local static is built on first use, so a driver may register itself from another
    // file's static initializer whatever the initialization order.
    static std::mutex m;
    return m;
}

std::map<TVOZaSATModelo, TVOZaSATFabricaDriver>& Fabricas()
{
    static std::map<TVOZaSATModelo, TVOZaSATFabricaDriver> f;
    return f;
}

bool TemPasta(const QString& nome)
{
    // Both separators count, since a Windows path may be written with either one.
    return nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\'));
}

}  // namespace

void RegistrarDriverSAT(TVOZaSATModelo modelo, TVOZaSATFabricaDriver fabrica)
{
    const std::lock_guard<std::mutex> trava(MutexFabricas());
    // The map never holds an empty function, and erasing a model that was not registered does
    // nothing.
    if (fabrica)
        Fabricas()[modelo] = std::move(fabrica);
    else
        Fabricas().erase(modelo);
}

TVOZaSATFabricaDriver FabricaDriverSAT(TVOZaSATModelo modelo)
{
    const std::lock_guard<std::mutex> trava(MutexFabricas());
    const auto it = Fabricas().find(modelo);
    // The factory is returned as a copy made under the lock. The caller runs it after the lock is
    // released, so a factory may itself use the registry without deadlock.
    return it == Fabricas().end() ? TVOZaSATFabricaDriver() : it->second;
}

TVOZaSATClass::TVOZaSATClass(TVOZaSAT* AOwner)
    : fpOwner(AOwner), fpModeloStr(QStringLiteral("Não Definido")), m_bibliotecas(std::make_unique<Bibliotecas>())
{
    if (!fpOwner)
        throw EVOZaSATErro(QStringLiteral("Essa Classe deve ser instanciada por TVOZaSAT"));
}

TVOZaSATClass::~TVOZaSATClass() = default;

QString TVOZaSATClass::GetModeloStr() const
{
    return fpModeloStr;
}

void TVOZaSATClass::NaoImplementada(const char* operacao) const
{
    // ModeloStr goes through the virtual GetModeloStr, so the message names the derived driver's
    // model.
    throw EVOZaSATErro(QStringLiteral("Procedure: %1 \n não implementada para o SAT: %2")
                           .arg(QString::fromLatin1(operacao), ModeloStr()));
}

void TVOZaSATClass::LoadDLLFunctions()
{
    // Inicializar therefore raises on a driver that does not override this, while DesInicializar
    // on the same driver simply clears an empty list.
    NaoImplementada("LoadDLLFunctions");
}

void TVOZaSATClass::UnLoadDLLFunctions()
{
    // Entry points obtained from these libraries must not be called after this; a derived driver
    // has to null its own pointers first.
    m_bibliotecas->carregadas.clear();
}

void TVOZaSATClass::BindDLLFunction(const QString& FuncName, void*& FuncPtr)
{
    if (FuncPtr)
        return;
    const QString nome = fpOwner->NomeDLL();
    // Only a name with a folder can be checked here. A bare name such as "sat.dll" is left to the
    // system loader, which searches its own directories.
    if (TemPasta(nome) && !QFileInfo(nome).isFile())
        throw EVOZaSATErro(QStringLiteral("Arquivo não encontrado: ") + nome);

    plat::BibliotecaDinamica* biblioteca = m_bibliotecas->Procurar(nome);
    if (!biblioteca) {
        auto nova = std::make_unique<plat::BibliotecaDinamica>();
        // A library enters the list only once loaded. A failed one is destroyed at the end of this
        // block, so the next binding tries the file again.
        if (nova->Carregar(nome)) {
            biblioteca = nova.get();
            m_bibliotecas->carregadas.push_back(std::move(nova));
        }
    }
    // A library that did not load and a name it lacks both end as null here and share the error
    // below.
    void* p = biblioteca ? biblioteca->Procurar(FuncName.toLatin1().constData()) : nullptr;
    if (!p)
        throw EVOZaSATErro(QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2").arg(FuncName, nome));
    FuncPtr = p;
}

void TVOZaSATClass::Inicializar()
{
    LoadDLLFunctions();
}

void TVOZaSATClass::DesInicializar()
{
    UnLoadDLLFunctions();
}

QByteArray TVOZaSATClass::AssociarAssinatura(const QByteArray&, const QByteArray&)
{
    // No return is needed, here or in the commands below, because NaoImplementada is declared
    // noreturn.
    NaoImplementada("AssociarAssinatura");
}

QByteArray TVOZaSATClass::AtivarSAT(int, const QByteArray&, int)
{
    NaoImplementada("AtivarSAT");
}

QByteArray TVOZaSATClass::AtualizarSoftwareSAT()
{
    NaoImplementada("AtualizarSoftwareSAT");
}

QByteArray TVOZaSATClass::BloquearSAT()
{
    NaoImplementada("BloquearSAT");
}

QByteArray TVOZaSATClass::CancelarUltimaVenda(const QByteArray&, const QByteArray&)
{
    NaoImplementada("CancelarUltimaVenda");
}

QByteArray TVOZaSATClass::ComunicarCertificadoICPBRASIL(const QByteArray&)
{
    NaoImplementada("ComunicarCertificadoICPBRASIL");
}

QByteArray TVOZaSATClass::ConfigurarInterfaceDeRede(const QByteArray&)
{
    NaoImplementada("ConfigurarInterfaceDeRede");
}

QByteArray TVOZaSATClass::ConsultarNumeroSessao(int)
{
    NaoImplementada("ConsultarNumeroSessao");
}

QByteArray TVOZaSATClass::ConsultarSAT()
{
    NaoImplementada("ConsultarSAT");
}

QByteArray TVOZaSATClass::ConsultarStatusOperacional()
{
    NaoImplementada("ConsultarStatusOperacional");
}

QByteArray TVOZaSATClass::DesbloquearSAT()
{
    NaoImplementada("DesbloquearSAT");
}

QByteArray TVOZaSATClass::EnviarDadosVenda(const QByteArray&)
{
    NaoImplementada("EnviarDadosVenda");
}

QByteArray TVOZaSATClass::ExtrairLogs()
{
    NaoImplementada("ExtrairLogs");
}

QByteArray TVOZaSATClass::TesteFimAFim(const QByteArray&)
{
    NaoImplementada("TesteFimAFim");
}

QByteArray TVOZaSATClass::TrocarCodigoDeAtivacao(const QByteArray&, int, const QByteArray&)
{
    NaoImplementada("TrocarCodigoDeAtivacao");
}
