/*
 * Shows one open sale and lets the user change its label. The constructor reads the sale by its id
 * and the current company and fills the three labels and the edit box; after that the window does
 * not read the database again. The save button and the Enter key share one save method, which
 * writes only the label column and closes with accept, so the caller can tell a save from a
 * cancel.
 */
#include "frmControleMesaRenomear.h"

#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::Conexao;
using plat::Consulta;

TfrmControleMesaRenomear::TfrmControleMesaRenomear(QWidget* Sender, int id_venda_)
    : TfrmModelo(Sender), id_venda(id_venda_)
{
    setObjectName(QStringLiteral("frmControleMesaRenomear"));
    setWindowTitle(QStringLiteral("Controle de mesa - Renomear"));
    DefinirTamanho(460, 220);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* grupo = new QGroupBox(QStringLiteral("Mesa"), pnPrincipal);
    auto* fg = new QFormLayout(grupo);
    lbMesa = new QLabel(grupo);
    lbValor = new QLabel(grupo);
    lbStatus = new QLabel(grupo);
    fg->addRow(QStringLiteral("Número:"), lbMesa);
    fg->addRow(QStringLiteral("Valor:"), lbValor);
    fg->addRow(QStringLiteral("Status:"), lbStatus);
    layout->addWidget(grupo);
    auto* fl = new QFormLayout;
    edTitulo = new QLineEdit(pnPrincipal);
    edTitulo->setObjectName(QStringLiteral("edTitulo"));
    // The column's size: a longer label would only fail on saving.
    edTitulo->setMaxLength(TamanhoTitulo);
    fl->addRow(QStringLiteral("Nome:"), edTitulo);
    layout->addLayout(fl);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    // A tab has no table: the sale is read all the same.
    Consulta q(Conexao::ouPrincipal(nullptr));
    // The number falls back in order: the joined table's mes_003, then the sale's own ven_026,
    // then an empty text. A sale without a table row and with ven_026 = 12 therefore shows "12".
    // The left join keeps such a sale in the result; an inner join would drop it.
    q.definirSQL(QStringLiteral(
        "select coalesce(m.mes_003::text, v.ven_026::text, '') as numero, coalesce(v.ven_009, 0) as valor, "
        "       fn_situacoes(v.sit_001) as status, coalesce(v.ven_027, '') as titulo "
        "  from venda v left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
        " where v.ven_001 = :venda and v.emp_001 = :emp"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // When no sale matches, the labels and the box simply stay empty.
    if (!q.vazia()) {
        lbMesa->setText(q.texto(QStringLiteral("numero")));
        lbValor->setText(q.decimal(QStringLiteral("valor")).paraTextoBrasil(2));
        lbStatus->setText(q.texto(QStringLiteral("status")));
        edTitulo->setText(q.texto(QStringLiteral("titulo")));
    }
}

void TfrmControleMesaRenomear::FormShow()
{
    TfrmModelo::FormShow();
    // The focus is set after the base class has done its own work on showing, so the user can type
    // at once.
    edTitulo->setFocus(Qt::OtherFocusReason);
}

void TfrmControleMesaRenomear::btSalvarClick()
{
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("update venda set ven_027 = :titulo where emp_001 = :emp and ven_001 = :venda"));
    // Trimming comes before the cut, so outer spaces do not use up the 200 characters. An emptied
    // box stores an empty text, which removes the label.
    q.parametro(QStringLiteral("titulo"), edTitulo->text().trimmed().left(TamanhoTitulo));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("venda"), id_venda);
    try {
        q.executar();
    } catch (const plat::ErroBanco& e) {
        // Returning without accept keeps the window and the typed text, so the user can try again.
        plat::MostrarMensagem(QStringLiteral("Atenção"), QString::fromUtf8(e.what()), plat::Icone::Erro);
        return;
    }
    accept();
}

void TfrmControleMesaRenomear::btCancelarClick()
{
    reject();
}

// Enter and Escape are handled here and return early, so the base class does not see them; other
// keys go on to it.
void TfrmControleMesaRenomear::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        plat::ExecutarComando([this] { btSalvarClick(); });
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        btCancelarClick();
        return;
    }
    TfrmModelo::keyPressEvent(e);
}
