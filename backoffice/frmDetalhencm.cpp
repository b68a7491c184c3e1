/*
 * Adds NCM codes, with the buttons serving as the form's state. Each handler returns at once if
 * its own button is disabled, and otherwise does its work and sets the next state through
 * Botoes(). btSalvarClick() has the code and description checked, inserts them and keeps the code
 * in m_salvo. btExcluirClick() works on that kept code and not on the text in the field.
 */
#include "frmDetalhencm.h"

#include "ApoioCadastros.h"
#include "CadastroProduto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TfrmDetalhencm::TfrmDetalhencm(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmDetalhencm"));
    setWindowTitle(QStringLiteral("CADASTRO DE NCM"));
    auto* layout = new QFormLayout(pnPrincipal);
    edCodigo = cadastros::NovoCampo(layout, QStringLiteral("edCodigo"), QStringLiteral("Código"));
    edCodigo->setMaxLength(10);
    // Digits only, but the empty text matches too, so an empty code can reach VerificarNcm() on
    // saving.
    edCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edCodigo));
    edDescricao = cadastros::NovoCampo(layout, QStringLiteral("edDescricao"), QStringLiteral("Descrição"));
    edDescricao->setMaxLength(500);
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    btExcluir = NovoBotao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"));
    btEditar = NovoBotao(QStringLiteral("btEditar"), QStringLiteral("Editar"));
    btNovo = NovoBotao(QStringLiteral("btNovo"), QStringLiteral("Novo"));
    // The inner lambdas copy acao, because ligar and its arguments are gone by the time a button
    // is clicked.
    const auto ligar = [this](QPushButton* b, void (TfrmDetalhencm::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { plat::ExecutarComando([this, acao] { (this->*acao)(); }); });
    };
    ligar(btNovo, &TfrmDetalhencm::btNovoClick);
    ligar(btEditar, &TfrmDetalhencm::btEditarClick);
    ligar(btExcluir, &TfrmDetalhencm::btExcluirClick);
    ligar(btSalvar, &TfrmDetalhencm::btSalvarClick);
    ligar(btCancelar, &TfrmDetalhencm::btCancelarClick);
    DefinirTamanho(560, 120);
    // The mask leaves only Cancelar enabled and the next line adds Novo, so the form opens in the
    // same state as after a save.
    Botoes("----C", false);
    btNovo->setEnabled(true);
}

// The position in the mask picks the button, in the order of the list below, and any character but
// "-" enables it: "--XSC" turns Novo and Editar off and the other three on. The mask needs at
// least five characters, since the loop reads one for each button.
void TfrmDetalhencm::Botoes(const char* mascara, bool edits)
{
    const QList<QPushButton*> botoes = {btNovo, btEditar, btExcluir, btSalvar, btCancelar};
    for (int i = 0; i < botoes.size(); ++i)
        botoes.at(i)->setEnabled(mascara[i] != '-');
    edCodigo->setEnabled(edits);
    edDescricao->setEnabled(edits);
}

void TfrmDetalhencm::Alerta(const QString& texto)
{
    plat::MostrarMensagem(QStringLiteral("ALERTA"), texto, plat::Icone::Aviso);
}

void TfrmDetalhencm::btNovoClick()
{
    // A disabled button sends no click, so this test is for direct calls to the public handler.
    // The other handlers start in the same way.
    if (!btNovo->isEnabled())
        return;
    edCodigo->clear();
    edDescricao->clear();
    Botoes("---SC", true);
    edCodigo->setFocus();
}

void TfrmDetalhencm::btEditarClick()
{
    if (!btEditar->isEnabled())
        return;
    Botoes("--XSC", true);
    edCodigo->setFocus();
}

void TfrmDetalhencm::btSalvarClick()
{
    if (!btSalvar->isEnabled())
        return;
    plat::Conexao& c = *plat::Conexao::ouPrincipal(nullptr);
    // A result here means a refusal, with its message and the column at fault: ncm_descricao
    // focuses the description, anything else the code. plat::Abort then leaves before the insert,
    // with the fields still open.
    if (const auto falha = ncm::VerificarNcm(c, edCodigo->text(), edDescricao->text())) {
        Alerta(falha->mensagem);
        (falha->coluna == QLatin1String("ncm_descricao") ? edDescricao : edCodigo)->setFocus();
        plat::Abort();
    }
    ncm::InserirNcm(c, edCodigo->text(), edDescricao->text());
    m_salvo = edCodigo->text().trimmed();
    edCodigo->setText(m_salvo);
    Alerta(QStringLiteral("NCM CADASTRADO COM SUCESSO"));
    Botoes("N---C", false);
}

void TfrmDetalhencm::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    edCodigo->clear();
    edDescricao->clear();
    // m_salvo is left as it is, so Excluir, enabled here, still has the last saved code to work on
    // although the fields are now blank.
    Botoes("NEX--", false);
}

void TfrmDetalhencm::btExcluirClick()
{
    if (!btExcluir->isEnabled())
        return;
    if (!plat::PerguntarSimNao(QStringLiteral("ALERTA"), QStringLiteral("DESEJA REALMENTE EXCLUIR")))
        return;
    // With nothing saved since the form opened, or since the last delete, no row is touched.
    // Clearing m_salvo afterwards keeps a second click from deleting the same code again.
    if (!m_salvo.isEmpty())
        ncm::ExcluirNcm(*plat::Conexao::ouPrincipal(nullptr), m_salvo);
    m_salvo.clear();
    // Read before Botoes(), which sets the fields itself, so that they stay open or closed as they
    // were.
    const bool edits = edCodigo->isEnabled();
    Botoes("N-XS-", edits);
}
