// The delivery desk and its order editor on the real database: the caller identification over a real
// pseudo-terminal pair, the list with its counters and colours, the customer search, the new order's
// row and numbers, saving and cancelling an edit while another terminal works on the same order, the
// item entry, split items, copies from previous orders and the dispatch.
#include "ApoioFechamento.h"
#include "ConfigArquivo.h"
#include "Delivery.h"
#include "FixtureApp.h"
#include "IdentificadorChamada.h"
#include "NotaFiscalPagamento.h"
#include "NotaFiscalFalsa.h"
#include "PagamentosAntecipados.h"
#include "ParcelasPagamento.h"
#include "RotaFiscal.h"
#include "ServicoFechamento.h"
#include "frmVendaFiadoCrediario.h"
#include "frmControleDelivery.h"
#include "frmControleDeliveryDetalheVenda.h"
#include "frmControleDeliveryFechamento.h"
#include "frmControleDeliveryFinaliza.h"
#include "frmControleDeliverySelecaoEntregador.h"
#include "frmControleDeliveryVendaAnterior.h"
#include "frmBuscaRegistro.h"
#include "frmConfirmacaoSenha.h"
#include "frmControleMesaPagamentoAntecipado.h"
#include "DetalheCliente.h"
#include "frmMenu.h"
#include "Projeto.h"
#include "Utilitarios.h"

#include <Legendas.h>
#include <TamanhoTela.h>
#include <VOZaPosPrinter.h>

#include <functional>
#include <utility>

#include <Abortou.h>
#include <ImpressoraTCP.h>
#include <ParPty.h>
#include <DecimalTeste.h>
#include <Terminais.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QTimeEdit>

#include <fcntl.h>
#include <pty.h>
#include <set>
#include <termios.h>
#include <unistd.h>

// Googletest finds this overload by argument-dependent lookup, so it has to stay in the global
// namespace, where QString is declared. With it a failed EXPECT_EQ on two strings shows readable
// quoted text; without it the library would fall back on its generic printing of the object.
static void PrintTo(const QString& s, std::ostream* o)
{
    *o << '"' << s.toStdString() << '"';
}

using namespace delivery;
using plat::Decimal;
using testsupport::D;
using testsupport::RespondedorTeste;

namespace {

// Base of the tests below: a real database with two companies, a cashier, a courier, three
// customers of company 1 and four products. The tests refer to these rows by their literal keys
// and prices, so changing a value here moves expected strings throughout the file.
class Delivery : public TesteAppMenu {
protected:
    // The base class goes first because the lines after it already use its database. The menu
    // opens last, when the companies, the users, the open register and the cashier's right are in
    // place.
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("PIZZARIA"));
        inserirEmpresa(2, QStringLiteral("OUTRA"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("MOTO"), QStringLiteral("M2"));
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        // The rows are chosen for their differences. District 1 has a fee of 7.50 and district 2
        // has none; customer 1's telephone is stored with punctuation, and customer 3 has no
        // district. Customer 9 belongs to company 2 and must not turn up in company 1's searches.
        // Product 123 is sold by weight and 124 by the unit, and only 125 carries the 70 % flag.
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_delivery = true where usu_001 = 1;"
            "update usuarios set b_funcao_entregador = true where usu_001 = 2;"
            "update empresas set taxadeliverypadrao = 4.00 where emp_001 = 1;"
            "insert into bairro (emp_001, bai_001, bai_002, bai_003, sit_001) values (1, 1, 'CENTRO', 7.50, 4), "
            " (1, 2, 'LONGE', null, 4);"
            "insert into clientes (emp_001, cli_001, cli_002, cli_012, cli_004, bai_001, cep_003, sit_001) values "
            " (1, 1, 'ANA', '(11) 3333-4444', '12345678901', 1, 'CENTRO', 4), "
            " (1, 2, 'BRUNO', '1155556666', null, 2, 'LONGE', 4), "
            " (1, 3, 'CARLA', '1177778888', null, null, null, 4), "
            " (2, 9, 'DE OUTRA', '1199998888', null, null, null, 4);"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4), "
            " (1, 2, 'QUILO', 'KG', 4);"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_008, uni_001, sit_001, disponivel, mat_021, "
            " b_exige_70pc_valor_unit) values "
            " (1, 123, 'QUEIJO', '123', 20.00, 2, 4, true, 1, false), "
            " (1, 124, 'REFRIGERANTE', '124', 6.00, 1, 4, true, 1, false), "
            " (1, 125, 'PIZZA', '125', 10.00, 1, 4, true, 2, true), "
            " (1, 126, 'CALABRESA', '126', 30.00, 1, 4, true, 2, false);"
            "insert into opcional (id_empresa, id_opcional, descricao, valor) values (1, 1, 'BORDA', 5.00);"));
        abrirMenuComoCaixa();
    }

    // Returns the query's single value as text. Many checks pack a whole row into one string with
    // concat_ws, which skips nulls without leaving a separator; that is why nullable columns are
    // wrapped in coalesce, so that a missing value cannot shift the fields after it.
    QString v(const QString& sql) { return banco->valor(sql); }
    // The configuration file the open menu works with. Tests write to it before they construct a
    // screen, because settings such as the caller port are already used inside the constructor.
    QString cfgArq() const { return menu->arquivoCFG(); }

    // An open order (status 8 unless given) of customer 1 with the given item lines.
    int pedido(int id, int sit = 8, const QString& tipo = QStringLiteral("D"))
    {
        // The markers are filled by number, not by position: %1 is used twice, for the key and for
        // the per-register number, and %3 stands before %2. Fee and total start at zero with the
        // fee flag on, so a test that needs real amounts sets them itself or calls
        // AtualizaTotalVenda after adding the items.
        banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_029, ven_024, sit_001, cli_001, ven_008, ven_009, "
                                       "b_taxa_entrega, ven_004, id_caixa_abertura) values (1, %1, %1, '%3', %2, 1, 0, 0, true, "
                                       "localtimestamp, 1)")
                            .arg(id)
                            .arg(sit)
                            .arg(tipo));
        return id;
    }

    // Writes an item line straight into the table, past the checks of InserirItem, which lets a
    // test build lines that are already printed, grouped or sold at an old price. A grupo above
    // zero makes the line part of a split item; zero stores null, meaning a simple item. The
    // order's total is not touched.
    void item(int venda, int n, int mat, const char* qtd, const char* preco, bool impresso = false, int grupo = 0,
              const char* obs = "")
    {
        // The line total is worked out by the database from the same two texts, so it agrees with
        // quantity and price: 0.5 at 28.00 gives 14.00. The status is 4, that of an active item,
        // and the printed flag goes to ite_011.
        banco->executar(QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, "
                                       "sit_001, ite_008, ite_011, ite_012, item_fracionado, ite_006, quantidade_impressao) "
                                       "values (1, %1, %2, %3, %4, %5, %4 * %5, 4, '%6', 'N', 'N', %7, '%8', 0)")
                            .arg(venda)
                            .arg(n)
                            .arg(mat)
                            .arg(QString::fromLatin1(qtd), QString::fromLatin1(preco),
                                 impresso ? QStringLiteral("S") : QStringLiteral("N"),
                                 grupo > 0 ? QString::number(grupo) : QStringLiteral("null"), QString::fromLatin1(obs)));
    }

    // Gives the order's items as one string in item order, for instance
    // "1:124:1.000:6.00:6.00:4:S::" for a printed simple item without a note. The empty group and
    // note keep their colons through the coalesce. Cancelled items are listed too, told apart by
    // their status; an order without items yields null.
    QString itens(int venda)
    {
        return v(QStringLiteral("select string_agg(concat_ws(':', ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_008, "
                                "coalesce(item_fracionado::text, ''), coalesce(ite_006, '')), ' | ' order by ite_001) "
                                "from vendaitem where ven_001 = %1")
                     .arg(venda));
    }
};

