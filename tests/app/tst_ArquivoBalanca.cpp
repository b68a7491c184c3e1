// The scale item files byte for byte against lines built from the makers' layouts, the writes that
// never leave a cut file, and the IBPT import: rows and counts, long descriptions, an error or a file
// over the cap that leaves the table as it was, and two terminals importing one file at once.
#include "FixtureApp.h"

#include <ArquivoBalanca.h>
#include <DialogoArquivo.h>
#include <Terminais.h>
#include <VOZaIBPTax.h>

#include <QFile>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Opened without the Text flag, so that CR LF pairs and code page bytes arrive as they are on the
// disk. A file that cannot be opened reads as empty.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Replaces whatever the file held. The ASSERT leaves only this function, not the test that called
// it; the data reaches the disk when f is closed on return.
void gravar(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// The price is text, so that a half cent such as 0.125 reaches the database as an exact numeric
// and not as a binary fraction.
struct Produto {
    const char* codigo;
    const char* descricao;
    const char* preco;
    int departamento;
    int dias;
    const char* unidade;
};

// One product as the product query gives it.
std::unique_ptr<plat::Consulta> consulta(plat::Conexao& c, const Produto& p)
{
    auto q = std::make_unique<plat::Consulta>(&c);
    // Needs no table: the casts give each column its type under the name the generators look up.
    // The upper turns "kg" and "Kg" alike into "KG", the form in which the unit is compared.
    q->definirSQL(QStringLiteral("select cast(:codigo as text) as codigo, cast(:descricao as text) as descricao, "
                                 "cast(:preco as numeric) as valor_unitario, cast(:departamento as integer) as departamento, "
                                 "cast(:dias as integer) as dias_validade, upper(cast(:unidade as text)) as unidade"));
    q->parametro(QStringLiteral("codigo"), Q(p.codigo));
    q->parametro(QStringLiteral("descricao"), Q(p.descricao));
    q->parametro(QStringLiteral("preco"), Q(p.preco));
    q->parametro(QStringLiteral("departamento"), p.departamento);
    q->parametro(QStringLiteral("dias"), p.dias);
    q->parametro(QStringLiteral("unidade"), Q(p.unidade));
    q->abrir();
    return q;
}

// The Toledo line from the layout's table, field by field.
QByteArray linhaToledo(const QByteArray& dep, char tipo, const QByteArray& codigo, const QByteArray& preco,
                       const QByteArray& dias, const QByteArray& desc1, const QByteArray& desc2, char validade)
{
    // leftJustified fills but does not cut, so a description of more than 25 bytes would lengthen
    // the line; the test's check for 260 bytes would show it.
    QByteArray l = dep + tipo + codigo + preco + dias + desc1.leftJustified(25, ' ') + desc2.leftJustified(25, ' ');
    l += "000000" "0000" "000000";
    // In the cases this is '0' for the product with 0 days of validity and '1' for those with 1
    // day or more.
    l += validade;
    l += '1';
    l += "0000" + QByteArray(12, '0') + QByteArray(11, ' ') + ' ';
    l += QByteArray(24, '0') + QByteArray(12, ' ') + "000000" "||";
    l += QByteArray(35, ' ') + QByteArray(35, ' ') + QByteArray(24, '0') + "0" "||" "0" "||";
    return l + "\r\n";
}

QByteArray linhaFilizola(const QByteArray& codigo, char tipo, const QByteArray& desc, const QByteArray& preco,
                         const QByteArray& dias)
{
    // Always 41 bytes when the fields have their widths: 6 of code, 1 of type, 22 of description,
    // 7 of price, 3 of days and the CR LF. Unlike Toledo's, the record has no department.
    return codigo + tipo + desc.leftJustified(22, ' ') + preco + dias + "\r\n";
}

const QByteArray kCabecalho = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                              "vigenciainicio;vigenciafim;chave;versao;fonte\r\n";

// Thirteen fields in the order of kCabecalho. Only the code, the exception, the description and
// the national rate vary; the table number is 0 in every row.
QByteArray linhaIBPT(const QByteArray& ncm, const QByteArray& ex, const QByteArray& descricao, const QByteArray& nac)
{
    return ncm + ';' + ex + ";0;" + descricao + ';' + nac + ";6.20;18.00;0.00;01/11/2019;31/01/2020;0C3829;19.2.B;IBPT\r\n";
}

}  // namespace

