// The closing service without a screen, on the real database: a table of payment mixes (cash with
// change, cash and card, an advance payment, a fiscal route that fails and is compensated, on account
// with instalments) with the rows each leaves; the mixes a screen can key in without a dialog are
// closed through the closing screen too, on the same sale, and leave the same rows.
#include "ApoioFechamento.h"
#include "FixtureApp.h"
#include "Projeto.h"
#include "RegrasValores.h"
#include "RotaFiscal.h"
#include "ServicoFechamento.h"
#include "frmControleMesaFechamento.h"

#include <DecimalTeste.h>
#include <Sql.h>

#include <memory>

using fechamento::TParcelaPagamento;
using fechamento::TServicoFechamento;
using plat::Decimal;
using testsupport::D;

namespace {

// The fiscal route of the tests: the chooser answers the route it is told, the NFC-e generator
// succeeds or refuses.
struct RotaTeste : fechamento::IRotaFiscal {
    QString rota = QStringLiteral("IMP");
    bool recusar = false;
    int autorizacoes = 0;

    struct NFCe : fechamento::IGerarNFCe {
        RotaTeste& r;
        explicit NFCe(RotaTeste& r_) : r(r_) {}
        bool Autorizar(int, int, bool) override
        {
            ++r.autorizacoes;
            if (!r.recusar)
                return true;
            codigoRet = 704;
            mensagem = QStringLiteral("Rejeicao: teste");
            return false;
        }
    };

