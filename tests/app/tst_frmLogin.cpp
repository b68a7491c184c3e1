// The login dialog: company list, the checks in order, the password forms, the state record and the
// completion of the login as a user types it.
#include "ConfigArquivo.h"
#include "FixtureApp.h"
#include "frmConfirmacaoSenha.h"
#include "frmLogin.h"
#include "frmNovaSenha.h"

#include <Segredos.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

// Each test starts with the same five users and no company; it adds the companies it needs,
// because their number changes how the dialog opens. The dialog is never run modally: abrir()
// makes it and calls its show handler, entrar() fills the fields and calls the button's handler,
// and the test then reads the dialog, the global Projeto and the stored password.
class Login : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirUsuario(1, QStringLiteral("JOAO"), QStringLiteral("SENHA1"));
        // This user and the next have the same password as JOAO, so a refusal can come only from
        // the 3 here or the true below. ANTIGO passes 4 and false in those places and is let in.
        inserirUsuario(2, QStringLiteral("INATIVO"), QStringLiteral("SENHA1"), 3);
        inserirUsuario(3, QStringLiteral("DEMITIDO"), QStringLiteral("SENHA1"), 4, true);
        inserirUsuario(4, QStringLiteral("ADMIN"), QStringLiteral("ADM"));
        inserirUsuario(5, QStringLiteral("ANTIGO"), QStringLiteral("ABC123"), 4, false, true);  // clear, older data
    }

    // FormShow is called by hand because no modal loop runs here; it leaves the company list
    // ready. The caller owns the dialog, and a new one for each attempt starts with a fresh result
    // and Tag.
    std::unique_ptr<TfrmLogin> abrir()
    {
        auto d = std::make_unique<TfrmLogin>();
        d->FormShow();
        return d;
    }

    // empresa is a position in the list, not a company id: 0 is the "SELECIONE..." line and 1 the
    // first company. Success needs both marks of a finished login, the Accepted result and Tag 1;
    // either one alone returns false.
    bool entrar(TfrmLogin& d, const QString& login, const QString& senha, int empresa)
    {
        d.edUsuario->setText(login);
        d.edSenha->setText(senha);
        d.cbEmpresa->setCurrentIndex(empresa);
        d.btnEntrarClick();
        return d.result() == QDialog::Accepted && d.Tag == 1;
    }

    // Reads the column straight from the database, so a test sees the stored form itself, clear
    // text or hash, and not what the dialog makes of it.
    QString senhaGuardada(int id)
    {
        return banco->valor(QStringLiteral("select usu_004 from usuarios where usu_001 = %1").arg(id));
    }
};

TEST_F(Login, VerificacoesEmOrdemComMensagensEFoco)
{
    // Two companies keep the list at position 0 on opening. With a single one the dialog selects
    // it by itself, and "no company chosen" could not be told apart.
    inserirEmpresa(1, QStringLiteral("Bar Um"));
    inserirEmpresa(2, QStringLiteral("Bar Dois"));
    // The second row lacks all three values and still gets only the user message, which shows that
    // check comes first. A login of blanks counts as empty. The last five rows share one message,
    // so the user can't tell an unknown login from a wrong password or a blocked user. Only that
    // refusal empties the password box; a missing field leaves it as typed.
    const struct {
        const char* login;
        const char* senha;
        int empresa;
        const char* mensagem;
        plat::Icone icone;
        const char* foco;
        const char* senhaDepois;  // what the password box holds after the message
    } casos[] = {
        {"  ", "x", 1, "Favor informar o Usuário.", plat::Icone::Nenhum, "edUsuario", "x"},
        {"", "", 0, "Favor informar o Usuário.", plat::Icone::Nenhum, "edUsuario", ""},
        {"joao", "", 1, "Favor informar a Senha.", plat::Icone::Nenhum, "edSenha", ""},
        {"joao", "SENHA1", 0, "Favor selecionar a Empresa.", plat::Icone::Nenhum, "cbEmpresa", "SENHA1"},
        {"joao", "errada", 1, "Usuário não permitido.", plat::Icone::Informacao, "edUsuario", ""},
        {"ninguem", "SENHA1", 1, "Usuário não permitido.", plat::Icone::Informacao, "edUsuario", ""},
        {"inativo", "SENHA1", 1, "Usuário não permitido.", plat::Icone::Informacao, "edUsuario", ""},
        {"demitido", "SENHA1", 1, "Usuário não permitido.", plat::Icone::Informacao, "edUsuario", ""},
        {"joao", "' or ''='", 1, "Usuário não permitido.", plat::Icone::Informacao, "edUsuario", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.senha);
        testsupport::RespondedorTeste r;
        r.esperar(1);
        // Projeto is global and outlives the dialog. Zeroing it on each turn makes the two zero
        // checks at the end speak for this row alone.
        ZerarProjeto();
        auto d = abrir();
        EXPECT_FALSE(entrar(*d, QString::fromUtf8(c.login), QString::fromUtf8(c.senha), c.empresa));
        // An ASSERT, because the lines below index the first message and must not run on an empty
        // list.
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().at(0).texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(r.mensagens().at(0).icone, c.icone);
        ASSERT_TRUE(d->controleFocado());
        EXPECT_EQ(d->controleFocado()->objectName(), QString::fromUtf8(c.foco));
        EXPECT_EQ(d->edSenha->text(), QString::fromUtf8(c.senhaDepois));
        EXPECT_EQ(Projeto.iUsuario, 0);  // nothing changes before the last step
        EXPECT_EQ(Projeto.iEmp, 0);
    }
}

