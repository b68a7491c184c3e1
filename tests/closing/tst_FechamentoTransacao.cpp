// "Confirma" of the closing screen on the real database: the change and amount rules, the records of
// a closing, all or nothing around the fiscal step (fake generators that succeed, refuse or throw),
// a completion that failed after a fiscal document, receivables written once, advance links, a sale
// changed on another terminal, the copies question and the closing receipt on both routes.
#include "ApoioFechamento.h"
#include "ConfigArquivo.h"
#include "core/CasosFechamento.h"
#include "FixtureApp.h"
#include "PagamentosAntecipados.h"
#include "RotaFiscal.h"
#include "Utilitarios.h"
#include "frmBuscaRegistro.h"
#include "frmControleMesaFechamento.h"
#include "frmVendaFiadoCrediario.h"

#include <Abortar.h>
#include <DecimalTeste.h>
#include <PastaPrograma.h>
#include <Relatorio.h>
#include <RelatorioPdf.h>
#include <VOZaPosPrinter.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

// googletest looks this up through the argument's namespace, so it has to stand in the global one,
// where QString lives, and not in the unnamed namespace below. Failed comparisons then show
// readable text.
static void PrintTo(const QString& s, std::ostream* o)
{
    *o << '"' << s.toStdString() << '"';
}

using fechamento::TfrmControleMesaFechamento;
using plat::Decimal;
using testsupport::D;

namespace {

// Expected whenever the sale in the database no longer matches the one the screen loaded, be it by
// a new item or by a reversed advance.
const QString kAlterada = QStringLiteral(
    "A venda foi alterada em outro terminal. Confira os itens e valores e confirme novamente.");

// The fiscal route of the tests: the chooser answers as told and every generator succeeds (writing
// back its number, key and type), refuses or throws.
struct RotaFalsa : fechamento::IRotaFiscal {
    // Pendente: the NFC-e's note went out without an answer and is not resolved (notaPendente).
    enum class Resultado { Sucesso, Recusa, Excecao, Pendente };
    // Tag is the chooser's answer: 1 for a route chosen, 0 for a cancelled menu. With "IMP", the
    // non-fiscal receipt, no generator is asked to issue.
    int Tag = 1;
    QString forma = QStringLiteral("IMP");
    Resultado resultado = Resultado::Sucesso;
    bool contingenciaAprova = false;  // an issue in contingency succeeds whatever resultado says
    int resolucaoNFCe = 0;  // the NFC-e generator's ResolverPendente: 1 writes the note back
    // Counts how often the chooser was shown, which lets a test prove that a second "Confirma"
    // does not ask for the route again.
    int escolhas = 0;
    // An entry is the kind followed by the sale, such as "NFCE 1", "NFCE-C 1" for an issue in
    // contingency, or "NFCE-PENDENTE 1" for a pending note that was looked up.
    QStringList chamadas;  // "NFCE 1 contingencia" …

    // Shared by the three generators. The call is logged before the outcome is decided, so refused
    // and throwing attempts count as well. The code and message are set on a refusal or a pending
    // note; a success leaves them as they were.
    bool emitir(const QString& tipo, int venda, int emp, int& codigoRet, QString& mensagem)
    {
        chamadas << QStringLiteral("%1 %2").arg(tipo).arg(venda);
        switch (resultado) {
        case Resultado::Sucesso: {
            // The query names no connection and so runs on the principal one, which SetUp points
            // at the test database. For sale 1 it leaves the key 35271 and the number 9001, and
            // tests recognise a fiscal closing by that number.
            plat::Consulta q;
            q.definirSQL(QStringLiteral("update venda set tipofiscal = :tipo, ven_038 = :chave, numero_cupom = 9001 "
                                        "where ven_001 = :venda and emp_001 = :emp"));
            q.parametro(QStringLiteral("tipo"), tipo);
            q.parametro(QStringLiteral("chave"), QStringLiteral("3527%1").arg(venda));
            q.parametro(QStringLiteral("venda"), venda);
            q.parametro(QStringLiteral("emp"), emp);
            q.executar();
            return true;
        }
        case Resultado::Recusa:
            codigoRet = 704;
            mensagem = QStringLiteral("Rejeicao: teste");
            return false;
        case Resultado::Pendente:
            codigoRet = -1;
            mensagem = QStringLiteral("A NFC-e desta venda está pendente");
            return false;
        case Resultado::Excecao:
            throw plat::Erro(QStringLiteral("sem comunicação"));
        }
        return false;
    }

    // Holds a reference to the route and no state of its own beyond the interface's, so the log
    // and the chosen outcome carry over from one generator to the next. The route has to outlive
    // it.
    struct NFCe : fechamento::IGerarNFCe {
        RotaFalsa& r;
        explicit NFCe(RotaFalsa& r_) : r(r_) {}
        bool Autorizar(int v, int e, bool contingencia) override
        {
            // The outcome is switched for this one call and put back afterwards, so a normal issue
            // after a contingency one is refused again as the test asked.
            const Resultado antes = r.resultado;
            if (contingencia && r.contingenciaAprova)
                r.resultado = Resultado::Sucesso;
            const bool ok = r.emitir(contingencia ? QStringLiteral("NFCE-C") : QStringLiteral("NFCE"), v, e, codigoRet, mensagem);
            // Has to come before the outcome is put back, because it reads the outcome this call
            // ran with.
            notaPendente = !ok && r.resultado == Resultado::Pendente;
            r.resultado = antes;
            return ok;
        }
        // Answers for a note sent earlier without a reply: 1 means found and written back to the
        // sale, 0 none pending, and a negative value not resolvable now, with a message. Writing
        // back goes through emitir, whose "NFCE" entry is then taken off the log, so a lookup is
        // never mistaken for a new issue.
        int ResolverPendente(int v, int e) override
        {
            if (r.resolucaoNFCe == 1) {
                const Resultado antes = r.resultado;
                r.resultado = Resultado::Sucesso;
                r.emitir(QStringLiteral("NFCE"), v, e, codigoRet, mensagem);
                r.resultado = antes;
                r.chamadas.removeLast();
            } else if (r.resolucaoNFCe < 0) {
                mensagem = QStringLiteral("a consulta da chave falhou");
            }
            r.chamadas << QStringLiteral("NFCE-PENDENTE %1").arg(v);
            return r.resolucaoNFCe;
        }
    };
    struct CFe : fechamento::IGerarCFe {
        RotaFalsa& r;
        explicit CFe(RotaFalsa& r_) : r(r_) {}
        bool Autorizar(int v, int e) override { return r.emitir(QStringLiteral("SAT"), v, e, codigoRet, mensagem); }
    };
    struct ECF : fechamento::IGerarECF {
        RotaFalsa& r;
        explicit ECF(RotaFalsa& r_) : r(r_) {}
        bool Emitir(int v, int e) override
        {
            // The code is dropped here: the refusal text expected for the ECF is the bare message,
            // whereas those for the NFC-e and the SAT begin with the code.
            int codigo = 0;
            return r.emitir(QStringLiteral("ECF"), v, e, codigo, mensagem);
        }
    };

    fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget*) override
    {
        ++escolhas;
        return {Tag, forma};
    }
    std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override { return std::make_unique<NFCe>(*this); }
    std::unique_ptr<fechamento::IGerarCFe> CriarCFe() override { return std::make_unique<CFe>(*this); }
    std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return std::make_unique<ECF>(*this); }
};

