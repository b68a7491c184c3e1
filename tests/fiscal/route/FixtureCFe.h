/*
 * Each test gets its own folder, database, device, clock and print queue, and the code under test
 * reaches them through process-wide hooks set in SetUp and cleared in TearDown. The flow of a test
 * is to write a sale with criarVenda, issue it with emitir, then read what changed: the sale's row
 * through coluna, the device's call record through chamadas and sessaoDe, the receipts through
 * fila. Money and quantities travel as decimal text and are cast to numeric by the database, so no
 * binary rounding enters the expected totals. The sale must exist before emitir is called on it.
 */
#pragma once
// The CF-e road's tests: a fresh database with a company and its products, a program folder whose
// settings name the fake SAT device's library, the device itself (its clock the test's, 17/03/2026),
// a print queue that counts the receipts, and sales built row by row.
#include <BancoTeste.h>
#include <RespondedorTeste.h>
#include <SATFalso.h>

#include <ConfigSAT.h>
#include <GerarCFe.h>

#include <ConfigArquivo.h>
#include <Projeto.h>

#include <ImpressaoRelatorio.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace testsupport {

// The till's report queue: counts the receipts printed; may fail like a printer switched off.
struct FilaCFe : plat::IImpressaoRelatorio {
    // Copies, not print jobs: one call with copias = 2 adds 2, and a call that fails adds nothing.
    int impressos = 0;
    bool falhar = false;
    std::function<void()> aoImprimir;
    void imprimir(const plat::TRelatorio&, const QString&, int copias) override
    {
        // The hook runs before the failure check, so it can look at the state at the moment of
        // printing even when the print is about to fail, and can still change falhar for this same
        // call.
        if (aoImprimir)
            aoImprimir();
        if (falhar)
            throw plat::Erro(QStringLiteral("impressora desligada"));
        impressos += copias;
    }
    // A preview prints nothing, so it leaves the count alone.
    bool visualizar(const plat::TRelatorio&, const QString&, int) override { return false; }
};

// One line of a sale. The defaults give 1 x 10.00, which the default PagamentoCFe pays exactly.
struct ItemCFe {
    int material = 1;
    const char* quantidade = "1";
    const char* unitario = "10.00";
    // Only lines with 4 enter the sale's total; any other value still writes the row, but
    // criarVenda leaves it out of the sum.
    int situacao = 4;
    // The value of the line's add-ons and its discount, in its total as the selling screens write it.
    const char* adicionais = "0";
    const char* desconto = "0";
};

// One payment of the closing; forma must be one of the ids 1 to 3 that semear puts in formapgto.
struct PagamentoCFe {
    int forma = 1;
    const char* valor = "10.00";
    // A null pointer is stored as SQL null, which differs from "0", a change of zero that was
    // recorded.
    const char* troco = nullptr;
};

// GoogleTest builds a new object for each test, so counters, recorded calls and rows never carry
// over from one test to the next.
class EmissaoCFe : public ::testing::Test {
public:
    void SetUp() override
    {
        // The settings file lives in this folder, so nothing else can go on without it. A failed
        // assertion leaves SetUp and skips the test body, yet TearDown still runs.
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        ZerarProjeto();
        Projeto.iEmp = 1;
        Projeto.sSiteDevSistema = QStringLiteral("www.kestrunova.com.br");
        Projeto.sInfoDevSistema1 = QStringLiteral("Kestrunova - sistema para restaurantes");
        banco = std::make_unique<BancoTeste>();
        plat::DefinirRelogio(&relogio);
        plat::DefinirImpressaoRelatorio(&fila);
        // The settings are written before IniciarConfiguracaoSAT is called; a test that changes
        // one later must consider whether it has already been read.
        inteiro("RGTIPOSISSAT", 0);
        texto("EDSATVERSAOLAYOUT", QStringLiteral("0.08"));
        texto("EDSWHCNPJ", QStringLiteral("16716114000172"));
        texto("EDCAMINHODLLSAT", QString::fromStdString(satfalso::CaminhoBiblioteca()));
        texto("EDASSSWH", QStringLiteral("SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT"));
        texto("EDSATCODATIVACAO", QStringLiteral("12345678"));
        IniciarConfiguracaoSAT();
        semear();
    }
    void TearDown() override
    {
        // The configuration is closed first, while the database, clock and queue are all still in
        // place.
        FinalizarConfiguracaoSAT();
        // The queue and the clock are members of this object and were registered by address; left
        // registered, they would dangle once the test ends.
        plat::DefinirImpressaoRelatorio(nullptr);
        plat::DefinirRelogio(nullptr);
        banco.reset();
        plat::DefinirPastaPrograma(QString());
    }