// Waits, running the event loop, until the test holds or the time is up.
bool aguardar(const std::function<bool()>& condicao, int ms = 5000)
{
    // A monotonic timer, so a change of the system clock during the wait neither shortens nor
    // stretches it.
    QElapsedTimer t;
    t.start();
    // The events have to be processed here because the screens receive serial data and timers
    // through this same thread's loop; a plain sleep would leave them waiting. The short pause
    // keeps the loop from using a full processor. A condition that is constantly false turns the
    // function into a fixed wait during which the screens stay alive.
    while (!condicao() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Evaluated once more after the loop, so a condition that came true in the last round of
    // events still counts as met. It is therefore called several times and must have no side
    // effects.
    return condicao();
}

using testsupport::ParPty;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Caller identification

TEST_F(Delivery, IdentificacaoDeChamadaPeloTerminal)
{
    // One call as the device sends it and what the desk has to make of it. The pieces are written
    // one by one, so a line may arrive split over several reads.
    struct Caso {
        const char* nome;
        QList<QByteArray> pedacos;
        bool ignora_ddd;
        QString painel;
        int clientes;          // rows of the customer search
        QStringList mensagens; // the boxes the call shows
    };
    const QString naoEncontrado = QStringLiteral("Telefone não encontrado, gostaria de cadastrar?");
    // The "E" decides everything: a line that has digits before it carries a number, any other
    // line is a private call. With the area code ignored, 1133334444E becomes 33334444, which
    // still finds customer 1 because part of the stored number is enough. A private call starts no
    // search and shows no box, while a number known only to company 2 counts as unknown and brings
    // up the question about registering it.
    const Caso casos[] = {
        {"dez digitos", {"1133334444E"}, false, QStringLiteral("1133334444"), 1, {}},
        {"sem DDD", {"1133334444E"}, true, QStringLiteral("33334444"), 1, {}},
        {"com CR LF", {"1133334444E\r\n"}, false, QStringLiteral("1133334444"), 1, {}},
        {"em dois pedacos", {"11333", "34444E"}, false, QStringLiteral("1133334444"), 1, {}},
        {"sem E", {"1133334444\r\n"}, false, QStringLiteral("NÚMERO PRIVADO"), 0, {}},
        {"E primeiro", {"E\r\n"}, false, QStringLiteral("NÚMERO PRIVADO"), 0, {}},
        {"de outra empresa", {"1199998888E"}, false, QStringLiteral("1199998888"), 0, {naoEncontrado}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new terminal pair for each case, so no bytes of the previous call are left over. It is
        // declared before the desk and thus destroyed after it: the desk lets go of its end while
        // the pair still exists.
        ParPty pty;
        GravarConfigLogico(QStringLiteral("CKUTILIZAIDCHAMADA"), true, cfgArq());
        GravarConfigLogico(QStringLiteral("CKIGNORADDDIDCHAMADA"), c.ignora_ddd, cfgArq());
        GravarConfigTexto(QStringLiteral("EDPORTAIDCHAMADA"), pty.caminho, cfgArq());
        GravarConfigTexto(QStringLiteral("CBBAUDIDCHAMADA"), QStringLiteral("9600"), cfgArq());
        RespondedorTeste r;
        TfrmControleDelivery desk(nullptr, QStringLiteral("D"));
        EXPECT_EQ(desk.lbChamada->text(), QStringLiteral("AGUARDANDO CHAMADA"));
        // The answers are queued before the first byte is sent. The box comes up from inside the
        // event loop while the test is waiting, when there is no further chance to answer it.
        for (int i = 0; i < c.mensagens.size(); ++i)
            r.responderProxima(false);
        for (int i = 0; i < c.pedacos.size(); ++i) {
            // Sixty milliseconds with the event loop running let the desk read the first piece on
            // its own. The pause has to stay below the silence after which the desk takes an
            // unfinished line as complete, or "11333" would be reported as a private call.
            if (i > 0)
                aguardar([] { return false; }, 60);
            pty.enviar(c.pedacos.at(i));
        }
        const QString esperado = QStringLiteral("CHAMADA IDENTIFICADA\r\n") + c.painel;
        EXPECT_TRUE(aguardar([&] { return desk.lbChamada->text() == esperado; })) << desk.lbChamada->text().toStdString();
        // Nothing more comes of the rest of the line (the CR LF after the "E").
        aguardar([] { return false; }, 400);
        // Checked again after the extra wait: the CR LF that follows the "E" must not be collected
        // as a second, private call that overwrites the number on the panel.
        EXPECT_EQ(desk.lbChamada->text(), esperado);
        EXPECT_EQ(desk.bTelefoneIdentificado, c.painel != QStringLiteral("NÚMERO PRIVADO"));
        EXPECT_EQ(desk.qrBuscaCliente.size(), c.clientes);
        EXPECT_EQ(r.textos(), c.mensagens);
    }
}

// A caller port that cannot be opened costs the desk one message and nothing else. The screen
// still opens with its caller panel visible and simply has no port.
TEST_F(Delivery, PortaQueNaoAbreDeixaODeskAbrir)
{
    GravarConfigLogico(QStringLiteral("CKUTILIZAIDCHAMADA"), true, cfgArq());
    const struct {
        const char* chave;
        const char* valor;
    } casos[] = {{"EDPORTAIDCHAMADA", "/dev/kestrunova-sem-porta"}, {"CBPARIDADEIDCHAMADA", "Nenhuma"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        // The port is written in every round because the end of the previous round may have
        // emptied it: in the first case it is itself the key under test. The second case adds a
        // parity word to the same missing device.
        GravarConfigTexto(QStringLiteral("EDPORTAIDCHAMADA"), QStringLiteral("/dev/kestrunova-sem-porta"), cfgArq());
        GravarConfigTexto(QString::fromLatin1(c.chave), QString::fromLatin1(c.valor), cfgArq());
        RespondedorTeste r;
        // Announced before the construction, since the box is shown from within the desk's
        // constructor.
        r.esperar();
        TfrmControleDelivery desk(nullptr, QStringLiteral("D"));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_TRUE(r.mensagens().first().texto.startsWith(
            QStringLiteral("Erro ao iniciar o identificador de chamada! Detalhes:\r\n")));
        EXPECT_TRUE(desk.lbChamada->isVisibleTo(&desk));
        EXPECT_EQ(desk.porta(), nullptr);
        // The key goes back to empty, so that the parity of one case cannot affect a case added
        // after it.
        GravarConfigTexto(QString::fromLatin1(c.chave), QString(), cfgArq());
    }
}

// The two parts of the caller identification without any port: the collector that cuts the byte
// stream into lines, and the function that takes the number out of a line.
TEST_F(Delivery, ColetorENumeroDaChamada)
{
    TColetorChamada c;
    // Bytes are kept until the "E" arrives, and only then is the joined line handed over, with its
    // "E". The CR LF behind it is dropped instead of starting a new line, so nothing is pending
    // afterwards.
    EXPECT_TRUE(c.Receber("11333").isEmpty());
    EXPECT_EQ(c.Receber("34444E\r\n"), QList<QString>{QStringLiteral("1133334444E")});
    EXPECT_FALSE(c.pendente());
    EXPECT_TRUE(c.Receber("1133").isEmpty());
    // A line without an "E" is given out only when silence is reported, and only once: the second
    // call finds nothing and returns no value. This is how a private call gets through although
    // its end never arrives.
    EXPECT_EQ(c.Silencio(), std::optional<QString>(QStringLiteral("1133")));
    EXPECT_EQ(c.Silencio(), std::nullopt);
    // The "E" is removed, and with the second argument true the two digits of the area code go as
    // well. A text without "E", or with nothing before it, gives an empty string, which the desk
    // shows as a private number.
    EXPECT_EQ(NumeroDaChamada(QStringLiteral("1133334444E"), false), QStringLiteral("1133334444"));
    EXPECT_EQ(NumeroDaChamada(QStringLiteral("1133334444E"), true), QStringLiteral("33334444"));
    EXPECT_EQ(NumeroDaChamada(QStringLiteral("1133"), false), QString());
    EXPECT_EQ(NumeroDaChamada(QStringLiteral("E"), false), QString());
}

// ---------------------------------------------------------------------------------------------------
// The desk's list

TEST_F(Delivery, ListaContadoresECores)
{
    // Six orders of company 1 that differ in status and kind. The delivery desk should count
    // orders 1 and 2 as in process, 3 as in transit and 6 as scheduled; 4 is a pre-order and
    // belongs to the other desk, and 5 is already concluded.
    pedido(1, 8);
    pedido(2, 8);
    pedido(3, 6);
    pedido(4, 19, QStringLiteral("E"));
    pedido(5, 1);
    pedido(6, 19, QStringLiteral("D"));
    // Order 1 is made 50 minutes old, past the 45 of the red band. Order 2 loses its fee flag,
    // which makes it a counter pick-up. Order 7 has a matching status and kind but belongs to
    // company 2, so it must change no counter.
    banco->executar(QStringLiteral("update venda set ven_004 = localtimestamp - interval '50 minutes' where ven_001 = 1;"
                                   "update venda set b_taxa_entrega = false where ven_001 = 2;"
                                   "insert into venda (emp_001, ven_001, ven_024, sit_001) values (2, 7, 'D', 8);"));
    RespondedorTeste r;
    TfrmControleDelivery desk(nullptr, QStringLiteral("D"));
    EXPECT_EQ(desk.rbEmProcesso->text(), QStringLiteral("EM PROCESSO (2)"));
    EXPECT_EQ(desk.rbEmTransito->text(), QStringLiteral("EM TRÂNSITO (1)"));
    EXPECT_EQ(desk.rbEmAgendamento->text(), QStringLiteral("EM AGENDAMENTO (1)"));
    EXPECT_FALSE(desk.rbEmAgendamento->isVisibleTo(&desk));
    ASSERT_EQ(desk.qrVendaDelivery.size(), 2);
    // The older order stands first and is red for its age, while the pick-up is blue. The minutes
    // are worked out from the database's clock, and the 50 leave enough room that the running time
    // of the test cannot change the colour.
    EXPECT_EQ(desk.CorLinha(0), Cor::Vermelho);
    EXPECT_EQ(desk.CorLinha(1), Cor::Azul);
    EXPECT_EQ(desk.qrVendaDelivery.at(1).retirada_balcao, QStringLiteral("SIM"));

    // Checking the button reloads the list at once, so the rows can be read on the next line. An
    // order that has left can no longer be changed, hence the disabled button.
    desk.rbEmTransito->setChecked(true);
    ASSERT_EQ(desk.qrVendaDelivery.size(), 1);
    EXPECT_EQ(desk.qrVendaDelivery.first().id_venda, 3);
    EXPECT_FALSE(desk.btAlterar->isEnabled());

    // Monitoring by departure shows the since-departure "T. de Pedido" (the sixth column) instead of
    // the since-order one; choosing a state hides it again.
    desk.rbHoraSaida->setChecked(true);
    EXPECT_TRUE(desk.grdVendas->isColumnHidden(4));
    EXPECT_FALSE(desk.grdVendas->isColumnHidden(5));
    desk.rbEmProcesso->setChecked(true);
    EXPECT_TRUE(desk.grdVendas->isColumnHidden(5));
    desk.rbHoraPedido->setChecked(true);
    EXPECT_FALSE(desk.grdVendas->isColumnHidden(4));
    EXPECT_TRUE(desk.grdVendas->isColumnHidden(5));

    // In transit, a pre-order comes by its schedule before the delivery orders, which have none.
    pedido(8, 6, QStringLiteral("E"));
    // Only the pre-order gets a date and time. Both orders are in transit, and the new one has the
    // higher key, so it can come first only through its schedule.
    banco->executar(QStringLiteral("update venda set data_agendamento = localtimestamp::date, hora_agendamento = '12:00' "
                                   "where ven_001 = 8"));
    desk.rbEmTransito->setChecked(true);
    ASSERT_EQ(desk.qrVendaDelivery.size(), 2);
    EXPECT_EQ(desk.qrVendaDelivery.first().id_venda, 8);
    banco->executar(QStringLiteral("delete from venda where ven_001 = 8"));

    // The free text narrows by name (any case) or telephone, literally.
    desk.rbEmProcesso->setChecked(true);
    // The filter is applied by a direct call after each text. Both orders in process are of the
    // same customer, so "an" keeps the two of them.
    desk.edBuscaCliente->setText(QStringLiteral("an"));
    desk.AplicarFiltroTexto();
    EXPECT_EQ(desk.qrVendaDelivery.size(), 2);
    // The text contains a quote and a condition that would hold for every row. Zero rows show that
    // it is compared as plain text and does not become part of the query.
    desk.edBuscaCliente->setText(QStringLiteral("3333-4444' or '1'='1"));
    desk.AplicarFiltroTexto();
    EXPECT_EQ(desk.qrVendaDelivery.size(), 0);

    // The second kind of desk works on the same data and opens with the scheduled pre-order, not
    // with the delivery orders.
    TfrmControleDelivery encomendas(nullptr, QStringLiteral("E"));
    ASSERT_EQ(encomendas.qrVendaDelivery.size(), 1);
    EXPECT_EQ(encomendas.qrVendaDelivery.first().id_venda, 4);
    EXPECT_EQ(encomendas.windowTitle(), QStringLiteral("DISK ENCOMENDA         SEU NOVO CONCEITO EM ENCOMENDA"));

    // Each band is tested on both sides of its limits: below 15 minutes the normal striping, from
    // 15 green, from 30 yellow, from 45 red. An order without a known age gets the striping and
    // not the colour of zero or of a late one.
    const struct {
        std::optional<int> minutos;
        Cor cor;
    } idades[] = {{14, Cor::Zebra}, {15, Cor::Verde}, {29, Cor::Verde}, {30, Cor::Amarelo},
                  {44, Cor::Amarelo}, {45, Cor::Vermelho}, {std::nullopt, Cor::Zebra}};
    for (const auto& i : idades)
        EXPECT_EQ(CorDaLinha(QString(), i.minutos), i.cor);
    // The pick-up is decided before the age: at 90 minutes the row would be red, yet it stays
    // blue.
    EXPECT_EQ(CorDaLinha(QStringLiteral("SIM"), 90), Cor::Azul);
}

// Both refusals come from the desk's constructor, which aborts after its message, so no half-built
// desk remains. They are tried one after the other, each with the other condition met, so the
// message names the real reason.
TEST_F(Delivery, EntradaDoDeskRecusadaSemDireitoOuCaixa)
{
    RespondedorTeste r;
    r.esperar();
    Projeto.iIDCaixa = 0;
    EXPECT_TRUE(testsupport::Aborta([] { TfrmControleDelivery d(nullptr, QStringLiteral("D")); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!")});
    // The register is given back before the right is withdrawn; otherwise the desk could refuse
    // for the first reason again.
    Projeto.iIDCaixa = 1;
    // The right is removed only in the database, after the cashier has entered the menu. The
    // refusal shows that the desk reads it anew on opening, so a right taken away counts without a
    // new login.
    banco->executar(QStringLiteral("update usuarios set b_acesso_venda_delivery = false"));
    r.limpar();
    r.esperar();
    EXPECT_TRUE(testsupport::Aborta([] { TfrmControleDelivery d(nullptr, QStringLiteral("E")); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Acesso negado para o usuário Usuário CAIXA!")});
}

TEST_F(Delivery, BuscaDeClientePorTelefoneENome)
{
    // The search kind, the text as typed and the expected keys. "T" looks for the text inside the
    // stored digits and "N" inside the name in any case, so "ar" finds only CARLA. A percent sign
    // works as a wildcard and brings all three customers, still limited to company 1.
    const struct {
        const char* tipo;
        const char* filtro;
        QList<int> achados;
    } casos[] = {
        {"T", "1133334444", {1}},    // the stored punctuation is ignored
        {"T", "3333-4444", {}},      // the typed text is not cleaned
        {"T", "1199998888", {}},     // another company's customer
        {"N", "ar", {3}},
        {"N", "%", {1, 2, 3}},
        {"N", "' or 1=1 --", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filtro);
        QList<int> achados;
        for (const TClienteBusca& b : BuscarClientes(1, QString::fromLatin1(c.tipo), QString::fromUtf8(c.filtro)))
            achados << b.cli_001;
        // The lists are compared in order, so a change in the sorting of the search would show up
        // here as well.
        EXPECT_EQ(achados, c.achados);
    }
}

// ---------------------------------------------------------------------------------------------------
// The order row

TEST_F(Delivery, NovaVendaLinhaExataETaxa)
{
    // The first expected line reads: order 1, kind D, customer 1, status 0, fee flag on, user 1,
    // fee 7.50, total 7.50, register 1, document, number 1. Without items the total is just the
    // fee. Status 0 marks an order that has not been confirmed yet.
    const struct {
        int cliente;
        const char* linha;
    } casos[] = {
        {1, "1:D:0:1:0:N:t:1:7.50:7.50:1:12345678901:1"},   // the district's fee, the customer's document
        {2, "2:D:0:2:0:N:t:1:4.00:4.00:1::2"},              // district without a fee: the company's default
    };
    for (const auto& c : casos) {
        // The kind is passed as a small "d" and must be stored as a capital, because the lists and
        // the other queries compare it with "D".
        const int id = NovaVenda(1, c.cliente, QStringLiteral("d"), false, 1, 1, QStringLiteral("TERM"));
        EXPECT_EQ(v(QStringLiteral("select concat_ws(':', ven_001, ven_024, ven_002, cli_001, sit_001, ven_023, b_taxa_entrega, "
                                   "usu_001_1, ven_008, ven_009, id_caixa_abertura, coalesce(cpf_cliente, ''), ven_029) "
                                   "from venda where ven_001 = %1")
                        .arg(id)),
                  QString::fromLatin1(c.linha));
        EXPECT_EQ(v(QStringLiteral("select terminal_abertura from venda where ven_001 = %1").arg(id)), QStringLiteral("TERM"));
    }
    // With neither a district nor a company default the fee is stored as 0.00, not as null, so the
    // total can still be worked out from it.
    banco->executar(QStringLiteral("update empresas set taxadeliverypadrao = null"));
    const int semTaxa = NovaVenda(1, 3, QStringLiteral("D"), false, 1, 1, QStringLiteral("TERM"));
    EXPECT_EQ(v(QStringLiteral("select ven_008 from venda where ven_001 = %1").arg(semTaxa)), QStringLiteral("0.00"));
}

// The order in which a fee is looked for. A fee of zero is a fee and ends the search; only a
// missing one passes it on to the company's default, and without a default nothing is charged.
TEST_F(Delivery, TaxaDoBairroSenaoPadraoDaEmpresaSenaoZero)
{
    // Another company's district with the same key, and a free district, must not be mistaken.
    banco->executar(QStringLiteral(
        "insert into bairro (emp_001, bai_001, bai_002, bai_003, sit_001) values (2, 2, 'LONGE', 9.90, 4), "
        " (1, 3, 'VIZINHO', 0.00, 4);"
        "insert into clientes (emp_001, cli_001, cli_002, bai_001, sit_001) values (1, 4, 'DANI', 3, 4), (1, 5, 'EVA', 99, 4);"));
    const struct {
        int cliente;
        const char* padrao;  // the company's default; null when it has none
        const char* taxa;
    } casos[] = {
        {1, "4.00", "7.50"},   // the district's own fee
        {4, "4.00", "0.00"},   // a free district stays free
        {2, "4.00", "4.00"},   // the district has no fee (another company's district of that key is not read)
        {3, "4.00", "4.00"},   // no district
        {5, "4.00", "4.00"},   // a district that does not exist
        {1, nullptr, "7.50"},
        {2, nullptr, "0.00"},  // neither: nothing is charged
        {3, nullptr, "0.00"},
    };
    for (const auto& c : casos) {
        // The default is set anew for each case, since the cases alternate between a value and
        // none. The null is written into the statement as the keyword, not as a quoted text.
        banco->executar(QStringLiteral("update empresas set taxadeliverypadrao = %1 where emp_001 = 1")
                            .arg(c.padrao ? QString::fromLatin1(c.padrao) : QStringLiteral("null")));
        const auto cliente = LerCliente(1, c.cliente);
        // ASSERT and not EXPECT, because the next line reads through the optional and may only do
        // so when the customer was found.
        ASSERT_TRUE(cliente) << c.cliente;
        EXPECT_EQ(cliente->taxa_delivery, D(c.taxa)) << c.cliente << " " << (c.padrao ? c.padrao : "null");
    }
    EXPECT_FALSE(LerCliente(1, 9));  // another company's customer
}

// Numbers are given per register and without gaps, also when two terminals create orders at the
// same moment. If both read the same highest number before either wrote, the final list would show
// a duplicate.
TEST_F(Delivery, NumerosPorCaixaDeDuasConexoesDistintos)
{
    // Another register's numbers do not count.
    banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_029, id_caixa_abertura, sit_001) "
                                   "values (1, 50, 'D', 50, 2, 1)"));
    std::mutex m;
    std::vector<int> chaves;
    // Each terminal runs in its own thread with its own connection, and that connection is passed
    // on to NovaVenda. The call returns the number of terminals that failed, which the test checks
    // first: an exception in a thread would otherwise only be seen as missing orders.
    const int falhas = testsupport::EmTerminais(*banco, 2, QStringLiteral("numero"), [&](int, plat::Conexao& c, auto& largada) {
        // Both terminals wait here for each other, so their first orders really compete instead of
        // one finishing before the other starts.
        largada.arrive_and_wait();
        for (int i = 0; i < 10; ++i) {
            const int id = NovaVenda(1, 1, QStringLiteral("D"), true, 1, 1, QStringLiteral("T"), &c);
            // The lock protects only the shared vector and is taken after the order exists. Taking
            // it earlier would put the calls to NovaVenda in a queue and hide the very collision
            // the test is after.
            std::lock_guard t(m);
            chaves.push_back(id);
        }
    });
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(std::set<int>(chaves.begin(), chaves.end()).size(), 20u);
    // Twenty orders must carry exactly 1 to 20. The 50 of the other register neither raises the
    // start nor appears in the list.
    EXPECT_EQ(v(QStringLiteral("select string_agg(ven_029::text, ',' order by ven_029) from venda where id_caixa_abertura = 1")),
              QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"));
}

TEST_F(Delivery, DeskEEditorCabemNasTelas)
{
    RespondedorTeste r;
    TfrmControleDelivery desk(nullptr, QStringLiteral("D"));
    // The arguments after the owner are the order, the customer, the kind and whether it is for
    // viewing only. Order 0 asks for a new one. Both kinds are measured, as the pre-order also has
    // its schedule fields to fit in.
    TfrmControleDeliveryDetalheVenda encomenda(nullptr, 0, 1, QStringLiteral("E"), false);
    TfrmControleDeliveryDetalheVenda delivery(nullptr, 0, 2, QStringLiteral("D"), false);
    // NaoCabe returns a list of what does not fit. Comparing the joined list with an empty text
    // makes a failure name the controls and not just report a false.
    for (QWidget* janela : std::initializer_list<QWidget*>{&desk, &encomenda, &delivery})
        for (const QSize& tela : {testsupport::Tela1366, testsupport::Tela1024})
            EXPECT_EQ(testsupport::NaoCabe(janela, tela).join(QLatin1Char('\n')).toStdString(), "") << tela.width();
    // The desk is a work screen: it can be maximised.
    EXPECT_TRUE(desk.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Beneath each item of the editor: its note first, then its add-ons with their values.
TEST_F(Delivery, EditorMostraObservacaoEOpcionaisDoItem)
{
    RespondedorTeste r;
    pedido(5);
    item(5, 1, 123, "1", "10.00", false, 0, "SEM CEBOLA");
    item(5, 2, 124, "1", "8.00");
    // The add-on is tied to item 1 through order and item number. The second item has neither note
    // nor add-on, which checks that its cell stays empty and does not repeat the first one's text.
    banco->executar(QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) "
                                   "values (1, 5, 1, 1)"));
    TfrmControleDeliveryDetalheVenda e(nullptr, 5, 0, QStringLiteral("D"), true);
    ASSERT_EQ(e.grdItens->rowCount(), 2);
    EXPECT_EQ(e.grdItens->item(0, 6)->text(), QStringLiteral("Observações: SEM CEBOLA | Opcional: BORDA 5,00"));
    EXPECT_EQ(e.grdItens->item(1, 6)->text(), QString());
}

// The customer box's picker: only while editing, and the customer picked brings its fee.
TEST_F(Delivery, EditorEscolheOClientePeloSeletor)
{
    RespondedorTeste r;
    QStringList legendas;
    // The handler answers in place of the modal dialog of that class name, so the click returns
    // without anyone at the screen. It keeps the captions it was opened with and reports customer
    // 2 as picked: the key goes in valor_retorno, and Tag 1 says that a choice was made.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmBuscaRegistro"), [&legendas](QDialog* d) {
        auto* b = static_cast<TfrmBuscaRegistro*>(d);
        legendas = b->caption_campos;
        b->valor_retorno = 2;
        b->Tag = 1;
        return int(QDialog::Accepted);
    });
    TfrmControleDeliveryDetalheVenda e(nullptr, 0, 0, QStringLiteral("D"), false);
    // The form is never shown in this test, so the work that normally follows its showing is
    // called by hand. Only after it does the new order exist.
    e.executarFormShow();
    ASSERT_TRUE(e.qrVenda);
    EXPECT_TRUE(e.btBuscaCliente->isEnabled());
    e.btBuscaClienteClick();
    EXPECT_EQ(legendas, (QStringList{QStringLiteral("Nome"), QStringLiteral("Telefone"), QStringLiteral("Cidade")}));
    // Customer 2 lives in a district without a fee, so the company's 4.00 replaces whatever was
    // there. The fee is kept in the order's acrescimo field.
    EXPECT_EQ(e.qrVenda->id_cliente, 2);
    EXPECT_EQ(e.qrVenda->acrescimo, D("4.00"));
    EXPECT_EQ(e.edCliente->text(), QStringLiteral("2"));
    // Cancelling removes the new order from the database, which keeps it from mixing with order 5
    // below.
    e.btCancelarClick();

    // The same editor opened for viewing only: the picker is disabled, because it would change the
    // customer of a saved order.
    TfrmControleDeliveryDetalheVenda ver(nullptr, pedido(5), 0, QStringLiteral("D"), true);
    EXPECT_FALSE(ver.btBuscaCliente->isEnabled());
}

// The two kinds of order through the same editor. A pre-order must have a schedule and ends with
// status 19; a delivery order goes through the payment registration first and ends with 8.
TEST_F(Delivery, EditorSalvaEncomendaEDeliveryComSeusStatus)
{
    RespondedorTeste r;
    // A pre-order: no schedule (00:00 counts as none) is refused; with one it is 19.
    TfrmControleDeliveryDetalheVenda e(nullptr, 0, 1, QStringLiteral("E"), false);
    e.executarFormShow();
    ASSERT_TRUE(e.qrVenda);
    const int id = e.id_venda;
    // The order is already a row in the database while it is being edited. Status 0 keeps it out
    // of the desk's lists until it is confirmed.
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(id)), QStringLiteral("0"));
    // Quantity and code in one entry: two of product 124 at 6.00 are 12.00, and with the 7.50 of
    // customer 1's district the total below is 19.50.
    e.edCodProduto->setText(QStringLiteral("2*124"));
    e.edCodProdutoExit();
    e.btInserirItemClick();
    e.edDataAgendamento->setDate(QDate(2027, 3, 1));
    // Midnight is what an untouched time field holds, so it is treated as no time given, even with
    // a valid date beside it.
    e.edHoraAgendamento->setTime(QTime(0, 0));
    r.esperar();
    EXPECT_FALSE(e.btConfirmarClick());
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Encomenda sem dados de agendamento!")});
    e.edHoraAgendamento->setTime(QTime(19, 30));
    EXPECT_TRUE(e.btConfirmarClick());
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, data_agendamento::date, hora_agendamento, ven_009) from venda "
                               "where ven_001 = %1").arg(id)),
              QStringLiteral("19:2027-03-01:19:30:00:19.50"));

    // A delivery order passes the payment registration, then opens as 8 and reaches the kitchen.
    int registrado = 0;
    // The handler takes the place of the payment screen and looks at the order from the inside:
    // its status must still be 0. The order becomes 8 only when the handler returns true, so an
    // order whose payment step is cancelled does not appear as open. The earlier handler is
    // returned and kept for the end.
    RegistroPagamento anterior = DefinirRegistroPagamento([&](QWidget*, int venda) {
        registrado = venda;
        EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = %1").arg(venda)), QStringLiteral("0"));
        return true;
    });
    TfrmControleDeliveryDetalheVenda d(nullptr, 0, 2, QStringLiteral("D"), false);
    d.executarFormShow();
    r.limpar();
    r.esperar();
    // An order without items is refused before the payment step is reached.
    EXPECT_FALSE(d.btConfirmarClick());
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi informado nenhum item!")});
    d.edCodProduto->setText(QStringLiteral("124"));
    d.edCodProdutoExit();
    d.btInserirItemClick();
    // Setting the box and then calling its handler does what a click does: the fee goes to zero
    // and its flag is cleared. The total is then the single item, 6.00, although the company's
    // default fee is 4.00.
    d.ckNaoCobrarTaxa->setChecked(true);
    d.ckNaoCobrarTaxaClick(true);
    EXPECT_TRUE(d.btConfirmarClick());
    EXPECT_EQ(registrado, d.id_venda);
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, b_taxa_entrega, ven_008, ven_009) from venda where ven_001 = %1")
                    .arg(d.id_venda)),
              QStringLiteral("8:f:0.00:6.00"));
    // The lambda refers to local variables of this test, so it has to be taken out before they go;
    // a later test would otherwise call it with dangling references.
    DefinirRegistroPagamento(anterior);
}