    fechamento::TEscolhaRotaFiscal ChamaFiscal(QWidget*) override { return {1, rota}; }
    std::unique_ptr<fechamento::IGerarNFCe> CriarNFCe() override { return std::make_unique<NFCe>(*this); }
    std::unique_ptr<fechamento::IGerarCFe> CriarCFe() override { return nullptr; }
    std::unique_ptr<fechamento::IGerarECF> CriarECF() override { return nullptr; }
};

struct Linha {
    int forma;
    const char* valor;
    bool dinheiro = false;
    bool antecipado = false;
    bool fiado = false;
};

class ServicoFechamento : public TesteApp {
protected:
    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Login; }
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("G2"));
        testsupport::abrirCaixaNesteTerminal(banco->conexao());
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, pecentual_desconto = 100 where usu_001 = 1;"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 8);"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'BAR'), (2, 1, 'COZINHA');"
            "insert into materiais (emp_001, mat_001, mat_003, id_setor) values (1, 1, 'CERVEJA', 1), "
            "(1, 2, 'PORCAO', 2);"
            "insert into clientes (emp_001, cli_001, cli_002, saldo_atual, limite_credito, b_limite_fiado, sit_001, "
            "id_situacao_spc) values (1, 5, 'MARIA', 0, 0, false, 4, 1);"
            "insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado, dias, id_conta, sit_001) values "
            "(1, 3, 'DINHEIRO', 1, false, 0, null, 4), (1, 5, 'MASTER', 3, false, 0, null, 4), "
            "(1, 14, 'A RECEBER', 10, true, 30, 77, 4);"));
        entrarComoCaixa();
        plat::Conexao::definirPrincipal(&banco->conexao());
    }

    void TearDown() override
    {
        fechamento::DefinirRotaFiscal(nullptr);
        menu.reset();
        TesteApp::TearDown();
    }

    // Sale 1 on table 3: a beer of 30,00 and a portion of 50,00 (and a cancelled line), with an
    // advance payment of 30,00 in cash when asked.
    void venda(bool comAntecipado)
    {
        banco->executar(QStringLiteral(
            "delete from movimentocontacliente; delete from creceber; delete from movimentoestoque; "
            "delete from caixaitem; delete from encerravendaitem; delete from encerravenda; "
            "delete from venda_pag_antecipado; delete from vendaitem; delete from venda; "
            "update clientes set saldo_atual = 0;"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009, ven_029, dat_001_1, cpf_cliente, "
            "nome_cliente) values (1, 1, 'M', 11, 8, 80.00, 101, '2027-02-10 12:00', 'CPF ANTIGO', 'NOME ANTIGO');"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, gar_001, "
            "data_hora_lancamento) values (1, 1, 1, 2, 1, 50.00, 50.00, 4, 2, localtimestamp), "
            "(1, 1, 2, 1, 1, 30.00, 30.00, 4, 2, localtimestamp), (1, 1, 3, 1, 1, 9.00, 9.00, 2, 2, localtimestamp);"));
        if (comAntecipado)
            banco->executar(QStringLiteral(
                "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, "
                "id_venda, antecipado) values (1, %1, 1, 'E', 'V', 30.00, 3, 1, true);"
                "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao, id_caixa, "
                "id_caixaitem) values (1, 1, 3, 30.00, 4, %1, 1);")
                                .arg(Projeto.iIDCaixa));
    }

    // What a closing leaves, without the moments it was written at.
    QString linhas()
    {
        const char* const partes[] = {
            "select string_agg(concat_ws(':', sit_001, ven_009, ven_015, ven_008, ven_007, coalesce(numero_cupom, 0), "
            "cpf_cliente, nome_cliente, coalesce(cli_001, 0), valor_couvert_m), ',') from venda",
            "select string_agg(concat_ws(':', ite_001, coalesce(ite_012, '-')), ',' order by ite_001) from vendaitem",
            "select string_agg(concat_ws(':', enc_003, for_001, sit_001, enc_006, enc_007, ven_cpfconsum), ',') "
            "from encerravenda",
            "select string_agg(concat_ws(':', ite_001, ite_003, id_formapgto, troco_dinheiro), ',' order by ite_001) "
            "from encerravendaitem",
            "select string_agg(concat_ws(':', item, tipo_movimento, classificacao, valor, id_formapgto, "
            "coalesce(item_encerravenda, 0), id_encerravenda is not null, antecipado), ',' order by item) from caixaitem",
            "select string_agg(concat_ws(':', id_cliente, id_conta, valor_nota, valor, documento, "
            "data_vencimento - current_date), ',' order by id_creceber) from creceber",
            "select string_agg(concat_ws(':', id_material, id_vendaitem), ',' order by id_movimentoestoque) "
            "from movimentoestoque",
            "select count(*)::text from movimentocontacliente",
            "select string_agg(saldo_atual::text, ',' order by cli_001) from clientes",
        };
        QStringList r;
        for (const char* sql : partes)
            r << banco->valor(QString::fromUtf8(sql));
        return r.join(QStringLiteral(" # "));
    }

    // The live items, as the closing screen's item list hands them to the stock exits.
    static void itens(TServicoFechamento& s, plat::Conexao& conexao)
    {
        s.itens_venda = TServicoFechamento::ItensDaVenda(venda::LerItens(1, 1, &conexao));
    }

    // The sale as the closing screen reads it, for the service: its header as the core reads it, the
    // amounts of a sale without service charge, cover or discount.
    fechamento::TVendaMesa cabecalho(const QList<Linha>& ls, const QVariant& cliente = QVariant())
    {
        fechamento::TVendaMesa v;
        EXPECT_TRUE(fechamento::LerVendaMesa(v, 1, 1, &banco->conexao()));
        if (cliente.isValid())
            v.cli_001 = cliente;
        v.id_caixa = Projeto.iIDCaixa;
        v.valor_total_venda = valores::TotalVenda(v.valor_venda, v.total_couvert, v.valor_tx, v.desconto);
        Decimal pago;
        for (const Linha& l : ls)
            pago += D(l.valor);
        const valores::TTrocoRestante tr = valores::TrocoERestante(v.valor_total_venda, pago);
        v.valor_troco = tr.troco;
        v.valor_restante = tr.restante;
        return v;
    }

    std::unique_ptr<TfrmMenu> menu;
    RotaTeste rota;
};