// Opens the closing screen on sales made by venda(), pays them with pagar() and presses
// "Confirma". Printed receipts land in `trabalhos`, fiscal calls in `rota`, and gravado() takes a
// picture of the database that a failed closing must leave identical. Tests that need a second
// terminal open another connection to the same database.
class FechamentoTransacao : public TesteApp {
protected:
    // The screens run under the login role, so the triggers and functions that force a failure are
    // created through executarComoDono instead.
    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Login; }
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("G2"));
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        // Form 3 is cash, 8 a debit card, 14 on account with a due account (77) and 20 a second
        // on-account form without one. Customer 5 may buy; customer 6 differs in id_situacao_spc
        // and is the one refused as blocked. Product 2 belongs to another sector than 1 and 3.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, pecentual_desconto = 100 where usu_001 = 1;"
            "update empresas set emp_003 = 'BAR DO PORTO' where emp_001 = 1;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 8), "
            "(1, 12, 'MESA 04', 4, 8);"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'BAR'), (2, 1, 'COZINHA');"
            "insert into materiais (emp_001, mat_001, mat_003, id_setor) values (1, 1, 'CERVEJA', 1), (1, 2, 'PORCAO', 2), "
            "(1, 3, 'SUCO', 1);"
            "insert into clientes (emp_001, cli_001, cli_002, saldo_atual, limite_credito, b_limite_fiado, sit_001, "
            "id_situacao_spc) values (1, 5, 'MARIA', 0, 0, false, 4, 1), (1, 6, 'JOAO', 0, 0, false, 4, 5);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) values "
            "(1, 3, 'DINHEIRO', 1, false, 0, null, 4), (1, 5, 'MASTER', 3, false, 0, null, 4), "
            "(1, 8, 'DEBITO', 4, false, 0, null, 4), (1, 14, 'A RECEBER', 10, true, 30, 77, 4), "
            "(1, 20, 'CONVENIO', 6, true, 15, null, 4);"));
        entrarComoCaixa();
        menu = iniciarMenu();
        // Queries made without a connection, such as those in RotaFalsa, go to the principal one,
        // so it must be the test's own database before a screen opens.
        plat::Conexao::definirPrincipal(&banco->conexao());
        fechamento::DefinirRotaFiscal(&rota);
    }

    void TearDown() override
    {
        // `rota` is a member of the fixture and dies with it, so the program must stop pointing at
        // it first. The menu goes next, while the base fixture it was started on still stands.
        fechamento::DefinirRotaFiscal(nullptr);
        menu.reset();
        TesteApp::TearDown();
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    // A table sale with items "product:total" in line order (and a cancelled line that never counts).
    void venda(int id, const QStringList& itens, int mesa = 11, const char* tipo = "M")
    {
        // An item is "product:total", so 1:30.00 adds 30.00. The sum becomes the sale's total in
        // ven_009, which keeps the sale consistent with its lines when the closing compares them.
        Decimal total;
        for (const QString& i : itens)
            total += D(i.section(QLatin1Char(':'), 1).toLatin1().constData());
        // Type M gets a table and the open status 8; the counter and PDV types get no table and
        // status 0.
        const bool mesaOuComanda = QByteArray(tipo) == "M";
        // Each arg() fills the lowest marker still left, so the chain follows the numbers and not
        // their places in the SQL. The ticket number is the id plus 100, so sale 1 carries 101.
        // The old CPF and name are there for a closing to overwrite, which makes an incomplete
        // undo visible.
        banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009, ven_029, "
                                       "dat_001_1, cpf_cliente, nome_cliente, valor_couvert_m) values (1, %1, '%4', %2, %5, %3, "
                                       "%1 + 100, '2027-02-10 12:00', 'CPF ANTIGO', 'NOME ANTIGO', 3.00)")
                            .arg(id)
                            .arg(mesaOuComanda ? QString::number(mesa) : QStringLiteral("null"))
                            .arg(total.paraTexto(), QString::fromLatin1(tipo))
                            .arg(mesaOuComanda ? 8 : 0));
        int n = 0;
        for (const QString& i : itens) {
            ++n;
            // The quantity is 1, so one value serves as both unit price and line total.
            banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                           "sit_001, gar_001, data_hora_lancamento) values (1, %1, %2, %3, 1, %4, %4, 4, 2, "
                                           "localtimestamp)")
                                .arg(id)
                                .arg(n)
                                .arg(i.section(QLatin1Char(':'), 0, 0), i.section(QLatin1Char(':'), 1)));
        }
        // The cancelled line takes the next number and stays out of the total. A closing that
        // counted it would be 9.00 off, would mark it paid or would take its product out of stock.
        banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                       "sit_001) values (1, %1, %2, 1, 1, 9.00, 9.00, 2)")
                            .arg(id)
                            .arg(n + 1));
    }

    // Opens the screen without showing it, by calling what its show event would run. The print
    // hook is replaced so that graphic receipts are rendered to PDF and collected in `trabalhos`
    // instead of reaching a printer.
    std::unique_ptr<TfrmControleMesaFechamento> abrir(int id_venda)
    {
        auto f = std::make_unique<TfrmControleMesaFechamento>(nullptr, id_venda, 0, false);
        f->executarFormShow();
        f->aoImprimirRelatorio = testsupport::capturarEmPdf(trabalhos, pasta());
        return f;
    }

    static void pagar(TfrmControleMesaFechamento& f, int forma, const char* valor, bool dinheiro = false, bool fiado = false)
    {
        f.insereParcela(forma, QStringLiteral("F%1").arg(forma), D(valor), QString(), dinheiro, false, fiado, false);
    }

    // Sales, items, cash entries and customer movements are taken as whole rows cast to text, so a
    // change in one column shows up; tables that a closing merely adds to are counted. Equal
    // strings before and after mean that nothing of a refused closing stayed.
    QString gravado()
    {
        return banco->valor(QStringLiteral(
            "select concat_ws('#', (select string_agg(v::text, ',' order by ven_001) from venda v), "
            "(select string_agg(i::text, ',' order by ven_001, ite_001) from vendaitem i), "
            "(select count(*) from encerravenda), (select count(*) from encerravendaitem), "
            "(select string_agg(c::text, ',' order by item) from caixaitem c), (select count(*) from creceber), "
            "(select count(*) from movimentoestoque), (select string_agg(m::text, ',') from movimentocontacliente m), "
            "(select string_agg(c.saldo_atual::text, ',' order by cli_001) from clientes c))"));
    }

    // Sends the receipt engine's output to a plain text file through the FILE: port, which a test
    // can read back. The text is written in code page 1252, close enough to Latin-1 for the words
    // looked up in it.
    void impressoraPOS(const QString& arquivo)
    {
        GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg());
        const QString impressora = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), impressora);
        GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + arquivo, impressora);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), 42, impressora);
        GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, impressora);
        GravarConfigLogico(QStringLiteral("CONTROLEPORTA"), true, impressora);
        GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), impressora);
    }

    // A closing of the sale paid 80,00 in cash on a terminal of its own, cut off after its records:
    // `enquantoSegura` runs while that terminal still holds the sale, then it goes with its session.
    void fechamentoCortado(int id, const std::function<void()>& enquantoSegura)
    {
        {
            // The service runs on this connection, so the lock it takes belongs to this session.
            // Being declared first, the connection is destroyed last, after the service and the
            // screen that use it. The callback runs in between, with the records written and the
            // lock still held.
            auto c = banco->novaConexao(QStringLiteral("terminal_cortado"));
            auto a = abrir(id);
            pagar(*a, 3, "80.00", true);
            fechamento::TServicoFechamento s(a->cdsVendaMesa, *a->cdsParcelasPagamentos);
            s.conexao = c.get();
            ASSERT_TRUE(s.TravaFechamento());
            ASSERT_TRUE(s.GravaFechamento(-1));
            enquantoSegura();
        }
        // The server ends the session of the terminal that went, and its lock with it.
        for (int i = 0; i < 5000 && banco->valor(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' "
                                                                 "and classid = 9")) != QLatin1String("0");
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    using Trabalho = testsupport::TrabalhoRelatorio;
    RotaFalsa rota;
    std::unique_ptr<TfrmMenu> menu;
    QList<Trabalho> trabalhos;
};

// The payment mixes of the closing service's table that a screen keys without a dialog, confirmed on
// the closing screen: the same rows, the same boxes.
TEST_F(FechamentoTransacao, MisturasDePagamentoPelaTela)
{
    // Built on the generators of the shared case table, so the screen is measured with the same
    // fakes and expected rows as the service.
    struct Rota : fechamento::IRotaFiscal {
        casosfechamento::GeradoresTeste geradores;
        QString forma;
        fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget*) override { return {1, forma}; }
        std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override { return geradores.CriarNFCe(); }
        std::unique_ptr<fechamento::IGerarCFe> CriarCFe() override { return geradores.CriarCFe(); }
        std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return geradores.CriarECF(); }
    } mistura;
    fechamento::DefinirRotaFiscal(&mistura);
    // Each case rebuilds sale 1 and takes its own starting rows. A case without expected rows is
    // one that must change nothing, so the starting rows serve as the expectation.
    for (const casosfechamento::CasoMistura& c : casosfechamento::CasosMistura()) {
        if (!c.pelaTela)
            continue;
        SCOPED_TRACE(c.nome);
        mistura.forma = c.rota;
        mistura.geradores.recusar = c.recusar;
        banco->executar(casosfechamento::VendaDeTeste(QString::fromLatin1(c.tipo), c.antecipado, Projeto.iIDCaixa));
        const QString inicial = casosfechamento::LinhasDoFechamento(*banco);
        auto f = abrir(1);
        // Advance payments are skipped here because the screen loads them from the database by
        // itself; keying them too would pay them twice.
        for (const casosfechamento::Pagamento& l : c.linhas)
            if (!l.antecipado)
                f->insereParcela(l.forma, QStringLiteral("F%1").arg(l.forma), D(l.valor), QString(), l.dinheiro, false, l.fiado,
                                 false);
        testsupport::RespondedorTeste r;
        if (c.mensagem)
            r.esperar();
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, c.desfecho == fechamento::TDesfecho::Fechado ? 1 : 0);
        EXPECT_EQ(r.textos(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        EXPECT_EQ(casosfechamento::LinhasDoFechamento(*banco).toStdString(),
                  (c.esperado.isEmpty() ? inicial : c.esperado).toStdString());
    }
}

