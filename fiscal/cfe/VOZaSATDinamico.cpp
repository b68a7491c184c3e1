/*
 * Runs the SAT commands through function pointers taken from the device library. LoadDLLFunctions
 * binds the pointers and must succeed before commands are used; UnLoadDLLFunctions clears them and
 * then releases the library. A command first checks its pointer with Exigir, then gathers the
 * session number and, except for ConsultarSAT, an activation code, and makes the call through
 * Chamar. Chamar copies the answer and adds the elapsed time to a counter shared by the whole
 * process.
 */
#include "VOZaSATDinamico.h"

#include "VOZaSAT.h"
#include "VOZaSATErro.h"

#include <QElapsedTimer>

#include <atomic>

namespace {

// Atomic because drivers in different threads may add to it at the same time.
std::atomic<qint64> g_tempoNaBiblioteca{0};

// The library keeps its buffer; a null answer is an empty one. The call's wall time is the device's.
template <typename F, typename... A>
QByteArray Chamar(F f, A... argumentos)
{
    QElapsedTimer relogio;
    relogio.start();
    const char* resposta = f(argumentos...);
    // The clock is read before the answer is copied, so the copy is not charged to the device.
    g_tempoNaBiblioteca += relogio.nsecsElapsed();
    // The copy ends at the first zero byte. It has to be made now, because the buffer belongs to
    // the library and a later call may reuse it.
    return resposta ? QByteArray(resposta) : QByteArray();
}

// An entry point called before the binding (or after the release) would jump to nothing.
template <typename F>
F Exigir(F ponteiro, const char* nome)
{
    if (!ponteiro)
        throw EVOZaSATErro(QStringLiteral("Função %1 da biblioteca do SAT não carregada").arg(QLatin1String(nome)));
    return ponteiro;
}

}  // namespace

qint64 TempoNaBibliotecaSATNs()
{
    return g_tempoNaBiblioteca;
}

TVOZaSATDinamico::~TVOZaSATDinamico()
{
    // The qualified name makes plain that no override of a further derived class runs here: that
    // part of the object is already destroyed.
    TVOZaSATDinamico::UnLoadDLLFunctions();
}

template <typename F>
void TVOZaSATDinamico::Ligar(const char* nome, F& ponteiro)
{
    // BindDLLFunction takes a void*&, so the typed pointer travels through a local copy. If
    // binding raises, the assignment below is skipped and the member keeps its former value.
    void* p = reinterpret_cast<void*>(ponteiro);
    BindDLLFunction(QString::fromLatin1(nome), p);
    ponteiro = reinterpret_cast<F>(p);
}

void TVOZaSATDinamico::LoadDLLFunctions()
{
    // The first entry point that cannot be bound raises and ends the sequence; those before it
    // stay bound. Calling again skips them and goes on from the missing one. The text must match
    // the exported name exactly, and the pointer's type must match its signature, which nothing
    // checks at run time.
    Ligar("AssociarAssinatura", xSAT_AssociarAssinatura);
    Ligar("AtivarSAT", xSAT_AtivarSAT);
    Ligar("AtualizarSoftwareSAT", xSAT_AtualizarSoftwareSAT);
    Ligar("BloquearSAT", xSAT_BloquearSAT);
    Ligar("CancelarUltimaVenda", xSAT_CancelarUltimaVenda);
    Ligar("ComunicarCertificadoICPBRASIL", xSAT_ComunicarCertificadoICPBRASIL);
    Ligar("ConfigurarInterfaceDeRede", xSAT_ConfigurarInterfaceDeRede);
    Ligar("ConsultarNumeroSessao", xSAT_ConsultarNumeroSessao);
    Ligar("ConsultarSAT", xSAT_ConsultarSAT);
    Ligar("ConsultarStatusOperacional", xSAT_ConsultarStatusOperacional);
    Ligar("DesbloquearSAT", xSAT_DesbloquearSAT);
    Ligar("EnviarDadosVenda", xSAT_EnviarDadosVenda);
    Ligar("ExtrairLogs", xSAT_ExtrairLogs);
    Ligar("TesteFimAFim", xSAT_TesteFimAFim);
    Ligar("TrocarCodigoDeAtivacao", xSAT_TrocarCodigoDeAtivacao);
}

