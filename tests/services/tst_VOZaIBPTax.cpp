// The IBPT table: the reader over crafted files (quotes, field counts, blank and missing lines,
// decimal commas, byte-order marks), the published table read whole, both searches, the five
// exports against golden files, the download and the product query over a loopback server.
#include <CaminhosTeste.h>
#include "ServidorHttpPlano.h"

#include <VOZaIBPTax.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <Dourado.h>
#include <gtest/gtest.h>

#include <DecimalTeste.h>

using plat::Decimal;
using testsupport::D;

namespace {

const QByteArray kCabecalho =
    "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;vigenciafim;chave;"
    "versao;fonte\r\n";

QByteArray linha(const QByteArray& codigo, const QByteArray& ex, const QByteArray& tipo, const QByteArray& descricao,
                 const QByteArray& nac = "4.20", const QByteArray& imp = "6.20", const QByteArray& est = "18.00",
                 const QByteArray& mun = "0.00")
{
    return codigo + ';' + ex + ';' + tipo + ';' + descricao + ';' + nac + ';' + imp + ';' + est + ';' + mun +
           ";01/11/2019;31/01/2020;0C3829;19.2.B;IBPT/empresometro.com.br";
}

QString tabelaPublicada()
{
    return CaminhoTeste("/../../../shared/data/ibpt/TabelaIBPTaxSP.csv");
}

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

struct Relato {
    QString linha, erro;
};

struct Leitura {
    bool aberta = false;
    QString erro;  // of an exception
    QList<Relato> relatos;
};

Leitura abrir(TVOZaIBPTax& t, const QByteArray& conteudo)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("tabela.csv"));
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    f.close();
    Leitura l;
    t.OnErroImportacao = [&](const QString& linha, const QString& erro) { l.relatos.append({linha, erro}); };
    try {
        l.aberta = t.AbrirTabela(caminho);
    } catch (const EVOZaIBPTax& e) {
        l.erro = e.mensagem();
    }
    return l;
}

QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(VOZaIBPTax, LeitorDeArquivosMontados)
{
    const struct {
        const char* nome;
        QByteArray corpo;  // after the header
        int linhas;        // rows read
        const char* erro;  // of an exception
        std::vector<std::pair<QByteArray, const char*>> relatos;  // line as read, message
    } casos[] = {
        {"uma linha", linha("01012100", "", "0", "\"Cavalos reprodutores,de raca pura\"") + "\r\n", 1, "", {}},
        {"sem quebra final", linha("01012100", "", "0", "Cavalos"), 1, "", {}},
        {"aspas com separador e aspas dobradas", linha("01", "", "0", "\"A;B \"\"C\"\"\"") + "\r\n", 1, "", {}},
        {"12 campos", "01;;0;X;1;2;3;4;01/11/2019;31/01/2020;K;V\r\n", 0, "",
         {{"01;;0;X;1;2;3;4;01/11/2019;31/01/2020;K;V",
           "Linha 1: Registro inválido, quantidade de colunas \"12\" diferente do esperado \"13\"!"}}},
        {"14 campos", linha("01", "", "0", "X") + ";\r\n" + linha("02", "", "0", "Y") + "\r\n", 1, "",
         {{linha("01", "", "0", "X") + ";",
           "Linha 1: Registro inválido, quantidade de colunas \"14\" diferente do esperado \"13\"!"}}},
        {"terceiro campo em branco", linha("01", "", "0", "X") + "\r\n" + linha("02", "", "  ", "Y") + "\r\n", 1, "",
         {{linha("02", "", "  ", "Y"), "Linha 2: Registro inválido, registro em branco!"}}},
        {"tabela que não é número", linha("01", "", "x", "X") + "\r\n", 0, "",
         {{linha("01", "", "x", "X"), "Linha 2: 'x' não é um código de tabela válido"}}},
        {"linha em branco no meio", linha("01", "", "0", "X") + "\r\n\r\n" + linha("02", "", "0", "Y") + "\r\n", 1,
         "Linha 3: registro com menos de três campos!", {}},
        {"menos de três campos", linha("01", "", "0", "X") + "\r\n01;ex\r\n", 1,
         "Linha 3: registro com menos de três campos!", {}},
        {"só o cabeçalho", "", 0, "Linha 2: o arquivo não tem linhas de dados, só o cabeçalho!", {}},
    };
    for (const auto& c : casos) {
        TVOZaIBPTax t;
        const Leitura l = abrir(t, kCabecalho + c.corpo);
        EXPECT_EQ(t.Itens().Count(), c.linhas) << c.nome;
        EXPECT_EQ(l.aberta, c.linhas > 0 && !*c.erro) << c.nome;
        EXPECT_EQ(l.erro, Q(c.erro)) << c.nome;
        ASSERT_EQ(l.relatos.size(), qsizetype(c.relatos.size())) << c.nome;
        for (std::size_t i = 0; i < c.relatos.size(); ++i) {
            EXPECT_EQ(l.relatos[qsizetype(i)].linha, QString::fromLatin1(c.relatos[i].first)) << c.nome;
            EXPECT_EQ(l.relatos[qsizetype(i)].erro, Q(c.relatos[i].second)) << c.nome;
        }
    }
}

