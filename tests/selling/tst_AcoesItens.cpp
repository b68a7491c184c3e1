// Changing lines already entered on a table sale, from the map and from the item-entry window: what a
// waiter's unsent list gets back from the item-actions dialog, what each action asks, who is recorded
// as the canceller, and when the window closes.
#include "AcoesItens.h"
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "RespondedorTeste.h"
#include "frmConfirmacaoSenha.h"
#include "frmControleMesa.h"
#include "frmControleMesaItensAcoes.h"
#include "frmLancamentosProdutos.h"
#include "frmTransferenciaitem.h"

#include <DecimalTeste.h>
#include <Modal.h>
#include <PastaPrograma.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace {

using testsupport::D;
using testsupport::RespondedorTeste;

class AcoesItens : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GARCOM"), QStringLiteral("g2"));
        inserirUsuario(3, QStringLiteral("MARIA"), QStringLiteral("SENHA3"));
        banco->executar(QStringLiteral(
            "update usuarios set b_acesso_venda_mesa = true, b_acesso_venda_comanda = true where usu_001 = 1;"
            "update usuarios set b_funcao_garcom = true where usu_001 in (2, 3);"
            "update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 200;"
            "insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1');"
            "insert into desc_tamanho_material values (1, 'Broto', 'Média', 'Grande', 'Gigante', 'Família');"
            "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, sit_001, disponivel, mat_008, "
            "  mat_021, b_venda_tamanho, b_peso_balanca, tara_balanca, b_exige_alterar_preco_venda, "
            "  b_exige_70pc_valor_unit) values "
            "(1, 1, 'AGUA', '101', 1, 3, 4, true, 5.00, 2, false, false, 0, false, false),"
            "(1, 2, 'SUCO', '201', 1, 3, 4, true, 8.00, 2, false, false, 0, false, false);"
            "insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001) values (1, 11, 'MESA 03', 3, 4);"
            "insert into venda (emp_001, ven_001, ven_024, ven_025, ven_026, sit_001, ven_015, ven_009, ven_029, "
            "  dat_001_1, nro_pessoas, usu_001_1) values (1, 1, 'M', 11, null, 8, 0, 0, 1, localtimestamp, 2, 2)"));
        abrirMenuComoCaixa();
    }

    void TearDown() override
    {
        plat::LimparManipuladoresModais();
        janela.reset();
        mapa.reset();
        sMesaRetorno.clear();
        sModoRetorno.clear();
        TesteAppMenu::TearDown();
    }

    static QString cfg() { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }

    // A stored, printed line of sale 1.
    void item(int nro, int material, const char* quantidade, const char* valor)
    {
        banco->executar(QStringLiteral(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, acrescimo, "
            " sit_001, ite_008, ite_011, ite_012, ite_013, quantidade_impressao, gar_001, b_venda_tamanho, "
            " data_hora_lancamento) values (1, 1, %1, %2, %3, %4, %3 * %4, 0, 0, 4, 'S', 'N', 'N', 2, 0, 2, false, "
            " localtimestamp)")
                            .arg(nro)
                            .arg(material)
                            .arg(QString::fromUtf8(quantidade), QString::fromUtf8(valor)));
    }

    void abrirMapa()
    {
        mapa = std::make_unique<TfrmControleMesa>(nullptr, QStringLiteral("M"));
        mapa->executarFormShow();
        const int linha = mapa->qrVendaMesa->localizar(3, QStringLiteral("M"));
        ASSERT_GE(linha, 0);
        mapa->IrPara(linha);
        mapa->DBCtrlGrid1Click();
    }

    // The window on table 3, wired by the map as the map opens it; `fechou` tells whether it closed.
    void abrirJanela()
    {
        abrirMapa();
        janela = std::make_unique<TfrmLancamentosProdutos>(mapa.get(), QStringLiteral("M"));
        acoesitens::LigarJanela(*mapa, *janela);
        QObject::connect(janela.get(), &QDialog::finished, janela.get(), [this] { fechou = true; });
    }

    void identificarGarcom()
    {
        janela->edCodGarcom->setText(QStringLiteral("3"));
        janela->edSenhaGarcom->setText(QStringLiteral("senha3"));
        janela->identificacao->edSenhaExit();
    }

    void lancar(const QString& codigo, const QString& quantidade)
    {
        janela->edCodProduto->setText(codigo);
        janela->edCodProdutoExit();
        janela->edQuantidade->setText(quantidade);
        janela->AdvGlowButton5Click();
    }

    static QAction* acao(QWidget& tela, const char* nome)
    {
        return tela.findChild<QAction*>(QString::fromLatin1(nome));
    }

    // The supervisor prompt: records the right asked and answers with user 2, or refuses.
    void responderSenha(bool confirma)
    {
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [this, confirma](QDialog* d) {
            auto* s = static_cast<TfrmConfirmacaoSenha*>(d);
            direitosPedidos << s->campo_permissao;
            s->id_usuario_retorno = 2;
            s->Tag = confirma ? 1 : 0;
            return confirma ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    // The item-actions dialog: `editar` on its first line, then confirms.
    void responderDialogo(std::function<void(TfrmControleMesaItensAcoes&)> editar)
    {
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaItensAcoes"), [this, editar](QDialog* d) {
            auto* f = static_cast<TfrmControleMesaItensAcoes*>(d);
            usuariosDialogo << f->id_usuario_acao;
            modosDialogo << f->gModoTela;
            f->SelecionarItem(0);
            editar(*f);
            f->btConfirmaClick();
            return f->result();
        });
    }

    std::unique_ptr<TfrmControleMesa> mapa;
    std::unique_ptr<TfrmLancamentosProdutos> janela;
    bool fechou = false;
    QStringList direitosPedidos;
    QList<int> usuariosDialogo;
    QList<int> modosDialogo;
};