// Non-fiscal route: the closing's rows, the receipt number, stock in product order, the listed items
// paid, the sale closed, one receipt.
TEST_F(FechamentoTransacao, FechamentoNaoFiscalCompleto)
{
    // Sale 900 holds receipt number 41, so the closing is expected to take 42.
    banco->executar(QStringLiteral("update venda set numero_cupom = 41 where false;"
                                   "insert into venda (emp_001, ven_001, ven_024, sit_001, numero_cupom) values (1, 900, 'B', 1, 41)"));
    // Lines entered against product order: the exits still go by product.
    venda(1, {QStringLiteral("2:50.00"), QStringLiteral("1:30.00")});
    GravarConfigLogico(QStringLiteral("CKLIBERACAOPOSFECHAMENTOMESA"), true, cfg());
    auto f = abrir(1);
    // 50.00 in cash and 40.00 on the card pay 90.00 for a sale of 80.00. The change of 10.00 comes
    // out of the cash line, so cash is recorded as 40.00 with 10.00 of change and the card keeps
    // its full 40.00.
    pagar(*f, 3, "50.00", true);
    pagar(*f, 8, "40.00");
    f->edCPF->setText(QStringLiteral("123.456.789-09 X"));
    // Setting the edit's text from code does not run its exit handler, so the sale's record is
    // given the same value by hand.
    f->cdsVendaMesa.cpf_cliente = f->edCPF->text();
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(rota.escolhas, 1);
    EXPECT_TRUE(rota.chamadas.isEmpty());
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', sit_001, ven_015, ven_009, numero_cupom, cpf_cliente) "
                                          "from venda where ven_001 = 1")),
              QStringLiteral("1|1|80.00|42|123.456.789-09 X"));
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', enc_001, enc_003, for_001, ven_cpfconsum) from encerravenda")),
              QStringLiteral("1|80.00|3|123.456.789-09 X"));
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(concat_ws(':', ite_001, ite_003, troco_dinheiro), ' ' order by ite_001) "
                                          "from encerravendaitem")),
              QStringLiteral("1:40.00:10.00 2:40.00:0.00"));
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(concat_ws(':', id_formapgto, valor, item_encerravenda, id_encerravenda), ' ' "
                                          "order by item) from caixaitem")),
              QStringLiteral("3:40.00:1:1 8:40.00:2:1"));
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(concat_ws(':', id_material, id_vendaitem), ' ' order by "
                                          "id_movimentoestoque) from movimentoestoque")),
              QStringLiteral("1:2 2:1"));
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(ite_001 || coalesce(ite_012, '-'), ' ' order by ite_001) "
                                          "from vendaitem where ven_001 = 1")),
              QStringLiteral("1S 2S 3-"));
    ASSERT_EQ(trabalhos.size(), 1);
    EXPECT_EQ(trabalhos.at(0).copias, 1);
    EXPECT_TRUE(trabalhos.at(0).texto.contains(QStringLiteral("CUPOM PARA SIMPLES CONFERENCIA")));
    EXPECT_TRUE(trabalhos.at(0).texto.contains(QStringLiteral("Troco")));
}

// Card payments announced to the MF-e before the sale had its number are tied to it when the closing
// is recorded; another sale's announcement, and one that names its sale already, stay as they were.
TEST_F(FechamentoTransacao, PagamentoAnunciadoSemVendaFicaComAVenda)
{
    venda(1, {QStringLiteral("1:30.00")});
    venda(2, {QStringLiteral("1:30.00")}, 12);
    banco->executar(QStringLiteral(
        "insert into respostapagamentovfpe (venda, empresa, idpagamentosefaz) values "
        "(null, 1, '101'), (null, 1, '102'), (2, 1, '103'), (null, 1, '999')"));
    auto f = abrir(1);
    pagar(*f, 3, "30.00", true);
    // 101 and 102 are listed and name no sale, so they are tied to sale 1. 103 is listed but
    // already belongs to sale 2, and 999 is not listed, so both stay. The 0 stands for no
    // announcement and must match nothing.
    f->IdPagamentos = {101, 0, 102, 103};
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    ASSERT_EQ(f->Tag, 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(idpagamentosefaz || ':' || coalesce(venda::text, '-'), ' ' "
                                          "order by idpagamentosefaz) from respostapagamentovfpe")),
              QStringLiteral("101:1 102:1 103:2 999:-"));
}

// A statement of step 9 that fails, a fiscal refusal and a throwing generator: nothing of the closing
// stays, the sale is as it was, "Confirma" works again.
TEST_F(FechamentoTransacao, TudoOuNada)
{
    venda(1, {QStringLiteral("1:80.00")});
    const QString antes = gravado();
    {
        // Failing the insert into caixaitem stops the closing after it has begun to write, which
        // is what makes the comparison with `antes` meaningful.
        banco->executarComoDono(QStringLiteral(
            "create function falha() returns trigger language plpgsql as $$ begin raise exception 'falha forçada'; end $$;"
            "create trigger tg_falha before insert on caixaitem for each row execute function falha();"));
        auto f = abrir(1);
        pagar(*f, 3, "80.00", true);
        EXPECT_THROW(f->btConfirmaClick(), plat::ErroBanco);
        EXPECT_EQ(gravado(), antes);
        EXPECT_TRUE(f->btConfirma->isEnabled());
        // Dropped before the fiscal cases; otherwise they would fail on this trigger and never
        // reach the generator.
        banco->executarComoDono(QStringLiteral("drop trigger tg_falha on caixaitem"));
    }
    struct Caso {
        const char* forma;
        RotaFalsa::Resultado resultado;
        const char* mensagem;
    };
    // Each route appears twice, once refusing and once throwing, because the two paths build
    // different messages. Both have to undo the closing that was written before the generator was
    // called.
    const Caso casos[] = {
        {"NFCE", RotaFalsa::Resultado::Recusa, "Código erro NFCe: 704\r\nRejeicao: teste"},
        {"NFCE", RotaFalsa::Resultado::Excecao, "Problema ao gerar NFCe. Detalhes do erro:\r\nsem comunicação"},
        {"SAT", RotaFalsa::Resultado::Recusa, "Código erro SAT: 704\r\nRejeicao: teste"},
        {"SAT", RotaFalsa::Resultado::Excecao, "Problema ao comunicar-se com o SAT. Detalhes do erro:\r\nsem comunicação"},
        {"ECF", RotaFalsa::Resultado::Recusa, "Rejeicao: teste"},
        {"ECF", RotaFalsa::Resultado::Excecao, "Problema ao gerar cupom fiscal. Detalhes do erro:\r\nsem comunicação"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.forma) + " " + c.mensagem);
        rota.forma = QString::fromLatin1(c.forma);
        rota.resultado = c.resultado;
        auto f = abrir(1);
        pagar(*f, 3, "100.00", true);
        // The closing writes this CPF to the sale along with its records. The comparison below
        // proves that a refusal brings the old one back.
        f->cdsVendaMesa.cpf_cliente = QStringLiteral("NOVO CPF");
        testsupport::RespondedorTeste r;
        r.esperar();
        f->btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(f->Tag, 0);
        EXPECT_TRUE(f->btConfirma->isEnabled());
        // The payment line stays on the screen, so the cashier can confirm again without keying it
        // anew.
        EXPECT_EQ(f->cdsParcelasPagamentos->quantidade(), 1);
        EXPECT_EQ(gravado(), antes);
    }
}