TEST(VOZaIBPTax, CamposEValores)
{
    TVOZaIBPTax t;
    const QByteArray corpo = linha("01012100", "01", " 0 ", "\"Cavalos; \"\"puros\"\"\"", "4,5", "4.5", "abc", "") +
                             "\r\n" + linha("  9999", "", "2", "\"Serviço\"resto") + "\r\n";
    // Latin-1 bytes, as the institute publishes.
    const Leitura l = abrir(t, kCabecalho + QString::fromUtf8(corpo).toLatin1());
    ASSERT_EQ(t.Itens().Count(), 1);
    const TVOZaIBPTaxRegistro* r = t.Itens().Items(0);
    EXPECT_EQ(r->NCM, QStringLiteral("01012100"));
    EXPECT_EQ(r->Excecao, QStringLiteral("01"));
    EXPECT_EQ(r->Tabela, tabNCM);
    EXPECT_EQ(r->Descricao, QStringLiteral("Cavalos; \"puros\""));
    EXPECT_EQ(r->FederalNacional, D("4.5"));
    EXPECT_EQ(r->FederalImportado, D("4.5"));
    EXPECT_EQ(r->Estadual, D("0"));
    EXPECT_EQ(r->Municipal, D("0"));
    // Text after a closing quotation mark is a field of its own: 14 fields.
    ASSERT_EQ(l.relatos.size(), 1);
    EXPECT_TRUE(l.relatos[0].erro.contains(QLatin1String("\"14\""))) << l.relatos[0].erro.toStdString();
    EXPECT_EQ(TVOZaIBPTax::SepararCampos(QStringLiteral("\"Serviço\"resto;x")),
              (QStringList{Q("Serviço"), QStringLiteral("resto"), QStringLiteral("x")}));
    // Blanks after a separator are skipped, the first field keeps them.
    EXPECT_EQ(TVOZaIBPTax::SepararCampos(QStringLiteral("  a;  b;\t\"c\";")),
              (QStringList{QStringLiteral("  a"), QStringLiteral("b"), QStringLiteral("c"), QString()}));

    EXPECT_EQ(t.VigenciaInicio(), QDate(2019, 11, 1));
    EXPECT_EQ(t.VigenciaFim(), QDate(2020, 1, 31));
    EXPECT_EQ(TVOZaIBPTax::LerData(QStringLiteral("01-11-2019")), QDate(2019, 11, 1));
    EXPECT_FALSE(TVOZaIBPTax::LerData(QStringLiteral("0")).isValid());
    EXPECT_FALSE(TVOZaIBPTax::LerData(QStringLiteral("31/02/2020")).isValid());
}

TEST(VOZaIBPTax, MarcaDeOrdemDosBytesEUtf8)
{
    TVOZaIBPTax t;
    abrir(t, "\xEF\xBB\xBF" + kCabecalho + linha("01", "", "0", QStringLiteral("Maçã").toUtf8()) + "\r\n");
    ASSERT_EQ(t.Itens().Count(), 1);
    EXPECT_EQ(t.Itens().Items(0)->Descricao, Q("Maçã"));
    TVOZaIBPTax semMarca;
    abrir(semMarca, kCabecalho + linha("01", "", "0", "Ma\xe7\xe3") + "\r\n");
    EXPECT_EQ(semMarca.Itens().Items(0)->Descricao, Q("Maçã"));
}

