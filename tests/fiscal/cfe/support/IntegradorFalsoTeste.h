#pragma once
// A stand-in for the MF-e Integrador program, for tests: it takes (deletes) each ".xml" request of
// its input folder, never a ".tmp" one, records it, and writes an answer file into its output folder
// carrying the request's identifier, its own code and text, and in retorno (or Resposta) the device's
// answer or a scripted one. It runs inside the injected clock's pauses (RelogioIntegradorTeste),
// so a test's 30-second wait passes at once, or as a thread for an exchange in real time.
#include <Relogio.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <mutex>
#include <thread>

struct TPedidoIntegradorTeste {
    QString arquivo;     // the request's file name, as found in the input folder
    QByteArray bytes;    // its bytes
    QString texto;       // read as the program's ANSI code page
    int identificador = 0;
    QString componente;
    QString metodo;
    // name and value, in order; CDATA removed from values (and the "|||" closing network data)
    QList<QPair<QString, QString>> parametros;
    QDateTime tomadoEm;

    QString Parametro(const QString& nome) const;
    QStringList Nomes() const;
};

// What the Integrador does with the next request.
struct TRoteiroIntegradorTeste {
    enum class Local { Retorno, Resposta, Erro };
    // Leaves the request in the folder for that long before taking it (re-sending is the program's).
    int tomarAposMs = 0;
    // Answers that long after taking it; never answers when nunca.
    int atrasoMs = 0;
    bool nunca = false;
    QString codigo = QStringLiteral("AP");
    QString valor = QStringLiteral("Aprovado");
    Local local = Local::Retorno;
    // The answer's text; empty asks the device (Dispositivo).
    QString texto;
    // The Erro group's text (with Local::Erro).
    QString erro = QStringLiteral("<Codigo>1</Codigo><Mensagem>Erro no MF-e</Mensagem>");
    // Put a backslash and a double quote before the text.
    bool barraAspas = false;
    // Answers of these other sessions go into the folder first (and stay there).
    QList<int> outrasSessoes;
    // The identifier the answer carries; 0 is the request's.
    int identificadorResposta = 0;
};

class TIntegradorFalsoTeste {
public:
    TIntegradorFalsoTeste(const QString& pastaInput, const QString& pastaOutput);
    ~TIntegradorFalsoTeste();

    // The scripts of the next requests, in order; then Padrao for every other request.
    QList<TRoteiroIntegradorTeste> Roteiros;
    TRoteiroIntegradorTeste Padrao;
    // The device behind the Integrador: the answer text to a request (the SAT answer for the MF-e, the
    // "|" lines for the tax-authority frame). Unset answers "".
    std::function<QString(const TPedidoIntegradorTeste&)> Dispositivo;

    // One step at the moment given: takes the requests due, writes the answers due.
    void Passo(const QDateTime& agora);
    // The requests taken so far, and every request file name seen in the input folder.
    QList<TPedidoIntegradorTeste> Pedidos() const;
    QStringList ArquivosVistos() const;
    // Writes an answer file as the Integrador would (for answers set up by a test).
    void GravarResposta(const QString& nomeArquivo, int identificador, const QString& texto,
                        const TRoteiroIntegradorTeste& roteiro = TRoteiroIntegradorTeste());

    // The thread mode: steps on the machine's clock every 10 ms until Parar.
    void Iniciar();
    void Parar();

    static TPedidoIntegradorTeste LerPedido(const QString& arquivo, const QByteArray& bytes);
    static QString TextoResposta(int identificador, const QString& texto, const TRoteiroIntegradorTeste& roteiro);

private:
    struct Pendente {
        TPedidoIntegradorTeste pedido;
        TRoteiroIntegradorTeste roteiro;
        QDateTime quando;
    };
    QString m_input;
    QString m_output;
    mutable std::mutex m_mutex;
    QList<TPedidoIntegradorTeste> m_pedidos;
    QStringList m_vistos;
    QDateTime m_inicioEspera;  // the first request file seen since the last one taken
    QList<Pendente> m_pendentes;
    int m_proximoRoteiro = 0;
    std::thread m_thread;
    bool m_rodando = false;
};

// The injected clock whose pauses let the fake Integrador work: each pause moves the clock on and
// then runs one step of the fake.
class RelogioIntegradorTeste : public plat::IRelogio {
public:
    RelogioIntegradorTeste(const QDateTime& inicio, TIntegradorFalsoTeste& integrador);
    ~RelogioIntegradorTeste() override;
    QDateTime agora() const override { return m_base.agora(); }
    void esperar(int milissegundos) override;
    void avancar(qint64 milissegundos) { m_base.avancar(milissegundos); }
    // Total pause asked for.
    qint64 esperado() const { return m_esperado; }

private:
    plat::RelogioManual m_base;
    TIntegradorFalsoTeste& m_integrador;
    plat::IRelogio* m_anterior = nullptr;
    qint64 m_esperado = 0;
};