// Once a fiscal document exists it cannot be undone with the database, so this failure is treated
// differently from the ones above: the closing's records stay, the sale waits at status 8, and the
// next "Confirma" completes it without choosing a route or issuing again.
TEST_F(FechamentoTransacao, FiscalComSucessoEConclusaoQueFalhaNaoEmiteDeNovo)
{
    venda(1, {QStringLiteral("1:80.00")});
    rota.forma = QStringLiteral("NFCE");
    // The stock exits belong to the completion that follows the fiscal step, so this trigger lets
    // the NFC-e succeed and fails what comes after it.
    banco->executarComoDono(QStringLiteral(
        "create function falha() returns trigger language plpgsql as $$ begin raise exception 'estoque fora'; end $$;"
        "create trigger tg_falha before insert on movimentoestoque for each row execute function falha();"));
    auto f = abrir(1);
    pagar(*f, 3, "80.00", true);
    EXPECT_THROW(f->btConfirmaClick(), plat::ErroBanco);
    EXPECT_EQ(rota.chamadas, QStringList{QStringLiteral("NFCE 1")});
    // The document went out: its closing stays, the sale is not closed yet.
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', sit_001, tipofiscal, (select count(*) from encerravenda), "
                                          "(select count(*) from caixaitem)) from venda where ven_001 = 1")),
              QStringLiteral("8|NFCE|1|1"));
    banco->executarComoDono(QStringLiteral("drop trigger tg_falha on movimentoestoque"));
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_EQ(rota.chamadas, QStringList{QStringLiteral("NFCE 1")});
    EXPECT_EQ(rota.escolhas, 1);
    EXPECT_EQ(f->Tag, 1);
    // The number 9001 is the one the generator wrote back: completing a fiscal sale keeps it and
    // draws no receipt number of its own. One closing, one cash entry and one stock exit show that
    // the retry doubled nothing.
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', sit_001, numero_cupom, (select count(*) from encerravenda), "
                                          "(select count(*) from caixaitem), (select count(*) from movimentoestoque)) "
                                          "from venda where ven_001 = 1")),
              QStringLiteral("1|9001|1|1|1"));
    // One copy, no on-account line: the fiscal document is the receipt.
    EXPECT_TRUE(trabalhos.isEmpty());
}

// Refused once, the NFC-e may go out in contingency: Yes completes the closing, No removes it.
TEST_F(FechamentoTransacao, ContingenciaDaNFCe)
{
    venda(1, {QStringLiteral("1:80.00")});
    const QString pergunta = QStringLiteral(
        "Problema ao gerar NFCe. Gostaria de tentar emitir em contingência?\r\n\r\nSe emitida em contingência, a NFCe deve "
        "ser enviada a SEFAZ em até 24 horas, certifique se que este tipo de erro não ocorrerá no envio definitivo. "
        "Detalhes do erro:\r\n\r\n704\r\nRejeicao: teste\r\n\r\nEmitir em contingência?");
    rota.forma = QStringLiteral("NFCE");
    rota.resultado = RotaFalsa::Resultado::Recusa;
    rota.contingenciaAprova = true;
    const QString antes = gravado();
    // No comes first because it leaves the sale open and unchanged, ready for the Yes round on the
    // same sale.
    for (bool sim : {false, true}) {
        SCOPED_TRACE(sim);
        rota.chamadas.clear();
        auto f = abrir(1);
        f->sugerir_nfce_contingencia = true;
        pagar(*f, 3, "80.00", true);
        testsupport::RespondedorTeste r;
        r.responderProxima(sim);
        f->btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{pergunta});
        EXPECT_EQ(f->Tag, sim ? 1 : 0);
        if (sim) {
            // The first attempt stays in the log as refused, and the contingency issue follows it
            // as a separate call.
            EXPECT_EQ(rota.chamadas, (QStringList{QStringLiteral("NFCE 1"), QStringLiteral("NFCE-C 1")}));
            EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', sit_001, tipofiscal) from venda where ven_001 = 1")),
                      QStringLiteral("1|NFCE-C"));
        } else {
            EXPECT_EQ(rota.chamadas, QStringList{QStringLiteral("NFCE 1")});
            EXPECT_EQ(gravado(), antes);
        }
    }
}

// The sale's NFC-e went out without an answer and its query is not answered either: an offline note
// could be its second, so the closing says why it stops and offers no contingency; nothing stays.
TEST_F(FechamentoTransacao, NFCePendenteSemContingencia)
{
    venda(1, {QStringLiteral("1:80.00")});
    rota.forma = QStringLiteral("NFCE");
    rota.resultado = RotaFalsa::Resultado::Pendente;
    // Contingency would succeed if it were tried, so a wrongly offered one would show up as a
    // closed sale and a second call in the log.
    rota.contingenciaAprova = true;
    const QString antes = gravado();
    auto f = abrir(1);
    f->sugerir_nfce_contingencia = true;
    pagar(*f, 3, "80.00", true);
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btConfirmaClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Código erro NFCe: -1\r\nA NFC-e desta venda está pendente")});
    EXPECT_EQ(rota.chamadas, QStringList{QStringLiteral("NFCE 1")});
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(gravado(), antes);
}

// A sale whose NFC-e answer was lost, closed on another route: its key is asked for first, after
// the records. The note found is the sale's document (completed on the NFC-e); none pending, the
// route goes on; not resolved now, the cashier is told and nothing stays.
TEST_F(FechamentoTransacao, NFCePendenteResolvidaAntesDeOutraRota)
{
    const QString k = QStringLiteral("35270311222333000181650010000000421123456780");
    struct Caso {
        int resolucao;
        QString mensagem;
        int tag;
        const char* situacao;  // the sale's status and fiscal type
    };
    // 1 closes the sale on the note that was found and tells the cashier; 0 goes on silently along
    // the chosen route; -1 stops and leaves the sale at 8. concat_ws skips a null fiscal type,
    // which is why the plain closing reads "1" and not "1|".
    const Caso casos[] = {
        {1, QStringLiteral("A NFC-e de chave %1, emitida antes para esta venda, é o documento dela: o fechamento foi concluído "
                           "com ela.").arg(k), 1, "1|NFCE"},
        {0, QString(), 1, "1"},
        {-1, QStringLiteral("Esta venda tem uma NFC-e pendente (chave %1), que não pôde ser resolvida agora:\r\na consulta da "
                            "chave falhou\r\n\r\nO fechamento não foi gravado.").arg(k), 0, "8"},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resolucao);
        // Each case gets a new sale, since the first two end up closed.
        venda(++id, {QStringLiteral("1:80.00")});
        banco->executar(QStringLiteral("update venda set nfce_chave_pendente = '%1' where ven_001 = %2").arg(k).arg(id));
        const QString antes = gravado();
        rota.forma = QStringLiteral("IMP");
        rota.resolucaoNFCe = c.resolucao;
        rota.chamadas.clear();
        auto f = abrir(id);
        pagar(*f, 3, "80.00", true);
        testsupport::RespondedorTeste r;
        if (!c.mensagem.isEmpty())
            r.esperar();
        f->btConfirmaClick();
        EXPECT_EQ(r.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // The lookup is the whole log: "IMP" calls no generator, and the note that is found is not
        // issued again.
        EXPECT_EQ(rota.chamadas, QStringList{QStringLiteral("NFCE-PENDENTE %1").arg(id)});
        EXPECT_EQ(f->Tag, c.tag);
        EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', sit_001, tipofiscal) from venda where ven_001 = %1").arg(id)),
                  QString::fromLatin1(c.situacao));
        if (c.tag == 0) {
            EXPECT_EQ(gravado(), antes);
        }
    }
}

// A deadlock undoes one side's completion; it runs again and closes.
TEST_F(FechamentoTransacao, ConclusaoRepetidaAposDeadlock)
{
    venda(1, {QStringLiteral("1:10.00"), QStringLiteral("2:20.00")});
    // The sequence makes the failure happen once: a rollback does not give nextval back. The first
    // run inserts with 1 and fails on 2; the repeated run draws 3 and 4 and passes. 40P01 is the
    // PostgreSQL code for a deadlock, the error that earns a repetition.
    banco->executarComoDono(QStringLiteral(
        "create sequence tentativas;"
        "create function deadlock() returns trigger language plpgsql as $$ begin "
        "  if nextval('tentativas') = 2 then raise exception 'deadlock detected' using errcode = '40P01'; end if; "
        "  return new; end $$;"
        "create trigger tg_deadlock before insert on movimentoestoque for each row execute function deadlock();"));
    auto f = abrir(1);
    pagar(*f, 3, "30.00", true);
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    // Two stock exits for two products, one closing and receipt number 1: the run that was undone
    // left neither rows nor a used number behind.
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', (select count(*) from movimentoestoque), "
                                          "(select numero_cupom from venda where ven_001 = 1), (select sit_001 from venda where "
                                          "ven_001 = 1), (select count(*) from encerravenda))")),
              QStringLiteral("2|1|1|1"));
}