TEST_F(AcoesItens, ListaDoGarcomRecebeDescontoQuantidadeECancelamentoEAJanelaFica)
{
    GravarConfigLogico(QStringLiteral("CKEXIGIRGARCOMLANCARITEM"), true, cfg());
    abrirJanela();
    identificarGarcom();
    RespondedorTeste r;
    lancar(QStringLiteral("101"), QStringLiteral("2"));
    lancar(QStringLiteral("201"), QStringLiteral("1"));
    ASSERT_EQ(janela->ItensVisiveis().size(), 2);
    responderSenha(true);

    // A discount of 1,00 on 2 × 5,00.
    responderDialogo([](TfrmControleMesaItensAcoes& f) { f.DefinirDescontoValor(D("1")); });
    TfrmControleMesa::Executar(acao(*janela, "acDescontoItem"));
    ASSERT_EQ(janela->cdsVendaItemLanc.size(), 2);
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).desconto, D("1"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).desconto_perc, D("10"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).valor_total, D("9"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(1).desconto, D("0"));
    EXPECT_FALSE(fechou);

    // The quantity from 2 to 3 (the dialog keeps the discount's 10 %).
    plat::LimparManipuladoresModais();
    responderSenha(true);
    responderDialogo([](TfrmControleMesaItensAcoes& f) { f.DefinirQuantidade(D("3")); });
    TfrmControleMesa::Executar(acao(*janela, "acAlterarQuantidadeItem"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).qtdevenda, D("3"));
    EXPECT_EQ(janela->cdsVendaItemLanc.at(0).quantidade_impressao, D("3"));
    EXPECT_FALSE(fechou);

    // The second line cancelled: it leaves the grid, the first stays.
    plat::LimparManipuladoresModais();
    responderDialogo([](TfrmControleMesaItensAcoes& f) {
        f.SelecionarItem(1);
        f.DefinirJustificativa(QStringLiteral("ERRO"));
    });
    TfrmControleMesa::Executar(acao(*janela, "acCancelaItem"));
    EXPECT_FALSE(fechou);
    ASSERT_EQ(janela->ItensVisiveis().size(), 1);
    EXPECT_EQ(janela->ItensVisiveis().at(0).id_material, 1);
    // Quantity and discount always ask; the cancellation key is off.
    EXPECT_EQ(direitosPedidos, (QStringList{QStringLiteral("b_permite_desconto_item_mesa_comanda"),
                                            QStringLiteral("b_permite_quantidade_mesa_comanda")}));
    EXPECT_EQ(v(QStringLiteral("select count(*) from vendaitem")), "0");

    // Sent, the changed line prints 3, and the cancelled one is stored as such.
    janela->acEnviarCozinhaExecute(nullptr, true);
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws(':', ite_001, ite_002, desconto, ite_005, sit_001, "
                               "quantidade_impressao, ite_011, coalesce(justificativa_cancelamento, '-')), ',' "
                               "order by ite_001) from vendaitem where ven_001 = 1")),
              "1:3.000:1.50:13.50:4:3.000:S:-,2:1.000:0.00:8.00:2:1.000:S:ERRO");
}

