// Kitchen-order dispatch: the order text, grouping by sale and printer, replication, ingredients by
// sale type, copies, failures and the reset of their items, report mode, the mobile bills, and
// several terminals dispatching on one database. Printers are loopback TCP printers that record the
// bytes they receive, and files.
#include <CaminhosTeste.h>
#include <Dourado.h>
#include "FixtureApp.h"
#include "ConfigArquivo.h"
#include "PedidoProducao.h"
#include "TiposTrava.h"
#include "Utilitarios.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Relatorio.h>
#include <RelatorioPdf.h>
#include <Sql.h>
#include <VOZaDevice.h>
#include <VOZaPosPrinter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <TextosHostis.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

using plat::Decimal;

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// A network printer on 127.0.0.1: every connection is one job, and the bytes are recorded. Connections
// wait in the listening queue while the terminal prints; they are read once the printer has closed
// them (after the set-up for the next order, or Desativar).
class ImpressoraTcp {
public:
    ImpressoraTcp()
    {
        m_servidor.setMaxPendingConnections(1000);
        EXPECT_TRUE(m_servidor.listen(QHostAddress::LocalHost, 0));
    }
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(m_servidor.serverPort()); }

    // The jobs, in the order the printer connected, as text (the program's ANSI code page).
    QStringList trabalhos()
    {
        for (;;) {
            QTcpSocket* s = m_servidor.nextPendingConnection();
            if (!s) {
                if (!m_servidor.waitForNewConnection(0))
                    break;
                continue;
            }
            QByteArray dados;
            while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(10000))
                dados += s->readAll();
            dados += s->readAll();
            m_brutos << dados;
            m_trabalhos << TVOZaPosPrinter::AnsiParaTexto(dados);
            delete s;
        }
        return m_trabalhos;
    }
    QList<QByteArray> brutos()
    {
        trabalhos();
        return m_brutos;
    }
    QString tudo() { return trabalhos().join(QString()); }

private:
    QTcpServer m_servidor;
    QStringList m_trabalhos;
    QList<QByteArray> m_brutos;
};

int Ocorrencias(const QString& texto, const QString& trecho)
{
    return int(texto.count(trecho));
}

struct Venda {
    int id = 0;
    const char* tipo = "M";
    int numero = 0;
    int mesa = 0;      // mesa.mes_001
    int comanda = 0;
    const char* titulo = "";
    int cliente = -1;  // none
    bool taxaEntrega = true;
    const char* agendamento = nullptr;  // "yyyy-MM-dd HH:mm"
    int situacao = 8;
    int empresa = 1;
    const char* despachada = "N";  // ven_023
};

struct Item {
    int venda = 0;
    int item = 0;
    int material = 0;
    const char* quantidade = "1";
    int codigo = 2;
    const char* observacao = "";
    int fracionado = 0;
    const char* tamanho = nullptr;
    bool enviado = true;    // ite_011 'S'
    bool impresso = false;  // ite_008 'S'
    int garcom = 1;         // 0: none
    const char* terminal = nullptr;  // ite_comp; this computer when empty
    int situacao = 4;
    const char* quantidadeImpressao = nullptr;  // the quantity when empty
    int empresa = 1;
};

class DespachoProducao : public TesteApp {
protected:
    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Login; }

    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRA"));
        inserirUsuario(1, QStringLiteral("ZECA"), QStringLiteral("Z1"));
        catalogo();
        menu = iniciarMenu();
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        cfg = menu->arquivoCFG();
        balcao = std::make_unique<ImpressoraTcp>();
        cozinha = std::make_unique<ImpressoraTcp>();
        bar = std::make_unique<ImpressoraTcp>();
        salao = std::make_unique<ImpressoraTcp>();
        configurarImpressora(QStringLiteral("BALCAO"), balcao->porta());
        configurarImpressora(QStringLiteral("COZINHA"), cozinha->porta());
        configurarImpressora(QStringLiteral("BAR"), bar->porta());
        configurarImpressora(QStringLiteral("SALAO"), salao->porta());
        GravarConfigTexto(QStringLiteral("CAMIMPBALCAO"), QStringLiteral("Balcao_Termica"), cfg);
        GravarConfigTexto(QStringLiteral("CAMIMPCOZINHA"), QStringLiteral("Cozinha_Termica"), cfg);
        GravarConfigTexto(QStringLiteral("CAMIMPBAR1"), QStringLiteral("Bar_Termica"), cfg);
        for (const char* modo : {"CXMODOIMPBALCAO", "CXMODOIMPCOZINHA", "CXMODOIMPBAR"})
            GravarConfigInteiro(QString::fromLatin1(modo), 1, cfg);
    }

    void TearDown() override
    {
        menu.reset();
        TesteApp::TearDown();
    }

    void catalogo()
    {
        banco->executar(QStringLiteral(
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (1, 2, 'QUILO', 'KG');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_021) values "
            "  (1, 10, 'X-BURGUER', '101', 2), (1, 11, 'BATATA FRITA', '102', 2), (1, 20, 'CERVEJA LATA', '201', 3), "
            "  (1, 30, 'PIZZA CALABRESA', '301', 2), (1, 31, 'PIZZA MUSSARELA', '302', 2), (1, 40, 'SUCO DE LARANJA', '401', 1), "
            "  (1, 50, 'PETISCO DA CASA', '501', 4), (2, 10, 'OUTRO LANCHE', '901', 2);"
            "insert into composicao (id_empresa, id_composicao, descricao, id_unidade, id_setor) values "
            "  (1, 1, 'PAO DE HAMBURGUER', 1, 1), (1, 2, 'CARNE MOIDA', 2, 1), (1, 3, 'QUEIJO PRATO', 2, 1);"
            "insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao) values "
            "  (10, 1, 1, 1), (10, 1, 0.15, 2), (10, 1, 0.03, 3);"
            "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
            "  (1, 1, 'BACON', 3.00, 4), (1, 2, 'BORDA RECHEADA', 5.00, 4);"
            "insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_m, tamanho_g, tamanho_gg, tamanho_extra) "
            "  values (1, 'PEQUENA', 'MEDIA', 'GRANDE', 'GIGANTE', 'EXTRA');"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 5, 'MESA 05', 5, 8), (1, 6, 'MESA 06', 6, 8);"
            "insert into clientes (emp_001, cli_001, cli_002, cep_004, cep_003) values "
            "  (1, 7, 'Maria Souza', 'Rua das Flores, 10', 'Centro');"));
    }

public:
    void configurarImpressora(const QString& papel, const QString& porta, int colunas = 48)
    {
        const QString arquivo = TfrmMenu::ArquivoImpressora(papel);
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
        GravarConfigTexto(QStringLiteral("PORTA"), porta, arquivo);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), colunas, arquivo);
        GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
        GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);
    }

protected:

    void executar(const QString& sql, const QVariantList& valores = {})
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(sql);
        for (int i = 0; i < valores.size(); ++i)
            q.parametro(i, valores.at(i));
        q.executar();
    }

    static QVariant texto(const char* s) { return s ? QVariant(Q(s)) : QVariant(QMetaType::fromType<QString>()); }

    void inserirVenda(const Venda& v)
    {
        executar(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_029, ven_025, ven_026, ven_027, cli_001, "
                                "b_taxa_entrega, data_agendamento, hora_agendamento, sit_001, ven_023) values "
                                "(:emp, :ven, :tipo, :numero, :mesa, :comanda, :titulo, :cli, :taxa, "
                                "cast(cast(:agenda as timestamp) as date), cast(cast(:agenda as timestamp) as time), :sit, :desp)"),
                 {v.empresa, v.id, Q(v.tipo), v.numero, v.mesa ? QVariant(v.mesa) : QVariant(QMetaType::fromType<int>()),
                  v.comanda ? QVariant(v.comanda) : QVariant(QMetaType::fromType<int>()), Q(v.titulo),
                  v.cliente >= 0 ? QVariant(v.cliente) : QVariant(QMetaType::fromType<int>()), v.taxaEntrega,
                  texto(v.agendamento), v.situacao, Q(v.despachada)});
    }

    void inserirItem(const Item& i)
    {
        executar(QStringLiteral(
                     "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_013, ite_006, item_fracionado, "
                     "tamanho, b_venda_tamanho, ite_011, ite_008, ite_012, gar_001, ite_comp, sit_001, quantidade_impressao) values "
                     "(:emp, :ven, :ite, :mat, cast(:qtd as numeric), :cod, :obs, :frac, :tam, :portam, :enviado, :impresso, 'N', "
                     ":gar, :comp, :sit, cast(:qtdimp as numeric))"),
                 {i.empresa, i.venda, i.item, i.material, Q(i.quantidade), i.codigo, Q(i.observacao),
                  i.fracionado ? QVariant(i.fracionado) : QVariant(QMetaType::fromType<int>()), texto(i.tamanho),
                  i.tamanho != nullptr, i.enviado ? QStringLiteral("S") : QStringLiteral("N"),
                  i.impresso ? QStringLiteral("S") : QStringLiteral("N"),
                  i.garcom ? QVariant(i.garcom) : QVariant(QMetaType::fromType<int>()),
                  i.terminal ? Q(i.terminal) : NomeComputador(), i.situacao,
                  Q(i.quantidadeImpressao ? i.quantidadeImpressao : i.quantidade)});
    }

    void opcional(int venda, int item, int opcional)
    {
        executar(QStringLiteral("insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, :v, :i, :o)"),
                 {venda, item, opcional});
    }

    // ite_008/ite_011/quantidade_impressao of an item.
    QString estado(int venda, int item, int empresa = 1)
    {
        return banco->valor(QStringLiteral("select ite_008 || '/' || ite_011 || '/' || coalesce(quantidade_impressao::text, '-') "
                                           "from vendaitem where emp_001 = %1 and ven_001 = %2 and ite_001 = %3")
                                .arg(empresa)
                                .arg(venda)
                                .arg(item));
    }

    // The claim recorded on an item: the claiming terminal, whether it has a moment and a token.
    QString reserva(int venda, int item)
    {
        return banco->valor(QStringLiteral("select coalesce(reserva_terminal, '-') "
                                           "  || case when reserva_data_hora is null then '/sem hora' else '/com hora' end "
                                           "  || case when reserva_producao is null then '/sem chave' else '/com chave' end "
                                           "from vendaitem where emp_001 = 1 and ven_001 = %1 and ite_001 = %2")
                                .arg(venda)
                                .arg(item));
    }

    std::int32_t chaveDaReserva(int venda, int item)
    {
        return banco->valor(QStringLiteral("select reserva_producao from vendaitem where emp_001 = 1 and ven_001 = %1 "
                                           "and ite_001 = %2")
                                .arg(venda)
                                .arg(item))
            .toInt();
    }

    // The server ends a closed session on its own time: once the claim's lock can be taken, it has.
    void esperarFimDaSessao(std::int32_t chave)
    {
        auto c = banco->novaConexao(QStringLiteral("espera"));
        plat::Transacao tr(c.get());
        TravarNaTransacao(*c, TipoTrava::ReservaCozinha, chave);
    }

    // The server refuses the marking of printed items as a deadlock victim, for the first `vezes` items
    // tried from now on (every try counts, also those rolled back); 0 ends the failures.
    void falharMarcacao(int vezes)
    {
        if (!m_marcacaoFalha) {
            m_marcacaoFalha = true;
            banco->executarComoDono(QStringLiteral(
                "create sequence marcacoes_tentadas;"
                "create table marcacoes_falhas (ate bigint not null);"
                "insert into marcacoes_falhas values (0);"
                "create function falhar_marcacao() returns trigger language plpgsql as $$ begin "
                "  if nextval('marcacoes_tentadas') <= (select ate from marcacoes_falhas) then "
                "    raise exception 'deadlock detected' using errcode = '40P01'; "
                "  end if; "
                "  return new; end $$;"
                "create trigger tg_falhar_marcacao before update on vendaitem for each row "
                "  when (old.ite_008 = 'S' and old.ite_011 = 'S' and new.ite_008 = 'S' and new.ite_011 = 'N') "
                "  execute function falhar_marcacao();"));
        }
        banco->executarComoDono(
            QStringLiteral("update marcacoes_falhas set ate = (select last_value + %1 from marcacoes_tentadas) "
                           "  - (select case when is_called then 0 else 1 end from marcacoes_tentadas)")
                .arg(vezes));
    }

    // A dispatch run of the main window; the printer it left active is closed, so every job is complete.
    void imprimir(int opcao = 1)
    {
        menu->ImprimePedidoProducao(opcao);
        menu->VOZaPosPrinter1->Desativar();
    }

    // The standard table sale: two kitchen items and a beer for the bar.
    void vendaMesa(int id = 1, int numero = 15)
    {
        inserirVenda({.id = id, .tipo = "M", .numero = numero, .mesa = 5, .titulo = "joão"});
        inserirItem({.venda = id, .item = 1, .material = 10, .quantidade = "2", .codigo = 2, .observacao = "SEM CEBOLA"});
        inserirItem({.venda = id, .item = 2, .material = 11, .codigo = 2});
        inserirItem({.venda = id, .item = 3, .material = 20, .quantidade = "3", .codigo = 3});
    }

    std::unique_ptr<TfrmMenu> menu;
    QString cfg;
    std::unique_ptr<ImpressoraTcp> balcao, cozinha, bar, salao;
    bool m_marcacaoFalha = false;
};

