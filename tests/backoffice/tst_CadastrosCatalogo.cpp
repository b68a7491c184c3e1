// The catalogue's small registers: their keys, the ingredient's cost reaching the products that use
// it in the save's transaction, deletes of used rows becoming inactivations, the promotions as the
// sale's discount lookup finds them, and the NCM register's checks.
#include "Estoque.h"
#include "FixtureCadastros.h"
#include "PostagensVenda.h"
#include "frmConfirmacaoSenha.h"
#include "frmDetalheCategoria.h"
#include "frmDetalheComposicao.h"
#include "frmDetalheOpcional.h"
#include "frmDetalhePromocao.h"
#include "frmDetalheUnidade.h"
#include "frmDetalhencm.h"

#include "ApoioCadastros.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace {

using plat::Decimal;
using testsupport::D;

class CadastrosCatalogo : public TesteCadastros {
protected:
    void TearDown() override
    {
        cadastros::AbrirPastaNoGerenciador = m_abrirPasta;
        TesteCadastros::TearDown();
    }

    // The supervisor's prompt answered by user 2 (confirmed) or with Esc.
    void responderSupervisor(bool confirmar)
    {
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [this, confirmar](QDialog* d) {
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            pedidos << c->campo_permissao;
            if (!confirmar) {
                c->btCancelaClick();
                return c->result();
            }
            c->edUsuario->setText(QStringLiteral("SUPERVISOR"));
            c->edSenha->setText(QStringLiteral("S2"));
            c->btConfirmaClick();
            return c->result();
        });
    }

    std::unique_ptr<TfrmDetalhePromocao> promocao(int id)
    {
        return std::make_unique<TfrmDetalhePromocao>(nullptr, QStringLiteral("id_promocao"), QStringLiteral("id_situacao"),
                                                     id, true, true, true);
    }

    QStringList pedidos;

private:
    std::function<void(const QString&)> m_abrirPasta = cadastros::AbrirPastaNoGerenciador;
};