void TVOZaSATDinamico::UnLoadDLLFunctions()
{
    // The pointers go first: none may outlive the library they point into.
    xSAT_AssociarAssinatura = nullptr;
    xSAT_AtivarSAT = nullptr;
    xSAT_AtualizarSoftwareSAT = nullptr;
    xSAT_BloquearSAT = nullptr;
    xSAT_CancelarUltimaVenda = nullptr;
    xSAT_ComunicarCertificadoICPBRASIL = nullptr;
    xSAT_ConfigurarInterfaceDeRede = nullptr;
    xSAT_ConsultarNumeroSessao = nullptr;
    xSAT_ConsultarSAT = nullptr;
    xSAT_ConsultarStatusOperacional = nullptr;
    xSAT_DesbloquearSAT = nullptr;
    xSAT_EnviarDadosVenda = nullptr;
    xSAT_ExtrairLogs = nullptr;
    xSAT_TesteFimAFim = nullptr;
    xSAT_TrocarCodigoDeAtivacao = nullptr;
    // Called by qualified name to reach the base step, which drops the libraries; an unqualified
    // call would recurse into this method.
    TVOZaSATClass::UnLoadDLLFunctions();
}

int TVOZaSATDinamico::Sessao() const
{
    return fpOwner->numeroSessao();
}

QByteArray TVOZaSATDinamico::Codigo() const
{
    // Returned by value. In the commands the temporary lives until the end of the full expression
    // holding the call, so its constData stays valid while the library reads it. Storing that
    // pointer in a variable first would leave it dangling.
    return fpOwner->codigoDeAtivacao();
}

QByteArray TVOZaSATDinamico::AssociarAssinatura(const QByteArray& CNPJvalue, const QByteArray& assinaturaCNPJs)
{
    // Checked in a statement of its own, so an unbound library raises before the owner is asked
    // for the activation code. The other commands follow the same order.
    const auto f = Exigir(xSAT_AssociarAssinatura, "AssociarAssinatura");
    return Chamar(f, Sessao(), Codigo().constData(), CNPJvalue.constData(), assinaturaCNPJs.constData());
}

QByteArray TVOZaSATDinamico::AtivarSAT(int subComando, const QByteArray& CNPJ, int cUF)
{
    const auto f = Exigir(xSAT_AtivarSAT, "AtivarSAT");
    // Here subComando comes before the activation code, unlike the extra arguments of the other
    // commands. It sits beside the session number and both are int, so the compiler would not
    // notice a swap.
    return Chamar(f, Sessao(), subComando, Codigo().constData(), CNPJ.constData(), cUF);
}

QByteArray TVOZaSATDinamico::AtualizarSoftwareSAT()
{
    const auto f = Exigir(xSAT_AtualizarSoftwareSAT, "AtualizarSoftwareSAT");
    return Chamar(f, Sessao(), Codigo().constData());
}

QByteArray TVOZaSATDinamico::BloquearSAT()
{
    const auto f = Exigir(xSAT_BloquearSAT, "BloquearSAT");
    return Chamar(f, Sessao(), Codigo().constData());
}

QByteArray TVOZaSATDinamico::CancelarUltimaVenda(const QByteArray& chave, const QByteArray& dadosCancelamento)
{
    const auto f = Exigir(xSAT_CancelarUltimaVenda, "CancelarUltimaVenda");
    // The key precedes the cancellation data; both are plain text pointers, so their order is not
    // checked by the compiler either.
    return Chamar(f, Sessao(), Codigo().constData(), chave.constData(), dadosCancelamento.constData());
}

QByteArray TVOZaSATDinamico::ComunicarCertificadoICPBRASIL(const QByteArray& certificado)
{
    const auto f = Exigir(xSAT_ComunicarCertificadoICPBRASIL, "ComunicarCertificadoICPBRASIL");
    return Chamar(f, Sessao(), Codigo().constData(), certificado.constData());
}