// A terminal that dies between the closing's records and the sale's completion (its backend ended
// as the sale is being closed) leaves no payment of a sale still open, which a second "Confirma"
// would pay again; the next "Confirma" closes it once.
TEST_F(FechamentoTransacao, TerminalQueMorreNoFechamentoNaoDeixaVendaMeioFechada)
{
    venda(1, {QStringLiteral("1:10.00"), QStringLiteral("2:20.00")});
    const QString antes = gravado();
    // The trigger ends its own backend at the moment the sale turns to status 1. The application
    // name restricts it to the doomed session, so the second "Confirma" passes through the same
    // trigger unharmed.
    banco->executarComoDono(QStringLiteral(
        "create function morre() returns trigger language plpgsql as $$ begin "
        "  if new.sit_001 = 1 and current_setting('application_name') = 'morre' then "
        "    perform pg_terminate_backend(pg_backend_pid()); end if; "
        "  return new; end $$;"
        "create trigger tg_morre before update on venda for each row execute function morre();"));
    {
        auto c = banco->novaConexao(QStringLiteral("terminal_que_morre"));
        plat::Consulta nome(c.get());
        nome.definirSQL(QStringLiteral("set application_name = 'morre'"));
        nome.executar();
        auto f = abrir(1);
        f->conexao = c.get();
        pagar(*f, 3, "50.00", true);
        // The connection is gone, and the exception that surfaces depends on which call notices it
        // first, so its type is left open.
        EXPECT_ANY_THROW(f->btConfirmaClick());
        EXPECT_EQ(gravado(), antes);
    }
    auto f = abrir(1);
    pagar(*f, 3, "50.00", true);
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    // 50.00 was paid for a sale of 30.00, and the entry is recorded net of the 20.00 change.
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', (select sit_001 from venda where ven_001 = 1), "
                                          "(select count(*) from encerravenda), (select string_agg(valor::text, ',') from caixaitem))")),
              QStringLiteral("1|1|30.00"));
}

// A fiscal closing whose terminal is cut off after its records: while that terminal holds the sale,
// "Confirma" on another one writes nothing; once it is gone, a closing without a pending mark is undone
// and the new one is the only one, and one with an NFC-e key pending is resumed with its own payments.
TEST_F(FechamentoTransacao, FechamentoInterrompidoAntesDoDocumento)
{
    for (const bool marcado : {false, true}) {
        SCOPED_TRACE(marcado ? "com chave pendente" : "sem marca");
        // Rows that refer to a sale are deleted before the sale itself, so each round starts with
        // sale 1 free to be made again.
        banco->executar(QStringLiteral("delete from caixaitem; delete from encerravendaitem; delete from encerravenda; "
                                       "delete from vendaitem; delete from venda;"));
        venda(1, {QStringLiteral("1:80.00")});
        rota.forma = QStringLiteral("NFCE");
        rota.chamadas.clear();
        auto b = abrir(1);
        // The closing that was cut off paid in cash (form 3) and this one pays by card (form 8),
        // so the form found at the end tells which of the two closed the sale.
        pagar(*b, 8, "80.00");
        fechamentoCortado(1, [&] {
            if (marcado)
                banco->executar(QStringLiteral("update venda set nfce_chave_pendente = '35270211222333000181650010000000011000000010' "
                                               "where ven_001 = 1"));
            // Taken inside the callback, after the mark is set and while the other terminal still
            // holds the lock, so it already contains that terminal's records; the refused
            // "Confirma" must not touch them.
            const QString antes = gravado();
            testsupport::RespondedorTeste r;
            r.esperar();
            b->btConfirmaClick();
            EXPECT_EQ(r.textos(), QStringList{fechamento::kFechandoEmOutroTerminal});
            EXPECT_EQ(b->Tag, 0);
            EXPECT_EQ(gravado(), antes);
        });
        testsupport::RespondedorTeste r;
        // Resuming the earlier closing tells the cashier so in one message; replacing an unmarked
        // one happens without a word.
        if (marcado)
            r.esperar();
        b->btConfirmaClick();
        EXPECT_EQ(b->Tag, 1);
        // The document is issued once, after the other terminal is gone: the attempt made while
        // the sale was locked did not get as far as the generator.
        EXPECT_EQ(rota.chamadas, QStringList{QStringLiteral("NFCE 1")});
        EXPECT_EQ(r.textos().size(), marcado ? 1 : 0) << r.textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', (select sit_001 from venda where ven_001 = 1), "
                                              "(select count(*) from encerravenda), "
                                              "(select string_agg(id_formapgto || ':' || valor, ',') from caixaitem))")),
                  marcado ? QStringLiteral("1|1|3:80.00") : QStringLiteral("1|1|8:80.00"));
    }
}

// A closing cut off with an NFC-e pending that another terminal put (an offline note lives only in that
// terminal's folder): "Confirma" here writes nothing, undoes nothing and names that terminal; there,
// the closing is resumed with its own payments.
TEST_F(FechamentoTransacao, FechamentoInterrompidoComNFCePendenteEmOutroTerminal)
{
    // The terminal name is global to the process. The guard resets it even when an assertion
    // leaves the test early, so later tests do not run under a borrowed name.
    const auto depois = qScopeGuard([] { DefinirNomeComputador(QString()); });
    const QString chave = QStringLiteral("35270211222333000181650010000000019000000010");
    venda(1, {QStringLiteral("1:80.00")});
    rota.forma = QStringLiteral("NFCE");
    auto b = abrir(1);
    pagar(*b, 8, "80.00");
    // The mark is set while the first terminal still holds the sale and names CAIXA01 as the owner
    // of the pending note.
    fechamentoCortado(1, [&] {
        banco->executar(QStringLiteral("update venda set nfce_chave_pendente = '%1', nfce_terminal_pendente = 'CAIXA01' "
                                       "where ven_001 = 1").arg(chave));
    });
    const QString antes = gravado();
    DefinirNomeComputador(QStringLiteral("CAIXA02"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        b->btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Um fechamento desta venda foi interrompido no terminal CAIXA01 com a "
                                                         "NFC-e %1 pendente, e só esse terminal tem o arquivo dela. Conclua o "
                                                         "fechamento no terminal CAIXA01.").arg(chave)});
        EXPECT_EQ(b->Tag, 0);
        EXPECT_TRUE(rota.chamadas.isEmpty());
        EXPECT_EQ(gravado(), antes);
    }
    // Under the owner's name the same screen goes through, and the cash entry kept is that of the
    // interrupted closing (form 3), not the card payment keyed here.
    DefinirNomeComputador(QStringLiteral("CAIXA01"));
    testsupport::RespondedorTeste r;
    r.esperar();
    b->btConfirmaClick();
    EXPECT_EQ(b->Tag, 1);
    EXPECT_EQ(rota.chamadas, QStringList{QStringLiteral("NFCE 1")});
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', (select sit_001 from venda where ven_001 = 1), "
                                          "(select count(*) from encerravenda), "
                                          "(select string_agg(id_formapgto || ':' || valor, ',') from caixaitem))")),
              QStringLiteral("1|1|3:80.00"));
}

// The change handed to the waiter the cashier picks.
TEST_F(FechamentoTransacao, TrocoCedidoAoGarcom)
{
    banco->executar(QStringLiteral("update usuarios set b_funcao_garcom = true where usu_001 = 2"));
    GravarConfigLogico(QStringLiteral("CKCEDERTROCOGARCOMMESA"), true, cfg());
    venda(1, {QStringLiteral("1:80.00")});
    // Stands in for the cashier in the search dialog. The query and the single row found are
    // checked in here, since the dialog is gone once "Confirma" returns.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        EXPECT_TRUE(b->sql.contains(QStringLiteral("from usuarios")));
        // The waiter is looked up by his name and the one found chosen.
        b->ckTermoParcialBusca->setChecked(true);
        b->edBusca->setText(QStringLiteral("garcom"));
        b->btPesquisarClick();
        EXPECT_EQ(b->dsBusca->linhas(), 1);
        b->btConfirmaClick();
        return b->result();
    });
    auto f = abrir(1);
    // 82.50 for a sale of 80.00 leaves 2.50 of change, the amount named in the question and
    // recorded for the waiter, user 2.
    pagar(*f, 3, "82.50", true);
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    f->btConfirmaClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Deseja ceder o troco de RS 2,50 ao garçom?")});
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', id_caixa, id_usuario, id_venda, valor) from trocogarcom")),
              QStringLiteral("1|2|1|2.50"));
}

TEST_F(FechamentoTransacao, ItemLancadoEmOutroTerminalBloqueiaOFechamento)
{
    venda(1, {QStringLiteral("1:80.00")});
    auto f = abrir(1);
    pagar(*f, 3, "80.00", true);
    auto outro = banco->novaConexao(QStringLiteral("outro"));
    plat::Consulta q(outro.get());
    q.definirSQL(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                                "values (1, 1, 10, 3, 1, 7.00, 7.00, 4)"));
    q.executar();
    q.definirSQL(QStringLiteral("update venda set ven_009 = 87.00 where ven_001 = 1"));
    q.executar();
    const QString antes = gravado();
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btConfirmaClick();
    EXPECT_EQ(r.textos(), QStringList{kAlterada});
    EXPECT_EQ(gravado(), antes);
    EXPECT_EQ(f->Tag, 0);
    // The original item and the new one; the cancelled line is not counted.
    EXPECT_EQ(f->cdsVendaMesa.nro_itens, 2);
    EXPECT_EQ(f->cdsVendaMesa.valor_total_venda, D("87.00"));
    EXPECT_EQ(f->cdsParcelasPagamentos->quantidade(), 1);
    // With the rest paid it closes, the new item included.
    pagar(*f, 3, "7.00", true);
    r.limpar();
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from vendaitem where ven_001 = 1 and ite_012 = 'S'")), QStringLiteral("2"));
}

