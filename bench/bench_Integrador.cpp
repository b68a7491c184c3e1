// One MF-e Integrador exchange (request written, answer looked for and read) with 0, 100 and 1000
// answers of other sessions left in the output folder, answered at once and after 3 seconds (twenty
// looks). The clock is injected: the pauses cost nothing, so the figures are the exchange's own work
// (the folder listed at each look, the files in it). Needs no database.
//
//   Integrador/imediata_N   answered at the first look, N old answers in the folder
//   Integrador/3s_N         answered 3 seconds later
#include <VOZaIntegrador.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray Resposta(int sessao, const QString& texto)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Integrador>\n  <Identificador>\n    <Valor>%1</Valor>\n"
                          "  </Identificador>\n  <IntegradorResposta>\n    <Codigo>AP</Codigo>\n    <Valor>Aprovado</Valor>\n"
                          "  </IntegradorResposta>\n  <Resposta><retorno>%2</retorno></Resposta>\n</Integrador>\n")
        .arg(sessao)
        .arg(texto)
        .toUtf8();
}

void Gravar(const QString& arquivo, const QByteArray& dados)
{
    QFile f(arquivo + QStringLiteral(".parcial"));
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(dados);
    f.close();
    QFile::rename(arquivo + QStringLiteral(".parcial"), arquivo);
}

// The injected clock with the Integrador inside its pauses: it takes the request and answers it once
// the delay has passed.
class RelogioComIntegrador : public plat::IRelogio {
public:
    RelogioComIntegrador(const QString& entrada, const QString& saida, int atrasoMs)
        : m_base(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0))), m_entrada(entrada), m_saida(saida), m_atraso(atrasoMs)
    {
    }
    QDateTime agora() const override { return m_base.agora(); }
    void esperar(int ms) override
    {
        m_base.avancar(ms);
        const QStringList pedidos = QDir(m_entrada).entryList({QStringLiteral("*.xml")}, QDir::Files);
        for (const QString& p : pedidos) {
            QFile f(QDir(m_entrada).filePath(p));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray texto = f.readAll();
            f.close();
            QFile::remove(f.fileName());
            const int i = texto.indexOf("<Valor>") + 7;
            m_sessao = texto.mid(i, texto.indexOf("</Valor>") - i).toInt();
            m_quando = m_base.agora().addMSecs(m_atraso);
        }
        if (m_sessao != 0 && m_base.agora() >= m_quando) {
            Gravar(QDir(m_saida).filePath(QStringLiteral("resposta-%1.xml").arg(m_sessao)),
                   Resposta(m_sessao, QStringLiteral("%1|08000|0000|ok").arg(m_sessao)));
            m_sessao = 0;
        }
    }

private:
    plat::RelogioManual m_base;
    QString m_entrada, m_saida;
    int m_atraso;
    int m_sessao = 0;
    QDateTime m_quando;
};

void Troca(benchmark::State& state, int velhas, int atrasoMs, int tamanho = 1200)
{
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    const QString entrada = pasta.filePath(QStringLiteral("Integrador/Input/"));
    const QString saida = pasta.filePath(QStringLiteral("Integrador/Output/"));
    QDir().mkpath(entrada);
    QDir().mkpath(saida);
    // Old answers of sessions this terminal no longer waits for (numbers above the drawn range).
    for (int i = 0; i < velhas; ++i)
        Gravar(saida + QStringLiteral("velha-%1.xml").arg(i),
               Resposta(1000000 + i, QStringLiteral("%1|06000|0000|Emitido com sucesso|||").arg(1000000 + i)
                                          + QString(tamanho, QLatin1Char('A'))));
    RelogioComIntegrador relogio(entrada, saida, atrasoMs);
    plat::IRelogio* anterior = plat::DefinirRelogio(&relogio);
    TVOZaIntegrador integrador;
    int buscas = 0;
    integrador.OnGravarLog = [&](const QString& linha, bool& tratado) {
        tratado = true;
        if (linha.contains(QLatin1String("AguardaArqResposta")))
            ++buscas;
    };
    int trocas = 0;
    for (auto _ : state) {
        integrador.Clear();
        integrador.SetNomeComponente(QStringLiteral("MF-e"));
        integrador.SetNomeMetodo(QStringLiteral("ConsultarStatusOperacional"), false);
        integrador.Parametros() << QStringLiteral("codigoDeAtivacao=12345678");
        benchmark::DoNotOptimize(integrador.Enviar(true));
        ++trocas;
    }
    state.counters["buscas"] = trocas ? double(buscas) / trocas : 0;
    plat::DefinirRelogio(anterior);
    plat::DefinirPastaPrograma(QString());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int velhas : {0, 100, 1000}) {
        benchmark::RegisterBenchmark(QStringLiteral("Integrador/imediata_%1").arg(velhas).toStdString().c_str(),
                                     [velhas](benchmark::State& s) { Troca(s, velhas, 0); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(QStringLiteral("Integrador/3s_%1").arg(velhas).toStdString().c_str(),
                                     [velhas](benchmark::State& s) { Troca(s, velhas, 3000); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Integrador/3s_1000g", [](benchmark::State& s) { Troca(s, 1000, 3000, 40000); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
