/*
 * Creates numbered tables through a form that is either closed or open for typing. fecharCampos()
 * brings it to the closed state, and btNovoClick() opens it with a newly read list of rooms.
 * btSalvarClick() then hands the range to CadastrarFaixaMesas(), whose result decides whether the
 * form closes or stays open with a message, and btCancelarClick() drops what was typed. Deleting
 * goes by the company alone and ignores the fields.
 */
#include "frmDetalhemesa.h"

#include "ApoioFormularios.h"
#include "CadastroMesas.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
const QString cAlerta = QStringLiteral("ALERTA");
constexpr int TamanhoNome = 30;  // mes_002 holds 40: the name, a blank and the number
// At most six digits, so the longest stored name takes 30 + 1 + 6 = 37 of the 40 characters.
// Raising this limit or TamanhoNome must keep the sum within 40.
constexpr int MaiorNumero = 999999;
}  // namespace

TfrmDetalhemesa::TfrmDetalhemesa(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmDetalhemesa"));
    setWindowTitle(QStringLiteral("CADASTRO DE MESAS"));
    DefinirTamanho(520, 250);

    auto* campos = new QFormLayout(pnPrincipal);
    edNome = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edNome");
    edNome->setMaxLength(TamanhoNome);
    edInicial = apoio::NovoNomeado<QSpinBox>(pnPrincipal, "edInicial");
    edFinal = apoio::NovoNomeado<QSpinBox>(pnPrincipal, "edFinal");
    // The range has to include 0, because fecharCampos() resets both numbers to 0 and a spin box
    // pulls a value outside its range back to the nearest limit.
    for (QSpinBox* s : {edInicial, edFinal})
        s->setRange(0, MaiorNumero);
    cbAmbiente = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbAmbiente");
    campos->addRow(QStringLiteral("Nome da mesa"), edNome);
    campos->addRow(QStringLiteral("Numero da inicial"), edInicial);
    campos->addRow(QStringLiteral("Numero da final"), edFinal);
    campos->addRow(QStringLiteral("Ambiente"), cbAmbiente);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    btExcluir = NovoBotao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"));
    btEditar = NovoBotao(QStringLiteral("btEditar"), QStringLiteral("Editar"));
    btNovo = NovoBotao(QStringLiteral("btNovo"), QStringLiteral("Novo"));
    connect(btNovo, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btNovoClick(); }); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btExcluirClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    // Qt has one code for the main Return key and another for the keypad's Enter; both move to the
    // next field here. Other keys return false and are left alone.
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget*, QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        apoio::FocarProximoCampo(this);
        return true;
    });

    fecharCampos();
    btNovo->setEnabled(true);
    btEditar->setEnabled(true);
}

TfrmDetalhemesa::~TfrmDetalhemesa() = default;

// Turns off all five buttons as well as the fields, so a caller must enable the buttons it wants
// after this call, not before.
void TfrmDetalhemesa::fecharCampos()
{
    cbAmbiente->clear();
    edNome->clear();
    edInicial->setValue(0);
    edFinal->setValue(0);
    // The casts give the list a single pointer type; the loop cannot deduce one from a mix of
    // widget classes.
    for (QWidget* w : {static_cast<QWidget*>(edNome), static_cast<QWidget*>(edInicial),
                       static_cast<QWidget*>(edFinal), static_cast<QWidget*>(cbAmbiente)})
        w->setEnabled(false);
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btSalvar, btCancelar})
        b->setEnabled(false);
}

void TfrmDetalhemesa::btNovoClick()
{
    // The rooms are read again on each "Novo", so the list is emptied first to keep them from
    // showing twice.
    cbAmbiente->clear();
    for (const TAmbienteMesa& a : AmbientesDaEmpresa(*plat::Conexao::ouPrincipal(nullptr), Projeto.iEmp))
        cbAmbiente->addItem(a.descricao, a.numero);
    // With no rooms the index is -1, which btSalvarClick() turns into room 0.
    cbAmbiente->setCurrentIndex(cbAmbiente->count() > 0 ? 0 : -1);
    for (QWidget* w : {static_cast<QWidget*>(edNome), static_cast<QWidget*>(edInicial),
                       static_cast<QWidget*>(edFinal), static_cast<QWidget*>(cbAmbiente)})
        w->setEnabled(true);
    btSalvar->setEnabled(true);
    btCancelar->setEnabled(true);
    btNovo->setEnabled(false);
    btEditar->setEnabled(false);
    btExcluir->setEnabled(false);
    edNome->setFocus(Qt::OtherFocusReason);
}

void TfrmDetalhemesa::btSalvarClick()
{
    TFaixaMesas faixa;
    faixa.nome = edNome->text();
    faixa.inicial = edInicial->value();
    faixa.final = edFinal->value();
    // With no room named the tables are in none (0), not in the column's default room.
    faixa.ambiente = cbAmbiente->currentIndex() >= 0 ? cbAmbiente->currentData().toInt() : 0;
    const TResultadoFaixaMesas r =
        CadastrarFaixaMesas(*plat::Conexao::ouPrincipal(nullptr), Projeto.iEmp, Projeto.iUsuario, faixa);
    // An empty name puts the focus on edNome, and every other refusal on edInicial. The return
    // comes before fecharCampos(), so what was typed stays and can be corrected and saved again.
    if (r != TResultadoFaixaMesas::Gravada) {
        plat::MostrarMensagem(cAlerta, MensagemFaixaMesas(r), plat::Icone::Aviso);
        (r == TResultadoFaixaMesas::NomeVazio ? static_cast<QWidget*>(edNome) : static_cast<QWidget*>(edInicial))
            ->setFocus(Qt::OtherFocusReason);
        return;
    }
    plat::MostrarMensagem(cAlerta, QStringLiteral("MESAS CADASTRADAS COM SUCESSO!"), plat::Icone::Informacao);
    fecharCampos();
    btNovo->setEnabled(true);
    btExcluir->setEnabled(true);
}

void TfrmDetalhemesa::btExcluirClick()
{
    // Anything but a yes leaves the tables and the form as they are.
    if (!plat::PerguntarSimNao(cAlerta, QStringLiteral("DESEJA REALMENTE EXCLUIR TODAS AS MESAS ?"), plat::Icone::Aviso))
        return;
    ExcluirMesasAtivas(*plat::Conexao::ouPrincipal(nullptr), Projeto.iEmp);
    plat::MostrarMensagem(cAlerta, QStringLiteral("MESAS EXCLUIDAS COM SUCESSO"), plat::Icone::Informacao);
    // Reached only after the delete has run, so the form does not close as accepted when the user
    // says no.
    accept();
}

void TfrmDetalhemesa::btCancelarClick()
{
    fecharCampos();
    btNovo->setEnabled(true);
}