// An order being edited is concluded by another terminal before it is saved. The save must be
// refused as a whole, leaving both the new status and the old note as they are.
TEST_F(Delivery, EditorSalvandoDepoisDaConclusaoERecusado)
{
    pedido(1, 8);
    item(1, 1, 124, "1", "6.00");
    RespondedorTeste r;
    TfrmControleDeliveryDetalheVenda e(nullptr, 1, 0, QStringLiteral("D"), false);
    e.btEditarClick();
    // The change goes through a second connection, as it would from another terminal. The editor's
    // own data still show the order as open.
    auto outra = banco->novaConexao(QStringLiteral("outra"));
    plat::Consulta q(outra.get());
    q.definirSQL(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 1"));
    q.executar();
    // The payment step is made to succeed, so that the changed status is the only thing left that
    // can stop the save.
    RegistroPagamento anterior = DefinirRegistroPagamento([](QWidget*, int) { return true; });
    r.esperar();
    e.edObservacao->setText(QStringLiteral("TOCAR A CAMPAINHA"));
    EXPECT_FALSE(e.btConfirmarClick());
    EXPECT_EQ(r.textos(), QStringList{MensagemSituacaoAlterada()});
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, coalesce(ven_027, '-')) from venda where ven_001 = 1")),
              QStringLiteral("1:-"));
    // The dispatch of a concluded order changes nothing either.
    EXPECT_FALSE(Despachar(1, 1, 2));
    EXPECT_EQ(v(QStringLiteral("select coalesce(id_entregador, 0) from venda where ven_001 = 1")), QStringLiteral("0"));
    DefinirRegistroPagamento(anterior);
}

// Pure arithmetic, so no database is set up. The cases agree with discount × new items ÷ old items
// in cents: 1.00 on 3.00 carried to 4.00 is 1.333…, stored as 1.33. Without old items there is no
// share to keep; the amount stays but is limited to the new items, so 8.00 on 6.00 becomes 6.00.
TEST(DescontoDoPedido, ProporcionalAosItensEmCentavos)
{
    struct Caso {
        const char *desconto, *antes, *depois, *esperado;
    } casos[] = {
        {"10.00", "100.00", "150.00", "15.00"},  // the share carried to the new total
        {"1.00", "3.00", "4.00", "1.33"},        // a third of 4,00, in cents
        {"5.00", "20.00", "10.00", "2.50"},      // items cancelled: the discount shrinks with them
        {"0.00", "20.00", "40.00", "0.00"},
        {"5.00", "20.00", "0.00", "0.00"},       // nothing left to discount
        {"5.00", "0.00", "30.00", "5.00"},       // no share known: the amount stays
        {"8.00", "0.00", "6.00", "6.00"},        // never more than it discounts
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DescontoProporcional(D(c.desconto), D(c.antes), D(c.depois)), D(c.esperado))
            << c.desconto << " " << c.antes << " " << c.depois;
}

TEST_F(Delivery, EditorMantemODescontoProporcionalAoMudarOsItens)
{
    pedido(1, 8);
    item(1, 1, 124, "1", "6.00");
    // A discount of 1.50 on an item of 6.00, a quarter of it, with the total written to match. The
    // item helper does not touch the order's amounts.
    banco->executar(QStringLiteral("update venda set ven_007 = 1.50, ven_009 = 4.50 where ven_001 = 1"));
    RespondedorTeste r;
    RegistroPagamento anterior = DefinirRegistroPagamento([](QWidget*, int) { return true; });
    TfrmControleDeliveryDetalheVenda e(nullptr, 1, 0, QStringLiteral("D"), false);
    e.btEditarClick();
    // The fee is waived first, which leaves the total as items less discount: after the second
    // item 12.00 − 3.00 = 9.00.
    e.ckNaoCobrarTaxa->setChecked(true);
    e.ckNaoCobrarTaxaClick(true);
    ASSERT_EQ(e.qrVenda->desconto, D("1.50"));
    // A second item doubles the items: a quarter of them is still the discount.
    e.edCodProduto->setText(QStringLiteral("124"));
    e.edCodProdutoExit();
    e.btInserirItemClick();
    // The discount follows the items as soon as one is inserted, not only at saving, so the editor
    // shows the amount that will be stored.
    EXPECT_EQ(e.qrVenda->desconto, D("3.00"));
    EXPECT_EQ(e.qrVenda->total_venda, D("9.00"));
    EXPECT_TRUE(e.btConfirmarClick());
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', ven_007, ven_009) from venda where ven_001 = 1")),
              QStringLiteral("3.00:9.00"));
    DefinirRegistroPagamento(anterior);
}

// Cancelling an edit must undo only what this editor did. A printed item, an item with an add-on,
// one added here, one cancelled here and one added elsewhere meet in the same order, and a plain
// restore of the earlier lines would lose the last of them.
TEST_F(Delivery, CancelarEdicaoGuardaOItemDeOutroTerminalEOImpresso)
{
    pedido(1, 8);
    item(1, 1, 124, "1", "6.00", true);
    item(1, 2, 126, "1", "30.00");
    banco->executar(QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) "
                                   "values (1, 1, 2, 1)"));
    RespondedorTeste r;
    TfrmControleDeliveryDetalheVenda e(nullptr, 1, 0, QStringLiteral("D"), false);
    e.btEditarClick();
    e.edCodProduto->setText(QStringLiteral("125"));
    e.edCodProdutoExit();
    e.btInserirItemClick();
    // Cancelling an item asks first; the answer has to be queued before the call.
    r.responderProxima(true);
    e.CancelarItem(1);
    // Another terminal adds an item meanwhile.
    auto outra = banco->novaConexao(QStringLiteral("outra"));
    TItemDelivery i;
    i.id_material = 123;
    i.quantidade = D("0.5");
    i.valor_unit = D("20.00");
    int n = 0;
    // The other terminal gets number 4, because the item added by the editor is already in the
    // database as number 3. The numbers are taken from the stored lines and not from what either
    // screen shows.
    ASSERT_EQ(InserirItem(1, 1, i, &n, outra.get()), TResultadoItem::Gravado);
    EXPECT_EQ(n, 4);
    // The flag is set by hand, so the cancel also goes through the add-ons, although none was
    // edited here. The check on their table expects the single row of item 2 again, neither lost
    // nor doubled.
    e.instantaneo.opcionais_alterados = true;
    e.btCancelarClick();
    // Item 3 is gone, the cancelled item is back at status 4, and the other terminal's item stays
    // under its number 4. The gap is kept; the items are not renumbered.
    EXPECT_EQ(itens(1), QStringLiteral("1:124:1.000:6.00:6.00:4:S:: | 2:126:1.000:30.00:30.00:4:N:: | "
                                       "4:123:0.500:20.00:10.00:4:N::"));
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', id_vendaitem, id_opcional), ',') from vendaitemopcional")),
              QStringLiteral("2:1"));
    // The total is recomputed over what is left, including the other terminal's half kilo: 6.00 +
    // 30.00 + 10.00 = 46.00.
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), QStringLiteral("46.00"));

    // A new order's cancel leaves nothing of it.
    TfrmControleDeliveryDetalheVenda nova(nullptr, 0, 1, QStringLiteral("D"), false);
    nova.executarFormShow();
    // The key is read before the cancel, because the checks below need it after the row has gone.
    const int id = nova.id_venda;
    nova.edCodProduto->setText(QStringLiteral("124"));
    nova.edCodProdutoExit();
    nova.btInserirItemClick();
    nova.btCancelarClick();
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda where ven_001 = %1").arg(id)), QStringLiteral("0"));
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where ven_001 = %1").arg(id)), QStringLiteral("0"));
}

