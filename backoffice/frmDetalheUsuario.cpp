/*
 * Edits one user's row together with a check box for each permission in GruposPermissoes(). The
 * constructor walks that table to build, place and bind the boxes, so they travel with the row
 * like the other bound fields. The password stays outside the binding and reaches the row only in
 * AntesGravar(), which also checks the login. Copying permissions goes through
 * PermissoesUsuario(), which reads another user's columns into a map, and CopiarPermissoes(),
 * which lays that map over the row being edited; the copy is stored only when the row is saved.
 */
#include "frmDetalheUsuario.h"

#include "GradeCampos.h"
#include "RegrasCadastro.h"

#include <Credenciais.h>
#include <Projeto.h>
#include <frmMenu.h>

#include <Abortar.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Built once, on the first call, and returned by reference, so the list lives until the program
// ends. The constructor uses each coluna three times: as the column to bind, as the check box's
// object name and as its key in ckPermissoes, so it must match the column's name exactly. The
// captions are read as UTF-8 because of their accents.
const QList<TGrupoPermissoes>& GruposPermissoes()
{
    static const QList<TGrupoPermissoes> grupos = {
        {"Acesso às Vendas",
         {{"b_acesso_venda_balcao", "Balcão"}, {"b_acesso_venda_comanda", "Comanda"},
          {"b_acesso_venda_delivery", "Delivery"}, {"b_acesso_venda_mesa", "Mesa"},
          {"b_acesso_venda_pdv", "Vendas PDV"}, {"b_acesso_venda_touch", "Vendas Touch"},
          {"b_acesso_venda_cnoturna", "Módulo Casa Noturna"}}},
        {"Funções",
         {{"b_funcao_garcom", "Garçom"}, {"b_funcao_entregador", "Entregador"}, {"b_funcao_vendedor", "Vendedor"}}},
        {"Sistema",
         {{"b_acesso_caixa", "Permite acesso ao caixa"},
          {"b_alteracao_estoque", "Permite movimentação de estoque"},
          {"b_acesso_produtos", "Permite acesso ao cadastro de Produtos"},
          {"b_acesso_clientes", "Permite acesso ao cadastro de Clientes"},
          {"b_acesso_usuarios", "Permite acesso ao cadastro de Usuários"},
          {"b_acesso_configuracao", "Permite acesso às configurações do sistema"},
          {"b_acesso_cpagar_creceber", "Permite acesso ao Contas a Pagar/Receber"},
          {"b_acesso_mov_caixa", "Permite movimentação de caixa (sangria/suprimento)"},
          {"b_acesso_abertura_caixa", "Permite abertura/fechamento de caixa"},
          {"b_acesso_devolucao", "Permite acesso à devolução de venda"},
          {"b_acesso_promocao", "Permite acesso às promoções de venda"},
          {"b_acesso_nfe", "Permite acesso à NFe"},
          {"b_permite_acesso_orcamento", "Permite acesso ao cadastro de Orçamento"},
          {"b_permite_transferencia_estoque", "Permite transferência de estoque/ Ajuste de estoque"}}},
        {"Mesa / Comanda",
         {{"b_reabrir_mesa_comanda", "Permite reabrir mesa/comanda"},
          {"b_transferencia_mesa", "Permite transferência de mesa"},
          {"b_permite_transferencia_item", "Permite transferência de item na mesa"},
          {"b_permite_fechamento_mesa_comanda", "Permite acesso ao fechamento do caixa na mesa/comanda"},
          {"b_permite_prefechamento_mesa_comanda", "Permite acesso ao pré - fechamento do caixa mesa/comanda"},
          {"b_cancelamento_mesa", "Permite cancelamento de mesa/comanda"},
          {"b_permite_juntar_mesa_comanda", "Permite juntar mesa/comanda"},
          {"b_permite_pag_antecipado_mesa_comanda", "Permite acesso ao pagamento antecipado"},
          {"b_permite_quantidade_mesa_comanda", "Permite alterar quantidade de itens lançados"},
          {"b_permite_desconto_item_mesa_comanda", "Permite aplicar desconto nos itens"}}},
        {"Vendas",
         {{"b_cancelamento_delivery", "Permite cancelamento de delivery"},
          {"b_cancelamento_pdv", "Permite cancelamento de vendas PDV"},
          {"b_cancelamento_balcao", "Permite cancelamento de vendas Balcão"},
          {"b_alteracao_precou_venda", "Permite alterar preço unitário (mesa/venda)"},
          {"b_libera_venda_conta_atraso", "Permite liberar vendas para cliente em atraso"}}},
    };
    return grupos;
}

