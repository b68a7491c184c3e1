#pragma once
// The blocking socket the V&SPague client speaks through, on the UI thread: connect, send, receive
// up to a terminator within a time-out, close. Every call returns its error code (0 = none) in the
// manager's numbering: 10054 reset, 10057 not connected, 10060 timed out, 10061 refused; any other
// error keeps the system's number and text.
#include <QByteArray>
#include <QString>
#include <memory>

class TVOZaSocket;

class IVOZaTEFDSocketVS {
public:
    virtual ~IVOZaTEFDSocketVS() = default;
    virtual int Conectar(const QString& AHost, const QString& APorta) = 0;
    virtual int Enviar(const QByteArray& ADados) = 0;
    // AMaximo: the longest frame taken; beyond it the error is CodigoExcesso.
    virtual int Receber(int ATimeOutMs, const QByteArray& ATerminador, qsizetype AMaximo, QByteArray& AFrame) = 0;
    virtual int Fechar() = 0;
    virtual int UltimoErro() const = 0;
    virtual QString TextoErro() const = 0;

    static constexpr int CodigoReset = 10054;
    static constexpr int CodigoNaoConectado = 10057;
    static constexpr int CodigoTempoEsgotado = 10060;
    static constexpr int CodigoRecusado = 10061;
    static constexpr int CodigoExcesso = -3;
    // The manager's number of a system or socket-layer code.
    static int CodigoVS(int ACodigo);
};

class TVOZaTEFDSocketVS : public IVOZaTEFDSocketVS {
public:
    TVOZaTEFDSocketVS();
    ~TVOZaTEFDSocketVS() override;
    int Conectar(const QString& AHost, const QString& APorta) override;
    int Enviar(const QByteArray& ADados) override;
    int Receber(int ATimeOutMs, const QByteArray& ATerminador, qsizetype AMaximo, QByteArray& AFrame) override;
    int Fechar() override;
    int UltimoErro() const override { return m_erro; }
    QString TextoErro() const override { return m_texto; }

private:
    template <class F>
    int Executar(F&& f);
    std::unique_ptr<TVOZaSocket> m_socket;
    int m_erro = 0;
    QString m_texto;
};