class ArquivoBalanca : public TesteApp {};

// Prices go out in cents, with half a cent rounded to the even one: 0.125 gives 12, 0.375 gives 38
// and 1234.565 gives 123456. Codes are filled with zeros to six places, and a longer one keeps its
// first six: "1234567" becomes "123456". A product sold by KG is type '0' for Toledo and 'P' for
// Filizola; one sold by UN is '1' and 'U'.
TEST_F(ArquivoBalanca, LinhasDasBalancasPeloLeiaute)
{
    const struct {
        Produto p;
        QByteArray toledo;
        QByteArray filizola;
    } casos[] = {
        {{"123", "QUEIJO MUSSARELA FATIADO KG", "39.9", 3, 5, "kg"},
         linhaToledo("03", '0', "000123", "003990", "005", "QUEIJO MUSSARELA FATIADO ", "KG", '1'),
         linhaFilizola("000123", 'P', "QUEIJO MUSSARELA FATIA", "0003990", "005")},
        {{"7", "PAO", "0.125", 12, 0, "UN"}, linhaToledo("12", '1', "000007", "000012", "000", "PAO", "", '0'),
         linhaFilizola("000007", 'U', "PAO", "0000012", "000")},
        {{"1234567", "DOCE", "0.375", 1, 30, "Kg"}, linhaToledo("01", '0', "123456", "000038", "030", "DOCE", "", '1'),
         linhaFilizola("123456", 'P', "DOCE", "0000038", "030")},
        // A character the code page lacks becomes "?"; the accented ones are Windows-1252 bytes.
        {{"9", "MAÇÃ € Ж", "1234.565", 2, 1, "UN"},
         linhaToledo("02", '1', "000009", "123456", "001", "MA\xc7\xc3 \x80 ?", "", '1'),
         linhaFilizola("000009", 'U', "MA\xc7\xc3 \x80 ?", "0123456", "001")},
        // A line break, a tab or an escape of a name or code is a blank of its field: the product
        // stays one record and starts no line of its own.
        {{"4\r\n5", "QUEIJO\r\nMINAS\tFRESCAL\x1b\x7f", "10", 3, 5, "kg"},
         linhaToledo("03", '0', "004  5", "001000", "005", "QUEIJO  MINAS FRESCAL  ", "", '1'),
         linhaFilizola("004  5", 'P', "QUEIJO  MINAS FRESCAL ", "0001000", "005")},
        // An emoji is one "?" of its field, also where the description's two fields meet.
        {{"8", "BOLO \U0001F382 DE FESTA DE ANIVE\U0001F382RSARIO", "50", 4, 2, "UN"},
         linhaToledo("04", '1', "000008", "005000", "002", "BOLO ? DE FESTA DE ANIVE?", "RSARIO", '1'),
         linhaFilizola("000008", 'U', "BOLO ? DE FESTA DE ANI", "0005000", "002")},
    };
    QTemporaryDir dir;
    for (const auto& c : casos) {
        auto q = consulta(banco->conexao(), c.p);
        const QString toledo = dir.filePath(QStringLiteral("ITENSMGV.txt"));
        // Both generators read the same open query, so the Filizola one below must find the row
        // again after this one has gone through it.
        GravarArquivoBalanca(toledo, GerarItensToledoMGV6(*q));
        EXPECT_EQ(lerArquivo(toledo), c.toledo) << c.p.descricao;
        // Measures the expected line, not the file: a wrong field width in the helper shows up
        // here instead of passing for an error of the generator.
        EXPECT_EQ(c.toledo.size(), 260);
        const QString filizola = dir.filePath(QStringLiteral("CADTXT.txt"));
        GravarArquivoBalanca(filizola, GerarItensFilizola(*q));
        EXPECT_EQ(lerArquivo(filizola), c.filizola) << c.p.descricao;
        EXPECT_EQ(c.filizola.size(), 41);
    }
}