// The columns come from cadastro::ColunasPermissao() and not from GruposPermissoes(), so a
// permission without a check box on the form is read too. An empty map means either that there are
// no such columns or that the user was not found; the caller cannot tell which.
QVariantMap PermissoesUsuario(int id_usuario, plat::Conexao* conexao)
{
    QVariantMap r;
    const QStringList colunas = cadastro::ColunasPermissao(conexao);
    // Without columns the select list below would be empty, so it returns before building the
    // query.
    if (colunas.isEmpty())
        return r;
    QStringList lista;
    // Column names cannot be sent as query parameters, so they go into the text through
    // IdentificadorSQL; the user's number goes as a parameter.
    for (const QString& c : colunas)
        lista << plat::IdentificadorSQL(c);
    plat::Consulta q(plat::Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral("select %1 from usuarios where usu_001 = :id").arg(lista.join(QStringLiteral(", "))));
    q.parametro(QStringLiteral("id"), id_usuario);
    q.abrir();
    if (q.vazia())
        return r;
    for (const QString& c : colunas)
        r.insert(c, q.logico(c));
    return r;
}

TfrmDetalheUsuario::TfrmDetalheUsuario(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("usuarios"), QString(), QStringLiteral("usu_001"),
                                   QStringLiteral("sit_001"), id)
{
    // The password is asked before any field is built, and a refusal leaves the constructor
    // through plat::Abort. The number of the user who confirmed is kept in id_usuario_confirmacao.
    if (!TfrmMenu::ConfirmacaoSenha(QStringLiteral("b_acesso_usuarios"), id_usuario_confirmacao))
        plat::Abort();
    setObjectName(QStringLiteral("frmDetalheUsuario"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));
    DefinirTamanho(1180, 660);
    auto* raiz = new QVBoxLayout(pnPrincipal);
    auto* dados = new QWidget(pnPrincipal);
    raiz->addWidget(dados);
    TGradeCampos g(dados, 3);
    edCodigo = g.Leitura(QStringLiteral("ID"), "edCodigo");
    edNome = g.Texto(QStringLiteral("Nome"), "edNome");
    edDesconto = g.Texto(QStringLiteral("% Desconto"), "edDesconto");
    edLogin = g.Texto(QStringLiteral("Login"), "edLogin");
    edSenha = g.Texto(QStringLiteral("Senha"), "edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    btCopiarPermissoes = new QPushButton(QStringLiteral("Copiar permissões de outro usuário"), dados);
    btCopiarPermissoes->setObjectName(QStringLiteral("btCopiarPermissoes"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter typed in a field
    // could then press this one.
    btCopiarPermissoes->setAutoDefault(false);
    g.ColocarSozinho(btCopiarPermissoes);
    edNome->setMaxLength(30);
    edLogin->setMaxLength(30);
    edSenha->setMaxLength(30);
    // Digits, then optionally a comma and up to two decimals: "12", "12,5" and "12,50" pass, while
    // "12.5" and "12,505" cannot be typed. The empty text passes as well.
    edDesconto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*([,][0-9]{0,2})?")),
                                                             edDesconto));
    auto* grade = new QGridLayout;
    raiz->addLayout(grade);
    // Sales access, functions and sales stacked in the first column; the system and table rights
    // each a column of their own, so that every caption shows whole.
    const int linhas[] = {0, 1, 0, 0, 2};
    // The three arrays run parallel to GruposPermissoes(): group 2 ("Sistema") goes to row 0,
    // column 1 and spans 3 rows, and group 4 ("Vendas") to row 2, column 0. A group added or moved
    // there needs its entry changed in all three, or the loop reads the wrong place or past their
    // end.
    const int colunas[] = {0, 0, 1, 2, 0};
    const int alturas[] = {1, 1, 3, 3, 1};
    int indice = 0;
    for (const TGrupoPermissoes& grupo : GruposPermissoes()) {
        auto* caixa = new QGroupBox(QString::fromUtf8(grupo.titulo), pnPrincipal);
        auto* l = new QVBoxLayout(caixa);
        for (const TPermissaoUsuario& p : grupo.permissoes) {
            auto* ck = new QCheckBox(QString::fromUtf8(p.legenda), caixa);
            ck->setObjectName(QString::fromLatin1(p.coluna));
            l->addWidget(ck);
            ckPermissoes.insert(QString::fromLatin1(p.coluna), ck);
            VincularCampo(QString::fromLatin1(p.coluna), ck, QString::fromUtf8(p.legenda), false, TTipoValor::Logico);
        }
        // Takes up the spare height, so that the boxes of a short group stay together at the top.
        l->addStretch(1);
        grade->addWidget(caixa, linhas[indice], colunas[indice], alturas[indice], 1);
        ++indice;
    }
    VincularCampo(QStringLiteral("usu_002"), edNome, QStringLiteral("Nome"), true);
    // The login is checked in AntesGravar(), which refuses an empty one and one already in use.
    VincularCampo(QStringLiteral("usu_003"), edLogin, QStringLiteral("Login"));
    VincularCampo(QStringLiteral("pecentual_desconto"), edDesconto, QStringLiteral("% Desconto"), false,
                  TTipoValor::Decimal);
    // Neither widget is bound to a column by VincularCampo, so both are added to the list by hand.
    EditsValidacao << btCopiarPermissoes << edSenha;
    // Sales and cash registers name their people without a key that would refuse the delete: a
    // user who sold, served, delivered or ran a cash register is kept, inactivated if wished, so
    // that the history still shows who it was. Users are shared by every company.
    usos = {{QStringLiteral("venda"), QStringLiteral("usu_001_1"), QString()},
            {QStringLiteral("venda"), QStringLiteral("id_garcom_abertura"), QString()},
            {QStringLiteral("venda"), QStringLiteral("id_vendedor"), QString()},
            {QStringLiteral("venda"), QStringLiteral("id_entregador"), QString()},
            {QStringLiteral("caixa"), QStringLiteral("id_usuario"), QString()},
            {QStringLiteral("caixa"), QStringLiteral("id_usuario_fechamento"), QString()}};
    connect(btCopiarPermissoes, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btCopiarPermissoesClick(); }); });
    FecharAposExcluir();
    // Comes after every field is created and bound, since EstadoMudou() touches edSenha once
    // EstaMontado() is true.
    Montado();
}