// ---- The order text ----

TEST(PedidoProducaoTexto, QuantidadeDoItem)
{
    const struct {
        int fracionado;
        std::optional<const char*> impressao;
        const char* vendida;
        const char* esperado;
    } casos[] = {
        {0, "2", "2", "2,000"},
        {0, "1.5", "3", "1,500"},   // the quantity still to print, not the one sold
        {0, "0", "3", "3,000"},     // nothing left to print: the quantity sold
        {0, std::nullopt, "4", "4,000"},
        {1, "0.5", "0.5", "1/2"},
        {1, "0.333", "0.333", "1/3"},
        {1, "0.3333", "0.3333", "1/3"},
        {1, "0.25", "0.25", "1/4"},
        {1, "0.2", "0.2", "0,200"},  // a fifth has no fraction text
        {0, "0.5", "0.5", "0,500"},  // a whole item never shows a fraction
        {0, "1234.5", "1234.5", "1234,500"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        std::optional<Decimal> impressao;
        if (c.impressao)
            impressao = Decimal::deTexto(Q(*c.impressao));
        EXPECT_EQ(QuantidadePedidoProducao(c.fracionado, impressao, Decimal::deTexto(Q(c.vendida))), Q(c.esperado));
    }
}

TEST(PedidoProducaoTexto, PapeisPorCodigo)
{
    const struct {
        int codigo;
        const char* papel;
        const char* impressora;
        const char* modo;
    } casos[] = {
        {1, "BALCAO", "CAMIMPBALCAO", "CXMODOIMPBALCAO"}, {2, "COZINHA", "CAMIMPCOZINHA", "CXMODOIMPCOZINHA"},
        {3, "BAR", "CAMIMPBAR1", "CXMODOIMPBAR"},         {4, "SALAO", "CAMIMPCOZINHA2", ""},
        {5, "AMBIENTE", "CAMIMPBAR2", ""},
    };
    for (const auto& c : casos) {
        const TPapelProducao* p = PapelProducao(c.codigo);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->papel, Q(c.papel));
        EXPECT_EQ(p->chaveImpressora, Q(c.impressora));
        EXPECT_EQ(p->chaveModo, Q(c.modo));
    }
    EXPECT_EQ(PapelProducao(0), nullptr);
    EXPECT_EQ(PapelProducao(6), nullptr);
}

// The orders as the dispatch reads them from the database, against the files of tests/app/dados.
TEST_F(DespachoProducao, TextoDoPedidoComoNosArquivos)
{
    // Table: a note, ingredients, an item sold by size, a split pizza with its add-on on each part.
    vendaMesa();
    inserirItem({.venda = 1, .item = 4, .material = 11, .tamanho = "G"});
    inserirItem({.venda = 1, .item = 5, .material = 30, .quantidade = "0.5", .fracionado = 1});
    inserirItem({.venda = 1, .item = 6, .material = 31, .quantidade = "0.5", .observacao = "BEM ASSADA", .fracionado = 1});
    inserirItem({.venda = 1, .item = 7, .material = 10, .quantidade = "1"});
    opcional(1, 5, 2);
    opcional(1, 6, 2);
    opcional(1, 7, 1);
    // Delivery picked up at the counter, scheduled, with a customer and a name longer than the width.
    inserirVenda({.id = 2, .tipo = "D", .numero = 16, .cliente = 7, .taxaEntrega = false, .agendamento = "2026-12-24 19:30"});
    inserirItem({.venda = 2, .item = 1, .material = 11, .tamanho = "GG"});
    inserirItem({.venda = 2, .item = 2, .material = 10, .observacao = "AO PONTO"});
    // Tab without a waiter, and a counter sale.
    inserirVenda({.id = 3, .tipo = "C", .numero = 17, .comanda = 12, .titulo = "Turma do vôlei"});
    inserirItem({.venda = 3, .item = 1, .material = 20, .quantidade = "6", .codigo = 3, .garcom = 0});
    inserirVenda({.id = 4, .tipo = "B", .numero = 18});
    inserirItem({.venda = 4, .item = 1, .material = 40, .quantidade = "3", .codigo = 1, .quantidadeImpressao = "0"});

    const struct {
        int venda;
        QList<int> itens;
        int colunas;
        bool expandido;
        bool endereco;
        bool ingredientes;
        const char* arquivo;
    } casos[] = {
        {1, {1, 2, 4, 5, 6, 7}, 48, false, false, true, "pedido_mesa.txt"},
        {2, {1, 2}, 48, true, true, false, "pedido_delivery_expandido.txt"},
        {3, {1}, 42, false, false, false, "pedido_comanda.txt"},
        {4, {1}, 42, false, false, false, "pedido_balcao.txt"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const TPedidoProducao p = LerPedidoProducao(banco->conexao(), 1, c.venda, c.itens, c.ingredientes);
        const TFormatoPedidoProducao f{c.colunas, c.expandido, c.endereco, QStringLiteral("17/12/2026 12:30")};
        EXPECT_DOURADO(TextoPedidoProducao(p, f), Q(c.arquivo));
    }
}

TEST_F(DespachoProducao, LeituraDoPedido)
{
    vendaMesa();
    inserirItem({.venda = 1, .item = 4, .material = 11, .tamanho = "E"});
    inserirItem({.venda = 1, .item = 5, .material = 30, .quantidade = "0.5", .fracionado = 3});
    inserirItem({.venda = 1, .item = 6, .material = 31, .quantidade = "0.5", .fracionado = 3});
    inserirItem({.venda = 1, .item = 7, .material = 10, .situacao = 2});  // cancelled
    opcional(1, 5, 2);
    opcional(1, 6, 2);
    opcional(1, 6, 1);  // only on the second part: still shown once, on the last part
    executar(QStringLiteral("update desc_tamanho_material set tamanho_extra = '' where id_empresa = 1"));

    const TPedidoProducao p = LerPedidoProducao(banco->conexao(), 1, 1, {1, 2, 4, 5, 6, 7}, false);
    EXPECT_EQ(p.mesaDelivery, QStringLiteral("MESA 05"));
    EXPECT_EQ(p.nroVenda, QStringLiteral("15"));
    EXPECT_EQ(p.nomeMesa, Q("joão"));
    ASSERT_EQ(p.itens.size(), 5);  // the cancelled item is not part of the order
    EXPECT_EQ(p.itens.at(0).garcom, Q("GARÇOM: Usuário ZECA"));
    EXPECT_EQ(p.itens.at(0).observacoes, QStringList{QStringLiteral("OBS.: SEM CEBOLA")});
    EXPECT_TRUE(p.itens.at(0).ingredientes.isEmpty());  // not asked for
    EXPECT_EQ(p.itens.at(2).produto, QStringLiteral("BATATA FRITA (E)"));  // the company's label is empty
    EXPECT_EQ(p.itens.at(3).quantidade, QStringLiteral("1/2"));
    EXPECT_TRUE(p.itens.at(3).observacoes.isEmpty());
    EXPECT_EQ(p.itens.at(4).observacoes, (QStringList{QStringLiteral("OPC.: BORDA RECHEADA"), QStringLiteral("OPC.: BACON")}));
    EXPECT_FALSE(p.cliente.has_value());

    // Another company's sale with the same numbers is not read.
    EXPECT_TRUE(LerPedidoProducao(banco->conexao(), 2, 1, {1, 2}, false).itens.isEmpty());
}

// ---- Printing ----

// What the kitchen printer received for the table order, tags translated by the text dialect.
TEST_F(DespachoProducao, BytesNaImpressoraPOS)
{
    vendaMesa();
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRINGREDIENTESCOZINHAMESA"), true, cfg);
    imprimir();
    const QList<QByteArray> brutos = cozinha->brutos();
    ASSERT_EQ(brutos.size(), 1);
    // The code page of the printer file: 1252, so "Ã" is one byte.
    EXPECT_TRUE(brutos.at(0).contains(QByteArrayLiteral("EMISS\xC3O:")));
    QString texto = TVOZaPosPrinter::AnsiParaTexto(brutos.at(0));
    texto.replace(QRegularExpression(QStringLiteral("EMISSÃO:\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d")),
                  QStringLiteral("EMISSÃO:dd/mm/aaaa hh:mm"));
    EXPECT_DOURADO(texto, QStringLiteral("pedido_mesa_impresso.txt"));
}

// Hostile texts in every field of the order that comes from a user or a register (the table's name
// and label, the waiter, the product, the note, the add-on, the delivery customer's name and address)
// reach a real Epson printer as the texts they are: each order cuts once, as the order itself asks,
// opens no drawer and prints no picture or code; it prints once and is marked printed.
TEST_F(DespachoProducao, TextosHostisImprimemComoTexto)
{
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("COZINHA"));
    GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppEscPosEpson), arquivo);
    GravarConfigLogico(QStringLiteral("CKIMPRIMIRDADOSENDCLIENTECOZINHADELIVERY"), true, cfg);
    const QList<QString>& hostis = testsupport::TextosHostis();
    for (int k = 0; k < hostis.size(); ++k) {
        const QString& h = hostis.at(k);
        const int mesa = 100 + k, garcom = 100 + k, material = 100 + k, opc = 100 + k, cliente = 100 + k;
        const int mesaVenda = 1000 + 2 * k, delivery = 1001 + 2 * k;
        executar(QStringLiteral("insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, :m, left(:t, 40), :n, 8)"),
                 {mesa, h, mesa});
        executar(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001) values (:u, left(:t, 30), :l, 'x', 4)"),
                 {garcom, h, QStringLiteral("hostil%1").arg(k)});
        executar(QStringLiteral("insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_021) values (1, :m, :t, :c, 2)"),
                 {material, h, QString::number(material)});
        executar(QStringLiteral("insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values (1, :o, :t, 1, 4)"),
                 {opc, h});
        executar(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002, cep_004, cep_003) values (1, :c, :t, :e, :b)"),
                 {cliente, h, h, h});
        inserirVenda({.id = mesaVenda, .tipo = "M", .numero = mesaVenda, .mesa = mesa});
        executar(QStringLiteral("update venda set ven_027 = :t where ven_001 = :v"), {h, mesaVenda});
        inserirVenda({.id = delivery, .tipo = "D", .numero = delivery, .cliente = cliente});
        for (const int venda : {mesaVenda, delivery}) {
            inserirItem({.venda = venda, .item = 1, .material = material, .codigo = 2, .garcom = garcom});
            executar(QStringLiteral("update vendaitem set ite_006 = :t where ven_001 = :v"), {h, venda});
            opcional(venda, 1, opc);
        }
    }
    imprimir();
    const QList<QByteArray> brutos = cozinha->brutos();
    ASSERT_EQ(brutos.size(), 2 * hostis.size());
    for (const QByteArray& b : brutos)
        EXPECT_TRUE(testsupport::SoOCorteDoDocumento(b));
    // Each text printed as written: in the note, the product and the add-on of both orders.
    const QByteArray tudo = brutos.join();
    for (const QString& h : hostis)
        EXPECT_GE(tudo.count(h.toLatin1()), 6) << h.toStdString();
    for (int k = 0; k < hostis.size(); ++k) {
        EXPECT_EQ(estado(1000 + 2 * k, 1), QStringLiteral("S/N/0.000")) << k;
        EXPECT_EQ(estado(1001 + 2 * k, 1), QStringLiteral("S/N/0.000")) << k;
    }
    // Nothing goes back to the queue: the next run prints nothing.
    imprimir();
    EXPECT_EQ(cozinha->brutos().size(), brutos.size());
}

