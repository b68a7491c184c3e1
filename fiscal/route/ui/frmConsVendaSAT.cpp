/*
 * Builds the fiscal sales window and runs its actions on the sales found. Pesquisar turns the
 * filter widgets into a TFiltroVendasFiscais, stores the result in m_vendas and rebuilds the grid
 * in the same order, so grid row n stands for m_vendas[n]. Printing, e-mailing and cancelling
 * start from Atual(), the sale under the current row, and branch on its tipofiscal text, while the
 * contingency resend takes the whole loaded list. Cancelling and resending end in a new Pesquisar
 * so that the grid shows the stored state, and exceptions from the fiscal operations on a sale
 * become message boxes.
 */
#include "frmConsVendaSAT.h"

#include <TiposVenda.h>

#include "ApoioListasFiscais.h"
#include "frmEnvioEmail.h"
#include "frmInutilizacaoNFCe.h"

#include <CancelamentoECF.h>
#include <GerarCFe.h>
#include <GerarNFCe.h>
#include <ReimpressaoCFe.h>

#include <IniciadorProcesso.h>
#include <PostagensVenda.h>

#include <Projeto.h>

#include <Formatos.h>
#include <Mensagens.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void info(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

void aviso(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Aviso);
}

// Accepts an access key of 44 digits from 0 to 9, so an empty key or one with spaces or a prefix
// fails. Callers test the key before ArquivoCFe builds a file path from it. The expression is
// static, so it is compiled on the first call and reused.
bool chaveValida(const QString& chave)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{44}$"));
    return re.match(chave).hasMatch();
}



}  // namespace

