// Set-up helper of run.sh: the steps of a first installation that need the program's own formats.
//   kestrunova-setup hash-senha                      password on stdin → its stored form on stdout
//   kestrunova-setup senha-aleatoria N               a random password of N upper-case letters/digits
//   kestrunova-setup servidor --servidor H --porta P --usuario U --banco D
//                                                    database password on stdin → CONF/SERVER.XML
//   kestrunova-setup servidor-ler                    CONF/SERVER.XML → server, port, user, database and
//                                                    password on stdout, one a line (for run.sh's pipe)
//   kestrunova-setup representante USUARIO           reseller password on stdin → the reseller tab's
//                                                    credential in CONF/CONFIGURACAO.XML (hashed)
//   kestrunova-setup sementes --servidor H --porta P --usuario U --banco D
//                                                    database password on stdin → the program's
//                                                    published lists written into the base tables of
//                                                    that database, by the schema updater's own checks
#include "ArquivoServidor.h"
#include "AtualizadorBanco.h"
#include "ConfigArquivo.h"
#include "Credenciais.h"

#include <Abortar.h>
#include <PastaPrograma.h>
#include <Segredos.h>
#include <Sql.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

QString lerLinhaEntrada()
{
    QTextStream entrada(stdin);
    return entrada.readLine();
}

int uso()
{
    std::fputs("uso: kestrunova-setup hash-senha | senha-aleatoria N | "
               "servidor --servidor H --porta P --usuario U --banco D | servidor-ler | "
               "representante USUARIO | sementes --servidor H --porta P --usuario U --banco D\n",
               stderr);
    return 2;
}

// "--servidor H --porta P --usuario U --banco D" after the command, then the password on stdin; false
// on anything else or a value missing.
bool lerServidor(const QStringList& args, TArquivoServidor& arquivo)
{
    if (args.size() % 2 != 1)
        return false;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& chave = args.at(i);
        const QString& valor = args.at(i + 1);
        if (chave == QLatin1String("--servidor"))
            arquivo.servidor = valor;
        else if (chave == QLatin1String("--porta"))
            arquivo.porta = valor.toInt();
        else if (chave == QLatin1String("--usuario"))
            arquivo.usuario = valor;
        else if (chave == QLatin1String("--banco"))
            arquivo.banco = valor;
        else
            return false;
    }
    arquivo.senha = lerLinhaEntrada();
    return !arquivo.servidor.isEmpty() && !arquivo.banco.isEmpty() && !arquivo.senha.isEmpty() && arquivo.porta > 0
           && arquivo.porta <= 65535;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return uso();
    QTextStream saida(stdout);
    try {
        if (args.at(0) == QLatin1String("hash-senha")) {
            const QString senha = lerLinhaEntrada();
            if (senha.isEmpty())
                throw plat::Erro(QStringLiteral("senha vazia"));
            saida << SenhaGuardada(senha) << "\n";
            return 0;
        }
        if (args.at(0) == QLatin1String("senha-aleatoria") && args.size() == 2) {
            bool ok = false;
            const int n = args.at(1).toInt(&ok);
            if (!ok || n < 8 || n > 30)
                return uso();
            saida << plat::GerarSenhaAleatoria(n) << "\n";
            return 0;
        }
        if (args.at(0) == QLatin1String("servidor-ler") && args.size() == 1) {
            TArquivoServidor arquivo;
            plat::TDataSetXML dados;
            if (!arquivo.ler(dados, TArquivoServidor::Caminho()))
                throw plat::Erro(QStringLiteral("%1 não pôde ser lido").arg(TArquivoServidor::Caminho()));
            saida << arquivo.servidor << "\n" << arquivo.porta << "\n" << arquivo.usuario << "\n" << arquivo.banco << "\n"
                  << arquivo.senha << "\n";
            return 0;
        }
        if (args.at(0) == QLatin1String("servidor")) {
            TArquivoServidor arquivo;
            if (!lerServidor(args, arquivo))
                return uso();
            plat::TDataSetXML dados(TArquivoServidor::Campos());
            arquivo.gravar(dados, TArquivoServidor::Caminho());
            return 0;
        }
        if (args.at(0) == QLatin1String("sementes")) {
            TArquivoServidor arquivo;
            if (!lerServidor(args, arquivo))
                return uso();
            plat::Conexao c(QStringLiteral("sementes"));
            c.servidor = arquivo.servidor;
            c.porta = arquivo.porta;
            c.usuario = arquivo.usuario;
            c.senha = arquivo.senha;
            c.banco = arquivo.banco;
            QString erro;
            if (!c.conectar(&erro))
                throw plat::Erro(erro);
            const TResultadoAtualizacao r =
                AtualizarBanco(c, SementesBanco(TDadosAtualizacao::ListasDoPrograma()), std::chrono::seconds(0));
            if (!r.concluida)
                throw plat::Erro(r.mensagem());
            return 0;
        }
        if (args.at(0) == QLatin1String("representante") && args.size() == 2 && !args.at(1).trimmed().isEmpty()) {
            const QString senha = lerLinhaEntrada();
            if (senha.isEmpty())
                throw plat::Erro(QStringLiteral("senha vazia"));
            const QString arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
            GravarConfigTexto(QStringLiteral("REPRESENTANTEUSUARIO"), args.at(1).trimmed().toUpper(), arquivo);
            GravarConfigTexto(QStringLiteral("REPRESENTANTESENHA"), plat::GerarHashSenha(senha), arquivo);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrunova-setup: %s\n", e.what());
        return 1;
    }
    return uso();
}
