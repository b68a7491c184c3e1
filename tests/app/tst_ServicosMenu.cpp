// The main window's shared services: supervisor and own-password prompts, justification, the access
// and open-register checks.
#include "FixtureApp.h"
#include "frmConfirmacaoSenha.h"
#include "frmMemo.h"
#include "ConfigArquivo.h"
#include "frmMenu.h"

#include <VOZaPosPrinter.h>

#include <Abortar.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class ServicosMenu : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("GARCOM"), QStringLiteral("G1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        inserirUsuario(3, QStringLiteral("EXGERENTE"), QStringLiteral("G3"), 3);
        inserirUsuario(4, QStringLiteral("DEMITIDO"), QStringLiteral("G4"), 4, true);
        banco->executar(QStringLiteral("update usuarios set b_cancelamento_mesa = true where usu_001 in (2, 3, 4)"));
        menu = iniciarMenu();
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        Projeto.sUsuario = QStringLiteral("Usuário GARCOM");
        Projeto.sLoginUsuario = QStringLiteral("GARCOM");
    }
    void TearDown() override
    {
        menu.reset();
        TesteApp::TearDown();
    }

    // The prompt answered with one login after another; the last answer is Esc.
    void responder(const QStringList& tentativas)
    {
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [tentativas](QDialog* d) {
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            for (const QString& t : tentativas) {
                c->edUsuario->setText(t.section(QLatin1Char('/'), 0, 0));
                c->edSenha->setText(t.section(QLatin1Char('/'), 1));
                c->btConfirmaClick();
                if (c->Tag == 1)
                    return c->result();
            }
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(c->edSenha, &esc);
            return c->result();
        });
    }

    std::unique_ptr<TfrmMenu> menu;
};

TEST_F(ServicosMenu, ConfirmacaoSenhaPorDireito)
{
    const struct {
        const char* direito;
        QStringList tentativas;
        bool confirmado;
        int id;
        QStringList mensagens;
    } casos[] = {
        {"b_cancelamento_mesa", {QStringLiteral("gerente/g2")}, true, 2, {}},
        {"B_CANCELAMENTO_MESA", {QStringLiteral("GERENTE/G2")}, true, 2, {}},
        {"b_cancelamento_mesa", {QStringLiteral("garcom/g1")}, false, 0, {QStringLiteral("Usuário Usuário GARCOM não permitido!")}},
        {"b_cancelamento_mesa",
         {QStringLiteral("garcom/g1"), QStringLiteral("gerente/g2")},
         true,
         2,
         {QStringLiteral("Usuário Usuário GARCOM não permitido!")}},
        {"b_cancelamento_mesa", {QStringLiteral("gerente/errada")}, false, 0, {QStringLiteral("Usuário ou senha inválidos!")}},
        {"b_cancelamento_mesa", {QStringLiteral("exgerente/g3")}, false, 0, {QStringLiteral("Usuário ou senha inválidos!")}},
        {"b_cancelamento_mesa", {QStringLiteral("demitido/g4")}, false, 0, {QStringLiteral("Usuário ou senha inválidos!")}},
        // Own password: the lookup is limited to the logged-in user.
        {"true", {QStringLiteral("GARCOM/g1")}, true, 1, {}},
        {"TRUE", {QStringLiteral("GERENTE/G2")}, false, 0, {QStringLiteral("Usuário ou senha inválidos!")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.direito) + " " + c.tentativas.join(QLatin1Char(',')).toStdString());
        testsupport::RespondedorTeste r;
        r.esperar(int(c.mensagens.size()));
        responder(c.tentativas);
        int id = -1;
        EXPECT_EQ(menu->ConfirmacaoSenha(QString::fromLatin1(c.direito), id), c.confirmado);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(r.textos(), c.mensagens);
    }
}

TEST_F(ServicosMenu, ConfirmacaoSimplesPreencheOLoginERecusaOutro)
{
    testsupport::RespondedorTeste r;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
        auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
        EXPECT_EQ(c->edUsuario->text(), QStringLiteral("GARCOM"));
        EXPECT_EQ(c->controleFocado(), c->edSenha);
        c->edSenha->setText(QStringLiteral("G1"));
        c->btConfirmaClick();
        return c->result();
    });
    EXPECT_TRUE(menu->ConfirmacaoSenhaSimples());
}