TfrmConsVendaSAT::TfrmConsVendaSAT(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmConsVendaSAT"));
    setWindowTitle(QStringLiteral("Consulta de vendas Fiscais"));
    resize(1100, 650);
    auto* l = new QVBoxLayout(this);

    auto* filtros = new QHBoxLayout;
    auto* caixaData = new QGroupBox(QStringLiteral("Data da nota"), this);
    auto* ld = new QHBoxLayout(caixaData);
    // Read once, so that both ends of the range come from the same day. On 17 March the range
    // becomes 1 March to 17 March; on the first of a month both ends are equal.
    const QDate hoje = plat::Hoje();
    dtInicial = new QDateEdit(QDate(hoje.year(), hoje.month(), 1), caixaData);
    dtFinal = new QDateEdit(hoje, caixaData);
    for (QDateEdit* d : {dtInicial, dtFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        ld->addWidget(d);
    }
    filtros->addWidget(caixaData);
    auto* caixaTexto = new QGroupBox(this);
    auto* lt = new QGridLayout(caixaTexto);
    lt->addWidget(new QLabel(QStringLiteral("Cliente"), caixaTexto), 0, 0);
    edCliente = new QLineEdit(caixaTexto);
    lt->addWidget(edCliente, 0, 1);
    lt->addWidget(new QLabel(QStringLiteral("Cupom"), caixaTexto), 1, 0);
    edCupom = new QLineEdit(caixaTexto);
    // Up to nine digits, so the largest entry, 999999999, still fits a 32-bit integer. The pattern
    // also accepts an empty field, and Pesquisar passes the text on as it stands.
    edCupom->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edCupom));
    lt->addWidget(edCupom, 1, 1);
    filtros->addWidget(caixaTexto);
    auto* caixaSituacao = new QGroupBox(QStringLiteral("Situação"), this);
    // Pesquisar casts the checked id of this group directly to TSituacaoFiltro with no table in
    // between, so a change to these captions or their order has to be checked against that enum.
    rgSituacao = GrupoDeOpcoes(this, caixaSituacao,
                       {QStringLiteral("Todas"), QStringLiteral("Emitidas"), QStringLiteral("Canceladas"),
                        QStringLiteral("Em contingência")},
                       1);
    filtros->addWidget(caixaSituacao);
    auto* caixaTipo = new QGroupBox(QStringLiteral("Tipo de Venda"), this);
    rgTipoVenda = GrupoDeOpcoes(this, caixaTipo,
                        QStringList{QStringLiteral("Todos")} + tipovenda::Nomes(tipovenda::kFiltros),
                        2);
    filtros->addWidget(caixaTipo);
    auto* caixaFiscal = new QGroupBox(QStringLiteral("Tipo Fiscal"), this);
    // The id chosen here is cast to TTipoFiscalFiltro, and rgTipoFiscalClick compares it with the
    // NFCe value. The captions are separate from the tipofiscal text of a sale, which the actions
    // compare as "NFCE" in capitals.
    rgTipoFiscal = GrupoDeOpcoes(this, caixaFiscal,
                         {QStringLiteral("SAT"), QStringLiteral("NFCe"), QStringLiteral("ECF"), QStringLiteral("MFE")}, 1);
    filtros->addWidget(caixaFiscal);
    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    filtros->addWidget(btnPesquisar);
    l->addLayout(filtros);

    // The nine headings and the nine items built per sale in Pesquisar are matched by position
    // alone; a column added or moved here must be changed there too, including the index used to
    // align the value.
    m_modelo = new QStandardItemModel(0, 9, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Cód. Venda"), QStringLiteral("Dt. Emissão"), QStringLiteral("H. Emissão"),
                                         QStringLiteral("Nº Cupom"), QStringLiteral("Valor"), QStringLiteral("Tipo"),
                                         QStringLiteral("Cliente"), QStringLiteral("Tipo Fiscal"), QStringLiteral("Envio à SEFAZ")});
    grdVendas = new QTableView(this);
    grdVendas->setModel(m_modelo);
    // Whole rows, one at a time: the actions below work on a single current sale.
    grdVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVendas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVendas->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(grdVendas, 1);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would stay on the old one and the key labels would stop following the row.
    connect(grdVendas->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { MostrarDadosCupom(); });

    auto* dados = new QGroupBox(QStringLiteral("Dados do cupom"), this);
    auto* ldados = new QGridLayout(dados);
    ldados->addWidget(new QLabel(QStringLiteral("Chave de acesso"), dados), 0, 0);
    lbChaveAcesso = new QLabel(dados);
    // Lets the operator select the key with the mouse and copy it.
    lbChaveAcesso->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ldados->addWidget(lbChaveAcesso, 0, 1);
    ldados->addWidget(new QLabel(QStringLiteral("Chave de acesso - Cancelamento"), dados), 1, 0);
    lbChaveCancelamento = new QLabel(dados);
    lbChaveCancelamento->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ldados->addWidget(lbChaveCancelamento, 1, 1);
    auto* legenda = new QLabel(QStringLiteral("Cupom cancelado"), dados);
    // Legend for the rows that Pesquisar hands to PintarCancelada. The colour is a literal here,
    // so it does not follow a change made in that function.
    legenda->setStyleSheet(QStringLiteral("background-color: #FF6464; padding: 2px;"));
    ldados->addWidget(legenda, 0, 2);
    l->addWidget(dados);

    auto* botoes = new QHBoxLayout;
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnCancelarCupom = new QPushButton(QStringLiteral("Cancelar Cupom"), this);
    btnInutilizacao = new QPushButton(QStringLiteral("Inutilização de NFCe"), this);
    btnEmail = new QPushButton(QStringLiteral("Enviar por email"), this);
    btnContingencia = new QPushButton(QStringLiteral("Enviar notas em contingência à SEFAZ"), this);
    for (QPushButton* b : {btnSair, btnImprimir, btnCancelarCupom, btnInutilizacao, btnEmail, btnContingencia})
        botoes->addWidget(b);
    l->addLayout(botoes);

    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmConsVendaSAT::Pesquisar);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmConsVendaSAT::btnImprimirClick);
    connect(btnCancelarCupom, &QPushButton::clicked, this, &TfrmConsVendaSAT::btnCancelarCupomClick);
    connect(btnInutilizacao, &QPushButton::clicked, this, &TfrmConsVendaSAT::btnInutilizacaoClick);
    connect(btnEmail, &QPushButton::clicked, this, &TfrmConsVendaSAT::btnEmailClick);
    connect(btnContingencia, &QPushButton::clicked, this, &TfrmConsVendaSAT::btnContingenciaClick);
    // idClicked reports clicks by the user, not setChecked calls from code. That is why the
    // handler is also called by hand, here for the initial state and in showEvent after the option
    // is set.
    connect(rgTipoFiscal, &QButtonGroup::idClicked, this, &TfrmConsVendaSAT::rgTipoFiscalClick);
    rgTipoFiscalClick();
}

