/*
 * Checks a login, password and company choice and, when they pass, fills the global Projeto
 * record. The constructor builds the controls and ends with FormCreate, which sets the background
 * and the version text; FormShow loads the companies and the logins to complete. btnEntrarClick
 * runs its checks in order and stops at the first that fails, leaving the dialog open with the
 * focus on a field to correct. Item 0 of the company box is a prompt, so box item n belongs to
 * entry n - 1 of m_empresas.
 */
#include "frmLogin.h"

#include "ConfigArquivo.h"
#include "Credenciais.h"
#include "Projeto.h"
#include "ApoioFormularios.h"
#include "Utilitarios.h"
#include "frmNovaSenha.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QComboBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStringListModel>

using plat::Consulta;

namespace {
// Item 0 of the company box. empresaDoItem gives no company for it, which is how a choice not yet
// made is recognised.
const QString kSelecione = QStringLiteral("SELECIONE...");

QString arquivoConfiguracao()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}
}  // namespace

QStringList LoginsAtivos()
{
    Consulta u;
    u.definirSQL(QStringLiteral("select usu_003 from usuarios where sit_001=4"));
    u.abrir();
    QStringList logins;
    for (; !u.fim(); u.proximo())
        logins << u.texto(QStringLiteral("usu_003"));
    return logins;
}