// An order can be deleted only while nothing hangs on it. When that fails, the editor offers to
// make it inactive instead, which keeps the items.
TEST_F(Delivery, ExcluirSoSemItensPagamentosOuFechamento)
{
    pedido(1, 8);
    pedido(2, 8);
    item(2, 1, 124, "1", "6.00");
    EXPECT_TRUE(ExcluirVenda(1, 1));
    EXPECT_FALSE(ExcluirVenda(1, 2));
    RespondedorTeste r;
    TfrmControleDeliveryDetalheVenda e(nullptr, 2, 0, QStringLiteral("D"), false);
    // Two answers for two boxes in a row: the confirmation of the deletion and then the offer to
    // make the order inactive.
    r.responderProxima(true);
    r.responderProxima(true);
    e.btExcluirClick();
    // The second box is read with value(), which gives an empty text when there was only one box.
    // The comparison then fails in an orderly way instead of reading past the end of the list.
    EXPECT_EQ(r.textos().value(1), QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha "
                                                  "sido usado no sistema. Gostaria de inativar o item?"));
    // Status 3 marks the inactive order; the count of 1 shows that its item was left alone.
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, (select count(*) from vendaitem where ven_001 = 2)) from venda "
                               "where ven_001 = 2")),
              QStringLiteral("3:1"));
}

// ---------------------------------------------------------------------------------------------------
// Items

TEST_F(Delivery, EntradaDeItensPorCodigoEtiquetaEAsterisco)
{
    // With these settings a label has 13 digits, starts with 2 and has six digits of product code.
    // In 2000123015009 that leaves 000123 for the product, 01500 for the quantity and a last digit
    // that is not part of either. The 70 % rule is switched on as well, for the second half of the
    // test.
    GravarConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), 13, cfgArq());
    GravarConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), 6, cfgArq());
    GravarConfigInteiro(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), 2, cfgArq());
    GravarConfigLogico(QStringLiteral("CKEXIGIR70PCVALORUNITDELIVERY"), true, cfgArq());
    pedido(1, 8);
    RespondedorTeste r;
    TfrmControleDeliveryDetalheVenda e(nullptr, 1, 0, QStringLiteral("D"), false);
    e.btEditarClick();
    // What one text entered in the code field has to give. direto is true for the texts that bring
    // their quantity along, and false for a plain code, whose quantity starts at 1. The same five
    // label digits are read by the product's unit: 01500 is 1.500 kilos, while 00002 is two
    // pieces.
    const struct {
        const char* texto;
        bool achado;
        bool direto;
        const char* quantidade;
        int material;
        QStringList mensagens;
    } casos[] = {
        {"2000123015009", true, true, "1.500", 123, {}},
        {"2000124000029", true, true, "2.000", 124, {}},   // a count on a product sold by "UN"
        {"3*123", true, true, "3.000", 123, {}},
        {"0,5*125", true, true, "0.500", 125, {}},
        {"x*123", false, false, "0.000", 0, {QStringLiteral("Informações inválidas!")}},
        {"20001230150A9", false, false, "0.000", 0, {QStringLiteral("Informações inválidas!")}},
        {"124", true, false, "1.000", 124, {}},
        {"999", false, false, "1.000", 0, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // The messages of the previous text are cleared and the number expected for this one is
        // announced, which may be zero. An unknown code such as 999 is not found but shows no
        // message of its own here.
        r.limpar();
        r.esperar(int(c.mensagens.size()));
        Decimal q;
        bool direto = false;
        EXPECT_EQ(e.ValidaInsercaoProduto(QString::fromLatin1(c.texto), q, direto), c.achado);
        EXPECT_EQ(direto, c.direto);
        EXPECT_EQ(q, D(c.quantidade));
        // After a failed entry there may be no product at all, so the pointer is checked and 0
        // stands for none. This also shows that the product of the previous text is not kept.
        EXPECT_EQ(e.qrBuscaItem ? e.qrBuscaItem->id_material : 0, c.material);
        EXPECT_EQ(r.textos(), c.mensagens);
    }

    // The 70 % rule: 10,00 sold at 0,5 costs 14,00 a unit (7,00 the line); at 0,7 the price stays.
    r.limpar();
    e.edCodProduto->setText(QStringLiteral("125"));
    e.edCodProdutoExit();
    // The quantity returns to 0,5 after 0,7 to show that the price is worked out from the
    // product's 10,00 each time. If it started from the price on the screen, going back and forth
    // would not give the same 14,00.
    const struct {
        const char* qtd;
        const char* valor;
    } regra[] = {{"0,5", "14,00"}, {"0,7", "10,00"}, {"0,5", "14,00"}};
    for (const auto& c : regra) {
        e.edQtde->setText(QString::fromLatin1(c.qtd));
        e.edQtdeExit();
        EXPECT_EQ(e.edValor->text(), QString::fromLatin1(c.valor));
    }
    e.btInserirItemClick();
    // The raised unit price is what is stored, 0.500 at 14.00 making 7.00, and a flag on the line
    // records that the rule was applied.
    EXPECT_EQ(itens(1), QStringLiteral("1:125:0.500:14.00:7.00:4:N::"));
    EXPECT_EQ(v(QStringLiteral("select b_70pc_valor_unit::text from vendaitem where ven_001 = 1")), QStringLiteral("true"));

    // Quantities and prices out of bounds are refused.
    const struct {
        // One value out of range per case, the other one valid, so the message shows which check
        // refused it. A price of zero counts as invalid.
        const char* qtd;
        const char* valor;
        QString mensagem;
    } limites[] = {{"1000000", "10,00", QStringLiteral("Quantidade inválida!")},
                   {"1", "0", QStringLiteral("Valor unitário inválido!")}};
    for (const auto& c : limites) {
        e.edCodProduto->setText(QStringLiteral("124"));
        e.edCodProdutoExit();
        e.edQtde->setText(QString::fromLatin1(c.qtd));
        e.edValor->setText(QString::fromLatin1(c.valor));
        r.limpar();
        r.esperar();
        e.btInserirItemClick();
        EXPECT_EQ(r.textos(), QStringList{c.mensagem});
    }
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem where ven_001 = 1")), QStringLiteral("1"));

    // An order no longer open takes no item.
    banco->executar(QStringLiteral("update venda set sit_001 = 6 where ven_001 = 1"));
    TItemDelivery i;
    i.id_material = 124;
    i.quantidade = D("1");
    i.valor_unit = D("6");
    EXPECT_EQ(InserirItem(1, 1, i), TResultadoItem::VendaNaoAberta);
}

// The parts of a split item are written together, share one group number and are cancelled
// together, because a single half would make no sense to the kitchen or in the total.
TEST_F(Delivery, ItemFracionadoAtomicoECanceladoEmGrupo)
{
    pedido(1, 8);
    // A line that already uses group 1. The new split item has to take the next free number, or
    // cancelling it would take this line along.
    item(1, 1, 124, "1", "6.00", false, 1);
    // valor_fracionado is the part's share, quantity times unit price: 0.500 × 10.00 = 5.00 and
    // 0.500 × 30.00 = 15.00. The second part starts as a copy of the first, so the fields that
    // differ, including the note, are set again.
    QList<TItemFracionado> partes(2);
    partes[0].nro_item = 1;
    partes[0].id_material = 125;
    partes[0].quantidade = D("0.500");
    partes[0].valor_unit = D("10.00");
    partes[0].valor_fracionado = D("5.00");
    partes[0].observacao = QStringLiteral("SEM CEBOLA");
    partes[1] = partes[0];
    partes[1].nro_item = 2;
    partes[1].id_material = 126;
    partes[1].valor_unit = D("30.00");
    partes[1].valor_fracionado = D("15.00");
    partes[1].observacao.clear();
    QList<int> numeros;
    ASSERT_EQ(InserirFracionado(1, 1, partes, &numeros), TResultadoItem::Gravado);
    EXPECT_EQ(numeros, (QList<int>{2, 3}));
    EXPECT_EQ(itens(1), QStringLiteral("1:124:1.000:6.00:6.00:4:N:1: | 2:125:0.500:10.00:5.00:4:N:2:SEM CEBOLA | "
                                       "3:126:0.500:30.00:15.00:4:N:2:"));
    // Only item 3 is named, yet both numbers of its group come back. The return value tells the
    // caller which lines were really cancelled.
    EXPECT_EQ(CancelarItem(1, 1, 3, 1), (QList<int>{2, 3}));
    // Cancelled lines stay in the table with status 2, and their note is replaced by the
    // cancellation text, so "SEM CEBOLA" is gone. The item of group 1 is unchanged, and only its
    // 6.00 remains in the total.
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', ite_001, sit_001, ite_006), ',' order by ite_001) from vendaitem")),
              QStringLiteral("1:4:,2:2:Cancelamento item  - Delivery,3:2:Cancelamento item  - Delivery"));
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), QStringLiteral("6.00"));
}

TEST_F(Delivery, ItensDeVendasAnteriores)
{
    // Two earlier orders, each with a split item numbered 1, a simple item with add-ons and a note.
    pedido(1, 1);
    // The old prices differ from today's on purpose: 8.00 against 10.00, 28.00 against 30.00 and
    // 5.00 against 6.00. The lines are also marked as printed, a state that must not pass to the
    // copies.
    item(1, 1, 125, "0.5", "8.00", true, 1, "MEIA");
    item(1, 2, 126, "0.5", "28.00", true, 1);
    item(1, 3, 124, "2", "5.00", true, 0, "GELADO");
    banco->executar(QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) "
                                   "values (1, 1, 3, 1)"));
    pedido(2, 1);
    // Made a day older, so the dialog has to sort by date: order 2 has the higher key but comes
    // after order 1.
    banco->executar(QStringLiteral("update venda set ven_004 = localtimestamp - interval '1 day' where ven_001 = 2"));
    item(2, 1, 125, "0.5", "9.00", true, 1);
    pedido(3, 8);
    item(3, 1, 123, "1", "20.00", false, 1);
    RespondedorTeste r;
    TfrmControleDeliveryVendaAnterior dialogo(nullptr, 1, 3);
    // One row for each item line of the two earlier orders, three from the first and one from the
    // second. The order being edited is not offered as a source for itself.
    ASSERT_EQ(dialogo.qrVendasCliente.size(), 4);
    EXPECT_EQ(dialogo.qrVendasCliente.first().id_venda, 1);
    EXPECT_TRUE(dialogo.qrVendasCliente.first().desc_venda.startsWith(QStringLiteral("1 Data: ")));
    for (int i = 0; i < dialogo.qrVendasCliente.size(); ++i)
        dialogo.Marcar(i, true);
    dialogo.btConfirmaClick();
    ASSERT_EQ(dialogo.Tag, 1);
    // Confirming divides the marked rows into split parts and simple items, since the copy has to
    // give new group numbers only to the former.
    EXPECT_EQ(dialogo.ItensSelecionadosFracionados.size(), 3);
    EXPECT_EQ(dialogo.ItensSelecionados.size(), 1);

    QList<int> numeros;
    // The split parts are written before the simple item, so the latter receives number 5. Group 1
    // exists in both earlier orders and in the target; each source group must get a number of its
    // own, or halves of different pizzas would be joined.
    ASSERT_EQ(CopiarItensAnteriores(1, 3, dialogo.ItensSelecionados, dialogo.ItensSelecionadosFracionados, &numeros),
              TResultadoItem::Gravado);
    EXPECT_EQ(numeros, (QList<int>{2, 3, 4, 5}));
    // Today's prices; the newest order's group becomes 2, the older one's 3; the note and the add-on come.
    EXPECT_EQ(itens(3), QStringLiteral("1:123:1.000:20.00:20.00:4:N:1: | 2:125:0.500:10.00:5.00:4:N:2:MEIA | "
                                       "3:126:0.500:30.00:15.00:4:N:2: | 4:125:0.500:10.00:5.00:4:N:3: | "
                                       "5:124:2.000:6.00:12.00:4:N::GELADO"));
    // The add-on belonged to item 3 of the old order and has to follow its copy, which is now item
    // 5.
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', id_vendaitem, id_opcional), ',') from vendaitemopcional "
                               "where id_venda = 3")),
              QStringLiteral("5:1"));

    // A customer without earlier delivery orders is told so.
    r.esperar();
    // The dialog closes itself during construction when there is nothing to choose from, so the
    // caller needs no check of its own for an empty list.
    EXPECT_TRUE(testsupport::Aborta([] { TfrmControleDeliveryVendaAnterior d(nullptr, 2, 0); }));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existem vendas anteriores para este cliente!")});
}

// ---------------------------------------------------------------------------------------------------
// Dispatch

TEST_F(Delivery, DespachoComESemRecibo)
{
    QList<QString> impressos;
    // The handler takes the place of the receipt printing and notes each request as order, with
    // courier and copies. "1:1:1" is therefore order 1, with its courier, one copy.
    ImpressaoRecibo anterior = DefinirImpressaoRecibo([&](QWidget*, int venda, bool com_entregador, int vias) {
        impressos << QStringLiteral("%1:%2:%3").arg(venda).arg(int(com_entregador)).arg(vias);
    });
    const struct {
        bool recibo;
        QStringList impressos;
    } casos[] = {{false, {}}, {true, {QStringLiteral("1:1:1")}}};
    for (const auto& c : casos) {
        // The order is made anew in each round, since the dispatch of the previous round has
        // already moved it to status 6.
        banco->executar(QStringLiteral("delete from venda"));
        pedido(1, 8);
        impressos.clear();
        TfrmControleDeliverySelecaoEntregador s(nullptr, 1);
        // Only user 2 has the courier function, so the cashier does not appear among the choices
        // and the single row is used without selecting it.
        ASSERT_EQ(s.qrEntregador.size(), 1);
        s.ckImprimirRecibo->setChecked(c.recibo);
        s.btConfirmaClick();
        EXPECT_EQ(s.Tag, 1);
        EXPECT_EQ(impressos, c.impressos);
        // The dispatch is the same with or without a receipt: status 6, courier 2 and a departure
        // time.
        EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, id_entregador, data_saida is not null) from venda")),
                  QStringLiteral("6:2:t"));
    }
    // Concluded on another terminal: nothing changes and the dispatch says so.
    banco->executar(QStringLiteral("update venda set sit_001 = 1, id_entregador = null"));
    RespondedorTeste r;
    r.esperar();
    TfrmControleDeliverySelecaoEntregador s(nullptr, 1);
    s.btConfirmaClick();
    EXPECT_EQ(s.Tag, 0);
    EXPECT_EQ(r.textos(), QStringList{MensagemSituacaoAlterada()});
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, coalesce(id_entregador, 0)) from venda")), QStringLiteral("1:0"));
    DefinirImpressaoRecibo(anterior);

    // The desk refuses a counter pick-up.
    pedido(2, 8);
    // An order without the fee flag is picked up at the counter, so it has no courier to leave
    // with. The desk refuses it before the courier dialog opens.
    banco->executar(QStringLiteral("update venda set b_taxa_entrega = false where ven_001 = 2"));
    TfrmControleDelivery desk(nullptr, QStringLiteral("D"));
    ASSERT_EQ(desk.qrVendaDelivery.size(), 1);
    r.limpar();
    r.esperar();
    desk.btConfirmarSaidaClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta venda foi marcada para retirada no balcão!")});
}