TEST_F(ServicosMenu, DireitoDesconhecidoNuncaVaiAoSql)
{
    testsupport::RespondedorTeste r;
    r.esperar(1);  // the error report
    responder({QStringLiteral("gerente/g2")});
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [](QDialog* d) {
        auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
        c->edUsuario->setText(QStringLiteral("gerente"));
        c->edSenha->setText(QStringLiteral("g2"));
        plat::ExecutarComando([c] { c->btConfirmaClick(); });
        return c->result();
    });
    int id = 0;
    EXPECT_FALSE(menu->ConfirmacaoSenha(QStringLiteral("true) or (1=1"), id));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("Permissão desconhecida")));
}

TEST_F(ServicosMenu, JustificativaEmBrancoFicaAbertaECancelarDaVazio)
{
    testsupport::RespondedorTeste r;
    r.esperar(1);
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [](QDialog* d) {
        auto* m = static_cast<TfrmMemo*>(d);
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Cancelamento"));
        EXPECT_EQ(m->lbTitulo->text(), QStringLiteral("Item"));
        EXPECT_EQ(m->edTitulo->text(), QStringLiteral("1 X CERVEJA"));
        m->Memo1->setPlainText(QStringLiteral("   "));
        m->btConfirmaClick();
        EXPECT_EQ(m->controleFocado(), m->Memo1);
        EXPECT_NE(m->result(), QDialog::Accepted);
        m->Memo1->setPlainText(QStringLiteral("  cliente desistiu "));
        EXPECT_EQ(m->lbNumCaracteres->text(), QStringLiteral("16 Caracter(es)"));
        m->btConfirmaClick();
        return m->result();
    });
    EXPECT_EQ(SolicitarJustificativa(QStringLiteral("Cancelamento"), QStringLiteral("Item"), QStringLiteral("1 X CERVEJA")),
              QStringLiteral("cliente desistiu"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("É necessário informar uma justificativa.")});

    plat::RegistrarManipuladorModal(QStringLiteral("TfrmMemo"), [](QDialog* d) {
        auto* m = static_cast<TfrmMemo*>(d);
        m->Memo1->setPlainText(QStringLiteral("digitado e desistido"));
        m->btCancelaClick();
        return m->result();
    });
    EXPECT_EQ(SolicitarJustificativa(QStringLiteral("C"), QStringLiteral("T"), QStringLiteral("X")), QString());
}

TEST_F(ServicosMenu, VerificacoesTerminamACriacaoEmSilencioDepoisDaMensagem)
{
    testsupport::RespondedorTeste r;
    // A module constructor that calls the checks is cancelled: its command runs nothing further.
    bool passou = false;
    r.esperar(1);
    EXPECT_FALSE(plat::ExecutarComando([&] {
        menu->VerificaPermissaoAcesso(false);
        passou = true;
    }));
    EXPECT_FALSE(passou);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Acesso negado para o usuário Usuário GARCOM!"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Aviso);

    r.limpar();
    r.esperar(1);
    Projeto.iIDCaixa = 0;
    EXPECT_FALSE(plat::ExecutarComando([&] {
        menu->VerificaCaixaAberto();
        passou = true;
    }));
    EXPECT_FALSE(passou);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Não existe caixa aberto para o usuário Usuário GARCOM!")});
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);

    r.limpar();
    Projeto.iIDCaixa = 5;
    EXPECT_TRUE(plat::ExecutarComando([&] {
        menu->VerificaPermissaoAcesso(true);
        menu->VerificaCaixaAberto();
    }));
    EXPECT_TRUE(r.mensagens().isEmpty());
}

