// One terminal issuing one sale's NFC-e, a process of its own: the tests start two at once for one
// company, or kill one while it writes back.
//
// nfce_terminal <program folder> <host> <port> <user> <database> <sale> <company> <CA file>
//               <service table file> <schemas folder>
// Prints "RESULTADO <true|false> <codigoRet> <mensagem>", or "ERRO <message>" (exit 2).
#include <GerarNFCe.h>
#include <NFCe.h>

#include <PastaPrograma.h>
#include <Sql.h>

#include <QGuiApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // The receipt is drawn with Qt GUI, here on no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 11) {
        std::fprintf(stderr, "uso: nfce_terminal pasta host porta usuario banco venda empresa ca servicos schemas\n");
        return 64;
    }
    plat::DefinirPastaPrograma(a[1]);
    QStringList servicos;
    QFile f(a[9]);
    if (f.open(QIODevice::ReadOnly))
        servicos = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QString ca = a[8], schemas = a[10];
    DefinirAjusteNFCe([&](TNFCe& n) {
        n.Configuracoes().WebServices().SetArquivoCA(ca);
        n.Configuracoes().WebServices().SetParams(servicos);
        n.Configuracoes().Arquivos().SetPathSchemas(schemas);
        n.CarregarParams(false);
    });
    plat::Conexao c(QStringLiteral("terminal_nfce"));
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
    try {
        GerarNFCe g(&c);
        const bool ok = g.Autorizar(a[6].toInt(), a[7].toInt(), false);
        std::printf("RESULTADO %s %d %s\n", ok ? "true" : "false", g.codigoRet, g.mensagem.toUtf8().constData());
    } catch (const std::exception& e) {
        std::printf("ERRO %s\n", e.what());
        std::fflush(stdout);
        return 2;
    }
    std::fflush(stdout);
    plat::Conexao::definirPrincipal(nullptr);
    return 0;
}