TEST_F(Delivery, DeskIniciaPedidoEPerguntaPorPedidoEmTransito)
{
    // The customer already has an order on its way, which is what makes the desk ask before it
    // opens a second one.
    pedido(1, 6);
    RespondedorTeste r;
    TfrmControleDelivery desk(nullptr, QStringLiteral("D"));
    int editores = 0;
    // In place of the editor the handler does what a user does who opens a new order and gives up.
    // The counter shows whether the desk got as far as opening it.
    plat::RegistrarManipuladorModal(QStringLiteral("delivery::TfrmControleDeliveryDetalheVenda"), [&](QDialog* d) {
        ++editores;
        auto* e = static_cast<TfrmControleDeliveryDetalheVenda*>(d);
        e->executarFormShow();
        e->btCancelarClick();
        return int(QDialog::Rejected);
    });
    desk.edTelefone->setText(QStringLiteral("1133334444"));
    desk.BuscaCLiente(QStringLiteral("T"), desk.edTelefone->text());
    ASSERT_EQ(desk.qrBuscaCliente.size(), 1);
    r.responderProxima(false);
    // Customer 0 means the one found by the search just made. A number other than 0 names the
    // customer directly, as in the calls further down.
    desk.CriaVendaDelivery(0);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Já existe uma venda em trânsito para o cliente ANA, gostaria de abrir uma "
                                                     "nova venda mesmo assim?")});
    EXPECT_EQ(editores, 0);
    r.limpar();
    r.responderProxima(true);
    desk.CriaVendaDelivery(1);
    EXPECT_EQ(editores, 1);
    // The desk empties its telephone field once the order has been handled, ready for the next
    // call.
    EXPECT_EQ(desk.edTelefone->text(), QString());
    // The cancelled new order left nothing.
    EXPECT_EQ(v(QStringLiteral("select count(*) from venda")), QStringLiteral("1"));

    // Customer 2 gets the blocked status with a reason. The refusal includes that reason and comes
    // before the editor, so the counter stays at 1.
    banco->executar(QStringLiteral("update clientes set sit_001 = 5, obs_bloqueio = 'DEVE' where cli_001 = 2"));
    r.limpar();
    r.esperar();
    desk.CriaVendaDelivery(2);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não é possível abrir a venda para este cliente pois o mesmo encontra-se "
                                                     "BLOQUEADO! Motivo do bloqueio:\r\nDEVE")});
    EXPECT_EQ(editores, 1);
}

// ---------------------------------------------------------------------------------------------------
// The delivery closing: registering and concluding

namespace {

// The route chooser answers the non-fiscal receipt; no generator is needed for it.
struct RotaNaoFiscal : fechamento::IRotaFiscal {
    // Counts how often the closing asks for a route, so a test can see that registering payments
    // does not ask and that one conclusion asks once.
    int escolhas = 0;
    fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget*) override
    {
        ++escolhas;
        return {1, QStringLiteral("IMP")};
    }
    std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override { return nullptr; }
    std::unique_ptr<fechamento::IGerarCFe> CriarCFe() override { return nullptr; }
    std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return nullptr; }
};

// Adds what the closing needs to the delivery data: payment forms, a stock sector, customer
// balances and a fixed answer to the route choice. Its helpers drive the closing screen and read
// the two tables that matter, the registered payments and the cash entries.
class FechamentoDelivery : public Delivery {
protected:
    void SetUp() override
    {
        Delivery::SetUp();
        // The payment forms differ in what the closing does with them. Cash may give change; debit
        // may not; 14 is store credit with an account and 30 days; 20 is store credit without an
        // account. Customers start with no balance and outside the credit-protection list.
        banco->executar(QStringLiteral(
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'COZINHA');"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) values "
            "(1, 3, 'DINHEIRO', 1, false, 0, null, 4), (1, 8, 'DEBITO', 4, false, 0, null, 4), "
            "(1, 14, 'A RECEBER', 10, true, 30, 77, 4), (1, 20, 'CONVENIO', 6, true, 15, null, 4);"
            "update clientes set saldo_atual = 0, limite_credito = 0, b_limite_fiado = false, id_situacao_spc = 1;"));
        // The route is a global setting that points to a member of this fixture. The earlier one
        // is kept and put back in TearDown, or the pointer would outlive the object.
        anterior = fechamento::DefinirRotaFiscal(&rota);
    }
    void TearDown() override
    {
        fechamento::DefinirRotaFiscal(anterior);
        Delivery::TearDown();
    }

    // An order of 50,00 (one item, no fee) in the status given.
    void pedido50(int id, int sit, const QString& tipo = QStringLiteral("D"))
    {
        // The item's 50.00 is not the product's current price; the line alone decides the amount.
        // The total has to be brought up to date afterwards, since the helpers leave it at zero.
        pedido(id, sit, tipo);
        item(id, 1, 126, "1", "50.00");
        AtualizaTotalVenda(1, id);
    }

    // With concluir false the screen registers payments for an order that goes on; with true it
    // concludes the order. The printing goes to the capture from the start, so a conclusion cannot
    // reach a real printer.
    std::unique_ptr<TfrmControleDeliveryFechamento> tela(int id, bool concluir)
    {
        auto f = std::make_unique<TfrmControleDeliveryFechamento>(nullptr, id, concluir);
        f->aoImprimirRelatorio = capturar();
        return f;
    }

    // Adds a payment line as the screen's buttons would. The description is "F" and the form's
    // number, which is why the ticket test expects "TOTAL EM F3".
    void pagar(TfrmControleDeliveryFechamento& f, int forma, const char* valor, bool dinheiro = false, bool fiado = false)
    {
        f.insereParcela(forma, QStringLiteral("F%1").arg(forma), D(valor), QString(), dinheiro, false, fiado, false);
    }

    // The payments registered for an order, as form, value, status and whether a cash entry
    // belongs to them. The last field separates an advance already received ("t") from a payment
    // only announced ("f").
    QString registrados(int id)
    {
        return v(QStringLiteral("select string_agg(concat_ws(':', id_formapgto, valor, id_situacao, id_caixaitem is not null), ' | ' "
                                "order by id_venda_pag_antecipado) from venda_pag_antecipado where id_venda = %1")
                     .arg(id));
    }

    // The cash entries of an order: kind, value, form, whether it was an advance and whether it is
    // tied to a closing. It is null when no money was recorded.
    QString caixa(int id)
    {
        return v(QStringLiteral("select string_agg(concat_ws(':', tipo_movimento, valor, id_formapgto, antecipado, "
                                "id_encerravenda is not null), ' | ' order by item) from caixaitem where id_venda = %1")
                     .arg(id));
    }

    // The graphic tickets as "copies|printer|text", the text as read back from their PDFs with its
    // runs of blanks made one.
    std::function<void(const plat::TRelatorio&, const QString&, int)> capturar()
    {
        // The number of tickets so far goes into the file name, so each ticket gets its own PDF.
        // The lambda works on the fixture's list, so a screen holding it must not outlive the
        // test. The blanks are reduced because the layout of a PDF puts varying gaps between
        // columns.
        return [this](const plat::TRelatorio& r, const QString& impressora, int vias) {
            const QString arquivo = QDir(pasta()).filePath(QStringLiteral("ticket%1.pdf").arg(impressos.size()));
            plat::SalvarRelatorioPdf(r, arquivo);
            impressos << QStringLiteral("%1|%2|%3").arg(vias).arg(impressora, testsupport::textoPdf(arquivo).simplified());
        };
    }

    RotaNaoFiscal rota;
    fechamento::IRotaFiscal* anterior = nullptr;
    QStringList impressos;
};

}  // namespace

// An advance is money already in the register. Registering the rest and concluding must neither
// count it again nor lose it, however often the registration is repeated.
TEST_F(FechamentoDelivery, AdiantamentoContadoUmaVezNaEncomenda)
{
    pedido50(1, 19, QStringLiteral("E"));
    int chave = 0;
    Decimal saldo;
    ASSERT_EQ(fechamento::GravarPagamentoAntecipado({1, 3, D("20.00"), QStringLiteral("SINAL"), 1, QStringLiteral("ENCOMENDA 1")},
                                                    chave, saldo),
              fechamento::TResultadoAntecipado::Gravado);
    {
        // The advance appears as a line when the screen opens, so only 30.00 of the 50.00 is left
        // to pay. Confirming here registers the payments without closing the order.
        auto f = tela(1, false);
        ASSERT_EQ(f->cdsParcelasPagamentos->quantidade(), 1);
        EXPECT_TRUE(f->cdsParcelasPagamentos->linha(0).antecipado);
        pagar(*f, 3, "30.00", true);
        ASSERT_EQ(f->cdsParcelasPagamentos->quantidade(), 2);
        f->ConfirmarDelivery();
        EXPECT_EQ(f->Tag, 1);
    }
    // Registering again keeps the advance and its cash entry; the registered line comes back once.
    for (int i = 0; i < 2; ++i) {
        auto f = tela(1, false);
        ASSERT_EQ(f->cdsParcelasPagamentos->quantidade(), 2);
        EXPECT_FALSE(f->cdsParcelasPagamentos->linha(1).antecipado);
        f->ConfirmarDelivery();
        EXPECT_EQ(f->Tag, 1);
    }
    // The second line has no cash entry: registering notes how the customer will pay but records
    // no money. After three registrations there are still only two lines and one entry.
    EXPECT_EQ(registrados(1), QStringLiteral("3:20.00:4:t | 3:30.00:4:f"));
    EXPECT_EQ(caixa(1), QStringLiteral("E:20.00:3:t:f"));
    // Only the advance is money taken: the advance list shows and reverses only it.
    EXPECT_EQ(fechamento::SaldoAbertoVenda(1), D("30.00"));
    banco->executar(QStringLiteral("update usuarios set b_permite_pag_antecipado_mesa_comanda = true where usu_001 = 1"));
    // The password box is answered as user 1, who has just received the right to handle advances;
    // without both, the list could not be opened here.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
        auto* s = static_cast<TfrmConfirmacaoSenha*>(d);
        s->id_usuario_retorno = 1;
        s->Tag = 1;
        return int(QDialog::Accepted);
    });
    {
        fechamento::TfrmControleMesaPagamentoAntecipado lista(nullptr, 1, false);
        ASSERT_EQ(lista.qrPagamentoAntecipado.size(), 1);
        EXPECT_EQ(lista.qrPagamentoAntecipado.first().valor, D("20.00"));
    }
    // The registered payment is found by its missing cash entry. Reversing it is refused, as there
    // is no money to give back.
    const int registrado = v(QStringLiteral("select id_venda_pag_antecipado from venda_pag_antecipado where id_caixaitem is null"))
                               .toInt();
    EXPECT_NE(fechamento::EstornarPagamentoAntecipado(registrado, 1, 1, QStringLiteral("ENCOMENDA 1")),
              fechamento::TResultadoAntecipado::Gravado);
    EXPECT_EQ(caixa(1), QStringLiteral("E:20.00:3:t:f"));

    auto c = tela(1, false);
    // Switches a screen opened for registering over to concluding. The lines it loaded stay the
    // same; only what the confirmation does with them changes.
    c->venda_concluida = true;
    testsupport::RespondedorTeste r;
    c->ConfirmarDelivery();
    ASSERT_EQ(c->Tag, 1);
    EXPECT_EQ(rota.escolhas, 1);
    // The advance links its own entry; the cash line gets one.
    EXPECT_EQ(caixa(1), QStringLiteral("E:20.00:3:t:t | E:30.00:3:f:t"));
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', ite_003, troco_dinheiro), ' | ' order by ite_001) "
                               "from encerravendaitem")),
              QStringLiteral("20.00:0.00 | 30.00:0.00"));
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, ven_009, ven_008) from venda where ven_001 = 1")),
              QStringLiteral("1:50.00:0.00"));
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(impressos.first().contains(QStringLiteral("TOTAL DO PEDIDO: 50,00")));
}