TEST_F(ServicosMenu, ConfiguraImpressoraPOSLeOArquivoDoPapelEAvisaQuandoFalta)
{
    testsupport::RespondedorTeste r;
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("caixa"));
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("/CONF/IMP_CAIXA.xml")));
    r.esperar(1);
    EXPECT_FALSE(menu->ConfiguraImpressoraPOS(QStringLiteral("caixa")));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto,
              QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n"
                             "Configuração do modo ESC/POS da impressora CAIXA não encontrada!"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
    EXPECT_FALSE(menu->VOZaPosPrinter1->Ativo());

    const QString saida = pasta() + QStringLiteral("/cupom.prn");
    GravarConfigInteiro(QStringLiteral("MODELO"), 0, arquivo);
    GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, arquivo);
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 42, arquivo);
    GravarConfigInteiro(QStringLiteral("LINHASPULAR"), 3, arquivo);
    GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);
    GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
    GravarConfigInteiro(QStringLiteral("KC1"), 48, arquivo);
    r.limpar();
    ASSERT_TRUE(menu->ConfiguraImpressoraPOS(QStringLiteral("Caixa")));
    TVOZaPosPrinter& p = *menu->VOZaPosPrinter1;
    EXPECT_TRUE(p.Ativo());
    EXPECT_EQ(p.Porta(), QStringLiteral("FILE:") + saida);
    EXPECT_EQ(p.ColunasFonteNormal, 42);
    EXPECT_EQ(p.LinhasEntreCupons, 3);
    EXPECT_EQ(p.PaginaDeCodigo, TVOZaPosPaginaCodigo::pc1252);
    EXPECT_TRUE(p.TraduzirTags());
    EXPECT_FALSE(p.IgnorarTags());
    EXPECT_EQ(p.ConfigLogo.KeyCode1, 48);
    EXPECT_TRUE(p.CortaPapel);
    EXPECT_EQ(p.LinhasBuffer, 0);  // a missing key gives 0
    EXPECT_TRUE(r.mensagens().isEmpty());
}

TEST_F(ServicosMenu, GavetaComPortaInvalidaAvisaESoAbortaQuandoPedido)
{
    testsupport::RespondedorTeste r;
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigTexto(QStringLiteral("CBPORTAIMPGAVETA"), QStringLiteral("FILE:/nao/existe/gaveta.prn"), cfg);
    r.esperar(1);
    EXPECT_TRUE(plat::ExecutarComando([&] { menu->AbrirGaveta(false); }));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(
        QStringLiteral("Erro ao abrir a gaveta, verifique as configurações! Detalhes do erro:\r\n")));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Aviso);
    EXPECT_FALSE(menu->VOZaPosPrinter1->Ativo());
    r.limpar();
    r.esperar(1);
    EXPECT_FALSE(plat::ExecutarComando([&] { menu->AbrirGaveta(true); }));
    EXPECT_EQ(r.mensagens().size(), 1);
}

TEST_F(ServicosMenu, AvisoDeEstoqueMinimo)
{
    banco->executar(QStringLiteral("insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL'), (2, 1, 'BAR')"));
    banco->executar(QStringLiteral(
        "insert into materiais (emp_001, mat_001, mat_003, mat_014, id_setor) values "
        "(1, 10, 'CERVEJA', 5, 2), (1, 11, 'AGUA', 0, 1), (1, 12, 'SUCO', null, 1)"));
    banco->executar(QStringLiteral(
        "insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values "
        "(10, 2, 1, 7), (10, 1, 1, 100), (11, 1, 1, 0), (12, 1, 1, 0)"));
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    for (const char* chave : {"CKAVISAESTOQUEMINIMOMESA", "CKAVISAESTOQUEMINIMOPDV"})
        GravarConfigLogico(QString::fromLatin1(chave), true, cfg);
    const struct {
        int material;
        const char* tipo;
        const char* quantidade;
        bool avisa;
    } casos[] = {
        {10, "m", "2", true},      // 7 - 2 <= 5, counted in the product's own sector
        {10, "M", "1", false},     // 7 - 1 > 5
        {10, "M", "1.5", false},
        {10, "M", "2.001", true},
        {10, "P", "3", true},      // PDV setting
        {10, "X", "3", true},      // any other type uses the PDV setting
        {10, "D", "3", false},     // delivery warning off
        {10, "B", "3", false},
        {11, "M", "1", false},     // minimum 0: never
        {12, "M", "1", false},     // no minimum: never
        {99, "M", "1", false},     // no such product
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.material) + c.tipo + c.quantidade);
        testsupport::RespondedorTeste r;
        r.esperar(c.avisa ? 1 : 0);
        menu->AvisaEsoqueMinimo(c.material, QString::fromLatin1(c.tipo), plat::Decimal::deTexto(QString::fromLatin1(c.quantidade)));
        EXPECT_EQ(r.mensagens().size(), c.avisa ? 1 : 0);
        if (c.avisa && !r.mensagens().isEmpty()) {
            EXPECT_EQ(r.mensagens().at(0).texto,
                      QStringLiteral("O produto CERVEJA atingiu seu estoque mínimo!\r\nEstoque atual: 7,000\r\nEstoque mínimo: 5,000"));
            EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
        }
    }
}

}  // namespace
