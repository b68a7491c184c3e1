/*
 * Edits a payment condition and keeps its instalment plan as a list of due days in memory, next to
 * the bound record. Reading a row fills the list from the child table, the button replaces it from
 * the number, period and down-payment flag, and the grid shows it. Saving first compares the list
 * with the record's number of instalments, then rewrites the child rows from it. So the order is
 * generate, then save: a changed number is refused until the plan has been generated again.
 */
#include "frmDetalheCondicaoPagamento.h"

#include "GradeCampos.h"
#include "RegrasCadastro.h"

#include <Projeto.h>

#include <Abortar.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

TfrmDetalheCondicaoPagamento::TfrmDetalheCondicaoPagamento(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("condicaopagamento"), QStringLiteral("id_empresa"),
                                   QStringLiteral("id_condicaopagamento"), QStringLiteral("id_situacao"), id)
{
    setObjectName(QStringLiteral("frmDetalheCondicaoPagamento"));
    setWindowTitle(QStringLiteral("Condição de Pagamento"));
    DefinirTamanho(620, 420);
    TGradeCampos g(pnPrincipal, 2);
    edCodigo = g.Leitura(QStringLiteral("Código"), "edCodigo");
    g.NovaLinha();
    edDescricao = g.Texto(QStringLiteral("Descrição"), "edDescricao", 2);
    edNumeroParcelas = g.Texto(QStringLiteral("Número de parcelas"), "edNumeroParcelas");
    edPeriodicidade = g.Texto(QStringLiteral("Periodicidade em dias para venc."), "edPeriodicidade");
    ckEntrada = new QCheckBox(QStringLiteral("Parcelamento com entrada?"), pnPrincipal);
    ckEntrada->setObjectName(QStringLiteral("ckEntrada"));
    g.ColocarSozinho(ckEntrada);
    cbFormaPgto = g.Campo<QComboBox>(QStringLiteral("Forma de pagamento."), "cbFormaPgto");
    btGerarParcelas = new QPushButton(QStringLiteral("Gerar parcelas"), pnPrincipal);
    btGerarParcelas->setObjectName(QStringLiteral("btGerarParcelas"));
    g.ColocarSozinho(btGerarParcelas);
    g.NovaLinha();
    grParcelas = new QTableWidget(0, 2, pnPrincipal);
    grParcelas->setObjectName(QStringLiteral("grParcelas"));
    grParcelas->setHorizontalHeaderLabels({QStringLiteral("Parcela"), QStringLiteral("Dias de prazo")});
    // The grid is for display: the days come from m_parcelas, and a cell typed over here would not
    // reach the list that is saved.
    grParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grParcelas->horizontalHeader()->setStretchLastSection(true);
    g.ColocarSozinho(grParcelas, 2);
    edDescricao->setMaxLength(100);
    edNumeroParcelas->setValidator(new QIntValidator(1, 999, edNumeroParcelas));
    edPeriodicidade->setValidator(new QIntValidator(0, 9999, edPeriodicidade));

    // Each item shows the name and carries for_001 as its data, the value kept in id_formapgto.
    // The list is filled before Montado() because NovoRegistro() searches it for the default form.
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select for_001, for_002 from formapgto where emp_001 = :id_empresa order by for_002"));
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        cbFormaPgto->addItem(q.texto(QStringLiteral("for_002")), q.inteiro(QStringLiteral("for_001")));

    VincularCampo(QStringLiteral("descricao"), edDescricao, QStringLiteral("Descrição"), true);
    VincularCampo(QStringLiteral("numero_parcelas"), edNumeroParcelas, QStringLiteral("Número de parcelas"), true,
                  TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("periodicidade"), edPeriodicidade, QStringLiteral("Periodicidade em dias para venc."),
                  true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("possui_entrada"), ckEntrada, QStringLiteral("Parcelamento com entrada?"), false,
                  TTipoValor::Logico);
    VincularCampo(QStringLiteral("id_formapgto"), cbFormaPgto, QStringLiteral("Forma de pagamento."), false,
                  TTipoValor::Inteiro);
    EditsValidacao << btGerarParcelas;
    // The box is the record's at once, not only when the instalments are generated or the record saved.
    connect(ckEntrada, &QCheckBox::clicked, this, [this](bool marcado) {
        // clicked comes from the user's click and not from setChecked(), so showing a record
        // writes nothing back to it. Outside editing the click leaves the record alone.
        if (EmEdicao())
            qrCadastro->definir(QStringLiteral("possui_entrada"), marcado);
    });
    connect(btGerarParcelas, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btGerarParcelasClick(); }); });
    Montado();
}

