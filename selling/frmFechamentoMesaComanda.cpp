/*
 * Ties the lookup and the saving of a sale to the focus of the number field: leaving it loads a
 * sale into m_venda and the count fields, entering it writes the counts back through Postar.
 * m_encontrada says that a sale is loaded and m_editando that its counts are still to be written;
 * a lookup clears both before it queries and sets them again when a row is found. The constructor
 * makes the first lookup itself. Confirming checks the items, sets venda_retorno, posts the counts
 * and closes the dialog. The event filter turns focus changes into these calls, and keyPressEvent
 * gives Enter its meaning.
 */
#include "frmFechamentoMesaComanda.h"

#include "ApoioFormularios.h"
#include "Projeto.h"

#include <Mensagens.h>
#include <Sql.h>

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

using plat::Conexao;
using plat::Consulta;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// A count typed in a field; an empty or unreadable one is nothing.
std::optional<int> Contagem(const QLineEdit* campo)
{
    bool ok = false;
    // toInt also fails on a number too large for an int, which then counts as nothing. A typed 0
    // is a real count and stays different from an empty field.
    const int n = campo->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A null column becomes an empty field, not "0", so that Postar can write null back for a cover
// count nobody filled in.
QString TextoContagem(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(plat::VariantInteiro(v));
}

}  // namespace

// Builds the screen, then selects the sale type, fills in the number and runs the lookup, in that
// order: edMesaComandaExit reads both rbComanda and the number field. The lookup is called
// directly because the focus events that normally start it are ignored while the window is not
// visible.
TfrmFechamentoMesaComanda::TfrmFechamentoMesaComanda(QWidget* Sender, int nro_mesa, const QString& tipo_venda)
    : plat::TDialogo(Sender)
{
    setObjectName(QStringLiteral("frmFechamentoMesaComanda"));
    setWindowTitle(QStringLiteral("FECHAMENTO MESA / COMANDA "));

    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    edMesaComanda = new QLineEdit(this);
    edMesaComanda->setObjectName(QStringLiteral("edMesaComanda"));
    topo->addWidget(new QLabel(QStringLiteral("Mesa / Comanda"), this));
    topo->addWidget(edMesaComanda);
    rgTipoVenda = new QGroupBox(this);
    rgTipoVenda->setObjectName(QStringLiteral("rgTipoVenda"));
    auto* tl = new QHBoxLayout(rgTipoVenda);
    rbMesa = new QRadioButton(QStringLiteral("Mesa"), rgTipoVenda);
    rbComanda = new QRadioButton(QStringLiteral("Comanda"), rgTipoVenda);
    tl->addWidget(rbMesa);
    tl->addWidget(rbComanda);
    // The type comes from tipo_venda and the user cannot switch it here; the lookup reads it from
    // the radio buttons.
    rgTipoVenda->setEnabled(false);
    topo->addWidget(rgTipoVenda);
    layout->addLayout(topo);

    auto* pessoas = new QHBoxLayout;
    pessoas->addWidget(new QLabel(QStringLiteral("Clientes à Mesa"), this));
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setEnabled(false);
    // Six digits at most, so a typed count always fits an int. A validator restricts typing only;
    // setText can still put another value in the field.
    DBEdit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), DBEdit1));
    pessoas->addWidget(DBEdit1);
    layout->addLayout(pessoas);

    auto* couvert = new QGroupBox(QStringLiteral("Couvert Artístico"), this);
    auto* cl = new QGridLayout(couvert);
    dbeditCouvertm = new QLineEdit(couvert);
    dbeditCouvertm->setObjectName(QStringLiteral("dbeditCouvertm"));
    dbeditCouvertf = new QLineEdit(couvert);
    dbeditCouvertf->setObjectName(QStringLiteral("dbeditCouvertf"));
    // Only digits (Backspace, Tab, Enter and Delete are editing keys, not characters).
    for (QLineEdit* e : {dbeditCouvertm, dbeditCouvertf})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), e));
    cl->addWidget(new QLabel(QStringLiteral("Masculino"), couvert), 0, 0);
    cl->addWidget(dbeditCouvertm, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("Feminino"), couvert), 1, 0);
    cl->addWidget(dbeditCouvertf, 1, 1);
    layout->addWidget(couvert);

    ckb10 = new QCheckBox(QStringLiteral("Retirar 10%"), this);
    chboxResumido = new QCheckBox(QStringLiteral("Imprime Resumido"), this);
    layout->addWidget(ckb10);
    layout->addWidget(chboxResumido);

    auto* botoes = new QHBoxLayout;
    btImprimir = new QPushButton(QStringLiteral("Confirma"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    btImprimir->setAutoDefault(false);
    btFechar = new QPushButton(QStringLiteral("Cancelar"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setAutoDefault(false);
    botoes->addWidget(btImprimir);
    botoes->addWidget(btFechar);
    layout->addLayout(botoes);

    // Confirma follows the people count directly, before the cover fields. The event filter
    // changes this chain further: Tab out of Confirma goes back to the number field, and leaving
    // the women's cover field goes to Confirma.
    setTabOrder(edMesaComanda, DBEdit1);
    setTabOrder(DBEdit1, btImprimir);
    setTabOrder(btImprimir, dbeditCouvertm);
    setTabOrder(dbeditCouvertm, dbeditCouvertf);
    setTabOrder(dbeditCouvertf, btFechar);
    setTabOrder(btFechar, ckb10);
    setTabOrder(ckb10, chboxResumido);

    connect(btImprimir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btImprimirClick(); }); });
    connect(btFechar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btFecharClick(); }); });
    for (QWidget* w : {static_cast<QWidget*>(edMesaComanda), static_cast<QWidget*>(DBEdit1),
                       static_cast<QWidget*>(dbeditCouvertm), static_cast<QWidget*>(dbeditCouvertf),
                       static_cast<QWidget*>(btImprimir)})
        w->installEventFilter(this);

    (tipo_venda == QLatin1String("M") ? rbMesa : rbComanda)->setChecked(true);
    edMesaComanda->setText(QString::number(nro_mesa));
    edMesaComandaExit();
    edMesaComanda->selectAll();
}