void CarregarFundoLogin(QLabel* imagem, int ramo_atividade)
{
    QPixmap fundo;
    if (!fundo.load(plat::CaminhoPrograma(ramo_atividade != 0 ? QStringLiteral("imagens/fundologin1.png")
                                                              : QStringLiteral("imagens/fundologin.png"))))
        return;
    // When the label reports no screen the primary one is measured; with neither, the picture
    // keeps its own size.
    const QScreen* tela = imagem->screen() ? imagem->screen() : QGuiApplication::primaryScreen();
    const QSize tamanho = tela ? apoio::TamanhoFundoLogin(fundo.size(), tela->availableGeometry().size()) : fundo.size();
    if (tamanho != fundo.size())
        fundo = fundo.scaled(tamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imagem->setPixmap(fundo);
}

namespace {
// In alphabetical order, so that a login that begins another one ("JO" and "JOAO") is the one completed
// when it is typed whole: the completion takes the first login that begins with what was typed.
void definirLogins(QCompleter* completar, QStringList logins)
{
    logins.sort(Qt::CaseInsensitive);
    // The cast relies on CompletarLogins having installed a QStringListModel; a completer with
    // another kind of model must not be passed here.
    static_cast<QStringListModel*>(completar->model())->setStringList(logins);
}
}  // namespace

QCompleter* CompletarLogins(QLineEdit* campo, const QStringList& logins)
{
    // The completer is a child of the field and its model a child of the completer, so both are
    // deleted with the field.
    auto* completar = new QCompleter(campo);
    completar->setModel(new QStringListModel(completar));
    completar->setCaseSensitivity(Qt::CaseInsensitive);
    // This tells the completer that the list is sorted ignoring case, so it may search it by
    // halves. definirLogins does that sorting; an unsorted list could miss logins that are there.
    completar->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completar->setCompletionMode(QCompleter::InlineCompletion);
    definirLogins(completar, logins);
    campo->setCompleter(completar);
    return completar;
}

TfrmLogin::TfrmLogin(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    imgLogin = new QLabel(this);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    edUsuario = new QLineEdit(this);
    edUsuario->setObjectName(QStringLiteral("edUsuario"));
    edUsuario->setMaxLength(30);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setMaxLength(30);
    edSenha->setEchoMode(QLineEdit::Password);
    cbEmpresa = new QComboBox(this);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    lbEmpresa = new QLabel(QStringLiteral("Empresa"), this);
    lbEmpresa->setObjectName(QStringLiteral("lbEmpresa"));
    lbVersao = new QLabel(this);
    lbVersao->setObjectName(QStringLiteral("lbVersao"));
    btnEntrar = new QPushButton(QStringLiteral("Entrar"), this);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    // Without auto-default the dialog does not pick this button when Enter is pressed in a field;
    // FormKeyPress decides what Enter does.
    btnEntrar->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Fechar"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* grade = new QGridLayout(this);
    grade->addWidget(imgLogin, 0, 0, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Usuário"), this), 1, 0);
    grade->addWidget(edUsuario, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Senha"), this), 2, 0);
    grade->addWidget(edSenha, 2, 1);
    grade->addWidget(lbEmpresa, 3, 0);
    grade->addWidget(cbEmpresa, 3, 1);
    grade->addWidget(btnEntrar, 4, 0);
    grade->addWidget(btnCancel, 4, 1);
    grade->addWidget(lbVersao, 5, 0, 1, 2);

    // The list starts empty because the logins are read from the database in FormShow.
    m_completar = CompletarLogins(edUsuario, {});

    for (QWidget* w : {static_cast<QWidget*>(edUsuario), static_cast<QWidget*>(edSenha), static_cast<QWidget*>(cbEmpresa),
                       static_cast<QWidget*>(btnEntrar), static_cast<QWidget*>(btnCancel)})
        w->installEventFilter(this);
    connect(btnEntrar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btnEntrarClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Comes last because it writes to imgLogin and lbVersao, which must exist by then.
    FormCreate();
}

// No company has been chosen at this point, so the line of business is taken from company 1.
// Without that row ramo stays 0, the restaurant background.
void TfrmLogin::FormCreate()
{
    int ramo = 0;
    Consulta q;
    q.definirSQL(QStringLiteral("select ramo_atividade from empresas where emp_001=1"));
    q.abrir();
    if (!q.vazia())
        ramo = q.inteiro(QStringLiteral("ramo_atividade"));
    CarregarFundoLogin(imgLogin, ramo);
    lbVersao->setText(QStringLiteral("Versão ") + VersaoArquivoPrograma());
}

// Reloads companies and logins. cbEmpresa and m_empresas are cleared and filled together because
// empresaDoItem depends on both having the same order.
void TfrmLogin::FormShow()
{
    Consulta q;
    q.definirSQL(QStringLiteral(" SELECT EMP.EMP_001, \n        EMP.EMP_002,  \n        EMP.EMP_003  \n FROM EMPRESAS EMP "));
    q.abrir();
    cbEmpresa->clear();
    m_empresas.clear();
    cbEmpresa->addItem(kSelecione);
    for (; !q.fim(); q.proximo()) {
        auto e = std::make_shared<TEmpresa>();
        e->iEMP = q.inteiro(QStringLiteral("EMP_001"));
        e->sEMP = q.texto(QStringLiteral("EMP_002"));
        m_empresas.append(e);
        cbEmpresa->addItem(e->sEMP.toUpper());
    }
    // A single company is selected at once and the box hidden; with none or several, the prompt is
    // selected and the user must choose.
    if (m_empresas.size() == 1) {
        cbEmpresa->setCurrentIndex(1);
        lbEmpresa->setVisible(false);
        cbEmpresa->setVisible(false);
    } else {
        cbEmpresa->setCurrentIndex(0);
        lbEmpresa->setVisible(true);
        cbEmpresa->setVisible(true);
    }
    definirLogins(m_completar, LoginsAtivos());
}

QStringList TfrmLogin::loginsAtivos() const
{
    return static_cast<QStringListModel*>(m_completar->model())->stringList();
}

// With three companies, indexes 1 to 3 give entries 0 to 2, while 0 (the prompt), -1 (no
// selection) and 4 give nullptr. The pointer must not be kept past the next FormShow, which clears
// the list.
const TEmpresa* TfrmLogin::empresaDoItem(int indice) const
{
    if (indice < 1 || indice > m_empresas.size())
        return nullptr;
    return m_empresas.at(indice - 1).get();
}

// Remembers the control as well as focusing it, so controleFocado can answer even when the window
// is not active.
void TfrmLogin::focar(QWidget* w)
{
    m_foco = w;
    w->setFocus();
}

void TfrmLogin::btnEntrarClick()
{
    // A login typed as " joao " is checked as "JOAO".
    const QString login = edUsuario->text().toUpper().trimmed();
    const auto recusar = [this](const QString& texto, plat::Icone icone, QWidget* foco) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), texto, icone);
        focar(foco);
    };
    if (login.isEmpty())
        return recusar(QStringLiteral("Favor informar o Usuário."), plat::Icone::Nenhum, edUsuario);
    // The password is not trimmed: only a box with nothing in it counts as missing, and one
    // holding just spaces goes on to the credential check.
    if (edSenha->text().isEmpty()) {
        // A user without a password yet chooses his first one here and then logs in with it.
        if (const std::optional<UsuarioConferido> novo = UsuarioSemSenha(login))
            return PrimeiraSenha(novo->id);
        return recusar(QStringLiteral("Favor informar a Senha."), plat::Icone::Nenhum, edSenha);
    }
    const TEmpresa* empresa = empresaDoItem(cbEmpresa->currentIndex());
    if (!empresa && login != QLatin1String("ADMIN"))
        return recusar(QStringLiteral("Favor selecionar a Empresa."), plat::Icone::Nenhum, cbEmpresa);
    if (!Valida_Usuario(login, edSenha->text())) {
        // A refused password is not left in the box for the next attempt to be typed after it.
        edSenha->clear();
        return recusar(QStringLiteral("Usuário não permitido."), plat::Icone::Informacao, edUsuario);
    }
    // Only ADMIN gets here without a company; the company already in Projeto then stays as it was.
    if (empresa) {
        Projeto.iEmp = empresa->iEMP;
        Projeto.sEmp = empresa->sEMP;
    }
    Confirmar();
}

// The password is stored only if the dialog was accepted with Tag 1. Cancelling and a failed store
// end in the same message, and in both cases, as after success, the user still has to log in.
void TfrmLogin::PrimeiraSenha(int id_usuario)
{
    TfrmNovaSenha dialogo(this);
    const bool informada = plat::ExecModal(&dialogo) == QDialog::Accepted && dialogo.Tag == 1 &&
                           GravarPrimeiraSenha(id_usuario, dialogo.senha());
    plat::MostrarMensagem(QStringLiteral("Atenção"),
                          informada ? QStringLiteral("Favor tente entrar no Sistema com sua Nova Senha.")
                                    : QStringLiteral("É necessário informar uma senha para entrar no Sistema."),
                          plat::Icone::Informacao);
    focar(edSenha);
}

void TfrmLogin::btnCancelClick()
{
    reject();
}

// Writes to Projeto only after the credentials were accepted, so a refused attempt leaves the
// record unchanged. The company is not set here but by btnEntrarClick.
bool TfrmLogin::Valida_Usuario(const QString& sUsuario, const QString& sSenha)
{
    const std::optional<UsuarioConferido> usuario = ConferirCredenciais(sUsuario, sSenha);
    if (!usuario)
        return false;
    Projeto.sInfoDevSistema1 = QStringLiteral("Desenvolvido por Talvora ") + SoftwareHouse::Telefone;
    Projeto.sInfoDevSistema2 = QStringLiteral("Desenvolvido por Talvora Fones: ") + SoftwareHouse::Telefone;
    Projeto.sSiteDevSistema = SoftwareHouse::Site;
    Projeto.sSoftwareHouse = SoftwareHouse::Nome;
    Projeto.sUsuario = usuario->nome;
    Projeto.iUsuario = usuario->id;
    Projeto.sLoginUsuario = NormalizarLogin(sUsuario);
    const QString cfg = arquivoConfiguracao();
    Projeto.MailHost = LerConfigTexto(QStringLiteral("EDSMTPHOST"), cfg, QString());
    Projeto.MailPort = LerConfigInteiro(QStringLiteral("EDSMTPPORTA"), cfg, 465);
    Projeto.MailUsername = LerConfigTexto(QStringLiteral("EDSMTPUSUARIO"), cfg, QString());
    // Protected on another machine, it reads as empty: sending then fails with the sender's own message.
    Projeto.MailPassword = LerConfigSegredo(QStringLiteral("EDSMTPSENHA"), cfg);
    return true;
}

// Gives Enter its meaning per control: it presses a button, tries the login from the company box
// and moves to the next control elsewhere. True means the key was used up.
bool TfrmLogin::FormKeyPress(QObject* origem, int tecla)
{
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
        return false;
    if (auto* botao = qobject_cast<QPushButton*>(origem)) {
        botao->click();
        return true;
    }
    if (origem == cbEmpresa) {
        plat::ExecutarComando([this] { btnEntrarClick(); });
        // After a successful login the dialog is closing, so the focus is not moved any more.
        if (result() == QDialog::Accepted || !isVisible())
            return true;
    }
    focusNextChild();
    return true;
}

bool TfrmLogin::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Down opens the company list only while it is closed; with the list open the key keeps
        // its usual meaning.
        if (objeto == cbEmpresa && tecla->key() == Qt::Key_Down && !cbEmpresa->view()->isVisible()) {
            cbEmpresa->showPopup();
            return true;
        }
        if (FormKeyPress(objeto, tecla->key()))
            return true;
    }
    return plat::TDialogo::eventFilter(objeto, evento);
}
