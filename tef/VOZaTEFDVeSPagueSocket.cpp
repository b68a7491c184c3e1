/*
 * Runs the payment client's socket calls on TVOZaSocket and turns its exceptions into return
 * codes. Connecting, sending and receiving go through Executar, which clears the last error, runs
 * the call and, on an EVOZaComunicacao, keeps the translated code and a text for UltimoErro and
 * TextoErro.
 */
#include "VOZaTEFDVeSPagueSocket.h"

#include <VOZaErros.h>
#include <VOZaSocket.h>

#include <cerrno>

int IVOZaTEFDSocketVS::CodigoVS(int ACodigo)
{
    switch (ACodigo) {
    case ECONNRESET:
    case EPIPE:
        return CodigoReset;
    case ENOTCONN:
    case EVOZaComunicacao::CodigoNaoConectado:
        return CodigoNaoConectado;
    case ETIMEDOUT:
    case EVOZaComunicacao::CodigoTempoEsgotado:
        return CodigoTempoEsgotado;
    case ECONNREFUSED:
        return CodigoRecusado;
    default:
        return ACodigo;
    }
}

TVOZaTEFDSocketVS::TVOZaTEFDSocketVS() : m_socket(std::make_unique<TVOZaSocket>()) {}

TVOZaTEFDSocketVS::~TVOZaTEFDSocketVS() = default;

// Catches EVOZaComunicacao alone; another exception reaches the caller with the error still at 0.
template <class F>
int TVOZaTEFDSocketVS::Executar(F&& f)
{
    m_erro = 0;
    m_texto.clear();
    try {
        f();
    } catch (const EVOZaComunicacao& e) {
        m_erro = CodigoVS(e.Codigo);
        m_texto = e.Codigo == EVOZaComunicacao::CodigoExcesso ? QStringLiteral("Resposta maior que 1 MiB") : e.mensagem();
    }
    return m_erro;
}

int TVOZaTEFDSocketVS::Conectar(const QString& AHost, const QString& APorta)
{
    return Executar([&] { m_socket->Connect(AHost, APorta); });
}

int TVOZaTEFDSocketVS::Enviar(const QByteArray& ADados)
{
    return Executar([&] { m_socket->SendString(ADados); });
}

int TVOZaTEFDSocketVS::Receber(int ATimeOutMs, const QByteArray& ATerminador, qsizetype AMaximo, QByteArray& AFrame)
{
    // Emptied first, so a failed receive leaves no bytes of an earlier frame.
    AFrame.clear();
    return Executar([&] { AFrame = m_socket->RecvTerminated(ATimeOutMs, ATerminador, AMaximo); });
}

int TVOZaTEFDSocketVS::Fechar()
{
    m_socket->CloseSocket();
    m_erro = 0;
    m_texto.clear();
    return 0;
}