// The closing of a delivery shows neither couvert, people, service charge nor customer choice, names
// the fee, and takes a discount whatever the counter's discount switch says.
TEST_F(FechamentoDelivery, TelaDoDeliverySemCouvertNemPessoasEComDesconto)
{
    const struct {
        const char* tipo;
        bool concluir;
        const char* titulo;
    } casos[] = {{"D", false, "DELIVERY  -  Venda 1"}, {"E", true, "ENCOMENDA  -  Venda 1"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        // Orders are created with key 1 in each round, so the previous one is removed together
        // with its items.
        banco->executar(QStringLiteral("delete from vendaitem; delete from venda;"));
        pedido50(1, c.tipo[0] == 'E' ? 19 : 8, QString::fromLatin1(c.tipo));
        auto f = tela(1, c.concluir);
        EXPECT_EQ(f->lbMesa->text(), QString::fromLatin1(c.titulo));
        // isHidden is asked, and not isVisible: the screen itself is never shown, and isVisible
        // would be false for every control. isHidden tells what was hidden on purpose.
        for (QWidget* w : std::initializer_list<QWidget*>{f->edNroCouvertM, f->edCouvertM, f->edNroCouvertF, f->edCouvertF,
                                                          f->edNroPessoas, f->lbTotalCouvert, f->lbValorPessoa,
                                                          f->lbValorPessoaTotal, f->ckNaoCobrarTaxa, f->btClientes})
            EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
        QStringList rotulos;
        for (const QLabel* l : f->findChildren<QLabel*>())
            if (!l->isHidden() && l->text().endsWith(QLatin1String(":")))
                rotulos << l->text();
        EXPECT_TRUE(rotulos.contains(QStringLiteral("Taxa de entrega (+):"))) << rotulos.join(QLatin1Char('|')).toStdString();
        for (const char* ausente : {"Taxa de serviço (+):", "Couvert (+):", "Pessoas:", "Homens:", "Valor por pessoa:"})
            EXPECT_FALSE(rotulos.contains(QString::fromUtf8(ausente))) << ausente;
        // The choice about the receipt exists only while registering; at the conclusion the box is
        // hidden.
        EXPECT_EQ(f->ckImprimirCupom->isHidden(), c.concluir);
        ASSERT_TRUE(f->edDescontoValor->isEnabled());
        // The text alone changes nothing until the field is left, so its exit handler is called:
        // 50.00 − 5.00 = 45.00.
        f->edDescontoValor->setText(QStringLiteral("5,00"));
        f->edDescontoValorExit();
        EXPECT_EQ(f->cdsVendaMesa.valor_total_venda, D("45.00"));
    }
}

TEST_F(FechamentoDelivery, TrocoDoDinheiroRegistradoEDebitoMaisDinheiro)
{
    pedido50(1, 8);
    {
        auto f = tela(1, false);
        // The customer will pay with 60,00. The registration keeps the full amount, so that the
        // change is known in advance, and records no money.
        pagar(*f, 3, "60.00", true);
        f->ConfirmarDelivery();
        ASSERT_EQ(f->Tag, 1);
    }
    EXPECT_EQ(registrados(1), QStringLiteral("3:60.00:4:f"));
    EXPECT_EQ(caixa(1), QString());
    auto c = tela(1, true);
    c->ConfirmarDelivery();
    ASSERT_EQ(c->Tag, 1);
    // The conclusion divides the registered amount: 50.00 goes to the closing and the register,
    // 10.00 is change. Recording 60.00 in the register would leave it 10.00 short at the count.
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', ite_003, troco_dinheiro) from encerravendaitem")), QStringLiteral("50.00:10.00"));
    EXPECT_EQ(caixa(1), QStringLiteral("E:50.00:3:f:t"));

    // A registered debit line and a cash line typed at the conclusion in place of the registered one:
    // one entry each.
    pedido50(2, 6);
    {
        auto f = tela(2, false);
        pagar(*f, 8, "20.00");
        pagar(*f, 3, "30.00", true);
        f->ConfirmarDelivery();
        ASSERT_EQ(f->Tag, 1);
    }
    auto d = tela(2, true);
    ASSERT_EQ(d->cdsParcelasPagamentos->quantidade(), 2);
    testsupport::RespondedorTeste r;
    // Removing a line asks first. The line removed is the registered cash payment, the second of
    // the two.
    r.responderProxima(true);
    d->excluirParcela(1);
    pagar(*d, 3, "30.00", true);
    d->ConfirmarDelivery();
    ASSERT_EQ(d->Tag, 1);
    // The retyped cash line replaces the registered one. If the old registration were also
    // processed, the 30.00 would appear twice.
    EXPECT_EQ(caixa(2), QStringLiteral("E:20.00:8:f:t | E:30.00:3:f:t"));
}

TEST_F(FechamentoDelivery, BotoesSoTrazemFormasAReceberComConta)
{
    pedido50(1, 8);
    banco->executar(QStringLiteral("insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) "
                                   "values (1, 21, 'VALE', 5, false, 0, null, 4)"));
    // The names offered by the "Outra" menu, read from its actions without opening it.
    const auto outras = [](const TfrmControleDeliveryFechamento& f) {
        QStringList nomes;
        for (QAction* a : f.pmOutros->actions())
            nomes << a->text();
        return nomes;
    };
    for (const bool concluir : {false, true}) {
        auto f = tela(1, concluir);
        EXPECT_TRUE(f->btFiado->isEnabled());
        EXPECT_EQ(f->btFiado->property("Tag").toInt(), 14);
        // The store-credit form without an account is left out of "Outra"; a plain one stays.
        EXPECT_EQ(outras(*f), QStringList{QStringLiteral("VALE")});
    }
    // Without its account the on-account form loses its button, and it must not move into the menu
    // instead: the receivable would have no account to go to.
    banco->executar(QStringLiteral("update formapgto set id_conta = null where for_001 = 14"));
    auto f = tela(1, false);
    EXPECT_FALSE(f->btFiado->isEnabled());
    EXPECT_EQ(outras(*f), QStringList{QStringLiteral("VALE")});
}

TEST_F(FechamentoDelivery, RegistroRecusadoComPedidoConcluidoEmOutroTerminal)
{
    pedido50(1, 8);
    auto f = tela(1, false);
    pagar(*f, 3, "50.00", true);
    // The order changes while the screen is already open with its payments typed in. The status is
    // therefore checked at the confirmation and not only on opening, and nothing is registered.
    banco->executar(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 1"));
    testsupport::RespondedorTeste r;
    r.esperar();
    f->ConfirmarDelivery();
    EXPECT_EQ(f->Tag, 0);
    EXPECT_EQ(r.textos(), QStringList{MensagemSituacaoAlterada()});
    EXPECT_EQ(registrados(1), QString());
}

TEST_F(FechamentoDelivery, AReceberAbreParcelasEOutraFiadoDaUmReceber)
{
    pedido50(1, 6);
    // Cancelled instalments: nothing is written.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaFiadoCrediario"), [](QDialog* d) {
        auto* c = static_cast<TfrmVendaFiadoCrediario*>(d);
        c->Cancelar();
        return c->result();
    });
    {
        auto c = tela(1, true);
        pagar(*c, 14, "50.00", false, true);
        c->ConfirmarDelivery();
        EXPECT_EQ(c->Tag, 0);
    }
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', (select count(*) from encerravenda), (select count(*) from creceber), "
                               "sit_001) from venda where ven_001 = 1")),
              QStringLiteral("0:0:6"));

    // Registered under the same class name, this handler replaces the cancelling one. Its two
    // instalments add up to the amount on account, 30.00 + 20.00 = 50.00.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaFiadoCrediario"), [](QDialog* d) {
        auto* c = static_cast<TfrmVendaFiadoCrediario*>(d);
        EXPECT_EQ(c->valor_fiado, D("50.00"));
        c->cdsParcelasFiado = {{QStringLiteral("1-1"), QDate(2027, 3, 10), D("30.00"), false},
                               {QStringLiteral("1-2"), QDate(2027, 4, 10), D("20.00"), false}};
        c->Confirmar();
        return c->result();
    });
    auto c = tela(1, true);
    pagar(*c, 14, "50.00", false, true);
    c->ConfirmarDelivery();
    ASSERT_EQ(c->Tag, 1);
    // One receivable for each instalment, both on account 77 of the payment form. The customer's
    // balance goes down by the whole 50.00 with a single movement, not one per instalment.
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', id_cliente, valor, documento, id_conta), ' ' order by id_creceber) "
                               "from creceber")),
              QStringLiteral("1:30.00:1-1:77 1:20.00:1-2:77"));
    EXPECT_EQ(v(QStringLiteral("select saldo_atual from clientes where cli_001 = 1")), QStringLiteral("-50.00"));
    EXPECT_EQ(v(QStringLiteral("select count(*) from movimentocontacliente where id_venda = 1")), QStringLiteral("1"));

    // A store-credit form picked from "Outra": the checks, and one receivable of its own.
    pedido50(2, 8);
    auto o = tela(2, true);
    // The line is added without the on-account mark, yet the form itself is store credit in the
    // database and still creates a receivable. The instalment handler above would have made two;
    // the single 50.00 shows that this path does not open that dialog.
    pagar(*o, 20, "50.00");
    o->ConfirmarDelivery();
    ASSERT_EQ(o->Tag, 1);
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', valor, especie), ' ') from creceber where id_venda = 2")),
              QStringLiteral("50.00:20"));

    // A customer in the credit-protection list is refused.
    pedido50(3, 8);
    // Only the customer's credit-protection status changes between the accepted order and this
    // one, so the refusal can have no other cause.
    banco->executar(QStringLiteral("update clientes set id_situacao_spc = 4 where cli_001 = 1"));
    auto s = tela(3, true);
    pagar(*s, 20, "50.00");
    testsupport::RespondedorTeste r;
    r.esperar();
    s->ConfirmarDelivery();
    EXPECT_EQ(s->Tag, 0);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi possível fazer a venda, cadastro do cliente está no SPC!")});
    EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 3")), QStringLiteral("8"));
}

TEST_F(FechamentoDelivery, LinhasDosBotoesEContasEmAtrasoNaConclusao)
{
    pedido50(1, 8);
    auto c = tela(1, true);
    c->show();
    // The delivery names its cash and on-account lines in capitals, and leaves the remainder in the
    // payment field unselected.
    for (auto [botao, valor] : {std::pair{c->btDinheiro, "20,00"}, std::pair{c->btFiado, "10,00"}}) {
        // The amount is typed before each press. After 20,00 in cash and 10,00 on account the
        // field offers what is left of the 50,00, again 20,00.
        c->edValorPagamento->setText(QString::fromLatin1(valor));
        botao->click();
        EXPECT_FALSE(c->edValorPagamento->hasSelectedText());
    }
    EXPECT_EQ(c->edValorPagamento->text(), QStringLiteral("20,00"));
    c->edValorPagamento->setText(QStringLiteral("20,00"));
    c->btFiado->click();
    // The second amount on account joins the first line instead of adding a third, so there are
    // two lines after three presses.
    ASSERT_EQ(c->cdsParcelasPagamentos->quantidade(), 2);
    EXPECT_EQ(c->cdsParcelasPagamentos->linha(0).desc_formapag, QStringLiteral("DINHEIRO"));
    EXPECT_EQ(c->cdsParcelasPagamentos->linha(1).desc_formapag, QStringLiteral("A RECEBER"));

    // The company's customer control switched on after the screen opened still counts: an overdue
    // receivable brings up the delivery's question, and No writes nothing.
    banco->executar(QStringLiteral(
        "update empresas set b_utiliza_controle_cliente = true where emp_001 = 1;"
        "insert into creceber (id_empresa, id_cliente, id_venda, documento, data_vencimento, valor, id_situacao) values "
        "(1, 1, 99, '99-1', localtimestamp - interval '3 days', 10, 4)"));
    testsupport::RespondedorTeste r;
    // The answer is No. The receivable counted below is the overdue one inserted above, so the
    // conclusion added none and left the status at 8.
    r.responderProxima(false);
    c->ConfirmarDelivery();
    EXPECT_EQ(c->Tag, 0);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral(
                              "Cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   ")});
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', (select count(*) from encerravenda), (select count(*) from creceber), "
                               "sit_001) from venda where ven_001 = 1")),
              QStringLiteral("0:1:8"));
}

TEST_F(FechamentoDelivery, ItensDeMenuNaoSaoAnunciadosAoMFe)
{
    GravarConfigLogico(QStringLiteral("CKUTILIZASAT"), true, cfgArq());
    banco->executar(QStringLiteral("insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) "
                                   "values (1, 22, 'VALE REFEICAO', 6, false, 0, null, 4)"));
    // Declared before its installer, so the validator is still there when the installer is
    // destroyed and takes it out.
    testsupport::ValidadorFalso validador;
    testsupport::InstalarValidadorFalso instalado(validador);
    pedido50(1, 8);
    for (const bool concluir : {false, true}) {
        SCOPED_TRACE(concluir);
        auto f = tela(1, concluir);
        f->edValorPagamento->setText(QStringLiteral("50,00"));
        const QList<QAction*> outras = f->pmOutros->actions();
        // The store-credit form without an account is not offered, which leaves the new form as
        // the only entry of the menu. It can therefore be triggered without a search.
        ASSERT_EQ(outras.size(), 1);
        outras.first()->trigger();
        ASSERT_EQ(f->cdsParcelasPagamentos->quantidade(), 1);
        EXPECT_EQ(f->cdsParcelasPagamentos->linha(0).desc_formapag, QStringLiteral("VALE REFEICAO"));
        // Even with the SAT setting on, a payment chosen from this menu is not sent to the
        // validator and leaves no payment key, both when registering and when concluding.
        EXPECT_TRUE(validador.chamadas.isEmpty());
        EXPECT_TRUE(f->IdPagamentos.isEmpty());
    }
}

TEST_F(FechamentoDelivery, DuasConclusoesDoMesmoPedidoFazemUmFechamento)
{
    pedido50(1, 6);
    // Both screens are opened and filled before either confirms, so both start from an order that
    // is still open. Only the check at the confirmation can separate them.
    auto a = tela(1, true);
    auto b = tela(1, true);
    pagar(*a, 3, "50.00", true);
    pagar(*b, 3, "50.00", true);
    a->ConfirmarDelivery();
    ASSERT_EQ(a->Tag, 1);
    testsupport::RespondedorTeste r;
    r.esperar();
    b->ConfirmarDelivery();
    EXPECT_EQ(b->Tag, 0);
    EXPECT_EQ(r.textos(), QStringList{MensagemSituacaoAlterada()});
    // One closing and one cash entry: the second confirmation stopped before writing, not after.
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', (select count(*) from encerravenda), (select count(*) from caixaitem))")),
              QStringLiteral("1:1"));
}

// A conclusion cut off after its records (its terminal gone before the completion): the next one
// undoes those records and reads the order again as this screen reads it (the fee and the discount
// of its own, the registered payments lines like typed ones), then closes it once.
TEST_F(FechamentoDelivery, ConclusaoCortadaDesfeitaEConcluidaUmaVez)
{
    pedido50(1, 6);
    // Items 50.00 plus a fee of 5.00 less a discount of 2.00 give 53.00, and the payments below
    // cover exactly that, 20.00 and 33.00.
    banco->executar(QStringLiteral("update venda set ven_008 = 5.00, ven_007 = 2.00, ven_009 = 53.00 where ven_001 = 1"));
    {
        auto f = tela(1, false);
        pagar(*f, 8, "20.00");
        pagar(*f, 3, "33.00", true);
        f->ConfirmarDelivery();
        ASSERT_EQ(f->Tag, 1);
    }
    {
        // The interrupted conclusion uses a connection of its own. When the block ends it is
        // closed, with the closing records written and the order not completed, just as if the
        // terminal had been switched off.
        auto c = banco->novaConexao(QStringLiteral("terminal_cortado"));
        auto a = tela(1, true);
        a->CalculaValorPago(true);
        // The service works on the screen's own order and payment lines, so the amounts are
        // calculated first. The lock is taken before the records are written, as in a normal
        // conclusion, and belongs to the separate connection.
        fechamento::TServicoFechamento s(a->cdsVendaMesa, *a->cdsParcelasPagamentos);
        s.conexao = c.get();
        ASSERT_TRUE(s.TravaFechamento());
        ASSERT_TRUE(s.GravaFechamento(-1));
    }
    // The server ends the session of the terminal that went, and its lock with it.
    for (int i = 0; i < 5000 && v(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and classid = 9 "
                                                  "and database = (select oid from pg_database where datname = current_database())"))
                                    != QLatin1String("0");
         ++i)
        QThread::msleep(2);
    auto b = tela(1, true);
    // The screen opens with the right total although records of an unfinished closing exist. The
    // undoing happens only when it confirms.
    ASSERT_EQ(b->cdsVendaMesa.valor_total_venda, D("53.00"));
    testsupport::RespondedorTeste r;
    b->ConfirmarDelivery();
    // The user is told nothing about the leftovers: they are removed and the conclusion goes on by
    // itself.
    EXPECT_EQ(r.textos(), QStringList());
    EXPECT_EQ(b->Tag, 1);
    EXPECT_EQ(b->cdsParcelasPagamentos->quantidade(), 2);
    // The fee and the discount survive the second reading of the order, and there is one closing,
    // not two. If the leftovers had stayed, the cash entries below would be doubled.
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, ven_009, ven_008, ven_007, (select count(*) from encerravenda)) "
                               "from venda where ven_001 = 1")),
              QStringLiteral("1:53.00:5.00:2.00:1"));
    EXPECT_EQ(caixa(1), QStringLiteral("E:20.00:8:f:t | E:33.00:3:f:t"));
}