// A write that fails midway leaves the scale software the file it had.
TEST_F(ArquivoBalanca, GravacaoQueFalhaDeixaOArquivoAntigo)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("CADTXT.txt"));
    gravar(caminho, "antigo\r\n");
    // The limit holds for the whole process, so the old value is kept to be put back as soon as
    // the write has been tried.
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write return an error that the code under test can handle.
    const auto sinalAnterior = std::signal(SIGXFSZ, SIG_IGN);
    rlimit pouco = antes;
    // Only the soft limit goes down; the hard one stays, so the process may raise it again without
    // privileges. The 500 characters below cannot fit in 64 bytes.
    pouco.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &pouco), 0);
    bool falhou = false;
    try {
        GravarArquivoBalanca(caminho, QString(500, QLatin1Char('x')));
    } catch (const plat::Erro&) {
        // Only a flag is set here; the checks wait until the limit and the signal are back, so
        // that the test's own output is not bound by them.
        falhou = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinalAnterior);
    EXPECT_TRUE(falhou);
    EXPECT_EQ(lerArquivo(caminho), "antigo\r\n");
    // The folder holds the old file and nothing else, so the failed write leaves no temporary file
    // behind either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CADTXT.txt")});
}

TEST_F(ArquivoBalanca, ExportacaoPeloMenu)
{
    inserirEmpresa(1, QStringLiteral("MERCADO"));
    auto menu = iniciarMenu();
    Projeto.iEmp = 1;
    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("saida.txt"));
    QString proposto;
    // Stands in for the file dialog: it notes the name the program proposes and answers with a
    // path in the temporary folder.
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo& p) {
        proposto = p.nomeProposto;
        return destino;
    });
    // The manipulator outlives the test and refers to its local variables, so it is removed on
    // every way out, including an ASSERT that returns early.
    const auto limpar = qScopeGuard([] { plat::DefinirManipuladorArquivo({}); });

    testsupport::RespondedorTeste r;
    r.esperar();
    // The letter chooses the layout and its file name: "t", in lower case here, proposes
    // ITENSMGV.txt, and "F" further down proposes CADTXT.txt.
    menu->ExportaArquivoBalanca(QStringLiteral("t"));
    EXPECT_EQ(proposto, QStringLiteral("ITENSMGV.txt"));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens()[0].texto, QStringLiteral("Nenhum produto marcado para exportação encontrado!"));
    EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Informacao);
    // A path was given, yet with no product to export no empty file is left there.
    EXPECT_FALSE(QFile::exists(destino));

    // Only the first product may go out. Each of the others fails one condition: INATIVO has
    // situation 3 instead of 4, FORA is not marked for the scale, and OUTRA LOJA belongs to
    // company 2 while company 1 is the current one.
    banco->executar(QStringLiteral(
        "insert into categoria (emp_001, cat_001, cat_002, codigo_departamento_balanca) values (1, 1, 'FRIOS', 3);"
        "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'QUILO', 'kg');"
        "insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, sit_001, mat_008, "
        "b_exporta_peso_balanca, dias_validade) values "
        "(1, 1, 'QUEIJO', '123', 1, 1, 4, 39.90, true, 5), (1, 2, 'INATIVO', '124', 1, 1, 3, 1, true, 5), "
        "(1, 3, 'FORA', '125', 1, 1, 4, 1, false, 5), (2, 4, 'OUTRA LOJA', '126', 1, 1, 4, 1, true, 5)"));
    r.limpar();
    r.esperar();
    menu->ExportaArquivoBalanca(QStringLiteral("F"));
    EXPECT_EQ(proposto, QStringLiteral("CADTXT.txt"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
    // The whole file is this one line, so it also proves that the other three products stayed out.
    // 39.90 becomes 0003990, and the unit 'kg' gives the type 'P'.
    EXPECT_EQ(lerArquivo(destino), linhaFilizola("000123", 'P', "QUEIJO", "0003990", "005"));

    // A folder that is not there: the error with its cause, nothing written.
    const QString semPasta = dir.filePath(QStringLiteral("nada/CADTXT.txt"));
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) { return semPasta; });
    r.limpar();
    r.esperar();
    menu->ExportaArquivoBalanca(QStringLiteral("F"));
    ASSERT_EQ(r.mensagens().size(), 1);
    // Only the start is compared, because the details after it come from the cause of the failure.
    EXPECT_TRUE(r.mensagens()[0].texto.startsWith(QStringLiteral("Erro ao gerar o arquivo! Detalhes:\r\n")));
    EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Erro);
}