// Runs the first search when the window is first shown rather than in the constructor. m_mostrado
// keeps later show events, such as hiding and showing the window again, from repeating the search
// and resetting the fiscal type the operator chose.
void TfrmConsVendaSAT::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    Pesquisar();
    rgTipoFiscal->button(0)->setChecked(true);
    rgTipoFiscalClick();
}

// The resend concerns NFC-e alone, so its button follows the fiscal type option. It reacts to the
// option itself, before any new search is made.
void TfrmConsVendaSAT::rgTipoFiscalClick()
{
    btnContingencia->setEnabled(rgTipoFiscal->checkedId() == static_cast<int>(TTipoFiscalFiltro::NFCe));
}

// Reads the filters, replaces m_vendas and rebuilds the grid, keeping the operator near the row
// they were on. Pointers obtained from Atual() must not be used after this call, since the list
// they point into is replaced.
void TfrmConsVendaSAT::Pesquisar()
{
    TFiltroVendasFiscais f;
    f.data1 = dtInicial->date();
    f.data2 = dtFinal->date();
    f.cliente = edCliente->text();
    f.cupom = edCupom->text();
    f.situacao = static_cast<TSituacaoFiltro>(rgSituacao->checkedId());
    f.tipoVenda = static_cast<TTipoVendaFiltro>(rgTipoVenda->checkedId());
    f.tipoFiscal = static_cast<TTipoFiscalFiltro>(rgTipoFiscal->checkedId());
    f.id_empresa = Projeto.iEmp;
    // Taken before the list and the grid change, because LinhaAtual depends on both.
    const int anterior = LinhaAtual();
    m_vendas = ConsultarVendasFiscais(*plat::Conexao::principal(), f);
    m_modelo->removeRows(0, m_modelo->rowCount());
    for (const TVendaFiscal& v : m_vendas) {
        // Same order as the headings set in the constructor. The date and the time columns are
        // both cut from the one emissao value.
        QList<QStandardItem*> linha{
            new QStandardItem(QString::number(v.id_venda)),
            new QStandardItem(v.emissao.toString(QStringLiteral("dd/MM/yyyy"))),
            new QStandardItem(v.emissao.toString(QStringLiteral("hh:mm"))),
            new QStandardItem(QString::number(v.nro_cupom)),
            new QStandardItem(TextoValor(v.valor)),
            new QStandardItem(v.tipo_venda),
            new QStandardItem(v.nome_cliente),
            new QStandardItem(v.tipofiscal),
            new QStandardItem(TextoStatusEnvio(v.status_envio_sefaz)),
        };
        // Index 4 is the value column, aligned right so that amounts line up.
        linha[4]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (v.sat_cancelado)
            PintarCancelada(linha);
        // The model takes ownership of the items, so they are not deleted here; removeRows frees
        // them on the next search.
        m_modelo->appendRow(linha);
    }
    // Keeps the old row number within the new list: row 7 of a list now holding 5 sales becomes
    // row 4, and -1, for no row, becomes 0. The test for an empty list is required, because
    // std::clamp is undefined when the upper bound (-1) lies below the lower (0).
    if (!m_vendas.isEmpty())
        SelecionarLinha(std::clamp(anterior, 0, int(m_vendas.size()) - 1));
    // Covers the empty result, where no row is selected: Atual() then gives null and both labels
    // are cleared.
    MostrarDadosCupom();
}

