// One terminal issuing one sale's CF-e on the fake SAT device (the device file named by the
// environment, as the tests set it), a process of its own: the tests start two at once for one sale,
// or kill one while it writes back.
//
// cfe_terminal <program folder> <host> <port> <user> <database> <sale> <company> <clock, ISO date-time>
// Prints "RESULTADO <true|false> <codigoRet> <mensagem>", or "ERRO <message>" (exit 2).
#include <ConfigSAT.h>
#include <GerarCFe.h>

#include <ImpressaoRelatorio.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

// The receipt goes nowhere: this terminal has no printer.
struct SemImpressora : plat::IImpressaoRelatorio {
    void imprimir(const plat::TRelatorio&, const QString&, int) override {}
    bool visualizar(const plat::TRelatorio&, const QString&, int) override { return false; }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 9) {
        std::fprintf(stderr, "uso: cfe_terminal pasta host porta usuario banco venda empresa relogio\n");
        return 64;
    }
    plat::DefinirPastaPrograma(a[1]);
    plat::RelogioManual relogio(QDateTime::fromString(a[8], Qt::ISODate));
    plat::DefinirRelogio(&relogio);
    SemImpressora impressora;
    plat::DefinirImpressaoRelatorio(&impressora);
    plat::Conexao c(QStringLiteral("terminal_cfe"));
    c.servidor = a[2];
    c.porta = a[3].toInt();
    c.usuario = a[4];
    c.banco = a[5];
    QString erro;
    if (!c.conectar(&erro)) {
        std::printf("ERRO %s\n", qPrintable(erro));
        return 2;
    }
    plat::Conexao::definirPrincipal(&c);
    IniciarConfiguracaoSAT();
    int saida = 0;
    try {
        GerarCFe g(&c);
        const bool ok = g.Autorizar(a[6].toInt(), a[7].toInt());
        std::printf("RESULTADO %s %d %s\n", ok ? "true" : "false", g.codigoRet, g.mensagem.toUtf8().constData());
    } catch (const std::exception& e) {
        std::printf("ERRO %s\n", e.what());
        saida = 2;
    }
    std::fflush(stdout);
    FinalizarConfiguracaoSAT();
    plat::DefinirImpressaoRelatorio(nullptr);
    plat::DefinirRelogio(nullptr);
    plat::Conexao::definirPrincipal(nullptr);
    return saida;
}