// One order per sale and printer code; with replication each printer of a sale gets all its items.
TEST_F(DespachoProducao, AgrupaPorVendaEImpressoraEReplica)
{
    for (bool replicar : {false, true}) {
        SCOPED_TRACE(replicar ? "replicar" : "sem replicar");
        TearDown();
        SetUp();
        GravarConfigLogico(QStringLiteral("CKREPLICAIMPRESSAOCOZINHA"), replicar, cfg);
        vendaMesa(1, 15);
        inserirVenda({.id = 2, .tipo = "C", .numero = 16, .comanda = 3});
        inserirItem({.venda = 2, .item = 1, .material = 10});
        testsupport::RespondedorTeste r;
        imprimir();

        const QStringList naCozinha = cozinha->trabalhos();
        const QStringList noBar = bar->trabalhos();
        ASSERT_EQ(naCozinha.size(), 2);
        ASSERT_EQ(noBar.size(), 1);
        EXPECT_TRUE(naCozinha.at(0).contains(QStringLiteral("MESA 05 NOME : JOÃO")));
        EXPECT_TRUE(naCozinha.at(0).contains(QStringLiteral("PEDIDO: 15 GARÇOM: Usuário ZECA")));
        EXPECT_TRUE(naCozinha.at(1).contains(QStringLiteral("COMANDA 3 NOME : ")));
        EXPECT_TRUE(noBar.at(0).contains(QStringLiteral("MESA 05 NOME : JOÃO")));
        // Table sale: kitchen items 1 and 2, the beer (item 3) for the bar.
        EXPECT_EQ(Ocorrencias(naCozinha.at(0), QStringLiteral("101-X-BURGUER")), 1);
        EXPECT_EQ(Ocorrencias(naCozinha.at(0), QStringLiteral("102-BATATA FRITA")), 1);
        EXPECT_EQ(Ocorrencias(naCozinha.at(0), QStringLiteral("201-CERVEJA LATA")), replicar ? 1 : 0);
        EXPECT_EQ(Ocorrencias(noBar.at(0), QStringLiteral("201-CERVEJA LATA")), 1);
        EXPECT_EQ(Ocorrencias(noBar.at(0), QStringLiteral("101-X-BURGUER")), replicar ? 1 : 0);
        EXPECT_EQ(Ocorrencias(noBar.at(0), QStringLiteral("102-BATATA FRITA")), replicar ? 1 : 0);
        // The tab's order is its own.
        EXPECT_EQ(Ocorrencias(naCozinha.at(1), QStringLiteral("101-X-BURGUER")), 1);
        EXPECT_EQ(Ocorrencias(naCozinha.at(1), QStringLiteral("BATATA")), 0);
        EXPECT_TRUE(balcao->trabalhos().isEmpty());

        for (int item : {1, 2, 3})
            EXPECT_EQ(estado(1, item), QStringLiteral("S/N/0.000")) << item;
        EXPECT_EQ(estado(2, 1), QStringLiteral("S/N/0.000"));
        // Nothing is left: the next run prints nothing.
        imprimir();
        EXPECT_EQ(cozinha->trabalhos().size() + bar->trabalhos().size(), 3);
    }
}

TEST_F(DespachoProducao, SoImprimeItensVivosEnviadosDeVendasDespachaveis)
{
    vendaMesa();
    inserirItem({.venda = 1, .item = 4, .material = 30, .enviado = false});  // not sent (unticked)
    inserirItem({.venda = 1, .item = 5, .material = 31, .situacao = 2});     // cancelled after sending
    inserirItem({.venda = 1, .item = 6, .material = 40, .codigo = 0});       // never printed
    // A sale whose only pending kitchen item was cancelled, one not dispatched, another company's.
    inserirVenda({.id = 2, .tipo = "M", .numero = 16, .mesa = 6});
    inserirItem({.venda = 2, .item = 1, .material = 10, .situacao = 2});
    inserirVenda({.id = 3, .tipo = "M", .numero = 17, .mesa = 6, .despachada = "S"});
    inserirItem({.venda = 3, .item = 1, .material = 10});
    inserirVenda({.id = 4, .tipo = "P", .numero = 18});
    inserirItem({.venda = 4, .item = 1, .material = 10});
    inserirVenda({.id = 1, .tipo = "M", .numero = 15, .empresa = 2});
    inserirItem({.venda = 1, .item = 1, .material = 10, .empresa = 2});
    testsupport::RespondedorTeste r;
    imprimir();

    const QStringList naCozinha = cozinha->trabalhos();
    ASSERT_EQ(naCozinha.size(), 1);  // no empty order for sale 2
    EXPECT_TRUE(naCozinha.at(0).contains(QStringLiteral("101-X-BURGUER")));
    EXPECT_FALSE(naCozinha.at(0).contains(QStringLiteral("PIZZA")));
    EXPECT_EQ(bar->trabalhos().size(), 1);
    EXPECT_EQ(estado(1, 4), QStringLiteral("N/N/1.000"));
    EXPECT_EQ(estado(1, 5), QStringLiteral("N/S/1.000"));
    EXPECT_EQ(estado(2, 1), QStringLiteral("N/S/1.000"));
    EXPECT_EQ(estado(3, 1), QStringLiteral("N/S/1.000"));
    EXPECT_EQ(estado(1, 1, 2), QStringLiteral("N/S/1.000"));
}

TEST_F(DespachoProducao, IngredientesSoNosTiposDeVendaDaConfiguracao)
{
    const struct {
        const char* chave;
        const char* tipoComIngredientes;
    } casos[] = {
        {"CKIMPRIMIRINGREDIENTESCOZINHAMESA", "M"},
        {"CKIMPRIMIRINGREDIENTESCOZINHADELIVERY", "D"},
        {"CKIMPRIMIRINGREDIENTESCOZINHACOMANDA", "C"},
    };
    const char* tipos[] = {"M", "B", "D", "C"};  // a counter sale never lists them
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        TearDown();
        SetUp();
        GravarConfigLogico(Q(c.chave), true, cfg);
        for (int i = 0; i < 4; ++i) {
            inserirVenda({.id = i + 1, .tipo = tipos[i], .numero = 100 + i, .mesa = 5, .comanda = 9});
            inserirItem({.venda = i + 1, .item = 1, .material = 10});
        }
        imprimir();
        const QStringList naCozinha = cozinha->trabalhos();
        ASSERT_EQ(naCozinha.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const bool espera = QLatin1String(tipos[i]) == QLatin1String(c.tipoComIngredientes);
            EXPECT_EQ(naCozinha.at(i).contains(QStringLiteral("     INGREDIENTES")), espera) << tipos[i];
            EXPECT_EQ(naCozinha.at(i).contains(QStringLiteral("     0,150  KG CARNE MOIDA")), espera) << tipos[i];
        }
    }
}

TEST_F(DespachoProducao, ViasDaProducao)
{
    const struct {
        std::optional<int> vias;
        int impressas;
    } casos[] = {{std::nullopt, 1}, {0, 1}, {-2, 1}, {1, 1}, {3, 3}};
    int venda = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.vias ? *c.vias : -99);
        if (c.vias)
            GravarConfigInteiro(QStringLiteral("EDQTDEVIASPRODUCAO"), *c.vias, cfg);
        ++venda;
        inserirVenda({.id = venda, .tipo = "M", .numero = venda, .mesa = 5});
        inserirItem({.venda = venda, .item = 1, .material = 10});
        imprimir();
        const QStringList t = cozinha->trabalhos();
        ASSERT_EQ(t.size(), venda);  // the copies go out in one job
        EXPECT_EQ(Ocorrencias(t.last(), QStringLiteral("101-X-BURGUER")), c.impressas);
        EXPECT_EQ(estado(venda, 1), QStringLiteral("S/N/0.000"));
    }
}