TEST_F(Login, PrimeiraSenhaDeQuemAindaNaoTem)
{
    inserirEmpresa(1, QStringLiteral("Bar Um"));
    inserirUsuario(6, QStringLiteral("NOVO"), QStringLiteral("x"));
    inserirUsuario(7, QStringLiteral("VAZIO"), QStringLiteral("x"));
    // The two forms of "no password", null and the empty text, must both lead to the new-password
    // dialog. The users are inserted with a password first and lose it here.
    banco->executar(QStringLiteral("update usuarios set usu_004 = null where usu_001 = 6;"
                                   "update usuarios set usu_004 = '' where usu_001 = 7"));
    // The order of the rows matters. "novo" is cancelled first and nothing is stored, so the third
    // row still finds that user without a password; the other way round, the dialog would not open
    // for the cancelled case.
    const struct {
        const char* login;
        const char* digitada;  // in the new-password dialog; nullptr: the dialog is cancelled
        const char* mensagem;
        bool gravada;
    } casos[] = {
        {"novo", nullptr, "É necessário informar uma senha para entrar no Sistema.", false},
        {"vazio", "nova1", "Favor tente entrar no Sistema com sua Nova Senha.", true},
        {"novo", "primeira", "Favor tente entrar no Sistema com sua Nova Senha.", true},
        // A user with a password is never asked for a new one.
        {"joao", "outra", "Favor informar a Senha.", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.login);
        testsupport::RespondedorTeste r;
        r.esperar(1);
        int dialogos = 0;
        // The handler stands in for the modal run of the dialog registered under this name, and
        // what it returns is taken as the dialog's result. It holds references to variables of
        // this turn, so it has to be removed before the turn ends.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmNovaSenha"), [&](QDialog* d) {
            ++dialogos;
            auto* n = static_cast<TfrmNovaSenha*>(d);
            // A cancel is played by returning Rejected without touching the dialog. The int() is
            // needed because the lambda's two returns must have one type, and result() is an int.
            if (!c.digitada)
                return int(QDialog::Rejected);
            n->edNovaSenha->setText(QString::fromUtf8(c.digitada));
            n->btConfirmaClick();
            return n->result();
        });
        // Needed on every turn: a row with gravada set ends in a successful login, which fills
        // Projeto. Without this, the third row would start with the id 7 left by "vazio".
        ZerarProjeto();
        auto d = abrir();
        // The login stays refused even when a new password was just stored; the user has to enter
        // again with it.
        EXPECT_FALSE(entrar(*d, QString::fromUtf8(c.login), QString(), 1));
        EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8(c.mensagem)});
        // Wrapped in QByteArray to compare the letters; == between two const char pointers would
        // compare addresses.
        EXPECT_EQ(dialogos, QByteArray(c.login) == "joao" ? 0 : 1);
        EXPECT_EQ(Projeto.iUsuario, 0);
        // The new password, upper-cased, is the one the next login takes.
        if (c.gravada) {
            EXPECT_TRUE(entrar(*d, QString::fromUtf8(c.login), QString::fromUtf8(c.digitada), 1));
        }
        plat::LimparManipuladoresModais();
    }
    // Kept as a hash, never in clear.
    EXPECT_TRUE(plat::EhHashSenha(senhaGuardada(6)));

    // An empty new password is refused inside the dialog, which stays open.
    testsupport::RespondedorTeste r;
    r.esperar(1);
    TfrmNovaSenha n;
    n.btConfirmaClick();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("É necessário informar uma senha.")});
    EXPECT_EQ(n.Tag, 0);
    // Typed key by key, since the box turns the letters to capitals itself: "abc" must read "ABC"
    // both in the box and from senha().
    QTest::keyClicks(n.edNovaSenha, QStringLiteral("abc"));
    EXPECT_EQ(n.senha(), QStringLiteral("ABC"));
    EXPECT_EQ(n.edNovaSenha->text(), QStringLiteral("ABC"));
}