TEST(VOZaIBPTax, SemManipuladorSoLinhasInvalidas)
{
    TVOZaIBPTax t;
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("t.csv")));
    f.open(QIODevice::WriteOnly);
    f.write(kCabecalho + "01;;;X\r\n02;;0;Y\r\n");
    f.close();
    EXPECT_FALSE(t.AbrirTabela(f.fileName()));
    try {
        t.AbrirTabela(dir.filePath(QStringLiteral("nada.csv")));
        FAIL();
    } catch (const EVOZaIBPTax& e) {
        EXPECT_EQ(e.mensagem(), Q("Arquivo informado \"%1\" não encontrando!").arg(dir.filePath(QStringLiteral("nada.csv"))));
    }
    TVOZaIBPTax vazio;
    EXPECT_THROW(vazio.AbrirTabela(QString()), EVOZaIBPTax);
    EXPECT_THROW(vazio.AbrirTabela(static_cast<const QStringList*>(nullptr)), EVOZaIBPTax);
    EXPECT_THROW(vazio.Procurar(QStringLiteral("1"), QString(), tabNCM), EVOZaIBPTax);
    EXPECT_THROW(vazio.Exportar(dir.filePath(QStringLiteral("x.txt")), exTXT), EVOZaIBPTax);
}

TEST(VOZaIBPTax, TabelaPublicadaInteira)
{
    if (!QFile::exists(tabelaPublicada()))
        GTEST_SKIP() << "the published IBPT table is not at " << tabelaPublicada().toStdString();
    TVOZaIBPTax t;
    int relatos = 0;
    t.OnErroImportacao = [&](const QString&, const QString&) { ++relatos; };
    ASSERT_TRUE(t.AbrirTabela(tabelaPublicada()));
    EXPECT_EQ(t.Itens().Count(), 11832);
    EXPECT_EQ(relatos, 0);
    EXPECT_EQ(t.Arquivo.size(), 11833);
    EXPECT_EQ(t.VigenciaInicio(), QDate(2019, 11, 1));
    EXPECT_EQ(t.VigenciaFim(), QDate(2020, 1, 31));
    EXPECT_EQ(t.ChaveArquivo(), QStringLiteral("0C3829"));
    EXPECT_EQ(t.VersaoArquivo(), QStringLiteral("19.2.B"));
    EXPECT_EQ(t.Fonte, QStringLiteral("IBPT/empresometro.com.br"));
    const TVOZaIBPTaxRegistro* cavalos = t.Procurar(QStringLiteral("01012100"), QString(), tabNCM);
    ASSERT_NE(cavalos, nullptr);
    EXPECT_EQ(cavalos->Descricao, QStringLiteral("Cavalos reprodutores,de raca pura"));
    EXPECT_EQ(cavalos->FederalNacional, D("4.2"));
    int porTabela[3] = {};
    for (int i = 0; i < t.Itens().Count(); ++i)
        ++porTabela[t.Itens().Items(i)->Tabela];
    EXPECT_GT(porTabela[tabNCM], 0);
    EXPECT_GT(porTabela[tabNBS], 0);
    EXPECT_GT(porTabela[tabLST], 0);
}

TEST(VOZaIBPTax, Procurar)
{
    TVOZaIBPTax t;
    abrir(t, kCabecalho + linha("22021000", "", "0", "Aguas") + "\r\n" + linha("22029000", "01", "0", "Outras") +
                 "\r\n" + linha("22029000", "", "0", "Outras sem ex", "1.5") + "\r\n" + linha("1.01", "", "1", "NBS") +
                 "\r\n");
    ASSERT_EQ(t.Itens().Count(), 4);
    EXPECT_EQ(t.Procurar(QStringLiteral("2202"), QString(), tabNCM, true), t.Itens().Items(0));
    EXPECT_EQ(t.Procurar(QStringLiteral("2202"), QString(), tabNCM, false), nullptr);
    EXPECT_EQ(t.Procurar(QStringLiteral(" 22029000 "), QString(), tabNCM), t.Itens().Items(2));
    EXPECT_EQ(t.Procurar(QStringLiteral("22029000"), QStringLiteral(" 01"), tabNCM), t.Itens().Items(1));
    EXPECT_EQ(t.Procurar(QStringLiteral("1.01"), QString(), tabNCM), nullptr);
    EXPECT_EQ(t.Procurar(QStringLiteral("1.01"), QString(), tabNBS), t.Itens().Items(3));

    QString ex = QStringLiteral("intocado"), descricao;
    int tabela = -1;
    Decimal nac, imp, est, mun;
    EXPECT_FALSE(t.Procurar(QStringLiteral("99"), ex, descricao, tabela, nac, imp, est, mun));
    EXPECT_EQ(ex, QStringLiteral("intocado"));
    // The code alone: the first row of the code, whatever its exception.
    EXPECT_TRUE(t.Procurar(QStringLiteral("22029000"), ex, descricao, tabela, nac, imp, est, mun));
    EXPECT_EQ(ex, QStringLiteral("01"));
    EXPECT_EQ(descricao, QStringLiteral("Outras"));
    EXPECT_EQ(tabela, 0);
    EXPECT_EQ(nac, D("4.2"));
    EXPECT_EQ(est, D("18"));
    EXPECT_TRUE(t.Procurar(QStringLiteral("9000"), ex, descricao, tabela, nac, imp, est, mun, true));
}