TEST_F(CadastrosCatalogo, PrimeiraChaveDeCadaEmpresa)
{
    banco->executar(QStringLiteral(
        "insert into composicao (id_empresa, id_composicao, descricao, id_setor) values (2, 5, 'OUTRA', 1);"
        "insert into opcional (id_empresa, id_opcional, descricao) values (2, 6, 'OUTRA')"));
    testsupport::RespondedorTeste r;
    struct Caso {
        const char* tabela;
        std::function<std::unique_ptr<TfrmModeloCadastroSimples>()> criar;
        const char* consulta;
        const char* esperado;
    };
    const std::vector<Caso> casos = {
        {"unidades", [] {
             auto f = std::make_unique<TfrmDetalheUnidade>(nullptr, 0);
             f->edUnidade->setText(QStringLiteral("LITRO"));
             f->edSigla->setText(QStringLiteral("LT"));
             return f;
         }, "select uni_001 || '|' || uni_002 || '|' || sit_001 || '|' || usu_001_1 || '|' || (dat_001_1 is not null) "
            "from unidades where emp_001 = 1 and uni_003 = 'LT'", "3|LITRO|4|1|true"},
        {"categoria", [] {
             auto f = std::make_unique<TfrmDetalheCategoria>(nullptr, 0);
             f->edDescricao->setText(QStringLiteral("SOBREMESAS"));
             f->ckExibirIcone->setChecked(true);
             return f;
         }, "select cat_001 || '|' || cat_003 || '|' || b_exibir_icone || '|' || coalesce(arquivo_img, '<vazio>') || '|' || "
            "sit_001 from categoria where emp_001 = 1 and cat_002 = 'SOBREMESAS'", "3|1|true|<vazio>|4"},
        {"composicao", [] {
             auto f = std::make_unique<TfrmDetalheComposicao>(nullptr, 0);
             f->edDescricao->setText(QStringLiteral("FARINHA"));
             f->edValorCusto->setText(QStringLiteral("3,25"));
             f->cbUnidade->setCurrentIndex(f->cbUnidade->findData(2));
             f->cbSetor->setCurrentIndex(f->cbSetor->findData(2));
             return f;
         }, "select id_composicao || '|' || valor_custo || '|' || rendimento || '|' || id_unidade || '|' || id_setor || '|' "
            "|| id_situacao from composicao where id_empresa = 1", "1|3.25|100.00|2|2|4"},
        {"opcional", [] {
             auto f = std::make_unique<TfrmDetalheOpcional>(nullptr, 0);
             f->edDescricao->setText(QStringLiteral("BACON"));
             f->edValor->setText(QStringLiteral("2,00"));
             return f;
         }, "select id_opcional || '|' || descricao || '|' || valor || '|' || id_situacao from opcional where id_empresa = 1",
         "1|BACON|2.00|4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        auto f = c.criar();
        f->btSalvarClick();
        EXPECT_EQ(f->Estado(), TfrmModeloCadastroSimples::TEstado::Navegando);
        EXPECT_EQ(valor(QString::fromLatin1(c.consulta)), QString::fromLatin1(c.esperado));
    }
    EXPECT_TRUE(r.mensagens().isEmpty());
}

TEST_F(CadastrosCatalogo, CustoDoIngredienteChegaAosProdutos)
{
    produto(1, QStringLiteral("1"), "4.00", "10.00");
    banco->executar(QStringLiteral(
        "update materiais set mat_006 = 4.00, mat_018 = 25.00 where mat_001 = 1;"
        "insert into composicao (id_empresa, id_composicao, descricao, valor_custo, id_unidade, id_setor, id_situacao) "
        "values (1, 20, 'QUEIJO', 2.00, 1, 1, 4);"
        "insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao, codigo_sistema) "
        "values (1, 1, 2, 20, 1)"));
    testsupport::RespondedorTeste r;
    const auto mudarCusto = [](const char* custo) {
        TfrmDetalheComposicao f(nullptr, 20);
        f.btEditarClick();
        f.edValorCusto->setText(QString::fromLatin1(custo));
        f.btSalvarClick();
    };
    // Off: the products keep their figures.
    mudarCusto("3,00");
    EXPECT_EQ(valor(QStringLiteral("select mat_006 || '|' || mat_018 from materiais where mat_001 = 1")),
              QStringLiteral("4.00|25.00"));
    // On: composition 2 x 3.50 = 7.00; margin (10 / 11 - 1) x 100.
    banco->executar(QStringLiteral("update empresas set b_atualiza_custo_material_composicao = true where emp_001 = 1"));
    mudarCusto("3,50");
    EXPECT_EQ(valor(QStringLiteral("select mat_006 || '|' || mat_018 from materiais where mat_001 = 1")),
              QStringLiteral("7.00|-9.09"));
    // A product that cannot be written undoes the ingredient's cost with it.
    banco->executar(QStringLiteral(
        "create function tst_recusa() returns trigger language plpgsql as $$ begin raise exception 'recusado'; end $$;"
        "create trigger tst_recusa before update on materiais for each row execute function tst_recusa();"));
    r.esperar();
    EXPECT_FALSE(plat::ExecutarComando([&] { mudarCusto("5,00"); }));
    EXPECT_EQ(valor(QStringLiteral("select valor_custo from composicao where id_composicao = 20")), QStringLiteral("3.50"));
    EXPECT_FALSE(banco->conexao().emTransacao());
}

TEST_F(CadastrosCatalogo, ExclusaoDeRegistroUsadoViraInativacao)
{
    produto(1, QStringLiteral("1"));
    banco->executar(QStringLiteral(
        "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values (1, 1, 'BACON', 2, 4), "
        "(1, 2, 'OVO', 1, 4);"
        "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values (1, 1, 1, 1)"));
    struct Caso {
        const char* descricao;
        std::function<std::unique_ptr<TfrmModeloCadastroSimples>()> criar;
        const char* situacao;
    };
    const std::vector<Caso> casos = {
        {"a unit products use", [] { return std::make_unique<TfrmDetalheUnidade>(nullptr, 1); },
         "select sit_001 from unidades where emp_001 = 1 and uni_001 = 1"},
        {"a category products use", [] { return std::make_unique<TfrmDetalheCategoria>(nullptr, 1); },
         "select sit_001 from categoria where emp_001 = 1 and cat_001 = 1"},
        {"an optional a sale line carries", [] { return std::make_unique<TfrmDetalheOpcional>(nullptr, 1); },
         "select id_situacao from opcional where id_empresa = 1 and id_opcional = 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        testsupport::RespondedorTeste r;
        auto f = c.criar();
        r.responderProxima(true);
        r.responderProxima(true);
        f->btExcluirClick();
        EXPECT_EQ(r.mensagens().size(), 2);
        EXPECT_EQ(valor(QString::fromLatin1(c.situacao)), QStringLiteral("3"));
    }
    // Unused, the optional is deleted.
    testsupport::RespondedorTeste r;
    TfrmDetalheOpcional f(nullptr, 2);
    r.responderProxima(true);
    f.btExcluirClick();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from opcional where id_opcional = 2")), QStringLiteral("0"));
}

TEST_F(CadastrosCatalogo, IconesDaCategoria)
{
    QDir().mkpath(TfrmDetalheCategoria::PastaIcones());
    for (const char* nome : {"a.png", "b.png"}) {
        QImage i(8, 8, QImage::Format_RGB32);
        i.fill(Qt::blue);
        ASSERT_TRUE(i.save(TfrmDetalheCategoria::PastaIcones() + QString::fromLatin1(nome)));
    }
    QStringList abertas;
    cadastros::AbrirPastaNoGerenciador = [&](const QString& p) { abertas << p; };
    testsupport::RespondedorTeste r;
    TfrmDetalheCategoria f(nullptr, 1);
    ASSERT_EQ(f.grIcones->count(), 2);
    EXPECT_TRUE(f.lbPastaImagens->text().startsWith(QStringLiteral("Formato obrigatório: PNG\nDimensões ideais: 64 x 64\n"
                                                                   "Pasta de imagens:\n")));
    f.EscolherIcone(1);  // browsing: nothing
    f.btEditarClick();
    f.EscolherIcone(1);
    f.btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select arquivo_img from categoria where cat_001 = 1 and emp_001 = 1")),
              TfrmDetalheCategoria::PastaIcones() + QStringLiteral("b.png"));
    f.btAbrirPasta->click();
    EXPECT_EQ(abertas, QStringList{TfrmDetalheCategoria::PastaIcones()});
}

TEST_F(CadastrosCatalogo, PromocaoPedeSupervisorEDesconto)
{
    // Refused: the form is not created.
    responderSupervisor(false);
    testsupport::RespondedorTeste r;
    EXPECT_FALSE(plat::ExecutarComando([&] { promocao(0); }));
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("b_acesso_promocao")});
    EXPECT_TRUE(r.mensagens().isEmpty());

    responderSupervisor(true);
    auto f = promocao(0);
    EXPECT_EQ(f->id_usuario_promocao, 2);
    EXPECT_EQ(f->lbSituacao->text(), QStringLiteral("ATIVA"));
    EXPECT_EQ(f->btAtivacao->text(), QStringLiteral("Desativar promoção"));
    f->edDescricao->setText(QStringLiteral("HAPPY HOUR"));
    f->edDesconto->setText(QStringLiteral("0"));
    r.esperar();
    EXPECT_FALSE(plat::ExecutarComando([&] { f->btSalvarClick(); }));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Informe o desconto da promoção!"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);
    EXPECT_EQ(f->Estado(), TfrmModeloCadastroSimples::TEstado::Inserindo);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from promocao")), QStringLiteral("0"));

    // The switch, then a category whose name is shown.
    f->btAtivacaoClick();
    EXPECT_EQ(f->lbSituacao->text(), QStringLiteral("INATIVO(A)"));
    EXPECT_EQ(f->btAtivacao->text(), QStringLiteral("Ativar promoção"));
    f->btAtivacaoClick();
    f->edDesconto->setText(QStringLiteral("15"));
    f->edCategoria->setText(QStringLiteral("2"));
    f->AtualizarDescricoes();
    EXPECT_EQ(f->lbCategoria->text(), QStringLiteral("PRATOS"));
    f->btSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("select id_promocao || '|' || desconto || '|' || id_categoria || '|' || id_situacao "
                                   "|| '|' || dia_seg from promocao")),
              QStringLiteral("1|15.00|2|4|false"));
    // Saved, the promotion shows its stored status's name; an edit keeps it until the switch is pressed.
    EXPECT_EQ(f->lbSituacao->text(), QStringLiteral("ATIVO"));
    f->btEditar->click();
    EXPECT_EQ(f->lbSituacao->text(), QStringLiteral("ATIVO"));
    f->btAtivacaoClick();
    EXPECT_EQ(f->lbSituacao->text(), QStringLiteral("INATIVO(A)"));
}