TEST_F(Login, LoginMinusculoComBrancosPreencheOProjeto)
{
    inserirEmpresa(1, QStringLiteral("Bar Um"));
    inserirEmpresa(2, QStringLiteral("Bar Dois"));
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigTexto(QStringLiteral("EDSMTPHOST"), QStringLiteral("smtp.exemplo.com.br"), cfg);
    GravarConfigTexto(QStringLiteral("EDSMTPUSUARIO"), QStringLiteral("caixa@exemplo.com.br"), cfg);
    // Protected before it is written, because the login turns the setting back into clear text:
    // the last check of this test expects "mail-secreto" again.
    GravarConfigTexto(QStringLiteral("EDSMTPSENHA"), plat::ProtegerSegredo(QStringLiteral("mail-secreto")), cfg);
    testsupport::RespondedorTeste r;
    auto d = abrir();
    // isVisibleTo asks whether the list would show if the dialog did. The dialog is never shown
    // here, so isVisible would be false in every case.
    EXPECT_TRUE(d->cbEmpresa->isVisibleTo(d.get()));
    EXPECT_EQ(d->cbEmpresa->itemText(0), QStringLiteral("SELECIONE..."));
    // The list shows the name in capitals, while Projeto.sEmp below keeps it as stored: "BAR DOIS"
    // here, "Bar Dois" there.
    EXPECT_EQ(d->cbEmpresa->itemText(2), QStringLiteral("BAR DOIS"));
    EXPECT_EQ(d->cbEmpresa->currentIndex(), 0);
    EXPECT_TRUE(d->loginsAtivos().contains(QStringLiteral("JOAO")));
    EXPECT_FALSE(d->loginsAtivos().contains(QStringLiteral("INATIVO")));
    EXPECT_TRUE(d->lbVersao->text().startsWith(QStringLiteral("Versão ")));

    // The login is trimmed and put in capitals, and the password put in capitals, before they are
    // compared: "  joao " finds JOAO and "senha1" matches SENHA1. Position 2 is the second
    // company, whose id is also 2.
    ASSERT_TRUE(entrar(*d, QStringLiteral("  joao "), QStringLiteral("senha1"), 2));
    EXPECT_EQ(Projeto.iEmp, 2);
    EXPECT_EQ(Projeto.sEmp, QStringLiteral("Bar Dois"));
    EXPECT_EQ(Projeto.iUsuario, 1);
    EXPECT_EQ(Projeto.sUsuario, QStringLiteral("Usuário JOAO"));
    EXPECT_EQ(Projeto.sLoginUsuario, QStringLiteral("JOAO"));
    EXPECT_EQ(Projeto.sSoftwareHouse, QStringLiteral("Talvora"));
    EXPECT_TRUE(Projeto.sInfoDevSistema1.startsWith(QStringLiteral("Desenvolvido por Talvora ")));
    EXPECT_TRUE(Projeto.sInfoDevSistema2.startsWith(QStringLiteral("Desenvolvido por Talvora Fones: ")));
    EXPECT_FALSE(Projeto.sSiteDevSistema.isEmpty());
    EXPECT_EQ(Projeto.MailHost, QStringLiteral("smtp.exemplo.com.br"));
    EXPECT_EQ(Projeto.MailPort, 465);  // the default port of implicit TLS
    EXPECT_EQ(Projeto.MailUsername, QStringLiteral("caixa@exemplo.com.br"));
    EXPECT_EQ(Projeto.MailPassword, QStringLiteral("mail-secreto"));
}

TEST_F(Login, UmaEmpresaSoEscondeALista)
{
    inserirEmpresa(1, QStringLiteral("Única"));
    testsupport::RespondedorTeste r;
    auto d = abrir();
    EXPECT_FALSE(d->cbEmpresa->isVisibleTo(d.get()));
    EXPECT_FALSE(d->lbEmpresa->isVisibleTo(d.get()));
    EXPECT_EQ(d->cbEmpresa->currentIndex(), 1);
    // The fields are filled here and not through entrar(), which would set the list's position
    // itself and hide whether the dialog had selected the only company.
    d->edUsuario->setText(QStringLiteral("JOAO"));
    d->edSenha->setText(QStringLiteral("SENHA1"));
    d->btnEntrarClick();
    EXPECT_EQ(Projeto.iEmp, 1);
}