// Each format byte for byte against its golden file, written in Windows-1252.
TEST(VOZaIBPTax, ExportacoesContraArquivosDeReferencia)
{
    TVOZaIBPTax t;
    abrir(t, kCabecalho + linha("01012100", "", "0", "\"Cavalos & \"\"potros\"\" <ra\xe7" "a>\"", "4.20", "6.2", "18", "0") +
                 "\r\n" + linha("1.0101", "01", "1", "'Servi\xe7o'", "13.45", "0.5", "4,155", "2.01") + "\r\n" +
                 linha("0107", "", "2", "Agenciamento", "0", "0", "0", "100") + "\r\n");
    ASSERT_EQ(t.Itens().Count(), 3);
    QTemporaryDir dir;
    const struct {
        TVOZaIBPTaxExporta tipo;
        const char* arquivo;
    } casos[] = {{exTXT, "ibpt.txt"}, {exCSV, "ibpt.csv"}, {exDSV, "ibpt.dsv"}, {exXML, "ibpt.xml"}, {exHTML, "ibpt.html"}};
    for (const auto& c : casos) {
        const QString destino = dir.filePath(QString::fromLatin1(c.arquivo));
        t.Exportar(destino, c.tipo);
        EXPECT_DOURADO(lerArquivo(destino), QString::fromLatin1(c.arquivo));
    }
    // 4.2 × 100 is exactly 420.
    EXPECT_EQ(lerArquivo(dir.filePath(QStringLiteral("ibpt.txt"))).mid(13, 4), "0420");

    const QString delimitado = dir.filePath(QStringLiteral("d.txt"));
    t.Exportar(delimitado, QStringLiteral("|"), false);
    EXPECT_EQ(lerArquivo(delimitado).split('\n').value(1), "1.0101|01|1|13.45|0.5|4.155|2.01|'Servi\xe7o'|\r");
}