TEST_F(DespachoProducao, ExpandidoUsaVinteEQuatroColunas)
{
    GravarConfigLogico(QStringLiteral("CKIMPRESSAOPRODUCAOEXPANDIDO"), true, cfg);
    vendaMesa();
    imprimir();
    const QStringList t = cozinha->trabalhos();
    ASSERT_EQ(t.size(), 1);
    // The item line: the text in 17 columns, the quantity in 7; longer names continue below.
    EXPECT_TRUE(t.at(0).contains(QStringLiteral("101-X-BURGUER    2,000  \r\n")));
    // Broken between words.
    EXPECT_TRUE(t.at(0).contains(QStringLiteral("PEDIDO: 15 GARÇOM:      \r\n           Usuário ZECA \r\n")));
    // The rules are never inside an expanded block: full width.
    EXPECT_TRUE(t.at(0).contains(QString(48, QLatin1Char('=')) + QStringLiteral("\r\n")));
}

// A printer that fails while printing: the message, and the order's items back to not printed and not
// to print. The other orders of the run print.
TEST_F(DespachoProducao, FalhaAoImprimirAvisaEDevolveOsItens)
{
    configurarImpressora(QStringLiteral("COZINHA"), QStringLiteral("FILE:/dev/full"));
    vendaMesa();
    // Printed earlier: stays printed.
    inserirItem({.venda = 1, .item = 4, .material = 30, .enviado = false, .impresso = true, .quantidadeImpressao = "0"});
    testsupport::RespondedorTeste r;
    r.esperar(1);
    imprimir();
    ASSERT_EQ(r.mensagens().size(), 1);
    const plat::Mensagem& m = r.mensagens().at(0);
    EXPECT_EQ(m.legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(m.icone, plat::Icone::Aviso);
    EXPECT_TRUE(m.texto.startsWith(Q("Não foi possível imprimir os pedidos na impressora Cozinha_Termica\r\nDetalhes do erro: ")))
        << m.texto.toStdString();
    EXPECT_TRUE(m.texto.contains(QStringLiteral("/dev/full"))) << m.texto.toStdString();
    EXPECT_EQ(estado(1, 1), QStringLiteral("N/N/2.000"));
    EXPECT_EQ(estado(1, 2), QStringLiteral("N/N/1.000"));
    EXPECT_EQ(estado(1, 4), QStringLiteral("S/N/0.000"));
    EXPECT_EQ(estado(1, 3), QStringLiteral("S/N/0.000"));
    EXPECT_EQ(bar->trabalhos().size(), 1);

    // They left the queue: the next run prints nothing; sent again, they print.
    r.limpar();
    configurarImpressora(QStringLiteral("COZINHA"), cozinha->porta());
    imprimir();
    EXPECT_TRUE(cozinha->trabalhos().isEmpty());
    executar(QStringLiteral("update vendaitem set ite_011 = 'S' where ven_001 = 1 and ite_008 = 'N'"));
    imprimir();
    ASSERT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_FALSE(cozinha->trabalhos().at(0).contains(QStringLiteral("PIZZA")));
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/N/0.000"));
}

// A POS printer that cannot be set up: its own box is the only one, and the items go back as after a
// failed print instead of being marked printed.
TEST_F(DespachoProducao, ImpressoraQueNaoIniciaDevolveOsItens)
{
    const struct {
        const char* caso;
        std::function<void(DespachoProducao&)> preparar;
        const char* detalhe;
    } casos[] = {
        {"sem arquivo", [](DespachoProducao&) { QFile::remove(TfrmMenu::ArquivoImpressora(QStringLiteral("COZINHA"))); },
         "Configuração do modo ESC/POS da impressora COZINHA não encontrada!"},
        {"porta fechada",
         [](DespachoProducao& t) {
             QTcpServer s;
             ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
             const quint16 porta = s.serverPort();
             s.close();  // nobody listens there now
             t.configurarImpressora(QStringLiteral("COZINHA"), QStringLiteral("TCP:127.0.0.1:%1").arg(porta));
         },
         nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TearDown();
        SetUp();
        c.preparar(*this);
        vendaMesa();
        testsupport::RespondedorTeste r;
        r.esperar(1);
        imprimir();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n")));
        EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
        if (c.detalhe) {
            EXPECT_TRUE(r.mensagens().at(0).texto.endsWith(Q(c.detalhe))) << r.mensagens().at(0).texto.toStdString();
        }
        EXPECT_EQ(estado(1, 1), QStringLiteral("N/N/2.000"));
        EXPECT_EQ(estado(1, 2), QStringLiteral("N/N/1.000"));
        EXPECT_EQ(estado(1, 3), QStringLiteral("S/N/0.000"));
        EXPECT_EQ(bar->trabalhos().size(), 1);
    }
}

// Modes other than 1 print the report on the role's printer queue; hall and area are always POS.
TEST_F(DespachoProducao, ModoRelatorioNaImpressoraDoPapel)
{
    struct Impresso {
        QString impressora;
        QString texto;
        QString dataHora;
    };
    const struct {
        std::optional<int> modo;
        bool relatorio;
    } casos[] = {{std::nullopt, true}, {0, true}, {1, false}, {2, true}};
    int venda = 0;
    int naPOS = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo ? *c.modo : -1);
        if (c.modo)
            GravarConfigInteiro(QStringLiteral("CXMODOIMPCOZINHA"), *c.modo, cfg);
        else
            GravarConfigTexto(QStringLiteral("CXMODOIMPCOZINHA"), QString(), cfg);  // removed: 0
        GravarConfigInteiro(QStringLiteral("EDQTDEVIASPRODUCAO"), 2, cfg);
        GravarConfigLogico(QStringLiteral("CKIMPRIMIRINGREDIENTESCOZINHAMESA"), true, cfg);
        QList<Impresso> impressos;
        menu->aoImprimirRelatorioProducao = [&](const plat::TRelatorio& rel, const QString& impressora) {
            const QString pdf = pasta() + QStringLiteral("/pedido.pdf");
            plat::SalvarRelatorioPdf(rel, pdf);
            QProcess p;
            p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
            EXPECT_TRUE(p.waitForFinished(-1));
            impressos.append({impressora, QString::fromUtf8(p.readAllStandardOutput()),
                              rel.variaveis.value(QStringLiteral("sDataHora")).toString()});
        };
        ++venda;
        inserirVenda({.id = venda, .tipo = "M", .numero = 40 + venda, .mesa = 5, .titulo = "Ana"});
        inserirItem({.venda = venda, .item = 1, .material = 10, .observacao = "SEM CEBOLA"});
        inserirItem({.venda = venda, .item = 2, .material = 50, .codigo = 4});
        imprimir();
        EXPECT_EQ(salao->trabalhos().size(), venda);  // the hall prints on its POS printer in every mode
        if (c.relatorio) {
            ASSERT_EQ(impressos.size(), 2);  // one job per copy
            for (const Impresso& i : impressos) {
                EXPECT_EQ(i.impressora, QStringLiteral("Cozinha_Termica"));
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")).match(i.dataHora).hasMatch());
                for (const char* t : {"MESA 05 NOME : ANA", "EMISSÃO:", "PEDIDO:", "101-X-BURGUER", "1,000", "INGREDIENTES",
                                      "CARNE MOIDA", "OBS.: SEM CEBOLA"})
                    EXPECT_TRUE(i.texto.contains(Q(t))) << t << "\n" << i.texto.toStdString();
                EXPECT_FALSE(i.texto.contains(QStringLiteral("PETISCO")));
            }
        } else {
            EXPECT_TRUE(impressos.isEmpty());
            ++naPOS;
        }
        EXPECT_EQ(cozinha->trabalhos().size(), naPOS);
        EXPECT_EQ(estado(venda, 1), QStringLiteral("S/N/0.000"));
        EXPECT_EQ(estado(venda, 2), QStringLiteral("S/N/0.000"));
    }
}

TEST_F(DespachoProducao, FalhaDoRelatorioAvisaComONomeDaImpressora)
{
    GravarConfigInteiro(QStringLiteral("CXMODOIMPCOZINHA"), 0, cfg);
    GravarConfigTexto(QStringLiteral("CAMIMPCOZINHA"), QString(), cfg);  // no queue named
    vendaMesa();
    testsupport::RespondedorTeste r;
    r.esperar(1);
    imprimir();  // the real queue printer: no queue given
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(
        Q("Não foi possível imprimir os pedidos na impressora COZINHA\r\nDetalhes do erro: Nenhuma impressora")))
        << r.mensagens().at(0).texto.toStdString();
    EXPECT_EQ(estado(1, 1), QStringLiteral("N/N/2.000"));
    EXPECT_EQ(estado(1, 3), QStringLiteral("S/N/0.000"));
}

// Option 2 prints only the items entered on this terminal; the timer routine picks the option.
TEST_F(DespachoProducao, TimerEscolheAOpcaoPelaConfiguracao)
{
    inserirVenda({.id = 1, .tipo = "M", .numero = 15, .mesa = 5});
    inserirItem({.venda = 1, .item = 1, .material = 10});                          // this terminal
    inserirItem({.venda = 1, .item = 2, .material = 11, .terminal = "OUTRO-PC"});  // another
    inserirVenda({.id = 2, .tipo = "M", .numero = 16, .mesa = 6, .situacao = 21});
    executar(QStringLiteral("update venda set imprimir_prefechamento_mobile = true where ven_001 = 2"));
    QList<int> contas;
    menu->aoImprimirPrefechamento = [&](int id) {
        contas << id;
        return true;
    };

    menu->aoImprimirPedidos();  // neither setting: nothing
    menu->VOZaPosPrinter1->Desativar();
    EXPECT_TRUE(cozinha->trabalhos().isEmpty());
    EXPECT_FALSE(menu->imprime_cozinha);
    EXPECT_FALSE(menu->imprime_local);

    GravarConfigLogico(QStringLiteral("CKIMPRIMIREMIMPRESSORALOCAL"), true, cfg);
    menu->aoImprimirPedidos();
    menu->VOZaPosPrinter1->Desativar();
    ASSERT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_TRUE(cozinha->trabalhos().at(0).contains(QStringLiteral("X-BURGUER")));
    EXPECT_FALSE(cozinha->trabalhos().at(0).contains(QStringLiteral("BATATA")));
    EXPECT_EQ(estado(1, 2), QStringLiteral("N/S/1.000"));
    EXPECT_TRUE(contas.isEmpty());  // bills only with the print-everything setting

    GravarConfigLogico(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true, cfg);
    menu->aoImprimirPedidos();
    menu->VOZaPosPrinter1->Desativar();
    ASSERT_EQ(cozinha->trabalhos().size(), 2);
    EXPECT_TRUE(cozinha->trabalhos().at(1).contains(QStringLiteral("BATATA")));
    EXPECT_EQ(contas, QList<int>{2});
    EXPECT_EQ(banco->valor(QStringLiteral("select imprimir_prefechamento_mobile from venda where ven_001 = 2")),
              QStringLiteral("false"));
}

