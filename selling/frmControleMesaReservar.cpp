/*
 * Edits or clears the reservation of one table chosen from a list. The list `mesas` and the combo
 * box run in parallel, so the combo's index is also the index of the row. Choosing a table copies
 * its row into the boxes, and typing there only raises the changed flag. Saving and clearing each
 * build a modified copy of the listed row and hand it to `gravar`, which writes it against the row
 * as it was read. The window closes only after a successful write.
 */
#include "frmControleMesaReservar.h"

#include "Projeto.h"
#include "RotinasBanco.h"
#include "Situacoes.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using plat::Conexao;

namespace {
const QString cAtencao = QStringLiteral("Atenção");
// The same formats fill the boxes and read them back, so a value shown from the table is accepted
// unchanged on saving.
const QString cFormatoData = QStringLiteral("dd/MM/yyyy");
const QString cFormatoHora = QStringLiteral("HH:mm");

// Accepts the time with or without seconds: "19:30" passes the first reading, "19:30:00" the
// second. Text that fits neither, such as "25:00", gives an invalid time, which the caller must
// test.
QTime lerHora(const QString& texto)
{
    const QString t = texto.trimmed();
    QTime h = QTime::fromString(t, cFormatoHora);
    if (!h.isValid())
        h = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    return h;
}
}  // namespace

TfrmControleMesaReservar::TfrmControleMesaReservar(QWidget* sender, int /*numero_mesa*/) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmControleMesaReservar"));
    setWindowTitle(QStringLiteral("Controle de mesa - Reservar"));
    DefinirTamanho(480, 300);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* grupo = new QGroupBox(QStringLiteral("Mesa"), pnPrincipal);
    auto* f = new QFormLayout(grupo);
    cbMesa = new QComboBox(grupo);
    cbMesa->setObjectName(QStringLiteral("cbMesa"));
    lbStatus = new QLabel(grupo);
    edNome = new QLineEdit(grupo);
    edNome->setMaxLength(100);
    edData = new QLineEdit(grupo);
    edData->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    edHora = new QLineEdit(grupo);
    edHora->setPlaceholderText(QStringLiteral("hh:mm"));
    edTelefone = new QLineEdit(grupo);
    edTelefone->setMaxLength(20);
    f->addRow(QStringLiteral("Mesa:"), cbMesa);
    f->addRow(QStringLiteral("Status:"), lbStatus);
    f->addRow(QStringLiteral("Nome reserva:"), edNome);
    f->addRow(QStringLiteral("Data:"), edData);
    f->addRow(QStringLiteral("Horário:"), edHora);
    f->addRow(QStringLiteral("Telefone:"), edTelefone);
    layout->addWidget(grupo);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btLimpar = NovoBotao(QStringLiteral("btLimpar"), QStringLiteral("Limpar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btLimparClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // textChanged also fires when the program fills the boxes, which is why `marcarAlterado` has
    // to look at the loading flag.
    for (QLineEdit* e : {edNome, edData, edHora, edTelefone})
        connect(e, &QLineEdit::textChanged, this, [this] { marcarAlterado(); });
    edData->installEventFilter(this);
    edHora->installEventFilter(this);

    // The first load runs before the combo is connected; `carregarMesas` calls `SelecionarMesa`
    // itself, so the boxes are filled without the signal.
    carregarMesas(0);
    connect(cbMesa, &QComboBox::currentIndexChanged, this, [this](int i) { SelecionarMesa(i); });
}

void TfrmControleMesaReservar::carregarMesas(int id_mesa)
{
    mesas = MesasReservaveis(*Conexao::ouPrincipal(nullptr), Projeto.iEmp);
    // Index -1 stands for an empty list. Otherwise the first row is the fallback: with ids 7, 9
    // and 12, asking for 9 gives index 1, and asking for 10 gives index 0.
    int indice = mesas.isEmpty() ? -1 : 0;
    for (int i = 0; i < mesas.size(); ++i)
        if (mesas.at(i).id_mesa == id_mesa)
            indice = i;
    {
        // Clearing and refilling move the combo's current index. Unblocked, those signals would
        // run `SelecionarMesa` on a half-filled combo.
        const QSignalBlocker bloqueio(cbMesa);
        cbMesa->clear();
        for (const TMesaReserva& m : std::as_const(mesas))
            cbMesa->addItem(m.nome_mesa, m.id_mesa);
    }
    SelecionarMesa(indice);
}

int TfrmControleMesaReservar::MesaAtual() const
{
    return cbMesa->currentIndex();
}

void TfrmControleMesaReservar::SelecionarMesa(int indice)
{
    m_carregando = true;
    // When called from code, setCurrentIndex emits the signal and enters this method again. The
    // nested call finds the index already in place, so the recursion ends there.
    if (cbMesa->currentIndex() != indice)
        cbMesa->setCurrentIndex(indice);
    // An index outside the list yields a default row, which blanks the boxes instead of reading
    // past the end.
    const TMesaReserva m = indice >= 0 && indice < mesas.size() ? mesas.at(indice) : TMesaReserva();
    lbStatus->setText(indice >= 0 ? m.desc_situacao : QString());
    edNome->setText(m.nome_reserva);
    edTelefone->setText(m.telefone_reserva);
    edData->setText(m.data_reserva.isValid() ? m.data_reserva.toString(cFormatoData) : QString());
    edHora->setText(m.hora_reserva.isValid() ? m.hora_reserva.toString(cFormatoHora) : QString());
    // Cleared only after the boxes are filled, and before the buttons are updated, because the
    // save button depends on it.
    m_alterado = false;
    m_carregando = false;
    atualizarBotoes();
}

// Ignores text set while a row is being loaded, and typing while no table is selected, so the flag
// means a change made to the current table.
void TfrmControleMesaReservar::marcarAlterado()
{
    if (m_carregando || MesaAtual() < 0)
        return;
    m_alterado = true;
    atualizarBotoes();
}

void TfrmControleMesaReservar::atualizarBotoes()
{
    const int i = MesaAtual();
    btSalvar->setEnabled(i >= 0 && m_alterado);
    // Clearing depends on the status the table was listed with, not on what the boxes contain now.
    btLimpar->setEnabled(i >= 0 && i < mesas.size() && mesas.at(i).situacao == situacao::Reservada);
}

// Nothing is proposed until something has been changed, so merely moving through the boxes does
// not turn an untouched table into a changed one.
void TfrmControleMesaReservar::edDataEnter()
{
    // A date already typed is the user's: only an empty box is proposed today.
    if (m_alterado && edData->text().trimmed().isEmpty())
        edData->setText(DataHoraServidor().date().toString(cFormatoData));
}

void TfrmControleMesaReservar::edHoraEnter()
{
    if (m_alterado && edHora->text().trimmed().isEmpty())
        edHora->setText(DataHoraServidor().time().toString(cFormatoHora));
}

bool TfrmControleMesaReservar::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusIn) {
        if (objeto == edData)
            edDataEnter();
        else if (objeto == edHora)
            edHoraEnter();
    }
    // The focus event is passed on to the base class, so the box still receives its focus in the
    // normal way.
    return TfrmModelo::eventFilter(objeto, evento);
}