// Puts the focus on the number, or on Confirma when the company has b_parcial_rapida set, so that
// a single Enter confirms the sale the constructor already found. Without a company row the flag
// stays false.
void TfrmFechamentoMesaComanda::FormShow()
{
    edMesaComanda->setFocus();
    bool rapida = false;
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select b_parcial_rapida from empresas where emp_001=:emp"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (!q.vazia())
        rapida = q.logico(QStringLiteral("b_parcial_rapida"));
    if (rapida)
        btImprimir->setFocus();
}

void TfrmFechamentoMesaComanda::naoEncontrada()
{
    plat::MostrarMensagem(kAtencao, QStringLiteral("Mesa/Venda não encontrada!"), plat::Icone::Aviso);
    venda_retorno = 0;
}

// Coming back to the number may be the start of choosing another sale, so the counts of the
// present one are stored before the next lookup overwrites the fields.
void TfrmFechamentoMesaComanda::edMesaComandaEnter()
{
    Postar();
}

// Looks for the sale with the typed number and loads it for editing. It also runs when the number
// was not changed, which reads back what edMesaComandaEnter posted and sets m_editando again.
void TfrmFechamentoMesaComanda::edMesaComandaExit()
{
    const QString texto = edMesaComanda->text().trimmed();
    if (texto.isEmpty())
        return;
    // Cleared before the number is read, so that each failing path below leaves no sale to confirm
    // and no counts to post.
    m_encontrada = false;
    m_editando = false;
    m_venda = {};
    DBEdit1->setEnabled(false);
    bool ok = false;
    const int numero = texto.toInt(&ok);
    // A number nobody can have is not a table nor a tab: said as such, not as a crash.
    if (!ok) {
        naoEncontrada();
        return;
    }
    const bool comanda = rbComanda->isChecked();
    Consulta q(Conexao::ouPrincipal(nullptr));
    // The table is joined with its condition inside the join, so a tab (no table) is found too.
    q.definirSQL(QStringLiteral(
        "select v.ven_001, m.mes_001 as id_mesa, v.ven_001 as id_venda, v.emp_001, m.mes_003 as nro_mesa, "
        "       m.mes_002 as descricao_mesa, coalesce(v.ven_009, 0) as valor_venda, v.nro_pessoas, "
        "       v.nro_couvert_m, v.nro_couvert_f, v.cpf_cliente, u.usu_002 "
        "  from venda v "
        "  left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 and m.sit_001 in (4, 19) "
        "  left join usuarios u on u.usu_001 = v.usu_001_1 "
        " where v.emp_001 = :emp and v.sit_001 in (8, 21) "
        "   and (m.mes_003 = cast(:nro_mesa as integer) or v.ven_026 = cast(:comanda as integer)) "
        " order by m.mes_003, v.ven_001"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    // Just one of the two parameters has a value. A comparison with null is never true in SQL, so
    // that half of the "or" drops out: table 12 binds nro_mesa = 12 and comanda = null, and a tab
    // numbered 12 is not matched.
    q.parametro(QStringLiteral("nro_mesa"), comanda ? QVariant() : QVariant(numero));
    q.parametro(QStringLiteral("comanda"), comanda ? QVariant(numero) : QVariant());
    // When several open sales match, the first row is the one used, which the ordering makes the
    // lowest ven_001 of the table.
    q.abrir();
    if (q.vazia()) {
        naoEncontrada();
        return;
    }
    m_encontrada = true;
    m_venda.id_venda = q.inteiro(QStringLiteral("id_venda"));
    // Kept as a QVariant because a tab may have no table, and the null must stay distinguishable
    // from an id.
    m_venda.id_mesa = q.valor(QStringLiteral("id_mesa"));
    m_venda.nro_mesa = q.inteiro(QStringLiteral("nro_mesa"));
    m_venda.descricao_mesa = q.texto(QStringLiteral("descricao_mesa"));
    m_venda.usu_002 = q.texto(QStringLiteral("usu_002"));
    DBEdit1->setText(TextoContagem(q.valor(QStringLiteral("nro_pessoas"))));
    dbeditCouvertm->setText(TextoContagem(q.valor(QStringLiteral("nro_couvert_m"))));
    dbeditCouvertf->setText(TextoContagem(q.valor(QStringLiteral("nro_couvert_f"))));
    DBEdit1->setEnabled(true);
    DBEdit1->selectAll();
    // Set last, when the fields hold the values of this sale; from here on Postar may write them.
    m_editando = true;
}

// Returns false only for a negative count, after resetting it to 0 and taking the user back to the
// field; an empty field passes. Typing cannot produce a minus sign, but a negative value stored in
// the sale reaches the field through setText.
bool TfrmFechamentoMesaComanda::couvertValido(QLineEdit* campo, const QString& mensagem)
{
    const std::optional<int> n = Contagem(campo);
    if (n && *n < 0) {
        plat::MostrarMensagem(kAtencao, mensagem, plat::Icone::Aviso);
        campo->setText(QStringLiteral("0"));
        campo->setFocus();
        return false;
    }
    return true;
}

void TfrmFechamentoMesaComanda::dbeditCouvertmExit()
{
    couvertValido(dbeditCouvertm,
                  QStringLiteral("Número inválido para couvert masculino, por favor informe um número válido!"));
}

// A valid count ends the data entry, so the focus goes to Confirma; after an invalid one it must
// stay where couvertValido put it.
void TfrmFechamentoMesaComanda::dbeditCouvertfExit()
{
    if (couvertValido(dbeditCouvertf,
                      QStringLiteral("Número inválido para couvert feminino, por favor informe um número válido!")))
        btImprimir->setFocus();
}

void TfrmFechamentoMesaComanda::Postar()
{
    // Without a loaded sale there is no row to update, and counts already written are not written
    // twice.
    if (!m_encontrada || !m_editando)
        return;
    const std::optional<int> pessoas = Contagem(DBEdit1);
    // At least one person is stored: an empty field or 0 gives 1, while 4 stays 4. The field is
    // rewritten to show the stored number.
    const int nPessoas = pessoas && *pessoas >= 1 ? *pessoas : 1;
    DBEdit1->setText(QString::number(nPessoas));
    // Unlike the people count, an empty cover count is stored as null and not replaced by a
    // number.
    const auto valorOuNulo = [](const QLineEdit* e) {
        const std::optional<int> n = Contagem(e);
        return n ? QVariant(*n) : QVariant();
    };
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("update venda set nro_pessoas = :pessoas, nro_couvert_m = :m, nro_couvert_f = :f "
                                " where emp_001 = :emp and ven_001 = :ven"));
    q.parametro(QStringLiteral("pessoas"), nPessoas);
    q.parametro(QStringLiteral("m"), valorOuNulo(dbeditCouvertm));
    q.parametro(QStringLiteral("f"), valorOuNulo(dbeditCouvertf));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("ven"), m_venda.id_venda);
    q.executar();
    // Cleared after the update, so that an exception from it leaves the counts pending.
    m_editando = false;
}