TEST_F(DespachoProducao, TimerParadoDuranteAExecucao)
{
    vendaMesa();
    std::optional<bool> ativoDurante;
    menu->aposReservarPedidos = [&] { ativoDurante = menu->TmImpMobile.isActive(); };
    menu->TmImpMobile.start();
    imprimir();
    ASSERT_TRUE(ativoDurante.has_value());
    EXPECT_FALSE(*ativoDurante);
    EXPECT_TRUE(menu->TmImpMobile.isActive());
    // Also after a run that ended in an error.
    menu->aposReservarPedidos = [] { throw plat::Erro(QStringLiteral("falha do banco")); };
    inserirItem({.venda = 1, .item = 4, .material = 10});
    EXPECT_THROW(menu->ImprimePedidoProducao(1), plat::Erro);
    EXPECT_TRUE(menu->TmImpMobile.isActive());
    // Not started before start-up completes: a direct call leaves it off.
    menu->TmImpMobile.stop();
    menu->aposReservarPedidos = nullptr;
    imprimir();
    EXPECT_FALSE(menu->TmImpMobile.isActive());
}

// ---- Items that change while their order prints ----

TEST_F(DespachoProducao, ItensEnviadosDuranteAExecucaoSaemNaProxima)
{
    vendaMesa();
    menu->aposReservarPedidos = [&] {
        // While the order prints: a new item is sent, and one more burger is added to item 1 and sent.
        inserirItem({.venda = 1, .item = 4, .material = 30});
        executar(QStringLiteral("update vendaitem set ite_002 = ite_002 + 1, quantidade_impressao = quantidade_impressao + 1, "
                                "ite_011 = 'N', ite_008 = 'N' where ven_001 = 1 and ite_001 = 1"));
        executar(QStringLiteral("update vendaitem set ite_011 = 'S' where ven_001 = 1 and ite_008 = 'N'"));
    };
    imprimir();
    menu->aposReservarPedidos = nullptr;
    QStringList t = cozinha->trabalhos();
    ASSERT_EQ(t.size(), 1);
    EXPECT_TRUE(t.at(0).contains(QStringLiteral("101-X-BURGUER").leftJustified(41) + QStringLiteral("2,000  \r\n")));
    EXPECT_FALSE(t.at(0).contains(QStringLiteral("PIZZA")));
    EXPECT_EQ(estado(1, 1), QStringLiteral("N/S/1.000"));  // the added burger is still owed
    EXPECT_EQ(estado(1, 2), QStringLiteral("S/N/0.000"));
    EXPECT_EQ(estado(1, 4), QStringLiteral("N/S/1.000"));

    imprimir();
    t = cozinha->trabalhos();
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t.at(1).contains(QStringLiteral("101-X-BURGUER").leftJustified(41) + QStringLiteral("1,000  \r\n")));
    EXPECT_TRUE(t.at(1).contains(QStringLiteral("301-PIZZA CALABRESA")));
    EXPECT_FALSE(t.at(1).contains(QStringLiteral("BATATA")));
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/N/0.000"));
    EXPECT_EQ(estado(1, 4), QStringLiteral("S/N/0.000"));
}

// ---- Several terminals ----

// A second terminal on its own connection and printer object, printing to the same printers.
class OutroTerminal {
public:
    OutroTerminal(testsupport::BancoTeste& banco, const QString& pasta, const QString& nome)
        : conexao(banco.novaConexao(nome)), impressora(std::make_unique<TVOZaPosPrinter>())
    {
        t.conexao = conexao.get();
        t.empresa = 1;
        t.terminal = nome;
        t.arquivoConfig = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
        t.arquivoDiario = pasta + QStringLiteral("/") + nome + QStringLiteral("/PEDIDOS_PRODUCAO.json");
        t.arquivoImpressora = [](const QString& papel) { return TfrmMenu::ArquivoImpressora(papel); };
        t.prepararImpressora = [this](const QString& papel) -> TVOZaPosPrinter* {
            const QString arquivo = TfrmMenu::ArquivoImpressora(papel);
            impressora->Desativar();
            impressora->SetModelo(TVOZaPosPrinterModelo::ppTexto);
            if (portaFalsa) {
                impressora->SetPorta(QStringLiteral("DLL"));
                impressora->Device()->HookEnviaString = portaFalsa;
            } else {
                impressora->SetPorta(LerConfigTexto(QStringLiteral("PORTA"), arquivo));
            }
            impressora->ColunasFonteNormal = LerConfigInteiro(QStringLiteral("COLUNAS"), arquivo);
            impressora->SetTraduzirTags(true);
            impressora->PaginaDeCodigo = TVOZaPosPaginaCodigo::pc1252;
            impressora->Ativar();
            return impressora.get();
        };
        t.imprimirRelatorio = [](const plat::TRelatorio&, const QString&) { FAIL() << "no report expected"; };
    }
    void imprimir()
    {
        DespacharPedidosProducao(t, 1);
        impressora->Desativar();
    }

    std::unique_ptr<plat::Conexao> conexao;
    std::unique_ptr<TVOZaPosPrinter> impressora;
    TTerminalProducao t;
    // When set, every role prints on this port instead of its own printer.
    std::function<void(const QByteArray&)> portaFalsa;
};

TEST_F(DespachoProducao, DoisTerminaisNuncaImprimemOMesmoPedido)
{
    vendaMesa(1, 15);
    inserirVenda({.id = 2, .tipo = "D", .numero = 16, .cliente = 7});
    inserirItem({.venda = 2, .item = 1, .material = 10});
    OutroTerminal outro(*banco, pasta(), QStringLiteral("TERMINAL2"));
    menu->aposReservarPedidos = [&] {
        // Between this terminal's claim and its printing the other runs whole: it finds nothing of
        // what was claimed, only the item sent meanwhile.
        inserirItem({.venda = 2, .item = 2, .material = 11});
        outro.imprimir();
    };
    testsupport::RespondedorTeste r;
    imprimir();

    const QString tudo = cozinha->tudo() + bar->tudo();
    EXPECT_EQ(Ocorrencias(tudo, QStringLiteral("101-X-BURGUER")), 2);  // sale 1 and sale 2, once each
    EXPECT_EQ(Ocorrencias(tudo, QStringLiteral("102-BATATA FRITA")), 2);
    EXPECT_EQ(Ocorrencias(tudo, QStringLiteral("201-CERVEJA LATA")), 1);
    const QStringList t = cozinha->trabalhos();
    ASSERT_EQ(t.size(), 3);
    // The other terminal printed first: the late item of the delivery alone.
    EXPECT_TRUE(t.at(0).contains(QStringLiteral("DELIVERY")));
    EXPECT_TRUE(t.at(0).contains(QStringLiteral("102-BATATA FRITA")));
    EXPECT_FALSE(t.at(0).contains(QStringLiteral("X-BURGUER")));
    for (int v : {1, 2})
        for (int i : {1, 2})
            EXPECT_EQ(estado(v, i), QStringLiteral("S/N/0.000")) << v << "/" << i;
}

TEST_F(DespachoProducao, NuncaDentroDeUmaTransacao)
{
    vendaMesa();
    {
        plat::Transacao tr(&menu->conexao);
        EXPECT_THROW(menu->ImprimePedidoProducao(1), plat::Erro);
    }
    EXPECT_TRUE(cozinha->trabalhos().isEmpty());
    EXPECT_EQ(estado(1, 1), QStringLiteral("N/S/2.000"));
}

TEST_F(DespachoProducao, TerminalQueNaoTomaATravaDeixaAVez)
{
    vendaMesa();
    auto outra = banco->novaConexao(QStringLiteral("reservando"));
    {
        plat::Transacao tr(outra.get());
        ASSERT_TRUE(TentarTravarNaTransacao(*outra, TipoTrava::DespachoCozinha, 1));
        imprimir();
        EXPECT_TRUE(cozinha->trabalhos().isEmpty());
        EXPECT_EQ(estado(1, 1), QStringLiteral("N/S/2.000"));
        // Another company's dispatch is not held up.
        inserirVenda({.id = 1, .tipo = "M", .numero = 15, .empresa = 2});
        inserirItem({.venda = 1, .item = 1, .material = 10, .empresa = 2});
        Projeto.iEmp = 2;
        imprimir();
        EXPECT_EQ(cozinha->trabalhos().size(), 1);
        Projeto.iEmp = 1;
    }
    imprimir();
    EXPECT_EQ(cozinha->trabalhos().size(), 2);
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/N/0.000"));
}

// The lock of the runs of one program folder, as a terminal that ended while taking it leaves it: empty
// (killed, or cut off by a power failure, between making it and writing its owner), naming a process
// long gone, or unreadable. The next run prints all the same, every time. A run of the folder at work
// still keeps another program of the same folder (on its own connection) from claiming anything.
TEST_F(DespachoProducao, TravaDaPastaDeixadaPorTerminalQueMorreuNaoParaODespacho)
{
    const QString trava = TfrmMenu::ArquivoPedidosEmImpressao() + QStringLiteral(".lock");
    const std::pair<const char*, QByteArray> casos[] = {
        {"vazia", QByteArray()},
        {"de um processo que acabou", QByteArrayLiteral("999999999\nKestrunova\noutro-computador\n")},
        {"ilegível", QByteArrayLiteral("\x01\x02\xff")},
    };
    int venda = 0;
    for (const auto& [caso, conteudo] : casos) {
        SCOPED_TRACE(caso);
        ++venda;
        inserirVenda({.id = venda, .tipo = "D", .numero = venda, .cliente = 7});
        inserirItem({.venda = venda, .item = 1, .material = 10});
        QDir().mkpath(QFileInfo(trava).absolutePath());
        QFile f(trava);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        f.close();
        for (int vez = 0; vez < 2; ++vez) {
            imprimir();
            ASSERT_EQ(cozinha->trabalhos().size(), venda);
            EXPECT_TRUE(cozinha->trabalhos().last().contains(QStringLiteral("101-X-BURGUER")));
            EXPECT_EQ(estado(venda, 1), QStringLiteral("S/N/0.000"));
        }
    }

    ++venda;
    inserirVenda({.id = venda, .tipo = "D", .numero = venda, .cliente = 7});
    inserirItem({.venda = venda, .item = 1, .material = 10});
    menu->aposReservarPedidos = [&] {
        inserirItem({.venda = venda, .item = 2, .material = 11});
        OutroTerminal mesmaPasta(*banco, pasta(), QStringLiteral("TERMINAL2"));
        mesmaPasta.t.arquivoDiario = TfrmMenu::ArquivoPedidosEmImpressao();
        mesmaPasta.imprimir();
        EXPECT_EQ(estado(venda, 2), QStringLiteral("N/S/1.000"));
    };
    imprimir();
    menu->aposReservarPedidos = nullptr;
    ASSERT_EQ(cozinha->trabalhos().size(), venda);
    EXPECT_FALSE(cozinha->trabalhos().last().contains(QStringLiteral("BATATA")));
    EXPECT_EQ(estado(venda, 2), QStringLiteral("N/S/1.000"));
    imprimir();
    ASSERT_EQ(cozinha->trabalhos().size(), venda + 1);
    EXPECT_TRUE(cozinha->trabalhos().last().contains(QStringLiteral("102-BATATA FRITA")));
    EXPECT_FALSE(cozinha->trabalhos().last().contains(QStringLiteral("X-BURGUER")));
    EXPECT_EQ(estado(venda, 2), QStringLiteral("S/N/0.000"));
}