TEST_F(FechamentoDelivery, FinalizarComESemEntregador)
{
    RespondedorTeste r;
    // A delivered order needs a courier.
    pedido50(1, 8);
    {
        TfrmControleDeliveryFinaliza f(nullptr, 1);
        EXPECT_EQ(f.lbTotalReceber->text(), QStringLiteral("R$50,00"));
        r.esperar();
        f.btConfirmaClick();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não foi informado o entregador!")});
        EXPECT_EQ(f.Tag, 0);
        // Answering No leaves the order as it was.
        f.cbEntregador->setCurrentIndex(1);
        r.limpar();
        r.responderProxima(false);
        f.btConfirmaClick();
        EXPECT_EQ(f.Tag, 0);
        EXPECT_EQ(v(QStringLiteral("select sit_001 from venda where ven_001 = 1")), QStringLiteral("8"));
        // Delete in the courier box empties it; Enter moves on to the note.
        f.show();
        // The dialog has to be shown before the focus can be set. The keys are sent directly to
        // the box, so they are handled before the next line and need no event loop.
        f.cbEntregador->setFocus();
        QKeyEvent apagar(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(f.cbEntregador, &apagar);
        EXPECT_EQ(f.EntregadorSelecionado(), 0);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(f.cbEntregador, &enter);
        EXPECT_EQ(f.focusWidget(), f.edObservacao);
        f.hide();
    }
    // A counter pick-up is finished without one: departure and delivery get the finishing time.
    pedido50(2, 8);
    banco->executar(QStringLiteral("update venda set b_taxa_entrega = false where ven_001 = 2"));
    {
        // The payment is registered beforehand, so the dialog shows it as paid and leaves nothing
        // to receive.
        auto f = tela(2, false);
        pagar(*f, 3, "50.00", true);
        f->ConfirmarDelivery();
    }
    TfrmControleDeliveryFinaliza f(nullptr, 2);
    EXPECT_EQ(f.lbAdiantamento->text(), QStringLiteral("R$50,00"));
    EXPECT_EQ(f.lbTotalReceber->text(), QStringLiteral("R$0,00"));
    // The dialog concludes through a closing screen of its own, whose printing has to be
    // redirected separately.
    f.frmFechamento->aoImprimirRelatorio = capturar();
    r.limpar();
    r.responderProxima(true);
    f.btConfirmaClick();
    ASSERT_EQ(f.Tag, 1);
    // The order never left, so both times are filled with the same moment. The last field is
    // needed because comparing two nulls gives null, which concat_ws would simply leave out.
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, coalesce(id_entregador, 0), data_saida = data_entrega, "
                               "data_entrega is not null) from venda where ven_001 = 2")),
              QStringLiteral("1:0:t:t"));
    EXPECT_EQ(caixa(2), QStringLiteral("E:50.00:3:f:t"));
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(impressos.first().contains(QStringLiteral("RETIRADA NO BALCÃO")));
}

// What the dialog shows of the order beside the amounts: the total less its discount, and when it left.
TEST_F(FechamentoDelivery, FinalizarMostraSubtotalESaida)
{
    pedido50(1, 6);
    // The subtotal expected for order 1 is its total less the discount, 53.00 − 2.00 = 51.00. The
    // departure is a fixed moment, so date and time can be compared as text; the seconds are not
    // shown. Order 2 has not left, and its two fields must be empty.
    banco->executar(QStringLiteral("update venda set ven_008 = 5.00, ven_007 = 2.00, ven_009 = 53.00, "
                                   "data_saida = '2027-02-10 18:45:30' where ven_001 = 1"));
    pedido50(2, 8);
    const struct {
        int venda;
        const char *subtotal, *data, *hora;
    } casos[] = {{1, "R$51,00", "10/02/2027", "18:45"}, {2, "R$50,00", "", ""}};
    RespondedorTeste r;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.venda);
        TfrmControleDeliveryFinaliza f(nullptr, c.venda);
        EXPECT_EQ(testsupport::GrupoELegenda(&f, QStringLiteral("lbDataSaida")), QStringLiteral(" / Data Saída:"));
        EXPECT_EQ(testsupport::GrupoELegenda(&f, QStringLiteral("lbHoraSaida")), QStringLiteral(" / Hora Saída:"));
        EXPECT_EQ(testsupport::NaoCabe(&f, testsupport::Tela1024).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(f.lbSubtotal->text(), QString::fromUtf8(c.subtotal)) << c.venda;
        EXPECT_EQ(f.lbDataSaida->text(), QString::fromUtf8(c.data)) << c.venda;
        EXPECT_EQ(f.lbHoraSaida->text(), QString::fromUtf8(c.hora)) << c.venda;
    }
    EXPECT_TRUE(r.textos().isEmpty());
}

// The customer register as the desk sees it through its interface: what it is opened with, and the
// customer it saved.
class RegistroClienteGravado : public IDetalheCliente {
public:
    // Passes an empty customer to the common method, so both ways of opening the register are
    // recorded in the same list.
    int NovoCliente(QWidget* owner) override { return Abrir(owner, 0, QString(), QString()); }
    int Abrir(QWidget*, int id_cliente, const QString& telefone, const QString& nome) override
    {
        vistos << telefone;
        (void)nome;
        // Without a function to save with, the register answers 0, which the desk takes as
        // cancelled. With one, the key it returns is the customer saved.
        return gravar ? gravar(id_cliente, telefone) : 0;
    }
    QStringList vistos;
    std::function<int(int, const QString&)> gravar;
};

TEST_F(Delivery, NovoClienteComONumeroDaChamadaAbreOPedido)
{
    RegistroClienteGravado registro;
    registro.gravar = [this](int, const QString& telefone) {
        // Saves a customer as the real register would, with the next key of company 1: the highest
        // is 3, so the new one gets 4. The key comes back from the same statement, so no second
        // query is needed.
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002, cli_012, cep_003, sit_001) "
                                    "select 1, coalesce(max(cli_001), 0) + 1, 'DANIEL', :tel, 'CENTRO', 4 from clientes "
                                    "where emp_001 = 1 returning cli_001"));
        q.parametro(QStringLiteral("tel"), telefone);
        q.abrir();
        return q.inteiro(QStringLiteral("cli_001"));
    };
    // The register is a local object, so the earlier one is put back before the test ends.
    IDetalheCliente* anterior = DefinirDetalheCliente(&registro);
    RespondedorTeste r;
    TfrmControleDelivery desk(nullptr, QStringLiteral("D"));
    // Caller identification is turned on in the object itself. No port is configured; the calls
    // are passed to the desk directly.
    desk.bUtilizaIDChamada = true;
    int cliente_do_pedido = 0;
    // The editor only reports the customer it was opened for and is then rejected, as this test is
    // about how the desk gets there.
    plat::RegistrarManipuladorModal(QStringLiteral("delivery::TfrmControleDeliveryDetalheVenda"), [&](QDialog* d) {
        auto* e = static_cast<TfrmControleDeliveryDetalheVenda*>(d);
        cliente_do_pedido = e->id_cliente;
        return int(QDialog::Rejected);
    });
    // A number nobody has: the desk offers the register, and the saved customer gets an order at once.
    r.responderProxima(true);
    desk.ChamadaRecebida(QStringLiteral("1140041234E"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Telefone não encontrado, gostaria de cadastrar?")});
    EXPECT_EQ(registro.vistos, QStringList{QStringLiteral("1140041234")});
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', cli_001, cli_002, cli_012, cep_003, sit_001) from clientes "
                               "where cli_002 = 'DANIEL'")),
              QStringLiteral("4:DANIEL:1140041234:CENTRO:4"));
    EXPECT_EQ(cliente_do_pedido, 4);

    // A private call fills no telephone; a cancelled register opens nothing.
    desk.ChamadaRecebida(QStringLiteral("1140041234"));
    EXPECT_EQ(desk.lbChamada->text(), QStringLiteral("CHAMADA IDENTIFICADA\r\nNÚMERO PRIVADO"));
    registro.vistos.clear();
    registro.gravar = nullptr;
    cliente_do_pedido = 0;
    // The fields are emptied first, since the register is opened with what they hold. The empty
    // telephone recorded below shows that nothing of the earlier call is passed on.
    desk.edTelefone->clear();
    desk.edNome->clear();
    desk.btNovoClienteClick();
    EXPECT_EQ(registro.vistos, QStringList{QString()});
    EXPECT_EQ(cliente_do_pedido, 0);
    DefinirDetalheCliente(anterior);
}

TEST_F(Delivery, VisualizarNaoAlteraNadaEFechaSemPerguntar)
{
    pedido(1, 8);
    item(1, 1, 124, "1", "6.00");
    RespondedorTeste r;
    TfrmControleDeliveryDetalheVenda e(nullptr, 1, 0, QStringLiteral("D"), true);
    // Each editing action is called directly, including those whose buttons are disabled. The
    // handlers have to refuse by themselves, since a key or another event may reach them without
    // the button.
    e.btEditarClick();
    EXPECT_FALSE(e.editando);
    EXPECT_FALSE(e.btConfirmar->isEnabled());
    EXPECT_FALSE(e.btInserirItem->isEnabled());
    e.edCodProduto->setText(QStringLiteral("124"));
    e.edCodProdutoExit();
    e.btInserirItemClick();
    e.CancelarItem(1);
    e.edCliente->setText(QStringLiteral("2"));
    e.edClienteExit();
    EXPECT_FALSE(e.btConfirmarClick());
    // Closing must not ask about unsaved changes. No answer was prepared, and the list of messages
    // has to be empty for the whole sequence.
    e.close();
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_EQ(itens(1), QStringLiteral("1:124:1.000:6.00:6.00:4:N::"));
    EXPECT_EQ(v(QStringLiteral("select cli_001 from venda where ven_001 = 1")), QStringLiteral("1"));
}

// One order end to end as the program wires it: the desk starts it, the editor takes an item and
// passes it through the payment registration, the courier takes it and the finishing concludes it.
TEST_F(FechamentoDelivery, PedidoDePontaAPonta)
{
    // Connects the delivery screens with the real payment registration and receipt printing
    // through global handlers. They are set back to empty at the end, so later tests start without
    // them.
    LigarFechamentoDelivery();
    RespondedorTeste r;
    TfrmControleDelivery desk(nullptr, QStringLiteral("D"));
    // Answers the payment screen, which opens from inside the editor's confirmation: the desk
    // starts the editor, and the editor starts this one. The customer announces 60,00 in cash.
    plat::RegistrarManipuladorModal(QStringLiteral("delivery::TfrmControleDeliveryFechamento"), [](QDialog* d) {
        auto* f = static_cast<TfrmControleDeliveryFechamento*>(d);
        f->aoImprimirRelatorio = [](const plat::TRelatorio&, const QString&, int) {};
        f->insereParcela(3, QStringLiteral("DINHEIRO"), D("60.00"), QString(), true, false, false, false);
        f->ConfirmarDelivery();
        return f->result();
    });
    plat::RegistrarManipuladorModal(QStringLiteral("delivery::TfrmControleDeliveryDetalheVenda"), [](QDialog* d) {
        auto* e = static_cast<TfrmControleDeliveryDetalheVenda*>(d);
        e->executarFormShow();
        e->edCodProduto->setText(QStringLiteral("2*124"));
        e->edCodProdutoExit();
        e->btInserirItemClick();
        e->btConfirmarClick();
        return e->result();
    });
    desk.CriaVendaDelivery(1);
    ASSERT_EQ(desk.qrVendaDelivery.size(), 1);
    EXPECT_EQ(desk.rbEmProcesso->text(), QStringLiteral("EM PROCESSO (1)"));
    const int id = desk.VendaSelecionada();
    // Two of product 124 are 12.00, and with the district's 7.50 the total is 19.50. Status 8
    // shows that the payment step was passed.
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, ven_008, ven_009) from venda where ven_001 = %1").arg(id)),
              QStringLiteral("8:7.50:19.50"));
    EXPECT_EQ(registrados(id), QStringLiteral("3:60.00:4:f"));
    // Saving also sent the item to the kitchen, so it is marked as printed.
    EXPECT_EQ(v(QStringLiteral("select string_agg(ite_011, ',') from vendaitem where ven_001 = %1").arg(id)), QStringLiteral("S"));

    plat::RegistrarManipuladorModal(QStringLiteral("delivery::TfrmControleDeliverySelecaoEntregador"), [](QDialog* d) {
        auto* s = static_cast<TfrmControleDeliverySelecaoEntregador*>(d);
        s->btConfirmaClick();
        return s->result();
    });
    desk.btConfirmarSaidaClick();
    EXPECT_EQ(desk.rbEmTransito->text(), QStringLiteral("EM TRÂNSITO (1)"));
    desk.rbEmTransito->setChecked(true);
    ASSERT_EQ(desk.qrVendaDelivery.size(), 1);
    EXPECT_EQ(desk.qrVendaDelivery.first().nome_entregador, QStringLiteral("Usuário MOTO"));

    plat::RegistrarManipuladorModal(QStringLiteral("delivery::TfrmControleDeliveryFinaliza"), [&r](QDialog* d) {
        auto* f = static_cast<TfrmControleDeliveryFinaliza*>(d);
        // The change follows from the registered payment: 60.00 − 19.50 = 40.50. Nothing is left
        // to receive, because the announced amount covers the order.
        EXPECT_EQ(f->lbTroco->text(), QStringLiteral("R$40,50"));
        EXPECT_EQ(f->lbTotalReceber->text(), QStringLiteral("R$0,00"));
        f->frmFechamento->aoImprimirRelatorio = [](const plat::TRelatorio&, const QString&, int) {};
        r.responderProxima(true);
        f->btConfirmaClick();
        return f->result();
    });
    desk.btFinalizarClick();
    EXPECT_EQ(desk.qrVendaDelivery.size(), 0);
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', sit_001, id_entregador, data_entrega is not null) from venda where ven_001 = %1")
                    .arg(id)),
              QStringLiteral("1:2:t"));
    EXPECT_EQ(v(QStringLiteral("select concat_ws(':', ite_003, troco_dinheiro) from encerravendaitem")), QStringLiteral("19.50:40.50"));
    // Only the order's value enters the register, and only now at the finishing; the registration
    // at the start recorded no cash.
    EXPECT_EQ(caixa(id), QStringLiteral("E:19.50:3:f:t"));
    DefinirRegistroPagamento({});
    DefinirImpressaoRecibo({});
}

namespace {

// An order with everything its ticket prints: the customer's full address, a note, an item with its
// note and an add-on, a pizza split in halves with a note on one half, a fee and a courier.
class TicketDelivery : public FechamentoDelivery {
protected:
    void SetUp() override
    {
        FechamentoDelivery::SetUp();
        // The address fields are filled so that each line of the ticket has something to print; an
        // empty field could hide a line that is missing.
        banco->executar(QStringLiteral(
            "update empresas set emp_007 = '45', cep_004 = 'RUA DO PORTO', cep_003 = 'CENTRO', emp_013 = '1130303030' "
            " where emp_001 = 1;"
            "update clientes set cep_004 = 'RUA DAS ACACIAS', cli_008 = '120', cli_009 = 'AP 3', cli_007 = 'PERTO DA PRAÇA', "
            " cli_013 = '1122223333', celular1 = '11999990000', cidade_desc = 'SÃO PAULO' where cli_001 = 1;"));
        // The menu's company query is opened again after the update, so the ticket's header is
        // printed from the address just written.
        menu->qrEmpresa = std::make_unique<plat::Consulta>(&menu->conexao);
        menu->qrEmpresa->definirSQL(QStringLiteral("select emp_003, cep_004, emp_007, cep_003, emp_013 from empresas where emp_001 = 1"));
        menu->qrEmpresa->abrir();
        pedido(1, 8);
        // The items give 30.00 + 5.00 + 15.00 = 50.00, and with the fee the total is 57.50. The
        // add-on of 5.00 is named on the ticket but does not raise either amount.
        item(1, 1, 126, "1", "30.00", false, 0, "SEM CEBOLA");
        item(1, 2, 125, "0.5", "10.00", false, 1, "FINA");
        item(1, 3, 126, "0.5", "30.00", false, 1);
        banco->executar(QStringLiteral(
            "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, 1, 1, 1);"
            "update venda set ven_008 = 7.50, ven_027 = 'TOCAR O INTERFONE', id_entregador = 2, "
            " ven_004 = '2027-02-10 19:30' where ven_001 = 1;"));
        AtualizaTotalVenda(1, 1);
        Projeto.sInfoDevSistema2 = QStringLiteral("Desenvolvido por Talvora");
        GravarConfigTexto(QStringLiteral("CAMIMPDELIVERY"), QStringLiteral("DELIVERY_LASER"), cfgArq());
        GravarConfigTexto(QStringLiteral("EDMENSAGEMCUPOMDELIVERY"), QStringLiteral("OBRIGADO PELA PREFERENCIA"), cfgArq());
    }