    QString config() const { return pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    void texto(const char* chave, const QString& valor) { GravarConfigTexto(QString::fromLatin1(chave), valor, config()); }
    void inteiro(const char* chave, int valor) { GravarConfigInteiro(QString::fromLatin1(chave), valor, config()); }

    void executar(const QString& sql) { banco->executar(sql); }
    QString valor(const QString& sql) { return banco->valor(sql); }

    // A Simples Nacional company (regime 1) and three products: CSOSN 102 with PIS and COFINS 49,
    // CST 00 at 18 % (for a company of the normal regime), CST 20 at 18 % with a third off the base.
    void semear()
    {
        // Every product carries both a CST and a CSOSN (500 for product 2, 102 for the others), so
        // the same rows hold data for either tax regime.
        executar(QStringLiteral(
            "insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_005, emp_006, crt_codigo, sit_001)"
            " values (1, 'EMPRESA TESTE LTDA', 'BAR DO TESTE', '11222333000181', '111.222.333.444', '12345', 1, 4);"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cst_consumidor,"
            " cso_codigo, icms, redbasecalcicms, redbasecalcst, pis_codigo_saida, pis, cof_codigo_saida, cofins, codigo_anp, sit_001)"
            " values (1, 1, 'REFRIGERANTE LATA', 1, '22021000', '5102', 0, 0, 102, 0, 0, 0, 49, 0, 49, 0, null, 4),"
            " (1, 2, 'CERVEJA LONG NECK', 1, '22030000', '5405', 0, 0, 500, 18, 0, 0, 1, 0.65, 1, 3, null, 4),"
            " (1, 3, 'PORCAO DE FRITAS', 1, '20052000', '5102', 0, 20, 102, 18, 33.33, 5, 49, 0, 49, 0, null, 4);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1),"
            " (1, 2, 'VISA CREDITO', 3), (1, 3, 'MASTER DEBITO', 4);"));
    }

    // A closed sale: its items, its closing row with discount and addition, one closing line per
    // payment; the sale's total is the items' less the discount plus the addition.
    void criarVenda(int venda, const QList<ItemCFe>& itens, const QList<PagamentoCFe>& pagamentos, const char* desconto = "0",
                    const char* acrescimo = "0", const QString& cpf = QString())
    {
        plat::Conexao& c = banco->conexao();
        int n = 0;
        for (const ItemCFe& it : itens) {
            plat::Consulta q(&c);
            // The line total is rounded once, after add-ons and discount: 3 x 3.33 + 1.50 - 0.49
            // gives 11.00.
            q.definirSQL(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto,"
                                        " sit_001) values (1, :v, :i, :m, :q::numeric, :u::numeric, round(:q::numeric * :u::numeric"
                                        " + :a::numeric - :d::numeric, 2), :d::numeric, :s)"));
            q.parametro(QStringLiteral("v"), venda);
            q.parametro(QStringLiteral("i"), ++n);
            q.parametro(QStringLiteral("m"), it.material);
            q.parametro(QStringLiteral("q"), QString::fromLatin1(it.quantidade));
            q.parametro(QStringLiteral("u"), QString::fromLatin1(it.unitario));
            q.parametro(QStringLiteral("s"), it.situacao);
            q.parametro(QStringLiteral("a"), QString::fromLatin1(it.adicionais));
            q.parametro(QStringLiteral("d"), QString::fromLatin1(it.desconto));
            q.executar();
        }
        plat::Consulta v(&c);
        // The total is read back from the rows just inserted, so the items must come first. Two
        // lines of 10.00 and a third with situacao 3, with discount 2 and addition 1, give 19.00;
        // a sale with no counted line starts from 0 through the coalesce.
        v.definirSQL(QStringLiteral("insert into venda (emp_001, ven_001, sit_001, ven_009) select 1, :v, 1, coalesce(sum(ite_005), 0)"
                                    " - :d::numeric + :a::numeric from vendaitem where emp_001 = 1 and ven_001 = :v and sit_001 = 4"));
        v.parametro(QStringLiteral("v"), venda);
        v.parametro(QStringLiteral("d"), QString::fromLatin1(desconto));
        v.parametro(QStringLiteral("a"), QString::fromLatin1(acrescimo));
        v.executar();
        plat::Consulta e(&c);
        e.definirSQL(QStringLiteral("insert into encerravenda (emp_001, enc_001, ven_001, enc_006, enc_007, ven_cpfconsum, sit_001)"
                                    " values (1, :enc, :v, :a::numeric, :d::numeric, :cpf, 1)"));
        // The closing's number is the sale's plus 500, so sale 7 closes as 507, and the payment
        // rows below must use the same sum to belong to it.
        e.parametro(QStringLiteral("enc"), venda + 500);
        e.parametro(QStringLiteral("v"), venda);
        e.parametro(QStringLiteral("a"), QString::fromLatin1(acrescimo));
        e.parametro(QStringLiteral("d"), QString::fromLatin1(desconto));
        // An empty CPF is stored as null, not as empty text.
        e.parametro(QStringLiteral("cpf"), cpf.isEmpty() ? QVariant() : QVariant(cpf));
        e.executar();
        // Payments are numbered from 1 again, apart from the items. Their sum is not checked
        // against the total, so a test can write a sale paid short or over.
        n = 0;
        for (const PagamentoCFe& p : pagamentos) {
            plat::Consulta q(&c);
            q.definirSQL(QStringLiteral("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, troco_dinheiro, id_formapgto)"
                                        " values (1, :enc, :i, :valor::numeric, :troco::numeric, :f)"));
            q.parametro(QStringLiteral("enc"), venda + 500);
            q.parametro(QStringLiteral("i"), ++n);
            q.parametro(QStringLiteral("valor"), QString::fromLatin1(p.valor));
            q.parametro(QStringLiteral("troco"), p.troco ? QVariant(QString::fromLatin1(p.troco)) : QVariant());
            q.parametro(QStringLiteral("f"), p.forma);
            q.executar();
        }
    }