// Each check that fails leaves the dialog open with venda_retorno at 0, so the user can correct
// the number. The results must be set before Confirmar, since the caller reads them once the
// dialog has closed.
void TfrmFechamentoMesaComanda::btImprimirClick()
{
    if (ckb10->isChecked())
        IsDezPorCento = true;
    if (!m_encontrada) {
        naoEncontrada();
        return;
    }
    Consulta q(Conexao::ouPrincipal(nullptr));
    // Items in situations 0 to 3 do not count, so a sale holding nothing else is treated as empty.
    q.definirSQL(QStringLiteral("select count(1) as n from vendaitem where ven_001 = :ven and emp_001 = :emp "
                                "and sit_001 not in (0, 1, 2, 3)"));
    q.parametro(QStringLiteral("ven"), m_venda.id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    Resumido = chboxResumido->isChecked();
    if (q.inteiro(QStringLiteral("n")) < 1) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Esta venda não possui itens!"), plat::Icone::Aviso);
        venda_retorno = 0;
        return;
    }
    venda_retorno = m_venda.id_venda;
    Postar();
    Confirmar();
}

void TfrmFechamentoMesaComanda::btFecharClick()
{
    Tag = 0;
    venda_retorno = 0;
    Cancelar();
}

void TfrmFechamentoMesaComanda::keyPressEvent(QKeyEvent* e)
{
    // Both buttons have autoDefault off, so Enter is not consumed by them and arrives here. It
    // runs the focused button, and from another field it moves on to the next one.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (btImprimir->hasFocus()) {
            plat::ExecutarComando([this] { btImprimirClick(); });
            return;
        }
        if (btFechar->hasFocus()) {
            plat::ExecutarComando([this] { btFecharClick(); });
            return;
        }
        apoio::FocarProximoCampo(this);
        return;
    }
    plat::TDialogo::keyPressEvent(e);
}