TEST_F(CadastrosCatalogo, PromocoesGravadasSaoAsQueAVendaEncontra)
{
    produto(1, QStringLiteral("1"));
    banco->executar(QStringLiteral("update materiais set cat_001 = 2 where mat_001 = 1"));
    responderSupervisor(true);
    testsupport::RespondedorTeste r;
    const auto gravar = [&](const char* desconto, const char* categoria, const char* produtoId, bool ativa,
                            const QList<int>& tipos) {
        auto f = promocao(0);
        f->edDescricao->setText(QStringLiteral("PROMO ") + QString::fromLatin1(desconto));
        f->edDesconto->setText(QString::fromLatin1(desconto));
        f->edCategoria->setText(QString::fromLatin1(categoria));
        f->edProduto->setText(QString::fromLatin1(produtoId));
        for (QCheckBox* d : f->ckDias)
            d->setChecked(true);
        for (int t : tipos)
            f->ckTipos.at(t)->setChecked(true);
        if (!ativa)
            f->btAtivacaoClick();
        f->btSalvarClick();
    };
    enum { Mesa, Delivery, Comanda, Balcao, Pdv };
    gravar("30", "", "", true, {Mesa, Delivery, Comanda, Balcao, Pdv});  // neither category nor product
    gravar("50", "2", "", false, {Mesa, Delivery, Comanda, Balcao, Pdv});  // inactive
    gravar("10", "2", "", true, {Mesa, Pdv});
    gravar("20", "", "1", true, {Mesa, Comanda});
    EXPECT_EQ(valor(QStringLiteral("select string_agg(id_promocao || ':' || desconto, ',' order by id_promocao) "
                                   "from promocao")),
              QStringLiteral("1:30.00,2:50.00,3:10.00,4:20.00"));
    struct Caso {
        const char* tipo;
        int categoria;
        int produto;
        const char* desconto;  // nullptr: none
    };
    const Caso casos[] = {
        {"M", 2, 1, "10.00"},   // both match: the lower id wins
        {"C", 2, 1, "20.00"},   // only the product's promotion is valid for tabs
        {"E", 2, 1, "10.00"},   // an order for later counts as PDV
        {"P", 9, 1, nullptr},   // the product's promotion is not for the PDV
        {"D", 2, 1, nullptr},   // the inactive one never applies
        {"B", 0, 0, nullptr},   // no category nor product never matches
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        Decimal percentual;
        const bool achou = BuscarDescontoPromocao(QString::fromLatin1(c.tipo), c.categoria, c.produto, percentual);
        EXPECT_EQ(achou, c.desconto != nullptr);
        if (c.desconto) {
            EXPECT_EQ(percentual, D(c.desconto));
        }
    }
    EXPECT_TRUE(r.mensagens().isEmpty());
}

