// One terminal issuing one sale's NFC-e, a process of its own: the tests start two at once for one
// company, or kill one while it writes back.
//
// nfce_terminal <program folder> <host> <port> <user> <database> <sale> <company> <CA file>
//               <service table file> <schemas folder> [transmitir | cancelar]
// "transmitir" resends the sale's contingency document; "cancelar" runs the list's cancellation,
// inactivating the sale by marking it cancelled.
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
        const QString operacao = a.value(11);
        bool ok = false;
        if (operacao == QLatin1String("transmitir")) {
            ok = g.TransmitirContingencia(a[6].toInt(), a[7].toInt());
        } else if (operacao == QLatin1String("cancelar")) {
            ok = g.CancelarVenda(a[6].toInt(), a[7].toInt(), QStringLiteral("Cancelada por outro terminal"), [&] {
                plat::Consulta q(&c);
                q.definirSQL(QStringLiteral("update venda set sit_001 = 2 where ven_001 = :v and emp_001 = :e"));
                q.parametro(QStringLiteral("v"), a[6].toInt());
                q.parametro(QStringLiteral("e"), a[7].toInt());
                q.executar();
                return true;
            });
        } else {
            ok = g.Autorizar(a[6].toInt(), a[7].toInt(), false);
        }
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