TEST_F(ArquivoBalanca, ImportacaoIBPTContaEGuardaDescricoes)
{
    // This row makes the file's 02 an update. Its exception is empty and the file's is "01", so
    // the two can meet only by the code.
    banco->executar(QStringLiteral("insert into ibpt (ncm, ex, tabela, descricao, aliqfednacional) values "
                                   "('02', '', 0, 'ANTIGA', 1)"));
    // 304 characters with the blanks. The result is 255 letters, so the leading blanks go before
    // the cut; cutting first would leave room for only 253.
    const QByteArray longa = "  " + QByteArray(300, 'a') + "  ";
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("tabela.csv"));
    // 01 and the first 03 are inserts, 02 and the second 03 updates: hence 2 and 2 in the message.
    // The byte f3 is "ó" in the single-byte code page, not UTF-8, and the rate "0,5" has a comma
    // where others have a point.
    gravar(arquivo, kCabecalho + linhaIBPT("01", "", longa, "4.20") + linhaIBPT("02", "01", longa, "13.45") +
                        linhaIBPT("03", "", "  leite ", "0,5") + linhaIBPT("03", "02", " leite em p\xf3 ", "1"));
    auto menu = iniciarMenu();
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo& p) {
        EXPECT_EQ(p.filtro, QStringLiteral("CSV|*.csv"));
        return arquivo;
    });
    const auto limpar = qScopeGuard([] { plat::DefinirManipuladorArquivo({}); });
    testsupport::RespondedorTeste r;
    r.esperar();
    menu->dxBarLargeButton98Click();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Tabela IBPT atualizada!\r\nItens inseridos: 2\r\nItens atualizados: 2")});
    // isVisibleTo asks whether the bar itself is hidden, so the answer does not depend on the menu
    // being on the screen.
    EXPECT_FALSE(menu->ProgressBar1->isVisibleTo(menu.get()));
    // Four rows of data; the header is not counted.
    EXPECT_EQ(menu->ProgressBar1->maximum(), 4);
    EXPECT_EQ(menu->ProgressBar1->value(), 4);

    // The insert keeps the trailing blanks of the cut, the update trims both sides.
    EXPECT_EQ(banco->valor(QStringLiteral("select descricao from ibpt where ncm = '01'")), QString(255, QLatin1Char('A')));
    // The update also overwrites the exception, from empty to "01", along with the description and
    // the rate.
    EXPECT_EQ(banco->valor(QStringLiteral("select descricao || '|' || ex || '|' || aliqfednacional from ibpt where ncm = '02'")),
              QString(255, QLatin1Char('A')) + QStringLiteral("|01|13.45"));
    // A later row of the same code updates it.
    EXPECT_EQ(banco->valor(QStringLiteral("select descricao || '|' || ex || '|' || aliqfednacional from ibpt where ncm = '03'")),
              Q("LEITE EM PÓ|02|1.00"));
    // The four rows of the file and the one already there end as three: the two of code 03 share
    // one record although their exceptions differ.
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from ibpt")), QStringLiteral("3"));
}