TEST_F(CadastrosCatalogo, CadastroDeNcm)
{
    banco->executar(QStringLiteral("insert into ncm (ncm_codigo, ncm_descricao) values ('22021000', 'AGUAS')"));
    testsupport::RespondedorTeste r;
    TfrmDetalhencm f(nullptr);
    f.show();
    EXPECT_FALSE(f.edCodigo->isEnabled());
    EXPECT_TRUE(f.btNovo->isEnabled());
    EXPECT_TRUE(f.btCancelar->isEnabled());
    EXPECT_FALSE(f.btSalvar->isEnabled());
    f.btNovoClick();
    struct Caso {
        const char* codigo;
        const char* descricao;
        const char* mensagem;
        const char* foco;
    };
    const Caso casos[] = {
        {"  ", "AGUA", "CAMPO CÓDIGO NÃO PODE SER VAZIO", "edCodigo"},
        {"123", " ", "CAMPO DESCIÇÃO NÃO PODE SER VAZIO", "edDescricao"},
        {" 22021000 ", "AGUA", "NCM JÁ CADASTRADOR, POR FAVOR INFORME UM NCM SEM CADASTRO", "edCodigo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        r.limpar();
        r.esperar();
        f.edCodigo->setText(QString::fromLatin1(c.codigo));
        f.edDescricao->setText(QString::fromLatin1(c.descricao));
        EXPECT_FALSE(plat::ExecutarComando([&] { f.btSalvarClick(); }));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("ALERTA"));
        EXPECT_EQ(r.mensagens().at(0).texto, QString::fromUtf8(c.mensagem));
        ASSERT_NE(f.focusWidget(), nullptr);
        EXPECT_EQ(f.focusWidget()->objectName(), QString::fromLatin1(c.foco));
    }
    r.limpar();
    r.esperar();
    f.edCodigo->setText(QStringLiteral(" 04011010 "));
    f.btSalvarClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("NCM CADASTRADO COM SUCESSO")});
    EXPECT_EQ(valor(QStringLiteral("select ncm_descricao from ncm where ncm_codigo = '04011010'")), QStringLiteral("AGUA"));
    EXPECT_FALSE(f.edCodigo->isEnabled());
    // "Excluir" removes the one saved last.
    f.btCancelarClick();
    r.responderProxima(true);
    f.btExcluirClick();
    EXPECT_EQ(valor(QStringLiteral("select count(*) from ncm")), QStringLiteral("1"));
}

}  // namespace