// Two terminals dispatching at the same time, each in its own thread with its own connection: every
// order is printed once, whatever the interleaving.
TEST_F(DespachoProducao, DoisTerminaisAoMesmoTempo)
{
    const int vendas = 25;
    for (int v = 1; v <= vendas; ++v) {
        inserirVenda({.id = v, .tipo = "M", .numero = v, .mesa = 5});
        inserirItem({.venda = v, .item = 1, .material = 10});
        inserirItem({.venda = v, .item = 2, .material = 20, .codigo = 3});
    }
    std::atomic<bool> falhou{false};
    const auto terminal = [&](const QString& nome) {
        try {
            OutroTerminal t(*banco, pasta(), nome);
            // Runs until nothing is left to print (or claimed by the other terminal).
            for (int n = 0;; ++n) {
                if (n == 2000) {
                    ADD_FAILURE() << nome.toStdString() << ": items never printed";
                    break;
                }
                t.imprimir();
                plat::Consulta q(t.conexao.get());
                q.definirSQL(QStringLiteral("select count(*) as n from vendaitem where ite_011 = 'S'"));
                q.abrir();
                if (q.inteiro(QStringLiteral("n")) == 0)
                    break;
            }
        } catch (const std::exception& e) {
            falhou = true;
            ADD_FAILURE() << nome.toStdString() << ": " << e.what();
        }
    };
    std::thread a(terminal, QStringLiteral("TERMINAL_A"));
    std::thread b(terminal, QStringLiteral("TERMINAL_B"));
    a.join();
    b.join();
    ASSERT_FALSE(falhou);
    const QString naCozinha = cozinha->tudo();
    const QString noBar = bar->tudo();
    for (int v = 1; v <= vendas; ++v) {
        const QString pedido = QStringLiteral("PEDIDO: %1 ").arg(v);
        EXPECT_EQ(Ocorrencias(naCozinha, pedido), 1) << v;
        EXPECT_EQ(Ocorrencias(noBar, pedido), 1) << v;
    }
    EXPECT_EQ(Ocorrencias(naCozinha, QStringLiteral("101-X-BURGUER")), vendas);
    EXPECT_EQ(Ocorrencias(noBar, QStringLiteral("201-CERVEJA LATA")), vendas);
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from vendaitem where ite_008 = 'S' and ite_011 = 'N'")),
              QString::number(2 * vendas));
}

// ---- A run that did not finish ----

void GravarJson(const QString& arquivo, const QJsonObject& o)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(o).toJson());
}

// The main window's claims file with one entry, as a run writes it before marking an order that
// printed: items as {number, quantity}.
void GravarPedidoEmImpressao(int impressora, std::int32_t reserva, const QList<std::pair<int, const char*>>& itens)
{
    QJsonArray lista;
    for (const auto& [item, quantidade] : itens)
        lista.append(QJsonObject{{QStringLiteral("item"), item}, {QStringLiteral("quantidade"), Q(quantidade)}});
    GravarJson(TfrmMenu::ArquivoPedidosEmImpressao(),
               QJsonObject{{QStringLiteral("pedidos"),
                            QJsonArray{QJsonObject{{QStringLiteral("empresa"), 1},
                                                   {QStringLiteral("venda"), 1},
                                                   {QStringLiteral("impressora"), impressora},
                                                   {QStringLiteral("reserva"), reserva},
                                                   {QStringLiteral("itens"), lista}}}}});
}

TEST_F(DespachoProducao, ExecucaoInterrompidaEhRetomadaNaProxima)
{
    vendaMesa();
    // The program ends between the claim and the printing.
    menu->aposReservarPedidos = [] { throw plat::Erro(QStringLiteral("interrompido")); };
    EXPECT_THROW(menu->ImprimePedidoProducao(1), plat::Erro);
    menu->aposReservarPedidos = nullptr;
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/S/2.000"));  // claimed: no other terminal takes it
    for (int item : {1, 2, 3})
        EXPECT_EQ(reserva(1, item), NomeComputador() + QStringLiteral("/com hora/com chave")) << item;
    EXPECT_FALSE(QFile::exists(TfrmMenu::ArquivoPedidosEmImpressao()));  // nothing printed yet

    OutroTerminal outro(*banco, pasta(), QStringLiteral("TERMINAL2"));
    outro.imprimir();
    EXPECT_TRUE(cozinha->trabalhos().isEmpty());

    // Its next run puts the claims back and prints them.
    imprimir();
    EXPECT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_EQ(bar->trabalhos().size(), 1);
    EXPECT_TRUE(cozinha->trabalhos().at(0).contains(QStringLiteral("101-X-BURGUER")));
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/N/0.000"));
    EXPECT_EQ(estado(1, 3), QStringLiteral("S/N/0.000"));
    EXPECT_EQ(reserva(1, 1), QStringLiteral("-/sem hora/sem chave"));
    EXPECT_FALSE(QFile::exists(TfrmMenu::ArquivoPedidosEmImpressao()));
}

TEST_F(DespachoProducao, RetomadaDePedidoJaImpressoSoMarca)
{
    vendaMesa();
    menu->aposReservarPedidos = [] { throw plat::Erro(QStringLiteral("interrompido")); };
    EXPECT_THROW(menu->ImprimePedidoProducao(1), plat::Erro);
    menu->aposReservarPedidos = nullptr;
    // As if the kitchen order had printed and the run ended before marking it: the entry the run
    // writes before it marks.
    GravarPedidoEmImpressao(2, chaveDaReserva(1, 1), {{1, "2.000"}, {2, "1.000"}});

    imprimir();
    EXPECT_TRUE(cozinha->trabalhos().isEmpty());
    EXPECT_EQ(bar->trabalhos().size(), 1);
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/N/0.000"));
    EXPECT_EQ(estado(1, 2), QStringLiteral("S/N/0.000"));
    EXPECT_EQ(estado(1, 3), QStringLiteral("S/N/0.000"));
    EXPECT_FALSE(QFile::exists(TfrmMenu::ArquivoPedidosEmImpressao()));
}

// An entry of the file that names no claim still standing is dropped: it must neither release nor mark
// the same items claimed since by another terminal. Either an older program's entry for a claim whose
// transaction rolled back, or an order printed under a claim that another terminal has taken back.
TEST_F(DespachoProducao, ReservaQueNaoConfirmouEhDescartada)
{
    QString xid;
    {
        auto c = banco->novaConexao(QStringLiteral("desfeita"));
        plat::Transacao tr(c.get());
        plat::Consulta q(c.get());
        q.definirSQL(QStringLiteral("select pg_current_xact_id()::text as xid"));
        q.abrir();
        xid = q.texto(QStringLiteral("xid"));
    }  // rolled back
    const QJsonObject item1{{QStringLiteral("item"), 1}, {QStringLiteral("quantidade"), QStringLiteral("2.000")}};
    const QJsonObject pedido{{QStringLiteral("empresa"), 1},
                             {QStringLiteral("venda"), 1},
                             {QStringLiteral("impressora"), 2},
                             {QStringLiteral("itens"), QJsonArray{item1}}};
    const struct {
        const char* caso;
        QJsonObject campos;
    } casos[] = {
        {"programa anterior", {{QStringLiteral("transacao"), xid}, {QStringLiteral("impresso"), false}}},
        {"reserva retomada", {{QStringLiteral("reserva"), 977}}},  // nobody holds it, no item carries it
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TearDown();
        SetUp();
        vendaMesa();
        OutroTerminal outro(*banco, pasta(), QStringLiteral("TERMINAL2"));
        outro.t.aposReservar = [&] {
            QJsonObject p = pedido;
            for (auto i = c.campos.begin(); i != c.campos.end(); ++i)
                p.insert(i.key(), i.value());
            GravarJson(TfrmMenu::ArquivoPedidosEmImpressao(), QJsonObject{{QStringLiteral("pedidos"), QJsonArray{p}}});
            imprimir();  // this terminal's run, while the other prints
            EXPECT_EQ(estado(1, 1), QStringLiteral("S/S/2.000"));
        };
        outro.imprimir();
        EXPECT_EQ(Ocorrencias(cozinha->tudo(), QStringLiteral("101-X-BURGUER")), 1);
        EXPECT_EQ(estado(1, 1), QStringLiteral("S/N/0.000"));
        EXPECT_FALSE(QFile::exists(TfrmMenu::ArquivoPedidosEmImpressao()));
    }
}

// ---- Claims whose terminal is gone ----