// Runs the closing through the service as the screen's "Confirma" does: records, fiscal issue, then
// completion or compensation. True when the sale closed.
bool fechar(TServicoFechamento& s, RotaTeste& rota, int linha_troco)
{
    if (!s.GravaFechamento(linha_troco))
        return false;
    s.geradores = &rota;
    if (!s.EmiteFiscal(rota.rota)) {
        s.DesfazFechamento();
        return false;
    }
    s.ConcluiFechamento(rota.rota);
    return true;
}

TEST_F(ServicoFechamento, MisturasDePagamento)
{
    struct Caso {
        const char* nome;
        QString rota;
        bool recusar;
        bool antecipado;
        QList<Linha> linhas;
        int linha_troco;
        bool fecha;
        const char* mensagem;  // the box the failing route shows, or null
        bool pelaTela;         // also closed through the screen
        QString esperado;
    };
    const Caso casos[] = {
        {"dinheiro com troco", QStringLiteral("IMP"), false, false, {{3, "100.00", true}}, 0, true, nullptr, true,
         QStringLiteral("1:80.00:0:0.00:0.00:1:CPF ANTIGO:NOME ANTIGO:0:0.00 # 1:S,2:S,3:- # 80.00:3:1:0.00:0.00:CPF "
                        "ANTIGO # 1:80.00:3:20.00 # 1:E:V:80.00:3:1:t:f #  # 1:2,2:1 # 0 # 0.00")},
        {"dinheiro e cartão na NFC-e", QStringLiteral("NFCE"), false, false, {{3, "50.00", true}, {5, "30.00"}}, -1,
         true, nullptr, true,
         QStringLiteral("1:80.00:0:0.00:0.00:0:CPF ANTIGO:NOME ANTIGO:0:0.00 # 1:S,2:S,3:- # 80.00:3:1:0.00:0.00:CPF "
                        "ANTIGO # 1:50.00:3:0.00,2:30.00:5:0.00 # 1:E:V:50.00:3:1:t:f,2:E:V:30.00:5:2:t:f #  # 1:2,2:1 # "
                        "0 # 0.00")},
        {"antecipado e dinheiro", QStringLiteral("IMP"), false, true, {{3, "30.00", true, true}, {3, "50.00", true}}, -1,
         true, nullptr, true,
         QStringLiteral("1:80.00:0:0.00:0.00:1:CPF ANTIGO:NOME ANTIGO:0:0.00 # 1:S,2:S,3:- # 80.00:3:1:0.00:0.00:CPF "
                        "ANTIGO # 1:30.00:3:0.00,2:50.00:3:0.00 # 1:E:V:30.00:3:1:t:t,2:E:V:50.00:3:2:t:f #  # 1:2,2:1 # "
                        "0 # 0.00")},
        {"rota fiscal que falha é compensada", QStringLiteral("NFCE"), true, false, {{3, "80.00", true}}, -1, false,
         "Código erro NFCe: 704\r\nRejeicao: teste", true, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        rota.rota = c.rota;
        rota.recusar = c.recusar;

        // Without a screen.
        venda(c.antecipado);
        const QString inicial = linhas();
        fechamento::TVendaMesa v = cabecalho(c.linhas);
        fechamento::TParcelasPagamento pagamentos;
        for (const Linha& l : c.linhas) {
            TParcelaPagamento p;
            p.id_formapgto = l.forma;
            p.desc_formapag = QStringLiteral("F%1").arg(l.forma);
            p.valor = D(l.valor);
            p.dinheiro = l.dinheiro;
            p.antecipado = l.antecipado;
            pagamentos.adicionar(p);
            if (l.antecipado)
                pagamentos.definirAntecipado(pagamentos.quantidade() - 1,
                                             banco->valor(QStringLiteral("select id_venda_pag_antecipado from "
                                                                         "venda_pag_antecipado")).toInt());
        }
        TServicoFechamento s(v, pagamentos);
        itens(s, banco->conexao());
        testsupport::RespondedorTeste r;
        if (c.mensagem)
            r.esperar();
        EXPECT_EQ(fechar(s, rota, c.linha_troco), c.fecha);
        EXPECT_EQ(r.textos(), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
        const QString servico = linhas();
        EXPECT_EQ(servico.toStdString(), (c.fecha ? c.esperado : inicial).toStdString());
        if (!c.fecha) {
            EXPECT_EQ(s.id_encerravenda, 0);
        }

        if (!c.pelaTela)
            continue;
        // The same mix through the closing screen, on the same sale.
        if (!menu)
            menu = iniciarMenu();
        plat::Conexao::definirPrincipal(&banco->conexao());
        fechamento::DefinirRotaFiscal(&rota);
        venda(c.antecipado);
        QList<testsupport::TrabalhoRelatorio> trabalhos;
        auto f = std::make_unique<fechamento::TfrmControleMesaFechamento>(nullptr, 1, 0, false);
        f->executarFormShow();
        f->aoImprimirRelatorio = testsupport::capturarEmPdf(trabalhos, pasta());
        for (const Linha& l : c.linhas)
            if (!l.antecipado)
                f->insereParcela(l.forma, QStringLiteral("F%1").arg(l.forma), D(l.valor), QString(), l.dinheiro, false,
                                 false, false);
        testsupport::RespondedorTeste rt;
        if (c.mensagem)
            rt.esperar();
        f->btConfirmaClick();
        EXPECT_EQ(f->Tag, c.fecha ? 1 : 0);
        EXPECT_EQ(rt.textos(), r.textos());
        EXPECT_EQ(linhas().toStdString(), servico.toStdString()) << "pela tela";
        fechamento::DefinirRotaFiscal(nullptr);
    }
}

// On account: the receivables of the instalments, the customer's account moved once, the balance
// given back when the fiscal route fails.
TEST_F(ServicoFechamento, FiadoComParcelas)
{
    for (const bool recusar : {false, true}) {
        SCOPED_TRACE(recusar ? "recusada" : "autorizada");
        rota.rota = QStringLiteral("NFCE");
        rota.recusar = recusar;
        venda(false);
        const QString inicial = linhas();
        const QList<Linha> ls = {{14, "80.00", false, false, true}};
        fechamento::TVendaMesa v = cabecalho(ls, 5);
        fechamento::TParcelasPagamento pagamentos;
        TParcelaPagamento p;
        p.id_formapgto = 14;
        p.desc_formapag = QStringLiteral("A RECEBER");
        p.valor = D("80.00");
        p.fiado = true;
        p.id_conta = 77;
        pagamentos.adicionar(p);
        TServicoFechamento s(v, pagamentos);
        itens(s, banco->conexao());
        s.total_fiado = D("80.00");
        s.conta_fiado = 77;
        const QList<Decimal> valores = valores::Parcelas(D("80.00"), 2);
        s.parcelas_fiado = QList<TParcelaFiado>{{QStringLiteral("101-1"), QDate::currentDate().addDays(30), valores.at(0), false},
                                                {QStringLiteral("101-2"), QDate::currentDate().addDays(60), valores.at(1), false}};
        testsupport::RespondedorTeste r;
        if (recusar)
            r.esperar();
        EXPECT_EQ(fechar(s, rota, -1), !recusar);
        EXPECT_FALSE(s.parcelas_fiado.has_value());
        if (recusar) {
            EXPECT_EQ(linhas().toStdString(), inicial.toStdString());
            continue;
        }
        EXPECT_EQ(linhas().toStdString(),
                  QStringLiteral("1:80.00:0:0.00:0.00:0:CPF ANTIGO:NOME ANTIGO:5:0.00 # 1:S,2:S,3:- # 80.00:14:1:0.00:"
                                 "0.00:CPF ANTIGO # 1:80.00:14:0.00 # 1:E:V:80.00:14:1:t:f # "
                                 "5:77:80.00:40.00:101-1:30,5:77:80.00:40.00:101-2:60 # 1:2,2:1 # 1 # -80.00")
                      .toStdString());
    }
}

}  // namespace