// The register closed on another terminal while the closing screen was open: the closing writes
// nothing, says so and the terminal reloads its register.
TEST_F(FechamentoTransacao, CaixaFechadoEmOutroTerminalRecusaOFechamento)
{
    venda(1, {QStringLiteral("1:80.00")});
    auto f = abrir(1);
    pagar(*f, 3, "80.00", true);
    auto outro = banco->novaConexao(QStringLiteral("outro"));
    plat::Consulta q(outro.get());
    // Changing the register through another connection leaves the value loaded in Projeto as it
    // was, so the closing has to ask the database and not its own memory.
    q.definirSQL(QStringLiteral("update caixa set id_situacao = 1 where id_caixa = 1 and id_empresa = 1"));
    q.executar();
    const QString antes = gravado();
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btConfirmaClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O caixa 1 não está aberto. Abra um caixa para continuar.")});
    EXPECT_EQ(gravado(), antes);
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(banco->valor(QStringLiteral("select sit_001 from venda where ven_001 = 1")), QStringLiteral("8"));
    // The refusal also drops the stale register, so the next screens of this terminal start
    // without one.
    EXPECT_EQ(Projeto.iIDCaixa, 0);
}

// Numbers are drawn on confirming, not on opening: sale 2 is confirmed first and takes receipt,
// closing and cash entry 1, although sale 1 was opened before it.
TEST_F(FechamentoTransacao, DuasVendasTemNumerosProprios)
{
    venda(1, {QStringLiteral("1:10.00")});
    venda(2, {QStringLiteral("2:20.00")}, 12);
    auto a = abrir(1);
    auto b = abrir(2);
    pagar(*a, 3, "10.00", true);
    pagar(*b, 3, "20.00", true);
    testsupport::RespondedorTeste r;
    b->btConfirmaClick();
    a->btConfirmaClick();
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(concat_ws(':', v.ven_001, v.numero_cupom, e.enc_001, c.item), ' ' "
                                          "order by v.ven_001) from venda v join encerravenda e on e.ven_001 = v.ven_001 "
                                          "join caixaitem c on c.id_encerravenda = e.enc_001")),
              QStringLiteral("1:2:2:2 2:1:1:1"));
}

// Two terminals close at once, each on its own connection, sales of the same products entered in
// opposite order: both close, each with its own closing, cash entries and receipt number.
TEST_F(FechamentoTransacao, DoisFechamentosAoMesmoTempo)
{
    venda(1, {QStringLiteral("1:10.00"), QStringLiteral("2:20.00"), QStringLiteral("3:5.00")});
    venda(2, {QStringLiteral("3:5.00"), QStringLiteral("2:20.00"), QStringLiteral("1:10.00")}, 12);
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        // The sales open again as new ones: the closings of the round before are history (a live
        // closing on an open sale is one cut off, which "Confirma" deals with first).
        banco->executar(QStringLiteral("update venda set sit_001 = 8, numero_cupom = null where ven_001 in (1, 2);"
                                       "update encerravenda set sit_001 = 2; update vendaitem set ite_012 = null"));
        auto a = abrir(1);
        auto b = abrir(2);
        for (auto* f : {a.get(), b.get()})
            pagar(*f, 3, "35.00", true);
        // A start gate. `prontos` counts the terminals that have connected and built their
        // service, and the main thread opens the gate when both have, so the slow connection setup
        // does not spread the two closings apart.
        std::promise<void> largada;
        std::shared_future<void> sinal = largada.get_future().share();
        std::atomic<int> prontos{0};
        // Each "Confirma" as the screen asks it, on its terminal's connection, with nothing to ask.
        auto terminal = [&](TfrmControleMesaFechamento* f, fechamento::TPedidoFechamento pedido, QString nome) {
            // An exception that leaves a std::thread ends the whole process, so it is turned into
            // a test failure here.
            try {
                auto c = banco->novaConexao(nome);
                pedido.conexao = c.get();
                // No dialogs may be opened outside the main thread, so the closing runs with
                // nobody to ask.
                pedido.perguntas = nullptr;
                fechamento::TServicoFechamento s(f->cdsVendaMesa, *f->cdsParcelasPagamentos);
                ++prontos;
                sinal.wait();
                EXPECT_EQ(s.Confirmar(pedido).desfecho, fechamento::TDesfecho::Fechado);
            } catch (const std::exception& e) {
                ADD_FAILURE() << nome.toStdString() << ": " << e.what();
            }
        };
        for (auto* f : {a.get(), b.get()})
            f->CalculaValorPago(true);
        // The request is an argument and therefore built here, on the main thread; the new thread
        // works on its own copy and swaps in its connection.
        std::thread ta(terminal, a.get(), a->PedidoFechamento(), QStringLiteral("TERMINAL_A"));
        std::thread tb(terminal, b.get(), b->PedidoFechamento(), QStringLiteral("TERMINAL_B"));
        while (prontos < 2)
            std::this_thread::yield();
        largada.set_value();
        ta.join();
        tb.join();
        // Each round adds two closings, so ids up to twice the round number belong to earlier
        // ones: in the third round `rodada` is 2 and closings above 4 count. Two different values
        // in each column mean that the terminals shared no number.
        EXPECT_EQ(banco->valor(QStringLiteral(
                      "select concat_ws('|', count(distinct v.numero_cupom), count(distinct e.enc_001), count(distinct c.item), "
                      "bool_and(v.sit_001 = 1)) from venda v join encerravenda e on e.ven_001 = v.ven_001 and e.enc_001 > %1 "
                      "join caixaitem c on c.id_encerravenda = e.enc_001 where v.ven_001 in (1, 2)")
                      .arg(rodada * 2)),
                  QStringLiteral("2|2|2|t"));
        // Three items in each of the two sales; the cancelled lines remain unmarked.
        EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from vendaitem where ite_012 = 'S'")), QStringLiteral("6"));
    }
    // Six stock exits a round over five rounds: none lost and none doubled.
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from movimentoestoque")), QStringLiteral("30"));
}

// Two advances of one form and a reversed one: each active cash entry goes to its own line.
TEST_F(FechamentoTransacao, AntecipadosLigadosCadaUmASuaLinha)
{
    venda(1, {QStringLiteral("1:80.00")});
    // Entries 1 and 2 are live advances of 10.00 and 15.00 on the same form. Entry 3 was given
    // back by entry 4, and its advance has status 2, so the screen must load two lines and not
    // three.
    banco->executar(QStringLiteral(
        "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, id_venda, antecipado) "
        "values (1, 1, 1, 'E', 'V', 10.00, 3, 1, true), (1, 1, 2, 'E', 'V', 15.00, 3, 1, true), "
        "(1, 1, 3, 'E', 'V', 20.00, 3, 1, true), (1, 1, 4, 'S', 'E', 20.00, 3, 1, true);"
        "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao, id_caixa, id_caixaitem) values "
        "(1, 1, 3, 10.00, 4, 1, 1), (1, 1, 3, 15.00, 4, 1, 2), (1, 1, 3, 20.00, 2, 1, 3);"));
    auto f = abrir(1);
    ASSERT_EQ(f->cdsParcelasPagamentos->quantidade(), 2);
    // 10.00 + 15.00 + 55.00 covers the 80.00.
    pagar(*f, 3, "55.00", true);
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(concat_ws(':', item, valor, coalesce(item_encerravenda, 0)), ' ' "
                                          "order by item) from caixaitem")),
              QStringLiteral("1:10.00:1 2:15.00:2 3:20.00:0 4:20.00:0 5:55.00:3"));
}