// The first terminal claims the orders and dies before printing: its connection closes and its file
// is lost. Whichever terminal runs next takes the claim back and prints it, once.
TEST_F(DespachoProducao, ReservaDeTerminalQueMorreuEhImpressaPorOutro)
{
    vendaMesa();
    std::int32_t chave = 0;
    {
        OutroTerminal morto(*banco, pasta(), QStringLiteral("TERMINAL_A"));
        morto.t.aposReservar = [&] {
            chave = chaveDaReserva(1, 1);
            for (int item : {1, 2, 3})
                EXPECT_EQ(reserva(1, item), QStringLiteral("TERMINAL_A/com hora/com chave")) << item;
            // A terminal cut off the network is noticed by the server within a minute.
            plat::Consulta k(morto.conexao.get());
            k.definirSQL(QStringLiteral("select current_setting('tcp_keepalives_idle') as s"));
            k.abrir();
            EXPECT_EQ(k.texto(QStringLiteral("s")), QStringLiteral("30"));
            k.fechar();
            morto.conexao->desconectar();
            QFile::remove(morto.t.arquivoDiario);
            throw plat::Erro(QStringLiteral("queda"));
        };
        EXPECT_THROW(morto.imprimir(), plat::Erro);
    }
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/S/2.000"));
    ASSERT_NE(chave, 0);
    esperarFimDaSessao(chave);

    imprimir();
    ASSERT_EQ(cozinha->trabalhos().size(), 1);
    ASSERT_EQ(bar->trabalhos().size(), 1);
    EXPECT_EQ(Ocorrencias(cozinha->tudo(), QStringLiteral("101-X-BURGUER")), 1);
    EXPECT_EQ(Ocorrencias(cozinha->tudo(), QStringLiteral("102-BATATA FRITA")), 1);
    EXPECT_EQ(Ocorrencias(bar->tudo(), QStringLiteral("201-CERVEJA LATA")), 1);
    for (int item : {1, 2, 3}) {
        EXPECT_EQ(estado(1, item), QStringLiteral("S/N/0.000")) << item;
        EXPECT_EQ(reserva(1, item), QStringLiteral("-/sem hora/sem chave")) << item;
    }
    // Nothing is left for any terminal, the one that died included once it is back.
    imprimir();
    OutroTerminal devolta(*banco, pasta(), QStringLiteral("TERMINAL_A"));
    devolta.imprimir();
    EXPECT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_EQ(bar->trabalhos().size(), 1);
}

// Items claimed by no run (as an older program left them) are taken back too.
TEST_F(DespachoProducao, ReservaSemRegistroEhRetomada)
{
    inserirVenda({.id = 1, .tipo = "M", .numero = 15, .mesa = 5});
    inserirItem({.venda = 1, .item = 1, .material = 10, .impresso = true});
    inserirItem({.venda = 1, .item = 2, .material = 11, .enviado = false, .impresso = true, .quantidadeImpressao = "0"});
    imprimir();
    ASSERT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_TRUE(cozinha->trabalhos().at(0).contains(QStringLiteral("101-X-BURGUER")));
    EXPECT_FALSE(cozinha->trabalhos().at(0).contains(QStringLiteral("BATATA")));  // printed long ago
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/N/0.000"));
    EXPECT_EQ(estado(1, 2), QStringLiteral("S/N/0.000"));
}

