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
#include <QVBoxLayout>

using plat::Conexao;
using plat::Consulta;

namespace {
const QString cAtencao = QStringLiteral("Atenção");
const QString cFormatoData = QStringLiteral("dd/MM/yyyy");
const QString cFormatoHora = QStringLiteral("HH:mm");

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
    for (QLineEdit* e : {edNome, edData, edHora, edTelefone})
        connect(e, &QLineEdit::textChanged, this, [this] { marcarAlterado(); });
    edData->installEventFilter(this);
    edHora->installEventFilter(this);

    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral(
        "select m.mes_001, m.mes_002, m.mes_003, m.sit_001, fn_situacoes(m.sit_001) as desc_situacao, "
        "       m.nome_reserva, m.telefone_reserva, m.data_reserva, m.hora_reserva "
        "  from mesa m "
        " where m.emp_001 = :emp and m.sit_001 in (4, 19) "
        "   and not exists (select 1 from venda v where v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 "
        "                      and v.ven_024 = 'M' and v.sit_001 in (8, 15, 21)) "
        " order by m.mes_003"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    for (; !q.fim(); q.proximo()) {
        TMesaReserva m;
        m.id_mesa = q.inteiro(QStringLiteral("mes_001"));
        m.nome_mesa = q.texto(QStringLiteral("mes_002"));
        m.nro_mesa = q.inteiro(QStringLiteral("mes_003"));
        m.situacao = q.inteiro(QStringLiteral("sit_001"));
        m.desc_situacao = q.texto(QStringLiteral("desc_situacao"));
        m.nome_reserva = q.texto(QStringLiteral("nome_reserva"));
        m.telefone_reserva = q.texto(QStringLiteral("telefone_reserva"));
        m.data_reserva = q.data(QStringLiteral("data_reserva"));
        m.hora_reserva = q.hora(QStringLiteral("hora_reserva"));
        mesas.append(m);
    }
    m_carregando = true;
    for (const TMesaReserva& m : std::as_const(mesas))
        cbMesa->addItem(m.nome_mesa, m.id_mesa);
    m_carregando = false;
    connect(cbMesa, &QComboBox::currentIndexChanged, this, [this](int i) { SelecionarMesa(i); });
    SelecionarMesa(mesas.isEmpty() ? -1 : 0);
}

int TfrmControleMesaReservar::MesaAtual() const
{
    return cbMesa->currentIndex();
}

void TfrmControleMesaReservar::SelecionarMesa(int indice)
{
    m_carregando = true;
    if (cbMesa->currentIndex() != indice)
        cbMesa->setCurrentIndex(indice);
    const TMesaReserva m = indice >= 0 && indice < mesas.size() ? mesas.at(indice) : TMesaReserva();
    lbStatus->setText(indice >= 0 ? m.desc_situacao : QString());
    edNome->setText(m.nome_reserva);
    edTelefone->setText(m.telefone_reserva);
    edData->setText(m.data_reserva.isValid() ? m.data_reserva.toString(cFormatoData) : QString());
    edHora->setText(m.hora_reserva.isValid() ? m.hora_reserva.toString(cFormatoHora) : QString());
    m_alterado = false;
    m_carregando = false;
    atualizarBotoes();
}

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
    btLimpar->setEnabled(i >= 0 && i < mesas.size() && mesas.at(i).situacao == situacao::Reservada);
}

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
    return TfrmModelo::eventFilter(objeto, evento);
}

void TfrmControleMesaReservar::btSalvarClick()
{
    const int i = MesaAtual();
    if (i < 0 || i >= mesas.size() || !m_alterado)
        return;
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
    TMesaReserva m = mesas.at(i);
    m.situacao = 19;
    m.nome_reserva = edNome->text().trimmed();
    m.telefone_reserva = edTelefone->text().trimmed();
    m.data_reserva = data;
    m.hora_reserva = hora;
    try {
        gravar(m);
    } catch (const plat::ErroBanco& e) {
        plat::MostrarMensagem(cAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
        return;
    }
    accept();
}

void TfrmControleMesaReservar::btLimparClick()
{
    const int i = MesaAtual();
    if (i < 0 || i >= mesas.size() || mesas.at(i).situacao != situacao::Reservada)
        return;
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Confirma a limpeza dos dados de reserva?")))
        return;
    TMesaReserva m = mesas.at(i);
    m.situacao = 4;
    m.nome_reserva.clear();
    m.telefone_reserva.clear();
    m.data_reserva = QDate();
    m.hora_reserva = QTime();
    try {
        gravar(m);
    } catch (const plat::ErroBanco& e) {
        plat::MostrarMensagem(cAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
        return;
    }
    accept();
}

void TfrmControleMesaReservar::gravar(const TMesaReserva& m)
{
    const auto texto = [](const QString& t) { return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t); };
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral(
        "update mesa set sit_001 = :sit, nome_reserva = :nome, telefone_reserva = :telefone, "
        "       data_reserva = cast(:data as date), hora_reserva = cast(:hora as time) "
        " where mes_001 = :mesa and emp_001 = :emp"));
    q.parametro(QStringLiteral("sit"), m.situacao);
    q.parametro(QStringLiteral("nome"), texto(m.nome_reserva));
    q.parametro(QStringLiteral("telefone"), texto(m.telefone_reserva));
    q.parametro(QStringLiteral("data"), m.data_reserva.isValid() ? QVariant(m.data_reserva) : QVariant(QMetaType::fromType<QDate>()));
    q.parametro(QStringLiteral("hora"), m.hora_reserva.isValid() ? QVariant(m.hora_reserva) : QVariant(QMetaType::fromType<QTime>()));
    q.parametro(QStringLiteral("mesa"), m.id_mesa);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.executar();
}

void TfrmControleMesaReservar::btCancelarClick()
{
    reject();
}