// An advance reversed on another terminal while this screen shows it: the confirmation is blocked
// (its line would close the sale with money the register gave back), then goes through read again.
TEST_F(FechamentoTransacao, AntecipadoEstornadoEmOutroTerminalBloqueiaOFechamento)
{
    venda(1, {QStringLiteral("1:80.00")});
    banco->executar(QStringLiteral(
        "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, id_venda, antecipado) "
        "values (1, 1, 1, 'E', 'V', 30.00, 3, 1, true);"
        "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao, id_caixa, id_caixaitem) values "
        "(1, 1, 3, 30.00, 4, 1, 1);"));
    auto f = abrir(1);
    ASSERT_EQ(f->cdsParcelasPagamentos->quantidade(), 1);
    pagar(*f, 3, "50.00", true);
    auto outro = banco->novaConexao(QStringLiteral("outro"));
    // Reverses the advance through the program's own function on the second connection, so the
    // reversal is complete: an outgoing entry is added and the advance is no longer live.
    ASSERT_EQ(fechamento::EstornarPagamentoAntecipado(1, 1, 1, QStringLiteral("MESA 03"), outro.get()),
              fechamento::TResultadoAntecipado::Gravado);
    const QString antes = gravado();
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btConfirmaClick();
    EXPECT_EQ(r.textos(), QStringList{kAlterada});
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(gravado(), antes);
    // Read again: the advance line is gone; with the whole amount paid now it closes.
    EXPECT_EQ(f->cdsParcelasPagamentos->total_antecipado(), D("0"));
    // The 50.00 keyed before is still on the screen; 30.00 more makes 80.00, and the two amounts
    // on the same form are expected as one cash entry.
    pagar(*f, 3, "30.00", true);
    r.limpar();
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(concat_ws(':', item, tipo_movimento, valor, coalesce(item_encerravenda, 0)), ' ' "
                                          "order by item) from caixaitem")),
              QStringLiteral("1:E:30.00:0 2:S:30.00:0 3:E:80.00:1"));
}

// On-account lines: receivables exactly once per amount; a store-credit form from "Outra" needs a customer.
TEST_F(FechamentoTransacao, RecebiveisUmaVez)
{
    venda(1, {QStringLiteral("1:80.00")});
    int buscas = 0;
    // The customer search is cancelled, so a form that needs a customer has to stop the closing.
    // `buscas` shows that the search was offered once and not again after a customer was set.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&buscas](QDialog*) {
        ++buscas;
        return int(QDialog::Rejected);
    });
    {
        auto f = abrir(1);
        pagar(*f, 20, "80.00");
        const QString antes = gravado();
        testsupport::RespondedorTeste r;
        f->btConfirmaClick();
        EXPECT_EQ(buscas, 1);
        EXPECT_EQ(f->Tag, 0);
        EXPECT_EQ(gravado(), antes);
        // With a customer: one receivable of the whole line.
        f->definirCliente(5);
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(concat_ws(':', id_cliente, valor, documento, especie), ' ') "
                                              "from creceber")),
                  QStringLiteral("5:80.00:1-1:20"));
    }
    // Opens the same sale again and clears its receivables, so the second half counts the ones it
    // creates itself.
    banco->executar(QStringLiteral("delete from creceber; update venda set sit_001 = 8 where ven_001 = 1;"
                                   "update vendaitem set ite_012 = null"));
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaFiadoCrediario"), [](QDialog* d) {
        auto* c = static_cast<TfrmVendaFiadoCrediario*>(d);
        EXPECT_EQ(c->valor_fiado, D("50.00"));
        // The instalments of 30.00 and 20.00 add up to the 50.00 on account; the dialog is not
        // asked about the 30.00 paid in cash.
        c->cdsParcelasFiado = {{QStringLiteral("501-1"), QDate(2027, 3, 10), D("30.00"), false},
                               {QStringLiteral("501-2"), QDate(2027, 4, 10), D("20.00"), false}};
        c->Confirmar();
        return c->result();
    });
    auto f = abrir(1);
    f->definirCliente(5);
    pagar(*f, 14, "50.00", false, true);
    pagar(*f, 3, "30.00", true);
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    // A receivable carries its own instalment next to the full 50.00 of the note, and account 77
    // comes from form 14.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(concat_ws(':', id_cliente, valor, valor_nota, documento, id_conta), ' ' "
                                          "order by id_creceber) from creceber")),
              QStringLiteral("5:30.00:50.00:501-1:77 5:20.00:50.00:501-2:77"));
    // A sale on account is taken off the customer's balance: 0 - 50.00.
    EXPECT_EQ(banco->valor(QStringLiteral("select saldo_atual from clientes where cli_001 = 5")), QStringLiteral("-50.00"));
}

// An on-account closing lowers the customer's balance before the fiscal step. When the ECF
// refuses, the movement must go and the balance must return to where it was, and gravado()
// includes both.
TEST_F(FechamentoTransacao, FalhaFiscalDeVendaFiadoDevolveOSaldo)
{
    venda(1, {QStringLiteral("1:80.00")});
    rota.forma = QStringLiteral("ECF");
    rota.resultado = RotaFalsa::Resultado::Recusa;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaFiadoCrediario"), [](QDialog* d) {
        auto* c = static_cast<TfrmVendaFiadoCrediario*>(d);
        c->cdsParcelasFiado = {{QStringLiteral("1-1"), QDate(2027, 3, 10), D("80.00"), false}};
        c->Confirmar();
        return c->result();
    });
    const QString antes = gravado();
    auto f = abrir(1);
    f->definirCliente(5);
    pagar(*f, 14, "80.00", false, true);
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btConfirmaClick();
    EXPECT_EQ(gravado(), antes);
}

// Two ways to stop before a record is written: customer 6 is blocked, and the route menu is
// cancelled. The second gives no message, being the cashier's own choice, and leaves "Confirma"
// enabled.
TEST_F(FechamentoTransacao, ClienteBloqueadoERotaCancelada)
{
    venda(1, {QStringLiteral("1:80.00")});
    const QString antes = gravado();
    auto f = abrir(1);
    f->definirCliente(6);
    pagar(*f, 14, "80.00", false, true);
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btConfirmaClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está Bloqueado!")});
    EXPECT_EQ(gravado(), antes);
    auto g = abrir(1);
    pagar(*g, 3, "80.00", true);
    rota.Tag = 0;
    g->btConfirmaClick();
    EXPECT_EQ(g->Tag, 0);
    EXPECT_EQ(gravado(), antes);
    EXPECT_TRUE(g->btConfirma->isEnabled());
}

// The program's own chooser ("Menu fiscal") offers the non-fiscal receipt only; cancelled, nothing
// is written.
TEST_F(FechamentoTransacao, MenuFiscalDoPrograma)
{
    // Without a route set, the closing falls back to the program's own chooser.
    fechamento::DefinirRotaFiscal(nullptr);
    venda(1, {QStringLiteral("1:80.00")});
    const QString antes = gravado();
    bool cancelar = true;
    int mostrados = 0;
    // One handler serves both clicks: it reads `cancelar` by reference, so changing the variable
    // changes the next answer.
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmChamaFiscal"), [&](QDialog* d) {
        ++mostrados;
        auto* m = static_cast<fechamento::TfrmChamaFiscal*>(d);
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Menu fiscal"));
        (cancelar ? m->btCancelar : m->btNaoFiscal)->click();
        return m->result();
    });
    auto f = abrir(1);
    pagar(*f, 3, "80.00", true);
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(gravado(), antes);
    cancelar = false;
    f->btConfirmaClick();
    EXPECT_EQ(mostrados, 2);
    EXPECT_EQ(f->Tag, 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('|', sit_001, numero_cupom) from venda where ven_001 = 1")),
              QStringLiteral("1|1"));
}

// The chooser offers the NFC-e only on a terminal whose CKUTILIZANFE is on.
TEST_F(FechamentoTransacao, MenuFiscalOfereceNFCe)
{
    for (const bool utiliza : {false, true}) {
        GravarConfigLogico(QStringLiteral("CKUTILIZANFE"), utiliza, plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
        // Starts as the opposite of what is expected, so the check fails if the dialog never
        // opened to set it.
        bool visivel = !utiliza;
        plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmChamaFiscal"), [&](QDialog* d) {
            auto* m = static_cast<fechamento::TfrmChamaFiscal*>(d);
            // isHidden reports the button's own setting; isVisible would also depend on whether
            // the dialog itself is on the screen.
            visivel = !m->btNFCe->isHidden();
            (utiliza ? m->btNFCe : m->btNaoFiscal)->click();
            return m->result();
        });
        const fechamento::TEscolhaRotaFiscal e = fechamento::TRotaSomenteNaoFiscal().ChamaFiscal(nullptr);
        EXPECT_EQ(visivel, utiliza);
        EXPECT_EQ(e.Tag, 1);
        EXPECT_EQ(e.forma_selecionada, utiliza ? QStringLiteral("NFCE") : QStringLiteral("IMP"));
    }
}