// While the claiming terminal is alive its printer may take as long as it takes: the other terminal
// prints nothing of that order, only what was sent meanwhile.
TEST_F(DespachoProducao, ReservaDeTerminalVivoComImpressoraLentaNaoSaiEmOutro)
{
    vendaMesa();
    std::promise<void> imprimindo;
    std::promise<void> liberar;
    std::shared_future<void> liberado = liberar.get_future().share();
    std::atomic<bool> avisou{false};
    QByteArray recebido;
    std::thread lento([&] {
        try {
            OutroTerminal t(*banco, pasta(), QStringLiteral("TERMINAL_A"));
            t.portaFalsa = [&](const QByteArray& bytes) {
                if (!avisou.exchange(true)) {
                    imprimindo.set_value();
                    liberado.wait();  // the printer is busy until the test lets it go
                }
                recebido += bytes;
            };
            t.imprimir();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        if (!avisou.exchange(true))
            imprimindo.set_value();
    });
    imprimindo.get_future().wait();

    inserirVenda({.id = 2, .tipo = "C", .numero = 16, .comanda = 4});
    inserirItem({.venda = 2, .item = 1, .material = 30});
    imprimir();
    imprimir();
    const QStringList naCozinha = cozinha->trabalhos();
    ASSERT_EQ(naCozinha.size(), 1);
    EXPECT_TRUE(naCozinha.at(0).contains(QStringLiteral("COMANDA 4")));
    EXPECT_FALSE(naCozinha.at(0).contains(QStringLiteral("X-BURGUER")));
    EXPECT_TRUE(bar->trabalhos().isEmpty());
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/S/2.000"));
    EXPECT_EQ(estado(1, 3), QStringLiteral("S/S/3.000"));

    liberar.set_value();
    lento.join();
    const QString doLento = TVOZaPosPrinter::AnsiParaTexto(recebido);
    EXPECT_EQ(Ocorrencias(doLento, QStringLiteral("101-X-BURGUER")), 1);
    EXPECT_EQ(Ocorrencias(doLento, QStringLiteral("201-CERVEJA LATA")), 1);
    EXPECT_EQ(Ocorrencias(doLento, QStringLiteral("PIZZA")), 0);
    for (int item : {1, 2, 3})
        EXPECT_EQ(estado(1, item), QStringLiteral("S/N/0.000")) << item;
    imprimir();
    EXPECT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_TRUE(bar->trabalhos().isEmpty());
}

// ---- A printed order whose marking fails ----

// A deadlock undoes the marking of an order that printed: it is marked again at once, and the run goes
// on as if nothing had happened.
TEST_F(DespachoProducao, MarcacaoDesfeitaPorDeadlockEhRepetida)
{
    vendaMesa();
    falharMarcacao(2);  // the first two tries of the kitchen's order
    imprimir();
    EXPECT_EQ(Ocorrencias(cozinha->tudo(), QStringLiteral("101-X-BURGUER")), 1);
    EXPECT_EQ(Ocorrencias(bar->tudo(), QStringLiteral("201-CERVEJA LATA")), 1);
    for (int item : {1, 2, 3}) {
        EXPECT_EQ(estado(1, item), QStringLiteral("S/N/0.000")) << item;
        EXPECT_EQ(reserva(1, item), QStringLiteral("-/sem hora/sem chave")) << item;
    }
    EXPECT_FALSE(QFile::exists(TfrmMenu::ArquivoPedidosEmImpressao()));
    // Two failed tries and the three items marked.
    EXPECT_EQ(banco->valor(QStringLiteral("select last_value from marcacoes_tentadas")), QStringLiteral("5"));
    imprimir();
    EXPECT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_EQ(bar->trabalhos().size(), 1);
}

// The marking keeps failing, with the connection alive, and the run ends in the error. The terminal's
// next run finds another terminal claiming, so it claims nothing; it still marks the order it printed,
// which its session holds. Once this terminal has closed, the other one takes back only what never
// printed: every order is printed once.
TEST_F(DespachoProducao, PedidoImpressoENaoMarcadoEhMarcadoSemATravaDoDespacho)
{
    vendaMesa();
    std::int32_t chave = 0;
    {
        OutroTerminal a(*banco, pasta(), QStringLiteral("TERMINAL_A"));
        falharMarcacao(1000);
        try {
            a.imprimir();
            ADD_FAILURE() << "the marking did not fail";
        } catch (const plat::ErroBanco& e) {
            EXPECT_EQ(e.codigo(), QStringLiteral("40P01"));
        }
        a.impressora->Desativar();
        ASSERT_TRUE(a.conexao->conectado());
        EXPECT_FALSE(a.conexao->emTransacao());
        falharMarcacao(0);
        chave = chaveDaReserva(1, 1);
        ASSERT_NE(chave, 0);
        EXPECT_EQ(estado(1, 1), QStringLiteral("S/S/2.000"));
        EXPECT_TRUE(QFile::exists(a.t.arquivoDiario));

        // The run again, as a caller does after a deadlock, while another terminal claims.
        auto outra = banco->novaConexao(QStringLiteral("reservando"));
        {
            plat::Transacao tr(outra.get());
            ASSERT_TRUE(TentarTravarNaTransacao(*outra, TipoTrava::DespachoCozinha, 1));
            a.imprimir();
        }
        EXPECT_EQ(estado(1, 1), QStringLiteral("S/N/0.000"));
        EXPECT_EQ(estado(1, 2), QStringLiteral("S/N/0.000"));
        EXPECT_EQ(estado(1, 3), QStringLiteral("S/S/3.000"));  // never printed: still this terminal's claim
        EXPECT_FALSE(QFile::exists(a.t.arquivoDiario));

        // Only a session's own claims are marked so: a file entry naming this live claim, on another
        // terminal, is left alone.
        GravarPedidoEmImpressao(3, chave, {{3, "3.000"}});
        {
            plat::Transacao tr(outra.get());
            ASSERT_TRUE(TentarTravarNaTransacao(*outra, TipoTrava::DespachoCozinha, 1));
            imprimir();
        }
        EXPECT_EQ(estado(1, 3), QStringLiteral("S/S/3.000"));
        EXPECT_TRUE(QFile::exists(TfrmMenu::ArquivoPedidosEmImpressao()));
        QFile::remove(TfrmMenu::ArquivoPedidosEmImpressao());
        // The terminal closes normally.
        a.conexao->desconectar();
    }
    esperarFimDaSessao(chave);

    imprimir();
    EXPECT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_EQ(Ocorrencias(cozinha->tudo(), QStringLiteral("101-X-BURGUER")), 1);
    EXPECT_EQ(Ocorrencias(cozinha->tudo(), QStringLiteral("102-BATATA FRITA")), 1);
    EXPECT_EQ(Ocorrencias(bar->tudo(), QStringLiteral("201-CERVEJA LATA")), 1);
    for (int item : {1, 2, 3})
        EXPECT_EQ(estado(1, item), QStringLiteral("S/N/0.000")) << item;
}

// The program closes after a run whose marking failed: before its connection goes it marks the order
// it printed, and the terminal that takes back its claim prints only the rest.
TEST_F(DespachoProducao, ProgramaQueFechaMarcaOPedidoImpresso)
{
    vendaMesa();
    falharMarcacao(1000);
    EXPECT_THROW(menu->ImprimePedidoProducao(1), plat::ErroBanco);
    menu->VOZaPosPrinter1->Desativar();
    falharMarcacao(0);
    const std::int32_t chave = chaveDaReserva(1, 1);
    ASSERT_NE(chave, 0);
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/S/2.000"));
    EXPECT_EQ(Ocorrencias(cozinha->tudo(), QStringLiteral("101-X-BURGUER")), 1);

    menu.reset();
    esperarFimDaSessao(chave);
    EXPECT_EQ(estado(1, 1), QStringLiteral("S/N/0.000"));
    EXPECT_FALSE(QFile::exists(TfrmMenu::ArquivoPedidosEmImpressao()));

    OutroTerminal outro(*banco, pasta(), QStringLiteral("TERMINAL2"));
    outro.imprimir();
    EXPECT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_EQ(Ocorrencias(bar->tudo(), QStringLiteral("201-CERVEJA LATA")), 1);
    for (int item : {1, 2, 3})
        EXPECT_EQ(estado(1, item), QStringLiteral("S/N/0.000")) << item;
}

// ---- A new shop's kitchen, and orders nobody prints ----

// The first set-up's step for its terminal, over the settings files it can meet: it turns the kitchen
// printing on only where no choice was made, and never takes back one made in the settings form.
TEST_F(DespachoProducao, PrimeiroTerminalLigaAImpressaoSoSemEscolhaFeita)
{
    const struct {
        const char* nome;
        std::optional<bool> cozinha;  // CKIMPRIMEPEDIDOSCOZINHA in the file; none: absent
        bool local;                   // CKIMPRIMIREMIMPRESSORALOCAL on
        bool ligou;
        std::optional<bool> depois;
    } casos[] = {
        {"arquivo sem escolha", std::nullopt, false, true, true},
        {"cozinha desligada no formulário", false, false, false, false},
        {"cozinha já ligada", true, false, false, true},
        {"impressão local escolhida", std::nullopt, true, false, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString arquivo = pasta() + QStringLiteral("/setup/") + QString::fromUtf8(c.nome) + QStringLiteral(".XML");
        GravarConfigTexto(QStringLiteral("CAMIMPCOZINHA"), QStringLiteral("Cozinha_Termica"), arquivo);
        if (c.cozinha)
            GravarConfigLogico(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), *c.cozinha, arquivo);
        if (c.local)
            GravarConfigLogico(QStringLiteral("CKIMPRIMIREMIMPRESSORALOCAL"), true, arquivo);
        EXPECT_EQ(LigarImpressaoPedidosCozinha(arquivo), c.ligou);
        TConfigMemoria lido(arquivo);
        lido.carregar();
        EXPECT_EQ(lido.contem(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA")), c.depois.has_value());
        if (c.depois) {
            EXPECT_EQ(lido.logico(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA")), *c.depois);
        }
        EXPECT_EQ(lido.texto(QStringLiteral("CAMIMPCOZINHA")), QStringLiteral("Cozinha_Termica"));
    }
    // No file yet: the set-up makes it.
    const QString novo = pasta() + QStringLiteral("/setup/novo/CONFIGURACAO.XML");
    EXPECT_TRUE(LigarImpressaoPedidosCozinha(novo));
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), novo, false));
}

// A new shop's first kitchen order, on the terminal of the first set-up: printed by the timer routine.
// Before that step the terminal holds the Part's default (off): the order waits and the order screens
// are told; the run that prints it ends the warning.
TEST_F(DespachoProducao, PedidoDoPrimeiroTerminalSaiNaCozinha)
{
    vendaMesa();
    menu->aoImprimirPedidos();
    EXPECT_FALSE(menu->imprime_cozinha);
    EXPECT_TRUE(cozinha->trabalhos().isEmpty());
    EXPECT_TRUE(PedidosProducaoSemImpressao(banco->conexao(), 1));

    ASSERT_TRUE(LigarImpressaoPedidosCozinha(cfg));
    menu->aoImprimirPedidos();
    menu->VOZaPosPrinter1->Desativar();
    EXPECT_TRUE(menu->imprime_cozinha);
    ASSERT_EQ(cozinha->trabalhos().size(), 1);
    EXPECT_TRUE(cozinha->trabalhos().at(0).contains(QStringLiteral("101-X-BURGUER")));
    EXPECT_EQ(bar->trabalhos().size(), 1);
    for (int item : {1, 2, 3})
        EXPECT_EQ(estado(1, item), QStringLiteral("S/N/0.000")) << item;
    // The next order, sent while this terminal runs its job: nobody is warned.
    inserirItem({.venda = 1, .item = 4, .material = 30});
    EXPECT_FALSE(PedidosProducaoSemImpressao(banco->conexao(), 1));
}

// Whether the order screens warn: the waiting lines of the company against the runs of the terminals
// that could print them, by the server's clock. Every case starts from the same lines and runs.
TEST_F(DespachoProducao, AvisoDePedidosQueNinguemImprime)
{
    const QString aqui = NomeComputador();
    const struct {
        const char* nome;
        const char* linhas;  // run on the standard table sale's lines (this terminal's, sent)
        const char* execucoes;  // rows of terminal_producao: (company, terminal, option, seconds ago)
        bool aviso;
    } casos[] = {
        {"nenhum terminal imprime", "", "", true},
        {"outro terminal imprime tudo", "", "(1, 'COZINHA-PC', 1, 10)", false},
        {"no limite", "", "(1, 'COZINHA-PC', 1, 44)", false},
        {"passou do limite", "", "(1, 'COZINHA-PC', 1, 46)", true},
        {"outro terminal imprime só os seus", "", "(1, 'COZINHA-PC', 2, 5)", true},
        {"este terminal imprime os seus", "", "(1, '{AQUI}', 2, 5)", false},
        {"só outra empresa imprime", "", "(2, 'COZINHA-PC', 1, 5)", true},
        {"linhas já impressas", "update vendaitem set ite_008 = 'S', ite_011 = 'N'", "", false},
        {"linhas não enviadas", "update vendaitem set ite_011 = 'N'", "", false},
        {"reservadas por quem parou", "update vendaitem set ite_008 = 'S', reserva_producao = 7", "", true},
        {"reservadas por quem imprime", "update vendaitem set ite_008 = 'S', reserva_producao = 7",
         "(1, 'COZINHA-PC', 1, 5)", false},
        {"linhas canceladas", "update vendaitem set sit_001 = 2", "", false},
        {"sem impressora de produção", "update vendaitem set ite_013 = 0", "", false},
        {"venda não despachada", "update venda set ven_023 = 'S'", "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from vendaitem"));
        executar(QStringLiteral("delete from venda"));
        executar(QStringLiteral("delete from terminal_producao"));
        vendaMesa();
        if (*c.linhas)
            executar(Q(c.linhas));
        if (*c.execucoes)
            banco->executar(QStringLiteral("insert into terminal_producao (id_empresa, terminal, opcao, data_hora_execucao) "
                                           "select e, t, o, localtimestamp - make_interval(secs => s) "
                                           "from (values %1) v (e, t, o, s)")
                                .arg(Q(c.execucoes).replace(QStringLiteral("{AQUI}"), aqui)));
        EXPECT_EQ(PedidosProducaoSemImpressao(banco->conexao(), 1), c.aviso);
    }
}

// Every run of the job writes when it ran, also a run that found nothing to print; a run of the other
// option on the same terminal takes its row over.
TEST_F(DespachoProducao, ExecucaoRegistradaPorTerminal)
{
    const auto execucao = [this](const QString& terminal) {
        return banco->valor(QStringLiteral("select id_empresa || '/' || opcao || '/' "
                                           "  || (data_hora_execucao > localtimestamp - interval '1 minute') "
                                           "from terminal_producao where terminal = '%1'")
                                .arg(terminal));
    };
    const QString contagem = QStringLiteral("select count(*) from terminal_producao");
    imprimir(1);
    EXPECT_EQ(execucao(NomeComputador()), QStringLiteral("1/1/true"));
    OutroTerminal outro(*banco, pasta(), QStringLiteral("TERMINAL2"));
    outro.imprimir();
    imprimir(2);
    EXPECT_EQ(execucao(NomeComputador()), QStringLiteral("1/2/true"));
    EXPECT_EQ(execucao(QStringLiteral("TERMINAL2")), QStringLiteral("1/1/true"));
    EXPECT_EQ(banco->valor(contagem), QStringLiteral("2"));
    // A run that leaves the turn to another terminal claiming now writes nothing.
    executar(QStringLiteral("delete from terminal_producao"));
    auto outra = banco->novaConexao(QStringLiteral("reservando"));
    {
        plat::Transacao tr(outra.get());
        ASSERT_TRUE(TentarTravarNaTransacao(*outra, TipoTrava::DespachoCozinha, 1));
        imprimir(1);
    }
    EXPECT_EQ(banco->valor(contagem), QStringLiteral("0"));
}

// ---- Bills requested by mobile devices ----

TEST_F(DespachoProducao, PrefechamentoMobile)
{
    for (int v : {1, 2, 3, 4}) {
        inserirVenda({.id = v, .tipo = "M", .numero = v, .mesa = 5, .situacao = v == 3 ? 8 : 21});
        executar(QStringLiteral("update venda set imprimir_prefechamento_mobile = :m where ven_001 = :v"), {v != 4, v});
    }
    inserirVenda({.id = 1, .tipo = "M", .numero = 1, .situacao = 21, .empresa = 2});
    executar(QStringLiteral("update venda set imprimir_prefechamento_mobile = true where emp_001 = 2"));

    // Nothing to print the bills with (the program sets it): the requests wait.
    menu->ImprimePrefechamentoMobile();
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(emp_001 || '/' || ven_001, ',' order by emp_001, ven_001) "
                                          "from venda where imprimir_prefechamento_mobile")),
              QStringLiteral("1/1,1/2,1/3,2/1"));

    // A bill that fails: shown once for the same error, tried again every tick, done once it prints.
    executar(QStringLiteral("update venda set imprimir_prefechamento_mobile = true where emp_001 = 1 and ven_001 in (1, 2)"));
    QList<int> impressas;
    QString erro = QStringLiteral("Impressora do caixa desligada");
    menu->aoImprimirPrefechamento = [&](int id) {
        if (id == 1 && !erro.isEmpty())
            throw plat::Erro(erro);
        impressas << id;
        return true;
    };
    testsupport::RespondedorTeste r;
    r.esperar(1);
    menu->ImprimePrefechamentoMobile();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("Impressora do caixa desligada")));
    EXPECT_EQ(impressas, QList<int>{2});  // the other bill prints
    menu->ImprimePrefechamentoMobile();
    menu->ImprimePrefechamentoMobile();
    EXPECT_EQ(r.mensagens().size(), 1);
    r.esperar(1);
    erro = QStringLiteral("Sem papel");  // another error is shown
    menu->ImprimePrefechamentoMobile();
    EXPECT_EQ(r.mensagens().size(), 2);
    EXPECT_EQ(banco->valor(QStringLiteral("select imprimir_prefechamento_mobile from venda where emp_001 = 1 and ven_001 = 1")),
              QStringLiteral("true"));
    erro.clear();
    menu->ImprimePrefechamentoMobile();
    EXPECT_EQ(impressas, (QList<int>{2, 1}));
    EXPECT_EQ(banco->valor(QStringLiteral("select imprimir_prefechamento_mobile from venda where emp_001 = 1 and ven_001 = 1")),
              QStringLiteral("false"));
    // Failing again later with the first error: shown again, it is a new failure.
    executar(QStringLiteral("update venda set imprimir_prefechamento_mobile = true where emp_001 = 1 and ven_001 = 1"));
    erro = QStringLiteral("Impressora do caixa desligada");
    r.esperar(1);
    menu->ImprimePrefechamentoMobile();
    EXPECT_EQ(r.mensagens().size(), 3);
}

}  // namespace