    // The POS printer of the role DELIVERY: a plain-text printer on the port given.
    void impressoraPOS(const QString& porta, int colunas)
    {
        // Written to the file of the printer role DELIVERY, not to the menu's general
        // configuration. It has to be done before the closing screen is opened and prints. A
        // plain-text model keeps control codes out of the output, so the tests can search it for
        // words.
        const QString conf = TfrmMenu::ArquivoImpressora(QStringLiteral("DELIVERY"));
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), conf);
        GravarConfigTexto(QStringLiteral("PORTA"), porta, conf);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), colunas, conf);
        GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, conf);
        GravarConfigLogico(QStringLiteral("CONTROLEPORTA"), true, conf);
        // In this code page each Portuguese letter is one byte with the same value as in Latin-1,
        // which is how the tests read the printed bytes back.
        GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), conf);
    }
};

}  // namespace

// The graphic ticket from top to bottom, as its PDF reads.
TEST_F(TicketDelivery, ConteudoDoTicketGrafico)
{
    auto f = tela(1, false);
    EXPECT_FALSE(f->impressora_modo_pos_delivery);
    EXPECT_EQ(f->sCamImpDelivery, QStringLiteral("DELIVERY_LASER"));
    // Paid with 60.00 on a total of 57.50, so the ticket has to show 2,50 of change.
    pagar(*f, 3, "60.00", true);
    f->CalculaValorPago(true);
    RespondedorTeste r;
    f->ImprimirRelatorio(true, 1);
    EXPECT_TRUE(r.mensagens().isEmpty());
    ASSERT_EQ(impressos.size(), 1);
    const QString t = impressos.first();
    // The order of this list is part of the check: each text is searched for behind the one before
    // it. The first entry also fixes the number of copies and the printer.
    const QStringList esperado = {
        QStringLiteral("1|DELIVERY_LASER|*** CUPOM PARA SIMPLES CONFERENCIA ***"), QStringLiteral("*** NAO É DOCUMENTO FISCAL ***"),
        QStringLiteral("PIZZARIA FANTASIA 45"), QStringLiteral("RUA DO PORTO"), QStringLiteral("Fone.: 1130303030"),
        QStringLiteral("1 (DELIVERY)"), QStringLiteral("Data: 10/02/2027 19:30"), QStringLiteral("Pedido: 1"),
        QStringLiteral("CLIENTE: ANA"), QStringLiteral("END.: RUA DAS ACACIAS"), QStringLiteral("NRO.: 120"),
        QStringLiteral("COMPL.: AP 3"), QStringLiteral("BAIRRO: CENTRO"), QStringLiteral("CIDADE: SÃO PAULO"),
        QStringLiteral("PONTO DE REFERÊNCIA: PERTO DA PRAÇA"),
        QStringLiteral("TELEFONES: (11) 3333-4444 | 1122223333 | 11999990000"), QStringLiteral("OBS.: TOCAR O INTERFONE"),
        QStringLiteral("Descrição Valor Qtde. Total"), QStringLiteral("CALABRESA 30,00 1,000 30,00"),
        QStringLiteral("Obs: SEM CEBOLA"), QStringLiteral("Opcional: BORDA (Valor: 5,00)"), QStringLiteral("Item Fracionado"),
        QStringLiteral("PIZZA (OBS.: FINA) 10,00 1/2 5,00"), QStringLiteral("CALABRESA 30,00 1/2 15,00"),
        QStringLiteral("Sub Total: 50,00"), QStringLiteral("Desconto nos itens: 0,00"), QStringLiteral("Desconto (-): 0,00"),
        QStringLiteral("Taxa de Entrega (+): 7,50"), QStringLiteral("TOTAL DO PEDIDO: 57,50"),
        QStringLiteral("Qtde. de itens: 3"), QStringLiteral("TOTAL EM F3 60,00"), QStringLiteral("TROCO SOLICITADO 2,50"),
        QStringLiteral("OBRIGADO PELA PREFERENCIA"), QStringLiteral("Entregador: Usuário MOTO"),
        QStringLiteral("Desenvolvido por Talvora"), QStringLiteral("Versao ") + VersaoArquivoPrograma()};
    qsizetype desde = 0;
    for (const QString& e : esperado) {
        // The search starts where the last match ended, so texts that are present but in the wrong
        // place fail too. A missing text leaves the start where it was, and the ones after it can
        // still be judged.
        const qsizetype em = t.indexOf(e, desde);
        EXPECT_GE(em, 0) << e.toStdString() << " after " << t.mid(desde, 80).toStdString() << "\n" << t.toStdString();
        if (em >= 0)
            desde = em + e.size();
    }
    // An order without receivables prints no signature line, and the courier's order no pick-up text.
    EXPECT_FALSE(t.contains(QStringLiteral("Assinatura do Cliente")));
    EXPECT_FALSE(t.contains(QStringLiteral("RETIRADA NO BALCÃO")));

    // With instalments, they print above the customer's signature.
    banco->executar(QStringLiteral("insert into creceber (id_empresa, id_cliente, id_venda, documento, valor, data_vencimento, "
                                   "id_situacao) values (1, 1, 1, '1-1/2', 28.75, '2027-03-12', 4), "
                                   "(1, 1, 1, '1-2/2', 28.75, '2027-04-11', 4)"));
    // The same screen prints again after the receivables were added, so they are read at printing.
    // This time it prints without the courier, whose line has to disappear although the order
    // still has one.
    f->ImprimirRelatorio(false, 1);
    ASSERT_EQ(impressos.size(), 2);
    const QString com_parcelas = impressos.last();
    // Headings and both rows are searched for as one text, which fixes their order and columns. If
    // it is not found, the position is −1 and the comparison with the change line fails.
    const qsizetype parcelas = com_parcelas.indexOf(QStringLiteral("Documento Vencimento Valor 1-1/2 12/03/2027 28,75 "
                                                                   "1-2/2 11/04/2027 28,75"));
    EXPECT_GT(parcelas, com_parcelas.indexOf(QStringLiteral("TROCO SOLICITADO"))) << com_parcelas.toStdString();
    EXPECT_GT(com_parcelas.indexOf(QStringLiteral("Assinatura do Cliente")), parcelas);
    EXPECT_FALSE(com_parcelas.contains(QStringLiteral("Entregador:")));
}

// CXMODOIMPDELIVERY 1 sends the ticket to the POS printer of the role DELIVERY, anything else to the
// graphic template; with and without courier and fee, the company header suppressed, and copies.
TEST_F(TicketDelivery, RotaCourierTaxaCabecalhoEVias)
{
    // One way of printing and the texts it must and must not contain. The pick-up text belongs
    // only to an order with neither courier nor fee; either of them is enough to suppress it.
    // Suppressing the header takes the company's lines off both tickets, but the footer only off
    // the POS one.
    const struct Caso {
        const char* nome;
        int colunas;  // 0: the graphic route
        bool com_entregador, taxa, suprimir;
        int vias;
        QStringList presentes, ausentes;
    } casos[] = {
        {"grafico com entregador e taxa", 0, true, true, false, 2,
         {QStringLiteral("2|DELIVERY_LASER|"), QStringLiteral("Entregador: Usuário MOTO"), QStringLiteral("PIZZARIA FANTASIA 45"),
          QStringLiteral("Taxa de Entrega (+): 7,50"), QStringLiteral("TOTAL DO PEDIDO: 57,50")},
         {QStringLiteral("RETIRADA NO BALCÃO")}},
        {"grafico retirada no balcao", 0, false, false, false, 1,
         {QStringLiteral("1|DELIVERY_LASER|"), QStringLiteral("OBS.: TOCAR O INTERFONE RETIRADA NO BALCÃO"),
          QStringLiteral("Taxa de Entrega (+): 0,00"), QStringLiteral("TOTAL DO PEDIDO: 50,00")},
         {QStringLiteral("Entregador:")}},
        {"grafico sem entregador com taxa", 0, false, true, false, 1, {QStringLiteral("Taxa de Entrega (+): 7,50")},
         {QStringLiteral("RETIRADA NO BALCÃO"), QStringLiteral("Entregador:")}},
        {"grafico com entregador sem taxa", 0, true, false, false, 1, {QStringLiteral("Entregador: Usuário MOTO")},
         {QStringLiteral("RETIRADA NO BALCÃO")}},
        {"grafico sem cabecalho", 0, false, true, true, 1,
         {QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA ***"), QStringLiteral("1 (DELIVERY)"),
          QStringLiteral("Desenvolvido por Talvora")},
         {QStringLiteral("PIZZARIA"), QStringLiteral("RUA DO PORTO"), QStringLiteral("Fone.:")}},
        {"grafico sem vias", 0, true, true, false, 0, {}, {}},
        {"pos com entregador e taxa", 48, true, true, false, 2,
         {QStringLiteral("Entregador: Usuário MOTO"), QStringLiteral("Obs: SEM CEBOLA"), QStringLiteral("NRO.: 120"),
          QStringLiteral("OBRIGADO PELA PREFERENCIA"), QStringLiteral("Desenvolvido por Talvora")},
         {QStringLiteral("RETIRADA NO BALCÃO")}},
        {"pos retirada no balcao", 42, false, false, false, 1, {QStringLiteral("RETIRADA NO BALCÃO")},
         {QStringLiteral("Entregador:")}},
        {"pos sem cabecalho", 48, false, true, true, 1, {QStringLiteral("TOTAL PEDIDO")},
         {QStringLiteral("Talvora"), QStringLiteral("Versao ")}},
        {"pos sem vias", 48, true, true, false, 0, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        impressos.clear();
        // Only the fee is changed here, not the stored total. The ticket is still expected to show
        // 57,50 with the fee and 50,00 without it.
        banco->executar(QStringLiteral("update venda set b_taxa_entrega = %1, ven_008 = %2 where ven_001 = 1; "
                                       "update empresas set b_suprimir_cabecalhorodape = %3 where emp_001 = 1")
                            .arg(c.taxa ? QStringLiteral("true") : QStringLiteral("false"),
                                 c.taxa ? QStringLiteral("7.50") : QStringLiteral("0"),
                                 c.suprimir ? QStringLiteral("true") : QStringLiteral("false")));
        std::unique_ptr<testsupport::ImpressoraTCP> impressora;
        // Written in every round, so a graphic case after a POS case does not keep the old route.
        // The screen takes the route when it opens, which is why this comes before it.
        GravarConfigInteiro(QStringLiteral("CXMODOIMPDELIVERY"), c.colunas > 0 ? 1 : 0, cfgArq());
        if (c.colunas > 0) {
            // A local network printer that collects what is sent to it. It is declared outside the
            // block so that it outlives the screen that prints on it.
            impressora = std::make_unique<testsupport::ImpressoraTCP>();
            impressoraPOS(impressora->porta(), c.colunas);
        }
        auto f = tela(1, false);
        ASSERT_EQ(f->impressora_modo_pos_delivery, c.colunas > 0);
        pagar(*f, 3, "60.00", true);
        f->CalculaValorPago(true);
        RespondedorTeste r;
        f->ImprimirRelatorio(c.com_entregador, c.vias);
        EXPECT_TRUE(r.mensagens().isEmpty());
        QString t;
        if (impressora) {
            EXPECT_TRUE(impressos.isEmpty());
            // The printer is closed, if it is still active, before the jobs are collected.
            if (menu->VOZaPosPrinter1->Ativo())
                menu->VOZaPosPrinter1->Desativar();
            // Each copy is a job of its own with the whole ticket.
            const QList<QByteArray> trabalhos = impressora->trabalhos(c.vias);
            ASSERT_EQ(trabalhos.size(), c.vias);
            for (const QByteArray& trabalho : trabalhos) {
                t += QString::fromLatin1(trabalho);
                // Exactly one total in each job. Two copies in a single job would show two, and a
                // copy cut short would show none.
                EXPECT_EQ(QString::fromLatin1(trabalho).count(QStringLiteral("TOTAL PEDIDO")), 1);
            }
        } else {
            // The graphic route gets the number of copies as an argument of one call, so two
            // copies are a single entry beginning with "2|". Zero copies make no call at all.
            ASSERT_EQ(impressos.size(), c.vias > 0 ? 1 : 0);
            if (c.vias > 0)
                t = impressos.first();
        }
        for (const QString& p : c.presentes)
            EXPECT_TRUE(t.contains(p)) << p.toStdString() << "\n" << t.toStdString();
        for (const QString& a : c.ausentes)
            EXPECT_FALSE(t.contains(a)) << a.toStdString() << "\n" << t.toStdString();
    }
}

TEST_F(Delivery, EditorMostraOClienteInteiroESeisItensEm1366)
{
    // A long name, a whole address and three phones: the panel's four lines, each at full length.
    banco->executar(QStringLiteral(
        "update clientes set cli_002 = 'MARIA APARECIDA DOS SANTOS OLIVEIRA DE SOUZA', "
        "cep_004 = 'RUA DOUTOR JOSE BONIFACIO DE ANDRADA E SILVA', cli_008 = '1234', cli_009 = 'APTO 12', "
        "cep_003 = 'JARDIM DAS FLORES', cidade_desc = 'SAO JOSE DOS CAMPOS', cep_002 = '12345-678', "
        "cli_007 = 'EM FRENTE A PADARIA', cli_013 = '(12) 99999-8888', cli_014 = '(12) 98888-7777' "
        "where emp_001 = 1 and cli_001 = 1"));
    // Seven items, one more than the six rows that must be visible, so the grid is full and its
    // height is really put to the test.
    pedido(10);
    for (int n = 1; n <= 7; ++n)
        item(10, n, 124, "1", "6.00");
    TfrmControleDeliveryDetalheVenda f(nullptr, 10, 1, QStringLiteral("D"), true);
    EXPECT_EQ(testsupport::NaoCabe(&f, testsupport::Tela1366).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(testsupport::MolduraNaoCabe(&f, testsupport::Tela1366).join(QLatin1Char('\n')).toStdString(), "");
    // The panel is built of four lines. The number is checked before the contents, since a wrapped
    // or missing line would shift everything after it.
    ASSERT_EQ(f.lbCliente->text().split(QLatin1Char('\n')).size(), 4);
    EXPECT_TRUE(f.lbCliente->text().startsWith(QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA DE SOUZA\n")));
    EXPECT_TRUE(f.lbCliente->text().endsWith(QStringLiteral("(11) 3333-4444 (12) 99999-8888 ")));
    // The fit check looks at controls against the screen; this one looks at texts against their
    // own controls, where a long name could be cut off although the control itself fits.
    EXPECT_EQ(testsupport::TextosCortados({f.lbCliente, f.lbCompras, f.lbPontos, f.edCliente, f.lbTotalVenda, f.lbTotalItens})
                  .join(QLatin1Char('\n'))
                  .toStdString(),
              "");
    EXPECT_GE(testsupport::LinhasVisiveis(f.grdItens), 6);
}