TEST_F(Login, AdminSemEmpresaEntraComEmpresaZero)
{
    testsupport::RespondedorTeste r;
    auto d = abrir();  // no company at all
    // Position 0 is refused when there are companies to choose from. Here there are none, and the
    // login is completed with iEmp left at 0.
    ASSERT_TRUE(entrar(*d, QStringLiteral("admin"), QStringLiteral("adm"), 0));
    EXPECT_EQ(Projeto.iEmp, 0);
    EXPECT_EQ(Projeto.iUsuario, 4);
}

TEST_F(Login, SenhaEmClaroEhAceitaUmaVezETrocadaPeloHash)
{
    testsupport::RespondedorTeste r;
    // Makes sure the starting point is clear text; if the row were already hashed, the rest would
    // prove nothing about the change.
    ASSERT_EQ(senhaGuardada(5), QStringLiteral("ABC123"));
    inserirEmpresa(1, QStringLiteral("Bar"));
    inserirEmpresa(2, QStringLiteral("Outro Bar"));
    auto d = abrir();
    ASSERT_TRUE(entrar(*d, QStringLiteral("antigo"), QStringLiteral("abc123"), 1));
    const QString hash = senhaGuardada(5);
    EXPECT_TRUE(plat::EhHashSenha(hash)) << hash.toStdString();
    // The hash is made from the password in capitals, although "abc123" was typed.
    EXPECT_TRUE(plat::VerificarSenha(QStringLiteral("ABC123"), hash));
    auto d2 = abrir();
    EXPECT_TRUE(entrar(*d2, QStringLiteral("ANTIGO"), QStringLiteral("ABC123"), 1));
    EXPECT_EQ(senhaGuardada(5), hash);  // already hashed: left as it is
}

TEST_F(Login, EnterNaListaDeEmpresasEntra)
{
    inserirEmpresa(1, QStringLiteral("Bar Um"));
    inserirEmpresa(2, QStringLiteral("Bar Dois"));
    testsupport::RespondedorTeste r;
    auto d = abrir();
    d->edUsuario->setText(QStringLiteral("joao"));
    d->edSenha->setText(QStringLiteral("senha1"));
    d->cbEmpresa->setCurrentIndex(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack;
    // postEvent would need one from the heap.
    QCoreApplication::sendEvent(d->cbEmpresa, &enter);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Projeto.iEmp, 1);
}

// As a user does it, in both dialogs that take a login: the login typed key by key, then a click on
// the password box through the dialog's window, which routes it as the window system would (to a
// pop-up list when one is open).
TEST_F(Login, CliqueNaSenhaDepoisDeUmLoginComSugestoesVaiParaASenha)
{
    // Together with JOAO these give three logins that begin with "jo", enough for a list of
    // suggestions to have something to offer.
    inserirUsuario(6, QStringLiteral("JOANA"), QStringLiteral("S6"));
    inserirUsuario(7, QStringLiteral("JOSE"), QStringLiteral("S7"));
    inserirEmpresa(1, QStringLiteral("Bar"));
    testsupport::RespondedorTeste r;
    auto login = abrir();
    TfrmConfirmacaoSenha confirmacao(nullptr, QStringLiteral("b_cancelamento_mesa"));
    const struct {
        const char* nome;
        QDialog* dialogo;
        QLineEdit* edUsuario;
        QLineEdit* edSenha;
    } casos[] = {
        {"login", login.get(), login->edUsuario, login->edSenha},
        {"confirmação", &confirmacao, confirmacao.edUsuario, confirmacao.edSenha},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.dialogo->show();
        // The click below goes through windowHandle(), which needs a window that really exists on
        // the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.dialogo));
        c.edUsuario->setFocus();
        QTest::keyClicks(c.edUsuario, QStringLiteral("jo"));  // JOAO, JOANA and JOSE complete it
        // The completion has to happen inside the box. An open pop-up list would receive the click
        // meant for the password box.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        // The event goes to the window, so the centre of the password box is first converted to
        // the dialog's coordinates.
        QTest::mouseClick(c.dialogo->windowHandle(), Qt::LeftButton, {},
                          c.edSenha->mapTo(c.dialogo, c.edSenha->rect().center()));
        // An ASSERT, because the next line types into whatever holds the focus; with the focus
        // still on the login, the password's letters would land there.
        ASSERT_EQ(c.dialogo->focusWidget(), c.edSenha);
        QTest::keyClicks(c.dialogo->focusWidget(), QStringLiteral("segredo"));
        EXPECT_EQ(c.edSenha->text(), QStringLiteral("segredo"));
        // The login holds what was typed completed to a whole login, and no letter of the password.
        const QString digitado = c.edUsuario->text();
        EXPECT_TRUE(digitado.startsWith(QStringLiteral("jo"))) << digitado.toStdString();
        EXPECT_TRUE(LoginsAtivos().contains(digitado.toUpper())) << digitado.toStdString();
        c.dialogo->hide();
    }
}

