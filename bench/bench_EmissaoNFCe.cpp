// One closed 10-item sale after another made an NFC-e against the fake authority (synchronous answer
// 104 with protocol 100), as the closing calls it: GerarNFCe.Autorizar. For each stage (loading the
// sale, building the note, signing, validating, the exchange with the authority, the authorised text
// read back, the write-back, the receipt, and the rest of the call) the median and the 95th percentile
// over the sales, beside one bare RSA-2048 signature with the same key, timed three times before each
// sale (and, reported, 200 times in a row after them). The first sale, which compiles the schemas,
// reads the certificate and connects to the authority for the first time, is left out of the figures
// and told apart. Fails
// when the median Autorizar costs more than 10 bare signatures.
//
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_BANCOS (one
//   database made from db/schema), KESTRUNOVA_BENCH_SCHEMAS (the folder of nfe_v4.00.xsd).
//   bench_emissao_nfce [sales] [ceiling]
// With a ceiling it fails (exit status 1) when the median Autorizar costs more than that many bare
// signatures. The documents are written durably, each flushed to the disk: bench/run.sh runs it with
// its temporary folder on the disk and in memory, which tells the disk's flushes apart.
#include <AutoridadeFalsa.h>
#include <ServidorHttpsTeste.h>

#include <AssinaturaRSA.h>
#include <BancoBench.h>

#include <AutorizarNFCe.h>
#include <GerarNFCe.h>
#include <NFCe.h>

#include <ConfigArquivo.h>
#include <Projeto.h>

#include <PastaPrograma.h>
#include <Sql.h>

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

void executar(plat::Conexao& c, const QString& sql)
{
    plat::Consulta q(&c);
    q.definirSQL(sql);
    q.executar();
}

}  // namespace