// Watches the fields without consuming their events: each path ends in the base class filter, so
// the field still handles its own focus and mouse events.
bool TfrmFechamentoMesaComanda::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusIn) {
        if (objeto == edMesaComanda)
            plat::ExecutarComando([this] { edMesaComandaEnter(); });
        else if (objeto == DBEdit1)
            QTimer::singleShot(0, DBEdit1, [this] { DBEdit1->selectAll(); });
    } else if (evento->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Closing the window or switching windows is not leaving a field.
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason || !isVisible())
            return plat::TDialogo::eventFilter(objeto, evento);
        // The number is looked up on leaving by whatever route, while Confirma redirects the focus
        // only on Tab, so that a mouse click elsewhere keeps its target.
        if (objeto == edMesaComanda)
            plat::ExecutarComando([this] { edMesaComandaExit(); });
        else if (objeto == dbeditCouvertm)
            plat::ExecutarComando([this] { dbeditCouvertmExit(); });
        else if (objeto == dbeditCouvertf)
            plat::ExecutarComando([this] { dbeditCouvertfExit(); });
        else if (objeto == btImprimir && motivo == Qt::TabFocusReason)
            edMesaComanda->setFocus();
    } else if (evento->type() == QEvent::MouseButtonPress && objeto == DBEdit1) {
        // The click is handled by the field after this filter and would place the cursor and drop
        // the selection, so selecting waits for the next turn of the event loop.
        QTimer::singleShot(0, DBEdit1, [this] { DBEdit1->selectAll(); });
    }
    return plat::TDialogo::eventFilter(objeto, evento);
}