void TfrmControleMesaReservar::btSalvarClick()
{
    const int i = MesaAtual();
    if (i < 0 || i >= mesas.size() || !m_alterado)
        return;
    // Returns nothing, so `return recusar(...)` shows the message, moves the focus and leaves the
    // method in one step. Only the first failing field is reported, in the order name, phone,
    // time, date.
    const auto recusar = [](QLineEdit* campo, const QString& texto) {
        plat::MostrarMensagem(cAtencao, texto, plat::Icone::Aviso);
        campo->setFocus(Qt::OtherFocusReason);
    };
    if (edNome->text().trimmed().isEmpty())
        return recusar(edNome, QStringLiteral("Informe o nome da reserva!"));
    if (edTelefone->text().trimmed().isEmpty())
        return recusar(edTelefone, QStringLiteral("Informe o telefone da reserva!"));
    const QTime hora = lerHora(edHora->text());
    if (!hora.isValid())
        return recusar(edHora, QStringLiteral("Informe a hora da reserva!"));
    const QDate data = QDate::fromString(edData->text().trimmed(), cFormatoData);
    if (!data.isValid())
        return recusar(edData, QStringLiteral("Informe a data da reserva!"));
    // Starting from the listed row keeps the table's id and whatever else the row holds; only the
    // status and the four reservation fields are replaced.
    TMesaReserva m = mesas.at(i);
    m.situacao = 19;
    m.nome_reserva = edNome->text().trimmed();
    m.telefone_reserva = edTelefone->text().trimmed();
    m.data_reserva = data;
    m.hora_reserva = hora;
    if (gravar(m))
        accept();
}

void TfrmControleMesaReservar::btLimparClick()
{
    const int i = MesaAtual();
    if (i < 0 || i >= mesas.size() || mesas.at(i).situacao != situacao::Reservada)
        return;
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Confirma a limpeza dos dados de reserva?")))
        return;
    // Built from the listed row as well, so text typed but not saved plays no part in the
    // clearing.
    TMesaReserva m = mesas.at(i);
    m.situacao = 4;
    m.nome_reserva.clear();
    m.telefone_reserva.clear();
    m.data_reserva = QDate();
    m.hora_reserva = QTime();
    if (gravar(m))
        accept();
}

// Needs a valid current table, which both callers check first. A database error leaves the typed
// text in place for another try, while a refused write reloads the list and so replaces that text
// with the table's present data.
bool TfrmControleMesaReservar::gravar(const TMesaReserva& m)
{
    const TMesaReserva lida = mesas.at(MesaAtual());
    try {
        if (GravarReservaMesa(*Conexao::ouPrincipal(nullptr), Projeto.iEmp, lida, m))
            return true;
    } catch (const plat::ErroBanco& e) {
        plat::MostrarMensagem(cAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
        return false;
    }
    // Booked, cleared or opened on another terminal since it was listed: shown as it is now.
    plat::MostrarMensagem(cAtencao, MensagemMesaAlterada(), plat::Icone::Aviso);
    carregarMesas(lida.id_mesa);
    return false;
}

void TfrmControleMesaReservar::btCancelarClick()
{
    reject();
}