TEST_F(ArquivoBalanca, ErroNoMeioDeixaATabelaComoEstava)
{
    banco->executar(QStringLiteral("insert into ibpt (ncm, ex, tabela, descricao, aliqfednacional) values "
                                   "('02', '', 0, 'ANTIGA', 1)"));
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("tabela.csv"));
    // The third code does not fit the column: the database refuses it after two rows were written.
    gravar(arquivo, kCabecalho + linhaIBPT("01", "", "A", "1") + linhaIBPT("02", "", "B", "2") +
                        linhaIBPT("123456789012", "", "C", "3") + linhaIBPT("04", "", "D", "4"));
    auto menu = iniciarMenu();
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) { return arquivo; });
    const auto limpar = qScopeGuard([] { plat::DefinirManipuladorArquivo({}); });
    testsupport::RespondedorTeste r;
    r.esperar();
    menu->dxBarLargeButton98Click();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens()[0].texto, QStringLiteral("Erro ao importar a tabela!"));
    EXPECT_EQ(r.mensagens()[0].icone, plat::Icone::Aviso);
    // Puts the whole table into one value. Row 01, already inserted, is gone and 02 has its old
    // description instead of "B", so the import is undone as a whole.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(ncm || ':' || descricao, ',') from ibpt")),
              QStringLiteral("02:ANTIGA"));

    // A table the reader refuses (the header alone) is the same message.
    gravar(arquivo, kCabecalho);
    r.limpar();
    r.esperar();
    menu->dxBarLargeButton98Click();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Erro ao importar a tabela!")});

    // A file over the table's cap is not read, and the message says why (sparse: it holds no data).
    QFile grande(arquivo);
    // One byte more than the cap is the smallest file that must be refused.
    ASSERT_TRUE(grande.resize(TVOZaIBPTax::kTamanhoMaximoArquivo + 1));
    r.limpar();
    r.esperar();
    menu->dxBarLargeButton98Click();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O arquivo \"%1\" tem mais de 64 MiB.").arg(arquivo)});
    // The bar must not stay on the screen after an import that was refused.
    EXPECT_FALSE(menu->ProgressBar1->isVisibleTo(menu.get()));
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(ncm || ':' || descricao, ',') from ibpt")),
              QStringLiteral("02:ANTIGA"));
}

TEST_F(ArquivoBalanca, DuasConexoesImportandoOMesmoArquivo)
{
    QByteArray conteudo = kCabecalho;
    // Codes 10000 to 10299, each once in the file, so a repeated code in the table could only come
    // from the two imports meeting.
    for (int i = 0; i < 300; ++i)
        conteudo += linhaIBPT(QByteArray::number(10000 + i), "", "ITEM " + QByteArray::number(i), "1.5");
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("tabela.csv"));
    gravar(arquivo, conteudo);
    // Sized before the terminals start: each writes only to its own element, and neither makes the
    // list grow.
    QList<ResultadoImportacaoIBPT> resultados(2);
    const int falhas = testsupport::EmTerminais(*banco, 2, QStringLiteral("ibpt"),
                                                [&](int n, plat::Conexao& c, testsupport::Largada& largada) {
                                                    TVOZaIBPTax tabela;
                                                    tabela.AbrirTabela(arquivo);
                                                    // Each terminal reads the file into its own table
                                                    // first and then waits for the other, so the two
                                                    // imports start together and not one after the
                                                    // other's reading.
                                                    largada.arrive_and_wait();
                                                    resultados[n] = ImportarTabelaIBPT(c, tabela);
                                                });
    EXPECT_EQ(falhas, 0);
    // As many rows as distinct codes: neither terminal inserted a code that the other had already
    // inserted.
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) || '/' || count(distinct ncm) from ibpt")),
              QStringLiteral("300/300"));
    // Which terminal inserts a code depends on timing, so only the sums are fixed. Together they
    // handle 600 rows: each of the 300 codes is inserted by one and updated by the other, be it
    // 300 and 0 or any other split.
    EXPECT_EQ(resultados[0].inseridos + resultados[1].inseridos, 300);
    EXPECT_EQ(resultados[0].atualizados + resultados[1].atualizados, 300);
}