TEST_F(AcoesItens, DireitosDeCadaAcaoEQuemCancela)
{
    item(1, 1, "2", "5.00");
    const struct {
        const char* acao;
        bool chaveCancelamento;
        bool confirma;
        QString direito;  // empty: no prompt
        bool abreDialogo;
    } casos[] = {
        {"acAlterarQuantidadeItem", false, true, QStringLiteral("b_permite_quantidade_mesa_comanda"), true},
        {"acAlterarQuantidadeItem", false, false, QStringLiteral("b_permite_quantidade_mesa_comanda"), false},
        {"acDescontoItem", false, true, QStringLiteral("b_permite_desconto_item_mesa_comanda"), true},
        {"acDescontoItem", false, false, QStringLiteral("b_permite_desconto_item_mesa_comanda"), false},
        {"acCancelaItem", false, true, QString(), true},
        {"acCancelaItem", true, false, QStringLiteral("b_cancelamento_mesa"), false},
        {"acCancelaItem", true, true, QStringLiteral("b_cancelamento_mesa"), true},
        {"acTransferenciaItem", false, false, QStringLiteral("b_permite_transferencia_item"), false},
        {"acTransferenciaItem", false, true, QStringLiteral("b_permite_transferencia_item"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.acao) + (c.chaveCancelamento ? " chave" : "") + (c.confirma ? " sim" : " não"));
        GravarConfigLogico(QStringLiteral("CKEXIGIRSENHACANCELAMENTOITENS"), c.chaveCancelamento, cfg());
        abrirMapa();
        direitosPedidos.clear();
        usuariosDialogo.clear();
        plat::LimparManipuladoresModais();
        responderSenha(c.confirma);
        int transferencias = 0;
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmTransferenciaitem"), [&](QDialog*) {
            ++transferencias;
            return int(QDialog::Rejected);
        });
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesaItensAcoes"), [&](QDialog* d) {
            usuariosDialogo << static_cast<TfrmControleMesaItensAcoes*>(d)->id_usuario_acao;
            return int(QDialog::Rejected);
        });
        TfrmControleMesa::Executar(acao(*mapa, c.acao));
        EXPECT_EQ(direitosPedidos, c.direito.isEmpty() ? QStringList() : QStringList{c.direito});
        const bool transferencia = QByteArray(c.acao) == "acTransferenciaItem";
        EXPECT_EQ(transferencia ? transferencias : int(usuariosDialogo.size()), c.abreDialogo ? 1 : 0);
        if (!transferencia && c.abreDialogo) {
            EXPECT_EQ(usuariosDialogo.value(0), c.direito.isEmpty() ? 1 : 2);
        }
        mapa.reset();
    }

    // The user who confirmed is recorded as the canceller.
    GravarConfigLogico(QStringLiteral("CKEXIGIRSENHACANCELAMENTOITENS"), true, cfg());
    abrirMapa();
    plat::LimparManipuladoresModais();
    responderSenha(true);
    responderDialogo([](TfrmControleMesaItensAcoes& f) { f.DefinirJustificativa(QStringLiteral("DESISTIU")); });
    TfrmControleMesa::Executar(acao(*mapa, "acCancelaItem"));
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', sit_001, id_usuario_cancelamento, justificativa_cancelamento) "
                               "from vendaitem where ven_001 = 1 and ite_001 = 1")),
              "2|2|DESISTIU");
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "0.00");
}