// The shop's login picture above the fields of the login and of the manager's identification: a small
// one at its own size, one made for the whole screen reduced so that the fields, the buttons and the
// window's frame stay on the screen.
TEST_F(Login, FundoDoTamanhoDaTelaDeixaOsCamposNaTela)
{
    inserirEmpresa(1, QStringLiteral("Bar"));
    const QScreen* tela = QGuiApplication::primaryScreen();
    ASSERT_NE(tela, nullptr);
    const QSize livre = tela->availableGeometry().size();
    ASSERT_TRUE(QDir(pasta()).mkpath(QStringLiteral("imagens")));
    // The first picture fits. The second is larger than the free area both ways. The third is only
    // half as wide but twice as high, so it is reduced only if the height is looked at too: on a
    // free area of 1920 by 1080 it measures 960 by 2160.
    const struct {
        QSize imagem;
        bool reduzida;
    } casos[] = {{{300, 120}, false}, {livre + QSize(200, 200), true}, {{livre.width() / 2, livre.height() * 2}, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.imagem.width());
        QImage imagem(c.imagem, QImage::Format_RGB32);
        imagem.fill(Qt::darkBlue);
        ASSERT_TRUE(imagem.save(QDir(pasta()).filePath(QStringLiteral("imagens/fundologin.png"))));
        // Both dialogs are made anew after the file is saved, so that each turn shows its own
        // picture.
        auto login = abrir();
        TfrmConfirmacaoSenha confirmacao(nullptr, QStringLiteral("b_cancelamento_mesa"));
        for (QDialog* d : {static_cast<QDialog*>(login.get()), static_cast<QDialog*>(&confirmacao)}) {
            // The picture is found as the label that has a pixmap, whatever that label is called.
            QSize mostrada;
            for (const QLabel* l : d->findChildren<QLabel*>())
                if (!l->pixmap().isNull())
                    mostrada = l->pixmap().size();
            if (c.reduzida) {
                // Rounding the width by one pixel changes width/height by 1/height, and the
                // tolerance is twice that. A 960 by 2160 picture shown at 401 by 900 gives 0.4456
                // against 0.4444, within 2/900, about 0.0022.
                EXPECT_LT(mostrada.width(), c.imagem.width());
                // Its proportions kept, within a pixel.
                EXPECT_NEAR(double(mostrada.width()) / mostrada.height(), double(c.imagem.width()) / c.imagem.height(),
                            2.0 / mostrada.height());
            } else {
                EXPECT_EQ(mostrada, c.imagem);
            }
            // The whole dialog, with a caption bar and borders, on the screen.
            const QSize janela = d->sizeHint() + QSize(8, 40);
            // The dialogs are not shown in this test, so the size they ask for is measured, plus
            // an allowance for the frame, which sizeHint does not count.
            EXPECT_LE(janela.width(), livre.width()) << d->objectName().toStdString();
            EXPECT_LE(janela.height(), livre.height()) << d->objectName().toStdString();
        }
    }
}

// A login that begins another one is completed to itself when typed whole, whatever the order of the
// rows; the other one is reached by typing on.
TEST_F(Login, LoginQueComecaOutroCompletaParaSiMesmo)
{
    inserirUsuario(6, QStringLiteral("JOAOZINHO"), QStringLiteral("S6"));
    inserirUsuario(7, QStringLiteral("Jo"), QStringLiteral("S7"));
    testsupport::RespondedorTeste r;
    // "j" goes to "jo", and "joa" to "joao" and not to "joaozinho", although both begin that way.
    // "jo" and "joao" stay as they are, and "x", which begins no login, is left alone.
    const struct {
        const char* digitado;
        const char* completado;
    } casos[] = {
        {"j", "jo"},
        {"jo", "jo"},
        {"joa", "joao"},
        {"joao", "joao"},
        {"joaoz", "joaozinho"},
        {"ad", "admin"},
        {"x", "x"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        auto d = abrir();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        d->edUsuario->setFocus();
        QTest::keyClicks(d->edUsuario, QString::fromUtf8(c.digitado));
        // Compared in small letters, because the case of the completed part is not what is tested
        // here.
        EXPECT_EQ(d->edUsuario->text().toLower(), QString::fromUtf8(c.completado));
    }
}

}  // namespace
