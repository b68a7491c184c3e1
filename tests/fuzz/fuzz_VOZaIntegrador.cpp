// The MF-e Integrador's answer files: the fuzzer's bytes laid in the output folder as the answer to
// a request of session 7, while the request waits for it (the program's clock moves by each pause, so
// the wait for an answer that never matches runs out at once), and the answer's parts taken as the
// requests take them (its own group, the retorno or Resposta, the error); then the same text read as
// each VFP-e payment answer.
#include "Apoio.h"

#include <VFPe.h>
#include <VOZaIntegrador.h>

#include <Relogio.h>

namespace {

// The program's clock: each pause moves it a second at least (the wait polls a few times in its 25
// seconds); the first one lays the answer down, as the Integrador would after it took the request.
class RelogioIntegrador : public plat::IRelogio {
public:
    QDateTime agora() const override { return m_inicio.addMSecs(m_ms); }
    void esperar(int ms) override
    {
        m_ms += qMax(1000, ms);
        if (!m_resposta.isNull()) {
            fuzz::GravarArquivo(m_resposta, m_arquivo);
            m_resposta = QByteArray();
        }
    }
    // `arquivo`: the answer's name in the process's folder.
    void preparar(const QString& arquivo, const QByteArray& resposta)
    {
        m_ms = 0;
        m_arquivo = arquivo;
        m_resposta = resposta.isNull() ? QByteArray("") : resposta;
    }

private:
    QDateTime m_inicio = QDateTime(QDate(2026, 12, 20), QTime(10, 0));
    qint64 m_ms = 0;
    QString m_arquivo;
    QByteArray m_resposta;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    static RelogioIntegrador relogio;
    static const bool pronto = [] {
        plat::DefinirRelogio(&relogio);
        return true;
    }();
    (void)pronto;
    const QString entrada = fuzz::PastaVazia(QStringLiteral("integrador/Input")) + QLatin1Char('/');
    const QString saida = fuzz::PastaVazia(QStringLiteral("integrador/Output")) + QLatin1Char('/');

    const QByteArray bytes = fuzz::Bytes(dados, tamanho);
    relogio.preparar(QStringLiteral("integrador/Output/resposta.xml"), bytes);
    TVOZaIntegrador integrador;
    TComandoIntegrador& comando = integrador.ComandoIntegrador();
    comando.SetPastaInput(entrada);
    comando.SetPastaOutput(saida);
    comando.SetPastaBackup(QString());
    fuzz::Ler([&] { (void)comando.EnviaComando(7, QStringLiteral("EnviarDadosVenda"), QStringLiteral("<x/>"), 25); });

    const QString texto = QString::fromUtf8(bytes);
    TRespostaPagamento pagamento;
    pagamento.SetXML(texto);
    TRespostaVerificarStatusValidador validador;
    validador.SetXML(texto);
    TRetornoRespostaFiscal fiscal;
    fiscal.SetXML(texto);
    TRespostaStatusPagamento status;
    status.SetXML(texto);
    return 0;
}