TEST_F(AcoesItens, JanelaDiretaFechaDepoisDaAcaoEAvisaSemItens)
{
    // Without items (the status rule keeps the keys off; the routine still refuses): the word, and the
    // window's ending.
    abrirJanela();
    RespondedorTeste r;
    r.esperar();
    EXPECT_EQ(acoesitens::ExecutarAcao(*mapa, janela.get(), acoesitens::TAcao::Cancelamento), acoesitens::TFim::Encerrar);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Esta venda não possui itens!")});
    janela.reset();
    mapa.reset();

    // A discount stored by the dialog itself, the total recomputed, the window closed.
    item(1, 1, "2", "5.00");
    fechou = false;
    abrirJanela();
    responderSenha(true);
    responderDialogo([](TfrmControleMesaItensAcoes& f) { f.DefinirDescontoValor(D("1")); });
    TfrmControleMesa::Executar(acao(*janela, "acDescontoItem"));
    EXPECT_TRUE(fechou);
    EXPECT_EQ(modosDialogo, QList<int>{TfrmControleMesaItensAcoes::ModoDesconto});
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', desconto, ite_005) from vendaitem where ite_001 = 1")),
              "1.00|9.00");
    EXPECT_EQ(v(QStringLiteral("select ven_009 from venda where ven_001 = 1")), "9.00");
    // A refused transfer prompt leaves the window open.
    janela.reset();
    mapa.reset();
    fechou = false;
    abrirJanela();
    plat::LimparManipuladoresModais();
    responderSenha(false);
    TfrmControleMesa::Executar(acao(*janela, "acTransferenciaItem"));
    EXPECT_FALSE(fechou);
}

TEST_F(AcoesItens, PainelDoMapaTemBotoesMenuEColunaDaHora)
{
    item(1, 1, "2", "5.00");
    abrirMapa();
    for (const char* nome : {"buAlterarQuant", "buCancelarItem", "buTransferenciaItem"}) {
        auto* b = mapa->findChild<QPushButton*>(QString::fromLatin1(nome));
        ASSERT_TRUE(b) << nome;
        EXPECT_TRUE(b->isEnabled()) << nome;
    }
    QStringList menu;
    for (QAction* a : mapa->cxGridVendaItem->actions())
        menu << a->objectName();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("acCancelaItem"), QStringLiteral("acDescontoItem"),
                                 QStringLiteral("acObservacaoItem"), QStringLiteral("acMostrarDataHoraLancamento")}));
    EXPECT_TRUE(mapa->cxGridVendaItem->isColumnHidden(4));
    acao(*mapa, "acMostrarDataHoraLancamento")->trigger();
    EXPECT_FALSE(mapa->cxGridVendaItem->isColumnHidden(4));
    acao(*mapa, "acMostrarDataHoraLancamento")->trigger();
    EXPECT_TRUE(mapa->cxGridVendaItem->isColumnHidden(4));
}

}  // namespace

namespace {

TEST(CopiaDasAcoesItens, CancelarUmaParteCancelaSoOSeuGrupoComOMotivo)
{
    // Lines 1-2 are one split item (group 1), 3-4 another (group 2), 5 a whole item.
    QList<lancamento::TItemLancamento> lista;
    const int grupos[] = {1, 1, 2, 2, 0};
    for (int n = 1; n <= 5; ++n) {
        lancamento::TItemLancamento i;
        i.nro_item = n;
        i.cod_status = 4;
        i.item_fracionado = grupos[n - 1];
        lista << i;
    }
    const QList<TItemVendaAcao> dialogo = acoesitens::ParaDialogo(lista, 1, 1, QStringLiteral("M"));
    ASSERT_EQ(dialogo.size(), 5);
    EXPECT_FALSE(dialogo.at(4).item_fracionado.has_value());
    QList<TItemVendaAcao> comMotivo = dialogo;
    comMotivo[3].justificativa_cancelamento = QStringLiteral("TROCOU");

    const struct {
        int exclusao;
        bool fracionado;
        const char* situacoes;
    } casos[] = {
        {2, true, "4|4|2|2|4"},
        {5, false, "4|4|4|4|2"},
        {3, false, "4|4|2|4|4"},  // a line number, not a group: only that line
        {0, false, "4|4|4|4|4"},
    };
    for (const auto& c : casos) {
        QList<lancamento::TItemLancamento> copia = lista;
        acoesitens::CopiarCancelamento(copia, comMotivo, c.exclusao, c.fracionado);
        QStringList situacoes;
        for (const lancamento::TItemLancamento& i : copia) {
            situacoes << QString::number(i.cod_status);
            if (i.cod_status == 2 && c.fracionado) {
                EXPECT_EQ(i.justificativa_cancelamento, QStringLiteral("TROCOU"));
            }
        }
        EXPECT_EQ(situacoes.join(QLatin1Char('|')).toStdString(), c.situacoes) << c.exclusao;
    }
}

}  // namespace