QByteArray TVOZaSATDinamico::ConfigurarInterfaceDeRede(const QByteArray& dadosConfiguracao)
{
    const auto f = Exigir(xSAT_ConfigurarInterfaceDeRede, "ConfigurarInterfaceDeRede");
    return Chamar(f, Sessao(), Codigo().constData(), dadosConfiguracao.constData());
}

QByteArray TVOZaSATDinamico::ConsultarNumeroSessao(int cNumeroDeSessao)
{
    const auto f = Exigir(xSAT_ConsultarNumeroSessao, "ConsultarNumeroSessao");
    // Two session numbers are sent: first the one of this query, last the one being asked about.
    return Chamar(f, Sessao(), Codigo().constData(), cNumeroDeSessao);
}

QByteArray TVOZaSATDinamico::ConsultarSAT()
{
    const auto f = Exigir(xSAT_ConsultarSAT, "ConsultarSAT");
    // The one entry point that takes no activation code, so the owner is not asked for it.
    return Chamar(f, Sessao());
}

QByteArray TVOZaSATDinamico::ConsultarStatusOperacional()
{
    const auto f = Exigir(xSAT_ConsultarStatusOperacional, "ConsultarStatusOperacional");
    return Chamar(f, Sessao(), Codigo().constData());
}

QByteArray TVOZaSATDinamico::DesbloquearSAT()
{
    const auto f = Exigir(xSAT_DesbloquearSAT, "DesbloquearSAT");
    return Chamar(f, Sessao(), Codigo().constData());
}

QByteArray TVOZaSATDinamico::EnviarDadosVenda(const QByteArray& dadosVenda)
{
    const auto f = Exigir(xSAT_EnviarDadosVenda, "EnviarDadosVenda");
    // The bytes go out unchanged, in whatever encoding the caller prepared. No length is passed,
    // so the library can find the end only by the terminating zero, and a zero byte inside the
    // data would cut it short.
    return Chamar(f, Sessao(), Codigo().constData(), dadosVenda.constData());
}

QByteArray TVOZaSATDinamico::ExtrairLogs()
{
    const auto f = Exigir(xSAT_ExtrairLogs, "ExtrairLogs");
    return Chamar(f, Sessao(), Codigo().constData());
}

QByteArray TVOZaSATDinamico::TesteFimAFim(const QByteArray& dadosVenda)
{
    const auto f = Exigir(xSAT_TesteFimAFim, "TesteFimAFim");
    return Chamar(f, Sessao(), Codigo().constData(), dadosVenda.constData());
}

QByteArray TVOZaSATDinamico::TrocarCodigoDeAtivacao(const QByteArray& codigoDeAtivacaoOuEmergencia, int opcao,
                                                    const QByteArray& novoCodigo)
{
    const auto f = Exigir(xSAT_TrocarCodigoDeAtivacao, "TrocarCodigoDeAtivacao");
    // An empty first argument means the owner's current code; a filled one, such as an emergency
    // code, is sent instead. The named copy keeps the buffer alive during the call.
    const QByteArray codigo = codigoDeAtivacaoOuEmergencia.isEmpty() ? Codigo() : codigoDeAtivacaoOuEmergencia;
    // The entry point ends with two text parameters and both receive novoCodigo, so any comparison
    // with a retyped code has to happen before this method.
    return Chamar(f, Sessao(), codigo.constData(), opcao, novoCodigo.constData(), novoCodigo.constData());
}

TVOZaSATDinamico_cdecl::TVOZaSATDinamico_cdecl(TVOZaSAT* AOwner) : TVOZaSATDinamico(AOwner)
{
    // Assigned in the body because the field belongs to the base class, whose constructor has
    // already set it to "Não Definido".
    fpModeloStr = QStringLiteral("Emulador_SAT_Dinamico_cdecl");
}

TVOZaSATDinamico_stdcall::TVOZaSATDinamico_stdcall(TVOZaSAT* AOwner) : TVOZaSATDinamico(AOwner)
{
    fpModeloStr = QStringLiteral("Emulador_SAT_Dinamico");
}