    // The result's texts, or the cause of a failure that escaped.
    QString emitir(int venda, GerarCFe* gerador = nullptr)
    {
        GerarCFe proprio;
        // Passing a generator lets the caller set it up beforehand and inspect it afterwards;
        // otherwise a local one serves this call alone.
        GerarCFe& g = gerador ? *gerador : proprio;
        try {
            const bool ok = g.Autorizar(venda, 1);
            // The message goes in last, so a percent sign followed by a digit inside it is not
            // taken for a placeholder.
            return QStringLiteral("%1 %2 %3").arg(ok ? QStringLiteral("true") : QStringLiteral("false")).arg(g.codigoRet).arg(g.mensagem);
        } catch (const std::exception& e) {
            return QStringLiteral("ERRO ") + QString::fromUtf8(e.what());
        }
    }

    QString coluna(int venda, const char* expressao)
    {
        // The cast to text lets a column of any type share the coalesce with '-', so a null reads
        // as "-" while empty text stays empty. The expression is pasted into the SQL as it stands,
        // so it may be more than a column name.
        return valor(QStringLiteral("select coalesce((%1)::text, '-') from venda where ven_001 = %2").arg(QString::fromLatin1(expressao)).arg(venda));
    }
    QString chave(int venda) { return coluna(venda, "ven_038"); }
    QString pendente(int venda) { return coluna(venda, "cfe_sessao_pendente"); }

    // How many calls of an entry point the device has recorded.
    int chamadas(const char* funcao) const
    {
        int n = 0;
        for (const satfalso::TChamada& c : dispositivo.Chamadas())
            n += c.funcao == funcao ? 1 : 0;
        return n;
    }
    int sessaoDe(const char* funcao) const
    {
        // The loop does not stop at the first match, so the session of the latest call wins; -1
        // means the function was never called.
        int s = -1;
        for (const satfalso::TChamada& c : dispositivo.Chamadas())
            if (c.funcao == funcao)
                s = c.sessao;
        return s;
    }

    // Declared first and so destroyed last: the folder is removed only after the other members are
    // gone.
    QTemporaryDir pasta;
    satfalso::TSATFalso dispositivo;
    std::unique_ptr<BancoTeste> banco;
    plat::RelogioManual relogio{QDateTime(QDate(2026, 3, 17), QTime(14, 31, 0))};
    FilaCFe fila;
    RespondedorTeste respondedor;
};

}  // namespace testsupport