void TfrmDetalheCondicaoPagamento::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("numero_parcelas"), 1);
    qrCadastro->definir(QStringLiteral("periodicidade"), 30);
    qrCadastro->definir(QStringLiteral("periodicidade_inicio"), 0);
    qrCadastro->definir(QStringLiteral("possui_entrada"), false);
    // The default form is taken only when this company's list holds it; otherwise the field stays
    // unset and does not point at a form the combo cannot show.
    if (Projeto.iFormaPagamento > 0 && cbFormaPgto->findData(Projeto.iFormaPagamento) >= 0)
        qrCadastro->definir(QStringLiteral("id_formapgto"), Projeto.iFormaPagamento);
    // EstadoMudou() neither reads nor clears the list for a record being inserted, so without this
    // the plan of the condition shown before would pass to the new one.
    m_parcelas.clear();
}

void TfrmDetalheCondicaoPagamento::EstadoMudou()
{
    TfrmModeloCadastroBackoffice::EstadoMudou();
    if (!EstaMontado())
        return;
    // A row read (opened, saved or cancelled) brings its stored instalments.
    if (Estado() == TEstado::Navegando)
        LerParcelas();
    else if (Estado() == TEstado::Fechado)
        m_parcelas.clear();
    MostrarParcelas();
}

// The order by nro_parcela matters: the number itself is dropped, and instalment n is simply index
// n - 1 of the list. With no record the list stays empty.
void TfrmDetalheCondicaoPagamento::LerParcelas()
{
    m_parcelas.clear();
    if (!TemRegistro())
        return;
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select dias_prazo from condicaopagamentoparcela where id_condicaopagamento = :id "
                                "and id_empresa = :id_empresa order by nro_parcela"));
    q.parametro(QStringLiteral("id"), qrCadastro->valor(campo_chave));
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo())
        m_parcelas << q.inteiro(QStringLiteral("dias_prazo"));
}

void TfrmDetalheCondicaoPagamento::MostrarParcelas()
{
    // The row count follows the list, so a shorter plan drops the extra rows and an empty one
    // clears the grid.
    grParcelas->setRowCount(int(m_parcelas.size()));
    for (int i = 0; i < m_parcelas.size(); ++i) {
        grParcelas->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        grParcelas->setItem(i, 1, new QTableWidgetItem(QString::number(m_parcelas.at(i))));
    }
}

void TfrmDetalheCondicaoPagamento::btGerarParcelasClick()
{
    if (!EmEdicao())
        return;
    // The checks below read the record, so the edits have to be passed to it first; a number typed
    // just before the click could otherwise be missed.
    LerEditores();
    const QVariant numero = qrCadastro->valor(QStringLiteral("numero_parcelas"));
    const QVariant periodo = qrCadastro->valor(QStringLiteral("periodicidade"));
    if (numero.isNull() || !numero.isValid() || plat::VariantInteiro(numero) < 0) {
        Avisar(QStringLiteral("Número de parcelas inválido!"), plat::Icone::Informacao);
        edNumeroParcelas->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
    if (periodo.isNull() || !periodo.isValid() || plat::VariantInteiro(periodo) < 0) {
        Avisar(QStringLiteral("Periodicidade inválida!"), plat::Icone::Informacao);
        edPeriodicidade->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
    m_parcelas = cadastro::GerarParcelas(plat::VariantInteiro(numero), plat::VariantInteiro(periodo),
                                         plat::VariantLogico(qrCadastro->valor(QStringLiteral("possui_entrada"))));
    MostrarParcelas();
}

void TfrmDetalheCondicaoPagamento::AntesGravar()
{
    if (m_parcelas.isEmpty()) {
        Avisar(QStringLiteral("Não foram informadas as parcelas da condição de pagamento!"), plat::Icone::Informacao);
        plat::Abort();
    }
    // With 3 instalments generated and the number then changed to 5, 5 differs from 3 and the save
    // stops; generating again brings the two back into step.
    if (plat::VariantInteiro(qrCadastro->valor(QStringLiteral("numero_parcelas"))) != m_parcelas.size()) {
        Avisar(QStringLiteral("A quantidade de parcelas informada é diferente das pasrcelas geradas!"),
               plat::Icone::Informacao);
        edNumeroParcelas->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
}

// The old rows are all deleted and the list is written anew, so a plan cut from 6 instalments to 3
// leaves no rows 4 to 6 behind. Both statements carry the company as well as the condition, as the
// read in LerParcelas() does.
void TfrmDetalheCondicaoPagamento::DentroDaGravacao()
{
    const QVariant id = qrCadastro->valor(campo_chave);
    plat::Consulta q;
    q.definirSQL(QStringLiteral("delete from condicaopagamentoparcela where id_condicaopagamento = :id "
                                "and id_empresa = :id_empresa"));
    q.parametro(QStringLiteral("id"), id);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.executar();
    // The insert is set once and run for each instalment with its parameters filled again; a list
    // of 30, 60, 90 gives the rows (1, 30), (2, 60), (3, 90).
    q.definirSQL(QStringLiteral("insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, "
                                "dias_prazo) values (:id, :id_empresa, :nro, :dias)"));
    for (int i = 0; i < m_parcelas.size(); ++i) {
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
        q.parametro(QStringLiteral("nro"), i + 1);
        q.parametro(QStringLiteral("dias"), m_parcelas.at(i));
        q.executar();
    }
}