// On a fiscal route the document is the first copy: receipts for the copies beyond it, or one for the
// customer's signature when a line is on account.
TEST_F(FechamentoTransacao, ViasNaRotaFiscal)
{
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRVARIASVIASCUPOMMESA"), true, cfg());
    GravarConfigLogico(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"), true, cfg());
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaFiadoCrediario"), [](QDialog* d) {
        auto* c = static_cast<TfrmVendaFiadoCrediario*>(d);
        c->cdsParcelasFiado = {{QStringLiteral("1-1"), QDate(2027, 3, 10), c->valor_fiado, false}};
        c->Confirmar();
        return c->result();
    });
    // The handler captures `vias` by reference, so each case sets its number of copies without
    // registering again.
    QString vias;
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmNumeroVias"), [&vias](QDialog* d) {
        auto* p = static_cast<fechamento::TfrmNumeroVias*>(d);
        p->edVias->setText(vias);
        p->btOk->click();
        return p->result();
    });
    rota.forma = QStringLiteral("SAT");
    // The document replaces one copy: 3 asked print 2, 2 print 1 and 1 prints none. An on-account
    // sale needs at least one to sign, so 1 asked still prints 1, while 3 asked stay at 2 because
    // the signed copy is among them.
    const struct {
        const char* vias;
        bool fiado;
        int impressos;  // copies of the one receipt; 0: none
    } casos[] = {{"3", false, 2}, {"2", false, 1}, {"1", false, 0}, {"1", true, 1}, {"3", true, 2}};
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.vias) + (c.fiado ? " fiado" : ""));
        ++id;
        venda(id, {QStringLiteral("1:40.00")});
        trabalhos.clear();
        vias = QString::fromLatin1(c.vias);
        auto f = abrir(id);
        if (c.fiado) {
            f->definirCliente(5);
            pagar(*f, 14, "40.00", false, true);
        } else {
            pagar(*f, 3, "40.00", true);
        }
        testsupport::RespondedorTeste r;
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        if (c.impressos == 0) {
            EXPECT_TRUE(trabalhos.isEmpty());
        } else {
            ASSERT_EQ(trabalhos.size(), 1);
            EXPECT_EQ(trabalhos.at(0).copias, c.impressos);
            // The signature line belongs on the receipt of an on-account sale and must be missing
            // from a cash one.
            EXPECT_EQ(trabalhos.at(0).texto.contains(QStringLiteral("Assinatura do Cliente")), c.fiado);
        }
    }
}

// Calls NumeroVias directly. An invalid answer shows the message and opens the dialog again, so a
// single call can consume several answers from the list.
TEST_F(FechamentoTransacao, NumeroDeVias)
{
    venda(1, {QStringLiteral("1:80.00")});
    auto f = abrir(1);
    EXPECT_EQ(f->NumeroVias(), 1);  // the screen does not ask
    f->imprime_varias_vias_cupom = true;
    f->ckImprimirCupom->setChecked(true);
    // Not a number, above 3 and below 1 are refused in turn; " 3 " is accepted once trimmed. The
    // null QString means cancel, which yields one copy instead of stopping the closing.
    QStringList respostas = {QStringLiteral("abc"), QStringLiteral(" 4 "), QStringLiteral("0"), QStringLiteral(" 3 "),
                             QString()};
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmNumeroVias"), [&respostas](QDialog* d) {
        auto* p = static_cast<fechamento::TfrmNumeroVias*>(d);
        // The proposal is 2 each time the dialog opens, even after a wrong answer: the rejected
        // text is not carried over.
        EXPECT_EQ(p->edVias->text(), QStringLiteral("2"));
        const QString resposta = respostas.takeFirst();
        if (resposta.isNull())
            return int(QDialog::Rejected);
        p->edVias->setText(resposta);
        p->btOk->click();
        return p->result();
    });
    testsupport::RespondedorTeste r;
    r.esperar(3);
    EXPECT_EQ(f->NumeroVias(), 3);
    EXPECT_EQ(r.textos(), QStringList(3, QStringLiteral("Valor inválido! A quantidade de impressão deve ser de 1 até 3 vias!")));
    EXPECT_EQ(f->NumeroVias(), 1);  // cancelled
}

// Two sales without a table, with the POS output read back from a file. What is told apart is
// which text is printed: the order ticket of the counter sale or the receipt of the PDV sale.
TEST_F(FechamentoTransacao, BalcaoComSenhaEPDVPeloMotorDoCupom)
{
    const QString arquivo = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    impressoraPOS(arquivo);
    GravarConfigLogico(QStringLiteral("CKUTILIZAPAINELSENHABALCAO"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKEMITEFISCALBALCAO"), true, cfg());
    venda(1, {QStringLiteral("1:10.00")}, 0, "B");
    venda(2, {QStringLiteral("2:20.00")}, 0, "P");
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        // Both sales print to the same file, so it is removed first; text left by sale 1 would
        // otherwise answer for sale 2.
        QFile::remove(arquivo);
        // The counter sale goes out as an NFC-e of one copy: the order ticket alone prints. The PDV
        // sale's receipt comes from the receipt engine.
        rota.forma = id == 1 ? QStringLiteral("NFCE") : QStringLiteral("IMP");
        auto f = abrir(id);
        EXPECT_TRUE(f->emite_fiscal);
        pagar(*f, 3, id == 1 ? "10.00" : "20.00", true);
        testsupport::RespondedorTeste r;
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, 1);
        // The count runs on across the loop, so one more choice per sale makes it equal to the id.
        EXPECT_EQ(rota.escolhas, id);
        // Deactivated before reading, so that the port has let go of the file and the text is
        // complete in it.
        if (menu->VOZaPosPrinter1->Ativo())
            menu->VOZaPosPrinter1->Desativar();
        QFile saida(arquivo);
        ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
        const QString texto = QString::fromLatin1(saida.readAll());
        // The ticket carries the sale's number 101 (1 + 100). PORCAO is sold in sale 2 alone, so
        // finding it in the file identifies that receipt.
        EXPECT_EQ(texto.contains(QStringLiteral("COMANDA: 101")), id == 1) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("PORCAO")), id == 2) << texto.toStdString();
        EXPECT_EQ(banco->valor(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(id)), QStringLiteral("1"));
    }
}

// The same closing with the register's printer in POS mode: the receipt must come out of the text
// engine with items, total 80,00, paid 100,00, change 20,00 and the configured closing message,
// and no graphic job may be produced beside it.
TEST_F(FechamentoTransacao, CupomNaImpressoraPOS)
{
    const QString arquivo = QDir(pasta()).filePath(QStringLiteral("caixa.prn"));
    impressoraPOS(arquivo);
    GravarConfigTexto(QStringLiteral("EDMENSAGEMTXSERVICO"), QStringLiteral("OBRIGADO"), cfg());
    venda(1, {QStringLiteral("1:50.00"), QStringLiteral("2:30.00")});
    auto f = abrir(1);
    EXPECT_TRUE(f->impressora_modo_pos);
    pagar(*f, 3, "100.00", true);
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    if (menu->VOZaPosPrinter1->Ativo())
        menu->VOZaPosPrinter1->Desativar();
    QFile saida(arquivo);
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(saida.readAll());
    for (const char* esperado : {"CERVEJA", "PORCAO", "80,00", "100,00", "20,00", "OBRIGADO"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_TRUE(trabalhos.isEmpty());
}

// Three separate lines of the same beer at 5.00 must print as one line with quantity 3,000, with
// the other product on its own. The job goes to the configured printer with the proposed 2 copies,
// sent as one job with a copy count and not as two jobs.
TEST_F(FechamentoTransacao, CupomGraficoAgrupadoComVias)
{
    venda(1, {QStringLiteral("1:5.00"), QStringLiteral("2:30.00"), QStringLiteral("1:5.00"), QStringLiteral("1:5.00")});
    GravarConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISIMPRESSAOMESA"), true, cfg());
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRVARIASVIASCUPOMMESA"), true, cfg());
    GravarConfigLogico(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"), true, cfg());
    GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA01"), cfg());
    plat::RegistrarManipuladorModal(QStringLiteral("fechamento::TfrmNumeroVias"), [](QDialog* d) {
        auto* p = static_cast<fechamento::TfrmNumeroVias*>(d);
        p->btOk->click();  // the default, 2
        return p->result();
    });
    auto f = abrir(1);
    pagar(*f, 3, "45.00", true);
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_EQ(f->Tag, 1);
    ASSERT_EQ(trabalhos.size(), 1);
    EXPECT_EQ(trabalhos.at(0).impressora, QStringLiteral("CAIXA01"));
    EXPECT_EQ(trabalhos.at(0).copias, 2);
    const QString& t = trabalhos.at(0).texto;
    EXPECT_TRUE(t.contains(QStringLiteral("MESA 03")));
    EXPECT_TRUE(t.contains(QStringLiteral("3,000"))) << t.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("CERVEJA")), 1);
    // No customer was set and nothing is on account, so neither the customer line nor the
    // signature may appear.
    EXPECT_FALSE(t.contains(QStringLiteral("Cliente:")));
    EXPECT_FALSE(t.contains(QStringLiteral("Assinatura do Cliente")));
    EXPECT_EQ(LerConfigLogico(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"), cfg(), false), true);
}

}  // namespace