TEST(VOZaIBPTax, DownloadEConsultaDeProduto)
{
    ServidorHttpPlano s;
    testsupport::RespostaHttp tabela;
    tabela.tipo = "text/csv";
    tabela.corpo = kCabecalho + linha("01", "", "0", "A") + "\r\n" + linha("02", "", "0", "B") + "\r\n";
    s.responder(tabela);
    testsupport::RespostaHttp produto;
    produto.tipo = "application/json; charset=utf-8";
    produto.corpo = "{\"Codigo\":\"22021000\",\"UF\":\"SP\",\"EX\":0,\"Descricao\":\"Águas\",\"Nacional\":13.45,"
                    "\"Estadual\":18.0,\"Importado\":15.45,\"Municipal\":0.0,\"Tipo\":\"0\",\"VigenciaInicio\":"
                    "\"01/11/2019\",\"VigenciaFim\":\"31/01/2020\",\"Chave\":\"0C3829\",\"Versao\":\"19.2.B\","
                    "\"Fonte\":\"IBPT\",\"Valor\":10.0,\"ValorTributoNacional\":1.34512,\"ValorTributoEstadual\":1.8,"
                    "\"ValorTributoImportado\":1.545,\"ValorTributoMunicipal\":0.0}";
    // The queries go to https only; the table may come over http.
    testsupport::ServidorHttpsTeste api(testsupport::ServidorHttpsTeste::Cliente::QualquerUm);
    api.responder(produto);

    TVOZaIBPTax t;
    EXPECT_THROW(t.DownloadTabela(), EVOZaIBPTax);
    t.URLDownload = s.url(QStringLiteral("/tabela.csv"));
    EXPECT_TRUE(t.AbrirTabela(QString()));
    EXPECT_EQ(t.Itens().Count(), 2);

    EXPECT_THROW(t.API_ConsultarProduto(QStringLiteral("22021000"), QStringLiteral("SP"), 0, QString(), QString(),
                                        QString(), Decimal(10), QString()),
                 EVOZaIBPTax);  // no token
    t.Token = QStringLiteral("tok en");
    t.CNPJEmpresa = QStringLiteral("11.222.333/0001-81");
    t.URLBaseAPI = api.url(QString());
    t.HTTPSend()->ArquivoCA = testsupport::CertificadosHttps::doProcesso().arquivo(QStringLiteral("ca.pem"));
    const TVOZaIBPTaxProdutoDTO p = t.API_ConsultarProduto(QStringLiteral("22021000"), QStringLiteral("SP"), 0,
                                                           QString(), Q("Água"), QStringLiteral("UN"), D("10.50"),
                                                           QStringLiteral("789"));
    EXPECT_EQ(api.pedidos().value(0).caminho,
              "/api/v1/produtos?token=tok%20en&cnpj=11222333000181&codigo=22021000&uf=SP&ex=0&descricao=%C1gua"
              "&unidadeMedida=UN&valor=10.5&gtin=789");
    EXPECT_EQ(p.Codigo, QStringLiteral("22021000"));
    EXPECT_EQ(p.Descricao, Q("Águas"));
    EXPECT_EQ(p.Nacional, D("13.45"));
    EXPECT_EQ(p.VigenciaFim, QDate(2020, 1, 31));
    EXPECT_EQ(p.ValorTributoNacional, D("1.3451"));
    EXPECT_EQ(p.Chave, QStringLiteral("0C3829"));
}

// A query address that is not https is refused before anything is sent, with the address (its
// password masked) in the message: the query would carry the token and the CNPJ in the clear.
TEST(VOZaIBPTax, ConsultasSoPorHttps)
{
    ServidorHttpPlano s;
    TVOZaIBPTax t;
    t.Token = QStringLiteral("token-secreto");
    t.CNPJEmpresa = QStringLiteral("11.222.333/0001-81");
    const struct {
        QString base;
        const char* mostrado;
    } casos[] = {
        {s.url(QString()), nullptr},
        {QStringLiteral(" HTTP://apidoni.ibpt.org.br/ "), "HTTP://apidoni.ibpt.org.br"},
        {QStringLiteral("http://usuario:senha@apidoni.ibpt.org.br"), nullptr},
        {QStringLiteral("ftp://apidoni.ibpt.org.br"), "ftp://apidoni.ibpt.org.br"},
        {QStringLiteral("apidoni.ibpt.org.br"), "apidoni.ibpt.org.br"},
        {QStringLiteral("https:/apidoni.ibpt.org.br"), "https:/apidoni.ibpt.org.br"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.base.toStdString());
        t.URLBaseAPI = c.base;
        for (const bool produto : {true, false}) {
            try {
                if (produto)
                    t.API_ConsultarProduto(QStringLiteral("22021000"), QStringLiteral("SP"), 0, QString(), QString(), QString(),
                                           Decimal(10), QString());
                else
                    t.API_ConsultarServico(QStringLiteral("1.0101"), QStringLiteral("SP"), QString(), QString(), Decimal(10));
                ADD_FAILURE() << "sent";
            } catch (const EVOZaIBPTax& e) {
                const QString m = e.mensagem();
                EXPECT_TRUE(m.startsWith(QStringLiteral("O endereço das consultas ao IBPT deve usar https: "))) << m.toStdString();
                if (c.mostrado) {
                    EXPECT_TRUE(m.endsWith(QString::fromLatin1(c.mostrado))) << m.toStdString();
                }
                EXPECT_FALSE(m.contains(QStringLiteral("senha"))) << m.toStdString();
                EXPECT_FALSE(m.contains(QStringLiteral("token-secreto"))) << m.toStdString();
            }
        }
    }
    EXPECT_TRUE(s.pedidos().isEmpty());
}