int TfrmConsVendaSAT::LinhaAtual() const
{
    return LinhaDaGrade(grdVendas, int(m_vendas.size()));
}

// Changing the current row also fires currentRowChanged, so the key labels are refreshed through
// MostrarDadosCupom.
void TfrmConsVendaSAT::SelecionarLinha(int linha)
{
    grdVendas->setCurrentIndex(m_modelo->index(linha, 0));
}

// Gives the sale under the current row, or null when there is none. The row number indexes
// m_vendas directly, so sorting or filtering the view would need a mapping here. The pointer
// refers to an element of m_vendas and lasts until Pesquisar replaces the list.
const TVendaFiscal* TfrmConsVendaSAT::Atual() const
{
    const int l = LinhaAtual();
    return l >= 0 && l < m_vendas.size() ? &m_vendas[l] : nullptr;
}

void TfrmConsVendaSAT::MostrarDadosCupom()
{
    const TVendaFiscal* v = Atual();
    lbChaveAcesso->setText(v ? v->chave_acesso : QString());
    lbChaveCancelamento->setText(v ? v->chave_cancelamento : QString());
}

// Reprints the current sale unless it is cancelled. SAT and MFE are printed from the CFe file on
// disk, NFCE by sale id through GerarNFCe, and other types, ECF among them, get a message.
void TfrmConsVendaSAT::btnImprimirClick()
{
    const TVendaFiscal* v = Atual();
    if (!v)
        return;
    if (v->sat_cancelado)
        return info(QStringLiteral("Não é possível reimprimir pois este cupom foi cancelado!"));
    try {
        if (v->tipofiscal == QLatin1String("SAT") || v->tipofiscal == QLatin1String("MFE")) {
            if (!chaveValida(v->chave_acesso))
                return aviso(QStringLiteral("Chave de acesso inválida: ") + v->chave_acesso);
            // The path is derived from the type, the emission date and the key, so a file that was
            // moved or deleted ends in the message below instead of a print.
            const QString arquivo = ArquivoCFe(v->tipofiscal, v->emissao.date(), v->chave_acesso);
            if (!QFile::exists(arquivo))
                return info(QStringLiteral("Não foi possível encontrar o arquivo do CFe!"));
            ReimprimirCFe(arquivo);
        } else if (v->tipofiscal == QLatin1String("NFCE")) {
            GerarNFCe g;
            // The same call serves the e-mail, which passes true and a PDF path in place of false
            // and an empty one.
            if (!g.Imprimir(v->id_venda, Projeto.iEmp, false, QString()))
                aviso(QStringLiteral("Código erro NFCe: %1\r\n%2").arg(g.codigoRet).arg(g.mensagem));
        } else {
            info(QStringLiteral("Opção disponível apenas para SAT, NFCE ou MFE!"));
        }
    } catch (const std::exception& e) {
        plat::MostrarMensagem(kAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
    }
}

// Produces the document as a PDF by the same type rules as the reprint, opens the composer with it
// attached and deletes it afterwards. Any refusal or exception returns before the composer opens.
void TfrmConsVendaSAT::btnEmailClick()
{
    const TVendaFiscal* v = Atual();
    if (!v)
        return;
    if (v->sat_cancelado)
        return info(QStringLiteral("Não é possível enviar pois este cupom foi cancelado!"));
    QDir().mkpath(plat::PastaPrograma() + QStringLiteral("tmp"));
    const QString pdf = plat::PastaPrograma() + QStringLiteral("tmp/cupom.pdf");
    // The file name is fixed, so a PDF left from an earlier sale has to go first; otherwise the
    // existence test further down could pass on the wrong sale's document.
    QFile::remove(pdf);
    try {
        if (v->tipofiscal == QLatin1String("NFCE")) {
            GerarNFCe g;
            if (!g.Imprimir(v->id_venda, Projeto.iEmp, true, pdf))
                return aviso(QStringLiteral("Código erro NFCe: %1\r\n%2").arg(g.codigoRet).arg(g.mensagem));
        } else if (v->tipofiscal == QLatin1String("SAT") || v->tipofiscal == QLatin1String("MFE")) {
            if (!chaveValida(v->chave_acesso))
                return aviso(QStringLiteral("Chave de acesso inválida: ") + v->chave_acesso);
            const QString arquivo = ArquivoCFe(v->tipofiscal, v->emissao.date(), v->chave_acesso);
            if (!QFile::exists(arquivo))
                return info(QStringLiteral("Não foi possível encontrar o arquivo do CFe!"));
            ReimprimirCFe(arquivo, pdf);
        } else {
            return info(QStringLiteral("Opção disponível apenas para SAT, NFCE ou MFE."));
        }
    } catch (const std::exception& e) {
        plat::MostrarMensagem(kAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
        return;
    }
    // Reached when no error was reported. If there is still no PDF, nothing is opened, so the
    // operator is not offered a message that speaks of a missing attachment.
    if (!QFile::exists(pdf))
        return;
    const QString mensagem = Projeto.sEmp + QStringLiteral("\r\n\r\nSegue anexo o arquivo de cupom fiscal referente à venda ")
                             + QString::number(v->nro_cupom)
                             + QStringLiteral("\r\n\r\nMensagem automática, não responda a este email");
    {
        // The recipient starts blank for the operator to fill in, and false locks the attachment
        // list. The enclosing block destroys the dialog before the PDF is removed, which happens
        // whether or not the message was sent.
        TfrmEnvioEmail email(this, QString(), QStringLiteral("Envio de cupom fiscal"), mensagem, pdf, false);
        plat::ExecModal(&email);
    }
    QFile::remove(pdf);
}

void TfrmConsVendaSAT::btnCancelarCupomClick()
{
    const TVendaFiscal* atual = Atual();
    if (!atual)
        return;
    // The list is read again after every answer but the short justification's, so what another
    // terminal did to these sales meanwhile shows at once.
    if (CancelarCupom(*atual))
        Pesquisar();
}

// Checks and asks first, then cancels the fiscal document, and makes the sale inactive once that
// has succeeded. The sale is taken by value, so it does not depend on m_vendas, which Pesquisar
// replaces.
bool TfrmConsVendaSAT::CancelarCupom(TVendaFiscal v)
{
    int usuario = 0;
    QString justificativa;
    const TRecusasCancelamento recusas{QStringLiteral("Este cupom já foi cancelado!"),
                                       QStringLiteral("O caixa dessa venda não encontra-se aberto!")};
    // Fills usuario and justificativa, which the steps below use. A refusal still returns true, so
    // the caller reads the list again.
    if (!ConferirCancelamento(recusas, v.sat_cancelado, v.situacao_caixa, v.ven_024, usuario, justificativa))
        return true;
    // Blanks at either end do not count: 14 characters are refused and 15 pass. Nothing has been
    // changed yet, so false spares the new search.
    if (justificativa.trimmed().size() < 15) {
        info(QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!"));
        return false;
    }
    // The branches share the sale, the user and the justification; tipo is the one argument that
    // differs between them.
    auto inativar = [&](const QString& tipo) {
        return InativarVenda(v.id_venda, usuario, justificativa, true, true, true, tipo);
    };
    try {
        if (v.tipofiscal == QLatin1String("SAT") || v.tipofiscal == QLatin1String("MFE")) {
            GerarCFe g;
            // The document is cancelled before the sale is made inactive, so a rejected
            // cancellation leaves the sale as it was.
            if (g.Cancelar(v.id_venda, Projeto.iEmp))
                inativar(v.ven_024.toUpper());
            else
                aviso(QStringLiteral("Código erro SAT/MFE: %1\r\n%2").arg(g.codigoRet).arg(g.mensagem));
        } else if (v.tipofiscal == QLatin1String("NFCE")) {
            GerarNFCe g;
            // Here the inactivation is handed over as a callback, whose result goes back to
            // CancelarVenda, instead of being run after the call returns as in the other two
            // branches.
            if (g.CancelarVenda(v.id_venda, Projeto.iEmp, justificativa, [&] { return inativar(QString()); })) {
                // A cancellation that succeeded can still carry a warning for the operator.
                if (!g.aviso.isEmpty())
                    aviso(g.aviso);
            } else if (g.jaCancelada) {
                // An already cancelled document is reported as information, without the error
                // code; a failure with an empty message shows nothing.
                info(g.mensagem);
            } else if (!g.mensagem.isEmpty()) {
                aviso(QStringLiteral("Código erro NFCe: %1\r\n%2").arg(g.codigoRet).arg(g.mensagem));
            }
        } else {
            // Takes every type other than SAT, MFE and NFCE, not just a literal "ECF". The object
            // is used by reference and is not owned here.
            ICancelamentoECF& ecf = CancelamentoECF();
            if (ecf.Cancelar(v.id_venda, Projeto.iEmp))
                inativar(QString());
            else
                aviso(ecf.mensagem);
        }
    } catch (const std::exception& e) {
        plat::MostrarMensagem(kAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
    }
    // Also reached after a rejection or an exception, since the stored state may have changed
    // before the failure.
    return true;
}

void TfrmConsVendaSAT::btnInutilizacaoClick()
{
    // The dialog's constructor queries the database, so building it belongs inside the try as much
    // as running it.
    try {
        TfrmInutilizacaoNFCe f(this, QStringLiteral("NFCE"));
        plat::ExecModal(&f);
    } catch (const std::exception& e) {
        plat::MostrarMensagem(kAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
    }
}

void TfrmConsVendaSAT::btnContingenciaClick()
{
    if (m_vendas.isEmpty())
        return;
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma o envio das NFCe's em contingência à SEFAZ?")))
        return;
    // Takes every loaded sale, not the selected one, with its status and cancelled flag; choosing
    // which to send is left to EnviarNFCeContingencia.
    QList<TNotaContingencia> lista;
    for (const TVendaFiscal& v : m_vendas)
        lista.append({v.id_venda, v.chave_acesso, v.status_envio_sefaz, v.sat_cancelado});
    int qtde_notas = 0;
    const bool ok = EnviaNFCeContingencia(lista, qtde_notas);
    if (qtde_notas == 0)
        info(QStringLiteral("Nenhuma nota pendente para envio com esses critérios de busca!"));
    if (ok)
        info(QStringLiteral("Notas enviadas à SEFAZ!"));
    Pesquisar();
}

// Static and free of window state, so it can be called without this window being open. qtde_notas
// is overwritten, whatever it held before.
bool TfrmConsVendaSAT::EnviaNFCeContingencia(const QList<TNotaContingencia>& dsVendas, int& qtde_notas)
{
    const TEnvioContingencia r = EnviarNFCeContingencia(dsVendas, Projeto.iEmp);
    qtde_notas = r.qtde_notas();
    // The question needs both an error and a log file name. Opening the log goes through xdg-open,
    // the Linux desktop's opener, and the answer has no effect on the value returned.
    if (r.erros > 0 && !r.arquivoLog.isEmpty()
        && plat::PerguntarSimNao(kAtencao,
                                 QStringLiteral("Erros ao transmitir NFCe's. Foi criado um arquivo  de log contendo os erros "
                                                "encontrados. Gostaria de abrir o arquivo a seguir?\r\n")
                                     + r.arquivoLog,
                                 plat::Icone::Aviso))
        IniciadorProcesso().Iniciar(QStringLiteral("xdg-open"), {r.arquivoLog});
    return r.ok();
}