int main(int argc, char** argv)
{
    // The receipt is drawn with Qt GUI, here on no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int vendas = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    const double teto = argc > 2 ? atof(argv[2]) : 0;
    AmbienteBench amb;
    if (!LerAmbienteBench(amb))
        return 2;
    const QString schemas = qEnvironmentVariable("KESTRUNOVA_BENCH_SCHEMAS");
    if (!QFile::exists(schemas + QStringLiteral("/nfe_v4.00.xsd"))) {
        std::fprintf(stderr, "KESTRUNOVA_BENCH_SCHEMAS: no nfe_v4.00.xsd\n");
        return 2;
    }
    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    ZerarProjeto();
    Projeto.iEmp = 1;
    plat::Conexao* c = ConexaoBench(amb, amb.bancos.first());
    if (!c)
        return 2;
    plat::Conexao::definirPrincipal(c);

    const testsupport::CertificadosHttps& cert = testsupport::CertificadosHttps::doProcesso();
    testsupport::AutoridadeFalsa autoridade;
    autoridade.manterConexoes(true);
    const QString config = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    TArquivoConfig::CriarPrincipal(config, QStringLiteral("1.0.0.1"));
    GravarConfigTexto(QStringLiteral("EDNFCECAMINHOCERTIFICADO"), cert.arquivo(QStringLiteral("cliente.pfx")), config);
    GravarConfigTexto(QStringLiteral("EDNFCESENHACERTIFICADO"), QString::fromLatin1(testsupport::CertificadosHttps::senhaPFX()), config);
    GravarConfigTexto(QStringLiteral("CBNFCEUF"), QStringLiteral("SP"), config);
    GravarConfigInteiro(QStringLiteral("RGNFCETIPOAMB"), 1, config);
    GravarConfigInteiro(QStringLiteral("CBNFCEVERSAODF"), 3, config);
    GravarConfigTexto(QStringLiteral("EDNFCEIDTOKEN"), QStringLiteral("1"), config);
    GravarConfigTexto(QStringLiteral("EDNFCETOKEN"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123"), config);
    const QStringList servicos = autoridade.TabelaServicos();
    const QString ca = cert.arquivo(QStringLiteral("ca.pem"));
    DefinirAjusteNFCe([&](TNFCe& n) {
        n.Configuracoes().WebServices().SetArquivoCA(ca);
        n.Configuracoes().WebServices().SetParams(servicos);
        n.Configuracoes().Arquivos().SetPathSchemas(schemas + QLatin1Char('/'));
        n.CarregarParams(false);
    });

    const QString semente = QString::fromUtf8(
        "insert into estados (est_001, est_003) values (35, 'SP');"
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 35);"
        "insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_005, emp_013, cep_002, cep_004, cep_003, emp_007,"
        " cid_001, crt_codigo, numero_nfce, serie_nfce, sit_001) values (1, 'EMPRESA TESTE LTDA', 'BAR DO TESTE',"
        " '11222333000181', '111222333444', '1133334444', '01001000', 'PRACA DA SE', 'SE', '100', 1, 1, 0, 1, 4);"
        "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
        "insert into formapgto (emp_001, for_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"
        "insert into materiais (emp_001, mat_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cso_codigo, icms,"
        " pis_codigo_saida, pis, cof_codigo_saida, cofins, sit_001)"
        " select 1, g, 'PRODUTO ' || g, 1, '22021000', '5102', 0, 102, 0, 49, 0, 49, 0, 4 from generate_series(1, 10) g;"
        "insert into venda (emp_001, ven_001, sit_001) select 1, g, 4 from generate_series(1, %1) g;"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
        " select 1, v, i, i, 2, 3.50, 7.00, 4 from generate_series(1, %1) v, generate_series(1, 10) i;"
        "insert into encerravenda (emp_001, enc_001, ven_001, enc_006, enc_007, sit_001)"
        " select 1, g, g, 0, 1.00, 4 from generate_series(1, %1) g;"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)"
        " select 1, g, 1, 69.00, 1 from generate_series(1, %1) g;");
    executar(*c, semente.arg(vendas));
    // A terminal's settings are saved long before its sales, and the settings layer takes a file whose
    // signature is unchanged without reading it again; a file saved this instant is read again at
    // every look until it is two seconds old. The sales start once it is.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    std::vector<double> carga, reserva, montagem, assinatura, validacao, troca, releitura, gravacao, impressao, resto, total;
    std::vector<double> idasCarga, idasReserva, idasGravacao, idas;
    double primeira = 0;
    // The bare signatures the sales are measured against are taken beside them, three before each
    // sale, on the core and at the moment of that sale.
    AssinadorRSA assinador(cert.arquivo(QStringLiteral("cliente.pfx")), testsupport::CertificadosHttps::senhaPFX());
    std::vector<double> rsa;
    for (int v = 1; v <= vendas; ++v) {
        for (int k = 0; k < 3 && assinador.valido() && v > 1; ++k)
            rsa.push_back(assinador.assinar());
        QElapsedTimer r;
        r.start();
        const long long idasAntes = c->idasEVoltas();
        GerarNFCe g(c);
        try {
            if (!g.Autorizar(v, 1, false)) {
                std::fprintf(stderr, "venda %d: %s\n", v, qPrintable(g.mensagem));
                return 1;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "venda %d: %s\n", v, e.what());
            return 1;
        }
        const double ms = r.nsecsElapsed() / 1e6;
        const long long idasVenda = c->idasEVoltas() - idasAntes;
        if (v == 1) {
            primeira = ms;
            // The first sale made the program's NFC-e folders. A terminal's folders are made long
            // before the sales of its day, and a base folder younger than two seconds has them
            // looked at again at every sale (its state could hide one removed): the sales go on
            // once it is not.
            std::this_thread::sleep_for(std::chrono::milliseconds(2100));
            continue;
        }
        const TTemposNFCe& t = TemposNFCe();
        carga.push_back(t.carga);
        reserva.push_back(t.reserva);
        montagem.push_back(t.montagem);
        assinatura.push_back(t.assinatura);
        validacao.push_back(t.validacao);
        troca.push_back(t.troca);
        releitura.push_back(t.releitura);
        gravacao.push_back(t.gravacao);
        impressao.push_back(t.impressao);
        resto.push_back(ms - (t.carga + t.reserva + t.montagem + t.assinatura + t.validacao + t.troca + t.releitura
                              + t.gravacao + t.impressao));
        total.push_back(ms);
        idasCarga.push_back(double(t.idasCarga));
        idasReserva.push_back(double(t.idasReserva));
        idasGravacao.push_back(double(t.idasGravacao));
        idas.push_back(double(idasVenda));
    }
    const std::vector<double> seguidas = AssinaturasRSA(cert.arquivo(QStringLiteral("cliente.pfx")),
                                                        testsupport::CertificadosHttps::senhaPFX(), 200);
    const double base = Percentil(rsa, 0.5);
    std::printf("\nGerarNFCe.Autorizar of a 10-item sale, %d sales (the first left out), milliseconds\n", vendas);
    std::printf("%-40s %10s %10s %12s\n", "stage", "median", "p95", "median/RSA");
    auto linha = [&](const char* nome, const std::vector<double>& v) {
        std::printf("%-40s %10.3f %10.3f %12.1f\n", nome, Percentil(v, 0.5), Percentil(v, 0.95), Percentil(v, 0.5) / base);
    };
    linha("one bare RSA-2048 signature, beside each sale", rsa);
    linha("the same, 200 in a row after the sales", seguidas);
    linha("loading and preparing the sale", carga);
    linha("lock, pending notes, number, key put", reserva);
    linha("building the note (XML)", montagem);
    linha("signing (with the QR code)", assinatura);
    linha("validating against the schema", validacao);
    linha("exchange (send, answer, nfeProc stored)", troca);
    linha("the authorised text read back", releitura);
    linha("write-back transaction", gravacao);
    linha("the receipt", impressao);
    linha("the rest (component freed, ...)", resto);
    linha("whole Autorizar", total);
    std::printf("%-40s %10.3f %10s %12.1f\n", "the first sale of the process", primeira, "", primeira / base);
    std::printf("database round trips of a sale (median): loading %.0f, lock to key %.0f, write-back %.0f, whole %.0f\n",
                Percentil(idasCarga, 0.5), Percentil(idasReserva, 0.5), Percentil(idasGravacao, 0.5), Percentil(idas, 0.5));
    const double razao = Percentil(total, 0.5) / base;
    // The goal is the ceiling given; a run without one only reports.
    if (teto > 0)
        std::printf("goal: the median Autorizar at most %gx a bare signature: %s (%.1fx)\n", teto,
                    razao <= teto ? "met" : "not met", razao);
    else
        std::printf("reported: the median Autorizar costs %.1fx a bare signature\n", razao);
    plat::Conexao::definirPrincipal(nullptr);
    FecharConexoesBench();
    if (teto > 0 && !(razao <= teto)) {
        std::printf("FAIL: the median Autorizar costs %.1fx a bare signature, more than %gx.\n", razao, teto);
        return 1;
    }
    return 0;
}