// The EstaMontado() test keeps edSenha from being used while the form is still being built. During
// editing the text stays, because AntesGravar() still has to read it.
void TfrmDetalheUsuario::EstadoMudou()
{
    TfrmModeloCadastroBackoffice::EstadoMudou();
    // The password is never shown: the field is empty whenever a row is read or started.
    if (EstaMontado() && !EmEdicao())
        edSenha->clear();
}

// Checks the password, then the login, and stops at the first refusal: it warns, focuses the field
// and calls plat::Abort, so nothing below it runs. The row is changed only after all the checks
// have passed.
void TfrmDetalheUsuario::AntesGravar()
{
    // Only a row being edited can already have a password. With one stored, an empty field is
    // accepted and usu_004 stays as it is; a new user, or an old one without a password, must type
    // one.
    const bool temSenha = Estado() == TEstado::Editando
        && !plat::VariantTexto(qrCadastro->valor(QStringLiteral("usu_004"))).isEmpty();
    if (edSenha->text().isEmpty() && !temSenha) {
        Avisar(QStringLiteral("O campo senha deve ser preenchido!"));
        edSenha->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
    const QString login = plat::VariantTexto(qrCadastro->valor(QStringLiteral("usu_003")));
    // The trim makes a login of blanks alone count as empty.
    if (login.trimmed().isEmpty()) {
        Avisar(QStringLiteral("O campo login deve ser preenchido!"));
        edLogin->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
    // The current key goes along so that the user's own login is not taken for a duplicate when
    // the row is saved again.
    if (cadastro::LoginEmUso(login, ChaveAtual())) {
        Avisar(QStringLiteral("Já existe usuário com o login informado!"));
        edLogin->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
    // The text is put in capitals before SenhaGuardada(), so "abc1" and "ABC1" give it the same
    // input. Whatever compares a typed password with usu_004 has to do the same.
    if (!edSenha->text().isEmpty())
        qrCadastro->definir(QStringLiteral("usu_004"), SenhaGuardada(edSenha->text().toUpper()));
    // A new user's unticked rights are stored false, never left empty.
    if (Estado() == TEstado::Inserindo)
        for (const QString& c : cadastro::ColunasPermissao())
            if (qrCadastro->valor(c).isNull())
                qrCadastro->definir(c, false);
}

// Does nothing outside editing. Every permission in the map replaces the row's value, the false
// ones too, so rights the user had before are not added to the copied ones. An empty map changes
// no permission.
void TfrmDetalheUsuario::CopiarPermissoes(int id_origem)
{
    if (!EmEdicao())
        return;
    // What is on the screen goes into the row first. Without this, MostrarRegistro() would put the
    // older values back over a name or login just typed.
    LerEditores();
    const QVariantMap permissoes = PermissoesUsuario(id_origem);
    for (auto it = permissoes.cbegin(); it != permissoes.cend(); ++it)
        qrCadastro->definir(it.key(), it.value());
    MostrarRegistro();
}

void TfrmDetalheUsuario::btCopiarPermissoesClick()
{
    if (!EmEdicao())
        return;
    // The list leaves out the user being edited. Of the three columns shown, the first, usu_001,
    // is the value returned.
    const QVariant id = Escolher(QStringLiteral("select usu_001, usu_002, usu_003 from usuarios"), {0, 1, 2},
                                 {QStringLiteral("Código"), QStringLiteral("Usuário"), QStringLiteral("Login")}, 0,
                                 QStringLiteral(" sit_001 = 4 and usu_001 <> %1").arg(ChaveAtual()));
    // An invalid value means that no user was chosen.
    if (!id.isValid())
        return;
    QString nome;
    // Escolher() gives back only the number, so the name for the question is read here; if the row
    // is gone by now, the question shows an empty name.
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select usu_002 from usuarios where usu_001 = :id"));
    q.parametro(QStringLiteral("id"), id);
    q.abrir();
    if (!q.vazia())
        nome = q.texto(QStringLiteral("usu_002"));
    if (!Perguntar(QStringLiteral("Deseja copiar as permissões do usuário %1?").arg(nome)))
        return;
    CopiarPermissoes(plat::VariantInteiro(id));
}
